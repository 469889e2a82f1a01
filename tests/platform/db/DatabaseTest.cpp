/*
 * Runs the SQLite wrapper against real files below a temporary root: opening and creating, bound
 * and prepared statements, two connections on one file, transactions and compaction. Calls on a
 * Database report plain success or failure, and the checks then ask lastErrorKind why, so a
 * failure for the wrong reason is noticed too. Compaction works on a path instead and returns its
 * outcome in a CompactResult, so its tests compare the file itself before and after.
 */
#include "platform/db/Database.h"

#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>

namespace zentor::db {
namespace {

class DatabaseTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so root is constructed anew each time. A name
    // such as "p.db" becomes "Data/p.db" below it.
    QString file(const QString& name) const { return root.path(QStringLiteral("Data/") + name); }
    test::TempRoot root;
};

TEST_F(DatabaseTest, OpenModesAndTheNotADatabaseCheck) {
    Database db;
    EXPECT_FALSE(db.open(file("missing.db")));
    EXPECT_EQ(db.lastErrorKind(), ErrorKind::Missing);
    // SQLite by itself creates a file that is not there, so the default mode has to prevent this;
    // otherwise a wrong path would open as an empty database.
    EXPECT_FALSE(QFileInfo::exists(file("missing.db")));

    ASSERT_TRUE(db.open(file("new.db"), OpenMode::CreateIfMissing));
    EXPECT_TRUE(db.isOpen());
    db.close();
    EXPECT_FALSE(db.isOpen());

    // 52 characters repeated 40 times make 2080 bytes, more than SQLite's 100-byte file header.
    // The refusal is therefore due to the content and not to a file that is too short.
    test::TempRoot::writeAll(file("text.db"),
                             QByteArray("This is plain text and certainly no database at all.").repeated(40));
    EXPECT_FALSE(db.open(file("text.db")));
    EXPECT_EQ(db.lastErrorKind(), ErrorKind::NotADatabase);
    EXPECT_FALSE(db.isOpen());

    // The failed open leaves no connection behind: the same object opens a good file afterwards.
    EXPECT_TRUE(db.open(file("new.db")));
}

TEST_F(DatabaseTest, BoundParametersCarryQuotesAsData) {
    Database db;
    ASSERT_TRUE(db.open(file("p.db"), OpenMode::CreateIfMissing));
    ASSERT_TRUE(db.exec("CREATE TABLE t (name TEXT, n INTEGER)"));
    // Pasted into the SQL text, the first quote would end the literal and the rest would drop the
    // table. Bound to a placeholder, the value comes back character for character and the table is
    // still there.
    const QString hostile = QStringLiteral("O'Neil'); DROP TABLE t; --");
    ASSERT_TRUE(db.exec("INSERT INTO t VALUES (?, ?)", {hostile, 7}));
    EXPECT_EQ(db.scalar("SELECT name FROM t WHERE n = ?", {7}).toString(), hostile);
    // Created as t and asked for as T: SQLite ignores case in table names, and the lookup has to
    // do the same.
    EXPECT_TRUE(db.tableExists("T"));

    EXPECT_FALSE(db.exec("INSERT INTO nowhere VALUES (1)"));
    EXPECT_EQ(db.lastErrorKind(), ErrorKind::Statement);
    EXPECT_FALSE(db.lastError().isEmpty());

    db.close();
    EXPECT_FALSE(db.exec("SELECT 1"));
    EXPECT_EQ(db.lastErrorKind(), ErrorKind::NotOpen);
}

// One statement prepared for many rows: each run binds its own values, a refused row fails alone
// and the rows after it still go in; a statement that cannot be prepared gives nothing.
TEST_F(DatabaseTest, PreparedStatementRunsOncePerRow) {
    Database db;
    ASSERT_TRUE(db.open(file("bulk.db"), OpenMode::CreateIfMissing));
    ASSERT_TRUE(db.exec("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT)"));
    std::optional<QSqlQuery> insert = db.prepare("INSERT INTO t VALUES (?, ?)");
    ASSERT_TRUE(insert.has_value()) << db.lastError().toStdString();
    EXPECT_TRUE(db.execPrepared(*insert, {1, QStringLiteral("a")}));
    EXPECT_TRUE(db.execPrepared(*insert, {2, QStringLiteral("O'b")}));
    EXPECT_FALSE(db.execPrepared(*insert, {1, QStringLiteral("again")}));  // the key is taken
    EXPECT_EQ(db.lastErrorKind(), ErrorKind::Statement);
    EXPECT_TRUE(db.execPrepared(*insert, {3, QStringLiteral("c")}));
    // A success resets the kind, so the error describes the latest call and must be read before
    // the next one.
    EXPECT_EQ(db.lastErrorKind(), ErrorKind::None);
    // The inner query fixes the order, since group_concat promises none by itself. The result
    // shows that row 1 kept "a" and that row 3 went in after the refusal.
    EXPECT_EQ(db.scalar("SELECT group_concat(name, '/') FROM (SELECT name FROM t ORDER BY id)").toString(),
              QStringLiteral("a/O'b/c"));

    EXPECT_FALSE(db.prepare("INSERT INTO nowhere VALUES (?)").has_value());
    EXPECT_EQ(db.lastErrorKind(), ErrorKind::Statement);
    // Qt wants no QSqlQuery left on a connection that is being removed, so the statement is
    // released before the close.
    insert.reset();
    db.close();
    EXPECT_FALSE(db.prepare("SELECT 1").has_value());
    EXPECT_EQ(db.lastErrorKind(), ErrorKind::NotOpen);
}

TEST_F(DatabaseTest, TwoObjectsOnOneFileKeepTheirOwnConnections) {
    Database a;
    Database b;
    ASSERT_TRUE(a.open(file("shared.db"), OpenMode::CreateIfMissing));
    ASSERT_TRUE(b.open(file("shared.db")));
    ASSERT_TRUE(a.exec("CREATE TABLE t (n INTEGER)"));
    ASSERT_TRUE(a.exec("INSERT INTO t VALUES (1)"));
    // b was opened before the table existed and must outlive the closing of a. It sees the row
    // because an insert outside a transaction is committed at once.
    a.close();
    EXPECT_EQ(b.scalar("SELECT count(*) FROM t").toInt(), 1);
}

TEST_F(DatabaseTest, TransactionRollsBackUnlessCommitted) {
    Database db;
    ASSERT_TRUE(db.open(file("tx.db"), OpenMode::CreateIfMissing));
    ASSERT_TRUE(db.exec("CREATE TABLE t (n INTEGER)"));
    {
        // tx leaves its scope without a commit, which undoes the insert, so the count is 0 again.
        // The second block commits, so its row alone is counted.
        Transaction tx(db);
        ASSERT_TRUE(tx.started());
        ASSERT_TRUE(db.exec("INSERT INTO t VALUES (1)"));
    }
    EXPECT_EQ(db.scalar("SELECT count(*) FROM t").toInt(), 0);
    {
        Transaction tx(db);
        ASSERT_TRUE(db.exec("INSERT INTO t VALUES (2)"));
        EXPECT_TRUE(tx.commit());
    }
    EXPECT_EQ(db.scalar("SELECT count(*) FROM t").toInt(), 1);
}

TEST_F(DatabaseTest, CompactionShrinksKeepsRowsAndClearsALeftoverTemp) {
    const QString path = file("big.db");
    {
        Database db;
        ASSERT_TRUE(db.open(path, OpenMode::CreateIfMissing));
        ASSERT_TRUE(db.exec("CREATE TABLE t (s TEXT)"));
        // One transaction spares a commit for each of the 2000 rows. As tx is declared after db,
        // it is also destroyed before it.
        Transaction tx(db);
        for (int i = 0; i < 2000; ++i) ASSERT_TRUE(db.exec("INSERT INTO t VALUES (?)", {QString(500, 'x')}));
        ASSERT_TRUE(tx.commit());
        // SQLite normally keeps the space of deleted rows inside the file. About 1 MB of text was
        // written and 10 rows of 500 characters remain, so a real compaction must end well below a
        // tenth of the size.
        ASSERT_TRUE(db.exec("DELETE FROM t WHERE rowid > 10"));
    }
    const qint64 before = QFileInfo(path).size();
    // A file already standing at the temporary path must neither stop the run nor remain after it.
    test::TempRoot::writeAll(compactTempPath(path), "left over by an interrupted run");

    const CompactResult result = compactFile(path);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_LT(QFileInfo(path).size(), before / 10);
    EXPECT_FALSE(QFileInfo::exists(compactTempPath(path)));
    Database db;
    ASSERT_TRUE(db.open(path));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM t").toInt(), 10);
}

TEST_F(DatabaseTest, CompactionOfANonDatabaseFailsAndLeavesTheFile) {
    const QString path = file("junk.db");
    const QByteArray junk = QByteArray("not sqlite ").repeated(100);
    test::TempRoot::writeAll(path, junk);
    const CompactResult result = compactFile(path);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.kind, ErrorKind::NotADatabase);
    // A failed compaction leaves the original byte for byte as it was, and no temporary file
    // beside it.
    EXPECT_EQ(test::TempRoot::readAll(path), junk);
    EXPECT_FALSE(QFileInfo::exists(compactTempPath(path)));

    EXPECT_FALSE(compactFile(file("absent.db")).ok);
}

}  // namespace
}  // namespace zentor::db
