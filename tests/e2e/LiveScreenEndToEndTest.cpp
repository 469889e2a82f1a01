// What the screen says about money while the robot trades live on the simulator's broker, end to
// end through the real main window: the questions that name what stays at the broker show every
// line and name what still works of a part-filled order; on an expired session the trader hears why
// before hearing that the trade service stopped; the day's P/L is the broker's exact sum; a
// second click while an order works is sound, and a refused one says why.

#include "orders/OrderPipeline.h"
#include "platform/DateTime.h"
#include "shell/BrokerDesk.h"
#include "shell/FrmMessageEvents.h"
#include "shell/RobotTrading.h"
#include "tests/e2e/RoadFixture.h"
#include "tools/demo/DemoHand.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/FlexGridModel.h"
#include "tradewindow/views/TradeCommands.h"
#include "tradewindow/windows/FrmToolbarRoboticTrade.h"
#include "monitors/panes/IndexTicker.h"
#include "monitors/panes/windows/FrmIndexWatch.h"
#include "shell/MdlStatusbar.h"
#include "trademanager/MdlTradeManagerLookups.h"
#include "tradewindow/windows/FrmTradeManager.h"
#include "tradewindow/windows/ManualOrderBar.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStatusBar>
#include <cstdlib>
#include <gtest/gtest.h>

namespace zentor::e2e {
namespace livescreen {

const OrderRequestState& requests(const Road& road) { return road.main->robotTrading().orders().Requests(); }

// The first request the broker has filled in part and still works on; null while there is none.
const OrderRequest* partFilledAndWorking(const Road& road) {
    const OrderRequestState& r = requests(road);
    for (std::int32_t n = 1; n <= r.requestUpperBound(); ++n) {
        const OrderRequest& q = r.request(n);
        if (q.Status == OrderStatuses::Process && q.FilledQty > 0 && q.FilledQty < q.Quantity) return &q;
    }
    return nullptr;
}

// Live at the simulated broker, the robot's orders of two lots, its first order meeting `fate` (the
// broker mode's "next" and its values).
void startRobotOfTwoLots(Road& road, const QString& fate) {
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.connectBroker());
    road.setQuantity(DemoHand::FindNiftyFuture(*road.program), 100);
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?next=") + fate));
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());
}

int indexOfBox(const Road& road, const QString& text) {
    for (int i = 0; i < road.boxes.size(); ++i)
        if (road.boxes[i].contains(text)) return i;
    return -1;
}

void pressAccountButton(Road& road) {
    FrmToolbarRoboticTrade* toolbar = road.main->RobotTradeToolbar();
    ASSERT_NE(toolbar, nullptr);
    road.main->brokers().ApiTradingAccount(toolbar->buttonTag(1), 1);
}

