// The in-cell editor window and its attachment to the trade manager window: panels, key filters,
// Escape and Enter, the OK handlers through the controls, and the grid's edit permission and edit
// buttons.

#include "tradewindow/windows/FrmNotes.h"

#include "orders/OrderPipeline.h"
#include "platform/grid/FlexGrid.h"
#include "tests/trademanager/TradeManagerFixture.h"
#include "tradewindow/windows/FrmTradeManager.h"
#include "tradewindow/windows/OrderConfigEditing.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

#include <map>

namespace zentor {
namespace {

namespace K = views::CellEditorKeys;

// A key typed into a widget, as the keyboard delivers it (through the event filters).
void typeKey(QWidget* target, int key, const QString& text = {}) {
    // Text and key code are separate: the code names the key and the text is what would be
    // inserted. Editing keys such as Home are sent without text.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    // sendEvent delivers at once and runs the event filters, so the result can be checked on the
    // next line without an event loop.
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &release);
}

void typeText(QWidget* target, const QString& text) {
    // Digits get their real key code, so '7' becomes Qt::Key_0 + 7. Other characters, the point
    // included, are sent as an unknown key, and only their text can tell whether the box accepts
    // them.
    for (QChar ch : text)
        typeKey(target, ch.isDigit() ? Qt::Key_0 + ch.digitValue() : Qt::Key_unknown, QString(ch));
}

// Keeps the last text written to each cell. Reading a cell with [] creates an empty one, so a test
// that expects no writes at all asks for an empty map instead.
class RecordingGrid final : public views::CellEditorGrid {
public:
    void setCellText(int row, int col, const QString& text) override { cells[{row, col}] = text; }
    std::map<std::pair<int, int>, QString> cells;
};

// The editor window on its own, with a recording grid in place of the trade manager's. Tests open
// it on a key, work its controls and check the entry in the world and the text sent to the grid.
class FrmNotesTest : public ::testing::Test {
protected:
    FrmNotesTest() : notes(world.services, qtyInLots, grid) {
        world.robot.OrderQtyIncreaseMode = 1;
        test::SymbolSetup s;
        s.tradingSymbol = QStringLiteral("NIFTY");
        // The entry number is needed by open, which passes it to the form as text.
        id = world.addEntry(world.addSymbol(s));
    }

    // Fills in what the caller has to supply before the editor is shown: the cell, the entry, its
    // scrip and the old text. The OK handlers write back to this row and column, so a test names
    // the ones it will check.
    void open(const QString& key, int row = 2, int col = 7) {
        views::CellEditorForm& f = notes.form();
        f.lblRow = QString::number(row);
        f.lblCol = QString::number(col);
        f.lblTmCode = QString::number(id);
        f.lblScripCode = QString::number(world.state.at(id).ScripID);
        f.tag = QStringLiteral("cell");
        // The key selects the panel and loads its values, so it must follow the form fields and
        // come before show.
        notes.Form_Types(key);
        notes.show();
    }

    std::vector<QFrame*> shownPanels() const {
        std::vector<QFrame*> out;
        // isVisibleTo asks whether a panel would show inside the window, whatever the state of the
        // window itself. The list holds the six panels, so a panel left over from an earlier key
        // is found too.
        for (QFrame* p : {notes.picQty(), notes.picTGT_SL(), notes.picCommon(), notes.picSLMngnt(),
                          notes.picYesOrNo(), notes.picIncrmnt()})
            if (p->isVisibleTo(&notes)) out.push_back(p);
        return out;
    }

