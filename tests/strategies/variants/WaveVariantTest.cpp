// The two wave variants: the data points rebuilt by a full run and fed by a newest-bar run with
// every minute bar appended since the run before; the "1M", "5M" and "15M" values against a replay
// of the data points; charts of another interval; the reference bar; "EXIT" at a new day; the
// second variant's wave cases (classification, extension and reversal, the signal texts) and its
// pictures.

#include "marketdata/MdlStockDataPoints.h"
#include "strategies/StrategyCatalog.h"
#include "strategies/variants/WaveStrategyVariant1.h"
#include "strategies/variants/WaveStrategyVariant2.h"
#include "strategies/variants/WaveVariantRun.h"
#include "tests/strategies/StrategyFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zentor::test {
namespace {

// Minute bars that swing, so that waves turn on every timeframe.
std::vector<FixtureBar> waveBars(int count, int shift = 0) {
    std::vector<FixtureBar> bars;
    for (int i = 0; i < count; ++i) {
        // Two sines with periods of about 25 and 82 bars, so turns come at uneven sizes. The
        // result depends on the arguments alone, which lets a test build the same bars again;
        // shift moves the starting phase.
        const double m = 100 + 6 * std::sin((i + shift) / 4.0) + 3 * std::sin((i + shift) / 13.0);
        const double o = std::round(m * 100) / 100;
        // The close lies 0.7 below, level with or 0.7 above the middle value in turn. For i = 0
        // and no shift, the open is 100 and the close 99.3.
        const double c = std::round((m + ((i % 3) - 1) * 0.7) * 100) / 100;
        // The margin of 0.4 on both sides gives each bar a range of at least 0.8, so none of them
        // is flat.
        bars.push_back({o, std::max(o, c) + 0.4, std::min(o, c) - 0.4, c});
    }
    return bars;
}

// The four wave fields that the feed tests compare. The comparison is exact, without tolerance,
// because both sides must come from the same arithmetic on the same bars.
struct WaveRow {
    std::int32_t dir;
    double start, ext, stop;
    bool operator==(const WaveRow&) const = default;
};

std::vector<WaveRow> rowsOf(const std::vector<WavePoint>& list) {
    std::vector<WaveRow> rows;
    for (const WavePoint& w : list) rows.push_back({w.Dir, w.StartPrice, w.ExtPrice, w.StopPrice});
    return rows;
}

// Runs a variant over the fixture's chart and reads back its state and data points. Each run gets
// a new chart object, so whatever one run leaves for the next sits in the live strategy state or
// in the quote store.
class WaveVariantTest : public StrategyFixture, public ::testing::Test {
protected:
    WaveVariantTest() { KeepDataPointsIn(strategies, quotes); }
    void runWave(int variant, bool lastRecordOnly) {
        StrategyChart c = chart();
        if (variant == 1) {
            WaveStrategyVariant1(c, lastRecordOnly, false);
        } else {
            WaveStrategyVariant2(c, lastRecordOnly, false);
        }
    }
    WaveVariantState& state() { return StrategyStateOf(live).Own<WaveVariantState>(VariantSlots::Wave); }
    // A reference into the store, so later feeds show through it. A test that needs the earlier
    // values must take a copy first.
    const DataPointsRecord& points() { return *quotes.DataPointsFor(1); }
    double seriesValue(const char* name, int record) const {
        return window->StockChart.GetValue(QLatin1String(name), record);
    }
};

TEST_F(WaveVariantTest, FullRunReplaysTheMinuteBarsAndDrawsEachTimeframesNewestExtreme) {
    const std::vector<FixtureBar> bars = waveBars(40);
    loadBars(bars);
    runWave(1, false);
    EXPECT_EQ(window->signal.QuotesHistryCNT, 40);
    // Only the chart's scrip holds data points; the store's other scrips hold none.
    EXPECT_NE(quotes.FindDataPoints(1), nullptr);
    EXPECT_EQ(quotes.StoredDataPoints(), 1u);

    // The same bars fed by hand: after bar k, each series holds the newest extreme of its
    // timeframe, or bar k's close while the timeframe has no wave.
    MdlStockDataPoints::ResetDataPoints(quotes, 1);
    const std::pair<const char*, const std::vector<WavePoint>* (*)(const DataPointsRecord&)> series[] = {
        {"1M", [](const DataPointsRecord& p) { return &p.Waves1; }},
        {"5M", [](const DataPointsRecord& p) { return &p.Waves5; }},
        {"15M", [](const DataPointsRecord& p) { return &p.Waves15; }},
    };
    for (int k = 1; k <= 40; ++k) {
        // Records count from 1 and the vector from 0, so record k is bars[k - 1].
        const FixtureBar& b = bars[static_cast<std::size_t>(k - 1)];
        MdlStockDataPoints::DataPointInput input;
        input.Open = b.open;
        input.High = b.high;
        input.Low = b.low;
        input.Close = b.close;
        input.BarNo = k;
        input.FirstBarNo = 1;
        MdlStockDataPoints::UpdateDataPoints(quotes, 1, input);
        for (const auto& [name, listOf] : series) {
            const std::vector<WavePoint>& list = *listOf(points());
            // A list with fewer than two entries counts as no wave yet, and the series then holds
            // the bar's close.
            const double expected = list.size() > 1 ? list.back().ExtPrice : b.close;
            EXPECT_EQ(seriesValue(name, k), expected) << name << " at " << k;
        }
    }
    // Makes sure that waves did turn. With empty lists the loop above would compare nothing but
    // closes.
    EXPECT_GT(points().Waves1.size(), 3u);
}

// The parameter is the variant's number, so both variants must pass the same feed check.
class WaveFeedTest : public WaveVariantTest, public ::testing::WithParamInterface<int> {};

TEST_P(WaveFeedTest, NewestRunFeedsEveryMinuteBarAppendedSinceTheRunBefore) {
    const int variant = GetParam();
    // Bars 0 to 29 are loaded with the chart and 30 to 32 arrive later as candles; the rest stay
    // unused.
    const std::vector<FixtureBar> bars = waveBars(45);
    loadBars(std::vector<FixtureBar>(bars.begin(), bars.begin() + 30));
    runWave(variant, false);
    // Three more minute bars reach the quote store before the next newest-bar run.
    for (int k = 30; k < 33; ++k) {
        // Continues the minute times without a gap: k = 30 gives 9:15 plus 1800 seconds, which is
        // 9:45.
        const FixtureBar& b = bars[static_cast<std::size_t>(k)];
        candle(1, barTime(QDateTime(QDate(2023, 12, 15), QTime(9, 15).addSecs(60 * k))), b.open, b.high, b.low,
               b.close, 10);
    }
    // The chart gains one record and holds 31, yet the count expected below is 33: the feed
    // follows the minute bars in the quote store, not the records of the chart.
    openBar(bars[30]);
    runWave(variant, true);
    EXPECT_EQ(window->signal.QuotesHistryCNT, 33);
    // Copied, because the replay on the next line rebuilds the same record in place. The piecemeal
    // feed must end with the same waves as that replay; a bar left out or fed twice could change
    // them.
    const DataPointsRecord fed = points();
    MdlStockDataPoints::FeedCandleList(quotes, 1);
    EXPECT_EQ(rowsOf(fed.Waves1), rowsOf(points().Waves1));
    EXPECT_EQ(rowsOf(fed.Waves5), rowsOf(points().Waves5));
    EXPECT_EQ(rowsOf(fed.Waves15), rowsOf(points().Waves15));
}

INSTANTIATE_TEST_SUITE_P(Variants, WaveFeedTest, ::testing::Values(1, 2));

TEST_F(WaveVariantTest, ChartOfAnotherIntervalFeedsTheDataPointsButDrawsNothing) {
    symbol(1, QStringLiteral("ACME"));
    const std::vector<FixtureBar> bars = waveBars(30);
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const FixtureBar& b = bars[i];
        candle(1, barTime(QDateTime(QDate(2023, 12, 15), QTime(9, 15).addSecs(60 * static_cast<int>(i)))), b.open,
               b.high, b.low, b.close, 10);
    }
    // The candles cover 9:15 to 9:44, six bars of five minutes, but the count checked below is 30,
    // the number of minute bars.
    loadChart(5);
    runWave(1, false);
    EXPECT_EQ(window->signal.QuotesHistryCNT, 30);
    EXPECT_GT(points().Waves1.size(), 1u);
    EXPECT_EQ(window->StockChart.SeriesData(QStringLiteral("1M")).size(), 0u);
}

