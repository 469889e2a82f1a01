// Live trading through Nuvama on marketsim's broker, on the real order pipeline: the account is
// connected (web login, vendor session, login data), a system order is placed, read back OPEN,
// polled to COMPLETE on the next pass, and the fill shows as the entry's position and P/L; a part the
// broker filled of an order it then cancelled is booked.

#include "orders/OrderPipeline.h"
#include "orders/bridges/ApiBridgeNuvama.h"
#include "platform/EventPump.h"
#include "tests/support/MarketSim.h"
#include "tests/tools/marketsim/SimClient.h"
#include "tests/trademanager/TradeManagerFixture.h"
#include "trademanager/MdlTradeManagerProfitAndLoss.h"
#include "trademanager/OrderPort.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QThread>

#include "tests/support/PrintQString.h"

namespace zentor {
namespace {

// Waits move the world's manual clock and let the answers from the simulator arrive.
struct WorldPump final : EventPump {
    explicit WorldPump(ManualClock& c) : clock(c) {}
    void pump(int ms) override {
        clock.advance(std::chrono::milliseconds(ms));
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    ManualClock& clock;
};

struct LoginWindow final : nuvama::WebLoginOpener {
    QString page;
    void CloseLoginWindow() override {}
    void OpenLoginWindow(const nuvama::WebLoginPage& p) override { page = p.UrlAddress; }
};

// The account connected through the real Nuvama bridge on marketsim (web login, vendor session,
// login data), with an entry of 10 RELIANCE on the real order pipeline.
class NuvamaOnSim : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.start({"--clock", "2024-03-05 10:00:00"})) << sim.errorText().toStdString();
        // The program's clock on the simulator's day: its requests are stamped and found by it.
        w.clock.setNow(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
        w.serverClock.ClockTick(w.clock.now().time());
        client = std::make_unique<test::Client>(sim);
        test::TempRoot::writeAll(w.temp.path("\\settings\\Brokers.ini"),
                                 ("[NUVAMA]\r\nLogin Host=" + sim.httpBase() + "\r\nAPI Host=" + sim.httpBase() +
                                  "\r\nAppIdKey=eyJ.app.key\r\n")
                                     .toUtf8());
        test::SymbolSetup reliance;
        reliance.tradingSymbol = "RELIANCE";
        reliance.exchange = "NSE";
        reliance.instrument = "EQ";
        reliance.lotSize = 1;
        reliance.lastPrice = 100;
        scrip = w.addSymbol(reliance);
        id = w.addEntry(scrip);
        entry().Quantity = 10;
        entry().Token = 1001;  // the exchange token the broker knows the scrip by
        w.robot.NseProductType = "MIS";
        w.robot.NseOrderType = "MARKET";
        w.robot.ApiFailedRequestCount = 3;

        ApiBridgeCommon& broker = pipeline.Broker();
        broker.SetBridge(BrokerIds::Nuvama, &bridge);
        broker.LoadBrokerTable();
        BrokerSession& session = broker.Session();
        session.BrokerId = BrokerIds::Nuvama;
        session.UserId = "U1";
        pipeline.Identity().BrokerUserId = "U1";

        // Connect: the login page, the broker's return, the two login steps.
        broker.GetAuthKey(BrokerIds::Nuvama, "KEY1", "pw");
        ASSERT_TRUE(window.page.startsWith(sim.httpBase()));
        const test::Answer page = client->fetch(window.page.mid(sim.httpBase().size()));
        ASSERT_EQ(page.status, 302);
        session.WebAuthAddress = sim.httpBase() + QString::fromUtf8(page.header("Location"));
        session.WebAuthRedirected = true;
        session.WebAuthState = 3;
        broker.GetAuthKey(BrokerIds::Nuvama, "KEY1", "pw");
        broker.LoginAuth(BrokerIds::Nuvama, "KEY1", "SECRET", "U1", "pw");
        ASSERT_TRUE(session.LoggedIn);
        w.state.BrokerAccountActive = 1;
        w.state.TradeServiceOn = true;
        w.state.TradingState = TradingStates::Live;
    }
    void TearDown() override { pipeline.Broker().SetBridge(BrokerIds::Nuvama, nullptr); }

    TradeManagerEntry& entry() { return w.state.at(id); }
    bool simMode(const QString& query) {
        return client->fetch("/sim/nuvama/mode?" + query, "POST", "{}").status == 200;
    }

