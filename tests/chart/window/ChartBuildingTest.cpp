/*
 * Checks what LoadChart puts on a chart window: the bars in the chosen style, the series and
 * panels, the visible range, the price box and the calls to the hooks. A test fills the window's
 * bar array, sets options in w.look, calls LoadChart and reads the result back from w.StockChart
 * or the event log. The fixture sets the scrip, the tag and the chart type beforehand, so a test
 * states just what differs. Some tests load twice on one window, because a second build must
 * respect what was left behind by the first one or changed since.
 */
#include "chart/window/BarFeed.h"
#include "chart/window/ChartBuilding.h"

#include "platform/BasicError.h"
#include "tests/chart/window/ChartWindowFixture.h"

#include <gtest/gtest.h>

namespace zentor {
namespace {

struct Ohlc {
    double open, high, low, close;
};

class ChartBuilding : public ::testing::Test {
protected:
    ChartBuilding() {
        // The scrip sits at position 1 of the store and the chart's Tag holds the same number as
        // text. The Tag must name a position that the store holds: with 77 the build stops early.
        f.symbol(1, QStringLiteral("ACME-EQ"));
        w.StockChart.Tag = QStringLiteral("1");
        // LoadChart replaces ChartTypes::NotChosen with a type of its own, so the type is set here
        // to keep tests that don't name one on plain bars.
        w.look.ChartType = ChartTypes::Normal;
        w.look.VolumePanel = true;
    }

    void bars(std::initializer_list<ChartBar> list) {
        ChartBarArray& array = w.ChartBarsForTest();
        // Bars count from 1, so position 0 gets an empty placeholder that the build passes over:
        // kTwoDays makes five entries here but four calls of the brick step. Without it the first
        // real bar would be lost.
        array.assign(1, ChartBar{});
        array.insert(array.end(), list);
    }

    // Records 1.. of the price series as (open, high, low, close).
    std::vector<Ohlc> drawn() const {
        std::vector<Ohlc> out;
        const ZentorChartX& c = w.StockChart;
        // Records are numbered from 1 up to and including RecordCount, so an empty chart gives an
        // empty vector.
        for (int r = 1; r <= c.RecordCount(); ++r) {
            out.push_back({c.GetValue(QStringLiteral("ACME-EQ.open"), r),
                           c.GetValue(QStringLiteral("ACME-EQ.high"), r),
                           c.GetValue(QStringLiteral("ACME-EQ.low"), r),
                           c.GetValue(QStringLiteral("ACME-EQ.close"), r)});
        }
        return out;
    }

    static void expectBars(const std::vector<Ohlc>& got, const std::vector<Ohlc>& want) {
        // The ASSERT leaves just this helper, not the calling test, but it keeps the loop from
        // reading past the end of got when a bar is missing.
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(i + 1);
            EXPECT_DOUBLE_EQ(got[i].open, want[i].open);
            EXPECT_DOUBLE_EQ(got[i].high, want[i].high);
            EXPECT_DOUBLE_EQ(got[i].low, want[i].low);
            EXPECT_DOUBLE_EQ(got[i].close, want[i].close);
        }
    }

