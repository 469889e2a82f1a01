// The context menu's commands on a chart window of the desk: the template lists from a temporary
// "Template" folder, the close confirmations, greyed items, the chart files through a scripted file
// dialog (export text, refusal of damaged files, failed saves said aloud), printing to a PDF file.

#include "chart/control/ChartFiles.h"
#include "chart/forms/ChartMenuCommands.h"
#include "chart/forms/MdlChart.h"
#include "chart/forms/MdlChartFiles.h"
#include "chart/forms/OrderLines.h"
#include "chart/window/ChartFileRules.h"
#include "tests/chart/forms/ChartFormsFixture.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPrinter>
#include <deque>

namespace zentor::test {
namespace {

// A chart desk whose dialogs are answered from scripts: each hook set on the desk's shell records
// what it was asked, then takes its reply from the front of a queue. The hooks capture this object
// by its address, so it must stay where it was built for as long as the desk may call them.
struct MenuWorld : ChartDeskWorld {
    std::deque<bool> answers;  // the trader's Yes (true) and No to the questions, in turn
    QStringList questions;
    // Replies for the file dialog, oldest first. An empty entry and an empty queue both mean that
    // the dialog was cancelled.
    std::deque<std::optional<FileDialogAnswer>> dialogAnswers;
    std::vector<FileDialogRequest> dialogs;
    QString pdf;  // the printer's output file; empty: the print dialog is cancelled
    std::vector<double> depthRequests;

    // With windowsOfOthers left false the last five hooks stay unset, which is the state in which
    // their menu items are expected to be greyed.
    explicit MenuWorld(bool windowsOfOthers = false) {
        ChartShell& s = desk->shell();
        // Writes each question down as "title|text|icon" before answering. When the queue has run
        // out the answer is No, so a question the test did not script can't confirm a removal or a
        // close.
        s.askYesNo = [this](const QString& text, const QString& title, std::int32_t icon) {
            questions << QStringLiteral("%1|%2|%3").arg(title, text).arg(icon);
            if (answers.empty()) return false;
            const bool yes = answers.front();
            answers.pop_front();
            return yes;
        };
        // The request is kept even when the reply is a cancel, so a test can check what the dialog
        // offered without choosing a file.
        s.fileDialog = [this](const FileDialogRequest& request) -> std::optional<FileDialogAnswer> {
            dialogs.push_back(request);
            if (dialogAnswers.empty()) return std::nullopt;
            // Copied out first, because pop_front destroys the element that front refers to.
            auto answer = dialogAnswers.front();
            dialogAnswers.pop_front();
            return answer;
        };
        // Returning false stands for a cancelled print dialog. Otherwise the output is turned to a
        // PDF file, so no real printer is needed.
        s.choosePrinter = [this](QPrinter& printer) {
            if (pdf.isEmpty()) return false;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        };
        s.productName = [] { return QStringLiteral("Zentor"); };
        if (windowsOfOthers) {
            s.loadMarketDepth = [this](double symbol) { depthRequests.push_back(symbol); };
            s.showChartOptions = [this] { calls << QStringLiteral("FrmSettingsChart"); };
            s.showFrmIndicators = [this] { calls << QStringLiteral("FrmIndicators"); };
            s.requestOrder = [this](std::int32_t symbol, const QString& side) {
                calls << QStringLiteral("order %1 %2").arg(symbol).arg(side);
            };
            s.addScripToFavorites = [this](std::int32_t symbol) { calls << QStringLiteral("favourite %1").arg(symbol); };
        }
    }

