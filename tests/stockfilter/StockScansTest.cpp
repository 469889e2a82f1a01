// The end-of-day scans: each scan's verdict on bars, and whole scans of a saved list over the
// price-history store into TMP_STOCKS, with scrips that must and must not be found.

#include "stockfilter/StockScans.h"

#include "tests/stockfilter/StockFilterFixture.h"

#include <gtest/gtest.h>

namespace zentor::stockfilter {
namespace {

std::vector<PriceBar> closes(const std::vector<double>& values) {
    std::vector<PriceBar> bars;
    std::int64_t date = 20240301;
    for (double c : values) bars.push_back(PriceBar{date++ * 1000000, c, c, c, c, 0});
    return bars;
}

TEST(StockScanVerdict, HighAndLowWalkTheClosesWithTheToleratedMisses) {
    struct Case {
        bool high;
        std::vector<double> closes;
        double tolerated;
        bool found;
        double changeRs, changePrc;
    };
    const Case cases[] = {
        {true, {100, 101, 103}, 0, true, 3, 3},
        {true, {100, 99, 103}, 0, false, 0, 0},
        {true, {100, 99, 103}, 1, true, 3, 3},
        {true, {100, 100, 103}, 0, false, 0, 0},  // equal closes are a miss
        {true, {100, 99, 98, 103}, 1, false, 0, 0},
        {true, {100, 99, 98, 103}, 2, true, 3, 3},
        {true, {100, 101, 103}, -1, true, 3, 3},
        {true, {100, 99, 103}, -1, false, 0, 0},
        {true, {100}, 5, false, 0, 0},  // one bar: no step to judge
        {true, {}, 5, false, 0, 0},
        {false, {100, 99.1234}, 0, true, -0.877, -0.88},  // LOW keeps three decimals of rupees
        {false, {100, 100, 90}, 0, false, 0, 0},
        {false, {100, 100, 90}, 1, true, -10, -10},
        {true, {80, 80.125}, 0, true, 0.12, 0.16},  // a half to the even hundredth
    };
    for (const Case& c : cases) {
        const std::vector<PriceBar> bars = closes(c.closes);
        const ScripVerdict v = ScanHighLow(c.high, bars, c.tolerated, QStringLiteral("ACC"));
        ASSERT_EQ(v.rows.size(), c.found ? 1u : 0u) << c.high << " " << c.tolerated << " " << bars.size();
        EXPECT_TRUE(v.failures.empty());
        if (!c.found) continue;
        EXPECT_DOUBLE_EQ(v.rows[0].ChangeRs, c.changeRs);
        EXPECT_DOUBLE_EQ(v.rows[0].ChangePrc, c.changePrc);
        EXPECT_EQ(v.rows[0].Close_Price, bars.back().Close);
        EXPECT_EQ(v.rows[0].ScripName, QStringLiteral("ACC"));
        EXPECT_FALSE(v.rows[0].Open_Price);
    }
    // A zero first close makes the percentage undefined: reported, nothing written.
    const ScripVerdict zero = ScanHighLow(true, closes({0, 5}), 0, QStringLiteral("ACC"));
    EXPECT_TRUE(zero.rows.empty());
    ASSERT_EQ(zero.failures.size(), 1u);
    EXPECT_EQ(zero.failures[0].number, kErrDivisionByZero);
}

TEST(StockScanVerdict, PriceTakesTheLatestCloseWithBothBoundsIncluded) {
    const std::pair<std::vector<double>, bool> cases[] = {
        {{50, 100}, true}, {{50, 0}, true}, {{50, 100.01}, false}, {{150, 99}, true}};
    for (const auto& [values, found] : cases) {
        const std::vector<PriceBar> bars = closes(values);
        const ScripVerdict v = ScanPrice(bars, 0, 100, QStringLiteral("SBIN"));
        EXPECT_EQ(v.rows.size(), found ? 1u : 0u) << bars.back().Close;
    }
    const ScripVerdict v = ScanPrice(closes({50, 100}), 0, 100, QStringLiteral("SBIN"));
    EXPECT_EQ(v.rows[0].ChangeRs, 50);
    EXPECT_EQ(v.rows[0].ChangePrc, 100);
    EXPECT_TRUE(ScanPrice({}, 0, 100, QStringLiteral("SBIN")).rows.empty());
}

TEST(StockScanVerdict, ChangeNeedsEveryDayRangeAtTheRateAndWritesTheAverageRange) {
    const std::vector<PriceBar> bars = {{20240301000000, 400, 410, 400, 400, 0},
                                        {20240302000000, 400, 412, 400, 400, 0},
                                        {20240303000000, 400, 414, 400, 400, 0}};
    ScripVerdict v = ScanChange(bars, QStringLiteral("%"), 2.5, QStringLiteral("INFY"));
    ASSERT_EQ(v.rows.size(), 1u);
    EXPECT_EQ(v.rows[0].ChangeRs, 12);
    EXPECT_EQ(v.rows[0].ChangePrc, 3);
    EXPECT_EQ(v.rows[0].Close_Price, 400);
    EXPECT_TRUE(ScanChange(bars, QStringLiteral("%"), 2.6, QStringLiteral("INFY")).rows.empty());  // 2.5% < 2.6
    EXPECT_EQ(ScanChange(bars, QStringLiteral("Rs"), 10, QStringLiteral("INFY")).rows.size(), 1u);
    EXPECT_TRUE(ScanChange(bars, QStringLiteral("Rs"), 11, QStringLiteral("INFY")).rows.empty());
    EXPECT_TRUE(ScanChange(bars, QStringLiteral("Rs."), 1, QStringLiteral("INFY")).rows.empty());  // no such unit
    EXPECT_TRUE(ScanChange(bars, QStringLiteral("Rs"), 0, QStringLiteral("INFY")).rows.empty());
    // Ranges whose average has a third decimal: the figure is the "0.00" text's value.
    const std::vector<PriceBar> odd = {{20240301000000, 100, 101.01, 100, 100, 0}, {20240302000000, 100, 101, 100, 300, 0}};
    v = ScanChange(odd, QStringLiteral("Rs"), 1, QStringLiteral("INFY"));
    ASSERT_EQ(v.rows.size(), 1u);
    EXPECT_EQ(v.rows[0].ChangeRs, 1.01);  // 1.005 away from zero
    EXPECT_EQ(v.rows[0].ChangePrc, 0.34);
    const std::vector<PriceBar> zeroClose = {{20240301000000, 0, 1, 0, 0, 0}};
    v = ScanChange(zeroClose, QStringLiteral("%"), 1, QStringLiteral("INFY"));
    EXPECT_TRUE(v.rows.empty());
    EXPECT_EQ(v.failures.size(), 1u);
}

struct OhCase {
    const char* ohUnit;
    const char* ohError;
    double open, high, low;
    double ohRate, olRate;
    const char* olUnit;
    const char* olError;
    int rows;
};

TEST(StockScanVerdict, OpenHighAndOpenLowTestsWithTheirUnitsAndMargins) {
    const OhCase cases[] = {
        {"Rs", "0", 105, 105, 104, 5, 1, "Rs", "0", 1},      // open at the high, gap 5
        {"Rs", "0", 105, 105.5, 104, 5, 1, "Rs", "0", 0},    // the high above the open
        {"Rs", "1", 105, 105.5, 104, 5, 1, "Rs", "0", 1},    // within a rupee
        {"Rs", "0.5", 105, 105.5, 104, 5, 1, "Rs", "0", 0},  // 0.5 counts as 0
        {"Rs", "1.5", 105, 106.9, 104, 5, 1, "Rs", "0", 1},  // 1.5 counts as 2
        {"Rs", "0", 104.99, 104.99, 104, 5, 1, "Rs", "0", 0},  // gap 4.99 below the rate
        {"%", "1", 200, 202, 199, 5, 1, "Rs", "0", 1},      // 1% of a 200 open: 2 rupees
        {"%", "1", 200, 202.5, 199, 5, 1, "Rs", "0", 0},
        {"Rs", "0", 98, 99, 98, 1, 2, "%", "0", 1},          // OL: a gap of -2.00%
        {"Rs", "0", 98.01, 99, 98.01, 1, 2, "%", "0", 0},    // -1.99% is not enough
        {"Rs", "0", 100, 100, 100, 1, 1, "Rs", "0", 0},      // opening at the close fails both
        {"Rs", "0", 100, 100, 100, -1, -1, "Rs", "0", 2},    // rates that add to below 0: both rows
        {"pts", "0", 105, 105, 104, 5, 1, "Rs", "0", 0},     // a unit that is none: no test
    };
    for (const OhCase& c : cases) {
        ScanSettings s;
        s.ohUnit = QString::fromLatin1(c.ohUnit);
        s.ohError = QString::fromLatin1(c.ohError);
        s.olUnit = QString::fromLatin1(c.olUnit);
        s.olError = QString::fromLatin1(c.olError);
        s.scanValue = c.ohRate;
        s.scanValueOL = c.olRate;
        const std::vector<PriceBar> period = {{20240313091500, c.open, c.high, c.low, c.open + 0.5, 0},
                                              {20240313091600, c.open, c.open, c.low, c.open + 1, 0}};
        const ScripVerdict v = ScanOpenHighLow(100, period, s, QStringLiteral("NIFTY"));
        EXPECT_EQ(static_cast<int>(v.rows.size()), c.rows) << c.ohUnit << " " << c.ohError << " " << c.open << "/" << c.high;
        EXPECT_TRUE(v.failures.empty());
    }

    ScanSettings s;
    s.ohUnit = s.olUnit = QStringLiteral("Rs");
    s.ohError = QStringLiteral("x");
    s.olError = QStringLiteral("0");
    s.scanValue = 5;
    s.scanValueOL = 1;
    const std::vector<PriceBar> period = {{20240313091500, 105, 105, 104, 103, 0}};
    ScripVerdict v = ScanOpenHighLow(100, period, s, QStringLiteral("NIFTY"));
    EXPECT_TRUE(v.rows.empty());  // the OH margin is no number: the test is not taken
    ASSERT_EQ(v.failures.size(), 1u);
    EXPECT_EQ(v.failures[0].number, kErrTypeMismatch);
    s.ohError = QStringLiteral("0");
    v = ScanOpenHighLow(100, period, s, QStringLiteral("NIFTY"));
    ASSERT_EQ(v.rows.size(), 1u);
    const ScanRow& row = v.rows[0];
    EXPECT_EQ(row.ScripName, QStringLiteral("NIFTY"));
    EXPECT_EQ(row.ChangeRs, 3);
    EXPECT_EQ(row.ChangePrc, 3);
    EXPECT_EQ(row.Open_Price, 105);
    EXPECT_EQ(row.High_Price, 105);
    EXPECT_EQ(row.Low_Price, 104);
    EXPECT_EQ(row.Close_Price, 103);
    EXPECT_EQ(row.Prve_Close, 100);
    EXPECT_TRUE(ScanOpenHighLow(std::nullopt, period, s, QStringLiteral("NIFTY")).rows.empty());
    EXPECT_TRUE(ScanOpenHighLow(100, {}, s, QStringLiteral("NIFTY")).rows.empty());
    v = ScanOpenHighLow(0, period, s, QStringLiteral("NIFTY"));
    EXPECT_TRUE(v.rows.empty());
    EXPECT_EQ(v.failures.size(), 1u);
}

struct RunScanTest : ::testing::Test {
    test::StockFilterFixture f;
    std::vector<ScanFailure> failures;
    std::vector<std::pair<int, int>> progress;

