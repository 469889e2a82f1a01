/*
 * Follows a chart window through loading, unloading and deactivation on a fresh data root. The
 * tests set state by hand, call one of these steps and check what it reset, read from the settings
 * files or reported to its caller.
 */
#include "chart/window/ChartWindow.h"

#include "tests/chart/window/ChartWindowFixture.h"

#include <gtest/gtest.h>

namespace zentor {
namespace {

TEST(ChartWindowLife, FormLoadWithoutSettingsFiles) {
    test::ChartWindowFixture f;
    ChartWindow& w = *f.window;
    // Both values are set beforehand so that FormLoad can be seen to clear them.
    w.requests.ReqChartReLoading = true;
    w.editing.MouseRecord = 7;
    w.FormLoad();
    EXPECT_TRUE(w.look.VolumePanel);
    EXPECT_EQ(w.signal.ChartStrategyID, 0);
    // With no stored name the strategy is the text "0", not an empty string.
    EXPECT_EQ(w.signal.ChartStrategy, QStringLiteral("0"));
    EXPECT_EQ(w.signal.ChartStrategyPLMode, 0);
    EXPECT_FALSE(w.requests.ReqChartReLoading);
    EXPECT_EQ(w.editing.MouseRecord, 0);
}

TEST(ChartWindowLife, FormLoadReadsTheVolumePanelAndTheDefaultStrategy) {
    test::ChartWindowFixture f;
    f.writeChartsIni("[CHART PROPERTIES]\r\nVolumePanel=0\r\n");
    test::TempRoot::writeAll(f.temp.path(QStringLiteral("\\settings\\Strategy.ini")),
                             "[DEFAULT STRATRGY]\r\nID=12.6\r\nName=SuperTrend\r\nPL Mode=2\r\n");
    f.window->FormLoad();
    EXPECT_FALSE(f.window->look.VolumePanel);
    // The stored 12.6 is rounded to 13; cutting off the fraction would give 12.
    EXPECT_EQ(f.window->signal.ChartStrategyID, 13);
    EXPECT_EQ(f.window->signal.ChartStrategy, QStringLiteral("SuperTrend"));
    EXPECT_EQ(f.window->signal.ChartStrategyPLMode, 2);
}

TEST(ChartWindowLife, UnloadForgetsTheScripOnlyWhenOneWasShown) {
    test::ChartWindowFixture f;
    ChartWindow& w = *f.window;
    w.scrip.COMP = QStringLiteral("ACME-EQ");
    w.scrip.TradeManagerID = 3;
    // An empty, zero, negative or non-numeric tag means that no scrip was shown, so Unload must
    // keep the scrip's data.
    for (const char* tag : {"", "0", "-2", "abc"}) {
        w.Tag = QLatin1String(tag);
        EXPECT_FALSE(w.ShowedScrip()) << tag;
        w.Unload();
        EXPECT_EQ(w.scrip.TradeManagerID, 3) << tag;
    }
    w.Tag = QStringLiteral("5");
    EXPECT_TRUE(w.ShowedScrip());
    w.Unload();
    EXPECT_EQ(w.scrip.TradeManagerID, 0);
    EXPECT_EQ(w.scrip.ScripID, 0);
    EXPECT_EQ(w.scrip.CompCode, 0);
    EXPECT_TRUE(w.scrip.COMP.isEmpty());
}

TEST(ChartWindowLife, DeactivateEndsEditingAndReportsAnIntervalChangeOnce) {
    test::ChartWindowFixture f;
    ChartWindow& w = *f.window;
    w.editing.UserEditing = true;
    EXPECT_FALSE(w.Deactivate());
    EXPECT_FALSE(w.editing.UserEditing);
    // The first Deactivate after an interval change returns true and clears the flag, so the next
    // one returns false.
    w.requests.ChartPeriodYes = true;
    EXPECT_TRUE(w.Deactivate());
    EXPECT_FALSE(w.requests.ChartPeriodYes);
    EXPECT_FALSE(w.Deactivate());
}

}  // namespace
}  // namespace zentor
