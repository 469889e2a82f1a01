/*
 * Folds chart bars into clock windows of 1, 5 and 15 minutes. Each bar's time becomes a sortable
 * number, which is compared with the first and last minute of the forming window to decide whether
 * the bar is ignored, joins the window or opens the next one. A finished window is copied to
 * FinishedStatus, and its close later serves as the open of the following window. InitDataStatus
 * must run first, because it sizes the lists and sets the window lengths.
 */
#include "marketdata/MdlStockDataStatus.h"

#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "platform/FileIo.h"

#include <QDir>

namespace zentor::MdlStockDataStatus {

namespace {

// Indexed by timeframe number 1 to 3, like the status lists; element 0 is a placeholder.
constexpr std::int32_t kTimeframeMinutes[] = {0, 1, 5, 15};

DataStatusRecord& initialised(DataStatusRecord& r) {
    // Checked before any window is touched, so a record that was not initialised fails unchanged.
    if (r.CurrentStatus.size() < 4 || r.FinishedStatus.size() < 4) throw BasicError::subscriptOutOfRange();
    return r;
}

// Opens a window at the bar: its first and last minute from the bar's time.
void openWindow(TimeframeStatus& s, const DataStatusInput& bar, std::int32_t barCount) {
    // Both keys depend on s.Minutes. A bar at 09:37 in the 5-minute timeframe gives a window from
    // 09:35 to 09:39.
    s.WindowStartKey = GetMinuteKey(bar.BarTime, 1, s);
    s.WindowEndKey = GetMinuteKey(bar.BarTime, 2, s);
    s.Active = true;
    s.BarCount = barCount;
    s.Open = bar.Open;
    s.High = bar.High;
    s.Low = bar.Low;
    s.Close = bar.Close;
    s.FirstIndex = s.HighIndex = s.LowIndex = s.LastIndex = bar.BarIndex;
}

void finish(DataStatusRecord& r, std::int32_t t, TimeframeStatus& s) {
    // Active is cleared before the copy, so the finished copy is inactive too. The keys and prices
    // stay in s, and a further bar in the same window can still be matched.
    s.Active = false;
    CopyFinishedBar(r, t, s);
}

}  // namespace

double GetMinuteKey(dt::OleDate time, std::int32_t mode, const TimeframeStatus& status) {
    if (!dt::isValid(time)) return 0;
    const dt::DateParts p = dt::toParts(time);
    std::int32_t minute = p.minute;
    const std::int32_t length = status.Minutes;
    if (length > 0 && (mode == 1 || mode == 2)) {
        // Integer division rounds down: 37 / 5 * 5 is 35, and mode 2 adds 4 to reach 39.
        minute = minute / length * length;
        if (mode == 2) minute += length - 1;
    }
    // Built in double because the result needs more digits than 32 bits hold; a double still
    // represents it exactly. Later times give larger keys, so plain comparison orders them.
    return ((((static_cast<double>(p.year) * 100 + p.month) * 100 + p.day) * 100 + p.hour) * 100 + minute) * 100;
}

void InitDataStatus(QuoteStore& store, std::int32_t symbol) {
    DataStatusRecord* r = store.DataStatusFor(symbol);
    if (r == nullptr) throw BasicError::subscriptOutOfRange();
    InitDataStatus(*r);
}

void InitDataStatus(DataStatusRecord& r) {
    r.CurrentStatus.assign(4, TimeframeStatus{});
    for (std::size_t t = 1; t <= 3; ++t) r.CurrentStatus[t].Minutes = kTimeframeMinutes[t];
    r.FinishedStatus.assign(4, TimeframeStatus{});
    r.StatusPoints1.assign(1, DataStatusPoint{});
    r.StatusPoints5.assign(1, DataStatusPoint{});
    r.StatusPoints15.assign(1, DataStatusPoint{});
}

void CopyFinishedBar(DataStatusRecord& record, std::int32_t timeframe, const TimeframeStatus& window) {
    TimeframeStatus& f = record.FinishedStatus.at(static_cast<std::size_t>(timeframe));
    // In a finished copy, Minutes holds the number of finished windows, not a length. It is read
    // before the assignment overwrites it and put back afterwards.
    const std::int32_t count = basic::checkedAdd32(f.Minutes, 1);
    f = window;
    f.Minutes = count;
}

void UpdateDataStatus(QuoteStore& store, std::int32_t symbol, const DataStatusInput& bar) {
    // A scrip without a record of its own was never initialised: nothing is made for it.
    if (store.FindDataStatus(symbol) == nullptr) throw BasicError::subscriptOutOfRange();
    UpdateDataStatus(*store.DataStatusFor(symbol), bar);
}

void UpdateDataStatus(DataStatusRecord& record, const DataStatusInput& bar) {
    DataStatusRecord& r = initialised(record);
    for (std::int32_t t = 1; t <= 3; ++t) {
        TimeframeStatus& s = r.CurrentStatus[static_cast<std::size_t>(t)];
        // A reference, not a copy: after finish runs below, it already shows the window just
        // finished.
        const TimeframeStatus& finished = r.FinishedStatus[static_cast<std::size_t>(t)];
        const double k = GetMinuteKey(bar.BarTime, 0, s);

        if (s.HighIndex == 0 && s.LowIndex == 0) {
            // Never had a window (or only one opened by a bar of index 0).
            openWindow(s, bar, 1);
            // A 1-minute window starts and ends in the same minute, so its first bar finishes it
            // at once.
            if (k == s.WindowEndKey) finish(r, t, s);
            continue;
        }
        // A bar older than the window is ignored for this timeframe only; the other two still
        // judge it.
        if (k < s.WindowStartKey) continue;
        if (k > s.WindowEndKey) {
            // The window is still active when no bar arrived in its last minute, so the first
            // later bar finishes it.
            if (s.Active) finish(r, t, s);
            openWindow(s, bar, basic::checkedAdd32(s.BarCount, 1));
            // The open continues from the last finished close; 0 means there is none yet, and the
            // bar's own open stays.
            if (finished.Close != 0) s.Open = finished.Close;
            if (k == s.WindowEndKey) finish(r, t, s);
            continue;
        }
        // Reached when another bar falls in a window that has already finished, such as a second
        // bar within one minute. Open and FirstIndex are set anew, while High and Low carry on.
        if (!s.Active) {
            s.Active = true;
            s.BarCount = basic::checkedAdd32(s.BarCount, 1);
            s.FirstIndex = bar.BarIndex;
            s.Open = finished.Close != 0 ? finished.Close : bar.Open;
        }
        s.Close = bar.Close;
        s.LastIndex = bar.BarIndex;
        // The strict comparison leaves HighIndex at the first bar that reached the high; the low
        // works the same way.
        if (bar.High > s.High) {
            s.High = bar.High;
            s.HighIndex = bar.BarIndex;
        }
        if (bar.Low < s.Low) {
            s.Low = bar.Low;
            s.LowIndex = bar.BarIndex;
        }
        if (k == s.WindowEndKey) finish(r, t, s);
    }
}

QString DataStatusReportPath(const DataRoot& root, const QString& name) {
    return root.reportsDir() + u'/' + DataRoot::safeFileName(name) + QStringLiteral("_StkDps.csv");
}

bool WriteDataStatusReport(const DataRoot& root, const QuoteStore& store, std::int32_t symbol,
                           const QString& name) {
    QByteArray text;
    if (const DataStatusRecord* r = store.FindDataStatus(symbol)) {
        const std::pair<const char*, const std::vector<DataStatusPoint>*> lists[] = {
            {"1", &r->StatusPoints1}, {"5", &r->StatusPoints5}, {"15", &r->StatusPoints15}};
        for (const auto& [minutes, points] : lists) {
            // Starts at 1 because element 0 is the placeholder made by InitDataStatus.
            for (std::size_t i = 1; i < points->size(); ++i) {
                const DataStatusPoint& p = (*points)[i];
                text += QByteArray(minutes) + ',' + QByteArray::number(p.BarIndex) + ',' +
                        basic::numberToText(p.Price).toLatin1() + "\r\n";
            }
        }
    }
    if (!QDir().mkpath(root.reportsDir())) return false;
    return fileio::writeAtomically(DataStatusReportPath(root, name), text);
}

}  // namespace zentor::MdlStockDataStatus
