// The end of every newest-bar call: the legs' state becomes orders, one leg at a time, through the
// chart's order manager on the leg's own trade-manager entry (exits first, then BUY entries, then
// SELL entries), and the chart's outputs go back to the base strategy's view. When no hand-off is
// due the legs are compared with their positions, and a disagreement is handed off once more.
//
// The hand-off is a bounded loop: a leg whose exit was handed off so that its strike can move sends
// the call back through the strike shift and a fresh pass, once per leg at most, and one
// reconciliation pass may follow a closed gate. A leg is never handed off twice in one call, nor
// while a request of its entry still waits in the order pipeline; and its order is given only when
// the pipeline, which finds an entry by its scrip, reaches the leg's own entry.

#include "platform/Basic.h"
#include "settings_store/RobotSettings.h"
#include "strategies/framework/OrderManager.h"
#include "strategies/framework/ProcedureFrame.h"
#include "strategies/spreads/OptionSpreadsRun.h"
#include "trademanager/MdlTradeManagerLookups.h"
#include "trademanager/OrderPort.h"

namespace zentor {

namespace {

const QString kLegOrdersExit = QStringLiteral("EXIT");
const QString kLegOrdersLogPrefix = QStringLiteral("Chart>>OptionSpreads.. : ");
const QString kLegOrdersReconcileText = QStringLiteral(
    "The option spreads algorithm detected an unmanageable transaction, Initiating the automated reconciliation "
    "process.");
// The order manager's mode for an option leg: it may also act on an entry that holds a position.
constexpr std::int32_t kLegOrdersMode = 4;
constexpr std::int16_t kLegOrdersTrue = -1;
// The initiation types a waiting request of a leg may have.
constexpr std::int32_t kLegOrdersKinds[] = {OrderKinds::Entry,   OrderKinds::Exit,    OrderKinds::PartialExit,
                                            OrderKinds::Average, OrderKinds::Reverse, OrderKinds::FromPosition};

}  // namespace

// ---- Shared by the leg steps

TradeManagerEntry* OptionSpreadsRun::legEntryOf(const SpreadLeg& leg) {
    if (leg.TradeManagerID == 0) return nullptr;
    return &legEntry(leg.TradeManagerID);
}

bool OptionSpreadsRun::legRequestPending(const SpreadLeg& leg) {
    StrategyOrders* orders = c.services.orders;
    const TradeManagerEntry* e = legEntryOf(leg);
    if (orders == nullptr || e == nullptr) return false;
    for (const std::int32_t kind : kLegOrdersKinds) {
        if (orders->GetPrvsOrdRqstIsPending(e->ScripID, kind)) return true;
        if (leg.ScripId != e->ScripID && orders->GetPrvsOrdRqstIsPending(leg.ScripId, kind)) return true;
    }
    return false;
}

bool OptionSpreadsRun::legHeldByAnother(const SpreadLeg& leg, const TradeManagerEntry& e) {
    return e.ScripID != leg.ScripId ||
           MdlTradeManager::GetTradeManagerIndex(c.tradeManager(), e.ScripID) != leg.TradeManagerID;
}

QString OptionSpreadsRun::longLegHoldBack(const SpreadLeg& leg) {
    const TradeManagerEntry* e = legEntryOf(leg);
    if (e == nullptr) return QStringLiteral("it has no trade-manager entry");
    const bool holdsIt = e->PositionOpen && (e->NetSide.isEmpty() || e->NetSide == leg.Side) &&
                         !(leg.OptionLegFlag && e->Quantity != e->NetQty);
    if (holdsIt || legRequestPending(leg)) return QString();
    if (legHeldByAnother(leg, *e)) return QStringLiteral("its option is held by another trade-manager entry");
    if (!e->RobotTradeOn) return QStringLiteral("its robot trading is off");
    if (e->TradingStopped) return QStringLiteral("its trading is stopped");
    return QString();
}

void OptionSpreadsRun::MarkLegsComplete() {
    const std::int32_t type = p.aOptionSpreadsType;
    if (type == 0 || type == 1) s.LegsComplete = legCount() == 4 && p.aOptionAtmIsBand != 0;
    if (type >= 2 && type <= 5) s.LegsComplete = legCount() == 2 && p.aOptionAtmIsBand != 0;
}

void OptionSpreadsRun::StopChartEntry() {
    // The underlying itself is never traded while the legs are.
    TradeManagerEntry& own = chartEntry();
    own.TradingStopped = true;
    own.StopCode = StopCodes::OptionSpreads;
    own.RetryAllowed = false;
}

// ---- The hand-off

void OptionSpreadsRun::PlaceLegOrders() {
    HandedOffLegs.clear();
    // One restart per leg whose exit made room for a strike shift, and one reconciliation.
    std::int32_t restartsLeft = legCount();
    bool reconciled = false;
    for (;;) {
        const LegPass pass = HandOffLegs();
        if (pass == LegPass::ShiftRestart) {
            if (restartsLeft-- <= 0) break;
            ShiftLegStrikes();
            continue;
        }
        if (pass == LegPass::GateClosed && !reconciled) {
            ReselectDriftedStrikes();
            ReconcileLegs();
            if (s.ReconcileRequest) {
                reconciled = true;
                continue;
            }
        }
        break;
    }
    step([&] { c.chart.Update(); });
}

OptionSpreadsRun::LegPass OptionSpreadsRun::HandOffLegs() {
    // 1. A taken signal, or a reconciliation not yet handed off.
    if (!s.SignalPending || !s.LegsBound || !(s.SignalState == 1 || (!s.LegOrderPlaced && s.ReconcileRequest)))
        return LegPass::GateClosed;

    // 2. The full set of legs of the spread type.
    MarkLegsComplete();

    ChartSignalState& signal = c.signal();
    const std::int32_t r = RecordCount;
    const auto stopChartEntry = [&] { StopChartEntry(); };

    // 3. The hand-off is due for a signal of this bar or the one before, a signal whose legs were
    // never handed off, or a reconciliation.
    const std::int32_t csr = signal.CurrentSignalRecord;
    const bool due = s.LegsComplete && s.SignalPending &&
                     (((csr + 1 == r || csr == r) && s.OrderReady && s.SignalState == 1) ||
                      (!s.LegOrderPlaced && s.SignalState == 1) || s.ReconcileRequest);
    if (!due) {
        if (!s.LegsComplete) step(stopChartEntry);
        return LegPass::Done;
    }
    // 4. Only for a chart whose own entry trades by robot.
    if (!test([&] { return hasChartEntry() && chartEntry().RobotTradeOn; })) return LegPass::Done;
    s.OrderReady = true;
    step(stopChartEntry);

    // A leg is handed off once per call, never while a request of it waits, and only to its own
    // entry: the one the pipeline reaches by the entry's scrip. A leg held back is told to the
    // trader once while it waits.
    const auto mayHandOff = [&](std::int32_t row, const SpreadLeg& leg, const TradeManagerEntry& e) {
        if (HandedOffLegs.count(row) > 0 || legRequestPending(leg)) return false;
        if (legHeldByAnother(leg, e)) {
            const QString text = QStringLiteral("the option ") + leg.TradingSymbol +
                                 QStringLiteral(" is held by another trade-manager entry; its leg order waits");
            LogStrategyFailure(c, kLegOrdersLogPrefix, text, 0);
            if (s.HeldBackLegsReported.insert(row).second)
                c.logEvent(QStringLiteral("Option spreads: ") + text + QLatin1Char('.'),
                           static_cast<std::uint32_t>(c.settings().StopLossTextColor));
            return false;
        }
        s.HeldBackLegsReported.erase(row);
        return true;
    };
    const auto handOff = [&](std::int32_t row, const SpreadLeg& leg) {
        OrderManager(c, leg.TradeManagerID, true, kLegOrdersMode);
        HandedOffLegs.insert(row);
    };
    const auto pairPositionOpen = [&](const SpreadLeg& leg) {
        return leg.PairTradeManagerID > 0 && legEntry(leg.PairTradeManagerID).PositionOpen;
    };

    // A spread that sells options sells nothing, and buys nothing, unless every long leg of it can
    // be ordered now: a short leg whose wing cannot follow is a naked short. The spread then waits
    // with its signal, and the trader is told once which wing holds it back.
    const auto spreadHeldBack = [&] {
        bool sells = false;
        for (std::int32_t i = 1; i <= legCount(); ++i)
            if (legAt(i).IsActive && legAt(i).OrderDirection == 2) sells = true;
        if (!sells) return false;
        for (std::int32_t i = 1; i <= legCount(); ++i) {
            const SpreadLeg& leg = legAt(i);
            if (!leg.IsActive || leg.OrderDirection != 1) continue;
            const QString why = longLegHoldBack(leg);
            if (why.isEmpty()) continue;
            const QString text = QStringLiteral("Option spreads: the long leg ") + leg.TradingSymbol +
                                 QStringLiteral(" cannot be ordered now (") + why +
                                 QStringLiteral("); no leg of the spread is ordered.");
            if (s.SpreadHeldBackReported != text) {
                s.SpreadHeldBackReported = text;
                c.logEvent(text, static_cast<std::uint32_t>(c.settings().StopLossTextColor));
            }
            return true;
        }
        s.SpreadHeldBackReported.clear();
        return false;
    };

    // 5 to 7 on the path to the orders: a failure ends the hand-off where it stands, logged, and
    // the signal waits for the next call (no restore, SignalState stays).
    LegPass outcome = LegPass::Done;
    bool completed = false;
    bool heldBack = false;
    step([&] {
        // 5. Exits of positions that no longer fit their leg.
        for (std::int32_t i = 1; i <= legCount(); ++i) {
            SpreadLeg& leg = legAt(i);
            TradeManagerEntry* e = legEntryOf(leg);
            if (e == nullptr || !e->PositionOpen) continue;
            const bool against = !leg.Enabled && ((leg.LegTrend == StrategySignalKind::Sell && leg.OrderDirection == 1) ||
                                                  (leg.LegTrend == StrategySignalKind::Buy && leg.OrderDirection == 2));
            const bool mustGo = against || (!e->NetSide.isEmpty() && e->NetSide != leg.Side) ||
                                leg.LegAction == kLegOrdersExit || leg.ExitForShift;
            if (!mustGo || !e->RobotTradeOn || !mayHandOff(i, leg, *e)) continue;
            signal.StockTrend = e->NetSide;
            signal.CurrentSignal = kLegOrdersExit;
            signal.CurrentSignalRecord = r;
            handOff(i, leg);
            e->TrendText = leg.LegTrend;
            e->FirstOrderPrice = basic::roundHalfEven(lastPrice(leg.ScripId), 2);
            if (leg.ExitForShift) {
                // The strike moves now that the position goes; then the pass starts again.
                leg.ExitForShift = false;
                outcome = LegPass::ShiftRestart;
                return;
            }
        }
        if (spreadHeldBack()) {
            heldBack = true;
            completed = true;
            return;
        }
        // 6, 7. Entries, BUY legs first.
        const struct {
            const QString& trend;
            std::int32_t direction;
        } sides[] = {{StrategySignalKind::Buy, 1}, {StrategySignalKind::Sell, 2}};
        for (const auto& side : sides) {
            for (std::int32_t i = 1; i <= legCount(); ++i) {
                SpreadLeg& leg = legAt(i);
                TradeManagerEntry* e = legEntryOf(leg);
                if (e == nullptr) continue;
                if (leg.LegTrend != side.trend || leg.OrderDirection != side.direction || leg.LegAction != side.trend ||
                    !leg.Enabled) {
                    continue;
                }
                const bool pairAllows = leg.LegSignalTrend == StrategySignalKind::Neutral || leg.LegRole == 0 ||
                                        (leg.LegRole == 2 && !pairPositionOpen(leg)) ||
                                        (leg.LegRole == 1 && pairPositionOpen(leg));
                // A butterfly leg holding a position is brought to its changed quantity.
                const bool wanted =
                    !e->PositionOpen || (leg.OptionLegFlag && e->Quantity != e->NetQty);
                if (!pairAllows || !wanted || !e->RobotTradeOn || e->TradingStopped || !mayHandOff(i, leg, *e))
                    continue;
                signal.StockTrend = leg.LegTrend;
                signal.CurrentSignal = leg.LegTrend;
                signal.CurrentSignalRecord = r;
                signal.MultipleExOnSameTrend = p.aOption_MultipleExOnSameTrend != 0;
                handOff(i, leg);
                s.LegOrderPlaced = true;
            }
        }
        completed = true;
    });
    if (outcome == LegPass::ShiftRestart || !completed) return outcome;

    // 8. The chart shows the base strategy's view again; 9. the signal has been handed off, unless
    // a wing held the spread back: then the signal waits for it.
    const std::int32_t signalState = s.SignalState;
    RestoreBaseSignal();
    if (heldBack) {
        s.SignalState = signalState;
        return LegPass::Done;
    }
    s.ReconcileRequest = false;
    s.SignalState = 0;
    return LegPass::Done;
}

void OptionSpreadsRun::ReselectDriftedStrikes() {
    // Before any signal, premiums that drifted apart by more than the step choose the strikes anew
    // on the next call; not the strikes of legs that hold positions, whose spread was entered.
    if (s.SignalPending || s.HeldLegsKept || !(PremiumImbalance > RebalanceStep) || RebalanceStep == 0) return;
    s.LegsReady = false;
    s.LegsBound = false;
    s.LegOrderPlaced = false;
    s.LegsSelectedRecord = RecordCount - 1;
}

void OptionSpreadsRun::ReconcileLegs() {
    if (!s.SignalPending || !s.LegsBound || (s.ReconcileRequest && !s.LegOrderPlaced) || legCount() < 1) return;
    const std::int32_t r = RecordCount;
    for (std::int32_t i = 1; i <= legCount(); ++i) {
        // A leg counts when it disagrees with its entry's position, while the entry trades and no
        // request of it is still on its way; a test that cannot be made counts nothing.
        const bool counts = test([&] {
            const SpreadLeg& leg = legAt(i);
            const TradeManagerEntry* e = legEntryOf(leg);
            if (e == nullptr) return false;
            const bool sideDiffers = leg.Side != e->NetSide;
            const bool enabled = leg.Enabled;
            const bool open = e->PositionOpen;
            const bool agrees = (!sideDiffers || !enabled) && (enabled || !open) &&
                                (leg.LegAction != kLegOrdersExit || !open);
            const bool suspect = !agrees || (enabled && open && e->OptionLegFlag && e->Quantity != e->NetQty) ||
                                 (p.aOptionButterflyStrikeReset != 0 && leg.ExitForShift);
            return suspect && !e->TradingStopped && e->ExitCause == ExitCauses::NoneYet && !legRequestPending(leg);
        });
        if (!counts) {
            s.ReconcileRequest = false;
            continue;
        }
        if (p.aOptionSpreadsType == 5 && !(s.SignalRecord + 1 == r || s.SignalRecord == r)) {
            // A pair strategy's older signal is not reconciled.
            s.ReconcileRequest = false;
            p.aOption_MultipleExOnSameTrend = 0;
            continue;
        }
        s.LegOrderPlaced = false;
        s.ReconcileRequest = true;
        p.aOption_MultipleExOnSameTrend = kLegOrdersTrue;
        break;
    }
    if (!s.ReconcileRequest) {
        s.LegOrderPlaced = false;
        s.ReconcileReported = false;
        return;
    }
    // Told once while the disagreement lasts.
    if (s.ReconcileReported) return;
    s.ReconcileReported = true;
    step([&] { c.logEvent(kLegOrdersReconcileText, static_cast<std::uint32_t>(c.settings().StopLossTextColor)); });
}

}  // namespace zentor
