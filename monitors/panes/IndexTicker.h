#pragma once

// The index ticker's rules without its window: the five cells (NIFTY 50, NIFTY BANK, SENSEX, India
// VIX and the day's net profit and loss), their refresh from the quote store once a second, their
// texts and colours by theme, how spare width is shared among them, and where a press on the
// strip moves or sizes it.
//
// Symbol numbers are looked up once when the cells are made (the lookup walks the whole store). A
// number is checked again on every refresh: when the store was reloaded and the number no longer
// names the same index (or lies past the store), the index is looked up afresh, and a cell whose
// index is gone stops refreshing rather than read another symbol's prices.

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace zentor {

class QuoteStore;

struct IndexWatchItem {
    std::int32_t SymbolIndex = 0;
    QString Caption;
    double Value = 0;
    double PrevValue = 0;
    double Change = 0;
    double ChangePct = 0;
    bool IsIndex = false;
    std::int32_t CellWidth = 0;
    // What the cell looks up (index cells only).
    QString Exchange;
    QString ScripName;
};

namespace IndexTicker {

inline constexpr int kCells = 5;
inline constexpr int kProfitCell = 4;  // position 0..4 of the profit-and-loss cell

// Colours as 0xRRGGBB.
struct Theme {
    std::uint32_t background;
    std::uint32_t indexFill;
    std::uint32_t profitFill;
    std::uint32_t caption;
    std::uint32_t separator;
    std::uint32_t rising;
    std::uint32_t falling;
    std::uint32_t unchanged;
    std::uint32_t profitUp;
    std::uint32_t profitDown;
};
const Theme& ThemeOf(bool dark);

using Items = std::array<IndexWatchItem, kCells>;

// InitItems: captions, kinds, zero figures, and the four lookups.
Items InitItems(const QuoteStore& store);

// RefreshItems: the figures of the store and the day's net P/L (whole rupees).
void RefreshItems(Items& items, const QuoteStore& store, std::int32_t dayNetPL);
// The day's net P/L alone; false when the cell already shows it.
bool SetDayNetPL(Items& items, std::int32_t dayNetPL);

// The texts of a cell, in printing order.
struct CellTexts {
    QString name;
    QString separator;
    QString value;   // an index cell's ends with the separator
    QString change;  // empty for the profit-and-loss cell
};
CellTexts TextsOf(const IndexWatchItem& item);

// "0.00": two decimals, halves to even, no grouping, a leading minus for negatives.
QString Fixed2(double value);

// The colour of the value text and of the change text.
std::uint32_t ValueColour(const IndexWatchItem& item, const Theme& theme);
std::uint32_t ChangeColour(const IndexWatchItem& item, const Theme& theme);
// +1 an up arrow, -1 a down arrow, 0 none.
int ArrowOf(const IndexWatchItem& item);

// Cell widths for the strip: each cell's natural width plus an equal share of the room left over.
std::vector<int> LaidOutWidths(const std::vector<int>& natural, int available, int contentWidth);

// Where a left press at client x of a strip `clientWidth` pixels wide takes the strip: the hit
// codes HTLEFT (10), HTCAPTION (2) or HTRIGHT (11).
int HitCodeAt(double x, double clientWidth);

// The "Visible" key of Others.ini as the ticker reads it: "False" (any letter case) or a number
// that is 0 keep the ticker closed; "True", any other number, a missing key and any other text
// open it.
bool ReadVisible(const QString& text);

}  // namespace IndexTicker

}  // namespace zentor
