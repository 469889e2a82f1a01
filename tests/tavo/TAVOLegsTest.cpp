// The portfolio's legs through the real robot manager: added, refused as duplicates, moved after a
// swap, and stopped when a leg cannot be placed.

#include "tavo/MdlTAVOPortfolioManager.h"
#include "tests/tavo/TAVOFixture.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

namespace tavo = MdlTAVOPortfolioManager;

// NIFTY options: 1 CE 22500, 2 PE 22500, 3 CE 22550, 4 PE 22450.
class TAVOLegTest : public ::testing::Test {
protected:
    // The strikes and scrip numbers are already chosen, so these tests exercise the placing of
    // legs and not the search for strikes. A scrip number is the option's position in the list: 1
    // and 2 are the pair at 22500, 3 and 4 the options a swap moves to.
    void SetUp() override {
        w.setSymbols({tavoOption(QStringLiteral("NIFTY"), QStringLiteral("CE"), 22500),
                      tavoOption(QStringLiteral("NIFTY"), QStringLiteral("PE"), 22500),
                      tavoOption(QStringLiteral("NIFTY"), QStringLiteral("CE"), 22550),
                      tavoOption(QStringLiteral("NIFTY"), QStringLiteral("PE"), 22450)});
        // With this on, expectLeg's check that IncrementOn is false shows that a portfolio leg
        // does not take over the trade manager's own setting.
        w.tm.robot.OrderQtyIncreaseOn = true;  // the trade manager's own increments are on for others
        TAVOPortfolio p = w.portfolio(QStringLiteral("NIFTY"), 50, TAVOMoneyness::ATM, 100);
        p.OrderTypeID = TAVOOrderTypes::Sell;
        p.OrderType = QStringLiteral("SELL");
        p.CallStrike = 22500;
        p.PutStrike = 22500;
        p.CallScripId = 1;
        p.PutScripId = 2;
        id = w.tavo.AppendPortfolio(p);
    }
    // Returns the stored record itself, so a test can change a scrip number or the order type in
    // place before it calls the leg functions.
    TAVOPortfolio& portfolio() { return w.tavo.at(id); }
    const TradeManagerEntry& entry(std::int32_t n) { return w.tm.state.at(n); }
    // Checks the state a leg must have both after it is added and after a swap: quantity 0, robot
    // trading on, not stopped, and linked to the other leg. The arguments are what differs between
    // the two legs. The SELL direction is fixed here, so the helper fits the portfolio from SetUp.
    void expectLeg(std::int32_t n, std::int32_t scrip, const QString& strategy, std::int32_t pairId,
                   std::int32_t pairScrip) {
        const TradeManagerEntry& e = entry(n);
        EXPECT_EQ(e.ScripID, scrip);
        EXPECT_TRUE(e.InUse);
        EXPECT_EQ(e.TAVOLeg, 1);
        EXPECT_EQ(e.Quantity, 0);
        EXPECT_EQ(e.PLMode, EntryPLModes::ChartStrategy);
        EXPECT_EQ(e.PrevPLMode, EntryPLModes::ChartStrategy);
        EXPECT_FALSE(e.StockRiskOn);
        EXPECT_FALSE(e.IncrementOn);
        EXPECT_EQ(e.OrderDirections, TAVOOrderTypes::Sell);
        EXPECT_EQ(e.ChartStrategyID, 31);
        EXPECT_EQ(e.ChartStrategy, strategy);
        EXPECT_EQ(e.ChartHwnd, 0);
        EXPECT_EQ(e.ChartPrvInterval, 0);
        EXPECT_FALSE(e.TradingStopped);
        EXPECT_EQ(e.StopCode, StopCodes::None);
        EXPECT_TRUE(e.RobotTradeOn);
        EXPECT_TRUE(e.PairOn);
        EXPECT_EQ(e.PairMode, 1);
        EXPECT_EQ(e.PairTradeManagerID, pairId);
        EXPECT_EQ(e.PairScripID, pairScrip);
    }
    std::vector<QString> texts() { return w.eventTexts(); }

    TavoWorld w;
    std::int32_t id = 0;
};

