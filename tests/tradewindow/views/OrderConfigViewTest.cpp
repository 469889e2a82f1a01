// The order configuration view's rows, its edit permission and what its edit buttons open.

#include "tradewindow/views/OrderConfigView.h"

#include "settings_store/RobotSettings.h"
#include "tests/trademanager/EngineFakes.h"
#include "tests/trademanager/TradeManagerFixture.h"
#include "trademanager/MdlRobotManager.h"
#include "tradewindow/views/CellEditor.h"
#include "tradewindow/views/GridLayouts.h"
#include "tradewindow/views/TradeViewGrid.h"

#include <gtest/gtest.h>

namespace zentor::views {
namespace {

// The ordinary colour is handed to OrderConfigurationRow as an argument, while the others reach it
// through the settings. All differ, so an expected colour names exactly one source.
constexpr std::int32_t kOrdinary = 0;
constexpr std::int32_t kModify = 0x000000F1;
constexpr std::int32_t kStart = 0x000000F2;
constexpr std::int32_t kStop = 0x000000F3;
constexpr std::int32_t kOpen = 0x000000F4;
constexpr std::int32_t kRejected = 0x000000F5;

// The trading settings' defaults, with distinct colours.
RobotSettings defaults() {
    // The assignments below come after the stage defaults so that they win over whatever those
    // set. Tests rely on several of them: the hit limits of 1 appear as "of 1", and the add of 1
    // and multiply of 2 are what the increment cells are compared with.
    RobotSettings s;
    test::useStageDefaults(s);
    s.PartialBookingOn = true;
    s.PartialBookingLevel = 50;
    s.OrderNoOfTarget = 1;
    s.OrderNoOfStoploss = 1;
    s.StockProfitAmount = 2500;
    s.StockRiskAmount = 2500;
    s.OrderQtyAdd = 1;
    s.OrderQtyMultiply = 2;
    s.IndividualModifyColor = kModify;
    s.StartRobotColor = kStart;
    s.StopRobotColor = kStop;
    s.OpenRobotColor = kOpen;
    s.RejectedColor = kRejected;
    return s;
}

// An entry holding copies of the settings, as adding it makes one.
TradeManagerEntry entryOf(const RobotSettings& s) {
    // The entry keeps the settings as they stand at this call. A setting changed before it is
    // shared by both and leaves the row unmarked; one changed after it makes the entry differ. The
    // order of these two steps in a test therefore decides what is marked.
    TradeManagerEntry e;
    TakeSettingsSnapshot(e, s);
    // A slot that is not in use yields a hidden row, so the snapshot alone would not be enough for
    // a visible one.
    e.InUse = true;
    e.ScripID = 7;
    e.ScripName = QStringLiteral("NIFTY");
    e.Exchange = QStringLiteral("NFO");
    e.InstName = QStringLiteral("FUTIDX");
    e.OptionType = QStringLiteral("XX");
    e.StrikePrice = QStringLiteral("0");
    return e;
}

// A cell's text, background and button are optional. An unset one means the row has nothing to say
// about it and the grid keeps what it has, which is not the same as a button set to false.
const OrderConfigCell& cell(const OrderConfigRow& row, int col) {
    return row.cells[static_cast<std::size_t>(col)];
}

TEST(OrderConfigViewTest, LevelsEqualToTheSettingsAreUnmarked) {
    RobotSettings s = defaults();
    const TradeManagerEntry e = entryOf(s);
    OrderConfigRow row = OrderConfigurationRow(e, 3, s, kOrdinary);
    EXPECT_EQ(cell(row, 0).text, QStringLiteral("3"));
    EXPECT_EQ(cell(row, 1).text, QStringLiteral("7"));
    EXPECT_EQ(cell(row, 2).text, QStringLiteral("NIFTY"));
    EXPECT_FALSE(cell(row, 2).back.has_value());  // column 2 is the ordinary colour's source
    EXPECT_EQ(cell(row, 7).text, QStringLiteral("50 : 10"));
    EXPECT_EQ(cell(row, 7).back, kOrdinary);
    EXPECT_EQ(cell(row, 7).editButton, true);
    EXPECT_EQ(cell(row, 22).text, QStringLiteral("1000 : 100"));
    EXPECT_EQ(cell(row, 22).back, kOrdinary);
    EXPECT_FALSE(row.hidden);

    // A changed setting marks every entry that still holds the old value.
    s.OrderTgtLvl1 = 60;
    // The entry was copied before the level became 60, so it still holds the old value and column
    // 7 turns to the modify colour. Column 8 depends on other levels and must stay ordinary: the
    // comparison is made per column.
    row = OrderConfigurationRow(e, 3, s, kOrdinary);
    EXPECT_EQ(cell(row, 7).back, kModify);
    EXPECT_EQ(cell(row, 8).back, kOrdinary);
}

// A column whose feature is off shows a dash, gives up its button and loses any mark, even where
// the entry's value differs from the setting, as the level of 99 does.
TEST(OrderConfigViewTest, ColumnsOfSwitchedOffSettingsShowADash) {
    RobotSettings s = defaults();
    s.OrderSLManagementOn = false;
    s.StockSLManagementOn = false;
    s.PartialBookingOn = false;
    TradeManagerEntry e = entryOf(s);
    e.OrderTgtLvl1 = 99;  // would be marked if shown
    const OrderConfigRow row = OrderConfigurationRow(e, 1, s, kOrdinary);
    // Columns 13 to 15 and 31 are left out on purpose: the hit counters and the directions show a
    // value whatever these switches say.
    for (int col : {7, 8, 9, 10, 11, 12, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30}) {
        SCOPED_TRACE(col);
        EXPECT_EQ(cell(row, col).text, QStringLiteral("-"));
        EXPECT_EQ(cell(row, col).editButton, false);
        EXPECT_EQ(cell(row, col).back, kOrdinary);
    }
    // The columns stay permitted: the edit rule looks at the column alone.
    EXPECT_EQ(CheckCellEditable(QStringLiteral("Advance"), 7), EditPermission::Allow);
}

// The two "rejected" settings decide whether a counter shows its limit: 2 target hits read "2 of
// 1" with the setting on and plain "2" with it off. The count is not capped at the limit. Target
// hits take the start colour, stop-loss hits the stop colour, and a count of 0 stays ordinary.
TEST(OrderConfigViewTest, HitCountersAndStopCounts) {
    RobotSettings s = defaults();
    TradeManagerEntry e = entryOf(s);
    e.TargetHits = 2;
    e.NeutralExits = 3;
    e.SLHits = 0;
    e.TargetStopCount = 4;

    s.OrderTargetRejected = true;
    OrderConfigRow row = OrderConfigurationRow(e, 1, s, kOrdinary);
    EXPECT_EQ(cell(row, 13).text, QStringLiteral("2 of 1"));
    EXPECT_EQ(cell(row, 13).back, kStart);
    // Unset, not false: the row leaves the button of a counter column untouched.
    EXPECT_FALSE(cell(row, 13).editButton.has_value());
    EXPECT_EQ(cell(row, 12).text, QStringLiteral("4"));
    EXPECT_EQ(cell(row, 12).back, kModify);
    EXPECT_EQ(cell(row, 15).text, QStringLiteral("0"));
    EXPECT_EQ(cell(row, 15).back, kOrdinary);
    // The neutral count shows only with the ratio setting, but its colour always.
    EXPECT_EQ(cell(row, 14).text, QStringLiteral("0"));
    EXPECT_EQ(cell(row, 14).back, kNeutralYellow);

    s.OrderTargetRejected = false;
    s.OrderStoplossRejected = true;
    // Brings the neutral count into view: column 14 goes from "0" to the entry's real 3.
    s.OrderTgtSLRatioOn = true;
    e.SLHits = 1;
    row = OrderConfigurationRow(e, 1, s, kOrdinary);
    EXPECT_EQ(cell(row, 13).text, QStringLiteral("2"));
    EXPECT_EQ(cell(row, 14).text, QStringLiteral("3"));
    EXPECT_EQ(cell(row, 15).text, QStringLiteral("1 of 1"));
    EXPECT_EQ(cell(row, 15).back, kStop);
    EXPECT_EQ(cell(row, 16).text, QStringLiteral("1"));
}

TEST(OrderConfigViewTest, IncrementColumnsFollowTheKindAndStages) {
    RobotSettings s = defaults();
    s.OrderQtyIncreaseOn = true;
    TradeManagerEntry e = entryOf(s);
    // The setting is on and the entry's own switch off, so column 17 says NO instead of a dash.
    // The kind then stays a dash, and no caption is proposed for the times column.
    e.IncrementOn = false;

    OrderConfigRow row = OrderConfigurationRow(e, 1, s, kOrdinary);
    EXPECT_EQ(cell(row, 17).text, QStringLiteral("NO"));
    EXPECT_FALSE(cell(row, 17).back.has_value());
    EXPECT_EQ(cell(row, 18).text, QStringLiteral("-"));
    EXPECT_FALSE(row.incrementTimesCaption.has_value());

    struct Case {
        std::int32_t type, add, multiply, pattern;
        const char* typeText;
        const char* times;
        const char* caption;
        std::int32_t back;
    };
    // The mark compares the figure that belongs to the kind. Adding 1 equals the setting and is
    // ordinary, adding 5 is marked, and multiplying by 3 is marked against the setting's 2. Type 0
    // is shown as a pattern too, and pattern 9 has no text of its own, so it reads "- No Pattern
    // -" and stays ordinary. The blank after "Add (+)" is part of the expected text.
    const Case cases[] = {
        {1, 1, 2, 0, "Add (+) ", "+1", "Incrmt.Times", kOrdinary},
        {1, 5, 2, 0, "Add (+) ", "+5", "Incrmt.Times", kModify},
        {2, 1, 3, 0, "Multiply (x)", "x3", "Incrmt.Times", kModify},
        {3, 1, 2, 4, "Pattern", "Net Qty+2 to Stg-2", "Incrmt.Pattern", kModify},
        {0, 1, 2, 9, "Pattern", "- No Pattern -", "Incrmt.Pattern", kOrdinary},
    };
    e.IncrementOn = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.times);
        e.IncrementType = c.type;
        e.IncrementAdd = c.add;
        e.IncrementMultiply = c.multiply;
        e.IncrementPattern = c.pattern;
        row = OrderConfigurationRow(e, 1, s, kOrdinary);
        EXPECT_EQ(cell(row, 17).text, QStringLiteral("YES"));
        EXPECT_EQ(cell(row, 18).text, QString::fromLatin1(c.typeText));
        EXPECT_EQ(cell(row, 19).text, QString::fromLatin1(c.times));
        EXPECT_EQ(cell(row, 19).back, c.back);
        EXPECT_EQ(row.incrementTimesCaption, QString::fromLatin1(c.caption));
    }

