#include "platform/Clock.h"
#include "platform/grid/FlexGrid.h"
#include "shell/FrmMessageEvents.h"
#include "shell/MouseWheelHook.h"
#include "tests/platform/grid/GridMouse.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QMenu>
#include <QTextDocument>
#include <QToolTip>
#include <thread>

using namespace zentor;
using namespace std::chrono_literals;

namespace {

struct EventLogFixture : ::testing::Test {
    test::TempRoot root;
    ManualClock clock{QDateTime(QDate(2026, 1, 5), QTime(9, 15, 0))};
    ManualClock serverClock{QDateTime(QDate(2026, 1, 5), QTime(14, 7, 31))};
    FrmMessageEvents::ServerTime serverTime = [this] { return serverClock.nowOle(); };

    static QStringList column(const grid::FlexGridModel& g, int col) {
        QStringList out;
        for (int r = 1; r < g.rows(); ++r) out << g.text(r, col);
        return out;
    }
    static QByteArray read(const QString& path) { return test::TempRoot::readAll(path); }
    QString unloadFile(const char* name) const {
        return root.path(QStringLiteral("Logs/MessageEvent/") + QString::fromLatin1(name));
    }
};

}  // namespace

TEST_F(EventLogFixture, NewestNoticeOnTopWithTimeAndColour) {
    FrmMessageEvents window(clock, serverTime, root.root());
    const grid::FlexGridModel& g = window.FlxEvents().gridModel();
    EXPECT_EQ(window.FlxEvents().objectName(), QStringLiteral("FlxEvents"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Message Events"));
    ASSERT_EQ(g.rows(), 1);
    EXPECT_EQ(g.text(0, 0), QStringLiteral("Time"));
    EXPECT_EQ(g.text(0, 1), QStringLiteral("Event Message"));
    EXPECT_EQ(g.colWidth(0), 1500);
    EXPECT_EQ(g.colWidth(1), 3000);
    EXPECT_EQ(g.rowHeight(0), 400);

    window.LogEvent(QStringLiteral("a"), 0);
    clock.advance(1s);
    window.LogEvent(QStringLiteral("b"), 0);
    clock.advance(3h);
    window.LogEvent(QStringLiteral("c"), 0x0000FF);
    window.LogEvent(QString(), 0);

    EXPECT_EQ(column(g, 1), (QStringList{"", "c", "b", "a"}));
    EXPECT_EQ(column(g, 0), (QStringList{"12:15:01 PM", "12:15:01 PM", "9:15:01 AM", "9:15:00 AM"}));
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(g.foreColor(2, c), 0xFFu);
        EXPECT_EQ(g.foreColor(3, c), 0u);
        EXPECT_DOUBLE_EQ(g.fontSize(2, c), 10.0);
    }
    EXPECT_EQ(g.rowHeight(2), 350);
    EXPECT_EQ(window.book().notices(), 4);
}

TEST_F(EventLogFixture, TheMessageColumnTakesTheRestOfThePanesWidth) {
    FrmMessageEvents window(clock, serverTime, root.root());
    const grid::FlexGridModel& g = window.FlxEvents().gridModel();
    window.resize(1200, 200);
    window.show();
    QApplication::processEvents();
    const int viewport = grid::pixelsToTwips(window.FlxEvents().viewport()->width());
    EXPECT_EQ(g.colWidth(0), 1500);
    EXPECT_EQ(g.colWidth(1), viewport - 1500);
    // A narrow pane keeps the designed width and scrolls.
    window.resize(150, 200);
    QApplication::processEvents();
    EXPECT_EQ(g.colWidth(1), 3000);
}

// Each notice is on disk as soon as it is logged, so a program ended on the spot leaves every one:
// appended to the run's file, named from the server clock at the run's first notice, in the order
// they came; the unload writes none of them again. A run later in the same server minute adds to
// the file.
TEST_F(EventLogFixture, EachNoticeReachesTheRunsFileAsItIsLogged) {
    QDir(root.path(QStringLiteral("Logs/MessageEvent"))).removeRecursively();
    const QString path = unloadFile("20260105_1407.txt");
    const QByteArray firstRun("9:15:00 AM | Broadcast receiver Started.\r\n9:15:02 AM | Login successful\r\n");
    {
        FrmMessageEvents window(clock, serverTime, root.root());
        window.LogEvent(QStringLiteral("Broadcast receiver Started."), 0);
        EXPECT_EQ(read(path), QByteArray("9:15:00 AM | Broadcast receiver Started.\r\n"));
        clock.advance(2s);
        serverClock.advance(5min);  // the run's file keeps its name
        window.LogEvent(QStringLiteral("Login successful"), 0x8000);
        EXPECT_EQ(read(path), firstRun);
        window.Unload();
        EXPECT_EQ(read(path), firstRun);
    }  // the window goes after its unload
    EXPECT_EQ(QDir(root.path(QStringLiteral("Logs/MessageEvent"))).entryList(QDir::Files),
              QStringList{QStringLiteral("20260105_1407.txt")});
    EXPECT_EQ(read(path), firstRun);

    serverClock.advance(-5min);
    FrmMessageEvents later(clock, serverTime, root.root());
    later.LogEvent(QStringLiteral("only"), 0);
    later.Unload();
    EXPECT_EQ(read(path), firstRun + "9:15:02 AM | only\r\n");

    EXPECT_EQ(EventLogRules::RunFilePath(root.root(), dt::kZeroDate), unloadFile("18991230_0000.txt"));

    // Before the login the server has given no date: the computer's clock names the file.
    FrmMessageEvents beforeLogin(clock, [] { return dt::kZeroDate; }, root.root());
    beforeLogin.LogEvent(QStringLiteral("Request for login verification"), 0);
    EXPECT_EQ(read(unloadFile("20260105_0915.txt")), QByteArray("9:15:02 AM | Request for login verification\r\n"));
}

// A notice the run's file cannot take when it comes (its folder is not there to be made) is written
// with the next one that can, before it and once; the unload writes what is still waiting.
TEST_F(EventLogFixture, ANoticeTheFileCouldNotTakeFollowsLater) {
    const QString folder = root.path(QStringLiteral("Logs/MessageEvent"));
    QDir(folder).removeRecursively();
    test::TempRoot::writeAll(folder, "a file where the folder belongs");
    FrmMessageEvents window(clock, serverTime, root.root());
    window.LogEvent(QStringLiteral("first"), 0);
    ASSERT_TRUE(QFile::remove(folder));
    window.LogEvent(QStringLiteral("second"), 0);
    const QString path = unloadFile("20260105_1407.txt");
    EXPECT_EQ(read(path), QByteArray("9:15:00 AM | first\r\n9:15:00 AM | second\r\n"));

    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir(folder).removeRecursively());
    test::TempRoot::writeAll(folder, "again");
    window.LogEvent(QStringLiteral("third"), 0);
    ASSERT_TRUE(QFile::remove(folder));
    window.Unload();
    EXPECT_EQ(read(path), QByteArray("9:15:00 AM | third\r\n"));
}

