#pragma once

// The vendor's stock recommendations for a market segment, downloaded into a watch-list group, and
// the market watch's three scrip lookups into the master database.
//
// The answer is rows ended by "|", each of 9 fields separated by ","; the text after the last "|"
// is no row. A row counts when it has exactly 9 fields, its sixth field is a number and its fifth
// field (trimmed) names a scrip of the segment in the symbol master. The answer is read in full
// before the group is touched: a failed download or an answer without a usable row leaves the
// group as it was, and the new rows replace the old ones in one transaction.

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace zentor {

class BlockingFetch;
class EventLog;
class WatchListStore;

class StockRecommendations {
public:
    struct Services {
        WatchListStore& store;
        BlockingFetch& fetch;  // FrmDownloadManager.GetDownloadURL: "" on any failure, bounded wait
        EventLog& eventLog;
        std::function<QString()> serverBaseUrl;  // ServerBaseUrl, no trailing "/"
        std::function<QString()> productId;      // ProductId, sent as "pkey"
    };

    // One usable row of an answer.
    struct Recommendation {
        QString ScripName;  // field 4, trimmed
        double Price = 0;   // field 5
    };

    explicit StockRecommendations(Services services) : s_(std::move(services)) {}

    // The request URL for a segment ("EQUITY" or "DERIVATIVES"); the segment and the product id
    // are percent-encoded.
    QString RequestUrl(const QString& segment) const;

    // The usable rows of an answer, in order.
    static std::vector<Recommendation> ParseAnswer(const QString& answer);

    // FrmMarketWatch.DownloadRecommend: fills the group with the recommended symbols of the
    // segment. True when at least one row was stored. The group name is not needed (the rows go to
    // the group id). A group id below 1 is refused: group 0 holds the favourites when the group
    // "FAVORITES" is missing, and they must not be wiped.
    bool DownloadRecommend(const QString& groupName, std::int32_t groupId, const QString& segment);

    // FrmMarketWatch.GetRecommendationPrice: "LastPrice" of the scrip's "STOCK RECOMMENDATION" row
    // in FILTER_STOCKS; 0 when none. A failure writes its text and ", ErrNo: " + number to the
    // event log.
    double GetRecommendationPrice(const QString& exchange, const QString& scripName);
    // FrmMarketWatch.GetScripIdByName: the first symbol of that scrip name; 0 when none or on a
    // failure.
    std::int32_t GetScripIdByName(const QString& scripName);
    // FrmMarketWatch.GetScripNameById: the scrip name of a symbol; "" when none or on a failure.
    QString GetScripNameById(std::int32_t symbolNumber);

private:
    Services s_;
};

}  // namespace zentor
