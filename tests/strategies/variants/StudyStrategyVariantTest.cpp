// The study variant: its rules over study values set bar by bar (the chart keeps series of the
// studies' names, made visible so that they stay), the histogram compared after rounding, the
// thresholds of the entries and exits, "Dynamic Exit", the signal history (one entry per change,
// newest-bar signals appended, entry 0 blank), the minimum of 50 records, and studies that are
// taken off the chart after the run without leaving a panel more each time.

#include "strategies/variants/StudyStrategyVariant.h"
#include "strategies/variants/VariantFrame.h"
#include "tests/strategies/StrategyFixture.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

// The first two fields are offsets from the bar's close, the other four are the study values
// themselves; setBar adds the close only to the averages.
struct StudyBar {
    double sma, wma, macdh, dma, diPlus, diMinus;
};

// Above both averages with DI+ leading, or below both with DI- leading (relative to the close).
StudyBar studyBullish(double macdh, double dma, double diPlus, double diMinus) {
    // An offset of -1 puts both averages one below the close, so the close is above them. The DI
    // values pass through unchecked, and a caller that wants DI+ to lead has to order them itself.
    return {-1, -1, macdh, dma, diPlus, diMinus};
}
StudyBar studyBearish(double macdh, double dma, double diPlus, double diMinus) {
    return {1, 1, macdh, dma, diPlus, diMinus};
}

class StudyVariantTest : public StrategyFixture, public ::testing::Test {
protected:
    // Record r closes at 100 + (r - 1) * 0.5, so record 55 has close 127, low 126 and high 128.
    // Because prices rise on each bar, the highest high of a span is its last bar's and the lowest
    // low its first bar's, which the history test relies on.
    void loadStudyChart(int bars) {
        std::vector<FixtureBar> fixture;
        for (int i = 0; i < bars; ++i) {
            const double c = 100 + i * 0.5;
            fixture.push_back({c - 0.25, c + 1, c - 1, c});
        }
        loadBars(fixture);
        bindEntry();
    }
    // The studies as series of their names, visible, every bar between the averages.
    void studySeries() {
        // The names must match those the variant reads. This has to follow loadStudyChart, since
        // the loop below fills one value set per existing record.
        for (const char* name : {"SMA", "WMA", "MACDH", "DMA", "DMA DI+", "DMA DI-"}) {
            stock().AddSeries(QLatin1String(name), 502, 0);
            stock().setSeriesVisible(QLatin1String(name), true);
        }
        // The SMA sits one above the close and the WMA one below, so neither side has both
        // averages, and the histogram is zero. A signal can then come only from a bar that a test
        // sets afterwards.
        for (int r = 1; r <= stock().RecordCount(); ++r) setBar(r, {1, -1, 0, 0, 0, 0});
    }
    // The study values of record r; the averages relative to its close.
    void setBar(int r, const StudyBar& b) {
        // The record must already be on the chart, because the averages are placed around its
        // close: an offset of -1 on record 55 gives 126.
        const double c = value(".close", r);
        const std::pair<const char*, double> values[] = {{"SMA", c + b.sma},  {"WMA", c + b.wma},
                                                         {"MACDH", b.macdh},  {"DMA", b.dma},
                                                         {"DMA DI+", b.diPlus}, {"DMA DI-", b.diMinus}};
        for (const auto& [name, v] : values) stock().SetValueAtRecord(QLatin1String(name), r, v);
    }
    void runStudy(bool lastRecordOnly) {
        StrategyChart c = chart();
        StudyStrategyVariant(c, lastRecordOnly, false);
    }
    // A reference to the live vector, so each call sees what the last run left there.
    std::vector<SignalHistoryEntry>& history() { return StrategyStateOf(live).SignalHistory; }
};

struct StudyEntryCase {
    const char* name;
    StudyBar bar;
    const char* trend;  // after the run; "" none
};

class StudyEntryTable : public StudyVariantTest, public ::testing::WithParamInterface<StudyEntryCase> {};

