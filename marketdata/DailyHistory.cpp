/*
 * Fills the store of daily bars with a year of downloaded tick history and derives each scrip's
 * 52-week range from it. Start compares the stored days with the wanted year and queues the scrips
 * that fall short. Each Step collects finished reads first, then moves waiting asks into the freed
 * places. An answer is parsed, folded into days, written to the history store, and the range is
 * read back from there. Start has to come before Step, because it sets the day at which stored
 * history ends.
 */
#include "marketdata/DailyHistory.h"

#include "base/ClsErrorLogs.h"
#include "marketdata/PriceHistoryStore.h"
#include "marketdata/QuoteStore.h"
#include "marketdata/TickHistory.h"
#include "platform/Basic.h"

#include <QDate>
#include <algorithm>
#include <cmath>

namespace zentor {

namespace {

constexpr std::int64_t kDailyDayDivisor = 1000000;  // yyyymmddhhmmss / this = yyyymmdd

// Splits the digits: 20240315 gives 2024, 3 and 15. An impossible date such as 20240230 becomes an
// invalid QDate, which DayKeyBefore turns into 0.
QDate dailyDateOf(std::int32_t yyyymmdd) {
    return QDate(yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100);
}

std::int32_t dailyKeyOf(const QDate& date) {
    return date.isValid() ? date.year() * 10000 + date.month() * 100 + date.day() : 0;
}

// The read of a scrip's year is finished: the answer, or "-1" for a failure; nothing while it runs.
bool dailyAnswerIn(const QString& collected) {
    return collected != QLatin1String("00") && !collected.isEmpty();
}

}  // namespace

// Counts calendar days through QDate, so months and leap years come out right: 20240301 less 1 is
// 20240229. With 0 days it returns a valid date unchanged, which Start uses as a validity test.
std::int32_t DayKeyBefore(std::int32_t yyyymmdd, int days) {
    const QDate date = dailyDateOf(yyyymmdd);
    return date.isValid() ? dailyKeyOf(date.addDays(-days)) : 0;
}

std::int64_t YearBeforeFrom(std::int32_t today) {
    // Widened before multiplying, since the product does not fit 32 bits: 20240315 gives
    // 20230316000000.
    return static_cast<std::int64_t>(DayKeyBefore(today, DailyHistoryFeed::kPeriodDays)) * kDailyDayDivisor;
}

std::int64_t YearBeforeTo(std::int32_t today) {
    return static_cast<std::int64_t>(DayKeyBefore(today, 1)) * kDailyDayDivisor + 235959;
}

DailyHistoryFeed::DailyHistoryFeed(QuoteStore& quotes, PriceHistoryStore& history, ClsErrorLogs& errorLogs,
                                   const Clock& clock, DailyHistoryDownloads downloads)
    : quotes_(quotes), history_(history), errorLogs_(errorLogs), clock_(clock), downloads_(std::move(downloads)) {}

void DailyHistoryFeed::Start(const QString& serverBaseUrl, std::int32_t today) {
    waiting_.clear();
    reading_.clear();
    stored_ = 0;
    today_ = today;
    if (!history_.IsOpen() || DayKeyBefore(today, 0) == 0) return;

    const std::vector<BarSpan> spans = history_.Spans(PriceHistoryStore::kDaily, YearBeforeFrom(today), YearBeforeTo(today));
    const auto ranges = quotes_.SymbolHistory();
    // Cleared first, so a symbol without stored days does not keep the range of an earlier load.
    for (SymbolHistoryInfo& info : ranges) info.Week52High = info.Week52Low = 0;
    std::vector<const BarSpan*> spanOf(ranges.size(), nullptr);
    for (const BarSpan& s : spans) {
        if (!quotes_.IsSymbol(s.ScripId)) continue;
        const auto at = static_cast<std::size_t>(s.ScripId);
        spanOf[at] = &s;
        ranges[at].Week52High = s.High;
        ranges[at].Week52Low = s.Low;
    }
    // Tested only after the ranges are set, so they are filled from stored days even without a
    // server.
    if (serverBaseUrl.isEmpty()) return;

    const std::int64_t coveredFrom = static_cast<std::int64_t>(DayKeyBefore(today, kCoveredDays)) * kDailyDayDivisor;
    const std::int64_t freshFrom = static_cast<std::int64_t>(DayKeyBefore(today, kFreshDays)) * kDailyDayDivisor;
    for (std::int32_t n = 1; n <= quotes_.SymbolCount(); ++n) {
        const SymbolRecord& s = *quotes_.SymbolAt(n);
        if (!s.SegmentEnabled || s.SegmentCode != 1 || s.MySymbol.isEmpty()) continue;
        const BarSpan* span = spanOf[static_cast<std::size_t>(n)];
        // Both ends must reach far enough: for 20240315, the first day at or before 20230520 and
        // the last at or after 20240310.
        if (span && span->FirstTime <= coveredFrom && span->LastTime >= freshFrom) continue;
        waiting_.push_back(Ask{n, s.ScripName,
                               MdlStockQuote::BuildTickDataUrl(serverBaseUrl, s.MySymbol, s.Exchange, kPeriodDays,
                                                               PriceHistoryStore::kDaily),
                               QStringLiteral("Daily history - ") + s.TradingSymbol});
    }
}

void DailyHistoryFeed::Step() {
    for (std::size_t i = 0; i < reading_.size();) {
        // A copy, because the erase below destroys the element while store still needs it.
        const Ask ask = reading_[i];
        const QString answer = downloads_.collect ? downloads_.collect(ask.url, ask.caption) : QStringLiteral("-1");
        if (!dailyAnswerIn(answer)) {
            ++i;
            continue;
        }
        // The index stays put here, as the next read slides into this position. A failed read is
        // dropped too and is not queued again before the next Start.
        reading_.erase(reading_.begin() + static_cast<std::ptrdiff_t>(i));
        if (answer != QLatin1String("-1") && store(ask, answer)) ++stored_;
    }
    while (static_cast<int>(reading_.size()) < kInFlight && !waiting_.empty()) {
        Ask ask = std::move(waiting_.front());
        waiting_.pop_front();
        // A refused read (the same address still read by another caller) is passed over.
        if (downloads_.request && downloads_.request(ask.url, ask.caption)) reading_.push_back(std::move(ask));
    }
}

bool DailyHistoryFeed::store(const Ask& ask, const QString& answer) {
    const SymbolRecord* symbol = quotes_.SymbolAt(ask.id);
    if (!symbol || symbol->ScripName != ask.scripName) return false;
    BarList parsed;
    if (!MdlStockQuote::ReadTickHistory(parsed, errorLogs_, clock_, answer)) return false;
    std::vector<PriceBar> candles;
    candles.reserve(parsed.Bars.size());
    for (std::size_t i = 1; i < parsed.Bars.size(); ++i) {
        const TickBar& t = parsed.Bars[i];
        // Keeps the cast to a 64-bit integer defined; a 14-digit time such as 20240315093000 lies
        // well below the limit.
        if (!std::isfinite(t.BarTime) || t.BarTime <= 0 || t.BarTime >= 1e15) continue;
        candles.push_back(PriceBar{static_cast<std::int64_t>(t.BarTime), t.Open, t.High, t.Low, t.Close, t.Volume});
    }
    std::vector<PriceBar> days = PriceHistoryStore::DailyFromMinutes(candles);
    const std::int64_t todayFrom = static_cast<std::int64_t>(today_) * kDailyDayDivisor;
    // Drops today and anything later: for 20240315 the cut is 20240315000000.
    std::erase_if(days, [todayFrom](const PriceBar& d) { return d.Time >= todayFrom; });
    if (days.empty()) return false;
    if (history_.StoreBars(ask.id, PriceHistoryStore::kDaily, days) < 0) {
        errorLogs_.LogFailure(clock_, QStringLiteral("DailyHistory>StoreBars>> : "), history_.lastError(), 3049);
        return false;
    }
    setRange(ask.id);
    return true;
}

void DailyHistoryFeed::setRange(std::int32_t id) {
    if (!quotes_.IsSymbol(id)) return;
    SymbolHistoryInfo& info = quotes_.SymbolHistory()[static_cast<std::size_t>(id)];
    // Uses the same window as Start, so both give the same range for the same stored days.
    const std::optional<BarSpan> span =
        history_.Span(id, PriceHistoryStore::kDaily, YearBeforeFrom(today_), YearBeforeTo(today_));
    info.Week52High = span ? span->High : 0;
    info.Week52Low = span ? span->Low : 0;
}

void UpdateWeek52Changes(QuoteStore& quotes) {
    const auto symbols = quotes.Symbols();
    const auto ranges = quotes.SymbolHistory();
    const std::size_t count = std::min(symbols.size(), ranges.size());
    for (std::size_t n = 1; n < count; ++n) {
        SymbolHistoryInfo& info = ranges[n];
        const double price = symbols[n].LastPrice;
        // A zero range means unknown, so the changes become 0 instead of the whole price.
        const bool known = price > 0 && info.Week52High > 0 && info.Week52Low > 0;
        // Price 95.5 with high 120 and low 80 gives -24.5 and 15.5. The change from the high can
        // be positive, because today's prices are not in the range.
        info.ChangeFromWeek52High = known ? basic::roundHalfEven(price - info.Week52High, 2) : 0;
        info.ChangeFromWeek52Low = known ? basic::roundHalfEven(price - info.Week52Low, 2) : 0;
    }
}

}  // namespace zentor
