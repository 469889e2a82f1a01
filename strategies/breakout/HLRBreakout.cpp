#include "strategies/breakout/HLRBreakout.h"

#include "platform/DateTime.h"
#include "settings_store/RobotSettings.h"
#include "strategies/breakout/BreakoutTexts.h"
#include "strategies/breakout/SRBreakout.h"
#include "strategies/framework/StrategyContract.h"
#include "trademanager/TradeManagerEntry.h"

namespace zentor {

namespace {

namespace Kind = StrategySignalKind;
using breakout::BreakoutRun;

using breakout::kNoTrade;
const QString kMarkSuffix = QStringLiteral("USER");

class HLRRun : public BreakoutRun {
public:
    HLRRun(StrategyChart& chart, bool lastRecordOnly)
        : BreakoutRun(chart, lastRecordOnly, breakout::Ids::HLRBreakout, QStringLiteral("Chart>>HLRBreakout : ")) {}

    void run(bool asSignalSource) {
        if (count() < 1) return;
        // HLR leaves the chart's trailing stop and dynamic target to the trade support.
        SetTradeSupportStatus(c);
        trapped([&] {
            if (!lastRecordOnly) {
                resetDay();
                const int n = count();
                for (int i = 1; i <= n; ++i) evaluate(i);
            } else {
                evaluate(count());
            }
            closingSteps(asSignalSource, true);
        });
    }

private:
    // The reset of a full recompute and of a new day after a day that had a range.
    void resetDay() {
        p.sOpenFire_OpenCandle = 0;
        p.sOpenFire_OpenPrice = 0;
        p.sOpenFire_HighPrice = 0;
        p.sOpenFire_LowPrice = 0;
        p.sOpenFire_OrderInitiateType.clear();
        p.sOpenFire_OpenCandleTime = 0;
        p.sOpenFire_NxtCandleTime = 0;
        p.sOpenFire_HighHighPrice = 0;
        p.sOpenFire_LowLowPrice = 0;
        p.sOpenFire_BandUpColor = breakout::kGreen;
        p.sOpenFire_BandDownColor = breakout::kRed;
        signal.StockTrend.clear();
        signal.CurrentSignal.clear();
        signal.CurrentSignalRecord = 0;
    }

    void startDay(int i, double day) {
        p.sOpenFire_OpenCandleTime = day;
        p.sOpenFire_NxtCandleTime = dt::addMinutes(day, c.window.requests.ChartInterval);
        p.sOpenFire_NxtOpenCandle = i + 1;
    }

    void evaluate(int i) {
        p.sOpenFire_LstRcrd = i;
        const double o = c.chart.GetValue(open, i);
        const double h = c.chart.GetValue(high, i);
        const double l = c.chart.GetValue(low, i);
        const double cl = c.chart.GetValue(close, i);
        const double day = dayOf(i);
        // Record 1 keeps the previous record's values of the walk: before any, 0, so record 1
        // always begins a day.
        if (i > 1) {
            op_ = c.chart.GetValue(open, i - 1);
            hp_ = c.chart.GetValue(high, i - 1);
            lp_ = c.chart.GetValue(low, i - 1);
            cp_ = c.chart.GetValue(close, i - 1);
            previousDay_ = dayOf(i - 1);
        }

        if (p.sOpenFire_OpenPrice == 0) {
            if (p.sOpenFire_OpenCandle == 0 && day != previousDay_) {
                if (o > 0) p.sOpenFire_OpenCandle = i;
                startDay(i, day);
            }
            const int k = p.sOpenFire_OpenCandle;
            if (k != 0 && k < i && p.sOpenFire_NxtOpenCandle <= i && p.sOpenFire_OrderInitiateType.isEmpty()) {
                const double ok = priceOpen(k);
                const double ck = priceClose(k);
                p.sOpenFire_OpenPrice = ok;
                p.sOpenFire_HighPrice = priceHigh(k);
                p.sOpenFire_LowPrice = priceLow(k);
                p.sOpenFire_HighPriceRcrd = k;
                p.sOpenFire_LowPriceRcrd = k;
                p.sOpenFire_OrderInitiateType = ok < ck ? Kind::Buy : ok > ck ? Kind::Sell : kNoTrade;
            }
        } else {
            if (day != previousDay_) {
                resetDay();
                if (o > 0) {
                    if (i > 1) p.sOpenFire_OpenCandle = i;
                    startDay(i, day);
                }
            }
            stateUpdate(i, day);
        }

        bands(i);
        signals(i, o, h, l, cl);
    }

