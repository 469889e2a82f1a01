// The engine's whole cycle on the real order pipeline in paper trading: the first stage's entries
// are queued and filled into the legs' entries, a break closes both legs, the swap moves them to the
// new strike and enters again; an ADJUST portfolio is resized on the same strikes.

#include "orders/OrderPipeline.h"
#include "tests/tavo/EngineScenario.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

class PortfolioEnginePipelineTest : public ::testing::Test {
protected:
    PortfolioEnginePipelineTest() {
        w.tm.state.TradingType = TradingTypes::Automatic;
        w.tm.state.TradingState = TradingStates::Paper;
        w.tm.robot.ApiFailedRequestCount = 1;
        w.tm.serverClock.SetServerClock(QStringLiteral("15/12/2023 10:00:00"));
        pipeline.Identity().UserName = QStringLiteral("DEMO");
        w.tavo.TAVONfoSessionOpen = true;
    }

    TAVOPortfolio& portfolio() { return w.tavo.at(1); }
    const TradeManagerEntry& callLeg() { return w.tm.state.at(portfolio().CallTradeManagerID); }
    const TradeManagerEntry& putLeg() { return w.tm.state.at(portfolio().PutTradeManagerID); }
    const OrderRequest& request(std::int32_t n) { return pipeline.Requests().request(n); }

    // One portfolio-window tick at `price`, then the robot timer's paper pass.
    void tickAndFill(double price) {
        market.underlying(price);
        engine.Tick();
        pipeline.PendingOrderExecute(PendingModes::Paper);
    }

    TavoWorld w;
    EngineMarket market{w};
    OrderPipeline pipeline{w.tm.services};
    PortfolioEngine engine{{w.services, w.tm.services, pipeline, [](const QString&) { return false; },
                            [](const QString&) { return true; }, [] { return false; }}};
};

TEST_F(PortfolioEnginePipelineTest, TheSwapCycleFillsOnPaper) {
    engineAddPortfolio(w, {});
    tickAndFill(22510);
    ASSERT_TRUE(portfolio().QtyUpdated);
    EXPECT_EQ(callLeg().NetSide, QStringLiteral("BUY"));
    EXPECT_EQ(callLeg().NetQty, 50);
    EXPECT_EQ(putLeg().NetQty, 25);
    const std::int32_t callEntry = request(portfolio().Transactions[1].CallOrderRequest).ScripID;
    EXPECT_EQ(callEntry, market.option(QStringLiteral("CE"), 22500));
    EXPECT_EQ(request(portfolio().Transactions[1].PutOrderRequest).Quantity, 25);

    // Inside the band nothing more is queued.
    const std::int32_t queued = pipeline.Requests().requestUpperBound();
    tickAndFill(22550);
    EXPECT_EQ(pipeline.Requests().requestUpperBound(), queued);

    // The break: both legs exit on paper, each valued at the price of its own order.
    market.optionPrice(QStringLiteral("CE"), 22500, 130);
    market.optionPrice(QStringLiteral("PE"), 22500, 80.4);
    tickAndFill(22615);
    EXPECT_EQ(portfolio().PrevOrderSideID, 3);
    EXPECT_EQ(callLeg().NetQty, 0);
    EXPECT_EQ(putLeg().NetQty, 0);
    const OrderRequest& exit = request(portfolio().Transactions[1].CallOrderRequest2);
    EXPECT_EQ(exit.BuySell, QStringLiteral("SELL"));
    EXPECT_EQ(exit.Quantity, 50);
    EXPECT_DOUBLE_EQ(exit.OrderValue, 50 * 130.0);
    EXPECT_DOUBLE_EQ(request(portfolio().Transactions[1].PutOrderRequest2).OrderValue, 25 * 80.4);

    // Flat: the new strike and the re-entry at stage 1 (call 3 lots, put 1).
    tickAndFill(22620);
    ASSERT_EQ(portfolio().TransCount, 2);
    EXPECT_EQ(callLeg().ScripID, market.option(QStringLiteral("CE"), 22600));
    EXPECT_EQ(putLeg().ScripID, market.option(QStringLiteral("PE"), 22600));
    EXPECT_EQ(callLeg().NetSide, QStringLiteral("BUY"));
    EXPECT_EQ(callLeg().NetQty, 75);
    EXPECT_EQ(putLeg().NetQty, 25);
    EXPECT_EQ(request(portfolio().Transactions[2].CallOrderRequest).ScripID,
              market.option(QStringLiteral("CE"), 22600));

    // The new stage holds: nothing more is queued.
    const std::int32_t settled = pipeline.Requests().requestUpperBound();
    tickAndFill(22630);
    EXPECT_EQ(pipeline.Requests().requestUpperBound(), settled);
    EXPECT_TRUE(portfolio().Running);
}

TEST_F(PortfolioEnginePipelineTest, AnAdjustBreakReducesOneLegAndAddsToTheOther) {
    EnginePortfolioSetup setup;
    setup.strikeType = TAVOStrikeTypes::Adjust;
    setup.sideA = {2, 1, 1};
    setup.sideB = {1, 3, 3};
    engineAddPortfolio(w, setup);
    tickAndFill(22510);
    ASSERT_EQ(callLeg().NetQty, 50);
    ASSERT_EQ(putLeg().NetQty, 25);

    tickAndFill(22615);
    EXPECT_EQ(portfolio().TransCount, 2);
    EXPECT_EQ(callLeg().NetQty, 25);
    EXPECT_EQ(putLeg().NetQty, 75);
    EXPECT_EQ(callLeg().ScripID, market.option(QStringLiteral("CE"), 22500));
    const OrderRequest& reduce = request(portfolio().Transactions[2].CallOrderRequest2);
    EXPECT_EQ(reduce.BuySell, QStringLiteral("SELL"));
    EXPECT_EQ(reduce.Quantity, 25);
    const OrderRequest& add = request(portfolio().Transactions[2].PutOrderRequest);
    EXPECT_EQ(add.BuySell, QStringLiteral("BUY"));
    EXPECT_EQ(add.Quantity, 50);
}

}  // namespace
}  // namespace zentor::test
