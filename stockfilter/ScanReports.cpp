/*
 * Builds the CSV reports of the scan from MasterScanStore records and writes them into a reports
 * folder. The functions ending in Text each return a whole file as bytes: a heading line, then
 * data lines that reportLine joins from fields already turned into text. WriteScanTradeActivity
 * makes the two files of one scrip and WriteScanVolumeTrend the four that run over all symbols;
 * both finish their texts before writeReportFiles touches the disk. Failures come back as a list
 * of messages, empty on success, which ScanReportMessage turns into the sentence for the user.
 */
#include "stockfilter/ScanReports.h"

#include "marketdata/MasterScan.h"
#include "platform/Basic.h"
#include "platform/DataRoot.h"
#include "platform/DateTime.h"
#include "platform/FileIo.h"

#include <QDir>
#include <functional>

namespace zentor::MdlMasterScan {

namespace {

QString reportNumber(double value) { return basic::numberToText(value); }

// The general date text: the date alone when the value has no time, the time alone when it has no
// date.
QString reportDate(double value) {
    const double day = dt::datePart(value);
    const bool hasTime = dt::secondsOfDay(value) != 0;
    // Tested before the missing time, so a value with neither date nor time prints the time of
    // midnight instead of a date.
    if (day == dt::kZeroDate) return dt::formatTime(value);
    if (!hasTime) return dt::formatDate(value);
    return dt::formatDate(value) + u' ' + dt::formatTime(value);
}

void reportLine(QByteArray& text, const QStringList& fields) {
    // Fields are joined as they are, without quotes, so a field must not contain a comma or the
    // columns after it would shift.
    text += basic::toLatin1Bytes(fields.join(u','));
    text += "\r\n";
}

// "change(percent)" of the price-change report.
QString reportChange(double change, double percent) {
    // Only the percent is rounded: a change of 4.5 with 12.3456 percent gives "4.5(12.35)".
    // reportMove, in contrast, prints its percent unrounded.
    return reportNumber(change) + u'(' + reportNumber(basic::roundHalfEven(percent, 2)) + u')';
}

// "points (percent)" of the momentum report.
QString reportMove(double points, double percent) { return reportNumber(points) + QStringLiteral(" (") + reportNumber(percent) + u')'; }

// The distance from entry to stop, positive when the stop lies on the losing side: a BUY at 100
// with its stop at 95 gives 5, a SELL at 100 with its stop at 104 gives 4. A stop beyond the entry
// on the winning side gives a negative figure. The type has to match exactly, letter case
// included; anything else gives 0.
double orderRisk(const TradeActivityEntry& trade) {
    if (trade.TradeType == QLatin1String("BUY")) return basic::roundHalfEven(trade.Price - trade.SLPrice, 2);
    if (trade.TradeType == QLatin1String("SELL")) return basic::roundHalfEven(trade.SLPrice - trade.Price, 2);
    return 0;
}

// Every symbol number 1..Count in order with its record: the stored one, or the fresh record of a
// scrip never scanned (which holds nothing any report writes a line for).
void reportEachRecord(const MasterScanStore& scans, const std::function<void(const MasterScanRecord&)>& visit) {
    // Built once and shared by all numbers without a stored record. It has no scrip name, which
    // does not show because the reports write no line for it.
    const MasterScanRecord fresh = MasterScanRecord::Fresh(QString());
    for (std::int32_t n = 1; n <= scans.Count(); ++n) {
        const MasterScanRecord* stored = scans.Find(n);
        // The record is handed over by reference and belongs to the store or to this function, so
        // a visitor must not keep its address.
        visit(stored ? *stored : fresh);
    }
}

// The 5-, 15- and 30-bar blocks that hold bar n (1..60), block 1 the newest.
struct ReportBlocks {
    std::size_t b5, b15, b30;
};
ReportBlocks blocksOf(int n) {
    // Whole-number division groups the bars: with size 5, bars 1 to 5 give block 1 and bar 6 gives
    // block 2. Bar 60 gives blocks 12, 4 and 2, the highest indexes the block arrays must have.
    const auto block = [n](int size) { return static_cast<std::size_t>((n - 1) / size + 1); };
    return {block(5), block(15), block(30)};
}

// The shared frame of the trend and price-change reports. It writes scrip, time and price itself,
// and the callback has to return exactly five fields, one for each of the remaining headings.
QByteArray candleText(const MasterScanStore& scans,
                      const std::function<QStringList(const MasterScanRecord&, int, const ReportBlocks&)>& fields) {
    QByteArray text;
    reportLine(text, QStringList{"ScripName", "Candel Time", "Price", "1 Mint", "5 Mint", "15 Mint", "30 Mint", "1 Hour"});
    reportEachRecord(scans, [&](const MasterScanRecord& r) {
        // Only the newest bar decides: a scrip gets either a line for each of its kBars bars or
        // none, and older bars are written even without a price. Written as !(x > 0), the test
        // also drops a price that is not a number.
        if (!(r.Price[1] > 0)) return;
        for (int n = 1; n <= MasterScanRecord::kBars; ++n) {
            const auto i = static_cast<std::size_t>(n);
            reportLine(text, QStringList{r.ScripName, reportDate(r.CandelTime[i]), reportNumber(r.Price[i])} +
                                 fields(r, n, blocksOf(n)));
        }
    });
    return text;
}

// Writes the files in order; at the first that cannot be written the rest are left as they were.
QStringList writeReportFiles(const QString& reportsDir, const std::vector<std::pair<QString, QByteArray>>& files) {
    // mkpath also makes missing parent folders and succeeds when the folder is already there, so
    // only a real failure ends here.
    if (!QDir().mkpath(reportsDir)) return {QStringLiteral("the Reports folder cannot be made: ") + QDir::toNativeSeparators(reportsDir)};
    for (const auto& [name, text] : files) {
        // The list returned here names just this file, although the ones after it were not written
        // either.
        if (!fileio::writeAtomically(reportsDir + u'/' + name, text))
            return {name + QStringLiteral(" cannot be written in ") + QDir::toNativeSeparators(reportsDir)};
    }
    return {};
}

}  // namespace

QString TradeActivityFileName(const QString& scripName) {
    // Only the file name goes through safeFileName; the ScripName column inside the report keeps
    // the name as it was given.
    return DataRoot::safeFileName(scripName) + QStringLiteral("_TradeActivity.csv");
}

QString DayActivityFileName(const QString& scripName) {
    return DataRoot::safeFileName(scripName) + QStringLiteral("_DayAcivity.csv");
}

QByteArray TradeActivityText(const MasterScanRecord& record, const QString& scripName) {
    QByteArray text;
    reportLine(text, QStringList{"Trade ID", "Record", "ScripName", "Time", "Type(B/S)", "Price", "SL(Price)",
                                 "Success(Price)", "Success(P)", "Success(%)", "MaxPrice", "Max(P)", "Max(%)",
                                 "Entry Band", "Order Risk"});
    // Entries are written in their stored order, and a record without trades gives a file with the
    // heading line alone. The scrip name comes from the argument, not from the record.
    for (const TradeActivityEntry& t : record.TradeActivity) {
        reportLine(text, QStringList{QString::number(t.TradeId), QString::number(t.Record), scripName,
                                     reportDate(t.Time), t.TradeType, reportNumber(t.Price), reportNumber(t.SLPrice),
                                     reportNumber(t.SuccessPrice), reportNumber(t.SuccessPoints),
                                     reportNumber(t.SuccessPercent), reportNumber(t.MaxPrice), reportNumber(t.MaxPoints),
                                     reportNumber(t.MaxPercent), reportNumber(t.EntryBand), reportNumber(orderRisk(t))});
    }
    return text;
}

QByteArray DayActivityText(const MasterScanRecord& record, const QString& scripName) {
    QByteArray text;
    reportLine(text, QStringList{"DayID", "ScripName", "Date", "Open", "High", "Low", "Close", "Volume"});
    // Days are counted from 1, so element 0 is not read.
    for (int d = 1; d <= MasterScanRecord::kDays; ++d) {
        const DayActivityEntry& day = record.DayActivity[static_cast<std::size_t>(d)];
        // A DayID of 0 or less marks a place without a day. The loop goes on instead of stopping,
        // so a gap does not hide the days behind it.
        if (day.DayID <= 0) continue;
        reportLine(text, QStringList{QString::number(day.DayID), scripName, reportDate(day.Date), reportNumber(day.Open),
                                     reportNumber(day.High), reportNumber(day.Low), reportNumber(day.Close),
                                     reportNumber(day.Volume)});
    }
    return text;
}

QByteArray AverageVolumeText(const MasterScanStore& scans) {
    QByteArray text;
    reportLine(text, QStringList{"ScripName", "Type", "1 Mint", "5 Mint", "15 Mint", "30 Mint", "1 Hour ", "1 Day",
                                 "5 Day", "10 Day"});
    reportEachRecord(scans, [&text](const MasterScanRecord& r) {
        // The one-minute average decides for the whole scrip: without it neither of its two lines
        // is written.
        if (!(r.AvgVolume1Min > 0)) return;
        reportLine(text, QStringList{r.ScripName, QStringLiteral("Volume"), reportNumber(r.AvgVolume1Min),
                                     reportNumber(r.Volume5Min), reportNumber(r.Volume15Min), reportNumber(r.Volume30Min),
                                     reportNumber(r.Volume1Hour), reportNumber(r.Volume1Day), reportNumber(r.Volume5Day),
                                     reportNumber(r.Volume10Day)});
        // The second line of the pair has the same columns as the first, and the Type field tells
        // them apart, so both have to keep the order of the headings.
        reportLine(text, QStringList{r.ScripName, QStringLiteral("Average Volume"), reportNumber(r.AvgVolume1Min),
                                     reportNumber(r.AvgVolume5Min), reportNumber(r.AvgVolume15Min),
                                     reportNumber(r.AvgVolume30Min), reportNumber(r.AvgVolume1Hour),
                                     reportNumber(r.AvgVolume1Day), reportNumber(r.AvgVolume5Day),
                                     reportNumber(r.AvgVolume10Day)});
    });
    return text;
}

QByteArray CandleTrendText(const MasterScanStore& scans) {
    return candleText(scans, [](const MasterScanRecord& r, int n, const ReportBlocks& b) {
        // Each line takes the values of the blocks its bar falls in, so neighbouring lines repeat
        // them: bar 17 reads 5-minute block 4, 15-minute block 2 and 30-minute block 1. The hour
        // column is element 1 on every line.
        return QStringList{QString::number(r.Trend1Min[static_cast<std::size_t>(n)]), reportNumber(r.Trend5Min[b.b5]),
                           reportNumber(r.Trend15Min[b.b15]), reportNumber(r.Trend30Min[b.b30]),
                           reportNumber(r.Trend1Hour[1])};
    });
}

QByteArray CandlePriceChangesText(const MasterScanStore& scans) {
    return candleText(scans, [](const MasterScanRecord& r, int n, const ReportBlocks& b) {
        const auto i = static_cast<std::size_t>(n);
        // Change and percent have to be read with the same index, or the bracket would belong to
        // another block than the figure before it.
        return QStringList{reportChange(r.Change1Min[i], r.Change1MinPct[i]),
                           reportChange(r.Change5Min[b.b5], r.Change5MinPct[b.b5]),
                           reportChange(r.Change15Min[b.b15], r.Change15MinPct[b.b15]),
                           reportChange(r.Change30Min[b.b30], r.Change30MinPct[b.b30]),
                           reportChange(r.Change1Hour[1], r.Change1HourPct[1])};
    });
}

QByteArray CandleMomentumText(const MasterScanStore& scans) {
    QByteArray text;
    reportLine(text, QStringList{"ScripName", "Period", "Time", "Open", "High", "Low", "Close", "OC", "OH", "OL", "HL",
                                 "CH", "CL"});
    reportEachRecord(scans, [&text](const MasterScanRecord& r) {
        // The first period's close decides for the scrip: with it, a line follows for each of the
        // kPeriods periods, even those whose own close is 0.
        if (!(r.PeriodCandles[1].Close > 0)) return;
        for (int p = 1; p <= MasterScanRecord::kPeriods; ++p) {
            const PeriodCandle& c = r.PeriodCandles[static_cast<std::size_t>(p)];
            // The period is shown as its minutes and an M, so 15 becomes "15M".
            reportLine(text, QStringList{r.ScripName, QString::number(c.Minutes) + u'M', reportDate(c.Time),
                                         reportNumber(c.Open), reportNumber(c.High), reportNumber(c.Low),
                                         reportNumber(c.Close), reportMove(c.OC, c.OCPct), reportMove(c.OH, c.OHPct),
                                         reportMove(c.OL, c.OLPct), reportMove(c.HL, c.HLPct),
                                         reportMove(c.CH, c.CHPct), reportMove(c.CL, c.CLPct)});
        }
    });
    return text;
}

QStringList WriteScanTradeActivity(const QString& reportsDir, const MasterScanStore& scans, std::int32_t symbol,
                                   const QString& scripName) {
    const MasterScanRecord* stored = scans.Find(symbol);
    // A named local, because the reference below may refer to it until the texts are built. When
    // the symbol has a stored record this one stays unused, and the reference spares a copy of the
    // stored one.
    const MasterScanRecord fresh = stored ? MasterScanRecord{} : MasterScanRecord::Fresh(scripName);
    const MasterScanRecord& record = stored ? *stored : fresh;
    // A symbol never scanned still gets both files, with nothing but their heading lines.
    return writeReportFiles(reportsDir, {{TradeActivityFileName(scripName), TradeActivityText(record, scripName)},
                                         {DayActivityFileName(scripName), DayActivityText(record, scripName)}});
}

QStringList WriteScanVolumeTrend(const QString& reportsDir, const MasterScanStore& scans) {
    // The order of the list is the order of writing. If the candle trend file fails, the average
    // volume file has already been replaced while the last two keep their earlier content.
    return writeReportFiles(reportsDir, {{QString::fromLatin1(kAverageVolumeFile), AverageVolumeText(scans)},
                                         {QString::fromLatin1(kCandleTrendFile), CandleTrendText(scans)},
                                         {QString::fromLatin1(kCandlePriceChangesFile), CandlePriceChangesText(scans)},
                                         {QString::fromLatin1(kCandleMomentumFile), CandleMomentumText(scans)}});
}

QString ScanReportMessage(const QStringList& failures) {
    // An empty list is the only sign of success, so a writer must return at least one message for
    // a failure. Each message then gets a line of its own.
    if (failures.isEmpty()) return QStringLiteral("Report was generated successfully");
    return QStringLiteral("Report was not generated completely:\n") + failures.join(u'\n');
}

}  // namespace zentor::MdlMasterScan