// The broker fills one lot of the robot's first order of two lots and works on with the rest. The
// Disconnect question, the Quit question and the next login's red line name what still works (50
// of it) and the position the part made; no box hides a line under its buttons.
TEST(RoadLiveScreen, APartFilledOrderIsNamedByWhatStillWorks) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(startRobotOfTwoLots(road, QStringLiteral("part&fill=50")));
    ASSERT_TRUE(road.runUntil([&] { return partFilledAndWorking(road) != nullptr; }, 120000)) << road.logTail();
    const OrderRequest order = *partFilledAndWorking(road);
    const QString left = QString::number(order.Quantity - order.FilledQty);
    const QString working = QStringLiteral("Order working: ") + order.BuySell + QLatin1Char(' ') +
                            order.TradingSymbol + QLatin1Char(' ') + left + QStringLiteral(" (of ") +
                            QString::number(order.Quantity) + QStringLiteral(", ") +
                            QString::number(order.FilledQty) + QStringLiteral(" filled)");
    const QString held = QStringLiteral("Position at the broker: ") + order.BuySell + QLatin1Char(' ') +
                         order.TradingSymbol + QLatin1Char(' ') + QString::number(order.FilledQty);

    ASSERT_NO_FATAL_FAILURE(pressAccountButton(road));  // "Disconnect"
    ASSERT_FALSE(road.program->tradeManager().BrokerConnected);
    const int disconnect = indexOfBox(road, QStringLiteral("Are you sure to disconnect in "));
    ASSERT_GE(disconnect, 0) << road.boxes.join(u'\n').toStdString();
    EXPECT_TRUE(road.boxes[disconnect].contains(working)) << road.boxes[disconnect].toStdString();
    EXPECT_TRUE(road.boxes[disconnect].contains(held)) << road.boxes[disconnect].toStdString();

    ASSERT_NO_FATAL_FAILURE(road.restart());
    const int quit = indexOfBox(road, QStringLiteral("Are you sure to Quit?"));
    ASSERT_GE(quit, 0);
    EXPECT_TRUE(road.boxes[quit].contains(working)) << road.boxes[quit].toStdString();
    EXPECT_TRUE(road.boxes[quit].contains(held)) << road.boxes[quit].toStdString();
    EXPECT_EQ(road.logLinesWith(QStringLiteral("At the last quit the broker still held what this system sent: ") +
                                working),
              1)
        << road.logTail();
    EXPECT_TRUE(road.boxesCut.isEmpty()) << road.boxesCut.join(u'\n').toStdString();
}

// The broker's session expires while the robot's order works: the notice of the expiry comes first,
// then the one that the trade service stopped; the event log writes them in that order too.
TEST(RoadLiveScreen, OnAnExpiryTheTraderHearsWhyBeforeTheStop) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.connectBroker());
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?next=work&seconds=600")));
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());
    ASSERT_TRUE(road.runUntil([&] { return road.requestsIn(OrderStatuses::Process) > 0; }, 120000));
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/expire")));
    ASSERT_TRUE(road.runUntil([&] { return !road.program->tradeManager().BrokerConnected; }, 60000))
        << road.logTail();
    road.run(500);
    const int expired = indexOfBox(road, QStringLiteral("The broker's session has expired."));
    const int stopped = indexOfBox(road, QStringLiteral("Zentor trade service has been stopped."));
    ASSERT_GE(expired, 0) << road.boxes.join(u'\n').toStdString();
    ASSERT_GE(stopped, 0) << road.boxes.join(u'\n').toStdString();
    EXPECT_LT(expired, stopped) << road.boxes.join(u'\n').toStdString();
    const QStringList lines = road.eventLines();  // newest first
    const auto newest = [&](const QString& text) {
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].contains(text)) return i;
        return -1;
    };
    EXPECT_GT(newest(QStringLiteral("session has expired")), newest(QStringLiteral("trade service has been stopped")))
        << road.logTail();
    EXPECT_TRUE(road.boxesCut.isEmpty()) << road.boxesCut.join(u'\n').toStdString();
}


bool nothingWorking(const Road& road) {
    return road.requestsIn(OrderStatuses::Pending) + road.requestsIn(OrderStatuses::Process) +
               road.requestsIn(OrderStatuses::Unknown) ==
           0;
}

