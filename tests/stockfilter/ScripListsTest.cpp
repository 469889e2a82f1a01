// The saved scrip lists: the names offered, the count and rows of a list, and saving a result as a
// list: bound names, the rows replaced all or nothing, an empty name refused.

#include "stockfilter/ScripLists.h"

#include "tests/stockfilter/StockFilterFixture.h"

#include <gtest/gtest.h>

namespace zentor::stockfilter {
namespace {

TEST(ScripLists, NamesCountsAndRowsAreReadWithTheNamesBound) {
    test::StockFilterFixture f;
    f.addList(QStringLiteral("BANK'S LIST"), {"SBIN", "AXISBANK", "HDFCBANK"});
    f.addList(QStringLiteral("ALPHA"), {"ACC"});
    EXPECT_EQ(LoadGroupNames(f.master),
              (QStringList{"ALPHA", "BANK'S LIST", "FAVORITES", "Stock Recommendation"}));
    EXPECT_EQ(CountListRows(f.master, QStringLiteral("bank's list")), 3);
    EXPECT_EQ(CountListRows(f.master, QStringLiteral("FAVORITES")), 0);  // a watch list without saved rows
    EXPECT_EQ(ListScripNames(f.master, QStringLiteral("BANK'S LIST")), (QStringList{"AXISBANK", "HDFCBANK", "SBIN"}));
    EXPECT_EQ(ListScripNames(f.master, QStringLiteral("' OR '1'='1")), QStringList{});
    EXPECT_EQ(GroupExists(f.master, QStringLiteral("alpha")), true);
    EXPECT_EQ(GroupExists(f.master, QStringLiteral("BETA")), false);

    ASSERT_TRUE(f.master.exec(QStringLiteral("DROP TABLE FILTER_STOCKS")));
    EXPECT_FALSE(CountListRows(f.master, QStringLiteral("ALPHA")));
    EXPECT_FALSE(ListScripNames(f.master, QStringLiteral("ALPHA")));
}

TEST(ScripLists, SavingReplacesTheListsRowsInOneTransaction) {
    test::StockFilterFixture f;
    std::vector<std::pair<int, int>> steps;
    SaveOutcome saved = SaveScripList(f.master, QStringLiteral("INCREASE STOCKS"), {"ACC", "DR. REDDY'S"},
                                      [&](int k, int m) { steps.emplace_back(k, m); });
    EXPECT_TRUE(saved.saved);
    EXPECT_EQ(saved.written, 2);
    EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}}));
    EXPECT_EQ(f.listRows(QStringLiteral("INCREASE STOCKS")), (QStringList{"ACC", "DR. REDDY'S"}));
    EXPECT_EQ(f.master.scalar(QStringLiteral("SELECT GroupEdit FROM Group_Master WHERE GroupName = 'INCREASE STOCKS'")).toInt(), 1);

    // Saving again under the name replaces the rows; the group row stays the one row.
    saved = SaveScripList(f.master, QStringLiteral("increase stocks"), {"SBIN"});
    EXPECT_EQ(saved.written, 1);
    EXPECT_EQ(f.listRows(QStringLiteral("INCREASE STOCKS")), QStringList{"SBIN"});
    EXPECT_EQ(f.master.scalar(QStringLiteral("SELECT count(*) FROM Group_Master WHERE GroupName = 'INCREASE STOCKS'")).toInt(), 1);

    // A row that cannot be written leaves the list as it was, and a new name gets no group row.
    ASSERT_TRUE(f.master.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON FILTER_STOCKS "
                                             "WHEN NEW.ScripName = 'BAD' BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    saved = SaveScripList(f.master, QStringLiteral("INCREASE STOCKS"), {"ACC", "BAD"});
    EXPECT_FALSE(saved.saved);
    EXPECT_EQ(saved.written, 0);
    EXPECT_TRUE(saved.error.contains(QStringLiteral("refused"))) << saved.error.toStdString();
    EXPECT_EQ(f.listRows(QStringLiteral("INCREASE STOCKS")), QStringList{"SBIN"});
    EXPECT_FALSE(SaveScripList(f.master, QStringLiteral("NEW ONE"), {"BAD"}).saved);
    EXPECT_EQ(GroupExists(f.master, QStringLiteral("NEW ONE")), false);

    // Names are data; an empty one is refused.
    EXPECT_TRUE(SaveScripList(f.master, QStringLiteral("A'B"), {"X"}).saved);
    EXPECT_EQ(f.listRows(QStringLiteral("A'B")), QStringList{"X"});
    const SaveOutcome empty = SaveScripList(f.master, QStringLiteral("   "), {"X"});
    EXPECT_FALSE(empty.saved);
    EXPECT_EQ(empty.error, QStringLiteral("The Group Name is empty"));
    EXPECT_EQ(ListNameOf(QStringLiteral(" banks ")), QStringLiteral(" BANKS "));
    EXPECT_EQ(ListNameOf(QStringLiteral("  ")), QString());
}

}  // namespace
}  // namespace zentor::stockfilter
