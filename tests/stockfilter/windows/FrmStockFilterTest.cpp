// The stock filter window offscreen: its opening state, the period rule in its pickers, Search on
// a saved list with the hits in the tab's grid, the saving of a result as a list with the
// group-name box, the fifth tab's labels and tooltips, the export and closing.

#include "stockfilter/windows/FrmStockFilter.h"

#include "platform/grid/FlexGrid.h"
#include "platform/grid/FlexGridModel.h"
#include "tests/stockfilter/StockFilterFixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <deque>

namespace zentor {
namespace {

using namespace stockfilter;

// These tests drive the stock filter window through its own widgets and click handlers, against a
// fixture market of three scrips and two lists. The fixture hands the window a set of callbacks in
// place of message boxes, questions, the export dialog and the clock, so nothing blocks and each
// outcome lands in a member the test can read. The steps inside a test build on one another: the
// tab, the pickers, the saved lists and the recorded messages carry over, which is why messages
// are cleared between steps. Moving a step changes what the later ones start from.
struct Shown {
    StockFilterIcon icon;
    QString text;
    QString title;
};

// The callbacks from services() capture this fixture, so it has to outlive the window. It does,
// because each test keeps its window as a local of the test body, which is destroyed before the
// fixture.
struct StockFilterWindowTest : ::testing::Test {
    test::StockFilterFixture f;
    // Grows with each message the window shows. Tests clear it before a step so that size 1 and
    // index 0 speak of that step alone.
    std::vector<Shown> messages;
    std::vector<QString> questions;
    std::deque<bool> answers;  // the answers to the next questions; No once they run out
    // The path the export dialog gives back. Left unset, it plays a dialog that was dismissed.
    QString exportAnswer;
    QString exportedTo;
    int exportedCols = 0;
    // Wednesday 13 March 2024, 14:37:12.
    dt::OleDate server = *dt::fromParts(2024, 3, 13, 14, 37, 12);

    // The closes give one outcome per direction: from first to last ACC gains 3 (100 to 103), DR.
    // REDDY'S gains 1 (10 to 11) and BEL loses 3 (50 to 47). The apostrophe in DR. REDDY'S travels
    // through search and save, so a name that is badly quoted on the way to the database shows up
    // as a missing row.
    StockFilterWindowTest() {
        f.addScrip(1, QStringLiteral("ACC"));
        f.addScrip(2, QStringLiteral("BEL"));
        f.addScrip(3, QStringLiteral("DR. REDDY'S"));
        f.addDailyCloses(1, 20240311, {100, 101, 103});
        f.addDailyCloses(2, 20240311, {50, 48, 47});
        f.addDailyCloses(3, 20240311, {10, 10.5, 11});
        f.addList(QStringLiteral("MY STOCKS"), {"ACC", "BEL", "DR. REDDY'S"});
        f.addList(QStringLiteral("EMPTY LIST"), {});
    }

    FrmStockFilterServices services() {
        return FrmStockFilterServices{
            f.master,
            [this] { return &f.history; },
            [this] { return server; },
            f.root.root().root(),
            [this](StockFilterIcon icon, const QString& text, const QString& title) {
                messages.push_back({icon, text, title});
            },
            [this](const QString& text, const QString&) {
                questions.push_back(text);
                // The question is recorded before this check, so one that falls back to No can
                // still be counted and read by the test.
                if (answers.empty()) return false;
                const bool yes = answers.front();
                answers.pop_front();
                return yes;
            },
            [this](const QString&, const QString&) { return exportAnswer; },
            [this](const grid::FlexGridModel& grid, const QString& path) {
                // No file is written: the path and the column count are enough to tell that the
                // export ran, and on which grid.
                exportedTo = path;
                exportedCols = grid.cols();
                return true;
            }};
    }

    // Both pickers go into one string, to the second, so a single comparison catches a change at
    // either end.
    static QString range(FrmStockFilter& w) {
        return dt::formatDateTime(dt::fromQDateTime(w.DTPStart().dateTime())) + QStringLiteral(" - ") +
               dt::formatDateTime(dt::fromQDateTime(w.DTPEnd().dateTime()));
    }

    // The handler is called by hand because setting a combo's index from code does not emit the
    // activated signal a user's choice does. The text must match an item exactly: findText gives
    // -1 otherwise, which clears the selection.
    static void choosePeriod(FrmStockFilter& w, const char* period) {
        w.ComDayFilter().setCurrentIndex(w.ComDayFilter().findText(QString::fromLatin1(period)));
        w.ComDayFilter_Click();
    }