// The broker refuses every exit of the robot's position for its margin, to the end of the day. The
// square-off sends its exit three times, then says in red why the position is left open and sends
// it only once a minute; the square-off is announced once, for the exchange that holds something only, and its
// repeats write no line a second. The failed-requests stop does not say that nothing more goes,
// since the exits did.
TEST(RoadLiveScreen, ASquareOffRefusedForALastingReasonStopsAfterThreeAndSaysWhy) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.connectBroker());
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());
    ASSERT_TRUE(road.runUntil([&] { return road.entry().PositionOpen && road.entry().NetQty != 0 && nothingWorking(road); },
                              120000));
    const QString closing = road.entry().NetSide == QLatin1String("BUY") ? QStringLiteral("S") : QStringLiteral("B");
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?next=reject&times=40&side=") + closing +
                             QStringLiteral("&emsg=RMS%3AMargin%20Exceeds")));
    const QString leftOpen = QStringLiteral("refused its exit 3 times (RMS:Margin Exceeds)");
    ASSERT_TRUE(road.runUntil([&] { return road.logLinesWith(leftOpen) > 0; }, 200000)) << road.logTail();
    const int refused = road.requestsIn(OrderStatuses::Rejected);
    // Half a simulated minute of square-off rounds: nothing more is sent, nothing more is written.
    const int lines = road.eventLines().size();
    road.run(500);
    EXPECT_EQ(road.requestsIn(OrderStatuses::Rejected), refused);
    EXPECT_LE(road.eventLines().size(), lines + 1) << road.logTail();
    EXPECT_EQ(road.logLinesWith(leftOpen), 1);
    EXPECT_EQ(road.logLinesWith(QStringLiteral("will automatically close at the current robot trade in NFO")), 1);
    EXPECT_EQ(road.logLinesWith(QStringLiteral("will automatically close at the current robot trade in NSE")), 0);
    EXPECT_LE(road.logLinesWith(QStringLiteral("unmanageable transaction")), 1);
    EXPECT_EQ(road.logLinesWith(QStringLiteral("no further orders will be processed")), 0);
    EXPECT_TRUE(road.entry().PositionOpen);
    road.expectPositionsAreTheBrokers();
}


// The broker fills one lot of the robot's first order of two lots and cancels the rest itself. The
// event log tells the part filled and the cancel, never that the order could not be managed nor an
// empty refusal; the part is the position's.
TEST(RoadLiveScreen, ACancelWithAPartFilledIsNoFailureToManage) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(startRobotOfTwoLots(road, QStringLiteral("cancel&fill=50")));
    ASSERT_TRUE(road.runUntil([&] { return road.requestsIn(OrderStatuses::Canceled) > 0; }, 120000)) << road.logTail();
    road.run(300);
    EXPECT_EQ(road.logLinesWith(QStringLiteral("| ORDER CANCELED | FILLED 50 OF 100")), 1) << road.logTail();
    EXPECT_EQ(road.logLinesWith(QStringLiteral("UNABLE TO MANAGE")), 0) << road.logTail();
    EXPECT_EQ(road.logLinesWith(QStringLiteral("REJECTED REASON : ()")), 0) << road.logTail();
    road.expectPositionsAreTheBrokers();
}

// The row of the trade manager's grid whose column `column` holds `number` in the view shown now.
int rowWith(const Road& road, int column, double number) {
    const grid::FlexGridModel& model = road.tradeManager->gridModel();
    for (int row = 1; row < model.rows(); ++row)
        if (!model.text(row, column).isEmpty() && TradeCommands::CellNumber(model.text(row, column)) == number)
            return row;
    return 0;
}

// The broker fills one lot of the robot's first order of two and works on with the rest. The Stock
// Manager, open in front of the trader, says the entry waits for it; the Order Book lists the order
// still working with the lot that filled.
TEST(RoadLiveScreen, AWorkingOrderShowsWhereTheTraderLooks) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(startRobotOfTwoLots(road, QStringLiteral("part&fill=50")));
    FrmTradeManager& window = *road.tradeManager;
    window.selectMainTab(FrmTradeManager::KeyStockManager());
    ASSERT_TRUE(road.runUntil([&] { return partFilledAndWorking(road) != nullptr; }, 120000)) << road.logTail();
    const OrderRequest order = *partFilledAndWorking(road);
    // The robot's next signal would cancel the rest first: stopped, it leaves the order working.
    road.entry().RobotTradeOn = false;
    road.run(1500);

    const int row = rowWith(road, TradeGridColumns::EntryNo, road.entryId);
    ASSERT_GT(row, 0);
    EXPECT_EQ(window.gridModel().text(row, 8), QStringLiteral("WAITS: ORDER WORKING"));

    window.selectMainTab(FrmTradeManager::KeyOrderBook());  // "Completed"
    road.run(1500);
    const int listed = rowWith(road, 0, order.RecordNo);
    ASSERT_GT(listed, 0) << "the working order in the Order Book";
    EXPECT_EQ(window.gridModel().text(listed, 9), QString::number(order.FilledQty) + QLatin1Char('/') +
                                                      QString::number(order.Quantity));
    EXPECT_EQ(window.gridModel().text(listed, 14), OrderStatuses::Process);
}

