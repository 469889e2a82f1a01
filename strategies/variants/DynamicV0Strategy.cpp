/*
 * Computes a trend line from an average true range and marks the turns of the trend. For each bar,
 * evaluate takes the prices of the bar before it, updates the average, lets bands test for a flip
 * and move the levels, appends one point to the line and then calls markFlip. The results are kept
 * in SuperTrendState, which belongs to the chart's state, so a later run carries on from the last
 * one. Bars have to come in ascending order without omissions, because the average and the bands
 * build on their own former values.
 */
#include "strategies/variants/DynamicV0Strategy.h"

#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "strategies/trend/SuperTrendPlus.h"
#include "strategies/variants/DynamicAtrParameters.h"
#include "strategies/variants/VariantFrame.h"

#include <cmath>

namespace zentor {

namespace {

namespace Kind = StrategySignalKind;

const QString kDynV0Series = QStringLiteral("Supertrend +");

double dynV0Round(double value) { return basic::roundHalfEven(value, 2); }

class DynamicV0Run {
public:
    DynamicV0Run(VariantFrame& frame, SuperTrendState& st, DynamicAtrParameters& p)
        : f(frame), c(frame.c), st(st), p(p) {}

    void run() {
        VariantSteps steps;
        steps.setUp = [this] { series(); };
        steps.reset = [this] { reset(); };
        steps.evaluate = [this](int r, int) { evaluate(r); };
        steps.lastProcessed = &st.SuperTrendLastRecord;
        f.run(steps);
    }

private:
    // The line series, added and styled once when the price panel does not carry it.
    void series() {
        if (c.chart.GetPanelBySeriesName(kDynV0Series) == 0) return;
        c.chart.AddSeries(kDynV0Series, FrameObjects::kSeries, 0);
        c.chart.ObjectSelectable(FrameObjects::kSeries, kDynV0Series, false);
        c.chart.SetSeriesColor(kDynV0Series, 0xFFFF);
        c.chart.SetDisplaySwitches(kDynV0Series, true);
        // Colours hold red in the lowest byte: the line is yellow, its rising parts green and its
        // falling parts red.
        c.chart.SeriesUpDownColors(kDynV0Series, 0xFF00, 0xFF);
        c.chart.SetSeriesWeight(kDynV0Series, 2);
    }

    // Zero and empty are working marks here, not just blanks: a zero average restarts the summing,
    // a zero band is filled from the next bar, and an empty direction lets the first flip go
    // either way.
    void reset() {
        st.SuperTrendLastRecord = 0;
        st.SuperTrendFlipRecord = 0;
        st.SuperTrendValue = 0;
        st.SuperTrendSignalPending = 0;
        st.SuperTrendATR = 0;
        st.SuperTrendTrueRange = 0;
        st.SuperTrendRangeSum = 0;
        st.SuperTrendUpperBand = 0;
        st.SuperTrendLowerBand = 0;
        st.SuperTrendDirection.clear();
        p.sDyn_ATRPeriod = DynamicAtrParameters::kPeriod;
        p.sDyn_ATRMultiplier = DynamicAtrParameters::kMultiplier;
    }

    void evaluate(int i) {
        const std::int32_t period = p.sDyn_ATRPeriod;
        // Checked before a member changes, because the period divides both forms of the average
        // below.
        if (period <= 0) throw BasicError::divisionByZero();
        const double m = p.sDyn_ATRMultiplier;
        // Index 1 has no bar before it and index 2 has no earlier close, so the missing prices are
        // set to 0 instead of being read from records that do not exist.
        const double h = i > 1 ? f.priceHigh(i - 1) : 0;
        const double l = i > 1 ? f.priceLow(i - 1) : 0;
        const double cl = i > 1 ? f.priceClose(i - 1) : 0;
        const double cp = i > 2 ? f.priceClose(i - 2) : 0;

        // True range; a previous close that is not positive is missing.
        if (cp > 0) {
            const double d1 = dynV0Round(std::fabs(h - cp));
            const double d2 = dynV0Round(std::fabs(l - cp));
            st.SuperTrendTrueRange = d1 < d2 ? d2 : d1;
        }
        // The result is the largest of three distances. With high 105, low 101 and previous close
        // 100 they are 5, 1 and 4, so the true range is 5: the jump from the old close counts, not
        // only the bar's own height.
        if (st.SuperTrendTrueRange < dynV0Round(h - l)) st.SuperTrendTrueRange = dynV0Round(h - l);

        // Wilder average: the true ranges are summed until bar P forms the first average.
        if (st.SuperTrendATR == 0) {
            st.SuperTrendRangeSum = dynV0Round(st.SuperTrendRangeSum + st.SuperTrendTrueRange);
            // With the default period of 21 the first average appears at i = 21. An average that
            // rounds to 0.00 still reads as missing, so the summing goes on.
            if (i >= period) st.SuperTrendATR = dynV0Round(std::fabs(st.SuperTrendRangeSum / period));
        } else {
            // With period 21, an average of 4.00 and a true range of 8.20, this gives (20 * 4.00 +
            // 8.20) / 21 = 4.20.
            st.SuperTrendATR =
                dynV0Round(std::fabs((period - 1) * st.SuperTrendATR + st.SuperTrendTrueRange) / period);
        }

        // The point is placed at record i although its value comes from the bar before.
        const double date = c.chart.GetJDate(f.close, i);
        if (st.SuperTrendATR > 0) {
            bands(i, h, l, cl, m);
            // Until a first flip sets a direction, the line follows the previous close even though
            // the bands already exist.
            double value = cl;
            if (st.SuperTrendDirection == Kind::Buy) {
                value = st.SuperTrendLowerBand;
            } else if (st.SuperTrendDirection == Kind::Sell) {
                value = st.SuperTrendUpperBand;
            } else {
                st.SuperTrendValue = cl;
            }
            c.chart.AppendValue(kDynV0Series, date, value);
        } else {
            c.chart.AppendValue(kDynV0Series, date, cl);
            st.SuperTrendValue = cl;
        }

        markFlip(i);
        // A flip is this bar's: one whose mark was not drawn does not block the flips after it.
        st.SuperTrendSignalPending = 0;
    }

