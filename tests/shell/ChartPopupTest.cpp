// A real right-click on a chart inside the main window pops the chart's context menu up; right of
// the last bar it opens the grid-line dialog; a release the chart never hears still ends the held
// button; the Settings menu's "&Charts" opens the chart options. Every save dialog of the chart and
// the event log adds the chosen filter's extension to a name that has none.

#include "chart/forms/ChartColourPicker.h"
#include "chart/forms/ChartCycle.h"
#include "chart/forms/ChartDesk.h"
#include "chart/forms/ChartFileDialog.h"
#include "chart/forms/FrmChart.h"
#include "chart/forms/FrmGridNotes.h"
#include "chart/forms/FrmSettingsChart.h"
#include "chart/view/ChartView.h"
#include "chart/window/ChartWindow.h"
#include "settings_store/RobotSettingsForm.h"
#include "settings_store/windows/FrmSettingsRobotic.h"
#include "shell/AccountServices.h"
#include "shell/FrmMessageEvents.h"
#include "shell/MDIMain.h"
#include "shell/MainMenu.h"
#include "shell/program/Program.h"
#include "tests/shell/ProgramFixture.h"
#include "tests/support/ClockPump.h"
#include "tests/support/TempRoot.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zentor;

namespace {

struct PopupFixture : test::ProgramFixture {
    std::unique_ptr<MDIMain> main;
    FrmChart* form = nullptr;

    PopupFixture() {
        main = std::make_unique<MDIMain>(*program);
        main->resize(1200, 800);
        main->show();
        main->menu().action("mnuChart")->trigger();
        form = main->chartDesk().ActiveChartForm();
        if (!form) return;
        // A chart of 100 bars of NIFTY, all in view.
        ChartWindow& w = form->chartWindow();
        w.scrip.COMP = QStringLiteral("NIFTY");
        ZentorChartX& c = w.StockChart;
        c.Symbol = QStringLiteral("NIFTY");
        const int panel = c.PanelCount() > 0 ? 0 : c.AddChartPanel();
        for (const char* s : {"NIFTY.open", "NIFTY.high", "NIFTY.low", "NIFTY.close"})
            c.AddSeries(QLatin1String(s), ChartSeriesType::Line, panel);
        for (int i = 1; i <= 100; ++i) {
            const double date = ZentorChartX::JDateFromParts(2026, 12, 14, 9, 15 + i % 45, 0) + i / 1440.0;
            c.AppendValue(QStringLiteral("NIFTY.open"), date, 100 + i);
            c.AppendValue(QStringLiteral("NIFTY.high"), date, 103 + i);
            c.AppendValue(QStringLiteral("NIFTY.low"), date, 99 + i);
            c.AppendValue(QStringLiteral("NIFTY.close"), date, 101 + i);
        }
        c.setSeriesType(QStringLiteral("NIFTY.close"), ChartSeriesType::Candle);
        // The window's handlers join it on its first cycle; here at once.
        main->chartCycle().liveOf(form);
        QCoreApplication::processEvents();
    }
    ChartView* view() const { return form->StockChart(); }
};

// A folder of the data root.
QString folderOf(const PopupFixture& f, const char* name) { return f.root.path(QStringLiteral("\\") + QLatin1String(name)); }

// Answers the next save dialog as a trader does: the filter chosen from the list (from 1) and a name
// typed without a folder, then Save.
void typeIntoNextSaveDialog(const QString& name, int filter) {
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        dialog->selectNameFilter(dialog->nameFilters().at(filter - 1));
        dialog->selectFile(name);
        static_cast<QDialog*>(dialog)->accept();
    });
}

}  // namespace

