// Band trend variant: three days worked by hand through the day ranges and the band (the first
// day's widening, a gap-up start widened down to the previous close, the band kept at the first
// day's range on the second day's start, a bar without a range, the snap-back that narrows the band
// at the third day's start, a bar that breaks both sides), the width labels (the one of the bar
// before replaced, halves to even, below the band after an upward change, above it after a downward
// one), the "BH" and "BL" series, "EXIT" at every new day, and the same band through the newest-bar
// feed.

#include "strategies/variants/BandTrendVariant.h"
#include "strategies/variants/VariantFrame.h"
#include "tests/strategies/StrategyFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zentor::test {
namespace {

// Day 1: records 1 to 4; day 2: 5 to 8 (record 7 without a range); day 3: 9 to 12 (record 9
// without a range, record 12 still forming).
const std::vector<FixtureBar> kBandTrendBars = {
    {100, 102, 99, 101},     {101, 103, 100, 102},   {102, 102.5, 101, 101.5}, {101.5, 101.8, 98.5, 98.6},
    {99.5, 100.5, 99, 100},  {100, 104, 99.8, 103.8}, {103.5, 103.5, 103.5, 103.5}, {103.5, 104.5, 98.7, 99},
    {98, 98, 98, 98},        {99.2, 100, 99.1, 99.8}, {99.8, 105, 98, 98.2},   {98.2, 98.5, 98, 98.3},
};

class BandTrendVariantTest : public StrategyFixture, public ::testing::Test {
protected:
    void load(std::size_t bars) {
        symbol(1, QStringLiteral("ACME"));
        const QDate days[] = {QDate(2023, 12, 13), QDate(2023, 12, 14), QDate(2023, 12, 15)};
        for (std::size_t i = 0; i < bars; ++i) {
            const std::size_t day = i < 4 ? 0 : (i < 8 ? 1 : 2);
            const std::size_t first = day * 4;
            const QDateTime t(days[day], QTime(9, 15).addSecs(60 * int(i - first)));
            const FixtureBar& b = kBandTrendBars[i];
            candle(1, barTime(t), b.open, b.high, b.low, b.close, 10);
        }
        loadOneMinuteChart();
    }
    void run(bool lastRecordOnly) {
        StrategyChart c = chart();
        BandTrendStrategyVariant1(c, lastRecordOnly, false);
    }
    BandTrendState& own() { return StrategyStateOf(live).Own<BandTrendState>(VariantSlots::BandTrend); }
    // The labels as "key text@record:price".
    std::vector<QString> labels() {
        std::vector<QString> all;
        for (const ChartObject* o : stock().objects()) {
            if (o->kind != 510) continue;
            all.push_back(QStringLiteral("%1 %2@%3:%4").arg(o->name, o->text).arg(o->record1).arg(o->value1));
        }
        return all;
    }
    double at(const char* series, int r) { return stock().GetValue(QLatin1String(series), r); }

