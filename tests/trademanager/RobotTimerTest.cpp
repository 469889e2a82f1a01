// The robot timer's tick: its due gate, its modes and the order of its steps; and the rejection
// reconciliation it runs while requested.

#include "tests/trademanager/EngineFakes.h"
#include "trademanager/Reconciliation.h"
#include "trademanager/RobotTimer.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

class RobotTimerTest : public ::testing::Test {
protected:
    RobotTimerTest() {
        w.state.TradingType = TradingTypes::Manual;
        w.state.TradingState = TradingStates::Paper;
        w.robot.NseStopTime = *dt::fromParts(1899, 12, 30, 15, 15, 0);
        w.robot.McxStopTime = *dt::fromParts(1899, 12, 30, 23, 0, 0);
        at(9, 15, 0);
    }

    // Moves the PC clock and the server clock to the time of day.
    void at(int h, int m, int s, int ms = 0) {
        w.clock.setNow(QDateTime(QDate(2026, 1, 5), QTime(h, m, s, ms)));
        w.setServerTime(h, m, s);
    }
    std::size_t executes() const { return orders.executeModes.size(); }

    TradeManagerWorld w;
    SimOrderPort orders{w};
    RecordingTradeView view;
    bool appHalted = false;
    bool timingProbe = false;
    RobotTimer timer{w.services, w.robot, orders, view, appHalted, timingProbe};
};

TEST_F(RobotTimerTest, ADueTickComesOncePerSecond) {
    struct Tick {
        int h, m, s, ms;
        bool due;
    };
    const Tick ticks[] = {
        {9, 15, 0, 0, true},     // an empty tag counts as 0
        {9, 15, 0, 400, false},  // the same second
        {9, 15, 1, 0, true},    {9, 15, 1, 400, false},
        {23, 59, 59, 0, true},  {23, 59, 59, 600, true},  // rounds to 86400
        {0, 0, 0, 100, false},                            // the clock went back: re-armed to second 1
        {0, 0, 0, 600, true},
    };
    for (const Tick& t : ticks) {
        const auto before = executes();
        at(t.h, t.m, t.s, t.ms);
        timer.Timer();
        EXPECT_EQ(executes() - before, t.due ? 1u : 0u) << t.h << ":" << t.m << ":" << t.s << "." << t.ms;
    }
    timer.SetTag(QStringLiteral("not a number"));
    timer.Timer();
    EXPECT_EQ(timer.Tag(), "2");
}

TEST_F(RobotTimerTest, ARequestRunsTheOrderStepWithinTheSecond) {
    timer.Timer();
    at(9, 15, 0, 500);
    w.state.OrderProcessRequest = true;
    timer.Timer();
    EXPECT_EQ(executes(), 2u);
    EXPECT_FALSE(w.state.OrderProcessRequest);
    timer.Timer();
    EXPECT_EQ(executes(), 2u);
}

// Live trading needs the service on, paper trading needs it off; the engine runs under the same
// two combinations and only in Semi Automatic or Automatic trading.
TEST_F(RobotTimerTest, TheModesDecideTheOrderStepAndTheEngine) {
    const std::int32_t scrip = w.addSymbol({QStringLiteral("NIFTY25MARFUT")});
    const std::int32_t id = addRobotEntry(w, scrip);
    struct Case {
        bool serviceOn;
        std::int32_t state;
        std::int32_t type;
        std::int32_t mode;  // 0: no order step
        bool engine;
    };
    const Case cases[] = {
        {false, TradingStates::Paper, TradingTypes::Automatic, PendingModes::Paper, true},
        {true, TradingStates::Live, TradingTypes::SemiAutomatic, PendingModes::Live, true},
        {true, TradingStates::Paper, TradingTypes::Automatic, 0, false},
        {false, TradingStates::Live, TradingTypes::Automatic, 0, false},
        {false, TradingStates::Backtest, TradingTypes::Automatic, 0, false},
        {false, TradingStates::Paper, TradingTypes::Manual, PendingModes::Paper, false},
    };
    int second = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.serviceOn << " " << c.state << " " << c.type);
        orders.executeModes.clear();
        orders.requests.clear();
        w.state.TradeServiceOn = c.serviceOn;
        w.state.TradingState = c.state;
        w.state.TradingType = c.type;
        w.openPosition(id, QStringLiteral("BUY"), 50, 100);
        armPrices(w, id, 110, 95);
        setLastPrice(w, scrip, 111);
        at(10, 0, ++second);
        timer.Timer();
        if (c.mode == 0) {
            EXPECT_TRUE(orders.executeModes.empty());
        } else {
            EXPECT_EQ(orders.executeModes, std::vector<std::int32_t>{c.mode});
        }
        EXPECT_EQ(orders.live(scrip, OrderKinds::Exit), c.engine ? 1 : 0);
    }
}

