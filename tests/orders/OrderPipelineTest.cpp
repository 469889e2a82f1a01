// The order pipeline as one object: a request becomes a fill, a net position, the entry's position
// and P/L rows; deleting all orders leaves the entries flat; the order book's import mode reads a
// linked terminal.

#include "orders/OrderPipeline.h"
#include "tests/trademanager/TradeManagerFixture.h"
#include "tests/support/Sides.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

using ::zentor::test::kBuy;
using ::zentor::test::kSell;

// Gives each test a paper session with one NIFTY future, its last price at 200, and one entry for
// it. A test sets a price, asks for an order with OrderInitiation, then calls pass() to let it
// fill. The order only waits until that pass.
class OrderPipelineTest : public ::testing::Test {
protected:
    OrderPipelineTest() {
        w.state.TradingState = TradingStates::Paper;
        w.robot.ApiFailedRequestCount = 1;
        w.serverClock.SetServerClock(QStringLiteral("05/01/2026 09:20:00"));
        SymbolSetup setup;
        setup.tradingSymbol = QStringLiteral("NIFTY26JANFUT");
        setup.lotSize = 25;
        setup.lastPrice = 200;
        scrip = w.addSymbol(setup);
        id = w.addEntry(scrip);
        // Two lots of 25. The orders below name no quantity, so this is what sizes them: an entry
        // fills for 50.
        w.state.at(id).Quantity = 50;
        pipeline.Identity().UserName = QStringLiteral("DEMO");
    }
    // Sets the price the next paper fill is made at, so call it before pass(): a buy at 200 gives
    // NetPrice 200, a sell at 210 gives SellAvgPrice 210.
    void price(double last) { w.quotes.SymbolAt(scrip)->LastPrice = last; }
    // Fills what waits on paper and only then moves the clock, so the next order or pass of the
    // test comes a second later.
    void pass() {
        pipeline.PendingOrderExecute(PendingModes::Paper);
        w.clock.advance(std::chrono::seconds(1));
    }

    // Must stay above the pipeline: members are built in this order, and the pipeline is
    // constructed from w.services.
    TradeManagerWorld w;
    OrderPipeline pipeline{w.services};
    std::int32_t scrip = 0;
    std::int32_t id = 0;
};

TEST_F(OrderPipelineTest, PaperEntryAndExitFillIntoPositionEntryAndRealisedRow) {
    const std::int32_t entry =
        pipeline.OrderInitiation(scrip, kBuy, OrderKinds::Entry, OrderInitiators::System);
    // Requests are numbered from 1, which leaves 0 free as the answer to a refused one, as at the
    // end of this test.
    ASSERT_EQ(entry, 1);
    EXPECT_TRUE(w.state.OrderProcessRequest);
    EXPECT_TRUE(pipeline.GetPrvsOrdRqstIsPending(scrip, OrderKinds::Entry));
    pass();
    EXPECT_EQ(pipeline.Requests().request(entry).Status, OrderStatuses::Complete);
    // Held by reference, so the checks after the exit read the entry as it is then, not as it was
    // after the buy.
    const TradeManagerEntry& e = w.state.at(id);
    EXPECT_EQ(e.NetSide, kBuy);
    EXPECT_EQ(e.NetQty, 50);
    EXPECT_DOUBLE_EQ(e.NetPrice, 200);
    EXPECT_TRUE(e.PositionOpen);
    // A realised row appears when a position closes; the opening fill alone makes none.
    EXPECT_TRUE(pipeline.RealisedRows().empty());

    price(210);
    const std::int32_t exit =
        pipeline.OrderInitiation(scrip, kSell, OrderKinds::Exit, OrderInitiators::Customer);
    ASSERT_EQ(exit, 2);
    pass();
    EXPECT_EQ(e.NetQty, 0);
    EXPECT_FALSE(e.PositionOpen);
    const auto rows = pipeline.RealisedRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].BuyQty, 50);
    EXPECT_DOUBLE_EQ(rows[0].BuyAvgPrice, 200);
    EXPECT_DOUBLE_EQ(rows[0].SellAvgPrice, 210);

    // An exit on a flat entry is refused: nothing waits, and the next pass fills nothing.
    EXPECT_EQ(pipeline.OrderInitiation(scrip, kSell, OrderKinds::Exit, OrderInitiators::System), 0);
    EXPECT_FALSE(pipeline.GetPrvsOrdRqstIsPending(scrip, OrderKinds::Exit));
    pass();
    EXPECT_EQ(e.NetQty, 0);
    EXPECT_EQ(pipeline.RealisedRows().size(), 1u);
}

