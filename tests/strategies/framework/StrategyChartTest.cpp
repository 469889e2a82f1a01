#include "strategies/framework/StrategyChart.h"

#include "tests/strategies/StrategyFixture.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

class StrategyChartTest : public StrategyFixture, public ::testing::Test {};

TEST_F(StrategyChartTest, TheChartCarriesTheGivenBars) {
    loadBars({{10, 12, 9, 11}, {11, 13, 10, 12.5}, {12, 14, 11, 13}});
    StrategyChart c = chart();
    ASSERT_EQ(c.chart.RecordCount(), 3);
    EXPECT_EQ(c.chart.GetValue(c.series(".high"), 2), 13);
    EXPECT_EQ(c.chart.GetValue(c.symbolSeries(".close"), 3), 13);
}

// A reload empties the signal list; the band stays for the same scrip and interval, and starts
// afresh for another, so that no exit fires on a band of another scrip's prices.
TEST_F(StrategyChartTest, ALoadEmptiesTheSignalListAndANewScripDropsTheBand) {
    loadBars({{10, 12, 9, 11}, {11, 13, 10, 12.5}});
    StrategyChart c = chart();
    ResetBandOnNewScripOrInterval(c);
    c.state.SignalList.push_back(SignalListEntry{QStringLiteral("BUY")});
    c.dynamic().DynamicBndHighPrice = 120;
    c.dynamic().TrailSL_Price = 95;
    c.state.TrailSLAnchorPrice = 95;
    c.state.DynamicProjPrice = 118;

    window->LoadChart(QStringLiteral("ACME"));
    EXPECT_EQ(c.state.SignalList.size(), 1u);
    ResetBandOnNewScripOrInterval(c);
    EXPECT_EQ(c.dynamic().DynamicBndHighPrice, 120);
    EXPECT_EQ(c.dynamic().TrailSL_Price, 95);

    window->scrip.ScripID = 2;
    ResetBandOnNewScripOrInterval(c);
    EXPECT_EQ(c.dynamic().DynamicBndHighPrice, 0);
    EXPECT_EQ(c.dynamic().TrailSL_Price, 0);
    EXPECT_EQ(c.state.TrailSLAnchorPrice, 0);
    EXPECT_EQ(c.state.DynamicProjPrice, 0);

    c.dynamic().DynamicBndLowPrice = 90;
    window->requests.ChartInterval = 5;
    ResetBandOnNewScripOrInterval(c);
    EXPECT_EQ(c.dynamic().DynamicBndLowPrice, 0);
}

}  // namespace
}  // namespace zentor::test
