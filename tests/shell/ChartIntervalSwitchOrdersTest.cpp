// The robot's chart switched to another interval, through the real main window: the trader stops
// the robot, squares off, clicks 5M or 15M on the period toolbar with the chart in front and starts
// the robot again; later the same back to 1M. From each switch on, the robot trades what the chart
// now shows: its orders (side, time, kind) are those of a chart opened at that interval at the
// switch, on a scrip of the same prices, for every strategy of the table. A chart that still judged
// its signals by the record numbers of its old interval (a 1-minute record is far beyond every
// 5- or 15-minute one) would send nothing after the switch.

#include "tests/shell/SameMarketDesk.h"
#include "tests/support/PrintQString.h"

#include <gtest/gtest.h>

namespace zentor::test::interval_orders {
namespace {

// A strategy of the table with the times of its switches, both between the last trade of a
// 15-minute bar and the first of the next: the first comes after the one-minute chart's robot has
// traded, and the charts opened at 5 and 15 minutes then trade before the switch back, the chart
// opened at one minute after it (a strategy that trades a few times a day has its own times).
struct SwitchedStrategy {
    std::int32_t id;
    const char* name;
    QTime switchAt;
    QTime switchBackAt;
    // The strategy takes one break a day: after the switch back both charts have taken it and
    // send nothing more.
    bool doneAtTheSwitchBack = false;
    friend void PrintTo(const SwitchedStrategy& s, std::ostream* os) { *os << s.name; }
};

// The strategies whose switched charts sent nothing more, and others of the menu that order in this
// market (the chart's strategy IDs).
const SwitchedStrategy kSwitchedStrategies[] = {
    {6, "Dynamic", QTime(10, 15), QTime(13, 0)},
    {12, "Supertrend +", QTime(10, 15), QTime(13, 0)},
    {23, "HalfTrend +", QTime(9, 30), QTime(12, 30)},
    {28, "EMA", QTime(10, 15), QTime(13, 0)},
    {26, "ADX +", QTime(10, 15), QTime(13, 0)},
    {24, "Donchian", QTime(10, 15), QTime(13, 0)},
    {25, "ZigZag", QTime(10, 15), QTime(14, 0)},
    {3, "Swing", QTime(10, 15), QTime(13, 0)},
    {14, "Scalping", QTime(10, 15), QTime(13, 0)},
    {29, "CTR", QTime(10, 15), QTime(13, 0)},
    {30, "GANN Square+", QTime(9, 45), QTime(11, 30)},
    {2, "Time Breakout", QTime(10, 15), QTime(11, 30)},
    {11, "DHL Breakout", QTime(11, 30), QTime(14, 30), true},
    {19, "HTR Reverse", QTime(10, 15), QTime(13, 0)},
    {32, "PHL Breakout", QTime(10, 15), QTime(13, 0)},
};

// The scrips of the desk: two 1-minute charts from the morning, switched to 5 and to 15 minutes and
// later back to one minute; the charts opened at 5 and 15 minutes at the switch, and the one opened
// at one minute at the switch back, to lay beside them.
constexpr std::int32_t kToFive = 1;
constexpr std::int32_t kToFifteen = 2;
constexpr std::int32_t kFive = 3;
constexpr std::int32_t kFifteen = 4;
constexpr std::int32_t kOne = 5;

const QDate kMonday(2026, 12, 14);
const QTime kEnd(15, 20);

class IntervalSwitchOrders : public ::testing::TestWithParam<SwitchedStrategy> {};

// The trader's switch: robot stopped, positions squared off, the charts switched (and the charts
// to compare with opened), the robot started again. The request number the switch ends with.
std::int32_t switchCharts(SameMarketDesk& desk, std::int32_t minutesFive, std::int32_t minutesFifteen,
                          const std::vector<std::pair<std::int32_t, std::int32_t>>& open,
                          std::int32_t strategy) {
    desk.stopAll();
    desk.squareOffAll();
    EXPECT_TRUE(desk.switchInterval(kToFive, minutesFive));
    EXPECT_TRUE(desk.switchInterval(kToFifteen, minutesFifteen));
    for (const auto& [scrip, interval] : open)
        EXPECT_TRUE(desk.openChart(scrip, interval, strategy)) << scrip;
    for (const std::int32_t scrip : {kToFive, kToFifteen}) {
        EXPECT_EQ(desk.entryOf(scrip).NetQty, 0) << "squared off";
        EXPECT_EQ(desk.entryOf(scrip).ChartPrvInterval, desk.chartOf(scrip)->requests.ChartPrvInterval);
    }
    desk.startAll();
    return desk.lastRequest();
}

TEST_P(IntervalSwitchOrders, AfterEachSwitchTheRobotTradesAsAChartOpenedAtTheNewInterval) {
    const SwitchedStrategy strategy = GetParam();
    SCOPED_TRACE(strategy.name);
    SameMarketDesk desk(5);
    ASSERT_NE(desk.trades, nullptr);
    for (const std::int32_t scrip : {kToFive, kToFifteen})
        ASSERT_TRUE(desk.openChart(scrip, 1, strategy.id)) << scrip;
    ASSERT_EQ(desk.chartOf(kToFive)->signal.ChartStrategyID, strategy.id);
    desk.startAll();
    desk.tradeUntil(QDateTime(kMonday, strategy.switchAt));
    // The robot traded the one-minute charts: what it remembers of their signals is one-minute records.
    ASSERT_FALSE(desk.ordersOf(kToFive).empty()) << "no order on the one-minute chart before the switch";

    struct Leg {
        const char* what;
        std::int32_t switched;
        std::int32_t opened;
    };
    const auto compare = [&](const std::vector<Leg>& legs, std::int32_t from, bool mayBeQuiet) {
        for (const Leg& leg : legs) {
            SCOPED_TRACE(leg.what);
            const auto opened = desk.ordersOf(leg.opened, from + 1);
            const auto switched = desk.ordersOf(leg.switched, from + 1);
            if (!mayBeQuiet) {
                ASSERT_FALSE(opened.empty())
                    << "the chart opened at the interval traded nothing to compare with";
            }
            EXPECT_EQ(switched, opened) << "switched:" << SameMarketDesk::describe(switched)
                                        << "\nopened:  " << SameMarketDesk::describe(opened);
        }
    };

    const std::int32_t atSwitch = switchCharts(desk, 5, 15, {{kFive, 5}, {kFifteen, 15}}, strategy.id);
    desk.tradeUntil(QDateTime(kMonday, strategy.switchBackAt));
    compare({{"1 -> 5 minutes", kToFive, kFive}, {"1 -> 15 minutes", kToFifteen, kFifteen}}, atSwitch, false);

    const std::int32_t atSwitchBack = switchCharts(desk, 1, 1, {{kOne, 1}}, strategy.id);
    desk.tradeUntil(QDateTime(kMonday, kEnd));
    compare({{"5 -> 1 minute", kToFive, kOne}, {"15 -> 1 minute", kToFifteen, kOne}}, atSwitchBack,
            strategy.doneAtTheSwitchBack);
}

INSTANTIATE_TEST_SUITE_P(Strategies, IntervalSwitchOrders, ::testing::ValuesIn(kSwitchedStrategies),
                         [](const ::testing::TestParamInfo<SwitchedStrategy>& info) {
                             return "Id" + std::to_string(info.param.id);
                         });

}  // namespace
}  // namespace zentor::test::interval_orders
