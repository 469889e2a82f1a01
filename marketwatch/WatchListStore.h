#pragma once

// The watch lists ("groups") and the favourites in the master database: Group_Master holds one row
// per group, Group_Symbol one row per member (ID, GroupID, ScripID, and the contract the number
// names: Exchange, Token, TradingSymbol) over the symbol master
// Stock_Name. The store gives the key lookups, the favourites, the group listing and loading of the
// market watch and the group manager, the group and member changes of the group manager and the
// lists of its scrip cascade.
//
// Group names, scrip names and every other text reach the database only as bound parameters, so a
// name holding a quote is stored and found like any other. New keys are the current maximum plus 1.
//
// The store keeps no state of its own beyond the references it is given; the windows decide what to
// show, the store reports what happened.

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace zentor {

class EventLog;
class QuoteStore;
class SymbolRenumbering;
struct RobotSettings;

// What the store needs of the windows: the critical message box of a failed key lookup and the
// status bar's panels. The main window implements it; tests record the calls.
class WatchListHost {
public:
    virtual ~WatchListHost() = default;
    // A message box with the critical-error icon.
    virtual void ShowCriticalMessage(const QString& text, const QString& title) = 0;
    // Status-bar panel (1 = the first) text; the status bar writes only what changed.
    virtual void SetPanelText(std::int32_t panel, const QString& text) = 0;
};

// One member row of a group as the market watch and the group manager show it.
struct GroupScripRow {
    std::int32_t GroupID = 0;
    std::int32_t Id = 0;  // the symbol number (Stock_Name.Id)
    QString ScripName;
    QString Exchange;
    QString IndustryName;
    QString OptionType;
    QString StrikePrice;
    QString Expiry;
};

// One group of the group manager's list.
struct GroupListRow {
    QString GroupName;
    std::int32_t GroupID = 0;
    bool IsLocked = false;
};

// The order of GroupScrips: the market watch wants exchange, symbol number, scrip name; the group
// manager takes the rows as the database gives them.
enum class GroupRowOrder { AsStored, ByExchangeIdName };

// Outcome of a group or member change the group manager asks for.
enum class GroupChange {
    Done,
    Exists,   // create: a group of that name exists already (names compare without case)
    Locked,   // the group is read-only: rename, delete and member removal are refused
    Ignored,  // nothing to do (empty name, id below 0, scrip id not above 0, already a member)
    Failed,   // a statement failed; WatchListStore::lastError() holds the database's text
};

class WatchListStore {
public:
    // The error number a failed statement reports ("Error Number 3000").
    static constexpr std::int32_t kErrDatabase = 3000;
    static constexpr std::int32_t kMaxGroupNameLength = 20;

    struct Services {
        db::Database& masterDB;
        EventLog& eventLog;
        WatchListHost& host;
        const QuoteStore& quotes;            // trading symbols of the favourites messages
        const RobotSettings& robotSettings;  // "Others Text" colour of the favourites errors
    };

    explicit WatchListStore(Services services) : s_(services) {}
    WatchListStore(const WatchListStore&) = delete;
    WatchListStore& operator=(const WatchListStore&) = delete;

    // ---- Key lookups: 0 when nothing is found; a failed statement shows the critical message box
    // titled "Error Number " + number with the database's text, and gives 0.
    std::int32_t GetGroupIdByName(const QString& name);
    std::int32_t GetNextGroupId();        // max(GroupID) + 1; 0 on an empty table
    std::int32_t GetNextGroupSymbolId();  // max(ID) + 1 of Group_Symbol; 0 on an empty table
    // Exchange, industry, scrip name, expiry, option type and strike price (compared with the
    // strike as whole-number text). An empty scrip name gives 0 without a query.
    std::int32_t GetStockIdFull(const QString& exchange, const QString& industry, const QString& scripName,
                                const QString& expiry, const QString& optionType, std::int32_t strikePrice);
    std::int32_t GetStockId(const QString& exchange, const QString& industry, const QString& scripName);

    // ---- Favourites (members of the group "FAVORITES"; group 0 when that group is missing). Both
    // report on status-bar panel 1 and in the event log (colour 0); a database failure writes its
    // text and number to the event log in the "Others Text" colour. A symbol number not above 0
    // does nothing; one beyond the symbol table is such a failure, found before anything is written.
    void AddScripToFavorites(std::int32_t symbolNumber);
    // Adds each symbol as AddScripToFavorites does and reports the lot in one line: the scrips
    // added, counted and named, then those that were favourites already. Numbers not above 0 are
    // left out; each failure is written as AddScripToFavorites writes it.
    void AddScripsToFavorites(const std::vector<std::int32_t>& symbolNumbers);
    void RemoveScripFromFavorites(std::int32_t symbolNumber);

    // The condition limiting symbol queries to the tradable segments; callers put it after
    // " WHERE Stock_Name.Status='A' AND ". Our own constant text, never outside input.
    static QString GetSegmentFilter();

    // ---- Groups and members.
    // Active members inside the segment filter of the group of that name (without case), each
    // symbol once. Empty when there is none or the statement failed.
    std::vector<GroupScripRow> GroupScrips(const QString& groupName, GroupRowOrder order);
    // Ordered by name: every group with at least one active member inside the segment filter, and
    // every group without members.
    std::vector<GroupListRow> ListGroups();
    // Whether a group of that name exists (without case).
    bool GroupExists(const QString& name);
    // The lock flag of a group; false when there is none.
    bool IsGroupLocked(std::int32_t groupId);

    // A new unlocked group under GetNextGroupId. The name is stored as given (the window
    // upper-cases it). Exists when the name is taken; Ignored for an empty name.
    GroupChange CreateGroup(const QString& name, std::int32_t* newGroupId = nullptr);
    // Renames the group of oldName; id, lock and members stay. Locked groups are refused; a new
    // name already held by another group gives Exists.
    GroupChange RenameGroup(const QString& oldName, const QString& newName);
    // Deletes the group of that name and its members, in one transaction. The members removed are
    // those of the group the name finds in the database (groupId, the window's idea of it, is only
    // a fallback when the name finds none), and never those of a group id below 1: group 0 holds
    // the favourites while the group "FAVORITES" is missing. Locked groups are refused.
    GroupChange DeleteGroup(const QString& name, std::int32_t groupId);

    bool IsScripInGroup(std::int32_t groupId, std::int32_t scripId);
    // Adds a member under GetNextGroupSymbolId; Ignored when the scrip is a member already, the
    // group id is below 0 or the scrip id is not above 0.
    GroupChange AddScripToGroup(std::int32_t groupId, std::int32_t scripId);
    // Removes one member. groupLocked is the lock flag of the window's current group; Locked when
    // set (the window shows its read-only message) or when the database holds the group locked.
    GroupChange RemoveScripFromGroup(std::int32_t groupId, std::int32_t scripId, bool groupLocked);
    // Removes every member of the group; the group stays. Ignored for a group id below 1 (see
    // DeleteGroup); Locked for a locked group.
    GroupChange ClearGroup(std::int32_t groupId);
    // Removes every member and inserts one row per scrip id, in one transaction (the recommendation
    // download). Scrip ids not above 0 and repeats are left out. The number of rows stored, or -1
    // when the rewrite failed or the group id is below 1; the group is then left as it was.
    std::int32_t ReplaceGroupScrips(std::int32_t groupId, const std::vector<std::int32_t>& scripIds);

    // ---- The group manager's scrip cascade (active symbols only), in the order named.
    QStringList InstrumentNames(const QString& exchange);  // by IndustryName
    QStringList SymbolNames(const QString& exchange,
                            const QString& instrument);  // by ScripName, in the filter
    QStringList ExpiryDates(const QString& symbol, const QString& exchange, const QString& instrument);
    QStringList OptionTypes(const QString& symbol, const QString& exchange, const QString& instrument);
    QStringList StrikePrices(const QString& symbol, const QString& exchange, const QString& instrument,
                             const QString& expiry, const QString& optionType);

    // After a symbol master load: every member is bound again to its contract, which it keeps beside
    // its number (exchange, token, trading symbol). A member whose contract the new master does not
    // have gets a negative number of its own, so it is left out of every list (no symbol has it)
    // and is named in the event log; a later master that has it again brings it back. A member
    // stored with its number alone takes the number the renumbering gives it and the contract that
    // number names now.
    void RebindToMaster(const SymbolRenumbering& renumbering);

    db::Database& MasterDB() { return s_.masterDB; }
    // The database's text of the last failed group or member change.
    const QString& lastError() const { return lastError_; }

private:
    std::int32_t keyLookup(const QString& sql, const QVariantList& params, bool plusOne);
    QStringList column(const QString& sql, const QVariantList& params);
    QStringList symbolValues(const QString& columnName, const QString& symbol, const QString& exchange,
                             const QString& instrument);
    GroupChange failed();
    void logFavoritesFailure(const QString& description, std::int32_t number);
    // Makes the symbol a member of the favourites group `groupId` unless it is one; true when it
    // was added. `symbol` is its trading symbol. A database failure, or a number outside the symbol
    // table, throws.
    bool addFavorite(std::int32_t groupId, std::int32_t symbolNumber, QString& symbol);
    QString tradingSymbol(std::int32_t symbolNumber) const;
    // One member row with the contract its symbol number names now.
    bool insertMember(std::int32_t id, std::int32_t groupId, std::int32_t scripId);

    Services s_;
    QString lastError_;
};

}  // namespace zentor
