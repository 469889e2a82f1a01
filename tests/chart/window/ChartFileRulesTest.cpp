/*
 * Checks the rules for the files a chart reads and writes: the template list, the names and text
 * of an export, the choice of picture format, and the drawings kept for a scrip. File tests work
 * in a TempRoot folder, and small charts come from build(). Drawings go from one chart to disk
 * with SaveScripDrawings and into a second chart, built the same way, with RestoreScripDrawings. A
 * damaged file or a write that can't happen comes back as a BasicError, and a refused restore must
 * leave the chart as it was.
 */
#include "chart/window/ChartFileRules.h"

#include "chart/control/ChartFiles.h"
#include "platform/BasicError.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

namespace zentor {
namespace {

using namespace ChartFileRules;
using test::TempRoot;

// Two price panels' worth of chart: three 5-minute bars of "ACME" with a volume panel.
void build(ZentorChartX& chart, const QString& symbol = QStringLiteral("ACME")) {
    chart.Symbol = symbol;
    // The price panel is made first, so it is panel 0, the one that the drawings of the later
    // tests are placed in.
    const int price = chart.AddChartPanel();
    for (const char* f : {".open", ".high", ".low", ".close"})
        chart.AddSeries(symbol + QLatin1String(f), ChartSeriesType::Candle, price);
    chart.AddSeries(symbol + QStringLiteral(".volume"), ChartSeriesType::Volume, chart.AddChartPanel());
    // Columns are open, high, low, close and volume. The volumes 0 and -3 are edge cases for the
    // export, which writes both as 0.
    const double bars[3][5] = {{100, 102.5, 99.75, 101, 1500}, {101, 103, 100, 102.25, 0}, {102, 104, 101.5, 103, -3}};
    for (int i = 0; i < 3; ++i) {
        // Minutes 15, 20 and 25. The five series get the same date, so their values form one
        // record.
        const double d = ZentorChartX::JDateFromParts(2026, 3, 2, 9, 15 + 5 * i, 0);
        const char* fields[] = {".open", ".high", ".low", ".close", ".volume"};
        for (int f = 0; f < 5; ++f) chart.AppendValue(symbol + QLatin1String(fields[f]), d, bars[i][f]);
    }
}

TEST(ChartFileRules, TemplateListComesFromTheFolderWithoutTheExtension) {
    TempRoot t;
    EXPECT_TRUE(TemplateList(t.root()).empty());
    QDir(t.root().templateDir()).removeRecursively();
    EXPECT_TRUE(TemplateList(t.root()).empty());  // a missing folder lists nothing
    QDir().mkpath(t.root().templateDir());
    for (const char* name : {"Swing.zvp", "Breakout.zvp", "Day setup.zvp", "Template.zvt", "NIFTY.zvc"})
        TempRoot::writeAll(t.root().templateDir() + u'/' + QLatin1String(name), "{}");
    // Of the five files, the three with the extension .zvp are listed, sorted by name and not in
    // the order they were written. The caption drops the extension, while the tag keeps it for
    // TemplatePath.
    const std::vector<TemplateItem> items = TemplateList(t.root());
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].caption, "Breakout");
    EXPECT_EQ(items[0].tag, "Breakout.zvp");
    EXPECT_EQ(items[1].caption, "Day setup");
    EXPECT_EQ(items[2].caption, "Swing");

    EXPECT_EQ(TemplatePath(t.root(), QStringLiteral("Swing.zvp")), t.root().templateDir() + "/Swing.zvp");
    // A tag must be a plain file name. One with a separator or a parent step gives an empty path,
    // so a caller has to test for that.
    for (const char* bad : {"", "..", "../settings/Charts.ini", "a\\b.zvp", "/etc/passwd"})
        EXPECT_TRUE(TemplatePath(t.root(), QLatin1String(bad)).isEmpty()) << bad;
}

