/*
 * Runs WatchListStore against a real SQL database and checks each call from several sides: its
 * return value, the rows left in the group tables, and what reached the message list, the event
 * log and the status panels. The fixture supplies the symbols and two seeded groups, so the tests
 * speak in bare numbers: groups 1 and 2 exist beforehand, and symbols 1 to 8 include an inactive
 * one (6) and one outside the segment filter (8). Rows put in with addMember take a key, a group
 * and a symbol, and bypass the store's own checks. Names holding quotes recur throughout, because
 * every lookup must treat them as plain text.
 */
#include "tests/marketwatch/MarketWatchFixture.h"

#include <QSqlQuery>

namespace zentor::test {
namespace {

using WatchListStoreTest = MarketWatchFixture;

TEST_F(WatchListStoreTest, KeyLookupsFindKeysAndGiveZeroForNothing) {
    // The schema seeds FAVORITES and Stock Recommendation as groups 1 and 2.
    EXPECT_EQ(store.GetGroupIdByName(QStringLiteral("favorites")), 1);
    EXPECT_EQ(store.GetGroupIdByName(QStringLiteral("NO SUCH")), 0);
    // The highest seeded group is 2, so the next number is 3.
    EXPECT_EQ(store.GetNextGroupId(), 3);

    EXPECT_EQ(store.GetNextGroupSymbolId(), 0);  // empty table: the maximum is Null
    // A lone row with key 41 tells "highest key plus one" (42) apart from "number of rows plus
    // one" (2).
    addMember(41, 1, 2);
    EXPECT_EQ(store.GetNextGroupSymbolId(), 42);

    EXPECT_EQ(store.GetStockId(QStringLiteral("NSE"), QStringLiteral("STOCK"), QStringLiteral("O'NEIL")), 3);
    // RELIANCE is listed under NSE, so a match on the name alone would find it. Exchange,
    // instrument and name must all agree.
    EXPECT_EQ(store.GetStockId(QStringLiteral("NFO"), QStringLiteral("STOCK"), QStringLiteral("RELIANCE")),
              0);
    EXPECT_EQ(store.GetStockId(QStringLiteral("NSE"), QStringLiteral("STOCK"), QString()), 0);
    // A name built to widen the condition is only a name.
    EXPECT_EQ(
        store.GetStockId(QStringLiteral("NSE"), QStringLiteral("STOCK"), QStringLiteral("X' OR '1'='1")), 0);

    const QString nfo = QStringLiteral("NFO"), options = QStringLiteral("OPTIONS"),
                  nifty = QStringLiteral("NIFTY");
    EXPECT_EQ(
        store.GetStockIdFull(nfo, options, nifty, QStringLiteral("27MAR2025"), QStringLiteral("CE"), 24500),
        5);
    // Only the strike differs from the lookup above: 24500 finds symbol 5, while 24000 must give 0
    // and not the nearest contract.
    EXPECT_EQ(
        store.GetStockIdFull(nfo, options, nifty, QStringLiteral("27MAR2025"), QStringLiteral("CE"), 24000),
        0);
    // A future has no option type and no strike; an empty text and 0 must still match its row.
    EXPECT_EQ(store.GetStockIdFull(nfo, QStringLiteral("FUTURES"), nifty, QStringLiteral("27MAR2025"),
                                   QString(), 0),
              4);
    // Finding nothing is an ordinary result, so none of the misses above may raise a message.
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(WatchListStoreTest, FailedKeyLookupShowsTheErrorNumberAndGivesZero) {
    // With the table gone the query itself fails, which is a different case from a table without
    // rows.
    ASSERT_TRUE(database.exec(QStringLiteral("DROP TABLE Group_Symbol")));
    // An empty table gives the same 0, so the message is all that tells a failure from a first
    // key.
    EXPECT_EQ(store.GetNextGroupSymbolId(), 0);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].first, QStringLiteral("Error Number 3000"));
    EXPECT_FALSE(host.messages[0].second.isEmpty());
}

TEST_F(WatchListStoreTest, FavoritesAddOnceAndReportEachCall) {
    store.AddScripToFavorites(2);
    store.AddScripToFavorites(2);
    EXPECT_EQ(members(1), std::vector<int>{2});
    EXPECT_EQ(log.texts(), (QStringList{QStringLiteral("TCS-T add to your favorites successfully."),
                                        QStringLiteral("TCS-T already existed in your favorites.")}));
    EXPECT_EQ(log.lines[0].second, 0u);
    // The panel holds only the latest text, while the log keeps both lines.
    EXPECT_EQ(host.panels[1], QStringLiteral("TCS-T already existed in your favorites."));

    store.RemoveScripFromFavorites(2);
    store.RemoveScripFromFavorites(3);  // not a favourite: reported all the same
    EXPECT_TRUE(members(1).empty());
    EXPECT_EQ(log.texts().mid(2), (QStringList{QStringLiteral("TCS-T deleted in your favorites."),
                                               QStringLiteral("O'NEIL-T deleted in your favorites.")}));
}

// Scrips added together (the demo's first favourites) are one line of the event log, not one
// each: those added, counted and named, then those that were favourites already. One scrip reads
// as it does added alone; a symbol beyond the table is written as a failure of its own and the rest
// still go in.
TEST_F(WatchListStoreTest, FavoritesAddedTogetherAreReportedInOneLine) {
    addMember(1, 1, 2);  // TCS-T is a favourite already
    // Of the five numbers, 0 is skipped and 2 is there already, leaving 3, 4 and 7 as the three
    // counted. The line names them in the order of the call.
    store.AddScripsToFavorites({3, 0, 4, 2, 7});
    EXPECT_EQ(members(1), (std::vector<int>{2, 3, 4, 7}));
    const QString line = QStringLiteral(
        "3 scrips add to your favorites successfully: O'NEIL-T, NIFTY-T, CRUDEOIL-T. TCS-T already existed in "
        "your favorites.");
    EXPECT_EQ(log.texts(), QStringList{line});
    EXPECT_EQ(log.lines[0].second, 0u);
    EXPECT_EQ(host.panels[1], line);

    // Emptied so that the indexes below count from this call's first line.
    log.lines.clear();
    store.AddScripsToFavorites({1, 99});
    // Symbol 1 went in last yet stands first: members lists by symbol number and says nothing
    // about the order of insertion.
    EXPECT_EQ(members(1), (std::vector<int>{1, 2, 3, 4, 7}));
    // The failure for 99 comes before the summary, although 99 is last in the list, because the
    // summary is written once the whole list has been handled.
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_TRUE(log.lines[0].first.endsWith(QStringLiteral(" 9")));
    EXPECT_EQ(log.lines[1].first, QStringLiteral("RELIANCE-T add to your favorites successfully."));

    log.lines.clear();
    // With nothing added and nothing already present there is no summary, not even an empty one.
    store.AddScripsToFavorites({0});
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(WatchListStoreTest, FavoritesIgnoreNumbersNotAboveZeroAndRefuseUnknownSymbols) {
    addMember(1, 1, 2);
    // Removal reports even symbols that are not favourites, so an empty log shows that both calls
    // stop before reporting.
    for (const int n : {0, -1}) {
        store.AddScripToFavorites(n);
        store.RemoveScripFromFavorites(n);
    }
    EXPECT_TRUE(log.lines.empty());

    store.AddScripToFavorites(99);  // beyond the symbol table: logged, nothing written
    EXPECT_EQ(members(1), std::vector<int>{2});
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(log.lines[0].first.endsWith(QStringLiteral(" 9")));
    EXPECT_EQ(log.lines[0].second, 12345u);  // "Others Text"
}

TEST_F(WatchListStoreTest, FavoritesOfGroupZeroSurviveBulkDeletes) {
    // Without a group "FAVORITES" the favourites live under group 0.
    ASSERT_TRUE(database.exec(QStringLiteral("DELETE FROM Group_Master WHERE GroupName = 'FAVORITES'")));
    // The lookup by name gives 0 when the group is missing, and that 0 is then used as the group
    // number.
    store.AddScripToFavorites(1);
    ASSERT_EQ(members(0), std::vector<int>{1});

    // Since 0 also means "no such group", a failed lookup passed on to a bulk operation would wipe
    // these favourites. Clearing and replacing therefore refuse group 0, and the replacement
    // answers -1, which no count of written rows can be.
    EXPECT_EQ(store.ClearGroup(0), GroupChange::Ignored);
    EXPECT_EQ(store.ReplaceGroupScrips(0, {2}), -1);
    // Deleting a name that does not exist still answers Done, but must leave the members of group
    // 0 alone.
    EXPECT_EQ(store.DeleteGroup(QStringLiteral("NO SUCH"), 0), GroupChange::Done);
    EXPECT_EQ(members(0), std::vector<int>{1});

    // Removing a single favourite uses the same fallback to group 0, so it still works here.
    store.RemoveScripFromFavorites(1);
    EXPECT_TRUE(members(0).empty());
}

TEST_F(WatchListStoreTest, GroupScripsLoadActiveMembersInTheSegmentFilterOnce) {
    std::int32_t id = 0;
    ASSERT_EQ(store.CreateGroup(QStringLiteral("MY 'LIST'"), &id), GroupChange::Done);
    int key = 1;
    // Keys rise in this mixed order, so neither key order nor symbol order could pass for the
    // sorting by exchange expected below.
    for (const int scrip : {7, 3, 6, 4, 1, 8})
        addMember(key++, id, scrip);  // 6 inactive, 8 outside the filter

    std::vector<int> ids;
    for (const GroupScripRow& row :
         store.GroupScrips(QStringLiteral("my 'list'"), GroupRowOrder::ByExchangeIdName)) {
        EXPECT_EQ(row.GroupID, id);
        ids.push_back(row.Id);
    }
    EXPECT_EQ(ids, (std::vector<int>{7, 4, 1, 3}));  // MCX, NFO, NSE; then by symbol number

    const std::vector<GroupScripRow> rows =
        store.GroupScrips(QStringLiteral("MY 'LIST'"), GroupRowOrder::AsStored);
    ASSERT_EQ(rows.size(), 4u);
    // The row is searched for by symbol because the test fixes no position for AsStored.
    const auto nifty =
        std::find_if(rows.begin(), rows.end(), [](const GroupScripRow& r) { return r.Id == 4; });
    ASSERT_NE(nifty, rows.end());
    EXPECT_EQ(nifty->ScripName, QStringLiteral("NIFTY"));
    EXPECT_EQ(nifty->Exchange, QStringLiteral("NFO"));
    EXPECT_EQ(nifty->IndustryName, QStringLiteral("FUTURES"));
    EXPECT_EQ(nifty->Expiry, QStringLiteral("27MAR2025"));
    EXPECT_EQ(nifty->StrikePrice, QStringLiteral("0"));
    EXPECT_TRUE(store.GroupScrips(QStringLiteral("X' OR '1'='1"), GroupRowOrder::AsStored).empty());
}

TEST_F(WatchListStoreTest, ReplaceSwapsTheMembersAndAddAppendsWithoutRepeats) {
    const std::int32_t group = 2;
    addMember(1, group, 1);
    addMember(2, 1, 1);  // a favourite, another group
    // The 0 is skipped and the second 3 dropped, so the result is the 2 rows written, not the 4
    // numbers passed.
    EXPECT_EQ(store.ReplaceGroupScrips(group, {3, 0, 4, 3}), 2);
    EXPECT_EQ(members(group), (std::vector<int>{3, 4}));
    // Symbol 1 was in both groups; only the row of the replaced group may go.
    EXPECT_EQ(members(1), std::vector<int>{1});

    EXPECT_EQ(store.AddScripToGroup(group, 7), GroupChange::Done);
    EXPECT_EQ(store.AddScripToGroup(group, 7), GroupChange::Ignored);
    EXPECT_EQ(store.AddScripToGroup(group, 0), GroupChange::Ignored);
    EXPECT_EQ(store.AddScripToGroup(-1, 1), GroupChange::Ignored);
    EXPECT_EQ(members(group), (std::vector<int>{3, 4, 7}));
    // Key 1 was freed by the replacement but is not reused, as key 2 was still the highest. The
    // ignored calls used up no keys.
    EXPECT_EQ(store.GetNextGroupSymbolId(), 6);  // keys 1, 2, then 3 and 4 for the replacement, 5
}

TEST_F(WatchListStoreTest, LockedGroupsRefuseChangesButTakeNewScrips) {
    const std::int32_t favorites = 1;
    EXPECT_TRUE(store.IsGroupLocked(favorites));
    EXPECT_EQ(store.AddScripToGroup(favorites, 1), GroupChange::Done);  // Add Scrip and Paste still add
    EXPECT_EQ(store.RemoveScripFromGroup(favorites, 1, false), GroupChange::Locked);
    EXPECT_EQ(store.ClearGroup(favorites), GroupChange::Locked);
    EXPECT_EQ(store.RenameGroup(QStringLiteral("FAVORITES"), QStringLiteral("MINE")), GroupChange::Locked);
    EXPECT_EQ(store.DeleteGroup(QStringLiteral("FAVORITES"), favorites), GroupChange::Locked);
    EXPECT_EQ(members(favorites), std::vector<int>{1});
    EXPECT_EQ(groupId(QStringLiteral("FAVORITES")), favorites);

    std::int32_t mine = 0;
    ASSERT_EQ(store.CreateGroup(QStringLiteral("MINE"), &mine), GroupChange::Done);
    EXPECT_FALSE(store.IsGroupLocked(mine));
    ASSERT_EQ(store.AddScripToGroup(mine, 2), GroupChange::Done);
    // The group is unlocked in the database, yet the flag passed by the caller is enough to
    // refuse.
    EXPECT_EQ(store.RemoveScripFromGroup(mine, 2, true), GroupChange::Locked);  // the window's flag
    EXPECT_EQ(store.RemoveScripFromGroup(mine, 0, false), GroupChange::Ignored);
    EXPECT_EQ(store.RemoveScripFromGroup(mine, 2, false), GroupChange::Done);
    EXPECT_TRUE(members(mine).empty());
}

TEST_F(WatchListStoreTest, CreateRenameDeleteNamesHoldingQuotes) {
    const QString name = QStringLiteral("O'BRIEN'S");
    std::int32_t id = 0;
    ASSERT_EQ(store.CreateGroup(name, &id), GroupChange::Done);
    EXPECT_EQ(id, 3);
    // Names are compared without regard to case. The id pointer may be null when the caller has no
    // use for the number.
    EXPECT_EQ(store.CreateGroup(QStringLiteral("o'brien's"), nullptr), GroupChange::Exists);
    EXPECT_EQ(store.CreateGroup(QString(), nullptr), GroupChange::Ignored);
    EXPECT_EQ(store.GetGroupIdByName(name), id);

    EXPECT_EQ(store.RenameGroup(name, QStringLiteral("Stock Recommendation")), GroupChange::Exists);
    ASSERT_EQ(store.RenameGroup(name, QStringLiteral("X' OR '1'='1")), GroupChange::Done);
    EXPECT_EQ(groupId(QStringLiteral("X' OR '1'='1")), id);
    // The fixture's groupId gives -1 for a missing name, unlike the store's lookup, which gives 0.
    EXPECT_EQ(groupId(name), -1);

    addMember(1, id, 1);
    // The same symbol in another group shows that deletion goes by group and not by symbol.
    addMember(2, 2, 1);
    ASSERT_EQ(store.DeleteGroup(QStringLiteral("X' OR '1'='1"), id), GroupChange::Done);
    EXPECT_EQ(groupId(QStringLiteral("X' OR '1'='1")), -1);
    EXPECT_TRUE(members(id).empty());
    EXPECT_EQ(members(2), std::vector<int>{1});
    // The two seeded groups remain. Had the quoted name been read as a condition, the delete would
    // have matched every group.
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT count(*) FROM Group_Master")).toInt(), 2);
}

TEST_F(WatchListStoreTest, ListGroupsShowsEmptyGroupsAndGroupsWithLiveMembersByName) {
    std::int32_t dead = 0, live = 0;
    ASSERT_EQ(store.CreateGroup(QStringLiteral("DEAD"), &dead), GroupChange::Done);
    ASSERT_EQ(store.CreateGroup(QStringLiteral("ALIVE"), &live), GroupChange::Done);
    ASSERT_EQ(store.CreateGroup(QStringLiteral("BLANK"), nullptr), GroupChange::Done);
    // DEAD has two members but neither counts as live, so it is left out, while BLANK, with no
    // members at all, is listed.
    addMember(1, dead, 6);  // inactive
    addMember(2, dead, 8);  // outside the filter
    addMember(3, live, 6);
    addMember(4, live, 2);

    QStringList names;
    for (const GroupListRow& row : store.ListGroups()) {
        names << row.GroupName;
        // Only the seeded groups 1 and 2 are locked; the name is printed to show which row failed.
        EXPECT_EQ(row.IsLocked, row.GroupID <= 2) << row.GroupName.toStdString();
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("ALIVE"), QStringLiteral("BLANK"),
                                  QStringLiteral("FAVORITES"), QStringLiteral("Stock Recommendation")}));
}

