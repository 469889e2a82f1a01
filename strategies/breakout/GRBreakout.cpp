#include "strategies/breakout/GRBreakout.h"

#include "platform/DateTime.h"
#include "strategies/breakout/BreakoutFamily.h"
#include "trademanager/TradeManagerEntry.h"

namespace zentor {

namespace {

namespace Kind = StrategySignalKind;
using breakout::BreakoutRun;

const QString kSection = QStringLiteral("G/R Breakout");
// The day range, the band's life and the pattern are judged once per bar, on the first call that
// sees a new newest record: a bar enters the day range with the values it begins with.
const QString kBarStep = QStringLiteral("G/R bar");

class GRRun : public BreakoutRun {
public:
    GRRun(StrategyChart& chart, bool lastRecordOnly)
        : BreakoutRun(chart, lastRecordOnly, breakout::Ids::GRBreakout, QStringLiteral("Chart>>GRBreakout : ")) {}

    void run(bool asSignalSource) {
        if (!prologue(false)) return;
        trapped([&] {
            if (!lastRecordOnly) {
                signal.StockTrend.clear();
                signal.CurrentSignal.clear();
                p.sOpenFire_OrderInitiateType.clear();
                signal.CurrentSignalRecord = 0;
                settingsStep();
                return;
            }
            newestBar();
            closingSteps(asSignalSource, false);
        });
    }

private:
    double setting(const char* key, const char* defaultText) const {
        return breakout::SettingNumber(strategyIni(), kSection, QLatin1String(key), QLatin1String(defaultText));
    }

    void settingsStep() {
        const double allCharts = setting("AllCharts", "0");
        resetDayState();
        p.sOpenFire_DayHighPrice = 0;
        p.sOpenFire_DayLowPrice = 0;
        family.barMarks.erase(kBarStep);
        if (allCharts == 1 || p.sOpenFire_TgtVal == 0 || p.sOpenFire_SLVal == 0) {
            p.sOpenFire_TgtVal = setting("Target", "50");
            p.sOpenFire_SLVal = setting("StopLoss", "25");
            p.sOpenFire_BandUpColor = breakout::SettingWhole(strategyIni(), kSection, QStringLiteral("Up Color"),
                                                             QStringLiteral("65280"));
            p.sOpenFire_BandDownColor = breakout::SettingWhole(strategyIni(), kSection,
                                                               QStringLiteral("Down Color"), QStringLiteral("255"));
        }
    }

    void distances() {
        const double range = p.sOpenFire_HighPrice - p.sOpenFire_LowPrice;
        p.sOpenFire_TgtPrice = breakout::Round2(range / 100 * p.sOpenFire_TgtVal);
        p.sOpenFire_SLPrice = breakout::Round2(range / 100 * p.sOpenFire_SLVal);
        if (p.sOpenFire_TgtPrice == 0) p.sOpenFire_TgtPrice = range;
        if (p.sOpenFire_SLPrice == 0) p.sOpenFire_SLPrice = range;
    }

    std::pair<double, double> targetStop(const QString& side) const {
        if (side == Kind::Buy) {
            return {p.sOpenFire_HighPrice + p.sOpenFire_TgtPrice, p.sOpenFire_HighPrice - p.sOpenFire_SLPrice};
        }
        return {p.sOpenFire_LowPrice - p.sOpenFire_TgtPrice, p.sOpenFire_LowPrice + p.sOpenFire_SLPrice};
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
        const std::optional<double> ordered = dt::parseDateTime(entry().LastOrderDate);
        if (!ordered) return;
        const double day = today();
        const double limit = dt::addMinutes(day + dt::timePart(*ordered), -std::abs(c.window.requests.ChartInterval));
        if (dt::datePart(limit) != day) return;
        for (int i = count(); i >= 1; --i) {
            const double t = dateOf(i);
            if (t < limit) {
                setBandCandle(i, i + 1, t);
                return;
            }
        }
    }

    void bandStep() {
        if (p.sOpenFire_OpenPrice > 0) {
            distances();
            drawBands(true);
        } else {
            removeBand(breakout::kBandUpKey, QString());
            removeBand(breakout::kBandDownKey, QString());
        }
    }

    void newestBar() {
        const int rc = count();
        const double c0 = rawClose(rc);
        if (firstCallOnBar(kBarStep)) barStep(c0);

        if (!(c0 > 0) || !(p.sOpenFire_OpenPrice > 0)) return;
        EntryRules rules;
        rules.upTarget = p.sOpenFire_HighPrice + p.sOpenFire_TgtPrice;
        rules.upStop = p.sOpenFire_LowPrice - p.sOpenFire_SLPrice;
        rules.downTarget = p.sOpenFire_LowPrice - p.sOpenFire_TgtPrice;
        rules.downStop = p.sOpenFire_HighPrice + p.sOpenFire_SLPrice;
        rules.targetStop = [this](const QString& side) { return targetStop(side); };
        rules.removeEarlierSymbol = false;
        rules.setTargetSLSource = true;
        rules.refuseWhileExit = true;
        rules.needArmedSide = true;
        rules.multipleOnEntry = true;
        rules.restoreCloseTest = 2;
        const QString taken = entryTemplate(c0, rules);
        if (taken == Kind::Buy || taken == Kind::Sell) p.sOpenFire_OrderInitiateType.clear();

        SideRules side;
        side.targetStop = rules.targetStop;
        side.resetLastSignalWhenFlat = false;
        side.setTargetSLSource = true;
        side.clearPricesWithoutSide = true;
        side.beforeSide = [this] {
            if (p.sOpenFire_OpenPrice > 0 && p.sOpenFire_EditPrice) {
                p.sOpenFire_EditPrice = 0;
                distances();
            }
        };
        sideUpdate(c0, side);
    }
};

}  // namespace

void GRBreakoutStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
    GRRun(c, lastRecordOnly).run(asSignalSource);
}

}  // namespace zentor
