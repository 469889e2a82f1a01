#pragma once

// The in-memory picture of every tradable symbol: master data, last trade, day quote, the forming
// one-minute candle and the finished candles of the day, in parallel arrays indexed by the symbol
// number 1..SymbolCount. Element 0 of every array exists and is never filled. Nothing of it is
// saved; the symbol master load re-creates it at every login.
//
// Threading: the store belongs to the user-interface thread. A feed worker parses off-thread and
// hands its updates to that thread, so no record is ever read half-written and no lock is needed.
// The tick records not yet parsed wait in the receiver's TickBuffer (marketdata/FeedReceiver.h),
// the one buffer the worker and that thread share.

#include "marketdata/MasterScan.h"
#include "marketdata/SparseRecords.h"

#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

namespace zentor {

// Master data and last trade of one symbol. The fields a tick writes come first and the record
// starts a cache line, so a tick touches one line of it however wide the master data grows.
struct alignas(64) SymbolRecord {
    double LastPrice = 0;      // rupees; 0 until a tick or a snapshot
    double LastTradeTime = 0;  // yyyymmddhhmmss
    std::int32_t LastTradeQty = 0;
    bool IsActive = false;
    bool SegmentEnabled = false;  // ticks and backfill act only on these
    QString ScripName;
    QString MySymbol;          // the vendor's symbol code (tick-history requests)
    QString TradingSymbol;     // exchange trading symbol; day-quote records name it
    QString TradingSymbolApi;  // the broker's trading symbol
    QString Exchange;          // "NSE", "NFO", "MCX", ...
    QString InstrumentType;    // "OPTIDX", "FUTIDX", ...
    QString ExpiryDate;        // as the master gives it
    QString Expiry;            // "27MAR2025": day, three-letter month, four-digit year
    QString OptionType;        // "CE" / "PE" for options
    QString StrikePrice;       // kept as text
    std::int32_t LotSize = 0;
    std::int32_t LotMultiplier = 0;
    QString ScripExte;
    QString IndustryName;          // "STOCK", "INDEX", "FUTURES", "OPTIONS", "COMMODITY", ...
    std::int32_t SegmentCode = 0;  // 1 equity, 2 futures, 3 options, 4 commodity, 0 other
    std::int32_t Token = 0;
    std::int32_t PairID = 0;
};

// Day quote and forming one-minute candle of one symbol. The fields a tick writes come first, in
// the two cache lines the record starts with; the rest follows.
struct alignas(64) QuoteRecord {
    double DayHigh = 0;
    double DayLow = 0;  // 0: not yet known
    double ChangeRs = 0;
    double ChangePct = 0;
    double AvgTradePrice = 0;
    double OIPercent = 0;
    double OpenInterest = 0;
    double PrevOpenInterest = 0;
    double BarOpen = 0;
    double BarHigh = 0;
    double BarLow = 0;
    double BarClose = 0;
    double BarMinuteKey = 0;  // yyyymmddhhmm00; 0 before the first tick
    std::int32_t Volume = 0;  // ticks add to it only once a snapshot made it non-zero
    std::int32_t BarVolume = 0;
    // The feed's trades of this symbol pass through its history watch (QuoteStore::HoldForHistory).
    bool HistoryWatched = false;
    // The feed's trades of this symbol go into its trade journal (QuoteStore::JournalTrade).
    bool TradeJournaled = false;
    QString ScripName;
    double Open = 0;
    double Close = 0;
    double PrevClose = 0;
    double TradeDate = 0;        // yyyymmdd
    QString DayRange;            // no writer: always empty
    std::int32_t AvgVolume = 0;  // no writer: always 0
    double BandPos = 0;
    std::int32_t BandColor = 0;
    double LastAlertMinuteKey = 0;

