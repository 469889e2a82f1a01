/*
 * Exercises the chart's toolbars and the indicator picker as live widgets over one shared world: a
 * chart of sixty candles, a master database and a trade-manager list. Clicks and key strokes go in
 * at the widgets; the results are read from the chart model, the settings file, the database and
 * the texts that the callbacks collect. Windows that work on the chart reach it through a function
 * that returns the active window. The fixture must be built before the windows and outlive them,
 * since the callbacks write into it.
 */
#include "base/MasterSchema.h"
#include "chart/forms/FrmIndicators.h"
#include "chart/forms/FrmToolbarChart.h"
#include "chart/forms/FrmToolbarColors.h"
#include "chart/forms/FrmToolbarStandard.h"
#include "chart/view/ChartView.h"
#include "chart/window/ChartSettings.h"
#include "platform/db/Database.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/FlexGridModel.h"
#include "tests/chart/window/ChartWindowFixture.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

namespace zentor {
namespace {

using test::ChartWindowFixture;

// A chart window of "SBIN" with sixty candles, a volume panel and its master database.
struct ToolbarWindowsFixture : ChartWindowFixture {
    ToolbarWindowsFixture() {
        ZentorChartX& c = window->StockChart;
        c.Symbol = QStringLiteral("SBIN");
        window->scrip.COMP = QStringLiteral("SBIN");
        // The four price series share the first panel and volume gets a second one. Later tests
        // rely on this: a moving average is expected on panel 0, and the style button raises no
        // message because a volume panel exists.
        const int price = c.AddChartPanel();
        for (const char* s : {".open", ".high", ".low", ".close"})
            c.AddSeries(QStringLiteral("SBIN") + QLatin1String(s), ChartSeriesType::Line, price);
        c.AddSeries(QStringLiteral("SBIN.volume"), ChartSeriesType::Volume, c.AddChartPanel());
        const double start = ZentorChartX::JDateFromParts(2023, 12, 15, 9, 15, 0);
        for (int r = 0; r < 60; ++r) {
            // Julian dates count in days, so a five-minute step is 5/1440. Row 59 falls 295
            // minutes after 09:15, at 14:10.
            const double d = start + r * 5 / 1440.0;
            const double mid = 600 + 20 * std::sin(r / 6.0);
            c.AppendValue(QStringLiteral("SBIN.open"), d, mid - 2);
            c.AppendValue(QStringLiteral("SBIN.high"), d, mid + 5);
            c.AppendValue(QStringLiteral("SBIN.low"), d, mid - 5);
            // Odd rows close 5 above their open, even rows 1 below it, so rising and falling
            // candles alternate.
            c.AppendValue(QStringLiteral("SBIN.close"), d, mid + (r % 2 ? 3 : -3));
            c.AppendValue(QStringLiteral("SBIN.volume"), d, 1000 + 50 * r);
        }
        // EXPECT rather than ASSERT: the fatal form returns from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(masterDB.open(temp.path(QStringLiteral("Data/VostanMaster.mdb")), db::OpenMode::CreateIfMissing));
        EXPECT_TRUE(MasterSchema::ensure(masterDB));
        tradeManager.TradeManagerEntries.resize(2);
        window->scrip.TradeManagerID = 1;
    }
    // The window is looked up at each call, not when the function is made. The returned function
    // holds a pointer to this fixture and must not outlive it.
    std::function<ChartWindow*()> active() {
        return [this] { return window.get(); };
    }

