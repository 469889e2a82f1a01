// The trade-manager window's commands over the real order pipeline: square-off of one and of all
// positions, bulk orders, cancelling and deleting orders, and the robot switches.

#include "orders/OrderPipeline.h"
#include "tests/support/Sides.h"
#include "tests/trademanager/TradeManagerFixture.h"
#include "tradewindow/views/TradeCommands.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

using ::zentor::test::kBuy;
using ::zentor::test::kSell;

// The window's grid and tabs as plain rows of texts (row 0 the header).
class FakeGrid final : public TradeGridReader {
public:
    QString SelectedTab() const override { return tab; }
    QString SelectedSubTab() const override { return TradeTabKeys::Basic; }
    // The header row counts, so a grid without data has one row and not none.
    int Rows() const override { return static_cast<int>(rows.size()); }
    int CurrentRow() const override { return current; }
    // A row beyond the end throws std::out_of_range, while a column beyond the end reads as empty
    // text. A command that reads a row it has not checked therefore fails loudly here, and the
    // empty header list can still be read.
    QString Text(int row, int col) const override {
        return rows.at(static_cast<std::size_t>(row)).value(col);
    }

    QString tab = TradeTabKeys::StockManager;
    std::vector<QStringList> rows{QStringList{}};
    int current = 0;
};

// Stands in for the window behind the commands: it answers questions from a prepared list and
// records everything it is asked to do, so a test can check both the wording and the effects.
class RecordingCommandHost final : public TradeCommandHost {
public:
    struct Question {
        QString text, title;
        Icon icon;
        bool defaultNo;
    };
    struct BarRequest {
        std::int32_t scrip;
        QString side;
        std::int32_t mode;
    };
    // Answers are used up from the front, one for each question, and after the last one every
    // question gets Yes. With {true, false} the first question gets Yes, the second No and a third
    // Yes again.
    bool Confirm(const QString& text, const QString& title, Icon icon, bool defaultNo) override {
        questions.push_back({text, title, icon, defaultNo});
        if (answers.empty()) return true;
        const bool a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    // Text and number are joined into one string, such as "text #5", so one comparison covers
    // both.
    void ShowCommandError(const QString& description, int number) override {
        errors.push_back(description + QStringLiteral(" #") + QString::number(number));
    }
    void RequestOrder(std::int32_t scrip, const QString& side, std::int32_t mode) override {
        bars.push_back({scrip, side, mode});
    }
    void ReloadCurrentView() override { ++reloads; }

    std::vector<bool> answers;  // Yes when empty
    std::vector<Question> questions;
    std::vector<QString> errors;
    std::vector<BarRequest> bars;
    int reloads = 0;
};

// Each test starts in paper mode with three symbols, each held by an entry of its own. ALPHA, BETA
// and GAMMA get entries 1, 2 and 3, and scrips[0] to scrips[2] hold their scrip numbers in the
// same order.
class TradeCommandsTest : public ::testing::Test {
protected:
    TradeCommandsTest() {
        w.state.TradingState = TradingStates::Paper;
        w.serverClock.SetServerClock(QStringLiteral("05/01/2026 09:20:00"));
        for (const char* name : {"ALPHA", "BETA", "GAMMA"}) {
            SymbolSetup s;
            s.tradingSymbol = QString::fromLatin1(name);
            s.lotSize = 25;
            s.lastPrice = 200;
            const std::int32_t scrip = w.addSymbol(s);
            const std::int32_t id = w.addEntry(scrip);
            // Gives quantities 25, 50 and 75, whole lots of 25 that differ per entry, so an order
            // made with another entry's quantity is noticed.
            w.state.at(id).Quantity = 25 * id;
            scrips.push_back(scrip);
        }
    }

