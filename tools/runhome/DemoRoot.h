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
