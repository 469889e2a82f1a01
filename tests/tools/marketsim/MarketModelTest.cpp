// The simulator's market model on its own: the index chains' levels and option values, the
// trend-turn price walk, the trading window of the
// command line and the clock that runs faster than real time.

#include "tools/marketsim/FeedMarket.h"
#include "tools/marketsim/Options.h"
#include "tools/marketsim/SimClock.h"
#include "tools/marketsim/TickHistory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace zentor::test {
namespace {

using marketsim::Calendar;
using marketsim::CivilTime;
using marketsim::Scenario;
using marketsim::Walk;
using marketsim::WalkCandle;

// The bars of a volatility-band trend follower where it turns: each bar's midpoint +- factor x the
// average true range of `period` bars gives the bands, which trail the trend (a band only moves
// against the trend once the close has crossed it); a close beyond the trailing band flips it.
std::vector<int> bandFlips(const std::vector<WalkCandle>& bars, int period, double factor) {
    std::vector<int> flips;
    std::vector<double> ranges;
    double upper = 0;
    double lower = 0;
    bool rising = true;
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const WalkCandle& bar = bars[i];
        double range = bar.high - bar.low;
        if (i > 0) {
            const double previous = bars[i - 1].close;
            range = std::max({range, std::abs(bar.high - previous), std::abs(bar.low - previous)});
        }
        ranges.push_back(range);
        if (ranges.size() < static_cast<std::size_t>(period)) continue;
        double sum = 0;
        for (std::size_t k = ranges.size() - period; k < ranges.size(); ++k) sum += ranges[k];
        const double mid = (bar.high + bar.low) / 2;
        const double basicUpper = mid + factor * sum / period;
        const double basicLower = mid - factor * sum / period;
        if (ranges.size() == static_cast<std::size_t>(period)) {
            upper = basicUpper;
            lower = basicLower;
            rising = bar.close >= mid;
            continue;
        }
        const double previous = bars[i - 1].close;
        upper = (basicUpper < upper || previous > upper) ? basicUpper : upper;
        lower = (basicLower > lower || previous < lower) ? basicLower : lower;
        if (rising && bar.close < lower) {
            rising = false;
            flips.push_back(static_cast<int>(i));
        } else if (!rising && bar.close > upper) {
            rising = true;
            flips.push_back(static_cast<int>(i));
        }
    }
    return flips;
}

// One-minute candles of a symbol from 09:15 for two hours, as the history answer gives them.
std::vector<WalkCandle> twoHoursOfMinutes(const Walk& walk, const std::string& symbol) {
    return marketsim::historyCandles(walk, Calendar{}, symbol, "NSE", CivilTime{2026, 1, 5, 11, 14, 59}, 1,
                                     60);
}

// An index, its futures and the options of its chains trade around the index's level: the call
// and the put of the strike at the level are worth the same, a call's value falls and a put's rises
// with the strike, and an option deep in the money is worth about what it is in the money.
TEST(IndexChainWalk, OptionsAreValuedAtTheIndexLevel) {
    for (const std::uint64_t seed : {0ULL, 7ULL, 20240305ULL}) {
        for (const marketsim::IndexChain& index : marketsim::kIndexChains) {
            SCOPED_TRACE(std::string(index.underlying) + " seed " + std::to_string(seed));
            const Walk walk{seed};
            const int level = marketsim::indexLevel(seed, index);
            EXPECT_EQ((level - index.baseLevel) % index.strikeStep, 0);
            EXPECT_DOUBLE_EQ(marketsim::walkBase(walk, index.mySymbol), level);
            EXPECT_DOUBLE_EQ(marketsim::walkBase(walk, std::string(index.underlying) + "24MARFUT"), level);
            const auto option = [&](int strike, const char* type) {
                return marketsim::walkBase(walk, std::string(index.underlying) + "07MAR24" + std::to_string(strike) +
                                                     type);
            };
            EXPECT_DOUBLE_EQ(option(level, "CE"), option(level, "PE"));
            EXPECT_GT(option(level, "CE"), 0.004 * level);
            for (int k = -10; k < 10; ++k) {
                const int strike = level + k * index.strikeStep;
                EXPECT_GT(option(strike, "CE"), option(strike + index.strikeStep, "CE"));
                EXPECT_LT(option(strike, "PE"), option(strike + index.strikeStep, "PE"));
            }
            const int deep = level - 20 * index.strikeStep;
            EXPECT_NEAR(option(deep, "CE"), level - deep, 0.001 * level);
            // And the live price walks around that value.
            const double live = marketsim::walkPrice(walk, index.mySymbol, 1709625600);
            EXPECT_NEAR(live, level, 0.1 * level);
        }
    }
}

