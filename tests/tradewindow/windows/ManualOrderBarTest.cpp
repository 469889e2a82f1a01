// The manual order bar offscreen: one window reused by every request, Enter submits through the
// order pipeline and reports its answer, Escape drops the order, the modify mode blocks and answers.

#include "orders/OrderPipeline.h"
#include "tests/support/Sides.h"
#include "tests/trademanager/TradeManagerFixture.h"
#include "tradewindow/views/TradeCommands.h"
#include "tradewindow/windows/ManualOrderBar.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace zentor::test {
namespace {

using ::zentor::test::kBuy;
using ::zentor::test::kSell;

// Fixture with one symbol and one entry on it, in paper trading. The bar is a plain member, so two
// requests within one test reach the same window and show whether the second replaces what the
// first left there.
class ManualOrderBarTest : public ::testing::Test {
protected:
    ManualOrderBarTest() {
        w.state.TradingState = TradingStates::Paper;
        w.serverClock.SetServerClock(QStringLiteral("05/01/2026 09:20:00"));
        w.robot.OrderProCli = QStringLiteral("CLI");
        w.robot.OrderValidity = QStringLiteral("DAY");
        SymbolSetup s;
        s.tradingSymbol = QStringLiteral("NIFTYFUT");
        s.lotSize = 25;
        s.lastPrice = 200;
        scrip = w.addSymbol(s);
        id = w.addEntry(scrip);
        // Two whole lots of 25, which the pipeline accepts. A new order's bar takes its quantity
        // box from this value.
        w.state.at(id).Quantity = 50;
    }
    // sendEvent hands the key straight to the target and returns once it is handled, so the
    // offscreen bar needs no keyboard focus and a test can check the outcome on its next line.
    void press(QWidget* target, int key) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &down);
    }

    TradeManagerWorld w;
    OrderPipeline pipeline{w.services};
    QStringList focused, errors;
    // Declared after w, pipeline and the two lists because its services use all of them: members
    // are built in this order and destroyed in reverse.
    FrmOrderEntry bar{FrmOrderEntryServices{
        w.services, pipeline, [this](const QString& name) { focused << name; },
        [this](const QString& text, const QString& title) { errors << title + QLatin1Char(' ') + text; }}};
    std::int32_t scrip = 0, id = 0;
};

TEST_F(ManualOrderBarTest, EnterSubmitsTheShownOrderAndGivesTheFocusBack) {
    // A new order is not waited for. The call returns false while the bar is still open, so the
    // value says nothing about what becomes of the order.
    EXPECT_FALSE(
        bar.RequestOrder(scrip, kBuy, QStringLiteral("FrmTradeManager"), OrderBarModes::NewOrder, {}, 0));
    ASSERT_TRUE(bar.isVisible());
    EXPECT_EQ(bar.windowTitle(), QStringLiteral("Buy Order :: NIFTYFUT"));
    EXPECT_EQ(bar.box(QStringLiteral("txtQty"))->text(), QStringLiteral("50"));
    EXPECT_EQ(bar.box(QStringLiteral("txtProCli"))->text(), QStringLiteral("CLI"));
    EXPECT_TRUE(bar.box(QStringLiteral("txtPrice"))->isReadOnly());

    // Enter is sent to a text box rather than to the button, so the key has to submit from inside
    // the bar's fields as well.
    press(bar.box(QStringLiteral("txtSymbol")), Qt::Key_Return);
    EXPECT_FALSE(bar.isVisible());
    // Request numbers start at 1, so an upper bound of 1 means exactly one request and 0 means
    // none.
    ASSERT_EQ(pipeline.Requests().requestUpperBound(), 1);
    const OrderRequest& r = pipeline.Requests().request(1);
    EXPECT_EQ(r.BuySell, kBuy);
    EXPECT_EQ(r.Quantity, 50);
    EXPECT_EQ(r.InitiatedBy, OrderInitiators::Customer);
    EXPECT_TRUE(w.eventLog.lines.back().text.endsWith(QStringLiteral("Order initialize successfully.")));
    EXPECT_EQ(focused, QStringList{QStringLiteral("FrmTradeManager")});
}

