// The stop-loss management stages: the shared stage rule, and the order, stock and day scales on
// the worked examples of the trading settings' default levels.

#include "tests/trademanager/EngineFakes.h"
#include "trademanager/StopLossStages.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

using MdlTradeManager::NextStage;

TEST(NextStage, MovesUpThroughTheLevelsAndTheRepeatingStep) {
    struct Case {
        double profit;
        std::int32_t stage;
        std::int32_t expected;  // 0: no move
    };
    // Levels 1000, 2000 and a step of 1000 above 2000.
    const Case cases[] = {
        {999, 0, 0},  {1000, 0, 1}, {1999, 0, 1}, {1999, 1, 0}, {2000, 0, 2}, {2000, 1, 2},
        {2000, 2, 0}, {2999, 2, 0}, {3000, 2, 3}, {3000, 0, 3}, {5000, 1, 5}, {3999, 3, 0},
        {4000, 3, 4}, {7000, 4, 7}, {4500, 5, 0}, {1500, 3, 0}, {-500, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NextStage(c.profit, 1000, 2000, 1000, c.stage), c.expected)
            << "profit " << c.profit << " from stage " << c.stage;
    }
}

TEST(NextStage, AZeroStepFailsOncePastTheSecondLevel) {
    EXPECT_EQ(NextStage(1500, 1000, 2000, 0, 0), 1);
    EXPECT_THROW(NextStage(2000, 1000, 2000, 0, 0), BasicError);
}

class StagesTest : public ::testing::Test {
protected:
    StagesTest() {
        useStageDefaults(w.robot);
        scrip = w.addSymbol({QStringLiteral("NIFTY25MARFUT")});
        id = addRobotEntry(w, scrip);
    }

    TradeManagerEntry& entry() { return w.state.at(id); }

    TradeManagerWorld w;
    std::int32_t scrip = 0;
    std::int32_t id = 0;
};

// A BUY at 100 with a computed target of 110: the unit is 0.1 and the default levels 50/100/50 and
// 10/50/50 shift the prices stage by stage; a SELL at 100 with a target of 90 mirrors every price.
TEST_F(StagesTest, OrderStagesFollowTheWorkedExample) {
    struct Step {
        double last;
        std::int32_t stage;
        double stopLoss;
        double target;
    };
    const Step buySteps[] = {{104, 0, 95, 110},  {105, 1, 101, 110}, {110, 2, 105, 115},
                             {104, 2, 105, 115}, {115, 3, 110, 120}, {121.5, 4, 115, 125}};
    const Step sellSteps[] = {
        {96, 0, 105, 90}, {95, 1, 99, 90}, {90, 2, 95, 85}, {85, 3, 90, 80}, {78.5, 4, 85, 75}};
    for (const bool buy : {true, false}) {
        SCOPED_TRACE(buy ? "BUY" : "SELL");
        w.openPosition(id, buy ? QStringLiteral("BUY") : QStringLiteral("SELL"), 50, 100);
        armPrices(w, id, buy ? 110 : 90, buy ? 95 : 105);
        entry().OrderSLLevel = 0;
        entry().OrderSLPosition = 0;
        entry().PLMode = EntryPLModes::Nobody;
        for (const Step& s : buy ? std::span<const Step>(buySteps) : std::span<const Step>(sellSteps)) {
            setLastPrice(w, scrip, s.last);
            MdlTradeManager::SL_Management_in_Order(w.services, w.robot, id);
            EXPECT_EQ(entry().OrderSLLevel, s.stage) << "at " << s.last;
            EXPECT_EQ(entry().OrderSLPosition, s.stage) << "at " << s.last;
            EXPECT_DOUBLE_EQ(entry().StopLossPrice, s.stopLoss) << "at " << s.last;
            EXPECT_DOUBLE_EQ(entry().TargetPrice, s.target) << "at " << s.last;
        }
        // The first move fixed the prices against the net-position rule and kept what was before.
        EXPECT_EQ(entry().PLMode, EntryPLModes::TradeManager);
        EXPECT_EQ(entry().PrevPLMode, EntryPLModes::Nobody);
        // The base of the distance never moves.
        EXPECT_DOUBLE_EQ(entry().TargetBasePrice, buy ? 110 : 90);
    }
    EXPECT_EQ(linesWith(w.eventLog, QStringLiteral("% Target Reached | BUY Order in NIFTY25MARFUT")).size(),
              4u);
    EXPECT_EQ(
        w.eventLog.lines.front().text,
        "50% Target Reached | BUY Order in NIFTY25MARFUT @ 100 | Shifted=> Stop loss: 101 & Target: 110");
    EXPECT_EQ(w.eventLog.lines.front().colour, static_cast<std::uint32_t>(w.robot.StopLossTextColor));
    EXPECT_EQ(
        w.statusBar.texts[1],
        "250% Target Reached | SELL Order in NIFTY25MARFUT @ 100 | Shifted=> Stop loss: 85 & Target: 75");
}

TEST_F(StagesTest, OrderStagesNeedTheirOwnLevelsInOrderAndAnArmedStopLoss) {
    w.openPosition(id, QStringLiteral("BUY"), 50, 100);
    armPrices(w, id, 110, 95);
    setLastPrice(w, scrip, 110);

    entry().OrderSLLvl1 = 50;  // not below the second level: never staged
    MdlTradeManager::SL_Management_in_Order(w.services, w.robot, id);
    EXPECT_EQ(entry().OrderSLLevel, 0);

    entry().OrderSLLvl1 = 10;
    entry().OrderSLLevel = 2;
    entry().StopLossModified = false;  // no stop loss in force: the stage drops back to 0
    MdlTradeManager::SL_Management_in_Order(w.services, w.robot, id);
    EXPECT_EQ(entry().OrderSLLevel, 0);
    EXPECT_DOUBLE_EQ(entry().StopLossPrice, 95);

    // A first stop-loss level below 1 in the settings is raised to 1 in memory.
    w.robot.OrderSLLvl1 = 0;
    entry().StopLossModified = true;
    MdlTradeManager::SL_Management_in_Order(w.services, w.robot, id);
    EXPECT_EQ(w.robot.OrderSLLvl1, 1);
    EXPECT_EQ(entry().OrderSLLevel, 2);
}