TEST_F(EventLogFixture, SaveToFileWritesTheNotices) {
    FrmMessageEvents window(clock, serverTime, root.root());
    const QString path = root.path(QStringLiteral("Logs/MessageEvents.txt"));
    window.popupMenu()->findChild<QAction*>(QStringLiteral("mnuSava"))->trigger();
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(read(path), QByteArray());

    window.LogEvent(QStringLiteral("x"), 0);
    window.SaveToFile();
    EXPECT_EQ(read(path), QByteArray("9:15:00 AM | x\r\n"));

    QString reportTitle;
    int reportRows = 0;
    window.setReportSaver([&](const QString& title, const grid::FlexGridModel& g) {
        reportTitle = title;
        reportRows = g.rows();
    });
    window.popupMenu()->findChild<QAction*>(QStringLiteral("mnuSaveReport"))->trigger();
    EXPECT_EQ(reportTitle, QStringLiteral("MessageEvents"));
    EXPECT_EQ(reportRows, 2);
}

TEST_F(EventLogFixture, WindowShowsTheNewestNoticesButFilesKeepAll) {
    FrmMessageEvents window(clock, serverTime, root.root());
    const int total = EventLogRules::kShownNotices + 3;
    for (int i = 1; i <= total; ++i) window.LogEvent(QString::number(i), 0);

    const grid::FlexGridModel& g = window.FlxEvents().gridModel();
    ASSERT_EQ(g.rows(), EventLogRules::kShownNotices + 1);
    EXPECT_EQ(g.text(1, 1), QString::number(total));
    EXPECT_EQ(g.text(g.rows() - 1, 1), QStringLiteral("4"));

    window.SaveToFile();
    const QList<QByteArray> lines = read(root.path(QStringLiteral("Logs/MessageEvents.txt"))).split('\n');
    ASSERT_EQ(lines.size(), total + 1);  // the last line end leaves an empty element
    EXPECT_EQ(lines[0], QByteArray("9:15:00 AM | ") + QByteArray::number(total) + '\r');
    EXPECT_EQ(lines[total - 1], QByteArray("9:15:00 AM | 1\r"));
}

