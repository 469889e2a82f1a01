#include "chart/window/Renko.h"

#include "tests/chart/window/ChartWindowFixture.h"

#include <gtest/gtest.h>

namespace zentor {
namespace {

struct Brick {
    double open, high, low, close, volume;
};

// A Renko chart of ACME-EQ built from the bars given, with the Renko steps installed and the
// chart toolbar's chart-type button as a plain number.
class RenkoChart : public ::testing::Test {
protected:
    RenkoChart() {
        f.symbol(1, QStringLiteral("ACME-EQ"));
        w.StockChart.Tag = QStringLiteral("1");
        w.look.ChartType = ChartTypes::Renko;
        w.look.VolumePanel = true;
        InstallRenkoHooks(w.hooks, button());
    }

    ChartTypeButton button() {
        return {[this] { return buttonTag; },
                [this](std::int32_t type) {
                    buttonTag = type;
                    ++buttonSets;
                }};
    }

    // The bars given, closed, and five minutes after the last one a bar in progress that stays
    // at the last close: the chart's newest bar is its brick in progress.
    void build(std::initializer_list<ChartBar> list) {
        ChartBarArray& array = w.ChartBarsForTest();
        array.assign(1, ChartBar{});
        array.insert(array.end(), list);
        const ChartBar& last = array.back();
        array.push_back({last.BarTime + 500, last.Close, last.Close, last.Close, last.Close, 1});
        w.LoadChart(QStringLiteral("ACME-EQ"));
    }

    Brick record(int r) const {
        const ZentorChartX& c = w.StockChart;
        const auto v = [&](const char* s) { return c.GetValue(QStringLiteral("ACME-EQ") + s, r); };
        return {v(".open"), v(".high"), v(".low"), v(".close"), v(".volume")};
    }

    // The completed bricks: every record but the brick in progress.
    std::vector<Brick> bricks() const {
        std::vector<Brick> out;
        for (int r = 1; r < w.StockChart.RecordCount(); ++r) out.push_back(record(r));
        return out;
    }

    static void expectBricks(const std::vector<Brick>& got, const std::vector<Brick>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(i + 1);
            EXPECT_DOUBLE_EQ(got[i].open, want[i].open);
            EXPECT_DOUBLE_EQ(got[i].high, want[i].high);
            EXPECT_DOUBLE_EQ(got[i].low, want[i].low);
            EXPECT_DOUBLE_EQ(got[i].close, want[i].close);
            EXPECT_DOUBLE_EQ(got[i].volume, want[i].volume);
        }
    }

    void writeStrategyIni(const QByteArray& content) {
        test::TempRoot::writeAll(f.temp.path(QStringLiteral("\\settings\\Strategy.ini")), content);
    }

