#pragma once

// The day-quote snapshot: the broadcast server answers "~DQ~ALL~E~" with the day quote of every
// symbol, which fills the store before a symbol's first tick and gives the tick parser a day volume
// to add to. DayQuotes also paces the requests: every 5 s until a snapshot arrives, then 300 s
// after each snapshot. The pacing runs on the monotonic clock, so it goes on across midnight.

#include <chrono>
#include <string_view>

namespace zentor {

class Clock;
class QuoteStore;

namespace MdlStockQuote {

// Writes the records of a "~DQ~" payload into the store. Records end with "|" (text after the last
// "|" is not read), fields are trimmed; a record needs 12 fields, a price above 0 and the trading
// symbol of its number. A missing or unreadable field leaves its target unchanged. Returns the
// number of records applied.
int ParseQuoteSnapshot(QuoteStore& store, std::string_view payload);

}  // namespace MdlStockQuote

class DayQuotes {
public:
    static constexpr std::string_view kRequest = "~DQ~ALL~E~";
    static constexpr std::chrono::seconds kRetryDelay{5};
    static constexpr std::chrono::seconds kSnapshotDelay{300};
    static constexpr std::chrono::seconds kReloadDelay{1};

    DayQuotes(const Clock& clock, QuoteStore& store) : clock_(clock), store_(store) {}

    // A "~DQ~" frame arrived: applies it, then the next request waits 300 s and DayQuotesReceived is
    // set, whatever the number of records applied (an empty frame too). The answer to a one-symbol
    // request (a frame of one record while such answers are owed) is applied only, so that it never
    // puts off the snapshot of every symbol.
    void ParseQuoteSnapshot(std::string_view payload);
    // A one-symbol request ("~DQ~SYMBOL!<number>~E~") went out.
    void SymbolRequestSent() { ++symbolAnswersOwed_; }

    // True once the clock is past DayQuoteReqTime.
    bool RequestDue() const;
    // A request went out: the next may follow 5 s later.
    void RequestSent();
    // The market watch reloaded its list: a fresh snapshot within about a second.
    void ReloadRequested();

    // Monotonic time after which the next request may go out; 0 at start.
    std::chrono::milliseconds DayQuoteReqTime() const { return reqTime_; }

private:
    const Clock& clock_;
    QuoteStore& store_;
    std::chrono::milliseconds reqTime_{0};
    int symbolAnswersOwed_ = 0;
};

}  // namespace zentor
