// Scripted trading days: the robot timer ticks every 500 ms on a manual clock, the server clock
// follows it, prices move by script and a small order pipeline fills (on paper at once, live when
// the broker says so). The order pipeline's own issue reruns these scripts against the real one.

#include "tests/trademanager/EngineFakes.h"
#include "trademanager/RobotTimer.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

class EngineSimulation : public ::testing::Test {
protected:
    EngineSimulation() {
        w.state.TradingType = TradingTypes::Automatic;
        w.state.TradingState = TradingStates::Paper;
        w.robot.StopTimeOn = 1;
        w.robot.NseStopTime = *dt::fromParts(2026, 1, 5, 15, 15, 0);
        w.robot.McxStopTime = *dt::fromParts(2026, 1, 5, 23, 0, 0);
        startAt(9, 15, 0);
    }

    // Ticks at a quarter past and a quarter to each second, so that each second has one due tick.
    void startAt(int h, int m, int s) {
        w.clock.setNow(QDateTime(QDate(2026, 1, 5), QTime(h, m, s, 250)));
        w.setServerTime(h, m, s);
    }
    void tick() {
        timer.Timer();
        w.clock.advance(std::chrono::milliseconds(500));
        w.serverClock.ClockTick(w.clock.now().time());
    }
    void seconds(int n) {
        for (int i = 0; i < 2 * n; ++i) tick();
    }
    void runTo(int h, int m, int s) {
        while (w.clock.now().time() < QTime(h, m, s, 250)) tick();
    }
    std::int32_t symbol(const char* name, const char* exchange, std::int32_t lotSize, double price) {
        const std::int32_t n = w.addSymbol(
            {QString::fromLatin1(name), QString::fromLatin1(exchange), QStringLiteral("FUTIDX"), lotSize});
        prices[n] = price;
        for (const auto& [scrip, last] : prices) setLastPrice(w, scrip, last);
        return n;
    }
    void price(std::int32_t scrip, double last) {
        prices[scrip] = last;
        setLastPrice(w, scrip, last);
    }
    void buy(std::int32_t scrip) {
        orders.OrderInitiation(scrip, QStringLiteral("BUY"), OrderKinds::Entry, OrderInitiators::System);
    }
    TradeManagerEntry& entryOf(std::int32_t scrip) {
        return w.state.at(MdlTradeManager::GetTradeManagerIndex(w.state, scrip));
    }
    std::size_t count(const QString& fragment) const { return linesWith(w.eventLog, fragment).size(); }

    TradeManagerWorld w;
    SimOrderPort orders{w};
    RecordingTradeView view;
    bool appHalted = false;
    bool timingProbe = false;
    RobotTimer timer{w.services, w.robot, orders, view, appHalted, timingProbe};
    std::map<std::int32_t, double> prices;
};