// The robot's first order filled and its next works when the trader quits. Started again and
// connected minutes later, the orders taken in from the broker's book keep the times they were placed
// at, only the line of the one still working is red, and the question of the robot's start/stop on
// its entry says that the order still working is cancelled at the broker.
TEST(RoadLiveScreen, AnOrderTakenInKeepsItsTimeAndTheRobotsQuestionNamesItsCancel) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.connectBroker());
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());
    // The first order fills; the next works on.
    ASSERT_TRUE(road.runUntil([&] { return road.requestsIn(OrderStatuses::Complete) > 0; }, 120000));
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?next=work&seconds=900")));
    ASSERT_TRUE(road.runUntil([&] { return road.requestsIn(OrderStatuses::Process) > 0; }, 200000));
    OrderRequest placed;
    for (std::int32_t n = 1; n <= requests(road).requestUpperBound(); ++n)
        if (requests(road).request(n).Status == OrderStatuses::Process) placed = requests(road).request(n);
    ASSERT_NE(placed.BrokerOrderNo, 0);

    ASSERT_NO_FATAL_FAILURE(road.restart());
    road.run(3000);  // minutes pass on the simulated clock
    const double connectedAt = dt::fromQDateTime(road.clock->now());
    ASSERT_NO_FATAL_FAILURE(road.connectBroker());
    const OrderRequest* takenIn = nullptr;
    for (std::int32_t n = 1; n <= requests(road).requestUpperBound(); ++n)
        if (requests(road).request(n).BrokerOrderNo == placed.BrokerOrderNo) takenIn = &requests(road).request(n);
    ASSERT_NE(takenIn, nullptr) << road.logTail();
    const auto at = [](const QString& text) { return dt::parseDateTime(text).value_or(0); };
    // The broker's time of the placement (the simulator's clock runs a little ahead of the program's),
    // minutes before the connect.
    EXPECT_GE(at(takenIn->OrderDate), at(placed.OrderDate) - 5.0 / 86400)
        << takenIn->OrderDate.toStdString() << " placed " << placed.OrderDate.toStdString();
    EXPECT_LT(at(takenIn->OrderDate), connectedAt - 60.0 / 86400)
        << takenIn->OrderDate.toStdString() << " placed " << placed.OrderDate.toStdString();
    int takenInLines = 0;
    for (const EventLogBook::Notice& n : road.main->findChild<FrmMessageEvents*>()->book().all()) {
        if (!n.description.startsWith(QStringLiteral("Taken in from the broker's order book of the day: "))) continue;
        ++takenInLines;
        EXPECT_EQ(n.colour == 0x0000FFu, n.description.contains(QStringLiteral(", PROCESS,"))) << n.description.toStdString();
    }
    EXPECT_GE(takenInLines, 2);

    FrmTradeManager& window = *road.tradeManager;
    window.selectMainTab(FrmTradeManager::KeyStockManager());
    road.run(1500);
    const int row = rowWith(road, TradeGridColumns::Code, road.niftyId);
    ASSERT_GT(row, 0);
    const int asked = road.boxes.size();
    Q_EMIT window.FlxOrders().cellMousePressed(row, TradeGridColumns::Button3, Qt::LeftButton, QPoint(10, 10));
    road.run(500);
    ASSERT_GT(road.boxes.size(), asked);
    EXPECT_TRUE(road.boxes.last().contains(QStringLiteral("Its order still working is cancelled, at the broker too.")))
        << road.boxes.last().toStdString();
}

