#pragma once

// The movers' one current list: one TrackerRecord per row, records 1 to N in list order, and its
// sort. The list builder fills it, the sort orders it and the grid fillers read it.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace zentor {

// One row of a movers list; a new record has every field 0.
struct TrackerRecord {
    std::int32_t SymbolIndex = 0;  // the row's symbol number; 0 marks an empty record
    double Value = 0;              // what the list is ranked by
    // Week and five-day lists: the lowest low, the highest high and the first open of the stored
    // days, in whole rupees. 52-week list: MinLow is the 52-week level Value is measured from and
    // MaxHigh the side (1 above the year's high, 2 below its low, else 0). Other lists: 0.
    double MinLow = 0;
    double MaxHigh = 0;
    double FirstOpen = 0;
    bool operator==(const TrackerRecord&) const = default;
};

class TrackerRecords {
public:
    TrackerRecords() : records_(1) {}

    // Afterwards the list holds no record.
    void Empty() { records_.assign(1, TrackerRecord{}); }
    // Grows the list by one new record (every field 0) at the end and gives it to the caller.
    TrackerRecord& Append() { return records_.emplace_back(); }

    std::int32_t Count() const { return static_cast<std::int32_t>(records_.size()) - 1; }
    // Record i of 1..Count(); a position outside the list raises BasicError 9.
    const TrackerRecord& at(std::int32_t i) const;
    TrackerRecord& at(std::int32_t i);
    // Records 1 to Count(), in list order.
    std::span<TrackerRecord> Records() { return std::span(records_).subspan(1); }
    std::span<const TrackerRecord> Records() const { return std::span(records_).subspan(1); }

private:
    std::vector<TrackerRecord> records_;  // element 0 exists and never belongs to the list
};

namespace MdlSortArray {

// Orders records 1 to N by Value: direction 0 ascending, 1 descending; records of equal Value keep
// their order (a stable sort). It lets pending window events run once before it orders. Any other
// direction leaves the list as it is and returns at once, without yielding.
void SortTrackerRecords(TrackerRecords& records, std::int32_t direction, const std::function<void()>& yield = {});

}  // namespace MdlSortArray

}  // namespace zentor
