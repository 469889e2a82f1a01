// Stage quantities per pattern, side and stage state; the extend sums and the stage report.

#include "tavo/MdlTAVOPortfolioManager.h"
#include "tests/tavo/TAVOFixture.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

namespace tavo = MdlTAVOPortfolioManager;

// A portfolio with two legs (lot 25) and a table whose stage 2 gives 3 lots on side A and 1 on B,
// its first transaction appended.
class TAVOStageQuantityTest : public ::testing::Test {
protected:
    // The order matters: the leg entries and the table must exist before the portfolio is
    // appended, since it stores their numbers, and the transaction comes last because the stage
    // quantities are written into the newest one. StageNo counts the table's columns from 0, so
    // stage 2 reads the third values, 3 and 1.
    void SetUp() override {
        w.setSymbols({tavoOption(QStringLiteral("NIFTY"), QStringLiteral("CE"), 22500),
                      tavoOption(QStringLiteral("NIFTY"), QStringLiteral("PE"), 22500)});
        tableId = w.addTable(QStringLiteral("QIPL"), QStringLiteral("QIPL TYPE 1"), {1, 2, 3}, {1, 1, 1});
        callEntry = w.tm.addEntry(1);
        putEntry = w.tm.addEntry(2);
        TAVOPortfolio p = w.portfolio(QStringLiteral("NIFTY"), 50, TAVOMoneyness::ATM);
        p.IncrementalTableID = tableId;
        p.CallTradeManagerID = callEntry;
        p.PutTradeManagerID = putEntry;
        p.StageNo = 2;
        id = w.tavo.AppendPortfolio(p);
        ASSERT_TRUE(tavo::TAVOAddPortfolioTrans(w.services, id));
    }
    TAVOPortfolio& portfolio() { return w.tavo.at(id); }
    // Dereferences without a null check, so a test may call this only while TransCount matches the
    // list and the transaction is Valid. The test that sets TransCount to 2 puts it back to 1
    // before it reads here.
    const TAVOPortfolioTrans& newest() { return *portfolio().newestTransaction(); }
    std::int32_t legQty(std::int32_t entry) { return w.tm.state.at(entry).Quantity; }

    TavoWorld w;
    std::int32_t tableId = 0, callEntry = 0, putEntry = 0, id = 0;
};

// Expected results of one call. The four buy and sell figures belong to the newest transaction;
// callLeg and putLeg are the Quantity of the two leg entries, which carry no side of their own.
struct StageQuantityCase {
    std::string name;
    std::int32_t patternId;
    std::int32_t orderTypeId;
    std::int32_t stageState;
    std::int32_t callBuy, callSell, putBuy, putSell;
    std::int32_t callLeg, putLeg;
};

class TAVOStageQuantityCases : public TAVOStageQuantityTest,
                               public ::testing::WithParamInterface<StageQuantityCase> {};

// Checks that one call updates both places that hold a stage's quantity, the transaction and the
// leg entries, and that they agree.
TEST_P(TAVOStageQuantityCases, WritesTheNewestTransactionAndBothLegs) {
    const StageQuantityCase& c = GetParam();
    portfolio().PatternID = c.patternId;
    portfolio().OrderTypeID = c.orderTypeId;
    // Whatever the other side held before is cleared.
    TAVOPortfolioTrans& t = *portfolio().newestTransaction();
    // 999 in all four fields shows that the call writes each of them: the two of the chosen side
    // get quantities and the other two become 0.
    t.CallBuyQty = t.CallSellQty = t.PutBuyQty = t.PutSellQty = 999;

    EXPECT_TRUE(tavo::TAVOAddIncrmntTableQty(w.services, id, c.stageState));
    EXPECT_EQ(newest().CallBuyQty, c.callBuy);
    EXPECT_EQ(newest().CallSellQty, c.callSell);
    EXPECT_EQ(newest().PutBuyQty, c.putBuy);
    EXPECT_EQ(newest().PutSellQty, c.putSell);
    EXPECT_EQ(legQty(callEntry), c.callLeg);
    EXPECT_EQ(legQty(putEntry), c.putLeg);
    EXPECT_TRUE(w.errorLogText().isEmpty());
}

