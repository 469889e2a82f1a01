/*
 * Checks that grid reports are saved correctly, from the bytes of a single cell up to the menu
 * items of the main window. The first tests fill a bare grid model and compare the CSV output byte
 * for byte. The next ones run SaveGridReport with a ReportSaveScript, whose hooks answer the
 * dialog and record requests, messages and opened paths. The last ones build a ReportingMain and
 * meet a real modal file dialog, so answerNextReportDialog must be armed before the menu item is
 * triggered.
 */
#include "shell/MdlReports.h"

#include "marketdata/MdlServerClock.h"
#include "monitors/windows/FrmActionWatch.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/FlexGridModel.h"
#include "program/Program.h"
#include "shell/FrmMessageEvents.h"
#include "shell/MDIMain.h"
#include "shell/MainMenu.h"
#include "shell/MonitorsDesk.h"
#include "tests/shell/ProgramFixture.h"
#include "tests/support/TempRoot.h"
#include "tradewindow/windows/FrmTradeManager.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>

namespace zentor {
namespace {

using namespace MdlReports;

QByteArray readReportFile(const QString& path) {
    QFile file(path);
    // The marker keeps a file that cannot be opened apart from one that is merely empty, which
    // would also read as no bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A grid of the given texts, row by row.
void fillReportGrid(grid::FlexGridModel& g, const std::vector<std::vector<QString>>& rows) {
    g.setRows(static_cast<int>(rows.size()));
    // The first row sets the width for the whole grid. Later rows must have at least as many
    // texts, because the copy below indexes them without a bounds check.
    g.setCols(rows.empty() ? 0 : static_cast<int>(rows[0].size()));
    for (int r = 0; r < g.rows(); ++r)
        for (int c = 0; c < g.cols(); ++c) g.setText(r, c, rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
}

TEST(GridReportCsv, WritesEveryCellAsShownAndQuotesOnlyCellsThatWouldBreakTheLine) {
    struct Case {
        const char* name;
        std::vector<std::vector<QString>> rows;
        QByteArray csv;
    };
    // Lines end in CR LF, the last one included. A quoted cell doubles its inner quotes: at
    // "market" becomes at ""market"". In the last case the euro sign becomes byte 80 hex, the en
    // dash 96 and the curly apostrophe 92, while the rupee sign and the control characters U+0080
    // and U+0081 have no place in the code page and give one question mark each.
    const Case cases[] = {
        {"no rows: an empty file", {}, QByteArray()},
        {"one column: no comma", {{"Time"}, {"9:15"}}, "Time\r\n9:15\r\n"},
        {"plain cells as they stand", {{"Time", "Message"}, {"9:15", "Login ok."}}, "Time,Message\r\n9:15,Login ok.\r\n"},
        {"comma, quote and line break quoted",
         {{"9:15", "Buy 50, at \"market\""}, {"9:16", "two\r\nlines"}},
         "9:15,\"Buy 50, at \"\"market\"\"\"\r\n9:16,\"two\r\nlines\"\r\n"},
        {"windows-1252 kept, others become ?",
         {{QString::fromUtf8("Soci\xC3\xA9t\xC3\xA9"), QString::fromUtf8("\xE2\x82\xAC 5 \xE2\x80\x93 it\xE2\x80\x99s"),
           QString::fromUtf8("\xE2\x82\xB9 5"), QString::fromUtf8("\xC2\x80\xC2\x81")}},
         "Soci\xE9t\xE9,\x80 5 \x96 it\x92s,? 5,??\r\n"},
    };
    for (const Case& c : cases) {
        grid::FlexGridModel g;
        fillReportGrid(g, c.rows);
        // The case name is printed on failure, since the loop runs all cases through this one
        // line.
        EXPECT_EQ(GridCsv(g), c.csv) << c.name;
    }
}

TEST(GridReportCsv, HiddenRowsAndColumnsAreWrittenAndTheFileIsReplaced) {
    QTemporaryDir dir;
    grid::FlexGridModel g;
    fillReportGrid(g, {{"A", "B"}, {"1", "2"}, {"3", "4"}});
    // Row 1 holds "1" and "2" and column 1 is headed "B"; both must still appear in the expected
    // bytes below.
    g.setRowHidden(1, true);
    g.setColHidden(1, true);
    const QString path = dir.filePath(QStringLiteral("report.csv"));
    {
        // The old content is 500 bytes against 15 for the report, so a writer that did not
        // truncate would leave a tail of x. The block closes the file, which flushes it before the
        // report is written to the same path.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(500, 'x'));
    }
    // An empty optional means success; a WriteError comes back only when the write failed.
    EXPECT_FALSE(WriteGridCSV(g, path).has_value());
    EXPECT_EQ(readReportFile(path), QByteArray("A,B\r\n1,2\r\n3,4\r\n"));

    EXPECT_FALSE(WriteGridCSV(g, QString()).has_value());  // an empty path writes nothing
    // The parent folders do not exist and WriteGridCSV does not create them, so this gives the
    // error rather than a file.
    const std::optional<WriteError> error = WriteGridCSV(g, dir.filePath(QStringLiteral("no/such/folder/r.csv")));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->number, 76);
    EXPECT_TRUE(error->description.startsWith(QStringLiteral("Path not found"))) << error->description.toStdString();
}

// The save with the dialog answered from a script.
struct ReportSaveScript {
    QTemporaryDir dir;
    // Left empty, it stands for a cancelled dialog.
    std::optional<FileDialogAnswer> answer;
    std::vector<FileDialogRequest> asked;
    std::vector<QString> opened;
    std::vector<std::pair<QString, QString>> messages;

    // The lambdas capture this, so the script must outlive the hooks and stay where it is. Each
    // call builds new hooks over the same vectors, so the records of several saves add up in one
    // script.
    SaveGridReportHooks hooks() {
        SaveGridReportHooks h;
        // Only the path is given; the folder does not exist yet, and SaveGridReport is expected to
        // create it.
        h.reportsDir = dir.filePath(QStringLiteral("Reports"));
        h.serverDateTag = QStringLiteral("2025_4_8");
        h.fileDialog = [this](const FileDialogRequest& r) {
            asked.push_back(r);
            return answer;
        };
        h.critical = [this](const QString& text, const QString& caption) { messages.emplace_back(text, caption); };
        h.shellOpen = [this](const QString& path) { opened.push_back(path); };
        return h;
    }
};

TEST(GridReportSave, TheDialogProposesTheDatedNameAndTheFilterAloneChoosesTheWriter) {
    grid::FlexGridModel g;
    fillReportGrid(g, {{"Time", "Signal"}, {"9:15", "BUY"}});

    ReportSaveScript s;
    const QString html = s.dir.filePath(QStringLiteral("Reports/r.html"));
    // Name and filter disagree on purpose: an .html name with filter 1, the CSV one. Below, a .csv
    // name goes with filter 2 and must hold an HTML table.
    s.answer = FileDialogAnswer{html, 1};
    SaveGridReport(QStringLiteral("Action Watch"), g, s.hooks());
    ASSERT_EQ(s.asked.size(), 1u);
    EXPECT_TRUE(s.asked[0].save);
    // The proposed name is the server date tag, an underscore and the report's title, with no
    // extension.
    EXPECT_EQ(s.asked[0].fileName, QStringLiteral("2025_4_8_Action Watch"));
    EXPECT_EQ(s.asked[0].title, QStringLiteral("Save Action Watch"));
    EXPECT_EQ(s.asked[0].initDir, s.dir.filePath(QStringLiteral("Reports")));
    EXPECT_EQ(s.asked[0].filter, QStringLiteral("Microsoft Excel Report(*.csv)|*.csv|HTML Report (*.html)|*.html"));
    EXPECT_EQ(s.asked[0].filterIndex, 0);  // the shared dialog keeps what its last use selected
    EXPECT_TRUE(QFileInfo(s.dir.filePath(QStringLiteral("Reports"))).isDir());
    EXPECT_EQ(readReportFile(html), QByteArray("Time,Signal\r\n9:15,BUY\r\n"));  // CSV, whatever the name
    EXPECT_EQ(s.opened, std::vector<QString>{html});

    const QString csv = s.dir.filePath(QStringLiteral("Reports/r.csv"));
    s.answer = FileDialogAnswer{csv, 2};
    SaveGridReport(QStringLiteral("Action Watch"), g, s.hooks());
    EXPECT_TRUE(readReportFile(csv).contains("<TABLE")) << readReportFile(csv).left(200).toStdString();
    // The script is reused, so this save's path is the last of two.
    EXPECT_EQ(s.opened.back(), csv);

    // The name accepted as proposed: written without an extension.
    const QString proposed = s.dir.filePath(QStringLiteral("Reports/2025_4_8_Action Watch"));
    s.answer = FileDialogAnswer{proposed, 1};
    SaveGridReport(QStringLiteral("Action Watch"), g, s.hooks());
    EXPECT_TRUE(QFileInfo::exists(proposed));
    // Covers all three saves above, as the messages are not cleared between them.
    EXPECT_TRUE(s.messages.empty());
}

TEST(GridReportSave, FailuresEndTheSaveAsEachWriterAllows) {
    grid::FlexGridModel g;
    fillReportGrid(g, {{"A"}});
    {
        SCOPED_TRACE("cancelled: nothing written or opened");
        ReportSaveScript s;
        SaveGridReport(QStringLiteral("MessageEvents"), g, s.hooks());
        EXPECT_EQ(s.asked.size(), 1u);
        EXPECT_TRUE(s.opened.empty());
        EXPECT_TRUE(s.messages.empty());
    }
    {
        SCOPED_TRACE("a file where the Reports folder belongs: no dialog, no message");
        ReportSaveScript s;
        // A plain file takes the folder's name, so the folder cannot be made. The answer set below
        // is usable, which shows that the save stopped before asking.
        QFile blocker(s.dir.filePath(QStringLiteral("Reports")));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        s.answer = FileDialogAnswer{s.dir.filePath(QStringLiteral("x.csv")), 1};
        SaveGridReport(QStringLiteral("MessageEvents"), g, s.hooks());
        EXPECT_TRUE(s.asked.empty());
        EXPECT_TRUE(s.opened.empty());
    }
    {
        SCOPED_TRACE("a CSV that cannot be written: its message, then the path is opened all the same");
        ReportSaveScript s;
        const QString bad = s.dir.filePath(QStringLiteral("missing/x.csv"));
        s.answer = FileDialogAnswer{bad, 1};
        SaveGridReport(QStringLiteral("MessageEvents"), g, s.hooks());
        ASSERT_EQ(s.messages.size(), 1u);
        // The caption of the message is the error number as text, the same 76 that WriteGridCSV
        // reports for a missing folder.
        EXPECT_EQ(s.messages[0].second, QStringLiteral("76"));
        EXPECT_EQ(s.opened, std::vector<QString>{bad});
    }
    {
        SCOPED_TRACE("an HTML page that cannot be written: no message, nothing opened");
        ReportSaveScript s;
        s.answer = FileDialogAnswer{s.dir.filePath(QStringLiteral("missing/x.html")), 2};
        SaveGridReport(QStringLiteral("MessageEvents"), g, s.hooks());
        EXPECT_TRUE(s.messages.empty());
        EXPECT_TRUE(s.opened.empty());
    }
}

// Answers the next modal file dialog with a file name and a filter (from 1), and notes which filter
// it showed selected.
void answerNextReportDialog(const QString& fileName, int filter, QString* preselected) {
    // The dialog blocks its caller in its own event loop, and the zero timer fires inside that
    // loop. The lambda copies its captures because this function has returned by then; the string
    // behind preselected must still be alive.
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        *preselected = dialog->selectedNameFilter();
        // The selected filter is noted before this line changes it. Filters count from 1 here but
        // the list counts from 0, so filter 2 is element 1.
        dialog->selectNameFilter(dialog->nameFilters().at(filter - 1));
        dialog->selectFile(fileName);
        // QFileDialog declares accept as protected, while QDialog has it public. The call through
        // the base is virtual and still runs the file dialog's own version.
        static_cast<QDialog*>(dialog)->accept();
    });
}

// The main window shown on the last day of 2024, the files its reports open noted.
struct ReportingMain : test::ProgramFixture {
    MDIMain main{*program};
    std::vector<QString> opened;
    QString reports;

