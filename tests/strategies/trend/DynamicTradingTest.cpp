#include "strategies/trend/DynamicTrading.h"

#include "tests/strategies/StrategyFixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace zentor::test {
namespace {

constexpr int kMarker = 505;
constexpr int kLine = 604;

// Twenty-one quiet bars (range 2 around 100) give the first average true range, 2, at record 21:
// bands 103 / 97.
std::vector<FixtureBar> quietBars() { return std::vector<FixtureBar>(21, FixtureBar{100, 101, 99, 100}); }

// Record 22 breaks out above the upper band (BUY: ATR 2.14, bands 106.21 / 99.79), record 23 trails
// the lower band up (ATR 2.18, bands 108.77 / 102.23), record 24 closes below it (SELL: ATR 2.46,
// bands 104.69 / 97.31).
const FixtureBar kBreakOut{100, 105, 101, 104.5};
const FixtureBar kTrail{105, 107, 104, 106};
const FixtureBar kDrop{105, 104, 98, 99};

std::vector<FixtureBar> withBars(std::vector<FixtureBar> bars, std::initializer_list<FixtureBar> more) {
    bars.insert(bars.end(), more);
    return bars;
}

class DynamicTradingTest : public StrategyFixture, public ::testing::Test {
protected:
    void run(bool lastRecordOnly, bool asSignalSource = false) {
        StrategyChart c = chart();
        DynamicTradingStrategy(c, lastRecordOnly, asSignalSource);
    }

    DynamicTrendState& state() { return StrategyStateOf(live).Own<DynamicTrendState>(6); }
    ChartSignalState& signal() { return window->signal; }
    double point(int record) { return stock().GetValue(QStringLiteral("DynamicTrend"), record); }
    const ChartObject* marker(int n) { return stock().object(kMarker, QStringLiteral("USER%1").arg(n)); }

