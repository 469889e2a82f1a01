#include "strategies/breakout/HLBreakout.h"

#include "settings_store/RobotSettings.h"
#include "strategies/breakout/BreakoutFamily.h"
#include "trademanager/TradeManagerEntry.h"

namespace zentor {

namespace {

namespace Kind = StrategySignalKind;
using breakout::BreakoutRun;

const QString kSection = QStringLiteral("H/L Breakout");

class HLRun : public BreakoutRun {
public:
    HLRun(StrategyChart& chart, bool lastRecordOnly)
        : BreakoutRun(chart, lastRecordOnly, breakout::Ids::HLBreakout, QStringLiteral("Chart>>HLBreakout : ")) {}

    void run(bool asSignalSource) {
        if (!prologue(true)) return;
        trapped([&] {
            if (!lastRecordOnly) {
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
        if (allCharts == 1 || p.sOpenFire_TgtVal == 0 || p.sOpenFire_SLVal == 0) {
            p.sOpenFire_TgtVal = setting("Target", "50");
            p.sOpenFire_SLVal = setting("StopLoss", "25");
            p.sOpenFire_BandUpColor = breakout::SettingWhole(strategyIni(), kSection, QStringLiteral("Up Color"),
                                                             QStringLiteral("65280"));
            p.sOpenFire_BandDownColor = breakout::SettingWhole(strategyIni(), kSection,
                                                               QStringLiteral("Down Color"), QStringLiteral("255"));
        }
    }

    // Target and stop distances in percent of the band; a distance of 0 is the whole band.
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

    void newestBar() {
        const int r = count();
        if (p.sOpenFire_OpenPrice == 0) {
            const bool known = p.sOpenFire_OpenCandle != 0;
            if (!known || r >= p.sOpenFire_OpenCandle + 1) {
                // The range is read at the earliest on the call after the one that found the candle.
                if (openingCandleLevels(true) && known && p.sOpenFire_OpenPrice > 0) {
                    distances();
                    drawBands(true);
                }
            }
        }

        const double c0 = rawClose(r);
        EntryRules rules;
        rules.upTarget = p.sOpenFire_HighPrice + p.sOpenFire_TgtPrice;
        rules.upStop = p.sOpenFire_LowPrice - p.sOpenFire_SLPrice;
        rules.downTarget = p.sOpenFire_LowPrice - p.sOpenFire_TgtPrice;
        rules.downStop = p.sOpenFire_HighPrice + p.sOpenFire_SLPrice;
        rules.targetStop = [this](const QString& side) { return targetStop(side); };
        rules.removeEarlierSymbol = false;
        rules.setTargetSLSource = true;
        rules.refuseWhileExit = true;
        rules.restoreCloseTest = 1;
        entryTemplate(c0, rules);

        if (!(c0 > 0) || !(p.sOpenFire_OpenPrice > 0)) return;
        SideRules side;
        side.targetStop = rules.targetStop;
        side.resetLastSignalWhenFlat = true;
        side.setTargetSLSource = true;
        side.clearPricesWithoutSide = true;
        side.beforeSide = [this] {
            if (p.sOpenFire_OpenPrice > 0 && p.sOpenFire_EditPrice) {
                p.sOpenFire_EditPrice = 0;
                distances();
            }
        };
        side.onNoFurtherTrading = [this] { stopAtBothLimits(); };
        // One target and one stop loss hit: no further trade on this chart either.
        if (bothHitOnce() && signal.CurrentSignal != Kind::Exit && !entry().TradingStopped && !hitLimitReached()) {
            noFurtherTrading(c0);
            stopAtBothLimits();
            return;
        }
        sideUpdate(c0, side);
    }

    bool bothHitOnce() {
        const TradeManagerEntry& e = entry();
        return e.SLHits == 1 && e.TargetHits == 1;
    }

    // With "Order Target Rejected" on, one target and one stop loss stop the entry's robot trading.
    void stopAtBothLimits() {
        if (!hasEntry() || !settings().OrderTargetRejected || !bothHitOnce()) return;
        TradeManagerEntry& e = entry();
        if (e.TradingStopped) return;
        const std::uint32_t colour = static_cast<std::uint32_t>(settings().StopLossTextColor);
        const QString limit = QStringLiteral("BUY & SELL Trade limit reached in ") + e.TradingSymbol;
        c.logEvent(limit, colour);
        c.setPanelText(1, limit);
        c.logEvent(QStringLiteral("STOPPED TRADING in ") + e.TradingSymbol + QStringLiteral(" - Stopped successfully."),
                   colour);
        e.TradingStopped = true;
        e.StopCode = StopCodes::TargetHitLimit;
    }
};

}  // namespace

void HLBreakoutStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
    HLRun(c, lastRecordOnly).run(asSignalSource);
}

}  // namespace zentor