TEST_F(StagesTest, AZeroInfiniteLevelIsLoggedAndTheStageStays) {
    w.openPosition(id, QStringLiteral("BUY"), 50, 100);
    armPrices(w, id, 110, 95);
    entry().OrderTgtInfinite = 0;
    setLastPrice(w, scrip, 112);
    MdlTradeManager::SL_Management_in_Order(w.services, w.robot, id);
    EXPECT_EQ(entry().OrderSLLevel, 0);
    EXPECT_TRUE(w.errorLogText().contains("SL_Management_in_Order>> : Division by zero,ErrNo: 11"));
}

// Stock levels 1000/2000/1000 with risks 100/1000/1000, measured on the open position's P/L.
TEST_F(StagesTest, StockStagesRaiseTheScripRisk) {
    w.robot.StockRiskOn = true;
    w.robot.StockRiskAmount = 1500;
    entry().StockRiskAmount = 1500;
    w.openPosition(id, QStringLiteral("BUY"), 50, 100);
    struct Step {
        std::int32_t mtom;
        std::int32_t stage;
        std::int32_t risk;
        const char* notice;  // nullptr: no notice
    };
    const Step steps[] = {
        {999, 0, 1500, nullptr},
        {1000, 1, -100, "1000 - STOCK TARGET-1 REACHED in NIFTY25MARFUT, STOCK RISK MODIFIED @ -100"},
        {1200, 1, -100, nullptr},
        {5000, 5, -4000, "3000 - STOCK TARGET-5 REACHED in NIFTY25MARFUT, STOCK RISK MODIFIED @ -4000"},
        {6000, 6, -5000, "6000 - STOCK TARGET-6 REACHED in NIFTY25MARFUT, STOCK RISK MODIFIED @ -5000"},
        {100, 6, -5000, nullptr},
    };
    for (const Step& s : steps) {
        const auto before = w.eventLog.lines.size();
        entry().MtoM = s.mtom;
        MdlTradeManager::SL_Management_in_Stock(w.services, id);
        EXPECT_EQ(entry().StockSLLevel, s.stage) << s.mtom;
        EXPECT_EQ(entry().StockSLPosition, s.stage) << s.mtom;
        EXPECT_EQ(entry().StockRiskAmount, s.risk) << s.mtom;
        if (s.notice) {
            ASSERT_EQ(w.eventLog.lines.size(), before + 1) << s.mtom;
            EXPECT_EQ(w.eventLog.lines.back().text, s.notice);
        } else {
            EXPECT_EQ(w.eventLog.lines.size(), before) << s.mtom;
        }
    }
}

TEST_F(StagesTest, StockStagesUseTheNetFigureWithTaxAndNeedARiskSwitch) {
    w.openPosition(id, QStringLiteral("BUY"), 50, 100);
    entry().MtoM = 2500;
    entry().NetMtoM = 900;
    MdlTradeManager::SL_Management_in_Stock(w.services, id);  // neither risk switch on
    EXPECT_EQ(entry().StockSLLevel, 0);

    entry().StockRiskOn = true;
    w.robot.NetTaxOn = true;
    MdlTradeManager::SL_Management_in_Stock(w.services, id);
    EXPECT_EQ(entry().StockSLLevel, 0);  // 900 net is below the first level
    w.robot.NetTaxOn = false;
    MdlTradeManager::SL_Management_in_Stock(w.services, id);
    EXPECT_EQ(entry().StockSLLevel, 2);
    EXPECT_EQ(entry().StockRiskAmount, -1000);
}

// Day levels 2000/4000/2000 with risks 200/2000/2000: 2000 moves the day risk to -200, 4000 to
// -2000, 6000 to -4000, 8000 to -6000.
TEST_F(StagesTest, DayStagesRaiseTheDayRisk) {
    w.robot.NetRiskOn = true;
    w.robot.NetRiskAmount = 3000;
    w.robot.DayTrailRiskAmount = 3000;
    const std::pair<std::int32_t, std::int32_t> steps[] = {{1999, 3000},  {2000, -200},  {4000, -2000},
                                                           {3000, -2000}, {6000, -4000}, {8000, -6000}};
    for (const auto& [dayPL, risk] : steps) {
        w.state.DayNetPL = dayPL;
        MdlTradeManager::SL_Management_in_Day(w.services, w.robot);
        EXPECT_EQ(w.robot.DayTrailRiskAmount, risk) << dayPL;
    }
    EXPECT_EQ(w.robot.DayTrailLevel, 4);
    EXPECT_EQ(w.eventLog.lines.back().text, "8000 - DAY TARGET LVL-4 REACHED, DAY RISK MODIFIED @ -6000");

    // Without the day's net risk switch nothing moves, even with day management on.
    w.robot.NetRiskOn = false;
    w.state.DayNetPL = 20000;
    MdlTradeManager::SL_Management_in_Day(w.services, w.robot);
    EXPECT_EQ(w.robot.DayTrailLevel, 4);
}

}  // namespace
}  // namespace zentor::test
