/*
 * Looks for trades near the edges of the day's running high-low band, in two phases. As bars
 * complete, evaluate() resets the state on a new day, may enter a state against the band so far,
 * and then widens the band. After the loop of a newest-bar run, confirm() and mark() turn the
 * state into a signal while no position is open; otherwise follow() watches the price and end()
 * records the outcome. The phases share BandCodeState, where the code, target and stop set by
 * take() wait for later prices.
 */
#include "strategies/variants/BandCodeVariant.h"

#include "base/MdlCommFunction.h"
#include "marketdata/MdlServerClock.h"
#include "platform/Basic.h"
#include "platform/DateTime.h"
#include "settings_store/RobotSettings.h"
#include "trademanager/TradeManagerEntry.h"

#include <cmath>

namespace zentor {

namespace {

namespace Kind = StrategySignalKind;
namespace BCode = BandCodes;

constexpr std::int32_t kBandCodeRoundDown = 1;

struct BandCodeBar {
    double open = 0, high = 0, low = 0, close = 0;
};

class BandCodeRun {
public:
    BandCodeRun(VariantFrame& frame, BandCodeState& state) : f(frame), c(frame.c), s(state) {}

    void run() {
        VariantSteps steps;
        steps.setUp = [this] { f.goOn([this] { c.chart.Update(); }); };
        steps.reset = [this] { s = BandCodeState{}; };
        steps.evaluate = [this](int r, int i) { evaluate(r, i); };
        steps.afterLoop = [this] {
            if (!f.lastRecordOnly) return;
            if (!f.entry().PositionOpen) {
                confirm();
                mark();
            } else {
                follow();
            }
        };
        steps.lastProcessed = &s.sBC_LastRecord;
        f.run(steps);
    }

private:
    double roundDown(double price) const {
        return MdlCommFunction::RoundToTickSize(price, s.sBC_TickClass, kBandCodeRoundDown);
    }

    // Completed bar r, evaluated at loop index i (r = i on a full run, i - 1 on a newest-bar run).
    void evaluate(int r, int i) {
        const BandCodeBar bar{f.rawOpen(r), f.rawHigh(r), f.rawLow(r), f.rawClose(r)};
        if (r == 1 || f.dayOf(r) != f.dayOf(r - 1)) newDay(i, bar.close);
        // A bar without a price, or with four equal prices, keeps the direction of the bar before.
        // Open and close at 100 with a high of 101 set it to 0, which enters no state.
        if (bar.close > 0) {
            if (bar.open > bar.close) {
                s.sBC_CandleDir = -1;
            } else if (bar.open < bar.close) {
                s.sBC_CandleDir = 1;
            } else if (bar.high != bar.low) {
                s.sBC_CandleDir = 0;
            }
        }
        if (f.lastRecordOnly) {
            // A state that opened no position lapses one bar after its entry.
            if (i - s.sBC_CodeRecord == 2 && !s.sBC_Code.isEmpty() && !f.entry().PositionOpen) {
                s.sBC_Signal.clear();
                s.sBC_Code.clear();
            }
            // Bars caught up before the last index start no state, since confirm() needs the price
            // that follows the entry.
            if (i == f.count() && mayEnter(r, bar)) enter(r, bar);
        }
        widenBand(bar);
    }

    // Drops everything the day before left, including the outcome, so a failure opens the breakout
    // states for its own day only. The last record survives because the frame holds a pointer to
    // it, and the direction because a bar without movement keeps the earlier one.
    void newDay(int i, double firstClose) {
        f.signal.StockTrend.clear();
        f.signal.CurrentSignal.clear();
        f.signal.CurrentSignalRecord = i;
        const std::int32_t lastRecord = s.sBC_LastRecord;
        const std::int32_t direction = s.sBC_CandleDir;
        s = BandCodeState{};
        s.sBC_LastRecord = lastRecord;
        s.sBC_CandleDir = direction;
        const BandCodeTolerance t = BandCodeToleranceFor(f.entry().Exchange, firstClose);
        s.sBC_TickClass = t.tickClass;
        s.sBC_Tolerance = t.tolerance;
    }

    // The day's first bar cannot enter, as the band range is still 0. A code in place also bars
    // entry, so one state ends or lapses before the next begins.
    bool mayEnter(int r, const BandCodeBar& bar) const {
        if (f.entry().PositionOpen || !(bar.close > 0) || !(s.sBC_BandRange > 0)) return false;
        if (!s.sBC_Code.isEmpty() || !(s.sBC_BandRange > s.sBC_Tolerance)) return false;
        const double today = dt::datePart(c.window.services().serverClock.ServerClock());
        return f.dayOf(r) == today;
    }