    ReportingMain() {
        // Replaces the opening of saved files, so a test records the path and starts no outside
        // program.
        main.shellOpen = [this](const QString& path) { opened.push_back(path); };
        main.show();
        // A constructor cannot hold a fatal gtest assertion, so the result is kept for each test
        // to assert first.
        serverClockSet = program->serverClock().SetServerClock(QStringLiteral("31/12/2024 10:00:00"));
        reports = program->root().reportsDir();
    }
    // This initializer runs before the constructor's body, so it does not overwrite the value set
    // there.
    bool serverClockSet = false;
};

TEST(GridReportSave, TheEventLogAndTheTradeManagerSaveThroughTheMainWindow) {
    ReportingMain r;
    ASSERT_TRUE(r.serverClockSet);
    MDIMain& main = r.main;
    std::vector<QString>& opened = r.opened;
    const QString& reports = r.reports;

    auto* events = main.findChild<FrmMessageEvents*>();
    ASSERT_NE(events, nullptr);
    // The comma forces quoting in the CSV; the next notice has characters that must arrive as
    // single Windows-1252 bytes.
    events->LogEvent(QStringLiteral("Order placed, qty 50"), 0);
    events->LogEvent(QString::fromUtf8("Target \xE2\x82\xAC 5 \xE2\x80\x93 it\xE2\x80\x99s met"), 0);
    QString preselected;
    answerNextReportDialog(reports + QStringLiteral("/2024_12_31_MessageEvents.csv"), 1, &preselected);
    events->popupMenu()->findChild<QAction*>(QStringLiteral("mnuSaveReport"))->trigger();
    ASSERT_EQ(opened.size(), 1u);
    const QByteArray csv = readReportFile(opened[0]);
    EXPECT_TRUE(csv.contains("\"Order placed, qty 50\"")) << csv.toStdString();
    EXPECT_TRUE(csv.contains("Target \x80 5 \x96 it\x92s met")) << csv.toStdString();
    EXPECT_TRUE(csv.endsWith("\r\n"));

    // The trade manager's items are live now; its dialog preselects the HTML filter after a use
    // of the shared dialog that chose it.
    main.menu().action("mnuTradeManager")->trigger();
    auto* window = main.findChild<FrmTradeManager*>();
    ASSERT_NE(window, nullptr);
    for (const char* name : {"mnuSaveReportOM", "mnuSaveReportOB", "mnuSaveReportPL"})
        EXPECT_TRUE(window->menuItem(QString::fromLatin1(name))->isEnabled()) << name;
    answerNextReportDialog(reports + QStringLiteral("/tm.html"), 2, &preselected);
    window->menuItem(QStringLiteral("mnuSaveReportOM"))->trigger();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_TRUE(readReportFile(opened[1]).contains("<TABLE"));
    // The save before this one chose filter 2, so this second dialog should open with the HTML
    // filter already selected.
    answerNextReportDialog(reports + QStringLiteral("/again.html"), 2, &preselected);
    window->menuItem(QStringLiteral("mnuSaveReportOM"))->trigger();
    EXPECT_TRUE(preselected.startsWith(QStringLiteral("HTML Report"))) << preselected.toStdString();
}

// The grids show their newest rows only; a report saved through the main window holds every row
// of the run, the oldest at the bottom.
TEST(GridReportSave, TheEventLogAndTheActionWatchReportsHoldEveryRowOfTheRun) {
    ReportingMain r;
    ASSERT_TRUE(r.serverClockSet);
    MDIMain& main = r.main;
    std::vector<QString>& opened = r.opened;
    const QString& reports = r.reports;
    QString preselected;

    auto* events = main.findChild<FrmMessageEvents*>();
    ASSERT_NE(events, nullptr);
    // Two more than the grid shows, so the oldest notices have left the screen and can reach the
    // report only from the full log.
    const int notices = EventLogRules::kShownNotices + 2;
    for (int i = 1; i <= notices; ++i) events->LogEvent(QStringLiteral("notice %1").arg(i), 0);
    // The extra row is the heading.
    ASSERT_EQ(events->FlxEvents().gridModel().rows(), EventLogRules::kShownNotices + 1);
    answerNextReportDialog(reports + QStringLiteral("/events.csv"), 1, &preselected);
    events->popupMenu()->findChild<QAction*>(QStringLiteral("mnuSaveReport"))->trigger();
    ASSERT_EQ(opened.size(), 1u);
    QList<QByteArray> lines = readReportFile(opened[0]).split('\n');
    // A heading line, one line per notice, and the empty element after the last line end.
    ASSERT_GE(lines.size(), notices + 2);
    EXPECT_TRUE(lines[1].contains(QByteArray::fromStdString("notice " + std::to_string(notices)))) << lines[1].toStdString();
    EXPECT_TRUE(lines[notices].contains("notice 1")) << lines[notices].toStdString();

    const int signals = SignalLog::kScreenRows + 2;
    for (int i = 1; i <= signals; ++i) main.monitors().ActionWatch(2, QStringLiteral("BUY %1").arg(i));
    FrmActionWatch* watch = main.monitors().actionWatchWindow();
    ASSERT_NE(watch, nullptr);
    ASSERT_EQ(watch->grid().gridModel().rows(), SignalLog::kScreenRows + 1);
    answerNextReportDialog(reports + QStringLiteral("/watch.csv"), 1, &preselected);
    watch->findChild<QAction*>(QStringLiteral("mnuSaveReport"))->trigger();
    ASSERT_EQ(opened.size(), 2u);
    lines = readReportFile(opened[1]).split('\n');
    // The heading, one line per signal and the empty element after the last line end: with 10
    // signals, 12 elements.
    ASSERT_EQ(lines.size(), signals + 2);
    EXPECT_TRUE(lines[1].contains(QByteArray::fromStdString("BUY " + std::to_string(signals)))) << lines[1].toStdString();
    // The comma ends the cell, so "BUY 10" cannot pass for the first signal.
    EXPECT_TRUE(lines[signals].contains("BUY 1,")) << lines[signals].toStdString();
}

}  // namespace
}  // namespace zentor
