/*
 * Checks how an exit is sorted into target hit, stop-loss hit or neutral exit, and how the
 * resulting stage sizes the next entry. CountSystemExit compares the entry's MtoM figures with
 * thresholds drawn from the robot's settings, raises a counter and may move the increment stage.
 * NextEntryQuantity then turns the stage, the increment type and the limit into a quantity, and
 * can write a step back into the entry or log a message. The tests set the entry and the robot by
 * hand, so a value from an earlier call in the same test stays in force until it is overwritten.
 */
#include "orders/ExitCounting.h"
#include "tests/trademanager/TradeManagerFixture.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

namespace zentor::test {
namespace {

class ExitCountingTest : public ::testing::Test {
protected:
    // The ratio is on at 25 percent, but the four profit and risk switches are left alone. Until a
    // test turns one on, the thresholds are 1 and -1, as the NothingOn row further down shows. The
    // quantity of 100 is the base of the expected next quantities.
    ExitCountingTest() {
        w.robot.OrderTgtSLRatioOn = true;
        w.robot.OrderTgtSLRatio = 25;
        SymbolSetup setup;
        setup.tradingSymbol = QStringLiteral("NIFTYFUT");
        id = w.addEntry(w.addSymbol(setup));
        entry().Quantity = 100;
    }
    TradeManagerEntry& entry() { return w.state.at(id); }
    // The open position that the thresholds are measured on: 50 at 100, target 110, stop loss 95.
    void perOrderPosition() {
        // The target is 10 away, and 50 times 10 is 500, of which 25 percent gives 125. The stop
        // loss is 5 away, and 50 times 5 is 250, a quarter of which is 62.5.
        entry().MtoMQty = 50;
        entry().MtoMPrice = 100;
        entry().TargetPrice = 110;
        entry().StopLossPrice = 95;
        w.robot.OrderProfitOn = true;
        w.robot.OrderRiskOn = true;
    }
    // 'T' target hit, 'S' stop-loss hit, 'N' neutral exit.
    char countWith(std::int32_t mtom, std::int32_t netMtom) {
        TradeManagerEntry& e = entry();
        e.MtoM = mtom;
        e.NetMtoM = netMtom;
        // The counters are noted first and compared afterwards, so the helper works whatever they
        // held before and can be called repeatedly. If no counter moved, or more than one, the
        // answer is '?', which matches no expectation.
        const std::int32_t t = e.TargetHits, s = e.SLHits, n = e.NeutralExits;
        CountSystemExit(w.services, id);
        if (e.TargetHits == t + 1 && e.SLHits == s && e.NeutralExits == n) return 'T';
        if (e.SLHits == s + 1 && e.TargetHits == t && e.NeutralExits == n) return 'S';
        if (e.NeutralExits == n + 1 && e.TargetHits == t && e.SLHits == s) return 'N';
        return '?';
    }

