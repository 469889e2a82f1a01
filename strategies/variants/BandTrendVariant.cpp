#include "strategies/variants/BandTrendVariant.h"

#include "platform/Basic.h"
#include "strategies/variants/BandExitVariant.h"
#include "strategies/variants/VariantFrame.h"

namespace zentor {

namespace {

const VariantSeries kBandTrendHigh{"BH", 16777215, 16777215, 16777215};
const VariantSeries kBandTrendLow{"BL", 16777215, 16777215, 16777215};
constexpr std::uint32_t kBandTrendLabelColour = 16777215;

QString bandTrendLabelKey(std::int32_t record) { return QStringLiteral("Dbw") + QString::number(record); }

class BandTrendRun {
public:
    BandTrendRun(VariantFrame& frame, BandTrendState& state)
        : f(frame),
          c(frame.c),
          s(state),
          bandHigh(QLatin1String(kBandTrendHigh.name)),
          bandLow(QLatin1String(kBandTrendLow.name)) {}

    void run() {
        VariantSteps steps;
        steps.setUp = [this] {
            f.ensureSeries(kBandTrendHigh);
            f.ensureSeries(kBandTrendLow);
        };
        steps.reset = [this] {
            s = BandTrendState{};
            PublishBandExit(f.signal);
        };
        steps.evaluate = [this](int r, int i) { evaluate(r, i); };
        // The forming bar carries the band as it stands, as a newest-bar run leaves it.
        steps.afterLoop = [this] {
            if (!f.lastRecordOnly && s.CurBarRecord != 0) appendBand(f.count());
        };
        steps.lastProcessed = &s.BandLastRecord;
        f.run(steps);
    }

private:
    void takeBar(int r, double high, double low) {
        s.CurBarOpen = f.rawOpen(r);
        s.CurBarHigh = high;
        s.CurBarLow = low;
        s.CurBarClose = f.rawClose(r);
        s.CurBarRecord = r;
    }

    void evaluate(int r, int i) {
        if (r > 1 && f.dayOf(r) != f.dayOf(r - 1)) {
            s.PrevDayClose = s.CurBarClose;
            s.DayFirstRecord = 0;
            PublishBandExit(f.signal);
        }
        const double high = f.rawHigh(r);
        const double low = f.rawLow(r);
        // The chart's first bar with a range starts the first day (its open as the close before).
        const bool chartStart = s.CurBarRecord == 0 && low != high;
        if (low != high) {
            takeBar(r, high, low);
            if (chartStart) s.PrevDayClose = s.CurBarOpen;
            if (s.DayFirstRecord == 0 || chartStart) s.DayFirstRecord = r;
        }
        // Until a bar has had a range there is no day and no band.
        if (s.CurBarRecord == 0) return;
        const bool changed = bandStep(s.CurBarRecord == r, chartStart);
        f.goOn([&] { draw(i); });
        if (changed) label();
    }

    // The day's range and the band for the last bar with a range; `fresh` when the evaluated bar is
    // that bar itself (a bar without a range repeats no day start), `chartStart` when it is the
    // chart's first bar with a range. True when the band changed.
    bool bandStep(bool fresh, bool chartStart) {
        const double o = s.CurBarOpen, h = s.CurBarHigh, l = s.CurBarLow, cl = s.CurBarClose;
        const bool dayStart = fresh && s.CurBarRecord == s.DayFirstRecord;
        bool changed = false;
        if (s.PrevDayHigh == 0 && s.PrevDayLow == 0) {
            if (chartStart) {
                s.DayHigh = s.BandHigh = h;
                s.DayLow = s.BandLow = l;
                if (cl > o) s.BandDirection = 1;
                if (cl < o) s.BandDirection = -1;
                return true;
            }
            if (dayStart) {
                rollDay(h, l);
                const double ph = s.PrevDayHigh, pl = s.PrevDayLow;
                if (s.DayHigh > ph && s.DayLow >= pl) {
                    s.BandHigh = s.DayHigh;
                    s.BandDirection = 1;
                } else if (s.DayLow < pl && s.DayHigh <= ph) {
                    s.BandLow = s.DayLow;
                    s.BandDirection = -1;
                } else if (s.DayHigh > ph && s.DayLow < pl) {
                    s.BandHigh = s.DayHigh;
                    s.BandLow = s.DayLow;
                } else {
                    s.BandHigh = ph;
                    s.BandLow = pl;
                }
                return true;
            }
            if (h > s.DayHigh) {
                s.DayHigh = h;
                s.BandDirection = 1;
                changed = true;
            }
            if (l < s.DayLow) {
                s.DayLow = l;
                s.BandDirection = -1;
                changed = true;
            }
            s.BandHigh = s.DayHigh;
            s.BandLow = s.DayLow;
            return changed;
        }
        // One of the closed day's two ends missing: nothing to band against.
        if (s.PrevDayHigh == 0 || s.PrevDayLow == 0) return false;
        if (dayStart) {
            // The side the closed day set keeps its end; the other snaps to that day's range.
            if (s.DayHigh == s.BandHigh) {
                s.BandLow = s.DayLow;
                changed = true;
            } else if (s.DayLow == s.BandLow) {
                s.BandHigh = s.DayHigh;
                changed = true;
            }
            rollDay(h, l);
        } else {
            if (h > s.DayHigh) s.DayHigh = h;
            if (l < s.DayLow) s.DayLow = l;
        }
        if (s.DayHigh > s.BandHigh) {
            s.BandHigh = s.DayHigh;
            s.BandDirection = 1;
            changed = true;
        }
        if (s.DayLow < s.BandLow) {
            s.BandLow = s.DayLow;
            s.BandDirection = -1;
            changed = true;
        }
        return changed;
    }

