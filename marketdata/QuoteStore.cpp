#include "marketdata/QuoteStore.h"

namespace zentor {

QuoteStore::QuoteStore() { Recreate(0); }

void QuoteStore::Recreate(std::int32_t n) {
    const std::size_t size = index(n < 0 ? 0 : n) + 1;
    symbolCount_ = n < 0 ? 0 : n;
    // assign() of fresh vectors: every element starts empty, none keeps a live value.
    symbols_.assign(size, SymbolRecord{});
    quotes_.assign(size, QuoteRecord{});
    symbolHistory_.assign(size, SymbolHistoryInfo{});
    scanList_.assign(size, ScanListEntry{});
    masterScans_.assign(size, MasterScanRecord{});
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
