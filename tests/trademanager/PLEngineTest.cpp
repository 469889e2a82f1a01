// The per-second profit-and-loss engine: one pass at a time, with a recording order pipeline.

#include "tests/trademanager/EngineFakes.h"
#include "trademanager/PLEngine.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

class PLEngineTest : public ::testing::Test {
protected:
    PLEngineTest() {
        w.robot.StopLossTextColor = 0x0000FF;
        scrip = w.addSymbol(
            {QStringLiteral("NIFTY25MARFUT"), QStringLiteral("NFO"), QStringLiteral("FUTIDX"), 25});
        id = addRobotEntry(w, scrip);
        entry().Quantity = 100;
    }

    TradeManagerEntry& entry() { return w.state.at(id); }
    void pass() { engine.PLCalculations(); }

    TradeManagerWorld w;
    SimOrderPort orders{w};
    PLEngine engine{w.services, w.robot, orders};
    std::int32_t scrip = 0;
    std::int32_t id = 0;
};

TEST_F(PLEngineTest, TargetAndStopLossTouchesExitTheWholePosition) {
    struct Case {
        const char* name;
        const char* side;
        double target;
        double stopLoss;
        double last;
        bool stopped;
        std::int32_t exitCause;  // 0: no exit
        const char* exitSide;
    };
    const Case cases[] = {
        {"BUY at its target", "BUY", 110, 95, 110, false, ExitCauses::TargetHit, "SELL"},
        {"BUY between", "BUY", 110, 95, 105, false, 0, ""},
        {"BUY at its stop loss", "BUY", 110, 95, 95, false, ExitCauses::StopLossHit, "SELL"},
        {"SELL at its stop loss", "SELL", 90, 105, 105, false, ExitCauses::StopLossHit, "BUY"},
        {"SELL at its target", "SELL", 90, 105, 89.95, false, ExitCauses::TargetHit, "BUY"},
        {"no price yet", "BUY", 110, 95, 0, false, 0, ""},
        {"stop loss moved past the target", "BUY", 110, 112, 111, false, ExitCauses::TargetHit, "SELL"},
        // A stop holds back new positions, never the exit of the one held.
        {"trading stopped", "BUY", 110, 95, 120, true, ExitCauses::TargetHit, "SELL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orders.requests.clear();
        w.openPosition(id, QString::fromLatin1(c.side), 100, 100);
        armPrices(w, id, c.target, c.stopLoss);
        entry().TradingStopped = c.stopped;
        entry().ExitCause = ExitCauses::NoneYet;
        entry().PLMode = EntryPLModes::Nobody;
        setLastPrice(w, scrip, c.last);
        pass();
        if (c.exitCause == 0) {
            EXPECT_TRUE(orders.requests.empty());
            EXPECT_TRUE(entry().PositionOpen);
            EXPECT_TRUE(entry().TargetModified);
            continue;
        }
        ASSERT_EQ(orders.requests.size(), 1u);
        EXPECT_EQ(orders.requests[0].Kind, OrderKinds::Exit);
        EXPECT_EQ(orders.requests[0].Side, c.exitSide);
        EXPECT_EQ(orders.requests[0].Quantity, 100);
        EXPECT_EQ(entry().ExitCause, c.exitCause);
        EXPECT_FALSE(entry().TargetModified);
        EXPECT_FALSE(entry().StopLossModified);
        EXPECT_EQ(entry().PLMode, EntryPLModes::TradeManager);
        // The engine leaves the entry alone until the pipeline folds in a new position.
        EXPECT_TRUE(entry().NetSide.isEmpty());
        EXPECT_FALSE(entry().PositionOpen);
    }
}

TEST_F(PLEngineTest, HitLinesQuoteThePositionAndThePrice) {
    w.openPosition(id, QStringLiteral("BUY"), 100, 100);
    armPrices(w, id, 110.5, 95);
    entry().LastBrokerOrderNo = 240117000123;
    setLastPrice(w, scrip, 111);
    pass();
    ASSERT_EQ(w.eventLog.lines.size(), 1u);
    EXPECT_EQ(w.eventLog.lines[0].text,
              "HIT TARGET | BUY Order NIFTY25MARFUT @ 100 | Target: 110.5 @ 100, Order No :240117000123");
    EXPECT_EQ(w.eventLog.lines[0].colour, 0x0000FFu);
    EXPECT_EQ(w.statusBar.texts[1], "HIT TARGET | BUY Order NIFTY25MARFUT @ 100 | Target: 110.5");

    orders.requests.back().Status = QStringLiteral("COMPLETE");  // that exit filled
    w.openPosition(id, QStringLiteral("SELL"), 100, 100);
    armPrices(w, id, 90, 104.25);
    setLastPrice(w, scrip, 104.3);
    pass();
    EXPECT_EQ(
        w.eventLog.lines.back().text,
        "HIT STOPLOSS | SELL Order NIFTY25MARFUT @ 100 | Stoploss: 104.25 @ 100, Order No :240117000123");
}

TEST_F(PLEngineTest, OnlyRobotEntriesWithAnOpenPositionTakePart) {
    w.openPosition(id, QStringLiteral("BUY"), 100, 100);
    armPrices(w, id, 110, 95);
    setLastPrice(w, scrip, 120);
    entry().RobotTradeOn = false;
    pass();
    entry().RobotTradeOn = true;
    entry().PositionOpen = false;
    pass();
    entry().PositionOpen = true;
    entry().NetSide = QStringLiteral("buy");
    pass();
    EXPECT_TRUE(orders.requests.empty());
}

// A BUY of four lots (lot 25) at 100 with a target of 110: at level 50 the trigger is 105, and
// it follows the target when the stages move it.
TEST_F(PLEngineTest, PartialBookingAtAFractionOfTheWayToTheTarget) {
    w.robot.PartialBookingOn = true;
    struct Case {
        std::int32_t level;
        std::int32_t netQty;
        double target;
        double last;
        bool books;
    };
    const Case cases[] = {
        {50, 100, 110, 104.95, false}, {50, 100, 110, 105, true},   {10, 100, 110, 109, false},
        {11, 100, 110, 101.1, true},   {50, 25, 110, 109, false},   {50, 50, 110, 105, true},
        {50, 100, 115, 107.45, false}, {50, 100, 115, 107.5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " qty " << c.netQty << " last " << c.last);
        orders.requests.clear();
        w.openPosition(id, QStringLiteral("BUY"), c.netQty, 100);
        armPrices(w, id, 200, 80);
        entry().TargetPrice = c.target;
        entry().PartialBookingLvl = c.level;
        entry().PartialBooked = false;
        setLastPrice(w, scrip, c.last);
        pass();
        if (!c.books) {
            EXPECT_TRUE(orders.requests.empty());
            continue;
        }
        ASSERT_EQ(orders.requests.size(), 1u);
        EXPECT_EQ(orders.requests[0].Kind, OrderKinds::PartialExit);
        EXPECT_EQ(orders.requests[0].Side, "SELL");
        EXPECT_EQ(entry().NetSide, "BUY");  // a partial exit leaves the position managed
        EXPECT_TRUE(entry().PositionOpen);
    }
    EXPECT_EQ(w.statusBar.texts[1],
              "PARTIAL-[BUY] Target reached 50% in NIFTY25MARFUT, Partial booking initialized @ 107.5");
}

TEST_F(PLEngineTest, OnePartialBookingPerPositionAtFullSize) {
    w.robot.PartialBookingOn = true;
    w.openPosition(id, QStringLiteral("BUY"), 100, 100);
    armPrices(w, id, 110, 95);
    entry().PartialBookingLvl = 50;
    setLastPrice(w, scrip, 106);
    pass();
    ASSERT_EQ(orders.requests.size(), 1u);
    EXPECT_TRUE(entry().PartialBooked);

    orders.PendingOrderExecute(PendingModes::Paper);  // two lots booked, two remain
    EXPECT_EQ(entry().NetQty, 50);
    entry().TargetModified = true;
    pass();
    EXPECT_EQ(orders.requests.size(), 1u);

    // Back at full size (an average order filled) the position may be booked again.
    w.openPosition(id, QStringLiteral("BUY"), 100, 100);
    pass();
    EXPECT_EQ(orders.live(scrip, OrderKinds::PartialExit), 2);
}

TEST_F(PLEngineTest, ScripProfitAndRiskLimitsCloseAndStopTheScrip) {
    w.robot.StockProfitOn = true;
    w.robot.StockRiskOn = true;
    w.robot.StockRiskAmount = 800;
    struct Case {
        const char* name;
        std::int32_t profitLimit;
        std::int32_t risk;
        std::int32_t booked;
        std::int32_t mtom;
        std::int32_t stopCode;  // 0: no exit
        const char* notice;
    };
    const Case cases[] = {
        {"within both", 1000, 800, 200, 300, 0, nullptr},
        {"profit past the limit", 1000, 800, 600, 401, StopCodes::TargetHitLimit,
         "NET PROFIT/STOCK amount reached in NIFTY25MARFUT @ 1000"},
        {"loss past the risk", 1000, 800, -500, -301, StopCodes::StopLossHitLimit,
         "NET RISK/STOCK amount reached in NIFTY25MARFUT @ 800"},
        {"below a profit floor", 1000, -500, 0, 499, StopCodes::StopLossHitLimit,
         "TRAILING NET RISK/STOCK amount reached in NIFTY25MARFUT @ -500"},
        {"a risk of 0 closes at any loss", 0, 0, 0, -1, StopCodes::StopLossHitLimit,
         "TRAILING NET RISK/STOCK amount reached in NIFTY25MARFUT @ 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orders.requests.clear();
        w.openPosition(id, QStringLiteral("BUY"), 100, 100);
        entry().TradingStopped = false;
        entry().StopCode = StopCodes::None;
        entry().StockProfitAmount = c.profitLimit;
        entry().StockRiskAmount = c.risk;
        entry().BookedPL = c.booked;
        entry().MtoM = c.mtom;
        setLastPrice(w, scrip, 100);
        pass();
        if (c.stopCode == 0) {
            EXPECT_TRUE(orders.requests.empty());
            continue;
        }
        ASSERT_EQ(orders.requests.size(), 1u);
        EXPECT_EQ(orders.requests[0].Kind, OrderKinds::Exit);
        EXPECT_TRUE(entry().TradingStopped);
        EXPECT_EQ(entry().StopCode, c.stopCode);
        EXPECT_EQ(entry().ExitCause, ExitCauses::NoneYet);
        EXPECT_EQ(w.statusBar.texts[1], c.notice);
        EXPECT_EQ(w.eventLog.lines.back().text, "STOPPED TRADING in NIFTY25MARFUT - Stopped successfully.");
    }

    // With tax on the figures are the net ones.
    orders.requests.clear();
    w.robot.NetTaxOn = true;
    w.openPosition(id, QStringLiteral("BUY"), 100, 100);
    entry().TradingStopped = false;
    entry().StockRiskAmount = 800;
    entry().BookedPL = 0;
    entry().MtoM = 0;
    entry().BookedNetPL = -700;
    entry().NetMtoM = -101;
    pass();
    EXPECT_EQ(orders.requests.size(), 1u);
}

// Beside the broker's trades a scrip's own limits read the trips of the place its position is held
// in: a paper loss is no loss at the broker, nor a paper profit a cushion there. The day's trips
// come as the order pipeline's realised rows (a broker trip, a paper trip of the same scrip), each
// charged 40; the position's mark is -40 net of its charges. Profit and risk limits of 1000.
TEST_F(PLEngineTest, AScripsLimitsReadTheTripsOfThePlaceItsPositionIsHeldIn) {
    enum Held { AtTheBroker, OnPaperBesideTheBroker, OnAPaperDay };
    struct Case {
        const char* name;
        Held held;
        std::int32_t brokerTrips;  // P/L of the broker's trip of the day (0: none)
        std::int32_t paperTrips;   // of the paper trip (0: none)
        std::int32_t mark;
        std::int32_t stopCode;  // 0: no exit
    };
    const Case cases[] = {
        {"a paper loss never stops the live scrip", AtTheBroker, 0, -900, -200, 0},
        {"a paper profit never holds back the live risk", AtTheBroker, 0, 900, -1100, StopCodes::StopLossHitLimit},
        {"a paper profit never lifts the live scrip to its profit", AtTheBroker, 0, 900, 200, 0},
        {"the broker's trips count for a position at the broker", AtTheBroker, -900, 900, -200,
         StopCodes::StopLossHitLimit},
        {"the paper trips count for a paper position", OnPaperBesideTheBroker, 900, -900, -200,
         StopCodes::StopLossHitLimit},
        {"the broker's trips are none of a paper position's", OnPaperBesideTheBroker, -900, 0, -200, 0},
        // With nothing made for the broker all day, every trip is the paper day's own.
        {"a paper day counts its trips", OnAPaperDay, -900, 0, -200, StopCodes::StopLossHitLimit},
    };
    w.robot.StockProfitOn = true;
    w.robot.StockRiskOn = true;
    w.robot.StockRiskAmount = 1000;
    w.taxTable[2].Scheme = TaxScheme::Order;
    w.taxTable[2].Brokerage = 20;  // two requests a trip
    const auto trip = [&](std::int32_t pl, bool paper) {
        MdlTradeManager::RealisedRow row;
        row.HasRequest = true;
        row.ScripID = scrip;
        row.BuyQty = 100;
        row.BuyAvgPrice = 100;
        row.SellQty = 100;
        row.SellAvgPrice = 100 + pl / 100.0;
        row.RequestCount = 2;
        row.Paper = paper;
        row.Exchange = entry().Exchange;
        row.InstName = entry().InstName;
        row.ExpiryDate = entry().Expiry;
        row.LotSize = 25;
        row.LotMultiplier = 1;
        return row;
    };
    for (const bool netTax : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (netTax ? ", net of charges" : ", gross"));
            w.robot.NetTaxOn = netTax;
            const bool besideLive = c.held != OnAPaperDay;
            w.state.TradingState = besideLive ? TradingStates::Live : TradingStates::Paper;
            w.state.TradeServiceOn = besideLive;
            w.state.BrokerAccountActive = besideLive ? 1 : 0;
            std::vector<MdlTradeManager::RealisedRow> rows;
            if (c.brokerTrips != 0) rows.push_back(trip(c.brokerTrips, false));
            if (c.paperTrips != 0) rows.push_back(trip(c.paperTrips, true));
            MdlTradeManager::GetFixedNetPLDetails(w.services, rows);
            orders.requests.clear();
            w.openPosition(id, QStringLiteral("BUY"), 100, 100);
            entry().PositionAtBroker = c.held == AtTheBroker;
            entry().TradingStopped = false;
            entry().StopCode = StopCodes::None;
            entry().StockProfitAmount = 1000;
            entry().StockRiskAmount = 1000;
            entry().MtoM = c.mark;
            entry().NetMtoM = c.mark - 40;
            setLastPrice(w, scrip, 100);
            pass();
            if (c.stopCode == 0) {
                EXPECT_TRUE(orders.requests.empty());
                EXPECT_FALSE(entry().TradingStopped);
                EXPECT_TRUE(entry().PositionOpen);
                continue;
            }
            EXPECT_EQ(orders.requests.size(), 1u);
            if (!orders.requests.empty()) {
                EXPECT_EQ(orders.requests[0].Kind, OrderKinds::Exit);
            }
            EXPECT_TRUE(entry().TradingStopped);
            EXPECT_EQ(entry().StopCode, c.stopCode);
        }
    }
    EXPECT_TRUE(w.errorLogText().isEmpty()) << w.errorLogText().toStdString();
}