// Paper trading. A position of four lots gets its target and stop loss from the per-order amounts,
// books half at half the way to the target, has its stop loss raised by the order stages, exits
// on it; later a stock position is squared off at the NSE stop time, once.
TEST_F(EngineSimulation, APaperDayFromEntryToTheStopTime) {
    w.robot.OrderProfitOn = true;
    w.robot.OrderProfitAmount = 1000;
    w.robot.OrderRiskOn = true;
    w.robot.OrderRiskAmount = 500;
    useStageDefaults(w.robot);
    w.robot.PartialBookingOn = true;
    w.robot.PartialBookingLevel = 50;
    const std::int32_t nifty = symbol("NIFTY25MARFUT", "NFO", 25, 100);
    addRobotEntry(w, nifty);
    entryOf(nifty).Quantity = 100;

    buy(nifty);
    seconds(1);
    EXPECT_EQ(entryOf(nifty).NetQty, 100);
    EXPECT_DOUBLE_EQ(entryOf(nifty).TargetPrice, 110);  // 1000 rupees over 100 units
    EXPECT_DOUBLE_EQ(entryOf(nifty).StopLossPrice, 95);

    price(nifty, 103);
    seconds(2);
    EXPECT_EQ(orders.requests.size(), 1u);

    // Half way to the target: the first order stage raises the stop loss, and two lots are booked.
    price(nifty, 105);
    seconds(2);
    EXPECT_DOUBLE_EQ(entryOf(nifty).StopLossPrice, 101);
    EXPECT_EQ(orders.live(nifty, OrderKinds::PartialExit), 1);
    EXPECT_EQ(entryOf(nifty).NetQty, 50);
    EXPECT_EQ(count(QStringLiteral(
                  "PARTIAL-[BUY] Target reached 50% in NIFTY25MARFUT, Partial booking initialized @ 105")),
              1u);

    // At the target the second stage moves it out before it is tested: the position runs on.
    price(nifty, 110);
    seconds(2);
    EXPECT_DOUBLE_EQ(entryOf(nifty).StopLossPrice, 105);
    EXPECT_DOUBLE_EQ(entryOf(nifty).TargetPrice, 115);
    EXPECT_EQ(orders.live(nifty, OrderKinds::Exit), 0);

    // Back to the raised stop loss: the rest exits, and the fill's booking reaches the day figures.
    price(nifty, 104.5);
    seconds(2);
    EXPECT_EQ(orders.live(nifty, OrderKinds::Exit), 1);
    EXPECT_EQ(entryOf(nifty).NetQty, 0);
    EXPECT_EQ(entryOf(nifty).ExitCause, ExitCauses::StopLossHit);
    EXPECT_EQ(count(QStringLiteral("HIT STOPLOSS | BUY Order NIFTY25MARFUT @ 100 | Stoploss: 105")), 1u);
    EXPECT_EQ(w.state.FixedNetPL, 475);  // 50 at 105 and 50 at 104.5 against 100 at 100
    EXPECT_EQ(w.state.DayNetPL, 475);

    // A stock position open at the NSE stop time is squared off once, and stays flat.
    const std::int32_t sbin = symbol("SBIN", "NSE", 1, 700);
    addRobotEntry(w, sbin);
    entryOf(sbin).Quantity = 10;
    runTo(15, 14, 58);
    buy(sbin);
    seconds(1);
    ASSERT_EQ(entryOf(sbin).NetQty, 10);
    runTo(15, 15, 10);
    EXPECT_EQ(orders.live(sbin, OrderKinds::Exit), 1);
    EXPECT_EQ(orders.requests.back().Side, "SELL");
    EXPECT_EQ(entryOf(sbin).NetQty, 0);
    EXPECT_EQ(entryOf(sbin).StopCode, StopCodes::SquaredOffAtStopTime);
    EXPECT_EQ(entryOf(nifty).StopCode, StopCodes::SquaredOffAtStopTime);
    EXPECT_TRUE(w.state.SquaredOffFlags.Nse);
    EXPECT_TRUE(w.state.SquaredOffFlags.Nfo);
    EXPECT_FALSE(w.state.SquaredOffFlags.Mcx);
    for (const std::int32_t mode : orders.executeModes) EXPECT_EQ(mode, PendingModes::Paper);
}

