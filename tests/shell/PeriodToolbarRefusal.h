#pragma once

// The period toolbar on the robot's chart, run offscreen and on the virtual display: the trader asks
// NIFTY's one-minute chart for 5 minutes and a week of history, and the robot starts on the chart's
// entry before its timer serves either; then every kind of choice is made while the robot holds the
// chart. The chart refuses each, and the toolbar lights NIFTY's one minute and nothing else, its
// interval one minute.

#include "tests/shell/ChartTabsFixture.h"
#include "tests/support/PrintQString.h"

#include <gtest/gtest.h>
#include <functional>

namespace zentor::test {

inline void expectRefusedChoicesLightTheChartsInterval(ChartTabsFixture& f) {
    ASSERT_TRUE(f.loaded(1));
    FrmChart* nifty = f.formOf(1);
    ChartWindow& w = nifty->chartWindow();
    auto* toolbar = f.main->findChild<FrmToolbarPeriod*>();
    ASSERT_NE(toolbar, nullptr);
    f.bringToFront(nifty);
    ASSERT_EQ(f.main->chartDesk().ActiveChartForm(), nifty);
    ASSERT_EQ(f.litPeriodButtons(), QStringList{QStringLiteral("1M")});

    QTest::mouseClick(f.periodButton(QStringLiteral("5M")), Qt::LeftButton);
    f.choosePeriodListItem(FrmToolbarPeriod::kPeriodButton, "1W");
    ASSERT_TRUE(w.requests.ReqChartReLoading && w.requests.ReqChartRefresh);
    TradeManagerEntry* entry = f.entryOf(1);
    ASSERT_NE(entry, nullptr);
    entry->RobotTradeOn = true;
    f.cycle();
    ASSERT_EQ(w.requests.ChartPrvInterval, 1);
    ASSERT_TRUE(f.eventTexts().contains(
        QStringLiteral("NIFTY - Reloading chart request has been blocked, Since robotic system is ON.")));
    EXPECT_EQ(f.litPeriodButtons(), QStringList{QStringLiteral("1M")}) << "refused by the chart's timer";
    EXPECT_EQ(toolbar->ChartInterval(), 1);

    const struct {
        const char* choice;
        std::function<void()> make;
    } choices[] = {
        {"the period button", [&] { QTest::mouseClick(f.periodButton(QStringLiteral("Week")), Qt::LeftButton); }},
        {"\"1 Day\" of the period list", [&] { f.choosePeriodListItem(FrmToolbarPeriod::kPeriodButton, "1D"); }},
        {"the 15-minute button", [&] { QTest::mouseClick(f.periodButton(QStringLiteral("15M")), Qt::LeftButton); }},
        {"\"2 Hours\" of the interval list",
         [&] { f.choosePeriodListItem(FrmToolbarPeriod::kIntervalButton, "2H"); }},
    };
    for (const auto& c : choices) {
        SCOPED_TRACE(c.choice);
        c.make();
        EXPECT_EQ(f.litPeriodButtons(), QStringList{QStringLiteral("1M")});
        f.cycle();
        EXPECT_EQ(f.litPeriodButtons(), QStringList{QStringLiteral("1M")});
        EXPECT_EQ(toolbar->ChartInterval(), 1);
        EXPECT_EQ(w.requests.ChartPrvInterval, 1);
        EXPECT_EQ(w.StockChart.BarInterval(), 1);
    }
}

}  // namespace zentor::test
