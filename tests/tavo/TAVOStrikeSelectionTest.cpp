// Strike selection for NIFTY (step 50) and BANKNIFTY (step 100), and the option and underlying
// lookups over the index built at the symbol master load.

#include "tavo/MdlTAVOPortfolioManager.h"
#include "tests/tavo/TAVOFixture.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

namespace tavo = MdlTAVOPortfolioManager;

// Two expiries of every strike: the later expiry is listed after the nearer one, so it has the
// higher symbol number.
std::vector<TavoSymbol> strikeChainSymbols() {
    // Symbol numbers follow the order of this list and start at 1. The three underlyings take 1 to
    // 3, which the lookup test expects as literal numbers, so a new symbol must not be put in
    // front of them.
    std::vector<TavoSymbol> symbols{tavoIndex(QStringLiteral("NIFTY 50"), QStringLiteral("INDEX")),
                                    tavoIndex(QStringLiteral("NIFTY"), QStringLiteral("FUTIDX")),
                                    tavoIndex(QStringLiteral("BANKNIFTY"), QStringLiteral("FUTIDX"))};
    // The expiry is the outermost loop, so the later one gets the higher numbers throughout. Each
    // expiry adds 2 types * (9 + 9) strikes = 36 symbols: 27MAR2025 takes 4 to 39 and 24APR2025
    // takes 40 to 75.
    for (const QString& expiry : {QStringLiteral("27MAR2025"), QStringLiteral("24APR2025")}) {
        for (const QString& type : {QStringLiteral("CE"), QStringLiteral("PE")}) {
            for (std::int32_t k = 22300; k <= 22700; k += 50)
                symbols.push_back(tavoOption(QStringLiteral("NIFTY"), type, k, expiry, 75));
            for (std::int32_t k = 44700; k <= 45500; k += 100)
                symbols.push_back(tavoOption(QStringLiteral("BANKNIFTY"), type, k, expiry, 30));
        }
    }
    return symbols;
}

class TAVOStrikeTest : public ::testing::Test {
protected:
    void SetUp() override { w.setSymbols(strikeChainSymbols()); }

    // Appends a portfolio that is ready for strike selection: InitPricesDone is set, without which
    // the selection returns at once. The last argument is the distance from the rounded price in
    // points, such as 200 for OTM 200, not an absolute strike.
    std::int32_t started(const QString& underlying, std::int32_t step, std::int32_t moneyness, std::int32_t strike) {
        TAVOPortfolio p = w.portfolio(underlying, step, moneyness, strike);
        p.InitPricesDone = true;
        return w.tavo.AppendPortfolio(p);
    }
    const SymbolRecord& symbol(std::int32_t n) { return *w.tm.quotes.SymbolAt(n); }

    TavoWorld w;
};

// One price and the two strikes expected from it. The offset is in points and is 0 for the ATM
// cases.
struct StrikeCase {
    std::string name;
    QString underlying;
    std::int32_t step;
    std::int32_t moneyness;
    std::int32_t offset;
    std::int32_t price;
    std::int32_t callStrike;
    std::int32_t putStrike;
};

class TAVOStrikeCases : public TAVOStrikeTest, public ::testing::WithParamInterface<StrikeCase> {};

// Besides the strikes, this checks that the stored scrip ids name symbols that really have that
// underlying, type and strike.
TEST_P(TAVOStrikeCases, ChoosesTheStrikesAndTheLatestListedExpiryOfEach) {
    const StrikeCase& c = GetParam();
    const std::int32_t id = started(c.underlying, c.step, c.moneyness, c.offset);
    ASSERT_TRUE(tavo::TAVOStrickeSelection(w.services, id, c.price));
    const TAVOPortfolio& p = w.tavo.at(id);
    EXPECT_EQ(p.CallStrike, c.callStrike);
    EXPECT_EQ(p.PutStrike, c.putStrike);
    EXPECT_TRUE(p.InitStrikesDone);
    EXPECT_TRUE(p.Running);
    for (const auto& [scrip, type, strike] : {std::tuple{p.CallScripId, QStringLiteral("CE"), p.CallStrike},
                                             std::tuple{p.PutScripId, QStringLiteral("PE"), p.PutStrike}}) {
        EXPECT_EQ(symbol(scrip).ScripName, c.underlying);
        EXPECT_EQ(symbol(scrip).OptionType, type);
        // The symbol master holds the strike as text, so the number is turned into text for the
        // comparison.
        EXPECT_EQ(symbol(scrip).StrikePrice, QString::number(strike));
        // No expiry is compared: of the two listed, the one with the higher number is taken.
        EXPECT_EQ(symbol(scrip).Expiry, QStringLiteral("24APR2025"));
    }
}

