/*
 * Fills a small edit form for one cell of the trade grid and takes the trader's answer back into
 * that entry. Form_Types opens the form for a key: it looks up caption and panel in keyTable, then
 * fills the boxes from the entry whose number stands in form_.lblTmCode. The click handler of the
 * shown panel then reads the boxes, stores into the entry, writes the cell and hides the form.
 * form_.editKey is the shared state that tells the handlers which fields are meant, so Form_Types
 * has to run first. Targets and stop losses are kept as amounts, and the price-type list only
 * converts them to percent, points or price.
 */
#include "tradewindow/views/CellEditor.h"

#include "base/MdlCommFunction.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "settings_store/MdlINIReader.h"
#include "settings_store/MdlSettings.h"
#include "settings_store/RobotSettings.h"
#include "tradewindow/views/OrderConfigView.h"
#include "tradewindow/views/TradeSides.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace zentor::views {

namespace {

namespace K = CellEditorKeys;

// Instruments of this name take a typed quantity, while all others choose from the lot list.
const QString kEquity = QStringLiteral("EQ");
using trade_sides::kBuy;
using trade_sides::kSell;

// Amounts and prices the history files and the whole-number fields can hold.
constexpr double kFieldLimit = 2147483648.0;  // 2^31

// One row of the key table. The key is a pointer to the shared constant, so findKey compares the
// texts and not the addresses.
struct KeySetup {
    const QString* key;
    const char* caption;
    CellEditorPanel panel;
    int width;
};

// The row count is written by hand and must match the rows. With fewer rows than the stated size
// the rest would hold a null key, which findKey dereferences.
const std::array<KeySetup, 20>& keyTable() {
    using P = CellEditorPanel;
    namespace S = CellEditorSizes;
    static const std::array<KeySetup, 20> table{{
        {&K::Quantity, "Quantity...", P::Quantity, S::Quantity},
        {&K::Target, "Target...", P::TargetStopLoss, S::TargetStopLoss},
        {&K::StopLoss, "StopLoss...", P::TargetStopLoss, S::TargetStopLoss},
        {&K::OrdSL1, "Order SL-1(%)", P::SLManagement, S::SLManagement},
        {&K::OrdSL2, "Order SL2(%)", P::SLManagement, S::SLManagement},
        {&K::OrdInfinite, "Order Infinite(%)", P::SLManagement, S::SLManagement},
        {&K::PartialBooking, "Partial Bkng(%)", P::Common, S::Common},
        {&K::NetProfit, "Net Profit", P::Common, S::Common},
        {&K::NetRisk, "Net Risk", P::Common, S::Common},
        {&K::StkSL1, "Stock SL1(Rs)", P::SLManagement, S::SLManagement},
        {&K::StkSL2, "Stock SL2(Rs)", P::SLManagement, S::SLManagement},
        {&K::StkInfinite, "Stock Infinite(Rs)", P::SLManagement, S::SLManagement},
        {&K::IncrementOn, "Incrmt?", P::YesOrNo, S::YesOrNo},
        {&K::IncrementTypes, "Incrmt Types", P::Increment, S::IncrementTypes},
        {&K::IncrementTimes, "Incrmt Times()", P::None, 0},  // panel chosen by the entry
        {&K::IncrementStartEnd, "Increment Start & End", P::SLManagement, S::SLManagement},
        {&K::IncrementStage, "Incrmt Stage", P::Common, S::Common},
        {&K::TargetStop, "TGT Stop", P::Common, S::Common},
        {&K::SLStop, "SL Stop", P::Common, S::Common},
        {&K::OrderDirections, "Directions(B/S)", P::Common, S::Common},
    }};
    return table;
}

// An unknown key gives null, on which Form_Types stops before it changes caption or panel.
const KeySetup* findKey(const QString& key) {
    for (const KeySetup& k : keyTable())
        if (*k.key == key) return &k;
    return nullptr;
}

// The whole number of a box's text, half to even; nothing when it does not fit 32 bits. Text that
// is not a number reads 0.
std::optional<std::int32_t> wholeNumber(const QString& text) {
    const double n = basic::roundHalfEven(basic::leadingNumber(text));
    // The upper end is exclusive because 2147483648 is one more than a 32-bit integer holds, while
    // the lower end itself still fits.
    if (n < -kFieldLimit || n >= kFieldLimit) return std::nullopt;
    return static_cast<std::int32_t>(n);
}

// A null field or a number beyond 32 bits leaves everything as it was. Text that is not a number
// does store, as 0.
void storeWhole(std::int32_t* field, const QString& text) {
    if (!field) return;
    if (const auto n = wholeNumber(text)) *field = *n;
}

// The units whose price movement makes an amount: the open quantity, or the order quantity while
// flat, times the lot multiplier; 0 for a negative open quantity or a product beyond 32 bits.
std::int32_t quantityBasis(const TradeManagerEntry& e) {
    // The product is taken in 64 bits so that an overflow can be seen before narrowing. A
    // multiplier of 25 with 3 open gives 75; flat with an order quantity of 2 it gives 50.
    std::int64_t q = 0;
    if (e.NetQty >= 1)
        q = std::int64_t{e.LotMultiplier} * e.NetQty;
    else if (e.NetQty == 0)
        q = std::int64_t{e.LotMultiplier} * e.Quantity;
    if (q > std::numeric_limits<std::int32_t>::max() || q < std::numeric_limits<std::int32_t>::min())
        return 0;
    return static_cast<std::int32_t>(q);
}

// Points of an amount over the quantity basis; 0 when there is no basis to divide by.
double pointsOf(double amount, std::int32_t q) { return q == 0 ? 0.0 : amount / q; }

double roundDownToTick(double value) { return MdlCommFunction::RoundToTickSize(value, 1, 1); }

// The empty text for a number outside the list is the signal by which callers recognise an unknown
// direction.
QString directionText(std::int32_t direction) {
    const QStringList& items = CellEditor::DirectionItems();
    return direction >= 0 && direction < items.size() ? items[direction] : QString();
}

// The pair of fields a two-value key edits.
std::pair<std::int32_t*, std::int32_t*> twoValueFields(TradeManagerEntry& e, const QString& key) {
    if (key == K::OrdSL1) return {&e.OrderTgtLvl1, &e.OrderSLLvl1};
    if (key == K::OrdSL2) return {&e.OrderTgtLvl2, &e.OrderSLLvl2};
    if (key == K::OrdInfinite) return {&e.OrderTgtInfinite, &e.OrderSLInfinite};
    if (key == K::StkSL1) return {&e.StockTgtLvl1, &e.StockSLLvl1};
    if (key == K::StkSL2) return {&e.StockTgtLvl2, &e.StockSLLvl2};
    if (key == K::StkInfinite) return {&e.StockTgtInfinite, &e.StockSLInfinite};
    if (key == K::IncrementStartEnd) return {&e.IncrementStartNo, &e.IncrementMaxStage};
    // prepareTwoValues dereferences both pointers unchecked, so each key that keyTable gives the
    // SLManagement panel needs its line above. cmdSLMngnt_Click copes with the nulls through
    // storeWhole.
    return {nullptr, nullptr};
}

// The field a one-value key edits (ORDERDIRECTIONS and INCRMTTIMES are handled apart).
std::int32_t* commonField(TradeManagerEntry& e, const QString& key) {
    if (key == K::PartialBooking) return &e.PartialBookingLvl;
    if (key == K::NetProfit) return &e.StockProfitAmount;
    if (key == K::NetRisk) return &e.StockRiskAmount;
    if (key == K::IncrementStage) return &e.IncrementStage;
    if (key == K::TargetStop) return &e.TargetStopCount;
    if (key == K::SLStop) return &e.StopLossStopCount;
    // Null means the key has no plain number field; Form_Types then fills no box and storeWhole
    // stores nothing.
    return nullptr;
}

std::pair<const char*, const char*> twoValueTips(const QString& key) {
    if (key == K::OrdSL1) return {"Enter 1st Target(%)", "Enter 1st SL(%)"};
    if (key == K::OrdSL2) return {"Enter 2nd target(%)", "Enter 2nd SL(%)"};
    if (key == K::OrdInfinite) return {"Enter infinite targer(%)", "Enter infinite SL(%)"};
    if (key == K::StkSL1) return {"Enter 1st target amount.", "Enter 1st SL amount"};
    if (key == K::StkSL2) return {"Enter 2nd target amount.", "Enter 2nd SL amount"};
    if (key == K::StkInfinite) return {"Enter infinite target amount.", "Enter infinite SL amount"};
    // The increment start and end key has no test of its own and lands here, so a new two-value
    // key must be tested above this line.
    return {"Increment to Start SL", "Increment to Stop SL"};
}

// Filling and storing the increment times both ask here, so that the box and the stored field
// follow the same rule.
bool increaseModeIsAdd(const RobotSettings& s) { return s.OrderQtyIncreaseMode == 1; }

}  // namespace

