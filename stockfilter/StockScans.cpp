/*
 * Judges a list of scrips by one of five price tests and keeps the hits in TMP_STOCKS, from where
 * they are read back in sorted order. RunScan empties the table, turns each listed name into an
 * id, reads that id's bars and hands them to a judging function. The judging functions touch
 * neither the database nor the history: they return a ScripVerdict, whose failures RunScan reports
 * and whose rows it inserts. ReadScanResult belongs after RunScan, because the table is how the
 * hits pass from one to the other.
 */
#include "stockfilter/StockScans.h"

#include "marketdata/PriceHistoryStore.h"
#include "platform/Basic.h"
#include "platform/db/Database.h"

#include <QSqlQuery>
#include <QVariant>
#include <algorithm>

namespace zentor::stockfilter {

namespace {

ScanFailure scanDivisionByZero() { return {kErrDivisionByZero, QStringLiteral("Division by zero")}; }

// The value of a "########0.00" text, as the scans store their formatted figures.
double scanFixedValue(double value) { return FixedTwo(value).toDouble(); }

// An empty optional is bound as a typed null, so the table holds NULL rather than 0; scanColumn
// turns that NULL back into an empty optional.
QVariant scanOptional(const std::optional<double>& value) {
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<double>());
}

std::optional<double> scanColumn(const QSqlQuery& query, int column) {
    const QVariant value = query.value(column);
    if (value.isNull()) return std::nullopt;
    return value.toDouble();
}

// The Stock_Name ID (the symbol number the price history is kept by) of a scrip name; 0 when the
// master has no such scrip.
std::int32_t scanScripId(db::Database& masterDb, const QString& scripName, std::optional<ScanFailure>& failure) {
    // Where a name occurs more than once in the master, the lowest ID wins, so repeated scans read
    // the same history.
    const QVariant id =
        masterDb.scalar(QStringLiteral("SELECT ID FROM Stock_Name WHERE ScripName = ? ORDER BY ID LIMIT 1"), {scripName});
    // An invalid id means either no such row or a failed statement. Only the second fills
    // `failure`; the caller gets 0 both times and tells them apart by it.
    if (!id.isValid() && masterDb.lastErrorKind() != db::ErrorKind::None)
        failure = ScanFailure{kErrDatabase, masterDb.lastError()};
    return id.isValid() ? id.toInt() : 0;
}

bool writeScanRow(db::Database& masterDb, const ScanRow& row) {
    return masterDb.exec(QStringLiteral("INSERT INTO TMP_STOCKS (ScripName, ChangePrc, ChangeRs, Close_Price, "
                                        "Open_Price, High_Price, Low_Price, Prve_Close) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                         {row.ScripName, row.ChangePrc, row.ChangeRs, row.Close_Price, scanOptional(row.Open_Price),
                          scanOptional(row.High_Price), scanOptional(row.Low_Price), scanOptional(row.Prve_Close)});
}

// The last close against the first of the bars read: rounded to `rsDecimals` in rupees, to two in
// percent. Nothing (with the failure) when the first close is 0.
std::optional<ScanRow> scanChangeRow(std::span<const PriceBar> bars, int rsDecimals, const QString& scripName,
                                     ScripVerdict& verdict) {
    // Needs at least one bar, since front() and back() of an empty span are undefined; both
    // callers return earlier when there is none.
    const double first = bars.front().Close;
    const double last = bars.back().Close;
    if (first == 0) {
        verdict.failures.push_back(scanDivisionByZero());
        return std::nullopt;
    }
    ScanRow row;
    row.ScripName = scripName;
    row.ChangeRs = basic::roundHalfEven(last - first, rsDecimals);
    // Taken from the unrounded difference. Closes of 200 and then 205 give 5 rupees and 5 / 200 *
    // 100 = 2.5 percent.
    row.ChangePrc = basic::roundHalfEven((last - first) / first * 100, 2);
    row.Close_Price = last;
    return row;
}

// The error margin of an open-high or open-low test; nothing (the test is not taken) for a unit
// other than "Rs" or "%", or a rupee margin that is no number.
std::optional<double> scanMargin(const QString& unit, const QString& text, double open, ScripVerdict& verdict) {
    if (unit == QLatin1String("Rs")) {
        const std::optional<double> number = basic::strictNumber(text.trimmed());
        if (!number) {
            verdict.failures.push_back({kErrTypeMismatch, QStringLiteral("Type mismatch")});
            return std::nullopt;
        }
        return basic::roundHalfEven(*number);
    }
    // The percentage is of the open and comes back in rupees: an open of 400 with "0.5" gives a
    // margin of 2. Unlike the rupee branch, no failure is reported here for the text.
    if (unit == QLatin1String("%")) return open / 100 * basic::leadingNumber(text);
    return std::nullopt;
}

}  // namespace

