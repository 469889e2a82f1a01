/*
 * Brings the order book's transition rows and the request table into step, and keeps the rows
 * sorted by order number. The sync pairs a row with a request by trading symbol and broker order
 * number, marks both sides, and builds a request from a row that has no partner. Sorting moves
 * rows through the copy routine, which trims their texts. Both tables are counted from 1, element
 * 0 being the blank one.
 */
#include "marketdata/QuoteStore.h"
#include "orders/OrderBook.h"
#include "orders/RequestStatus.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "trademanager/TradeManagerServices.h"

namespace zentor {

namespace {

// A row as it is copied: the texts the other terminal pads are trimmed on the way.
OrderTransition trimmedRow(OrderTransition row) {
    row.Status = row.Status.trimmed();
    row.RejectionReason = row.RejectionReason.trimmed();
    row.Remarks = row.Remarks.trimmed();
    return row;
}

bool matches(const OrderTransition& row, const OrderRequest& request) {
    return row.TradingSymbol == request.TradingSymbol && row.OrderNo == request.BrokerOrderNo;
}

}  // namespace

// The two table sizes choose the path. Equal and not empty, pairs are only marked; with more rows
// than requests, say 5 against 3, unmatched rows become requests too. True comes back only when a
// request was appended.
bool ApiOrderBookTransitions::SyncOrderTransitions() {
    const std::int32_t n = requests_.requestUpperBound();
    const std::int32_t m = book_.transitionUpperBound();
    auto row = [this](std::int32_t i) -> OrderTransition& {
        return book_.OrderTransitions[static_cast<std::size_t>(i)];
    };

    if (m == n && n > 0) {
        for (std::int32_t i = 1; i <= n; ++i) {
            OrderRequest& request = requests_.request(i);
            for (std::int32_t j = 1; j <= m; ++j) {
                if (matches(row(j), request)) {
                    request.Completed = true;
                    row(j).Taken = true;
                    break;
                }
            }
        }
        return false;
    }
    // Reached with more requests than rows, or with both tables empty: nothing is marked or added.
    if (n >= m) return false;

    bool added = false;
    for (std::int32_t i = 1; i <= m; ++i) {
        bool found = false;
        // Requests made earlier in this pass are searched too, so a repeated row matches them.
        for (std::int32_t j = 1; j <= requests_.requestUpperBound(); ++j) {
            OrderRequest& request = requests_.request(j);
            if (matches(row(i), request)) {
                request.Completed = true;
                row(i).Taken = true;
                found = true;
                break;
            }
        }
        if (!found) {
            AddRequestFromTransition(i);
            // The request just appended is the last one, so the upper bound, read afresh, is its
            // number.
            requests_.request(requests_.requestUpperBound()).Completed = true;
            row(i).Taken = true;
            added = true;
        }
    }
    return added;
}

void ApiOrderBookTransitions::AddRequestFromTransition(std::int32_t t) {
    if (t < 1 || t > book_.transitionUpperBound()) throw BasicError::subscriptOutOfRange();
    const OrderTransition& row = book_.OrderTransitions[static_cast<std::size_t>(t)];
    // Everything that can fail is read before the request is appended, so a failure leaves no
    // half-made request behind.
    const SymbolRecord* symbol = services_.quotes.SymbolAt(row.SymbolNo);
    if (symbol == nullptr) throw BasicError::subscriptOutOfRange();
    const std::int32_t remarkNo = basic::toInt32(basic::leadingNumber(row.Remarks));

    // The reference stays good while the fields are filled, since a deque does not move its
    // elements when one is added at the end.
    OrderRequest& request = requests_.request(requests_.appendRequest());
    request.OrderStamp = 0;
    request.OrderDate = row.ExchangeUpdateTime;
    request.UserName = userName_;
    request.DealerId = dealerId_;
    request.ClientId = row.UserId;
    request.AccountId = row.AccountId;
    request.InitiationType = InitiationTypes::None;
    request.InitiatedBy = 2;  // the customer
    request.ScripID = row.SymbolNo;
    request.ScripName = row.ScripName;
    request.TradingSymbol = row.TradingSymbol;
    request.Exchange = row.Exchange;
    request.InstName = row.InstName;
    request.OptionType = row.OptionType;
    request.StrikePrice = row.StrikePrice;
    request.ExpiryDate = row.Expiry;
    request.BuySell = row.BuySell;
    request.LotSize = symbol->LotSize;
    request.LotMultiplier = symbol->LotMultiplier;
    request.ProductType = row.ProductType;
    request.OrderType = row.OrderType;
    request.OrderPrice = row.Price;
    request.Quantity = row.TotalQty;
    request.BrokerOrderNo = row.OrderNo;
    // The status goes through MoveRequest, the one way a request's status is moved, and not by
    // plain assignment.
    MoveRequest(request, RequestEvent::TakenIn, services_, row.Status);
    request.RejectReason = row.RejectionReason;
    request.RemarkNo = remarkNo;
    request.Queued = row.Listed;
}

// A Shell sort on OrderNo. The gap grows 1, 4, 13 until it exceeds the row count and is then
// divided by 3 before each pass: 10 rows are sorted with gaps 4 and 1. The last pass, with gap 1,
// is what guarantees the order.
void ApiOrderBookTransitions::SortOrderTransitions(bool descending) {
    const std::int32_t m = book_.transitionUpperBound();
    if (m == 0) return;
    std::int32_t h = 0;
    while (h <= m) h = 3 * h + 1;
    // The row being placed waits in a local, not in element 0, which stays blank.
    OrderTransition held;
    auto slot = [this](std::int32_t i) -> OrderTransition& {
        return book_.OrderTransitions[static_cast<std::size_t>(i)];
    };
    do {
        h /= 3;
        for (std::int32_t j = h + 1; j <= m; ++j) {
            held = slot(j);
            const double key = held.OrderNo;
            std::int32_t i = j;
            // The bound keeps the walk off element 0. Comparing with `descending` flips the test;
            // rows of equal number are then shifted as well, so their order among themselves is
            // not kept.
            while (i - h >= 1 && ((slot(i - h).OrderNo > key) != descending)) {
                CopyOrderTransition(i, i - h);
                i -= h;
            }
            // A row that did not move is written back too, and so gets trimmed.
            slot(i) = trimmedRow(held);
        }
    } while (h > 1);
}

// Element 0 may be a source but not a destination, which keeps it blank.
void ApiOrderBookTransitions::CopyOrderTransition(std::int32_t destination, std::int32_t source) {
    const std::int32_t m = book_.transitionUpperBound();
    if (destination < 1 || destination > m || source < 0 || source > m)
        throw BasicError::subscriptOutOfRange();
    book_.OrderTransitions[static_cast<std::size_t>(destination)] =
        trimmedRow(book_.OrderTransitions[static_cast<std::size_t>(source)]);
}

bool ApiOrderBookTransitions::OrderTransitionExists(double orderNo) const {
    for (std::int32_t i = 1; i <= book_.transitionUpperBound(); ++i) {
        if (book_.OrderTransitions[static_cast<std::size_t>(i)].OrderNo == orderNo) return true;
    }
    return false;
}

}  // namespace zentor
