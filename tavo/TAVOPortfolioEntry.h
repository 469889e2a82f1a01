#pragma once

// The rules of the portfolio entry dialog ("TAVO - Options Spread") without its widgets: the state
// of its lists and boxes (`TAVOEntryForm`), what each choice does to the others, the checks of the
// Add button, the duplicate check, and the creation of the portfolio. The same rules hold every row
// of the portfolio table downloaded from the vendor's server (`TAVOPortfolioRowRefusal`), so the
// server cannot put a portfolio into the list that the dialog would refuse.

#include "tavo/TAVOState.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace zentor {

struct TAVOServices;

// The lists of the dialog in their order; a list's code is its position + 1.
namespace TAVOEntryLists {
inline constexpr const char* kSpot = "---SPOT---";
QStringList Underlyings();          // "BANKNIFTY", "NIFTY", "---SPOT---", "NIFTY BANK", "NIFTY 50"
QStringList Moneyness();            // "ITM", "ATM", "OTM"
QStringList StrikeProcessTypes();   // "SWAP", "ADJUST"
QStringList Patterns();             // the four patterns (at opening, and for SWAP)
QStringList AdjustPatterns();       // "QIPL", "QILL"
QStringList StagePause();           // "YES", "NO"
QStringList StagePauseTypes();      // the four types (at opening, and for ADJUST)
QStringList SwapStagePauseTypes();  // "PSP", "LSP"
QStringList StagePLCalcs();         // "Net Amount", "Net Quantity", "Extend"
QStringList StagePLCalcCodes();     // "Amnt", "Qty", "Extnd": what a portfolio stores
QStringList OrderTypes();           // "BUY", "SELL"
}  // namespace TAVOEntryLists

// The strike step of an underlying: 100 for BANKNIFTY and NIFTY BANK, 50 for NIFTY and NIFTY 50,
// 0 for anything else.
std::int32_t TAVOStrikeStepOf(const QString& underlying);

// A message of the dialog: the custom message box's title, text, icon (1 warning, 2 information)
// and one button, and the control that takes the focus afterwards (empty: none).
struct TAVOEntryNotice {
    QString title;
    QString text;
    QString focus;
    int icon = 1;
    QString button = QStringLiteral("Ok");
};

// A drop-down list that cannot be typed into.
struct TAVOEntryList {
    QStringList items;
    int index = -1;  // -1: nothing chosen
    bool enabled = true;
    QString toolTip;

    QString text() const { return index >= 0 && index < items.size() ? items.at(index) : QString(); }
    // New items, nothing chosen.
    void fill(const QStringList& list) {
        items = list;
        index = -1;
    }
    // Chooses the entry with that text; false (nothing changes) when the list has none.
    bool choose(const QString& entry);
};

// A text box of the dialog.
struct TAVOEntryBox {
    QString text = QStringLiteral("0");
    bool enabled = true;
    QString tag;
};

// The dialog's controls without widgets. The window mirrors every member in a control of the same
// name and calls the `_Click` handler after the trader chose an entry.
class TAVOEntryForm {
public:
    TAVOEntryForm();

    TAVOEntryList cboUnderlying;
    TAVOEntryList cboMoneyness;
    TAVOEntryList cboStrikeProcessType;
    TAVOEntryList cboPattern;
    TAVOEntryList cboIncrementalTable;
    TAVOEntryList cboStagePause;
    TAVOEntryList cboStagePauseType;
    TAVOEntryList cboStagePLCalc;
    TAVOEntryList cboOrderType;
    TAVOEntryBox txtStrike;
    TAVOEntryBox txtStrikeDifferent;     // hidden: the underlying's strike step
    TAVOEntryBox txtStrikeTypeID;        // hidden
    TAVOEntryBox txtPatternID;           // hidden
    TAVOEntryBox txtIncrementalTableID;  // hidden
    TAVOEntryBox txtStageAdjustment;

    // The step goes into the strike box (and its tag), the hidden step box and the stage interval
    // box; "---SPOT---" changes nothing.
    void cboUnderlying_Click();
    // ATM shows a disabled "0"; ITM and OTM give the strike box its tag back and enable it.
    void cboMoneyness_Click();
    // Refills the pattern and stage-pause-type lists and sets the P/L calculation.
    void cboStrikeProcessType_Click();
    // Lists the increment tables of the pattern; the order type is BUY, and fixed for CQIAB/CQIBA.
    void cboPattern_Click(const TAVOState& tables);
    // The chosen table's number into the hidden box (the table of that pattern and name).
    void cboIncrementalTable_Click(const TAVOState& tables);
    // The stage-pause-type list is enabled only for "YES"; it shows its first entry.
    void cboStagePause_Click();

    // The keys the strike and stage interval boxes let through: backspace, "." and the digits.
    static bool NumberKeyPasses(int keyAscii);

    // The Add button's checks of the choices, the strike and the stage interval, in order; the
    // first that fails. With the stage pause "NO" the stage-pause type becomes "LSP".
    std::optional<TAVOEntryNotice> CheckChoices();

    // The strike box's number rounded to a whole number (0 when it holds none or one beyond 32 bits).
    std::int32_t StrikeNumber() const;

    // The portfolio the choices describe, for the underlying's symbol number and lot.
    TAVOPortfolio Portfolio(std::int32_t underlyingId, std::int32_t lotSize, std::int32_t lotMultiplier) const;
};

// The strike rule: for a step s and a strike k (whole number), k of s or more must be a whole
// multiple of s below s x s; a strike below s (or 0) only suits ATM. The refusal, or nothing.
std::optional<TAVOEntryNotice> TAVOStrikeRefusal(const QString& underlying, const QString& moneyness,
                                                 std::int64_t strike);
// The stage interval must be above 0.
std::optional<TAVOEntryNotice> TAVOStageAdjustmentRefusal(const QString& underlying, std::int64_t interval);

// The first active portfolio (from position 1 of `portfolios`) with this strike, underlying and
// moneyness, compared exactly; 0 when none. Position 0 is never looked at.
std::int32_t TAVOFindDuplicate(const std::vector<TAVOPortfolio>& portfolios, std::int32_t strike,
                               const QString& underlying, const QString& moneyness);

// What the Add button did: the message to show, and the new portfolio's position (0 when none).
struct TAVOEntryOutcome {
    TAVOEntryNotice notice;
    std::int32_t portfolioId = 0;
};

// The Add button: the checks, the duplicate check, the underlying's lookup, then the new portfolio
// (not started) with one line in the event log.
TAVOEntryOutcome TAVOAddPortfolio(const TAVOServices& services, TAVOEntryForm& form);

// Holds a portfolio read from the server's table to the dialog's rules: every text must be an
// entry of its list with its code beside it, the step must be the underlying's, the pattern, the
// stage-pause type, the P/L calculation and the order side must be ones the dialog allows for the
// strike process type and pattern, the increment table must be published, the strike and stage
// interval must pass the dialog's checks, it has two legs, it is no duplicate of an active one of
// `taken`, and its underlying is in the symbol store. On success the portfolio takes the table's
// number and the underlying's symbol number as they stand now; otherwise the reason.
std::optional<QString> TAVOPortfolioRowRefusal(const TAVOServices& services, const std::vector<TAVOPortfolio>& taken,
                                               TAVOPortfolio& portfolio);

}  // namespace zentor
