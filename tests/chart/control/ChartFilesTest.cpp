/*
 * Checks how charts are written to and read from disk in their different kinds: whole chart files,
 * layout templates and drawing templates. A chart filled by build and decorate is saved, then
 * loaded into a second chart that already holds something else, which shows both what a file
 * brings and what it leaves alone. Other tests feed in damaged files, extreme view ranges and
 * failing disks, where the chart or the earlier file has to stay as it was. The last one covers
 * copying the marker pictures into the data root.
 */
#include "chart/control/ChartFiles.h"

#include "chart/control/indicators/IndicatorEngine.h"
#include "platform/BasicError.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <csignal>
#include <functional>
#include <limits>

namespace zentor {
namespace {

using test::TempRoot;

// Times all lie in January 2026. build passes minutes up to 70 (15 + 5 x 11), so it counts on
// JDateFromParts accepting more than 59 and still giving each bar its own date.
double fileTime(int day, int hour, int minute) {
    return ZentorChartX::JDateFromParts(2026, 1, day, hour, minute, 0);
}

// A built chart: price and volume panels, bars, an SMA of the close, a line and a picture marker.
void build(ZentorChartX& chart, const QString& symbol, double base) {
    // The engine computes the studies, so it is set before decorate adds the SMA.
    chart.setStudyEngine(chart::indicatorStudyEngine());
    chart.Symbol = symbol;
    // In an empty chart this first panel gets number 0, the number decorate uses for its study and
    // drawings.
    const int price = chart.AddChartPanel();
    for (const char* f : {".open", ".high", ".low", ".close"}) {
        chart.AddSeries(symbol + QLatin1String(f), ChartSeriesType::Candle, price);
    }
    chart.AddSeries(symbol + QStringLiteral(".volume"), ChartSeriesType::Volume, chart.AddChartPanel());
    for (int i = 0; i < 12; ++i) {
        const double d = fileTime(5, 9, 15 + 5 * i);
        // Every third bar falls below the base, so the closes are uneven and a shifted or
        // reordered record shows. From base 100 they run 100, 102, 104, 95.5; record 1 always
        // closes at the base itself.
        const double c = base + i * (i % 3 == 0 ? -1.5 : 2.0);
        chart.AppendValue(symbol + QStringLiteral(".open"), d, c - 1);
        chart.AppendValue(symbol + QStringLiteral(".high"), d, c + 2);
        chart.AppendValue(symbol + QStringLiteral(".low"), d, c - 2);
        chart.AppendValue(symbol + QStringLiteral(".close"), d, c);
        chart.AppendValue(symbol + QStringLiteral(".volume"), d, 100 + i);
    }
}

// Needs a chart that build has filled, since it refers to panel 0 and to the close series by name.
// The values are odd on purpose of comparison: none should be a default, so a setting that a file
// drops shows up after loading.
void decorate(ZentorChartX& chart) {
    chart.AddIndicatorSeries(0, QStringLiteral("SMA"), 0, false);
    // The study is added first and then given its parameters by number, counted from 1: number 1
    // is the source series and number 2 the period of 3 records. Number 1 is found again as
    // parameters[0].
    chart.IndicatorParamText(QStringLiteral("SMA"), 1, chart.Symbol + QStringLiteral(".close"));
    chart.IndicatorParamValue(QStringLiteral("SMA"), 2, 3);
    chart.setSeriesColor(chart.Symbol + QStringLiteral(".close"), 777);
    chart.appearance.backColor = 1234;
    chart.LineColor = 255;
    // The line runs from value 101 at record 2 to value 104 at record 9, and the round trip looks
    // for that second record.
    chart.AddLineObject(0, 101, 2, 104, 9, QStringLiteral("L1C"));
    chart.ObjectLineStyle(ChartObjectKind::Line, QStringLiteral("L1C"), 2);
    chart.AddSymbolObject(0, 99, 4, QStringLiteral("/x/Image/BtBuy.bmp"), QStringLiteral("USER1"),
                          QStringLiteral("ATBuy"));
    chart.ObjectSelectable(ChartObjectKind::PictureMarker, QStringLiteral("USER1"), false);
    // Record numbers start at 1, so -2 leaves blank room to the left of the first bar.
    chart.setFirstVisibleRecord(-2);
}

// Returns the number of the BasicError that f raises, or 0 when it raises nothing. Exceptions of
// other types pass through and fail the test.
int errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const BasicError& e) {
        return e.number();
    }
    return 0;
}

class ChartFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        build(chart, QStringLiteral("SBIN-EQ"), 100);
        decorate(chart);
        // Saving does not create a missing folder but fails with error 76, so the Chart folder is
        // made beforehand.
        ASSERT_TRUE(QDir().mkpath(root.path(QStringLiteral("\\Chart"))));
    }
    QString chartFile() const { return root.path(QStringLiteral("\\Chart\\SBIN-EQ.zvc")); }

    TempRoot root;
    ZentorChartX chart;
};

TEST_F(ChartFilesTest, ChartFileRoundTripKeepsSeriesStudiesAndObjects) {
    ChartFiles::SaveFile(chart, chartFile());
    const QJsonObject onDisk = QJsonDocument::fromJson(TempRoot::readAll(chartFile())).object();
    EXPECT_EQ(onDisk["format"].toString(), QStringLiteral("zentor-chart"));
    EXPECT_EQ(onDisk["version"].toInt(), 1);
    EXPECT_EQ(onDisk["content"].toString(), QStringLiteral("chart"));

    ZentorChartX loaded;
    loaded.setStudyEngine(chart::indicatorStudyEngine());
    build(loaded, QStringLiteral("OTHER"), 5);  // whatever the chart held before goes
    ChartFiles::LoadFile(loaded, chartFile());

    // This compares everything the writer knows about. The checks after it read the loaded chart
    // through its own methods, so a value that is written but not put to use is noticed too.
    EXPECT_EQ(loaded.toJson(ZentorChartX::Everything), chart.toJson(ZentorChartX::Everything));
    EXPECT_EQ(loaded.Symbol, QStringLiteral("SBIN-EQ"));
    EXPECT_FALSE(loaded.HasSeries(QStringLiteral("OTHER.close")));
    ASSERT_EQ(loaded.RecordCount(), 12);
    for (int r = 1; r <= 12; ++r) {
        EXPECT_EQ(loaded.GetValue(QStringLiteral("SBIN-EQ.close"), r),
                  chart.GetValue(QStringLiteral("SBIN-EQ.close"), r));
        EXPECT_EQ(loaded.GetValue(QStringLiteral("SMA"), r), chart.GetValue(QStringLiteral("SMA"), r)) << r;
    }
    // An average over 3 records has no value at records 1 and 2, and GetValue reports the gap as a
    // negative number. Record 3 is the first with a value: (100 + 102 + 104) / 3 = 102.
    EXPECT_LT(loaded.GetValue(QStringLiteral("SMA"), 2), 0);  // warm-up stays empty
    EXPECT_GT(loaded.GetValue(QStringLiteral("SMA"), 3), 0);
    const ChartObject* line = loaded.object(ChartObjectKind::Line, QStringLiteral("L1C"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->lineStyle, 2);
    EXPECT_EQ(line->record2, 9);
    const ChartObject* marker = loaded.object(ChartObjectKind::PictureMarker, QStringLiteral("USER1"));
    ASSERT_NE(marker, nullptr);
    EXPECT_FALSE(marker->selectable);
    EXPECT_EQ(marker->text, QStringLiteral("ATBuy"));
    EXPECT_EQ(loaded.FirstVisibleRecord(), -2);
}

// A layout refers to series of the scrip it was saved from. Loading has to carry these names over
// to the scrip of the receiving chart, so the colour of SBIN-EQ.close ends up on NIFTY-EQ.close,
// while symbol and bars stay those of the receiver.
TEST_F(ChartFilesTest, GeneralTemplateCarriesTheLayoutToAnotherScrip) {
    const QString path = ChartFiles::generalTemplatePath(root.root());
    EXPECT_EQ(path, root.root().templateDir() + QStringLiteral("/Template.zvt"));
    ChartFiles::SaveGeneralTemplate(chart, path);
    EXPECT_FALSE(QJsonDocument::fromJson(TempRoot::readAll(path)).object().contains("data"));

    ZentorChartX other;
    build(other, QStringLiteral("NIFTY-EQ"), 200);
    other.AddLineObject(0, 5, 1, 5, 2, QStringLiteral("mine"));
    ChartFiles::LoadGeneralTemplate(other, path);

    EXPECT_EQ(other.Symbol, QStringLiteral("NIFTY-EQ"));
    EXPECT_EQ(other.RecordCount(), 12);
    EXPECT_EQ(other.appearance.backColor, 1234u);
    EXPECT_EQ(other.SeriesColor(QStringLiteral("NIFTY-EQ.close")), 777u);
    // The study follows the new scrip and is computed over its bars.
    ASSERT_NE(other.study(QStringLiteral("SMA")), nullptr);
    EXPECT_EQ(other.study(QStringLiteral("SMA"))->parameters[0].text, QStringLiteral("NIFTY-EQ.close"));
    // Worked from base 200, the last three closes are 186.5, 220 and 222, so the average is 628.5
    // / 3 = 209.5. A study still holding values of the old scrip would be near half of that.
    const double expected = (other.GetValue(QStringLiteral("NIFTY-EQ.close"), 10) +
                             other.GetValue(QStringLiteral("NIFTY-EQ.close"), 11) +
                             other.GetValue(QStringLiteral("NIFTY-EQ.close"), 12)) /
                            3;
    EXPECT_NEAR(other.GetValue(QStringLiteral("SMA"), 12), expected, 1e-9);
    // Drawings are not part of a layout.
    EXPECT_NE(other.object(ChartObjectKind::Line, QStringLiteral("mine")), nullptr);
    EXPECT_EQ(other.object(ChartObjectKind::Line, QStringLiteral("L1C")), nullptr);
}

// A template carries looks, studies and panels; the bar grid (interval and session open) stays the
// chart's own, so live ticks keep splitting where its bars do. Only a whole chart file, whose bars
// were built on its grid, brings the grid with them. Saved on a 15-minute MCX chart (opens 09:00),
// loaded onto a 1-minute NSE chart (opens 09:15).
TEST_F(ChartFilesTest, ATemplateLeavesTheChartsIntervalAndSessionOpenAChartFileBringsItsOwn) {
    // Both settings differ from those given to the receiving chart below, so it is plain whose
    // grid survived.
    chart.setBarInterval(15);
    chart.setSessionOpenSeconds(9 * 3600);
    const QString generalTemplate = ChartFiles::generalTemplatePath(root.root());
    const QString namedTemplate = root.path(QStringLiteral("\\Chart\\Fifteen.zvp"));
    ASSERT_TRUE(QDir().mkpath(root.root().templateDir()));
    ChartFiles::SaveGeneralTemplate(chart, generalTemplate);
    ChartFiles::SaveFile(chart, namedTemplate);
    ChartFiles::SaveFile(chart, chartFile());
    const QJsonObject layout = QJsonDocument::fromJson(TempRoot::readAll(generalTemplate)).object()["layout"].toObject();
    ASSERT_EQ(layout["barInterval"].toInt(), 15) << "saved where it was made; never read from a template";

    // The three loaders have the same signature and can sit in one table. The two templates expect
    // the receiver's own 1 minute and 33300 seconds (09:15), the chart file the saved 15 minutes
    // and 32400 seconds (09:00).
    const struct {
        const char* road;
        void (*load)(ZentorChartX&, const QString&);
        QString path;
        int interval;
        int sessionOpen;
    } cases[] = {
        {"general template", &ChartFiles::LoadGeneralTemplate, generalTemplate, 1, 9 * 3600 + 15 * 60},
        {"named template", &ChartFiles::LoadTemplate, namedTemplate, 1, 9 * 3600 + 15 * 60},
        {"chart file", &ChartFiles::LoadFile, chartFile(), 15, 9 * 3600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.road);
        ZentorChartX other;
        build(other, QStringLiteral("NIFTY-EQ"), 200);
        // The receiver's grid is set before the load; set afterwards, it would hide whatever the
        // file brought.
        other.setBarInterval(1);
        other.setSessionOpenSeconds(9 * 3600 + 15 * 60);
        c.load(other, c.path);
        EXPECT_EQ(other.BarInterval(), c.interval);
        EXPECT_EQ(other.SessionOpenSeconds(), c.sessionOpen);
        EXPECT_EQ(other.appearance.backColor, 1234u) << "the looks come with every road";
    }
}

TEST_F(ChartFilesTest, ObjectTemplateCarriesTheDrawingsOnly) {
    // A scrip name from outside text cannot climb out of the Template folder.
    const QString path = ChartFiles::scripDrawingsPath(root.root(), QStringLiteral("../M&M/EQ"));
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(root.root().templateDir()).absoluteFilePath());
    // Both slashes become underscores, which leaves one plain file name; the dots and the
    // ampersand are kept.
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral(".._M&M_EQ.zvc"));
    ChartFiles::SaveObjectTemplate(chart, path);

    ZentorChartX other;
    build(other, QStringLiteral("NIFTY-EQ"), 200);
    other.AddLineObject(0, 5, 1, 5, 2, QStringLiteral("mine"));
    ChartFiles::LoadObjectTemplate(other, path);

    // Drawings are replaced, not merged: the receiver's own line goes and the saved ones take its
    // place. Study, bars and values are left alone.
    EXPECT_EQ(other.object(ChartObjectKind::Line, QStringLiteral("mine")), nullptr);
    EXPECT_NE(other.object(ChartObjectKind::Line, QStringLiteral("L1C")), nullptr);
    EXPECT_EQ(other.GetObjectCount(ChartObjectKind::PictureMarker), 1);
    EXPECT_EQ(other.study(QStringLiteral("SMA")), nullptr);
    EXPECT_EQ(other.RecordCount(), 12);
    EXPECT_EQ(other.GetValue(QStringLiteral("NIFTY-EQ.close"), 1), 200);
}

