/*
 * Runs the band trend bar by bar and puts each new flip through two tests: which pattern the last
 * legs form, and whether the signal price lies in the part of the range that this pattern allows.
 * The run object updates the inner point and swing order right after a flip, because
 * DynamicLevelType reads both and DynamicFlipDecision then reads the level type it stored. All of
 * them work on the one DynamicBandState kept on the chart. The decision is left there as a pending
 * signal for the publish step that ends the bar.
 */
#include "strategies/variants/DynamicStrategyVariant2.h"

#include "strategies/variants/DynamicBandRun.h"

namespace zentor {

namespace {

namespace Kind = StrategySignalKind;

constexpr std::int32_t kDynVariant2Period = 6;
constexpr double kDynVariant2Factor = 1.0;

// Both ends belong to the range: with 1 to 3, tenth 3 passes and tenth 4 does not.
bool dynVariant2Within(std::int32_t tenth, std::int32_t from, std::int32_t to) { return tenth >= from && tenth <= to; }

class DynamicVariant2Run {
public:
    DynamicVariant2Run(VariantFrame& frame, DynamicBandState& state) : f(frame), s(state), band(frame, state) {}

    void run() {
        VariantSteps steps;
        steps.setUp = [this] { f.ensureSeries(kDynamicTrendSeries); };
        steps.reset = [this] { band.reset(kDynVariant2Period, kDynVariant2Factor); };
        steps.evaluate = [this](int r, int i) { evaluate(r, i); };
        steps.lastProcessed = &s.DynLastRecord;
        f.run(steps);
    }

private:
    void evaluate(int r, int i) {
        const DynamicBandBar b{r, f.rawHigh(r), f.rawLow(r), f.rawClose(r)};
        if (band.barStep(b)) {
            // An inner point is only meaningful against a swing range, so a newly set range starts
            // without one.
            if (band.swingFirst(b)) clearInner();
            band.trackExtremes(b);
            // Read before the flip, since afterFlip must judge the finished leg by the order that
            // held while it ran and then writes the new order itself.
            const std::int32_t orderBefore = s.DynSwingOrder;
            const DynamicBandFlip flip = band.flip(b);
            if (flip.flipped) afterFlip(flip, orderBefore);
            band.ratchet(b);
            if (band.swingSet() && s.DynNewSignal) {
                // No matching type keeps the type of the flip before.
                const QString type = DynamicLevelType(s);
                if (!type.isEmpty()) s.DynLevelType = type;
            }
            // Until a first flip has matched a type there is nothing to decide by, so such flips
            // leave neither mark nor pending signal.
            if (!s.DynLevelType.isEmpty() && s.DynNewSignal) decideAndMark(b);
        }
        band.seriesValue(b);
        band.publish(r, i, s.DynTrendState == 1 ? Kind::Buy : Kind::Sell);
        if (!f.lastRecordOnly) f.tradeSupport(r);
    }

    void clearInner() {
        s.DynInnerRecord = 0;
        s.DynInnerPrice = 0;
    }

    // The inner point from the finished leg, then the order of the swing range's ends.
    void afterFlip(const DynamicBandFlip& flip, std::int32_t orderBefore) {
        // A moved swing range makes the old inner point void. Otherwise the finished leg counts
        // only if it ran against the order of the range, and only the deepest one is kept: with
        // order 1 and an inner price of 104, a leg ending at 102 replaces it and one ending at 105
        // does not. Order 2 mirrors this with the highest leg.
        if (flip.swingMoved) {
            clearInner();
        } else if (flip.fromState == 2 && orderBefore == 1 &&
                   (s.DynInnerRecord == 0 || flip.legPrice < s.DynInnerPrice)) {
            s.DynInnerRecord = flip.legRecord;
            s.DynInnerPrice = flip.legPrice;
        } else if (flip.fromState == 1 && orderBefore == 2 &&
                   (s.DynInnerRecord == 0 || flip.legPrice > s.DynInnerPrice)) {
            s.DynInnerRecord = flip.legRecord;
            s.DynInnerPrice = flip.legPrice;
        }
        // Order 1 means the high is the later end, order 2 the low. When both ends lie on the same
        // record neither test fires and the earlier order stays.
        if (s.DynSwingHighRecord > s.DynSwingLowRecord) s.DynSwingOrder = 1;
        if (s.DynSwingHighRecord < s.DynSwingLowRecord) s.DynSwingOrder = 2;
        // Worked out again from the swing range as the flip left it, because the decision for 1LT1
        // and 3LT1 reads this tenth.
        s.DynStepSwing = DynamicBandTenth(s.DynSignalPrice, s.DynSwingLowPrice, s.DynSwingHighPrice);
    }

