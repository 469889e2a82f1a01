#pragma once

// The automatic square-off of one exchange: an exit for every open position of the exchange and a
// stop of robot trading there. The robot timer runs it at the exchanges' stop times, the per-second
// engine when a day limit is hit; both repeat it every second while positions remain open.

#include "platform/DateTime.h"

#include <QString>

namespace zentor {
class OrderPort;
struct TradeManagerServices;
}  // namespace zentor

namespace zentor::MdlTradeManager {

// Squares off `exchange` ("NSE", "NFO" or "MCX", exact) once the server clock's time of day has
// reached that of `closeTime`: sets the exchange's squared-off flag, announces the square-off
// unless the close time is 00:00:00, and for every entry of the exchange queues an exit on the side
// opposite its position (unless an exit of it is already waiting, so that a repeated square-off
// never doubles one) and marks it stopped (stop code 7 unless it had one). Failures reach the
// caller.
void AutoSquareOff(const TradeManagerServices& services, OrderPort& orders, dt::OleDate closeTime,
                   const QString& exchange);

// What comes before every square-off of an exchange: its waiting orders that would open or enlarge
// a position are cancelled, its exits stay (OrderPort::CancelPendingBeforeSquareOff); then
// AutoSquareOff.
void SquareOffExchange(const TradeManagerServices& services, OrderPort& orders, dt::OleDate closeTime,
                       const QString& exchange);

}  // namespace zentor::MdlTradeManager