// Each damaged text must raise the invalid-file error and leave the chart exactly as before. A
// loader may therefore not apply one section and then fail on the next; this holds for any check
// added to it later.
TEST_F(ChartFilesTest, DamagedOrForeignFilesAreRefusedAndTheChartStays) {
    ChartFiles::SaveFile(chart, chartFile());
    const QByteArray good = TempRoot::readAll(chartFile());
    const QJsonObject goodJson = QJsonDocument::fromJson(good).object();
    ChartFiles::SaveGeneralTemplate(chart, root.path(QStringLiteral("\\Template\\Template.zvt")));

    // Works on a copy of the sound file and changes one thing, so a refusal can only come from
    // that change.
    auto edited = [&](const std::function<void(QJsonObject&)>& edit) {
        QJsonObject j = goodJson;
        edit(j);
        return QJsonDocument(j).toJson();
    };
    // toObject returns a copy, so the changed section has to be stored back into j.
    auto setIn = [](QJsonObject& j, const char* section, const char* key, const QJsonValue& v) {
        QJsonObject s = j[section].toObject();
        s[key] = v;
        j[section] = s;
    };
    const struct {
        const char* what;
        QByteArray text;
    } cases[] = {
        {"truncated", good.left(good.size() / 2)},
        {"not JSON", QByteArray("BM\x36\x03\x00\x00 a picture, not a chart")},
        {"JSON array", QByteArray("[1, 2, 3]")},
        {"foreign format", edited([](QJsonObject& j) { j["format"] = "other-chart"; })},
        {"newer version", edited([](QJsonObject& j) { j["version"] = 2; })},
        {"version as text", edited([](QJsonObject& j) { j["version"] = "1"; })},
        {"general template", TempRoot::readAll(root.path(QStringLiteral("\\Template\\Template.zvt")))},
        {"no data", edited([](QJsonObject& j) { j.remove("data"); })},
        {"panel out of range", edited([&](QJsonObject& j) {
             // The nested values are copies as well, so the change is put back level by level:
             // study, list of studies, layout, file. studies[0] is the SMA that decorate added.
             QJsonObject layout = j["layout"].toObject();
             QJsonArray studies = layout["studies"].toArray();
             QJsonObject st = studies[0].toObject();
             st["panel"] = 2000000000;
             studies[0] = st;
             layout["studies"] = studies;
             j["layout"] = layout;
         })},
        {"dates not numbers", edited([&](QJsonObject& j) { setIn(j, "data", "dates", QJsonArray{"x"}); })},
        {"objects not a list", edited([](QJsonObject& j) { j["objects"] = 5; })},
    };
    // The snapshot is taken once and compared after each case, so a change left by any refused
    // file also shows in the cases that follow.
    const QJsonObject before = chart.toJson(ZentorChartX::Everything);
    for (const auto& c : cases) {
        TempRoot::writeAll(chartFile(), c.text);
        EXPECT_EQ(errorOf([&] { ChartFiles::LoadFile(chart, chartFile()); }),
                  ChartFiles::kInvalidChartFileError)
            << c.what;
        EXPECT_EQ(chart.toJson(ZentorChartX::Everything), before) << c.what;
    }
    // A path with no file gives 53 and an empty path 52, so callers can tell both from a file that
    // is there but damaged.
    EXPECT_EQ(errorOf([&] { ChartFiles::LoadFile(chart, root.path(QStringLiteral("\\Chart\\none.zvc"))); }),
              53);
    EXPECT_EQ(errorOf([&] { ChartFiles::LoadGeneralTemplate(chart, QString()); }), 52);

    // A sound chart file is still not a template.
    TempRoot::writeAll(chartFile(), good);
    EXPECT_EQ(errorOf([&] { ChartFiles::LoadObjectTemplate(chart, chartFile()); }), 1355);
    EXPECT_EQ(errorOf([&] { ChartFiles::LoadGeneralTemplate(chart, chartFile()); }), 1355);
    EXPECT_EQ(chart.toJson(ZentorChartX::Everything), before);
    // The same text loads as a chart, so the two refusals above came from its kind and not from
    // damage.
    EXPECT_EQ(errorOf([&] { ChartFiles::LoadFile(chart, chartFile()); }), 0);
}

