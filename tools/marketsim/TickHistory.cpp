#include "TickHistory.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

namespace marketsim {

namespace {

using namespace std::chrono;

constexpr int kLevels = 19;             // layer lengths 1 s .. 2^18 s (about 3 days)
constexpr double kLayerScale = 0.9e-4;  // weight of a layer of length L: kLayerScale * sqrt(L)
constexpr std::int64_t kDaySeconds = 86400;
constexpr std::int64_t kWeekSeconds = 7 * kDaySeconds;    // a weekly chart asks for 604800
constexpr std::int64_t kMonthSeconds = 28 * kDaySeconds;  // a monthly one for 2592000 (30 days)
constexpr std::int64_t kEverySecondUpTo = 300;
constexpr std::int64_t kSamplesPerCandle = 120;
constexpr std::size_t kMaxCandles = 50000;  // the newest ones; older history is not offered

// "trend-turn": a leg moves 0.4% of the level, and at least ten ticks so that low-priced symbols
// still trend clearly in whole ticks; the noise on top is two layers (1 s and 16 s) of 0.01% each,
// so a minute's noise stays well below a third of a leg's swing.
constexpr double kLegSwing = 0.004;
constexpr double kLeastLegSwing = 0.50;
constexpr double kTurnNoise = 1.0e-4;

std::uint64_t mix(std::uint64_t z) {
    z += 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::uint64_t symbolKey(std::uint64_t seed, std::string_view symbol) {
    std::uint64_t h = 0xCBF29CE484222325ULL;  // FNV-1a
    for (const char c : symbol) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001B3ULL;
    }
    return mix(h ^ mix(seed));
}

// A value in [-1, 1) for the key, the salt and the position.
double noise(std::uint64_t key, std::uint64_t salt, std::int64_t position) {
    const std::uint64_t h =
        mix(key ^ mix(salt * 0xD1B54A32D192ED03ULL ^ static_cast<std::uint64_t>(position)));
    return static_cast<double>(h >> 11) * 0x1.0p-52 - 1.0;
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

std::int64_t floorMod(std::int64_t a, std::int64_t b) { return a - floorDiv(a, b) * b; }

// A smooth noise layer of length 2^level seconds: a value in [-1, 1] drawn for every multiple of the
// length, straight lines between them. The layer keeps the cell it was last asked about: a walk
// asked about second after second draws one new value a cell instead of two a second.
class NoiseLayer {
public:
    NoiseLayer() = default;
    NoiseLayer(std::uint64_t salt, int level) : salt_(salt), level_(level) {}

    double at(std::uint64_t key, std::int64_t second) {
        // The length is a power of two: the shift is floorDiv(second, length), without a division.
        const std::int64_t length = std::int64_t{1} << level_;
        const std::int64_t cell = second >> level_;
        if (!drawn_ || cell != cell_) {
            if (drawn_ && cell == cell_ + 1) {
                a_ = b_;
            } else {
                a_ = noise(key, salt_, cell);
            }
            b_ = noise(key, salt_, cell + 1);
            cell_ = cell;
            drawn_ = true;
        }
        const double fraction = static_cast<double>(second - cell * length) / static_cast<double>(length);
        return a_ + (b_ - a_) * fraction;
    }

private:
    std::uint64_t salt_ = 0;
    int level_ = 0;
    bool drawn_ = false;
    std::int64_t cell_ = 0;
    double a_ = 0;
    double b_ = 0;
};

double roundToTick(double price) { return std::max(0.05, std::round(price * 20.0) / 20.0); }

// The period a day belongs to: the day number of the week's Monday, or year * 12 + month.
std::int64_t periodOf(std::int64_t second, bool months) {
    const std::int64_t day = floorDiv(second, kDaySeconds);
    if (!months) return day - floorMod(day + 3, 7);  // 1 January 1970 was a Thursday
    const year_month_day ymd{sys_days{days{day}}};
    return static_cast<int>(ymd.year()) * 12LL + static_cast<unsigned>(ymd.month());
}

// The day candles joined into one candle per calendar week (Monday to Sunday) or month: the open
// of its first day, the close of its last, the extremes and the volume of all, starting with its
// first day's session.
std::vector<WalkCandle> joinedByPeriod(const std::vector<WalkCandle>& dayCandles, bool months) {
    std::vector<WalkCandle> joined;
    std::int64_t current = 0;
    for (const WalkCandle& day : dayCandles) {
        const std::int64_t period = periodOf(day.start, months);
        if (joined.empty() || period != current) {
            joined.push_back(day);
            current = period;
            continue;
        }
        WalkCandle& c = joined.back();
        c.high = std::max(c.high, day.high);
        c.low = std::min(c.low, day.low);
        c.close = day.close;
        c.volume += day.volume;
    }
    return joined;
}

}  // namespace

std::int64_t civilSeconds(const CivilTime& t) {
    const sys_days day = year_month_day{year{t.year}, month{static_cast<unsigned>(t.month)},
                                        std::chrono::day{static_cast<unsigned>(t.day)}};
    return day.time_since_epoch().count() * kDaySeconds + t.hour * 3600LL + t.minute * 60LL + t.second;
}

CivilTime civilTimeAt(std::int64_t seconds) {
    const std::int64_t dayNumber = floorDiv(seconds, kDaySeconds);
    const std::int64_t ofDay = seconds - dayNumber * kDaySeconds;
    const year_month_day ymd{sys_days{days{dayNumber}}};
    return CivilTime{static_cast<int>(ymd.year()),
                     static_cast<int>(static_cast<unsigned>(ymd.month())),
                     static_cast<int>(static_cast<unsigned>(ymd.day())),
                     static_cast<int>(ofDay / 3600),
                     static_cast<int>(ofDay / 60 % 60),
                     static_cast<int>(ofDay % 60)};
}

namespace {

// An option's time value at the money, as a share of the index level, and the distance (also a
// share of the level) over which it fades.
constexpr double kAtTheMoneyValue = 0.006;
constexpr double kTimeValueReach = 0.02;

bool allDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The walk's level of an index, of its futures ("NIFTY24MARFUT") and of the options of its chains
// ("NIFTY07MAR2422500CE": the underlying, day and month, year, strike, type); nothing for others.
std::optional<double> indexChainBase(std::uint64_t seed, std::string_view symbol) {
    for (const IndexChain& index : kIndexChains) {
        const double level = indexLevel(seed, index);
        if (symbol == index.mySymbol) return level;
        const std::string_view underlying = index.underlying;
        if (symbol.substr(0, underlying.size()) != underlying) continue;
        const std::string_view rest = symbol.substr(underlying.size());
        if (rest.size() == 8 && allDigits(rest.substr(0, 2)) && rest.substr(5) == "FUT") return level;
        if (rest.size() < 10 || !allDigits(rest.substr(0, 2)) || !allDigits(rest.substr(5, 2))) continue;
        const std::string_view type = rest.substr(rest.size() - 2);
        const std::string_view strikeText = rest.substr(7, rest.size() - 9);
        if ((type != "CE" && type != "PE") || !allDigits(strikeText)) continue;
        const double strike = std::stod(std::string(strikeText));
        const double inTheMoney = std::max(0.0, type == "CE" ? level - strike : strike - level);
        const double distance = (level - strike) / (kTimeValueReach * level);
        return roundToTick(inTheMoney + kAtTheMoneyValue * level * std::exp(-distance * distance));
    }
    return std::nullopt;
}

}  // namespace

int indexLevel(std::uint64_t seed, const IndexChain& index) {
    const std::uint64_t h = mix(symbolKey(seed, index.mySymbol) ^ 0x1DE7);
    return index.baseLevel + static_cast<int>(h % static_cast<std::uint64_t>(index.levelSteps)) * index.strikeStep;
}

double walkBase(const Walk& walk, std::string_view symbol) {
    if (const std::optional<double> base = indexChainBase(walk.seed, symbol)) return *base;
    const std::uint64_t h = mix(symbolKey(walk.seed, symbol) ^ 0xB45E);
    return static_cast<double>(1000 + h % 99001) / 20.0;  // 50.00 .. 5000.00 in steps of 0.05
}

WalkSymbol walkSymbol(const Walk& walk, std::string_view symbol) {
    return WalkSymbol{symbolKey(walk.seed, symbol), walkBase(walk, symbol)};
}

double walkPrice(const Walk& walk, std::string_view symbol, std::int64_t second) {
    return walkPrice(walk, walkSymbol(walk, symbol), second);
}

namespace {

// A symbol's walk asked about many seconds, mostly in order (a candle's, a history's): its noise
// layers keep their cells from one second to the next.
class WalkCursor {
public:
    WalkCursor(const Walk& walk, const WalkSymbol& symbol) : walk_(walk), symbol_(symbol) {
        if (walk.scenario == Scenario::TrendTurn) {
            layers_[0] = NoiseLayer(101, 0);
            layers_[1] = NoiseLayer(105, 4);
        } else {
            for (int k = 0; k < kLevels; ++k)
                layers_[static_cast<std::size_t>(k)] = NoiseLayer(static_cast<std::uint64_t>(k + 1), k);
        }
    }

