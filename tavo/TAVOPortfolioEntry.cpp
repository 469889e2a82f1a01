/*
 * Holds the state and rules of the portfolio entry dialog apart from its widgets. The click
 * handlers carry one choice into the boxes that depend on it, and they also write the code texts
 * that Portfolio later reads, so they must run when a choice changes. TAVOAddPortfolio checks the
 * form, looks for a duplicate, finds the underlying's symbol and then appends the record.
 * TAVOPortfolioRowRefusal applies the same strike, interval and duplicate rules to a finished
 * record, and also checks that each text agrees with its stored code.
 */
#include "tavo/TAVOPortfolioEntry.h"

#include "marketdata/QuoteStore.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "tavo/MdlTAVOPortfolioManager.h"
#include "tavo/TAVOServices.h"

#include <cmath>
#include <limits>

namespace zentor {

namespace TAVOEntryLists {
QStringList Underlyings() {
    return {QStringLiteral("BANKNIFTY"), QStringLiteral("NIFTY"), QString::fromLatin1(kSpot),
            QStringLiteral("NIFTY BANK"), QStringLiteral("NIFTY 50")};
}
// The order of these lists is part of the data: a record stores the position + 1 as its code, so
// "OTM" is 3. Moving or inserting an entry changes the meaning of codes already stored.
QStringList Moneyness() { return {QStringLiteral("ITM"), QStringLiteral("ATM"), QStringLiteral("OTM")}; }
QStringList StrikeProcessTypes() { return {QStringLiteral("SWAP"), QStringLiteral("ADJUST")}; }
QStringList Patterns() {
    return {QStringLiteral("QIPL"), QStringLiteral("QILL"), QStringLiteral("CQIAB"), QStringLiteral("CQIBA")};
}
// The same first two entries as Patterns, in the same order, so a pattern keeps its code under
// either strike process type: "QILL" is 2 in both.
QStringList AdjustPatterns() { return {QStringLiteral("QIPL"), QStringLiteral("QILL")}; }
QStringList StagePause() { return {QStringLiteral("YES"), QStringLiteral("NO")}; }
QStringList StagePauseTypes() {
    return {QStringLiteral("PSP"), QStringLiteral("LSP"), QStringLiteral("PSP-DESC"), QStringLiteral("LSP-ASC")};
}
// Must stay the beginning of StagePauseTypes, so that "PSP" is 1 and "LSP" is 2 whichever list the
// box holds.
QStringList SwapStagePauseTypes() { return {QStringLiteral("PSP"), QStringLiteral("LSP")}; }
QStringList StagePLCalcs() {
    return {QStringLiteral("Net Amount"), QStringLiteral("Net Quantity"), QStringLiteral("Extend")};
}
// Runs parallel to StagePLCalcs by position: "Net Quantity" and "Qty" both stand second and share
// the code 2. The dialog shows the long words and the record stores these short ones.
QStringList StagePLCalcCodes() { return {QStringLiteral("Amnt"), QStringLiteral("Qty"), QStringLiteral("Extnd")}; }
QStringList OrderTypes() { return {QStringLiteral("BUY"), QStringLiteral("SELL")}; }
}  // namespace TAVOEntryLists

namespace {

namespace EntryLists = TAVOEntryLists;

// Every check of the Add button ends its message with a few blanks; they are part of the text.
TAVOEntryNotice entryWarning(const char* title, const char* text, const char* focus,
                             const QString& button = QStringLiteral("Ok")) {
    return {QString::fromLatin1(title), QString::fromLatin1(text), QString::fromLatin1(focus), 1, button};
}

const QString kEntryWideOk = QStringLiteral("  Ok  ");

// A box's number as the dialog reads it: the number its text starts with (0 when none), rounded
// half to even. Nothing when it lies beyond what a whole number of the records can hold.
std::optional<std::int64_t> entryBoxNumber(const QString& text) {
    const double value = basic::roundHalfEven(basic::leadingNumber(text));
    // Converting a double beyond the 64-bit range is undefined, so such values stop here. Up to
    // 1e15 a double still holds whole numbers exactly.
    if (!std::isfinite(value) || std::fabs(value) > 1e15) return std::nullopt;
    return static_cast<std::int64_t>(value);
}

std::int32_t entryBoxWhole(const QString& text) {
    const std::optional<std::int64_t> n = entryBoxNumber(text);
    // A number too large for the record's field becomes 0 instead of wrapping: "3000000000" passes
    // entryBoxNumber but gives 0 here.
    if (!n || *n > std::numeric_limits<std::int32_t>::max() || *n < std::numeric_limits<std::int32_t>::min())
        return 0;
    return static_cast<std::int32_t>(*n);
}

bool entryIsCrossPattern(const QString& pattern) {
    return pattern == QLatin1String("CQIAB") || pattern == QLatin1String("CQIBA");
}

// A text of a list with the code stored beside it: the text must be an entry and the code its
// position + 1.
std::optional<QString> entryPairRefusal(const char* what, const QStringList& list, const QString& text,
                                        std::int32_t code) {
    // The search is exact, including letter case. "SELL" with the code 1 is found at position 1
    // and refused, because it has to carry 2.
    const qsizetype at = list.indexOf(text);
    if (at < 0)
        return QString::fromLatin1(what) + QStringLiteral(" \"") + text + QStringLiteral("\" is not one of ") +
               list.join(QStringLiteral(", "));
    if (code != at + 1)
        return QString::fromLatin1(what) + QStringLiteral(" \"") + text + QStringLiteral("\" carries the code ") +
               QString::number(code) + QStringLiteral(" instead of ") + QString::number(at + 1);
    return std::nullopt;
}

}  // namespace

// The result 0 doubles as the sign of an unknown underlying, and the checks below rely on it. Both
// names of an index give the same step.
std::int32_t TAVOStrikeStepOf(const QString& underlying) {
    if (underlying == QLatin1String("BANKNIFTY") || underlying == QLatin1String("NIFTY BANK")) return 100;
    if (underlying == QLatin1String("NIFTY") || underlying == QLatin1String("NIFTY 50")) return 50;
    return 0;
}

bool TAVOEntryList::choose(const QString& entry) {
    const qsizetype at = items.indexOf(entry);
    // An entry that is not in the list leaves the old selection standing, so a caller that needs
    // the change must look at the result.
    if (at < 0) return false;
    index = static_cast<int>(at);
    return true;
}

TAVOEntryForm::TAVOEntryForm() {
    cboUnderlying.fill(EntryLists::Underlyings());
    cboMoneyness.fill(EntryLists::Moneyness());
    cboMoneyness.toolTip = QStringLiteral("Strick Price Type? ITM/ATM/OTM/");
    cboStrikeProcessType.fill(EntryLists::StrikeProcessTypes());
    cboStrikeProcessType.toolTip = QStringLiteral("Strike Action Types STRIKE SWAP / STRIKE QUANTITY ADJUSTED");
    cboPattern.fill(EntryLists::Patterns());
    cboPattern.toolTip = QStringLiteral("Pattern Types QIPL/QILL/CQIAB/CQIBA");
    // This box gets no entries here; cboPattern_Click fills it once a pattern is chosen, because
    // the names depend on the tables then loaded.
    cboIncrementalTable.toolTip = QStringLiteral("Incremental Table?");
    cboStagePause.fill(EntryLists::StagePause());
    cboStagePause.toolTip = QStringLiteral("Stage Pause YES or NO?");
    cboStagePauseType.fill(EntryLists::StagePauseTypes());
    cboStagePauseType.toolTip = QStringLiteral("Type of Stage Pause? PSP/LSP &  PSP-DESC/LSP-ASC");
    cboStagePLCalc.fill(EntryLists::StagePLCalcs());
    cboStagePLCalc.toolTip = QStringLiteral("Profit/Loss Calculation Type?");
    cboOrderType.fill(EntryLists::OrderTypes());
    cboOrderType.toolTip = QStringLiteral("Order Type? BUY/SELL");
    txtStageAdjustment.tag.clear();
}

void TAVOEntryForm::cboUnderlying_Click() {
    const std::int32_t step = TAVOStrikeStepOf(cboUnderlying.text());
    if (step == 0) return;
    const QString text = QString::number(step);
    txtStrike.text = text;
    // The tag remembers the step, so that cboMoneyness_Click can put it back after ATM has
    // overwritten the strike with 0.
    txtStrike.tag = text;
    txtStrikeDifferent.text = text;
    txtStageAdjustment.text = text;
}

void TAVOEntryForm::cboMoneyness_Click() {
    const QString moneyness = cboMoneyness.text();
    if (moneyness == QLatin1String("ATM")) {
        txtStrike.text = QStringLiteral("0");
        txtStrike.enabled = false;
    } else if (moneyness == QLatin1String("ITM") || moneyness == QLatin1String("OTM")) {
        // The strike returns to the remembered step, not to a number typed earlier: for NIFTY, a
        // typed 150 becomes 50 again after any click on ITM or OTM.
        txtStrike.text = txtStrike.tag;
        txtStrike.enabled = true;
    }
}

// The strike process type decides which patterns and pause types are offered and whether the
// profit and loss calculation can be chosen. TAVOPortfolioRowRefusal applies the same division to
// finished records, so the two have to change together.
void TAVOEntryForm::cboStrikeProcessType_Click() {
    const QString type = cboStrikeProcessType.text();
    if (type.isEmpty()) return;
    txtStrikeTypeID.text = QString::number(cboStrikeProcessType.index + 1);
    if (type == QLatin1String("ADJUST")) {
        cboPattern.fill(EntryLists::AdjustPatterns());
        cboPattern.toolTip = QStringLiteral("Pattern Types QIPL / QILL");
        cboStagePauseType.fill(EntryLists::StagePauseTypes());
        cboStagePauseType.toolTip = QStringLiteral("Type of Stage Pause? PSP/LSP & PSP-DESC/LSP-ASC");
        cboStagePLCalc.enabled = true;
        cboStagePLCalc.choose(QStringLiteral("Net Quantity"));
    } else {
        cboPattern.fill(EntryLists::Patterns());
        cboPattern.toolTip = QStringLiteral("Pattern Types QIPL/QILL and CQIAB/CQIBA");
        cboStagePauseType.fill(EntryLists::SwapStagePauseTypes());
        cboStagePauseType.toolTip = QStringLiteral("Type of Stage Pause? PSP/LSP");
        cboStagePLCalc.enabled = false;
        // With the box disabled the trader cannot alter this choice, and it is the one calculation
        // that TAVOPortfolioRowRefusal accepts for a type other than ADJUST.
        cboStagePLCalc.choose(QStringLiteral("Net Amount"));
    }
}

void TAVOEntryForm::cboPattern_Click(const TAVOState& tables) {
    const QString pattern = cboPattern.text();
    if (pattern.isEmpty()) return;
    QStringList names;
    // Index 0 holds no table, so the scan starts at 1. A table is offered when its pattern
    // contains the chosen one, whatever the letter case, and its name is shown in capitals.
    for (std::int32_t i = 1; i <= tables.tablesUpperBound(); ++i) {
        const TAVOIncrementTable& t = *tables.tableAt(i);
        if (t.Pattern.toUpper().contains(pattern.toUpper())) names << t.TableName.toUpper();
    }
    cboIncrementalTable.fill(names);
    // The cross patterns CQIAB and CQIBA are bought only, so the box is locked for them. BUY is
    // selected again for every pattern, which keeps an earlier SELL from staying behind in the
    // locked box.
    cboOrderType.enabled = !entryIsCrossPattern(pattern);
    cboOrderType.choose(QStringLiteral("BUY"));
    txtPatternID.text = QString::number(cboPattern.index + 1);
}

void TAVOEntryForm::cboIncrementalTable_Click(const TAVOState& tables) {
    // The table of exactly that name: one name that holds another ("QIPL TYPE 1" in "QIPL TYPE 12")
    // must not pick the wrong table.
    const std::int32_t id = tables.FindTable(cboPattern.text(), cboIncrementalTable.text());
    if (id != 0) txtIncrementalTableID.text = QString::number(id);
}

void TAVOEntryForm::cboStagePause_Click() {
    cboStagePauseType.enabled = cboStagePause.text() == QLatin1String("YES");
    // The first type is selected again after either answer. For NO, CheckChoices later replaces it
    // with the second.
    if (!cboStagePauseType.items.isEmpty()) cboStagePauseType.index = 0;
}

bool TAVOEntryForm::NumberKeyPasses(int keyAscii) {
    // Lets through backspace (8), the decimal point (46) and the digits 0 to 9 (48 to 57). A minus
    // sign does not pass.
    return keyAscii == 8 || keyAscii == 46 || (keyAscii >= 48 && keyAscii <= 57);
}

// Reads the box just as Portfolio does for the Strike field, so the duplicate search compares the
// number that would be stored.
std::int32_t TAVOEntryForm::StrikeNumber() const { return entryBoxWhole(txtStrike.text); }

// The checks run in a fixed order and the first failure is returned, with the name of the control
// to focus. The function is not const because it may settle the pause type on the way.
std::optional<TAVOEntryNotice> TAVOEntryForm::CheckChoices() {
    const QString underlying = cboUnderlying.text();
    if (underlying.isEmpty() || underlying == QLatin1String(EntryLists::kSpot))
        return entryWarning("Underlying!", "Underlying asset not selected. Please choose one to continue?     ",
                            "cboUnderlying");
    if (cboMoneyness.index < 0)
        return entryWarning("Moneyness!", "Choose the moneyness value to continue?     ", "cboMoneyness");
    if (cboStrikeProcessType.index < 0)
        return entryWarning("Strike type!", "Please select a strike type to continue?     ", "cboStrikeProcessType");
    if (cboPattern.index < 0) return entryWarning("Pattern!", "Please select a pattern to continue?     ", "cboPattern");
    if (cboIncrementalTable.index < 0)
        return entryWarning("Incremental Table!",
                            "Incremental table not selected. Please select one to continue?     ",
                            "cboIncrementalTable");
    if (cboStagePause.index < 0)
        return entryWarning("Stage Pause!", "Choose the stage to pause.?     ", "cboStagePause");
    if (cboStagePause.text() == QLatin1String("YES")) {
        if (cboStagePauseType.index < 0)
            return entryWarning("Type of Stage Pause!", "Choose the Type of Stage Pause.?     ", "cboStagePauseType");
    } else if (cboStagePauseType.items.size() >= 2) {
        // Without a stage pause the record still needs a type and code that agree. "LSP" is second
        // in both pause lists, so the code 2 is right for either strike process type.
        cboStagePauseType.index = 1;  // "LSP"
    }
    if (cboOrderType.index < 0)
        return entryWarning("Order Type!", "Order type not selected. Please choose Buy or Sell?     ", "cboOrderType");

    const std::optional<std::int64_t> strike = entryBoxNumber(txtStrike.text);
    // A strike that entryBoxNumber could not give is passed as the largest 64-bit number, which is
    // no accepted multiple of a step and so is refused with the usual message.
    if (const auto refusal =
            TAVOStrikeRefusal(underlying, cboMoneyness.text(), strike.value_or(std::numeric_limits<std::int64_t>::max())))
        return refusal;
    const std::optional<std::int64_t> interval = entryBoxNumber(txtStageAdjustment.text);
    // An unreadable interval is passed as 0, which the check refuses because it asks for more than
    // 0.
    if (const auto refusal = TAVOStageAdjustmentRefusal(underlying, interval.value_or(0))) return refusal;
    return std::nullopt;
}

// Copies the form into a record without checking it, so CheckChoices has to come first. The codes
// of strike type, pattern and table come from the texts written by the click handlers; the others
// are computed from the selected positions as index + 1.
TAVOPortfolio TAVOEntryForm::Portfolio(std::int32_t underlyingId, std::int32_t lotSize,
                                       std::int32_t lotMultiplier) const {
    TAVOPortfolio p;
    p.UnderlyingScripId = underlyingId;
    p.Underlying = cboUnderlying.text();
    p.Moneyness = cboMoneyness.text();
    p.MoneynessID = cboMoneyness.index + 1;
    p.StrikeDifference = entryBoxWhole(txtStrikeDifferent.text);
    p.Strike = entryBoxWhole(txtStrike.text);
    p.StrikeProcessType = cboStrikeProcessType.text();
    p.StrikeTypeID = entryBoxWhole(txtStrikeTypeID.text);
    p.Pattern = cboPattern.text();
    p.PatternID = entryBoxWhole(txtPatternID.text);
    p.IncrementalTable = cboIncrementalTable.text();
    p.IncrementalTableID = entryBoxWhole(txtIncrementalTableID.text);
    p.StagePause = cboStagePause.text() == QLatin1String("YES");
    p.StagePauseType = cboStagePauseType.text();
    p.StagePauseTypeID = cboStagePauseType.index + 1;
    const QString calc = cboStagePLCalc.text();
    // The long words of the box become the short codes of the record; any text other than "Net
    // Amount" and "Extend" becomes "Qty".
    p.StagePLCalc = calc == QLatin1String("Net Amount") ? QStringLiteral("Amnt")
                    : calc == QLatin1String("Extend")   ? QStringLiteral("Extnd")
                                                        : QStringLiteral("Qty");
    p.StagePLCalcID = cboStagePLCalc.index + 1;
    p.StageAdjustment = entryBoxWhole(txtStageAdjustment.text);
    p.OrderType = cboOrderType.text();
    p.OrderTypeID = cboOrderType.index + 1;
    p.LegCount = 2;
    p.LotSize = lotSize;
    p.LotMultiplier = lotMultiplier;
    p.BasePrice = 0;
    p.Active = true;
    return p;
}

std::optional<TAVOEntryNotice> TAVOStrikeRefusal(const QString& underlying, const QString& moneyness,
                                                 std::int64_t strike) {
    const std::int64_t s = TAVOStrikeStepOf(underlying);
    const std::int64_t k = s == 0 ? 0 : strike;
    // For an unknown underlying both s and k are 0, and the test for k != 0 then keeps the
    // division below from dividing by zero.
    if (k >= s && k != 0) {
        // k / s less its rounded value modulo s is 0 exactly for the whole multiples of s below s x s.
        const double m = static_cast<double>(k) / static_cast<double>(s);
        const auto rounded = static_cast<std::int64_t>(basic::roundHalfEven(m));
        // With s = 100, a strike of 300 gives m = 3 and 3 - 3 = 0, so it passes. 250 gives 2.5 - 2
        // = 0.5 and is refused. 10000 gives m = 100, but 100 % 100 is 0, so 100 remains and it is
        // refused too. The highest strikes accepted are therefore 9900 for a step of 100 and 2450
        // for a step of 50.
        if (m - static_cast<double>(rounded % s) != 0.0)
            return entryWarning("Strike!", "Invalid Strike Value Detected!    ", "txtStrike");
        return std::nullopt;
    }
    // Strikes below one step arrive here, 0 included, and pass for ATM alone, whose strike the
    // form sets to 0.
    if (moneyness == QLatin1String("ATM")) return std::nullopt;
    return entryWarning("Strike!", "The strike value is not valid. Verify and try again!     ", "txtStrike");
}

std::optional<TAVOEntryNotice> TAVOStageAdjustmentRefusal(const QString& underlying, std::int64_t interval) {
    const std::int64_t value = TAVOStrikeStepOf(underlying) == 0 ? 0 : interval;
    // The interval need not be a multiple of the step: 70 passes for NIFTY. The upper limit is
    // that of the record's 32-bit field, beyond which entryBoxWhole would store 0.
    if (value > 0 && value <= std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    return entryWarning("Stage Adjustment!", "The specified stage adjustment interval is not valid!    ",
                        "txtStageAdjustment", kEntryWideOk);
}

std::int32_t TAVOFindDuplicate(const std::vector<TAVOPortfolio>& portfolios, std::int32_t strike,
                               const QString& underlying, const QString& moneyness) {
    // Slot 0 holds no portfolio, which also leaves 0 free to mean that nothing was found.
    for (std::size_t i = 1; i < portfolios.size(); ++i) {
        const TAVOPortfolio& p = portfolios[i];
        // All three values must agree, so the same strike under ITM and OTM is no duplicate.
        // Inactive portfolios are passed over, so a deleted one does not block its own re-entry.
        if (p.Active && p.Strike == strike && p.Underlying == underlying && p.Moneyness == moneyness)
            return static_cast<std::int32_t>(i);
    }
    return 0;
}

// Nothing is stored until every check has passed. Each refusal returns its notice with the number
// 0, and success returns the new portfolio's number, so the caller can tell them apart by that
// number.
TAVOEntryOutcome TAVOAddPortfolio(const TAVOServices& services, TAVOEntryForm& form) {
    if (std::optional<TAVOEntryNotice> refusal = form.CheckChoices()) return {*refusal, 0};
    TAVOState& tavo = services.tavo;
    const QString underlying = form.cboUnderlying.text();
    if (TAVOFindDuplicate(tavo.TAVOPortfolios, form.StrikeNumber(), underlying, form.cboMoneyness.text()) != 0)
        return {{QStringLiteral("Warning duplicate records!     "),
                 QStringLiteral("It sounds like you're dealing with duplicate records in a Portfolio!"), QString(),
                 1, kEntryWideOk},
                0};
    const std::int32_t id = MdlTAVOPortfolioManager::GetScripNameToScripCodeFUTIDX(services, underlying);
    if (id == 0)
        return {{QStringLiteral("Warning!     "),
                 QStringLiteral("The selected underlying ") + underlying +
                     QStringLiteral(" could not be found. Please verify your selection!      "),
                 QString(), 1, kEntryWideOk},
                0};
    // The dialog numbers portfolios with 16-bit counters.
    if (tavo.upperBound() >= std::numeric_limits<std::int16_t>::max()) {
        const BasicError overflow = BasicError::overflow();
        return {{QString::number(overflow.number()), overflow.description(), QString(), 2, QStringLiteral("OK")}, 0};
    }
    // The id is used directly as an index into the symbol array, so the test for 0 above has to
    // come first.
    const SymbolRecord& symbol = services.quotes.Symbols()[static_cast<std::size_t>(id)];
    const std::int32_t n = tavo.AppendPortfolio(form.Portfolio(id, symbol.LotSize, symbol.LotMultiplier));
    services.LogNotice(QStringLiteral("The option spread has been created successfully, ") + underlying +
                       QStringLiteral(" | ScripCode:") + QString::number(id));
    return {{QStringLiteral("Success!     "), QStringLiteral("The option spread has been created successfully      "),
             QString(), 2, kEntryWideOk},
            n};
}

// Returns the reason a record is refused, or nothing when it is accepted. The record is changed
// only at the very end, so a refused row keeps its values as they were.
std::optional<QString> TAVOPortfolioRowRefusal(const TAVOServices& services, const std::vector<TAVOPortfolio>& taken,
                                               TAVOPortfolio& p) {
    const QString underlying = p.Underlying;
    if (TAVOStrikeStepOf(underlying) == 0)
        return QStringLiteral("the underlying \"") + underlying + QStringLiteral("\" is not one of BANKNIFTY, NIFTY, "
                                                                                "NIFTY BANK, NIFTY 50");
    if (p.StrikeDifference != TAVOStrikeStepOf(underlying))
        return QStringLiteral("the strike step ") + QString::number(p.StrikeDifference) +
               QStringLiteral(" is not the step of ") + underlying + QStringLiteral(" (") +
               QString::number(TAVOStrikeStepOf(underlying)) + QLatin1Char(')');
    if (auto r = entryPairRefusal("the moneyness", EntryLists::Moneyness(), p.Moneyness, p.MoneynessID)) return r;
    if (auto r = entryPairRefusal("the strike process type", EntryLists::StrikeProcessTypes(), p.StrikeProcessType,
                                  p.StrikeTypeID))
        return r;
    // The check above has already tied this code to its text, so the code alone can choose the
    // lists used below.
    const bool adjust = p.StrikeTypeID == TAVOStrikeTypes::Adjust;
    if (auto r = entryPairRefusal("the pattern", adjust ? EntryLists::AdjustPatterns() : EntryLists::Patterns(), p.Pattern, p.PatternID))
        return r;
    if (auto r = entryPairRefusal("the stage pause type", adjust ? EntryLists::StagePauseTypes() : EntryLists::SwapStagePauseTypes(),
                                  p.StagePauseType, p.StagePauseTypeID))
        return r;
    // Outside ADJUST the list is cut to its first entry, so "Amnt" with the code 1 is the one pair
    // accepted. Cutting from the front leaves the positions, and so the codes, unchanged.
    if (auto r = entryPairRefusal("the stage P/L calculation",
                                  adjust ? EntryLists::StagePLCalcCodes() : EntryLists::StagePLCalcCodes().mid(0, 1), p.StagePLCalc,
                                  p.StagePLCalcID))
        return r;
    // A cross pattern leaves "BUY" with the code 1 as the one valid order type, matching the
    // locked box of the form.
    if (auto r = entryPairRefusal("the order type", entryIsCrossPattern(p.Pattern) ? EntryLists::OrderTypes().mid(0, 1) : EntryLists::OrderTypes(),
                                  p.OrderType, p.OrderTypeID))
        return r;
    const std::int32_t table = services.tavo.FindTable(p.Pattern, p.IncrementalTable);
    if (table == 0)
        return QStringLiteral("the increment table \"") + p.IncrementalTable + QStringLiteral("\" of the pattern ") +
               p.Pattern + QStringLiteral(" is not published");
    // The message is written for a dialog and ends in blanks, which are trimmed for use as a plain
    // reason.
    if (const auto refusal = TAVOStrikeRefusal(underlying, p.Moneyness, p.Strike)) return refusal->text.trimmed();
    if (const auto refusal = TAVOStageAdjustmentRefusal(underlying, p.StageAdjustment)) return refusal->text.trimmed();
    if (p.LegCount != 2)
        return QStringLiteral("it has ") + QString::number(p.LegCount) + QStringLiteral(" legs instead of 2");
    // An inactive row may repeat another, since it is no longer a portfolio in use.
    if (p.Active && TAVOFindDuplicate(taken, p.Strike, underlying, p.Moneyness) != 0)
        return QStringLiteral("it repeats the underlying, moneyness and strike of an earlier row");
    const std::int32_t id = MdlTAVOPortfolioManager::GetScripNameToScripCodeFUTIDX(services, underlying);
    if (id == 0) return QStringLiteral("the underlying ") + underlying + QStringLiteral(" is not in the symbol master");
    // Both numbers are replaced by what was just looked up, whatever the row carried, because they
    // depend on the tables and the symbol master now loaded. The names are what identifies the
    // table and the underlying.
    p.IncrementalTableID = table;
    p.UnderlyingScripId = id;
    return std::nullopt;
}

}  // namespace zentor
