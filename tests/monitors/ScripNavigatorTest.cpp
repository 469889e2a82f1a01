// The scrip navigator's tree per tab on a master database fixture: the statements with the find
// text bound (a quote in it works), the path texts, the outline's nodes and their initial state.

#include "base/MasterSchema.h"
#include "monitors/ScripNavigator.h"
#include "platform/db/Database.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

namespace zentor {
namespace {

// One row of Stock_Name without its CompanyName. kMaster fills it by position, so a field added or
// moved here shifts the values of every row below.
struct Row {
    int id;
    const char* type;
    const char* name;
    const char* industry;
    const char* expiry;
    const char* option;
    const char* strike;
    const char* trading;
    const char* status;
};

// The rows cover what decides a scrip's text and place: stocks, an index, futures with and without
// the industry FUTURES, an option, a commodity. The expected trees name rows by ID, so renumbering
// one breaks them. Row 8 has status "I" and appears in no expected tree; row 9 carries "%" and "_"
// for the find text tests.
const Row kMaster[] = {
    {1, "EQUITY", "SBIN", "STOCK", "", "", "", "SBIN-EQ", "A"},
    {2, "EQUITY", "DR. REDDY'S", "STOCK", "", "", "", "DRREDDY'S-EQ", "A"},
    {3, "EQUITY", "NIFTY 50", "INDEX", "", "", "", "NIFTY 50", "A"},
    {4, "DERIVATIVES", "NIFTY", "INDEX", "27MAR2025", "", "", "NIFTY25MARFUT", "A"},
    {5, "DERIVATIVES", "NIFTY", "OPTIONS", "27MAR2025", "CE", "22500", "NIFTY25MAR22500CE", "A"},
    {6, "DERIVATIVES", "BANKNIFTY", "FUTURES", "27MAR2025", "", "", "BANKNIFTY25MARFUT", "A"},
    {7, "COMMODITIES", "GOLD", "COMMODITY", "05APR2025", "", "", "GOLD25APRFUT", "A"},
    {8, "EQUITY", "OLDCO", "STOCK", "", "", "", "OLDCO-EQ", "I"},  // inactive
    {9, "EQUITY", "100%_PURE", "STOCK", "", "", "", "100%_PURE-EQ", "A"},
};

// A new fixture is built for each test, so changes to the database do not carry over. SetUp needs
// the schema before the rows go in, and the scrips' IDs are what the groups refer to.
struct ScripNavigatorTest : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(db.open(root.path("Data/VostanMaster.mdb"), db::OpenMode::CreateIfMissing));
        ASSERT_TRUE(MasterSchema::ensure(db));
        for (const Row& r : kMaster) {
            // CompanyName is made from the scrip's name, so a name that comes back from a lookup
            // shows which row was read.
            ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO Stock_Name (ID, ScripType, ScripName, IndustryName, Expiry, "
                                               "OptionType, StrikePrice, TradingSymbol, Status, CompanyName) "
                                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                {r.id, r.type, r.name, r.industry, r.expiry, r.option, r.strike, r.trading, r.status,
                                 QString(QStringLiteral("Company ") + QString::fromLatin1(r.name))}))
                << db.lastError().toStdString();
        }
        // The number passed first is ignored; membership goes by the group's name. SBIN (1) is put
        // into two groups on purpose, so that the Group tab has to list it under both.
        group(1, "FAVORITES", {1, 4});
        group(2, "O'NEIL PICKS", {2, 5});
        group(3, "BANKS", {1, 6});
    }
    // The schema brings its own groups (FAVORITES among them); the others are added by name.
    void group(int, const char* name, std::initializer_list<int> members) {
        // A fatal assertion in a helper leaves only the helper, not the test that called it, so
        // after a failure here SetUp still goes on to the next group.
        ASSERT_TRUE(db.exec(QStringLiteral("INSERT OR IGNORE INTO Group_Master (GroupName) VALUES (?)"), {name}));
        // The GroupID is read back by name because the schema's own groups already hold numbers,
        // so the ID of a new group cannot be assumed.
        const int id = db.scalar(QStringLiteral("SELECT GroupID FROM Group_Master WHERE GroupName = ?"), {name}).toInt();
        for (int m : members)
            ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO Group_Symbol (GroupID, ScripID) VALUES (?, ?)"), {id, m}));
    }
    // The tree as lines: "0 text", "1 text +/-", "  text #symbol".
    QStringList tree(const char* tab, const QString& find = {}) {
        // Both steps get the same tab and find text: the fill collects the staging rows from the
        // database, and the tree is then built from those rows alone. A failed fill is reported
        // with the database's error, and the test carries on with whatever was staged.
        std::vector<NavigatorStagingRow> staging;
        EXPECT_TRUE(NavigatorFill(db, QString::fromLatin1(tab), find, staging)) << db.lastError().toStdString();
        QStringList lines;
        for (const NavigatorRow& r : BuildNavigatorTree(staging, QString::fromLatin1(tab), find)) {
            switch (r.kind) {
            case NavigatorRowKind::Level0: lines << QStringLiteral("0 ") + r.text; break;
            // Only level-1 nodes carry the open or closed mark, so the expected lists say nothing
            // about the state of the level-0 nodes.
            case NavigatorRowKind::Level1: lines << QStringLiteral("1 ") + r.text + (r.expanded ? " +" : " -"); break;
            case NavigatorRowKind::Scrip: lines << QStringLiteral("  ") + r.text + QStringLiteral(" #") + r.symbol; break;
            }
        }
        return lines;
    }
    // Members are destroyed in reverse order, so the database is closed before the temporary
    // folder that holds its file goes away. Keep root above db.
    test::TempRoot root;
    db::Database db;
};