// The booked P/L of each exit and the day's, as the event log's own line (what the terminal of an
// offscreen run shows): none for an opening; a gain, then a loss to the paisa.
TEST_F(OrderPipelineTest, EachExitTellsItsBookedPLAndTheDays) {
    // Reads the whole log afresh at each call. Compared with the growing expected list, it also
    // catches a line that is missing, doubled or out of order.
    const auto bookedLines = [this] {
        std::vector<std::string> lines;
        for (const auto& line : w.eventLog.lines)
            if (line.text.contains(QStringLiteral("booked P/L"))) lines.push_back(line.text.toStdString());
        return lines;
    };
    struct Trip {
        double in, out;
        const char* line;
    };
    // Each trip is 50 long: (210.05 - 200) * 50 = 502.50, then (205.55 - 210) * 50 = -222.50. The
    // day's figure runs on over both trips, 502.50 - 222.50 = 280.00, so their order matters.
    const Trip trips[] = {
        {200, 210.05, "NIFTY26JANFUT booked P/L 502.50 (paper) | the day's booked P/L 502.50"},
        {210, 205.55, "NIFTY26JANFUT booked P/L -222.50 (paper) | the day's booked P/L 280.00"},
    };
    std::vector<std::string> expected;
    for (const Trip& trip : trips) {
        price(trip.in);
        ASSERT_GT(pipeline.OrderInitiation(scrip, kBuy, OrderKinds::Entry, OrderInitiators::System), 0);
        pass();
        // On the second trip the first trip's line is already in the log, so the opening is
        // checked against the lines so far and not against an empty list.
        EXPECT_EQ(bookedLines(), expected) << "an opening books nothing";
        price(trip.out);
        ASSERT_GT(pipeline.OrderInitiation(scrip, kSell, OrderKinds::Exit, OrderInitiators::System), 0);
        pass();
        expected.push_back(trip.line);
        EXPECT_EQ(bookedLines(), expected);
    }
}

// Disconnected after an order of the day was made for the broker, a trip made on paper is still
// apart: its row is paper, and the exit's line gives the day's booked P/L as the broker's alone
// with the paper closes beside it.
TEST_F(OrderPipelineTest, APaperTripAfterAnOrderForTheBrokerIsBookedApart) {
    SymbolSetup other;
    other.tradingSymbol = QStringLiteral("BANKNIFTY26JANFUT");
    other.lotSize = 25;
    other.lastPrice = 300;
    const std::int32_t broker = w.addSymbol(other);
    w.state.at(w.addEntry(broker)).Quantity = 25;
    // Live just while this one order is made. It is on another symbol than the paper trip, so the
    // two never share a position.
    w.state.TradingState = TradingStates::Live;
    ASSERT_GT(pipeline.OrderInitiation(broker, kBuy, OrderKinds::Entry, OrderInitiators::System), 0);
    w.state.TradingState = TradingStates::Paper;  // the broker dropped; the order stays the broker's

    price(200);
    ASSERT_GT(pipeline.OrderInitiation(scrip, kBuy, OrderKinds::Entry, OrderInitiators::System), 0);
    pass();
    price(210.05);
    ASSERT_GT(pipeline.OrderInitiation(scrip, kSell, OrderKinds::Exit, OrderInitiators::System), 0);
    pass();
    const auto rows = pipeline.RealisedRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0].Paper);
    // Keeps the last matching line, which is the line of the exit just made.
    QString booked;
    for (const auto& line : w.eventLog.lines)
        if (line.text.contains(QStringLiteral("booked P/L"))) booked = line.text;
    // The paper trip earns (210.05 - 200) * 50 = 502.50. The broker's order has closed nothing, so
    // the day's own figure stays at 0.00 and the paper sum is told after it.
    EXPECT_EQ(booked.toStdString(),
              "NIFTY26JANFUT booked P/L 502.50 (paper) | the day's booked P/L 0.00 | on paper apart 502.50");
}

TEST_F(OrderPipelineTest, DeleteAllOrdersLeavesTheEntriesFlat) {
    pipeline.OrderInitiation(scrip, kBuy, OrderKinds::Entry, OrderInitiators::System);
    pass();
    // Without an open position here the checks for a flat entry below would pass even if
    // DeleteAllOrders did nothing to the entries.
    ASSERT_TRUE(w.state.at(id).PositionOpen);
    pipeline.Process().DeleteAllOrders();
    EXPECT_EQ(pipeline.Requests().requestUpperBound(), 0);
    EXPECT_EQ(pipeline.Book().positionUpperBound(), 0);
    EXPECT_EQ(w.state.at(id).NetQty, 0);
    EXPECT_FALSE(w.state.at(id).PositionOpen);
}