    // The bar of `record` takes its final prices.
    void finishBar(int record, const FixtureBar& b) {
        const std::pair<const char*, double> fields[] = {
            {".open", b.open}, {".high", b.high}, {".low", b.low}, {".close", b.close}};
        for (const auto& [suffix, value] : fields)
            stock().SetValueAtRecord(window->PriceSeriesName(suffix), record, value);
    }
};

// A close above the upper band buys, a close below the lower band sells; the series follows the
// closes until the bands exist, then the stop band of the trend.
TEST_F(DynamicTradingTest, SignalsMarkersAndSeriesOverAFullRecompute) {
    loadBars(thenForming(withBars(quietBars(), {kBreakOut, kTrail, kDrop})));
    run(false);

    for (int r = 1; r <= 20; ++r) EXPECT_EQ(point(r), 100) << "record " << r;
    EXPECT_EQ(point(21), 100) << "bands without a trend keep the last point";
    EXPECT_DOUBLE_EQ(point(22), 99.79);
    EXPECT_DOUBLE_EQ(point(23), 102.23);
    EXPECT_DOUBLE_EQ(point(24), 104.69);

    ASSERT_EQ(stock().GetObjectCount(kMarker), 2);
    const ChartObject* buy = marker(1);
    ASSERT_NE(buy, nullptr);
    EXPECT_EQ(buy->record1, 22);
    EXPECT_EQ(buy->value1, 101) << "a BUY stands at the bar's low";
    EXPECT_EQ(buy->text, QStringLiteral("ATBuy\r\n0|0|0|0|0"));
    EXPECT_EQ(buy->picture, temp.path(QStringLiteral("\\Image\\BtBuy.bmp")));
    EXPECT_FALSE(buy->selectable);
    const ChartObject* sell = marker(2);
    ASSERT_NE(sell, nullptr);
    EXPECT_EQ(sell->record1, 24);
    EXPECT_EQ(sell->value1, 104) << "a SELL stands at the bar's high";
    EXPECT_EQ(sell->text, QStringLiteral("ATSell\r\n0|0|0|0|0"));
    EXPECT_EQ(sell->picture, temp.path(QStringLiteral("\\Image\\BtSell.bmp")));

    EXPECT_EQ(signal().StockTrend, QStringLiteral("SELL"));
    EXPECT_EQ(signal().CurrentSignal, QStringLiteral("SELL"));
    EXPECT_EQ(signal().CurrentSignalRecord, 24);
    EXPECT_EQ(state().DynamicTrendDirection, 2);
    EXPECT_DOUBLE_EQ(state().DynamicTrendATR, 2.46);
    EXPECT_DOUBLE_EQ(state().DynamicTrendUpperBand, 104.69);
    EXPECT_DOUBLE_EQ(state().DynamicTrendLowerBand, 97.31);

    const QString series = QStringLiteral("DynamicTrend");
    EXPECT_EQ(stock().GetPanelBySeriesName(series), 0);
    EXPECT_EQ(stock().SeriesColor(series), 0x00FFFFu);
    EXPECT_EQ(stock().seriesUpDownColors(series), std::make_pair(0x00FF00u, 0x0000FFu));
}

TEST_F(DynamicTradingTest, BeforeTheAverageExistsTheSeriesFollowsTheClosesAndNothingTriggers) {
    std::vector<FixtureBar> bars(20, FixtureBar{100, 101, 99, 100});
    bars[10] = FixtureBar{100, 130, 99, 129};
    loadBars(thenForming(bars));
    run(false);
    EXPECT_EQ(point(10), 100);
    EXPECT_EQ(point(11), 129);
    EXPECT_EQ(point(20), 100);
    EXPECT_EQ(stock().GetObjectCount(kMarker), 0);
    EXPECT_EQ(signal().CurrentSignalRecord, 0);
    EXPECT_EQ(state().DynamicTrendATR, 0);
}

TEST_F(DynamicTradingTest, TheMarkerKeyFollowsTheMarkersOnTheChart) {
    loadBars(thenForming(withBars(quietBars(), {kBreakOut})));
    for (int n = 1; n <= 6; ++n)
        stock().AddSymbolObject(0, 90, 1, QString(), QStringLiteral("M%1").arg(n), QString());
    run(false);
    ASSERT_EQ(stock().GetObjectCount(kMarker), 7);
    ASSERT_NE(marker(7), nullptr);
    EXPECT_EQ(marker(7)->record1, 22);
}

// The day's first bar never triggers (here a close below the stop band); the second bar, still in
// the day-opening window, confirms the trend against the previous bar, turns it, or drops it.
struct OpeningCase {
    const char* name;
    FixtureBar secondBar;
    int markers;
    int direction;
    const char* trend;
    int signalRecord;
};

class DynamicOpeningTest : public DynamicTradingTest, public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(DynamicOpeningTest, TheSecondBarOfTheDay) {
    const OpeningCase& k = GetParam();
    // Records 1-23 on the first day, 24-26 on the next (and 27 forming).
    loadBars(thenForming(withBars(quietBars(), {kBreakOut, kTrail, kDrop, k.secondBar})),
             QDateTime(QDate(2023, 12, 14), QTime(9, 15)), 23);
    run(false);
    EXPECT_EQ(marker(2) ? marker(2)->record1 : 0, k.markers == 2 ? 25 : 0) << k.name;
    EXPECT_EQ(stock().GetObjectCount(kMarker), k.markers) << k.name;
    EXPECT_EQ(state().DynamicTrendDirection, k.direction) << k.name;
    EXPECT_EQ(signal().StockTrend, QString::fromLatin1(k.trend)) << k.name;
    EXPECT_EQ(signal().CurrentSignalRecord, k.signalRecord) << k.name;
    EXPECT_DOUBLE_EQ(point(24), 102.23) << "the first bar of the day keeps the BUY stop";
}

INSTANTIATE_TEST_SUITE_P(
    Window, DynamicOpeningTest,
    ::testing::Values(
        OpeningCase{
            "above the stop and the previous high: a fresh BUY", {104, 106, 103, 105.5}, 2, 1, "BUY", 25},
        OpeningCase{"below the stop and the previous low: SELL", {99, 100, 96, 97}, 2, 2, "SELL", 25},
        OpeningCase{
            "above the stop but not the previous high: no trend", {102, 103.5, 101, 103}, 1, 0, "BUY", 22}),
    [](const ::testing::TestParamInfo<OpeningCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(DynamicTradingTest, PastTheWindowADroppedTrendBuysAboveTheUpperBand) {
    loadBars(thenForming(withBars(
                 quietBars(), {kBreakOut, kTrail, kDrop, {102, 103.5, 101, 103}, {108, 110, 107, 109.5}})),
             QDateTime(QDate(2023, 12, 14), QTime(9, 15)), 23);
    run(false);
    ASSERT_EQ(stock().GetObjectCount(kMarker), 2);
    EXPECT_EQ(marker(2)->record1, 26);
    EXPECT_EQ(signal().CurrentSignalRecord, 26);
    EXPECT_DOUBLE_EQ(point(25), 102.23) << "no trend keeps the last point";
    EXPECT_DOUBLE_EQ(point(26), 104.34);
}

// The newest-bar run evaluates the bar that has just closed, once, and stamps its signal on the
// newest record so that the alert acts on it.
TEST_F(DynamicTradingTest, ANewestBarRunStampsTheSignalOnTheNewestRecord) {
    loadBars(withBars(quietBars(), {FixtureBar{100, 101, 99, 100}}));
    run(false);
    EXPECT_EQ(stock().GetObjectCount(kMarker), 0);

    finishBar(22, kBreakOut);
    openBar(FixtureBar{104.5, 104.5, 104.5, 104.5});
    run(true);
    ASSERT_EQ(stock().GetObjectCount(kMarker), 1);
    EXPECT_EQ(marker(1)->record1, 22);
    EXPECT_EQ(signal().StockTrend, QStringLiteral("BUY"));
    EXPECT_EQ(signal().CurrentSignalRecord, 23);
    EXPECT_EQ(signal().LastAlertRecord, 23) << "the alert acts on the newest record";
    EXPECT_DOUBLE_EQ(state().DynamicTrendLowerBand, 99.79);

    run(true);
    EXPECT_EQ(stock().GetObjectCount(kMarker), 1) << "a record already processed is not processed again";
    EXPECT_EQ(state().DynamicTrendLastRecord, 23);
}

// A full run judges the closed bars only: the bar still forming when it ran (here already above
// the band, 22 records loaded) is judged by the first newest-bar run, once, with its final prices,
// as a recompute of the closed bars judges it; judged at the load as well, its true range would
// enter the average twice and its signal would be marked twice.
TEST_F(DynamicTradingTest, TheFirstNewestBarRunAfterARecomputeJudgesTheBarItSawFormingOnce) {
    loadBars(withBars(quietBars(), {kBreakOut}));
    run(false);
    EXPECT_EQ(stock().GetObjectCount(kMarker), 0) << "the forming record 22 is not judged";
    EXPECT_EQ(signal().CurrentSignalRecord, 0);
    EXPECT_DOUBLE_EQ(state().DynamicTrendATR, 2) << "records 1 to 21";
    EXPECT_EQ(state().DynamicTrendLastRecord, 22);

    openBar(FixtureBar{104.5, 104.5, 104.5, 104.5});
    run(true);
    EXPECT_DOUBLE_EQ(state().DynamicTrendATR, 2.14) << "record 22 smoothed in once";
    EXPECT_DOUBLE_EQ(state().DynamicTrendLowerBand, 99.79) << "the stop a full recompute draws at record 22";
    ASSERT_EQ(stock().GetObjectCount(kMarker), 1);
    EXPECT_EQ(marker(1)->record1, 22);
    EXPECT_EQ(signal().CurrentSignalRecord, 23);
    EXPECT_EQ(signal().LastAlertRecord, 23);
}

TEST_F(DynamicTradingTest, AsASignalSourceItRaisesNoAlert) {
    loadBars(thenForming(withBars(quietBars(), {kBreakOut})));
    run(false, true);
    EXPECT_EQ(signal().CurrentSignalRecord, 22);
    EXPECT_EQ(signal().LastAlertRecord, 0);
}

// In automatic trading every evaluated record feeds the signal list and the swing record; the
// developer's level record draws the swing lines there, and a debug run writes no series points.
TEST_F(DynamicTradingTest, TheDebugRunDrawsTheSwingLevelsAtItsRecord) {
    robot.DynamicTargetOn = true;
    loadBars(thenForming(withBars(quietBars(), {kBreakOut, kTrail, kDrop})));
    ChartStrategyState& s = StrategyStateOf(live);
    s.DynamicTrendDebugRun = true;
    s.SwingLevelRecord = 24;
    run(false);

    EXPECT_EQ(s.SignalList.size(), 3u) << "the blank entry, the BUY of 22 and the SELL of 24";
    ASSERT_EQ(s.SwingList.size(), 2u);
    EXPECT_EQ(s.SwingLevelRecord, 0);
    const SwingListEntry& w = s.SwingList.back();
    const ChartObject* l1c = stock().object(kLine, QStringLiteral("L1C"));
    ASSERT_NE(l1c, nullptr);
    EXPECT_EQ(l1c->record1, w.BaseRecord);
    EXPECT_EQ(l1c->value1, w.BasePrice);
    EXPECT_EQ(l1c->record2, w.ExtremeRecord);
    EXPECT_EQ(l1c->value2, w.ExtremePrice);
    EXPECT_EQ(l1c->color, 0xFFFF00u);
    EXPECT_EQ(stock().object(kLine, QStringLiteral("L1P")) != nullptr, w.PrevExtremePrice != 0);
    EXPECT_EQ(stock().LineColor, 0xFF00FFu);

    EXPECT_LT(point(10), 0) << "no series points in a debug run";
    EXPECT_EQ(stock().GetObjectCount(kMarker), 2) << "markers as usual";
}

TEST_F(DynamicTradingTest, WithoutAutomaticTradingNoSwingRecordAndNoLinesButTheLevelRecordClears) {
    robot.DynamicTargetOn = true;
    tradeManager.TradingType = 1;
    loadBars(thenForming(withBars(quietBars(), {kBreakOut, kTrail, kDrop})));
    ChartStrategyState& s = StrategyStateOf(live);
    s.SwingLevelRecord = 23;
    run(false);
    EXPECT_EQ(s.SignalList.size(), 1u);
    EXPECT_EQ(s.SwingList.size(), 1u);
    EXPECT_EQ(s.SwingLevelRecord, 0);
    EXPECT_EQ(stock().GetObjectCount(kLine), 0);
}

// A failure ends the run where it stands: no marker, no signal, no error-log line, a redraw.
TEST_F(DynamicTradingTest, AFailureEndsTheRunQuietlyWithARedraw) {
    loadBars(withBars(quietBars(), {kBreakOut}));
    stock().AddSeries(QStringLiteral("DynamicTrend"), 502, stock().AddChartPanel());
    const std::uint64_t revision = stock().revision();
    run(false);
    EXPECT_EQ(stock().GetObjectCount(kMarker), 0);
    EXPECT_EQ(signal().CurrentSignalRecord, 0);
    EXPECT_GT(stock().revision(), revision);
    EXPECT_FALSE(QFile::exists(temp.path(QStringLiteral("\\Logs\\Error.txt"))));
}

// A seeded random walk of bars on a 0.05 tick, wide enough to turn the trend every few bars.
std::vector<FixtureBar> walkBars(int count) {
    std::uint32_t state = 20261214;
    const auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / static_cast<double>(1u << 24) - 0.5;
    };
    const auto tick = [](double p) { return std::round(p * 20) / 20; };
    std::vector<FixtureBar> bars;
    double close = 1000;
    for (int i = 0; i < count; ++i) {
        const double open = close;
        close = tick(open + next() * 6);
        const double high = tick(std::max(open, close) + std::fabs(next()) * 3);
        const double low = tick(std::min(open, close) - std::fabs(next()) * 3);
        bars.push_back(FixtureBar{open, high, low, close});
    }
    return bars;
}

// One chart window with automatic trading and both parts of the trade support on.
class DynamicChart : public StrategyFixture {
public:
    DynamicChart() {
        robot.DynamicTargetOn = true;
        robot.TrailingStopLossOn = true;
    }
    void run(bool lastRecordOnly) {
        StrategyChart c = chart();
        DynamicTradingStrategy(c, lastRecordOnly, false);
    }
    // The markers of the first `records` records and the strategy's series there.
    std::vector<std::string> marks(int records) {
        std::vector<std::string> out;
        for (int n = 1; n <= stock().GetObjectCount(kMarker); ++n) {
            const ChartObject* m = stock().object(kMarker, QStringLiteral("USER%1").arg(n));
            if (m == nullptr || m->record1 > records) continue;
            out.push_back(QStringLiteral("USER%1 %2 %3 %4").arg(n).arg(m->record1).arg(m->value1).arg(m->text).toStdString());
        }
        for (int r = 1; r <= records; ++r)
            out.push_back(std::to_string(r) + ": " + std::to_string(stock().GetValue(QStringLiteral("DynamicTrend"), r)));
        return out;
    }
};

// The live chart evaluates each bar once, as it closes; over the same bars that gives the markers
// and the series a full recompute gives.
TEST(DynamicTradingRunsTest, BarByBarRunsMarkLikeAFullRecompute) {
    const std::vector<FixtureBar> bars = walkBars(300);

    DynamicChart full;
    full.loadBars(thenForming(bars));
    full.run(false);
    const std::vector<std::string> expected = full.marks(300);
    ASSERT_GE(full.stock().GetObjectCount(kMarker), 10) << "the walk must turn the trend often";

    DynamicChart live;
    live.loadBars({bars.front()});
    for (std::size_t i = 1; i < bars.size(); ++i) {
        live.openBar(bars[i]);
        live.run(true);
    }
    live.openBar(bars.back());  // the next bar's first tick closes the last one
    live.run(true);
    EXPECT_EQ(live.marks(300), expected);
}

}  // namespace
}  // namespace zentor::test
