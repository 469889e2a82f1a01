// The portfolio entry dialog's rules without widgets: what each choice does to the other controls,
// the Add button's checks in their order, the strike rule, the duplicate check and the portfolio it
// creates.

#include "tavo/TAVOPortfolioEntry.h"
#include "tests/tavo/TAVOFixture.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

// The store and tables of the entry tests: NIFTY and BANKNIFTY futures, the two indices, and
// tables of three patterns (a QIPL table whose name holds another's listed first).
class EntryWorld : public ::testing::Test {
public:
    // The order of both lists matters, since positions become numbers that the tests compare. The
    // NIFTY future is scrip 2, and its lot values of 50 and 2 must turn up in the created
    // portfolio. The tables are 1 for QIPL TYPE 12, 2 for QIPL TYPE 1, 3 for QILL TYPE 1 and 4 for
    // CQIAB TYPE 1.
    EntryWorld() {
        TavoSymbol bankEquity = tavoIndex(QStringLiteral("BANKEQ"));
        bankEquity.instrument = QStringLiteral("EQ");
        TavoSymbol nifty = tavoIndex(QStringLiteral("NIFTY"), QStringLiteral("FUTIDX"));
        nifty.lotSize = 50;
        nifty.lotMultiplier = 2;
        w.setSymbols({bankEquity, nifty, tavoIndex(QStringLiteral("BANKNIFTY"), QStringLiteral("FUTIDX")),
                      tavoIndex(QStringLiteral("NIFTY 50"))});
        w.addTable(QStringLiteral("QIPL"), QStringLiteral("QIPL TYPE 12"), {1, 2}, {1, 1});
        w.addTable(QStringLiteral("QIPL"), QStringLiteral("QIPL TYPE 1"), {1, 2}, {1, 1});
        w.addTable(QStringLiteral("QILL"), QStringLiteral("QILL TYPE 1"), {1}, {1});
        w.addTable(QStringLiteral("CQIAB"), QStringLiteral("CQIAB TYPE 1"), {1}, {1});
        w.tavo.TAVOIncrementTablesLoaded = true;
    }

    // Selects an entry and then runs that list's click handler, as there is no widget here to
    // raise the event. Choosing directly on a list skips the handler, which some tests do on
    // purpose. A failed ASSERT leaves this helper alone, and the calling test carries on.
    void choose(TAVOEntryList TAVOEntryForm::*list, const char* text) {
        ASSERT_TRUE((f.*list).choose(QString::fromLatin1(text))) << text;
        if (list == &TAVOEntryForm::cboUnderlying) f.cboUnderlying_Click();
        if (list == &TAVOEntryForm::cboMoneyness) f.cboMoneyness_Click();
        if (list == &TAVOEntryForm::cboStrikeProcessType) f.cboStrikeProcessType_Click();
        if (list == &TAVOEntryForm::cboPattern) f.cboPattern_Click(w.tavo);
        if (list == &TAVOEntryForm::cboIncrementalTable) f.cboIncrementalTable_Click(w.tavo);
        if (list == &TAVOEntryForm::cboStagePause) f.cboStagePause_Click();
    }

    // NIFTY ATM, SWAP, QIPL on "QIPL TYPE 1", no stage pause, BUY: every check passes.
    void fillValid(const char* underlying = "NIFTY", const char* moneyness = "ATM") {
        // The order is needed: the strike type fills the pattern list and the pattern fills the
        // table list, so a later choice finds nothing to select until the earlier ones are made.
        choose(&TAVOEntryForm::cboUnderlying, underlying);
        choose(&TAVOEntryForm::cboMoneyness, moneyness);
        choose(&TAVOEntryForm::cboStrikeProcessType, "SWAP");
        choose(&TAVOEntryForm::cboPattern, "QIPL");
        choose(&TAVOEntryForm::cboIncrementalTable, "QIPL TYPE 1");
        choose(&TAVOEntryForm::cboStagePause, "NO");
    }

    TavoWorld w;
    TAVOEntryForm f;
};