// Record 55 alone carries the case's values in a chart of 60, so a booked signal must also survive
// five neutral bars. Without a signal the expected record is 0.
TEST_P(StudyEntryTable, BooksAnEntryOnlyPastEveryThreshold) {
    const StudyEntryCase& row = GetParam();
    loadStudyChart(60);
    studySeries();
    setBar(55, row.bar);
    runStudy(false);
    const bool booked = *row.trend != '\0';
    expectSignal(row.trend, row.trend, booked ? 55 : 0);
    if (!booked) {
        EXPECT_EQ(pictureMarks(), "") << row.name;
        return;
    }
    const bool buy = QLatin1String(row.trend) == QLatin1String("BUY");
    const ChartObject* mark = stock().object(505, QLatin1String(buy ? "BUY1" : "SELL1"));
    ASSERT_NE(mark, nullptr) << row.name;
    EXPECT_EQ(mark->record1, 55);
    // The entry mark is anchored at the low for a buy and at the high for a sell.
    EXPECT_EQ(mark->value1, value(buy ? ".low" : ".high", 55));
    EXPECT_EQ(mark->text, QLatin1String(buy ? "Buy " : "Sell ") + QStringLiteral("ACME @ Time: ") +
                              ChartOperations::FromJulianDate(stock().GetJDate(window->PriceSeriesName(".close"), 55)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StudyEntryTable,
    ::testing::Values(StudyEntryCase{"buy", studyBullish(0.04, 25, 20, 10), "BUY"},
                      StudyEntryCase{"histogram 0.034 reads 0.03", studyBullish(0.034, 25, 20, 10), ""},
                      StudyEntryCase{"histogram 0.035 reads 0.04", studyBullish(0.035, 25, 20, 10), "BUY"},
                      StudyEntryCase{"trend strength below 15", studyBullish(0.04, 14.99, 20, 10), ""},
                      StudyEntryCase{"DI+ below 15", studyBullish(0.04, 25, 14.9, 10), ""},
                      StudyEntryCase{"strength not above DI-", studyBullish(0.04, 10, 20, 10), ""},
                      StudyEntryCase{"sell", studyBearish(-0.04, 25, 10, 20), "SELL"},
                      StudyEntryCase{"histogram -0.034 reads -0.03", studyBearish(-0.034, 25, 10, 20), ""},
                      StudyEntryCase{"above one average only",
                                     StudyBar{-1, 1, 0.04, 25, 20, 10}, ""},
                      StudyEntryCase{"bullish bar, bearish values", StudyBar{-1, -1, -0.04, 25, 10, 20}, ""}),
    [](const ::testing::TestParamInfo<StudyEntryCase>& info) { return "Case" + std::to_string(info.index); });

// fadedDi is the DI opposite to the trend: DI- for a long, DI+ for a short.
struct StudyExitCase {
    const char* name;
    bool buy;
    bool dynamicExit;
    double dma;
    double fadedDi;
    bool booked;
};

class StudyExitTable : public StudyVariantTest, public ::testing::WithParamInterface<StudyExitCase> {};

TEST_P(StudyExitTable, BooksTheExitOfAStrongTrendWhoseOppositeDiFaded) {
    const StudyExitCase& row = GetParam();
    robot.DynamicExitOn = row.dynamicExit;
    loadStudyChart(60);
    studySeries();
    setBar(50, row.buy ? studyBullish(0.04, 25, 20, 10) : studyBearish(-0.04, 25, 10, 20));
    // The averages stay on the trend's side, but the histogram of 0 keeps this bar from being a
    // fresh entry, so only the exit rule can change the signal.
    setBar(55, row.buy ? studyBullish(0, row.dma, 20, row.fadedDi) : studyBearish(0, row.dma, row.fadedDi, 20));
    runStudy(false);
    const char* side = row.buy ? "BUY" : "SELL";
    // An exit keeps the trend and changes only the signal and its record; if refused, both still
    // point at the entry on record 50.
    expectSignal(side, row.booked ? "EXIT" : side, row.booked ? 55 : 50);
    const ChartObject* exit = stock().object(row.buy ? 5 : 6, QStringLiteral("EXIT"));
    ASSERT_EQ(exit != nullptr, row.booked) << row.name;
    if (!row.booked) return;
    EXPECT_EQ(exit->record1, 55);
    // Unlike the entry marks, the exit mark is at the low for both sides.
    EXPECT_EQ(exit->value1, value(".low", 55));
    const QString time = ChartOperations::FromJulianDate(stock().GetJDate(window->PriceSeriesName(".close"), 55));
    // The two texts differ in spacing as well: a space stands before the last colon for a long,
    // none for a short.
    EXPECT_EQ(exit->text, row.buy ? QStringLiteral("Booked Long ACME @ Time :") + time
                                  : QStringLiteral("Booked Short ACME @ Time:") + time);
}

// Neighbouring rows bracket each limit: a long exits at strength 60 but not 59, a short at 50 but
// not 49. An opposite DI of 9 counts as faded, 9.5 does not.
INSTANTIATE_TEST_SUITE_P(Cases, StudyExitTable,
                         ::testing::Values(StudyExitCase{"long", true, true, 60, 9, true},
                                           StudyExitCase{"long, strength 59", true, true, 59, 9, false},
                                           StudyExitCase{"long, DI- 9.5", true, true, 60, 9.5, false},
                                           StudyExitCase{"long without Dynamic Exit", true, false, 60, 9, false},
                                           StudyExitCase{"short at 50", false, true, 50, 9, true},
                                           StudyExitCase{"short, strength 49", false, true, 49, 9, false}),
                         [](const ::testing::TestParamInfo<StudyExitCase>& info) {
                             // The index is used because the case names hold spaces and commas,
                             // which GoogleTest does not accept in test names.
                             return "Case" + std::to_string(info.index);
                         });

TEST_F(StudyVariantTest, SignalHistoryKeepsEachChangeWithTheBarsAfterItAndAppendsNewestSignals) {
    robot.DynamicExitOn = true;
    loadStudyChart(60);
    studySeries();
    setBar(50, studyBullish(0.04, 25, 20, 10));
    setBar(52, studyBullish(0.04, 25, 20, 10));  // the same pair again: no new entry
    setBar(55, studyBullish(0, 60, 20, 9));
    runStudy(false);
    // The blank entry, the BUY of record 50 and the EXIT of record 55; the repeat on 52 adds
    // nothing.
    ASSERT_EQ(history().size(), 3u);
    EXPECT_TRUE(history()[0].Trend.isEmpty());
    EXPECT_EQ(history()[0].HighPrice, 0);
    // This reference and the one to the exit point into the vector, so they are read before the
    // next run, whose append may reallocate it.
    const SignalHistoryEntry& buy = history()[1];
    EXPECT_EQ(buy.Trend, QStringLiteral("BUY"));
    EXPECT_EQ(buy.Signal, QStringLiteral("BUY"));
    EXPECT_EQ(buy.SignalRecord, 50);
    EXPECT_EQ(buy.SignalClose, value(".close", 50));
    EXPECT_EQ(buy.SignalDate, stock().GetJDate(window->PriceSeriesName(".close"), 50));
    // The range covers the bars after the signal up to the one before the next change, here 51 to
    // 54: high 127.5, low 124. The entry bar's own low of 123.5 is left out.
    EXPECT_EQ(buy.HighPrice, value(".high", 54));
    EXPECT_EQ(buy.LowPrice, value(".low", 51));
    EXPECT_EQ(buy.TrendExtreme, buy.HighPrice);
    const SignalHistoryEntry& exit = history()[2];
    EXPECT_EQ(exit.Signal, QStringLiteral("EXIT"));
    EXPECT_EQ(exit.SignalRecord, 55);
    // The last entry has no later change to end it, so its range runs to the final record.
    EXPECT_EQ(exit.HighPrice, value(".high", 60));

    // A SELL on the newest bar is appended, never written into entry 0.
    openBar({130.25, 131, 129, 130.5});
    // The bar must be opened first, as its averages are set from its close of 130.5.
    setBar(61, studyBearish(-0.04, 25, 10, 20));
    runStudy(true);
    expectSignal("SELL", "SELL", 61);
    ASSERT_EQ(history().size(), 4u);
    EXPECT_TRUE(history()[0].Trend.isEmpty());
    EXPECT_EQ(history()[3].Trend, QStringLiteral("SELL"));
    EXPECT_EQ(history()[3].SignalRecord, 61);
    // Further ticks on that bar keep the one entry.
    runStudy(true);
    EXPECT_EQ(history().size(), 4u);
}

// 49 is one short of the minimum. No series is prepared here, so a study found on the chart could
// only have come from the run.
TEST_F(StudyVariantTest, FewerThanFiftyRecordsGetNoStudyAndNoSignal) {
    loadStudyChart(49);
    runStudy(false);
    EXPECT_FALSE(stock().HasSeries(QStringLiteral("SMA")));
    EXPECT_FALSE(stock().HasSeries(QStringLiteral("MACDH")));
    EXPECT_EQ(pictureMarks(), "");
}

// studySeries is not called, so the variant has to add its own studies, and they are not made
// visible.
TEST_F(StudyVariantTest, HiddenStudiesLeaveTheChartAndTheirPanelsServeTheNextRun) {
    loadStudyChart(80);
    runStudy(false);
    for (const char* name : {"SMA", "TSMA", "WMA", "DMA", "DMA DI+", "DMA DI-", "MACDH"})
        EXPECT_FALSE(stock().HasSeries(QLatin1String(name))) << name;
    // The baseline is taken after the first run, because panels that run created may remain; the
    // two newest-bar runs must reuse them.
    const int panels = stock().PanelCount();
    runStudy(true);
    runStudy(true);
    EXPECT_EQ(stock().PanelCount(), panels);
}

}  // namespace
}  // namespace zentor::test
