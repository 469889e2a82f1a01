/*
 * Groups bars into runs of one colour and uses the last finished run's high and low as a band to
 * trade against. For each completed bar, bandStep() updates the runs first; on a newest-bar run
 * arm() may then choose a side with a stop, and trailStop() may move the stop of an open position.
 * After the loop, signalStep() turns an armed side into a mark, and manageStop() writes the first
 * stop once the position is open and watches for the exit. The armed side, its stop and the count
 * of stop writes tie these steps together.
 */
#include "strategies/variants/BandInOutVariant.h"

#include "marketdata/MdlServerClock.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "platform/DateTime.h"
#include "settings_store/RobotSettings.h"
#include "strategies/variants/VariantFrame.h"
#include "trademanager/TradeManagerEntry.h"

#include <algorithm>

namespace zentor {

namespace {

namespace Kind = StrategySignalKind;

// The signs let bandStep() detect opposite colours by a product of -1; a bar with open = close
// makes the product 0.
int bandIODirection(double open, double close) { return close > open ? 1 : (close < open ? -1 : 0); }

// A stop the entry may carry: above 0 and on the loss side of `reference` (below it for a BUY,
// above it for a SELL). Any other level would close the position the moment it is written.
bool bandIOStopFits(const QString& side, double stop, double reference) {
    if (stop <= 0) return false;
    return side == Kind::Buy ? stop < reference : stop > reference;
}

class BandInOutRun {
public:
    BandInOutRun(VariantFrame& frame, BandInOutState& state) : f(frame), c(frame.c), s(state) {}

    void run() {
        VariantSteps steps;
        steps.reset = [this] { s = BandInOutState{}; };
        steps.evaluate = [this](int r, int) { evaluate(r); };
        steps.afterLoop = [this] {
            if (!f.lastRecordOnly) return;
            signalStep();
            manageStop();
        };
        steps.lastProcessed = &s.sBandIO_LstRcrd;
        f.run(steps);
    }

private:
    // Completed bar r (the current bar), read against the bar before it.
    void evaluate(int r) {
        // The first bar has no bar before it to compare with, so it starts the first run by
        // itself.
        if (!f.lastRecordOnly && r == 1) {
            s.sBandIO_RunStart = 1;
            s.sBandIO_RunHigh = f.rawHigh(1);
            s.sBandIO_RunLow = f.rawLow(1);
            s.sBandIO_CurDir = bandIODirection(f.rawOpen(1), f.rawClose(1));
            return;
        }
        const int p = r - 1;
        if (f.rawClose(r) > 0 && f.rawClose(p) > 0) bandStep(r, p);
        if (!f.lastRecordOnly) return;
        arm(r, p);
        trailStop();
    }

    void bandStep(int r, int p) {
        s.sBandIO_CurDir = bandIODirection(f.rawOpen(r), f.rawClose(r));
        s.sBandIO_PrevDir = bandIODirection(f.rawOpen(p), f.rawClose(p));
        const double high = f.rawHigh(r);
        const double low = f.rawLow(r);
        if (s.sBandIO_CurDir == s.sBandIO_PrevDir) {
            // The trailing level stays one new high behind. After a bar with high 105 and low 101,
            // a high of 108 with low 104 sets TrailBuy to 101, and a further high sets it to 104.
            // A bar that makes no new high leaves it alone; falling runs mirror this with
            // TrailSell.
            if (high > s.sBandIO_RunHigh) {
                s.sBandIO_TrailBuy = s.sBandIO_LowAtHigh;
                s.sBandIO_RunHigh = high;
                s.sBandIO_LowAtHigh = low;
            }
            if (low < s.sBandIO_RunLow) {
                s.sBandIO_TrailSell = s.sBandIO_HighAtLow;
                s.sBandIO_RunLow = low;
                s.sBandIO_HighAtLow = high;
            }
            return;
        }
        // Only a rising and a falling bar side by side change the colour; a bar with open = close
        // starts no run.
        if (s.sBandIO_CurDir * s.sBandIO_PrevDir != -1) return;
        // The finished run must be copied before its fields are overwritten, as it becomes the
        // band that arm() reads for this same bar.
        s.sBandIO_PrevRunStart = s.sBandIO_RunStart;
        s.sBandIO_PrevRunEnd = p;
        s.sBandIO_PrevRunHigh = s.sBandIO_RunHigh;
        s.sBandIO_PrevRunLow = s.sBandIO_RunLow;
        s.sBandIO_RunStart = r;
        s.sBandIO_RunHigh = high;
        s.sBandIO_RunLow = low;
        s.sBandIO_LowAtHigh = low;
        s.sBandIO_HighAtLow = high;
        // A level of 0 means that the new run has no trailing stop yet, which trailStop() tests
        // for.
        s.sBandIO_TrailBuy = 0;
        s.sBandIO_TrailSell = 0;
        // A side armed in the old run lapses here while no stop write is counted; with one
        // counted, the side stays.
        if (!s.sBandIO_Pos.isEmpty() && s.sBandIO_StopWrites == 0) s.sBandIO_Pos.clear();
    }

