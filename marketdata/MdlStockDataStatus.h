#pragma once

// The data status of a symbol: a chart's bars followed on three clock timeframes, 1, 5 and 15
// minutes. For each it keeps the window forming now (open, high, low, close and the chart bar
// indexes where it opened, made its high and low and was last updated) and a copy of the last
// finished window with the number of windows finished so far (QuoteStore::DataStatus). A window
// finishes as soon as a bar arrives in its last minute.
//
// The Zivazera Zaz strategy initialises a chart's symbol when it starts on a chart and feeds every
// new chart bar; the chart's trend-line developer tool writes the report. The level status
// strategy variant feeds it too (only the bars it does not hold yet) and folds its own chart's bars
// into a record of its own. User-interface thread only.

#include "marketdata/QuoteStore.h"
#include "platform/DataRoot.h"
#include "platform/DateTime.h"

#include <QString>
#include <cstdint>

namespace zentor::MdlStockDataStatus {

// One chart bar to feed.
struct DataStatusInput {
    double Open = 0;
    double Close = 0;
    double High = 0;
    double Low = 0;
    std::int32_t BarIndex = 0;  // the chart bar's index
    dt::OleDate BarTime = 0;    // the chart bar's date and time
};

// The number yyyymmddhhmm00 of a date and time; the minute is, by mode, 0 its own, 1 rounded down
// to a multiple of the status's Minutes (the window's first minute), 2 that multiple plus
// Minutes - 1 (the window's last minute). A value that is not a date gives 0.
double GetMinuteKey(dt::OleDate time, std::int32_t mode, const TimeframeStatus& status);

// Prepares the symbol's data status: the three forming windows empty with their lengths 1, 5 and
// 15, the finished copies empty, the status-point lists with element 0 alone. A symbol number
// outside the store fails with "Subscript out of range".
void InitDataStatus(QuoteStore& store, std::int32_t symbol);
// The same for a record of the caller's own (a chart window's own view of its bars).
void InitDataStatus(DataStatusRecord& record);

// Feeds one chart bar to the three timeframes. A symbol whose data status was never initialised
// (or a number outside the store) fails with "Subscript out of range" and changes nothing.
void UpdateDataStatus(QuoteStore& store, std::int32_t symbol, const DataStatusInput& bar);
// The same for a record of the caller's own; a record never initialised fails the same way.
void UpdateDataStatus(DataStatusRecord& record, const DataStatusInput& bar);

// CopyFinishedBar: one more finished window of timeframe t (1..3), and the window's fields copied.
void CopyFinishedBar(DataStatusRecord& record, std::int32_t timeframe, const TimeframeStatus& window);

// The report file of a symbol: the data root's "Reports" folder (made when missing), the name made
// safe for a file name (DataRoot::safeFileName) followed by "_StkDps.csv", replaced at each call.
QString DataStatusReportPath(const DataRoot& root, const QString& name);

// Writes the report: one line per element of the three status-point lists ("1,", "5," or "15,",
// then the bar index and the price, CR LF); nothing adds such elements, so the file is empty. A
// symbol never initialised or outside the store gives the empty file too. False when the folder or
// the file could not be written (nothing of an earlier report is lost then).
bool WriteDataStatusReport(const DataRoot& root, const QuoteStore& store, std::int32_t symbol, const QString& name);

}  // namespace zentor::MdlStockDataStatus
