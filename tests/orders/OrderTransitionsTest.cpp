/*
 * Checks how the order book's transition rows are matched with the requests, turned into requests
 * and sorted. addFilled makes requests and addRow makes rows; SyncOrderTransitions then pairs them
 * by broker order number and symbol, marking the request Completed and the row Taken. With equal
 * counts it does no more than mark, while with more rows than requests a row without a match
 * becomes a request of its own. Rows are counted from 1, and element 0 of the table stays blank.
 */
#include "tests/orders/OrderBookFixture.h"

using namespace zentor;
using namespace zentor::test;

namespace {

class OrderTransitionsSync : public OrderBookFixture {
protected:
    // Appends a row and gives its index, which is also its RecordNo. Side, quantity and price
    // differ from those the tests pass to addFilled, so a request made from a row can be told from
    // a filled one.
    std::int32_t addRow(double orderNo, const QString& symbol = QStringLiteral("NIFTY")) {
        OrderTransition row;
        row.RecordNo = book.transitionUpperBound() + 1;
        row.SymbolNo = scrip;
        row.ScripID = scrip;
        row.TradingSymbol = symbol;
        row.Exchange = QStringLiteral("NFO");
        row.UserId = QStringLiteral("U42");
        row.AccountId = QStringLiteral("A42");
        row.BuySell = QStringLiteral("SELL");
        row.TotalQty = 25;
        row.AveragePrice = 99.5;
        row.Price = 99.5;
        row.Status = QStringLiteral("COMPLETE");
        row.OrderNo = orderNo;
        row.Remarks = QStringLiteral("12.5 from desk");
        row.ExchangeUpdateTime = QStringLiteral("03-Mar-2025 10:15:00");
        row.Listed = true;
        book.OrderTransitions.push_back(row);
        return book.transitionUpperBound();
    }
    const OrderTransition& trow(std::int32_t i) const {
        return book.OrderTransitions.at(static_cast<std::size_t>(i));
    }
};

TEST_F(OrderTransitionsSync, EmptyTableChangesNothing) {
    addFilled(QStringLiteral("BUY"), 5, 10.0);
    EXPECT_FALSE(api.SyncOrderTransitions());
    EXPECT_EQ(requests.requestUpperBound(), 1);
    EXPECT_FALSE(requests.request(1).Completed);
    // The blank element 0 carries order number 0 and must not be found. 1001 is known to the
    // request alone, and the lookup searches the table.
    EXPECT_FALSE(api.OrderTransitionExists(0));
    EXPECT_FALSE(api.OrderTransitionExists(1001));
}

TEST_F(OrderTransitionsSync, EqualCountsOnlyMark) {
    addFilled(QStringLiteral("BUY"), 5, 10.0);  // broker order 1001
    addFilled(QStringLiteral("BUY"), 5, 10.0);  // broker order 1002
    addRow(1002);
    // No request has this number, but two rows against two requests make no new one: the row stays
    // untaken and the request count stays 2.
    addRow(7777);
    EXPECT_FALSE(api.SyncOrderTransitions());
    EXPECT_EQ(requests.requestUpperBound(), 2);
    EXPECT_FALSE(requests.request(1).Completed);
    EXPECT_TRUE(requests.request(2).Completed);
    EXPECT_TRUE(trow(1).Taken);
    EXPECT_FALSE(trow(2).Taken);
}

TEST_F(OrderTransitionsSync, UnmatchedRowsBecomeRequests) {
    addFilled(QStringLiteral("BUY"), 5, 10.0);  // broker order 1001
    addRow(1001);
    addRow(5555);
    addRow(5555);                               // the request made from the row before matches it
    addRow(1001, QStringLiteral("BANKNIFTY"));  // the symbol must match too
    api.OrderTransitionsProcess(0, 0);          // any other mode synchronises
    // Four rows against one request: row 1 matches request 1, row 2 becomes request 2, row 3
    // matches that one, and row 4 becomes request 3 because its symbol differs.
    ASSERT_EQ(requests.requestUpperBound(), 3);
    EXPECT_TRUE(requests.request(1).Completed);

    const OrderRequest& made = requests.request(2);
    EXPECT_EQ(made.RecordNo, 2);
    EXPECT_EQ(made.BrokerOrderNo, 5555);
    EXPECT_EQ(made.Status, QStringLiteral("COMPLETE"));
    EXPECT_EQ(made.Quantity, 25);
    EXPECT_DOUBLE_EQ(made.OrderPrice, 99.5);
    EXPECT_EQ(made.BuySell, QStringLiteral("SELL"));
    EXPECT_EQ(made.ScripID, scrip);
    EXPECT_EQ(made.LotSize, 50);
    EXPECT_EQ(made.LotMultiplier, 1);
    // The number is read from the start of the remark "12.5 from desk"; the words after it are
    // ignored.
    EXPECT_EQ(made.RemarkNo, 12);  // 12.5 rounds to the even 12
    EXPECT_EQ(made.OrderDate, QStringLiteral("03-Mar-2025 10:15:00"));
    EXPECT_EQ(made.UserName, userName);
    EXPECT_EQ(made.DealerId, dealerId);
    // Taken from the row's UserId, not its AccountId, while the user name and dealer above are the
    // fixture's own.
    EXPECT_EQ(made.ClientId, QStringLiteral("U42"));
    EXPECT_EQ(made.InitiatedBy, 2);
    EXPECT_EQ(made.InitiationType, 0);
    EXPECT_TRUE(made.Queued);
    EXPECT_TRUE(made.Completed);
    EXPECT_EQ(requests.request(3).TradingSymbol, QStringLiteral("BANKNIFTY"));
    for (std::int32_t i = 1; i <= 4; ++i) EXPECT_TRUE(trow(i).Taken) << i;
}

TEST_F(OrderTransitionsSync, RowOfUnknownSymbolAddsNothing) {
    addRow(5555);
    // The ScripID is still a good one, so it is SymbolNo that the lookup goes by. It fails before
    // a request is added, which leaves no half-made request behind.
    book.OrderTransitions[1].SymbolNo = 999;
    EXPECT_THROW(api.SyncOrderTransitions(), BasicError);
    EXPECT_EQ(requests.requestUpperBound(), 0);
}

TEST_F(OrderTransitionsSync, SortsByOrderNumberKeepingEachRowsFlags) {
    for (bool descending : {false, true}) {
        SCOPED_TRACE(descending);
        // Drops the rows of the previous direction but keeps the blank element 0, so addRow starts
        // again at index 1.
        book.OrderTransitions.resize(1);
        addRow(30);
        addRow(10);
        addRow(20);
        // Index 2 is order 10 and index 3 is order 20. After the sort the flags are looked for by
        // order number, which shows that they moved with their rows.
        book.OrderTransitions[2].Taken = true;
        book.OrderTransitions[3].Listed = false;
        book.OrderTransitions[3].Status = QStringLiteral("  OPEN ");
        api.SortOrderTransitions(descending);
        const std::vector<double> want =
            descending ? std::vector<double>{30, 20, 10} : std::vector<double>{10, 20, 30};
        for (std::int32_t i = 1; i <= 3; ++i) {
            const OrderTransition& r = trow(i);
            EXPECT_EQ(r.OrderNo, want[static_cast<std::size_t>(i - 1)]);
            EXPECT_EQ(r.Taken, r.OrderNo == 10);
            EXPECT_EQ(r.Listed, r.OrderNo != 20);
            if (r.OrderNo == 20) {
                // Sorting also trims the status, which went in as "  OPEN ".
                EXPECT_EQ(r.Status, QStringLiteral("OPEN"));
            }
        }
        EXPECT_EQ(trow(0).OrderNo, 0);  // element 0 stays blank
        EXPECT_TRUE(api.OrderTransitionExists(20));
        EXPECT_FALSE(api.OrderTransitionExists(40));
    }
}

TEST_F(OrderTransitionsSync, LongerTableSortsAscending) {
    // Holds 3 twice and a fraction, so neighbours may be equal and the check below is for not
    // greater instead of less.
    const double numbers[] = {5, 3, 9, 1, 7, 3, 8, 2, 6, 4, 0.5, 11, 10, 12};
    for (double n : numbers) addRow(n);
    api.SortOrderTransitions(false);
    for (std::int32_t i = 2; i <= book.transitionUpperBound(); ++i)
        EXPECT_LE(trow(i - 1).OrderNo, trow(i).OrderNo);
    // Index 0 is refused as the first argument of a copy, even though the table has an element
    // there.
    EXPECT_THROW(api.CopyOrderTransition(0, 1), BasicError);
}

}  // namespace
