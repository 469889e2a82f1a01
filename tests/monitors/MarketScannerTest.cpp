// The intraday scanner's rules: a table of one-record steps through the position states for both
// rule sets, the evaluation over synthetic series, the alert raised once per signal, the candle
// list, the groups' statements with a quote in the name, and history from the price-history store.

#include "base/MasterSchema.h"
#include "marketdata/PriceHistoryStore.h"
#include "marketdata/QuoteStore.h"
#include "monitors/MarketScanner.h"
#include "platform/Basic.h"
#include "platform/db/Database.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zentor {
namespace {

ScanInputs inputs(double c, double sma, double wma, double tsma, double macdh, double adx, double diPlus,
                  double diMinus) {
    ScanInputs in;
    in.C = c;
    in.H = c + 1;
    in.L = c - 1;
    in.SMA = sma;
    in.WMA = wma;
    in.TSMA = tsma;
    in.MACDH = macdh;
    in.ADX = adx;
    in.DIPlus = diPlus;
    in.DIMinus = diMinus;
    return in;
}

TEST(MarketScannerRulesTest, OneRecordStepsThroughTheStates) {
    struct Case {
        const char* name;
        int candleIndex;
        const char* state;
        ScanInputs in;
        const char* newState;
        std::optional<ScanMarkKind> mark;
        double markPrice;  // H or L of the inputs
        const char* kind;  // SignalKind after ("" when no signal is taken)
    };
    const double c = 100;
    const Case cases[] = {
        // Above the averages with the trend holding: a buy needs MACDH above the threshold.
        {"buy short", -1, "", inputs(c, 99, 99, 99, 0.04, 20, 30, 10), "UP", ScanMarkKind::Buy, c - 1, "BUY"},
        {"macdh at 0.03 no buy", 5, "", inputs(c, 99, 99, 99, 0.03, 20, 30, 10), "", std::nullopt, 0, ""},
        {"macdh 0.05 long set no buy", 6, "", inputs(c, 99, 99, 99, 0.05, 20, 30, 10), "", std::nullopt, 0, ""},
        {"buy long", 13, "DOWN", inputs(c, 99, 99, 99, 0.11, 20, 30, 10), "UP", ScanMarkKind::Buy, c - 1, "BUY"},
        {"long volatility waits", -1, "LongVolatility", inputs(c, 99, 99, 99, 0.5, 20, 30, 10), "LongVolatility",
         std::nullopt, 0, ""},
        // Not above both averages: skipped.
        {"between averages", -1, "", inputs(c, 99, 101, 99, 0.5, 20, 30, 10), "", std::nullopt, 0, ""},
        // State UP, close under TSMA, trend holding: ADX 35 holds in the short set even with DI+ 45...
        {"short set hold", -1, "UP", inputs(c, 99, 99, 101, 0, 35, 45, 10), "UP", std::nullopt, 0, ""},
        // ... in the long set ADX 45 books at H and counts as a buy again.
        {"long set hold-filter book", 7, "UP", inputs(c, 99, 99, 101, 0, 45, 30, 20), "UP", ScanMarkKind::BookedLong,
         c + 1, "BUY"},
        // DI+ exactly 35 books the long in the long set only (at L, no state change).
        {"di 35 long set", 7, "UP", inputs(c, 99, 99, 99, 0, 30, 35, 20), "UP", ScanMarkKind::BookedLong, c - 1, ""},
        {"di 35 short set", 0, "UP", inputs(c, 99, 99, 99, 0, 30, 35, 20), "UP", std::nullopt, 0, ""},
        // Trend fails above while short: short hold when ADX < DI-.
        {"short hold", -1, "DOWN", inputs(c, 99, 99, 99, 0, 10, 15, 20), "ShortVolatility", ScanMarkKind::ShortHold,
         c - 1, "VOLATIL"},
        // Below: the mirror.
        {"sell short", -1, "", inputs(c, 101, 101, 101, -0.04, 20, 10, 30), "DOWN", ScanMarkKind::Sell, c + 1, "SELL"},
        {"sell long needs -0.1", 8, "", inputs(c, 101, 101, 101, -0.09, 20, 10, 30), "", std::nullopt, 0, ""},
        {"long hold", -1, "UP", inputs(c, 101, 101, 101, 0, 10, 20, 15), "LongVolatility", ScanMarkKind::LongHold,
         c - 1, "VOLATIL"},
        {"short exit di- above 40", -1, "DOWN", inputs(c, 101, 101, 101, 0, 20, 10, 41), "DOWN",
         ScanMarkKind::BookedShort, c - 1, ""},
        {"long set short hold-filter", 10, "DOWN", inputs(c, 101, 101, 99, 0, 41, 10, 30), "DOWN",
         ScanMarkKind::BookedShort, c - 1, "SELL"},
        {"short volatility waits", -1, "ShortVolatility", inputs(c, 101, 101, 101, -1, 20, 10, 30),
         "ShortVolatility", std::nullopt, 0, ""},
    };
    for (const Case& t : cases) {
        MarketScanner scanner;
        scanner.ScanScrip = QStringLiteral("SBIN");
        scanner.ScanState = QString::fromLatin1(t.state);
        std::vector<ScanMark> marks;
        scanner.Evaluate(7, t.in, ScanRulesFor(t.candleIndex), marks);
        EXPECT_EQ(scanner.ScanState, QString::fromLatin1(t.newState)) << t.name;
        EXPECT_EQ(scanner.SignalKind, QString::fromLatin1(t.kind)) << t.name;
        EXPECT_EQ(scanner.SignalBar, QString::fromLatin1(*t.kind ? "7" : "")) << t.name;
        ASSERT_EQ(marks.size(), t.mark ? 1u : 0u) << t.name;
        if (t.mark) {
            EXPECT_EQ(marks[0].kind, *t.mark) << t.name;
            EXPECT_EQ(marks[0].price, t.markPrice) << t.name;
            EXPECT_EQ(marks[0].record, 7) << t.name;
        }
    }
}

TEST(MarketScannerRulesTest, MarkTexts) {
    MarketScanner scanner;
    scanner.ScanScrip = QStringLiteral("L'OREAL");
    std::vector<ScanMark> marks;
    scanner.Evaluate(1, inputs(100.5, 99, 99, 99, 0.04, 20, 30, 10), ScanRulesFor(-1), marks);
    scanner.Evaluate(2, inputs(100.5, 99, 99, 101, 0, 45, 30, 20), ScanRulesFor(7), marks);
    scanner.Evaluate(3, inputs(100.5, 101, 101, 101, 0, 10, 20, 15), ScanRulesFor(-1), marks);
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks[0].text, QStringLiteral("Buy L'OREAL @ 99.5"));
    EXPECT_EQ(marks[0].key, QStringLiteral("Buy 1"));
    EXPECT_EQ(marks[1].text, QStringLiteral("Booked Long L'OREAL @ 101.5"));
    EXPECT_EQ(marks[2].text, QStringLiteral("High Volatile Band!\r\n(Hold Long Position in L'OREAL)"));
}