    // The forming candle's change from its open at two decimals (half to even), and that change
    // as a percentage of its close at two decimals (a half away from zero); 0 until the candle has
    // an open and a close above 0, and 0 at a candle's first tick. Worked out when read: a tick
    // writes only the candle's prices, and every tick paid for two roundings and three divisions
    // that only the one-minute alert reads.
    double BarChange() const;
    double BarChangePct() const;
};

// One finished candle.
struct TickBar {
    std::int32_t Seq = 0;
    double BarTime = 0;  // yyyymmddhhmmss
    double Open = 0;
    double High = 0;
    double Low = 0;
    double Close = 0;
    std::int32_t Volume = 0;
};

// The candle of the minute a quote record is forming, as the feed stores it once a tick of the
// next minute comes; numbered `seq`.
inline TickBar FormingCandle(const QuoteRecord& q, std::int32_t seq) {
    return TickBar{seq, q.BarMinuteKey, q.BarOpen, q.BarHigh, q.BarLow, q.BarClose, q.BarVolume};
}

// The finished candles of one symbol. Bars[0] stays empty: history fills 1..k, live minutes are
// appended after the last one (a list without elements gets its first bar at 1). A list whose
// last position is 0 holds no bars.
struct BarList {
    QString ScripName;
    std::vector<TickBar> Bars;
};

// A trade of the feed: its time (yyyymmddhhmmss), price and quantity.
struct HeldTrade {
    double TradeTime = 0;
    double Price = 0;
    std::int32_t Qty = 0;
};

// The feed's trades of a symbol a chart has loaded, in the order they came, each numbered (from 0, one
// more for every trade): a chart's timer runs every half second while the feed may bring any number
// of trades between two runs, and a chart takes each of them in turn, so that its strategy acts at
// each trade as it would had the timer run after every one. The newest kKeptTrades are kept; a
// chart that fell further behind goes on from the newest quote.
struct TradeJournal {
    static constexpr std::size_t kKeptTrades = 4096;
    std::uint64_t Next = 0;         // the number the next trade gets
    std::vector<HeldTrade> Kept;  // trade n at n % kKeptTrades, once full
    // The number of the oldest trade kept.
    std::uint64_t First() const { return Next - Kept.size(); }
    // Trade n, for n from First() to Next - 1.
    const HeldTrade& At(std::uint64_t n) const { return Kept[static_cast<std::size_t>(n % kKeptTrades)]; }
    void Add(const HeldTrade& trade) {
        if (Kept.size() < kKeptTrades) {
            Kept.push_back(trade);
        } else {
            Kept[static_cast<std::size_t>(Next % kKeptTrades)] = trade;
        }
        ++Next;
    }
};

// The feed's side of a symbol's tick-history request (marketdata/TickHistory.h). The server cuts
// the candle of the minute in progress at the moment it answers, while the feed goes on forming
// that minute from the trades it brings; to join the two without a trade twice or lost, the trades
// the feed applies from the request on are kept (they are the only ones that can lie after the
// cut), and once the answer is joined, trades up to the cut that arrive late leave the minute alone.
struct HistoryWatch {
    double From = 0;  // the symbol's last trade time when the watch began; 0 before any trade
    double Cut = 0;   // the answer's cut (yyyymmddhhmmss) once joined; 0 while it is awaited
    bool Overflowed = false;        // more trades came than are kept: the join cannot be exact
    std::vector<HeldTrade> Trades;  // in the order the feed applied them
};

// The allocator of the arrays a tick writes. A burst of ticks lands on records scattered over tens
// of megabytes (a master of the exchanges' size has over 100,000 symbols), and with ordinary pages
// nearly every record a tick touches would miss the address translation cache as well as the data
// cache. Arrays of 2 MiB and more are therefore asked for in huge pages where the system offers
// them (an advice: without it they are ordinary memory).
template <class T>
struct LargePageAllocator {
    using value_type = T;
    LargePageAllocator() = default;
    template <class U>
    LargePageAllocator(const LargePageAllocator<U>&) noexcept {}
    T* allocate(std::size_t n);
    void deallocate(T* p, std::size_t n) noexcept;
    template <class U>
    bool operator==(const LargePageAllocator<U>&) const noexcept {
        return true;
    }
};

namespace largepages {
void* allocate(std::size_t bytes, std::size_t alignment);
void deallocate(void* p, std::size_t bytes, std::size_t alignment) noexcept;
}  // namespace largepages

template <class T>
T* LargePageAllocator<T>::allocate(std::size_t n) {
    return static_cast<T*>(largepages::allocate(n * sizeof(T), alignof(T)));
}

template <class T>
void LargePageAllocator<T>::deallocate(T* p, std::size_t n) noexcept {
    largepages::deallocate(p, n * sizeof(T), alignof(T));
}

// The side arrays share the symbol number. Each record holds what the symbol master load writes;
// the modules that own the rest of each record add their fields here.
struct SymbolHistoryInfo {
    QString ScripName;
    // The year's range from the price-history store's daily bars before today (DailyHistory.h),
    // and the last price's distance from it as of the last UpdateWeek52Changes; 0 without them.
    double Week52High = 0;
    double Week52Low = 0;
    double ChangeFromWeek52High = 0;
    double ChangeFromWeek52Low = 0;
};

struct ScanListEntry {
    std::int32_t Id = 0;
    QString ScripName;
};

struct BackfillState {
    QString ScripName;
};

// The data points of a symbol (marketdata/MdlStockDataPoints.h): the waves and trend legs of its
// candles on three timeframes, 1, 5 and 15 candles. Every list keeps element 0 unfilled; the lists
// are empty (not even element 0) until the first reset of the symbol's data points.
struct TimeframeBar {
    std::int32_t Timeframe = 0;  // 1, 2, 3: groups of 1, 5, 15 candles
    double Open = 0;
    double High = 0;
    double Low = 0;
    double Close = 0;
    std::int32_t Volume = 0;
    std::int32_t BarNo = 0;  // bar number of the latest candle fed into it
    double BarTime = 0;      // time of that candle
    bool Complete = false;   // the candle fed last completed this bar
};

struct WavePoint {
    std::int32_t Dir = 0;  // 1 up, 2 down
    std::int32_t StartNo = 0;
    double StartTime = 0;
    double StartPrice = 0;
    std::int32_t ExtNo = 0;
    double ExtTime = 0;
    double ExtPrice = 0;
    double StopPrice = 0;  // its clean break reverses the wave
    double RefClose = 0;   // close of the last candle that advanced the wave
    bool InPullback = false;
    std::int32_t PullHighNo = 0;
    double PullHigh = 0;
    std::int32_t PullLowNo = 0;
    double PullLow = 0;
    std::int32_t Resumed = 0;  // 1: the wave last moved on out of a pullback
    std::int32_t Volume = 0;
    std::int32_t PullVolume = 0;
};

struct TrendLeg {
    std::int32_t Dir = 0;  // 1 up trend, 2 down trend
    std::int32_t LegNo = 0;
    std::int32_t TrendStartNo = 0;
    double TrendStartTime = 0;
    double TrendStartPrice = 0;
    std::int32_t LegStartNo = 0;
    double LegStartTime = 0;
    double LegStartPrice = 0;
    std::int32_t ExtNo = 0;
    double ExtTime = 0;
    double ExtPrice = 0;
    std::int32_t PullbackNo = 0;
    double PullbackTime = 0;
    double PullbackPrice = 0;  // 0: no pullback yet
    std::int32_t Volume = 0;
    std::int32_t PullbackVolume = 0;
    std::int32_t PendingVolume = 0;
};

struct DataPointsRecord {
    std::int32_t Id = 0;  // Stock_Name ID
    QString ScripName;
    std::vector<TimeframeBar> TimeframeBars;  // 1, 2, 3: the current bar of each timeframe
    std::vector<WavePoint> Waves1, Waves5, Waves15;
    std::vector<TrendLeg> Trends1, Trends5, Trends15;
};

// The data status of a symbol (marketdata/MdlStockDataStatus.h): the forming and the last finished
// 1-, 5- and 15-minute window of a chart's bars. The lists are empty until the first
// initialisation of the symbol's data status.
struct TimeframeStatus {
    // In CurrentStatus the window's length in minutes (1, 5, 15); in FinishedStatus the same place
    // counts the windows finished so far (FinishedCount).
    std::int32_t Minutes = 0;
    double WindowStartKey = 0;  // yyyymmddhhmm00
    double WindowEndKey = 0;
    bool Active = false;
    std::int32_t BarCount = 0;  // windows opened since initialisation (a reopened one again)
    double Open = 0;
    double High = 0;
    double Low = 0;
    double Close = 0;
    std::int32_t FirstIndex = 0;  // chart bar indexes
    std::int32_t HighIndex = 0;
    std::int32_t LowIndex = 0;
    std::int32_t LastIndex = 0;
};

// An element of the status-point lists: nothing adds one, so the report never lists any. The
// level status strategy shows the newest element of each list as its status text and level lines.
struct DataStatusPoint {
    std::int32_t BarIndex = 0;
    double Price = 0;
    std::int32_t Kind = 0;  // 1 and 2 colour the level lines
    std::int32_t Flag = 0;  // 1: no "L1ps" line
    double L1ps = 0;
    double L1cs = 0;
    double L1ce = 0;
    double L2ce = 0;  // 0: no "L2ce" line
    double Extra1 = 0;
    std::int32_t Count1 = 0;
    double Extra2 = 0;
    std::int32_t Count2 = 0;
};

struct DataStatusRecord {
    std::int32_t Id = 0;  // Stock_Name ID
    std::vector<TimeframeStatus> CurrentStatus;   // 1, 2, 3: the 1-, 5- and 15-minute window
    std::vector<TimeframeStatus> FinishedStatus;  // 1, 2, 3: copies of the last finished windows
    std::vector<DataStatusPoint> StatusPoints1, StatusPoints5, StatusPoints15;
};

struct DipsRecord {};

// The per-symbol arrays of a store of `count` symbols, every element empty, made ahead of the
// store that adopts them (QuoteStore::MakeArrays). They share nothing with any store until adopted,
// so another thread may make them: a full-size master's arrays are some hundred megabytes of fresh
// memory, which the symbol master download has made while it rewrites the master's table.
struct QuoteStoreArrays {
    std::int32_t count = 0;
    std::vector<SymbolRecord, LargePageAllocator<SymbolRecord>> symbols;
    std::vector<QuoteRecord, LargePageAllocator<QuoteRecord>> quotes;
    std::vector<SymbolHistoryInfo> symbolHistory;
    std::vector<ScanListEntry> scanList;
    std::vector<BackfillState> backfillStates;
    std::vector<DipsRecord> symbolDips;
    std::vector<BarList, LargePageAllocator<BarList>> symbolBars;
};

// The owner of the store. The program object holds the one instance and passes it by reference;
// readers and writers address the arrays by symbol number. Writers go through the *At accessors,
// which name nothing (nullptr) for a number outside 1..SymbolCount, so a record carrying such a
// number changes nothing.
class QuoteStore {
public:
    QuoteStore();