    // Fills an order for the scrip on paper: the entry then holds a position.
    void open(std::int32_t scrip, const QString& side) {
        // A failed assertion leaves only this helper, not the calling test, which then runs on
        // without the position.
        ASSERT_GT(pipeline.OrderInitiation(scrip, side, OrderKinds::Entry, OrderInitiators::System), 0);
        // The pass works on the whole request table and not just on the order made above, so
        // requests still waiting from earlier in a test are filled too.
        pipeline.PendingOrderExecute(PendingModes::Paper);
    }
    // One grid row per entry, as the stock manager and the net positions show them.
    void showEntries() {
        // Old rows go and only a header stays, so the loop below puts each entry in the grid row
        // with its own number: entry 2 is row 2.
        grid.rows.assign(1, QStringList{});
        for (std::int32_t id = 1; id <= w.state.upperBound(); ++id) {
            const TradeManagerEntry& e = w.state.at(id);
            QStringList row;
            row << QString::number(id) << QString::number(e.ScripID) << e.ScripName;
            while (row.size() < 20) row << QString();
            // Assigning by index needs the column to exist, which is why the row is first padded
            // to 20 texts.
            row[TradeGridColumns::PositionSide] = e.NetSide;
            grid.rows.push_back(row);
        }
    }
    // Gives the queued requests numbered above first, in number order. The pointers lead to the
    // pipeline's own records, so collect them after the command has run and before further orders
    // are made.
    std::vector<const OrderRequest*> requestsAfter(std::int32_t first) const {
        std::vector<const OrderRequest*> out;
        for (std::int32_t n = first + 1; n <= pipeline.Requests().requestUpperBound(); ++n) {
            const OrderRequest& r = pipeline.Requests().request(n);
            if (r.Queued) out.push_back(&r);
        }
        return out;
    }

    // The order of these members matters: the pipeline is built from the services of the world,
    // and the commands from the world, pipeline, grid and host, so each must be declared after
    // what it uses. Destruction then runs the other way round.
    TradeManagerWorld w;
    OrderPipeline pipeline{w.services};
    FakeGrid grid;
    RecordingCommandHost host;
    TradeCommands commands{w.services, pipeline, grid, host};
    std::vector<std::int32_t> scrips;
};

// Entries 1 and 3 hold positions and entry 2 is flat, so exactly two exits are expected, and their
// order follows the rows of the grid.
TEST_F(TradeCommandsTest, SquareOffAllQueuesOneExitPerOpenEntry) {
    open(scrips[0], kBuy);
    open(scrips[2], kSell);
    // Marks the last request made while opening the positions, so that only the requests of the
    // command itself are counted below.
    const std::int32_t before = pipeline.Requests().requestUpperBound();
    grid.tab = TradeTabKeys::NetPositions;
    showEntries();
    grid.current = 2;  // the flat one: the command does not depend on the current row

    commands.SquareOffAll();

    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0].text, QStringLiteral("Are you sure to Square-Off all open positions?"));
    EXPECT_EQ(host.questions[0].title, QStringLiteral("Square Off Confirmation!"));
    const auto queued = requestsAfter(before);
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0]->ScripID, scrips[0]);
    // An exit takes the side opposite to the position and its full quantity: the 25 bought are
    // sold, and the 75 sold are bought back.
    EXPECT_EQ(queued[0]->BuySell, kSell);
    EXPECT_EQ(queued[0]->Quantity, 25);
    EXPECT_EQ(queued[1]->ScripID, scrips[2]);
    EXPECT_EQ(queued[1]->BuySell, kBuy);
    EXPECT_EQ(queued[1]->Quantity, 75);
    for (const OrderRequest* r : queued) {
        EXPECT_EQ(r->InitiationType, OrderKinds::Exit);
        EXPECT_EQ(r->InitiatedBy, OrderInitiators::Customer);
        // The exits are only queued by the command. They stay pending because no execution pass
        // runs after it in this test.
        EXPECT_EQ(r->Status, OrderStatuses::Pending);
    }
}