    db::Database masterDB;
    QStringList messages;
    std::vector<bool> checks;
};

TEST(FrmToolbarChart, ButtonsCarryTheirKeysAndShowTheFacesOfTheRules) {
    ToolbarWindowsFixture f;
    FrmToolbarChart toolbar(ChartToolbarWindowServices{
        ChartToolbarServices{f.temp.root(), f.eventLog, f.active(), [&](const QString& t) { f.messages << t; }},
        [&](bool checked) { f.checks.push_back(checked); }});
    EXPECT_EQ(toolbar.button(1)->property("Key").toString(), QStringLiteral("ChartType"));
    EXPECT_EQ(toolbar.button(1)->property("Tag").toString(), QStringLiteral("1"));
    EXPECT_TRUE(toolbar.button(2)->isSeparator());
    EXPECT_EQ(toolbar.button(20)->property("Key").toString(), QStringLiteral("ShiftXYScale"));

    toolbar.button(3)->trigger();  // "CandleChart" on a line chart: a rebuild
    EXPECT_TRUE(f.window->requests.ReqChartReLoading);
    EXPECT_EQ(f.window->StockChart.SeriesType(QStringLiteral("SBIN.close")), ChartSeriesType::Candle);

    toolbar.buttonMenuItem(QStringLiteral("Renko"))->trigger();
    EXPECT_EQ(toolbar.button(1)->property("Tag").toString(), QStringLiteral("4"));
    EXPECT_EQ(toolbar.button(1)->toolTip(), QStringLiteral("Renko Pro"));

    toolbar.button(18)->trigger();
    EXPECT_TRUE(toolbar.button(18)->isChecked());
    EXPECT_EQ(toolbar.button(18)->toolTip(), QStringLiteral("Not scroll automatically the chart to the end tick"));
    toolbar.button(18)->trigger();
    EXPECT_FALSE(toolbar.button(18)->isChecked());

    // The volume panel exists: no message; the style is kept in the file.
    toolbar.button(6)->trigger();
    EXPECT_TRUE(f.messages.isEmpty());
    // Read through a new ChartsIni on the same root, so the 7 comes from the file and not from the
    // toolbar's own state.
    EXPECT_EQ(ChartsIni(f.temp.root()).readInt(ChartsIniKey::PriceStyle), 7);

    toolbar.SetChartTypeButton(2);
    EXPECT_EQ(toolbar.button(1)->toolTip(), QStringLiteral("Heikin-Ashi Candel"));
    toolbar.FDPane1_OnShown();
    toolbar.FDPane1_OnHidden();
    EXPECT_EQ(f.checks, (std::vector<bool>{true, false}));
}

TEST(FrmToolbarStandard, AButtonIsGreyedUntilItsHookIsSet) {
    FrmToolbarStandard toolbar;
    // Positions count from 1 and include the separators, which are left out of the check.
    for (int position = 1; position <= 18; ++position) {
        QAction* b = toolbar.button(position);
        if (!b->isSeparator()) {
            EXPECT_FALSE(b->isEnabled()) << position;
        }
    }
    QStringList calls;
    toolbar.setAction(StandardAction::MarketSummary, [&] { calls << QStringLiteral("summary"); });
    toolbar.setAction(StandardAction::NewChart, [&] { calls << QStringLiteral("new"); });
    EXPECT_TRUE(toolbar.buttonByKey(QStringLiteral("Market_Summary"))->isEnabled());
    EXPECT_FALSE(toolbar.buttonByKey(QStringLiteral("Stock_Filters"))->isEnabled());
    toolbar.buttonByKey(QStringLiteral("Market_Summary"))->trigger();
    toolbar.button(1)->trigger();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("summary"), QStringLiteral("new")}));
    EXPECT_EQ(toolbar.button(17)->toolTip(), QStringLiteral("Stock Future - Span Margin Details"));
    // Emptying a hook greys the button again.
    toolbar.setAction(StandardAction::MarketSummary, {});
    EXPECT_FALSE(toolbar.buttonByKey(QStringLiteral("Market_Summary"))->isEnabled());
}

