#include "components/services/messagelog/MessageLog.h"

#include "platform/FileIo.h"

#include <QDir>

namespace zentor {

MessageLog::MessageLog(const QString& programFolder) : logsFolder_(programFolder + QStringLiteral("/Logs")) {
    if (!FolderExists(logsFolder_)) QDir().mkdir(logsFolder_);
}

void MessageLog::Append(const QString& mDateTime, const QString& mDescription,
                        mTypeOflogs mMessageType) const {
    // Files by type, from mCPU to mNote.
    static constexpr const char* kFiles[] = {"/CPU.txt", "/Error.txt", "/Message.txt", "/Eventes.txt",
                                             "/Note.txt"};
    if (mMessageType < mCPU || mMessageType > mNote) return;
    const QString file = QLatin1String(kFiles[mMessageType]);
    // A removed Logs folder is not made again here: the entry is lost, as any other failure.
    fileio::append(logsFolder_ + file,
                   (mDateTime + QStringLiteral(": ") + mDescription + QStringLiteral("\r\n")).toUtf8());
}

bool MessageLog::FolderExists(const QString& FolderName) { return fileio::folderExists(FolderName); }

bool MessageLog::FileExists(const QString& FileName) { return fileio::fileExists(FileName); }

}  // namespace zentor
