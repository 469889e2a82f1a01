#pragma once

// Scripted trading days: the robot timer ticks every 500 ms on a manual clock, the server clock
// follows it, prices move by script and an order pipeline fills (on paper at once, live when the
// broker says so). The scripts run against any pipeline through a driver:
//   Driver(TradeManagerWorld&); OrderPort& port(); std::size_t requestCount();
//   QString status(i), lastSide(); std::int32_t kind(i), scrip(i) (requests from 1);
//   int live(scrip, kind) (requests of that kind not "CANCELED"); void brokerFills() (the broker
//   fills every order it holds at the last price); executeModes() (the modes of every execution pass).
// The trade manager's tests run them on a small stand-in pipeline, the order pipeline's tests on the
// real one.

#include "tests/trademanager/EngineFakes.h"
#include "trademanager/RobotTimer.h"

#include <gtest/gtest.h>

namespace zentor::test {

template <typename Driver>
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
        driver.port().OrderInitiation(scrip, QStringLiteral("BUY"), OrderKinds::Entry,
                                      OrderInitiators::System);
    }
    TradeManagerEntry& entryOf(std::int32_t scrip) {
        return w.state.at(MdlTradeManager::GetTradeManagerIndex(w.state, scrip));
    }
    std::size_t count(const QString& fragment) const { return linesWith(w.eventLog, fragment).size(); }

    TradeManagerWorld w;
    Driver driver{w};
    RecordingTradeView view;
    bool appHalted = false;
    bool timingProbe = false;
    RobotTimer timer{w.services, w.robot, driver.port(), view, appHalted, timingProbe};
    std::map<std::int32_t, double> prices;
};

TYPED_TEST_SUITE_P(EngineSimulation);

// Paper trading. A position of four lots gets its target and stop loss from the per-order amounts,
// books half at half the way to the target, has its stop loss raised by the order stages, exits
// on it; later a stock position is squared off at the NSE stop time, once.
TYPED_TEST_P(EngineSimulation, APaperDayFromEntryToTheStopTime) {
    this->w.robot.OrderProfitOn = true;
    this->w.robot.OrderProfitAmount = 1000;
    this->w.robot.OrderRiskOn = true;
    this->w.robot.OrderRiskAmount = 500;
    useStageDefaults(this->w.robot);
    this->w.robot.PartialBookingOn = true;
    this->w.robot.PartialBookingLevel = 50;
    const std::int32_t nifty = this->symbol("NIFTY25MARFUT", "NFO", 25, 100);
    addRobotEntry(this->w, nifty);
    this->entryOf(nifty).Quantity = 100;

    this->buy(nifty);
    this->seconds(1);
    EXPECT_EQ(this->entryOf(nifty).NetQty, 100);
    EXPECT_DOUBLE_EQ(this->entryOf(nifty).TargetPrice, 110);  // 1000 rupees over 100 units
    EXPECT_DOUBLE_EQ(this->entryOf(nifty).StopLossPrice, 95);

    this->price(nifty, 103);
    this->seconds(2);
    EXPECT_EQ(this->driver.requestCount(), 1u);

    // Half way to the target: the first order stage raises the stop loss, and two lots are booked.
    this->price(nifty, 105);
    this->seconds(2);
    EXPECT_DOUBLE_EQ(this->entryOf(nifty).StopLossPrice, 101);
    EXPECT_EQ(this->driver.live(nifty, OrderKinds::PartialExit), 1);
    EXPECT_EQ(this->entryOf(nifty).NetQty, 50);
    EXPECT_EQ(this->count(QStringLiteral(
                  "PARTIAL-[BUY] Target reached 50% in NIFTY25MARFUT, Partial booking initialized @ 105")),
              1u);

    // At the target the second stage moves it out before it is tested: the position runs on.
    this->price(nifty, 110);
    this->seconds(2);
    EXPECT_DOUBLE_EQ(this->entryOf(nifty).StopLossPrice, 105);
    EXPECT_DOUBLE_EQ(this->entryOf(nifty).TargetPrice, 115);
    EXPECT_EQ(this->driver.live(nifty, OrderKinds::Exit), 0);

    // Back to the raised stop loss: the rest exits, and the fill's booking reaches the day figures.
    this->price(nifty, 104.5);
    this->seconds(2);
    EXPECT_EQ(this->driver.live(nifty, OrderKinds::Exit), 1);
    EXPECT_EQ(this->entryOf(nifty).NetQty, 0);
    EXPECT_EQ(this->entryOf(nifty).ExitCause, ExitCauses::StopLossHit);
    EXPECT_EQ(this->count(QStringLiteral("HIT STOPLOSS | BUY Order NIFTY25MARFUT @ 100 | Stoploss: 105")),
              1u);
    EXPECT_EQ(this->w.state.FixedNetPL, 475);  // 50 at 105 and 50 at 104.5 against 100 at 100
    EXPECT_EQ(this->w.state.DayNetPL, 475);

    // A stock position open at the NSE stop time is squared off once, and stays flat.
    const std::int32_t sbin = this->symbol("SBIN", "NSE", 1, 700);
    addRobotEntry(this->w, sbin);
    this->entryOf(sbin).Quantity = 10;
    this->runTo(15, 14, 58);
    this->buy(sbin);
    this->seconds(1);
    ASSERT_EQ(this->entryOf(sbin).NetQty, 10);
    this->runTo(15, 15, 10);
    EXPECT_EQ(this->driver.live(sbin, OrderKinds::Exit), 1);
    EXPECT_EQ(this->driver.lastSide(), "SELL");
    EXPECT_EQ(this->entryOf(sbin).NetQty, 0);
    EXPECT_EQ(this->entryOf(sbin).StopCode, StopCodes::SquaredOffAtStopTime);
    EXPECT_EQ(this->entryOf(nifty).StopCode, StopCodes::SquaredOffAtStopTime);
    EXPECT_TRUE(this->w.state.SquaredOffFlags.Nse);
    EXPECT_TRUE(this->w.state.SquaredOffFlags.Nfo);
    EXPECT_FALSE(this->w.state.SquaredOffFlags.Mcx);
    for (const std::int32_t mode : this->driver.executeModes()) EXPECT_EQ(mode, PendingModes::Paper);
}

