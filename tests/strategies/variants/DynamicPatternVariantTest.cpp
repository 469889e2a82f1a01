// Dynamic pattern variant: bar sequences worked by hand through the legs, the pattern and the
// decision table (a first settled leg without a target, a pattern in its first stage with its
// target, a measured move whose target is already reached, a pattern in its second stage), the
// two level series, each completed bar evaluated once in the newest-bar feed, the new day's fresh
// decision, the signal source, and a pattern whose extreme equals its pull-back.

#include "strategies/variants/DynamicPatternVariant.h"
#include "strategies/variants/VariantFrame.h"
#include "tests/strategies/StrategyFixture.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

// Up leg 1 (99.5 to 103, settled on record 2), down leg 1 (103 to 101.4, record 5), the pattern
// armed on the pull-back of 101.4 when up leg 2 settles (record 7); the common start of the
// sequences below.
const std::vector<FixtureBar> kLegsStart = {
    {100, 101, 99.5, 100.8},    {100.8, 102, 100.7, 101.8}, {101.8, 103, 101.7, 102.8},
    {102.8, 102.9, 101.9, 102}, {102, 102.1, 101.4, 101.5}, {101.5, 102.6, 101.45, 102.5},
};
// Up leg 2 to 103.6 (pattern 1: BUY with target 104.2), then down leg 2 from 103.7: the pattern
// resolves without extending, and the measured move (103.7 - 1.6 = 102.1) is already passed.
const std::vector<FixtureBar> kSequenceA = {
    {102.5, 103.6, 102.4, 103.5}, {103.5, 103.7, 102.6, 102.7}, {102.7, 102.8, 101.9, 102}, {102, 102.1, 101.8, 101.9},
};
// Up leg 2 only to 102.9, below the pattern's extreme of 103: pattern 2, whose down leg is avoided.
const std::vector<FixtureBar> kSequenceB = {
    {102.5, 102.9, 102.4, 102.8}, {102.8, 102.85, 102, 102.1}, {102.1, 102.2, 101.6, 101.7}, {101.7, 101.8, 101.2, 101.3},
};

std::vector<FixtureBar> joined(const std::vector<FixtureBar>& a, const std::vector<FixtureBar>& b) {
    std::vector<FixtureBar> all = a;
    all.insert(all.end(), b.begin(), b.end());
    return all;
}

class PatternChart : public StrategyFixture {
public:
    void run(bool lastRecordOnly, bool asSignalSource = false) {
        StrategyChart c = chart();
        DynamicPatternStrategyVariant(c, lastRecordOnly, asSignalSource);
    }
    DynamicPatternState& own() { return StrategyStateOf(live).Own<DynamicPatternState>(VariantSlots::DynamicPattern); }
    std::vector<QString> marks() { return markDetails(); }
    double seriesAt(const char* name, int r) { return stock().GetValue(QLatin1String(name), r); }
};

class DynamicPatternVariantTest : public PatternChart, public ::testing::Test {};

const QString kM1 = QStringLiteral("99.5 | 103 | 101.4");

TEST_F(DynamicPatternVariantTest, SequenceAWorkedByHand) {
    loadBars(joined(kLegsStart, kSequenceA));
    bindEntry();
    run(false);
    EXPECT_EQ(marks(), (std::vector<QString>{
                           QStringLiteral("USER1 2 100.7 BtBuy.bmp Buy| No Pattern| No Target"),
                           QStringLiteral("USER2 5 102.1 BtSell.bmp Sell| No Pattern| No Target"),
                           QStringLiteral("USER3 7 102.4 BtBuy.bmp Buy| In-Pattern1\r\n") + kM1 + QStringLiteral("\r\nTgt-104.2"),
                           QStringLiteral("USER4 7 104.2 ExitBuyTGT.bmp Buy| In-Pattern1\r\n") + kM1 + QStringLiteral("\r\nTgt-104.2"),
                           QStringLiteral("USER5 9 101.9 ExitSell.bmp Avoid Sell| No Pattern| Target reached\r\nTgt-102.1"),
                       }));
    // The pattern resolved on record 9 without extending; the forming record 10 is not evaluated.
    EXPECT_FALSE(own().PtnPatternOn);
    EXPECT_FALSE(own().PtnExtended);
    EXPECT_EQ(own().PtnLastRecord, 10);
    EXPECT_EQ(own().legs.PtnLeg, (PatternLeg{PatternLegTrends::Down, 8, 103.7, 9, 101.9}));
    // The last decision is the chart's signal.
    expectSignal("BUY", "EXIT", 9);
}

