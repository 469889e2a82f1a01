#pragma once

// The trader's first moves in the demo, made by a hand: once the workstation is logged in and the
// feed ticks, it shows the favourites in the market watch (filling an empty favourites list with
// the master's stocks, indices and futures), opens a chart of the NIFTY near-month future (as the
// market watch's "chart" command does) unless the login reopened one from the last session, and,
// once that chart has loaded its history and is bound to its trade-manager entry, starts the robot on every entry (the trade manager's "Star&t ALL", F9). Then it has
// nothing more to do. The end-to-end tests take the same road through it.

#include <QAbstractItemModel>
#include <QObject>
#include <QTimer>
#include <cstdint>

namespace zentor {

class ChartWindow;
class MDIMain;
class Program;

class DemoHand final : public QObject {
    Q_OBJECT
public:
    DemoHand(Program& program, MDIMain& main, QObject* parent = nullptr);

    // Looks every half second until done.
    void start();
    // One look: the next move whose time has come.
    void step();

    bool done() const { return done_; }
    std::int32_t niftyId() const { return niftyId_; }
    // The NIFTY chart once it is loaded and bound (null before).
    ChartWindow* chart() const { return chart_; }

    // The symbol number of the NIFTY near-month future: the first NIFTY future of the master; 0
    // when there is none.
    static std::int32_t FindNiftyFuture(Program& program);

private:
    void fillFavorites();
    // A chart window shows (or is loading) the NIFTY future.
    bool niftyChartOpen() const;

    Program& program_;
    MDIMain& main_;
    QTimer timer_;
    std::int32_t niftyId_ = 0;
    ChartWindow* chart_ = nullptr;
    bool done_ = false;
};

// Without a display the demo runs offscreen and nobody sees its windows: the echo prints each line
// of the event log (signals, orders, fills, the P/L, the square-off) to the terminal as it is
// logged, the lines logged before the window came first.
class EventLogEcho final : public QObject {
    Q_OBJECT
public:
    EventLogEcho(MDIMain& main, QObject* parent = nullptr);
    // Looks for the event log window every half second until it is there.
    void start();
    // True when the program runs on a platform without a display.
    static bool Headless();

private:
    void attach();
    void print(const QAbstractItemModel& book, int row);

    MDIMain& main_;
    QTimer timer_;
};

}  // namespace zentor