    // The first band state whose condition holds, against the band as it stood before bar r.
    void enter(int r, const BandCodeBar& bar) {
        const double cl = bar.close;
        const int dir = s.sBC_CandleDir;
        const bool afterFailure = s.sBC_Outcome == BCode::WithinFailure;
        // The breakout's distance: the failed trade's move and a tenth of the band.
        const double reach =
            basic::roundHalfEven(std::abs(s.sBC_PrevSignalClose - s.sBC_ExitClose) + 0.1 * s.sBC_BandRange, 1);
        // With a band of 100 to 110 and before tick rounding, the buy zone is 100 to 102.36 and
        // the sell zone 107.64 to 110, edges excluded. A rising bar closing at 101 takes target
        // 103.82 and stop 100.
        if (dir == 1 && s.sBC_BandLow < cl && cl < s.sBC_Level236L) {
            take(BCode::WithinBandBottomBuy, Kind::Buy, r, s.sBC_Level382L, s.sBC_BandLow);
        } else if (dir == -1 && s.sBC_Level236H < cl && cl < s.sBC_BandHigh) {
            take(BCode::WithinBandTopSell, Kind::Sell, r, s.sBC_Level382H, s.sBC_BandHigh);
        } else if (afterFailure && dir == 1 && bar.high > s.sBC_BandHigh) {
            // A failed trade marked at 200 and ended at 197.5, with a band range of 12, gives a
            // reach of 2.5 + 1.2 = 3.7, so a breakout buy closing at 206 aims at 209.7.
            take(BCode::OutOfBandBuy, Kind::Buy, r, cl + reach, s.sBC_ExtremeClose);
        } else if (afterFailure && dir == -1 && bar.low < s.sBC_BandLow) {
            take(BCode::OutOfBandSell, Kind::Sell, r, cl - reach, s.sBC_ExtremeClose);
        }
    }

    // Publishing "EXIT" lets mark() repeat a side that is already the trend. Target and stop are
    // copied now because the band keeps widening and mark() resets the extreme close.
    void take(const QString& code, const QString& side, int r, double target, double stop) {
        s.sBC_Signal = side;
        f.signal.CurrentSignal = Kind::Exit;
        s.sBC_Code = code;
        s.sBC_CodeRecord = r;
        s.sBC_Target = target;
        s.sBC_StopLoss = stop;
    }

    void widenBand(const BandCodeBar& bar) {
        // Both edges at 0 mean the day has no bar yet; its first bar must set them outright, as a
        // low of 100 would not pass the test against 0.
        if (s.sBC_BandHigh == 0 && s.sBC_BandLow == 0) {
            s.sBC_BandHigh = bar.high;
            s.sBC_BandLow = bar.low;
        } else {
            if (bar.high > s.sBC_BandHigh) s.sBC_BandHigh = bar.high;
            if (bar.low < s.sBC_BandLow) s.sBC_BandLow = bar.low;
        }
        const double range = s.sBC_BandHigh - s.sBC_BandLow;
        s.sBC_BandRange = range;
        s.sBC_Level236H = roundDown(s.sBC_BandHigh - 0.236 * range);
        s.sBC_Level382H = roundDown(s.sBC_BandHigh - 0.382 * range);
        s.sBC_Level382L = roundDown(s.sBC_BandLow + 0.382 * range);
        s.sBC_Level236L = roundDown(s.sBC_BandLow + 0.236 * range);
    }

    // The last price confirms the state into its signal, or leaves none. A breakout confirms only
    // against the last completed bar the loop evaluated (in this call or, on a later tick of the
    // same bar, an earlier one); a price of 0 confirms nothing.
    void confirm() {
        const QString& code = s.sBC_Code;
        const bool within = code == BCode::WithinBandBottomBuy || code == BCode::WithinBandTopSell;
        const bool outOf = code == BCode::OutOfBandBuy || code == BCode::OutOfBandSell;
        if (!within && !outOf) return;
        const int n = f.count();
        const double last = f.rawClose(n);
        QString side;
        if (last > 0 && within && n > 1) {
            const double before = f.rawClose(n - 1);
            if (code == BCode::WithinBandBottomBuy && last > before && last > s.sBC_BandLow && last < s.sBC_Level236L)
                side = Kind::Buy;
            if (code == BCode::WithinBandTopSell && last < before && last > s.sBC_Level236H && last < s.sBC_BandHigh)
                side = Kind::Sell;
        }
        // The last processed index is one past the bar it evaluated, so index 41 stands for bar
        // 40.
        const int evaluated = s.sBC_LastRecord - 1;
        if (last > 0 && outOf && evaluated >= 1) {
            if (code == BCode::OutOfBandBuy && last > f.rawHigh(evaluated)) side = Kind::Buy;
            if (code == BCode::OutOfBandSell && last < f.rawLow(evaluated)) side = Kind::Sell;
        }
        // An unconfirmed state loses its signal but keeps its code, so a later tick can still
        // confirm it.
        s.sBC_Signal = side;
    }