struct TrendCase {
    std::uint64_t seed;
    const char* symbol;
    int legMinutes;
};
const TrendCase kTrendCases[] = {
    {0, "NIFTY50", 4}, {7, "RELIANCE", 4}, {3, "CRUDEOIL", 5}, {11, "BANKNIFTY", 3}, {42, "TCS", 6},
};

TEST(TrendTurnWalk, MinuteClosesRiseAndFallInLegsOfTheSetLength) {
    for (const TrendCase& c : kTrendCases) {
        SCOPED_TRACE(std::string(c.symbol) + " legs of " + std::to_string(c.legMinutes));
        const Walk walk{c.seed, Scenario::TrendTurn, c.legMinutes};
        const std::vector<WalkCandle> bars = twoHoursOfMinutes(walk, c.symbol);
        ASSERT_EQ(bars.size(), 120u);
        const double level = marketsim::walkBase(walk, c.symbol);
        // The noise moves a close by a few hundredths of a percent, and rounding by half a tick.
        const double noise = 0.0005 * level + 0.05;

        // Where the closes change direction: every leg's length apart (so the closes of a leg are
        // monotone), the swing of a leg well above the noise.
        std::vector<int> turns;
        for (int i = 2; i < static_cast<int>(bars.size()); ++i) {
            const bool up = bars[i].close > bars[i - 1].close;
            const bool wasUp = bars[i - 1].close > bars[i - 2].close;
            if (up != wasUp) turns.push_back(i - 1);
        }
        ASSERT_GE(turns.size(), 120u / c.legMinutes - 2);
        for (std::size_t t = 1; t < turns.size(); ++t) {
            EXPECT_EQ(turns[t] - turns[t - 1], c.legMinutes) << "turn at bar " << turns[t];
            const double swing = bars[turns[t]].close - bars[turns[t - 1]].close;
            EXPECT_GT(std::abs(swing), 0.003 * level);
            EXPECT_GT(std::abs(swing), 6 * noise);
        }
        for (const WalkCandle& bar : bars) {
            EXPECT_NEAR(bar.close * 20, std::round(bar.close * 20), 1e-6);
            EXPECT_LT(bar.high - bar.low, 0.004 * level + 0.1);  // a minute holds no big jump
        }
    }
}

TEST(TrendTurnWalk, VolatilityBandsFlipWithinEveryCycle) {
    constexpr int kPeriod = 21;
    for (const TrendCase& c : kTrendCases) {
        SCOPED_TRACE(std::string(c.symbol) + " legs of " + std::to_string(c.legMinutes));
        const std::vector<WalkCandle> bars =
            twoHoursOfMinutes(Walk{c.seed, Scenario::TrendTurn, c.legMinutes}, c.symbol);
        const std::vector<int> flips = bandFlips(bars, kPeriod, 1.5);
        const int cycle = 2 * c.legMinutes;
        ASSERT_FALSE(flips.empty());
        EXPECT_LE(flips.front(), kPeriod + cycle);
        EXPECT_GE(flips.back(), static_cast<int>(bars.size()) - cycle);
        for (std::size_t f = 1; f < flips.size(); ++f) EXPECT_LE(flips[f] - flips[f - 1], cycle);
    }
}