    std::int32_t SymbolCount() const { return symbolCount_; }
    bool IsSymbol(std::int32_t n) const { return n >= 1 && n <= symbolCount_; }

    std::span<SymbolRecord> Symbols() { return symbols_; }
    std::span<const SymbolRecord> Symbols() const { return symbols_; }
    std::span<QuoteRecord> Quotes() { return quotes_; }
    std::span<const QuoteRecord> Quotes() const { return quotes_; }
    std::span<BarList> SymbolBars() { return symbolBars_; }
    std::span<const BarList> SymbolBars() const { return symbolBars_; }
    std::span<SymbolHistoryInfo> SymbolHistory() { return symbolHistory_; }
    std::span<const SymbolHistoryInfo> SymbolHistory() const { return symbolHistory_; }
    // The intraday scanner re-sizes this one to a group, hence the vector itself.
    std::vector<ScanListEntry>& ScanList() { return scanList_; }
    const std::vector<ScanListEntry>& ScanList() const { return scanList_; }
    // The master scan records, kept only for the scrips scanned (marketdata/MasterScan.h).
    MasterScanStore& MasterScans() { return masterScans_; }
    const MasterScanStore& MasterScans() const { return masterScans_; }
    // The master scan record of symbol n to fill, made with the scrip's name on first use; nullptr
    // outside 1..MasterScans().Count().
    MasterScanRecord* MasterScanFor(std::int32_t n) {
        return masterScans_.Edit(n, IsSymbol(n) ? symbols_[index(n)].ScripName : QString());
    }
    std::span<BackfillState> BackfillStates() { return backfillStates_; }
    std::span<const BackfillState> BackfillStates() const { return backfillStates_; }
    // The data points and the data status of symbol n, kept only for the scrips whose charts fill
    // them (a few strategies and the chart's developer tools): a scrip without a record of its own
    // reads as the fresh one, Id n, DataPointsRecord::ScripName its name, every list empty. Find*
    // names nothing (nullptr) for such a scrip and outside 1..SymbolCount; *For makes the record on
    // first use and names nothing outside 1..SymbolCount. A symbol master load discards them all.
    const DataPointsRecord* FindDataPoints(std::int32_t n) const { return dataPoints_.Find(n); }
    DataPointsRecord* DataPointsFor(std::int32_t n);
    const DataStatusRecord* FindDataStatus(std::int32_t n) const { return dataStatus_.Find(n); }
    DataStatusRecord* DataStatusFor(std::int32_t n);
    // How many scrips hold data points, and a data status, of their own.
    std::size_t StoredDataPoints() const { return dataPoints_.StoredCount(); }
    std::size_t StoredDataStatus() const { return dataStatus_.StoredCount(); }
    std::span<DipsRecord> SymbolDips() { return symbolDips_; }
    std::span<const DipsRecord> SymbolDips() const { return symbolDips_; }