    void run(const QStringList& list, const ScanSettings& s) {
        failures.clear();
        progress.clear();
        ScanProgress report;
        report.progress = [this](int done, int total) { progress.emplace_back(done, total); };
        report.failure = [this](const ScanFailure& failure) { failures.push_back(failure); };
        RunScan(f.master, f.history, list, s, report);
    }

    static ScanSettings daily(const char* type, double value) {
        ScanSettings s;
        s.scanType = QString::fromLatin1(type);
        s.scanValue = value;
        s.start = *dt::fromParts(2024, 3, 1, 15, 30);  // the time of day plays no part
        s.end = *dt::fromParts(2024, 3, 5, 9, 0);
        return s;
    }
};

TEST_F(RunScanTest, EachScripIsJudgedAloneOverThePeriodsDailyBars) {
    f.addScrip(1, QStringLiteral("ACC"));
    f.addScrip(2, QStringLiteral("BEL"));
    f.addScrip(3, QStringLiteral("DR. REDDY'S"));
    f.addScrip(4, QStringLiteral("SBIN"));
    f.addDailyCloses(1, 20240229, {90, 100, 101, 102, 104, 105, 80});  // rises from the 1st to the 5th
    f.addDailyCloses(2, 20240305, {50});                               // one bar in the period only
    f.addDailyCloses(3, 20240301, {10, 11, 11.5, 12.5, 13});           // rises
    f.addDailyCloses(4, 20240301, {10, 9, 11, 12, 13});                // one miss
    // BEL, with its single bar, comes after a scrip that passed: it is judged on its own bars.
    const QStringList list = {"ACC", "BEL", "DR. REDDY'S", "SBIN", "WIPRO"};
    run(list, daily("HIGH", 0));
    EXPECT_EQ(f.tmpStocks(), (std::vector<std::pair<QString, double>>{{"ACC", 5}, {"DR. REDDY'S", 3}}));
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{0, 6}, {1, 6}, {2, 6}, {3, 6}, {4, 6}}));
    ASSERT_EQ(failures.size(), 1u);  // WIPRO is no scrip of the master
    EXPECT_EQ(failures[0].number, kErrNoHistory);
    EXPECT_TRUE(failures[0].description.contains(QStringLiteral("WIPRO")));

    run(list, daily("HIGH", 1));  // a new scan replaces the rows
    EXPECT_EQ(f.tmpStocks(), (std::vector<std::pair<QString, double>>{{"ACC", 5}, {"DR. REDDY'S", 3}, {"SBIN", 3}}));

    run(list, daily("PRICE", 0));
    EXPECT_TRUE(f.tmpStocks().empty());  // PRICE with no upper price finds nothing
    ScanSettings price = daily("PRICE", 50);
    price.priceTo = 80;
    run(list, price);  // the whole history: ACC's latest close is 80, BEL's 50
    EXPECT_EQ(f.tmpStocks(), (std::vector<std::pair<QString, double>>{{"BEL", 0}, {"ACC", -10}}));

    ScanSettings change = daily("CHANGE", 2);
    change.changeUnit = QStringLiteral("Rs");
    run(list, change);  // every fixture day spans 2 rupees
    EXPECT_EQ(f.tmpStocks().size(), 4u);
    QSqlQuery row = f.master.run(QStringLiteral("SELECT ChangePrc, Close_Price, Open_Price FROM TMP_STOCKS WHERE ScripName = 'ACC'"));
    ASSERT_TRUE(row.next());
    EXPECT_DOUBLE_EQ(row.value(0).toDouble(), 1.9);  // 2 rupees of the last close 105
    EXPECT_EQ(row.value(1).toDouble(), 105);
    EXPECT_TRUE(row.value(2).isNull());
}

