/*
 * Checks the chart toolbar, the standard toolbar's key table and the colour palette by what a
 * click leaves behind. A fixture builds a chart window on a fresh data root, and the rules under
 * test reach it through a callback that can also return null, which stands for no active chart.
 * Clicks are sent by key or by palette position; the tests then read the rules' faces, the
 * window's state, the stored settings, and the lists that the message, event log and pen callbacks
 * fill. Table tests build a new fixture for each case, because a click changes both the window and
 * the settings file.
 */
#include "chart/window/ChartToolbars.h"

#include "chart/window/ChartSettings.h"
#include "tests/chart/window/ChartWindowFixture.h"

#include <gtest/gtest.h>
#include <QDir>

namespace zentor {
namespace {

using test::ChartWindowFixture;
using test::TempRoot;
using K = ChartsIniKey;

// A chart window of the scrip "SBIN" with four price bars, its close series drawn as `closeType`,
// and its volume series in panel `volumePanel` (-1: none).
struct ToolbarFixture : ChartWindowFixture {
    // All four price series get `closeType`, not the close alone. With `withChart` false the
    // window is still built but the rules are handed null, so a test can check that the window was
    // left alone.
    explicit ToolbarFixture(int closeType = ChartSeriesType::Candle, int volumePanel = 1, bool withChart = true) {
        ZentorChartX& c = window->StockChart;
        c.Symbol = QStringLiteral("SBIN");
        window->scrip.COMP = QStringLiteral("SBIN");
        c.AddChartPanel();
        for (const char* s : {".open", ".high", ".low", ".close"})
            c.AddSeries(QStringLiteral("SBIN") + QLatin1String(s), closeType, 0);
        // Panel n exists once there are n + 1 panels: 0 puts the volume in the price panel, while
        // 2 adds two panels first.
        if (volumePanel >= 0) {
            while (c.PanelCount() <= volumePanel) c.AddChartPanel();
            c.AddSeries(QStringLiteral("SBIN.volume"), ChartSeriesType::Volume, volumePanel);
        }
        // Record r holds 100 + r in all four price series, so the bars are flat but the prices
        // climb from 101 to 300. The scrolling test needs the 200 records, and ShiftXYScale needs
        // a price range that is not empty.
        for (int r = 1; r <= 200; ++r)
            for (const char* s : {".open", ".high", ".low", ".close"})
                c.AppendValue(QStringLiteral("SBIN") + QLatin1String(s), 45000 + r / 100.0, 100 + r);
        // The lambdas capture `this`, so the fixture has to stay where it was built for as long as
        // the rules are used.
        rules = std::make_unique<ChartToolbarRules>(ChartToolbarServices{
            temp.root(), eventLog, [this, withChart] { return withChart ? window.get() : nullptr; },
            [this](const QString& text) { messages << text; }});
    }
    int readIni(K key) const { return ChartsIni(temp.root()).readInt(key); }
    // Looks for the key in the raw file, which tells a setting that was not written from one
    // stored with its default value; readIni cannot show that difference.
    bool iniHas(const char* key) const {
        return TempRoot::readAll(ChartsIni(temp.root()).path()).contains(QByteArray(QByteArray(key) + '='));
    }

