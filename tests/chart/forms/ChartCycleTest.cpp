// The order lines that come with a chart window's live half: a dropped target line asks through the
// cycle's confirmation, and any dropped line holds back the window's live ticks.

#include "chart/forms/ChartCycle.h"
#include "chart/forms/MdlChart.h"
#include "chart/window/ChartTimer.h"
#include "tests/chart/forms/ChartFormsFixture.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

TEST(ChartCycleOrderLines, DroppedLinesAskThroughTheCycleAndPauseTheLiveTicks) {
    ChartDeskWorld w;
    w.world.clock.setNow(QDateTime(QDate(2026, 1, 5), QTime(11, 30, 0)));
    ChartLiveServices services;
    services.robotSettings = &w.world.robot;
    ChartCycle cycle(*w.desk, services);

    MdlChart::OpenChartWindow(*w.desk, ChartDesk::FormName(), 2, false);
    FrmChart* form = w.form(1);
    ASSERT_NE(form, nullptr);
    ChartWindow& chart = form->chartWindow();
    TradeManagerEntry e;
    e.ScripID = 2;
    e.InUse = true;
    e.NetSide = QStringLiteral("SELL");
    e.NetQty = 10;
    e.TargetPrice = 90;
    w.world.state.TradeManagerEntries.push_back(e);
    chart.scrip.CompCode = 2;
    chart.scrip.TradeManagerID = static_cast<std::int32_t>(w.world.state.TradeManagerEntries.size()) - 1;

    ChartLiveWindow* live = cycle.liveOf(form);
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(cycle.liveOf(form), live);
    auto& released = chart.StockChart.events().ObjectReleased;
    ASSERT_TRUE(released);

    // No confirmation hook: the drop is refused and the entry keeps its price.
    chart.editing.MousePrice = 85;
    released(ChartObjectKind::Line, QStringLiteral("TARGET"), 3, 85);
    EXPECT_DOUBLE_EQ(w.world.state.TradeManagerEntries.back().TargetPrice, 90);
    EXPECT_EQ(live->ticks.TickPauseUntil, 11 * 3600 + 30 * 60 + 5);

    QStringList asks;
    cycle.confirmLineModify = [&](std::int32_t scrip, const QString& side, const QString& line,
                                  double price) {
        asks << QStringLiteral("%1 %2 %3 %4").arg(scrip).arg(side, line).arg(price);
        return true;
    };
    w.world.clock.advance(std::chrono::seconds(20));
    released(ChartObjectKind::Line, QStringLiteral("TARGET"), 3, 85);
    EXPECT_EQ(asks, QStringList{QStringLiteral("2 SELL TARGET 85")});
    EXPECT_DOUBLE_EQ(w.world.state.TradeManagerEntries.back().TargetPrice, 85);
    EXPECT_EQ(live->ticks.TickPauseUntil, 11 * 3600 + 30 * 60 + 25);
}

}  // namespace
}  // namespace zentor::test
