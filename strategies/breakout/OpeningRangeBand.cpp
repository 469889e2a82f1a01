/*
 * Builds a band from the first two bars of a day and trails it behind the price, one closed bar at
 * a time. go() chooses the bars, and evaluate() sorts them by their place in the day and by the
 * band's state. The step chosen there updates the switch levels, the average range and the break
 * price that is plotted. The state lives with the chart and outlasts the run object, so the
 * averages and stops depend on bars being met once and in rising order.
 */
#include "strategies/breakout/OpeningRangeBand.h"

#include "platform/Basic.h"
#include "platform/DateTime.h"
#include "strategies/breakout/BreakoutFamily.h"
#include "trademanager/TradeManagerEntry.h"

#include <cmath>

namespace zentor {

namespace {

using breakout::BreakoutRun;

const QString kSeries = QStringLiteral("BrkPrc");
const QString kNeutralPicture = QStringLiteral("\\Image\\Neutral_.bmp");
const QString kFadePicture = QStringLiteral("\\Image\\Bm1.bmp");
constexpr std::uint32_t kWhite = 16777215;
constexpr std::uint32_t kYellow = 65535;
constexpr double kMinimumWidth = 0.002;

double round(double x, int decimals) { return basic::roundHalfEven(x, decimals); }

class OrbRun {
public:
    OrbRun(StrategyChart& c, bool lastRecordOnly)
        : c_(c),
          run_(c, lastRecordOnly, breakout::Ids::BandNFib, QStringLiteral("Chart>>BandSwitchingMmntm.. : ")),
          s_(OpeningRangeBandOf(c.state)),
          lastRecordOnly_(lastRecordOnly),
          dayClose_(c.symbolSeries(".close")),
          plot_(kSeries) {}

    std::optional<OrbBandResult> go() {
        std::optional<OrbBandResult> result;
        run_.trapped([&] {
            series();
            // The member is a reference into the chart's strategy memory, so this assignment
            // clears what earlier runs left there.
            if (!lastRecordOnly_) s_ = OpeningRangeBandState{};
            const int count = c_.chart.RecordCount();
            for (int i = 1; i <= count; ++i) {
                if (lastRecordOnly_) i = c_.chart.RecordCount();
                if (i <= s_.sORB_LastRecord) continue;
                // The index is stored before the skip below. A full run over 100 records evaluates
                // 1 to 99 yet stores 100; newest-bar runs then pass over further calls at 100 and,
                // at 101, evaluate record 100.
                s_.sORB_LastRecord = i;
                // A full run leaves the forming bar to the newest-bar run that sees it closed, so
                // that no bar's range is counted twice.
                if (!lastRecordOnly_ && i == count) continue;
                const int r = lastRecordOnly_ ? i - 1 : i;
                if (r >= 1) evaluate(r);
            }
            c_.chart.Update();
            const int record = s_.sORB_BandRecord;
            result = OrbBandResult{double(record), c_.chart.GetValue(run_.open, record), s_.sORB_BandTop,
                                            s_.sORB_BandBottom};
        });
        return result;
    }

private:
    void series() {
        if (c_.chart.GetPanelBySeriesName(kSeries) >= 0) return;
        c_.chart.AddSeries(kSeries, 502, 0);
        c_.chart.ObjectSelectable(502, kSeries, false);
        c_.chart.SetSeriesColor(kSeries, kYellow);
        c_.chart.SetDisplaySwitches(kSeries, true);
        c_.chart.SeriesUpDownColors(kSeries, 65280, 255);
    }

    // Ranges go in at one decimal and the average is rounded to the places asked for. Ranges of 5
    // and 6 make a sum of 11, a count of 2 and an average of 5.5, or 6 with no decimals.
    void addRange(double high, double low, int decimals) {
        s_.sORB_RangeSum = round(high - low, 1) + s_.sORB_RangeSum;
        s_.sORB_RangeCount += 1;
        s_.sORB_AvgRange = round(s_.sORB_RangeSum / s_.sORB_RangeCount, decimals);
    }

    void setBand(double a, double b, int r) {
        s_.sORB_BandTop = a;
        s_.sORB_BandBottom = b;
        s_.sORB_BandRecord = r;
    }

    void symbol(double price, int r, const QString& picture) {
        const QString key = QString::number(r);
        c_.chart.AddSymbolObject(0, price, r, c_.programFile(picture), key, key);
        c_.chart.ObjectSelectable(breakout::kPictureMarker, key, false);
    }

