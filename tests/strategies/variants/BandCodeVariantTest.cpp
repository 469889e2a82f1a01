// Band code: the day's band and levels rebuilt by a full run, the tick class and smallest band per
// exchange and first close, the band states a completed bar of today enters (strict edges, the
// direction a flat bar keeps, another date, a band within the tolerance, an open position), the
// confirmation by the last price and its mark with the entry's target and stop, the lapse of an
// unconfirmed state, the outcomes of a followed position, the breakout after a failed trade (both
// sides, never confirmed against a price of 0), signal-source runs, a chart without an entry
// (element 0 untouched) and a chart without records (no alert).

#include "strategies/variants/BandCodeVariant.h"
#include "strategies/variants/VariantFrame.h"
#include "tests/strategies/StrategyFixture.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

const QDate kBandCodeToday(2023, 12, 15);

// The day's first bar: band 100 to 110 (range 10), first close 108: tick 0.05, smallest band 1.05;
// levels 107.6 and 106.15 below the top, 103.8 and 102.35 above the bottom.
const FixtureBar kBandCodeOpening{100, 110, 100, 108};

class BandCodeTest : public StrategyFixture, public ::testing::Test {
protected:
    void runVariant(bool lastRecordOnly, bool asSignalSource = false) {
        StrategyChart c = chart();
        BandCodeStrategyVariant(c, lastRecordOnly, asSignalSource);
    }
    BandCodeState& state() { return BandCodeStateOf(StrategyStateOf(live)); }

    // `loaded` (the last one forming) with a full run, then `next` opened with a newest-bar run:
    // the bar that was forming is evaluated as completed.
    void loadThenOpen(const std::vector<FixtureBar>& loaded, const FixtureBar& next, bool withEntry = true,
                      const QDate& day = kBandCodeToday) {
        loadBars(loaded, QDateTime(day, QTime(9, 15)));
        if (withEntry) bindEntry();
        runVariant(false);
        openBar(next);
        runVariant(true);
    }
    // The forming bar's prices, as ticks leave them.
    void setLive(const FixtureBar& b) {
        const int n = stock().RecordCount();
        const std::pair<const char*, double> fields[] = {
            {".open", b.open}, {".high", b.high}, {".low", b.low}, {".close", b.close}};
        for (const auto& [suffix, value] : fields) stock().SetValueAtRecord(window->PriceSeriesName(suffix), n, value);
    }
    void setLast(double close) { stock().SetValueAtRecord(window->PriceSeriesName(".close"), stock().RecordCount(), close); }
    void tick(double close) {
        setLast(close);
        runVariant(true);
    }
    void bothLimitsOn() {
        robot.OrderRiskOn = true;
        robot.OrderProfitOn = true;
    }
    QString markText(const char* verb, double price, int r) {
        return QLatin1String(verb) + QStringLiteral("ACME @ ") + QString::number(price) + QStringLiteral("\r\nDate: ") +
               ChartOperations::FromJulianDate(stock().GetJDate(window->PriceSeriesName(".open"), r)) +
               QStringLiteral("\r\n");
    }
};

TEST_F(BandCodeTest, ToleranceTable) {
    struct Row {
        const char* exchange;
        double close;
        int tickClass;
        double tolerance;
    };
    const Row rows[] = {
        {"MCX", 500, 1, 2.0},      {"MCX", 500.05, 2, 3.0},   {"MCX", 1000, 2, 6.0},   {"MCX", 1250, 4, 10},
        {"NSE", 108, 1, 1.05},     {"NSE", 300, 1, 3.0},      {"NSE", 301, 2, 2.7},    {"", 500, 2, 4.5},
        {"NFO", 1000, 2, 7.0},     {"NSE", 5000, 2, 25},      {"NSE", 5001, 3, 25},    {"NSE", 10000, 3, 50},
        {"NSE", 10001, 4, 30},
    };
    for (const Row& r : rows) {
        const BandCodeTolerance t = BandCodeToleranceFor(QLatin1String(r.exchange), r.close);
        EXPECT_EQ(t.tickClass, r.tickClass) << r.exchange << " " << r.close;
        EXPECT_DOUBLE_EQ(t.tolerance, r.tolerance) << r.exchange << " " << r.close;
    }
}

