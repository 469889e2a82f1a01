/*
 * Books closed quantity into numbered rows and hands those rows out for the realised figures. A
 * close goes to a row number, such as FindPLReport returns: the row's buy and sell totals are set
 * or extended from the closing request, and then the requests behind the closed position are
 * linked to it. Rows and requests are counted from 1, and the booking methods ignore a row number
 * outside the table. A BasicError raised while booking is reported rather than passed on, and one
 * raised in the totals ends the booking before any link is added.
 */
#include "orders/OrderBook.h"
#include "orders/OrderBookNumbers.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "trademanager/TradeManagerEntry.h"
#include "trademanager/TradeManagerServices.h"

namespace zentor {

namespace {

// Adds a close to one side of a row: the turnover stays in rupees and paise, and the average is
// the turnover over the units.
void addClose(std::int32_t& qty, double& avgPrice, double& value, std::int32_t m, std::int32_t closedQty,
              double price) {
    // With m 10, a side holding 5 at 100 has a value of 5000. Closing 5 more at 104 adds 5200, so
    // the total is 10200 over 100 units and the average becomes 102.
    const double added = orderbook::normalise(basic::checkedMul32(m, closedQty) * price);
    const double total = orderbook::normalise(value + added);
    const std::int32_t newQty = basic::checkedAdd32(qty, closedQty);
    // The whole quantity, earlier closes included, is multiplied by this close's m, so the average
    // holds only while the closes of a row share one multiplier.
    const std::int32_t units = basic::checkedMul32(m, newQty);
    if (units == 0) throw BasicError::divisionByZero();
    // Assigned only after the steps that can throw, so an overflow or zero units leaves this side
    // as it was.
    qty = newQty;
    avgPrice = total / units;
    value = total;
}

}  // namespace

std::int32_t ApiOrderBookTransitions::FindPLReport(std::int32_t key, bool paper) const {
    for (std::int32_t r = 1; r <= book_.reportUpperBound(); ++r) {
        const PLReport& row = book_.PLReports[static_cast<std::size_t>(r)];
        if (row.ScripID == key && row.Paper == paper) return r;
    }
    // No row yet. 0 is below the range the booking methods accept, so passing it on changes
    // nothing.
    return 0;
}

void ApiOrderBookTransitions::FillSummaryTransitions(std::int32_t r, std::int32_t requestNo, std::int32_t p,
                                                     const QString& buySide, std::int32_t boughtQty,
                                                     double boughtPrice, const QString& sellSide,
                                                     std::int32_t soldQty, double soldPrice,
                                                     std::int32_t kind) {
    if (r < 1 || r > book_.reportUpperBound()) return;
    try {
        const OrderRequest& request = readRequest(requestNo);
        PLReport& row = book_.PLReports[static_cast<std::size_t>(r)];
        row.RecordNo = r;
        row.LastRequestNo = requestNo;
        row.ScripID = request.ScripID;
        row.OptionType = request.OptionType;
        row.HasRequest = request.Queued;
        const std::int32_t m = request.LotMultiplier;

        // Kind 1 overwrites the totals and suits a row's first close; on a row already in use it
        // would drop the earlier closes. Kind 2 adds to what is there.
        if (kind == 1) {
            row.BuySide = buySide;
            row.BuyQty = boughtQty;
            row.BuyAvgPrice = boughtPrice;
            row.BuyValue = orderbook::normalise(basic::checkedMul32(m, boughtQty) * boughtPrice);
            row.SellSide = sellSide;
            row.SellQty = soldQty;
            row.SellAvgPrice = soldPrice;
            row.SellValue = orderbook::normalise(basic::checkedMul32(m, soldQty) * soldPrice);
        } else if (kind == 2) {
            row.BuySide = buySide;
            addClose(row.BuyQty, row.BuyAvgPrice, row.BuyValue, m, boughtQty, boughtPrice);
            row.SellSide = sellSide;
            addClose(row.SellQty, row.SellAvgPrice, row.SellValue, m, soldQty, soldPrice);
        } else {
            // Any other kind changes no total and adds no link.
            return;
        }
    } catch (const BasicError& error) {
        report(QStringLiteral("FillSummaryTransitions"), error);
        return;
    }
    FillSummaryTransitionsRecList(r, requestNo, p);
}

void ApiOrderBookTransitions::FillSummaryTransitionsRecList(std::int32_t r, std::int32_t requestNo,
                                                            std::int32_t p) {
    if (r < 1 || r > book_.reportUpperBound()) return;
    const QString name = QStringLiteral("FillSummaryTransitionsRecList");
    PLReport& row = book_.PLReports[static_cast<std::size_t>(r)];
    if (row.RequestLinks.empty()) row.RequestLinks.assign(1, RequestLink{});

    // The position's links from the oldest, whatever their side, until they cover the close.
    try {
        const NetPosition& pos = position(p);
        const std::int32_t closingQty = readRequest(requestNo).Quantity;
        const std::int32_t lastLink = static_cast<std::int32_t>(pos.RequestLinks.size()) - 1;
        std::int32_t sum = 0;
        for (std::int32_t i = 1; i <= lastLink; ++i) {
            const std::int32_t linked = pos.RequestLinks[static_cast<std::size_t>(i)].RequestNo;
            row.RequestLinks.push_back(RequestLink{linked, true});
            // A single link needs no sum. With three linked requests of 50 and a close of 75, the
            // sum is 50 after the first and 100 after the second, so the third is not linked.
            if (lastLink > 1) {
                try {
                    sum = basic::checkedAdd32(sum, readRequest(linked).Quantity);
                } catch (const BasicError& error) {
                    report(name, error);
                    // The link stays in the row, but its quantity is not counted, so the loop may
                    // go on to a later link than it otherwise would.
                    continue;
                }
                if (closingQty <= sum) break;
            }
        }
    } catch (const BasicError& error) {
        report(name, error);
    }
    // The closing request comes last, and is linked even when the position or a quantity could not
    // be read.
    row.RequestLinks.push_back(RequestLink{requestNo, true});
    row.RequestCount = static_cast<std::int32_t>(row.RequestLinks.size()) - 1;
}

std::vector<MdlTradeManager::RealisedRow> ApiOrderBookTransitions::RealisedRows() const {
    // Beside the broker's trades (connected, or an order of the day made for the broker), a paper
    // row is kept out of the day's figure, which is the broker's alone.
    bool besideLive = services_.state.TradingState == TradingStates::Live;
    for (std::int32_t n = 1; n <= requests_.requestUpperBound() && !besideLive; ++n)
        besideLive = readRequest(n).MadeInState == TradingStates::Live;
    std::vector<MdlTradeManager::RealisedRow> rows;
    for (std::int32_t r = 1; r <= book_.reportUpperBound(); ++r) {
        const PLReport& row = book_.PLReports[static_cast<std::size_t>(r)];
        MdlTradeManager::RealisedRow out;
        out.ScripID = row.ScripID;
        out.BuyQty = row.BuyQty;
        out.BuyAvgPrice = row.BuyAvgPrice;
        out.SellQty = row.SellQty;
        out.SellAvgPrice = row.SellAvgPrice;
        out.RequestCount = row.RequestCount;
        // On a day with paper trades alone this is false for paper rows too.
        out.Paper = row.Paper && besideLive;
        // A row whose request is not in the table has nothing to price it by.
        out.HasRequest =
            row.HasRequest && row.LastRequestNo >= 1 && row.LastRequestNo <= requests_.requestUpperBound();
        if (out.HasRequest) {
            const OrderRequest& request = readRequest(row.LastRequestNo);
            out.Exchange = request.Exchange;
            out.InstName = request.InstName;
            out.ExpiryDate = request.ExpiryDate;
            out.LotSize = request.LotSize;
            out.LotMultiplier = request.LotMultiplier;
        }
        // Rows without a request are handed out as well, with the contract fields at their
        // defaults, so table row r is element r - 1 of the result.
        rows.push_back(out);
    }
    return rows;
}

}  // namespace zentor