// Call and put are rounded separately. For ATM with step 100, a price up to 33 above a strike
// gives that strike to both, and from 67 on both take the next one. In between the call goes up
// and the put down: 45134 gives 45200 and 45100. With step 50 the limits are 17 and 33. OTM then
// adds the offset to the call and takes it from the put, ITM the reverse. For example, 22480
// splits into 22500 and 22450, and OTM 100 makes them 22600 and 22350.
INSTANTIATE_TEST_SUITE_P(
    TAVOStrikes, TAVOStrikeCases,
    ::testing::Values(
        StrikeCase{"BANKNIFTY_ATM_on_strike", "BANKNIFTY", 100, 2, 0, 45100, 45100, 45100},
        StrikeCase{"BANKNIFTY_ATM_at_tolerance", "BANKNIFTY", 100, 2, 0, 45133, 45100, 45100},
        StrikeCase{"BANKNIFTY_ATM_past_tolerance", "BANKNIFTY", 100, 2, 0, 45134, 45200, 45100},
        StrikeCase{"BANKNIFTY_ATM_between", "BANKNIFTY", 100, 2, 0, 45166, 45200, 45100},
        StrikeCase{"BANKNIFTY_ATM_upper_tolerance", "BANKNIFTY", 100, 2, 0, 45167, 45200, 45200},
        StrikeCase{"BANKNIFTY_OTM_200", "BANKNIFTY", 100, 3, 200, 45120, 45300, 44900},
        StrikeCase{"BANKNIFTY_ITM_100", "BANKNIFTY", 100, 1, 100, 45120, 45000, 45200},
        StrikeCase{"NIFTY_ATM_22517", "NIFTY", 50, 2, 0, 22517, 22500, 22500},
        StrikeCase{"NIFTY_ATM_22518", "NIFTY", 50, 2, 0, 22518, 22550, 22500},
        StrikeCase{"NIFTY_ATM_22533", "NIFTY", 50, 2, 0, 22533, 22550, 22550},
        // ITM with a step of 50 uses a tolerance of 12 (12.5 to even).
        StrikeCase{"NIFTY_ITM_tolerance_12", "NIFTY", 50, 1, 50, 22512, 22450, 22550},
        StrikeCase{"NIFTY_ITM_past_12", "NIFTY", 50, 1, 50, 22513, 22500, 22550},
        StrikeCase{"NIFTY_OTM_100", "NIFTY", 50, 3, 100, 22480, 22600, 22350}),
    CaseName{});

TEST_F(TAVOStrikeTest, SuccessLogsTheNewStrikeLineInTheStopLossColour) {
    const std::int32_t id = started(QStringLiteral("BANKNIFTY"), 100, TAVOMoneyness::OTM, 200);
    // The selection goes by the numeric moneyness given to started(); this text is set because the
    // log line shows it.
    w.tavo.at(id).Moneyness = QStringLiteral("OTM");
    ASSERT_TRUE(tavo::TAVOStrickeSelection(w.services, id, 45120));
    ASSERT_EQ(w.tm.eventLog.lines.size(), 1u);
    EXPECT_EQ(w.tm.eventLog.lines[0].text,
              QStringLiteral("A new strike has been added for BANKNIFTY @ 45120 with the Moneyness OTM@100 45300 CALL "
                             "and 44900 PUT options."));
    EXPECT_EQ(w.tm.eventLog.lines[0].colour, TavoWorld::kTavoNoticeColour);
}

