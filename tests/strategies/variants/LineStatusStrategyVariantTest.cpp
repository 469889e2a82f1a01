// The line status strategy: the chart's completed bars fed into the scrip's data points, each
// once; the two newest waves of each timeframe drawn as keyed lines in their colours (one line for
// a list of one wave); "EXIT" at each new day; charts of another interval, two windows of one
// scrip, a Tag that names no scrip, and a chart without records.

#include "marketdata/MdlStockDataPoints.h"
#include "strategies/StrategyCatalog.h"
#include "strategies/variants/LineStatusStrategyVariant.h"
#include "tests/strategies/StrategyFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

namespace zentor::test {
namespace {

// Minute bars that swing, so that waves turn on every timeframe.
std::vector<FixtureBar> lineStatusBars(int count) {
    std::vector<FixtureBar> bars;
    for (int i = 0; i < count; ++i) {
        const double m = 100 + 6 * std::sin(i / 4.0) + 3 * std::sin(i / 13.0);
        const double o = std::round(m * 100) / 100;
        const double c = std::round((m + ((i % 3) - 1) * 0.7) * 100) / 100;
        bars.push_back({o, std::max(o, c) + 0.4, std::min(o, c) - 0.4, c});
    }
    return bars;
}

struct LineStatusRow {
    int record1;
    double value1;
    int record2;
    double value2;
    std::uint32_t colour;
    bool operator==(const LineStatusRow&) const = default;
};

class LineStatusTest : public StrategyFixture, public ::testing::Test {
protected:
    LineStatusTest() { KeepDataPointsIn(strategies, quotes); }

    void runLines(bool lastRecordOnly, ChartLiveWindow* on = nullptr) {
        StrategyChart c(on ? *on : live, strategies);
        LineStatusStrategyVariant(c, lastRecordOnly, false);
    }
    ChartSignalState& signal() { return window->signal; }
    LineStatusState& state() { return StrategyStateOf(live).Own<LineStatusState>(VariantSlots::LineStatus); }
    const DataPointsRecord& points() { return *quotes.DataPointsFor(1); }

    // The scrip's data points as feeding the chart's bars 1 to `last` with a range by hand leaves
    // them.
    DataPointsRecord fedByHand(int last) {
        MdlStockDataPoints::ResetDataPoints(quotes, 1);
        for (int k = 1; k <= last; ++k) {
            MdlStockDataPoints::DataPointInput input{value(".open", k), value(".high", k), value(".low", k),
                                                     value(".close", k), 0, k, 1, 0};
            if (input.High != input.Low) MdlStockDataPoints::UpdateDataPoints(quotes, 1, input);
        }
        return points();
    }
    static std::vector<std::pair<std::int32_t, double>> wavesOf(const std::vector<WavePoint>& list) {
        std::vector<std::pair<std::int32_t, double>> rows;
        for (const WavePoint& w : list) rows.emplace_back(w.StartNo, w.ExtPrice);
        return rows;
    }
    static void expectSameWaves(const DataPointsRecord& a, const DataPointsRecord& b) {
        EXPECT_EQ(wavesOf(a.Waves1), wavesOf(b.Waves1));
        EXPECT_EQ(wavesOf(a.Waves5), wavesOf(b.Waves5));
        EXPECT_EQ(wavesOf(a.Waves15), wavesOf(b.Waves15));
    }