    // As a member of the derived fixture it is destroyed before the window, event log and data
    // root of the base, which its services refer to.
    std::unique_ptr<ChartToolbarRules> rules;
    QStringList messages;
};

TEST(ChartToolbarTable, ButtonsAndChartTypesAsTheToolbarShowsThem) {
    const auto buttons = ChartToolbarTable::buttons();
    ASSERT_EQ(buttons.size(), 20u);
    EXPECT_STREQ(buttons[0].key, "ChartType");
    EXPECT_STREQ(buttons[17].key, "ScrollEndOfCandle");
    EXPECT_STREQ(buttons[17].toolTip, "Scroll automatically the chart to the end tick ");
    EXPECT_STREQ(buttons[15].key, "ZoonArea");
    // The separators are listed by position counted from 1, hence the - 1. They are recognised by
    // their empty key.
    for (int separator : {2, 9, 13, 17}) EXPECT_STREQ(buttons[separator - 1].key, "");
    EXPECT_STREQ(ChartToolbarTable::chartTypeFace(3).setToolTip, "Heikin-Ashi candel for day basis");
    // Type 7 has no face of its own and gets the one of type 1, the same fallback that Load shows
    // for a stored 7.
    EXPECT_EQ(ChartToolbarTable::chartTypeFace(7).type, 1);
}

TEST(ChartToolbarRules, LoadShowsTheStoredChartTypeOrNormalCandles) {
    struct Case {
        const char* file;
        std::int32_t type;
        const char* tip;
        int image;
    };
    // A missing file, a stored 0 and a stored 7 all end at type 1. Types 2 and 3 share image 15,
    // so only their type and tooltip tell them apart.
    const Case cases[] = {
        {"", 1, "Normal Candle", 9},
        {"[CHART PROPERTIES]\nChartType=0\n", 1, "Normal Candle", 9},
        {"[CHART PROPERTIES]\nChartType=7\n", 1, "Normal Candle", 9},
        {"[CHART PROPERTIES]\nChartType=2\n", 2, "Heikin-Ashi", 15},
        {"[CHART PROPERTIES]\nChartType=3\n", 3, "Heikin-Ashi IntraDay", 15},
        {"[CHART PROPERTIES]\nChartType=4\n", 4, "Renko", 12},
    };
    for (const Case& c : cases) {
        ToolbarFixture f;
        f.writeChartsIni(c.file);
        f.rules->Load();
        EXPECT_EQ(f.rules->faces.chartType, c.type) << c.file;
        EXPECT_EQ(f.rules->faces.chartTypeToolTip, QLatin1String(c.tip)) << c.file;
        EXPECT_EQ(f.rules->faces.chartTypeImage, c.image) << c.file;
    }
}

// The price drawings: the series type they leave, the settings they write and whether the chart
// rebuilds (only a switch between a line and bars or candles does).
TEST(ChartToolbarRules, PriceDrawingsSetTheSeriesTheSettingsAndTheReloadRule) {
    // `before` is the type of all four price series at the start, `after` the type expected of the
    // close, and `candleType` the number expected in the settings file.
    struct Case {
        const char* key;
        int before;
        int after;
        int candleType;
        bool reload;
    };
    const Case cases[] = {
        {"CandleChart", ChartSeriesType::Line, ChartSeriesType::Candle, 3, true},
        {"CandleChart", ChartSeriesType::Bar, ChartSeriesType::Candle, 3, false},
        {"BarChart", ChartSeriesType::Candle, ChartSeriesType::Bar, 2, false},
        {"BarChart", ChartSeriesType::Line, ChartSeriesType::Bar, 2, true},
        {"LineChart", ChartSeriesType::Candle, ChartSeriesType::Line, 1, true},
        {"LineChart", ChartSeriesType::Line, ChartSeriesType::Line, 1, false},
    };
    for (const Case& c : cases) {
        ToolbarFixture f(c.before);
        // Starts from a volume style, so that the reset to 0 in the window and in the file can be
        // seen.
        f.window->StockChart.PriceStyle = 7;
        f.rules->ButtonClick(QLatin1String(c.key));
        const ZentorChartX& chart = f.window->StockChart;
        EXPECT_EQ(chart.SeriesType(QStringLiteral("SBIN.close")), c.after) << c.key;
        // A line chart draws its close alone; the other three price series stay bars.
        EXPECT_EQ(chart.SeriesType(QStringLiteral("SBIN.open")),
                  c.after == ChartSeriesType::Line ? ChartSeriesType::Bar : c.after)
            << c.key;
        EXPECT_EQ(chart.PriceStyle, 0);
        EXPECT_EQ(f.readIni(K::CandleType), c.candleType) << c.key;
        EXPECT_EQ(f.readIni(K::PriceStyle), 0);
        EXPECT_EQ(f.window->look.CandleTypeIDsel, c.after) << c.key;
        EXPECT_EQ(f.window->look.CandleTypeNameSel, QLatin1String(c.key));
        // Bar to candle keeps the flag down, line to candle raises it, and a click on the style
        // already shown (line to line) does not raise it either.
        EXPECT_EQ(f.window->requests.ReqChartReLoading, c.reload) << c.key << " from " << c.before;
    }
}

TEST(ChartToolbarRules, AVolumeStyleNeedsAVolumePanelAndTurnsALineIntoBars) {
    {
        // A volume style cannot stay on a line, so the click also does what BarChart would: the
        // close becomes bars, CandleType goes to 2, the selected name changes and a rebuild is
        // requested.
        ToolbarFixture f(ChartSeriesType::Line, 1);
        f.rules->ButtonClick(QStringLiteral("CandleWithVolume"));
        EXPECT_EQ(f.window->StockChart.PriceStyle, 7);
        EXPECT_EQ(f.readIni(K::PriceStyle), 7);
        EXPECT_EQ(f.window->StockChart.SeriesType(QStringLiteral("SBIN.close")), ChartSeriesType::Bar);
        EXPECT_EQ(f.readIni(K::CandleType), 2);
        EXPECT_EQ(f.window->look.CandleTypeNameSel, QStringLiteral("BarChart"));
        EXPECT_TRUE(f.window->requests.ReqChartReLoading);
        EXPECT_TRUE(f.messages.isEmpty());
    }
    {
        // On candles the style changes the drawing in place.
        ToolbarFixture f(ChartSeriesType::Candle, 2);
        f.rules->ButtonClick(QStringLiteral("HLCandleWithVolume"));
        EXPECT_EQ(f.window->StockChart.PriceStyle, 5);
        EXPECT_EQ(f.window->StockChart.SeriesType(QStringLiteral("SBIN.close")), ChartSeriesType::Candle);
        // The candles were kept, so CandleType must be absent from the file and not merely
        // unchanged in value.
        EXPECT_FALSE(f.iniHas("CandleType"));
        EXPECT_FALSE(f.window->requests.ReqChartReLoading);
    }
    // Volume in the price panel, no volume series, no chart at all: refused, nothing stored.
    for (int panel : {0, -1, 99}) {
        // 99 is a marker and not a panel: that case has a proper volume panel 1 but hands the
        // rules no chart. 0 and -1 are passed on as they are.
        ToolbarFixture f(ChartSeriesType::Line, panel == 99 ? 1 : panel, panel != 99);
        // The folder is removed first, since otherwise its absence after the click would prove
        // nothing.
        QDir(f.temp.root().templateDir()).removeRecursively();
        // Known values make a stray write visible: an accepted click on a line chart would move
        // CandleType from 1 to 2.
        f.writeChartsIni("[CHART PROPERTIES]\nPriceStyle=0\nCandleType=1\n");
        f.rules->ButtonClick(QStringLiteral("CandleRetracementWithVolume"));
        ASSERT_EQ(f.messages.size(), 1) << panel;
        EXPECT_EQ(f.messages[0],
                  QStringLiteral("This feature does not support in this chart. Volume panel not found."));
        EXPECT_EQ(f.window->StockChart.PriceStyle, 0);
        EXPECT_EQ(f.readIni(K::PriceStyle), 0);
        EXPECT_EQ(f.readIni(K::CandleType), 1);
        EXPECT_FALSE(f.window->requests.ReqChartReLoading);
        // A refused click does not even make the template folder.
        EXPECT_FALSE(QDir(f.temp.root().templateDir()).exists()) << panel;
    }
}

TEST(ChartToolbarRules, AChartTypeChoiceIsStoredAndRenkoProKeepsItsBricks) {
    {
        // The robot trades the chart's entry: the chart refuses the rebuild (its cycle says so),
        // so the button, the chart's type and the stored default stay as they are.
        ToolbarFixture f;
        // The window and the button both start at type 1, so a change to 2 by the click would show
        // in either.
        f.window->look.ChartType = 1;
        f.rules->SetChartTypeButton(1);
        // Two entries are needed for index 1 to exist. The scrip's TradeManagerID of 1 then ties
        // the chart to that entry, which is in use with its robot trading.
        f.tradeManager.TradeManagerEntries.resize(2);
        f.tradeManager.TradeManagerEntries[1].InUse = true;
        f.tradeManager.TradeManagerEntries[1].RobotTradeOn = true;
        f.window->scrip.TradeManagerID = 1;
        f.rules->ButtonMenuClick(QStringLiteral("HeikinAshi"), QStringLiteral("ChartType"));
        EXPECT_EQ(f.rules->faces.chartType, 1);
        EXPECT_EQ(f.window->look.ChartType, 1);
        EXPECT_FALSE(f.iniHas("ChartType"));
        // The request flag is still raised although the type is refused, so this flag alone does
        // not mean that the chart type has changed.
        EXPECT_TRUE(f.window->requests.ReqChartReLoading);
    }
    {
        ToolbarFixture f;
        f.rules->ButtonMenuClick(QStringLiteral("HeikinAshi"), QStringLiteral("ChartType"));
        EXPECT_EQ(f.rules->faces.chartType, 2);
        // The tooltip after a choice differs from the one Load sets for the same type, which is
        // "Heikin-Ashi".
        EXPECT_EQ(f.rules->faces.chartTypeToolTip, QStringLiteral("Heikin-Ashi Candel"));
        EXPECT_EQ(f.readIni(K::ChartType), 2);
        EXPECT_EQ(f.window->look.ChartType, 2);
        EXPECT_TRUE(f.window->requests.ReqChartReLoading);
        EXPECT_TRUE(f.eventLog.lines.isEmpty());
        // An item of another list is ignored.
        f.rules->ButtonMenuClick(QStringLiteral("Renko"), QStringLiteral("Interval"));
        // The second argument names the button that owns the menu. "Renko" would be a valid chart
        // type, but it came from "Interval", so the stored 2 stays.
        EXPECT_EQ(f.readIni(K::ChartType), 2);
    }
    {
        ToolbarFixture f;
        // With strategy 4 on a chart of type 4, choosing HeikinAshiPro (type 3) ends at type 4
        // again. The 4 is still stored and a rebuild requested, and the reason goes to the event
        // log, not to the message callback.
        f.window->signal.ChartStrategyID = 4;
        f.window->look.ChartType = 4;
        f.rules->ButtonMenuClick(QStringLiteral("HeikinAshiPro"), QStringLiteral("ChartType"));
        EXPECT_EQ(f.rules->faces.chartType, 4);
        EXPECT_EQ(f.rules->faces.chartTypeToolTip, QStringLiteral("Renko Pro"));
        EXPECT_EQ(f.window->look.ChartType, 4);
        EXPECT_EQ(f.readIni(K::ChartType), 4);
        EXPECT_TRUE(f.window->requests.ReqChartReLoading);
        ASSERT_EQ(f.eventLog.lines.size(), 1);
        EXPECT_EQ(f.eventLog.lines[0],
                  QStringLiteral("Not allowed in Renko Strategy is designed by the unique 'brick' candlestick charts"));
    }
    {
        // Without an active chart the face and the file still change; no Renko check.
        ToolbarFixture f(ChartSeriesType::Candle, 1, false);
        f.rules->ButtonMenuClick(QStringLiteral("HeikinAshiPro"), QStringLiteral("ChartType"));
        // The same choice gave 4 in the block above, where the window's strategy could be read.
        EXPECT_EQ(f.rules->faces.chartType, 3);
        EXPECT_EQ(f.readIni(K::ChartType), 3);
    }
}

TEST(ChartToolbarRules, TogglesScrollingZoomingAndTheTemplateFolder) {
    // One fixture serves the whole test, so the clicks build on each other and their order
    // matters.
    ToolbarFixture f;
    // Removed so that the first click can be seen to make it again, unlike a refused volume style,
    // which leaves it missing.
    QDir(f.temp.root().templateDir()).removeRecursively();
    f.rules->ButtonClick(QStringLiteral("ScrollEndOfCandle"));
    EXPECT_EQ(f.rules->faces.scrollImage, 16);
    EXPECT_EQ(f.rules->faces.scrollToolTip, QStringLiteral("Not scroll automatically the chart to the end tick"));
    // The tag and the flag run opposite ways: tag "0" and a pressed button go with
    // StopScrollInEndOfCandle being true.
    EXPECT_EQ(f.rules->faces.scrollTag, QStringLiteral("0"));
    EXPECT_TRUE(f.rules->faces.scrollPressed);
    EXPECT_TRUE(f.window->editing.StopScrollInEndOfCandle);
    EXPECT_TRUE(QDir(f.temp.root().templateDir()).exists());
    // The second click must bring back the automatic scrolling. This tooltip has no space at its
    // end, while the one in the button table does.
    f.rules->ButtonClick(QStringLiteral("ScrollEndOfCandle"));
    EXPECT_EQ(f.rules->faces.scrollImage, 17);
    EXPECT_EQ(f.rules->faces.scrollToolTip, QStringLiteral("Scroll automatically the chart to the end tick"));
    EXPECT_FALSE(f.window->editing.StopScrollInEndOfCandle);

    f.rules->ButtonClick(QStringLiteral("ChartYSpace"));
    // The right-hand space switches between 100 and 10 pixels, so releasing the button does not
    // bring it down to 0.
    EXPECT_EQ(f.window->StockChart.RightDrawingSpacePixels, 100);
    EXPECT_EQ(f.rules->faces.ySpaceTag, QStringLiteral("1"));
    f.rules->ButtonClick(QStringLiteral("ChartYSpace"));
    EXPECT_EQ(f.window->StockChart.RightDrawingSpacePixels, 10);

    // "ScrollRecord" and "ZoomRecord" missing: 30 records.
    ZentorChartX& c = f.window->StockChart;
    // A view of 100 records, far enough from record 1 to move left by the full 30: 101 - 30 = 71
    // and 200 - 30 = 170, so its width is kept.
    c.setFirstVisibleRecord(101);
    c.setLastVisibleRecord(200);
    f.rules->ButtonClick(QStringLiteral("ChartMoveLeft"));
    EXPECT_EQ(c.FirstVisibleRecord(), 71);
    EXPECT_EQ(c.LastVisibleRecord(), 170);
    f.rules->ButtonClick(QStringLiteral("AllChart"));
    // The window's own copy of the first visible record has to follow the chart after a zoom.
    EXPECT_EQ(f.window->look.FirstVisibleRecord, c.FirstVisibleRecord());
    f.rules->ButtonClick(QStringLiteral("ShiftXYScale"));
    EXPECT_TRUE(f.window->editing.ShiftXYScale);
    // Switching the shift on also records a price range for the y axis, which must not be empty or
    // reversed.
    EXPECT_GT(f.window->editing.yaxMaxPrice, f.window->editing.yaxMinPrice);
    // A key no case names changes nothing.
    f.rules->ButtonClick(QStringLiteral("Nothing"));
    // The test does not clear this flag anywhere, so the check covers the clicks above as well as
    // the unknown key.
    EXPECT_FALSE(f.window->requests.ReqChartReLoading);
}

TEST(ChartToolbarRules, WithoutAChartThePriceDrawingsStillStoreAndTheTogglesStillFlip) {
    ToolbarFixture f(ChartSeriesType::Candle, 1, false);
    f.rules->ButtonClick(QStringLiteral("BarChart"));
    // The choice is stored even with no chart to apply it to, unlike a volume style, which is
    // refused in that state.
    EXPECT_EQ(f.readIni(K::CandleType), 2);
    EXPECT_EQ(f.readIni(K::PriceStyle), 0);
    f.rules->ButtonClick(QStringLiteral("ChartYSpace"));
    EXPECT_TRUE(f.rules->faces.ySpacePressed);
    // Nothing is checked for ZoomIn itself; the click just has to get through with a null chart.
    f.rules->ButtonClick(QStringLiteral("ZoomIn"));
    f.rules->ButtonClick(QStringLiteral("ShiftXYScale"));
    // The window still exists behind the null callback, so this shows that the rules did not touch
    // it by another way.
    EXPECT_FALSE(f.window->editing.ShiftXYScale);
}

TEST(ChartToolbarRules, ASettingThatCannotBeStoredIsSaid) {
    ToolbarFixture f;
    // The settings folder is a file: nothing can be written under it.
    QDir(f.temp.root().settingsDir()).removeRecursively();
    // A file of the same name stops the folder from being made again, so the write fails on any
    // platform.
    TempRoot::writeAll(f.temp.root().settingsDir(), "not a folder");
    f.rules->ButtonClick(QStringLiteral("BarChart"));
    // An ASSERT, because the next line reads the first entry and an empty list would have none.
    ASSERT_FALSE(f.eventLog.lines.isEmpty());
    EXPECT_TRUE(f.eventLog.lines[0].contains(QStringLiteral("\"CandleType\" could not be stored")));
}

TEST(StandardToolbarTable, EveryKeyHasItsActionAndSeparatorsNone) {
    const auto buttons = StandardToolbarTable::buttons();
    ASSERT_EQ(buttons.size(), 18u);
    EXPECT_EQ(StandardToolbarTable::actionOf(QStringLiteral("Spanmargin")), StandardAction::SpanMargin);
    // An action's name can differ from its key: "Chart" leads to MainChart.
    EXPECT_EQ(StandardToolbarTable::actionOf(QStringLiteral("Chart")), StandardAction::MainChart);
    EXPECT_EQ(StandardToolbarTable::actionOf(QStringLiteral("Groups")), StandardAction::Groups);
    // A separator's empty key yields no action, and neither does "groups", because the match is
    // case-sensitive.
    EXPECT_FALSE(StandardToolbarTable::actionOf(QString()));
    EXPECT_FALSE(StandardToolbarTable::actionOf(QStringLiteral("groups")));
    EXPECT_STREQ(buttons[16].toolTip, "Stock Future - Span Margin Details");
}

// ---------------------------------------------------------------- colour palette

TEST(ColourPalette, HitTestAndColourText) {
    // Cells of 12 pixels in 11 columns and 2 rows fill 132 by 24 pixels, numbered from 1 along
    // each row. For x = 131 and y = 23 the column is 10 and the row 1, so the index is 1 * 11 + 10
    // + 1 = 22. An x of 132 or a y of 24 is just outside and gives no index.
    EXPECT_EQ(ColourPalette::CellSize(140), 12);
    EXPECT_EQ(ColourPalette::IndexAt(0, 0, 12), 1);
    EXPECT_EQ(ColourPalette::IndexAt(131, 5, 12), 11);
    EXPECT_FALSE(ColourPalette::IndexAt(132, 5, 12));
    EXPECT_EQ(ColourPalette::IndexAt(131, 23, 12), 22);
    EXPECT_FALSE(ColourPalette::IndexAt(5, 24, 12));
    EXPECT_EQ(ColourPalette::GetPaletteColor(1), 0x000000u);
    EXPECT_EQ(ColourPalette::GetPaletteColor(16), 0x0FF0FFu);
    EXPECT_EQ(ColourPalette::GetPaletteColor(22), 0xFF6633u);
    // The text is padded to six hex digits, but a larger value is not cut: 0x1FF6633 keeps its
    // seventh digit.
    EXPECT_EQ(ColourPalette::ColorToHexText(255), QStringLiteral("&H0000FF"));
    EXPECT_EQ(ColourPalette::ColorToHexText(0x1FF6633), QStringLiteral("&H1FF6633"));
    EXPECT_EQ(ColourPalette::ColorFromHexText(QStringLiteral("&H0000FF")), 255u);
}

// Adds palette rules to the toolbar's chart. Load runs in the constructor, so a test has to write
// any settings it wants loaded before building the fixture's rules itself; here the selection
// starts from the missing-key default. `pens` keeps one entry for each colour passed to the pen
// callback.
struct PaletteFixture : ToolbarFixture {
    explicit PaletteFixture(bool withChart = true) : ToolbarFixture(ChartSeriesType::Candle, 1, withChart) {
        palette = std::make_unique<ColourPaletteRules>(ColourPaletteServices{
            temp.root(), eventLog, [this, withChart] { return withChart ? window.get() : nullptr; },
            [this](std::uint32_t colour) { pens.push_back(colour); }});
        palette->Load();
    }
    std::unique_ptr<ColourPaletteRules> palette;
    std::vector<std::uint32_t> pens;
};

TEST(ColourPaletteRules, APalettePickReachesTheChartTheFileAndThePen) {
    PaletteFixture f;
    EXPECT_EQ(f.palette->selectedColour, 0xFF0000u);  // "TrendLine" missing
    // Position (131, 5) is cell 11, whose colour is 0x0000FF. That one value must come out as text
    // in the box, as the chart's line colour, as 255 in the file and as a single pen call.
    EXPECT_TRUE(f.palette->PalettePick(131, 5, 12));
    EXPECT_EQ(f.palette->txtColour, QStringLiteral("&H0000FF"));
    EXPECT_EQ(f.window->StockChart.LineColor, 0x0000FFu);
    EXPECT_EQ(f.palette->selectedColour, 0x0000FFu);
    EXPECT_EQ(f.readIni(K::TrendLine), 255);
    EXPECT_EQ(f.pens, std::vector<std::uint32_t>{0x0000FFu});
    // One pixel further right there is no cell, so the pick reports false and the pen list stays
    // at one entry.
    EXPECT_FALSE(f.palette->PalettePick(132, 5, 12));
    EXPECT_EQ(f.pens.size(), 1u);

    // Without a chart the pick still reaches the box, the file and the pen.
    PaletteFixture none(false);
    EXPECT_TRUE(none.palette->PalettePick(0, 0, 12));
    // Cell 1 is black, so the number read back is 0.
    EXPECT_EQ(none.readIni(K::TrendLine), 0);
    EXPECT_EQ(none.pens.size(), 1u);
}

TEST(ColourPaletteRules, ADialogPickSkipsTheChartBackgroundACancelAndAMissingChart) {
    PaletteFixture f;
    // A background unlike the selected colour, so that the refusals below have separate causes.
    f.window->StockChart.appearance.backColor = 0x101010;
    EXPECT_FALSE(f.palette->DialogPick(std::nullopt));
    EXPECT_FALSE(f.palette->DialogPick(0x101010));
    EXPECT_FALSE(f.palette->DialogPick(0xFF0000));  // the colour already selected
    // Checked after all three refusals and before the accepted pick, so that none of them can have
    // reached the pen.
    EXPECT_TRUE(f.pens.empty());
    EXPECT_TRUE(f.palette->DialogPick(0x00AA00));
    EXPECT_EQ(f.palette->selectedColour, 0x00AA00u);
    EXPECT_EQ(f.window->StockChart.LineColor, 0x00AA00u);
    EXPECT_EQ(f.readIni(K::TrendLine), 0x00AA00);

    PaletteFixture none(false);
    // A dialog pick needs a chart, whereas a palette pick without one goes through. The selection
    // therefore keeps the default from Load.
    EXPECT_FALSE(none.palette->DialogPick(0x00AA00));
    EXPECT_EQ(none.palette->selectedColour, 0xFF0000u);
}

}  // namespace
}  // namespace zentor
