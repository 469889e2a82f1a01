#pragma once

// A year of daily bars for the price-history store, from the vendor's tick history.
//
// The store's daily bars otherwise come only from one-minute candle lists (the backfill of a week of
// minutes and the day's finished minutes), so the figures that need a longer history (the 52-week
// range, the week's and five days' movers, the end-of-day scans) would see a few days at most.
// After every symbol master load the feed asks "/api/tickdata.asp" for a year of daily candles of
// each stock and index (segment 1) whose stored year is short or out of date, a few reads at a time
// through the download manager's queue, and stores each answer's days before today as daily bars of
// the scrip's id. Today's bar stays with the day's minutes. A scrip whose number a newer master gave
// to another scrip meanwhile is passed over.
//
// The 52-week range of `SymbolHistoryInfo` (the highest high and the lowest low of the daily bars of
// the 365 days before today) is set for every symbol with stored days when the feed starts, and for
// each scrip again when its answer is stored; UpdateWeek52Changes works out the last price's
// distance from it.

#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace zentor {

class ClsErrorLogs;
class Clock;
class PriceHistoryStore;
class QuoteStore;

// What the feed needs of the download manager: a read queued without waiting (ReqToDownload) and
// its answer collected later (GetFromDownload: the answer, "-1" when it failed or was lost, the
// empty text while it is read, "00" before its first report).
struct DailyHistoryDownloads {
    std::function<bool(const QString& url, const QString& caption)> request;
    std::function<QString(const QString& url, const QString& caption)> collect;
};

class DailyHistoryFeed {
public:
    // The history asked for: a year of days ("&i=86400&p=1Y").
    static constexpr std::int32_t kPeriodDays = 365;
    // A scrip is asked again when its stored days start later than this many days before today...
    static constexpr int kCoveredDays = 300;
    // ...or end earlier than this many days before today (a weekend and a holiday or two).
    static constexpr int kFreshDays = 5;
    // Reads running at once.
    static constexpr int kInFlight = 2;

    DailyHistoryFeed(QuoteStore& quotes, PriceHistoryStore& history, ClsErrorLogs& errorLogs, const Clock& clock,
                     DailyHistoryDownloads downloads);

    // After a symbol master load (the store's ids bound to it): sets the 52-week ranges from the
    // stored days before `today` (yyyymmdd) and queues the scrips to ask for, dropping whatever an
    // earlier start left. Nothing is queued without a server address or an open store.
    void Start(const QString& serverBaseUrl, std::int32_t today);
    // One step (the clock timer's second): stores the answers that arrived and starts the next reads.
    void Step();

    // Scrips still to ask for or being read.
    int Pending() const { return static_cast<int>(waiting_.size() + reading_.size()); }
    // Answers stored since the last start.
    int Stored() const { return stored_; }

private:
    struct Ask {
        std::int32_t id = 0;
        QString scripName;
        QString url;
        QString caption;
    };
    // Stores an answer's days before today; false when the answer held no usable days.
    bool store(const Ask& ask, const QString& answer);
    void setRange(std::int32_t id);

    QuoteStore& quotes_;
    PriceHistoryStore& history_;
    ClsErrorLogs& errorLogs_;
    const Clock& clock_;
    DailyHistoryDownloads downloads_;
    std::int32_t today_ = 0;
    std::deque<Ask> waiting_;
    std::vector<Ask> reading_;
    int stored_ = 0;
};

// The yyyymmdd `days` days before (after, for a negative count) the yyyymmdd date; 0 for a date
// that is none.
std::int32_t DayKeyBefore(std::int32_t yyyymmdd, int days);

// The bar times (yyyymmddhhmmss) of the year before `today`: from its first second to the last of
// the day before today.
std::int64_t YearBeforeFrom(std::int32_t today);
std::int64_t YearBeforeTo(std::int32_t today);

// Sets ChangeFromWeek52High and ChangeFromWeek52Low of every symbol to its last price minus its
// 52-week high and low, rounded to two decimals; 0 for a symbol without a last price or a range.
void UpdateWeek52Changes(QuoteStore& quotes);

}  // namespace zentor
