#include "platform/DateTime.h"
#include "tests/trademanager/TradeManagerFixture.h"
#include "trademanager/MdlRobotManager.h"
#include "trademanager/MdlTradeManagerLookups.h"
#include "trademanager/OpenPositionEntries.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

class RecordingCharts final : public ChartWindows {
public:
    std::vector<ChartWindowInfo> OpenCharts() override { return charts; }
    void SetChartTag(std::int32_t hwnd, const QString& tag) override { tags[hwnd] = tag; }
    void SetTradeManagerID(std::int32_t hwnd, std::int32_t id) override { ids[hwnd] = id; }
    void PreparePriceBox(std::int32_t hwnd) override { priceBoxes.push_back(hwnd); }
    bool ShowChartPane(std::int32_t) override { return false; }
    QString StockTrend(std::int32_t) override { return {}; }
    void ProcessEvents() override { ++pumps; }

    std::vector<ChartWindowInfo> charts;
    std::map<std::int32_t, QString> tags;
    std::map<std::int32_t, std::int32_t> ids;
    std::vector<std::int32_t> priceBoxes;
    int pumps = 0;
};

class RecordingServiceWindows final : public TradeServiceWindows {
public:
    void EnableRobotTimer() override { calls << QStringLiteral("timer"); }
    void RefreshTradeManagerTab() override { calls << QStringLiteral("refresh"); }
    void EnableStartAll() override { calls << QStringLiteral("startall"); }
    void SetBrokerButton(const QString& tag, std::int32_t image, const QString& toolTip,
                         bool dropDown) override {
        calls << QStringLiteral("button %1 %2 %3 %4").arg(tag).arg(image).arg(toolTip).arg(dropDown);
    }
    void ShowErrorMessage(const QString& text, const QString& title) override {
        calls << QStringLiteral("box ") + title + QStringLiteral(" ") + text;
    }
    QStringList calls;
};

class FakeBroker final : public BrokerSessionView {
public:
    QString BrokerName() const override { return QStringLiteral("ZEBU"); }
    void ClearWebAuthDone() override { webAuthDone = false; }
    bool webAuthDone = true;
};

class RobotManagerTest : public ::testing::Test {
protected:
    std::int32_t symbol(const QString& name, const QString& exchange, std::int32_t lot,
                        std::int32_t mult = 1) {
        SymbolSetup setup{name, exchange};
        setup.lotSize = lot;
        setup.lotMultiplier = mult;
        setup.lastPrice = 123.45;
        return w.addSymbol(setup);
    }
    TradeManagerWorld w;
    RecordingCharts charts;
    RecordingServiceWindows service;
    FakeBroker broker;
    MdlRobotManager manager{w.services, {charts, service, broker}, QStringLiteral("Zentor")};
};

struct QuantityCase {
    const char* exchange;
    std::int32_t lot;
    std::int32_t mult;
    std::int32_t stored;
    std::int32_t expected;
};

TEST_F(RobotManagerTest, QuantityRule) {
    const QuantityCase cases[] = {
        {"NFO", 50, 1, 75, 50},                            // 1.5 lots: one lot instead
        {"MCX", 50, 1, 75, 75},                            // MCX quantities are taken as stored
        {"NFO", 50, 1, 0, 50},                             // nothing stored: one lot
        {"NFO", 50, 1, 150, 150},                          // whole lots
        {"NSE", 1, 1, 7, 7},      {"NFO", 25, 2, 25, 25},  // 2 lots with the multiplier
    };
    for (const QuantityCase& c : cases) {
        const std::int32_t s = symbol(QStringLiteral("Q"), QString::fromLatin1(c.exchange), c.lot, c.mult);
        if (c.stored) w.settingsStore.QtyHistoryValue(QString::fromLatin1(c.exchange), s, 1, c.stored);
        const std::int32_t id = manager.AddScripToTradeManager(s, false);
        ASSERT_GT(id, 0);
        EXPECT_EQ(w.state.at(id).Quantity, c.expected) << c.exchange << " stored " << c.stored;
    }
}

TEST_F(RobotManagerTest, AddSetsUpTheEntryFromMasterHistoryAndSettings) {
    const std::int32_t s = symbol(QStringLiteral("NIFTY25MARFUT"), QStringLiteral("NFO"), 50);
    w.settingsStore.TgtHistoryValue(QStringLiteral("NFO"), s, 1, 300);
    w.robot.IndividualTGTColor = 0x123;
    w.robot.IndividualSLColor = 0x456;
    w.robot.OrderDirections = 2;
    w.robot.OrderQtyIncreaseOn = true;
    w.robot.OrderQtyIncreaseMode = 2;
    w.robot.OrderSLLvl2 = 7;
    w.robot.StockRiskAmount = 900;
    w.robot.OrderNoOfTarget = 4;

    EXPECT_EQ(manager.AddScripToTradeManager(s, false), 1);
    const TradeManagerEntry& e = w.state.at(1);
    EXPECT_TRUE(e.InUse);
    EXPECT_EQ(e.ScripID, s);
    EXPECT_EQ(e.TradingSymbol, QStringLiteral("NIFTY25MARFUT"));
    EXPECT_EQ(e.SymbolApi, QStringLiteral("NIFTY25MARFUT-API"));
    EXPECT_EQ(e.Token, 1000 + s);
    EXPECT_DOUBLE_EQ(e.LTP, 123.45);
    EXPECT_EQ(e.TargetValue, 300);
    EXPECT_EQ(e.TargetColour, 0x123);
    EXPECT_EQ(e.StopLossValue, 0);
    EXPECT_EQ(e.StopLossColour, 0);
    EXPECT_EQ(e.ExitCause, ExitCauses::NoneYet);
    EXPECT_EQ(e.OrderDirections, 2);
    EXPECT_TRUE(e.IncrementOn);
    EXPECT_EQ(e.IncrementType, 2);
    EXPECT_EQ(e.OrderSLLvl2, 7);
    EXPECT_EQ(e.StockRiskAmount, 900);
    EXPECT_EQ(e.TargetStopCount, 4);
    EXPECT_EQ(service.calls, QStringList{QStringLiteral("startall")});

    // The same scrip again, without reuse: refused, nothing changes.
    EXPECT_EQ(manager.AddScripToTradeManager(s, false), 0);
    EXPECT_EQ(w.state.upperBound(), 1);
}

