#pragma once

#include <QString>
#include <mutex>

namespace zentor {

class Clock;

// The program-wide error log: one line "<date time>: <description>" CR LF per call, appended to
// Logs/Error.txt (kind 0), Logs/Message.txt (1) or Logs/Event.txt (2) under the program folder.
// The program object owns the one instance. Lines from the feed's worker thread are serialised.
class ClsErrorLogs {
public:
    // Makes the Logs folder when it is missing; a folder that cannot be made is not an error here,
    // each later AppendDetails then fails.
    explicit ClsErrorLogs(const QString& programFolder);

    // Appends one line. Throws BasicError (52 for a kind other than 0 to 2, 75 when the file cannot
    // be opened or written); the line is then lost.
    void AppendDetails(const QString& logDateTime, const QString& description, int txtLog);

    // The failure line of a procedure, stamped with the clock's date and time in the general
    // date-and-time form: prefix + description + ",ErrNo: " + number, to Error.txt. Never throws:
    // a failure path must go on even when the log itself fails.
    void LogFailure(const Clock& clock, const QString& prefix, const QString& description,
                    int number) noexcept;

    static bool FolderExists(const QString& folderName);
    static bool FileExists(const QString& fileName);

    const QString& logsFolder() const { return logsFolder_; }

private:
    QString programFolder_;
    QString logsFolder_;
    std::mutex mutex_;
};

}  // namespace zentor