TEST_F(RunScanTest, OpenHighLowTakesThePreviousCloseFromBeforeTheStartDayAndMapsTheTable) {
    f.addScrip(1, QStringLiteral("NIFTY"));
    f.addScrip(2, QStringLiteral("SBIN"));
    ASSERT_TRUE(f.master.exec(QStringLiteral("INSERT INTO Stock_Code (ScripName, DBScripName) VALUES ('NIFTY FUT', 'NIFTY')")));
    // The day before holds 100 at its close; the start day's own daily bar (made of its minutes)
    // must not be taken as the previous close, nor an older day.
    f.addBars(1, PriceHistoryStore::kDaily, {{20240311000000, 90, 92, 88, 90, 0}, {20240312000000, 95, 101, 94, 100, 0},
                                             {20240313000000, 105, 106, 104, 106, 0}});
    f.addBars(1, PriceHistoryStore::kIntraday, {{20240312152900, 99, 100, 99, 100, 0},
                                                {20240313091500, 105, 105, 104.5, 104.8, 0},
                                                {20240313093000, 104.8, 104.9, 104, 104.5, 0},
                                                {20240313101500, 104.5, 110, 104, 109, 0}});  // after the period
    f.addBars(2, PriceHistoryStore::kDaily, {{20240312000000, 500, 505, 495, 500, 0}});
    f.addBars(2, PriceHistoryStore::kIntraday, {{20240313091500, 490, 495, 490, 494, 0}});
    ScanSettings s;
    s.scanType = QStringLiteral("OHOL");
    s.scanValue = 5;    // a gap up of 5%
    s.scanValueOL = 2;  // a gap down of 2%
    s.ohUnit = s.olUnit = QStringLiteral("%");
    s.ohError = s.olError = QStringLiteral("0");
    s.start = *dt::fromParts(2024, 3, 13, 9, 0);
    s.end = *dt::fromParts(2024, 3, 13, 10, 0);
    run({"NIFTY FUT", "SBIN"}, s);
    EXPECT_TRUE(failures.empty()) << failures.front().description.toStdString();
    EXPECT_EQ(f.tmpStocks(), (std::vector<std::pair<QString, double>>{{"NIFTY", 4.5}, {"SBIN", -6}}));
    QSqlQuery row = f.master.run(QStringLiteral("SELECT Prve_Close, Open_Price, High_Price, Low_Price, Close_Price, ChangePrc "
                                                "FROM TMP_STOCKS WHERE ScripName = 'NIFTY'"));
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toDouble(), 100);
    EXPECT_EQ(row.value(1).toDouble(), 105);
    EXPECT_EQ(row.value(2).toDouble(), 105);
    EXPECT_EQ(row.value(3).toDouble(), 104);
    EXPECT_EQ(row.value(4).toDouble(), 104.5);
    EXPECT_EQ(row.value(5).toDouble(), 4.5);

    const std::optional<std::vector<ScanRow>> shown = ReadScanResult(f.master);
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->size(), 2u);
    EXPECT_EQ((*shown)[1].ScripName, QStringLiteral("SBIN"));
    EXPECT_EQ((*shown)[1].Prve_Close, 500);
    EXPECT_EQ(GetDBScripName(f.master, QStringLiteral("nifty fut")), QStringLiteral("NIFTY"));
    EXPECT_EQ(GetDBScripName(f.master, QStringLiteral("SBIN")), QStringLiteral("SBIN"));
}

}  // namespace
}  // namespace zentor::stockfilter
