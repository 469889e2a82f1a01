/*
 * Follows swing legs through completed bars and turns a settled leg into a BUY, SELL or EXIT, with
 * a target where one can be measured. evaluate() handles one bar: the legs advance first,
 * patternStep() then arms, advances or ends the pattern, and decide() reads both to choose the
 * signal, which is marked and published. Legs, pattern and last decision share one state object
 * kept with the chart, so bars must come in order, once each.
 */
#include "strategies/variants/DynamicPatternVariant.h"

#include "platform/Basic.h"
#include "strategies/framework/CandleHelpers.h"
#include "strategies/framework/PriceRounding.h"
#include "strategies/variants/VariantFrame.h"

#include <cmath>

namespace zentor {

namespace {

namespace Kind = StrategySignalKind;
namespace Trend = PatternLegTrends;

const VariantSeries kPtnTrend1{"DynamicTrend1", 65535, 65280, 255};
const VariantSeries kPtnTrend2{"DynamicTrend2", 16777215, 255, 65280};
const QString kPtnCrLf = QStringLiteral("\r\n");

double ptnRound(double value, int decimals) { return basic::roundHalfEven(value, decimals); }
QString ptnText(double value) { return basic::numberToText(value); }
double ptnSize(const PatternLeg& leg) { return std::fabs(leg.StartPrice - leg.ExtremePrice); }
// The tenth is counted up from low, so callers must pass the smaller price first, whichever way
// the leg runs.
std::int32_t ptnBand(double price, double low, double high) { return CandleHelpers::GetBandStepPosition(price, low, high); }

class DynamicPatternRun {
public:
    explicit DynamicPatternRun(VariantFrame& frame)
        : f(frame),
          c(frame.c),
          signal(frame.signal),
          s(frame.c.state.Own<DynamicPatternState>(VariantSlots::DynamicPattern)),
          trend1(QLatin1String(kPtnTrend1.name)),
          trend2(QLatin1String(kPtnTrend2.name)) {}

    void run() {
        VariantSteps steps;
        steps.setUp = [this] {
            f.ensureSeries(kPtnTrend1);
            f.ensureSeries(kPtnTrend2);
        };
        // Assigned in place, so that the reference s and the lastProcessed pointer below stay
        // valid through a reset.
        steps.reset = [this] { s = DynamicPatternState{}; };
        steps.evaluate = [this](int r, int i) { evaluate(r, i); };
        steps.lastProcessed = &s.PtnLastRecord;
        f.run(steps);
    }

private:
    const PatternLeg& leg() const { return s.legs.PtnLeg; }
    const PatternLeg& prev() const { return s.legs.PtnPrevLeg; }
    const PatternLeg& earlier() const { return s.legs.PtnEarlierLeg; }

    void evaluate(int r, int i) {
        const double o = f.rawOpen(r), h = f.rawHigh(r), l = f.rawLow(r), cl = f.rawClose(r);
        // With PtnSignalRecord back at 0, a leg that had its decision on the day before can get a
        // new one.
        if (r > 2 && f.dayOf(r) != f.dayOf(r - 1)) {
            s.PtnSignal.clear();
            s.PtnSignalRecord = 0;
            s.PtnTarget = 0;
        }
        // Comes first because patternStep() and decide() read the legs as this bar leaves them.
        s.legs.step(r, o, h, l, cl);
        const auto [level1, level2] = s.legs.levels(cl);
        const double date = c.chart.GetJDate(f.close, r);
        f.goOn([&] {
            c.chart.AppendValue(trend1, date, level1);
            c.chart.AppendValue(trend2, date, level2);
        });
        patternStep();
        QString message;
        const int newest = f.count();
        if (decide(r, message)) {
            markDecision(r, l, h, message);
            // The bar that has just closed publishes on the newest record, where the alert and the
            // order manager look; a bar caught up behind it publishes its own record.
            publish(f.lastRecordOnly && i == newest ? i : r);
        }
        // A bar caught up behind the newest gets the trade support a full run gives it, so that the
        // signal list takes its signal.
        if (f.lastRecordOnly && i < newest) f.tradeSupport(r);
    }

    // ---- The pattern over the last three legs
    void patternStep() {
        // Without an earlier leg there is no swing to watch. After that the pattern moves at most
        // one stage per bar: unarmed, pattern 1, possibly pattern 2, and back to unarmed.
        if (earlier().Trend == Trend::None) return;
        if (!s.PtnPatternOn) {
            arm();
            return;
        }
        const double x = prev().ExtremePrice;
        const double retrace = s.PtnPatternRetrace;
        const double extreme = s.PtnPatternExtreme;
        const bool up = s.PtnPatternTrend == Trend::Up;
        if (!s.PtnPatternTwo) {
            // Pattern 1 acts once the leg that started at the pull-back has become the previous leg.
            if (retrace != prev().StartPrice) return;
            // Example for an up pattern from 100 to 120 with a pull-back to 110: a next leg ending
            // at 118 opens pattern 2, one ending at 125 resolves the pattern.
            if (up ? x <= extreme : x >= extreme) {
                s.PtnPatternTwo = true;
                return;
            }
            resolve(up, x);
            disarm();
            return;
        }
        // Pattern 2 ends when a leg's extreme passes the pattern's extreme (resolved) or goes back
        // beyond the pull-back (broken); between the two it waits.
        if (up ? (x > extreme) : (x < extreme)) {
            resolve(up, x);
        } else if (up ? (x < retrace) : (x > retrace)) {
            s.PtnExtended = false;
        } else {
            return;
        }
        disarm();
        // disarm() leaves this flag alone; if it stayed set, the next armed pattern would start in
        // pattern 2.
        s.PtnPatternTwo = false;
    }

