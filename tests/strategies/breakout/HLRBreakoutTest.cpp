// HLR Breakout: the multi-day replay of a full recompute, the newest-bar entry with its order, and
// the trade guard.

#include "strategies/breakout/HLRBreakout.h"
#include "tests/strategies/breakout/BreakoutStrategyFixture.h"

#include <cctype>
#include <string>
#include <vector>

namespace zentor::test {
namespace {

class HLRBreakoutTest : public BreakoutStrategyFixture {
protected:
    HLRBreakoutTest() : BreakoutStrategyFixture(&HLRBreakoutStrategy, breakout::Ids::HLRBreakout) {}

    // Yesterday: a rising opening candle arms BUY at 106, the next record buys, a falling record
    // moves the lower level and the one after sells (the reversal), and after the window a close
    // above the upper level exits the SELL.
    static std::vector<FixtureBar> yesterday() {
        return {
            {100, 106, 98, 105},        // 1 opening candle, rising
            {105, 107, 104, 106.5},     // 2 BUY (close above 106)
            {106.5, 106.8, 103, 103.5}, // 3 falling
            {103.5, 104, 102, 102.5},   // 4 lower level 103 (record 3), SELL
            {102.5, 103, 101, 102},     // 5
            {102, 107, 101.5, 106.5},   // 6 exit state; close above 106 exits the SELL
            {106, 106.5, 105, 106},     // 7
        };
    }
    // Today: an opening candle that closes at its open arms nothing.
    static std::vector<FixtureBar> todayNoTrade() {
        return {
            {200, 201, 199, 200},  // 8 NOTRADE
            {200, 200.5, 199.5, 200},
            {200, 200.5, 199.5, 200.2},
            {200.2, 200.6, 199.8, 200.1},
            {200.1, 200.4, 199.9, 200},
            {200, 200.3, 199.7, 200.2},  // 13: the fifth record after the opening candle
        };
    }
    QString image(const char* name) { return picture(QStringLiteral("\\Image\\") + QLatin1String(name)); }
};

TEST_F(HLRBreakoutTest, FullRecomputeReplaysEveryDay) {
    loadDays(yesterday(), todayNoTrade());
    full();

    expectMark(breakout::kPictureMarker, QStringLiteral("1USER"), 2, 104, QStringLiteral("Buy ACME @ 104"));
    EXPECT_EQ(object(breakout::kPictureMarker, QStringLiteral("1USER"))->picture, image("BtBuy.bmp"));
    expectMark(breakout::kPictureMarker, QStringLiteral("2USER"), 4, 104, QStringLiteral("Sell ACME @ 104"));
    EXPECT_EQ(object(breakout::kPictureMarker, QStringLiteral("2USER"))->picture, image("BtSell.bmp"));
    // The exit of the SELL stands on the candle that set the broken level, with the exit's price.
    const ChartObject* exit = object(breakout::kPictureMarker, QStringLiteral("3USER"));
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->record1, 1);
    EXPECT_DOUBLE_EQ(exit->value1, 106);
    EXPECT_EQ(exit->picture, image("ExitSell.bmp"));
    EXPECT_EQ(exit->text, QStringLiteral("Exit ACME @ 107\r\nDate: ") + dateText(6));
    // Today had no signal: the idle exit on the (moved) opening candle, on the fifth record after it.
    const ChartObject* idle = object(breakout::kPictureMarker, QStringLiteral("4USER"));
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->record1, 12);
    EXPECT_DOUBLE_EQ(idle->value1, 200.1);  // the open of the record it stands on
    EXPECT_EQ(idle->picture, image("ExitBuy.bmp"));
    EXPECT_EQ(idle->text, QStringLiteral("Exit ACME @ 200\r\nDate: ") + dateText(13));
    EXPECT_EQ(objectCount(breakout::kPictureMarker), 4);

    // Only the last day's state remains; its exit is on the newest record, so it is alerted.
    expectSignal("", "EXIT", 13);
    EXPECT_EQ(block().sOpenFire_OrderInitiateType, QStringLiteral("EXIT"));
    EXPECT_EQ(popups.size(), 1u);
    // A full recompute draws no band.
    EXPECT_EQ(object(breakout::kLine, breakout::kBandUpKey), nullptr);
}

