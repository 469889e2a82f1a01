// Option Spreads on the simulator's market: the NIFTY chart is switched to Option Spreads by its
// strategy menu (a Long Fly bought at the money, on a break of the previous bar), the strategy
// chooses its strikes from the simulator's option chain, binds its legs to entries of their own,
// and the robot fills a leg's order on paper while the chart's own entry stays stopped. A
// butterfly whose wing cannot have an entry of its own places no order and says why, and binds the
// wing once its option is free.

#include "chart/forms/ChartDesk.h"
#include "chart/forms/FrmChart.h"
#include "chart/window/ChartWindow.h"
#include "marketdata/QuoteStore.h"
#include "orders/OrderPipeline.h"
#include "platform/IniFile.h"
#include "shell/RobotTrading.h"
#include "strategies/framework/StrategyChart.h"
#include "trademanager/MdlRobotManager.h"
#include "trademanager/TradeManagerEntry.h"
#include "strategies/windows/FrmCustomStrategy.h"
#include "tests/e2e/RoadFixture.h"

#include <gtest/gtest.h>
#include <cmath>
#include <span>
#include <vector>
#include <QAction>
#include <QApplication>
#include <QDate>
#include <QLocale>
#include <QTimer>

namespace zentor::e2e {
namespace {

// The NIFTY chart switched to Option Spreads of `type` by its strategy menu: the trader stops the
// robot on the entry, picks the strategy (its parameters page is closed without a change), waits
// for the chart to run it and starts the robot again.
void switchToOptionSpreads(Road& road, const char* type, const QString& caption) {
    IniFile strategy(road.root.path(QStringLiteral("\\settings\\Strategy.ini")));
    const QString section = QStringLiteral("Option Spreads:") + QString::number(road.chart->scrip.ScripID);
    strategy.write(section, QStringLiteral("StrategyType"), QLatin1String(type));
    strategy.write(section, QStringLiteral("Strick Price Type"), QStringLiteral("1"));
    strategy.write(section, QStringLiteral("Order Directions"), QStringLiteral("0"));
    strategy.write(section, QStringLiteral("SL Reversal Type"), QStringLiteral("0"));
    strategy.write(section, QStringLiteral("SL Reversal Point"), QStringLiteral("10"));

    road.entry().RobotTradeOn = false;
    FrmChart* form = road.main->chartDesk().ActiveChartForm();
    ASSERT_NE(form, nullptr);
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<FrmCustomStrategy*>(QApplication::activeModalWidget())) dialog->reject();
    });
    QAction* item = form->menu().action(QStringLiteral("mnuOptionSpreads"));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    EXPECT_EQ(road.chart->signal.ChartStrategyID, 20);
    ASSERT_TRUE(road.runUntil([&] { return road.chart->signal.ChartStrategy == caption; }, 30000))
        << road.chart->signal.ChartStrategy.toStdString() << "\n" << road.logTail();
    road.entry().RobotTradeOn = true;
}


// NIFTY's strikes lie this far apart on the simulator's chains.
constexpr int kSpreadsNiftyStrikeStep = 50;

// An entry of another owner on an option, as it stood when it was made.
struct SpreadsHeldOption {
    std::int32_t entry = 0;
    std::int32_t scrip = 0;
    std::int32_t strategyId = 0;
    bool robotOn = false;
};