// The view range of a chart file is checked against its records: a range far beyond them, or one
// that runs backwards, gives the whole range, and scrolling and zooming from it stay in range.
TEST_F(ChartFilesTest, SavedViewRangeIsCheckedAgainstTheRecords) {
    ChartFiles::SaveFile(chart, chartFile());
    const QJsonObject saved = QJsonDocument::fromJson(TempRoot::readAll(chartFile())).object();
    // Puts the given range into an otherwise sound file. The arguments are 64 bits wide, and both
    // ends of the int range fit exactly into a JSON number.
    const auto withView = [&](qint64 first, qint64 last) {
        QJsonObject j = saved;
        QJsonObject data = j["data"].toObject();
        data["view"] = QJsonObject{{"set", true}, {"first", first}, {"last", last}};
        j["data"] = data;
        return QJsonDocument(j).toJson();
    };
    // A refused range becomes 1 to 12, the whole chart. A range may begin before record 1, as -2
    // to 12 does, and is then kept with its 15 places.
    const struct {
        qint64 first, last;
        int wantFirst, wantLast;
    } cases[] = {
        {-2147483648LL, 2147483647LL, 1, 12},  // the whole int range
        {9, 3, 1, 12},                         // backwards
        {1, 5000, 1, 12},                      // far beyond the newest record
        {-2, 12, -2, 12},                      // blank room on the left is a view of its own
        {4, 9, 4, 9},
    };
    for (const auto& c : cases) {
        TempRoot::writeAll(chartFile(), withView(c.first, c.last));
        ZentorChartX loaded;
        loaded.setStudyEngine(chart::indicatorStudyEngine());
        ChartFiles::LoadFile(loaded, chartFile());
        EXPECT_EQ(loaded.FirstVisibleRecord(), c.wantFirst) << c.first << ".." << c.last;
        EXPECT_EQ(loaded.LastVisibleRecord(), c.wantLast) << c.first << ".." << c.last;
        EXPECT_EQ(loaded.DisplayedRecordCount(), c.wantLast - c.wantFirst + 1);
        // The moves start from the range just loaded, so a bad one that slipped through would
        // carry on into the arithmetic here.
        loaded.ScrollLeft(3);
        loaded.ScrollRight(3);
        loaded.ZoomIn(2);
        loaded.ZoomOut(2);
        // The lower limit is 1, except for the view that began at -2, which may keep its blank
        // room.
        EXPECT_GE(loaded.FirstVisibleRecord(), std::min(c.wantFirst, 1)) << c.first << ".." << c.last;
        EXPECT_LE(loaded.LastVisibleRecord(), 12) << c.first << ".." << c.last;
    }
}

