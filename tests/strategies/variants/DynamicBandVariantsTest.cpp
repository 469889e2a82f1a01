// The two ATR-band dynamic variants, worked by hand: variant 1's true ranges, average seeding on bar
// 21 and Wilder steps with the band they give, its first flip setting the swing range (ties to the
// later bar), its marks with the three tenths, the day test and the publication only to a new side;
// variant 2's sequence of flips with a constant average (every bar a range of 2 holding the close
// before), its inner point, level types and decisions, and an avoided entry published with the
// flip's own side; the level-type and decision tables; both through the newest-bar feed; a chart
// whose trade-manager entry is outside the table gets no order.

#include "strategies/variants/DynamicBandRun.h"
#include "strategies/variants/DynamicStrategyVariant1.h"
#include "strategies/variants/DynamicStrategyVariant2.h"
#include "tests/strategies/StrategyFixture.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

class DynamicBandChart : public StrategyFixture {
public:
    void run1(bool lastRecordOnly) {
        StrategyChart c = chart();
        DynamicStrategyVariant1(c, lastRecordOnly, false);
    }
    void run2(bool lastRecordOnly) {
        StrategyChart c = chart();
        DynamicStrategyVariant2(c, lastRecordOnly, false);
    }
    DynamicBandState& own() { return StrategyStateOf(live).Own<DynamicBandState>(VariantSlots::DynamicBand); }
    std::vector<QString> marks() { return markDetails(); }
    double trendAt(int r) { return stock().GetValue(QStringLiteral("DynamicTrend"), r); }
    QString errorLog() { return QString::fromLatin1(TempRoot::readAll(temp.path(QStringLiteral("\\Logs\\Error.txt")))); }
};

class DynamicBandVariantsTest : public DynamicBandChart, public ::testing::Test {};

// ---------------------------------------------------------------- variant 1 (21 bars, 1.5)

// 21 calm bars (true range 2 each), then an up flip on record 22, a ratchet on 23, a down flip on
// 24; record 25 forms.
std::vector<FixtureBar> variant1Bars() {
    std::vector<FixtureBar> bars(21, FixtureBar{100, 101, 99, 100});
    bars.push_back({100, 104.5, 100, 104});
    bars.push_back({104, 104.2, 103, 103.2});
    bars.push_back({103, 103.5, 99, 99.5});
    bars.push_back({99.5, 100, 99, 99.8});
    return bars;
}

const QString kATBuy = QStringLiteral("USER1 22 100 BtBuy.bmp ATBuy\r\n101|99|0|10|0");
const QString kATSell = QStringLiteral("USER2 24 103.5 BtSell.bmp ATSell\r\n104.5|99|1|1|1");

TEST_F(DynamicBandVariantsTest, Variant1AverageSeedingAndBandsByHand) {
    const std::vector<FixtureBar> bars = variant1Bars();
    loadBars(std::vector<FixtureBar>(bars.begin(), bars.begin() + 21));
    bindEntry();
    run1(false);
    // Records 1 to 20: the period is not complete; "DynamicTrend" carries the closes.
    EXPECT_EQ(own().DynAtr, 0);
    EXPECT_DOUBLE_EQ(own().DynTrueRangeSum, 40);
    EXPECT_EQ(own().DynUpperBand, 0);
    EXPECT_DOUBLE_EQ(trendAt(20), 100);
    EXPECT_TRUE(marks().empty());

    // Each newest-bar run evaluates the bar that has just closed.
    const struct {
        int record;
        double trueRange, atr, upper, lower, trend;
    } rows[] = {
        {21, 2, 2, 103, 97, 100},               // seeded: 42 / 21
        {22, 4.5, 2.12, 105.43, 99.07, 99.07},  // (20 x 2 + 4.5) / 21; up flip, band from this bar
        {23, 1.2, 2.08, 106.72, 100.48, 100.48},  // the lower edge ratchets up
        {24, 4.5, 2.2, 104.55, 97.95, 104.55},  // down flip
    };
    for (const auto& row : rows) {
        openBar(bars[row.record]);
        run1(true);
        SCOPED_TRACE(row.record);
        EXPECT_EQ(own().DynLastRecord, row.record + 1);
        EXPECT_DOUBLE_EQ(own().DynTrueRange, row.trueRange);
        EXPECT_DOUBLE_EQ(own().DynAtr, row.atr);
        EXPECT_DOUBLE_EQ(own().DynUpperBand, row.upper);
        EXPECT_DOUBLE_EQ(own().DynLowerBand, row.lower);
        EXPECT_DOUBLE_EQ(trendAt(row.record), row.trend);
        if (row.record == 22) {
            // Published on the newest record: the alert and the order manager act at once.
            expectSignal("BUY", "BUY", 23);
            EXPECT_EQ(popups.size(), 1u);
            ASSERT_FALSE(orders.calls.empty());
            EXPECT_EQ(orders.calls.front().side, QStringLiteral("BUY"));
        }
    }
    // The swing range of the first flip: every bar before had the same high and low, the later bar
    // kept (record 21); the down flip moved the swing high to the up leg's extreme.
    EXPECT_EQ(own().DynSwingHighRecord, 22);
    EXPECT_EQ(own().DynSwingLowRecord, 21);
    EXPECT_EQ(own().DynPrevSellRecord, 21);
    EXPECT_EQ(own().DynTrendState, 2);
    EXPECT_EQ(marks(), (std::vector<QString>{kATBuy, kATSell}));
    expectSignal("SELL", "SELL", 25);
    run1(true);  // the same record count evaluates nothing again
    EXPECT_EQ(marks().size(), 2u);
}

