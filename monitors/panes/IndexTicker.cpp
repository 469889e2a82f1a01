/*
 * Keeps the figures of five ticker cells and derives their texts, colours, arrows, widths and
 * press zones, without touching a window. InitItems must run first, since it sets the kinds and
 * symbol numbers that RefreshItems relies on. Each refresh moves the current value to the previous
 * one, and the value colour is read from that pair.
 */
#include "monitors/panes/IndexTicker.h"

#include "marketdata/MdlStockQuote.h"
#include "marketdata/QuoteStore.h"
#include "platform/Basic.h"

namespace zentor::IndexTicker {

namespace {

const QString kIndustry = QStringLiteral("INDEX");
const QString kSeparator = QStringLiteral("  |  ");

struct CellRow {
    const char* caption;
    const char* exchange;
    const char* scripName;
};

// The order is the cell order: the row without an exchange must sit at kProfitCell, which
// InitItems leaves out of the lookup.
constexpr std::array<CellRow, kCells> kRows{{
    {"NIFTY", "NSE", "NIFTY 50"},
    {"NIFTY BANK", "NSE", "NIFTY BANK"},
    {"SENSEX", "BSE", "SENSEX"},
    {"India Vix", "NSE", "IndiaVIX"},
    {"Net P/L ", "", ""},
}};

// Whether the stored number still names the index the cell looked up.
bool StillNames(const QuoteStore& store, const IndexWatchItem& item) {
    if (!store.IsSymbol(item.SymbolIndex)) return false;
    const SymbolRecord& s = store.Symbols()[static_cast<std::size_t>(item.SymbolIndex)];
    return s.ScripName.compare(item.ScripName, Qt::CaseInsensitive) == 0 &&
           s.Exchange.compare(item.Exchange, Qt::CaseInsensitive) == 0 &&
           s.IndustryName.trimmed().compare(kIndustry, Qt::CaseInsensitive) == 0;
}

}  // namespace

// The initialisers are positional and follow the field order of Theme. Both themes are static, so
// the returned reference stays valid.
const Theme& ThemeOf(bool dark) {
    static constexpr Theme kDark{0x000000, 0x1E1E1E, 0xFFFFFF, 0x00FFFF, 0x00FFFF,
                                 0x00FF00, 0xFF0000, 0xFFFFFF, 0x00C000, 0xFF0000};
    static constexpr Theme kLight{0xF0F0F0, 0xFFFFFF, 0xFFFFFF, 0x0000FF, 0x000000,
                                  0x00C000, 0xFF0000, 0x000000, 0x00C000, 0xFF0000};
    return dark ? kDark : kLight;
}

Items InitItems(const QuoteStore& store) {
    Items items;
    for (int i = 0; i < kCells; ++i) {
        IndexWatchItem& item = items[static_cast<std::size_t>(i)];
        const CellRow& row = kRows[static_cast<std::size_t>(i)];
        item.Caption = QString::fromLatin1(row.caption);
        item.IsIndex = i != kProfitCell;
        if (!item.IsIndex) continue;
        item.Exchange = QString::fromLatin1(row.exchange);
        item.ScripName = QString::fromLatin1(row.scripName);
        item.SymbolIndex = MdlStockQuote::FindSymbolIndex(store, item.Exchange, item.ScripName, kIndustry);
    }
    return items;
}

bool SetDayNetPL(Items& items, std::int32_t dayNetPL) {
    bool changed = false;
    for (IndexWatchItem& item : items) {
        if (item.IsIndex) continue;
        // Compared before the value is overwritten on the next line, otherwise no change would
        // ever be seen.
        changed = changed || item.Value != static_cast<double>(dayNetPL);
        item.PrevValue = item.Value = static_cast<double>(dayNetPL);
    }
    return changed;
}

void RefreshItems(Items& items, const QuoteStore& store, std::int32_t dayNetPL) {
    SetDayNetPL(items, dayNetPL);
    for (IndexWatchItem& item : items) {
        // A cell whose lookup found nothing is skipped from then on, as no later refresh searches
        // for it again; it keeps its last figures.
        if (!item.IsIndex || item.SymbolIndex <= 0) continue;
        // A reloaded store may have moved the index or ended before its old number.
        if (!StillNames(store, item))
            item.SymbolIndex = MdlStockQuote::FindSymbolIndex(store, item.Exchange, item.ScripName, kIndustry);
        if (item.SymbolIndex <= 0) continue;
        const auto n = static_cast<std::size_t>(item.SymbolIndex);
        // Must come before the new price is stored. If a second refresh brings the same price,
        // both values are equal and the colour returns to unchanged.
        item.PrevValue = item.Value;
        item.Value = store.Symbols()[n].LastPrice;
        item.Change = store.Quotes()[n].ChangeRs;
        item.ChangePct = store.Quotes()[n].ChangePct;
    }
}

QString Fixed2(double value) {
    // A value such as -0.004 rounds to negative zero, which would print as "-0.00"; the test
    // replaces it with plain zero.
    const double rounded = basic::roundHalfEven(value, 2);
    return QString::number(rounded == 0 ? 0.0 : rounded, 'f', 2);
}

// With ChangePct 0.45 and Change 107.35 the change text is "(0.45%) 107.35".
CellTexts TextsOf(const IndexWatchItem& item) {
    CellTexts t;
    t.name = item.Caption;
    t.separator = kSeparator;
    if (item.IsIndex) {
        t.value = Fixed2(item.Value) + kSeparator;
        t.change = u'(' + Fixed2(item.ChangePct) + QStringLiteral("%) ") + Fixed2(item.Change);
    } else {
        // The day's figure is held in whole rupees, as the status bar shows it: decimals would
        // only dress a rounded figure up as an exact one.
        t.value = QString::number(static_cast<qint64>(basic::roundHalfEven(item.Value)));
    }
    return t;
}

std::uint32_t ValueColour(const IndexWatchItem& item, const Theme& theme) {
    // A result of exactly zero takes the profitDown colour.
    if (!item.IsIndex) return item.Value > 0 ? theme.profitUp : theme.profitDown;
    if (item.Value > item.PrevValue) return theme.rising;
    if (item.Value < item.PrevValue) return theme.falling;
    return theme.unchanged;
}

std::uint32_t ChangeColour(const IndexWatchItem& item, const Theme& theme) {
    if (item.Change > 0) return theme.rising;
    if (item.Change < 0) return theme.falling;
    return theme.unchanged;
}

int ArrowOf(const IndexWatchItem& item) {
    if (!item.IsIndex) return 0;
    return item.Change > 0 ? 1 : (item.Change < 0 ? -1 : 0);
}

std::vector<int> LaidOutWidths(const std::vector<int>& natural, int available, int contentWidth) {
    std::vector<int> widths;
    widths.reserve(natural.size());
    // With 1000 available and 903 of content, 97 / 5 = 19.4 gives each cell 19 more and leaves 2
    // over; with 892 of content, 21.6 rounds to 22 and the sum exceeds the room by 2. When the
    // room is too small the natural widths stay, unshrunk. The divisor is fixed at five, whatever
    // the size of `natural`.
    const int share =
        available > contentWidth ? static_cast<int>(basic::roundHalfEven((available - contentWidth) / 5.0)) : 0;
    for (int w : natural) widths.push_back(w + share);
    return widths;
}

int HitCodeAt(double x, double clientWidth) {
    // The two products are taken in single precision.
    const float left = 0.3f * static_cast<float>(clientWidth);
    const float right = 0.7f * static_cast<float>(clientWidth);
    // Both borders belong to the sizing zones: at width 1000, x = 300 gives 10, 301 to 699 give 2,
    // and 700 gives 11. At width 0 the left test wins for x = 0.
    if (x <= left) return 10;
    if (x >= right) return 11;
    return 2;
}

bool ReadVisible(const QString& text) {
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
    // Numbers are judged by value rather than spelling, so "0.0" hides the ticker just as "0"
    // does.
    if (const std::optional<double> n = basic::strictNumber(t)) return *n != 0;
    return true;
}

}  // namespace zentor::IndexTicker