    test::TradeManagerWorld world;
    std::int16_t qtyInLots = 1;
    RecordingGrid grid;
    FrmNotes notes;
    std::int32_t id = 0;
};

TEST_F(FrmNotesTest, EveryKeyShowsExactlyItsPanelWithItsDefaultButton) {
    // Needed by the IncrementTimes key: with type 3 its panel shows the pattern list in place of
    // the type list.
    world.state.at(id).IncrementType = 3;
    const std::pair<QString, QFrame*> cases[] = {
        {K::Quantity, notes.picQty()},           {K::Target, notes.picTGT_SL()},
        {K::PartialBooking, notes.picCommon()},  {K::OrdSL2, notes.picSLMngnt()},
        {K::IncrementOn, notes.picYesOrNo()},    {K::IncrementTimes, notes.picIncrmnt()},
        {K::OrderDirections, notes.picCommon()},
    };
    // One window serves all the keys in turn, so each pass also checks that the previous panel was
    // hidden. OrderDirections must stay last, because the checks after the loop rely on its panel
    // being open.
    for (const auto& [key, panel] : cases) {
        SCOPED_TRACE(key.toStdString());
        open(key);
        EXPECT_EQ(shownPanels(), std::vector<QFrame*>{panel});
        ASSERT_NE(notes.defaultButton(), nullptr);
        EXPECT_EQ(notes.defaultButton()->parentWidget(), panel);
        EXPECT_TRUE(notes.defaultButton()->isDefault());
        EXPECT_EQ(notes.defaultButton()->text(), QStringLiteral("&OK"));
        // The width belongs to the panel and is kept in twips, so the expected value goes through
        // the same conversion as the window's.
        EXPECT_EQ(notes.width(), grid::twipsToPixels(notes.form().windowWidth));
    }
    // The directions list lies over the value box only for its key.
    EXPECT_TRUE(notes.comOrderDirections()->isVisibleTo(&notes));
    EXPECT_FALSE(notes.TxtCommonValue()->isVisibleTo(&notes));
    open(K::IncrementTimes);
    EXPECT_EQ(notes.windowTitle(), QStringLiteral("Incrmt Times()"));
    EXPECT_TRUE(notes.ComIncrmntPattern()->isVisibleTo(&notes));
    EXPECT_FALSE(notes.ComIncrmntTyp()->isVisibleTo(&notes));
    EXPECT_EQ(notes.cmdIncrmnt()->x(), grid::twipsToPixels(3200 - 700));
}

TEST_F(FrmNotesTest, ValueBoxesDropEverythingButDigitsAndPoints) {
    open(K::Target);
    for (QLineEdit* box : {notes.txtPrice()}) {
        box->clear();
        typeText(box, QStringLiteral("1a-2,.5.3"));
        // Letter, minus and comma are dropped and the digits kept, but so is the second point: the
        // filter judges single characters, not whether the result is a number.
        EXPECT_EQ(box->text(), QStringLiteral("12.5.3"));
        // Backspace arrives with control character 8 as its text. A filter that looked at the text
        // alone would swallow it.
        typeKey(box, Qt::Key_Backspace, QString(QChar(8)));
        EXPECT_EQ(box->text(), QStringLiteral("12.5."));
    }
    // The boxes of the two-value panel must filter in the same way as the single price box.
    open(K::OrdSL1);
    notes.txtTgtPrice()->clear();
    typeText(notes.txtTgtPrice(), QStringLiteral("6x0"));
    EXPECT_EQ(notes.txtTgtPrice()->text(), QStringLiteral("60"));
}

// A value box takes the editing keys a text box takes: after a click behind the old value,
// Ctrl+A and then "30" leave 30, not 300. Keyboards deliver Ctrl+A with the control character or
// with the letter; a paste of text that is not a number is refused as typing it would be.
TEST_F(FrmNotesTest, ValueBoxesTakeTheEditingKeysOfATextBox) {
    open(K::Target);
    QLineEdit* box = notes.txtPrice();
    // Character 1 is what Ctrl+A sends as a control character. The plain "a" would be refused as
    // typed text, so the filter has to look at the modifier.
    const QString selectAll[] = {QString(QChar(1)), QStringLiteral("a")};
    for (const QString& text : selectAll) {
        SCOPED_TRACE(text.toStdString());
        box->setText(QStringLiteral("0"));
        // Puts the cursor behind the "0". If Ctrl+A failed to select it, typing 30 would give
        // "030".
        box->setCursorPosition(1);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, text);
        QCoreApplication::sendEvent(box, &press);
        typeText(box, QStringLiteral("30"));
        EXPECT_EQ(box->text(), QStringLiteral("30"));
    }
    // Home and Delete edit as in any box.
    box->setText(QStringLiteral("930"));
    // Home moves before the 9 and Delete removes it, so "930" becomes "30". Delete comes with
    // character 127, which must not be taken for input.
    typeKey(box, Qt::Key_Home);
    typeKey(box, Qt::Key_Delete, QString(QChar(127)));
    EXPECT_EQ(box->text(), QStringLiteral("30"));
    // Pasting: a number goes in, other text does not.
    const std::pair<QString, QString> pastes[] = {{QStringLiteral("45.5"), QStringLiteral("45.5")},
                                                   {QStringLiteral("4x5"), QStringLiteral("")}};
    for (const auto& [clip, after] : pastes) {
        SCOPED_TRACE(clip.toStdString());
        box->clear();
        QApplication::clipboard()->setText(clip);
        box->paste();
        EXPECT_EQ(box->text(), after);
    }
}

