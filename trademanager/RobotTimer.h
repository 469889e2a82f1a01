#pragma once

// The robot timer's tick (MDIMain.Timer_RoboTrade.Timer), the heartbeat of automatic trading. The
// main window calls Timer() every 500 ms while its robot timer is enabled; the tick runs, in this
// order: the order step, the square-off at the exchanges' stop times, the valuation and the
// trade-manager view, the freeing of the entries a closed chart left held for a position once it is
// flat, the status-bar counters, the per-second engine, the reconciliation that
// repeats a square-off while positions remain, the timing probe and the rejection reconciliation.
// Most of it runs once per whole second, on the first tick of the second (a due tick).

#include "trademanager/PLEngine.h"
#include "trademanager/TradeManagerServices.h"

#include <QDateTime>
#include <QString>
#include <chrono>
#include <cstdint>

namespace zentor {

class OrderPort;
class TradeViewPort;
struct RobotSettings;

class RobotTimer {
public:
    // `robot` is the same settings object as `services.settings`. `appHalted` (ShellState.AppHalted)
    // ends every tick at once; `timingProbeOn` (ShellState.RobotTimingTrace) writes the tick's
    // timings into status panel 1.
    RobotTimer(const TradeManagerServices& services, RobotSettings& robot, OrderPort& orders,
               TradeViewPort& view, const bool& appHalted, const bool& timingProbeOn);

    // One tick. Every step runs with its failures ignored: a failing call is skipped and the tick
    // goes on.
    void Timer();
    // While a box opened inside the tick waits for the trader, the tick's timer does not fire again
    // until it returns: the live P/L and the status bar's figures are kept up to date meanwhile by
    // another timer calling this. Nothing when no tick is under way.
    void FiguresWhileHeld();

    // The timer's `Tag`: the whole second since midnight from which the next due tick may happen;
    // empty at start (read as 0, so the first tick is due).
    const QString& Tag() const { return tag_; }
    void SetTag(const QString& tag) { tag_ = tag; }

    PLEngine& engine() { return engine_; }

private:
    bool DueTest(double secondsOfDay);
    void OrderStep();
    // True when the square-off queued an exit.
    bool SquareOffStep();
    void ViewAndValuationStep(bool due);
    void StatusBarStep();
    void ReconciliationStep(double secondsOfDay);
    double ElapsedSeconds(std::chrono::milliseconds start) const;

    TradeManagerServices services_;
    RobotSettings& robot_;
    OrderPort& orders_;
    TradeViewPort& view_;
    bool inTick_ = false;  // a tick is under way (and may be held by a box it opened)
    QDateTime lastTick_;   // the clock at the last tick's start
    const bool& appHalted_;
    const bool& timingProbeOn_;
    PLEngine engine_;
    QString tag_;
};

}  // namespace zentor
