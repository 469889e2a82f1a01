#pragma once

// The strategies this program has, registered in the chart windows' strategy registry under their
// ids, and the order pipeline's face for the order manager.

#include "chart/window/StrategyDispatch.h"
#include "strategies/framework/StrategyChart.h"

#include <span>

namespace zentor {

class OrderPipeline;
class QuoteStore;
class StrategyRegistry;
class TradeManagerState;

// A strategy's run over one chart: the mode flag (newest bar only, or every record) and the
// signal-source flag (signals without alert and order).
using StrategyRun = void (*)(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

// A strategy variant: no strategy menu item and no dispatch id reaches it. The catalog lists the
// variants so that the shared harness runs each of them as it runs the registered strategies.
struct StrategyVariant {
    const char* name;   // its procedure's name
    std::int32_t slot;  // where it keeps its own members (VariantSlots)
    StrategyRun run;
};

namespace StrategyIds {
inline constexpr std::int32_t SuperTrend = 12;
inline constexpr std::int32_t HalfTrend = 23;
}  // namespace StrategyIds

// Registers Dynamic Trading, Supertrend +, HalfTrend + and the breakout family (Time Breakout, Open
// Fire, the opening-range band, H/L, G/R, DHL Breakout, S/R, HLR, DHL Reverse, OLY, PHL Breakout),
// the swing family (Swing, Renko Pro, Zivazera Zaz, Swing Reversal, HTR Reverse) and the
// price-action strategies (OHOL, CTR, ORG Candle, GANN Square +) and the indicator strategies
// (SMA +, EMA, Donchian Channels, ZigZag, ADX +, Vwap +) and Option Spreads. Every call
// runs the strategy over a `StrategyChart` of the chart with `services`; it first notes the
// strategy for the breakout family's shared block (a change of strategy starts the block afresh),
// and a full recompute drops a band built for another scrip or interval. `services` must outlive
// the registry.
void RegisterStrategies(StrategyRegistry& registry, StrategyServices& services);

// The strategies of the catalog that the dispatch does not reach.
class StrategyCatalog {
public:
    // Every strategy variant.
    static std::span<const StrategyVariant> variants();
    // The procedure a variant runs as, made the way the catalog makes the registered strategies'.
    static StrategyProcedure procedure(const StrategyVariant& variant, StrategyServices& services);
};

// The data-points hooks of `services` (resetDataPoints, updateDataPoints) over the quote store's
// data points; `quotes` must outlive `services`.
void KeepDataPointsIn(StrategyServices& services, QuoteStore& quotes);

// The order manager's road into the program's order pipeline.
class PipelineStrategyOrders final : public StrategyOrders {
public:
    PipelineStrategyOrders(OrderPipeline& pipeline, const TradeManagerState& state)
        : pipeline_(pipeline), state_(state) {}

    std::int32_t OrderInitiation(std::int32_t scripId, const QString& side, std::int32_t kind,
                                 std::int32_t initiatedBy) override;
    bool GetPrvsOrdRqstIsPending(std::int32_t scripId, std::int32_t initiationType) override;
    std::int16_t GetNextInitiationType(std::int32_t tradeManagerId) override;
    bool OrderPipelineIdle() const override;
    bool CancelWorkingOpenings(std::int32_t scripId) override;

private:
    OrderPipeline& pipeline_;
    const TradeManagerState& state_;
};

}  // namespace zentor
