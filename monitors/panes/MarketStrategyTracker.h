#pragma once

// The market strategy tracker's rules without its window: the grid's twelve columns (headers,
// widths at layout and after a resize, alignments), the day's entries of the MarketStrategy table
// in entry-time order, each field shown as its plain text, and the ratio keys of Strategy.ini.

#include "platform/DateTime.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace zentor {

namespace db {
class Database;
}

namespace MarketStrategyTracker {

inline constexpr int kColumns = 12;
inline constexpr int kScripNameColumn = 1;
inline constexpr int kScripCodeColumn = 11;
inline constexpr int kHeaderHeight = 300;  // twips

QStringList HeaderTexts();
std::vector<int> ColumnAlignments();
// The widths at layout: a = the window's outer width / 10 (halves to even).
std::vector<int> LayoutWidths(int windowWidthTwips);
// The widths of columns 0..10 after a resize (w = width / 11), or nothing when w is 1000 or less:
// the widths stay.
std::optional<std::vector<int>> ResizeWidths(int windowWidthTwips);

// The outcome of a load: the rows read (cells 0..11 each, "No" first) and, when the load stopped
// early, the failure's description and number for the message box.
struct LoadResult {
    std::vector<QStringList> rows;
    QString errorText;
    int errorNumber = 0;
};

// The entries whose EntryDate, read as a date, is the server's day, in ascending EntryTime. The
// "Time" column shows EntryTime. An entry with an empty field among the eleven shown stops the
// load there ("Invalid use of Null", 94); the rows before it stay.
LoadResult LoadDay(db::Database& database, dt::OleDate serverDay);

// The six ratio boxes' texts from Strategy.ini's section of the strategy, each "0" when missing,
// in the order StrategyRatio, EntryRatio, StopRatio, Tgt1, Tgt2, Tgt3.
QStringList StrategySettings(const QString& iniPath, const QString& strategyName);

// The row a key takes from the grid (Up 38, Down 40, Enter 13): the neighbour in the key's
// direction or the current row; 0 when the key takes none.
int RowForKey(int keyCode, int currentRow, int rowCount);

}  // namespace MarketStrategyTracker

}  // namespace zentor
