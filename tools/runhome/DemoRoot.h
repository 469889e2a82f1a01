#pragma once

// The settings of a demo data root that depend on the time of day: the exchanges open and close at
// the given times ("MktTimes.ini", NSE and MCX alike), the robot trades from the open, takes no new
// position from ten minutes before the close and squares off five minutes before it, its data stream
// comes with the broker's API ("Robotic.ini"),
// and charts start as one-minute candles over three days ("Charts.ini"). The demo run and the
// end-to-end tests prepare their data roots with it; the demo run also gives its master database
// the vendor's scrip lists.

#include <QTime>

namespace zentor {
class DataRoot;
}

namespace zentor::DemoRoot {

// The market hours of a demo run started at `now` (a time of day): from two hours before it to
// four hours after it, each on a quarter hour, as the exchanges' own sessions (09:15 to 15:30), so
// that the bars of every interval and the time axis's labels fall on round times; within the day:
// the open not before 00:00:00, the close at the latest 23:59:59, the day's last second (a market
// time is a time of day, which has no 24:00:00). So the market is open at every time of day but
// that last second, and closes no sooner than four hours later or at the day's end.
struct Session {
    QTime open;
    QTime close;
};
Session SessionAround(const QTime& now);

// The exchanges' hours, and the robot's from them: it opens nothing from ten minutes before the
// close and squares off five minutes before it. `mcxClose`, when given, is MCX's own close (an
// evening session). False when a value could not be written.
bool WriteMarketHours(const DataRoot& root, const QTime& open, const QTime& close, const QTime& mcxClose = {});

// The scrip lists the vendor's master database comes with, which the workstation reads and never
// writes: the index members "CNX NIFTY 50" and the "STOCK RECOMMENDATION" list, of the simulator's
// stocks, each offered by its group. A list already there is left as it is. False when the master
// database could not be prepared or written.
bool WriteVendorLists(const DataRoot& root);

}  // namespace zentor::DemoRoot