    void stateUpdate(int i, double day) {
        const int k = p.sOpenFire_OpenCandle;
        if (!(p.sOpenFire_OpenPrice > 0) || k <= 0 || day != previousDay_ || p.sOpenFire_NxtOpenCandle >= i) return;
        const bool rising = op_ < cp_;
        const bool falling = op_ > cp_;
        const QString& trend = signal.StockTrend;
        if (p.sOpenFire_OrderInitiateType != Kind::Exit && !trend.isEmpty()) {
            if (i < k + 4 && trend == Kind::Sell && rising) {
                p.sOpenFire_HighPrice = hp_;
                p.sOpenFire_HighPriceRcrd = i - 1;
                p.sOpenFire_OrderInitiateType = Kind::Buy;
            } else if (i < k + 4 && trend == Kind::Buy && falling) {
                p.sOpenFire_LowPrice = lp_;
                p.sOpenFire_LowPriceRcrd = i - 1;
                p.sOpenFire_OrderInitiateType = Kind::Sell;
            } else if (i >= k + 4 && ((trend == Kind::Sell && rising) || (trend == Kind::Buy && falling))) {
                p.sOpenFire_HighPrice = hp_;
                p.sOpenFire_LowPrice = lp_;
                p.sOpenFire_HighPriceRcrd = i - 1;
                p.sOpenFire_LowPriceRcrd = i - 1;
                p.sOpenFire_OrderInitiateType = Kind::Exit;
            }
        }
        if (i > k + 4) {
            p.sOpenFire_OpenCandle = i - 1;
            p.sOpenFire_OrderInitiateType = Kind::Exit;
        }
        p.sOpenFire_NxtOpenCandle = i;
    }

    // Lines only, no price texts; a full recompute draws none (they come with the next new bar).
    // The family's drawing redraws a line only when its level moved.
    void bands(int i) {
        if (p.sOpenFire_OpenPrice > 0) {
            if (lastRecordOnly && i == p.sOpenFire_NxtOpenCandle) drawBands(false);
        } else {
            removeBand(breakout::kBandUpKey, QString());
            removeBand(breakout::kBandDownKey, QString());
        }
    }

    bool guardPasses() {
        const TradeManagerEntry& e = entry();
        return !e.PositionOpen && !sideBlocked(Kind::Buy, false);
    }

    void mark(int record, double value, const QString& picture, const QString& word, double textPrice, int i) {
        placeMarker(NumberedMarkKey(*this, breakout::kPictureMarker, kMarkSuffix), value, record, picture,
                    markText(word, textPrice, i));
    }

    void signals(int i, double o, double h, double l, double cl) {
        if (!(p.sOpenFire_OpenPrice > 0) || !(cl > 0)) return;
        // A bar that only reached beyond the level breaks it too, in a newest-bar run as in a full
        // recompute: the feed may bring several trades between two runs of the chart's timer, and a
        // trade beyond the level that the price came back from shows in the bar's high or low, not
        // in its close. Judged on its close alone, the newest bar would exit later than the trade
        // that broke the level, and later than a rebuild of the chart marks it.
        const bool up = cl > p.sOpenFire_HighPrice || h > p.sOpenFire_HighPrice;
        const bool down = cl < p.sOpenFire_LowPrice || (l < p.sOpenFire_LowPrice && l != 0);
        const QString& armed = p.sOpenFire_OrderInitiateType;

        if (armed == Kind::Buy && up && p.sOpenFire_HighPrice != 0) {
            if (signal.CurrentSignal != Kind::Buy && signal.StockTrend != Kind::Buy && guardPasses()) {
                mark(i, l, breakout::kBtBuyPicture, QStringLiteral("Buy "), l, i);
                setSignal(Kind::Buy, Kind::Buy, i);
            }
        } else if (armed == Kind::Sell && down && p.sOpenFire_LowPrice != 0) {
            if (signal.CurrentSignal != Kind::Sell && signal.StockTrend != Kind::Sell && guardPasses()) {
                mark(i, h, breakout::kBtSellPicture, QStringLiteral("Sell "), h, i);
                setSignal(Kind::Sell, Kind::Sell, i);
            }
        } else if (armed == Kind::Exit) {
            const QString word = QStringLiteral("Exit ");
            if (signal.CurrentSignal == Kind::Buy && signal.StockTrend == Kind::Buy && down &&
                p.sOpenFire_HighPrice != 0) {
                const int r = p.sOpenFire_LowPriceRcrd;
                mark(r, c.chart.GetValue(low, r), breakout::kExitBuyPicture, word, l, i);
            } else if (signal.CurrentSignal == Kind::Sell && signal.StockTrend == Kind::Sell && up &&
                       p.sOpenFire_LowPrice != 0) {
                const int r = p.sOpenFire_HighPriceRcrd;
                mark(r, c.chart.GetValue(high, r), breakout::kExitSellPicture, word, h, i);
            } else if (signal.CurrentSignal.isEmpty() && signal.StockTrend.isEmpty()) {
                // A day without a signal ends with the idle exit at the (moving) opening candle.
                const int r = p.sOpenFire_OpenCandle;
                mark(r, c.chart.GetValue(open, r), breakout::kExitBuyPicture, word, o, i);
            } else {
                return;
            }
            signal.CurrentSignal = Kind::Exit;
            signal.CurrentSignalRecord = i;
        }
    }

    void setSignal(const QString& trend, const QString& current, int record) {
        signal.StockTrend = trend;
        signal.CurrentSignal = current;
        signal.CurrentSignalRecord = record;
    }

    // The record before the one evaluated, as the walk last read it.
    double op_ = 0, hp_ = 0, lp_ = 0, cp_ = 0, previousDay_ = 0;
};

}  // namespace

void HLRBreakoutStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
    HLRRun(c, lastRecordOnly).run(asSignalSource);
}

}  // namespace zentor