// The result lies between 1 and 500 as long as the default does: a setting of 0 gives the default,
// and 800 gives 500. It bounds the list that LoadLotsize builds.
std::int32_t ReadLotChoiceCount(const QString& roboticIniPath) {
    const std::int32_t n =
        MdlINIReader::ReadIniInt(QStringLiteral("TRADE SETTING"), QStringLiteral("Lot Choices"),
                                 roboticIniPath, kDefaultLotChoiceCount);
    return n < 1 ? kDefaultLotChoiceCount : std::min(n, 500);
}

CellEditor::CellEditor(const TradeManagerServices& services, const std::int16_t& qtyInLots,
                       CellEditorGrid& grid)
    : services_(services), qtyInLots_(qtyInLots), grid_(grid) {}

// The position in this list is the number kept in TargetType and StopLossType and tested against
// PriceKinds, so the order must not change. The tool tips in cboPriceType_Click follow the same
// order.
const QStringList& CellEditor::PriceTypeItems() {
    static const QStringList items{QStringLiteral("Amount"), QStringLiteral("Percent %"),
                                   QStringLiteral("Point"), QStringLiteral("Price")};
    return items;
}
// The position is the value of OrderDirections: 0 for both sides, 1 for buy, 2 for sell.
const QStringList& CellEditor::DirectionItems() {
    static const QStringList items{QStringLiteral("BUY / SELL"), kBuy, kSell};
    return items;
}
const QStringList& CellEditor::YesOrNoItems() {
    static const QStringList items{QStringLiteral("NO"), QStringLiteral("YES")};
    return items;
}
// The position is one less than IncrementType, which counts from 1: "Pattern" stands at 2 and is
// stored as 3.
const QStringList& CellEditor::IncrementTypeItems() {
    static const QStringList items{QStringLiteral("Add (+)"), QStringLiteral("Multipley (x)"),
                                   QStringLiteral("Pattern")};
    return items;
}
// Here the position is stored unchanged as IncrementPattern, so 0 means no pattern, and inserting
// an item would shift the meaning of stored numbers.
const QStringList& CellEditor::PatternItems() {
    static const QStringList items{QStringLiteral("- No Pattern -"),     QStringLiteral("Net Qty+1"),
                                   QStringLiteral("Net Qty+2"),          QStringLiteral("Net Qty+1 to Stg-3"),
                                   QStringLiteral("Net Qty+2 to Stg-2"), QStringLiteral("Net Qty+Stage.No"),
                                   QStringLiteral("SL.RVRSL.Qty X2")};
    return items;
}

