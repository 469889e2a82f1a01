// The in-cell editor's rules: panel preparation, the quantity and lot list, the target and
// stop-loss conversions, and what every OK stores in the entry, the history files and the grid.

#include "tradewindow/views/CellEditor.h"

#include "platform/Basic.h"
#include "settings_store/MdlINIReader.h"
#include "tests/trademanager/TradeManagerFixture.h"

#include <gtest/gtest.h>

#include <map>

namespace zentor::views {
namespace {

namespace K = CellEditorKeys;

// The two colours differ from each other, from 0 and from white, so a check on a colour also shows
// which side's setting was used and whether the value was marked at all.
constexpr std::int32_t kIndividualTGT = 0x00112233;
constexpr std::int32_t kIndividualSL = 0x00445566;

// Keeps the last text written to each cell, so a test can check both what an OK wrote and, through
// an empty map, that it wrote nothing.
class RecordingGrid final : public CellEditorGrid {
public:
    void setCellText(int row, int col, const QString& text) override { cells[{row, col}] = text; }
    // A cell that was never written reads as "<unset>", which keeps it apart from a cell that was
    // given an empty text.
    QString at(int row, int col) const {
        const auto it = cells.find({row, col});
        return it == cells.end() ? QStringLiteral("<unset>") : it->second;
    }
    std::map<std::pair<int, int>, QString> cells;
};

// Runs a real editor on the miniature world. A test opens a cell with open(), changes the form as
// a user would, calls an OK method and then checks the entry, the history and the grid. The form
// lives as long as the editor, so whatever one opening leaves in it is still there at the next.
class CellEditorTest : public ::testing::Test {
protected:
    CellEditorTest() : editor(world.services, qtyInLots, grid) {
        world.robot.IndividualTGTColor = kIndividualTGT;
        world.robot.IndividualSLColor = kIndividualSL;
        // Mode 1 makes the increment times an addition, with the caption "(+)" and the value in
        // IncrementAdd; mode 2 stands for multiplication.
        world.robot.OrderQtyIncreaseMode = 1;
    }

    // Adds a symbol and an entry on it and gives the entry's number. The entry's quantity starts
    // as the lot size, so a test that sets none works with 50.
    std::int32_t addEntry(const QString& exchange, const QString& instrument, std::int32_t lotSize = 50,
                          std::int32_t lotMultiplier = 1) {
        test::SymbolSetup s;
        // The number of symbols so far goes into the name, so several entries in one test get
        // separate symbols and separate history.
        s.tradingSymbol = QStringLiteral("SYM%1").arg(world.specs.size() + 1);
        s.exchange = exchange;
        s.instrument = instrument;
        s.lotSize = lotSize;
        s.lotMultiplier = lotMultiplier;
        return world.addEntry(world.addSymbol(s));
    }

    // Looks the entry up anew at each call. Adding an entry appends to the table and may move its
    // elements, so take a kept reference only after the last addEntry it has to outlive.
    TradeManagerEntry& entry(std::int32_t id) { return world.state.at(id); }

    // What the grid does before it shows the editor over cell (row, col) of entry `id`.
    void open(const QString& key, std::int32_t id, int row = 1, int col = 9) {
        // The labels come first because Form_Types finds the entry through them. The form is made
        // visible only afterwards, so a later check that it is hidden proves that the OK or Escape
        // did it.
        CellEditorForm& f = editor.form();
        f.lblRow = QString::number(row);
        f.lblCol = QString::number(col);
        f.lblTmCode = QString::number(id);
        // An entry number outside the table has no scrip to read, so the code becomes "0" and the
        // tests can open the editor for a missing entry.
        f.lblScripCode = world.state.isEntryId(id) ? QString::number(entry(id).ScripID) : QStringLiteral("0");
        f.lblScripName = QStringLiteral("SYM");
        // A tag that isn't empty lets a test see that Escape clears it.
        f.tag = QStringLiteral("cell text");
        editor.Form_Types(key);
        f.visible = true;
    }

    // Reads the stored history amount of the entry's scrip. The 0 as third argument asks for the
    // value, whereas the tests that store one pass 1 and the amount. A name other than "Qty" or
    // "Tgt" reads the risk history.
    std::int32_t history(const char* file, std::int32_t id) {
        const TradeManagerEntry& e = entry(id);
        const QString name = QString::fromLatin1(file);
        if (name == QLatin1String("Qty"))
            return world.settingsStore.QtyHistoryValue(e.Exchange, e.ScripID, 0, 0);
        if (name == QLatin1String("Tgt"))
            return world.settingsStore.TgtHistoryValue(e.Exchange, e.ScripID, 0, 0);
        return world.settingsStore.RiskHistoryValue(e.Exchange, e.ScripID, 0, 0);
    }

