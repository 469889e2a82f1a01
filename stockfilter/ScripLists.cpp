/*
 * Reads the stored scrip lists and replaces one list at a time through the caller's master
 * database. Each read runs a single query and returns an empty optional when it fails, which keeps
 * a failed read apart from a list without rows. SaveScripList stores the name as it receives it,
 * so a caller that wants the form ListNameOf gives must apply that first.
 */
#include "stockfilter/ScripLists.h"

#include "platform/db/Database.h"

#include <QSqlQuery>
#include <QVariant>

namespace zentor::stockfilter {

std::optional<QStringList> LoadGroupNames(db::Database& masterDb) {
    QSqlQuery query = masterDb.run(QStringLiteral("SELECT GroupName FROM Group_Master ORDER BY GroupName"));
    if (!query.isActive()) return std::nullopt;
    QStringList names;
    while (query.next()) names << query.value(0).toString();
    return names;
}

std::optional<int> CountListRows(db::Database& masterDb, const QString& listName) {
    const QVariant count = masterDb.scalar(QStringLiteral("SELECT count(*) FROM FILTER_STOCKS WHERE FilterType = ?"),
                                           {listName});
    // An unknown list still counts as 0, because count(*) yields a row even when nothing matches.
    if (!count.isValid()) return std::nullopt;
    return count.toInt();
}

std::optional<QStringList> ListScripNames(db::Database& masterDb, const QString& listName) {
    QSqlQuery query = masterDb.run(
        QStringLiteral("SELECT ScripName FROM FILTER_STOCKS WHERE FilterType = ? ORDER BY ScripName"), {listName});
    if (!query.isActive()) return std::nullopt;
    QStringList names;
    while (query.next()) names << query.value(0).toString();
    return names;
}

std::optional<bool> GroupExists(db::Database& masterDb, const QString& groupName) {
    const QVariant count =
        masterDb.scalar(QStringLiteral("SELECT count(*) FROM Group_Master WHERE GroupName = ?"), {groupName});
    if (!count.isValid()) return std::nullopt;
    return count.toInt() > 0;
}

QString ListNameOf(const QString& text) {
    // The trim serves the test alone: " my list " becomes " MY LIST " with its blanks.
    if (text.trimmed().isEmpty()) return {};
    return text.toUpper();
}

SaveOutcome SaveScripList(db::Database& masterDb, const QString& listName, const QStringList& scrips,
                          const std::function<void(int k, int m)>& progress) {
    SaveOutcome outcome;
    if (listName.trimmed().isEmpty()) {
        outcome.error = QStringLiteral("The Group Name is empty");
        return outcome;
    }
    const auto failed = [&] {
        outcome.error = masterDb.lastError();
        return outcome;
    };
    db::Transaction transaction(masterDb);
    if (!transaction.started()) return failed();
    // The name is bound twice, for the new row and for the test; an existing row keeps its
    // GroupEdit.
    if (!masterDb.exec(QStringLiteral("INSERT INTO Group_Master (GroupName, GroupEdit) SELECT ?, 1 WHERE NOT EXISTS "
                                      "(SELECT 1 FROM Group_Master WHERE GroupName = ?)"),
                       {listName, listName}))
        return failed();
    // Old rows go first so that they cannot mix with the new ones; an empty scrips leaves the list
    // empty and still counts as saved.
    if (!masterDb.exec(QStringLiteral("DELETE FROM FILTER_STOCKS WHERE FilterType = ?"), {listName})) return failed();
    std::optional<QSqlQuery> insert =
        masterDb.prepare(QStringLiteral("INSERT INTO FILTER_STOCKS (FilterType, ScripName) VALUES (?, ?)"));
    if (!insert) return failed();
    const int m = static_cast<int>(scrips.size());
    // Progress runs inside the open transaction, so k equal to m does not yet mean the list is
    // saved.
    for (int k = 1; k <= m; ++k) {
        if (!masterDb.execPrepared(*insert, {listName, scrips.at(k - 1)})) return failed();
        if (progress) progress(k, m);
    }
    if (!transaction.commit()) return failed();
    outcome.saved = true;
    outcome.written = m;
    return outcome;
}

}  // namespace zentor::stockfilter
