/*
 * Turns candle prices into shapes, reversal codes, high/low bands and price levels, and keeps most
 * of the results in shared state: one record per candle slot, a set of numbered bands and the
 * current signal. GetCandleToUpperLowerTail has to run first for a slot, since the buyer/seller,
 * reversal and status steps read the kinds, tails and bodies it stores. The reversal code then
 * drives GetStatergyInitStatus, which widens the bands, projects a line and moves the signal on.
 * CandleTradeStrength needs a run band already widened by GetBandHighLow, and
 * GetCandleToLTPPosition needs the reference range that GetCandleAttributes maintains.
 */
#include "strategies/framework/CandleHelpers.h"

#include "chart/window/ChartWindowState.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"

#include <cmath>
#include <initializer_list>

namespace zentor {

namespace {

constexpr QLatin1String kBuy("BUY");
constexpr QLatin1String kSell("SELL");
constexpr QLatin1String kExit("EXIT");

// Differences of prices pass through here before they are compared, because a test such as d == 0
// would otherwise miss on binary noise in the subtraction.
double r2(double value) { return basic::roundHalfEven(value, 2); }
double r3(double value) { return basic::roundHalfEven(value, 3); }

// Widens a high/low band by one candle, or starts it when it is not set.
void widenBand(double& high, double& low, std::int32_t& highRecord, std::int32_t& lowRecord, double cHigh,
               double cLow, std::int32_t cRecord) {
    // A price of 0 marks the band as not set, so both sides must be above 0 before a candle can
    // widen it; otherwise the candle starts the band anew.
    if (high > 0 && low > 0) {
        // The comparison is strict, so a later candle that equals the high leaves the record of
        // the first candle that reached it.
        if (cHigh > high) {
            high = cHigh;
            highRecord = cRecord;
        }
        if (cLow < low) {
            low = cLow;
            lowRecord = cRecord;
        }
    } else if (cHigh > 0 && cLow > 0) {
        high = cHigh;
        low = cLow;
        highRecord = cRecord;
        lowRecord = cRecord;
    }
}

// shapeOf fills this by position, so the order of the fields must match its return lists.
struct CandleShape {
    std::int32_t kind;
    double upperTail;
    double lowerTail;
    double body;
};

// Tails are measured from the body's nearer end: open 100, high 106, low 98, close 104 is bullish
// with tails of 2 and 2 and a body of 4. Only an exactly equal open and close make a Doji.
CandleShape shapeOf(double open, double high, double low, double close) {
    if (open < close) {
        return {CandleKind::Bullish, r2(high - close), r2(open - low), std::fabs(r2(close - open))};
    }
    if (open > close) {
        return {CandleKind::Bearish, r2(high - open), r2(close - low), std::fabs(r2(open - close))};
    }
    return {CandleKind::Doji, std::fabs(r2(high - open)), std::fabs(r2(close - low)), 0};
}

// The nearest level: from `start`, each candidate above 0 that lies on the wanted side of the price
// and nearer to it than the level so far takes its place. `belowForBuy` is true for a stop loss.
double nearestLevel(double price, const QString& trend, double start, bool belowForBuy,
                    std::initializer_list<double> candidates) {
    const bool buy = trend == kBuy;
    // A trend other than BUY or SELL, an empty one included, has no wanted side and yields 0 even
    // when a start level was given.
    if (!buy && trend != kSell) return 0;
    // Below the price lie the stop loss of a BUY and the target of a SELL; the other two pairings
    // lie above it.
    const bool below = buy == belowForBuy;  // the level lies below the price
    double level = start;
    for (const double x : candidates) {
        if (x <= 0) continue;
        // For a BUY stop at price 100 with start 90, the candidates 95, 98 and 102 move the level
        // to 95, then 98, and 102 is passed over. The start is not checked against the price; for
        // a level above the price it must lie beyond the candidates, as they can only lower it.
        if (below ? (x < price && x > level) : (x > price && x < level)) level = x;
    }
    return level;
}

// A step boundary of a band, rounded so that binary noise of the subtraction does not move a price
// that lies exactly on it into the neighbouring step.
double stepBound(double value) { return basic::roundHalfEven(value, 8); }

}  // namespace

// The check comes before the cast, since a negative index would become a huge unsigned one.
// Callers write through the returned reference, so their changes land in the stored slot.
CandleAttrib& CandleHelpers::slot(std::int32_t cCandleMinite) {
    if (cCandleMinite < 0 || cCandleMinite >= static_cast<std::int32_t>(CandleAttribs.size())) {
        throw BasicError::subscriptOutOfRange();
    }
    return CandleAttribs[static_cast<std::size_t>(cCandleMinite)];
}

PriceBand& CandleHelpers::band(std::int32_t BandTyp) {
    if (BandTyp < 0 || BandTyp >= static_cast<std::int32_t>(PriceBands.size())) {
        throw BasicError::subscriptOutOfRange();
    }
    return PriceBands[static_cast<std::size_t>(BandTyp)];
}

// ---------------------------------------------------------------- trend and status

std::int32_t CandleHelpers::GetTrendActionStatus() const {
    // Codes 1 and 3 are an open BUY or SELL, 2 and 4 the same trends after their EXIT. Any other
    // pairing, such as both texts empty, is 0 and counts as no trend yet.
    const QString& trend = signal_.StockTrend;
    const QString& current = signal_.CurrentSignal;
    if (trend == kBuy && current == kBuy) return 1;
    if (trend == kBuy && current == kExit) return 2;
    if (trend == kSell && current == kSell) return 3;
    if (trend == kSell && current == kExit) return 4;
    return 0;
}

// Moves the signal one step on: from status 0 into BUY or SELL when the reversal code calls for
// it, and from 1 or 3 to EXIT whatever that code is. There the code decides only whether a line is
// projected first.
void CandleHelpers::GetStatergyInitStatus(std::int32_t cCandleMinite) {
    const std::int32_t status = GetTrendActionStatus();
    // The reversal is always that of slot 0, whichever slot the step is for.
    TrendReversalStatus(0);
    // After an EXIT (status 2 or 4) the signal and the bands stay as they are; just the reversal
    // of slot 0 has been refreshed.
    if (status != 0 && status != 1 && status != 3) return;

    const CandleAttrib& e = slot(cCandleMinite);
    // Copied after the refresh above, so slot 0 gives the new code; any other slot gives what an
    // earlier TrendReversalStatus call stored there.
    const std::int32_t reversal = e.ReversalStatus;
    if (status == 0) {
        // Band 3 also takes candles that bring no signal, while band 1 starts with the candle that
        // gives one.
        GetBandHighLowAll(e.High, e.Low, e.Record, 3);
        if (reversal == 2 || reversal == 8) {
            GetBandHighLowAll(e.High, e.Low, e.Record, 1);
            signal_.StockTrend = kBuy;
            signal_.CurrentSignal = kBuy;
        } else if (reversal == 1 || reversal == 9) {
            GetBandHighLowAll(e.High, e.Low, e.Record, 1);
            signal_.StockTrend = kSell;
            signal_.CurrentSignal = kSell;
        }
        return;
    }
    // This is a reference to the live band, so the projections must come before band 1 is widened
    // below; afterwards the line could start from the current candle's own extreme.
    const PriceBand& one = PriceBands[1];
    if (status == 1) {
        if (reversal == 8 || reversal == 5) {
            ProjectLinePrice(one.LowRecord, e.Record, 3, one.Low, e.CurPrice, e.CandleTime);
        }
    } else if (reversal == 9 || reversal == 5) {
        ProjectLinePrice(one.HighRecord, e.Record, 2, one.High, e.CurPrice, e.CandleTime);
    }
    GetBandHighLowAll(e.High, e.Low, e.Record, 3);
    GetBandHighLowAll(e.High, e.Low, e.Record, 1);
    signal_.StockTrend = status == 1 ? kBuy : kSell;
    signal_.CurrentSignal = kExit;
}

// ---------------------------------------------------------------- bands

void CandleHelpers::GetBandHighLowAll(double CurHigh, double CurLow, std::int32_t RecN,
                                      std::int32_t BandTyp) {
    PriceBand& b = band(BandTyp);
    if (BandTyp == 2) {
        // Band 1 moves into band 2; its prices empty so that it starts again from the next candle,
        // while its records stay.
        PriceBand& one = PriceBands[1];
        b.High = one.High;
        b.HighRecord = one.HighRecord;
        b.Low = one.Low;
        b.LowRecord = one.LowRecord;
        one.High = 0;
        one.Low = 0;
        return;
    }
    // Each side is tested for 0 by itself, so a band emptied by the move to band 2 takes both
    // prices from the next candle. Equal prices keep the earlier record.
    if (b.High == 0 || CurHigh > b.High) {
        b.High = CurHigh;
        b.HighRecord = RecN;
    }
    if (b.Low == 0 || CurLow < b.Low) {
        b.Low = CurLow;
        b.LowRecord = RecN;
    }
}

std::int32_t CandleHelpers::GetLTPPositionInBand(double BandHigh, double BandLow, double CurClose,
                                                 std::int32_t BandTyp) {
    PriceBand& b = band(BandTyp);
    b.Height = r2(BandHigh - BandLow);
    // A flat or inverted band returns 0 here; its height is already stored, but step, count and
    // position keep their previous values.
    if (!(b.Height > 0)) return 0;
    // Three decimals keep the step above 0 for the smallest height that passes: 0.01 gives 0.001,
    // which two decimals would round to 0 and so break the division below.
    b.Step = r3(b.Height / 10);
    const double d = r2(BandHigh - CurClose);
    std::int32_t position = 0;
    if (d == 0) {
        b.StepCount = 1;
        position = 5;
    } else {
        // Steps are counted down from the top. In a band from 100 to 110 the step is 1: a close of
        // 107 is 3 steps down, position 1; 105 gives 2; 102 gives 3; 100 is 10 steps down and
        // gives 5, as does the top. A close of 112 counts -2 and falls to 4, outside the band.
        const std::int32_t n = basic::toInt32(r2(d / b.Step));
        b.StepCount = n;
        if (n > 1 && n <= 3) {
            position = 1;
        } else if (n > 3 && n <= 7) {
            position = 2;
        } else if (n > 7 && n <= 9) {
            position = 3;
        } else if ((n >= -1 && n <= 1) || (n > 9 && n <= 11)) {
            position = 5;
        } else {
            position = 4;
        }
    }
    b.Position = position;
    return position;
}

void CandleHelpers::GetSignalHHLLBand(double cHigh, double cLow, std::int32_t cRecord) {
    widenBand(SignalHH, SignalLL, SignalHHRecord, SignalLLRecord, cHigh, cLow, cRecord);
}

// Both bands take the same candle but are tested for being set separately, so one can start again
// while the other goes on widening.
void CandleHelpers::GetBandHighLow(double cHigh, double cLow, std::int32_t cRecord) {
    widenBand(TradeBandHigh, TradeBandLow, TradeBandHighRecord, TradeBandLowRecord, cHigh, cLow, cRecord);
    widenBand(RunBandHigh, RunBandLow, RunBandHighRecord, RunBandLowRecord, cHigh, cLow, cRecord);
}

// Gives how far the close has come back against the trend, as a percentage of the signal band.
// With a band of 100 to 120 and a close of 115, a BUY has given back 5 of 20, 25 percent, and a
// SELL 15 of 20, 75 percent. A close beyond the band in the trend's favour gives a negative value.
double CandleHelpers::GetSignalRetracement(const QString& swSignalTrend, double swClose,
                                           std::int32_t swRecord) {
    const double range = r2(SignalHH - SignalLL);
    if (!(range > 0)) return 0;
    double against = 0;
    if (swSignalTrend == kBuy) {
        against = SignalHH - swClose;
    } else if (swSignalTrend == kSell) {
        against = swClose - SignalLL;
    }
    const double percent = against / range * 100;
    if (RetracementSlot < 0 || RetracementSlot >= static_cast<std::int32_t>(RetracementMax.size())) {
        throw BasicError::subscriptOutOfRange();
    }
    const auto k = static_cast<std::size_t>(RetracementSlot);
    // The maximum is kept in price points, not percent, because the band can widen between calls;
    // the stored percentage is the one that held when that maximum was reached.
    if (against > RetracementMax[k]) {
        RetracementMax[k] = against;
        RetracementClose[k] = swClose;
        RetracementRecord[k] = swRecord;
        RetracementPct[k] = percent;
    }
    return percent;
}

// Steps count up from the bottom, the reverse of GetCandleToLTPPosition. In a band from 100 to
// 110, a price of 107.5 is in step 8, and so is 107, the end it shares with step 7.
std::int32_t CandleHelpers::GetBandStepPosition(double Price, double BandBottom, double BandTop) {
    const double s = r2(std::fabs(BandBottom - BandTop) / 10);
    // Step k (10 down to 2) is the slice of width s whose top lies (10 - k) slices below the band's
    // top; both ends belong to the step, and the higher step wins a shared end.
    for (std::int32_t k = 10; k >= 2; --k) {
        const double upper = stepBound(BandTop - (10 - k) * s);
        const double lower = stepBound(BandTop - (11 - k) * s);
        if (Price >= lower && Price <= upper) return k;
    }
    // Step 1 is measured up from the bottom instead of down from the top. A result of 0 means that
    // no step holds the price, as with 111 in a band from 100 to 110.
    if (Price >= BandBottom && Price <= stepBound(BandBottom + s)) return 1;
    return 0;
}

// ---------------------------------------------------------------- levels

double CandleHelpers::GetNearestTargetPrice(double CurPrice, const QString& STrend, double ProjVal,
                                            double BandHighLow, double CurOpen, double PrvClose,
                                            double CndlPortionPrjVal, double CustomPrc) {
    // ProjVal is the starting level and comes back unchanged if no candidate is nearer. A BUY at
    // 100 with ProjVal 120 and candidates 115 and 108 gives 108; a candidate passed as 0 is left
    // out.
    return nearestLevel(CurPrice, STrend, ProjVal, false,
                        {BandHighLow, CurOpen, PrvClose, CndlPortionPrjVal, CustomPrc});
}

// Works as the target search does but on the opposite side of the price, with the previous
// candle's high or low as the starting level.
double CandleHelpers::GetNearestStoplossPrice(double CurPrice, const QString& STrend, double PrvCndlHighLow,
                                              double BandHighLow, double CurOpen, double PrvClose,
                                              double CndlPortionPrjVal, double CustomPrc) {
    return nearestLevel(CurPrice, STrend, PrvCndlHighLow, true,
                        {BandHighLow, CurOpen, PrvClose, CndlPortionPrjVal, CustomPrc});
}

// Extends the straight line through two points to another record. From 100 at record 10 to 106 at
// record 14 the slope is 1.5 a bar, so record 16 gives 109. Slope, price, record and time stay in
// the members until the next call overwrites them.
double CandleHelpers::ProjectLinePrice(std::int32_t FromRecord, std::int32_t ToRecord, std::int32_t AtRecord,
                                       double FromPrice, double ToPrice, dt::OleDate ToTime) {
    std::int64_t bars = static_cast<std::int64_t>(ToRecord) - FromRecord;
    // Two points on the same record count as one bar apart, which avoids a division by zero.
    if (bars == 0) bars = 1;
    ProjSlope = r2((ToPrice - FromPrice) / static_cast<double>(bars));
    // The rounded slope is used, so the line may miss its own end slightly: 100 to 110 over 3 bars
    // has a slope of 3.33 and gives 109.99 at the last record.
    ProjPrice =
        r2(FromPrice + static_cast<double>(static_cast<std::int64_t>(AtRecord) - FromRecord) * ProjSlope);
    ProjRecord = AtRecord;
    // Counted in chart intervals from ToTime; an AtRecord before ToRecord gives an earlier time.
    ProjTime =
        dt::addMinutes(ToTime, (static_cast<std::int64_t>(AtRecord) - ToRecord) * requests_.ChartInterval);
    return ProjPrice;
}

// ---------------------------------------------------------------- candles of a slot

void CandleHelpers::GetCandleToUpperLowerTail(std::int32_t cCandleMinite) {
    CandleAttrib& e = slot(cCandleMinite);
    // Without a close the slot keeps its earlier shape. The previous candle has no such check: if
    // its prices are all 0 it becomes a Doji with no tails.
    if (!(e.Close > 0)) return;
    const CandleShape current = shapeOf(e.Open, e.High, e.Low, e.Close);
    e.Kind = current.kind;
    e.UpperTail = current.upperTail;
    e.LowerTail = current.lowerTail;
    e.Body = current.body;
    const CandleShape previous = shapeOf(e.PrevOpen, e.PrevHigh, e.PrevLow, e.PrevClose);
    e.PrevKind = previous.kind;
    e.PrevUpperTail = previous.upperTail;
    e.PrevLowerTail = previous.lowerTail;
    e.PrevBody = previous.body;
}

void CandleHelpers::GetCandleToBuyerSeller(std::int32_t cCandleMinite) {
    CandleAttrib& e = slot(cCandleMinite);
    // A tail must be strictly longer than both the body and the other tail to decide the side, so
    // equal tails end in 3.
    if (e.LowerTail > e.Body && e.LowerTail > e.UpperTail) {
        e.BuyerSeller = 1;
    } else if (e.UpperTail > e.Body && e.UpperTail > e.LowerTail) {
        e.BuyerSeller = 2;
    } else {
        e.BuyerSeller = 3;
    }
}

void CandleHelpers::IsHaramiCandle(std::int32_t cCandleMinite) {
    CandleAttrib& e = slot(cCandleMinite);
    // The close must lie within the previous body, while the open is bounded only on the side of
    // the previous open. After a fall from 110 to 100, a candle from 102 to 107 passes, and so
    // does one from 98 to 107. The second line mirrors this for a previous rise.
    e.IsHarami = (e.Open <= e.PrevOpen && e.Close >= e.PrevClose && e.Close <= e.PrevOpen) ||
                 (e.Open >= e.PrevOpen && e.Close <= e.PrevClose && e.Close >= e.PrevOpen);
}

void CandleHelpers::TrendReversalStatus(std::int32_t cCandleMinite) {
    IsHaramiCandle(cCandleMinite);
    CandleAttrib& e = slot(cCandleMinite);
    const std::int32_t k = e.Kind;
    const bool harami = e.IsHarami;
    // A change of kind gives 1 (turned bearish) or 2 (turned bullish) if the candle crosses the
    // previous open or is a harami, else 7. After 100 to 105, a candle from 106 to 99 opens above
    // 100 and closes below it, so it gives 1. An unchanged kind gives 8 or 9, or 5 or 6 with a
    // harami; two Dojis give 7.
    if (k != e.PrevKind) {
        if (e.Open > e.PrevOpen && e.Close <= e.PrevOpen && k == CandleKind::Bearish) {
            e.ReversalStatus = 1;
        } else if (e.Open < e.PrevOpen && e.Close >= e.PrevOpen && k == CandleKind::Bullish) {
            e.ReversalStatus = 2;
        } else if (k == CandleKind::Bearish && harami) {
            e.ReversalStatus = 1;
        } else if (k == CandleKind::Bullish && harami) {
            e.ReversalStatus = 2;
        } else {
            e.ReversalStatus = 7;
        }
    } else if (k == CandleKind::Bullish) {
        e.ReversalStatus = harami ? 5 : 8;
    } else if (k == CandleKind::Bearish) {
        e.ReversalStatus = harami ? 6 : 9;
    } else {
        e.ReversalStatus = 7;
    }
}

void CandleHelpers::CandleTradeStrength(std::int32_t cCandleMinite) {
    CandleAttrib& e = slot(cCandleMinite);
    const double runRange = RunBandHigh - RunBandLow;
    // Floating-point division would give infinity or NaN without stopping, and the candle would
    // still be graded; an unset or flat run band raises the error instead.
    if (runRange == 0) throw BasicError::divisionByZero();
    const double q = (e.High - e.Low) / runRange;
    // The grade is the candle's share of the run band, 1 being the widest. A candle of 10 points
    // in a band of 20 has 0.5 and gets 2; a share exactly on a limit falls to the narrower grade.
    if (q > 0.8) {
        e.TradeStrength = 1;
    } else if (q > 0.4) {
        e.TradeStrength = 2;
    } else if (q > 0.1) {
        e.TradeStrength = 3;
    } else {
        e.TradeStrength = 4;
    }
}

void CandleHelpers::GetCandleStatusFromAttrib(std::int32_t cCandleMinite) {
    CandleAttrib& e = slot(cCandleMinite);
    if (e.Body < e.UpperTail && e.Body < e.LowerTail) {
        e.Status = 4;
    } else if (e.Body > e.UpperTail && e.Body > e.LowerTail) {
        // The last test is reached only when the body is neither shorter nor longer than both
        // tails. A bullish body of 3 with a lower tail of 3 and an upper tail of 4 gets there and
        // gives 1, since 3 + 3 exceeds 4.
        e.Status = 2;
    } else if ((e.Body + e.LowerTail > e.UpperTail && e.Kind == CandleKind::Bullish &&
                e.Body >= e.LowerTail) ||
               (e.UpperTail + e.Body > e.LowerTail && e.Kind == CandleKind::Bearish &&
                e.Body >= e.UpperTail)) {
        e.Status = 1;
    } else {
        e.Status = 3;
    }
}

double CandleHelpers::GetCandleToLTPPosition(std::int32_t cCandleMinite, double cLastClose) {
    CandleAttrib& e = slot(cCandleMinite);
    e.RefHeight = r2(e.RefHigh - e.RefLow);
    if (!(e.RefHeight > 0)) return 0;
    e.RefStep = r3(e.RefHeight / 10);
    const double d = r2(e.RefHigh - cLastClose);
    if (d == 0) {
        e.RefPosition = 1;
    } else {
        const std::int32_t n = basic::toInt32(r2(d / e.RefStep));
        // Closes outside the reference range are held at its ends. With a range of 100 to 110, 103
        // gives 7, 111 gives 1 and 95 gives 10.
        e.RefPosition = n < 0 ? 1 : (n > 10 ? 10 : n);
    }
    return e.RefPosition;
}

// The return value is 0 on every path; the outcome is in RangeAttribute and the reference range.
std::int32_t CandleHelpers::GetCandleAttributes(std::int32_t cCandleMinite) {
    CandleAttrib& e = slot(cCandleMinite);
    if (!(e.High > 0)) return 0;
    if (e.RangeHigh == 0 || e.RangeLow == 0) {
        e.RangeHigh = e.High;
        e.RangeLow = e.Low;
    }
    const auto takeRange = [&e] {
        e.RefHigh = e.RangeHigh;
        e.RefLow = e.RangeLow;
    };
    // A range within the reference leaves the reference alone. On the first call the reference is
    // still 0, so this test fails and the next one adopts the range with attribute 2.
    if (e.RefLow != 0 && e.RefLow <= e.RangeLow && e.RefHigh >= e.RangeHigh) {
        e.RangeAttribute = 1;
        return 0;
    }
    if ((e.RefLow == 0 || e.RefLow > e.RangeLow) && e.RefHigh < e.RangeHigh) {
        takeRange();
        e.RangeAttribute = 2;
        return 0;
    }
    // A break of one side replaces both ends, not just the broken one: a reference of 100 to 110
    // met by a range of 104 to 112 becomes 104 to 112, with attribute 3.
    if (e.RefHigh == 0 || e.RefHigh < e.RangeHigh) {
        takeRange();
        e.RangeAttribute = 3;
    }
    if (e.RefLow == 0 || e.RefLow > e.RangeLow) {
        takeRange();
        e.RangeAttribute = 4;
    }
    return 0;
}

void CandleHelpers::GetCandleVolatile(std::int32_t cCandleMinite) {
    CandleAttrib& e = slot(cCandleMinite);
    if (!(e.High > 0)) return;
    const double width = r2(e.High - e.Low);
    // Both extremes carry over from call to call, with 0 standing for not yet set, so the first
    // candle's width fills the two of them.
    if (e.MinRange == 0 || width < e.MinRange) e.MinRange = width;
    if (e.MaxRange == 0 || width > e.MaxRange) e.MaxRange = width;
}

// newDay is set afresh on each call, while dayOpening carries over when neither test applies. The
// values 2, 1, 1 set both; 2, 2, 1 clear newDay but keep dayOpening; 2, 2, 2 clear it. The
// comparison is exact, so a time of day within the values would split one day into several.
void UpdateDayFlags(double d0, double d1, double d2, bool& newDay, bool& dayOpening) {
    newDay = d0 != d1;
    if (d0 != d1 && d1 == d2) dayOpening = true;
    if (d0 == d1 && d1 == d2) dayOpening = false;
}

}  // namespace zentor
