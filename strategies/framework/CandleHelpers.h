#pragma once

// The chart window's candle and band helpers for the candle-attribute strategies: they classify
// candles (body, tails, doji, harami, reversal, strength), keep high/low bands and their records,
// place a price inside a band in tenths, pick the nearest target or stop-loss level among candidate
// prices and project a straight line through two (record, price) points.
//
// The helpers work on the state below, which the calling strategy fills and resets; they read and
// write the chart window's trend and signal and read its bar interval. None of them traps a failure:
// a candle slot outside 0 to 4, a band or retracement slot outside 0 to 5 (error 9), a division by a
// zero run band (error 11) or a step count beyond 32 bits (error 6) goes to the calling strategy as
// BasicError.
//
// Rounding: prices and heights to two decimals, band steps to three, and a whole step count from a
// rounded quotient, all with a half going to the even neighbour. 0 in a band or range field means
// "not set".

#include "platform/DateTime.h"

#include <QString>
#include <array>
#include <cstdint>

namespace zentor {

struct ChartRequests;
struct ChartSignalState;

// Candle kinds.
namespace CandleKind {
inline constexpr std::int32_t Doji = 1;     // open = close
inline constexpr std::int32_t Bullish = 2;  // open < close
inline constexpr std::int32_t Bearish = 3;  // open > close
}  // namespace CandleKind

// One candle slot: the current candle and the one before it, with what the helpers leave.
struct CandleAttrib {
    std::int32_t Kind = 0;  // CandleKind of the current candle
    std::int32_t PrevKind = 0;
    std::int32_t BuyerSeller = 0;     // 1 buyers (lower tail dominates), 2 sellers, 3 neither
    std::int32_t Status = 0;          // 1 to 4
    bool IsHarami = false;            // the current candle is a harami of the previous one
    std::int32_t ReversalStatus = 0;  // 1, 2, 5, 6, 7, 8, 9
    std::int32_t TradeStrength = 0;   // 1 to 4
    double UpperTail = 0;
    double LowerTail = 0;
    double Body = 0;
    double PrevUpperTail = 0;
    double PrevLowerTail = 0;
    double PrevBody = 0;
    std::int32_t RangeAttribute = 0;  // 1 inside, 2 outside, 3 above, 4 below the reference range
    double RefHeight = 0;
    double RefStep = 0;
    std::int32_t RefPosition = 0;  // position 1 to 10 of the last close in the reference range
    double CurPrice = 0;
    dt::OleDate CandleTime = 0;
    std::int32_t Record = 0;
    double Open = 0;
    double High = 0;
    double Low = 0;
    double Close = 0;
    double PrevOpen = 0;
    double PrevHigh = 0;
    double PrevLow = 0;
    double PrevClose = 0;
    double RangeHigh = 0;  // the current range
    double RangeLow = 0;
    double RefHigh = 0;  // the reference range
    double RefLow = 0;
    double MaxRange = 0;  // largest and smallest candle range seen (0 = none yet)
    double MinRange = 0;
};

struct PriceBand {
    double Height = 0;
    double Step = 0;
    std::int32_t StepCount = 0;
    std::int32_t Position = 0;
    double High = 0;
    double Low = 0;
    std::int32_t HighRecord = 0;
    std::int32_t LowRecord = 0;
};

class CandleHelpers {
public:
    // The chart window's trend and signal (read and written) and its bar interval (read).
    CandleHelpers(ChartSignalState& signal, const ChartRequests& requests)
        : signal_(signal), requests_(requests) {}

    // ---- State the calling strategies fill and reset
    std::array<CandleAttrib, 5> CandleAttribs{};  // by candle slot
    std::array<PriceBand, 6> PriceBands{};        // by band type
    // The trade band (cleared by the strategies at an exit) and the run band.
    double TradeBandHigh = 0;
    double TradeBandLow = 0;
    std::int32_t TradeBandHighRecord = 0;
    std::int32_t TradeBandLowRecord = 0;
    double RunBandHigh = 0;
    double RunBandLow = 0;
    std::int32_t RunBandHighRecord = 0;
    std::int32_t RunBandLowRecord = 0;
    // The signal band.
    double SignalHH = 0;
    double SignalLL = 0;
    std::int32_t SignalHHRecord = 0;
    std::int32_t SignalLLRecord = 0;
    // The retracement table, by slot.
    std::int32_t RetracementSlot = 0;
    std::array<double, 6> RetracementClose{};
    std::array<double, 6> RetracementMax{};
    std::array<std::int32_t, 6> RetracementRecord{};
    std::array<double, 6> RetracementPct{};
    // The last projection.
    double ProjSlope = 0;
    double ProjPrice = 0;
    std::int32_t ProjRecord = 0;
    dt::OleDate ProjTime = 0;