// A chart saved after any scroll or zoom, with records or without, reads back to the same view:
// the writer never keeps a range its own reader would drop.
TEST(ChartViewRange, WhatASavedChartKeepsOfItsViewReadsBackTheSame) {
    // Each case saves a chart, loads it and saves it again. If the reader dropped or changed the
    // range, the view in the second file would differ from the first.
    TempRoot root;
    ASSERT_TRUE(QDir().mkpath(root.root().root() + QStringLiteral("/Chart")));
    const QString first = root.root().root() + QStringLiteral("/Chart/first.zvc");
    const QString again = root.root().root() + QStringLiteral("/Chart/again.zvc");
    const struct {
        const char* what;
        int records;
        std::function<void(ZentorChartX&)> move;
    } cases[] = {
        {"empty, scrolled left", 0, [](ZentorChartX& c) { c.ScrollLeft(30); }},
        {"empty, scrolled right", 0, [](ZentorChartX& c) { c.ScrollRight(30); }},
        {"empty, zoomed in", 0, [](ZentorChartX& c) { c.ZoomIn(30); }},
        {"empty, zoomed out", 0, [](ZentorChartX& c) { c.ZoomOut(30); }},
        {"empty, reset", 0, [](ZentorChartX& c) { c.ResetZoom(); }},
        {"bars, scrolled left", 40, [](ZentorChartX& c) {
             // Showing only the last 20 of 40 records leaves earlier ones to scroll to.
             c.ZoomToRange(21, 40);
             c.ScrollLeft(5);
         }},
        {"bars, zoomed in", 40, [](ZentorChartX& c) { c.ZoomIn(10); }},
    };
    for (const auto& c : cases) {
        ZentorChartX chart;
        chart.Symbol = QStringLiteral("ACME");
        const int panel = chart.AddChartPanel();
        chart.AddSeries(QStringLiteral("ACME.close"), ChartSeriesType::Line, panel);
        // Record i has value i and minute 14 + i, so 40 records run from 09:15 to 09:54 within one
        // hour. With 0 records the loop adds nothing and the chart stays empty.
        for (int i = 1; i <= c.records; ++i)
            chart.AppendValue(QStringLiteral("ACME.close"), ZentorChartX::JDateFromParts(2026, 3, 2, 9, 14 + i, 0), i);
        c.move(chart);
        ChartFiles::SaveFile(chart, first);
        ZentorChartX loaded;
        ChartFiles::LoadFile(loaded, first);
        ChartFiles::SaveFile(loaded, again);
        // A file without a view gives an empty object here, so two such files compare equal; the
        // record numbers are compared as well for that reason.
        const auto viewOf = [](const QString& path) {
            return QJsonDocument::fromJson(TempRoot::readAll(path)).object()["data"].toObject()["view"].toObject();
        };
        EXPECT_EQ(viewOf(again), viewOf(first)) << c.what;
        EXPECT_EQ(loaded.FirstVisibleRecord(), chart.FirstVisibleRecord()) << c.what;
        EXPECT_EQ(loaded.LastVisibleRecord(), chart.LastVisibleRecord()) << c.what;
    }
}

