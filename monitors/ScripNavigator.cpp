/*
 * Turns a tab key and a find text into a SELECT on the master database, flattens each record into
 * a path text, and grows a three-level outline from the sorted paths. NavigatorFill takes its SQL
 * from NavigatorStatement and its paths from NavigatorPathText; BuildNavigatorTree then works on
 * those staging rows alone, without the database. The path text is all that carries the levels
 * between the two halves, so the colons written by one and the splitting done by the other must
 * change together.
 */
#include "monitors/ScripNavigator.h"

#include "marketwatch/WatchListStore.h"
#include "platform/Basic.h"
#include "platform/db/Database.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>

namespace zentor {

namespace {

// A scrip that belongs to several groups comes back once per group. The trailing space matters,
// because the WHERE clause is appended directly.
const QString kJoined = QStringLiteral(
    "SELECT Group_Symbol.ScripID, Group_Master.GroupName, Stock_Name.ScripType, Stock_Name.TradingSymbol, "
    "Stock_Name.IndustryName, Stock_Name.ScripName, Stock_Name.Expiry, Stock_Name.OptionType, "
    "Stock_Name.StrikePrice "
    "FROM (Group_Master INNER JOIN Group_Symbol ON Group_Master.GroupID = Group_Symbol.GroupID) "
    "INNER JOIN Stock_Name ON Group_Symbol.ScripID = Stock_Name.Id ");

const QString kStockColumns = QStringLiteral(
    "SELECT Id, ScripType, IndustryName, TradingSymbol, ScripName, Expiry, OptionType, StrikePrice FROM Stock_Name ");

// "contains", every character of the find text literal: "\" escapes the pattern characters.
QString containsPattern(const QString& find) {
    // "5%_A" becomes "%5\%\_A%", so only the outer two signs act as wildcards. An empty find text
    // gives "%%", which matches every field that is not null.
    QString escaped;
    escaped.reserve(find.size() + 2);
    for (const QChar c : find) {
        if (c == u'\\' || c == u'%' || c == u'_') escaped += u'\\';
        escaped += c;
    }
    return u'%' + escaped + u'%';
}

// The escape character named here must stay the one containsPattern inserts. The single
// placeholder takes the one entry of params.
const QString kLike = QStringLiteral(" LIKE ? ESCAPE '\\' ");

QString text(const QVariant& v) {
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::Double) return basic::numberToText(v.toDouble());
    return v.toString();
}

}  // namespace

NavigatorQuery NavigatorStatement(const QString& tabKey, const QString& findText) {
    // The filter goes into the SQL as a condition of its own; the parentheses around it below keep
    // an OR inside it from bypassing the status and name tests.
    const QString filter = WatchListStore::GetSegmentFilter();
    NavigatorQuery q;
    q.params = {containsPattern(findText)};
    q.valid = true;
    if (tabKey == QLatin1String("Scrip")) {
        q.sql = kStockColumns + QStringLiteral("WHERE (") + filter + QStringLiteral(") AND Status='A' AND TradingSymbol") +
                kLike + QStringLiteral("ORDER BY ScripType");
    } else if (tabKey == QLatin1String("Index")) {
        q.sql = kStockColumns + QStringLiteral("WHERE (") + filter +
                QStringLiteral(") AND Status = 'A' AND IndustryName = 'INDEX' AND ScripName") + kLike +
                QStringLiteral("ORDER BY ScripName");
    } else if (tabKey == QLatin1String("Favorites")) {
        q.sql = kJoined + QStringLiteral("WHERE Group_Master.GroupName = 'FAVORITES' AND (") + filter +
                QStringLiteral(") AND Status = 'A' AND ScripName") + kLike + QStringLiteral("ORDER BY ScripType");
    } else if (tabKey == QLatin1String("Sector")) {
        q.sql = kStockColumns + QStringLiteral("WHERE (") + filter + QStringLiteral(") AND Status = 'A' AND ScripName") +
                kLike + QStringLiteral("ORDER BY ScripType");
    } else if (tabKey == QLatin1String("Group")) {
        q.sql = kJoined + QStringLiteral("WHERE (") + filter + QStringLiteral(") AND Status = 'A' AND ScripName") + kLike +
                QStringLiteral("ORDER BY ScripType");
    } else {
        q.valid = false;
        q.params.clear();
    }
    return q;
}

QString NavigatorPathText(const QString& tabKey, const NavigatorRecord& r) {
    QString l0 = r.ScripType;
    QString l1 = r.IndustryName;
    if (tabKey == QLatin1String("Favorites")) {
        l0 = r.GroupName;
    } else if (tabKey == QLatin1String("Group")) {
        l0 = QStringLiteral("GROUP NAMES");
        l1 = r.GroupName;
    }
    QString s;
    // The DERIVATIVES test covers FUTURES and INDEX only, while COMMODITY counts as a future under
    // any ScripType. An INDEX record outside DERIVATIVES therefore falls through to its plain
    // TradingSymbol.
    const bool futures = (r.ScripType == QLatin1String("DERIVATIVES") &&
                          (r.IndustryName == QLatin1String("FUTURES") || r.IndustryName == QLatin1String("INDEX"))) ||
                         r.IndustryName == QLatin1String("COMMODITY");
    if (futures)
        s = r.ScripName + u' ' + r.Expiry + QStringLiteral(" FUT");
    else if (r.IndustryName == QLatin1String("OPTIONS"))
        s = r.ScripName + u' ' + r.Expiry + u' ' + r.StrikePrice + u' ' + r.OptionType;
    else
        s = r.TradingSymbol;
    return l0 + QStringLiteral(": ") + l1 + QStringLiteral(": ") + s;
}