TEST_F(RobotManagerTest, FreedSlotIsTakenAgainAndKeepsWhatAddingLeaves) {
    const std::int32_t a = symbol(QStringLiteral("A"), QStringLiteral("NFO"), 50);
    const std::int32_t b = symbol(QStringLiteral("B"), QStringLiteral("NFO"), 50);
    const std::int32_t c = symbol(QStringLiteral("C"), QStringLiteral("NFO"), 50);
    ASSERT_EQ(manager.AddScripToTradeManager(a, false), 1);
    ASSERT_EQ(manager.AddScripToTradeManager(b, false), 2);
    TradeManagerEntry& e = w.state.at(1);
    e.StopLossPrice = 95;
    e.TargetPrice = 120;
    e.BookedPL = 500;
    e.ChartHwnd = 77;
    e.RobotTradeOn = true;
    // Flat (a position would keep the entry), with what the last position left.
    e.NetPrice = 101.5;
    e.NetSide = QStringLiteral("BUY");
    e.PLMode = 2;

    EXPECT_EQ(manager.DeleteScripIdFromTradeManager(b, 1), 0);  // entry 1 holds another scrip
    EXPECT_EQ(manager.DeleteScripIdFromTradeManager(a, 3), 0);  // beyond the table
    EXPECT_EQ(manager.DeleteScripIdFromTradeManager(a, 1), 1);
    EXPECT_FALSE(e.InUse);
    EXPECT_EQ(e.ScripID, 0);
    EXPECT_EQ(e.StopCode, StopCodes::Freed);
    EXPECT_TRUE(e.TradingStopped);
    EXPECT_EQ(e.OptionType, QStringLiteral("-"));
    EXPECT_EQ(e.StrikePrice, QStringLiteral("0"));
    EXPECT_TRUE(e.TradingSymbol.isEmpty());

    EXPECT_EQ(manager.AddScripToTradeManager(c, false), 1);
    EXPECT_DOUBLE_EQ(e.StopLossPrice, 95);
    EXPECT_DOUBLE_EQ(e.TargetPrice, 120);
    EXPECT_EQ(e.BookedPL, 500);
    EXPECT_EQ(e.ChartHwnd, 77);
    EXPECT_FALSE(e.RobotTradeOn);
    EXPECT_EQ(e.FailedRequestCount, 1);
    EXPECT_EQ(e.NetPrice, 0);
    EXPECT_TRUE(e.NetSide.isEmpty());
    EXPECT_EQ(e.PLMode, 0);
    EXPECT_EQ(e.StopCode, 0);
}

TEST_F(RobotManagerTest, ReuseTakesAFreeSlotOrAppendsWithoutResettingTheOwnersEntry) {
    const std::int32_t a = symbol(QStringLiteral("A"), QStringLiteral("NFO"), 50);
    ASSERT_EQ(manager.AddScripToTradeManager(a, false), 1);
    w.state.at(1).NetQty = 50;
    EXPECT_EQ(manager.AddScripToTradeManager(a, true), 2);
    EXPECT_EQ(w.state.at(1).NetQty, 50);
    w.state.at(2).InUse = false;
    EXPECT_EQ(manager.AddScripToTradeManager(a, true), 2);
    EXPECT_EQ(w.state.upperBound(), 2);
}

TEST_F(RobotManagerTest, AddFailuresAreLoggedAndLeaveTheSlotFree) {
    const std::int32_t noLot = symbol(QStringLiteral("Z"), QStringLiteral("NFO"), 0);
    EXPECT_EQ(manager.AddScripToTradeManager(noLot, false), 0);
    EXPECT_EQ(w.state.upperBound(), 1);  // the appended slot stays
    EXPECT_FALSE(w.state.at(1).InUse);
    EXPECT_EQ(manager.AddScripToTradeManager(99, false), 0);
    EXPECT_EQ(w.state.upperBound(), 1);
    EXPECT_TRUE(w.errorLogText().contains(QStringLiteral("AddScripToTradeManager>> : ")));
}

