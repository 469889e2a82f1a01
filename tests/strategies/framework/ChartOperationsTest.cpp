#include "strategies/framework/ChartOperations.h"

#include "tests/strategies/ErrorNumber.h"

#include <gtest/gtest.h>

namespace zentor {
namespace {

const QString kSym = QStringLiteral("SBIN-EQ");
QString S(const char* suffix) { return kSym + QLatin1String(suffix); }

double at(int minute) { return ZentorChartX::JDateFromParts(2026, 3, 2, 9, 15 + minute, 0); }

using testing::errorOf;

// A chart as the chart window leaves it after a load: the price panel with the scrip's series and
// five one-minute bars.
class ChartOperationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        chart.Symbol = kSym;
        const int price = chart.AddChartPanel();
        for (const char* f : {".open", ".high", ".low", ".close"}) {
            chart.AddSeries(S(f), ChartSeriesType::Candle, price);
        }
        const double bars[5][4] = {{100, 101.125, 99.5, 100.5},
                                   {100.5, 2.675, 2.665, 101},
                                   {101, 102.005, 100.994, 101.5},
                                   {101.5, 103, 101, 102},
                                   {102, 102.5, 101.75, 102.25}};
        for (int i = 0; i < 5; ++i) {
            int field = 0;
            for (const char* f : {".open", ".high", ".low", ".close"}) {
                chart.AppendValue(S(f), at(i), bars[i][field++]);
            }
        }
    }

    ZentorChartX chart;
    ChartOperations ops{chart};
};

TEST_F(ChartOperationsTest, ReadPriceShowsTwoDecimalsWithHalvesAwayFromZero) {
    struct Case {
        const char* series;
        int record;
        double price;
    };
    const Case cases[] = {
        {".high", 1, 101.13},  // 101.125: the half goes up, not to the even 101.12
        {".high", 2, 2.68},    // held in binary just below 2.675, decided on the decimal value
        {".low", 2, 2.67},     {".high", 3, 102.01}, {".low", 3, 100.99},
        {".close", 5, 102.25}, {".HIGH", 4, 103},  // series names match in any case
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(ops.ReadPrice(S(c.series), c.record), c.price) << c.series << " " << c.record;
    }
    // Outside the records a price reads 0; a missing series reads below 0.
    EXPECT_EQ(ops.ReadPrice(S(".close"), 6), 0);
    EXPECT_EQ(ops.ReadPrice(S(".close"), 0), 0);
    EXPECT_LT(ops.ReadPrice(QStringLiteral("OTHER.close"), 2), 0);
    // The raw value stays unrounded.
    EXPECT_DOUBLE_EQ(ops.GetValue(S(".high"), 1), 101.125);
    EXPECT_EQ(ChartOperations::FromJulianDate(ops.GetJDate(S(".close"), 3)),
              QStringLiteral("02/03/2026 09:17:00"));
}

TEST_F(ChartOperationsTest, StrategySeriesIsSetUpOnceAndTakesPointsByDate) {
    const QString trend = QStringLiteral("DynamicTrend");
    ASSERT_LT(ops.GetPanelBySeriesName(trend), 0);
    ops.AddSeries(trend, ChartSeriesType::Line, 0);
    ops.ObjectSelectable(ChartObjectKind::LineSeries, trend, false);
    ops.SetSeriesColor(trend, 0x00FFFF);
    ops.SetDisplaySwitches(trend, true);
    ops.SeriesUpDownColors(trend, 0x00FF00, 0x0000FF);
    ops.SetSeriesWeight(trend, 2);
    EXPECT_EQ(ops.GetPanelBySeriesName(trend), 0);
    EXPECT_FALSE(chart.SeriesSelectable(trend));
    EXPECT_EQ(ops.SeriesColor(trend), 0x00FFFFu);
    EXPECT_TRUE(chart.SeriesVisible(trend));
    EXPECT_TRUE(chart.SeriesFlag(trend));
    EXPECT_EQ(chart.seriesUpDownColors(trend), std::make_pair(0x00FF00u, 0x0000FFu));
    EXPECT_EQ(ops.SeriesWeight(trend), 2);

    // A second set-up of the same name (in any case) or one on a missing panel fails.
    EXPECT_EQ(errorOf([&] { ops.AddSeries(QStringLiteral("dynamictrend"), ChartSeriesType::Line, 0); }), 5);
    EXPECT_EQ(errorOf([&] { ops.AddSeries(QStringLiteral("Other"), ChartSeriesType::Line, 3); }), 5);
    EXPECT_EQ(errorOf([&] { ops.AddSeries(QString(), ChartSeriesType::Line, 0); }), 5);

    // Points go to the records of their dates; a replace writes the record of its date.
    ops.AppendValue(trend, ops.GetJDate(S(".close"), 2), 99.5);
    ops.AppendValue(trend, ops.GetJDate(S(".close"), 4), 100.25);
    ops.ReplaceValue(trend, ops.GetJDate(S(".close"), 2), 99.75);
    EXPECT_EQ(ops.RecordCount(), 5);
    EXPECT_EQ(ops.GetValue(trend, 2), 99.75);
    EXPECT_EQ(ops.GetValue(trend, 4), 100.25);
    EXPECT_LT(ops.GetValue(trend, 3), 0);
}

