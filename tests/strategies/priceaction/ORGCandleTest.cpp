// ORG Candle inside the forming candle: the entry window in real time, entries between the entry
// and the threshold distance, the trade limit per candle, the exit types, marks and event-log
// lines once per change of state, and the dynamic exit turned on for its own chart only.

#include "settings_store/RobotSettings.h"
#include "strategies/framework/OrderManager.h"
#include "strategies/priceaction/PriceActionRun.h"
#include "tests/strategies/priceaction/PriceActionFixture.h"

namespace zentor::test {
namespace {

const std::int32_t kOrgId = priceaction::Ids::ORGCandle;

class ORGCandleTest : public PriceActionFixture {
protected:
    // Five-minute bars, the newest stamped 10:15 and opening at 100; the defaults of Strategy.ini
    // (entry 10, threshold 20, five trades, one minute each side, exit type 0).
    void start(const QByteArray& ini = {}) {
        if (!ini.isEmpty()) writeStrategyIni(ini);
        std::vector<FixtureBar> bars(12, FixtureBar{98, 99, 97, 98});
        bars.push_back({100, 100, 100, 100});
        loadIntervalBars(bars, 5, QTime(9, 15));
        ASSERT_EQ(barClock(records()), QLatin1String("10:15:00"));
        full(kOrgId);
        eventLog.lines.clear();
    }
    void close(double price, const char* time) {
        tick(kOrgId, {std::max(price, 100.0), std::min(price, 100.0), price, time});
    }
    int lines(const QString& start) {
        int n = 0;
        for (const QString& l : eventLog.lines) n += l.startsWith(start) ? 1 : 0;
        return n;
    }
};

TEST_F(ORGCandleTest, EntriesAreMarkedInsideTheWindowBetweenTheEntryAndThresholdDistances) {
    start();
    const OhOlParams& s = window->ohol;
    EXPECT_DOUBLE_EQ(s.sOHOL_EntryVal, 10);
    EXPECT_DOUBLE_EQ(s.sOHOL_EntryThresholdVal, 20);
    EXPECT_EQ(s.sOHOL_NoOfTrade, 5);
    const int r = records();
    // A rise of exactly 10 is no entry; 15 is, but not before the entry moment 10:16:00.
    close(110, "10:15:40");
    expectSignal("", "", 0);
    close(115, "10:16:00");
    expectSignal("", "", 0);
    close(115, "10:16:01");
    expectSignal("BUY", "BUY", r);
    EXPECT_EQ(object(505, QStringLiteral("BUY"))->text, markText("Buy ", 100, r));
    // The five diagnostics once for the candle, whatever the number of quotes.
    EXPECT_EQ(lines(QStringLiteral("Candle Time: 15/12/2023 10:15:00")), 1);
    EXPECT_EQ(lines(QStringLiteral("FinalEntry: 15/12/2023 10:16:00")), 1);
    EXPECT_EQ(lines(QStringLiteral("FinalExit: 15/12/2023 10:19:00")), 1);
    EXPECT_EQ(lines(QStringLiteral("ThresholdEntryTime: 20231215101600")), 1);
    EXPECT_EQ(lines(QStringLiteral("ThresholdExitTime: 20231215101900")), 1);

    // A rise of the threshold or more is no entry.
    start();
    close(120, "10:17:00");
    expectSignal("", "", 0);
    close(85, "10:17:00");
    expectSignal("SELL", "SELL", records());
}

TEST_F(ORGCandleTest, ExitTypeZeroExitsOnASmallCounterMoveAndAtTheExitMomentOnce) {
    start();
    const int r = records();
    close(115, "10:17:00");
    // Fallen below the open by less than 10: the exit, marked once with its own picture.
    close(95, "10:17:30");
    expectSignal("BUY", "EXIT", r);
    EXPECT_FALSE(signal().MultipleExOnSameTrend);
    const ChartObject* exit = object(505, QStringLiteral("EXIT"));
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->text, markText("EXIT ", 95, r));
    EXPECT_EQ(exit->picture, temp.path(QStringLiteral("\\Image\\ExitBuy.bmp")));
    const auto after = snapshot();
    close(96, "10:17:40");
    close(96, "10:19:30");
    EXPECT_EQ(snapshot(), after);
    EXPECT_EQ(lines(QStringLiteral("Exit time")), 0);

