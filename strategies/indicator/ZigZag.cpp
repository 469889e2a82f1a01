#include "strategies/indicator/ZigZag.h"

#include "chart/window/LiveRenko.h"
#include "platform/Basic.h"
#include "settings_store/RobotSettings.h"
#include "trademanager/TradeManagerEntry.h"

#include <algorithm>

namespace zentor {

namespace {

namespace Kind = StrategySignalKind;

const QString kZigZagUpper = QStringLiteral("ZigZag Upper");
const QString kZigZagAverage = QStringLiteral("ZigZag Average");
const QString kZigZagLower = QStringLiteral("ZigZag Lower");
const QString kPhaseContinue = QStringLiteral("CONTINUE");
const QString kPhaseReverse = QStringLiteral("REVERSE");
const QString kPhaseExit = QStringLiteral("EXIT");
const QString kPhaseExitSignal = QStringLiteral("EXIT-SIGNAL");
const QString kExitTarget = QStringLiteral("TGT");
const QString kExitStop = QStringLiteral("SL");

class ZigZagRun final : public indicator::IndicatorWalk {
public:
    ZigZagRun(StrategyChart& c, bool lastRecordOnly, ZigZagState& st)
        : IndicatorWalk(c, lastRecordOnly, st.walk, {QStringLiteral("Chart>>ZigZagStrategy... : "), 2, false}),
          st_(st) {}

private:
    void resetState() override {
        st_ = ZigZagState{};
        signal_.MultipleExOnSameTrend = false;
    }

    void readSettings() override {
        if (p_.ZigZagPeriod == 0)
            p_.ZigZagPeriod = wholeSetting(QStringLiteral("ZigZag"), QStringLiteral("ZigZag Periods"), QStringLiteral("12"));
    }

    void addSeries() override {
        lineSeries(kZigZagUpper, indicator::kWalkGreen, false);
        lineSeries(kZigZagAverage, indicator::kWalkYellow, true);
        lineSeries(kZigZagLower, indicator::kWalkRed, false);
    }

    ThroughBarLines throughBar() const { return {kZigZagUpper, kZigZagLower, kZigZagAverage}; }

    void prepare(int from) override {
        redrawClosedThroughBar(throughBar(), st_.Average);
        prepareChannel(st_.channel, p_.ZigZagPeriod, from);
    }

    // A record is judged once, complete: its first pass is the moment the record before it has
    // closed, whose final prices the rules then read, before the channel moves on to the new one.
    // The forming record is never judged, so a close it shows for a moment leaves no mark and no
    // order, and a full run and the newest-bar runs mark the same bars alike at any pace. A chart
    // whose strategy sees completed bricks only has no forming record: its newest is judged at once.
    void compute(int i) override {
        if (!newestComplete_) judge(i - 1);
        channelStep(i);
    }

    void channelStep(int i) {
        if (!(p_.ZigZagPeriod < i)) return;
        st_.PrevUpper = st_.Upper;
        st_.PrevLower = st_.Lower;
        st_.PrevAverage = st_.Average;
        double upper = 0;
        double lower = 0;
        channelBefore(st_.channel, i, upper, lower);
        st_.Upper = upper;
        st_.Lower = lower;
        st_.Average = round2((upper + lower) / 2);
    }

    // The closed record `r`: the rules and the signal stage, then its entry. Its marks stand on it;
    // the order manager, which acts on a signal of the newest record, is handed a signal of the
    // last closed record at the newest record, the bar its closing opened, by a newest-bar run and
    // a full run alike: a chart opened or reloaded in that bar holds the signal as the chart left
    // alone does.
    void judge(int r) {
        if (r < 1 || r <= st_.JudgedRecord) return;
        st_.JudgedRecord = r;
        const indicator::WalkBar bar = bar_;
        const indicator::WalkBar prev = prev_;
        readBars(r);
        const int count = chart_.RecordCount();
        stamp_ = r == (newestComplete_ ? count : count - 1) ? count : r;
        step([&] { rules(r); });
        step([&] { emitJudged(r); });
        bar_ = bar;
        prev_ = prev;
    }

    // Every pass over a record: before its channel is ready its lines run through the bar as it
    // stands (the average carried on is taken when it has closed); a completed brick is judged.
    void arm(int i) override {
        if (st_.Upper <= 0 || st_.Lower <= 0) {
            double moment = 0;
            drawThroughBar(i, throughBar(), moment);
        }
        if (newestComplete_) judge(i);
    }

    bool previousGreen() const { return prev_.open < prev_.close; }
    bool previousRed() const { return prev_.open > prev_.close; }

