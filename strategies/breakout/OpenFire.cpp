/*
 * Lays a band round a base price of the day and hands its edges, targets and stops to the shared
 * breakout run for the entry test. A full run reads the settings and stops there; a last-record
 * run works on the newest bar. On that bar the base is found first, then the distances, the band,
 * the drawing and the entry follow, since each builds on the one before. The base price is kept
 * between calls, and 0 means it has not been found yet.
 */
#include "strategies/breakout/OpenFire.h"

#include "platform/Basic.h"
#include "settings_store/RobotSettings.h"
#include "strategies/breakout/BreakoutFamily.h"
#include "strategies/breakout/BreakoutTexts.h"

namespace zentor {

namespace {

using breakout::BreakoutRun;
using breakout::Round2;
namespace Kind = StrategySignalKind;

const QString kOpenFireSection = QStringLiteral("Open Fire Strategy");
using breakout::kEntryMarker;

class OpenFireRun {
public:
    OpenFireRun(StrategyChart& c, bool lastRecordOnly)
        : run_(c, lastRecordOnly, breakout::Ids::OpenFire, QStringLiteral("Chart>>OpenFireStrategy : ")),
          p_(run_.p) {}

    void go(bool asSignalSource) {
        run_.trapped([&] {
            if (!run_.prologue(true)) return;
            if (!run_.lastRecordOnly) {
                settingsStep();
                return;
            }
            // A chart kept open over the day change takes the new day's base as a chart opened that
            // day does: the day before's open, opening candle or first trade is no base for it. The
            // trader's own price stays.
            if (run_.dayMovedOn() && p_.sOpenFire_OpenType != OpenFireTypes::CustomPrice) run_.resetDayState();
            newestBar(asSignalSource);
        });
    }

private:
    QString text(const char* key, const char* defaultText) const {
        return breakout::SettingText(run_.strategyIni(), kOpenFireSection, QLatin1String(key),
                                     QLatin1String(defaultText));
    }
    double number(const char* key, const char* defaultText) const {
        return basic::leadingNumber(text(key, defaultText));
    }
    std::int32_t whole(const char* key, const char* defaultText) const {
        return basic::toInt32(basic::roundHalfEven(number(key, defaultText)));
    }

    void settingsStep() {
        p_.sOpenFire_OpenType = whole("OpenType", "0");
        const double applyAll = number("ApplyAllCharts", "0");
        // The first three base types can be found again from the day's data, so their day state is
        // cleared. A next-tick or typed price would be lost by a reset and is kept.
        if (p_.sOpenFire_OpenType <= OpenFireTypes::FirstCandleAndStop) run_.resetDayState();
        // A chart that holds no values of its own (a new window, or the strategy just chosen) takes
        // the file's, so that it never trades with a target and a stop of 0.
        const bool ownValues = p_.sOpenFire_EntryVal != 0 || p_.sOpenFire_TgtVal != 0 || p_.sOpenFire_SLVal != 0;
        // One non-zero value of the three is enough to count as the chart's own. With a target of
        // 40 on the chart and ApplyAllCharts at 0, the chart keeps its types, values and colours,
        // but the base type above has already come from the file.
        if (applyAll != 1 && ownValues) return;
        p_.sOpenFire_EntryType = whole("EntryType", "0");
        p_.sOpenFire_TgtType = whole("TargetType", "0");
        p_.sOpenFire_SLType = whole("StopLossType", "0");
        p_.sOpenFire_EntryVal = number("Entry", "10");
        p_.sOpenFire_TgtVal = number("Target", "50");
        p_.sOpenFire_SLVal = number("StopLoss", "25");
        p_.sOpenFire_BandUpColor = whole("Up Color", "65280");
        p_.sOpenFire_BandDownColor = whole("Down Color", "255");
    }

    // Type 1 reads the value as a percentage of the base price: a base of 2000 and a value of 1.5
    // give 30. Any other type takes the value as a plain price distance.
    double distance(double value, std::int32_t type) const {
        return type == 1 ? Round2(p_.sOpenFire_OpenPrice / 100 * value) : value;
    }

    bool bandFromOpen() const {
        const std::int32_t t = p_.sOpenFire_OpenType;
        return t == OpenFireTypes::OpenPrice || t == OpenFireTypes::NextTick || t == OpenFireTypes::CustomPrice;
    }

    // Returns the target first and the stop second. With base 500, entry 10, target 50 and stop 25
    // a buy gets 560 and 475: the target counts from the upper band, the stop from the base. For
    // the first-candle types both count from the broken edge, so a candle high of 510 gives 560
    // and 485.
    std::pair<double, double> targetStop(const QString& side) const {
        const bool buy = side == Kind::Buy;
        if (!bandFromOpen()) {
            return buy ? std::pair{p_.sOpenFire_HighPrice + p_.sOpenFire_TgtPrice,
                                   p_.sOpenFire_HighPrice - p_.sOpenFire_SLPrice}
                       : std::pair{p_.sOpenFire_LowPrice - p_.sOpenFire_TgtPrice,
                                   p_.sOpenFire_LowPrice + p_.sOpenFire_SLPrice};
        }
        const double o = p_.sOpenFire_OpenPrice;
        return buy ? std::pair{o + p_.sOpenFire_EntryPrice + p_.sOpenFire_TgtPrice, o - p_.sOpenFire_SLPrice}
                   : std::pair{o - p_.sOpenFire_EntryPrice - p_.sOpenFire_TgtPrice, o + p_.sOpenFire_SLPrice};
    }