// Digits, the backspace (character 8) and the decimal point pass. A minus sign does not, so typed
// values are never negative.
bool CellEditor::AcceptsValueChar(QChar ch) {
    return (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) || ch == QChar(8) || ch == QLatin1Char('.');
}

std::int32_t CellEditor::lotChoiceCount() const {
    return services_.state.LotChoiceCount > 0 ? services_.state.LotChoiceCount : kDefaultLotChoiceCount;
}

// The bounds are checked before rounding, so with an upper bound of 10 the text "10.4" and the
// text "0.6" are both refused, and rounding cannot leave the range. Callers must expect null. The
// entry is looked up anew for each action instead of being kept while the form is open.
TradeManagerEntry* CellEditor::entry() {
    const double id = basic::leadingNumber(form_.lblTmCode);
    if (id < 1 || id > services_.state.upperBound()) return nullptr;
    return &services_.state.at(static_cast<std::int32_t>(basic::roundHalfEven(id)));
}

// Text that does not fit 32 bits gives 0. Together with the exchange this number selects the value
// in the history files.
std::int32_t CellEditor::scripCode() const { return wholeNumber(form_.lblScripCode).value_or(0); }

// A row or column beyond 32 bits drops the write silently.
void CellEditor::writeCell(const QString& text) {
    const auto row = wholeNumber(form_.lblRow);
    const auto col = wholeNumber(form_.lblCol);
    if (row && col) grid_.setCellText(*row, *col, text);
}

