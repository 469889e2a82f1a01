// Building the movers lists: each tab's list over the quote store and the price-history store's
// daily bars, its two sorts and fills, the start of every build, an unknown key, and a tab chosen
// while a build runs.

#include "marketdata/PriceHistoryStore.h"
#include "marketdata/QuoteStore.h"
#include "movers/MoversBuild.h"
#include "movers/MoversLayout.h"
#include "tests/movers/MoversTable.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

namespace zentor {
namespace {

using test::MoversTable;

constexpr std::int32_t kToday = 20240327;

struct MoversBuildTest : ::testing::Test {
    MoversBuildTest() {
        quotes.Recreate(6);
        for (std::int32_t n = 1; n <= 6; ++n) {
            SymbolRecord& s = quotes.Symbols()[static_cast<std::size_t>(n)];
            s.ScripName = QStringLiteral("S%1").arg(n);
            s.SegmentEnabled = n != 6;  // symbol 6's segment takes no data: in no list
        }
    }
    void day(std::int32_t n, double last, double low, double high, double changePct = 0) {
        quotes.Symbols()[static_cast<std::size_t>(n)].LastPrice = last;
        QuoteRecord& q = quotes.Quotes()[static_cast<std::size_t>(n)];
        q.DayLow = low;
        q.DayHigh = high;
        q.ChangePct = changePct;
    }
    MoversBuilder& builder() {
        if (!builder_)
            builder_ = std::make_unique<MoversBuilder>(MoversBuildServices{
                quotes, [this]() -> PriceHistoryStore* { return history.IsOpen() ? &history : nullptr; },
                [] { return kToday; }, grid1, grid2, colours,
                [this](const QString& key, int grid) {
                    calls << QStringLiteral("layout %1 %2").arg(key).arg(grid);
                    MoversTable& g = grid == 1 ? grid1 : grid2;
                    g.setRows(0);
                    g.setRows(MoversLayout::RowCount(key));
                    g.setRowTexts(0, MoversLayout::Headers(key, grid));
                },
                [this](int grid) { calls << QStringLiteral("start %1").arg(grid); },
                [this] {
                    ++yields;
                    if (onYield) onYield();
                }});
        return *builder_;
    }
    // Column 7 of every data row: the symbols in the order shown.
    static QStringList codes(const MoversTable& grid) {
        QStringList shown;
        for (int r = 1; r < grid.rows(); ++r) shown << grid.text(r, 7);
        return shown;
    }
    void openHistory() { ASSERT_TRUE(history.Open(PriceHistoryStore::DefaultPath(root.root()))); }
    void days(std::int32_t n, std::vector<PriceBar> bars) {
        ASSERT_EQ(history.StoreBars(n, PriceHistoryStore::kDaily, bars), static_cast<int>(bars.size()));
    }

