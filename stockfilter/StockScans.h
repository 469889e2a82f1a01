#pragma once

// The end-of-day scans of the stock filter over the one price-history store (by scrip id): HIGH
// (closes rising row over row), LOW (falling), PRICE (the latest close inside a range), CHANGE
// (every day range at least a rate) on the daily bars, and OHOL (the period's first open equal to
// its high or low, against the previous close) on the minute bars of the opening hour.
//
// Each scrip is judged on its own bars alone: no verdict is carried from one scrip to the next. A
// scan empties TMP_STOCKS and writes one row for each hit (the OH-OL scan one per test passed);
// every value is bound, scrip names included.

#include "platform/DateTime.h"
#include "stockfilter/StockFilterRules.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace zentor {

struct PriceBar;
class PriceHistoryStore;
namespace db {
class Database;
}

namespace stockfilter {

// A failure the window shows in its box titled "Error Number " and the number.
struct ScanFailure {
    int number = 0;
    QString description;
};
inline constexpr int kErrDivisionByZero = 11;
inline constexpr int kErrTypeMismatch = 13;
inline constexpr int kErrNoHistory = 3078;  // the scrip's history cannot be found
inline constexpr int kErrDatabase = 3000;   // a statement of the master database failed

// What Search stored and the texts the scans read while they run.
struct ScanSettings {
    QString scanType;  // "HIGH", "LOW", "PRICE", "CHANGE", "OHOL"
    double scanValue = 0;
    double scanValueOL = 0;
    double priceTo = 0;
    QString changeUnit;  // "%" or "Rs"
    QString ohUnit;
    QString olUnit;
    QString ohError;  // TxtOHErr
    QString olError;  // TxtOLErr
    dt::OleDate start = 0;
    dt::OleDate end = 0;
};

// The verdict of one scrip: its rows (none when it fails) and the failures to report.
struct ScripVerdict {
    std::vector<ScanRow> rows;
    std::vector<ScanFailure> failures;
};

// HIGH and LOW over the period's daily bars, oldest first: every step a rise (a fall), apart from
// at most `tolerated` misses; equal closes are a miss. A scrip needs two bars to be judged.
ScripVerdict ScanHighLow(bool high, std::span<const PriceBar> bars, double tolerated, const QString& scripName);
// PRICE over the whole daily history: the latest close within [low, high].
ScripVerdict ScanPrice(std::span<const PriceBar> bars, double low, double high, const QString& scripName);
// CHANGE over the period's daily bars: every day range (rupees with "Rs", percent of the close with
// "%") at least the rate; the rows of another unit are not tested, so the scrip does not pass.
ScripVerdict ScanChange(std::span<const PriceBar> bars, const QString& unit, double rate, const QString& scripName);
// OHOL: the previous close (the last bar before the start day) against the period's minute bars;
// the open-high test and then the open-low test, each writing its own row.
ScripVerdict ScanOpenHighLow(std::optional<double> previousClose, std::span<const PriceBar> period,
                             const ScanSettings& settings, const QString& tableName);

// yyyymmddhhmmss of a date and time; the date alone at midnight with `dateOnly`.
std::int64_t StampOf(dt::OleDate value, bool dateOnly);

struct ScanProgress {
    // Before each scrip: the scrips done and the list's row count plus one.
    std::function<void(int done, int total)> progress;
    std::function<void(const ScanFailure&)> failure;
};

// The whole scan of a list: TMP_STOCKS emptied, each scrip read from the history and judged, each
// hit written. The list holds the scrip names in name order.
void RunScan(db::Database& masterDb, PriceHistoryStore& history, std::span<const QString> list,
             const ScanSettings& settings, const ScanProgress& report);

// The table name of a scrip in Stock_Code (DBScripName), else the scrip's own name.
QString GetDBScripName(db::Database& masterDb, const QString& scripName);

// The rows of the last scan, the largest rupee change first (rows of equal change in the order
// they were written); nothing when TMP_STOCKS cannot be read.
std::optional<std::vector<ScanRow>> ReadScanResult(db::Database& masterDb);

}  // namespace stockfilter
}  // namespace zentor
