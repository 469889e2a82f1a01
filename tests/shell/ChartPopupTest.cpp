// A real right-click on a chart inside the main window pops the chart's context menu up; right of
// the last bar it opens the grid-line dialog, whose pickers' "More Colors..." keeps it open; a
// release the chart never hears still ends the held button; the Settings menu's "&Charts" opens
// the chart options; the last-price line's default; a template of another scrip keeps this scrip's
// drawings; "&Full Screen" gives the chart the screen and takes it back. Every save dialog of the
// chart and the event log adds the chosen filter's extension to a name that has none.

#include "chart/control/ChartFiles.h"
#include "chart/forms/ChartColourPicker.h"
#include "chart/forms/ChartCycle.h"
#include "chart/forms/ChartDesk.h"
#include "chart/forms/ChartFileDialog.h"
#include "chart/forms/FrmChart.h"
#include "chart/forms/FrmGridNotes.h"
#include "chart/forms/FrmSettingsChart.h"
#include "chart/view/ChartView.h"
#include "chart/window/ChartSettings.h"
#include "chart/window/ChartWindow.h"
#include "chart/window/GridNotes.h"
#include "components/controls/colorpicker/frmColorPalette.h"
#include "program/Program.h"
#include "settings_store/RobotSettingsForm.h"
#include "settings_store/windows/FrmSettingsRobotic.h"
#include "shell/AccountServices.h"
#include "shell/FrmMessageEvents.h"
#include "shell/MDIMain.h"
#include "shell/MainMenu.h"
#include "tests/shell/MainChartFixture.h"
#include "tests/shell/ProgramFixture.h"
#include "tests/support/ClockPump.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTimer>

using namespace zentor;

