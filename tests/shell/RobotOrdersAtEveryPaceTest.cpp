// The robot's orders whatever the feed's pace, through the real main window and order manager:
// charts of scrips of the same market, each with the strategy, one running its timer after every
// trade and the others after every second, every third, and 1 to 5 trades at random. A real feed
// brings any number of trades between two runs of a chart's timer; the robot of each chart sends
// the orders of the chart run after every trade, each at the run that hands its strategy the
// trade, at that run's price. A run hands the trades since the last one in turn, and leaves those
// after a trade that gave an order to the next run, after the order pipeline's pass: judged before
// it, they would find the position as it was before the order.

#include "tests/shell/SameMarketDesk.h"
#include "tests/support/PrintQString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace zentor::test::orders_at_every_pace {
namespace {

const QDate kMonday(2026, 12, 14);

// The scrips of the desk and the trades their charts' timers run after.
constexpr std::int32_t kEveryTrade = 1;
struct Paced {
    std::int32_t scrip;
    int trades;  // 0: 1 to 5 at random
    std::uint32_t seed;
    const char* name;
};
const Paced kPaced[] = {
    {2, 2, 0, "every second trade"},
    {3, 3, 0, "every third trade"},
    {4, 0, 5, "1 to 5 trades at random, seed 5"},
    {5, 0, 33, "1 to 5 trades at random, seed 33"},
};

struct PaceCase {
    std::int32_t strategy;
    const char* name;
    friend void PrintTo(const PaceCase& c, std::ostream* os) { *os << c.name; }
};

class RobotOrdersAtEveryPace : public ::testing::TestWithParam<PaceCase> {};

// The orders of the chart run after every trade (each at its trade) as a chart whose timer ran at
// `runs` sends them: each run hands over the `trades` since the last one up to its own time, and
// stops after one that gave an order; an order goes at the run that handed its trade, at that
// run's price, and one of a trade no run handed over is not sent.
std::vector<SameMarketDesk::Order> asHandedOver(const std::vector<SameMarketDesk::Order>& every,
                                                const std::vector<QString>& trades, const std::vector<QString>& runs) {
    const auto ordered = [&](const QString& trade) {
        return std::any_of(every.begin(), every.end(), [&](const SameMarketDesk::Order& o) { return o.at == trade; });
    };
    std::map<QString, QString> handedAt;
    std::size_t next = 0;
    for (const QString& run : runs) {
        while (next < trades.size() && trades[next] <= run) {
            const QString& trade = trades[next++];
            handedAt[trade] = run;
            if (ordered(trade)) break;
        }
    }
    std::vector<SameMarketDesk::Order> out;
    for (SameMarketDesk::Order o : every) {
        const auto run = handedAt.find(o.at);
        if (run == handedAt.end()) continue;
        o.at = run->second;
        o.price =
            SameMarketDesk::PriceOf(o.leg, QDateTime(kMonday, QTime::fromString(o.at, QStringLiteral("hh:mm:ss"))));
        out.push_back(o);
    }
    return out;
}

TEST_P(RobotOrdersAtEveryPace, EqualTheChartRunAfterEveryTradeEachAtTheRunThatHandedOverItsTrade) {
    const PaceCase c = GetParam();
    SCOPED_TRACE(c.name);
    SameMarketDesk desk(5, 5, c.strategy == StrategyIds::OptionSpreads);
    ASSERT_NE(desk.trades, nullptr);
    for (std::int32_t scrip = 1; scrip <= 5; ++scrip) ASSERT_TRUE(desk.openChart(scrip, 1, c.strategy)) << scrip;

    std::map<std::int32_t, std::mt19937> random;
    std::map<std::int32_t, int> waiting;
    std::map<std::int32_t, int> due;
    for (const Paced& p : kPaced) {
        random.emplace(p.scrip, std::mt19937(p.seed));
        due[p.scrip] = p.trades;
    }
    desk.runsAfterTrade = [&](std::int32_t scrip) {
        const auto paced = std::find_if(std::begin(kPaced), std::end(kPaced),
                                        [&](const Paced& p) { return p.scrip == scrip; });
        if (paced == std::end(kPaced)) return true;
        if (due[scrip] == 0) due[scrip] = 1 + static_cast<int>(random.at(scrip)() % 5);
        if (++waiting[scrip] < due[scrip]) return false;
        waiting[scrip] = 0;
        if (paced->trades == 0) due[scrip] = 0;
        return true;
    };
    desk.startAll();
    const std::int32_t from = desk.lastRequest() + 1;
    desk.tradeUntil(QDateTime(kMonday, QTime(14, 0)));

    const auto every = desk.ordersOf(kEveryTrade, from, true);
    ASSERT_FALSE(every.empty()) << "the chart run after every trade sent nothing";
    for (const Paced& p : kPaced) {
        SCOPED_TRACE(p.name);
        const std::vector<SameMarketDesk::Order> expected =
            asHandedOver(every, desk.runs[kEveryTrade], desk.runs[p.scrip]);
        const auto sent = desk.ordersOf(p.scrip, from, true);
        EXPECT_EQ(sent, expected) << "sent:    " << SameMarketDesk::describe(sent)
                                  << "\nexpected:" << SameMarketDesk::describe(expected);
    }
}

// Every strategy of the menu that orders in this market on a one-minute chart. Kept off:
// - H/L Breakout, OHOL, G/R Breakout, Band & Fib, HLR Breakout, DHL Reverse, ORG Candle and Swing
//   Reversal send no order in this market (their paced runs are compared in the strategies' own
//   pace table, at other intervals).
// Scalping, ZigZag and CTR give orders at trades close together (an opening and its exit, an exit
// and the opening after it), which one run of a paced chart sees both of. Option Spreads trades the
// option legs of its chart's own chain: each leg's order is compared with the leg's premium at the
// run that sends it.
const PaceCase kCases[] = {
    {2, "Time Breakout"}, {3, "Swing"},         {4, "Renko Pro"},     {5, "Open Fire"},
    {6, "Dynamic"},       {11, "DHL Breakout"}, {12, "Supertrend +"}, {13, "S/R Breakout"},
    {14, "Scalping"},     {17, "OLY Breakout"}, {19, "HTR Reverse"},  {22, "SMA +"},
    {23, "HalfTrend +"},  {24, "Donchian"},     {25, "ZigZag"},       {26, "ADX +"},
    {27, "Vwap +"},       {28, "EMA"},          {29, "CTR"},          {30, "GANN Square +"},
    {32, "PHL Breakout"}, {StrategyIds::OptionSpreads, "Option Spreads"},
};

INSTANTIATE_TEST_SUITE_P(Strategies, RobotOrdersAtEveryPace, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PaceCase>& info) {
                             return "Id" + std::to_string(info.param.strategy);
                         });

}  // namespace
}  // namespace zentor::test::orders_at_every_pace
