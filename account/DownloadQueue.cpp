/*
 * Keeps one row per URL and moves it through its states as the download control reports.
 * ReqToDownload adds the row and starts the read, onProgress and onComplete write status, speed
 * and answer into it, and collect hands the answer out and removes the row. The blocking fetch
 * drives those same steps in a loop, running events between passes, so rows can come and go while
 * it waits. For that reason entries are found again by URL at each step. The row changes are also
 * announced through the Qt table model, which lets an attached window follow the queue.
 */
#include "account/DownloadQueue.h"

#include "base/MdlCommFunction.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"

#include <cmath>

namespace zentor {

namespace {

constexpr std::uint32_t kBlack = 0;

// A whole number with "," between groups of three digits.
QString grouped(qint64 value) {
    QString digits = QString::number(value < 0 ? -value : value);
    // Works from the right, so an inserted comma never shifts a position still to come: "1234567"
    // becomes "1234,567" at 4 and "1,234,567" at 1.
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char(','));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

// Rounds as the display formats do: a half away from zero.
double roundAway(double value) { return value < 0 ? -std::floor(-value + 0.5) : std::floor(value + 0.5); }

}  // namespace

// The control is built from the member clock_, not from the parameter, which has been moved from
// by then. This relies on clock_ being declared before asyDownload_ in the class.
DownloadQueue::DownloadQueue(std::shared_ptr<Clock> clock, EventPump& pump, EventLog& eventLog,
                             QObject* parent)
    : QAbstractTableModel(parent),
      clock_(std::move(clock)),
      pump_(pump),
      eventLog_(eventLog),
      asyDownload_(new AsyncDownload(this, clock_)) {
    connect(asyDownload_, &AsyncDownload::DownloadProgress, this,
            [this](const AsyncProperty& x, float) { onProgress(x); });
    connect(asyDownload_, &AsyncDownload::DownloadComplete, this, &DownloadQueue::onComplete);
}

DownloadQueue::~DownloadQueue() {
    // The control cancels its running reads as it goes; none of it may reach a half-destroyed queue.
    asyDownload_->disconnect(this);
    // Deleted here rather than left to the QObject parent, whose child cleanup runs only after
    // entries_ and the other members are gone.
    delete asyDownload_;
}

// Cutting the count to 32 bits makes it wrap after about 49.7 days, so two ticks may only be
// compared by their unsigned difference.
std::uint32_t DownloadQueue::tick() const { return static_cast<std::uint32_t>(clock_->monotonic().count()); }

void DownloadQueue::log(const QString& text) { eventLog_.LogEvent(text, kBlack); }

QString DownloadQueue::kilobytesGrouped(double bytes) {
    // The rounding works on whole kilobytes: 1536 bytes are 1.5 and show as "2".
    return grouped(static_cast<qint64>(roundAway(bytes / 1024.0)));
}

QString DownloadQueue::kilobytesPlain(double bytes) {
    return QString::number(static_cast<qint64>(roundAway(bytes / 1024.0)));
}

// An exact, case-sensitive comparison; two spellings of one address are two entries. The index
// holds only until a row is removed.
int DownloadQueue::rowOf(const QString& key) const {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].key == key) return static_cast<int>(i);
    return -1;
}

// Gives a copy, so the caller's result survives later changes to the rows.
std::optional<DownloadQueue::Entry> DownloadQueue::FindEntry(const QString& xURL) const {
    const int row = rowOf(xURL);
    if (row < 0) return std::nullopt;
    return entries_[static_cast<size_t>(row)];
}

// Needs a valid row. The begin and end calls must enclose the erase, or attached views keep stale
// indexes. Later rows move up by one, and references into entries_ become invalid.
void DownloadQueue::removeRow(int row) {
    beginRemoveRows({}, row, row);
    entries_.erase(entries_.begin() + row);
    endRemoveRows();
}

void DownloadQueue::rowChanged(int row) { Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1)); }

