// The portfolio window and the entry dialog offscreen, over the engine's test world: the grid's
// layout, the tick painting the grid model (texts, colours, pictures, hidden rows), the Start/Stop
// click and its question, the pop-up menu's states and commands, and the dialog driven through its
// controls.

#include "platform/grid/FlexGrid.h"
#include "tavo/TAVOPortfolioExchange.h"
#include "tavo/windows/FrmTAVOPortfolioManager.h"
#include "tavo/windows/frmTAVOStrategy.h"
#include "tests/tavo/EngineScenario.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <deque>

namespace zentor::test {
namespace {

namespace G = TAVOGrid;

// Takes the place of the network for "Set a default": it keeps the address and body of each post
// in step, so urls[0] belongs to forms[0], and answers with a fixed success text that the window
// is expected to show back to the user.
class WindowUpload final : public TAVOUploadPort {
public:
    QString PostForm(const QString& url, const QByteArray& form) override {
        urls << url;
        forms << form;
        return QStringLiteral("Success: 1 portfolios saved");
    }
    QStringList urls;
    QList<QByteArray> forms;
};

// Two clearly different colours, given to the robot settings by the fixture, so a background check
// can tell a running row from a stopped one.
constexpr std::uint32_t kStart = 0x0080FF80;
constexpr std::uint32_t kStop = 0x00C0C0FF;

// One canned answer for several fetches. It has three data rows under its header, which is the
// "(3)" the update message reports, and its first row becomes table id 1, the id the dialog test
// expects. Read as portfolio data it yields no portfolio.
const QString kTables = QStringLiteral(
    "PATTERN,TABLE,STAGE 0,STAGE 1\r\nQIPL,QIPL TYPE 1,0,1,2\r\nQIPL,A,2,3,4\r\nQIPL,B,1,1,2\r\n");

// Wires a real window and a real engine to a test world. The message boxes are callbacks that log
// their text and return queued answers, and the tests call the window's handlers and its timer
// slot directly instead of waiting for real time.
class PortfolioWindow : public ::testing::Test {
protected:
    // The members, the window among them, are built before this body runs. The colours set here
    // can therefore reach the cells only if painting reads them at the tick, not at the window's
    // construction.
    PortfolioWindow() {
        w.tm.robot.StartRobotColor = static_cast<std::int32_t>(kStart);
        w.tm.robot.StopRobotColor = static_cast<std::int32_t>(kStop);
        window.resize(900, 300);
    }

    // Writes Running straight into the record, so no question is asked and no leg is switched. Ids
    // count up from 1 in the order of the calls, and the tests rely on row n showing portfolio n.
    std::int32_t add(bool running) {
        const std::int32_t id = engineAddPortfolio(w, {});
        w.tavo.at(id).Running = running;
        return id;
    }
    grid::FlexGridModel& model() { return window.FlxPortfolioManager().gridModel(); }
    // Reads through the model's data(), as a view does, so the checks see what would be painted.
    QVariant role(int row, int col, int r) { return model().data(model().index(row, col), r); }
    std::uint32_t backOf(int row, int col) {
        return grid::fromQColor(role(row, col, Qt::BackgroundRole).value<QBrush>().color());
    }
    // Copies of a pixmap share its cache key, so equal keys mean the cell holds the very picture
    // of the label, with no comparison of pixels.
    qint64 pictureOf(int row) { return role(row, G::StartStop, Qt::DecorationRole).value<QPixmap>().cacheKey(); }
    // The cell is made current before the handler is called because the commands take their
    // portfolio from the grid's current row. No mouse event is sent; the handler gets the button,
    // the cell and a point directly.
    void press(Qt::MouseButton button, int row, int col) {
        window.FlxPortfolioManager().setCurrentCell(row, col);
        window.FlxPortfolioManager_MouseDown(button, row, col, QPoint(10, 10));
    }
    // Runs a portfolio through its first run so its legs exist and hold the first stage.
    void withLegs(std::int32_t id) {
        w.tavo.at(id).Running = true;
        // The price has to be there before the tick, since the first run chooses the strikes from
        // it.
        market.underlying(22510);
        window.timTimer_Timer();
        // An ASSERT leaves just the function it stands in, so after a failure here the calling
        // test still goes on, with its legs missing.
        ASSERT_TRUE(w.tavo.at(id).InitLegsDone);
        // Fills the orders the tick sent. Without this the legs would hold no position, and the
        // delete test could not meet its square-off warning.
        desk.fill();
    }

