// Two charts stacked as tabs in the real main window, on a display with a window manager: the
// trader's click on a chart's tab brings it to the front, and within the status timer's second it
// is the chart the toolbars act on and the one the period toolbar shows, whichever chart had the
// focus before; on the robot's chart, a refused choice leaves the toolbar lighting that chart's
// interval alone.

#include "chart/view/ChartView.h"
#include "tests/shell/ChartTabsFixture.h"
#include "tests/shell/PeriodToolbarRefusal.h"
#include "tests/support/PrintQString.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QTest>
#include <QToolButton>

using namespace zentor;

namespace {

using DesktopTabsFixture = test::ChartTabsFixture;

TEST(ChartTabsOnDesktop, TheChartWhoseTabIsClickedIsTheActiveChartWithinASecond) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    DesktopTabsFixture f;
    ASSERT_TRUE(f.loaded(1) && f.loaded(2));
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.main.get()));
    FrmChart* nifty = f.formOf(1);
    FrmChart* bank = f.formOf(2);
    QAction* line = f.main->findChild<QAction*>(QStringLiteral("LineChart"));
    ASSERT_NE(line, nullptr);

    // The trader works in the BANKNIFTY chart first: a click inside it gives it the focus.
    ASSERT_TRUE(DesktopTabsFixture::inFront(bank));
    QTest::mouseClick(bank->StockChart(), Qt::LeftButton, Qt::NoModifier, bank->StockChart()->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return bank->isAncestorOf(QApplication::focusWidget()); }));

    const struct {
        FrmChart* front;
        FrmChart* behind;
        const char* lit;
        const char* dark;
    } turns[] = {{nifty, bank, "1M", "15M"}, {bank, nifty, "15M", "1M"}, {nifty, bank, "1M", "15M"}};
    for (const auto& turn : turns) {
        SCOPED_TRACE(turn.front->chartWindow().Caption.toStdString());
        const auto [bar, index] = f.tabOf(turn.front);
        ASSERT_NE(bar, nullptr) << "the charts are stacked as tabs";
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return DesktopTabsFixture::inFront(turn.front); }));
        QCoreApplication::processEvents();
        f.statusSecond();
        EXPECT_EQ(f.main->chartDesk().ActiveChartForm(), turn.front);
        auto* lit = f.main->findChild<QToolButton*>(QStringLiteral("Toolbar1_") + QLatin1String(turn.lit));
        auto* dark = f.main->findChild<QToolButton*>(QStringLiteral("Toolbar1_") + QLatin1String(turn.dark));
        ASSERT_TRUE(lit && dark);
        EXPECT_TRUE(lit->isChecked());
        EXPECT_FALSE(dark->isChecked());
        turn.front->chartWindow().look.CandleTypeNameSel.clear();
        turn.behind->chartWindow().look.CandleTypeNameSel.clear();
        line->trigger();
        EXPECT_EQ(turn.front->chartWindow().look.CandleTypeNameSel, QStringLiteral("LineChart"));
        EXPECT_TRUE(turn.behind->chartWindow().look.CandleTypeNameSel.isEmpty());
    }
}

TEST(ChartTabsOnDesktop, ARefusedChoiceLeavesThePeriodToolbarOnTheRobotsChartsInterval) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    DesktopTabsFixture f;
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.main.get()));
    test::expectRefusedChoicesLightTheChartsInterval(f);
}

}  // namespace
