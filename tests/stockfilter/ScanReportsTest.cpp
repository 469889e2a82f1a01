// The scan reports: the exact text of the six files from the master scan records, their names
// inside the Reports folder, and the failures the closing message names.

#include "stockfilter/ScanReports.h"

#include "marketdata/MasterScan.h"
#include "platform/DateTime.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <QDir>

namespace zentor {
namespace {

using namespace MdlMasterScan;

dt::OleDate reportAt(int year, int month, int day, int hour = 0, int minute = 0) {
    // The result is dereferenced unchecked, so only pass parts that form a real date and time.
    return *dt::fromParts(year, month, day, hour, minute);
}

// Splits a report into lines without their line ends, checking on the way that each ends in CR LF.
// "a\r\nb\r\n" splits into "a\r", "b\r" and an empty rest, and comes back as "a" and "b". A failed
// check is reported but does not stop the caller's test.
QList<QByteArray> linesOf(const QByteArray& text) {
    QList<QByteArray> lines = text.split('\n');
    EXPECT_TRUE(lines.last().isEmpty()) << "the last line ends in CR LF too";
    lines.removeLast();
    for (QByteArray& line : lines) {
        EXPECT_TRUE(line.endsWith('\r'));
        line.chop(1);
    }
    return lines;
}

// Three scrips: 1 never scanned, 2 (SBIN) with every report's figures, 3 (ACC) with its own candles.
struct ScanReportsTest : ::testing::Test {
    MasterScanStore scans;