TEST_F(RobotManagerTest, ChangeRepointsKeepingTheChartBinding) {
    const std::int32_t a = symbol(QStringLiteral("A"), QStringLiteral("NFO"), 50);
    const std::int32_t b = symbol(QStringLiteral("B"), QStringLiteral("MCX"), 10);
    ASSERT_EQ(manager.AddScripToTradeManager(a, false), 1);
    TradeManagerEntry& e = w.state.at(1);
    e.ChartStrategy = QStringLiteral("Swing");
    e.ChartPrvInterval = 5;
    e.NetQty = 50;

    EXPECT_EQ(manager.ChangeScripToTradeManager(a, 1, false), 0);  // its own scrip counts as taken
    EXPECT_EQ(manager.ChangeScripToTradeManager(b, 2, true), 0);   // no such entry
    EXPECT_EQ(manager.ChangeScripToTradeManager(b, 1, false), 1);
    EXPECT_EQ(e.ScripID, b);
    EXPECT_EQ(e.Exchange, QStringLiteral("MCX"));
    EXPECT_EQ(e.Quantity, 10);
    EXPECT_EQ(e.NetQty, 0);
    EXPECT_EQ(e.ChartStrategy, QStringLiteral("Swing"));
    EXPECT_EQ(e.ChartPrvInterval, 5);

    e.InUse = false;
    e.ScripID = 0;
    EXPECT_EQ(manager.ChangeScripToTradeManager(a, 1, true), 0);  // a free slot is refused
}

TEST_F(RobotManagerTest, SwapReplacesOnlyTheScripIdentity) {
    const std::int32_t a = symbol(QStringLiteral("NIFTY 22000 CE"), QStringLiteral("NFO"), 50);
    const std::int32_t b = symbol(QStringLiteral("NIFTY 22100 CE"), QStringLiteral("NFO"), 75, 3);
    ASSERT_EQ(manager.AddScripToTradeManager(a, false), 1);
    TradeManagerEntry& e = w.state.at(1);
    e.Quantity = 100;
    e.NetQty = 50;
    const std::int32_t token = e.Token;

    manager.SwapScripIdFromTradeManager(b, 1, true);
    EXPECT_TRUE(w.state.ScripSwapDone);
    EXPECT_EQ(e.ScripID, b);
    EXPECT_EQ(e.TradingSymbol, QStringLiteral("NIFTY 22100 CE"));
    EXPECT_EQ(e.LotSize, 75);
    EXPECT_EQ(e.LotMultiplier, 1);
    EXPECT_EQ(e.Quantity, 100);
    EXPECT_EQ(e.Token, token);
    EXPECT_EQ(e.NetQty, 50);

    manager.SwapScripIdFromTradeManager(b, 1, false);  // b has an entry in use
    EXPECT_FALSE(w.state.ScripSwapDone);
    manager.SwapScripIdFromTradeManager(a, 0, true);  // element 0 is never an entry
    EXPECT_FALSE(w.state.ScripSwapDone);
    EXPECT_EQ(w.state.at(0).ScripID, 0);
    EXPECT_TRUE(w.errorLogText().contains(QStringLiteral("SwapScripIdFromTradeManager>> : ")));
}

TEST_F(RobotManagerTest, ASwapNeverPutsTwoEntriesOnOneOption) {
    const std::int32_t a = symbol(QStringLiteral("NIFTY 22000 CE"), QStringLiteral("NFO"), 50);
    const std::int32_t b = symbol(QStringLiteral("NIFTY 22100 CE"), QStringLiteral("NFO"), 50);
    ASSERT_EQ(manager.AddScripToTradeManager(a, false), 1);  // a strike-shifting leg
    ASSERT_EQ(manager.AddScripToTradeManager(b, false), 2);  // another chart trades b
    w.state.at(2).NetQty = 50;

    // The strike shift allows a scrip the table holds, yet another owner's option is refused.
    manager.SwapScripIdFromTradeManager(b, 1, true);
    EXPECT_FALSE(w.state.ScripSwapDone);
    EXPECT_EQ(w.state.at(1).ScripID, a);
    EXPECT_EQ(MdlTradeManager::GetTradeManagerIndex(w.state, b), 2);

    // Once that entry is freed, the option may be taken.
    w.state.at(2).InUse = false;
    manager.SwapScripIdFromTradeManager(b, 1, true);
    EXPECT_TRUE(w.state.ScripSwapDone);
    EXPECT_EQ(w.state.at(1).ScripID, b);
}

TEST_F(RobotManagerTest, DeleteUnpairsOrFreesTheOptionSpreadLegs) {
    std::vector<std::int32_t> ids;
    for (int i = 0; i < 4; ++i) {
        ids.push_back(manager.AddScripToTradeManager(
            symbol(QStringLiteral("L%1").arg(i), QStringLiteral("NFO"), 50), false));
    }
    // 1 and 2 are a pair; 3 and 4 are legs of one option-spreads chart.
    TradeManagerEntry& p1 = w.state.at(1);
    TradeManagerEntry& p2 = w.state.at(2);
    p1.PairOn = p2.PairOn = true;
    p1.PairTradeManagerID = 2;
    p2.PairTradeManagerID = 1;
    p1.PairScripID = p2.ScripID;
    p2.PairScripID = p1.ScripID;
    for (std::int32_t id : {3, 4}) {
        w.state.at(id).ChartHwnd = 500;
        w.state.at(id).ChartStrategyID = 20;
        w.state.at(id).PairOn = true;
    }
    w.state.at(1).ChartHwnd = 500;  // same window, another strategy: stays

    EXPECT_EQ(manager.DeleteScripIdFromTradeManager(p1.ScripID, 1), 1);
    EXPECT_FALSE(p2.PairOn);
    EXPECT_EQ(p2.PairTradeManagerID, 0);
    EXPECT_EQ(p2.PairScripID, 0);
    EXPECT_TRUE(p2.InUse);

    const std::int32_t token4 = w.state.at(4).Token;
    EXPECT_EQ(manager.DeleteScripIdFromTradeManager(w.state.at(3).ScripID, 3), 1);
    const TradeManagerEntry& leg = w.state.at(4);
    EXPECT_FALSE(leg.InUse);
    EXPECT_EQ(leg.StopCode, StopCodes::Freed);
    EXPECT_EQ(leg.ScripName, QStringLiteral("-"));
    EXPECT_EQ(leg.Token, token4);  // trading symbol and token stay on the other legs
    EXPECT_TRUE(leg.PairOn);       // pairing is not undone for option-spread legs
    EXPECT_TRUE(w.state.at(2).InUse);
}

