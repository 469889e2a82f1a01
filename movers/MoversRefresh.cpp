/*
 * Rewrites rows of the two movers grids from the quote store, with the cells themselves as the
 * memory of the previous values. Tick and ShowRows both choose a rule set by the tab key and hand
 * a row span to walk, which calls refreshRow row by row; ShowRows leaves out the rows already
 * walked. Both record the span in walked_ and turn back while running_ is set, since walk may let
 * window events call them again. Within a row the old texts must be read before new ones are
 * written.
 */
#include "movers/MoversRefresh.h"

#include "movers/MoversBusy.h"
#include "movers/MoversLayout.h"
#include "movers/MoversQuotes.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace zentor {

namespace {

namespace L = MoversLayout;
using MoversText::Fixed;
using MoversText::Percent;

// The number a cell shows: the number its text starts with, 0 when it starts with none.
double refreshShown(const QString& text) {
    const double v = basic::leadingNumber(text);
    return std::isfinite(v) ? v : 0;
}

// The whole text as a number; nothing when the text is not wholly one.
std::optional<double> refreshStrict(const QString& text) { return basic::strictNumber(text); }

// Brings a price to the two decimals its cell shows: 101.234 is compared as 101.23 with the text
// "101.23" and counts as unmoved, where the raw value would read as a rise.
double refreshRound2(double value) { return basic::roundHalfEven(value, 2); }

}  // namespace

MoversRefresh::MoversRefresh(MoversRefreshServices services) : s_(std::move(services)) {}

// ChangesWeek is not returned here: the callers put it in place of ChangesDay for grid 2. Without
// a tabKey service the key is empty and matches no rules.
std::optional<MoversRefresh::Rules> MoversRefresh::rulesOfTab() const {
    const QString key = s_.tabKey ? s_.tabKey() : QString();
    if (key == QLatin1String("Changes")) return Rules::ChangesDay;
    if (key == QLatin1String("TopGL")) return Rules::TopGL;
    if (key == QLatin1String("5dTopGL")) return Rules::FiveDay;
    if (key == QLatin1String("52wTopGL")) return Rules::Week52;
    return std::nullopt;
}

std::pair<int, int> MoversRefresh::shown(int gridNumber, const MoversGrid& grid) const {
    if (s_.shownRows) return s_.shownRows(gridNumber);
    return {1, grid.rows() - 1};
}

void MoversRefresh::Tick() {
    if (running_) return;
    if (!s_.isBroadcastConnected || !s_.isBroadcastConnected()) return;
    const std::optional<Rules> rules = rulesOfTab();
    if (!rules) return;
    MoversBusyMark mark(running_);
    // The skip span {1, 0} is empty, so all the shown rows are rewritten. Grid 2's span is read
    // only after grid 1's walk, and so takes in scrolling done during that walk's yields.
    walked_[0] = shown(1, s_.grid1);
    walk(s_.grid1, *rules, true, walked_[0], {1, 0});
    // On "Changes" the second grid shows the week's range.
    walked_[1] = shown(2, s_.grid2);
    walk(s_.grid2, *rules == Rules::ChangesDay ? Rules::ChangesWeek : *rules, false, walked_[1], {1, 0});
}

void MoversRefresh::ShowRows(int gridNumber) {
    if (running_ || (gridNumber != 1 && gridNumber != 2)) return;
    if (!s_.isBroadcastConnected || !s_.isBroadcastConnected()) return;
    std::optional<Rules> rules = rulesOfTab();
    if (!rules) return;
    const bool first = gridNumber == 1;
    if (!first && *rules == Rules::ChangesDay) rules = Rules::ChangesWeek;
    MoversGrid& grid = first ? s_.grid1 : s_.grid2;
    MoversBusyMark mark(running_);
    const std::pair<int, int> now = shown(gridNumber, grid);
    std::pair<int, int>& last = walked_[gridNumber - 1];
    // If {10, 40} was walked last and {15, 45} is shown now, only rows 41 to 45 are written. The
    // new span then replaces the old one, so rows 10 to 14 are rewritten when they come back into
    // sight.
    walk(grid, *rules, first, now, last);
    last = now;
}

void MoversRefresh::walk(MoversGrid& grid, Rules rules, bool firstGrid, std::pair<int, int> span,
                         std::pair<int, int> skip) {
    const int rows = grid.rows();
    const int from = std::max(span.first, 1);
    const int to = std::min(span.second, rows - 1);
    int done = 0;
    for (int row = from; row <= to; ++row) {
        if (row >= skip.first && row <= skip.second) continue;
        // Skipped rows do not count towards the yield. Events run here may shrink the grid, which
        // is why refreshRow checks the row count again.
        if (++done % kYieldEvery == 0 && s_.yield) s_.yield();
        try {
            refreshRow(grid, row, rules, firstGrid);
        } catch (const BasicError&) {
            // A row the grid no longer has (a rebuild in a yield) is passed over.
        }
    }
}

