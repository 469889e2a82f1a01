#pragma once

// Records by symbol number 1..Count() of a kind that only some symbols ever fill. A master of the
// exchanges' size has over 100,000 contracts, and an array with an element for each would hold tens
// of megabytes of records nothing writes; here a symbol holds a record only once something wrote
// one for it. Every other symbol reads as the fresh record its owner describes.

#include <cstddef>
#include <cstdint>
#include <map>

namespace zentor {

template <class Record>
class SparseRecords {
public:
    // A symbol master load that found `count` symbols: every record is discarded.
    void Recreate(std::int32_t count) {
        count_ = count < 0 ? 0 : count;
        records_.clear();
    }
    std::int32_t Count() const { return count_; }

    // The record of a symbol written before; nullptr for one never written or a number outside
    // 1..Count().
    const Record* Find(std::int32_t n) const {
        const auto found = records_.find(n);
        return found == records_.end() ? nullptr : &found->second;
    }
    // The record to fill, made by `fresh()` on first use; it stays in place until the next
    // Recreate. nullptr outside 1..Count().
    template <class MakeFresh>
    Record* Edit(std::int32_t n, MakeFresh&& fresh) {
        if (n < 1 || n > count_) return nullptr;
        auto at = records_.lower_bound(n);
        if (at == records_.end() || at->first != n) at = records_.emplace_hint(at, n, fresh());
        return &at->second;
    }
    // How many symbols hold a record of their own.
    std::size_t StoredCount() const { return records_.size(); }

private:
    std::int32_t count_ = 0;
    std::map<std::int32_t, Record> records_;
};

}  // namespace zentor
