// The paired base strategy run as the spread's signal source: Pair Strategies trade its signals,
// Butterfly Pro adjusts on them. The base strategy runs with the signal-source flag, so it marks
// its signals and leaves them in the chart's outputs without an alert or an order.

#include "strategies/spreads/OptionSpreadsRun.h"

#include "chart/window/ChartWindow.h"
#include "strategies/breakout/PHLBreakout.h"
#include "strategies/breakout/TimeBreakout.h"
#include "strategies/indicator/AdxStrategy.h"
#include "strategies/indicator/DonchianChannels.h"
#include "strategies/indicator/ZigZag.h"
#include "strategies/priceaction/GANNSquare.h"
#include "strategies/priceaction/ORGCandle.h"
#include "strategies/swing/HTRReverse.h"
#include "strategies/swing/RenkoPro.h"
#include "strategies/swing/Swing.h"
#include "strategies/swing/ZivazeraZaz.h"
#include "strategies/trend/DynamicTrading.h"
#include "strategies/trend/HalfTrendPlus.h"
#include "strategies/trend/SuperTrendPlus.h"

#include <array>

namespace zentor {

namespace {

namespace Kind = StrategySignalKind;

using PairBaseStrategy = void (*)(StrategyChart&, bool lastRecordOnly, bool asSignalSource);

// The base strategies by the "Pair Strategy" setting (0 to 13).
constexpr std::array<PairBaseStrategy, 14> kPairBaseStrategies = {
    &DynamicTradingStrategy,   &ZivazeraZazStrategy, &SwingStrategy,    &RenkoProStrategy,
    &TimeBreakoutStrategy,     &SuperTrendStrategy,  &HalfTrendStrategy, &DonchianChannelsStrategy,
    &ZigZagStrategy,           &ADXStrategy,         &ORGCandleStrategy, &HTRTrendReverseStrategy,
    &GANNSquareStrategy,       &PHLBreakoutStrategy,
};

}  // namespace

bool OptionSpreadsRun::RunBaseStrategy() {
    const std::int32_t base = p.aOptionSpreadsSubStgy;
    if (base < 0 || base >= static_cast<std::int32_t>(kPairBaseStrategies.size())) return false;
    // A base strategy traps its own failures; anything that still escapes is this step's.
    step([&] { kPairBaseStrategies[static_cast<std::size_t>(base)](c, lastRecordOnly, true); });
    return true;
}

void OptionSpreadsRun::PrimePairSignal() {
    const std::int32_t type = p.aOptionSpreadsType;
    if (!((!lastRecordOnly && type == 5) || type == 1)) return;
    RunBaseStrategy();
    // The historical signal only primes the comparison of the next newest bar.
    const ChartSignalState& signal = c.signal();
    s.SignalTrend = signal.StockTrend;
    s.SignalText = signal.CurrentSignal;
    s.SignalPrice = 0;
    s.SignalRecord = signal.CurrentSignalRecord;
    if (p.aOptionMirrorInvert == 1) {
        s.BaseTrendSeen = signal.StockTrend;
        s.BaseSignalSeen = signal.CurrentSignal;
    }
}

void OptionSpreadsRun::TakePairSignal() {
    const std::int32_t type = p.aOptionSpreadsType;
    if (type != 5 && type != 1) return;
    RunBaseStrategy();

    // Once the legs are bound, only they trade: the chart's own entry stops.
    step([&] {
        if (!s.LegsBound || !hasChartEntry()) return;
        TradeManagerEntry& entry = chartEntry();
        if (entry.TradingStopped) return;
        entry.TradingStopped = true;
        entry.StopCode = StopCodes::OptionSpreads;
        entry.RetryAllowed = false;
    });

    if (!s.OrderReady || !s.LegsBound) return;
    const ChartSignalState& signal = c.signal();
    const bool mirror = p.aOptionMirrorInvert == 1;
    const QString& lastTrend = mirror ? s.BaseTrendSeen : s.SignalTrend;
    const QString& lastSignal = mirror ? s.BaseSignalSeen : s.SignalText;
    // A new base signal on the newest bar, while no signal waits for its hand-off.
    const bool taken = test([&] {
        return (signal.StockTrend != lastTrend || signal.CurrentSignal != lastSignal ||
                signal.MultipleExOnSameTrend) &&
               signal.CurrentSignalRecord == RecordCount && s.SignalState == 0;
    });
    if (!taken) return;
    if (!mirror) {
        s.SignalTrend = signal.StockTrend;
        s.SignalText = signal.CurrentSignal;
    } else {
        s.BaseTrendSeen = signal.StockTrend;
        s.BaseSignalSeen = signal.CurrentSignal;
        // CALL <=> PUT: the opposite trend; any other trend keeps the spread's signal.
        if (s.BaseTrendSeen == Kind::Buy) {
            s.SignalTrend = Kind::Sell;
            s.SignalText = s.BaseSignalSeen == Kind::Buy ? Kind::Sell : signal.CurrentSignal;
        } else if (s.BaseTrendSeen == Kind::Sell) {
            s.SignalTrend = Kind::Buy;
            s.SignalText = s.BaseSignalSeen == Kind::Sell ? Kind::Buy : signal.CurrentSignal;
        }
    }
    s.SignalPrice = type == 1 ? NewestClose : 0;
    s.SignalRecord = RecordCount;
    s.SignalState = 1;
    s.NewSignalFlag = true;
    s.SignalPending = true;
    p.aOption_MultipleExOnSameTrend = 1;
}

void OptionSpreadsRun::RestoreBaseSignal() {
    ChartSignalState& signal = c.signal();
    if (p.aOptionMirrorInvert == 1) {
        signal.StockTrend = s.BaseTrendSeen;
        signal.CurrentSignal = s.BaseSignalSeen;
    } else {
        signal.StockTrend = s.SignalTrend;
        signal.CurrentSignal = s.SignalText;
    }
    signal.CurrentSignalRecord = s.SignalRecord;
    s.SignalState = 0;
}

}  // namespace zentor
