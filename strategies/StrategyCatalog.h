#pragma once

// The strategies this program has, registered in the chart windows' strategy registry under their
// ids, and the order pipeline's face for the order manager.

#include "strategies/framework/StrategyChart.h"

namespace zentor {

class OrderPipeline;
class StrategyRegistry;
class TradeManagerState;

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

private:
    OrderPipeline& pipeline_;
    const TradeManagerState& state_;
};

}  // namespace zentor
