/*
 * Carries steps shared by strategies that work inside the forming bar: time as a comparable
 * number, the one candle trend slot of a chart, marks, and the closing steps. ORG Candle obtains
 * the trend with CandleTrendOf, then passes it to candleTrendDayMovedOn before using it; together
 * they drop a trend left by another strategy or another day.
 */
#include "strategies/priceaction/PriceActionRun.h"

#include "chart/window/ChartTimer.h"
#include "platform/DateTime.h"
#include "strategies/framework/StrategyContract.h"
#include "trademanager/TradeManagerEntry.h"

namespace zentor::priceaction {

namespace {

// The candle trend is kept in the slot of CTR, one of the two strategies that share it.
constexpr std::int32_t kCandleTrendSlot = Ids::CTR;

}  // namespace

CandleTrendState& CandleTrendOf(StrategyChart& c, std::int32_t strategyId) {
    CandleTrendState& s = c.state.Own<CandleTrendState>(kCandleTrendSlot);
    if (s.strategyId != strategyId) {
        s = CandleTrendState{};
        s.strategyId = strategyId;
    }
    return s;
}

// Differences of these numbers are not durations: 10:00:00 less 09:59:00 gives 4100. Add minutes
// or seconds to the date-time first, then convert and compare.
double TimeStamp(double dateTime) {
    const dt::DateParts p = dt::toParts(dateTime);
    return ((((p.year * 100.0 + p.month) * 100.0 + p.day) * 100.0 + p.hour) * 100.0 + p.minute) * 100.0 + p.second;
}

PriceActionRun::PriceActionRun(StrategyChart& chart, bool lastRecordOnly, std::int32_t strategyId, QString logPrefix)
    : BreakoutRun(chart, lastRecordOnly, strategyId, std::move(logPrefix)) {}

double PriceActionRun::lastTradeTime() const {
    return replaying() ? TimeStamp(replayMoment()) : c.live.ticks.LastAppliedTradeTime;
}

int PriceActionRun::barMinutes() const { return c.window.StockChart.BarInterval(); }

void PriceActionRun::candleTrendDayMovedOn(CandleTrendState& t) {
    const double day = today();
    if (t.day == day) return;
    // Day 0 means no day was kept yet, so the first run only stamps it.
    if (t.day != 0) {
        // The id must survive the reset, or the next CandleTrendOf call would see another strategy
        // and clear the trend again.
        const std::int32_t keptBy = t.strategyId;
        t = CandleTrendState{};
        t.strategyId = keptBy;
        // A change of trend found yesterday and not marked, and yesterday's count of a candle's
        // trades, are not today's either.
        c.window.ohol.sOHOL_ChngOfTrend = 0;
        c.window.ohol.sOHOL_NoOfTradeExcut = 0;
    }
    t.day = day;
}

void PriceActionRun::tradeSupport(int r) { RunTradeSupport(c, r, lastRecordOnly); }

bool PriceActionRun::closing(bool asSignalSource) {
    const std::int32_t id = c.scrip().TradeManagerID;
    bool handOff = false;
    // An id below 1 is not looked up and gives false. The answer is taken before the closing steps
    // run, so it tells the entry's state at that point.
    if (!asSignalSource && id >= 1) {
        const TradeManagerEntry& e = c.entry(id);
        handOff = e.RobotTradeOn && !e.TradingStopped;
    }
    ClosingOptions options;
    options.copyPositionOpen = true;
    options.linesOnlyInSystemPL = true;
    RunClosingSteps(c, asSignalSource, options);
    return handOff;
}

void PriceActionRun::dynamicExitForThisChart() { c.state.ChartDynamicExitOn = true; }

void PriceActionRun::numberedMark(double price, int record, const QString& picture, const QString& text) {
    const QString key = nextMarkKey(breakout::kPictureMarker, kUserKey);
    c.chart.AddSymbolObject(0, price, record, c.programFile(picture), key, text);
    c.chart.ObjectSelectable(breakout::kPictureMarker, key, false);
}

void PriceActionRun::fixedMark(const QString& key, double price, int record, const QString& picture,
                               const QString& text) {
    // Removing the key first keeps one mark per key, where numberedMark lets them accumulate.
    c.chart.RemoveObject(breakout::kPictureMarker, key);
    c.chart.AddSymbolObject(0, price, record, picture.isEmpty() ? QString() : c.programFile(picture), key, text);
    c.chart.ObjectSelectable(breakout::kPictureMarker, key, false);
}

}  // namespace zentor::priceaction