    struct Stage {
        bool startSetting, limitSetting, startOn, limitOn;
        const char* text;
        bool button;
    };
    // The first two flags are settings, the next two the entry's. With the start setting off the
    // cell is a dash without a button, even if the limit setting is on. With it on, the entry's
    // flags build the range: a missing start reads 0, a missing limit reads Infinity, and with
    // both missing the cell is a dash that keeps its button.
    const Stage stages[] = {
        {false, false, true, true, "-", false},
        {true, true, false, false, "-", true},
        {true, false, true, false, "2 to Infinity", true},
        {true, true, true, true, "2 to 5", true},
        {true, true, false, true, "0 to 5", true},
        {false, true, true, true, "-", false},
    };
    // The loop above left the type at 0, so it is set again before the stage cases.
    e.IncrementType = 1;
    e.IncrementStartNo = 2;
    e.IncrementMaxStage = 5;
    e.IncrementStage = 1;
    for (const Stage& st : stages) {
        SCOPED_TRACE(st.text);
        s.OrderQtyStartStageOn = st.startSetting;
        s.OrderQtyStageLimitOn = st.limitSetting;
        e.IncrementStartOn = st.startOn;
        e.IncrementLimitOn = st.limitOn;
        row = OrderConfigurationRow(e, 1, s, kOrdinary);
        EXPECT_EQ(cell(row, 20).text, QString::fromLatin1(st.text));
        EXPECT_EQ(cell(row, 20).editButton, st.button);
        // The mark does not depend on the text: it is expected on the dash rows too, unlike in
        // columns switched off by their settings.
        EXPECT_EQ(cell(row, 20).back, kModify);
        EXPECT_EQ(cell(row, 21).text, QStringLiteral("1"));
    }
}

