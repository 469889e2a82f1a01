/*
 * Builds the text of price records from a symbol list and the shared walk. feedSymbols cuts the
 * master's answer into symbols, and the constructor works out a walk for each; the record methods
 * then read price and quantity for a given second and join them with commas. No clock is read
 * here: the caller passes the second, so all records of one call share it. The pointers handed out
 * through picked point into the market's own list.
 */
#include "FeedMarket.h"

#include "TickHistory.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace marketsim {

namespace {

// The parts are views into text, which must outlive them. Empty parts are kept so that field
// positions hold: "a,,b" gives three, and a text ending in the separator gives a last empty part,
// which feedSymbols drops for having too few fields.
std::vector<std::string_view> splitText(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

constexpr std::int64_t kDay = 86400;

}  // namespace

std::vector<FeedSymbol> feedSymbols(std::string_view masterAnswer) {
    std::vector<FeedSymbol> symbols;
    for (std::string_view record : splitText(masterAnswer, '|')) {
        const auto fields = splitText(record, ',');
        if (fields.size() < 11) continue;
        int id = 0;
        for (char c : fields[0]) {
            if (c < '0' || c > '9') {
                // A stray character puts the number back to 0, so the record is left out below
                // like one with an empty ID.
                id = 0;
                break;
            }
            id = id * 10 + (c - '0');
        }
        if (id <= 0) continue;
        int lot = 0;
        if (fields.size() > 15) {
            // Another digit is taken only while the lot is below 100000000, so it ends at
            // 999999999 at most and fits an int.
            for (char c : fields[15]) lot = c >= '0' && c <= '9' && lot < 100000000 ? lot * 10 + (c - '0') : lot;
        }
        symbols.push_back({id, std::string(fields[3]), std::string(fields[10]), std::string(fields[6]), std::max(1, lot)});
    }
    return symbols;
}

std::string frame(std::string_view tag, std::string_view payload) {
    std::string text;
    text.reserve(tag.size() + payload.size() + 3);
    text.append(tag).append(payload).append("~E~");
    return text;
}

std::string priceText(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return buffer;
}

FeedMarket::FeedMarket(const Walk& walk, const Calendar& calendar, std::vector<FeedSymbol> symbols)
    : walk_(walk), calendar_(calendar), symbols_(std::move(symbols)) {
    // walkOf uses a symbol's position in symbols_ as its position here, so both lists must keep
    // the same order and length.
    walks_.reserve(symbols_.size());
    for (const FeedSymbol& symbol : symbols_) walks_.push_back(walkSymbol(walk_, symbol.mySymbol));
}

WalkSymbol FeedMarket::walkOf(const FeedSymbol& symbol) const {
    // Whether the symbol is one of the list is asked through std::less, which orders any two
    // pointers; only then is its place worked out (a difference of pointers into two objects is
    // undefined).
    const FeedSymbol* first = symbols_.data();
    const FeedSymbol* end = first + symbols_.size();
    if (!std::less<const FeedSymbol*>{}(&symbol, first) && std::less<const FeedSymbol*>{}(&symbol, end))
        return walks_[static_cast<std::size_t>(&symbol - first)];
    // A copy of a listed symbol lands here too and is looked up by its key.
    return walkSymbol(walk_, symbol.mySymbol);
}

double FeedMarket::previousClose(const FeedSymbol& symbol, std::int64_t second) const {
    // Back to midnight; the second remainder keeps the offset from 0 to 86399 even for negative
    // seconds. For 100000 the offset is 13600 and the midnight 86400, so the price is read at
    // 86400 - 86400 + 55800 = 55800.
    const std::int64_t dayStart = second - ((second % kDay) + kDay) % kDay;
    return walkPrice(walk_, walkOf(symbol), dayStart - kDay + 15 * 3600 + 30 * 60);
}

std::string FeedMarket::tickRecord(const FeedSymbol& symbol, std::int64_t second) const {
    const WalkSymbol walked = walkOf(symbol);
    const double price = walkPrice(walk_, walked, second);
    const double prev = previousClose(symbol, second);
    const double change = price - prev;
    const double percent = prev > 0 ? change / prev * 100.0 : 0.0;
    const int quantity = walkQuantity(walked, second);
    std::string text = std::to_string(symbol.id);
    text += ',' + priceText(price) + ',' + priceText(change) + ',' + priceText(percent) + ',' +
            std::to_string(quantity) + ',' + stampText(second) + ',' + priceText((price + prev) / 2) +
            ",0,0,0|";
    return text;
}

std::string FeedMarket::tickRecords(std::mt19937_64& rng, std::size_t count, std::int64_t second,
                                    std::vector<const FeedSymbol*>* picked) const {
    std::string text;
    if (symbols_.empty()) return text;
    // The upper bound would wrap round for an empty list, hence the return above.
    std::uniform_int_distribution<std::size_t> pick(0, symbols_.size() - 1);
    for (std::size_t i = 0; i < count; ++i) {
        const FeedSymbol& symbol = symbols_[pick(rng)];
        text += tickRecord(symbol, second);
        if (picked != nullptr) picked->push_back(&symbol);
    }
    return text;
}

std::string FeedMarket::tickRecordsFrom(std::size_t first, std::size_t count, std::int64_t second,
                                        std::vector<const FeedSymbol*>* picked) const {
    std::string text;
    if (symbols_.empty()) return text;
    for (std::size_t i = 0; i < count; ++i) {
        // With 5 symbols, first 3 and count 4 this takes positions 3, 4, 0, 1.
        const FeedSymbol& symbol = symbols_[(first + i) % symbols_.size()];
        text += tickRecord(symbol, second);
        if (picked != nullptr) picked->push_back(&symbol);
    }
    return text;
}

int FeedMarket::quantity(const FeedSymbol& symbol, std::int64_t second) const {
    return walkQuantity(walkOf(symbol), second);
}

namespace {

// One day-quote record: number, trading symbol, last, stamp, change, percent, open, high, low, close,
// volume, previous close, average and three zeros, ended by "|".
std::string dayQuoteRecord(const FeedSymbol& symbol, const WalkCandle& day, double prev, std::int64_t second) {
    const double change = day.close - prev;
    const double percent = prev > 0 ? change / prev * 100.0 : 0.0;
    return std::to_string(symbol.id) + ',' + symbol.tradingSymbol + ',' + priceText(day.close) + ',' +
           stampText(second) + ',' + priceText(change) + ',' + priceText(percent) + ',' + priceText(day.open) +
           ',' + priceText(day.high) + ',' + priceText(day.low) + ',' + priceText(day.close) + ',' +
           std::to_string(day.volume) + ',' + priceText(prev) + ',' + priceText((day.high + day.low) / 2) +
           ",0,0,0|";
}

}  // namespace

std::string FeedMarket::dayQuoteOf(const FeedSymbol& symbol, std::int64_t second) const {
    const std::int64_t dayStart = second - ((second % kDay) + kDay) % kDay;
    const Session session = calendar_.sessionOf(symbol.exchange);
    const std::int64_t open = dayStart + session.open;
    const std::int64_t length = second > open ? second - open + 1 : 1;
    // The candle runs from the open to the second asked, both included: two seconds after the open
    // its length is 3. Up to and including the open it covers just the one second asked, so the
    // quote still has a price.
    const WalkCandle day = walkCandle(walk_, walkOf(symbol), second > open ? open : second, length);
    return dayQuoteRecord(symbol, day, previousClose(symbol, second), second);
}

std::string FeedMarket::dayQuotes(std::int64_t second) const {
    std::string text;
    for (const FeedSymbol& symbol : symbols_) text += dayQuoteOf(symbol, second);
    return text;
}

std::string FeedMarket::dayQuote(std::int32_t id, std::int64_t second) const {
    for (const FeedSymbol& symbol : symbols_) {
        if (symbol.id == id) return dayQuoteOf(symbol, second);
    }
    return {};
}

}  // namespace marketsim