// Entries of another owner (as a chart of each option gives it) on the calls of the NIFTY chain
// of the nearest expiry whose strike lies `nearest` to `farthest` strikes from the underlying's
// price, below it and above it.
std::vector<SpreadsHeldOption> HoldCallsAwayFromTheMoney(Road& road, int nearest, int farthest) {
    QuoteStore& quotes = road.program->quotes();
    const SymbolRecord& underlying = *quotes.SymbolAt(road.niftyId);
    const double price = underlying.LastPrice;
    EXPECT_GT(price, 0);
    const std::span<const SymbolRecord> symbols = quotes.Symbols();
    const auto isCall = [&](const SymbolRecord& s) {
        return s.IsActive && s.InstrumentType == QLatin1String("OPTIDX") && s.OptionType == QLatin1String("CE") &&
               s.Exchange == underlying.Exchange && s.ScripName == underlying.ScripName;
    };
    const auto expiryOf = [](const SymbolRecord& s) {
        return QLocale::c().toDate(s.Expiry.trimmed(), QStringLiteral("ddMMMyyyy"));
    };
    QDate nearestExpiry;
    for (std::size_t i = 1; i < symbols.size(); ++i) {
        if (!isCall(symbols[i])) continue;
        const QDate expiry = expiryOf(symbols[i]);
        if (expiry.isValid() && (!nearestExpiry.isValid() || expiry < nearestExpiry)) nearestExpiry = expiry;
    }
    EXPECT_TRUE(nearestExpiry.isValid());
    std::vector<SpreadsHeldOption> held;
    for (std::size_t i = 1; i < symbols.size(); ++i) {
        const SymbolRecord& s = symbols[i];
        if (!isCall(s) || expiryOf(s) != nearestExpiry) continue;
        const double away = std::fabs(s.StrikePrice.toDouble() - price) / kSpreadsNiftyStrikeStep;
        if (away < nearest - 0.5 || away > farthest + 0.5) continue;
        const std::int32_t entry =
            road.main->robotTrading().robotManager().AddScripToTradeManager(static_cast<std::int32_t>(i), false);
        EXPECT_GT(entry, 0) << s.TradingSymbol.toStdString();
        if (entry <= 0) continue;
        const TradeManagerEntry& e = road.program->tradeManager().at(entry);
        held.push_back({entry, static_cast<std::int32_t>(i), e.ChartStrategyID, e.RobotTradeOn});
    }
    return held;
}

TEST(OptionSpreadsRoad, TheNiftyChartTradesItsOptionLegsOnPaper) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());
    ASSERT_NO_FATAL_FAILURE(switchToOptionSpreads(road, "2", QStringLiteral("Sprd: LS.Fly")));

    // A leg of the chart, on an option of the chain, filled on paper through its own entry.
    TradeManagerState& tm = road.program->tradeManager();
    const std::int32_t own = road.entryId;
    const auto legFilled = [&]() -> const TradeManagerEntry* {
        for (std::int32_t i = 1; i <= tm.upperBound(); ++i) {
            const TradeManagerEntry& e = tm.at(i);
            if (e.ParentTradeManagerID == own && e.InstName == QLatin1String("OPTIDX") && e.PositionOpen &&
                e.NetPrice > 0)
                return &e;
        }
        return nullptr;
    };
    ASSERT_TRUE(road.runUntil([&] { return legFilled() != nullptr; }, 240000))
        << "entries " << tm.upperBound() << " trend " << road.chart->signal.StockTrend.toStdString() << "\n"
        << road.logTail();
    const TradeManagerEntry& leg = *legFilled();
    EXPECT_EQ(leg.NetSide, QLatin1String("BUY"));
    EXPECT_EQ(leg.ChartStrategyID, 20);
    EXPECT_TRUE(leg.OptionType == QLatin1String("CE") || leg.OptionType == QLatin1String("PE"));
    // The underlying itself is never traded while the legs are.
    EXPECT_TRUE(road.entry().TradingStopped);
    EXPECT_EQ(road.entry().StopCode, StopCodes::OptionSpreads);
    EXPECT_FALSE(road.entry().PositionOpen);
    road.screenshot(QStringLiteral("option_spreads_paper_legs"));
    road.expectNothingAtTheBroker();
}

