// The legs' own trade-manager entries: when strikes are due or legs are to be bound, the binding
// itself, and the release of unopened legs before a rebuild.

#include "strategies/spreads/OptionSpreadsRun.h"

namespace zentor {

void OptionSpreadsRun::SelectOrBindLegs() {}
void OptionSpreadsRun::BindSpreadLegs() {}
void OptionSpreadsRun::ReleaseUnopenedLegs() {}

}  // namespace zentor
