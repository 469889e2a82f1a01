// Band in/out: the full run's band replay, arming out of a narrow band and inside a wide one, the
// signal on the newest price, the stop written into the entry once the position opens and trailed
// along the run, the strategy's exit, stops that would sit on the wrong side of the entry or at 0
// (never written), bars of another day, and a close of 0 at the arming.

#include "strategies/variants/BandInOutVariant.h"
#include "strategies/variants/VariantFrame.h"
#include "tests/strategies/StrategyFixture.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

// A narrow band (run 2: high 100.10, low 100.00) left upwards by the rising bar 3. Prices on the
// tick of 0.05, as the chart keeps them.
const std::vector<FixtureBar> kBandIOOutUp = {
    {100.00, 100.10, 99.95, 100.05},
    {100.05, 100.10, 100.00, 100.00},
    {100.00, 100.40, 100.00, 100.35},
};

class BandInOutTest : public StrategyFixture, public ::testing::Test {
protected:
    void runVariant(bool lastRecordOnly) {
        StrategyChart c = chart();
        BandInOutStrategyVariant(c, lastRecordOnly, false);
    }
    BandInOutState& state() { return StrategyStateOf(live).Own<BandInOutState>(VariantSlots::BandInOut); }
    // `completed` bars and a forming one loaded with a full run, then `forming` opened and a
    // newest-bar run over it.
    void loadThenOpen(const std::vector<FixtureBar>& loaded, const FixtureBar& forming,
                      const QDate& day = QDate(2023, 12, 15)) {
        loadBars(loaded, QDateTime(day, QTime(9, 15)));
        bindEntry();
        runVariant(false);
        openBar(forming);
        runVariant(true);
    }
    void openPosition() {
        robot.OrderRiskOn = true;
        tradeManager.at(1).PositionOpen = true;
    }
    void setLive(double close) {
        stock().SetValueAtRecord(window->PriceSeriesName(".close"), stock().RecordCount(), close);
    }
};

TEST_F(BandInOutTest, FullRunReplaysTheBandOnlyAndLeavesTheFormingBar) {
    loadBars({{100, 101, 99.5, 100.8},
              {100.8, 102, 100.5, 101.8},
              {101.8, 101.9, 100.9, 101.0},
              {101.0, 101.2, 100.0, 100.2},
              {100.2, 100.3, 100.2, 100.2},
              {100.2, 100.9, 100.1, 100.8}});
    bindEntry();
    window->signal.StockTrend = QStringLiteral("BUY");
    runVariant(false);
    const BandInOutState& s = state();
    EXPECT_EQ(s.sBandIO_LstRcrd, 6);
    // Bars 3 and 4 fall: the band is the rising run 1..2; bar 5 (open = close) neither starts nor
    // extends a run, and the forming bar 6 is not evaluated.
    EXPECT_EQ(s.sBandIO_PrevRunStart, 1);
    EXPECT_EQ(s.sBandIO_PrevRunEnd, 2);
    EXPECT_EQ(s.sBandIO_PrevRunHigh, 102);
    EXPECT_EQ(s.sBandIO_PrevRunLow, 99.5);
    EXPECT_EQ(s.sBandIO_RunStart, 3);
    EXPECT_EQ(s.sBandIO_RunLow, 100.0);
    EXPECT_EQ(s.sBandIO_TrailSell, 101.9);
    EXPECT_EQ(s.sBandIO_CurDir, 0);
    EXPECT_TRUE(s.sBandIO_Pos.isEmpty());
    expectSignal("", "", 0);
    EXPECT_EQ(pictureMarks(), "");
}

