#include "marketdata/QuoteStore.h"

#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace zentor {

namespace largepages {

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t roundedUp(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }
}  // namespace

void* allocate(std::size_t bytes, std::size_t alignment) {
    if (bytes < kHugePage) return ::operator new(bytes, std::align_val_t(alignment));
    void* p = std::aligned_alloc(kHugePage, roundedUp(bytes));
    if (p == nullptr) throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    ::madvise(p, roundedUp(bytes), MADV_HUGEPAGE);  // an advice: refused, the pages stay ordinary
#endif
    return p;
}

void deallocate(void* p, std::size_t bytes, std::size_t alignment) noexcept {
    if (bytes < kHugePage) {
        ::operator delete(p, bytes, std::align_val_t(alignment));
        return;
    }
    std::free(p);
}

}  // namespace largepages

QuoteStore::QuoteStore() { Recreate(0); }

void QuoteStore::Recreate(std::int32_t n) {
    const std::size_t size = index(n < 0 ? 0 : n) + 1;
    symbolCount_ = n < 0 ? 0 : n;
    // assign() of fresh vectors: every element starts empty, none keeps a live value.
    symbols_.assign(size, SymbolRecord{});
    quotes_.assign(size, QuoteRecord{});
    symbolHistory_.assign(size, SymbolHistoryInfo{});
    scanList_.assign(size, ScanListEntry{});
    masterScans_.Recreate(symbolCount_);
    backfillStates_.assign(size, BackfillState{});
    dataPoints_.assign(size, DataPointsRecord{});
    dataStatus_.assign(size, DataStatusRecord{});
    symbolDips_.assign(size, DipsRecord{});
    symbolBars_.assign(size, BarList{});
}

void QuoteStore::RecreateEmpty() {
    symbolCount_ = 0;
    symbols_.assign(1, SymbolRecord{});
    quotes_.assign(1, QuoteRecord{});
    symbolHistory_.assign(1, SymbolHistoryInfo{});
    scanList_.assign(1, ScanListEntry{});
    dataPoints_.assign(1, DataPointsRecord{});
    dataStatus_.assign(1, DataStatusRecord{});
    symbolBars_.assign(1, BarList{});
}

}  // namespace zentor