    // The new day's range starts at its first bar with a range, widened to the previous close.
    void rollDay(double h, double l) {
        s.PrevDayHigh = s.DayHigh;
        s.PrevDayLow = s.DayLow;
        s.DayHigh = h;
        s.DayLow = l;
        if (l > s.PrevDayClose) s.DayLow = s.PrevDayClose;
        if (h < s.PrevDayClose) s.DayHigh = s.PrevDayClose;
    }

    void appendBand(int record) {
        const double date = c.chart.GetJDate(f.close, record);
        c.chart.AppendValue(bandHigh, date, s.BandHigh);
        c.chart.AppendValue(bandLow, date, s.BandLow);
    }

    void draw(int i) {
        const double date = c.chart.GetJDate(f.close, s.CurBarRecord);
        if (!f.lastRecordOnly) {
            c.chart.AppendValue(bandHigh, date, s.BandHigh);
            c.chart.AppendValue(bandLow, date, s.BandLow);
            if (s.CurBarRecord == 1) showAll();
            return;
        }
        c.chart.ReplaceValue(bandHigh.name(), date, s.BandHigh);
        c.chart.ReplaceValue(bandLow.name(), date, s.BandLow);
        appendBand(i);
    }

    void showAll() {
        c.chart.SetFirstVisibleRecord(1);
        c.chart.SetLastVisibleRecord(f.count());
    }

    // The band's width at the bar where it changed; the label of the bar before goes when the
    // change follows on the very next bar.
    void label() {
        const std::int32_t before = s.BandLabelRecord;
        s.BandLabelRecord = s.CurBarRecord;
        f.goOn([&] {
            // The label's pixels are taken with every record shown.
            const int firstShown = c.chart.FirstVisibleRecord();
            if (f.lastRecordOnly) showAll();
            if (s.CurBarRecord - before == 1) c.chart.RemoveObject(FrameObjects::kStaticText, bandTrendLabelKey(before));
            if (s.BandDirection == 1 || s.BandDirection == -1) drawLabel();
            if (f.lastRecordOnly) {
                c.chart.SetFirstVisibleRecord(firstShown);
                c.chart.SetLastVisibleRecord(f.count());
            }
        });
    }

    void drawLabel() {
        const std::int32_t at = s.BandLabelRecord;
        const QString key = bandTrendLabelKey(at);
        const double price = s.BandDirection == 1 ? s.BandLow : s.BandHigh;
        const QString width = basic::numberToText(basic::roundHalfEven(s.BandHigh - s.BandLow, 0));
        c.chart.SetLineColor(kBandTrendLabelColour);
        c.chart.AddStaticText(0, width, key, c.chart.LineColor(), false, c.chart.GetXPixel(at), c.chart.GetYPixel(price));
        c.chart.SetObjectPosition(FrameObjects::kStaticText, key, at, price, at, price);
    }

    VariantFrame& f;
    StrategyChart& c;
    BandTrendState& s;
    const ChartOperations::SeriesRef bandHigh;
    const ChartOperations::SeriesRef bandLow;
};

}  // namespace

void BandTrendStrategyVariant1(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
    BandTrendState& s = c.state.Own<BandTrendState>(VariantSlots::BandTrend);
    // A newest-bar run on members no full run has built yet builds them first.
    const bool newest = lastRecordOnly && s.BandLastRecord != 0;
    VariantFrame f(c, newest, asSignalSource, BandExitVariantShape(QStringLiteral("BandTrendStrategyVariant1")));
    BandTrendRun(f, s).run();
}

}  // namespace zentor
