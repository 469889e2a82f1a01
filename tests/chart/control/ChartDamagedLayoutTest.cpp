#include "chart/control/ZentorChartX.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace zentor;

// A template from disk may be damaged: panel numbers in it must not make the chart grow without
// end (a panel number of two thousand million would take the chart minutes and gigabytes).
TEST(ChartLayoutFromFile, PanelNumbersBeyondReasonFallBackToThePricePanel) {
    ZentorChartX chart;
    chart.Symbol = "NIFTY";
    chart.AddChartPanel();
    ASSERT_TRUE(chart.AddSeries("NIFTY.close", ChartSeriesType::Line, 0));
    QJsonObject json = chart.toJson(ZentorChartX::Layout);
    QJsonObject layout = json["layout"].toObject();
    ASSERT_FALSE(layout.isEmpty());
    QJsonArray series = layout["series"].toArray();
    QJsonObject extra;
    extra["name"] = "Damaged line";
    extra["type"] = ChartSeriesType::Line;
    extra["panel"] = 2000000000;
    series.append(extra);
    layout["series"] = series;
    json["layout"] = layout;

    ASSERT_TRUE(chart.fromJson(json, ZentorChartX::Layout));
    EXPECT_LE(chart.PanelCount(), 64);
    EXPECT_EQ(chart.GetPanelBySeriesName("Damaged line"), 0);
}