// A gated call is not a failed one: it returns false but leaves Running set and logs nothing, so
// the portfolio can be tried again later. The gates are a price that is not above 0, starting
// prices not yet taken, and strikes already chosen. Each flag is put back before the next gate is
// tried.
TEST_F(TAVOStrikeTest, AGatedCallChangesNothing) {
    const std::int32_t id = started(QStringLiteral("NIFTY"), 50, TAVOMoneyness::ATM, 0);
    EXPECT_FALSE(tavo::TAVOStrickeSelection(w.services, id, 0));
    EXPECT_FALSE(tavo::TAVOStrickeSelection(w.services, id, -5));
    w.tavo.at(id).InitPricesDone = false;
    EXPECT_FALSE(tavo::TAVOStrickeSelection(w.services, id, 22500));
    w.tavo.at(id).InitPricesDone = true;
    w.tavo.at(id).InitStrikesDone = true;  // a swap clears it before it calls
    EXPECT_FALSE(tavo::TAVOStrickeSelection(w.services, id, 22500));
    EXPECT_EQ(w.tavo.at(id).CallStrike, 0);
    EXPECT_TRUE(w.tm.eventLog.lines.empty());
    EXPECT_TRUE(w.tavo.at(id).Running);
}

// The price 22600 lies on a strike, so OTM 150 asks for a call at 22600 + 150 = 22750 and a put at
// 22600 - 150 = 22450. The chain ends at 22700, so only the put exists. One missing leg is enough
// to stop the portfolio, and InitStrikesDone stays false.
TEST_F(TAVOStrikeTest, AnOptionNotListedStopsThePortfolioWithTheMessageInLogAndStatusBar) {
    const std::int32_t id = started(QStringLiteral("NIFTY"), 50, TAVOMoneyness::OTM, 150);
    EXPECT_FALSE(tavo::TAVOStrickeSelection(w.services, id, 22600));  // the call at 22750 is not listed
    const TAVOPortfolio& p = w.tavo.at(id);
    EXPECT_FALSE(p.Running);
    EXPECT_FALSE(p.InitStrikesDone);
    EXPECT_EQ(p.CallScripId, 0);
    // After a failure the record may therefore hold one valid scrip id and one 0, so a single id
    // above 0 does not prove that the selection succeeded; InitStrikesDone does.
    EXPECT_GT(p.PutScripId, 0);  // what was found stays in the record
    const QString message = QStringLiteral("Strike not found in NIFTY | 22750 CALL (or) 22450 PUT options.");
    ASSERT_EQ(w.tm.eventLog.lines.size(), 1u);
    EXPECT_EQ(w.tm.eventLog.lines[0].text, message);
    EXPECT_EQ(w.tm.statusBar.texts[1], message);
}

// Rounding is known for steps of 50 and 100. A step of 25 ends in the error log and stops the
// portfolio, even though 22500 is itself a listed strike.
TEST_F(TAVOStrikeTest, AStepWithoutARoundingClassIsAStrikeNotFound) {
    const std::int32_t id = started(QStringLiteral("NIFTY"), 25, TAVOMoneyness::ATM, 0);
    EXPECT_FALSE(tavo::TAVOStrickeSelection(w.services, id, 22500));
    EXPECT_FALSE(w.tavo.at(id).Running);
    EXPECT_TRUE(w.errorLogText().contains(QStringLiteral("modTAVO>TAVOStrickeSelection>> : ")));
}

// Moneyness 0 is none of ITM, ATM and OTM (1 to 3), so no strike is computed from the price. The
// call looks up the strikes already in the record, 22400 and 22600, and succeeds because both are
// listed.
TEST_F(TAVOStrikeTest, AnUnknownMoneynessLooksUpTheStrikesItHas) {
    const std::int32_t id = started(QStringLiteral("NIFTY"), 50, 0, 0);
    w.tavo.at(id).CallStrike = 22400;
    w.tavo.at(id).PutStrike = 22600;
    EXPECT_TRUE(tavo::TAVOStrickeSelection(w.services, id, 22517));
    EXPECT_EQ(w.tavo.at(id).CallStrike, 22400);
    EXPECT_EQ(symbol(w.tavo.at(id).PutScripId).StrikePrice, QStringLiteral("22600"));
}

