#include "marketdata/ScripMaster.h"

#include "marketdata/MdlStockQuote.h"

#include "base/BlockingFetch.h"
#include "base/EventLog.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "platform/FreedMemory.h"
#include "platform/db/Database.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QStringList>
#include <QStringView>
#include <QUrl>
#include <algorithm>
#include <array>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <system_error>
#include <unordered_map>

#include <sqlite3.h>

namespace zentor {

namespace {

constexpr int kFieldCount = 20;
constexpr qsizetype kShortestAnswer = 6;
constexpr std::uint32_t kLogBlack = 0;
constexpr std::size_t kPooledTexts = 16384;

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

// The fields of one record, in place in the answer.
using RecordFields = std::array<Field, kFieldCount>;

// One copy of each text that repeats across contracts (exchanges, instrument types, expiries,
// strikes, underlying names): the answer of a full-size master holds over 100,000 records, and
// a fresh string for each of their fields cost more than the rest of the reading. The master lists
// the contracts of an underlying and expiry together, so a field mostly repeats the same field of
// the record before: that is compared first, before the pool's table is asked.
class TextPool {
public:
    // Room for the distinct texts of a master of the exchanges' size from the start: each growth of
    // the table amid tens of thousands of fresh strings made the heap sort all its free pieces.
    TextPool() { texts_.reserve(kPooledTexts); }

