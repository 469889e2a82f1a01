/*
 * Checks the stock manager grid, which shows one row per trade entry with its quantity, prices,
 * strategy, robot state and buttons. Most tests change an entry's fields directly and call load()
 * again: the same call builds the rows the first time and updates them afterwards. Some results
 * depend on the previous load, such as the price colours, the picture assignments and the bold of
 * a flat position, so the order of the loads matters. One test goes further and drives the cell
 * editor and the order transitions over the same shared state, to follow a typed price through a
 * reversal.
 */
#include "tests/tradewindow/views/TradeViewFixture.h"
#include "tradewindow/views/CellEditor.h"

#include <map>

namespace zentor::test {
namespace {

using views::CellPicture;
using views::GridLayoutKind;

class StockManagerView : public TradeViewTest {
protected:
    StockManagerView() { layOut(GridLayoutKind::StockManager); }
    void load() { views::LoadStockManager(grid, sources()); }
    // Returns the live entry, so changes through it are seen by the next load. Entry ids start at
    // 1 and equal the grid row.
    TradeManagerEntry& entry(std::int32_t id) { return world.state.at(id); }
};

TEST(StockManagerTexts, QuantityInLots) {
    struct Case {
        std::int32_t qty, lot, mult;
        const char* text;
    };
    // Lots are qty / lot x multiplier, rounded half to even: 75 / 50 = 1.5 and 125 / 50 = 2.5 both
    // give 2, and 100 / 25 x 3 gives 12. A lot size of 0 cannot be divided by and gives a bare 0,
    // while a quantity of 0 with a real lot size still shows its lots.
    const Case cases[] = {{50, 25, 1, "50 (2)"}, {75, 50, 1, "75 (2)"},    {125, 50, 1, "125 (2)"},
                          {10, 0, 1, "0"},       {100, 25, 3, "100 (12)"}, {0, 25, 1, "0 (0)"}};
    for (const Case& c : cases)
        EXPECT_EQ(views::QuantityInLotsText(c.qty, c.lot, c.mult), QLatin1String(c.text));
    // 2000000000 x 2 lots exceeds the 32-bit limit of 2147483647, so the call throws instead of
    // wrapping round.
    EXPECT_THROW(views::QuantityInLotsText(2000000000, 1, 2), BasicError);
}

TEST_F(StockManagerView, OneRowPerSlotWithFreeSlotsHidden) {
    const std::int32_t s = addSymbol(100);
    world.addEntry(s);
    const std::int32_t free = world.addEntry(s);
    world.addEntry(s);
    // A freed slot keeps its row and is only hidden, so the third entry stays on row 3 and rows
    // keep matching entry ids.
    entry(free).InUse = false;
    load();
    ASSERT_EQ(grid.rows(), 4);
    EXPECT_EQ(grid.shownRows(), (std::vector<int>{1, 3}));
    EXPECT_EQ(grid.text(3, 0), QStringLiteral("3"));
    EXPECT_EQ(grid.rowHeight(1), 360);
    EXPECT_TRUE(grid.editable());
}

TEST_F(StockManagerView, RowTexts) {
    const std::int32_t s = addSymbol(100);
    const std::int32_t id = world.addEntry(s);
    TradeManagerEntry& e = entry(id);
    e.Quantity = 50;
    e.LotSize = 25;
    e.LotMultiplier = 1;
    e.TargetPrice = 101.456;
    // A price of 0 means that none is set, and it shows as a dash in column 14.
    e.StopLossPrice = 0;
    e.LTP = 100.25;
    e.NetPrice = 99.125;
    e.ChartStrategy = QStringLiteral("Supertrend");
    e.ChartPrvInterval = 5;
    // The quantity is passed as a positive number; the minus in column 10 comes from the SELL
    // side.
    world.openPosition(id, QStringLiteral("SELL"), 40, 99.125);
    load();
    EXPECT_EQ(grid.text(1, 1), QString::number(s));
    EXPECT_EQ(grid.text(1, 8), QStringLiteral("-"));
    EXPECT_EQ(grid.text(1, 9), QStringLiteral("50 (2)"));
    EXPECT_EQ(grid.text(1, 10), QStringLiteral("-40"));
    EXPECT_TRUE(grid.bold(1, 10));
    EXPECT_EQ(grid.text(1, 11), QStringLiteral("99.125"));
    EXPECT_EQ(grid.text(1, 12), QStringLiteral("100.25"));
    EXPECT_EQ(grid.text(1, 13), QStringLiteral("101.46"));
    EXPECT_EQ(grid.text(1, 14), QStringLiteral("-"));
    EXPECT_EQ(grid.text(1, 15), QStringLiteral("Supertrend"));
    EXPECT_EQ(grid.text(1, 16), QStringLiteral("5"));
    // For a short, column 17 is the buy button, the side that closes it.
    EXPECT_EQ(grid.text(1, 17), QStringLiteral("BUY"));
    EXPECT_EQ(grid.picture(1, 17), CellPicture::ButtonBuy);
    EXPECT_EQ(grid.foreColor(1, 17), views::kWhite);
    EXPECT_EQ(grid.picture(1, 18), CellPicture::ButtonSell);
    EXPECT_EQ(grid.picture(1, 19), CellPicture::Start);
    // The columns with a cell button are quantity, target, stop loss, strategy and interval, the
    // values a trader sets.
    for (int c : {9, 13, 14, 15, 16}) EXPECT_TRUE(grid.columnButton(c)) << c;
    for (int c : {8, 11, 12, 17, 18, 19}) EXPECT_FALSE(grid.columnButton(c)) << c;

    // Long shows the plain number in bold; flat shows 0 in black and keeps the earlier bold.
    world.openPosition(id, QStringLiteral("BUY"), 40, 99);
    load();
    EXPECT_EQ(grid.text(1, 10), QStringLiteral("40"));
    world.openPosition(id, QString(), 0, 0);
    // An arbitrary colour, planted so that the black checked below has to come from the load.
    grid.setForeColor(1, 10, 0x123456);
    load();
    EXPECT_EQ(grid.text(1, 10), QStringLiteral("0"));
    EXPECT_EQ(grid.foreColor(1, 10), views::kBlack);
    EXPECT_TRUE(grid.bold(1, 10));
}

TEST_F(StockManagerView, RowColoursByRobotState) {
    const std::int32_t s = addSymbol(100);
    const std::int32_t id = world.addEntry(s);
    TradeManagerEntry& e = entry(id);
    // col0 is expected in columns 0 and 1, col5 in columns 5 and 16, because a stopped entry can
    // colour the two parts of its row differently.
    struct Case {
        const char* name;
        bool robot;
        std::int32_t netQty;
        bool stopped;
        std::int32_t stopCode;
        views::OleColour col0, col5;
    };
    // The two parts differ only for a stopped entry: the left is Rejected, and the right turns to
    // Warning if a position is still held or the stop code is 4. So code 1 gives Warning with 10
    // held and Rejected when flat.
    const Case cases[] = {
        {"running", true, 10, false, 0, Colours::StartRobot, Colours::StartRobot},
        {"off with position", false, 10, false, 0, Colours::StopRobot, Colours::StopRobot},
        {"off and flat", false, 0, false, 0, Colours::OpenRobot, Colours::OpenRobot},
        {"stopped with position", false, 10, true, 1, Colours::Rejected, Colours::Warning},
        {"stopped flat", false, 0, true, 1, Colours::Rejected, Colours::Rejected},
        {"stopped flat by its strategy", false, 0, true, 4, Colours::Rejected, Colours::Warning},
    };
    // One entry goes through all the cases, and each sets all four fields, so nothing carries over
    // from the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e.RobotTradeOn = c.robot;
        e.NetQty = c.netQty;
        e.TradingStopped = c.stopped;
        e.StopCode = c.stopCode;
        load();
        EXPECT_EQ(grid.backColor(1, 0), c.col0);
        EXPECT_EQ(grid.backColor(1, 1), c.col0);
        EXPECT_EQ(grid.backColor(1, 5), c.col5);
        EXPECT_EQ(grid.backColor(1, 16), c.col5);
        EXPECT_EQ(grid.picture(1, 19), c.robot ? CellPicture::Stop : CellPicture::Start);
    }
}

TEST_F(StockManagerView, MarksOfAnEntrysOwnTargetStopLossAndPair) {
    const std::int32_t s = addSymbol(100);
    const std::int32_t id = world.addEntry(s);
    TradeManagerEntry& e = entry(id);
    e.RobotTradeOn = true;
    load();
    // Without a mark of their own the target and stop loss cells take the colour of the row.
    EXPECT_EQ(grid.backColor(1, 13), Colours::StartRobot);
    EXPECT_EQ(grid.backColor(1, 14), Colours::StartRobot);
    e.TargetColour = 1;
    e.StopLossColour = 1;
    e.PairOn = true;
    // The pair is active on this very entry, which is what sets the strategy in bold; with the id
    // at 0 the bold goes again although PairOn stays set.
    e.PairActiveID = id;
    load();
    EXPECT_EQ(grid.backColor(1, 13), Colours::IndividualTGT);
    EXPECT_EQ(grid.backColor(1, 14), Colours::IndividualSL);
    EXPECT_EQ(grid.backColor(1, 15), Colours::Warning);
    EXPECT_TRUE(grid.bold(1, 15));
    e.PairActiveID = 0;
    load();
    EXPECT_FALSE(grid.bold(1, 15));
}

TEST_F(StockManagerView, LastPriceColoursOnlyAfterTheFirstPass) {
    const std::int32_t s = addSymbol(100);
    const std::int32_t id = world.addEntry(s);
    TradeManagerEntry& e = entry(id);
    e.LTP = 100;
    load();  // changes the row count: no up or down
    EXPECT_NE(grid.backColor(1, 12), views::kPriceUp);
    e.LTP = 100.5;
    load();
    // The load keeps the earlier price here, and 100.5 against 100 is what colours the cell as a
    // rise.
    EXPECT_EQ(e.PrevLTP, 100);
    EXPECT_EQ(grid.backColor(1, 12), views::kPriceUp);
    e.LTP = 99;
    load();
    EXPECT_EQ(grid.backColor(1, 12), views::kPriceDown);
    grid.setForeColor(1, 12, 0x123456);
    load();  // unchanged: black text, the row's back colour
    EXPECT_EQ(grid.foreColor(1, 12), views::kBlack);
    // The entry is flat with its robot off, so the row's own colour is OpenRobot.
    EXPECT_EQ(grid.backColor(1, 12), Colours::OpenRobot);
}

TEST_F(StockManagerView, PicturesAreAssignedOnlyWhenTheyChange) {
    const std::int32_t s = addSymbol(100);
    world.addEntry(s);
    load();
    const int writes = grid.pictureWrites();
    // One assignment for each of the button columns 17, 18 and 19.
    EXPECT_EQ(writes, 3);
    load();
    EXPECT_EQ(grid.pictureWrites(), writes);
    world.state.at(1).RobotTradeOn = true;
    load();
    // Switching the robot on changes only column 19, from Start to Stop, so one assignment is
    // added and the other two pictures are left alone.
    EXPECT_EQ(grid.pictureWrites(), writes + 1);
}

TEST_F(StockManagerView, AnOverflowEndsThePassWithOneLogLine) {
    const std::int32_t s = addSymbol(100);
    world.addEntry(s);
    const std::int32_t bad = world.addEntry(s);
    world.addEntry(s);
    // This first load builds the three rows, so the next one has old text in them to replace or to
    // leave.
    load();
    entry(1).ScripName = QStringLiteral("FIRST");
    entry(3).ScripName = QStringLiteral("THIRD");
    // 2000000000 / 1 x 4 lots does not fit 32 bits. The failure is caught within the load: row 1
    // is already updated, row 3 keeps its old name, and the log gets a single line.
    entry(bad).Quantity = 2000000000;
    entry(bad).LotSize = 1;
    entry(bad).LotMultiplier = 4;
    load();
    EXPECT_EQ(grid.text(1, 2), QStringLiteral("FIRST"));
    EXPECT_NE(grid.text(3, 2), QStringLiteral("THIRD"));
    const QString log = world.errorLogText();
    EXPECT_EQ(log.count(QStringLiteral("OrdeMa....>>Load_StockManager>> : ")), 1) << log.toStdString();
}

TEST_F(StockManagerView, AnEmptyTableShowsTheHeaderAlone) {
    load();
    EXPECT_EQ(grid.rows(), 1);
}

// The trader's target and stop loss, typed as prices in the cell editor on a long, end with it: the
// fill that reverses it to short clears both, and the grid shows no target and no stop loss for the
// short instead of the long's prices (which the engine would test against the short at once).
TEST_F(StockManagerView, ATradersPricesEndWithTheirPosition) {
    // Takes the editor's cell writes into a map of its own, apart from the fixture's grid. The
    // prices checked in the grid can therefore only have arrived through the entry and the next
    // load.
    struct Cells final : views::CellEditorGrid {
        void setCellText(int row, int col, const QString& text) override { cells[{row, col}] = text; }
        std::map<std::pair<int, int>, QString> cells;
    } cells;
    const std::int16_t qtyInLots = 0;
    views::CellEditor editor(world.services, qtyInLots, cells);
    // Works on the same services, requests and book as the view, so a processed fill changes the
    // entry that load() reads.
    ApiOrderBookTransitions transitions(world.services, requests, book, QStringLiteral("DEMO"), QString());

    const std::int32_t s = addSymbol(22300, 2, 50);
    const std::int32_t id = world.addEntry(s);
    entry(id).Quantity = 50;
    transitions.OrderTransitionsProcess(addRequest(s, QStringLiteral("BUY"), 50, 22300), 2);
    ASSERT_EQ(entry(id).NetSide, QStringLiteral("BUY"));
    // Fills the form as if the trader had opened the given cell: the row, column and ids go in
    // before Form_Types, the price type and text after it, and the click then applies them.
    const auto typePrice = [&](const QString& key, int col, const char* price) {
        views::CellEditorForm& f = editor.form();
        f.lblRow = QStringLiteral("1");
        f.lblCol = QString::number(col);
        f.lblTmCode = QString::number(id);
        f.lblScripCode = QString::number(s);
        editor.Form_Types(key);
        f.visible = true;
        f.priceType = 3;  // "Price"
        f.txtPrice = QString::fromLatin1(price);
        editor.cmdPrice_Click();
    };
    typePrice(views::CellEditorKeys::Target, 13, "22349.6");
    typePrice(views::CellEditorKeys::StopLoss, 14, "22239.6");
    load();
    EXPECT_EQ(grid.text(1, 13), QStringLiteral("22349.6"));
    EXPECT_EQ(grid.text(1, 14), QStringLiteral("22239.6"));

    // Selling 100 against a long of 50 closes it with the first 50 and opens a short with the
    // rest, hence SELL with a quantity of 50.
    transitions.OrderTransitionsProcess(addRequest(s, QStringLiteral("SELL"), 100, 22276.95), 2);
    ASSERT_EQ(entry(id).NetSide, QStringLiteral("SELL"));
    ASSERT_EQ(entry(id).NetQty, 50);
    // The marks of a trader's own prices must go along with the prices, or the short would still
    // count as having a target and stop loss set by hand.
    EXPECT_FALSE(entry(id).TargetModified);
    EXPECT_FALSE(entry(id).StopLossModified);
    EXPECT_EQ(entry(id).PLMode, EntryPLModes::Nobody);
    load();
    EXPECT_EQ(grid.text(1, 10), QStringLiteral("-50"));
    EXPECT_EQ(grid.text(1, 13), QStringLiteral("-"));
    EXPECT_EQ(grid.text(1, 14), QStringLiteral("-"));

    // An exit of the short is queued, which clears the entry's own side while it works: the short
    // still reads -50, never +50.
    entry(id).NetSide.clear();
    // NetSide is now empty and NetQty was a positive 50, so neither of them can supply the minus
    // sign that is expected below.
    entry(id).PositionOpen = false;
    load();
    EXPECT_EQ(grid.text(1, 10), QStringLiteral("-50"));
}

// Where the trend stands, an entry that waits for an order of its own says so: one whose fate at the
// broker is unknown, one still working; else its trend.
TEST_F(StockManagerView, AnEntryWaitingForItsOrderSaysWhy) {
    // An unknown order outranks a working one: with both counts at 1 the text names the unknown
    // one.
    const struct {
        std::int32_t working, unknown;
        const char* text;
    } cases[] = {{1, 1, "WAITS: ORDER UNKNOWN"}, {1, 0, "WAITS: ORDER WORKING"}, {0, 0, "BUY"}};
    const std::int32_t id = world.addEntry(addSymbol(100));
    for (const auto& c : cases) {
        // The trend is set in each case, so the waiting text has to replace a real trend, not just
        // fill an empty cell.
        entry(id).TrendText = QStringLiteral("BUY");
        entry(id).WorkingOrders = c.working;
        entry(id).UnknownOrders = c.unknown;
        load();
        EXPECT_EQ(grid.text(1, 8), QLatin1String(c.text));
    }
}

}  // namespace
}  // namespace zentor::test