// Long on paper, the robot stopped, then connected: the broker holds nothing. The Stock Manager says
// the position is on paper, the Net Positions and the Order Book name its order as paper, not as the
// broker's order 0; the trader's exit fills on paper with a line that says so. The day's figure on
// the status bar, the ticker and the P/L report's total is the broker's alone, nothing; the report
// marks the paper row and sums it apart, to the paise of the paper fills summed by hand, and so does
// the exit's booked P/L line in the event log.
TEST(RoadLiveScreen, APaperPositionAfterAConnectReadsAsPaper) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());
    ASSERT_TRUE(road.runUntil([&] { return road.entry().PositionOpen && road.entry().NetQty > 0 && nothingWorking(road); },
                              120000));
    FrmTradeManager& window = *road.tradeManager;
    window.selectMainTab(FrmTradeManager::KeyStockManager());
    road.run(300);
    const int robotRow = rowWith(road, TradeGridColumns::EntryNo, road.entryId);
    ASSERT_GT(robotRow, 0);
    Q_EMIT window.FlxOrders().cellMousePressed(robotRow, TradeGridColumns::Button3, Qt::LeftButton, QPoint(10, 10));
    ASSERT_FALSE(road.entry().RobotTradeOn);
    ASSERT_NO_FATAL_FAILURE(road.connectBroker());
    road.run(1500);

    const int row = rowWith(road, TradeGridColumns::EntryNo, road.entryId);
    ASSERT_GT(row, 0);
    EXPECT_EQ(window.gridModel().text(row, 8), QStringLiteral("PAPER POSITION"));
    window.selectMainTab(FrmTradeManager::KeyNetPositions());
    road.run(1500);
    const int position = rowWith(road, TradeGridColumns::Code, road.niftyId);
    ASSERT_GT(position, 0);
    EXPECT_EQ(window.gridModel().text(position, 12), QStringLiteral("PAPER"));
    window.selectMainTab(FrmTradeManager::KeyOrderBook());
    road.run(1500);
    int paperRows = 0;
    for (int r = 1; r < window.gridModel().rows(); ++r)
        if (!window.FlxOrders().isRowHidden(r) && !window.gridModel().text(r, 0).isEmpty())
            paperRows += window.gridModel().text(r, 13) == QLatin1String("PAPER") ? 1 : 0;
    EXPECT_GT(paperRows, 0);

    // The trader closes it: on paper, said so, as every paper fill before it was.
    const int paperFillsBefore = road.logLinesWith(QStringLiteral("| ORDER COMPLETED ON PAPER"));
    EXPECT_GT(paperFillsBefore, 0) << road.logTail();
    ASSERT_GT(road.main->robotTrading().orders().OrderInitiation(road.niftyId,
                                                                 road.entry().BookSide == QLatin1String("BUY")
                                                                     ? QStringLiteral("SELL")
                                                                     : QStringLiteral("BUY"),
                                                                 OrderKinds::Exit, OrderInitiators::Customer),
              0);
    ASSERT_TRUE(road.runUntil([&] { return road.entry().NetQty == 0 && nothingWorking(road); }, 30000)) << road.logTail();
    EXPECT_EQ(road.logLinesWith(QStringLiteral("| ORDER COMPLETED ON PAPER")), paperFillsBefore + 1) << road.logTail();
    road.expectNothingAtTheBroker();

    // The paper fills of the NIFTY future summed by hand: sold less bought, in paise.
    qint64 paperPaise = 0;
    const OrderRequestState& made = requests(road);
    for (std::int32_t n = 1; n <= made.requestUpperBound(); ++n) {
        const OrderRequest& q = made.request(n);
        if (q.ScripID != road.niftyId || q.Status != OrderStatuses::Complete) continue;
        ASSERT_EQ(q.MadeInState, TradingStates::Paper);
        const qint64 price = qRound64(q.OrderPrice * 100);
        paperPaise += (q.BuySell == QLatin1String("SELL") ? 1 : -1) * qint64{q.Quantity} * q.LotMultiplier * price;
    }
    ASSERT_NE(WholeRupeesOfPaise(paperPaise), 0) << "the paper trades booked nothing";
    EXPECT_EQ(road.program->tradeManager().DayNetPL, 0) << "the figure the day's limits read";
    ASSERT_NO_FATAL_FAILURE(ExpectTheDaysFigureShown(road, QStringLiteral("0"), "paper " + std::to_string(paperPaise)));
    const grid::FlexGridModel& report = window.gridModel();
    int paper = 0;
    for (int r = 1; r < report.rows() && paper == 0; ++r)
        if (report.text(r, 14) == QLatin1String("PAPER (Rs.)")) paper = r;
    ASSERT_GT(paper, 0) << "the paper trades summed apart";
    EXPECT_EQ(report.text(paper, 17), QString::number(WholeRupeesOfPaise(paperPaise)));
    const int paperRow = rowWith(road, TradeGridColumns::Code, road.niftyId);
    ASSERT_GT(paperRow, 0);
    EXPECT_TRUE(report.text(paperRow, 2).endsWith(QStringLiteral("(PAPER)"))) << report.text(paperRow, 2).toStdString();

    // The exit's own event-log line (what the terminal shows) splits the day the same way.
    const qint64 paperAbs = paperPaise < 0 ? -paperPaise : paperPaise;
    const QString paperRupees = QStringLiteral("%1%2.%3")
                                    .arg(paperPaise < 0 ? QStringLiteral("-") : QString())
                                    .arg(paperAbs / 100)
                                    .arg(paperAbs % 100, 2, 10, QLatin1Char('0'));
    QString booked;
    for (const QString& line : road.eventLines())
        if (booked.isEmpty() && line.contains(QStringLiteral(" booked P/L "))) booked = line;
    EXPECT_TRUE(booked.endsWith(QStringLiteral(" (paper) | the day's booked P/L 0.00 | on paper apart ") + paperRupees))
        << booked.toStdString();
}