TEST(OrderConfigViewTest, PairAndDirections) {
    const RobotSettings s = defaults();
    TradeManagerEntry e = entryOf(s);
    e.PairOn = true;
    e.PairTradeManagerID = 4;
    const OrderConfigRow pairRow = OrderConfigurationRow(e, 1, s, kOrdinary);
    EXPECT_EQ(cell(pairRow, 28).text, QStringLiteral("Pair"));
    EXPECT_EQ(cell(pairRow, 28).back, kModify);
    EXPECT_EQ(cell(pairRow, 29).text, QStringLiteral("4"));
    EXPECT_EQ(cell(pairRow, 30).text, QStringLiteral("-"));

    // The expected values are optional, like the cell's own fields, so the last case can demand
    // that text and background are both unset. The button is expected for every direction, the
    // unknown one included.
    const std::tuple<std::int32_t, std::optional<QString>, std::optional<std::int32_t>> cases[] = {
        {0, QStringLiteral("BUY / SELL"), kOrdinary},
        {1, QStringLiteral("BUY"), kStart},
        {2, QStringLiteral("SELL"), kStop},
        {5, std::nullopt, std::nullopt},  // an unknown direction leaves the cell as it was
    };
    for (const auto& [direction, text, back] : cases) {
        e.OrderDirections = direction;
        const OrderConfigRow row = OrderConfigurationRow(e, 1, s, kOrdinary);
        EXPECT_EQ(cell(row, 31).text, text);
        EXPECT_EQ(cell(row, 31).back, back);
        EXPECT_EQ(cell(row, 31).editButton, true);
    }
}

