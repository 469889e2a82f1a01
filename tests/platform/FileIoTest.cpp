/*
 * Checks whole-file writes, appends and the path tests in fresh temporary folders. Failure is told
 * by a false result, and neither writer creates a missing folder.
 */
#include "platform/FileIo.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace zentor::fileio;

TEST(FileIo, AtomicWriteReplacesWholeFileAndKeepsSecretsPrivate) {
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/Users.ini";
    ASSERT_TRUE(writeAtomically(path, "first\r\n", Access::OwnerOnly));
    // The second write goes over an existing file, so the permission check below covers the
    // replacement and not just a newly created file.
    ASSERT_TRUE(writeAtomically(path, "second\r\n", Access::OwnerOnly));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("second\r\n"));
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions{});
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files).size(), 1);  // no temporary left behind

    EXPECT_FALSE(writeAtomically(tmp.path() + "/missing/x.ini", "x"));
}

TEST(FileIo, AppendAndPathTests) {
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/log.txt";
    EXPECT_TRUE(append(path, "a\r\n"));
    EXPECT_TRUE(append(path, "a\r\n"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("a\r\na\r\n"));
    EXPECT_FALSE(append(tmp.path() + "/none/log.txt", "x"));
    EXPECT_FALSE(append(QString(), "x"));

    // The two tests exclude each other: a folder is not a file, a file is not a folder, and an
    // empty path is neither.
    EXPECT_TRUE(fileExists(path));
    EXPECT_FALSE(folderExists(path));
    EXPECT_TRUE(folderExists(tmp.path()));
    EXPECT_FALSE(fileExists(tmp.path()));
    EXPECT_FALSE(fileExists(QString()));
    EXPECT_FALSE(folderExists(QString()));
    EXPECT_FALSE(fileExists(tmp.path() + "/nope"));
}