// Flat bars, then a rise that speeds up.
std::vector<ScanBar> flatThenRising(int flat, int rising, double sign = 1) {
    std::vector<ScanBar> bars;
    for (int i = 0; i < flat + rising; ++i) {
        const int r = std::max(0, i - flat);
        const double close = 100 + sign * 0.02 * r * r + ((i % 2) ? 0.01 : -0.01);
        bars.push_back({20240325091500.0 + i * 100, close, close + 0.05, close - 0.05, close, 1000});
    }
    return bars;
}

TEST(MarketScannerSeriesTest, SynthesizedSeriesSignalsAndAlertsOnce) {
    MarketScanner few;
    few.SetBars(flatThenRising(49, 0));
    EXPECT_TRUE(few.ScanSignals(false, -1).empty());
    EXPECT_TRUE(few.ScanState.isEmpty());

    MarketScanner full;
    full.ScanScrip = QStringLiteral("SBIN");
    full.SetBars(flatThenRising(50, 30));
    const auto marks = full.ScanSignals(false, -1);
    ASSERT_FALSE(marks.empty());
    EXPECT_EQ(marks.front().kind, ScanMarkKind::Buy);
    const int buyRecord = marks.front().record;
    ASSERT_GE(buyRecord, 50);
    EXPECT_EQ(full.ScanState, QStringLiteral("UP"));
    EXPECT_FALSE(full.RaiseScanAlert(QStringLiteral("09:20:00")));  // the buy is not on the newest bar

    // History up to the buy: the alert comes on the newest record, once.
    MarketScanner scanner;
    scanner.ScanScrip = QStringLiteral("SBIN");
    auto bars = flatThenRising(50, 30);
    bars.resize(static_cast<std::size_t>(buyRecord));
    scanner.SetBars(bars);
    scanner.ScanSignals(false, -1);
    const auto alert = scanner.RaiseScanAlert(QStringLiteral("09:20:00"));
    ASSERT_TRUE(alert);
    const QString close = basic::numberToText(basic::roundHalfEven(bars.back().Close, 2));
    EXPECT_EQ(alert->logDescription, QStringLiteral("Buy Signal Generate @ ") + close);
    EXPECT_EQ(alert->popupMessage, QStringLiteral("09:20:00: Buy Signal Generate on SBIN @ ") + close);
    EXPECT_EQ(alert->popupColour, 0xC000u);
    scanner.ScanSignals(false, -1);
    EXPECT_FALSE(scanner.RaiseScanAlert(QStringLiteral("09:20:01")));  // same bar and kind

    // A falling series sells.
    MarketScanner falling;
    falling.SetBars(flatThenRising(50, 30, -1));
    const auto down = falling.ScanSignals(false, -1);
    ASSERT_FALSE(down.empty());
    EXPECT_EQ(down.front().kind, ScanMarkKind::Sell);
}

