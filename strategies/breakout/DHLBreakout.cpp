#include "strategies/breakout/DHLBreakout.h"

#include "platform/DateTime.h"
#include "strategies/breakout/BreakoutTexts.h"
#include "strategies/breakout/HLBreakout.h"
#include "trademanager/TradeManagerEntry.h"

#include <cmath>

namespace zentor {

namespace {

namespace Kind = StrategySignalKind;
using breakout::BreakoutRun;

using breakout::kNoTrade;
// The band search reads complete bars only: once per bar is enough.
const QString kSearchStep = QStringLiteral("DHL band search");

}  // namespace

namespace breakout {

DHLRun::DHLRun(StrategyChart& chart, bool lastRecordOnly, std::int32_t strategyId, QString logPrefix)
    : BreakoutRun(chart, lastRecordOnly, strategyId, std::move(logPrefix)) {}

void DHLRun::run(bool asSignalSource) {
    // A full run clears the day's band and trend and meets the day's bars again: the band search
    // goes one step a bar, so a band found afresh from the bars of a later moment lies elsewhere.
    // A chart kept open over the day change does so at its first run of the new day.
    RunOnNewestBars(
        *this, asSignalSource, false, false,
        [this] {
            reset();
            if (replaysTheDay()) replayDay([this] { newestBar(); });
        },
        [this] { newestBar(); });
}

bool DHLRun::bandSearchDue() { return firstCallOnBar(kSearchStep); }

void DHLRun::reset() {
    signal.StockTrend.clear();
    signal.CurrentSignal.clear();
    signal.CurrentSignalRecord = 0;
    p.sOpenFire_OrderInitiateType.clear();
    p.sOpenFire_OpenCandle = 0;
    p.sOpenFire_OpenPrice = 0;
    p.sOpenFire_HighPrice = 0;
    p.sOpenFire_LowPrice = 0;
    p.sOpenFire_HighHighPrice = 0;
    p.sOpenFire_LowLowPrice = 0;
    p.sOpenFire_BandUpColor = breakout::kGreen;
    p.sOpenFire_BandDownColor = breakout::kRed;
    family.barMarks.erase(kSearchStep);
}

void DHLRun::setBand(int record) {
    p.sOpenFire_OpenCandle = record;
    p.sOpenFire_OpenPrice = priceOpen(record);
    p.sOpenFire_HighPrice = priceHigh(record);
    p.sOpenFire_LowPrice = priceLow(record);
}

void DHLRun::extend(int r) {
    const double h = priceHigh(r);
    const double l = priceLow(r);
    if (p.sOpenFire_HighHighPrice == 0 || p.sOpenFire_HighHighPrice < h) p.sOpenFire_HighHighPrice = h;
    if (p.sOpenFire_LowLowPrice == 0 || p.sOpenFire_LowLowPrice > l) p.sOpenFire_LowLowPrice = l;
}

void DHLRun::bandSearch() {
    const int rc = count();
    const bool bounds = p.sOpenFire_OpenCandle <= rc && p.sOpenFire_NxtOpenCandle <= rc;
    if (p.sOpenFire_OpenCandle == 0) {
        const int r = findOpeningCandle();
        if (r == 0) return;
        if (priceOpen(r) > 0) p.sOpenFire_OpenCandle = r;
        p.sOpenFire_NxtOpenCandle = r + 2;
        candleFound(r);
    } else if (bounds && entry().PositionOpen) {
        reanchor();
    } else if (bounds && p.sOpenFire_OrderInitiateType.isEmpty()) {
        direction();
    } else if (bounds) {
        pullback();
    }
}

// The chart holds a position but no band (after a reload): the band comes back from the candle one
// bar interval before the position's order time.
void DHLRun::reanchor() {
    const int i = CandleBeforeLastOrder(*this);
    if (i == 0) return;
    setBand(i);
    p.sOpenFire_NxtOpenCandle = i + 1;
    candleFound(i);
}

void DHLRun::direction() {
    const int k = p.sOpenFire_OpenCandle;
    const int confirm = p.sOpenFire_NxtOpenCandle - 1;
    const double h0 = priceHigh(k), l0 = priceLow(k);
    const double h1 = priceHigh(confirm), l1 = priceLow(confirm);
    if (h1 > h0 && l1 >= l0) {
        p.sOpenFire_OrderInitiateType = Kind::Buy;
    } else if (h1 <= h0 && l1 < l0) {
        p.sOpenFire_OrderInitiateType = Kind::Sell;
    } else if (h1 > h0 && l1 < l0) {
        p.sOpenFire_OrderInitiateType = kNoTrade;
    } else {
        // An inside bar: the next bar confirms.
        ++p.sOpenFire_NxtOpenCandle;
    }
}

void DHLRun::pullback() {
    const int rc = count();
    const QString& day = p.sOpenFire_OrderInitiateType;
    const bool band = (day == Kind::Buy && priceHigh(rc - 2) > priceHigh(rc - 1)) ||
                      (day == Kind::Sell && priceLow(rc - 2) < priceLow(rc - 1));
    if (!band) return;
    setBand(rc - 2);
    if (p.sOpenFire_OpenPrice > 0) {
        for (int i = p.sOpenFire_OpenCandle; i <= rc; ++i) extend(i);
    }
}

std::pair<double, double> DHLRun::bandLevels(const QString& side) {
    const std::pair<double, double> levels = BandTargetStop(p, side);
    bandLevelsFor(side, levels.first, levels.second);
    return levels;
}

void DHLRun::newestBar() {
    const int rc = count();
    const double c0 = rawClose(rc);
    if (p.sOpenFire_OpenPrice == 0 && bandSearchDue()) {
        bandSearch();
        if (p.sOpenFire_OpenPrice > 0) {
            drawBands(true);
        } else {
            removeBand(breakout::kBandUpKey, QString());
            removeBand(breakout::kBandDownKey, QString());
        }
    }
    if (!(c0 > 0) || !(p.sOpenFire_OpenPrice > 0)) return;

    if (signal.StockTrend.isEmpty() && p.sOpenFire_OpenCandle > 0) extend(rc);

    EntryRules rules;
    rules.window = false;
    rules.targetStop = [this](const QString& side) {
        // The stop is the opposite extreme since the band candle; the target as far beyond.
        const double distance = side == Kind::Buy ? p.sOpenFire_HighPrice - p.sOpenFire_LowLowPrice
                                                  : p.sOpenFire_HighHighPrice - p.sOpenFire_LowPrice;
        p.sOpenFire_SLPrice = distance;
        p.sOpenFire_TgtPrice = distance;
        return bandLevels(side);
    };
    rules.removeEarlierSymbol = false;
    rules.setTargetSLSource = true;
    rules.needArmedSide = true;
    rules.restoreCloseTest = 2;
    entryTemplate(c0, rules);

    SideRules side;
    side.targetStop = [this](const QString& s) { return bandLevels(s); };
    side.resetLastSignalWhenFlat = false;
    side.setTargetSLSource = true;
    side.clearPricesWithoutSide = true;
    side.withoutSide = withoutSide();
    sideUpdate(c0, side);
}

}  // namespace breakout

void DHLBreakoutStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
    breakout::DHLRun(c, lastRecordOnly, breakout::Ids::DHLBreakout, QStringLiteral("Chart>>DHLBreakout : "))
        .run(asSignalSource);
}

}  // namespace zentor
