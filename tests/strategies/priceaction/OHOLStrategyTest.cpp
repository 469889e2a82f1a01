// OHOL on the forming bar: the entry window in real time for 5-, 15- and 30-minute bars (two of
// them crossing the hour), one mark per signal however many quotes pass the test, one EXIT past
// the window, the cases where nothing happens, and no EXIT on the day before's signal.

#include "platform/Basic.h"
#include "strategies/priceaction/PriceActionRun.h"
#include "tests/strategies/priceaction/PriceActionFixture.h"

namespace zentor::test {
namespace {

const std::int32_t kOholId = priceaction::Ids::OHOL;

class OHOLStrategyTest : public PriceActionFixture {
protected:
    OHOLStrategyTest() { robot.DynamicExitOn = true; }

    // Nine bars of yesterday, then today's bars up to the one stamped `newest`, all of `minutes`.
    void loadUpTo(int minutes, QTime newest) {
        std::vector<FixtureBar> today;
        for (QTime t(9, 15); t <= newest; t = t.addSecs(60 * minutes)) today.push_back({100, 101, 99, 100});
        loadIntervalBars(today, minutes, QTime(9, 15), std::vector<FixtureBar>(9, FixtureBar{90, 91, 89, 90}));
        full(kOholId);
    }
};

struct OholWindowCase {
    int minutes;
    QTime bar;
    const char* windowStart;
    const char* inside;
    const char* windowEnd;
    const char* past;
};

TEST_F(OHOLStrategyTest, TheWindowRunsFromTheBarsSecondMinuteToItsLastInRealTime) {
    const OholWindowCase cases[] = {
        {5, QTime(9, 15), "09:16:00", "09:16:01", "09:19:00", "09:19:01"},
        {15, QTime(9, 45), "09:46:00", "09:58:30", "09:59:00", "09:59:01"},
        // 09:45 plus 30 minutes is 10:15: a quote at 10:00 is inside the window, not past it.
        {30, QTime(9, 45), "09:46:00", "10:00:00", "10:14:00", "10:14:01"},
    };
    for (const OholWindowCase& w : cases) {
        SCOPED_TRACE(w.minutes);
        loadUpTo(w.minutes, w.bar);
        const int r = records();
        ASSERT_EQ(barClock(r), w.bar.toString(QStringLiteral("hh:mm:ss")));
        const int before = marks();

        // Open = high: a SELL, but not at the window's first moment.
        tick(kOholId, {100, 99, 99.5, w.windowStart});
        expectSignal("", "", 0);
        tick(kOholId, {100, 99, 99.5, w.inside});
        expectSignal("SELL", "SELL", r);
        EXPECT_TRUE(signal().MultipleExOnSameTrend);
        // Every further quote passing the test keeps the one mark.
        for (int k = 0; k < 5; ++k) tick(kOholId, {100, 98.5, 99, w.inside});
        EXPECT_EQ(marks(), before + 1);
        const ChartObject* sell = markShowing(markText("Sell ", 100, r));
        ASSERT_NE(sell, nullptr);
        EXPECT_TRUE(sell->name.startsWith(QLatin1String("USER")));
        EXPECT_EQ(sell->picture, temp.path(QStringLiteral("\\Image\\BtSell.bmp")));
        // The chart's objects move when more are added: keep the name, not the pointer.
        const QString sellName = sell->name;

        // The window's last moment is still no exit; one second later is, once.
        tick(kOholId, {100, 98.5, 99, w.windowEnd});
        expectSignal("SELL", "SELL", r);
        tick(kOholId, {100, 98.5, 98.75, w.past});
        expectSignal("SELL", "EXIT", r);
        EXPECT_FALSE(signal().MultipleExOnSameTrend);
        tick(kOholId, {100, 98.5, 98.6, w.past});
        EXPECT_EQ(marks(), before + 2);
        const ChartObject* exit = markShowing(markText("EXIT ", 98.75, r));
        ASSERT_NE(exit, nullptr);
        EXPECT_NE(exit->name, sellName);
        EXPECT_EQ(exit->picture, temp.path(QStringLiteral("\\Image\\ExitSell.bmp")));
    }
}

TEST_F(OHOLStrategyTest, OpenAtTheLowBuysAndTheNextBarMayBuyAgain) {
    loadUpTo(5, QTime(9, 15));
    const int r = records();
    tick(kOholId, {101, 100, 100.5, "09:17:00"});
    expectSignal("BUY", "BUY", r);
    EXPECT_EQ(object(505, QStringLiteral("USER1"))->text, markText("Buy ", 100, r));
    openIntervalBar({100, 100, 100, 100}, 5);
    tick(kOholId, {102, 100, 101, "09:21:30"});
    expectSignal("BUY", "BUY", r + 1);
    EXPECT_EQ(marks(), 2);
}

TEST_F(OHOLStrategyTest, NothingHappensWhereTheRuleDoesNotApply) {
    // No Dynamic Exit: no EXIT past the window.
    robot.DynamicExitOn = false;
    loadUpTo(5, QTime(9, 15));
    tick(kOholId, {100, 99, 99.5, "09:17:00"});
    tick(kOholId, {100, 99, 99.5, "09:19:30"});
    expectSignal("SELL", "SELL", records());

    // An open strictly inside the bar, a bar with high = low, no quote yet, an open position.
    const std::vector<PaTick> quiet = {{101, 99, 100, "09:17:00"}, {100, 100, 100, "09:17:00"}};
    for (const PaTick& t : quiet) {
        loadUpTo(5, QTime(9, 15));
        tick(kOholId, t);
        expectSignal("", "", 0);
    }
    loadUpTo(5, QTime(9, 15));
    live.ticks.LastAppliedTradeTime = 0;
    newest(kOholId);
    expectSignal("", "", 0);
    StrategyStateOf(live).ChartPositionOpen = true;
    tick(kOholId, {100, 99, 99.5, "09:17:00"});
    expectSignal("", "", 0);
    EXPECT_EQ(marks(), 0);
}

// A BUY of the day's last bar held overnight (a carrying product) on a chart kept open: the next
// morning's first bar confirms nothing, and its window passes. A chart opened that morning has no
// signal to exit on and keeps the position; so does the chart kept open, for the day before's BUY is
// no signal of this day.
TEST_F(OHOLStrategyTest, AChartKeptOpenOvernightDoesNotExitOnTheDayBeforesSignal) {
    serverClock.SetServerClock(QStringLiteral("14/12/2023 15:25:10"));
    loadIntervalBars({}, 5, QTime(9, 15), std::vector<FixtureBar>(75, FixtureBar{100, 101, 99, 100}));
    ASSERT_EQ(barClock(records()), QStringLiteral("15:25:00"));
    TradeManagerEntry& e = bindEntry();
    full(kOholId);
    tick(kOholId, {101, 100, 100.5, "15:27:00"});
    expectSignal("BUY", "BUY", records());
    ASSERT_FALSE(orders.calls.empty());
    EXPECT_EQ(orders.calls.back().side, QStringLiteral("BUY"));
    e.NetSide = QStringLiteral("BUY");
    e.NetQty = 10;
    e.PositionOpen = true;
    // The day's last trade comes before the window's end.
    tick(kOholId, {101, 100, 100.8, "15:28:50"});
    expectSignal("BUY", "BUY", records());
    const std::size_t before = orders.calls.size();

    serverClock.SetServerClock(QStringLiteral("15/12/2023 09:15:05"));
    const double nextDay = stock().GetJDate(QString(), 1) + 1;  // the 15th, 09:15
    const std::pair<const char*, double> fields[] = {
        {".open", 100}, {".high", 100}, {".low", 100}, {".close", 100}, {".volume", 1}};
    for (const auto& [suffix, value] : fields) stock().AppendValue(window->PriceSeriesName(suffix), nextDay, value);
    // An open strictly inside the bar, then past the window.
    tick(kOholId, {101, 99, 100, "09:17:00"});
    tick(kOholId, {101, 99, 100.2, "09:19:30"});
    expectSignal("", "", 0);
    EXPECT_EQ(orders.calls.size(), before);
    EXPECT_TRUE(e.PositionOpen);
}

TEST_F(OHOLStrategyTest, ShortBarsAndShortChartsAreLeftAlone) {
    // Four-minute bars: the run ends after reading the prices.
    loadUpTo(4, QTime(9, 15));
    tick(kOholId, {100, 99, 99.5, "09:16:30"});
    expectSignal("", "", 0);
    // Nine bars: not even the full run's reset.
    loadIntervalBars(std::vector<FixtureBar>(9, FixtureBar{100, 101, 99, 100}), 5);
    signal().StockTrend = QStringLiteral("BUY");
    full(kOholId);
    EXPECT_EQ(signal().StockTrend, QLatin1String("BUY"));
    // A full run on ten bars resets and draws nothing.
    loadUpTo(5, QTime(9, 15));
    signal().CurrentSignal = QStringLiteral("SELL");
    signal().CurrentSignalRecord = 3;
    full(kOholId);
    expectSignal("", "", 0);
    EXPECT_EQ(marks(), 0);
}

}  // namespace
}  // namespace zentor::test
