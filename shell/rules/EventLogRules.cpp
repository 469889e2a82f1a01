/*
 * Builds the log's file paths, presents the notices as a table with the newest on top, and appends
 * them to the run's file. The book stores notices in logging order and only turns them round when
 * a row is read. The file writer reads the stored order directly and keeps a count of those
 * already written, so each Write call adds just the remainder.
 */
#include "shell/rules/EventLogRules.h"

#include "platform/Clock.h"
#include "platform/DataRoot.h"

#include <QDir>
#include <QFile>

namespace zentor {

namespace EventLogRules {

QString TimeOfDayText(dt::OleDate now) { return dt::formatTime12(now); }

QString RunFolder(const DataRoot& root) { return root.path(QStringLiteral("\\logs\\MessageEvent")); }

QString RunFilePath(const DataRoot& root, dt::OleDate at) {
    const dt::DateParts p = dt::toParts(at);
    // Zero padding keeps the name's length fixed: 5 March 2024, 9:07 gives "20240305_0907".
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    const QString name = QStringLiteral("%1").arg(p.year, 4, 10, QLatin1Char('0')) + two(p.month) +
                         two(p.day) + u'_' + two(p.hour) + two(p.minute);
    return root.path(QStringLiteral("\\logs\\MessageEvent\\") + name + QStringLiteral(".txt"));
}

QString SaveFilePath(const DataRoot& root) { return root.path(QStringLiteral("\\logs\\MessageEvents.txt")); }

}  // namespace EventLogRules

void EventLogBook::add(const QString& timeText, const QString& description, std::uint32_t colour) {
    // The new notice always appears at row 1, below the heading, although it is stored at the
    // vector's end.
    beginInsertRows({}, 1, 1);
    notices_.push_back({timeText, description, colour});
    endInsertRows();
}

int EventLogBook::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : notices() + 1; }

int EventLogBook::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant EventLogBook::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    if (index.row() == 0)
        return index.column() == 0 ? QStringLiteral("Time") : QStringLiteral("Event Message");
    if (index.row() > notices()) return {};
    // With three notices, row 1 reads element 2 and row 3 reads element 0.
    const Notice& n = notices_[static_cast<std::size_t>(notices() - index.row())];
    return index.column() == 0 ? n.time : n.description;
}

EventLogFile::EventLogFile(const DataRoot& root, const Clock& clock, ServerTime serverTime)
    : root_(root), clock_(clock), serverTime_(std::move(serverTime)) {}

void EventLogFile::Write(const EventLogBook& book) {
    const std::vector<EventLogBook::Notice>& notices = book.all();
    if (written_ >= notices.size()) return;
    if (path_.isEmpty()) {
        // Chosen once, at the first write with a notice pending; a server date arriving later does
        // not change the path.
        const dt::OleDate server = serverTime_ ? serverTime_() : dt::kZeroDate;
        path_ = EventLogRules::RunFilePath(root_, server != dt::kZeroDate ? server : clock_.nowOle());
    }
    QByteArray lines;
    for (std::size_t i = written_; i < notices.size(); ++i)
        lines += (notices[i].time + QStringLiteral(" | ") + notices[i].description + QStringLiteral("\r\n")).toUtf8();
    // Opened for each write, by its name: a folder removed under the run is made again, and no
    // notice goes into a file that is no longer there.
    QDir().mkpath(EventLogRules::RunFolder(root_));
    QFile file(path_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(lines) != lines.size() || !file.flush())
        return;
    // Reached only after the full write and flush, so after a failure the same notices are tried
    // again.
    written_ = notices.size();
}

}  // namespace zentor