    test::TempRoot root;
    QuoteStore quotes;
    PriceHistoryStore history;
    MoversColours colours;
    MoversTable grid1{1};
    MoversTable grid2{1};
    QStringList calls;
    int yields = 0;
    std::function<void()> onYield;
    std::unique_ptr<MoversBuilder> builder_;
};

TEST_F(MoversBuildTest, ChangesWithoutHistoryRanksTheDayRangesAndListsEverySymbolOnceForTheWeek) {
    day(1, 10, 9, 11);   // range 2
    day(2, 10, 5, 12);   // range 7
    day(3, 10, 8, 10);   // range 2
    day(4, 0, 0, 0);     // no quote yet
    day(5, 10, 1, 10);   // range 9
    builder().BuildMovers("Changes");
    EXPECT_EQ(calls, (QStringList{"start 1", "start 2", "layout Changes 1", "layout Changes 2"}));
    EXPECT_EQ(codes(grid1), (QStringList{"5", "2", "1", "3", "4"}));  // ties in symbol order
    EXPECT_EQ(codes(grid2), (QStringList{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(grid2.rowTexts(1).mid(2, 4), (QStringList{"0.00", "0.00", "0.00", ""}));
    EXPECT_EQ(grid1.text(0, 3), "Day High");
    EXPECT_EQ(grid2.text(0, 3), "Week High");
    EXPECT_EQ(builder().Records().Count(), 5);  // the week list stays
    EXPECT_EQ(yields, 2);                       // one per sort
}

TEST_F(MoversBuildTest, TheWeekListTakesTheStoredDaysOfTheLastSevenDays) {
    openHistory();
    days(1, {{20240320000000, 1, 500, 0.5, 1, 1},     // eight days back: outside the week
             {20240321000000, 95.5, 104, 94.5, 100, 1},
             {20240326000000, 101, 103.5, 97, 102, 1}});
    days(4, {{20240327000000, 40, 44, 38.5, 41, 1}});  // today's bar from the minutes
    day(1, 102, 99, 105);
    day(2, 50, 49, 51);
    day(4, 0, 0, 0);  // no quote: the week value is minus the low
    builder().BuildMovers("Changes");
    const TrackerRecords& week = builder().Records();
    ASSERT_EQ(week.Count(), 5);
    // Descending: symbol 1 (105 - 94.5 = 10.5, to 10), the three of 0, then symbol 4 (-38.5, to -38).
    EXPECT_EQ(codes(grid2), (QStringList{"1", "2", "3", "5", "4"}));
    EXPECT_EQ(week.at(1), (TrackerRecord{1, 10, 94, 104, 96}));  // whole rupees, halves to even
    EXPECT_EQ(week.at(5), (TrackerRecord{4, -38, 38, 44, 40}));
    EXPECT_EQ(grid2.rowTexts(1).mid(2, 4), (QStringList{"94.00", "104.00", "10.00", "9.62%"}));
}

TEST_F(MoversBuildTest, FiveDaysMeasuresTheMoveOnThePrice) {
    openHistory();
    days(1, {{20240322000000, 90, 101, 88, 100, 1}});
    days(2, {{20240322000000, 110, 111, 90, 100, 1}});
    days(3, {{20240322000000, 110, 111, 90, 100, 1}});
    day(1, 100, 99, 100);
    day(2, 100, 99, 100);
    day(3, 0, 0, 0);  // no price: the value stays 0
    builder().BuildMovers("5dTopGL");
    EXPECT_EQ(calls.mid(2), (QStringList{"layout 5dTopGL 1", "layout 5dTopGL 2"}));
    EXPECT_EQ(codes(grid1), (QStringList{"1"}));
    EXPECT_EQ(grid1.text(1, 5), "10.00%");  // (100 - 90) / 100, not / 90
    EXPECT_EQ(codes(grid2), (QStringList{"2"}));
    EXPECT_EQ(grid2.text(1, 5), "-10.00%");
    EXPECT_EQ(grid2.text(0, 2), "WeekLow");
}

TEST_F(MoversBuildTest, DayGainersCountWholePerCents) {
    day(1, 1, 1, 1, 1.6);
    day(2, 1, 1, 1, 2.5);   // counts as 2, like 1.6
    day(3, 1, 1, 1, 3.5);   // counts as 4
    day(4, 1, 1, 1, -0.4);  // counts as 0: in neither grid
    day(5, 1, 1, 1, -1.5);  // counts as -2
    builder().BuildMovers("TopGL");
    EXPECT_EQ(codes(grid1), (QStringList{"3", "1", "2"}));
    EXPECT_EQ(codes(grid2), (QStringList{"5"}));
    EXPECT_EQ(grid1.text(1, 5), "3.5");
}

TEST_F(MoversBuildTest, FiftyTwoWeeksPlacesThePriceInTheYearsRange) {
    struct Case {
        double price, high, low;
        double value, level, side;
    };
    const Case cases[] = {
        {105, 100, 100, 5, 100, 1},            // above the year's high: from the low, "ABOVE"
        {50, 100, 60, -100, 100, 2},           // below its low: from the high, "BELOW"
        {65, 100, 60, (65.0 - 100) / 65 * 100, 100, 0},  // nearer the low: from the high
        {100, 105, 80, 25, 80, 0},             // nearer the high: from the low
        {0, 0, 0, 0, 0, 0},                    // no year: no case
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto n = static_cast<std::int32_t>(i + 1);
        day(n, cases[i].price, 1, 1);
        quotes.SymbolHistory()[i + 1].Week52High = cases[i].high;
        quotes.SymbolHistory()[i + 1].Week52Low = cases[i].low;
    }
    builder().BuildMovers("52wTopGL");
    const TrackerRecords& list = builder().Records();  // ascending after the second sort
    for (const TrackerRecord& r : list.Records()) {
        const Case& c = cases[static_cast<std::size_t>(r.SymbolIndex - 1)];
        EXPECT_DOUBLE_EQ(r.Value, c.value) << r.SymbolIndex;
        EXPECT_EQ(r.MinLow, c.level) << r.SymbolIndex;
        EXPECT_EQ(r.MaxHigh, c.side) << r.SymbolIndex;
        EXPECT_EQ(r.FirstOpen, 0) << r.SymbolIndex;
    }
    EXPECT_EQ(codes(grid1), (QStringList{"4", "1"}));
    EXPECT_EQ(codes(grid2), (QStringList{"2", "3"}));
    EXPECT_EQ(grid1.text(2, 6), "ABOVE");
    EXPECT_EQ(grid2.text(1, 6), "BELOW");
    EXPECT_EQ(grid2.text(2, 6), "");

    // With no year anywhere every record takes the last case: both grids show their header alone.
    for (SymbolHistoryInfo& year : quotes.SymbolHistory()) year.Week52High = year.Week52Low = 0;
    builder().BuildMovers("52wTopGL");
    EXPECT_EQ(grid1.rows(), 1);
    EXPECT_EQ(grid2.rows(), 1);
}

TEST_F(MoversBuildTest, AnUnknownKeyOnlyStartsAndEmptiesTheList) {
    day(1, 10, 9, 11);
    builder().BuildMovers("TopGL");
    const QStringList before = grid1.rowTexts(0);
    calls.clear();
    builder().BuildMovers("Summary");
    EXPECT_EQ(calls, (QStringList{"start 1", "start 2"}));
    EXPECT_EQ(builder().Records().Count(), 0);
    EXPECT_EQ(grid1.rowTexts(0), before);
}

TEST_F(MoversBuildTest, ATabChosenDuringABuildIsBuiltAfterIt) {
    day(1, 10, 9, 11, 2);
    day(2, 10, 9, 11, -3);
    int nested = 0;
    onYield = [&] {
        // The trader picks two more tabs while the first build sorts: the last one follows.
        if (nested++ == 0) {
            builder().BuildMovers("5dTopGL");
            builder().BuildMovers("TopGL");
            EXPECT_TRUE(builder().Building());
        }
    };
    builder().BuildMovers("Changes");
    EXPECT_FALSE(builder().Building());
    EXPECT_EQ(calls, (QStringList{"start 1", "start 2", "layout Changes 1", "layout Changes 2", "start 1", "start 2",
                                  "layout TopGL 1", "layout TopGL 2"}));
    EXPECT_EQ(codes(grid1), (QStringList{"1"}));
    EXPECT_EQ(codes(grid2), (QStringList{"2"}));
}

// A list of a whole exchange master: a build lays out a row per record in both grids but writes the
// first rows only; the others, written when the window asks for them, read as a build that wrote
// every row would have left them, on the day-range grids and on the gainers' cut alike.
TEST(MoversBuildLongList, RowsWrittenLaterReadAsRowsWrittenAtOnce) {
    const std::int32_t n = 2 * MoversBuilder::kFilledAtOnce + 1400;  // each side of "TopGL" longer too
    QuoteStore quotes;
    quotes.Recreate(n);
    for (std::int32_t i = 1; i <= n; ++i) {
        SymbolRecord& s = quotes.Symbols()[static_cast<std::size_t>(i)];
        s.ScripName = QStringLiteral("L%1").arg(i);
        s.SegmentEnabled = true;
        s.LastPrice = 100 + (i % 37) * 0.05;
        QuoteRecord& q = quotes.Quotes()[static_cast<std::size_t>(i)];
        q.DayLow = s.LastPrice - (i % 11) * 0.1;
        q.DayHigh = s.LastPrice + (i % 13) * 0.1;
        q.PrevClose = 100;
        q.ChangePct = (i % 2 ? 1.0 : -1.0) * (1.0 + ((i * 7) % 300) / 100.0);
    }
    MoversColours colours;
    MoversTable grid1;
    MoversTable grid2;
    MoversBuilder builder(MoversBuildServices{quotes, [] { return nullptr; }, [] { return kToday; }, grid1, grid2,
                                              colours,
                                              [&](const QString& key, int grid) {
                                                  MoversTable& g = grid == 1 ? grid1 : grid2;
                                                  g.setRows(0);
                                                  g.setRows(MoversLayout::RowCount(key));
                                              },
                                              {}, {}});
    for (const char* key : {"Changes", "TopGL"}) {
        builder.BuildMovers(QString::fromLatin1(key));
        for (MoversTable* g : {&grid1, &grid2}) {
            const int rows = g->rows();
            const int grid = g == &grid1 ? 1 : 2;
            ASSERT_GT(rows - 1, MoversBuilder::kFilledAtOnce) << key;
            EXPECT_FALSE(g->text(MoversBuilder::kFilledAtOnce, 7).isEmpty()) << key;
            EXPECT_TRUE(g->text(rows - 1, 7).isEmpty()) << key;
            // Written in two stretches and a row asked for twice.
            builder.FillRows(grid, rows - 5, rows + 10);
            builder.FillRows(grid, MoversBuilder::kFilledAtOnce - 3, rows - 6);
            builder.FillRows(grid, rows - 1, rows - 1);
        }
        // The same build with every row written at once.
        MoversTable whole1;
        MoversTable whole2;
        MoversFillContext c{whole1, whole2, builder.Records(), quotes, colours};
        // "Changes" leaves the week list (grid 2's), the other tabs the ascending list (grid 2's too).
        if (QLatin1String(key) == QLatin1String("Changes"))
            MdlSortArray::FillTrackerGrid(0, c);
        else
            MdlSortArray::FillTrackerTopGL(0, c);
        ASSERT_EQ(whole2.rows(), grid2.rows()) << key;
        for (int r = 0; r < whole2.rows(); ++r) {
            ASSERT_EQ(whole2.rowTexts(r), grid2.rowTexts(r)) << key << " " << r;
            ASSERT_EQ(whole2.mark(r, 4), grid2.mark(r, 4)) << key << " " << r;
            ASSERT_EQ(whole2.back(r, 2), grid2.back(r, 2)) << key << " " << r;
            ASSERT_EQ(whole2.fore(r, 5), grid2.fore(r, 5)) << key << " " << r;
        }
    }
}

}  // namespace
}  // namespace zentor