TEST_F(BandCodeTest, FullRunRebuildsTheLastDaysBandWithoutStatesOrMarks) {
    // Yesterday's two bars, today's three and a forming one that the full run leaves alone.
    loadBars({{90, 95, 89, 94},
              {94, 96, 93, 95},
              {100, 104, 100, 103},
              {103, 110, 102, 108},
              {108, 108, 101, 102},
              {102, 130, 50, 101}},
             QDateTime(QDate(2023, 12, 14), QTime(9, 15)), 2);
    bindEntry();
    window->signal.StockTrend = QStringLiteral("BUY");
    window->signal.CurrentSignal = QStringLiteral("BUY");
    runVariant(false);
    const BandCodeState& s = state();
    EXPECT_EQ(s.sBC_LastRecord, 6);
    EXPECT_EQ(s.sBC_BandHigh, 110);
    EXPECT_EQ(s.sBC_BandLow, 100);
    EXPECT_EQ(s.sBC_BandRange, 10);
    EXPECT_DOUBLE_EQ(s.sBC_Level236H, 107.6);
    EXPECT_DOUBLE_EQ(s.sBC_Level382H, 106.15);
    EXPECT_DOUBLE_EQ(s.sBC_Level382L, 103.8);
    EXPECT_DOUBLE_EQ(s.sBC_Level236L, 102.35);
    // The day's first close (103) sets the tick and the smallest band.
    EXPECT_EQ(s.sBC_TickClass, 1);
    EXPECT_DOUBLE_EQ(s.sBC_Tolerance, 1.0);
    EXPECT_EQ(s.sBC_CandleDir, -1);
    EXPECT_TRUE(s.sBC_Code.isEmpty());
    expectSignal("", "", 3);
    EXPECT_EQ(pictureMarks(), "");
    EXPECT_TRUE(popups.empty());
}

struct BandCodeEntryCase {
    const char* what;
    FixtureBar first;   // the day's first bar
    FixtureBar second;  // the completed bar the state is entered on
    int change;         // 0 none, 1 the bars are of the day before the server's, 2 a position is open
    const char* code;   // the state entered, "" none
    double target, stop;
};

class BandCodeEntryTest : public BandCodeTest, public ::testing::WithParamInterface<BandCodeEntryCase> {};

TEST_P(BandCodeEntryTest, CompletedBarOfTodayEntersTheFirstStateThatHolds) {
    const BandCodeEntryCase& k = GetParam();
    loadBars({k.first, k.second}, QDateTime(k.change == 1 ? kBandCodeToday.addDays(-1) : kBandCodeToday, QTime(9, 15)));
    bindEntry();
    runVariant(false);
    if (k.change == 2) tradeManager.at(1).PositionOpen = true;
    // The newest price stays at the completed close: nothing confirms.
    openBar({k.second.close, k.second.close, k.second.close, k.second.close});
    runVariant(true);
    const BandCodeState& s = state();
    EXPECT_EQ(s.sBC_Code, QLatin1String(k.code)) << k.what;
    EXPECT_TRUE(s.sBC_Signal.isEmpty()) << k.what;
    EXPECT_EQ(pictureMarks(), "") << k.what;
    if (*k.code == 0) {
        EXPECT_EQ(window->signal.CurrentSignal, QString()) << k.what;
        return;
    }
    EXPECT_EQ(s.sBC_CodeRecord, 2) << k.what;
    EXPECT_DOUBLE_EQ(s.sBC_Target, k.target) << k.what;
    EXPECT_DOUBLE_EQ(s.sBC_StopLoss, k.stop) << k.what;
    expectSignal("", "EXIT", 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BandCodeEntryTest,
    ::testing::Values(
        BandCodeEntryCase{"rising bar near the bottom", kBandCodeOpening, {101, 102.5, 100.5, 102}, 0, "WBBB", 103.8, 100},
        BandCodeEntryCase{"falling bar near the top", kBandCodeOpening, {109, 109.5, 107.5, 108}, 0, "WBTS", 106.15, 110},
        BandCodeEntryCase{"close on the level", kBandCodeOpening, {101, 102.5, 100.5, 102.35}, 0, "", 0, 0},
        BandCodeEntryCase{"close on the band's top", {100, 110, 100, 108}, {110.5, 110.5, 109, 110}, 0, "", 0, 0},
        BandCodeEntryCase{"falling bar near the bottom", kBandCodeOpening, {102.2, 102.5, 100.5, 102}, 0, "", 0, 0},
        BandCodeEntryCase{"a flat bar keeps the rising direction", kBandCodeOpening, {102, 102, 102, 102}, 0, "WBBB",
                          103.8, 100},
        BandCodeEntryCase{"open = close with a range has no direction", kBandCodeOpening, {102, 102.5, 101, 102}, 0, "",
                          0, 0},
        // First close 100.9: the smallest band is 1.0, the band's range only 1.
        BandCodeEntryCase{"band within the tolerance", {100, 101, 100, 100.9}, {100.1, 100.2, 100.05, 100.15}, 0, "", 0,
                          0},
        BandCodeEntryCase{"bars of another day", kBandCodeOpening, {101, 102.5, 100.5, 102}, 1, "", 0, 0},
        BandCodeEntryCase{"a position is open", kBandCodeOpening, {101, 102.5, 100.5, 102}, 2, "", 0, 0}));

TEST_F(BandCodeTest, LastPriceConfirmsIntoAMarkAndTheEntrysLevels) {
    bothLimitsOn();
    loadThenOpen({kBandCodeOpening, {101, 102.5, 100.5, 102}}, {102.1, 102.1, 101.9, 101.9});
    // Below the completed close: the state waits, no mark.
    EXPECT_EQ(state().sBC_Code, QStringLiteral("WBBB"));
    EXPECT_EQ(pictureMarks(), "");
    EXPECT_TRUE(orders.calls.empty());
    // A later tick of the same bar above it confirms, once.
    tick(102.2);
    EXPECT_TRUE(state().sBC_Signal.isEmpty());
    tick(102.3);
    expectSignal("BUY", "BUY", 3);
    EXPECT_EQ(pictureMarks(), "BUY1@3:102.1");
    const ChartObject* mark = stock().object(505, QStringLiteral("BUY1"));
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->text, markText("Buy ", 102.1, 3));
    EXPECT_TRUE(mark->picture.endsWith(QStringLiteral("BtBuy.bmp")));
    const BandCodeState& s = state();
    EXPECT_EQ(s.sBC_SignalClose, 102.2);
    const TradeManagerEntry& e = tradeManager.at(1);
    EXPECT_EQ(e.PLMode, EntryPLModes::TradeManager);
    EXPECT_TRUE(e.TargetModified);
    EXPECT_DOUBLE_EQ(e.TargetPrice, 103.8);
    EXPECT_TRUE(e.StopLossModified);
    EXPECT_EQ(e.StopLossPrice, 100);
    ASSERT_EQ(orders.calls.size(), 1u);
    EXPECT_EQ(orders.calls[0].side, QStringLiteral("BUY"));
    EXPECT_FALSE(popups.empty());
}

