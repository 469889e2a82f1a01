#include "orders/ApiOrderProcess.h"

#include "trademanager/AutoSquareOff.h"

#include <vector>

#include "base/EventLog.h"
#include "marketdata/MdlServerClock.h"
#include "marketdata/QuoteStore.h"
#include "orders/ExitCounting.h"
#include "orders/RequestStatus.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "platform/DateTime.h"
#include "settings_store/RobotSettings.h"
#include "trademanager/MdlTradeManagerLookups.h"
#include "trademanager/MdlTradeManagerProfitAndLoss.h"
#include "trademanager/OrderPort.h"
#include "trademanager/TradeManagerEntry.h"
#include "trademanager/TradeManagerPorts.h"
#include "trademanager/TradeManagerServices.h"

#include <QDateTime>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>

namespace zentor {

namespace {

bool isBuy(const QString& side) { return side == QLatin1String("BUY"); }

// How long the square-off leaves one of its own exits working before it cancels it and sends one of
// what the broker then holds.
constexpr qint64 kSquareOffExitPatienceSeconds = 60;
bool isSell(const QString& side) { return side == QLatin1String("SELL"); }

std::int32_t absolute(std::int32_t value) { return basic::checkedAdd32(std::llabs(value), 0); }

// A request made for the broker that reached it, or is on its way there: it may fill there. One
// queued and never sent is nowhere but here.
bool mayBeAtBroker(const OrderRequest& r) {
    return r.MadeInState == TradingStates::Live && (r.Status != OrderStatuses::Pending || r.Sending);
}

// The kinds that take quantity off an open position.
bool closesPosition(std::int32_t type) {
    return type == OrderKinds::Exit || type == OrderKinds::PartialExit || type == OrderKinds::Reverse;
}

// An order of `kind` on `side` would open a position of the entry or add to the one held (a reversal
// adds on the other side what passes the position). The position is the one the book holds: its
// side stays while an exit works, when the entry's own side is cleared, and a BUY on a long is an
// addition then too.
bool opensOrAdds(const TradeManagerEntry& e, const QString& side, std::int32_t kind) {
    const QString held = e.NetQty < 1 ? QString() : !e.BookSide.isEmpty() ? e.BookSide : e.NetSide;
    switch (kind) {
        case OrderKinds::Entry:
            return true;
        case OrderKinds::Reverse:
            return e.NetQty != 0;
        case OrderKinds::Average:
            return e.PositionOpen && e.NetQty > 0 && e.NetQty < e.Quantity;
        case OrderKinds::FromPosition:
            return held.isEmpty() || side == held || e.Quantity > e.NetQty;
        default:
            return false;
    }
}

}  // namespace

// The strike as plain decimal text: "17500.00" becomes "17500"; empty or not a number, "0".
QString NormalisedStrike(const QString& strike) {
    const std::optional<double> number = basic::strictNumber(strike);
    return number ? basic::numberToText(*number) : QStringLiteral("0");
}

void StampNewRequest(OrderRequest& r, dt::OleDate now, const OrderIdentity& identity, const QString& client) {
    r.OrderStamp = dt::formatStamp(now).toDouble();
    r.OrderDate = dt::formatDateTime(now);
    r.UserName = identity.UserName;
    r.DealerId = identity.DealerId;
    r.ClientId = client;
    r.AccountId = client;
}

OrderDefaults OrderDefaultsOf(const RobotSettings& s, const QString& exchange, const QString& instName) {
    if (exchange == QLatin1String("NSE")) return {s.NseProductType, s.NseOrderType};
    if (exchange == QLatin1String("NFO") && instName == QLatin1String("OPTIDX")) return {s.OptProductType, s.OptOrderType};
    if (exchange == QLatin1String("NFO")) return {s.NfoProductType, s.NfoOrderType};
    if (exchange == QLatin1String("MCX")) return {s.McxProductType, s.McxOrderType};
    return {};
}

std::int32_t ApiOrderProcess::OrderInitiation(std::int32_t scripId, const QString& side, std::int32_t kind,
                                              std::int32_t initiatedBy) {
    lastRefusal_ = {};
    try {
        return initiate(scripId, side, kind, initiatedBy);
    } catch (const BasicError& error) {
        lastRefusal_ = {true, {}};
        services_.eventLog.LogEvent(QStringLiteral("OrderInitiation>>: ") + error.description(), 0);
        services_.LogFailure(QStringLiteral("OrderInitiation"), error.description(), error.number());
        return 0;
    }
}

void ApiOrderProcess::reject(const QString& text) const {
    lastRefusal_ = {true, {}};
    services_.eventLog.LogEvent(text, static_cast<std::uint32_t>(services_.settings.PositiveTextColor));
    services_.statusBar.SetPanelText(1, text);
}

std::int32_t ApiOrderProcess::initiate(std::int32_t scripId, const QString& side, std::int32_t kind,
                                       std::int32_t initiatedBy) {
    TradeManagerState& state = services_.state;
    const std::int32_t index = MdlTradeManager::GetTradeManagerIndex(state, scripId);

    // Element 0 stands for "no entry": it is read (blank) but never written.
    const TradeManagerEntry& found = state.at(index);
    if (index == 0 || found.ScripID != scripId || found.Quantity == 0) {
        if (index != 0 && found.TradingStopped) return 0;
        if (index != 0) {
            TradeManagerEntry& e = state.at(index);
            e.TradingStopped = true;
            e.StopCode = StopCodes::Freed;
        }
        reject(QStringLiteral("Request to ") + side + QLatin1Char(' ') + QString::number(scripId) +
               QStringLiteral(" in Order Initialize was rejected due to invalied 'Code or Quantity'."));
        return 0;
    }
    TradeManagerEntry& e = state.at(index);
    if (PositionLeftAtBroker(state, e)) {
        // The true reason: the position the broker holds, else the order of it there (of unknown fate,
        // or working), which the trader must not take for a position.
        const OrderRequest* atBroker = UnknownOrder(scripId);
        for (std::int32_t q = 1; q <= orders_.queueUpperBound() && atBroker == nullptr; ++q) {
            const PendingOrderItem& item = orders_.item(q);
            const OrderRequest& r = orders_.request(item.RequestNo);
            if (isWaiting(item) && r.ScripID == scripId && mayBeAtBroker(r)) atBroker = &r;
        }
        const QString why =
            e.PositionAtBroker && e.NetQty > 0
                ? QStringLiteral("its position is open at the broker")
            : atBroker == nullptr ? QStringLiteral("an order of it may still fill at the broker")
            : QStringLiteral("its ") + (atBroker->BrokerOrderNo != 0 ? QString() : QStringLiteral("order ")) +
                  describe(*atBroker) +
                  (atBroker->Status == OrderStatuses::Unknown ? QStringLiteral(" is of unknown fate at the broker")
                                                              : QStringLiteral(" still works at the broker"));
        rejectOnce(e, QStringLiteral("the broker account is disconnected while the broker holds its position or order"),
                   QStringLiteral("Request to ") + side + QLatin1Char(' ') + e.TradingSymbol +
                       QStringLiteral(" in Order Initialize was rejected: ") + why +
                       QStringLiteral(" and the broker account is disconnected. Connect the account to manage it."),
                   initiatedBy);
        return 0;
    }
    // An order whose end this system cannot see (its answer was lost and the broker's book could not
    // say) may have filled: nothing new goes out for the entry until it is settled.
    if (const OrderRequest* unknown = UnknownOrder(scripId)) {
        rejectOnce(e, QStringLiteral("an order of it is unknown at the broker"),
                   QStringLiteral("Request to ") + side + QLatin1Char(' ') + e.TradingSymbol +
                          QStringLiteral(" was not sent: whether the broker has the order ") + unknown->BuySell +
                          QLatin1Char(' ') + QString::number(unknown->Quantity) +
                          QStringLiteral(" is unknown; nothing is sent for it, and nothing new goes out for ") +
                          e.TradingSymbol + QStringLiteral(" until that order is settled."),
                   initiatedBy);
        return 0;
    }

    // Past the square-off time of its exchange the square-off closes every position there, again
    // each second while one remains: what opens or adds would only be closed again, and while it
    // worked the square-off's exit of what is held would wait for it. Only exits go. Asked before
    // anything of the orders still working, so that this is the reason given: the exit the square-off
    // made works then, and an addition is no exit for that.
    if (opensOrAdds(e, side, kind)) {
        if (const std::optional<QString> stopTime = MdlTradeManager::SquareOffTimePassed(services_, e.Exchange)) {
            rejectOnce(e, QStringLiteral("past the square-off time"),
                       QStringLiteral("Request to ") + side + QLatin1Char(' ') + e.TradingSymbol +
                           QStringLiteral(" was not sent: past the square-off time of ") + e.Exchange +
                           QStringLiteral(" (") + *stopTime +
                           QStringLiteral(") nothing opens or adds there; exits still go."),
                       initiatedBy);
            return 0;
        }
    }

    // An exit still working closes the position already: a second one would turn it round once
    // both fill. And while the entry holds quantity, no entry order adds to it; the one allowed
    // is the reversal's, on the side of the working exit that closes that quantity.
    const OrderRequest* exitWorking = WorkingExit(scripId);
    // An order of the same side still working (the reversal's entry queued behind an exit that then
    // failed) takes quantity off the position as surely as an exit: with both, the position turns.
    if (exitWorking == nullptr && closesPosition(kind)) exitWorking = workingOnSide(scripId, side);
    // The trader's EXIT has had the scrip's orders cancelled first (OrderPipeline): one that still
    // works holds it back in the queue instead, and it goes for what is held once none works.
    const bool traderExit = kind == OrderKinds::Exit && initiatedBy == OrderInitiators::Customer;
    const bool waitsForScripOrders = traderExit && WorkingOrderOf(scripId) != nullptr;
    if (closesPosition(kind) && exitWorking != nullptr && !traderExit) {
        // A caller that read the side off a position whose exit works finds it cleared: the side
        // named is the working exit's, which this one would have repeated.
        if (initiatedBy == OrderInitiators::Customer)
            reject(QStringLiteral("Request to ") + (side.isEmpty() ? exitWorking->BuySell : side) + QLatin1Char(' ') +
                   e.TradingSymbol + QStringLiteral(" was not sent: an exit of its position is still working."));
        return 0;
    }
    const bool anExitWorks = exitWorking != nullptr;
    const QString workingExitSide = anExitWorks ? exitWorking->BuySell : QString();

    const SymbolRecord* symbol = services_.quotes.SymbolAt(scripId);
    const double lastPrice = symbol ? symbol->LastPrice : 0.0;
    const double priceSource = lastPrice > 0 ? lastPrice : e.LTP;

    // The quantity and the kind, decided before anything is written: a refused initiation leaves
    // no request behind.
    std::int32_t quantity = 0;
    std::int32_t type = InitiationTypes::None;
    // `why`: what held it back, for the trader's order bar to name (no line of its own is written).
    const auto declined = [&](const QString& why = QString()) {
        state.OrderProcessRequest = true;
        lastRefusal_.Reason = why;
        return 0;
    };
    // The trader's EXIT also goes while the robot's exit works (the position then reads not open):
    // it waits for the scrip's orders it had cancelled and closes what they leave.
    if (kind == OrderKinds::Exit && (e.PositionOpen || (traderExit && waitsForScripOrders))) {
        if (e.NetQty < 1) return declined(QStringLiteral("it holds no position"));
        quantity = e.NetQty;
        type = OrderKinds::Exit;
    } else if (kind == OrderKinds::Entry) {
        if (e.PositionOpen) return declined();
        if (e.NetQty != 0 && workingExitSide != side) {
            if (initiatedBy == OrderInitiators::Customer)
                reject(QStringLiteral("Request to ") + side + QLatin1Char(' ') + e.TradingSymbol +
                       QStringLiteral(" was not sent: the position of ") + QString::number(e.NetQty) +
                       QStringLiteral(" is still open."));
            return declined();
        }
        quantity = NextEntryQuantity(services_, index);
        type = OrderKinds::Entry;
    } else if (kind == OrderKinds::PartialExit) {
        if (e.PositionOpen && e.NetQty > e.LotSize) {
            if (e.LotSize == 0) throw BasicError::divisionByZero();
            const std::int32_t lots = e.NetQty / e.LotSize;
            quantity = lots >= 2 ? basic::checkedMul32(e.LotSize, lots / 2) : 0;
        }
        if (quantity < 1) return declined();
        type = OrderKinds::PartialExit;
    } else if (kind == OrderKinds::Average) {
        const std::int32_t d = e.NetQty > 0 && e.PositionOpen
                                   ? basic::checkedAdd32(e.NetQty, -static_cast<std::int64_t>(e.Quantity))
                                   : 0;
        if (d == 0) return declined();
        quantity = absolute(d);
        type = d < 0 ? OrderKinds::Average : OrderKinds::PartialExit;
    } else if (kind == OrderKinds::Reverse) {
        if (e.NetQty == 0) return 0;
        quantity = basic::checkedAdd32(e.Quantity, absolute(e.NetQty));
        type = OrderKinds::Reverse;
    } else if (kind == OrderKinds::FromPosition) {
        if (!IsLotMultiple(e.Quantity, e.LotSize)) {
            lastRefusal_.Reason = QStringLiteral("its quantity is not a whole number of lots");
            return 0;
        }
        type = GetOrderInitiationType(e.NetQty, e.NetSide, side, e.Quantity);
        quantity = e.Quantity;
    } else {
        return declined();
    }
    // An average or a trade from the position that turns out to take quantity off it.
    if (!traderExit && closesPosition(type) && (anExitWorks || workingOnSide(scripId, side) != nullptr))
        return declined(QStringLiteral("an order of it is still working"));

    // A stop of the entry (failed requests, limits, the square-off) holds back what would open or
    // enlarge a position, never the exit of the one it holds.
    const bool reducesOnly = type == OrderKinds::Exit || type == OrderKinds::PartialExit;
    if (e.TradingStopped && e.StopCode == StopCodes::FailedRequests && !reducesOnly) {
        reject(QStringLiteral("Request to ") + side + QLatin1Char(' ') + e.TradingSymbol +
               QStringLiteral(" in Order Initialize was rejected due to too many attempts'"));
        return 0;
    }
    // Where a position was opened, it is closed: a paper position by a paper order, one at the
    // broker by the broker's. An order that would do both at once (a reversal of a position held in
    // the other place) is refused; the robot's reversal is an exit and an entry, each in its place.
    std::int32_t madeIn = state.TradingState;
    const bool holds = e.NetQty > 0 && e.PositionOpen;
    if (holds && type != OrderKinds::Entry) {
        const std::int32_t heldIn = e.PositionAtBroker ? TradingStates::Live : TradingStates::Paper;
        const bool tradingInForce = madeIn == TradingStates::Paper || madeIn == TradingStates::Live;
        if (heldIn != madeIn && tradingInForce) {
            if (!reducesOnly) {
                reject(QStringLiteral("Request to ") + side + QLatin1Char(' ') + e.TradingSymbol +
                       QStringLiteral(" was not sent: its position is held ") +
                       (heldIn == TradingStates::Live ? QStringLiteral("at the broker") : QStringLiteral("on paper")) +
                       QStringLiteral(" and is closed there first."));
                return declined();
            }
            madeIn = heldIn;
        }
    }

    // After a connect whose read of the broker's book of the day failed, what the broker holds from
    // an earlier run is not known: nothing opens there until the book is read. A broker keeping a
    // book per segment may have answered for the others: only the exchange whose book is unread waits.
    if (madeIn == TradingStates::Live && state.BrokerBookUnreadOn(e.Exchange) && !reducesOnly) {
        const bool whole = state.BrokerBookUnread.Nse && state.BrokerBookUnread.Nfo && state.BrokerBookUnread.Mcx;
        const QString book = whole ? QStringLiteral("the broker's order book of the day")
                                   : QStringLiteral("the broker's ") + e.Exchange + QStringLiteral(" order book of the day");
        rejectOnce(e, book + QStringLiteral(" is not read yet"),
                   QStringLiteral("Request to ") + side + QLatin1Char(' ') + e.TradingSymbol +
                       QStringLiteral(" was not sent: ") + book +
                       QStringLiteral(" could not be read since the connect, so what the broker holds") +
                       (whole ? QString() : QStringLiteral(" on ") + e.Exchange) +
                       QStringLiteral(" is not known. It waits until the book is read."),
                   initiatedBy);
        return 0;
    }

    // Decided: the request is made.
    if (type == OrderKinds::Exit) {
        if (initiatedBy != OrderInitiators::System) e.ExitCause = ExitCauses::Trader;
        e.PartialBooked = false;
    } else if (type == OrderKinds::PartialExit && kind == OrderKinds::PartialExit) {
        e.PartialBooked = true;
    }
    if (kind == OrderKinds::Average || kind == OrderKinds::FromPosition) e.ExitCause = ExitCauses::NoneYet;
    // A new position or an addition is a new decision: a hit's guard of what an earlier opening's
    // rest might still add no longer speaks for it.
    if (!reducesOnly) e.HitLeftRest = {};
    if (e.FirstOrderPrice == 0) e.FirstOrderPrice = priceSource;
    e.InitiationRefusal.clear();

    bool anyActive = false;
    for (std::int32_t q = 1; q <= orders_.queueUpperBound() && !anyActive; ++q)
        anyActive = orders_.item(q).Active;
    if (!anyActive) orders_.resetQueue();

    // (The product, read here before the new request joins the queue; explained where it is set.)
    const QString held = HeldProduct(scripId);

    const std::int32_t n = orders_.appendRequest();
    const std::int32_t q = orders_.appendQueueItem(n);
    OrderRequest& r = orders_.request(n);

    StampNewRequest(r, services_.Now(), identity_,
                    state.BrokerAccountActive == 1 && madeIn == TradingStates::Live ? identity_.BrokerUserId
                                                                                    : identity_.UserName);
    r.InitiatedBy = initiatedBy;
    r.MadeInState = madeIn;
    if (madeIn == TradingStates::Live) state.LiveOrdersMade = true;

    r.ScripID = e.ScripID;
    r.ScripName = e.ScripName;
    r.TradingSymbol = e.TradingSymbol;
    r.TradingSymbolApi = e.SymbolApi;
    r.Exchange = e.Exchange;
    r.InstName = e.InstName;
    r.OptionType = e.OptionType;
    r.StrikePrice = NormalisedStrike(e.StrikePrice);
    r.ExpiryDate = e.Expiry;
    r.LotSize = e.LotSize;
    r.LotMultiplier = e.LotMultiplier;
    r.Token = e.Token;
    r.BuySell = side;
    r.RefPrice = basic::roundHalfEven(priceSource, 2);
    r.OrderPrice = r.RefPrice;
    if (e.NetPrice > 0 && e.PositionOpen && lastPrice > 0 && side != e.NetSide) {
        if (isBuy(e.NetSide)) r.Points = basic::roundHalfEven(lastPrice - e.NetPrice, 2);
        if (isSell(e.NetSide)) r.Points = basic::roundHalfEven(e.NetPrice - lastPrice, 2);
    }
    MdlTradeManager::GetLiveNetPLDetails(services_, true, index);

    r.Quantity = quantity;
    r.OrderValue =
        basic::numberToText(static_cast<double>(r.Quantity) * r.LotMultiplier * e.FirstOrderPrice).toDouble();
    // The product is the order's from here on, whatever the settings say later: the broker's record
    // of it names that product. An order made while the scrip holds a position (its exit, a part of
    // it, an addition, the reversal's entry queued behind the exit) goes in the position's product,
    // or the broker would hold one product long and another short while the book, which keeps one
    // position a scrip, reads flat; only a position opened from flat takes the settings' product.
    // The book also reads flat while the reversal's entry has filled and its exit still works (or its
    // fate is unknown): that exit will leave the broker holding its product, so an opening made then
    // goes in the product of the order still working, not the settings'.
    r.ProductType = held.isEmpty() ? OrderDefaultsOf(services_.settings, r.Exchange, r.InstName).ProductType : held;
    r.BrokerOrderNo = 0;
    MoveRequest(r, RequestEvent::Queued, services_);
    r.InitiationType = type;
    if (type == OrderKinds::Exit) r.ExitCause = e.ExitCause;
    r.Queued = true;
    r.WaitsForScripOrders = waitsForScripOrders;
    orders_.item(q).Active = true;
    state.OrderProcessRequest = true;
    return n;
}

// A refusal the robot would repeat every second: the event log hears it once per reason, the
// status bar every time. The trader's click hears it every time: it is the answer to that click.
void ApiOrderProcess::rejectOnce(TradeManagerEntry& e, const QString& reason, const QString& text,
                                 std::int32_t initiatedBy) const {
    const bool told = e.InitiationRefusal == reason && initiatedBy != OrderInitiators::Customer;
    e.InitiationRefusal = reason;
    if (!told) {
        reject(text);
        return;
    }
    services_.statusBar.SetPanelText(1, text);
}

const OrderRequest* ApiOrderProcess::workingOnSide(std::int32_t scripId, const QString& side) const {
    for (std::int32_t q = 1; q <= orders_.queueUpperBound(); ++q) {
        const PendingOrderItem& item = orders_.item(q);
        if (!isWaiting(item)) continue;
        const OrderRequest& r = orders_.request(item.RequestNo);
        if (r.ScripID == scripId && r.BuySell == side) return &r;
    }
    return nullptr;
}

const OrderRequest* ApiOrderProcess::UnknownOrder(std::int32_t scripId) const {
    for (std::int32_t q = 1; q <= orders_.queueUpperBound(); ++q) {
        const PendingOrderItem& item = orders_.item(q);
        if (!item.Active) continue;
        const OrderRequest& r = orders_.request(item.RequestNo);
        if (r.ScripID == scripId && r.Status == OrderStatuses::Unknown) return &r;
    }
    return nullptr;
}

bool ApiOrderProcess::isWaiting(const PendingOrderItem& item) const {
    if (!item.Active) return false;
    const QString& status = orders_.request(item.RequestNo).Status;
    // A placement whose state at the broker is unknown may be a working order: it waits too.
    return status == OrderStatuses::Process || status == OrderStatuses::Pending ||
           status == OrderStatuses::Unknown;
}

bool ApiOrderProcess::GetPrvsOrdRqstIsPending(std::int32_t scripId, std::int32_t initiationType) {
    try {
        const std::int32_t trading = services_.state.TradingState;
        for (std::int32_t q = 1; q <= orders_.queueUpperBound(); ++q) {
            const PendingOrderItem& item = orders_.item(q);
            if (!isWaiting(item)) continue;
            const OrderRequest& r = orders_.request(item.RequestNo);
            if (r.MadeInState != 0 && trading != 0 && r.MadeInState != trading) continue;
            if (r.ScripID == scripId && r.InitiationType == initiationType) return true;
        }
    } catch (const BasicError& error) {
        services_.LogFailure(QStringLiteral("GetPrvsOrdRqstIsPending"), error.description(), error.number());
    }
    return false;
}

QString ApiOrderProcess::HeldProduct(std::int32_t scripId) const {
    const QString held = orderBook_.PositionProduct(scripId);
    if (!held.isEmpty()) return held;
    if (const OrderRequest* working = WorkingOrderOf(scripId)) return working->ProductType;
    return {};
}

const OrderRequest* ApiOrderProcess::WorkingOrderOf(std::int32_t scripId) const {
    for (std::int32_t q = 1; q <= orders_.queueUpperBound(); ++q) {
        const PendingOrderItem& item = orders_.item(q);
        if (!isWaiting(item)) continue;
        const OrderRequest& r = orders_.request(item.RequestNo);
        if (r.ScripID == scripId && !r.ProductType.isEmpty()) return &r;
    }
    return nullptr;
}

const OrderRequest* ApiOrderProcess::WorkingExit(std::int32_t scripId) const {
    for (std::int32_t q = 1; q <= orders_.queueUpperBound(); ++q) {
        const PendingOrderItem& item = orders_.item(q);
        if (!isWaiting(item)) continue;
        const OrderRequest& r = orders_.request(item.RequestNo);
        if (r.ScripID == scripId && closesPosition(r.InitiationType)) return &r;
    }
    return nullptr;
}

void ApiOrderProcess::MarkWorkingOrders() {
    try {
        TradeManagerState& state = services_.state;
        // An order that starts or stops working, or whose cancel is asked, shows in the trade
        // manager's views at once (the entry says what it waits for, the order book lists it), not
        // only at the views' next refresh: a cancel asked of an order already working changes no
        // count of working orders.
        const auto counts = [](const TradeManagerEntry& e) {
            return std::array<std::int32_t, 6>{e.WorkingOrders,  e.LiveWorkingOrders, e.UnknownOrders,
                                               e.OnItsWayOrders, e.UnfollowedOrders,  e.CancellingOrders};
        };
        std::vector<std::array<std::int32_t, 6>> before;
        for (std::int32_t t = 1; t <= state.upperBound(); ++t) before.push_back(counts(state.at(t)));
        for (std::int32_t t = 1; t <= state.upperBound(); ++t) {
            state.at(t).WorkingOrders = 0;
            state.at(t).LiveWorkingOrders = 0;
            state.at(t).UnknownOrders = 0;
            state.at(t).OnItsWayOrders = 0;
            state.at(t).UnfollowedOrders = 0;
            state.at(t).CancellingOrders = 0;
            state.at(t).NewestQueuedRequest = 0;
        }
        for (std::int32_t q = 1; q <= orders_.queueUpperBound(); ++q) {
            const PendingOrderItem& item = orders_.item(q);
            if (!isWaiting(item)) continue;
            const OrderRequest& r = orders_.request(item.RequestNo);
            const std::int32_t t = MdlTradeManager::GetTradeManagerIndex(state, r.ScripID);
            if (t < 1) continue;
            ++state.at(t).WorkingOrders;
            if (mayBeAtBroker(r)) ++state.at(t).LiveWorkingOrders;
            if (r.Status == OrderStatuses::Unknown) ++state.at(t).UnknownOrders;
            if (r.MadeInState == TradingStates::Live && r.Sending) ++state.at(t).OnItsWayOrders;
            if (r.MadeInState == TradingStates::Live && r.Status == OrderStatuses::Process && r.BrokerOrderNo == 0)
                ++state.at(t).UnfollowedOrders;
            if (r.CancelAsked) ++state.at(t).CancellingOrders;
            if (r.Status == OrderStatuses::Pending && !r.Sending)
                state.at(t).NewestQueuedRequest = std::max(state.at(t).NewestQueuedRequest, item.RequestNo);
        }
        for (std::int32_t t = 1; t <= state.upperBound(); ++t)
            if (before[static_cast<std::size_t>(t - 1)] != counts(state.at(t))) state.TradeViewRefreshRequest = true;
    } catch (const BasicError& error) {
        services_.LogFailure(QStringLiteral("MarkWorkingOrders"), error.description(), error.number());
    }
}

namespace {

// A request of the scrip (non-zero id) or of the exchange (non-empty text); any when both are empty.
bool ofScripOrExchange(const OrderRequest& r, std::int32_t scripId, const QString& exchange) {
    return (scripId == 0 && exchange.isEmpty()) || (!exchange.isEmpty() && exchange == r.Exchange) ||
           (scripId != 0 && scripId == r.ScripID);
}

}  // namespace

void ApiOrderProcess::GetCancelAllPendingOrder(std::int32_t scripId, const QString& exchange) {
    cancelWaiting(QStringLiteral("GetCancelAllPendingOrder"),
                  [&](const OrderRequest& r) { return ofScripOrExchange(r, scripId, exchange); });
}

void ApiOrderProcess::CancelQueuedHere(std::int32_t scripId, const QString& exchange) {
    try {
        for (std::int32_t q = 1; q <= orders_.queueUpperBound(); ++q) {
            const PendingOrderItem& item = orders_.item(q);
            if (!isWaiting(item)) continue;
            OrderRequest& r = orders_.request(item.RequestNo);
            if (!ofScripOrExchange(r, scripId, exchange) || r.Status != OrderStatuses::Pending || r.Sending) continue;
            MoveRequest(r, RequestEvent::CancelledHere, services_);
        }
    } catch (const BasicError& error) {
        services_.LogFailure(QStringLiteral("CancelQueuedHere"), error.description(), error.number());
    }
}

namespace {

// An order that opens or adds to the scrip's position held on `held`. One taken in from the
// broker's book carries no kind: on the side held it adds as an opening does.
bool opensOrAdds(const OrderRequest& r, std::int32_t scripId, const QString& held) {
    return r.ScripID == scripId &&
           (r.InitiationType == OrderKinds::Entry || r.InitiationType == OrderKinds::Average ||
            (r.InitiationType == InitiationTypes::None && !held.isEmpty() && r.BuySell == held));
}

}  // namespace

namespace {
constexpr qint64 kCancelSpacingMs = 1000;
}  // namespace

bool ApiOrderProcess::CancelWorkingOpenings(std::int32_t scripId) {
    const std::int32_t t = MdlTradeManager::GetTradeManagerIndex(services_.state, scripId);
    const QString held = t > 0 ? services_.state.at(t).NetSide : QString();
    // A strategy runs at every trade a chart's timer hands over and asks again at each while its
    // signal stands: the broker hears one cancel of an opening a second at most, as when the
    // strategy ran once a timer run, and a refusal leaves the entry showing that it waits for it.
    const qint64 now = services_.clock.now().toMSecsSinceEpoch();
    const auto askedJustNow = [&](const OrderRequest& r) {
        return r.CancelAsked && r.CancelReachedBrokerAtMs != 0 && now >= r.CancelReachedBrokerAtMs &&
               now - r.CancelReachedBrokerAtMs < kCancelSpacingMs;
    };
    cancelWaiting(QStringLiteral("CancelWorkingOpenings"),
                  [&](const OrderRequest& r) { return opensOrAdds(r, scripId, held) && !askedJustNow(r); });
    for (std::int32_t q = 1; q <= orders_.queueUpperBound(); ++q) {
        const PendingOrderItem& item = orders_.item(q);
        if (isWaiting(item) && opensOrAdds(orders_.request(item.RequestNo), scripId, held)) return true;
    }
    return false;
}

bool ApiOrderProcess::OpeningWorks(std::int32_t scripId, const QString& side) const {
    for (std::int32_t q = 1; q <= orders_.queueUpperBound(); ++q) {
        const PendingOrderItem& item = orders_.item(q);
        if (!isWaiting(item)) continue;
        const OrderRequest& r = orders_.request(item.RequestNo);
        if (r.BuySell == side && opensOrAdds(r, scripId, side)) return true;
    }
    return false;
}

void ApiOrderProcess::CancelBeforeTradersExit(std::int32_t scripId) {
    cancelWaiting(QStringLiteral("CancelBeforeTradersExit"),
                  [&](const OrderRequest& r) { return r.ScripID == scripId; });
}

void ApiOrderProcess::CancelBeforeSquareOff(const QString& exchange) {
    // The square-off repeats while positions remain: the exits it made itself are left to work.
    const double now = dt::formatStamp(services_.Now()).toDouble();
    const QString day = QString::number(static_cast<std::int64_t>(now / 1000000));
    double& began = squareOffBegan_[exchange + QLatin1Char('/') + day];
    if (began == 0) began = now;
    // One of its own exits that the market has left working a minute is cancelled too (its part
    // booked), and the next round sends an exit of what the broker then holds: no order works on
    // past the close. The minute counts from when the broker took it: an exit whose placement was
    // held up on its way (refused for the request limit, its answer lost and found later) has worked
    // there only since; one on its way has not begun its minute. One no broker has taken yet counts
    // from its making, as it is only cancelled here.
    const QDateTime nowTime = QDateTime::fromString(BrokerOrderNoText(now), QStringLiteral("yyyyMMddHHmmss"));
    const qint64 nowMs = services_.clock.now().toMSecsSinceEpoch();
    const auto stale = [&](const OrderRequest& r) {
        if (r.Sending) return false;
        if (r.TakenAtMs != 0) return nowMs - r.TakenAtMs >= kSquareOffExitPatienceSeconds * 1000;
        const QDateTime made = QDateTime::fromString(BrokerOrderNoText(r.OrderStamp), QStringLiteral("yyyyMMddHHmmss"));
        return made.isValid() && nowTime.isValid() && made.secsTo(nowTime) >= kSquareOffExitPatienceSeconds;
    };
    std::vector<std::int32_t> staleExits;
    cancelWaiting(QStringLiteral("CancelBeforeSquareOff"), [&](const OrderRequest& r) {
        const bool exit = r.InitiationType == OrderKinds::Exit || r.InitiationType == OrderKinds::PartialExit;
        if (r.Exchange != exchange) return false;
        if (r.OrderStamp < began || !exit) return true;
        if (!stale(r)) return false;
        staleExits.push_back(r.RecordNo);
        return true;
    });
    // Cancelled while the market is open, not at its close: the square-off's line at the close must
    // not say that this exit did not fill before the market closed. Asked after the close, it had not.
    // The asking counts, not the answer: the broker's answer to a cancel asked in the last second may
    // come after the close, and the broker cancelled the exit when the cancel reached it.
    // Cancelled as stale only where the broker said so: a cancel it refused ("ORA:Order is being
    // modified") leaves the exit working, and if it works on to the close it had not filled then.
    // One whose cancel is unanswered is cancelled as stale if its record reads so before the close.
    for (const std::int32_t n : staleExits) {
        OrderRequest& r = orders_.request(n);
        if (!r.CancelAsked || r.CancelAskedAfterClose) continue;
        r.StaleCancelAsked = true;
        if (r.CancelConfirmed) r.CancelledAsStale = true;
    }
}

double ApiOrderProcess::SquareOffBegan(const QString& exchange) const {
    const double now = dt::formatStamp(services_.Now()).toDouble();
    const auto began =
        squareOffBegan_.find(exchange + QLatin1Char('/') + QString::number(static_cast<std::int64_t>(now / 1000000)));
    return began == squareOffBegan_.end() ? 0 : began->second;
}

void ApiOrderProcess::cancelWaiting(const QString& procedure,
                                    const std::function<bool(const OrderRequest&)>& chosen) {
    try {
        for (std::int32_t q = 1; q <= orders_.queueUpperBound(); ++q) {
            const PendingOrderItem& item = orders_.item(q);
            if (!isWaiting(item)) continue;
            OrderRequest& r = orders_.request(item.RequestNo);
            if (!chosen(r)) continue;
            // Cancelled at the broker already: it is read until its final record says what filled.
            if (r.CancelConfirmed) continue;
            // On its way to the broker: whether the broker takes it is not known yet.
            if (r.Sending) {
                r.CancelWhenTaken = true;
                continue;
            }
            if (r.Status == OrderStatuses::Process || r.Status == OrderStatuses::Unknown) {
                cancelAtBroker(r);
            } else {
                MoveRequest(r, RequestEvent::CancelledHere, services_);  // never taken by a broker
            }
        }
    } catch (const BasicError& error) {
        services_.LogFailure(procedure, error.description(), error.number());
    }
}

// "BUY NIFTY26JANFUT 50", and the broker's order number when there is one.
QString ApiOrderProcess::describe(const OrderRequest& r) const {
    QString text =
        r.BuySell + QLatin1Char(' ') + r.TradingSymbol + QLatin1Char(' ') + QString::number(r.Quantity);
    if (r.BrokerOrderNo != 0)
        text = QStringLiteral("order ") + BrokerOrderNoText(r.BrokerOrderNo) + QStringLiteral(" (") + text +
               QLatin1Char(')');
    return text;
}

// A request the broker holds may still fill: it is shown cancelled only once the broker cancelled
// it, else a fill would arrive for a request the book calls cancelled. One the broker keeps stays
// "PROCESS" and is read on to its final status. The trader hears once per request that the broker
// kept it, however often the cancel is asked again (the square-off repeats it every few seconds).
void ApiOrderProcess::cancelAtBroker(OrderRequest& r) {
    const auto red = static_cast<std::uint32_t>(0x0000FF);
    const auto tellOnce = [&](const QString& text) {
        if (r.BrokerCancelRefusalTold) return;
        r.BrokerCancelRefusalTold = true;
        services_.eventLog.LogEvent(text, red);
    };
    if (r.BrokerOrderNo == 0) {
        tellOnce(QStringLiteral("Cannot cancel ") + describe(r) +
                 QStringLiteral(": it was sent to the broker without an order number this system can follow. "
                                "Check it with the broker."));
        return;
    }
    const qint64 now = services_.clock.now().toMSecsSinceEpoch();
    const bool closedWhenAsked = MdlTradeManager::MarketClosed(services_, r.Exchange);
    r.CancelAsked = true;
    r.CancelWhenTaken = false;
    const CancelOutcome outcome =
        brokerCancel_ ? brokerCancel_->CancelAtBroker(r) : CancelOutcome::NotSupported;
    if (outcome != CancelOutcome::HeldByRequestLimit && outcome != CancelOutcome::NotSent &&
        outcome != CancelOutcome::NotSupported) {
        r.CancelReachedBrokerAtMs = now;
        r.CancelAskedAfterClose = closedWhenAsked;
    }
    // Held back here, the cancel never reached the broker: the trader hears that once, and the
    // passes that follow try it again (RetryCancelsHeldByLimit).
    if (outcome == CancelOutcome::HeldByRequestLimit) {
        if (!r.CancelHeldByLimit)
            services_.eventLog.LogEvent(QStringLiteral("The cancel of ") + describe(r) +
                                            QStringLiteral(" is waiting for the request limit; it is tried again."),
                                        static_cast<std::uint32_t>(services_.settings.OthersTextColor));
        r.CancelHeldByLimit = true;
        return;
    }
    r.CancelHeldByLimit = false;
    // Nothing reached the broker, so nothing can be said of its answer: the order is read after the
    // next connect, and cancelled then if it still works. The trader hears that once, never that the
    // broker kept it.
    if (outcome == CancelOutcome::NotSent) {
        r.CancelAsked = false;
        r.CancelWhenTaken = true;
        if (!r.CancelWaitTold)
            services_.eventLog.LogEvent(QStringLiteral("The cancel of ") + describe(r) +
                                            QStringLiteral(" waits: the broker's session expired. The order is read "
                                                           "once the broker account is connected again, and "
                                                           "cancelled then if it still works."),
                                        static_cast<std::uint32_t>(services_.settings.OthersTextColor));
        r.CancelWaitTold = true;
        return;
    }
    if (outcome == CancelOutcome::Cancelled) {
        services_.eventLog.LogEvent(QStringLiteral("Cancelled at the broker: ") + describe(r),
                                    static_cast<std::uint32_t>(services_.settings.OthersTextColor));
        // The broker's final record tells what was filled before the cancel; read, it has set the
        // request's status. Until a read answers, the order stays followed: a part the broker
        // filled before the cancel must be booked, never taken for nothing filled.
        r.CancelConfirmed = true;
        // Asked only once the market had closed (the cancels asked of it as stale before were
        // refused): it worked at the close, and was not cancelled while the market was open.
        if (closedWhenAsked) r.CancelledAsStale = false;
        else r.CancelledWhileOpen = true;
        const std::int32_t requestNo = r.RecordNo;
        brokerCancel_->ReadAfterCancel(requestNo);
        return;
    }
    if (outcome == CancelOutcome::Unanswered) {
        // The broker may have cancelled it or not: its next read says which. Until then it is the
        // broker's, and a cancel that did go through ends it there as cancelled at this system's asking.
        tellOnce(QStringLiteral("The broker's answer to the cancel of ") + describe(r) +
                 QStringLiteral(" could not be read: whether it was cancelled is not known yet. It is followed "
                                "until its final status at the broker."));
        return;
    }
    if (outcome == CancelOutcome::Failed && r.Status == OrderStatuses::Unknown &&
        services_.state.BrokerAccountActive != 1) {
        // No read reaches it until the account is connected: nothing here can say what became of it.
        // Connected, the next read tells.
        tellOnce(QStringLiteral("The broker did not cancel ") + describe(r) +
                 QStringLiteral(": its fate at the broker is unknown until the broker account is connected again; "
                                "check it with the broker."));
    } else if (outcome == CancelOutcome::Failed) {
        tellOnce(QStringLiteral("The broker did not cancel ") + describe(r) +
                 QStringLiteral(": it stays with the broker and is followed until its final status."));
    } else {
        tellOnce(QStringLiteral("Cannot cancel ") + describe(r) +
                 QStringLiteral(" from here: this broker's connection has no cancel. Cancel it with the "
                                "broker; it is followed until its final status."));
    }
}

void ApiOrderProcess::RetryCancelsHeldByLimit() {
    cancelWaiting(QStringLiteral("RetryCancelsHeldByLimit"), [](const OrderRequest& r) {
        return (r.CancelHeldByLimit || r.CancelWhenTaken) && r.Status == OrderStatuses::Process;
    });
}

void ApiOrderProcess::BrokerAccountDisconnected() {
    try {
        for (std::int32_t q = 1; q <= orders_.queueUpperBound(); ++q) {
            const PendingOrderItem& item = orders_.item(q);
            if (!isWaiting(item)) continue;
            OrderRequest& r = orders_.request(item.RequestNo);
            if (r.MadeInState != TradingStates::Live) continue;
            const auto others = static_cast<std::uint32_t>(services_.settings.OthersTextColor);
            if (r.Sending) {
                // Its placement left and the answer is awaited: the broker may have it. It is never
                // concluded "not sent"; the answer, or the lookup of a lost one, says where it is,
                // and an order the broker took is followed on the paper passes to its final status.
                services_.eventLog.LogEvent(QStringLiteral("On its way to the broker at the disconnect: ") + describe(r) +
                                                QStringLiteral(". Its answer is awaited and it is followed to its fate "
                                                               "at the broker."),
                                            others);
            } else if (r.Status == OrderStatuses::Pending) {
                MoveRequest(r, RequestEvent::CancelledHere, services_);
                services_.eventLog.LogEvent(QStringLiteral("Cancelled, not sent before the broker account "
                                                           "disconnected: ") +
                                                describe(r),
                                            others);
            } else if (r.Status == OrderStatuses::Unknown && r.BrokerOrderNo != 0) {
                // No read reaches it (its session expired): the trader was told its fate is unknown.
            } else if (r.BrokerOrderNo != 0) {
                r.FailedStatusReads = 0;  // the patience for a silent broker counts from here
                services_.eventLog.LogEvent(QStringLiteral("Still at the broker after the disconnect: ") +
                                                describe(r) +
                                                QStringLiteral(". It is followed until its final status."),
                                            others);
            } else if (r.Status == OrderStatuses::Unknown) {
                // Its placement's answer was lost and no read of the broker's book has shown it: all
                // that is known is that its fate is not.
                services_.eventLog.LogEvent(QStringLiteral("Of unknown fate at the disconnect: ") + describe(r) +
                                                QStringLiteral(": its placement's answer was lost and the broker's "
                                                               "order book has not shown it. Check it with the "
                                                               "broker."),
                                            0x0000FFu);
            } else {
                services_.eventLog.LogEvent(
                    QStringLiteral("At the broker without an order number this system "
                                   "can follow: ") +
                        describe(r) + QStringLiteral(". Check it with the broker."),
                    0x0000FFu);
            }
        }
    } catch (const BasicError& error) {
        services_.LogFailure(QStringLiteral("BrokerAccountDisconnected"), error.description(),
                             error.number());
    }
}

void ApiOrderProcess::DeleteAllOrders() {
    try {
        if (orders_.requestUpperBound() < 1) return;
        orders_.resetAll();
        services_.state.LiveOrdersMade = false;
        orderBook_.ClearPositionsAndSummary();
    } catch (const BasicError& error) {
        services_.LogFailure(QStringLiteral("DeleteAllOrders"), error.description(), error.number());
    }
}

std::int16_t ApiOrderProcess::GetNextInitiationType(std::int32_t tradeManagerId) const {
    const TradeManagerEntry& e = services_.state.at(tradeManagerId);
    if (e.NetQty > 0 && e.PositionOpen) {
        return e.NetQty <= e.Quantity ? OrderKinds::Average : OrderKinds::PartialExit;
    }
    return OrderKinds::Entry;
}

std::int16_t ApiOrderProcess::GetOrderInitiationType(std::int32_t openQty, const QString& openSide,
                                                     const QString& newSide, std::int32_t newQty) {
    if (openQty == 0) return OrderKinds::Entry;
    if (newSide == openSide) return OrderKinds::Average;
    const std::int64_t open = std::llabs(openQty);
    const std::int64_t wanted = std::llabs(newQty);
    if (open == wanted) return OrderKinds::Exit;
    return wanted < open ? OrderKinds::PartialExit : OrderKinds::Reverse;
}

bool ApiOrderProcess::IsLotMultiple(std::int32_t quantity, std::int32_t lotSize) {
    if (quantity <= 0) return false;
    if (lotSize == 0) throw BasicError::divisionByZero();
    return quantity % lotSize == 0;
}

}  // namespace zentor