TEST(FrmToolbarColors, APaletteClickAndTheColourDialogPickTheLineColour) {
    ToolbarWindowsFixture f;
    std::vector<std::uint32_t> pens;
    std::optional<std::uint32_t> dialogAnswer = 0x00AA00;
    FrmToolbarColors toolbar(ColorsToolbarServices{
        ColourPaletteServices{f.temp.root(), f.eventLog, f.active(), [&](std::uint32_t c) { pens.push_back(c); }},
        [&](std::uint32_t) { return dialogAnswer; }, {}});
    EXPECT_EQ(toolbar.cellSize(), 12);
    EXPECT_EQ(toolbar.SelectedColour(), 0xFF0000u);
    QTest::mouseClick(toolbar.picStandard(), Qt::LeftButton, {}, QPoint(131, 5));
    EXPECT_EQ(toolbar.txtColour()->text(), QStringLiteral("&H0000FF"));
    // Colour numbers carry red in the lowest byte and blue in the highest of three, so 0x0000FF is
    // QColor(255, 0, 0). Reading them as RRGGBB would swap red and blue.
    EXPECT_EQ(toolbar.picStandardSelectCol()->palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_EQ(f.window->StockChart.LineColor, 0x0000FFu);
    // A click on the swatch of the selected colour asks the dialog callback; its answer 0x00AA00
    // becomes the selection and goes to the pen callback like a palette pick.
    QTest::mouseClick(toolbar.picStandardSelectCol(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(toolbar.SelectedColour(), 0x00AA00u);
    EXPECT_EQ(pens, (std::vector<std::uint32_t>{0x0000FFu, 0x00AA00u}));
    // The drawing-tools toolbar's pen colour shows here too.
    toolbar.SetSelectedColour(0x123456);
    EXPECT_EQ(toolbar.SelectedColour(), 0x123456u);
}

// Adds the picker to the chart world. The base is built first and destroyed last, so the database
// is open and has its schema before the picker is created, and is still there when the picker
// goes. All three callbacks write into one message list, two of them as "title: text" and the
// third with the bare text.
struct PickerWindowFixture : ToolbarWindowsFixture {
    PickerWindowFixture()
        : picker(IndicatorPickerServices{masterDB, tradeManager, temp.root(), active(),
                                         [this](const QString& text, const QString& title) {
                                             messages << title + QStringLiteral(": ") + text;
                                         },
                                         [this](const QString& text, const QString& title) {
                                             messages << title + QStringLiteral(": ") + text;
                                         },
                                         [this](const QString& text) { messages << text; }}) {}
    // Makes row `name` of grid `index` current; false when the grid lacks it.
    bool select(int index, const QString& name) {
        grid::FlexGrid* g = picker.FlxIndicator(index);
        // Column 1 holds the study name. Making the cell current stands for the user's choice; the
        // row is searched by name, so the tests do not depend on the order of the studies.
        for (int r = 0; r < g->gridModel().rowCount(); ++r)
            if (g->gridModel().text(r, 1) == name) {
                g->setCurrentCell(r, 1);
                return true;
            }
        return false;
    }
    FrmIndicators picker;
};

TEST(FrmIndicators, ShowsEditsAndSavesTheDescriptionOfTheChosenStudy) {
    PickerWindowFixture f;
    EXPECT_TRUE(f.picker.txtDescription()->toPlainText().startsWith(QStringLiteral("Introduction:")));
    f.picker.lblEdit_Click();
    ASSERT_EQ(f.messages.size(), 1);
    EXPECT_EQ(f.messages[0], QStringLiteral("Unable to Edit!: The indicators not selected, unable to edit!"));

    ASSERT_TRUE(f.select(1, QStringLiteral("Williams %R")));
    EXPECT_EQ(f.picker.txtPanelType()->text(), QStringLiteral("Lower"));
    EXPECT_FALSE(f.picker.txtDescription()->toPlainText().isEmpty());
    // The ampersand of "&Edit" marks the access key and is not drawn.
    QLabel shown(QStringLiteral("Edit"));
    shown.setFont(f.picker.lblEdit()->font());
    EXPECT_EQ(f.picker.lblEdit()->sizeHint().width(), shown.sizeHint().width());
    // Typing is discarded while the label reads "&Edit".
    const QString before = f.picker.txtDescription()->toPlainText();
    QTest::keyClicks(f.picker.txtDescription(), QStringLiteral("xyz"));
    EXPECT_EQ(f.picker.txtDescription()->toPlainText(), before);

    // The same label drives both steps: the first click opens the text for editing and turns the
    // label to "&Save", the next one saves and turns it back. The grid is disabled in between, so
    // the chosen study cannot change under the text being edited.
    f.picker.lblEdit_Click();
    EXPECT_EQ(f.picker.lblEdit()->text(), QStringLiteral("&Save"));
    EXPECT_FALSE(f.picker.FlxIndicator(0)->isEnabled());
    f.picker.txtDescription()->setPlainText(QStringLiteral("The trader's own note."));
    f.picker.lblEdit_Click();
    EXPECT_EQ(f.picker.lblEdit()->text(), QStringLiteral("&Edit"));
    EXPECT_TRUE(f.picker.FlxIndicator(0)->isEnabled());
    EXPECT_EQ(f.messages.last(), QStringLiteral("Update!: Williams %R Description to Update Successful!"));
    // Asks the table itself, so a success message without a stored text would fail here.
    EXPECT_EQ(f.masterDB.scalar(QStringLiteral("SELECT Description FROM Indicator WHERE Indicator = ?"),
                                {QStringLiteral("Williams %R")})
                  .toString(),
              QStringLiteral("The trader's own note."));

    // A study removed from the table meanwhile is not reported as saved.
    f.picker.lblEdit_Click();
    // The row goes while editing is under way, so the save finds nothing to update. The picker has
    // to notice this itself, since an UPDATE that matches no row is no error in SQL.
    ASSERT_TRUE(f.masterDB.exec(QStringLiteral("DELETE FROM Indicator WHERE Indicator = ?"), {QStringLiteral("Williams %R")}));
    f.picker.lblEdit_Click();
    EXPECT_TRUE(f.messages.last().startsWith(QStringLiteral("Unable to Save!")));
}

TEST(FrmIndicators, AddsTheCurrentStudyAndRefusesWhileAPositionIsOpen) {
    PickerWindowFixture f;
    ASSERT_TRUE(f.select(0, QStringLiteral("Simple Moving Average")));
    // Two clicks must give two studies. The second gets its own series name with " 2" at the end,
    // which keeps it apart from the first.
    f.picker.CmdAddIndicator(0)->click();
    f.picker.CmdAddIndicator(0)->click();
    EXPECT_EQ(f.window->StockChart.GetIndicatorCountByType(0), 2);
    EXPECT_EQ(f.window->StockChart.GetPanelBySeriesName(QStringLiteral("Simple Moving Average 2")), 0);

    // A short position has to block as a long one does, so a check for quantities above zero would
    // not do. The count stays at 2.
    f.tradeManager.TradeManagerEntries[1].NetQty = -25;  // short
    f.picker.CmdAddIndicator(0)->click();
    EXPECT_EQ(f.window->StockChart.GetIndicatorCountByType(0), 2);
    ASSERT_FALSE(f.messages.isEmpty());
    EXPECT_TRUE(f.messages.last().contains(QLatin1String(IndicatorPicker::kRefusedText)));

    // "&Ok" refreshes the chart, ends its editing and writes no template under the position.
    f.picker.show();
    f.window->editing.UserEditing = true;
    f.picker.CmdOk()->click();
    EXPECT_FALSE(f.picker.isVisible());
    EXPECT_TRUE(f.window->requests.ReqChartRefresh);
    EXPECT_FALSE(f.window->editing.UserEditing);
    EXPECT_FALSE(QFile::exists(f.temp.root().templateDir() + QStringLiteral("/Template.zvt")));
}

// A chart with the three toolbars docked around it and a few lines drawn: the picture is kept
// beside the test program as "chart_toolbars.png" for a look by eye.
TEST(ChartToolbarsDocked, AChartWithItsToolbarsAndLines) {
    ToolbarWindowsFixture f;
    QMainWindow main;
    main.resize(1000, 560);
    // The window takes ownership of the view, so it is not deleted here. The view works on the
    // chart held by f, and main, declared after f, is destroyed first.
    ChartView* view = new ChartView(f.window->StockChart);
    main.setCentralWidget(view);
    auto dock = [&](QWidget* w, Qt::DockWidgetArea area) {
        auto* d = new QDockWidget(w->windowTitle(), &main);
        d->setObjectName(w->objectName());
        d->setWidget(w);
        main.addDockWidget(area, d);
    };
    auto* standard = new FrmToolbarStandard();
    // An empty hook is enough to enable the button, so the picture shows it beside greyed ones.
    standard->setAction(StandardAction::NewChart, [] {});
    dock(standard, Qt::TopDockWidgetArea);
    dock(new FrmToolbarChart(ChartToolbarWindowServices{
             ChartToolbarServices{f.temp.root(), f.eventLog, f.active(), {}}, {}}),
         Qt::TopDockWidgetArea);
    dock(new FrmToolbarColors(ColorsToolbarServices{
             ColourPaletteServices{f.temp.root(), f.eventLog, f.active(), {}}, {}, {}}),
         Qt::TopDockWidgetArea);
    ZentorChartX& c = f.window->StockChart;
    // The pen colour is set before each line: blue for the first, red for the second, as red sits
    // in the lowest byte.
    c.LineColor = 0xFF0000;
    c.AddLineObject(0, 585, 5, 618, 40, QStringLiteral("Trend 1"));
    c.LineColor = 0x0000FF;
    c.AddLineObject(0, 620, 10, 620, 55, QStringLiteral("Horizontal 1"));
    c.Update();
    main.show();
    const QImage picture = main.grab().toImage();
    EXPECT_FALSE(picture.isNull());
    picture.save(QDir::current().filePath(QStringLiteral("chart_toolbars.png")));
    // The window is 1000 wide, and the toolbars must leave the chart more than half of it.
    EXPECT_GT(view->width(), 500);
}

}  // namespace
}  // namespace zentor
