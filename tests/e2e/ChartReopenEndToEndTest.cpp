// The robot's chart closed while its robot holds a position, and opened again, end to end on the
// simulator's market on paper. The close's question is true about what guards the position that
// stays open; the chart opened again takes the entry back, the robot's dynamic exit closes the
// position the reopened chart's trend has turned against, and the robot then acts on the chart's
// next signals, the one on the side it held when the chart closed as the one on the other side, as
// the robot of a chart never closed does: each leaves the entry holding the signal's side.

#include "chart/forms/ChartDesk.h"
#include "chart/forms/FrmChart.h"
#include "chart/window/ChartWindow.h"
#include "orders/OrderPipeline.h"
#include "platform/Basic.h"
#include "settings_store/RobotSettings.h"
#include "shell/RobotTrading.h"
#include "shell/ShellWindows.h"
#include "tests/e2e/RoadFixture.h"
#include "trademanager/OrderPort.h"

#include <gtest/gtest.h>
#include <QAction>
#include <iterator>

namespace zentor::e2e {
namespace chartreopen {

bool holds(const TradeManagerEntry& e) { return e.PositionOpen && e.NetQty != 0; }

// The road with the robot's dynamic exit on and no square-off before the afternoon.
RoadOptions reopenDay() {
    RoadOptions options;
    options.marketClose = QTime(14, 0);
    return options;
}

FrmChart* formShowing(Road& road, std::int32_t scrip) {
    for (FrmChart* form : road.main->chartDesk().Forms())
        if (form->chartWindow().scrip.ScripID == scrip) return form;
    return nullptr;
}

// What the close's question must say of the entry's guards, as they stand.
std::vector<QString> guardsSaid(const TradeManagerEntry& e) {
    if (!e.TargetModified && !e.StopLossModified)
        return {QStringLiteral(
            "It has no target and no stop loss: it is unguarded until you exit it from the trade "
            "manager or the square-off closes it.")};
    std::vector<QString> said;
    if (e.TargetModified) said.push_back(QStringLiteral("target at ") + basic::numberToText(e.TargetPrice));
    if (e.StopLossModified)
        said.push_back(QStringLiteral("stop loss at ") + basic::numberToText(e.StopLossPrice));
    said.push_back(QStringLiteral(" while its robot runs"));
    return said;
}

TEST(RoadChartReopen, TheReopenedChartsRobotActsOnItsNextSignalsOfBothSides) {
    Road road(reopenDay());
    ASSERT_NO_FATAL_FAILURE(road.start());
    road.program->robotSettings().DynamicExitOn = true;
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());
    const TradeManagerEntry& e = road.entry();
    const OrderRequestState& orders = road.main->robotTrading().orders().Requests();

    // The chart's next new signal on its newest bar (its side), and the number of the last order
    // request before the chart's run that marked it: an order on the signal comes after it.
    std::int32_t lastRecord = 0;
    QString lastSide;
    const auto nextSignal = [&](std::int32_t& requestsBeforeSignal) {
        QString side;
        std::int32_t requestsBefore = orders.requestUpperBound();
        const bool came = road.runUntil(
            [&] {
                const ChartSignalState& s = road.chart->signal;
                const bool signal =
                    (s.CurrentSignal == QLatin1String("BUY") || s.CurrentSignal == QLatin1String("SELL")) &&
                    s.CurrentSignalRecord == road.chart->StockChart.RecordCount() &&
                    (s.CurrentSignalRecord != lastRecord || s.CurrentSignal != lastSide);
                if (signal) {
                    side = s.CurrentSignal;
                    lastRecord = s.CurrentSignalRecord;
                    lastSide = side;
                    requestsBeforeSignal = requestsBefore;
                }
                requestsBefore = orders.requestUpperBound();
                return signal;
            },
            120000);
        return came ? side : QString();
    };
    // The robot acted on the signal of `side`: an order of that side at once, and the entry holding
    // that side after the fill.
    const auto actedOn = [&](const QString& side, std::int32_t requestsBeforeSignal) {
        SCOPED_TRACE(side.toStdString() + " signal");
        bool ordered = false;
        for (std::int32_t n = requestsBeforeSignal + 1; n <= orders.requestUpperBound(); ++n)
            ordered =
                ordered || (orders.request(n).ScripID == road.niftyId && orders.request(n).BuySell == side);
        EXPECT_TRUE(ordered) << "the robot did not act on the signal" << road.requestsText();
        EXPECT_TRUE(road.runUntil([&] { return holds(e) && e.NetSide == side; }, 5000))
            << "the robot holds no position of the signal's side" << road.requestsText();
    };