    // Members are built in the order of declaration and the editor is given the three above it, so
    // it has to stay last.
    test::TradeManagerWorld world;
    // Tests change this after the editor is built and expect the next opening to follow it.
    std::int16_t qtyInLots = 0;
    RecordingGrid grid;
    CellEditor editor;
};

// ---- Preparing the panels

TEST_F(CellEditorTest, EachKeyPreparesItsPanelCaptionAndWidth) {
    const std::int32_t id = addEntry(QStringLiteral("NFO"), QStringLiteral("FUTIDX"));
    // Type 1 is needed for the last row: an entry of type 3 or 0 would get the pattern list for
    // its increment times instead of the one-value panel.
    entry(id).IncrementType = 1;
    struct Case {
        QString key;
        const char* caption;
        CellEditorPanel panel;
        int windowWidth;
    };
    using P = CellEditorPanel;
    const Case cases[] = {
        {K::Quantity, "Quantity...", P::Quantity, 2985},
        {K::Target, "Target...", P::TargetStopLoss, 3585},
        {K::StopLoss, "StopLoss...", P::TargetStopLoss, 3585},
        {K::OrdSL1, "Order SL-1(%)", P::SLManagement, 3350},
        {K::StkInfinite, "Stock Infinite(Rs)", P::SLManagement, 3350},
        {K::IncrementStartEnd, "Increment Start & End", P::SLManagement, 3350},
        {K::PartialBooking, "Partial Bkng(%)", P::Common, 2300},
        {K::OrderDirections, "Directions(B/S)", P::Common, 2300},
        {K::IncrementOn, "Incrmt?", P::YesOrNo, 2100},
        {K::IncrementTypes, "Incrmt Types", P::Increment, 2500},
        {K::IncrementTimes, "Incrmt Times(+)", P::Common, 2300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        open(c.key, id);
        EXPECT_EQ(editor.form().editKey, c.key);
        EXPECT_EQ(editor.form().caption, QString::fromLatin1(c.caption));
        EXPECT_EQ(editor.form().panel, c.panel);
        EXPECT_EQ(editor.form().windowWidth, c.windowWidth);
        // Partial booking and increment times use the same panel as the directions, so the flag
        // has to go off again when the key changes; the rows after OrderDirections check this on
        // the same form.
        EXPECT_EQ(editor.form().directionsShown, c.key == K::OrderDirections);
    }
}

TEST_F(CellEditorTest, UnknownOrLowerCaseKeyOnlyBecomesTheEditKey) {
    const std::int32_t id = addEntry(QStringLiteral("NFO"), QStringLiteral("FUTIDX"));
    // A known key is opened first so that there is a panel and a caption to be left over. Keys are
    // compared with their case, so "quantity" then matches none and changes neither.
    open(K::OrdSL1, id);
    open(QStringLiteral("quantity"), id);
    EXPECT_EQ(editor.form().editKey, QStringLiteral("quantity"));
    EXPECT_EQ(editor.form().panel, CellEditorPanel::SLManagement);
    EXPECT_EQ(editor.form().caption, QStringLiteral("Order SL-1(%)"));
}

TEST_F(CellEditorTest, PreloadsTheEntrysValues) {
    const std::int32_t id = addEntry(QStringLiteral("NFO"), QStringLiteral("FUTIDX"));
    TradeManagerEntry& e = entry(id);
    e.StockTgtLvl2 = 2000;
    e.StockSLLvl2 = 900;
    e.StockRiskAmount = -300;
    e.OrderDirections = 2;
    e.IncrementOn = true;
    e.IncrementType = 3;
    e.IncrementPattern = 4;

    open(K::StkSL2, id);
    EXPECT_EQ(editor.form().txtTgtPrice, QStringLiteral("2000"));
    EXPECT_EQ(editor.form().txtSLPrice, QStringLiteral("900"));
    EXPECT_EQ(editor.form().txtTgtPriceTip, QStringLiteral("Enter 2nd target amount."));
    open(K::NetRisk, id);
    EXPECT_EQ(editor.form().txtCommonValue, QStringLiteral("-300"));
    open(K::OrderDirections, id);
    EXPECT_EQ(editor.form().txtCommonValue, QStringLiteral("2"));
    // The direction is stored as its position in the list, so 2 stays 2.
    EXPECT_EQ(editor.form().directionIndex, 2);
    open(K::IncrementOn, id);
    EXPECT_EQ(editor.form().yesNoIndex, 1);
    open(K::IncrementTypes, id);
    // Increment types are stored from 1 while the list counts from 0, so type 3 is selected at
    // index 2. Patterns have no such shift: pattern 4 is index 4.
    EXPECT_EQ(editor.form().incrementTypeIndex, 2);
    EXPECT_FALSE(editor.form().patternListShown);

    // Pattern increments: the pattern list under the caption "Incrmt Times()".
    open(K::IncrementTimes, id);
    EXPECT_EQ(editor.form().caption, QStringLiteral("Incrmt Times()"));
    EXPECT_EQ(editor.form().panel, CellEditorPanel::Increment);
    // The types and the patterns share one panel, and this flag tells which of the two lists is on
    // show.
    EXPECT_TRUE(editor.form().patternListShown);
    EXPECT_EQ(editor.form().panelWidth, 3200);
    EXPECT_EQ(editor.form().patternIndex, 4);

    // Add or multiply: the one-value panel follows the program-wide mode, not the entry's type.
    e.IncrementType = 1;
    // Different numbers in the two fields show which one is read: mode 2 gives the 3 of
    // IncrementMultiply, while following the entry's type 1 would give 2.
    e.IncrementAdd = 2;
    e.IncrementMultiply = 3;
    world.robot.OrderQtyIncreaseMode = 2;
    open(K::IncrementTimes, id);
    EXPECT_EQ(editor.form().caption, QStringLiteral("Incrmt Times(x)"));
    EXPECT_EQ(editor.form().txtCommonValue, QStringLiteral("3"));
}

TEST_F(CellEditorTest, AnEntryOutsideTheTableLeavesTheBoxesAsTheyWere) {
    const std::int32_t id = addEntry(QStringLiteral("NFO"), QStringLiteral("FUTIDX"));
    entry(id).PartialBookingLvl = 40;
    open(K::PartialBooking, id);
    // Entry 99 doesn't exist. The key still sets the caption, but no value is loaded, so the box
    // keeps the 40 of the opening before.
    open(K::NetProfit, 99);
    EXPECT_EQ(editor.form().caption, QStringLiteral("Net Profit"));
    EXPECT_EQ(editor.form().txtCommonValue, QStringLiteral("40"));
}

// Opening a panel changes nothing in the entry; the start and end stages are switched on by OK.
TEST_F(CellEditorTest, IncrementStagesAreSwitchedOnByOkNotByOpening) {
    const std::int32_t id = addEntry(QStringLiteral("NFO"), QStringLiteral("FUTIDX"));
    TradeManagerEntry& e = entry(id);
    e.IncrementStartNo = 1;
    e.IncrementMaxStage = 4;
    // A copy is needed here, because e refers to the live entry and would change along with it.
    const TradeManagerEntry before = e;

    open(K::IncrementStartEnd, id, 3, 20);
    EXPECT_EQ(editor.form().txtTgtPrice, QStringLiteral("1"));
    EXPECT_EQ(editor.form().txtSLPriceTip, QStringLiteral("Increment to Stop SL"));
    editor.Escape();
    EXPECT_FALSE(e.IncrementStartOn);
    EXPECT_FALSE(e.IncrementLimitOn);
    EXPECT_TRUE(editor.form().tag.isEmpty());
    EXPECT_FALSE(editor.form().visible);

    // Opening every panel in turn leaves the entry exactly as it was.
    for (const QString& key : {K::Quantity, K::Target, K::StopLoss, K::OrdSL1, K::IncrementOn,
                               K::IncrementTimes, K::IncrementStartEnd, K::OrderDirections})
        open(key, id);
    // Opening the target panel can move the list in the form to another kind, but the kind stored
    // in the entry must stay.
    EXPECT_EQ(e.IncrementStartOn, before.IncrementStartOn);
    EXPECT_EQ(e.TargetType, before.TargetType);
    EXPECT_EQ(e.PLMode, before.PLMode);
    EXPECT_EQ(e.Quantity, before.Quantity);

    open(K::IncrementStartEnd, id, 3, 20);
    editor.form().txtTgtPrice = QStringLiteral("2");
    editor.form().txtSLPrice = QStringLiteral("5");
    // OK stores both numbers and turns both switches on, and the cell shows the pair with " : "
    // between the numbers.
    editor.cmdSLMngnt_Click();
    EXPECT_TRUE(e.IncrementStartOn);
    EXPECT_TRUE(e.IncrementLimitOn);
    EXPECT_EQ(e.IncrementStartNo, 2);
    EXPECT_EQ(e.IncrementMaxStage, 5);
    EXPECT_EQ(grid.at(3, 20), QStringLiteral("2 : 5"));
}

// ---- Quantity and the lot list

TEST_F(CellEditorTest, LotListOffersLotMultiplesOrLots) {
    struct Case {
        const char* name;
        std::int32_t lotSize, lotMultiplier;
        std::int16_t qtyInLots;
        std::int32_t quantity;
        QStringList items;
        int selected;
    };
    // With quantities in lots and a multiplier of 1 the items are multiples of the lot size, 50,
    // 100 and 150, so a quantity of 100 is found at index 1. Otherwise the items are plain counts:
    // a quantity of 2 is at index 1, while 100 is not among 1 to 3 and leaves nothing selected,
    // index -1.
    const Case cases[] = {
        {"lot multiples", 50, 1, 1, 100, {"50", "100", "150"}, 1},
        {"plain lots for another multiplier", 50, 10, 1, 2, {"1", "2", "3"}, 1},
        {"plain lots without quantities in lots", 50, 1, 0, 100, {"1", "2", "3"}, -1},
    };
    world.state.LotChoiceCount = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int32_t id =
            addEntry(QStringLiteral("NFO"), QStringLiteral("FUTIDX"), c.lotSize, c.lotMultiplier);
        entry(id).Quantity = c.quantity;
        qtyInLots = c.qtyInLots;
        open(K::Quantity, id);
        EXPECT_FALSE(editor.form().qtyBoxShown);
        EXPECT_EQ(editor.form().lotItems, c.items);
        EXPECT_EQ(editor.form().lotIndex, c.selected);
    }

    // A count of 0 gives an empty list; an unconfigured count offers the default number of choices.
    editor.LoadLotsize(QString(), 0);
    EXPECT_TRUE(editor.form().lotItems.isEmpty());
    EXPECT_EQ(editor.form().lotIndex, -1);
    // Here 0 means that no count was configured, unlike the 0 passed straight to LoadLotsize
    // above, which asks for an empty list.
    world.state.LotChoiceCount = 0;
    qtyInLots = 1;
    open(K::Quantity, 1);
    EXPECT_EQ(editor.form().lotItems.size(), kDefaultLotChoiceCount);
    // The lot size is 50, so a last item of 1000 is the 20th multiple. A change of the default
    // count changes this number too.
    EXPECT_EQ(editor.form().lotItems.last(), QStringLiteral("1000"));
}

TEST_F(CellEditorTest, LotChoiceCountIsASettingWithADefault) {
    const QString ini = world.temp.path(QStringLiteral("\\settings\\Robotic.ini"));
    // The setting has not been written yet, so the reader falls back to the default.
    EXPECT_EQ(ReadLotChoiceCount(ini), kDefaultLotChoiceCount);
    MdlINIReader::WriteIniValue(QStringLiteral("TRADE SETTING"), QStringLiteral("Lot Choices"), 5, ini);
    EXPECT_EQ(ReadLotChoiceCount(ini), 5);
    // A stored 0 counts as not configured and gives the default, not an empty list.
    MdlINIReader::WriteIniValue(QStringLiteral("TRADE SETTING"), QStringLiteral("Lot Choices"), 0, ini);
    EXPECT_EQ(ReadLotChoiceCount(ini), kDefaultLotChoiceCount);
    // Large counts are cut to 500, which keeps a mistyped setting from filling the list with a
    // hundred thousand items.
    MdlINIReader::WriteIniValue(QStringLiteral("TRADE SETTING"), QStringLiteral("Lot Choices"), 100000, ini);
    EXPECT_EQ(ReadLotChoiceCount(ini), 500);
}

TEST_F(CellEditorTest, EquityQuantityIsTypedFreely) {
    const std::int32_t nse = addEntry(QStringLiteral("NSE"), QStringLiteral("EQ"), 1);
    entry(nse).Quantity = 25;
    open(K::Quantity, nse);
    EXPECT_TRUE(editor.form().qtyBoxShown);
    EXPECT_EQ(editor.form().txtQty, QStringLiteral("25"));

    // Equity elsewhere starts from the quantity stored for the scrip.
    const std::int32_t other = addEntry(QStringLiteral("BSE"), QStringLiteral("EQ"), 1);
    // The entry itself has a quantity of 1, its lot size, so the 40 expected in the box can only
    // come from the history.
    world.settingsStore.QtyHistoryValue(QStringLiteral("BSE"), entry(other).ScripID, 1, 40);
    open(K::Quantity, other);
    EXPECT_EQ(editor.form().txtQty, QStringLiteral("40"));

    open(K::Quantity, nse, 4, 9);
    // The entry and the history take the whole number 12, while the cell shows the text as typed.
    editor.form().txtQty = QStringLiteral("12.5");
    editor.cmdQty_Click();
    EXPECT_EQ(entry(nse).Quantity, 12);
    EXPECT_EQ(history("Qty", nse), 12);
    EXPECT_EQ(grid.at(4, 9), QStringLiteral("12.5"));
    EXPECT_FALSE(editor.form().visible);
}

TEST_F(CellEditorTest, DerivativeQuantityIsTheChosenListItem) {
    const std::int32_t id = addEntry(QStringLiteral("NFO"), QStringLiteral("FUTIDX"), 75, 1);
    qtyInLots = 1;
    // Four choices with a lot size of 75 give 75, 150, 225 and 300, so index 1 stands for 150.
    world.state.LotChoiceCount = 4;
    open(K::Quantity, id);
    editor.form().lotIndex = 1;
    editor.cmdQty_Click();
    EXPECT_EQ(entry(id).Quantity, 150);
    EXPECT_EQ(history("Qty", id), 150);

    // Nothing chosen stores 0.
    open(K::Quantity, id);
    editor.form().lotIndex = -1;
    editor.cmdQty_Click();
    EXPECT_EQ(entry(id).Quantity, 0);
}

TEST_F(CellEditorTest, QuantityBeyond32BitsIsRefused) {
    const std::int32_t id = addEntry(QStringLiteral("NSE"), QStringLiteral("EQ"), 1);
    entry(id).Quantity = 7;
    open(K::Quantity, id);
    // 3000000000 is above 2147483647, the largest 32-bit quantity. The OK stores nothing, writes
    // no cell and leaves the editor open for a correction.
    editor.form().txtQty = QStringLiteral("3000000000");
    editor.cmdQty_Click();
    EXPECT_EQ(entry(id).Quantity, 7);
    EXPECT_TRUE(editor.form().visible);
    EXPECT_TRUE(grid.cells.empty());
}

// The table is empty, so there is no entry 12 to take a lot size from. The failure must end in the
// error log and not reach the caller.
TEST_F(CellEditorTest, LoadLotsizeFailureIsLogged) {
    editor.form().lblTmCode = QStringLiteral("12");
    editor.LoadLotsize(QString(), 3);
    EXPECT_TRUE(world.errorLogText().contains(QStringLiteral("LoadLotsize>> : ")));
}

// ---- Target and stop loss: showing a stored amount

struct Position {
    // The cases fill these fields by position, so their order is part of every case below.
    std::int32_t netQty = 0;
    double netPrice = 0;
    QString side;
    std::int32_t quantity = 0;
    double ltp = 0;

