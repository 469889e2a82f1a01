/*
 * Trades a break of support and resistance worked out from the previous trading day. The
 * newest-bar step finds today's opening record, fixes both levels once a later record exists, then
 * tests the newest close in two stages: a closed record beyond a level arms the break, and a price
 * beyond that record's extreme fires it. Progress is kept in the run's OpenFireParams, where zero
 * means not yet known, so the steps depend on running in that order. The reset and scan helpers
 * take any BreakoutRun and write their results into the same parameters.
 */
#include "strategies/breakout/SRBreakout.h"

#include "platform/DateTime.h"
#include "strategies/breakout/HLBreakout.h"
#include "trademanager/TradeManagerEntry.h"

namespace zentor {

namespace {

namespace Kind = StrategySignalKind;
using breakout::BreakoutRun;

const QString kSrScanStep = QStringLiteral("S/R scan");

class SRRun : public BreakoutRun {
public:
    SRRun(StrategyChart& chart, bool lastRecordOnly)
        : BreakoutRun(chart, lastRecordOnly, breakout::Ids::SRBreakout, QStringLiteral("Chart>>SRBreakout : ")) {}

    void run(bool asSignalSource) {
        RunOnNewestBars(
            *this, asSignalSource, false, true, [this] { reset(); }, [this] { newestBar(); });
    }

private:
    void reset() {
        ResetOpeningAndPreviousDay(*this);
        // The shared reset clears the opening candle, the previous day and the high side of the
        // break. The levels and the low side belong to this strategy and are cleared here.
        p.sOpenFire_SupportPrice = 0;
        p.sOpenFire_ResistencePrice = 0;
        p.sOpenFire_CandleBrkLowPrice = 0;
        p.sOpenFire_CandleBrkLowRcrd = 0;
        family.barMarks.erase(kSrScanStep);
    }

    void newestBar() {
        const int rc = count();
        // The scan walks back over the chart: once per bar is enough, its result cannot change
        // within a bar.
        if (p.sOpenFire_OpenPrice == 0 && p.sOpenFire_OpenCandle == 0 && firstCallOnBar(kSrScanStep)) {
            ScanOpeningAndPreviousDay(*this);
        }
        // A non-zero candle with a zero open means the scan has succeeded but the levels are not
        // set. Waiting for one record more makes this step run once, because setLevels() stores
        // the open.
        if (p.sOpenFire_OpenPrice == 0 && p.sOpenFire_OpenCandle != 0 && rc >= p.sOpenFire_OpenCandle + 1) {
            setLevels();
        }
        entry(rawClose(rc));
    }

    void setLevels() {
        p.sOpenFire_OpenPrice = priceOpen(p.sOpenFire_OpenCandle);
        // The pivot factor is 0.67, not two thirds: the levels traders know from this chart.
        const double x =
            breakout::Round2((p.sOpenFire_PrvDayLowPrice + p.sOpenFire_PrvDayHighPrice + p.sOpenFire_PrvDayClosePrice) *
                             0.67);
        // With a previous day of high 110, low 100 and close 105, x is 315 x 0.67 = 211.05, so
        // support is 101.05 and resistance 111.05. Each level subtracts the opposite extreme.
        p.sOpenFire_SupportPrice = breakout::Round2(x - p.sOpenFire_PrvDayHighPrice);
        p.sOpenFire_ResistencePrice = breakout::Round2(x - p.sOpenFire_PrvDayLowPrice);
        if (p.sOpenFire_OpenPrice > 0) {
            drawBand(breakout::kBandUpKey, p.sOpenFire_ResistencePrice, p.sOpenFire_BandUpColor,
                     breakout::kBandUpText, p.sOpenFire_OpenCandle);
            drawBand(breakout::kBandDownKey, p.sOpenFire_SupportPrice, p.sOpenFire_BandDownColor,
                     breakout::kBandDownText, p.sOpenFire_OpenCandle);
        }
    }

    bool mayEnter(const QString& side) {
        // A side is refused while it is already the signal or the trend, after an exit signal,
        // while it is blocked, or while a position is open. The qualified call is needed because
        // entry(double) below hides the base class's entry().
        return signal.CurrentSignal != side && signal.CurrentSignal != Kind::Exit && signal.StockTrend != side &&
               !sideBlocked(side) && !BreakoutRun::entry().PositionOpen;
    }

    void entry(double c0) {
        const int rc = count();
        if (!(c0 > 0) || !(p.sOpenFire_OpenPrice > 0)) return;
        if (p.sOpenFire_ResistencePrice != 0 && c0 > p.sOpenFire_ResistencePrice) {
            if (!mayEnter(Kind::Buy)) {
                restore();
                return;
            }
            // The flag holds the break price at the first closed record that qualified. With
            // resistance 111.05, a record closing at 111.5 with a high of 112 arms 112; a newest
            // close of 111.8 then waits, while 112.2 fires, even in the call that armed it.
            if (!p.sOpenFire_CandleBrk && rawClose(rc - 1) > p.sOpenFire_ResistencePrice) {
                p.sOpenFire_CandleBrkHighPrice = rawHigh(rc - 1);
                p.sOpenFire_CandleBrkHighRcrd = rc - 1;
                p.sOpenFire_CandleBrk = -1;
            }
            if (p.sOpenFire_CandleBrkHighPrice != 0 && c0 > p.sOpenFire_CandleBrkHighPrice && p.sOpenFire_CandleBrk &&
                rc >= p.sOpenFire_CandleBrkHighRcrd + 1) {
                fire(Kind::Buy, rawLow(rc));
            }
        } else if (p.sOpenFire_SupportPrice != 0 && c0 < p.sOpenFire_SupportPrice) {
            if (!mayEnter(Kind::Sell)) {
                restore();
                return;
            }
            if (!p.sOpenFire_CandleBrk && rawClose(rc - 1) < p.sOpenFire_SupportPrice) {
                p.sOpenFire_CandleBrkLowPrice = rawLow(rc - 1);
                p.sOpenFire_CandleBrkLowRcrd = rc - 1;
                p.sOpenFire_CandleBrk = -1;
            }
            if (p.sOpenFire_CandleBrkLowPrice != 0 && c0 < p.sOpenFire_CandleBrkLowPrice && p.sOpenFire_CandleBrk &&
                rc >= p.sOpenFire_CandleBrkLowRcrd + 1) {
                fire(Kind::Sell, rawHigh(rc));
            }
        }
    }