TEST_F(DynamicPatternVariantTest, SequenceBAvoidsTheSellInPatternTwo) {
    loadBars(joined(kLegsStart, kSequenceB));
    run(false);
    const std::vector<QString> all = marks();
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[2], QStringLiteral("USER3 7 102.4 BtBuy.bmp Buy| In-Pattern1\r\n") + kM1 + QStringLiteral("\r\nTgt-104.2"));
    EXPECT_EQ(all[4], QStringLiteral("USER5 9 101.6 ExitSell.bmp Avoid Sell| In-Pattern2\r\n") + kM1);
    EXPECT_TRUE(own().PtnPatternOn);
    EXPECT_TRUE(own().PtnPatternTwo);
}

TEST_F(DynamicPatternVariantTest, TheTwoLevelSeries) {
    loadBars(joined(kLegsStart, kSequenceA));
    run(false);
    // Record 1: the first leg with its range open (bottom 100.8, top 101); record 2 settled (the
    // bar's low and the leg's extreme); record 4 a range open (101.9 to 103); record 5 the down leg.
    const struct {
        int record;
        double one, two;
    } rows[] = {{1, 100.8, 101}, {2, 100.7, 102}, {3, 101.7, 103}, {4, 101.9, 103}, {5, 102.1, 101.4}};
    for (const auto& row : rows) {
        EXPECT_DOUBLE_EQ(seriesAt("DynamicTrend1", row.record), row.one) << row.record;
        EXPECT_DOUBLE_EQ(seriesAt("DynamicTrend2", row.record), row.two) << row.record;
    }
    EXPECT_EQ(stock().GetPanelBySeriesName(QStringLiteral("DynamicTrend2")), 0);
}

TEST_F(DynamicPatternVariantTest, NewestBarFeedMarksAsTheFullRunAndAlertsOnTheNewestRecord) {
    loadBars(kLegsStart);
    bindEntry();
    run(false);
    for (const FixtureBar& b : kSequenceA) {
        openBar(b);
        run(true);
        run(true);  // a second call on the same bar evaluates nothing again
    }
    EXPECT_EQ(marks().size(), 5u);
    EXPECT_EQ(marks()[4], QStringLiteral("USER5 9 101.9 ExitSell.bmp Avoid Sell| No Pattern| Target reached\r\nTgt-102.1"));
    // Record 9's decision was made when record 10 opened: it is published on record 10.
    expectSignal("BUY", "EXIT", 10);
    EXPECT_FALSE(popups.empty());
    EXPECT_DOUBLE_EQ(seriesAt("DynamicTrend1", 9), 102.8);
    EXPECT_DOUBLE_EQ(seriesAt("DynamicTrend2", 9), 101.9);
}