// Live trading through a slow broker. The day profit limit squares off both exchanges and repeats
// every second while the exits wait at the broker: no exit is cancelled or sent twice, and an entry
// order queued at the same moment is cancelled. Once the broker fills, the stop stays.
TYPED_TEST_P(EngineSimulation, ALiveDayProfitStopWithExitsWaitingAtTheBroker) {
    this->w.state.TradeServiceOn = true;
    this->w.state.TradingState = TradingStates::Live;
    this->w.robot.NetProfitOn = true;
    this->w.robot.NetProfitAmount = 1000;
    const std::int32_t nifty = this->symbol("NIFTY25MARFUT", "NFO", 25, 100);
    const std::int32_t bank = this->symbol("BANKNIFTY25MARFUT", "NFO", 25, 100);
    const std::int32_t gold = this->symbol("GOLD25APRFUT", "MCX", 1, 5000);
    const std::int32_t late = this->symbol("FINNIFTY25MARFUT", "NFO", 25, 100);
    for (const std::int32_t s : {nifty, bank, gold, late}) addRobotEntry(this->w, s);
    this->entryOf(nifty).Quantity = 50;
    this->entryOf(bank).Quantity = 50;
    this->entryOf(gold).Quantity = 10;
    for (const std::int32_t s : {nifty, bank, gold}) this->buy(s);
    this->seconds(1);
    this->driver.brokerFills();
    this->seconds(1);
    ASSERT_EQ(this->w.state.ManagedPositionCount, 3);

    this->price(nifty, 112);  // 50 x 12 = 600
    this->price(bank, 112);   // 600
    this->price(gold, 5010);  // 10 x 10 = 100: the day stands at 1300
    this->buy(late);          // a strategy's entry, still waiting when the limit is hit
    this->driver.port().PendingOrderExecute(PendingModes::Live);
    this->seconds(6);

    EXPECT_GE(this->count(QStringLiteral("HIT DAY TARGET AMOUNT @ 1000. Day profit hit successfully.")), 3u);
    for (const std::int32_t s : {nifty, bank, gold}) {
        EXPECT_EQ(this->driver.live(s, OrderKinds::Exit), 1) << s;
    }
    for (std::size_t i = 1; i <= this->driver.requestCount(); ++i) {
        if (this->driver.kind(i) == OrderKinds::Exit) {
            EXPECT_EQ(this->driver.status(i), "PROCESS");
        }
        if (this->driver.scrip(i) == late) {
            EXPECT_EQ(this->driver.status(i), "CANCELED");
        }
    }
    EXPECT_FALSE(this->w.state.SquaredOffFlags.Nfo);  // re-armed while the positions remain

    this->driver.brokerFills();
    this->seconds(3);
    const std::size_t lines = this->w.eventLog.lines.size();
    this->seconds(5);
    EXPECT_EQ(this->w.eventLog.lines.size(), lines);
    EXPECT_TRUE(this->w.state.TradingSystemStopped);
    EXPECT_EQ(this->w.state.ManagedPositionCount, 0);
    EXPECT_EQ(this->w.state.DayNetPL, 1300);
    for (const std::int32_t s : {nifty, bank, gold})
        EXPECT_EQ(this->driver.live(s, OrderKinds::Exit), 1) << s;
    for (const std::int32_t mode : this->driver.executeModes()) EXPECT_EQ(mode, PendingModes::Live);
}