TEST_F(RobotTimerTest, TheOrderStepIsNeverEnteredTwice) {
    w.state.OrderProcessBusy = true;
    w.state.TradeViewRefreshRequest = true;
    timer.Timer();
    EXPECT_TRUE(orders.executeModes.empty());
    EXPECT_EQ(orders.syncCalls, 1);  // the refresh still synchronises the order book
    EXPECT_TRUE(w.state.OrderProcessBusy);
}

TEST_F(RobotTimerTest, TheStopTimeSquaresOffNseAndNfoAtTheNseTimeAndMcxAtItsOwn) {
    w.state.TradingType = TradingTypes::Automatic;
    w.robot.StopTimeOn = 1;
    at(15, 14, 59);
    timer.Timer();
    EXPECT_TRUE(orders.squareOffCancels.empty());

    at(15, 15, 0);
    timer.Timer();
    EXPECT_EQ(orders.squareOffCancels, (std::vector<QString>{"NSE", "NFO"}));
    EXPECT_TRUE(w.state.SquaredOffFlags.Nse);
    EXPECT_TRUE(w.state.SquaredOffFlags.Nfo);
    EXPECT_FALSE(w.state.SquaredOffFlags.Mcx);

    // Squared off and flat: not again.
    at(15, 15, 1);
    timer.Timer();
    EXPECT_EQ(orders.squareOffCancels.size(), 2u);

    at(23, 0, 0);
    timer.Timer();
    EXPECT_EQ(orders.squareOffCancels.back(), "MCX");
    EXPECT_TRUE(w.state.SquaredOffFlags.Mcx);

    // Without the stop-time switch, or in Semi Automatic trading, nothing is squared off.
    w.state.SquaredOffFlags.clear();
    orders.squareOffCancels.clear();
    w.robot.StopTimeOn = 0;
    at(23, 0, 1);
    timer.Timer();
    w.robot.StopTimeOn = 1;
    w.state.TradingType = TradingTypes::SemiAutomatic;
    at(23, 0, 2);
    timer.Timer();
    EXPECT_TRUE(orders.squareOffCancels.empty());
}

