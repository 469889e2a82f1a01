/*
 * Builds a scrip's starting scan record and gives the sparse store that builder for edits.
 */
#include "marketdata/MasterScan.h"

namespace zentor {

MasterScanRecord MasterScanRecord::Fresh(const QString& scripName) {
    MasterScanRecord record;
    record.ScripName = scripName;
    const std::int32_t minutes[kPeriods] = {1, 5, 15, 30, 60};
    // Element 0 keeps zero minutes; element 3 takes minutes[2], which is 15.
    for (int p = 1; p <= kPeriods; ++p) record.PeriodCandles[static_cast<std::size_t>(p)].Minutes = minutes[p - 1];
    return record;
}

MasterScanRecord* MasterScanStore::Edit(std::int32_t n, const QString& scripName) {
    return records_.Edit(n, [&scripName] { return MasterScanRecord::Fresh(scripName); });
}

}  // namespace zentor