    void mark() {
        const QString side = s.sBC_Signal;
        if (side != Kind::Buy && side != Kind::Sell) return;
        const ChartSignalState& sig = f.signal;
        // confirm() may set the same side again on later ticks; this test stops a second mark
        // unless "EXIT" was published in between.
        if (sig.StockTrend == side && sig.CurrentSignal != Kind::Exit) return;
        const bool buy = side == Kind::Buy;
        const int n = f.count();
        const double open = f.rawOpen(n);
        f.goOn([&] {
            f.markNumbered(side, open, n, buy ? MarkerPicture::BtBuy : MarkerPicture::BtSell,
                           f.markText(buy ? QStringLiteral("Buy ") : QStringLiteral("Sell "), open, n, MarkDate::Open) +
                               QStringLiteral("\r\n"));
        });
        f.setSignal(side, n);
        f.signal.MultipleExOnSameTrend = true;
        s.sBC_Signal.clear();
        s.sBC_SignalClose = f.rawClose(n);
        // follow() takes 0 as not yet set. A breakout stop taken from the old extreme is already
        // in sBC_StopLoss.
        s.sBC_ExtremeClose = 0;
        TradeManagerEntry& e = f.entry();
        e.PLMode = EntryPLModes::TradeManager;
        const RobotSettings& rs = c.settings();
        if (rs.OrderRiskOn) {
            e.StopLossModified = true;
            e.StopLossPrice = s.sBC_StopLoss;
        }
        if (rs.OrderProfitOn) {
            e.TargetModified = true;
            e.TargetPrice = s.sBC_Target;
        }
    }

    // The open position's state, followed by the last price to its target or stop loss.
    void follow() {
        const RobotSettings& rs = c.settings();
        if (!rs.OrderRiskOn || !rs.OrderProfitOn) return;
        const QString& code = s.sBC_Code;
        const bool buy = code == BCode::WithinBandBottomBuy || code == BCode::OutOfBandBuy;
        const bool sell = code == BCode::WithinBandTopSell || code == BCode::OutOfBandSell;
        if (!buy && !sell) return;
        const double last = f.rawClose(f.count());
        // A missing price reaches neither the target nor the stop.
        if (!(last > 0)) return;
        const bool within = code == BCode::WithinBandBottomBuy || code == BCode::WithinBandTopSell;
        if (s.sBC_ExtremeClose == 0 || (buy ? last > s.sBC_ExtremeClose : last < s.sBC_ExtremeClose))
            s.sBC_ExtremeClose = last;
        // Both tests include equality: a buy with target 103.82 and stop 100 succeeds at 103.82
        // and fails at 100.
        if (buy ? last >= s.sBC_Target : last <= s.sBC_Target) {
            end(within ? BCode::WithinSuccess : BCode::OutOfSuccess, last);
        } else if (buy ? last <= s.sBC_StopLoss : last >= s.sBC_StopLoss) {
            end(within ? BCode::WithinFailure : BCode::OutOfFailure, last);
        }
    }

    // With the code cleared, follow() returns early while the entry still shows the position, so a
    // trade is ended once. The prices kept here feed the reach of a breakout state.
    void end(const QString& outcome, double last) {
        s.sBC_Outcome = outcome;
        s.sBC_Code.clear();
        s.sBC_ExitClose = last;
        s.sBC_PrevSignalClose = s.sBC_SignalClose;
    }

    VariantFrame& f;
    StrategyChart& c;
    BandCodeState& s;
};

}  // namespace

BandCodeState& BandCodeStateOf(ChartStrategyState& state) { return state.Own<BandCodeState>(VariantSlots::BandCode); }

// Upper limits are inclusive. On MCX a first close of 400 gives class 1 and 400 * 0.004 = 1.6;
// elsewhere 2000 gives class 2 and 2000 * 0.005 = 10, before rounding down to the tick.
BandCodeTolerance BandCodeToleranceFor(const QString& exchange, double firstClose) {
    const double cl = firstClose;
    BandCodeTolerance t;
    double share = 0;
    if (exchange == QLatin1String("MCX")) {
        if (cl <= 500) {
            t.tickClass = 1;
            share = 0.004;
        } else if (cl <= 1000) {
            t.tickClass = 2;
            share = 0.006;
        } else {
            t.tickClass = 4;
            share = 0.008;
        }
    } else if (cl <= 300) {
        t.tickClass = 1;
        share = 0.01;
    } else if (cl <= 500) {
        t.tickClass = 2;
        share = 0.009;
    } else if (cl <= 1000) {
        t.tickClass = 2;
        share = 0.007;
    } else if (cl <= 5000) {
        t.tickClass = 2;
        share = 0.005;
    } else if (cl <= 10000) {
        t.tickClass = 3;
        share = 0.005;
    } else {
        t.tickClass = 4;
        share = 0.003;
    }
    t.tolerance = MdlCommFunction::RoundToTickSize(cl * share, t.tickClass, kBandCodeRoundDown);
    return t;
}

void BandCodeStrategyVariant(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
    VariantFrame f(c, lastRecordOnly, asSignalSource, CompletedBarsShape(QStringLiteral("BandCodeStrategyVariant")));
    BandCodeRun(f, BandCodeStateOf(c.state)).run();
}

}  // namespace zentor
