#pragma once

// The market the broadcast feed tells about: the symbols of the scrip master and their prices, read
// from the shared price walk (TickHistory.h), so live ticks and history candles agree. Pure text
// building; the socket work is FeedServer's.

#include "SimClock.h"
#include "TickHistory.h"

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace marketsim {

struct FeedSymbol {
    int id = 0;                 // the symbol number: the master's ID
    std::string mySymbol;       // the walk's key (the history requests name it)
    std::string tradingSymbol;  // day-quote records carry it
    std::string exchange;
    int lotSize = 1;            // the master's lot: an exchange fills a derivative in whole lots
};

// The symbols of a scrip master answer (records "ID,ScripType,ScripName,MySymbol,...,Exchange,...,
// TradingSymbol,...|"); records that do not have the fields are left out.
std::vector<FeedSymbol> feedSymbols(std::string_view masterAnswer);

// Frames of the feed: tag, payload, "~E~".
std::string frame(std::string_view tag, std::string_view payload = {});

// Prices with two decimals, as the feed writes them.
std::string priceText(double value);

class FeedMarket {
public:
    FeedMarket(const Walk& walk, const Calendar& calendar, std::vector<FeedSymbol> symbols);

    const std::vector<FeedSymbol>& symbols() const { return symbols_; }

    // One tick record of the symbol at that civil second ("n,price,chg,chg%,qty,yyyymmddhhmmss,avg,
    // oi%,oi,prevoi|").
    std::string tickRecord(const FeedSymbol& symbol, std::int64_t second) const;
    // `count` tick records of symbols drawn by `rng`, all at that second.
    // `picked`, when given, receives the symbols drawn, in order.
    std::string tickRecords(std::mt19937_64& rng, std::size_t count, std::int64_t second,
                            std::vector<const FeedSymbol*>* picked = nullptr) const;
    // `count` tick records at that second of the symbols from position `first` of the list on,
    // wrapping round to its start; `picked` as above.
    std::string tickRecordsFrom(std::size_t first, std::size_t count, std::int64_t second,
                                std::vector<const FeedSymbol*>* picked = nullptr) const;
    // The quantity a tick record of the symbol carries at that second.
    int quantity(const FeedSymbol& symbol, std::int64_t second) const;
    // The day-quote record of every symbol at that second, each ended by "|".
    std::string dayQuotes(std::int64_t second) const;
    // The day-quote record of one symbol ("~DQ~SYMBOL!<id>~E~"); empty for a number it does not have.
    std::string dayQuote(std::int32_t id, std::int64_t second) const;

    // The previous trading day's close: the walk at 15:30:00 the day before.
    double previousClose(const FeedSymbol& symbol, std::int64_t second) const;

private:
    std::string dayQuoteOf(const FeedSymbol& symbol, std::int64_t second) const;
    // The symbol's walk: worked out once for the symbols of the list (the feed asks for each of
    // them every simulated second), on each call for any other.
    WalkSymbol walkOf(const FeedSymbol& symbol) const;
    Walk walk_;
    Calendar calendar_;
    std::vector<FeedSymbol> symbols_;
    std::vector<WalkSymbol> walks_;  // one for each of symbols_
};

}  // namespace marketsim
