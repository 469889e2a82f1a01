// Swing: the flips of the side against the parabolic stop-and-reverse (0.1 step, 0.9 maximum) on a
// fixture whose study values are worked out by hand, the study's parameters, a study the chart
// already shows, and the newest-bar runs.

#include "strategies/swing/Swing.h"

#include "chart/control/ZentorChartX.h"
#include "tests/strategies/StrategyFixture.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

// Up two bars, stopped out on record 5, down, stopped out again on record 8.
const std::vector<FixtureBar> kSwingBars = {
    {100, 102, 99, 101},    {101, 104, 100, 103},    {103, 106, 102, 105},
    {105, 107, 104, 106},   {106, 106.5, 101, 101.5}, {101.5, 102, 98, 99},
    {99, 100, 97, 98},      {98, 108, 97.5, 107.5},  {107, 109, 106, 108.25},
};

// The study by hand (step 0.1, maximum 0.9), records 2 to 9; record 1 has none.
//   r2 long from the first two bars: stop min(99, 100) = 99, extreme 104
//   r3 99 + 0.1 * (104 - 99) = 99.5, held under the two lows before: 99; extreme 106, factor 0.2
//   r4 99 + 0.2 * (106 - 99) = 100.4, under the lows 102, 100: 100; extreme 107, factor 0.3
//   r5 100 + 0.3 * (107 - 100) = 102.1 -> 102; low 101 <= 102: short at max(107, 106.5, 107) = 107
//   r6 107 + 0.1 * (101 - 107) = 106.4, over the highs 106.5, 107: 107; extreme 98, factor 0.2
//   r7 107 + 0.2 * (98 - 107) = 105.2, over 102, 106.5: 106.5; extreme 97, factor 0.3
//   r8 106.5 + 0.3 * (97 - 106.5) = 103.65; high 108 >= 103.65: long at min(97, 97.5, 97) = 97
//   r9 97 + 0.1 * (108 - 97) = 98.1, under the lows 97.5, 97: 97
const double kSwingSar[] = {99, 99, 100, 107, 107, 106.5, 97, 97};

class SwingTest : public StrategyFixture, public ::testing::Test {
protected:
    explicit SwingTest(const std::vector<FixtureBar>& bars = kSwingBars) {
        loadBars(bars);
        bindEntry();
    }
    void run(bool lastRecordOnly = false, bool asSignalSource = false) {
        StrategyChart c = chart();
        SwingStrategy(c, lastRecordOnly, asSignalSource);
    }
    const ChartObject* mark(const char* key) const { return window->StockChart.object(505, QLatin1String(key)); }
};

TEST_F(SwingTest, TheStudyIsTheLibrarysParabolicWithTheStrategysParameters) {
    run();
    const ChartStudy* study = stock().study(QStringLiteral("Parabolic"));
    ASSERT_NE(study, nullptr);
    EXPECT_EQ(study->type, 17);
    EXPECT_EQ(study->panel, 0);
    ASSERT_GE(study->parameters.size(), 3u);
    EXPECT_EQ(study->parameters[0].text, QStringLiteral("ACME"));
    EXPECT_EQ(study->parameters[1].value, 0.1);
    EXPECT_EQ(study->parameters[2].value, 0.9);

    EXPECT_EQ(stock().GetValue(QStringLiteral("Parabolic"), 1), ZentorChartX::NoValue);
    for (int r = 2; r <= 9; ++r)
        EXPECT_DOUBLE_EQ(stock().GetValue(QStringLiteral("Parabolic"), r), kSwingSar[r - 2]) << "record " << r;
}

