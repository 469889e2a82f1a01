/*
 * Sets up a data root in a fresh temporary folder and reads and writes whole fixture files;
 * trouble becomes a GoogleTest failure, except that an unreadable file reads as empty.
 */
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>
#include <QFile>

namespace zentor::test {

TempRoot::TempRoot() : root_(dir_.path()) {
    EXPECT_TRUE(dir_.isValid());
    EXPECT_TRUE(root_.ensureFolders());
}

QByteArray TempRoot::readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

void TempRoot::writeAll(const QString& path, const QByteArray& content) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(content);
}

}  // namespace zentor::test
