// The candle-attribute dynamic strategies: the candle classification of the two completed bars
// before a bar (a table), the target exit of a trend the entry rule opened (mark, picture, text and
// the retracement symbol), and the mended faults: a level of 0 is no exit, exits are tested again
// after a day change, the exit number stays within the retracement table, and the second version
// marks a trend again only after an exit.

#include "strategies/variants/CandleAttributeRun.h"
#include "strategies/variants/DynamicStrategy.h"
#include "strategies/variants/DynamicStrategyVariant3.h"
#include "tests/strategies/StrategyFixture.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace zentor::test {
namespace {

const FixtureBar kDoji{100, 101, 99, 100};
// Two rising bars after the dojis: the entry rule opens "BUY" on the bar after them (status 8).
const FixtureBar kRise1{100, 102.5, 99.5, 102};
const FixtureBar kRise2{102, 105.5, 101.5, 105};
const FixtureBar kOpenBar{105, 106, 104, 105.5};

std::vector<FixtureBar> withDojis(int dojis, std::initializer_list<FixtureBar> tail) {
    std::vector<FixtureBar> bars(static_cast<std::size_t>(dojis), kDoji);
    bars.insert(bars.end(), tail);
    return bars;
}

class CandleAttributeStrategiesTest : public StrategyFixture, public ::testing::Test {
protected:
    CandleAttributeStrategiesTest() { tradeManager.TradingType = 1; }  // levels stay as the test sets them
    void runFirst(bool lastRecordOnly) {
        StrategyChart c = chart();
        DynamicStrategy(c, lastRecordOnly, false);
    }
    void runSecond(bool lastRecordOnly) {
        StrategyChart c = chart();
        DynamicStrategyVariant3(c, lastRecordOnly, false);
    }
    CandleState& state() {
        StrategyChart c = chart();
        return CandleStateOf(c);
    }
    const CandleAttrib& slot0() { return state().helpers->CandleAttribs[0]; }
    QString dateText(int r) {
        return ChartOperations::FromJulianDate(stock().GetJDate(window->PriceSeriesName(".close"), r));
    }
};

struct CandleClassRow {
    FixtureBar twoBack, before;
    int kind, prevKind, reversal;
    bool harami;
    double upperTail, lowerTail, body;  // of the bar before
};
const CandleClassRow kCandleClassRows[] = {
    {{100, 102.5, 99.5, 102}, {103, 104, 98, 99}, 3, 2, 1, false, 1, 1, 4},            // bearish engulf
    {{102, 102.5, 99.5, 100}, {99, 104, 98, 103}, 2, 3, 2, false, 1, 1, 4},            // bullish engulf
    {{100, 104.5, 99.5, 104}, {101, 103.5, 100.5, 103}, 2, 2, 5, true, 0.5, 0.5, 2},   // bullish harami
    {{100, 102.5, 99.5, 102}, {102, 105.5, 101.5, 105}, 2, 2, 8, false, 0.5, 0.5, 3},  // two rising
    {{104, 104.5, 99.5, 100}, {103, 103.5, 100.5, 101}, 3, 3, 6, true, 0.5, 0.5, 2},   // bearish harami
    {{104, 104.5, 101.5, 102}, {102, 102.5, 98.5, 99}, 3, 3, 9, false, 0.5, 0.5, 3},   // two falling
    {{100, 102.5, 99.5, 102}, {101, 102, 100, 101}, 1, 2, 7, true, 1, 1, 0},           // doji inside
};

class CandleClassification : public CandleAttributeStrategiesTest,
                             public ::testing::WithParamInterface<CandleClassRow> {};

TEST_P(CandleClassification, OfTheTwoBarsBeforeTheBar) {
    const CandleClassRow& row = GetParam();
    loadBars(withDojis(8, {row.twoBack, row.before, kDoji}));
    runFirst(false);
    const CandleAttrib& a = slot0();
    EXPECT_EQ(a.Kind, row.kind);
    EXPECT_EQ(a.PrevKind, row.prevKind);
    EXPECT_EQ(a.ReversalStatus, row.reversal);
    EXPECT_EQ(a.IsHarami, row.harami);
    EXPECT_DOUBLE_EQ(a.UpperTail, row.upperTail);
    EXPECT_DOUBLE_EQ(a.LowerTail, row.lowerTail);
    EXPECT_DOUBLE_EQ(a.Body, row.body);
}

INSTANTIATE_TEST_SUITE_P(Table, CandleClassification, ::testing::ValuesIn(kCandleClassRows));

TEST_F(CandleAttributeStrategiesTest, ATargetExitOfTheOpenedTrendIsMarked) {
    loadBars(withDojis(9, {kRise1, kRise2, kOpenBar}));
    window->dynamic.DynamicTGT_Price = 105.8;
    runFirst(false);
    EXPECT_EQ(pictureMarks(), "USER1@12:106");
    const ChartObject* mark = stock().object(505, QStringLiteral("USER1"));
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->picture, temp.path(QStringLiteral("\\Image\\ExitBuyTGT.bmp")));
    EXPECT_EQ(mark->text, QStringLiteral("EXIT TARGET : ACME @ 105.8\r\nDate: ") + dateText(12));
    expectSignal("BUY", "EXIT", 12);
    EXPECT_EQ(state().SignalState, CandleState::kTargetExit);
    const ChartObject* retrace = stock().object(7, QStringLiteral("LTPDebug"));
    ASSERT_NE(retrace, nullptr);
    EXPECT_EQ(retrace->record1, 12);
    EXPECT_DOUBLE_EQ(retrace->value1, 105.5);
    EXPECT_EQ(popups.size(), 1u);  // the exit lies on the newest record
}