TEST_F(ManualOrderBarTest, ADeclinedOrderIsNeverReportedAsSuccessful) {
    w.state.at(id).Quantity = 30;  // not a whole number of lots: the pipeline declines
    bar.RequestOrder(scrip, kSell, QStringLiteral("FrmMarketWatch"), OrderBarModes::NewOrder, {}, 0);
    bar.CmdPlaceOrder()->click();
    EXPECT_EQ(pipeline.Requests().requestUpperBound(), 0);  // a declined order leaves no request
    for (const auto& line : w.eventLog.lines)
        EXPECT_FALSE(line.text.contains(QStringLiteral("successfully")));
    EXPECT_TRUE(w.eventLog.lines.back().text.contains(QStringLiteral("Order not initialized.")));
    EXPECT_FALSE(w.statusBar.texts[1].contains(QStringLiteral("successfully")));
    // The window that asked gets the focus back after a declined order too.
    EXPECT_EQ(focused, QStringList{QStringLiteral("FrmMarketWatch")});
}

TEST_F(ManualOrderBarTest, EscapeDropsTheOrderAndANewRequestRefillsTheSameBar) {
    w.openPosition(id, kBuy, 75, 190);
    bar.RequestOrder(scrip, kBuy, QStringLiteral("FrmTradeManager"), OrderBarModes::NewOrder, {}, 0);
    // The bar is still open from the buy request, so this one must replace title and quantity. The
    // 75 comes from the open position; the entry's own Quantity is still 50.
    bar.RequestOrder(scrip, kSell, QStringLiteral("FrmTradeManager"), OrderBarModes::ExitOrder, {}, 0);
    EXPECT_EQ(bar.windowTitle(), QStringLiteral("Exit Order :: NIFTYFUT"));
    EXPECT_EQ(bar.box(QStringLiteral("txtQty"))->text(), QStringLiteral("75"));
    press(&bar, Qt::Key_Escape);
    EXPECT_FALSE(bar.isVisible());
    EXPECT_EQ(pipeline.Requests().requestUpperBound(), 0);
}

TEST_F(ManualOrderBarTest, ModifyBlocksUntilTheTraderAnswers) {
    w.openPosition(id, kSell, 50, 210);
    // Queued before the request because a modify request does not return until it is answered. The
    // zero timer fires while the call is waiting and clicks the button; queued afterwards, it
    // would never be reached.
    QTimer::singleShot(0, &bar, [this] { bar.CmdPlaceOrder()->click(); });
    EXPECT_TRUE(bar.RequestOrder(scrip, kSell, QStringLiteral("FrmChart"), OrderBarModes::ModifyOrder,
                                 QStringLiteral("STOPLOSS"), 101.25));
    EXPECT_EQ(bar.windowTitle(), QStringLiteral("Modify StopLoss Order :: NIFTYFUT"));
    EXPECT_EQ(bar.CmdPlaceOrder()->text(), QStringLiteral("&Modify"));
    EXPECT_EQ(bar.box(QStringLiteral("txtPrice"))->text(), QStringLiteral("101.25"));

    // The same bar answers again, this time with a rejection, which the caller sees as false.
    QTimer::singleShot(0, &bar, [this] { bar.reject(); });
    EXPECT_FALSE(bar.RequestOrder(scrip, kSell, QStringLiteral("FrmChart"), OrderBarModes::ModifyOrder,
                                  QStringLiteral("TARGET"), 90));
    // Neither answer places an order: in modify mode the bar only returns the trader's decision to
    // its caller.
    EXPECT_EQ(pipeline.Requests().requestUpperBound(), 0);
    EXPECT_TRUE(focused.isEmpty());  // a chart gets no focus call
}

}  // namespace
}  // namespace zentor::test