// Scrolling and zooming a view whose ends lie at the ends of the int range work in range.
TEST(ChartViewRange, ScrollAndZoomAtTheEndsOfTheIntRangeStayInRange) {
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr int kMax = std::numeric_limits<int>::max();
    ZentorChartX chart;
    chart.ZoomToRange(kMin, kMax);
    // The true width of this range is 2 to the power 32, more than an int holds, so the count
    // stops at the largest int.
    EXPECT_EQ(chart.DisplayedRecordCount(), kMax);
    chart.ScrollLeft(kMax);  // already left of the first record: nothing moves
    EXPECT_EQ(chart.FirstVisibleRecord(), kMin);
    EXPECT_EQ(chart.LastVisibleRecord(), kMax);
    // Zooming in moves the first record right by the given number: the smallest int plus the
    // largest is -1. The last record stays.
    chart.ZoomIn(kMax);
    EXPECT_EQ(chart.FirstVisibleRecord(), -1);
    EXPECT_EQ(chart.LastVisibleRecord(), kMax);
    chart.ZoomToRange(kMin, kMin);
    chart.ScrollRight(kMax);
    EXPECT_EQ(chart.FirstVisibleRecord(), -1);
    EXPECT_EQ(chart.LastVisibleRecord(), -1);
    chart.ZoomToRange(kMax, kMax);
    // Taking the largest int from itself would give 0, but zooming out stops at record 1.
    chart.ZoomOut(kMax);
    EXPECT_EQ(chart.FirstVisibleRecord(), 1);
    chart.ZoomToRange(kMin, kMin);
    // So many records ending at the smallest int would begin below the int range, so the first
    // record stays at its lower end.
    chart.setDisplayedRecordCount(kMax);
    EXPECT_EQ(chart.FirstVisibleRecord(), kMin);
}