    // Members are built in this order and destroyed in reverse. The market, the desk and the
    // engine refer to the world, and the window refers to nearly everything above it, so the world
    // stays first and the window last.
    TavoWorld w;
    EngineMarket market{w};
    EngineOrderDesk desk{w.tm.state};
    TavoCannedFetch fetch;
    WindowUpload upload;
    bool sessionOpen = true;
    // The session state is passed as a callback over sessionOpen, so the engine gets the value at
    // the moment it asks, not a copy taken here.
    PortfolioEngine engine{{w.services, w.tm.services, desk, [](const QString&) { return false; },
                            [this](const QString&) { return sessionOpen; }, [] { return false; }}};
    // In the tests below 1 goes ahead and 2 cancels, so an empty queue means consent here, while
    // an empty yesNo queue means refusal.
    std::deque<int> buttons;  // the custom box's answers, in order (1 when none is left)
    QStringList custom;       // title: text of every custom box
    std::deque<bool> yesNo;   // the Yes/No answers (No when none is left)
    QStringList questions;    // title: text of every Yes/No question
    // Runs inside the Yes/No callback before its answer is returned, which lets a test look at the
    // grid while the question is still open. It is empty unless a test sets it.
    std::function<void()> whileAsked;
    // Title and text of every plain message, joined as in the other lists. A box with an empty
    // title therefore starts with ": ".
    QStringList plain;
    bool mainFocused = false;
    bool checked = false;
    // The services are filled by position, so a new one must be added at the matching place in
    // this list. The callbacks capture the fixture and use the queues and logs above, which have
    // to exist before the window does and outlive it.
    FrmTAVOPortfolioManager window{FrmTAVOPortfolioManagerServices{
        w.services,
        engine,
        fetch,
        upload,
        [] { return QStringLiteral("http://vendor.test"); },
        [] { return QStringLiteral("PID-7"); },
        [] { return false; },
        [this](const QString& prompt, const QString& title, int, const QStringList&) {
            custom << title + QStringLiteral(": ") + prompt;
            if (buttons.empty()) return 1;
            const int b = buttons.front();
            buttons.pop_front();
            return b;
        },
        [this](const QString& text, const QString& title) {
            questions << title + QStringLiteral(": ") + text;
            if (whileAsked) whileAsked();
            if (yesNo.empty()) return false;
            const bool y = yesNo.front();
            yesNo.pop_front();
            return y;
        },
        [this](const QString& text, const QString& title, int) { plain << title + QStringLiteral(": ") + text; },
        {},
        [this](bool on) { checked = on; },
        [this] { mainFocused = true; }}};
};

// Looks at the window before any tick, while the grid still has its design size of 25 rows. The
// first tick cuts that down to the header plus the portfolios.
TEST_F(PortfolioWindow, LayoutMenuAndPictures) {
    EXPECT_EQ(window.objectName(), QStringLiteral("FrmTAVOPortfolioManager"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("TAVO - Portfolio Manager"));
    ASSERT_NE(window.findChild<QTimer*>(QStringLiteral("timTimer")), nullptr);
    EXPECT_EQ(window.timTimer()->interval(), 500);
    EXPECT_TRUE(window.timTimer()->isActive());
    for (const char* name : {"imgStop", "imgStart", "imgStopAct", "imgStartAct"}) {
        auto* label = window.findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_NE(label, nullptr) << name;
        // The window has not been shown yet, so isVisible() would be false for any child and prove
        // nothing. isVisibleTo() asks whether the label would show once its window does.
        EXPECT_FALSE(label->isVisibleTo(&window)) << name;
    }
    EXPECT_NE(window.findChild<grid::FlexGrid*>(QStringLiteral("FlxPortfolioManager")), nullptr);
    EXPECT_EQ(model().cols(), 23);
    EXPECT_EQ(model().rows(), 25);
    EXPECT_EQ(model().fixedRows(), 1);
    EXPECT_EQ(model().rowHeight(0), 300);
    EXPECT_EQ(model().text(0, 0), QStringLiteral("ID"));
    EXPECT_EQ(model().text(0, 21), QStringLiteral("P/L"));
    EXPECT_EQ(model().colAlignment(G::Underlying), grid::LeftCenter);
    EXPECT_EQ(model().colAlignment(G::CallStrike), grid::RightCenter);
    EXPECT_EQ(model().colDataType(G::LtpPrice), grid::TypeDouble);

    QStringList captions;
    // Separators are recorded as "-", so the single comparison below pins the captions, their
    // order and the grouping.
    for (QAction* a : window.mnuTAVO()->actions()) {
        EXPECT_TRUE(a->isVisible()) << a->objectName().toStdString();
        captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    }
    EXPECT_EQ(captions, QStringList({"&TAVO -  Option Spread", "&TAVO -  Table Update", "&TAVO -  Set a default",
                                     "&TAVO -  Report", "&TAVO -  Delete", "-", "Option Spread", "-", "&Start",
                                     "&Stop", "-", "Star&t ALL", "Sto&p ALL", "-", "Refresh"}));
    EXPECT_FALSE(window.menuItem(QStringLiteral("mnuTAVOReport"))->isEnabled());

    // The resize unit is the window's width over the 23 columns; Refresh goes back to the design
    // unit (width / 20), 100 twips wider on the two columns whose extras differ.
    window.show();
    window.resize(1200, 400);
    // Lets the pending resize event reach the window, so the columns are set for the new width
    // before they are measured.
    QApplication::processEvents();
    const int twips = grid::pixelsToTwips(window.frameGeometry().width());
    // With the units described above, a frame 23000 twips wide gives a resize unit of 1000 and a
    // column of 1300; after Refresh the design unit is 1150 and the same column is 1550.
    EXPECT_EQ(model().colWidth(G::StagePauseType), G::ResizeUnit(twips) + 300);
    window.mnuRefresh_Click();
    EXPECT_EQ(model().colWidth(G::StagePauseType), G::DesignUnit(twips) + 400);
    EXPECT_EQ(model().colWidth(G::ID), G::DesignUnit(twips) - 300);
    // Refresh leaves the header row current, which is why the row commands do nothing until
    // another cell is chosen.
    EXPECT_EQ(window.FlxPortfolioManager().row(), 0);

    window.FDPane1_OnShown();
    EXPECT_TRUE(checked);
    window.FDPane1_OnHidden();
    EXPECT_FALSE(checked);
}

// Three portfolios in three states: 1 runs, 2 is stopped after a run, 3 is inactive. The inactive
// one keeps its row, merely hidden, so the grid has 4 rows (header and three) and row numbers
// still match the ids.
TEST_F(PortfolioWindow, TheTickPaintsTheGridModel) {
    w.tavo.TAVONfoSessionOpen = true;
    add(true);
    add(false);
    add(false);
    w.tavo.at(3).Active = false;
    w.tavo.at(2).LastUnderlyingPrice = 22400;  // ran before
    market.underlying(22510);
    // Switched on first, so that finding it off after the tick proves the tick did it.
    window.menuItem(QStringLiteral("mnuTAVOOptionSpread"))->setEnabled(true);
    // A tick paints the rows and then steps the engine. What a step changes shows one tick later:
    // the strike cell is yellow now and cyan after the next tick.
    window.timTimer_Timer();

    EXPECT_EQ(model().rows(), 4);
    EXPECT_EQ(role(1, G::ID, Qt::DisplayRole).toString(), QStringLiteral("1"));
    EXPECT_EQ(role(1, G::Underlying, Qt::DisplayRole).toString(), QStringLiteral("NIFTY"));
    EXPECT_EQ(role(1, G::LtpPrice, Qt::DisplayRole).toString(), QStringLiteral("22510"));
    EXPECT_EQ(model().rowHeight(1), 360);
    EXPECT_EQ(backOf(1, G::ID), kStart);                  // running
    EXPECT_EQ(backOf(1, G::CallStrike), G::kYellow);      // no strike yet when the row was painted
    EXPECT_EQ(backOf(1, G::LtpPrice), kStart);            // a rise from the empty cell
    EXPECT_EQ(backOf(2, G::ID), kStop);                   // stopped after a run
    EXPECT_EQ(backOf(2, G::CallStrike), 0x00F8F8F8u);     // plain: the row's own (alternate) colour
    EXPECT_EQ(pictureOf(1), window.imgStart().cacheKey());
    EXPECT_EQ(pictureOf(2), window.imgStop().cacheKey());
    EXPECT_EQ(role(1, G::StartStop, grid::FlexGridModel::PictureAlignmentRole).toInt(), grid::CenterCenter);
    EXPECT_TRUE(model().rowHidden(3));
    EXPECT_FALSE(model().rowHidden(1));
    EXPECT_FALSE(window.menuItem(QStringLiteral("mnuTAVOOptionSpread"))->isEnabled());  // it stepped one

    // A confirmation picture is replaced on the next tick.
    model().setPicture(1, G::StartStop, window.imgStartAct());
    window.timTimer_Timer();
    EXPECT_EQ(pictureOf(1), window.imgStart().cacheKey());
    EXPECT_EQ(backOf(1, G::CallStrike), G::kCyan);  // the strike was chosen by the first step
    // With its one running portfolio halted, the next tick steps nothing and gives the menu item
    // back.
    w.tavo.at(1).Running = false;
    window.timTimer_Timer();
    EXPECT_TRUE(window.menuItem(QStringLiteral("mnuTAVOOptionSpread"))->isEnabled());
}

// Follows the picture cell through a click: the "Act" picture stands while the question is open, a
// No puts the former picture back at once, and a Yes leaves the "Act" picture until the next tick
// paints the new state.
TEST_F(PortfolioWindow, AStartStopClickAsksAndDoesWhatTheCommandsDo) {
    w.tavo.TAVONfoSessionOpen = true;
    const std::int32_t id = add(true);
    withLegs(id);
    window.timTimer_Timer();
    // Reads both legs afresh at each call, call leg first, through the trade ids held by the
    // portfolio.
    const auto legs = [&] {
        return std::pair{w.tm.state.at(w.tavo.at(id).CallTradeManagerID).RobotTradeOn,
                         w.tm.state.at(w.tavo.at(id).PutTradeManagerID).RobotTradeOn};
    };
    qint64 shownWhileAsked = 0;
    // The picture has to be noted during the question, because a No has already restored it by the
    // time the click returns.
    whileAsked = [&] { shownWhileAsked = pictureOf(1); };

    // No: the portfolio runs on and shows its picture again.
    press(Qt::LeftButton, 1, G::StartStop);
    // No answer was queued, so the question came back as No.
    EXPECT_EQ(questions.back(),
              QStringLiteral("STOP Zentor!: Please confirm: Do you want to STOP Zentor trading in NIFTY?"));
    EXPECT_EQ(shownWhileAsked, window.imgStopAct().cacheKey());
    EXPECT_TRUE(w.tavo.at(id).Running);
    EXPECT_EQ(pictureOf(1), window.imgStart().cacheKey());

    // Yes: it stops, and its legs stop trading as with "&Stop".
    yesNo = {true};
    press(Qt::LeftButton, 1, G::StartStop);
    EXPECT_FALSE(w.tavo.at(id).Running);
    EXPECT_EQ(legs(), std::pair(false, false));
    EXPECT_EQ(pictureOf(1), window.imgStopAct().cacheKey());  // until the next tick
    window.timTimer_Timer();
    EXPECT_EQ(pictureOf(1), window.imgStop().cacheKey());

    yesNo = {true};
    // The same click on the same cell now asks to START, because the question follows the
    // portfolio's present state.
    press(Qt::LeftButton, 1, G::StartStop);
    EXPECT_TRUE(questions.back().startsWith(QStringLiteral("START Zentor!!: ")));
    EXPECT_EQ(shownWhileAsked, window.imgStartAct().cacheKey());
    EXPECT_TRUE(w.tavo.at(id).Running);
    EXPECT_EQ(legs(), std::pair(true, true));

    // Other columns, rows without a code and other buttons ask nothing.
    const qsizetype asked = questions.size();
    press(Qt::LeftButton, 1, G::Underlying);
    press(Qt::LeftButton, 2, G::StartStop);
    press(Qt::MiddleButton, 1, G::StartStop);
    EXPECT_EQ(questions.size(), asked);
}

// Covers a portfolio whose legs exist but whose stage quantities were never worked out. A start
// that took InitLegsDone as proof that the first run was complete would run without entering a
// trade.
TEST_F(PortfolioWindow, AStartAfterTheFirstQuantitiesFailedOpensTheStageAndTrades) {
    w.tavo.TAVONfoSessionOpen = true;
    const std::int32_t id = add(true);
    const std::int32_t table = w.tavo.at(id).IncrementalTableID;
    // No table has this id, so the step builds the legs, fails at the quantities and stops the
    // portfolio itself.
    w.tavo.at(id).IncrementalTableID = 9;  // the table is gone: the first quantities fail
    market.underlying(22510);
    window.timTimer_Timer();
    ASSERT_FALSE(w.tavo.at(id).Running);
    ASSERT_TRUE(w.tavo.at(id).InitLegsDone);
    // The failing tick had painted the row before its step stopped the portfolio, so the Stop
    // picture needs this second tick.
    window.timTimer_Timer();
    EXPECT_EQ(pictureOf(1), window.imgStop().cacheKey());

    // The table is back; the trader starts the portfolio from its row.
    w.tavo.at(id).IncrementalTableID = table;
    yesNo = {true};
    press(Qt::LeftButton, 1, G::StartStop);
    ASSERT_TRUE(w.tavo.at(id).Running);
    window.timTimer_Timer();
    EXPECT_TRUE(w.tavo.at(id).Running);
    EXPECT_TRUE(w.tavo.at(id).QtyUpdated);
    EXPECT_EQ(desk.sent.size(), 2u);  // both legs entered
    window.timTimer_Timer();
    EXPECT_EQ(pictureOf(1), window.imgStart().cacheKey());
}

TEST_F(PortfolioWindow, TheRightButtonSetsTheMenuForTheRow) {
    // With only the header row no menu shows.
    add(true);
    // Drops the design rows, leaving the header alone; the next tick brings back the rows of the
    // portfolios.
    model().setRows(1);
    press(Qt::RightButton, 0, 0);
    EXPECT_FALSE(window.mnuTAVO()->isVisible());

    add(false);
    window.timTimer_Timer();
    // Row 1 runs, so it can be stopped but neither started nor deleted; row 2 is stopped and gets
    // the opposite.
    press(Qt::RightButton, 1, G::Underlying);
    EXPECT_FALSE(window.menuItem(QStringLiteral("mnuStart"))->isEnabled());
    EXPECT_TRUE(window.menuItem(QStringLiteral("mnuStop"))->isEnabled());
    EXPECT_FALSE(window.menuItem(QStringLiteral("mnuTAVODelete"))->isEnabled());
    // The handler returns with the menu still open, so it is closed before the next press.
    window.mnuTAVO()->hide();
    press(Qt::RightButton, 2, G::Underlying);
    EXPECT_TRUE(window.menuItem(QStringLiteral("mnuStart"))->isEnabled());
    EXPECT_FALSE(window.menuItem(QStringLiteral("mnuStop"))->isEnabled());
    EXPECT_TRUE(window.menuItem(QStringLiteral("mnuTAVODelete"))->isEnabled());
    window.mnuTAVO()->hide();
}

TEST_F(PortfolioWindow, StartStopAllAndRefreshFindPortfoliosThroughTheIdCells) {
    add(false);
    add(false);
    add(false);
    w.tavo.at(2).Active = false;
    window.timTimer_Timer();
    // Right after Refresh the header row is current: the commands do nothing.
    window.mnuRefresh_Click();
    window.mnuStartALL_Click();
    EXPECT_FALSE(w.tavo.at(1).Running);
    // The commands read ids out of the ID cells, so the grid is painted again before they are
    // used.
    window.timTimer_Timer();
    // Any portfolio row would do for Start ALL; row 3 is picked because the single Stop below acts
    // on the current row.
    window.FlxPortfolioManager().setCurrentCell(3, 2);
    window.mnuStartALL_Click();
    EXPECT_TRUE(w.tavo.at(1).Running);
    EXPECT_FALSE(w.tavo.at(2).Running);
    EXPECT_TRUE(w.tavo.at(3).Running);
    window.mnuStop_Click();  // row 3's portfolio, by its ID cell
    EXPECT_FALSE(w.tavo.at(3).Running);
    EXPECT_TRUE(w.tavo.at(1).Running);
    window.mnuStopALL_Click();
    EXPECT_FALSE(w.tavo.at(1).Running);
    window.FlxPortfolioManager().setCurrentCell(1, 0);
    window.mnuStart_Click();
    EXPECT_TRUE(w.tavo.at(1).Running);
}

// Delete passes up to three gates in turn: an open leg ends it with a notice and no question, then
// comes the confirmation, then a second question when transactions are found. A No at either
// question leaves the portfolio active.
TEST_F(PortfolioWindow, DeleteAsksOnceOrTwiceAndWaitsForFlatLegs) {
    w.tavo.TAVONfoSessionOpen = true;
    const std::int32_t id = add(true);
    withLegs(id);
    w.tavo.at(id).Running = false;
    window.timTimer_Timer();
    window.FlxPortfolioManager().setCurrentCell(1, 0);

    // The legs hold the first stage: the trader is told to square off first.
    window.mnuTAVODelete_Click();
    EXPECT_TRUE(questions.isEmpty());
    ASSERT_EQ(custom.size(), 1);
    EXPECT_TRUE(custom[0].startsWith(QStringLiteral("Delete Portfolio!: A leg of the NIFTY portfolio")));
    EXPECT_TRUE(w.tavo.at(id).Active);

    // Squares the legs off by hand. The leg keeps its quantity and its open flag separately, so
    // both are cleared.
    for (const std::int32_t leg : {w.tavo.at(id).CallTradeManagerID, w.tavo.at(id).PutTradeManagerID}) {
        w.tm.state.at(leg).NetQty = 0;
        w.tm.state.at(leg).PositionOpen = false;
    }
    yesNo = {false};
    window.mnuTAVODelete_Click();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0], QStringLiteral("Delete Portfolio!: Are you sure you want to delete in NIFTY?\r\n"
                                           "ATM | 0 | QIPL | QIPL TYPE 1"));
    EXPECT_TRUE(w.tavo.at(id).Active);
    // Yes to the first question and No to the second. The log keeps growing: one question from the
    // try before plus two now makes 3, and the second warning is at index 2.
    yesNo = {true, false};
    window.mnuTAVODelete_Click();
    ASSERT_EQ(questions.size(), 3);
    EXPECT_EQ(questions[2], QStringLiteral("Warning!: 1 - Portfolio transactions found\r\nAre you sure you want to "
                                           "delete them?"));
    EXPECT_TRUE(w.tavo.at(id).Active);
    yesNo = {true, true};
    window.mnuTAVODelete_Click();
    EXPECT_FALSE(w.tavo.at(id).Active);
    // Deleting gives the leg's trade slot back. The portfolio's record stays, marked inactive, so
    // its id can still be read and its row is hidden instead of removed.
    EXPECT_FALSE(w.tm.state.at(w.tavo.at(id).CallTradeManagerID).InUse);
    window.timTimer_Timer();
    EXPECT_TRUE(model().rowHidden(1));
}

TEST_F(PortfolioWindow, OptionSpreadAndSetDefaultAskFirst) {
    add(false);
    // One answer for each of the two commands; a cancelled command must neither fetch nor post.
    buttons = {2, 2};  // Cancel both
    window.mnuTAVOOptionSpread_Click();
    window.mnuTAVOAdminSetDefault_Click();
    EXPECT_EQ(custom, QStringList({"Option Spread!: Are you sure you want to initiate the Option Spread strategy?",
                                   "Default strategy!: Are you sure you want to set this as the default in the Option "
                                   "Spread strategy?"}));
    EXPECT_TRUE(fetch.urls.isEmpty());
    EXPECT_TRUE(upload.forms.isEmpty());

    // Set a default: the active portfolios go with the product key; the answer is shown.
    buttons = {1};
    window.mnuTAVOAdminSetDefault_Click();
    ASSERT_EQ(upload.forms.size(), 1);
    EXPECT_EQ(upload.urls[0], QStringLiteral("http://vendor.test/api/tavo/tavo_upload.asp"));
    // The body is form-encoded: %3Croot%3E1%2C stands for "<root>1,", so the data opens with the
    // root tag and the first portfolio's values.
    EXPECT_TRUE(upload.forms[0].startsWith("pkey=PID-7&data=%3Croot%3E1%2C"));
    EXPECT_EQ(plain.back(), QStringLiteral(": Response from server: Success: 1 portfolios saved"));

    // Refused while a portfolio runs: nothing is fetched.
    w.tavo.at(1).Running = true;
    buttons = {1};
    window.mnuTAVOOptionSpread_Click();
    EXPECT_TRUE(fetch.urls.isEmpty());
    EXPECT_TRUE(custom.back().startsWith(QStringLiteral("Option Spread!: The option spread cannot be downloaded")));

    // Initiated with no tables loaded: the tables first, then the portfolios.
    w.tavo.at(1).Running = false;
    fetch.answer = kTables;
    buttons = {1};
    window.mnuTAVOOptionSpread_Click();
    EXPECT_EQ(fetch.urls, QStringList({"http://vendor.test/api/tavo/tavo_quantity_table.csv",
                                       "http://vendor.test/api/tavo/tavo_data.csv"}));
    EXPECT_TRUE(w.tavo.TAVOIncrementTablesLoaded);
    // The bound falls from 1 to 0, since the download replaces the portfolios held before instead
    // of adding to them.
    EXPECT_EQ(w.tavo.upperBound(), 0);  // the tables' text holds no portfolio row

    window.mnuTAVAdminIncremeitTableUpdate_Click();
    EXPECT_EQ(plain.back(), QStringLiteral("TAVO increment table: The TAVO increment table was updated successfully. (3)"));
}

// Works the dialog as a user would, one control after another, because a choice in one fills or
// locks others: the underlying sets the strike and the stage adjustment, the moneyness opens the
// strike box, and the strike process locks the P/L choice.
TEST_F(PortfolioWindow, TheEntryDialogAddsAPortfolioFromItsControls) {
    fetch.answer = kTables;
    window.mnuTAVOAdminOptionSpread_Click();
    frmTAVOStrategy* dialog = window.entryDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("TAVO - Options Spread"));
    EXPECT_TRUE(w.tavo.TAVOIncrementTablesLoaded);  // synchronised at its load
    const auto pick = [&](const char* combo, const char* text) {
        QComboBox* c = dialog->combo(QString::fromLatin1(combo));
        ASSERT_NE(c, nullptr) << combo;
        const int index = c->findText(QString::fromLatin1(text));
        ASSERT_GE(index, 0) << combo << " " << text;
        c->setCurrentIndex(index);
        // Setting the index from code does not emit activated(), which Qt keeps for a user's
        // choice, so it is sent by hand to run what hangs on that signal.
        Q_EMIT c->activated(index);
    };
    pick("cboUnderlying", "NIFTY");
    EXPECT_EQ(dialog->box(QStringLiteral("txtStrike"))->text(), QStringLiteral("50"));
    EXPECT_EQ(dialog->box(QStringLiteral("txtStageAdjustment"))->text(), QStringLiteral("50"));
    pick("cboMoneyness", "OTM");
    QLineEdit* strike = dialog->box(QStringLiteral("txtStrike"));
    EXPECT_TRUE(strike->isEnabled());
    strike->setFocus();
    // With the old text selected, the first accepted digit replaces it. Without this the box would
    // not end as a plain "100".
    strike->selectAll();
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(strike, &letter);
    EXPECT_EQ(strike->text(), QStringLiteral("50"));  // a letter never reaches the box
    for (const char* key : {"1", "0", "0"}) {
        // The key code is the same for the three events; the line edit inserts the event's text,
        // which is what differs.
        QKeyEvent digit(QEvent::KeyPress, Qt::Key_0, Qt::NoModifier, QString::fromLatin1(key));
        QApplication::sendEvent(strike, &digit);
    }
    EXPECT_EQ(strike->text(), QStringLiteral("100"));
    pick("cboStrikeProcessType", "SWAP");
    EXPECT_FALSE(dialog->combo(QStringLiteral("cboStagePLCalc"))->isEnabled());
    pick("cboPattern", "QIPL");
    pick("cboIncrementalTable", "QIPL TYPE 1");
    pick("cboStagePause", "NO");