    const std::vector<QString> kLabels = {
        QStringLiteral("Dbw2 4@2:99"),     // day 1 widened up: 103 - 99 (record 1's label replaced)
        QStringLiteral("Dbw6 6@6:98.5"),   // 104 - 98.5 = 5.5, half to even 6 (record 5's replaced)
        QStringLiteral("Dbw8 6@8:98.5"),   // 104.5 - 98.5
        QStringLiteral("Dbw11 7@11:105"),  // both sides broken: above the band (record 10's replaced)
    };
};

TEST_F(BandTrendVariantTest, ThreeDaysWorkedByHand) {
    load(kBandTrendBars.size());
    bindEntry();
    window->signal.StockTrend = QStringLiteral("BUY");
    run(false);

    // The band of every bar; a bar without a range (7, 9) draws the band as it stands once more
    // (the chart places that point on the next record).
    const struct {
        int record;
        double high, low;
    } rows[] = {{1, 102, 99},     {2, 103, 99},   {3, 103, 99},     {4, 103, 98.5},
                {5, 103, 98.5},   {6, 104, 98.5}, {7, 104, 98.5},   {8, 104.5, 98.5},
                {9, 104.5, 98.5}, {10, 104.5, 98.6}, {11, 105, 98}, {12, 105, 98}};
    for (const auto& row : rows) {
        EXPECT_DOUBLE_EQ(at("BH", row.record), row.high) << row.record;
        EXPECT_DOUBLE_EQ(at("BL", row.record), row.low) << row.record;
    }

    EXPECT_EQ(labels(), kLabels);
    const BandTrendState& s = own();
    // Day 3 started on record 10, gapping up over the close of 99 (its low widened down to it); at
    // its start the band low snapped from 98.5 to day 2's low of 98.6, as day 2 had set the high.
    EXPECT_EQ(s.DayFirstRecord, 10);
    EXPECT_DOUBLE_EQ(s.PrevDayClose, 99);
    EXPECT_DOUBLE_EQ(s.PrevDayHigh, 104.5);
    EXPECT_DOUBLE_EQ(s.PrevDayLow, 98.6);
    EXPECT_DOUBLE_EQ(s.DayHigh, 105);
    EXPECT_DOUBLE_EQ(s.DayLow, 98);
    EXPECT_EQ(s.BandDirection, -1);
    EXPECT_EQ(s.BandLabelRecord, 11);
    EXPECT_EQ(s.BandLastRecord, 12);
    EXPECT_EQ(s.CurBarRecord, 11);
    // No trade signal, ever; the forming record is not the signal's, so no alert and no order.
    expectSignal("EXIT", "EXIT", 0);
    EXPECT_TRUE(popups.empty());
    EXPECT_TRUE(orders.calls.empty());
    EXPECT_EQ(stock().GetPanelBySeriesName(QStringLiteral("BL")), 0);
}

TEST_F(BandTrendVariantTest, NewestBarFeedKeepsTheSameBandAndLabels) {
    load(3);
    run(false);
    for (std::size_t i = 3; i < kBandTrendBars.size(); ++i) {
        // Records 5 and 9 open the next day at 09:15.
        const double prev = stock().GetJDate(QString(), stock().RecordCount());
        const double date = i == 4 || i == 8 ? std::floor(prev) + 1 + (9 * 60 + 15) / 1440.0 : prev + 1.0 / 1440;
        const FixtureBar& b = kBandTrendBars[i];
        const std::pair<const char*, double> fields[] = {
            {".open", b.open}, {".high", b.high}, {".low", b.low}, {".close", b.close}, {".volume", 1}};
        for (const auto& [suffix, value] : fields) stock().AppendValue(window->PriceSeriesName(suffix), date, value);
        run(true);
        run(true);  // the same record count evaluates nothing again
    }
    EXPECT_EQ(labels(), kLabels);
    const BandTrendState& s = own();
    EXPECT_DOUBLE_EQ(s.PrevDayLow, 98.6);
    EXPECT_DOUBLE_EQ(s.BandHigh, 105);
    EXPECT_DOUBLE_EQ(s.BandLow, 98);
    EXPECT_EQ(s.BandLastRecord, 12);
    // Each completed bar's band is set at its own date, the forming bar carries it.
    EXPECT_DOUBLE_EQ(at("BL", 10), 98.6);
    EXPECT_DOUBLE_EQ(at("BH", 11), 105);
    EXPECT_DOUBLE_EQ(at("BH", 12), 105);
    // The new day's first bar set the trend back to "EXIT".
    expectSignal("EXIT", "EXIT", 0);
}

TEST_F(BandTrendVariantTest, BarsWithoutARangeStartNoDayAndRollNoDayTwice) {
    // Day 1 opens with two bars without a range: the day starts at record 3 (its open as the close
    // before). Day 2's first bar (record 6) rolls the day; record 7 without a range after it does
    // not roll it again.
    loadBars({{100, 100, 100, 100},
              {100, 100, 100, 100},
              {100, 101, 99.5, 100.5},
              {100.5, 102, 100, 101.5},
              {101.5, 101.6, 101.4, 101.5},
              {101.5, 103, 101, 102.5},
              {102.5, 102.5, 102.5, 102.5},
              {102.5, 102.6, 102.4, 102.5}},
             QDateTime(QDate(2023, 12, 14), QTime(9, 15)), 5);
    run(false);
    const BandTrendState& s = own();
    EXPECT_DOUBLE_EQ(s.PrevDayClose, 101.5);
    EXPECT_EQ(s.DayFirstRecord, 6);
    EXPECT_DOUBLE_EQ(s.PrevDayHigh, 102);
    EXPECT_DOUBLE_EQ(s.PrevDayLow, 99.5);
    EXPECT_DOUBLE_EQ(s.DayHigh, 103);
    EXPECT_DOUBLE_EQ(s.DayLow, 101);
    EXPECT_DOUBLE_EQ(s.BandHigh, 103);
    EXPECT_DOUBLE_EQ(s.BandLow, 99.5);
    EXPECT_LT(at("BH", 1), 0);
    EXPECT_DOUBLE_EQ(at("BH", 3), 101);
    // Record 4: 102 - 99.5 = 2.5, half to even (record 3's label replaced); record 6: 3.5.
    EXPECT_EQ(labels(), (std::vector<QString>{QStringLiteral("Dbw4 2@4:99.5"), QStringLiteral("Dbw6 4@6:99.5")}));
}

}  // namespace
}  // namespace zentor::test
