// Live trading on marketsim's Zebu: the connect, a system entry placed through the pipeline, its
// order read OPEN on the first passes and COMPLETE later, and the fill's position on the entry.

#include "tests/orders/bridges/PipelineOnSim.h"

#include <gtest/gtest.h>

#include "tests/support/PrintQString.h"

namespace zentor {
namespace {

TEST(LiveTradingOnSim, EntryPolledFromOpenToCompleteFillsTheEntry) {
    bridgetest::ZebuPipelineOnSim s;
    ASSERT_TRUE(s.start()) << s.why();
    ASSERT_TRUE(s.sim.control("/sim/broker/mode?open_polls=2"));
    const std::int32_t scrip = s.addEquity(QStringLiteral("RELIANCE"));
    test::TradeManagerWorld& w = s.w;
    OrderPipeline& pipeline = s.pipeline;
    const BrokerSession& session = pipeline.Broker().Session();
    const std::int32_t id = MdlTradeManager::GetTradeManagerIndex(w.state, scrip);

    const std::int32_t n =
        pipeline.OrderInitiation(scrip, QStringLiteral("BUY"), OrderKinds::Entry, OrderInitiators::System);
    ASSERT_EQ(n, 1);
    QStringList statuses;
    for (int pass = 0; pass < 4 && pipeline.Requests().request(n).Status != OrderStatuses::Complete; ++pass) {
        pipeline.PendingOrderExecute(PendingModes::Live);
        statuses.push_back(pipeline.Requests().request(n).Status);
        w.clock.advance(std::chrono::seconds(1));
    }
    EXPECT_EQ(statuses, QStringList({"PROCESS", "PROCESS", "COMPLETE"})) << w.errorLogText().toStdString();
    const QJsonObject placed = s.sim.requests()[1].toObject();
    EXPECT_EQ(placed["path"].toString(), "/NorenWClientTP/PlaceOrder");
    EXPECT_TRUE(
        bridgetest::formValue(placed["body"].toString(), "jData")
            .startsWith(R"({"uid":"SIMUSER1","actid":"SIMUSER1","exch":"NSE","tsym":"RELIANCE-EQ",)"
                        R"("trantype":"B","qty":"10","prc":"0","prctyp":"MKT","prd":"I","ret":"DAY",)"));

    const double fill = session.LastOrderAvgPrice.toDouble();
    ASSERT_GT(fill, 0);
    const TradeManagerEntry& e = w.state.at(id);
    EXPECT_EQ(e.NetSide, "BUY");
    EXPECT_EQ(e.NetQty, 10);
    EXPECT_DOUBLE_EQ(e.NetPrice, fill);
    EXPECT_TRUE(e.PositionOpen);
    for (const auto& line : w.eventLog.lines)
        EXPECT_FALSE(line.text.startsWith("Err-Api")) << line.text.toStdString();
}

}  // namespace
}  // namespace zentor
