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
#include <QTimer>
#include <QAbstractItemView>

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

// The period toolbar lights the interval of the chart it acts on as soon as that chart is built,
// without the trader going through the tabs: a new chart opened beside the others, and the active
// chart rebuilt for a strategy chosen from its menu (its parameters page taking the focus while it
// shows).
TEST(ChartTabsOnDesktop, ThePeriodToolbarLightsTheActiveChartsIntervalOnceItIsBuilt) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    DesktopTabsFixture f;
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.main.get()));
    const auto settle = [&] {
        QTest::qWait(200);
        f.statusSecond();
        QTest::qWait(100);
    };
    // The trader opens SBIN's chart at 5 minutes: it comes in front and is the active chart at the
    // status timer's next second, before its timer has built it.
    const std::vector<FrmChart*> before = f.main->chartDesk().Forms();
    f.main->windows().OpenChart(3, 5, 0);
    FrmChart* sbin = nullptr;
    for (FrmChart* form : f.main->chartDesk().Forms())
        if (std::find(before.begin(), before.end(), form) == before.end()) sbin = form;
    ASSERT_NE(sbin, nullptr);
    settle();
    ASSERT_EQ(f.main->chartDesk().ActiveChartForm(), sbin);
    for (int i = 0; i < 10 && !f.loaded(3); ++i) f.cycle();
    ASSERT_TRUE(f.loaded(3));
    settle();
    ASSERT_EQ(sbin->chartWindow().requests.ChartPrvInterval, 5);
    EXPECT_EQ(f.litPeriodButtons(), QStringList{QStringLiteral("5M")}) << "the new chart";

    // A strategy chosen from its menu: the parameters page shows, is closed, and the chart rebuilds.
    QTest::mouseClick(sbin->StockChart(), Qt::LeftButton, Qt::NoModifier, sbin->StockChart()->rect().center());
    bool seen = false;
    QTimer::singleShot(50, [&] {
        QWidget* page = QApplication::activeModalWidget();
        seen = page != nullptr;
        if (page) QMetaObject::invokeMethod(page, "reject", Qt::QueuedConnection);
    });
    sbin->menu().action(QStringLiteral("mnuSupertrendStrategy"))->trigger();
    ASSERT_TRUE(seen) << "the strategy's parameters page";
    for (int i = 0; i < 10; ++i) f.cycle();
    settle();
    ASSERT_EQ(f.main->chartDesk().ActiveChartForm(), sbin);
    EXPECT_EQ(sbin->chartWindow().signal.ChartStrategyID, 12) << "Supertrend +";
    EXPECT_EQ(f.litPeriodButtons(), QStringList{QString::number(sbin->chartWindow().requests.ChartPrvInterval) + u'M'})
        << "after the strategy change";

    // The trader rebuilds it at 15 minutes and goes on working in the event log: the chart keeps
    // being the one the toolbar acts on, and the toolbar keeps its interval lit.
    QTest::mouseClick(f.periodButton(QStringLiteral("15M")), Qt::LeftButton);
    for (int i = 0; i < 10 && sbin->chartWindow().requests.ChartPrvInterval != 15; ++i) f.cycle();
    ASSERT_EQ(sbin->chartWindow().requests.ChartPrvInterval, 15);
    QTest::mouseClick(sbin->StockChart(), Qt::LeftButton, Qt::NoModifier, sbin->StockChart()->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return sbin->isAncestorOf(QApplication::focusWidget()); }));
    if (!f.main->messageEvents().isVisible()) f.main->menu().action(QStringLiteral("mnuMessageLogs"))->trigger();
    QTest::qWait(200);
    auto* log = f.main->messageEvents().findChild<QAbstractItemView*>();
    ASSERT_TRUE(log && log->isVisible());
    QTest::mouseClick(log->viewport(), Qt::LeftButton, Qt::NoModifier, log->viewport()->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sbin->isAncestorOf(QApplication::focusWidget()); }));
    settle();
    ASSERT_EQ(f.main->chartDesk().ActiveChartForm(), sbin);
    EXPECT_EQ(f.litPeriodButtons(), QStringList{QStringLiteral("15M")}) << "with the focus in the event log";
}

}  // namespace
