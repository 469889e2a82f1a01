// Band trend, third variant, worked by hand over two days of one-minute bars: the opening band
// (case A on day 1, case B on day 2), a swing never formed at the bar after the band record, dips
// whose retracement is too deep, a peak band that saves the opening band, breaks and pullbacks to
// two confirmations, the blue redraw and the restore; on day 2 "EXIT" again, a qualifying peak
// that matches no case, and a flat stretch (equal extremes) that does not qualify while the call
// goes on. Also the same bands bar by bar, the walk's look-back by bar interval, and no alert on a
// chart without bars.

#include "strategies/breakout/OpeningRangeBand.h"
#include "strategies/variants/BandLatestBar.h"
#include "strategies/variants/BandTrendVariant3.h"
#include "tests/strategies/StrategyFixture.h"
#include "tests/strategies/variants/BandBoxLines.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

// Day 1: records 1 to 10 (14 December); day 2: records 11 to 17 (15 December, 17 still forming).
const std::vector<FixtureBar> kBand3Bars = {
    {100, 101, 99, 100.5},           // 1  day start
    {100.5, 101.5, 100, 101.2},      // 2  opening band A: 101.5 / 100, box 1 to 2
    {101.2, 102, 101, 101.1},        // 3  peak right after the band record: none; first up break
    {101.1, 102.5, 101, 102.3},      // 4  dip, ratio 1: none; break with a pullback low inside
    {102.3, 102.8, 102, 102.1},      // 5  peak: count 4, ratio 0.21 -> band 102.8 / 102 saving 1
    {102.1, 103, 102.5, 102.9},      // 6  dip, ratio 1: none; first up break
    {102.9, 103.1, 102.6, 103.05},   // 7  break, pullback
    {103.05, 103.3, 102.9, 103.2},   // 8  break: first confirmation
    {103.2, 103.4, 102.7, 103.3},    // 9  break, pullback
    {103.3, 103.5, 103.2, 103.45},   // 10 break: second confirmation -> blue box, restore
    {102.3, 102.5, 101.8, 102},      // 11 new day
    {102, 102.4, 101.5, 101.6},      // 12 opening band B: 102.4 / 101.5, box 12 to 11
    {101.6, 102.3, 101.6, 102.2},    // 13 dip right after the band record: none
    {102.2, 102.3, 101.9, 102},      // 14 peak qualifies, but no case matches
    {102.5, 102.5, 102.5, 102.5},    // 15 flat dip: equal extremes, no band; first up break
    {102.5, 102.6, 102.3, 102.4},    // 16 peak qualifies, low not above the top; pullback
    {102.4, 102.5, 102.3, 102.4},    // 17 forming
};

class Band3Chart : public StrategyFixture {
public:
    void load(const std::vector<FixtureBar>& bars, int dayBreakAfter = 10) {
        loadBars(bars, QDateTime(QDate(2023, 12, 14), QTime(9, 15)), dayBreakAfter);
    }
    void run(bool lastRecordOnly) {
        StrategyChart c = chart();
        BandTrendStrategyVariant3(c, lastRecordOnly, false);
    }
    BandTrendThirdState& own() { return StrategyStateOf(live).Own<BandTrendThirdState>(VariantSlots::BandTrendThird); }
    OpeningRangeBandState& band() { return OpeningRangeBandOf(StrategyStateOf(live)); }
    BandLatestBar& latest() { return BandLatestBarOf(StrategyStateOf(live)); }
    std::vector<QString> drawn() { return BandDrawings(stock()); }
};

class BandTrendVariant3Test : public Band3Chart, public ::testing::Test {};

TEST_F(BandTrendVariant3Test, TwoDaysWorkedByHand) {
    load(kBand3Bars);
    bindEntry();
    window->signal.StockTrend = QStringLiteral("BUY");
    run(false);

    std::vector<QString> expected = BandBoxLines(2, 1, 2, 101.5, 100, "ffffff");
    const auto add = [&](const std::vector<QString>& more) { expected.insert(expected.end(), more.begin(), more.end()); };
    add(BandBoxLines(5, 4, 5, 102.8, 102, "ff0000"));  // the cyan peak box, confirmed and redrawn blue
    add(BandBoxLines(12, 12, 11, 102.4, 101.5, "ffffff"));
    EXPECT_EQ(drawn(), expected);

    // Day 2 as it stands: the opening band, one break, a pullback, no confirmation.
    const OpeningRangeBandState& o = band();
    EXPECT_EQ(o.sORB_DayStartRecord, 11);
    EXPECT_EQ(o.sORB_BandRecord, 12);
    EXPECT_EQ(o.sORB_BandTop, 102.4);
    EXPECT_EQ(o.sORB_BandBottom, 101.5);
    const BandTrendThirdState& s = own();
    EXPECT_EQ(s.sBT_BandTrend, -1);
    EXPECT_EQ(s.sBT_BreakTrend, -1);
    EXPECT_EQ(s.sBT_UpBreaks, 2);
    EXPECT_EQ(s.sBT_UpPullback, 1);
    EXPECT_EQ(s.sBT_Confirms, 0);
    EXPECT_EQ(s.sBT_Restored, 0);
    EXPECT_EQ(s.sBT_PrvBandRecord, 0);
    // The latest-bar members: the flat bar 15 is no ranged bar; the forming bar waits.
    const BandLatestBar& b = latest();
    EXPECT_EQ(b.sBT_LastRecord, 17);
    EXPECT_EQ(b.sBT_Record, 16);
    EXPECT_EQ(b.sBT_DayFirstRecord, 11);
    EXPECT_EQ(b.sBT_PrvDayClose, 103.45);
    expectSignal("EXIT", "EXIT", 0);
    EXPECT_TRUE(popups.empty());
    EXPECT_TRUE(QString::fromLatin1(TempRoot::readAll(temp.path(QStringLiteral("\\Logs\\Error.txt")))).isEmpty());
}

