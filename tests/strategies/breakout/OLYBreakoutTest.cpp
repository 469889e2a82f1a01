// OLY Breakout: the opening candle's verdict, the BUY day's break of the previous day's high and
// the NO TRADE day's per-bar stop-trading signal.

#include "strategies/breakout/OLYBreakout.h"
#include "tests/strategies/breakout/BreakoutStrategyFixture.h"

namespace zentor::test {
namespace {

class OLYBreakoutTest : public BreakoutStrategyFixture {
protected:
    OLYBreakoutTest() : BreakoutStrategyFixture(&OLYBreakoutStrategy, breakout::Ids::OLYBreakout) {}

    // Yesterday high 103, low 95; today's opening candle as given, judged on the next bar.
    void judged(const FixtureBar& opening) {
        loadDays({{96, 103, 96, 100}, {100, 101, 95, 99}}, {opening});
        bindEntry();
        full();
        newest();
        bar({opening.close, opening.close, opening.close, opening.close});
    }
    QString image(const char* name) { return picture(QStringLiteral("\\Image\\") + QLatin1String(name)); }
};

struct VerdictCase {
    FixtureBar opening;
    const char* verdict;
    const char* text;
};

class OLYVerdictTest : public OLYBreakoutTest, public ::testing::WithParamInterface<VerdictCase> {};

TEST_P(OLYVerdictTest, OpeningCandleDecidesTheDay) {
    const VerdictCase& k = GetParam();
    judged(k.opening);
    EXPECT_EQ(block().sOpenFire_OrderInitiateType, QLatin1String(k.verdict));
    const bool buyDay = QLatin1String(k.verdict) == QLatin1String("BUY");
    EXPECT_EQ(block().sOpenFire_HighPrice, buyDay ? 103 : 0);
    EXPECT_EQ(block().sOpenFire_LowPrice, buyDay ? 95 : 0);
    EXPECT_EQ(object(breakout::kLine, breakout::kBandUpKey) != nullptr, buyDay);
    EXPECT_EQ(object(breakout::kLine, breakout::kBandDownKey) != nullptr, buyDay);
    expectMark(breakout::kPictureMarker, QStringLiteral("OPEN-BREAK"), 3, k.opening.open, QLatin1String(k.text));
    EXPECT_EQ(object(breakout::kPictureMarker, QStringLiteral("OPEN-BREAK"))->picture,
              image(buyDay ? "ExitSellTGT.bmp" : "ExitBuy.bmp"));
}

INSTANTIATE_TEST_SUITE_P(
    Openings, OLYVerdictTest,
    ::testing::Values(VerdictCase{{100, 104, 100, 103}, "BUY", "OL Price : ACME @ 100 = 100"},
                      VerdictCase{{100, 100, 100, 100}, "NO TRADE", "Rule not match : ACME @ 100"},
                      VerdictCase{{101, 104, 100, 102}, "NO TRADE", "Rule not match : ACME @ 101"},
                      VerdictCase{{104, 104, 100, 101}, "NO TRADE", "Rule not match : ACME @ 104"}));

TEST_F(OLYBreakoutTest, BuyDayBuysOnTwoClosesAboveThePreviousHigh) {
    judged({100, 104, 100, 102});
    bar({103.5, 104, 103.2, 103.5});  // 5: one close above 103
    bar({102.5, 103.6, 102, 102.8});  // 6: back below: nothing armed
    expectSignal("", "", 0);
    EXPECT_FALSE(block().sOpenFire_CandleBrk);
    bar({103.2, 103.5, 103.1, 103.3});  // 7
    bar({103.4, 103.9, 103.3, 103.6});  // 8: the second close above: BUY
    expectSignal("BUY", "BUY", 8);
    expectMark(breakout::kBuySymbol, QStringLiteral("1BUY"), 8, 103.3, QStringLiteral("Buy ACME @ 103.3"));
    EXPECT_EQ(popups.size(), 1u);
    ASSERT_EQ(orders.calls.size(), 1u);
    // It never sells: a close below the previous day's low gives nothing.
    bar({94, 94, 94, 94});
    expectSignal("BUY", "BUY", 8);
}

TEST_F(OLYBreakoutTest, NoTradeDayMovesOneStopMarkToEachNewBar) {
    judged({101, 104, 100, 102});
    expectSignal("EXIT", "-Exit-", 4);
    expectMark(breakout::kPictureMarker, breakout::kExitKey, 4, 102, QStringLiteral("STOP TRADING : ACME @ 102"));
    const std::vector<QString> drawn = snapshot();
    tick(103, 100, 102.5);  // later ticks of the bar change nothing
    EXPECT_EQ(snapshot(), drawn);
    bar({102.5, 102.5, 102.5, 102.5});
    expectSignal("EXIT", "-Exit-", 5);
    EXPECT_EQ(object(breakout::kPictureMarker, breakout::kExitKey)->record1, 5);
    EXPECT_EQ(objectCount(breakout::kPictureMarker), 2);  // the verdict and the stop mark
}

TEST_F(OLYBreakoutTest, OpenPositionIsNotTakenOver) {
    judged({100, 104, 100, 102});
    TradeManagerEntry& e = tradeManager.at(1);
    e.PositionOpen = true;
    e.NetSide = QStringLiteral("BUY");
    bar({103.5, 104, 103.2, 103.5});
    bar({103.6, 104, 103.4, 103.8});
    expectSignal("", "", 0);
}

}  // namespace
}  // namespace zentor::test
