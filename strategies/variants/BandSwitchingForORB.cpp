/*
 * Steps a chart's records through three phases kept in members that outlive the run: 0 no band
 * yet, 1 opening range set, 2 a side held. Each bar with a range is handled by the method for the
 * phase it finds, which moves the switch levels, the band and the reference price, then draws the
 * result. A change of day returns the phase to 0. A full run clears the members and replays from
 * record 1, while a newest-bar run continues from what the last run left, so bars must arrive in
 * ascending order.
 */
#include "strategies/variants/BandSwitchingForORB.h"

#include "marketdata/MdlServerClock.h"
#include "platform/Basic.h"
#include "platform/DateTime.h"
#include "strategies/variants/BandBox.h"
#include "strategies/variants/BandLatestBar.h"
#include "strategies/variants/VariantFrame.h"
#include "trademanager/TradeManagerEntry.h"

namespace zentor {

namespace {

const QString kOrbBookBuy = QStringLiteral("\\Image\\BookBUY.bmp");
const QString kOrbBookSell = QStringLiteral("\\Image\\BookSELL.bmp");

VariantShape orbSwitchingShape() {
    VariantShape shape;
    shape.logLabel = QStringLiteral("BandSwitchingForORB");
    return shape;
}

// Lives for one run and holds references to the frame and the members, so both must outlast it;
// what has to survive between runs belongs in the members, not here.
class OrbSwitchingRun {
public:
    OrbSwitchingRun(VariantFrame& frame, OpeningRangeBandState& state) : f(frame), c(frame.c), s(state) {}

    // The result is assigned as the last step inside the trapped block, so a failure before it
    // leaves the optional empty.
    std::optional<OrbBandResult> go() {
        std::optional<OrbBandResult> result;
        f.trapped([&] {
            // The reset has to precede the loop: it puts the last record back to 0, and without
            // that the pass would skip the records already seen. The threshold must also be known
            // before a bar can arm momentum.
            if (!f.lastRecordOnly) reset();
            threshold_ = momentumThreshold();
            const int count = f.count();
            if (f.lastRecordOnly) {
                pass(count);
            } else {
                for (int i = 1; i <= count; ++i) pass(i);
            }
            c.chart.Update();
            const int record = s.sORB_BandRecord;
            result = OrbBandResult{double(record), f.rawOpen(record), s.sORB_BandTop, s.sORB_BandBottom};
        });
        return result;
    }

private:
    void reset() {
        // The side's latest extreme record outlives a recompute: only the momentum band clears it.
        const std::int32_t extreme = s.sORB_ExtremeRecord;
        // The copy is taken before the members are overwritten, because the reference would
        // otherwise read back zeros below.
        const OpeningRangeBandState before = s;
        s = OpeningRangeBandState{};
        s.sORB_ExtremeRecord = extreme;
        // The momentum band's own figures are not this procedure's to clear.
        s.sORB_H1Record = before.sORB_H1Record;
        s.sORB_L1Record = before.sORB_L1Record;
        s.sORB_RangeSum = before.sORB_RangeSum;
        s.sORB_RangeCount = before.sORB_RangeCount;
        s.sORB_AvgRange = before.sORB_AvgRange;
        // Of the shared latest-bar record just the session date is renewed; its prices and records
        // are left as they stand.
        BandLatestBarOf(c.state).SessionDate = dt::datePart(c.window.services().serverClock.ServerClock());
    }

    // The move a stop level needs, by the instrument type of the chart's trade-manager entry; a
    // chart whose entry cannot be read takes the default, as a chart without one.
    double momentumThreshold() {
        // The entry is read after its id has been checked. The thresholds are fractions of the
        // reference price: 0.0008 of 20000 is a move of 16.
        if (!c.tradeManager().isEntryId(c.scrip().TradeManagerID)) return 0.001;
        const QString& inst = f.entry().InstName;
        if (inst == QLatin1String("FUTIDX") || inst == QLatin1String("INDEX")) return 0.0008;
        if (inst == QLatin1String("FUTSTK") || inst == QLatin1String("EQ")) return 0.0015;
        return 0.001;
    }