    // Publishing "EXIT" lets signalStep() mark the same side again even if it is still the trend.
    void armSide(const QString& side, double stop) {
        s.sBandIO_Pos = side;
        s.sBandIO_Stop = stop;
        f.signal.CurrentSignal = Kind::Exit;
    }

    // Arming, on bars of the server's trading day only.
    void arm(int r, int p) {
        if (!s.sBandIO_Pos.isEmpty()) return;
        const double today = dt::datePart(c.window.services().serverClock.ServerClock());
        if (f.dayOf(r) != today || f.dayOf(p) != today) return;
        const double close = f.rawClose(r);
        const double h = s.sBandIO_PrevRunHigh;
        const double l = s.sBandIO_PrevRunLow;
        const int age = r - s.sBandIO_RunStart;
        const int dir = s.sBandIO_CurDir;
        if (s.sBandIO_ExitResult == -1) {
            // After an exit against the signal only the re-entry zone arms.
            if (age > 5 || close < s.sBandIO_ReentryHigh || close > s.sBandIO_ReentryLow) return;
            if (dir == 1) armSide(Kind::Buy, s.sBandIO_ReentryHigh);
            if (dir == -1) armSide(Kind::Sell, s.sBandIO_ReentryLow);
            return;
        }
        // The band's width in percent of the close cannot be taken against a close of 0.
        if (close == 0) throw BasicError::divisionByZero();
        // A band of 200 to 200.5 at a close of 200.8 is about 0.25 percent wide, so it counts as
        // narrow.
        const bool narrow = (h - l) / close * 100 < 0.3;
        const bool inside = l < close && close < h;
        // The run needs at least four bars, since both its ends are counted: records 10 to 13 give
        // 3.
        const bool longBand = s.sBandIO_PrevRunEnd - s.sBandIO_PrevRunStart >= 3;
        if (!narrow && inside && longBand) {
            // The position is 0 at the top and 1 at the bottom. In a band of 100 to 110, a falling
            // close at 107 gives 0.3 and arms a SELL with stop 110; a rising close at 103 gives
            // 0.7 and arms a BUY with stop 100. Between 0.4 and 0.6 nothing is armed. The strict
            // inside test keeps the divisor above 0.
            const double position = basic::roundHalfEven((h - close) / (h - l), 2);
            if (position <= 0.4 && dir == -1) armSide(Kind::Sell, h);
            if (position >= 0.6 && dir == 1) armSide(Kind::Buy, l);
            return;
        }
        // A narrow band is traded on a close outside it, at most five bars after the run began. A
        // rising close at 200.8 over a band of 200 to 200.5 arms a BUY with stop 200.5.
        if (!narrow || age > 5 || inside) return;
        if (dir == 1) armSide(Kind::Buy, h);
        if (dir == -1) armSide(Kind::Sell, l);
    }

    bool managing(double last) {
        return f.entry().PositionOpen && c.settings().OrderRiskOn && last > 0;
    }

    void writeStop() {
        TradeManagerEntry& e = f.entry();
        e.StopLossModified = true;
        e.StopLossPrice = s.sBandIO_Stop;
    }

