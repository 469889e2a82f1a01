#pragma once

// The rules of the event log apart from its window: the text of a notice's time, the files its
// notices are saved to, and the book that keeps every notice of the run for those files (the
// window shows only the newest ones).

#include "platform/DateTime.h"

#include <QAbstractTableModel>
#include <QString>
#include <cstdint>
#include <vector>

namespace zentor {

class DataRoot;

namespace EventLogRules {

// The window shows at most this many notices; older rows leave the window but stay in the book.
inline constexpr int kShownNotices = 5000;

// The time column: the time of day in the program's time form ("9:15:00 AM").
QString TimeOfDayText(dt::OleDate now);

// "\logs\MessageEvent\" + server date "yyyyMMdd" + "_" + server time "HHmm" + ".txt" under the
// data root (written when the window unloads); the zero date gives "18991230_0000".
QString UnloadFolder(const DataRoot& root);
QString UnloadFilePath(const DataRoot& root, dt::OleDate serverTime);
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

}  // namespace zentor
