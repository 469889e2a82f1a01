/*
 * Keeps price bars in a database file, keyed by scrip number, interval and time, and reads them
 * back as ranges, newest bars or summaries. Open must succeed first: on a closed store the reads
 * give empty results, while the writers return -1 and leave the reason in error_. Each writer
 * works in one transaction, and bars go in through a shared insert step that skips unusable ones
 * and replaces a bar with the same key. StoreCandleLists turns in-memory minute lists into minute
 * and daily rows, with marks_ remembering how far each list was written.
 */
#include "marketdata/PriceHistoryStore.h"

#include "marketdata/QuoteStore.h"
#include "platform/DataRoot.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <set>

namespace zentor {

namespace {

// The key allows one bar per scrip, interval and time. WITHOUT ROWID stores the rows in key order,
// so the bars of one scrip and interval lie together by time for the range reads.
const QString kCreateBars = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS PriceBars (ScripId INTEGER NOT NULL, Interval INTEGER NOT NULL, "
    "BarTime INTEGER NOT NULL, Open REAL NOT NULL, High REAL NOT NULL, Low REAL NOT NULL, "
    "Close REAL NOT NULL, Volume INTEGER NOT NULL, PRIMARY KEY (ScripId, Interval, BarTime)) WITHOUT ROWID");
const QString kCreateScrips =
    QStringLiteral("CREATE TABLE IF NOT EXISTS History_Scrip (ScripId INTEGER PRIMARY KEY, ScripName TEXT NOT NULL)");
const QString kInsertBar = QStringLiteral(
    "INSERT OR REPLACE INTO PriceBars (ScripId, Interval, BarTime, Open, High, Low, Close, Volume) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");

constexpr std::int64_t kDayDivisor = 1000000;  // yyyymmddhhmmss / this = yyyymmdd

// SQLite binds NaN as NULL, which the NOT NULL columns refuse, so one such bar would fail its
// whole batch.
bool usable(const PriceBar& bar) {
    return bar.Time > 0 && std::isfinite(bar.Open) && std::isfinite(bar.High) && std::isfinite(bar.Low) &&
           std::isfinite(bar.Close);
}

PriceBar fromTick(const TickBar& t) {
    PriceBar b;
    // The range test precedes the cast because converting NaN or an out-of-range double to an
    // integer is undefined. Fourteen-digit times lie below 1e15; a time that fails gets 0, which
    // usable() rejects.
    b.Time = std::isfinite(t.BarTime) && t.BarTime > 0 && t.BarTime < 1e15 ? static_cast<std::int64_t>(t.BarTime) : 0;
    b.Open = t.Open;
    b.High = t.High;
    b.Low = t.Low;
    b.Close = t.Close;
    b.Volume = t.Volume;
    return b;
}

// Columns are read by position, so a caller's SELECT must give BarTime, Open, High, Low, Close,
// Volume in that order.
std::vector<PriceBar> readRows(QSqlQuery& query) {
    std::vector<PriceBar> bars;
    while (query.next()) {
        PriceBar b;
        b.Time = query.value(0).toLongLong();
        b.Open = query.value(1).toDouble();
        b.High = query.value(2).toDouble();
        b.Low = query.value(3).toDouble();
        b.Close = query.value(4).toDouble();
        b.Volume = query.value(5).toLongLong();
        bars.push_back(b);
    }
    return bars;
}

// The spans of the bars of one interval within a span of times, by scrip; the inner selection
// takes the scrip's own condition (or none) where "%1" stands.
QString priceHistorySpanQuery(const QString& scripCondition) {
    // The join fetches the Open of the earliest bar, which the grouping cannot give; the primary
    // key makes it match one row per scrip. Bars with open, high, low of 100, 103, 99 and then
    // 101, 106, 100 give Bars 2, Open 100, High 106, Low 99.
    return QStringLiteral(
               "SELECT g.ScripId, g.Bars, g.FirstTime, g.LastTime, b.Open, g.High, g.Low FROM "
               "(SELECT ScripId, COUNT(*) AS Bars, MIN(BarTime) AS FirstTime, MAX(BarTime) AS LastTime, "
               "MAX(High) AS High, MIN(Low) AS Low FROM PriceBars WHERE Interval = ? AND BarTime >= ? AND "
               "BarTime <= ? %1 GROUP BY ScripId) g "
               "JOIN PriceBars b ON b.ScripId = g.ScripId AND b.Interval = ? AND b.BarTime = g.FirstTime "
               "ORDER BY g.ScripId")
        .arg(scripCondition);
}

std::vector<BarSpan> priceHistoryReadSpans(QSqlQuery& query) {
    std::vector<BarSpan> spans;
    while (query.next()) {
        BarSpan s;
        s.ScripId = query.value(0).toInt();
        s.Count = query.value(1).toInt();
        s.FirstTime = query.value(2).toLongLong();
        s.LastTime = query.value(3).toLongLong();
        s.FirstOpen = query.value(4).toDouble();
        s.High = query.value(5).toDouble();
        s.Low = query.value(6).toDouble();
        if (s.Count > 0) spans.push_back(s);
    }
    return spans;
}

}  // namespace

QString PriceHistoryStore::DefaultPath(const DataRoot& root) {
    return root.dataDir() + QStringLiteral("/PriceHistory.db");
}

// The false lets bool methods record an error and leave in one step; in `fail(...), -1` the comma
// drops it and yields -1.
bool PriceHistoryStore::fail(const QString& text) {
    error_ = text;
    return false;
}

bool PriceHistoryStore::Open(const QString& path) {
    error_.clear();
    // The marks tell what went into the file opened before, so they cannot hold for this one.
    marks_.clear();
    if (!db_.open(path, db::OpenMode::CreateIfMissing)) return fail(db_.lastError());
    if (!db_.exec(kCreateBars) || !db_.exec(kCreateScrips)) {
        const QString why = db_.lastError();
        db_.close();
        return fail(why);
    }
    return true;
}

void PriceHistoryStore::Close() {
    db_.close();
    marks_.clear();
}

// Needs a transaction held by the caller, so that several calls commit together. `written` is
// added to, not reset, which lets StoreCandleLists total the minutes of many lists.
bool PriceHistoryStore::storeBarsNoTransaction(std::int32_t scripId, std::int32_t interval,
                                               std::span<const PriceBar> bars, int& written) {
    std::optional<QSqlQuery> insert = db_.prepare(kInsertBar);
    if (!insert) return fail(db_.lastError());
    for (const PriceBar& b : bars) {
        if (!usable(b)) continue;
        if (!db_.execPrepared(*insert, {scripId, interval, static_cast<qlonglong>(b.Time), b.Open, b.High, b.Low,
                                        b.Close, static_cast<qlonglong>(b.Volume)}))
            return fail(db_.lastError());
        ++written;
    }
    return true;
}

// Gives the number of usable bars stored, which may be 0, or -1 on failure.
int PriceHistoryStore::StoreBars(std::int32_t scripId, std::int32_t interval, std::span<const PriceBar> bars) {
    if (!db_.isOpen()) return fail(QStringLiteral("the price history is not open")), -1;
    db::Transaction transaction(db_);
    if (!transaction.started()) return fail(db_.lastError()), -1;
    int written = 0;
    if (!storeBarsNoTransaction(scripId, interval, bars, written)) return -1;
    if (!transaction.commit()) return fail(db_.lastError()), -1;
    return written;
}

std::vector<PriceBar> PriceHistoryStore::ReadBars(std::int32_t scripId, std::int32_t interval, std::int64_t from,
                                                  std::int64_t to) {
    if (!db_.isOpen()) return {};
    QSqlQuery query = db_.run(
        QStringLiteral("SELECT BarTime, Open, High, Low, Close, Volume FROM PriceBars "
                       "WHERE ScripId = ? AND Interval = ? AND BarTime >= ? AND BarTime <= ? ORDER BY BarTime"),
        {scripId, interval, static_cast<qlonglong>(from), static_cast<qlonglong>(to)});
    return readRows(query);
}

std::vector<PriceBar> PriceHistoryStore::ReadLastBars(std::int32_t scripId, std::int32_t interval, int count) {
    if (!db_.isOpen() || count <= 0) return {};
    // Descending order makes LIMIT pick the newest bars, which are then turned oldest first: for
    // times 1 to 4 and a count of 2, the query gives 4, 3 and the method 3, 4.
    QSqlQuery query = db_.run(
        QStringLiteral("SELECT BarTime, Open, High, Low, Close, Volume FROM PriceBars "
                       "WHERE ScripId = ? AND Interval = ? ORDER BY BarTime DESC LIMIT ?"),
        {scripId, interval, count});
    std::vector<PriceBar> bars = readRows(query);
    std::reverse(bars.begin(), bars.end());
    return bars;
}

std::optional<PriceBar> PriceHistoryStore::LastBar(std::int32_t scripId, std::int32_t interval) {
    std::vector<PriceBar> bars = ReadLastBars(scripId, interval, 1);
    if (bars.empty()) return std::nullopt;
    return bars.front();
}

// The bound is strict: a bar at `before` itself is not returned.
std::optional<PriceBar> PriceHistoryStore::LastBarBefore(std::int32_t scripId, std::int32_t interval,
                                                         std::int64_t before) {
    if (!db_.isOpen()) return std::nullopt;
    QSqlQuery query = db_.run(
        QStringLiteral("SELECT BarTime, Open, High, Low, Close, Volume FROM PriceBars "
                       "WHERE ScripId = ? AND Interval = ? AND BarTime < ? ORDER BY BarTime DESC LIMIT 1"),
        {scripId, interval, static_cast<qlonglong>(before)});
    std::vector<PriceBar> bars = readRows(query);
    if (bars.empty()) return std::nullopt;
    return bars.front();
}

std::optional<BarSpan> PriceHistoryStore::Span(std::int32_t scripId, std::int32_t interval, std::int64_t from,
                                               std::int64_t to) {
    if (!db_.isOpen()) return std::nullopt;
    // The values follow the order of the placeholders: the scrip's condition stands inside the
    // inner selection, and the join asks for the interval again.
    QSqlQuery query = db_.run(priceHistorySpanQuery(QStringLiteral("AND ScripId = ?")),
                              {interval, static_cast<qlonglong>(from), static_cast<qlonglong>(to), scripId, interval});
    std::vector<BarSpan> spans = priceHistoryReadSpans(query);
    if (spans.empty()) return std::nullopt;
    return spans.front();
}

std::vector<BarSpan> PriceHistoryStore::Spans(std::int32_t interval, std::int64_t from, std::int64_t to) {
    if (!db_.isOpen()) return {};
    QSqlQuery query =
        db_.run(priceHistorySpanQuery(QString()), {interval, static_cast<qlonglong>(from), static_cast<qlonglong>(to), interval});
    return priceHistoryReadSpans(query);
}

// Stored bars stay only while a number keeps its name. With 1=A and 2=B on file and 1=A, 2=C, 3=D
// in the store, 1 is skipped, 2 loses its bars and is bound to C, 3 is just bound, and the result
// is 1: scrips dropped, not bars.
int PriceHistoryStore::SyncScripNames(const QuoteStore& store) {
    if (!db_.isOpen()) return fail(QStringLiteral("the price history is not open")), -1;
    QHash<qlonglong, QString> known;
    {
        QSqlQuery query = db_.run(QStringLiteral("SELECT ScripId, ScripName FROM History_Scrip"));
        while (query.next()) known.insert(query.value(0).toLongLong(), query.value(1).toString());
    }
    db::Transaction transaction(db_);
    if (!transaction.started()) return fail(db_.lastError()), -1;
    std::optional<QSqlQuery> drop = db_.prepare(QStringLiteral("DELETE FROM PriceBars WHERE ScripId = ?"));
    std::optional<QSqlQuery> bind =
        db_.prepare(QStringLiteral("INSERT OR REPLACE INTO History_Scrip (ScripId, ScripName) VALUES (?, ?)"));
    if (!drop || !bind) return fail(db_.lastError()), -1;
    int dropped = 0;
    const auto symbols = store.Symbols();
    for (std::int32_t n = 1; n <= store.SymbolCount(); ++n) {
        const QString& name = symbols[static_cast<std::size_t>(n)].ScripName;
        const auto found = known.constFind(n);
        if (found != known.cend() && *found == name) continue;
        if (found != known.cend()) {
            if (!db_.execPrepared(*drop, {n})) return fail(db_.lastError()), -1;
            ++dropped;
        }
        if (!db_.execPrepared(*bind, {n, name})) return fail(db_.lastError()), -1;
    }
    if (!transaction.commit()) return fail(db_.lastError()), -1;
    return dropped;
}

// The minutes must be in time order, since a day takes its Open from its first minute and its
// Close from its last. Minutes of 100, 102, 99, 101 with volume 10 and 101, 104, 100, 103 with
// volume 5 give a day of 100, 104, 99, 103 with volume 15.
std::vector<PriceBar> PriceHistoryStore::DailyFromMinutes(std::span<const PriceBar> minutes) {
    std::vector<PriceBar> days;
    std::int64_t day = -1;
    for (const PriceBar& m : minutes) {
        if (!usable(m)) continue;
        const std::int64_t date = m.Time / kDayDivisor;
        if (date != day) {
            day = date;
            PriceBar& d = days.emplace_back(m);
            // The time part becomes zeros, so a date has one daily key, and storing its bar again
            // replaces the earlier one.
            d.Time = date * kDayDivisor;
            continue;
        }
        PriceBar& d = days.back();
        d.High = std::max(d.High, m.High);
        d.Low = std::min(d.Low, m.Low);
        d.Close = m.Close;
        d.Volume += m.Volume;
    }
    return days;
}

int PriceHistoryStore::StoreCandleLists(const QuoteStore& store) {
    if (!db_.isOpen()) return fail(QStringLiteral("the price history is not open")), -1;
    const auto lists = store.SymbolBars();
    // A changed number of lists clears every mark, so all lists are written again from their first
    // bar.
    if (marks_.size() != lists.size()) marks_.assign(lists.size(), ListMark{});
    db::Transaction transaction(db_);
    if (!transaction.started()) return fail(db_.lastError()), -1;
    // Progress is noted in a copy, so a failure on the way leaves marks_ as it was and the next
    // call tries the same bars again.
    std::vector<ListMark> next = marks_;
    int written = 0;
    std::vector<PriceBar> minutes;
    for (std::size_t n = 1; n < lists.size(); ++n) {
        const std::vector<TickBar>& bars = lists[n].Bars;
        if (bars.size() < 2) continue;  // element 0 is never a bar
        ListMark& mark = next[n];
        const double first = bars[1].BarTime;
        std::size_t from = 1;
        // Writing resumes only if the list still starts with the same bar and has not shrunk;
        // otherwise it restarts at 1. With a mark of 4 and a list now of size 6, elements 4 and 5
        // are written.
        if (mark.FirstTime == first && mark.Written <= bars.size()) from = std::max<std::size_t>(mark.Written, 1);
        if (from >= bars.size()) continue;

        minutes.clear();
        for (std::size_t i = from; i < bars.size(); ++i) minutes.push_back(fromTick(bars[i]));
        const auto id = static_cast<std::int32_t>(n);
        if (!storeBarsNoTransaction(id, kIntraday, minutes, written)) return -1;

        // The dates the new minutes touch get their daily bar from all of that date's minutes.
        std::set<std::int64_t> dates;
        for (const PriceBar& m : minutes)
            if (usable(m)) dates.insert(m.Time / kDayDivisor);
        // A daily row is replaced whole, so building it from the new minutes alone would lose the
        // Open, range and volume of the earlier ones.
        std::vector<PriceBar> ofDates;
        for (std::size_t i = 1; i < bars.size(); ++i) {
            const PriceBar m = fromTick(bars[i]);
            if (usable(m) && dates.count(m.Time / kDayDivisor)) ofDates.push_back(m);
        }
        const std::vector<PriceBar> days = DailyFromMinutes(ofDates);
        // Daily bars get a count of their own, which keeps the result to minute bars.
        int dayCount = 0;
        if (!storeBarsNoTransaction(id, kDaily, days, dayCount)) return -1;
        mark.FirstTime = first;
        mark.Written = bars.size();
    }
    if (!transaction.commit()) return fail(db_.lastError()), -1;
    // Taken over only after the commit, so the marks never run ahead of the file.
    marks_ = std::move(next);
    return written;
}

}  // namespace zentor