    dialog->findChild<QPushButton*>(QStringLiteral("cmdTAVOAdd"))->click();
    ASSERT_EQ(w.tavo.upperBound(), 1);
    EXPECT_EQ(w.tavo.at(1).Strike, 100);
    EXPECT_EQ(w.tavo.at(1).Moneyness, QStringLiteral("OTM"));
    // Id 1 is the first data row of the canned tables, the one named "QIPL TYPE 1".
    EXPECT_EQ(w.tavo.at(1).IncrementalTableID, 1);
    // The padding spaces are part of the texts and are compared exactly.
    EXPECT_EQ(custom.back(), QStringLiteral("Success!     : The option spread has been created successfully      "));
    EXPECT_EQ(dialog->combo(QStringLiteral("cboStagePauseType"))->currentText(), QStringLiteral("LSP"));
    EXPECT_TRUE(dialog->isVisible());  // ready for the next one

    // The same again is a duplicate; Cancel hides the dialog with its choices kept.
    dialog->findChild<QPushButton*>(QStringLiteral("cmdTAVOAdd"))->click();
    EXPECT_TRUE(custom.back().startsWith(QStringLiteral("Warning duplicate records!")));
    dialog->findChild<QPushButton*>(QStringLiteral("cmdTAVOCancel"))->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(mainFocused);
    window.mnuTAVOAdminOptionSpread_Click();
    // Cancel hides the dialog and does not destroy it, so the same object comes back with its
    // choices and without a second fetch of the tables.
    EXPECT_EQ(window.entryDialog(), dialog);
    EXPECT_EQ(dialog->combo(QStringLiteral("cboMoneyness"))->currentText(), QStringLiteral("OTM"));
    EXPECT_EQ(fetch.urls.size(), 1);  // loaded once
}

}  // namespace
}  // namespace zentor::test
