/*
 * Runs one tick of automatic trading: the clock decides whether the tick is a due one, then
 * control passes through order handling, square-off, valuation and reconciliation, which signal
 * each other through flags and counts in the shared TradeManagerState. The order matters: the
 * order step reads the view-refresh flag before the valuation clears it, and a squared-off flag
 * that the reconciliation clears late in one tick makes a later due tick square that exchange off
 * again. Failures are swallowed step by step, so one failing call does not keep the later ones
 * from running.
 */
#include "trademanager/RobotTimer.h"

#include "base/EventLog.h"
#include "marketdata/MdlServerClock.h"
#include "platform/Basic.h"
#include "platform/Clock.h"
#include "settings_store/RobotSettings.h"
#include "trademanager/AutoSquareOff.h"
#include "trademanager/MdlTradeManagerProfitAndLoss.h"
#include "trademanager/OpenPositionEntries.h"
#include "trademanager/OrderPort.h"
#include "trademanager/Reconciliation.h"
#include "trademanager/TradeManagerEntry.h"
#include "trademanager/TradeManagerPorts.h"
#include "trademanager/TradeViewPort.h"

#include <exception>
#include <vector>

namespace zentor {

namespace {

// A step of the tick: its failure is ignored and the tick goes on with the next step.
template <typename Step>
void ignoringFailures(Step&& step) {
    // Wrap the smallest unit that may fail alone: whatever follows the throwing call inside the
    // same step is skipped as well. Exceptions not derived from std::exception still leave the
    // tick.
    try {
        step();
    } catch (const std::exception&) {
    }
}

double secondsOfDayNow(const Clock& clock) { return clock.now().time().msecsSinceStartOfDay() / 1000.0; }

// Semi-automatic trading gets the engine and the reconciliation too, whereas the square-off in
// Timer() asks for Automatic alone.
bool automatic(std::int32_t tradingType) {
    return tradingType == TradingTypes::Automatic || tradingType == TradingTypes::SemiAutomatic;
}

}  // namespace

// The two switches are kept as references and read afresh at each tick, so the variables behind
// them must outlive the timer.
RobotTimer::RobotTimer(const TradeManagerServices& services, RobotSettings& robot, OrderPort& orders,
                       TradeViewPort& view, const bool& appHalted, const bool& timingProbeOn)
    : services_(services),
      robot_(robot),
      orders_(orders),
      view_(view),
      appHalted_(appHalted),
      timingProbeOn_(timingProbeOn),
      engine_(services, robot, orders) {}

bool RobotTimer::DueTest(double secondsOfDay) {
    // Both sides are rounded to whole seconds, so the gate turns near the half second: at 36000.3
    // the tick is due and the tag becomes 36001, and the tick at 36000.8 rounds to 36001 and is
    // due again.
    const double next = basic::roundHalfEven(basic::leadingNumber(tag_));
    const double now = basic::roundHalfEven(secondsOfDay);
    // After midnight a tag of 86400 against a now of 0 is not due, but the tag becomes 1, so ticks
    // are lost for about a second and not for the whole day. A tag just one second ahead is left
    // as it is.
    const bool due = next <= now;
    // A clock that went back (midnight) re-arms the gate to the following second.
    if (next >= now + 2 || next <= now) tag_ = basic::numberToText(now + 1);
    return due;
}

void RobotTimer::Timer() {
    if (appHalted_) return;
    // Restores the former value instead of false, so a tick nested in another leaves the flag set
    // for the outer one, and an early exit or exception cannot leave it stuck.
    struct InTick {
        bool& on;
        bool was;
        explicit InTick(bool& flag) : on(flag), was(flag) { on = true; }
        ~InTick() { on = was; }
    } inTick(inTick_);
    const auto start = services_.clock.monotonic();
    const QDateTime now = services_.clock.now();
    // The first tick and a clock that went back have no usable distance to the last tick, so one
    // second is assumed.
    const qint64 sinceLastTickMs = lastTick_.isValid() && lastTick_ <= now ? lastTick_.msecsTo(now) : 1000;
    lastTick_ = now;
    const double secondsOfDay = secondsOfDayNow(services_.clock);
    const bool due = DueTest(secondsOfDay);
    TradeManagerState& state = services_.state;

    // A request runs the order step between due ticks as well, so a new order need not wait for
    // the next second.
    if (state.OrderProcessRequest || due) OrderStep();
    const double e1 = ElapsedSeconds(start);
    const double e2 = ElapsedSeconds(start) - e1;

    // An exit the square-off makes as its market is about to close goes to the broker in this tick:
    // the next may come after the close, when it is no longer sent, and the position is left open (a
    // position found in the last tick before the close, an order of it of unknown fate found filled).
    // The next tick is taken to come twice the clock's time since the last one from now, at most.
    if (due && state.TradingType == TradingTypes::Automatic && robot_.StopTimeOn == 1 && SquareOffStep() &&
        (MdlTradeManager::MarketClosesWithin(services_, QStringLiteral("NSE"), 2 * sinceLastTickMs) ||
         MdlTradeManager::MarketClosesWithin(services_, QStringLiteral("MCX"), 2 * sinceLastTickMs)))
        OrderStep();
    const double e3 = ElapsedSeconds(start) - e2;

    ViewAndValuationStep(due);
    // An entry held for its position after its chart closed goes once the position is flat, after
    // the valuation has booked its last trade into it.
    if (due) ignoringFailures([&] { FreeFlatChartlessEntries(state); });
    StatusBarStep();
    const double e4 = ElapsedSeconds(start) - e3;

    // The engine runs only when the trade service and the trading state agree, the same pairing
    // OrderStep uses. The reconciliation runs in either case, after the engine so that it sees a
    // day stop the engine has just set, and with the clock read again because the steps before it
    // take time.
    if (due && automatic(state.TradingType)) {
        const bool live = state.TradeServiceOn && state.TradingState == TradingStates::Live;
        const bool paper = !state.TradeServiceOn && state.TradingState == TradingStates::Paper;
        if (live || paper) ignoringFailures([&] { engine_.PLCalculations(); });
        ignoringFailures([&] { ReconciliationStep(secondsOfDayNow(services_.clock)); });
    }

    if (timingProbeOn_) {
        const auto figure = [](double seconds) {
            return basic::numberToText(basic::roundHalfEven(seconds, 4));
        };
        services_.statusBar.SetPanelText(1, QStringLiteral("INS:") + figure(e1) + QStringLiteral(" | NEST:") +
                                                figure(e2) + QStringLiteral(" | END:") + figure(e3) +
                                                QStringLiteral(" | PL:") + figure(e4) +
                                                QStringLiteral(" | TOT:") + figure(ElapsedSeconds(start)));
    }

    // Not tied to a due tick or to the trading type: a standing request is served on whichever
    // tick finds it.
    if (state.ReconcileRejectionRequest) {
        ignoringFailures([&] { MdlTradeManager::ProcessToReconcileRejection(services_); });
    }
}

// Only figures are refreshed here. Orders, the due gate and the booked P/L stay untouched, so the
// day's figure joins the new live sum with the booked sum of the last refresh.
void RobotTimer::FiguresWhileHeld() {
    if (!inTick_ || appHalted_) return;
    ignoringFailures([&] { MdlTradeManager::GetLiveNetPLDetails(services_, false, 0); });
    ignoringFailures([&] { services_.state.SetDayNetPL(); });
    StatusBarStep();
}

void RobotTimer::OrderStep() {
    TradeManagerState& state = services_.state;
    // Mode 0 means that service and state disagree, for example the service on while the state is
    // Paper: no order is executed then, and the request is still dropped below.
    std::int32_t mode = 0;
    if (state.TradeServiceOn && state.TradingState == TradingStates::Live) {
        mode = PendingModes::Live;
    } else if (!state.TradeServiceOn && state.TradingState == TradingStates::Paper) {
        mode = PendingModes::Paper;
    }
    if (mode != 0) {
        // A pass may wait in a box or a broker call while another tick comes in; that inner tick
        // finds the flag set and skips the pass. The flag is cleared after a failed pass too,
        // because the failure is swallowed first.
        if (!state.OrderProcessBusy) {
            state.OrderProcessBusy = true;
            ignoringFailures([&] { orders_.PendingOrderExecute(mode); });
            state.OrderProcessBusy = false;
        }
        // Reads the refresh flag without clearing it; ViewAndValuationStep clears it later in the
        // same tick.
        if (state.TradeViewRefreshRequest) ignoringFailures([&] { orders_.SyncOrderTransitions(); });
    }
    state.OrderProcessRequest = false;
}

bool RobotTimer::SquareOffStep() {
    bool queued = false;
    PerExchange<bool>& squaredOff = services_.state.SquaredOffFlags;
    // Stop times are compared with the services' second of the day, while the due gate reads the
    // program clock. The stop second itself already counts, and NFO shares the stop time of NSE.
    const int serverSecond = services_.SecondOfDay();
    const bool nseDue = serverSecond >= dt::secondsOfDay(robot_.NseStopTime);
    const bool mcxDue = serverSecond >= dt::secondsOfDay(robot_.McxStopTime);
    // Collects the exchanges past their stop time whose square-off is not done, before the steps
    // below get a chance to change the flags.
    std::vector<MdlTradeManager::StopTimeOf> ending;
    if (nseDue && !squaredOff.Nse) ending.push_back({QStringLiteral("NSE"), robot_.NseStopTime});
    if (nseDue && !squaredOff.Nfo) ending.push_back({QStringLiteral("NFO"), robot_.NseStopTime});
    if (mcxDue && !squaredOff.Mcx) ending.push_back({QStringLiteral("MCX"), robot_.McxStopTime});
    ignoringFailures([&] { MdlTradeManager::TellSignalsEndAtStopTime(services_, ending); });
    // A square-off done names again what it left at the broker once that has changed.
    const auto step = [&](bool done, dt::OleDate stop, const QString& exchange) {
        ignoringFailures([&] {
            if (done) {
                MdlTradeManager::RetellLeftAtBroker(services_, orders_, exchange);
            } else {
                // The call stands left of the "||" on purpose: the other way round, an exit queued
                // for NSE would keep NFO and MCX from being squared off in this tick.
                queued = MdlTradeManager::SquareOffExchange(services_, orders_, stop, exchange) || queued;
            }
        });
    };
    if (nseDue) {
        step(squaredOff.Nse, robot_.NseStopTime, QStringLiteral("NSE"));
        step(squaredOff.Nfo, robot_.NseStopTime, QStringLiteral("NFO"));
    }
    if (mcxDue) step(squaredOff.Mcx, robot_.McxStopTime, QStringLiteral("MCX"));
    return queued;
}

void RobotTimer::ViewAndValuationStep(bool due) {
    TradeManagerState& state = services_.state;
    const auto dayNetPL = [&] { state.SetDayNetPL(); };
    if (state.TradeViewRefreshRequest) {
        // Cleared before the loading, so a request raised while the view loads survives to the
        // next tick.
        state.TradeViewRefreshRequest = false;
        ignoringFailures([&] {
            const QString tab = view_.SelectedTradeManagerTab();
            if (tab == QLatin1String("OrderBook")) {
                view_.Load_OrderBooks(0);
            } else if (tab == QLatin1String("NetPositions")) {
                view_.Load_NetPositions(0);
            } else if (tab == QLatin1String("PLReports")) {
                view_.Load_PLReports();
            } else {
                view_.RefreshOnTimer();
            }
        });
        // The live and the booked sums are both renewed before the day's figure, which is built
        // from them. The due branch renews the live sum alone, as booked trades are reread only on
        // a refresh request.
        ignoringFailures([&] { MdlTradeManager::GetLiveNetPLDetails(services_, false, 0); });
        ignoringFailures([&] {
            const auto rows = orders_.RealisedRows();
            MdlTradeManager::GetFixedNetPLDetails(services_, rows);
        });
        ignoringFailures(dayNetPL);
    } else if (due) {
        ignoringFailures([&] { MdlTradeManager::GetLiveNetPLDetails(services_, false, 0); });
        ignoringFailures(dayNetPL);
    }
}

// Each panel is guarded separately, so a failing API limit query does not cost the P/L figures.
void RobotTimer::StatusBarStep() {
    const TradeManagerState& state = services_.state;
    ignoringFailures([&] { services_.statusBar.SetPanelState(11, 4, QString::number(state.LiveNetPL)); });
    ignoringFailures([&] { services_.statusBar.SetPanelState(12, 6, QString::number(state.DayNetPL)); });
    ignoringFailures([&] { services_.statusBar.SetPanelState(13, 11, orders_.GetApiLimitStatus(1)); });
}

void RobotTimer::ReconciliationStep(double secondsOfDay) {
    TradeManagerState& state = services_.state;
    const PerExchange<std::int32_t>& open = state.OpenPositionCounts;
    PerExchange<bool>& squaredOff = state.SquaredOffFlags;
    const bool stoppedWithPositions = secondsOfDay > state.ReconcileCheckTime && state.TradingSystemStopped &&
                                      state.ManagedPositionCount > 0;
    // An order still working after the square-off (one the broker has not confirmed cancelled, the
    // square-off's own exit not yet filled) keeps it going as an open position does.
    PerExchange<std::int32_t> working;
    // Counts entries, not orders: an entry with three working orders adds 1. Entries left at the
    // broker are passed over because no order may be placed for them now, so repeating the
    // square-off could not help, and an exchange the table does not know is not counted.
    for (std::int32_t i = 1; i <= state.upperBound(); ++i) {
        const TradeManagerEntry& e = state.at(i);
        if (e.WorkingOrders < 1 || PositionLeftAtBroker(state, e)) continue;
        if (std::int32_t* count = working.find(e.Exchange)) ++*count;
    }
    const bool squaredOffWithPositions =
        (squaredOff.Nse && (open.Nse > 0 || working.Nse > 0)) || (squaredOff.Nfo && (open.Nfo > 0 || working.Nfo > 0)) ||
        (squaredOff.Mcx && (open.Mcx > 0 || working.Mcx > 0));
    // Told once while positions remain: the restarts come every few seconds until none is left.
    if (state.ManagedPositionCount == 0 && open.Nse + open.Nfo + open.Mcx == 0 &&
        working.Nse + working.Nfo + working.Mcx == 0)
        state.ReconcileTold = false;
    if (!stoppedWithPositions && !squaredOffWithPositions) return;

    // Spaces out the restarts after a day stop: at second 55000 the check time becomes 55002, and
    // the test above needs a later moment than that. Restarts after a square-off do not wait for
    // it.
    state.ReconcileCheckTime = basic::toInt32(secondsOfDay + 2);
    state.TradingSystemStopped = false;
    // The view step of this tick has already run, so the next tick serves this request.
    state.TradeViewRefreshRequest = true;
    // Only exchanges with something left are opened again: with two NSE positions and nothing in
    // NFO, the NSE flag falls and the NFO flag stays, so NFO is not squared off anew.
    if (open.Nse > 0 || working.Nse > 0) squaredOff.Nse = false;
    if (open.Nfo > 0 || working.Nfo > 0) squaredOff.Nfo = false;
    if (open.Mcx > 0 || working.Mcx > 0) squaredOff.Mcx = false;
    if (state.ReconcileTold) return;
    state.ReconcileTold = true;
    services_.eventLog.LogEvent(
        QStringLiteral("The robotic system detected an unmanageable transaction, and now it's initiating the "
                       "automated reconciliation process"),
        static_cast<std::uint32_t>(robot_.StopLossTextColor));
}

// Uses the monotonic clock, so a change of the system time cannot distort the timings.
double RobotTimer::ElapsedSeconds(std::chrono::milliseconds start) const {
    return static_cast<double>((services_.clock.monotonic() - start).count()) / 1000.0;
}

}  // namespace zentor