TEST_F(BandInOutTest, NarrowBandLeftUpwardsArmsAndSignalsBuyAtTheNewestOpen) {
    loadThenOpen(kBandIOOutUp, {100.35, 100.50, 100.30, 100.45});
    const BandInOutState& s = state();
    EXPECT_EQ(s.sBandIO_Pos, QStringLiteral("BUY"));
    EXPECT_EQ(s.sBandIO_Stop, 100.10);
    expectSignal("BUY", "BUY", 4);
    // The order manager took the signal (and cleared MultipleExOnSameTrend as it does).
    ASSERT_EQ(orders.calls.size(), 1u);
    EXPECT_EQ(orders.calls[0].side, QStringLiteral("BUY"));
    EXPECT_EQ(s.sBandIO_EntryPrice, 100.45);
    EXPECT_EQ(pictureMarks(), "BUY1@4:100.35");
    const ChartObject* mark = stock().object(505, QStringLiteral("BUY1"));
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->text, QStringLiteral("Buy ACME @ 100.35\r\nDate: ") +
                              ChartOperations::FromJulianDate(stock().GetJDate(window->PriceSeriesName(".open"), 4)) +
                              QStringLiteral("\r\n"));
    EXPECT_FALSE(popups.empty()) << eventLog.lines.join(QStringLiteral("\n")).toStdString()
                                 << TempRoot::readAll(temp.path(QStringLiteral("\\Logs\\Error.txt"))).toStdString();
}

TEST_F(BandInOutTest, ArmedSideWaitsForThePriceToMovePastTheLastClose) {
    loadThenOpen(kBandIOOutUp, {100.35, 100.40, 100.20, 100.30});
    EXPECT_EQ(state().sBandIO_Pos, QStringLiteral("BUY"));
    expectSignal("", "EXIT", 0);
    EXPECT_EQ(pictureMarks(), "");
    // The same bar moves above the last close: one signal, and further runs add nothing.
    setLive(100.50);
    runVariant(true);
    runVariant(true);
    expectSignal("BUY", "BUY", 4);
    EXPECT_EQ(pictureMarks(), "BUY1@4:100.35");
}

TEST_F(BandInOutTest, WideLongBandFadedNearItsTopArmsSell) {
    loadThenOpen({{100, 101, 99.5, 100.8},
                  {100.8, 102, 100.5, 101.8},
                  {101.8, 103, 101.5, 102.8},
                  {102.8, 104, 102.5, 103.8},
                  {103.8, 103.9, 102.9, 103.0}},
                 {103.0, 103.1, 102.5, 102.8});
    const BandInOutState& s = state();
    EXPECT_EQ(s.sBandIO_Pos, QStringLiteral("SELL"));
    EXPECT_EQ(s.sBandIO_Stop, 104);
    expectSignal("SELL", "SELL", 6);
    EXPECT_EQ(pictureMarks(), "SELL1@6:103");
}

TEST_F(BandInOutTest, BarsOfAnotherDayThanTheServersArmNothing) {
    loadThenOpen(kBandIOOutUp, {100.35, 100.50, 100.30, 100.45}, QDate(2023, 12, 14));
    EXPECT_TRUE(state().sBandIO_Pos.isEmpty());
    expectSignal("", "", 0);
}

TEST_F(BandInOutTest, StopWrittenOnceThePositionOpensTrailedAndLeftAtTheExit) {
    loadThenOpen(kBandIOOutUp, {100.35, 100.50, 100.30, 100.45});
    openPosition();
    runVariant(true);
    TradeManagerEntry& e = tradeManager.at(1);
    EXPECT_EQ(e.StopLossPrice, 100.10);
    EXPECT_TRUE(e.StopLossModified);
    EXPECT_EQ(e.PLMode, EntryPLModes::TradeManager);
    EXPECT_EQ(state().sBandIO_StopWrites, 1);

    // Each new high of the rising run moves the stop to the low of the bar of the high before.
    openBar({100.45, 100.70, 100.42, 100.65});
    runVariant(true);
    EXPECT_EQ(e.StopLossPrice, 100.00);
    openBar({100.65, 100.90, 100.60, 100.85});
    runVariant(true);
    EXPECT_EQ(e.StopLossPrice, 100.30);
    EXPECT_EQ(state().sBandIO_StopWrites, 3);

    // The price falls below the stop: the strategy's exit, against the entry price of 100.45.
    setLive(100.20);
    runVariant(true);
    const BandInOutState& s = state();
    EXPECT_TRUE(s.sBandIO_Pos.isEmpty());
    EXPECT_EQ(s.sBandIO_ExitResult, -1);
    EXPECT_EQ(s.sBandIO_ReentryHigh, 100.70);
    EXPECT_EQ(s.sBandIO_ReentryLow, 100.00);
    expectSignal("BUY", "BUY", 4);
}

