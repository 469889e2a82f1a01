// The trend-line developer tool on a chart window: wave lines from the stored trend legs, the wave
// comparison's markers, the data-status report and the analysis run's record.

#include "chart/window/TrendLineTool.h"
#include "marketdata/MdlStockDataStatus.h"
#include "tests/chart/window/ChartWindowFixture.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace zentor;

namespace {

// Builds one leg: direction, then record number and price of the start, the extreme and the
// pullback. The pullback pair defaults to 0, which is how the tests describe a leg without a
// pullback.
TrendLeg trendToolLeg(int dir, int startNo, double start, int extNo, double ext, int pullNo = 0, double pull = 0) {
    TrendLeg leg;
    leg.Dir = dir;
    leg.LegStartNo = startNo;
    leg.LegStartPrice = start;
    leg.ExtNo = extNo;
    leg.ExtPrice = ext;
    leg.PullbackNo = pullNo;
    leg.PullbackPrice = pull;
    return leg;
}

// A chart window whose symbol matches the scrip name in data record 1. The tests create it as a
// local object instead of using TEST_F, so a single test can hold several independent charts.
struct TrendToolFixture : test::ChartWindowFixture {
    TrendToolFixture() {
        window->StockChart.Symbol = QStringLiteral("NIFTY");
        quotes.DataPointsFor(1)->ScripName = QStringLiteral("NIFTY");
    }
    // Hands out the stored record itself, so a test can replace its trend lists just before it
    // draws.
    DataPointsRecord& points() { return *quotes.DataPointsFor(1); }
    ZentorChartX& chart() { return window->StockChart; }
    // Null means the chart holds no line of that name; the tests rely on this to prove that
    // nothing was drawn.
    const ChartObject* line(const char* name) { return chart().object(ChartObjectKind::Line, QLatin1String(name)); }
    const ChartObject* marker(const char* name) {
        return chart().object(ChartObjectKind::PictureMarker, QLatin1String(name));
    }
    void draw(std::int16_t mode, std::int32_t scrip = 1) { DrawTrendLines(*window, hooks, scrip, mode); }
    TrendLineToolHooks hooks;
};

}  // namespace

TEST(TrendLineTool, WaveLinesDrawEachLegAndItsPullbackInTheTimeframesColour) {
    TrendToolFixture f;
    // Element 0 is a blank placeholder, so leg numbers start at 1 and t1 belongs to element 1. The
    // first leg runs from record 2 at 100 to record 9 at 110 and falls back to 104 at record 12,
    // where the second leg starts.
    f.points().Trends5 = {TrendLeg{}, trendToolLeg(1, 2, 100, 9, 110, 12, 104), trendToolLeg(1, 12, 104, 20, 115)};
    f.draw(2);
    const ChartObject* t1 = f.line("t1");
    ASSERT_NE(t1, nullptr);
    EXPECT_EQ(t1->record1, 2);
    EXPECT_EQ(t1->value1, 100);
    EXPECT_EQ(t1->record2, 9);
    EXPECT_EQ(t1->value2, 110);
    EXPECT_EQ(t1->color, 16776960u);
    // The pullback line starts where the leg's line ended: from the extreme at record 9 to the
    // pullback at record 12.
    const ChartObject* c1 = f.line("c1");
    ASSERT_NE(c1, nullptr);
    EXPECT_EQ(c1->record1, 9);
    EXPECT_EQ(c1->record2, 12);
    EXPECT_EQ(c1->value2, 104);
    ASSERT_NE(f.line("t2"), nullptr);
    EXPECT_EQ(f.line("c2"), nullptr) << "a leg without pullback gets its t line only";
    // Three lines in total: t1, c1 and t2.
    EXPECT_EQ(f.chart().GetObjectCount(ChartObjectKind::Line), 3);

    struct Row {
        std::int16_t mode;
        std::uint32_t colour;
    };
    // Modes 1 and 3 read Trends1 and Trends15. A fresh fixture for each row keeps the t1 of one
    // mode from satisfying the check of the next.
    for (const Row row : {Row{1, 65535u}, Row{3, 16711935u}}) {
        TrendToolFixture g;
        (row.mode == 1 ? g.points().Trends1 : g.points().Trends15) = {TrendLeg{}, trendToolLeg(2, 1, 50, 4, 40)};
        g.draw(row.mode);
        ASSERT_NE(g.line("t1"), nullptr) << row.mode;
        EXPECT_EQ(g.line("t1")->color, row.colour);
    }
}

TEST(TrendLineTool, AListWithElementZeroAloneDrawsNothingAndNoListsAreTold) {
    TrendToolFixture f;
    // A list holding the blank element alone counts as made but empty, which is silent. A list
    // without even that element is reported as missing data, as mode 3 shows below.
    f.points().Trends1 = {TrendLeg{}};
    f.points().Trends5 = {TrendLeg{}};
    for (std::int16_t mode : {1, 4}) f.draw(mode);
    EXPECT_EQ(f.chart().objects().size(), 0u);
    EXPECT_TRUE(f.eventLog.lines.isEmpty());

    f.draw(3);  // Trends15 was never made: no data points yet
    EXPECT_EQ(f.chart().objects().size(), 0u);
    ASSERT_EQ(f.eventLog.lines.size(), 1);
    EXPECT_TRUE(f.eventLog.lines[0].contains(QStringLiteral("no data points"))) << f.eventLog.lines[0].toStdString();
    f.draw(1, 9);  // outside the store
    EXPECT_EQ(f.eventLog.lines.size(), 2);
    // The count stays at 2: an unknown mode is ignored without a line in the log.
    f.draw(7);  // no such mode
    EXPECT_EQ(f.eventLog.lines.size(), 2);
}