TEST_F(RobotTimerTest, ARefreshReloadsTheVisibleViewAndBooksTheClosedTrades) {
    const std::int32_t scrip = w.addSymbol({QStringLiteral("NIFTY25MARFUT")});
    const std::int32_t id = addRobotEntry(w, scrip);
    setLastPrice(w, scrip, 100);
    orders.OrderInitiation(scrip, QStringLiteral("BUY"), OrderKinds::Entry, OrderInitiators::System);
    orders.PendingOrderExecute(PendingModes::Paper);
    setLastPrice(w, scrip, 104);
    orders.OrderInitiation(scrip, QStringLiteral("SELL"), OrderKinds::Exit, OrderInitiators::System);
    orders.PendingOrderExecute(PendingModes::Paper);
    ASSERT_EQ(w.state.at(id).NetQty, 0);

    const std::pair<const char*, const char*> tabs[] = {{"OrderBook", "OrderBooks 0"},
                                                        {"NetPositions", "NetPositions 0"},
                                                        {"PLReports", "PLReports"},
                                                        {"StockManager", "Timer"}};
    int second = 0;
    for (const auto& [tab, call] : tabs) {
        view.calls.clear();
        view.tab = QString::fromLatin1(tab);
        w.state.TradeViewRefreshRequest = true;
        at(10, 0, 0, 100 * ++second);  // within one second: the refresh does not wait for a due tick
        timer.Timer();
        EXPECT_EQ(view.calls, std::vector<QString>{QString::fromLatin1(call)});
        EXPECT_FALSE(w.state.TradeViewRefreshRequest);
    }
    EXPECT_EQ(w.state.at(id).BookedPL, 200);
    EXPECT_EQ(w.state.FixedNetPL, 200);
    EXPECT_EQ(w.state.DayNetPL, 200);
    EXPECT_EQ(w.statusBar.states[6].state, 12);
    EXPECT_EQ(w.statusBar.states[6].text, "200");
    EXPECT_EQ(w.statusBar.states[4].text, "0");
    EXPECT_EQ(w.statusBar.states[11].text, "Limiter 1");
}

// The day's figure is the exact sum of what is booked and of every open mark, in paise, rounded
// once with halves to even, and the day limits act on that figure, the one the status bar shows.
// Three positions of 7 at 100.00 marked at 114.35 gain 100.45 each (each shows 100): 301.35 is 301,
// the profit limit itself, not past it; at 114.40 one gains 100.80, and 302.15 is past it.
TEST_F(RobotTimerTest, TheDayFigureIsTheExactSumRoundedOnceAndTheProfitLimitReadsIt) {
    w.state.TradingType = TradingTypes::SemiAutomatic;
    w.robot.NetProfitOn = true;
    w.robot.NetProfitAmount = 301;
    std::vector<std::int32_t> scrips;
    for (const char* name : {"NIFTY25MARFUT", "BANKNIFTY25MARFUT", "FINNIFTY25MARFUT"}) {
        SymbolSetup setup{QString::fromLatin1(name)};
        setup.lastPrice = 114.35;
        scrips.push_back(w.addSymbol(setup));
    }
    for (std::int32_t scrip : scrips) w.openPosition(addRobotEntry(w, scrip), QStringLiteral("BUY"), 7, 100.00);
    timer.Timer();
    EXPECT_EQ(w.state.LiveNetPL, 301);
    EXPECT_EQ(w.state.DayNetPL, 301);
    EXPECT_EQ(w.statusBar.states[6].text, "301");
    EXPECT_TRUE(w.eventLog.lines.empty());
    EXPECT_FALSE(w.state.TradingSystemStopped);

    setLastPrice(w, scrips[0], 114.40);
    at(9, 15, 1);
    timer.Timer();
    EXPECT_EQ(w.state.DayNetPL, 302);
    // The stop squares the positions off (the reconciliation of the same tick re-arms the check
    // while they are still open).
    EXPECT_EQ(linesWith(w.eventLog, QStringLiteral("HIT DAY TARGET AMOUNT @ 301.")).size(), 1u);
    for (std::int32_t scrip : scrips) EXPECT_EQ(orders.live(scrip, OrderKinds::Exit), 1);
}