TEST_F(BandCodeTest, SignalSourceRunMarksWithoutAlertOrOrder) {
    loadBars({kBandCodeOpening, {101, 102.5, 100.5, 102}});
    bindEntry();
    runVariant(false, true);
    openBar({102.1, 102.3, 102, 102.2});
    runVariant(true, true);
    expectSignal("BUY", "BUY", 3);
    EXPECT_EQ(pictureMarks(), "BUY1@3:102.1");
    EXPECT_TRUE(orders.calls.empty());
    EXPECT_TRUE(popups.empty());
}

TEST_F(BandCodeTest, ChartWithoutAnEntryNeverWritesElementZero) {
    robot.OrderRiskOn = true;
    robot.OrderProfitOn = true;
    loadThenOpen({kBandCodeOpening, {101, 102.5, 100.5, 102}}, {102.1, 102.3, 102, 102.2}, false);
    expectSignal("BUY", "BUY", 3);
    const TradeManagerEntry& zero = tradeManager.TradeManagerEntries.at(0);
    EXPECT_EQ(zero.PLMode, 0);
    EXPECT_EQ(zero.TargetPrice, 0);
    EXPECT_EQ(zero.StopLossPrice, 0);
    EXPECT_FALSE(zero.TargetModified);
    EXPECT_FALSE(zero.StopLossModified);
}

TEST_F(BandCodeTest, UnconfirmedStateLapsesOneBarAfterItsEntry) {
    loadThenOpen({kBandCodeOpening, {101, 102.5, 100.5, 102}}, {102, 102, 101.9, 101.9});
    ASSERT_EQ(state().sBC_Code, QStringLiteral("WBBB"));
    // The next bar closes without a state of its own (a falling bar in the middle of the band).
    setLive({105, 105.5, 104, 104.5});
    openBar({104.5, 104.5, 104.5, 104.5});
    runVariant(true);
    EXPECT_TRUE(state().sBC_Code.isEmpty());
    EXPECT_EQ(pictureMarks(), "");
}

struct BandCodeFollowCase {
    const char* code;
    double last;
    const char* outcome;  // "" the state goes on
};