// An entry with an empty status does not count as lost, since no report has arrived for it yet.
bool DownloadQueue::lost(const Entry& entry) const {
    return entry.status == QLatin1String(kProcessing) && !asyDownload_->GetURLCurDownloads(entry.key);
}

// More than a query: a row that is unreported, failed or lost is removed to make room for a new
// request. After false the row may still exist, but then its read is running; ReqToDownload looks
// again to tell the two cases apart.
bool DownloadQueue::IsAlreadyDownloaded(const QString& xURL) {
    const int row = rowOf(xURL);
    if (row < 0) return false;
    const Entry& entry = entries_[static_cast<size_t>(row)];
    if (entry.status.isEmpty() || entry.status == QLatin1String(kFailed) || lost(entry)) {
        // The reference entry dangles after this call, so the method returns without touching it
        // again.
        removeRow(row);
        return false;
    }
    return entry.status != QLatin1String(kProcessing);
}

bool DownloadQueue::ReqToDownload(const QString& xURL, const QString& mKey) {
    if (IsAlreadyDownloaded(xURL)) {
        log(mKey + QStringLiteral(" : File from a list already downloaded. What to do?"));
        return true;
    }
    if (rowOf(xURL) >= 0) {
        // The first read of this URL still runs.
        log(mKey + QStringLiteral(" : ") + QLatin1String(kKeyNotUniqueText));
        return false;
    }
    const int row = static_cast<int>(entries_.size());
    beginInsertRows({}, row, row);
    Entry entry;
    entry.key = xURL;
    entry.caption = mKey;
    // Stored as a signed number, so a tick of 4294967295 is kept as "-1"; onProgress casts it back
    // to the same unsigned value.
    entry.sessionTime = QString::number(static_cast<qint32>(tick()));
    // The row is in place before the control is asked to read, so that a report arriving early
    // finds it.
    entries_.push_back(std::move(entry));
    endInsertRows();
    // The entry stays with an empty status when the control refuses; the next request replaces it.
    return asyDownload_->Download(xURL, true);
}

// Takes the answer out of the queue: a finished or lost entry is removed, so a second call for the
// same URL finds nothing and gives "-1". An unfinished entry stays. The downloaded flag tells a
// real answer from the status words.
DownloadQueue::Collected DownloadQueue::collect(const QString& xURL) {
    const int row = rowOf(xURL);
    if (row < 0) return {QByteArrayLiteral("-1"), false};
    Entry& entry = entries_[static_cast<size_t>(row)];
    if (entry.status.isEmpty()) return {QByteArrayLiteral("00"), false};
    if (entry.status == QLatin1String(kProcessing) && !lost(entry)) return {};
    Collected collected;
    collected.downloaded = entry.status == QLatin1String(kDownloaded);
    // The bytes can be moved out because the row is erased on the next step.
    collected.answer = collected.downloaded ? std::move(entry.content) : QByteArrayLiteral("-1");
    removeRow(row);
    return collected;
}

// Must be asked before the answer is collected, because collecting removes the row and its date
// with it.
QString DownloadQueue::AnswerDate(const QString& xURL) const {
    const int row = rowOf(xURL);
    if (row < 0) return {};
    const Entry& entry = entries_[static_cast<size_t>(row)];
    return entry.status == QLatin1String(kDownloaded) ? entry.serverDate : QString();
}

QString DownloadQueue::GetFromDownload(const QString& xURL, const QString& /*mKey*/) {
    return QString::fromLatin1(collect(xURL).answer);
}

// Sorts the states as collect does but changes nothing, so it can be polled. A missing row and a
// failed one both give 1.
std::int32_t DownloadQueue::GetDownLoadStatus(const QString& xURL, const QString& /*mKey*/) const {
    const int row = rowOf(xURL);
    if (row < 0) return 1;
    const Entry& entry = entries_[static_cast<size_t>(row)];
    if (entry.status.isEmpty()) return 2;
    if (entry.status == QLatin1String(kProcessing)) return lost(entry) ? 1 : 2;
    return entry.status == QLatin1String(kDownloaded) ? 3 : 1;
}