TEST_F(PLEngineTest, TheTargetCountLimitStopsTheScripAfterTheExit) {
    w.robot.OrderTargetRejected = true;
    w.robot.OrderNoOfTarget = 1;
    w.openPosition(id, QStringLiteral("BUY"), 100, 100);
    armPrices(w, id, 110, 95);
    setLastPrice(w, scrip, 110);
    pass();
    EXPECT_EQ(entry().TargetHits, 0);  // sent, not filled: nothing counted yet
    EXPECT_FALSE(entry().TradingStopped);
    orders.PendingOrderExecute(PendingModes::Paper);
    EXPECT_EQ(entry().TargetHits, 1);  // counted by the exit's fill
    EXPECT_TRUE(entry().TradingStopped);
    EXPECT_EQ(entry().StopCode, StopCodes::TargetHitLimit);
    EXPECT_FALSE(linesWith(w.eventLog, QStringLiteral("TARGET LIMIT REACHED in NIFTY25MARFUT - 1")).empty());
}

TEST_F(PLEngineTest, ARefusedExitLeavesThePositionOpenAndArmed) {
    w.openPosition(id, QStringLiteral("BUY"), 100, 100);
    armPrices(w, id, 110, 95);
    setLastPrice(w, scrip, 94);
    w.robot.OrderStoplossRejected = true;  // stop the scrip at its first stop-loss exit
    orders.refuse = true;
    pass();
    EXPECT_EQ(orders.initiations, 1);
    EXPECT_FALSE(entry().TradingStopped);
    EXPECT_EQ(entry().NetSide, "BUY");
    EXPECT_TRUE(entry().PositionOpen);
    EXPECT_TRUE(entry().StopLossModified);
    EXPECT_TRUE(entry().TargetModified);
    EXPECT_EQ(entry().PLMode, EntryPLModes::Nobody);
    EXPECT_EQ(entry().ExitCause, ExitCauses::NoneYet);

    orders.refuse = false;
    pass();
    EXPECT_EQ(orders.live(scrip, OrderKinds::Exit), 1);
    EXPECT_FALSE(entry().PositionOpen);
    EXPECT_EQ(entry().ExitCause, ExitCauses::StopLossHit);
    EXPECT_FALSE(entry().TradingStopped);  // the count limit stops the scrip on the exit's fill
    orders.PendingOrderExecute(PendingModes::Paper);
    EXPECT_TRUE(entry().TradingStopped);
    EXPECT_EQ(entry().StopCode, StopCodes::StopLossHitLimit);
}