TEST_F(TAVOLegTest, BothLegsGetEntriesOfTheirOwnSetUpAsLinkedPortfolioLegs) {
    ASSERT_TRUE(tavo::TAVOAddScripToTradeManager(w.services, id));
    const TAVOPortfolio& p = portfolio();
    // Entry numbers start at 1, and 0 in the portfolio means that the leg has no entry.
    ASSERT_GE(p.CallTradeManagerID, 1);
    ASSERT_GE(p.PutTradeManagerID, 1);
    EXPECT_NE(p.CallTradeManagerID, p.PutTradeManagerID);
    // The links are crossed: the call entry carries the put's entry number and scrip 2, the put
    // entry carries the call's number and scrip 1.
    expectLeg(p.CallTradeManagerID, 1, QStringLiteral("SWAP|QIPL|ATM;100"), p.PutTradeManagerID, 2);
    expectLeg(p.PutTradeManagerID, 2, QStringLiteral("SWAP|QIPL|ATM;100"), p.CallTradeManagerID, 1);
    EXPECT_TRUE(p.Running);
    ASSERT_EQ(w.tm.eventLog.lines.size(), 1u);
    EXPECT_EQ(w.tm.eventLog.lines[0].text, QStringLiteral("CE/PE Strike price added in NIFTY"));
    EXPECT_EQ(w.tm.eventLog.lines[0].colour, TavoWorld::kTavoNoticeColour);
}

TEST_F(TAVOLegTest, AnOptionAlreadyTradedByAChartIsADuplicateAndThePortfolioStops) {
    // Takes an entry for scrip 2 before the portfolio asks for it. Its strategy and quantity are
    // set to values a portfolio leg would not have, so a takeover would show in the checks below.
    const std::int32_t chartEntry = w.tm.addEntry(2);  // a chart trades the put option
    w.tm.state.at(chartEntry).ChartStrategyID = 4;
    w.tm.state.at(chartEntry).Quantity = 50;

    EXPECT_FALSE(tavo::TAVOAddScripToTradeManager(w.services, id));
    const TAVOPortfolio& p = portfolio();
    EXPECT_FALSE(p.Running);
    // The refused put leaves no number behind, while the call, which had no conflict, was placed
    // all the same.
    EXPECT_EQ(p.PutTradeManagerID, 0);
    ASSERT_GE(p.CallTradeManagerID, 1);
    EXPECT_NE(p.CallTradeManagerID, chartEntry);
    // The chart's entry is never taken over.
    EXPECT_EQ(entry(chartEntry).ChartStrategyID, 4);
    EXPECT_EQ(entry(chartEntry).Quantity, 50);
    EXPECT_EQ(entry(chartEntry).TAVOLeg, 0);
    EXPECT_FALSE(entry(chartEntry).PairOn);
    // The added call leg stays, linked with what the portfolio holds of the put.
    expectLeg(p.CallTradeManagerID, 1, QStringLiteral("SWAP|QIPL|ATM;100"), 0, 2);
    EXPECT_EQ(texts(), (std::vector<QString>{QStringLiteral("Duplicate strike detected in NIFTY | 22500 PUT options."),
                                             QStringLiteral("Portfolio Stoped,  CE/PE Strike price not found in NIFTY")}));
    EXPECT_EQ(w.tm.eventLog.lines[1].colour, 255u);
}

TEST_F(TAVOLegTest, AnOptionNotFoundIsNamedAndNoEntryIsMade) {
    // Scrip number 0 stands for an option that was not found. The strike is changed as well
    // because the message names it: 22600 must appear in the text although no such option is in
    // the store.
    portfolio().PutScripId = 0;
    portfolio().PutStrike = 22600;
    EXPECT_FALSE(tavo::TAVOAddScripToTradeManager(w.services, id));
    EXPECT_EQ(texts()[0], QStringLiteral("Strike price not found in NIFTY | 22600 PUT options."));
    EXPECT_FALSE(portfolio().Running);
    EXPECT_EQ(w.tm.state.upperBound(), 1);  // the call's entry alone
}

TEST_F(TAVOLegTest, NoLegPlacedStopsThePortfolioInsteadOfLeavingItRunningEmpty) {
    // With order type 0 no leg is attempted, so the single line logged is the stop. The second
    // half, with a valid type but no scrips, names each leg before that same stop.
    portfolio().OrderTypeID = 0;
    EXPECT_FALSE(tavo::TAVOAddScripToTradeManager(w.services, id));
    EXPECT_EQ(w.tm.state.upperBound(), 0);
    EXPECT_FALSE(portfolio().Running);
    EXPECT_EQ(texts(), (std::vector<QString>{QStringLiteral("Portfolio Stoped,  CE/PE Strike price not found in NIFTY")}));

    w.tm.eventLog.lines.clear();
    portfolio().OrderTypeID = TAVOOrderTypes::Sell;
    // The first call stopped the portfolio, so it is set running again; otherwise the check after
    // the second call would pass without proving anything.
    portfolio().Running = true;
    portfolio().CallScripId = 0;
    portfolio().PutScripId = 0;
    EXPECT_FALSE(tavo::TAVOAddScripToTradeManager(w.services, id));
    EXPECT_FALSE(portfolio().Running);
    EXPECT_EQ(texts().size(), 3u);  // two legs named, one stop
}