    void pass(int i) {
        if (i <= s.sORB_LastRecord) return;
        s.sORB_LastRecord = i;
        // A newest-bar run looks one record back, at the bar that has just completed: with 51
        // records it evaluates 50. Further runs at the same count stop at the check above, so a
        // bar is not stepped twice while the next one forms.
        const int r = f.lastRecordOnly ? i - 1 : i;
        if (r >= 1) evaluate(r);
    }

    // Ends the day's phase, side and levels together, so no side is carried into the next day. The
    // day's start record is set by the caller, and the extreme record is left alone.
    void clearDay() {
        s.sORB_State = 0;
        s.sORB_BandTop = 0;
        s.sORB_BandBottom = 0;
        s.sORB_BandRecord = 0;
        s.sORB_StopMoves = 0;
        s.sORB_Side = 0;
        s.sORB_Momentum = 0;
        s.sORB_SwitchHigh = 0;
        s.sORB_SwitchLow = 0;
        s.sORB_RefPrice = 0;
    }

    void evaluate(int r) {
        const bool newDay = r > 1 && f.dayOf(r) != f.dayOf(r - 1);
        if (r == 1) s.sORB_DayStartRecord = 1;
        if (newDay) {
            s.sORB_DayStartRecord = r;
            clearDay();
        }
        // This follows the day check so that a first bar without a range still starts the day. If
        // the day starts at 101 and 102 has no range, the opening range is taken from 101 and 103.
        if (f.rawLow(r) == f.rawHigh(r)) return;
        // The branches exclude one another, so the bar that completes the opening range is not
        // also tested as a break of it.
        if (r - s.sORB_DayStartRecord >= 1 && r > 1 && !newDay && s.sORB_State == 0) {
            openingRange(r);
        } else if (s.sORB_State == 1) {
            firstBreak(r);
        } else if (s.sORB_State == 2 && s.sORB_Side == 1) {
            longSide(r);
        } else if (s.sORB_State == 2 && s.sORB_Side == -1) {
            shortSide(r);
        }
    }

    void openingRange(int r) {
        const int a = s.sORB_DayStartRecord;
        const double high = std::max(f.rawHigh(a), f.rawHigh(r));
        const double low = std::min(f.rawLow(a), f.rawLow(r));
        s.sORB_SwitchLow = s.sORB_BandBottom = low;
        s.sORB_SwitchHigh = s.sORB_BandTop = high;
        s.sORB_BandRecord = r;
        s.sORB_State = 1;
        s.sORB_Momentum = 0;
        s.sORB_StopMoves = 0;
        box(BandColours::White, a, r);
    }

    // The old switch level goes into the band and the reference price before the bar's extreme
    // replaces it. With a range of 100 to 110, a previous low of 105 and a bar of low 107, high
    // 115 and close 113, the band becomes 105 to 110, the reference 110 and the switch high 115.
    // The low of 105 is now the stop.
    void firstBreak(int r) {
        const double high = f.rawHigh(r), low = f.rawLow(r), close = f.rawClose(r);
        if (high > s.sORB_SwitchHigh && close > s.sORB_SwitchHigh) {
            s.sORB_Side = 1;
            s.sORB_State = 2;
            s.sORB_SwitchLow = std::min(low, f.rawLow(r - 1));
            s.sORB_BandRecord = r;
            s.sORB_BandBottom = s.sORB_SwitchLow;
            s.sORB_BandTop = s.sORB_SwitchHigh;
            s.sORB_Momentum = -1;
            s.sORB_RefPrice = s.sORB_SwitchHigh;
            s.sORB_ExtremeRecord = r;
            s.sORB_SwitchHigh = high;
            momentumUp();
            picture(kOrbBookBuy, high, r);
            box(BandColours::Cyan, r - 2, r);
        } else if (low < s.sORB_SwitchLow && close < s.sORB_SwitchLow) {
            s.sORB_Side = -1;
            s.sORB_State = 2;
            s.sORB_SwitchHigh = std::max(high, f.rawHigh(r - 1));
            s.sORB_BandRecord = r;
            s.sORB_BandTop = s.sORB_SwitchHigh;
            s.sORB_BandBottom = s.sORB_SwitchLow;
            s.sORB_Momentum = -1;
            s.sORB_RefPrice = s.sORB_SwitchLow;
            s.sORB_ExtremeRecord = r;
            s.sORB_SwitchLow = low;
            momentumDown();
            picture(kOrbBookSell, low, r);
            box(BandColours::Magenta, r - 2, r);
        }
    }

