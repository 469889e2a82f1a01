// Delete All Orders (the trade manager's menu item and Ctrl+D on its order book) while the broker
// works an order, end to end on the simulator's Zebu through the real main window.
//
// Asked inside the wait for the broker's answer to a placement, it would empty the request tables
// under the call that holds the request; asked while an order works at the broker, it would forget
// that order, whose fill would then go unbooked. Either way it is not run: the trader reads why,
// nothing is deleted, and the order's fill is booked as the broker's.

#include "orders/OrderPipeline.h"
#include "shell/RobotTrading.h"
#include "tests/e2e/RoadFixture.h"
#include "tradewindow/windows/FrmTradeManager.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <ostream>

namespace zentor::e2e {
namespace deleteall {


enum class Asked { Menu, CtrlD };
enum class When { InsideThePlacementsWait, WhileItWorksAtTheBroker };

struct Case {
    const char* name;
    Asked asked;
    When when;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// The trader asks for Delete All Orders as the case says; the boxes' questions are answered Yes.
void askDeleteAll(Road& road, Asked asked) {
    if (asked == Asked::Menu) {
        QAction* item = road.tradeManager->menuItem(QStringLiteral("mnuDeleteALL"));
        ASSERT_NE(item, nullptr);
        item->trigger();
        return;
    }
    road.tradeManager->selectMainTab(FrmTradeManager::KeyOrderBook());
    QKeyEvent key(QEvent::KeyPress, Qt::Key_D, Qt::ControlModifier);
    QApplication::sendEvent(&road.tradeManager->FlxOrders(), &key);
}

class DeleteAllWhileTheBrokerWorks : public ::testing::TestWithParam<Case> {};

TEST_P(DeleteAllWhileTheBrokerWorks, IsNotRunAndTheOrderIsBooked) {
    const Case& c = GetParam();
    Road road(WithoutSquareOffInTheMorning());
    std::int32_t nifty = 0;
    ASSERT_NO_FATAL_FAILURE(StartTradingNiftyByHand(road, 50, nifty));
    const TradeManagerEntry& e = road.entry();
    bool asked = false;
    QTimer insideTheWait;
    if (c.when == When::InsideThePlacementsWait) {
        // The broker takes the order and holds its answer until the program gives up waiting; the
        // trader's command comes while the placement waits.
        ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?op=PlaceOrder&answer=booked-hang&times=1")));
        QObject::connect(&insideTheWait, &QTimer::timeout, [&] {
            const OrderRequest* r = TradersFirstOrder(road);
            if (asked || r == nullptr || !r->Sending) return;
            asked = true;
            askDeleteAll(road, c.asked);
        });
        insideTheWait.start(5);
    } else {
        ASSERT_TRUE(road.simPost(QStringLiteral("/sim/broker/mode?next=work&seconds=240")));
    }
    ASSERT_TRUE(road.traderOrders(QStringLiteral("BUY")));
    if (c.when == When::WhileItWorksAtTheBroker) {
        ASSERT_TRUE(road.runUntil(
            [&] {
                const OrderRequest* r = TradersFirstOrder(road);
                return r != nullptr && r->Status == OrderStatuses::Process && r->BrokerOrderNo != 0;
            },
            20000))
            << road.requestsText() << road.logTail();
        askDeleteAll(road, c.asked);
        asked = true;
    }
    ASSERT_TRUE(road.runUntil([&] { return asked; }, 20000)) << road.requestsText() << road.logTail();
    EXPECT_EQ(road.logLinesWith(QStringLiteral("Delete All Orders was not run: ")), 1) << road.logTail();
    ASSERT_TRUE(road.runUntil([&] { return e.NetQty == 50 && road.nothingWorking(); }, 30000))
        << "the broker filled the order, the program holds " << e.NetQty << "\n"
        << road.requestsText() << road.logTail();
    const OrderRequest* r = TradersFirstOrder(road);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Status, OrderStatuses::Complete) << road.requestsText();
    road.expectPositionsAreTheBrokers();
}

INSTANTIATE_TEST_SUITE_P(
    RoadDeleteAll, DeleteAllWhileTheBrokerWorks,
    ::testing::Values(Case{"MenuInsideThePlacementsWait", Asked::Menu, When::InsideThePlacementsWait},
                      Case{"CtrlDInsideThePlacementsWait", Asked::CtrlD, When::InsideThePlacementsWait},
                      Case{"MenuWhileItWorksAtTheBroker", Asked::Menu, When::WhileItWorksAtTheBroker},
                      Case{"CtrlDWhileItWorksAtTheBroker", Asked::CtrlD, When::WhileItWorksAtTheBroker}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace deleteall
}  // namespace zentor::e2e