void MoversRefresh::refreshRow(MoversGrid& grid, int row, Rules rules, bool firstGrid) {
    if (row >= grid.rows()) return;
    const std::optional<std::int32_t> n = basic::strictWholeNumber(grid.text(row, L::kScripCode));
    if (!n || *n == 0) return;
    const SymbolRecord* symbol = MoversSymbol(s_.quotes, *n);
    const QuoteRecord* quote = MoversQuote(s_.quotes, *n);
    if (!symbol || !quote) return;
    const double price = symbol->LastPrice;
    const double price2 = refreshRound2(price);
    const MoversColours& c = s_.colours;

    // The colours: the move since the last refresh, and a new low or high.
    const double shownPrice = refreshShown(grid.text(row, L::kPrice));
    // An equal price sets neither colour, so the cell keeps the one of its last move.
    if (shownPrice < price2) grid.setBackColor(row, L::kPrice, MoversColourOf(c.bgcDayHigh));
    if (shownPrice > price2) grid.setBackColor(row, L::kPrice, MoversColourOf(c.bgcDayLow));
    const QString lowText = grid.text(row, L::kLow);
    const QString highText = grid.text(row, L::kHigh);
    const double shownLow = refreshShown(lowText);
    const double shownHigh = refreshShown(highText);
    bool newLow = false;
    bool newHigh = false;
    switch (rules) {
        case Rules::ChangesDay:
        case Rules::TopGL:
            // A shown low of 99.50 against a day low of 99.20 is a new low; a shown 0, which a
            // blank cell also counts as, is no level to break.
            newLow = shownLow > refreshRound2(quote->DayLow) && shownLow != 0;
            newHigh = shownHigh < refreshRound2(quote->DayHigh) && shownHigh != 0;
            break;
        case Rules::ChangesWeek: {
            // A cell that is not wholly a number counts as broken.
            const std::optional<double> low = refreshStrict(lowText);
            const std::optional<double> high = refreshStrict(highText);
            newLow = !low || (*low > price && shownLow != 0);
            newHigh = !high || (*high < price && shownHigh != 0);
            break;
        }
        case Rules::FiveDay:
        case Rules::Week52:
            newLow = shownLow > price2 && shownLow != 0;
            newHigh = shownHigh < price2 && shownHigh != 0;
            break;
    }
    // Both cells are painted at every refresh, so a new-low or new-high colour gives way to the
    // ordinary one once the level holds.
    grid.setBackColor(row, L::kLow, MoversColourOf(newLow ? c.bgcDayNewLow : c.bgcDayLow));
    grid.setBackColor(row, L::kHigh, MoversColourOf(newHigh ? c.bgcDayNewHigh : c.bgcDayHigh));

    // The cells, in column order.
    grid.setText(row, L::kPrice, Fixed(price));
    if (rules == Rules::ChangesDay || rules == Rules::TopGL) {
        grid.setText(row, L::kLow, Fixed(quote->DayLow));
        grid.setText(row, L::kHigh, Fixed(quote->DayHigh));
        if (rules == Rules::ChangesDay) {
            grid.setText(row, L::kChangeRs, Fixed(quote->DayHigh - quote->DayLow));
            // A high of 110 and a low of 99 give 11.00 and 10.00%. A high of 0 cannot be the
            // divisor, so the per-cent cell then keeps its text.
            if (quote->DayHigh != 0)
                grid.setText(row, L::kChangePct, Percent((quote->DayHigh - quote->DayLow) / quote->DayHigh * 100.0));
        } else {
            grid.setText(row, L::kChangeRs, Fixed(quote->ChangeRs));
            grid.setText(row, L::kChangePct, MoversText::General(quote->ChangePct));
        }
        grid.setText(row, L::kVolume, QString::number(quote->Volume));
        return;
    }
    // The week and 52-week grids keep the low and high the build found and move them to the price
    // when it breaks them.
    if (rules == Rules::Week52) {
        // A cell without a number counts as 0 here: as a low it stays, as a high it gives way to a
        // price above zero. The other branch replaces both with the price.
        if (shownLow > price2) grid.setText(row, L::kLow, Fixed(price));
        if (shownHigh < price2) grid.setText(row, L::kHigh, Fixed(price));
    } else {
        const std::optional<double> low = refreshStrict(lowText);
        const std::optional<double> high = refreshStrict(highText);
        if (!low || *low > price) grid.setText(row, L::kLow, Fixed(price));
        if (!high || *high < price) grid.setText(row, L::kHigh, Fixed(price));
    }
    // The changes from the row's own cells as just written.
    const std::optional<double> p = refreshStrict(grid.text(row, L::kPrice));
    const std::optional<double> l = refreshStrict(grid.text(row, L::kLow));
    const std::optional<double> h = refreshStrict(grid.text(row, L::kHigh));
    if (rules == Rules::ChangesWeek) {
        if (l && h) {
            grid.setText(row, L::kChangeRs, Fixed(*h - *l));
            if (*h != 0) grid.setText(row, L::kChangePct, Percent((*h - *l) / *h * 100.0));
        }
    } else {
        // Grid 1 measures from the low, grid 2 from the high, as shares of the price.
        const std::optional<double> level = firstGrid ? l : h;
        // At a price of 105, a low of 100 gives 5.00 and 4.76% in grid 1, and a high of 110 gives
        // -5.00 and -4.76% in grid 2.
        if (p && level) {
            grid.setText(row, L::kChangeRs, Fixed(*p - *level));
            if (*p != 0) grid.setText(row, L::kChangePct, Percent((*p - *level) / *p * 100.0));
        }
    }
    // On the 52-week grids this column holds the filler's "ABOVE" or "BELOW", which a volume would
    // overwrite.
    if (rules != Rules::Week52) grid.setText(row, L::kVolume, QString::number(quote->AvgVolume));
}

}  // namespace zentor
