#include "marketdata/ScripMaster.h"

#include "marketdata/MdlStockQuote.h"

#include "account/BlockingFetch.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "platform/db/Database.h"
#include "shell/base/EventLog.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QStringList>
#include <QStringView>
#include <QUrl>
#include <algorithm>
#include <array>
#include <optional>
#include <unordered_map>

#include <sqlite3.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zentor {

namespace {

constexpr int kFieldCount = 20;
constexpr qsizetype kShortestAnswer = 6;
constexpr std::uint32_t kBlack = 0;

// The answer is read as Latin-1 (as every answer of the vendor's server is), one character a byte,
// so the reading works on the bytes and makes texts only of the fields it keeps.
using Field = QByteArrayView;

// The blanks a Latin-1 text trims: the ASCII white space, NEL and the no-break space.
bool blank(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u == ' ' || (u >= '\t' && u <= '\r') || u == 0x85 || u == 0xA0;
}

Field trimmedField(Field field) {
    qsizetype begin = 0;
    qsizetype end = field.size();
    while (begin < end && blank(field[begin])) ++begin;
    while (end > begin && blank(field[end - 1])) --end;
    return field.sliced(begin, end - begin);
}

// The field when it is up to nine plain digits (nearly every whole-number field is).
std::optional<std::int32_t> plainDigits(Field field) {
    if (field.isEmpty() || field.size() > 9) return std::nullopt;
    std::int32_t value = 0;
    for (const char c : field) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::int32_t>(c - '0');
    }
    return value;
}

// The leading number of the field, rounded half to even; nothing when it does not fit 32 bits.
std::optional<std::int32_t> wholeField(Field field) {
    if (const auto digits = plainDigits(field)) return digits;
    try {
        return basic::toInt32(basic::checkedLeadingNumber(QString::fromLatin1(field)));
    } catch (const BasicError&) {
        return std::nullopt;
    }
}

bool numericId(Field field) {
    return plainDigits(field).has_value() || basic::strictNumber(QString::fromLatin1(field)).has_value();
}

struct FieldHash {
    std::size_t operator()(Field text) const noexcept { return qHash(text); }
};

// One copy of each text that repeats across contracts (exchanges, instrument types, expiries,
// strikes, underlying names): the answer of a full-size master holds over 100,000 records, and
// a fresh string for each of their fields cost more than the rest of the reading.
class TextPool {
public:
    QString get(Field text) {
        const auto known = texts_.find(text);
        if (known != texts_.end()) return known->second;
        QString copy = QString::fromLatin1(text);
        // The key looks into the answer's bytes, which outlive the pool.
        texts_.emplace(text, copy);
        return copy;
    }

private:
    std::unordered_map<Field, QString, FieldHash> texts_;
};

// The fields of one record, in place in the answer.
using RecordFields = std::array<Field, kFieldCount>;

std::optional<ScripMasterRow> parseRecord(RecordFields f, TextPool& pool) {
    for (Field& field : f) field = trimmedField(field);
    if (!numericId(f[0])) return std::nullopt;

    const auto id = wholeField(f[0]);
    const auto lotSize = wholeField(f[15]);
    const auto lotMultiplier = wholeField(f[16]);
    const auto token = wholeField(f[17]);
    const auto pairId = wholeField(f[18]);
    if (!id || !lotSize || !lotMultiplier || !token || !pairId) return std::nullopt;

    ScripMasterRow row;
    row.ID = *id;
    row.ScripType = pool.get(f[1]);
    row.ScripName = pool.get(f[2]);
    row.CompanyName = pool.get(f[4]);
    row.IndustryName = pool.get(f[5]);
    row.Exchange = pool.get(f[6]);
    row.InstrumentType = pool.get(f[7]);
    row.OptionType = pool.get(f[8]);
    row.StrikePrice = pool.get(f[9]);
    // The contract's own symbols: the broker's and the vendor's are mostly the exchange's.
    row.TradingSymbol = QString::fromLatin1(f[10]);
    row.TradingSymbolApi = f[11] == f[10] ? row.TradingSymbol : QString::fromLatin1(f[11]);
    row.MySymbol = f[3] == f[10] ? row.TradingSymbol : QString::fromLatin1(f[3]);
    row.ScripExte = pool.get(f[12]);
    row.Expiry = pool.get(f[13]);
    row.ExpiryDate = pool.get(f[14]);
    row.LotSize = *lotSize;
    row.LotMultiplier = *lotMultiplier;
    row.Token = *token;
    row.PairID = *pairId;
    row.Status = pool.get(f[19]);
    return row;
}