// Covers two ways to do nothing: without data rows the commands must not even ask, and with rows
// each must ask once and then respect the No.
TEST_F(TradeCommandsTest, BulkAndSquareOffDoNothingOnAnEmptyGridOrAfterNo) {
    open(scrips[0], kBuy);
    const std::int32_t before = pipeline.Requests().requestUpperBound();
    // The current row points past the header-only grid. The commands have to compare it with the
    // row count first, because reading row 1 here would throw.
    grid.current = 1;
    commands.SquareOffAll();
    commands.SquareOff();
    commands.BulkOrder(kBuy);
    EXPECT_TRUE(host.questions.empty());

    showEntries();
    // One No for each of the three commands. A command that asked twice would use up the answer of
    // the next one and break the count of three below.
    host.answers = {false, false, false};
    commands.SquareOffAll();
    commands.SquareOff();
    commands.BulkOrder(kBuy);
    EXPECT_EQ(host.questions.size(), 3u);
    EXPECT_TRUE(requestsAfter(before).empty());
}

// The question is asked even for a flat entry, and the check for an open position comes after the
// answer; only the entry that holds a position gets an exit order.
TEST_F(TradeCommandsTest, SquareOffAsksWithTheExitSideAndQueuesOnlyForAnOpenPosition) {
    open(scrips[0], kBuy);
    // A price with a fraction that differs from the symbol's last price of 200 shows that the
    // question takes its price from the entry.
    w.state.at(1).LTP = 201.5;
    const std::int32_t before = pipeline.Requests().requestUpperBound();
    showEntries();

    grid.current = 2;  // flat: asked with an empty side and quantity 0, nothing queued
    commands.SquareOff();
    ASSERT_EQ(host.questions.size(), 1u);
    // The price stands before the @ and the quantity after it. The empty side still leaves its
    // separating space, hence the blank before BETA.
    EXPECT_EQ(host.questions[0].text, QStringLiteral("Are you sure to Square Off \r\n BETA 0 @ 0?"));
    EXPECT_EQ(host.questions[0].title, QStringLiteral("Square Off!"));
    EXPECT_TRUE(requestsAfter(before).empty());

    grid.current = 1;
    commands.SquareOff();
    EXPECT_EQ(host.questions[1].text,
              QStringLiteral("Are you sure to Square Off \r\nSELL ALPHA 201.5 @ 25?"));
    const auto queued = requestsAfter(before);
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0]->BuySell, kSell);
    EXPECT_EQ(queued[0]->InitiationType, OrderKinds::Exit);
}

TEST_F(TradeCommandsTest, BulkBuyQueuesOneManualOrderPerRowWithItsOwnQuantity) {
    showEntries();
    // Entry 3 stays in the trade manager but loses its row. Two orders instead of three then prove
    // that the command follows the grid and not the table of entries.
    grid.rows.pop_back();  // two rows
    grid.current = 1;
    commands.BulkOrder(kBuy);
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0].text, QStringLiteral("Are you sure to 'BULK BUY' from order manager?"));
    EXPECT_EQ(host.questions[0].title, QStringLiteral("Bulk Order!"));
    // No order was made before the command, so counting from 0 takes in every queued request.
    const auto queued = requestsAfter(0);
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0]->ScripID, scrips[0]);
    EXPECT_EQ(queued[0]->Quantity, 25);
    EXPECT_EQ(queued[1]->ScripID, scrips[1]);
    EXPECT_EQ(queued[1]->Quantity, 50);
    for (const OrderRequest* r : queued) {
        EXPECT_EQ(r->InitiatedBy, OrderInitiators::Customer);
        EXPECT_EQ(r->BuySell, kBuy);
    }
}

