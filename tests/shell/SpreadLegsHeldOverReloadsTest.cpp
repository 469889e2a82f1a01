// Option Spreads charts whose legs hold positions when the chart is rebuilt, through the real main
// window and order manager: the settings changed before "&Get Signals" or a reopen, and two charts
// of the same options closed and reopened. Beside each, a chart of the same market left alone shows
// what the rebuilt chart's robot is to send: the spread it holds is managed to its exit as if the
// chart had never been rebuilt, and no second spread is entered on top of it.

#include "shell/FrmMessageEvents.h"
#include "strategies/framework/StrategyChart.h"
#include "tests/shell/SameMarketDesk.h"
#include "tests/support/PrintQString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <tuple>

namespace zentor::test::held_spread_legs {
namespace {

const QDate kMonday(2026, 12, 14);
const QTime kReload(11, 0, 50);  // the spreads entered at the morning's break are held then
const QTime kEnd(15, 20);

// "&Close Chart", answered "&Yes".
void closeChart(SameMarketDesk& desk, std::int32_t scrip) {
    FrmChart* form = desk.formOf(scrip);
    ASSERT_NE(form, nullptr);
    form->menu().action(QStringLiteral("mnuCloseChart"))->trigger();
    for (int i = 0; i < 5 && desk.formOf(scrip); ++i) QCoreApplication::processEvents();
    ASSERT_EQ(desk.formOf(scrip), nullptr) << "the chart did not close";
}

void reopenChart(SameMarketDesk& desk, std::int32_t scrip) {
    ASSERT_TRUE(desk.openChart(scrip, 1, StrategyIds::OptionSpreads)) << "the chart did not open again";
}

void writeSpreadSetting(SameMarketDesk& desk, std::int32_t scrip, const char* key, const QString& value) {
    IniFile(desk.root.path(QStringLiteral("\\settings\\Strategy.ini")))
        .write(QStringLiteral("Option Spreads:%1").arg(scrip), QLatin1String(key), value);
}

// The orders of a chain's legs by side, time, leg and premium, in that order: the charts that
// trade one chain are run in the order they were opened, which a reopen changes.
std::vector<SameMarketDesk::Order> legOrders(const SameMarketDesk& desk, std::int32_t chain) {
    auto orders = desk.ordersOf(chain);
    for (auto& o : orders) o.kind = 0;
    std::sort(orders.begin(), orders.end(), [](const auto& a, const auto& b) {
        return std::tie(a.at, a.side, a.leg, a.price) < std::tie(b.at, b.side, b.leg, b.price);
    });
    return orders;
}

// The trade-manager entries that hold a leg of the chain's options now, by the chart entry they
// trade for.
std::set<std::int32_t> chartsHoldingLegs(const SameMarketDesk& desk, std::int32_t chain) {
    std::set<std::int32_t> parents;
    const TradeManagerState& table = desk.program->tradeManager();
    for (std::int32_t i = 1; i <= table.upperBound(); ++i) {
        const TradeManagerEntry& e = table.at(i);
        const auto option = desk.options.find(e.ScripID);
        if (e.InUse && option != desk.options.end() && option->second.scrip == chain && e.PositionOpen &&
            e.NetQty != 0)
            parents.insert(e.ParentTradeManagerID);
    }
    return parents;
}

// Loads two weeks of history and opens the desk's charts, each with Option Spreads, its robot on,
// and trades the Monday up to the reloads.
void openChartsAndTradeToTheReloads(SameMarketDesk& desk) {
    ASSERT_NE(desk.trades, nullptr);
    desk.serveHistory();
    ASSERT_TRUE(desk.pickPeriod(0, "2W"));
    for (std::int32_t scrip = 1; scrip <= desk.scrips; ++scrip)
        ASSERT_TRUE(desk.openChart(scrip, 1, StrategyIds::OptionSpreads)) << scrip;
    desk.startAll();
    desk.tradeUntil(QDateTime(kMonday, kReload));
}

// Three charts of three chains: scrip 1's is left alone; while each holds its spread, scrip 2's goes
// through "&Get Signals" and scrip 3's is closed and opened again; the day is traded to its end.
constexpr std::int32_t kLeftAlone = 1;
const struct {
    const char* what;
    std::int32_t scrip;
} kReloads[] = {{"&Get Signals", 2}, {"closed and reopened", 3}};

void reloadWhileHeldAndTradeTheDay(SameMarketDesk& desk, const std::function<void()>& beforeReloads) {
    ASSERT_NO_FATAL_FAILURE(openChartsAndTradeToTheReloads(desk));
    for (const auto& reload : kReloads)
        ASSERT_FALSE(chartsHoldingLegs(desk, reload.scrip).empty()) << reload.what << ": no spread held";
    beforeReloads();
    QAction* getSignals = desk.formOf(2)->menu().action(QStringLiteral("mnuGetbuySignals"));
    ASSERT_NE(getSignals, nullptr);
    getSignals->trigger();
    QCoreApplication::processEvents();
    ASSERT_NO_FATAL_FAILURE(closeChart(desk, 3));
    ASSERT_NO_FATAL_FAILURE(reopenChart(desk, 3));
    desk.startAll();
    desk.tradeUntil(QDateTime(kMonday, kEnd));
}

void expectOrdersOfTheChartLeftAlone(const SameMarketDesk& desk, std::int32_t reloadedChain,
                                     std::int32_t aloneChain) {
    const auto alone = legOrders(desk, aloneChain);
    ASSERT_FALSE(alone.empty()) << "the chart left alone sent no order";
    const auto reloaded = legOrders(desk, reloadedChain);
    EXPECT_EQ(reloaded, alone) << "reloaded:  " << SameMarketDesk::describe(reloaded)
                               << "\nleft alone:" << SameMarketDesk::describe(alone);
}

// The trader names the next month's expiry in the chart's settings while its spread holds legs of
// this month's options, and rebuilds the chart. The held spread goes on to its exit, on the options
// it holds; no spread of the next month is entered on top of it.
TEST(SpreadLegsHeldOverReloads, AnExpiryChangedWhileLegsAreHeldOpensNoSecondSpread) {
    SameMarketDesk desk(3, 6, true, 2);
    ASSERT_NO_FATAL_FAILURE(reloadWhileHeldAndTradeTheDay(desk, [&] {
        for (const auto& reload : kReloads)
            writeSpreadSetting(desk, reload.scrip, "Expiry", SameMarketDesk::kFarExpiry);
    }));
    for (const auto& reload : kReloads) {
        SCOPED_TRACE(reload.what);
        expectOrdersOfTheChartLeftAlone(desk, reload.scrip, kLeftAlone);
    }
    // The trader is told why the chart stays on the held expiry, once at each of the two rebuilds,
    // not at every run of the strategy after them.
    const QString kept = QStringLiteral("Option spreads: the spread's legs held on 31DEC2026 are traded to their exit "
                                        "on that expiry's options; the options of ") +
                         SameMarketDesk::kFarExpiry +
                         QStringLiteral(" are taken when the chart is loaded again with no leg held.");
    auto* log = desk.main->findChild<FrmMessageEvents*>();
    ASSERT_NE(log, nullptr);
    QStringList lines;
    for (int row = 1; row < log->book().rowCount(); ++row) lines << log->book().index(row, 1).data().toString();
    EXPECT_EQ(lines.count(kept), 2) << lines.join(u'\n').toStdString();
}

// Two charts trade one underlying's options (a Long Fly at the money and Smart Trading in the
// money), and the trader closes both while each holds its legs and opens them again, the second
// first. Each reopened chart takes back the legs its own chart held, and both trade on as the two
// charts of another chain left alone.
TEST(SpreadLegsHeldOverReloads, TwoClosedChartsOfOneChainEachTakeBackTheirOwnLegs) {
    // Scrips 1 and 2 trade scrip 1's chain and are closed; 3 and 4 trade scrip 3's and are left alone.
    constexpr std::int32_t kClosedChain = 1;
    constexpr std::int32_t kAloneChain = 3;
    SameMarketDesk desk(4, 6, true);
    QuoteStore& quotes = desk.program->quotes();
    for (const std::int32_t chain : {kClosedChain, kAloneChain}) {
        quotes.SymbolAt(chain + 1)->PairID = quotes.SymbolAt(chain)->PairID;
        writeSpreadSetting(desk, chain + 1, "StrategyType", QStringLiteral("3"));
        // Its flat legs move to strikes of premiums of their own, which the other chart's never take.
        writeSpreadSetting(desk, chain + 1, "Strick Price Premium", QStringLiteral("60"));
    }
    ASSERT_NO_FATAL_FAILURE(openChartsAndTradeToTheReloads(desk));
    ASSERT_EQ(chartsHoldingLegs(desk, kClosedChain).size(), 2u) << "both charts hold their spreads";
    ASSERT_EQ(legOrders(desk, kClosedChain), legOrders(desk, kAloneChain));

    for (const std::int32_t scrip : {1, 2}) ASSERT_NO_FATAL_FAILURE(closeChart(desk, scrip));
    for (const std::int32_t scrip : {2, 1}) ASSERT_NO_FATAL_FAILURE(reopenChart(desk, scrip));
    desk.startAll();
    desk.tradeUntil(QDateTime(kMonday, kEnd));
    expectOrdersOfTheChartLeftAlone(desk, kClosedChain, kAloneChain);
}

// The butterflies over "&Get Signals" and a close and reopen while their legs are held: each
// rebuilt chart's legs stay on the strikes its butterfly was entered on, the flat legs paired with
// the held ones included, and its orders are those of the chart left alone. Butterfly Pro adjusting
// on its pair strategy's signals holds a leg at twice the quantity when the chart is rebuilt, and
// adjusts again later that day.
struct Butterfly {
    const char* type;        // the "StrategyType" setting
    const char* adjustment;  // the "ButterflyAdjestment" setting: 1 adjusts on the pair strategy's signals
    const char* name;
    friend void PrintTo(const Butterfly& b, std::ostream* os) { *os << b.name; }
};

class HeldButterflyOverReloads : public ::testing::TestWithParam<Butterfly> {};

TEST_P(HeldButterflyOverReloads, TheRebuiltChartKeepsEveryLegsStrike) {
    const Butterfly butterfly = GetParam();
    SameMarketDesk desk(3, 6, true);
    for (std::int32_t scrip = 1; scrip <= 3; ++scrip) {
        writeSpreadSetting(desk, scrip, "StrategyType", QLatin1String(butterfly.type));
        writeSpreadSetting(desk, scrip, "ButterflyAdjestment", QLatin1String(butterfly.adjustment));
    }
    ASSERT_NO_FATAL_FAILURE(reloadWhileHeldAndTradeTheDay(desk, [] {}));

    const auto strikes = [&](std::int32_t scrip) {
        std::vector<std::pair<std::int32_t, QString>> legs;
        ChartLiveWindow& live = *desk.main->chartCycle().liveOf(desk.formOf(scrip));
        for (const SpreadLeg& leg : StrategyStateOf(live).SpreadLegs)
            if (leg.IsActive) legs.push_back({leg.Strike, leg.OptionType});
        return legs;
    };
    for (const auto& reload : kReloads) {
        SCOPED_TRACE(reload.what);
        EXPECT_EQ(strikes(reload.scrip), strikes(kLeftAlone));
        expectOrdersOfTheChartLeftAlone(desk, reload.scrip, kLeftAlone);
    }
}

INSTANTIATE_TEST_SUITE_P(Strategies, HeldButterflyOverReloads,
                         ::testing::Values(Butterfly{"0", "0", "Butterfly +"},
                                           Butterfly{"1", "0", "Butterfly Pro"},
                                           Butterfly{"1", "1", "Butterfly Pro adjusting"}),
                         [](const ::testing::TestParamInfo<Butterfly>& info) {
                             return std::string("Type") + info.param.type +
                                    (*info.param.adjustment == '1' ? "Adjusting" : "");
                         });

}  // namespace
}  // namespace zentor::test::held_spread_legs