    void decideAndMark(const DynamicBandBar& b) {
        const bool up = s.DynTrendState == 1;
        const QString decision = DynamicFlipDecision(s, up);
        const QString& type = s.DynLevelType;
        if (decision == Kind::Buy) {
            band.mark(b.r, b.low, MarkerPicture::BtBuy, QStringLiteral("BUY|") + type);
        } else if (decision == Kind::Sell) {
            band.mark(b.r, b.high, MarkerPicture::BtSell, QStringLiteral("Sell|") + type);
        } else if (up) {
            // An avoided entry keeps the flip's side of the bar but takes an exit picture; the
            // pending signal is then EXIT, while evaluate still passes the trend's side to
            // publish.
            band.mark(b.r, b.low, MarkerPicture::ExitSell, QStringLiteral("Avd.Buy|") + type);
        } else {
            band.mark(b.r, b.high, MarkerPicture::ExitBuy, QStringLiteral("Avd.Sell|") + type);
        }
        s.DynPendingSignal = decision;
        s.DynPendingRecord = b.r;
        s.DynPendingFlag = 1;
    }

    VariantFrame& f;
    DynamicBandState& s;
    DynamicBandRun band;
};

}  // namespace

// The tests run from first to last and the first match wins, so their order is part of the
// definition. A flip whose swing ends are the last two leg extremes is 1LT1 even if an inner point
// exists.
QString DynamicLevelType(const DynamicBandState& s) {
    const std::int32_t inner = s.DynInnerRecord;
    const std::int32_t order = s.DynSwingOrder;
    const std::int32_t buy = s.DynPrevBuyRecord;
    const std::int32_t sell = s.DynPrevSellRecord;
    // Step 0 stands for no inner point; it lies outside both 1 to 2 and 9 to 10, so 1LT2 cannot
    // match without one.
    const std::int32_t innerStep = inner != 0 ? DynamicBandTenth(s.DynInnerPrice, s.DynSwingLowPrice, s.DynSwingHighPrice) : 0;
    if (s.DynSwingHighRecord == buy && s.DynSwingLowRecord == sell) return QStringLiteral("1LT1");
    // The tenths count up from the swing low. With order 1 the low is the older end, hence 1 to 2;
    // with order 2 it is the high, hence 9 to 10.
    if ((order == 1 && dynVariant2Within(innerStep, 1, 2)) || (order == 2 && dynVariant2Within(innerStep, 9, 10))) {
        return QStringLiteral("1LT2");
    }
    if (inner == 0) return QString();
    if ((order == 1 && sell > buy && inner == sell) || (order == 2 && buy > sell && inner == buy)) {
        return QStringLiteral("2LT1");
    }
    if ((order == 1 && buy > sell && inner == sell) || (order == 2 && sell > buy && inner == buy)) {
        return QStringLiteral("3LT1");
    }
    // What is left here is an inner point equal to one of the two leg extremes but on the side
    // that fits no type, for example order 1 with the inner point on the last buy record; that
    // gives the empty result below.
    if (inner != sell && inner != buy) return QStringLiteral("3LT2");
    return QString();
}

QString DynamicFlipDecision(const DynamicBandState& s, bool upFlip) {
    const QString& type = s.DynLevelType;
    const double price = s.DynSignalPrice;
    const double low = s.DynSwingLowPrice, high = s.DynSwingHighPrice, inner = s.DynInnerPrice;
    bool enter = false;
    if (type == QLatin1String("1LT1") || type == QLatin1String("3LT1")) {
        enter = upFlip ? dynVariant2Within(s.DynStepSwing, 1, 3) : dynVariant2Within(s.DynStepSwing, 8, 10);
    } else if (type == QLatin1String("1LT2")) {
        // Without an inner point the range has no end: the entry is avoided.
        enter = upFlip ? dynVariant2Within(DynamicBandTenth(price, low, inner), 1, 3)
                       : dynVariant2Within(DynamicBandTenth(price, inner, high), 8, 10);
    } else if (type == QLatin1String("2LT1")) {
        // Here the tenths are turned round: an up flip needs the price in the top four tenths
        // between inner point and high, a down flip in the bottom four between low and inner
        // point.
        enter = upFlip ? dynVariant2Within(DynamicBandTenth(price, inner, high), 7, 10)
                       : dynVariant2Within(DynamicBandTenth(price, low, inner), 1, 4);
    }
    // EXIT is the default, so 3LT2, which has no branch above, and an empty type end here as well.
    if (!enter) return StrategySignalKind::Exit;
    return upFlip ? StrategySignalKind::Buy : StrategySignalKind::Sell;
}

void DynamicStrategyVariant2(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
    DynamicBandState& s = c.state.Own<DynamicBandState>(VariantSlots::DynamicBand);
    const bool newest = lastRecordOnly && DynamicBandBuiltFor(s, kDynVariant2Period, kDynVariant2Factor);
    VariantFrame f(c, newest, asSignalSource,
                   DynamicBandShape(QStringLiteral("DynamicStrategyVariant2"), VariantSupport::BothModes));
    DynamicVariant2Run(f, s).run();
}

}  // namespace zentor