    // Takes the earlier leg as the swing and the previous leg's extreme as the pull-back, and arms
    // only if the pull-back was not too deep. After a leg from 100 to 110, a pull-back to 105
    // arms, while 101.5 lies in the second tenth and does not.
    void arm() {
        const PatternLeg& e = earlier();
        const double pull = prev().ExtremePrice;
        bool armed = false;
        if (e.Trend == Trend::Up) {
            armed = pull > e.StartPrice && ptnBand(pull, e.StartPrice, e.ExtremePrice) > 2;
        } else if (e.Trend == Trend::Down) {
            // Tenths still count from the low, so a deep pull-back has a high number: after a fall
            // from 110 to 100, 108.5 is in the ninth tenth and does not arm.
            armed = pull < e.StartPrice && ptnBand(pull, e.ExtremePrice, e.StartPrice) < 9;
        }
        if (!armed) return;
        s.PtnPatternOn = true;
        s.PtnPatternTrend = e.Trend;
        s.PtnPatternStart = e.StartPrice;
        s.PtnPatternExtreme = e.ExtremePrice;
        s.PtnPatternRetrace = pull;
        s.PtnExtended = false;
    }

    // The run from the pull-back to the new extreme x, measured against the pattern's swing (from
    // the pull-back to the pattern's extreme).
    void resolve(bool up, double x) {
        const double pull = s.PtnPatternRetrace;
        const double swing = up ? s.PtnPatternExtreme - pull : pull - s.PtnPatternExtreme;
        // Ratio and distance keep their old values when a run does not extend, so decide() has to
        // test this flag along with the ratio.
        s.PtnExtended = false;
        // Without a swing there is nothing to measure the run against.
        if (swing == 0) return;
        const double twice = ptnRound(2 * swing, 2);
        // With a pull-back at 110 and an extreme of 120 the swing is 10: x = 142 is a run of 32
        // and gives a ratio of 3.2, while x = 125 stays within twice the swing and does not
        // extend.
        if (up ? x > pull + twice : x < pull - twice) {
            const double run = up ? x - pull : pull - x;
            s.PtnExtended = true;
            s.PtnRatio = ptnRound(run / swing, 1);
            s.PtnDistance = ptnRound(run, 2);
        }
    }

    void disarm() {
        s.PtnPatternOn = false;
        s.PtnPatternTrend = 0;
        s.PtnPatternStart = 0;
        s.PtnPatternExtreme = 0;
        s.PtnPatternRetrace = 0;
    }

