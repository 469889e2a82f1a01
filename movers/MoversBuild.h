#pragma once

// Building the movers lists: a tab's key lays out both grids, builds the tab's list over every
// symbol of the quote store (and, for the week and five-day lists, over the daily bars of the one
// price-history store, by scrip id), sorts it and has each grid filled.
//
// The week's figures are those of the stored daily bars of the last seven calendar days, today
// included (a trading week: up to five days): the lowest low, the highest high and the open of the
// first day. Without an open store every record of these lists keeps its figures at 0.
//
// A build lets window events run (once per sort, and now and then in the 52-week list); a tab
// chosen meanwhile is not built inside it: the build of the last key chosen so follows once the
// running one has ended, so the one list is never changed under a build.
//
// A list of a whole exchange master has a row per contract, a hundred thousand and more, of which a
// screen shows a few dozen. A build lays out every row of both grids but writes the first
// `kFilledAtOnce` of each; the others are written when the window is about to show or read them
// (`FillRows`), from the list as that build sorted it for the grid.

#include "movers/MoversFill.h"
#include "movers/MoversGrid.h"
#include "movers/TrackerRecords.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace zentor {

class PriceHistoryStore;
class QuoteStore;

struct MoversBuildServices {
    QuoteStore& quotes;
    // The price-history store; nothing while none is open.
    std::function<PriceHistoryStore*()> history;
    // The server's date, yyyymmdd.
    std::function<std::int32_t()> today;
    MoversGrid& grid1;  // FlxEventTrack1
    MoversGrid& grid2;  // FlxEventTrack2
    const MoversColours& colours;
    // The layout of a tab on grid 1 or 2 (the window's eight layouts).
    std::function<void(const QString& key, int grid)> layout;
    // What every build does first to grid 1, then grid 2: the view back to its first row.
    std::function<void(int grid)> startGrid;
    // Lets pending window events run.
    std::function<void()> yield;
};

class MoversBuilder {
public:
    // Days of the week's window, today included.
    static constexpr int kWeekDays = 7;
    // The 52-week list lets window events run once per this many symbols.
    static constexpr std::int32_t kYieldEvery = 64;
    // The rows of each grid a build writes at once.
    static constexpr std::int32_t kFilledAtOnce = 2000;

    explicit MoversBuilder(MoversBuildServices services);

    // FrmEventTracker.BuildMovers: the start (both grids reset, the list emptied) for any key; for
    // "Changes", "TopGL", "5dTopGL" and "52wTopGL" also the layouts, the list, its sorts and fills.
    void BuildMovers(const QString& key);

    bool Building() const { return building_; }
    // Writes the rows first to last of grid 1 or 2 that the last build laid out and has not written
    // yet.
    void FillRows(int grid, std::int32_t first, std::int32_t last);
    // The list as the last build left it.
    const TrackerRecords& Records() const { return records_; }

private:
    void buildOnce(const QString& key);
    void buildDayRange();
    void buildHistoryList(bool fiveDays);
    void buildDayChange();
    void build52Week();
    using Filler = void (*)(std::int32_t selector, const MoversFillContext& context);
    void sortAndFill(std::int32_t direction, Filler filler, std::int32_t selector);
    void yield();

    // What a grid's rows are written from: its filler, selector and list as the build left them,
    // and the rows written so far.
    struct GridFill {
        Filler filler = nullptr;
        std::int32_t selector = 0;
        TrackerRecords records;
        std::vector<bool> written;  // by row
    };

    MoversBuildServices s_;
    TrackerRecords records_;
    GridFill fills_[2];  // grid 1, grid 2
    bool building_ = false;
    std::optional<QString> next_;  // a key chosen while building
};

}  // namespace zentor