    void basePrice(int n) {
        double candidate = 0;
        switch (p_.sOpenFire_OpenType) {
        case OpenFireTypes::OpenPrice: {
            const int r = run_.findOpeningCandle();
            if (r > 0 && run_.priceOpen(r) > 0) {
                candidate = run_.priceOpen(r);
                p_.sOpenFire_OpenCandle = r;
            }
            break;
        }
        case OpenFireTypes::FirstCandle:
        case OpenFireTypes::FirstCandleAndStop:
            // The candidate stays 0 here, so the assignment at the end does not touch what this
            // call stored.
            run_.openingCandleLevels(false);
            break;
        case OpenFireTypes::NextTick:
            // The caller asks for a base only while there is none, so the first positive price
            // stays the base and later ticks do not move it.
            candidate = run_.priceClose(n);
            break;
        default:
            break;
        }
        if (candidate > 0) p_.sOpenFire_OpenPrice = candidate;
    }

    void bands() {
        switch (p_.sOpenFire_OpenType) {
        case OpenFireTypes::OpenPrice: {
            // The day's open replaces the candle's open as soon as it is positive; until then the
            // band edges stay as they are.
            const double o = run_.dayOpen();
            if (o > 0) {
                p_.sOpenFire_OpenPrice = o;
                p_.sOpenFire_HighPrice = o + p_.sOpenFire_EntryPrice;
                p_.sOpenFire_LowPrice = o - p_.sOpenFire_EntryPrice;
            }
            break;
        }
        case OpenFireTypes::FirstCandleAndStop: {
            // After a stop loss the band collapses to the stopped side's stop.
            const TradeManagerEntry& e = run_.entry();
            if (e.SLHits > 0 && !run_.settings().OrderStoplossRejected && !e.PositionOpen) {
                const ChartSignalState& s = run_.signal;
                // Signal and trend must both still name the stopped side. With both edges on one
                // level, say 485, the upper and the lower break start from the same price.
                if (s.CurrentSignal == Kind::Buy && s.StockTrend == Kind::Buy && p_.sOpenFire_BuySL > 0) {
                    p_.sOpenFire_HighPrice = p_.sOpenFire_LowPrice = p_.sOpenFire_BuySL;
                } else if (s.CurrentSignal == Kind::Sell && s.StockTrend == Kind::Sell && p_.sOpenFire_SellSL > 0) {
                    p_.sOpenFire_HighPrice = p_.sOpenFire_LowPrice = p_.sOpenFire_SellSL;
                }
            }
            break;
        }
        case OpenFireTypes::NextTick:
        case OpenFireTypes::CustomPrice:
            p_.sOpenFire_HighPrice = p_.sOpenFire_OpenPrice + p_.sOpenFire_EntryPrice;
            p_.sOpenFire_LowPrice = p_.sOpenFire_OpenPrice - p_.sOpenFire_EntryPrice;
            break;
        default:
            break;
        }
    }

    void draw() {
        run_.drawBands(true);
        if (!bandFromOpen()) return;
        StrategyChart& c = run_.c;
        const int anchor = p_.sOpenFire_OpenCandle;
        run_.drawBand(breakout::kOpenLineKey, p_.sOpenFire_OpenPrice, c.window.grid.EmbossOpenColor,
                      breakout::kOpenLineText, anchor);
        const QString markText = QStringLiteral("Open Price : ") + c.scrip().COMP + QStringLiteral(" @ ") +
                                 basic::numberToText(p_.sOpenFire_OpenPrice) + QStringLiteral("\r\nDate: ") +
                                 run_.dateText(anchor);
        run_.placeMarker(kEntryMarker, p_.sOpenFire_OpenPrice, anchor, breakout::kExitSellTgtPicture, markText);
    }

    void newestBar(bool asSignalSource) {
        const int n = run_.count();
        if (p_.sOpenFire_OpenPrice == 0) basePrice(n);
        if (p_.sOpenFire_OpenPrice != 0) {
            p_.sOpenFire_EntryPrice = distance(p_.sOpenFire_EntryVal, p_.sOpenFire_EntryType);
            p_.sOpenFire_TgtPrice = distance(p_.sOpenFire_TgtVal, p_.sOpenFire_TgtType);
            p_.sOpenFire_SLPrice = distance(p_.sOpenFire_SLVal, p_.sOpenFire_SLType);
            bands();
            draw();
            const double c = run_.rawClose(n);
            if (c > 0 && p_.sOpenFire_OpenPrice > 0) {
                BreakoutRun::EntryRules rules;
                // Unlike in targetStop(), the stop limits count from the opposite edge. Base 500,
                // entry 10, target 50 and stop 25 give a band of 510 and 490, with limits of 560
                // and 465 upwards and 440 and 535 downwards.
                rules.upTarget = p_.sOpenFire_HighPrice + p_.sOpenFire_TgtPrice;
                rules.upStop = p_.sOpenFire_LowPrice - p_.sOpenFire_SLPrice;
                rules.downTarget = p_.sOpenFire_LowPrice - p_.sOpenFire_TgtPrice;
                rules.downStop = p_.sOpenFire_HighPrice + p_.sOpenFire_SLPrice;
                rules.targetStop = [this](const QString& side) { return targetStop(side); };
                run_.entryTemplate(c, rules);
                BreakoutRun::SideRules side;
                side.targetStop = rules.targetStop;
                run_.sideUpdate(c, side);
            }
        }
        // This stands outside the test above, so the closing steps also run on a bar without a
        // base price.
        run_.closingSteps(asSignalSource, true);
    }

    // Must stay declared before p_, which is a reference into it and is bound in declaration
    // order.
    BreakoutRun run_;
    OpenFireParams& p_;
};

}  // namespace

void OpenFireStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
    OpenFireRun(c, lastRecordOnly).go(asSignalSource);
}

}  // namespace zentor
