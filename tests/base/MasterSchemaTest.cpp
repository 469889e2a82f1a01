/*
 * Runs MasterSchema::ensure on fresh and older SQLite files and checks the tables, the shipped
 * rows and the uniqueness rules it leaves behind. The main rule is that ensure can be repeated on
 * any existing file: it adds what is lacking and leaves rows alone. Each test has its own folder,
 * declared before the database so that it outlives the connection.
 */
#include "base/MasterSchema.h"

#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

namespace zentor {
namespace {

TEST(MasterSchemaTest, CreatesEveryTableOnceWithTheFixedGroups) {
    test::TempRoot root;
    db::Database db;
    ASSERT_TRUE(db.open(root.path("Data/VostanMaster.mdb"), db::OpenMode::CreateIfMissing));
    ASSERT_TRUE(MasterSchema::ensure(db));
    // The names come from the schema itself, so a table added to that list is covered here without
    // a change.
    for (const QString& table : MasterSchema::tableNames())
        EXPECT_TRUE(db.tableExists(table)) << table.toStdString();

    // A second run adds nothing: no duplicate groups or studies, and the trader's rows stay.
    ASSERT_TRUE(db.exec("INSERT INTO Group_Master (GroupName) VALUES (?)", {"MY LIST"}));
    ASSERT_TRUE(MasterSchema::ensure(db));
    // Two fixed groups and the trader's one. The row was inserted between the two runs, so a
    // second run that rebuilt the table would lose it.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM Group_Master").toInt(), 3);
    // The numbers are checked as well as the names: 1 and 2 belong to the fixed groups, and the
    // trader's first group follows with 3.
    EXPECT_EQ(db.scalar("SELECT GroupID FROM Group_Master WHERE GroupName='favorites'").toInt(), 1);
    EXPECT_EQ(
        db.scalar("SELECT GroupID FROM Group_Master WHERE GroupName=?", {"STOCK RECOMMENDATION"}).toInt(), 2);
    EXPECT_EQ(db.scalar("SELECT GroupID FROM Group_Master WHERE GroupName='MY LIST'").toInt(), 3);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM Indicator").toInt(), 23);
    // The group names are unique without regard to case.
    EXPECT_FALSE(db.exec("INSERT INTO Group_Master (GroupName) VALUES ('Favorites')"));
}

TEST(MasterSchemaTest, ShippedStudiesCarryTheChartTypeNumbersAndPanels) {
    test::TempRoot root;
    db::Database db;
    ASSERT_TRUE(db.open(root.path("Data/m.db"), db::OpenMode::CreateIfMissing));
    ASSERT_TRUE(MasterSchema::ensure(db));
    struct Case {
        const char* name;
        int type;
        const char* panel;
    };
    // Type 0 is a real value here, not a sign of a missing row; the row's presence is asserted
    // separately.
    for (const Case& c : {Case{"Bollinger Bands", 101, "Upper"}, Case{"Williams %R", 116, "Lower"},
                          Case{"MACD Histogram", 62, "Lower"}, Case{"Simple Moving Average", 0, "Upper"}}) {
        QSqlQuery row =
            db.run("SELECT IndicatorID, IndicatorType FROM Indicator WHERE Indicator = ?", {c.name});
        ASSERT_TRUE(row.next()) << c.name;
        // Going through text accepts the number whether the column returns it as text or as an
        // integer.
        EXPECT_EQ(row.value(0).toString().toInt(), c.type) << c.name;
        EXPECT_EQ(row.value(1).toString(), c.panel) << c.name;
    }
}

TEST(MasterSchemaTest, TheSymbolMasterTakesTheDownloadedColumns) {
    test::TempRoot root;
    db::Database db;
    ASSERT_TRUE(db.open(root.path("Data/m.db"), db::OpenMode::CreateIfMissing));
    ASSERT_TRUE(MasterSchema::ensure(db));
    // SQLite rejects the statement if any named column is absent, so one insert checks all twenty.
    // The strike price and expiry are empty texts, which must be accepted for a share.
    ASSERT_TRUE(
        db.exec("INSERT INTO Stock_Name (ID, ScripType, ScripName, MySymbol, CompanyName, IndustryName, "
                "Exchange, InstrumentType, OptionType, StrikePrice, TradingSymbol, TradingSymbolApi, "
                "ScripExte, Expiry, ExpiryDate, LotSize, LotMultiplier, Token, PairID, Status) VALUES "
                "(1,'EQUITY','SBIN','SBIN','State Bank','STOCK','NSE','EQ','','','SBIN-EQ','SBIN-EQ',"
                "'','','',1,1,3045,0,'A')"));
    // The query spells Id differently from the insert, which works because SQLite ignores case in
    // column names. The count is a single row, so the ordering has no effect on it.
    EXPECT_EQ(db.scalar("Select count(*) from Stock_Name Where ScripType<>'' order by Id").toInt(), 1);
    // Group members are unique per group.
    ASSERT_TRUE(db.exec("INSERT INTO Group_Symbol (ID, GroupID, ScripID) VALUES (1, 1, 1)"));
    // The ID is new, so only the repeated pair of group 1 and symbol 1 can be the reason for the
    // refusal.
    EXPECT_FALSE(db.exec("INSERT INTO Group_Symbol (ID, GroupID, ScripID) VALUES (2, 1, 1)"));
}

// A database made before watch-list members kept their contracts gets the columns, empty, and keeps
// its members.
TEST(MasterSchemaTest, AnOlderWatchListTableTakesTheContractColumns) {
    test::TempRoot root;
    db::Database db;
    ASSERT_TRUE(db.open(root.path("Data/m.db"), db::OpenMode::CreateIfMissing));
    // The table exists before ensure runs. CREATE TABLE IF NOT EXISTS would skip it and leave the
    // columns out, so ensure has to add them to the existing table.
    ASSERT_TRUE(db.exec("CREATE TABLE Group_Symbol (ID INTEGER PRIMARY KEY, GroupID INTEGER NOT NULL, "
                        "ScripID INTEGER NOT NULL, UNIQUE (GroupID, ScripID))"));
    ASSERT_TRUE(db.exec("INSERT INTO Group_Symbol (ID, GroupID, ScripID) VALUES (1, 3, 7)"));
    ASSERT_TRUE(MasterSchema::ensure(db));
    // SQLite refuses to add a column that is already there, so the second run must notice the
    // columns and leave them.
    ASSERT_TRUE(MasterSchema::ensure(db));  // once only
    QSqlQuery row = db.run("SELECT ScripID, Exchange, Token, TradingSymbol FROM Group_Symbol WHERE ID = 1");
    ASSERT_TRUE(row.next()) << db.lastError().toStdString();
    EXPECT_EQ(row.value(0).toInt(), 7);
    // The old member has NULL in the new columns rather than an empty text.
    EXPECT_TRUE(row.value(1).isNull());
    EXPECT_TRUE(row.value(3).isNull());
    ASSERT_TRUE(db.exec("UPDATE Group_Symbol SET Exchange = 'NSE', Token = 3045, TradingSymbol = 'SBIN-EQ'"));
    // The values were stored in capitals and are looked up in small letters. SQLite compares text
    // by case unless told otherwise, so the added columns must carry a collation that ignores it.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM Group_Symbol WHERE exchange = 'nse' AND tradingsymbol = 'sbin-eq'")
                  .toInt(),
              1);
}

}  // namespace
}  // namespace zentor
