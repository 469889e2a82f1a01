#pragma once

// The intraday market scanner's rules: the scan groups and their scrips (bound statements), the
// candle list, one scrip's history from the price-history store, the indicator evaluation with its
// signal rules and position state, the marks, and the alert raised once per signal.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace zentor {

namespace db {
class Database;
}
class PriceHistoryStore;
struct ScanListEntry;

// One bar of loaded history: the trading date-time as yyyymmddhhmmss, prices and volume.
struct ScanBar {
    double Date = 0;
    double Open = 0;
    double High = 0;
    double Low = 0;
    double Close = 0;
    double Volume = 0;
};

// The 14 entries of the candle list, in order.
inline constexpr const char* kScanCandles[14] = {"1 Min", "2 Min", "3 Min", "4 Min", "5 Min",  "6 Min",  "7 Min",
                                                 "8 Min", "9 Min", "10 Min", "15 Min", "20 Min", "25 Min", "30 Min"};
// The minutes of an entry; nothing for a text that is no entry.
std::optional<int> ScanCandleMinutes(const QString& entry);

// The thresholds of a rule set: the short set for a candle index of 5 or less (nothing chosen is
// -1), the long set above.
struct ScanRules {
    bool longSet = false;
    double macdBuy = 0.03;     // MACDH above this buys
    double macdSell = -0.03;   // MACDH below this sells
    double holdAdx = 32;       // hold-filter ADX (above)
    double bookDi = 40;        // DI level that books a position
};
ScanRules ScanRulesFor(int candleIndex);

enum class ScanMarkKind { Buy, Sell, BookedLong, BookedShort, LongHold, ShortHold };

struct ScanMark {
    ScanMarkKind kind = ScanMarkKind::Buy;
    int record = 0;  // 1-based record number
    double price = 0;
    QString key;   // "Buy 1", "Sell 1", "ExitLong", "ExitShort", "Exit 1"
    QString text;
};

// The values of one record that the rules read.
struct ScanInputs {
    double C = 0, H = 0, L = 0;
    double SMA = 0, TSMA = 0, WMA = 0, MACDH = 0;  // rounded to two decimals, halves away from zero
    double ADX = 0, DIPlus = 0, DIMinus = 0;
};

// What an alert shows: the popup's colour and message, the signal log's description.
struct ScanAlert {
    std::uint32_t popupColour = 0;
    QString popupMessage;
    QString logDescription;
};

class MarketScanner {
public:
    static constexpr int kMinimumRecords = 50;
    static constexpr int kHistoryBars = 2000;  // the newest minutes a scan loads

    // The window's state; it lasts as long as the window and carries over between scans.
    QString ScanScrip;
    QString ScanState;  // "", "UP", "DOWN", "LongVolatility", "ShortVolatility"
    QString SignalKind;  // "BUY", "SELL", "VOLATIL"
    QString SignalBar;   // the record number of the last signal
    QString AlertedBar;  // the time (yyyymmddhhmmss) of the bar of the last alert raised
    QString AlertedKind;

    const std::vector<ScanBar>& Bars() const { return bars_; }
    void SetBars(std::vector<ScanBar> bars) { bars_ = std::move(bars); }

    // The newest intraday minutes of a scrip (oldest first); false when it has none, which leaves
    // no bars.
    bool LoadData(PriceHistoryStore& history, std::int32_t scripId, const QString& scripName);

    // One record's step of the rules; appends the marks it places and moves the state.
    void Evaluate(int record, const ScanInputs& in, const ScanRules& rules, std::vector<ScanMark>& marks);

    // The evaluation over the loaded bars (only the newest with newestOnly); nothing with fewer
    // than kMinimumRecords bars. The marks placed, oldest first.
    std::vector<ScanMark> ScanSignals(bool newestOnly, int candleIndex);

    // The alert of the last signal when it falls on the newest record and differs (the bar's time
    // or the kind) from the last alert raised; the last alert then becomes it. `timeText` is the server time.
    std::optional<ScanAlert> RaiseScanAlert(const QString& timeText);

private:
    std::vector<ScanBar> bars_;
};

// The scan groups: GroupName of every Group_Master row in name order.
QStringList ScanGroups(db::Database& masterDb);
// The scrips of the saved stock list of a group's name, each (id, name) once; nothing when the
// statement fails.
std::vector<ScanListEntry> ScanGroupScrips(db::Database& masterDb, const QString& groupName, bool* ok = nullptr);

// Two decimals, halves away from zero.
double RoundAway2(double value);

}  // namespace zentor