// Sets up two waiting requests and a complete one, then cancels twice, first answering No and then
// Yes, to show that only waiting requests change and that the view reloads only after a Yes.
TEST_F(TradeCommandsTest, CancelPendingCancelsWaitingRequestsOnlyAndReloads) {
    const std::int32_t pending =
        pipeline.OrderInitiation(scrips[0], kBuy, OrderKinds::Entry, OrderInitiators::System);
    const std::int32_t other =
        pipeline.OrderInitiation(scrips[1], kSell, OrderKinds::Entry, OrderInitiators::System);
    open(scrips[2], kBuy);
    const std::int32_t complete = pipeline.Requests().requestUpperBound();
    // The paper pass filled the waiting ones too; put them back to waiting.
    for (std::int32_t n : {pending, other}) pipeline.Requests().request(n).Status = OrderStatuses::Pending;
    // Guards the setup: if the third request were not complete, the later check that it is left
    // alone would prove nothing.
    ASSERT_EQ(pipeline.Requests().request(complete).Status, OrderStatuses::Complete);

    // Holds a single answer, so the first call gets No and the second call finds the list empty
    // and gets Yes.
    host.answers = {false};
    commands.CancelPendingOrders();
    EXPECT_EQ(pipeline.Requests().request(pending).Status, OrderStatuses::Pending);
    EXPECT_EQ(host.reloads, 0);

    commands.CancelPendingOrders();
    EXPECT_EQ(host.questions.back().title, QStringLiteral("Cancel all Order!"));
    EXPECT_EQ(host.questions.back().icon, TradeCommandHost::Icon::Information);
    EXPECT_EQ(pipeline.Requests().request(pending).Status, OrderStatuses::Canceled);
    EXPECT_EQ(pipeline.Requests().request(other).Status, OrderStatuses::Canceled);
    EXPECT_EQ(pipeline.Requests().request(complete).Status, OrderStatuses::Complete);
    EXPECT_EQ(host.reloads, 1);
}

// Runs the command three times: with no orders, with an open position the user wants to keep, and
// with both questions confirmed. A No to the second question must leave requests, positions and
// entries as they were.
TEST_F(TradeCommandsTest, DeleteAllOrdersSaysWhatGoesAndKeepsOpenPositionsUnlessConfirmed) {
    // Without any order: one question, no table changes, both requests set.
    commands.DeleteAllOrders();
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_TRUE(host.questions[0].text.contains(QStringLiteral("every net position")));
    EXPECT_TRUE(w.state.OrderProcessRequest);
    EXPECT_TRUE(w.state.TradeViewRefreshRequest);

    open(scrips[1], kSell);
    // The first run set both flags, so they are lowered by hand; otherwise the check that a
    // refused delete raises no request could not hold.
    w.state.OrderProcessRequest = w.state.TradeViewRefreshRequest = false;
    host.questions.clear();
    host.answers = {true, false};  // yes to deleting, no to forgetting the open position
    commands.DeleteAllOrders();
    ASSERT_EQ(host.questions.size(), 2u);
    // The second question names the open position by symbol, side and quantity; BETA is entry 2,
    // so its quantity is 50.
    EXPECT_TRUE(host.questions[1].text.contains(QStringLiteral("BETA SELL 50")));
    EXPECT_TRUE(host.questions[1].defaultNo);
    EXPECT_EQ(w.state.at(2).NetQty, 50);
    EXPECT_GT(pipeline.Requests().requestUpperBound(), 0);
    EXPECT_FALSE(w.state.OrderProcessRequest);

    host.answers = {true, true};
    commands.DeleteAllOrders();
    EXPECT_EQ(pipeline.Requests().requestUpperBound(), 0);
    EXPECT_EQ(pipeline.Book().positionUpperBound(), 0);
    // Besides the request and position tables, the net quantity kept in the entry must be cleared,
    // or it would still show a position that the book no longer has.
    EXPECT_EQ(w.state.at(2).NetQty, 0);
    EXPECT_TRUE(w.state.OrderProcessRequest);
    EXPECT_TRUE(w.state.TradeViewRefreshRequest);
}

