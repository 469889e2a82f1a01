/*
 * Checks, over a table of one-leg spreads, whether IsStrikeShiftRequired finds an option in the
 * chain whose last price lies nearer to the leg's reference premium than the price of the leg's
 * own option. Chain rows carry a symbol number and a type but no price, so the loop writes each
 * price into the symbol store under the number the row names. Each case builds a fixture of its
 * own, so no price, leg or chain row carries over to the next.
 */
#include "strategies/framework/TradeSupport.h"

#include "tests/strategies/StrategyFixture.h"
#include "trademanager/TradeManagerEntry.h"

#include <gtest/gtest.h>

#include <vector>

namespace zentor::test {
namespace {

// The leg of row 1 holds symbol 2 (a CE) with its last price; the chain rows hold symbols 3, 4, ...
// unless a row names its own symbol (2: the leg's own option, 99: outside the symbol store).
struct ChainRow {
    const char* type;
    // Not used for a row that names symbol 2, whose price comes from legPrice, or one outside the
    // store.
    double price;
    std::int32_t scrip = 0;
};

struct Case {
    const char* name;
    double premium;
    double legPrice;
    std::vector<ChainRow> chain;
    // The members after this one have defaults that let a shift happen; a row spells them out, in
    // this order, to take one condition away.
    bool expected;
    bool robotOn = true;
    std::int32_t legRow = 1;
    std::int32_t tradeManagerId = 1;
};

TEST(StrikeShiftTest, AnswersWhetherANearerStrikeTrades) {
    // In NearerStrike the chain price is 4 from the premium and the leg's is 10, so the answer is
    // true. LegWithoutPrice compares the same way: 0 is 100 away and 150 is 50 away.
    const std::vector<Case> cases = {
        {"NearerStrike", 100, 110, {{"CE", 104}}, true},
        {"RobotOff", 100, 110, {{"CE", 104}}, false, false},
        {"NoEntry", 100, 110, {{"CE", 104}}, false, true, 1, 0},
        {"RowZero", 100, 110, {{"CE", 104}}, false, true, 0},
        {"RowPastTheLast", 100, 110, {{"CE", 104}}, false, true, 2},
        {"EmptyChain", 100, 110, {}, false},
        {"OwnPriceAtThePremium", 100, 100, {{"CE", 100.5}}, false},
        // An equally near strike does not displace the leg's own.
        {"TieWithTheOwnStrike", 100, 104, {{"CE", 96}}, false},
        {"OwnStrikeInTheChain", 100, 104, {{"CE", 104, 2}, {"CE", 96}, {"CE", 103}}, true},
        {"TwoEquallyNearStrikes", 100, 110, {{"CE", 103}, {"CE", 97}}, true},
        {"OtherTypeNeverChosen", 100, 110, {{"PE", 100}}, false},
        {"TypeIsCaseSensitive", 100, 110, {{"ce", 100}}, false},
        {"ChainRowWithoutPrice", 100, 110, {{"CE", 0}}, false},
        {"ChainRowOutsideTheStore", 100, 110, {{"CE", 104}, {"CE", 0, 99}}, false},
        {"LegWithoutPrice", 100, 0, {{"CE", 150}}, true},
        // 100.5 rounds to 100, which the leg's own price meets exactly.
        {"PremiumRoundsHalfToEven", 100.5, 100, {{"CE", 101}}, false},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        StrategyFixture f;
        // Leaves room for symbol 2 and the chain symbols from 3 on, while 99 stays outside.
        f.quotes.Recreate(8);
        f.bindEntry().RobotTradeOn = t.robotOn;
        // Set after bindEntry() so that the case's number is the one that stands; 0 leaves the
        // chart without an entry.
        f.window->scrip.TradeManagerID = t.tradeManagerId;
        StrategyChart c = f.chart();
        SpreadLeg leg;
        leg.ScripId = 2;
        leg.OptionType = QStringLiteral("CE");
        leg.RefPremium = t.premium;
        leg.TradeManagerID = 1;
        c.state.SpreadLegs.push_back(leg);
        f.quotes.SymbolAt(2)->LastPrice = t.legPrice;
        std::int32_t next = 3;
        for (const ChainRow& row : t.chain) {
            // The counter moves on only for rows without a symbol of their own:
            // OwnStrikeInTheChain gets symbols 2, 3 and 4.
            const std::int32_t scrip = row.scrip != 0 ? row.scrip : next++;
            OptionChainRow chainRow;
            chainRow.ScripId = scrip;
            chainRow.OptionType = QString::fromLatin1(row.type);
            c.state.OptionChain.push_back(chainRow);
            if (f.quotes.IsSymbol(scrip) && scrip != 2) f.quotes.SymbolAt(scrip)->LastPrice = row.price;
        }
        EXPECT_EQ(IsStrikeShiftRequired(c, t.legRow), t.expected);
    }
}

}  // namespace
}  // namespace zentor::test
