/*
 * Classifies two neighbouring candles, then judges the bars leading up to them. The Hammer test
 * runs first and, once the shape fits, claims the pass even if it ends without a signal; otherwise
 * a table of two-bar rules is tried in order, and the first with both a direction and a
 * confirmation claims it. A claimed pass goes through the trend check, which needs strength, body,
 * context and direction already filled in. Read the outcome through signal(), because single
 * result fields can keep values from rules that failed.
 */
#include "strategies/variants/CandlePatternDetection.h"

#include "strategies/framework/PriceRounding.h"

#include <algorithm>
#include <cmath>

namespace zentor {

namespace {

namespace Code = CandlePatternCodes;
namespace Dir = CandlePatternDirections;

const QString kCandleContextUp = QStringLiteral("UP");
const QString kCandleContextDown = QStringLiteral("DOWN");

// The reference levels the arming of patterns 2 to 5 compares a close with. Both stay at 0: for
// positive prices every bearish setup arms a SELL and no bullish setup arms a BUY, so these four
// patterns give SELL signals only, while the Hammer gives both sides.
constexpr double kCandleReferenceA = 0;
constexpr double kCandleReferenceB = 0;

// Differences of two-decimal prices carry binary residue (1.10 - 1.00 comes out slightly above
// 0.10), so each measure is rounded again before it is compared.
double candleR2(double value) { return price::roundHalfEven2(value); }

struct CandleMeasures {
    double body, lowerShadow, upperShadow, range;
};

CandleMeasures candleMeasuresOf(const CandlePrices& b) {
    return CandleMeasures{candleR2(std::fabs(b.open - b.close)), candleR2(std::min(b.open, b.close) - b.low),
                          candleR2(b.high - std::max(b.open, b.close)), candleR2(b.high - b.low)};
}

// The trend check (and its final rule once eleven records all continued the walk).
void candleTrendCheck(std::int32_t i, const CandlePrices& setup, const CandleBarReader& barAt, double& swingPrice,
                      CandlePatternResult& out) {
    // A weak base candle ends the pass: with code and direction cleared signal() is false, and the
    // caller returns at once, so no later pattern is tried.
    if (!out.strong) {
        out.code = Code::None;
        out.direction = Dir::None;
        return;
    }
    const bool rise = out.context == kCandleContextUp && out.direction == Dir::Sell;
    const bool fall = out.context == kCandleContextDown && out.direction == Dir::Buy;
    const double b = out.body;
    std::int32_t k = 0;
    std::int32_t j = 0;
    double e = 0;
    double v = 0;
    bool passed = false;
    std::int32_t r = i - 2;
    // Steps back one record at a time while the earlier bar's open and close both stay below limit
    // v in a rise, or above it in a fall. e collects the lowest low or highest high, k counts the
    // steps including a breaking one, and j counts continued steps whose earlier bar was flat or
    // went against the trend.
    while (true) {
        // Running out of records keeps the last verdict: at i = 4 records 2 and 1 are walked, and
        // if both continued, the check passes without a size test.
        if (r < 1) break;
        // At i = 20 the walk covers records 18 down to 8, and this rule decides on reaching 7.
        // With a body of 0.50 and a setup high of 20, a rise must have started from a low under
        // 18.
        if (r < i - 12) {
            if (rise) {
                passed = std::fabs(4 * b) < std::fabs(setup.high - e) && j <= 2 && k >= 10;
            } else if (fall) {
                passed = j <= 2 && k >= 10 && std::fabs(4 * b) < std::fabs(e - setup.low);
            } else {
                passed = false;
            }
            break;
        }
        ++k;
        const CandlePrices before = barAt(r - 1);
        const CandlePrices at = barAt(r);
        const double oa = before.open, ca = before.close, la = before.low, ha = before.high;
        const double lb = at.low, hb = at.high;
        // A broken walk can still pass if it lasted: the break may come at the fifth step at the
        // earliest with no contrary bar, at the ninth with one, and not at all with more.
        const bool breakPasses = (j == 0 && k > 4) || (j == 1 && k > 8);
        if (rise) {
            if (e == 0 || e > lb) e = lb;
            if (v == 0) v = setup.high;
            if (!(v > ca && v > oa)) {
                passed = std::fabs(2 * b) < std::fabs(setup.high - e) && breakPasses;
                break;
            }
            if (oa < ca && lb > la) v = std::max(hb, ha);
            if (oa >= ca) ++j;
        } else if (fall) {
            if (e == 0 || e < hb) e = hb;
            if (v == 0) v = setup.low;
            if (!(v < ca && v < oa)) {
                passed = std::fabs(2 * b) < std::fabs(e - setup.low) && breakPasses;
                break;
            }
            if (oa > ca && hb < ha) v = std::min(lb, la);
            if (oa <= ca) ++j;
        } else {
            // Without a matching context and direction there is nothing to measure: passed stays
            // false and swingPrice is left alone.
            --r;
            continue;
        }
        passed = true;
        // Written only on a step that continues, so the extreme read on a breaking step is not
        // taken over, and a break on the first step leaves the caller's former value.
        swingPrice = e;
        --r;
    }
    out.trendPassed = passed;
}

// The Hammer: true when the pattern bar has a hammer's shape, which claims the pass.
bool candleHammer(const CandlePrices& p1, const CandlePrices& p2, CandlePatternResult& out) {
    const CandleMeasures m1 = candleMeasuresOf(p1);
    const CandleMeasures m2 = candleMeasuresOf(p2);
    // 40 percent of the pattern bar's range. With low 10, high 12, open 11.70 and close 11.90, t
    // is 0.80; the close is above the middle (11) and upper shadow plus body is 0.30, so the
    // direction is Buy.
    double t = candleR2(std::fabs(p1.high - p1.low) / 100 * 40);
    const bool upperHalf = m1.range / 2 + p1.low < p1.close;
    const bool lowerHalf = !upperHalf && p1.high - m1.range / 2 > p1.close;
    if (m1.body > 0 && upperHalf && t > 0 && m1.upperShadow + m1.body < t) {
        out.direction = Dir::Buy;
    } else if (m1.body > 0 && lowerHalf && t > 0 && m1.lowerShadow + m1.body < t) {
        out.direction = Dir::Sell;
    } else {
        return false;
    }
    out.code = Code::Hammer;
    // From here t is the setup candle's whole body. A setup falling from 12 to 11 gives t = 1, so
    // a Buy hammer is confirmed up to a close of 12, the setup's open.
    if (m2.body > 0) t = candleR2(m2.body / 100 * 100);
    out.body = m2.body;
    if (m2.lowerShadow != 0 || m2.upperShadow != 0) {
        out.strong = (m2.lowerShadow + m2.upperShadow) / 1.5 < m2.body;
    } else {
        out.strong = m2.body > 0 && (p1.high - p1.low) / 3 < m2.body;
    }
    if (out.strong) {
        // The context is set only if the setup candle ran against the hammer's direction;
        // otherwise it stays empty, confirmed stays false and the trend check cannot pass.
        if (out.direction == Dir::Buy && p2.open > p2.close && p2.close > p1.low) out.context = kCandleContextDown;
        if (out.direction == Dir::Sell && p2.open < p2.close && p2.close < p1.high) out.context = kCandleContextUp;
    }
    if (out.context == kCandleContextUp) {
        out.confirmed = p1.close >= p2.close - t;
    } else if (out.context == kCandleContextDown) {
        out.confirmed = p1.close <= p2.close + t;
    }
    return true;
}

// One table row, its conditions already evaluated for the current pair of candles. testBCandle
// points at the caller's candle, so a row must not outlive the call.
struct CandleTwoBarRule {
    std::int32_t code;
    bool bearishSetup;
    bool bullishSetup;
    bool sellReference;
    bool buyReference;
    bool sellConfirmed;
    bool buyConfirmed;
    const CandlePrices* testBCandle;
};

}  // namespace

bool CandleHasStrongBody(const CandlePrices& candle) {
    const CandleMeasures m = candleMeasuresOf(candle);
    if (!(m.body > 0)) return false;
    // The substitute 0.1 sets a floor: a candle without shadows needs a body above 0.20.
    const double ls = m.lowerShadow == 0 ? 0.1 : m.lowerShadow;
    const double us = m.upperShadow == 0 ? 0.1 : m.upperShadow;
    return 2 * ls < m.body && 2 * us < m.body;
}

CandlePatternResult DetectCandlePattern(std::int32_t i, const CandlePrices& p1, const CandlePrices& p2,
                                        const CandleBarReader& barAt, double& swingPrice) {
    CandlePatternResult out;
    if (candleHammer(p1, p2, out)) {
        candleTrendCheck(i, p2, barAt, swingPrice, out);
        return out;
    }
    const double o1 = p1.open, h1 = p1.high, l1 = p1.low, c1 = p1.close;
    const double o2 = p2.open, h2 = p2.high, l2 = p2.low, c2 = p2.close;
    // A tenth of each body, rounded, so 5 * t2 is about half the setup's body; a body of 0.04
    // gives 0. For a setup rising from 10 to 12, t2 is 0.20 and darkSell needs a close above 10
    // and below 11.
    const double t2 = candleR2(candleMeasuresOf(p2).body / 100 * 10);
    const double t1 = candleR2(candleMeasuresOf(p1).body / 100 * 10);
    const double a = kCandleReferenceA;
    // Darkcloud's confirmation, which Piercing shares.
    const bool darkSell = c1 < c2 - 5 * t2 && c1 > o2;
    const bool darkBuy = c1 > c2 + 5 * t2 && c1 < o2;
    // Row order is priority. Piercing repeats Darkcloud's conditions without the test on the
    // pattern bar's high or low, so placed ahead of it, it would take every Darkcloud pair.
    const CandleTwoBarRule rules[] = {
        {Code::Darkcloud, o2 < c2 && c2 <= o1 && h2 < h1, o2 > c2 && c2 >= o1 && l2 > l1, c1 > a, c1 < a, darkSell,
         darkBuy, &p2},
        {Code::Harami, c1 > o2 + t2 && o2 < c2 && o1 < c2 - t2, c1 < o2 - t2 && o2 > c2 && o1 > c2 + t2, c1 > a,
         c2 < kCandleReferenceB, o1 > c2 - 5 * t2 && c1 < c2 - 5 * t2, o1 < c2 + 5 * t2 && c1 > c2 + 5 * t2, &p2},
        // The Engulf confirmation as the detection has it: with t not below 0 neither side holds.
        {Code::Engulf, o2 < c2 && o1 > c2 + t1 && c1 < o2 - t1 && c1 > a,
         o2 > c2 && o1 < c2 - t1 && c1 > o2 + t1 && c1 < a, c1 > a, c2 < kCandleReferenceB,
         c1 + 5 * t1 > o2 && c1 + 5 * t1 < c1, c1 - 5 * t1 < o1 && c2 - 5 * t1 > c1, &p1},
        {Code::Piercing, o2 < c2 && c2 <= o1, o2 > c2 && c2 >= o1, c1 > a, c1 < a, darkSell, darkBuy, &p2},
    };
    for (const CandleTwoBarRule& rule : rules) {
        out.direction = Dir::None;
        out.context.clear();
        if (rule.bearishSetup) {
            out.context = kCandleContextUp;
            if (rule.sellReference) out.direction = Dir::Sell;
        } else if (rule.bullishSetup) {
            out.context = kCandleContextDown;
            if (rule.buyReference) out.direction = Dir::Buy;
        }
        if (out.direction == Dir::None) continue;
        const bool confirmed = out.direction == Dir::Sell ? rule.sellConfirmed : rule.buyConfirmed;
        out.body = candleMeasuresOf(*rule.testBCandle).body;
        out.strong = CandleHasStrongBody(*rule.testBCandle);
        // An unconfirmed row gives way to the next one, while a confirmed row ends the search even
        // if the trend check then rejects it.
        if (!confirmed) continue;
        out.code = rule.code;
        out.confirmed = true;
        candleTrendCheck(i, p2, barAt, swingPrice, out);
        return out;
    }
    // No pattern claimed the pass.
    out.direction = Dir::None;
    out.confirmed = false;
    return out;
}

}  // namespace zentor