TEST_F(SwingTest, FlipsAtEachChangeOfSideAndKeepsOneMarkOfEachSide) {
    run();
    // r2 BUY (99 < 103), r5 SELL (107 > 101.5), r8 BUY (97 < 107.5); the BUY of r2 is replaced.
    EXPECT_EQ(stock().GetObjectCount(505), 2);
    const ChartObject* buy = mark("BUY");
    ASSERT_NE(buy, nullptr);
    EXPECT_EQ(buy->record1, 8);
    EXPECT_EQ(buy->value1, 97.5);
    EXPECT_EQ(buy->text, QStringLiteral("Buy ACME @ 97.5\r\nDate: 15/12/2023 09:22:00"));
    EXPECT_TRUE(buy->picture == temp.path(QStringLiteral("\\Image\\BtBuy.bmp")));
    EXPECT_FALSE(buy->selectable);
    const ChartObject* sell = mark("SELL");
    ASSERT_NE(sell, nullptr);
    EXPECT_EQ(sell->record1, 5);
    EXPECT_EQ(sell->value1, 106.5);
    EXPECT_EQ(sell->text, QStringLiteral("Sell ACME @ 106.5\r\nDate: 15/12/2023 09:19:00"));
    EXPECT_TRUE(sell->picture == temp.path(QStringLiteral("\\Image\\BtSell.bmp")));

    EXPECT_EQ(window->signal.StockTrend, QStringLiteral("BUY"));
    EXPECT_EQ(window->signal.CurrentSignal, QStringLiteral("BUY"));
    EXPECT_EQ(window->signal.CurrentSignalRecord, 8);
    EXPECT_TRUE(popups.empty()) << "the newest record carries no signal";
}

TEST_F(SwingTest, ANewestBarRunComparesTheNewestRecordWithTheSideHeld) {
    run();
    window->dynamic.TrailSL_Price = 5;
    // Still above the study: no mark, no alert; the order manager is consulted all the same.
    openBar({108.25, 110, 108, 109.5});
    run(true);
    EXPECT_EQ(stock().GetObjectCount(505), 2);
    EXPECT_EQ(window->signal.CurrentSignalRecord, 8);
    EXPECT_TRUE(popups.empty());
    EXPECT_EQ(window->dynamic.TrailSL_Price, 5) << "only a full run clears the trailing stop";

    // A collapse under the study: SELL on the newest record, alerted.
    openBar({109.5, 109.5, 90, 91});
    run(true);
    ASSERT_NE(mark("SELL"), nullptr);
    EXPECT_EQ(mark("SELL")->record1, 11);
    EXPECT_EQ(window->signal.CurrentSignalRecord, 11);
    EXPECT_EQ(popups.size(), 1u);

    run(false);
    EXPECT_EQ(window->dynamic.TrailSL_Price, 0);
}

TEST_F(SwingTest, AStudyAlreadyOnThePricePanelKeepsItsParameters) {
    stock().AddIndicatorSeries(17, QStringLiteral("Parabolic"), 0, false);
    stock().IndicatorParamValue(QStringLiteral("Parabolic"), 2, 0.02);
    stock().IndicatorParamValue(QStringLiteral("Parabolic"), 3, 0.2);
    run();
    EXPECT_EQ(stock().GetIndicatorCountByType(17), 1);
    EXPECT_EQ(stock().study(QStringLiteral("Parabolic"))->parameters[1].value, 0.02);
}

// A flat chart: the study sits on the close throughout.
class SwingFlatTest : public SwingTest {
protected:
    SwingFlatTest() : SwingTest({{100, 100, 100, 100}, {100, 100, 100, 100}, {100, 100, 100, 100}}) {}
};

TEST_F(SwingFlatTest, AStudyValueEqualToTheCloseGivesNoSignal) {
    run();
    EXPECT_EQ(stock().GetObjectCount(505), 0);
    EXPECT_TRUE(window->signal.StockTrend.isEmpty());
}

TEST_F(SwingTest, ASignalSourceRunMarksButNeitherAlertsNorOrders) {
    openBar({108.25, 108.5, 80, 81});
    run(false, true);
    EXPECT_EQ(window->signal.CurrentSignalRecord, 10);
    EXPECT_TRUE(popups.empty());
    EXPECT_TRUE(orders.calls.empty());
    run(false, false);
    EXPECT_EQ(popups.size(), 1u);
    EXPECT_FALSE(orders.calls.empty());
}

}  // namespace
}  // namespace zentor::test