    // The long side's stop level placed at `level` (a single-level band).
    void placeLongStop(int r, double level) {
        s.sORB_SwitchLow = level;
        s.sORB_BandRecord = r;
        s.sORB_BandTop = s.sORB_BandBottom = level;
        s.sORB_Momentum = -1;
        s.sORB_RefPrice = s.sORB_SwitchHigh;
        s.sORB_StopMoves += 1;
        stopLine("HSL", BandColours::Cyan, s.sORB_SwitchLow, r);
    }

    void placeShortStop(int r, double level) {
        s.sORB_SwitchHigh = level;
        s.sORB_BandRecord = r;
        s.sORB_BandTop = s.sORB_BandBottom = level;
        s.sORB_Momentum = -1;
        s.sORB_RefPrice = s.sORB_SwitchLow;
        s.sORB_StopMoves += 1;
        stopLine("LSL", BandColours::Magenta, s.sORB_SwitchHigh, r);
    }

    // A new high is tested first, so a bar that makes one is not tested for a switch. The first
    // two stop moves come from new highs with momentum armed, the later ones from the last branch.
    void longSide(int r) {
        const double open = f.rawOpen(r), high = f.rawHigh(r), low = f.rawLow(r), close = f.rawClose(r);
        if (high > s.sORB_SwitchHigh) {
            s.sORB_SwitchHigh = high;
            s.sORB_ExtremeRecord = r;
            momentumUp();
            if (s.sORB_Momentum == 1 && s.sORB_StopMoves < 2) placeLongStop(r, std::min(low, f.rawLow(r - 1)));
        } else if (low < s.sORB_SwitchLow && close < s.sORB_SwitchLow) {
            // Read before the count is cleared, since it decides both band and drawing. After a
            // stop move the band is a single level and collapses onto the high, the short side's
            // stop; otherwise it keeps its bottom and is drawn as a box.
            const bool moved = s.sORB_StopMoves != 0;
            s.sORB_Side = -1;
            s.sORB_BandRecord = r;
            s.sORB_BandTop = s.sORB_SwitchHigh;
            if (moved) s.sORB_BandBottom = s.sORB_SwitchHigh;
            s.sORB_RefPrice = s.sORB_SwitchLow;
            s.sORB_SwitchLow = low;
            s.sORB_Momentum = -1;
            s.sORB_StopMoves = 0;
            picture(kOrbBookSell, low, r);
            if (moved) {
                stopLine("LSL", BandColours::Magenta, s.sORB_SwitchHigh, r);
            } else {
                box(BandColours::Magenta, r - 2, r);
            }
        } else if (open >= close && s.sORB_SwitchHigh > s.sORB_RefPrice && s.sORB_StopMoves >= 2) {
            // The extreme record is the bar of the latest high, as two stop moves at new highs
            // came before. With a reference of 120 and a high of 130 made by a bar whose low is
            // 124, a bar with low 126 puts the stop at 124; a low of 119 would leave it unmoved.
            const double level = std::min(low, f.rawLow(s.sORB_ExtremeRecord));
            if (level > s.sORB_RefPrice) placeLongStop(r, level);
        }
    }

