#include "strategies/breakout/GRBreakout.h"

#include "platform/DateTime.h"
#include "strategies/breakout/HLBreakout.h"
#include "trademanager/TradeManagerEntry.h"

namespace zentor {

namespace {

namespace Kind = StrategySignalKind;
using breakout::BreakoutRun;

const QString kGrSection = QStringLiteral("G/R Breakout");
// The day range, the band's life and the pattern are judged once per bar, on the first call that
// sees a new newest record: a bar enters the day range with the values it begins with.
const QString kGrBarStep = QStringLiteral("G/R bar");

class GRRun : public BreakoutRun {
public:
    GRRun(StrategyChart& chart, bool lastRecordOnly)
        : BreakoutRun(chart, lastRecordOnly, breakout::Ids::GRBreakout, QStringLiteral("Chart>>GRBreakout : ")) {}

    void run(bool asSignalSource) {
        RunOnNewestBars(
            *this, asSignalSource, false, false, [this] { fullRecompute(); }, [this] { newestBar(); });
    }

private:
    // A full recompute clears the signal, loads the settings and clears the day; it evaluates no bar.
    void fullRecompute() {
        signal.StockTrend.clear();
        signal.CurrentSignal.clear();
        p.sOpenFire_OrderInitiateType.clear();
        signal.CurrentSignalRecord = 0;
        band_percent::SettingsStep(*this, kGrSection);
        p.sOpenFire_DayHighPrice = 0;
        p.sOpenFire_DayLowPrice = 0;
        family.barMarks.erase(kGrBarStep);
    }

    void widenDay(int r) {
        const double h = priceHigh(r);
        const double l = priceLow(r);
        if (p.sOpenFire_DayHighPrice == 0 || p.sOpenFire_DayHighPrice < h) p.sOpenFire_DayHighPrice = h;
        if (p.sOpenFire_DayLowPrice == 0 || p.sOpenFire_DayLowPrice > l) p.sOpenFire_DayLowPrice = l;
    }

    void setBandCandle(int record, int next, double time) {
        p.sOpenFire_OpenCandle = record;
        p.sOpenFire_NxtOpenCandle = next;
        p.sOpenFire_OpenCandleTime = time;
        p.sOpenFire_NxtCandleTime = dt::addMinutes(time, c.window.requests.ChartInterval);
        p.sOpenFire_OpenPrice = priceOpen(record);
        p.sOpenFire_HighPrice = priceHigh(record);
        p.sOpenFire_LowPrice = priceLow(record);
    }

    void barStep(double c0) {
        const int rc = count();
        widenDay(rc);
        if (p.sOpenFire_OpenPrice != 0) {
            // A band that led to no trade lives for one new bar; it stays while a position is
            // open and the price stays outside it.
            if (rc < p.sOpenFire_NxtOpenCandle) return;
            const bool inside = p.sOpenFire_LowPrice <= c0 && c0 <= p.sOpenFire_HighPrice;
            if (inside || !entry().PositionOpen) {
                p.sOpenFire_OpenPrice = 0;
                p.sOpenFire_HighPrice = 0;
                p.sOpenFire_LowPrice = 0;
                p.sOpenFire_OpenCandle = rc - 1;
                p.sOpenFire_NxtOpenCandle = rc;
            }
            return;
        }
        if (p.sOpenFire_OpenCandle == 0) {
            const int r = findOpeningCandle([this](int record) { widenDay(record); });
            if (r != 0) {
                if (priceOpen(r) > 0) p.sOpenFire_OpenCandle = r;
                p.sOpenFire_OpenCandleTime = dateOf(r);
                p.sOpenFire_NxtCandleTime = dt::addMinutes(p.sOpenFire_OpenCandleTime, c.window.requests.ChartInterval);
                p.sOpenFire_NxtOpenCandle = r + 2;
            }
        } else if (rc >= p.sOpenFire_OpenCandle && rc >= p.sOpenFire_NxtOpenCandle) {
            pattern(rc);
        }
        bandStep();
    }

    void pattern(int rc) {
        const TradeManagerEntry& e = entry();
        if (e.PositionOpen) {
            recoverBand();
            return;
        }
        if (signal.CurrentSignalRecord >= rc) return;
        const double o1 = priceOpen(rc - 1), h1 = priceHigh(rc - 1), l1 = priceLow(rc - 1), c1 = priceClose(rc - 1);
        const double o2 = priceOpen(rc - 2), c2 = priceClose(rc - 2);
        QString side;
        if (p.sOpenFire_DayLowPrice >= l1 && o1 < c1 && o2 > c2) {
            side = Kind::Buy;
        } else if (p.sOpenFire_DayHighPrice <= h1 && o1 > c1 && o2 < c2) {
            side = Kind::Sell;
        } else {
            return;
        }
        setBandCandle(rc - 1, rc + 1, dateOf(rc));
        p.sOpenFire_OrderInitiateType = side;
    }

    // The chart has no band while its entry holds a position (after a reload): the band comes
    // back from the candle one bar interval before the position's order time.
    void recoverBand() {
        const int i = CandleBeforeLastOrder(*this);
        if (i != 0) setBandCandle(i, i + 1, dateOf(i));
    }

    void bandStep() {
        if (p.sOpenFire_OpenPrice > 0) {
            band_percent::Distances(p);
            drawBands(true);
        } else {
            removeBand(breakout::kBandUpKey, QString());
            removeBand(breakout::kBandDownKey, QString());
        }
    }

    void newestBar() {
        const int rc = count();
        const double c0 = rawClose(rc);
        if (firstCallOnBar(kGrBarStep)) barStep(c0);

        if (!(c0 > 0) || !(p.sOpenFire_OpenPrice > 0)) return;
        EntryRules rules = band_percent::EntryRules(*this);
        rules.needArmedSide = true;
        // A new band of the side already held trades again: the armed side and the entry's
        // position guard the repeat, not the chart's trend.
        rules.refuseHeldSide = false;
        rules.multipleOnEntry = true;
        rules.restoreCloseTest = 2;
        const QString taken = entryTemplate(c0, rules);
        if (taken == Kind::Buy || taken == Kind::Sell) p.sOpenFire_OrderInitiateType.clear();

        const SideRules side = band_percent::SideRules(*this);
        sideUpdate(c0, side);
    }
};

}  // namespace

void GRBreakoutStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
    GRRun(c, lastRecordOnly).run(asSignalSource);
}

}  // namespace zentor
