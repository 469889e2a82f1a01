// Where the program's book could part from the broker's, on the whole pipeline with a scripted
// broker: an entry's position follows fills only, a price set for a position ends with it, a paper
// position is closed on paper, a stop never blocks an exit, an order whose end is unknown holds its
// entry back, a lost answer is looked up strictly, an expired session stops sending, and the
// square-off settles every working order before it sends one exit of what the broker holds.

#include "orders/ExitCounting.h"
#include "tests/orders/BrokerOrdersFixture.h"
#include "trademanager/AutoSquareOff.h"
#include "trademanager/PLEngine.h"
#include "trademanager/RobotTimer.h"

#include <gtest/gtest.h>
#include <memory>

namespace zentor::test {
namespace {

class BookEdges : public BrokerOrders {
protected:
    BookEdges() {
        w.state.at(1).RobotTradeOn = true;
        w.state.at(2).RobotTradeOn = true;
    }
    TradeManagerEntry& e() { return w.state.at(1); }
    // The trader's own target and stop loss in the trade manager's cells.
    void traderSetsPrices(double target, double stopLoss) {
        armPrices(w, 1, target, stopLoss);
        e().PrevPLMode = e().PLMode;
        e().PLMode = EntryPLModes::TradeManager;
    }
    // This system's filled order of 50 on `side` placed by an earlier run this morning, as the
    // broker's book of the day holds it.
    BrokerBookOrder morningOrder(const QString& side, double price, const QString& tagEnd) {
        BrokerBookOrder morning;
        morning.OrderNo = QStringLiteral("7001");
        morning.Status = QStringLiteral("COMPLETE");
        morning.Exchange = QStringLiteral("NFO");
        morning.TradingSymbol = w.quotes.SymbolAt(scrips[0])->TradingSymbolApi;
        morning.Side = side;
        morning.Product = QStringLiteral("NRML");
        morning.Quantity = 50;
        morning.FilledQty = 50;
        morning.AvgPrice = price;
        morning.Remarks = QStringLiteral("Z") + w.clock.now().toString(QStringLiteral("yyMMdd")) + tagEnd;
        return morning;
    }
    // How many units the broker's fills hold of the first scrip, signed (bought minus sold).
    std::int32_t brokerHolds() {
        std::int32_t held = 0;
        for (const auto& [number, o] : bridge.taken) {
            (void)number;
            if (o.TradingSymbol != w.quotes.SymbolAt(scrips[0])->TradingSymbolApi) continue;
            const auto status = bridge.bookStatus.find(number);
            const int filled = status != bridge.bookStatus.end() ? status->second.second : o.Quantity;
            held += o.Side == kBuy ? filled : -filled;
        }
        return held;
    }
    std::int32_t programHolds() { return e().BookSide == kSell ? -e().NetQty : e().NetQty; }
    // A round of the NFO square-off, as the robot's timer runs it.
    void squareOff() {
        MdlTradeManager::SquareOffExchange(w.services, pipeline, w.serverClock.ServerClock(), QStringLiteral("NFO"));
    }
    // Long 50 at the broker, whose cancels it takes, the NSE's close at 15:30, and the square-off's
    // exit made at the time of day `made` and taken by the broker at once, working there unfilled:
    // its request number.
    std::int32_t squareOffExitWorksFrom(QTime made) {
        w.settingsStore.LoadMarketTimes();
        filledPosition(kBuy);
        bridge.canCancel = true;
        w.setServerTime(made.hour(), made.minute(), made.second());
        squareOff();
        bridge.statuses = {Echo("OPEN")};
        pass();
        const std::int32_t exit = pipeline.Requests().requestUpperBound();
        EXPECT_EQ(status(exit), OrderStatuses::Process);
        return exit;
    }
    // The robot trading automatically, its square-off at 15:25 and the NSE's close at 15:30: its
    // timer, each of whose ticks the test runs.
    std::unique_ptr<RobotTimer> robotSquaringOffAt1525() {
        w.settingsStore.LoadMarketTimes();
        w.robot.NseStopTime = *dt::fromParts(1899, 12, 30, 15, 25, 0);
        w.robot.StopTimeOn = 1;
        w.state.TradingType = TradingTypes::Automatic;
        return std::make_unique<RobotTimer>(w.services, w.robot, pipeline, view, timerHalted, timingProbe);
    }
    PLEngine engine{w.services, w.robot, pipeline};
    RecordingTradeView view;
    const bool timerHalted = false;
    const bool timingProbe = false;
};

// Long 50 with the trader's target 220 and stop 190; the robot reverses (its exit, then its SELL
// entry, as the chart's order manager queues them). Both fill: the prices set for the long ended
// with it, and the next second's price at the old target sends nothing.
TEST_F(BookEdges, APriceSetForOnePositionEndsWithItOnTheRobotsReversal) {
    filledPosition(kBuy);
    traderSetsPrices(220, 190);
    const std::int32_t exit = exitOf(kSell);
    const std::int32_t entrySell = entry(0, kSell);
    ASSERT_NE(exit, 0);
    ASSERT_NE(entrySell, 0);
    bridge.statuses = {Echo("COMPLETE", "50", "205"), Echo("COMPLETE", "50", "205")};
    pass();
    ASSERT_EQ(e().NetSide, kSell);
    ASSERT_EQ(e().NetQty, 50);
    EXPECT_FALSE(e().TargetModified);
    EXPECT_FALSE(e().StopLossModified);
    EXPECT_EQ(e().TargetPrice, 0);  // shown "-"
    EXPECT_EQ(e().StopLossPrice, 0);

    setLastPrice(w, scrips[0], 220);
    const std::size_t placed = bridge.placed.size();
    engine.PLCalculations();
    EXPECT_EQ(bridge.placed.size(), placed);
    EXPECT_EQ(linesWith(QStringLiteral("HIT TARGET")), 0);
}

// A paper long 50, then the broker account connects: its exit is a paper order, filled on paper; the
// broker never sees it. A live entry afterwards goes to the broker.
TEST_F(BookEdges, APaperPositionIsClosedOnPaperAfterTheAccountConnects) {
    w.state.TradingState = TradingStates::Paper;
    w.state.TradeServiceOn = false;
    w.state.BrokerAccountActive = 0;
    ASSERT_NE(entry(), 0);
    pass();
    ASSERT_EQ(e().NetQty, 50);
    ASSERT_FALSE(e().PositionAtBroker);

    connect();
    const std::int32_t exit = pipeline.OrderInitiation(scrips[0], kSell, OrderKinds::Exit, OrderInitiators::System);
    ASSERT_NE(exit, 0);
    EXPECT_EQ(request(exit).MadeInState, TradingStates::Paper);
    pass();
    EXPECT_EQ(status(exit), OrderStatuses::Complete);
    EXPECT_EQ(e().NetQty, 0);
    EXPECT_TRUE(bridge.placed.empty());

    ASSERT_NE(entry(), 0);
    bridge.statuses = {Echo("COMPLETE", "50", "200")};
    pass();
    EXPECT_EQ(bridge.placed.size(), 1u);
    EXPECT_TRUE(e().PositionAtBroker);
}

// At the default of one failed request, a refused exit stops the entry: the square-off's exit still
// goes, and fills. Before, every square-off attempt was refused and the broker kept +50.
TEST_F(BookEdges, AStopForFailedRequestsNeverBlocksTheExitOfAPositionHeld) {
    filledPosition(kBuy);
    StatusAnswer refused = Echo("REJECTED");
    refused.rejectReason = QStringLiteral("RMS:Margin Exceeds");
    for (int i = 0; i < 2; ++i) {
        const std::int32_t exit = exitOf(kSell);
        bridge.statuses = {refused};
        pass();
        bridge.bookStatus[BrokerOrderNoText(request(exit).BrokerOrderNo)] = {QStringLiteral("REJECTED"), 0};
    }
    ASSERT_TRUE(e().TradingStopped);
    ASSERT_EQ(e().StopCode, StopCodes::FailedRequests);
    EXPECT_EQ(entry(0, kBuy), 0);  // new positions stay blocked

    w.setServerTime(15, 25, 0);
    MdlTradeManager::SquareOffExchange(w.services, pipeline, w.serverClock.ServerClock(), QStringLiteral("NFO"));
    bridge.statuses = {Echo("COMPLETE", "50", "199")};
    pass();
    EXPECT_EQ(e().NetQty, 0);
    EXPECT_EQ(brokerHolds(), 0);
}

// 25 of 50 filled while the order works: the entry holds 25 at once, and the rest books when it
// fills, at its own price. A cancel the broker confirmed whose read fails is read until it answers.
TEST_F(BookEdges, APartFillCountsWhenAReadShowsIt) {
    const std::int32_t n = heldEntry();
    bridge.statuses = {Echo("OPEN", "25", "200")};
    pass();
    EXPECT_EQ(status(n), OrderStatuses::Process);
    EXPECT_EQ(e().NetQty, 25);
    EXPECT_EQ(e().NetSide, kBuy);
    EXPECT_TRUE(e().PositionOpen);
    bridge.statuses = {Echo("COMPLETE", "50", "201")};  // 25 more at 202
    pass();
    EXPECT_EQ(e().NetQty, 50);
    EXPECT_DOUBLE_EQ(e().NetPrice, 201);

    // The second scrip: part filled, cancelled, and the read after the cancel fails.
    bridge.canCancel = true;
    const std::int32_t m = entry(1);
    bridge.statuses = {Echo("OPEN", "10", "200")};
    pass();
    ASSERT_EQ(w.state.at(2).NetQty, 10);
    bridge.statuses = {StatusAnswer{false}};
    pipeline.GetCancelAllPendingOrder(scrips[1], QString());
    EXPECT_EQ(status(m), OrderStatuses::Process);  // not "CANCELED with nothing filled"
    EXPECT_EQ(w.state.at(2).WorkingOrders, 1);
    bridge.statuses = {Echo("CANCELED", "30", "200")};
    pass();
    EXPECT_EQ(status(m), OrderStatuses::Canceled);
    EXPECT_EQ(w.state.at(2).NetQty, 30);
    EXPECT_EQ(bridge.cancels.size(), 1);  // asked once
}

// The pass reads the robot's part-filled opening and, while the broker answers, the robot cancels
// the rest (a hit on the part held) and reads the order's final record at once. The pass's answer,
// the same final record, comes after: it is no refusal (Error.txt had "Refused: ended at the broker
// CANCELED" for the robot's own cancel), the cancel is told in the event log as what it is, and the
// part is booked once.
TEST_F(BookEdges, TheRobotsCancelCrossingThePassesReadIsNoRefusal) {
    bridge.canCancel = true;
    const std::int32_t n = heldEntry();
    bridge.statuses = {Echo("OPEN", "25", "200")};
    pass();
    ASSERT_EQ(e().NetQty, 25);
    int calls = 0;
    bridge.whileWaiting = [&] {
        if (++calls == 1) pipeline.CancelWorkingOpenings(scrips[0]);
    };
    bridge.statuses = {Echo("CANCELED", "25", "200"), Echo("CANCELED", "25", "200")};
    pass();
    EXPECT_EQ(status(n), OrderStatuses::Canceled);
    EXPECT_EQ(e().NetQty, 25);
    EXPECT_EQ(bridge.cancels, QStringList{QStringLiteral("1001")});
    EXPECT_FALSE(w.errorLogText().contains(QStringLiteral("Refused:"))) << w.errorLogText().toStdString();
    EXPECT_EQ(linesWith(QStringLiteral("Cancelled at the broker: order 1001")), 1);
}

// The robot's stop-loss exit counts when it fills: refused once, it counts once, not twice, and with
// "stop after 1 stop loss" the falling price is still exited.
TEST_F(BookEdges, AStopLossHitCountsOnTheFillNotTheSend) {
    w.robot.OrderStoplossRejected = true;
    w.robot.OrderNoOfStoploss = 1;
    w.robot.OrderRiskOn = true;
    w.robot.OrderProfitOn = true;
    w.robot.ApiFailedRequestCount = 5;
    filledPosition(kBuy);
    armPrices(w, 1, 220, 195);
    setLastPrice(w, scrips[0], 194);
    StatusAnswer refused = Echo("REJECTED");
    refused.rejectReason = QStringLiteral("RMS:Margin Exceeds");
    engine.PLCalculations();
    bridge.statuses = {refused};
    pass();
    EXPECT_EQ(e().SLHits, 0);
    EXPECT_FALSE(e().TradingStopped);

    setLastPrice(w, scrips[0], 150);
    engine.PLCalculations();
    bridge.statuses = {Echo("COMPLETE", "50", "150")};
    pass();
    EXPECT_EQ(e().NetQty, 0);
    EXPECT_EQ(e().SLHits, 1);
    EXPECT_TRUE(e().TradingStopped);
    EXPECT_EQ(e().StopCode, StopCodes::StopLossHitLimit);
    EXPECT_EQ(linesWith(QStringLiteral("STOPLOSS LIMIT REACHED")), 1);
}

// Each robot exit is judged on the position it was sent to close, whatever order the broker's answers
// come in. Long 50 at 200, the robot reverses: its exit SELL 50, then its entry SELL 100. The exit's
// first read fails, so the entry's fill at 190 is learnt first and turns the book short 50 before the
// exit's fill at 190 is read: that exit still sold the long 50 at a loss, a stop-loss hit. The short
// 100 the two leave is a position of its own: its exit, bought back at a loss, is a second one.
TEST_F(BookEdges, AnExitCountsOnThePositionItClosedWhateverOrderItsFillIsLearntIn) {
    filledPosition(kBuy);
    const std::int32_t exit = exitOf(kSell);
    e().Quantity = 100;
    const std::int32_t reversal = entry(0, kSell);
    ASSERT_NE(exit, 0);
    ASSERT_NE(reversal, 0);
    StatusAnswer unread;
    unread.ok = false;
    bridge.statuses = {unread, Echo("COMPLETE", "100", "190")};
    pass();
    ASSERT_EQ(status(reversal), OrderStatuses::Complete);
    ASSERT_EQ(status(exit), OrderStatuses::Process);
    bridge.statuses = {Echo("COMPLETE", "50", "190")};
    pass();
    ASSERT_EQ(status(exit), OrderStatuses::Complete);
    ASSERT_EQ(programHolds(), -100);
    EXPECT_EQ(e().SLHits, 1);
    EXPECT_EQ(e().TargetHits, 0);
    EXPECT_EQ(e().NeutralExits, 0);

    const std::int32_t exitOfShort = exitOf(kBuy);
    ASSERT_NE(exitOfShort, 0);
    bridge.statuses = {Echo("COMPLETE", "100", "195")};
    pass();
    ASSERT_EQ(programHolds(), 0);
    EXPECT_EQ(e().SLHits, 2);
    EXPECT_EQ(e().TargetHits, 0);
    EXPECT_EQ(e().NeutralExits, 0);
}

// An exit's answer is lost and the broker's book cannot be read: the exit is unknown. The reversal's
// entry queued behind it is not sent, nor anything later, and the trade manager says why. The
// trader's EXIT then cancels the queued reversal and is itself refused while the exit is unknown; its
// line does not promise that it goes later. Once the exit is found filled, the position is flat and
// nothing more goes out.
TEST_F(BookEdges, NothingNewGoesOutWhileAnExitsFateIsUnknown) {
    filledPosition(kBuy);
    bridge.hasOrderBook = true;
    bridge.unreadableBooks = 10;
    bridge.lostAnswers = 1;
    const std::int32_t exit = exitOf(kSell);
    const std::int32_t reversal = entry(0, kSell);
    pass();
    EXPECT_EQ(status(exit), OrderStatuses::Unknown);
    EXPECT_EQ(status(reversal), OrderStatuses::Pending);
    EXPECT_EQ(bridge.placed.size(), 2u);  // the entry and the exit; never the reversal
    EXPECT_EQ(e().UnknownOrders, 1);
    EXPECT_EQ(pipeline.OrderInitiation(scrips[0], kSell, OrderKinds::Exit, OrderInitiators::Customer), 0);
    EXPECT_EQ(status(reversal), OrderStatuses::Canceled);
    EXPECT_EQ(linesWith(QStringLiteral("Request to SELL NIFTY26JANFUT was not sent: whether the broker has the order "
                                       "SELL 50 is unknown; nothing is sent for it, and nothing new goes out for "
                                       "NIFTY26JANFUT until that order is settled.")),
              1);

    // The book can be read again: the exit is found, filled.
    bridge.unreadableBooks = 0;
    bridge.statuses = {Echo("COMPLETE", "50", "200")};
    pass();
    EXPECT_EQ(status(exit), OrderStatuses::Complete);
    pass();
    pass();
    EXPECT_EQ(bridge.placed.size(), 2u);
    EXPECT_EQ(programHolds(), 0);
    EXPECT_EQ(programHolds(), brokerHolds());
}

// The square-off meets an exit whose fate is unknown: it sends nothing on a guess and says in red
// which position may be left open, once.
TEST_F(BookEdges, TheSquareOffNamesAPositionWhoseExitIsUnknown) {
    filledPosition(kBuy);
    bridge.hasOrderBook = true;
    bridge.unreadableBooks = 100;
    bridge.lostAnswers = 1;
    const std::int32_t exit = exitOf(kSell);
    pass();
    ASSERT_EQ(status(exit), OrderStatuses::Unknown);
    w.setServerTime(15, 25, 0);
    for (int second = 0; second < 3; ++second) {
        MdlTradeManager::SquareOffExchange(w.services, pipeline, w.serverClock.ServerClock(), QStringLiteral("NFO"));
        pass();
    }
    EXPECT_EQ(linesWith(QStringLiteral("Position left open at the broker after the square-off: BUY NIFTY26JANFUT 50 as "
                                       "this system last read it; the fate of the order SELL NIFTY26JANFUT 50 at the "
                                       "broker is unknown, and it may have changed that position: an order of it is "
                                       "unknown at the broker")),
              1);
    EXPECT_EQ(bridge.placed.size(), 2u);  // the entry and the exit, never a second exit
}

// The trader's BUY loses its answer while the broker's order book cannot be read, and the broker
// fills it. Through the square-off the book stays unreadable; in the robot's last tick before the
// close the order pass's read of it fails once more, and the next tick comes only after the close.
// The square-off reads the book again before it decides: it finds the fill, and its exit reaches the
// broker in that tick, so the broker ends flat. Left to the pass, the fill is found after the close
// and the broker keeps the position.
TEST_F(BookEdges, TheSquareOffReadsTheBookForAnOrderOfUnknownFateBeforeItDecides) {
    const std::unique_ptr<RobotTimer> robot = robotSquaringOffAt1525();
    RobotTimer& timer = *robot;
    const auto tickAt = [&](int h, int m, int s) {
        w.setServerTime(h, m, s);
        timer.Timer();
    };
    bridge.hasOrderBook = true;
    bridge.lostAnswers = 1;
    bridge.unreadableBooks = 1000;
    const std::int32_t buy = pipeline.OrderInitiation(scrips[0], kBuy, OrderKinds::Entry, OrderInitiators::Customer);
    ASSERT_NE(buy, 0);
    tickAt(15, 20, 0);
    ASSERT_EQ(status(buy), OrderStatuses::Unknown);
    ASSERT_EQ(bridge.taken.size(), 1u);  // the broker has it, filled
    for (int m = 25; m <= 29; ++m) tickAt(15, m, 0);
    ASSERT_EQ(status(buy), OrderStatuses::Unknown);
    ASSERT_EQ(bridge.placed.size(), 1u) << "an exit went on a guess";

    bridge.unreadableBooks = 1;  // the pass's read in the last tick before the close
    bridge.statuses = {Echo("COMPLETE", "50", "200")};
    tickAt(15, 29, 40);
    tickAt(15, 30, 10);
    tickAt(15, 30, 40);
    EXPECT_EQ(status(buy), OrderStatuses::Complete);
    EXPECT_EQ(brokerHolds(), 0) << "the square-off left the found fill at the broker";
    EXPECT_EQ(programHolds(), brokerHolds());
    ASSERT_EQ(bridge.placed.size(), 2u);
    EXPECT_EQ(bridge.placed[1].Side, kSell);
    EXPECT_EQ(bridge.placed[1].Quantity, 50);
    EXPECT_EQ(linesWith(QStringLiteral("Position left open at the broker after the square-off: BUY")), 0);
}

// The square-off's exit is made in one tick of the robot's timer and sent in the order pass of the
// next, which a busy program runs late: here forty seconds after the fourth exit was made. The broker
// refuses every exit at its placement; after the third, the exits reach it a minute apart or more
// (counted from when the fourth was made, the fifth reached the broker 21 s after it).
TEST_F(BookEdges, TheSquareOffsExitsReachTheBrokerAMinuteApartHoweverLateThePassSendsThem) {
    const std::unique_ptr<RobotTimer> robot = robotSquaringOffAt1525();
    RobotTimer& timer = *robot;
    filledPosition(kBuy);
    bridge.acceptOrders = false;
    std::vector<QTime> reached;  // when each exit reached the broker
    bool heldUp = false;
    for (QTime at(15, 25, 0); at < QTime(15, 28, 30);) {
        const std::size_t placedBefore = bridge.placed.size();
        const std::int32_t madeBefore = pipeline.Requests().requestUpperBound();
        w.setServerTime(at.hour(), at.minute(), at.second());
        timer.Timer();
        if (bridge.placed.size() > placedBefore) reached.push_back(at);
        const bool madeAfterRefusals =
            pipeline.Requests().requestUpperBound() > madeBefore && e().SquareOffRefused.Count >= 3;
        at = at.addSecs(madeAfterRefusals && !heldUp ? 40 : 1);
        heldUp = heldUp || madeAfterRefusals;
    }
    ASSERT_TRUE(heldUp);
    ASSERT_GE(reached.size(), 5u);
    for (std::size_t i = 3; i < reached.size(); ++i)
        EXPECT_GE(reached[i - 1].secsTo(reached[i]), 60) << "exit " << i + 1 << " at " << reached[i].toString().toStdString();
    EXPECT_EQ(programHolds(), 50);
    EXPECT_EQ(programHolds(), brokerHolds());
}

// The lost placement's lookup takes only the order that is this request's: its own tag, exact
// quantity, product, a record the broker did not refuse, no order another request follows. An
// error answer of the book is unknown, never "not there".
TEST_F(BookEdges, ALostPlacementIsMatchedStrictly) {
    OrderRequest r;
    r.PlacedRemarks = QStringLiteral("Z261214100000123-7");
    r.Exchange = QStringLiteral("NFO");
    r.TradingSymbolApi = QStringLiteral("NIFTY26JANFUT");
    r.BuySell = QStringLiteral("BUY");
    r.Quantity = 50;
    r.ProductType = QStringLiteral("NRML");
    r.OrderStamp = 20261214100500;
    BrokerBookOrder mine;
    mine.OrderNo = QStringLiteral("2001");
    mine.Remarks = r.PlacedRemarks;
    mine.Exchange = r.Exchange;
    mine.TradingSymbol = r.TradingSymbolApi;
    mine.Side = r.BuySell;
    mine.Quantity = 50;
    mine.Product = r.ProductType;
    mine.Status = QStringLiteral("COMPLETE");
    mine.PlacedAt = QDateTime(QDate(2026, 12, 14), QTime(10, 5, 1));
    struct Case {
        const char* name;
        std::function<void(BrokerBookOrder&)> change;
        bool heldElsewhere;
        PlacementLookup outcome;
    };
    const Case cases[] = {
        {"its own record", [](BrokerBookOrder&) {}, false, PlacementLookup::Found},
        {"the morning's order of another run", [](BrokerBookOrder& o) { o.Remarks = QStringLiteral("Z261214091500456-7"); }, false, PlacementLookup::NotFound},
        {"placed before the request", [](BrokerBookOrder& o) { o.PlacedAt = QDateTime(QDate(2026, 12, 14), QTime(9, 30)); }, false, PlacementLookup::NotFound},
        // The book cannot say: the record may be the order.
        {"quantity 49.5 read as no whole number", [](BrokerBookOrder& o) { o.Quantity.reset(); }, false, PlacementLookup::Unknown},
        {"another quantity", [](BrokerBookOrder& o) { o.Quantity = 51; }, false, PlacementLookup::NotFound},
        {"another product", [](BrokerBookOrder& o) { o.Product = QStringLiteral("MIS"); }, false, PlacementLookup::NotFound},
        {"refused by the broker", [](BrokerBookOrder& o) { o.Refused = true; }, false, PlacementLookup::NotFound},
        {"followed by another request", [](BrokerBookOrder&) {}, true, PlacementLookup::NotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BrokerBookOrder o = mine;
        c.change(o);
        const std::vector<BrokerBookOrder> book{o};
        const PlacementMatch match = MatchPlacement(r, book, [&](double) { return c.heldElsewhere; });
        EXPECT_EQ(match.outcome, c.outcome);
        EXPECT_EQ(match.record != nullptr, c.outcome == PlacementLookup::Found);
    }
    // A request without its tag cannot be told from another of its kind, even in a book that holds it.
    OrderRequest untagged = r;
    untagged.PlacedRemarks.clear();
    BrokerBookOrder bare = mine;
    bare.Remarks.clear();
    EXPECT_EQ(MatchPlacement(untagged, {bare}, [](double) { return false; }).outcome, PlacementLookup::Unknown);

    // Through the pipeline: a book that answers with an error says nothing.
    bridge.hasOrderBook = true;
    bridge.unreadableBooks = 1;
    bridge.lostAnswers = 1;
    const std::int32_t n = entry();
    pass();
    EXPECT_EQ(status(n), OrderStatuses::Unknown);
    EXPECT_EQ(linesWith(QStringLiteral("not found at the broker")), 0);

    // A book that holds no orders of the request's exchange (a broker's equity book and a
    // commodity order) cannot say the order is not there, though it reads well and lacks it.
    bridge.exchangeNotInBook = request(n).Exchange;
    bridge.taken.clear();
    const std::int32_t lookupsBefore = bridge.lookups;
    pass();
    EXPECT_EQ(status(n), OrderStatuses::Unknown);
    EXPECT_EQ(bridge.lookups, lookupsBefore);
    EXPECT_EQ(bridge.placed.size(), 1u);
}

// Tags are unique across runs: two pipelines made at different times never give one tag twice.
TEST_F(BookEdges, EveryRunTagsItsPlacementsApart) {
    entry();
    bridge.statuses = {Echo("COMPLETE", "50", "200")};
    pass();
    w.clock.advance(std::chrono::seconds(1));
    OrderPipeline later{w.services};
    later.Broker().SetBridge(BrokerIds::Zebu, &bridge);
    later.Broker().Session() = pipeline.Broker().Session();
    later.Identity() = pipeline.Identity();
    pipeline.Broker().SetBridge(BrokerIds::Zebu, nullptr);
    later.OrderInitiation(scrips[1], kBuy, OrderKinds::Entry, OrderInitiators::System);
    bridge.statuses = {Echo("COMPLETE", "50", "200")};
    later.PendingOrderExecute(PendingModes::Live);
    later.Broker().SetBridge(BrokerIds::Zebu, nullptr);
    pipeline.Broker().SetBridge(BrokerIds::Zebu, &bridge);
    ASSERT_EQ(bridge.placed.size(), 2u);
    EXPECT_NE(bridge.placed[0].Remarks, bridge.placed[1].Remarks);
    EXPECT_TRUE(bridge.placed[0].Remarks.startsWith(QStringLiteral("Z")));
}

// The broker says the session expired: the placement is not sent again twenty times; sending stops,
// the handler disconnects the account, the trader reads the broker's words in red.
TEST_F(BookEdges, AnExpiredSessionStopsSendingAndDisconnects) {
    filledPosition(kBuy);
    int disconnects = 0;
    pipeline.SetSessionExpiredHandler([&] {
        ++disconnects;
        disconnect();
    });
    bridge.expiredSessionCalls = 1;
    const std::int32_t exit = exitOf(kSell);
    entry(1);
    pass();
    EXPECT_EQ(disconnects, 1);
    EXPECT_EQ(status(exit), OrderStatuses::Rejected);
    EXPECT_EQ(bridge.placed.size(), 2u);  // the first entry and the exit: the second scrip's never went
    EXPECT_EQ(linesWith(QStringLiteral("The broker's session has expired: no order is sent")), 1);
    EXPECT_EQ(e().FailedRequestCount, 0);
    EXPECT_EQ(e().NetQty, 50);
    EXPECT_TRUE(PositionLeftAtBroker(w.state, e()));
    for (int i = 0; i < 5; ++i) pass();
    EXPECT_EQ(bridge.placed.size(), 2u);
}

// An order working at the broker when its session expires: after the disconnect it is not read
// with the dead session (each read would only be refused again); after the next connect it is read
// and its fill booked.
TEST_F(BookEdges, AnOrderHeldWhenTheSessionExpiresIsReadAgainAfterTheNextConnect) {
    pipeline.SetSessionExpiredHandler([&] { disconnect(); });
    const std::int32_t n = heldEntry();
    bridge.expiredSessionCalls = 1;
    pass();
    ASSERT_FALSE(w.state.LiveTradingInForce());
    const std::size_t reads = bridge.statusReads.size();
    for (int second = 0; second < 5; ++second) pass();
    EXPECT_EQ(bridge.statusReads.size(), reads);
    // No read can follow it now: its fate is unknown, and the trader hears so in red, never that it
    // is followed.
    EXPECT_EQ(status(n), OrderStatuses::Unknown);
    EXPECT_EQ(linesWith(QStringLiteral(") can no longer be followed: the broker's session has expired")), 1);
    EXPECT_EQ(linesWith(QStringLiteral("It is followed until its final status")), 0);

    connect();
    pipeline.BrokerAccountConnected();
    bridge.statuses = {Echo("COMPLETE", "50", "200")};
    pass();
    EXPECT_EQ(status(n), OrderStatuses::Complete);
    EXPECT_EQ(e().NetQty, 50);
}

// The square-off at the stop time: a reversal's exit and entry both part filled and working. Every
// working order is cancelled (its part booked), then one exit of what the broker holds goes; the
// square-off's own cancels stop nothing. The broker ends flat.
TEST_F(BookEdges, TheSquareOffSettlesEveryWorkingOrderThenExitsWhatTheBrokerHolds) {
    filledPosition(kBuy);
    bridge.canCancel = true;
    const std::int32_t exit = exitOf(kSell);
    const std::int32_t reversal = entry(0, kSell);
    bridge.statuses = {Echo("OPEN", "18", "200"), Echo("OPEN", "15", "200")};
    pass();
    ASSERT_EQ(status(exit), OrderStatuses::Process);
    ASSERT_EQ(status(reversal), OrderStatuses::Process);
    // 50 - 18 - 15: the book holds 17 long.
    EXPECT_EQ(programHolds(), 17);
    bridge.bookStatus[BrokerOrderNoText(request(exit).BrokerOrderNo)] = {QStringLiteral("OPEN"), 18};
    bridge.bookStatus[BrokerOrderNoText(request(reversal).BrokerOrderNo)] = {QStringLiteral("OPEN"), 15};

    w.setServerTime(15, 25, 0);
    bridge.statuses = {Echo("CANCELED", "18", "200"), Echo("CANCELED", "15", "200")};
    MdlTradeManager::SquareOffExchange(w.services, pipeline, w.serverClock.ServerClock(), QStringLiteral("NFO"));
    EXPECT_EQ(status(exit), OrderStatuses::Canceled);
    EXPECT_EQ(status(reversal), OrderStatuses::Canceled);
    bridge.bookStatus[BrokerOrderNoText(request(exit).BrokerOrderNo)] = {QStringLiteral("CANCELED"), 18};
    bridge.bookStatus[BrokerOrderNoText(request(reversal).BrokerOrderNo)] = {QStringLiteral("CANCELED"), 15};
    EXPECT_NE(e().StopCode, StopCodes::FailedRequests);
    EXPECT_EQ(programHolds(), 17);
    EXPECT_EQ(brokerHolds(), 17);

    // The one exit, of 17, is queued; a later round of the square-off leaves it to work.
    MdlTradeManager::SquareOffExchange(w.services, pipeline, w.serverClock.ServerClock(), QStringLiteral("NFO"));
    bridge.statuses = {Echo("COMPLETE", "17", "199")};
    pass();
    ASSERT_EQ(bridge.placed.back().Quantity, 17);
    EXPECT_EQ(bridge.placed.back().Side, kSell);
    EXPECT_EQ(programHolds(), 0);
    EXPECT_EQ(brokerHolds(), 0);
}

// The market leaves the square-off's exits working: the square-off replaces them while the market is
// open, but once it has closed no order can fill. Nothing more is sent, what still works is cancelled,
// and the trader reads in red which position is left open at the broker and why. Where the exit's
// cancel as stale was refused before the close ("ORA:Order is being modified"), it still worked at the
// close, and only the close's cancel ended it: it missed its fill at the close, and was not cancelled
// while the market was open.
struct WorkingAtTheClose {
    const char* name;
    bool staleCancelRefused;
};

void PrintTo(const WorkingAtTheClose& c, std::ostream* os) { *os << c.name; }

class ExitWorkingAtTheClose : public BookEdges, public ::testing::WithParamInterface<WorkingAtTheClose> {};

TEST_P(ExitWorkingAtTheClose, TheSquareOffStopsAndNamesThePositionLeftOpen) {
    w.settingsStore.LoadMarketTimes();  // the NSE's close at 15:30
    filledPosition(kBuy);
    bridge.canCancel = true;
    const auto squareOff = [&] {
        MdlTradeManager::SquareOffExchange(w.services, pipeline, w.serverClock.ServerClock(), QStringLiteral("NFO"));
    };
    w.setServerTime(15, 28, 50);
    squareOff();
    bridge.statuses = {Echo("OPEN")};
    pass();
    const std::int32_t exit = pipeline.Requests().requestUpperBound();
    ASSERT_EQ(status(exit), OrderStatuses::Process);
    if (GetParam().staleCancelRefused) {
        bridge.cancelAnswer = CancelOutcome::Failed;
        w.setServerTime(15, 29, 55);
        squareOff();
        bridge.statuses = {Echo("OPEN")};
        pass();
        ASSERT_EQ(status(exit), OrderStatuses::Process);
        ASSERT_EQ(bridge.cancels.size(), 1u);
        bridge.cancelAnswer = CancelOutcome::Cancelled;
    }
    const std::size_t sent = bridge.placed.size();

    w.setServerTime(15, 30, 5);
    bridge.statuses = {Echo("CANCELED", "0")};
    squareOff();
    EXPECT_EQ(status(exit), OrderStatuses::Canceled);
    for (int i = 0; i < 3; ++i) {
        pass();
        squareOff();
    }
    EXPECT_EQ(bridge.placed.size(), sent);
    EXPECT_EQ(programHolds(), 50);
    EXPECT_EQ(linesWith(QStringLiteral("Position left open at the broker after the square-off: BUY NIFTY26JANFUT 50: "
                                       "the market closed before its exit filled; close it with the broker")),
              1);
    EXPECT_EQ(linesWith(QStringLiteral("was cancelled")), 0);
}

INSTANTIATE_TEST_SUITE_P(BookEdges, ExitWorkingAtTheClose,
                         ::testing::Values(WorkingAtTheClose{"LeftWorking", false},
                                           WorkingAtTheClose{"StaleCancelRefused", true}),
                         [](const ::testing::TestParamInfo<WorkingAtTheClose>& info) {
                             return std::string(info.param.name);
                         });

// The broker cancels the square-off's exit on its own, seconds before the close, and this system
// reads it so while the market is open. No exit worked at the close, whether the square-off's next
// round made the next exit before the close (which cannot go before it) or came only after it: the
// line says the last one was cancelled, not that the market closed before it filled.
struct CancelledByTheBroker {
    const char* name;
    bool nextRoundBeforeTheClose;
};

void PrintTo(const CancelledByTheBroker& c, std::ostream* os) { *os << c.name; }

class ExitCancelledByTheBroker : public BookEdges, public ::testing::WithParamInterface<CancelledByTheBroker> {};

TEST_P(ExitCancelledByTheBroker, BeforeTheCloseIsNotSaidToHaveWorkedAtIt) {
    w.settingsStore.LoadMarketTimes();  // the NSE's close at 15:30
    filledPosition(kBuy);
    const auto squareOff = [&] {
        MdlTradeManager::SquareOffExchange(w.services, pipeline, w.serverClock.ServerClock(), QStringLiteral("NFO"));
    };
    w.setServerTime(15, 29, 40);
    squareOff();
    bridge.statuses = {Echo("OPEN")};
    pass();
    const std::int32_t exit = pipeline.Requests().requestUpperBound();
    ASSERT_EQ(status(exit), OrderStatuses::Process);
    const std::size_t sent = bridge.placed.size();

    w.setServerTime(15, 29, 58);
    bridge.statuses = {Echo("CANCELED", "0")};
    pass();
    ASSERT_EQ(status(exit), OrderStatuses::Canceled);
    if (GetParam().nextRoundBeforeTheClose) {
        squareOff();
        ASSERT_GT(pipeline.Requests().requestUpperBound(), exit) << "no exit queued after the broker's cancel";
    }

    w.setServerTime(15, 30, 1);
    for (int i = 0; i < 3; ++i) {
        pass();
        squareOff();
    }
    EXPECT_EQ(bridge.placed.size(), sent);
    EXPECT_EQ(programHolds(), 50);
    EXPECT_EQ(linesWith(QStringLiteral("Position left open at the broker after the square-off: BUY NIFTY26JANFUT 50: "
                                       "the market closed after its last exit worked unfilled at the broker and was "
                                       "cancelled; close it with the broker")),
              1);
    EXPECT_EQ(linesWith(QStringLiteral("closed before its exit filled")), 0);
}

INSTANTIATE_TEST_SUITE_P(BookEdges, ExitCancelledByTheBroker,
                         ::testing::Values(CancelledByTheBroker{"NextExitMadeBeforeTheClose", true},
                                           CancelledByTheBroker{"NextRoundOnlyAfterTheClose", false}),
                         [](const ::testing::TestParamInfo<CancelledByTheBroker>& info) {
                             return std::string(info.param.name);
                         });

// The square-off's exit is queued two seconds before the close and the next order pass runs only after
// it: the exchange would refuse it, so it is not sent, and the line at the close says that the exit
// never reached the broker. The trader's own order after the close is the trader's call.
TEST_F(BookEdges, AnExitQueuedBeforeTheCloseIsNotSentAfterIt) {
    w.settingsStore.LoadMarketTimes();  // the NSE's close at 15:30
    filledPosition(kBuy);
    const std::size_t sent = bridge.placed.size();
    const auto squareOff = [&] {
        MdlTradeManager::SquareOffExchange(w.services, pipeline, w.serverClock.ServerClock(), QStringLiteral("NFO"));
    };
    w.setServerTime(15, 29, 58);
    squareOff();
    const std::int32_t exit = pipeline.Requests().requestUpperBound();
    ASSERT_EQ(status(exit), OrderStatuses::Pending);

    w.setServerTime(15, 30, 1);
    pass();
    squareOff();
    pass();
    EXPECT_EQ(bridge.placed.size(), sent);
    EXPECT_EQ(status(exit), OrderStatuses::Canceled);
    EXPECT_EQ(programHolds(), 50);
    EXPECT_EQ(linesWith(QStringLiteral("Position left open at the broker after the square-off: BUY NIFTY26JANFUT 50: "
                                       "the market closed before its exit could be sent (its exit was queued and "
                                       "never reached the broker); close it with the broker.")),
              1);

    const std::int32_t traders = pipeline.OrderInitiation(scrips[0], kSell, OrderKinds::Exit, OrderInitiators::Customer);
    ASSERT_NE(traders, 0);
    bridge.statuses = {Echo("OPEN")};
    pass();
    EXPECT_EQ(bridge.placed.size(), sent + 1);
}

// The square-off's exit loses its answer and is found not placed some thirty seconds later; the
// trader's EXIT, clicked while that exit was on its way, goes only then. Either the broker takes it and
// refuses it after the close, or it is held back by the broker's request limit until the close. The
// line at the close says what became of that exit (refused, and why; never sent, while an order of the
// position still worked), never that no exit could be sent, nor that an order of unknown fate held
// it back once that order was found not placed.
struct TradersExitCase {
    const char* what;
    bool rateLimited;      // the broker's request limit holds the trader's EXIT back until the close
    const char* expected;  // the close's reason
};

void PrintTo(const TradersExitCase& c, std::ostream* os) { *os << c.what; }

class TradersExitAtTheClose : public BookEdges, public ::testing::WithParamInterface<TradersExitCase> {};

TEST_P(TradersExitAtTheClose, TheCloseSaysWhatBecameOfItAfterTheSquareOffsExitWasNotPlaced) {
    const TradersExitCase& c = GetParam();
    w.settingsStore.LoadMarketTimes();  // the NSE's close at 15:30
    filledPosition(kBuy);
    bridge.hasOrderBook = true;
    bridge.canCancel = true;
    const auto squareOff = [&] {
        MdlTradeManager::SquareOffExchange(w.services, pipeline, w.serverClock.ServerClock(), QStringLiteral("NFO"));
    };
    w.setServerTime(15, 28, 0);
    squareOff();
    const std::int32_t exit = pipeline.Requests().requestUpperBound();
    bridge.lostAnswers = 1;
    bridge.takeLost = false;
    // The trader clicks once, in the first wait: the hook stays set while it runs (clearing the
    // std::function it runs in would free the captures it goes on to use).
    std::int32_t traders = 0;
    bool clicked = false;
    bridge.whileWaiting = [&] {
        if (clicked) return;
        clicked = true;
        traders = pipeline.OrderInitiation(scrips[0], kSell, OrderKinds::Exit, OrderInitiators::Customer);
    };
    pass();
    ASSERT_NE(traders, 0);
    ASSERT_EQ(status(exit), OrderStatuses::Unknown);
    bridge.statuses = {Echo("OPEN")};
    if (c.rateLimited) bridge.rateLimitedOrders = 1000;
    for (int i = 0; i < 60 && status(exit) != OrderStatuses::Failure; ++i) {
        squareOff();
        pass();
    }
    ASSERT_EQ(linesWith(QStringLiteral("Not at the broker: the order SELL NIFTY26JANFUT 50")), 1);
    squareOff();
    pass();
    ASSERT_EQ(status(traders), c.rateLimited ? OrderStatuses::Pending : OrderStatuses::Process);

    w.setServerTime(15, 30, 5);
    StatusAnswer refused = Echo("REJECTED");
    refused.rejectReason = QStringLiteral("RMS:Margin Exceeds");
    bridge.cancelAnswer = CancelOutcome::Failed;
    bridge.statuses = {refused, refused};
    if (request(traders).BrokerOrderNo != 0)
        bridge.bookStatus[BrokerOrderNoText(request(traders).BrokerOrderNo)] = {QStringLiteral("REJECTED"), 0};
    for (int i = 0; i < 3; ++i) {
        squareOff();
        pass();
    }
    EXPECT_EQ(programHolds(), 50);
    EXPECT_EQ(brokerHolds(), 50);
    EXPECT_EQ(linesWith(QStringLiteral("Position left open at the broker after the square-off: BUY NIFTY26JANFUT 50: ") +
                        QString::fromUtf8(c.expected)),
              1)
        << w.eventLog.lines.back().text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    BookEdges, TradersExitAtTheClose,
    ::testing::Values(
        TradersExitCase{"RefusedAfterTheClose", false,
                        "the market closed after the broker refused its exit (RMS:Margin Exceeds); close it with the broker."},
        TradersExitCase{"HeldBackUntilTheClose", true,
                        "the market closed before its exit could be sent (an order of it still worked); close it with the "
                        "broker."}),
    [](const ::testing::TestParamInfo<TradersExitCase>& info) { return std::string(info.param.what); });

// Started again during the square-off, the program reads the broker's book of the day only just
// before the close: the morning's BUY 50, and a SELL of 50 that filled 25 and was cancelled then. No
// exit goes before the close. The SELL taken in is the earlier run's, not an exit the square-off saw
// at the broker: the line at the close says the exit could not be sent, never that it did not fill.
TEST_F(BookEdges, AnOrderTakenInDuringTheSquareOffIsNotTakenForItsExit) {
    w.settingsStore.LoadMarketTimes();  // the NSE's close at 15:30
    bridge.hasOrderBook = true;
    const auto squareOff = [&] {
        MdlTradeManager::SquareOffExchange(w.services, pipeline, w.serverClock.ServerClock(), QStringLiteral("NFO"));
    };
    w.setServerTime(15, 25, 0);
    squareOff();
    BrokerBookOrder morning = morningOrder(kBuy, 198, QStringLiteral("091400000-3"));
    BrokerBookOrder rest = morningOrder(kSell, 199, QStringLiteral("091400000-4"));
    rest.OrderNo = QStringLiteral("7002");
    rest.Status = QStringLiteral("CANCELED");
    rest.FilledQty = 25;
    bridge.otherBookOrders = {morning, rest};
    w.setServerTime(15, 29, 59);
    pipeline.TakeInBrokerOrdersOfTheDay();
    ASSERT_EQ(programHolds(), 25);

    w.setServerTime(15, 30, 5);
    squareOff();
    pass();
    squareOff();
    EXPECT_EQ(linesWith(QStringLiteral("exit filled")), 0);
    EXPECT_EQ(linesWith(QStringLiteral("Position left open at the broker after the square-off: BUY NIFTY26JANFUT 25: "
                                       "the market closed before its exit could be sent")),
              1);
}

// The square-off's exit works unfilled a minute and is cancelled here as stale five seconds before the
// close; the broker's record reads it cancelled only after the close, so no other exit went. The only
// exit the broker took did not miss its fill at the close: it was cancelled while the market was
// open, and the line at the close says so, never that the market closed before its exit filled.
TEST_F(BookEdges, AnExitCancelledAsStaleBeforeTheCloseIsNotSaidToHaveMissedItsFill) {
    w.settingsStore.LoadMarketTimes();  // the NSE's close at 15:30
    filledPosition(kBuy);
    bridge.canCancel = true;
    const auto squareOff = [&] {
        MdlTradeManager::SquareOffExchange(w.services, pipeline, w.serverClock.ServerClock(), QStringLiteral("NFO"));
    };
    w.setServerTime(15, 28, 50);
    squareOff();
    bridge.statuses = {Echo("OPEN")};
    pass();
    const std::int32_t exit = pipeline.Requests().requestUpperBound();
    ASSERT_EQ(status(exit), OrderStatuses::Process);

    // The cancel is taken; the broker's record still reads it open, so no other exit goes yet.
    w.setServerTime(15, 29, 55);
    bridge.statuses = {Echo("OPEN")};
    squareOff();
    const std::size_t sent = bridge.placed.size();
    ASSERT_EQ(status(exit), OrderStatuses::Process);

    // Read cancelled after the close.
    w.setServerTime(15, 30, 5);
    bridge.statuses = {Echo("CANCELED", "0")};
    pass();
    ASSERT_EQ(status(exit), OrderStatuses::Canceled);
    for (int i = 0; i < 3; ++i) {
        pass();
        squareOff();
    }
    ASSERT_EQ(bridge.placed.size(), sent);
    EXPECT_EQ(programHolds(), 50);
    EXPECT_EQ(linesWith(QStringLiteral("Position left open at the broker after the square-off: BUY NIFTY26JANFUT 50: "
                                       "the market closed after its last exit worked unfilled at the broker and "
                                       "was cancelled; close it with the broker.")),
              1);
    EXPECT_EQ(linesWith(QStringLiteral("exit filled")), 0);
}

// The square-off's exit works unfilled a minute; its cancel as stale, refused once, is asked again in
// the last second before the close and taken, the broker's answer coming only after the close. The
// broker cancelled the exit while the market was open: the line at the close says so, never that the
// market closed before its exit filled.
TEST_F(BookEdges, AStaleCancelAskedBeforeTheCloseAndAnsweredAfterItIsSaidToHaveCancelledTheExit) {
    const std::int32_t exit = squareOffExitWorksFrom(QTime(15, 28, 0));
    ASSERT_EQ(status(exit), OrderStatuses::Process);
    bridge.cancelAnswer = CancelOutcome::Failed;
    w.setServerTime(15, 29, 10);
    squareOff();
    ASSERT_EQ(status(exit), OrderStatuses::Process);

    bridge.cancelAnswer = CancelOutcome::Cancelled;
    bridge.statuses = {Echo("CANCELED", "0")};
    bridge.whileCancelWaits = [&] { w.setServerTime(15, 30, 1); };
    w.setServerTime(15, 29, 59);
    squareOff();
    bridge.whileCancelWaits = nullptr;
    for (int i = 0; i < 3; ++i) {
        pass();
        squareOff();
    }
    ASSERT_EQ(status(exit), OrderStatuses::Canceled);
    EXPECT_EQ(programHolds(), 50);
    EXPECT_EQ(linesWith(QStringLiteral("Position left open at the broker after the square-off: BUY NIFTY26JANFUT 50: "
                                       "the market closed after its last exit worked unfilled at the broker and "
                                       "was cancelled; close it with the broker.")),
              1)
        << w.eventLog.lines.back().text.toStdString();
    EXPECT_EQ(linesWith(QStringLiteral("exit filled")), 0);
}

// The square-off's exit works unfilled a minute; its cancel as stale is refused by the broker ("ORA:Order
// is being modified"), again and again, and the exit works on to the close, after which the close's
// cancel is taken. It had not filled when the market closed: the line at the close says so, never that
// it was cancelled while the market was open.
TEST_F(BookEdges, AnExitWhoseStaleCancelTheBrokerRefusedIsSaidNotToHaveFilledByTheClose) {
    const std::int32_t exit = squareOffExitWorksFrom(QTime(15, 28, 0));
    ASSERT_EQ(status(exit), OrderStatuses::Process);

    bridge.cancelAnswer = CancelOutcome::Failed;
    for (const int second : {10, 40}) {
        w.setServerTime(15, 29, second);
        squareOff();
    }
    ASSERT_FALSE(bridge.cancels.isEmpty());
    ASSERT_EQ(status(exit), OrderStatuses::Process);

    // The close's cancel is taken.
    w.setServerTime(15, 30, 5);
    bridge.cancelAnswer = CancelOutcome::Cancelled;
    bridge.statuses = {Echo("CANCELED", "0")};
    for (int i = 0; i < 3; ++i) {
        squareOff();
        pass();
    }
    ASSERT_EQ(status(exit), OrderStatuses::Canceled);
    EXPECT_EQ(programHolds(), 50);
    EXPECT_EQ(linesWith(QStringLiteral("Position left open at the broker after the square-off: BUY NIFTY26JANFUT 50: "
                                       "the market closed before its exit filled; close it with the broker.")),
              1);
    EXPECT_EQ(linesWith(QStringLiteral("was cancelled")), 0);
}

// The square-off's exit works unfilled at the broker; the trader's "Cancel Pending Order" cancels it
// at 15:28:30, while the market is open, and the broker's book can no longer be read, so the square-off
// sends no other exit before the close. The exit the broker took was cancelled while the market was
// open: the line at the close says so, never that the market closed before it filled. A cancel the
// trader asks only after the close finds it working then, and the line says it had not filled.
struct TradersCancelCase {
    const char* what;
    QTime cancelled;
    const char* why;  // the close's reason
};

void PrintTo(const TradersCancelCase& c, std::ostream* os) { *os << c.what; }

class TradersCancelOfTheSquareOffsExit : public BookEdges, public ::testing::WithParamInterface<TradersCancelCase> {};

TEST_P(TradersCancelOfTheSquareOffsExit, TheCloseSaysWhetherTheExitWasCancelledBeforeIt) {
    const TradersCancelCase& c = GetParam();
    const std::int32_t exit = squareOffExitWorksFrom(QTime(15, 28, 0));
    bridge.hasOrderBook = true;
    bridge.unreadableBooks = 1000;
    w.setServerTime(c.cancelled.hour(), c.cancelled.minute(), c.cancelled.second());
    bridge.statuses = {Echo("CANCELED", "0")};
    pipeline.GetCancelAllPendingOrder(0, QString());
    ASSERT_EQ(status(exit), OrderStatuses::Canceled);
    const std::size_t sent = bridge.placed.size();
    for (const QTime at : {QTime(15, 29, 0), QTime(15, 29, 40), QTime(15, 30, 5), QTime(15, 30, 20)}) {
        w.setServerTime(at.hour(), at.minute(), at.second());
        squareOff();
        pass();
    }
    ASSERT_EQ(bridge.placed.size(), sent);
    EXPECT_EQ(programHolds(), 50);
    EXPECT_EQ(linesWith(QStringLiteral("Position left open at the broker after the square-off: BUY NIFTY26JANFUT 50: ") +
                        QString::fromUtf8(c.why)),
              1)
        << squareOffLines();
}

INSTANTIATE_TEST_SUITE_P(
    BookEdges, TradersCancelOfTheSquareOffsExit,
    ::testing::Values(TradersCancelCase{"BeforeTheClose", QTime(15, 28, 30),
                                        "the market closed after its last exit worked unfilled at the broker and was "
                                        "cancelled; close it with the broker."},
                      TradersCancelCase{"AfterTheClose", QTime(15, 30, 2),
                                        "the market closed before its exit filled; close it with the broker."}),
    [](const ::testing::TestParamInfo<TradersCancelCase>& info) { return std::string(info.param.what); });

// The square-off's exit made at 15:27:00 is held up on its way to the broker, which takes it only at
// 15:27:50 or later: refused once for the broker's request limit, or its placement's answer awaited
// past its minute while the square-off runs again (the wait lets the program's other events run).
// Either way it has worked at the broker a quarter of a minute at most at 15:28:05 and is left to
// work; it is cancelled as stale once it has worked there a minute. (Counted from its making, it was cancelled in the moment
// the broker took it.)
struct HeldUpCase {
    const char* what;
    bool rateLimited;  // else its placement's answer is awaited past its minute
};

void PrintTo(const HeldUpCase& c, std::ostream* os) { *os << c.what; }

class ExitHeldUpOnItsWay : public BookEdges, public ::testing::WithParamInterface<HeldUpCase> {};

TEST_P(ExitHeldUpOnItsWay, WorksAMinuteFromWhenTheBrokerTookIt) {
    w.settingsStore.LoadMarketTimes();  // the NSE's close at 15:30
    filledPosition(kBuy);
    bridge.canCancel = true;
    w.setServerTime(15, 27, 0);
    squareOff();
    const std::int32_t exit = pipeline.Requests().requestUpperBound();
    bool waited = false;  // outlives the branch: the bridge calls back during the pass below
    if (GetParam().rateLimited) {
        bridge.rateLimitedOrders = 1;
        pass();
        ASSERT_EQ(status(exit), OrderStatuses::Pending);
        w.setServerTime(15, 27, 50);
    } else {
        w.setServerTime(15, 27, 50);
        bridge.whileWaiting = [&] {
            if (waited) return;
            waited = true;
            w.setServerTime(15, 28, 5);
            squareOff();
        };
    }
    bridge.statuses = {Echo("OPEN")};
    pass();
    bridge.whileWaiting = nullptr;
    ASSERT_EQ(status(exit), OrderStatuses::Process);

    w.setServerTime(15, 28, 5);
    squareOff();
    bridge.statuses = {Echo("OPEN")};
    pass();
    EXPECT_TRUE(bridge.cancels.isEmpty()) << "cancelled a quarter of a minute after the broker took it";
    EXPECT_EQ(status(exit), OrderStatuses::Process);

    w.setServerTime(15, 29, 6);
    bridge.statuses = {Echo("CANCELED", "0")};
    squareOff();
    EXPECT_EQ(bridge.cancels.size(), 1);
    EXPECT_EQ(status(exit), OrderStatuses::Canceled);
}

INSTANTIATE_TEST_SUITE_P(BookEdges, ExitHeldUpOnItsWay,
                         ::testing::Values(HeldUpCase{"RefusedForTheRequestLimit", true},
                                           HeldUpCase{"AnswerAwaitedPastItsMinute", false}),
                         [](const ::testing::TestParamInfo<HeldUpCase>& info) { return std::string(info.param.what); });

// The square-off's own exit that the market leaves working a minute is cancelled, its part booked,
// and one exit of what the broker then holds goes: nothing works on past the close.
TEST_F(BookEdges, TheSquareOffsOwnExitLeftWorkingIsReplacedByOneOfWhatIsHeld) {
    filledPosition(kBuy);
    bridge.canCancel = true;
    w.setServerTime(15, 25, 0);
    MdlTradeManager::SquareOffExchange(w.services, pipeline, w.serverClock.ServerClock(), QStringLiteral("NFO"));
    bridge.statuses = {Echo("OPEN", "20", "200")};
    pass();
    ASSERT_EQ(programHolds(), 30);
    const std::int32_t firstExit = pipeline.Requests().requestUpperBound();

    w.setServerTime(15, 25, 30);  // half a minute: left to work
    MdlTradeManager::SquareOffExchange(w.services, pipeline, w.serverClock.ServerClock(), QStringLiteral("NFO"));
    EXPECT_EQ(status(firstExit), OrderStatuses::Process);

    w.setServerTime(15, 26, 5);
    bridge.statuses = {Echo("CANCELED", "20", "200")};
    MdlTradeManager::SquareOffExchange(w.services, pipeline, w.serverClock.ServerClock(), QStringLiteral("NFO"));
    EXPECT_EQ(status(firstExit), OrderStatuses::Canceled);
    bridge.bookStatus[BrokerOrderNoText(request(firstExit).BrokerOrderNo)] = {QStringLiteral("CANCELED"), 20};
    bridge.statuses = {Echo("COMPLETE", "30", "199")};
    pass();
    EXPECT_EQ(bridge.placed.back().Quantity, 30);
    EXPECT_EQ(programHolds(), 0);
    EXPECT_EQ(brokerHolds(), 0);
}

// Long 50: the broker refuses the robot's exit while its reversal's SELL entry works on, its reads
// failing. The long is managed again, but no exit goes while that SELL works: both would fill
// and the broker would end short. The trader's EXIT has it cancelled and waits in the queue; once
// the SELL has filled after all, nothing is left to close and the EXIT is cancelled unsent.
TEST_F(BookEdges, NoExitGoesWhileAnOrderOfItsSideWorks) {
    filledPosition(kBuy);
    w.robot.ApiFailedRequestCount = 5;
    const std::int32_t exit = exitOf(kSell);
    const std::int32_t reversal = entry(0, kSell);
    StatusAnswer refused = Echo("REJECTED");
    refused.rejectReason = QStringLiteral("RMS:Margin Exceeds");
    bridge.statuses = {refused, Echo("OPEN")};
    pass();
    bridge.bookStatus[BrokerOrderNoText(request(exit).BrokerOrderNo)] = {QStringLiteral("REJECTED"), 0};
    ASSERT_EQ(status(exit), OrderStatuses::Rejected);
    ASSERT_EQ(status(reversal), OrderStatuses::Process);
    ASSERT_EQ(e().NetQty, 50);
    ASSERT_TRUE(e().PositionOpen);

    armPrices(w, 1, 205, 190);
    setLastPrice(w, scrips[0], 206);
    const std::size_t placed = bridge.placed.size();
    engine.PLCalculations();
    const std::int32_t traderExit =
        pipeline.OrderInitiation(scrips[0], kSell, OrderKinds::Exit, OrderInitiators::Customer);
    ASSERT_NE(traderExit, 0);
    EXPECT_TRUE(request(traderExit).WaitsForScripOrders);
    pass();  // the reversal's read fails
    EXPECT_EQ(bridge.placed.size(), placed);
    bridge.statuses = {Echo("COMPLETE", "50", "206")};
    pass();
    EXPECT_EQ(bridge.placed.size(), placed);
    EXPECT_EQ(status(traderExit), OrderStatuses::Canceled);
    EXPECT_EQ(programHolds(), 0);
    EXPECT_EQ(brokerHolds(), 0);
}

// Long 50 with the robot's exit SELL 50 and its reversal's entry SELL 50 working at the broker; the
// trader's EXIT, its side read off the long, has both cancelled, but both fill as the cancels go: the
// broker is short 50. EXIT means flat: the exit buys the 50 back, whether the fills are read at the
// cancel or only later while the EXIT waits in the queue. Sent as the SELL it was clicked as, it
// would double the short.
struct TurnedAtTheExit {
    const char* name;
    bool filledAtTheCancel;  // the fills read right after the cancels, or on later passes
};

class TraderExitAfterTheTurn : public BookEdges, public ::testing::WithParamInterface<TurnedAtTheExit> {};

TEST_P(TraderExitAfterTheTurn, BuysBackWhatTheBrokerHolds) {
    filledPosition(kBuy);
    bridge.canCancel = true;
    const std::int32_t exit = exitOf(kSell);
    const std::int32_t reversal = entry(0, kSell);
    bridge.statuses = {Echo("OPEN"), Echo("OPEN")};
    pass();
    ASSERT_EQ(status(exit), OrderStatuses::Process);
    ASSERT_EQ(status(reversal), OrderStatuses::Process);
    for (const std::int32_t n : {exit, reversal})
        bridge.bookStatus[BrokerOrderNoText(request(n).BrokerOrderNo)] = {QStringLiteral("COMPLETE"), 50};
    const std::size_t placed = bridge.placed.size();

    if (GetParam().filledAtTheCancel) {
        bridge.statuses = {Echo("COMPLETE", "50", "200"), Echo("COMPLETE", "50", "200")};
    } else {
        bridge.statuses = {Echo("OPEN"), Echo("OPEN")};
    }
    const std::int32_t traderExit =
        pipeline.OrderInitiation(scrips[0], kSell, OrderKinds::Exit, OrderInitiators::Customer);
    ASSERT_NE(traderExit, 0);
    if (!GetParam().filledAtTheCancel) {
        bridge.statuses = {Echo("COMPLETE", "50", "200"), Echo("COMPLETE", "50", "200")};
        pass();
    }
    ASSERT_EQ(programHolds(), -50);
    bridge.statuses = {Echo("COMPLETE", "50", "201")};
    pass();
    ASSERT_EQ(bridge.placed.size(), placed + 1) << w.eventLog.lines.back().text.toStdString();
    EXPECT_EQ(bridge.placed.back().Side, kBuy);
    EXPECT_EQ(bridge.placed.back().Quantity, 50);
    EXPECT_EQ(request(traderExit).BuySell, kBuy);
    EXPECT_EQ(programHolds(), 0);
    EXPECT_EQ(brokerHolds(), 0);
}

INSTANTIATE_TEST_SUITE_P(Reads, TraderExitAfterTheTurn,
                         ::testing::Values(TurnedAtTheExit{"FilledAtTheCancel", true},
                                           TurnedAtTheExit{"FilledWhileTheExitWaits", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Refused initiations leave no request behind: no "BUY 0" rows with an empty status.
TEST_F(BookEdges, ARefusedInitiationLeavesNoRequest) {
    filledPosition(kBuy);
    const std::int32_t before = pipeline.Requests().requestUpperBound();
    EXPECT_EQ(entry(0, kBuy), 0);                                                                        // held
    EXPECT_EQ(pipeline.OrderInitiation(scrips[1], kSell, OrderKinds::Exit, OrderInitiators::System), 0);  // flat
    EXPECT_EQ(pipeline.OrderInitiation(scrips[1], kSell, OrderKinds::PartialExit, OrderInitiators::System), 0);
    EXPECT_EQ(pipeline.Requests().requestUpperBound(), before);
    for (std::int32_t n = 1; n <= pipeline.Requests().requestUpperBound(); ++n) {
        EXPECT_FALSE(request(n).Status.isEmpty()) << n;
        EXPECT_GT(request(n).Quantity, 0) << n;
    }
}

// The trader cancels while the robot's placement is on its way to the broker (the broker call lets
// the trade manager's cancel run), and the broker takes the order. It was never cancelled here: it is
// followed, and cancelled at the broker once taken, so nothing works there that the program calls
// cancelled. One the broker refuses is cancelled here and never sent again.
TEST_F(BookEdges, ACancelWhileThePlacementIsOnItsWayReachesTheBrokerOnceTaken) {
    bridge.canCancel = true;
    const std::int32_t n = entry(0, kBuy);
    int calls = 0;
    bridge.whileWaiting = [&] {
        if (++calls == 1) pipeline.GetCancelAllPendingOrder(0, QString());
    };
    bridge.statuses = {Echo("OPEN"), Echo("CANCELED")};
    pass();
    EXPECT_EQ(bridge.cancels, QStringList{QStringLiteral("1001")});
    EXPECT_EQ(status(n), OrderStatuses::Canceled);
    EXPECT_EQ(request(n).BrokerOrderNo, 1001);

    // Refused by the broker while the cancel was asked: cancelled here, never sent again.
    w.robot.ApiFailedRequestCount = 3;
    const std::int32_t m = entry(1, kBuy);
    calls = 0;
    bridge.acceptOrders = false;
    pass();
    pass();
    EXPECT_EQ(status(m), OrderStatuses::Canceled);
    EXPECT_EQ(bridge.placed.size(), 2u);
}

// A broker call lets the program's other events run while it waits for the answer: a chart's
// strategy or the trader sends orders, a chart gets an entry. The requests and entries made then
// leave the order the pass is sending whole: placed once, followed and booked on its entry.
TEST_F(BookEdges, RequestsAndEntriesMadeWhileTheBrokerAnswersLeaveThePassWhole) {
    std::vector<std::int32_t> more;
    for (int i = 0; i < 40; ++i) {
        SymbolSetup setup;
        setup.tradingSymbol = QStringLiteral("SCRIP%1FUT").arg(i);
        setup.lotSize = 25;
        setup.lastPrice = 200;
        more.push_back(w.addSymbol(setup));
    }
    ASSERT_EQ(entry(0, kBuy), 1);
    int calls = 0;
    bridge.whileWaiting = [&] {
        if (++calls > 2) return;
        // At the placement and at the first status read: entries, and an order on each.
        for (std::size_t i = calls == 1 ? 0 : 20; i < (calls == 1 ? 20u : more.size()); ++i) {
            w.state.at(w.addEntry(more[i])).Quantity = 50;
            pipeline.OrderInitiation(more[i], kBuy, OrderKinds::Entry, OrderInitiators::Customer);
        }
    };
    bridge.statuses = {Echo("COMPLETE", "50", "200")};
    pass();
    EXPECT_EQ(request(1).Status, OrderStatuses::Complete);
    EXPECT_EQ(request(1).BrokerOrderNo, 1001);
    EXPECT_EQ(request(1).FilledQty, 50);
    EXPECT_EQ(e().NetQty, 50);
    EXPECT_EQ(e().NetSide, kBuy);
    EXPECT_EQ(e().LastOrderStatus, OrderStatuses::Complete);
    EXPECT_EQ(e().FailedRequestCount, 0);
    std::int32_t placedFirst = 0;
    for (const BrokerOrder& o : bridge.placed) placedFirst += o.Remarks == request(1).PlacedRemarks ? 1 : 0;
    EXPECT_EQ(placedFirst, 1);
}

// The connect's "service started" box is open, and the robot trades meanwhile: its order is made
// before the program has taken the broker account's user id. The broker takes it under the
// session's user, and its record says so: the order is still this system's, followed and booked.
// Before, its record did not match the request's empty client id, and the order was left working
// with no number to follow, for good.
TEST_F(BookEdges, AnOrderMadeBeforeTheAccountsUserIdIsKnownIsStillFollowed) {
    pipeline.Identity().BrokerUserId.clear();
    const std::int32_t n = entry(0, kBuy);
    ASSERT_GT(n, 0);
    pipeline.Identity().BrokerUserId = QStringLiteral("FT0042");
    bridge.statuses = {Echo("COMPLETE", "50", "200")};
    pass();
    EXPECT_EQ(status(n), OrderStatuses::Complete);
    EXPECT_EQ(request(n).ClientId, QStringLiteral("FT0042"));
    EXPECT_EQ(e().NetQty, 50);
}

// The broker answers the status read of an exit with a record that is not that order (another
// quantity): the order is left to the trader, working at the broker as far as anyone here can tell,
// without a number to follow. The square-off cannot close the position on a guess, and says so in red.
TEST_F(BookEdges, TheSquareOffNamesAPositionWhoseOrderCannotBeFollowed) {
    filledPosition(kBuy);
    ASSERT_GT(exitOf(kSell), 0);
    StatusAnswer other = Echo("COMPLETE", "50", "200");
    other.echo = false;
    other.symbol = QStringLiteral("NIFTY26JANFUT");
    other.side = kSell;
    other.quantity = QStringLiteral("75");
    bridge.statuses = {other};
    pass();
    ASSERT_EQ(status(2), OrderStatuses::Process);
    ASSERT_EQ(request(2).BrokerOrderNo, 0);
    w.setServerTime(15, 25, 0);
    for (int round = 0; round < 3; ++round)
        MdlTradeManager::SquareOffExchange(w.services, pipeline, w.serverClock.ServerClock(), QStringLiteral("NFO"));
    EXPECT_EQ(linesWith(QStringLiteral("Position left open at the broker after the square-off: BUY NIFTY26JANFUT 50 as "
                                       "this system last read it; the fate of the order SELL NIFTY26JANFUT 50 at the "
                                       "broker is unknown, and it may have changed that position: an order of it cannot "
                                       "be followed at the broker")),
              1);
    EXPECT_EQ(bridge.placed.size(), 2u);
}

// A connect whose read of the book of the day fails leaves what the broker holds unknown: nothing
// opens at the broker (an exit of what this run holds still goes), the book is read again every ten
// seconds, and once read the morning's order is taken in and the entry trades again.
TEST_F(BookEdges, ABookUnreadAtTheConnectIsReadAgainAndHoldsOpeningsUntilThen) {
    bridge.hasOrderBook = true;
    const BrokerBookOrder morning = morningOrder(kSell, 205, QStringLiteral("091400123-1"));
    bridge.otherBookOrders = {morning};
    int takeIns = 0;
    pipeline.SetBookOfTheDayHandler([&] {
        ++takeIns;
        pipeline.TakeInBrokerOrdersOfTheDay();
    });
    bridge.unreadableBooks = 2;
    pipeline.TakeInBrokerOrdersOfTheDay();
    EXPECT_TRUE(w.state.BrokerBookUnread.any());
    EXPECT_EQ(linesWith(QStringLiteral("could not be read at the connect")), 1);

    EXPECT_EQ(entry(0, kBuy), 0);
    EXPECT_TRUE(bridge.placed.empty());
    EXPECT_EQ(e().InitiationRefusal, QStringLiteral("the broker's order book of the day is not read yet"));
    for (int second = 0; second < 9; ++second) pass();
    EXPECT_EQ(takeIns, 1);  // the first pass; the next after ten seconds
    EXPECT_TRUE(w.state.BrokerBookUnread.any());
    for (int second = 0; second < 12; ++second) pass();
    EXPECT_EQ(takeIns, 2);
    EXPECT_FALSE(w.state.BrokerBookUnread.any());
    EXPECT_EQ(linesWith(QStringLiteral("could not be read at the connect")), 1);
    EXPECT_EQ(linesWith(QStringLiteral("The broker's order book of the day was read")), 1);
    EXPECT_EQ(e().NetQty, 50);
    EXPECT_EQ(e().BookSide, kSell);

    // The position the morning left is closed at the broker.
    EXPECT_GT(pipeline.OrderInitiation(scrips[0], kBuy, OrderKinds::Exit, OrderInitiators::Customer), 0);
    pass();
    ASSERT_EQ(bridge.placed.size(), 1u);
    EXPECT_EQ(bridge.placed.back().Side, kBuy);
    for (int second = 0; second < 30; ++second) pass();
    EXPECT_EQ(takeIns, 2);
}

// A book that stays unreadable until the square-off: the square-off cannot close what an earlier
// run left at the broker, and says so in red, once.
TEST_F(BookEdges, TheSquareOffSaysWhenTheBookOfTheDayWasNeverRead) {
    bridge.hasOrderBook = true;
    bridge.unreadableBooks = 100;
    pipeline.TakeInBrokerOrdersOfTheDay();
    ASSERT_TRUE(w.state.BrokerBookUnread.any());
    w.setServerTime(15, 25, 0);
    for (int pass = 0; pass < 3; ++pass)
        MdlTradeManager::SquareOffExchange(w.services, pipeline, w.serverClock.ServerClock(), QStringLiteral("NFO"));
    EXPECT_EQ(linesWith(QStringLiteral("may be left open after the square-off: the broker's order book could not be read")), 1);
    EXPECT_TRUE(bridge.placed.empty());
}

// A live order working at the disconnect blocks paper orders for its entry, also while flat; when
// it fills afterwards the trader reads in red the side the broker now holds.
TEST_F(BookEdges, ALiveOrderWorkingAtTheDisconnectBlocksPaperOrdersAndItsFillIsReported) {
    const std::int32_t held = heldEntry();
    disconnect();
    EXPECT_EQ(entry(0, kBuy), 0);
    EXPECT_EQ(entry(0, kSell), 0);
    bridge.statuses = {Echo("COMPLETE", "50", "202")};
    pass();
    EXPECT_EQ(status(held), OrderStatuses::Complete);
    EXPECT_EQ(linesWith(QStringLiteral("Position left open at the broker: BUY NIFTY26JANFUT 50")), 1);
    EXPECT_TRUE(PositionLeftAtBroker(w.state, e()));
    // The square-off says in red why it leaves it.
    w.setServerTime(15, 25, 0);
    MdlTradeManager::SquareOffExchange(w.services, pipeline, w.serverClock.ServerClock(), QStringLiteral("NFO"));
    EXPECT_EQ(linesWith(QStringLiteral("Position left open at the broker after the square-off: BUY NIFTY26JANFUT 50")), 1);
    EXPECT_TRUE(bridge.placed.size() == 1u);
}

// After a restart the broker's book of the day is taken in: this system's own order of the morning
// (its tag) books its position; another terminal's order does not.
TEST_F(BookEdges, AtTheConnectTheBrokersOrdersOfTheDayAreTakenIn) {
    bridge.hasOrderBook = true;
    BrokerBookOrder morning = morningOrder(kBuy, 198, QStringLiteral("091400000-3"));
    BrokerBookOrder foreign = morning;
    foreign.OrderNo = QStringLiteral("7002");
    foreign.Remarks = QStringLiteral("manual");
    bridge.otherBookOrders = {morning, foreign};

    const std::vector<std::int32_t> scripsBooked = pipeline.TakeInBrokerOrdersOfTheDay();
    EXPECT_EQ(scripsBooked, std::vector<std::int32_t>{scrips[0]});
    EXPECT_EQ(e().NetQty, 50);
    EXPECT_EQ(e().NetSide, kBuy);
    EXPECT_TRUE(e().PositionAtBroker);
    EXPECT_EQ(pipeline.AtTheBrokerNow(), QStringList{QStringLiteral("Position at the broker: BUY NIFTY26JANFUT 50 (NRML)")});
    // Taken in once.
    pipeline.TakeInBrokerOrdersOfTheDay();
    EXPECT_EQ(e().NetQty, 50);

    EXPECT_EQ(linesWith(QStringLiteral("holds no MCX orders")), 0);
    // A book without the commodity orders says so: they are not known here.
    bridge.exchangeNotInBook = QStringLiteral("MCX");
    pipeline.TakeInBrokerOrdersOfTheDay();
    EXPECT_EQ(linesWith(QStringLiteral("This broker's order book holds no MCX orders")), 1);

    bridge.hasOrderBook = false;
    pipeline.TakeInBrokerOrdersOfTheDay();
    EXPECT_EQ(linesWith(QStringLiteral("This broker gives no way to read its order book")), 1);
}

// Started again on paper, the robot holds a paper position when the trader connects, and the
// broker holds this system's position of the morning. The two are never netted: the paper one is
// closed on paper, and the entry then holds what the broker holds, at the broker, so that its exit
// goes there and closes it.
struct PaperAndMorning {
    QString paper;    // the side of the paper position of 50
    QString morning;  // the side the broker holds 50 on
};

void PrintTo(const PaperAndMorning& c, std::ostream* os) {
    *os << "paper " << c.paper.toStdString() << ", broker " << c.morning.toStdString();
}

class PaperPositionAtTheConnect : public BookEdges, public ::testing::WithParamInterface<PaperAndMorning> {};

TEST_P(PaperPositionAtTheConnect, IsNotNettedWithTheBrokersPositionOfTheMorning) {
    const PaperAndMorning c = GetParam();
    w.state.TradingState = TradingStates::Paper;
    w.state.TradeServiceOn = false;
    w.state.BrokerAccountActive = 0;
    ASSERT_NE(entry(0, c.paper), 0);
    pass();
    ASSERT_EQ(e().NetQty, 50);
    ASSERT_FALSE(e().PositionAtBroker);

    connect();
    bridge.hasOrderBook = true;
    bridge.otherBookOrders = {morningOrder(c.morning, 198, QStringLiteral("091400000-3"))};
    EXPECT_EQ(pipeline.TakeInBrokerOrdersOfTheDay(), std::vector<std::int32_t>{scrips[0]});
    EXPECT_EQ(e().NetQty, 50);
    EXPECT_EQ(e().NetSide, c.morning);
    EXPECT_TRUE(e().PositionAtBroker);
    EXPECT_EQ(linesWith(QStringLiteral("The paper position ") + c.paper + QStringLiteral(" NIFTY26JANFUT 50 is closed on paper")),
              1);
    // No paper order is left working, and the exit of the entry goes to the broker.
    pass();
    EXPECT_EQ(programHolds(), c.morning == kBuy ? 50 : -50);
    const std::int32_t exit = exitOf(c.morning == kBuy ? kSell : kBuy);
    ASSERT_NE(exit, 0);
    EXPECT_EQ(request(exit).MadeInState, TradingStates::Live);
    EXPECT_EQ(request(exit).Quantity, 50);
    bridge.statuses = {Echo("COMPLETE", "50", "200")};
    pass();
    EXPECT_EQ(bridge.placed.size(), 1u);
    EXPECT_EQ(e().NetQty, 0);
}

INSTANTIATE_TEST_SUITE_P(Sides, PaperPositionAtTheConnect,
                         ::testing::Values(PaperAndMorning{kSell, kBuy}, PaperAndMorning{kBuy, kBuy},
                                           PaperAndMorning{kBuy, kSell}));

}  // namespace
}  // namespace zentor::test

namespace zentor::test {
namespace {

// Three filled orders of 50 of an earlier run, as a dialect broker lists its book (newest placing
// first): BUY at 100, SELL at 110, BUY at 95. Taken in in the order they filled, the position is
// long 50 at 95 and the round trip booked (110 - 100) x 50; folded as listed it would read 100 and
// book 750. A limit order placed first and filled last still falls where it filled.
struct FillOrderCase {
    const char* name;
    QTime lastBuyPlaced;  // the BUY at 95; it fills at 09:03 in both
};

class TakeInFillOrder : public BookEdges, public ::testing::WithParamInterface<FillOrderCase> {};

TEST_P(TakeInFillOrder, FoldsTheBooksRecordsInTheOrderTheyFilled) {
    bridge.hasOrderBook = true;
    const QDate today = w.clock.now().date();
    const auto filled = [&](const char* number, const QString& side, double price, QTime placed, QTime fill) {
        BrokerBookOrder o = morningOrder(side, price, QStringLiteral("090000000-") + QLatin1String(number));
        o.OrderNo = QLatin1String(number);
        o.PlacedAt = QDateTime(today, placed);
        o.FilledAt = QDateTime(today, fill);
        return o;
    };
    bridge.otherBookOrders = {filled("3", kBuy, 95, GetParam().lastBuyPlaced, QTime(9, 3)),
                              filled("2", kSell, 110, QTime(9, 2), QTime(9, 2)),
                              filled("1", kBuy, 100, QTime(9, 1), QTime(9, 1))};
    pipeline.TakeInBrokerOrdersOfTheDay();
    EXPECT_EQ(e().NetSide, kBuy);
    EXPECT_EQ(e().NetQty, 50);
    EXPECT_DOUBLE_EQ(e().NetPrice, 95);
    double booked = 0;
    for (const PLReport& row : pipeline.Book().PLReports)
        if (row.ScripID == scrips[0]) booked += row.SellValue - row.BuyValue;
    EXPECT_DOUBLE_EQ(booked, 500);
}

INSTANTIATE_TEST_SUITE_P(Books, TakeInFillOrder,
                         ::testing::Values(FillOrderCase{"ListedNewestFirst", QTime(9, 3)},
                                           FillOrderCase{"ALimitOrderPlacedFirstFilledLast", QTime(9, 0)}),
                         [](const auto& info) { return std::string(info.param.name); });

// An exit of an earlier run filled 50 of 75 before the quit, an opening placed after it filled
// whole, and the exit's last 25 fill after the start again at another price: what is held is the
// opening's 50 and those 25, each at the price it filled at, whatever the order's average says.
// Long 75 at 300.10; the exit sells 50 at 304.65; the opening sells 75 at 304.60 (closing the
// long's last 25 and holding 50 short); the exit's last 25 fill at 304.45, so the broker gives the
// exit an average of (50 x 304.65 + 25 x 304.45) / 75 = 304.5833.. The position is short 75 at
// (50 x 304.60 + 25 x 304.45) / 75 = 304.55, and the booked trips are the long's 75 closed at
// 304.65 and 304.60.
TEST_F(BookEdges, AnExitsLastPartFilledAfterAStartAgainIsHeldAtItsOwnPrice) {
    bridge.hasOrderBook = true;
    const QDate today = w.clock.now().date();
    const auto record = [&](const char* number, const QString& side, const char* status, int filled, double price,
                            QTime placed) {
        BrokerBookOrder o = morningOrder(side, price, QStringLiteral("090000000-") + QLatin1String(number));
        o.OrderNo = QLatin1String(number);
        o.Status = QLatin1String(status);
        o.Quantity = 75;
        o.FilledQty = filled;
        o.PlacedAt = QDateTime(today, placed);
        return o;
    };
    bridge.otherBookOrders = {record("12", kSell, "COMPLETE", 75, 304.60, QTime(9, 3)),
                              record("11", kSell, "OPEN", 50, 304.65, QTime(9, 2)),
                              record("10", kBuy, "COMPLETE", 75, 300.10, QTime(9, 1))};
    pipeline.TakeInBrokerOrdersOfTheDay();
    ASSERT_EQ(e().NetSide, kSell);
    ASSERT_EQ(e().NetQty, 50);
    EXPECT_NEAR(e().NetPrice, 304.60, 1e-9);

    // The exit is followed: its next read says it has ended, all 75 filled.
    std::int32_t exit = 0;
    for (std::int32_t i = 1; i <= pipeline.Requests().requestUpperBound(); ++i)
        if (request(i).BrokerOrderNo == 11) exit = i;
    ASSERT_NE(exit, 0);
    StatusAnswer complete;
    complete.status = QStringLiteral("COMPLETE");
    complete.filledQty = QStringLiteral("75");
    complete.avgPrice = QString::number((50 * 304.65 + 25 * 304.45) / 75, 'f', 10);
    complete.symbol = request(exit).TradingSymbolApi;
    complete.userId = QStringLiteral("FT0042");
    complete.exchange = QStringLiteral("NFO");
    complete.product = QStringLiteral("NRML");
    complete.side = kSell;
    complete.quantity = QStringLiteral("75");
    bridge.statuses = {complete};
    pass();
    ASSERT_EQ(status(exit), OrderStatuses::Complete);

    // The broker's fills, summed by hand in the order they filled.
    const double heldAverage = (50 * 304.60 + 25 * 304.45) / 75;
    const double bookedByHand = request(exit).LotMultiplier * (50 * (304.65 - 300.10) + 25 * (304.60 - 300.10));
    EXPECT_EQ(e().NetSide, kSell);
    EXPECT_EQ(e().NetQty, 75);
    EXPECT_NEAR(e().NetPrice, heldAverage, 1e-6);
    double booked = 0;
    for (const PLReport& row : pipeline.Book().PLReports)
        if (row.ScripID == scrips[0]) booked += row.SellValue - row.BuyValue;
    EXPECT_NEAR(booked, bookedByHand, 0.01);
}

// After a restart the broker's orders of the morning read as what they did to the position folded
// before them, as they read before the quit: the BUY that opened and the BUY that added are entries;
// the SELL that reduced the long, the SELL that turned it short and, once short, a SELL still working
// that adds to it read as exits and an entry. They stay orders of no kind of this run for the rules,
// which weigh their side against what is held when they act.
TEST_F(BookEdges, AnOrderTakenInReadsAsTheEntryOrExitItWas) {
    bridge.hasOrderBook = true;
    const QDate today = w.clock.now().date();
    const struct {
        const char* number;
        QString side;
        std::int32_t quantity;
        bool working;
        std::int32_t reads;
    } morning[] = {{"1", kBuy, 50, false, OrderKinds::Entry},  {"2", kBuy, 50, false, OrderKinds::Entry},
                   {"3", kSell, 50, false, OrderKinds::Exit},  {"4", kSell, 100, false, OrderKinds::Exit},
                   {"5", kSell, 50, true, OrderKinds::Entry}};
    bridge.otherBookOrders.clear();
    int minute = 1;
    for (const auto& m : morning) {
        BrokerBookOrder o = morningOrder(m.side, 100 + minute, QStringLiteral("090000000-") + QLatin1String(m.number));
        o.OrderNo = QLatin1String(m.number);
        o.Quantity = m.quantity;
        o.FilledQty = m.working ? 0 : m.quantity;
        o.Status = m.working ? QStringLiteral("OPEN") : QStringLiteral("COMPLETE");
        o.PlacedAt = o.FilledAt = QDateTime(today, QTime(9, minute++));
        bridge.otherBookOrders.insert(bridge.otherBookOrders.begin(), o);  // newest first, as the broker lists them
    }
    pipeline.TakeInBrokerOrdersOfTheDay();
    EXPECT_EQ(e().NetSide, kSell);
    EXPECT_EQ(e().NetQty, 50);
    const OrderRequestState& requests = pipeline.Requests();
    for (const auto& m : morning) {
        SCOPED_TRACE(m.number);
        const OrderRequest* taken = nullptr;
        for (std::int32_t n = 1; n <= requests.requestUpperBound(); ++n)
            if (BrokerOrderNoText(requests.request(n).BrokerOrderNo) == QLatin1String(m.number))
                taken = &requests.request(n);
        ASSERT_NE(taken, nullptr);
        EXPECT_EQ(KindShown(*taken), m.reads);
        EXPECT_EQ(taken->InitiationType, InitiationTypes::None);
    }
}

// Whose orders the connect takes in, by their tags: this system's of an earlier run, also one that
// started the day before (left running overnight), each as the robot's or the trader's as it was
// sent; never one of a copy of the program started after this run, nor another terminal's.
struct TagCase {
    const char* name;
    QString remarks;
    std::int32_t takenAs;  // 0: not taken in
    bool anotherCopys = false;
};

class TakeInTags : public BookEdges, public ::testing::WithParamInterface<TagCase> {};

TEST_P(TakeInTags, TakeInOnlyThisSystemsOrdersOfThisOrAnEarlierRun) {
    bridge.hasOrderBook = true;
    BrokerBookOrder o = morningOrder(kBuy, 198, QString());
    o.Remarks = GetParam().remarks;
    bridge.otherBookOrders = {o};
    pipeline.TakeInBrokerOrdersOfTheDay();
    const OrderRequestState& r = pipeline.Requests();
    std::int32_t taken = 0;
    for (std::int32_t n = 1; n <= r.requestUpperBound(); ++n)
        if (r.request(n).PlacedRemarks == o.Remarks) taken = r.request(n).InitiatedBy;
    EXPECT_EQ(taken, GetParam().takenAs);
    EXPECT_EQ(e().NetQty, GetParam().takenAs ? 50 : 0);
    EXPECT_EQ(linesWith(QStringLiteral("was sent by another copy of this system started later")),
              GetParam().anotherCopys ? 1 : 0);
}

// The fixture's run started at 09:15:00.000 on 5 January 2026.
INSTANTIATE_TEST_SUITE_P(
    Tags, TakeInTags,
    ::testing::Values(TagCase{"TheRobotsOfAnEarlierRun", QStringLiteral("Z260105091000000-4"), OrderInitiators::System},
                      TagCase{"TheTradersOfAnEarlierRun", QStringLiteral("Z260105091000000-5M"),
                              OrderInitiators::Customer},
                      TagCase{"OfARunStartedTheEveningBefore", QStringLiteral("Z260104233000000-9"),
                              OrderInitiators::System},
                      TagCase{"OfACopyStartedLater", QStringLiteral("Z260105091500001-1"), 0, true},
                      TagCase{"AnotherTerminals", QStringLiteral("manual 4"), 0}),
    [](const auto& info) { return std::string(info.param.name); });

// What the last quit left is settled by a read of the book only where the book speaks for it: a
// book that holds no MCX orders (Nuvama's) leaves the MCX position named, in red, while the NFO
// one its orders show is taken in.
TEST_F(BookEdges, ABookWithoutMCXOrdersLeavesWhatTheLastQuitLeftOnMCX) {
    bridge.hasOrderBook = true;
    bridge.exchangeNotInBook = QStringLiteral("MCX");
    bridge.otherBookOrders = {morningOrder(kBuy, 198, QStringLiteral("091000000-1"))};
    const QString nfo = QStringLiteral("Position at the broker: BUY NIFTY26JANFUT 50");
    const QString mcx = QStringLiteral("Position at the broker: SELL CRUDEOIL26JANFUT 100");
    w.state.HeldAtBrokerAtQuit = {nfo, mcx};
    pipeline.TakeInBrokerOrdersOfTheDay();
    EXPECT_EQ(e().NetQty, 50);
    EXPECT_EQ(w.state.HeldAtBrokerAtQuit, QStringList{mcx});
    EXPECT_EQ(linesWith(QStringLiteral("Held at the last quit and not shown by the broker's order book of the day: ") +
                        mcx),
              1);
}

}  // namespace
}  // namespace zentor::test
