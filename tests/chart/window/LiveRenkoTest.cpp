#include "chart/window/LiveRenko.h"

#include "platform/DateTime.h"
#include "tests/chart/window/ChartWindowFixture.h"

#include <gtest/gtest.h>

namespace zentor {
namespace {

struct Record {
    double open, high, low, close, volume;
};

// A Renko chart of ACME-EQ on 5-minute slots whose last completed brick is 100 to 110 (10:00) and
// whose provisional brick (10:05) is set by each test; the current slot began at 10:05.
class LiveRenko : public ::testing::Test {
protected:
    LiveRenko() {
        w.scrip.COMP = QStringLiteral("ACME-EQ");
        w.look.ChartType = ChartTypes::Renko;
        w.requests.ChartInterval = 5;
        w.renko.RenkoBoxSize = 10;
        ZentorChartX& c = w.StockChart;
        c.AddChartPanel();
        for (const char* s : {".open", ".high", ".low", ".close", ".volume"}) {
            c.AddSeries(series(s), ChartSeriesType::Candle, 0);
        }
    }

    static QString series(const char* suffix) { return QStringLiteral("ACME-EQ") + suffix; }
    static double at(int hour, int minute, int second = 0) {
        return ZentorChartX::JDateFromParts(2023, 12, 15, hour, minute, second);
    }

    void record(double jdate, const Record& r) {
        ZentorChartX& c = w.StockChart;
        c.AppendValue(series(".open"), jdate, r.open);
        c.AppendValue(series(".high"), jdate, r.high);
        c.AppendValue(series(".low"), jdate, r.low);
        c.AppendValue(series(".close"), jdate, r.close);
        c.AppendValue(series(".volume"), jdate, r.volume);
    }

    // The completed brick 100 to 110 and a provisional brick from 110 that closed at `close`.
    void chartWithProvisional(double close, double volume = 100) {
        record(at(10, 0), {100, 110, 100, 110, 50});
        record(at(10, 5), {110, std::max(110.0, close), std::min(110.0, close), close, volume});
        w.renko.RenkoLstBrickTime = dt::fromParts(2023, 12, 15, 10, 5).value();
    }

    std::int32_t tick(double price, const char* time, std::int32_t qty = 7) {
        return AppendRenkoTick(w, RenkoTickQuote{price, qty, QString::fromLatin1(time).toDouble()}, state);
    }

    std::vector<Record> records() const {
        std::vector<Record> out;
        const ZentorChartX& c = w.StockChart;
        for (int r = 1; r <= c.RecordCount(); ++r) {
            out.push_back({c.GetValue(series(".open"), r), c.GetValue(series(".high"), r),
                           c.GetValue(series(".low"), r), c.GetValue(series(".close"), r),
                           c.GetValue(series(".volume"), r)});
        }
        return out;
    }

    static void expectRecords(const std::vector<Record>& got, const std::vector<Record>& want,
                              bool withVolume = false) {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(i + 1);
            EXPECT_DOUBLE_EQ(got[i].open, want[i].open);
            EXPECT_DOUBLE_EQ(got[i].high, want[i].high);
            EXPECT_DOUBLE_EQ(got[i].low, want[i].low);
            EXPECT_DOUBLE_EQ(got[i].close, want[i].close);
            if (withVolume) {
                EXPECT_DOUBLE_EQ(got[i].volume, want[i].volume);
            }
        }
    }