    // f is declared before w because members are initialised in this order and w binds to the
    // window that f holds.
    test::ChartWindowFixture f;
    ChartWindow& w = *f.window;
};

// Two bars on 14 December and two on 15 December.
const std::initializer_list<ChartBar> kTwoDays = {{20231214091500, 100, 110, 90, 105, 10},
                                                  {20231214092000, 105, 112, 101, 108, 10},
                                                  {20231215091500, 110, 115, 109, 111, 10},
                                                  {20231215092000, 111, 113, 110, 112, 10}};

TEST_F(ChartBuilding, HeikinAshiOverTheWholeHistorySkipsOnlyTheFirstBar) {
    // Four bars give three records, as b1 just seeds the running open and close. b4 opens at
    // (104.5 + 111.25) / 2 = 107.875, drawn as 107.85, and that is also its low because it lies
    // under the raw low of 110.
    bars(kTwoDays);
    w.look.ChartType = ChartTypes::HeikinAshi;
    w.LoadChart(QStringLiteral("ACME-EQ"));
    // b2: close (105+112+101+108)/4, open (100+105)/2; b3 runs on across the day change.
    expectBars(drawn(),
               {{102.5, 112, 101, 106.5}, {104.5, 115, 104.5, 111.25}, {107.85, 113, 107.85, 111.5}});
    EXPECT_EQ(f.eventLog.lines.size(), 0);
}

TEST_F(ChartBuilding, HeikinAshiByDayDrawsEachDaysFirstBarAsItIs) {
    bars(kTwoDays);
    // The running values start afresh with the first bar of a day, and that bar is drawn raw, so
    // here four bars give four records. b3 keeps its open of 110 where the run over the whole
    // history gave 104.5.
    w.look.ChartType = ChartTypes::HeikinAshiDay;
    w.LoadChart(QStringLiteral("ACME-EQ"));
    // b4: open (110 + 111) / 2 from the raw seed of the day, close (111+113+110+112)/4.
    expectBars(
        drawn(),
        {{100, 110, 90, 105}, {102.5, 112, 101, 106.5}, {110, 115, 109, 111}, {110.5, 113, 110, 111.5}});
}

TEST_F(ChartBuilding, HeikinAshiWithOneBarLeavesTheChartEmpty) {
    bars({{20231215091500, 100, 110, 90, 105, 10}});
    w.look.ChartType = ChartTypes::HeikinAshi;
    w.LoadChart(QStringLiteral("ACME-EQ"));
    EXPECT_EQ(w.StockChart.RecordCount(), 0);
}

TEST_F(ChartBuilding, NormalBarsAreDrawnDownToFivePaiseAndEmptyBarsSkipped) {
    // Prices go down to the next multiple of 0.05: 101.23 becomes 101.2, 101.27 becomes 101.25 and
    // 100.99 becomes 100.95, while 101.25 stays. The second bar has neither price nor volume and
    // is dropped; the third has a volume of 10 and stays, so it becomes record 2.
    bars({{20231215091500, 101.23, 101.27, 100.99, 101.25, 7},
          {20231215092000, 0, 0, 0, 0, 0},
          {20231215092500, 0, 0, 0, 0, 10}});
    w.LoadChart(QStringLiteral("ACME-EQ"));
    expectBars(drawn(), {{101.2, 101.25, 100.95, 101.25}, {0, 0, 0, 0}});
    EXPECT_EQ(w.StockChart.GetValue(QStringLiteral("ACME-EQ.volume"), 1), 7);
    EXPECT_EQ(w.StockChart.GetValue(QStringLiteral("ACME-EQ.volume"), 2), 10);
}

TEST_F(ChartBuilding, HeikinAshiRunningValuesStayUnrounded) {
    // The close of b2 is (100 + 100.2 + 99.9 + 100.1) / 4 = 100.05, which goes into the open of b3
    // together with the unrounded open 100.065.
    bars({{20231215091500, 100, 100.2, 99.9, 100.13, 1},
          {20231215092000, 100, 100.2, 99.9, 100.1, 1},
          {20231215092500, 100, 100.2, 99.9, 100.1, 1}});
    w.look.ChartType = ChartTypes::HeikinAshi;
    w.LoadChart(QStringLiteral("ACME-EQ"));
    // Open 2: (100 + 100.13) / 2 = 100.065, drawn 100.05; open 3 averages 100.065 and 100.05.
    const auto got = drawn();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_DOUBLE_EQ(got[0].open, 100.05);
    EXPECT_DOUBLE_EQ(got[1].open, 100.05);  // 100.0575 rounded down
    for (const Ohlc& b : got) {
        EXPECT_GE(b.high, std::max(b.open, b.close));
        EXPECT_LE(b.low, std::min(b.open, b.close));
    }
}

TEST_F(ChartBuilding, BuildsTheSeriesPanelsAndVisibleRange) {
    ChartBarArray& array = w.ChartBarsForTest();
    for (int i = 0; i < 80; ++i) array.push_back({20231215091500.0 + i * 100, 10, 11, 9, 10, 1});
    w.requests.ChartPrvInterval = 1;
    w.LoadChart(QStringLiteral("ACME-EQ"));
    const ZentorChartX& c = w.StockChart;
    EXPECT_EQ(w.scrip.COMP, QStringLiteral("ACME-EQ"));
    EXPECT_EQ(c.Symbol, QStringLiteral("ACME-EQ"));
    EXPECT_EQ(c.RecordCount(), 80);
    EXPECT_EQ(c.SeriesType(QStringLiteral("ACME-EQ.close")), ChartSeriesType::Bar);  // "CandleType" 2
    EXPECT_EQ(c.GetPanelBySeriesName(QStringLiteral("ACME-EQ.volume")), 1);
    EXPECT_FALSE(c.SeriesSelectable(QStringLiteral("ACME-EQ.close")));
    EXPECT_FALSE(c.SeriesSelectable(QStringLiteral("ACME-EQ.volume")));
    EXPECT_TRUE(w.look.mnuVolumPanelChecked);
    EXPECT_EQ(w.requests.ChartInterval, 1);
    EXPECT_EQ(w.requests.ChartPrvInterval, 1);
    EXPECT_EQ(c.FirstVisibleRecord(), -20);  // 80 - 100
    EXPECT_EQ(c.LastVisibleRecord(), 80);
    EXPECT_EQ(c.DateSetting, ZentorChartX::JDateFromParts(2023, 12, 15, 9, 15, 0));
    // Two panels and no saved layout: the first boundary at 70 % of the height.
    EXPECT_EQ(c.PanelTop(1), static_cast<int>(c.Height * 0.7));

    // A rebuild with the same panels keeps the trader's layout and scroll position.
    w.StockChart.setPanelTop(1, 123);
    w.look.FirstVisibleRecord = 33;
    w.LoadChart(QStringLiteral("ACME-EQ"));
    EXPECT_EQ(w.StockChart.PanelTop(1), 123);
    EXPECT_EQ(w.StockChart.FirstVisibleRecord(), 33);

    // Line style shows the last 300 records whatever else says.
    w.look.CandleTypeIDsel = ChartSeriesType::Line;
    w.LoadChart(QStringLiteral("ACME-EQ"));
    // 80 - 300 = -220: the range starts before the first record when there are fewer than 300, and
    // the saved position 33 gives way to it.
    EXPECT_EQ(w.StockChart.FirstVisibleRecord(), 80 - 300);
}

// The volume panel is a display option: without it the bars' volumes stay on the chart, hidden in
// the price panel, so that what a strategy reads of them does not follow the option.
TEST_F(ChartBuilding, WithoutTheVolumePanelTheVolumesStayHiddenInThePricePanel) {
    bars({{20231215091500, 10, 11, 9, 10, 7}, {20231215091600, 10, 11, 9, 10, 9}});
    w.look.VolumePanel = false;
    w.look.mnuVolumPanelChecked = false;
    w.LoadChart(QStringLiteral("ACME-EQ"));
    const ZentorChartX& c = w.StockChart;
    const QString volume = QStringLiteral("ACME-EQ.volume");
    EXPECT_EQ(c.PanelCount(), 1);
    EXPECT_EQ(c.GetPanelBySeriesName(volume), 0);
    EXPECT_FALSE(c.SeriesVisible(volume));
    EXPECT_FALSE(c.SeriesSelectable(volume));
    EXPECT_EQ(c.GetValue(volume, 1), 7);
    EXPECT_EQ(c.GetValue(volume, 2), 9);
    EXPECT_FALSE(w.look.mnuVolumPanelChecked);
}

TEST_F(ChartBuilding, IndexScripsGetNoVolumeAndNoVolumePriceStyle) {
    f.writeChartsIni("[CHART PROPERTIES]\r\nPriceStyle=6\r\nCandleType=1\r\n");
    bars({{20231215091500, 10, 11, 9, 10, 1}});
    w.LoadChart(QStringLiteral("NIFTY-EQ"));
    const ZentorChartX& c = w.StockChart;
    EXPECT_FALSE(c.HasSeries(QStringLiteral("NIFTY-EQ.volume")));
    EXPECT_EQ(c.PanelCount(), 1);
    // The setting 6 stays in w.look while the chart itself gets 0 for a scrip without volume, so
    // the later load of ACME-EQ shows style 6.
    EXPECT_EQ(w.look.ChartPriceStyle, 6);
    EXPECT_EQ(c.PriceStyle, 0);
    // "CandleType" 1 (line): open, high and low as bars, the close as a line.
    EXPECT_EQ(c.SeriesType(QStringLiteral("NIFTY-EQ.open")), ChartSeriesType::Bar);
    EXPECT_EQ(c.SeriesType(QStringLiteral("NIFTY-EQ.low")), ChartSeriesType::Bar);
    EXPECT_EQ(c.SeriesType(QStringLiteral("NIFTY-EQ.close")), ChartSeriesType::Line);

    w.LoadChart(QStringLiteral("ACME-EQ"));
    EXPECT_EQ(w.StockChart.PriceStyle, 6);
}

TEST_F(ChartBuilding, EmptyBarArrayStillAppliesTheRest) {
    int hookCalls = 0;
    w.hooks.UpdatePriceLines_Status = [&](ChartWindow&) { ++hookCalls; };
    w.look.PriceFigure = true;
    w.look.ChartType = ChartTypes::NotChosen;
    w.LoadChart(QStringLiteral("ACME-EQ"));
    EXPECT_EQ(w.look.ChartType, ChartTypes::HeikinAshi);  // no "ChartType" key
    EXPECT_EQ(w.StockChart.RecordCount(), 0);
    EXPECT_EQ(w.StockChart.FirstVisibleRecord(), -100);
    EXPECT_EQ(w.StockChart.LastVisibleRecord(), 0);
    EXPECT_EQ(hookCalls, 1);
    EXPECT_EQ(w.priceBox.text1, QStringLiteral("0.00"));
}

TEST_F(ChartBuilding, PriceBoxShowsLastPriceAndChange) {
    f.quotes.SymbolAt(1)->LastPrice = 1234.5;
    f.quotes.QuoteAt(1)->ChangeRs = -3.25;
    f.quotes.QuoteAt(1)->ChangePct = -0.26;
    bars({{20231215091500, 10, 11, 9, 10, 1}});
    w.LoadChart(QStringLiteral("ACME-EQ"));
    EXPECT_TRUE(w.priceBox.text1.isEmpty());  // PriceFigure off: not painted

    w.look.PriceFigure = true;
    w.LoadChart(QStringLiteral("ACME-EQ"));
    EXPECT_EQ(w.priceBox.text1, QStringLiteral("1234.50"));
    EXPECT_EQ(w.priceBox.text2, QStringLiteral("-3.25 (-0.26%)"));
    EXPECT_EQ(w.priceBox.colour2, w.StockChart.appearance.downColor);
    EXPECT_EQ(w.priceBox.height, 1035);
}

TEST_F(ChartBuilding, StepsOfOtherModulesRunInOrder) {
    // The hooks set below write their names, so the list shows which steps ran and in what order.
    // The renko step is missing from the first load, as no strategy that needs it is chosen.
    QStringList order;
    w.hooks.EmptyStrategyLists = [&](ChartWindow&) { order << QStringLiteral("lists"); };
    w.hooks.RenkoSettingsStep = [&](ChartWindow&) { order << QStringLiteral("renko"); };
    w.hooks.GetChartSettings = [&](ChartWindow&) { order << QStringLiteral("settings"); };
    w.hooks.GetIndicatorSettings = [&](ChartWindow&) { order << QStringLiteral("indicators"); };
    w.hooks.DrawPriceLines = [&](ChartWindow&) { order << QStringLiteral("day lines"); };
    w.hooks.UpdatePriceLines_Status = [&](ChartWindow&) { order << QStringLiteral("price lines"); };
    w.signal.StockTrend = QStringLiteral("BUY");
    w.signal.CurrentSignal = QStringLiteral("BUY");
    w.LoadChart(QStringLiteral("ACME-EQ"));
    EXPECT_EQ(order, QStringList({"lists", "settings", "indicators", "day lines", "price lines"}));
    EXPECT_TRUE(w.signal.StockTrend.isEmpty());
    EXPECT_TRUE(w.signal.CurrentSignal.isEmpty());
    // Emptied so that the second load is judged by itself; mid(0, 2) then compares just its first
    // two steps.
    order.clear();
    w.signal.ChartStrategyID = 4;  // Renko Pro runs its settings step
    w.LoadChart(QStringLiteral("ACME-EQ"));
    EXPECT_EQ(order.mid(0, 2), QStringList({"lists", "renko"}));
}

TEST_F(ChartBuilding, AFailingBrickIsLoggedAndTheFeedGoesOn) {
    bars(kTwoDays);
    w.look.ChartType = ChartTypes::Renko;
    std::vector<std::int32_t> seen;
    w.hooks.RenkoBrickStep = [&](ChartWindow&, const ChartBar& bar, double, std::int32_t dayBefore,
                                 std::int32_t, RenkoBrickState&) {
        // Recorded before the throw, so the failing bar counts too. The day passed is that of the
        // bar before, or 0 for the first bar: the third bar, of 15 December, still gets 20231214.
        seen.push_back(dayBefore);
        // Just b2 opens at 105. The error is caught for that bar alone, and b3 and b4 still
        // arrive.
        if (bar.Open == 105) throw BasicError(5, QStringLiteral("Invalid procedure call or argument"));
    };
    w.LoadChart(QStringLiteral("ACME-EQ"));
    EXPECT_EQ(seen, (std::vector<std::int32_t>{0, 20231214, 20231214, 20231215}));
    ASSERT_EQ(f.eventLog.lines.size(), 1);
    EXPECT_EQ(f.eventLog.lines[0], QStringLiteral("ACME-EQ Invalid procedure call or argument, ErrNo:5"));
    const QByteArray errors = test::TempRoot::readAll(f.temp.path(QStringLiteral("\\Logs\\Error.txt")));
    EXPECT_TRUE(errors.contains(" Load Chart>: Invalid procedure call or argument)"));
}

TEST_F(ChartBuilding, ShownScripOutsideTheStoreEndsTheBuild) {
    // The store has no position 77. The bars are on the chart by the time this is noticed, so one
    // record remains although the build ends with a log line.
    w.StockChart.Tag = QStringLiteral("77");
    w.look.PriceFigure = true;
    bars({{20231215091500, 10, 11, 9, 10, 1}});
    w.LoadChart(QStringLiteral("ACME-EQ"));
    ASSERT_EQ(f.eventLog.lines.size(), 1);
    EXPECT_EQ(f.eventLog.lines[0],
              QStringLiteral("ACME-EQ Select data range of period Invalid (or) Data not found."));
    EXPECT_EQ(w.StockChart.RecordCount(), 1);
}

TEST(SeriesTypes, CandleTypeChoosesTheSeriesType) {
    // The second argument comes back when the candle type has no series type of its own: 9 with
    // 502 gives 502. Types 0 to 2 get the same 501 and still differ, so it plays no part there.
    EXPECT_EQ(SeriesTypeOfCandleType(0, 501), ChartSeriesType::Volume);
    EXPECT_EQ(SeriesTypeOfCandleType(1, 501), ChartSeriesType::Line);
    EXPECT_EQ(SeriesTypeOfCandleType(2, 501), ChartSeriesType::Bar);
    EXPECT_EQ(SeriesTypeOfCandleType(3, 500), ChartSeriesType::Candle);
    EXPECT_EQ(SeriesTypeOfCandleType(9, 502), 502);
}

}  // namespace
}  // namespace zentor
