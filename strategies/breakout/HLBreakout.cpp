/*
 * Trades breaks out of a band taken from the day's opening candle, and supplies the newest-bar
 * frame and band arithmetic that G/R Breakout uses too. A call passes through RunOnNewestBars,
 * which either resets the day or evaluates the newest bar. Distances turns the percentages from
 * the settings and the band height into price distances, and the two rule builders hand these to
 * the inherited entry and side steps. The order matters: band, distances, rules. The parameters p
 * carry band, percentages and distances from call to call.
 */
#include "strategies/breakout/HLBreakout.h"

#include "platform/DateTime.h"
#include "settings_store/RobotSettings.h"
#include "strategies/breakout/BreakoutFamily.h"
#include "trademanager/TradeManagerEntry.h"

#include <cmath>
#include <optional>

namespace zentor {

namespace {

namespace Kind = StrategySignalKind;
using breakout::BreakoutRun;

const QString kHlSection = QStringLiteral("H/L Breakout");

class HLRun : public BreakoutRun {
public:
    HLRun(StrategyChart& chart, bool lastRecordOnly)
        : BreakoutRun(chart, lastRecordOnly, breakout::Ids::HLBreakout, QStringLiteral("Chart>>HLBreakout : ")) {}

    void run(bool asSignalSource) {
        RunOnNewestBars(
            *this, asSignalSource, true, false, [this] { band_percent::SettingsStep(*this, kHlSection); },
            [this] { newestBar(); });
    }

private:
    void newestBar() {
        const int r = count();
        // The first call finds the opening candle; a later one, with a bar after it, reads the band.
        if (p.sOpenFire_OpenPrice == 0 && openingCandleLevels(true) && p.sOpenFire_OpenPrice > 0) {
            band_percent::Distances(p);
            drawBands(true);
        }

        const double c0 = rawClose(r);
        EntryRules rules = band_percent::EntryRules(*this);
        rules.restoreCloseTest = 1;
        entryTemplate(c0, rules);

        if (!(c0 > 0) || !(p.sOpenFire_OpenPrice > 0)) return;
        SideRules side = band_percent::SideRules(*this);
        side.resetLastSignalWhenFlat = true;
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
        // newestBar and the side update's callback both lead here; this test lets the events and
        // the panel text appear once.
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

void RunOnNewestBars(BreakoutRun& run, bool asSignalSource, bool update, bool alert,
                     const std::function<void()>& reset, const std::function<void()>& newestBar) {
    if (!run.prologue(update)) return;
    run.trapped([&] {
        // A chart kept open over the day change starts the new day as a chart opened that day: the
        // day before's opening candle, band, day range and levels are no state of this one.
        const bool newDay = run.dayMovedOn();
        if (!run.lastRecordOnly) {
            reset();
            return;
        }
        // Has to come before newestBar, which looks for an opening candle only while no band price
        // is set.
        if (newDay) reset();
        newestBar();
        run.closingSteps(asSignalSource, alert);
    });
}

int CandleBeforeLastOrder(BreakoutRun& run) {
    const std::optional<double> ordered = dt::parseDateTime(run.entry().LastOrderDate);
    if (!ordered) return 0;
    const double day = run.today();
    // For an order at 10:07 on a 5-minute chart the limit is 10:02, and the 10:00 record is
    // returned. An order at 00:03 puts the limit on the previous day, which gives 0.
    const double limit =
        dt::addMinutes(day + dt::timePart(*ordered), -std::abs(run.c.window.requests.ChartInterval));
    if (dt::datePart(limit) != day) return 0;
    for (int i = run.count(); i >= 1; --i) {
        if (run.dateOf(i) < limit) return i;
    }
    return 0;
}

// With a band of 100 to 110 and distances of 5 and 2.5, a BUY gets 115 and 107.5, a SELL 95 and
// 102.5. A side other than Buy gets the sell levels.
std::pair<double, double> BandTargetStop(const OpenFireParams& p, const QString& side) {
    if (side == Kind::Buy) {
        return {p.sOpenFire_HighPrice + p.sOpenFire_TgtPrice, p.sOpenFire_HighPrice - p.sOpenFire_SLPrice};
    }
    return {p.sOpenFire_LowPrice - p.sOpenFire_TgtPrice, p.sOpenFire_LowPrice + p.sOpenFire_SLPrice};
}

namespace band_percent {

void SettingsStep(BreakoutRun& run, const QString& section) {
    OpenFireParams& p = run.p;
    const QString file = run.strategyIni();
    const auto number = [&](const char* key, const char* defaultText) {
        return breakout::SettingNumber(file, section, QLatin1String(key), QLatin1String(defaultText));
    };
    const double allCharts = number("AllCharts", "0");
    run.resetDayState();
    // The day state is already reset here; only the reading is skipped. One percentage of 0 is
    // enough to read both again, so a chart holding 60 and 0 loses the 60 as well.
    if (allCharts != 1 && p.sOpenFire_TgtVal != 0 && p.sOpenFire_SLVal != 0) return;
    p.sOpenFire_TgtVal = number("Target", "50");
    p.sOpenFire_SLVal = number("StopLoss", "25");
    p.sOpenFire_BandUpColor = breakout::SettingWhole(file, section, QStringLiteral("Up Color"), QStringLiteral("65280"));
    p.sOpenFire_BandDownColor = breakout::SettingWhole(file, section, QStringLiteral("Down Color"), QStringLiteral("255"));
}

void Distances(OpenFireParams& p) {
    const double range = p.sOpenFire_HighPrice - p.sOpenFire_LowPrice;
    p.sOpenFire_TgtPrice = breakout::Round2(range / 100 * p.sOpenFire_TgtVal);
    p.sOpenFire_SLPrice = breakout::Round2(range / 100 * p.sOpenFire_SLVal);
    // Rounding can bring the distance of a narrow band to 0: 25 percent of 0.01 is 0.0025, which
    // rounds to 0, so the full 0.01 is used.
    if (p.sOpenFire_TgtPrice == 0) p.sOpenFire_TgtPrice = range;
    if (p.sOpenFire_SLPrice == 0) p.sOpenFire_SLPrice = range;
}

// The four levels are copied as numbers, so Distances has to run first; targetStop reads p when it
// is called. A band of 100 to 110 with distances of 5 and 2.5 gives 115 and 97.5 for the upper
// side, 95 and 112.5 for the lower.
BreakoutRun::EntryRules EntryRules(BreakoutRun& run) {
    const OpenFireParams& p = run.p;
    BreakoutRun::EntryRules rules;
    rules.upTarget = p.sOpenFire_HighPrice + p.sOpenFire_TgtPrice;
    rules.upStop = p.sOpenFire_LowPrice - p.sOpenFire_SLPrice;
    rules.downTarget = p.sOpenFire_LowPrice - p.sOpenFire_TgtPrice;
    rules.downStop = p.sOpenFire_HighPrice + p.sOpenFire_SLPrice;
    rules.targetStop = [&p](const QString& side) { return BandTargetStop(p, side); };
    rules.removeEarlierSymbol = false;
    rules.setTargetSLSource = true;
    rules.refuseWhileExit = true;
    return rules;
}

BreakoutRun::SideRules SideRules(BreakoutRun& run) {
    OpenFireParams& p = run.p;
    BreakoutRun::SideRules side;
    side.targetStop = [&p](const QString& s) { return BandTargetStop(p, s); };
    side.resetLastSignalWhenFlat = false;
    side.setTargetSLSource = true;
    side.clearPricesWithoutSide = true;
    // New percentages from the parameters dialog move the distances with the next bar.
    side.beforeSide = [&p] {
        // Clearing the flag makes one edit recompute once; without a band it stays set. The
        // callers build the entry window before the side update, so that window moves one call
        // later.
        if (p.sOpenFire_OpenPrice > 0 && p.sOpenFire_EditPrice) {
            p.sOpenFire_EditPrice = 0;
            Distances(p);
        }
    };
    return side;
}

}  // namespace band_percent

// The run object lives for this one call, so a value needed on a later bar has to be kept in the
// chart's state, not in a member of HLRun.
void HLBreakoutStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
    HLRun(c, lastRecordOnly).run(asSignalSource);
}

}  // namespace zentor