    // nullptr for a number outside 1..SymbolCount.
    SymbolRecord* SymbolAt(std::int32_t n) { return IsSymbol(n) ? &symbols_[index(n)] : nullptr; }
    QuoteRecord* QuoteAt(std::int32_t n) { return IsSymbol(n) ? &quotes_[index(n)] : nullptr; }
    BarList* BarsAt(std::int32_t n) { return IsSymbol(n) ? &symbolBars_[index(n)] : nullptr; }

    // The history watch of symbol n: begun at its history request (a watch still awaiting an answer
    // goes on and serves this request too; one that joined its answer starts afresh), found, and
    // ended. A symbol master load ends them all.
    void BeginHistoryWatch(std::int32_t n);
    HistoryWatch* FindHistoryWatch(std::int32_t n);
    void EndHistoryWatch(std::int32_t n);
    // The feed's trade of a watched symbol n: kept while the answer is awaited; once it is joined,
    // false for a trade at or before the cut (the minute's candle holds it already), and the watch
    // ends at the first trade after the cut.
    bool HoldForHistory(std::int32_t n, const HeldTrade& trade);
    // The most trades a watch keeps.
    static constexpr std::size_t kMostHeldTrades = 100000;

    // The trade journal of symbol n: begun when a chart loads the symbol (kept on from then, every
    // chart of it reading it), found (nullptr while none is kept), and the feed's trade written
    // into it. A symbol master load ends them all.
    TradeJournal* BeginTradeJournal(std::int32_t n);
    const TradeJournal* FindTradeJournal(std::int32_t n) const;
    void JournalTrade(std::int32_t n, const HeldTrade& trade);

