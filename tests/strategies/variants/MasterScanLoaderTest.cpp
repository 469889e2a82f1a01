// The master scan of a chart window over a small two-day chart with figures worked by hand: the
// minute table, the block trends and changes, the bar and day volumes, the day table and period
// candles as the trader reads them, the opening gaps, and the trades of the study variant's signal
// history; each written out through the scan reports. Also the windows that name no scrip, the
// scrip without a record, and a scan repeated on the same chart.

#include "strategies/variants/MasterScanLoader.h"

#include "marketdata/MasterScan.h"
#include "platform/DateTime.h"
#include "stockfilter/ScanReports.h"
#include "tests/strategies/StrategyFixture.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

using namespace MdlMasterScan;

struct ScanBar {
    double time;  // yyyymmddhhmmss
    double open, high, low, close;
    std::int32_t volume;
};

// Records 1 to 3 close 14 December, records 4 to 10 open 15 December.
const ScanBar kScanBars[] = {
    {20231214152700, 100, 101, 99, 100.5, 10},       {20231214152800, 100.5, 102, 100, 101, 20},
    {20231214152900, 101, 101.5, 100.5, 101, 30},    {20231215091500, 102, 103, 101.5, 102.5, 40},
    {20231215091600, 102.5, 104, 102, 103.5, 50},    {20231215091700, 103.5, 104, 103, 103, 60},
    {20231215091800, 102.5, 103.5, 102, 102.25, 70}, {20231215091900, 102.5, 103, 102, 102.75, 80},
    {20231215092000, 102.75, 105, 102.5, 104.75, 90}, {20231215092100, 105, 105.5, 101.5, 102, 100},
};

class MasterScanTest : public StrategyFixture, public ::testing::Test {
protected:
    MasterScanTest() {
        symbol(1, QStringLiteral("ACME")).ScripName = QStringLiteral("ACME");
        for (const ScanBar& b : kScanBars) candle(1, b.time, b.open, b.high, b.low, b.close, b.volume);
        window->look.VolumePanel = true;
        loadOneMinuteChart();
    }
    void scan() {
        StrategyChart c = chart();
        LoadMasterScan(c);
    }
    const MasterScanRecord& record() { return *quotes.MasterScanFor(1); }
    static QByteArray csv(std::initializer_list<const char*> lines) {
        QByteArray text;
        for (const char* line : lines) text += QByteArray(line) + "\r\n";
        return text;
    }
    std::vector<SignalHistoryEntry>& history() { return StrategyStateOf(live).SignalHistory; }
    static SignalHistoryEntry signal(const char* trend, const char* sig, double close, int record, double high,
                                     double low, double best) {
        SignalHistoryEntry e;
        e.Trend = QLatin1String(trend);
        e.Signal = QLatin1String(sig);
        e.SignalClose = close;
        e.SignalRecord = record;
        e.SignalDate = *dt::fromParts(2023, 12, 15, 9, 14 + record);
        e.TrailStopLoss = close - 1.5;
        e.HighPrice = high;
        e.LowPrice = low;
        e.TrendExtreme = best;
        return e;
    }
};

