#pragma once

// The settings of a demo data root that depend on the time of day: the exchanges open and close at
// the given times ("MktTimes.ini", NSE and MCX alike), the robot trades from the open, takes no new
// position from ten minutes before the close and squares off five minutes before it, its data stream
// comes with the broker's API ("Robotic.ini"),
// and charts start as one-minute candles over three days ("Charts.ini"). The demo run and the
// end-to-end tests prepare their data roots with it.

#include <QTime>

namespace zentor {
class DataRoot;
}

namespace zentor::DemoRoot {

// False when a value could not be written.
bool WriteMarketHours(const DataRoot& root, const QTime& open, const QTime& close);

}  // namespace zentor::DemoRoot