TEST(OptionSpreadsRoad, AButterflyWhoseWingHasNoEntryPlacesNoOrder) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());

    // Before the strikes are chosen, the calls where the spread's BUY call can fall get entries of
    // another owner, as charts of those options give them. That wing is the call whose premium lies
    // nearest a quarter of the at-the-money one: some ten strikes from the money on the simulator's
    // chain, whose time value fades over two per cent of the index. The calls within three strikes
    // of the money, where the SELL legs fall, and every put stay free.
    const std::vector<SpreadsHeldOption> held = HoldCallsAwayFromTheMoney(road, 4, 24);
    ASSERT_FALSE(held.empty());
    ASSERT_NO_FATAL_FAILURE(switchToOptionSpreads(road, "0", QStringLiteral("Sprd: Bttrfly+")));

    FrmChart* form = road.main->chartDesk().ActiveChartForm();
    ASSERT_NE(form, nullptr);
    ChartLiveWindow* live = road.main->chartDesk().liveWindowOf(*form);
    ASSERT_NE(live, nullptr);
    const std::vector<SpreadLeg>& legs = StrategyStateOf(*live).SpreadLegs;
    const auto wingRow = [&]() -> std::size_t {
        for (std::size_t i = 1; i < legs.size(); ++i)
            if (legs[i].IsActive && legs[i].Side == QLatin1String("BUY") && legs[i].TradeManagerID == 0) return i;
        return 0;
    };
    ASSERT_TRUE(road.runUntil([&] { return legs.size() == 5 && wingRow() != 0; }, 120000)) << road.logTail();
    const SpreadLeg wing = legs[wingRow()];
    EXPECT_EQ(wing.OptionType, QLatin1String("CE"));

    const QString why = QStringLiteral("Option spreads: ") + wing.TradingSymbol +
                        QStringLiteral(" is held by another entry of the trade manager; the spread places no order "
                                       "until each of its legs has an entry of its own.");
    ASSERT_TRUE(road.runUntil([&] { return road.eventLines().contains(why); }, 30000))
        << road.eventLines().mid(0, 20).join(u'\n').toStdString();
    // The wing alone goes without an entry: the SELL legs and the put wing have entries of their
    // own, and only the wing's want of one keeps them from trading.
    const std::int32_t chartId = road.entryId;
    TradeManagerState& tm = road.program->tradeManager();
    for (std::size_t i = 1; i < legs.size(); ++i) {
        if (i == wingRow()) continue;
        ASSERT_TRUE(tm.isEntryId(legs[i].TradeManagerID)) << legs[i].TradingSymbol.toStdString();
        EXPECT_EQ(tm.at(legs[i].TradeManagerID).ParentTradeManagerID, chartId) << legs[i].TradingSymbol.toStdString();
    }
    // A few more bars: the binding is tried on each, told once, and no leg is ordered.
    road.run(9000);
    EXPECT_EQ(road.eventLines().count(why), 1);
    const auto& requests = road.main->robotTrading().orders().Requests().OrderRequests;
    for (std::size_t i = 1; i < requests.size(); ++i)
        EXPECT_NE(requests[i].InstName, QLatin1String("OPTIDX")) << requests[i].TradingSymbol.toStdString();
    for (std::int32_t i = 1; i <= tm.upperBound(); ++i) {
        const TradeManagerEntry& e = tm.at(i);
        if (e.InstName == QLatin1String("OPTIDX")) {
            EXPECT_FALSE(e.PositionOpen) << e.TradingSymbol.toStdString();
        }
    }
    // The other owner's entries stay as they were, the wing's among them.
    std::int32_t wingHolder = 0;
    for (const SpreadsHeldOption& other : held) {
        const TradeManagerEntry& e = tm.at(other.entry);
        EXPECT_EQ(e.ScripID, other.scrip) << other.entry;
        EXPECT_EQ(e.ParentTradeManagerID, 0) << e.TradingSymbol.toStdString();
        EXPECT_EQ(e.ChartStrategyID, other.strategyId) << e.TradingSymbol.toStdString();
        EXPECT_EQ(e.RobotTradeOn, other.robotOn) << e.TradingSymbol.toStdString();
        if (other.scrip == wing.ScripId) wingHolder = other.entry;
    }
    ASSERT_NE(wingHolder, 0) << wing.TradingSymbol.toStdString();
    road.expectNothingAtTheBroker();

    // The other owner lets the wing's option go, as closing its chart does: the binding, tried
    // again on the next bar, gives the wing an entry of its own, and nothing more is told.
    ASSERT_EQ(road.main->robotTrading().robotManager().DeleteScripIdFromTradeManager(wing.ScripId, wingHolder), 1);
    const auto wingEntry = [&]() -> const TradeManagerEntry* {
        for (const SpreadLeg& leg : legs)
            if (leg.IsActive && leg.ScripId == wing.ScripId && tm.isEntryId(leg.TradeManagerID))
                return &tm.at(leg.TradeManagerID);
        return nullptr;
    };
    ASSERT_TRUE(road.runUntil([&] { return wingEntry() != nullptr; }, 30000))
        << wing.TradingSymbol.toStdString() << "\n" << road.logTail();
    EXPECT_EQ(wingEntry()->ScripID, wing.ScripId);
    EXPECT_EQ(wingEntry()->ParentTradeManagerID, chartId);
    EXPECT_EQ(road.eventLines().count(why), 1);
}

}  // namespace
}  // namespace zentor::e2e
