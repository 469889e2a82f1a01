#pragma once

// The scrip navigator's rules: the list statement of each tab (the find text and every other
// value bound, never spliced), the path text of a record, and the outline tree built from the
// sorted path texts.

#include <QString>
#include <QVariantList>
#include <cstdint>
#include <vector>

namespace zentor {

namespace db {
class Database;
}

// The five tabs, in their order on the tab strip.
struct NavigatorTab {
    const char* caption;
    const char* key;
    const char* tooltip;
};
inline constexpr NavigatorTab kNavigatorTabs[5] = {
    {"&Scrip", "Scrip", "Scrip!"},
    {"&Index", "Index", "Index!"},
    {"&Favorites", "Favorites", "Favorites Scrip!"},
    {"&Sector", "Sector", "Sector!"},
    {"&Group", "Group", "Group!"},
};

// One statement with its bound values.
struct NavigatorQuery {
    QString sql;
    QVariantList params;
    bool valid = false;  // false for an unknown tab key
};

// The statement of a tab for a find text. The find text matches anywhere in the field, without
// regard to case, every character taken literally (a quote, "%" or "_" included).
NavigatorQuery NavigatorStatement(const QString& tabKey, const QString& findText);

// The fields of one record as the statements return them (null fields as empty texts).
struct NavigatorRecord {
    QString GroupName;
    QString ScripType;
    QString IndustryName;
    QString TradingSymbol;
    QString ScripName;
    QString Expiry;
    QString OptionType;
    QString StrikePrice;
    QString Key;  // the symbol number as text
};

// "L0: L1: S" of a record on a tab (see the rules of the level texts and the scrip text).
QString NavigatorPathText(const QString& tabKey, const NavigatorRecord& record);

// One staging row: path text and key.
struct NavigatorStagingRow {
    QString path;
    QString key;
};

// Runs the tab's statement on the master database into staging rows in query order. False when the
// statement failed (the caller leaves the navigator empty; nothing is reported).
bool NavigatorFill(db::Database& masterDb, const QString& tabKey, const QString& findText,
                   std::vector<NavigatorStagingRow>& rows);

enum class NavigatorRowKind { Level0, Level1, Scrip };

struct NavigatorRow {
    NavigatorRowKind kind = NavigatorRowKind::Scrip;
    QString text;    // column 0: node texts keep their colon
    QString symbol;  // column 1: the symbol number, empty on node rows
    bool expanded = true;
};

// The outline of the staging rows: sorted by path text (case-sensitive), walked until the first
// empty text; a level-0 node at each new first part, a level-1 node at each new second part, then
// the scrip row. Level-1 nodes start collapsed on the tabs Scrip, Sector and Group while the find
// text is empty, expanded otherwise.
std::vector<NavigatorRow> BuildNavigatorTree(std::vector<NavigatorStagingRow> staging, const QString& tabKey,
                                             const QString& findText);

// The symbol number a column-1 text holds: its leading number rounded to a whole number; 0 for an
// empty text or one beyond 32 bits.
std::int32_t NavigatorSymbolOf(const QString& text);

// The company name of a symbol number (the tooltip of the navigator's rows); empty when none.
QString NavigatorCompanyName(db::Database& masterDb, const QString& symbolText);

}  // namespace zentor
