// A chart closed while its own timer tick runs: the tick's waits let other events run, and a close
// (a workspace load, "Close All Charts", the pane's close box) may come in one of them. The window
// stays, hidden and out of the program's charts, until the tick has returned, and the tick does no
// more on it; then the window goes.

#include "shell/ShellWindows.h"
#include "tests/shell/NiftyChartFixture.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

using namespace zentor;

namespace {

TEST(ChartCloseInsideTick, TheWindowOutlivesTheTickItWasClosedInAndGoesAfterIt) {
    test::NiftyChartFixture f;
    ASSERT_TRUE(f.ready());
    QPointer<FrmChart> form = f.form();
    ChartLiveWindow* live = f.main->chartCycle().liveOf(form);
    ASSERT_NE(live, nullptr);
    const std::uint64_t handle = form->hWnd();

    // The close comes in the first wait of the tick that takes the next trade.
    bool closedInsideTheTick = false;
    bool windowStayed = false;
    QTimer::singleShot(0, [&] {
        closedInsideTheTick = live->cycleRunning();
        f.main->windows().CloseChart(handle);
        windowStayed = !form.isNull();
    });
    f.quote(101.2);
    ASSERT_TRUE(closedInsideTheTick);
    EXPECT_TRUE(windowStayed);
    // Out of the program's charts at once, and no tick of it runs again.
    EXPECT_EQ(f.main->windows().FindByHandle(handle), nullptr);
    EXPECT_EQ(f.main->chartDesk().FormByHandle(handle), nullptr);
    EXPECT_TRUE(f.main->windows().LoadedCharts().empty());
    ASSERT_FALSE(form.isNull());
    EXPECT_FALSE(live->cycleRunning());

    // The window goes once the tick has returned.
    QCoreApplication::processEvents();
    EXPECT_TRUE(form.isNull());
}

}  // namespace
