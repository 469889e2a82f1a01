/*
 * Tests reading another program's list view against a fake desktop whose windows are plain
 * records, and finding a process id in a process table built from folders and links. Opening
 * places buffers in the process that owns the window; attaching checks the window and fills a
 * ListViewInfo; the text calls depend on both. The two steps may come in either order, but
 * headings are read while attaching and stay empty if the buffers are not there yet. The fake
 * counts its live blocks, so a buffer that is not released shows up.
 */
#include "base/ApiDmListView.h"
#include "tests/base/FakeForeignDesktop.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace zentor;
using zentor::test::FakeForeignDesktop;

namespace {

constexpr WindowHandle kOrderBook = 0x101;
// Named only as the order book's header; it gets no window entry of its own.
constexpr WindowHandle kOrderBookHeader = 0x102;
constexpr WindowHandle kButton = 0x201;
constexpr WindowHandle kNoHeader = 0x301;
constexpr std::uint32_t kTerminal = 4242;

// A broker terminal with its order book (report view, three columns, two orders), a button and a
// list view without a header.
class ForeignListView : public ::testing::Test {
protected:
    ForeignListView() {
        FakeForeignDesktop::Window book;
        book.className = QStringLiteral("SysListView32");
        // The two lowest bits give the view type: 0x50010001 & 3 is 1, which is the viewMode
        // expected after attaching.
        book.style = 0x50010001;  // child, visible, ..., report view
        book.rect = {10, 20, 610, 420};
        book.processId = kTerminal;
        book.header = kOrderBookHeader;
        book.columns = {{80, "Order No"}, {120, "Symbol"}, {60, "Qty"}};
        book.rows = {{"1001", "NIFTY", "50"}, {"1002", QByteArray(300, 'x'), ""}};
        desktop.windows[kOrderBook] = book;

        FakeForeignDesktop::Window button;
        button.className = QStringLiteral("Button");
        button.processId = kTerminal;
        desktop.windows[kButton] = button;

        FakeForeignDesktop::Window bare;
        bare.className = QStringLiteral("WindowsForms10.LISTVIEW.app");
        bare.style = 3;
        bare.processId = kTerminal;
        bare.columns = {{45, "Only"}};
        desktop.windows[kNoHeader] = bare;
    }

    FakeForeignDesktop desktop;
    // Declared after the desktop, so it is built later and destroyed earlier. It has to refer to
    // the desktop rather than copy it, because the constructor body adds the windows afterwards.
    ApiDmListView reader{desktop};
};

}  // namespace

TEST_F(ForeignListView, AttachesAReportViewWithItsColumns) {
    reader.OpenListViewProcess(kOrderBook);
    ListViewInfo info;
    info.windowHandle = kOrderBook;
    ASSERT_TRUE(reader.AttachListView(info));
    EXPECT_EQ(info.className, QStringLiteral("SysListView32"));
    EXPECT_EQ(info.viewMode, 1);
    EXPECT_EQ(info.itemCount, 2);
    EXPECT_EQ(info.columnCount, 3);
    EXPECT_EQ(info.rect.left, 10);
    EXPECT_EQ(info.rect.bottom, 420);
    EXPECT_EQ(info.columnWidths, (std::vector<std::int32_t>{80, 120, 60}));
    EXPECT_EQ(info.columnTexts, (QStringList{"Order No", "Symbol", "Qty"}));

    // Rows and columns count from 1, so (1, 2) is the symbol of the first order.
    EXPECT_EQ(reader.GetListViewItemText(1, 1), QStringLiteral("1001"));
    EXPECT_EQ(reader.GetListViewItemText(1, 2), QStringLiteral("NIFTY"));
    EXPECT_EQ(reader.GetListViewItemText(2, 2), QString(254, QLatin1Char('x')));  // 300 characters cut
    EXPECT_EQ(reader.GetListViewItemText(2, 3), QString());                       // empty cell
    EXPECT_EQ(reader.GetListViewColumnText(3), QStringLiteral("Qty"));
    EXPECT_EQ(reader.GetListViewColumnText(4), QString());  // no such column
}

// The class name is searched for "listview" without regard to case: "SysListView32" and
// "WindowsForms10.LISTVIEW.app" pass, "Button" does not.
TEST_F(ForeignListView, ClassNameDecidesWhatAttaches) {
    reader.OpenListViewProcess(kNoHeader);
    ListViewInfo bare;
    bare.windowHandle = kNoHeader;
    ASSERT_TRUE(reader.AttachListView(bare));  // "LISTVIEW" in capitals, no header
    EXPECT_EQ(bare.viewMode, 3);
    EXPECT_EQ(bare.columnCount, 1);
    EXPECT_EQ(bare.columnWidths, (std::vector<std::int32_t>{45}));

    ListViewInfo button;
    button.windowHandle = kButton;
    // Filled beforehand to show that a refusal because of the class zeroes the handle and the
    // counts, yet still reports the class name it found.
    button.itemCount = 7;
    button.columnCount = 2;
    EXPECT_FALSE(reader.AttachListView(button));
    EXPECT_EQ(button.windowHandle, 0u);
    EXPECT_EQ(button.itemCount, 0);
    EXPECT_EQ(button.columnCount, 0);
    EXPECT_EQ(button.className, QStringLiteral("Button"));
    EXPECT_EQ(reader.GetListViewItemText(1, 1), QString());  // the failed attach forgot the list view

    ListViewInfo gone;
    gone.windowHandle = 0x999;
    gone.itemCount = 5;
    EXPECT_FALSE(reader.AttachListView(gone));
    EXPECT_EQ(gone.windowHandle, 0x999u);  // not a window: the record is left as it was
    EXPECT_EQ(gone.itemCount, 5);
}