    void line(double level, int from, int r, const char* prefix) {
        const QString key = QLatin1String(prefix) + QString::number(r);
        // The line colour is a setting of the whole chart, so it is put back after the white line.
        const std::uint32_t saved = c_.chart.LineColor();
        c_.chart.SetLineColor(kWhite);
        c_.chart.DrawLineObject(0, level, from, level, r, key);
        c_.chart.SetLineColor(saved);
        c_.chart.ObjectSelectable(breakout::kLine, key, false);
    }

    bool indexInstrument() const {
        const std::int32_t id = c_.scrip().TradeManagerID;
        if (id < 1) return false;
        const QString& inst = c_.entry(id).InstName;
        return inst == QLatin1String("FUTIDX") || inst == QLatin1String("INDEX");
    }

    void evaluate(int r) {
        OpeningRangeBandState& s = s_;
        if (r == 1) {
            s.sORB_DayStartRecord = 1;
        } else if (dt::datePart(c_.chart.GetJDate(dayClose_, r)) != dt::datePart(c_.chart.GetJDate(dayClose_, r - 1))) {
            // go() has just stored the index for this bar. It must survive the day's reset, or
            // another call at the same count would evaluate the bar again.
            const std::int32_t last = s.sORB_LastRecord;
            s = OpeningRangeBandState{};
            s.sORB_LastRecord = last;
            s.sORB_DayStartRecord = r;
        }
        const double open = c_.chart.GetValue(run_.open, r);
        const double high = c_.chart.GetValue(run_.high, r);
        const double low = c_.chart.GetValue(run_.low, r);
        const double close = c_.chart.GetValue(run_.close, r);
        // The close is the fallback break price. A bar without a range keeps it and leaves the
        // levels and the average untouched.
        double bp = close;
        if (low != high) {
            const int place = r - s.sORB_DayStartRecord;
            if (place == 0 && s.sORB_State == 0) {
                s.sORB_RangeSum = round(high - low, 1);
                s.sORB_RangeCount = 1;
                s.sORB_AvgRange = round(s.sORB_RangeSum, 0);
                s.sORB_SwitchHigh = high;
                s.sORB_H1Record = r;
                s.sORB_SwitchLow = low;
                s.sORB_L1Record = r;
                bp = open;
            } else if (place == 1 && s.sORB_State == 0) {
                secondBar(r, high, low, close, bp);
            } else if (place > 1 && s.sORB_State == 0) {
                forming(r, high, low, close, bp);
            } else if (place > 1) {
                moving(r, open, high, low, close, bp);
            }
        }
        if (bp > 0) c_.chart.AppendValue(plot_, c_.chart.GetJDate(dayClose_, r), bp);
    }

    void secondBar(int r, double high, double low, double close, double& bp) {
        OpeningRangeBandState& s = s_;
        addRange(high, low, 1);
        if (high > s.sORB_SwitchHigh) {
            s.sORB_SwitchHigh = high;
            s.sORB_H1Record = r;
        }
        if (low < s.sORB_SwitchLow) {
            s.sORB_SwitchLow = low;
            s.sORB_L1Record = r;
        }
        // The extreme nearer the close is kept, and the other level moves to one average range
        // from it. Bars of 105/100 and 108/102 with a close of 107 give an average of 5.5,
        // distances of 1 and 7, and a band from 108 to 102.5. Equal distances set no band and
        // leave both extremes as they are.
        const double dH = std::abs(close - s.sORB_SwitchHigh);
        const double dL = std::abs(close - s.sORB_SwitchLow);
        if (dL > dH) {
            s.sORB_SwitchLow = s.sORB_SwitchHigh - s.sORB_AvgRange;
            setBand(s.sORB_SwitchHigh, s.sORB_SwitchLow, r);
            bp = s.sORB_SwitchLow;
            line(s.sORB_SwitchHigh, s.sORB_DayStartRecord, r, "H1");
        } else if (dH > dL) {
            s.sORB_SwitchHigh = s.sORB_SwitchLow + s.sORB_AvgRange;
            setBand(s.sORB_SwitchHigh, s.sORB_SwitchLow, r);
            bp = s.sORB_SwitchHigh;
            line(s.sORB_SwitchLow, s.sORB_DayStartRecord, r, "L1");
        }
    }

