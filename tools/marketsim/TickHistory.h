#pragma once

// The market's price walk: one deterministic price per symbol and civil second, worked out from the
// seed, the symbol and the time alone (no state, any order, any thread). The broadcast feed's ticks
// and the history answers of "/api/tickdata.asp" both read it, so a chart's backfilled candles and
// its live minutes belong to one market.
//
// The walk is a sum of smooth noise layers of doubling length (1 s up to about 3 days), each weighed
// by the square root of its length, so it moves like a random walk on every scale: a few tenths of a
// percent within an hour, a few percent over weeks. Prices are multiples of 0.05.

#include "SimClock.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace marketsim {

// Seconds of a civil time since 1 January 1970 00:00:00 (no time zone), and back.
std::int64_t civilSeconds(const CivilTime& time);
CivilTime civilTimeAt(std::int64_t seconds);

// The level the symbol's walk swings around: 50.00 to 5000.00, fixed by seed and symbol.
double walkBase(std::uint64_t seed, std::string_view symbol);

// The symbol's traded price at that second, a multiple of 0.05 and never below 0.05.
double walkPrice(std::uint64_t seed, std::string_view symbol, std::int64_t second);

// The quantity traded in that second: 1 to 500.
int walkQuantity(std::uint64_t seed, std::string_view symbol, std::int64_t second);

struct WalkCandle {
    std::int64_t start = 0;  // first second
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
    std::int64_t volume = 0;
};

// The candle of the seconds [start, start + length): open at the first second, close at the last,
// high and low over the seconds sampled. Up to 5 minutes every second is sampled (a live minute's
// ticks lie within its history candle); longer candles are sampled at about 120 even steps, each
// sample's quantity counting for its step.
WalkCandle walkCandle(std::uint64_t seed, std::string_view symbol, std::int64_t start, std::int64_t length);

// The trading session of an exchange's days, in seconds of the day: "MCX" 09:00-23:30, any other
// 09:15-15:30. Saturdays and Sundays have none.
struct Session {
    int open = 0;   // first second
    int close = 0;  // one past the last second
};
Session sessionOf(std::string_view exchange);
bool isTradingDay(const CivilTime& day);

// The candles of `interval` seconds over the trading days of the last `days` calendar days up to
// `now` (today included), oldest first, ending with the candle that holds `now` (cut at `now`).
// Intraday candles start at the session's open and run in steps of the interval, the last one cut
// at the close; an interval of a day or more gives one candle per trading day over its session.
std::vector<WalkCandle> historyCandles(std::uint64_t seed, std::string_view symbol, std::string_view exchange,
                                       const CivilTime& now, int days, int interval);

// "yyyymmddhhmmss" of the candle's first second.
std::string stampText(std::int64_t second);

}  // namespace marketsim
