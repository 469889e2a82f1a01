// The layout template every chart loads when it is built carries looks, studies and panels: a chart
// keeps the interval it was opened or set with, in its bars, live ticks, caption, tab, the period
// toolbar, the trade manager's "Time.Intrvl" and the workspace store, whatever chart the template
// was last saved from. And a choice the robot's chart refuses leaves the period toolbar lighting
// that chart's interval alone.

#include "tests/shell/ChartTabsFixture.h"
#include "tests/shell/PeriodToolbarRefusal.h"
#include "tests/support/PrintQString.h"

#include <gtest/gtest.h>

using namespace zentor;

namespace {

using TemplateFixture = test::ChartTabsFixture;

constexpr std::int32_t kNifty = 1;
constexpr std::int32_t kBankNifty = 2;
constexpr std::int32_t kSbin = 3;

// BANKNIFTY set to "1 Hour" on the period toolbar, then a moving average added from its menu: the
// layout template is written from a 60-minute chart. Then SBIN's chart, opened from the market
// watch and set to "1" on the toolbar, or reopened from a workspace at one minute: each is a
// one-minute chart through and through, and its live bars split at the minute.
TEST(ChartTemplateInterval, AChartOpenedAfterATemplateFromAnHourlyChartKeepsItsOneMinute) {
    const struct {
        const char* road;
        bool fromWorkspace;
    } roads[] = {{"opened, then \"1\" on the period toolbar", false}, {"reopened from a workspace at 1", true}};
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        TemplateFixture f;
        ASSERT_TRUE(f.loaded(kBankNifty));
        f.bringToFront(f.formOf(kBankNifty));
        f.choosePeriodListItem(FrmToolbarPeriod::kIntervalButton, "1H");
        f.cycle();
        ASSERT_EQ(f.chartOf(kBankNifty)->requests.ChartPrvInterval, 60);
        ASSERT_TRUE(f.addMovingAverage(f.formOf(kBankNifty)));
        ASSERT_EQ(f.templateBarInterval(), 60) << "the template was saved on the hourly chart";

        if (road.fromWorkspace) {
            f.main->windows().OpenChart(kSbin, 1, 0);
        } else {
            f.main->windows().OpenChart(kSbin);
        }
        // Built: at 60 minutes its history makes two bars.
        const auto built = [&] { return f.chartOf(kSbin) && f.chartOf(kSbin)->Tag == QString::number(kSbin); };
        for (int i = 0; i < 10 && !built(); ++i) f.cycle();
        ASSERT_TRUE(built());
        FrmChart* sbin = f.formOf(kSbin);
        f.bringToFront(sbin);
        ASSERT_EQ(f.main->chartDesk().ActiveChartForm(), sbin);
        if (!road.fromWorkspace) {
            f.periodButton(QStringLiteral("1M"))->click();
            f.cycle();
        }
        ChartWindow& w = sbin->chartWindow();
        EXPECT_TRUE(w.StockChart.HasSeries(QStringLiteral("Simple Moving Average"))) << "the template's study came";

        EXPECT_EQ(w.requests.ChartPrvInterval, 1);
        EXPECT_EQ(w.StockChart.BarInterval(), 1);
        EXPECT_TRUE(w.Caption.startsWith(QStringLiteral("SBIN : 1 Minute | "))) << w.Caption.toStdString();
        EXPECT_EQ(TemplateFixture::dockOf(sbin)->windowTitle(), w.Caption);
        f.bringToFront(f.formOf(kNifty));
        f.bringToFront(sbin);
        EXPECT_EQ(f.litPeriodButtons(), QStringList{QStringLiteral("1M")});
        // What the trade manager's "Time.Intrvl" shows.
        ASSERT_NE(f.entryOf(kSbin), nullptr);
        EXPECT_EQ(f.entryOf(kSbin)->ChartPrvInterval, 1);
        ASSERT_TRUE(test::saveWorkspace(*f.main, QStringLiteral("now")));
        EXPECT_EQ(f.storedInterval(QStringLiteral("now"), kSbin), 1);

        // The history ends with the 10:44 bar; live trades split at every minute.
        const int records = w.StockChart.RecordCount();
        f.trade(kSbin, 301, "104510");
        f.trade(kSbin, 302, "104550");
        EXPECT_EQ(w.StockChart.RecordCount(), records + 1);
        EXPECT_EQ(f.newestBarMinute(kSbin), 10 * 60 + 45);
        f.trade(kSbin, 303, "104605");
        EXPECT_EQ(w.StockChart.RecordCount(), records + 2);
        EXPECT_EQ(f.newestBarMinute(kSbin), 10 * 60 + 46);
    }
}

// The robot's NIFTY chart at one minute, reopened by a workspace load after the layout template was
// saved from the 15-minute BANKNIFTY chart: its live bars close at every minute while the robot
// trades it, and the quit stores it at one minute.
TEST(ChartTemplateInterval, TheRobotsOneMinuteChartKeepsSplittingAtTheMinuteAndIsStoredSo) {
    TemplateFixture f;
    ASSERT_TRUE(f.loaded(kNifty) && f.loaded(kBankNifty));
    ASSERT_TRUE(test::saveWorkspace(*f.main, QStringLiteral("day")));
    f.bringToFront(f.formOf(kBankNifty));
    ASSERT_TRUE(f.addMovingAverage(f.formOf(kBankNifty)));
    ASSERT_EQ(f.templateBarInterval(), 15);
    ASSERT_TRUE(test::loadWorkspace(*f.main, QStringLiteral("day")));
    for (int i = 0; i < 10 && !(f.loaded(kNifty) && f.loaded(kBankNifty)); ++i) f.cycle();
    ASSERT_TRUE(f.loaded(kNifty) && f.loaded(kBankNifty));
    TradeManagerEntry* entry = f.entryOf(kNifty);
    ASSERT_NE(entry, nullptr);
    entry->RobotTradeOn = true;

    ChartWindow& nifty = *f.chartOf(kNifty);
    EXPECT_EQ(nifty.StockChart.BarInterval(), 1);
    const int records = nifty.StockChart.RecordCount();
    const struct {
        const char* at;
        int newBars;
        int minute;
    } trades[] = {{"104510", 1, 645}, {"104550", 1, 645}, {"104605", 2, 646},
                  {"104700", 3, 647}, {"104859", 4, 648}, {"104901", 5, 649}};
    double price = 100;
    for (const auto& t : trades) {
        SCOPED_TRACE(t.at);
        f.trade(kNifty, price += 3, t.at);
        EXPECT_EQ(nifty.StockChart.RecordCount(), records + t.newBars);
        EXPECT_EQ(f.newestBarMinute(kNifty), t.minute);
    }
    EXPECT_EQ(entry->ChartPrvInterval, 1);

    test::pressInCustomBox(QStringLiteral("Quit"));
    ASSERT_TRUE(f.main->Form_Unload(0));
    EXPECT_EQ(f.storedInterval(f.program->shell().AppName, kNifty), 1);
    EXPECT_EQ(f.storedInterval(f.program->shell().AppName, kBankNifty), 15);
}

TEST(ChartTemplateInterval, ARefusedChoiceLeavesThePeriodToolbarOnTheRobotsChartsInterval) {
    TemplateFixture f;
    test::expectRefusedChoicesLightTheChartsInterval(f);
}

}  // namespace
