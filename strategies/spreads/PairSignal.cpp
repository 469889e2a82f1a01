// The paired base strategy run as the spread's signal source.

#include "strategies/spreads/OptionSpreadsRun.h"

namespace zentor {

bool OptionSpreadsRun::RunBaseStrategy() { return false; }
void OptionSpreadsRun::PrimePairSignal() {}
void OptionSpreadsRun::TakePairSignal() {}
void OptionSpreadsRun::RestoreBaseSignal() {}

}  // namespace zentor