bool NavigatorFill(db::Database& masterDb, const QString& tabKey, const QString& findText,
                   std::vector<NavigatorStagingRow>& rows) {
    // Cleared before anything can fail, so a false return never leaves rows of an earlier tab.
    rows.clear();
    const NavigatorQuery q = NavigatorStatement(tabKey, findText);
    if (!q.valid) return false;
    QSqlQuery query = masterDb.run(q.sql, q.params);
    if (!query.isActive()) return false;
    const QSqlRecord rec = query.record();
    const auto col = [&rec](const char* name) { return rec.indexOf(QString::fromLatin1(name)); };
    // The joined statement names its key ScripID and the plain one Id; the column present decides
    // which is read.
    const bool joined = col("ScripID") >= 0;
    const int key = joined ? col("ScripID") : col("Id");
    const int group = col("GroupName");
    const int type = col("ScripType"), industry = col("IndustryName"), trading = col("TradingSymbol"),
              name = col("ScripName"), expiry = col("Expiry"), option = col("OptionType"), strike = col("StrikePrice");
    // A column the statement lacks has index -1 and reads as empty, as GroupName does on the
    // Scrip, Index and Sector tabs.
    const auto at = [&query](int i) { return i >= 0 ? text(query.value(i)) : QString(); };
    while (query.next()) {
        NavigatorRecord r;
        r.GroupName = at(group);
        r.ScripType = at(type);
        r.IndustryName = at(industry);
        r.TradingSymbol = at(trading);
        r.ScripName = at(name);
        r.Expiry = at(expiry);
        r.OptionType = at(option);
        r.StrikePrice = at(strike);
        r.Key = at(key);
        rows.push_back({NavigatorPathText(tabKey, r), r.Key});
    }
    return true;
}

std::vector<NavigatorRow> BuildNavigatorTree(std::vector<NavigatorStagingRow> staging, const QString& tabKey,
                                             const QString& findText) {
    // Nodes open only when a part differs from the row before, so equal parts must be adjacent or
    // a node would appear twice. The stable sort keeps equal paths in query order.
    std::stable_sort(staging.begin(), staging.end(),
                     [](const NavigatorStagingRow& a, const NavigatorStagingRow& b) { return a.path < b.path; });
    const bool collapsed = findText.isEmpty() && (tabKey == QLatin1String("Scrip") ||
                                                  tabKey == QLatin1String("Sector") || tabKey == QLatin1String("Group"));
    std::vector<NavigatorRow> tree;
    tree.reserve(staging.size() + staging.size() / 4 + 2);
    QString last0;
    QString last1;
    bool any0 = false;
    bool any1 = false;
    for (const NavigatorStagingRow& row : staging) {
        // NavigatorPathText always writes its separators, so its paths are never empty. An empty
        // path would sort first and end the walk at once.
        if (row.path.isEmpty()) break;
        // "EQUITY: BANKS: ABC" yields the node texts "EQUITY:" and "BANKS:" and the scrip "ABC".
        // Colons after the second stay in the scrip text.
        const qsizetype c0 = row.path.indexOf(u':');
        const QString l0 = (c0 < 0 ? row.path : row.path.left(c0 + 1)).trimmed();
        if (!any0 || l0 != last0) {
            tree.push_back({NavigatorRowKind::Level0, l0, {}, true});
            last0 = l0;
            any0 = true;
            // Forces a new level-1 node even when the next second part equals the last one under
            // the previous level-0 node.
            any1 = false;
        }
        const QString rest = c0 < 0 ? QString() : row.path.mid(c0 + 1).trimmed();
        const qsizetype c1 = rest.indexOf(u':');
        const QString l1 = (c1 < 0 ? rest : rest.left(c1 + 1)).trimmed();
        if (!any1 || l1 != last1) {
            tree.push_back({NavigatorRowKind::Level1, l1, {}, !collapsed});
            last1 = l1;
            any1 = true;
        }
        tree.push_back({NavigatorRowKind::Scrip, c1 < 0 ? QString() : rest.mid(c1 + 1).trimmed(), row.key, true});
    }
    return tree;
}

std::int32_t NavigatorSymbolOf(const QString& text) {
    const double v = basic::leadingNumber(text);
    // NaN would pass both range comparisons below and reach the cast, so it is stopped here. The
    // range is tested after rounding: 2147483647.4 still fits, while 2147483647.5 rounds to the
    // even 2147483648 and gives 0.
    if (!std::isfinite(v)) return 0;
    const double r = basic::roundHalfEven(v);
    if (r < -2147483648.0 || r > 2147483647.0) return 0;
    return static_cast<std::int32_t>(r);
}

QString NavigatorCompanyName(db::Database& masterDb, const QString& symbolText) {
    const std::optional<std::int32_t> id = basic::strictWholeNumber(symbolText.trimmed());
    if (!id) return {};
    const QVariant v = masterDb.scalar(QStringLiteral("SELECT CompanyName FROM Stock_Name WHERE Id = ?"), {*id});
    return v.isValid() ? v.toString() : QString();
}

}  // namespace zentor