// Follows one entry through start, repeated start and stop, then tries a start from another tab
// and one from a row without an entry number.
TEST_F(TradeCommandsTest, StartAndStopOneEntry) {
    const std::int32_t mine =
        pipeline.OrderInitiation(scrips[0], kBuy, OrderKinds::Entry, OrderInitiators::System);
    const std::int32_t other =
        pipeline.OrderInitiation(scrips[1], kBuy, OrderKinds::Entry, OrderInitiators::System);
    showEntries();
    grid.current = 1;
    TradeManagerEntry& e = w.state.at(1);
    // Every field that a start has to reset first gets a value other than its reset value, so a
    // forgotten reset shows up in the checks below.
    e.TrendText = QStringLiteral("BUY");
    e.FirstOrderPrice = 210;
    e.FailedRequestCount = 2;
    e.TradingStopped = true;
    e.StopCode = StopCodes::FailedRequests;

    commands.StartRobot();
    EXPECT_TRUE(e.RobotTradeOn);
    EXPECT_TRUE(e.TrendText.isEmpty());
    EXPECT_EQ(e.FirstOrderPrice, 0);
    EXPECT_EQ(e.FailedRequestCount, 0);
    EXPECT_FALSE(e.TradingStopped);
    EXPECT_EQ(e.StopCode, StopCodes::None);
    EXPECT_TRUE(e.RetryAllowed);
    // Starting the robot cancels the waiting request of this entry's scrip and leaves the request
    // of the other scrip waiting.
    EXPECT_EQ(pipeline.Requests().request(mine).Status, OrderStatuses::Canceled);
    EXPECT_EQ(pipeline.Requests().request(other).Status, OrderStatuses::Pending);
    EXPECT_EQ(w.statusBar.texts[1], QStringLiteral("Robotic trading was started in ALPHA"));
    ASSERT_EQ(w.eventLog.lines.size(), 1u);
    EXPECT_EQ(w.eventLog.lines[0].colour, RobotCommandColours::Started);
    EXPECT_TRUE(host.questions.empty());

    commands.StartRobot();  // already on: nothing, no message
    EXPECT_EQ(w.eventLog.lines.size(), 1u);

    // The start above cleared the stop, so it is set again here to see what StopRobot does with
    // it: it turns the switch off and leaves the stop and its code in place.
    e.TradingStopped = true;
    e.StopCode = StopCodes::FailedRequests;
    commands.StopRobot();  // a stop the pipeline made stays
    EXPECT_FALSE(e.RobotTradeOn);
    EXPECT_TRUE(e.TradingStopped);
    EXPECT_EQ(e.StopCode, StopCodes::FailedRequests);
    EXPECT_EQ(w.eventLog.lines.back().text, QStringLiteral("Robotic trade was stopped in ALPHA"));
    EXPECT_EQ(w.eventLog.lines.back().colour, RobotCommandColours::Stopped);

    // Only on the stock manager, and never on a row without an entry number.
    grid.tab = TradeTabKeys::OrderBook;
    commands.StartRobot();
    EXPECT_FALSE(e.RobotTradeOn);
    grid.tab = TradeTabKeys::StockManager;
    // An empty cell reads as number 0, so without a check the start would switch on slot 0 of the
    // entries. The line after the call looks at exactly that slot.
    grid.rows[1][TradeGridColumns::EntryNo].clear();
    commands.StartRobot();
    EXPECT_FALSE(w.state.TradeManagerEntries[0].RobotTradeOn);
    EXPECT_TRUE(host.errors.empty());
}

// The grid keeps only its header here, so the commands must work from the entries themselves and
// not from rows, current row or tab.
TEST_F(TradeCommandsTest, StartAllAndStopAllWriteEveryEntryWithAScripAndToggleTheMenus) {
    // Whether an entry is switched depends on its scrip and not on InUse, so this one is expected
    // to follow both commands.
    w.state.at(3).InUse = false;  // a freed slot that still holds its scrip
    w.state.at(2).TradingStopped = true;
    w.state.at(2).StopCode = StopCodes::TargetHitLimit;
    pipeline.OrderInitiation(scrips[0], kBuy, OrderKinds::Entry, OrderInitiators::System);
    grid.tab = TradeTabKeys::PLReports;  // any tab

    commands.StartAll();
    for (std::int32_t id = 1; id <= 3; ++id) EXPECT_TRUE(w.state.at(id).RobotTradeOn) << id;
    EXPECT_EQ(pipeline.Requests().request(1).Status, OrderStatuses::Canceled);
    // The two menu switches are always opposite after a command: starting all leaves only the stop
    // available, and stopping all leaves only the start.
    EXPECT_FALSE(commands.StartAllEnabled());
    EXPECT_TRUE(commands.StopAllEnabled());
    EXPECT_EQ(w.statusBar.texts[1], QStringLiteral("Robotic trading was started in all stock."));

    commands.StopAll();
    for (std::int32_t id = 1; id <= 3; ++id) EXPECT_FALSE(w.state.at(id).RobotTradeOn) << id;
    // Unlike the single stop, which keeps a stop made by the pipeline, the start and stop of all
    // entries leave no stop or stop code behind on entry 2.
    EXPECT_FALSE(w.state.at(2).TradingStopped);
    EXPECT_EQ(w.state.at(2).StopCode, StopCodes::None);
    EXPECT_TRUE(commands.StartAllEnabled());
    EXPECT_FALSE(commands.StopAllEnabled());
    EXPECT_EQ(w.eventLog.lines.back().colour, RobotCommandColours::Stopped);
}