// The yes/no panel sits in a window with a width of its own; for the other panels the window is as
// wide as the panel.
void CellEditor::showPanel(CellEditorPanel panel, int width) {
    form_.panel = panel;
    form_.panelWidth = width;
    form_.windowWidth = panel == CellEditorPanel::YesOrNo ? CellEditorSizes::YesOrNoWindow : width;
}

void CellEditor::Form_Types(const QString& key) {
    // Set before anything else because prepareTwoValues and cboPriceType_Click, called further
    // down, read the key from the form.
    form_.editKey = key;
    const KeySetup* setup = findKey(key);
    if (!setup) return;
    form_.caption = QString::fromLatin1(setup->caption);
    form_.directionsShown = key == K::OrderDirections;
    form_.patternListShown = false;
    // This is the panel from the table. For the increment times it is None, and
    // prepareIncrementTimes replaces it once the entry is known, so this call has to come first.
    showPanel(setup->panel, setup->width);

    TradeManagerEntry* e = entry();
    if (!e) return;  // an id outside the table leaves the boxes as they were
    const TradeManagerEntry& ce = *e;
    if (key == K::Quantity) {
        prepareQuantity(*e);
    } else if (key == K::Target || key == K::StopLoss) {
        preparePrice(ce, key == K::Target);
    } else if (setup->panel == CellEditorPanel::SLManagement) {
        prepareTwoValues(*e);
    } else if (key == K::IncrementOn) {
        form_.yesNoIndex = ce.IncrementOn ? 1 : 0;
    } else if (key == K::IncrementTypes) {
        // Types 1 to 3 become positions 0 to 2; any other type leaves the list without a
        // selection.
        form_.incrementTypeIndex = ce.IncrementType >= 1 && ce.IncrementType <= 3 ? ce.IncrementType - 1 : -1;
    } else if (key == K::IncrementTimes) {
        prepareIncrementTimes(ce);
    } else if (key == K::OrderDirections) {
        // The box holds the bare number for now; cmdCommon_Click swaps it for the direction's text
        // before the cell is written.
        form_.txtCommonValue = basic::numberToText(std::int64_t{ce.OrderDirections});
        form_.directionIndex = directionText(ce.OrderDirections).isEmpty() ? -1 : ce.OrderDirections;
    } else if (std::int32_t* field = commonField(*e, key)) {
        form_.txtCommonValue = basic::numberToText(std::int64_t{*field});
    }
}

// Three cases: an NSE equity shows the entry's own quantity, another equity shows the quantity
// from the history, and other instruments get the lot list.
void CellEditor::prepareQuantity(TradeManagerEntry& e) {
    form_.qtyBoxShown = e.InstName == kEquity;
    if (e.Exchange == QLatin1String("NSE") && e.InstName == kEquity) {
        form_.txtQty = basic::numberToText(std::int64_t{e.Quantity});
        return;
    }
    LoadLotsize(form_.lblScripName, lotChoiceCount());
    // The current quantity is found by its text. With items 25, 50 and 75, a quantity of 50
    // selects position 1, and 60 gives -1, no selection.
    form_.lotIndex = static_cast<int>(form_.lotItems.indexOf(basic::numberToText(std::int64_t{e.Quantity})));
}