// The trader's exit (or the strategy's) still works at the broker while the price crosses the stop
// loss: a second exit would turn long 100 into short 100 once both fill. The hit waits, armed,
// and acts once that exit has ended without a fill. The exit the engine sends remembers what its
// hit disarmed, for the pipeline to arm it again if that exit ends without a fill too.
TEST_F(PLEngineTest, AHitWhileAnExitWorksSendsNoSecondExit) {
    for (const std::int32_t working : {OrderKinds::Exit, OrderKinds::PartialExit}) {
        SCOPED_TRACE(working);
        orders.requests.clear();
        w.openPosition(id, QStringLiteral("BUY"), 100, 100);
        armPrices(w, id, 110, 95);
        entry().DisarmedByExit = {};
        entry().PLMode = EntryPLModes::Nobody;
        entry().ExitCause = ExitCauses::NoneYet;
        ASSERT_NE(orders.OrderInitiation(scrip, QStringLiteral("SELL"), working, OrderInitiators::Customer), 0);
        setLastPrice(w, scrip, 94);
        pass();
        EXPECT_EQ(orders.requests.size(), 1u);
        EXPECT_TRUE(entry().StopLossModified);
        EXPECT_TRUE(entry().PositionOpen);
        EXPECT_EQ(entry().DisarmedByExit.RequestNo, 0);

        orders.requests[0].Status = QStringLiteral("CANCELED");
        pass();
        ASSERT_EQ(orders.requests.size(), 2u);
        EXPECT_EQ(orders.requests[1].Kind, OrderKinds::Exit);
        EXPECT_EQ(orders.requests[1].Quantity, 100);
        EXPECT_EQ(entry().DisarmedByExit.RequestNo, orders.requests[1].No);
        EXPECT_TRUE(entry().DisarmedByExit.StopLossModified);
        EXPECT_TRUE(entry().DisarmedByExit.TargetModified);
        EXPECT_EQ(entry().DisarmedByExit.PLMode, EntryPLModes::Nobody);
        EXPECT_EQ(entry().DisarmedByExit.ExitCause, ExitCauses::NoneYet);
    }
}