// Buy, sell and average take the scrip from the current row, while the two Request commands get
// scrip and side as arguments. None of them places an order; they only ask the host for an order
// bar.
TEST_F(TradeCommandsTest, OrderBarCommandsReadTheCurrentRow) {
    open(scrips[1], kSell);
    showEntries();
    commands.BuyOrder();  // no current row
    EXPECT_TRUE(host.bars.empty());

    grid.current = 2;
    commands.BuyOrder();
    commands.SellOrder();
    commands.AverageOrder();  // the position's own side, in new-order mode
    commands.RequestExitOrder(scrips[1], kBuy);
    commands.RequestAverageOrder(scrips[1], kSell);
    ASSERT_EQ(host.bars.size(), 5u);
    EXPECT_EQ(host.bars[0].side, kBuy);
    EXPECT_EQ(host.bars[1].side, kSell);
    // BETA was sold, so averaging asks for another sell.
    EXPECT_EQ(host.bars[2].side, kSell);
    EXPECT_EQ(host.bars[2].mode, OrderBarModes::NewOrder);
    EXPECT_EQ(host.bars[3].mode, OrderBarModes::ExitOrder);
    EXPECT_EQ(host.bars[4].mode, OrderBarModes::AverageOrder);
    for (const auto& b : host.bars) EXPECT_EQ(b.scrip, scrips[1]);

    // The cell still holds a valid number, but without an entry for it there is no position side
    // to take, so no sixth bar may be requested.
    grid.rows[2][TradeGridColumns::Code] = QStringLiteral("99");  // no entry holds it
    commands.AverageOrder();
    EXPECT_EQ(host.bars.size(), 5u);
}

// The side must match exactly: lower-case "buy" gives an empty side, just as an empty text does.
TEST(TradeCommandsStatic, SidesAndReportTitles) {
    EXPECT_EQ(TradeCommands::OppositeSide(kBuy), kSell);
    EXPECT_EQ(TradeCommands::OppositeSide(kSell), kBuy);
    EXPECT_EQ(TradeCommands::OppositeSide(QString()), QString());
    EXPECT_EQ(TradeCommands::OppositeSide(QStringLiteral("buy")), QString());
    EXPECT_EQ(TradeCommands::ReportTitle(TradeTabKeys::StockManager), QStringLiteral("Trade Manager"));
    EXPECT_EQ(TradeCommands::ReportTitle(TradeTabKeys::OrderBook), QStringLiteral("Order Book"));
    EXPECT_EQ(TradeCommands::ReportTitle(TradeTabKeys::PLReports), QStringLiteral("PL Report"));
    EXPECT_EQ(TradeCommands::ReportTitle(TradeTabKeys::NetPositions), QString());
    EXPECT_EQ(TradeCommands::CellNumber(QStringLiteral("12")), 12);
    // Empty text becomes 0, which is why commands that read an entry number from a cell have to
    // treat 0 as no entry.
    EXPECT_EQ(TradeCommands::CellNumber(QString()), 0);
}

}  // namespace
}  // namespace zentor::test
