// HTR sequence: a day worked by hand (BUY after three falling bars and a rising one, EXIT after
// three rising bars and a falling one, RE-BUY above the bar before the EXIT within two bars), the
// same bars fed one by one through newest-bar runs, the two-bar re-buy window, the day's first low
// as the BUY's floor, and the sequence writing no signal and sending no order.

#include "strategies/swing/HTRState.h"
#include "strategies/variants/HTRSequenceStrategy.h"
#include "strategies/variants/VariantFrame.h"
#include "tests/strategies/StrategyFixture.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

// 15 December from 09:15. 1 rising (first low 99); 2-4 falling, 5 rising, 6 trades above 5's
// close (BUY, low 99.9, close 100.4); 7-9 rising, 10 falling (high 102.1), 11 breaks 10's low
// (EXIT, low 101.2, close 101.3); 12 stays below 102.1; 13 trades above it (RE-BUY, low 101.4,
// close 102.2).
const std::vector<FixtureBar> kSequenceDay = {
    {100, 101, 99, 100.5},          {101, 101.5, 100, 100.2},      {100.2, 100.5, 99.5, 99.8},
    {99.8, 100, 99.2, 99.4},        {99.4, 100.2, 99.3, 100},      {100, 100.6, 99.9, 100.4},
    {100.4, 101, 100.3, 100.9},     {100.9, 101.5, 100.8, 101.4},  {101.4, 102, 101.3, 101.9},
    {101.9, 102.1, 101.5, 101.6},   {101.6, 101.7, 101.2, 101.3},  {101.3, 101.8, 101, 101.5},
    {101.5, 102.3, 101.4, 102.2},
};

const std::vector<QString> kSequenceMarks = {
    QStringLiteral("505 USER1 6 99.9 BUY ACME @ 100.4"),
    QStringLiteral("505 EXIT2 11 101.2 EXIT ACME @ 101.3"),
    QStringLiteral("1 REBUY3 13 101.4 RE-BUY ACME @ 102.2"),
};

class HTRSequenceStrategyTest : public StrategyFixture, public ::testing::Test {
protected:
    void run(bool lastRecordOnly) {
        StrategyChart c = chart();
        HTRSequenceStrategy(c, lastRecordOnly, false);
    }
    // The chart's marks as "kind key record price text".
    std::vector<QString> marks() {
        std::vector<QString> all;
        for (const ChartObject* o : stock().objects())
            all.push_back(QStringLiteral("%1 %2 %3 %4 %5").arg(o->kind).arg(o->name).arg(o->record1).arg(o->value1).arg(o->text));
        return all;
    }
};

TEST_F(HTRSequenceStrategyTest, ADayWorkedByHand) {
    loadBars(kSequenceDay);
    TradeManagerEntry& e = bindEntry();
    window->signal.CurrentSignal = QStringLiteral("BUY");
    window->signal.CurrentSignalRecord = 13;
    run(false);
    EXPECT_EQ(marks(), kSequenceMarks);
    EXPECT_EQ(stock().object(505, QStringLiteral("USER1"))->picture, temp.path(QStringLiteral("\\Image\\BtBuy.bmp")));
    EXPECT_EQ(stock().object(505, QStringLiteral("EXIT2"))->picture, temp.path(QStringLiteral("\\Image\\ExitBuy.bmp")));
    EXPECT_FALSE(stock().object(1, QStringLiteral("REBUY3"))->selectable);
    const HTRSequenceState& s = StrategyStateOf(live).Own<HTRSequenceState>(VariantSlots::HTRSequence);
    EXPECT_TRUE(s.HTRSeqInTrade);
    EXPECT_EQ(s.HTRSeqReBuyLevel, 0);
    EXPECT_EQ(s.HTRSeqExitRecord, 11);
    // It only marks: the signal other code left stays, nothing is alerted or ordered.
    EXPECT_EQ(window->signal.CurrentSignal, QStringLiteral("BUY"));
    EXPECT_TRUE(popups.empty());
    EXPECT_TRUE(orders.calls.empty());
    EXPECT_FALSE(e.TargetModified);
}

TEST_F(HTRSequenceStrategyTest, NewestBarRunsMarkAsTheFullRun) {
    loadBars(std::vector<FixtureBar>(kSequenceDay.begin(), kSequenceDay.begin() + 4));
    run(false);
    for (std::size_t i = 4; i < kSequenceDay.size(); ++i) {
        openBar(kSequenceDay[i]);
        run(true);
        run(true);  // a second call on the same bar marks nothing more
    }
    EXPECT_EQ(marks(), kSequenceMarks);
}

TEST_F(HTRSequenceStrategyTest, ReBuyOnlyWithinTwoBarsOfTheExit) {
    std::vector<FixtureBar> bars(kSequenceDay.begin(), kSequenceDay.begin() + 12);
    bars.push_back({101.5, 101.9, 101.4, 101.8});  // 13: still below 102.1
    bars.push_back({101.8, 102.5, 101.7, 102.4});  // 14: above it, one bar too late
    loadBars(bars);
    run(false);
    EXPECT_EQ(stock().GetObjectCount(1), 0);
    EXPECT_EQ(stock().GetObjectCount(505), 2);
}

TEST_F(HTRSequenceStrategyTest, TheFirstLowOfTheChartHoldsUntilTheLoopMeetsADayChange) {
    // Record 1 alone on 14 December with a low of 100.5; today starts at record 2, but the loop
    // begins at 5 and never sees that change: the BUY's close of 100.4 is not above the floor.
    std::vector<FixtureBar> bars = kSequenceDay;
    bars[0] = {100.5, 101, 100.5, 100.8};
    loadBars(bars, QDateTime(QDate(2023, 12, 14), QTime(9, 15)), 1);
    run(false);
    EXPECT_EQ(stock().object(505, QStringLiteral("USER1")), nullptr);
    EXPECT_DOUBLE_EQ(HtrStateOf(StrategyStateOf(live)).sHTR_RefLow, 100.5);
}

TEST_F(HTRSequenceStrategyTest, FewerThanFiveRecordsGetNoMark) {
    loadBars(std::vector<FixtureBar>(kSequenceDay.begin(), kSequenceDay.begin() + 4));
    run(false);
    run(true);
    EXPECT_EQ(stock().objects().size(), 0u);
}

}  // namespace
}  // namespace zentor::test