// Once the exchange's market has closed no order fills: a stop loss touched then sends no exit of a
// position the broker holds (the square-off has named it in red), where before the engine sent one
// every few seconds, each cancelled as stale, the last still waiting at the day's end. A paper
// position still closes on paper.
TEST_F(PLEngineTest, AfterTheMarketsCloseNoExitGoesToTheBroker) {
    w.settingsStore.LoadMarketTimes();  // the NSE's close at 15:30
    w.state.BrokerAccountActive = 1;
    w.state.TradingState = TradingStates::Live;
    w.state.TradeServiceOn = true;
    struct Case {
        const char* name;
        int minute;  // of 15:xx
        bool atBroker;
        std::size_t exits;
    };
    const Case cases[] = {
        {"at the broker, past the close", 31, true, 0},
        {"on paper, past the close", 31, false, 1},
        {"at the broker, before the close", 29, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orders.requests.clear();
        w.openPosition(id, QStringLiteral("BUY"), 100, 100);
        entry().PositionAtBroker = c.atBroker;
        armPrices(w, id, 110, 95);
        entry().PLMode = EntryPLModes::Nobody;
        entry().ExitCause = ExitCauses::NoneYet;
        setLastPrice(w, scrip, 94);
        w.setServerTime(15, c.minute, 0);
        pass();
        EXPECT_EQ(orders.requests.size(), c.exits);
    }
}

// Five entries, the third pointing outside the symbol table: the others are handled, the day
// limits still run, and the fault is written once a minute, not once a second.
TEST_F(PLEngineTest, AFaultInOneEntryIsLoggedAndThePassGoesOn) {
    std::vector<std::int32_t> ids{id};
    for (int i = 0; i < 4; ++i) {
        ids.push_back(addRobotEntry(w, w.addSymbol({QStringLiteral("FUT") + QString::number(i)})));
    }
    for (const std::int32_t e : ids) {
        w.openPosition(e, QStringLiteral("BUY"), 50, 100);
        armPrices(w, e, 110, 95);
        setLastPrice(w, w.state.at(e).ScripID, 111);
    }
    w.state.at(ids[2]).ScripID = 999;
    w.robot.NetProfitOn = true;
    w.robot.NetProfitAmount = 100;
    w.state.DayNetPL = 101;

    pass();
    for (const std::size_t k : {0u, 1u, 3u, 4u}) EXPECT_FALSE(w.state.at(ids[k]).PositionOpen) << k;
    EXPECT_TRUE(w.state.at(ids[2]).PositionOpen);
    EXPECT_TRUE(w.state.TradingSystemStopped);
    const QString line = QStringLiteral("P/L calculations>> : Subscript out of range,ErrNo: 9");
    EXPECT_EQ(w.errorLogText().count(line), 1);

    w.clock.advance(std::chrono::seconds(30));
    pass();
    EXPECT_EQ(w.errorLogText().count(line), 1);
    w.clock.advance(std::chrono::seconds(31));
    pass();
    EXPECT_EQ(w.errorLogText().count(line), 2);
}

class DayLimitsTest : public PLEngineTest {
protected:
    DayLimitsTest() {
        w.robot.NetProfitOn = true;
        w.robot.NetProfitAmount = 5000;
        w.robot.NetRiskOn = true;
        w.robot.NetRiskAmount = 3000;
        w.robot.DayTrailRiskAmount = 3000;
        w.openPosition(id, QStringLiteral("BUY"), 100, 100);
        setLastPrice(w, scrip, 100);
        w.state.OpenPositionCounts.Nfo = 1;
        w.setServerTime(11, 30, 0);
        w.clock.setNow(QDateTime(QDate(2026, 1, 5), QTime(11, 30, 0)));
    }
};

TEST_F(DayLimitsTest, TheDayProfitLimitStopsTheTradingSystem) {
    w.state.DayNetPL = 5000;  // equal is not past it
    pass();
    EXPECT_FALSE(w.state.TradingSystemStopped);

    w.state.DayNetPL = 5001;
    pass();
    EXPECT_EQ(orders.squareOffCancels, (std::vector<QString>{"NSE", "NFO", "MCX"}));
    EXPECT_EQ(orders.live(scrip, OrderKinds::Exit), 1);
    EXPECT_TRUE(w.state.SquaredOffFlags.Nfo);
    EXPECT_FALSE(w.state.SquaredOffFlags.Nse);  // no position there
    EXPECT_TRUE(w.state.TradingSystemStopped);
    EXPECT_EQ(w.state.ReconcileCheckTime, 11 * 3600 + 30 * 60 + 2);
    const std::vector<QString> expected{
        "HIT DAY TARGET AMOUNT @ 5000. Day profit hit successfully.",
        "TRADING SYSTEM HAS STOPPED WORKING. Stopped successfully.",
    };
    ASSERT_EQ(w.eventLog.lines.size(), 2u);  // the midnight close time is not announced
    EXPECT_EQ(w.eventLog.lines[0].text, expected[0]);
    EXPECT_EQ(w.eventLog.lines[1].text, expected[1]);

    // While stopped, the day limits are skipped.
    pass();
    EXPECT_EQ(w.eventLog.lines.size(), 2u);
}

TEST_F(DayLimitsTest, TheDayRiskLimitStopsAtTheServerTime) {
    w.state.DayNetPL = -3000;
    pass();
    EXPECT_FALSE(w.state.TradingSystemStopped);
    w.state.DayNetPL = -3001;
    pass();
    EXPECT_TRUE(w.state.TradingSystemStopped);
    EXPECT_EQ(w.eventLog.lines[0].text, "HIT DAY RISK AMOUNT @ -3000. Day risk hit successfully.");
    EXPECT_FALSE(linesWith(w.eventLog, QStringLiteral("current robot trade in NFO. - 11:30:00")).empty());
}

// Day management on: the day's P/L falls from +2500 to +150 after the first stage made the risk a
// floor of 200.
TEST_F(DayLimitsTest, TheDayTrailRiskIsAFloorOnceTheStagesMovedIt) {
    w.robot.DaySLManagementOn = true;
    useStageDefaults(w.robot);
    w.state.DayNetPL = 2500;
    pass();
    EXPECT_EQ(w.robot.DayTrailRiskAmount, -200);
    EXPECT_EQ(w.robot.DayTrailLevel, 1);
    EXPECT_FALSE(w.state.TradingSystemStopped);

    w.state.DayNetPL = 150;
    pass();
    EXPECT_TRUE(w.state.TradingSystemStopped);
    EXPECT_FALSE(
        linesWith(w.eventLog, QStringLiteral("HIT DAY T.RISK AMOUNT @ 200. Day Trail-risk hit successfully."))
            .empty());
}

// The engine's own exit, queued earlier in the same pass, survives the day stop's cancel and is
// not doubled by its square-off.
TEST_F(DayLimitsTest, AnExitQueuedInThePassSurvivesTheDayStop) {
    armPrices(w, id, 110, 95);
    setLastPrice(w, scrip, 110);
    w.state.DayNetPL = 6000;
    pass();
    EXPECT_TRUE(w.state.TradingSystemStopped);
    ASSERT_EQ(orders.requests.size(), 1u);
    EXPECT_EQ(orders.requests[0].Status, "PENDING");
    EXPECT_EQ(orders.requests[0].Kind, OrderKinds::Exit);
}

TEST_F(DayLimitsTest, NoDayRiskWithoutARiskInForce) {
    w.robot.DayTrailRiskAmount = 0;
    w.state.DayNetPL = -10000;
    pass();
    EXPECT_FALSE(w.state.TradingSystemStopped);
    w.robot.NetProfitOn = false;
    w.robot.NetRiskOn = false;
    w.robot.DayTrailRiskAmount = 3000;
    pass();
    EXPECT_FALSE(w.state.TradingSystemStopped);
}

}  // namespace
}  // namespace zentor::test
