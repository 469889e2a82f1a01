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

#include "movers/MoversGrid.h"

#include <QString>
#include <cstdint>
#include <functional>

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
};

class MoversRefresh {
public:
    // Window events run once per this many rows.
    static constexpr int kYieldEvery = 32;

    explicit MoversRefresh(MoversRefreshServices services);

    // One tick of timTimer.
    void Tick();
    bool Running() const { return running_; }

private:
    enum class Rules { ChangesDay, TopGL, ChangesWeek, FiveDay, Week52 };
    void walk(MoversGrid& grid, Rules rules, bool firstGrid);
    void refreshRow(MoversGrid& grid, int row, Rules rules, bool firstGrid);

    MoversRefreshServices s_;
    bool running_ = false;
};

}  // namespace zentor
