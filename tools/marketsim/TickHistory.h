#pragma once

// The market's price walk: one deterministic price per symbol and civil second, worked out from the
// seed, the symbol and the time alone (no state, any order, any thread). The broadcast feed's ticks
// and the history answers of "/api/tickdata.asp" both read it, so a chart's backfilled candles and
// its live minutes belong to one market.
//
// The walk of the "walk" scenario is a sum of smooth noise layers of doubling length (1 s up to about
// 3 days), each weighed by the square root of its length, so it moves like a random walk on every
// scale: a few tenths of a percent within an hour, a few percent over weeks. The "trend-turn"
// scenario instead climbs steadily for a leg of some minutes, then falls for a leg, again and again,
// with a little noise on top, so that chart strategies flip within every cycle. Prices are multiples
// of 0.05.

#include "SimClock.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marketsim {

enum class Scenario { Walk, TrendTurn };

// What fixes the market's prices: the seed, the scenario and, for "trend-turn", a leg's minutes. It
// travels by value to every reader of the walk.
struct Walk {
    std::uint64_t seed = 0;
    Scenario scenario = Scenario::Walk;
    int trendMinutes = 4;  // one leg (up or down) of "trend-turn", 1..60
};

// Seconds of a civil time since 1 January 1970 00:00:00 (no time zone), and back.
std::int64_t civilSeconds(const CivilTime& time);
CivilTime civilTimeAt(std::int64_t seconds);

// An index whose derivatives the scrip master lists: its futures and weekly option chains on NFO.
struct IndexChain {
    const char* indexName;  // on NSE
    const char* mySymbol;
    const char* underlying;  // the derivatives' scrip name
    int indexToken;
    int baseLevel;
    int levelSteps;  // the seed moves the level by up to this many strikes
    int strikeStep;
    int lotSize;
    int weeklyWeekday;  // 0 Sunday .. 6 Saturday
};
inline constexpr std::array<IndexChain, 2> kIndexChains{{
    {"NIFTY 50", "NIFTY50", "NIFTY", 26000, 22000, 60, 50, 50, 4},
    {"NIFTY BANK", "NIFTYBANK", "BANKNIFTY", 26009, 46000, 50, 100, 15, 3},
}};

// The level an index trades around for the seed: its base level moved by whole strikes. The scrip
// master builds the index's option chains around it.
int indexLevel(std::uint64_t seed, const IndexChain& index);

// The level the symbol's walk swings around, fixed by seed and symbol: an index and its futures
// trade around the index's level; an option of an index chain ("NIFTY07MAR2422500CE") around its
// value at that level (what it is in the money, and a time value that fades away from the money);
// any other symbol around 50.00 to 5000.00.
double walkBase(const Walk& walk, std::string_view symbol);

// What a symbol's walk works out once, for every second of it: the key its noise is drawn with
// and its base level. A candle or a history asks for thousands of seconds of one symbol, and the
// base level of an option reads its strike from the name each time it is worked out.
struct WalkSymbol {
    std::uint64_t key = 0;
    double base = 0;
};
WalkSymbol walkSymbol(const Walk& walk, std::string_view symbol);

// The symbol's traded price at that second, a multiple of 0.05 and never below 0.05.
double walkPrice(const Walk& walk, std::string_view symbol, std::int64_t second);
double walkPrice(const Walk& walk, const WalkSymbol& symbol, std::int64_t second);

// The quantity traded in that second: 1 to 500.
int walkQuantity(const Walk& walk, std::string_view symbol, std::int64_t second);
int walkQuantity(const WalkSymbol& symbol, std::int64_t second);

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
WalkCandle walkCandle(const Walk& walk, std::string_view symbol, std::int64_t start, std::int64_t length);
WalkCandle walkCandle(const Walk& walk, const WalkSymbol& symbol, std::int64_t start, std::int64_t length);

// A trading session in seconds of the day.
struct Session {
    int open = 0;   // first second
    int close = 0;  // one past the last second (86400 at most)
};

// When the markets trade. By default: "MCX" 09:00-23:30, any other exchange 09:15-15:30, Monday to
// Friday. With a window of its own (the demo run's markets open around any time of day): every
// exchange trades in that window, every day of the week.
struct Calendar {
    std::optional<Session> window;

    Session sessionOf(std::string_view exchange) const;
    bool isTradingDay(const CivilTime& day) const;
};

// The candles of `interval` seconds over the trading days of the last `days` calendar days up to
// `now` (today included), oldest first, ending with the candle that holds `now` (cut at `now`).
// Intraday candles start at the session's open and run in steps of the interval, the last one cut
// at the close; an interval of a day up to under a week gives one candle per trading day over its
// session, a week (604800) up to under 28 days one per calendar week (Monday to Sunday) and 28 days
// or more (a monthly chart asks for 2592000) one per calendar month, each joined from its trading
// days' candles and starting at its first trading day's open.
std::vector<WalkCandle> historyCandles(const Walk& walk, const Calendar& calendar, std::string_view symbol,
                                       std::string_view exchange, const CivilTime& now, int days,
                                       int interval);

// "yyyymmddhhmmss" of the candle's first second.
std::string stampText(std::int64_t second);

}  // namespace marketsim