TEST_F(WaveVariantTest, FlatBarIsNeverTheReferenceAndNewestRunDrawsAtTheReference) {
    // Record 3 has one price for open, high, low and close. Record 4 is still forming during the
    // first run.
    loadBars({{100, 101, 99, 100.5}, {100.5, 101.5, 100, 101}, {101, 101, 101, 101}, {101, 102, 100.5, 101.5}});
    runWave(1, false);
    // Records 1 to 3 are complete; the flat record 3 leaves the reference at record 2.
    EXPECT_EQ(state().sWave_BarRecord, 2);
    // Records 2 and 3 both close at 101, so only the record number checked above tells which one
    // is the reference.
    EXPECT_EQ(state().sWave_BarClose, 101);
    EXPECT_EQ(state().sWave_LstRcrd, 4);
    // Opening record 5 completes record 4, which has a range and therefore becomes the reference,
    // with its close of 101.5.
    openBar({101.5, 102, 101, 101.8});
    runWave(1, true);
    EXPECT_EQ(state().sWave_BarRecord, 4);
    EXPECT_EQ(state().sWave_BarClose, 101.5);
    // A run with the same records evaluates nothing more.
    runWave(1, true);
    EXPECT_EQ(state().sWave_LstRcrd, 5);
}

TEST_F(WaveVariantTest, BarsOfOneDayLeaveTheTrendAsItWas) {
    loadBars(waveBars(10));
    window->signal.StockTrend = QStringLiteral("BUY");
    window->signal.CurrentSignal = QStringLiteral("BUY");
    window->signal.CurrentSignalRecord = 4;
    // A full run under the frame's default shape would clear this signal; here it has to survive,
    // record 4 included.
    runWave(1, false);
    expectSignal("BUY", "BUY", 4);
}

