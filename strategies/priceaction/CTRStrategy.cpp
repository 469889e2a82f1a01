/*
 * Compares the newest bar's close with the high and low of the bar before it and turns a breakout
 * or a reversal into the chart's signal. A CTRRun lives for one call; what has to last between
 * calls is written through its references t, ohol and the chart's state. On the newest bar the
 * order counts: trend raises the change flag, mark spends it and publishes the signal,
 * tradeSupport follows, and only then is it decided whether the trend is kept.
 */
#include "strategies/priceaction/CTRStrategy.h"

#include "strategies/framework/StrategyContract.h"
#include "strategies/priceaction/PriceActionRun.h"

namespace zentor {

namespace {

namespace Kind = StrategySignalKind;
using priceaction::CandleTrendState;
using priceaction::PriceActionRun;

constexpr int kCtrMinRecords = 10;
constexpr double kCtrThreshold = 1.0;
const QString kCtrUpSide = QStringLiteral("B");
const QString kCtrDownSide = QStringLiteral("S");

class CTRRun : public PriceActionRun {
public:
    CTRRun(StrategyChart& chart, bool lastRecordOnly)
        : PriceActionRun(chart, lastRecordOnly, priceaction::Ids::CTR, QStringLiteral("Chart>>CTRStrategy... : ")),
          t(priceaction::CandleTrendOf(chart, priceaction::Ids::CTR)),
          ohol(chart.window.ohol) {}

    void run() {
        trapped([this] {
            candleTrendDayMovedOn(t);
            // Ten bars also ensure that the previous bar read in newestBar exists.
            if (count() < kCtrMinRecords) return;
            if (!lastRecordOnly) {
                signal.StockTrend.clear();
                signal.CurrentSignal.clear();
                signal.CurrentSignalRecord = 0;
                t.sOHOL_Trend.clear();
                t.sOHOL_TrendSide.clear();
                // The record of the last change is one of the bars built now: a record of the bars
                // before a reload (another interval, or bars numbered otherwise) would hold back
                // every breakout until the new bars passed its number.
                t.sOHOL_TrendRecord = 0;
                c.state.ChartPositionOpen = false;
            }
            SetTradeSupportStatus(c);
            if (!lastRecordOnly) return;
            newestBar();
        });
    }

private:
    // Raises the flag that mark waits for. An empty side keeps the stored one, and the record r
    // holds back another breakout on the same bar while no position is open.
    void change(const QString& trend, const QString& side, int r) {
        t.sOHOL_Trend = trend;
        if (!side.isEmpty()) t.sOHOL_TrendSide = side;
        t.sOHOL_TrendRecord = r;
        ohol.sOHOL_ChngOfTrend = 1;
    }

    // The comparisons are strict: with a previous high of 100 and low of 95, a close of 101.5
    // breaks out upward and 93.5 downward, but exactly 101 or 94 does neither.
    void trend(double cl, double hp, double lp, int r) {
        const bool up = cl > hp + kCtrThreshold;
        const bool down = cl < lp - kCtrThreshold;
        if (up && t.sOHOL_Trend != Kind::Buy && t.sOHOL_TrendRecord < r) {
            change(Kind::Buy, kCtrUpSide, r);
        } else if (down && t.sOHOL_Trend != Kind::Sell && t.sOHOL_TrendRecord < r) {
            change(Kind::Sell, kCtrDownSide, r);
        } else if (c.state.ChartPositionOpen) {
            if (up) {
                if (t.sOHOL_Trend != Kind::Buy) {
                    // Reached when the trend already changed on this bar: an open position lifts
                    // the limit of one change per bar.
                    change(Kind::Buy, kCtrUpSide, r);
                } else {
                    // The trend may have become BUY by reversing a downward breakout, with the
                    // side still "S". Moving it to "B" lets a later fall below the high reverse
                    // it.
                    t.sOHOL_TrendSide = kCtrUpSide;
                }
            } else if (down) {
                if (t.sOHOL_Trend != Kind::Sell) {
                    change(Kind::Sell, kCtrDownSide, r);
                } else {
                    t.sOHOL_TrendSide = kCtrDownSide;
                }
            }
            // A reversal keeps the side of the breakout it came from.
            if (cl < hp - kCtrThreshold && t.sOHOL_Trend == Kind::Buy && t.sOHOL_TrendSide == kCtrUpSide) {
                // With a position open and a BUY from above a high of 100, a close of 98.9 gives
                // SELL with the side still "B". A rise over the low then does not turn it back, as
                // that needs the side "S"; a new upward breakout does.
                change(Kind::Sell, QString(), r);
            } else if (cl > lp + kCtrThreshold && t.sOHOL_Trend == Kind::Sell && t.sOHOL_TrendSide == kCtrDownSide) {
                change(Kind::Buy, QString(), r);
            }
        }
    }

    void mark(int r) {
        if (ohol.sOHOL_ChngOfTrend != 1) return;
        if (t.sOHOL_Trend == Kind::Buy) {
            const double low = rawLow(r);
            fixedMark(priceaction::kUserKey, low, r, breakout::kBtBuyPicture, markText(QStringLiteral("Buy "), low, r));
        } else if (t.sOHOL_Trend == Kind::Sell) {
            const double high = rawHigh(r);
            fixedMark(priceaction::kUserKey, high, r, breakout::kBtSellPicture,
                      markText(QStringLiteral("Sell "), high, r));
        } else {
            return;
        }
        signal.StockTrend = t.sOHOL_Trend;
        signal.CurrentSignal = t.sOHOL_Trend;
        signal.CurrentSignalRecord = r;
        signal.MultipleExOnSameTrend = true;
        // Spent here, so later quotes of the bar neither mark nor signal again until change raises
        // it.
        ohol.sOHOL_ChngOfTrend = 0;
    }

    void newestBar() {
        const int r = count();
        const double h = priceHigh(r);
        const double l = priceLow(r);
        const double cl = priceClose(r);
        const double hp = priceHigh(r - 1);
        const double lp = priceLow(r - 1);
        // Without prices in the previous bar or a range in the newest one the trend is left alone,
        // but tradeSupport still runs.
        if (hp > 0 && lp > 0 && h != l) {
            trend(cl, hp, lp, r);
            mark(r);
        }
        tradeSupport(r);
        // The position is read after tradeSupport. Clearing the trend leaves sOHOL_TrendRecord as
        // it is, so a flat chart does not signal the same bar twice.
        if (closing(false)) t.sOHOL_Trend = c.state.ChartPositionOpen ? signal.StockTrend : QString();
    }

    CandleTrendState& t;
    OhOlParams& ohol;
};

}  // namespace

void CTRStrategy(StrategyChart& c, bool lastRecordOnly, bool /*asSignalSource*/) { CTRRun(c, lastRecordOnly).run(); }

}  // namespace zentor