TEST(ChartPopup, ARightClickOverTheBarsPopsTheContextMenuUp) {
    PopupFixture f;
    ASSERT_NE(f.form, nullptr);
    ChartView* view = f.view();
    ASSERT_GT(view->width(), 100);
    f.form->chartWindow().StockChart.ZoomToRange(1, 100);
    view->update();

    QMenu* menu = f.form->mnuGetMenu();
    bool popped = false;
    bool heldWhileOpen = false;
    QTimer::singleShot(50, [&] {
        popped = QApplication::activePopupWidget() == menu && menu->isVisible();
        heldWhileOpen = f.form->chartWindow().editing.MouseButtonDown;
        // The main window with the menu open over the chart, kept beside the test.
        QPixmap shot = f.main->grab();
        {
            QPainter p(&shot);
            const QPoint chartAt = f.form->isVisible() ? f.main->mapFromGlobal(f.form->mapToGlobal(QPoint(0, 0)))
                                                       : QPoint(0, f.main->menuBar()->height());
            p.drawPixmap(chartAt, f.form->grab());
            p.drawPixmap(f.main->mapFromGlobal(menu->pos()), menu->grab());
        }
        shot.save(QCoreApplication::applicationDirPath() + QStringLiteral("/chart-context-menu.png"));
        menu->close();
    });
    const QPoint overTheBars(view->width() / 3, view->height() / 2);
    QTest::mouseClick(view, Qt::RightButton, Qt::NoModifier, overTheBars);
    EXPECT_TRUE(popped);
    EXPECT_TRUE(heldWhileOpen);  // no live tick while the menu is open
    EXPECT_FALSE(f.form->chartWindow().editing.MouseButtonDown);
    const int record = f.form->chartWindow().editing.MouseRecord;
    EXPECT_GE(record, 1);
    EXPECT_LE(record, 100);
}

