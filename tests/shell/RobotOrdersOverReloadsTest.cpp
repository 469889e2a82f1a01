// The robot's orders over the reloads a trader makes in a day, through the real main window and
// order manager: beside a chart left alone, charts of the same market go through "&Get Signals",
// "&Clear Drawings" (both from the chart's menu while the robot runs), a close and a reopen of the
// chart while its robot runs, a switch to 5 minutes and straight back to one minute, and the chart
// period cut from 2 weeks to 1 week (the robot stopped and everything squared off around these two,
// on every chart alike). Each of them shows the same chart as the one left alone, so the robot's
// orders of the whole day (side, time and price) are that chart's, for every strategy of the menu
// that orders in this market. The cut period rebuilds the chart with a day fewer before the Monday:
// its records are numbered otherwise than those the robot acted on before, and its order manager
// must remember this chart's signals, not those of the chart before.

#include "tests/shell/SameMarketDesk.h"
#include "tests/support/PrintQString.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>

namespace zentor::test::reload_orders {
namespace {

const QDate kMonday(2026, 12, 14);
// The morning's reloads while the robot runs, the afternoon's interval switch, and the day's end.
const QTime kMorningReloads(11, 0, 50);
const QTime kSwitch(13, 10, 50);
const QTime kEnd(15, 20);

constexpr std::int32_t kLeftAlone = 1;
constexpr std::int32_t kGetSignals = 2;
constexpr std::int32_t kClearDrawings = 3;
constexpr std::int32_t kReopened = 4;
constexpr std::int32_t kSwitched = 5;
constexpr std::int32_t kPeriodCut = 6;

struct ReloadedStrategy {
    std::int32_t id;
    const char* name;
    // Why the period cut is not compared; nullptr: it is.
    const char* periodCutDiffers = nullptr;
    // Why the charts rebuilt at 13:10 (flat, the robot started again) are compared only up to then;
    // nullptr: over the whole day.
    const char* afternoonDiffers = nullptr;
    friend void PrintTo(const ReloadedStrategy& s, std::ostream* os) { *os << s.name; }
};

// The strategies of the menu that order in this market. The others send nothing all day here (H/L,
// OHOL, G/R, BandNFib, HLR, DHL Reverse, ORG Candle, Swing Reversal). Option Spreads trades the legs
// of each chart's own option chain.
const ReloadedStrategy kStrategies[] = {
    {2, "Time Breakout"},
    {3, "Swing"},
    {4, "Renko Pro",
     "its bricks are laid from the open of the chart's first bar: the chart of a week lays them on other "
     "levels than the chart of two weeks, and its signals come at other bricks"},
    {5, "Open Fire"},
    {6, "Dynamic"},
    {11, "DHL Breakout"},
    {12, "Supertrend +"},
    {13, "S/R Breakout"},
    {14, "Scalping"},
    {17, "OLY Breakout"},
    {19, "HTR Reverse"},
    {22, "SMA +"},
    {23, "HalfTrend +"},
    {24, "Donchian"},
    {25, "ZigZag"},
    {26, "ADX +"},
    {27, "Vwap +"},
    {28, "EMA"},
    {29, "CTR"},
    {30, "GANN Square+"},
    {32, "PHL Breakout"},
    {StrategyIds::OptionSpreads, "Option Spreads", nullptr,
     "the chart left alone remembers the spread it entered at the morning's break and squared off, and "
     "enters no second one; a chart rebuilt while its legs are flat holds nothing, and enters once ready "
     "again on a close beyond its entry candle's range"},
};

// The chart's context-menu command, as the trader picks it.
void menuCommand(SameMarketDesk& desk, std::int32_t scrip, const char* item) {
    FrmChart* form = desk.formOf(scrip);
    ASSERT_NE(form, nullptr);
    QAction* action = form->menu().action(QLatin1String(item));
    ASSERT_NE(action, nullptr) << item;
    action->trigger();
    QCoreApplication::processEvents();
}

// "&Close Chart", answered "&Yes", and the chart opened again at once with the same strategy.
void closeAndReopen(SameMarketDesk& desk, std::int32_t scrip, std::int32_t strategy) {
    FrmChart* form = desk.formOf(scrip);
    ASSERT_NE(form, nullptr);
    form->menu().action(QStringLiteral("mnuCloseChart"))->trigger();
    for (int i = 0; i < 5 && desk.formOf(scrip); ++i) QCoreApplication::processEvents();
    ASSERT_EQ(desk.formOf(scrip), nullptr) << "the chart did not close";
    ASSERT_TRUE(desk.openChart(scrip, 1, strategy)) << "the chart did not open again";
    // A chart closed without a position gave up its entry: the reopened chart's robot is started
    // again as the trader starts it (the running robots carry on).
    desk.startAll();
}

// The most option strikes the chart's legs held at once over the day, and the most held of one leg,
// from the fills of its leg orders in turn (a spread of the desk holds legs of one strike).
struct HeldAtOnce {
    std::size_t strikes = 0;
    std::int32_t lotsOfALeg = 0;
    QString when;  // the order that brought the most strikes
};
HeldAtOnce heldAtOnce(const SameMarketDesk& desk, std::int32_t scrip) {
    HeldAtOnce most;
    std::map<std::int32_t, std::int32_t> net;  // by option
    desk.forEachLegFill(scrip, [&](const OrderRequest& r, const SameMarketDesk::Option& option,
                                   std::int32_t filled) {
        net[r.ScripID] += filled;
        std::set<std::int32_t> strikes;
        for (const auto& [id, qty] : net) {
            if (qty == 0) continue;
            strikes.insert(desk.options.at(id).strike);
            most.lotsOfALeg = std::max(most.lotsOfALeg, std::abs(qty));
        }
        if (strikes.size() > most.strikes) {
            most.strikes = strikes.size();
            most.when = r.BuySell + QLatin1Char('@') + r.OrderDate.mid(11) + QLatin1Char(' ') + option.leg();
        }
    });
    return most;
}

class RobotOrdersOverReloads : public ::testing::TestWithParam<ReloadedStrategy> {};

TEST_P(RobotOrdersOverReloads, EachReloadedChartOrdersAsTheChartLeftAlone) {
    const ReloadedStrategy strategy = GetParam();
    SCOPED_TRACE(strategy.name);
    // Six days of history in the store; the trader loads two weeks of it.
    SameMarketDesk desk(6, 6, strategy.id == StrategyIds::OptionSpreads);
    ASSERT_NE(desk.trades, nullptr);
    desk.serveHistory();
    ASSERT_TRUE(desk.pickPeriod(0, "2W"));
    for (std::int32_t scrip = 1; scrip <= 6; ++scrip)
        ASSERT_TRUE(desk.openChart(scrip, 1, strategy.id)) << scrip;
    desk.startAll();

    desk.tradeUntil(QDateTime(kMonday, kMorningReloads));
    menuCommand(desk, kGetSignals, "mnuGetbuySignals");
    menuCommand(desk, kClearDrawings, "mnuClearDrawings");
    closeAndReopen(desk, kReopened, strategy.id);

    desk.tradeUntil(QDateTime(kMonday, kSwitch));
    desk.stopAll();
    desk.squareOffAll();
    ASSERT_TRUE(desk.switchInterval(kSwitched, 5));
    ASSERT_TRUE(desk.switchInterval(kSwitched, 1));
    const int twoWeeks = desk.chartOf(kPeriodCut)->StockChart.RecordCount();
    ASSERT_TRUE(desk.pickPeriod(kPeriodCut, "1W"));
    ASSERT_LT(desk.chartOf(kPeriodCut)->StockChart.RecordCount(), twoWeeks)
        << "the week's chart holds a day fewer before the Monday";
    desk.startAll();
    desk.tradeUntil(QDateTime(kMonday, kEnd));

    const auto alone = desk.ordersOf(kLeftAlone);
    ASSERT_FALSE(alone.empty()) << "the chart left alone sent no order: the row could not fail";
    if (strategy.id == StrategyIds::OptionSpreads) {
        ASSERT_EQ(heldAtOnce(desk, kLeftAlone).strikes, 1u) << "the chart left alone held no spread";
    }
    const auto sidesTimesPrices = [](std::vector<SameMarketDesk::Order> orders) {
        for (auto& o : orders) o.kind = 0;
        return orders;
    };
    const struct {
        const char* what;
        std::int32_t scrip;
    } reloads[] = {{"&Get Signals at 11:00", kGetSignals},
                   {"&Clear Drawings at 11:00", kClearDrawings},
                   {"closed and reopened at 11:00", kReopened},
                   {"5 minutes and back at 13:10", kSwitched},
                   {"2 weeks cut to 1 week at 13:10", kPeriodCut}};
    for (const auto& reload : reloads) {
        SCOPED_TRACE(reload.what);
        if (reload.scrip == kPeriodCut && strategy.periodCutDiffers) continue;
        const auto reloaded = desk.ordersOf(reload.scrip);
        if (strategy.id == StrategyIds::OptionSpreads) {
            // A reload never opens a second spread beside the one its legs hold.
            const HeldAtOnce held = heldAtOnce(desk, reload.scrip);
            EXPECT_LE(held.strikes, 1u) << "two spreads held at once, from " << held.when.toStdString()
                                        << ":" << SameMarketDesk::describe(reloaded);
            EXPECT_LE(held.lotsOfALeg, heldAtOnce(desk, kLeftAlone).lotsOfALeg)
                << "a leg doubled:" << SameMarketDesk::describe(reloaded);
        }
        const bool afternoon = reload.scrip == kSwitched || reload.scrip == kPeriodCut;
        const auto upTo = [&](std::vector<SameMarketDesk::Order> orders) {
            if (afternoon && strategy.afternoonDiffers)
                std::erase_if(orders, [](const SameMarketDesk::Order& o) {
                    return QTime::fromString(o.at, QStringLiteral("hh:mm:ss")) > kSwitch;
                });
            return sidesTimesPrices(orders);
        };
        EXPECT_EQ(upTo(reloaded), upTo(alone))
            << "reloaded:  " << SameMarketDesk::describe(reloaded)
            << "\nleft alone:" << SameMarketDesk::describe(alone);
    }
}

INSTANTIATE_TEST_SUITE_P(Strategies, RobotOrdersOverReloads, ::testing::ValuesIn(kStrategies),
                         [](const ::testing::TestParamInfo<ReloadedStrategy>& info) {
                             return "Id" + std::to_string(info.param.id);
                         });

}  // namespace
}  // namespace zentor::test::reload_orders
