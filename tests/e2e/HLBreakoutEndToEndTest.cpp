// H/L Breakout on the simulator's market: the trader switches the NIFTY chart to H/L Breakout from
// its strategy menu and types a target and a stop loss into the page it opens (for this chart
// alone); the robot's first order on the chart's signal goes out with the levels worked out from
// those percentages of the opening candle's range.

#include "chart/forms/ChartDesk.h"
#include "chart/forms/FrmChart.h"
#include "chart/window/ChartWindow.h"
#include "orders/OrderPipeline.h"
#include "platform/Basic.h"
#include "platform/IniFile.h"
#include "shell/RobotTrading.h"
#include "strategies/windows/FrmCustomStrategy.h"
#include "tests/e2e/RoadFixture.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace zentor::e2e {
namespace {

void typeInto(FrmCustomStrategy& dialog, const char* box, const char* text) {
    auto* edit = dialog.findChild<QLineEdit*>(QLatin1String(box));
    ASSERT_NE(edit, nullptr) << box;
    edit->selectAll();
    edit->insert(QLatin1String(text));
    Q_EMIT edit->textEdited(edit->text());
}

TEST(HLBreakoutRoad, TheFirstRobotOrderCarriesTheTargetAndStopLossAppliedAtTheSwitch) {
    Road road;
    // The strategy's target and stop loss go to the trade-manager entry: per-order profit and risk.
    IniFile robotic(road.root.path(QStringLiteral("\\settings\\Robotic.ini")));
    robotic.write(QStringLiteral("P/L SETTINGS"), QStringLiteral("PerOrderProfit"), QStringLiteral("1"));
    robotic.write(QStringLiteral("P/L SETTINGS"), QStringLiteral("PerOrderRisk"), QStringLiteral("1"));
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());

    // The trader stops the robot on the entry to change the chart's strategy, types far levels (so
    // that the market's break lies inside them) and applies them without "Apply all charts".
    road.entry().RobotTradeOn = false;
    FrmChart* form = road.main->chartDesk().ActiveChartForm();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(&form->chartWindow(), road.chart);
    bool applied = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<FrmCustomStrategy*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        typeInto(*dialog, "txtHLtarget", "4000");
        typeInto(*dialog, "txtHLstoploss", "3000");
        dialog->findChild<QPushButton*>(QStringLiteral("cmdHLapply"))->click();
        applied = !dialog->isVisible();
    });
    form->menu().action(QStringLiteral("mnuHLBreakoutStrategy"))->trigger();
    ASSERT_TRUE(applied);
    EXPECT_EQ(road.chart->signal.ChartStrategyID, 7);
    ASSERT_TRUE(
        road.runUntil([&] { return road.chart->signal.ChartStrategy == QLatin1String("H/L Breakout"); }, 30000));
    road.entry().RobotTradeOn = true;
    const OpenFireParams& p = road.chart->openFire;
    EXPECT_DOUBLE_EQ(p.sOpenFire_TgtVal, 4000);
    EXPECT_DOUBLE_EQ(p.sOpenFire_SLVal, 3000);

    // The first robot order of the scrip, and the entry's target and stop loss as it goes out.
    const auto& requests = road.main->robotTrading().orders().Requests().OrderRequests;
    const OrderRequest* first = nullptr;
    double target = 0;
    double stop = 0;
    ASSERT_TRUE(road.runUntil(
        [&] {
            for (std::size_t i = 1; i < requests.size() && !first; ++i)
                if (requests[i].ScripID == road.niftyId) first = &requests[i];
            if (first) {
                target = road.entry().TargetPrice;
                stop = road.entry().StopLossPrice;
            }
            return first != nullptr;
        },
        180000))
        << road.chart->signal.CurrentSignal.toStdString() << " band " << p.sOpenFire_HighPrice << "/"
        << p.sOpenFire_LowPrice << "\n"
        << road.logTail();

    const QString side = road.chart->signal.CurrentSignal;
    ASSERT_TRUE(side == QLatin1String("BUY") || side == QLatin1String("SELL")) << side.toStdString();
    EXPECT_EQ(first->BuySell, side);
    const double range = p.sOpenFire_HighPrice - p.sOpenFire_LowPrice;
    ASSERT_GT(range, 0);
    const double targetDistance = basic::roundHalfEven(range / 100 * 4000, 2);
    const double stopDistance = basic::roundHalfEven(range / 100 * 3000, 2);
    EXPECT_DOUBLE_EQ(p.sOpenFire_TgtPrice, targetDistance);
    EXPECT_DOUBLE_EQ(p.sOpenFire_SLPrice, stopDistance);
    if (side == QLatin1String("BUY")) {
        EXPECT_DOUBLE_EQ(target, p.sOpenFire_HighPrice + targetDistance);
        EXPECT_DOUBLE_EQ(stop, p.sOpenFire_HighPrice - stopDistance);
    } else {
        EXPECT_DOUBLE_EQ(target, p.sOpenFire_LowPrice - targetDistance);
        EXPECT_DOUBLE_EQ(stop, p.sOpenFire_LowPrice + stopDistance);
    }
    road.screenshot(QStringLiteral("hl_breakout_first_order"));
    road.expectNothingAtTheBroker();
}

}  // namespace
}  // namespace zentor::e2e
