/*
 * Wraps plain strategy functions in callables that share one prologue, and stores them in the
 * strategy registry under numeric ids. The variants get their callables from the same factory but
 * are handed out through the catalog instead of being registered. A call builds a chart object
 * over the live window and the shared services, prepares the chart's state and only then enters
 * the strategy. The remaining code connects strategies to the program: the data-point hooks write
 * into the quote store, and the order adapter forwards to the order pipeline. Services, quote
 * store and pipeline are held by reference, so they must outlive what is built here.
 */
#include "strategies/StrategyCatalog.h"

#include "chart/window/StrategyDispatch.h"
#include "orders/OrderPipeline.h"
#include "strategies/breakout/BreakoutFamily.h"
#include "strategies/breakout/DHLBreakout.h"
#include "strategies/breakout/DHLReverse.h"
#include "strategies/breakout/GRBreakout.h"
#include "strategies/breakout/HLBreakout.h"
#include "strategies/breakout/HLRBreakout.h"
#include "strategies/breakout/OLYBreakout.h"
#include "strategies/breakout/OpenFire.h"
#include "strategies/breakout/OpeningRangeBand.h"
#include "strategies/breakout/PHLBreakout.h"
#include "strategies/breakout/SRBreakout.h"
#include "strategies/breakout/TimeBreakout.h"
#include "strategies/spreads/OptionSpreads.h"
#include "strategies/swing/HTRReverse.h"
#include "strategies/swing/RenkoPro.h"
#include "strategies/swing/Swing.h"
#include "strategies/swing/SwingReversal.h"
#include "strategies/swing/ZivazeraZaz.h"
#include "strategies/priceaction/CTRStrategy.h"
#include "strategies/priceaction/GANNSquare.h"
#include "strategies/priceaction/OHOLStrategy.h"
#include "strategies/priceaction/ORGCandle.h"
#include "strategies/priceaction/PriceActionRun.h"
#include "strategies/indicator/AdxStrategy.h"
#include "strategies/indicator/DonchianChannels.h"
#include "strategies/indicator/EmaStrategy.h"
#include "strategies/indicator/SmaPlus.h"
#include "strategies/indicator/VwapStrategy.h"
#include "strategies/indicator/ZigZag.h"
#include "strategies/trend/DynamicTrading.h"
#include "strategies/trend/HalfTrendPlus.h"
#include "strategies/trend/SuperTrendPlus.h"
#include "strategies/variants/BandCodeVariant.h"
#include "strategies/variants/BandInOutVariant.h"
#include "strategies/variants/BandSwitchingForORB.h"
#include "strategies/variants/BandTrendVariant.h"
#include "strategies/variants/BandTrendVariant3.h"
#include "strategies/variants/BandTrendVariant2.h"
#include "strategies/variants/LevelStatusVariant.h"
#include "strategies/variants/DynamicStrategyVariant1.h"
#include "strategies/variants/DynamicStrategyVariant2.h"
#include "strategies/variants/CandlePatternVariant.h"
#include "strategies/variants/DHLBreakoutVariant.h"
#include "strategies/variants/DynamicPatternVariant.h"
#include "strategies/variants/DynamicStrategy.h"
#include "strategies/variants/DynamicStrategyVariant3.h"
#include "strategies/variants/DynamicSysStrategy.h"
#include "strategies/variants/DynamicV0Strategy.h"
#include "strategies/variants/HTRSequenceStrategy.h"
#include "strategies/variants/HTRTrendReverseVariant.h"
#include "strategies/variants/ScalpingStrategyVariant.h"
#include "strategies/variants/StudyStrategyVariant.h"
#include "strategies/variants/VariantFrame.h"
#include "strategies/variants/LineStatusStrategyVariant.h"
#include "strategies/variants/ORGCandleStrategyVariant.h"
#include "strategies/variants/WaveStrategyVariant1.h"
#include "strategies/variants/WaveStrategyVariant2.h"
#include "marketdata/MdlStockDataPoints.h"
#include "trademanager/TradeManagerEntry.h"