    ScanReportsTest() {
        // Makes room for scrips 1 to 3. Number 1 is never edited, so it stands for a scrip without
        // a scan.
        scans.Recreate(3);
        MasterScanRecord& r = *scans.Edit(2, QStringLiteral("SBIN"));
        // The fields follow the report's column order, except that the scrip name and the order
        // risk are missing here: the name is passed to the report and the risk is worked out
        // there.
        r.TradeActivity.push_back({1, 15, reportAt(2024, 3, 13, 9, 30), QStringLiteral("BUY"), 100, 98.5, 104, 4, 4, 105.25,
                                   5.25, 5.25, 1.5});
        r.TradeActivity.push_back({2, 40, reportAt(2024, 3, 13, 10, 5), QStringLiteral("SELL"), 100, 101.25, 97, 3, 3, 96.5,
                                   3.5, 3.5, 2});
        // Position 2 is left unset between 1 and 3, to show that a gap produces no line.
        r.DayActivity[1] = {1, 100, 106, 99, 105, 12000, reportAt(2024, 3, 13)};
        r.DayActivity[3] = {3, 90, 91, 89, 90.5, 800, reportAt(2024, 3, 11, 15, 29)};
        r.DayActivity[0] = {9, 1, 1, 1, 1, 1, reportAt(2024, 3, 1)};  // position 0 is never written
        // The only one-minute volume figure set here; the report shows 120 in that column on both
        // the Volume and the Average Volume line.
        r.AvgVolume1Min = 120;
        r.Volume5Min = 600, r.Volume15Min = 1800, r.Volume30Min = 3600, r.Volume1Hour = 7200;
        r.Volume1Day = 12000, r.Volume5Day = 50000, r.Volume10Day = 90000;
        r.AvgVolume5Min = r.AvgVolume15Min = r.AvgVolume30Min = r.AvgVolume1Hour = 120;
        r.AvgVolume1Day = 32, r.AvgVolume5Day = 10000, r.AvgVolume10Day = 9000;
        // Candle 1 is the newest: its time is 10:00 and its price 100.5, while candle 60 is at
        // 09:01 with 130. The one-minute trend alternates, 1 for odd candles and -1 for even ones.
        for (int n = 1; n <= 60; ++n) {
            const auto i = static_cast<std::size_t>(n);
            r.CandelTime[i] = dt::addMinutes(reportAt(2024, 3, 13, 10, 0), -(n - 1));
            r.Price[i] = 100 + n * 0.5;
            r.Trend1Min[i] = n % 2 ? 1 : -1;
            r.Change1Min[i] = 0.5;
            r.Change1MinPct[i] = 0.125;  // written to two decimals, half to even
        }
        // Each block's figures name the block, so a line shows which block it read.
        for (std::size_t b = 1; b <= 12; ++b) r.Trend5Min[b] = static_cast<double>(b), r.Change5Min[b] = static_cast<double>(b), r.Change5MinPct[b] = b / 10.0;
        for (std::size_t b = 1; b <= 4; ++b) r.Trend15Min[b] = 10.0 + b, r.Change15Min[b] = 10.0 + b, r.Change15MinPct[b] = 1;
        for (std::size_t b = 1; b <= 2; ++b) r.Trend30Min[b] = 20.0 + b, r.Change30Min[b] = 20.0 + b, r.Change30MinPct[b] = -1.5;
        r.Trend1Hour[1] = -1, r.Change1Hour[1] = -0.25, r.Change1HourPct[1] = -0.01;
        PeriodCandle& p = r.PeriodCandles[1];
        p.Open = 100, p.High = 101, p.Low = 99.5, p.Close = 100.5, p.Time = reportAt(2024, 3, 13, 10, 0);
        // Distances between the four prices, each without a sign: HL is 101 - 99.5 = 1.5 and CL is
        // 100.5 - 99.5 = 1. With an open of 100 the percentages below come out as the same
        // numbers.
        p.OC = 0.5, p.OH = 1, p.OL = 0.5, p.HL = 1.5, p.CH = 0.5, p.CL = 1;
        p.OCPct = 0.5, p.OHPct = 1, p.OLPct = 0.5, p.HLPct = 1.5, p.CHPct = 0.5, p.CLPct = 1;
        // Position 5 is the 60M line; only its close is set, so the other figures on that line
        // must print as 0.
        r.PeriodCandles[5].Close = 98;

        MasterScanRecord& acc = *scans.Edit(3, QStringLiteral("ACC"));
        for (std::size_t n = 1; n <= 60; ++n) acc.Price[n] = 2200;
        // A value in the first block only, unlike SBIN's 12 in its last block, so a block counter
        // that runs on from the previous scrip would show.
        acc.Trend5Min[1] = 7;
    }
};

TEST_F(ScanReportsTest, TradeAndDayActivityOfAChartsScrip) {
    const MasterScanRecord& r = *scans.Find(2);
    // The last column is the distance between price and stop loss, positive for both directions:
    // 100 - 98.5 = 1.5 for the BUY and 101.25 - 100 = 1.25 for the SELL.
    EXPECT_EQ(TradeActivityText(r, QStringLiteral("SBIN")),
              QByteArray("Trade ID,Record,ScripName,Time,Type(B/S),Price,SL(Price),Success(Price),Success(P),Success(%),"
                         "MaxPrice,Max(P),Max(%),Entry Band,Order Risk\r\n"
                         "1,15,SBIN,13/03/2024 09:30:00,BUY,100,98.5,104,4,4,105.25,5.25,5.25,1.5,1.5\r\n"
                         "2,40,SBIN,13/03/2024 10:05:00,SELL,100,101.25,97,3,3,96.5,3.5,3.5,2,1.25\r\n"));
    // A date at midnight prints without a time, any other with one. The entry at position 0 must
    // not appear, although it is filled.
    EXPECT_EQ(DayActivityText(r, QStringLiteral("SBIN")),
              QByteArray("DayID,ScripName,Date,Open,High,Low,Close,Volume\r\n"
                         "1,SBIN,13/03/2024,100,106,99,105,12000\r\n"
                         "3,SBIN,11/03/2024 15:29:00,90,91,89,90.5,800\r\n"));
    // A scrip with no trades and no days: the header lines alone.
    const MasterScanRecord fresh = MasterScanRecord::Fresh(QStringLiteral("ACC"));
    EXPECT_EQ(linesOf(TradeActivityText(fresh, QStringLiteral("ACC"))).size(), 1);
    EXPECT_EQ(linesOf(DayActivityText(fresh, QStringLiteral("ACC"))).size(), 1);
}

TEST_F(ScanReportsTest, AverageVolumesAndMomentumOverEveryScrip) {
    // ACC has candle prices but no volumes, and it gets no lines here; the same holds for the
    // momentum text below.
    EXPECT_EQ(AverageVolumeText(scans),
              QByteArray("ScripName,Type,1 Mint,5 Mint,15 Mint,30 Mint,1 Hour ,1 Day,5 Day,10 Day\r\n"
                         "SBIN,Volume,120,600,1800,3600,7200,12000,50000,90000\r\n"
                         "SBIN,Average Volume,120,120,120,120,120,32,10000,9000\r\n"));
    // All five periods are printed once a scrip is listed, the unset ones as zeros. An unset time
    // prints as 00:00:00 without a date.
    EXPECT_EQ(CandleMomentumText(scans),
              QByteArray("ScripName,Period,Time,Open,High,Low,Close,OC,OH,OL,HL,CH,CL\r\n"
                         "SBIN,1M,13/03/2024 10:00:00,100,101,99.5,100.5,0.5 (0.5),1 (1),0.5 (0.5),1.5 (1.5),0.5 (0.5),1 (1)\r\n"
                         "SBIN,5M,00:00:00,0,0,0,0,0 (0),0 (0),0 (0),0 (0),0 (0),0 (0)\r\n"
                         "SBIN,15M,00:00:00,0,0,0,0,0 (0),0 (0),0 (0),0 (0),0 (0),0 (0)\r\n"
                         "SBIN,30M,00:00:00,0,0,0,0,0 (0),0 (0),0 (0),0 (0),0 (0),0 (0)\r\n"
                         "SBIN,60M,00:00:00,0,0,0,98,0 (0),0 (0),0 (0),0 (0),0 (0),0 (0)\r\n"));
}

TEST_F(ScanReportsTest, CandleFilesReadTheBlocksThatHoldEachCandle) {
    const QList<QByteArray> trend = linesOf(CandleTrendText(scans));
    // One header plus 60 candles each for SBIN and ACC; the scrip that was never scanned adds
    // none. With the header at index 0, a line's index is SBIN's candle number.
    ASSERT_EQ(trend.size(), 1 + 60 + 60);
    EXPECT_EQ(trend[0], "ScripName,Candel Time,Price,1 Mint,5 Mint,15 Mint,30 Mint,1 Hour");
    EXPECT_EQ(trend[1], "SBIN,13/03/2024 10:00:00,100.5,1,1,11,21,-1");
    EXPECT_EQ(trend[5], "SBIN,13/03/2024 09:56:00,102.5,1,1,11,21,-1");
    // The block of candle n is (n - 1) / 5 + 1 in whole numbers, and likewise for 15 and 30.
    // Candle 6 is the first in five-minute block 2 but still in block 1 of the longer periods,
    // hence 2, 11 and 21.
    EXPECT_EQ(trend[6], "SBIN,13/03/2024 09:55:00,103,-1,2,11,21,-1");
    EXPECT_EQ(trend[16], "SBIN,13/03/2024 09:45:00,108,-1,4,12,21,-1");
    EXPECT_EQ(trend[31], "SBIN,13/03/2024 09:30:00,115.5,1,7,13,22,-1");
    EXPECT_EQ(trend[60], "SBIN,13/03/2024 09:01:00,130,-1,12,14,22,-1");
    // The second scrip starts again at block 1 of its own arrays.
    EXPECT_EQ(trend[61], "ACC,00:00:00,2200,0,7,0,0,0");

    const QList<QByteArray> changes = linesOf(CandlePriceChangesText(scans));
    ASSERT_EQ(changes.size(), 121);
    EXPECT_EQ(changes[0], trend[0]);
    EXPECT_EQ(changes[1], "SBIN,13/03/2024 10:00:00,100.5,0.5(0.12),1(0.1),11(1),21(-1.5),-0.25(-0.01)");
    // Candle 46 reads block 45 / 5 + 1 = 10, block 45 / 15 + 1 = 4 and block 45 / 30 + 1 = 2,
    // which hold 10, 14 and 22. The figure in brackets is the percentage from the same block.
    EXPECT_EQ(changes[46], "SBIN,13/03/2024 09:15:00,123,0.5(0.12),10(1),14(1),22(-1.5),-0.25(-0.01)");
}

TEST_F(ScanReportsTest, EmptyStoreWritesHeadersAloneAndFilesStayInsideReports) {
    test::TempRoot root;
    const QString reports = root.root().reportsDir();
    MasterScanStore empty;
    // The returned list holds the failures, so an empty one means that all files were written.
    EXPECT_TRUE(WriteScanVolumeTrend(reports, empty).isEmpty());
    for (const char* file : {kAverageVolumeFile, kCandleTrendFile, kCandlePriceChangesFile, kCandleMomentumFile})
        EXPECT_EQ(linesOf(test::TempRoot::readAll(reports + u'/' + QString::fromLatin1(file))).size(), 1) << file;

    EXPECT_TRUE(WriteScanTradeActivity(reports, scans, 2, QStringLiteral("../M/M")).isEmpty());
    // Slashes in the scrip name become underscores. The leading dots are then just part of a file
    // name and cannot lead out of the Reports folder.
    EXPECT_EQ(TradeActivityFileName(QStringLiteral("../M/M")), QStringLiteral(".._M_M_TradeActivity.csv"));
    EXPECT_EQ(linesOf(test::TempRoot::readAll(reports + QStringLiteral("/.._M_M_TradeActivity.csv"))).size(), 3);
    EXPECT_EQ(linesOf(test::TempRoot::readAll(reports + QStringLiteral("/.._M_M_DayAcivity.csv"))).size(), 3);
    // A scrip without a scan is not a failure: the file is written with its header alone.
    EXPECT_TRUE(WriteScanTradeActivity(reports, scans, 1, QStringLiteral("NEVER SCANNED")).isEmpty());
    EXPECT_EQ(linesOf(test::TempRoot::readAll(reports + QStringLiteral("/NEVER SCANNED_TradeActivity.csv"))).size(), 1);

    // A day file that cannot be replaced: the trade file is written, the failure names the day file.
    ASSERT_TRUE(QDir(reports).mkdir(QStringLiteral("SBIN_DayAcivity.csv")));
    const QStringList failures = WriteScanTradeActivity(reports, scans, 2, QStringLiteral("SBIN"));
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].startsWith(QStringLiteral("SBIN_DayAcivity.csv"))) << failures[0].toStdString();
    // Header and two trades: the failed day file did not hold back the trade file.
    EXPECT_EQ(linesOf(test::TempRoot::readAll(reports + QStringLiteral("/SBIN_TradeActivity.csv"))).size(), 3);
    EXPECT_EQ(ScanReportMessage({}), QStringLiteral("Report was generated successfully"));
    EXPECT_EQ(ScanReportMessage(failures), QStringLiteral("Report was not generated completely:\n") + failures[0]);
}

}  // namespace
}  // namespace zentor
