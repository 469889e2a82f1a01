// Time Breakout: the settings, the opening candle at the entry time, and one scenario for each of
// the twelve breakout types on one-minute bars. Today's bars start at 09:15; with the default
// entry time 9:16 AM the opening candle is the 09:16 bar (record 4: open 100, high 102, low 98,
// close 101), found on the first newest bar whose last completed bar is stamped 09:16 or later.

#include "strategies/breakout/TimeBreakout.h"
#include "tests/strategies/breakout/BreakoutTestFixture.h"

namespace zentor::test {
namespace {

const auto kTimeBreakoutRun = &TimeBreakoutStrategy;
namespace Types = TimeBreakoutTypes;

class TimeBreakoutTest : public BreakoutTestFixture {
protected:
    // Full reload with the defaults, then the dialog's type and entry, then the 09:17 bar.
    void start(std::int32_t type, double entry = 1, std::int32_t entryType = 0) {
        loadDay({{100, 101, 99, 100}, {100, 102, 98, 101}});
        full(kTimeBreakoutRun, breakout::Ids::TimeBreakout);
        p().sOpenFire_BreakOutType = type;
        p().sOpenFire_EntryVal = entry;
        p().sOpenFire_EntryType = entryType;
        bar(kTimeBreakoutRun, {101, 101, 101, 101});
        ASSERT_EQ(p().sOpenFire_OpenCandle, 4);
    }
    QString signalNow() const { return window->signal.CurrentSignal; }
};

TEST(TimeBreakoutHelpers, TickRoundingAndRealSecondDelays) {
    EXPECT_DOUBLE_EQ(RoundToTickSize(100.62, 1, 1), 100.6);
    EXPECT_DOUBLE_EQ(RoundToTickSize(99.62, 1, 1), 99.6);
    EXPECT_DOUBLE_EQ(RoundToTickSize(99.62, 1, 2), 99.65);
    EXPECT_DOUBLE_EQ(RoundToTickSize(99.62, 1, 3), 0);
    EXPECT_EQ(DelaySeconds(QStringLiteral("00:00:15")), 15);
    EXPECT_EQ(DelaySeconds(QStringLiteral("1:30")), 90);
    EXPECT_EQ(DelaySeconds(QStringLiteral("00:01:30")), 90);
}

TEST_F(TimeBreakoutTest, SettingsComeFromTheScripsSectionUnlessSetDefault) {
    loadDay({{100, 101, 99, 100}});
    writeCustomStrategyIni("[Time Breakout:1]\nBreakOutType=2\nEntryType=0\nEntry=0\nDelayTime=1:30\n"
                           "BasePriceType=-3\nMultipleOrderInSameTrend=1\n");
    full(kTimeBreakoutRun, breakout::Ids::TimeBreakout);
    EXPECT_EQ(p().sOpenFire_BreakOutType, 2);
    EXPECT_EQ(p().sOpenFire_EntryVal, 10);  // an entry not above 0 reads as 10 points
    EXPECT_EQ(dt::secondsOfDay(p().sOpenFire_DelayTime), 90);
    EXPECT_EQ(p().sOpenFire_BasePriceType, 4);
    EXPECT_EQ(p().sOpenFire_MultipleExOnSameTrend, -1);
    EXPECT_EQ(dt::formatTime(p().sOpenFire_EntryTime), QStringLiteral("09:16:00"));
    EXPECT_EQ(p().sOpenFire_TmLoaded, -1);

    writeStrategyIni("[Time Breakout]\nSet Default=True\nBreakOutType=5\nEntryType=1\nEntry=0\n");
    full(kTimeBreakoutRun, breakout::Ids::TimeBreakout);
    EXPECT_EQ(p().sOpenFire_BreakOutType, 5);
    EXPECT_EQ(p().sOpenFire_EntryVal, 0.05);
}

TEST_F(TimeBreakoutTest, NoOpeningCandleBeforeTheEntryTime) {
    loadDay({{100, 101, 99, 100}});
    full(kTimeBreakoutRun, breakout::Ids::TimeBreakout);
    bar(kTimeBreakoutRun, {100, 102, 98, 101});  // 09:16 forming: the last completed bar is 09:15
    EXPECT_EQ(p().sOpenFire_OpenPrice, 0);
    EXPECT_EQ(object(breakout::kLine, "OPENFIRE-UP"), nullptr);
    bar(kTimeBreakoutRun, {101, 101, 101, 101});
    EXPECT_EQ(p().sOpenFire_OpenCandle, 4);
    EXPECT_EQ(p().sOpenFire_OpenPrice, 100);
}

TEST_F(TimeBreakoutTest, BandBreakoutOnGoingFromTheOpenPrice) {
    start(Types::BandBreakout);
    p().sOpenFire_BasePriceType = 1;
    tick(kTimeBreakoutRun, 101);  // the base is fixed: band 99..101, both sides armed
    EXPECT_EQ(p().sOpenFire_HighPrice, 101);
    EXPECT_EQ(p().sOpenFire_LowPrice, 99);
    EXPECT_TRUE(object(breakout::kPictureMarker, "Entry")->text.startsWith(QStringLiteral("Entry Price : ACME @ 100")));
    ASSERT_NE(object(breakout::kLine, "OPENFIRE"), nullptr);
    EXPECT_EQ(signalNow(), QString());  // exactly on the band
    tick(kTimeBreakoutRun, 101.5);
    EXPECT_EQ(signalNow(), QStringLiteral("BUY"));
    EXPECT_TRUE(object(breakout::kBuySymbol, "BUY")->text.startsWith(QStringLiteral("Buy ACME @ 101\r\nDate: ")));
    tick(kTimeBreakoutRun, 102);  // the held side: nothing more without multiple orders
    EXPECT_EQ(window->signal.CurrentSignalRecord, 5);
    bar(kTimeBreakoutRun, {98, 98.5, 98, 98.5});
    EXPECT_EQ(signalNow(), QStringLiteral("SELL"));
}

TEST_F(TimeBreakoutTest, BandBreakoutAverageBaseAndCompletedBarArming) {
    start(Types::BandBreakout);
    p().sOpenFire_BasePriceType = 5;
    p().sOpenFire_BandBreakType = 1;
    tick(kTimeBreakoutRun, 101);
    EXPECT_EQ(p().sOpenFire_OpenPrice, 100.3);  // (102 + 98 + 101) / 3 to one decimal
    EXPECT_EQ(p().sOpenFire_CandleBrkHighPrice, 0);
    EXPECT_EQ(object(breakout::kLine, "OPENFIRE-UP")->value1, 101.3);
    tick(kTimeBreakoutRun, 102);  // beyond the band, but no completed bar closed there
    EXPECT_EQ(signalNow(), QString());
    bar(kTimeBreakoutRun, {102, 102, 102, 102});  // the 09:17 bar closed at 101+: the upper side is armed
    EXPECT_EQ(p().sOpenFire_OrderInitiateType, QStringLiteral("BUY"));
    EXPECT_EQ(signalNow(), QStringLiteral("BUY"));
}

TEST_F(TimeBreakoutTest, BandBreakoutOfficialOpenAfterTheDayQuote) {
    start(Types::BandBreakout);
    tick(kTimeBreakoutRun, 101);
    EXPECT_EQ(dayQuoteRequests, std::vector<std::int32_t>{1});
    EXPECT_EQ(p().sOpenFire_CandleBrkProcess, 0);
    quotes.QuoteAt(1)->Open = 100.5;
    tick(kTimeBreakoutRun, 101);
    EXPECT_EQ(p().sOpenFire_OpenPrice, 100.5);
    EXPECT_EQ(p().sOpenFire_HighPrice, 101.5);
    EXPECT_EQ(dayQuoteRequests.size(), 1u);
}

TEST_F(TimeBreakoutTest, InsideBandFadesTheBand) {
    start(Types::InsideBand, 0.5);
    EXPECT_EQ(p().sOpenFire_HighPrice, 100.5);
    EXPECT_EQ(p().sOpenFire_LowPrice, 99.5);
    EXPECT_EQ(object(breakout::kLine, "OPENFIRE-UP")->color, 255u);  // the upper band sells
    tick(kTimeBreakoutRun, 100.5);  // at the upper band: SELL
    EXPECT_EQ(signalNow(), QStringLiteral("SELL"));
    tick(kTimeBreakoutRun, 99.5);
    EXPECT_EQ(signalNow(), QStringLiteral("BUY"));
}

TEST_F(TimeBreakoutTest, CandleHighLowBothSidesArmed) {
    start(Types::CandleHL);
    EXPECT_EQ(p().sOpenFire_CandleBrkHighPrice, 102);
    EXPECT_EQ(p().sOpenFire_CandleBrkLowPrice, 98);
    EXPECT_TRUE(object(breakout::kPictureMarker, "Entry")->text.startsWith(QStringLiteral("Open Price : ACME @ 100")));
    tick(kTimeBreakoutRun, 102.5);
    EXPECT_EQ(signalNow(), QStringLiteral("BUY"));
}

TEST_F(TimeBreakoutTest, CandleHighLowProMovesTheSideToTheBreakingBar) {
    start(Types::CandleHLPro);
    tick(kTimeBreakoutRun, 103);
    EXPECT_EQ(signalNow(), QString());  // no side armed yet
    EXPECT_EQ(object(breakout::kLine, "OPENFIRE-UP")->color, 65535u);  // yellow while not armed
    bar(kTimeBreakoutRun, {103, 103, 103, 103});    // 09:17 closed above 102: the side moves to its high
    EXPECT_EQ(p().sOpenFire_CandleBrkHighRcrd, 5);
    EXPECT_EQ(p().sOpenFire_HighPrice, 103);
    EXPECT_EQ(p().sOpenFire_CandleBrkLowPrice, 0);
    EXPECT_EQ(signalNow(), QString());  // exactly on the moved band
    tick(kTimeBreakoutRun, 103.5);
    EXPECT_EQ(signalNow(), QStringLiteral("BUY"));
    EXPECT_EQ(object(breakout::kLine, "OPENFIRE-UP")->color, 65280u);
}

TEST_F(TimeBreakoutTest, CandleBreakWithAWideRangeMovesTheOpeningCandleOn) {
    start(Types::CandleHLCB, 2);  // range 4 above the Entry value 2
    tick(kTimeBreakoutRun, 103);
    EXPECT_EQ(p().sOpenFire_CandleBrkCounts, 1);
    EXPECT_EQ(p().sOpenFire_HighPrice, 100);  // narrowed to low + 2, below the price: no setup
    EXPECT_EQ(signalNow(), QString());
    bar(kTimeBreakoutRun, {103, 103, 103, 103});
    EXPECT_EQ(p().sOpenFire_OpenCandle, 5);
    EXPECT_EQ(p().sOpenFire_CandleBrkCounts, 0);
}

TEST_F(TimeBreakoutTest, CandleBreakHandsTargetAndStopToTheEntry) {
    start(Types::CandleHLCB, 10);
    TradeManagerEntry& e = bindEntry();
    tick(kTimeBreakoutRun, 103);
    EXPECT_EQ(p().sOpenFire_CandleBrkCounts, 2);
    EXPECT_EQ(signalNow(), QStringLiteral("BUY"));
    e.PositionOpen = true;
    e.NetSide = QStringLiteral("BUY");
    e.NetPrice = 103;
    tick(kTimeBreakoutRun, 103.5);
    EXPECT_EQ(p().sOpenFire_CandleBrkCounts, 3);
    EXPECT_EQ(e.PLMode, EntryPLModes::TradeManager);
    EXPECT_EQ(e.TargetPrice, 123);       // net price + 2 x 10
    EXPECT_EQ(e.StopLossPrice, 98);      // the low of the last completed bar
    EXPECT_EQ(p().sOpenFire_TgtPrice, 123);
}

TEST_F(TimeBreakoutTest, OpenToTimeTakesTheDayRangeAndMarksTheMarketOpen) {
    start(Types::CandleO2T);
    tick(kTimeBreakoutRun, 101);
    EXPECT_EQ(p().sOpenFire_OpenCandle, 3);
    EXPECT_EQ(p().sOpenFire_HighPrice, 102);
    EXPECT_EQ(p().sOpenFire_LowPrice, 98);
    EXPECT_EQ(p().sOpenFire_CandleBrkHighRcrd, 4);
    ASSERT_NE(object(breakout::kPictureMarker, "MktOpen"), nullptr);
    EXPECT_EQ(object(breakout::kPictureMarker, "MktOpen")->record1, 3);
    tick(kTimeBreakoutRun, 97);
    EXPECT_EQ(signalNow(), QStringLiteral("SELL"));
}

TEST_F(TimeBreakoutTest, BodyProMovesTheStopToTheMidpointWhileAPositionIsOpen) {
    start(Types::CandleO2CPro);
    TradeManagerEntry& e = bindEntry();
    tick(kTimeBreakoutRun, 100.5);
    EXPECT_EQ(p().sOpenFire_HighPrice, 101);
    EXPECT_EQ(p().sOpenFire_LowPrice, 100);
    EXPECT_EQ(p().sOpenFire_CandleBrkCounts, 1);
    tick(kTimeBreakoutRun, 101.5);
    EXPECT_EQ(signalNow(), QStringLiteral("BUY"));
    e.PositionOpen = true;
    e.NetSide = QStringLiteral("BUY");
    tick(kTimeBreakoutRun, 101.6);
    EXPECT_EQ(p().sOpenFire_CandleBrkCounts, 2);
    EXPECT_EQ(p().sOpenFire_LowPrice, 100.5);
    EXPECT_EQ(p().sOpenFire_HighPrice, 0);
    EXPECT_EQ(object(breakout::kLine, "OPENFIRE-UP"), nullptr);  // a band of 0 is not drawn
}

TEST_F(TimeBreakoutTest, BodyCloseArmsOnlyTheSideAClosedBarPassed) {
    start(Types::CandleO2CC);
    tick(kTimeBreakoutRun, 102);
    EXPECT_EQ(signalNow(), QString());
    bar(kTimeBreakoutRun, {99.5, 99.5, 99.5, 99.5});  // 09:17 closed at 102: the upper side only
    EXPECT_NE(p().sOpenFire_CandleBrkHighPrice, 0);
    EXPECT_EQ(p().sOpenFire_CandleBrkLowPrice, 0);
    EXPECT_EQ(signalNow(), QString());  // below the lower band, which is not armed
    tick(kTimeBreakoutRun, 101.5);
    EXPECT_EQ(signalNow(), QStringLiteral("BUY"));
}

TEST_F(TimeBreakoutTest, BodyOpenCloseNeedsTheOpenBeyondToo) {
    start(Types::CandleO2COC);
    tick(kTimeBreakoutRun, 102);  // the 09:17 bar opened at 101, inside the body's top
    bar(kTimeBreakoutRun, {102, 102, 102, 102});
    EXPECT_EQ(p().sOpenFire_CandleBrkHighPrice, 0);
    bar(kTimeBreakoutRun, {102, 102, 102, 102});  // 09:18 opened and closed above
    EXPECT_NE(p().sOpenFire_CandleBrkHighPrice, 0);
    EXPECT_EQ(signalNow(), QStringLiteral("BUY"));
}

TEST_F(TimeBreakoutTest, CloseToCloseArmsOneSideAndTakesTheOtherLineOff) {
    start(Types::BreakoutC2C);
    tick(kTimeBreakoutRun, 101);
    EXPECT_EQ(p().sOpenFire_HighPrice, 101);
    EXPECT_EQ(p().sOpenFire_LowPrice, 101);
    tick(kTimeBreakoutRun, 102);
    bar(kTimeBreakoutRun, {102, 102, 102, 102});
    EXPECT_EQ(p().sOpenFire_OrderInitiateType, QStringLiteral("BUY"));
    EXPECT_EQ(object(breakout::kLine, "OPENFIRE-DOWN"), nullptr);
    EXPECT_NE(object(breakout::kStaticText, "BAND-DOWN"), nullptr);
    EXPECT_EQ(signalNow(), QStringLiteral("BUY"));
}

TEST_F(TimeBreakoutTest, OpeningRangeBreakIsConfirmedAfterTheDelay) {
    start(Types::CandleHLORB);
    tick(kTimeBreakoutRun, 103);  // seen at 09:17: the delay starts, nothing armed
    EXPECT_EQ(p().sOpenFire_ThresholdDirection, 1);
    EXPECT_EQ(p().sOpenFire_CandleBrkHighPrice, 0);
    tick(kTimeBreakoutRun, 103.5);  // the same bar: the step waits for the next one
    EXPECT_EQ(signalNow(), QString());
    bar(kTimeBreakoutRun, {103, 103, 103, 103});  // 09:18, still above: confirmed
    EXPECT_EQ(p().sOpenFire_CandleBrkHighPrice, 102);
    EXPECT_EQ(p().sOpenFire_OrderInitiateType, QStringLiteral("BUY"));
    EXPECT_EQ(signalNow(), QStringLiteral("BUY"));
}

TEST_F(TimeBreakoutTest, OpenHighLowTakesTheCloseAsTheBullishLowerBand) {
    start(Types::CandleOHL);
    tick(kTimeBreakoutRun, 101.5);
    EXPECT_EQ(p().sOpenFire_HighPrice, 102);
    EXPECT_EQ(p().sOpenFire_LowPrice, 101);  // bullish: the close is the lower band
    tick(kTimeBreakoutRun, 100.5);
    EXPECT_EQ(signalNow(), QStringLiteral("SELL"));
}

TEST_F(TimeBreakoutTest, SignalSourceRaisesNoAlertAndNoOrder) {
    start(Types::CandleHL);
    bindEntry();
    openBar({103, 103, 103, 103});
    newest(kTimeBreakoutRun, true);
    EXPECT_EQ(signalNow(), QStringLiteral("BUY"));
    EXPECT_TRUE(orders.calls.empty());
    EXPECT_TRUE(popups.empty());
    newest(kTimeBreakoutRun);
    EXPECT_EQ(orders.calls.size(), 1u);
    EXPECT_EQ(popups.size(), 1u);
}

TEST_F(TimeBreakoutTest, MultipleOrdersRepeatTheSignalOnEveryBarWhileFlat) {
    start(Types::CandleHL);
    p().sOpenFire_MultipleExOnSameTrend = -1;
    bar(kTimeBreakoutRun, {103, 103, 103, 103});
    EXPECT_EQ(window->signal.CurrentSignalRecord, 6);
    bar(kTimeBreakoutRun, {103, 103, 103, 103});
    EXPECT_EQ(window->signal.CurrentSignalRecord, 7);
    EXPECT_TRUE(window->signal.MultipleExOnSameTrend);
}

}  // namespace
}  // namespace zentor::test
