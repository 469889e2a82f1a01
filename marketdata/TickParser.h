#pragma once

// The hot path of the broadcast feed: cutting the received text into frames, reading tick records
// and writing them into the quote store. Plain C++ over string views; no record allocates.
//
// Reading (ParseTicks) touches nothing but its output, so it may run on the receiver's worker;
// writing (ApplyTick, ApplyBatch) changes the store and runs on the user-interface thread.

#include <QByteArray>
#include <QByteArrayView>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zentor {

class MdlServerClock;
class QuoteStore;

// Cuts a stream of frames ("tag payload ~E~", no separators) at every terminator. One arrival may
// hold several frames and end inside one; the unfinished frame waits for the next arrival.
//
// The unfinished frame is bounded: a frame that grows past kMaxPending without its terminator is
// dropped whole, up to and with the terminator that finally ends it, so a broken or hostile feed
// cannot grow the memory without end, and the tail of the dropped frame is never taken for a frame
// of its own.
class FrameCutter {
public:
    static constexpr std::string_view kTerminator = "~E~";
    static constexpr std::size_t kMaxPending = std::size_t{1} << 20;

    // Appends the arrival and calls onFrame(std::string_view frame) for every complete frame, the
    // terminator cut off, in order (empty frames included). Returns the number of complete frames.
    // Nothing is cut while the pending text holds no terminator at all.
    template <class OnFrame>
    std::size_t Cut(std::string_view arrival, OnFrame&& onFrame);

    const std::string& Pending() const { return pending_; }
    // Forgets the unfinished frame (a new connection never completes the frame of the last one).
    void Clear() {
        pending_.clear();
        dropping_ = false;
        dropBegan_ = false;
    }
    // True once for every frame that outgrew kMaxPending since the last call.
    bool TakeDropNotice() { return std::exchange(dropBegan_, false); }

private:
    // Keeps the pending text within its bound. While a frame is being dropped only its last
    // characters stay, where a terminator split over two arrivals may begin.
    void keepBounded() {
        constexpr std::size_t kKeep = kTerminator.size() - 1;
        if (!dropping_ && pending_.size() <= kMaxPending) return;
        if (!dropping_) {
            dropping_ = true;
            dropBegan_ = true;
        }
        if (pending_.size() > kKeep) pending_.erase(0, pending_.size() - kKeep);
    }

    std::string pending_;
    bool dropping_ = false;   // the unfinished frame outgrew the bound and is being dropped
    bool dropBegan_ = false;  // a drop began since TakeDropNotice
};

// One tick record, read. The price and time are always there; the other fields may be missing or
// unreadable, which leaves their targets unchanged.
struct ParsedTick {
    enum Field : std::uint8_t {
        kChangeRs = 1 << 0,
        kChangePct = 1 << 1,
        kQty = 1 << 2,
        kAvgPrice = 1 << 3,
        kOIPercent = 1 << 4,
        kOpenInterest = 1 << 5,
        kPrevOpenInterest = 1 << 6,
    };
    std::int32_t Symbol = 0;
    std::uint8_t Present = 0;  // the Field bits of the fields read
    std::int32_t Qty = 0;
    double LastPrice = 0;  // at two decimals, half to even
    double ChangeRs = 0;   // at two decimals
    double ChangePct = 0;  // at two decimals
    double TradeTime = 0;  // yyyymmddhhmmss
    double MinuteKey = 0;  // yyyymmddhhmm00
    double AvgTradePrice = 0;
    double OIPercent = 0;
    double OpenInterest = 0;
    double PrevOpenInterest = 0;
};

// The records of one take of the tick buffer, in order. A date record sets the server clock before
// the ticks that follow it are applied.
struct TickBatch {
    struct DateRecord {
        std::size_t Before = 0;  // number of ticks that came before it
        std::string Text;
    };
    std::vector<ParsedTick> Ticks;
    std::vector<DateRecord> Dates;

    void Clear() {
        Ticks.clear();
        Dates.clear();
    }
    bool Empty() const { return Ticks.empty() && Dates.empty(); }
};

