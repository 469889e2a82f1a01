/*
 * Judges the day by its opening candle and, on a buy day, waits for a break of the previous day's
 * high. The levels and the signal outlast a call, so the next call goes on from the stage the last
 * one reached. On the newest bar the opening candle is looked for first, then judged once it is
 * complete, and then the current close is tested. The order matters, because evaluate() does
 * nothing until verdict() has stored a positive opening price.
 */
#include "strategies/breakout/OLYBreakout.h"

#include "platform/Basic.h"
#include "strategies/breakout/BreakoutTexts.h"
#include "strategies/breakout/HLBreakout.h"
#include "strategies/breakout/SRBreakout.h"
#include "trademanager/TradeManagerEntry.h"

namespace zentor {

namespace {

namespace Kind = StrategySignalKind;
using breakout::BreakoutRun;

const QString kOlyScanStep = QStringLiteral("OLY scan");
const QString kOlyStopStep = QStringLiteral("OLY stop trading");
const QString kOlyNoTrade = QStringLiteral("NO TRADE");
const QString kOpenBreakKey = QStringLiteral("OPEN-BREAK");
using breakout::kExitSignal;

class OLYRun : public BreakoutRun {
public:
    OLYRun(StrategyChart& chart, bool lastRecordOnly)
        : BreakoutRun(chart, lastRecordOnly, breakout::Ids::OLYBreakout, QStringLiteral("Chart>>OLYBreakout : ")) {}

    void run(bool asSignalSource) {
        // A full run meets the day's bars again: the trend of the day's break stays the one the
        // live runs took, and is not taken a second time.
        RunOnNewestBars(
            *this, asSignalSource, false, true,
            [this] {
                reset();
                replayDay([this] { newestBar(); });
            },
            [this] { newestBar(); });
    }

private:
    // The two bar marks go together with the levels: newestBar() and evaluate() pass the same keys
    // to firstCallOnBar(), and a replay must be able to take both steps again.
    void reset() {
        ResetOpeningAndPreviousDay(*this);
        p.sOpenFire_OrderInitiateType.clear();
        p.sOpenFire_HighPrice = 0;
        p.sOpenFire_LowPrice = 0;
        family.barMarks.erase(kOlyScanStep);
        family.barMarks.erase(kOlyStopStep);
    }

    void newestBar() {
        const int rc = count();
        // Price and candle together tell the stage: both 0 is still searching, a candle without a
        // price is waiting, and a price means judged. With the opening candle at record 75 the
        // verdict comes at a count of 76, when a newer bar exists.
        if (p.sOpenFire_OpenPrice == 0 && p.sOpenFire_OpenCandle == 0 && firstCallOnBar(kOlyScanStep)) {
            ScanOpeningAndPreviousDay(*this);
        }
        if (p.sOpenFire_OpenPrice == 0 && p.sOpenFire_OpenCandle != 0 && rc >= p.sOpenFire_OpenCandle + 1) {
            verdict();
        }
        evaluate(rawClose(rc));
    }

