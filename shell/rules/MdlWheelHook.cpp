/*
 * Answers the development-environment test and computes wheel scrolling.
 */
#include "shell/rules/MdlWheelHook.h"

#include <algorithm>

namespace zentor::MdlWheelHook {

bool InIDE(bool& runningInIDE) {
    runningInIDE = false;
    return false;
}

std::int32_t ScrolledTopRow(std::int32_t topRow, std::int32_t rotation, std::int32_t rowCount) {
    if (rotation > 0) return std::max(topRow - 3, 1);
    // Zero rotation also lands here; row 8 of 10 gives 9.
    return std::min(topRow + 3, rowCount - 1);
}

}  // namespace zentor::MdlWheelHook
