#include "movers/MoversFill.h"

#include "movers/MoversLayout.h"
#include "movers/MoversQuotes.h"
#include "movers/TrackerRecords.h"
#include "platform/Basic.h"

#include <algorithm>
#include <utility>

namespace zentor {

namespace {

namespace L = MoversLayout;
using MoversText::Fixed;
using MoversText::Percent;

MoversGrid* fillGridOf(std::int32_t selector, const MoversFillContext& c) {
    if (selector == 1) return &c.grid1;
    if (selector == 0) return &c.grid2;
    return nullptr;
}

void fillMark(MoversGrid& grid, int row, MoverMark mark) {
    const std::uint32_t colour = mark == MoverMark::Rise   ? kMarkRiseText
                                 : mark == MoverMark::Fall ? kMarkFallText
                                                           : kMarkEqualText;
    for (const int col : {L::kChangeRs, L::kChangePct}) {
        grid.setMark(row, col, mark);
        grid.setForeColor(row, col, colour);
    }
}

// The backgrounds of the low and the high, read once per fill: a list has a row per contract.
struct FillBacks {
    explicit FillBacks(const MoversColours& colours)
        : low(MoversColourOf(colours.bgcDayLow)), high(MoversColourOf(colours.bgcDayHigh)) {}
    std::uint32_t low;
    std::uint32_t high;
};

// The cells every filler writes alike: the name, the price and the symbol number, and the
// backgrounds of the low and the high.
void fillCommonCells(MoversGrid& grid, int row, const TrackerRecord& record, const SymbolRecord* symbol,
                     const FillBacks& backs) {
    if (symbol) {
        grid.setText(row, L::kScripName, symbol->ScripName + symbol->ScripExte);
        grid.setText(row, L::kPrice, Fixed(symbol->LastPrice));
    }
    grid.setText(row, L::kScripCode, QString::number(record.SymbolIndex));
    grid.setBackColor(row, L::kLow, backs.low);
    grid.setBackColor(row, L::kHigh, backs.high);
}

// The range of a low and a high: its size in rupees and as a share of the high ("%"), which has no
// value when the high is 0.
void fillRangeCells(MoversGrid& grid, int row, double low, double high) {
    grid.setText(row, L::kLow, Fixed(low));
    grid.setText(row, L::kHigh, Fixed(high));
    grid.setText(row, L::kChangeRs, Fixed(high - low));
    if (high != 0) grid.setText(row, L::kChangePct, Percent((high - low) / high * 100.0));
}

// The rows a call writes: its stretch, within the list's rows 1 to `rows`.
std::pair<std::int32_t, std::int32_t> fillStretch(const MoversFillContext& c, std::int32_t rows) {
    return {std::max(c.firstRow, 1), std::min(c.lastRow, rows)};
}

// The shape of the three gainers-and-losers fillers: the leading run of records on the grid's side
// of zero (above it in grid 1, below it in grid 2) has its rows, each with its mark; the first
// record off that side and every one after it have none.
template <class Columns>
void fillMoversSides(std::int32_t selector, const MoversFillContext& c, Columns columns) {
    MoversGrid* grid = fillGridOf(selector, c);
    if (!grid) return;
    const std::int32_t n = c.records.Count();
    const auto onSide = [selector](const TrackerRecord& r) { return selector == 1 ? r.Value > 0 : r.Value < 0; };
    std::int32_t run = 0;
    while (run < n && onSide(c.records.at(run + 1))) ++run;
    if (c.layoutRows) {
        grid->setRows(run + 1);
        if (n > 0) grid->setBackColor(0, L::kChangePct, kHeaderShade);
    }
    const FillBacks backs(c.colours);
    const auto [from, to] = fillStretch(c, run);
    for (std::int32_t i = from; i <= to; ++i) {
        const TrackerRecord& record = c.records.at(i);
        const SymbolRecord* symbol = MoversSymbol(c.quotes, record.SymbolIndex);
        fillCommonCells(*grid, i, record, symbol, backs);
        columns(*grid, i, record, symbol);
        fillMark(*grid, i, selector == 1 ? MoverMark::Rise : MoverMark::Fall);
    }
}

}  // namespace

namespace MdlSortArray {

void FillTrackerGrid(std::int32_t selector, const MoversFillContext& c) {
    MoversGrid* grid = fillGridOf(selector, c);
    if (!grid) return;
    const std::int32_t n = c.records.Count();
    const FillBacks backs(c.colours);
    if (c.layoutRows) {
        grid->setRows(n + 1);
        grid->setBackColor(0, L::kChangeRs, kHeaderShade);
    }
    const auto [from, to] = fillStretch(c, n);
    for (std::int32_t i = from; i <= to; ++i) {
        const TrackerRecord& record = c.records.at(i);
        const SymbolRecord* symbol = MoversSymbol(c.quotes, record.SymbolIndex);
        const QuoteRecord* quote = MoversQuote(c.quotes, record.SymbolIndex);
        fillCommonCells(*grid, i, record, symbol, backs);
        if (selector == 1) {
            if (quote) {
                fillRangeCells(*grid, i, quote->DayLow, quote->DayHigh);
                grid->setText(i, L::kVolume, QString::number(quote->Volume));
            }
        } else {
            fillRangeCells(*grid, i, record.MinLow, record.MaxHigh);
            if (quote) grid->setText(i, L::kVolume, QString::number(quote->AvgVolume));
        }
        if (!symbol || !quote) continue;
        // Grid 1: the price against the previous close to the hundredth; grid 2: against the week's
        // first open as it stands.
        const double direction = selector == 1 ? basic::roundHalfEven(symbol->LastPrice - quote->PrevClose, 2)
                                               : symbol->LastPrice - record.FirstOpen;
        fillMark(*grid, i, direction > 0 ? MoverMark::Rise : direction < 0 ? MoverMark::Fall : MoverMark::NoChange);
    }
}

void FillTrackerTopGL(std::int32_t selector, const MoversFillContext& c) {
    fillMoversSides(selector, c, [&c](MoversGrid& grid, int row, const TrackerRecord& record, const SymbolRecord*) {
        const QuoteRecord* quote = MoversQuote(c.quotes, record.SymbolIndex);
        if (!quote) return;
        grid.setText(row, L::kLow, Fixed(quote->DayLow));
        grid.setText(row, L::kHigh, MoversText::General(quote->DayHigh));
        grid.setText(row, L::kChangeRs, Fixed(quote->ChangeRs));
        grid.setText(row, L::kChangePct, MoversText::General(quote->ChangePct));
        grid.setText(row, L::kVolume, QString::number(quote->Volume));
    });
}

void FillTracker5dTopGL(std::int32_t selector, const MoversFillContext& c) {
    fillMoversSides(selector, c,
                    [&c](MoversGrid& grid, int row, const TrackerRecord& record, const SymbolRecord* symbol) {
                        grid.setText(row, L::kLow, Fixed(record.MinLow));
                        grid.setText(row, L::kHigh, Fixed(record.MaxHigh));
                        if (symbol) grid.setText(row, L::kChangeRs, Fixed(symbol->LastPrice - record.FirstOpen));
                        grid.setText(row, L::kChangePct, Percent(record.Value));
                        if (const QuoteRecord* quote = MoversQuote(c.quotes, record.SymbolIndex))
                            grid.setText(row, L::kVolume, QString::number(quote->AvgVolume));
                    });
}

void FillTrackerAboveBelow(std::int32_t selector, const MoversFillContext& c) {
    fillMoversSides(selector, c,
                    [&c](MoversGrid& grid, int row, const TrackerRecord& record, const SymbolRecord* symbol) {
                        if (const SymbolHistoryInfo* year = MoversHistoryInfo(c.quotes, record.SymbolIndex)) {
                            grid.setText(row, L::kLow, Fixed(year->Week52Low));
                            grid.setText(row, L::kHigh, Fixed(year->Week52High));
                        }
                        if (symbol) grid.setText(row, L::kChangeRs, Fixed(symbol->LastPrice - record.MinLow));
                        grid.setText(row, L::kChangePct, Percent(record.Value));
                        if (record.MaxHigh == 1) grid.setText(row, L::kVolume, QStringLiteral("ABOVE"));
                        if (record.MaxHigh == 2) grid.setText(row, L::kVolume, QStringLiteral("BELOW"));
                    });
}

}  // namespace MdlSortArray

}  // namespace zentor