// Stops the entry never takes: above a BUY's entry price, and 0 (the band before the first change
// of colour is 0 to 0).
struct BandIOStopCase {
    const char* name;
    std::vector<FixtureBar> loaded;
    FixtureBar forming;
    const char* side;
    double stop;
};

class BandInOutWrongStop : public BandInOutTest, public ::testing::WithParamInterface<BandIOStopCase> {};

TEST_P(BandInOutWrongStop, IsNeverWrittenAndGivesNoExit) {
    const BandIOStopCase& row = GetParam();
    loadThenOpen(row.loaded, row.forming);
    ASSERT_EQ(state().sBandIO_Pos, QLatin1String(row.side)) << row.name;
    EXPECT_EQ(state().sBandIO_Stop, row.stop) << row.name;
    expectSignal(row.side, row.side, 4);
    openPosition();
    runVariant(true);
    runVariant(true);
    const TradeManagerEntry& e = tradeManager.at(1);
    EXPECT_EQ(e.StopLossPrice, 0) << row.name;
    EXPECT_FALSE(e.StopLossModified) << row.name;
    EXPECT_EQ(state().sBandIO_StopWrites, 0) << row.name;
    EXPECT_EQ(state().sBandIO_ExitResult, 0) << row.name;
    EXPECT_EQ(state().sBandIO_Pos, QLatin1String(row.side)) << row.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BandInOutWrongStop,
    ::testing::Values(
        BandIOStopCase{"buy below the narrow band carries its top",
                       {{100.00, 100.10, 99.95, 100.05}, {100.05, 100.10, 100.00, 100.00}, {99.80, 99.90, 99.75, 99.90}},
                       {99.90, 99.95, 99.85, 99.95},
                       "BUY",
                       100.10},
        BandIOStopCase{"buy before any band",
                       {{100, 100.2, 99.9, 100.1}, {100.1, 100.3, 100.0, 100.2}, {100.2, 100.4, 100.1, 100.3}},
                       {100.3, 100.5, 100.2, 100.4},
                       "BUY",
                       0},
        BandIOStopCase{"sell before any band",
                       {{100.2, 100.3, 100.0, 100.1}, {100.1, 100.15, 99.9, 100.0}, {100.0, 100.05, 99.8, 99.9}},
                       {99.9, 99.95, 99.7, 99.8},
                       "SELL",
                       0}),
    [](const ::testing::TestParamInfo<BandIOStopCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(BandInOutTest, CloseOfZeroAtTheArmingEndsTheRunLoggedWithoutAlert) {
    loadThenOpen({{100, 100.2, 99.9, 100.1}, {100.1, 100.3, 100.0, 100.2}, {0, 0, 0, 0}},
                 {100.2, 100.4, 100.1, 100.3});
    EXPECT_TRUE(state().sBandIO_Pos.isEmpty());
    EXPECT_EQ(pictureMarks(), "");
    EXPECT_TRUE(popups.empty());
    const QString log = QString::fromLatin1(TempRoot::readAll(temp.path(QStringLiteral("\\Logs\\Error.txt"))));
    EXPECT_TRUE(log.contains(QStringLiteral("Chart>>BandInOutStrategyVariant... : Division by zero"))) << log.toStdString();
}

TEST_F(BandInOutTest, ChartWithoutEntryStillSignalsAndLeavesEntryZeroBlank) {
    loadBars(kBandIOOutUp);
    runVariant(false);
    openBar({100.35, 100.50, 100.30, 100.45});
    runVariant(true);
    expectSignal("BUY", "BUY", 4);
    EXPECT_TRUE(orders.calls.empty());
}

}  // namespace
}  // namespace zentor::test