ScripVerdict ScanHighLow(bool high, std::span<const PriceBar> bars, double tolerated, const QString& scripName) {
    ScripVerdict verdict;
    if (bars.size() < 2) return verdict;  // no step to judge
    int misses = 0;
    for (std::size_t i = 1; i < bars.size(); ++i) {
        const double previous = bars[i - 1].Close;
        const double current = bars[i].Close;
        if (high ? previous < current : previous > current) continue;
        ++misses;
        // For HIGH with 2 tolerated, the closes 10, 11, 11, 12, 11, 13 miss at the second 11 and
        // at the fall from 12, and still pass. A third miss would end the test with no row.
        if (tolerated == 0 || misses > tolerated) return verdict;
    }
    // The rupee change keeps two decimals for a rising scan and three for a falling one. A first
    // close of 0 leaves a failure in the verdict and no row.
    if (std::optional<ScanRow> row = scanChangeRow(bars, high ? 2 : 3, scripName, verdict))
        verdict.rows.push_back(std::move(*row));
    return verdict;
}

ScripVerdict ScanPrice(std::span<const PriceBar> bars, double low, double high, const QString& scripName) {
    ScripVerdict verdict;
    if (bars.empty()) return verdict;
    const double last = bars.back().Close;
    if (last < low || last > high) return verdict;
    // The change is measured from the first bar of the span. RunScan passes the whole daily
    // history here, so it is the change since the oldest bar, not since the day before.
    if (std::optional<ScanRow> row = scanChangeRow(bars, 2, scripName, verdict)) verdict.rows.push_back(std::move(*row));
    return verdict;
}

ScripVerdict ScanChange(std::span<const PriceBar> bars, const QString& unit, double rate, const QString& scripName) {
    ScripVerdict verdict;
    const bool rupees = unit == QLatin1String("Rs");
    // Also guards the code below: with no bars, sum / count would divide by zero and back() would
    // be undefined.
    if (bars.empty() || (!rupees && unit != QLatin1String("%"))) return verdict;
    double sum = 0;
    int count = 0;
    for (const PriceBar& bar : bars) {
        // Rounded before it is compared, so a range of 4.996 counts as 5.00 and meets a rate of 5.
        const double range = basic::roundHalfEven(bar.High - bar.Low, 2);
        double measure = range;
        if (!rupees) {
            if (bar.Close == 0) {
                verdict.failures.push_back(scanDivisionByZero());
                return verdict;
            }
            measure = basic::roundHalfEven(range / bar.Close * 100, 2);
        }
        // One day under the rate rejects the scrip, and a rate of 0 lets no scrip pass.
        if (rate == 0 || measure < rate) return verdict;
        // Adds rupee ranges in both units. Ranges of 4 and 6 with a last close of 200 give
        // ChangeRs 5 and ChangePrc 2.5.
        sum += range;
        ++count;
    }
    const double last = bars.back().Close;
    const double average = scanFixedValue(sum / count);
    // Matters for "Rs", where the loop does not look at the close; with "%" a zero close has
    // already returned.
    if (last == 0) {
        verdict.failures.push_back(scanDivisionByZero());
        return verdict;
    }
    ScanRow row;
    row.ScripName = scripName;
    row.ChangeRs = average;
    row.ChangePrc = scanFixedValue(average / last * 100);
    row.Close_Price = last;
    verdict.rows.push_back(std::move(row));
    return verdict;
}

ScripVerdict ScanOpenHighLow(std::optional<double> previousClose, std::span<const PriceBar> period,
                             const ScanSettings& settings, const QString& tableName) {
    ScripVerdict verdict;
    // A scrip with no earlier close or no bars in the period is passed over without a row and
    // without a failure.
    if (!previousClose || period.empty()) return verdict;
    const double previous = *previousClose;
    if (previous == 0) {
        verdict.failures.push_back(scanDivisionByZero());
        return verdict;
    }
    const double open = period.front().Open;
    const double last = period.back().Close;
    double high = period.front().High;
    double low = period.front().Low;
    for (const PriceBar& bar : period) {
        high = std::max(high, bar.High);
        low = std::min(low, bar.Low);
    }
    ScanRow row;
    row.ScripName = tableName;
    row.ChangePrc = scanFixedValue((last - previous) / previous * 100);
    row.ChangeRs = scanFixedValue(last - previous);
    row.Open_Price = open;
    row.High_Price = high;
    row.Low_Price = low;
    row.Close_Price = last;
    row.Prve_Close = previous;

    // Reached only once scanMargin has accepted the unit, so whatever is not "Rs" is "%" here.
    const auto gapIn = [&](const QString& unit) {
        return unit == QLatin1String("Rs") ? basic::roundHalfEven(open - previous, 2)
                                           : basic::roundHalfEven((open - previous) / previous * 100, 2);
    };
    if (const std::optional<double> margin = scanMargin(settings.ohUnit, settings.ohError, open, verdict)) {
        // An open of 200 with a 0.5 percent error has a margin of 1, so a high of 200.8 still
        // counts as the open. From a previous close of 196 the gap is 2.04 percent, which meets a
        // scan value of 2.
        if (high - *margin <= open && gapIn(settings.ohUnit) >= settings.scanValue) verdict.rows.push_back(row);
    }
    if (const std::optional<double> margin = scanMargin(settings.olUnit, settings.olError, open, verdict)) {
        // The limit is held as a positive number and negated here: with 2, the open must lie at
        // least 2 below the previous close.
        if (low + *margin >= open && gapIn(settings.olUnit) <= -settings.scanValueOL) verdict.rows.push_back(row);
    }
    return verdict;
}

