#pragma once

// The feed's share of the application status tick, run once a second by the main window's status
// timer: once the login reached the vendor's server it decides whether the market day is on, asks
// for day quotes when due, shows the feed's state, supervises the connection and starts the tick
// parser's worker. The main window keeps the re-layout check (LayoutCheck below decides it) and the
// active-chart step.

#include "platform/Clock.h"
#include "platform/DateTime.h"

#include <chrono>
#include <cstdint>

namespace zentor {

class BroadcastFeed;
class DayQuotes;
class FeedView;
class MdlServerClock;
class QuoteStore;
struct ServerSessionFlags;

class StatusTick {
public:
    StatusTick(const ServerSessionFlags& flags, const MdlServerClock& serverClock, QuoteStore& store,
               BroadcastFeed& feed, DayQuotes& dayQuotes, FeedView* view = nullptr)
        : flags_(flags),
          serverClock_(serverClock),
          store_(store),
          feed_(feed),
          dayQuotes_(dayQuotes),
          view_(view) {}

    // Steps 4 to 9 of the status tick; the caller has checked AppHalted and done the layout and
    // active-chart steps. Does nothing until both session flags are true.
    void OnSecond();

    // The market day: false on Saturday and Sunday; true on other days from 09:00:00 to 23:55:00
    // inclusive; otherwise unchanged.
    static bool MarketDay(dt::OleDate serverClock, bool previous);

    bool IsMarketDay() const { return isMarketDay_; }

private:
    const ServerSessionFlags& flags_;
    const MdlServerClock& serverClock_;
    QuoteStore& store_;
    BroadcastFeed& feed_;
    DayQuotes& dayQuotes_;
    FeedView* view_;
    bool isMarketDay_ = false;
};

// The deferred re-layout of the docked windows after the main window was resized (heights in the
// window layout's unit). The resize handler calls Schedule while logged in; the status tick calls
// Due and, when due, Fits to decide whether to re-apply the layout, then Done.
class LayoutCheck {
public:
    static constexpr double kChartWindowHeight = 6900;

    explicit LayoutCheck(const Clock& clock) : clock_(clock) {}
    void Schedule() { due_ = clock_.monotonic() + std::chrono::seconds(1); }
    bool Pending() const { return due_.count() > 0; }
    bool Due(bool loggedIn) const { return Pending() && clock_.monotonic() >= due_ && loggedIn && !busy_; }
    void SetBusy(bool value) { busy_ = value; }
    void Done() { due_ = std::chrono::milliseconds{0}; }

    // firstPaneHeight: the height of the first shown of the event-log, trade-manager and
    // action-watch panes, or a negative number when none is shown.
    static bool Fits(double mainHeight, double firstPaneHeight, double toolbarHeight, double statusBarHeight);

private:
    const Clock& clock_;
    std::chrono::milliseconds due_{0};
    bool busy_ = false;
};

}  // namespace zentor