TEST_F(WaveVariantTest, FirstBarOfANewDaySetsExit) {
    loadBars(waveBars(10), QDateTime(QDate(2023, 12, 14), QTime(9, 15)), 5);
    window->signal.StockTrend = QStringLiteral("BUY");
    window->signal.CurrentSignal = QStringLiteral("BUY");
    window->signal.CurrentSignalRecord = 4;
    // Run with the second variant, while the one-day test uses the first. The signal record goes
    // from 4 to 0 and does not take the number of the new day's bar.
    runWave(2, false);
    expectSignal("EXIT", "EXIT", 0);
}

// ---- The second variant's wave cases over a snapshot.
struct WaveCaseRow {
    const char* name;
    int caseBefore;
    // Directions are 0 for none, 1 for up and 2 for down.
    std::int32_t d1, d5;
    double x1, x5, x15;
    WaveSignal signal;
    // The case the step worked under. It can differ from caseAfter, because a step that signals
    // ends with the stored case back at 0.
    int signalCase;
    int caseAfter;
};

class WaveCaseTable : public ::testing::TestWithParam<WaveCaseRow> {};

TEST_P(WaveCaseTable, ClassifiesAndSignals) {
    const WaveCaseRow& row = GetParam();
    WaveVariantState s;
    s.sWave_Case = row.caseBefore;
    s.sWave_Dir1M = row.d1;
    s.sWave_Dir5M = row.d5;
    s.sWave_Extreme1M = row.x1;
    s.sWave_Extreme5M = row.x5;
    s.sWave_Extreme15M = row.x15;
    // Starts at a value that no row expects, so a step that fails to write it is noticed.
    int signalCase = -1;
    EXPECT_EQ(WaveCaseStep(s, signalCase), row.signal) << row.name;
    EXPECT_EQ(signalCase, row.signalCase) << row.name;
    EXPECT_EQ(s.sWave_Case, row.caseAfter) << row.name;
}

// Rows that start at 0 are classified first: extremes 100, 100, 100 give case 1 and 100, 100, 105
// give case 2. With 101, 100, 105 it is case 3 when the directions agree and case 4 when they
// oppose. A case already held is kept: the row with 99, 100, 105 stays in case 2. An extension
// needs the 1-bar extreme to pass the 5-bar one, as 101 passes 100.
INSTANTIATE_TEST_SUITE_P(
    Cases, WaveCaseTable,
    ::testing::Values(
        WaveCaseRow{"no waves yet: case 1 holds", 0, 0, 0, 0, 0, 0, WaveSignal::None, 1, 1},
        WaveCaseRow{"1 bar turns up while 5 bars have no direction", 1, 1, 0, 0, 0, 0, WaveSignal::ReverseBuy, 1, 0},
        WaveCaseRow{"5 bars get a direction first", 1, 0, 1, 0, 0, 0, WaveSignal::None, 1, 0},
        WaveCaseRow{"equal extremes do not extend", 0, 1, 1, 100, 100, 100, WaveSignal::None, 1, 1},
        WaveCaseRow{"extension up", 1, 1, 1, 101, 100, 100, WaveSignal::ExtendBuy, 1, 0},
        WaveCaseRow{"extension down", 1, 2, 2, 99, 100, 100, WaveSignal::ExtendSell, 1, 0},
        WaveCaseRow{"down against up in case 2", 0, 2, 1, 100, 100, 105, WaveSignal::ReverseSell, 2, 0},
        WaveCaseRow{"up without a new extreme stays", 2, 1, 1, 99, 100, 105, WaveSignal::None, 2, 2},
        WaveCaseRow{"case 3 back to 0", 0, 1, 1, 101, 100, 105, WaveSignal::None, 3, 0},
        WaveCaseRow{"case 4 back to 0", 0, 1, 2, 101, 100, 105, WaveSignal::None, 4, 0}),
    [](const ::testing::TestParamInfo<WaveCaseRow>& info) { return "Case" + std::to_string(info.index); });

