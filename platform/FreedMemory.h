#pragma once

// Gives the pages of freed heap memory back to the system. glibc keeps them for later allocations
// otherwise: after a full-size master's one-off work (its reading, the store's re-creation, the
// navigator's outline) that is tens of megabytes the program would hold resident for nothing.

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zentor {

inline void ReleaseFreedMemory() {
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

}  // namespace zentor
