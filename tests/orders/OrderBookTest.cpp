#include "tests/orders/OrderBookFixture.h"
#include "trademanager/MdlTradeManagerProfitAndLoss.h"

using namespace zentor;
using namespace zentor::test;

namespace {

using OrderBookFold = OrderBookFixture;

TEST_F(OrderBookFold, WorkedExampleFoldsIntoPositionRowAndEntry) {
    struct Step {
        const char* side;
        std::int32_t qty;
        double price;
        const char* netSide;
        std::int32_t netQty;
        double avg;
        bool open;
    };
    const Step steps[] = {
        {"BUY", 3, 10.10, "BUY", 3, 10.10, true},  {"BUY", 3, 10.20, "BUY", 6, 10.15, true},
        {"SELL", 4, 11.00, "BUY", 2, 10.15, true}, {"SELL", 5, 12.00, "SELL", 3, 12.00, true},
        {"BUY", 3, 11.50, "", 0, 0, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(QStringLiteral("%1 %2 at %3").arg(s.side).arg(s.qty).arg(s.price).toStdString());
        fill(QString::fromLatin1(s.side), s.qty, s.price);
        ASSERT_EQ(book.positionUpperBound(), 1);
        EXPECT_EQ(pos(1).BuySell, QString::fromLatin1(s.netSide));
        EXPECT_EQ(pos(1).NetQty, s.netQty);
        EXPECT_DOUBLE_EQ(pos(1).AvgPrice, s.avg);
        EXPECT_EQ(pos(1).HasRequest, s.open);
        EXPECT_EQ(tm().NetSide, QString::fromLatin1(s.netSide));
        EXPECT_EQ(tm().NetQty, s.netQty);
        EXPECT_DOUBLE_EQ(tm().NetPrice, s.avg);
        EXPECT_EQ(tm().PositionOpen, s.open);
    }
    EXPECT_EQ(pos(1).ScripID, 0);
    EXPECT_EQ(pos(1).RequestCount, 0);
    EXPECT_EQ(pos(1).RequestLinks.size(), 1u);

    // Turnover stays in paise: the first close books 40.6, not 41, so the realised figure is the
    // trades' own 8.6.
    ASSERT_EQ(book.reportUpperBound(), 1);
    const PLReport& r = row(1);
    EXPECT_EQ(r.ScripID, scrip);
    EXPECT_EQ(r.BuyQty, 9);
    EXPECT_EQ(r.SellQty, 9);
    EXPECT_DOUBLE_EQ(r.BuyValue, 95.4);
    EXPECT_DOUBLE_EQ(r.SellValue, 104.0);
    EXPECT_DOUBLE_EQ(r.BuyAvgPrice, 95.4 / 9);
    EXPECT_DOUBLE_EQ(r.SellAvgPrice, 104.0 / 9);
    EXPECT_EQ(linkNumbers(r.RequestLinks), (std::vector<std::int32_t>{1, 2, 3, 1, 2, 4, 1, 5}));
    EXPECT_EQ(r.RequestCount, 8);
    EXPECT_NEAR(r.SellQty * r.SellAvgPrice - r.BuyQty * r.BuyAvgPrice, 8.6, 1e-9);

    const auto realised = api.RealisedRows();
    ASSERT_EQ(realised.size(), 1u);
    EXPECT_TRUE(realised[0].HasRequest);
    EXPECT_EQ(realised[0].LotSize, 50);
    EXPECT_EQ(realised[0].Exchange, QStringLiteral("NFO"));
    EXPECT_EQ(realised[0].RequestCount, 8);

    // Element 0 of both tables stays blank.
    EXPECT_EQ(book.NetPositions[0].RequestLinks.size(), 0u);
    EXPECT_EQ(book.NetPositions[0].ScripID, 0);
    EXPECT_EQ(book.PLReports[0].RequestLinks.size(), 0u);
    EXPECT_EQ(book.PLReports[0].BuyQty, 0);
}

TEST_F(OrderBookFold, SameSideAveragesAndCountsOpenOrders) {
    fill(QStringLiteral("BUY"), 75, 100.10);
    fill(QStringLiteral("BUY"), 75, 100.20);
    EXPECT_DOUBLE_EQ(pos(1).AvgPrice, 100.15);
    EXPECT_DOUBLE_EQ(pos(1).NetValue, 15022.5);
    EXPECT_EQ(pos(1).OpenOrderCount, 2);
    EXPECT_EQ(tm().OpenOrderCount, 2);

    // A partial exit leaves the rest at the old average; the SELL link is skipped in the count.
    const std::int32_t exit = fill(QStringLiteral("SELL"), 75, 101.00);
    EXPECT_EQ(pos(1).BuySell, QStringLiteral("BUY"));
    EXPECT_EQ(pos(1).NetQty, 75);
    EXPECT_DOUBLE_EQ(pos(1).AvgPrice, 100.15);
    EXPECT_EQ(pos(1).OpenOrderCount, 1);
    EXPECT_EQ(tm().LastBrokerOrderNo, 1000.0 + exit);
    EXPECT_EQ(tm().LastOrderStatus, OrderStatuses::Complete);
    EXPECT_EQ(tm().LastOrderSymbol, QStringLiteral("NIFTY"));
}

TEST_F(OrderBookFold, LotMultiplierScalesValuesNotPrices) {
    fill(QStringLiteral("SELL"), 2, 50.0, 0, 10);
    EXPECT_DOUBLE_EQ(pos(1).NetValue, 1000.0);
    fill(QStringLiteral("SELL"), 2, 51.0, 0, 10);
    EXPECT_DOUBLE_EQ(pos(1).AvgPrice, 50.5);
    // Closing a short books the fill price as bought and the average as sold.
    fill(QStringLiteral("BUY"), 4, 49.0, 0, 10);
    EXPECT_DOUBLE_EQ(row(1).BuyAvgPrice, 49.0);
    EXPECT_DOUBLE_EQ(row(1).SellAvgPrice, 50.5);
    EXPECT_DOUBLE_EQ(row(1).BuyValue, 1960.0);
    EXPECT_DOUBLE_EQ(row(1).SellValue, 2020.0);
}

TEST_F(OrderBookFold, ClosedRecordIsRetiredAndNextFillOpensANewOne) {
    fill(QStringLiteral("BUY"), 10, 20.0);
    fill(QStringLiteral("SELL"), 10, 21.0);
    EXPECT_FALSE(pos(1).HasRequest);
    EXPECT_EQ(pos(1).OpenOrderCount, 1);  // the blank link 0 covers a flat record
    EXPECT_EQ(api.FindNetPosition(scrip), 0);
    EXPECT_EQ(tm().OpenOrderCount, 0);  // the entry reads the blank element 0

    fill(QStringLiteral("SELL"), 5, 22.0);
    ASSERT_EQ(book.positionUpperBound(), 2);
    EXPECT_EQ(api.FindNetPosition(scrip), 2);
    // A single-link position copies that link alone into the row, whatever the closing quantity.
    const std::int32_t close = fill(QStringLiteral("BUY"), 2, 21.5);
    EXPECT_EQ(book.reportUpperBound(), 1);  // a scrip keeps one row through its positions
    EXPECT_EQ(linkNumbers(row(1).RequestLinks), (std::vector<std::int32_t>{1, 2, 3, close}));
    EXPECT_EQ(row(1).BuyQty, 12);
}

// The booked figure is the fills summed by hand: the position keeps its exact average (value over
// units), so closing it books the sale less what was paid, to the paisa, rounded once to the rupee
// with halves to even. An average rounded to the paisa at each added fill drifts by the rounding
// times the quantity.
TEST_F(OrderBookFold, TheBookedFigureIsTheFillsSummedByHand) {
    struct Fill {
        const char* side;
        std::int32_t qty;
        double price;
    };
    const struct {
        const char* name;
        std::vector<Fill> fills;
        std::int64_t boughtPaise, soldPaise;  // the row's values, summed by hand
        std::int32_t bookedRupees;
    } cases[] = {
        // 2233975.00 + 2230750.00 paid, 4459090.00 sold: -5635.00 (an average of 22323.62: -5634).
        {"two buys sold together", {{"BUY", 100, 22339.75}, {"BUY", 100, 22307.50}, {"SELL", 200, 22295.45}},
         446472500, 445909000, -5635},
        // 10000.00 + 10002.50 paid, 19999.00 sold: -3.50, a half to the even -4 (an average of 200.02: -3).
        {"a loss of a half rupee", {{"BUY", 50, 200.00}, {"BUY", 50, 200.05}, {"SELL", 100, 199.99}},
         2000250, 1999900, -4},
        // -2.50 goes to the even -2.
        {"a half rupee to the even rupee nearer nothing", {{"BUY", 50, 200.00}, {"BUY", 50, 200.05}, {"SELL", 100, 200.00}},
         2000250, 2000000, -2},
        // 2228035.00 + 10029172.50 paid (12,257,207.50), 12265000.00 sold: 7792.50 to the even
        // 7792 (an average of 22285.83: 12,257,206.50 paid and 7794).
        {"the broker's buy value", {{"BUY", 100, 22280.35}, {"BUY", 450, 22287.05}, {"SELL", 550, 22300.00}},
         1225720750, 1226500000, 7792},
        // 20000.00 + 40010.00 for 300 (an average of 200.0333...), sold in two parts at 201.00:
        // 290.00 (an average of 200.03: 291).
        {"a third of a paisa", {{"BUY", 100, 200.00}, {"BUY", 200, 200.05}, {"SELL", 100, 201.00}, {"SELL", 200, 201.00}},
         6001000, 6030000, 290},
        // A short: 4459090.00 received for 200, 4464725.00 paid to close it.
        {"a short closed in two buys", {{"SELL", 200, 22295.45}, {"BUY", 100, 22339.75}, {"BUY", 100, 22307.50}},
         446472500, 445909000, -5635},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        requests.resetAll();
        book.resetPositionsAndReports();
        for (const Fill& f : c.fills) fill(QString::fromLatin1(f.side), f.qty, f.price);
        ASSERT_EQ(book.reportUpperBound(), 1);
        EXPECT_FALSE(pos(1).HasRequest) << "flat";
        EXPECT_EQ(MdlTradeManager::PaiseOf(row(1).BuyValue), c.boughtPaise);
        EXPECT_EQ(MdlTradeManager::PaiseOf(row(1).SellValue), c.soldPaise);
        EXPECT_EQ(MdlTradeManager::PaiseOf(row(1).BuyQty * row(1).BuyAvgPrice), c.boughtPaise);
        EXPECT_EQ(MdlTradeManager::PaiseOf(row(1).SellQty * row(1).SellAvgPrice), c.soldPaise);

        MdlTradeManager::GetFixedNetPLDetails(world.services, api.RealisedRows());
        EXPECT_EQ(world.state.FixedNetPaise, c.soldPaise - c.boughtPaise);
        EXPECT_EQ(world.state.FixedNetPL, c.bookedRupees);
    }
}

// The position's average stays exact while it is open, so that its mark is the fills' own and a
// half rupee of it rounds to the even rupee: 10002.50 paid for 100, marked at 110.75 and 112.00.
TEST_F(OrderBookFold, AnOpenPositionIsMarkedAtItsExactAverage) {
    fill(QStringLiteral("BUY"), 50, 100.05);
    fill(QStringLiteral("BUY"), 50, 100.00);
    EXPECT_DOUBLE_EQ(pos(1).AvgPrice, 100.025);
    EXPECT_DOUBLE_EQ(tm().NetPrice, 100.025);
    EXPECT_EQ(MdlTradeManager::PaiseOf(pos(1).NetValue), 1000250);
    const struct {
        double last;
        std::int64_t paise;
        std::int32_t rupees;
    } marks[] = {{110.75, 107250, 1072}, {112.00, 119750, 1198}, {90.00, -100250, -1002}};
    for (const auto& m : marks) {
        SCOPED_TRACE(m.last);
        world.quotes.SymbolAt(scrip)->LastPrice = m.last;
        MdlTradeManager::GetLiveNetPLDetails(world.services, false, 0);
        EXPECT_EQ(tm().MtoMPaise, m.paise);
        EXPECT_EQ(tm().MtoM, m.rupees);
        EXPECT_EQ(world.state.LiveNetPL, m.rupees);
    }
}

TEST_F(OrderBookFold, RequestWithoutSideChangesNothing) {
    // Without a position: opening a sideless record would block every later fill of the scrip.
    fill(QString(), 5, 10.0);
    EXPECT_EQ(book.positionUpperBound(), 0);
    fill(QStringLiteral("BUY"), 5, 10.0);
    fill(QString(), 5, 11.0);
    EXPECT_EQ(pos(1).NetQty, 5);
    EXPECT_EQ(pos(1).RequestCount, 1);
    EXPECT_EQ(book.reportUpperBound(), 0);
}

TEST_F(OrderBookFold, ModesTwoAndFourCopyPositionsIntoEntries) {
    // Request 0 does nothing.
    api.OrderTransitionsProcess(0, OrderBookModes::Fill);
    EXPECT_EQ(book.positionUpperBound(), 0);

    // A scrip without an entry is folded and copied nowhere.
    SymbolSetup other;
    other.tradingSymbol = QStringLiteral("BANKNIFTY");
    const std::int32_t otherScrip = world.addSymbol(other);
    fill(QStringLiteral("BUY"), 15, 300.0, otherScrip);
    EXPECT_EQ(api.FindNetPosition(otherScrip), 1);
    EXPECT_EQ(tm().NetQty, 0);

    fill(QStringLiteral("BUY"), 50, 100.0);
    world.state.at(entry).PLMode = EntryPLModes::TradeManager;
    world.state.at(entry).PrevPLMode = EntryPLModes::ChartStrategy;
    EXPECT_TRUE(tm().PositionOpen);

    // Deleting all orders empties the tables and resets every entry.
    requests.resetAll();
    book.resetPositionsAndReports();
    api.OrderTransitionsProcess(0, OrderBookModes::ResetEntries);
    EXPECT_EQ(tm().NetSide, QString());
    EXPECT_EQ(tm().NetQty, 0);
    EXPECT_EQ(tm().NetPrice, 0);
    EXPECT_FALSE(tm().PositionOpen);
    EXPECT_EQ(tm().LastOrderStatus, QString());
    EXPECT_EQ(tm().LastBrokerOrderNo, 0);
    EXPECT_EQ(tm().OrderCounter, 0);
    EXPECT_EQ(tm().OpenOrderCount, 0);
    EXPECT_EQ(tm().PLMode, EntryPLModes::ChartStrategy);
}

TEST_F(OrderBookFold, RecountRefoldsCompleteRequests) {
    addFilled(QStringLiteral("BUY"), 10, 20.0);
    const std::int32_t rejected = addFilled(QStringLiteral("BUY"), 10, 30.0);
    requests.request(rejected).Status = OrderStatuses::Rejected;
    addFilled(QStringLiteral("SELL"), 4, 25.0);
    requests.request(3).RemarkNo = 17;
    for (int pass = 0; pass < 2; ++pass) {  // a second recount books nothing twice
        api.OrderTransitionsProcess(0, OrderBookModes::Recount);
        EXPECT_EQ(book.positionUpperBound(), 1);
        EXPECT_EQ(tm().NetQty, 6);
        EXPECT_DOUBLE_EQ(tm().NetPrice, 20.0);
        EXPECT_EQ(tm().OrderCounter, 17);
        EXPECT_EQ(row(1).SellQty, 4);
    }
    EXPECT_EQ(api.GetMaxRemarkNo(), 17);
    EXPECT_EQ(api.GetMaxBrokerOrderNo(), 1003);
}

TEST_F(OrderBookFold, OverflowIsReportedAndLeavesThePosition) {
    fill(QStringLiteral("BUY"), 2'000'000'000, 1.0);
    fill(QStringLiteral("BUY"), 2'000'000'000, 1.0);
    EXPECT_EQ(pos(1).NetQty, 2'000'000'000);
    EXPECT_EQ(pos(1).RequestCount, 1);
    ASSERT_FALSE(world.eventLog.lines.empty());
    EXPECT_TRUE(world.eventLog.lines.back().text.startsWith(QStringLiteral("OrderTransitionsProcess: ")));
    EXPECT_EQ(world.eventLog.lines.back().colour, 0u);
    EXPECT_TRUE(world.errorLogText().contains(QStringLiteral("OrderTransitionsProcess : ")));
    EXPECT_TRUE(world.errorLogText().contains(QStringLiteral(",ErrNo: 6")));
}

TEST_F(OrderBookFold, FlatTableMakesTheEntryFlat) {
    world.openPosition(entry, QStringLiteral("BUY"), 50, 101.0);
    world.state.at(entry).LastOrderStatus = QStringLiteral("COMPLETE");
    world.state.at(entry).OpenOrderCount = 3;
    api.SetNetOpenToTradeManager(entry);
    EXPECT_EQ(tm().NetSide, QString());
    EXPECT_EQ(tm().NetQty, 0);
    EXPECT_FALSE(tm().PositionOpen);
    EXPECT_EQ(tm().LastOrderStatus, QString());
    EXPECT_EQ(tm().OpenOrderCount, 0);
}

}  // namespace