    void forming(int r, double high, double low, double close, double& bp) {
        OpeningRangeBandState& s = s_;
        bp = c_.chart.GetValue(plot_, s.sORB_DayStartRecord + 1);
        if (high > s.sORB_SwitchHigh) {
            // A high above the level without a close above it changes no level, and the bar's
            // range stays out of the average.
            if (close > s.sORB_SwitchHigh) {
                s.sORB_Side = 1;
                s.sORB_State = 2;
                s.sORB_SwitchHigh = high;
                s.sORB_H1Record = r;
                // This bar's range must be in the average before the stop is set. With ranges of 5
                // and 6 so far, a bar of 110/104 closing above the level makes the average 17 / 3,
                // rounded to 5.7, and the stop 104.3.
                addRange(high, low, 1);
                s.sORB_SwitchLow = s.sORB_SwitchHigh - s.sORB_AvgRange;
                setBand(s.sORB_SwitchLow, s.sORB_SwitchLow, r);
                bp = s.sORB_SwitchLow;
                symbol(low, r, kNeutralPicture);
            }
        } else if (low < s.sORB_SwitchLow) {
            if (close < s.sORB_SwitchLow) {
                s.sORB_Side = -1;
                s.sORB_State = 2;
                s.sORB_SwitchLow = low;
                s.sORB_L1Record = r;
                addRange(high, low, 1);
                s.sORB_SwitchHigh = s.sORB_SwitchLow + s.sORB_AvgRange;
                setBand(s.sORB_SwitchHigh, s.sORB_SwitchHigh, r);
                bp = s.sORB_SwitchHigh;
                symbol(high, r, kNeutralPicture);
            }
        } else {
            addRange(high, low, 1);
        }
    }

    void trailUp(int r, double high, double low, double& bp) {
        OpeningRangeBandState& s = s_;
        // Works with the high before this bar, so the stop follows one step behind, and it can
        // rise but not fall. With high 113, average 6 and stop 104.3, a new high of 116 lifts the
        // stop to 107. This bar's range joins the average afterwards and counts from the next bar
        // on.
        if (s.sORB_SwitchHigh - s.sORB_AvgRange > s.sORB_SwitchLow) s.sORB_SwitchLow = s.sORB_SwitchHigh - s.sORB_AvgRange;
        s.sORB_SwitchHigh = high;
        s.sORB_H1Record = r;
        setBand(s.sORB_SwitchLow, s.sORB_SwitchLow, r);
        bp = s.sORB_SwitchLow;
        addRange(high, low, 0);
    }

    void trailDown(int r, double high, double low, double& bp) {
        OpeningRangeBandState& s = s_;
        // The mirror of trailUp(): with low 90, average 6 and stop 99, a new low of 87 brings the
        // stop down to 96.
        if (s.sORB_SwitchLow + s.sORB_AvgRange < s.sORB_SwitchHigh) s.sORB_SwitchHigh = s.sORB_SwitchLow + s.sORB_AvgRange;
        s.sORB_SwitchLow = low;
        s.sORB_L1Record = r;
        setBand(s.sORB_SwitchHigh, s.sORB_SwitchHigh, r);
        bp = s.sORB_SwitchHigh;
        addRange(high, low, 0);
    }

    void switchTo(int direction, int r, double high, double low) {
        OpeningRangeBandState& s = s_;
        s.sORB_Side = direction;
        s.sORB_State = 1;
        if (direction == 1) {
            s.sORB_SwitchHigh = high;
            s.sORB_H1Record = r;
        } else {
            s.sORB_SwitchLow = low;
            s.sORB_L1Record = r;
        }
        // The average starts again from two entries, the old average and this bar's range: 6 and 9
        // give a sum of 15 and an average of 7.5. The opposite level is not moved, and the caller
        // makes it the new stop.
        s.sORB_RangeSum = round(high - low, 1) + s.sORB_AvgRange;
        s.sORB_RangeCount = 2;
        s.sORB_AvgRange = round(s.sORB_RangeSum / 2, 1);
    }