// A day the trader trades by hand, with no square-off while the trader trades.
RoadOptions tradedByHand() {
    RoadOptions options;
    options.marketClose = QTime(14, 0);
    return options;
}

// How far the whole rupees lie from the exact amount, in paise (50 or -50 for a half, else less).
qint64 roundingOf(qint64 paise) { return WholeRupeesOfPaise(paise) * 100 - paise; }

// The trader buys the entry's quantity by hand and sells it again a little later; both fill.
void roundTrip(Road& road, std::int32_t entryId) {
    const TradeManagerEntry& e = road.program->tradeManager().at(entryId);
    ASSERT_TRUE(TraderClicksOnTheRow(road, entryId, QStringLiteral("BUY")));
    ASSERT_TRUE(road.runUntil([&] { return e.NetQty == e.Quantity && nothingWorking(road); }, 30000)) << road.logTail();
    // The price moves on before the sale, however slowly a loaded machine runs the feed; a trip at
    // one price books nothing and never leaves the half the test looks for.
    const SymbolRecord& quote = *road.program->quotes().SymbolAt(e.ScripID);
    const double bought = quote.LastPrice;
    ASSERT_TRUE(road.runUntil([&] { return quote.LastPrice != bought; }, 30000)) << "the price stood still";
    ASSERT_TRUE(TraderClicksOnTheRow(road, entryId, QStringLiteral("SELL")));
    ASSERT_TRUE(road.runUntil([&] { return e.NetQty == 0 && nothingWorking(road); }, 30000)) << road.logTail();
}