// Day 1 alone, stopped after each bar (the next bar forming): the band, the saved band and the
// counters where the bars above say.
TEST_F(BandTrendVariant3Test, BandAfterEachBarOfTheFirstDay) {
    const struct {
        int completed;
        int bandRecord;
        double top, bottom;
        int prvRecord, upBreaks, pullback, confirms, restored;
    } rows[] = {
        {2, 2, 101.5, 100, 0, 0, 0, 0, 0},   {3, 2, 101.5, 100, 0, 1, 0, 0, 0},
        {4, 2, 101.5, 100, 0, 2, 1, 0, 0},   {5, 5, 102.8, 102, 2, 0, 0, 0, 0},
        {6, 5, 102.8, 102, 2, 1, 0, 0, 0},   {7, 5, 102.8, 102, 2, 2, 1, 0, 0},
        {8, 5, 102.8, 102, 2, 3, 0, 1, 0},   {9, 5, 102.8, 102, 2, 4, 1, 1, 0},
        {10, 2, 101.5, 100, 2, 0, 0, 0, -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.completed);
        Band3Chart chart;
        chart.load(std::vector<FixtureBar>(kBand3Bars.begin(), kBand3Bars.begin() + row.completed + 1), 0);
        chart.run(false);
        EXPECT_EQ(chart.band().sORB_BandRecord, row.bandRecord);
        EXPECT_EQ(chart.band().sORB_BandTop, row.top);
        EXPECT_EQ(chart.band().sORB_BandBottom, row.bottom);
        EXPECT_EQ(chart.own().sBT_PrvBandRecord, row.prvRecord);
        EXPECT_EQ(chart.own().sBT_UpBreaks, row.upBreaks);
        EXPECT_EQ(chart.own().sBT_UpPullback, row.pullback);
        EXPECT_EQ(chart.own().sBT_Confirms, row.confirms);
        EXPECT_EQ(chart.own().sBT_Restored, row.restored);
    }
}

// Bar by bar through the newest-bar path, the confirmation in a later call than the band's: the
// blue box stands where the band's own box stood, as in the full run.
TEST_F(BandTrendVariant3Test, NewestBarRunsFollowTheFullRun) {
    const std::vector<FixtureBar> day(kBand3Bars.begin(), kBand3Bars.begin() + 10);
    load(std::vector<FixtureBar>(day.begin(), day.begin() + 3), 0);
    run(false);
    for (std::size_t i = 3; i < day.size(); ++i) {
        openBar(day[i]);
        run(true);
        run(true);  // a second call for the same bar changes nothing
    }
    openBar({103.45, 103.5, 103.4, 103.45});  // bar 10 closes
    run(true);
    const std::vector<QString> stepped = drawn();
    const BandTrendThirdState s = own();

    Band3Chart whole;
    whole.load(std::vector<FixtureBar>(kBand3Bars.begin(), kBand3Bars.begin() + 11), 0);
    whole.run(false);
    EXPECT_EQ(stepped, whole.drawn());
    EXPECT_EQ(s.sBT_Restored, -1);
    EXPECT_EQ(whole.own().sBT_Restored, -1);
    EXPECT_EQ(band().sORB_BandRecord, whole.band().sORB_BandRecord);
}

// Day 2 alone on charts of several intervals (look-back limits 5, 2 and 2): the flat bar is a dip
// whose extremes are equal, as no earlier high of the day lies above it. It forms no band, and the
// run goes on to count its break and the bars after it.
TEST_F(BandTrendVariant3Test, FlatStretchDoesNotQualifyAndTheRunGoesOn) {
    for (const int minutes : {1, 5, 15}) {
        SCOPED_TRACE(minutes);
        Band3Chart chart;
        chart.symbol(1, QStringLiteral("ACME"));
        QDateTime t(QDate(2023, 12, 15), QTime(9, 15));
        for (std::size_t i = 10; i < kBand3Bars.size(); ++i, t = t.addSecs(60 * minutes)) {
            const FixtureBar& b = kBand3Bars[i];
            chart.candle(1, StrategyFixture::barTime(t), b.open, b.high, b.low, b.close, 10);
        }
        chart.loadChart(minutes);
        ASSERT_EQ(chart.stock().RecordCount(), 7);
        chart.run(false);
        // The run reached the last completed bar: its break counted after the flat bar's.
        EXPECT_EQ(chart.latest().sBT_LastRecord, 7);
        EXPECT_EQ(chart.own().sBT_UpBreaks, 2);
        EXPECT_EQ(chart.own().sBT_UpPullback, 1);
        EXPECT_EQ(chart.band().sORB_BandRecord, 2);
        EXPECT_TRUE(TempRoot::readAll(chart.temp.path(QStringLiteral("\\Logs\\Error.txt"))).isEmpty());
    }
}

// No bars: nothing drawn, no "EXIT" alert.
TEST_F(BandTrendVariant3Test, ChartWithoutBarsRaisesNoAlert) {
    load({}, 0);
    bindEntry();
    run(false);
    EXPECT_TRUE(popups.empty());
    EXPECT_TRUE(drawn().empty());
}

}  // namespace
}  // namespace zentor::test