    void moving(int r, double open, double high, double low, double close, double& bp) {
        OpeningRangeBandState& s = s_;
        // A bar that passes both levels is handled by its high alone, since the low is tested in
        // the else branch.
        if (high > s.sORB_SwitchHigh) {
            if (s.sORB_Side == 1 && s.sORB_State == 1) {
                // After a switch the move needs a close beyond the level before the stop trails;
                // once it is running, a new high is enough.
                if (close > s.sORB_SwitchHigh) {
                    s.sORB_State = 2;
                    trailUp(r, high, low, bp);
                } else {
                    bp = s.sORB_SwitchLow;
                    addRange(high, low, 1);
                }
            } else if (s.sORB_Side == 1 && s.sORB_State == 2) {
                trailUp(r, high, low, bp);
            } else if (s.sORB_Side == -1) {
                // On the short side the high level is the stop. A touch keeps the side, and a
                // close above it turns the band long.
                bp = s.sORB_SwitchHigh;
                if (close > s.sORB_SwitchHigh) {
                    switchTo(1, r, high, low);
                    setBand(s.sORB_SwitchLow, s.sORB_SwitchLow, r);
                    bp = s.sORB_SwitchLow;
                    symbol(low, r, kNeutralPicture);
                }
            }
        } else if (low < s.sORB_SwitchLow) {
            if (s.sORB_Side == -1 && s.sORB_State == 1) {
                if (close < s.sORB_SwitchLow) {
                    s.sORB_State = 2;
                    trailDown(r, high, low, bp);
                } else {
                    bp = s.sORB_SwitchHigh;
                    addRange(high, low, 1);
                }
            } else if (s.sORB_Side == -1 && s.sORB_State == 2) {
                trailDown(r, high, low, bp);
            } else if (s.sORB_Side == 1) {
                bp = s.sORB_SwitchLow;
                if (close < s.sORB_SwitchLow) {
                    switchTo(-1, r, high, low);
                    setBand(s.sORB_SwitchHigh, s.sORB_SwitchHigh, r);
                    bp = s.sORB_SwitchHigh;
                    symbol(high, r, kNeutralPicture);
                }
            }
        } else {
            // Once the band is moving, inside bars add nothing to the average, unlike in
            // forming().
            if (fade(r, open, high, low, close, bp)) return;
            if (s.sORB_Side == 1) bp = s.sORB_SwitchLow;
            if (s.sORB_Side == -1) bp = s.sORB_SwitchHigh;
        }
    }

    // The momentum-fade test of an inside bar; true when the fade was marked (its break price set).
    bool fade(int r, double open, double high, double low, double close, double& bp) {
        OpeningRangeBandState& s = s_;
        if (!indexInstrument()) return false;
        const std::int32_t interval = c_.window.requests.ChartInterval;
        // The number of bars that must have passed since the move's last extreme. It is at least
        // 2, so the level line drawn from r - 2 does not start before that extreme.
        const int t = interval == 1 ? 5 : interval == 3 ? 3 : 2;
        const double h1 = s.sORB_SwitchHigh;
        const double l1 = s.sORB_SwitchLow;
        const bool collapsed = s.sORB_BandTop == s.sORB_BandBottom;
        if (s.sORB_Side == 1) {
            // Marking the fade opens the band, so the collapsed test blocks a second mark until a
            // trail or a switch closes it again. With levels 20000 and 19960 the width is 40 /
            // 20000 = 0.002 and the midpoint 19980, so a bar opening at 19990 and closing at 19975
            // qualifies. The width is rounded first, so 0.0016 passes too.
            if (r - s.sORB_H1Record >= t && collapsed && h1 != 0 && round((h1 - l1) / h1, 3) >= kMinimumWidth &&
                close < h1 - (h1 - l1) * 0.5 && open >= close) {
                setBand(h1, l1, r);
                bp = l1;
                symbol(high, r, kFadePicture);
                line(h1, r - 2, r, "H1");
                return true;
            }
        } else if (s.sORB_Side == -1) {
            // For a short move the width is taken relative to the low level, and the bar must
            // close above the midpoint without falling from its open.
            if (r - s.sORB_L1Record >= t && collapsed && l1 != 0 && round((h1 - l1) / l1, 3) >= kMinimumWidth &&
                close > l1 + (h1 - l1) * 0.5 && open <= close) {
                setBand(h1, l1, r);
                bp = h1;
                symbol(low, r, kFadePicture);
                line(l1, r - 2, r, "L1");
                return true;
            }
        }
        return false;
    }

    StrategyChart& c_;
    BreakoutRun run_;
    OpeningRangeBandState& s_;
    const bool lastRecordOnly_;
    const QString dayClose_;
    const ChartOperations::SeriesRef plot_;
};

}  // namespace

// The state is looked up under one fixed id whoever asks, which is what makes callers on the same
// chart share it.
OpeningRangeBandState& OpeningRangeBandOf(ChartStrategyState& state) {
    return state.Own<OpeningRangeBandState>(breakout::Ids::BandNFib);
}

std::optional<OrbBandResult> BandSwitchingForORB_Momentum(StrategyChart& c, bool lastRecordOnly) {
    return OrbRun(c, lastRecordOnly).go();
}

void BandNFibStrategy(StrategyChart& c, bool lastRecordOnly, bool /*asSignalSource*/) {
    BandSwitchingForORB_Momentum(c, lastRecordOnly);
}

}  // namespace zentor
