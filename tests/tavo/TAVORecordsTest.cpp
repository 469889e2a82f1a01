// The portfolio records and their owner: positions, the transaction append and the newest
// transaction the engine writes.

#include "tavo/MdlTAVOPortfolioManager.h"
#include "tests/tavo/TAVOFixture.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

namespace tavo = MdlTAVOPortfolioManager;

// Position 0 exists in the list but is no portfolio: the upper bound starts at 0, isPortfolioId(0)
// is false, and the first append gives id 1. The values checked below are the ones AppendPortfolio
// sets itself, whatever the settings record carried.
TEST(TAVORecords, AStartedProgramHoldsPositionZeroAloneAndANewPortfolioHasItsCreationValues) {
    TAVOState state;
    EXPECT_EQ(state.upperBound(), 0);
    EXPECT_EQ(state.TAVOPortfolios[0].transactionsUpperBound(), 0);
    EXPECT_EQ(state.tablesUpperBound(), 0);
    EXPECT_FALSE(state.TAVOIncrementTablesLoaded);
    EXPECT_FALSE(state.isPortfolioId(0));

    TAVOPortfolio settings;
    settings.Underlying = QStringLiteral("NIFTY");
    settings.TransCount = 7;  // whatever a caller left there, a new portfolio has no transaction
    settings.Transactions.resize(4);
    EXPECT_EQ(state.AppendPortfolio(settings), 1);
    const TAVOPortfolio& p = state.at(1);
    EXPECT_EQ(p.PortfolioID, 1);
    EXPECT_EQ(p.TransCount, 0);
    EXPECT_EQ(p.transactionsUpperBound(), 0);
    EXPECT_EQ(p.OrderSide, QStringLiteral("0"));
    EXPECT_EQ(p.PrevOrderSide, QStringLiteral("0"));
    EXPECT_TRUE(p.Active);
    EXPECT_FALSE(p.Running);
    EXPECT_EQ(p.newestTransaction(), nullptr);
    // One past the upper bound throws instead of growing the list.
    EXPECT_THROW(state.at(2), BasicError);
}

// A portfolio's id is its position, so deletion only clears Active and the list keeps its length.
// With portfolio 1 deleted the next append gives 2, and id 1 still names the old record. Only
// ResetPortfolios starts the numbering at 1 again.
TEST(TAVORecords, DeletingKeepsThePositionAndTheNextAddTakesTheNextOne) {
    TAVOState state;
    state.AppendPortfolio({});
    state.at(1).Active = false;
    EXPECT_EQ(state.upperBound(), 1);
    EXPECT_EQ(state.AppendPortfolio({}), 2);
    EXPECT_EQ(state.at(2).PortfolioID, 2);
    state.ResetPortfolios();
    EXPECT_EQ(state.upperBound(), 0);
    EXPECT_EQ(state.AppendPortfolio({}), 1);
}

// Leg numbers other than 1 and 2 give 0, the same value a portfolio without that leg holds, so
// callers need no separate range check.
TEST(TAVORecords, LegOneIsTheCallAndLegTwoThePut) {
    TAVOPortfolio p;
    p.CallTradeManagerID = 3;
    p.CallScripId = 30;
    p.PutTradeManagerID = 4;
    p.PutScripId = 40;
    EXPECT_EQ(p.legTradeManagerID(1), 3);
    EXPECT_EQ(p.legScripId(1), 30);
    EXPECT_EQ(p.legTradeManagerID(2), 4);
    EXPECT_EQ(p.legScripId(2), 40);
    EXPECT_EQ(p.legTradeManagerID(3), 0);
    EXPECT_EQ(p.legScripId(0), 0);
}

class TAVOTransactionTest : public ::testing::Test {
protected:
    TavoWorld w;
};