    // Puts the position straight into the entry, including the last price, so the conversions
    // don't depend on the symbol table's price.
    void applyTo(TradeManagerEntry& e) const {
        e.NetQty = netQty;
        e.NetPrice = netPrice;
        e.NetSide = side;
        e.Quantity = quantity;
        e.LTP = ltp;
    }
};

// The stored value is an amount for the whole position, and opening the panel converts it to the
// entry's kind: 0 amount, 1 percent, 2 points, 3 price.
TEST_F(CellEditorTest, StoredAmountIsShownInTheChosenKind) {
    struct Case {
        const char* name;
        QString key;
        Position pos;
        double storedValue;
        int kind;
        const char* shown;
        std::int32_t back;
    };
    // An open position is reckoned from its net quantity and net price: 150 over 50 pieces is 3
    // points, which is 1.5 percent of 200, a target at 203 or a stop at 197. The last price of 210
    // plays no part.
    const Position openBuy{50, 200, QStringLiteral("BUY"), 50, 210};
    // Without a position the entry's quantity and the last price take over: 500 over 100 pieces is
    // 5 points, or 5 percent of 100. For a sell the target lies below the price, at 95.
    const Position flatSell{0, 0, QStringLiteral("SELL"), 100, 100};
    // In the last row 1 over 3 pieces is 0.333 points, which goes down to 0.3, a multiple of the
    // 0.05 tick.
    const Case cases[] = {
        {"amount", K::Target, openBuy, 150, 0, "150", kIndividualTGT},
        {"percent of the net price", K::Target, openBuy, 150, 1, "1.5", kIndividualTGT},
        {"points", K::Target, openBuy, 150, 2, "3", kIndividualTGT},
        {"target price above a buy", K::Target, openBuy, 150, 3, "203", kIndividualTGT},
        {"stop price below a buy", K::StopLoss, openBuy, 150, 3, "197", kIndividualSL},
        {"stop points of a flat entry", K::StopLoss, {0, 0, QString(), 100, 100}, 500, 2, "5", kIndividualSL},
        {"target of a flat sell lies below", K::Target, flatSell, 500, 3, "95", kIndividualTGT},
        {"percent of the last price", K::StopLoss, flatSell, 500, 1, "5", kIndividualSL},
        {"rounded down to the tick", K::Target, {0, 0, QString(), 3, 100}, 1, 2, "0.3", kIndividualTGT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int32_t id = addEntry(QStringLiteral("NFO"), QStringLiteral("FUTIDX"));
        TradeManagerEntry& e = entry(id);
        c.pos.applyTo(e);
        (c.key == K::Target ? e.TargetValue : e.StopLossValue) = c.storedValue;
        (c.key == K::Target ? e.TargetType : e.StopLossType) = c.kind;
        open(c.key, id);
        EXPECT_EQ(editor.form().priceType, c.kind);
        EXPECT_EQ(editor.form().txtPrice, QString::fromLatin1(c.shown));
        EXPECT_EQ(editor.form().txtPriceBack, c.back);
    }
}

TEST_F(CellEditorTest, OpeningOnTheSameKindStillRefreshesTheBox) {
    const std::int32_t id = addEntry(QStringLiteral("NFO"), QStringLiteral("FUTIDX"));
    entry(id).Quantity = 10;
    entry(id).TargetValue = 100;
    // The list already stands on the entry's kind, so no change of kind happens that could refresh
    // the box; opening has to do it by itself.
    editor.form().priceType = 0;
    editor.form().txtPrice = QStringLiteral("stale");
    open(K::Target, id);
    EXPECT_EQ(editor.form().txtPrice, QStringLiteral("100"));
    EXPECT_EQ(editor.form().txtPriceTip, QStringLiteral("Enter target amount"));

    // A typed value is discarded by choosing another kind: only OK converts.
    editor.form().txtPrice = QStringLiteral("7");
    // The box is filled again from the stored amount, 100 over 10 pieces, so it shows 10 points
    // and the typed 7 is gone.
    editor.form().priceType = 2;
    editor.cboPriceType_Click();
    EXPECT_EQ(editor.form().txtPrice, QStringLiteral("10"));
    EXPECT_EQ(editor.form().txtPriceTip, QStringLiteral("Enter target point"));
}

TEST_F(CellEditorTest, HistoryThenPerOrderSettingFillAnUnstoredAmount) {
    const std::int32_t id = addEntry(QStringLiteral("NFO"), QStringLiteral("FUTIDX"));
    TradeManagerEntry& e = entry(id);
    e.Quantity = 50;
    e.LotMultiplier = 1;
    e.LTP = 100;
    world.robot.OrderProfitOn = true;
    // Kind 1 is percent, so the default of 2 below means 2 percent and is shown as it stands,
    // without a conversion.
    world.robot.OrderProfitType = 1;
    world.robot.OrderProfitAmount = 2;

    // Nothing stored: the list switches to the setting's kind and shows its default on white.
    open(K::Target, id);
    EXPECT_EQ(editor.form().priceType, 1);
    EXPECT_EQ(editor.form().txtPrice, QStringLiteral("2"));
    EXPECT_EQ(editor.form().txtPriceBack, 0x00FFFFFF);

    // A stored history amount wins over the setting and is marked.
    world.settingsStore.TgtHistoryValue(e.Exchange, e.ScripID, 1, 250);
    // The first opening left the list on percent. As kind 0 the history amount appears unchanged
    // as 250; as a percentage of 50 pieces at 100 it would read 5.
    editor.form().priceType = 0;
    open(K::Target, id);
    EXPECT_EQ(editor.form().txtPrice, QStringLiteral("250"));
    EXPECT_EQ(editor.form().txtPriceBack, kIndividualTGT);
}

// ---- Target and stop loss: OK

TEST_F(CellEditorTest, PriceOkConvertsStoresAndWritesTheCell) {
    struct Case {
        const char* name;
        QString key;
        Position pos;
        int kind;
        const char* typed;
        // The fraction of an amount is cut off, not rounded: 2.37 points on 10 pieces make 23.7
        // and are stored as 23, and 0.03 points on 50 make 1.5 and are stored as 1.
        double value;  // stored amount
        // The distance is taken down to the 0.05 tick, so 2.37 points above a sell at 100 give
        // 102.35. It isn't worked back from the cut amount, as 23 over 10 pieces would give 102.3.
        // Without a side there is no direction to go, so the price is 0.
        double price;  // stored price and cell
        // The mark doesn't simply follow the amount or the price: 123 on the entry without a side
        // is marked though its price is 0, while a distance below a tick stays unmarked though its
        // amount is 1.
        std::int32_t colour;
    };
    // 1.5 percent of the net price 200 is 3 points, which makes 150 for 50 pieces and a target at
    // 203.
    const Position openBuy{50, 200, QStringLiteral("BUY"), 50, 210};
    // A typed price counts only by its distance from the base: 95 against a buy at 100 is 5
    // points, so the target is stored as 105, on the profit side, and not as 95.
    const Case cases[] = {
        {"percent of an open buy", K::Target, openBuy, 1, "1.5", 150, 203, kIndividualTGT},
        {"amount on a flat entry without a side",
         K::Target,
         {0, 0, QString(), 10, 100},
         0,
         "123.45",
         123,
         0,
         kIndividualTGT},
        {"points on an open sell stop",
         K::StopLoss,
         {10, 100, QStringLiteral("SELL"), 10, 99},
         2,
         "2.37",
         23,
         102.35,
         kIndividualSL},
        {"a typed price becomes a distance",
         K::Target,
         {1, 100, QStringLiteral("BUY"), 1, 100},
         3,
         "95",
         5,
         105,
         kIndividualTGT},
        {"zero clears", K::Target, openBuy, 2, "0", 0, 0, 0},
        {"below a tick", K::Target, openBuy, 2, "0.03", 1, 0, 0},
        // An amount without a quantity basis to spread it over gives no price at all.
        {"no quantity basis", K::Target, {0, 0, QStringLiteral("BUY"), 0, 100}, 0, "500", 0, 0, 0},
    };
    int row = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int32_t id = addEntry(QStringLiteral("NFO"), QStringLiteral("FUTIDX"));
        TradeManagerEntry& e = entry(id);
        c.pos.applyTo(e);
        // Each case writes to a row of its own, so the text checked below can't be left over from
        // an earlier case.
        open(c.key, id, ++row, 13);
        editor.form().priceType = c.kind;
        editor.form().txtPrice = QString::fromLatin1(c.typed);
        editor.cmdPrice_Click();
        const bool target = c.key == K::Target;
        EXPECT_EQ(target ? e.TargetType : e.StopLossType, c.kind);
        EXPECT_DOUBLE_EQ(target ? e.TargetValue : e.StopLossValue, c.value);
        EXPECT_EQ(history(target ? "Tgt" : "Risk", id), c.value);
        EXPECT_EQ(target ? e.TargetColour : e.StopLossColour, c.colour);
        EXPECT_DOUBLE_EQ(target ? e.TargetPrice : e.StopLossPrice, c.price);
        // Clearing a value counts as a modification too, so the flag is expected for the zero case
        // as well.
        EXPECT_TRUE(target ? e.TargetModified : e.StopLossModified);
        EXPECT_EQ(grid.at(row, 13), basic::numberToText(c.price));
        EXPECT_EQ(e.PLMode, EntryPLModes::TradeManager);
        EXPECT_FALSE(editor.form().visible);
    }
}

TEST_F(CellEditorTest, PriceOkRespectsWhoHoldsThePrices) {
    const std::int32_t id = addEntry(QStringLiteral("NFO"), QStringLiteral("FUTIDX"));
    TradeManagerEntry& e = entry(id);
    // The net quantity is the basis here, not the entry's quantity of 50: 5 points on 10 pieces
    // give the amount 50 expected below.
    e.NetQty = 10;
    e.NetPrice = 100;
    e.NetSide = QStringLiteral("BUY");
    e.StopLossPrice = 90;

    // A chart strategy holds the prices: kind, amount and colour are kept, the price is not.
    e.PLMode = EntryPLModes::ChartStrategy;
    open(K::StopLoss, id, 2, 14);
    editor.form().priceType = 2;
    editor.form().txtPrice = QStringLiteral("5");
    editor.cmdPrice_Click();
    EXPECT_DOUBLE_EQ(e.StopLossValue, 50);
    EXPECT_EQ(e.StopLossColour, kIndividualSL);
    EXPECT_DOUBLE_EQ(e.StopLossPrice, 90);
    // The cell shows the price that this OK produced, which is none, although the entry keeps its
    // 90.
    EXPECT_EQ(grid.at(2, 14), QStringLiteral("0"));
    EXPECT_EQ(e.PLMode, EntryPLModes::ChartStrategy);

    // With the per-order setting on the price is set and the mode stays.
    world.robot.OrderRiskOn = true;
    open(K::StopLoss, id, 2, 14);
    editor.form().priceType = 2;
    editor.form().txtPrice = QStringLiteral("5");
    editor.cmdPrice_Click();
    // 5 points below the net price of 100.
    EXPECT_DOUBLE_EQ(e.StopLossPrice, 95);
    EXPECT_EQ(e.PLMode, EntryPLModes::ChartStrategy);

    // The trader's first price remembers the mode it replaces; a second keeps that memory.
    world.robot.OrderRiskOn = false;
    e.PLMode = EntryPLModes::Nobody;
    e.PrevPLMode = EntryPLModes::ChartStrategy;
    // In the second round the mode is already TradeManager. Remembering it again would overwrite
    // Nobody, the mode that the first round replaced.
    for (int i = 0; i < 2; ++i) {
        open(K::StopLoss, id, 2, 14);
        editor.form().priceType = 2;
        editor.form().txtPrice = QStringLiteral("4");
        editor.cmdPrice_Click();
    }
    EXPECT_EQ(e.PLMode, EntryPLModes::TradeManager);
    EXPECT_EQ(e.PrevPLMode, EntryPLModes::Nobody);
    EXPECT_DOUBLE_EQ(e.StopLossPrice, 96);
}

TEST_F(CellEditorTest, PriceBeyondTheFieldsIsRefused) {
    const std::int32_t id = addEntry(QStringLiteral("NFO"), QStringLiteral("FUTIDX"));
    entry(id).Quantity = 100;
    open(K::Target, id);
    editor.form().priceType = 0;
    // The number is beyond the 32-bit range. It is refused before anything is stored, and the
    // editor stays open as it does for a quantity that is too large.
    editor.form().txtPrice = QStringLiteral("99999999999");
    editor.cmdPrice_Click();
    EXPECT_DOUBLE_EQ(entry(id).TargetValue, 0);
    EXPECT_TRUE(editor.form().visible);
    EXPECT_TRUE(grid.cells.empty());
}

// ---- The other panels' OK

TEST_F(CellEditorTest, CommonValueOkStoresTheWholeNumberAndShowsTheText) {
    struct Case {
        QString key;
        const char* typed;
        // Names the one field that the key must write, which lets a single loop check keys that
        // store in different places.
        std::int32_t TradeManagerEntry::*field;
        std::int32_t stored;
    };
    // Halves go to the even neighbour, so 12.5 becomes 12 and 13.5 becomes 14. Text that isn't a
    // number counts as 0.
    const Case cases[] = {
        {K::PartialBooking, "12.5", &TradeManagerEntry::PartialBookingLvl, 12},
        {K::PartialBooking, "13.5", &TradeManagerEntry::PartialBookingLvl, 14},
        {K::NetProfit, "2500", &TradeManagerEntry::StockProfitAmount, 2500},
        {K::NetRisk, "1800", &TradeManagerEntry::StockRiskAmount, 1800},
        {K::TargetStop, "3", &TradeManagerEntry::TargetStopCount, 3},
        {K::SLStop, "2", &TradeManagerEntry::StopLossStopCount, 2},
        {K::IncrementStage, "abc", &TradeManagerEntry::IncrementStage, 0},
        {K::IncrementTimes, "4", &TradeManagerEntry::IncrementAdd, 4},
        {K::NetRisk, "99999999999", &TradeManagerEntry::StockRiskAmount, 77},  // beyond 32 bits: kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString() + " " + c.typed);
        const std::int32_t id = addEntry(QStringLiteral("NFO"), QStringLiteral("FUTIDX"));
        TradeManagerEntry& e = entry(id);
        e.IncrementType = 2;  // the mode of the settings (add) decides, not the entry's type
        // The mode is add, so this 9 must survive every row, including the one that stores
        // increment times.
        e.IncrementMultiply = 9;
        // Gives the row with the oversized number a value that it can be seen to keep.
        e.StockRiskAmount = 77;
        open(c.key, id, 5, 26);
        editor.form().txtCommonValue = QString::fromLatin1(c.typed);
        editor.cmdCommon_Click();
        EXPECT_EQ(e.*c.field, c.stored);
        EXPECT_EQ(e.IncrementMultiply, 9);
        EXPECT_EQ(grid.at(5, 26), QString::fromLatin1(c.typed));
        EXPECT_FALSE(editor.form().visible);
    }
}

TEST_F(CellEditorTest, DirectionsOkStoresTheListPosition) {
    const std::int32_t id = addEntry(QStringLiteral("NFO"), QStringLiteral("FUTIDX"));
    open(K::OrderDirections, id, 2, 31);
    // For the directions the shared OK takes the position in the list, not the text box, and
    // writes the item's name to the cell.
    editor.form().directionIndex = 2;
    editor.cmdCommon_Click();
    EXPECT_EQ(entry(id).OrderDirections, 2);
    EXPECT_EQ(grid.at(2, 31), QStringLiteral("SELL"));
}

TEST_F(CellEditorTest, TwoValueOkWritesThePairOfTheKey) {
    const std::int32_t id = addEntry(QStringLiteral("NFO"), QStringLiteral("FUTIDX"));
    open(K::OrdSL1, id, 2, 7);
    editor.form().txtTgtPrice = QStringLiteral("60");
    editor.form().txtSLPrice = QStringLiteral("15");
    editor.cmdSLMngnt_Click();
    EXPECT_EQ(entry(id).OrderTgtLvl1, 60);
    EXPECT_EQ(entry(id).OrderSLLvl1, 15);
    EXPECT_EQ(grid.at(2, 7), QStringLiteral("60 : 15"));
    // The same OK serves all two-value keys, but only the one for the increment start and end may
    // turn the stage switches on.
    EXPECT_FALSE(entry(id).IncrementStartOn);

    open(K::StkInfinite, id, 2, 24);
    editor.form().txtTgtPrice = QStringLiteral("1500");
    editor.form().txtSLPrice = QStringLiteral("700");
    editor.cmdSLMngnt_Click();
    EXPECT_EQ(entry(id).StockTgtInfinite, 1500);
    EXPECT_EQ(entry(id).StockSLInfinite, 700);
}

TEST_F(CellEditorTest, YesOrNoOkSwitchesTheIncrease) {
    const std::int32_t id = addEntry(QStringLiteral("NFO"), QStringLiteral("FUTIDX"));
    // "YES" comes first, so the next row shows the switch going off again. An index of -1, nothing
    // chosen, counts as no.
    const std::pair<int, const char*> cases[] = {{1, "YES"}, {0, "-"}, {-1, "-"}};
    for (const auto& [index, cell] : cases) {
        open(K::IncrementOn, id, 2, 17);
        editor.form().yesNoIndex = index;
        editor.cmdYesOrNo_Click();
        EXPECT_EQ(entry(id).IncrementOn, index == 1);
        EXPECT_EQ(grid.at(2, 17), QString::fromLatin1(cell));
    }
}

TEST_F(CellEditorTest, IncrementTypeOkRenamesTheTimesColumn) {
    const std::int32_t a = addEntry(QStringLiteral("NFO"), QStringLiteral("FUTIDX"));
    const std::int32_t b = addEntry(QStringLiteral("NFO"), QStringLiteral("FUTIDX"));
    open(K::IncrementTypes, a, 1, 18);
    editor.form().incrementTypeIndex = 2;
    editor.cmdIncrmnt_Click();
    EXPECT_EQ(entry(a).IncrementType, 3);
    // Row 0 holds the headings. Column 19 has one heading for all entries, so it follows the type
    // confirmed last, whichever row that was for.
    EXPECT_EQ(grid.at(0, 19), QStringLiteral("Incrmt.Pattern"));
    EXPECT_EQ(grid.at(1, 18), QStringLiteral("Pattern"));

    open(K::IncrementTypes, b, 2, 18);
    editor.form().incrementTypeIndex = 0;
    editor.cmdIncrmnt_Click();
    EXPECT_EQ(grid.at(0, 19), QStringLiteral("Incrmt.Times"));
    EXPECT_EQ(grid.at(2, 18), QStringLiteral("Add (+)"));

    // Pattern: stored only for an entry of the pattern type.
    open(K::IncrementTimes, a, 1, 19);
    editor.form().patternIndex = 5;
    editor.cmdIncrmnt_Click();
    EXPECT_EQ(entry(a).IncrementPattern, 5);
    EXPECT_EQ(grid.at(1, 19), QStringLiteral("Net Qty+Stage.No"));

    // Type 0 opens the pattern list just as type 3 does, but the OK stores the choice for type 3
    // alone.
    entry(b).IncrementType = 0;
    open(K::IncrementTimes, b, 2, 19);
    EXPECT_TRUE(editor.form().patternListShown);
    editor.form().patternIndex = 3;
    editor.cmdIncrmnt_Click();
    EXPECT_EQ(entry(b).IncrementPattern, 0);
    // An empty text, not "<unset>", so the OK did write the cell and left it blank.
    EXPECT_EQ(grid.at(2, 19), QString());
}

TEST_F(CellEditorTest, OkForAnEntryOutsideTheTableStoresNothingAndHides) {
    const std::int32_t id = addEntry(QStringLiteral("NFO"), QStringLiteral("FUTIDX"));
    open(K::OrdSL1, id);
    // The OK looks the entry up by this label at the click, not at the opening, so changing it now
    // leads to an entry that doesn't exist.
    editor.form().lblTmCode = QStringLiteral("42");
    editor.form().txtTgtPrice = QStringLiteral("70");
    editor.cmdSLMngnt_Click();
    EXPECT_EQ(entry(id).OrderTgtLvl1, 0);
    EXPECT_FALSE(editor.form().visible);
    for (auto ok : {&CellEditor::cmdQty_Click, &CellEditor::cmdPrice_Click, &CellEditor::cmdYesOrNo_Click,
                    &CellEditor::cmdIncrmnt_Click, &CellEditor::cmdCommon_Click}) {
        // Shown again before each call, because the OK before has already hidden the form.
        editor.form().visible = true;
        (editor.*ok)();
        EXPECT_FALSE(editor.form().visible);
    }
}

TEST(CellEditorKeysTest, ValueBoxesAcceptDigitsPointAndBackspaceOnly) {
    for (QChar ch : QStringLiteral("0123456789."))
        EXPECT_TRUE(CellEditor::AcceptsValueChar(ch)) << ch.toLatin1();
    // Character 8 is the backspace, which arrives as a character like any other and has to pass
    // for typing to be corrected.
    EXPECT_TRUE(CellEditor::AcceptsValueChar(QChar(8)));
    // Without minus, plus and e, neither a sign nor an exponent can be typed, and without the
    // comma the point is the only separator.
    for (QChar ch : QStringLiteral("a-,+ eE"))
        EXPECT_FALSE(CellEditor::AcceptsValueChar(ch)) << ch.toLatin1();
}

}  // namespace
}  // namespace zentor::views