namespace TickParser {

enum class RecordKind { Tick, Date, Skip };

// Reads one record (no "|"): a tick, a date record (one field reading as "dd/MM/yyyy hh:mm:ss"),
// or something to skip (fewer than six fields, a price that is not above 0 at two decimals, a trade
// time that is not 14 digits above 0, an unreadable symbol number).
RecordKind ParseTickRecord(std::string_view record, ParsedTick& out);

// Splits text at "|" and reads every record into batch (appended).
void ParseTicks(std::string_view text, TickBatch& batch);

// Writes one read tick into the store: last trade, day high and low, day volume (only once a
// snapshot made it non-zero), the forming minute candle and the list of finished candles. A symbol
// outside 1..SymbolCount or of no segment class changes nothing. True when applied.
bool ApplyTick(QuoteStore& store, const ParsedTick& tick);

// Applies a batch in record order; date records set the server clock.
void ApplyBatch(QuoteStore& store, MdlServerClock& serverClock, const TickBatch& batch);

// A decimal number as the feed writes it, rounded to two decimals half to even on its decimal
// digits. Nothing for a text that is not a number.
std::optional<double> ReadRounded2(std::string_view text);
// A decimal number (strict: the whole text). Nothing for a text that is not a number.
std::optional<double> ReadNumber(std::string_view text);
// A whole number, as the feed's quantity and symbol fields; a fraction is rounded half to even.
std::optional<std::int32_t> ReadWhole(std::string_view text);
// True for "d/M/yyyy h:m:s" (one or two digits for day, month, hour, minute, second), blanks between.
bool IsDateTimeText(std::string_view text);

}  // namespace TickParser

template <class OnFrame>
std::size_t FrameCutter::Cut(std::string_view arrival, OnFrame&& onFrame) {
    // The pending text never holds a terminator (frames cut earlier are gone from it). Only the
    // unfinished frame is completed there, from the head of the arrival; the frames after it are
    // cut where they lie in the arrival, which spares copying every arrival.
    constexpr std::size_t kSize = kTerminator.size();
    std::size_t count = 0;
    if (!pending_.empty() || dropping_) {
        const std::size_t joined = pending_.size();
        // A terminator may begin in the pending text's last characters and end in the arrival.
        const std::size_t from = joined - std::min(joined, kSize - 1);
        const std::size_t head = std::min(arrival.size(), kSize - 1);
        pending_.append(arrival.substr(0, head));
        const std::size_t across = std::string_view(pending_).find(kTerminator, from);
        if (across != std::string_view::npos) {
            pending_.resize(across + kSize);
            arrival.remove_prefix(across + kSize - joined);
        } else {
            const std::size_t stop = arrival.find(kTerminator);
            if (stop == std::string_view::npos) {
                if (dropping_)
                    pending_.append(
                        arrival.substr(arrival.size() - std::min(arrival.size() - head, kSize - 1)));
                else
                    pending_.append(arrival.substr(head));
                keepBounded();
                return 0;
            }
            if (dropping_)
                pending_.clear();
            else
                pending_.append(arrival.substr(head, stop + kSize - head));
            arrival.remove_prefix(stop + kSize);
        }
        if (dropping_) {
            // The end of the frame that outgrew the bound: it goes with the rest of that frame.
            dropping_ = false;
        } else {
            onFrame(std::string_view(pending_).substr(0, pending_.size() - kSize));
            ++count;
        }
        pending_.clear();
    }
    // Terminators are taken left to right: in "~E~E~" the first one ends a frame and "E~" begins
    // the next, so no terminator is cut twice.
    std::size_t start = 0;
    for (std::size_t stop = arrival.find(kTerminator); stop != std::string_view::npos;
         stop = arrival.find(kTerminator, start)) {
        onFrame(arrival.substr(start, stop - start));
        ++count;
        start = stop + kSize;
    }
    pending_.assign(arrival.substr(start));
    keepBounded();
    return count;
}

}  // namespace zentor