    // Held past the exit moment 10:19:00: one exit and one line however many quotes follow.
    start();
    close(115, "10:18:00");
    close(116, "10:19:00");
    expectSignal("BUY", "BUY", r);
    for (int k = 0; k < 4; ++k) close(116, "10:19:20");
    expectSignal("BUY", "EXIT", r);
    EXPECT_EQ(lines(QStringLiteral("Exit time for the ORG Candle has been reached - 15/12/2023 10:19:00")), 1);
    EXPECT_EQ(object(505, QStringLiteral("EXIT"))->text, markText("EXIT ", 116, r));
}

TEST_F(ORGCandleTest, ExitTypeOneReversesInALaterCandle) {
    start("[ORG Candle]\r\nSet Default=1\r\nExit Type=1\r\nEntryTime=01:02:03\r\n");
    EXPECT_EQ(window->ohol.sOHOL_ExitType, 1);
    // Only the minutes and seconds of the setting count: entries from 10:17:03.
    close(115, "10:17:03");
    expectSignal("", "", 0);
    close(115, "10:17:04");
    expectSignal("BUY", "BUY", records());
    // No exit at the exit moment under this type.
    close(115, "10:19:30");
    expectSignal("BUY", "BUY", records());
    // The next candle falls by more than 10 but less than 20: a SELL.
    openIntervalBar({100, 100, 100, 100}, 5);
    close(88, "10:22:30");
    expectSignal("SELL", "SELL", records());
}

TEST_F(ORGCandleTest, TheTradeLimitIsMarkedOncePerCandleAndLoggedOncePastTheExitMoment) {
    start();
    window->ohol.sOHOL_NoOfTrade = 1;
    const int r = records();
    close(115, "10:17:00");  // BUY, trade 1
    close(85, "10:17:10");   // SELL detected, trade 2: over the limit
    expectSignal("BUY", "EXIT", r);
    const ChartObject* limit = object(505, QStringLiteral("EXIT"));
    ASSERT_NE(limit, nullptr);
    EXPECT_EQ(limit->text, QLatin1String("In this candle, The maximum trading value is reached"));
    EXPECT_EQ(limit->picture, temp.path(QStringLiteral("\\Image\\ExitBuyTGT.bmp")));
    close(115, "10:17:20");  // BUY detected, trade 3
    for (int k = 0; k < 3; ++k) close(115, "10:19:30");
    EXPECT_EQ(lines(QStringLiteral("The ORG Candle trade limit (1) has been reached.")), 1);
}

TEST_F(ORGCandleTest, PastTheTradeLimitTheExitMomentStillEndsTheTrendSoTheNextCandleEntersOnTheSameSide) {
    // Quotes through the chart's live path, one trade a candle, the chart's entry trading by robot.
    start("[ORG Candle]\r\nSet Default=1\r\nNo Of Trade=1\r\n");
    ASSERT_EQ(window->ohol.sOHOL_NoOfTrade, 1);
    bindEntry();
    dispatchStrategy(kOrgId);
    const int r = records();
    const auto at = [](const char* time) {
        return QDateTime(QDate(2023, 12, 15), QTime::fromString(QLatin1String(time), QStringLiteral("hh:mm:ss")));
    };
    liveTick(115, at("10:17:00"));  // BUY, the candle's one trade
    expectSignal("BUY", "BUY", r);
    liveTick(85, at("10:17:10"));   // a SELL detected over the limit: the trade-limit mark
    expectSignal("BUY", "EXIT", r);
    liveTick(85, at("10:19:30"));   // past the exit moment: no second exit mark
    const ChartObject* limit = object(505, QStringLiteral("EXIT"));
    ASSERT_NE(limit, nullptr);
    EXPECT_EQ(limit->picture, temp.path(QStringLiteral("\\Image\\ExitBuyTGT.bmp")));
    EXPECT_EQ(lines(QStringLiteral("Exit time")), 0);

    // The next candle falls by more than the entry distance: a SELL, on the side last detected.
    liveTick(100, at("10:20:00"));
    ASSERT_EQ(records(), r + 1);
    liveTick(88, at("10:21:30"));
    expectSignal("SELL", "SELL", r + 1);
    const ChartObject* sell = object(505, QStringLiteral("SELL"));
    ASSERT_NE(sell, nullptr);
    EXPECT_EQ(sell->record1, r + 1);
    ASSERT_FALSE(orders.calls.empty());
    EXPECT_EQ(orders.calls.back().side, QLatin1String("SELL"));
}

TEST_F(ORGCandleTest, TheDynamicExitIsOnForThisChartOnlyAndTheProgramSettingIsUntouched) {
    start();
    EXPECT_FALSE(robot.DynamicExitOn);
    EXPECT_TRUE(StrategyStateOf(live).ChartDynamicExitOn);
    // The order manager of this chart closes a position against the trend.
    TradeManagerEntry& e = bindEntry();
    e.NetSide = QStringLiteral("SELL");
    e.NetQty = 10;
    e.PositionOpen = true;
    signal().StockTrend = QStringLiteral("BUY");
    {
        StrategyChart c = chart();
        CheckHitDynamicTGTandSL(c);
    }
    ASSERT_EQ(orders.calls.size(), 1u);
    EXPECT_EQ(orders.calls[0].side, QLatin1String("BUY"));

    // Another strategy on the chart runs without it.
    full(priceaction::Ids::CTR);
    EXPECT_FALSE(StrategyStateOf(live).ChartDynamicExitOn);
    e.NetSide = QStringLiteral("SELL");
    e.PositionOpen = true;
    signal().StockTrend = QStringLiteral("BUY");
    {
        StrategyChart c = chart();
        CheckHitDynamicTGTandSL(c);
    }
    EXPECT_EQ(orders.calls.size(), 1u);
    EXPECT_FALSE(robot.DynamicExitOn);
}

}  // namespace
}  // namespace zentor::test