TEST(OrderConfigViewTest, RowStateColoursColumnsZeroAndOne) {
    const RobotSettings s = defaults();
    struct Case {
        const char* name;
        bool robot, stopped;
        std::int32_t netQty;
        std::int32_t colour;
    };
    // A stop outranks a running robot. With the robot off, a net quantity of 10 gives the stop
    // colour and 0 the open colour, while -1 matches neither and stays ordinary.
    const Case cases[] = {
        {"robot running", true, false, 10, kStart},
        {"robot off with a position", false, false, 10, kStop},
        {"robot off and flat", false, false, 0, kOpen},
        {"running but stopped", true, true, 0, kRejected},
        {"robot off, short figure", false, false, -1, kOrdinary},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TradeManagerEntry e = entryOf(s);
        e.RobotTradeOn = c.robot;
        e.TradingStopped = c.stopped;
        e.NetQty = c.netQty;
        const OrderConfigRow row = OrderConfigurationRow(e, 1, s, kOrdinary);
        EXPECT_EQ(cell(row, 0).back, c.colour);
        EXPECT_EQ(cell(row, 1).back, c.colour);
    }
    // A free slot still produces a row, hidden rather than left out, so row numbers keep matching
    // slot numbers.
    TradeManagerEntry freeSlot = entryOf(s);
    freeSlot.InUse = false;
    EXPECT_TRUE(OrderConfigurationRow(freeSlot, 2, s, kOrdinary).hidden);
}