class BandCodeFollowTest : public BandCodeTest, public ::testing::WithParamInterface<BandCodeFollowCase> {};

TEST_P(BandCodeFollowTest, OpenPositionIsFollowedToItsTargetOrStop) {
    const BandCodeFollowCase& k = GetParam();
    bothLimitsOn();
    loadBars({kBandCodeOpening, {101, 102.5, 100.5, 102}, {102, 102, 102, 102}});
    bindEntry().PositionOpen = true;
    runVariant(false);
    // A state held since its mark at 102: target 105 (BUY side) or 99, stop 99 or 105.
    BandCodeState& s = state();
    const bool buy = k.code[3] == 'B';
    s.sBC_Code = QLatin1String(k.code);
    s.sBC_Target = buy ? 105 : 99;
    s.sBC_StopLoss = buy ? 99 : 105;
    s.sBC_SignalClose = 102;
    tick(buy ? 103 : 101);  // the favourable extreme so far
    tick(k.last);
    EXPECT_EQ(s.sBC_Outcome, QLatin1String(k.outcome)) << k.code << " " << k.last;
    EXPECT_EQ(s.sBC_ExtremeClose, buy ? std::max(103.0, k.last) : std::min(101.0, k.last)) << k.code;
    if (*k.outcome == 0) {
        EXPECT_EQ(s.sBC_Code, QLatin1String(k.code));
        return;
    }
    EXPECT_TRUE(s.sBC_Code.isEmpty());
    EXPECT_EQ(s.sBC_ExitClose, k.last);
    EXPECT_EQ(s.sBC_PrevSignalClose, 102);
}

INSTANTIATE_TEST_SUITE_P(Table, BandCodeFollowTest,
                         ::testing::Values(BandCodeFollowCase{"WBBB", 105, "WBS"}, BandCodeFollowCase{"WBBB", 99, "WBF"},
                                           BandCodeFollowCase{"WBBB", 104.95, ""},
                                           BandCodeFollowCase{"OBBB", 105.5, "OBS"},
                                           BandCodeFollowCase{"OBBB", 98, "OBF"}, BandCodeFollowCase{"WBTS", 99, "WBS"},
                                           BandCodeFollowCase{"WBTS", 105, "WBF"}, BandCodeFollowCase{"WBTS", 99.05, ""},
                                           BandCodeFollowCase{"OBBS", 98.5, "OBS"},
                                           BandCodeFollowCase{"OBBS", 106, "OBF"}));

TEST_F(BandCodeTest, PositionIsNotFollowedWithoutBothLimitsNorToAPriceOfZero) {
    loadBars({kBandCodeOpening, {101, 102.5, 100.5, 102}, {102, 102, 102, 102}});
    bindEntry().PositionOpen = true;
    runVariant(false);
    BandCodeState& s = state();
    s.sBC_Code = QStringLiteral("WBBB");
    s.sBC_Target = 105;
    s.sBC_StopLoss = 99;
    robot.OrderRiskOn = true;  // the profit limit stays off
    tick(98);
    EXPECT_TRUE(s.sBC_Outcome.isEmpty());
    bothLimitsOn();
    tick(0);
    EXPECT_TRUE(s.sBC_Outcome.isEmpty());
    EXPECT_EQ(s.sBC_Code, QStringLiteral("WBBB"));
}

// A day traded from one side of the band and then broken out of after the failed trade: the
// bottom buy (or the top sell), its stop reached ("WBF"), and the breakout the other way, which
// confirms only once the last price passes the completed bar it was entered on.
struct BandCodeBreakoutCase {
    const char* what;
    bool mirrored;  // every price p as 200 - p (high and low swapped)
    const char* first;
    double firstTarget, firstStop;
    const char* breakout;
    double target, stop;
};

class BandCodeBreakoutTest : public BandCodeTest, public ::testing::WithParamInterface<BandCodeBreakoutCase> {
protected:
    FixtureBar bar(const FixtureBar& b) const {
        if (!GetParam().mirrored) return b;
        return {200 - b.open, 200 - b.low, 200 - b.high, 200 - b.close};
    }
    double price(double p) const { return GetParam().mirrored ? 200 - p : p; }
};