void CellEditor::LoadLotsize(const QString& /*scripName*/, std::int32_t count) {
    try {
        const double id = basic::leadingNumber(form_.lblTmCode);
        const TradeManagerEntry& e = services_.state.at(basic::toInt32(id));
        if (e.InstName != kEquity) {
            // With a multiplier of 1 and quantities kept in lots, the steps are whole lot sizes: a
            // lot size of 25 lists 25, 50, 75. Otherwise the list is 1, 2, 3, and quantityBasis
            // applies the multiplier later.
            const std::int32_t unit = e.LotMultiplier == 1 && qtyInLots_ == 1 ? e.LotSize : 1;
            // The list is emptied first and grows item by item, so a BasicError on the way leaves
            // the items added so far and is only logged.
            form_.lotItems.clear();
            form_.lotIndex = -1;
            for (std::int32_t i = 1; i <= count; ++i)
                form_.lotItems << basic::numberToText(std::int64_t{basic::checkedMul32(unit, i)});
        } else {
            form_.txtQty = basic::numberToText(
                std::int64_t{services_.history.QtyHistoryValue(e.Exchange, scripCode(), 0, 0)});
        }
    } catch (const BasicError& err) {
        services_.LogFailure(QStringLiteral("LoadLotsize"), err.description(), err.number());
    }
}

void CellEditor::preparePrice(const TradeManagerEntry& e, bool target) {
    // Must precede the conversion: cboPriceType_Click tests this text for "0" to decide whether
    // the list may jump to the kind named in the settings, and then overwrites it.
    form_.txtPrice = basic::numberToText(target ? e.TargetPrice : e.StopLossPrice);
    const std::int32_t type = target ? e.TargetType : e.StopLossType;
    const int index = type >= 0 && type < PriceTypeItems().size() ? type : -1;
    // Setting the list to the position it already shows raises no Click, so the conversion is run
    // here; a new position runs it through the Click.
    if (form_.priceType == index)
        cboPriceType_Click();
    else
        setPriceType(index);
}

void CellEditor::prepareTwoValues(TradeManagerEntry& e) {
    const QString& key = form_.editKey;
    const auto fields = twoValueFields(e, key);
    form_.txtTgtPrice = basic::numberToText(std::int64_t{*fields.first});
    form_.txtSLPrice = basic::numberToText(std::int64_t{*fields.second});
    const auto tips = twoValueTips(key);
    form_.txtTgtPriceTip = QString::fromLatin1(tips.first);
    form_.txtSLPriceTip = QString::fromLatin1(tips.second);
}

// Types 1 and 2 ask for a number; every other type, including one not yet chosen, gets the pattern
// list.
void CellEditor::prepareIncrementTimes(const TradeManagerEntry& e) {
    form_.directionsShown = false;
    if (e.IncrementType == 1 || e.IncrementType == 2) {
        showPanel(CellEditorPanel::Common, CellEditorSizes::Common);
        const bool add = increaseModeIsAdd(services_.settings);
        form_.caption = add ? QStringLiteral("Incrmt Times(+)") : QStringLiteral("Incrmt Times(x)");
        form_.txtCommonValue = basic::numberToText(std::int64_t{add ? e.IncrementAdd : e.IncrementMultiply});
        return;
    }
    showPanel(CellEditorPanel::Increment, CellEditorSizes::IncrementPatterns);
    form_.patternListShown = true;
    form_.patternIndex =
        e.IncrementPattern >= 0 && e.IncrementPattern < PatternItems().size() ? e.IncrementPattern : -1;
}

void CellEditor::setPriceType(int index) {
    // Besides sparing work, this check ends the recursion with cboPriceType_Click, which calls
    // back here to move the list.
    if (form_.priceType == index) return;
    form_.priceType = index;
    cboPriceType_Click();
}

