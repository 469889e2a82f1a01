/*
 * Runs the candle-attribute strategy once, joining a new frame for this call to the chart's candle
 * state.
 */
#include "strategies/variants/DynamicStrategy.h"

#include "strategies/variants/CandleAttributeRun.h"

namespace zentor {

void DynamicStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
    VariantFrame f(c, lastRecordOnly, asSignalSource, CandleAttributeShape());
    CandleAttributeRun(f, CandleStateOf(c)).run();
}

}  // namespace zentor
