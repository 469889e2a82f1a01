// The legs' own trade-manager entries: whether the strikes are due or the built legs are to be
// bound, the binding with the pair and straddle links, and the release of the entries of unopened
// legs before a rebuild.
//
// A leg trades only through an entry of its own: a new entry for its option, or the entry this
// chart's same leg already holds (bound before, kept because it held a position). An option that
// another owner holds (another chart, a portfolio, the trader) is never taken over: the leg goes
// without an entry, which the event log tells once, and nothing is written for it. A spread with
// a leg that has no entry is not bound: it places no order (a butterfly without a wing would sell
// its short legs unhedged), and the binding is tried again on the next bar.

#include "strategies/spreads/OptionSpreadsRun.h"

#include "chart/window/ChartWindow.h"
#include "platform/Basic.h"
#include "settings_store/RobotSettings.h"
#include "trademanager/MdlTradeManagerLookups.h"
#include "trademanager/OpenPositionEntries.h"

#include <set>

namespace zentor {

namespace {

// The last leg that is paired: legs 1-2, 3-4, ... 9-10.
constexpr std::int32_t kBindingLastPairedLeg = 10;

}  // namespace

void OptionSpreadsRun::SelectOrBindLegs() {
    const bool robotOn = test([&] { return chartEntry().RobotTradeOn; });
    if (s.LegsSelectedRecord < RecordCount && s.ChainReady && s.EntryTimeReached && !s.LegsReady && robotOn) {
        s.LegsSelectedRecord = RecordCount;
        SelectStrikes();
        KeepHeldLegStrikes(HeldLegEntries());
        ReleaseUnopenedLegs();
        RebuildSpreadLegs();
        return;
    }
    if (s.ChainReady && s.LegsReady && !s.LegsBound && robotOn) {
        BindSpreadLegs();
        if (s.LegsBound) TakeBackHeldSpread();
    }
}

bool OptionSpreadsRun::heldForThisChart(std::int32_t id) {
    const std::int32_t chartId = c.scrip().TradeManagerID;
    if (id == chartId) return false;
    const TradeManagerEntry& e = c.tradeManager().at(id);
    if (!e.InUse || e.ChartStrategyID != StrategyIds::OptionSpreads || !HoldsOpenPosition(e)) return false;
    if (e.ChartlessHold == ChartlessHolds::None)
        return e.ParentTradeManagerID == chartId && e.ChartHwnd == chartEntry().ChartHwnd;
    // Its chart closed while the leg held its position: a chart of that scrip opened again takes the
    // leg back, as the chart's own entry is taken back; another chart of the same options never does.
    return e.ChartlessHold == ChartlessHolds::UntilFlat && e.ParentScripID == c.scrip().ScripID;
}

std::vector<std::int32_t> OptionSpreadsRun::HeldLegEntries() {
    std::vector<std::int32_t> held;
    step([&] {
        const std::int32_t chartId = c.scrip().TradeManagerID;
        const TradeManagerEntry& chart = chartEntry();
        std::set<std::int32_t> chain;
        for (const OptionChainRow& row : c.state.OptionChain)
            if (row.IsValid) chain.insert(row.ScripId);
        TradeManagerState& table = c.tradeManager();
        for (std::int32_t i = 1; i <= table.upperBound(); ++i) {
            if (!heldForThisChart(i)) continue;
            TradeManagerEntry& e = table.at(i);
            if (chain.count(e.ScripID) == 0) continue;
            if (e.ChartlessHold != ChartlessHolds::None) {
                e.ChartlessHold = ChartlessHolds::None;
                e.ChartHwnd = chart.ChartHwnd;
                e.ChartStrategy = chart.ChartStrategy;
                e.ParentTradeManagerID = chartId;
            }
            held.push_back(i);
        }
    });
    return held;
}

void OptionSpreadsRun::KeepHeldLegStrikes(const std::vector<std::int32_t>& held) {
    if (held.empty()) return;
    s.HeldLegsKept = true;
    const std::vector<OptionChainRow>& chain = c.state.OptionChain;
    const auto rowOf = [&](std::int32_t scrip) -> const OptionChainRow* {
        for (const OptionChainRow& row : chain)
            if (row.IsValid && row.ScripId == scrip) return &row;
        return nullptr;
    };
    const bool butterfly = p.aOptionSpreadsType == 0 || p.aOptionSpreadsType == 1;
    // The inner legs of every type; of the butterflies, the short ones (their wings are bought).
    const auto keep = [&](const OptionChainRow& row, bool inner) {
        const bool call = row.OptionType == QLatin1String("CE");
        std::int32_t& strike = inner ? (call ? s.AtmCEStrike : s.AtmPEStrike) : (call ? s.OtmCEStrike : s.OtmPEStrike);
        strike = row.Strike;
    };
    const auto heldInner = [&](const TradeManagerEntry& e) {
        return !butterfly || e.NetSide != StrategySignalKind::Buy;
    };
    // First the pair legs of the held ones, which may be flat: a butterfly pairs each of its bought
    // legs with a sold one (of the same type where the chain lists a type's strikes together); the
    // directional types' pair leg is the other inner leg, the one the spread turns to.
    for (const std::int32_t id : held) {
        step([&] {
            const TradeManagerEntry& e = legEntry(id);
            const OptionChainRow* row = rowOf(e.ScripID);
            const OptionChainRow* pair = rowOf(e.PairScripID);
            if (row == nullptr || pair == nullptr) return;
            if (butterfly)
                keep(*pair, !heldInner(e));
            else if (pair->OptionType != row->OptionType)
                keep(*pair, true);
        });
    }
    // Then the held legs themselves, whose positions are the spread's.
    for (const std::int32_t id : held) {
        step([&] {
            const TradeManagerEntry& e = legEntry(id);
            if (const OptionChainRow* row = rowOf(e.ScripID)) keep(*row, heldInner(e));
        });
    }
    MarkStrikesInRange();
}

void OptionSpreadsRun::BindSpreadLegs() {
    const std::int32_t chartId = c.scrip().TradeManagerID;
    const std::uint32_t colour = static_cast<std::uint32_t>(c.settings().StopLossTextColor);
    std::int32_t straddleCE = 0;  // first legs on the inner strikes
    std::int32_t straddlePE = 0;
    bool everyLegBound = true;
    const QString noOrder = QStringLiteral("; the spread places no order until each of its legs has an entry of its own.");
    // Told once per option until the spread is bound.
    const auto tellUnbound = [&](const SpreadLeg& leg, const QString& text) {
        if (!s.UnboundLegsReported.insert(leg.ScripId).second) return;
        c.logEvent(text + noOrder, colour);
    };
    for (std::int32_t i = 1; i <= legCount(); ++i) {
        SpreadLeg& leg = legAt(i);
        if (!leg.IsActive) continue;

        // 1. The leg's entry.
        step([&] {
            TradeManagerState& table = c.tradeManager();
            std::int32_t e = 0;
            if (c.services.addScripToTradeManager) e = c.services.addScripToTradeManager(leg.ScripId, false);
            if (e == 0) {
                const std::int32_t held = MdlTradeManager::GetTradeManagerIndex(table, leg.ScripId);
                if (table.isEntryId(held)) {
                    const TradeManagerEntry& other = table.at(held);
                    if (other.ParentTradeManagerID == chartId && other.ChartStrategyID == leg.StrategyID &&
                        other.ChartHwnd == leg.ChartHwnd) {
                        e = held;
                    } else {
                        tellUnbound(leg, QStringLiteral("Option spreads: ") + leg.TradingSymbol +
                                             QStringLiteral(" is held by another entry of the trade manager"));
                    }
                } else {
                    tellUnbound(leg, QStringLiteral("Option spreads: no trade-manager entry could be made for ") +
                                         leg.TradingSymbol);
                }
            }
            leg.TradeManagerID = table.isEntryId(e) ? e : 0;
        });
        if (leg.TradeManagerID == 0) {
            everyLegBound = false;
            continue;
        }

        // 2. The chart entry's settings into the leg's entry; a reused entry keeps its position.
        step([&] {
            TradeManagerEntry& chart = chartEntry();
            TradeManagerEntry& entry = legEntry(leg.TradeManagerID);
            entry.InUse = true;
            entry.LotSize = chart.LotSize;
            entry.PLMode = chart.PLMode;
            entry.PrevPLMode = chart.PrevPLMode;
            entry.OptionLegFlag = leg.OptionLegFlag;
            entry.OrderDirections = leg.OrderDirection;
            entry.ChartStrategyID = leg.StrategyID;
            entry.ChartHwnd = leg.ChartHwnd;
            entry.ChartPrvInterval = chart.ChartPrvInterval;
            entry.ChartStrategy = chart.ChartStrategy;
            entry.ParentTradeManagerID = chartId;
            entry.ParentScripID = c.scrip().ScripID;
            entry.RobotTradeOn = true;
            // A leg taken back with its position keeps the quantity it trades (Butterfly Pro's
            // adjustment doubles a leg's): the chart's would bring the held position to it. A
            // quantity beyond the whole numbers fails alone; the entry keeps the one it had.
            if (HoldsOpenPosition(entry)) return;
            step([&] { entry.Quantity = basic::checkedMul32(chart.Quantity, leg.LotFactor); });
        });
    }
    // 3. The chart's own entry takes orders again until the legs trade; a spread that is not bound
    // leaves it as it stands.
    if (everyLegBound) {
        step([&] {
            if (!hasChartEntry()) return;
            TradeManagerEntry& chart = chartEntry();
            chart.TradingStopped = false;
            chart.StopCode = StopCodes::None;
            chart.RetryAllowed = false;
        });
    }
    // 4, 5. The pairs and the straddle link, once every leg has its entry.
    for (std::int32_t i = 1; i <= legCount(); ++i) {
        SpreadLeg& leg = legAt(i);
        if (!leg.IsActive) continue;
        if (i % 2 == 0 && i <= kBindingLastPairedLeg) {
            SpreadLeg& first = legAt(i - 1);
            for (auto [a, b] : {std::pair{&first, &leg}, std::pair{&leg, &first}}) {
                a->PairLegNo = b->LegNo;
                a->PairTradeManagerID = b->TradeManagerID;
                a->Enabled = false;
                if (a->TradeManagerID == 0) continue;
                step([&] {
                    TradeManagerEntry& entry = legEntry(a->TradeManagerID);
                    entry.PairOn = true;
                    entry.PairMode = 2;
                    entry.PairTradeManagerID = b->TradeManagerID;
                    entry.ParentTradeManagerID = chartId;
                    entry.PairScripID = b->ScripId;
                    entry.PairArmed = false;
                });
            }
        }
        if (straddleCE == 0 && leg.Strike == s.AtmCEStrike) straddleCE = i;
        if (straddlePE == 0 && leg.Strike == s.AtmPEStrike) straddlePE = i;
        if (straddleCE == 0 || straddlePE == 0) continue;
        SpreadLeg& ce = legAt(straddleCE);
        SpreadLeg& pe = legAt(straddlePE);
        if (ce.StraddleTradeManagerID != 0 || pe.StraddleTradeManagerID != 0) continue;
        ce.StraddleLegNo = pe.LegNo;
        ce.StraddleTradeManagerID = pe.TradeManagerID;
        pe.StraddleLegNo = ce.LegNo;
        pe.StraddleTradeManagerID = ce.TradeManagerID;
        for (auto [a, b] : {std::pair{&ce, &pe}, std::pair{&pe, &ce}}) {
            if (a->TradeManagerID == 0) continue;
            step([&] { legEntry(a->TradeManagerID).StraddleTradeManagerID = b->TradeManagerID; });
        }
    }
    s.LegsBound = everyLegBound;
    if (everyLegBound) s.UnboundLegsReported.clear();
}

void OptionSpreadsRun::ReleaseUnopenedLegs() {
    const std::int32_t chartId = c.scrip().TradeManagerID;
    for (std::int32_t i = 1; i <= legCount(); ++i) {
        const SpreadLeg& leg = legAt(i);
        if (leg.TradeManagerID == 0) continue;
        step([&] {
            TradeManagerEntry& e = legEntry(leg.TradeManagerID);
            // Only this chart's own leg, still on the leg's option, is freed.
            if (!e.InUse || e.ParentTradeManagerID != chartId || e.ScripID != leg.ScripId) return;
            if (e.PositionOpen) return;
            e.RobotTradeOn = false;
            e.TradingStopped = true;
            e.StopCode = StopCodes::Freed;
            e.RetryAllowed = false;
            e.InUse = false;
            e.ScripID = 0;
            e.ScripName.clear();
            e.TradingSymbol.clear();
            e.InstName.clear();
            e.StrikePrice = QStringLiteral("0");
            e.OptionType = QStringLiteral("-");
            e.Expiry = QStringLiteral("-");
            e.LotSize = 0;
            e.Quantity = 0;
        });
    }
}

}  // namespace zentor