    // The stop follows the run's swings while the position is open.
    void trailStop() {
        const int m = f.count();
        if (!managing(f.rawClose(m - 1))) return;
        const QString& trend = f.signal.StockTrend;
        const bool buy = trend == Kind::Buy;
        if (!buy && trend != Kind::Sell) return;
        f.entry().PLMode = EntryPLModes::TradeManager;
        const double level = buy ? s.sBandIO_TrailBuy : s.sBandIO_TrailSell;
        // The first stop must already be written by manageStop(), the latest bar must have the
        // trend's colour, and an unchanged level is not written again.
        if (s.sBandIO_Pos != trend || level == 0 || s.sBandIO_CurDir != (buy ? 1 : -1) ||
            s.sBandIO_StopWrites == 0 || level == s.sBandIO_Stop) {
            return;
        }
        if (!bandIOStopFits(trend, level, f.rawClose(m))) return;
        s.sBandIO_Stop = level;
        writeStop();
        s.sBandIO_StopWrites = basic::checkedAdd32(s.sBandIO_StopWrites, 1);
    }

    // An armed side becomes a signal when the newest price moves past the last completed close.
    void signalStep() {
        if (f.entry().PositionOpen) return;
        const int m = f.count();
        const double live = f.rawClose(m);
        const double last = f.rawClose(m - 1);
        const ChartSignalState& sig = f.signal;
        QString side;
        if (s.sBandIO_Pos == Kind::Buy && !(sig.StockTrend == Kind::Buy && sig.CurrentSignal != Kind::Exit) &&
            live > last) {
            side = Kind::Buy;
        } else if (s.sBandIO_Pos == Kind::Sell &&
                   !(sig.StockTrend == Kind::Sell && sig.CurrentSignal != Kind::Exit) && live < last) {
            side = Kind::Sell;
        }
        if (side.isEmpty()) return;
        const bool buy = side == Kind::Buy;
        const double open = f.rawOpen(m);
        f.goOn([&] {
            f.markNumbered(side, open, m, buy ? MarkerPicture::BtBuy : MarkerPicture::BtSell,
                           f.markText(buy ? QStringLiteral("Buy ") : QStringLiteral("Sell "), open, m,
                                      MarkDate::Open) +
                               QStringLiteral("\r\n"));
        });
        f.setSignal(side, m);
        f.signal.MultipleExOnSameTrend = true;
        s.sBandIO_EntryPrice = live;
        // Zero tells manageStop() that this trade still needs its first stop.
        s.sBandIO_StopWrites = 0;
    }

    // The stop is written once the position is open; a price past it is the strategy's exit.
    void manageStop() {
        const int m = f.count();
        const double live = f.rawClose(m);
        if (!managing(f.rawClose(m - 1))) return;
        const QString& trend = f.signal.StockTrend;
        const bool buy = trend == Kind::Buy;
        if (!buy && trend != Kind::Sell) return;
        f.entry().PLMode = EntryPLModes::TradeManager;
        // The stop is checked against the entry price, not the live one. With entry 101, stop 100
        // and a live price of 99.8 it is still written, and the exit test below then fires on the
        // same tick.
        if (s.sBandIO_Pos == trend && s.sBandIO_StopWrites == 0 &&
            bandIOStopFits(trend, s.sBandIO_Stop, s.sBandIO_EntryPrice)) {
            writeStop();
            s.sBandIO_StopWrites = 1;
        }
        // Without a stop in the entry there is nothing to exit at.
        if (s.sBandIO_StopWrites == 0) return;
        const bool exit = buy ? live < s.sBandIO_Stop : live > s.sBandIO_Stop;
        if (!exit) return;
        // With the side cleared, trailStop() no longer moves the stop and arm() may choose a side
        // again.
        s.sBandIO_Pos.clear();
        s.sBandIO_ReentryHigh = std::max(s.sBandIO_PrevRunHigh, s.sBandIO_RunHigh);
        s.sBandIO_ReentryLow = std::min(s.sBandIO_PrevRunLow, s.sBandIO_RunLow);
        // An exit at the entry price counts as against the signal.
        const bool against = buy ? s.sBandIO_EntryPrice >= live : s.sBandIO_EntryPrice <= live;
        s.sBandIO_ExitResult = against ? -1 : 1;
    }

    VariantFrame& f;
    StrategyChart& c;
    BandInOutState& s;
};

}  // namespace

void BandInOutStrategyVariant(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
    VariantFrame f(c, lastRecordOnly, asSignalSource, CompletedBarsShape(QStringLiteral("BandInOutStrategyVariant")));
    BandInOutRun(f, c.state.Own<BandInOutState>(VariantSlots::BandInOut)).run();
}

}  // namespace zentor