// Finds an amount (the entry's, else the history's, else one from the settings) and shows it in
// the chosen kind. For a BUY position of 50 units at 200 and a target amount of 1000, the points
// are 20, the percent is 10 and the price is 220; a stop loss of the same amount shows 180.
void CellEditor::cboPriceType_Click() {
    const bool target = form_.editKey == K::Target;
    if (!target && form_.editKey != K::StopLoss) return;
    const TradeManagerEntry* e = entry();
    if (!e) return;
    const RobotSettings& s = services_.settings;

    double amount = target ? e->TargetValue : e->StopLossValue;
    if (amount == 0) {
        amount = target ? services_.history.TgtHistoryValue(e->Exchange, scripCode(), 0, 0)
                        : services_.history.RiskHistoryValue(e->Exchange, scripCode(), 0, 0);
    }
    // Taken before the settings step in, so that only an amount from the entry or the history gets
    // the individual colour below.
    const bool stored = amount != 0;
    const std::int32_t q = quantityBasis(*e);
    if (!stored && (target ? s.OrderProfitOn : s.OrderRiskOn)) {
        const std::int32_t type = target ? s.OrderProfitType : s.OrderRiskType;
        const double setting = target ? s.OrderProfitAmount : s.OrderRiskAmount;
        // Read before setPriceType runs, because its nested Click rewrites the box.
        const bool boxEmpty = form_.txtPrice == QLatin1String("0");
        if (type == 0) {
            if (boxEmpty) setPriceType(PriceKinds::Amount);
            // Comes back to the setting itself, or to 0 when there is no quantity basis.
            amount = pointsOf(setting, q) * q;
        } else if (type == 1) {
            if (boxEmpty) setPriceType(PriceKinds::Percent);
            const double ref = e->NetQty >= 1 && e->NetPrice > 0 ? e->NetPrice : e->LTP;
            // A setting of 2 percent on a price of 200 makes 4 points, and over 50 units an amount
            // of 200.
            amount = std::fabs(setting * ref / 100.0) * q;
        } else {
            amount = 0;
        }
    }

    static const std::array<const char*, 4> targetTips{"Enter target amount", "Enter target %",
                                                       "Enter target point", "Enter target price"};
    static const std::array<const char*, 4> stopTips{"Enter stoploss amount", "Enter stoploss %",
                                                     "Enter stoploss point", "Enter stoploss price"};
    const auto& tips = target ? targetTips : stopTips;
    // Read only now, since setPriceType may have moved the list above; an earlier copy would
    // convert to the kind the list no longer shows.
    const int k = form_.priceType;
    double shown = 0;
    int tip = PriceKinds::Amount;
    // Without an amount or a selected kind the box shows 0 and keeps the amount tip.
    if (amount > 0 && k >= 0 && k <= 3) {
        tip = k;
        const double p = std::fabs(pointsOf(amount, q));
        const bool open = e->NetQty >= 1;
        switch (k) {
            case PriceKinds::Amount:
                shown = amount;
                break;
            case PriceKinds::Percent:
                // A reference price of 0 shows 0 percent instead of dividing by it.
                if (open)
                    shown = e->NetPrice > 0 ? std::fabs(p / e->NetPrice * 100.0) : 0;
                else
                    shown = e->LTP > 0 ? std::fabs(p / e->LTP * 100.0) : 0;
                break;
            case PriceKinds::Points:
                shown = p;
                break;
            default: {
                // The price the amount reaches from the position (or the last price) in the side's
                // favour for a target and against it for a stop loss.
                const double sign = target ? 1.0 : -1.0;
                if (open) {
                    if (e->NetSide == kBuy)
                        shown = std::fabs(e->NetPrice + sign * p);
                    else if (e->NetSide == kSell)
                        shown = std::fabs(e->NetPrice - sign * p);
                } else {
                    // While flat, any side other than SELL counts as BUY, so an entry without a
                    // side still shows a price.
                    shown = e->NetSide == kSell ? std::fabs(e->LTP - sign * p) : std::fabs(e->LTP + sign * p);
                }
            }
        }
    }
    form_.txtPriceTip = QString::fromLatin1(tips[static_cast<std::size_t>(tip)]);
    form_.txtPriceBack = stored ? (target ? s.IndividualTGTColor : s.IndividualSLColor) : 0x00FFFFFF;
    form_.txtPrice = basic::numberToText(roundDownToTick(shown));
}

// The number is checked before the first store, so a refused quantity changes neither the entry,
// the cell nor the history.
void CellEditor::cmdQty_Click() {
    TradeManagerEntry* e = entry();
    if (!e) {
        Hide();
        return;
    }
    const bool equity = e->InstName == kEquity;
    QString text = form_.txtQty;
    if (!equity)
        text = form_.lotIndex >= 0 && form_.lotIndex < form_.lotItems.size() ? form_.lotItems[form_.lotIndex]
                                                                             : QString();
    const double n = basic::leadingNumber(text);
    const auto quantity = wholeNumber(text);
    if (!quantity) return;  // beyond the field: refused, the editor stays open
    e->Quantity = *quantity;
    writeCell(basic::numberToText(n));
    services_.history.QtyHistoryValue(e->Exchange, scripCode(), 1, *quantity);
    Hide();
}