TEST_F(DynamicBandVariantsTest, Variant1MarksAndPublishesOnlyNewSidesOffTheDayStart) {
    const struct {
        const char* name;
        const char* trend;
        const char* current;
        int dayBreakAfter;
        bool debugRun;
        std::vector<QString> marks;
        const char* endTrend;
        const char* endCurrent;
        int endRecord;
    } cases[] = {
        {"both flips", "", "", 0, false, {kATBuy, kATSell}, "SELL", "SELL", 24},
        // Marked, but the chart is on the BUY trend and the SELL signal already.
        {"sides held", "BUY", "SELL", 0, false, {kATBuy, kATSell}, "BUY", "SELL", 3},
        // Record 24 opens the next day: its flip turns the trend but is no signal.
        {"day start", "", "", 23, false, {kATBuy}, "BUY", "BUY", 22},
        {"developer run", "", "", 0, true, {kATBuy, kATSell}, "SELL", "SELL", 24},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        DynamicBandChart fx;
        fx.loadBars(variant1Bars(), QDateTime(QDate(2023, 12, 14), QTime(9, 15)), t.dayBreakAfter);
        ChartSignalState& signal = fx.window->signal;
        signal.StockTrend = QLatin1String(t.trend);
        signal.CurrentSignal = QLatin1String(t.current);
        signal.CurrentSignalRecord = 3;
        StrategyStateOf(fx.live).DynamicTrendDebugRun = t.debugRun;
        fx.run1(false);
        EXPECT_EQ(fx.marks(), t.marks);
        fx.expectSignal(t.endTrend, t.endCurrent, t.endRecord);
        EXPECT_EQ(fx.own().DynTrendState, 2);
        if (t.debugRun) {
            EXPECT_LT(fx.trendAt(22), 0);
        } else {
            EXPECT_DOUBLE_EQ(fx.trendAt(22), 99.07);
        }
    }
}

// ---------------------------------------------------------------- variant 2 (6 bars, 1.0)

// Every bar spans 2 and holds the close before it, so the true range and the average stay 2 and a
// bar's band is its low - 1 to its high + 1. Record 19 forms.
std::vector<FixtureBar> variant2Bars() {
    const struct {
        double low, close;
    } rows[] = {{98, 99.5},   {99, 100},    {99, 100},     {99, 100},     {99, 100},     {99, 101},
                {101, 102.5}, {102, 104},   {102, 102},    {100.5, 100.7}, {99.5, 99.6}, {99.6, 101.6},
                {101.5, 103.4}, {103, 104.9}, {103, 103.1}, {101.5, 101.6}, {101.5, 103.4}, {103.3, 105.2},
                {104, 105}};
    std::vector<FixtureBar> bars;
    double open = 99;
    for (const auto& row : rows) {
        bars.push_back({open, row.low + 2, row.low, row.close});
        open = row.close;
    }
    return bars;
}

