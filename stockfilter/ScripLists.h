#pragma once

// The saved scrip lists of the stock filter: the list names (Group_Master), the rows of a list
// (FILTER_STOCKS) and the saving of a scan's result as a list. Names typed by the trader and scrip
// names are data: every statement binds them, so a quote or any other character is stored as it
// stands. A list is saved in one transaction: its group row when missing, its old rows removed and
// the new rows written, all or nothing.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace zentor::db {
class Database;
}

namespace zentor::stockfilter {

// The GroupName of every Group_Master row in name order; nothing when the table cannot be read.
std::optional<QStringList> LoadGroupNames(db::Database& masterDb);
// The number of rows of a list; nothing when FILTER_STOCKS cannot be read.
std::optional<int> CountListRows(db::Database& masterDb, const QString& listName);
// The scrip names of a list in name order; nothing when FILTER_STOCKS cannot be read.
std::optional<QStringList> ListScripNames(db::Database& masterDb, const QString& listName);
// Whether Group_Master has a row of that name; nothing when it cannot be read.
std::optional<bool> GroupExists(db::Database& masterDb, const QString& groupName);

// The name a saved list takes: the caption or the typed name in capitals, blanks kept. Empty for a
// name that holds nothing but blanks: an empty name is refused.
QString ListNameOf(const QString& text);

struct SaveOutcome {
    bool saved = false;
    int written = 0;  // the rows now in the list
    QString error;    // why nothing was saved
};

// Replaces the rows of `listName` with the scrips, adding the Group_Master row (GroupEdit set)
// when the name has none. `progress` is told k of m after each row. An empty name is refused.
SaveOutcome SaveScripList(db::Database& masterDb, const QString& listName, const QStringList& scrips,
                          const std::function<void(int k, int m)>& progress = {});

}  // namespace zentor::stockfilter
