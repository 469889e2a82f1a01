#pragma once

// The price-history store: one SQLite database in the data root ("Data/PriceHistory.db") holding
// the bars the market monitors, the stock filter and the movers read. It has one table of bars,
// `PriceBars`, keyed by scrip id (the Stock_Name ID, which is the symbol number), bar interval in
// minutes (1 for the intraday minutes, 1440 for the days) and bar time (yyyymmddhhmmss as a whole
// number; a daily bar's time is its date followed by 000000). No table is named after a scrip and
// every value reaches a statement as a bound parameter.
//
// It is filled from the quote store's candle lists, which hold the tick-history backfill and the
// day's finished one-minute bars (StoreCandleLists), and each date's minutes also give that date's
// daily bar. A new symbol master may number the scrips anew: `History_Scrip` remembers the name
// each id had when its bars were written, and SyncScripNames drops the bars of an id whose scrip
// changed, so a scrip never shows another's history.

#include "platform/db/Database.h"

#include <QString>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

namespace zentor {

class DataRoot;
class QuoteStore;

struct PriceBar {
    std::int64_t Time = 0;  // yyyymmddhhmmss
    double Open = 0;
    double High = 0;
    double Low = 0;
    double Close = 0;
    std::int64_t Volume = 0;
    bool operator==(const PriceBar&) const = default;
};

// What the stored bars of one scrip at one interval hold within a span of times.
struct BarSpan {
    std::int32_t ScripId = 0;
    int Count = 0;
    std::int64_t FirstTime = 0;
    std::int64_t LastTime = 0;
    double FirstOpen = 0;  // the open of the first bar
    double High = 0;       // the highest high
    double Low = 0;        // the lowest low
};

class PriceHistoryStore {
public:
    static constexpr std::int32_t kIntraday = 1;
    static constexpr std::int32_t kDaily = 1440;

    PriceHistoryStore() = default;
    PriceHistoryStore(const PriceHistoryStore&) = delete;
    PriceHistoryStore& operator=(const PriceHistoryStore&) = delete;

    // <data root>/Data/PriceHistory.db
    static QString DefaultPath(const DataRoot& root);

    // Opens (creating when missing) the database and its tables; false with lastError() when it
    // cannot be opened or is no database.
    bool Open(const QString& path);
    bool IsOpen() const { return db_.isOpen(); }
    void Close();
    const QString& lastError() const { return error_; }

    // Writes the bars of one scrip at one interval in one transaction, a bar of the same time
    // replacing the stored one. Bars with a time of 0 or less, or a price that is not a number,
    // are passed over. The number of bars written; -1 when the write failed (nothing written).
    int StoreBars(std::int32_t scripId, std::int32_t interval, std::span<const PriceBar> bars);

    // The bars of one scrip at one interval with from <= time <= to, oldest first.
    std::vector<PriceBar> ReadBars(std::int32_t scripId, std::int32_t interval, std::int64_t from = 0,
                                   std::int64_t to = std::numeric_limits<std::int64_t>::max());
    // The newest count bars, oldest first.
    std::vector<PriceBar> ReadLastBars(std::int32_t scripId, std::int32_t interval, int count);
    std::optional<PriceBar> LastBar(std::int32_t scripId, std::int32_t interval);
    // The newest bar whose time is before `before`.
    std::optional<PriceBar> LastBarBefore(std::int32_t scripId, std::int32_t interval, std::int64_t before);

    // The span of one scrip's bars with from <= time <= to; nothing without such a bar.
    std::optional<BarSpan> Span(std::int32_t scripId, std::int32_t interval, std::int64_t from, std::int64_t to);
    // The same for every scrip that has such bars, in ascending scrip id, in one pass over the table.
    std::vector<BarSpan> Spans(std::int32_t interval, std::int64_t from, std::int64_t to);

    // Binds every symbol number of the store to its scrip name; the bars of an id that named
    // another scrip before are deleted. The number of ids whose bars were dropped; -1 on failure.
    int SyncScripNames(const QuoteStore& store);

    // Writes the candle lists that changed since the last call (every list after a new symbol
    // master): their minute bars and, per date, a daily bar made of those minutes (open of the
    // first, highest high, lowest low, close of the last, summed volume). One transaction for the
    // whole pass. The number of minute bars written; -1 when the write failed.
    int StoreCandleLists(const QuoteStore& store);

    // Daily bars from minute bars, one per date in the order met (the minutes oldest first).
    static std::vector<PriceBar> DailyFromMinutes(std::span<const PriceBar> minutes);

private:
    bool storeBarsNoTransaction(std::int32_t scripId, std::int32_t interval, std::span<const PriceBar> bars,
                                int& written);
    bool fail(const QString& text);

    db::Database db_;
    QString error_;
    // What each candle list held when it was last written: its first bar's time and its size. A
    // list whose first bar moved (a backfill replaced it) is written whole again.
    struct ListMark {
        double FirstTime = 0;
        std::size_t Written = 0;
    };
    std::vector<ListMark> marks_;
};

}  // namespace zentor
