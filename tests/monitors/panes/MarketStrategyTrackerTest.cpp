/*
 * Checks how a day's strategy entries are loaded from the MarketStrategy table and shown in a
 * grid. LoadDay picks the entries of one day, puts them in time order, numbers them and returns
 * them as texts, together with an error number and text if the load broke off. Rows read before an
 * error stay in the result, so a caller has to look at both. The column widths, key handling and
 * settings are plain functions checked without the database.
 */
#include "monitors/panes/MarketStrategyTracker.h"

#include "tests/monitors/panes/PanesFixture.h"

#include <QFile>

namespace zentor::test {
namespace {

using namespace MarketStrategyTracker;

class MarketStrategyTrackerTest : public PanesFixture {
protected:
    // The date is stored just as given, so one table can mix several ways of writing it. A comment
    // can be passed as null to leave that field empty.
    void entry(const QVariant& date, const char* time, const char* name, const QVariant& comment = QStringLiteral("ok")) {
        exec(QStringLiteral("INSERT INTO MarketStrategy (ScripName, Action, Price, StopLoss, Target1, Target2, Target3, "
                            "EntryDate, EntryTime, PL, Comments, ScripCode) VALUES (?, 'BUY', 101.5, 99, 102, 103, 104.25, "
                            "?, ?, -12.5, ?, '7')"),
             {QString::fromLatin1(name), date, QString::fromLatin1(time), comment});
    }
    // The time of 11:30 must not matter: entries dated without a time, or at midnight, still
    // belong to this day.
    dt::OleDate march5 = dt::fromParts(2024, 3, 5, 11, 30).value();
};

TEST_F(MarketStrategyTrackerTest, TheDaysEntriesInEntryTimeOrder) {
    entry(QStringLiteral("05/03/2024"), "10:05", "ACC");
    entry(QStringLiteral("2024-03-05"), "09:40", "TCS");
    entry(QStringLiteral("05/03/2024 00:00:00"), "11:20", "INFY");
    entry(QStringLiteral("03/05/2024"), "09:00", "MAY");  // 3 May
    entry(QStringLiteral("not a date"), "09:01", "NODATE");
    const LoadResult loaded = LoadDay(database, march5);
    // The unreadable date is passed over like another day's entry and does not count as an error.
    EXPECT_EQ(loaded.errorNumber, 0);
    ASSERT_EQ(loaded.rows.size(), 3u);
    // The first cell is the row's number after sorting: TCS was inserted second but has the
    // earliest time of the day.
    EXPECT_EQ(loaded.rows[0], (QStringList{"1", "TCS", "BUY", "101.5", "99", "102", "103", "104.25", "09:40", "-12.5", "ok", "7"}));
    EXPECT_EQ(loaded.rows[1][1], QStringLiteral("ACC"));
    EXPECT_EQ(loaded.rows[2][0], QStringLiteral("3"));
    EXPECT_EQ(loaded.rows[2][1], QStringLiteral("INFY"));
}

TEST_F(MarketStrategyTrackerTest, AnEmptyFieldStopsTheLoadKeepingTheRowsBefore) {
    entry(QStringLiteral("05/03/2024"), "09:00", "ACC");
    // A QVariant with a type but no value is bound as SQL NULL, which differs from an empty text.
    entry(QStringLiteral("05/03/2024"), "10:00", "NULLS", QVariant(QMetaType(QMetaType::QString)));
    entry(QStringLiteral("05/03/2024"), "11:00", "LATER");
    const LoadResult loaded = LoadDay(database, march5);
    // Rows are taken in time order, so ACC at 09:00 is kept, the null at 10:00 ends the load and
    // LATER is not reached.
    ASSERT_EQ(loaded.rows.size(), 1u);
    EXPECT_EQ(loaded.errorText, QStringLiteral("Invalid use of Null"));
    EXPECT_EQ(loaded.errorNumber, 94);

    exec(QStringLiteral("DROP TABLE MarketStrategy"));
    const LoadResult missing = LoadDay(database, march5);
    EXPECT_TRUE(missing.rows.empty());
    EXPECT_NE(missing.errorNumber, 0);
    EXPECT_FALSE(missing.errorText.isEmpty());
}

TEST(MarketStrategyTrackerRules, ColumnsKeysAndSettings) {
    // The last column, which holds the scrip code, gets width 0 and is not seen, but its text is
    // still in the row.
    EXPECT_EQ(LayoutWidths(10275), (std::vector<int>{328, 1228, 628, 828, 828, 828, 828, 828, 1028, 628, 2028, 0}));
    // w is the width divided by 11. 10275 gives 934, too small to resize; 16500 gives 1500, and
    // the comments column gets 2100 on top of that.
    EXPECT_FALSE(ResizeWidths(10275).has_value());  // w = 934
    EXPECT_EQ(ResizeWidths(16500).value()[10], 1500 + 2100);
    EXPECT_EQ(HeaderTexts().size(), kColumns);
    // Row 0 is the header and the count of 4 includes it, so data rows are 1 to 3. That leaves 0
    // free to mean "no row" for a move past either end or a key without a meaning.
    EXPECT_EQ(RowForKey(38, 1, 4), 0);  // up from the first data row: nothing
    EXPECT_EQ(RowForKey(38, 3, 4), 2);
    EXPECT_EQ(RowForKey(40, 3, 4), 0);  // down from the last row: nothing
    EXPECT_EQ(RowForKey(40, 1, 4), 2);
    EXPECT_EQ(RowForKey(13, 2, 4), 2);
    EXPECT_EQ(RowForKey(65, 2, 4), 0);

    TempRoot temp;
    const QString ini = temp.path(QStringLiteral("settings/Strategy.ini"));
    TempRoot::writeAll(ini, "[OpenFire Strategy]\r\nStrategyRatio=0.3\r\nTgt2=1.2\r\n");
    // The values come in a fixed order, not the file's order, and a missing key reads as "0" in
    // its place. A missing section gives six zeros in the same way.
    EXPECT_EQ(StrategySettings(ini, QStringLiteral("OpenFire Strategy")), (QStringList{"0.3", "0", "0", "0", "1.2", "0"}));
    EXPECT_EQ(StrategySettings(ini, QStringLiteral("Advanced Strategy")), (QStringList{"0", "0", "0", "0", "0", "0"}));
}

}  // namespace
}  // namespace zentor::test
