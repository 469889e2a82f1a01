#pragma once

// The scan reports: six kinds of CSV file in the Reports folder, written from the master scan
// records (marketdata/MasterScan.h). For a chart's scrip its trade activity and day activity; over
// every scrip of the symbol master the average volumes, the one-minute candle trends, the candle
// price changes and the candle momentum. Every run replaces its files.
//
// Fields are joined by "," without quoting, each line ends in CR LF, one byte per character. A
// number is written in its shortest form (up to 15 significant digits, "." as decimal point), a
// date as "dd/MM/yyyy hh:mm:ss" (the date alone at midnight, the time alone without a date). A
// scrip's files are named through the data root's safe-name rule, so every file stays in Reports.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace zentor {

class MasterScanStore;
struct MasterScanRecord;

namespace MdlMasterScan {

// The report file names.
QString TradeActivityFileName(const QString& scripName);  // <safe name>_TradeActivity.csv
QString DayActivityFileName(const QString& scripName);    // <safe name>_DayAcivity.csv
inline constexpr const char* kAverageVolumeFile = "Average_Volume.csv";
inline constexpr const char* kCandleTrendFile = "Candel_Trend.csv";
inline constexpr const char* kCandlePriceChangesFile = "Candel_Trend_Pricechanges.csv";
inline constexpr const char* kCandleMomentumFile = "Candel_momentum.csv";

// The texts of the six files.
QByteArray TradeActivityText(const MasterScanRecord& record, const QString& scripName);
QByteArray DayActivityText(const MasterScanRecord& record, const QString& scripName);
QByteArray AverageVolumeText(const MasterScanStore& scans);
QByteArray CandleTrendText(const MasterScanStore& scans);
QByteArray CandlePriceChangesText(const MasterScanStore& scans);
QByteArray CandleMomentumText(const MasterScanStore& scans);

// Files 1 and 2 of a chart's scrip (its symbol number and name). The files that could not be
// written, each named with the reason; empty when both were. The routine stops at its first
// failure, so a later file keeps the copy of an earlier run.
QStringList WriteScanTradeActivity(const QString& reportsDir, const MasterScanStore& scans, std::int32_t symbol,
                                   const QString& scripName);
// Files 3 to 6 over every scrip, in that order, with the same failure rule.
QStringList WriteScanVolumeTrend(const QString& reportsDir, const MasterScanStore& scans);

// The closing message of the scan-report command: "Report was generated successfully" when every
// writer succeeded, otherwise the files that failed.
QString ScanReportMessage(const QStringList& failures);

}  // namespace MdlMasterScan
}  // namespace zentor