TEST(WaveSignalTextTest, CaseOneReversalAndCaseTwoExtension) {
    WaveVariantState s;
    // All the values differ, so a text that takes the wrong field shows a wrong number.
    s.sWave_Start1M = 101;
    s.sWave_Start5M = 102;
    s.sWave_Start15M = 103.5;
    s.sWave_Extreme1M = 99;
    s.sWave_Extreme5M = 104;
    s.sWave_Extreme15M = 105;
    s.sWave_Trail1M = 99.4;
    s.sWave_Trail5M = 99.6;
    s.sWave_Trail15M = 99.8;
    // The two 1-bar starts lie 0.25 apart, rounded to 0.2, so the extension target is 99 - 0.2 =
    // 98.8. The 5-bar starts lie 1.5 apart, which gives 99 - 1.5 = 97.5.
    s.sWave_PrevStart1M = 100.75;
    s.sWave_Prev2Start1M = 100.5;
    s.sWave_PrevStart5M = 98;
    s.sWave_Prev2Start5M = 96.5;
    // A reversal takes its targets from wave starts: the previous 1-bar start, then the current
    // 5-bar and 15-bar ones. Its stops are the current 1-bar start and the extremes of the two
    // longer timeframes.
    EXPECT_EQ(WaveSignalText(s, 1, WaveSignal::ReverseBuy),
              QStringLiteral("1m5m15m Same | Reverse | Buy\r\nTgt 1m: 100.75\r\nTgt 5m: 102\r\nTgt 15m: 103.5\r\n"
                             "SL 1m: 101\r\nSL 5m: 104\r\nSL 15m: 105"));
    // The distances from the 1-bar extreme, to one decimal with halves to even (0.25 gives 0.2).
    EXPECT_EQ(WaveSignalText(s, 2, WaveSignal::ExtendSell),
              QStringLiteral("1m5m Same 15m Diff | Extend | Sell\r\nTgt 1m: 98.8\r\nTgt 5m: 97.5\r\nTgt 15m: 0\r\n"
                             "SL 1m: 99.4\r\nSL 5m: 99.6\r\nSL 15m: 0"));
}

TEST_F(WaveVariantTest, SecondVariantPlacesItsPicturesAtTheReplayedBarsAndPublishesNoSide) {
    const std::vector<FixtureBar> bars = waveBars(90);
    loadBars(bars);
    runWave(2, false);
    int pictures = 0;
    for (const ChartObject* o : stock().objects()) {
        if (o->kind != 505) continue;
        ++pictures;
        const bool buy = o->text.contains(QStringLiteral("| Buy\r\n"));
        EXPECT_TRUE(buy || o->text.contains(QStringLiteral("| Sell\r\n"))) << o->text.toStdString();
        EXPECT_TRUE(o->name.startsWith(QStringLiteral("USER")));
        // Each picture is checked against its own record: a buy sits at that bar's low, a sell at
        // its high.
        EXPECT_EQ(o->value1, value(buy ? ".low" : ".high", o->record1)) << o->name.toStdString();
        // Case 2 leaves the 15-bar wave out, so its target and stop are both written as 0.
        if (o->text.startsWith(QStringLiteral("1m5m Same 15m Diff"))) {
            EXPECT_TRUE(o->text.contains(QStringLiteral("\r\nTgt 15m: 0\r\n")));
            EXPECT_TRUE(o->text.endsWith(QStringLiteral("\r\nSL 15m: 0")));
        }
    }
    // Without this the loop would also pass on a chart with no pictures.
    EXPECT_GT(pictures, 0);
    EXPECT_NE(window->signal.StockTrend, QStringLiteral("BUY"));
    EXPECT_NE(window->signal.StockTrend, QStringLiteral("SELL"));
}

}  // namespace
}  // namespace zentor::test
