// Band trend, second variant: the box of a day's second bar in its four cases (and the ones that
// draw nothing), a day worked by hand through both turns (a turn at the bar the box ends on keeps
// the box, a downward turn admitted by a break above the box, an upward turn admitted by a break
// below it, the swing lines), the turn count that qualifies a swing narrower than 0.15 % of the
// close, the same boxes through the newest-bar feed, "EXIT" at every new day, and no alert on a
// chart without records.

#include "strategies/variants/BandLatestBar.h"
#include "strategies/variants/BandTrendVariant2.h"
#include "strategies/variants/LevelStatusVariant.h"
#include "tests/strategies/StrategyFixture.h"

#include <gtest/gtest.h>

#include <map>

namespace zentor::test {
namespace {

struct BoxLine {
    int record1;
    double value1;
    int record2;
    double value2;
    std::uint32_t colour;
    bool operator==(const BoxLine&) const = default;
};
void PrintTo(const BoxLine& l, std::ostream* os) {
    *os << "(" << l.record1 << "," << l.value1 << ")-(" << l.record2 << "," << l.value2 << ") colour " << l.colour;
}

constexpr std::uint32_t kWhite = 0xFFFFFF, kMagenta = 0xFF00FF, kCyan = 0xFFFF00, kBlue = 0xFF0000;

// A chart window of its own for each case of a table.
class BandTrend2Chart : public StrategyFixture {
public:
    void run(bool lastRecordOnly) {
        StrategyChart c = chart();
        BandTrendStrategyVariant2(c, lastRecordOnly, false);
    }
    // The line objects by key.
    std::map<QString, BoxLine> lines() {
        std::map<QString, BoxLine> all;
        for (const ChartObject* o : stock().objects())
            if (o->kind == 604) all[o->name] = BoxLine{o->record1, o->value1, o->record2, o->value2, o->color};
        return all;
    }
    BandTrend2State& own() { return StrategyStateOf(live).Own<BandTrend2State>(VariantSlots::BandTrend2); }
};

class BandTrendVariant2Test : public BandTrend2Chart, public ::testing::Test {};

// The four lines of a box drawn for record n between (hr, high) and (lr, low).
std::map<QString, BoxLine> box(int n, int hr, double high, int lr, double low, std::uint32_t colour) {
    const QString k = QString::number(n);
    return {{"H1" + k, {hr, high, lr, high, colour}},
            {"H2" + k, {hr, low, lr, low, colour}},
            {"V1" + k, {hr, high, hr, low, colour}},
            {"V2" + k, {lr, high, lr, low, colour}}};
}

TEST_F(BandTrendVariant2Test, SecondBarBoxInEachCase) {
    const FixtureBar up{100, 102, 99, 101};    // the first bar rising
    const FixtureBar down{101, 102, 99, 100};  // falling
    const FixtureBar flat{100, 102, 99, 100};  // open equal to close
    const FixtureBar forming{100, 100, 100, 100};
    const struct {
        const char* name;
        FixtureBar first, second;
        int highRecord;
        double high;
        int lowRecord;
        double low;
        int state;  // 0: no box
    } cases[] = {
        {"A: higher high, close not above", up, {101, 103, 100, 100.5}, 1, 103, 2, 100.5, 1},
        {"A: higher high, close above", up, {101, 103, 100, 101.5}, 0, 0, 0, 0, 0},
        {"B: lower low, close not below", up, {100, 101.5, 98, 101.2}, 2, 101.2, 1, 98, 2},
        {"B: lower low, close below", up, {100, 101.5, 98, 100.5}, 0, 0, 0, 0, 0},
        {"C: inside a rising bar, close below", up, {101, 101.5, 99.5, 100.2}, 1, 102, 2, 100.2, 1},
        {"C: inside a rising bar, close above", up, {101, 101.5, 99.5, 101.8}, 1, 102, 2, 101, 1},
        {"D: inside a falling bar, close above", down, {100, 101, 99.5, 100.6}, 2, 100.6, 1, 99, 2},
        {"D: inside a falling bar, close below", down, {100, 101, 99.5, 99.8}, 2, 100, 1, 99, 2},
        {"inside a bar without a body", flat, {100, 101, 99.5, 100.5}, 0, 0, 0, 0, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        BandTrend2Chart t;
        t.loadBars({k.first, k.second, forming});
        t.run(false);
        EXPECT_EQ(t.own().BoxState, k.state);
        if (k.state == 0) {
            EXPECT_TRUE(t.lines().empty());
            continue;
        }
        EXPECT_EQ(t.lines(), box(2, k.highRecord, k.high, k.lowRecord, k.low, kWhite));
        t.expectSignal("EXIT", "EXIT", 0);
    }
}

// One day of one-minute bars worked by hand; record 8 is still forming.
const std::vector<FixtureBar> kTurnDay = {
    {100, 101, 99, 100.5},         // 1 rising
    {100.5, 100.8, 99.8, 100},     // 2 inside: case C, box 101 at 1 over 100 at 2
    {100, 102, 99.9, 101.8},       // 3 upward turn at the box's own low record: kept
    {101.8, 103, 101.5, 102.8},    // 4
    {102.8, 103.2, 102, 102.2},    // 5 downward turn, above the box: lows walked back to 99 at 1
    {102.2, 102.4, 101, 101.2},    // 6
    {101.2, 101.9, 101.1, 101.8},  // 7 upward turn below the box: highs walked back to 103.2 at 5
    {101.8, 102, 101.5, 101.9},    // 8 forming
};

std::map<QString, BoxLine> turnDayLines() {
    std::map<QString, BoxLine> want;
    for (const auto& [name, line] : std::map<QString, BoxLine>{
             {"H12", {1, 101, 2, 101, kWhite}},      {"H22", {1, 100, 2, 100, kWhite}},
             {"V12", {1, 101, 1, 100, kWhite}},      {"V22", {2, 101, 2, 100, kWhite}},
             {"H15", {4, 103.2, 5, 103.2, kCyan}},   {"H25", {4, 102, 5, 102, kCyan}},
             {"V15", {4, 103.2, 4, 102, kCyan}},     {"V25", {5, 103.2, 5, 102, kCyan}},
             {"Sw5", {5, 103.2, 1, 99, kBlue}},      {"H17", {7, 101.9, 6, 101.9, kMagenta}},
             {"H27", {7, 101, 6, 101, kMagenta}},    {"V17", {7, 101.9, 7, 101, kMagenta}},
             {"V27", {6, 101.9, 6, 101, kMagenta}},  {"Sw7", {7, 101, 5, 103.2, kBlue}}})
        want[name] = line;
    return want;
}

TEST_F(BandTrendVariant2Test, BothTurnsWorkedByHand) {
    loadBars(kTurnDay);
    bindEntry();
    window->signal.StockTrend = QStringLiteral("BUY");
    run(false);
    EXPECT_EQ(lines(), turnDayLines());
    const BandTrend2State& s = own();
    EXPECT_EQ(s.BoxState, 2);
    EXPECT_EQ(s.HighRecord, 7);
    EXPECT_EQ(s.LowRecord, 6);
    const BandLatestBar& b = BandLatestBarOf(StrategyStateOf(live));
    EXPECT_EQ(b.sBT_LastRecord, 8);
    EXPECT_EQ(b.sBT_Record, 7);
    EXPECT_DOUBLE_EQ(b.sBT_PrvDayClose, 100);  // the chart's first open until a day change
    // No trade signal, ever; "EXIT" on record 0 is not the forming record's: no alert, no order.
    expectSignal("EXIT", "EXIT", 0);
    EXPECT_TRUE(popups.empty());
    EXPECT_TRUE(orders.calls.empty());
}

TEST_F(BandTrendVariant2Test, NewestBarFeedDrawsTheSameBoxes) {
    loadBars({kTurnDay.begin(), kTurnDay.begin() + 2});
    run(false);
    for (std::size_t i = 2; i < kTurnDay.size(); ++i) {
        openBar(kTurnDay[i]);
        run(true);
        run(true);  // the same record count evaluates nothing again
    }
    EXPECT_EQ(lines(), turnDayLines());
}

TEST_F(BandTrendVariant2Test, NarrowSwingQualifiesByItsCountOfNewLows) {
    // Prices near 1000 (on the chart's 0.05 ticks): the threshold is 1.5. The first bar has no
    // body, so no box admits or bars a turn. The downward turn at 3 runs 0.45 and fails; the upward
    // turn at the end runs 0.8 from the day's high of 1000.7 and qualifies only with four lower lows
    // (the turn count of a 1-minute chart).
    const std::vector<FixtureBar> start = {{1000.5, 1000.7, 1000.3, 1000.5},
                                           {1000.5, 1000.6, 1000.4, 1000.55},
                                           {1000.55, 1000.65, 1000.2, 1000.25},
                                           {1000.25, 1000.3, 1000.1, 1000.15},
                                           {1000.15, 1000.2, 1000.0, 1000.05}};
    const FixtureBar forming{1000, 1000, 1000, 1000};
    const struct {
        const char* name;
        std::vector<FixtureBar> tail;
        int turn;  // 0: no box
    } cases[] = {
        {"three lower lows", {{1000.05, 1000.35, 1000.05, 1000.3}}, 0},
        {"four lower lows", {{1000.05, 1000.1, 999.9, 999.95}, {999.95, 1000.2, 999.95, 1000.15}}, 7},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        BandTrend2Chart t;
        std::vector<FixtureBar> bars = start;
        bars.insert(bars.end(), k.tail.begin(), k.tail.end());
        bars.push_back(forming);
        t.loadBars(bars);
        t.run(false);
        if (k.turn == 0) {
            EXPECT_TRUE(t.lines().empty());
            continue;
        }
        std::map<QString, BoxLine> want = box(7, 7, 1000.2, 6, 999.9, kMagenta);
        want["Sw7"] = {7, 999.9, 1, 1000.7, kBlue};
        EXPECT_EQ(t.lines(), want);
    }
}

TEST_F(BandTrendVariant2Test, NewDaySetsExitAndStartsItsOwnSecondBarBox) {
    // Day 2's first two bars (records 3, 4) make a case A box of their own.
    loadBars({{100, 101, 99, 100.5}, {100.5, 100.8, 99.8, 100}, {100, 102, 99, 101}, {101, 103, 100, 100.5},
              {100, 100, 100, 100}},
             QDateTime(QDate(2023, 12, 14), QTime(9, 15)), 2);
    run(false);
    // Case A on day 2: bar 4's high drawn from the day start's record.
    std::map<QString, BoxLine> want = box(2, 1, 101, 2, 100, kWhite);
    want.merge(box(4, 3, 103, 4, 100.5, kWhite));
    EXPECT_EQ(lines(), want);
    EXPECT_DOUBLE_EQ(BandLatestBarOf(StrategyStateOf(live)).sBT_PrvDayClose, 100);
    EXPECT_EQ(own().DayStart, 3);
    window->signal.StockTrend = QStringLiteral("BUY");
    openBar({100, 100.2, 99.9, 100.1});
    run(true);
    // No new day on record 5: the trend stays as it was.
    EXPECT_EQ(window->signal.StockTrend, QStringLiteral("BUY"));
}

// Both band variants of this family on a chart without records: nothing runs, no "EXIT" alert.
TEST_F(BandTrendVariant2Test, ChartWithoutRecordsRaisesNoAlert) {
    loadBars({});
    ASSERT_EQ(stock().RecordCount(), 0);
    using Run = void (*)(StrategyChart&, bool, bool);
    for (const Run variant : {Run{&BandTrendStrategyVariant2}, Run{&LevelStatusStrategyVariant}}) {
        StrategyChart c = chart();
        variant(c, false, false);
        variant(c, true, false);
    }
    EXPECT_TRUE(popups.empty());
    EXPECT_TRUE(actionWatch.empty());
    EXPECT_TRUE(window->signal.CurrentSignal.isEmpty());
}

}  // namespace
}  // namespace zentor::test