    double price(std::int64_t second) {
        const std::uint64_t key = symbol_.key;
        const double base = symbol_.base;
        if (walk_.scenario == Scenario::TrendTurn) {
            // A triangle: up for a leg, down for a leg. Each symbol's turns are shifted by whole
            // minutes fixed by its key, so the symbols do not all turn together, and a minute chart
            // sees every turn on a candle's boundary.
            const std::int64_t leg = std::int64_t{std::max(1, walk_.trendMinutes)} * 60;
            const std::int64_t cycle = 2 * leg;
            const auto shiftMinutes =
                static_cast<std::int64_t>(mix(key ^ 0x7E4D) % static_cast<std::uint64_t>(cycle / 60));
            const std::int64_t at = floorMod(second + shiftMinutes * 60, cycle);
            const double climbed = static_cast<double>(at < leg ? at : cycle - at) / static_cast<double>(leg);
            const double swing = std::max(kLegSwing * base, kLeastLegSwing);
            const double jitter = kTurnNoise * base * (layers_[0].at(key, second) + layers_[1].at(key, second));
            return roundToTick(base + swing * (climbed - 0.5) + jitter);
        }
        double logMove = 0;
        for (int k = 0; k < kLevels; ++k)
            logMove += weights_[static_cast<std::size_t>(k)] * layers_[static_cast<std::size_t>(k)].at(key, second);
        return roundToTick(base * std::exp(logMove));
    }

private:
    // A layer of length L weighs kLayerScale * sqrt(L).
    static std::array<double, kLevels> layerWeights() {
        std::array<double, kLevels> weights{};
        for (int k = 0; k < kLevels; ++k)
            weights[static_cast<std::size_t>(k)] = kLayerScale * std::sqrt(static_cast<double>(std::int64_t{1} << k));
        return weights;
    }

