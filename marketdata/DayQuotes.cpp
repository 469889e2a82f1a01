/*
 * Turns a day-quote payload into store updates and sets when the next request may go out. The
 * payload is cut into records, each record into fields, and a record must pass its checks before
 * anything is written. DayQuotes then decides whether the frame was a full snapshot, which moves
 * the request time, or an owed one-symbol answer, which does not.
 */
#include "marketdata/DayQuotes.h"

#include "marketdata/QuoteStore.h"
#include "marketdata/TickParser.h"
#include "platform/Clock.h"

#include <QLatin1StringView>
#include <algorithm>
#include <array>

namespace zentor {

namespace {

std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// Splits a record at "," into at most 16 trimmed fields (the last keeps any rest); returns the count.
std::size_t splitFields(std::string_view record, std::array<std::string_view, 16>& fields) {
    std::size_t count = 0;
    std::size_t start = 0;
    while (count < fields.size()) {
        const std::size_t comma =
            count + 1 < fields.size() ? record.find(',', start) : std::string_view::npos;
        if (comma == std::string_view::npos) {
            fields[count++] = trimmed(record.substr(start));
            break;
        }
        fields[count++] = trimmed(record.substr(start, comma - start));
        start = comma + 1;
    }
    return count;
}

// Text that does not read as a number leaves the target's earlier value standing.
void setNumber(double& target, std::string_view text) {
    if (const auto v = TickParser::ReadNumber(text)) target = *v;
}

}  // namespace

int MdlStockQuote::ParseQuoteSnapshot(QuoteStore& store, std::string_view payload) {
    int applied = 0;
    std::size_t start = 0;
    // Every field before the last "|"; text after it is not read.
    for (std::size_t bar = payload.find('|'); bar != std::string_view::npos; bar = payload.find('|', start)) {
        const std::string_view record = payload.substr(start, bar - start);
        // Moves on before the checks below, so a rejected record's continue still reaches the next
        // one.
        start = bar + 1;
        std::array<std::string_view, 16> f;
        const std::size_t count = splitFields(record, f);
        if (count < 12) continue;
        const auto n = TickParser::ReadWhole(f[0]);
        if (!n) continue;
        SymbolRecord* s = store.SymbolAt(*n);
        if (s == nullptr) continue;
        const auto price = TickParser::ReadNumber(f[2]);
        // Written as a negation so that a NaN price is rejected too.
        if (!price || !(*price > 0)) continue;
        if (s->TradingSymbol != QLatin1StringView(f[1].data(), static_cast<qsizetype>(f[1].size()))) continue;
        QuoteRecord& q = *store.QuoteAt(*n);

        s->LastPrice = *price;
        setNumber(s->LastTradeTime, f[3]);
        setNumber(q.ChangeRs, f[4]);
        setNumber(q.ChangePct, f[5]);
        s->IsActive = true;
        setNumber(q.Open, f[6]);
        setNumber(q.DayHigh, f[7]);
        setNumber(q.DayLow, f[8]);
        setNumber(q.Close, f[9]);
        if (const auto v = TickParser::ReadWhole(f[10])) q.Volume = *v;
        setNumber(q.PrevClose, f[11]);
        // Fields 12 to 15 are optional: a 13-field record sets AvgTradePrice and leaves the other
        // three as they were.
        if (count > 12) setNumber(q.AvgTradePrice, f[12]);
        if (count > 13) setNumber(q.OIPercent, f[13]);
        if (count > 14) setNumber(q.OpenInterest, f[14]);
        if (count > 15) setNumber(q.PrevOpenInterest, f[15]);
        // The first eight characters of the trade time: 20240105093000 gives 20240105. A shorter
        // text is taken whole.
        setNumber(q.TradeDate, f[3].substr(0, 8));
        ++applied;
    }
    return applied;
}

void DayQuotes::ParseQuoteSnapshot(std::string_view payload) {
    const auto records = std::count(payload.begin(), payload.end(), '|');
    // A frame without any "|" counts 0 and so also uses up one owed answer.
    if (symbolAnswersOwed_ > 0 && records <= 1) {
        --symbolAnswersOwed_;
        MdlStockQuote::ParseQuoteSnapshot(store_, payload);
        return;
    }
    MdlStockQuote::ParseQuoteSnapshot(store_, payload);
    reqTime_ = clock_.monotonic() + kSnapshotDelay;
    store_.SetDayQuotesReceived(true);
}

// Strictly past: at exactly reqTime_ no request is due yet.
bool DayQuotes::RequestDue() const { return clock_.monotonic() > reqTime_; }

void DayQuotes::RequestSent() { reqTime_ = clock_.monotonic() + kRetryDelay; }

// The received flag stays false until a frame is next handled as a full snapshot; owed one-symbol
// answers stay counted.
void DayQuotes::ReloadRequested() {
    reqTime_ = clock_.monotonic() + kReloadDelay;
    store_.SetDayQuotesReceived(false);
}

}  // namespace zentor
