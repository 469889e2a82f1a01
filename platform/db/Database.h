#pragma once

// A thin layer over SQLite (Qt's QSQLITE driver) for the program's databases. Each Database object
// owns its own named connection, so two objects never share one, even on the same file. Values go
// into statements only as bound parameters ("?" placeholders), never spliced into the text.

#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <optional>

namespace zentor::db {

enum class ErrorKind {
    None,
    Missing,       // the file does not exist (and the open was asked not to create it)
    NotADatabase,  // the file exists but is no SQLite database (SQLITE_NOTADB)
    CannotOpen,    // the driver could not open the file at all
    Statement,     // a statement failed on an open database
    NotOpen,       // a statement was run while no database was open
};

enum class OpenMode { OpenExisting, CreateIfMissing };

class Database {
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens the file; any database open before is closed first. The file's header is read at once,
    // so a file that is not a database is found here (NotADatabase) rather than at the first query.
    bool open(const QString& path, OpenMode mode = OpenMode::OpenExisting);
    void close();
    bool isOpen() const;
    const QString& path() const { return path_; }

    // Runs one statement with its parameters bound in order. The returned query holds the rows of a
    // selection; it is inactive when the statement failed (see lastError()).
    QSqlQuery run(const QString& sql, const QVariantList& params = {});
    // Runs a statement that yields no rows; false when it failed.
    bool exec(const QString& sql, const QVariantList& params = {});
    // A statement prepared once for many runs (a bulk insert), to run with execPrepared; nothing
    // when it could not be prepared (see lastError()).
    std::optional<QSqlQuery> prepare(const QString& sql);
    // Runs a prepared statement with its parameters bound in order; false when it failed.
    bool execPrepared(QSqlQuery& query, const QVariantList& params);
    // The first column of the first row of a selection; an invalid variant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& params = {});

    bool tableExists(const QString& table);

    bool beginTransaction();
    bool commit();
    bool rollback();

    ErrorKind lastErrorKind() const { return lastErrorKind_; }
    const QString& lastError() const { return lastError_; }

private:
    bool fail(ErrorKind kind, const QString& text);
    void noteDriverError(const class QSqlError& error);

    QString connectionName_;
    QString path_;
    ErrorKind lastErrorKind_ = ErrorKind::None;
    QString lastError_;
};

// Ends a transaction with a rollback unless commit() was called: an early return or an exception
// never leaves half of a rewrite behind.
class Transaction {
public:
    explicit Transaction(Database& database) : database_(database), active_(database.beginTransaction()) {}
    ~Transaction() {
        if (active_) database_.rollback();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool started() const { return active_; }
    bool commit() {
        if (!active_) return false;
        active_ = false;
        return database_.commit();
    }

private:
    Database& database_;
    bool active_;
};

struct CompactResult {
    bool ok = false;
    ErrorKind kind = ErrorKind::None;
    QString error;
};

// Compacts a closed database file: "VACUUM INTO" a temporary file beside it, then renames that file
// over the original in one step, so a failure at any point leaves the original as it was. A
// temporary file left over from an earlier, interrupted run is removed first.
CompactResult compactFile(const QString& path);

// The name of the temporary file compactFile writes beside path.
QString compactTempPath(const QString& path);

}  // namespace zentor::db