    test::ChartWindowFixture f;
    ChartWindow& w = *f.window;
    LiveRenkoState state;
};

TEST_F(LiveRenko, ASlotEndCompletesBricksAndStartsTheNextProvisionalBrick) {
    chartWithProvisional(134);
    EXPECT_EQ(tick(134, "20231215101005"), 2);
    expectRecords(
        records(),
        {{100, 110, 100, 110, 0}, {110, 120, 110, 120, 0}, {120, 130, 120, 130, 0}, {130, 134, 130, 134, 0}});
    const ZentorChartX& c = w.StockChart;
    EXPECT_DOUBLE_EQ(c.GetJDate(series(".close"), 3), at(10, 5));   // completed bricks keep jdL
    EXPECT_DOUBLE_EQ(c.GetJDate(series(".close"), 4), at(10, 10));  // the new slot's start
}

TEST_F(LiveRenko, WithinASlotTheProvisionalBrickFollowsTheTicks) {
    chartWithProvisional(112);
    tick(118, "20231215100730");
    tick(109, "20231215100810");
    expectRecords(records(), {{100, 110, 100, 110, 0}, {110, 118, 109, 109, 0}});
    EXPECT_TRUE(f.eventLog.lines.isEmpty());
}

TEST_F(LiveRenko, LessThanABoxOnlyMovesTheProvisionalBrick) {
    chartWithProvisional(105);
    w.renko.RenkoTrndRevIstBrick = true;  // from 100 the move is 5: no box either
    tick(104, "20231215101005");
    EXPECT_FALSE(w.renko.RenkoTrndRevIstBrick);
    expectRecords(records(), {{100, 110, 100, 110, 0}, {110, 110, 104, 104, 0}});
}

TEST_F(LiveRenko, AReversalOfOneBoxTogglesAndTheNextMoveIsMeasuredFromTheBrickOpen) {
    chartWithProvisional(110);
    w.renko.RenkoIsInLive = -1;
    tick(98, "20231215100700");  // 12 below 110: one box against the brick
    EXPECT_TRUE(w.renko.RenkoTrndRevIstBrick);
    EXPECT_EQ(w.StockChart.RecordCount(), 2);
    tick(88, "20231215100710");  // 12 below 100, the brick's open: one box again, toggled back
    EXPECT_FALSE(w.renko.RenkoTrndRevIstBrick);
    EXPECT_EQ(w.StockChart.RecordCount(), 2);
    tick(88, "20231215100720");  // 22 below 110: the first brick down, from the brick's open
    expectRecords(records(), {{100, 110, 100, 110, 0}, {100, 100, 90, 90, 0}, {90, 90, 88, 88, 0}});
    EXPECT_NEAR(w.StockChart.GetJDate(series(".close"), 3), at(10, 7, 20), 1e-7);  // the tick's own time
}

TEST_F(LiveRenko, AReversalOfTwoBoxesDrawsFromTheFarEndOfTheBrick) {
    chartWithProvisional(88);
    tick(88, "20231215101005");
    EXPECT_FALSE(w.renko.RenkoTrndRevIstBrick);
    expectRecords(records(), {{100, 110, 100, 110, 0}, {100, 100, 90, 90, 0}, {90, 90, 88, 88, 0}});
}

TEST_F(LiveRenko, BricksShareTheVolumeAndBrickTypeOneTakesTheProvisionalRange) {
    // As a rebuild draws them: each brick a third of the bar's volume, and the new brick in
    // progress only the volume of its own trades, not a share of the closed bar's.
    for (const bool volumePanel : {true, false}) {
        SCOPED_TRACE(volumePanel ? "volume panel" : "no volume panel");
        w.StockChart.ClearAll();
        w.StockChart.AddChartPanel();
        for (const char* s : {".open", ".high", ".low", ".close", ".volume"}) {
            w.StockChart.AddSeries(series(s), ChartSeriesType::Candle, 0);
        }
        w.look.VolumePanel = volumePanel;
        w.renko.RenkoBrkType = 1;
        chartWithProvisional(141, 1000);
        tick(141, "20231215101005");
        expectRecords(records(),
                      {{100, 110, 100, 110, 50},
                       {110, 141, 110, 120, 1000.0 / 3},
                       {120, 141, 110, 130, 1000.0 / 3},
                       {130, 141, 110, 140, 1000.0 / 3},
                       {140, 141, 140, 141, 7}},
                      true);
    }
}

TEST_F(LiveRenko, ABoxOfZeroFollowsTheTickAndIsLoggedOnceAfterEachBuild) {
    chartWithProvisional(134);
    w.renko.RenkoBoxSize = 0;
    w.renko.RenkoIsInLive = -1;
    for (const char* time : {"20231215100700", "20231215100710", "20231215100720"}) tick(140, time);
    EXPECT_EQ(w.StockChart.RecordCount(), 2);
    EXPECT_DOUBLE_EQ(records()[1].close, 140);
    EXPECT_EQ(f.eventLog.lines, QStringList({"AppendTick>>Err.Decr: Division by zeroErr.No: 11"}));

    w.renko.RenkoLstBrickTime = 0;  // a chart build
    tick(141, "20231215100730");
    tick(142, "20231215100740");
    EXPECT_EQ(f.eventLog.lines.size(), 2);
}

TEST_F(LiveRenko, WithoutACompletedBrickNoBricksAreMadeFromPriceZero) {
    record(at(10, 5), {110, 112, 110, 112, 10});
    w.renko.RenkoLstBrickTime = dt::fromParts(2023, 12, 15, 10, 5).value();
    tick(150, "20231215101005");
    EXPECT_EQ(w.StockChart.RecordCount(), 1);
    EXPECT_DOUBLE_EQ(records()[0].close, 150);
}

// A tick of a later bar opens the bar of its step on the chart's grid, as the chart build groups
// the bars (steps from the session open); the brick in progress, which made no brick, goes on as it.
struct SlotCase {
    std::int32_t interval;
    const char* time;
    int startHour, startMinute;
};

class FirstSlot : public LiveRenko, public ::testing::WithParamInterface<SlotCase> {};

TEST_P(FirstSlot, StartsAtTheSlotOfTheTicksMinute) {
    const SlotCase& c = GetParam();
    w.requests.ChartInterval = c.interval;
    w.StockChart.setBarInterval(c.interval);
    w.StockChart.setSessionOpenSeconds(9 * 3600 + 15 * 60);
    record(at(9, 0), {100, 110, 100, 110, 5});
    record(at(9, 5), {110, 110, 110, 110, 5});
    tick(111, c.time);
    ASSERT_EQ(w.StockChart.RecordCount(), 2);  // no brick: the brick in progress is the tick's bar
    EXPECT_DOUBLE_EQ(w.StockChart.GetJDate(series(".close"), 2), at(c.startHour, c.startMinute));
    EXPECT_DOUBLE_EQ(records()[1].close, 111);
    EXPECT_DOUBLE_EQ(records()[1].volume, 7);
}

INSTANTIATE_TEST_SUITE_P(Intervals, FirstSlot,
                         ::testing::Values(SlotCase{5, "20231215091730", 9, 15},
                                           SlotCase{15, "20231215100740", 10, 0},
                                           SlotCase{120, "20231215102500", 9, 15}));

}  // namespace
}  // namespace zentor