    void fire(const QString& side, double price) {
        const int rc = count();
        const bool buy = side == Kind::Buy;
        // Numbered keys let marks of earlier signals on the same side stay on the chart.
        const QString key = NumberedMarkKey(*this, buy ? breakout::kBuySymbol : breakout::kSellSymbol, side);
        placeSideSymbol(key, side, price, rc);
        signal.StockTrend = side;
        signal.CurrentSignal = side;
        signal.CurrentSignalRecord = rc;
        // The break prices keep their old values, so clearing the flag is what stops them from
        // firing again before a new record has armed the break.
        p.sOpenFire_CandleBrk = 0;
    }

    // The trade manager's open position becomes the chart's trend after a reload, one record
    // below the newest so that neither the alert nor the order manager acts on it.
    void restore() {
        const QString side = BreakoutRun::entry().NetSide;
        if (side != Kind::Buy && side != Kind::Sell) return;
        restorePosition(side, 0, false, false);
    }
};

}  // namespace

void ResetOpeningAndPreviousDay(BreakoutRun& run) {
    OpenFireParams& p = run.p;
    p.sOpenFire_OpenCandle = 0;
    p.sOpenFire_OpenPrice = 0;
    p.sOpenFire_PrvDayCloseCandleTime = 0;
    p.sOpenFire_PrvDayClosePrice = 0;
    p.sOpenFire_PrvDayHighPrice = 0;
    p.sOpenFire_PrvDayLowPrice = 0;
    p.sOpenFire_CandleBrk = 0;
    p.sOpenFire_CandleBrkHighPrice = 0;
    p.sOpenFire_CandleBrkHighRcrd = 0;
    p.sOpenFire_BandUpColor = breakout::kGreen;
    p.sOpenFire_BandDownColor = breakout::kRed;
}

void ScanOpeningAndPreviousDay(BreakoutRun& run) {
    OpenFireParams& p = run.p;
    const double today = run.today();
    double previousDay = dt::datePart(p.sOpenFire_PrvDayCloseCandleTime);
    // The walk goes from newest to oldest. If records 76 to 80 are today's, 80 to 77 change
    // nothing, 76 becomes the opening candle, 75 gives the previous close, and the records of that
    // date from 75 down widen the range until an older date ends the walk.
    for (int i = run.count(); i >= 1; --i) {
        const double day = run.dayOf(i);
        // Records ascend in time: below today's dates there is no opening candle to find.
        if (p.sOpenFire_OpenCandle == 0 && day < today && previousDay == 0) return;
        if (p.sOpenFire_OpenCandle == 0 && i > 1 && day == today && run.dayOf(i - 1) != day) {
            // Without a positive open the candle stays zero, so a later scan can look for it
            // again, although the previous day's close is already stored.
            if (run.priceOpen(i) > 0) p.sOpenFire_OpenCandle = i;
            p.sOpenFire_PrvDayCloseCandleTime = run.dateOf(i - 1);
            p.sOpenFire_PrvDayClosePrice = run.priceClose(i - 1);
            previousDay = dt::datePart(p.sOpenFire_PrvDayCloseCandleTime);
        }
        if (p.sOpenFire_OpenCandle != 0 && day == previousDay) {
            const double h = run.priceHigh(i);
            const double l = run.priceLow(i);
            // Zero stands for unset here, so the first record met supplies the starting high and
            // low.
            if (p.sOpenFire_PrvDayHighPrice == 0 || p.sOpenFire_PrvDayHighPrice < h) p.sOpenFire_PrvDayHighPrice = h;
            if (p.sOpenFire_PrvDayLowPrice == 0 || p.sOpenFire_PrvDayLowPrice > l) p.sOpenFire_PrvDayLowPrice = l;
        } else if (day != previousDay && i < p.sOpenFire_OpenCandle) {
            return;
        }
    }
}

QString NumberedMarkKey(BreakoutRun& run, int type, const QString& suffix) {
    // The count alone is not enough when numbers have gaps: with 1BUY and 3BUY present, counting
    // starts at 3, finds that key taken and returns 4BUY.
    int n = run.c.chart.GetObjectCount(type) + 1;
    while (run.c.chart.HasObject(type, QString::number(n) + suffix)) ++n;
    return QString::number(n) + suffix;
}

void SRBreakoutStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
    SRRun(c, lastRecordOnly).run(asSignalSource);
}

}  // namespace zentor
