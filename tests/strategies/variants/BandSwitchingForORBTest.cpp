// Band switching for the opening range, worked by hand over two days: the opening range (a high
// that closes inside breaks nothing), the first break up with its cyan box, stop moves on armed
// momentum (at most two), the trailing third move, a new high that is only a new high although it
// closes below the stop, the switch to short after stop moves ("LSL" line), a new day's range,
// the break down, the switch to long without a stop move (cyan box), and the result the caller
// takes; the momentum threshold by instrument type; the same band bar by bar.

#include "strategies/variants/BandSwitchingForORB.h"
#include "tests/strategies/StrategyFixture.h"
#include "tests/strategies/variants/BandBoxLines.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

// Day 1: records 1 to 12 (14 December); day 2: records 13 to 17 (15 December, 17 flat).
const std::vector<FixtureBar> kOrbBars = {
    {100, 101, 99, 100.5},            // 1  day start
    {100.5, 102, 99.5, 101},          // 2  opening range 102 / 99
    {101, 102.5, 100.5, 101.8},       // 3  high above, close inside: nothing
    {101.8, 103, 101.5, 102.8},       // 4  break up: stop 100.5, band 102 / 100.5
    {102.8, 103.05, 102.5, 103},      // 5  new high, armed: stop 101.5 (move 1)
    {103, 103.1, 102.9, 103.05},      // 6  new high, move 0.0005: not armed
    {103.05, 103.2, 103, 103.15},     // 7  new high, move 0.0015: stop 102.9 (move 2)
    {103.3, 103.5, 103.25, 103.45},   // 8  new high, armed, but two moves made
    {103.45, 103.48, 103.3, 103.35},  // 9  trailing: min(103.3, low(8)) = 103.25 > 103.2
    {103.4, 103.6, 103, 103.1},       // 10 new high (0.00097 -> 0.0010 arms), closes below stop
    {103.1, 103.2, 103, 103.05},      // 11 switch to short after moves: "LSL" at 103.6
    {103, 103.05, 102.8, 102.85},     // 12 new low, armed: stop max(103.05, 103.2)
    {100, 100.5, 99.5, 100},          // 13 new day
    {100, 100.4, 99.6, 100},          // 14 opening range 100.5 / 99.5
    {99.8, 99.9, 99, 99.2},           // 15 break down: band 100.4 / 99.5
    {99.5, 100.6, 99.4, 100.5},       // 16 switch to long, no stop move: box 100.4 / 99
    {100.5, 100.5, 100.5, 100.5},     // 17 flat
};

// One chart of symbol 1 with the band switching run over it.
class OrbChart : public StrategyFixture {
public:
    void load(const std::vector<FixtureBar>& bars, int dayBreakAfter = 12) {
        loadBars(bars, QDateTime(QDate(2023, 12, 14), QTime(9, 15)), dayBreakAfter);
    }
    std::optional<OrbBandResult> run(bool lastRecordOnly) {
        StrategyChart c = chart();
        return BandSwitchingForORB(c, lastRecordOnly);
    }
    OpeningRangeBandState& band() { return OpeningRangeBandOf(StrategyStateOf(live)); }
    std::vector<QString> drawn() { return BandDrawings(stock()); }
};

class BandSwitchingForORBTest : public OrbChart, public ::testing::Test {};

std::vector<QString> orbBox(int key, int from, double top, double bottom, const char* colour) {
    return BandBoxLines(key, from, key, top, bottom, colour);
}

TEST_F(BandSwitchingForORBTest, TwoDaysWorkedByHand) {
    load(kOrbBars);
    bindEntry();
    window->signal.StockTrend = QStringLiteral("BUY");
    const auto result = run(false);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, (OrbBandResult{16, 99.5, 100.4, 99}));

    std::vector<QString> expected = orbBox(2, 1, 102, 99, "ffffff");
    const auto add = [&](std::vector<QString> more) { expected.insert(expected.end(), more.begin(), more.end()); };
    add({QStringLiteral("4 4:103 BookBUY.bmp")});
    add(orbBox(4, 2, 102, 100.5, "ffff00"));
    add({QStringLiteral("HSL5 2:101.5-5:101.5 ffff00"), QStringLiteral("HSL7 4:102.9-7:102.9 ffff00"),
         QStringLiteral("HSL9 6:103.25-9:103.25 ffff00"), QStringLiteral("11 11:103 BookSELL.bmp"),
         QStringLiteral("LSL11 8:103.6-11:103.6 ff00ff"), QStringLiteral("LSL12 9:103.2-12:103.2 ff00ff")});
    add(orbBox(14, 13, 100.5, 99.5, "ffffff"));
    add({QStringLiteral("15 15:99 BookSELL.bmp")});
    add(orbBox(15, 13, 100.4, 99.5, "ff00ff"));
    add({QStringLiteral("16 16:100.6 BookBUY.bmp")});
    add(orbBox(16, 14, 100.4, 99, "ffff00"));
    EXPECT_EQ(drawn(), expected);

    const OpeningRangeBandState& s = band();
    EXPECT_EQ(s.sORB_LastRecord, 17);
    EXPECT_EQ(s.sORB_DayStartRecord, 13);
    EXPECT_EQ(s.sORB_State, 2);
    EXPECT_EQ(s.sORB_Side, 1);
    EXPECT_EQ(s.sORB_SwitchHigh, 100.6);
    EXPECT_EQ(s.sORB_SwitchLow, 99);
    EXPECT_EQ(s.sORB_RefPrice, 100.4);
    EXPECT_EQ(s.sORB_StopMoves, 0);
    EXPECT_EQ(s.sORB_Momentum, -1);
    EXPECT_EQ(s.sORB_ExtremeRecord, 15);
    // No signal, no alert of its own.
    EXPECT_EQ(window->signal.StockTrend, QStringLiteral("BUY"));
}