TEST_F(EventLogFixture, NoticesFromAnotherThreadArriveInOrder) {
    FrmMessageEvents window(clock, serverTime, root.root());
    std::thread worker([&] {
        window.LogEvent(QStringLiteral("Broadcast receiver Started."), 0);
        window.LogEvent(QStringLiteral("Broadcast receiver stopped."), 0);
    });
    worker.join();
    EXPECT_EQ(window.FlxEvents().gridModel().rows(), 1) << "carried out on the window's thread";
    QApplication::processEvents();
    EXPECT_EQ(column(window.FlxEvents().gridModel(), 1),
              (QStringList{"Broadcast receiver stopped.", "Broadcast receiver Started."}));
}

TEST_F(EventLogFixture, MouseOnTheGridOpensThePopupAndHooksTheWheel) {
    FrmMessageEvents window(clock, serverTime, root.root());
    MouseWheelHook hook;
    window.setWheelHook(&hook);
    window.LogEvent(QStringLiteral("a"), 0);
    window.resize(400, 300);
    window.show();
    QApplication::processEvents();
    grid::FlexGrid& grid = window.FlxEvents();

    const auto send = [&](QEvent::Type type, Qt::MouseButton button, const QPoint& at) {
        test::sendGridMouse(grid, type, button, at);
    };
    const QPoint heading(grid.frameWidth() + 20, grid.frameWidth() + 5);
    const QPoint noticeRow = test::gridCellCentre(grid, 1, 1);

    // The left button on the heading row leaves the wheel alone.
    send(QEvent::MouseButtonPress, Qt::LeftButton, heading);
    send(QEvent::MouseButtonRelease, Qt::LeftButton, heading);
    EXPECT_EQ(hook.hookedWindow(), nullptr);
    send(QEvent::MouseButtonPress, Qt::LeftButton, noticeRow);
    send(QEvent::MouseButtonRelease, Qt::LeftButton, noticeRow);
    EXPECT_EQ(hook.hookedWindow(), &window);

    // The right button opens the popup menu, on the heading row too.
    send(QEvent::MouseButtonPress, Qt::RightButton, heading);
    EXPECT_TRUE(window.popupMenu()->isVisible());
    window.popupMenu()->hide();
    EXPECT_EQ(window.popupMenu()->objectName(), QStringLiteral("mnupopup"));
}

// A red line longer than the pane is wide is cut on screen: under the mouse it reads whole; a short
// one shows no tip.
TEST_F(EventLogFixture, ALongNoticeReadsWholeUnderTheMouse) {
    FrmMessageEvents window(clock, serverTime, root.root());
    window.resize(700, 200);
    window.show();
    const QString longLine = QStringLiteral(
        "Position left open at the broker after the square-off: BUY NIFTY26DECFUT 50: the broker refused its "
        "exit 3 times (RMS:Margin Exceeds), so it is not sent again; close it with the broker.");
    window.LogEvent(longLine, 0x0000FF);
    window.LogEvent(QStringLiteral("short"), 0);
    QApplication::processEvents();
    grid::FlexGrid& grid = window.FlxEvents();
    const struct {
        int row;
        QString tip;  // the tip's text without its markup; empty: none
    } cases[] = {{1, QString()}, {2, longLine}};  // a tip once shown takes a moment to go
    for (const auto& c : cases) {
        const QRect cell = grid.visualRect(grid.model()->index(c.row, 1));
        const QPoint at = cell.center();
        QHelpEvent help(QEvent::ToolTip, at, grid.viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid.viewport(), &help);
        QTextDocument tip;
        tip.setHtml(QToolTip::text());
        EXPECT_EQ(QToolTip::isVisible() ? tip.toPlainText() : QString(), c.tip) << c.row;
    }
}