TEST_F(DynamicPatternVariantTest, ACatchUpPublishesEachDecisionOnItsOwnRecordAndTheSignalListTakesIt) {
    robot.DynamicTargetOn = true;
    const auto listed = [](const std::vector<SignalListEntry>& list) {
        std::vector<QString> out;
        for (std::size_t k = 1; k < list.size(); ++k)
            out.push_back(QStringLiteral("%1 %2 %3 %4").arg(list[k].Trend).arg(list[k].SignalRecord)
                              .arg(list[k].HighPrice).arg(list[k].LowPrice));
        return out;
    };
    // The rebuilt chart: every bar of the sequence completed, the last one forming.
    PatternChart rebuilt;
    rebuilt.robot.DynamicTargetOn = true;
    rebuilt.loadBars(joined(kLegsStart, kSequenceA));
    rebuilt.run(false);
    const std::vector<QString> expected = listed(StrategyStateOf(rebuilt.live).SignalList);
    ASSERT_EQ(expected.size(), 3u);
    EXPECT_TRUE(expected[2].startsWith(QStringLiteral("BUY 7 "))) << expected[2].toStdString();

    // Four bars arrive before the next newest-bar run: record 7's BUY is caught up behind the
    // newest record and published on its own.
    loadBars(kLegsStart);
    bindEntry();
    run(false);
    for (const FixtureBar& b : kSequenceA) openBar(b);
    run(true);
    EXPECT_EQ(marks(), rebuilt.marks());
    EXPECT_EQ(listed(StrategyStateOf(live).SignalList), expected);
    // Record 9's decision, made as record 10 is the newest, is the newest record's.
    expectSignal("BUY", "EXIT", 10);
}

TEST_F(DynamicPatternVariantTest, ASignalSourceRunAlertsNothing) {
    loadBars(kLegsStart);
    bindEntry();
    run(false, true);
    openBar(kSequenceA[0]);
    run(true, true);
    openBar(kSequenceA[1]);
    run(true, true);  // record 7's BUY, published on record 8
    expectSignal("BUY", "BUY", 8);
    EXPECT_TRUE(popups.empty());
    EXPECT_TRUE(orders.calls.empty());
}

TEST_F(DynamicPatternVariantTest, ANewDayDecidesAgainAtOnce) {
    // Records 1 and 2 on 14 December: record 3 starts a new day and clears record 2's decision, so
    // the same settled leg decides again.
    loadBars(joined(kLegsStart, kSequenceA), QDateTime(QDate(2023, 12, 14), QTime(9, 15)), 2);
    run(false);
    const std::vector<QString> all = marks();
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[0], QStringLiteral("USER1 2 100.7 BtBuy.bmp Buy| No Pattern| No Target"));
    EXPECT_EQ(all[1], QStringLiteral("USER2 3 101.7 BtBuy.bmp Buy| No Pattern| No Target"));
}

TEST_F(DynamicPatternVariantTest, APatternWithoutASwingResolvesWithoutExtending) {
    // Up leg 1 to 103, up leg 2 from below its last low to exactly 103 (the pull-back equals the
    // extreme: pattern armed with no swing), a down leg, then an up leg that starts at 103 and
    // reaches 104.5: pattern 1 resolves on record 10 against a swing of 0.
    const std::vector<FixtureBar> bars = {
        {100, 101, 99.5, 100.8},      {100.8, 103, 100.7, 102.8},   {100, 100.5, 99.8, 100.4},
        {100.4, 103, 100.3, 102.9},   {100.2, 100.25, 99, 99.2},    {99.2, 99.3, 98.5, 98.6},
        {103.1, 104, 103, 103.8},     {103.8, 104.5, 103.7, 104.4}, {104.4, 104.45, 103.9, 104},
        {104, 104.1, 103.5, 103.6},   {103.6, 103.7, 103.5, 103.6},
    };
    loadBars(bars);
    run(false);
    EXPECT_FALSE(own().PtnPatternOn);
    EXPECT_FALSE(own().PtnExtended);
    EXPECT_EQ(own().PtnRatio, 0);
    const std::vector<QString> all = marks();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back(), QStringLiteral("USER%1 10 104.1 BtSell.bmp Sell| No Pattern| No Target").arg(all.size()));
    EXPECT_TRUE(QString::fromLatin1(TempRoot::readAll(temp.path(QStringLiteral("\\Logs\\Error.txt")))).isEmpty());
}

}  // namespace
}  // namespace zentor::test
