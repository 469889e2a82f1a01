/*
 * Checks how a MessageLog writes entries to text files in a Logs folder below the folder it is
 * given. The constructor makes that folder if it is missing, and Append then adds "time: text" and
 * a CR LF to the file that belongs to the entry's type. Entries that cannot be placed, because of
 * an unknown type or a missing folder, are lost without any error. Each test works in a temporary
 * home folder of its own.
 */
#include "components/services/messagelog/MessageLog.h"

#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>

namespace zentor {
namespace {

using Type = MessageLog::mTypeOflogs;

class MessageLogTest : public ::testing::Test {
protected:
    // Without a name the result is the path of the folder itself, with a slash at the end.
    QString logs(const QString& name = QString()) const {
        return home.path() + QStringLiteral("/Logs/") + name;
    }
    // Subfolders are left out, and a missing folder gives an empty list, so an empty result alone
    // does not prove that the folder exists.
    QStringList logFiles() const { return QDir(logs()).entryList(QDir::Files, QDir::Name); }

    // googletest builds a new fixture for each test, and the folder is deleted with it, so no log
    // file carries over to the next test.
    QTemporaryDir home;
};

TEST_F(MessageLogTest, ConstructionMakesAMissingLogsFolderEmpty) {
    ASSERT_FALSE(QDir(logs()).exists());
    MessageLog log(home.path());
    EXPECT_TRUE(QDir(logs()).exists());
    EXPECT_TRUE(QDir(logs()).isEmpty());
}

TEST_F(MessageLogTest, ConstructionLeavesAnExistingLogsFolderAlone) {
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("Logs")));
    // The file stands in for entries of an earlier run; the constructor must neither delete nor
    // change it.
    test::TempRoot::writeAll(logs(QStringLiteral("Error.txt")), "kept\r\n");
    MessageLog log(home.path());
    EXPECT_EQ(logFiles(), QStringList{QStringLiteral("Error.txt")});
    EXPECT_EQ(test::TempRoot::readAll(logs(QStringLiteral("Error.txt"))), QByteArray("kept\r\n"));
}

TEST_F(MessageLogTest, EachTypeWritesItsOwnFile) {
    const std::pair<Type, const char*> cases[] = {
        {MessageLog::mCPU, "CPU.txt"},         {MessageLog::mError, "Error.txt"},
        {MessageLog::mMessage, "Message.txt"}, {MessageLog::mEventes, "Eventes.txt"},
        {MessageLog::mNote, "Note.txt"},
    };
    // Each turn builds a new object on the same folder, so the count of five after the loop also
    // shows that later objects keep the earlier files.
    for (const auto& [type, name] : cases) {
        MessageLog log(home.path());
        log.Append(QStringLiteral("13/12/2026 09:15:00"), QStringLiteral("process ended"), type);
        EXPECT_EQ(test::TempRoot::readAll(logs(QLatin1String(name))),
                  QByteArray("13/12/2026 09:15:00: process ended\r\n"))
            << name;
    }
    EXPECT_EQ(logFiles().size(), 5);
    // The file is spelled "Eventes.txt", like its type, and no second file appears under the
    // shorter name.
    EXPECT_FALSE(QFile::exists(logs(QStringLiteral("Event.txt"))));
}

TEST_F(MessageLogTest, OtherTypesWriteNothing) {
    MessageLog log(home.path());
    // The cast lets through numbers that belong to none of the types. They must not fall back to
    // one of the five files.
    for (int type : {5, -1, 100})
        log.Append(QStringLiteral("t"), QStringLiteral("lost"), static_cast<Type>(type));
    EXPECT_TRUE(logFiles().isEmpty());
}

TEST_F(MessageLogTest, EntriesAppendInCallOrderAndKeepLineBreaks) {
    MessageLog log(home.path());
    test::TempRoot::writeAll(logs(QStringLiteral("Eventes.txt")), "earlier\r\n");
    log.Append(QStringLiteral("t1"), QStringLiteral("first"), MessageLog::mEventes);
    // The line break inside the text is written as it is, without a new time in front of the
    // second line. The é is stored as UTF-8, in the two bytes C3 A9.
    log.Append(QStringLiteral("t2"), QStringLiteral("line one\r\nline two \u00E9"), MessageLog::mEventes);
    EXPECT_EQ(test::TempRoot::readAll(logs(QStringLiteral("Eventes.txt"))),
              QByteArray("earlier\r\nt1: first\r\nt2: line one\r\nline two \xC3\xA9\r\n"));
}

TEST_F(MessageLogTest, RemovedLogsFolderLosesEntriesUntilANewObject) {
    MessageLog log(home.path());
    ASSERT_TRUE(QDir(logs()).removeRecursively());
    log.Append(QStringLiteral("t"), QStringLiteral("lost"), MessageLog::mError);
    // Append does not bring the folder back; only the constructor makes it, so logging resumes
    // with the next object.
    EXPECT_FALSE(QDir(logs()).exists());

    MessageLog again(home.path());
    again.Append(QStringLiteral("t"), QStringLiteral("kept"), MessageLog::mError);
    EXPECT_EQ(test::TempRoot::readAll(logs(QStringLiteral("Error.txt"))), QByteArray("t: kept\r\n"));
}

TEST_F(MessageLogTest, MissingProgramFolderIsNoFailure) {
    // Several levels are missing here, not just Logs. The constructor does not create the parents,
    // and neither it nor Append may throw.
    const QString missing = home.path() + QStringLiteral("/no/such/folder");
    MessageLog log(missing);
    log.Append(QStringLiteral("t"), QStringLiteral("lost"), MessageLog::mNote);
    EXPECT_FALSE(QDir(missing).exists());
}

TEST_F(MessageLogTest, FolderAndFileTests) {
    MessageLog log(home.path());
    const QString file = logs(QStringLiteral("Note.txt"));
    test::TempRoot::writeAll(file, "x");
    // The two checks exclude each other: a folder is not a file and a file is not a folder. An
    // empty path, and a path that leads through a file, are neither.
    const struct {
        QString path;
        bool folder;
        bool file;
    } cases[] = {
        {logs(), true, false},
        {file, false, true},
        {logs(QStringLiteral("missing.txt")), false, false},
        {QString(), false, false},
        {file + QStringLiteral("/below"), false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MessageLog::FolderExists(c.path), c.folder) << c.path.toStdString();
        EXPECT_EQ(log.FileExists(c.path), c.file) << c.path.toStdString();
    }
}

}  // namespace
}  // namespace zentor
