/*
 * These tests cover three layers that build on one another: the table of chart keys, the ChartsIni
 * reader and writer over that table, and GetChartSettings, which carries the values into the chart
 * control, the window's grid lines and its look. Each key can have one fallback for the dialog
 * reader and another for the chart reader, and much of what is checked depends on which of the two
 * applies. Every test builds its own fixture, so nothing carries over between tests. A test that
 * needs file contents writes them before calling GetChartSettings; the others rely on the
 * fallbacks.
 */
#include "chart/window/ChartSettings.h"

#include "tests/chart/window/ChartLinesFixture.h"

#include <gtest/gtest.h>
#include <QSet>

namespace zentor {
namespace {

using test::ChartLinesFixture;
using test::ChartWindowFixture;
using test::TempRoot;
using K = ChartsIniKey;

QString nameOf(K key) { return QLatin1String(chartsIniEntry(key).name); }

// ---------------------------------------------------------------- the key table

TEST(ChartsIniTable, EveryKeyHasOneRowFoundByItsName) {
    // Section and name are joined in upper case, so two rows that differ only in letter case count
    // as duplicates.
    QSet<QString> seen;
    for (const ChartsIniEntry& e : chartsIniTable()) {
        const QString id =
            QString(e.section).toUpper() + QLatin1Char('|') + QString::fromLatin1(e.name).toUpper();
        EXPECT_FALSE(seen.contains(id)) << qPrintable(id);
        seen.insert(id);
        // The name goes in lower case, so the lookup has to ignore case and still return the id of
        // this very row.
        EXPECT_EQ(chartsIniKeyByName(e.section, QString::fromLatin1(e.name).toLower()), e.id) << e.name;
    }
    // The hourly line style has one key for every reader and writer.
    EXPECT_EQ(nameOf(K::HourlyLineType), QStringLiteral("Hourly Line Type"));
    // The spelling without the first space must find no key, otherwise a stray entry under it
    // could pass for the hourly style.
    EXPECT_FALSE(chartsIniKeyByName(ChartsIniSections::kChartProperties, QStringLiteral("HourlyLine Type")));
}

// ---------------------------------------------------------------- reader and writer

TEST(ChartsIni, MissingFileGivesEachReadersFallback) {
    ChartLinesFixture f;
    const ChartsIni ini(f.temp.root());
    struct Case {
        K key;
        ChartValue dialog;
        ChartValue chart;
    };
    // The second column is what the dialog reader gives and the third what the chart reader gives.
    // They can differ for one key: CloseGridLineType reads 3 for the dialog and 2 for the chart. A
    // monostate means that this reader has no value for the key at all.
    const Case cases[] = {
        {K::ChartBack, 0, 0},
        {K::OpenGridLine, 1, 0},
        {K::CloseGridLineType, 3, 2},
        {K::RightDrawing, 0, 5},
        {K::VisibleRecord, 1, 100},
        {K::CandleType, 0, 2},
        {K::HourlyLineOpt, 2, 2},
        {K::NoOffCloseGridLine, 9, 1},
        {K::PrcGridVal, QStringLiteral("1"), QStringLiteral("1")},
        {K::EuropeOpenTime, QStringLiteral("14:00"), QStringLiteral("14:00")},
        {K::LTPLineColor, 16777088, std::monostate{}},
        {K::NoOffOpenGridLine, 0, std::monostate{}},
        {K::ChartType, std::monostate{}, 2},
        {K::Grid, std::monostate{}, 2},
        {K::ToolBarChartIntravel, std::monostate{}, 5},
        {K::ToolBarChartPeriodName, std::monostate{}, QStringLiteral("1Week")},
    };
    const ChartValues dialog = ini.load(ChartsIniReader::Dialog);
    const ChartValues chart = ini.load(ChartsIniReader::Chart);
    for (const Case& c : cases) {
        // The value arrays are indexed by the enum value of the key. Comparing variants also
        // compares the type held, so the text "1" does not match the number 1.
        EXPECT_EQ(dialog[static_cast<std::size_t>(c.key)], c.dialog) << qPrintable(nameOf(c.key));
        EXPECT_EQ(chart[static_cast<std::size_t>(c.key)], c.chart) << qPrintable(nameOf(c.key));
    }
}

TEST(ChartsIni, DialogKeysComeBackAsWritten) {
    ChartLinesFixture f;
    const ChartsIni ini(f.temp.root());
    // A value of its own for every key, so that a key written under one name and read under
    // another shows.
    ChartValues written;
    std::int32_t next = 100;
    for (const ChartsIniEntry& e : chartsIniTable()) {
        auto& v = written[static_cast<std::size_t>(e.id)];
        // A key without a dialog fallback stays empty in the expected array. The dialog reader
        // leaves it empty too, which is what lets the two arrays be compared as a whole below.
        if (!e.dialog.present()) continue;
        if (e.form == ChartValueForm::Time) {
            // The counter modulo 24 gives a valid hour: a counter of 100 becomes "4:30:00". The
            // text must come back exactly so, without a leading zero added.
            v = QStringLiteral("%1:30:00").arg(next++ % 24);
        } else if (e.form == ChartValueForm::NumberText) {
            // The fraction would be lost if the value passed through an integer on its way to the
            // file or back.
            v = QStringLiteral("0.75");
        } else {
            v = next++;
        }
    }
    ASSERT_TRUE(ini.saveDialogKeys(written));
    EXPECT_EQ(ini.load(ChartsIniReader::Dialog), written);
    // The keys outside the window's sections are not written.
    EXPECT_FALSE(TempRoot::readAll(ini.path()).contains("ChartType"));
}

TEST(ChartsIni, PresetsRoundTripAndAListWithoutEntryReadsAsMissing) {
    ChartLinesFixture f;
    const ChartsIni ini(f.temp.root());
    ChartValues values = ChartsIni::presets();
    // The preset "0.5" differs from the fallback "1", so the round trip below can tell a stored
    // preset from a missing entry.
    EXPECT_EQ(values[static_cast<std::size_t>(K::PrcGridVal)], ChartValue(QStringLiteral("0.5")));
    EXPECT_EQ(values[static_cast<std::size_t>(K::RightDrawing)], ChartValue());  // left alone
    EXPECT_EQ(values[static_cast<std::size_t>(K::PrcGridLineColor)], ChartValue());
    ASSERT_TRUE(ini.saveDialogKeys(values));
    const ChartValues back = ini.load(ChartsIniReader::Dialog);
    for (const ChartsIniEntry& e : chartsIniTable()) {
        const auto i = static_cast<std::size_t>(e.id);
        if (!e.dialog.present()) continue;
        // An empty value reads as the fallback.
        const ChartValue expected = std::holds_alternative<std::monostate>(values[i])
                                        ? ini.read(e.id, ChartsIniReader::Dialog)
                                        : values[i];
        EXPECT_EQ(back[i], expected) << e.name;
    }
    EXPECT_EQ(back[static_cast<std::size_t>(K::RightDrawing)], ChartValue(0));
    // The same empty entry gives 0 to the dialog and 5 here, so an empty value falls back per
    // reader just as a missing one does.
    EXPECT_EQ(ini.readInt(K::RightDrawing), 5);
    // The empty value is written as an entry with nothing after the equals sign rather than
    // skipped. Either line ending is accepted.
    EXPECT_TRUE(TempRoot::readAll(ini.path()).contains("RightDrawing=\n") ||
                TempRoot::readAll(ini.path()).contains("RightDrawing=\r\n"));
}

// ---------------------------------------------------------------- GetChartSettings

TEST(GetChartSettings, NoFileAppliesEveryDefault) {
    ChartLinesFixture f;
    ChartWindow& w = *f.window;
    w.look.CandleTypeIDsel = ChartSeriesType::Candle;
    GetChartSettings(w);

    const ChartAppearance& a = f.chart().appearance;
    EXPECT_EQ(a.backColor, 0u);
    EXPECT_EQ(a.upColor, 49152u);
    EXPECT_EQ(a.downColor, 255u);
    EXPECT_EQ(a.textColor1, 8454143u);
    EXPECT_EQ(a.gradientBottom, 16777215u);
    EXPECT_EQ(a.tooltipTop, 16777152u);
    EXPECT_FALSE(a.grid1);
    EXPECT_FALSE(a.grid2);
    EXPECT_FALSE(a.threeD);
    EXPECT_FALSE(a.panelBorders);
    EXPECT_TRUE(a.titles);
    EXPECT_EQ(a.priceScaleAlignment, 2);
    EXPECT_EQ(a.priceScaleDecimals, 2);
    EXPECT_EQ(f.chart().SeriesColor(QStringLiteral("NIFTY-EQ.close")), 16777215u);
    EXPECT_EQ(f.chart().SeriesColor(QStringLiteral("NIFTY-EQ.high")), 8454016u);
    EXPECT_EQ(f.chart().seriesUpDownColors(QStringLiteral("NIFTY-EQ.volume")),
              std::make_pair(std::uint32_t{49152}, std::uint32_t{255}));
    EXPECT_EQ(f.chart().SeriesWeight(QStringLiteral("NIFTY-EQ.volume")), 2);
    EXPECT_EQ(f.chart().LineColor, 16711680u);
    // This is the chart reader's fallback; the dialog's for the same key is 0.
    EXPECT_EQ(f.chart().RightDrawingSpacePixels, 5);
    EXPECT_TRUE(w.look.PriceFigure);

    const ChartGridLines& g = w.grid;
    EXPECT_TRUE(g.HourlyLine);
    EXPECT_TRUE(g.EuropeOpen);
    EXPECT_TRUE(g.UsOpen);
    EXPECT_TRUE(g.PrcGridLine);
    EXPECT_FALSE(g.OpenGridLine);
    EXPECT_FALSE(g.CloseGridLine);
    EXPECT_FALSE(g.EmbossOpenLine);
    EXPECT_EQ(g.HourlyLineType, 2);
    EXPECT_EQ(g.HourlyLineOpt, 2);
    EXPECT_EQ(g.CloseGridLineCount, 1);
    EXPECT_EQ(g.OpenGridColors[5], 16514043);
    EXPECT_EQ(g.CloseGridColors[1], 8388736);
    // The time is held as a number, so it is compared through its formatted text, which adds the
    // seconds to the "14:00" of the fallback.
    EXPECT_EQ(dt::formatTime(g.EuropeOpenTime), QStringLiteral("14:00:00"));
    EXPECT_EQ(dt::formatTime(g.UsOpenTime), QStringLiteral("18:00:00"));
    EXPECT_EQ(g.EuropeOpenType, 4);
    EXPECT_DOUBLE_EQ(g.PrcGridVal, 1.0);
    EXPECT_DOUBLE_EQ(g.PrcGridLineColor, 4210752.0);
    EXPECT_EQ(g.EmbossOpenColor, 65535);
    // With no outline colours applied yet the flag stays off, and the outline test further down
    // depends on that starting state.
    EXPECT_FALSE(g.CandleOutlineApplied);

    // The grid properties window opens with the values in force.
    EXPECT_EQ(w.look.dbGridNoteChkPrcGridLine, 1);
    EXPECT_EQ(w.look.dbGridNotecboHourlyLineOpt, 2);
    EXPECT_EQ(w.look.dbGridNotetxtPrcGridVal, QStringLiteral("1"));
    // A missing file is a normal case and must not be logged as a failure.
    EXPECT_TRUE(f.eventLog.lines.isEmpty());
}

TEST(GetChartSettings, HourlyStyleTakesTheKeyTheOptionsWindowWrites) {
    ChartLinesFixture f;
    // Both spellings are present with different values, and neither equals the fallback 2, so the
    // result shows which entry was read.
    f.writeChartsIni("[CHART PROPERTIES]\nHourlyLine Type=1\nHourly Line Type=4\n");
    GetChartSettings(*f.window);
    EXPECT_EQ(f.grid().HourlyLineType, 4);
}

TEST(GetChartSettings, GridSwitches) {
    struct Case {
        const char* file;
        bool grid1;
        bool grid2;
    };
    // Starting from both switches on, so that "left as it is" shows.
    const Case cases[] = {
        {"Grid=2\n", false, false},  // no "Grid Line": off whatever "Grid" says
        {"Grid Line=1\nGrid=0\n", true, false},
        {"Grid Line=1\nGrid=1\n", false, true},
        {"Grid Line=1\n", true, true},
        {"Grid Line=1\nGrid=7\n", true, true},
    };
    // With "Grid Line" on, "Grid" chooses the switch that stays on: 0 keeps only grid1 and 1 keeps
    // only grid2. A missing "Grid" reads as 2 and, like 7, changes neither switch.
    for (const Case& c : cases) {
        ChartLinesFixture f;
        f.chart().appearance.grid1 = true;
        f.chart().appearance.grid2 = true;
        f.writeChartsIni(QByteArray("[CHART PROPERTIES]\n") + c.file);
        GetChartSettings(*f.window);
        EXPECT_EQ(f.chart().appearance.grid1, c.grid1) << c.file;
        EXPECT_EQ(f.chart().appearance.grid2, c.grid2) << c.file;
    }
}

TEST(GetChartSettings, CandleTypeAndBarWidth) {
    struct Case {
        const char* file;
        std::int32_t candleTypeIdSel;
        int width;
        std::pair<std::uint32_t, std::uint32_t> upDown;
    };
    // This pair is set on the close series before the call, so finding it afterwards proves that
    // the colours were not written.
    const std::pair<std::uint32_t, std::uint32_t> untouched{1, 2};
    const Case cases[] = {
        // The "Volume" entry draws the close as a line in the last-price colour, at least 3 wide.
        {"CandleType=0\nBarWidth=2\n", ChartSeriesType::Candle, 3, {16777215, 16777215}},
        {"CandleType=0\nBarWidth=5\n", ChartSeriesType::Candle, 5, untouched},
        {"CandleType=3\nBarWidth=2\n", ChartSeriesType::Volume, 3, {16777215, 16777215}},
        {"CandleType=3\nBarWidth=2\n", ChartSeriesType::Candle, 2, {49152, 255}},
    };
    // The first and third rows ask for a width of 2 and get 3, with both colours set to the
    // last-price colour. In the second row 5 is already wide enough, and the colours stay as they
    // were. The last row shares its file with the third, but the selected type is Candle, so the
    // width stays 2 and the candle colours 49152 and 255 are used.
    for (const Case& c : cases) {
        ChartLinesFixture f;
        const QString close = QStringLiteral("NIFTY-EQ.close");
        f.chart().SeriesUpDownColors(close, 1, 2);
        f.window->look.CandleTypeIDsel = c.candleTypeIdSel;
        f.writeChartsIni(QByteArray("[CHART PROPERTIES]\n") + c.file);
        GetChartSettings(*f.window);
        EXPECT_EQ(f.chart().SeriesWeight(close), c.width) << c.file;
        EXPECT_EQ(f.chart().seriesUpDownColors(close), c.upDown) << c.file;
    }
}

TEST(GetChartSettings, OutlinesGoBackToCandleColoursOnlyOnceShown) {
    ChartLinesFixture f;
    ZentorChartX& chart = f.chart();
    chart.appearance.upOutlineColor = 7;
    chart.appearance.downOutlineColor = 8;
    f.writeChartsIni("[CHART PROPERTIES]\nCandleOutline=0\n");
    GetChartSettings(*f.window);
    EXPECT_EQ(chart.appearance.upOutlineColor, 7u);  // a new window keeps the control's own
    EXPECT_EQ(chart.appearance.downOutlineColor, 8u);

    f.writeChartsIni("[CHART PROPERTIES]\nCandleOutline=1\n[CHART CANDLE]\nUpOutline=111\nDownOutline=222\n");
    // The three calls share one window and their order matters: this one sets
    // CandleOutlineApplied, which makes the next call with outlines off overwrite the outline
    // colours.
    GetChartSettings(*f.window);
    EXPECT_EQ(chart.appearance.upOutlineColor, 111u);
    EXPECT_EQ(chart.appearance.downOutlineColor, 222u);
    EXPECT_TRUE(f.grid().CandleOutlineApplied);

    f.writeChartsIni("[CHART PROPERTIES]\nCandleOutline=0\n[CHART CANDLE]\nPriceUp=333\nPriceDown=444\n");
    GetChartSettings(*f.window);
    // Once outlines have been shown, switching them off copies PriceUp and PriceDown into the
    // outline colours. The flag is not cleared by this.
    EXPECT_EQ(chart.appearance.upOutlineColor, 333u);
    EXPECT_EQ(chart.appearance.downOutlineColor, 444u);
    EXPECT_TRUE(f.grid().CandleOutlineApplied);
}

TEST(GetChartSettings, ScaleAlignmentAndThreeDimensions) {
    struct Case {
        const char* file;
        int alignment;
        bool threeD;
    };
    const Case cases[] = {
        {"ChartVerticalAxis=1\nChartCandl2D=1\n", 2, true},
        {"ChartVerticalAxis=0\nChartCandl2D=0\n", 1, false},
        {"ChartVerticalAxis=5\nChartCandl2D=5\n", 9, true},  // left as they were
    };
    // The axis value 1 maps to alignment 2 and 0 maps to 1. ChartCandl2D works against its name: 0
    // turns threeD off, while 1 goes with threeD on.
    for (const Case& c : cases) {
        ChartLinesFixture f;
        f.chart().appearance.priceScaleAlignment = 9;
        f.chart().appearance.threeD = true;
        f.writeChartsIni(QByteArray("[CHART PROPERTIES]\n") + c.file);
        GetChartSettings(*f.window);
        EXPECT_EQ(f.chart().appearance.priceScaleAlignment, c.alignment) << c.file;
        EXPECT_EQ(f.chart().appearance.threeD, c.threeD) << c.file;
    }
}

TEST(GetChartSettings, OwnGridPropertiesOverrideTheFile) {
    ChartLinesFixture f;
    ChartLook& own = f.window->look;
    // This flag makes the window's own values win: the file below switches both lines on and sets
    // the grid value to 0.5, yet the window's 0, 0 and "2.5" hold.
    own.dbGridNoteCustom = true;
    own.dbGridNoteChkPrcGridLine = 0;
    own.dbGridNoteChkHourlyLine = 0;
    own.dbGridNoteChkEmbossLine = 1;
    own.dbGridNotecboPrcGridLineOpt = 1;
    own.dbGridNotecboHourlyLineOpt = 5;
    own.dbGridNotecEmbossLineColor = 123;
    own.dbGridNotetxtPrcGridVal = QStringLiteral("2.5");
    f.writeChartsIni("[CHART PROPERTIES]\nPrcGrid Line=1\nHourly Line=1\nPrcGrid Val=0.5\n");
    GetChartSettings(*f.window);
    const ChartGridLines& g = f.grid();
    EXPECT_FALSE(g.PrcGridLine);
    EXPECT_FALSE(g.HourlyLine);
    EXPECT_TRUE(g.EmbossOpenLine);
    EXPECT_EQ(g.PrcGridLineOpt, 1);
    EXPECT_EQ(g.HourlyLineOpt, 5);
    EXPECT_EQ(g.EmbossOpenColor, 123);
    EXPECT_DOUBLE_EQ(g.PrcGridVal, 2.5);
    EXPECT_EQ(own.dbGridNotetxtPrcGridVal, QStringLiteral("2.5"));  // not rewritten
}

TEST(GetChartSettings, FailedStepsAreLoggedAndTheRestStillRuns) {
    // No volume panel: no volume series, which is no failure. A bad time keeps its old value.
    ChartLinesFixture f(false);
    // The value differs from the 14:00 fallback, so the check below can tell a kept value from a
    // default.
    f.grid().EuropeOpenTime = 0.25;
    f.writeChartsIni(
        "[CHART PROPERTIES]\nEurope Open Time=tea time\nUs Open Time=19:30\nPrcGrid Val=abc\nEmboss Open "
        "Type=3\n");
    GetChartSettings(*f.window);
    // Only the unreadable time is logged. Neither the text "abc" for a number nor the absent
    // volume series adds a line.
    EXPECT_EQ(f.eventLog.lines, QStringList{QStringLiteral("Chart>>GetChartSettings: Type mismatch")});
    EXPECT_DOUBLE_EQ(f.grid().EuropeOpenTime, 0.25);
    EXPECT_EQ(dt::formatTime(f.grid().UsOpenTime), QStringLiteral("19:30:00"));
    EXPECT_DOUBLE_EQ(f.grid().PrcGridVal, 0.0);  // a text without a leading number is 0
    // This key and the US opening time are still applied although the European time failed, so one
    // bad entry does not stop the others.
    EXPECT_EQ(f.grid().EmbossOpenType, 3);

    // A chart without its price series: each price-series step fails on its own.
    ChartWindowFixture bare;
    // The series names are built from this code, and the bare chart has no series under it.
    bare.window->scrip.COMP = QStringLiteral("ABC");
    GetChartSettings(*bare.window);
    EXPECT_GE(bare.eventLog.lines.size(), 4);
    for (const QString& line : bare.eventLog.lines)
        EXPECT_TRUE(line.startsWith(QStringLiteral("Chart>>GetChartSettings: ")));
    // The grid lines still get their fallback after the failed series steps.
    EXPECT_TRUE(bare.window->grid.PrcGridLine);
}

}  // namespace
}  // namespace zentor