// What counts is the trading state when the request was made, not the state when the pass runs:
// the pass here runs in Paper, yet the request stays Pending and the entry flat.
TEST_F(OrderPipelineTest, LiveRequestIsNeverFilledOnPaper) {
    w.state.TradingState = TradingStates::Live;
    const std::int32_t n = pipeline.OrderInitiation(scrip, kBuy, OrderKinds::Entry, OrderInitiators::System);
    w.state.TradingState = TradingStates::Paper;  // the broker dropped
    pass();
    EXPECT_EQ(pipeline.Requests().request(n).Status, OrderStatuses::Pending);
    EXPECT_EQ(w.state.at(id).NetQty, 0);
}

// A terminal's list as a table: headings, then rows of cells.
class TableOrderBook final : public ExternalOrderBook {
public:
    // A table without headings counts as a terminal that can't be opened.
    bool Open() override { return !columns.isEmpty(); }
    QStringList ColumnTexts() override { return columns; }
    std::int32_t RowCount() override { return static_cast<std::int32_t>(rows.size()); }
    // Rows and columns are counted from 1. A column past the end of a row reads as an empty
    // string, while a row out of range throws.
    QString Cell(std::int32_t row, std::int32_t column) override {
        return rows.at(static_cast<std::size_t>(row - 1)).value(column - 1);
    }
    // Counted so that a test can tell that an import closes the terminal exactly once.
    void Close() override { ++closes; }

    // The symbol's heading is padded and in lower case, and must still be found. "Order No" and
    // "OrderNo" both stand here; row() leaves the first empty, so the order number has to come
    // from the second.
    QStringList columns{"Order No",      " trading symbol ", "Buy/Sell", "Total Qty",
                        "Average Price", "Status",           "OrderNo",  "Remarks"};
    std::vector<QStringList> rows;
    int closes = 0;
};

class ExternalImportTest : public OrderPipelineTest {
protected:
    ExternalImportTest() {
        w.state.TradeServiceOn = true;
        w.state.TradingState = TradingStates::Live;
        SymbolSetup other;
        other.tradingSymbol = QStringLiteral("BANKNIFTY26JANFUT");
        other.lotSize = 15;
        // Added to the symbols but given no entry, so a row of this symbol can't be found among
        // the entries.
        masterOnly = w.addSymbol(other);
    }
    // The cells follow the order of TableOrderBook's columns; change both together.
    static QStringList row(const QString& symbol, const QString& orderNo, const QString& qty = "50") {
        return {"", symbol, "BUY", qty, "201.25", "complete", orderNo, "7"};
    }
    // The stamp is an order number: with 1001, a row numbered 999 is passed over although the
    // table doesn't hold it.
    void import(double stamp, std::int32_t mode) {
        pipeline.ExternalImport().CopyNestOrderbookTransitions(terminal, stamp, mode);
    }
    // The live table, not a copy. Element 0 is no row, so a size of 1 means nothing was imported
    // and the first import stands at index 1.
    const std::vector<OrderTransition>& table() { return pipeline.Book().OrderTransitions; }

    TableOrderBook terminal;
    std::int32_t masterOnly = 0;
};

TEST_F(ExternalImportTest, FirstImportTakesEveryRowThatResolves) {
    terminal.rows = {row("nifty26janfut", "1001"), row("BANKNIFTY26JANFUT", "1002"), row("UNKNOWN", "1003")};
    import(0, 2);
    ASSERT_EQ(table().size(), 3u) << "element 0 and the two rows that resolve";
    const OrderTransition& first = table()[1];
    EXPECT_EQ(first.ScripID, scrip) << "found among the entries";
    EXPECT_EQ(first.RecordNo, 1);
    // The symbol is matched without regard to case but kept as the terminal wrote it, while the
    // status is put in upper case.
    EXPECT_EQ(first.TradingSymbol, "nifty26janfut");
    EXPECT_EQ(first.Status, "COMPLETE");
    EXPECT_EQ(first.TotalQty, 50);
    EXPECT_DOUBLE_EQ(first.AveragePrice, 201.25);
    // The terminal has one price column, "Average Price", and it fills both price fields.
    EXPECT_DOUBLE_EQ(first.Price, 201.25);
    EXPECT_DOUBLE_EQ(first.OrderNo, 1001);
    EXPECT_EQ(first.Remarks, "7");
    EXPECT_TRUE(first.Listed);
    EXPECT_EQ(first.Exchange, "NFO");
    EXPECT_EQ(table()[2].ScripID, masterOnly) << "found in the symbol master";
    // Counts the rows the terminal shows, the unresolved one included, not the two that were
    // taken.
    EXPECT_EQ(w.statusBar.texts[9], " 3");
    EXPECT_TRUE(w.state.TradeViewRefreshRequest);
    EXPECT_EQ(terminal.closes, 1);
}