    test::MarketSim sim;
    test::TradeManagerWorld w;
    std::unique_ptr<test::Client> client;
    std::int32_t scrip = 0;
    std::int32_t id = 0;
    OrderPipeline pipeline{w.services};
    WorldPump pump{w.clock};
    LoginWindow window;
    ApiBridgeNuvama bridge{w.temp.root(), w.clock, pump, w.eventLog, w.errorLogs, window};
};

TEST_F(NuvamaOnSim, ASystemOrderIsPolledToCompleteAndBookedOnTheEntry) {
    // The broker holds the order open for one read.
    ASSERT_TRUE(simMode("step=status&answer=open&polls=1"));
    const std::int32_t request = pipeline.OrderInitiation(scrip, "BUY", OrderKinds::Entry, 1);
    ASSERT_GT(request, 0);
    pipeline.PendingOrderExecute(ExecutionModes::Live);
    EXPECT_EQ(pipeline.Requests().request(request).Status, "PROCESS");
    EXPECT_FALSE(entry().PositionOpen);
    EXPECT_GT(pipeline.Requests().request(request).BrokerOrderNo, 0);

    pipeline.PendingOrderExecute(ExecutionModes::Live);
    const OrderRequest& done = pipeline.Requests().request(request);
    EXPECT_EQ(done.Status, "COMPLETE");
    ASSERT_TRUE(entry().PositionOpen);
    EXPECT_EQ(entry().NetSide, "BUY");
    EXPECT_EQ(entry().NetQty, 10);
    EXPECT_GT(entry().NetPrice, 0);  // the broker's fill at the market's price
    EXPECT_EQ(entry().NetPrice, done.OrderPrice);

    // The entry's P/L follows the last price from the fill.
    w.quotes.SymbolAt(scrip)->LastPrice = entry().NetPrice + 2;
    MdlTradeManager::GetLiveNetPLDetails(w.services, true, id);
    EXPECT_DOUBLE_EQ(entry().MtoM, 20);
}

// The broker fills 4 of a BUY 10 and works on with the rest; the order is cancelled there. The part
// the broker filled is booked as it is read, and the cancel keeps it: the entry holds what the
// broker holds. Then the position's exit is filled 3 of 4 and cancelled by the square-off's cancel:
// it hands back only the 1 left, never the whole 4.
TEST_F(NuvamaOnSim, APartFilledOrderCancelledThereBooksItsPart) {
    ASSERT_TRUE(simMode("next=part&fill=4"));
    const std::int32_t buy = pipeline.OrderInitiation(scrip, "BUY", OrderKinds::Entry, 1);
    ASSERT_GT(buy, 0);
    pipeline.PendingOrderExecute(ExecutionModes::Live);
    ASSERT_EQ(pipeline.Requests().request(buy).Status, "PROCESS");
    EXPECT_EQ(entry().NetQty, 4);
    pipeline.GetCancelAllPendingOrder(scrip, QString());
    EXPECT_EQ(pipeline.Requests().request(buy).Status, "CANCELED");
    EXPECT_EQ(pipeline.Requests().request(buy).FilledQty, 4);
    EXPECT_EQ(entry().NetQty, 4);
    EXPECT_EQ(entry().NetSide, "BUY");

    ASSERT_TRUE(simMode("next=part&fill=3"));
    const std::int32_t sell = pipeline.OrderInitiation(scrip, "SELL", OrderKinds::Exit, 1);
    ASSERT_GT(sell, 0);
    ASSERT_EQ(pipeline.Requests().request(sell).Quantity, 4);
    pipeline.PendingOrderExecute(ExecutionModes::Live);
    ASSERT_EQ(pipeline.Requests().request(sell).Status, "PROCESS");
    w.setServerTime(15, 20, 0);
    pipeline.CancelPendingBeforeSquareOff("NSE");
    EXPECT_EQ(pipeline.Requests().request(sell).Status, "CANCELED");
    EXPECT_EQ(entry().NetQty, 1);
    EXPECT_EQ(entry().BookSide, "BUY");
}

// A weekly index option whose placement answer came back cut: Nuvama took the order and shows it in
// its book, under its own spelling of the contract (the month's, not the week's) and the token the
// order named. The lookup finds it by its tag and token at once, follows it and books its fill, so
// the program holds what the broker holds; it is never called not placed while the broker fills it.
TEST_F(NuvamaOnSim, ALostPlacementOfAWeeklyOptionIsFoundInTheBookUnderNuvamasSpelling) {
    test::SymbolSetup option;
    option.tradingSymbol = "NIFTY17DEC2622350PE";
    option.exchange = "NFO";
    option.instrument = "OPTIDX";
    option.lotSize = 50;
    option.lastPrice = 120;
    const std::int32_t put = w.addSymbol(option);
    SymbolRecord& record = *w.quotes.SymbolAt(put);
    record.ScripName = "NIFTY";
    record.Expiry = "17DEC2026";
    record.StrikePrice = "22350";
    record.OptionType = "PE";
    record.Token = 1001;  // a contract the simulated exchange prices
    const std::int32_t putEntry = w.addEntry(put);
    TradeManagerEntry& e = w.state.at(putEntry);
    e.Expiry = record.Expiry;
    e.StrikePrice = record.StrikePrice;
    e.OptionType = record.OptionType;
    e.Token = 1001;
    e.Quantity = 50;
    w.robot.OptProductType = "NRML";
    w.robot.OptOrderType = "MARKET";

    ASSERT_TRUE(simMode("step=place&answer=cut&times=1"));
    const std::int32_t sell = pipeline.OrderInitiation(put, "SELL", OrderKinds::Entry, 1);
    ASSERT_GT(sell, 0);
    pipeline.PendingOrderExecute(ExecutionModes::Live);
    // The broker was sent its own spelling of the contract.
    const QString sent = QString::fromUtf8(client->fetch("/sim/nuvama/last?step=place").body);
    ASSERT_TRUE(sent.contains("NIFTY26DEC22350PE")) << sent.toStdString();
    ASSERT_FALSE(sent.contains("NIFTY17DEC2622350PE")) << sent.toStdString();
    // Past the wait for a placement still on its way: it is not taken for one that never arrived.
    w.clock.advance(std::chrono::seconds(45));
    pipeline.PendingOrderExecute(ExecutionModes::Live);
    pipeline.PendingOrderExecute(ExecutionModes::Live);

    const OrderRequest& r = pipeline.Requests().request(sell);
    EXPECT_GT(r.BrokerOrderNo, 0);
    EXPECT_EQ(r.Status, "COMPLETE");
    EXPECT_EQ(r.FilledQty, 50);
    EXPECT_EQ(w.state.at(putEntry).NetQty, 50);
    EXPECT_EQ(w.state.at(putEntry).NetSide, "SELL");
}

// An account without a commodity segment: the broker's commodity order book answers an error all
// day. The connect's read of the day's book still takes in the equity book, so the robot's NSE
// opening goes to the broker; an MCX opening waits (what an earlier run holds on MCX is not known),
// and the red line names the MCX book, once, however often the book is read again. Once the
// commodity book answers, MCX opens too. (Before, the whole day's book stayed unread: nothing
// opened on any exchange.)
TEST_F(NuvamaOnSim, ACommodityBookThatAnswersAnErrorHoldsBackMCXOpeningsOnly) {
    test::SymbolSetup gold;
    gold.tradingSymbol = "GOLD24APRFUT";
    gold.exchange = "MCX";
    gold.instrument = "FUTCOM";
    gold.lotSize = 1;
    gold.lastPrice = 62000;
    gold.segment = 4;
    const std::int32_t mcx = w.addSymbol(gold);
    const std::int32_t mcxEntry = w.addEntry(mcx);
    w.state.at(mcxEntry).Quantity = 1;
    w.robot.McxProductType = "NRML";
    w.robot.McxOrderType = "MARKET";
    const auto lines = [&](const QString& text) {
        int n = 0;
        for (const auto& line : w.eventLog.lines) n += line.text.contains(text);
        return n;
    };

    ASSERT_TRUE(simMode("step=commbook&answer=error&code=EGN0002&msg=Segment%20not%20enabled"));
    pipeline.TakeInBrokerOrdersOfTheDay();
    for (int read = 0; read < 3; ++read) pipeline.TakeInBrokerOrdersOfTheDay();  // read again, as every ten seconds
    // A read again whose equity book does not answer once (a busy broker) tells nothing new: the
    // MCX line stands, and the whole-book line was never said.
    ASSERT_TRUE(simMode("step=book&answer=http&code=500&times=1"));
    pipeline.TakeInBrokerOrdersOfTheDay();
    pipeline.TakeInBrokerOrdersOfTheDay();
    const std::int32_t nse = pipeline.OrderInitiation(scrip, "BUY", OrderKinds::Entry, OrderInitiators::System);
    EXPECT_GT(nse, 0) << "an NSE opening held back by the commodity book";
    EXPECT_EQ(pipeline.OrderInitiation(mcx, "BUY", OrderKinds::Entry, OrderInitiators::System), 0);
    EXPECT_EQ(w.state.at(mcxEntry).InitiationRefusal, "the broker's MCX order book of the day is not read yet");
    EXPECT_EQ(lines("The broker's MCX order book could not be read: MCX orders placed by an earlier run today"), 1);
    EXPECT_EQ(lines("The broker's order book could not be read"), 0);
    pipeline.PendingOrderExecute(ExecutionModes::Live);
    pipeline.PendingOrderExecute(ExecutionModes::Live);
    if (nse > 0) {
        EXPECT_EQ(pipeline.Requests().request(nse).Status, "COMPLETE");
    }

    ASSERT_TRUE(simMode("step=commbook&answer=ok"));
    pipeline.TakeInBrokerOrdersOfTheDay();
    EXPECT_EQ(lines("The broker's order book of the day was read"), 1);
    EXPECT_GT(pipeline.OrderInitiation(mcx, "BUY", OrderKinds::Entry, OrderInitiators::System), 0);
}

}  // namespace
}  // namespace zentor