    // Picks the list as a user would, handler included, and then presses the real button. The
    // button is found by its object name, so cmdSearch has to stay its name.
    void search(FrmStockFilter& w, const char* list) {
        w.Combo_GroupMaster().setCurrentText(QString::fromLatin1(list));
        w.Combo_GroupMaster_Click();
        w.findChild<QPushButton*>(QStringLiteral("cmdSearch"))->click();
    }
};

TEST_F(StockFilterWindowTest, OpensOnTheFirstListTheOpeningMinutesAndTheFifthTab) {
    FrmStockFilter w(services());
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Stock Filter!"));
    QStringList lists;
    for (int i = 0; i < w.Combo_GroupMaster().count(); ++i) lists << w.Combo_GroupMaster().itemText(i);
    // MY STOCKS was added before EMPTY LIST, yet comes after it here: the selector does not follow
    // the order of insertion.
    EXPECT_EQ(lists, (QStringList{"EMPTY LIST", "FAVORITES", "MY STOCKS", "Stock Recommendation"}));
    // The zero belongs to EMPTY LIST, the first entry, which the window selects by itself.
    EXPECT_EQ(w.Frame_FilterComp().title(), QStringLiteral("Select Groups! (0)"));
    EXPECT_EQ(w.ComDayFilter().currentText(), QStringLiteral("5 Min"));
    // The server time is 14:37:12, but on the fifth tab the period counts forward from 09:00, so 5
    // Min ends at 09:05.
    EXPECT_EQ(range(w), QStringLiteral("13/03/2024 09:00:00 - 13/03/2024 09:05:00"));
    EXPECT_EQ(w.SSTab_FilterStock().currentIndex(), kOpenHighLow);
    QStringList captions;
    for (int i = 0; i < w.SSTab_FilterStock().count(); ++i) {
        captions << w.SSTab_FilterStock().tabText(i);
        EXPECT_TRUE(w.SSTab_FilterStock().isTabEnabled(i));
    }
    EXPECT_EQ(captions, (QStringList{"Increase Stocks", "Decrease Stock", " Price Base Stock", "Price Changes", "OH-OL Stock"}));
    const grid::FlexGridModel& g = w.FlxCompanies(kOpenHighLow).gridModel();
    // The size of a grid without results; the search test meets the same 25 rows again after a
    // scan that finds nothing.
    EXPECT_EQ(g.rows(), 25);
    EXPECT_EQ(g.cols(), 10);
    EXPECT_EQ(g.text(0, 4), QStringLiteral("Change(P.O)"));
    EXPECT_EQ(g.rowHeight(0), 500);
    EXPECT_FALSE(w.Frame_Groupname().isVisible());
    EXPECT_TRUE(messages.empty());

    w.Combo_GroupMaster().setCurrentText(QStringLiteral("MY STOCKS"));
    w.Combo_GroupMaster_Click();
    EXPECT_EQ(w.Frame_FilterComp().title(), QStringLiteral("Select Groups! (3)"));

    // The range follows the period; a tab switch keeps it, the fifth tab takes an hour at most.
    w.SSTab_FilterStock().setCurrentIndex(kIncrease);
    EXPECT_EQ(w.FlxCompanies(kIncrease).gridModel().cols(), 9);
    EXPECT_EQ(range(w), QStringLiteral("13/03/2024 09:00:00 - 13/03/2024 09:05:00"));
    choosePeriod(w, "1 Hour");
    // Away from the fifth tab the period counts back from the server time. 1 Hour spans 59
    // minutes, 13:38:12 to 14:37:12.
    EXPECT_EQ(range(w), QStringLiteral("13/03/2024 13:38:12 - 13/03/2024 14:37:12"));
    choosePeriod(w, "OneYear");
    // OneYear reaches back 364 days from 13 March 2024, a span that includes 29 February, and so
    // starts on 15 March 2023.
    EXPECT_EQ(range(w), QStringLiteral("15/03/2023 14:37:12 - 13/03/2024 14:37:12"));
    w.SSTab_FilterStock().setCurrentIndex(kOpenHighLow);
    // Arriving on the fifth tab with a year's range raises no objection. The one-hour limit is
    // applied when a period is chosen, as the next step shows.
    EXPECT_EQ(range(w), QStringLiteral("15/03/2023 14:37:12 - 13/03/2024 14:37:12"));
    choosePeriod(w, "3 Hour");
    // An ASSERT rather than an EXPECT, since the lines below index into the vector and must not
    // run when it is empty.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Please select below 1 hour"));
    EXPECT_EQ(messages[0].title, QStringLiteral("OH-OL Stock"));
    // The refused choice is replaced by the longest one allowed, and the range is worked out anew
    // from the opening: 09:00 to 10:00.
    EXPECT_EQ(w.ComDayFilter().currentText(), QStringLiteral("1 Hour"));
    EXPECT_EQ(range(w), QStringLiteral("13/03/2024 09:00:00 - 13/03/2024 10:00:00"));

    // Esc closes the window, also from the group-name box.
    w.Frame_Groupname().show();
    w.txtNewGroupName().setFocus();
    // The key goes to the text box, not the window, so this also covers Esc being passed on from a
    // focused child.
    QTest::keyClick(&w.txtNewGroupName(), Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(StockFilterWindowTest, AnEmptyGroupTableLeavesTheSelectorEmpty) {
    // Emptied before the window is built, so that it opens on a table without a single group.
    ASSERT_TRUE(f.master.exec(QStringLiteral("DELETE FROM Group_Master")));
    FrmStockFilter w(services());
    EXPECT_EQ(w.Combo_GroupMaster().count(), 0);
    // With nothing to select the title carries no count yet; Refresh is what adds the (0).
    EXPECT_EQ(w.Frame_FilterComp().title(), QStringLiteral("Select Groups!"));
    w.findChild<QPushButton*>(QStringLiteral("cmdRefresh"))->click();
    EXPECT_EQ(w.Frame_FilterComp().title(), QStringLiteral("Select Groups! (0)"));
}

TEST_F(StockFilterWindowTest, SearchShowsTheHitsAndSaveKeepsThemAsAList) {
    FrmStockFilter w(services());
    // Resizing to the same size looks idle, but it marks the size as set explicitly, so show()
    // does not fit the window to its contents.
    w.resize(w.size());
    w.show();
    w.SSTab_FilterStock().setCurrentIndex(kIncrease);
    // The pickers are set directly, with no period chosen, so the range takes in the first and the
    // last close of the fixture.
    w.DTPStart().setDateTime(QDateTime(QDate(2024, 3, 11), QTime(9, 0)));
    w.DTPEnd().setDateTime(QDateTime(QDate(2024, 3, 13), QTime(15, 30)));

    // A box that is no number is refused, emptied and focused.
    w.TxtValue(0).setText(QStringLiteral("x"));
    search(w, "MY STOCKS");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Decrease Rate should not be empty!"));
    EXPECT_EQ(messages[0].title, QStringLiteral("Unable To Search"));
    EXPECT_TRUE(w.TxtValue(0).text().isEmpty());
    messages.clear();
    search(w, "EMPTY LIST");
    ASSERT_EQ(messages.size(), 1u);
    // The rate box is still empty from the refused search, yet the one message is about the list:
    // an empty list is reported ahead of the box.
    EXPECT_EQ(messages[0].text, QStringLiteral("EMPTY LIST Group list empty"));
    messages.clear();

    // A threshold of 0 lets through both rising scrips, ACC and DR. REDDY'S, while BEL, down from
    // 50 to 47, stays out.
    w.TxtValue(0).setText(QStringLiteral("0"));
    search(w, "MY STOCKS");
    // The streamed text is evaluated only when the check fails, so front() is never called on an
    // empty vector.
    EXPECT_TRUE(messages.empty()) << messages.front().text.toStdString();
    EXPECT_EQ(w.ScanType(), QStringLiteral("HIGH"));
    const grid::FlexGridModel& g = w.FlxCompanies(kIncrease).gridModel();
    // The header and two hits. The cells of both rows are read next, so the test stops here if
    // they are not there.
    ASSERT_EQ(g.rows(), 3);
    EXPECT_EQ(g.text(1, 1), QStringLiteral("ACC"));
    EXPECT_EQ(g.text(1, 2), QStringLiteral("3.00"));
    // 103 less 100 is 3.00, which is 3.00% of the starting 100.
    EXPECT_EQ(g.text(1, 3), QStringLiteral("3.00%"));
    EXPECT_EQ(g.text(2, 1), QStringLiteral("DR. REDDY'S"));
    EXPECT_EQ(g.text(2, 5), QStringLiteral("11.00"));
    EXPECT_EQ(g.backColor(2, 8), kLightGreen);
    EXPECT_FALSE(g.picture(1, 3).isNull());
    EXPECT_EQ(w.TxtStocks(kIncrease).text(), QStringLiteral("2"));
    // The progress display is back at its start once the search is over, not left at 100%.
    EXPECT_EQ(w.Label_Totalprocess(kIncrease).text(), QStringLiteral("0%"));
    EXPECT_EQ(w.ProgressBar(kIncrease).value(), 0);
    // Leaves a picture of the window beside the test program for a person to look at; whether it
    // was saved is not checked.
    w.grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/stock_filter_increase.png"));

    // The first save adds the group and writes the rows.
    w.findChild<QPushButton*>(QStringLiteral("cmdSaveScrip"))->click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("2 Stock saved successfully!"));
    EXPECT_EQ(messages[0].title, QStringLiteral("Scrip List Saved!"));
    EXPECT_EQ(f.listRows(QStringLiteral("INCREASE STOCKS")), (QStringList{"ACC", "DR. REDDY'S"}));
    // The group did not exist before this save, so there was nothing to overwrite and nothing to
    // ask.
    EXPECT_TRUE(questions.empty());

    // Saving again asks to overwrite; No opens the group-name box.
    w.findChild<QPushButton*>(QStringLiteral("cmdSaveScrip"))->click();
    // No answer is queued, so the callback says No, which is the path that opens the name box.
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], QStringLiteral("Are you sure to Overwrite into INCREASE STOCKS ?"));
    EXPECT_TRUE(w.Frame_Groupname().isVisible());

