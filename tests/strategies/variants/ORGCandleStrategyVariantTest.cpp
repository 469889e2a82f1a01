// The ORG Candle variant on the newest bar: the entry window in real time with both ends strict,
// the band on both sides of the open in points or percent, the gap states and the one no-trade
// mark per bar, the exit types (once per trend), the refusal on the side of an open position, the
// full recompute that only resets and loads the settings, and charts too short to trade.

#include "settings_store/RobotSettings.h"
#include "strategies/priceaction/ORGCandle.h"
#include "strategies/variants/ORGCandleStrategyVariant.h"
#include "tests/strategies/priceaction/PriceActionFixture.h"

namespace zentor::test {
namespace {

class ORGCandleVariantTest : public PriceActionFixture {
protected:
    // Five-minute bars of the 15th, the newest stamped 10:15 and opening at `open` after a bar
    // closing at `previousClose`; [ORG Candle] as given.
    void start(const QByteArray& ini, double open = 250, double previousClose = 249) {
        writeStrategyIni(ini);
        std::vector<FixtureBar> bars(11, FixtureBar{248, 249, 247, 248});
        bars.push_back({248, 250, 247, previousClose});
        bars.push_back({open, open, open, open});
        loadIntervalBars(bars, 5, QTime(9, 15));
        ASSERT_EQ(barClock(records()), QLatin1String("10:15:00"));
        runVariant(false);
    }
    void runVariant(bool lastRecordOnly) {
        StrategyChart c = chart();
        ORGCandleStrategyVariant(c, lastRecordOnly, false);
    }
    // One quote on the newest bar (its open kept), the last trade time at `time` of its day.
    void quoteAt(double close, const char* time) {
        const int n = records();
        const double o = value(".open", n);
        const double date = stock().GetJDate(QString(), n);
        stock().EditValue(window->PriceSeriesName(".high"), date, std::max({o, close, value(".high", n)}));
        stock().EditValue(window->PriceSeriesName(".low"), date, std::min({o, close, value(".low", n)}));
        stock().EditValue(window->PriceSeriesName(".close"), date, close);
        live.ticks.LastAppliedTradeTime = time == nullptr ? 0 : stampOn(date, time);
        runVariant(true);
    }
    ORGCandleVariantState& state() {
        return StrategyStateOf(live).Own<ORGCandleVariantState>(VariantSlots::ORGCandle);
    }
};

const QByteArray kOrgVariantPercentIni = "[ORG Candle]\nSet Default=True\nEntry Threshold Type=1\nEntry Threshold Point=0.5\n"
                               "EntryTime=00:01:00\nExitTime=00:01:00\nExit Type=0\n";

struct OrgWindowCase {
    double close;
    const char* time;  // null: no tick received yet
    const char* signal;
};

TEST_F(ORGCandleVariantTest, EntriesNeedACloseBeyondTheBandStrictlyInsideTheWindow) {
    // Threshold 0.5 % of an open of 250.00: a half-width of 1.25; the 10:15 five-minute bar's window
    // runs from 10:16:00 to 10:19:00, both ends excluded.
    const OrgWindowCase cases[] = {
        {251.30, "10:17:00", "BUY"}, {251.25, "10:17:00", ""},   {248.70, "10:17:00", "SELL"},
        {248.75, "10:17:00", ""},    {251.30, "10:16:00", ""},   {251.30, "10:16:01", "BUY"},
        {251.30, "10:19:00", ""},    {251.30, "10:18:59", "BUY"}, {251.30, nullptr, ""},
        {251.30, "10:20:00", ""},
    };
    for (const OrgWindowCase& k : cases) {
        SCOPED_TRACE(std::to_string(k.close) + " at " + (k.time ? k.time : "no tick"));
        start(kOrgVariantPercentIni);
        quoteAt(k.close, k.time);
        const int r = records();
        const bool entered = *k.signal != 0;
        expectSignal(k.signal, k.signal, entered ? r : 0);
        if (!entered) {
            EXPECT_EQ(marks(), 0);
            continue;
        }
        const bool buy = QLatin1String(k.signal) == QLatin1String("BUY");
        const ChartObject* m = object(505, QStringLiteral("USER1"));
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->text, buy ? markText("Buy ", 250, r) : markText("Sell ", 250, r));
        EXPECT_TRUE(m->picture.endsWith(buy ? QStringLiteral("BtBuy.bmp") : QStringLiteral("BtSell.bmp")));
        EXPECT_FALSE(m->selectable);
        EXPECT_TRUE(signal().MultipleExOnSameTrend);
    }
}

TEST_F(ORGCandleVariantTest, PointsBandGapStatesAndOneNoTradeMarkPerBar) {
    const QByteArray points = "[ORG Candle]\nSet Default=True\nEntry Threshold Type=0\nEntry Threshold Point=2\n";
    const std::pair<double, const char*> gaps[] = {{249, "BUY"}, {251, "SELL"}, {250, "NO TRADE"}};
    for (const auto& [previousClose, gap] : gaps) {
        SCOPED_TRACE(gap);
        start(points, 250, previousClose);
        quoteAt(251.5, "10:17:00");  // inside the two-point band
        EXPECT_EQ(state().sORG_CandleState, QLatin1String(gap));
        EXPECT_EQ(state().sORG_CandleRecord, records());
        const bool flat = QLatin1String(gap) == QLatin1String("NO TRADE");
        EXPECT_EQ(marks(), flat ? 1 : 0);
        if (flat) {
            EXPECT_EQ(object(505, QStringLiteral("USER1"))->text, markText("No Trade ", 250, records()));
            EXPECT_TRUE(object(505, QStringLiteral("USER1"))->picture.endsWith(QStringLiteral("ExitBuyTGT.bmp")));
        }
        quoteAt(251.8, "10:17:10");
        // Beyond the band: the entry follows the close, not the gap.
        quoteAt(252.1, "10:17:20");
        expectSignal("BUY", "BUY", records());
        quoteAt(252.5, "10:17:30");
        EXPECT_EQ(marks(), flat ? 2 : 1);
    }
}

struct OrgExitCase {
    const char* name;
    int exitType;
    bool dynamicExit;
    double previousClose;  // the gap: 249 a BUY bar, 251 a SELL bar
    double breakClose;     // a close against the BUY after the entry
    const char* breakTime;
    bool exits;
};

TEST_F(ORGCandleVariantTest, ExitTypesCloseTheTrendOnceAndKeepIt) {
    const OrgExitCase cases[] = {
        {"time exit after the window", 0, true, 249, 251.5, "10:19:01", true},
        {"time exit inside the window", 0, true, 249, 251.5, "10:18:00", false},
        {"no dynamic exit", 0, false, 249, 251.5, "10:19:30", false},
        {"break while the gap follows the trend", 1, true, 249, 248.0, "10:18:00", false},
        {"break against the gap", 1, true, 251, 248.0, "10:18:00", true},
        {"no break against the gap", 1, true, 251, 249.5, "10:18:00", false},
        {"no exit type", 2, true, 251, 248.0, "10:19:30", false},
    };
    for (const OrgExitCase& k : cases) {
        SCOPED_TRACE(k.name);
        robot.DynamicExitOn = k.dynamicExit;
        const QByteArray ini = "[ORG Candle]\nSet Default=True\nEntry Threshold Point=1\nExit Type=" +
                               QByteArray::number(k.exitType) + "\n";
        start(ini, 250, k.previousClose);
        quoteAt(251.5, "10:17:00");
        const int r = records();
        expectSignal("BUY", "BUY", r);
        quoteAt(k.breakClose, k.breakTime);
        // Later quotes in the same state add nothing.
        quoteAt(k.breakClose, k.breakTime);
        if (!k.exits) {
            EXPECT_EQ(signal().CurrentSignal, QLatin1String("BUY"));
            EXPECT_EQ(marks(), 1);
            continue;
        }
        expectSignal("BUY", "EXIT", r);
        EXPECT_FALSE(signal().MultipleExOnSameTrend);
        ASSERT_EQ(marks(), 2);
        const ChartObject* exit = object(505, QStringLiteral("USER2"));
        EXPECT_EQ(exit->text, markText("EXIT ", k.breakClose, r));
        EXPECT_TRUE(exit->picture.endsWith(QStringLiteral("ExitBuy.bmp")));
    }
    robot.DynamicExitOn = false;
}

TEST_F(ORGCandleVariantTest, AnOpenPositionRefusesItsOwnSideOnly) {
    start("[ORG Candle]\nSet Default=True\nEntry Threshold Point=1\n");
    TradeManagerEntry& e = bindEntry();
    quoteAt(251.5, "10:17:00");
    expectSignal("BUY", "BUY", records());
    ASSERT_FALSE(orders.calls.empty());
    // The entry's position is copied after the order manager ran.
    EXPECT_EQ(state().sORG_PositionOpen, e.PositionOpen);

    // Robot trading off: the copy stays as it is; a held BUY refuses another BUY, not a SELL.
    e.RobotTradeOn = false;
    state().sORG_PositionOpen = true;
    openIntervalBar({250, 250, 250, 250}, 5);
    quoteAt(251.5, "10:22:00");
    EXPECT_EQ(signal().CurrentSignalRecord, records() - 1);
    EXPECT_TRUE(state().sORG_PositionOpen);
    quoteAt(248.0, "10:22:10");
    expectSignal("SELL", "SELL", records());

    // A stopped entry returns before the order manager: the copy is not refreshed.
    e.RobotTradeOn = true;
    e.TradingStopped = true;
    e.PositionOpen = false;
    const std::size_t handedOff = orders.calls.size();
    quoteAt(248.1, "10:22:20");
    EXPECT_TRUE(state().sORG_PositionOpen);
    EXPECT_EQ(orders.calls.size(), handedOff);
}

TEST_F(ORGCandleVariantTest, AFullRecomputeOnlyResetsAndLoadsTheSettings) {
    // Settings kept while the chart holds an entry distance and "Set Default" is off.
    window->ohol.sOHOL_EntryVal = 10;
    window->ohol.sOHOL_EntryThresholdVal = 7;
    window->ohol.sOHOL_NoOfTrade = 3;
    start("[ORG Candle]\nSet Default=False\nEntry Threshold Point=1\nNo Of Trade=9\n");
    EXPECT_DOUBLE_EQ(window->ohol.sOHOL_EntryThresholdVal, 7);
    // Read with "Set Default" on, all but the trade count.
    writeStrategyIni("[ORG Candle]\nSet Default=True\nEntry Threshold Point=1\nExitTime=00:02:30\nNo Of Trade=9\n");
    runVariant(false);
    EXPECT_DOUBLE_EQ(window->ohol.sOHOL_EntryThresholdVal, 1);
    EXPECT_EQ(priceaction::OrgMinuteSeconds(window->ohol.sOHOL_ExitTime), 150);
    EXPECT_EQ(window->ohol.sOHOL_NoOfTrade, 3);

    // A full recompute with a bound entry and a tick inside the window: nothing drawn or handed off.
    bindEntry();
    robot.DynamicTargetOn = true;
    robot.PLMode = PLModes::System;
    window->dynamic.DynamicTGT_Price = 260;
    quoteAt(251.5, "10:17:00");
    ASSERT_NE(object(604, QStringLiteral("DYNAMIC TARGET")), nullptr);
    const std::size_t handedOff = orders.calls.size();
    const std::size_t alerts = popups.size();
    stock().RemoveObject(604, QStringLiteral("DYNAMIC TARGET"));
    runVariant(false);
    expectSignal("", "", 0);
    EXPECT_EQ(state().sORG_CandleRecord, 0);
    EXPECT_EQ(object(604, QStringLiteral("DYNAMIC TARGET")), nullptr);
    EXPECT_EQ(orders.calls.size(), handedOff);
    EXPECT_EQ(popups.size(), alerts);

    // Outside the system's P/L mode the lines are only removed.
    robot.PLMode = PLModes::Custom;
    quoteAt(251.6, "10:17:10");
    EXPECT_EQ(object(604, QStringLiteral("DYNAMIC TARGET")), nullptr);
    robot.DynamicTargetOn = false;
}

TEST_F(ORGCandleVariantTest, ChartsOfFewerThanTwoRecordsAreLeftAlone) {
    for (int count : {0, 1}) {
        SCOPED_TRACE(count);
        writeStrategyIni("[ORG Candle]\nSet Default=True\nEntry Threshold Point=1\n");
        loadIntervalBars(std::vector<FixtureBar>(static_cast<std::size_t>(count), FixtureBar{250, 250, 250, 250}), 5);
        signal().StockTrend = QStringLiteral("SELL");
        signal().CurrentSignal = QStringLiteral("EXIT");
        signal().CurrentSignalRecord = count;
        window->ohol.sOHOL_EntryThresholdVal = 5;
        runVariant(false);
        live.ticks.LastAppliedTradeTime = 20231215091700;
        runVariant(true);
        expectSignal("SELL", "EXIT", count);
        EXPECT_DOUBLE_EQ(window->ohol.sOHOL_EntryThresholdVal, 5);
        EXPECT_EQ(marks(), 0);
        EXPECT_TRUE(popups.empty());
    }
}

}  // namespace
}  // namespace zentor::test