TEST_F(MasterScanTest, BarStatisticsOfATwoDayChartAsTheReportsPrintThem) {
    ASSERT_EQ(stock().RecordCount(), 10);
    scan();
    const MasterScanRecord& r = record();
    EXPECT_TRUE(eventLog.lines.isEmpty()) << eventLog.lines.join(u'\n').toStdString();

    // Bar 1 is the newest; the oldest bar (10) has no bar before it.
    const std::int32_t trends[] = {0, -1, 1, 1, -1, -1, 1, 1, 0, 1, 0};
    const double changes[] = {0, -2.75, 2, 0.5, -0.75, -0.5, 1, 1.5, 0, 0.5, 0};
    const double percents[] = {0, -2.7, 1.91, 0.49, -0.73, -0.49, 0.97, 1.46, 0, 0.5, 0};
    for (std::size_t n = 0; n <= 10; ++n) {
        EXPECT_EQ(r.Trend1Min[n], trends[n]) << n;
        EXPECT_DOUBLE_EQ(r.Change1Min[n], changes[n]) << n;
        EXPECT_DOUBLE_EQ(r.Change1MinPct[n], percents[n]) << n;
    }
    EXPECT_EQ(r.MinuteBars[10].Volume, 10);
    EXPECT_EQ(r.MinuteBars[1].Open, 105);
    EXPECT_EQ(r.Price[11], 0) << "bars beyond the chart stay empty";
    // Blocks 1 (bars 1-5) and 2 (bars 6-10) of five; no longer block is complete.
    EXPECT_EQ(r.Trend5Min[1], -1);
    EXPECT_EQ(r.Change5Min[1], -1);
    EXPECT_EQ(r.Change5MinPct[1], -0.97);
    EXPECT_EQ(r.Trend5Min[2], 1);
    EXPECT_EQ(r.Change5Min[2], 3);
    EXPECT_EQ(r.Change5MinPct[2], 2.99);
    EXPECT_EQ(r.Trend15Min[1], 0);
    EXPECT_EQ(r.Next5Min, 15);
    EXPECT_EQ(r.Next15Min, 15);

    // Opening gaps of bars 1 to 5: +0.25, 0, +0.25, -0.5, 0.
    const double gapPct[] = {0, 0.24, 0, 0.24, -0.49, 0};
    for (std::size_t n = 1; n <= 5; ++n) EXPECT_DOUBLE_EQ(r.PeriodCandles[n].OpenGapPct, gapPct[n]) << n;
    EXPECT_EQ(r.PeriodCandles[1].MaxOpenGap, 0.25);
    EXPECT_EQ(r.PeriodCandles[1].MaxOpenGapPct, 0.24);
    EXPECT_EQ(r.PeriodCandles[0].AvgOpenGap, 1);
    EXPECT_EQ(r.PeriodCandles[1].AvgOpenGap, 0.2);
    EXPECT_EQ(r.PeriodCandles[1].AvgOpenGapPct, 0.97);
    EXPECT_EQ(r.PeriodCandles[1].Range, 4);
    EXPECT_EQ(r.PeriodCandles[1].RangePct, 4);
    EXPECT_EQ(r.PeriodCandles[2].Volume, 400);

    const MasterScanStore& scans = quotes.MasterScans();
    EXPECT_EQ(AverageVolumeText(scans).toStdString(), csv({"ScripName,Type,1 Mint,5 Mint,15 Mint,30 Mint,1 Hour ,1 Day,5 Day,10 Day",
                                             "ACME,Volume,100,400,550,550,550,490,550,550",
                                             "ACME,Average Volume,100,80,0,0,0,70,0,0"}).toStdString());
    // Each day over all of its bars, dated with its own date.
    EXPECT_EQ(DayActivityText(r, r.ScripName).toStdString(), csv({"DayID,ScripName,Date,Open,High,Low,Close,Volume",
                                                    "1,ACME,15/12/2023,102,105.5,101.5,102,490",
                                                    "2,ACME,14/12/2023,100,102,99,101,60"}).toStdString());
    // A period opens at its oldest bar and closes at its newest; an incomplete one has no measures.
    EXPECT_EQ(CandleMomentumText(scans).toStdString(),
              csv({"ScripName,Period,Time,Open,High,Low,Close,OC,OH,OL,HL,CH,CL",
                   "ACME,1M,15/12/2023 09:21:00,105,105.5,101.5,102,-3 (-2.86),0.5 (0.48),3.5 (3.33),4 (3.81),3.5 (3.43),0.5 (0.49)",
                   "ACME,5M,15/12/2023 09:17:00,103.5,105.5,101.5,102,-1.5 (-1.45),2 (1.93),2 (1.93),4 (3.86),3.5 (3.43),0.5 (0.49)",
                   "ACME,15M,14/12/2023 15:27:00,100,105.5,99,102,0 (0),0 (0),0 (0),0 (0),0 (0),0 (0)",
                   "ACME,30M,14/12/2023 15:27:00,100,105.5,99,102,0 (0),0 (0),0 (0),0 (0),0 (0),0 (0)",
                   "ACME,60M,14/12/2023 15:27:00,100,105.5,99,102,0 (0),0 (0),0 (0),0 (0),0 (0),0 (0)"}).toStdString());
    const QList<QByteArray> trend = CandleTrendText(scans).split('\n');
    EXPECT_EQ(trend[1], "ACME,15/12/2023 09:21:00,102,-1,-1,0,0,0\r");
    EXPECT_EQ(trend[6], "ACME,15/12/2023 09:16:00,103.5,1,1,0,0,0\r");
    EXPECT_EQ(trend[10], "ACME,14/12/2023 15:27:00,100.5,0,1,0,0,0\r");
    const QList<QByteArray> moves = CandlePriceChangesText(scans).split('\n');
    EXPECT_EQ(moves[1], "ACME,15/12/2023 09:21:00,102,-2.75(-2.7),-1(-0.97),0(0),0(0),0(0)\r");
    EXPECT_EQ(moves[6], "ACME,15/12/2023 09:16:00,103.5,1(0.97),3(2.99),0(0),0(0),0(0)\r");
}

TEST_F(MasterScanTest, EveryScanStartsFromAClearedRecord) {
    MasterScanRecord& stale = *quotes.MasterScanFor(1);
    stale.Price[40] = 99;
    stale.DayActivity[7].DayID = 7;
    stale.PeriodCandles[1].MaxOpenGap = 9;
    stale.TradeActivity.resize(3);
    scan();
    scan();
    const MasterScanRecord& r = record();
    EXPECT_EQ(r.ScripName, QStringLiteral("ACME"));
    EXPECT_EQ(r.Price[40], 0);
    EXPECT_EQ(r.DayActivity[7].DayID, 0);
    EXPECT_EQ(r.DayActivity[0].DayID, 0);
    EXPECT_EQ(r.PeriodCandles[0].AvgOpenGap, 1) << "the gap sum is this scan's alone";
    EXPECT_EQ(r.PeriodCandles[1].MaxOpenGap, 0.25);
    EXPECT_EQ(r.Volume5Min, 400);
    EXPECT_TRUE(r.TradeActivity.empty()) << "a history without trades leaves no old trade";
    EXPECT_EQ(r.PeriodCandles[5].Minutes, 60);
}