TEST_F(FrmNotesTest, TwoValueOkThroughTheControls) {
    open(K::OrdSL1, 2, 7);
    notes.txtTgtPrice()->setText(QStringLiteral("60"));
    notes.txtSLPrice()->setText(QStringLiteral("15"));
    // Clicking OK does three things in one go: stores both values in the entry, writes the joined
    // text to the cell and hides the window.
    notes.cmdSLMngnt()->click();
    EXPECT_EQ(world.state.at(id).OrderTgtLvl1, 60);
    EXPECT_EQ(world.state.at(id).OrderSLLvl1, 15);
    // The extra parentheses are needed because the comma inside the braces would otherwise split
    // the macro's arguments.
    EXPECT_EQ((grid.cells[{2, 7}]), QStringLiteral("60 : 15"));
    EXPECT_FALSE(notes.isVisible());
}

TEST_F(FrmNotesTest, EscapeHidesWithoutApplyingAndOpeningChangesNoFlag) {
    open(K::IncrementStartEnd, 2, 20);
    // Typed but not confirmed, so neither the entry nor the grid may change when Escape is
    // pressed.
    notes.txtTgtPrice()->setText(QStringLiteral("3"));
    typeKey(notes.txtTgtPrice(), Qt::Key_Escape);
    EXPECT_FALSE(notes.isVisible());
    // The tag held the old cell text given by open. Hiding the window clears it.
    EXPECT_TRUE(notes.form().tag.isEmpty());
    // Opening the start/end editor must not switch either limit on by itself, and escaping leaves
    // both off.
    EXPECT_FALSE(world.state.at(id).IncrementStartOn);
    EXPECT_FALSE(world.state.at(id).IncrementLimitOn);
    EXPECT_EQ(world.state.at(id).IncrementStartNo, 0);
    EXPECT_TRUE(grid.cells.empty());
}