const std::vector<QString> kVariant2Marks = {
    // Record 7's first flip has no level type. Record 10: the up leg's 104 moved the swing high,
    // the range is the last two extremes; 100.5 lies in tenth 5 of 98 to 104.
    QStringLiteral("USER1 10 102.5 ExitBuy.bmp Avd.Sell|1LT1"),
    // Record 13: the down leg to 99.5 stayed in the range (the inner point, the last extreme
    // against the trend); 103.5 lies in tenth 9 of 99.5 to 104.
    QStringLiteral("USER2 13 101.5 BtBuy.bmp BUY|2LT1"),
    // Record 16: the swing high moved to 105, the low to 99.5; 101.5 in tenth 4.
    QStringLiteral("USER3 16 103.5 ExitBuy.bmp Avd.Sell|1LT1"),
    // Record 18: the inner point 101.5; 105.3 above the range from it to 105.
    QStringLiteral("USER4 18 103.3 ExitSell.bmp Avd.Buy|2LT1"),
};

TEST_F(DynamicBandVariantsTest, Variant2FlipsLevelTypesAndDecisionsByHand) {
    loadBars(variant2Bars());
    run2(false);
    EXPECT_EQ(marks(), kVariant2Marks);
    const DynamicBandState& s = own();
    EXPECT_DOUBLE_EQ(s.DynAtr, 2);
    EXPECT_EQ(s.DynAtrPeriod, 6);
    EXPECT_EQ(s.DynInnerRecord, 16);
    EXPECT_DOUBLE_EQ(s.DynInnerPrice, 101.5);
    EXPECT_EQ(s.DynSwingHighRecord, 14);
    EXPECT_EQ(s.DynSwingLowRecord, 11);
    EXPECT_EQ(s.DynSwingOrder, 1);
    EXPECT_EQ(s.DynLevelType, QStringLiteral("2LT1"));
    expectSignal("BUY", "EXIT", 18);
    // The band edge behind the trend; before the swing range, the close.
    const struct {
        int record;
        double value;
    } rows[] = {{5, 100}, {6, 101}, {7, 100}, {10, 103.5}, {11, 102.5}, {13, 100.5}, {14, 102}, {16, 104.5}, {18, 102.3}};
    for (const auto& row : rows) EXPECT_DOUBLE_EQ(trendAt(row.record), row.value) << row.record;
}

TEST_F(DynamicBandVariantsTest, Variant2NewestBarFeedPublishesOnTheNewestRecord) {
    const std::vector<FixtureBar> bars = variant2Bars();
    loadBars(std::vector<FixtureBar>(bars.begin(), bars.begin() + 10));
    bindEntry();
    run2(false);
    EXPECT_TRUE(marks().empty());
    for (std::size_t k = 10; k < bars.size(); ++k) {
        openBar(bars[k]);
        run2(true);
        run2(true);
        if (k == 10) {
            // The avoided SELL of the down flip on record 10: the trend is the flip's side, so the
            // next up flip's BUY is not taken for a side the chart already holds.
            expectSignal("SELL", "EXIT", 11);
        }
        if (k == 13) expectSignal("BUY", "BUY", 14);
    }
    EXPECT_EQ(marks(), kVariant2Marks);
    expectSignal("BUY", "EXIT", 19);
    EXPECT_EQ(popups.size(), 4u);
}

TEST_F(DynamicBandVariantsTest, Variant2LevelTypeTable) {
    const struct {
        std::int32_t high, low, buy, sell, order, inner;
        double innerPrice;
        const char* type;
    } rows[] = {
        {8, 3, 8, 3, 0, 0, 0, "1LT1"},
        {8, 3, 8, 3, 1, 5, 101, "1LT1"},        // the first matching type wins
        {8, 3, 8, 12, 1, 12, 101.5, "1LT2"},    // inner point in tenth 2
        {3, 8, 12, 3, 2, 12, 109.5, "1LT2"},    // tenth 10
        {8, 3, 8, 12, 1, 12, 105, "2LT1"},
        {8, 3, 14, 12, 1, 12, 105, "3LT1"},
        {3, 8, 14, 12, 2, 14, 105, "2LT1"},
        {3, 8, 14, 16, 2, 14, 105, "3LT1"},
        {8, 3, 14, 12, 1, 9, 105, "3LT2"},
        {8, 3, 14, 12, 1, 0, 0, ""},            // no inner point: only 1LT1 could match
        {8, 3, 8, 12, 1, 8, 105, ""},           // the inner point is the last leg with the trend
    };
    for (const auto& row : rows) {
        DynamicBandState s;
        s.DynSwingHighRecord = row.high;
        s.DynSwingLowRecord = row.low;
        s.DynSwingLowPrice = 100;
        s.DynSwingHighPrice = 110;
        s.DynPrevBuyRecord = row.buy;
        s.DynPrevSellRecord = row.sell;
        s.DynSwingOrder = row.order;
        s.DynInnerRecord = row.inner;
        s.DynInnerPrice = row.innerPrice;
        EXPECT_EQ(DynamicLevelType(s), QLatin1String(row.type)) << row.high << " " << row.inner << " " << row.type;
    }
}