    // An empty name is refused, by Enter as by Create.
    messages.clear();
    QTest::keyClick(&w.txtNewGroupName(), Qt::Key_Return);
    w.findChild<QPushButton*>(QStringLiteral("CmdCreate"))->click();
    ASSERT_EQ(messages.size(), 2u);
    for (const Shown& m : messages) {
        EXPECT_EQ(m.text, QStringLiteral("The Group Name is empty"));
        EXPECT_EQ(m.title, QStringLiteral("Create Group"));
    }
    // Still the overwrite question from before: an empty name is turned away before any creation
    // question is asked.
    EXPECT_EQ(questions.size(), 1u);

    // A typed name: the creation question, then the list under the name in capitals.
    messages.clear();
    QTest::keyClicks(&w.txtNewGroupName(), QStringLiteral("bank's"));
    // Queued before Enter is sent, because the question is asked and answered while the key press
    // is being handled.
    answers = {true};
    QTest::keyClick(&w.txtNewGroupName(), Qt::Key_Return);
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[1], QStringLiteral("Are you sure to create group bank's?"));
    // The question shows the name as typed, bank's, while the list is stored as BANK'S. The
    // apostrophe has to survive the insert as well as the lookup.
    EXPECT_EQ(f.listRows(QStringLiteral("BANK'S")), (QStringList{"ACC", "DR. REDDY'S"}));
    EXPECT_FALSE(w.Frame_Groupname().isVisible());
    EXPECT_TRUE(w.txtNewGroupName().text().isEmpty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("2 Stock saved successfully!"));