TEST_F(EntryWorld, ChoicesSetTheOtherControls) {
    // BANKNIFTY has a strike step of 100, which goes into the strike, its tag, the strike
    // difference and the stage adjustment.
    choose(&TAVOEntryForm::cboUnderlying, "BANKNIFTY");
    EXPECT_EQ(f.txtStrike.text, QStringLiteral("100"));
    EXPECT_EQ(f.txtStrike.tag, QStringLiteral("100"));
    EXPECT_EQ(f.txtStrikeDifferent.text, QStringLiteral("100"));
    EXPECT_EQ(f.txtStageAdjustment.text, QStringLiteral("100"));
    // A typed value that differs from the step, so that a reset by the "---SPOT---" entry below
    // would be noticed.
    f.txtStageAdjustment.text = QStringLiteral("150");
    choose(&TAVOEntryForm::cboUnderlying, "---SPOT---");  // changes nothing
    EXPECT_EQ(f.txtStrikeDifferent.text, QStringLiteral("100"));
    EXPECT_EQ(f.txtStageAdjustment.text, QStringLiteral("150"));

    // At the money there is no distance to enter, so the strike becomes 0 and its box is locked.
    // Choosing OTM afterwards brings the step of 100 back and unlocks it.
    choose(&TAVOEntryForm::cboMoneyness, "ATM");
    EXPECT_EQ(f.txtStrike.text, QStringLiteral("0"));
    EXPECT_FALSE(f.txtStrike.enabled);
    choose(&TAVOEntryForm::cboMoneyness, "OTM");
    EXPECT_EQ(f.txtStrike.text, QStringLiteral("100"));
    EXPECT_TRUE(f.txtStrike.enabled);

    // ADJUST narrows the patterns to two but offers four pause types and a free choice of the
    // profit calculation. SWAP, chosen next, does the reverse and fixes the calculation at "Net
    // Amount".
    choose(&TAVOEntryForm::cboStrikeProcessType, "ADJUST");
    EXPECT_EQ(f.txtStrikeTypeID.text, QStringLiteral("2"));
    EXPECT_EQ(f.cboPattern.items, QStringList({"QIPL", "QILL"}));
    EXPECT_EQ(f.cboStagePauseType.items, QStringList({"PSP", "LSP", "PSP-DESC", "LSP-ASC"}));
    EXPECT_TRUE(f.cboStagePLCalc.enabled);
    EXPECT_EQ(f.cboStagePLCalc.text(), QStringLiteral("Net Quantity"));
    choose(&TAVOEntryForm::cboStrikeProcessType, "SWAP");
    EXPECT_EQ(f.cboPattern.items, QStringList({"QIPL", "QILL", "CQIAB", "CQIBA"}));
    EXPECT_EQ(f.cboPattern.toolTip, QStringLiteral("Pattern Types QIPL/QILL and CQIAB/CQIBA"));
    EXPECT_EQ(f.cboStagePauseType.items, QStringList({"PSP", "LSP"}));
    EXPECT_FALSE(f.cboStagePLCalc.enabled);
    EXPECT_EQ(f.cboStagePLCalc.text(), QStringLiteral("Net Amount"));

    choose(&TAVOEntryForm::cboPattern, "QIPL");
    // The tables of the chosen pattern, in the order they were added and not sorted by name.
    EXPECT_EQ(f.cboIncrementalTable.items, QStringList({"QIPL TYPE 12", "QIPL TYPE 1"}));
    EXPECT_EQ(f.cboOrderType.text(), QStringLiteral("BUY"));
    EXPECT_TRUE(f.cboOrderType.enabled);
    EXPECT_EQ(f.txtPatternID.text, QStringLiteral("1"));
    // The name is matched whole: "QIPL TYPE 1" is table 2, not the table whose name holds it.
    choose(&TAVOEntryForm::cboIncrementalTable, "QIPL TYPE 1");
    EXPECT_EQ(f.txtIncrementalTableID.text, QStringLiteral("2"));
    choose(&TAVOEntryForm::cboPattern, "CQIAB");
    EXPECT_EQ(f.cboIncrementalTable.items, QStringList({"CQIAB TYPE 1"}));
    // A cross pattern locks the order type, whereas QIPL above left it open with BUY preselected.
    EXPECT_FALSE(f.cboOrderType.enabled);
    EXPECT_EQ(f.txtPatternID.text, QStringLiteral("3"));

    choose(&TAVOEntryForm::cboStagePause, "YES");
    EXPECT_TRUE(f.cboStagePauseType.enabled);
    // Switching the pause on selects the first type by itself, so an empty type can arise only if
    // the selection is taken away again.
    EXPECT_EQ(f.cboStagePauseType.text(), QStringLiteral("PSP"));
    choose(&TAVOEntryForm::cboStagePause, "NO");
    EXPECT_FALSE(f.cboStagePauseType.enabled);
}