TEST(TrendLineTool, WaveCompareMarksALegThatGrewAtLeastAsFarAsTheOneBefore) {
    TrendToolFixture f;
    // Two up legs of the same size (10), the later one with a pullback whose size (4) is at least
    // the earlier one's: "Trn" at its extreme, "Cor" at its pullback. The first leg is never marked.
    f.points().Trends5 = {TrendLeg{}, trendToolLeg(1, 2, 100, 9, 110, 12, 106), trendToolLeg(1, 12, 106, 20, 116, 24, 112)};
    // Both legs measure 10 (110 - 100 and 116 - 106) and both pullbacks 4 (110 - 106 and 116 -
    // 112). Equal sizes pin the comparison as "at least", so a strict "greater than" would fail
    // here.
    f.draw(4);
    const ChartObject* trn = f.marker("Trn");
    ASSERT_NE(trn, nullptr);
    EXPECT_EQ(trn->record1, 20);
    EXPECT_EQ(trn->value1, 116);
    // The marker's text is the record number of the leg's extreme.
    EXPECT_EQ(trn->text, QStringLiteral("20"));
    EXPECT_EQ(trn->picture, f.temp.root().imageDir() + QStringLiteral("/Sell.bmp"));
    const ChartObject* cor = f.marker("Cor");
    ASSERT_NE(cor, nullptr);
    EXPECT_EQ(cor->record1, 24);
    EXPECT_EQ(cor->value1, 112);
    EXPECT_EQ(f.chart().GetObjectCount(ChartObjectKind::PictureMarker), 2);

    // Mode 5 on the 15-candle legs with the Buy picture; a shorter later leg, or one of the other
    // direction, earns nothing.
    TrendToolFixture g;
    // The down legs measure 20 and then 9, so the second is too short. The up leg measures 35 but
    // follows a down leg, so its size does not count.
    g.points().Trends15 = {TrendLeg{}, trendToolLeg(2, 1, 120, 5, 100), trendToolLeg(2, 6, 104, 9, 95),
                           trendToolLeg(1, 9, 95, 12, 130)};
    g.draw(5);
    EXPECT_EQ(g.marker("Trn"), nullptr);
    EXPECT_EQ(g.marker("Cor"), nullptr);
    // This up leg measures 40 against the 35 of the up leg just before it, so its extreme at
    // record 16 is marked.
    g.points().Trends15.push_back(trendToolLeg(1, 14, 120, 16, 160));
    g.draw(5);
    ASSERT_NE(g.marker("Trn"), nullptr);
    EXPECT_EQ(g.marker("Trn")->record1, 16);
    EXPECT_EQ(g.marker("Trn")->picture, g.temp.root().imageDir() + QStringLiteral("/Buy.bmp"));
}

TEST(TrendLineTool, ArrayDataToFileWritesTheDataStatusReportOfTheChartsSymbol) {
    TrendToolFixture f;
    // The data status has to be set up before the report is drawn. With nothing recorded since,
    // the report file is created with no content, hence the separate check that it exists.
    MdlStockDataStatus::InitDataStatus(f.quotes, 1);
    f.draw(0);
    const QString file = f.temp.root().reportsDir() + QStringLiteral("/NIFTY_StkDps.csv");
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(test::TempRoot::readAll(file), QByteArray());
}

TEST(TrendLineTool, TheAnalysisRunTakesAWholeRecordOfTheChart) {
    TrendToolFixture f;
    f.chart().AddSeries(QStringLiteral("NIFTY.close"), ChartSeriesType::Line, f.chart().AddChartPanel());
    // Thirty values one minute apart, a day being 1440 minutes. Thirty is therefore the highest
    // record the analysis may be given.
    for (int i = 1; i <= 30; ++i) f.chart().AppendValue(QStringLiteral("NIFTY.close"), 45000.0 + i / 1440.0, 100);
    std::optional<QString> typed;
    std::vector<std::int32_t> runs;
    // Both hooks capture by reference: whatever the test puts in typed is the next answer, and an
    // empty optional stands for a cancelled question.
    f.hooks.askRecord = [&] { return typed; };
    f.hooks.runAnalysis = [&](std::int32_t record) { runs.push_back(record); };

    ASSERT_EQ(f.chart().RecordCount(), 30);
    // Blanks around the number are accepted.
    typed = QStringLiteral(" 24 ");
    f.draw(6);
    EXPECT_EQ(runs, std::vector<std::int32_t>{24});

    // Refused in turn: no number, not a whole number, below the first record, beyond the 30
    // records, and an empty answer. None of them reaches runAnalysis, so runs still holds 24
    // alone.
    for (const char* answer : {"abc", "2.5", "0", "31", ""}) {
        typed = QString::fromLatin1(answer);
        f.draw(6);
    }
    typed.reset();  // cancelled
    f.draw(6);
    EXPECT_EQ(runs, std::vector<std::int32_t>{24});
    EXPECT_EQ(f.eventLog.lines.size(), 5) << "each refused answer is told; a cancel is not";
}