// Once the scan's window of bars is full the newest record has the same number at every scan: a
// later signal of the same kind on a newer bar is a new alert all the same.
TEST(MarketScannerSeriesTest, AlertsAreToldApartByTheBarsTimeNotItsRecordNumber) {
    MarketScanner scanner;
    scanner.ScanScrip = QStringLiteral("SBIN");
    const int n = MarketScanner::kHistoryBars;
    const auto windowEndingAt = [n](int minute) {
        std::vector<ScanBar> bars;
        for (int i = minute - n + 1; i <= minute; ++i) {
            const double time = 20240325000000.0 + (i / 60) * 10000 + (i % 60) * 100;
            bars.push_back({time, 100, 101, 99, 100.5, 1000});
        }
        return bars;
    };
    const struct {
        int newestMinute;
        int signalRecord;
        const char* kind;
        bool alert;
    } scans[] = {
        {600, n, "BUY", true},        // a buy on the newest bar
        {600, n, "BUY", false},       // the same bar scanned again
        {601, n, "BUY", true},        // a buy on the next bar, the window already full
        {602, n - 1, "BUY", false},   // not on the newest bar
        {603, n, "SELL", true},
        {604, n, "SELL", true},
        {604, n, "SELL", false},
    };
    for (const auto& scan : scans) {
        scanner.SetBars(windowEndingAt(scan.newestMinute));
        scanner.SignalBar = QString::number(scan.signalRecord);
        scanner.SignalKind = QString::fromLatin1(scan.kind);
        EXPECT_EQ(scanner.RaiseScanAlert(QStringLiteral("10:00:00")).has_value(), scan.alert)
            << scan.newestMinute << ' ' << scan.kind;
    }
}