    // ---- Trend and status
    // 1 trend and signal both "BUY", 2 trend "BUY" with an "EXIT" signal, 3 both "SELL", 4 trend
    // "SELL" with "EXIT", otherwise 0.
    std::int32_t GetTrendActionStatus() const;
    // One status step of a candle-attribute strategy for the slot: sets the trend and signal from
    // the reversal of slot 0 and widens bands 1 and 3; projects a line on a continuing trend.
    void GetStatergyInitStatus(std::int32_t cCandleMinite);

    // ---- Bands
    // Widens band `BandTyp`; type 2 instead takes band 1 over and empties band 1's prices.
    void GetBandHighLowAll(double CurHigh, double CurLow, std::int32_t RecN, std::int32_t BandTyp);
    // Position (0 to 5) of a close in tenths of the band, stored in band `BandTyp`; 0 for an empty
    // band.
    std::int32_t GetLTPPositionInBand(double BandHigh, double BandLow, double CurClose, std::int32_t BandTyp);
    // Widens the signal band (or starts it when it is not set).
    void GetSignalHHLLBand(double cHigh, double cLow, std::int32_t cRecord);
    // The same rule for the trade band, then the run band.
    void GetBandHighLow(double cHigh, double cLow, std::int32_t cRecord);
    // The retracement of a close in percent of the signal band; keeps the deepest one per slot.
    double GetSignalRetracement(const QString& swSignalTrend, double swClose, std::int32_t swRecord);
    // Step 1 to 10 of a price inside the band from bottom to top; 0 outside it.
    static std::int32_t GetBandStepPosition(double Price, double BandBottom, double BandTop);

    // ---- Levels
    // The nearest level among the candidates that lies on the trade's side of the price: a target
    // only moves towards the price from `ProjVal`, a stop loss only towards it from `PrvCndlHighLow`.
    // 0 for a trend other than "BUY" or "SELL".
    static double GetNearestTargetPrice(double CurPrice, const QString& STrend, double ProjVal,
                                        double BandHighLow, double CurOpen, double PrvClose,
                                        double CndlPortionPrjVal, double CustomPrc);
    static double GetNearestStoplossPrice(double CurPrice, const QString& STrend, double PrvCndlHighLow,
                                          double BandHighLow, double CurOpen, double PrvClose,
                                          double CndlPortionPrjVal, double CustomPrc);
    // The price at `AtRecord` on the line through (FromRecord, FromPrice) and (ToRecord, ToPrice);
    // sets the projection members, its time counted in bars of the chart's interval from `ToTime`.
    double ProjectLinePrice(std::int32_t FromRecord, std::int32_t ToRecord, std::int32_t AtRecord,
                            double FromPrice, double ToPrice, dt::OleDate ToTime);

    // ---- Candles of a slot
    void GetCandleToUpperLowerTail(std::int32_t cCandleMinite);
    void GetCandleToBuyerSeller(std::int32_t cCandleMinite);
    void IsHaramiCandle(std::int32_t cCandleMinite);
    void TrendReversalStatus(std::int32_t cCandleMinite);
    void CandleTradeStrength(std::int32_t cCandleMinite);
    void GetCandleStatusFromAttrib(std::int32_t cCandleMinite);
    // Position 1 to 10 of a close in the slot's reference range (0 for an empty range).
    double GetCandleToLTPPosition(std::int32_t cCandleMinite, double cLastClose);
    // Where the slot's current range lies against its reference range; always 0.
    std::int32_t GetCandleAttributes(std::int32_t cCandleMinite);
    void GetCandleVolatile(std::int32_t cCandleMinite);

private:
    CandleAttrib& slot(std::int32_t cCandleMinite);
    PriceBand& band(std::int32_t BandTyp);

    ChartSignalState& signal_;
    const ChartRequests& requests_;
};

// The day flags of an evaluated bar from the dates (day parts) of it (d0) and of the two bars
// before it (d1, d2): a new day when its date differs from the bar before's; the day opening
// begins on a new day whose previous date held two bars or more and ends on the third bar of one
// date, and otherwise keeps its value.
void UpdateDayFlags(double d0, double d1, double d2, bool& newDay, bool& dayOpening);

}  // namespace zentor
