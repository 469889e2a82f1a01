/*
 * Tests the log writer on temporary folders. The constructor makes the Logs folder, AppendDetails
 * adds a dated entry to the file chosen by a kind number, and LogFailure builds such an entry from
 * a clock, a place, a description and an error number. The two differ on failure: AppendDetails
 * throws a BasicError, LogFailure stays silent.
 */
#include "base/ClsErrorLogs.h"
#include "platform/BasicError.h"
#include "platform/Clock.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>

using namespace zentor;

TEST(ClsErrorLogs, MakesTheLogsFolderOnFirstUse) {
    QTemporaryDir tmp;
    ASSERT_FALSE(QDir(tmp.path() + "/Logs").exists());
    ClsErrorLogs logs(tmp.path());
    EXPECT_TRUE(QDir(tmp.path() + "/Logs").exists());
    ClsErrorLogs again(tmp.path());  // an existing folder is used unchanged
    EXPECT_TRUE(QDir(tmp.path() + "/Logs").exists());
}

// Kind 0 goes to Error.txt, 1 to Message.txt and 2 to Event.txt. Entries are appended, so the same
// one written twice gives two lines.
TEST(ClsErrorLogs, LinesGoToTheFileOfTheirKind) {
    test::TempRoot root;
    ClsErrorLogs logs(root.root().root());
    logs.AppendDetails("13/12/2026 09:15:00", "MDImain>GetLoginMenu>> : Overflow,ErrNo: 6", 0);
    logs.AppendDetails("13/12/2026 09:15:00", "MDImain>GetLoginMenu>> : Overflow,ErrNo: 6", 0);
    logs.AppendDetails("t", "order status", 2);
    logs.AppendDetails("t", "first\r\nsecond", 1);

    EXPECT_EQ(test::TempRoot::readAll(root.path("Logs/Error.txt")),
              QByteArray("13/12/2026 09:15:00: MDImain>GetLoginMenu>> : Overflow,ErrNo: 6\r\n"
                         "13/12/2026 09:15:00: MDImain>GetLoginMenu>> : Overflow,ErrNo: 6\r\n"));
    EXPECT_EQ(test::TempRoot::readAll(root.path("Logs/Event.txt")), QByteArray("t: order status\r\n"));
    // A description with a line break spans two lines; the second has no date.
    EXPECT_EQ(test::TempRoot::readAll(root.path("Logs/Message.txt")), QByteArray("t: first\r\nsecond\r\n"));
}

TEST(ClsErrorLogs, UnknownKindAndMissingFolderFail) {
    test::TempRoot root;
    ClsErrorLogs logs(root.root().root());
    try {
        logs.AppendDetails("t", "x", 3);
        FAIL() << "kind 3 accepted";
    } catch (const BasicError& e) {
        EXPECT_EQ(e.number(), 52);
    }
    // The refused kind must not leave an empty file behind.
    EXPECT_EQ(QDir(root.path("Logs")).entryList(QDir::Files).size(), 0);

    // Appending does not make the folder again, so losing it after construction is an error.
    ASSERT_TRUE(QDir(root.path("Logs")).removeRecursively());
    EXPECT_THROW(logs.AppendDetails("t", "x", 0), BasicError);
}

TEST(ClsErrorLogs, FailureLineCarriesClockAndNumberAndNeverThrows) {
    test::TempRoot root;
    ClsErrorLogs logs(root.root().root());
    // Single digits get a leading zero in the entry: 9:05:07 becomes 09:05:07, after the day and
    // month.
    ManualClock clock(QDateTime(QDate(2026, 12, 13), QTime(9, 5, 7)));
    logs.LogFailure(clock, "GetLotSize>> : ", "Subscript out of range", 9);
    EXPECT_EQ(test::TempRoot::readAll(root.path("Logs/Error.txt")),
              QByteArray("13/12/2026 09:05:07: GetLotSize>> : Subscript out of range,ErrNo: 9\r\n"));
    ASSERT_TRUE(QDir(root.path("Logs")).removeRecursively());
    // AppendDetails throws when the folder is missing like this. Here the entry is lost instead,
    // so a caller already dealing with one error does not get a second.
    logs.LogFailure(clock, "p", "d", 1);  // must not throw
}

TEST(ClsErrorLogs, PathTests) {
    QTemporaryDir tmp;
    const QString file = tmp.path() + "/a.txt";
    test::TempRoot::writeAll(file, "x");
    EXPECT_TRUE(ClsErrorLogs::FileExists(file));
    EXPECT_FALSE(ClsErrorLogs::FolderExists(file));
    EXPECT_TRUE(ClsErrorLogs::FolderExists(tmp.path()));
    EXPECT_FALSE(ClsErrorLogs::FileExists(tmp.path()));
    EXPECT_FALSE(ClsErrorLogs::FileExists(""));
    // QDir takes an empty path for the current directory, which exists, so the empty path needs an
    // answer of its own.
    EXPECT_FALSE(ClsErrorLogs::FolderExists(""));
}