    void rules(int i) {
        if (st_.Upper <= 0 || st_.Lower <= 0) {
            // No channel yet: the next record's previous average is this bar's close.
            st_.Average = bar_.close;
            return;
        }
        if (walk_.SignalPending != 0) return;
        if (st_.PrevAverage < prev_.close) {
            bullish();
        } else if (st_.PrevAverage > prev_.close) {
            bearish();
        }
        if (st_.TrailLevel != 0) signalStage(i);
    }

    // 5 % of the previous channel's width, one decimal.
    double stopMargin() const { return basic::roundHalfEven((st_.PrevUpper - st_.PrevLower) / 100 * 5, 1); }

    void bullish() {
        const QString& side = walk_.SignalSide;
        const double c = bar_.close;
        if ((st_.Trend == Kind::Buy || side.isEmpty()) && st_.TrailLevel < c && previousGreen()) {
            st_.Phase = kPhaseContinue;
            st_.Trend = Kind::Buy;
            st_.TrailLevel = prev_.low;
            if (side.isEmpty()) {
                walk_.SignalSide = Kind::Buy;
                st_.ReverseArmed = true;
            }
            if (st_.PrevUpper <= c) st_.ReverseArmed = true;
            st_.TargetLevel = walk_.SignalSide == Kind::Sell ? st_.PrevLower : st_.PrevUpper;
            if (st_.TargetLevel < c || st_.TargetLevel < bar_.high) targetExit();
        } else if (previousRed() && st_.TrailLevel > c && st_.ReverseArmed &&
                   ((side == Kind::Buy && st_.Average < c) ||
                    (side == Kind::Sell && signal_.CurrentSignal == Kind::Exit))) {
            st_.Phase = kPhaseReverse;
            st_.Trend = Kind::Sell;
            st_.ReverseArmed = false;
            const double margin = stopMargin();
            st_.TargetLevel = std::min(st_.Lower, st_.PrevLower);
            st_.StopLevel = std::max(st_.Upper, st_.PrevUpper) - margin;
            reentryTest();
        } else if (side == Kind::Sell && st_.Trend == Kind::Sell && st_.StopLevel > 0 && st_.StopLevel < c) {
            st_.Phase = kPhaseExit;
            st_.Trend = Kind::Buy;
            st_.ReverseArmed = true;
            st_.TrailLevel = std::min(prev_.low, bar_.low);
            stopExit();
        }
    }

    void bearish() {
        const QString& side = walk_.SignalSide;
        const double c = bar_.close;
        if ((st_.Trend == Kind::Sell || side.isEmpty()) && st_.TrailLevel > c && previousRed()) {
            st_.Phase = kPhaseContinue;
            st_.Trend = Kind::Sell;
            st_.TrailLevel = prev_.high;
            if (side.isEmpty()) {
                walk_.SignalSide = Kind::Sell;
                st_.ReverseArmed = true;
            }
            if (st_.PrevLower >= c) st_.ReverseArmed = true;
            st_.TargetLevel = walk_.SignalSide == Kind::Buy ? st_.PrevUpper : st_.PrevLower;
            if (st_.TargetLevel > c || st_.TargetLevel > bar_.low) targetExit();
        } else if (previousGreen() && st_.TrailLevel < c && st_.ReverseArmed &&
                   ((side == Kind::Sell && st_.Average > c) ||
                    (side == Kind::Buy && signal_.CurrentSignal == Kind::Exit))) {
            st_.Phase = kPhaseReverse;
            st_.Trend = Kind::Buy;
            st_.ReverseArmed = false;
            const double margin = stopMargin();
            st_.TargetLevel = std::max(st_.Upper, st_.PrevUpper);
            st_.StopLevel = std::min(st_.Lower, st_.PrevLower) + margin;
            reentryTest();
        } else if (side == Kind::Buy && st_.Trend == Kind::Buy && st_.StopLevel > 0 && st_.StopLevel > c) {
            st_.Phase = kPhaseExit;
            st_.Trend = Kind::Sell;
            st_.ReverseArmed = true;
            st_.TrailLevel = std::max(prev_.high, bar_.high);
            stopExit();
        }
    }

    void targetExit() {
        st_.Phase = kPhaseExit;
        if (walk_.SignalSide == st_.Trend && signal_.CurrentSignal != Kind::Exit) {
            st_.LastExitSide = walk_.SignalSide;
            st_.LastExitKind = kExitTarget;
            st_.StopExitCount = 0;
        }
    }

    void stopExit() {
        if (st_.Trend != walk_.SignalSide && signal_.CurrentSignal != Kind::Exit) {
            st_.LastExitSide = walk_.SignalSide;
            st_.LastExitKind = kExitStop;
            ++st_.StopExitCount;
        }
    }

    // A reversal back to a side just stopped out gives an exit signal without order, except on
    // exactly the third stop exit since the last target exit.
    void reentryTest() {
        if (st_.Trend == st_.LastExitSide && st_.LastExitKind == kExitStop && st_.StopExitCount != 3)
            st_.Phase = kPhaseExitSignal;
    }