// With a lot of 25, side A gives 3 * 25 = 75 and side B 1 * 25 = 25. Stage states 0 and 1 put A on
// the call and B on the put; state 2 exchanges them, so the call gets 25 and the put 75.
// OrderTypeID 1 fills the buy fields and 2 the sell fields, and the leg entries get the same
// amounts in both cases.
INSTANTIATE_TEST_SUITE_P(
    TAVOPatterns, TAVOStageQuantityCases,
    ::testing::Values(StageQuantityCase{"QIPL_BUY_state0", 1, 1, 0, 75, 0, 25, 0, 75, 25},
                      StageQuantityCase{"QIPL_BUY_state1", 1, 1, 1, 75, 0, 25, 0, 75, 25},
                      StageQuantityCase{"QIPL_BUY_state2_swapped", 1, 1, 2, 25, 0, 75, 0, 25, 75},
                      StageQuantityCase{"QILL_SELL_state0", 2, 2, 0, 0, 75, 0, 25, 75, 25},
                      StageQuantityCase{"QILL_SELL_state2_swapped", 2, 2, 2, 0, 25, 0, 75, 25, 75},
                      StageQuantityCase{"CQIAB_BUY_state0", 3, 1, 0, 75, 0, 25, 0, 75, 25},
                      StageQuantityCase{"CQIBA_BUY_state0", 4, 1, 0, 75, 0, 25, 0, 75, 25},
                      // After a swap or a downloaded SELL row the cross patterns follow the same
                      // sides, so the new stage never opens with no quantity.
                      StageQuantityCase{"CQIAB_BUY_state2", 3, 1, 2, 25, 0, 75, 0, 25, 75},
                      StageQuantityCase{"CQIBA_SELL_state0", 4, 2, 0, 0, 75, 0, 25, 75, 25}),
    CaseName{});

// Column 0 holds 1 lot on either side, so each leg gets 1 * 25 * 2 = 50. The portfolio's own
// LotSize of 75 has no part in it. Only the call entry's multiplier is raised, yet the put comes
// out at 50 too: one units-per-lot figure serves both legs.
TEST_F(TAVOStageQuantityTest, StageZeroTakesTheFirstColumnAndTheLegLotComesFromTheOptionEntry) {
    portfolio().StageNo = 0;
    portfolio().LotSize = 75;  // the underlying's lot is not the legs' one
    w.tm.state.at(callEntry).LotMultiplier = 2;
    EXPECT_TRUE(tavo::TAVOAddIncrmntTableQty(w.services, id, 0));
    EXPECT_EQ(newest().CallBuyQty, 50);
    EXPECT_EQ(newest().PutBuyQty, 50);
}

// The table's columns end at 2, so stage 3 has no quantity. The writes fail one by one, two
// transaction fields and two leg entries, and each logs its own line, which makes four. A failed
// write leaves its leg as it was, here 40 and 20.
TEST_F(TAVOStageQuantityTest, AStagePastTheTableLogsFourLinesAndLeavesTheLegsAsTheyWere) {
    w.tm.state.at(callEntry).Quantity = 40;
    w.tm.state.at(putEntry).Quantity = 20;
    TAVOPortfolioTrans& t = *portfolio().newestTransaction();
    t.CallSellQty = 5;
    portfolio().StageNo = 3;
    EXPECT_FALSE(tavo::TAVOAddIncrmntTableQty(w.services, id, 0));
    EXPECT_EQ(w.errorLogText().count(QStringLiteral("modTAVO>TAVOAddIncrmntTableQty>> : ")), 4);
    EXPECT_EQ(legQty(callEntry), 40);
    EXPECT_EQ(legQty(putEntry), 20);
    EXPECT_EQ(newest().CallBuyQty, 0);
    EXPECT_EQ(newest().CallSellQty, 0);  // the other side's fields are still cleared
}

// Three separate reasons for a false result, each set up after the previous one is undone. The
// legs start with Quantity 25, so an unchanged 25 means that nothing was written to them.
TEST_F(TAVOStageQuantityTest, AMissingTableOrNoNewestTransactionOrNoLegWritesNoQuantity) {
    portfolio().IncrementalTableID = 9;
    EXPECT_FALSE(tavo::TAVOAddIncrmntTableQty(w.services, id, 0));
    EXPECT_EQ(legQty(callEntry), 25);  // as the entry was made

    portfolio().IncrementalTableID = tableId;
    portfolio().TransCount = 2;  // the list does not end at the count: no current stage
    EXPECT_FALSE(tavo::TAVOAddIncrmntTableQty(w.services, id, 0));
    EXPECT_EQ(legQty(callEntry), 25);

    portfolio().TransCount = 1;
    // Number 0 stands for a missing leg, but entry 0 does exist in the table. Writing through it
    // would put a quantity on an entry that belongs to no portfolio.
    portfolio().CallTradeManagerID = 0;
    portfolio().PutTradeManagerID = 0;  // no leg: no units per lot, and never entry 0 written
    EXPECT_FALSE(tavo::TAVOAddIncrmntTableQty(w.services, id, 0));
    EXPECT_EQ(w.tm.state.at(0).Quantity, 0);
    EXPECT_EQ(newest().CallBuyQty, 0);
}

