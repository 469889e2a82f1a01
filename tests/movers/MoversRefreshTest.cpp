// The live refresh of the movers grids: the cells each tab and grid rewrites from the quote store,
// the colours of the price, the low and the high, and the rows and ticks it leaves alone.

#include "marketdata/QuoteStore.h"
#include "movers/MoversRefresh.h"
#include "tests/movers/MoversTable.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zentor {
namespace {

using test::MoversTable;

constexpr std::uint32_t kHigh = 4255804;
constexpr std::uint32_t kLow = 4873209;
constexpr std::uint32_t kNewHigh = 32768;
constexpr std::uint32_t kNewLow = 137170;

struct MoversRefreshTest : ::testing::Test {
    MoversRefreshTest() { quotes.Recreate(3); }
    void quote(std::int32_t n, double last, double low, double high, double changeRs = 0, double changePct = 0) {
        quotes.Symbols()[static_cast<std::size_t>(n)].LastPrice = last;
        QuoteRecord& q = quotes.Quotes()[static_cast<std::size_t>(n)];
        q.DayLow = low;
        q.DayHigh = high;
        q.ChangeRs = changeRs;
        q.ChangePct = changePct;
        q.Volume = 1234;
        q.AvgVolume = 77;
    }
    // A grid of one data row showing those texts (columns 0 to 7).
    static void show(MoversTable& grid, const QStringList& row) {
        grid.setRows(2);
        grid.setRowTexts(1, row);
    }
    void tick() { refresh.Tick(); }