TEST_F(EntryWorld, AddChecksTheChoicesInOrder) {
    // Each case starts from a valid form and spoils one thing. The title and the focus together
    // show which check refused it, and focus is the name of the control the user is sent back to.
    struct Case {
        const char* what;
        std::function<void(EntryWorld&)> spoil;
        const char* title;
        const char* focus;
    };
    // The "no pattern" and "no table" cases clear nothing themselves. They choose again one level
    // up, which refills the dependent list and leaves it without a selection.
    const Case cases[] = {
        {"no underlying", [](EntryWorld& t) { t.f.cboUnderlying.index = -1; }, "Underlying!", "cboUnderlying"},
        {"spot", [](EntryWorld& t) { t.f.cboUnderlying.choose(QStringLiteral("---SPOT---")); }, "Underlying!", "cboUnderlying"},
        {"no moneyness", [](EntryWorld& t) { t.f.cboMoneyness.index = -1; }, "Moneyness!", "cboMoneyness"},
        {"no strike type", [](EntryWorld& t) { t.f.cboStrikeProcessType.index = -1; }, "Strike type!",
         "cboStrikeProcessType"},
        {"no pattern", [](EntryWorld& t) { t.choose(&TAVOEntryForm::cboStrikeProcessType, "ADJUST"); }, "Pattern!",
         "cboPattern"},
        {"no table", [](EntryWorld& t) { t.choose(&TAVOEntryForm::cboPattern, "QILL"); }, "Incremental Table!",
         "cboIncrementalTable"},
        {"no stage pause", [](EntryWorld& t) { t.f.cboStagePause.index = -1; }, "Stage Pause!", "cboStagePause"},
        {"pause without type",
         [](EntryWorld& t) {
             // YES preselects PSP, so the type has to be cleared after it; in the other order the
             // handler would select it again.
             t.choose(&TAVOEntryForm::cboStagePause, "YES");
             t.f.cboStagePauseType.index = -1;
         },
         "Type of Stage Pause!", "cboStagePauseType"},
        {"no order type", [](EntryWorld& t) { t.f.cboOrderType.index = -1; }, "Order Type!", "cboOrderType"},
        {"ITM strike 0",
         [](EntryWorld& t) {
             // The moneyness comes first because its handler writes the step into the strike box
             // and would overwrite the 0. It must be ITM, since a strike of 0 is correct for ATM.
             t.choose(&TAVOEntryForm::cboMoneyness, "ITM");
             t.f.txtStrike.text = QStringLiteral("0");
         },
         "Strike!", "txtStrike"},
        {"stage interval 0", [](EntryWorld& t) { t.f.txtStageAdjustment.text = QStringLiteral("0"); },
         "Stage Adjustment!", "txtStageAdjustment"},
        {"stage interval empty", [](EntryWorld& t) { t.f.txtStageAdjustment.text.clear(); }, "Stage Adjustment!",
         "txtStageAdjustment"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new form for each case, so that what one case spoiled cannot trigger an earlier check
        // in the next.
        f = TAVOEntryForm();
        fillValid();
        c.spoil(*this);
        const TAVOEntryOutcome outcome = TAVOAddPortfolio(w.services, f);
        EXPECT_EQ(outcome.portfolioId, 0);
        EXPECT_EQ(outcome.notice.title, QString::fromLatin1(c.title));
        EXPECT_EQ(outcome.notice.focus, QString::fromLatin1(c.focus));
        EXPECT_EQ(outcome.notice.icon, 1);
        // The store is shared by all the cases, so a single portfolio created by mistake would
        // fail this one and those after it.
        EXPECT_EQ(w.tavo.upperBound(), 0);
    }
    f = TAVOEntryForm();
    fillValid();
    f.cboUnderlying.index = -1;
    // The loop compares titles, focus and icon; the wording is checked once here, with the
    // trailing spaces that belong to the text.
    EXPECT_EQ(TAVOAddPortfolio(w.services, f).notice.text,
              QStringLiteral("Underlying asset not selected. Please choose one to continue?     "));
}

TEST(TAVOEntryStrike, WholeMultiplesOfTheStepBelowItsSquareSuitItmAndOtm) {
    // The two refusals have different texts. NotValid is for a strike below the step, Invalid for
    // one that reaches the step but is no multiple of it or is at least the step squared.
    enum Verdict { Ok, Invalid, NotValid };
    struct Case {
        const char* underlying;
        const char* moneyness;
        std::int64_t strike;
        Verdict verdict;
    };
    // The step is 100 for BANKNIFTY and NIFTY BANK and 50 for NIFTY and NIFTY 50. So 9900 passes
    // and 10000, which is 100 x 100, does not; with a step of 50 the limits are 2450 and 2500. 150
    // would be a multiple of 50 but is refused for NIFTY BANK. -50 is a multiple too, yet it falls
    // below the step. ATM is not checked, so even 25 passes.
    const Case cases[] = {
        {"BANKNIFTY", "ITM", 300, Ok},        {"BANKNIFTY", "ITM", 100, Ok},
        {"BANKNIFTY", "OTM", 9900, Ok},       {"BANKNIFTY", "ITM", 250, Invalid},
        {"BANKNIFTY", "ITM", 10000, Invalid}, {"BANKNIFTY", "ITM", 50, NotValid},
        {"BANKNIFTY", "ITM", 0, NotValid},    {"BANKNIFTY", "ATM", 0, Ok},
        {"NIFTY BANK", "OTM", 150, Invalid},  {"NIFTY", "OTM", 50, Ok},
        {"NIFTY", "OTM", 2450, Ok},           {"NIFTY 50", "ITM", 2500, Invalid},
        {"NIFTY", "ITM", 75, Invalid},        {"NIFTY", "ITM", 25, NotValid},
        {"NIFTY", "ATM", 25, Ok},             {"NIFTY", "OTM", -50, NotValid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.underlying) + " " + c.moneyness + " " + std::to_string(c.strike));
        const auto refusal = TAVOStrikeRefusal(QString::fromLatin1(c.underlying), QString::fromLatin1(c.moneyness),
                                               c.strike);
        switch (c.verdict) {
        case Ok: EXPECT_FALSE(refusal.has_value()); break;
        case Invalid:
            ASSERT_TRUE(refusal.has_value());
            EXPECT_EQ(refusal->text, QStringLiteral("Invalid Strike Value Detected!    "));
            break;
        case NotValid:
            ASSERT_TRUE(refusal.has_value());
            EXPECT_EQ(refusal->text, QStringLiteral("The strike value is not valid. Verify and try again!     "));
            break;
        }
    }
}

