/*
 * Keeps the watch-list groups and their members in the master database and answers the lookups the
 * scrip pickers need. A member row holds a symbol number together with the contract it stands for,
 * so RebindToMaster can follow the contract when the numbers change; insertMember writes both.
 * Failures are reported in different ways: key lookups show a message and return 0, the favourites
 * methods log them, and the group changes keep the text in lastError_. New keys are the highest
 * key plus one, so each insert must be done before the next key is asked for.
 */
#include "marketwatch/WatchListStore.h"

#include "base/EventLog.h"
#include "base/MasterSchema.h"
#include "marketdata/ContractLookup.h"
#include "marketdata/QuoteStore.h"
#include "marketdata/SymbolRenumbering.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "settings_store/RobotSettings.h"

#include <QSqlQuery>
#include <set>

namespace zentor {

using basic::checkedAdd32;
using basic::toInt32;

namespace {

// The member rows of a group: the columns the market watch and the group manager show.
const QString kGroupScripsSelect = QStringLiteral(
    "SELECT DISTINCT Group_Master.GroupID, Stock_Name.ID, Stock_Name.ScripName, Stock_Name.Exchange, "
    "Stock_Name.IndustryName, Stock_Name.OptionType, Stock_Name.StrikePrice, Stock_Name.Expiry "
    "FROM (Group_Master INNER JOIN Group_Symbol ON Group_Master.GroupID = Group_Symbol.GroupID) "
    "INNER JOIN Stock_Name ON Group_Symbol.ScripID = Stock_Name.ID "
    "WHERE Stock_Name.Status='A' AND ");

const QString kInsertMember = QStringLiteral(
    "INSERT INTO Group_Symbol (ID, GroupID, ScripID, Exchange, Token, TradingSymbol) VALUES (?, ?, ?, ?, ?, ?)");

// A text for a bound parameter: a null QString would bind SQL NULL, which equals nothing, where
// the statements mean the empty text.
QString text(const QString& value) { return value.isNull() ? QStringLiteral("") : value; }

// A whole number read from the database; Null (the maximum of an empty table) counts as 0.
std::int32_t wholeNumber(const QVariant& value) {
    if (value.isNull()) return 0;
    return toInt32(value.toDouble());
}

}  // namespace

// Returns the first column of the first row, as it is or plus one. 0 stands for no row, a Null
// value and a failure alike; only a failure also shows a message.
std::int32_t WatchListStore::keyLookup(const QString& sql, const QVariantList& params, bool plusOne) {
    try {
        QSqlQuery query = s_.masterDB.run(sql, params);
        // Thrown rather than returned, so a failed statement and a number out of range reach the
        // user through the same handler.
        if (!query.isActive()) throw BasicError(kErrDatabase, s_.masterDB.lastError());
        if (!query.next()) return 0;
        const QVariant value = query.value(0);
        // The maximum of an empty table is Null, and Null plus 1 stays Null: the next key is then 0.
        if (value.isNull()) return 0;
        return plusOne ? checkedAdd32(wholeNumber(value), 1) : wholeNumber(value);
    } catch (const BasicError& error) {
        s_.host.ShowCriticalMessage(error.description(),
                                    QStringLiteral("Error Number ") + QString::number(error.number()));
        return 0;
    }
}

// A missing name gives 0, not a negative number, so callers that refuse only negative ids go on
// with group 0.
std::int32_t WatchListStore::GetGroupIdByName(const QString& name) {
    return keyLookup(QStringLiteral("SELECT GroupID FROM Group_Master WHERE GroupName = ?"), {text(name)},
                     false);
}

// With groups 3 and 7 the next id is 8; gaps are not filled, but the number of a deleted highest
// group comes into use again.
std::int32_t WatchListStore::GetNextGroupId() {
    return keyLookup(QStringLiteral("SELECT max(GroupID) AS PrKey FROM Group_Master"), {}, true);
}

// Nothing is reserved: two calls without an insert between them return the same key.
std::int32_t WatchListStore::GetNextGroupSymbolId() {
    return keyLookup(QStringLiteral("SELECT max(ID) AS PrKey FROM Group_Symbol"), {}, true);
}

std::int32_t WatchListStore::GetStockIdFull(const QString& exchange, const QString& industry,
                                            const QString& scripName, const QString& expiry,
                                            const QString& optionType, std::int32_t strikePrice) {
    if (scripName.isEmpty()) return 0;
    // All six parts must match. The strike is bound as decimal text, so 17500 is compared as
    // "17500".
    return keyLookup(QStringLiteral("SELECT ID FROM Stock_Name WHERE Exchange = ? AND IndustryName = ? AND "
                                    "ScripName = ? AND Expiry = ? AND OptionType = ? AND StrikePrice = ?"),
                     {text(exchange), text(industry), text(scripName), text(expiry), text(optionType),
                      QString::number(strikePrice)},
                     false);
}

std::int32_t WatchListStore::GetStockId(const QString& exchange, const QString& industry,
                                        const QString& scripName) {
    if (scripName.isEmpty()) return 0;
    // Without expiry, option type and strike, several contracts can match; the first row the
    // database returns is taken.
    return keyLookup(
        QStringLiteral("SELECT ID FROM Stock_Name WHERE Exchange = ? AND IndustryName = ? AND ScripName = ?"),
        {text(exchange), text(industry), text(scripName)}, false);
}

// ---- Favourites

QString WatchListStore::tradingSymbol(std::int32_t symbolNumber) const {
    // The number is used directly as the index, and both 0 and SymbolCount() pass, so Symbols()
    // must have at least SymbolCount() + 1 entries.
    if (symbolNumber < 0 || symbolNumber > s_.quotes.SymbolCount()) throw BasicError::subscriptOutOfRange();
    return s_.quotes.Symbols()[static_cast<std::size_t>(symbolNumber)].TradingSymbol;
}

bool WatchListStore::insertMember(std::int32_t id, std::int32_t groupId, std::int32_t scripId) {
    // The contract is stored beside the number because the number alone would lose its meaning
    // once the master is renumbered.
    const HeldContract contract = ContractOfSymbol(s_.quotes, scripId);
    return s_.masterDB.exec(kInsertMember, {id, groupId, scripId, text(contract.Exchange), contract.Token,
                                            text(contract.TradingSymbol)});
}

// Brings the members' symbol numbers in line with the current master. It reads all members, works
// out each one's new number in memory, then writes in one transaction in two rounds: changed
// members first step aside, then all get their final number and contract. A member whose contract
// is missing keeps its row under a negative number, so a later run can find it again.
void WatchListStore::RebindToMaster(const SymbolRenumbering& renumbering) {
    struct Member {
        std::int32_t id = 0;
        std::int32_t scripId = 0;
        QString groupName;
        HeldContract contract;
        std::int32_t next = 0;
    };
    std::vector<Member> members;
    // The left join also returns members whose group has no Group_Master row; their group name is
    // then empty in the log.
    QSqlQuery query = s_.masterDB.run(QStringLiteral(
        "SELECT Group_Symbol.ID, Group_Symbol.ScripID, Group_Master.GroupName, Group_Symbol.Exchange, "
        "Group_Symbol.Token, Group_Symbol.TradingSymbol FROM Group_Symbol LEFT JOIN Group_Master "
        "ON Group_Master.GroupID = Group_Symbol.GroupID"));
    if (!query.isActive()) return;
    while (query.next()) {
        Member m;
        m.id = wholeNumber(query.value(0));
        m.scripId = wholeNumber(query.value(1));
        m.groupName = query.value(2).toString();
        m.contract = {query.value(3).toString(), wholeNumber(query.value(4)), query.value(5).toString()};
        members.push_back(m);
    }
    std::vector<HeldContract> sought;
    // Kept in member order, since found[i] is read below as the answer for members[i].
    for (const Member& m : members) sought.push_back(m.contract);
    const std::vector<std::int32_t> found = FindContracts(s_.quotes, sought);
    // A member the master does not have stands aside under a number of its own that no symbol has
    // (below minus a billion, by its row), so it joins nothing and meets no other member's number.
    const auto aside = [](const Member& m) { return -1000000000 - m.id; };
    // Row 42 stands aside as -1000000042. The number depends on the row alone, so a contract still
    // missing on the next run gets the same one, counts as unchanged and is not logged again.
    for (std::size_t i = 0; i < members.size(); ++i) {
        Member& m = members[i];
        if (m.contract.Known()) {
            m.next = found[i] > 0 ? found[i] : aside(m);
        } else {
            // Kept by its number alone: taken as it was, followed to its instrument's new number
            // within this run, and from now on kept by the contract it names.
            m.next = renumbering.Rebound(m.scripId);
            if (m.next > 0) m.contract = ContractOfSymbol(s_.quotes, m.next);
        }
        // A negative result of Rebound is replaced by the member's own aside number, so two lost
        // members cannot share one. A member that was already aside is left alone.
        if (m.next < 0 && m.scripId >= 0) m.next = aside(m);
    }
    const auto colour = static_cast<std::uint32_t>(s_.robotSettings.StopLossTextColor);
    db::Transaction transaction(s_.masterDB);
    if (!transaction.started()) return;
    // Numbers swap places between members of one group: every changed member stands aside first, so
    // the group never holds one number twice on the way.
    for (const Member& m : members) {
        // If rows 1 and 2 of a group hold symbols 10 and 20 and must swap, they first become
        // -1000000001 and -1000000002, then 20 and 10. Writing 20 into row 1 directly would meet
        // row 2's old number.
        if (m.next == m.scripId) continue;
        if (!s_.masterDB.exec(QStringLiteral("UPDATE Group_Symbol SET ScripID = ? WHERE ID = ?"), {aside(m), m.id}))
            return;
    }
    for (const Member& m : members) {
        const bool changed = m.next != m.scripId;
        // Unchanged members are written too: one known only by its number may just have been given
        // its contract, and this is where it is stored.
        if (!s_.masterDB.exec(QStringLiteral("UPDATE Group_Symbol SET ScripID = ?, Exchange = ?, Token = ?, "
                                             "TradingSymbol = ? WHERE ID = ?"),
                              {m.next, text(m.contract.Exchange), m.contract.Token, text(m.contract.TradingSymbol),
                               m.id})) {
            // The group has the contract already under another member: this one goes.
            if (!s_.masterDB.exec(QStringLiteral("DELETE FROM Group_Symbol WHERE ID = ?"), {m.id})) return;
            continue;
        }
        if (!changed) continue;
        const QString name = m.contract.Known() ? m.contract.Name()
                                                : QStringLiteral("scrip number ") + QString::number(m.scripId);
        // Only a switch between present and missing is logged; a member that merely got another
        // number is updated silently.
        if (m.next < 0 && m.scripId > 0) {
            s_.eventLog.LogEvent(QStringLiteral("Watch list ") + m.groupName + QStringLiteral(": ") + name +
                                     QStringLiteral(" is no longer in the scrip master; it is left out of the "
                                                    "list until the master has it again."),
                                 colour);
        } else if (m.next > 0 && m.scripId < 0) {
            s_.eventLog.LogEvent(QStringLiteral("Watch list ") + m.groupName + QStringLiteral(": ") + name +
                                     QStringLiteral(" is in the scrip master again."),
                                 colour);
        }
    }
    // The early returns above leave without this commit, so a half-done renumbering is not made
    // permanent.
    transaction.commit();
}

void WatchListStore::logFavoritesFailure(const QString& description, std::int32_t number) {
    s_.eventLog.LogEvent(description + QLatin1Char(' ') + QString::number(number),
                         static_cast<std::uint32_t>(s_.robotSettings.OthersTextColor));
}

// Returns true when the scrip was added and false when it was there already; a database failure is
// thrown. symbol is filled before either outcome, so the caller can name the scrip in both
// messages.
bool WatchListStore::addFavorite(std::int32_t groupId, std::int32_t symbolNumber, QString& symbol) {
    // A number outside the symbol table fails here, before anything is written for it.
    symbol = tradingSymbol(symbolNumber);
    QSqlQuery query =
        s_.masterDB.run(QStringLiteral("SELECT ScripID FROM Group_Symbol WHERE GroupID = ? AND ScripID = ?"),
                        {groupId, symbolNumber});
    if (!query.isActive()) throw BasicError(kErrDatabase, s_.masterDB.lastError());
    if (query.next()) return false;
    const std::int32_t newId = GetNextGroupSymbolId();
    if (!insertMember(newId, groupId, symbolNumber)) throw BasicError(kErrDatabase, s_.masterDB.lastError());
    return true;
}

void WatchListStore::AddScripToFavorites(std::int32_t symbolNumber) {
    // A missing favourites group gives 0, which passes the test below, so the scrip goes into
    // group 0.
    const std::int32_t groupId = GetGroupIdByName(MasterSchema::kFavoritesGroup);
    if (symbolNumber <= 0 || groupId < 0) return;
    try {
        QString symbol;
        const QString message = addFavorite(groupId, symbolNumber, symbol)
                                    ? symbol + QStringLiteral(" add to your favorites successfully.")
                                    : symbol + QStringLiteral(" already existed in your favorites.");
        s_.host.SetPanelText(1, message);
        s_.eventLog.LogEvent(message, 0);
    } catch (const BasicError& error) {
        logFavoritesFailure(error.description(), error.number());
    }
}

void WatchListStore::AddScripsToFavorites(const std::vector<std::int32_t>& symbolNumbers) {
    const std::int32_t groupId = GetGroupIdByName(MasterSchema::kFavoritesGroup);
    if (groupId < 0) return;
    QStringList added;
    QStringList existed;
    for (const std::int32_t symbolNumber : symbolNumbers) {
        if (symbolNumber <= 0) continue;
        // Each number has its own try block, so one that fails is logged and the rest are still
        // added.
        try {
            QString symbol;
            (addFavorite(groupId, symbolNumber, symbol) ? added : existed).append(symbol);
        } catch (const BasicError& error) {
            logFavoritesFailure(error.description(), error.number());
        }
    }
    // One scrip reads as it does when added alone; more are counted, then named.
    const auto named = [](const QStringList& symbols, const QString& words) -> QString {
        if (symbols.size() == 1) return symbols.front() + QLatin1Char(' ') + words + QLatin1Char('.');
        // Two added scrips read "2 scrips add to your favorites successfully: ABC, XYZ."
        return QString::number(symbols.size()) + QStringLiteral(" scrips ") + words + QStringLiteral(": ") +
               symbols.join(QStringLiteral(", ")) + QLatin1Char('.');
    };
    QStringList parts;
    if (!added.isEmpty()) parts << named(added, QStringLiteral("add to your favorites successfully"));
    if (!existed.isEmpty()) parts << named(existed, QStringLiteral("already existed in your favorites"));
    if (parts.isEmpty()) return;
    // Both sentences go out in one call, so the panel shows the added and the existing scrips
    // together.
    const QString message = parts.join(QLatin1Char(' '));
    s_.host.SetPanelText(1, message);
    s_.eventLog.LogEvent(message, 0);
}

void WatchListStore::RemoveScripFromFavorites(std::int32_t symbolNumber) {
    const std::int32_t groupId = GetGroupIdByName(MasterSchema::kFavoritesGroup);
    if (symbolNumber <= 0 || groupId < 0) return;
    try {
        // Read before the delete: a number outside the symbol table throws here and leaves the
        // database untouched.
        const QString symbol = tradingSymbol(symbolNumber);
        if (!s_.masterDB.exec(QStringLiteral("DELETE FROM Group_Symbol WHERE GroupID = ? AND ScripID = ?"),
                              {groupId, symbolNumber}))
            throw BasicError(kErrDatabase, s_.masterDB.lastError());
        const QString message = symbol + QStringLiteral(" deleted in your favorites.");
        s_.host.SetPanelText(1, message);
        s_.eventLog.LogEvent(message, 0);
    } catch (const BasicError& error) {
        logFavoritesFailure(error.description(), error.number());
    }
}

// The condition is wrapped in brackets so callers can join it with AND despite the ORs inside. It
// binds no parameters, so the order of a caller's own values is not disturbed. Its column names
// have no table prefix, so no other joined table may have a ScripType or IndustryName column.
QString WatchListStore::GetSegmentFilter() {
    return QStringLiteral(
        "((ScripType='EQUITY' AND (IndustryName='STOCK' OR IndustryName='INDEX'))"
        " OR (ScripType='DERIVATIVES' AND (IndustryName='FUTURES' OR IndustryName='INDEX'))"
        " OR ((ScripType='DERIVATIVES' OR ScripType='EQUITY') AND (IndustryName='OPTIONS' OR "
        "IndustryName='INDEX'))"
        " OR (ScripType='COMMODITIES' AND IndustryName='COMMODITY'))");
}

// ---- Groups and members

std::vector<GroupScripRow> WatchListStore::GroupScrips(const QString& groupName, GroupRowOrder order) {
    // The select ends in "AND ", so a condition must follow it directly. Members standing aside
    // have negative numbers and drop out through the join with Stock_Name.
    QString sql = kGroupScripsSelect + GetSegmentFilter() + QStringLiteral(" AND Group_Master.GroupName = ?");
    if (order == GroupRowOrder::ByExchangeIdName)
        sql += QStringLiteral(" ORDER BY Stock_Name.Exchange, Stock_Name.ID, Stock_Name.ScripName");
    std::vector<GroupScripRow> rows;
    QSqlQuery query = s_.masterDB.run(sql, {text(groupName)});
    while (query.next()) {
        GroupScripRow row;
        row.GroupID = wholeNumber(query.value(0));
        row.Id = wholeNumber(query.value(1));
        row.ScripName = query.value(2).toString();
        row.Exchange = query.value(3).toString();
        row.IndustryName = query.value(4).toString();
        row.OptionType = query.value(5).toString();
        row.StrikePrice = query.value(6).toString();
        row.Expiry = query.value(7).toString();
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<GroupListRow> WatchListStore::ListGroups() {
    // Lists a group when at least one member is active and in a shown segment, or when it has no
    // members at all, so a newly created group appears. A group whose members are all inactive or
    // standing aside is left out.
    const QString sql =
        QStringLiteral(
            "SELECT GroupName, GroupID, IsLocked FROM Group_Master WHERE GroupID IN ("
            "SELECT Group_Symbol.GroupID FROM Group_Symbol INNER JOIN Stock_Name "
            "ON Group_Symbol.ScripID = Stock_Name.ID WHERE Stock_Name.Status='A' AND ") +
        GetSegmentFilter() +
        QStringLiteral(") OR GroupID NOT IN (SELECT GroupID FROM Group_Symbol) ORDER BY GroupName");
    std::vector<GroupListRow> groups;
    QSqlQuery query = s_.masterDB.run(sql);
    while (query.next())
        groups.push_back(
            {query.value(0).toString(), wholeNumber(query.value(1)), query.value(2).toInt() != 0});
    return groups;
}

bool WatchListStore::GroupExists(const QString& name) {
    return s_.masterDB
        .scalar(QStringLiteral("SELECT GroupID FROM Group_Master WHERE GroupName = ?"), {text(name)})
        .isValid();
}

bool WatchListStore::IsGroupLocked(std::int32_t groupId) {
    const QVariant locked =
        s_.masterDB.scalar(QStringLiteral("SELECT IsLocked FROM Group_Master WHERE GroupID = ?"), {groupId});
    // A group without a Group_Master row, such as group 0 standing in for missing favourites,
    // counts as unlocked.
    return locked.isValid() && locked.toInt() != 0;
}

GroupChange WatchListStore::failed() {
    lastError_ = s_.masterDB.lastError();
    return GroupChange::Failed;
}

GroupChange WatchListStore::CreateGroup(const QString& name, std::int32_t* newGroupId) {
    if (name.isEmpty()) return GroupChange::Ignored;
    if (GroupExists(name)) return GroupChange::Exists;
    const std::int32_t id = GetNextGroupId();
    if (!s_.masterDB.exec(
            QStringLiteral("INSERT INTO Group_Master (GroupID, GroupName, IsLocked) VALUES (?, ?, 0)"),
            {id, text(name)}))
        return failed();
    if (newGroupId) *newGroupId = id;
    return GroupChange::Done;
}

GroupChange WatchListStore::RenameGroup(const QString& oldName, const QString& newName) {
    if (oldName.isEmpty() || newName.isEmpty()) return GroupChange::Ignored;
    const QVariant id = s_.masterDB.scalar(
        QStringLiteral("SELECT GroupID FROM Group_Master WHERE GroupName = ?"), {text(oldName)});
    if (!id.isValid()) return GroupChange::Ignored;
    // The lock is tested before the name clash, so a locked group reports Locked even when the new
    // name is taken.
    if (IsGroupLocked(wholeNumber(id))) return GroupChange::Locked;
    // Group names are unique without regard to case; the group itself may change its letter case.
    const QVariant other = s_.masterDB.scalar(
        QStringLiteral("SELECT GroupID FROM Group_Master WHERE GroupName = ? AND GroupID <> ?"),
        {text(newName), id});
    if (other.isValid()) return GroupChange::Exists;
    if (!s_.masterDB.exec(QStringLiteral("UPDATE Group_Master SET GroupName = ? WHERE GroupID = ?"),
                          {text(newName), id}))
        return failed();
    return GroupChange::Done;
}

GroupChange WatchListStore::DeleteGroup(const QString& name, std::int32_t groupId) {
    if (name.isEmpty()) return GroupChange::Ignored;
    const QVariant found = s_.masterDB.scalar(
        QStringLiteral("SELECT GroupID FROM Group_Master WHERE GroupName = ?"), {text(name)});
    // When the name is no longer there, the caller's id is used, so members left behind under it
    // can still be removed. The lock is tested only for a group that was found.
    const std::int32_t id = found.isValid() ? wholeNumber(found) : groupId;
    if (found.isValid() && IsGroupLocked(id)) return GroupChange::Locked;
    db::Transaction transaction(s_.masterDB);
    if (!transaction.started()) return failed();
    if (!s_.masterDB.exec(QStringLiteral("DELETE FROM Group_Master WHERE GroupName = ?"), {text(name)}))
        return failed();
    // Group 0 is skipped because it can hold the favourites while their group is missing.
    if (id >= 1 && !s_.masterDB.exec(QStringLiteral("DELETE FROM Group_Symbol WHERE GroupID = ?"), {id}))
        return failed();
    if (!transaction.commit()) return failed();
    return GroupChange::Done;
}

bool WatchListStore::IsScripInGroup(std::int32_t groupId, std::int32_t scripId) {
    return s_.masterDB
        .scalar(QStringLiteral("SELECT ScripID FROM Group_Symbol WHERE GroupID = ? AND ScripID = ?"),
                {groupId, scripId})
        .isValid();
}

GroupChange WatchListStore::AddScripToGroup(std::int32_t groupId, std::int32_t scripId) {
    // Group 0 may gain or lose single scrips, while ClearGroup and ReplaceGroupScrips refuse it,
    // since emptying it could wipe the favourites.
    if (groupId < 0 || scripId <= 0) return GroupChange::Ignored;
    if (IsScripInGroup(groupId, scripId)) return GroupChange::Ignored;
    const std::int32_t newId = GetNextGroupSymbolId();
    if (!insertMember(newId, groupId, scripId)) return failed();
    return GroupChange::Done;
}

GroupChange WatchListStore::RemoveScripFromGroup(std::int32_t groupId, std::int32_t scripId,
                                                 bool groupLocked) {
    if (groupLocked) return GroupChange::Locked;
    if (groupId < 0 || scripId <= 0) return GroupChange::Ignored;
    // groupLocked is only what the caller passes in, so the stored flag is tested as well.
    if (IsGroupLocked(groupId)) return GroupChange::Locked;
    if (!s_.masterDB.exec(QStringLiteral("DELETE FROM Group_Symbol WHERE GroupID = ? AND ScripID = ?"),
                          {groupId, scripId}))
        return failed();
    return GroupChange::Done;
}

GroupChange WatchListStore::ClearGroup(std::int32_t groupId) {
    if (groupId < 1) return GroupChange::Ignored;
    if (IsGroupLocked(groupId)) return GroupChange::Locked;
    if (!s_.masterDB.exec(QStringLiteral("DELETE FROM Group_Symbol WHERE GroupID = ?"), {groupId}))
        return failed();
    return GroupChange::Done;
}

// Returns the number of members stored, or -1 on failure. The delete and the inserts share one
// transaction, so after a failed insert the delete is not committed either and the old members
// stay.
std::int32_t WatchListStore::ReplaceGroupScrips(std::int32_t groupId,
                                                const std::vector<std::int32_t>& scripIds) {
    if (groupId < 1) return -1;
    const auto fail = [this] {
        failed();
        return -1;
    };
    db::Transaction transaction(s_.masterDB);
    if (!transaction.started()) return fail();
    if (!s_.masterDB.exec(QStringLiteral("DELETE FROM Group_Symbol WHERE GroupID = ?"), {groupId}))
        return fail();
    std::set<std::int32_t> stored;
    for (const std::int32_t scripId : scripIds) {
        // The ids 5, 0, 5, 9 store 5 and 9 and return 2: numbers below 1 and repeats are skipped,
        // not treated as failures.
        if (scripId <= 0 || stored.count(scripId)) continue;
        // The key is asked for inside the loop: it is one above the highest row, which the
        // previous insert has just raised.
        if (!insertMember(GetNextGroupSymbolId(), groupId, scripId)) return fail();
        stored.insert(scripId);
    }
    if (!transaction.commit()) return fail();
    return static_cast<std::int32_t>(stored.size());
}

// ---- The scrip cascade

QStringList WatchListStore::column(const QString& sql, const QVariantList& params) {
    QStringList values;
    // A failed query gives an empty list, so a picker cannot tell it from no match.
    QSqlQuery query = s_.masterDB.run(sql, params);
    while (query.next()) values << query.value(0).toString();
    return values;
}

QStringList WatchListStore::InstrumentNames(const QString& exchange) {
    // Not narrowed by the segment filter, unlike SymbolNames, so an instrument listed here can
    // give an empty list there.
    return column(
        QStringLiteral("SELECT DISTINCT IndustryName FROM Stock_Name WHERE Status='A' AND Exchange = ? "
                       "ORDER BY IndustryName"),
        {text(exchange)});
}

QStringList WatchListStore::SymbolNames(const QString& exchange, const QString& instrument) {
    return column(
        QStringLiteral("SELECT DISTINCT ScripName FROM Stock_Name WHERE (") + GetSegmentFilter() +
            QStringLiteral(") AND Status='A' AND Exchange = ? AND IndustryName = ? ORDER BY ScripName"),
        {text(exchange), text(instrument)});
}

// The distinct values of one of our own column names over the active rows of a symbol.
QStringList WatchListStore::symbolValues(const QString& columnName, const QString& symbol,
                                         const QString& exchange, const QString& instrument) {
    // A placeholder can stand for a value but not for a column, so the name is joined into the
    // text; it must come from the code, as "Expiry" and "OptionType" do, and not from input.
    return column(
        QStringLiteral("SELECT DISTINCT ") + columnName +
            QStringLiteral(" FROM Stock_Name WHERE ScripName = ? AND Exchange = ? AND IndustryName = ? AND "
                           "Status='A' ORDER BY ") +
            columnName,
        {text(symbol), text(exchange), text(instrument)});
}

QStringList WatchListStore::ExpiryDates(const QString& symbol, const QString& exchange,
                                        const QString& instrument) {
    return symbolValues(QStringLiteral("Expiry"), symbol, exchange, instrument);
}

QStringList WatchListStore::OptionTypes(const QString& symbol, const QString& exchange,
                                        const QString& instrument) {
    return symbolValues(QStringLiteral("OptionType"), symbol, exchange, instrument);
}

QStringList WatchListStore::StrikePrices(const QString& symbol, const QString& exchange,
                                         const QString& instrument, const QString& expiry,
                                         const QString& optionType) {
    // Strikes depend on the chosen expiry and option type as well, two conditions symbolValues
    // does not take, so the statement is built here.
    return column(
        QStringLiteral("SELECT DISTINCT StrikePrice FROM Stock_Name WHERE ScripName = ? AND Exchange = ? AND "
                       "IndustryName = ? AND Expiry = ? AND OptionType = ? AND Status='A' "
                       "ORDER BY StrikePrice"),
        {text(symbol), text(exchange), text(instrument), text(expiry), text(optionType)});
}

}  // namespace zentor