    QuoteStore quotes;
    MoversColours colours;
    MoversTable grid1{1};
    MoversTable grid2{1};
    bool connected = true;
    QString key = QStringLiteral("Changes");
    std::function<void()> onYield;
    MoversRefresh refresh{MoversRefreshServices{quotes, [this] { return connected; }, [this] { return key; }, grid1,
                                                grid2, colours, [this] {
                                                    if (onYield) onYield();
                                                }}};
};

TEST_F(MoversRefreshTest, DayGridsTakeTheStoresDayAndColourTheMoves) {
    quote(1, 100.05, 94.5, 110);
    show(grid1, {"SBIN", "100.00", "95.00", "110.00", "15.00", "13.64%", "10", "1"});
    tick();
    EXPECT_EQ(grid1.rowTexts(1), (QStringList{"SBIN", "100.05", "94.50", "110.00", "15.50", "14.09%", "1234", "1"}));
    EXPECT_EQ(grid1.back(1, 1), kHigh);   // the price rose
    EXPECT_EQ(grid1.back(1, 2), kNewLow);  // a new low
    EXPECT_EQ(grid1.back(1, 3), kHigh);    // no new high
    tick();  // nothing moved: the price keeps its colour, the low takes its normal one
    EXPECT_EQ(grid1.back(1, 1), kHigh);
    EXPECT_EQ(grid1.back(1, 2), kLow);
    quote(1, 99.95, 94.5, 111);
    tick();
    EXPECT_EQ(grid1.text(1, 1), "99.95");
    EXPECT_EQ(grid1.back(1, 1), kLow);
    EXPECT_EQ(grid1.back(1, 3), kNewHigh);

    // "TopGL": the change columns from the store, the per cent in its general form.
    key = QStringLiteral("TopGL");
    quote(2, 50, 49, 51, -0.125, -0.25);
    show(grid2, {"TCS", "50.00", "49.00", "51.00", "", "", "", "2"});
    quote(1, 99.95, 94.5, 111, 1.5, 1.5);
    tick();
    EXPECT_EQ(grid1.rowTexts(1).mid(4, 2), (QStringList{"1.50", "1.5"}));
    EXPECT_EQ(grid2.rowTexts(1).mid(4, 3), (QStringList{"-0.13", "-0.25", "1234"}));
}

TEST_F(MoversRefreshTest, WeekGridKeepsItsRangeAndMovesItToThePrice) {
    quote(1, 94.8, 1, 2);
    show(grid2, {"SBIN", "95.00", "95.00", "110.00", "15.00", "13.64%", "5", "1"});
    tick();
    EXPECT_EQ(grid2.rowTexts(1), (QStringList{"SBIN", "94.80", "94.80", "110.00", "15.20", "13.82%", "77", "1"}));
    EXPECT_EQ(grid2.back(1, 1), kLow);
    EXPECT_EQ(grid2.back(1, 2), kNewLow);
    EXPECT_EQ(grid2.back(1, 3), kHigh);
    // A low cell that is not wholly a number counts as broken: new-low colour, and it takes the price.
    grid2.setText(1, 2, "n/a");
    tick();
    EXPECT_EQ(grid2.back(1, 2), kNewLow);
    EXPECT_EQ(grid2.text(1, 2), "94.80");
}

TEST_F(MoversRefreshTest, FiveDayAndFiftyTwoWeekChangesComeFromTheRowsOwnCells) {
    key = QStringLiteral("5dTopGL");
    quote(1, 120, 1, 2);
    show(grid1, {"SBIN", "110.00", "100.00", "130.00", "", "", "9", "1"});
    show(grid2, {"SBIN", "110.00", "100.00", "130.00", "", "", "9", "1"});
    tick();
    EXPECT_EQ(grid1.rowTexts(1).mid(1, 6), (QStringList{"120.00", "100.00", "130.00", "20.00", "16.67%", "77"}));
    EXPECT_EQ(grid2.rowTexts(1).mid(4, 3), (QStringList{"-10.00", "-8.33%", "77"}));

    key = QStringLiteral("52wTopGL");
    quote(2, 80, 1, 2);
    show(grid1, {"TCS", "80.00", "0.00", "0.00", "", "", "ABOVE", "2"});
    tick();
    // The low of 0 stays; the high of 0 takes the price; "Trd.Range" never changes.
    EXPECT_EQ(grid1.rowTexts(1).mid(1, 6), (QStringList{"80.00", "0.00", "80.00", "80.00", "100.00%", "ABOVE"}));
    EXPECT_EQ(grid1.back(1, 2), kLow);
    EXPECT_EQ(grid1.back(1, 3), kHigh);

    // A price of 0: the per cent has no divisor and keeps its text.
    quote(2, 0, 1, 2);
    tick();
    EXPECT_EQ(grid1.text(1, 5), "100.00%");
    EXPECT_EQ(grid1.text(1, 1), "0.00");
}

TEST_F(MoversRefreshTest, LeavesAloneWhatItMayNotTouch) {
    quote(1, 100, 90, 110);
    const QStringList row{"SBIN", "90.00", "95.00", "100.00", "", "", "", "1"};
    show(grid1, row);
    // Disconnected, or a tab of another key: nothing changes.
    connected = false;
    tick();
    connected = true;
    key = QStringLiteral("Summary");
    tick();
    EXPECT_EQ(grid1.rowTexts(1), row);
    EXPECT_EQ(grid1.back(1, 1), 0u);
    // Rows without a loaded symbol are passed over; the header row is never touched.
    key = QStringLiteral("Changes");
    for (const char* code : {"0", "", "abc", "4", "-1"}) {
        show(grid1, {"X", "1.00", "1.00", "1.00", "", "", "", code});
        grid1.setRowTexts(0, {"Scrip Name", "Price"});
        tick();
        EXPECT_EQ(grid1.text(1, 1), "1.00") << code;
        EXPECT_EQ(grid1.back(1, 1), 0u) << code;
        EXPECT_EQ(grid1.text(0, 1), "Price");
    }
    // A grid with its header row alone reads and writes nothing.
    grid1.setRows(1);
    grid1.writes = 0;
    tick();
    EXPECT_EQ(grid1.writes, 0);
}

TEST_F(MoversRefreshTest, OneWalkAtATimeAndRowsRemovedMeanwhileArePassedOver) {
    quote(1, 100, 90, 110);
    grid1.setRows(70);
    for (int r = 1; r < 70; ++r) grid1.setRowTexts(r, {"SBIN", "1.00", "1.00", "1.00", "", "", "", "1"});
    int yields = 0;
    onYield = [&] {
        ++yields;
        tick();  // a second tick while one runs does nothing
        if (yields == 1) grid1.setRows(40);  // a rebuild leaves fewer rows
    };
    tick();
    EXPECT_GE(yields, 1);
    EXPECT_EQ(grid1.rows(), 40);
    for (int r = 1; r < 40; ++r) EXPECT_EQ(grid1.text(r, 1), "100.00") << r;
    EXPECT_FALSE(refresh.Running());
}

// A list of a whole master is far longer than the screen: where the window tells which rows it
// shows, a tick rewrites those, and rows scrolled into sight are brought up to date without
// touching again the ones the tick already wrote.
TEST_F(MoversRefreshTest, TicksRewriteTheRowsOnScreenAndScrolledRowsCatchUp) {
    quote(1, 100.05, 94.5, 110);
    std::pair<int, int> onScreen{1, 3};
    MoversRefresh shownOnly{MoversRefreshServices{quotes, [] { return true; }, [] { return QStringLiteral("Changes"); },
                                                  grid1, grid2, colours, {}, [&](int) { return onScreen; }}};
    grid1.setRows(11);
    for (int r = 1; r <= 10; ++r) grid1.setRowTexts(r, {"SBIN", "100.00", "95.00", "110.00", "", "", "", "1"});
    shownOnly.Tick();
    for (int r = 1; r <= 10; ++r) EXPECT_EQ(grid1.text(r, 1), r <= 3 ? "100.05" : "100.00") << r;
    EXPECT_EQ(grid1.back(2, 2), kNewLow);

    // Scrolled by two rows: rows 4 and 5 come into sight and catch up; rows 2 and 3, which the
    // tick rewrote, keep the colours it gave them.
    onScreen = {2, 5};
    grid1.setBackColor(2, 2, 0);
    shownOnly.ShowRows(1);
    for (int r = 1; r <= 10; ++r) EXPECT_EQ(grid1.text(r, 1), r <= 5 ? "100.05" : "100.00") << r;
    EXPECT_EQ(grid1.back(2, 2), 0u);
    EXPECT_EQ(grid1.back(4, 2), kNewLow);

    // A pane out of sight shows no rows: its ticks write nothing.
    onScreen = {1, 0};
    grid1.writes = 0;
    quote(1, 101, 94.5, 110);
    shownOnly.Tick();
    shownOnly.ShowRows(1);
    EXPECT_EQ(grid1.writes, 0);
    EXPECT_EQ(grid1.text(1, 1), "100.05");
}

// The movers' two-decimal texts are worked out in whole hundredths; they must read exactly as the
// value read with 15 significant digits and rounded half away from zero, binary noise included.
TEST(MoversTextTest, FixedReadsLikeTheValueWithFifteenDigits) {
    const auto longWay = [](double value) {
        const double scaled = QString::number(value * 100.0, 'g', 15).toDouble();
        const QString text = QString::number(std::round(scaled) / 100.0, 'f', 2);
        return text == QLatin1String("-0.00") ? QStringLiteral("0.00") : text;
    };
    const struct {
        double value;
        const char* text;
    } cases[] = {{2.675, "2.68"},   {1.005, "1.01"},     {-2.675, "-2.68"},          {0.125, "0.13"},
                 {-0.004, "0.00"},  {-0.005, "-0.01"},   {0, "0.00"},                {12345.6749, "12345.67"},
                 {99.995, "100.00"}, {1e11 + 0.125, "100000000000.13"}, {-1234567.895, "-1234567.90"}};
    for (const auto& c : cases) {
        EXPECT_EQ(MoversText::Fixed(c.value), QString::fromLatin1(c.text)) << c.value;
        EXPECT_EQ(MoversText::Fixed(c.value), longWay(c.value)) << c.value;
    }
    // Prices in ticks of 0.05 and their sums and differences, as the lists show them.
    for (int i = -20000; i <= 20000; i += 7) {
        for (const double value : {i * 0.05, i * 0.05 + 0.005, i * 0.0123, i * 1.0005, i * 37.777 + 0.015}) {
            ASSERT_EQ(MoversText::Fixed(value), longWay(value)) << value;
        }
    }
    EXPECT_EQ(MoversText::Fixed(1e20), longWay(1e20));
}

}  // namespace
}  // namespace zentor
