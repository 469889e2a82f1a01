#pragma once

// What the price-action strategies (OHOL, CTR, ORG Candle, GANN Square +, and PHL Breakout of the
// breakout family) share, written once: the run over the breakout family's pieces (numbered mark
// keys no earlier mark holds, mark texts, the day's dates, the scratch entry, the trap that ends a
// failing run without alert and order and logs it once per chart, error and minute), plus the
// steps of the strategy frame these strategies follow: the trend support of a record, and the
// closing steps that draw the dynamic-target and trailing-stop lines only in the dynamic P/L mode
// and copy the entry's open position back into the chart.
//
// OHOL, CTR, ORG Candle and GANN Square + work inside the forming bar: they evaluate only the
// newest record, again on every applied quote, against the chart's copy of the scrip's last trade
// time. Their time windows are real time spans (09:45 plus 30 minutes is 10:15), compared as
// yyyymmddhhmmss numbers with that time.
//
// CTR and ORG Candle keep the candle trend of the chart in one state (`CandleTrendState`); when the
// chart's strategy changes it starts afresh, so that neither reads what the other left behind, and
// so it does on a new day (`candleTrendDayMovedOn`).

#include "strategies/breakout/BreakoutFamily.h"

#include <QString>
#include <cstdint>

namespace zentor::priceaction {

namespace Ids {
inline constexpr std::int32_t OHOL = 8;
inline constexpr std::int32_t ORGCandle = 18;
inline constexpr std::int32_t CTR = 29;
inline constexpr std::int32_t GANNSquare = 30;
}  // namespace Ids

inline const QString kUserKey = QStringLiteral("USER");

// The candle trend of CTR and ORG Candle.
struct CandleTrendState final : StrategyMemory {
    std::int32_t strategyId = 0;  // the strategy that kept it last
    QString sOHOL_Trend;          // "BUY", "SELL", "EXIT" (ORG Candle) or empty
    std::int32_t sOHOL_TrendRecord = 0;
    QString sOHOL_TrendSide;  // CTR: "B" or "S", the side of the last breakout
    double day = 0;           // the server date it was kept on, 0 before the first run
};

// The candle trend of the chart for `strategyId`, afresh when another strategy kept it last.
CandleTrendState& CandleTrendOf(StrategyChart& c, std::int32_t strategyId);

// A date-time as the number yyyymmddhhmmss, in time order with the last trade time.
double TimeStamp(double dateTime);

class PriceActionRun : public breakout::BreakoutRun {
public:
    PriceActionRun(StrategyChart& chart, bool lastRecordOnly, std::int32_t strategyId, QString logPrefix);

    // The chart's copy of the scrip's last trade time (yyyymmddhhmmss), 0 before the first quote.
    double lastTradeTime() const;
    // The chart's bar interval in minutes.
    int barMinutes() const;

    // At the first run on another server date than the candle trend was kept on, it starts afresh,
    // as a chart opened today has it. The day before's trend is no trend of this day: a SELL found
    // near the close (after the last order time, or held by an exit rule waiting for a counter
    // candle) would hold back the next day's first SELL, which a chart opened that morning sends.
    void candleTrendDayMovedOn(CandleTrendState& t);

    // The trend support of record r (automatic trading only).
    void tradeSupport(int r);
    // The closing steps: the two lines (only in the dynamic P/L mode), the redraw, and unless a
    // signal source the alert and the order hand-off with the entry's open position copied into
    // ChartPositionOpen. True when the chart was handed to the order manager.
    bool closing(bool asSignalSource);

    // The order manager's dynamic exit, for this chart only.
    void dynamicExitForThisChart();

    // A numbered "USER" mark at (record, price) with the picture and text, not selectable.
    void numberedMark(double price, int record, const QString& picture, const QString& text);
    // A mark under a fixed key, replacing the earlier one of that key.
    void fixedMark(const QString& key, double price, int record, const QString& picture, const QString& text);
};

}  // namespace zentor::priceaction
