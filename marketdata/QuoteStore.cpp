#include "marketdata/QuoteStore.h"

#include "platform/Basic.h"
#include "platform/HugePages.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>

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
    AdviseHugePages(p, roundedUp(bytes));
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

namespace {

// The whole number nearest to x, a half away from zero, for |x| below 2^52, without a call into the
// maths library: the fraction left by truncation is exact there.
[[gnu::always_inline]] inline double roundAway(double x) {
    const auto whole = static_cast<double>(static_cast<std::int64_t>(x));
    const double fraction = x - whole;
    if (fraction >= 0.5) return whole + 1;
    if (fraction <= -0.5) return whole - 1;
    return whole;
}

constexpr double kTwoTo52 = 4503599627370496.0;

// A difference of two prices at two decimals, half to even. Live candle prices are already whole
// cents, so the cents subtract exactly; other values take the general rounding. A value within a
// millionth of a cent of a whole cent is that cent whichever way halves go, so rounding them away
// from zero finds the same cents as rounding to even would.
double changeAt2(double close, double open) {
    const double c = close * 100.0;
    const double o = open * 100.0;
    if (std::fabs(c) < 1e15 && std::fabs(o) < 1e15) {
        const double rc = roundAway(c);
        const double ro = roundAway(o);
        if (std::fabs(c - rc) < 1e-6 && std::fabs(o - ro) < 1e-6 && std::fabs(rc) < 1e15 && std::fabs(ro) < 1e15)
            return (rc - ro) / 100.0;
    }
    return basic::roundHalfEven(close - open, 2);
}

// Two decimals, a half away from zero. The quotient of two prices rarely lands on a half exactly;
// when it does, binary noise must not take it below, hence the tiny push away from zero.
double percentAt2(double value) {
    const double scaled = value * 100.0;
    const double pushed = scaled + std::copysign(std::fabs(scaled) * 1e-12, scaled);
    const double r = (std::fabs(pushed) < kTwoTo52 ? roundAway(pushed) : std::round(pushed)) / 100.0;
    return r == 0.0 ? 0.0 : r;
}

}  // namespace

double QuoteRecord::BarChange() const {
    if (!(BarClose > 0 && BarOpen > 0)) return 0;
    return changeAt2(BarClose, BarOpen);
}

double QuoteRecord::BarChangePct() const {
    if (!(BarClose > 0 && BarOpen > 0)) return 0;
    return percentAt2(BarChange() / BarClose * 100.0);
}

QuoteStore::QuoteStore() { Recreate(0); }

void QuoteStore::Recreate(std::int32_t n) {
    // The arrays keep their room: a master of the same size again writes over the same pages.
    QuoteStoreArrays a{symbolCount_,           std::move(symbols_),        std::move(quotes_),
                       std::move(symbolHistory_), std::move(scanList_),    std::move(backfillStates_),
                       std::move(symbolDips_),    std::move(symbolBars_)};
    Empty(a, n);
    Adopt(std::move(a));
}

QuoteStoreArrays QuoteStore::MakeArrays(std::int32_t n) {
    QuoteStoreArrays a;
    Empty(a, n);
    return a;
}

void QuoteStore::Empty(QuoteStoreArrays& a, std::int32_t n) {
    a.count = n < 0 ? 0 : n;
    const std::size_t size = index(a.count) + 1;
    // assign(): every element starts empty, none keeps a live value.
    a.symbols.assign(size, SymbolRecord{});
    a.quotes.assign(size, QuoteRecord{});
    a.symbolHistory.assign(size, SymbolHistoryInfo{});
    a.scanList.assign(size, ScanListEntry{});
    a.backfillStates.assign(size, BackfillState{});
    a.symbolDips.assign(size, DipsRecord{});
    a.symbolBars.assign(size, BarList{});
}

void QuoteStore::Adopt(QuoteStoreArrays&& arrays) {
    symbolCount_ = arrays.count;
    symbols_ = std::move(arrays.symbols);
    quotes_ = std::move(arrays.quotes);
    symbolHistory_ = std::move(arrays.symbolHistory);
    scanList_ = std::move(arrays.scanList);
    masterScans_.Recreate(symbolCount_);
    backfillStates_ = std::move(arrays.backfillStates);
    dataPoints_.Recreate(symbolCount_);
    dataStatus_.Recreate(symbolCount_);
    symbolDips_ = std::move(arrays.symbolDips);
    symbolBars_ = std::move(arrays.symbolBars);
    historyWatches_.clear();
    tradeJournals_.clear();
}

void QuoteStore::BeginHistoryWatch(std::int32_t n) {
    if (!IsSymbol(n)) return;
    HistoryWatch& watch = historyWatches_[n];
    // Another request of the symbol waits already: its trades since then serve this one too.
    if (watch.Cut == 0 && quotes_[index(n)].HistoryWatched) return;
    watch = HistoryWatch{};
    watch.From = symbols_[index(n)].LastTradeTime;
    quotes_[index(n)].HistoryWatched = true;
}

HistoryWatch* QuoteStore::FindHistoryWatch(std::int32_t n) {
    const auto found = historyWatches_.find(n);
    return found == historyWatches_.end() ? nullptr : &found->second;
}

void QuoteStore::EndHistoryWatch(std::int32_t n) {
    historyWatches_.erase(n);
    if (IsSymbol(n)) quotes_[index(n)].HistoryWatched = false;
}

bool QuoteStore::HoldForHistory(std::int32_t n, const HeldTrade& trade) {
    HistoryWatch* watch = FindHistoryWatch(n);
    if (watch == nullptr) {
        EndHistoryWatch(n);
        return true;
    }
    if (watch->Cut == 0) {
        if (watch->Trades.size() < kMostHeldTrades) {
            watch->Trades.push_back(trade);
        } else {
            watch->Overflowed = true;
        }
        return true;
    }
    if (trade.TradeTime <= watch->Cut) return false;
    EndHistoryWatch(n);
    return true;
}

TradeJournal* QuoteStore::BeginTradeJournal(std::int32_t n) {
    if (!IsSymbol(n)) return nullptr;
    quotes_[index(n)].TradeJournaled = true;
    return &tradeJournals_[n];
}

const TradeJournal* QuoteStore::FindTradeJournal(std::int32_t n) const {
    const auto found = tradeJournals_.find(n);
    return found == tradeJournals_.end() ? nullptr : &found->second;
}

void QuoteStore::JournalTrade(std::int32_t n, const HeldTrade& trade) {
    const auto found = tradeJournals_.find(n);
    if (found != tradeJournals_.end()) found->second.Add(trade);
}

DataPointsRecord* QuoteStore::DataPointsFor(std::int32_t n) {
    return dataPoints_.Edit(n, [this, n] {
        DataPointsRecord fresh;
        fresh.Id = n;
        fresh.ScripName = symbols_[index(n)].ScripName;
        return fresh;
    });
}

DataStatusRecord* QuoteStore::DataStatusFor(std::int32_t n) {
    return dataStatus_.Edit(n, [n] {
        DataStatusRecord fresh;
        fresh.Id = n;
        return fresh;
    });
}

void QuoteStore::RecreateEmpty() {
    symbolCount_ = 0;
    symbols_.assign(1, SymbolRecord{});
    quotes_.assign(1, QuoteRecord{});
    symbolHistory_.assign(1, SymbolHistoryInfo{});
    scanList_.assign(1, ScanListEntry{});
    dataPoints_.Recreate(0);
    dataStatus_.Recreate(0);
    symbolBars_.assign(1, BarList{});
    historyWatches_.clear();
    tradeJournals_.clear();
}

}  // namespace zentor
