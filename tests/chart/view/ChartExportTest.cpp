/*
 * Checks that a chart arrives in a picture file, a GIF or a printout as the view paints it. The
 * fixture fills a model with known candles and paints the view once, so that bodyOf can name a
 * pixel whose colour is known both on screen and in a file read back. Calls meant to fail run
 * through errorOf, which turns a raised BasicError into a number to compare.
 */
#include "chart/view/ChartExport.h"

#include "platform/BasicError.h"
#include "tests/support/TempRoot.h"

#include "tests/chart/view/ViewTestChart.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPrinter>

#include <cstdlib>
#include <functional>

namespace zentor {
namespace {

using viewtest::kGreen;
using viewtest::kRed;
using viewtest::kSym;
using viewtest::kWhite;

// Twenty bars swinging between an up bar at odd records and a down bar at even ones, in a
// 400 x 300 view.
class ChartExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A save into a missing folder raises error 76, so the folder has to exist before any case
        // writes to it.
        QDir().mkpath(temp.path(QStringLiteral("\\Chart")));
        chart.Symbol = kSym;
        const int price = chart.AddChartPanel();
        for (const char* f : {".open", ".high", ".low", ".close"}) {
            chart.AddSeries(kSym + QLatin1String(f), ChartSeriesType::Candle, price);
        }
        const double start = ZentorChartX::JDateFromParts(2024, 1, 2, 9, 15, 0);
        for (int r = 1; r <= 20; ++r) {
            const bool up = r % 2 != 0;
            // Dates count in days, so bars a minute apart differ by 1/1440: record 1 falls on
            // 09:15 and record 20 on 09:34.
            const double d = start + (r - 1) / 1440.0;
            chart.AppendValue(kSym + ".open", d, up ? 100 : 110);
            chart.AppendValue(kSym + ".high", d, up ? 112 : 111);
            chart.AppendValue(kSym + ".low", d, up ? 98 : 99);
            chart.AppendValue(kSym + ".close", d, up ? 110 : 101);
        }
        view.resize(400, 300);
        RenderChart(view);  // hands the size to the model, whose pixel mapping the cases use
    }
    // Aims halfway between open and close, and 2 pixels right of the bar's centre to miss the
    // wick. Record 5 runs from 100 to 110, so its middle is 105; record 6 runs from 110 to 101,
    // which gives 105.5.
    QPoint bodyOf(int record) const {
        const double mid =
            (chart.GetValue(kSym + ".open", record) + chart.GetValue(kSym + ".close", record)) / 2;
        return {chart.GetXPixel(record) + 2, chart.GetYPixel(0, mid)};
    }
    QString path(const QString& name) const { return temp.path(QStringLiteral("\\Chart\\") + name); }
    // Returns 0 when nothing is raised, so a failure that goes unreported also shows as a
    // mismatch. Exceptions of other types pass through and fail the test.
    static int errorOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const BasicError& e) {
            return e.number();
        }
        return 0;
    }

    test::TempRoot temp;
    ZentorChartX chart;
    // Declared after chart because it is bound to it: built second, destroyed first.
    ChartView view{chart};
};

TEST_F(ChartExportTest, PngHoldsTheChartAsTheViewPaintsIt) {
    SaveChartBitmap(view, path("a.png"));
    const QImage saved(path("a.png"), "PNG");
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), QSize(400, 300));
    // Both sides take the same pixel format, so the comparison is about colours and not about how
    // each image stores them.
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32),
              RenderChart(view).convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(saved.pixelColor(bodyOf(5)), kGreen);
    EXPECT_EQ(saved.pixelColor(bodyOf(6)), kRed);
}

TEST_F(ChartExportTest, ModelAtAGivenSizeKeepsTheModelsOwnSize) {
    view.resize(500, 350);
    RenderChart(view);
    // The model is laid out at 320 x 200 for the file and must get its 500 x 350 back, or the
    // view's pixel mapping would no longer match what it shows.
    SaveChartBitmap(chart, QSize(320, 200), path("small.png"));
    EXPECT_EQ(QImage(path("small.png")).size(), QSize(320, 200));
    EXPECT_EQ(chart.Width, 500);
    EXPECT_EQ(chart.Height, 350);
}

TEST_F(ChartExportTest, GifReadsBackWithTheChartsColours) {
    SaveChartBitmap(view, path("a.Gif"), ChartBitmapFormat::Gif);
    EXPECT_TRUE(test::TempRoot::readAll(path("a.Gif")).startsWith("GIF8"));
    const QImage gif(path("a.Gif"));
    ASSERT_FALSE(gif.isNull());
    EXPECT_EQ(gif.size(), QSize(400, 300));
    EXPECT_EQ(gif.pixelColor(bodyOf(5)), kGreen);
    EXPECT_EQ(gif.pixelColor(bodyOf(6)), kRed);
    EXPECT_EQ(gif.pixelColor(5, 5), kWhite);
}

