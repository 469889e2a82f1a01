#include "movers/TrackerRecords.h"

#include "platform/BasicError.h"

#include <algorithm>

namespace zentor {

const TrackerRecord& TrackerRecords::at(std::int32_t i) const {
    if (i < 1 || i > Count()) throw BasicError::subscriptOutOfRange();
    return records_[static_cast<std::size_t>(i)];
}

TrackerRecord& TrackerRecords::at(std::int32_t i) {
    if (i < 1 || i > Count()) throw BasicError::subscriptOutOfRange();
    return records_[static_cast<std::size_t>(i)];
}

namespace MdlSortArray {

void SortTrackerRecords(TrackerRecords& records, std::int32_t direction, const std::function<void()>& yield) {
    if (direction != 0 && direction != 1) return;
    if (yield) yield();
    // The list is looked at only now: whatever ran in the yield, the sort orders what is there.
    const std::span<TrackerRecord> list = records.Records();
    if (direction == 0)
        std::stable_sort(list.begin(), list.end(),
                         [](const TrackerRecord& a, const TrackerRecord& b) { return a.Value < b.Value; });
    else
        std::stable_sort(list.begin(), list.end(),
                         [](const TrackerRecord& a, const TrackerRecord& b) { return a.Value > b.Value; });
}

}  // namespace MdlSortArray

}  // namespace zentor