// A day that booked -2137.50 (50 bought at 100.00, sold at 57.25) and holds 50 bought at 200.00
// marked at 211.85 (592.50, shown 592): the fills make -1545.00, which the status bar shows and the
// risk limit of 1545 reads as the limit itself; the booked and the open figure rounded apart
// (-2138 and 592) would make -1546 and stop the day. At 211.80 the day is -1547.50: past it.
TEST_F(RobotTimerTest, TheDayFigureAddsTheBookedAndTheOpenPaiseAndTheRiskLimitReadsIt) {
    w.state.TradingType = TradingTypes::SemiAutomatic;
    w.robot.NetRiskOn = true;
    w.robot.NetRiskAmount = 1545;
    w.robot.DayTrailRiskAmount = 1545;
    const std::int32_t booked = w.addSymbol({QStringLiteral("NIFTY25MARFUT")});
    const std::int32_t held = w.addSymbol({QStringLiteral("BANKNIFTY25MARFUT")});
    for (std::int32_t scrip : {booked, held}) w.state.at(addRobotEntry(w, scrip)).Quantity = 50;
    setLastPrice(w, booked, 100.00);
    orders.OrderInitiation(booked, QStringLiteral("BUY"), OrderKinds::Entry, OrderInitiators::System);
    orders.PendingOrderExecute(PendingModes::Paper);
    setLastPrice(w, booked, 57.25);
    orders.OrderInitiation(booked, QStringLiteral("SELL"), OrderKinds::Exit, OrderInitiators::System);
    setLastPrice(w, held, 200.00);
    orders.OrderInitiation(held, QStringLiteral("BUY"), OrderKinds::Entry, OrderInitiators::System);
    orders.PendingOrderExecute(PendingModes::Paper);
    setLastPrice(w, held, 211.85);
    w.state.TradeViewRefreshRequest = true;
    timer.Timer();
    EXPECT_EQ(w.state.FixedNetPL, -2138);
    EXPECT_EQ(w.state.LiveNetPL, 592);
    EXPECT_EQ(w.state.DayNetPL, -1545);
    EXPECT_EQ(w.statusBar.states[6].text, "-1545");
    EXPECT_FALSE(w.state.TradingSystemStopped);
    EXPECT_TRUE(linesWith(w.eventLog, QStringLiteral("HIT DAY RISK AMOUNT")).empty());

    setLastPrice(w, held, 211.80);
    at(9, 15, 1);
    timer.Timer();
    EXPECT_EQ(w.state.DayNetPL, -1548);
    EXPECT_EQ(linesWith(w.eventLog, QStringLiteral("HIT DAY RISK AMOUNT @ -1545.")).size(), 1u);
}

// At the stop time the robot takes no more signals on the exchanges it squares off, while the
// charts go on showing them: the event log says so once, naming the time, in one line for the
// exchanges of one stop time (NSE and NFO share theirs; MCX has its own). A square-off run again
// (the reconciliation's) says nothing more, and a stop time moved later is told at the new time.
TEST_F(RobotTimerTest, AtTheStopTimeTheLogSaysOnceThatTheRobotTakesNoMoreSignals) {
    w.state.TradingType = TradingTypes::Automatic;
    w.robot.StopTimeOn = 1;
    w.robot.OthersTextColor = 0x00AA00;
    const auto told = [&] { return linesWith(w.eventLog, QStringLiteral("no longer takes signals")); };
    const auto line = [](const char* exchanges, const char* time) {
        return QStringLiteral("The robot no longer takes signals on %1: past its stop time %2. Signals still show, and "
                              "open no position.")
            .arg(QLatin1String(exchanges), QLatin1String(time));
    };
    at(15, 14, 59);
    timer.Timer();
    EXPECT_TRUE(told().empty());

    at(15, 15, 0);
    timer.Timer();
    EXPECT_EQ(told(), std::vector<QString>{line("NSE and NFO", "15:15:00")});
    for (const auto& l : w.eventLog.lines)
        if (l.text.contains(QStringLiteral("no longer takes signals"))) {
            EXPECT_EQ(l.colour, 0x00AA00u);
        }
    w.state.SquaredOffFlags.Nfo = false;  // opened again, as the reconciliation does
    at(15, 15, 1);
    timer.Timer();
    EXPECT_EQ(told().size(), 1u);

    at(23, 0, 0);
    timer.Timer();
    ASSERT_EQ(told().size(), 2u);
    EXPECT_EQ(told().back(), line("MCX", "23:00:00"));

    // The stop times moved, to one time for all: the square-offs run again and say it in one line.
    w.state.SquaredOffFlags.clear();
    w.robot.NseStopTime = *dt::fromParts(1899, 12, 30, 23, 30, 0);
    w.robot.McxStopTime = w.robot.NseStopTime;
    at(23, 30, 0);
    timer.Timer();
    ASSERT_EQ(told().size(), 3u);
    EXPECT_EQ(told().back(), line("NSE, NFO and MCX", "23:30:00"));
}