    void bands(int i, double h, double l, double cl, double m) {
        const double mid = (h + l) / 2;
        const double atr = st.SuperTrendATR;
        // For a bar from 101 to 105 with an average of 4 and a multiplier of 1.5, the middle is
        // 103 and the bands are 109 and 97.
        const double bu = dynV0Round(atr * m + mid);
        const double bl = dynV0Round(mid - atr * m);
        if (st.SuperTrendUpperBand == 0) st.SuperTrendUpperBand = bu;
        if (st.SuperTrendLowerBand == 0) st.SuperTrendLowerBand = bl;
        // Both bands move together. While the trend's own band holds, the opposite one holds too,
        // and a flip starts both afresh from the current bar.
        const auto take = [&] {
            st.SuperTrendUpperBand = bu;
            st.SuperTrendLowerBand = bl;
        };
        // The flip compares with the bands as they stood before this bar's band step.
        if (st.SuperTrendSignalPending == 0) {
            // The comparison is strict, so a close exactly on the band does not turn the trend.
            // Testing for "not Buy" also admits the empty direction at the start.
            if (st.SuperTrendDirection != Kind::Buy && cl > st.SuperTrendUpperBand) {
                flip(Kind::Buy, i);
                take();
                st.SuperTrendValue = st.SuperTrendLowerBand;
            } else if (st.SuperTrendDirection != Kind::Sell && cl < st.SuperTrendLowerBand) {
                flip(Kind::Sell, i);
                take();
                st.SuperTrendValue = st.SuperTrendUpperBand;
            }
        }
        // In a BUY trend the lower band only rises, in a SELL trend the upper band only falls.
        if (st.SuperTrendDirection == Kind::Buy && st.SuperTrendLowerBand < bl) {
            take();
            st.SuperTrendValue = st.SuperTrendLowerBand;
        } else if (st.SuperTrendDirection == Kind::Sell && st.SuperTrendUpperBand > bu) {
            take();
            st.SuperTrendValue = st.SuperTrendUpperBand;
        }
    }

    void flip(const QString& side, int i) {
        st.SuperTrendDirection = side;
        st.SuperTrendSignalPending = 1;
        st.SuperTrendFlipRecord = i;
    }

    void markFlip(int i) {
        if (st.SuperTrendSignalPending != 1 || st.SuperTrendFlipRecord != i) return;
        const QString& side = st.SuperTrendDirection;
        if (side != Kind::Buy && side != Kind::Sell) return;
        // Returning here leaves the flip pending; evaluate clears it right after this call.
        if (f.signal.StockTrend == side) return;
        st.SuperTrendSignalPending = 0;
        const double price = side == Kind::Buy ? f.priceLow(i) : f.priceHigh(i);
        f.goOn([&] { f.markSignal(side, price, i); });
        // Kept outside goOn so that the signal is published even when the mark cannot be drawn. It
        // also has to follow the StockTrend test above, which needs the chart's earlier side.
        f.setSignal(side, i);
    }

    VariantFrame& f;
    StrategyChart& c;
    SuperTrendState& st;
    DynamicAtrParameters& p;
};

VariantShape dynamicV0Shape() {
    VariantShape shape;
    shape.logLabel = QStringLiteral("DynamicV0Strategy");
    shape.minimumRecords = 14;
    // The average is recursive, so a bar left out between two newest-bar runs would shift every
    // later value.
    shape.newestCatchesUp = true;
    shape.loopSupport = VariantSupport::FullRunOnly;
    shape.afterSupport = VariantSupport::BothModes;
    shape.closing.linesOnlyInSystemPL = true;
    return shape;
}

}  // namespace

void DynamicV0Strategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
    VariantFrame f(c, lastRecordOnly, asSignalSource, dynamicV0Shape());
    // The run object only holds references and ends with this statement; what must last between
    // calls is in the chart's state.
    DynamicV0Run(f, c.state.Own<SuperTrendState>(kSuperTrendStrategyId), DynamicAtrParametersOf(c.state)).run();
}

}  // namespace zentor
