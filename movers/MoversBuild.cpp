/*
 * Turns a tab key into ranked symbol lists and has both movers grids written from them.
 * BuildMovers runs buildOnce, which gathers one record per enabled symbol in records_ and calls
 * sortAndFill for each grid. That step sorts the list, keeps a copy in fills_ and writes the first
 * rows; FillRows writes later ones from that copy. Sorting and the 52-week pass yield to window
 * events, so building_ holds back FillRows and nested builds meanwhile.
 */
#include "movers/MoversBuild.h"

#include "marketdata/DailyHistory.h"
#include "marketdata/PriceHistoryStore.h"
#include "marketdata/QuoteStore.h"
#include "movers/MoversBusy.h"
#include "movers/MoversLayout.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"

#include <algorithm>
#include <cmath>

namespace zentor {

namespace {

using basic::roundHalfEven;

// The difference as a per cent of the base; 0 when the base is 0.
double moversShare(double difference, double base) { return base != 0 ? difference / base * 100.0 : 0; }

}  // namespace

MoversBuilder::MoversBuilder(MoversBuildServices services) : s_(std::move(services)) {}

void MoversBuilder::yield() {
    if (s_.yield) s_.yield();
}

void MoversBuilder::BuildMovers(const QString& key) {
    // A nested call, reached through a yield, only leaves its key; a later one overwrites it, so
    // the last tab chosen wins.
    if (building_) {
        next_ = key;
        return;
    }
    MoversBusyMark mark(building_);
    for (GridFill& f : fills_) f = GridFill{};
    QString current = key;
    for (;;) {
        try {
            buildOnce(current);
        } catch (const BasicError&) {
            // A build that a grid refused ends there; the grids keep what was written.
        }
        // building_ stays set across the whole loop, and a waiting key is taken up even after a
        // pass that ended in a BasicError.
        if (!next_) break;
        current = *next_;
        next_.reset();
    }
}

void MoversBuilder::buildOnce(const QString& key) {
    if (s_.startGrid) {
        s_.startGrid(1);
        s_.startGrid(2);
    }
    records_.Empty();
    if (!MoversLayout::IsTabKey(key)) return;
    if (s_.layout) {
        s_.layout(key, 1);
        s_.layout(key, 2);
    }
    if (key == QLatin1String("Changes")) {
        buildDayRange();
        sortAndFill(1, &MdlSortArray::FillTrackerGrid, 1);
        // Each grid of this tab has its own ranking, so the list is emptied between them;
        // otherwise the history records would be appended to the day-range ones.
        records_.Empty();
        buildHistoryList(false);
        sortAndFill(1, &MdlSortArray::FillTrackerGrid, 0);
        return;
    }
    Filler filler = nullptr;
    if (key == QLatin1String("TopGL")) {
        buildDayChange();
        filler = &MdlSortArray::FillTrackerTopGL;
    } else if (key == QLatin1String("5dTopGL")) {
        buildHistoryList(true);
        filler = &MdlSortArray::FillTracker5dTopGL;
    } else {
        build52Week();
        filler = &MdlSortArray::FillTrackerAboveBelow;
    }
    // Both grids show one list sorted in opposite directions. The fillers stop at the first record
    // off their side of zero, so gainers must lead for grid 1 and losers for grid 2.
    sortAndFill(1, filler, 1);
    sortAndFill(0, filler, 0);
}

void MoversBuilder::sortAndFill(std::int32_t direction, Filler filler, std::int32_t selector) {
    MdlSortArray::SortTrackerRecords(records_, direction, [this] { yield(); });
    GridFill& f = fills_[selector == 1 ? 0 : 1];
    f.filler = filler;
    f.selector = selector;
    // A copy, since the next sort reorders records_ while FillRows still needs this grid's own
    // order.
    f.records = records_;
    f.written.assign(static_cast<std::size_t>(records_.Count()) + 1, false);
    MoversFillContext c{s_.grid1, s_.grid2, f.records, s_.quotes, s_.colours};
    c.lastRow = kFilledAtOnce;
    filler(selector, c);
    for (std::int32_t row = 1; row <= std::min(kFilledAtOnce, records_.Count()); ++row)
        f.written[static_cast<std::size_t>(row)] = true;
}

void MoversBuilder::FillRows(int grid, std::int32_t first, std::int32_t last) {
    if (building_ || (grid != 1 && grid != 2)) return;
    GridFill& f = fills_[grid - 1];
    if (!f.filler) return;
    MoversGrid& target = grid == 1 ? s_.grid1 : s_.grid2;
    first = std::max(first, 1);
    // The grid can have fewer rows than the list: with 500 records of which 120 are gainers, grid
    // 1 has 121 rows and last is cut to 120.
    last = std::min({last, target.rows() - 1, static_cast<std::int32_t>(f.written.size()) - 1});
    for (std::int32_t row = first; row <= last; ++row) {
        if (f.written[static_cast<std::size_t>(row)]) continue;
        // The stretch of rows not written yet that starts here, in one call.
        std::int32_t end = row;
        while (end < last && !f.written[static_cast<std::size_t>(end) + 1]) ++end;
        // The closing false skips the layout step, so the row count set by the build stays.
        MoversFillContext c{s_.grid1, s_.grid2, f.records, s_.quotes, s_.colours, row, end, false};
        try {
            f.filler(f.selector, c);
        } catch (const BasicError&) {
            // A grid that refused a row keeps what was written.
        }
        // Marked even after a refusal, so these rows are not tried again before another build.
        for (std::int32_t r = row; r <= end; ++r) f.written[static_cast<std::size_t>(r)] = true;
        row = end;
    }
}

void MoversBuilder::buildDayRange() {
    for (std::int32_t i = 1; i <= s_.quotes.SymbolCount(); ++i) {
        if (!s_.quotes.SymbolAt(i)->SegmentEnabled) continue;
        const QuoteRecord& q = *s_.quotes.QuoteAt(i);
        TrackerRecord& r = records_.Append();
        r.SymbolIndex = i;
        r.Value = q.DayHigh - q.DayLow;
    }
}

void MoversBuilder::buildHistoryList(bool fiveDays) {
    std::vector<BarSpan> spans;
    PriceHistoryStore* history = s_.history ? s_.history() : nullptr;
    const std::int32_t today = s_.today ? s_.today() : 0;
    if (history && DayKeyBefore(today, 0) != 0) {
        // The bounds are yyyymmddhhmmss numbers, from the start of the first day to 23:59:59
        // today, and need 64 bits.
        const std::int64_t from = static_cast<std::int64_t>(DayKeyBefore(today, kWeekDays - 1)) * 1000000;
        spans = history->Spans(PriceHistoryStore::kDaily, from, static_cast<std::int64_t>(today) * 1000000 + 235959);
    }
    std::size_t next = 0;  // the spans come in ascending scrip id, as the symbols are visited
    for (std::int32_t i = 1; i <= s_.quotes.SymbolCount(); ++i) {
        const SymbolRecord& symbol = *s_.quotes.SymbolAt(i);
        if (!symbol.SegmentEnabled) continue;
        TrackerRecord& r = records_.Append();
        r.SymbolIndex = i;
        while (next < spans.size() && spans[next].ScripId < i) ++next;
        // A symbol without bars keeps its zeroed record, and next stays put for a later symbol.
        if (next == spans.size() || spans[next].ScripId != i) continue;
        const BarSpan& week = spans[next];
        // A price of 110 after a first open of 100 gives 10 / 110, so 9.09 and not 10.
        if (fiveDays) {
            // The base of the move is the current price, not the first open.
            if (symbol.LastPrice != 0)
                r.Value = roundHalfEven(moversShare(symbol.LastPrice - week.FirstOpen, symbol.LastPrice), 2);
        } else {
            r.Value = roundHalfEven(s_.quotes.QuoteAt(i)->DayHigh - week.Low);
        }
        r.MinLow = roundHalfEven(week.Low);
        r.MaxHigh = roundHalfEven(week.High);
        r.FirstOpen = roundHalfEven(week.FirstOpen);
    }
}

void MoversBuilder::buildDayChange() {
    for (std::int32_t i = 1; i <= s_.quotes.SymbolCount(); ++i) {
        if (!s_.quotes.SymbolAt(i)->SegmentEnabled) continue;
        TrackerRecord& r = records_.Append();
        r.SymbolIndex = i;
        // Ranked by whole per cent: the change as its two-decimal text shows it, then to the
        // whole number (halves to the even one: 2.5 counts as 2, 3.5 as 4).
        r.Value = roundHalfEven(MoversText::Fixed(s_.quotes.QuoteAt(i)->ChangePct).toDouble());
    }
}

void MoversBuilder::build52Week() {
    // The distances from the year's range follow the price of this moment.
    UpdateWeek52Changes(s_.quotes);
    for (std::int32_t i = 1; i <= s_.quotes.SymbolCount(); ++i) {
        if (i % kYieldEvery == 0) yield();
        // The yield may have run a symbol master load: the number is looked at afresh.
        const SymbolRecord* symbol = s_.quotes.SymbolAt(i);
        // The lookup follows the yield because a reload could leave an earlier pointer stale or
        // the number out of range.
        if (!symbol || !symbol->SegmentEnabled) continue;
        const SymbolHistoryInfo& year = s_.quotes.SymbolHistory()[static_cast<std::size_t>(i)];
        TrackerRecord& r = records_.Append();
        r.SymbolIndex = i;
        const double p = symbol->LastPrice;
        const double h = year.Week52High;
        const double l = year.Week52Low;
        const double dH = year.ChangeFromWeek52High;
        const double dL = year.ChangeFromWeek52Low;
        const double a = std::abs(dH);
        const double b = std::abs(dL);
        // MinLow carries the reference price, which the filler subtracts from the last price, and
        // MaxHigh a flag: 1 is shown as ABOVE, 2 as BELOW. With a low of 100 and a price of 120
        // the value is 20.
        if (dH > 0 && dL > 0) {
            r.Value = std::abs(moversShare(l - p, l));
            r.MinLow = l;
            r.MaxHigh = 1;
        } else if (dH < 0 && dL < 0) {
            r.Value = moversShare(p - h, p);
            r.MinLow = h;
            r.MaxHigh = 2;
        } else if (b < a) {
            // Inside the range the nearer end picks the grid. Nearer the low, the fall from the
            // high ranks as a loss: high 100, price 80 gives -25. Nearer the high, the rise from
            // the low ranks as a gain. Equal distances leave 0, which appears in neither grid.
            r.Value = moversShare(p - h, p);
            r.MinLow = h;
        } else if (b > a) {
            r.Value = std::abs(moversShare(l - p, l));
            r.MinLow = l;
        }
    }
}

}  // namespace zentor