TEST_F(DynamicBandVariantsTest, Variant2DecisionTable) {
    const struct {
        const char* type;
        bool up;
        std::int32_t stepSwing;
        double price, inner;
        const char* decision;
    } rows[] = {
        {"1LT1", true, 3, 0, 0, "BUY"},     {"1LT1", true, 4, 0, 0, "EXIT"},
        {"1LT1", false, 8, 0, 0, "SELL"},   {"1LT1", false, 7, 0, 0, "EXIT"},
        {"1LT1", true, 0, 0, 0, "EXIT"},    // tenth 0: outside the range
        {"3LT1", true, 1, 0, 0, "BUY"},     {"3LT1", false, 10, 0, 0, "SELL"},
        {"1LT2", true, 0, 101, 105, "BUY"},  // tenth 2 of 100 to 105
        {"1LT2", true, 0, 101, 0, "EXIT"},   // no inner point: no range to place the price in
        {"1LT2", false, 0, 109.5, 105, "SELL"},
        {"2LT1", true, 0, 109, 102, "BUY"},   // tenth 9 of 102 to 110
        {"2LT1", false, 0, 101, 108, "SELL"},  // tenth 2 of 100 to 108
        {"2LT1", false, 0, 105, 108, "EXIT"},  // tenth 7
        {"3LT2", true, 2, 101, 105, "EXIT"},  {"3LT2", false, 9, 109, 105, "EXIT"},
    };
    for (const auto& row : rows) {
        DynamicBandState s;
        s.DynLevelType = QLatin1String(row.type);
        s.DynStepSwing = row.stepSwing;
        s.DynSignalPrice = row.price;
        s.DynSwingLowPrice = 100;
        s.DynSwingHighPrice = 110;
        s.DynInnerPrice = row.inner;
        s.DynInnerRecord = row.inner != 0 ? 5 : 0;
        EXPECT_EQ(DynamicFlipDecision(s, row.up), QLatin1String(row.decision))
            << row.type << " " << row.up << " " << row.price;
    }
}

// ---------------------------------------------------------------- both

TEST_F(DynamicBandVariantsTest, AnEntryOutsideTheTableGetsNoOrder) {
    using Variant = void (*)(StrategyChart&, bool, bool);
    const std::pair<Variant, std::vector<FixtureBar>> runs[] = {
        {&DynamicStrategyVariant1, variant1Bars()},
        {&DynamicStrategyVariant2, variant2Bars()},
    };
    for (const auto& [variant, bars] : runs) {
        DynamicBandChart fx;
        fx.loadBars(std::vector<FixtureBar>(bars.begin(), bars.end() - 2));
        fx.bindEntry();
        fx.window->scrip.TradeManagerID = 7;
        StrategyChart c = fx.chart();
        variant(c, false, false);
        fx.openBar(bars[bars.size() - 2]);
        fx.openBar(bars.back());
        variant(c, true, false);
        EXPECT_TRUE(fx.orders.calls.empty());
        EXPECT_TRUE(fx.errorLog().contains(QStringLiteral("DynamicStrategyVariant"))) << fx.errorLog().toStdString();
    }
}

TEST_F(DynamicBandVariantsTest, ANewestBarRunOnTheOtherVariantsMembersBuildsItsOwnFirst) {
    loadBars(variant2Bars());
    run1(false);  // 21-bar members: no band on 18 bars
    EXPECT_EQ(own().DynAtrPeriod, 21);
    run2(true);
    EXPECT_EQ(own().DynAtrPeriod, 6);
    EXPECT_EQ(marks(), kVariant2Marks);
}

}  // namespace
}  // namespace zentor::test