TEST_F(WatchListStoreTest, ScripCascadeListsActiveValuesInOrder) {
    EXPECT_EQ(store.InstrumentNames(QStringLiteral("NFO")),
              (QStringList{QStringLiteral("FUTURES"), QStringLiteral("OPTIONS")}));
    EXPECT_EQ(store.SymbolNames(QStringLiteral("NSE"), QStringLiteral("STOCK")),
              (QStringList{QStringLiteral("O'NEIL"), QStringLiteral("RELIANCE"), QStringLiteral("TCS")}));
    const QString nifty = QStringLiteral("NIFTY"), nfo = QStringLiteral("NFO"),
                  options = QStringLiteral("OPTIONS");
    EXPECT_EQ(store.ExpiryDates(nifty, nfo, options), QStringList{QStringLiteral("27MAR2025")});
    EXPECT_EQ(store.OptionTypes(nifty, nfo, options), QStringList{QStringLiteral("CE")});
    EXPECT_EQ(store.StrikePrices(nifty, nfo, options, QStringLiteral("27MAR2025"), QStringLiteral("CE")),
              QStringList{QStringLiteral("24500")});
    // Read as SQL, this exchange would match every row; as plain text it matches none.
    EXPECT_TRUE(store.SymbolNames(QStringLiteral("NSE' OR '1'='1"), QStringLiteral("STOCK")).isEmpty());
}

TEST_F(WatchListStoreTest, SegmentFilterIsTheFourSegmentsInOneBracket) {
    // The text is compared character by character, so even a changed space fails. The outer
    // bracket matters when the filter is joined to another condition: in "A AND x OR y", AND binds
    // first, and rows matching y would get in without A.
    EXPECT_EQ(
        WatchListStore::GetSegmentFilter(),
        QStringLiteral("((ScripType='EQUITY' AND (IndustryName='STOCK' OR IndustryName='INDEX')) OR "
                       "(ScripType='DERIVATIVES' AND (IndustryName='FUTURES' OR IndustryName='INDEX')) OR "
                       "((ScripType='DERIVATIVES' OR ScripType='EQUITY') AND (IndustryName='OPTIONS' OR "
                       "IndustryName='INDEX')) OR (ScripType='COMMODITIES' AND IndustryName='COMMODITY'))"));
}

}  // namespace
}  // namespace zentor::test