    // ---- The decision of a settled leg
    bool decide(int r, QString& message) {
        // No decision while the range is open, and none for a leg that began before the bar of the
        // last decision, so a running leg does not signal on bar after bar.
        if (s.legs.PtnRangeOpen || leg().StartRecord < s.PtnSignalRecord) return false;
        if (leg().Trend != Trend::Up && leg().Trend != Trend::Down) return false;
        const bool up = leg().Trend == Trend::Up;
        const QString side = up ? Kind::Buy : Kind::Sell;
        const QString word = up ? QStringLiteral("Buy") : QStringLiteral("Sell");
        const QString avoid = QStringLiteral("Avoid ") + word;
        const double from = prev().ExtremePrice;
        const QString m1 = ptnText(s.PtnPatternStart) + QStringLiteral(" | ") + ptnText(s.PtnPatternExtreme) +
                           QStringLiteral(" | ") + ptnText(s.PtnPatternRetrace);
        // Whether the current leg's extreme still lies inside the band towards the target.
        const auto inBand = [&] {
            // From 100 towards 120, an extreme of 115 is in the eighth tenth and passes; 117 is in
            // the ninth and fails, as does a price beyond the target, which gives 0.
            if (up) {
                const std::int32_t k = ptnBand(leg().ExtremePrice, from, s.PtnTarget);
                return k >= 1 && k <= 8;
            }
            // Counted from the target, so this is the same limit mirrored: from 100 towards 80, 83
            // is in the second tenth and fails.
            return ptnBand(leg().ExtremePrice, s.PtnTarget, from) >= 3;
        };
        // The stated return type makes a real QString; where Qt's string builder is enabled, a
        // deduced type would refer to temporaries that are gone.
        const auto tgt = [&]() -> QString { return QStringLiteral("Tgt-") + ptnText(s.PtnTarget); };
        const auto target = [&](double distance) { return up ? from + distance : from - distance; };

        QString kind;
        // The order sets the priority: a live pattern wins over an extended run, and that over the
        // measured move.
        if (s.PtnPatternOn && s.PtnPatternTwo) {
            kind = Kind::Exit;
            s.PtnTarget = 0;
            message = avoid + QStringLiteral("| In-Pattern2") + kPtnCrLf + m1;
        } else if (s.PtnPatternOn) {
            const double d = ptnSize(prev());
            // The target lies 1.75 times the previous leg away: a leg of 10 that ended at 100 puts
            // an up target at 117.5.
            s.PtnTarget = target(ptnRound(d + d * 0.75, 2));
            if (inBand()) {
                kind = side;
                message = word + QStringLiteral("| In-Pattern1") + kPtnCrLf + m1 + kPtnCrLf + tgt();
            } else {
                kind = Kind::Exit;
                message = avoid + QStringLiteral("| In-Pattern1| Target reached") + kPtnCrLf + m1 + kPtnCrLf + tgt();
                // Cleared only after the message, because tgt() reads PtnTarget when it is called.
                s.PtnTarget = 0;
            }
        } else if (s.PtnRatio >= 3 && s.PtnExtended) {
            // A run of 32 that ended at 142 gives the down leg after it a target of 142 - 12.8 =
            // 129.2.
            s.PtnTarget = ptnRound(target(s.PtnDistance * 0.4), 2);
            kind = side;
            message = word + QStringLiteral("| No Pattern") + kPtnCrLf + ptnText(s.PtnRatio) + QStringLiteral(" | ") +
                      ptnText(s.PtnDistance) + kPtnCrLf + tgt();
        } else if (ptnSize(prev()) >= ptnSize(earlier()) && earlier().ExtremeRecord != 0) {
            // The measured move: the earlier leg's size again from the previous leg's extreme.
            s.PtnTarget = target(ptnSize(earlier()));
            if (inBand()) {
                kind = side;
                message = word + QStringLiteral("| No Pattern") + kPtnCrLf + tgt();
            } else {
                kind = Kind::Exit;
                message = avoid + QStringLiteral("| No Pattern| Target reached") + kPtnCrLf + tgt();
                s.PtnTarget = 0;
            }
        } else {
            kind = side;
            s.PtnTarget = 0;
            message = word + QStringLiteral("| No Pattern| No Target");
        }
        s.PtnSignal = kind;
        s.PtnSignalRecord = r;
        return true;
    }

    // A BUY at the bar's low, a SELL at its high, each with a target mark when it has a target; an
    // EXIT that avoids a buy at the bar's high, one that avoids a sell at its low.
    void markDecision(int r, double low, double high, const QString& message) {
        const bool upLeg = leg().Trend == Trend::Up;
        f.goOn([&] {
            if (s.PtnSignal == Kind::Exit) {
                f.markNumbered(QStringLiteral("USER"), upLeg ? high : low, r,
                               upLeg ? MarkerPicture::ExitBuy : MarkerPicture::ExitSell, message);
                return;
            }
            const bool buy = s.PtnSignal == Kind::Buy;
            f.markNumbered(QStringLiteral("USER"), buy ? low : high, r, buy ? MarkerPicture::BtBuy : MarkerPicture::BtSell,
                           message);
            if (s.PtnTarget != 0) {
                f.markNumbered(QStringLiteral("USER"), s.PtnTarget, r, MarkerPicture::ExitBuyTGT, message);
            }
        });
    }

    void publish(int record) {
        // An EXIT changes only the current signal and leaves StockTrend on the side it had.
        if (s.PtnSignal != Kind::Exit) signal.StockTrend = s.PtnSignal;
        signal.CurrentSignal = s.PtnSignal;
        signal.CurrentSignalRecord = record;
    }

    VariantFrame& f;
    StrategyChart& c;
    ChartSignalState& signal;
    DynamicPatternState& s;
    const ChartOperations::SeriesRef trend1;
    const ChartOperations::SeriesRef trend2;
};

VariantShape dynamicPatternShape() {
    VariantShape shape;
    shape.logLabel = QStringLiteral("DynamicPatternStrategyVariant");
    shape.records = VariantRecords::CompletedBars;
    shape.newestCatchesUp = true;
    // These two settings go with evaluate(), which itself calls tradeSupport() for bars caught up
    // behind the newest; change them together.
    shape.loopSupport = VariantSupport::FullRunOnly;
    shape.afterSupport = VariantSupport::NewestOnly;
    return shape;
}

}  // namespace

void DynamicPatternStrategyVariant(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
    // Frame and run are built anew on each call; what must outlast the call is in the chart's
    // DynamicPatternState.
    VariantFrame frame(c, lastRecordOnly, asSignalSource, dynamicPatternShape());
    DynamicPatternRun(frame).run();
}

}  // namespace zentor