// Turns the typed value into points p, and from these gets both the amount and the price x. For a
// BUY position of 50 units at 200, a target of 10 percent gives 20 points, an amount of 1000 and a
// price of 220; as a stop loss the price is 180. The entry keeps the amount and the chosen kind,
// from which cboPriceType_Click can rebuild the box.
void CellEditor::cmdPrice_Click() {
    const bool target = form_.editKey == K::Target;
    TradeManagerEntry* e = entry();
    if (!e || (!target && form_.editKey != K::StopLoss)) {
        Hide();
        return;
    }
    const RobotSettings& s = services_.settings;
    const double v = basic::leadingNumber(form_.txtPrice);
    const int k = form_.priceType;
    const std::int32_t q = quantityBasis(*e);
    const double ref = e->NetQty >= 1 ? e->NetPrice : e->LTP;

    // An amount needs a quantity basis to become points; without one the input gives no price.
    bool undefined = false;
    double p = 0;
    if (v > 0 && k == PriceKinds::Amount) {
        undefined = q == 0;
        p = pointsOf(v, q);
    } else if (v > 0 && k == PriceKinds::Percent) {
        p = std::fabs(v * ref / 100.0);
    } else if (v > 0 && k == PriceKinds::Points) {
        p = v;
    } else if (v > 0 && k == PriceKinds::Price) {
        p = std::fabs(ref - v);
    } else {
        // Reached when the value is 0 or no kind is selected. For a value of 0 the points found
        // here have no effect, because amount and x are both set to 0 below.
        const std::int32_t type = target ? s.OrderProfitType : s.OrderRiskType;
        const double setting = target ? s.OrderProfitAmount : s.OrderRiskAmount;
        if (type == 0) {
            undefined = q == 0;
            p = pointsOf(setting, q);
        } else if (type == 1) {
            p = std::fabs(setting * ref / 100.0);
        }
    }

    double x = 0;
    // A negative open quantity or a missing side leaves x at 0, so no price is set for it.
    if (e->NetQty >= 0 && (e->NetSide == kBuy || e->NetSide == kSell)) {
        const double base = e->NetQty >= 1 ? e->NetPrice : e->LTP;
        const bool up = (e->NetSide == kBuy) == target;  // a BUY target and a SELL stop lie above
        x = up ? base + p : base - p;
    }
    // Typing 0 stores an amount of 0, which cboPriceType_Click reads as none, so the entry falls
    // back to the settings there.
    double amount = v == 0 || undefined ? 0 : basic::roundHalfEven(q * p, 2);
    amount = MdlCommFunction::RoundToTickSize(std::fabs(amount), 4, 1);
    const double typed = undefined ? 0 : roundDownToTick(v);
    if (typed == 0) x = 0;
    x = roundDownToTick(std::fabs(x));
    // All limits are tested before the first store, so a refusal leaves the history, the entry and
    // the cell untouched.
    if (amount >= kFieldLimit || x >= kFieldLimit || v >= kFieldLimit) return;  // refused, stays open

    if (target) {
        services_.history.TgtHistoryValue(e->Exchange, scripCode(), 1, amount);
        e->TargetType = k;
        e->TargetValue = amount;
        e->TargetColour = typed > 0 ? s.IndividualTGTColor : 0;
    } else {
        services_.history.RiskHistoryValue(e->Exchange, scripCode(), 1, amount);
        e->StopLossType = k;
        e->StopLossValue = amount;
        e->StopLossColour = typed > 0 ? s.IndividualSLColor : 0;
    }
    // The price is stored when the per-order setting is on, whoever holds the entry's prices, or
    // when no chart strategy holds them.
    const bool perOrder = target ? s.OrderProfitOn : s.OrderRiskOn;
    const bool traderMayHold = e->PLMode == EntryPLModes::Nobody || e->PLMode == EntryPLModes::TradeManager;
    if (perOrder || traderMayHold) {
        const double price = basic::roundHalfEven(x, 2);
        if (target) {
            e->TargetModified = true;
            e->TargetPrice = price;
        } else {
            e->StopLossModified = true;
            e->StopLossPrice = price;
        }
        // A second edit finds the mode already at TradeManager and must skip this step, or
        // PrevPLMode would be overwritten and the earlier mode lost.
        if (!perOrder && e->PLMode != EntryPLModes::TradeManager) {
            // Remember the mode the trader's price replaces; it comes back when the position closes.
            e->PrevPLMode = e->PLMode;
            e->PLMode = EntryPLModes::TradeManager;
        }
    } else {
        // Only the cell shows 0 here; the amount, kind and colour stored above remain.
        x = 0;  // a chart strategy holds the prices
    }
    writeCell(basic::numberToText(basic::roundHalfEven(x, 2)));
    Hide();
}