void DownloadQueue::DownloadBytes(const QString& cDownloadBytes) {
    const std::optional<double> bytes = basic::strictNumber(cDownloadBytes);
    if (!bytes) return;
    try {
        // The sum is made in double, where 2147483647 + 1 is still exact; the conversion then
        // throws instead of the 32-bit total overflowing.
        totalDownloadBytes_ = basic::toInt32(static_cast<double>(totalDownloadBytes_) + *bytes);
    } catch (const BasicError&) {
        // Beyond 32 bits: the total stays as it was.
    }
}

// A report may come for a row that was already removed; the row update is then skipped, but the
// signal still goes out.
void DownloadQueue::onProgress(const AsyncProperty& x) {
    const int row = rowOf(x.key);
    if (row >= 0) {
        Entry& entry = entries_[static_cast<size_t>(row)];
        entry.status = QLatin1String(kProcessing);
        // Differences of the 32-bit tick count stay right when the count wraps.
        const std::uint32_t queuedAt = static_cast<std::uint32_t>(entry.sessionTime.toInt());
        // Queued at 4294967000 with the count now at 704, the unsigned difference is 1000 ms.
        const double elapsedMs = static_cast<double>(tick() - queuedAt);
        if (x.bytesRead <= 0) {
            entry.sizeSpeed = QStringLiteral("0 Kb (0.0 Kbps)");
        } else {
            // Speed is in thousands of bits per second, averaged since queueing: 125000 bytes in
            // 2000 ms are 1000 kilobits in 2 s, shown as "122 Kb (500.0 kbps)". The test for zero
            // elapsed time avoids a division by zero.
            const double kbps = elapsedMs > 0 ? (x.bytesRead * 8.0 / 1000.0) / (elapsedMs / 1000.0) : 0.0;
            entry.sizeSpeed = kilobytesGrouped(x.bytesRead) + QStringLiteral(" Kb (") +
                              QString::number(roundAway(kbps * 10.0) / 10.0, 'f', 1) +
                              QStringLiteral(" kbps)");
        }
        rowChanged(row);
    }
    Q_EMIT progressReported();
}

void DownloadQueue::onComplete(const AsyncProperty& x) {
    // Counted before anything else and even without a row, because a waiting fetch watches this
    // number to end its step early.
    ++endedReads_;
    // An end of data with no bytes counts as a failure, not as an empty answer.
    const bool whole = x.statusCode == AsyncProperty::kStatusEndOfData && x.bytesRead > 0;
    const int row = rowOf(x.key);
    if (row >= 0) {
        Entry& entry = entries_[static_cast<size_t>(row)];
        entry.sizeSpeed = kilobytesGrouped(x.bytesRead) + QStringLiteral(" Kb");
        if (whole) {
            entry.status = QLatin1String(kDownloaded);
            entry.sessionTime = QStringLiteral("0");
            entry.checked = true;
            // The answer is read through the ANSI page whatever the server says its character set is.
            entry.content = x.value;
            entry.serverDate = QString::fromLatin1(x.serverDate);
        } else {
            entry.status = QLatin1String(kFailed);
            entry.content.clear();
        }
        rowChanged(row);
    }
    // Outside the row test, so bytes that arrived are counted even when their entry is gone. The
    // signal comes last, when row and total are up to date.
    if (whole) {
        DownloadBytes(QString::number(x.bytesRead));
        Q_EMIT readCompletedWithData();
    }
}

