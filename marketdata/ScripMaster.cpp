#include "marketdata/ScripMaster.h"

#include "account/BlockingFetch.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "platform/db/Database.h"
#include "shell/base/EventLog.h"

#include <QStringList>
#include <QUrl>
#include <algorithm>
#include <optional>

namespace zentor {

namespace {

constexpr int kFieldCount = 20;
constexpr qsizetype kShortestAnswer = 6;
constexpr std::uint32_t kBlack = 0;

// The leading number of the field, rounded half to even; nothing when it does not fit 32 bits.
std::optional<std::int32_t> wholeField(const QString& field) {
    try {
        return basic::toInt32(basic::leadingNumber(field));
    } catch (const BasicError&) {
        return std::nullopt;
    }
}

std::optional<ScripMasterRow> parseRecord(const QStringList& raw) {
    QStringList f;
    f.reserve(raw.size());
    for (const QString& field : raw) f.append(field.trimmed());
    if (!basic::strictNumber(f[0])) return std::nullopt;

    const auto id = wholeField(f[0]);
    const auto lotSize = wholeField(f[15]);
    const auto lotMultiplier = wholeField(f[16]);
    const auto token = wholeField(f[17]);
    const auto pairId = wholeField(f[18]);
    if (!id || !lotSize || !lotMultiplier || !token || !pairId) return std::nullopt;

    ScripMasterRow row;
    row.ID = *id;
    row.ScripType = f[1];
    row.ScripName = f[2];
    row.MySymbol = f[3];
    row.CompanyName = f[4];
    row.IndustryName = f[5];
    row.Exchange = f[6];
    row.InstrumentType = f[7];
    row.OptionType = f[8];
    row.StrikePrice = f[9];
    row.TradingSymbol = f[10];
    row.TradingSymbolApi = f[11];
    row.ScripExte = f[12];
    row.Expiry = f[13];
    row.ExpiryDate = f[14];
    row.LotSize = *lotSize;
    row.LotMultiplier = *lotMultiplier;
    row.Token = *token;
    row.PairID = *pairId;
    row.Status = f[19];
    return row;
}

const QString kInsert = QStringLiteral(
    "INSERT INTO Stock_Name (ID, ScripType, ScripName, MySymbol, CompanyName, IndustryName, Exchange, "
    "InstrumentType, OptionType, StrikePrice, TradingSymbol, TradingSymbolApi, ScripExte, Expiry, "
    "ExpiryDate, LotSize, LotMultiplier, Token, PairID, Status) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

QVariantList insertValues(const ScripMasterRow& r) {
    return {r.ID,        r.ScripType,      r.ScripName,  r.MySymbol,    r.CompanyName,   r.IndustryName,
            r.Exchange,  r.InstrumentType, r.OptionType, r.StrikePrice, r.TradingSymbol, r.TradingSymbolApi,
            r.ScripExte, r.Expiry,         r.ExpiryDate, r.LotSize,     r.LotMultiplier, r.Token,
            r.PairID,    r.Status};
}

// Replaces the rows of Stock_Name inside one transaction; the number of rows stored, or nothing
// when the rewrite failed and was rolled back (the table then keeps its rows).
std::optional<int> replaceStockName(db::Database& database, const std::vector<ScripMasterRow>& rows) {
    db::Transaction transaction(database);
    if (!transaction.started()) return std::nullopt;
    if (!database.exec(QStringLiteral("DELETE FROM Stock_Name"))) return std::nullopt;
    int stored = 0;
    // A row the table refuses (a repeated ID, say) is left out and not counted.
    for (const ScripMasterRow& row : rows) {
        if (database.exec(kInsert, insertValues(row))) ++stored;
    }
    if (stored == 0) return std::nullopt;
    if (!transaction.commit()) return std::nullopt;
    return stored;
}

}  // namespace

ScripMasterAnswer ParseScripMasterAnswer(const QString& answer) {
    ScripMasterAnswer result;
    const QStringList records = answer.split(QLatin1Char('|'));
    // The part after the last "|" is not a finished record.
    for (qsizetype i = 0; i + 1 < records.size(); ++i) {
        const QStringList fields = records[i].split(QLatin1Char(','));
        if (fields.size() == kFieldCount) {
            if (auto row = parseRecord(fields)) result.rows.push_back(std::move(*row));
        } else if (fields.size() > kFieldCount) {
            result.newerFormatSeen = true;
        }
    }
    return result;
}

QString ScripMasterUrl(const QString& serverBaseUrl, const QString& productId) {
    return serverBaseUrl % QStringLiteral("/api/at_ScripMaster_v1.asp?Exchange=ALL&pkey=") %
           QString::fromLatin1(QUrl::toPercentEncoding(productId));
}

namespace Main {

bool VerifyScripMaster(EventLog& eventLog) {
    eventLog.LogEvent(QStringLiteral("Request to verify scrip master."), kBlack);
    return true;
}

bool DownloadScripMaster(ScripMasterLinks& links, const QString& serverBaseUrl, const QString& productId) {
    links.eventLog.LogEvent(QStringLiteral("Request to download scrip master."), kBlack);
    const QString answer = links.fetch.GetDownloadURL(ScripMasterUrl(serverBaseUrl, productId),
                                                      QStringLiteral("Synchronize stock master..."));
    if (answer.size() < kShortestAnswer) {
        links.eventLog.LogEvent(QStringLiteral("Failed to download Scrip master."), kBlack);
        return false;
    }

    const ScripMasterAnswer parsed = ParseScripMasterAnswer(answer);
    // Symbol numbers are the IDs, so the load needs them to run 1..N among the loaded rows; an
    // answer that would break that keeps the master the program has.
    std::vector<std::int32_t> ids;
    for (const ScripMasterRow& row : parsed.rows)
        if (!row.ScripType.isEmpty()) ids.push_back(row.ID);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());  // a repeated ID is stored once
    // Sorted and distinct: they run 1..N exactly when the first is 1 and the last is N.
    const bool idsRun =
        ids.empty() || (ids.front() == 1 && ids.back() == static_cast<std::int32_t>(ids.size()));
    bool replaced = false;
    if (parsed.rows.empty()) {
        links.eventLog.LogEvent(QStringLiteral("Scrip master not updated: the answer held no valid record."),
                                kBlack);
    } else if (!idsRun) {
        links.eventLog.LogEvent(
            QStringLiteral("Scrip master not updated: the IDs of the answer do not run 1 to N."), kBlack);
    } else if (const auto stored = replaceStockName(links.masterDb, parsed.rows)) {
        links.eventLog.LogEvent(
            QStringLiteral("Scrip master updated successfully. (") % QString::number(*stored) % u')', kBlack);
        replaced = true;
    } else {
        links.eventLog.LogEvent(QStringLiteral("Scrip master not updated: ") % links.masterDb.lastError(),
                                kBlack);
    }

    // Shown after the table is settled, so no transaction stays open under a modal window.
    if (parsed.newerFormatSeen) {
        links.eventLog.LogEvent(
            QStringLiteral("Error and failure resolution (EFR) or New update available..."), kBlack);
        if (links.showNewVersionWindow) links.showNewVersionWindow();
    }
    return replaced;
}

}  // namespace Main

}  // namespace zentor
