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
    const std::chrono::milliseconds dropped = w.world.clock.monotonic();
    EXPECT_EQ(live->ticks.TickPauseUntil, dropped + std::chrono::seconds(5));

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
    EXPECT_EQ(live->ticks.TickPauseUntil, dropped + std::chrono::seconds(25));
}

// The pause after a drop is five seconds on the monotonic clock: a drop just before midnight lets
// the ticks in again five seconds later, not on the next day.
TEST(ChartCycleOrderLines, APauseSetJustBeforeMidnightEndsFiveSecondsLater) {
    ChartDeskWorld w;
    w.world.clock.setNow(QDateTime(QDate(2026, 1, 5), QTime(23, 59, 58)));
    const std::int32_t scrip = w.world.addSymbol({QStringLiteral("CRUDEOIL"), QStringLiteral("MCX")});
    ChartLiveServices services;
    services.robotSettings = &w.world.robot;
    ChartCycle cycle(*w.desk, services);
    MdlChart::OpenChartWindow(*w.desk, ChartDesk::FormName(), scrip, false);
    FrmChart* form = w.form(1);
    ASSERT_NE(form, nullptr);
    ChartWindow& chart = form->chartWindow();
    chart.Tag = QString::number(scrip);  // the scrip is loaded: the cycle only feeds its ticks
    ChartLiveWindow* live = cycle.liveOf(form);
    ASSERT_NE(live, nullptr);
    SymbolRecord& quote = *w.world.quotes.SymbolAt(scrip);
    const auto tick = [&](double price, double tradeTime) {
        quote.LastPrice = price;
        quote.LastTradeTime = tradeTime;
        live->timTimer_Timer();
        return live->ticks.LastAppliedPrice;
    };

    chart.StockChart.events().ObjectReleased(ChartObjectKind::Line, QStringLiteral("Horizontal1"), 3, 85);
    EXPECT_EQ(tick(6000, 20260105235958.0), 0);  // held back
    w.world.clock.advance(std::chrono::seconds(4));
    EXPECT_EQ(tick(6001, 20260106000002.0), 0);  // still within the five seconds
    w.world.clock.advance(std::chrono::seconds(2));
    EXPECT_EQ(tick(6002, 20260106000004.0), 6002);  // past midnight, five seconds after the drop
}

}  // namespace
}  // namespace zentor::test