TEST(ChartFileRules, QuestionsAndExportNames) {
    EXPECT_EQ(CloseChartQuestion(QStringLiteral("Chart")), "Are you sure to close 'Chart'?");
    EXPECT_EQ(CloseChartQuestion(QStringLiteral("1Week NIFTY 5 Minute | 1Week")),
              "Are you sure to close '1Week NIFTY 5 Minute | 1Week' chart?");
    EXPECT_EQ(RemoveTemplateQuestion(QStringLiteral("Swing")), "Are you sure want to remove 'Swing' template?");

    struct Case {
        const char* caption;
        const char* title;
        const char* proposed;
    };
    // The caption is cut at the first bar and that part is trimmed, then spaces become
    // underscores. Without a bar the outer spaces stay and turn into underscores too. The title
    // keeps colons and the proposed file name loses them: 09:15 becomes 0915.
    const Case cases[] = {
        {" NIFTY 09:15 : Daily | 1Week", "Export NIFTY_09:15_:_Daily_Data", "NIFTY_0915__Daily_Data"},
        {" ACME 5 Minute ", "Export _ACME_5_Minute__Data", "_ACME_5_Minute__Data"},
        {"A|B|C", "Export A_Data", "A_Data"},
    };
    for (const Case& c : cases) {
        const ExportNames names = ExportNamesOf(QLatin1String(c.caption));
        EXPECT_EQ(names.title, QLatin1String(c.title)) << c.caption;
        EXPECT_EQ(names.proposed, QLatin1String(c.proposed)) << c.caption;
    }
}

TEST(ChartFileRules, ExportTextOfASmallChart) {
    ZentorChartX chart;
    build(chart);
    // The date is written day first, so 02/03 is 2 March; lines end in CR and LF, the last one
    // included.
    const QString expected = QStringLiteral(
        "DateTime,Open,High,Low,Close,Volume\r\n"
        "02/03/2026 09:15:00,100,102.5,99.75,101,1500\r\n"
        "02/03/2026 09:20:00,101,103,100,102.25,0\r\n"
        "02/03/2026 09:25:00,102,104,101.5,103,0\r\n");
    EXPECT_EQ(ExportText(chart), expected);

    TempRoot t;
    const QString path = t.path(QStringLiteral("Reports/acme.csv"));
    TempRoot::writeAll(path, "an older export that is replaced");
    WriteExportFile(chart, path);
    EXPECT_EQ(QString::fromUtf8(TempRoot::readAll(path)), expected);
    try {
        WriteExportFile(chart, t.path(QStringLiteral("Reports/missing/acme.csv")));
        ADD_FAILURE() << "a missing folder is refused";
    } catch (const BasicError& e) {
        EXPECT_EQ(e.number(), 76);
    }
}

TEST(ChartFileRules, TheGifChoiceByFilterOrExtension) {
    struct Case {
        int filter;
        const char* name;
        SaveChartKind kind;
    };
    // A gif extension, in upper or lower case, decides for Gif under both filters. Otherwise
    // filter 1 gives Gif for a name without an extension and Bitmap for .png, and filter 2 gives
    // the chart file.
    const Case cases[] = {
        {1, "chart.Gif", SaveChartKind::Gif},   {1, "chart.gif", SaveChartKind::Gif},
        {1, "chart.GIF", SaveChartKind::Gif},   {1, "chart", SaveChartKind::Gif},
        {2, ".gif", SaveChartKind::Gif},        {2, "chart.gIf", SaveChartKind::Gif},
        {1, "chart.png", SaveChartKind::Bitmap}, {2, "chart.zvc", SaveChartKind::ChartFile},
        {2, "chart", SaveChartKind::ChartFile},
    };
    for (const Case& c : cases) EXPECT_EQ(SaveChartKindOf(c.filter, QLatin1String(c.name)), c.kind) << c.name;
}

