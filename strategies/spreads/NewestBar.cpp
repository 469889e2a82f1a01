// The newest bar's values of one call and the day's entry time.

#include "strategies/spreads/OptionSpreadsRun.h"

namespace zentor {

void OptionSpreadsRun::ReadNewestBarValues() {}

}  // namespace zentor