TEST_F(ScripNavigatorTest, ScripTabGroupsByTypeAndIndustryCollapsedUntilFound) {
    // Types, industries and scrips each come in text order. An equity shows its trading symbol.
    // Row 5 becomes "NIFTY 27MAR2025 22500 CE" from name, expiry, strike and option type, while
    // row 4, with an expiry but no option, ends in "FUT" although its industry is INDEX.
    EXPECT_EQ(tree("Scrip"), (QStringList{
                                 "0 COMMODITIES:", "1 COMMODITY: -", "  GOLD 05APR2025 FUT #7",
                                 "0 DERIVATIVES:", "1 FUTURES: -", "  BANKNIFTY 27MAR2025 FUT #6",
                                 "1 INDEX: -", "  NIFTY 27MAR2025 FUT #4",
                                 "1 OPTIONS: -", "  NIFTY 27MAR2025 22500 CE #5",
                                 "0 EQUITY:", "1 INDEX: -", "  NIFTY 50 #3",
                                 "1 STOCK: -", "  100%_PURE-EQ #9", "  DRREDDY'S-EQ #2", "  SBIN-EQ #1",
                             }));
    // A find text narrows (without regard to case) and opens every node; a quote, "%" and "_" are
    // taken literally.
    EXPECT_EQ(tree("Scrip", QStringLiteral("s-e")), (QStringList{"0 EQUITY:", "1 STOCK: +", "  DRREDDY'S-EQ #2"}));
    // The quote would end a text literal if the find text were pasted into the statement; as a
    // bound value it is just another character.
    EXPECT_EQ(tree("Scrip", QStringLiteral("Y'S")), (QStringList{"0 EQUITY:", "1 STOCK: +", "  DRREDDY'S-EQ #2"}));
    // As LIKE wildcards these two characters would match every non-empty text and bring back the
    // whole tree. Taken literally they are found in row 9 alone.
    EXPECT_EQ(tree("Scrip", QStringLiteral("%_")), (QStringList{"0 EQUITY:", "1 STOCK: +", "  100%_PURE-EQ #9"}));
    // In "100%_PURE" a "%" stands between the last 0 and the "_", so the text occurs in no row.
    EXPECT_EQ(tree("Scrip", QStringLiteral("0_P")).size(), 0);
    EXPECT_TRUE(tree("Scrip", QStringLiteral("NOTHING")).isEmpty());
}

