#include "marketdata/TickParser.h"

#include "marketdata/MdlServerClock.h"
#include "marketdata/QuoteStore.h"
#include "platform/Basic.h"

#include <QString>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <utility>

namespace zentor::TickParser {

namespace {

// Powers of ten that doubles hold exactly: a mantissa below 2^53 divided by one of them is the
// correctly rounded value of the decimal text, the same double a full conversion gives.
constexpr std::array<double, 19> kPow10 = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                           1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
constexpr std::uint64_t kExactMantissa = std::uint64_t{1} << 53;

// The plain form the feed writes: an optional "-", digits, an optional "." and digits; at least one
// digit. Anything else (blanks, "+", exponents, long texts) goes the slow, general way.
struct Decimal {
    bool negative = false;
    std::uint64_t intPart = 0;
    std::string_view intDigits;
    std::string_view fracDigits;
};

double signedValue(bool negative, double v) { return negative && v != 0.0 ? -v : v; }

// Reads the plain form from `p` up to the first character that cannot continue it; `p` is left
// there. False when the form has no digit or more integer digits than the fast ways take.
[[gnu::always_inline]] inline bool scanPlain(const char*& p, const char* end, Decimal& d) {
    if (p < end && *p == '-') {
        d.negative = true;
        ++p;
    }
    const char* const intStart = p;
    while (p < end && *p >= '0' && *p <= '9') ++p;
    d.intDigits = std::string_view(intStart, static_cast<std::size_t>(p - intStart));
    if (p < end && *p == '.') {
        const char* const fracStart = ++p;
        while (p < end && *p >= '0' && *p <= '9') ++p;
        d.fracDigits = std::string_view(fracStart, static_cast<std::size_t>(p - fracStart));
    }
    if (d.intDigits.empty() && d.fracDigits.empty()) return false;
    if (d.intDigits.size() > 15) return false;
    for (char c : d.intDigits) d.intPart = d.intPart * 10 + static_cast<std::uint64_t>(c - '0');
    return true;
}

[[gnu::always_inline]] inline bool splitPlain(std::string_view text, Decimal& d) {
    const char* p = text.data();
    const char* const end = p + text.size();
    return scanPlain(p, end, d) && p == end;
}

// The value of a plain decimal when a double division gives it exactly rounded.
[[gnu::always_inline]] inline std::optional<double> plainNumber(const Decimal& d) {
    if (d.intDigits.size() + d.fracDigits.size() > 18) return std::nullopt;
    std::uint64_t mantissa = d.intPart;
    for (char c : d.fracDigits) mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
    if (mantissa >= kExactMantissa) return std::nullopt;
    return signedValue(d.negative, static_cast<double>(mantissa) / kPow10[d.fracDigits.size()]);
}

// A plain decimal at two decimals, half to even on its decimal digits.
[[gnu::always_inline]] inline std::optional<double> plainRounded2(const Decimal& d) {
    if (d.intDigits.size() > 13) return std::nullopt;
    // Whole cents from the integer part and the first two decimals, then the rest of the
    // decimals decide: above a half up, below down, an exact half to the even cent.
    std::uint64_t cents = d.intPart * 100;
    const std::string_view f = d.fracDigits;
    if (f.size() > 0) cents += static_cast<std::uint64_t>(f[0] - '0') * 10;
    if (f.size() > 1) cents += static_cast<std::uint64_t>(f[1] - '0');
    if (f.size() > 2) {
        const char first = f[2];
        bool restNonZero = false;
        for (std::size_t i = 3; i < f.size(); ++i) restNonZero = restNonZero || f[i] != '0';
        if (first > '5' || (first == '5' && (restNonZero || (cents & 1U) != 0))) ++cents;
    }
    return signedValue(d.negative, static_cast<double>(cents) / 100.0);
}

// A whole number of up to ten characters ("-" and digits): its value, or nothing when it leaves
// the 32-bit range. Other forms are not looked at (`plain` false).
[[gnu::always_inline]] inline std::optional<std::int32_t> plainWhole(std::string_view text, bool& plain) {
    plain = false;
    if (text.empty() || text.size() > 10) return std::nullopt;
    std::size_t i = text[0] == '-' ? 1 : 0;
    const std::size_t start = i;
    std::int64_t v = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') v = v * 10 + (text[i++] - '0');
    if (i != text.size() || i == start) return std::nullopt;
    plain = true;
    if (text[0] == '-') v = -v;
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(v);
}

std::optional<double> slowNumber(std::string_view text) {
    return basic::strictNumber(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

}  // namespace

namespace {

[[gnu::always_inline]] inline std::optional<double> readNumber(std::string_view text) {
    Decimal d;
    if (splitPlain(text, d))
        if (const auto v = plainNumber(d)) return v;
    return slowNumber(text);
}

[[gnu::always_inline]] inline std::optional<double> readRounded2(std::string_view text) {
    Decimal d;
    if (splitPlain(text, d))
        if (const auto v = plainRounded2(d)) return v;
    const auto v = slowNumber(text);
    if (!v) return std::nullopt;
    return basic::roundHalfEven(*v, 2);
}

[[gnu::always_inline]] inline std::optional<std::int32_t> readWhole(std::string_view text) {
    bool plain = false;
    const auto v = plainWhole(text, plain);
    if (plain) return v;
    return basic::strictWholeNumber(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

}  // namespace

std::optional<double> ReadNumber(std::string_view text) { return readNumber(text); }
std::optional<double> ReadRounded2(std::string_view text) { return readRounded2(text); }
std::optional<std::int32_t> ReadWhole(std::string_view text) { return readWhole(text); }

bool IsDateTimeText(std::string_view text) {
    std::size_t i = 0;
    // Reads 1..maxDigits digits; false when there are none.
    auto digits = [&](std::size_t minDigits, std::size_t maxDigits) {
        const std::size_t start = i;
        while (i < text.size() && i - start < maxDigits && text[i] >= '0' && text[i] <= '9') ++i;
        return i - start >= minDigits;
    };
    auto expect = [&](char c) {
        if (i < text.size() && text[i] == c) {
            ++i;
            return true;
        }
        return false;
    };
    auto blanks = [&] {
        const std::size_t start = i;
        while (i < text.size() && text[i] == ' ') ++i;
        return i > start;
    };
    blanks();
    if (!(digits(1, 2) && expect('/') && digits(1, 2) && expect('/') && digits(4, 4))) return false;
    if (!blanks()) return false;
    if (!(digits(1, 2) && expect(':') && digits(1, 2) && expect(':') && digits(1, 2))) return false;
    blanks();
    return i == text.size();
}

RecordKind ParseTickRecord(std::string_view record, ParsedTick& out) {
    // Up to ten fields; a record with more keeps the rest in the tenth, which then reads as no
    // number and leaves its target alone.
    std::array<std::string_view, 10> f;
    std::size_t count = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < record.size() && count + 1 < f.size(); ++i) {
        if (record[i] == ',') {
            f[count++] = record.substr(start, i - start);
            start = i + 1;
        }
    }
    f[count++] = record.substr(start);
    if (count < 6) {
        if (count == 1 && IsDateTimeText(f[0])) return RecordKind::Date;
        return RecordKind::Skip;
    }
    const auto symbol = readWhole(f[0]);
    const auto price = readRounded2(f[1]);
    const std::string_view time = f[5];
    if (!symbol || !price || !(*price > 0) || time.size() != 14) return RecordKind::Skip;
    const auto tradeTime = readNumber(time);
    if (!tradeTime || !(*tradeTime > 0)) return RecordKind::Skip;
    // The minute: the first twelve characters followed by "00". For fourteen digits that is the
    // time less its seconds, exact in a double; other forms are read again.
    std::optional<double> minuteKey;
    if (time.find_first_not_of("0123456789") == std::string_view::npos) {
        minuteKey = *tradeTime - static_cast<double>(static_cast<std::uint64_t>(*tradeTime) % 100);
    } else {
        std::array<char, 14> minute{};
        for (std::size_t k = 0; k < 12; ++k) minute[k] = time[k];
        minute[12] = '0';
        minute[13] = '0';
        minuteKey = readNumber(std::string_view(minute.data(), minute.size()));
        if (!minuteKey) return RecordKind::Skip;
    }

    out = ParsedTick{};
    out.Symbol = *symbol;
    out.LastPrice = *price;
    out.TradeTime = *tradeTime;
    out.MinuteKey = *minuteKey;
    if (const auto v = readRounded2(f[2])) {
        out.ChangeRs = *v;
        out.Present |= ParsedTick::kChangeRs;
    }
    if (const auto v = readRounded2(f[3])) {
        out.ChangePct = *v;
        out.Present |= ParsedTick::kChangePct;
    }
    if (const auto v = readWhole(f[4])) {
        out.Qty = *v;
        out.Present |= ParsedTick::kQty;
    }
    struct Optional {
        std::size_t field;
        double ParsedTick::*target;
        ParsedTick::Field bit;
    };
    static constexpr std::array<Optional, 4> kRest = {{
        {6, &ParsedTick::AvgTradePrice, ParsedTick::kAvgPrice},
        {7, &ParsedTick::OIPercent, ParsedTick::kOIPercent},
        {8, &ParsedTick::OpenInterest, ParsedTick::kOpenInterest},
        {9, &ParsedTick::PrevOpenInterest, ParsedTick::kPrevOpenInterest},
    }};
    for (const Optional& o : kRest) {
        if (o.field >= count) break;
        if (const auto v = readNumber(f[o.field])) {
            out.*o.target = *v;
            out.Present |= o.bit;
        }
    }
    return RecordKind::Tick;
}

namespace {

// The common form read in place. Every reader below stops at the first character that cannot
// continue its field, and a "|" continues none: so while a "|" lies at or after the record being
// read, the scans need no bounds checks. ParseTicks gives the text after the last "|" (a record the
// text ends without its "|") a copy that ends with one.

[[gnu::always_inline]] inline unsigned digitAt(const char* p) {
    return static_cast<unsigned>(static_cast<unsigned char>(*p)) - static_cast<unsigned>('0');
}

// "-" and digits as plainWhole reads them: one to ten characters with a digit after the sign.
[[gnu::always_inline]] inline bool wholeAt(const char*& p, std::int32_t& value) {
    const char* const start = p;
    const bool negative = *p == '-';
    p += negative ? 1 : 0;
    const char* const digits = p;
    std::int64_t v = 0;
    for (unsigned d = digitAt(p); d < 10; d = digitAt(++p)) {
        if (p - start >= 10) return false;  // eleven characters or more: the general way
        v = v * 10 + d;
    }
    if (p == digits) return false;
    if (negative) v = -v;
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

// The plain decimal form as scanPlain reads it, without bounds checks.
[[gnu::always_inline]] inline bool decimalAt(const char*& p, Decimal& d) {
    d.negative = *p == '-';
    p += d.negative ? 1 : 0;
    const char* const intStart = p;
    std::uint64_t intPart = 0;
    for (unsigned c = digitAt(p); c < 10; c = digitAt(++p)) intPart = intPart * 10 + c;
    d.intDigits = std::string_view(intStart, static_cast<std::size_t>(p - intStart));
    if (*p == '.') {
        const char* const fracStart = ++p;
        while (digitAt(p) < 10) ++p;
        d.fracDigits = std::string_view(fracStart, static_cast<std::size_t>(p - fracStart));
    }
    if (d.intDigits.empty() && d.fracDigits.empty()) return false;
    if (d.intDigits.size() > 15) return false;
    d.intPart = intPart;
    return true;
}

[[gnu::always_inline]] inline bool rounded2At(const char*& p, double& value) {
    Decimal d;
    if (!decimalAt(p, d)) return false;
    const auto v = plainRounded2(d);
    if (!v) return false;
    value = *v;
    return true;
}

[[gnu::always_inline]] inline bool commaAt(const char*& p) {
    if (*p != ',') return false;
    ++p;
    return true;
}

// The fourteen characters at p as the digits of a trade time, eight at a time: two loads that
// overlap by two characters. Each byte less '0' (an exclusive or, '0' being 0x30) is a digit when
// below 10; adding 0x76 to the low seven bits of every byte at once carries into no neighbour and
// sets the top bit of each byte that was 10 or more. Three multiplications combine the eight digits
// of a word (first character in the lowest byte) in pairs, fours and the eight. A fixed length
// leaves nothing to wait for: the field ends fourteen characters on whatever it holds, where a digit
// loop branched on each character. False when one of the fourteen is no digit.
static_assert(std::endian::native == std::endian::little,
              "the eight-character reading takes the first character as the lowest byte");

[[gnu::always_inline]] inline std::uint64_t tickTimeDigits(const char* p) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    std::uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    return word ^ (kOnes * '0');
}

[[gnu::always_inline]] inline bool tickTimeAllDigits(std::uint64_t digits) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    return ((((digits & (kOnes * 0x7F)) + kOnes * 0x76) | digits) & (kOnes * 0x80)) == 0;
}

// The value of the eight digits of `digits` (each byte 0..9, the first the most significant).
[[gnu::always_inline]] inline std::uint64_t tickTimeValue8(std::uint64_t digits) {
    digits = (digits * 10) + (digits >> 8);
    return (((digits & 0x000000FF000000FF) * (100 + (1000000ULL << 32))) +
            (((digits >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32)))) >>
           32;
}

[[gnu::always_inline]] inline bool tradeTimeAt(const char* p, std::uint64_t& time) {
    const std::uint64_t high = tickTimeDigits(p);      // characters 0..7
    const std::uint64_t low = tickTimeDigits(p + 6);   // characters 6..13
    if (!tickTimeAllDigits(high) || !tickTimeAllDigits(low)) return false;
    // Characters 8..13 of the low word, moved up so that two leading zeros stand before them.
    time = tickTimeValue8(high) * 1000000 + tickTimeValue8(low & ~std::uint64_t{0xFFFF});
    return true;
}

// Reads the record at `p` in one pass when every field is in the plain form the feed writes and
// reads to the same value as ParseTickRecord gives it: six to ten fields, a price above 0, a trade
// time of fourteen digits above 0. Returns where the next record starts (after its "|"), or nullptr
// for any other record, which ParseTickRecord then reads. A "|" must follow `p` in [p, end).
[[gnu::always_inline]] inline const char* readCommonTick(const char* p, const char* end, ParsedTick& out) {
    double price = 0;
    if (!(wholeAt(p, out.Symbol) && commaAt(p) && rounded2At(p, price) && price > 0 && commaAt(p))) return nullptr;
    out.LastPrice = price;
    if (!(rounded2At(p, out.ChangeRs) && commaAt(p) && rounded2At(p, out.ChangePct) && commaAt(p) &&
          wholeAt(p, out.Qty) && commaAt(p)))
        return nullptr;
    out.Present = ParsedTick::kChangeRs | ParsedTick::kChangePct | ParsedTick::kQty;

    std::uint64_t time = 0;
    if (end - p < 14 || !tradeTimeAt(p, time)) return nullptr;
    p += 14;
    if (time == 0) return nullptr;
    out.TradeTime = static_cast<double>(time);
    out.MinuteKey = static_cast<double>(time - time % 100);

    static constexpr std::array<std::pair<double ParsedTick::*, ParsedTick::Field>, 4> kRest = {{
        {&ParsedTick::AvgTradePrice, ParsedTick::kAvgPrice},
        {&ParsedTick::OIPercent, ParsedTick::kOIPercent},
        {&ParsedTick::OpenInterest, ParsedTick::kOpenInterest},
        {&ParsedTick::PrevOpenInterest, ParsedTick::kPrevOpenInterest},
    }};
    for (const auto& [target, bit] : kRest) {
        if (*p == '|') return p + 1;
        if (*p != ',') return nullptr;
        ++p;
        Decimal d;
        if (!decimalAt(p, d)) return nullptr;
        const auto v = plainNumber(d);
        if (!v) return nullptr;
        out.*target = *v;
        out.Present |= bit;
    }
    // A tenth field followed by more reads as no number: the general way.
    return *p == '|' ? p + 1 : nullptr;
}

// Reads the records of [p, end), where the last one ends with "|" or the text does.
void parseRecords(const char* p, const char* const end, TickBatch& batch) {
    std::vector<ParsedTick>& ticks = batch.Ticks;
    while (p < end) {
        ParsedTick& tick = ticks.emplace_back();
        if (const char* next = readCommonTick(p, end, tick)) {
            p = next;
            continue;
        }
        ticks.pop_back();
        const auto* bar = static_cast<const char*>(std::memchr(p, '|', static_cast<std::size_t>(end - p)));
        if (bar == nullptr) bar = end;
        const std::string_view record(p, static_cast<std::size_t>(bar - p));
        p = bar == end ? end : bar + 1;
        ParsedTick general;
        switch (ParseTickRecord(record, general)) {
            case RecordKind::Tick:
                ticks.push_back(general);
                break;
            case RecordKind::Date:
                batch.Dates.push_back({ticks.size(), std::string(record)});
                break;
            case RecordKind::Skip:
                break;
        }
    }
}

}  // namespace

void ParseTicks(std::string_view text, TickBatch& batch) {
    if (text.empty()) return;
    // Records up to the last "|" are read in place; a last record without its "|" is read from a
    // copy that has one, so the in-place reading never looks past the text.
    const std::size_t lastBar = text.rfind('|');
    const std::size_t inPlace = lastBar == std::string_view::npos ? 0 : lastBar + 1;
    // About one tick for every 48 characters: one growth at most per take.
    batch.Ticks.reserve(batch.Ticks.size() + text.size() / 48 + 1);
    parseRecords(text.data(), text.data() + inPlace, batch);
    if (inPlace < text.size()) {
        std::string tail(text.substr(inPlace));
        tail.push_back('|');
        parseRecords(tail.data(), tail.data() + tail.size(), batch);
    }
}

namespace {

// Room a list of finished candles gets when its first live candle arrives.
constexpr std::size_t kFirstBarsCapacity = 8;

// a + b, or a when the sum leaves the 32-bit range.
std::int32_t addOrKeep(std::int32_t a, std::int32_t b) {
    std::int32_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? a : sum;
}

}  // namespace

bool ApplyTick(QuoteStore& store, const ParsedTick& t) {
    SymbolRecord* s = store.SymbolAt(t.Symbol);
    if (s == nullptr || !s->SegmentEnabled) return false;
    QuoteRecord& q = store.Quotes()[static_cast<std::size_t>(t.Symbol)];

    s->LastPrice = t.LastPrice;
    if (t.Present & ParsedTick::kChangeRs) q.ChangeRs = t.ChangeRs;
    if (t.Present & ParsedTick::kChangePct) q.ChangePct = t.ChangePct;
    if (t.Present & ParsedTick::kQty) s->LastTradeQty = t.Qty;
    s->LastTradeTime = t.TradeTime;
    if (t.Present & ParsedTick::kAvgPrice) q.AvgTradePrice = t.AvgTradePrice;
    if (t.Present & ParsedTick::kOIPercent) q.OIPercent = t.OIPercent;
    if (t.Present & ParsedTick::kOpenInterest) q.OpenInterest = t.OpenInterest;
    if (t.Present & ParsedTick::kPrevOpenInterest) q.PrevOpenInterest = t.PrevOpenInterest;
    s->IsActive = true;

    const double price = s->LastPrice;
    if (q.DayHigh < price) q.DayHigh = price;
    if (q.DayLow == 0 || q.DayLow > price) q.DayLow = price;
    if (q.Volume != 0) q.Volume = addOrKeep(q.Volume, s->LastTradeQty);
    // A trade the joined history's candle holds already is not counted in the minute again.
    if (q.HistoryWatched && !store.HoldForHistory(t.Symbol, {t.TradeTime, price, s->LastTradeQty})) return true;
    // The trades the minute takes, for the charts of the symbol to take each in turn.
    if (q.TradeJournaled) store.JournalTrade(t.Symbol, {t.TradeTime, price, s->LastTradeQty});

    if (t.MinuteKey != q.BarMinuteKey) {
        if (q.BarClose != 0) {
            std::vector<TickBar>& bars = store.SymbolBars()[static_cast<std::size_t>(t.Symbol)].Bars;
            if (bars.empty()) {
                // One allocation for the first live minutes instead of one per doubling.
                bars.reserve(kFirstBarsCapacity);
                bars.emplace_back();  // position 0 stays empty
            }
            bars.push_back(FormingCandle(q, static_cast<std::int32_t>(bars.size()) + 1));
        }
        q.BarOpen = q.BarHigh = q.BarLow = q.BarClose = price;
        q.BarVolume = s->LastTradeQty;
        q.BarMinuteKey = t.MinuteKey;
        return true;
    }
    if (q.BarHigh < price) q.BarHigh = price;
    if (q.BarLow > price) q.BarLow = price;
    q.BarClose = price;
    q.BarVolume = addOrKeep(q.BarVolume, s->LastTradeQty);
    return true;
}

namespace {

// Fetches the records every tick writes into the cache. Always inlined: as a function of its own
// it has no effect the optimiser keeps, and the calls vanish.
[[gnu::always_inline]] inline void prefetchRecords(QuoteStore& store, std::int32_t n) {
    if (!store.IsSymbol(n)) return;
    const auto i = static_cast<std::size_t>(n);
    const auto* q = reinterpret_cast<const char*>(&store.Quotes()[i]);
    __builtin_prefetch(&store.Symbols()[i], 1);
    __builtin_prefetch(q, 1);
    __builtin_prefetch(q + 64, 1);
}

// True when the tick will most likely close the symbol's forming candle (its quote record, fetched
// earlier, shows another minute): only then does it touch the candle list.
[[gnu::always_inline]] inline bool closesCandle(QuoteStore& store, const ParsedTick& t) {
    if (!store.IsSymbol(t.Symbol)) return false;
    const QuoteRecord& q = store.Quotes()[static_cast<std::size_t>(t.Symbol)];
    return q.BarClose != 0 && q.BarMinuteKey != t.MinuteKey;
}

}  // namespace

void ApplyBatch(QuoteStore& store, MdlServerClock& serverClock, const TickBatch& batch) {
    // Symbols of a burst are scattered over the whole store: the records of a tick a few places
    // ahead are fetched into the cache while the current one is written. A tick that closes a
    // candle also reaches the symbol's candle list and then the end of its candles, each known
    // only once the record before it has arrived: those are fetched in two later steps.
    constexpr std::size_t kAhead = 16;
    constexpr std::size_t kListAhead = 8;
    constexpr std::size_t kCandlesAhead = 4;
    const std::vector<ParsedTick>& ticks = batch.Ticks;
    for (std::size_t i = 0; i < kAhead && i < ticks.size(); ++i) prefetchRecords(store, ticks[i].Symbol);
    std::size_t nextDate = 0;
    for (std::size_t i = 0; i <= ticks.size(); ++i) {
        while (nextDate < batch.Dates.size() && batch.Dates[nextDate].Before == i) {
            const std::string& text = batch.Dates[nextDate++].Text;
            serverClock.SetServerClock(
                QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())).trimmed());
        }
        if (i < ticks.size()) {
            if (i + kAhead < ticks.size()) prefetchRecords(store, ticks[i + kAhead].Symbol);
            if (i + kListAhead < ticks.size() && closesCandle(store, ticks[i + kListAhead]))
                __builtin_prefetch(&store.SymbolBars()[static_cast<std::size_t>(ticks[i + kListAhead].Symbol)], 1);
            if (i + kCandlesAhead < ticks.size() && closesCandle(store, ticks[i + kCandlesAhead])) {
                const std::vector<TickBar>& bars =
                    store.SymbolBars()[static_cast<std::size_t>(ticks[i + kCandlesAhead].Symbol)].Bars;
                if (bars.size() < bars.capacity()) __builtin_prefetch(bars.data() + bars.size(), 1);
            }
            ApplyTick(store, ticks[i]);
        }
    }
}

}  // namespace zentor::TickParser