    void signalStage(int i) {
        for (const QString* side : {&Kind::Sell, &Kind::Buy}) {
            if (st_.Phase == kPhaseReverse && st_.Trend == *side &&
                !(walk_.SignalSide == *side && signal_.CurrentSignal == *side) && walk_.SignalRecord < i) {
                walk_.arm(*side, i);
                st_.MultipleEx = true;
                st_.Phase = kPhaseContinue;
                return;
            }
        }
        if (st_.Phase == kPhaseExitSignal && walk_.SignalRecord < i) {
            walk_.SignalSide = st_.Trend;
            walk_.SignalRecord = i;
            walk_.SignalPending = 0;
            st_.MultipleEx = false;
            st_.Phase = kPhaseExit;
            signal_.CurrentSignal = Kind::Exit;
            placeMarker(i, chart_.GetValue(c_.series(".high"), i), "\\Image\\IntSignal.bmp", "No Order ");
            return;
        }
        if (st_.Phase == kPhaseExit && signal_.CurrentSignal != Kind::Exit) {
            exitMarker(i);
            signal_.CurrentSignal = Kind::Exit;
            signal_.CurrentSignalRecord = stamp_;
            st_.SignalBar = i;
            return;
        }
        if (st_.SignalBar < i) signal_.MultipleExOnSameTrend = false;
    }

    void exitMarker(int i) {
        if (st_.Trend == walk_.SignalSide) {
            const bool buy = walk_.SignalSide == Kind::Buy;
            placeMarker(i, chart_.GetValue(c_.series(buy ? ".high" : ".low"), i), "\\Image\\ExitSellTGT.bmp",
                        "TGT Exit Order ");
        } else {
            placeMarker(i, chart_.GetValue(c_.series(".open"), i), "\\Image\\ExitBuyTGT.bmp", "SL Exit Order ");
        }
    }

    void plot(int /*i*/, double date) override {
        draw([&] { append(kZigZagUpper, date, st_.Upper); });
        draw([&] { append(kZigZagLower, date, st_.Lower); });
        draw([&] { append(kZigZagAverage, date, st_.Average); });
    }

    // The forming record is not judged: nothing to emit on it.
    void emit(int /*i*/) override {}

    // An entry marks the same side again while MultipleEx holds (a reverse entry).
    void emitJudged(int i) {
        if (walk_.SignalPending != 1 || walk_.SignalRecord != i) return;
        for (const QString* side : {&Kind::Buy, &Kind::Sell}) {
            if (walk_.SignalSide == *side && !(signal_.StockTrend == *side && !st_.MultipleEx)) {
                walk_.SignalPending = 0;
                enter(*side, i);
                signal_.CurrentSignalRecord = stamp_;
                st_.SignalBar = i;
                signal_.MultipleExOnSameTrend = st_.MultipleEx && !orderedAlready(*side);
                return;
            }
        }
    }

    // A full run hands the last closed bar's signal over again, in the bar the chart left alone
    // handed it over in: where the robot has ordered on it already (its entry took that record's
    // signal on that side), the order manager has cleared its leave to order on the same trend
    // again, and so does this run, or a reverse entry would be ordered twice.
    bool orderedAlready(const QString& side) const {
        if (lastRecordOnly_ || stamp_ != chart_.RecordCount()) return false;
        const std::int32_t id = c_.scrip().TradeManagerID;
        if (!c_.tradeManager().isEntryId(id)) return false;
        const TradeManagerEntry& e = c_.entry(id);
        return e.LastSignalBar == stamp_ && e.LastSignalSide == side;
    }

    // The midpoint, target and stop lines, whatever the trading type.
    void drawLines() override {
        const RobotSettings& rs = c_.settings();
        if (st_.Average > 0)
            draw([&] {
                DrawPriceLine(c_, kZigZagAverage, true, st_.PrevAverage, indicator::kWalkYellow, rs.DynamicTargetLineType);
            });
        draw([&] {
            DrawPriceLine(c_, kZigZagUpper, st_.TargetLevel > 0, st_.TargetLevel, rs.DynamicTargetLineColor,
                          rs.DynamicTargetLineType);
        });
        draw([&] {
            DrawPriceLine(c_, kZigZagLower, st_.StopLevel > 0, st_.StopLevel, rs.TrailingStopLossLineColor,
                          rs.TrailingStopLossLineType);
        });
    }

    ZigZagState& st_;
    const bool newestComplete_ = JudgesCompletedBricksOnly(c_.window);
    int stamp_ = 0;  // the record a signal of the record being judged is handed over at
};

}  // namespace

void ZigZagStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
    ZigZagRun(c, lastRecordOnly, c.state.Own<ZigZagState>(kZigZagStrategyId)).run(asSignalSource);
}

}  // namespace zentor