TEST(ChartPopup, ARightClickBeyondTheLastBarOpensTheGridLineDialog) {
    PopupFixture f;
    ASSERT_NE(f.form, nullptr);
    ChartView* view = f.view();
    f.form->chartWindow().StockChart.ZoomToRange(1, 200);  // room right of the bars
    QTest::mouseClick(view, Qt::RightButton, Qt::NoModifier, QPoint(view->width() * 8 / 10, view->height() / 2));
    EXPECT_GT(f.form->chartWindow().editing.MouseRecord, 101);
    auto* dialog = f.form->findChild<FrmGridNotes*>(QStringLiteral("FrmGridNotes"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Grid Properties"));
    EXPECT_FALSE(f.form->chartWindow().editing.MouseButtonDown);
    dialog->cmdCancel_Click();
}

TEST(ChartPopup, AReleaseElsewhereEndsTheHeldButton) {
    PopupFixture f;
    ASSERT_NE(f.form, nullptr);
    ChartView* view = f.view();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_TRUE(f.form->chartWindow().editing.MouseButtonDown);
    // The release lands on another widget of the program.
    QTest::mouseRelease(f.main->menuBar(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(f.form->chartWindow().editing.MouseButtonDown);

    // A release outside the program: the pointer comes back with no button held.
    QTest::mousePress(view, Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_TRUE(f.form->chartWindow().editing.MouseButtonDown);
    QMouseEvent back(QEvent::MouseMove, QPointF(30, 30), view->mapToGlobal(QPointF(30, 30)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &back);
    EXPECT_FALSE(f.form->chartWindow().editing.MouseButtonDown);
}

TEST(ChartPopup, SavedChartOptionsGiveTheTradingSettingsTheirLastPriceLine) {
    PopupFixture f;
    FrmSettingsChart& options = f.main->ChartOptions();
    options.list(QStringLiteral("cboLTPLineType"))->setCurrentIndex(2);
    options.picker(QStringLiteral("cPickerLTP"))->setColor(255);
    ASSERT_TRUE(options.SaveChartSettings());
    const RobotSettingsForm& form = f.main->account().robotForm();
    EXPECT_EQ(form.cboLTPLineType.listIndex(), 2);
    EXPECT_EQ(form.cPickerLTP.color(), 255);
}

TEST(ChartPopup, ClosingTheTradingSettingsEndsTheActiveChartsEditing) {
    PopupFixture f;
    ASSERT_NE(f.form, nullptr);
    f.form->chartWindow().editing.UserEditing = true;
    FrmSettingsRobotic& settings = f.main->SettingsRobotic();
    settings.ShowSettings();
    settings.close();  // the close box
    EXPECT_FALSE(f.form->chartWindow().editing.UserEditing);
}

TEST(ChartPopup, TheChartsSettingsItemOpensTheChartOptionsOnTheirFirstTab) {
    PopupFixture f;
    QAction* item = f.main->menu().members("mnuSettings").value(0);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    auto* dialog = f.main->findChild<FrmSettingsChart*>(QStringLiteral("FrmSettingsChart"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->tbsSettings()->currentIndex(), 0);
    dialog->tbsSettings()->setCurrentIndex(1);
    dialog->CmdOk_Click();
    // The charts' own "Chart &Settings" reaches the same dialog through the desk.
    ASSERT_TRUE(static_cast<bool>(f.main->chartDesk().shell().showChartOptions));
    f.main->chartDesk().shell().showChartOptions();
    EXPECT_EQ(f.main->findChildren<FrmSettingsChart*>().size(), 1);
    EXPECT_EQ(dialog->tbsSettings()->currentIndex(), 0);
    dialog->CmdOk_Click();
}

TEST(ChartPopup, EverySaveDialogGivesANameWithoutExtensionTheChosenFiltersOne) {
    PopupFixture f;
    std::vector<QString> opened;
    f.main->shellOpen = [&](const QString& path) { opened.push_back(path); };
    ASSERT_NE(f.form, nullptr);

    // "Save Template" as "T1": "Load Template" lists it and "Remove Template" offers it.
    typeIntoNextSaveDialog(QStringLiteral("T1"), 1);
    f.form->menu().action(QStringLiteral("mnuSaveTemplate"))->trigger();
    EXPECT_TRUE(QFile::exists(folderOf(f, "Template") + QStringLiteral("/T1.zvp")))
        << QDir(folderOf(f, "Template")).entryList().join(u',').toStdString();
    f.form->commands().FillTemplateMenus();
    ASSERT_NE(f.form->menu().action(QStringLiteral("mnuTemplateList"), 1), nullptr);
    EXPECT_EQ(f.form->menu().action(QStringLiteral("mnuTemplateList"), 1)->text(), QStringLiteral("T1"));
    EXPECT_NE(f.form->menu().action(QStringLiteral("mnuRemoveTemplates"), 1), nullptr);

    // "Save Chart" on the picture filter: a GIF named so; the chart-file filter: a chart file.
    typeIntoNextSaveDialog(QStringLiteral("pic"), 1);
    f.form->menu().action(QStringLiteral("mnuImportExports"), 0)->trigger();
    QFile gif(folderOf(f, "Chart") + QStringLiteral("/pic.Gif"));
    ASSERT_TRUE(gif.open(QIODevice::ReadOnly)) << QDir(folderOf(f, "Chart")).entryList().join(u',').toStdString();
    EXPECT_TRUE(gif.read(4) == "GIF8");
    typeIntoNextSaveDialog(QStringLiteral("layout"), 2);
    f.form->menu().action(QStringLiteral("mnuImportExports"), 0)->trigger();
    EXPECT_TRUE(QFile::exists(folderOf(f, "Chart") + QStringLiteral("/layout.zvc")));

    // "Export Data": the CSV filter writes ".csv", the text filter ".txt"; a name that has an
    // extension keeps it.
    typeIntoNextSaveDialog(QStringLiteral("bars"), 1);
    f.form->menu().action(QStringLiteral("mnuExpTickData"))->trigger();
    typeIntoNextSaveDialog(QStringLiteral("bars"), 2);
    f.form->menu().action(QStringLiteral("mnuExpTickData"))->trigger();
    typeIntoNextSaveDialog(QStringLiteral("bars.dat"), 1);
    f.form->menu().action(QStringLiteral("mnuExpTickData"))->trigger();
    const QStringList exported = QDir(folderOf(f, "ExportData")).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(exported, (QStringList{QStringLiteral("bars.csv"), QStringLiteral("bars.dat"), QStringLiteral("bars.txt")}));

    // The event log's "Save Report": a CSV report that the desktop opens as one.
    auto* events = f.main->findChild<FrmMessageEvents*>();
    ASSERT_NE(events, nullptr);
    events->LogEvent(QStringLiteral("Order placed"), 0);
    typeIntoNextSaveDialog(QStringLiteral("events"), 1);
    events->popupMenu()->findChild<QAction*>(QStringLiteral("mnuSaveReport"))->trigger();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].endsWith(QStringLiteral("events.csv"))) << opened[0].toStdString();
    EXPECT_TRUE(QFile::exists(opened[0]));
}

TEST(ChartPopup, TheSavedExtensionComesFromTheChosenFiltersFirstPattern) {
    const QString filter = QStringLiteral("Microsoft Excel CSV(*.csv)|*.csv|Web page|*.htm;*.html|All|*.*");
    struct Case {
        const char* name;
        int filterIndex;
        const char* expected;
    };
    for (const Case& c : std::vector<Case>{{"r", 1, "r.csv"},
                                           {"r", 2, "r.htm"},
                                           {"r", 3, "r"},
                                           {"r", 4, "r"},
                                           {"r.txt", 1, "r.txt"},
                                           {"/data/v1.2/r", 1, "/data/v1.2/r.csv"},
                                           {"", 1, ""}}) {
        EXPECT_EQ(WithFilterExtension(QLatin1String(c.name), filter, c.filterIndex), QLatin1String(c.expected))
            << c.name << " " << c.filterIndex;
    }
}
