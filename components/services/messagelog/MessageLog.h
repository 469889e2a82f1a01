#pragma once

#include <QString>
#include <cstdint>

namespace zentor {

// Appends time-stamped lines to the five message logs in the Logs folder of the program folder
// (the data root). Each line is "<date and time>: <description>" CR LF in UTF-8; a file is opened
// and closed within each call. Every failure is ignored: the entry is then lost and the caller
// never learns of it. Logs/Error.txt and Logs/Message.txt are shared with the program's own error
// log, which writes the same line form.
class MessageLog {
public:
    enum mTypeOflogs : std::int32_t { mCPU = 0, mError, mMessage, mEventes, mNote };

    // Makes the Logs folder (one level, inside programFolder) when it is missing; a folder that
    // cannot be made is not an error, each later Append then writes nothing.
    explicit MessageLog(const QString& programFolder);

    // Logs/CPU.txt, Error.txt, Message.txt, Eventes.txt or Note.txt for types 0 to 4; any other
    // type writes nothing. Never fails and never makes the Logs folder.
    void Append(const QString& mDateTime, const QString& mDescription, mTypeOflogs mMessageType) const;

    // True when the path exists and is a folder / exists and is not a folder; false for a missing,
    // empty or malformed path.
    static bool FolderExists(const QString& FolderName);
    static bool FileExists(const QString& FileName);

private:
    QString logsFolder_;
};

}  // namespace zentor