    // Overwriting replaces the rows.
    answers = {true};
    w.findChild<QPushButton*>(QStringLiteral("cmdSaveScrip"))->click();
    // Had the save appended instead of replacing, the list would hold four rows.
    EXPECT_EQ(f.listRows(QStringLiteral("INCREASE STOCKS")), (QStringList{"ACC", "DR. REDDY'S"}));

    // Cancel hides and empties the box; nothing is saved.
    w.Frame_Groupname().show();
    w.txtNewGroupName().setText(QStringLiteral("X"));
    w.findChild<QPushButton*>(QStringLiteral("CmdCancel"))->click();
    EXPECT_FALSE(w.Frame_Groupname().isVisible());
    EXPECT_TRUE(w.txtNewGroupName().text().isEmpty());
    EXPECT_EQ(f.listRows(QStringLiteral("X")), QStringList{});

    // LOW finds BEL; a scan that finds nothing says so and lays the grid out empty.
    w.SSTab_FilterStock().setCurrentIndex(kDecrease);
    messages.clear();
    // The pickers still hold 11 to 13 March, over which BEL is the one scrip of the list that
    // falls.
    search(w, "MY STOCKS");
    EXPECT_EQ(w.FlxCompanies(kDecrease).gridModel().text(1, 1), QStringLiteral("BEL"));
    EXPECT_EQ(w.FlxCompanies(kDecrease).gridModel().backColor(1, 0), kLightRed);
    w.SSTab_FilterStock().setCurrentIndex(kIncrease);
    // Moving the start leaves 13 March alone in the range, where no scrip of the list counts as
    // risen.
    w.DTPStart().setDateTime(QDateTime(QDate(2024, 3, 13), QTime(9, 0)));
    search(w, "MY STOCKS");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, QStringLiteral("Increse Stock"));
    // The three rows of the earlier result are gone. The grid is laid out again at its opening
    // size, so old hits cannot be taken for new ones.
    EXPECT_EQ(w.FlxCompanies(kIncrease).gridModel().rows(), 25);
    EXPECT_TRUE(w.FlxCompanies(kIncrease).gridModel().text(1, 0).isEmpty());
    messages.clear();
    w.findChild<QPushButton*>(QStringLiteral("cmdSaveScrip"))->click();
    ASSERT_EQ(messages.size(), 1u);
    // The earlier hits must not linger behind the empty grid, or this save would write them out
    // again.
    EXPECT_EQ(messages[0].text, QStringLiteral("No Stocks to save!"));
    EXPECT_EQ(messages[0].title, QStringLiteral("Unable To Save!"));
}