    // Closed while a position is held, then opened again a few minutes later, until the reopened
    // chart shows the trend turned against the side held and its next signal is on the side held:
    // the case where the robot's memory of the closed chart (its trend on the side held) would hold
    // back that signal.
    QString held;
    std::int32_t requestsBeforeHeldSide = 0;
    bool turned = false;
    // Minutes of the market without the chart, about the length of a leg of its trend and not
    // a whole turn of it, so that the reopened chart shows the turn but not the next one. Where in
    // a leg the chart closes follows the machine's pace (the program's clock follows the
    // simulator's real time), and only some closes meet the case: enough of them that
    // a busy machine still meets it.
    constexpr int kClosedMs[] = {4500, 3800, 5200, 4200, 4900, 3500, 4600, 4000, 5000, 3700};
    for (std::size_t attempt = 0; attempt < std::size(kClosedMs) && !turned; ++attempt) {
        ASSERT_TRUE(road.runUntil([&] { return holds(e); }, 60000)) << road.requestsText();
        held = e.NetSide;
        FrmChart* form = formShowing(road, road.niftyId);
        ASSERT_NE(form, nullptr);
        const std::vector<QString> guards = guardsSaid(e);
        const qsizetype before = road.boxes.size();
        form->menu().action(QStringLiteral("mnuCloseChart"))->trigger();
        road.chart = nullptr;
        ASSERT_TRUE(road.runUntil([&] { return road.openCharts().empty(); }, 10000));
        ASSERT_GT(road.boxes.size(), before);
        const QString question = road.boxes.at(before);
        EXPECT_TRUE(question.contains(
            QStringLiteral(" stays open on paper: no strategy manages it once the chart is closed")))
            << question.toStdString();
        for (const QString& part : guards) EXPECT_TRUE(question.contains(part)) << question.toStdString();
        ASSERT_TRUE(e.InUse);
        EXPECT_EQ(e.NetSide, held);

        road.run(kClosedMs[attempt]);
        road.main->windows().OpenChart(road.niftyId);
        ASSERT_TRUE(road.runUntil(
            [&] {
                FrmChart* reopened = formShowing(road, road.niftyId);
                return reopened && reopened->chartWindow().scrip.TradeManagerID == road.entryId &&
                       reopened->chartWindow().StockChart.RecordCount() > 2;
            },
            30000))
            << "the reopened chart never took its entry back";
        road.chart = &formShowing(road, road.niftyId)->chartWindow();
        // The turn came while the chart was closed: its signal lies before the newest bar, so it is
        // no new signal to the robot, and the position held against it is only closed, by one exit
        // (a signal of the reopened chart's newest bars before that would be another case).
        const ChartSignalState& s = road.chart->signal;
        if (!(s.StockTrend == QLatin1String("BUY") || s.StockTrend == QLatin1String("SELL")) ||
            s.StockTrend == held || s.CurrentSignal != s.StockTrend ||
            s.CurrentSignalRecord >= road.chart->StockChart.RecordCount())
            continue;
        const std::int32_t atReopen = orders.requestUpperBound();
        ASSERT_TRUE(road.runUntil([&] { return !holds(e) || e.NetSide != held; }, 20000))
            << road.requestsText();
        ASSERT_TRUE(road.runUntil([&] { return road.nothingWorking(); }, 20000)) << road.requestsText();
        if (orders.requestUpperBound() != atReopen + 1 ||
            orders.request(atReopen + 1).InitiationType != OrderKinds::Exit || holds(e))
            continue;
        lastRecord = s.CurrentSignalRecord;
        lastSide = s.CurrentSignal;
        turned = nextSignal(requestsBeforeHeldSide) == held;
    }
    ASSERT_TRUE(turned) << "the trend never turned while the chart was closed";

    // The first signal after the turn, on the side held when the chart closed, and the next one of
    // the other side: the robot acts on each as on a chart never closed.
    actedOn(held, requestsBeforeHeldSide);
    const QString other = held == QLatin1String("BUY") ? QStringLiteral("SELL") : QStringLiteral("BUY");
    std::int32_t requestsBeforeOther = 0;
    QString side;
    for (int n = 0; n < 5 && side != other; ++n) side = nextSignal(requestsBeforeOther);
    ASSERT_EQ(side, other) << "no signal of the other side came";
    actedOn(other, requestsBeforeOther);
    road.expectNothingAtTheBroker();
}

}  // namespace chartreopen
}  // namespace zentor::e2e
