// The option chain of the chart's underlying, the chart's own entry before the legs trade, and the
// check that the underlying is an index the strategy supports.

#include "strategies/spreads/OptionSpreadsRun.h"

namespace zentor {

void OptionSpreadsRun::PrepareChartEntry() {}
void OptionSpreadsRun::BuildOptionChain() {}
bool OptionSpreadsRun::CheckUnderlying() { return false; }

}  // namespace zentor
