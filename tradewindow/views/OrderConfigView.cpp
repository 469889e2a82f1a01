/*
 * Turns each trade-manager entry into one row of the order configuration grid and decides which
 * cells can be edited and what their buttons open. OrderConfigurationRow compares the entry with
 * the settings and returns texts, colours and button flags without touching the grid;
 * Load_OrderConfiguration applies them slot by slot. CheckCellEditable and OpenCellEditorAction
 * answer for a clicked column, depending on the sub tab. All of them use the same literal column
 * numbers, so moving a column means changing the row builder, the permission lists and the editor
 * table together.
 */
#include "tradewindow/views/OrderConfigView.h"

#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "settings_store/RobotSettings.h"
#include "trademanager/TradeManagerServices.h"
#include "tradewindow/views/CellEditor.h"
#include "tradewindow/views/TradeViewGrid.h"

#include <algorithm>
#include <array>

namespace zentor::views {

namespace {

QString num(std::int64_t n) { return basic::numberToText(n); }
// Gives "20 : 10" for a target of 20 and a stop loss of 10.
QString pair(std::int64_t a, std::int64_t b) { return num(a) + QStringLiteral(" : ") + num(b); }

const QString kDash = QStringLiteral("-");

// Writes cells by column number into a row it only refers to, so the row must outlive it. The
// column is not checked against the row's size.
class RowWriter {
public:
    RowWriter(OrderConfigRow& row, const RobotSettings& s, std::int32_t ordinary)
        : row_(row), s_(s), ordinary_(ordinary) {}

    OrderConfigCell& at(int col) { return row_.cells[static_cast<std::size_t>(col)]; }