// The pass over the grid: one row per slot, free slots hidden, rows kept between passes.
TEST(OrderConfigViewTest, LoadFillsOneRowPerSlot) {
    test::TradeManagerWorld world;
    // Must come before the entries are built, since entryOf copies these settings into them.
    world.robot = defaults();
    world.robot.OrderQtyIncreaseOn = true;
    MemoryTradeGrid grid(1, 1);
    std::vector<QString> headers;
    // The headers come from the real layout, so the grid gets all its columns. The failing-pass
    // test shows what happens with a grid that is too narrow.
    for (const GridColumn& c : Design_FlxTradeConfiguration({16000, false, false}).columns)
        headers.push_back(c.header);
    grid.layOut(headers);

    Load_OrderConfiguration(grid, world.services);
    EXPECT_EQ(grid.rows(), 1);  // no entries: the header row alone
    EXPECT_TRUE(grid.editable());
    EXPECT_TRUE(grid.stretchLastColumn());

    // Scrips 100, 101 and 102. The last one gets the pattern kind and the others the multiply
    // kind, so the shared header cell shows which row wrote it last.
    for (int i = 0; i < 3; ++i) {
        TradeManagerEntry e = entryOf(world.robot);
        e.ScripID = 100 + i;
        e.IncrementOn = true;
        e.IncrementType = i == 2 ? 3 : 2;
        e.OrderDirections = 1;
        world.state.TradeManagerEntries.push_back(e);
    }
    // Slots count from 1, so this frees the middle entry, scrip 101. Row 2 is hidden while scrip
    // 102 stays in row 3.
    world.state.at(2).InUse = false;
    Load_OrderConfiguration(grid, world.services);
    // The header row plus one row for each of the three slots, the free one included.
    ASSERT_EQ(grid.rows(), 4);
    EXPECT_EQ(grid.shownRows(), (std::vector<int>{1, 3}));
    EXPECT_EQ(grid.text(3, 0), QStringLiteral("3"));
    EXPECT_EQ(grid.text(3, 1), QStringLiteral("102"));
    EXPECT_EQ(grid.rowHeight(1), kOrderConfigRowHeight);
    EXPECT_EQ(grid.text(0, kIncrementTimesColumn), QStringLiteral("Incrmt.Pattern"));  // the last row's kind
    EXPECT_TRUE(grid.columnButton(7));
    EXPECT_FALSE(grid.columnButton(10));
    EXPECT_EQ(grid.backColor(1, 31), static_cast<OleColour>(kStart));

    // An unknown direction keeps what the previous pass wrote.
    world.state.at(1).OrderDirections = 5;
    Load_OrderConfiguration(grid, world.services);
    EXPECT_EQ(grid.text(1, 31), QStringLiteral("BUY"));
}

// The twelve columns run from 0 to 11, so writing column 12 fails in the middle of the first row.
// The error ends in the log and does not reach the caller, and column 7, written before the
// failure, keeps its text.
TEST(OrderConfigViewTest, AFailingPassIsLoggedAndKeepsWhatItWrote) {
    test::TradeManagerWorld world;
    world.robot = defaults();
    world.state.TradeManagerEntries.push_back(entryOf(world.robot));
    MemoryTradeGrid grid(1, 12);  // not the configuration layout: column 12 is past its end
    Load_OrderConfiguration(grid, world.services);
    EXPECT_EQ(grid.text(1, 7), QStringLiteral("50 : 10"));
    EXPECT_TRUE(world.errorLogText().contains(
        QStringLiteral("OrdeMa....>>Load_OrderConfiguration>> : Subscript out of range,ErrNo: 9")));
}