TEST(TrendTurnWalk, SymbolsTurnAtDifferentMinutesAndTheWalkScenarioIsItsOwn) {
    const Walk trend{5, Scenario::TrendTurn, 4};
    std::set<double> shapes;
    for (const char* symbol : {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"}) {
        // The minute of the cycle where the symbol's walk is lowest, relative to its level.
        double lowest = 1e9;
        int at = 0;
        for (int minute = 0; minute < 8; ++minute) {
            const double price = marketsim::walkPrice(trend, symbol, 1'800'000'000 + minute * 60 + 30) /
                                 marketsim::walkBase(trend, symbol);
            if (price < lowest) {
                lowest = price;
                at = minute;
            }
        }
        shapes.insert(at);
    }
    EXPECT_GE(shapes.size(), 3u);

    // Stateless and reproducible, and the scenario is what makes the difference.
    const Walk walk{5, Scenario::Walk, 4};
    bool differs = false;
    for (std::int64_t second = 1'800'000'000; second < 1'800'000'000 + 600; second += 7) {
        EXPECT_EQ(marketsim::walkPrice(trend, "X", second), marketsim::walkPrice(trend, "X", second));
        differs =
            differs || marketsim::walkPrice(trend, "X", second) != marketsim::walkPrice(walk, "X", second);
    }
    EXPECT_TRUE(differs);
}

TEST(TradingWindow, ParsesWindowsWithinTheDayAndRefusesTheRest) {
    struct Case {
        const char* text;
        bool ok;
        int open;
        int close;
    };
    const Case cases[] = {
        {"09:15:00-15:30:00", true, 33300, 55800}, {"00:00:00-24:00:00", true, 0, 86400},
        {"23:59:59-24:00:00", true, 86399, 86400}, {"10:00:00-10:00:00", false, 0, 0},  // empty
        {"11:00:00-10:00:00", false, 0, 0},        {"23:00:00-24:00:01", false, 0, 0},
        {"24:00:00-24:00:00", false, 0, 0},        {"09:60:00-10:00:00", false, 0, 0},
        {"9:15:00-15:30:00", false, 0, 0},         {"09:15:00 15:30:00", false, 0, 0},
        {"-9:15:00-15:30:00", false, 0, 0},        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto window = marketsim::parseSessionWindow(c.text);
        ASSERT_EQ(window.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(window->open, c.open);
            EXPECT_EQ(window->close, c.close);
        }
    }
}

TEST(TradingWindow, HistoryFollowsTheWindowOnEveryDay) {
    const Walk walk{3};
    const CivilTime sunday{2026, 1, 4, 21, 30, 59};
    // The exchanges' own sessions: nothing on a Sunday, Friday's session for two days back.
    const auto usual = marketsim::historyCandles(walk, Calendar{}, "NIFTY50", "NSE", sunday, 3, 60);
    ASSERT_FALSE(usual.empty());
    EXPECT_EQ(marketsim::civilTimeAt(usual.back().start).day, 2);

    // A window of its own: every day trades in it, whatever the exchange.
    const Calendar evening{marketsim::Session{20 * 3600, 22 * 3600}};
    for (const char* exchange : {"NSE", "MCX"}) {
        SCOPED_TRACE(exchange);
        const auto candles = marketsim::historyCandles(walk, evening, "NIFTY50", exchange, sunday, 2, 60);
        ASSERT_EQ(candles.size(), 120u + 91u);  // Saturday's two hours and Sunday's up to 21:30
        EXPECT_EQ(marketsim::stampText(candles.front().start), "20260103200000");
        EXPECT_EQ(marketsim::stampText(candles.back().start), "20260104213000");
    }
}

// Daily, weekly and monthly history over ten years ("Maximum Years" asks for "10Y", 3650 days): one
// candle per trading day, per calendar week and per calendar month, the longer ones joined from the
// days' candles.
TEST(LongHistory, DaysWeeksAndMonthsOverTenYears) {
    const Walk walk{9};
    const CivilTime now{2026, 1, 7, 12, 0, 0};  // a Wednesday, in the session
    const auto days = marketsim::historyCandles(walk, Calendar{}, "NIFTY50", "NSE", now, 3650, 86400);
    ASSERT_GT(days.size(), 2500u);
    ASSERT_LT(days.size(), 2700u);
    EXPECT_EQ(marketsim::stampText(days.front().start).substr(0, 4), "2016");
    EXPECT_EQ(marketsim::stampText(days.back().start), "20260107091500");
    for (const WalkCandle& d : days) ASSERT_EQ(marketsim::stampText(d.start).substr(8), "091500");

    const struct {
        int interval;
        std::size_t periodDigits;  // how much of the stamp names the period
    } kinds[] = {{604800, 0}, {2592000, 6}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.interval);
        const auto joined =
            marketsim::historyCandles(walk, Calendar{}, "NIFTY50", "NSE", now, 3650, kind.interval);
        ASSERT_LT(joined.size(), days.size() / 4);
        // Every day candle lies in exactly one joined candle: the one that starts last before it.
        std::size_t j = 0;
        std::size_t first = 0;
        for (std::size_t d = 0; d <= days.size(); ++d) {
            const bool next = d == days.size() || (j + 1 < joined.size() && days[d].start >= joined[j + 1].start);
            if (!next) continue;
            const WalkCandle& c = joined[j];
            EXPECT_EQ(c.start, days[first].start);
            EXPECT_EQ(c.open, days[first].open);
            EXPECT_EQ(c.close, days[d - 1].close);
            double high = 0, low = 1e18;
            std::int64_t volume = 0;
            for (std::size_t k = first; k < d; ++k) {
                high = std::max(high, days[k].high);
                low = std::min(low, days[k].low);
                volume += days[k].volume;
            }
            EXPECT_EQ(c.high, high);
            EXPECT_EQ(c.low, low);
            EXPECT_EQ(c.volume, volume);
            if (kind.periodDigits > 0 && d < days.size()) {
                // A new month starts each monthly candle.
                EXPECT_NE(marketsim::stampText(days[d].start).substr(0, kind.periodDigits),
                          marketsim::stampText(days[d - 1].start).substr(0, kind.periodDigits));
            } else if (d < days.size()) {
                // A new week: the first day of the candle comes on or after a Monday.
                EXPECT_GE((days[d].start - days[d - 1].start) / 86400 +
                              marketsim::SimClock::weekday(marketsim::civilTimeAt(days[d - 1].start)),
                          8);
            }
            ++j;
            first = d;
        }
        EXPECT_EQ(j, joined.size());
    }
}

// A history walks its symbol second after second and keeps each noise layer's cell between
// seconds: its candles are what the walk gives each second asked for on its own, in both scenarios,
// for a plain symbol, an index and an option of its chain, minute candles (every second) and
// half-hour ones (sampled), across the night between two sessions.
TEST(HistoryWalk, CandlesAreTheWalksSecondsAskedOneByOne) {
    const CivilTime now{2026, 1, 6, 10, 2, 30};  // a Tuesday: Monday's session and Tuesday's first minutes
    for (const Walk& walk : {Walk{3}, Walk{3, Scenario::TrendTurn, 4}}) {
        const int level = marketsim::indexLevel(walk.seed, marketsim::kIndexChains[0]);
        const std::string option = "NIFTY07MAR24" + std::to_string(level + 100) + "CE";
        for (const std::string& symbol : {std::string("INFY"), std::string("NIFTY50"), option}) {
            for (const int interval : {60, 1800}) {
                SCOPED_TRACE(symbol + " every " + std::to_string(interval) + " s, scenario " +
                             std::to_string(static_cast<int>(walk.scenario)));
                const auto candles = marketsim::historyCandles(walk, Calendar{}, symbol, "NSE", now, 2, interval);
                ASSERT_GT(candles.size(), 10u);
                for (const WalkCandle& c : candles) {
                    // Cut at the session's close (15:30) and at the last second asked about.
                    const std::int64_t close = c.start / 86400 * 86400 + 15 * 3600 + 30 * 60;
                    const std::int64_t length =
                        std::min({c.start + interval, close, marketsim::civilSeconds(now) + 1}) - c.start;
                    const WalkCandle alone = marketsim::walkCandle(walk, symbol, c.start, length);
                    ASSERT_EQ(c.open, marketsim::walkPrice(walk, symbol, c.start));
                    ASSERT_EQ(c.close, marketsim::walkPrice(walk, symbol, c.start + length - 1));
                    ASSERT_EQ(c.high, alone.high);
                    ASSERT_EQ(c.low, alone.low);
                    ASSERT_EQ(c.volume, alone.volume);
                    if (interval > 60) continue;
                    double high = c.open, low = c.open;
                    for (std::int64_t t = c.start; t < c.start + length; ++t) {
                        high = std::max(high, marketsim::walkPrice(walk, symbol, t));
                        low = std::min(low, marketsim::walkPrice(walk, symbol, t));
                    }
                    ASSERT_EQ(c.high, high);
                    ASSERT_EQ(c.low, low);
                }
            }
        }
    }
}

// The feed works out the walk of each symbol of its list once; a symbol handed to it that is not one
// of the list (a copy, or one of its own) gets the same records from its name.
TEST(HistoryWalk, TheFeedGivesASymbolOutsideItsListTheSameRecords) {
    const Walk walk{3};
    const std::vector<marketsim::FeedSymbol> listed{{1, "INFY", "INFY-EQ", "NSE"}, {2, "NIFTY50", "NIFTY 50", "NSE"}};
    const marketsim::FeedMarket market(walk, Calendar{}, listed);
    const std::int64_t second = marketsim::civilSeconds(CivilTime{2026, 1, 6, 10, 2, 30});
    for (const marketsim::FeedSymbol& inList : market.symbols()) {
        const marketsim::FeedSymbol copy = inList;
        EXPECT_EQ(market.tickRecord(copy, second), market.tickRecord(inList, second));
        EXPECT_EQ(market.quantity(copy, second), market.quantity(inList, second));
        EXPECT_EQ(market.previousClose(copy, second), market.previousClose(inList, second));
        const std::string price = marketsim::priceText(marketsim::walkPrice(walk, inList.mySymbol, second));
        EXPECT_EQ(market.tickRecord(inList, second).substr(2, price.size()), price);
    }
}

// A steady clock the test moves by hand; read from any thread.
struct HandClock {
    std::atomic<std::int64_t> nanoseconds{1'000'000'000};
    marketsim::SimClock::SteadySource source() {
        return [this] {
            return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(nanoseconds.load()));
        };
    }
    void advance(std::chrono::milliseconds by) { nanoseconds += std::chrono::nanoseconds(by).count(); }
};

TEST(SimClockRate, RunsAtTheRateFromItsStart) {
    struct Case {
        int rate;
        int afterMs;
        const char* shows;
    };
    const Case cases[] = {
        {1, 999, "05/01/2026 09:15:00"},     {1, 1000, "05/01/2026 09:15:01"},
        {10, 99, "05/01/2026 09:15:00"},     {10, 100, "05/01/2026 09:15:01"},
        {10, 6000, "05/01/2026 09:16:00"},   {100, 250, "05/01/2026 09:15:25"},
        {100, 36000, "05/01/2026 10:15:00"}, {100, 15 * 3600 * 10, "06/01/2026 00:15:00"},  // across midnight
    };
    const CivilTime start{2026, 1, 5, 9, 15, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " after " + std::to_string(c.afterMs) + " ms");
        HandClock steady;
        const marketsim::SimClock clock(start, c.rate, steady.source());
        EXPECT_EQ(clock.rate(), c.rate);
        EXPECT_EQ(marketsim::SimClock::formatVendor(clock.now()), "05/01/2026 09:15:00");
        steady.advance(std::chrono::milliseconds(c.afterMs));
        EXPECT_EQ(marketsim::SimClock::formatVendor(clock.now()), c.shows);
        EXPECT_EQ(marketsim::SimClock::formatVendor(clock.start()), "05/01/2026 09:15:00");
    }
}