// Paper trading. The day loss limit squares off at the server time and announces it; the exit fills
// on the next tick, the limit is found once more in the next second, and then the stop stays.
TYPED_TEST_P(EngineSimulation, APaperDayLossStop) {
    this->w.robot.NetRiskOn = true;
    this->w.robot.NetRiskAmount = 1000;
    this->w.robot.DayTrailRiskAmount = 1000;
    const std::int32_t nifty = this->symbol("NIFTY25MARFUT", "NFO", 25, 100);
    addRobotEntry(this->w, nifty);
    this->entryOf(nifty).Quantity = 50;
    this->buy(nifty);
    this->seconds(2);
    this->price(nifty, 79.9);  // 50 x -20.1 = -1005
    this->seconds(5);

    EXPECT_EQ(this->count(QStringLiteral("HIT DAY RISK AMOUNT @ -1000. Day risk hit successfully.")), 2u);
    EXPECT_EQ(this->count(QStringLiteral("TRADING SYSTEM HAS STOPPED WORKING. Stopped successfully.")), 2u);
    EXPECT_EQ(this->count(QStringLiteral("current robot trade in NFO. - 09:15:0")), 1u);
    EXPECT_EQ(this->driver.live(nifty, OrderKinds::Exit), 1);
    EXPECT_EQ(this->entryOf(nifty).NetQty, 0);
    EXPECT_EQ(this->w.state.DayNetPL, -1005);
    EXPECT_TRUE(this->w.state.TradingSystemStopped);
}

// Paper trading needs the service off: with the service on, nothing is sent from the timer.
TYPED_TEST_P(EngineSimulation, PaperTradingWithTheServiceOnSendsNothing) {
    this->w.state.TradeServiceOn = true;
    const std::int32_t nifty = this->symbol("NIFTY25MARFUT", "NFO", 25, 100);
    addRobotEntry(this->w, nifty);
    this->buy(nifty);
    this->seconds(3);
    EXPECT_TRUE(this->driver.executeModes().empty());
    EXPECT_EQ(this->driver.status(1), "PENDING");

    this->w.state.TradeServiceOn = false;
    this->seconds(1);
    EXPECT_EQ(this->driver.status(1), "COMPLETE");
}

