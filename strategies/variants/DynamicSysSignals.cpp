// The Dynamic system strategy's series values and its three signal rules: the day's gap zone
// ("Gap| "), the trading band ("Band| ") and the flip to a new swing extreme ("ST| "), each placing
// a price in tenths of its range.

#include "platform/Basic.h"
#include "strategies/framework/CandleHelpers.h"
#include "strategies/variants/DynamicSysRun.h"

namespace zentor {

namespace {

namespace Kind = StrategySignalKind;
namespace Gap = DynamicSysGap;
namespace Rule = DynamicSysRule;

// Only the side of the gap matters to the series and the gap rule, so the two types of each side
// are treated alike whatever trend the gap met.
bool dynSysGapUp(std::int32_t type) { return type == Gap::UpWithTrend || type == Gap::UpAgainstTrend; }
bool dynSysGapDown(std::int32_t type) { return type == Gap::DownAgainstTrend || type == Gap::DownWithTrend; }

QString dynSysNumber(double value) { return basic::numberToText(value); }

}  // namespace

bool DynamicSysRun::zoneRule() const {
    // A zero bound or type None means there is no zone to draw, even though GapState starts out as
    // Undecided.
    if (s.sDynSys_GapHigh == 0 || s.sDynSys_GapLow == 0 || s.sDynSys_GapType == Gap::None) return false;
    return s.sDynSys_GapState == Gap::Undecided ||
           (s.sDynSys_GapState == Gap::Continued && s.sDynSys_Inside && s.sDynSys_InsideCount == 1);
}

bool DynamicSysRun::seriesValues() {
    // Until both swing records exist there are no levels to show, so both series take C1. The true
    // result makes appendSeries append them without its test for a positive value.
    if (s.sDynSys_SwingHighRecord == 0 || s.sDynSys_SwingLowRecord == 0) {
        s.sDynSys_TrendValue = C1;
        s.sDynSys_Trend2Value = C1;
        return true;
    }
    // The first evaluation of a new day repeats the values of the evaluation before it.
    if (s.sDynSys_NewDay) return false;
    if (zoneRule()) {
        // The first series takes the edge the gap started from. With GapLow 100 and GapHigh 104,
        // an up gap gives TrendValue 100 and Trend2Value 104, and a down gap gives the reverse.
        const bool up = dynSysGapUp(s.sDynSys_GapType);
        s.sDynSys_TrendValue = up ? s.sDynSys_GapLow : s.sDynSys_GapHigh;
        s.sDynSys_Trend2Value = up ? s.sDynSys_GapHigh : s.sDynSys_GapLow;
        return false;
    }
    // The trading band, unless the trend's extreme has already left it.
    const bool band = s.sDynSys_BandCount != 0 && !(s.sDynSys_ExtremePrice > s.sDynSys_BandHighPrice ||
                                                    s.sDynSys_ExtremePrice < s.sDynSys_BandLowPrice);
    // While TrendDir is still 0 neither branch assigns, so the values of the evaluation before
    // stay in place.
    if (!band) {
        if (s.sDynSys_TrendDir == 1) {
            s.sDynSys_TrendValue = s.sDynSys_LowerBand;
            s.sDynSys_Trend2Value = s.sDynSys_UpperBand;
        } else if (s.sDynSys_TrendDir == 2) {
            s.sDynSys_TrendValue = s.sDynSys_UpperBand;
            s.sDynSys_Trend2Value = s.sDynSys_LowerBand;
        }
    } else if (s.sDynSys_BandLowRecord > s.sDynSys_BandHighRecord) {
        // The newer end of the band leads: with its low at record 40 and its high at record 35,
        // TrendValue is the low. Equal records change neither value.
        s.sDynSys_TrendValue = s.sDynSys_BandLowPrice;
        s.sDynSys_Trend2Value = s.sDynSys_BandHighPrice;
    } else if (s.sDynSys_BandLowRecord < s.sDynSys_BandHighRecord) {
        s.sDynSys_TrendValue = s.sDynSys_BandHighPrice;
        s.sDynSys_Trend2Value = s.sDynSys_BandLowPrice;
    }
    return false;
}

void DynamicSysRun::signalRules(int i) {
    if (s.sDynSys_SwingHighRecord == 0 || s.sDynSys_SwingLowRecord == 0 || s.sDynSys_NewDay) return;
    // markStep passes over a signal on the side the chart already shows unless this flag is set,
    // so a repeat that repeatAllowed lets through depends on it.
    f.signal.MultipleExOnSameTrend = true;
    // At most one rule is tested: the gap zone while it is undecided or on its first return, then
    // the trading band, then the flip.
    const bool gapTested = s.sDynSys_GapState == Gap::Undecided ||
                           (s.sDynSys_GapState == Gap::Continued && s.sDynSys_Inside && s.sDynSys_InsideCount == 1);
    // A gap state that selects this branch shuts out the other two rules even when gapRule raises
    // nothing.
    if (gapTested) {
        gapRule(i);
    } else if (s.sDynSys_BandCount != 0) {
        // An existing band keeps a flip from being tested even when the candle colour did not
        // change. stRule therefore runs only for flips that leave BandCount at zero.
        if (s.sDynSys_CandleDir != s.sDynSys_PrevCandleDir) bandRule(i);
    } else if (s.sDynSys_Flip) {
        stRule(i);
    }
}

void DynamicSysRun::gapRule(int i) {
    const std::int32_t type = s.sDynSys_GapType;
    // Index i reads record i - 1. With the second bar at record 10 the first index to pass is 12,
    // whose completed bar is record 11, so the second bar is not tested against its own low or
    // high.
    const bool pastSecondBar = i > s.sDynSys_SecondBarRecord + 1;
    if (dynSysGapUp(type)) {
        const std::int32_t position = CandleHelpers::GetBandStepPosition(L1, s.sDynSys_GapLow, s.sDynSys_GapHigh);
        s.sDynSys_StepPosition = position;
        // The Sell goes against the up gap and needs a position of 3 or more. The SignalKind test
        // holds back a further gap signal while the last one is still recorded as a gap signal.
        if (pastSecondBar && L1 < s.sDynSys_SecondBarLow && position > 2 && s.sDynSys_Signal != Kind::Sell &&
            s.sDynSys_SignalKind != Rule::Gap) {
            raise(Kind::Sell, Rule::Gap, i);
        }
    } else if (dynSysGapDown(type)) {
        const std::int32_t position = CandleHelpers::GetBandStepPosition(H1, s.sDynSys_GapLow, s.sDynSys_GapHigh);
        s.sDynSys_StepPosition = position;
        // Mirror of the Sell: positions up to 7 qualify, 8 and above do not.
        if (pastSecondBar && H1 > s.sDynSys_SecondBarHigh && position < 8 && s.sDynSys_Signal != Kind::Buy &&
            s.sDynSys_SignalKind != Rule::Gap) {
            raise(Kind::Buy, Rule::Gap, i);
        }
    }
}

void DynamicSysRun::bandRule(int i) {
    const double low = s.sDynSys_BandLowPrice;
    const double high = s.sDynSys_BandHighPrice;
    if (s.sDynSys_CandleDir == 2) {
        const std::int32_t position = CandleHelpers::GetBandStepPosition(L1, low, high);
        s.sDynSys_StepPosition = position;
        // Position 6 raises nothing; 7 does, provided repeatAllowed agrees. StepPosition is stored
        // either way, so it shows the last test and not the last signal.
        if (position >= 7 && position <= 10 && repeatAllowed(Kind::Sell, Rule::Band)) raise(Kind::Sell, Rule::Band, i);
    } else if (s.sDynSys_CandleDir == 1) {
        const std::int32_t position = CandleHelpers::GetBandStepPosition(H1, low, high);
        s.sDynSys_StepPosition = position;
        if (position >= 1 && position <= 4 && repeatAllowed(Kind::Buy, Rule::Band)) raise(Kind::Buy, Rule::Band, i);
    }
}

void DynamicSysRun::stRule(int i) {
    const double low = s.sDynSys_RangeLowPrice;
    const double high = s.sDynSys_RangeHighPrice;
    if (s.sDynSys_TrendDir == 1) {
        const std::int32_t position = CandleHelpers::GetBandStepPosition(H1, low, high);
        s.sDynSys_StepPosition = position;
        // Positions 9 and 10 are the top end of the running range, where a turn upwards raises no
        // Buy. The Sell below leaves out 0 and 1 in the same way.
        if (position < 9 && repeatAllowed(Kind::Buy, Rule::ST)) raise(Kind::Buy, Rule::ST, i);
    } else if (s.sDynSys_TrendDir == 2) {
        const std::int32_t position = CandleHelpers::GetBandStepPosition(L1, low, high);
        s.sDynSys_StepPosition = position;
        if (position > 1 && repeatAllowed(Kind::Sell, Rule::ST)) raise(Kind::Sell, Rule::ST, i);
    }
}

// A signal in the direction of the strategy's own is raised again only by the same rule and after
// a new flip.
bool DynamicSysRun::repeatAllowed(const QString& side, std::int32_t kind) const {
    // A Band Buy raised at flip count 5 can repeat as a Band Buy once the count is 6, but an ST
    // Buy stays blocked while that Buy stands. A standing Gap Buy blocks both, whatever the flips,
    // because its kind matches neither.
    return s.sDynSys_Signal != side || (s.sDynSys_SignalKind == kind && s.sDynSys_SignalFlipCount != s.sDynSys_FlipCount);
}

void DynamicSysRun::raise(const QString& side, std::int32_t kind, int i) {
    s.sDynSys_Signal = side;
    s.sDynSys_SignalKind = kind;
    // A gap signal leaves the older count in place. Nothing reads it for one, since repeatAllowed
    // is asked only about Band and ST.
    if (kind == Rule::Band || kind == Rule::ST) s.sDynSys_SignalFlipCount = s.sDynSys_FlipCount;
    // markStep acts only when this record equals the index being evaluated, so the record and the
    // pending flag have to be set together.
    s.sDynSys_SignalRecord = i;
    s.sDynSys_SignalPending = 1;
    const QString bar = QStringLiteral("|");
    // evaluate empties tag_ before the rules run, and markStep puts it on the second line of the
    // mark's text later in the same evaluation.
    switch (kind) {
        case Rule::Gap:
            tag_ = QStringLiteral("Gap| ") + dynSysNumber(s.sDynSys_GapHigh) + bar + dynSysNumber(s.sDynSys_GapLow);
            break;
        case Rule::Band:
            tag_ = QStringLiteral("Band| ") + dynSysNumber(s.sDynSys_BandHighPrice) + bar +
                   dynSysNumber(s.sDynSys_BandLowPrice) + bar + QString::number(s.sDynSys_FlipCount);
            break;
        default:
            tag_ = QStringLiteral("ST| ") + dynSysNumber(s.sDynSys_RangeHighPrice) + bar +
                   dynSysNumber(s.sDynSys_RangeLowPrice);
            break;
    }
}

}  // namespace zentor