const char kInsert[] =
    "INSERT INTO Stock_Name (ID, ScripType, ScripName, MySymbol, CompanyName, IndustryName, Exchange, "
    "InstrumentType, OptionType, StrikePrice, TradingSymbol, TradingSymbolApi, ScripExte, Expiry, "
    "ExpiryDate, LotSize, LotMultiplier, Token, PairID, Status) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// The digest of the answer Stock_Name was last written from. The triggers drop it whenever
// anything else changes the table, so a stored digest always describes the rows as they stand.
const char* const kAnswerTable[] = {
    "CREATE TABLE IF NOT EXISTS Scrip_Master_Answer (Digest TEXT NOT NULL, Stored INTEGER NOT NULL)",
};
const char* const kAnswerTriggers[] = {
    "CREATE TRIGGER Stock_Name_Changed_Insert AFTER INSERT ON Stock_Name "
    "BEGIN DELETE FROM Scrip_Master_Answer; END",
    "CREATE TRIGGER Stock_Name_Changed_Update AFTER UPDATE ON Stock_Name "
    "BEGIN DELETE FROM Scrip_Master_Answer; END",
    "CREATE TRIGGER Stock_Name_Changed_Delete AFTER DELETE ON Stock_Name "
    "BEGIN DELETE FROM Scrip_Master_Answer; END",
};
const char* const kDropAnswerTriggers[] = {
    "DROP TRIGGER IF EXISTS Stock_Name_Changed_Insert",
    "DROP TRIGGER IF EXISTS Stock_Name_Changed_Update",
    "DROP TRIGGER IF EXISTS Stock_Name_Changed_Delete",
};

// Raised when the reading rules change, so a table written under other rules is written again.
constexpr int kReadingRules = 2;

// Tells one answer from another: its length and two 64-bit hashes of its bytes. A false "equal"
// needs both to collide; a hash that differs on another build only costs one rewrite.
QString answerDigest(QByteArrayView answer) {
    return QStringLiteral("%1:%2:%3:%4")
        .arg(kReadingRules)
        .arg(answer.size())
        .arg(static_cast<qulonglong>(qHash(answer, std::size_t{0x9E3779B97F4A7C15ull})), 16, 16, QLatin1Char('0'))
        .arg(static_cast<qulonglong>(qHash(answer, std::size_t{0xC2B2AE3D27D4EB4Full})), 16, 16, QLatin1Char('0'));
}

