#pragma once

// The live refresh of the movers grids (the window's 1500 ms timer): while the broadcast feed is
// connected, every data row of both grids takes its symbol's price, low, high, changes and volume
// from the quote store by the rules of the selected tab and grid, and the price, low and high
// cells are painted by the move since the last refresh (rise or fall) and by a new low or high.
//
// The comparison base is what the row shows: the previous price, low and high are read back from
// the cells. Rows are never added, removed or re-ordered; the header row, the name and code cells,
// the text colours and the pictures are never touched. A row whose code cell holds no loaded
// symbol is passed over.
//
// A tick keeps the tab key it read at its start and each grid's walk the row count it read at its
// start; it lets window events run now and then, and a row that a rebuild removed meanwhile is
// passed over. A tick asked for while one runs does nothing.
//
// A list holds every contract of the master, a hundred thousand rows and more, of which a screen
// shows a few dozen; a walk over all of them would outlast the timer. Where the window tells which
// rows it shows, a tick rewrites those alone, and rows that come into sight between two ticks
// are brought up to date as they appear (`ShowRows`), so every row on screen is as current as a
// walk over the whole list would leave it.

#include "movers/MoversGrid.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

namespace zentor {

class QuoteStore;

struct MoversRefreshServices {
    const QuoteStore& quotes;
    std::function<bool()> isBroadcastConnected;
    // The key of the selected tab.
    std::function<QString()> tabKey;
    MoversGrid& grid1;  // FlxEventTrack1
    MoversGrid& grid2;  // FlxEventTrack2
    const MoversColours& colours;
    std::function<void()> yield;
    // The first and last data rows grid 1 or 2 has on screen (first > last: none); without it
    // every row is taken.
    std::function<std::pair<int, int>(int grid)> shownRows = {};
};

class MoversRefresh {
public:
    // Window events run once per this many rows.
    static constexpr int kYieldEvery = 32;

    explicit MoversRefresh(MoversRefreshServices services);

    // One tick of timTimer.
    void Tick();
    // Grid 1 or 2 scrolled: the rows it shows now that the last tick did not rewrite are brought
    // up to date.
    void ShowRows(int grid);
    bool Running() const { return running_; }

private:
    enum class Rules { ChangesDay, TopGL, ChangesWeek, FiveDay, Week52 };
    std::optional<Rules> rulesOfTab() const;
    std::pair<int, int> shown(int gridNumber, const MoversGrid& grid) const;
    void walk(MoversGrid& grid, Rules rules, bool firstGrid, std::pair<int, int> span, std::pair<int, int> skip);
    void refreshRow(MoversGrid& grid, int row, Rules rules, bool firstGrid);

    MoversRefreshServices s_;
    bool running_ = false;
    // The rows each grid's last walk rewrote.
    std::pair<int, int> walked_[2] = {{1, 0}, {1, 0}};
};

}  // namespace zentor