    // Mirror of the long side: the switch low follows new lows, the switch high is the stop, and a
    // stop set on a rising or unchanged close must lie below the reference price.
    void shortSide(int r) {
        const double open = f.rawOpen(r), high = f.rawHigh(r), low = f.rawLow(r), close = f.rawClose(r);
        if (low < s.sORB_SwitchLow) {
            s.sORB_SwitchLow = low;
            s.sORB_ExtremeRecord = r;
            momentumDown();
            if (s.sORB_Momentum == 1 && s.sORB_StopMoves < 2) placeShortStop(r, std::max(high, f.rawHigh(r - 1)));
        } else if (high > s.sORB_SwitchHigh && close > s.sORB_SwitchHigh) {
            const bool moved = s.sORB_StopMoves != 0;
            s.sORB_Side = 1;
            s.sORB_BandRecord = r;
            s.sORB_BandBottom = s.sORB_SwitchLow;
            if (moved) s.sORB_BandTop = s.sORB_SwitchLow;
            s.sORB_RefPrice = s.sORB_SwitchHigh;
            s.sORB_SwitchHigh = high;
            s.sORB_Momentum = -1;
            s.sORB_StopMoves = 0;
            picture(kOrbBookBuy, high, r);
            if (moved) {
                stopLine("HSL", BandColours::Cyan, s.sORB_SwitchLow, r);
            } else {
                box(BandColours::Cyan, r - 2, r);
            }
        } else if (open <= close && s.sORB_SwitchLow < s.sORB_RefPrice && s.sORB_StopMoves >= 2) {
            const double level = std::max(high, f.rawHigh(s.sORB_ExtremeRecord));
            if (level < s.sORB_RefPrice) placeShortStop(r, level);
        }
    }

    // Momentum arms when the side's move from the reference price, to 4 decimals (halves to
    // even), reaches the threshold; a reference of 0 (no level yet) arms nothing.
    void momentumUp() { arm(s.sORB_SwitchHigh - s.sORB_RefPrice); }
    void momentumDown() { arm(s.sORB_RefPrice - s.sORB_SwitchLow); }
    // Arming is one-way: a smaller move leaves momentum as it was, and a stop placement, switch or
    // new day takes it back. Rounding comes before the test, so a move of 15.2 from 20000,
    // 0.00076, counts as 0.0008 and meets that threshold.
    void arm(double move) {
        if (s.sORB_RefPrice == 0) return;
        if (basic::roundHalfEven(move / s.sORB_RefPrice, 4) >= threshold_) s.sORB_Momentum = 1;
    }

    // ---- Drawing: a mark that cannot be drawn leaves the band standing.
    void picture(const QString& file, double price, int r) {
        f.goOn([&] {
            const QString key = QString::number(r);
            c.chart.AddSymbolObject(0, price, r, c.programFile(file), key, key);
            c.chart.ObjectSelectable(FrameObjects::kPictureMarker, key, false);
        });
    }

    void box(std::uint32_t colour, int from, int r) {
        f.goOn([&] { DrawBandBox(c, colour, from, r, s.sORB_BandTop, s.sORB_BandBottom, r); });
    }

    void stopLine(const char* name, std::uint32_t colour, double level, int r) {
        f.goOn([&] {
            // The record number in the key keeps the lines of different bars apart, and the prefix
            // separates the two sides.
            const QString key = QLatin1String(name) + QString::number(r);
            c.chart.SetLineColor(colour);
            c.chart.DrawLineObject(0, level, r - 3, level, r, key);
            c.chart.ObjectSelectable(FrameObjects::kLine, key, false);
        });
    }

    VariantFrame& f;
    StrategyChart& c;
    OpeningRangeBandState& s;
    double threshold_ = 0.001;
};

}  // namespace

std::optional<OrbBandResult> BandSwitchingForORB(StrategyChart& c, bool lastRecordOnly) {
    OpeningRangeBandState& s = OpeningRangeBandOf(c.state);
    // A newest-bar run on members no run has built yet builds them first: the opening range needs
    // the day's first bar.
    const bool newest = lastRecordOnly && s.sORB_LastRecord != 0;
    VariantFrame f(c, newest, false, orbSwitchingShape());
    return OrbSwitchingRun(f, s).go();
}

// The returned band is dropped here; the drawing and the updated members are what the run leaves.
void BandSwitchingForORBStrategy(StrategyChart& c, bool lastRecordOnly, bool /*asSignalSource*/) {
    BandSwitchingForORB(c, lastRecordOnly);
}

}  // namespace zentor