TEST_F(MasterScanTest, AWindowThatNamesNoScripOrAScripWithoutARecord) {
    for (const char* tag : {"", "abc", "0", "-3"}) {
        window->Tag = QLatin1String(tag);
        scan();
        EXPECT_EQ(quotes.MasterScans().StoredCount(), 0u) << tag;
    }
    EXPECT_TRUE(eventLog.lines.isEmpty());
    window->Tag = QStringLiteral("9");  // beyond the symbol master
    scan();
    EXPECT_EQ(quotes.MasterScans().StoredCount(), 0u);
    ASSERT_EQ(eventLog.lines.size(), 1);
    EXPECT_EQ(eventLog.lines[0], QStringLiteral("LoadMasterScan>>No master scan record for scrip 9"));
    EXPECT_EQ(eventLog.colours[0], 0u);
}

TEST_F(MasterScanTest, TradesOfTheSignalHistory) {
    history().push_back(signal("BUY", "BUY", 200, 2, 203.3, 199, 203.3));
    history().push_back(signal("BUY", "EXIT", 201, 4, 204, 200, 204));     // closes the buy trade at 204
    history().push_back(signal("BUY", "SELL", 202, 5, 0, 0, 0));           // no extreme yet: nothing changes
    history().push_back(signal("SELL", "SELL", 250, 5, 251, 245.5, 245.5));
    history().push_back(signal("SELL", "EXIT", 249, 6, 250, 244, 244));    // closes the sell trade at 244
    scan();
    EXPECT_TRUE(eventLog.lines.isEmpty()) << eventLog.lines.join(u'\n').toStdString();
    const MasterScanRecord& r = record();
    // Success and maximum points are distances from the entry price; a closing entry moves each
    // price with its points and per cent, so every row agrees with itself. The entry band is the
    // signal bar's high minus its low.
    EXPECT_EQ(TradeActivityText(r, r.ScripName).toStdString(),
              csv({"Trade ID,Record,ScripName,Time,Type(B/S),Price,SL(Price),Success(Price),Success(P),Success(%),"
                   "MaxPrice,Max(P),Max(%),Entry Band,Order Risk",
                   "1,2,ACME,15/12/2023 09:16:00,BUY,200,198.5,204,4,2,204,4,2,2,1.5",
                   "2,5,ACME,15/12/2023 09:19:00,SELL,250,248.5,244,6,2.4,244,6,2.4,2,-1.5"}).toStdString());
}

TEST_F(MasterScanTest, TradeListLimitsAndFailures) {
    // A closing entry before any trade, then twelve openings: eleven trades, and nothing after the
    // eleventh acts.
    history().push_back(signal("SELL", "EXIT", 100, 3, 0, 90, 90));
    for (int k = 0; k < 12; ++k) history().push_back(signal(k % 2 ? "SELL" : "BUY", k % 2 ? "SELL" : "BUY", 100 + k, 3, 120, 80, 110));
    history().push_back(signal("SELL", "EXIT", 100, 3, 0, 50, 50));
    history().push_back(signal("BUY", "BUY", 0, 99, 1, 1, 1));
    scan();
    const MasterScanRecord& r = record();
    ASSERT_EQ(r.TradeActivity.size(), 11u);
    EXPECT_EQ(r.TradeActivity[10].TradeId, 11);
    EXPECT_EQ(r.TradeActivity[10].Price, 110);
    EXPECT_EQ(r.TradeActivity[10].MaxPoints, 10) << "the closing entry after the eleventh trade does not act";
    EXPECT_EQ(r.TradeActivity[0].SuccessPoints, 10);
    EXPECT_EQ(r.TradeActivity[1].MaxPoints, 21) << "a sell trade at 101 down to 80";
    EXPECT_EQ(eventLog.lines.join(u'|'), QStringLiteral("LoadMasterScan>>No trade to close at record 3"));

    // A signal close of 0 and a signal bar the chart does not hold: the points are written, the
    // percentages and the entry band keep their cleared values.
    history().resize(1);
    history().push_back(signal("BUY", "BUY", 0, 99, 5, 1, 4));
    eventLog.lines.clear();
    scan();
    ASSERT_EQ(record().TradeActivity.size(), 1u);
    const TradeActivityEntry& t = record().TradeActivity[0];
    EXPECT_EQ(t.SuccessPoints, 4);
    EXPECT_EQ(t.MaxPoints, 5);
    EXPECT_EQ(t.SuccessPercent, 0);
    EXPECT_EQ(t.EntryBand, 0);
    EXPECT_EQ(eventLog.lines.join(u'|'), QStringLiteral("LoadMasterScan>>Division by zero (SuccessPercent)|"
                                                        "LoadMasterScan>>Division by zero (MaxPercent)|"
                                                        "LoadMasterScan>>No bar at record 99 for the entry band"));
}

}  // namespace
}  // namespace zentor::test
