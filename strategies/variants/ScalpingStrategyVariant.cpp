/*
 * Puts each bar through two calculations: the swing legs, which supply the L1: and L2: lines, and
 * the band step, which supplies the two Scalping lines and works on the signal that is marked
 * last. Both read the same raw prices, and the new-day flag the legs use is kept in the band
 * state. The frame drives the bars through the callbacks set in run().
 */
#include "strategies/variants/ScalpingStrategyVariant.h"

#include "strategies/framework/CandleHelpers.h"
#include "strategies/swing/ZivazeraZaz.h"
#include "strategies/variants/ScalpingSwingLegs.h"
#include "strategies/variants/VariantFrame.h"

namespace zentor {

namespace {

// The names must match the series references at the end of ScalpingVariantRun, through which
// evaluate() appends.
constexpr VariantSeries kScalpingVariantSeries[] = {
    {"Scalping-Up", 65535, 65280, 255},
    {"Scalping-Down", 16777215, 255, 65280},
    {"L1:", 16776960, 16776960, 16776960},
    {"L2:", 16711935, 16711935, 16711935},
};

class ScalpingVariantRun {
public:
    ScalpingVariantRun(VariantFrame& frame, ZivazeraZazState& band, ScalpingSwingLegsState& legs)
        : f(frame), c(frame.c), z(band), legs_(legs) {}

    void run() {
        VariantSteps steps;
        steps.setUp = [this] {
            for (const VariantSeries& series : kScalpingVariantSeries) f.ensureSeries(series);
        };
        steps.reset = [this] {
            // Assigning in place keeps the address given as lastProcessed valid and also puts that
            // index back to its default.
            z = ZivazeraZazState{};
            legs_.reset();
        };
        steps.evaluate = [this](int r, int i) { evaluate(r, i); };
        steps.lastProcessed = &z.sScalp_LastIndex;
        f.run(steps);
    }

private:
    void evaluate(int r, int i) {
        SwingBar bar;
        bar.record = r;
        bar.open = f.rawOpen(r);
        bar.high = f.rawHigh(r);
        bar.low = f.rawLow(r);
        bar.close = f.rawClose(r);
        if (r > 1) bar.prevClose = f.rawClose(r - 1);
        // The flags need the days of three records, so records 1 and 2 leave them as they are;
        // bar.newDay is copied only afterwards.
        if (r > 2) UpdateDayFlags(f.dayOf(r), f.dayOf(r - 1), f.dayOf(r - 2), z.sScalp_NewDay, z.sScalp_DayOpening);
        bar.newDay = z.sScalp_NewDay;

        const double date = c.chart.GetJDate(f.close, r);
        UpdateScalpingSwing(legs_, bar);
        const auto [l1, l2] = ScalpingSwingLevels(legs_, bar);
        c.chart.AppendValue(l1Series_, date, l1);
        c.chart.AppendValue(l2Series_, date, l2);

        ScalpBandStep(z, f.signal, r, bar.open, bar.close);
        // A level of 0 counts as not formed, and the two lines get a value only as a pair.
        if (z.sScalp_LevelA != 0 && z.sScalp_LevelB != 0) {
            c.chart.AppendValue(upSeries_, date, z.sScalp_LevelA);
            c.chart.AppendValue(downSeries_, date, z.sScalp_LevelB);
        }
        ScalpMarkSignal(f, z, r, i, bar.high, bar.low);
    }

    VariantFrame& f;
    StrategyChart& c;
    ZivazeraZazState& z;
    ScalpingSwingLegsState& legs_;
    const ChartOperations::SeriesRef upSeries_{QStringLiteral("Scalping-Up")};
    const ChartOperations::SeriesRef downSeries_{QStringLiteral("Scalping-Down")};
    const ChartOperations::SeriesRef l1Series_{QStringLiteral("L1:")};
    const ChartOperations::SeriesRef l2Series_{QStringLiteral("L2:")};
};

VariantShape scalpingVariantShape() {
    VariantShape shape;
    shape.logLabel = QStringLiteral("ScalpingStrategyVariant");
    shape.records = VariantRecords::CompletedBars;
    shape.loopSupport = VariantSupport::FullRunOnly;
    shape.afterSupport = VariantSupport::BothModes;
    return shape;
}

}  // namespace

void ScalpingStrategyVariant(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
    VariantFrame f(c, lastRecordOnly, asSignalSource, scalpingVariantShape());
    // The band state sits under the ZivazeraZaz id, the legs under a slot of their own; both
    // outlive this call.
    ScalpingVariantRun(f, c.state.Own<ZivazeraZazState>(StrategyIds::ZivazeraZaz),
                       c.state.Own<ScalpingSwingLegsState>(VariantSlots::ScalpingSwingLegs))
        .run();
}

}  // namespace zentor