TEST_F(RobotManagerTest, DeleteOfAPairWithoutPartnerNeverWritesElementZero) {
    const std::int32_t a = symbol(QStringLiteral("A"), QStringLiteral("NFO"), 50);
    ASSERT_EQ(manager.AddScripToTradeManager(a, false), 1);
    w.state.at(1).PairOn = true;  // partner id 0
    EXPECT_EQ(manager.DeleteScripIdFromTradeManager(a, 1), 1);
    EXPECT_FALSE(w.state.at(0).PairOn);
    EXPECT_EQ(manager.DeleteScripIdFromTradeManager(0, 0), 0);
    EXPECT_FALSE(w.state.at(0).TradingStopped);
}

// A chart closed while its entry holds a position leaves the entry whole: scrip, exchange, target,
// stop loss and robot stay, so the square-off and the exits find it; a flat entry goes at once. A
// chart of the scrip opened before the position is flat takes the entry back; once flat, the robot
// timer's freeing lets it go as the close would have. An option-spreads leg with a position is kept
// the same way while its flat fellow legs go.
TEST_F(RobotManagerTest, AClosedChartLeavesAnEntryHoldingAPositionWholeUntilItIsFlat) {
    std::vector<std::int32_t> scrips;
    for (int i = 0; i < 4; ++i) {
        scrips.push_back(symbol(QStringLiteral("S%1").arg(i), QStringLiteral("NFO"), 50));
        ASSERT_EQ(manager.AddScripToTradeManager(scrips.back(), false), i + 1);
        TradeManagerEntry& e = w.state.at(i + 1);
        e.ChartHwnd = 700 + i;
        e.RobotTradeOn = true;
    }
    const auto holdPosition = [](TradeManagerEntry& e) {
        e.NetQty = 50;
        e.NetSide = QStringLiteral("BUY");
        e.PositionOpen = true;
        e.TargetPrice = 130;
        e.StopLossPrice = 110;
    };
    holdPosition(w.state.at(1));
    // 3 and 4 are the legs of one option-spreads chart; 4 holds a position.
    for (std::int32_t id : {3, 4}) {
        w.state.at(id).ChartHwnd = 900;
        w.state.at(id).ChartStrategyID = 20;
    }
    holdPosition(w.state.at(4));

    EXPECT_EQ(manager.DeleteScripIdFromTradeManager(scrips[0], 1), 0);
    EXPECT_EQ(manager.DeleteScripIdFromTradeManager(scrips[1], 2), 1);
    EXPECT_EQ(manager.DeleteScripIdFromTradeManager(scrips[2], 3), 1);

    const TradeManagerEntry& held = w.state.at(1);
    EXPECT_TRUE(held.InUse);
    EXPECT_EQ(held.ScripID, scrips[0]);
    EXPECT_EQ(held.Exchange, QStringLiteral("NFO"));
    EXPECT_FALSE(held.TradingSymbol.isEmpty());
    EXPECT_EQ(held.Quantity, 50);
    EXPECT_EQ(held.TargetPrice, 130);
    EXPECT_EQ(held.StopLossPrice, 110);
    EXPECT_TRUE(held.RobotTradeOn);
    EXPECT_EQ(held.ChartlessHold, ChartlessHolds::UntilFlat);
    EXPECT_EQ(held.ChartStrategy, QStringLiteral("Robotic")) << "no strategy of the closed chart manages it";
    EXPECT_EQ(MdlTradeManager::GetTradeManagerIndex(w.state, scrips[0]), 1);
    EXPECT_FALSE(w.state.at(2).InUse);
    EXPECT_EQ(w.state.at(2).StopCode, StopCodes::Freed);
    EXPECT_TRUE(w.state.at(4).InUse);  // the leg with a position
    EXPECT_EQ(w.state.at(4).ChartlessHold, ChartlessHolds::UntilFlat);
    EXPECT_EQ(w.state.at(4).Quantity, 50);

    // Still held while open; a chart of the scrip takes it back once.
    FreeFlatChartlessEntries(w.state);
    EXPECT_TRUE(w.state.at(1).InUse);
    EXPECT_EQ(manager.TakeBackChartlessEntry(scrips[0]), 1);
    EXPECT_EQ(manager.TakeBackChartlessEntry(scrips[0]), 0);
    EXPECT_EQ(w.state.at(1).ChartlessHold, ChartlessHolds::None);

    // Closed again, then flat: freed as the close frees a flat entry.
    EXPECT_EQ(manager.DeleteScripIdFromTradeManager(scrips[0], 1), 0);
    for (std::int32_t id : {1, 4}) {
        TradeManagerEntry& e = w.state.at(id);
        e.NetQty = 0;
        e.NetSide.clear();
        e.PositionOpen = false;
    }
    FreeFlatChartlessEntries(w.state);
    for (std::int32_t id : {1, 4}) {
        const TradeManagerEntry& e = w.state.at(id);
        EXPECT_FALSE(e.InUse) << id;
        EXPECT_EQ(e.StopCode, StopCodes::Freed) << id;
        EXPECT_TRUE(e.Exchange.isEmpty()) << id;
        EXPECT_EQ(e.ChartlessHold, ChartlessHolds::None) << id;
    }
}