    // Opens a chart with symbol number 0, so it starts without a scrip, and returns whichever form
    // the desk then holds as active. Tests that need bars call fillChart afterwards.
    FrmChart* open() {
        MdlChart::OpenChartWindow(*desk, ChartDesk::FormName(), 0, false);
        return desk->ActiveChartForm();
    }
    QString templateDir() const { return world.temp.root().templateDir(); }
    // The filter number counts from 1 in the order of the dialog's filter string: for "Save
    // Chart!" 1 is the picture filter and 2 the chart-file filter.
    void answerFile(const QString& path, int filter = 1) { dialogAnswers.push_back(FileDialogAnswer{path, filter}); }
};

// The index picks one item out of a numbered group such as mnuTemplateList; the default of -1 is
// for items that stand alone.
QAction* item(FrmChart* form, const char* name, int index = -1) {
    return form->menu().action(QLatin1String(name), index);
}

// Gives each member of a numbered group as "index:text:Tag", with "-" as the text of a separator.
// The entry for Breakout.zvp at index 1 reads "1:Breakout:Breakout.zvp", and a separator without a
// Tag at index 0 reads "0:-:".
QStringList membersOf(FrmChart* form, const char* list) {
    QStringList out;
    for (int i : form->menu().members(QLatin1String(list))) {
        const QAction* a = item(form, list, i);
        // Text and Tag go in through one arg call, which replaces both places at once, so a
        // percent sign in a template's name can't be taken for a placeholder.
        out << QStringLiteral("%1:%2:%3").arg(i).arg(a->isSeparator() ? QStringLiteral("-") : a->text(),
                                                      a->property("Tag").toString());
    }
    return out;
}

// Three 5-minute bars of "ACME" in the chart's control, as a loaded chart holds them.
void fillChart(ChartWindow& w) {
    ZentorChartX& chart = w.StockChart;
    chart.ClearAll();
    chart.Symbol = QStringLiteral("ACME");
    w.scrip.COMP = QStringLiteral("ACME");
    w.Caption = QStringLiteral("ACME 5 Minute | 1Week");
    const int price = chart.AddChartPanel();
    // The four price series share one panel, while the volume series gets a panel of its own.
    for (const char* f : {".open", ".high", ".low", ".close"})
        chart.AddSeries(QStringLiteral("ACME") + QLatin1String(f), ChartSeriesType::Candle, price);
    chart.AddSeries(QStringLiteral("ACME.volume"), ChartSeriesType::Volume, chart.AddChartPanel());
    // Each row follows the order of the fields array. The last volume is negative on purpose of
    // the export check: kExpected has 0 for it, the same as for the true zero in the second row.
    const double bars[3][5] = {{100, 102.5, 99.75, 101, 1500}, {101, 103, 100, 102.25, 0}, {102, 104, 101.5, 103, -3}};
    const char* fields[] = {".open", ".high", ".low", ".close", ".volume"};
    for (int i = 0; i < 3; ++i) {
        // The minutes run 15, 20 and 25. All five series get the same date within a pass, so the
        // fifteen values make three records, not fifteen.
        const double d = ZentorChartX::JDateFromParts(2026, 3, 2, 9, 15 + 5 * i, 0);
        for (int f = 0; f < 5; ++f) chart.AppendValue(QStringLiteral("ACME") + QLatin1String(fields[f]), d, bars[i][f]);
    }
}

// The export is compared with this byte for byte, so line ends and number forms count too. The day
// comes first: 2 March 2026 is 02/03/2026. Whole numbers carry no decimals, and the volume of -3
// appears as 0.
const char* const kExpected =
    "DateTime,Open,High,Low,Close,Volume\r\n"
    "02/03/2026 09:15:00,100,102.5,99.75,101,1500\r\n"
    "02/03/2026 09:20:00,101,103,100,102.25,0\r\n"
    "02/03/2026 09:25:00,102,104,101.5,103,0\r\n";

TEST(ChartMenuCommands, TemplateMenusFollowTheTemplateFolder) {
    MenuWorld w;
    FrmChart* form = w.open();
    ASSERT_NE(form, nullptr);
    form->FillTemplateMenus();
    EXPECT_EQ(membersOf(form, "mnuTemplateList"), QStringList{"0:-:"});
    EXPECT_EQ(membersOf(form, "mnuRemoveTemplates"), QStringList{"0:-:"});

    // The names are written out of alphabetical order so that the sorted menu proves the sorting.
    // Template.zvt has another extension and must not be listed, and "Open fire" shows that a
    // space in a name survives.
    for (const char* name : {"Swing.zvp", "Breakout.zvp", "Open fire.zvp", "Template.zvt"})
        TempRoot::writeAll(w.templateDir() + u'/' + QLatin1String(name), "{}");
    form->FillTemplateMenus();
    const QStringList three{"0:-:", "1:Breakout:Breakout.zvp", "2:Open fire:Open fire.zvp", "3:Swing:Swing.zvp"};
    EXPECT_EQ(membersOf(form, "mnuTemplateList"), three);
    EXPECT_EQ(membersOf(form, "mnuRemoveTemplates"), three);
    EXPECT_TRUE(item(form, "mnuTemplateList", 2)->isVisible());
    EXPECT_EQ(item(form, "mnuTemplateList", 2)->parent(), form->menu().menu(QStringLiteral("mnuTemplates")));

    // No keeps the template; Yes removes it and the lists are numbered afresh.
    w.answers = {false};
    item(form, "mnuRemoveTemplates", 2)->trigger();
    EXPECT_EQ(w.questions.last(), "Confirmation...|Are you sure want to remove 'Open fire' template?|2");
    EXPECT_TRUE(QFile::exists(w.templateDir() + "/Open fire.zvp"));
    EXPECT_EQ(membersOf(form, "mnuTemplateList"), three);
    w.answers = {true};
    item(form, "mnuRemoveTemplates", 2)->trigger();
    EXPECT_FALSE(QFile::exists(w.templateDir() + "/Open fire.zvp"));
    // Swing moves up from index 3 to 2, so no gap is left where the removed template stood.
    const QStringList two{"0:-:", "1:Breakout:Breakout.zvp", "2:Swing:Swing.zvp"};
    EXPECT_EQ(membersOf(form, "mnuTemplateList"), two);
    EXPECT_EQ(membersOf(form, "mnuRemoveTemplates"), two);
}

TEST(ChartMenuCommands, CloseAsksFirstAndClosesThroughTheChartModule) {
    MenuWorld w;
    FrmChart* first = w.open();
    FrmChart* second = w.open();
    ASSERT_NE(first, second);
    second->chartWindow().Caption = QStringLiteral("ACME 5 Minute | 1Week");
    // Read while the form still exists, because the close record is checked against it after the
    // form is gone.
    const std::uint64_t handle = second->hWnd();

    // One No serves for two clicks: the first question uses it up and the second finds the queue
    // empty, which is also No.
    w.answers = {false};
    item(first, "mnuCloseChart")->trigger();
    item(second, "mnuCloseChart")->trigger();
    // Runs the events that the clicks may have queued, so a close put off to the event loop would
    // show up in the checks below.
    QApplication::processEvents();
    // A chart with no caption of its own is asked about as 'Chart' alone; one with a caption has
    // the word "chart" added after it.
    EXPECT_EQ(w.questions, (QStringList{"Confirmation!|Are you sure to close 'Chart'?|4",
                                        "Confirmation!|Are you sure to close 'ACME 5 Minute | 1Week' chart?|4"}));
    EXPECT_EQ(w.desk->Forms().size(), 2u);
    EXPECT_FALSE(w.calls.join(u'\n').contains(QStringLiteral("close ")));

    w.answers = {true};
    // A QPointer turns null when its object is destroyed, so the deletion can be checked without
    // touching the dangling pointer in second.
    QPointer<FrmChart> gone(second);
    item(second, "mnuCloseChart")->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(w.desk->Forms().size(), 1u);
    EXPECT_TRUE(w.calls.contains(QStringLiteral("close %1").arg(handle)));
    EXPECT_EQ(w.panelTexts[1], "&New REVaduv closed successfully.");
    ASSERT_FALSE(w.world.eventLog.lines.empty());
    EXPECT_EQ(w.world.eventLog.lines.back().text, "&New REVaduv closed successfully.");
}

TEST(ChartMenuCommands, ItemsWithoutTheirWindowAreGreyedAndTheOthersAct) {
    {
        // This world sets none of the optional hooks. The inner block ends it before the second
        // world, which has them, is built.
        MenuWorld w;
        FrmChart* form = w.open();
        for (const char* name : {"mnuMarketDepth", "mnuAddIndicators", "mnuChartsettings", "mnuBuyOrder",
                                 "mnuSellOrder", "mnuAddFavorites"})
            EXPECT_FALSE(item(form, name)->isEnabled()) << name;
        for (const char* name : {"mnuCloseChart", "mnuRefresh", "mnuSaveTemplate", "mnuExpTickData"})
            EXPECT_TRUE(item(form, name)->isEnabled()) << name;
    }
    MenuWorld w(true);
    FrmChart* form = w.open();
    ChartWindow& chart = form->chartWindow();
    for (const char* name : {"mnuMarketDepth", "mnuAddIndicators", "mnuChartsettings", "mnuBuyOrder"})
        EXPECT_TRUE(item(form, name)->isEnabled()) << name;
    // The control's Tag holds the symbol number as text; the market depth hook receives it as the
    // number 7.
    chart.StockChart.Tag = QStringLiteral("7");
    item(form, "mnuMarketDepth")->trigger();
    EXPECT_EQ(w.depthRequests, std::vector<double>{7});
    item(form, "mnuChartsettings")->trigger();
    item(form, "mnuAddIndicators")->trigger();
    EXPECT_TRUE(chart.editing.UserEditing);
    EXPECT_TRUE(w.calls.contains("FrmSettingsChart"));
    EXPECT_TRUE(w.calls.contains("FrmIndicators"));

    // A chart without a trade-manager entry places no order.
    item(form, "mnuBuyOrder")->trigger();
    EXPECT_FALSE(w.calls.join(u'\n').contains(QStringLiteral("order")));
    EXPECT_EQ(w.panelTexts[1], "Request to BUY  BUY Request is not initialized.");
    EXPECT_EQ(w.world.eventLog.lines.back().text, " BUY Request is not initialized.");
    EXPECT_EQ(w.world.eventLog.lines.back().colour, 12345u);

    // The volume panel twice: back where it was, and two rebuild requests.
    const bool before = chart.look.VolumePanel;
    item(form, "mnuVolumPanel")->trigger();
    EXPECT_EQ(chart.look.VolumePanel, !before);
    EXPECT_TRUE(chart.requests.ReqChartReLoading);
    // Cleared by hand so that the second click has to raise the request itself and can't pass on
    // the flag left by the first.
    chart.requests.ReqChartReLoading = false;
    item(form, "mnuVolumPanel")->trigger();
    EXPECT_EQ(chart.look.VolumePanel, before);
    EXPECT_TRUE(chart.requests.ReqChartReLoading);

    // Refresh: only a chart with a scrip asks for it.
    item(form, "mnuRefresh")->trigger();
    EXPECT_FALSE(chart.requests.ReqChartRefresh);
    EXPECT_EQ(w.world.eventLog.lines.back().text, "Unable to chart refreshed. Is Blocked.");
    // Supplies the scrip that the refused refresh lacked; the same click then raises the request
    // and names the chart by its caption.
    fillChart(chart);
    item(form, "mnuRefresh")->trigger();
    EXPECT_TRUE(chart.requests.ReqChartRefresh);
    EXPECT_EQ(w.world.eventLog.lines.back().text, "Request to refreshing 'ACME 5 Minute | 1Week' chart.");
}

TEST(ChartMenuCommands, ExportWritesTheBarsAndACancelWritesNothing) {
    MenuWorld w;
    FrmChart* form = w.open();
    fillChart(form->chartWindow());
    // The expected name matches the caption "ACME 5 Minute | 1Week" up to the bar, with
    // underscores for the spaces and "_Data" at the end.
    const QString path = w.world.temp.root().root() + "/ExportData/ACME_5_Minute_Data.csv";

    // No dialog answer is queued yet, so this click ends in a cancel, yet the request is recorded
    // and can be checked.
    item(form, "mnuExpTickData")->trigger();  // cancelled
    ASSERT_EQ(w.dialogs.size(), 1u);
    EXPECT_TRUE(w.dialogs[0].save);
    EXPECT_EQ(w.dialogs[0].title, "Export ACME_5_Minute_Data");
    EXPECT_EQ(w.dialogs[0].fileName, "ACME_5_Minute_Data");
    EXPECT_EQ(w.dialogs[0].initDir, w.world.temp.root().root() + "/ExportData");
    EXPECT_EQ(w.dialogs[0].filter, "Microsoft Excel CSV(*.csv)|*.csv|Text (*.txt)|*.txt");
    EXPECT_FALSE(QFile::exists(path));

    w.answerFile(path);
    item(form, "mnuExpTickData")->trigger();
    EXPECT_EQ(TempRoot::readAll(path), QByteArray(kExpected));
}

TEST(ChartMenuCommands, DamagedOrForeignFilesAreRefusedAndChangeNothing) {
    MenuWorld w;
    FrmChart* form = w.open();
    ChartWindow& chart = form->chartWindow();
    fillChart(chart);
    const QString damaged = w.templateDir() + "/Broken.zvp";
    // Readable JSON with a chart template's extension, but with a foreign format name. It
    // therefore reaches the template menu and has to be refused for its content.
    TempRoot::writeAll(damaged, "{\"format\": \"another program\", \"version\": 1}");
    QDir().mkpath(w.world.temp.root().root() + "/Chart");
    const QString foreign = w.world.temp.root().root() + "/Chart/picture.zvc";
    // The extension is that of a chart file and the content is not, so the extension alone must
    // not be enough to load it.
    TempRoot::writeAll(foreign, "GIF89a not a chart");

    w.answerFile(foreign, 1);
    item(form, "mnuImportExports", 1)->trigger();  // "&Load Chart..."
    // The three bars and the symbol must outlive the refused load, so the file has to be judged
    // before the present chart is cleared.
    EXPECT_EQ(chart.StockChart.RecordCount(), 3);
    EXPECT_EQ(chart.StockChart.Symbol, "ACME");
    ASSERT_TRUE(w.calls.last().startsWith("box Open Chart! ")) << w.calls.last().toStdString();
    EXPECT_TRUE(w.calls.last().contains("not a chart file of this program"));
    EXPECT_TRUE(w.calls.last().contains("The chart was not changed."));

    form->FillTemplateMenus();
    chart.editing.UserEditing = true;
    // Broken.zvp is the only template in the folder, so it sits at index 1, right after the
    // separator.
    item(form, "mnuTemplateList", 1)->trigger();
    EXPECT_EQ(chart.StockChart.RecordCount(), 3);
    EXPECT_FALSE(chart.requests.ReqChartReLoading);
    EXPECT_TRUE(w.calls.last().startsWith("box Load Template The template 'Broken' was not loaded"));
    // A refused template must not become the general template either, so no such file may appear.
    EXPECT_FALSE(QFile::exists(ChartFiles::generalTemplatePath(w.world.temp.root())));
}

TEST(ChartMenuCommands, ATemplateLoadEndsEditingSoLiveTicksResume) {
    MenuWorld w;
    FrmChart* form = w.open();
    ChartWindow& chart = form->chartWindow();
    fillChart(chart);
    // A marker colour: it is saved with the template, set to 0 below, and has to come back as
    // 0x123456 when the template is loaded.
    chart.StockChart.appearance.backColor = 0x123456;
    chart.StockChart.AddLineObject(0, 101, 1, 103, 3, QStringLiteral("Trend"));

    w.answerFile(w.templateDir() + "/Mine.zvp");
    item(form, "mnuSaveTemplate")->trigger();
    EXPECT_EQ(w.dialogs.back().title, "Save Template!");
    EXPECT_EQ(w.dialogs.back().fileName, "Template_Name_");
    // The test does not call FillTemplateMenus here, so saving a template has to refresh the list
    // by itself.
    EXPECT_EQ(membersOf(form, "mnuTemplateList"), (QStringList{"0:-:", "1:Mine:Mine.zvp"}));

    chart.StockChart.appearance.backColor = 0;
    chart.editing.UserEditing = true;
    item(form, "mnuTemplateList", 1)->trigger();
    EXPECT_FALSE(chart.editing.UserEditing);
    EXPECT_TRUE(chart.requests.ReqChartReLoading);
    EXPECT_EQ(chart.StockChart.appearance.backColor, 0x123456u);
    EXPECT_TRUE(QFile::exists(ChartFiles::generalTemplatePath(w.world.temp.root())));
    EXPECT_TRUE(QFile::exists(ChartFiles::scripDrawingsPath(w.world.temp.root(), QStringLiteral("ACME"))));

    // The same through the open dialog.
    chart.editing.UserEditing = true;
    // Both flags are put back to their state before a load, so the dialog's path has to change
    // them on its own.
    chart.requests.ReqChartReLoading = false;
    w.answerFile(w.templateDir() + "/Mine.zvp");
    item(form, "mnuLoadTemplate")->trigger();
    EXPECT_EQ(w.dialogs.back().title, "Open Template!");
    EXPECT_FALSE(chart.editing.UserEditing);
    EXPECT_TRUE(chart.requests.ReqChartReLoading);
}

TEST(ChartMenuCommands, ASaveThatFailsSaysSo) {
    MenuWorld w;
    FrmChart* form = w.open();
    fillChart(form->chartWindow());
    // The folder does not exist and saving must not create it, so the write fails and the trader
    // has to be told in a box as well as in the log.
    const QString missing = w.world.temp.root().root() + "/no such folder/Mine.zvp";
    w.answerFile(missing);
    item(form, "mnuSaveTemplate")->trigger();
    ASSERT_TRUE(w.calls.last().startsWith("box Save Template! ")) << w.calls.last().toStdString();
    EXPECT_TRUE(w.calls.last().contains("nothing was saved"));
    EXPECT_TRUE(w.world.eventLog.lines.back().text.contains("could not be written"));
    EXPECT_FALSE(QFile::exists(missing));

    // The scrip's drawings and the layout template: a "Template" folder that cannot be made.
    QDir(w.templateDir()).removeRecursively();
    // A plain file now holds the folder's name, so neither the folder nor anything inside it can
    // be created. The real folder had to go first, since the two can't share one name.
    TempRoot::writeAll(w.templateDir(), "a file");
    EXPECT_FALSE(form->SaveScripDrawings());
    EXPECT_EQ(w.world.eventLog.lines.back().text.left(26), "ACME drawings were not sav");
    // This click is used for the layout template that it saves; no selection is set up in this
    // test. The failure must be the last line in the log.
    item(form, "mnuDelete")->trigger();
    EXPECT_TRUE(w.world.eventLog.lines.back().text.startsWith("The chart template was not saved"));
}

TEST(ChartMenuCommands, SaveChartByFilterOrExtensionAndPrintToPdf) {
    MenuWorld w;
    FrmChart* form = w.open();
    ChartWindow& chart = form->chartWindow();
    fillChart(chart);
    const QString dir = w.world.temp.root().root() + "/Chart/";

    w.answerFile(dir + "acme.GIF", 2);  // the chart-file filter, a GIF name: a GIF
    w.answerFile(dir + "acme.zvc", 2);
    w.answerFile(dir + "acme", 1);  // the picture filter without an extension: a GIF
    // The three clicks use up the three answers in the order in which they were queued.
    for (int i = 0; i < 3; ++i) item(form, "mnuImportExports", 0)->trigger();
    EXPECT_EQ(w.dialogs[0].title, "Save Chart!");
    EXPECT_EQ(w.dialogs[0].fileName, "ACME");
    EXPECT_EQ(w.dialogs[0].filter, "Image(*.Gif)|*.Gif|Zentor Chart (*.zvc)|*.zvc");
    EXPECT_TRUE(TempRoot::readAll(dir + "acme.GIF").startsWith("GIF8"));
    // The picture is found under the exact name given, so no extension is added to it. "GIF8" is
    // the common start of both GIF signatures, 87a and 89a.
    EXPECT_TRUE(TempRoot::readAll(dir + "acme").startsWith("GIF8"));
    // Loading into a fresh chart shows that the .zvc file carries the bars itself.
    ZentorChartX reread;
    ChartFiles::LoadFile(reread, dir + "acme.zvc");
    EXPECT_EQ(reread.RecordCount(), 3);

    // Printing: cancelled prints nothing; a PDF printer gets the chart, the notice leaves with it.
    item(form, "mnuImportExports", 2)->trigger();
    // Until this line pdf is empty, so the click before it was a cancelled print dialog.
    w.pdf = w.world.temp.root().root() + "/Reports/chart.pdf";
    item(form, "mnuImportExports", 2)->trigger();
    EXPECT_TRUE(TempRoot::readAll(w.pdf).startsWith("%PDF"));
    EXPECT_EQ(chart.StockChart.object(ChartObjectKind::StaticText, QStringLiteral("Copyright")), nullptr);
}

TEST(ChartMenuCommands, DeleteRemovesTheSelectionAndKeepsBothTemplateFiles) {
    MenuWorld w;
    FrmChart* form = w.open();
    ChartWindow& chart = form->chartWindow();
    fillChart(chart);
    chart.StockChart.AddLineObject(0, 101, 1, 103, 3, QStringLiteral("Trend"));
    ChartObjectSelection selection;
    // The desk gets a pointer to a local variable. The hook is cleared at the end of the test
    // because selection is destroyed before w, and the desk would otherwise keep a dangling
    // reference.
    w.desk->selectionOf = [&selection](FrmChart&) { return &selection; };
    selection.SelectedObjectKind = QStringLiteral("604");
    selection.SelectedObjectName = QStringLiteral("Trend");

    form->mnuDelete_Click();
    EXPECT_EQ(chart.StockChart.object(ChartObjectKind::Line, QStringLiteral("Trend")), nullptr);
    EXPECT_FALSE(item(form, "mnuDelete")->isEnabled());
    // The selection is emptied along with the object, so a later delete can't act on a name that
    // no longer exists.
    EXPECT_TRUE(selection.SelectedObjectName.isEmpty());
    EXPECT_TRUE(selection.SelectedObjectKind.isEmpty());
    EXPECT_TRUE(QFile::exists(ChartFiles::generalTemplatePath(w.world.temp.root())));
    const QString drawings = ChartFiles::scripDrawingsPath(w.world.temp.root(), QStringLiteral("ACME"));
    // Read back from disk into an empty chart, to show that the removal reached the scrip's
    // drawings file and not just the chart on screen.
    ZentorChartX saved;
    ChartFiles::LoadObjectTemplate(saved, drawings);
    EXPECT_EQ(saved.object(ChartObjectKind::Line, QStringLiteral("Trend")), nullptr);
    w.desk->selectionOf = nullptr;
}

}  // namespace
}  // namespace zentor::test