    const Walk& walk_;
    WalkSymbol symbol_;
    std::array<NoiseLayer, kLevels> layers_;  // the scenario's layers first
    inline static const std::array<double, kLevels> weights_ = layerWeights();
};

WalkCandle candleOf(WalkCursor& cursor, const WalkSymbol& symbol, std::int64_t start, std::int64_t length) {
    WalkCandle candle;
    candle.start = start;
    if (length <= 0) return candle;
    const std::int64_t end = start + length;
    const std::int64_t step =
        length <= kEverySecondUpTo ? 1 : (length + kSamplesPerCandle - 1) / kSamplesPerCandle;
    candle.open = candle.high = candle.low = cursor.price(start);
    for (std::int64_t t = start; t < end; t += step) {
        const double price = t == start ? candle.open : cursor.price(t);
        candle.high = std::max(candle.high, price);
        candle.low = std::min(candle.low, price);
        candle.volume += walkQuantity(symbol, t) * std::min(step, end - t);
    }
    candle.close = cursor.price(end - 1);
    candle.high = std::max(candle.high, candle.close);
    candle.low = std::min(candle.low, candle.close);
    return candle;
}

}  // namespace

double walkPrice(const Walk& walk, const WalkSymbol& symbol, std::int64_t second) {
    return WalkCursor(walk, symbol).price(second);
}

int walkQuantity(const Walk& walk, std::string_view symbol, std::int64_t second) {
    return walkQuantity(WalkSymbol{symbolKey(walk.seed, symbol), 0}, second);
}

int walkQuantity(const WalkSymbol& symbol, std::int64_t second) {
    const std::uint64_t h = mix(symbol.key ^ mix(0x51A7 ^ static_cast<std::uint64_t>(second)));
    return 1 + static_cast<int>(h % 500);
}

WalkCandle walkCandle(const Walk& walk, std::string_view symbol, std::int64_t start, std::int64_t length) {
    return walkCandle(walk, walkSymbol(walk, symbol), start, length);
}

WalkCandle walkCandle(const Walk& walk, const WalkSymbol& symbol, std::int64_t start, std::int64_t length) {
    WalkCursor cursor(walk, symbol);
    return candleOf(cursor, symbol, start, length);
}

Session Calendar::sessionOf(std::string_view exchange) const {
    if (window) return *window;
    if (exchange == "MCX") return {9 * 3600, 23 * 3600 + 30 * 60};
    return {9 * 3600 + 15 * 60, 15 * 3600 + 30 * 60};
}

bool Calendar::isTradingDay(const CivilTime& day) const {
    if (window) return true;
    const int weekday = SimClock::weekday(day);
    return weekday != 0 && weekday != 6;
}

std::vector<WalkCandle> historyCandles(const Walk& walk, const Calendar& calendar, std::string_view symbol,
                                       std::string_view exchange, const CivilTime& now, int days,
                                       int interval) {
    std::vector<WalkCandle> candles;
    if (days <= 0 || interval <= 0) return candles;
    const Session session = calendar.sessionOf(exchange);
    const std::int64_t nowSecond = civilSeconds(now);
    const std::int64_t today = floorDiv(nowSecond, kDaySeconds) * kDaySeconds;

    // The spans are laid out newest day first, so that only the newest kMaxCandles are ever worked out.
    std::vector<std::pair<std::int64_t, std::int64_t>> spans;
    std::vector<std::pair<std::int64_t, std::int64_t>> daySpans;
    for (int back = 0; back < days && spans.size() < kMaxCandles; ++back) {
        const std::int64_t dayStart = today - back * kDaySeconds;
        if (!calendar.isTradingDay(civilTimeAt(dayStart))) continue;
        const std::int64_t open = dayStart + session.open;
        const std::int64_t close = std::min(dayStart + session.close, nowSecond + 1);
        daySpans.clear();
        const std::int64_t step = interval >= kDaySeconds ? close - open : interval;
        for (std::int64_t t = open; t < close; t += step)
            daySpans.emplace_back(t, std::min(t + step, close) - t);
        spans.insert(spans.end(), daySpans.rbegin(), daySpans.rend());
    }
    if (spans.size() > kMaxCandles) spans.resize(kMaxCandles);
    candles.reserve(spans.size());
    const WalkSymbol walked = walkSymbol(walk, symbol);
    WalkCursor cursor(walk, walked);
    for (auto it = spans.rbegin(); it != spans.rend(); ++it)
        candles.push_back(candleOf(cursor, walked, it->first, it->second));
    if (interval >= kWeekSeconds) candles = joinedByPeriod(candles, interval >= kMonthSeconds);
    return candles;
}

std::string stampText(std::int64_t second) {
    const CivilTime t = civilTimeAt(second);
    char text[24];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return text;
}

}  // namespace marketsim
