#pragma once

// Band code (a strategy variant, no menu item): works one trading day at a time. The day's band
// runs from the lowest low to the highest high of the day's completed bars, with levels 0.236 and
// 0.382 of its range inside each edge (rounded down to the day's tick). A completed bar of the
// server's trading day that closes inside the band near one edge enters a band state named by a
// four-letter code ("WBBB" buy near the bottom, "WBTS" sell near the top), with a target and a stop
// loss, and publishes "EXIT"; after such a trade failed ("WBF") a breakout of the band enters
// "OBBB" or "OBBS". The last price confirms a state into a "BUY" or "SELL" mark (numbered keys, at
// the newest bar's open); the target and stop go into the chart's trade-manager entry. While the
// entry holds the position the last price is followed to the target or the stop, and the outcome
// is kept as a three-letter code ("WBS", "WBF", "OBS", "OBF"). A state that opened no position
// lapses one bar after its entry. The tick and the smallest band that may be traded come from the
// day's first close and whether the scrip trades on MCX.
//
// Every completed bar is evaluated once, in order: a full run rebuilds the days' bands from the
// bars before the forming one (no state, no mark), a newest-bar run evaluates every bar completed
// since the run before. A breakout state confirms only against the last completed bar the loop
// evaluated (a later tick of the same bar takes that bar again, never a price of 0), and no price
// of 0 confirms or ends a state. No trade support and no price lines.

#include "strategies/framework/StrategyChart.h"
#include "strategies/variants/VariantFrame.h"

#include <QString>
#include <cstdint>

namespace zentor {

namespace VariantSlots {
inline constexpr std::int32_t BandCode = -258;
}  // namespace VariantSlots

// The band states and outcomes.
namespace BandCodes {
inline const QString WithinBandBottomBuy = QStringLiteral("WBBB");
inline const QString WithinBandTopSell = QStringLiteral("WBTS");
inline const QString OutOfBandBuy = QStringLiteral("OBBB");
inline const QString OutOfBandSell = QStringLiteral("OBBS");
inline const QString WithinSuccess = QStringLiteral("WBS");
inline const QString WithinFailure = QStringLiteral("WBF");
inline const QString OutOfSuccess = QStringLiteral("OBS");
inline const QString OutOfFailure = QStringLiteral("OBF");
}  // namespace BandCodes

// The variant's members of a chart window; a full run starts them afresh.
struct BandCodeState final : StrategyMemory {
    std::int32_t sBC_LastRecord = 0;  // last loop index processed
    std::int32_t sBC_CandleDir = 0;   // 1 close above open, -1 below, 0 equal on a bar with a range
    double sBC_BandHigh = 0;          // the day's highest high; 0 before the day's first bar
    double sBC_BandLow = 0;           // the day's lowest low; 0 before the day's first bar
    double sBC_BandRange = 0;
    double sBC_Level236H = 0;
    double sBC_Level382H = 0;
    double sBC_Level382L = 0;
    double sBC_Level236L = 0;
    std::int32_t sBC_TickClass = 0;  // the day's tick class, 1 to 4
    double sBC_Tolerance = 0;        // the day's smallest band range that may be traded
    QString sBC_Code;                // the band state: a four-letter code or empty
    std::int32_t sBC_CodeRecord = 0;  // the completed bar the state was entered on
    QString sBC_Signal;               // the pending signal: "BUY", "SELL" or empty
    double sBC_Target = 0;
    double sBC_StopLoss = 0;
    double sBC_SignalClose = 0;      // last price at the last mark
    double sBC_ExtremeClose = 0;     // the favourable extreme of the last price while a position is followed
    double sBC_PrevSignalClose = 0;  // sBC_SignalClose of the state that ended last
    double sBC_ExitClose = 0;        // last price at which the last state ended
    QString sBC_Outcome;             // outcome of the state that ended last: a three-letter code or empty
};

BandCodeState& BandCodeStateOf(ChartStrategyState& state);

// The day's tick class and its smallest tradable band range, from the day's first close.
struct BandCodeTolerance {
    std::int32_t tickClass = 1;
    double tolerance = 0;
};
BandCodeTolerance BandCodeToleranceFor(const QString& exchange, double firstClose);

void BandCodeStrategyVariant(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

}  // namespace zentor