// Two symbols traded by hand at the simulated broker, each booking a P/L that ends in half a rupee,
// both halves lying the same way from the even rupee (-977.50 and -977.50 make -1955.00). The
// status bar's day figure, the ticker's Net P/L and the P/L report's total are the broker's exact
// sum in whole rupees: rounding each symbol's half to the even rupee first would put them a rupee
// off it.
TEST(RoadLiveScreen, TheDaysPLIsTheBrokersExactSumWhenTwoSymbolsBookAHalf) {
    Road road(tradedByHand());
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.connectBroker());
    const std::int32_t nifty = DemoHand::FindNiftyFuture(*road.program);
    const std::int32_t reliance = road.scripNamed(QStringLiteral("RELIANCE-EQ"));
    QuoteStore& quotes = road.program->quotes();
    ASSERT_GT(reliance, 0);
    // A P/L of 50 units moves by 2.50 a tick of 0.05: every other tick leaves half a rupee.
    road.setQuantity(nifty, 50);
    road.setQuantity(reliance, 50);
    ASSERT_NO_FATAL_FAILURE(road.openTradedCharts({nifty, reliance}));
    const TradeManagerState& state = road.program->tradeManager();
    const std::int32_t niftyEntry = MdlTradeManager::GetTradeManagerIndex(state, nifty);
    const std::int32_t relianceEntry = MdlTradeManager::GetTradeManagerIndex(state, reliance);
    ASSERT_GT(niftyEntry, 0);
    ASSERT_GT(relianceEntry, 0);
    const QString niftySymbol = quotes.SymbolAt(nifty)->TradingSymbol;
    const QString relianceSymbol = quotes.SymbolAt(reliance)->TradingSymbol;

    // Round trips until the first symbol's P/L ends in a half, then until the second's ends in a
    // half that lies the same way from the even rupee.
    int trips = 0;
    while (std::abs(roundingOf(BrokerBookedPaise(road, niftySymbol))) != 50) {
        ASSERT_LT(++trips, 40) << "no half after 40 round trips";
        ASSERT_NO_FATAL_FAILURE(roundTrip(road, niftyEntry));
    }
    const qint64 niftyHalf = roundingOf(BrokerBookedPaise(road, niftySymbol));
    trips = 0;
    while (roundingOf(BrokerBookedPaise(road, relianceSymbol)) != niftyHalf) {
        ASSERT_LT(++trips, 40) << "no half the same way after 40 round trips";
        ASSERT_NO_FATAL_FAILURE(roundTrip(road, relianceEntry));
    }
    const qint64 exact = BrokerBookedPaise(road, niftySymbol) + BrokerBookedPaise(road, relianceSymbol);
    const QString expected = QString::number(WholeRupeesOfPaise(exact));

    ASSERT_NO_FATAL_FAILURE(ExpectTheDaysFigureShown(road, expected, "exact " + std::to_string(exact) + " paise"));
    road.expectPositionsAreTheBrokers();
}

// The trader's orders work at the broker and the trader clicks again in the trade manager. A second
// BUY while the first works adds to the position as a BUY on a long one does: once the broker fills
// both, the program holds what the broker holds. A second SELL while the SELL that takes part of the
// position off works would take off more than the trader holds once both fill: it is refused, and
// the line says why, the entry waits for its working order; the broker gets no second order.
TEST(RoadLiveScreen, ASecondClickWhileAnOrderWorksIsSoundAndARefusalSaysWhy) {
    Road road(tradedByHand());
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.connectBroker());
    const std::int32_t nifty = DemoHand::FindNiftyFuture(*road.program);
    road.setQuantity(nifty, 50);
    ASSERT_NO_FATAL_FAILURE(road.openTradedCharts({nifty}));
    const TradeManagerEntry& e = road.entry();

    // BUY works; BUY again fills at once; the first fills when the broker gets to it.
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?next=work&seconds=120&side=B")));
    ASSERT_TRUE(TraderClicksOnTheRow(road, road.entryId, QStringLiteral("BUY")));
    ASSERT_TRUE(road.runUntil([&] { return road.requestsIn(OrderStatuses::Process) == 1; }, 30000)) << road.logTail();
    ASSERT_TRUE(TraderClicksOnTheRow(road, road.entryId, QStringLiteral("BUY")));
    ASSERT_TRUE(road.runUntil([&] { return e.NetQty == 100 && nothingWorking(road); }, 60000))
        << road.requestsText() << road.logTail();
    EXPECT_EQ(road.brokerOrders().size(), 2);
    road.expectPositionsAreTheBrokers();

    // SELL of 50 off the 100 works; SELL again is refused and says why.
    ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?next=work&seconds=120&side=S")));
    ASSERT_TRUE(TraderClicksOnTheRow(road, road.entryId, QStringLiteral("SELL")));
    ASSERT_TRUE(road.runUntil([&] { return road.requestsIn(OrderStatuses::Process) == 1; }, 30000)) << road.logTail();
    road.run(300);
    const int refusals = road.logLinesWith(QStringLiteral("Order not initialized."));
    ASSERT_TRUE(TraderClicksOnTheRow(road, road.entryId, QStringLiteral("SELL")));
    road.run(300);
    EXPECT_EQ(road.logLinesWith(QStringLiteral("Order not initialized. - Declined by the order pipeline: an order of "
                                               "it is still working.")),
              1)
        << road.logTail();
    EXPECT_EQ(road.logLinesWith(QStringLiteral("Order not initialized.")), refusals + 1);
    EXPECT_EQ(road.brokerOrders().size(), 3);
    ASSERT_TRUE(road.runUntil([&] { return e.NetQty == 50 && nothingWorking(road); }, 60000))
        << road.requestsText() << road.logTail();
    road.expectPositionsAreTheBrokers();
}