// The SQLite connection under the database's QtSql connection, for the bulk work where a variant per
// value costs more than the work itself; null when there is none. Its statements share the
// database's transactions.
sqlite3* connectionOf(db::Database& database) {
    const std::optional<QSqlQuery> probe = database.prepare(QStringLiteral("SELECT 1"));
    if (!probe || probe->driver() == nullptr) return nullptr;
    const QVariant handle = probe->driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

// A statement on the connection itself: bound without a variant per value.
class NativeStatement {
public:
    NativeStatement(sqlite3* connection, const char* sql) : connection_(connection) {
        if (connection_ != nullptr && sqlite3_prepare_v2(connection_, sql, -1, &statement_, nullptr) != SQLITE_OK)
            statement_ = nullptr;
    }
    ~NativeStatement() { sqlite3_finalize(statement_); }
    NativeStatement(const NativeStatement&) = delete;
    NativeStatement& operator=(const NativeStatement&) = delete;

    bool ready() const { return statement_ != nullptr; }
    sqlite3_stmt* get() const { return statement_; }
    // The text stays the caller's until the statement has run.
    void bind(int column, const QString& text) {
        sqlite3_bind_text16(statement_, column, text.utf16(), static_cast<int>(text.size() * 2), SQLITE_STATIC);
    }
    void bind(int column, std::int64_t value) { sqlite3_bind_int64(statement_, column, value); }
    // Runs the statement once; SQLITE_DONE or SQLITE_ROW on success.
    int step() {
        const int result = sqlite3_step(statement_);
        sqlite3_reset(statement_);
        return result;
    }
    QString error() const { return QString::fromUtf8(sqlite3_errmsg(connection_)); }

private:
    sqlite3* connection_;
    sqlite3_stmt* statement_ = nullptr;
};

bool runNative(sqlite3* connection, const char* sql, QString& error) {
    NativeStatement statement(connection, sql);
    if (!statement.ready()) {
        error = QString::fromUtf8(sqlite3_errmsg(connection));
        return false;
    }
    const int result = statement.step();
    if (result != SQLITE_DONE && result != SQLITE_ROW) {
        error = statement.error();
        return false;
    }
    return true;
}

// The rows the table keeps of an answer, in ID order: its primary key refuses a repeated ID, so
// the first record of each ID.
std::vector<ScripMasterRow*> rowsTheTableKeeps(decltype(ScripMasterAnswer::rows)& rows) {
    std::vector<ScripMasterRow*> kept;
    kept.reserve(rows.size());
    for (ScripMasterRow& row : rows) kept.push_back(&row);
    std::stable_sort(kept.begin(), kept.end(), [](const ScripMasterRow* a, const ScripMasterRow* b) { return a->ID < b->ID; });
    kept.erase(std::unique(kept.begin(), kept.end(),
                           [](const ScripMasterRow* a, const ScripMasterRow* b) { return a->ID == b->ID; }),
               kept.end());
    return kept;
}

// What the symbol master load would read of the table holding these rows (the typed rows in ID
// order, symbol n with ID n), or why it would refuse it. Rows without a scrip type are stored but
// not loaded, and may hold an ID a typed row needs.
struct LoadCheck {
    std::vector<ScripMasterRow*> symbols;
    QString refusal;
};

LoadCheck checkLoad(const std::vector<ScripMasterRow*>& kept) {
    LoadCheck check;
    check.symbols.reserve(kept.size());
    for (ScripMasterRow* row : kept) {
        if (row->ScripType.isEmpty()) continue;
        const auto expected = static_cast<std::int32_t>(check.symbols.size() + 1);
        if (row->ID != expected) {
            check.refusal = MdlStockQuote::IdOrderRefusal(expected, row->ID);
            check.symbols.clear();
            break;
        }
        check.symbols.push_back(row);
    }
    return check;
}

// The row's texts move into the symbol: the row is not needed after the hand-over.
SymbolRecord symbolOf(ScripMasterRow&& row) {
    SymbolRecord s;
    s.ScripName = std::move(row.ScripName);
    s.MySymbol = std::move(row.MySymbol);
    s.TradingSymbol = std::move(row.TradingSymbol);
    s.TradingSymbolApi = std::move(row.TradingSymbolApi);
    s.Exchange = std::move(row.Exchange);
    s.InstrumentType = std::move(row.InstrumentType);
    s.ExpiryDate = std::move(row.ExpiryDate);
    s.Expiry = std::move(row.Expiry);
    s.OptionType = std::move(row.OptionType);
    s.StrikePrice = std::move(row.StrikePrice);
    s.LotSize = row.LotSize;
    s.LotMultiplier = row.LotMultiplier;
    s.ScripExte = std::move(row.ScripExte);
    s.IndustryName = std::move(row.IndustryName);
    s.Token = row.Token;
    s.PairID = row.PairID;
    MdlStockQuote::SetDerivedFields(s, row.ScripType, row.Status);
    return s;
}

// The rewrite of Stock_Name: the number of rows stored, or why the table keeps its rows.
struct Rewrite {
    int stored = 0;
    QString refusal;  // empty when the new rows were committed
};

// The number of rows Stock_Name holds when it was last written from this very answer, else nothing.
std::optional<int> storedFromSameAnswer(db::Database& database, const QString& digest) {
    sqlite3* connection = connectionOf(database);
    if (connection == nullptr) return std::nullopt;
    // The digest speaks for the table only while its triggers stand (a table dropped and made
    // again loses them) and the table holds as many rows as were stored.
    NativeStatement query(connection,
                          "SELECT Stored FROM Scrip_Master_Answer WHERE Digest = ? "
                          "AND Stored = (SELECT count(*) FROM Stock_Name) "
                          "AND (SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND "
                          "name IN ('Stock_Name_Changed_Insert', 'Stock_Name_Changed_Update', "
                          "'Stock_Name_Changed_Delete')) = 3");
    if (!query.ready()) return std::nullopt;  // no download wrote a digest yet
    query.bind(1, digest);
    if (sqlite3_step(query.get()) != SQLITE_ROW) return std::nullopt;
    return sqlite3_column_int(query.get(), 0);
}

// Replaces the rows of Stock_Name inside one transaction with the rows the table keeps (already
// checked: the load takes them), and stores the answer's digest with them.
Rewrite replaceStockName(db::Database& database, const std::vector<ScripMasterRow*>& kept,
                         const QString& digest) {
    Rewrite result;
    const auto refuse = [&](const QString& why) {
        result.refusal = why.isEmpty() ? QStringLiteral("the master database refused the rewrite") : why;
        return result;
    };
    sqlite3* connection = connectionOf(database);
    if (connection == nullptr) return refuse(database.lastError());
    db::Transaction transaction(database);
    if (!transaction.started()) return refuse(database.lastError());
    QString error;
    // The digest's triggers are off while the rows are written (a trigger per row would also cost
    // the table its quick emptying).
    for (const char* sql : kDropAnswerTriggers)
        if (!runNative(connection, sql, error)) return refuse(error);
    for (const char* sql : kAnswerTable)
        if (!runNative(connection, sql, error)) return refuse(error);
    if (!runNative(connection, "DELETE FROM Scrip_Master_Answer", error) ||
        !runNative(connection, "DELETE FROM Stock_Name", error))
        return refuse(error);
    // One statement for every row, its values bound straight from the rows' texts: a master of the
    // exchanges' size has over 100,000.
    NativeStatement insert(connection, kInsert);
    if (!insert.ready()) return refuse(QString::fromUtf8(sqlite3_errmsg(connection)));
    for (const ScripMasterRow* r : kept) {
        insert.bind(1, std::int64_t{r->ID});
        insert.bind(2, r->ScripType);
        insert.bind(3, r->ScripName);
        insert.bind(4, r->MySymbol);
        insert.bind(5, r->CompanyName);
        insert.bind(6, r->IndustryName);
        insert.bind(7, r->Exchange);
        insert.bind(8, r->InstrumentType);
        insert.bind(9, r->OptionType);
        insert.bind(10, r->StrikePrice);
        insert.bind(11, r->TradingSymbol);
        insert.bind(12, r->TradingSymbolApi);
        insert.bind(13, r->ScripExte);
        insert.bind(14, r->Expiry);
        insert.bind(15, r->ExpiryDate);
        insert.bind(16, std::int64_t{r->LotSize});
        insert.bind(17, std::int64_t{r->LotMultiplier});
        insert.bind(18, std::int64_t{r->Token});
        insert.bind(19, std::int64_t{r->PairID});
        insert.bind(20, r->Status);
        // Every row the table keeps must be stored, or the check above was not of this table.
        if (insert.step() != SQLITE_DONE) return refuse(insert.error());
        ++result.stored;
    }
    NativeStatement remember(connection, "INSERT INTO Scrip_Master_Answer (Digest, Stored) VALUES (?, ?)");
    if (!remember.ready()) return refuse(QString::fromUtf8(sqlite3_errmsg(connection)));
    remember.bind(1, digest);
    remember.bind(2, std::int64_t{result.stored});
    if (remember.step() != SQLITE_DONE) return refuse(remember.error());
    for (const char* sql : kAnswerTriggers)
        if (!runNative(connection, sql, error)) return refuse(error);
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

ScripMasterAnswer ParseScripMasterAnswer(QByteArrayView answer) {
    ScripMasterAnswer result;
    result.rows.reserve(static_cast<std::size_t>(std::count(answer.begin(), answer.end(), '|')));
    TextPool pool;
    // Records are cut where they lie, without a list of copies: the answer of a full-size master
    // holds over 100,000 records. The part after the last "|" is not a finished record.
    for (qsizetype start = 0, bar = answer.indexOf('|'); bar >= 0; start = bar + 1, bar = answer.indexOf('|', start)) {
        const Field record = answer.sliced(start, bar - start);
        RecordFields fields;
        std::size_t count = 0;
        qsizetype fieldStart = 0;
        for (qsizetype comma = record.indexOf(','); comma >= 0; comma = record.indexOf(',', fieldStart)) {
            if (count < fields.size()) fields[count] = record.sliced(fieldStart, comma - fieldStart);
            ++count;
            fieldStart = comma + 1;
        }
        if (count < fields.size()) fields[count] = record.sliced(fieldStart);
        ++count;
        if (count == fields.size()) {
            if (auto row = parseRecord(fields, pool)) result.rows.push_back(std::move(*row));
        } else if (count > fields.size()) {
            result.newerFormatSeen = true;
        }
    }
    return result;
}

ScripMasterAnswer ParseScripMasterAnswer(const QString& answer) {
    return ParseScripMasterAnswer(QByteArrayView(answer.toLatin1()));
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
    if (links.handOver != nullptr) *links.handOver = {};
    {
        QByteArray answer = links.fetch.GetDownloadBytes(ScripMasterUrl(serverBaseUrl, productId),
                                                         QStringLiteral("Synchronize stock master..."));
        if (answer.size() < kShortestAnswer) {
            links.eventLog.LogEvent(QStringLiteral("Failed to download Scrip master."), kBlack);
            return false;
        }

        ScripMasterAnswer parsed = ParseScripMasterAnswer(QByteArrayView(answer));
        const QString digest = answerDigest(answer);
        answer = QByteArray();
        newerFormatSeen = parsed.newerFormatSeen;
        const std::vector<ScripMasterRow*> kept = rowsTheTableKeeps(parsed.rows);
        // Symbol numbers are the IDs, so an answer the symbol master load would refuse keeps the master
        // the program has.
        LoadCheck check = checkLoad(kept);
        Rewrite rewrite;
        if (parsed.rows.empty()) {
            rewrite.refusal = QStringLiteral("the answer held no valid record.");
        } else if (!check.refusal.isEmpty()) {
            rewrite.refusal = check.refusal;
        } else if (const std::optional<int> stored = storedFromSameAnswer(links.masterDb, digest)) {
            rewrite.stored = *stored;  // the table already holds this answer
        } else {
            rewrite = replaceStockName(links.masterDb, kept, digest);
        }
        if (rewrite.refusal.isEmpty()) {
            links.eventLog.LogEvent(
                QStringLiteral("Scrip master updated successfully. (") % QString::number(rewrite.stored) % u')',
                kBlack);
            replaced = true;
            if (links.handOver != nullptr) {
                links.handOver->symbols.clear();
                links.handOver->symbols.reserve(check.symbols.size());
                for (ScripMasterRow* row : check.symbols) links.handOver->symbols.push_back(symbolOf(std::move(*row)));
                links.handOver->ready = true;
            }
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
