// The movers records and their sort: the list's slots, and the stable sort in either direction
// with its one yield.

#include "movers/TrackerRecords.h"
#include "platform/BasicError.h"

#include <gtest/gtest.h>

#include <vector>

namespace zentor {
namespace {

TrackerRecords listOf(const std::vector<double>& values) {
    TrackerRecords records;
    std::int32_t n = 0;
    for (double v : values) {
        TrackerRecord& r = records.Append();
        EXPECT_EQ(r, TrackerRecord{});  // a new record has every field 0
        r.SymbolIndex = ++n;
        r.Value = v;
        r.MinLow = v * 10;
    }
    return records;
}

std::vector<std::int32_t> order(const TrackerRecords& records) {
    std::vector<std::int32_t> symbols;
    for (const TrackerRecord& r : records.Records()) symbols.push_back(r.SymbolIndex);
    return symbols;
}

TEST(TrackerRecords, HoldsRecordsOneToNAndEmptiesToNone) {
    TrackerRecords records = listOf({4, 5});
    EXPECT_EQ(records.Count(), 2);
    EXPECT_EQ(records.at(2).Value, 5);
    EXPECT_THROW(records.at(0), BasicError);  // slot 0 never belongs to the list
    EXPECT_THROW(records.at(3), BasicError);
    records.Empty();
    EXPECT_EQ(records.Count(), 0);
    EXPECT_TRUE(records.Records().empty());
    records.Append().SymbolIndex = 9;
    EXPECT_EQ(records.at(1).SymbolIndex, 9);
}

TEST(TrackerRecords, SortsStablyEitherWayWithOneYield) {
    struct Case {
        const char* name;
        std::vector<double> values;
        std::int32_t direction;
        std::vector<std::int32_t> order;  // symbol numbers after the sort
        int yields;
    };
    const Case cases[] = {
        {"descending", {3, 7, 5}, 1, {2, 3, 1}, 1},
        {"ascending", {7, 5, 3}, 0, {3, 2, 1}, 1},
        {"ties keep their order descending", {1, 4, 1, 4, 2}, 1, {2, 4, 5, 1, 3}, 1},
        {"ties keep their order ascending", {1, 4, 1, 4, 2}, 0, {1, 3, 5, 2, 4}, 1},
        {"already sorted", {1, 2, 3}, 0, {1, 2, 3}, 1},
        {"empty", {}, 1, {}, 1},
        {"any other direction", {3, 7, 5}, 2, {1, 2, 3}, 0},
        {"a negative direction", {3, 7, 5}, -1, {1, 2, 3}, 0},
    };
    for (const Case& c : cases) {
        TrackerRecords records = listOf(c.values);
        int yields = 0;
        MdlSortArray::SortTrackerRecords(records, c.direction, [&yields] { ++yields; });
        EXPECT_EQ(order(records), c.order) << c.name;
        EXPECT_EQ(yields, c.yields) << c.name;
        // Whole records move: each keeps its own fields.
        for (const TrackerRecord& r : records.Records()) EXPECT_EQ(r.MinLow, r.Value * 10) << c.name;
    }
    // Descending and then ascending on the same list: 3, 5, 7.
    TrackerRecords records = listOf({3, 7, 5});
    MdlSortArray::SortTrackerRecords(records, 1);
    MdlSortArray::SortTrackerRecords(records, 0);
    EXPECT_EQ(order(records), (std::vector<std::int32_t>{1, 3, 2}));
}

}  // namespace
}  // namespace zentor
