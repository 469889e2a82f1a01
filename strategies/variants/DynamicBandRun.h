#pragma once

// What the two ATR-band dynamic variants share, written once: their members of the chart window
// and the steps of an evaluated bar up to the flip.
//
// Around every bar a band of `DynBandFactor` average true ranges (over `DynAtrPeriod` bars, seeded
// with the plain average of the first period's true ranges, then Wilder's smoothing, every value to
// two decimals with halves to even) lies on each side of the bar's midpoint. The band is first set
// when the average is, and stays until a close leaves it: that bar sets the swing range from the
// bars before it (the highest high and lowest low, two decimals away from zero, ties to the later
// bar) and flips the trend. From then on the band ratchets with the trend (up: its lower edge only
// rises; down: its upper edge only falls) and a close beyond the far edge flips it. Each flip closes
// a leg: the leg's extreme becomes the previous buy or sell extreme, and an extreme beyond the swing
// range moves the range to that leg and the one before. The signal price's tenth (0 outside, 1 to
// 10, the higher tenth on a boundary) is taken in the tracked range, the swing range and the range
// between the last two leg extremes; a range whose end is not set gives 0.
//
// Both variants evaluate completed bars only, each once, in order: a full run the bars before the
// forming one, a newest-bar run every bar completed since the run before (so the forming bar never
// adds a true range twice). A newest-bar run on members that this variant's full run did not build
// (a new window, or members the other variant built with its own period) builds them first.

#include "strategies/variants/VariantFrame.h"

#include <QString>
#include <cstdint>

namespace zentor {

// The members of a chart window that both variants use; a full run of either starts them afresh.
struct DynamicBandState final : StrategyMemory {
    std::int32_t DynLastRecord = 0;  // highest loop index already processed
    std::int32_t DynAtrPeriod = 0;   // 0 until a full run of a variant sets its own
    double DynBandFactor = 0;
    double DynTrueRange = 0;
    double DynAtr = 0;  // 0 until the period is complete
    double DynTrueRangeSum = 0;
    double DynUpperBand = 0;  // 0 = not set yet
    double DynLowerBand = 0;
    double DynTrendValue = 0;      // the value last given to "DynamicTrend"
    std::int32_t DynTrendState = 0;  // 0 no trend yet, 1 up, 2 down
    bool DynNewSignal = false;       // only on the bar of a flip
    // The extreme of the current leg: highest high since an up flip, lowest low since a down flip.
    std::int32_t DynSignalRecord = 0;
    double DynSignalPrice = 0;
    std::int32_t DynPrevBuyRecord = 0;  // the extreme of the last finished up leg
    double DynPrevBuyPrice = 0;
    std::int32_t DynPrevSellRecord = 0;  // the extreme of the last finished down leg
    double DynPrevSellPrice = 0;
    std::int32_t DynSwingHighRecord = 0;  // 0 = no swing range yet
    double DynSwingHighPrice = 0;
    std::int32_t DynSwingLowRecord = 0;
    double DynSwingLowPrice = 0;
    std::int32_t DynTrackHighRecord = 0;  // highest high since the swing range was first set
    double DynTrackHighPrice = 0;
    std::int32_t DynTrackLowRecord = 0;
    double DynTrackLowPrice = 0;
    // Tenths of the signal price at the last flip: tracked range, swing range, last two extremes.
    std::int32_t DynStepTrack = 0;
    std::int32_t DynStepSwing = 0;
    std::int32_t DynStepPrev = 0;
    bool DynNewDayBar = false;  // the evaluated bar lies on another date than the bar before
    QString DynPendingSignal;   // "BUY", "SELL", "EXIT" or empty
    std::int32_t DynPendingRecord = 0;
    std::int32_t DynPendingFlag = 0;  // 1 while the pending signal waits for publication
    // The second variant's inner swing point (record 0 = none), the order of the swing range's
    // ends (1 the high is the later, 2 the earlier) and the level type of its last classified flip.
    std::int32_t DynInnerRecord = 0;
    double DynInnerPrice = 0;
    std::int32_t DynSwingOrder = 0;
    QString DynLevelType;
};

// One evaluated bar.
struct DynamicBandBar {
    int r = 0;
    double high = 0, low = 0, close = 0;
};

// The flip of a bar, as the second variant needs to know it.
struct DynamicBandFlip {
    bool flipped = false;
    std::int32_t fromState = 0;  // the trend state before the flip
    // The finished leg's extreme (the signal extreme before the flip) and whether it lay beyond the
    // swing range, so that the range moved.
    std::int32_t legRecord = 0;
    double legPrice = 0;
    bool swingMoved = false;
};

// The tenth (1 to 10) of `price` between `low` and `high`, 0 outside; 0 too when an end of the range
// is not set (0), so that a missing level never places a price.
std::int32_t DynamicBandTenth(double price, double low, double high);

// The steps of one run of a variant over the shared members.
class DynamicBandRun {
public:
    DynamicBandRun(VariantFrame& frame, DynamicBandState& state);

    VariantFrame& f;
    StrategyChart& c;
    DynamicBandState& s;

    // Full run: every member afresh, with the variant's period and band factor.
    void reset(std::int32_t period, double factor);
    // The bar's prices, the true range, the average and the band candidates; false when the band is
    // not set yet (the steps up to the flip then do not run).
    bool barStep(const DynamicBandBar& b);
    // The swing range's first setting; true when it was set on this bar.
    bool swingFirst(const DynamicBandBar& b);
    void trackExtremes(const DynamicBandBar& b);
    DynamicBandFlip flip(const DynamicBandBar& b);
    void ratchet(const DynamicBandBar& b);
    // The value of "DynamicTrend" for the bar: the band edge behind the trend, the close before the
    // swing range is set; nothing is drawn for a value not above 0.
    void seriesValue(const DynamicBandBar& b);
    // The pending signal of bar r published as the chart's signal (r in a full run, the loop index
    // i in a newest-bar run), once, and only to a side the chart is not on already; `exitSide`
    // publishes a pending "EXIT" with that trend.
    void publish(int r, int i, const QString& exitSide = QString());
    // A mark under the next "USER" key; the signal stands when it cannot be drawn.
    void mark(int r, double price, MarkerPicture picture, const QString& text);

    bool bandsSet() const { return s.DynUpperBand != 0 && s.DynLowerBand != 0; }
    bool swingSet() const { return s.DynSwingHighRecord != 0 && s.DynSwingLowRecord != 0; }

private:
    double up_ = 0;  // the band candidates of the last bar with an average
    double dn_ = 0;
    const ChartOperations::SeriesRef trend_;
};

// The series both variants draw.
extern const VariantSeries kDynamicTrendSeries;

// The frame's shape of a variant over the shared run.
VariantShape DynamicBandShape(const QString& logLabel, VariantSupport afterSupport);

// Whether a run asked for the newest bar only may stay one: the members must have been built by a
// full run of the variant with this period and band factor.
bool DynamicBandBuiltFor(const DynamicBandState& s, std::int32_t period, double factor);

}  // namespace zentor