TEST_F(CandleAttributeStrategiesTest, ALevelOfZeroIsNoExit) {
    // The newest bar opens the trend (against its close), then a full run over the same bars.
    loadBars(withDojis(9, {kRise1, kRise2}));
    runFirst(false);
    openBar(kOpenBar);
    for (const bool lastRecordOnly : {true, false}) {
        runFirst(lastRecordOnly);
        EXPECT_EQ(stock().GetObjectCount(505), 0) << lastRecordOnly;
        EXPECT_EQ(window->signal.StockTrend, QStringLiteral("BUY"));
        EXPECT_EQ(window->signal.CurrentSignal, QStringLiteral("BUY"));
    }
}

TEST_F(CandleAttributeStrategiesTest, StopAndTargetExitsAreTestedAfterADayChange) {
    // Day 1 is five dojis; on day 2 the entry rule opens BUY on record 12, whose low is under the stop.
    loadBars(withDojis(9, {kRise1, kRise2, kOpenBar}), QDateTime(QDate(2023, 12, 15), QTime(9, 15)), 5);
    window->dynamic.TrailSL_Price = 104.2;
    runFirst(false);
    EXPECT_EQ(pictureMarks(), "USER1@12:106");
    const ChartObject* mark = stock().object(505, QStringLiteral("USER1"));
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->picture, temp.path(QStringLiteral("\\Image\\ExitBuySL.bmp")));
    EXPECT_TRUE(mark->text.startsWith(QStringLiteral("EXIT STOPLOSS : ACME @ 104.2\r\n")));
    EXPECT_EQ(state().SignalState, CandleState::kStopExit);
}

TEST_F(CandleAttributeStrategiesTest, TheExitNumberStaysWithinTheRetracementTable) {
    loadBars(withDojis(9, {kRise1, kRise2}));
    runFirst(false);
    state().helpers->RetracementSlot = 5;  // five exits counted already
    window->dynamic.DynamicTGT_Price = 105.4;
    openBar(kOpenBar);  // closes at 105.5, beyond the target
    runFirst(true);
    EXPECT_EQ(state().helpers->RetracementSlot, 5);
    EXPECT_DOUBLE_EQ(state().helpers->RetracementClose[5], 105.5);
    EXPECT_EQ(pictureMarks(), "USER1@12:106");
    expectSignal("BUY", "EXIT", 12);
}

TEST_F(CandleAttributeStrategiesTest, TheSecondVersionMarksATrendAgainOnlyAfterAnExit) {
    // Day 1: records 1 to 6, day 2: 7 to 12. Record 2 takes the first buy signal (the signal is
    // "EXIT" after the reset), quoting the high of record 1; the day change at 7 is the exit, and
    // record 8 takes the next.
    std::vector<FixtureBar> bars(12, kDoji);
    bars[1] = {100, 101.5, 98.5, 100};
    loadBars(bars, QDateTime(QDate(2023, 12, 15), QTime(9, 15)), 6);
    bindEntry();
    runSecond(false);
    EXPECT_EQ(pictureMarks(), "USER1@2:98.5 USER2@8:99");
    const ChartObject* first = stock().object(505, QStringLiteral("USER1"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->picture, temp.path(QStringLiteral("\\Image\\BtBuy.bmp")));
    EXPECT_EQ(first->text, QStringLiteral("BUY : ACME @ 101\r\nDate: ") + dateText(2));
    expectSignal("BUY", "EXIT", 8);

    // Bar by bar, the open trend takes no new entry mark and no order.
    for (int k = 0; k < 3; ++k) {
        openBar(kDoji);
        runSecond(true);
        runSecond(true);
    }
    EXPECT_EQ(stock().GetObjectCount(505), 2);
    EXPECT_TRUE(orders.calls.empty());
}

TEST_F(CandleAttributeStrategiesTest, WithoutAutomaticTradingTheSecondVersionClearsTheLevels) {
    loadBars(withDojis(12, {}));
    window->dynamic.DynamicTGT_Price = 50;
    window->dynamic.TrailSL_Price = 40;
    runSecond(false);
    EXPECT_DOUBLE_EQ(window->dynamic.DynamicTGT_Price, 0);
    EXPECT_DOUBLE_EQ(window->dynamic.TrailSL_Price, 0);
}

TEST_F(CandleAttributeStrategiesTest, NineBarsChangeNothing) {
    loadBars(withDojis(9, {}));
    window->signal.StockTrend = QStringLiteral("SELL");
    runFirst(false);
    runSecond(false);
    expectSignal("SELL", "", 0);
    EXPECT_TRUE(popups.empty());
}

}  // namespace
}  // namespace zentor::test
