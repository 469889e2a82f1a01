// A Long Fly / Short Fly spread traded through the whole procedure, bar after bar, with its orders
// filled on paper between bars: strikes chosen, legs built and bound, the spread ready, the
// previous bar broken, the call bought, its band crossed and the spread reversed into the put.

#include "tests/strategies/spreads/SpreadLegsFixture.h"
#include "tests/strategies/spreads/SpreadsFixture.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

using Request = PaperLegOrders::Request;

class SpreadTrading : public SpreadsFixture, public ::testing::Test {
public:
    SpreadTrading() { strategies.orders = &paper; }
    void callPrice(double price) { quotes.SymbolAt(kCall22000)->LastPrice = price; }

    static constexpr std::int32_t kCall22000 = kFirstCall + 2;
    static constexpr std::int32_t kPut22000 = kFirstPut + 2;
    PaperLegOrders paper{tradeManager};
};

TEST_F(SpreadTrading, ALongFlyBuysTheCallOnABreakAndReversesIntoThePutAtItsBand) {
    loadIndexChart(10);
    writeSpreads("StrategyType=2\r\nStrick Price Type=1\r\nOrder Directions=0\r\nSL Reversal Type=0\r\n"
                 "SL Reversal Point=10\r\n");
    prices({220, 170.10, 120.10, 90.10, 60}, {20, 60, 100, 140, 190});
    fullRun();
    const OptionSpreadsState& s = state();

    nextBar({22010, 22013, 22007, 22011});  // strikes chosen, the legs built; ready
    ASSERT_EQ(legs().size(), 3u);
    EXPECT_EQ(legs()[1].ScripId, kCall22000);
    EXPECT_EQ(legs()[2].ScripId, kPut22000);
    EXPECT_TRUE(s.OrderReady);
    nextBar({22011, 22014, 22008, 22012});  // bound; no break of the previous bar's high
    EXPECT_TRUE(s.LegsBound);
    EXPECT_FALSE(s.NewSignalFlag);
    EXPECT_TRUE(paper.requests.empty());

    // Above the rising bar's high: BUY, the call is bought.
    nextBar({22012, 22016, 22011, 22015});
    EXPECT_EQ(s.SignalTrend, QLatin1String("BUY"));
    EXPECT_EQ(paper.requests, (std::vector<Request>{{kCall22000, "BUY", OrderKinds::Entry}}));
    expectSignal("BUY", "BUY", 13);
    EXPECT_NE(stock().object(505, QStringLiteral("BUY2")), nullptr);  // USER1 is the ready mark
    EXPECT_TRUE(tradeManager.at(1).TradingStopped);
    EXPECT_EQ(tradeManager.at(1).StopCode, StopCodes::OptionSpreads);
    EXPECT_EQ(s.SignalState, 0);
    paper.fillAll(quotes);
    EXPECT_TRUE(tradeManager.at(legs()[1].TradeManagerID).PositionOpen);

    // The band stands 10 below the call's fill.
    callPrice(115);
    nextBar({22015, 22016, 22012, 22013});
    EXPECT_DOUBLE_EQ(s.ReversalBandDown, 110.1);
    EXPECT_EQ(paper.requests.size(), 1u);

    // Below it: the spread reverses, the call is sold and the put bought.
    callPrice(110);
    nextBar({22013, 22014, 22000, 22001});
    EXPECT_EQ(s.SignalTrend, QLatin1String("SELL"));
    EXPECT_EQ(paper.requests, (std::vector<Request>{{kCall22000, "BUY", OrderKinds::Entry},
                                                   {kCall22000, "SELL", OrderKinds::Exit},
                                                   {kPut22000, "BUY", OrderKinds::Entry}}));
    // The chart shows the spread's signal again once handed off.
    expectSignal("SELL", "SELL", 15);
    paper.fillAll(quotes);

    // Filled, the legs agree with their positions: nothing more.
    nextBar({22001, 22003, 21999, 22002});
    EXPECT_EQ(paper.requests.size(), 3u);
    EXPECT_FALSE(s.ReconcileRequest);
    EXPECT_TRUE(tradeManager.at(legs()[2].TradeManagerID).PositionOpen);
    EXPECT_FALSE(tradeManager.at(legs()[1].TradeManagerID).PositionOpen);
    EXPECT_EQ(tradeManager.TradeManagerEntries[0].ScripID, 0);
}

}  // namespace
}  // namespace zentor::test