TEST(SimClockRate, TheMachineClockDrivesItByDefault) {
    const marketsim::SimClock clock(CivilTime{2026, 1, 5, 9, 15, 0}, 100);
    const std::int64_t before = marketsim::civilSeconds(clock.now());
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const std::int64_t after = marketsim::civilSeconds(clock.now());
    EXPECT_GE(after - before, 2);
    EXPECT_LE(after - before, 60);
}

TEST(SimOptions, NewOptionsAreReadAndCheckedIntoTheirRanges) {
    std::string error;
    const auto defaults = marketsim::parseOptions({}, error);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->clockRate, 1);
    EXPECT_EQ(defaults->scenario, Scenario::Walk);
    EXPECT_EQ(defaults->trendMinutes, 4);
    EXPECT_FALSE(defaults->session);

    const auto set =
        marketsim::parseOptions({"--clock-rate", "100", "--scenario", "trend-turn", "--trend-minutes", "60",
                                 "--session", "18:00:00-24:00:00", "--seed", "9"},
                                error);
    ASSERT_TRUE(set) << error;
    EXPECT_EQ(set->clockRate, 100);
    const Walk walk = marketsim::walkOf(*set);
    EXPECT_EQ(walk.seed, 9u);
    EXPECT_EQ(walk.scenario, Scenario::TrendTurn);
    EXPECT_EQ(walk.trendMinutes, 60);
    ASSERT_TRUE(set->session);
    EXPECT_EQ(set->session->open, 18 * 3600);

    for (const std::vector<std::string>& bad :
         std::vector<std::vector<std::string>>{{"--clock-rate", "0"},
                                               {"--clock-rate", "101"},
                                               {"--clock-rate", "1.5"},
                                               {"--scenario", "trend"},
                                               {"--trend-minutes", "0"},
                                               {"--trend-minutes", "61"},
                                               {"--session", "15:30:00-09:15:00"}}) {
        SCOPED_TRACE(bad[0] + " " + bad[1]);
        EXPECT_FALSE(marketsim::parseOptions(bad, error));
    }
}

}  // namespace
}  // namespace zentor::test