// A transaction is a snapshot: the append copies scrip ids and stage counters once, and later
// changes to the portfolio reach only transactions appended after them.
TEST_F(TAVOTransactionTest, AppendNumbersTheTransactionAndCopiesThePortfolioAsItIsThen) {
    TAVOPortfolio settings = w.portfolio(QStringLiteral("NIFTY"), 50, TAVOMoneyness::ATM);
    settings.UnderlyingScripId = 4;
    settings.CallScripId = 11;
    settings.PutScripId = 12;
    const std::int32_t id = w.tavo.AppendPortfolio(settings);

    ASSERT_TRUE(tavo::TAVOAddPortfolioTrans(w.services, id));
    TAVOPortfolio& p = w.tavo.at(id);
    EXPECT_EQ(p.TransCount, 1);
    EXPECT_EQ(p.transactionsUpperBound(), 1);
    // This reference is used only before the second append, which lengthens the list and may move
    // its elements. The checks after that append index the list again through p.
    const TAVOPortfolioTrans& first = p.Transactions[1];
    EXPECT_EQ(first.TransNo, 1);
    EXPECT_EQ(first.UnderlyingScripId, 4);
    EXPECT_EQ(first.PortfolioIndex, id);
    EXPECT_EQ(first.CallScripId, 11);
    EXPECT_EQ(first.PutScripId, 12);
    EXPECT_TRUE(first.Valid);
    EXPECT_EQ(first.OrderState, TAVOOrderStates::New);
    EXPECT_EQ(p.newestTransaction(), &p.Transactions[1]);

    // The engine fills the stage; the next append keeps it and copies the counters as they are.
    p.Transactions[1].CallBuyQty = 75;
    p.Transactions[1].StageNetQty = 50;
    p.StageNo = 3;
    p.StagePauseCount = 2;
    // The call scrip changes between the two appends: transaction 1 has to keep 11 while
    // transaction 2 takes 21.
    p.CallScripId = 21;
    ASSERT_TRUE(tavo::TAVOAddPortfolioTrans(w.services, id));
    EXPECT_EQ(p.TransCount, 2);
    EXPECT_EQ(p.Transactions[1].CallBuyQty, 75);
    EXPECT_EQ(p.Transactions[1].StageNetQty, 50);
    EXPECT_EQ(p.Transactions[1].CallScripId, 11);
    const TAVOPortfolioTrans& second = p.Transactions[2];
    EXPECT_EQ(second.TransNo, 2);
    EXPECT_EQ(second.StageNo, 3);
    EXPECT_EQ(second.StagePauseCount, 2);
    EXPECT_EQ(second.CallScripId, 21);
    EXPECT_EQ(second.CallBuyQty, 0);
    EXPECT_EQ(second.StageState, 0);
    EXPECT_TRUE(w.errorLogText().isEmpty());
}

// The two kinds of bad index differ in the log: 0 and below return false silently, while 2, one
// past the only portfolio, fails with a logged error. Neither adds a portfolio or a transaction.
TEST_F(TAVOTransactionTest, AnIndexThatNamesNoPortfolioChangesNothing) {
    w.tavo.AppendPortfolio(w.portfolio(QStringLiteral("NIFTY"), 50, TAVOMoneyness::ATM));
    for (std::int32_t index : {0, -3}) EXPECT_FALSE(tavo::TAVOAddPortfolioTrans(w.services, index));
    EXPECT_TRUE(w.errorLogText().isEmpty());  // below 1: not even a log line

    EXPECT_FALSE(tavo::TAVOAddPortfolioTrans(w.services, 2));
    EXPECT_TRUE(w.errorLogText().contains(QStringLiteral("modTAVO>TAVOAddPortfolioTrans>> : ")));
    EXPECT_EQ(w.tavo.at(1).TransCount, 0);
    EXPECT_EQ(w.tavo.upperBound(), 1);
}

// newestTransaction gives a record only if TransCount equals the list's upper bound and that
// record is Valid; otherwise it gives null. Each condition is broken here on its own, with the
// count restored to 1 before Valid is cleared.
TEST_F(TAVOTransactionTest, TheNewestTransactionIsOnlyTheOneAtTransCountWhenTheListEndsThere) {
    const std::int32_t id = w.tavo.AppendPortfolio(w.portfolio(QStringLiteral("NIFTY"), 50, TAVOMoneyness::ATM));
    tavo::TAVOAddPortfolioTrans(w.services, id);
    TAVOPortfolio& p = w.tavo.at(id);
    ASSERT_NE(p.newestTransaction(), nullptr);
    p.TransCount = 2;  // a count that ran ahead of the list
    EXPECT_EQ(p.newestTransaction(), nullptr);
    p.TransCount = 1;
    p.Transactions[1].Valid = false;
    EXPECT_EQ(p.newestTransaction(), nullptr);
}

}  // namespace
}  // namespace zentor::test
