// Live trading on marketsim's Zebu: the connect, a system entry placed through the pipeline, its
// order read OPEN on the first passes and COMPLETE later, and the fill's position on the entry.

#include "orders/OrderPipeline.h"
#include "orders/bridges/ApiBridgeZebu.h"
#include "tests/orders/bridges/DialectTestSupport.h"
#include "tests/trademanager/TradeManagerFixture.h"

#include <gtest/gtest.h>

static void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace zentor {
namespace {

TEST(LiveTradingOnSim, EntryPolledFromOpenToCompleteFillsTheEntry) {
    test::TradeManagerWorld w;
    bridgetest::SimBrokers sim;
    ASSERT_TRUE(sim.start(w.temp)) << sim.sim.errorText().toStdString();
    ASSERT_TRUE(sim.control("/sim/broker/mode?open_polls=2"));

    w.serverClock.SetServerClock(QStringLiteral("05/01/2026 09:20:00"));
    w.robot.NseProductType = QStringLiteral("MIS");
    w.robot.NseOrderType = QStringLiteral("MARKET");
    w.robot.ApiFailedRequestCount = 3;
    test::SymbolSetup setup;
    setup.tradingSymbol = QStringLiteral("RELIANCE");
    setup.exchange = QStringLiteral("NSE");
    setup.instrument = QStringLiteral("EQ");
    setup.lotSize = 1;
    setup.lastPrice = 100;
    const std::int32_t scrip = w.addSymbol(setup);
    w.quotes.SymbolAt(scrip)->TradingSymbolApi = QStringLiteral("RELIANCE-EQ");
    const std::int32_t id = w.addEntry(scrip);
    w.state.at(id).Quantity = 10;

    OrderPipeline pipeline(w.services);
    pipeline.Identity().BrokerUserId = bridgetest::kUser;
    BridgeServices services{w.eventLog, w.errorLogs, w.clock, sim.http};
    ApiBridgeZebu zebu(services, w.temp.root());
    ApiBridgeCommon& broker = pipeline.Broker();
    broker.SetBridge(BrokerIds::Zebu, &zebu);
    BrokerSession& session = broker.Session();
    session.BrokerId = BrokerIds::Zebu;
    session.UserId = bridgetest::kUser;
    broker.LoadBrokerTable();
    broker.LoginAuth(BrokerIds::Zebu, bridgetest::kApiKey, bridgetest::kApiSecret, bridgetest::kUser,
                     bridgetest::kPassword);
    ASSERT_TRUE(session.LoggedIn);
    w.state.BrokerAccountActive = 1;
    w.state.TradeServiceOn = true;
    w.state.TradingState = TradingStates::Live;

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
    const QJsonObject placed = sim.requests()[1].toObject();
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
