#pragma once

// The stock filter window's rules without widgets: the five tabs and their scans, the period rule
// that fills the From/To pickers, the checks of Search, the unit labels and the tooltips of the
// "OH-OL Stock" tab, and what the result grid shows for a row of the last scan.

#include "platform/DateTime.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

namespace zentor::stockfilter {

// The tabs of SSTab_FilterStock, by index.
enum Tab : int { kIncrease = 0, kDecrease = 1, kPriceBase = 2, kPriceChanges = 3, kOpenHighLow = 4 };
inline constexpr int kTabCount = 5;

// Captions as the tabs show them (the third with its leading blank).
inline constexpr std::array<const char*, kTabCount> kTabCaptions = {"Increase Stocks", "Decrease Stock",
                                                                    " Price Base Stock", "Price Changes",
                                                                    "OH-OL Stock"};
// The scan of each tab, as ScanType names it.
inline constexpr std::array<const char*, kTabCount> kScanTypes = {"HIGH", "LOW", "PRICE", "CHANGE", "OHOL"};

// The entries of ComDayFilter, index 0 to 20.
inline constexpr std::array<const char*, 21> kPeriods = {
    "5 Min",  "10 Min", "15 Min", "20 Min", "25 Min",  "30 Min",     "45 Min",    "1 Hour",   "2 Hour",   "3 Hour",   "4 Hour",
    "5 Hour", "6 Hour", "1 Day",  "OneWeek", "OneMonth", "ThreeMonth", "SixMonth", "OneYear", "TwoYear", "ThreeYear"};
inline constexpr int kOneHourPeriod = 7;

// ---- the period rule ----

// Step 1: the end of the range from the server clock (a weekday before 09:00 or a weekend day
// falls back to 23:55 of the trading day before; 23:55 is the latest end).
dt::OleDate PeriodEnd(dt::OleDate serverClock);
// Step 2: the start for a period before `to`; nothing for a text that is no period.
std::optional<dt::OleDate> PeriodStart(const QString& period, dt::OleDate to);

struct PeriodRange {
    dt::OleDate From = 0;
    dt::OleDate To = 0;
    bool FromSet = false;  // false: the period text is no entry, only To changed
    // The "OH-OL Stock" tab was current and the period is longer than an hour: the window says
    // "Please select below 1 hour" and chooses "1 Hour", which runs the rule again.
    bool AboveOneHour = false;
};
// The whole rule. `fromBefore` is the start the picker held, kept when the period matches nothing.
PeriodRange ApplyPeriod(dt::OleDate serverClock, const QString& period, bool openingHourTab, dt::OleDate fromBefore);

// ---- units and tooltips of the rate boxes ----

enum class UnitBox { PriceChange, OpenHigh, OpenLow };
// The caption of the rate label a unit box relabels; nothing for a unit other than "%" or "Rs".
std::optional<QString> RateLabelFor(UnitBox box, const QString& unit);
// The tooltip of TxtOHErr or TxtOLErr for its unit and text; nothing (the tooltip stays) for a
// unit other than "%" or "Rs".
std::optional<QString> ErrorTooltip(UnitBox box, const QString& unit, const QString& errorText);
// The tooltip of TxtValue(4) (OpenHigh) or TxtValue(5) (OpenLow).
QString RateTooltip(UnitBox box, const QString& rateText, const QString& unit);

// ---- Search ----

struct SearchTexts {
    std::array<QString, 6> value;  // TxtValue(0..5)
    QString price2;                // TxtPrice2
    QString changeUnit;            // Combo_Pricechnage
    QString ohUnit;                // Combo_OH_Pricechnage
    QString olUnit;                // Combo_OL_Pricechnage
};

struct SearchCheck {
    bool ok = false;
    QString message;      // shown titled "Unable To Search" when not ok
    int failingBox = -1;  // the TxtValue index emptied and focused; -1: TxtPrice2
    double scanValue = 0;
    double scanValueOL = 0;
    double priceTo = 0;
};
inline constexpr int kPrice2Box = -1;

// The check of the current tab's boxes and the values Search stores.
SearchCheck CheckSearch(int tab, const SearchTexts& texts);

// ---- the result grid ----

// A row of TMP_STOCKS: the four columns every scan writes and the four the OH-OL scan adds.
struct ScanRow {
    QString ScripName;
    double ChangePrc = 0;
    double ChangeRs = 0;
    double Close_Price = 0;
    std::optional<double> Open_Price;
    std::optional<double> High_Price;
    std::optional<double> Low_Price;
    std::optional<double> Prve_Close;
    bool operator==(const ScanRow&) const = default;
};

// "########0.00": at least one integer digit, two decimals, halves away from zero, no grouping.
QString FixedTwo(double value);

inline constexpr std::array<const char*, 10> kOpenHighLowHeaders = {
    "No", "ScripName", "Change(Rs)", "Change(%)", "Change(P.O)", "Prv.Close", "L.Price", "Open", "High", "Low"};
inline constexpr std::array<int, 10> kOpenHighLowWidths = {700, 1700, 1200, 1200, 1300, 1200, 1200, 1200, 1200, 1200};
// The headers and widths of a tab's grid (9 columns, 10 on the "OH-OL Stock" tab).
QStringList GridHeaders(int tab);
std::vector<int> GridWidths(int tab);
inline constexpr int kGridRows = 25;
inline constexpr int kHeaderHeight = 500;

enum class RowMark { None, High, Low, Equal };
inline constexpr std::uint32_t kLightGreen = 0xC0FFC0;  // &HBBGGRR: red 192, green 255, blue 192
inline constexpr std::uint32_t kLightRed = 0xC0C0FF;    // red 255, green 192, blue 192

struct ResultLine {
    QStringList cells;
    RowMark mark = RowMark::None;
    // "Change(P.O)" of a row whose previous close is 0: the error box shows and the cell stays empty.
    bool openChangeUndefined = false;
};
// Grid row r (from 1) of a result row on a tab.
ResultLine ResultCells(int tab, int r, const ScanRow& row);

struct Notice {
    QString title;
    QString text;
};
// The message of a scan that found nothing.
Notice EmptyResultNotice(const QString& scanType);

// The percentage label of a progress: done / total × 100, rounded half to even, then "%".
QString PercentText(int done, int total);

}  // namespace zentor::stockfilter
