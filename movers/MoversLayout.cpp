/*
 * Holds the movers window's tab and column tables and works out sizes, places and row picks as
 * functions that keep no state between calls. The tab key ties the parts together: with the grid
 * number it selects a layout's header texts, and the live refresh compares the same strings to
 * choose its rules. On a resize the outer width gives a unit, the unit gives the column widths,
 * and the two grids are placed side by side.
 */
#include "movers/MoversLayout.h"

#include "platform/Basic.h"

#include <array>
#include <cmath>

namespace zentor::MoversLayout {

namespace {

// The keys must stay equal to those in kMoversLayouts below, or Headers finds no texts for the
// tab.
constexpr std::array<Tab, 4> kMoversTabs = {{
    {"Day && Week Top &Change", "Changes",
     "Day && Weekly Top Changes - (Rule: The Different between Day Low && Day High)"},
    {"&Day Top Gainer && Losers", "TopGL",
     "Top gainer && Top losers - (Rule: The Different between Previous close && Close price)"},
    {"&Weekly Top Gainer && Losers", "5dTopGL",
     "5 Days Top Gainer && Top Losers- (Rule: The Different between 5Days-Previous close && Close price)"},
    {"&52Week Top Gainer && Losers", "52wTopGL",
     "52 Week Top Gainer && Top Losers- (Rule: The Different between 52Week-Previous close && Close price)"},
}};

// Columns 2 to 6 of one layout.
struct MoversLayoutHeaders {
    const char* key;
    int grid;
    std::array<const char*, 5> middle;
};

constexpr std::array<MoversLayoutHeaders, 8> kMoversLayouts = {{
    {"Changes", 1, {"Day Low", "Day High", "DayCng(Rs.)", "DayCng(%)", "Volume"}},
    {"Changes", 2, {"Week Low", "Week High", "Wk.Cng(Rs.)", "Wk.Cng(%)", "Avg.Volume"}},
    {"TopGL", 1, {"Day Low", "Day High", "Day.Cng(Rs.)", "Day.Cng(%)", "Volume"}},
    {"TopGL", 2, {"Day Low", "Day High", "DayCng(Rs.)", "DayCng(%)", "Volume"}},
    {"5dTopGL", 1, {"WeekLow", "WeekHigh", "Wk.Cng(Rs.)", "Wk.Cng(%)", "Avg.Volume"}},
    {"5dTopGL", 2, {"WeekLow", "WeekHigh", "Wk.Cng(Rs.)", "Wk.Cng(%)", "Avg.Volume"}},
    {"52wTopGL", 1, {"52w.Low", "52w.High", "52Wk.Cng(Rs.)", "52Wk.Cng(%)", "Trd.Range"}},
    {"52wTopGL", 2, {"52w.Low", "52w.High", "52Wk.Cng(Rs.)", "52Wk.Cng(%)", "Trd.Range"}},
}};

// FitWidths needs a unit above this: an outer width of 14007 (1000.5, rounded to 1000) changes
// nothing, 14008 gives 1001.
constexpr int kFitAbove = 1000;

}  // namespace

std::span<const Tab> Tabs() { return kMoversTabs; }

bool IsTabKey(const QString& key) {
    for (const Tab& t : kMoversTabs)
        if (key == QLatin1String(t.key)) return true;
    return false;
}

QString Shown(const char* stored) {
    const QString text = QString::fromLatin1(stored);
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'&') {
            shown += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == u'&') {
            shown += u'&';
            // Steps over the second "&" of a pair, so it is not read again as an access key mark:
            // "Day && Week Top &Change" comes out as "Day & Week Top Change".
            ++i;
        }
    }
    return shown;
}

QStringList Headers(const QString& key, int grid) {
    for (const MoversLayoutHeaders& l : kMoversLayouts) {
        if (key != QLatin1String(l.key) || grid != l.grid) continue;
        QStringList headers{QStringLiteral("Scrip Name"), QStringLiteral("Price")};
        for (const char* h : l.middle) headers << QString::fromLatin1(h);
        headers << QStringLiteral("ScripCode");
        return headers;
    }
    return {};
}

int RowCount(const QString& key) { return key == QLatin1String("Changes") ? 1 : 25; }

int ColumnUnit(int outerWidthTwips) {
    return static_cast<int>(basic::roundHalfEven(static_cast<double>(outerWidthTwips) / 2.0 / 7.0));
}

std::array<int, kColumns> ColumnWidths(int unit) {
    // Unit 1080 gives 1480, 880, 880, 880, 1080, 1080, 830 and 0. The zero width hides the symbol
    // code, while its text stays in the grid for the refresh to read.
    return {unit + 400, unit - 200, unit - 200, unit - 200, unit, unit, unit - 250, 0};
}

std::array<int, kColumns> ColumnAlignments() {
    return {kLeftCenter, kRightCenter, kRightCenter, kRightCenter, kCenterCenter, kRightCenter, kRightCenter,
            kRightCenter};
}

std::optional<std::array<int, kColumns - 1>> FitWidths(int outerWidthTwips) {
    const int unit = ColumnUnit(outerWidthTwips);
    if (unit <= kFitAbove) return std::nullopt;
    const std::array<int, kColumns> all = ColumnWidths(unit);
    // One entry short of kColumns: column 7 is left out, so a resize gives the hidden code column
    // no width.
    std::array<int, kColumns - 1> widths{};
    for (std::size_t c = 0; c < widths.size(); ++c) widths[c] = all[c];
    return widths;
}

std::optional<GridPlaces> Placement(int innerWidthTwips, int innerHeightTwips, int outerWidthTwips) {
    if (innerHeightTwips <= 1200 || innerWidthTwips <= 500) return std::nullopt;
    const int height = innerHeightTwips - 375;
    // With an outer width of 15000, grid 1 runs from 20 to 7500 and grid 2 starts at 7530. Both
    // begin 375 down and end at the inner height.
    const int width1 = outerWidthTwips / 2 - 20;
    return GridPlaces{QRect(20, 375, width1, height), QRect(width1 + 50, 375, outerWidthTwips / 2 - 25, height)};
}

QString NewChartCaption(const QString& scripName, const QString& symbolCode) {
    if (symbolCode.isEmpty()) return QStringLiteral("New Chart");
    return QStringLiteral("Load ") + scripName + QStringLiteral(" Chart");
}

std::int32_t SymbolNumber(const QString& symbolCode) {
    const double value = basic::roundHalfEven(basic::leadingNumber(symbolCode));
    // The range test must come before the cast, because converting a double outside the 32-bit
    // range is undefined.
    if (!std::isfinite(value) || value < -2147483648.0 || value > 2147483647.0) return 0;
    return static_cast<std::int32_t>(value);
}

KeyPick PickForKey(int keyCode, int currentRow, int rowCount) {
    const bool onGrid = currentRow >= 0 && currentRow < rowCount;
    switch (keyCode) {
        case kKeyUp:
            // Up from row 1 gives row 0 with `read` set, so only `read` tells a picked header row
            // from a key that picks nothing.
            return currentRow > 0 && onGrid ? KeyPick{currentRow - 1, true} : KeyPick{};
        case kKeyDown:
            return currentRow >= 0 && currentRow < rowCount - 1 ? KeyPick{currentRow + 1, true} : KeyPick{};
        case kKeyEnter:
            return onGrid ? KeyPick{currentRow, true} : KeyPick{};
        default:
            return {};
    }
}

}  // namespace zentor::MoversLayout
