// GANN Square +: the ladder table of a day's open (with four levels on each side also where the
// root leaves fewer above the open), the opening mark and level lines, the staged entries and
// exits on the forming bar, and the wait back in the opening band.

#include "strategies/priceaction/GANNSquare.h"
#include "strategies/priceaction/PriceActionRun.h"
#include "tests/strategies/priceaction/PriceActionFixture.h"

#include <cmath>

namespace zentor::test {
namespace {

const std::int32_t kGannId = priceaction::Ids::GANNSquare;

TEST(GannLadderTest, TheLadderTableOfAnOpen) {
    struct Row {
        double open;
        std::array<double, 4> up, down;
        double buffer;
    };
    const Row rows[] = {
        {100, {102.515625, 105.0625, 107.640625, 110.25}, {97.515625, 95.0625, 92.640625, 90.25}, 1.25},
        // The root 9.95 leaves three ladder values above 99: the steps go on for the fourth.
        {99, {100, 102.515625, 105.0625, 107.640625}, {97.515625, 95.0625, 92.640625, 90.25}, 0.62109375},
    };
    for (const Row& row : rows) {
        const GannLadder l = GannLevels(row.open);
        for (int k = 0; k < 4; ++k) {
            EXPECT_DOUBLE_EQ(l.up[k + 1], row.up[k]) << row.open << " up " << k + 1;
            EXPECT_DOUBLE_EQ(l.down[k + 1], row.down[k]) << row.open << " down " << k + 1;
        }
        EXPECT_DOUBLE_EQ(l.buffer, row.buffer);
    }
    // Every open keeps four levels on each side, strictly beyond it and rising away from it.
    for (double open = 1.5; open < 50000; open = open * 1.013 + 0.37) {
        const GannLadder l = GannLevels(std::round(open * 100) / 100);
        for (int k = 1; k <= 4; ++k) {
            ASSERT_GT(l.up[k], l.up[k - 1]) << open;
            if (k > 1) {
                ASSERT_LT(l.down[k], l.down[k - 1]) << open;
            }
        }
        ASSERT_GT(l.up[1], std::round(open * 100) / 100) << open;
        ASSERT_LT(l.down[1], std::round(open * 100) / 100) << open;
    }
}

class GANNSquareTest : public PriceActionFixture {
protected:
    // Three bars of yesterday, today's first bar opening at `open`, and the forming bar.
    void start(double open = 100) {
        loadIntervalBars({{open, open + 0.5, open - 0.5, open}, {open, open, open, open}}, 5, QTime(9, 15),
                         std::vector<FixtureBar>(3, FixtureBar{90, 91, 89, 90}));
        full(kGannId);
    }
    void close(double price, const char* time = "09:22:00") {
        tick(kGannId, {std::max(price, 100.0), std::min(price, 100.0), price, time});
    }
    const ChartObject* line(const QString& key) { return object(604, key); }
    // A bar of the chart date `date` with the values of its first quote.
    void openBarAt(double date, const FixtureBar& b) {
        const std::pair<const char*, double> fields[] = {
            {".open", b.open}, {".high", b.high}, {".low", b.low}, {".close", b.close}, {".volume", 1}};
        for (const auto& [suffix, value] : fields) stock().AppendValue(window->PriceSeriesName(suffix), date, value);
    }
};

TEST_F(GANNSquareTest, TheDaysOpenIsMarkedAndThreeLevelsDrawnEachSide) {
    start();
    // A full run meets the day's bars again: the levels of the day's open stand already.
    EXPECT_NE(object(604, QStringLiteral("BUY1")), nullptr);
    close(100.5);
    const ChartObject* open = object(505, QStringLiteral("Entry"));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->record1, 4);
    EXPECT_EQ(open->text, markText("Open Price : ", 100, 4));
    const double up[] = {102.52, 105.06, 107.64};
    const double down[] = {97.52, 95.06, 92.64};
    for (int i = 1; i <= 3; ++i) {
        const ChartObject* b = line(QStringLiteral("BUY") + QString::number(i));
        const ChartObject* s = line(QStringLiteral("SELL") + QString::number(i));
        ASSERT_NE(b, nullptr);
        ASSERT_NE(s, nullptr);
        EXPECT_DOUBLE_EQ(b->value1, up[i - 1]);
        EXPECT_EQ(b->color, 65280u);
        EXPECT_DOUBLE_EQ(s->value1, down[i - 1]);
        EXPECT_EQ(s->color, 255u);
        EXPECT_EQ(b->record2, records() + 300);
    }
    EXPECT_EQ(line(QStringLiteral("BUY4")), nullptr);
    EXPECT_FALSE(robot.DynamicExitOn);
    EXPECT_TRUE(StrategyStateOf(live).ChartDynamicExitOn);
}

TEST_F(GANNSquareTest, StagedEntriesAndExitsUpTheLadder) {
    start();
    const int r = records();
    // From the empty state only stage 1 opens.
    close(106);
    expectSignal("", "", 0);
    close(103);
    expectSignal("BUY", "BUY", r);
    EXPECT_NE(object(505, QStringLiteral("BUY")), nullptr);
    // Up to stage 3, then back below U3 - B: the exit, marked once.
    close(105.5);
    close(108);
    close(106);
    expectSignal("BUY", "EXIT", r);
    const auto exited = snapshot();
    close(106);
    close(106.2);
    EXPECT_EQ(snapshot(), exited);
    // Between U3 + B and U4: BUY again at stage 3; above U4: the fourth-level exit.
    close(109);
    expectSignal("BUY", "BUY", r);
    close(111);
    expectSignal("BUY", "EXIT", r);
    // No entry until a close in the opening band has set the stage back.
    close(103);
    expectSignal("BUY", "EXIT", r);
    close(100.5);
    close(103);
    expectSignal("BUY", "BUY", r);
    // A close below D1 from a BUY at stage 1 reverses to SELL at stage 2 only below D2.
    close(96);
    expectSignal("BUY", "BUY", r);
    close(94);
    expectSignal("SELL", "SELL", r);
}

TEST_F(GANNSquareTest, ABuyWhoseOpenLeavesFewLevelsAboveIsNotExitedAtOnce) {
    start(99);
    close(101);
    expectSignal("BUY", "BUY", records());
    close(101.2);
    close(104);
    close(106);
    expectSignal("BUY", "BUY", records());
}

TEST_F(GANNSquareTest, BackInTheOpeningBandAPositionExitsPastTheMiddleOrAfterTheWait) {
    start();
    close(103, "09:20:05");
    // Inside the band, above its middle: the wait starts at the bar's stamp plus 15 seconds.
    close(101, "09:20:10");
    expectSignal("BUY", "BUY", records());
    close(101, "09:20:15");
    expectSignal("BUY", "BUY", records());
    close(101, "09:20:16");
    expectSignal("BUY", "EXIT", records());

    start();
    close(97, "09:20:05");
    expectSignal("SELL", "SELL", records());
    close(100.5, "09:20:06");  // past the middle 100.015625 away from the SELL
    expectSignal("SELL", "EXIT", records());
}

// A chart kept open over the day change builds the next day's ladder from that day's open, as a
// chart opened that day does: the day before's open, levels and BUY are no base for it.
TEST_F(GANNSquareTest, TheNextDaysLadderStandsOnTheNextDaysOpen) {
    start();
    close(103, "09:20:05");
    expectSignal("BUY", "BUY", records());

    serverClock.SetServerClock(QStringLiteral("16/12/2023 09:20:00"));
    const double nextDay = stock().GetJDate(QString(), 4) + 1;  // the 16th, 09:15
    openBarAt(nextDay, {200, 200.5, 199.5, 200});
    openBarAt(nextDay + 5 / 1440.0, {200, 200, 200, 200});
    tick(kGannId, {200.5, 200, 200.5, "09:20:05"});

    const int first = records() - 1;
    const ChartObject* open = object(505, QStringLiteral("Entry"));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->record1, first);
    EXPECT_EQ(open->text, markText("Open Price : ", 200, first));
    const GannLadder ladder = GannLevels(200);
    ASSERT_NE(line(QStringLiteral("BUY1")), nullptr);
    ASSERT_NE(line(QStringLiteral("SELL1")), nullptr);
    // The lines stand at the levels to two decimals.
    EXPECT_NEAR(line(QStringLiteral("BUY1"))->value1, ladder.up[1], 0.005);
    EXPECT_NEAR(line(QStringLiteral("SELL1"))->value1, ladder.down[1], 0.005);
    // Inside the new day's opening band: no trend yet, the day before's BUY is gone.
    expectSignal("", "", 0);
}

TEST_F(GANNSquareTest, AsASignalSourceItHandsNothingOn) {
    start();
    bindEntry();
    close(100.5);
    const int before = int(orders.calls.size());
    const int n = records();
    const double date = stock().GetJDate(QString(), n);
    stock().EditValue(window->PriceSeriesName(".close"), date, 103);
    stock().EditValue(window->PriceSeriesName(".high"), date, 103);
    run(kGannId, true, true);
    expectSignal("BUY", "BUY", n);
    EXPECT_EQ(int(orders.calls.size()), before);
}

}  // namespace
}  // namespace zentor::test