// Two time limits run side by side. The one from start is renewed while an entry is unreported or
// being read, so in effect it limits repeated refusals; the one from began is never renewed and
// limits the whole call.
std::optional<QByteArray> DownloadQueue::fetch(const QString& xURL, const QString& mKey) {
    try {
        const auto began = clock_->monotonic();
        std::uint32_t start = tick();
        if (xURL.isEmpty()) {
            log(QStringLiteral("Server not found - ") + mKey);
            return std::nullopt;
        }
        bool queued = false;
        for (;;) {
            if (tick() - start > static_cast<std::uint32_t>(kQueueLimit.count())) {
                log(QStringLiteral("Server time out - ") + mKey);
                return std::nullopt;
            }
            if (clock_->monotonic() - began > fetchLimit_) {
                // Give the read up with the fetch, so that no late answer waits for a later caller.
                const int row = rowOf(xURL);
                // The queued test matters when another fetch is reading the same URL: this fetch
                // was then refused, and it must not cancel the other one's read.
                if (queued && row >= 0 && GetDownLoadStatus(xURL, mKey) == 2) {
                    asyDownload_->CancelDownload(xURL);
                    removeRow(row);
                }
                log(QStringLiteral("Server time out - ") + mKey);
                return std::nullopt;
            }
            if (!queued) {
                // Asked at once; a refused request is asked again after a step.
                queued = ReqToDownload(xURL, mKey);
            } else {
                Collected result = collect(xURL);
                // Only answers longer than two bytes are returned, as the status words "", "00"
                // and "-1" are no longer than that. A downloaded answer of one or two bytes has
                // lost its row here, so the next pass gets "-1" and ends as failed.
                if (result.answer.size() > 2) return std::move(result.answer);
                if (!result.downloaded && result.answer == "-1") {
                    log(QStringLiteral("Download failed - ") + mKey);
                    return std::nullopt;
                }
            }
            // A step, cut short when a read ends: the answer is collected as soon as it is whole,
            // not up to a step later (the login road's requests follow one another).
            const std::uint64_t endedBefore = endedReads_;
            // The comparison is with a count taken just before the wait, so nested fetches each
            // notice ended reads on their own. Any read's end cuts the step short, not only this
            // URL's.
            MdlCommFunction::WaitMs(kStepMs, *clock_, pump_, [&] { return endedReads_ != endedBefore; });
            if (queued && GetDownLoadStatus(xURL, mKey) == 2) start = tick();
        }
    } catch (const BasicError& e) {
        // Exceptions end here as a log line and an empty result, so callers need no handling of
        // their own.
        log(e.description());
    } catch (const std::exception& e) {
        log(QString::fromLocal8Bit(e.what()));
    }
    return std::nullopt;
}

QString DownloadQueue::GetDownloadURL(const QString& xURL, const QString& mKey) {
    const std::optional<QByteArray> answer = fetch(xURL, mKey);
    return answer ? QString::fromLatin1(*answer) : QString();
}

QByteArray DownloadQueue::GetDownloadBytes(const QString& xURL, const QString& mKey) {
    return fetch(xURL, mKey).value_or(QByteArray());
}

// A flat table: a valid parent is a cell, and cells have no children.
int DownloadQueue::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

int DownloadQueue::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant DownloadQueue::data(const QModelIndex& index, int role) const {
    // An index can outlive its row, so the row is checked before entries_ is read.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Entry& entry = entries_[static_cast<size_t>(index.row())];
    if (role == Qt::CheckStateRole && index.column() == ColName)
        return entry.checked ? Qt::Checked : Qt::Unchecked;
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
        case ColName:
            return entry.caption;
        case ColSizeSpeed:
            return entry.sizeSpeed;
        case ColStatus:
            return entry.status;
        case ColSessionTime:
            return entry.sessionTime;
        default:
            return {};
    }
}

QVariant DownloadQueue::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case ColName:
            return QStringLiteral("Name");
        case ColSizeSpeed:
            return QStringLiteral("Size & Speed");
        case ColStatus:
            return QStringLiteral("Status");
        case ColSessionTime:
            return QStringLiteral("Session Time");
        default:
            return {};
    }
}

// The check mark is shown but cannot be toggled, since ItemIsUserCheckable is not among the flags.
Qt::ItemFlags DownloadQueue::flags(const QModelIndex& index) const {
    // Captions cannot be edited.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace zentor