    // True once a day-quote frame was parsed.
    bool DayQuotesReceived() const { return dayQuotesReceived_; }
    void SetDayQuotesReceived(bool value) { dayQuotesReceived_ = value; }

    // Re-creates all arrays with the elements 0..n, every element empty, discards every master
    // scan record (MasterScans then counts n scrips), data points record and data status record,
    // and sets SymbolCount.
    void Recreate(std::int32_t n);
    // The arrays Recreate(n) makes, made apart (on any thread), and Recreate with arrays so made.
    static QuoteStoreArrays MakeArrays(std::int32_t n);
    void Adopt(QuoteStoreArrays&& arrays);
    // What an empty symbol master leaves: SymbolCount 0 and element 0 alone in every array but
    // BackfillStates and SymbolDips, which keep what they held; no data points or data status
    // record; the master scan records stay.
    void RecreateEmpty();

private:
    static std::size_t index(std::int32_t n) { return static_cast<std::size_t>(n); }
    // Sets the arrays to elements 0..n, every one empty.
    static void Empty(QuoteStoreArrays& arrays, std::int32_t n);

    std::int32_t symbolCount_ = 0;
    std::vector<SymbolRecord, LargePageAllocator<SymbolRecord>> symbols_;
    std::vector<QuoteRecord, LargePageAllocator<QuoteRecord>> quotes_;
    std::vector<SymbolHistoryInfo> symbolHistory_;
    std::vector<ScanListEntry> scanList_;
    MasterScanStore masterScans_;
    std::vector<BackfillState> backfillStates_;
    SparseRecords<DataPointsRecord> dataPoints_;
    SparseRecords<DataStatusRecord> dataStatus_;
    std::vector<DipsRecord> symbolDips_;
    std::vector<BarList, LargePageAllocator<BarList>> symbolBars_;
    std::unordered_map<std::int32_t, HistoryWatch> historyWatches_;
    std::unordered_map<std::int32_t, TradeJournal> tradeJournals_;
    bool dayQuotesReceived_ = false;
};

}  // namespace zentor