std::int64_t StampOf(dt::OleDate value, bool dateOnly) {
    return dt::formatStamp(dateOnly ? dt::datePart(value) : value).toLongLong();
}

QString GetDBScripName(db::Database& masterDb, const QString& scripName) {
    QSqlQuery query = masterDb.run(QStringLiteral("SELECT DBScripName FROM Stock_Code WHERE ScripName = ?"), {scripName});
    // A failed statement gives an empty name, while a scrip with no row keeps its own; RunScan
    // passes either on to the id lookup.
    if (!query.isActive()) return {};
    if (!query.next()) return scripName;
    return query.value(0).toString();
}

void RunScan(db::Database& masterDb, PriceHistoryStore& history, std::span<const QString> list,
             const ScanSettings& settings, const ScanProgress& report) {
    const auto fail = [&report](const ScanFailure& failure) {
        if (report.failure) report.failure(failure);
    };
    if (!masterDb.exec(QStringLiteral("DELETE FROM TMP_STOCKS"))) fail({kErrDatabase, masterDb.lastError()});
    const bool openHighLow = settings.scanType == QLatin1String("OHOL");
    const std::int64_t startDay = StampOf(settings.start, true);
    const std::int64_t endDay = StampOf(settings.end, true);
    // With four scrips the reports run from 0 of 5 to 3 of 5, as each is sent before its scrip is
    // judged.
    const int total = static_cast<int>(list.size()) + 1;
    int done = 0;
    for (const QString& listed : list) {
        const QString table = openHighLow ? GetDBScripName(masterDb, listed) : listed;
        if (report.progress) report.progress(done, total);
        ++done;
        std::optional<ScanFailure> lookupFailure;
        const std::int32_t id = scanScripId(masterDb, table, lookupFailure);
        if (id == 0) {
            // A scrip that cannot be resolved is reported and skipped, and the rest of the list is
            // still scanned.
            fail(lookupFailure.value_or(
                ScanFailure{kErrNoHistory, QStringLiteral("The price history has no scrip named '%1'.").arg(table)}));
            continue;
        }
        ScripVerdict verdict;
        if (openHighLow) {
            std::optional<double> previousClose;
            if (const std::optional<PriceBar> bar = history.LastBarBefore(id, PriceHistoryStore::kDaily, startDay))
                previousClose = bar->Close;
            const std::vector<PriceBar> period = history.ReadBars(id, PriceHistoryStore::kIntraday,
                                                                  StampOf(settings.start, false), StampOf(settings.end, false));
            verdict = ScanOpenHighLow(previousClose, period, settings, table);
        } else if (settings.scanType == QLatin1String("PRICE")) {
            // The start and end of the settings play no part in PRICE. The vector returned by
            // ReadBars lives until the call ends, so the span over it stays valid.
            verdict = ScanPrice(history.ReadBars(id, PriceHistoryStore::kDaily), settings.scanValue, settings.priceTo, table);
        } else {
            const std::vector<PriceBar> bars = history.ReadBars(id, PriceHistoryStore::kDaily, startDay, endDay);
            if (settings.scanType == QLatin1String("CHANGE")) {
                verdict = ScanChange(bars, settings.changeUnit, settings.scanValue, table);
            } else {
                // The last branch takes any remaining scan type as LOW, since only "HIGH" makes
                // the flag true.
                verdict = ScanHighLow(settings.scanType == QLatin1String("HIGH"), bars, settings.scanValue, table);
            }
        }
        // A verdict can hold both: an open-high margin that is no number leaves a failure, while
        // the open-low test may still add its row.
        for (const ScanFailure& failure : verdict.failures) fail(failure);
        for (const ScanRow& row : verdict.rows)
            if (!writeScanRow(masterDb, row)) fail({kErrDatabase, masterDb.lastError()});
    }
}

std::optional<std::vector<ScanRow>> ReadScanResult(db::Database& masterDb) {
    QSqlQuery query = masterDb.run(
        QStringLiteral("SELECT ScripName, ChangePrc, ChangeRs, Close_Price, Open_Price, High_Price, Low_Price, "
                       "Prve_Close FROM TMP_STOCKS ORDER BY ChangeRs DESC, rowid"));
    // Nothing is returned for a failed read and an empty vector for a scan without hits, so
    // callers can tell the two apart.
    if (!query.isActive()) return std::nullopt;
    std::vector<ScanRow> rows;
    while (query.next()) {
        ScanRow row;
        row.ScripName = query.value(0).toString();
        row.ChangePrc = query.value(1).toDouble();
        row.ChangeRs = query.value(2).toDouble();
        row.Close_Price = query.value(3).toDouble();
        row.Open_Price = scanColumn(query, 4);
        row.High_Price = scanColumn(query, 5);
        row.Low_Price = scanColumn(query, 6);
        row.Prve_Close = scanColumn(query, 7);
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace zentor::stockfilter