// A chart kept open over the day change: the entry took the day before's last signal, a SELL, and
// its position was squared off at the close. The next day's first signal is a SELL again; a chart
// opened that day sends it, and so does the chart kept open.
TEST_F(HLRBreakoutTest, AChartKeptOpenSendsTheNextDaysFirstSignalOnTheSideTheDayBeforeEndedOn) {
    serverClock.SetServerClock(QStringLiteral("14/12/2023 09:18:00"));
    std::vector<FixtureBar> dayBefore = yesterday();
    dayBefore.resize(3);
    loadDays(dayBefore, {});
    TradeManagerEntry& e = bindEntry();
    full();
    newest();
    bar({103.5, 104, 102, 102.5});  // 4: SELL
    ASSERT_FALSE(orders.calls.empty());
    ASSERT_EQ(orders.calls.back().side, QStringLiteral("SELL"));
    e.NetQty = 0;
    e.NetSide.clear();
    e.PositionOpen = false;
    const std::size_t before = orders.calls.size();

    serverClock.SetServerClock(QStringLiteral("15/12/2023 09:15:05"));
    const double nextDay = stock().GetJDate(QString(), 1) + 1;  // the 15th, 09:15
    const auto openBarAt = [this](double date, const FixtureBar& b) {
        const std::pair<const char*, double> fields[] = {
            {".open", b.open}, {".high", b.high}, {".low", b.low}, {".close", b.close}, {".volume", 1}};
        for (const auto& [suffix, value] : fields) stock().AppendValue(window->PriceSeriesName(suffix), date, value);
        newest();
    };
    openBarAt(nextDay, {200, 202, 194, 195});  // a falling opening candle arms SELL below 194
    openBarAt(nextDay + 1 / 1440.0, {195, 196, 194.5, 195});
    EXPECT_EQ(block().sOpenFire_OrderInitiateType, QStringLiteral("SELL"));
    tick(196, 193.5, 194.5);
    expectSignal("SELL", "SELL", records());
    ASSERT_EQ(orders.calls.size(), before + 1);
    EXPECT_EQ(orders.calls.back().side, QStringLiteral("SELL"));
}

TEST_F(HLRBreakoutTest, NewestBarBreaksOnATradeBeyondTheLevelAndOrdersOnce) {
    loadDays(yesterday(), {{200, 206, 198, 205}});  // 8: rising opening candle
    bindEntry();
    full();
    newest();
    // The range is read on the record after the opening candle; a high on the level is no break.
    bar({205, 206, 204, 205.5});
    EXPECT_EQ(block().sOpenFire_OrderInitiateType, QStringLiteral("BUY"));
    EXPECT_DOUBLE_EQ(block().sOpenFire_HighPrice, 206);
    expectLine(breakout::kBandUpKey, 206, breakout::kGreen);
    expectLine(breakout::kBandDownKey, 198, breakout::kRed);
    expectSignal("", "", 0);
    // A close exactly on the level is no break either.
    tick(206, 204, 206);
    expectSignal("", "", 0);
    // A trade above it that the price came back from before the timer ran buys on this record, as
    // a full recompute of the chart marks it, once however many ticks follow.
    tick(206.5, 204, 205.8);
    expectSignal("BUY", "BUY", 9);
    // Yesterday's three marks stay; the new one takes the next number.
    expectMark(breakout::kPictureMarker, QStringLiteral("4USER"), 9, 204, QStringLiteral("Buy ACME @ 204"));
    ASSERT_EQ(orders.calls.size(), 1u);
    EXPECT_EQ(orders.calls[0].side, QStringLiteral("BUY"));
    EXPECT_EQ(popups.size(), 1u);
    const std::vector<QString> after = snapshot();
    tick(207.5, 204, 207);
    tick(207.5, 204, 207.2);
    EXPECT_EQ(snapshot(), after);
    EXPECT_EQ(popups.size(), 1u);
}

// Several trades between two runs of the chart's timer: the newest bar's high or low went beyond
// the level and the price came back before the run, so that only the bar's extreme shows the
// break. The newest-bar run marks it on that bar, as a rebuild of the chart does; on its close
// alone it would enter late, or exit late with the position open meanwhile.
struct HlrBreakBetweenRuns {
    const char* name;
    std::vector<FixtureBar> today;  // from the opening candle, record 8
    FixtureBar opens;               // the newest bar's first trade
    FixtureBar moved;               // the bar at the next run: open, high, low, close
    const char* trend;
    const char* current;
    int markRecord;
    double markValue;
    const char* markText;
    const char* picture;
    friend void PrintTo(const HlrBreakBetweenRuns& c, std::ostream* os) { *os << c.name; }
};