// A flat entry whose opening order still works at the broker is held like one with a position,
// by a chart's close and by the close of all charts: the order may fill at any time, and its fill
// needs the entry. Freed once flat with nothing working.
// What the close of a chart tells of its entry's position: where it stays open, that no strategy
// manages it, and what still guards it: only the guards it has (an armed target or stop loss, the
// scrip's own profit or loss limit of the trading settings) while its robot runs, else that it is
// unguarded until the trader exits it or the square-off comes; nothing for an entry that holds nothing.
TEST(WhatAChartsCloseSays, WhereThePositionStaysAndWhatStillGuardsIt) {
    const struct {
        const char* what;
        std::int32_t netQty;
        const char* side;
        bool atBroker, robot;
        std::int32_t working;
        double target, stopLoss;        // armed when above 0
        bool scripLossLimit;            // the trading settings' loss limit of a scrip
        std::vector<const char*> says;  // empty: nothing is said
        bool unguarded;
    } cases[] = {
        {"flat", 0, "", false, true, 0, 0, 0, false, {}, false},
        {"a short at the broker, robot on, target and stop loss armed",
         50,
         "SELL",
         true,
         true,
         0,
         22200,
         22400.5,
         false,
         {"The position SELL 50 NIFTY26DECFUT stays open at the broker: no strategy manages it",
          ". Its target at 22200 and its stop loss at 22400.5 still work while its robot runs; exit it from "
          "the "
          "trade manager, or the square-off closes it."},
         false},
        {"a short on paper, robot on, nothing armed",
         50,
         "SELL",
         false,
         true,
         0,
         0,
         0,
         false,
         {"The position SELL 50 NIFTY26DECFUT stays open on paper: no strategy manages it once the chart is "
          "closed. It has no target and no stop loss: it is unguarded until you exit it from the trade "
          "manager "
          "or the square-off closes it."},
         true},
        {"a long on paper, robot on, a stop loss only",
         25,
         "BUY",
         false,
         true,
         0,
         0,
         22150.05,
         false,
         {". Its stop loss at 22150.05 still works while its robot runs;"},
         false},
        {"a long on paper, robot on, nothing armed but the scrip's loss limit",
         25,
         "BUY",
         false,
         true,
         0,
         0,
         0,
         true,
         {". The scrip's loss limit still works while its robot runs;"},
         false},
        {"a long on paper, robot off, target armed",
         25,
         "BUY",
         false,
         false,
         0,
         22500,
         0,
         true,
         {"The position BUY 25 NIFTY26DECFUT stays open on paper",
          ", and its robot is stopped: it is unguarded until "
          "you exit it from the trade manager or the square-off closes it."},
         true},
        {"flat with an order working",
         0,
         "",
         false,
         true,
         1,
         0,
         0,
         false,
         {"What the working order of NIFTY26DECFUT fills stays open: no strategy manages it once the chart "
          "is "
          "closed. Exit it from the trade manager, or the square-off closes it."},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TradeManagerEntry e;
        e.TradingSymbol = QStringLiteral("NIFTY26DECFUT");
        e.NetQty = c.netQty;
        e.NetSide = QLatin1String(c.side);
        e.PositionOpen = c.netQty > 0;
        e.PositionAtBroker = c.atBroker;
        e.RobotTradeOn = c.robot;
        e.WorkingOrders = c.working;
        e.TargetModified = c.target > 0;
        e.TargetPrice = c.target;
        e.StopLossModified = c.stopLoss > 0;
        e.StopLossPrice = c.stopLoss;
        // A price left from a position before, disarmed, is no guard.
        if (c.target == 0) e.TargetPrice = 22000;
        RobotSettings settings;
        settings.StockRiskOn = c.scripLossLimit;
        const QString said = LeftWithoutStrategy(e, &settings);
        EXPECT_EQ(said.isEmpty(), c.says.empty()) << said.toStdString();
        if (!said.isEmpty()) {
            EXPECT_TRUE(said.startsWith(QStringLiteral("\n\n")));
        }
        for (const char* part : c.says) {
            EXPECT_TRUE(said.contains(QLatin1String(part))) << said.toStdString();
        }
        EXPECT_EQ(said.contains(QStringLiteral("unguarded")), c.unguarded) << said.toStdString();
        EXPECT_EQ(said.contains(QStringLiteral("22000")), false) << said.toStdString();
    }
}

TEST_F(RobotManagerTest, AnEntryWithAWorkingOrderIsHeldLikeAPositionUntilFlatWithNothingWorking) {
    std::vector<std::int32_t> scrips;
    for (int i = 0; i < 3; ++i) {
        scrips.push_back(symbol(QStringLiteral("W%1").arg(i), QStringLiteral("NFO"), 50));
        ASSERT_EQ(manager.AddScripToTradeManager(scrips.back(), false), i + 1);
        w.state.at(i + 1).ChartHwnd = 800 + i;
        w.state.at(i + 1).RobotTradeOn = true;
    }
    w.state.at(1).WorkingOrders = 1;
    w.state.at(3).WorkingOrders = 1;

    EXPECT_EQ(manager.DeleteScripIdFromTradeManager(scrips[0], 1), 0);
    EXPECT_EQ(manager.DeleteScripIdFromTradeManager(scrips[1], 2), 1);
    EXPECT_TRUE(w.state.at(1).InUse);
    EXPECT_EQ(w.state.at(1).ChartlessHold, ChartlessHolds::UntilFlat);
    EXPECT_EQ(MdlTradeManager::GetTradeManagerIndex(w.state, scrips[0]), 1);
    EXPECT_FALSE(w.state.at(2).InUse);

    // The close of all charts keeps it too, under its number.
    DropEntriesWithoutOpenPositions(w.state);
    ASSERT_EQ(w.state.upperBound(), 3);
    EXPECT_EQ(w.state.at(3).ScripID, scrips[2]);
    EXPECT_EQ(w.state.at(1).ScripID, scrips[0]);

    FreeFlatChartlessEntries(w.state);
    EXPECT_TRUE(w.state.at(1).InUse);
    w.state.at(1).WorkingOrders = 0;  // the broker cancelled it, nothing filled
    FreeFlatChartlessEntries(w.state);
    EXPECT_FALSE(w.state.at(1).InUse);
    EXPECT_EQ(w.state.at(1).StopCode, StopCodes::Freed);
}

// Between the begin and the end of a workspace's chart reopen, a closed chart's entry waits as it
// is, flat or not; at the end the entries of scrips that were not reopened go as with a close.
TEST_F(RobotManagerTest, AWorkspaceReopenKeepsTheEntriesOfTheChartsItReopens) {
    std::vector<std::int32_t> scrips;
    for (int i = 0; i < 4; ++i) {
        scrips.push_back(symbol(QStringLiteral("W%1").arg(i), QStringLiteral("NFO"), 50));
        ASSERT_EQ(manager.AddScripToTradeManager(scrips.back(), false), i + 1);
        w.state.at(i + 1).RobotTradeOn = true;
        w.state.at(i + 1).TrendText = QStringLiteral("BUY");
    }
    // 1 and 3 hold positions; 1 and 2 are reopened.
    for (std::int32_t id : {1, 3}) {
        w.state.at(id).NetQty = 50;
        w.state.at(id).NetSide = QStringLiteral("SELL");
        w.state.at(id).PositionOpen = true;
    }

    manager.BeginChartReopen();
    for (std::int32_t id = 1; id <= 4; ++id)
        EXPECT_EQ(manager.DeleteScripIdFromTradeManager(scrips[static_cast<std::size_t>(id - 1)], id), 0);
    for (std::int32_t id = 1; id <= 4; ++id) {
        EXPECT_TRUE(w.state.at(id).InUse) << id;
        EXPECT_TRUE(w.state.at(id).RobotTradeOn) << id;
        EXPECT_EQ(w.state.at(id).ChartlessHold, ChartlessHolds::UntilReopened) << id;
    }
    manager.EndChartReopen({scrips[0], scrips[1]});

    for (std::int32_t id : {1, 2}) {
        const TradeManagerEntry& e = w.state.at(id);
        EXPECT_TRUE(e.InUse) << id;
        EXPECT_TRUE(e.RobotTradeOn) << id;
        EXPECT_EQ(e.TrendText, QStringLiteral("BUY")) << id;
        EXPECT_EQ(manager.TakeBackChartlessEntry(e.ScripID), id);
    }
    EXPECT_EQ(w.state.at(1).NetQty, 50);
    EXPECT_EQ(w.state.at(3).ChartlessHold, ChartlessHolds::UntilFlat);  // not reopened, open
    EXPECT_TRUE(w.state.at(3).InUse);
    EXPECT_FALSE(w.state.at(4).InUse);  // not reopened, flat
    // Outside a reopen a close frees a flat entry again.
    EXPECT_EQ(manager.DeleteScripIdFromTradeManager(scrips[1], 2), 1);
}

TEST_F(RobotManagerTest, AttachBindsEveryChartThatShowsAScrip) {
    const std::int32_t a = symbol(QStringLiteral("A"), QStringLiteral("NFO"), 50);
    const std::int32_t b = symbol(QStringLiteral("B"), QStringLiteral("NFO"), 50);
    const std::int32_t c = symbol(QStringLiteral("C"), QStringLiteral("NFO"), 50);
    ASSERT_EQ(manager.AddScripToTradeManager(c, false), 1);
    charts.charts = {
        {101, QString::number(a), QString::number(a), QStringLiteral("Swing"), QStringLiteral("7"), 15, 1},
        {102, QString(), QString(), QString(), QString(), 0, 0},                     // no scrip
        {103, QString::number(b), QStringLiteral("0"), QString(), QString(), 0, 0},  // shows nothing
        {104, QString::number(c), QString::number(c), QString(), QString(), 0, 0},   // has an entry
        {105, QString::number(b) + QStringLiteral(".4"), QString::number(b), QStringLiteral("Spread"),
         QStringLiteral("20"), 5, 2},
    };
    manager.AttachChartsToTradeManager();

    EXPECT_EQ(charts.tags, (std::map<std::int32_t, QString>{{102, QStringLiteral("0")}}));
    EXPECT_EQ(charts.ids, (std::map<std::int32_t, std::int32_t>{{101, 2}, {105, 3}}));
    EXPECT_EQ(charts.priceBoxes, (std::vector<std::int32_t>{101, 105}));
    EXPECT_EQ(charts.pumps, 5);
    const TradeManagerEntry& e = w.state.at(2);
    EXPECT_EQ(e.ChartHwnd, 101);
    EXPECT_EQ(e.ChartStrategy, QStringLiteral("Swing"));
    EXPECT_EQ(e.ChartStrategyID, 7);
    EXPECT_EQ(e.ChartPrvInterval, 15);
    EXPECT_EQ(e.PLMode, 1);
    EXPECT_EQ(e.PrevPLMode, 1);
    EXPECT_EQ(w.state.at(3).ChartStrategyID, 20);
    EXPECT_EQ(w.state.TradeManagerSlotCount, 3);
    EXPECT_EQ(w.statusBar.texts[7], QStringLiteral("3"));
}

TEST_F(RobotManagerTest, TradeServiceStartAndStop) {
    w.state.SquaredOffFlags.Nfo = true;
    w.state.TradeManagerSlotCount = 4;
    manager.SetTradeServiceState(1);
    EXPECT_TRUE(w.state.TradeServiceOn);
    EXPECT_EQ(w.state.TradingState, TradingStates::Live);
    EXPECT_FALSE(w.state.SquaredOffFlags.Nfo);
    EXPECT_EQ(service.calls, (QStringList{QStringLiteral("timer"), QStringLiteral("refresh"),
                                          QStringLiteral("button disconnect 5 ZEBU Account Connected 0")}));
    EXPECT_EQ(w.statusBar.states[13].state, 1);
    EXPECT_EQ(w.statusBar.tips[13], QStringLiteral("ZEBU Account Connected"));
    EXPECT_EQ(w.statusBar.texts[1], QStringLiteral("Zentor trade service was started successfully."));
    ASSERT_EQ(w.eventLog.lines.size(), 2u);
    EXPECT_EQ(w.eventLog.lines[0].colour, 65280u);

    service.calls.clear();
    w.eventLog.lines.clear();
    w.state.BrokerConnected = true;
    // A position the broker holds, and one filled on paper before the connect.
    for (const bool atBroker : {true, false}) {
        TradeManagerEntry& e = w.state.at(w.addEntry(w.addSymbol(
            {atBroker ? QStringLiteral("NIFTY26DECFUT") : QStringLiteral("SBIN"), QStringLiteral("NFO"),
             QStringLiteral("FUTIDX"), 50})));
        e.NetSide = QStringLiteral("BUY");
        e.BookSide = e.NetSide;
        e.NetQty = 50;
        e.NetPrice = 22276.95;
        e.PositionOpen = true;
        e.PositionAtBroker = atBroker;
    }
    manager.SetTradeServiceState(2);
    EXPECT_FALSE(w.state.TradeServiceOn);
    EXPECT_FALSE(w.state.BrokerConnected);
    EXPECT_FALSE(broker.webAuthDone);
    EXPECT_EQ(w.state.TradingState, TradingStates::Paper);
    EXPECT_EQ(w.statusBar.texts[7], QStringLiteral("4"));
    // Paper trading again: the trading-server panel says orders fill without the broker.
    EXPECT_EQ(w.statusBar.states[13].state, 14);
    EXPECT_EQ(w.statusBar.tips[13],
              QStringLiteral("ZEBU Account Disconnected: paper trading, orders fill without a broker"));
    EXPECT_EQ(w.statusBar.texts[1], QStringLiteral("ZEBU Account Disconnected..."));
    EXPECT_EQ(service.calls,
              (QStringList{QStringLiteral("refresh"),
                           QStringLiteral("button connect 4 ZEBU Account Disconnected: paper trading, orders "
                                          "fill without a broker 1"),
                           QStringLiteral("box Zentor Zentor trade service has been stopped. \r\nNo further "
                                          "orders will be executed.")}));
    ASSERT_EQ(w.eventLog.lines.size(), 3u);
    EXPECT_EQ(w.eventLog.lines[0].text, QStringLiteral("ZEBU account service has been stopped."));
    EXPECT_EQ(w.eventLog.lines[1].colour, 255u);
    // The positions left at the broker, which no order touches until the next connect.
    EXPECT_EQ(w.eventLog.lines[2].text,
              QStringLiteral("Position left open at the broker: BUY NIFTY26DECFUT 50 @ 22276.95. No order is "
                             "placed for it until the account is connected again; close it with the broker "
                             "if needed."));
    EXPECT_EQ(w.eventLog.lines[2].colour, 255u);

    service.calls.clear();
    manager.SetTradeServiceState(3);
    EXPECT_TRUE(service.calls.isEmpty());
    EXPECT_EQ(w.state.TradingState, TradingStates::Paper);
}

dt::OleDate at(int h, int m, int s = 0) { return *dt::fromParts(1899, 12, 30, h, m, s); }

struct WindowCase {
    int startOn, stopNewOn, start2On, stopOn;
    const char* exchange;
    int h, m, s;
    bool trading;
    bool stopNew;
};

// The trading times of the window cases: NSE stops new orders at 10:15 and starts again at 13:30;
// MCX's second start opens its evening.
void setTradingTimes(RobotSettings& r) {
    r.NseStartTime = at(9, 15);
    r.NseStopNewOrderTime = at(10, 15);
    r.NseStart2Time = at(13, 30);
    r.NseStopTime = at(15, 15);
    r.McxStartTime = at(9, 0);
    r.McxStopNewOrderTime = at(23, 0);
    r.McxStart2Time = at(18, 0);
    r.McxStopTime = at(23, 0);
}

// The four switches of the trading times, in the settings' order.
void setTimeSwitches(RobotSettings& r, int startOn, int stopNewOn, int start2On, int stopOn) {
    r.StartTimeOn = startOn;
    r.StopNewOrderOn = stopNewOn;
    r.Start2TimeOn = start2On;
    r.StopTimeOn = stopOn;
}

TEST_F(RobotManagerTest, TradingWindows) {
    setTradingTimes(w.robot);
    const WindowCase cases[] = {
        {1, 0, 0, 1, "NFO", 9, 14, 59, false, false}, {1, 0, 0, 1, "NFO", 9, 15, 0, true, false},
        {1, 0, 0, 1, "NFO", 15, 15, 0, true, false},  {1, 0, 0, 1, "NFO", 15, 15, 1, false, false},
        {1, 1, 0, 1, "NSE", 10, 14, 59, true, false}, {1, 1, 0, 1, "NSE", 10, 15, 0, true, true},
        {1, 1, 0, 1, "NSE", 23, 59, 59, false, true}, {1, 1, 1, 1, "NSE", 13, 30, 0, true, true},
        {1, 1, 1, 1, "NSE", 13, 30, 1, true, false},  {0, 0, 1, 1, "MCX", 17, 59, 59, false, false},
        {0, 0, 1, 1, "MCX", 18, 0, 0, true, false},   {0, 0, 1, 1, "MCX", 23, 0, 0, true, false},
        {0, 0, 0, 1, "NSE", 12, 0, 0, false, false},  {1, 0, 0, 0, "NSE", 23, 0, 0, true, false},
        {1, 1, 0, 1, "BSE", 12, 0, 0, false, false},
    };
    for (const WindowCase& c : cases) {
        setTimeSwitches(w.robot, c.startOn, c.stopNewOn, c.start2On, c.stopOn);
        w.setServerTime(c.h, c.m, c.s);
        const QString ex = QString::fromLatin1(c.exchange);
        EXPECT_EQ(manager.IsTradingTime(ex), c.trading)
            << c.exchange << " " << c.h << ":" << c.m << ":" << c.s;
        EXPECT_EQ(manager.IsStopNewOrderTime(ex), c.stopNew)
            << c.exchange << " " << c.h << ":" << c.m << ":" << c.s;
    }
}

// The robot's times are read on the program's clock, as the square-off reads them, not on the
// server clock's copy of it, which the clock timer makes once a tick: with the last tick before the
// stop time and the clock past it, no entry is taken after the square-off has begun.
TEST_F(RobotManagerTest, TradingWindowsAreReadOnTheProgramsClockNotOnTheLastTick) {
    setTradingTimes(w.robot);
    setTimeSwitches(w.robot, 1, 1, 0, 1);
    w.setServerTime(15, 14, 55);
    w.clock.setNow(QDateTime(w.clock.now().date(), QTime(15, 15, 5)));  // no tick since
    EXPECT_FALSE(manager.IsTradingTime(QStringLiteral("NFO")));
    EXPECT_FALSE(manager.SignalsRefusedWhy(QStringLiteral("NFO")).isEmpty());

    setTimeSwitches(w.robot, 1, 1, 0, 1);
    w.setServerTime(10, 14, 55);
    w.clock.setNow(QDateTime(w.clock.now().date(), QTime(10, 15, 5)));
    EXPECT_TRUE(manager.IsStopNewOrderTime(QStringLiteral("NSE")));
}

// Why the robot takes no signals, as the event log tells it: the time that refuses them, named;
// nothing while it takes them.
TEST_F(RobotManagerTest, SignalsRefusedNameTheTimeThatRefusesThem) {
    setTradingTimes(w.robot);
    const QString still = QStringLiteral(" Signals still show, and open no position.");
    const struct {
        int startOn, stopNewOn, start2On, stopOn;
        const char* exchange;
        int h, m, s;
        const char* why;
    } cases[] = {
        {1, 0, 0, 1, "NFO", 12, 0, 0, ""},
        {1, 0, 0, 1, "NFO", 15, 15, 1, "The robot no longer takes signals on NFO: past its stop time 15:15:00."},
        {1, 1, 0, 1, "NSE", 10, 15, 0,
         "The robot no longer takes signals on NSE: past its stop time for new orders 10:15:00."},
        {1, 1, 0, 1, "NSE", 15, 20, 0, "The robot no longer takes signals on NSE: past its stop time 15:15:00."},
        {1, 1, 1, 1, "NSE", 12, 0, 0,
         "The robot takes no signals on NSE: past its stop time for new orders 10:15:00, until its second start "
         "at 13:30:00."},
        {1, 0, 0, 1, "NSE", 9, 14, 59, "The robot takes no signals on NSE yet: before its start time 09:15:00."},
        {0, 0, 1, 1, "MCX", 17, 0, 0, "The robot takes no signals on MCX yet: before its start time 18:00:00."},
        {0, 0, 0, 1, "NSE", 12, 0, 0, "The robot takes no signals on NSE: no start time is ticked in the trading settings."},
    };
    for (const auto& c : cases) {
        setTimeSwitches(w.robot, c.startOn, c.stopNewOn, c.start2On, c.stopOn);
        w.setServerTime(c.h, c.m, c.s);
        const QString expected = *c.why ? QLatin1String(c.why) + still : QString();
        EXPECT_EQ(manager.SignalsRefusedWhy(QLatin1String(c.exchange)), expected)
            << c.exchange << " " << c.h << ":" << c.m << ":" << c.s;
    }
}

}  // namespace
}  // namespace zentor::test