TEST(MarketScannerRulesTest, CandleEntries) {
    EXPECT_EQ(ScanCandleMinutes(QStringLiteral("1 Min")), 1);
    EXPECT_EQ(ScanCandleMinutes(QStringLiteral("30 Min")), 30);
    EXPECT_EQ(ScanCandleMinutes(QStringLiteral("15 Min")), 15);
    EXPECT_FALSE(ScanCandleMinutes(QStringLiteral("11 Min")));
    EXPECT_FALSE(ScanRulesFor(-1).longSet);
    EXPECT_FALSE(ScanRulesFor(5).longSet);
    EXPECT_TRUE(ScanRulesFor(13).longSet);
    EXPECT_EQ(RoundAway2(0.125), 0.13);
    EXPECT_EQ(RoundAway2(-0.125), -0.13);
}

TEST(MarketScannerStoreTest, GroupsScripsAndHistory) {
    test::TempRoot root;
    db::Database db;
    ASSERT_TRUE(db.open(root.path("Data/VostanMaster.mdb"), db::OpenMode::CreateIfMissing));
    ASSERT_TRUE(MasterSchema::ensure(db));
    for (auto [id, name] : {std::pair{1, "SBIN"}, std::pair{2, "DR. REDDY'S"}, std::pair{3, "INFY"}})
        ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO Stock_Name (ID, ScripName, ScripType) VALUES (?, ?, 'EQUITY')"),
                            {id, name}));
    for (auto name : {"O'NEIL", "BANKS"})
        ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO Group_Master (GroupName) VALUES (?)"), {name}));
    for (auto [list, name] : {std::pair{"O'NEIL", "DR. REDDY'S"}, std::pair{"O'NEIL", "INFY"},
                              std::pair{"O'NEIL", "INFY"}, std::pair{"BANKS", "SBIN"}})
        ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO Filter_Stocks (FilterType, ScripName) VALUES (?, ?)"),
                            {list, name}));
    const QStringList groups = ScanGroups(db);  // the schema's own groups among them, in name order
    EXPECT_LT(groups.indexOf(QStringLiteral("BANKS")), groups.indexOf(QStringLiteral("O'NEIL")));
    EXPECT_GE(groups.indexOf(QStringLiteral("BANKS")), 0);
    bool ok = false;
    const auto scrips = ScanGroupScrips(db, QStringLiteral("O'NEIL"), &ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(scrips.size(), 2u);  // each scrip once
    EXPECT_EQ(scrips[0].Id, 2);
    EXPECT_EQ(scrips[0].ScripName, QStringLiteral("DR. REDDY'S"));
    EXPECT_TRUE(ScanGroupScrips(db, QStringLiteral("NONE"), &ok).empty());
    EXPECT_TRUE(ok);

    PriceHistoryStore history;
    ASSERT_TRUE(history.Open(PriceHistoryStore::DefaultPath(root.root())));
    MarketScanner scanner;
    EXPECT_FALSE(scanner.LoadData(history, 2, QStringLiteral("DR. REDDY'S")));
    EXPECT_TRUE(scanner.Bars().empty());
    history.StoreBars(2, PriceHistoryStore::kIntraday,
                      std::vector<PriceBar>{{20240325091600, 2, 3, 1, 2.5, 20}, {20240325091500, 1, 2, 0.5, 1.5, 10}});
    history.StoreBars(2, PriceHistoryStore::kDaily, std::vector<PriceBar>{{20240325000000, 1, 3, 0.5, 2.5, 30}});
    ASSERT_TRUE(scanner.LoadData(history, 2, QStringLiteral("DR. REDDY'S")));
    ASSERT_EQ(scanner.Bars().size(), 2u);  // intraday only, oldest first
    EXPECT_EQ(scanner.Bars()[0].Close, 1.5);
    EXPECT_EQ(scanner.Bars()[1].Volume, 20);
}

}  // namespace
}  // namespace zentor