    void verdict() {
        const int k = p.sOpenFire_OpenCandle;
        p.sOpenFire_OpenPrice = priceOpen(k);
        const double h = priceHigh(k);
        const double l = priceLow(k);
        // The comparison is exact: open 100, low 100 and high 103 make a buy day, while a candle
        // with all three at 100 is a NO TRADE day.
        if (p.sOpenFire_OpenPrice != h && p.sOpenFire_OpenPrice == l) {
            p.sOpenFire_OrderInitiateType = Kind::Buy;
            p.sOpenFire_HighPrice = p.sOpenFire_PrvDayHighPrice;
            p.sOpenFire_LowPrice = p.sOpenFire_PrvDayLowPrice;
        } else {
            p.sOpenFire_OrderInitiateType = kOlyNoTrade;
            p.sOpenFire_HighPrice = 0;
            p.sOpenFire_LowPrice = 0;
        }
        // An opening price of 0 leaves the day unjudged, so nothing is drawn and the verdict is
        // tried again on the next call.
        if (!(p.sOpenFire_OpenPrice > 0)) return;

        if (p.sOpenFire_HighPrice > 0) {
            drawBand(breakout::kBandUpKey, p.sOpenFire_HighPrice, p.sOpenFire_BandUpColor, breakout::kBandUpText, k);
        }
        if (p.sOpenFire_LowPrice > 0) {
            drawBand(breakout::kBandDownKey, p.sOpenFire_LowPrice, p.sOpenFire_BandDownColor,
                     breakout::kBandDownText, k);
        }
        const QString open = basic::numberToText(p.sOpenFire_OpenPrice);
        const QString date = QStringLiteral("\r\nDate: ") + dateText(k);
        if (p.sOpenFire_OrderInitiateType == Kind::Buy) {
            placeMarker(kOpenBreakKey, p.sOpenFire_OpenPrice, k, breakout::kExitSellTgtPicture,
                        QStringLiteral("OL Price : ") + c.scrip().COMP + QStringLiteral(" @ ") + open +
                            QStringLiteral(" = ") + basic::numberToText(breakout::Round2(c.chart.GetValue(low, k))) +
                            date);
        } else {
            placeMarker(kOpenBreakKey, p.sOpenFire_OpenPrice, k, breakout::kExitBuyPicture,
                        QStringLiteral("Rule not match : ") + c.scrip().COMP + QStringLiteral(" @ ") + open + date);
        }
    }

    void evaluate(double c0) {
        const int rc = count();
        if (!(c0 > 0) || !(p.sOpenFire_OpenPrice > 0)) return;
        if (p.sOpenFire_OrderInitiateType == Kind::Buy) {
            // A previous-day high of 0 means there is no level; without this test any positive
            // close would count as a break.
            if (p.sOpenFire_HighPrice == 0 || !(c0 > p.sOpenFire_HighPrice)) return;
            // After a buy both signal fields hold Buy, so these guards also keep the next call
            // from buying again.
            const bool guards = signal.CurrentSignal != Kind::Buy && signal.CurrentSignal != Kind::Exit &&
                                signal.StockTrend != Kind::Buy && !sideBlocked(Kind::Buy) && !entry().PositionOpen;
            if (!guards) return;
            // The bar before must already have closed above the level. With a level of 250, closes
            // of 251 and 252 buy on the second bar, whereas 249 and 252 leave the flag unset and
            // no buy follows yet.
            if (!p.sOpenFire_CandleBrk && rawClose(rc - 1) > p.sOpenFire_HighPrice) {
                p.sOpenFire_CandleBrkHighPrice = p.sOpenFire_HighPrice;
                p.sOpenFire_CandleBrkHighRcrd = rc - 1;
                p.sOpenFire_CandleBrk = -1;
            }
            if (p.sOpenFire_CandleBrkHighPrice != 0 && c0 > p.sOpenFire_CandleBrkHighPrice && p.sOpenFire_CandleBrk &&
                rc >= p.sOpenFire_CandleBrkHighRcrd + 1) {
                placeSideSymbol(NumberedMarkKey(*this, breakout::kBuySymbol, Kind::Buy), Kind::Buy, rawLow(rc), rc);
                signal.StockTrend = Kind::Buy;
                signal.CurrentSignal = Kind::Buy;
                signal.CurrentSignalRecord = rc;
                p.sOpenFire_CandleBrk = 0;
            }
        } else if (p.sOpenFire_OrderInitiateType == kOlyNoTrade && firstCallOnBar(kOlyStopStep)) {
            // One stop-trading mark, moved to each new bar with a fresh "-Exit-" signal there.
            placeMarker(breakout::kExitKey, c0, rc, breakout::kExitBuyPicture,
                        markText(QStringLiteral("STOP TRADING : "), c0, rc));
            signal.StockTrend = Kind::Exit;
            signal.CurrentSignal = kExitSignal;
            signal.CurrentSignalRecord = rc;
        }
    }
};

}  // namespace

void OLYBreakoutStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
    OLYRun(c, lastRecordOnly).run(asSignalSource);
}

}  // namespace zentor