TEST_F(ChartExportTest, GifPaletteTakesTheNearestColourOrGrey) {
    struct Case {
        QColor in;
        int tolerance;
    };
    const Case cases[] = {
        {QColor(0, 160, 0), 26},    {QColor(30, 144, 255), 26}, {QColor(128, 128, 128), 4},
        {QColor(200, 200, 200), 4}, {QColor(0, 0, 0), 0},       {QColor(255, 255, 0), 0},
    };
    QImage image(6, 1, QImage::Format_ARGB32);
    for (int i = 0; i < 6; ++i) image.setPixelColor(i, 0, cases[i].in);
    const QImage back = QImage::fromData(EncodeGif(image), "GIF");
    ASSERT_EQ(back.size(), image.size());
    for (int i = 0; i < 6; ++i) {
        const QColor in = cases[i].in, out = back.pixelColor(i, 0);
        // The channel that is furthest off decides: grey 128 with tolerance 4 must come back with
        // red, green and blue each between 124 and 132.
        const int diff = std::max({std::abs(in.red() - out.red()), std::abs(in.green() - out.green()),
                                   std::abs(in.blue() - out.blue())});
        EXPECT_LE(diff, cases[i].tolerance)
            << in.name().toStdString() << " became " << out.name().toStdString();
    }
    // A transparent picture is laid over white.
    QImage clear(2, 2, QImage::Format_ARGB32);
    // Transparent pixels hold black under their zero alpha, so merely dropping the alpha would
    // give black here.
    clear.fill(Qt::transparent);
    EXPECT_EQ(QImage::fromData(EncodeGif(clear), "GIF").pixelColor(0, 0), kWhite);
}

// Without a format argument the save writes PNG whatever the name ends in. Source and target are
// one path here, so the picture must be read completely before the file is overwritten.
TEST_F(ChartExportTest, ConvertsASavedPictureToGifInPlace) {
    SaveChartBitmap(view, path("c.Gif"));  // the bitmap first, under the GIF name
    ASSERT_TRUE(test::TempRoot::readAll(path("c.Gif")).startsWith("\x89PNG"));
    ConvertPictureToGif(path("c.Gif"), path("c.Gif"));
    EXPECT_TRUE(test::TempRoot::readAll(path("c.Gif")).startsWith("GIF8"));
    const QImage gif(path("c.Gif"), "GIF");
    ASSERT_FALSE(gif.isNull());
    EXPECT_EQ(gif.pixelColor(bodyOf(5)), kGreen);
}

TEST_F(ChartExportTest, FailuresAreRaisedAndLeaveEarlierFilesWhole) {
    const QString kept = path("kept.png");
    test::TempRoot::writeAll(kept, "earlier");
    test::TempRoot::writeAll(path("junk.bmp"), "not a picture");
    SaveChartBitmap(view, path("good.png"));
    const QString missing = temp.path(QStringLiteral("\\NoSuchFolder\\x.png"));
    struct Case {
        const char* what;
        std::function<void()> action;
        int error;
    };
    // 76 stands for a target folder that is missing, 53 for a source that is missing, and 75 for a
    // path that exists but cannot be used, be it a folder as target or a source that holds no
    // picture.
    const Case cases[] = {
        {"png into a missing folder", [&] { SaveChartBitmap(view, missing); }, 76},
        {"gif into a missing folder", [&] { SaveChartBitmap(view, missing, ChartBitmapFormat::Gif); }, 76},
        {"model into a missing folder", [&] { SaveChartBitmap(chart, QSize(10, 10), missing); }, 76},
        {"onto a folder", [&] { SaveChartBitmap(view, temp.path(QStringLiteral("\\Chart"))); }, 75},
        {"convert a missing picture", [&] { ConvertPictureToGif(path("none.png"), kept); }, 53},
        {"convert a non-picture", [&] { ConvertPictureToGif(path("junk.bmp"), kept); }, 75},
        {"convert into a missing folder", [&] { ConvertPictureToGif(path("good.png"), missing); }, 76},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorOf(c.action), c.error) << c.what;
    }
    // Two of the failing conversions name this file as their target, so a target emptied before
    // its source was read would show here.
    EXPECT_EQ(test::TempRoot::readAll(kept), QByteArray("earlier"));
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(ChartExportTest, PrintsToAPdfFile) {
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path("chart.pdf"));
    // The printer is still alive when the file is read, so PrintChart must have finished the
    // document by the time it returns.
    PrintChart(view, printer);
    const QByteArray pdf = test::TempRoot::readAll(path("chart.pdf"));
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_GT(pdf.size(), 1000);

    QPrinter nowhere;
    nowhere.setOutputFormat(QPrinter::PdfFormat);
    nowhere.setOutputFileName(temp.path(QStringLiteral("\\NoSuchFolder\\chart.pdf")));
    EXPECT_EQ(errorOf([&] { PrintChart(view, nowhere); }), 482);
}

}  // namespace
}  // namespace zentor