TEST(TAVOEntryKeys, TheNumberBoxesTakeDigitsPointAndBackspace) {
    // Goes through all 128 ASCII codes, so the minus sign, the comma and the letters are shown to
    // be refused too.
    for (int key = 0; key < 128; ++key) {
        const bool expected = key == 8 || key == '.' || (key >= '0' && key <= '9');
        EXPECT_EQ(TAVOEntryForm::NumberKeyPasses(key), expected) << key;
    }
}

TEST_F(EntryWorld, AddCreatesAStoppedPortfolioFromTheChoices) {
    fillValid("NIFTY", "OTM");
    // Typed over the 50 that choosing OTM put there. This keeps the strike of 100 and the strike
    // difference of 50 apart in the checks below.
    f.txtStrike.text = QStringLiteral("100");
    f.txtStageAdjustment.text = QStringLiteral("75.5");  // rounds half to even
    const TAVOEntryOutcome outcome = TAVOAddPortfolio(w.services, f);
    ASSERT_EQ(outcome.portfolioId, 1);
    EXPECT_EQ(outcome.notice.title, QStringLiteral("Success!     "));
    EXPECT_EQ(outcome.notice.text, QStringLiteral("The option spread has been created successfully      "));
    EXPECT_EQ(outcome.notice.icon, 2);
    EXPECT_EQ(outcome.notice.button, QStringLiteral("  Ok  "));
    const TAVOPortfolio& p = w.tavo.at(1);
    EXPECT_EQ(p.PortfolioID, 1);
    // The position of the NIFTY future in the store. "NIFTY 50" is there as scrip 4 and must not
    // be taken for it.
    EXPECT_EQ(p.UnderlyingScripId, 2);
    EXPECT_EQ(p.Underlying, QStringLiteral("NIFTY"));
    EXPECT_EQ(p.Moneyness, QStringLiteral("OTM"));
    EXPECT_EQ(p.MoneynessID, 3);
    EXPECT_EQ(p.StrikeDifference, 50);
    EXPECT_EQ(p.Strike, 100);
    EXPECT_EQ(p.StrikeTypeID, 1);
    EXPECT_EQ(p.PatternID, 1);
    EXPECT_EQ(p.IncrementalTable, QStringLiteral("QIPL TYPE 1"));
    // The number among all tables, not within the pattern's own list, and found by the whole name:
    // QIPL TYPE 12 is number 1.
    EXPECT_EQ(p.IncrementalTableID, 2);
    // No stage pause: "LSP" (code 2) is stored, the pause off.
    EXPECT_FALSE(p.StagePause);
    EXPECT_EQ(p.StagePauseType, QStringLiteral("LSP"));
    EXPECT_EQ(p.StagePauseTypeID, 2);
    // SWAP always measures by amount.
    EXPECT_EQ(p.StagePLCalc, QStringLiteral("Amnt"));
    EXPECT_EQ(p.StagePLCalcID, 1);
    // 75.5 lies halfway between 75 and 76, and 76 is the even one.
    EXPECT_EQ(p.StageAdjustment, 76);
    EXPECT_EQ(p.OrderType, QStringLiteral("BUY"));
    EXPECT_EQ(p.OrderTypeID, 1);
    EXPECT_EQ(p.LegCount, 2);
    // Both lot values come from the symbol in the store; the form has no part in them.
    EXPECT_EQ(p.LotSize, 50);
    EXPECT_EQ(p.LotMultiplier, 2);
    EXPECT_EQ(p.OrderSide, QStringLiteral("0"));
    EXPECT_EQ(p.PrevOrderSide, QStringLiteral("0"));
    EXPECT_TRUE(p.Active);
    // A new portfolio is active but does not trade until it is started.
    EXPECT_FALSE(p.Running);
    EXPECT_EQ(p.TransCount, 0);
    EXPECT_EQ(w.tm.eventLog.lines.back().text,
              QStringLiteral("The option spread has been created successfully, NIFTY | ScripCode:2"));
    EXPECT_EQ(w.tm.eventLog.lines.back().colour, TavoWorld::kTavoNoticeColour);
}

