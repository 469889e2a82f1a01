/*
 * Follows the band trend across the chart's bars and turns a trend change into one marked, pending
 * signal. The entry function fetches the band state kept on the chart, chooses between a full and
 * a newest-record run, and hands both to a run object. That object gives the frame its callbacks,
 * and evaluate then advances the shared state bar by bar, so a flip has to be marked before the
 * publish step of the same bar.
 */
#include "strategies/variants/DynamicStrategyVariant1.h"

#include "platform/Basic.h"
#include "strategies/framework/TradeSupport.h"
#include "strategies/variants/DynamicBandRun.h"

namespace zentor {

namespace {

namespace Kind = StrategySignalKind;

constexpr std::int32_t kDynVariant1Period = 21;
constexpr double kDynVariant1Factor = 1.5;

class DynamicVariant1Run {
public:
    DynamicVariant1Run(VariantFrame& frame, DynamicBandState& state) : f(frame), c(frame.c), s(state), band(frame, state) {}

    void run() {
        VariantSteps steps;
        steps.setUp = [this] { f.ensureSeries(kDynamicTrendSeries); };
        steps.reset = [this] { band.reset(kDynVariant1Period, kDynVariant1Factor); };
        steps.evaluate = [this](int r, int i) { evaluate(r, i); };
        steps.lastProcessed = &s.DynLastRecord;
        steps.afterSignalList = [this] { GetSwingLevels(c); };
        f.run(steps);
    }

private:
    void evaluate(int r, int i) {
        const DynamicBandBar b{r, f.rawHigh(r), f.rawLow(r), f.rawClose(r)};
        // A bar that barStep turns down leaves legs, flips and bands alone, yet its series value
        // and the publish step below still run.
        if (band.barStep(b)) {
            band.swingFirst(b);
            band.trackExtremes(b);
            band.flip(b);
            band.ratchet(b);
        }
        if (!c.state.DynamicTrendDebugRun) band.seriesValue(b);
        // A flip on a day's first bar changes the trend but is no signal.
        if (band.bandsSet() && band.swingSet() && s.DynNewSignal && !s.DynNewDayBar) markFlip(b);
        band.publish(r, i);
        // A newest-record run ends here, so the per-bar trade support and the swing drawing belong
        // to full runs.
        if (f.lastRecordOnly) return;
        f.tradeSupport(r, [this] { GetSwingLevels(c); });
        f.goOn([&] { DrawSwingLevelsAt(c, r); });
    }

    void markFlip(const DynamicBandBar& b) {
        const bool up = s.DynTrendState == 1;
        const QString bar = QStringLiteral("|");
        const QString text = (up ? QStringLiteral("ATBuy") : QStringLiteral("ATSell")) + QStringLiteral("\r\n") +
                             basic::numberToText(s.DynSwingHighPrice) + bar + basic::numberToText(s.DynSwingLowPrice) +
                             bar + QString::number(s.DynStepSwing) + bar + QString::number(s.DynStepTrack) + bar +
                             QString::number(s.DynStepPrev);
        band.mark(b.r, up ? b.low : b.high, up ? MarkerPicture::BtBuy : MarkerPicture::BtSell, text);
        // The signal is only parked in the state; evaluate calls publish straight after this
        // method.
        s.DynPendingSignal = up ? Kind::Buy : Kind::Sell;
        s.DynPendingRecord = b.r;
        s.DynPendingFlag = 1;
    }

    VariantFrame& f;
    StrategyChart& c;
    DynamicBandState& s;
    DynamicBandRun band;
};

}  // namespace

void DynamicStrategyVariant1(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
    DynamicBandState& s = c.state.Own<DynamicBandState>(VariantSlots::DynamicBand);
    // Variant 2 keeps its state in the same slot with period 6 and factor 1.0, so the short run is
    // taken only if the stored state was built with this variant's own numbers.
    const bool newest = lastRecordOnly && DynamicBandBuiltFor(s, kDynVariant1Period, kDynVariant1Factor);
    VariantFrame f(c, newest, asSignalSource,
                   DynamicBandShape(QStringLiteral("DynamicStrategyVariant1"), VariantSupport::NewestOnly));
    DynamicVariant1Run(f, s).run();
}

}  // namespace zentor