// 100,000,000 lots * 25 = 2,500,000,000, above the 32-bit limit of 2,147,483,647. The call's
// transaction field and its leg entry fail and log one line each, while the put side still gets 1
// * 25 = 25. The result is false although half of the quantities were written, so a caller can't
// read false as "nothing changed".
TEST_F(TAVOStageQuantityTest, AQuantityBeyondThirtyTwoBitsFailsThatWriteAlone) {
    w.tavo.TAVOIncrementTables[static_cast<std::size_t>(tableId)].QtyA[2] = 100'000'000;
    EXPECT_FALSE(tavo::TAVOAddIncrmntTableQty(w.services, id, 0));
    EXPECT_EQ(newest().CallBuyQty, 0);
    EXPECT_EQ(legQty(callEntry), 25);
    EXPECT_EQ(newest().PutBuyQty, 25);
    EXPECT_EQ(legQty(putEntry), 25);
    EXPECT_EQ(w.errorLogText().count(QStringLiteral("modTAVO>TAVOAddIncrmntTableQty>> : ")), 2);
}

// These inputs are turned away before any write and without a log line, unlike a stage past the
// table. The pattern is set back to 1 before the side is made unknown, so that each check fails
// for its own reason.
TEST_F(TAVOStageQuantityTest, UnknownPatternOrSideOrIndexWritesNothing) {
    for (std::int32_t index : {0, -1}) EXPECT_FALSE(tavo::TAVOAddIncrmntTableQty(w.services, index, 0));
    portfolio().PatternID = 5;
    EXPECT_FALSE(tavo::TAVOAddIncrmntTableQty(w.services, id, 0));
    portfolio().PatternID = 1;
    portfolio().OrderTypeID = 0;
    EXPECT_FALSE(tavo::TAVOAddIncrmntTableQty(w.services, id, 0));
    EXPECT_EQ(newest().CallBuyQty, 0);
    EXPECT_EQ(legQty(callEntry), 25);
    EXPECT_TRUE(w.errorLogText().isEmpty());
}

class TAVOExtendTest : public ::testing::Test {
protected:
    // Appends one transaction per figure and sets its StageNetQty while it is still the newest. An
    // empty list gives a portfolio without transactions.
    std::int32_t portfolioWith(const std::vector<std::int32_t>& netQuantities) {
        const std::int32_t id = w.tavo.AppendPortfolio(w.portfolio(QStringLiteral("NIFTY"), 50, TAVOMoneyness::ATM));
        for (std::int32_t q : netQuantities) {
            tavo::TAVOAddPortfolioTrans(w.services, id);
            w.tavo.at(id).newestTransaction()->StageNetQty = q;
        }
        return id;
    }
    TavoWorld w;
};

// The sum is signed: 75 - 25 + 0 = 50. An invalid transaction is left out of both results, but the
// others keep their own numbers, so the report goes from 1 to 3. A stage with quantity 0 is still
// listed, and each item ends with the separator, the last one too.
TEST_F(TAVOExtendTest, SumsAndReportsTheValidTransactionsByTheirNumbers) {
    const std::int32_t id = portfolioWith({75, -25, 0});
    EXPECT_EQ(tavo::TAVOQtyExtendSumOfStageQty(w.services, id), 50);
    EXPECT_EQ(tavo::TAVOQtyExtendReportStageQty(w.services, id), QStringLiteral("1 @ 75 | 2 @ -25 | 3 @ 0 | "));

    w.tavo.at(id).Transactions[2].Valid = false;
    EXPECT_EQ(tavo::TAVOQtyExtendSumOfStageQty(w.services, id), 75);
    EXPECT_EQ(tavo::TAVOQtyExtendReportStageQty(w.services, id), QStringLiteral("1 @ 75 | 3 @ 0 | "));

    const std::int32_t losing = portfolioWith({-75, -50});
    EXPECT_EQ(tavo::TAVOQtyExtendSumOfStageQty(w.services, losing), -125);
}

// A portfolio without transactions and an index that names no portfolio give the same result. Even
// 7, past the end, logs nothing here, whereas TAVOAddPortfolioTrans logs such an index.
TEST_F(TAVOExtendTest, NoTransactionOrNoPortfolioGivesZeroAndAnEmptyReport) {
    const std::int32_t id = portfolioWith({});
    for (std::int32_t index : {id, 0, -1, 7}) {
        EXPECT_EQ(tavo::TAVOQtyExtendSumOfStageQty(w.services, index), 0);
        EXPECT_TRUE(tavo::TAVOQtyExtendReportStageQty(w.services, index).isEmpty());
    }
    EXPECT_TRUE(w.errorLogText().isEmpty());
}

// The second addition would reach 4,000,000,000 and fails, so the sum stays at 2,000,000,000. The
// loop goes on with the third stage and ends at 2,000,000,005; the log line is the only sign that
// a stage is missing.
TEST_F(TAVOExtendTest, AnAdditionBeyondThirtyTwoBitsLeavesThatStageOut) {
    const std::int32_t id = portfolioWith({2'000'000'000, 2'000'000'000, 5});
    EXPECT_EQ(tavo::TAVOQtyExtendSumOfStageQty(w.services, id), 2'000'000'005);
    EXPECT_TRUE(w.errorLogText().contains(QStringLiteral("modTAVO>TAVOQtyExtendSumOfStageQty>> : ")));
}

}  // namespace
}  // namespace zentor::test