// Live trading through a slow broker. The day profit limit squares off both exchanges and repeats
// every second while the exits wait at the broker: no exit is cancelled or sent twice, and an entry
// order queued at the same moment is cancelled. Once the broker fills, the stop stays.
TEST_F(EngineSimulation, ALiveDayProfitStopWithExitsWaitingAtTheBroker) {
    w.state.TradeServiceOn = true;
    w.state.TradingState = TradingStates::Live;
    w.robot.NetProfitOn = true;
    w.robot.NetProfitAmount = 1000;
    const std::int32_t nifty = symbol("NIFTY25MARFUT", "NFO", 25, 100);
    const std::int32_t bank = symbol("BANKNIFTY25MARFUT", "NFO", 25, 100);
    const std::int32_t gold = symbol("GOLD25APRFUT", "MCX", 1, 5000);
    const std::int32_t late = symbol("FINNIFTY25MARFUT", "NFO", 25, 100);
    for (const std::int32_t s : {nifty, bank, gold, late}) addRobotEntry(w, s);
    entryOf(nifty).Quantity = 50;
    entryOf(bank).Quantity = 50;
    entryOf(gold).Quantity = 10;
    for (const std::int32_t s : {nifty, bank, gold}) buy(s);
    seconds(1);
    orders.brokerFills();
    seconds(1);
    ASSERT_EQ(w.state.ManagedPositionCount, 3);

    price(nifty, 112);  // 50 x 12 = 600
    price(bank, 112);   // 600
    price(gold, 5010);  // 10 x 10 = 100: the day stands at 1300
    buy(late);          // a strategy's entry, still waiting when the limit is hit
    orders.PendingOrderExecute(PendingModes::Live);
    seconds(6);

    EXPECT_GE(count(QStringLiteral("HIT DAY TARGET AMOUNT @ 1000. Day profit hit successfully.")), 3u);
    for (const std::int32_t s : {nifty, bank, gold}) {
        EXPECT_EQ(orders.live(s, OrderKinds::Exit), 1) << s;
    }
    for (const auto& r : orders.requests) {
        if (r.Kind == OrderKinds::Exit) {
            EXPECT_EQ(r.Status, "PROCESS");
        }
        if (r.ScripID == late) {
            EXPECT_EQ(r.Status, "CANCELED");
        }
    }
    EXPECT_FALSE(w.state.SquaredOffFlags.Nfo);  // re-armed while the positions remain

    orders.brokerFills();
    seconds(3);
    const std::size_t lines = w.eventLog.lines.size();
    seconds(5);
    EXPECT_EQ(w.eventLog.lines.size(), lines);
    EXPECT_TRUE(w.state.TradingSystemStopped);
    EXPECT_EQ(w.state.ManagedPositionCount, 0);
    EXPECT_EQ(w.state.DayNetPL, 1300);
    for (const std::int32_t s : {nifty, bank, gold}) EXPECT_EQ(orders.live(s, OrderKinds::Exit), 1) << s;
    for (const std::int32_t mode : orders.executeModes) EXPECT_EQ(mode, PendingModes::Live);
}

// Paper trading. The day loss limit squares off at the server time and announces it; the exit fills
// on the next tick, the limit is found once more in the next second, and then the stop stays.
TEST_F(EngineSimulation, APaperDayLossStop) {
    w.robot.NetRiskOn = true;
    w.robot.NetRiskAmount = 1000;
    w.robot.DayTrailRiskAmount = 1000;
    const std::int32_t nifty = symbol("NIFTY25MARFUT", "NFO", 25, 100);
    addRobotEntry(w, nifty);
    entryOf(nifty).Quantity = 50;
    buy(nifty);
    seconds(2);
    price(nifty, 79.9);  // 50 x -20.1 = -1005
    seconds(5);

    EXPECT_EQ(count(QStringLiteral("HIT DAY RISK AMOUNT @ -1000. Day risk hit successfully.")), 2u);
    EXPECT_EQ(count(QStringLiteral("TRADING SYSTEM HAS STOPPED WORKING. Stopped successfully.")), 2u);
    EXPECT_EQ(count(QStringLiteral("current robot trade in NFO. - 09:15:0")), 1u);
    EXPECT_EQ(orders.live(nifty, OrderKinds::Exit), 1);
    EXPECT_EQ(entryOf(nifty).NetQty, 0);
    EXPECT_EQ(w.state.DayNetPL, -1005);
    EXPECT_TRUE(w.state.TradingSystemStopped);
}

// Paper trading needs the service off: with the service on, nothing is sent from the timer.
TEST_F(EngineSimulation, PaperTradingWithTheServiceOnSendsNothing) {
    w.state.TradeServiceOn = true;
    const std::int32_t nifty = symbol("NIFTY25MARFUT", "NFO", 25, 100);
    addRobotEntry(w, nifty);
    buy(nifty);
    seconds(3);
    EXPECT_TRUE(orders.executeModes.empty());
    EXPECT_EQ(orders.requests[0].Status, "PENDING");

    w.state.TradeServiceOn = false;
    seconds(1);
    EXPECT_EQ(orders.requests[0].Status, "COMPLETE");
}

}  // namespace
}  // namespace zentor::test