namespace zentor {

namespace {

using Strategy = StrategyRun;

// The returned lambda copies the id and the function pointer but captures the services by
// reference. Callers may therefore pass loop variables or fields of a temporary, while the
// services object must stay alive for as long as the procedure can be called.
StrategyProcedure procedureOf(std::int32_t id, Strategy strategy, StrategyServices& services) {
    return [id, strategy, &services](ChartLiveWindow& live, std::int16_t& cLastRecrod, bool signalsOnly) {
        // The chart object is built anew for each call, so the lambda holds no chart between runs
        // and one registered procedure can serve several chart windows.
        StrategyChart c(live, services);
        // This must come before the strategy, which would otherwise meet the breakout block as
        // another strategy left it. A variant passes its slot as the id, so DynamicV0Strategy is
        // noted under 12, the same id as Supertrend, and a switch between those two does not show
        // as a change of id.
        breakout::NoteStrategyRun(c, id);
        // Only a strategy that turns the dynamic exit on for its chart keeps it on, run by run.
        c.state.ChartDynamicExitOn = false;
        // Zero asks for every record and any other value, 1 or -1 alike, for the newest one only.
        // The parameter is a reference, but the strategy receives this bool copy, so the caller's
        // flag stays as it was.
        const bool lastRecordOnly = cLastRecrod != 0;
        // This runs ahead of the strategy so that a full recompute does not start on a band of
        // another scrip or interval. A newest-record run skips the check and continues with the
        // band it finds.
        if (!lastRecordOnly) ResetBandOnNewScripOrInterval(c);
        // The signals-only flag affects nothing but the strategy itself; the steps above also run
        // when the strategy serves as a signal source for another one.
        strategy(c, lastRecordOnly, signalsOnly);
    };
}

// The variants, each in strategies/variants/.
constexpr StrategyVariant kStrategyVariants[] = {
    {"BandInOutStrategyVariant", VariantSlots::BandInOut, &BandInOutStrategyVariant},
    {"WaveStrategyVariant1", VariantSlots::Wave, &WaveStrategyVariant1},
    {"WaveStrategyVariant2", VariantSlots::Wave, &WaveStrategyVariant2},
    {"StudyStrategyVariant", VariantSlots::Study, &StudyStrategyVariant},
    {"ScalpingStrategyVariant", StrategyIds::ZivazeraZaz, &ScalpingStrategyVariant},
    {"DHLBreakoutVariant", VariantSlots::DHLBreakout, &DHLBreakoutVariant},
    {"HTRSequenceStrategy", VariantSlots::HTRSequence, &HTRSequenceStrategy},
    {"HTRTrendReverseStrategyVariant", VariantSlots::HTRTrendReverse, &HTRTrendReverseStrategyVariant},
    {"CandlePatternStrategyVariant", VariantSlots::CandlePattern, &CandlePatternStrategyVariant},
    {"DynamicPatternStrategyVariant", VariantSlots::DynamicPattern, &DynamicPatternStrategyVariant},
    {"DynamicSysStrategy", VariantSlots::DynamicSys, &DynamicSysStrategy},
    {"DynamicStrategy", VariantSlots::CandleAttribute, &DynamicStrategy},
    {"DynamicStrategyVariant3", VariantSlots::CandleAttribute, &DynamicStrategyVariant3},
    {"DynamicV0Strategy", StrategyIds::SuperTrend, &DynamicV0Strategy},
    {"BandTrendStrategyVariant1", VariantSlots::BandTrend, &BandTrendStrategyVariant1},
    {"DynamicStrategyVariant1", VariantSlots::DynamicBand, &DynamicStrategyVariant1},
    {"DynamicStrategyVariant2", VariantSlots::DynamicBand, &DynamicStrategyVariant2},
    {"BandSwitchingForORB", breakout::Ids::BandNFib, &BandSwitchingForORBStrategy},
    {"BandTrendStrategyVariant3", VariantSlots::BandTrendThird, &BandTrendStrategyVariant3},
    {"ORGCandleStrategyVariant", VariantSlots::ORGCandle, &ORGCandleStrategyVariant},
    {"LineStatusStrategyVariant", VariantSlots::LineStatus, &LineStatusStrategyVariant},
    {"BandTrendStrategyVariant2", VariantSlots::BandTrend2, &BandTrendStrategyVariant2},
    {"LevelStatusStrategyVariant", VariantSlots::LevelStatus, &LevelStatusStrategyVariant},
    {"BandCodeStrategyVariant", VariantSlots::BandCode, &BandCodeStrategyVariant},
};

}  // namespace

// Each id is used twice: as the registry key and inside the procedure, where it is noted for the
// breakout block. The two must agree, or a strategy would be dispatched under one id and noted
// under another. The tables below name the id once per entry and so keep both equal.
void RegisterStrategies(StrategyRegistry& registry, StrategyServices& services) {
    registry.Register(StrategyIds::Dynamic, procedureOf(StrategyIds::Dynamic, &DynamicTradingStrategy, services));
    registry.Register(StrategyIds::SuperTrend, procedureOf(StrategyIds::SuperTrend, &SuperTrendStrategy, services));
    registry.Register(StrategyIds::HalfTrend, procedureOf(StrategyIds::HalfTrend, &HalfTrendStrategy, services));
    // The breakout family.
    registry.Register(breakout::Ids::TimeBreakout,
                      procedureOf(breakout::Ids::TimeBreakout, &TimeBreakoutStrategy, services));
    registry.Register(breakout::Ids::OpenFire, procedureOf(breakout::Ids::OpenFire, &OpenFireStrategy, services));
    // The BandSwitchingForORB variant uses this same id as its slot, so the two share whatever is
    // kept by that id.
    registry.Register(breakout::Ids::BandNFib, procedureOf(breakout::Ids::BandNFib, &BandNFibStrategy, services));
    // The breakout strategies on the day's and the previous day's levels.
    const std::pair<std::int32_t, Strategy> levelBreakouts[] = {
        {breakout::Ids::HLBreakout, &HLBreakoutStrategy},   {breakout::Ids::GRBreakout, &GRBreakoutStrategy},
        {breakout::Ids::DHLBreakout, &DHLBreakoutStrategy}, {breakout::Ids::SRBreakout, &SRBreakoutStrategy},
        {breakout::Ids::HLRBreakout, &HLRBreakoutStrategy}, {breakout::Ids::DHLReverse, &DHLReverseStrategy},
        {breakout::Ids::OLYBreakout, &OLYBreakoutStrategy},
    };
    // The table is local to this function, which is enough because each procedure keeps its own
    // copy of the id and the function pointer.
    for (const auto& [id, strategy] : levelBreakouts) registry.Register(id, procedureOf(id, strategy, services));
    // The swing family over the procedure frame; Swing Reversal with its option pairing.
    const std::pair<std::int32_t, Strategy> swings[] = {
        {StrategyIds::Swing, &SwingStrategy},
        {StrategyIds::RenkoPro, &RenkoProStrategy},
        {StrategyIds::ZivazeraZaz, &ZivazeraZazStrategy},
        {StrategyIds::SwingReversal, &SwingReversalStrategy},
        {StrategyIds::HTRReverse, &HTRTrendReverseStrategy},
    };
    for (const auto& [id, strategy] : swings) registry.Register(id, procedureOf(id, strategy, services));
    // The price-action strategies.
    const std::pair<std::int32_t, Strategy> priceAction[] = {
        {priceaction::Ids::OHOL, &OHOLStrategy},           {priceaction::Ids::CTR, &CTRStrategy},
        {priceaction::Ids::ORGCandle, &ORGCandleStrategy}, {priceaction::Ids::GANNSquare, &GANNSquareStrategy},
        {breakout::Ids::PHLBreakout, &PHLBreakoutStrategy},
    };
    // The tables only group the entries for reading. PHL Breakout takes its id from the breakout
    // family yet is wrapped exactly like its neighbours here.
    for (const auto& [id, strategy] : priceAction) registry.Register(id, procedureOf(id, strategy, services));
    // The indicator strategies, one walk (strategies/indicator/IndicatorWalk.h).
    const std::pair<std::int32_t, Strategy> indicatorStrategies[] = {
        {kSmaStrategyId, &SMAStrategy},        {kEmaStrategyId, &EMAStrategy},
        {kDonchianStrategyId, &DonchianChannelsStrategy}, {kZigZagStrategyId, &ZigZagStrategy},
        {kAdxStrategyId, &ADXStrategy},        {kVwapStrategyId, &VwapStrategy},
    };
    for (const auto& [id, strategy] : indicatorStrategies) registry.Register(id, procedureOf(id, strategy, services));
    // The option spreads, over the strategies above as their signal sources.
    registry.Register(StrategyIds::OptionSpreads,
                      procedureOf(StrategyIds::OptionSpreads, &OptionSpreadsStrategy, services));
}

// The span views the constant table without copying it, so it stays valid for the whole run of the
// program and keeps the table's order.
std::span<const StrategyVariant> StrategyCatalog::variants() { return kStrategyVariants; }

// The slot takes the place of a dispatch id and no registry is touched. Slot and function are
// copied out of the variant, so only the services have to outlive the result.
StrategyProcedure StrategyCatalog::procedure(const StrategyVariant& variant, StrategyServices& services) {
    return procedureOf(variant.slot, variant.run, services);
}

// Both hooks are assigned, not added to, so a second call with another store redirects all later
// updates to that store.
void KeepDataPointsIn(StrategyServices& services, QuoteStore& quotes) {
    services.resetDataPoints = [&quotes](std::int32_t symbol) { MdlStockDataPoints::ResetDataPoints(quotes, symbol); };
    services.updateDataPoints = [&quotes](std::int32_t symbol, const DataPointsBar& bar) {
        // The bar is translated field by field into the data points' own input type. A field added
        // to the bar reaches the store only when it is also copied here.
        MdlStockDataPoints::DataPointInput input;
        input.Open = bar.Open;
        input.High = bar.High;
        input.Low = bar.Low;
        input.Close = bar.Close;
        input.BarNo = bar.BarNo;
        input.FirstBarNo = bar.FirstBarNo;
        input.BarTime = bar.BarTime;
        MdlStockDataPoints::UpdateDataPoints(quotes, symbol, input);
    };
}

// The pipeline's return value goes back to the strategy unchanged, so its meaning is defined there
// and not in this adapter.
std::int32_t PipelineStrategyOrders::OrderInitiation(std::int32_t scripId, const QString& side,
                                                     std::int32_t kind, std::int32_t initiatedBy) {
    return pipeline_.OrderInitiation(scripId, side, kind, initiatedBy);
}

bool PipelineStrategyOrders::GetPrvsOrdRqstIsPending(std::int32_t scripId, std::int32_t initiationType) {
    return pipeline_.GetPrvsOrdRqstIsPending(scripId, initiationType);
}

// Unlike its neighbours, this request goes to the pipeline's process object, not to the pipeline
// directly.
std::int16_t PipelineStrategyOrders::GetNextInitiationType(std::int32_t tradeManagerId) {
    return pipeline_.Process().GetNextInitiationType(tradeManagerId);
}

bool PipelineStrategyOrders::CancelWorkingOpenings(std::int32_t scripId) {
    return pipeline_.CancelWorkingOpenings(scripId);
}

// Idle means that five flags are all clear, two from the pipeline's execution state and three from
// the trade manager's state. The answer describes the moment of the call only, so ask again before
// each decision that depends on it.
bool PipelineStrategyOrders::OrderPipelineIdle() const {
    const OrderExecutionState& execution = pipeline_.Execution();
    // One set flag is enough for false: with only OrderSendInProgress true, the test stops there
    // and the last two flags are not read.
    return !state_.OrderProcessRequest && !execution.OrderQueueBusy && !execution.OrderSendInProgress &&
           !state_.OrderProcessBusy && !state_.TradeViewRefreshRequest;
}

}  // namespace zentor