// Caps the size of files this process writes, so that a save fails half way as on a full disk.
class FileSizeCap {
public:
    // The signal is ignored before the limit drops, because by default SIGXFSZ ends the process;
    // ignored, the write just fails with an error. Only the soft limit is lowered, so the
    // destructor can raise it again without special rights. The limit covers the whole process, so
    // an object of this class should live only around the save under test.
    explicit FileSizeCap(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit cap = old_;
        cap.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &cap);
    }
    // Undone in reverse order: the limit goes back first, so the old handler is never in force
    // while the cap still is.
    ~FileSizeCap() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST_F(ChartFilesTest, FailedSaveLeavesThePreviousFile) {
    ChartFiles::SaveFile(chart, chartFile());
    const QByteArray previous = TempRoot::readAll(chartFile());
    // These lines make the new content differ from the saved file, so a partly or fully replaced
    // file can't pass as the previous one.
    for (int i = 0; i < 50; ++i) chart.AddLineObject(0, i, i, i, i + 1, QStringLiteral("more %1").arg(i));
    {
        // 256 bytes are far too few for this chart, so the save starts and then fails with error
        // 75.
        const FileSizeCap cap(256);
        EXPECT_EQ(errorOf([&] { ChartFiles::SaveFile(chart, chartFile()); }), 75);
    }
    EXPECT_EQ(TempRoot::readAll(chartFile()), previous);
    // No half-written helper file may remain beside the chart file.
    EXPECT_EQ(QDir(root.path(QStringLiteral("\\Chart"))).entryList(QDir::Files), QStringList{"SBIN-EQ.zvc"});

    EXPECT_EQ(
        errorOf([&] { ChartFiles::SaveFile(chart, root.path(QStringLiteral("\\Chart\\missing\\a.zvc"))); }),
        76);
    EXPECT_EQ(errorOf([&] { ChartFiles::SaveObjectTemplate(chart, QString()); }), 52);
}

TEST(MarkerPictures, InstalledOnceAndNeverOverwritten) {
    const TempRoot root;
    const QString shipped =
        QStringLiteral(ZENTOR_SOURCE_DIR "/chart/control/images");
    ASSERT_TRUE(QDir(root.root().imageDir()).removeRecursively());  // the folder is made when missing

    const QStringList names = ChartFiles::markerPictureNames();
    for (const char* n : {"BtBuy.bmp", "BtSell.bmp", "StBuy.bmp", "StSell.bmp", "ExitBuy.bmp", "ExitSell.bmp",
                          "ExitBuyTGT.bmp", "ExitSellTGT.bmp", "ExitBuySL.bmp", "ExitSellSL.bmp",
                          "Neutral.bmp", "IntSignal.bmp", "Buy.bmp", "Sell.bmp"}) {
        EXPECT_TRUE(names.contains(QLatin1String(n))) << n;
    }
    // The result is the number of pictures copied, here the whole list, as the folder was just
    // removed.
    EXPECT_EQ(ChartFiles::installMarkerPictures(root.root(), shipped), names.size());
    for (const QString& n : names) {
        const QByteArray picture = TempRoot::readAll(root.path(QStringLiteral("\\Image\\") + n));
        // BMP files start with the letters BM; the next check compares the whole content with the
        // shipped file.
        EXPECT_TRUE(picture.startsWith("BM")) << n.toStdString();
        EXPECT_EQ(picture, TempRoot::readAll(shipped + QLatin1Char('/') + n));
    }

    // The trader's own picture stays; only a missing one comes back.
    TempRoot::writeAll(root.path(QStringLiteral("\\Image\\BtBuy.bmp")), "mine");
    ASSERT_TRUE(QFile::remove(root.path(QStringLiteral("\\Image\\ExitSell.bmp"))));
    // One picture was changed and one removed, but only the removed one counts as missing. Files
    // are judged by being there, not by content.
    EXPECT_EQ(ChartFiles::installMarkerPictures(root.root(), shipped), 1);
    EXPECT_EQ(TempRoot::readAll(root.path(QStringLiteral("\\Image\\BtBuy.bmp"))), QByteArray("mine"));
    EXPECT_TRUE(TempRoot::readAll(root.path(QStringLiteral("\\Image\\ExitSell.bmp"))).startsWith("BM"));
    EXPECT_EQ(ChartFiles::installMarkerPictures(root.root(), shipped), 0);

    // A fresh root is needed, since the first one has all its pictures and leaves nothing to copy.
    // A source folder that isn't there gives error 75.
    const TempRoot empty;
    EXPECT_EQ(errorOf([&] { ChartFiles::installMarkerPictures(empty.root(), root.path("nowhere")); }), 75);
}

}  // namespace
}  // namespace zentor