    // A column whose condition does not hold: "-", no button, the ordinary colour.
    void notShown(int col) { at(col) = {kDash, ordinary_, false}; }
    // A shown value, marked when `marked`.
    void value(int col, const QString& text, bool marked, bool button = true) {
        // Replaces the whole cell, so text, colour and button flag are all set and nothing written
        // earlier to that column remains.
        at(col) = {text, marked ? s_.IndividualModifyColor : ordinary_, button};
    }
    std::int32_t ordinary() const { return ordinary_; }

private:
    OrderConfigRow& row_;
    const RobotSettings& s_;
    std::int32_t ordinary_;
};

// One level of a ladder: the entry's target and stop loss and the settings' ones.
struct Level {
    // The levels are filled by position, and all four members have the same type: swapping two of
    // them would still compile and would mark the wrong cells.
    std::int32_t target, stopLoss, settingTarget, settingStopLoss;
};

// Covers four columns in a row: from firstCol 7 the levels go to 7, 8 and 9 and the position
// reached goes to 10. When switched off, all four show a dash.
void ladder(RowWriter& w, int firstCol, bool on, const std::array<Level, 3>& levels, std::int32_t position) {
    if (!on) {
        for (int col = firstCol; col <= firstCol + 3; ++col) w.notShown(col);
        return;
    }
    for (int i = 0; i < 3; ++i) {
        const Level& l = levels[static_cast<std::size_t>(i)];
        // One differing half is enough to mark the cell: 20 : 10 against settings of 20 : 15 is
        // marked.
        w.value(firstCol + i, pair(l.target, l.stopLoss),
                l.target != l.settingTarget || l.stopLoss != l.settingStopLoss);
    }
    // The position is a running state and not a setting, so it is marked as soon as it leaves 0
    // and gets no button.
    w.value(firstCol + 3, num(position), position != 0, false);
}

// A value the entry copied from a setting, shown while its switch is on.
void setting(RowWriter& w, int col, bool on, std::int32_t value, std::int32_t settingValue) {
    // The colour shows whether the entry still follows the setting: 3 against a setting of 3 is
    // ordinary, 4 is marked.
    if (on)
        w.value(col, num(value), value != settingValue);
    else
        w.notShown(col);
}

QString patternText(std::int32_t pattern) {
    // Item 0 stands in for 0, negative numbers and numbers past the end: with five items, 1 to 4
    // pick their own and 5 gives item 0. The list must therefore not be empty.
    const QStringList& items = CellEditor::PatternItems();
    return pattern >= 1 && pattern < items.size() ? items[pattern] : items[0];
}

// Fills columns 17 to 21 behind two switches: the setting decides whether any of them show, then
// the entry's own switch decides on 18 to 21.
void fillIncrements(RowWriter& w, OrderConfigRow& row, const TradeManagerEntry& e, const RobotSettings& s) {
    if (!s.OrderQtyIncreaseOn) {
        for (int col = 17; col <= 21; ++col) w.notShown(col);
        return;
    }
    // The colour is left unset, so the cell keeps the one it has in the grid. The button stays
    // even on "NO", so that the entry can be switched on again.
    w.at(17) = {e.IncrementOn ? QStringLiteral("YES") : QStringLiteral("NO"), std::nullopt, true};
    if (!e.IncrementOn) {
        for (int col = 18; col <= 21; ++col) w.notShown(col);
        return;
    }
    // Every type other than 1 and 2 reads as "Pattern", in step with the last branch below.
    const QString typeText = e.IncrementType == 1   ? QStringLiteral("Add (+) ")
                             : e.IncrementType == 2 ? QStringLiteral("Multiply (x)")
                                                    : QStringLiteral("Pattern");
    w.at(18) = {typeText, std::nullopt, true};

    if (e.IncrementType == 1) {
        // The caption belongs to the header of column 19, whose meaning changes with the increment
        // type.
        row.incrementTimesCaption = QStringLiteral("Incrmt.Times");
        w.value(19, QStringLiteral("+") + num(e.IncrementAdd), e.IncrementAdd != s.OrderQtyAdd);
    } else if (e.IncrementType == 2) {
        row.incrementTimesCaption = QStringLiteral("Incrmt.Times");
        w.value(19, QStringLiteral("x") + num(e.IncrementMultiply),
                e.IncrementMultiply != s.OrderQtyMultiply);
    } else {
        row.incrementTimesCaption = QStringLiteral("Incrmt.Pattern");
        // A pattern is not compared with a setting: type 3 is marked whatever the pattern is.
        w.value(19, patternText(e.IncrementPattern), e.IncrementType == 3);
    }

    // From stage 1 on, both the range and the stage cells are marked.
    const bool staged = e.IncrementStage >= 1;
    if (!s.OrderQtyStartStageOn && !s.OrderQtyStageLimitOn) {
        w.value(20, kDash, staged, false);
    } else if (!e.IncrementStartOn && !e.IncrementLimitOn) {
        // The settings allow a range but the entry uses neither end: a dash, with the button kept
        // so that one can be entered.
        w.value(20, kDash, staged, true);
    } else if (s.OrderQtyStartStageOn) {
        // Start 3 and limit 10 give "3 to 10"; without the limit it is "3 to Infinity", and
        // without the start "0 to 10".
        const QString start = e.IncrementStartOn ? num(e.IncrementStartNo) : QStringLiteral("0");
        const QString end = s.OrderQtyStageLimitOn && e.IncrementLimitOn ? num(e.IncrementMaxStage)
                                                                         : QStringLiteral("Infinity");
        w.value(20, start + QStringLiteral(" to ") + end, staged, true);
    } else {
        w.value(20, kDash, staged, false);
    }
    w.value(21, num(e.IncrementStage), staged);
}

}  // namespace

// `ordinary` is the unmarked cell colour the caller read from the grid. A part of a cell left
// unset means that the grid keeps what it has there.
OrderConfigRow OrderConfigurationRow(const TradeManagerEntry& e, std::int32_t slot, const RobotSettings& s,
                                     std::int32_t ordinary) {
    OrderConfigRow row;
    RowWriter w(row, s, ordinary);
    const std::array<QString, 7> scrip{num(slot),  num(e.ScripID), e.ScripName,  e.Exchange,
                                       e.InstName, e.OptionType,   e.StrikePrice};
    // Only the texts are set here. Columns 0 and 1 get their colour at the end, while 2 to 6 stay
    // uncoloured, which the loader relies on.
    for (int col = 0; col < 7; ++col) w.at(col).text = scrip[static_cast<std::size_t>(col)];

    // The order and stock trailing stop-loss ladders: three "target : stop loss" levels and the
    // level reached so far.
    ladder(w, 7, s.OrderSLManagementOn,
           {{{e.OrderTgtLvl1, e.OrderSLLvl1, s.OrderTgtLvl1, s.OrderSLLvl1},
             {e.OrderTgtLvl2, e.OrderSLLvl2, s.OrderTgtLvl2, s.OrderSLLvl2},
             {e.OrderTgtInfinite, e.OrderSLInfinite, s.OrderTgtInfinite, s.OrderSLInfinite}}},
           e.OrderSLPosition);
    setting(w, 11, s.PartialBookingOn, e.PartialBookingLvl, s.PartialBookingLevel);
    setting(w, 12, s.OrderTargetRejected, e.TargetStopCount, s.OrderNoOfTarget);

    // The hit counters are always shown and carry no button of their own.
    QString targets = num(e.TargetHits);
    // Two hits with a limit of 3 read "2 of 3"; without the limit switch just "2".
    if (s.OrderTargetRejected) targets += QStringLiteral(" of ") + num(s.OrderNoOfTarget);
    w.at(13) = {targets, e.TargetHits >= 1 ? s.StartRobotColor : ordinary, std::nullopt};
    // With the ratio switch off the text is "0" whatever the entry has counted.
    w.at(14) = {s.OrderTgtSLRatioOn ? num(e.NeutralExits) : QStringLiteral("0"),
                e.NeutralExits >= 1 ? kNeutralYellow : ordinary, std::nullopt};
    QString stops = num(e.SLHits);
    if (s.OrderStoplossRejected) stops += QStringLiteral(" of ") + num(s.OrderNoOfStoploss);
    w.at(15) = {stops, e.SLHits >= 1 ? s.StopRobotColor : ordinary, std::nullopt};

    setting(w, 16, s.OrderStoplossRejected, e.StopLossStopCount, s.OrderNoOfStoploss);
    fillIncrements(w, row, e, s);
    // The same four-column scheme as the order ladder, here in columns 22 to 25.
    ladder(w, 22, s.StockSLManagementOn,
           {{{e.StockTgtLvl1, e.StockSLLvl1, s.StockTgtLvl1, s.StockSLLvl1},
             {e.StockTgtLvl2, e.StockSLLvl2, s.StockTgtLvl2, s.StockSLLvl2},
             {e.StockTgtInfinite, e.StockSLInfinite, s.StockTgtInfinite, s.StockSLInfinite}}},
           e.StockSLPosition);
    setting(w, 26, s.StockProfitOn, e.StockProfitAmount, s.StockProfitAmount);
    setting(w, 27, s.StockRiskOn, e.StockRiskAmount, s.StockRiskAmount);

    // The pair columns 28 to 30 have no setting to compare with: whatever is present is marked,
    // and none of them gets a button.
    if (e.PairOn)
        w.value(28, QStringLiteral("Pair"), true, false);
    else
        w.notShown(28);
    if (e.PairTradeManagerID != 0)
        w.value(29, num(e.PairTradeManagerID), true, false);
    else
        w.notShown(29);
    if (e.PairScripID != 0)
        w.value(30, num(e.PairScripID), true, false);
    else
        w.notShown(30);

    // A direction outside 0 to 2 sets neither text nor colour, so the cell keeps its earlier look;
    // the button is set in any case.
    OrderConfigCell& direction = w.at(31);
    direction.editButton = true;
    if (e.OrderDirections == 0) {
        direction.text = CellEditor::DirectionItems()[0];
        direction.back = ordinary;
    } else if (e.OrderDirections == 1) {
        direction.text = CellEditor::DirectionItems()[1];
        direction.back = s.StartRobotColor;
    } else if (e.OrderDirections == 2) {
        direction.text = CellEditor::DirectionItems()[2];
        direction.back = s.StopRobotColor;
    }

    // Columns 0 and 1 tell the robot state: later rules override earlier ones.
    std::int32_t state = ordinary;
    if (e.RobotTradeOn)
        state = s.StartRobotColor;
    else if (e.NetQty > 0)
        state = s.StopRobotColor;
    // With the robot off, an open position gives the stop colour and a flat one the open colour.
    // TradingStopped comes last and so wins over everything, even a running robot.
    if (!e.RobotTradeOn && e.NetQty == 0) state = s.OpenRobotColor;
    if (e.TradingStopped) state = s.RejectedColor;
    w.at(0).back = state;
    w.at(1).back = state;

    // Unused slots are hidden and not left out, so that the grid row number stays equal to the
    // slot number.
    row.hidden = !e.InUse;
    return row;
}

void Load_OrderConfiguration(TradeViewGrid& grid, const TradeManagerServices& services) {
    try {
        grid.setEditable(true);
        grid.setStretchLastColumn(true);
        const TradeManagerState& state = services.state;
        // Row 0 is the header, so ten slots need eleven rows and slot r sits in row r.
        const std::int32_t n = state.upperBound();
        if (grid.rows() != n + 1) grid.setRows(n + 1);
        for (std::int32_t r = 1; r <= n; ++r) {
            grid.setRowHeight(r, kOrderConfigRowHeight);
            // Column 2 serves as the reference because the row builder gives it no colour. A
            // column that gets marked would hand back the mark of the previous load as the
            // ordinary colour.
            const auto ordinary = static_cast<std::int32_t>(grid.backColor(r, 2));
            const OrderConfigRow row = OrderConfigurationRow(state.at(r), r, services.settings, ordinary);
            for (int col = 0; col < kOrderConfigColumns; ++col) {
                const OrderConfigCell& c = row.cells[static_cast<std::size_t>(col)];
                // Unset parts are skipped and not cleared, so texts, colours and buttons from an
                // earlier load stay in place.
                if (c.text) grid.setText(r, col, *c.text);
                if (c.back) grid.setBackColor(r, col, static_cast<OleColour>(*c.back));
                // The button belongs to the column and not to the cell: the last row that sets the
                // flag decides for all rows.
                if (c.editButton) grid.setColumnButton(col, *c.editButton);
            }
            // One header cell serves all rows, so the last row with a caption determines it; rows
            // without increments leave it alone.
            if (row.incrementTimesCaption) grid.setText(0, kIncrementTimesColumn, *row.incrementTimesCaption);
            grid.setRowHidden(r, row.hidden);
        }
    } catch (const BasicError& e) {
        // A BasicError ends the loop at the failing row: rows already written stay, later ones are
        // not refreshed. Other exceptions go on to the caller.
        services.LogFailure(QStringLiteral("OrdeMa....>>Load_OrderConfiguration"), e.description(),
                            e.number());
    }
}

// The sub tab key must match exactly; any other key gives Unchanged, which is neither a permission
// nor a refusal.
EditPermission CheckCellEditable(const QString& subTabKey, int col) {
    static constexpr std::array<int, 4> basic{9, 13, 14, 15};
    // The same 17 columns as the editor table in OpenCellEditorAction. The size is fixed: taking a
    // column out without lowering it would pad the list with 0 and open column 0 for editing.
    static constexpr std::array<int, 17> advance{7,  8,  9,  11, 12, 16, 17, 18, 19,
                                                 20, 21, 22, 23, 24, 26, 27, 31};
    if (subTabKey == QLatin1String("Basic"))
        return std::find(basic.begin(), basic.end(), col) != basic.end() ? EditPermission::Allow
                                                                         : EditPermission::Refuse;
    if (subTabKey == QLatin1String("Advance"))
        return std::find(advance.begin(), advance.end(), col) != advance.end() ? EditPermission::Allow
                                                                               : EditPermission::Refuse;
    return EditPermission::Unchanged;
}

// An id without a dialog gives an empty name, which OpenCellEditorAction turns into an empty
// action. The names are passed on as the dialog's key, so a changed text must be changed where it
// is looked up too.
QString StrategyDialogName(std::int32_t chartStrategyId) {
    switch (chartStrategyId) {
        case 2:
            return QStringLiteral("Time Breakout");
        case 4:
            return QStringLiteral("Renko Pro");
        case 5:
            return QStringLiteral("Open Fire Strategy");
        case 7:
            return QStringLiteral("H/L Breakout");
        case 9:
            return QStringLiteral("G/R Breakout");
        case 12:
            return QStringLiteral("Supertrend +");
        case 14:
            return QStringLiteral("Scalping");
        case 16:
            return QStringLiteral("DHL Reverse");
        case 18:
            return QStringLiteral("ORG Candle");
        case 20:
            return QStringLiteral("Option Spreads");
        case 21:
            return QStringLiteral("Swing Reversal");
        case 22:
            return QStringLiteral("SMA +");
        case 23:
            return QStringLiteral("HalfTrend +");
        case 24:
            return QStringLiteral("Donchian Channels");
        case 25:
            return QStringLiteral("ZigZag");
        case 26:
            return QStringLiteral("ADX +");
        case 28:
            return QStringLiteral("EMA");
        default:
            return {};
    }
}

// An empty action means that the click opens nothing. The entry is read only on the Basic tab;
// Advance works without one.
CellButtonAction OpenCellEditorAction(const QString& subTabKey, int col, bool qtyColumnIsWholeNumber,
                                      const TradeManagerEntry* e) {
    using Kind = CellButtonAction::Kind;
    namespace K = CellEditorKeys;
    if (subTabKey == QLatin1String("Basic")) {
        if (!e) return {};
        // Column 9 opens the quantity editor only while it holds whole numbers, and not for an
        // entry whose TAVOLeg is 1. On the Advance tab the same number is the third level of the
        // order ladder.
        if (col == 9 && qtyColumnIsWholeNumber)
            return e->TAVOLeg == 1 ? CellButtonAction{} : CellButtonAction{Kind::Editor, K::Quantity};
        if (col == 13 || col == 14) {
            // Target and stop loss of an option-spread portfolio leg belong to its engine.
            if (e->PLMode == EntryPLModes::ChartStrategy) return {};
            return {Kind::Editor, col == 13 ? K::Target : K::StopLoss};
        }
        if (col == 15) {
            const QString name = StrategyDialogName(e->ChartStrategyID);
            return name.isEmpty() ? CellButtonAction{} : CellButtonAction{Kind::StrategyDialog, name};
        }
        return {};
    }
    if (subTabKey == QLatin1String("Advance")) {
        // Built once and holding pointers to the keys, not copies. The size must match the number
        // of entries, since a padded entry would have column 0 and a null pointer that the loop
        // below would follow.
        static const std::array<std::pair<int, const QString*>, 17> keys{{
            {7, &K::OrdSL1},
            {8, &K::OrdSL2},
            {9, &K::OrdInfinite},
            {11, &K::PartialBooking},
            {12, &K::TargetStop},
            {16, &K::SLStop},
            {17, &K::IncrementOn},
            {18, &K::IncrementTypes},
            {19, &K::IncrementTimes},
            {20, &K::IncrementStartEnd},
            {21, &K::IncrementStage},
            {22, &K::StkSL1},
            {23, &K::StkSL2},
            {24, &K::StkInfinite},
            {26, &K::NetProfit},
            {27, &K::NetRisk},
            {31, &K::OrderDirections},
        }};
        for (const auto& [c, key] : keys)
            if (c == col) return {Kind::Editor, *key};
    }
    // Reached for Advance columns outside the table and for other sub tabs.
    return {};
}

}  // namespace zentor::views
