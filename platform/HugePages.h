#pragma once

// Asks the system to back a large block that nothing has touched yet with huge pages. On the
// machines this runs on a fresh 4 KiB page costs more than writing it (a fault each), and a block of
// tens of megabytes, such as a full-size master's answer, is thousands of them; a 2 MiB page is one.
// Only the whole 2 MiB steps inside the block are advised, so nothing outside it changes; a system
// without transparent huge pages refuses the advice and the pages stay ordinary.

#include <cstddef>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace zentor {

inline void AdviseHugePages(void* block, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (start + bytes) & ~(kHugePage - 1);
    if (block == nullptr || end <= first) return;
    ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

}  // namespace zentor