// A lookup gives 0 when nothing matches, and 0 is never a listed symbol's number. Letter case
// counts, and a strike between two listed ones is not rounded: 22510 finds nothing although 22500
// exists. The underlying lookup accepts the index "NIFTY 50" as well as a FUTIDX symbol.
TEST_F(TAVOStrikeTest, LookupsCompareTextsExactly) {
    EXPECT_EQ(tavo::GetStrikeToScripCode(w.services, QStringLiteral("nifty"), 22500, QStringLiteral("CE")), 0);
    EXPECT_EQ(tavo::GetStrikeToScripCode(w.services, QStringLiteral("NIFTY"), 22500, QStringLiteral("XX")), 0);
    EXPECT_EQ(tavo::GetStrikeToScripCode(w.services, QStringLiteral("NIFTY"), 22510, QStringLiteral("CE")), 0);
    EXPECT_EQ(tavo::GetScripNameToScripCodeFUTIDX(w.services, QStringLiteral("NIFTY 50")), 1);
    EXPECT_EQ(tavo::GetScripNameToScripCodeFUTIDX(w.services, QStringLiteral("BANKNIFTY")), 3);
    EXPECT_EQ(tavo::GetScripNameToScripCodeFUTIDX(w.services, QStringLiteral("RELIANCE")), 0);
}

// The strike is matched as text: 22500 is looked up as "22500", which differs from "22500.00"
// although the values are equal. A master that lists strikes with decimals would therefore find no
// option at all.
TEST(TAVOOptionLookup, AStrikeWithDecimalsNeverMatchesAndAnEquityIsNoUnderlying) {
    TavoWorld w;
    TavoSymbol decimals = tavoOption(QStringLiteral("NIFTY"), QStringLiteral("CE"), 0);
    decimals.strike = QStringLiteral("22500.00");
    TavoSymbol equity = tavoIndex(QStringLiteral("RELIANCE"), QStringLiteral("EQ"));
    w.setSymbols({decimals, equity});
    EXPECT_EQ(tavo::GetStrikeToScripCode(w.services, QStringLiteral("NIFTY"), 22500, QStringLiteral("CE")), 0);
    EXPECT_EQ(tavo::GetScripNameToScripCodeFUTIDX(w.services, QStringLiteral("RELIANCE")), 0);
}

// Looking up "NIFTY" also covers the name of the symbol its supplier is paired with, but only from
// the supplier's own position on. The supplier is number 2, so the PE at 4 is found under "NIFTY
// 50" while the CE at 1, listed before it, gives 0.
TEST(TAVOOptionLookup, APairedNameFindsOptionsListedFromItsSupplierOn) {
    TavoWorld w;
    // 1: an option under the other name before the supplier; 2: the supplier "NIFTY" pairing with 3;
    // 3: the index "NIFTY 50"; 4: an option listed under "NIFTY 50" after the supplier.
    TavoSymbol early = tavoOption(QStringLiteral("NIFTY 50"), QStringLiteral("CE"), 22500);
    TavoSymbol supplier = tavoIndex(QStringLiteral("NIFTY"), QStringLiteral("FUTIDX"));
    // The pair is given by symbol number, here the third place in the setSymbols list below.
    // Reordering that list means changing this number too.
    supplier.pairId = 3;
    TavoSymbol index = tavoIndex(QStringLiteral("NIFTY 50"));
    TavoSymbol late = tavoOption(QStringLiteral("NIFTY 50"), QStringLiteral("PE"), 22500);
    w.setSymbols({early, supplier, index, late});
    EXPECT_EQ(tavo::GetStrikeToScripCode(w.services, QStringLiteral("NIFTY"), 22500, QStringLiteral("PE")), 4);
    EXPECT_EQ(tavo::GetStrikeToScripCode(w.services, QStringLiteral("NIFTY"), 22500, QStringLiteral("CE")), 0);
}

// Lookups read an index built at load time, so each load has to rebuild it. After the second load
// the option has moved from 1 to 2 and number 1 is the future. A symbol number kept from before a
// load can thus name a different symbol afterwards.
TEST(TAVOOptionLookup, TheIndexIsTheOneOfTheLastMasterLoad) {
    TavoWorld w;
    w.setSymbols({tavoOption(QStringLiteral("NIFTY"), QStringLiteral("CE"), 22500)});
    EXPECT_EQ(tavo::GetStrikeToScripCode(w.services, QStringLiteral("NIFTY"), 22500, QStringLiteral("CE")), 1);
    // A new master renumbers the symbols; the load indexes them again.
    w.setSymbols({tavoIndex(QStringLiteral("NIFTY"), QStringLiteral("FUTIDX")),
                  tavoOption(QStringLiteral("NIFTY"), QStringLiteral("CE"), 22500)});
    EXPECT_EQ(tavo::GetStrikeToScripCode(w.services, QStringLiteral("NIFTY"), 22500, QStringLiteral("CE")), 2);
}

}  // namespace
}  // namespace zentor::test
