#include "orders/OrderBook.h"

#include "orders/OrderBookNumbers.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "settings_store/RobotSettings.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include "base/ClsErrorLogs.h"
#include "base/EventLog.h"
#include "trademanager/MdlTradeManagerTargets.h"
#include "trademanager/TradeManagerEntry.h"
#include "trademanager/TradeManagerServices.h"

namespace zentor {

bool FilledAtBroker(const NetPosition& pos, const OrderRequestState& requests) {
    for (std::size_t i = 1; i < pos.RequestLinks.size(); ++i) {
        const std::int32_t n = pos.RequestLinks[i].RequestNo;
        if (n >= 1 && n <= requests.requestUpperBound() &&
            requests.OrderRequests[static_cast<std::size_t>(n)].MadeInState == TradingStates::Live)
            return true;
    }
    return false;
}

ApiOrderBookTransitions::ApiOrderBookTransitions(const TradeManagerServices& services,
                                                 OrderRequestState& requests, OrderBookState& book,
                                                 const QString& userName, const QString& dealerId)
    : services_(services), requests_(requests), book_(book), userName_(userName), dealerId_(dealerId) {}

const OrderRequest& ApiOrderBookTransitions::readRequest(std::int32_t n) const {
    if (n < 0 || n > requests_.requestUpperBound()) throw BasicError::subscriptOutOfRange();
    return requests_.OrderRequests[static_cast<std::size_t>(n)];
}

NetPosition& ApiOrderBookTransitions::position(std::int32_t p) {
    if (p < 1 || p > book_.positionUpperBound()) throw BasicError::subscriptOutOfRange();
    return book_.NetPositions[static_cast<std::size_t>(p)];
}

void ApiOrderBookTransitions::report(const QString& operation, const BasicError& error) const {
    services_.eventLog.LogEvent(operation + QStringLiteral(": ") + error.description(), 0);
    services_.errorLogs.LogFailure(services_.clock, operation + QStringLiteral(" : "), error.description(),
                                   error.number());
}

void ApiOrderBookTransitions::OrderTransitionsProcess(std::int32_t requestNo, std::int32_t mode) {
    try {
        switch (mode) {
            case OrderBookModes::Fill:
                if (requestNo > 0) {
                    foldNewFills(requestNo);
                    const std::int32_t t = GetEntryIndexByScrip(readRequest(requestNo).ScripID);
                    if (t > 0) SetNetOpenToTradeManager(t);
                }
                break;
            case OrderBookModes::Recount:
                // The other terminal's numbering is never linked here, so the recount is the refold.
                // It starts from empty positions and rows: folding every fill again on top of what
                // is already booked would count each one twice.
                book_.resetPositionsAndReports();
                for (std::int32_t i = 1; i <= requests_.requestUpperBound(); ++i) {
                    OrderRequest& r = requests_.request(i);
                    r.FoldedQty = BookedQuantity(r);
                    r.FoldedPrice = r.OrderPrice;
                    if (r.FoldedQty > 0) OrderNetOpenProcess(r.RecordNo);
                }
                [[fallthrough]];
            case OrderBookModes::ResetEntries:
                for (std::int32_t t = 1; t <= services_.state.upperBound(); ++t) SetNetOpenToTradeManager(t);
                break;
            case OrderBookModes::Import:
                if (externalImport_) {
                    externalImport_();
                    SortOrderTransitions(false);
                }
                break;
            default:
                SyncOrderTransitions();
                break;
        }
    } catch (const BasicError& error) {
        report(QStringLiteral("OrderTransitionsProcess"), error);
    }
}

// The fills of the request the book does not hold yet: a part seen while the order works, the rest
// once it ends. Each is folded at its own price, worked out from the order's average price so far.
void ApiOrderBookTransitions::foldNewFills(std::int32_t requestNo) {
    lastFoldRefolded_ = false;
    if (requests_.requestUpperBound() < 1) return;
    OrderRequest& r = requests_.request(requestNo);
    const std::int32_t booked = BookedQuantity(r);
    const std::int32_t fresh = booked - r.FoldedQty;
    if (fresh <= 0) return;
    if (r.FoldedQty == 0) {
        ++requests_.FoldsMade;
        const double before = placeBeforeLaterFills(r);
        if (before > 0) {
            r.FoldOrder = before;
            r.FoldedQty = booked;
            r.FoldedPrice = r.OrderPrice;
            refoldScrip(r.ScripID);
            lastFoldRefolded_ = true;
            return;
        }
        r.FoldOrder = static_cast<double>(requests_.FoldsMade);
    }
    double price = r.OrderPrice;
    if (r.FoldedQty > 0) {
        const double value = orderbook::normalise(static_cast<double>(booked) * r.OrderPrice -
                                                  static_cast<double>(r.FoldedQty) * r.FoldedPrice);
        // The part's own price is kept whole: rounding it to the paisa would move the booked
        // figure away from the broker's by the rounding times the part's quantity.
        const double own = orderbook::normalise(value / fresh);
        if (own > 0) price = own;
    }
    foldFill(requestNo, fresh, price);
    OrderRequest& after = requests_.request(requestNo);
    after.FoldedQty = booked;
    after.FoldedPrice = after.OrderPrice;
}

// The fills of a scrip are folded in the order they are read, which is not always the broker's: the
// reads of one order may fail while the next one's succeed (a reversal's exit and its entry, sent
// together). This system's own order, made before another of the scrip, was sent before it and is
// taken to have filled before it, unless a read showed it still working after that other one's fill
// had been read: then the broker kept it working, and the read order is the broker's. A read that
// showed it working before then tells nothing: the other order may have been working too (a market
// order reads PENDING a moment). Otherwise its fill is folded before those later orders', and the
// position's average and the P/L booked are the broker's. Orders taken in from the broker's book keep
// the read order, as their making here says nothing of the broker's.
double ApiOrderBookTransitions::placeBeforeLaterFills(const OrderRequest& r) const {
    if (r.InitiationType == InitiationTypes::None) return 0;
    double first = 0;
    for (std::int32_t n = r.RecordNo + 1; n <= requests_.requestUpperBound(); ++n) {
        const OrderRequest& later = readRequest(n);
        if (later.ScripID != r.ScripID || later.FoldedQty <= 0) continue;
        if (later.FoldOrder <= static_cast<double>(r.SeenUnfilledAtFold)) continue;
        if (first == 0 || later.FoldOrder < first) first = later.FoldOrder;
    }
    if (first == 0) return 0;
    double previous = 0;
    for (std::int32_t n = 1; n <= requests_.requestUpperBound(); ++n) {
        const OrderRequest& other = readRequest(n);
        if (n == r.RecordNo || other.ScripID != r.ScripID || other.FoldedQty <= 0) continue;
        if (other.FoldOrder < first && other.FoldOrder > previous) previous = other.FoldOrder;
    }
    return (previous + first) / 2;
}

void ApiOrderBookTransitions::refoldScrip(std::int32_t key) {
    const std::int32_t p = FindNetPosition(key);
    if (p > 0) FillOpenTransitions(p, 0, QString(), 0, 0, false);
    for (std::int32_t r = 1; r <= book_.reportUpperBound(); ++r) {
        PLReport& row = book_.PLReports[static_cast<std::size_t>(r)];
        if (row.ScripID != key) continue;
        PLReport empty;
        empty.RecordNo = r;
        empty.ScripID = key;
        empty.Paper = row.Paper;
        empty.RequestLinks.assign(1, RequestLink{});
        row = empty;
    }
    std::vector<std::int32_t> folded;
    for (std::int32_t n = 1; n <= requests_.requestUpperBound(); ++n) {
        const OrderRequest& r = readRequest(n);
        if (r.ScripID == key && r.FoldedQty > 0) folded.push_back(n);
    }
    std::stable_sort(folded.begin(), folded.end(), [this](std::int32_t a, std::int32_t b) {
        return readRequest(a).FoldOrder < readRequest(b).FoldOrder;
    });
    // The order that began the position each fill went into, folded again: one read first may now
    // add to a position an earlier-filled order began.
    std::map<std::int32_t, std::int32_t> beganBy;
    for (const std::int32_t n : folded) {
        const OrderRequest& r = readRequest(n);
        foldFill(n, r.FoldedQty, r.FoldedPrice);
        const std::int32_t p = FindNetPosition(key);
        if (p > 0 && position(p).BeganWith != 0) beganBy[n] = position(p).BeganWith;
    }
    // A position is named by the order that began it where its exits are counted (one count a
    // position, however many exits close it) and where an exit records what it closes: a position
    // named by an order that, folded again, only added to another is that other one.
    const auto named = [&](std::int32_t began) {
        const auto found = beganBy.find(began);
        return found == beganBy.end() ? began : found->second;
    };
    for (std::int32_t t = 1; t <= services_.state.upperBound(); ++t) {
        TradeManagerEntry& e = services_.state.at(t);
        if (e.ScripID == key && e.ExitCountedFor != 0) e.ExitCountedFor = named(e.ExitCountedFor);
    }
    for (std::int32_t n = 1; n <= requests_.requestUpperBound(); ++n) {
        OrderRequest& r = requests_.OrderRequests[static_cast<std::size_t>(n)];
        if (r.ScripID == key && r.Closes.BeganWith != 0) r.Closes.BeganWith = named(r.Closes.BeganWith);
    }
}

void ApiOrderBookTransitions::OrderNetOpenProcess(std::int32_t requestNo) {
    if (requests_.requestUpperBound() < 1) return;
    const OrderRequest& request = readRequest(requestNo);
    foldFill(requestNo, BookedQuantity(request), request.OrderPrice);
}

void ApiOrderBookTransitions::foldFill(std::int32_t requestNo, std::int32_t quantity, double fillPrice) {
    if (requests_.requestUpperBound() < 1) return;
    const OrderRequest& request = readRequest(requestNo);
    // A fill without a side would open a position that no later fill of either side could reduce.
    if (request.BuySell.isEmpty()) return;
    if (quantity == 0) return;
    const std::int32_t key = request.ScripID;
    std::int32_t p = FindNetPosition(key);

    if (p == 0) {
        book_.NetPositions.emplace_back();
        p = book_.positionUpperBound();
        book_.NetPositions.back().RequestLinks.assign(1, RequestLink{});
        FillOpenTransitions(p, requestNo, request.BuySell, quantity, fillPrice, true);
        return;
    }

    const NetPosition& open = position(p);
    if (request.BuySell == open.BuySell) {
        const std::int32_t m = request.LotMultiplier;
        const std::int32_t newQty = basic::checkedAdd32(open.NetQty, quantity);
        const double value = orderbook::normalise(basic::checkedMul32(quantity, m) * fillPrice) +
                             orderbook::normalise(basic::checkedMul32(open.NetQty, m) * open.AvgPrice);
        double newAvg = 0;
        if (value > 0) {
            const std::int32_t units = basic::checkedMul32(newQty, m);
            if (units == 0) throw BasicError::divisionByZero();
            // The exact average, value over units: rounded to the paisa at every added fill it
            // drifts, and the booked figure with it (100 @ 22339.75 and 100 @ 22307.50 sold at
            // 22295.45 book -5635.00, not the -5634 of an average rounded to 22323.62).
            newAvg = orderbook::normalise(value / units);
        }
        FillOpenTransitions(p, requestNo, request.BuySell, newQty, newAvg, true);
    } else if (!open.BuySell.isEmpty()) {
        closeAgainst(key, requestNo, p, quantity, fillPrice);
    }
}

bool ApiOrderBookTransitions::OrderNetSummarysProcess(std::int32_t key, std::int32_t requestNo,
                                                      std::int32_t p) {
    const OrderRequest& request = readRequest(requestNo);
    return closeAgainst(key, requestNo, p, BookedQuantity(request), request.OrderPrice);
}

bool ApiOrderBookTransitions::closeAgainst(std::int32_t key, std::int32_t requestNo, std::int32_t p,
                                           std::int32_t q, double fillPrice) {
    try {
        const NetPosition& pos = position(p);
        const OrderRequest& request = readRequest(requestNo);
        const std::int32_t open = pos.NetQty;
        const QString openSide = pos.BuySell;
        const double avg = pos.AvgPrice;

        // A close made on paper is booked in the scrip's paper row, apart from the broker's.
        const bool paper = request.MadeInState == TradingStates::Paper;
        std::int32_t r = book_.reportUpperBound() > 0 ? FindPLReport(key, paper) : 0;
        const bool newRow = r == 0;
        if (newRow) {
            book_.PLReports.emplace_back();
            r = book_.reportUpperBound();
            book_.PLReports.back().RequestLinks.assign(1, RequestLink{});
            book_.PLReports.back().Paper = paper;
        }

        const std::int32_t closed = open < q ? open : q;
        const std::int32_t rest = static_cast<std::int32_t>(std::abs(static_cast<std::int64_t>(open) - q));
        const bool openLong = openSide == QStringLiteral("BUY");
        const double boughtPrice = openLong ? avg : fillPrice;
        const double soldPrice = openLong ? fillPrice : avg;

        QString side;
        double price = 0;
        if (rest > 0 && open > q) {
            side = openSide;
            price = avg;
        } else if (rest > 0) {
            side = request.BuySell;
            price = fillPrice;
        }

        FillSummaryTransitions(r, requestNo, p, QStringLiteral("BUY"), closed, boughtPrice,
                               QStringLiteral("SELL"), closed, soldPrice, newRow ? 1 : 2);
        FillOpenTransitions(p, requestNo, side, rest, price, rest > 0);
        return true;
    } catch (const BasicError&) {
        return false;
    }
}

void ApiOrderBookTransitions::FillOpenTransitions(std::int32_t p, std::int32_t requestNo, const QString& side,
                                                  std::int32_t qty, double price, bool open) {
    if (p < 1 || p > book_.positionUpperBound()) return;
    const QString name = QStringLiteral("FillOpenTransitions");
    NetPosition& pos = book_.NetPositions[static_cast<std::size_t>(p)];
    const OrderRequest* request = nullptr;
    try {
        request = &readRequest(requestNo);
    } catch (const BasicError& error) {
        report(name, error);
    }
    const std::int32_t m = request ? request->LotMultiplier : 0;

    pos.RecordNo = p;
    pos.LastRequestNo = requestNo;
    pos.ScripID = request ? request->ScripID : 0;
    pos.OptionType = request ? request->OptionType : QString();
    pos.HasRequest = open;
    if (!open || requestNo < 1) {
        pos.BeganWith = 0;
    } else if (pos.BuySell != side) {
        pos.BeganWith = requestNo;
    }
    pos.BuySell = side;
    pos.NetQty = qty;
    pos.AvgPrice = price;
    try {
        pos.NetValue = orderbook::normalise(basic::checkedMul32(qty, m) * price);
    } catch (const BasicError& error) {
        report(name, error);
    }

    if (requestNo > 0 && open) {
        // A request whose fill came in parts is linked once.
        if (pos.RequestLinks.size() < 2 || pos.RequestLinks.back().RequestNo != requestNo)
            pos.RequestLinks.push_back(RequestLink{requestNo, true});
    } else {
        pos.ScripID = 0;
        pos.OptionType.clear();
        pos.RequestLinks.assign(1, RequestLink{});
    }
    pos.RequestCount = static_cast<std::int32_t>(pos.RequestLinks.size()) - 1;

    // The open quantity is made of the most recent links on the position's side.
    try {
        std::int32_t sum = 0;
        std::int32_t count = 0;
        for (std::int32_t i = pos.RequestCount; i >= 0; --i) {
            const OrderRequest& linked = readRequest(pos.RequestLinks[static_cast<std::size_t>(i)].RequestNo);
            if (linked.BuySell != side) continue;
            sum = basic::checkedAdd32(sum, BookedQuantity(linked));
            ++count;
            if (sum >= pos.NetQty) {
                pos.OpenOrderCount = count;
                break;
            }
        }
    } catch (const BasicError& error) {
        report(name, error);
    }
}

void ApiOrderBookTransitions::SetNetOpenToTradeManager(std::int32_t t) {
    if (t <= 0) return;
    try {
        const std::int32_t p = FindNetPosition(services_.state.at(t).ScripID);
        const NetPosition& pos = book_.NetPositions[static_cast<std::size_t>(p)];
        const std::int32_t last = p >= 1 && pos.RequestCount >= 1 ? pos.RequestLinks.back().RequestNo : 0;
        const OrderRequest& request = readRequest(last);

        TradeManagerEntry& entry = services_.state.at(t);
        // The side the book gave the entry before: `NetSide` may have been cleared by an exit's
        // queuing, and a position that ended must still end what was set for it.
        const QString previousSide = entry.BookSide;
        entry.BookSide = pos.BuySell;
        entry.NetSide = pos.BuySell;
        entry.NetPrice = pos.AvgPrice;
        entry.NetQty = pos.NetQty;
        entry.LastBrokerOrderNo = request.BrokerOrderNo;
        entry.LastOrderStatus = request.Status;
        entry.LastOrderSymbol = request.TradingSymbol;
        entry.LastOrderDate = request.OrderDate;
        entry.PositionOpen = pos.NetQty >= 1;
        entry.OrderCounter = request.RemarkNo;
        entry.OpenOrderCount = pos.OpenOrderCount;
        entry.PositionAtBroker = p >= 1 && pos.NetQty >= 1 && FilledAtBroker(pos, requests_);

        MdlTradeManager::NetPositionChanged(services_, t, previousSide);
    } catch (const BasicError& error) {
        services_.LogFailure(QStringLiteral("SetNetOpenToTradeManager"), error.description(), error.number());
    }
}

std::int32_t ApiOrderBookTransitions::FindNetPosition(std::int32_t key) const {
    for (std::int32_t p = 1; p <= book_.positionUpperBound(); ++p) {
        const NetPosition& pos = book_.NetPositions[static_cast<std::size_t>(p)];
        if (pos.HasRequest && pos.ScripID == key) return p;
    }
    return 0;
}

std::int32_t ApiOrderBookTransitions::GetEntryIndexByScrip(std::int32_t key) const {
    for (std::int32_t t = 1; t <= services_.state.upperBound(); ++t) {
        if (services_.state.at(t).ScripID == key) return t;
    }
    return 0;
}

std::int32_t ApiOrderBookTransitions::GetMaxRemarkNo() const {
    std::int32_t most = 0;
    for (std::int32_t i = 1; i <= requests_.requestUpperBound(); ++i)
        most = std::max(most, readRequest(i).RemarkNo);
    return most;
}

double ApiOrderBookTransitions::GetMaxBrokerOrderNo() const {
    double most = 0;
    for (std::int32_t i = 1; i <= requests_.requestUpperBound(); ++i)
        most = std::max(most, readRequest(i).BrokerOrderNo);
    return most;
}

}  // namespace zentor