namespace {

// A chart of 100 bars of NIFTY, all in view, its close drawn as candles.
struct PopupFixture : test::MainChartFixture {
    PopupFixture() : MainChartFixture(ChartSeriesType::Line) {
        if (!form) return;
        ZentorChartX& c = chart();
        for (int i = 1; i <= 100; ++i) {
            const double date = ZentorChartX::JDateFromParts(2026, 12, 14, 9, 15 + i % 45, 0) + i / 1440.0;
            c.AppendValue(QStringLiteral("NIFTY.open"), date, 100 + i);
            c.AppendValue(QStringLiteral("NIFTY.high"), date, 103 + i);
            c.AppendValue(QStringLiteral("NIFTY.low"), date, 99 + i);
            c.AppendValue(QStringLiteral("NIFTY.close"), date, 101 + i);
        }
        c.setSeriesType(QStringLiteral("NIFTY.close"), ChartSeriesType::Candle);
        join();
    }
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

// Answers the next open dialog with a name typed as the trader types it; a message box the dialog
// itself raises (Qt's "File not found") is noted in `refusals` and closed, and the dialog is then
// cancelled.
void typeIntoNextOpenDialog(const QString& name, QStringList* refusals) {
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
        dialog->selectFile(name);
        QTimer::singleShot(0, [=] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                *refusals << box->text();
                box->close();
            }
        });
        static_cast<QDialog*>(dialog)->accept();
        if (dialog->isVisible()) dialog->reject();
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

// "OK" hides the chart options; opened again they do not still say how the last apply went.
TEST(ChartPopup, TheChartOptionsOpenAgainWithoutTheLastApplysMessage) {
    PopupFixture f;
    QAction* item = f.main->menu().members("mnuSettings").value(0);
    ASSERT_NE(item, nullptr);
    item->trigger();
    auto* dialog = f.main->findChild<FrmSettingsChart*>(QStringLiteral("FrmSettingsChart"));
    ASSERT_NE(dialog, nullptr);
    auto* message = dialog->findChild<QLabel*>(QStringLiteral("LblMessage"));
    ASSERT_NE(message, nullptr);
    dialog->CmdChartApply_Click();
    ASSERT_EQ(message->text(), QStringLiteral("Update successfully"));
    dialog->CmdOk_Click();
    item->trigger();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(message->text(), QString());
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

// The save dialogs add the filter's extension to a name typed without one; the open dialogs take
// the same name back: "Open Chart" and "Load Template" load the files saved as "layout" and "T1".
TEST(ChartPopup, TheOpenDialogsFindANameTypedWithoutItsExtension) {
    PopupFixture f;
    ASSERT_NE(f.form, nullptr);
    ChartWindow& w = f.form->chartWindow();
    typeIntoNextSaveDialog(QStringLiteral("T1"), 1);
    f.form->menu().action(QStringLiteral("mnuSaveTemplate"))->trigger();
    typeIntoNextSaveDialog(QStringLiteral("layout"), 2);
    f.form->menu().action(QStringLiteral("mnuImportExports"), 0)->trigger();
    ASSERT_TRUE(QFile::exists(folderOf(f, "Chart") + QStringLiteral("/layout.zvc")));
    ASSERT_TRUE(QFile::exists(folderOf(f, "Template") + QStringLiteral("/T1.zvp")));

    QStringList refusals;
    w.StockChart.ClearAll();
    ASSERT_EQ(w.StockChart.RecordCount(), 0);
    typeIntoNextOpenDialog(QStringLiteral("layout"), &refusals);
    f.form->menu().action(QStringLiteral("mnuImportExports"), 1)->trigger();
    EXPECT_EQ(refusals, QStringList());
    EXPECT_EQ(w.StockChart.RecordCount(), 100) << "the chart file was loaded";

    w.requests.ReqChartReLoading = false;
    typeIntoNextOpenDialog(QStringLiteral("T1"), &refusals);
    f.form->menu().action(QStringLiteral("mnuLoadTemplate"))->trigger();
    EXPECT_EQ(refusals, QStringList());
    EXPECT_TRUE(w.requests.ReqChartReLoading) << "the template was applied";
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
namespace {

// Confirms the colour dialog behind "More Colors..." with `chosen` as soon as it shows; the timer
// polls each turn of the event loop, so it acts in whichever nested loop is running.
class ColourDialogHand : public QObject {
public:
    explicit ColourDialogHand(QColor chosen) : chosen_(std::move(chosen)) {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            dialog->setCurrentColor(chosen_);
            dialog->accept();
            confirmed = true;
            timer_.stop();
        });
        timer_.start();
    }
    bool confirmed = false;

private:
    QColor chosen_;
    QTimer timer_;
};

}  // namespace

TEST(ChartPopup, MoreColorsInTheGridLineDialogLeavesThePickerAliveWithTheColourChosen) {
    PopupFixture f;
    ASSERT_NE(f.form, nullptr);
    ChartView* view = f.view();
    f.form->chartWindow().StockChart.ZoomToRange(1, 200);
    for (const char* name : {"cMintLineColor", "cEmbossOpenPulse"}) {
        QTest::mouseClick(view, Qt::RightButton, Qt::NoModifier,
                          QPoint(view->width() * 8 / 10, view->height() / 2));
        QPointer<FrmGridNotes> dialog = f.form->findChild<FrmGridNotes*>(QStringLiteral("FrmGridNotes"));
        ASSERT_FALSE(dialog.isNull()) << name;
        QCoreApplication::processEvents();
        QPointer<ChartColourPicker> picker = dialog->findChild<ChartColourPicker*>(QLatin1String(name));
        ASSERT_FALSE(picker.isNull()) << name;

        const QColor red(255, 0, 0);
        ColourDialogHand hand(red);
        bool aliveAfterTheColourDialog = false;
        // The palette opens over the dialog and the trader chooses "More Colors...": the picker's
        // own colour dialog (parentless, modal) takes the activation while the palette is open.
        picker->runPalette = [&](frmColorPalette& palette) {
            palette.show();
            const std::optional<std::uint32_t> chosen = picker->common().showColorDialog();
            aliveAfterTheColourDialog = !picker.isNull();
            if (chosen) {
                palette.SelectedColor = *chosen;
                palette.IsCanceled = false;
            }
            palette.hide();
        };
        QTest::mouseClick(picker, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        EXPECT_TRUE(hand.confirmed) << name;
        ASSERT_TRUE(aliveAfterTheColourDialog) << name;
        ASSERT_FALSE(picker.isNull()) << name;
        EXPECT_EQ(picker->Color(), ChartColourPicker::fromQColor(red)) << name;
        if (dialog) dialog->cmdCancel_Click();
        QCoreApplication::processEvents();
    }
}

TEST(ChartPopup, WithoutItsKeyTheLastPriceLineIsOnInTheChartAndInTheOptions) {
    PopupFixture f;
    ASSERT_NE(f.form, nullptr);
    ASSERT_FALSE(QFile::exists(ChartsIni(f.program->root()).path()));
    ChartWindow& w = f.form->chartWindow();
    ASSERT_TRUE(static_cast<bool>(f.main->chartDesk().windowHooks.UpdatePriceLines_Status));
    f.main->chartDesk().windowHooks.UpdatePriceLines_Status(w);
    EXPECT_NE(w.StockChart.object(ChartObjectKind::Line, QStringLiteral("LTPPRICE")), nullptr);

    FrmSettingsChart& options = f.main->ChartOptions();
    auto* box = options.findChild<QCheckBox*>(QStringLiteral("ChkLTPLine"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isChecked());
    // The options loaded without the key leave the charts as they were.
    w.StockChart.RemoveObject(ChartObjectKind::Line, QStringLiteral("LTPPRICE"));
    f.main->chartDesk().windowHooks.UpdatePriceLines_Status(w);
    EXPECT_NE(w.StockChart.object(ChartObjectKind::Line, QStringLiteral("LTPPRICE")), nullptr);
}

TEST(ChartPopup, ATemplateSavedOnAnotherScripBringsItsLayoutAndLeavesThisScripsDrawings) {
    PopupFixture f;
    ASSERT_NE(f.form, nullptr);
    ChartWindow& w = f.form->chartWindow();
    const DataRoot& root = f.program->root();
    ASSERT_TRUE(QDir().mkpath(root.templateDir()));

    // A RELIANCE chart with a line of its own, saved as the template "Other".
    ZentorChartX other;
    other.Symbol = QStringLiteral("RELIANCE");
    const int panel = other.AddChartPanel();
    for (const char* s : {"RELIANCE.open", "RELIANCE.high", "RELIANCE.low", "RELIANCE.close"})
        other.AddSeries(QLatin1String(s), ChartSeriesType::Line, panel);
    for (int i = 1; i <= 5; ++i) {
        const double date = ZentorChartX::JDateFromParts(2026, 12, 11, 10, i, 0);
        for (const char* s : {"RELIANCE.open", "RELIANCE.high", "RELIANCE.low", "RELIANCE.close"})
            other.AppendValue(QLatin1String(s), date, 2500 + i);
    }
    other.appearance.backColor = 0x123456;
    other.AddLineObject(0, 2501, 1, 2505, 5, QStringLiteral("RelianceTrend"));
    ChartFiles::SaveFile(other, root.templateDir() + QStringLiteral("/Other.zvp"));

    // This NIFTY chart's own line, saved in its drawings file as a moved line saves it.
    w.StockChart.AddLineObject(0, 101, 1, 150, 50, QStringLiteral("NiftyTrend"));
    ASSERT_TRUE(f.form->SaveScripDrawings());

    const auto names = [](const ZentorChartX& chart) {
        QStringList out;
        for (const ChartObject* o : chart.objects()) out << o->name;
        return out;
    };
    const QString drawings = ChartFiles::scripDrawingsPath(root, QStringLiteral("NIFTY"));
    const auto check = [&](const char* how) {
        EXPECT_EQ(w.StockChart.Symbol, QStringLiteral("NIFTY")) << how;
        EXPECT_EQ(w.StockChart.RecordCount(), 100) << how;
        EXPECT_EQ(w.StockChart.appearance.backColor, 0x123456u) << how;  // the template's layout
        EXPECT_TRUE(names(w.StockChart).contains(QStringLiteral("NiftyTrend"))) << how;
        EXPECT_FALSE(names(w.StockChart).contains(QStringLiteral("RelianceTrend"))) << how;
        ZentorChartX saved;
        ChartFiles::LoadObjectTemplate(saved, drawings);
        EXPECT_TRUE(names(saved).contains(QStringLiteral("NiftyTrend"))) << how;
        EXPECT_FALSE(names(saved).contains(QStringLiteral("RelianceTrend"))) << how;
        EXPECT_TRUE(w.requests.ReqChartReLoading) << how;
    };

    f.form->FillTemplateMenus();
    QAction* item = f.form->menu().action(QStringLiteral("mnuTemplateList"), 1);
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->text(), QStringLiteral("Other"));
    item->trigger();
    check("from the template list");

    // The same through "&Load Template...", the main window's open dialog answered with the template.
    w.StockChart.appearance.backColor = 0;
    w.requests.ReqChartReLoading = false;
    bool answered = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(root.templateDir() + QStringLiteral("/Other.zvp"));
        static_cast<QDialog*>(dialog)->accept();
        answered = true;
    });
    f.form->menu().action(QStringLiteral("mnuLoadTemplate"))->trigger();
    EXPECT_TRUE(answered);
    check("through the open dialog");
}

