#include "marketdata/TickParser.h"

#include "marketdata/MdlServerClock.h"
#include "marketdata/QuoteStore.h"
#include "platform/Basic.h"

#include <QString>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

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

[[gnu::always_inline]] inline bool splitPlain(std::string_view text, Decimal& d) {
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') {
        d.negative = true;
        ++i;
    }
    const std::size_t intStart = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    d.intDigits = text.substr(intStart, i - intStart);
    if (i < text.size()) {
        if (text[i] != '.') return false;
        ++i;
        const std::size_t fracStart = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        if (i != text.size()) return false;
        d.fracDigits = text.substr(fracStart, i - fracStart);
    }
    if (d.intDigits.empty() && d.fracDigits.empty()) return false;
    if (d.intDigits.size() > 15) return false;
    for (char c : d.intDigits) d.intPart = d.intPart * 10 + static_cast<std::uint64_t>(c - '0');
    return true;
}

std::optional<double> slowNumber(std::string_view text) {
    return basic::strictNumber(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

double signedValue(bool negative, double v) { return negative && v != 0.0 ? -v : v; }

}  // namespace

namespace {

[[gnu::always_inline]] inline std::optional<double> readNumber(std::string_view text) {
    Decimal d;
    if (splitPlain(text, d) && d.intDigits.size() + d.fracDigits.size() <= 18) {
        std::uint64_t mantissa = d.intPart;
        for (char c : d.fracDigits) mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
        if (mantissa < kExactMantissa)
            return signedValue(d.negative, static_cast<double>(mantissa) / kPow10[d.fracDigits.size()]);
    }
    return slowNumber(text);
}

[[gnu::always_inline]] inline std::optional<double> readRounded2(std::string_view text) {
    Decimal d;
    if (splitPlain(text, d) && d.intDigits.size() <= 13) {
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
    const auto v = slowNumber(text);
    if (!v) return std::nullopt;
    return basic::roundHalfEven(*v, 2);
}

[[gnu::always_inline]] inline std::optional<std::int32_t> readWhole(std::string_view text) {
    if (!text.empty() && text.size() <= 10) {
        std::size_t i = text[0] == '-' ? 1 : 0;
        std::int64_t v = 0;
        const std::size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') v = v * 10 + (text[i++] - '0');
        if (i == text.size() && i > start) {
            if (text[0] == '-') v = -v;
            if (v >= std::numeric_limits<std::int32_t>::min() &&
                v <= std::numeric_limits<std::int32_t>::max())
                return static_cast<std::int32_t>(v);
            return std::nullopt;
        }
    }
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

void ParseTicks(std::string_view text, TickBatch& batch) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t bar = text.find('|', start);
        if (bar == std::string_view::npos) bar = text.size();
        const std::string_view record = text.substr(start, bar - start);
        start = bar + 1;
        ParsedTick tick;
        switch (ParseTickRecord(record, tick)) {
            case RecordKind::Tick:
                batch.Ticks.push_back(tick);
                break;
            case RecordKind::Date:
                batch.Dates.push_back({batch.Ticks.size(), std::string(record)});
                break;
            case RecordKind::Skip:
                break;
        }
    }
}

namespace {

// a + b, or a when the sum leaves the 32-bit range.
std::int32_t addOrKeep(std::int32_t a, std::int32_t b) {
    std::int32_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? a : sum;
}

// A difference of two prices at two decimals, half to even. Live candle prices are already whole
// cents, so the cents subtract exactly; other values take the general rounding.
double changeAt2(double close, double open) {
    const double c = close * 100.0;
    const double o = open * 100.0;
    const double rc = std::nearbyint(c);
    const double ro = std::nearbyint(o);
    if (std::fabs(c - rc) < 1e-6 && std::fabs(o - ro) < 1e-6 && std::fabs(rc) < 1e15 && std::fabs(ro) < 1e15)
        return (rc - ro) / 100.0;
    return basic::roundHalfEven(close - open, 2);
}

// Two decimals, a half away from zero. The quotient of two prices rarely lands on a half exactly;
// when it does, binary noise must not take it below, hence the tiny push away from zero.
double percentAt2(double value) {
    const double scaled = value * 100.0;
    const double pushed = scaled + std::copysign(std::fabs(scaled) * 1e-12, scaled);
    const double r = std::round(pushed) / 100.0;
    return r == 0.0 ? 0.0 : r;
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

    if (t.MinuteKey != q.BarMinuteKey) {
        if (q.BarClose != 0) {
            std::vector<TickBar>& bars = store.SymbolBars()[static_cast<std::size_t>(t.Symbol)].Bars;
            if (bars.empty()) bars.emplace_back();  // position 0 stays empty
            TickBar bar;
            bar.Seq = static_cast<std::int32_t>(bars.size()) + 1;
            bar.BarTime = q.BarMinuteKey;
            bar.Open = q.BarOpen;
            bar.High = q.BarHigh;
            bar.Low = q.BarLow;
            bar.Close = q.BarClose;
            bar.Volume = q.BarVolume;
            bars.push_back(bar);
        }
        q.BarOpen = q.BarHigh = q.BarLow = q.BarClose = price;
        q.BarVolume = s->LastTradeQty;
        q.BarMinuteKey = t.MinuteKey;
        q.BarChange = 0;
        q.BarChangePct = 0;
        return true;
    }
    if (q.BarHigh < price) q.BarHigh = price;
    if (q.BarLow > price) q.BarLow = price;
    q.BarClose = price;
    q.BarVolume = addOrKeep(q.BarVolume, s->LastTradeQty);
    if (q.BarClose > 0 && q.BarOpen > 0) {
        q.BarChange = changeAt2(q.BarClose, q.BarOpen);
        q.BarChangePct = percentAt2(q.BarChange / q.BarClose * 100.0);
    }
    return true;
}

void ApplyBatch(QuoteStore& store, MdlServerClock& serverClock, const TickBatch& batch) {
    // Symbols of a burst are scattered over the whole store: the records of a tick a few places
    // ahead are fetched into the cache while the current one is written.
    constexpr std::size_t kAhead = 8;
    const auto prefetch = [&](std::size_t i) {
        if (i >= batch.Ticks.size()) return;
        const std::int32_t n = batch.Ticks[i].Symbol;
        if (!store.IsSymbol(n)) return;
        const auto* s = reinterpret_cast<const char*>(&store.Symbols()[static_cast<std::size_t>(n)]);
        const auto* q = reinterpret_cast<const char*>(&store.Quotes()[static_cast<std::size_t>(n)]);
        __builtin_prefetch(s + offsetof(SymbolRecord, LastPrice), 1);
        __builtin_prefetch(s + offsetof(SymbolRecord, SegmentEnabled), 1);
        __builtin_prefetch(q + offsetof(QuoteRecord, DayHigh), 1);
        __builtin_prefetch(q + offsetof(QuoteRecord, AvgTradePrice), 1);
        __builtin_prefetch(q + offsetof(QuoteRecord, BarOpen), 1);
        __builtin_prefetch(q + offsetof(QuoteRecord, BarChangePct), 1);
    };
    for (std::size_t i = 0; i < kAhead; ++i) prefetch(i);
    std::size_t nextDate = 0;
    for (std::size_t i = 0; i <= batch.Ticks.size(); ++i) {
        while (nextDate < batch.Dates.size() && batch.Dates[nextDate].Before == i) {
            const std::string& text = batch.Dates[nextDate++].Text;
            serverClock.SetServerClock(
                QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())).trimmed());
        }
        if (i < batch.Ticks.size()) {
            prefetch(i + kAhead);
            ApplyTick(store, batch.Ticks[i]);
        }
    }
}

}  // namespace zentor::TickParser