// The square-off named a position left at the broker while the account was disconnected, with an
// order of unknown fate that may change it; the order is then found at the broker, working, and at
// last ends unfilled: each time the trader reads the position named again as it now stands, once, and
// nothing is sent for it.
TEST_F(RobotTimerTest, APositionLeftAtTheBrokerIsNamedAgainWhenWhatItsLineSaidOfItsOrdersChanges) {
    w.state.TradingType = TradingTypes::Automatic;
    w.robot.StopTimeOn = 1;
    const std::int32_t id = addRobotEntry(w, w.addSymbol({QStringLiteral("NIFTY25MARFUT")}));
    w.openPosition(id, QStringLiteral("BUY"), 50, 100);
    TradeManagerEntry& e = w.state.at(id);
    e.PositionAtBroker = true;
    ASSERT_FALSE(w.state.LiveTradingInForce());
    orders.atBroker[e.ScripID] = {{QStringLiteral("the order SELL NIFTY25MARFUT 50"), true}};
    const auto squareOffLines = [&] {
        std::vector<QString> out;
        for (const auto& l : w.eventLog.lines)
            if (l.text.contains(QLatin1String("after the square-off"))) out.push_back(l.text);
        return out;
    };
    at(15, 15, 0);
    timer.Timer();
    ASSERT_EQ(squareOffLines().size(), 1u);
    EXPECT_TRUE(squareOffLines()[0].contains(QLatin1String("the fate of the order SELL NIFTY25MARFUT 50 at the broker "
                                                            "is unknown")));
    at(15, 15, 1);
    timer.Timer();
    EXPECT_EQ(squareOffLines().size(), 1u);

    orders.atBroker[e.ScripID] = {{QStringLiteral("order 240019 (SELL NIFTY25MARFUT 50)"), false}};
    for (int s = 2; s < 5; ++s) {
        at(15, 15, s);
        timer.Timer();
    }
    ASSERT_EQ(squareOffLines().size(), 2u);
    EXPECT_EQ(squareOffLines()[1],
              "Position left open at the broker after the square-off: BUY NIFTY25MARFUT 50, and order 240019 (SELL "
              "NIFTY25MARFUT 50) still works there and may change it: the broker account is disconnected; connect it "
              "to follow the orders and square off, or check the position with the broker before closing it.");

    orders.atBroker.clear();
    for (int s = 5; s < 8; ++s) {
        at(15, 15, s);
        timer.Timer();
    }
    ASSERT_EQ(squareOffLines().size(), 3u);
    EXPECT_EQ(squareOffLines()[2],
              "Position left open at the broker after the square-off: BUY NIFTY25MARFUT 50: the broker account is "
              "disconnected; connect it to square off, or close it with the broker.");
    EXPECT_EQ(w.eventLog.lines.back().colour, 0x0000FFu);
    EXPECT_TRUE(orders.requests.empty());
}