    test::ChartWindowFixture f;
    ChartWindow& w = *f.window;
    std::int32_t buttonTag = 0;
    int buttonSets = 0;
};

TEST_F(RenkoChart, BricksFollowWholeBoxesAndAReversalNeedsTwo) {
    w.renko.RenkoBoxSize = 10;
    build({{20231215091500, 100, 126, 99, 125, 10},  // up 25: two bricks, half the volume each
           {20231215092000, 125, 125, 104, 105, 8},  // down 15: one box back over the last brick only
           {20231215092500, 105, 106, 94, 95, 6},    // down 15 from 110: the brick 110 to 100
           {20231215093000, 95, 103, 95, 102, 4}});  // within one box: nothing
    expectBricks(bricks(), {{100, 110, 100, 110, 5}, {110, 120, 110, 120, 5}, {110, 110, 100, 100, 6}});
    EXPECT_TRUE(f.eventLog.lines.isEmpty());
}

TEST_F(RenkoChart, TheNewestBarIsTheBrickInProgressAtItsDate) {
    // The bar in progress makes its bricks once it has closed, from its final close: a move of 25
    // so far draws no brick yet, as the live ticks would not.
    w.renko.RenkoBoxSize = 10;
    ChartBarArray& array = w.ChartBarsForTest();
    array.assign(1, ChartBar{});
    array.push_back({20231215091500, 100, 111, 99, 110, 10});
    array.push_back({20231215092000, 110, 136, 108, 135, 8});
    w.LoadChart(QStringLiteral("ACME-EQ"));
    ASSERT_EQ(w.StockChart.RecordCount(), 2);
    expectBricks({record(1), record(2)}, {{100, 110, 100, 110, 10}, {110, 136, 108, 135, 8}});
    EXPECT_DOUBLE_EQ(w.StockChart.GetJDate(QStringLiteral("ACME-EQ.close"), 2),
                     ZentorChartX::JDateFromParts(2023, 12, 15, 9, 20, 0));
    EXPECT_DOUBLE_EQ(w.renkoBricks.pending.Close, 135);
    EXPECT_DOUBLE_EQ(w.renkoBricks.lastBrickClose, 110);
}

TEST_F(RenkoChart, BrickTypeOneTakesTheBarsHighAndLow) {
    w.renko.RenkoBoxSize = 10;
    w.renko.RenkoBrkType = 1;
    build({{20231215091500, 100, 131, 97, 130, 9}});
    expectBricks(bricks(), {{100, 131, 97, 110, 3}, {110, 131, 97, 120, 3}, {120, 131, 97, 130, 3}});
}

TEST_F(RenkoChart, AMoveOfExactlyWholeBoxesMakesThemAll) {
    // 0.30 over 0.10 is just below 3 in binary; the bricks of a move are counted whole.
    w.renko.RenkoBoxSize = 0.1;
    build({{20231215091500, 10, 10.3, 10, 10.3, 3}});
    ASSERT_EQ(bricks().size(), 3U);
    EXPECT_NEAR(bricks()[2].close, 10.3, 1e-9);
}

TEST_F(RenkoChart, ABoxOfZeroDrawsNothingAndIsLoggedOncePerBuild) {
    build({{20231215091500, 100, 126, 99, 125, 10},
           {20231215092000, 125, 140, 120, 140, 8},
           {20231215092500, 140, 150, 130, 150, 6}});
    EXPECT_TRUE(bricks().empty());
    EXPECT_EQ(f.eventLog.lines, QStringList({"ACME-EQ Division by zero, ErrNo:11"}));

    build({{20231215091500, 100, 126, 99, 125, 10}, {20231215092000, 125, 140, 120, 140, 8}});
    EXPECT_EQ(f.eventLog.lines.size(), 2);
}

TEST_F(RenkoChart, TheSeedingBarChoosesAMissingBoxSize) {
    w.renko.RenkoBoxSizeNrml = 10;
    w.renko.RenkoBoxSizeAvg = 20;
    w.renko.RenkoBrkATRType = 1;
    build({{20231215091500, 100, 141, 99, 141, 4}});
    EXPECT_DOUBLE_EQ(w.renko.RenkoBoxSize, 20);
    expectBricks(bricks(), {{100, 120, 100, 120, 2}, {120, 140, 120, 140, 2}});
}

// The settings step over "Strategy.ini" [Renko Pro].
struct SettingsCase {
    const char* name;
    QByteArray ini;
    double ownBoxSize;  // the trader's size before the build
    std::int32_t brickType, atrType;
    bool inAtr;
    std::int32_t chartType;
    double boxSize;
};

class RenkoSettings : public RenkoChart, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(RenkoSettings, DefaultsTypeAndBoxSize) {
    const SettingsCase& c = GetParam();
    writeStrategyIni(c.ini);
    w.renko.RenkoBoxSizeNrml = 7;
    w.renko.RenkoBoxSizeAvg = 9;
    w.renko.RenkoBoxSize = c.ownBoxSize;
    // What the strategy dialog gave the chart before.
    w.renko.RenkoBrkType = 1;
    w.renko.RenkoBrkATRType = 1;
    w.renko.RenkoBrkInATR = false;
    RenkoSettingsStep(w, button());
    EXPECT_EQ(w.renko.RenkoBrkType, c.brickType);
    EXPECT_EQ(w.renko.RenkoBrkATRType, c.atrType);
    EXPECT_EQ(w.renko.RenkoBrkInATR, c.inAtr);
    EXPECT_EQ(w.look.ChartType, c.chartType);
    EXPECT_EQ(buttonTag, c.chartType);
    EXPECT_DOUBLE_EQ(w.renko.RenkoBoxSize, c.boxSize);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RenkoSettings,
    ::testing::Values(
        SettingsCase{"NoFile", "", 3, 0, 0, true, 4, 7},
        SettingsCase{"DayHeikinAshi", "[Renko Pro]\r\nBrick Type=2\r\n", 3, 2, 0, true, 3, 7},
        SettingsCase{"AverageKind", "[Renko Pro]\r\nBrick ATR Type=1\r\n", 3, 0, 1, true, 4, 9},
        SettingsCase{"OwnSizeStays", "[Renko Pro]\r\nBrick ATR=0\r\n", 3, 0, 0, false, 4, 3},
        SettingsCase{"NoOwnSize", "[Renko Pro]\r\nBrick ATR=0\r\n", 0, 0, 0, false, 4, 7},
        SettingsCase{"DialogValuesKept", "[Renko Pro]\r\nSet Default=False\r\nBrick Type=0\r\n", 3, 1, 1,
                     false, 4, 3},
        SettingsCase{"DefaultAsNumber", "[Renko Pro]\r\nSet Default=0\r\n", 0, 1, 1, false, 4, 9},
        SettingsCase{"TypeRoundsHalfEven", "[Renko Pro]\r\nBrick Type=2.5\r\n", 3, 2, 0, true, 3, 7}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenkoChart, TheChartTypeButtonIsSetOnlyWhenItShowsAnotherType) {
    RenkoSettingsStep(w, button());
    RenkoSettingsStep(w, button());
    EXPECT_EQ(buttonTag, ChartTypes::Renko);
    EXPECT_EQ(buttonSets, 1);
}

TEST_F(RenkoChart, AnUnreadableDefaultSwitchIsLoggedAndTheStepGoesOn) {
    writeStrategyIni("[Renko Pro]\r\nSet Default=maybe\r\nBrick Type=2\r\n");
    w.renko.RenkoBoxSizeNrml = 7;
    RenkoSettingsStep(w, button());
    EXPECT_EQ(w.renko.RenkoBrkType, 0);  // the file's brick type was not taken
    EXPECT_EQ(w.look.ChartType, ChartTypes::Renko);
    EXPECT_EQ(f.eventLog.lines, QStringList({" Type mismatch, ErrNo:13"}));
}

}  // namespace
}  // namespace zentor
