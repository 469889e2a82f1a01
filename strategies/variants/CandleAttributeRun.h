#pragma once

// What the two candle-attribute dynamic strategies share (DynamicStrategy and its second version,
// DynamicStrategyVariant3): their state, `CandleState`, and one run over the bars of which the
// second version adds three steps of its own.
//
// Each record from 2 on is read as a candle; the two completed candles before it are classified by
// the chart's candle and band helpers (strategies/framework/CandleHelpers.h) in slot 0: kinds,
// range, reversal with the Harami test, the candle entry rule (which opens "BUY" or "SELL" when no
// trend is open) and the day band. The first bar of a day closes the trend ("EXIT"); while a trend
// is open its signal band grows, and on a bar whose signal is not "EXIT" the trailing stop loss and
// the dynamic target are tested as exits. Exits are marked with the exit pictures.
//
// The helpers' slot 0 is the candles as these strategies name them:
//   the bar before the current one  -> CandleAttrib Open, High, Low, Close (Kind, tails, body)
//   the bar two back                -> CandleAttrib PrevOpen .. PrevClose (PrevKind, Prev tails)
//   the candle range                -> CandleAttrib RefHigh, RefLow (RangeAttribute its status)
//   the day band                    -> the helpers' trade band (TradeBandHigh, ...)
//   the signal band                 -> SignalHH, SignalLL and their records
//   the exit number                 -> RetracementSlot; the retracement table by exit number
//
// Where the older procedure went wrong, this run keeps to sound rules:
//   - a target or stop of 0 is no level: it is never tested as an exit;
//   - an exit state belongs to the trend it closed: when the entry rule opens a new trend, the
//     state is none again, so stop and target exits are tested again after a day change;
//   - the exit number stays within the retracement table (its last slot takes further exits).

#include "platform/DateTime.h"
#include "strategies/framework/CandleHelpers.h"
#include "strategies/variants/VariantFrame.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace zentor {

// What the candle-attribute strategies keep of a chart between runs; a full run starts it afresh.
struct CandleState final : StrategyMemory {
    // SignalState values.
    static constexpr std::int32_t kNone = 0;
    static constexpr std::int32_t kBuySignal = 1;
    static constexpr std::int32_t kSellSignal = 2;
    static constexpr std::int32_t kDayExit = 3;
    static constexpr std::int32_t kTargetExit = 4;
    static constexpr std::int32_t kStopExit = 5;

    std::int32_t SignalState = kNone;
    double ExitPrice = 0;   // quoted by the exit mark
    double EntryPrice = 0;  // quoted by an entry mark (second version)
    std::int32_t StateRecord = 0;  // bar at which SignalState was last set
    dt::OleDate StateTime = 0;
    double StopLevel = 0;  // levels of the open position (second version)
    double TargetLevel = 0;
    std::int32_t SignalBaseRecord = 0;  // 0 until the signal band was first seeded (second version)

    // The candle and band helpers over the chart window's trend, signal and interval; made on the
    // first run, they live as long as the window.
    std::unique_ptr<CandleHelpers> helpers;

    bool exitState() const { return SignalState >= kDayExit && SignalState <= kStopExit; }
};

CandleState& CandleStateOf(StrategyChart& c);

// One bar as the run reads it: prices to two decimals, its date-time and day.
struct CandleBar {
    int record = 0;
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
    dt::OleDate time = 0;
};

// One run of a candle-attribute strategy. The second version overrides the three hooks.
class CandleAttributeRun {
public:
    CandleAttributeRun(VariantFrame& frame, CandleState& state);
    virtual ~CandleAttributeRun() = default;

    void run();

protected:
    // Between the candle operations and the trend test.
    virtual void signalStep(const CandleBar&) {}
    // After the signal band is extended, before the exit tests.
    virtual void positionLevels(const CandleBar&) {}
    // Before the exit mark; true when it drew an entry mark (the exit mark is then not tested).
    virtual bool entryMark(const CandleBar&) { return false; }

    void reset();
    void evaluate(int r);
    void exitTests(const CandleBar& bar);
    void exitMark(const CandleBar& bar);
    // A picture mark under the next "USER" key: prefix + COMP + " @ " + price + CR LF + "Date: " +
    // the bar's date-time.
    void mark(const CandleBar& bar, double at, MarkerPicture picture, const QString& prefix, double quoted);
    CandleHelpers& h() { return *s.helpers; }

    VariantFrame& f;
    StrategyChart& c;
    ChartSignalState& signal;
    CandleState& s;
};

// The frame's shape of both versions.
VariantShape CandleAttributeShape();

}  // namespace zentor