TEST_F(ExternalImportTest, LaterImportsTakeOnlyNewerRowsNotYetInTheTable) {
    terminal.rows = {row("NIFTY26JANFUT", "1001")};
    import(0, 2);
    // Cleared by hand so that the check after the next import sees what that import did.
    w.state.TradeViewRefreshRequest = false;
    terminal.rows = {row("NIFTY26JANFUT", "1001"), row("NIFTY26JANFUT", "999"), row("NIFTY26JANFUT", "1005")};
    import(1001, 2);
    ASSERT_EQ(table().size(), 3u);
    EXPECT_DOUBLE_EQ(table()[2].OrderNo, 1005);
    EXPECT_TRUE(w.state.TradeViewRefreshRequest) << "more rows than before";

    w.state.TradeViewRefreshRequest = false;
    import(1005, 2);
    EXPECT_EQ(table().size(), 3u);
    EXPECT_FALSE(w.state.TradeViewRefreshRequest) << "the same number of rows";
}

TEST_F(ExternalImportTest, NothingIsTakenOutsideALiveSessionButTheCountMoves) {
    w.state.TradingState = TradingStates::Paper;
    terminal.rows = {row("NIFTY26JANFUT", "1001"), row("NIFTY26JANFUT", "1002")};
    import(0, 2);
    // Just element 0: both rows are left out, though they are still counted below.
    EXPECT_EQ(table().size(), 1u);
    EXPECT_EQ(pipeline.ExternalImport().ExternalBookRowCount, 2);
    EXPECT_EQ(w.statusBar.texts[9], " 2");
}

// There is no trading symbol column here, so the row is matched by its separate contract fields,
// in any case. Strike "0.00" fits the future and "100" doesn't. The symbol comes out in upper
// case, unlike the match by name, which keeps the terminal's spelling.
TEST_F(ExternalImportTest, ContractMatchingFindsTheSymbolByItsFields) {
    terminal.columns = {"EXHG. SEG",   "SYMBOL",         "EXPIRYDATE", "STRIKE PRICE",
                        "OPTION TYPE", "INSTRUMENTNAME", "STATUS",     "ORDERNO"};
    terminal.rows = {{"nfo", "banknifty26janfut", "27MAR2025", "0.00", "XX", "futidx", "open", "2001"},
                     {"NFO", "BANKNIFTY26JANFUT", "27MAR2025", "100", "XX", "FUTIDX", "open", "2002"}};
    pipeline.ExternalImport().ExternalBookMatchMode = 1;
    import(0, 2);
    ASSERT_EQ(table().size(), 2u) << "the strike 100 matches nothing";
    EXPECT_EQ(table()[1].ScripID, masterOnly);
    EXPECT_EQ(table()[1].TradingSymbol, "BANKNIFTY26JANFUT");
}

TEST_F(ExternalImportTest, OrderBookImportModeReadsOnlyALinkedTerminal) {
    // Given in descending order so that the sort after the import shows.
    terminal.rows = {row("NIFTY26JANFUT", "1002"), row("NIFTY26JANFUT", "1001")};
    pipeline.BookTransitions().OrderTransitionsProcess(0, OrderBookModes::Import);
    EXPECT_EQ(table().size(), 1u) << "no terminal linked";

    pipeline.SetExternalOrderBook(&terminal);
    pipeline.BookTransitions().OrderTransitionsProcess(0, OrderBookModes::Import);
    ASSERT_EQ(table().size(), 3u);
    EXPECT_DOUBLE_EQ(table()[1].OrderNo, 1001) << "sorted by order number";
    EXPECT_DOUBLE_EQ(table()[2].OrderNo, 1002);
}

}  // namespace
}  // namespace zentor::test