// The trader buys 50 in MIS, sets NFO to NRML and buys 50 more: the second order adds to the MIS
// position, so it goes MIS too. Started again, the connect takes the position in from the broker's
// book, and the trader's two sales, with the setting still NRML, go MIS: the broker ends flat in
// every product, never MIS +100 against NRML -100.
TEST(RoadLiveScreen, WhatAddsToAPositionOrTakesItOffGoesInItsProduct) {
    Road road(tradedByHand());
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.setNfoProduct(QStringLiteral("MIS")));
    ASSERT_NO_FATAL_FAILURE(road.connectBroker());
    const std::int32_t nifty = DemoHand::FindNiftyFuture(*road.program);
    road.setQuantity(nifty, 50);
    ASSERT_NO_FATAL_FAILURE(road.openTradedCharts({nifty}));
    ASSERT_TRUE(TraderClicksOnTheRow(road, road.entryId, QStringLiteral("BUY")));
    ASSERT_TRUE(road.runUntil([&] { return road.entry().NetQty == 50 && nothingWorking(road); }, 30000))
        << road.requestsText() << road.logTail();
    ASSERT_NO_FATAL_FAILURE(road.setNfoProduct(QStringLiteral("NRML")));
    ASSERT_TRUE(TraderClicksOnTheRow(road, road.entryId, QStringLiteral("BUY")));
    ASSERT_TRUE(road.runUntil([&] { return road.entry().NetQty == 100 && nothingWorking(road); }, 30000))
        << road.requestsText() << road.logTail();
    road.expectPositionsAreTheBrokers();

    ASSERT_NO_FATAL_FAILURE(road.restart());
    ASSERT_NO_FATAL_FAILURE(road.connectBroker());
    road.setQuantity(nifty, 50);
    ASSERT_NO_FATAL_FAILURE(road.openTradedCharts({nifty}));
    ASSERT_EQ(road.entry().NetQty, 100) << road.requestsText() << road.logTail();
    for (const int left : {50, 0}) {
        ASSERT_TRUE(TraderClicksOnTheRow(road, road.entryId, QStringLiteral("SELL")));
        ASSERT_TRUE(road.runUntil([&] { return road.entry().NetQty == left && nothingWorking(road); }, 30000))
            << road.requestsText() << road.logTail();
    }
    road.expectPositionsAreTheBrokers();
    const QJsonArray orders = road.brokerOrders();
    ASSERT_EQ(orders.size(), 4);
    for (const QJsonValue& o : orders)
        EXPECT_EQ(o.toObject().value(QStringLiteral("prd")).toString(), QStringLiteral("I"))  // MIS
            << QJsonDocument(o.toObject()).toJson().toStdString();
}

}  // namespace livescreen
}  // namespace zentor::e2e
