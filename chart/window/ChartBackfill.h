#pragma once

// The chart's history backfill (LoadBackFill): before a chart shows a scrip for the first time in
// a run, or on a refresh, the scrip's one-minute history is fetched from the vendor's server into
// the quote store's candle list. One step per chart-timer tick: queue the request, poll the
// download queue once, or apply the answer; it never waits for the download itself.

#include <QString>
#include <cstdint>
#include <vector>

namespace zentor {

class ChartLiveWindow;
class QuoteStore;

// The backfill progress of one scrip in this run of the program.
struct BackfillProgress {
    bool BackfillDone = false;      // a backfill of the scrip succeeded
    std::int32_t BackfillStep = 0;  // failed automatic attempts; at 1 or more no more are made
};

// The progress of every scrip, by symbol number (the program owns one). Every symbol starts not
// done with no failure; a symbol master load starts them all afresh (Reset).
class BackfillBook {
public:
    // The progress of symbol n; a number outside 1..SymbolCount of the store fails with
    // "Subscript out of range".
    BackfillProgress& of(const QuoteStore& store, std::int32_t n);
    void Reset() { progress_.clear(); }

private:
    std::vector<BackfillProgress> progress_;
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
