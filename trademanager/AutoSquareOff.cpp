#include "trademanager/AutoSquareOff.h"

#include "base/EventLog.h"
#include "marketdata/MdlServerClock.h"
#include "settings_store/MdlSettings.h"
#include "settings_store/RobotSettings.h"
#include "trademanager/HeldAtQuit.h"
#include "trademanager/OrderPort.h"
#include "trademanager/TradeManagerEntry.h"
#include "trademanager/TradeManagerPorts.h"
#include "trademanager/TradeManagerServices.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <utility>

namespace zentor::MdlTradeManager {

namespace {

// The square-off could not close a position: the trader hears which one and why, in red, once per
// text (the square-off repeats every few seconds while positions remain). The position is named as
// this system last read it, with the orders at the broker that may still change it: one whose fate
// there is unknown may have filled, and an exit that filled there would make a close sent by the
// trader open a new position. Where nothing is held, the orders are named, never a position of 0.
void tellLeftOpen(const TradeManagerServices& services, TradeManagerEntry& e, const QString& why,
                  const std::vector<OrderAtBroker>& orders) {
    QStringList unknown;
    QStringList working;
    for (const OrderAtBroker& o : orders) (o.FateUnknown ? unknown : working) << o.Name;
    const QString held = (e.NetQty > 0 ? e.BookSide + QLatin1Char(' ') : QString()) + e.TradingSymbol +
                         QLatin1Char(' ') + QString::number(e.NetQty);
    QString text;
    if (e.NetQty > 0 || (unknown.isEmpty() && working.isEmpty())) {
        text = QStringLiteral("Position left open at the broker after the square-off: ") + held;
        if (!unknown.isEmpty()) {
            text += QStringLiteral(" as this system last read it; the fate of ") + unknown.join(QStringLiteral(", ")) +
                    QStringLiteral(" at the broker is unknown, and ") +
                    (unknown.size() > 1 ? QStringLiteral("they") : QStringLiteral("it")) +
                    QStringLiteral(" may have changed that position");
        } else if (!working.isEmpty()) {
            text += QStringLiteral(", and ") + working.join(QStringLiteral(", ")) +
                    QStringLiteral(" still works there and may change it");
        }
    } else if (!unknown.isEmpty()) {
        text = QStringLiteral("Fate unknown at the broker after the square-off: ") + unknown.join(QStringLiteral(", ")) +
               QStringLiteral(" may have filled there and opened a position of ") + e.TradingSymbol;
    } else {
        text = QStringLiteral("Still working at the broker after the square-off: ") + working.join(QStringLiteral(", "));
    }
    text += QStringLiteral(": ") + why + QLatin1Char('.');
    if (e.SquareOffTold == text) return;
    e.SquareOffTold = text;
    services.eventLog.LogEvent(text, 0x0000FFu);
    services.statusBar.SetPanelText(1, text);
}

// The position the broker holds while the account is disconnected, with the orders that may still
// change it: squared off only once connected again.
const QString kDisconnectedWhy = QStringLiteral("the broker account is disconnected; ");

void tellLeftWhileDisconnected(const TradeManagerServices& services, OrderPort& orders, TradeManagerEntry& e) {
    const std::vector<OrderAtBroker> atBroker = orders.OrdersAtBroker(e.ScripID);
    tellLeftOpen(services, e,
                 kDisconnectedWhy + (atBroker.empty() ? QStringLiteral("connect it to square off, or close it with "
                                                                       "the broker")
                                                      : QStringLiteral("connect it to follow the orders and square "
                                                                       "off, or check the position with the broker "
                                                                       "before closing it")),
                 atBroker);
}

// What held the exit back while an order of the entry was of unknown fate, as said at the close: the
// order is settled by then (while it is not, the trader hears that its fate is unknown), so it was
// settled only once the market had closed, found filled or not at the broker.
QString settledAfterTheClose() {
    return QStringLiteral("what became of an order of it whose answer was lost was learned only after the market closed");
}

// The side of the order that closes the entry's position.
QString exitSideOf(const TradeManagerEntry& e) {
    return e.BookSide == QLatin1String("BUY") ? QStringLiteral("SELL") : QStringLiteral("BUY");
}

// Why a position the broker holds is left once the market has closed, from what became of the
// square-off's last exit the broker saw: that it did not fill is said only of an exit the broker took
// and still worked at the close; refused, the refusals are named; taken and cancelled before the
// close (here as stale, or by the broker with the next exit made after it), that is said; otherwise none went, and the trader hears
// what held it back until the close (an order that worked or whose fate was unknown, the account not
// connected, an exit queued that never reached the broker), so that the position is not taken for
// one the market would have closed.
QString closedBeforeTheExit(OrderPort& orders, const TradeManagerEntry& e) {
    const SquareOffExit last = orders.LastSquareOffExit(e.ScripID, exitSideOf(e));
    if (last.Fate == SquareOffExitFate::WorkingAtClose)
        return QStringLiteral("the market closed before its exit filled; close it with the broker");
    if (last.Fate == SquareOffExitFate::Refused && e.SquareOffRefused.Total > 0)
        return QStringLiteral("the market closed after the broker refused its exit ") +
               QString::number(e.SquareOffRefused.Total) + QStringLiteral(" times (") + e.SquareOffRefused.Reason +
               QStringLiteral("); close it with the broker");
    // The trader's own exit, sent during the square-off and refused: no exit of the square-off's
    // reached the broker after it, yet one did go.
    if (last.Fate == SquareOffExitFate::Refused)
        return QStringLiteral("the market closed after the broker refused its exit") +
               (last.RefusedFor.isEmpty() ? QString() : QStringLiteral(" (") + last.RefusedFor + QLatin1Char(')')) +
               QStringLiteral("; close it with the broker");
    if (last.Fate == SquareOffExitFate::CancelledAsStale)
        return QStringLiteral("the market closed after its last exit worked unfilled at the broker and was cancelled; "
                              "close it with the broker");
    const QString heldBack = e.SquareOffHeldBack;
    return QStringLiteral("the market closed before its exit could be sent") +
           (heldBack.isEmpty() ? QString() : QStringLiteral(" (") + heldBack + QLatin1Char(')')) +
           QStringLiteral("; close it with the broker");
}

}  // namespace

bool MarketClosed(const TradeManagerServices& services, const QString& exchange) {
    const MarketTimes& times = services.history.marketTimes();
    const auto close = dt::parseTime(exchange == QLatin1String("MCX") ? times.McxCloseTime : times.NseCloseTime);
    return close && services.SecondOfDay() >= dt::secondsOfDay(*close);
}

bool MarketClosesWithin(const TradeManagerServices& services, const QString& exchange, qint64 ms) {
    const MarketTimes& times = services.history.marketTimes();
    const auto close = dt::parseTime(exchange == QLatin1String("MCX") ? times.McxCloseTime : times.NseCloseTime);
    if (!close) return false;
    const qint64 left =
        (qint64{dt::secondsOfDay(*close)} - services.SecondOfDay()) * 1000;
    return left > 0 && left <= ms;
}

std::optional<QString> SquareOffTimePassed(const TradeManagerServices& services, const QString& exchange) {
    const RobotSettings& rs = services.settings;
    if (services.state.TradingType != TradingTypes::Automatic || rs.StopTimeOn != 1) return std::nullopt;
    dt::OleDate stop = 0;
    if (exchange == QLatin1String("NSE") || exchange == QLatin1String("NFO")) {
        stop = rs.NseStopTime;
    } else if (exchange == QLatin1String("MCX")) {
        stop = rs.McxStopTime;
    } else {
        return std::nullopt;
    }
    if (services.SecondOfDay() < dt::secondsOfDay(stop)) return std::nullopt;
    return dt::formatTime(stop);
}

bool AutoSquareOff(const TradeManagerServices& services, OrderPort& orders, dt::OleDate closeTime,
                   const QString& exchange) {
    const int closeSecond = dt::secondsOfDay(closeTime);
    if (services.SecondOfDay() < closeSecond) return false;
    bool queued = false;

    TradeManagerState& state = services.state;
    if (bool* flag = state.SquaredOffFlags.find(exchange)) *flag = true;

    // Announced once a square-off, and only where something is held or works: the square-off
    // repeats every second while positions remain.
    bool anythingHeld = false;
    for (std::int32_t i = 1; i <= state.upperBound() && !anythingHeld; ++i) {
        const TradeManagerEntry& e = state.at(i);
        anythingHeld = e.Exchange == exchange && (e.NetQty > 0 || e.WorkingOrders > 0);
    }
    const QString announced = QString::number(static_cast<std::int64_t>(services.serverClock.ServerClock())) +
                              QLatin1Char(' ') + dt::formatTime(closeTime);
    QString* lastAnnounced = state.SquareOffAnnounced.find(exchange);
    if (closeSecond != 0 && anythingHeld && lastAnnounced && *lastAnnounced != announced) {
        *lastAnnounced = announced;
        const QString text = QStringLiteral(
                                 "Request to any remaining open positions will automatically close at the "
                                 "current robot trade in ") +
                             exchange + QStringLiteral(". - ") + dt::formatTime(closeTime);
        services.eventLog.LogEvent(text, static_cast<std::uint32_t>(services.settings.OthersTextColor));
        services.statusBar.SetPanelText(1, text);
    }

    // What an earlier run today left at the broker is not known while its book cannot be read: the
    // square-off cannot close it, and the trader hears so, of the exchanges whose book is unread.
    if (state.BrokerBookUnreadOn(exchange) && !state.SquareOffToldBookUnread) {
        state.SquareOffToldBookUnread = true;
        const PerExchange<bool>& unread = state.BrokerBookUnread;
        const bool whole = unread.Nse && unread.Nfo && unread.Mcx;
        const QString text =
            whole ? QStringLiteral("Positions an earlier run today opened at the broker may be left open after the "
                                   "square-off: the broker's order book could not be read since the connect. Check "
                                   "the broker's positions.")
                  : QStringLiteral("Positions an earlier run today opened at the broker on ") + exchange +
                        QStringLiteral(" may be left open after the square-off: the broker's ") + exchange +
                        QStringLiteral(" order book could not be read since the connect. Check the broker's "
                                       "positions.");
        services.eventLog.LogEvent(text, 0x0000FFu);
        services.statusBar.SetPanelText(1, text);
    }

    // Once the market has closed, an exit sent or left working can no longer fill: what works is
    // cancelled, nothing more is sent, and each position left at the broker is named in red.
    const bool closed = MarketClosed(services, exchange);
    if (closed) orders.GetCancelAllPendingOrder(0, exchange);

    // What the broker held at the last quit cannot be squared off from a run not connected to it.
    if (!state.LiveTradingInForce() && !state.HeldAtBrokerAtQuit.isEmpty() && !state.SquareOffToldHeldAtQuit) {
        state.SquareOffToldHeldAtQuit = true;
        for (const QString& line : state.HeldAtBrokerAtQuit) {
            const QString text =
                QStringLiteral("May be left open at the broker after the square-off (held at the last quit; ") +
                (IsCarriedFromEarlierDay(line) ? QStringLiteral("check the broker's positions): ")
                                               : QStringLiteral("connect the broker account to manage it): ")) +
                line;
            services.eventLog.LogEvent(text, 0x0000FFu);
            services.statusBar.SetPanelText(1, text);
        }
    }

    // Free slots are walked too: freeing empties the exchange, so they never match.
    for (std::int32_t i = 1; i <= state.upperBound(); ++i) {
        TradeManagerEntry& e = state.at(i);
        if (e.Exchange != exchange || e.NetQty < 0) continue;
        e.TradingStopped = true;
        if (e.StopCode == StopCodes::None) e.StopCode = StopCodes::SquaredOffAtStopTime;
        // The broker holds it (or may fill an order made for it) and the account is disconnected:
        // squared off only once connected again, and the trader is told which position waits.
        if (PositionLeftAtBroker(state, e)) {
            e.SquareOffHeldBack = QStringLiteral("the broker account was not connected");
            tellLeftWhileDisconnected(services, orders, e);
            continue;
        }
        // An order of unknown fate is looked up in the broker's book before anything is decided on
        // it: the order pass's last read of the book may have failed, and its next may come only
        // after the close, when the fill it finds can no longer be exited.
        if (!closed && e.UnknownOrders > 0) orders.LookUpUnknownOrders(e.ScripID);
        const bool holds = e.NetQty > 0 && (e.BookSide == QLatin1String("BUY") || e.BookSide == QLatin1String("SELL"));
        // An order of unknown fate settled while the market is open held nothing back at the close.
        if (!closed && e.UnknownOrders == 0 && e.SquareOffHeldBack == settledAfterTheClose()) e.SquareOffHeldBack.clear();
        // Every order of the entry made before the square-off is being cancelled (its part booked);
        // the one exit goes once none works, sized on what the broker then holds. One that works
        // still is the square-off's own exit, or a cancel the broker has not confirmed yet.
        // An order of the entry whose fate at the broker cannot be seen may have filled or may
        // still work: nothing can be squared off on a guess, and the trader hears which position waits.
        if (e.UnknownOrders > 0) {
            e.SquareOffHeldBack = settledAfterTheClose();
            tellLeftOpen(services, e,
                         QStringLiteral("an order of it is unknown at the broker (its answer was lost and the broker's "
                                        "order book could not say); check it with the broker"),
                         orders.OrdersAtBroker(e.ScripID));
            continue;
        }
        if (e.UnfollowedOrders > 0) {
            e.SquareOffHeldBack = QStringLiteral("an order of it could not be followed at the broker");
            tellLeftOpen(services, e,
                         QStringLiteral("an order of it cannot be followed at the broker (the broker's record of it "
                                        "did not match, or its placement gave no order number); check it with the "
                                        "broker"),
                         orders.OrdersAtBroker(e.ScripID));
            continue;
        }
        if (e.WorkingOrders > 0) {
            // The square-off's own exit on its way holds nothing back: it is named as itself.
            if (e.SquareOffRefused.RequestNo == 0) e.SquareOffHeldBack = QStringLiteral("an order of it still worked");
            continue;
        }
        if (!holds) continue;
        if (closed && e.PositionAtBroker) {
            tellLeftOpen(services, e, closedBeforeTheExit(orders, e), {});
            continue;
        }
        // Refused again and again for a reason that lasts (the margin, a blocked contract): the
        // trader hears it once, and the exit goes again quietly at a slower pace, for the broker may
        // recover before the close; at once when it has accepted an order of the account since.
        TradeManagerEntry::SquareOffRefusals& refused = e.SquareOffRefused;
        const std::int32_t now = services.SecondOfDay();
        if (refused.Count >= kSquareOffRefusalLimit) {
            if (!refused.Told) {
                refused.Told = true;
                tellLeftOpen(services, e,
                             QStringLiteral("the broker refused its exit ") + QString::number(refused.Count) +
                                 QStringLiteral(" times (") + refused.Reason +
                                 QStringLiteral("); it is sent again once a minute until the market closes, and at "
                                                "once when the broker accepts an order of the account again"),
                             {});
            }
            const bool due = refused.SentAt < 0 || now < refused.SentAt ||
                             now - refused.SentAt >= kSquareOffRetrySeconds ||
                             state.BrokerAcceptances != refused.AcceptancesAtSend;
            if (!due) continue;
        }
        // Before an exit goes again, the broker's order book of the day says what it holds: the
        // trader may have closed the position there meanwhile, or a part of it, and an exit sized on
        // what this system last read would open a position of the other side. Where the book cannot
        // be read the exit waits a minute, for the same reason.
        if (refused.SentAt >= 0) {
            if (refused.BookUnreadAt >= 0 && now >= refused.BookUnreadAt &&
                now - refused.BookUnreadAt < kSquareOffRetrySeconds)
                continue;
            if (!orders.ReadBookBeforeSquareOffExit(e.ScripID)) {
                refused.BookUnreadAt = now;
                if (!refused.BookUnreadTold) {
                    refused.BookUnreadTold = true;
                    const QString text = QStringLiteral("The square-off's next exit of ") + e.TradingSymbol +
                                         QStringLiteral(" waits a minute: the broker's order book could not be read "
                                                        "to see what the broker holds now.");
                    services.eventLog.LogEvent(text, 0x0000FFu);
                    services.statusBar.SetPanelText(1, text);
                }
                continue;
            }
            refused.BookUnreadAt = -1;
            // What the book showed is the entry's now: an order of the trader's that works holds the
            // exit back, and where nothing is held none goes.
            if (e.WorkingOrders > 0 || e.UnknownOrders > 0 || e.NetQty < 1) continue;
        }
        const QString exitSide = exitSideOf(e);
        e.ExitCause = ExitCauses::SquareOff;
        const std::int32_t exitRequest =
            orders.OrderInitiation(e.ScripID, exitSide, OrderKinds::Exit, OrderInitiators::System);
        refused.RequestNo = exitRequest;
        // When the exit was made, after the book's read, which takes the broker's time: the next one
        // is a minute after this one as the requests' stamps show them, and a minute after it reached
        // the broker (the order pass notes that when it sends it).
        refused.SentAt = services.SecondOfDay();
        refused.AcceptancesAtSend = state.BrokerAcceptances;
        queued = queued || exitRequest != 0;
        if (exitRequest != 0) e.SquareOffHeldBack = QStringLiteral("its exit was queued and never reached the broker");
        if (exitRequest == 0) {
            tellLeftOpen(services, e,
                         QStringLiteral("its exit could not be sent") +
                             (e.InitiationRefusal.isEmpty() ? QString()
                                                            : QStringLiteral(" (") + e.InitiationRefusal + QLatin1Char(')')),
                         {});
        }
    }
    return queued;
}

QString RefusalKind(const QString& reason) {
    // A number: digits, with separators of thousands between digits (1,23,456), decimals and a sign.
    static const QRegularExpression number(QStringLiteral("-?\\d(?:[\\d,]*\\d)?(?:\\.\\d+)?"));
    QString kind = reason.toLower();
    kind.replace(number, QStringLiteral("#"));
    return kind.simplified();
}

void CountSquareOffRefusal(TradeManagerEntry& e, std::int32_t requestNo, const QString& reason) {
    TradeManagerEntry::SquareOffRefusals& refused = e.SquareOffRefused;
    if (requestNo == 0 || refused.RequestNo != requestNo) return;
    refused.RequestNo = 0;
    AddSquareOffRefusal(refused, reason);
}

void EndSquareOffRefusals(TradeManagerEntry::SquareOffRefusals& refused) {
    refused.Count = 0;
    refused.Kind.clear();
}

void AddSquareOffRefusal(TradeManagerEntry::SquareOffRefusals& refused, const QString& reason) {
    const QString why = reason.trimmed();
    const QString kind = RefusalKind(why);
    refused.Count = refused.Count > 0 && refused.Kind == kind ? refused.Count + 1 : 1;
    refused.Kind = kind;
    refused.Reason = why;
    refused.Total += 1;
}

QString PastStopTimeLine(const QString& exchanges, dt::OleDate stop) {
    return QStringLiteral("The robot no longer takes signals on ") + exchanges + QStringLiteral(": past its stop time ") +
           dt::formatTime(stop) + QStringLiteral(". Signals still show, and open no position.");
}

void TellSignalsEndAtStopTime(const TradeManagerServices& services, const std::vector<StopTimeOf>& ending) {
    // The exchanges not told yet, those of one stop time together, in the order met.
    std::vector<std::pair<dt::OleDate, QStringList>> untold;
    for (const StopTimeOf& e : ending) {
        QString* told = services.state.SignalsRefusedTold.find(e.exchange);
        const QString line = PastStopTimeLine(e.exchange, e.stop);
        if (told == nullptr || *told == line) continue;
        *told = line;
        const auto sameTime = [&](const auto& group) { return dt::secondsOfDay(group.first) == dt::secondsOfDay(e.stop); };
        const auto group = std::find_if(untold.begin(), untold.end(), sameTime);
        if (group == untold.end()) {
            untold.push_back({e.stop, {e.exchange}});
        } else {
            group->second << e.exchange;
        }
    }
    for (const auto& [stop, exchanges] : untold) {
        QStringList names = exchanges;
        const QString last = names.takeLast();
        services.eventLog.LogEvent(
            PastStopTimeLine(names.isEmpty() ? last : names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last, stop),
            static_cast<std::uint32_t>(services.settings.OthersTextColor));
    }
}

void RetellLeftAtBroker(const TradeManagerServices& services, OrderPort& orders, const QString& exchange) {
    TradeManagerState& state = services.state;
    for (std::int32_t i = 1; i <= state.upperBound(); ++i) {
        TradeManagerEntry& e = state.at(i);
        // Only the square-off's line of a position waiting for the account is said again, while it
        // waits: connected, the square-off itself goes on with what the broker holds.
        if (e.Exchange != exchange || !e.SquareOffTold.contains(QStringLiteral(": ") + kDisconnectedWhy) ||
            !PositionLeftAtBroker(state, e))
            continue;
        tellLeftWhileDisconnected(services, orders, e);
    }
}

bool SquareOffExchange(const TradeManagerServices& services, OrderPort& orders, dt::OleDate closeTime,
                       const QString& exchange) {
    orders.CancelPendingBeforeSquareOff(exchange);
    return AutoSquareOff(services, orders, closeTime, exchange);
}

}  // namespace zentor::MdlTradeManager
