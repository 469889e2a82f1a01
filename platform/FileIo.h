#pragma once

#include <QByteArray>
#include <QString>

namespace zentor::fileio {

enum class Access { Default, OwnerOnly };

// Writes the whole file through a temporary file in the same folder and a rename, so a crash never
// leaves half a file. The folder must exist; it is not made. OwnerOnly gives mode 0600 (files that
// hold secrets); otherwise an existing file keeps its permissions. False when nothing was written.
bool writeAtomically(const QString& path, const QByteArray& content, Access access = Access::Default);

// Appends to a file, creating it when missing; false when the file cannot be opened or written.
bool append(const QString& path, const QByteArray& content);

// Path tests that never fail: false for missing, empty or malformed paths.
bool fileExists(const QString& path);    // exists and is not a folder
bool folderExists(const QString& path);  // exists and is a folder

}  // namespace zentor::fileio