TEST(ChartPopup, FullScreenGivesTheChartTheScreenAndNormalScreenPutsItBack) {
    PopupFixture f;
    ASSERT_NE(f.form, nullptr);
    auto* dock = f.main->findChild<QDockWidget*>(QStringLiteral("FrmChart"));
    ASSERT_NE(dock, nullptr);
    ASSERT_TRUE(dock->isVisible());
    const bool wasFloating = dock->isFloating();
    const QRect wasGeometry = dock->geometry();
    const Qt::DockWidgetArea wasArea = f.main->dockWidgetArea(dock);
    ASSERT_NE(dock->screen(), nullptr);
    ASSERT_NE(wasGeometry, dock->screen()->geometry());
    QAction* item = f.form->menu().action(QStringLiteral("mnuFullScreen"));

    item->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(item->text(), QStringLiteral("&Normal Screen"));
    EXPECT_TRUE(dock->isVisible());
    EXPECT_TRUE(dock->isFloating());
    // The chart covers the screen; where the platform draws a frame it keeps that frame on the
    // screen, so the chart may sit within it by the frame's width.
    EXPECT_EQ(dock->geometry().size(), dock->screen()->geometry().size());
    EXPECT_TRUE(dock->frameGeometry().contains(dock->screen()->geometry()));

    item->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(item->text(), QStringLiteral("&Full Screen"));
    EXPECT_EQ(dock->isFloating(), wasFloating);
    EXPECT_EQ(f.main->dockWidgetArea(dock), wasArea);
    if (wasFloating) {
        EXPECT_EQ(dock->geometry(), wasGeometry);
    }
    EXPECT_TRUE(dock->isVisible());
}
