#pragma once

// The chart's history backfill (LoadBackFill): before a chart shows a scrip for the first time in
// a run, or on a refresh, the scrip's history is fetched from the vendor's server: an intraday
// chart's one-minute history into the quote store's candle list, a daily, weekly or monthly chart's
// history at its own interval into the program's backfill book, apart from the minutes. One step
// per chart-timer tick: queue the request, poll the download queue once, or apply the answer; it
// never waits for the download itself.

#include "marketdata/QuoteStore.h"

#include <QString>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace zentor {

class ChartLiveWindow;

// The backfill progress of one scrip in this run of the program.
struct BackfillProgress {
    bool BackfillDone = false;      // a backfill of the scrip succeeded
    std::int32_t BackfillStep = 0;  // failed automatic attempts; at 1 or more no more are made
};

// The history of a daily, weekly or monthly chart as the vendor's server gave it: one bar per day,
// week or month, oldest first from element 1 (element 0 stays empty), and the server's time when it
// was taken (yyyymmddhhmmss), after which the feed's minutes extend it.
struct LongHistory {
    std::vector<TickBar> Bars;
    double TakenAt = 0;
};

// The progress of every scrip, by symbol number and history interval (the program owns one), and
// the daily, weekly and monthly histories fetched. Every symbol starts not done with no failure; a
// symbol master load starts them all afresh (Reset).
class BackfillBook {
public:
    // The progress of symbol n's one-minute history; a number outside 1..SymbolCount of the store
    // fails with "Subscript out of range".
    BackfillProgress& of(const QuoteStore& store, std::int32_t n);
    // The progress of the history a chart of `chartInterval` minutes asks for: the one-minute
    // history for an intraday chart, the daily, weekly or monthly one for such a chart.
    BackfillProgress& of(const QuoteStore& store, std::int32_t n, std::int32_t chartInterval);
    // The daily, weekly or monthly history of symbol n fetched in this run; null when none.
    const LongHistory* longHistory(std::int32_t n, std::int32_t chartInterval) const;
    LongHistory& storeLongHistory(const QuoteStore& store, std::int32_t n, std::int32_t chartInterval);
    void Reset() {
        progress_.clear();
        longer_.clear();
    }

private:
    struct Longer {
        BackfillProgress progress;
        LongHistory history;
    };
    std::vector<BackfillProgress> progress_;
    std::map<std::pair<std::int32_t, std::int32_t>, Longer> longer_;  // by symbol and interval
};

// The chart window's own backfill state; everything starts False, empty or 0.
struct ChartBackfillState {
    bool BackfillRequested = false;  // a request of this window is queued and not finished
    bool BackfillReceived = false;   // its answer arrived and is not applied yet
    bool BackfillApplied = false;    // the last application succeeded
    QString BackfillReply;
    QString BackfillUrl;     // the request address, also its key in the download queue
    QString BackfillSymbol;  // the trading symbol asked for
    std::int32_t BackfillScripId = 0;
    std::int32_t BackfillInterval = 0;  // the history interval asked for, in minutes (1: one minute)
    double BackfillCut = 0;  // the moment the server answered (yyyymmddhhmmss); 0 unknown
    bool BackfillPending = false;  // decided by the chart timer on every tick
};

// Event-log texts.
inline constexpr const char* kBackfillRequestText = "Request to automatic backfill for ";
inline constexpr const char* kBackfillDoneText = "Automatic backfill for analyses is completed - ";
inline constexpr const char* kBackfillDownloadFailedText = "Automatic backfill download failed - ";
inline constexpr const char* kBackfillUpdateFailedText = "Automatic backfill update failed - ";

// One step of the backfill of `scripId`: true when its history has just been written into the
// candle store. Every failure ends the call with one event-log line and false.
bool LoadBackFill(ChartLiveWindow& chart, std::int32_t scripId);

}  // namespace zentor