TEST_F(EntryWorld, AnActiveDuplicateIsRefusedWhateverItsOtherSettings) {
    fillValid("BANKNIFTY", "ITM");
    f.txtStrike.text = QStringLiteral("200");
    ASSERT_EQ(TAVOAddPortfolio(w.services, f).portfolioId, 1);

    // The same underlying, moneyness and strike with another pattern and side.
    choose(&TAVOEntryForm::cboStrikeProcessType, "ADJUST");
    choose(&TAVOEntryForm::cboPattern, "QILL");
    choose(&TAVOEntryForm::cboIncrementalTable, "QILL TYPE 1");
    f.cboOrderType.choose(QStringLiteral("SELL"));
    // Pattern, table, strike type and side all differ from the first portfolio, and it is still
    // refused: underlying, moneyness and strike alone decide.
    TAVOEntryOutcome again = TAVOAddPortfolio(w.services, f);
    EXPECT_EQ(again.portfolioId, 0);
    EXPECT_EQ(again.notice.title, QStringLiteral("Warning duplicate records!     "));
    EXPECT_EQ(again.notice.text, QStringLiteral("It sounds like you're dealing with duplicate records in a Portfolio!"));
    EXPECT_EQ(w.tavo.upperBound(), 1);

    // Another strike is no duplicate; an inactive portfolio is none either. Positions are never reused.
    f.txtStrike.text = QStringLiteral("300");
    EXPECT_EQ(TAVOAddPortfolio(w.services, f).portfolioId, 2);
    w.tavo.at(1).Active = false;
    f.txtStrike.text = QStringLiteral("200");
    // Strike 200 is accepted now that portfolio 1 is inactive. The new one becomes number 3 and
    // does not take over position 1, so numbers held elsewhere keep their meaning.
    again = TAVOAddPortfolio(w.services, f);
    EXPECT_EQ(again.portfolioId, 3);
    EXPECT_EQ(w.tavo.at(3).PortfolioID, 3);
    // The strike type is still ADJUST, which starts with "Net Quantity" and is stored as "Qty";
    // the SWAP portfolio in the test above got "Amnt".
    EXPECT_EQ(w.tavo.at(3).StagePLCalc, QStringLiteral("Qty"));
    EXPECT_EQ(w.tavo.at(3).OrderTypeID, 2);
}

