#pragma once

// The automatic square-off of one exchange: an exit for every open position of the exchange and a
// stop of robot trading there. The robot timer runs it at the exchanges' stop times, the per-second
// engine when a day limit is hit; both repeat it every second while positions remain open.

#include "platform/DateTime.h"
#include "trademanager/TradeManagerEntry.h"

#include <QString>
#include <optional>
#include <vector>

namespace zentor {
class OrderPort;
struct TradeManagerServices;
}  // namespace zentor

namespace zentor::MdlTradeManager {

// Squares off `exchange` ("NSE", "NFO" or "MCX", exact) once the server clock's time of day has
// reached that of `closeTime`: sets the exchange's squared-off flag, announces the square-off
// once (not for an exchange where nothing is held or working, nor again on its repeats) unless the
// close time is 00:00:00, and for every entry of the exchange marks it stopped (stop
// code 7 unless it had one) and, once no order of it works any more, queues one exit of the position
// the book holds. A position it cannot close (the account disconnected, the exit refused) is named
// in red in the event log, once per reason; after kSquareOffRefusalLimit refusals of one kind the
// exit goes only every kSquareOffRetrySeconds, or at once after the broker accepted an order of the
// account. True when it queued an exit. Failures reach the caller.
bool AutoSquareOff(const TradeManagerServices& services, OrderPort& orders, dt::OleDate closeTime,
                   const QString& exchange);

// The broker refuses the square-off's exit this many times for one kind of reason before the
// square-off tells the trader the position may be left, and sends its exit only at a slower pace.
constexpr std::int32_t kSquareOffRefusalLimit = 3;
// The pace of the square-off's exit after those refusals: once a minute (and at once when the
// broker accepts an order of the account again), until the market closes.
constexpr std::int32_t kSquareOffRetrySeconds = 60;

// The kind of a broker's refusal: its words without the amounts and numbers they name, letter
// case and spacing aside. A margin refusal names what the order needs and what the account has,
// which change with every exit; its kind stays the same.
QString RefusalKind(const QString& reason);

// An exit of the entry ended refused with `reason` (at its placement or after it): counted when it
// is the square-off's own exit.
void CountSquareOffRefusal(TradeManagerEntry& entry, std::int32_t requestNo, const QString& reason);

// One more refusal of the square-off's exits for `reason`: one after another while of one kind.
void AddSquareOffRefusal(TradeManagerEntry::SquareOffRefusals& refused, const QString& reason);

// A square-off exit the broker took ended without a refusal (filled in part, cancelled as stale):
// the broker takes its exits, and the refusals one after another start again.
void EndSquareOffRefusals(TradeManagerEntry::SquareOffRefusals& refused);

// The exchange's market has closed (its close in the market times): no order fills any more.
bool MarketClosed(const TradeManagerServices& services, const QString& exchange);

// The exchange's market is still open and closes within `ms` milliseconds of the server clock.
bool MarketClosesWithin(const TradeManagerServices& services, const QString& exchange, qint64 ms);

// The robot timer squares the exchange off now: automatic trading with the square-off at the stop
// time on, and the server clock at or past the stop time of the exchange's group (NSE and NFO share
// one). The stop time as "hh:mm:ss" then; none otherwise.
std::optional<QString> SquareOffTimePassed(const TradeManagerServices& services, const QString& exchange);

// The event log's line that the robot takes no more signals on `exchanges` ("NFO", "NSE, NFO and
// MCX") past its stop time `stop`.
QString PastStopTimeLine(const QString& exchanges, dt::OleDate stop);

// An exchange and its stop time.
struct StopTimeOf {
    QString exchange;
    dt::OleDate stop = 0;
};

// The robot timer's square-off of exchanges at their stop times: the robot takes no more signals
// there, while the charts still show them. Told once for each exchange
// (TradeManagerState::SignalsRefusedTold), in one line for those of one stop time.
void TellSignalsEndAtStopTime(const TradeManagerServices& services, const std::vector<StopTimeOf>& ending);

// Once the square-off of `exchange` is done, a position it named as left at the broker while the
// account is disconnected is named again when what the line said of it has changed (an order of
// unknown fate found at the broker, or called not placed): the trader reads the last line of it,
// which must be true now. Nothing is sent. Failures reach the caller.
void RetellLeftAtBroker(const TradeManagerServices& services, OrderPort& orders, const QString& exchange);

// What comes before every square-off of an exchange: its waiting orders made before the square-off
// began are cancelled (OrderPort::CancelPendingBeforeSquareOff); then AutoSquareOff, whose answer
// it gives.
bool SquareOffExchange(const TradeManagerServices& services, OrderPort& orders, dt::OleDate closeTime,
                       const QString& exchange);

}  // namespace zentor::MdlTradeManager