TEST_F(ChartOperationsTest, WritesThatCannotLandRaiseInsteadOfVanishing) {
    const QString missing = QStringLiteral("TRAILING STOPLOSS");
    EXPECT_EQ(errorOf([&] { ops.AppendValue(missing, at(1), 100); }), 5);
    EXPECT_EQ(errorOf([&] { ops.ReplaceValue(missing, at(1), 100); }), 5);
    EXPECT_EQ(errorOf([&] { ops.SetSeriesColor(missing, 1); }), 5);
    EXPECT_EQ(errorOf([&] { ops.SeriesUpDownColors(missing, 1, 2); }), 5);
    EXPECT_EQ(errorOf([&] { ops.SetSeriesWeight(missing, 2); }), 5);
    EXPECT_EQ(errorOf([&] { ops.SetDisplaySwitches(missing, true); }), 5);
    EXPECT_EQ(ops.RecordCount(), 5);

    ops.AddSeries(missing, ChartSeriesType::Line, 0);
    EXPECT_EQ(errorOf([&] { ops.ReplaceValue(missing, at(-1), 100); }), 5);  // before the first bar
    EXPECT_EQ(errorOf([&] { ops.ReplaceValue(missing, at(4), 100); }), 0);
    EXPECT_EQ(ops.GetValue(missing, 5), 100);

    EXPECT_EQ(errorOf([&] {
                  ops.ObjectSelectable(ChartObjectKind::PictureMarker, QStringLiteral("USER9"), false);
              }),
              5);
    EXPECT_EQ(errorOf([&] { ops.ObjectLineStyle(ChartObjectKind::Line, QStringLiteral("NONE"), 1); }), 5);
    EXPECT_EQ(errorOf([&] { ops.SetLineOption(QStringLiteral("NONE"), ChartObjectKind::Line, 0); }), 5);
    // Removing what is not there is harmless.
    EXPECT_EQ(errorOf([&] { ops.RemoveObject(ChartObjectKind::Line, QStringLiteral("NONE")); }), 0);
}

TEST_F(ChartOperationsTest, MarkersAndPriceLinesAsTheStrategiesDrawThem) {
    // Signal marks are keyed by the number of markers already on the chart.
    for (int record : {2, 4}) {
        const QString key = QStringLiteral("USER") + QString::number(ops.GetObjectCount(505) + 1);
        ops.AddSymbolObject(0, ops.GetValue(S(".low"), record), record,
                            QStringLiteral("/data/Image/BtBuy.bmp"), key,
                            QStringLiteral("ATBuy\r\n0|0|0|0|0"));
        ops.ObjectSelectable(505, key, false);
    }
    ASSERT_EQ(ops.GetObjectCount(505), 2);
    const ChartObject* second = chart.object(505, QStringLiteral("USER2"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->record1, 4);
    EXPECT_EQ(second->value1, 101);
    EXPECT_FALSE(second->selectable);
    EXPECT_EQ(second->text, QStringLiteral("ATBuy\r\n0|0|0|0|0"));
    EXPECT_EQ(second->picture, QStringLiteral("/data/Image/BtBuy.bmp"));

    // A price line drawn twice replaces itself, in its own colour, and leaves the pen as it was.
    const QString name = QStringLiteral("DYNAMIC TARGET");
    ops.SetLineColor(0x123456);
    for (double price : {104.5, 105.25}) {
        ops.RemoveObject(604, name);
        ops.RemoveObject(510, name);
        const std::uint32_t saved = ops.LineColor();
        ops.SetLineColor(0x00FF00);
        ops.DrawLineObject(0, price, 0, price, ops.RecordCount() + 300, name);
        ops.ObjectSelectable(604, name, false);
        ops.ObjectLineStyle(604, name, 2);
        ops.SetLineOption(name, 604, 0);
        ops.SetLineColor(saved);
    }
    EXPECT_EQ(ops.GetObjectCount(604), 1);
    EXPECT_EQ(ops.LineColor(), 0x123456u);
    const ChartObject* line = chart.object(604, name);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->value1, 105.25);
    EXPECT_EQ(line->value2, 105.25);
    EXPECT_EQ(line->record1, 0);
    EXPECT_EQ(line->record2, 305);
    EXPECT_EQ(line->color, 0x00FF00u);
    EXPECT_EQ(line->lineStyle, 2);
    EXPECT_EQ(line->attributeB, 0);
    EXPECT_FALSE(line->selectable);

    const std::uint64_t before = chart.revision();
    ops.Update();
    EXPECT_GT(chart.revision(), before);
}

}  // namespace
}  // namespace zentor