TEST_F(FrmNotesTest, EnterAppliesTheShownPanel) {
    open(K::NetProfit, 3, 26);
    notes.TxtCommonValue()->setText(QStringLiteral("4000"));
    // Sent to the box, not to the window, so the key has to be caught there and passed on to the
    // OK handler of the panel being shown.
    typeKey(notes.TxtCommonValue(), Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(world.state.at(id).StockProfitAmount, 4000);
    EXPECT_EQ((grid.cells[{3, 26}]), QStringLiteral("4000"));
    EXPECT_FALSE(notes.isVisible());
}

TEST_F(FrmNotesTest, ListPanelsApplyTheChosenItem) {
    open(K::OrderDirections, 2, 31);
    EXPECT_EQ(notes.comOrderDirections()->currentIndex(), 0);
    // For directions the list position is the stored number: item 2 is stored as 2 and shown as
    // SELL.
    notes.comOrderDirections()->setCurrentIndex(2);
    notes.cmdCommon()->click();
    EXPECT_EQ(world.state.at(id).OrderDirections, 2);
    EXPECT_EQ((grid.cells[{2, 31}]), QStringLiteral("SELL"));

    open(K::IncrementOn, 2, 17);
    // The two-item list becomes a flag: item 1 is stored as true and written to the cell as YES.
    notes.comYesOrNo()->setCurrentIndex(1);
    notes.cmdYesOrNo()->click();
    EXPECT_TRUE(world.state.at(id).IncrementOn);
    EXPECT_EQ((grid.cells[{2, 17}]), QStringLiteral("YES"));

    open(K::IncrementTypes, 2, 18);
    // The type list counts from 0 but the types from 1, so item 1 is stored as type 2.
    notes.ComIncrmntTyp()->setCurrentIndex(1);
    notes.cmdIncrmnt()->click();
    EXPECT_EQ(world.state.at(id).IncrementType, 2);
    // The type also renames the heading of the column to its right: row 0 is the header and 19
    // follows the edited column 18.
    EXPECT_EQ((grid.cells[{0, 19}]), QStringLiteral("Incrmt.Times"));
    EXPECT_EQ((grid.cells[{2, 18}]), QStringLiteral("Multiply (x)"));
}

TEST_F(FrmNotesTest, QuantityPanelOffersTheLotList) {
    // Sets how many quantities the list offers. The entry's present quantity of 100 must be among
    // them to be preselected.
    world.state.LotChoiceCount = 4;
    world.state.at(id).Quantity = 100;
    open(K::Quantity, 1, 9);
    EXPECT_TRUE(notes.comLotQty()->isVisibleTo(&notes));
    EXPECT_FALSE(notes.txtQty()->isVisibleTo(&notes));
    ASSERT_EQ(notes.comLotQty()->count(), 4);
    EXPECT_EQ(notes.comLotQty()->currentText(), QStringLiteral("100"));
    // The fourth and last choice, 200. The quantity is stored as shown in the list, not as the
    // position in it.
    notes.comLotQty()->setCurrentIndex(3);
    notes.cmdQty()->click();
    EXPECT_EQ(world.state.at(id).Quantity, 200);
    EXPECT_EQ((grid.cells[{1, 9}]), QStringLiteral("200"));
}

TEST_F(FrmNotesTest, ChoosingAKindShowsTheStoredAmountInIt) {
    TradeManagerEntry& e = world.state.at(id);
    // Quantity and multiplier turn an amount into points and back: 50 over 10 x 1 is 5 points. A
    // zero in either would leave nothing to divide by.
    e.Quantity = 10;
    e.LotMultiplier = 1;
    e.StopLossValue = 50;
    e.StopLossType = 0;
    // The colour is stored with red in the lowest byte, so 0x0000FF is pure red, QColor(255, 0,
    // 0).
    world.robot.IndividualSLColor = 0x0000FF;
    open(K::StopLoss, 1, 14);
    EXPECT_EQ(notes.txtPrice()->text(), QStringLiteral("50"));
    EXPECT_EQ(notes.txtPrice()->palette().color(QPalette::Base), QColor(255, 0, 0));
    // A typed value that must not survive: choosing a kind shows the stored amount of 50 in that
    // kind, not the 7.
    notes.txtPrice()->setText(QStringLiteral("7"));
    notes.cboPriceType()->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the test emits it by hand.
    Q_EMIT notes.cboPriceType()->activated(2);
    EXPECT_EQ(notes.txtPrice()->text(), QStringLiteral("5"));
    EXPECT_EQ(notes.txtPrice()->toolTip(), QStringLiteral("Enter stoploss point"));

    // OK: 2 points on the flat entry; no side, so no price, but the amount is stored.
    notes.txtPrice()->setText(QStringLiteral("2"));
    notes.cmdPrice()->click();
    // The entry stores the amount, not the points: 2 points x 10 x 1 is 20.
    EXPECT_DOUBLE_EQ(e.StopLossValue, 20);
    EXPECT_EQ(e.StopLossType, 2);
    EXPECT_EQ((grid.cells[{1, 14}]), QStringLiteral("0"));
}

// ---- Attached to the trade manager window

class CellEditingTest : public ::testing::Test {
protected:
    // Built on the real trade manager window, so the editor is reached through the grid's own
    // signals. The dialog callback only notes the name and checks that the dialog is asked for as
    // modeless.
    CellEditingTest()
        : pipeline(world.services),
          window(FrmTradeManagerServices{world.services, pipeline}),
          editing(window, {qtyInLots, [this](const QString& name, bool modeless) {
                               dialogs.push_back(name);
                               EXPECT_TRUE(modeless);
                           }}) {
        world.robot.OrderSLManagementOn = true;
        world.robot.OrderTgtLvl1 = 50;
        world.robot.OrderSLLvl1 = 10;
        window.resize(1200, 500);
        window.show();
        // Makes entries 1 and 2 with the symbols SYM0 and SYM1, so a row number is one more than
        // the digit in its symbol.
        for (int i = 0; i < 2; ++i) {
            test::SymbolSetup s;
            s.tradingSymbol = QStringLiteral("SYM%1").arg(i);
            const std::int32_t entry = world.addEntry(world.addSymbol(s));
            world.state.at(entry).OrderTgtLvl1 = 50;
            world.state.at(entry).OrderSLLvl1 = 10;
        }
        // Only entry 2 gets a strategy with a parameters dialog. Entry 1 keeps 0 and serves as the
        // case without one.
        world.state.at(2).ChartStrategyID = 24;
    }

    // The handler answers through the reference passed with the signal. Starting from true shows
    // that it actively permits a cell, which a start from false could not tell from no handler at
    // all.
    bool cancelOf(int col, bool before = false) {
        bool cancel = before;
        Q_EMIT window.FlxOrders().beforeEdit(1, col, cancel);
        return cancel;
    }

    test::TradeManagerWorld world;
    OrderPipeline pipeline;
    std::int16_t qtyInLots = 1;
    // The window needs the pipeline and the editing needs the window, so this order of members has
    // to stay.
    FrmTradeManager window;
    OrderConfigEditing editing;
    std::vector<QString> dialogs;
};

TEST_F(CellEditingTest, AdvanceSubTabLoadsTheConfigurationView) {
    window.selectSubTab(FrmTradeManager::KeyAdvance());
    const grid::FlexGridModel& m = window.gridModel();
    ASSERT_EQ(m.cols(), 32);
    // The header row and one row for each of the two entries.
    ASSERT_EQ(m.rows(), 3);
    EXPECT_EQ(m.text(2, 0), QStringLiteral("2"));
    EXPECT_EQ(m.text(1, 7), QStringLiteral("50 : 10"));
    EXPECT_TRUE(window.columnHasEditButton(7));
    EXPECT_FALSE(window.columnHasEditButton(13));

    // Refreshing every second rewrites the rows in place.
    world.state.at(1).OrderTgtLvl1 = 70;
    // Calls the timer's handler directly instead of waiting a second. The entry was changed behind
    // the grid's back, so the new text can only come from this refresh.
    window.timTimer_RoboTrade_Timer();
    EXPECT_EQ(m.text(1, 7), QStringLiteral("70 : 10"));
}

TEST_F(CellEditingTest, EditPermissionFollowsTheSubTab) {
    window.selectSubTab(FrmTradeManager::KeyAdvance());
    // The same column 7 is permitted here and refused on the Basic sub-tab below, because its
    // meaning changes with the view.
    EXPECT_FALSE(cancelOf(7, true));
    EXPECT_TRUE(cancelOf(10));
    window.selectSubTab(FrmTradeManager::KeyBasic());
    EXPECT_FALSE(cancelOf(13, true));
    EXPECT_TRUE(cancelOf(7));
}

TEST_F(CellEditingTest, EditButtonOpensTheEditorUnderTheCell) {
    window.selectSubTab(FrmTradeManager::KeyAdvance());
    // Row 2 stands for entry 2, whose number, scrip and name the form must receive, and whose
    // present cell text becomes the tag.
    editing.OpenCellEditor(2, 7);
    FrmNotes* notes = editing.editor();
    ASSERT_NE(notes, nullptr);
    EXPECT_TRUE(notes->isVisible());
    EXPECT_EQ(notes->form().editKey, K::OrdSL1);
    EXPECT_EQ(notes->form().lblTmCode, QStringLiteral("2"));
    EXPECT_EQ(notes->form().lblScripCode, QString::number(world.state.at(2).ScripID));
    EXPECT_EQ(notes->form().lblScripName, QStringLiteral("SYM1"));
    EXPECT_EQ(notes->form().tag, QStringLiteral("50 : 10"));
    const QRect cell = window.cellGlobalRect(2, 7);
    ASSERT_FALSE(cell.isEmpty());
    // QRect::bottom is the last row of pixels inside the cell, so one more puts the editor
    // directly under it, lined up with its left edge.
    EXPECT_EQ(notes->pos(), QPoint(cell.left(), cell.bottom() + 1));

    // Its OK writes the entry and the clicked cell of the window's grid.
    notes->txtTgtPrice()->setText(QStringLiteral("65"));
    notes->txtSLPrice()->setText(QStringLiteral("12"));
    notes->cmdSLMngnt()->click();
    EXPECT_EQ(world.state.at(2).OrderTgtLvl1, 65);
    EXPECT_EQ(window.gridModel().text(2, 7), QStringLiteral("65 : 12"));
    EXPECT_FALSE(notes->isVisible());
}

TEST_F(CellEditingTest, DoubleClickIsTheEditButtonOfPermittedCells) {
    window.selectSubTab(FrmTradeManager::KeyAdvance());
    // The editor is created when first needed, so a null pointer proves that the double click on a
    // cell without a button opened nothing.
    Q_EMIT window.FlxOrders().cellDoubleClicked(1, 10);  // the stop-loss position: no button
    EXPECT_EQ(editing.editor(), nullptr);
    Q_EMIT window.FlxOrders().cellDoubleClicked(1, 8);
    ASSERT_NE(editing.editor(), nullptr);
    EXPECT_EQ(editing.editor()->form().editKey, K::OrdSL2);
    EXPECT_EQ(editing.editor()->windowTitle(), QStringLiteral("Order SL2(%)"));
}

TEST_F(CellEditingTest, StrategyButtonOpensTheParametersDialog) {
    window.selectSubTab(FrmTradeManager::KeyBasic());
    EXPECT_TRUE(window.columnButtonEnabled(15));
    editing.OpenCellEditor(2, 15);
    // The list must still hold a single name after this call, and neither press may create the
    // cell editor.
    editing.OpenCellEditor(1, 15);  // strategy 0 has no dialog
    EXPECT_EQ(dialogs, std::vector<QString>{QStringLiteral("Donchian Channels")});
    EXPECT_EQ(editing.editor(), nullptr);
}

// Without the strategy parameters dialog the Stock Manager's "Strategy" button is greyed: a double
// click or F2 on the cell opens nothing, while the other buttons of the view keep working.
TEST(CellEditingWithoutStrategyDialog, TheStrategyButtonIsGreyed) {
    test::TradeManagerWorld world;
    OrderPipeline pipeline(world.services);
    FrmTradeManager window(FrmTradeManagerServices{world.services, pipeline});
    std::int16_t qtyInLots = 1;
    // The empty callback stands for a program without the dialog. The editing has to notice this
    // and disable the button when it attaches.
    OrderConfigEditing editing(window, {qtyInLots, {}});
    window.resize(1200, 500);
    window.show();
    const std::int32_t entry = world.addEntry(world.addSymbol({QStringLiteral("SYM0")}));
    // The same strategy opens its dialog in the test above, so the greyed button here comes from
    // the missing callback alone.
    world.state.at(entry).ChartStrategyID = 24;
    window.selectSubTab(FrmTradeManager::KeyBasic());
    // Having a button and being enabled are separate: the column keeps its button, which is shown
    // but cannot be pressed.
    ASSERT_TRUE(window.columnHasEditButton(15));
    EXPECT_FALSE(window.columnButtonEnabled(15));
    EXPECT_TRUE(window.columnButtonEnabled(13));
    std::vector<int> pressed;
    // Takes a copy of the handler the editing installed. The wrapper records the column and then
    // passes the press on, so the editor still opens as usual.
    const auto handler = window.hooks().cellButtonClicked;
    window.hooks().cellButtonClicked = [&](int row, int col) {
        pressed.push_back(col);
        handler(row, col);
    };

    Q_EMIT window.FlxOrders().cellDoubleClicked(1, 15);
    // F2 acts on the current cell, so it has to be moved to the strategy column first.
    window.FlxOrders().setCurrentCell(1, 15);
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QCoreApplication::sendEvent(&window.FlxOrders(), &f2);
    EXPECT_TRUE(pressed.empty());

    Q_EMIT window.FlxOrders().cellDoubleClicked(1, 13);  // the target's editor still opens
    EXPECT_EQ(pressed, std::vector<int>{13});
    ASSERT_NE(editing.editor(), nullptr);
    EXPECT_EQ(editing.editor()->form().editKey, K::Target);
    editing.editor()->hide();
}

}  // namespace
}  // namespace zentor
