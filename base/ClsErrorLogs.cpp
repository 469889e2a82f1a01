/*
 * Appends text lines to one of three log files, chosen by a number, below the program folder.
 * LogFailure builds its line from the pieces it is given and goes through AppendDetails,
 * swallowing whatever that throws.
 */
#include "base/ClsErrorLogs.h"

#include "platform/BasicError.h"
#include "platform/Clock.h"
#include "platform/FileIo.h"

#include <QDir>

namespace zentor {

ClsErrorLogs::ClsErrorLogs(const QString& programFolder)
    : programFolder_(programFolder), logsFolder_(programFolder + QStringLiteral("/Logs")) {
    // mkdir makes one level only, so the program folder itself must exist already.
    if (!FolderExists(logsFolder_)) QDir().mkdir(logsFolder_);
}

void ClsErrorLogs::AppendDetails(const QString& logDateTime, const QString& description, int txtLog) {
    QString file;
    switch (txtLog) {
        case 0:
            file = QStringLiteral("/Error.txt");
            break;
        case 1:
            file = QStringLiteral("/Message.txt");
            break;
        case 2:
            file = QStringLiteral("/Event.txt");
            break;
        default:
            throw BasicError::badFileName();
    }
    const QByteArray line =
        (logDateTime + QStringLiteral(": ") + description + QStringLiteral("\r\n")).toUtf8();
    // The line is complete, CR LF included, before the lock is taken, so the mutex covers just the
    // append.
    std::lock_guard lock(mutex_);
    if (!fileio::append(logsFolder_ + file, line)) throw BasicError::pathFileAccess();
}

void ClsErrorLogs::LogFailure(const Clock& clock, const QString& prefix, const QString& description,
                              int number) noexcept {
    try {
        // Prefix "Load: ", description "Type mismatch" and number 13 give "Load: Type
        // mismatch,ErrNo: 13" after the time stamp.
        AppendDetails(dt::formatDateTime(clock.nowOle()),
                      prefix + description + QStringLiteral(",ErrNo: ") + QString::number(number), 0);
    } catch (...) {
        // The error log is the last resort; a failure path has nowhere further to report to.
    }
}

bool ClsErrorLogs::FolderExists(const QString& folderName) { return fileio::folderExists(folderName); }

bool ClsErrorLogs::FileExists(const QString& fileName) { return fileio::fileExists(fileName); }

}  // namespace zentor