// Day 1 alone, stopped at each bar: the band state where the text of the bars above says.
TEST_F(BandSwitchingForORBTest, BandAfterEachBarOfTheFirstDay) {
    const struct {
        int bars;
        OrbBandResult result;
        int state, side, stopMoves, momentum;
    } rows[] = {
        {1, {0, 0, 0, 0}, 0, 0, 0, 0},               {2, {2, 100.5, 102, 99}, 1, 0, 0, 0},
        {3, {2, 100.5, 102, 99}, 1, 0, 0, 0},         {4, {4, 101.8, 102, 100.5}, 2, 1, 0, 1},
        {5, {5, 102.8, 101.5, 101.5}, 2, 1, 1, -1},   {6, {5, 102.8, 101.5, 101.5}, 2, 1, 1, -1},
        {7, {7, 103.05, 102.9, 102.9}, 2, 1, 2, -1},  {8, {7, 103.05, 102.9, 102.9}, 2, 1, 2, 1},
        {9, {9, 103.45, 103.25, 103.25}, 2, 1, 3, -1}, {10, {9, 103.45, 103.25, 103.25}, 2, 1, 3, 1},
        {11, {11, 103.1, 103.6, 103.6}, 2, -1, 0, -1}, {12, {12, 103, 103.2, 103.2}, 2, -1, 1, -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.bars);
        OrbChart chart;
        chart.load(std::vector<FixtureBar>(kOrbBars.begin(), kOrbBars.begin() + row.bars), 0);
        const auto result = chart.run(false);
        ASSERT_TRUE(result);
        if (row.bars > 1) {
            EXPECT_EQ(*result, row.result);
        }
        EXPECT_EQ(chart.band().sORB_State, row.state);
        EXPECT_EQ(chart.band().sORB_Side, row.side);
        EXPECT_EQ(chart.band().sORB_StopMoves, row.stopMoves);
        EXPECT_EQ(chart.band().sORB_Momentum, row.momentum);
    }
}

// The first break's momentum by instrument type (prices on the chart are whole ticks of 0.05):
// 0.0008 for index instruments, 0.0015 for stock futures and equities, 0.001 for any other, for a
// chart without an entry and for an entry that cannot be read (not every type at once); a move
// that rounds to the threshold arms it.
TEST_F(BandSwitchingForORBTest, MomentumThresholdByInstrument) {
    const struct {
        const char* inst;  // nullptr: no trade-manager entry; "?": an id outside the table
        double breakHigh;
        int momentum;
    } rows[] = {
        // 0.00075 rounds to 0.0008 (halves to even), 0.0007 does not reach it.
        {"FUTIDX", 1000.75, 1}, {"FUTIDX", 1000.7, -1}, {"INDEX", 1000.85, 1},
        {"FUTSTK", 1001, -1},   {"FUTSTK", 1001.5, 1},  {"EQ", 1001.4, -1},
        {"OPTIDX", 1000.95, 1}, {"OPTIDX", 1000.85, -1}, {nullptr, 1001, 1},  {"futidx", 1000.85, -1},
        {"?", 1001, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.inst ? row.inst : "none") + " " + std::to_string(row.breakHigh));
        OrbChart chart;
        chart.load({{995, 1000, 990, 998}, {998, 999, 991, 996}, {999, row.breakHigh, 998, 1000.5}}, 0);
        if (row.inst != nullptr) chart.bindEntry().InstName = QLatin1String(row.inst);
        if (row.inst != nullptr && row.inst == std::string("?")) chart.window->scrip.TradeManagerID = 7;
        chart.run(false);
        EXPECT_EQ(chart.band().sORB_State, 2);
        EXPECT_EQ(chart.band().sORB_Momentum, row.momentum);
    }
}

// Bar by bar through the newest-bar path: the bar before the newest once per new bar, and the
// same band and drawings as the full run over the same bars.
TEST_F(BandSwitchingForORBTest, NewestBarRunsFollowTheFullRun) {
    const std::vector<FixtureBar> day(kOrbBars.begin(), kOrbBars.begin() + 12);
    load(std::vector<FixtureBar>(day.begin(), day.begin() + 3), 0);
    run(false);
    std::optional<OrbBandResult> last;
    for (std::size_t i = 3; i < day.size(); ++i) {
        openBar(day[i]);
        last = run(true);
        // A second call for the same bar changes nothing.
        EXPECT_EQ(run(true), last);
    }
    openBar({103, 103, 103, 103});  // bar 12 closes
    last = run(true);
    const std::vector<QString> stepped = drawn();
    const OpeningRangeBandState s = band();

    OrbChart whole;
    whole.load(day, 0);
    const auto full = whole.run(false);
    EXPECT_EQ(last, full);
    EXPECT_EQ(stepped, whole.drawn());
    EXPECT_EQ(s.sORB_SwitchHigh, whole.band().sORB_SwitchHigh);
    EXPECT_EQ(s.sORB_SwitchLow, whole.band().sORB_SwitchLow);
    EXPECT_EQ(s.sORB_RefPrice, whole.band().sORB_RefPrice);
    EXPECT_EQ(s.sORB_StopMoves, whole.band().sORB_StopMoves);
}

// A chart with no bars draws nothing and hands back record 0 with two zero edges.
TEST_F(BandSwitchingForORBTest, ChartWithoutBars) {
    load({}, 0);
    const auto result = run(false);
    ASSERT_TRUE(result);
    EXPECT_EQ((*result)[0], 0);
    EXPECT_EQ((*result)[2], 0);
    EXPECT_EQ((*result)[3], 0);
    EXPECT_TRUE(drawn().empty());
}

}  // namespace
}  // namespace zentor::test