    QString get(std::size_t column, Field text) {
        Recent& recent = recent_[column];
        if (recent.known && recent.text == text) return recent.value;
        const auto known = texts_.find(text);
        QString value;
        if (known != texts_.end()) {
            value = known->second;
        } else {
            value = QString::fromLatin1(text);
            // The key looks into the answer's bytes, which outlive the pool.
            texts_.emplace(text, value);
        }
        recent = {true, text, value};
        return value;
    }

private:
    struct Recent {
        bool known = false;
        Field text;
        QString value;
    };
    std::unordered_map<Field, QString, FieldHash> texts_;
    std::array<Recent, kFieldCount> recent_;
};

// Cuts a record into its fields where they lie; the number of fields it has (only the first
// twenty are kept).
std::size_t cutScripMasterRecord(Field record, RecordFields& fields) {
    std::size_t count = 0;
    qsizetype fieldStart = 0;
    const char* const bytes = record.data();
    for (qsizetype i = 0; i < record.size(); ++i) {
        if (bytes[i] != ',') continue;
        if (count < fields.size()) fields[count] = record.sliced(fieldStart, i - fieldStart);
        ++count;
        fieldStart = i + 1;
    }
    if (count < fields.size()) fields[count] = record.sliced(fieldStart);
    return count + 1;
}

// Hands every finished record of exactly twenty fields, trimmed, to `take(fields, record)`; true
// when some record had more fields (a newer format). Records are cut where they lie, without a
// list of copies: the answer of a full-size master holds over 100,000 records. The part after the
// last "|" is not a finished record.
template <class Take>
bool forEachScripMasterRecord(QByteArrayView answer, Take&& take) {
    bool newerFormatSeen = false;
    for (qsizetype start = 0, bar = answer.indexOf('|'); bar >= 0; start = bar + 1, bar = answer.indexOf('|', start)) {
        const Field record = answer.sliced(start, bar - start);
        RecordFields fields;
        const std::size_t count = cutScripMasterRecord(record, fields);
        if (count == fields.size()) {
            for (Field& field : fields) field = trimmedField(field);
            take(fields, record);
        } else if (count > fields.size()) {
            newerFormatSeen = true;
        }
    }
    return newerFormatSeen;
}

// The trimmed fields of a record already known to have twenty.
RecordFields fieldsOfScripMasterRecord(Field record) {
    RecordFields fields;
    cutScripMasterRecord(record, fields);
    for (Field& field : fields) field = trimmedField(field);
    return fields;
}

// The whole-number fields of a record, or nothing when the record is passed over.
struct RecordNumbers {
    std::int32_t id = 0;
    std::int32_t lotSize = 0;
    std::int32_t lotMultiplier = 0;
    std::int32_t token = 0;
    std::int32_t pairId = 0;
};

std::optional<RecordNumbers> recordNumbers(const RecordFields& f) {
    if (!numericId(f[0])) return std::nullopt;
    const auto id = wholeField(f[0]);
    const auto lotSize = wholeField(f[15]);
    const auto lotMultiplier = wholeField(f[16]);
    const auto token = wholeField(f[17]);
    const auto pairId = wholeField(f[18]);
    if (!id || !lotSize || !lotMultiplier || !token || !pairId) return std::nullopt;
    return RecordNumbers{*id, *lotSize, *lotMultiplier, *token, *pairId};
}

// The fields of an acceptable record (recordNumbers read them) that a row and a symbol share, by
// the same names.
template <class Target>
void readSharedFields(const RecordFields& f, const RecordNumbers& numbers, TextPool& pool, Target& target) {
    target.ScripName = pool.get(2, f[2]);
    target.IndustryName = pool.get(5, f[5]);
    target.Exchange = pool.get(6, f[6]);
    target.InstrumentType = pool.get(7, f[7]);
    target.OptionType = pool.get(8, f[8]);
    target.StrikePrice = pool.get(9, f[9]);
    // The contract's own symbols: the broker's and the vendor's are mostly the exchange's.
    target.TradingSymbol = QString::fromLatin1(f[10]);
    target.TradingSymbolApi = f[11] == f[10] ? target.TradingSymbol : QString::fromLatin1(f[11]);
    target.MySymbol = f[3] == f[10] ? target.TradingSymbol : QString::fromLatin1(f[3]);
    target.ScripExte = pool.get(12, f[12]);
    target.Expiry = pool.get(13, f[13]);
    target.ExpiryDate = pool.get(14, f[14]);
    target.LotSize = numbers.lotSize;
    target.LotMultiplier = numbers.lotMultiplier;
    target.Token = numbers.token;
    target.PairID = numbers.pairId;
}

ScripMasterRow rowOf(const RecordFields& f, const RecordNumbers& numbers, TextPool& pool) {
    ScripMasterRow row;
    row.ID = numbers.id;
    row.ScripType = pool.get(1, f[1]);
    readSharedFields(f, numbers, pool, row);
    row.CompanyName = pool.get(4, f[4]);
    row.Status = pool.get(19, f[19]);
    return row;
}

// An acceptable record of the answer as the download keeps it: where it lies, and what decides
// whether the table keeps it and the load takes it. Rows are made of it only where they are needed
// (the rewrite binds the fields themselves): rows of the exchanges' size would fill some 50 MB of
// fresh memory.
struct AnswerRecord {
    Field text;  // looks into the answer's bytes
    RecordNumbers numbers;
    bool typed = false;  // it has a scrip type: the load takes it
};

struct IndexedAnswer {
    std::vector<AnswerRecord> records;  // in answer order
    bool newerFormatSeen = false;
};

IndexedAnswer indexScripMasterAnswer(QByteArrayView answer) {
    IndexedAnswer result;
    result.records.reserve(static_cast<std::size_t>(std::count(answer.begin(), answer.end(), '|')));
    result.newerFormatSeen = forEachScripMasterRecord(answer, [&](const RecordFields& fields, Field record) {
        if (const auto numbers = recordNumbers(fields)) result.records.push_back({record, *numbers, !fields[1].isEmpty()});
    });
    return result;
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
    // A field of the answer, a Latin-1 text, as UTF-8: its own bytes when they are all ASCII (as
    // nearly every field is; they must then stay until the statement has run), else a copy.
    void bind(int column, Field text) {
        if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
            // An empty field is the empty text, not NULL.
            sqlite3_bind_text(statement_, column, text.isEmpty() ? "" : text.data(), static_cast<int>(text.size()),
                              SQLITE_STATIC);
        } else {
            const QByteArray utf8 = QString::fromLatin1(text).toUtf8();
            sqlite3_bind_text(statement_, column, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
        }
    }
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

// The records the table keeps of an answer, in ID order: its primary key refuses a repeated ID, so
// the first record of each ID. The master comes in ID order as a rule, and then nothing is sorted.
std::vector<const AnswerRecord*> recordsTheTableKeeps(const std::vector<AnswerRecord>& records) {
    std::vector<const AnswerRecord*> kept;
    kept.reserve(records.size());
    for (const AnswerRecord& record : records) kept.push_back(&record);
    const auto before = [](const AnswerRecord* a, const AnswerRecord* b) { return a->numbers.id < b->numbers.id; };
    const auto notBefore = [](const AnswerRecord* a, const AnswerRecord* b) { return a->numbers.id >= b->numbers.id; };
    if (std::adjacent_find(kept.begin(), kept.end(), notBefore) == kept.end()) return kept;
    std::stable_sort(kept.begin(), kept.end(), before);
    kept.erase(std::unique(kept.begin(), kept.end(),
                           [](const AnswerRecord* a, const AnswerRecord* b) { return a->numbers.id == b->numbers.id; }),
               kept.end());
    return kept;
}

// What the symbol master load would read of the table holding these records (the typed ones in ID
// order, symbol n with ID n), or why it would refuse it. Records without a scrip type are stored
// but not loaded, and may hold an ID a typed one needs.
struct LoadCheck {
    std::vector<AnswerRecord> symbols;
    QString refusal;
};

LoadCheck checkLoad(const std::vector<const AnswerRecord*>& kept) {
    LoadCheck check;
    check.symbols.reserve(kept.size());
    for (const AnswerRecord* record : kept) {
        if (!record->typed) continue;
        const auto expected = static_cast<std::int32_t>(check.symbols.size() + 1);
        if (record->numbers.id != expected) {
            check.refusal = MdlStockQuote::IdOrderRefusal(expected, record->numbers.id);
            check.symbols.clear();
            break;
        }
        check.symbols.push_back(*record);
    }
    return check;
}

// The answer the download read, kept for the load that follows: the symbols are made from it
// straight into the store's array.
struct HandedOverAnswer {
    QByteArray answer;                  // the records look into its bytes
    std::vector<AnswerRecord> symbols;  // symbol n at index n - 1

    // Once: the answer is let go afterwards, and the heap gives its pages back (the download's own
    // release came before the load).
    void fillOnce(std::span<SymbolRecord> store) {
        {
            TextPool pool;
            const std::size_t count = std::min(symbols.size(), store.empty() ? 0 : store.size() - 1);
            for (std::size_t n = 1; n <= count; ++n) {
                const AnswerRecord& record = symbols[n - 1];
                const RecordFields fields = fieldsOfScripMasterRecord(record.text);
                // The symbol keeps no company name: the master's is often a contract's own text.
                readSharedFields(fields, record.numbers, pool, store[n]);
                MdlStockQuote::SetDerivedFields(store[n], pool.get(1, fields[1]), pool.get(19, fields[19]));
            }
        }
        symbols = {};
        answer = QByteArray();
        ReleaseFreedMemory();
    }
};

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
Rewrite replaceStockName(db::Database& database, const std::vector<const AnswerRecord*>& kept,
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
    for (const AnswerRecord* record : kept) {
        // The texts are bound from the answer's bytes: columns 2 to 15 and 20 are fields 1 to 14 and 19.
        const RecordFields fields = fieldsOfScripMasterRecord(record->text);
        insert.bind(1, std::int64_t{record->numbers.id});
        for (int field = 1; field <= 14; ++field) insert.bind(field + 1, fields[static_cast<std::size_t>(field)]);
        insert.bind(16, std::int64_t{record->numbers.lotSize});
        insert.bind(17, std::int64_t{record->numbers.lotMultiplier});
        insert.bind(18, std::int64_t{record->numbers.token});
        insert.bind(19, std::int64_t{record->numbers.pairId});
        insert.bind(20, fields[19]);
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

}  // namespace

ScripMasterAnswer ParseScripMasterAnswer(QByteArrayView answer) {
    ScripMasterAnswer result;
    result.rows.reserve(static_cast<std::size_t>(std::count(answer.begin(), answer.end(), '|')));
    TextPool pool;
    result.newerFormatSeen = forEachScripMasterRecord(answer, [&](const RecordFields& fields, Field) {
        if (const auto numbers = recordNumbers(fields)) result.rows.push_back(rowOf(fields, *numbers, pool));
    });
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
    eventLog.LogEvent(QStringLiteral("Request to verify scrip master."), kLogBlack);
    return true;
}

bool DownloadScripMaster(ScripMasterLinks& links, const QString& serverBaseUrl, const QString& productId) {
    links.eventLog.LogEvent(QStringLiteral("Request to download scrip master."), kLogBlack);
    bool replaced = false;
    bool newerFormatSeen = false;
    if (links.handOver != nullptr) *links.handOver = {};
    {
        QByteArray answer = links.fetch.GetDownloadBytes(ScripMasterUrl(serverBaseUrl, productId),
                                                         QStringLiteral("Synchronize stock master..."));
        if (answer.size() < kShortestAnswer) {
            links.eventLog.LogEvent(QStringLiteral("Failed to download Scrip master."), kLogBlack);
            return false;
        }

        const IndexedAnswer indexed = indexScripMasterAnswer(answer);
        const QString digest = answerDigest(answer);
        newerFormatSeen = indexed.newerFormatSeen;
        const std::vector<const AnswerRecord*> kept = recordsTheTableKeeps(indexed.records);
        // Symbol numbers are the IDs, so an answer the symbol master load would refuse keeps the master
        // the program has.
        LoadCheck check = checkLoad(kept);
        // The new store's arrays are fresh memory that costs as much as the rewrite: a worker makes
        // them meanwhile. It touches nothing but the arrays it makes; a refused rewrite waits for
        // it and lets them go.
        std::shared_ptr<std::future<QuoteStoreArrays>> arraysAhead;
        if (links.handOver != nullptr && links.makeStoreArraysAhead && check.refusal.isEmpty() &&
            !check.symbols.empty()) {
            const auto count = static_cast<std::int32_t>(check.symbols.size());
            try {
                arraysAhead = std::make_shared<std::future<QuoteStoreArrays>>(
                    std::async(std::launch::async, [count] { return QuoteStore::MakeArrays(count); }));
            } catch (const std::system_error&) {
                arraysAhead.reset();  // no thread to be had: the load makes the arrays itself
            }
        }
        Rewrite rewrite;
        if (indexed.records.empty()) {
            rewrite.refusal = QStringLiteral("the answer held no valid record.");
        } else if (!check.refusal.isEmpty()) {
            rewrite.refusal = check.refusal;
        } else if (const std::optional<int> stored = storedFromSameAnswer(links.masterDb, digest)) {
            rewrite.stored = *stored;  // the table already holds this answer
        } else {
            rewrite = replaceStockName(links.masterDb, kept, digest);
        }
        if (rewrite.refusal.isEmpty()) {
            links.eventLog.LogEvent(QStringLiteral("Scrip master updated successfully. (") %
                                        QString::number(rewrite.stored) % u')',
                                    kLogBlack);
            replaced = true;
            if (links.handOver != nullptr) {
                auto master = std::make_shared<HandedOverAnswer>();
                master->symbols = std::move(check.symbols);
                // Moved, the answer keeps its bytes where the records look.
                master->answer = std::move(answer);
                links.handOver->count = static_cast<std::int32_t>(master->symbols.size());
                links.handOver->fill = [master](std::span<SymbolRecord> store) { master->fillOnce(store); };
                if (arraysAhead)
                    links.handOver->takeArrays = [arraysAhead] { return arraysAhead->get(); };
                links.handOver->ready = true;
            }
        } else {
            links.eventLog.LogEvent(QStringLiteral("Scrip master not updated: ") % rewrite.refusal,
                                    kLogBlack);
        }
    }
    // What the reading and the rewrite of a full-size master used is gone now: the heap gives the
    // pages back instead of keeping them for the rest of the run.
    ReleaseFreedMemory();

    // Shown after the table is settled, so no transaction stays open under a modal window.
    if (newerFormatSeen) {
        links.eventLog.LogEvent(
            QStringLiteral("Error and failure resolution (EFR) or New update available..."), kLogBlack);
        if (links.showNewVersionWindow) links.showNewVersionWindow();
    }
    return replaced;
}

}  // namespace Main

}  // namespace zentor