TEST_F(ScripNavigatorTest, IndexFavoritesSectorAndGroupTabs) {
    // The industry INDEX selects the rows here, whatever their type: rows 3 and 4 qualify, but the
    // NIFTY option does not, as its industry is OPTIONS. The nodes start open without any find
    // text.
    EXPECT_EQ(tree("Index"), (QStringList{"0 DERIVATIVES:", "1 INDEX: +", "  NIFTY 27MAR2025 FUT #4", "0 EQUITY:",
                                          "1 INDEX: +", "  NIFTY 50 #3"}));
    // The group's name takes the place of the type at level 0, with the industries of its members
    // below it.
    EXPECT_EQ(tree("Favorites"), (QStringList{"0 FAVORITES:", "1 INDEX: +", "  NIFTY 27MAR2025 FUT #4",
                                              "1 STOCK: +", "  SBIN-EQ #1"}));
    // The blank before the 5 matters: the NIFTY future and option have "NIFTY25" as symbol and
    // "NIFTY 27" in the shown text, so only the index remains.
    EXPECT_EQ(tree("Sector", QStringLiteral("nifty 5")), (QStringList{"0 EQUITY:", "1 INDEX: +", "  NIFTY 50 #3"}));
    // Every group under the one level-0 node, each group once; a group name with a quote works.
    EXPECT_EQ(tree("Group"), (QStringList{"0 GROUP NAMES:", "1 BANKS: -", "  BANKNIFTY 27MAR2025 FUT #6",
                                          "  SBIN-EQ #1", "1 FAVORITES: -", "  NIFTY 27MAR2025 FUT #4", "  SBIN-EQ #1",
                                          "1 O'NEIL PICKS: -", "  DRREDDY'S-EQ #2",
                                          "  NIFTY 27MAR2025 22500 CE #5"}));
    std::vector<NavigatorStagingRow> staging;
    // An unknown tab makes the fill return false, so a caller can tell it from a known tab that
    // has no rows.
    EXPECT_FALSE(NavigatorFill(db, QStringLiteral("Other"), {}, staging));
}

TEST(ScripNavigatorRulesTest, PathTextsAndSymbolNumbers) {
    // The type says EQUITY, yet the text is built from name and expiry with "FUT" instead of the
    // trading symbol X: the industry COMMODITY decides.
    NavigatorRecord commodity{.ScripType = "EQUITY", .IndustryName = "COMMODITY", .TradingSymbol = "X",
                              .ScripName = "SILVER", .Expiry = "05MAY2025"};
    EXPECT_EQ(NavigatorPathText(QStringLiteral("Scrip"), commodity), QStringLiteral("EQUITY: COMMODITY: SILVER 05MAY2025 FUT"));
    // The same record gives different paths in the two tabs: Favorites puts the industry between
    // group and scrip, Group puts a fixed title in front and leaves the industry out.
    NavigatorRecord stockInGroup{.GroupName = "MY LIST", .ScripType = "EQUITY", .IndustryName = "STOCK",
                                 .TradingSymbol = "INFY-EQ", .ScripName = "INFY"};
    EXPECT_EQ(NavigatorPathText(QStringLiteral("Favorites"), stockInGroup), QStringLiteral("MY LIST: STOCK: INFY-EQ"));
    EXPECT_EQ(NavigatorPathText(QStringLiteral("Group"), stockInGroup), QStringLiteral("GROUP NAMES: MY LIST: INFY-EQ"));
    // "futures" is compared case-sensitively: a lower-case industry is no future.
    NavigatorRecord lower{.ScripType = "DERIVATIVES", .IndustryName = "futures", .TradingSymbol = "T"};
    // With no future recognised, the text falls back to the trading symbol.
    EXPECT_EQ(NavigatorPathText(QStringLiteral("Scrip"), lower), QStringLiteral("DERIVATIVES: futures: T"));

    EXPECT_EQ(NavigatorSymbolOf(QStringLiteral("42")), 42);
    // A text that gives no number yields 0.
    EXPECT_EQ(NavigatorSymbolOf(QStringLiteral("")), 0);
    EXPECT_EQ(NavigatorSymbolOf(QStringLiteral("40000")), 40000);  // beyond 16 bits
    // The value is above 2147483647, the largest 32-bit signed number, and gives 0 instead of a
    // wrapped number that could name some other scrip.
    EXPECT_EQ(NavigatorSymbolOf(QStringLiteral("99999999999")), 0);
}

TEST_F(ScripNavigatorTest, CompanyNameOfASymbolAndOfANodeRow) {
    EXPECT_EQ(NavigatorCompanyName(db, QStringLiteral("2")), QStringLiteral("Company DR. REDDY'S"));
    EXPECT_TRUE(NavigatorCompanyName(db, QString()).isEmpty());
    // The whole text is treated as one symbol value, not as a condition, so it matches no row.
    // Were it part of the statement, the condition would hold for every row.
    EXPECT_TRUE(NavigatorCompanyName(db, QStringLiteral("1 OR 1=1")).isEmpty());
}

}  // namespace
}  // namespace zentor