// A live position when the broker account disconnects: paper trading never closes it. Its stop
// loss touched, the stop time passed, a strategy's or the trader's exit: no order of either kind,
// and no square-off repeated for it. Once the account is connected again, the square-off closes it
// at the broker.
TYPED_TEST_P(EngineSimulation, ALivePositionLeftAtTheBrokerByADisconnect) {
    TradeManagerState& state = this->w.state;
    const auto connect = [&](bool on) {
        state.BrokerConnected = on;
        state.TradeServiceOn = on;
        state.TradingState = on ? TradingStates::Live : TradingStates::Paper;
        state.BrokerAccountActive = on ? 1 : 0;
        if (on) state.SquaredOffFlags.clear();  // as the trade service's start does
    };
    connect(true);
    this->startAt(15, 10, 0);
    const std::int32_t nifty = this->symbol("NIFTY26DECFUT", "NFO", 50, 22300);
    const std::int32_t paperScrip = this->symbol("BANKNIFTY26DECFUT", "NFO", 15, 48000);
    addRobotEntry(this->w, nifty);
    addRobotEntry(this->w, paperScrip);
    this->entryOf(nifty).Quantity = 50;
    this->entryOf(paperScrip).Quantity = 15;
    this->buy(nifty);
    this->seconds(1);
    this->driver.brokerFills();
    this->seconds(1);
    ASSERT_EQ(this->entryOf(nifty).NetQty, 50);
    ASSERT_TRUE(this->entryOf(nifty).PositionAtBroker);
    armPrices(this->w, MdlTradeManager::GetTradeManagerIndex(state, nifty), 22400, 22250);

    connect(false);
    // Paper trading goes on for the scrips the broker holds nothing of.
    this->buy(paperScrip);
    this->seconds(1);
    ASSERT_EQ(this->entryOf(paperScrip).NetQty, 15);
    EXPECT_FALSE(this->entryOf(paperScrip).PositionAtBroker);

    this->price(nifty, 22200);  // below the stop loss
    this->seconds(3);
    EXPECT_EQ(this->driver.port().OrderInitiation(nifty, QStringLiteral("SELL"), OrderKinds::Exit,
                                                  OrderInitiators::Customer),
              0);
    this->runTo(15, 15, 20);  // past the stop time
    EXPECT_EQ(this->driver.live(nifty, OrderKinds::Exit), 0);
    EXPECT_EQ(this->driver.live(nifty, OrderKinds::Entry), 1);
    EXPECT_EQ(this->count(QStringLiteral("HIT STOPLOSS")), 0u);
    // The square-off of the exchange ran for the paper position, and was not repeated for this one.
    EXPECT_LE(this->count(QStringLiteral("current robot trade in NFO")), 2u);
    EXPECT_EQ(this->entryOf(nifty).NetQty, 50);
    EXPECT_EQ(this->entryOf(nifty).NetSide, "BUY");
    EXPECT_TRUE(this->entryOf(nifty).PositionOpen);
    EXPECT_EQ(this->entryOf(paperScrip).NetQty, 0);  // squared off on paper

    this->price(nifty, 22300);
    connect(true);
    this->seconds(2);
    EXPECT_EQ(this->driver.live(nifty, OrderKinds::Exit), 1);
    this->driver.brokerFills();
    this->seconds(2);
    EXPECT_EQ(this->entryOf(nifty).NetQty, 0);
    EXPECT_FALSE(this->entryOf(nifty).PositionAtBroker);
    EXPECT_EQ(this->driver.live(nifty, OrderKinds::Exit), 1);
}

// The trader's target and stop loss, set as prices on the robot's long with the per-order settings
// off, end with that position: at the reversal to short they are cleared, never tested against the
// short.
TYPED_TEST_P(EngineSimulation, ATradersTargetEndsWithItsPosition) {
    const std::int32_t nifty = this->symbol("NIFTY26DECFUT", "NFO", 50, 22300);
    addRobotEntry(this->w, nifty);
    this->entryOf(nifty).Quantity = 50;
    this->buy(nifty);
    this->seconds(1);
    ASSERT_EQ(this->entryOf(nifty).NetSide, "BUY");
    {
        // As the trade manager's cell editor sets a price the trader typed.
        TradeManagerEntry& e = this->entryOf(nifty);
        e.TargetModified = true;
        e.TargetPrice = 22349.6;
        e.StopLossModified = true;
        e.StopLossPrice = 22239.6;
        e.PrevPLMode = e.PLMode;
        e.PLMode = EntryPLModes::TradeManager;
    }

    // The strategy reverses: the long's exit, then the short's entry.
    this->price(nifty, 22276.95);
    ASSERT_NE(this->driver.port().OrderInitiation(nifty, QStringLiteral("SELL"), OrderKinds::Exit,
                                                  OrderInitiators::System),
              0);
    this->seconds(1);
    ASSERT_EQ(this->entryOf(nifty).NetQty, 0);
    this->driver.port().OrderInitiation(nifty, QStringLiteral("SELL"), OrderKinds::Entry, OrderInitiators::System);
    this->seconds(3);

    const TradeManagerEntry& e = this->entryOf(nifty);
    EXPECT_EQ(e.NetSide, "SELL");
    EXPECT_EQ(e.NetQty, 50);
    EXPECT_EQ(this->count(QStringLiteral("HIT TARGET")), 0u);
    EXPECT_EQ(this->driver.requestCount(), 3u);
    EXPECT_FALSE(e.TargetModified);
    EXPECT_FALSE(e.StopLossModified);
    EXPECT_EQ(e.TargetPrice, 0);
    EXPECT_EQ(e.StopLossPrice, 0);
    EXPECT_EQ(e.PLMode, EntryPLModes::Nobody);
}

REGISTER_TYPED_TEST_SUITE_P(EngineSimulation, APaperDayFromEntryToTheStopTime,
                            ALiveDayProfitStopWithExitsWaitingAtTheBroker, APaperDayLossStop,
                            PaperTradingWithTheServiceOnSendsNothing, ALivePositionLeftAtTheBrokerByADisconnect,
                            ATradersTargetEndsWithItsPosition);

}  // namespace zentor::test