TEST_F(StockFilterWindowTest, TheFifthTabsLabelsTooltipsAndExport) {
    FrmStockFilter w(services());
    w.show();
    QComboBox& oh = w.Combo_OH_Pricechnage();
    // Several labels share the object name Label3 and are told apart by their index property, so
    // the search goes through all of them and stops at number 5.
    auto* label = [&w](int index) {
        for (QLabel* l : w.findChildren<QLabel*>(QStringLiteral("Label3")))
            if (l->property("index").toInt() == index) return l;
        // The cast gives both returns the type QLabel*; a bare nullptr would leave the lambda with
        // two different return types.
        return static_cast<QLabel*>(nullptr);
    }(5);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Enter Rate OH (%)"));
    oh.setCurrentIndex(1);
    // Emitted by hand because setCurrentIndex does not emit activated, and the label's text is
    // expected to follow a user's choice.
    Q_EMIT oh.activated(1);
    EXPECT_EQ(label->text(), QStringLiteral("Enter Rate HO (Rs.)"));
    oh.setCurrentIndex(0);
    Q_EMIT oh.activated(0);
    EXPECT_EQ(label->text(), QStringLiteral("Enter Rate HO (%)"));

    // No activated signal this time: the tooltips take the unit from the combo at the moment the
    // mouse moves, Rs. for index 1 and % for index 0.
    oh.setCurrentIndex(1);
    w.TxtOHErr().setText(QStringLiteral("0.5"));
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), QPointF(2, 2), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers at once and does not take ownership, so one event on the stack can serve
    // both boxes.
    QCoreApplication::sendEvent(&w.TxtOHErr(), &move);
    EXPECT_EQ(w.TxtOHErr().toolTip(), QStringLiteral("OH Error value in (Rs.0.5)"));
    w.TxtValue(4).setText(QStringLiteral("2"));
    oh.setCurrentIndex(0);
    QCoreApplication::sendEvent(&w.TxtValue(4), &move);
    EXPECT_EQ(w.TxtValue(4).toolTip(), QStringLiteral("Enter Rate OH (Open = [High - Err.Price] And Prv.Close < 2%)"));
    w.TxtOLErr_MouseMove();
    EXPECT_EQ(w.TxtOLErr().toolTip(), QStringLiteral("OL Error value in (-0%)"));

    // Refresh on the fifth tab keeps the OL rate and both error boxes.
    w.TxtValue(5).setText(QStringLiteral("3"));
    w.findChild<QPushButton*>(QStringLiteral("cmdRefresh"))->click();
    // The OH rate was set to 2 above, so this is a real reset and not a value that was there all
    // along.
    EXPECT_EQ(w.TxtValue(4).text(), QStringLiteral("0"));
    EXPECT_EQ(w.TxtValue(5).text(), QStringLiteral("3"));
    EXPECT_EQ(w.TxtOHErr().text(), QStringLiteral("0.5"));

    // The context menu's export writes the grid where the dialog says.
    QAction* exportItem = w.mnuStockFilter().findChild<QAction*>(QStringLiteral("mnuExport"));
    ASSERT_NE(exportItem, nullptr);
    exportItem->trigger();
    // The dialog gave back no path, so the exporter must not have been called at all.
    EXPECT_TRUE(exportedTo.isEmpty());
    exportAnswer = f.root.path(QStringLiteral("grid.htm"));
    exportItem->trigger();
    EXPECT_EQ(exportedTo, exportAnswer);
    // Ten columns mark the fifth tab's grid, the one in front; the Increase tab's grid has nine.
    EXPECT_EQ(exportedCols, 10);
}

}  // namespace
}  // namespace zentor
