#pragma once

#include <utility>

namespace zentor {

// One step of a procedure whose failures are skipped: whatever the step throws stops only that
// step, and the procedure goes on with its next one.
template <typename F>
void RunTrapped(F&& step) noexcept {
    try {
        std::forward<F>(step)();
    } catch (...) {
    }
}

}  // namespace zentor