    TradeManagerWorld w;
    std::int32_t id = 0;
};

TEST_F(ExitCountingTest, PerOrderThresholdsFromTargetAndStopLoss) {
    perOrderPosition();  // G = 125, L = -62 (62.5 to the even 62)
    // The edges themselves belong to the hits: 125 is a target hit and 124 is not, -62 is a
    // stop-loss hit and -61 is not.
    EXPECT_EQ(countWith(125, 0), 'T');
    EXPECT_EQ(countWith(124, 0), 'N');
    EXPECT_EQ(countWith(-62, 0), 'S');
    EXPECT_EQ(countWith(-61, 0), 'N');
}

// The robot's exits counted today come back when the program starts again the same day and sets the
// contract's entry up again: the neutral exits, which the order configuration shows beside the
// target and stop-loss hits as the day's, with the hits (before, they started from 0 again).
TEST_F(ExitCountingTest, TheDaysExitCountsComeBackAtAStartAgainTheSameDay) {
    QTemporaryDir dir;
    const QString kept = dir.filePath(QStringLiteral("DayHits.txt"));
    // With the ratio off the thresholds fall back to 1 and -1, so even a small gain or loss is a
    // hit and just a zero result is neutral.
    w.robot.OrderTgtSLRatioOn = false;
    // The file has to be named before the first exit is counted, since the second world below gets
    // its counts from there.
    w.state.DayHitsOfContracts.KeepIn(kept);
    // A bought position of 50 at 100. Selling at 100 gives 0 and is neutral, 104 gains 200 and is
    // a target hit, and 97 loses 150 and is a stop-loss hit.
    const HeldPosition long50{QStringLiteral("BUY"), 50, 100, 1};
    CountExitFill(w.services, id, 100, ExitCauses::NoneYet, &long50);  // sold where it was bought
    CountExitFill(w.services, id, 104, ExitCauses::NoneYet, &long50);
    CountExitFill(w.services, id, 100, ExitCauses::NoneYet, &long50);
    CountExitFill(w.services, id, 97, ExitCauses::StopLossHit, &long50);
    ASSERT_EQ(entry().NeutralExits, 2);
    ASSERT_EQ(entry().TargetHits, 1);
    ASSERT_EQ(entry().SLHits, 1);

    // A second world stands for the restarted program: it shares nothing with the first but the
    // file.
    TradeManagerWorld startedAgain;
    startedAgain.state.DayHitsOfContracts.KeepIn(kept);
    SymbolSetup setup;
    setup.tradingSymbol = QStringLiteral("NIFTYFUT");
    const std::int32_t again = startedAgain.addEntry(startedAgain.addSymbol(setup));
    TradeManagerEntry& e = startedAgain.state.at(again);
    // Checks that both worlds gave the contract the same token before the counts are taken back
    // for the date on the second world's clock.
    ASSERT_EQ(e.Token, entry().Token);
    startedAgain.state.DayHitsOfContracts.TakeBack(startedAgain.clock.now().date(), e);
    EXPECT_EQ(e.NeutralExits, 2);
    EXPECT_EQ(e.TargetHits, 1);
    EXPECT_EQ(e.SLHits, 1);
}

TEST_F(ExitCountingTest, NetTaxJudgesTargetsOnNetButStopLossesOnGross) {
    perOrderPosition();
    w.robot.NetTaxOn = true;
    // With the target edge at 125, a gross of 130 is not enough while the net is 110. The loss of
    // 70 passes the edge of -62 on gross, although the net of -20 would not.
    EXPECT_EQ(countWith(130, 110), 'N');
    EXPECT_EQ(countWith(130, 125), 'T');
    EXPECT_EQ(countWith(-70, -20), 'S');
}

TEST_F(ExitCountingTest, ThresholdRulesInTheirOrder) {
    struct Case {
        const char* name;
        bool orderProfit, orderRisk, stockProfit, stockRisk, ratio;
        double target, stopLoss;
        std::int32_t profitAmount, riskAmount;
        std::int32_t profitEdge;  // G: G is a target hit, G - 1 is not
        std::int32_t lossEdge;    // L: L is a stop-loss hit, L + 1 is not
    };
    // With one side switched on, the other edge mirrors it: a target worth 125 also sets -125. A
    // target of 0 with profit on still enters the sum, as 50 times 100 at 25 percent, which is
    // 1250. Stock amounts are used directly, so 1000 gives 250 and 400 gives 100, and the sign of
    // a risk of -400 is dropped. Ratio off, or no switch on, leaves 1 and -1.
    const Case cases[] = {
        {"TargetOnlyMirrorsTarget", true, false, false, false, true, 110, 95, 0, 0, 125, -125},
        {"StopLossOnly", false, true, false, false, true, 0, 95, 0, 0, 62, -62},
        {"StopLossWithProfitAndNoTarget", true, true, false, false, true, 0, 95, 0, 0, 1250, -62},
        {"StockProfitMirrors", false, false, true, false, true, 0, 0, 1000, 400, 250, -250},
        {"StockProfitAndRisk", false, false, true, true, true, 0, 0, 1000, 400, 250, -100},
        {"StockRiskMirrors", false, false, false, true, true, 0, 0, 0, -400, 100, -100},
        {"RatioOffFallsBack", true, true, true, true, false, 110, 95, 1000, 400, 1, -1},
        {"NothingOn", false, false, false, false, true, 110, 95, 1000, 400, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The entry and the robot are shared by the rows, so each setting a threshold depends on
        // is written again for every row.
        entry().MtoMQty = 50;
        entry().MtoMPrice = 100;
        entry().TargetPrice = c.target;
        entry().StopLossPrice = c.stopLoss;
        entry().StockProfitAmount = c.profitAmount;
        entry().StockRiskAmount = c.riskAmount;
        w.robot.OrderProfitOn = c.orderProfit;
        w.robot.OrderRiskOn = c.orderRisk;
        w.robot.StockProfitOn = c.stockProfit;
        w.robot.StockRiskOn = c.stockRisk;
        w.robot.OrderTgtSLRatioOn = c.ratio;
        EXPECT_EQ(countWith(c.profitEdge, 0), 'T');
        // The condition covers edges that touch, where one step off the target edge would already
        // be a loss. For 1 and -1 there is still a 0 between them, which is neutral.
        EXPECT_EQ(countWith(c.profitEdge - 1, 0), c.profitEdge - 1 <= c.lossEdge ? 'S' : 'N');
        EXPECT_EQ(countWith(c.lossEdge, 0), 'S');
        EXPECT_EQ(countWith(c.lossEdge + 1, 0), c.lossEdge + 1 >= c.profitEdge ? 'T' : 'N');
    }
}

TEST_F(ExitCountingTest, StageRules) {
    struct Case {
        const char* name;
        bool increaseOn, limitOn;
        std::int32_t maxStage;
        bool startOn;
        std::int32_t startNo;
        std::int32_t stage;
        std::vector<std::int32_t> stagesAfterHits;
    };
    // At stage 3 of 3 further hits change nothing. With a start number of 2 the first hit leaves
    // the stage at 0, and the second and third bring 1 and 2. With the limit off the start number
    // is not applied, so the first hit already gives 1. With increases off a hit puts the stage
    // back to 0.
    const Case cases[] = {
        {"LimitHolds", true, true, 3, false, 0, 3, {3, 3}},
        {"StartRuleWaits", true, true, 5, true, 2, 0, {0, 1, 2}},
        {"LimitOffIgnoresStart", true, false, 5, true, 2, 0, {1, 2, 3}},
        {"IncreaseOffResets", false, true, 5, false, 0, 2, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.robot.OrderQtyIncreaseOn = c.increaseOn;
        TradeManagerEntry& e = entry();
        e.IncrementOn = true;
        e.IncrementLimitOn = c.limitOn;
        e.IncrementMaxStage = c.maxStage;
        e.IncrementStartOn = c.startOn;
        e.IncrementStartNo = c.startNo;
        e.IncrementStage = c.stage;
        // The start rule goes by the number of stop-loss hits, so hits left from the previous row
        // would let the stage grow too early.
        e.SLHits = 0;
        for (std::int32_t want : c.stagesAfterHits) {
            ASSERT_EQ(countWith(-5, -5), 'S');
            EXPECT_EQ(e.IncrementStage, want);
        }
    }
    // A target hit resets the stage; a neutral exit keeps it.
    entry().IncrementStage = 2;
    // The last row left increases switched off, so the neutral exit keeps the stage even then.
    ASSERT_EQ(countWith(0, 0), 'N');
    EXPECT_EQ(entry().IncrementStage, 2);
    ASSERT_EQ(countWith(5, 5), 'T');
    EXPECT_EQ(entry().IncrementStage, 0);
}

TEST_F(ExitCountingTest, PairedEntryTakesTheStage) {
    SymbolSetup setup;
    setup.tradingSymbol = QStringLiteral("PAIR");
    const std::int32_t pair = w.addEntry(w.addSymbol(setup));
    w.robot.OrderQtyIncreaseOn = true;
    entry().IncrementOn = true;
    entry().PairOn = true;
    entry().PairTradeManagerID = pair;
    // One stop-loss hit moves both entries to stage 1. Entry 0 is checked as well, to show that
    // the stage reaches the named pair and does not spill into another slot.
    ASSERT_EQ(countWith(-5, -5), 'S');
    EXPECT_EQ(entry().IncrementStage, 1);
    EXPECT_EQ(w.state.at(pair).IncrementStage, 1);
    EXPECT_EQ(w.state.at(0).IncrementStage, 0);
}

// NextEntryQuantity of an entry of quantity 100 with increases on.
struct ExitQuantityCase {
    const char* name;
    // 1 adds, 2 multiplies and 3 follows a pattern. Another type leaves the quantity at 100, even
    // with a stage and steps set.
    std::int32_t type;
    std::int32_t add, multiply, pattern;
    bool limitOn;
    // Read when limitOn is set. Rows with the limit off carry 0 here and still grow.
    std::int32_t maxStage;
    std::int32_t stage;
    std::int32_t want;
    // Whether the maximum-stage message is logged. Adding logs it once the stage is past the
    // maximum and stays silent at it; multiplying and pattern 6 log it exactly at the maximum and
    // are silent beyond.
    bool message;
};

// Each row builds its own world, so the event log starts empty and its size tells whether this one
// call logged a message.
class NextEntryQuantityTest : public ::testing::TestWithParam<ExitQuantityCase> {};

TEST_P(NextEntryQuantityTest, GrowsByStage) {
    const ExitQuantityCase& c = GetParam();
    TradeManagerWorld w;
    SymbolSetup setup;
    setup.tradingSymbol = QStringLiteral("BANKFUT");
    const std::int32_t id = w.addEntry(w.addSymbol(setup));
    w.robot.OrderQtyIncreaseOn = true;
    TradeManagerEntry& e = w.state.at(id);
    e.Quantity = 100;
    e.IncrementOn = true;
    e.IncrementType = c.type;
    e.IncrementAdd = c.add;
    e.IncrementMultiply = c.multiply;
    e.IncrementPattern = c.pattern;
    e.IncrementLimitOn = c.limitOn;
    e.IncrementMaxStage = c.maxStage;
    e.IncrementStage = c.stage;
    EXPECT_EQ(NextEntryQuantity(w.services, id), c.want);
    EXPECT_EQ(w.eventLog.lines.size(), c.message ? 1u : 0u);
}

// Adding 1 at stage 3 gives 400, and multiplying by 3 at stage 3 gives 100 times 27, which is
// 2700. A limit caps the stage used: multiplying by 3 at stage 4 with a maximum of 2 gives 900,
// the same as stage 2. A step of 0, an unknown pattern or a maximum of 0 under a limit leaves 100.
INSTANTIATE_TEST_SUITE_P(
    Increments, NextEntryQuantityTest,
    ::testing::Values(ExitQuantityCase{"NoStage", 1, 1, 0, 0, false, 0, 0, 100, false},
                      ExitQuantityCase{"AddOneStage1", 1, 1, 0, 0, false, 0, 1, 200, false},
                      ExitQuantityCase{"AddOneStage3", 1, 1, 0, 0, false, 0, 3, 400, false},
                      ExitQuantityCase{"AddTwoStage2", 1, 2, 0, 0, false, 0, 2, 400, false},
                      ExitQuantityCase{"AddTwoStage3", 1, 2, 0, 0, false, 0, 3, 600, false},
                      ExitQuantityCase{"AddZero", 1, 0, 0, 0, false, 0, 3, 100, false},
                      ExitQuantityCase{"AddPastLimit", 1, 1, 0, 0, true, 2, 3, 300, true},
                      ExitQuantityCase{"AddAtLimitSilent", 1, 1, 0, 0, true, 2, 2, 300, false},
                      ExitQuantityCase{"MultiplyStage3", 2, 0, 3, 0, false, 0, 3, 2700, false},
                      ExitQuantityCase{"MultiplyLimited", 2, 0, 3, 0, true, 2, 4, 900, false},
                      ExitQuantityCase{"MultiplyAtLimit", 2, 0, 3, 0, true, 2, 2, 900, true},
                      ExitQuantityCase{"MultiplyZero", 2, 0, 0, 0, false, 0, 2, 100, false},
                      ExitQuantityCase{"Pattern1", 3, 0, 0, 1, false, 0, 4, 400, false},
                      ExitQuantityCase{"Pattern2", 3, 0, 0, 2, false, 0, 3, 600, false},
                      ExitQuantityCase{"Pattern3", 3, 0, 0, 3, false, 0, 5, 500, false},
                      ExitQuantityCase{"Pattern4", 3, 0, 0, 4, false, 0, 4, 700, false},
                      ExitQuantityCase{"Pattern5", 3, 0, 0, 5, false, 0, 4, 1000, false},
                      ExitQuantityCase{"Pattern6", 3, 0, 0, 6, false, 0, 6, 4300, false},
                      ExitQuantityCase{"Pattern6Limited", 3, 0, 0, 6, true, 3, 4, 500, false},
                      ExitQuantityCase{"Pattern6AtLimit", 3, 0, 0, 6, true, 3, 3, 500, true},
                      ExitQuantityCase{"PatternNone", 3, 0, 0, 0, false, 0, 3, 100, false},
                      ExitQuantityCase{"PatternUnknown", 3, 0, 0, 7, false, 0, 3, 100, false},
                      ExitQuantityCase{"PatternNoCountedStage", 3, 0, 0, 1, true, 0, 2, 100, false},
                      ExitQuantityCase{"OtherType", 4, 1, 3, 1, false, 0, 3, 100, false}),
    CaseName{});

// The robot's switch and the entry's own flag must both be on. With either off the stage of 2 is
// ignored; with both on, adding 1 gives 300.
TEST_F(ExitCountingTest, IncreaseOffOrEntryFlagOffKeepsTheQuantity) {
    entry().IncrementOn = true;
    entry().IncrementType = 1;
    entry().IncrementAdd = 1;
    entry().IncrementStage = 2;
    w.robot.OrderQtyIncreaseOn = false;
    EXPECT_EQ(NextEntryQuantity(w.services, id), 100);
    w.robot.OrderQtyIncreaseOn = true;
    entry().IncrementOn = false;
    EXPECT_EQ(NextEntryQuantity(w.services, id), 100);
    entry().IncrementOn = true;
    EXPECT_EQ(NextEntryQuantity(w.services, id), 300);
}

TEST_F(ExitCountingTest, DhlReverseGrowsAnNseEquityByPercent) {
    entry().Exchange = QStringLiteral("NSE");
    entry().InstName = QStringLiteral("EQ");
    // With this strategy on an NSE equity the percentage takes the place of the add step set
    // below, which would give 300. It is applied once per stage on the result of the stage before,
    // dropping fractions.
    entry().ChartStrategyID = 16;
    entry().SLIncreaseQtyPercent = 50;
    entry().IncrementOn = true;
    entry().IncrementType = 1;
    entry().IncrementAdd = 1;
    entry().IncrementStage = 2;
    w.robot.OrderQtyIncreaseOn = true;
    EXPECT_EQ(NextEntryQuantity(w.services, id), 225);  // 100 -> 150 -> 225
    entry().SLIncreaseQtyPercent = 33;
    EXPECT_EQ(NextEntryQuantity(w.services, id), 176);  // 100 -> 133 -> 176 (43.89 down to 43)
}

TEST_F(ExitCountingTest, PatternWritesTheStepIntoTheEntry) {
    struct Case {
        std::int32_t pattern, stage, maxStage;
        bool limitOn;
        std::int32_t wantAdd, wantMultiply;
    };
    // Patterns 3 and 4 pick the step by stage: pattern 3 writes 2 at stage 4 and 1 at stage 5.
    // Under a limit the capped stage counts, so pattern 4 at stage 5 with a maximum of 4 writes
    // the same 2 as at stage 4. Pattern 5 writes 0, and pattern 6 sets the multiplier and leaves
    // the add step alone.
    const Case cases[] = {
        {1, 3, 0, false, 1, 0}, {2, 3, 0, false, 2, 0}, {3, 4, 0, false, 2, 0},
        {3, 5, 0, false, 1, 0}, {4, 3, 0, false, 3, 0}, {4, 4, 0, false, 2, 0},
        {4, 5, 4, true, 2, 0},  {5, 3, 0, false, 0, 0}, {6, 3, 0, false, 9, 2},
    };
    w.robot.OrderQtyIncreaseOn = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pattern " << c.pattern << " stage " << c.stage);
        entry().IncrementOn = true;
        entry().IncrementType = 3;
        entry().IncrementPattern = c.pattern;
        entry().IncrementStage = c.stage;
        entry().IncrementLimitOn = c.limitOn;
        entry().IncrementMaxStage = c.maxStage;
        // A value that no pattern here writes, so an overwritten add step can be told from an
        // untouched one.
        entry().IncrementAdd = 9;
        entry().IncrementMultiply = 0;
        // Called for what it writes into the entry; the quantity is not of interest here.
        NextEntryQuantity(w.services, id);
        EXPECT_EQ(entry().IncrementAdd, c.wantAdd);
        EXPECT_EQ(entry().IncrementMultiply, c.wantMultiply);
    }
}

TEST_F(ExitCountingTest, MaximumStageMessageTexts) {
    w.robot.OrderQtyIncreaseOn = true;
    w.robot.OthersTextColor = 0x123456;
    entry().IncrementOn = true;
    entry().IncrementType = 2;
    entry().IncrementMultiply = 2;
    entry().IncrementLimitOn = true;
    entry().IncrementMaxStage = 2;
    entry().IncrementStage = 2;
    // 100 doubled twice. The stage equals the maximum, which is when multiplying logs its message.
    EXPECT_EQ(NextEntryQuantity(w.services, id), 400);
    ASSERT_EQ(w.eventLog.lines.size(), 1u);
    EXPECT_EQ(
        w.eventLog.lines[0].text,
        QStringLiteral("Stopped increments in NIFTYFUT, The maximum number of increment stage is reached."));
    EXPECT_EQ(w.eventLog.lines[0].colour, 0x123456u);
    // The status bar says increment where the event log says increments, so the two texts cannot
    // share one string.
    EXPECT_EQ(
        w.statusBar.texts[1],
        QStringLiteral("Stopped increment in NIFTYFUT, The maximum number of increment stage is reached."));
}

TEST_F(ExitCountingTest, OverflowFailsInsteadOfWrapping) {
    w.robot.OrderQtyIncreaseOn = true;
    // Ten times this is 10,000,000,000, far above the 2,147,483,647 a 32-bit quantity can hold.
    // The call has to throw, so that no wrapped number is used as an order quantity.
    entry().Quantity = 1'000'000'000;
    entry().IncrementOn = true;
    entry().IncrementType = 2;
    entry().IncrementMultiply = 10;
    entry().IncrementStage = 1;
    EXPECT_THROW(NextEntryQuantity(w.services, id), BasicError);
}

}  // namespace
}  // namespace zentor::test