TEST(OrderConfigViewTest, EditPermissionByTheSubTabAndColumn) {
    const QString basic = QStringLiteral("Basic");
    const QString advance = QStringLiteral("Advance");
    // Walks every column of the layout, so a column added later is checked too and must be allowed
    // or refused on both sub-tabs. An empty sub-tab name gives a third answer, Unchanged, which is
    // neither permission nor refusal.
    for (int col = 0; col < kOrderConfigColumns; ++col) {
        const bool basicAllowed = col == 9 || col == 13 || col == 14 || col == 15;
        const bool advanceAllowed = (col >= 7 && col <= 9) || col == 11 || col == 12 ||
                                    (col >= 16 && col <= 24) || col == 26 || col == 27 || col == 31;
        EXPECT_EQ(CheckCellEditable(basic, col),
                  basicAllowed ? EditPermission::Allow : EditPermission::Refuse)
            << col;
        EXPECT_EQ(CheckCellEditable(advance, col),
                  advanceAllowed ? EditPermission::Allow : EditPermission::Refuse)
            << col;
        EXPECT_EQ(CheckCellEditable(QString(), col), EditPermission::Unchanged);
    }
}

TEST(OrderConfigViewTest, EditButtonsOpenTheEditorOrTheStrategyDialog) {
    using Kind = CellButtonAction::Kind;
    namespace K = CellEditorKeys;
    TradeManagerEntry plain;
    // A portfolio leg run by a chart strategy. Its quantity, target and stop loss open no editor,
    // yet column 15 still opens the strategy dialog, because that looks at the strategy id alone.
    TradeManagerEntry portfolioLeg;
    portfolioLeg.TAVOLeg = 1;
    portfolioLeg.PLMode = EntryPLModes::ChartStrategy;
    portfolioLeg.ChartStrategyID = 24;
    // Has a strategy id for which no dialog exists, so the button does nothing.
    TradeManagerEntry dynamic;
    dynamic.ChartStrategyID = 6;

    struct Case {
        const char* name;
        const char* subTab;
        int col;
        bool qtyWhole;
        const TradeManagerEntry* e;
        CellButtonAction expected;
    };
    // An empty expected action means the click opens nothing. The Advance cases pass no entry and
    // still open their editors, whereas on Basic the target column needs an entry. The same button
    // column can therefore behave differently per sub-tab.
    const Case cases[] = {
        {"quantity", "Basic", 9, true, &plain, {Kind::Editor, K::Quantity}},
        {"quantity of a text column", "Basic", 9, false, &plain, {}},
        {"quantity of a portfolio leg", "Basic", 9, true, &portfolioLeg, {}},
        {"target", "Basic", 13, true, &plain, {Kind::Editor, K::Target}},
        {"stop loss", "Basic", 14, true, &plain, {Kind::Editor, K::StopLoss}},
        {"target held by the portfolio engine", "Basic", 13, true, &portfolioLeg, {}},
        {"stop loss held by the portfolio engine", "Basic", 14, true, &portfolioLeg, {}},
        {"strategy by its id alone",
         "Basic",
         15,
         true,
         &portfolioLeg,
         {Kind::StrategyDialog, "Donchian Channels"}},
        {"strategy without a dialog", "Basic", 15, true, &dynamic, {}},
        {"interval", "Basic", 16, true, &plain, {}},
        {"no entry", "Basic", 13, true, nullptr, {}},
        {"order levels", "Advance", 7, true, nullptr, {Kind::Editor, K::OrdSL1}},
        {"increment times", "Advance", 19, true, nullptr, {Kind::Editor, K::IncrementTimes}},
        {"directions", "Advance", 31, true, nullptr, {Kind::Editor, K::OrderDirections}},
        {"position", "Advance", 10, true, nullptr, {}},
        {"no sub-tab", "", 9, true, &plain, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OpenCellEditorAction(QString::fromLatin1(c.subTab), c.col, c.qtyWhole, c.e), c.expected);
    }
    EXPECT_EQ(StrategyDialogName(28), QStringLiteral("EMA"));
    // Ids without a dialog give an empty name, which is how the strategy with id 6 above ends up
    // with no action.
    for (int id : {0, 3, 6, 27, 31}) EXPECT_TRUE(StrategyDialogName(id).isEmpty()) << id;
}

}  // namespace
}  // namespace zentor::views