void CellEditor::cmdCommon_Click() {
    TradeManagerEntry* e = entry();
    const QString& key = form_.editKey;
    if (key == K::OrderDirections) {
        // Without a selection the entry keeps its direction, and the cell shows that one.
        if (e && form_.directionIndex >= 0) e->OrderDirections = form_.directionIndex;
        if (e && !directionText(e->OrderDirections).isEmpty())
            form_.txtCommonValue = directionText(e->OrderDirections);
    } else if (e && key == K::IncrementTimes) {
        // The program-wide mode at this moment decides, not the entry's own increment type.
        storeWhole(increaseModeIsAdd(services_.settings) ? &e->IncrementAdd : &e->IncrementMultiply,
                   form_.txtCommonValue);
    } else if (e) {
        // Reached by the plain one-number keys; commonField picks the field from the key the form
        // was opened with.
        storeWhole(commonField(*e, key), form_.txtCommonValue);
    }
    writeCell(form_.txtCommonValue);
    Hide();
}

// Serves all two-value keys: the left box goes to the first field of the pair and the right box to
// the second. Boxes 2 and 5 give the cell "2 : 5".
void CellEditor::cmdSLMngnt_Click() {
    if (TradeManagerEntry* e = entry()) {
        const auto fields = twoValueFields(*e, form_.editKey);
        storeWhole(fields.first, form_.txtTgtPrice);
        storeWhole(fields.second, form_.txtSLPrice);
        if (form_.editKey == K::IncrementStartEnd) {
            // The stages take effect only when the trader applies them.
            e->IncrementStartOn = true;
            e->IncrementLimitOn = true;
        }
    }
    writeCell(form_.txtTgtPrice + QStringLiteral(" : ") + form_.txtSLPrice);
    Hide();
}

void CellEditor::cmdYesOrNo_Click() {
    // Only position 1 means yes; no selection counts as no, and the cell then shows a dash.
    const bool on = form_.yesNoIndex == 1;
    if (TradeManagerEntry* e = entry()) e->IncrementOn = on;
    writeCell(on ? QStringLiteral("YES") : QStringLiteral("-"));
    Hide();
}

void CellEditor::cmdIncrmnt_Click() {
    TradeManagerEntry* e = entry();
    if (e && form_.editKey == K::IncrementTypes) {
        e->IncrementType = form_.incrementTypeIndex + 1;
        const bool times = e->IncrementType == 1 || e->IncrementType == 2;
        // Row 0 is the heading shared by all entries, so it follows the type chosen last.
        grid_.setCellText(0, kIncrementTimesColumn,
                          times ? QStringLiteral("Incrmt.Times") : QStringLiteral("Incrmt.Pattern"));
        writeCell(e->IncrementType == 1   ? QStringLiteral("Add (+)")
                  : e->IncrementType == 2 ? QStringLiteral("Multiply (x)")
                                          : QStringLiteral("Pattern"));
    } else if (e && form_.editKey == K::IncrementTimes) {
        const bool chosen = form_.patternIndex >= 0 && form_.patternIndex < PatternItems().size();
        // The entry's pattern changes only for type 3 with a valid selection; otherwise it stays
        // and the cell is emptied.
        if (e->IncrementType == 3 && chosen) {
            e->IncrementPattern = form_.patternIndex;
            writeCell(PatternItems()[form_.patternIndex]);
        } else {
            writeCell(QString());
        }
    }
    Hide();
}

// Leaves without storing: the entry, the history and the cell keep their values.
void CellEditor::Escape() {
    form_.tag.clear();
    Hide();
}

}  // namespace zentor::views