TEST(ChartFileRules, ScripDrawingsComeBackWithoutTheChartsOwnMarks) {
    TempRoot t;
    QDir(t.root().templateDir()).removeRecursively();  // made by the save
    ZentorChartX drawn;
    build(drawn);
    // Set before the lines are added, because a line takes the current colour when it is made; 255
    // is looked for after the restore.
    drawn.LineColor = 255;
    drawn.AddLineObject(0, 100.5, 1, 103.25, 3, QStringLiteral("Trend 1"));
    drawn.AddLineObject(0, 101.5, 0, 101.5, 303, QStringLiteral("Horizontal Line 2"));
    drawn.AddUserDefinedText(0, 102, 2, QStringLiteral("watch"), QStringLiteral("Note"));
    // TARGET and the buy symbol are marks of the chart itself, not the user's drawings, so they
    // are left out of the three that come back.
    drawn.AddLineObject(0, 104, 0, 104, 100, QStringLiteral("TARGET"));
    drawn.AddBuiltInSymbol(0, 99, 2, ChartObjectKind::BuySymbol, QStringLiteral("1BUY"), QStringLiteral("Buy"));
    // A scrip name is a file name in the folder, never a path of its own.
    const QString scrip = QStringLiteral("../ACME/EQ");
    SaveScripDrawings(t.root(), drawn, scrip);
    const QString file = ChartFiles::scripDrawingsPath(t.root(), scrip);
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(QFileInfo(file).absolutePath(), QFileInfo(t.root().templateDir()).absoluteFilePath());

    ZentorChartX rebuilt;
    build(rebuilt);
    rebuilt.AddLineObject(0, 110, 0, 110, 100, QStringLiteral("TARGET"));  // drawn by the build
    EXPECT_EQ(RestoreScripDrawings(t.root(), rebuilt, scrip), 3);
    const ChartObject* trend = rebuilt.object(ChartObjectKind::Line, QStringLiteral("Trend 1"));
    ASSERT_NE(trend, nullptr);
    EXPECT_EQ(trend->record2, 3);
    EXPECT_DOUBLE_EQ(trend->value2, 103.25);
    EXPECT_EQ(trend->color, 255u);
    EXPECT_NE(rebuilt.object(ChartObjectKind::Line, QStringLiteral("Horizontal Line 2")), nullptr);
    EXPECT_NE(rebuilt.object(ChartObjectKind::Drawing, QStringLiteral("Note")), nullptr);
    // The line drawn by the rebuild stays at 110; the old 104 from the saved chart must not
    // replace it.
    EXPECT_DOUBLE_EQ(rebuilt.object(ChartObjectKind::Line, QStringLiteral("TARGET"))->value1, 110);
    EXPECT_EQ(rebuilt.object(ChartObjectKind::BuySymbol, QStringLiteral("1BUY")), nullptr);
    // Restoring again adds nothing twice.
    EXPECT_EQ(RestoreScripDrawings(t.root(), rebuilt, scrip), 0);
    // No file exists for this scrip: that counts as nothing to restore, not as an error.
    EXPECT_EQ(RestoreScripDrawings(t.root(), rebuilt, QStringLiteral("OTHER")), 0);
}

TEST(ChartFileRules, ADamagedDrawingFileIsRefusedAndChangesNothing) {
    TempRoot t;
    ZentorChartX chart;
    build(chart);
    chart.AddLineObject(0, 100, 1, 101, 2, QStringLiteral("Mine"));
    const QString file = ChartFiles::scripDrawingsPath(t.root(), QStringLiteral("ACME"));
    // The first text is proper JSON with a wrong format name, the second is no JSON; both give the
    // same error number.
    for (const QByteArray& text : {QByteArray("{\"format\": \"someone else's\"}"), QByteArray("{ not json"),
                                   QByteArray("")}) {
        TempRoot::writeAll(file, text);
        try {
            RestoreScripDrawings(t.root(), chart, QStringLiteral("ACME"));
            ADD_FAILURE() << "refused: " << text.toStdString();
        } catch (const BasicError& e) {
            EXPECT_EQ(e.number(), ChartFiles::kInvalidChartFileError);
        }
        ASSERT_EQ(chart.objects().size(), 1u);
        EXPECT_EQ(chart.objects()[0]->name, "Mine");
    }
}

TEST(ChartFileRules, AWriteThatCannotHappenIsRaised) {
    TempRoot t;
    ZentorChartX chart;
    build(chart);
    // The "Template" folder cannot be made where a file stands.
    QDir(t.root().templateDir()).removeRecursively();
    TempRoot::writeAll(t.root().templateDir(), "a file, not a folder");
    EXPECT_THROW(PersistChartTemplates(t.root(), chart, QStringLiteral("ACME")), BasicError);
    EXPECT_THROW(SaveScripDrawings(t.root(), chart, QStringLiteral("ACME")), BasicError);
    // Nothing to write for a chart without a scrip.
    EXPECT_NO_THROW(SaveScripDrawings(t.root(), chart, QString()));
}

TEST(ChartFileRules, PrintNoticeCarriesTheYearAndTheProduct) {
    EXPECT_EQ(PrintNotice(QStringLiteral("Zentor"), 2026), "Copyright (c) 2026 Zentor");
}

}  // namespace
}  // namespace zentor
