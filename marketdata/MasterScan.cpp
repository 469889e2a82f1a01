#include "marketdata/MasterScan.h"

namespace zentor {

MasterScanRecord MasterScanRecord::Fresh(const QString& scripName) {
    MasterScanRecord record;
    record.ScripName = scripName;
    const std::int32_t minutes[kPeriods] = {1, 5, 15, 30, 60};
    for (int p = 1; p <= kPeriods; ++p) record.PeriodCandles[static_cast<std::size_t>(p)].Minutes = minutes[p - 1];
    return record;
}

void MasterScanStore::Recreate(std::int32_t count) {
    count_ = count < 0 ? 0 : count;
    records_.clear();
}

const MasterScanRecord* MasterScanStore::Find(std::int32_t n) const {
    const auto found = records_.find(n);
    return found == records_.end() ? nullptr : found->second.get();
}

MasterScanRecord* MasterScanStore::Edit(std::int32_t n, const QString& scripName) {
    if (n < 1 || n > count_) return nullptr;
    std::unique_ptr<MasterScanRecord>& slot = records_[n];
    if (!slot) slot = std::make_unique<MasterScanRecord>(MasterScanRecord::Fresh(scripName));
    return slot.get();
}

}  // namespace zentor
