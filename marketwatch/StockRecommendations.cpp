/*
 * Fills a watch-list group with the vendor's recommended scrips and answers three small lookups in
 * the master database. DownloadRecommend runs its stages in a fixed order: fetch the answer, parse
 * it, turn each name into a symbol number through the WatchListStore, then replace the group's
 * members in one call. A stage that yields nothing usable is logged and ends the run with false.
 * The parsed price only decides whether a row is usable; it is not stored.
 */
#include "marketwatch/StockRecommendations.h"

#include "base/BlockingFetch.h"
#include "base/EventLog.h"
#include "marketwatch/WatchListStore.h"
#include "platform/Basic.h"

#include <QSqlQuery>
#include <QUrl>

namespace zentor {

using basic::strictNumber;

namespace {

constexpr qsizetype kFieldsPerRow = 9;
constexpr qsizetype kScripNameField = 4;
constexpr qsizetype kPriceField = 5;
// An answer of this many characters or fewer is a failed download ("Failed", or "" on any failure).
constexpr qsizetype kShortestAnswer = 10;

struct SegmentKeys {
    QString exchange;
    QString industry;
};

// The master-data keys of a segment; none for a segment the vendor does not recommend.
std::optional<SegmentKeys> keysOf(const QString& segment) {
    // Any other segment yields no keys, so DownloadRecommend finds no scrip and reports the group
    // as not updated.
    if (segment == QLatin1String("EQUITY"))
        return SegmentKeys{QStringLiteral("NSE"), QStringLiteral("STOCK")};
    if (segment == QLatin1String("DERIVATIVES"))
        return SegmentKeys{QStringLiteral("NFO"), QStringLiteral("FUTURES")};
    return std::nullopt;
}

// A null QString would bind SQL NULL, which equals nothing.
QString nonNull(const QString& value) { return value.isNull() ? QStringLiteral("") : value; }

QString inBrackets(const QString& segment) { return QStringLiteral("...(") + segment + QLatin1Char(')'); }

}  // namespace

QString StockRecommendations::RequestUrl(const QString& segment) const {
    // Encoding keeps a "&" or "=" inside the segment or product id from being read as part of the
    // query's structure. The encoded bytes are plain ASCII, so fromLatin1 loses nothing.
    return s_.serverBaseUrl() + QStringLiteral("/api/at_StockRecommend.asp?Exch=") +
           QString::fromLatin1(QUrl::toPercentEncoding(segment)) + QStringLiteral("&pkey=") +
           QString::fromLatin1(QUrl::toPercentEncoding(s_.productId()));
}

std::vector<StockRecommendations::Recommendation> StockRecommendations::ParseAnswer(const QString& answer) {
    std::vector<Recommendation> rows;
    const QStringList records = answer.split(QLatin1Char('|'));
    // Every row ends with "|": the text after the last one is no row, whatever it holds.
    for (qsizetype i = 0; i + 1 < records.size(); ++i) {
        // Empty fields are kept by split, so they count towards the nine. From "a,b,c,d, ABC
        // ,101.5,g,h,i|" come ABC and 101.5; without the closing "|" the row would be ignored.
        const QStringList fields = records[i].split(QLatin1Char(','));
        if (fields.size() != kFieldsPerRow) continue;
        const std::optional<double> price = strictNumber(fields[kPriceField]);
        if (!price) continue;
        // Trimmed because the name is compared for equality in the symbol master, where a blank
        // around it would keep it from matching.
        rows.push_back({fields[kScripNameField].trimmed(), *price});
    }
    return rows;
}

bool StockRecommendations::DownloadRecommend(const QString& /*groupName*/, std::int32_t groupId,
                                             const QString& segment) {
    s_.eventLog.LogEvent(
        QStringLiteral("Request to download recommendations... (") + segment + QLatin1Char(')'), 0);
    const QString notUpdated = QStringLiteral("Stock recommendation is not updated") + inBrackets(segment);
    if (groupId < 1) {
        s_.eventLog.LogEvent(notUpdated, 0);
        return false;
    }

    const QString answer =
        s_.fetch.GetDownloadURL(RequestUrl(segment), QStringLiteral("Request StockRecommend..."));
    if (answer.size() <= kShortestAnswer) {
        s_.eventLog.LogEvent(QStringLiteral("Stock recommendations is not download") + inBrackets(segment),
                             0);
        return false;
    }

    // The whole answer is read and every scrip looked up before the group is touched.
    std::vector<std::int32_t> scripIds;
    if (const std::optional<SegmentKeys> keys = keysOf(segment)) {
        for (const Recommendation& row : ParseAnswer(answer)) {
            // An unknown name gives 0 and is dropped; the other rows still count.
            const std::int32_t scripId = s_.store.GetStockId(keys->exchange, keys->industry, row.ScripName);
            if (scripId > 0) scripIds.push_back(scripId);
        }
    }
    // An empty list must not reach ReplaceGroupScrips, which deletes the old members before it
    // adds new ones and would leave the group empty.
    const std::int32_t stored = scripIds.empty() ? 0 : s_.store.ReplaceGroupScrips(groupId, scripIds);
    if (stored <= 0) {
        // Negative means the database refused, and lastError() holds the reason; 0 means no name
        // was found, which has no error text.
        if (stored < 0) s_.eventLog.LogEvent(s_.store.lastError(), 0);
        s_.eventLog.LogEvent(notUpdated, 0);
        return false;
    }
    s_.eventLog.LogEvent(QString::number(stored) +
                             QStringLiteral("  recommendations stock download successfully") +
                             inBrackets(segment),
                         0);
    return true;
}

double StockRecommendations::GetRecommendationPrice(const QString& exchange, const QString& scripName) {
    db::Database& database = s_.store.MasterDB();
    QSqlQuery query =
        database.run(QStringLiteral("SELECT LastPrice FROM FILTER_STOCKS WHERE "
                                    "FilterType = 'STOCK RECOMMENDATION' AND Exchange = ? AND ScripName = ?"),
                     {nonNull(exchange), nonNull(scripName)});
    // Only a failed statement is logged; a scrip without a row falls through to 0 below.
    if (!query.isActive()) {
        s_.eventLog.LogEvent(database.lastError() + QStringLiteral(", ErrNo: ") +
                                 QString::number(WatchListStore::kErrDatabase),
                             0);
        return 0;
    }
    return query.next() ? query.value(0).toDouble() : 0;
}

std::int32_t StockRecommendations::GetScripIdByName(const QString& scripName) {
    const QVariant id = s_.store.MasterDB().scalar(
        QStringLiteral("SELECT ID FROM Stock_Name WHERE ScripName = ?"), {nonNull(scripName)});
    return id.isValid() ? id.toInt() : 0;
}

QString StockRecommendations::GetScripNameById(std::int32_t symbolNumber) {
    const QVariant name = s_.store.MasterDB().scalar(
        QStringLiteral("SELECT ScripName FROM Stock_Name WHERE ID = ?"), {symbolNumber});
    return name.isValid() ? name.toString() : QString();
}

}  // namespace zentor
