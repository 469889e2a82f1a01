// The spread's strikes from the live premiums of the option chain.

#include "strategies/spreads/OptionSpreadsRun.h"

namespace zentor {

void OptionSpreadsRun::SelectStrikes() {}

}  // namespace zentor