TEST_F(ForeignListView, TextsAreEmptyWithoutBuffers) {
    ListViewInfo info;
    info.windowHandle = kOrderBook;
    ASSERT_TRUE(reader.AttachListView(info));  // attached before open: headings read empty
    EXPECT_EQ(info.columnTexts, (QStringList{"", "", ""}));
    EXPECT_EQ(reader.GetListViewItemText(1, 1), QString());

    // Opening after the attach is enough: the reader still knows its list view and needs no second
    // AttachListView.
    reader.OpenListViewProcess(kOrderBook);
    EXPECT_EQ(reader.GetListViewItemText(1, 1), QStringLiteral("1001"));
    EXPECT_EQ(desktop.liveBlocks(), 2);
    reader.FreeListViewProcess();
    EXPECT_EQ(desktop.liveBlocks(), 0);
    EXPECT_EQ(reader.GetListViewItemText(1, 1), QString());
    EXPECT_EQ(reader.GetListViewColumnText(1), QString());
    reader.FreeListViewProcess();  // nothing held: nothing happens
    EXPECT_EQ(desktop.liveBlocks(), 0);

    // Without rights no buffers can be had. Attaching still succeeds and lists three headings, all
    // empty, because only the texts depend on the buffers.
    desktop.lockedProcesses.insert(kTerminal);  // no rights on the terminal's process
    reader.OpenListViewProcess(kOrderBook);
    ASSERT_TRUE(reader.AttachListView(info));
    EXPECT_EQ(info.columnTexts, (QStringList{"", "", ""}));
    EXPECT_EQ(reader.GetListViewItemText(1, 2), QString());
}

TEST_F(ForeignListView, OpeningAgainReleasesTheEarlierBuffers) {
    reader.OpenListViewProcess(kOrderBook);
    reader.OpenListViewProcess(kOrderBook);
    // Two blocks, not four: the second open gives back the first pair before it keeps its own.
    EXPECT_EQ(desktop.liveBlocks(), 2);
}

TEST(ForeignListViewUnavailable, NothingAttachesAndNothingIsHeld) {
    UnavailableForeignDesktop desktop;
    ApiDmListView reader(desktop);
    EXPECT_FALSE(desktop.IsAvailable());
    reader.OpenListViewProcess(0x101);
    ListViewInfo info;
    info.windowHandle = 0x101;
    EXPECT_FALSE(reader.AttachListView(info));
    EXPECT_EQ(reader.GetListViewColumnText(1), QString());
    EXPECT_EQ(reader.GetListViewItemText(1, 1), QString());
    reader.FreeListViewProcess();
}

namespace {

// A process table with entries "<id>/exe" linking to their programs.
void addProcess(const QString& root, int id, const QString& program) {
    const QString folder = root + QLatin1Char('/') + QString::number(id);
    ASSERT_TRUE(QDir().mkpath(folder));
    // symlink accepts a target that does not exist, so none of the programs has to be installed. A
    // failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(
        ::symlink(QFile::encodeName(program).constData(), QFile::encodeName(folder + "/exe").constData()), 0);
}

}  // namespace

TEST(ProcessIdByName, FirstMatchIgnoringCaseAndTheWindowsExtension) {
    QTemporaryDir proc;
    ASSERT_TRUE(proc.isValid());
    // The kernel adds " (deleted)" to the link of a running program whose file is gone, and the
    // search has to drop it to match. Process 9 wins over 77 as the lower number; sorted as text,
    // "77" would come first.
    addProcess(proc.path(), 9, QStringLiteral("/opt/zentor/ZentorWebView (deleted)"));  // replaced since
    addProcess(proc.path(), 77, QStringLiteral("/opt/zentor/ZentorWebView"));
    addProcess(proc.path(), 12, QStringLiteral("/usr/bin/bash"));
    ASSERT_TRUE(QDir().mkpath(proc.path() + "/self"));
    ASSERT_TRUE(QDir().mkpath(proc.path() + "/500"));  // a process whose program cannot be read
    QFile cmdline(proc.path() + "/500/cmdline");
    ASSERT_TRUE(cmdline.open(QIODevice::WriteOnly));
    // With no exe link, the name comes from the first string of cmdline. The length must be given
    // because a NUL ends each argument: 14 bytes of path, 1 NUL, 2 for -D and 1 NUL make 18.
    cmdline.write(QByteArray("/usr/sbin/Sshd\0-D\0", 18));
    cmdline.close();

    struct Case {
        const char* name;
        std::uint32_t id;
    };
    // An id of 0 means not found. The whole name has to match, so the beginning "ZentorWeb" finds
    // nothing.
    const Case cases[] = {
        {"ZentorWebView", 9},
        {"zentorwebview.exe", 9},
        {"ZENTORWEBVIEW.EXE", 9},
        {"bash", 12},
        {"sshd", 500},
        {"ZentorWeb", 0},
        {"", 0},
        {"self", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ApiWindowsProcessID::GetProcessIdByName(QString::fromLatin1(c.name), proc.path()), c.id)
            << c.name;
    }
}

TEST(ProcessIdByName, FindsARunningProgram) {
    const QString self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    // Keeps what follows the last slash; with no slash, lastIndexOf gives -1 and the whole string
    // stays. The upper case makes the search succeed only if it ignores case.
    const QString name = self.mid(self.lastIndexOf(QLatin1Char('/')) + 1).toUpper();
    const std::uint32_t id = ApiWindowsProcessID::GetProcessIdByName(name);
    ASSERT_NE(id, 0u);
    // Copies of this test may run side by side, from other trees too; the one found runs a
    // program of the same name.
    const QString found = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(id));
    EXPECT_EQ(found.mid(found.lastIndexOf(QLatin1Char('/')) + 1).toUpper(), name) << found.toStdString();
}
