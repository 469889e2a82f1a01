// The spread leg table, rebuilt from the chosen strikes.

#include "strategies/spreads/OptionSpreadsRun.h"

namespace zentor {

void OptionSpreadsRun::RebuildSpreadLegs() {}

}  // namespace zentor