TEST_F(EntryWorld, AnUnderlyingMissingFromTheStoreCreatesNothing) {
    // The form offers this name, so all the choice checks pass and the refusal comes from the
    // lookup in the store. BANKNIFTY is there, but it is not accepted in its place.
    fillValid("NIFTY BANK", "ATM");  // only an equity of another name is in the store
    const TAVOEntryOutcome outcome = TAVOAddPortfolio(w.services, f);
    EXPECT_EQ(outcome.portfolioId, 0);
    EXPECT_EQ(outcome.notice.title, QStringLiteral("Warning!     "));
    EXPECT_EQ(outcome.notice.text,
              QStringLiteral("The selected underlying NIFTY BANK could not be found. Please verify your selection!      "));
    EXPECT_EQ(w.tavo.upperBound(), 0);
    // The notice goes back to the caller alone; the event log gets a line when a portfolio is
    // created, not when this lookup fails.
    EXPECT_TRUE(w.tm.eventLog.lines.empty());
}

TEST_F(EntryWorld, CrossPatternsTradeBuyOnly) {
    fillValid();
    choose(&TAVOEntryForm::cboPattern, "CQIAB");
    choose(&TAVOEntryForm::cboIncrementalTable, "CQIAB TYPE 1");
    f.cboOrderType.choose(QStringLiteral("SELL"));  // a disabled list: the pattern's choice wins again
    // Choosing the pattern again runs its handler, which puts BUY back over the SELL forced in
    // above. It also refills the table list, so the table has to be chosen once more.
    choose(&TAVOEntryForm::cboPattern, "CQIAB");
    choose(&TAVOEntryForm::cboIncrementalTable, "CQIAB TYPE 1");
    ASSERT_EQ(TAVOAddPortfolio(w.services, f).portfolioId, 1);
    EXPECT_EQ(w.tavo.at(1).OrderType, QStringLiteral("BUY"));
    EXPECT_EQ(w.tavo.at(1).OrderTypeID, 1);
    // CQIAB TYPE 1 is the first table of its pattern but the fourth of all, and the overall number
    // is the one stored.
    EXPECT_EQ(w.tavo.at(1).IncrementalTableID, 4);
}

}  // namespace
}  // namespace zentor::test