// An exchange squared off while positions remain there is opened again for the next second's
// square-off; a day stop is lifted two seconds on while managed positions remain.
TEST_F(RobotTimerTest, TheReconciliationRearmsWhilePositionsRemain) {
    w.state.TradingType = TradingTypes::SemiAutomatic;
    w.robot.StopLossTextColor = 0x0000FF;
    const std::int32_t id = addRobotEntry(w, w.addSymbol({QStringLiteral("NIFTY25MARFUT")}));
    w.openPosition(id, QStringLiteral("BUY"), 50, 100);
    w.state.SquaredOffFlags.Nfo = true;
    w.state.SquaredOffFlags.Nse = true;
    at(10, 0, 0);
    timer.Timer();
    EXPECT_FALSE(w.state.SquaredOffFlags.Nfo);
    EXPECT_TRUE(w.state.SquaredOffFlags.Nse);  // no position there
    EXPECT_TRUE(w.state.TradeViewRefreshRequest);
    EXPECT_EQ(w.state.ReconcileCheckTime, 10 * 3600 + 2);
    ASSERT_FALSE(w.eventLog.lines.empty());
    EXPECT_EQ(
        w.eventLog.lines.back().text,
        "The robotic system detected an unmanageable transaction, and now it's initiating the automated "
        "reconciliation process");
    EXPECT_EQ(w.eventLog.lines.back().colour, 0x0000FFu);

    w.state.TradingSystemStopped = true;
    at(10, 0, 1);
    timer.Timer();
    EXPECT_TRUE(w.state.TradingSystemStopped);  // not before the check time
    at(10, 0, 3);
    timer.Timer();
    EXPECT_FALSE(w.state.TradingSystemStopped);
    EXPECT_EQ(w.state.ReconcileCheckTime, 10 * 3600 + 5);
}

TEST_F(RobotTimerTest, AHaltedProgramTicksNothingAndTheProbeShowsTimings) {
    appHalted = true;
    w.state.OrderProcessRequest = true;
    timer.Timer();
    EXPECT_TRUE(orders.executeModes.empty());
    EXPECT_TRUE(w.statusBar.states.empty());
    EXPECT_TRUE(timer.Tag().isEmpty());

    appHalted = false;
    timingProbe = true;
    timer.Timer();
    EXPECT_EQ(w.statusBar.texts[1], "INS:0 | NEST:0 | END:0 | PL:0 | TOT:0");
}

class RejectionReconcileTest : public RobotTimerTest {
protected:
    RejectionReconcileTest() {
        w.robot.ApiFailedRequestCount = 2;
        for (int i = 0; i < 3; ++i) {
            const std::int32_t id =
                addRobotEntry(w, w.addSymbol({QStringLiteral("FUT") + QString::number(i)}));
            TradeManagerEntry& e = w.state.at(id);
            e.TradingStopped = true;
            e.StopCode = StopCodes::FailedRequests;
            e.RetryAllowed = true;
            e.RetryTime = 9 * 3600 + 15 * 60;
            e.FailedRequestCount = 2;
        }
        w.state.at(3).FailedRequestCount = 3;
    }
};

TEST_F(RejectionReconcileTest, MovesTheRetryTimeOfEntriesThatMayRetry) {
    w.state.ReconcileRejectionRequest = true;
    at(9, 15, 0);
    MdlTradeManager::ProcessToReconcileRejection(w.services);
    EXPECT_TRUE(w.state.ReconcileRejectionRequest);  // not past the retry time yet
    EXPECT_EQ(w.state.at(1).RetryTime, 33300);

    at(9, 15, 0, 600);
    MdlTradeManager::ProcessToReconcileRejection(w.services);
    EXPECT_FALSE(w.state.ReconcileRejectionRequest);
    EXPECT_EQ(w.state.at(1).RetryTime, 33302);  // 33301.6 rounded
    EXPECT_EQ(w.state.at(2).RetryTime, 33302);
    EXPECT_EQ(w.state.at(3).RetryTime, 33300);  // too many failed requests
}

TEST_F(RejectionReconcileTest, TheTimerRunsItOnEveryTickWhileRequested) {
    w.state.at(1).RetryAllowed = false;
    w.state.at(2).RetryAllowed = false;
    w.state.ReconcileRejectionRequest = true;
    at(9, 16, 0, 100);
    timer.Timer();
    at(9, 16, 0, 200);
    timer.Timer();  // not a due tick
    EXPECT_TRUE(w.state.ReconcileRejectionRequest);
    w.state.at(2).RetryAllowed = true;
    at(9, 16, 0, 300);
    timer.Timer();
    EXPECT_FALSE(w.state.ReconcileRejectionRequest);
    EXPECT_EQ(w.state.at(2).RetryTime, 33361);
}

}  // namespace
}  // namespace zentor::test
