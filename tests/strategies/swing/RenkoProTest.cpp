// Renko Pro: the signal sequences for confirmation counts 1 and 2, the newest record left to the
// live runs, the live entry and exit marks, the resume at the last record, and the settings.

#include "strategies/swing/RenkoPro.h"

#include "chart/control/ZentorChartX.h"
#include "chart/window/Renko.h"
#include "tests/strategies/StrategyFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace zentor::test {
namespace {

// Directions: up, up, down, down, up, up (the last still forming on a full run).
const std::vector<FixtureBar> kRenkoBars = {
    {100, 101.5, 99.5, 101}, {101, 102.5, 100.5, 102}, {102, 102.5, 100.5, 101},
    {101, 101.5, 99.5, 100}, {100, 101.5, 99.5, 101},  {101, 102.5, 100.5, 102},
};

class RenkoProTest : public StrategyFixture, public ::testing::Test {
protected:
    explicit RenkoProTest(const std::vector<FixtureBar>& bars = kRenkoBars) {
        loadBars(bars);
        bindEntry();
    }
    void run(bool lastRecordOnly = false) {
        StrategyChart c = chart();
        RenkoProStrategy(c, lastRecordOnly, false);
    }
    const ChartObject* mark(const char* key) const { return window->StockChart.object(505, QLatin1String(key)); }
    RenkoProState& state() { return StrategyStateOf(live).Own<RenkoProState>(4); }
    void settings(const char* text) {
        TempRoot::writeAll(temp.path(QStringLiteral("\\settings\\Strategy.ini")),
                           QByteArray("[Renko Pro]\r\n") + text);
    }
};

TEST_F(RenkoProTest, ConfirmationCountOneSignalsEveryChangeOfDirectionAtTheOpenOfItsBar) {
    run();
    EXPECT_EQ(pictureMarks(), "BUY1@2:101 SELL2@3:102 BUY3@5:100");
    const ChartObject* buy = mark("BUY1");
    EXPECT_EQ(buy->text, QStringLiteral("Buy ACME @ 101\r\nDate: 15/12/2023 09:16:00\r\n"));
    EXPECT_TRUE(buy->picture == temp.path(QStringLiteral("\\Image\\BtBuy.bmp")));
    EXPECT_TRUE(mark("SELL2")->picture == temp.path(QStringLiteral("\\Image\\BtSell.bmp")));
    EXPECT_EQ(window->signal.StockTrend, QStringLiteral("BUY"));
    EXPECT_EQ(window->signal.CurrentSignalRecord, 5);
    EXPECT_EQ(state().RenkoLastRecord, 6) << "the forming bar is passed over";
    EXPECT_EQ(window->renko.RenkoBoxSize, 1);
    EXPECT_EQ(window->renko.RenkoBrkConfirmStopCount, 4);
    EXPECT_TRUE(popups.empty());
}

TEST_F(RenkoProTest, ConfirmationCountTwoNeedsTwoBarsInARow) {
    window->renko.RenkoBrkConfirmCount = 2;
    run();
    // The single up bar of record 5 after two down bars gives no BUY.
    EXPECT_EQ(pictureMarks(), "BUY1@2:101 SELL2@4:101");
    // A change of the count takes effect at the next full run only.
    window->renko.RenkoBrkConfirmCount = 1;
    openBar({102, 102.5, 100.5, 101});
    run(true);
    EXPECT_EQ(state().RenkoConfirmCountInUse, 2);
}

TEST_F(RenkoProTest, ALiveSignalIsMarkedOnTheNewBarWithItsEntryMark) {
    run();
    // Record 6 closes down: a SELL marked on the new record 7 at its open, with the entry mark.
    window->StockChart.SetValueAtRecord(QStringLiteral("ACME.close"), 6, 100.5);
    openBar({100.5, 101, 100, 100.25});
    run(true);
    EXPECT_EQ(pictureMarks(), "BUY1@2:101 SELL2@3:102 BUY3@5:100 SELL4@7:100.5 SELL5@7:100.5");
    EXPECT_EQ(mark("SELL4")->text, QStringLiteral("Sell ACME @ 100.5\r\nDate: 15/12/2023 09:21:00\r\n"));
    EXPECT_EQ(mark("SELL5")->text, QStringLiteral("Sell ACME @ 100.5"));
    EXPECT_TRUE(mark("SELL5")->picture == temp.path(QStringLiteral("\\Image\\ExitBuySL.bmp")));
    EXPECT_EQ(window->signal.CurrentSignal, QStringLiteral("SELL"));
    EXPECT_EQ(window->signal.CurrentSignalRecord, 7);
    EXPECT_EQ(popups.size(), 1u);
    EXPECT_FALSE(orders.calls.empty());

    // More ticks of the same bar resume at record 7: nothing is evaluated or marked again.
    run(true);
    run(true);
    EXPECT_EQ(window->StockChart.GetObjectCount(505), 5);
    EXPECT_EQ(state().RenkoLastRecord, 7);
}

TEST_F(RenkoProTest, ALiveSignalTooFarBackIsExitedAtOnce) {
    run();
    window->StockChart.SetValueAtRecord(QStringLiteral("ACME.close"), 6, 100.5);
    // Six records arrive before the next run: the SELL of record 7 lies 5 records back.
    for (int k = 0; k < 6; ++k) openBar({100.5, 101, 100, 100.5});
    run(true);
    EXPECT_EQ(pictureMarks(), "BUY1@2:101 SELL2@3:102 BUY3@5:100 SELL4@7:100.5 EXIT5@12:100.5");
    EXPECT_EQ(mark("EXIT5")->text, QStringLiteral("Exit ACME @ 100.5"));
    EXPECT_TRUE(mark("EXIT5")->picture == temp.path(QStringLiteral("\\Image\\ExitSell.bmp")));
    EXPECT_EQ(window->signal.CurrentSignal, QStringLiteral("EXIT"));
    EXPECT_EQ(window->signal.StockTrend, QStringLiteral("SELL"));
    EXPECT_EQ(window->signal.CurrentSignalRecord, 12);
}

class RenkoProTwoBarsTest : public RenkoProTest {
protected:
    RenkoProTwoBarsTest() : RenkoProTest({{100, 101.5, 99.5, 101}, {101, 102.5, 100.5, 102}}) {}
};

TEST_F(RenkoProTwoBarsTest, AFullRunOfTwoRecordsGivesNoSignal) {
    run();
    EXPECT_EQ(pictureMarks(), "");
    EXPECT_EQ(state().RenkoSameDirectionCount, 1);
}

TEST_F(RenkoProTest, SetDefaultRefreshesTheSettingsAndAnUnreadableSwitchEndsTheRun) {
    settings("Set Default=TRUE\r\nBrick Confirm Count=2\r\nBrick Confirm Stop Count=0\r\nBrick ATR=0\r\n"
             "Brick Type=1\r\nLive Brick Creation=0.5\r\n");
    run();
    EXPECT_EQ(state().RenkoConfirmCountInUse, 2);
    EXPECT_EQ(state().RenkoStopCountInUse, 4) << "a stop count of 0 is taken as 4";
    EXPECT_FALSE(window->renko.RenkoBrkInATR);
    EXPECT_EQ(window->renko.RenkoBrkType, 1);
    EXPECT_EQ(window->renko.RenkoIsInLive, -1);
    EXPECT_EQ(pictureMarks(), "BUY1@2:101 SELL2@4:101");

    window->StockChart.ClearDrawings();
    settings("Set Default=perhaps\r\n");
    run();
    run();
    EXPECT_EQ(pictureMarks(), "");
    const QString log = QString::fromLatin1(TempRoot::readAll(temp.path(QStringLiteral("\\Logs\\Error.txt"))));
    EXPECT_EQ(log.count(QStringLiteral("Chart>>RenkoProStrategy... : Type mismatch,ErrNo: 13")), 1);
}

TEST_F(RenkoProTest, AnEmptyChartEndsTheRunAtOnce) {
    stock().ClearAll();
    run();
    EXPECT_EQ(stock().GetObjectCount(505), 0);
    EXPECT_TRUE(popups.empty());
    EXPECT_TRUE(orders.calls.empty());
}

// Renko Pro with its default settings (no "Renko Pro" section: the box worked out from the bars) on a
// chart loaded directly with fewer bars than the box's measure needs (a chart opened early in the
// day): the box falls back to a share of the last price, so the chart draws the history's bricks and
// the live ticks go on with them, as a reload of the chart does.
class RenkoProDefaults : public StrategyFixture, public ::testing::Test {
protected:
    RenkoProDefaults() {
        InstallRenkoHooks(window->hooks, ChartTypeButton{});
        dispatchStrategy(StrategyIds::RenkoPro);
        bindEntry();
    }
};

TEST_F(RenkoProDefaults, AShortChartDrawsBricksLiveAndRebuilt) {
    symbol(1, QStringLiteral("ACME"));
    const QDateTime open(QDate(2023, 12, 15), QTime(9, 15));
    // Fifteen minutes swinging some 6 points either way around 100.
    double close = 100;
    for (int k = 0; k < 15; ++k) {
        const double next = std::round((100 + 6 * std::sin((k + 1) * 0.6)) * 20) / 20;
        candle(1, barTime(open.addSecs(60 * k)), close, std::max(close, next) + 0.2, std::min(close, next) - 0.2,
               next, 10);
        close = next;
    }
    const QDateTime loaded = open.addSecs(15 * 60);
    clock.setNow(loaded);
    loadChartInto(*window, 1, ChartTypes::Renko);
    dispatchFullRun();
    EXPECT_GT(window->renko.RenkoBoxSize, 0) << "the box of a chart loaded short";
    const int rebuilt = stock().RecordCount();
    EXPECT_GE(rebuilt, 10) << "the history's bricks";

    // Ten minutes of ticks falling 10 points.
    for (int k = 1; k <= 30; ++k) liveTick(std::round((close - k / 3.0) * 20) / 20, loaded.addSecs(20 * k));
    EXPECT_GE(stock().RecordCount(), rebuilt + 5) << "the live ticks' bricks";
}

}  // namespace
}  // namespace zentor::test