TEST_P(BandCodeBreakoutTest, FailedTradeOpensTheBreakout) {
    const BandCodeBreakoutCase& k = GetParam();
    const char* side = k.mirrored ? "SELL" : "BUY";
    bothLimitsOn();
    loadThenOpen({bar(kBandCodeOpening), bar({101, 102.5, 100.5, 102})}, bar({102.1, 102.3, 102, 102.2}));
    BandCodeState& s = state();
    EXPECT_EQ(s.sBC_Code, QLatin1String(k.first));
    EXPECT_DOUBLE_EQ(s.sBC_Target, k.firstTarget);
    EXPECT_DOUBLE_EQ(s.sBC_StopLoss, k.firstStop);
    expectSignal(side, side, 3);

    // The position opens, runs to 103 and falls back to the stop.
    TradeManagerEntry& e = tradeManager.at(1);
    e.PositionOpen = true;
    tick(price(103));
    setLive(bar({102.1, 103, 100, 100}));
    runVariant(true);
    EXPECT_EQ(s.sBC_Outcome, QStringLiteral("WBF"));
    EXPECT_EQ(s.sBC_ExtremeClose, price(103));
    e.PositionOpen = false;

    // A bar that only touches the band's edge enters nothing.
    openBar(bar({100, 100.5, 99.9, 100.4}));
    runVariant(true);
    EXPECT_TRUE(s.sBC_Code.isEmpty());

    // The breakout bar closes; the next one opens below its extreme.
    setLive(bar({100.4, 111, 100.3, 110.5}));
    openBar(bar({110.5, 110.8, 110.4, 110.8}));
    runVariant(true);
    EXPECT_EQ(s.sBC_Code, QLatin1String(k.breakout));
    EXPECT_EQ(s.sBC_CodeRecord, 4);
    EXPECT_DOUBLE_EQ(s.sBC_Target, k.target);
    EXPECT_DOUBLE_EQ(s.sBC_StopLoss, k.stop);
    expectSignal(side, "EXIT", 3);
    // Further ticks of the same bar are still measured against the breakout bar's extreme.
    tick(price(110.9));
    EXPECT_EQ(pictureMarks(), std::string(side) + "1@3:" + QString::number(price(102.1)).toStdString());
    tick(price(111.2));
    expectSignal(side, side, 5);
    EXPECT_EQ(pictureMarks(), std::string(side) + "1@3:" + QString::number(price(102.1)).toStdString() + " " + side +
                                  "2@5:" + QString::number(price(110.5)).toStdString());
    EXPECT_DOUBLE_EQ(e.TargetPrice, k.target);
    EXPECT_DOUBLE_EQ(e.StopLossPrice, k.stop);
}

INSTANTIATE_TEST_SUITE_P(Table, BandCodeBreakoutTest,
                         ::testing::Values(
                             // |102.2 - 100| + 0.1 x 10 = 3.2 beyond the breakout bar's close.
                             BandCodeBreakoutCase{"bottom buy, breakout up", false, "WBBB", 103.8, 100, "OBBB", 113.7, 103},
                             // Mirrored: levels rounded down to the tick (96.15 below the top).
                             BandCodeBreakoutCase{"top sell, breakout down", true, "WBTS", 96.15, 100, "OBBS", 86.3, 97}));

TEST_F(BandCodeTest, NewDayClearsTheOutcomeAndTheSignal) {
    bothLimitsOn();
    loadThenOpen({kBandCodeOpening, {101, 102.5, 100.5, 102}}, {102.1, 102.3, 102, 102.2});
    BandCodeState& s = state();
    s.sBC_Outcome = QStringLiteral("WBF");
    // The next bar belongs to the following day.
    const double next = stock().GetJDate(window->PriceSeriesName(".close"), 3) + 1;
    for (const char* suffix : {".open", ".high", ".low", ".close", ".volume"})
        stock().AppendValue(window->PriceSeriesName(suffix), next, 120);
    openBar({120, 121, 119, 120.5});
    runVariant(true);
    EXPECT_TRUE(s.sBC_Outcome.isEmpty());
    EXPECT_TRUE(s.sBC_Code.isEmpty());
    EXPECT_EQ(s.sBC_BandHigh, 120);
    EXPECT_EQ(s.sBC_BandLow, 120);
    expectSignal("", "", 5);
}

TEST_F(BandCodeTest, ChartWithoutRecordsRaisesNoAlert) {
    window->signal.CurrentSignal = QStringLiteral("EXIT");
    window->signal.CurrentSignalRecord = 0;
    ASSERT_EQ(stock().RecordCount(), 0);
    runVariant(false);
    runVariant(true);
    EXPECT_TRUE(popups.empty());
    EXPECT_EQ(window->signal.CurrentSignal, QStringLiteral("EXIT"));
}

}  // namespace
}  // namespace zentor::test