    // The wave lines of a chart, key -> row.
    static std::map<QString, LineStatusRow> waveLines(const ZentorChartX& chart) {
        std::map<QString, LineStatusRow> lines;
        for (const ChartObject* o : chart.objects()) {
            if (o->kind != 604 || !o->name.contains(QLatin1String("ML"))) continue;
            lines[o->name] = {o->record1, o->value1, o->record2, o->value2, o->color};
        }
        return lines;
    }
    // The lines the strategy draws over `p`: the two newest waves of each timeframe, keyed with the kept
    // record, in the timeframe's colour.
    static std::map<QString, LineStatusRow> expectedLines(const DataPointsRecord& p, int kept) {
        struct Tf {
            const char* tag;
            const std::vector<WavePoint>* list;
            std::uint32_t colour;
        };
        const Tf tfs[] = {{"1ML", &p.Waves1, 0xFFFFFF}, {"5ML", &p.Waves5, 0x00FFFF}, {"15ML", &p.Waves15, 0xFFFF00}};
        std::map<QString, LineStatusRow> lines;
        for (const Tf& t : tfs) {
            const int n = static_cast<int>(t.list->size()) - 1;
            for (int back = 0; back < 2 && n - back >= 1; ++back) {
                const WavePoint& w = (*t.list)[static_cast<std::size_t>(n - back)];
                lines[QLatin1String(t.tag) + QString::number(back + 1) + QString::number(kept)] = {
                    w.StartNo, w.StartPrice, w.ExtNo, w.ExtPrice, t.colour};
            }
        }
        return lines;
    }
};

TEST_F(LineStatusTest, FullRunFeedsTheCompletedBarsAndDrawsTheTwoNewestWavesOfEachTimeframe) {
    const std::vector<FixtureBar> bars = lineStatusBars(241);
    loadBars(bars);
    runLines(false);
    // Records 1 to 240 are complete; the forming record 241 waits until it has closed.
    EXPECT_EQ(state().sLN_BarRecord, 240);
    expectSignal("EXIT", "EXIT", 0);
    const DataPointsRecord fed = points();
    const DataPointsRecord byHand = fedByHand(240);
    expectSameWaves(fed, byHand);
    ASSERT_GE(byHand.Waves15.size(), 3u);
    const std::map<QString, LineStatusRow> expected = expectedLines(byHand, 240);
    EXPECT_EQ(expected.size(), 6u);
    EXPECT_EQ(waveLines(stock()), expected);
    EXPECT_EQ(state().sLN_WaveLineKeys[5], QStringLiteral("15ML1240"));
    EXPECT_EQ(stock().LineColor, 0xFFFF00u);
    EXPECT_TRUE(popups.empty());

    // The next bar: the newest-bar run feeds record 241 once it has closed, and the lines move on.
    openBar({100, 101, 99, 100.5});
    runLines(true);
    runLines(true);
    EXPECT_EQ(state().sLN_LastLoopRecord, 242);
    const DataPointsRecord afterNewest = points();
    expectSameWaves(afterNewest, fedByHand(241));
    EXPECT_EQ(waveLines(stock()), expectedLines(afterNewest, 241));

    // A full run takes its own lines away before it forgets their keys.
    openBar({100.5, 102, 100, 101.5});
    runLines(false);
    EXPECT_EQ(waveLines(stock()), expectedLines(points(), 242));
}

TEST_F(LineStatusTest, AListOfOneWaveDrawsOneLineAndFlatBarsAreNeitherKeptNorFedTwice) {
    // 17 complete bars: one 15-bar candle, so its list holds a single wave.
    std::vector<FixtureBar> bars = lineStatusBars(18);
    bars[16] = {100, 100, 100, 100};
    loadBars(bars);
    runLines(false);
    EXPECT_EQ(state().sLN_BarRecord, 16);
    ASSERT_EQ(points().Waves15.size(), 2u);
    const std::map<QString, LineStatusRow> lines = waveLines(stock());
    EXPECT_EQ(lines.count(QStringLiteral("15ML116")), 1u);
    EXPECT_EQ(lines.count(QStringLiteral("15ML216")), 0u);
    EXPECT_EQ(lines, expectedLines(points(), 16));
    EXPECT_TRUE(state().sLN_WaveLineKeys[6].isEmpty());
    // The flat record 17 left the kept bar at 16; the data points took record 16 once.
    const DataPointsRecord fed = points();
    expectSameWaves(fed, fedByHand(16));
}

TEST_F(LineStatusTest, TheFirstBarOfANewDayIsAnExit) {
    loadBars(lineStatusBars(8), QDateTime(QDate(2023, 12, 14), QTime(15, 25)), 5);
    signal().StockTrend = QStringLiteral("BUY");
    runLines(false);
    expectSignal("EXIT", "EXIT", 0);
    signal().StockTrend = QStringLiteral("BUY");
    signal().CurrentSignal = QStringLiteral("BUY");
    signal().CurrentSignalRecord = 3;
    openBar({100, 101, 99, 100.5});
    runLines(true);  // record 8, not a new day
    expectSignal("BUY", "BUY", 3);
}

TEST_F(LineStatusTest, WindowsOfOneScripKeepTheDataPointsOthersFed) {
    const std::vector<FixtureBar> bars = lineStatusBars(40);
    loadBars(bars);
    runLines(false);
    // Minute 41 opens, in the quote store and on the chart.
    const FixtureBar minute41{100, 101, 99, 100.5};
    candle(1, barTime(QDateTime(QDate(2023, 12, 15), QTime(9, 55))), minute41.open, minute41.high, minute41.low,
           minute41.close, 10);
    openBar(minute41);
    runLines(true);
    const DataPointsRecord fedByFirst = points();
    const std::map<QString, LineStatusRow> firstLines = waveLines(stock());

    // A second window of the scrip: as five-minute bars its full run neither resets nor feeds them;
    // as minute bars it rebuilds them from the same bars to where the first window stands.
    auto second = std::make_unique<ChartWindow>(ChartWindowServices{temp.root(), clock, serverClock, quotes,
                                                                    tradeManager, settings, eventLog, errorLogs,
                                                                    period});
    ChartLiveWindow secondLive(*second, services);
    for (int minutes : {5, 1}) {
        SCOPED_TRACE(minutes);
        loadChartInto(*second, minutes);
        runLines(false, &secondLive);
        expectSameWaves(points(), fedByFirst);
    }
    // The first window goes on from there, feeding each bar once.
    runLines(true);
    expectSameWaves(points(), fedByFirst);
    EXPECT_EQ(waveLines(stock()), firstLines);
    openBar({100.5, 102, 100, 101.5});
    runLines(true);
    const DataPointsRecord continued = points();
    expectSameWaves(continued, fedByHand(41));
}

TEST_F(LineStatusTest, ATagThatNamesNoScripEndsTheRunAndAChartWithoutRecordsDoesNothing) {
    for (const char* tag : {"ACME", "99", ""}) {
        SCOPED_TRACE(tag);
        loadBars(lineStatusBars(10));
        bindEntry();
        MdlStockDataPoints::ResetDataPoints(quotes, 1);
        stock().Tag = QLatin1String(tag);
        signal().CurrentSignal = QStringLiteral("EXIT");
        signal().CurrentSignalRecord = 10;
        runLines(false);
        EXPECT_EQ(points().Waves1.size(), 1u);
        EXPECT_TRUE(waveLines(stock()).empty());
        EXPECT_TRUE(orders.calls.empty());
        EXPECT_TRUE(popups.empty());
    }
    EXPECT_TRUE(QString::fromLatin1(TempRoot::readAll(temp.path(QStringLiteral("\\Logs\\Error.txt"))))
                    .contains(QLatin1String("Chart>>LineStatusStrategyVariant... : ")));

    // No bars: no "EXIT" alert for record 0.
    loadBars({});
    stock().Tag = QStringLiteral("1");
    signal().CurrentSignal = QStringLiteral("EXIT");
    signal().CurrentSignalRecord = 0;
    runLines(false);
    runLines(true);
    EXPECT_TRUE(popups.empty());
    EXPECT_TRUE(actionWatch.empty());
}

}  // namespace
}  // namespace zentor::test