TEST_F(TAVOLegTest, AResumedFirstRunKeepsTheLegsItAlreadyHas) {
    ASSERT_TRUE(tavo::TAVOAddScripToTradeManager(w.services, id));
    const std::int32_t call = portfolio().CallTradeManagerID;
    const std::int32_t put = portfolio().PutTradeManagerID;
    // The legs' own entries already trade scrips 1 and 2. The repeated call must recognise them as
    // its own and not refuse them as duplicates, and the bound of 2 shows that no further entry
    // was made.
    ASSERT_TRUE(tavo::TAVOAddScripToTradeManager(w.services, id));
    EXPECT_EQ(portfolio().CallTradeManagerID, call);
    EXPECT_EQ(portfolio().PutTradeManagerID, put);
    EXPECT_EQ(w.tm.state.upperBound(), 2);
}

TEST_F(TAVOLegTest, ASwapMovesBothEntriesToTheNewOptionsAndKeepsTheirNumbers) {
    ASSERT_TRUE(tavo::TAVOAddScripToTradeManager(w.services, id));
    const std::int32_t call = portfolio().CallTradeManagerID;
    const std::int32_t put = portfolio().PutTradeManagerID;
    // Must be back at 0 after the swap, which expectLeg checks; a leg moved to a new option does
    // not carry over the old quantity.
    w.tm.state.at(call).Quantity = 75;  // the stage before the swap
    w.tm.eventLog.lines.clear();

    // Only the portfolio's scrip numbers change here. Moving the two entries onto them, 1 to 3 and
    // 2 to 4, is the work of the call below.
    portfolio().CallScripId = 3;
    portfolio().PutScripId = 4;
    ASSERT_TRUE(tavo::TAVOModifyScripToTradeManager(w.services, id));
    EXPECT_EQ(portfolio().CallTradeManagerID, call);
    EXPECT_EQ(portfolio().PutTradeManagerID, put);
    // After a swap the strategy text reads "QIPL|ATM;100", without the "SWAP|" in front that a
    // newly added leg has.
    expectLeg(call, 3, QStringLiteral("QIPL|ATM;100"), put, 4);
    expectLeg(put, 4, QStringLiteral("QIPL|ATM;100"), call, 3);
    EXPECT_TRUE(portfolio().Running);
    EXPECT_TRUE(w.tm.eventLog.lines.empty());  // the engine writes the swap's line
}

TEST_F(TAVOLegTest, ASwapOntoAnOptionAnotherOwnerTradesStopsAndKeepsTheOldOption) {
    ASSERT_TRUE(tavo::TAVOAddScripToTradeManager(w.services, id));
    const std::int32_t put = portfolio().PutTradeManagerID;
    // Another owner takes scrip 4, the very option the put leg is about to move to.
    const std::int32_t chartEntry = w.tm.addEntry(4);
    w.tm.eventLog.lines.clear();

    portfolio().CallScripId = 3;
    portfolio().PutScripId = 4;
    portfolio().PutStrike = 22450;
    EXPECT_FALSE(tavo::TAVOModifyScripToTradeManager(w.services, id));
    EXPECT_FALSE(portfolio().Running);
    // The put entry stays on scrip 2. The portfolio record already names scrip 4 by now, so after
    // a refused swap the record and the entry differ.
    EXPECT_EQ(entry(put).ScripID, 2);
    EXPECT_EQ(entry(chartEntry).TAVOLeg, 0);
    EXPECT_EQ(texts(), (std::vector<QString>{QStringLiteral("Duplicate strike detected in NIFTY | 22450 PUT options."),
                                             QStringLiteral("Portfolio Stoped,  CE/PE Strike could not be swapped in NIFTY")}));
}

TEST_F(TAVOLegTest, ASwapOfALegWithoutItsNewOptionStops) {
    ASSERT_TRUE(tavo::TAVOAddScripToTradeManager(w.services, id));
    const std::int32_t call = portfolio().CallTradeManagerID;
    // The call's new option is missing while the put's is there. The legs are handled separately:
    // the put still moves to scrip 4, the call stays on scrip 1, and the portfolio stops because
    // one of them failed.
    portfolio().CallScripId = 0;
    portfolio().PutScripId = 4;
    EXPECT_FALSE(tavo::TAVOModifyScripToTradeManager(w.services, id));
    EXPECT_EQ(entry(call).ScripID, 1);
    EXPECT_EQ(entry(portfolio().PutTradeManagerID).ScripID, 4);
    EXPECT_EQ(entry(call).PairScripID, 4);  // both links are still rewritten
    EXPECT_FALSE(portfolio().Running);
}

}  // namespace
}  // namespace zentor::test
