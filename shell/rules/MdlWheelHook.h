#pragma once

// The rules of the mouse-wheel hook that need no window (the hook itself is in shell/MouseWheelHook.h)
// and the development-environment test that many procedures consult.

#include <cstdint>

namespace zentor::MdlWheelHook {

// Whether the program runs inside its development environment: never for the built program. Stores
// the answer in `runningInIDE` (the program-wide flag) and returns it.
bool InIDE(bool& runningInIDE);

// The grid's first visible row after one wheel message: three rows up (not above row 1) when the
// wheel turned away from the user (rotation above 0), else three rows down (not beyond the last row,
// rowCount - 1). Only the direction counts, not the size of the rotation.
std::int32_t ScrolledTopRow(std::int32_t topRow, std::int32_t rotation, std::int32_t rowCount);

}  // namespace zentor::MdlWheelHook
