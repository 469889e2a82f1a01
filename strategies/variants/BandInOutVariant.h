#pragma once

// Band in/out (a strategy variant, no menu item): the bars fall into runs of one colour; the run
// before the current one is the band. On each bar that closes within the server's trading day a
// side is armed: inside a wide band the band is faded near its edge (a falling bar near the top
// arms SELL, a rising bar near the bottom arms BUY); against a narrow band a young run that has
// left it is followed. An armed side becomes a signal once the newest price moves past the last
// completed close its way ("BUY" or "SELL" marks under numbered keys at the newest record's open).
// The variant keeps its own stop: written into the chart's trade-manager entry once the position
// is open (only above 0 and on the loss side of the entry price), trailed along the run's swings
// (only to a level above 0 on the loss side of the price), and a close past it is the strategy's
// exit. No trade support, no price lines.
//
// Every completed bar is evaluated once: a full run replays the bars before the forming one
// through the band step alone; a newest-bar run evaluates every bar completed since the last run.

#include "strategies/framework/StrategyChart.h"

#include <QString>
#include <cstdint>

namespace zentor {

// What the variant keeps of a chart between runs; a full run starts it afresh.
struct BandInOutState final : StrategyMemory {
    std::int32_t sBandIO_LstRcrd = 0;  // the last loop index evaluated
    std::int32_t sBandIO_CurDir = 0;   // 1 close above open, -1 below, 0 equal
    std::int32_t sBandIO_PrevDir = 0;
    std::int32_t sBandIO_RunStart = 0;
    double sBandIO_RunHigh = 0;
    double sBandIO_RunLow = 0;
    double sBandIO_LowAtHigh = 0;   // low of the bar that made the run's high
    double sBandIO_HighAtLow = 0;   // high of the bar that made the run's low
    double sBandIO_TrailBuy = 0;    // low of the bar that made the run's previous high; 0 none
    double sBandIO_TrailSell = 0;   // high of the bar that made the run's previous low; 0 none
    std::int32_t sBandIO_PrevRunStart = 0;
    std::int32_t sBandIO_PrevRunEnd = 0;
    double sBandIO_PrevRunHigh = 0;  // the band
    double sBandIO_PrevRunLow = 0;
    QString sBandIO_Pos;             // the armed or held side: empty, "BUY" or "SELL"
    double sBandIO_Stop = 0;
    double sBandIO_EntryPrice = 0;   // the newest close at the last signal
    std::int32_t sBandIO_StopWrites = 0;  // stops written into the entry since the last signal
    double sBandIO_ReentryHigh = 0;
    double sBandIO_ReentryLow = 0;
    std::int32_t sBandIO_ExitResult = 0;  // 0 none yet, 1 the last exit in the signal's favour, -1 not
};

void BandInOutStrategyVariant(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
