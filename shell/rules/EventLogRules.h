#pragma once

// The rules of the event log apart from its window: the text of a notice's time, the files its
// notices are saved to, the book that keeps every notice of the run for those files (the window
// shows only the newest ones) and the run's file written as the notices come.

#include "platform/DateTime.h"

#include <QAbstractTableModel>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace zentor {

class Clock;
class DataRoot;

namespace EventLogRules {

// The window shows at most this many notices; older rows leave the window but stay in the book.
inline constexpr int kShownNotices = 5000;

// The time column: the time of day in the program's time form ("9:15:00 AM").
QString TimeOfDayText(dt::OleDate now);

// "\logs\MessageEvent\" + date "yyyyMMdd" + "_" + time "HHmm" + ".txt" under the data root: the
// run's file (EventLogFile); the zero date gives "18991230_0000".
QString RunFolder(const DataRoot& root);
QString RunFilePath(const DataRoot& root, dt::OleDate at);
// "\logs\MessageEvents.txt" under the data root ("Save to File").
QString SaveFilePath(const DataRoot& root);

}  // namespace EventLogRules

// Every notice of the run, newest first, in the grid's form: a heading row ("Time", "Event
// Message") and one row per notice with its time and text, so the grid-to-text writer saves it.
class EventLogBook final : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    struct Notice {
        QString time;
        QString description;
        std::uint32_t colour = 0;  // 0x00BBGGRR
    };

    void add(const QString& timeText, const QString& description, std::uint32_t colour = 0);
    int notices() const { return static_cast<int>(notices_.size()); }
    // Oldest first.
    const std::vector<Notice>& all() const { return notices_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::vector<Notice> notices_;  // oldest first; shown newest first
};

// The run's notices on disk as the day goes, so that a program ended on the spot (killed) still
// leaves every notice logged until then: the file RunFilePath names when the run's first notice is
// written, from the server clock, or from the computer's clock while the server has given no date
// (the start-up's notices come before the login); one line "<time> | <text>" CR LF per notice (the
// grid-to-text writer's line) in the order they were logged, each appended and handed to the
// system as it comes. A file of that name already there (a run earlier in the same minute) is
// added to, never replaced.
class EventLogFile {
public:
    using ServerTime = std::function<dt::OleDate()>;
    EventLogFile(const DataRoot& root, const Clock& clock, ServerTime serverTime);
    EventLogFile(const EventLogFile&) = delete;
    EventLogFile& operator=(const EventLogFile&) = delete;

    // Appends the book's notices not yet in the file. Where the folder or the file cannot be
    // written they wait for the next call; nothing is reported (the trader sees them in the window).
    void Write(const EventLogBook& book);

private:
    const DataRoot& root_;
    const Clock& clock_;
    ServerTime serverTime_;
    QString path_;
    std::size_t written_ = 0;
};

}  // namespace zentor