const HlrBreakBetweenRuns kHlrBreaksBetweenRuns[] = {
    // A falling opening candle arms SELL below 194.
    {"a sell entry on the low", {{200, 202, 194, 195}}, {195, 195, 195, 195}, {195, 196, 193.6, 194.5},
     "SELL", "SELL", 9, 196, "Sell ACME @ 196", "BtSell.bmp"},
    // Bought on record 9; the falling record 11 is the third candle after the opening one, so
    // record 12 sets the levels to its high and low (208, 205) and puts the day into the exit state.
    {"the exit of a buy on the low",
     {{200, 206, 198, 205}, {205, 207, 204, 206.5}, {206.5, 208, 206, 207.5}, {207.5, 208, 205, 205.5}},
     {205.5, 205.5, 205.5, 205.5}, {205.5, 206, 204.8, 205.3}, "BUY", "EXIT", 11, 205, "Exit ACME @ 204.8",
     "ExitBuy.bmp"},
    // The mirror: sold on record 9, the rising record 11 sets the levels (195, 192).
    {"the exit of a sell on the high",
     {{200, 202, 194, 195}, {195, 196, 193, 193.5}, {193.5, 194, 192, 192.5}, {192.5, 195, 192, 194.5}},
     {194.5, 194.5, 194.5, 194.5}, {194.5, 195.2, 194, 194.6}, "SELL", "EXIT", 11, 195, "Exit ACME @ 195.2",
     "ExitSell.bmp"},
};

class HLRBreakoutBetweenRunsTest : public HLRBreakoutTest,
                                   public ::testing::WithParamInterface<HlrBreakBetweenRuns> {};

TEST_P(HLRBreakoutBetweenRunsTest, NewestBarMarksABreakThatOnlyItsHighOrLowShows) {
    const HlrBreakBetweenRuns& c = GetParam();
    loadDays(yesterday(), c.today);
    bindEntry();
    full();
    newest();
    const int marks = objectCount(breakout::kPictureMarker);
    bar(c.opens);
    const int record = records();
    EXPECT_NE(window->signal.CurrentSignalRecord, record);
    EXPECT_EQ(objectCount(breakout::kPictureMarker), marks);
    tick(c.moved.high, c.moved.low, c.moved.close);
    expectSignal(c.trend, c.current, record);
    const ChartObject* mark = object(breakout::kPictureMarker, QString::number(marks + 1) + QStringLiteral("USER"));
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->record1, c.markRecord);
    EXPECT_DOUBLE_EQ(mark->value1, c.markValue);
    EXPECT_EQ(mark->text, QLatin1String(c.markText) + QStringLiteral("\r\nDate: ") + dateText(record));
    EXPECT_EQ(mark->picture, image(c.picture));
}

INSTANTIATE_TEST_SUITE_P(Breaks, HLRBreakoutBetweenRunsTest, ::testing::ValuesIn(kHlrBreaksBetweenRuns),
                         [](const ::testing::TestParamInfo<HlrBreakBetweenRuns>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

TEST_F(HLRBreakoutTest, GuardBlocksEntriesButNotExits) {
    loadDays(yesterday(), {{200, 206, 198, 205}});
    TradeManagerEntry& e = bindEntry();
    robot.OrderTargetRejected = true;
    robot.OrderNoOfTarget = 1;
    e.TargetHits = 1;
    full();
    newest();
    const int marks = objectCount(breakout::kPictureMarker);
    bar({205, 207, 204, 206.5});
    expectSignal("", "", 0);
    EXPECT_EQ(objectCount(breakout::kPictureMarker), marks);
    EXPECT_TRUE(orders.calls.empty());
}

TEST_F(HLRBreakoutTest, OpeningCandleWithoutOpenGetsNoRange) {
    loadDays(yesterday(), {{0, 206, 198, 205}, {205, 207, 204, 206.5}});
    full();
    EXPECT_EQ(block().sOpenFire_OpenPrice, 0);
    EXPECT_EQ(block().sOpenFire_OpenCandle, 0);
    EXPECT_EQ(objectCount(breakout::kPictureMarker), 3);  // yesterday's three marks only
}

}  // namespace
}  // namespace zentor::test
