#include "marketdata/ScripMaster.h"

#include "marketdata/MdlStockQuote.h"

#include "account/BlockingFetch.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "platform/db/Database.h"
#include "shell/base/EventLog.h"

#include <QSqlQuery>
#include <QStringList>
#include <QStringView>
#include <QUrl>
#include <array>
#include <optional>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zentor {

namespace {

constexpr int kFieldCount = 20;
constexpr qsizetype kShortestAnswer = 6;
constexpr std::uint32_t kBlack = 0;

// The leading number of the field, rounded half to even; nothing when it does not fit 32 bits.
std::optional<std::int32_t> wholeField(const QString& field) {
    try {
        return basic::toInt32(basic::checkedLeadingNumber(field));
    } catch (const BasicError&) {
        return std::nullopt;
    }
}

// The fields of one record, in place in the answer.
using RecordFields = std::array<QStringView, kFieldCount>;

std::optional<ScripMasterRow> parseRecord(const RecordFields& raw) {
    std::array<QString, kFieldCount> f;
    for (std::size_t i = 0; i < raw.size(); ++i) f[i] = raw[i].trimmed().toString();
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

// The rewrite of Stock_Name: the number of rows stored, or why the table keeps its rows.
struct Rewrite {
    int stored = 0;
    QString refusal;  // empty when the new rows were committed
};

// Replaces the rows of Stock_Name inside one transaction. The new table is committed only when the
// symbol master load would take it: the load reads the typed rows by ID (rows without a scrip
// type are stored but not loaded, and may hold an ID a typed row needs), so the table as stored is
// what is checked, not the answer.
Rewrite replaceStockName(db::Database& database, const std::vector<ScripMasterRow>& rows) {
    Rewrite result;
    const auto refuse = [&](const QString& why) {
        result.refusal = why.isEmpty() ? QStringLiteral("the master database refused the rewrite") : why;
        return result;
    };
    db::Transaction transaction(database);
    if (!transaction.started() || !database.exec(QStringLiteral("DELETE FROM Stock_Name")))
        return refuse(database.lastError());
    // A row the table refuses (a repeated ID, say) is left out and not counted.
    // One statement prepared for every row: a master of the exchanges' size has over 100,000.
    std::optional<QSqlQuery> insert = database.prepare(kInsert);
    if (!insert) return refuse(database.lastError());
    for (const ScripMasterRow& row : rows) {
        if (database.execPrepared(*insert, insertValues(row))) ++result.stored;
    }
    if (result.stored == 0) return refuse(database.lastError());
    if (const QString why = MdlStockQuote::SymbolMasterRefusal(database); !why.isEmpty()) return refuse(why);
    if (!transaction.commit()) return refuse(database.lastError());
    return result;
}

// Gives the pages of freed memory back to the system (glibc keeps them otherwise).
void releaseFreedMemory() {
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

}  // namespace

ScripMasterAnswer ParseScripMasterAnswer(const QString& answer) {
    ScripMasterAnswer result;
    const QStringView text(answer);
    result.rows.reserve(static_cast<std::size_t>(text.count(u'|')));
    // Records are cut where they lie, without a list of copies: the answer of a full-size master
    // holds over 100,000 records. The part after the last "|" is not a finished record.
    for (qsizetype start = 0, bar = text.indexOf(u'|'); bar >= 0; start = bar + 1, bar = text.indexOf(u'|', start)) {
        const QStringView record = text.sliced(start, bar - start);
        RecordFields fields;
        std::size_t count = 0;
        qsizetype fieldStart = 0;
        for (qsizetype comma = record.indexOf(u','); comma >= 0; comma = record.indexOf(u',', fieldStart)) {
            if (count < fields.size()) fields[count] = record.sliced(fieldStart, comma - fieldStart);
            ++count;
            fieldStart = comma + 1;
        }
        if (count < fields.size()) fields[count] = record.sliced(fieldStart);
        ++count;
        if (count == fields.size()) {
            if (auto row = parseRecord(fields)) result.rows.push_back(std::move(*row));
        } else if (count > fields.size()) {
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
    bool replaced = false;
    bool newerFormatSeen = false;
    {
        QString answer = links.fetch.GetDownloadURL(ScripMasterUrl(serverBaseUrl, productId),
                                                    QStringLiteral("Synchronize stock master..."));
        if (answer.size() < kShortestAnswer) {
            links.eventLog.LogEvent(QStringLiteral("Failed to download Scrip master."), kBlack);
            return false;
        }

        const ScripMasterAnswer parsed = ParseScripMasterAnswer(answer);
        answer = QString();
        newerFormatSeen = parsed.newerFormatSeen;
        // Symbol numbers are the IDs, so an answer the symbol master load would refuse keeps the master
        // the program has.
        if (parsed.rows.empty()) {
            links.eventLog.LogEvent(QStringLiteral("Scrip master not updated: the answer held no valid record."),
                                    kBlack);
        } else if (const Rewrite rewrite = replaceStockName(links.masterDb, parsed.rows);
                   rewrite.refusal.isEmpty()) {
            links.eventLog.LogEvent(
                QStringLiteral("Scrip master updated successfully. (") % QString::number(rewrite.stored) % u')',
                kBlack);
            replaced = true;
        } else {
            links.eventLog.LogEvent(QStringLiteral("Scrip master not updated: ") % rewrite.refusal, kBlack);
        }
    }
    // The answer and its records of a full-size master (some 150 MB while they live) are gone now:
    // the heap gives the pages back instead of keeping them for the rest of the run.
    releaseFreedMemory();

    // Shown after the table is settled, so no transaction stays open under a modal window.
    if (newerFormatSeen) {
        links.eventLog.LogEvent(
            QStringLiteral("Error and failure resolution (EFR) or New update available..."), kBlack);
        if (links.showNewVersionWindow) links.showNewVersionWindow();
    }
    return replaced;
}

}  // namespace Main

}  // namespace zentor
