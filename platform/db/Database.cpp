/*
 * Wraps one SQLite connection of Qt's SQL module and keeps the kind and text of the last error for
 * its callers. The connection lives in Qt's global list under a name unique to the object, and
 * methods fetch a handle by that name when they need it. Statements pass through prepare and
 * execPrepared; run, exec, scalar and tableExists build on these two. Handles and queries must be
 * gone before the connection is removed, which explains the inner blocks. compactFile uses such an
 * object to write a compacted copy and then puts it in the original's place.
 */
#include "platform/db/Database.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QUuid>

#include <cstdio>

namespace zentor::db {

namespace {

const QString kDriver = QStringLiteral("QSQLITE");
// SQLite's primary result codes that the driver reports as the native error code.
constexpr int kSqliteCantOpen = 14;
constexpr int kSqliteNotADb = 26;

int primaryCode(const QSqlError& error) {
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    // SQLite's extended codes carry the primary code in the low eight bits: 526 & 0xff is 14,
    // "cannot open". An error without a numeric code gives -1, which matches neither constant.
    return ok ? (code & 0xff) : -1;
}

QString describe(const QSqlError& error) {
    QString text = error.text().trimmed();
    return text.isEmpty() ? QStringLiteral("unknown database error") : text;
}

}  // namespace

// A random name gives each object its own connection, even for the same file. addDatabase under a
// name already in use would replace the other object's connection.
Database::Database()
    : connectionName_(QStringLiteral("zentor-db-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {}

Database::~Database() { close(); }

bool Database::fail(ErrorKind kind, const QString& text) {
    lastErrorKind_ = kind;
    lastError_ = text;
    return false;
}

void Database::noteDriverError(const QSqlError& error) {
    const int code = primaryCode(error);
    ErrorKind kind = ErrorKind::Statement;
    if (code == kSqliteNotADb || error.text().contains(QLatin1String("not a database"), Qt::CaseInsensitive))
        kind = ErrorKind::NotADatabase;
    else if (code == kSqliteCantOpen)
        kind = ErrorKind::CannotOpen;
    fail(kind, describe(error));
}

bool Database::open(const QString& path, OpenMode mode) {
    close();
    lastErrorKind_ = ErrorKind::None;
    lastError_.clear();
    const QFileInfo info(path);
    // An empty path must be stopped here, because SQLite would accept it and open a temporary
    // database of its own.
    if (path.isEmpty() || info.isDir())
        return fail(ErrorKind::CannotOpen, QStringLiteral("no file: ") + path);
    if (!info.exists() && mode == OpenMode::OpenExisting)
        return fail(ErrorKind::Missing, QStringLiteral("file not found: ") + path);

    bool opened = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(kDriver, connectionName_);
        db.setDatabaseName(path);
        if (!db.open()) {
            noteDriverError(db.lastError());
            // Failures with other codes are recorded as Statement. While opening they mean that
            // the file cannot be used, so the kind is changed and the text is kept.
            if (lastErrorKind_ == ErrorKind::Statement) lastErrorKind_ = ErrorKind::CannotOpen;
        } else {
            // The driver opens lazily; reading the schema makes SQLite look at the file's header now.
            QSqlQuery probe(db);
            if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
                noteDriverError(probe.lastError());
                if (lastErrorKind_ == ErrorKind::Statement) lastErrorKind_ = ErrorKind::CannotOpen;
            } else {
                opened = true;
            }
        }
        if (!opened) db.close();
    }
    if (!opened) {
        // Done outside the block so that `db` and `probe` are already destroyed; Qt requires that
        // no handle is in use when a connection is removed.
        QSqlDatabase::removeDatabase(connectionName_);
        return false;
    }
    path_ = path;
    return true;
}

void Database::close() {
    if (!QSqlDatabase::contains(connectionName_)) return;
    {
        // The false stops Qt from opening a closed connection just because its handle is asked
        // for.
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
    path_.clear();
}

bool Database::isOpen() const {
    return QSqlDatabase::contains(connectionName_) && QSqlDatabase::database(connectionName_, false).isOpen();
}

QSqlQuery Database::run(const QString& sql, const QVariantList& params) {
    std::optional<QSqlQuery> query = prepare(sql);
    // A default query is not active, so callers test isActive() for a failed prepare and a failed
    // execution alike.
    if (!query) return QSqlQuery();
    execPrepared(*query, params);
    return std::move(*query);
}

bool Database::exec(const QString& sql, const QVariantList& params) { return run(sql, params).isActive(); }

std::optional<QSqlQuery> Database::prepare(const QString& sql) {
    if (!isOpen()) {
        fail(ErrorKind::NotOpen, QStringLiteral("the database is not open"));
        return std::nullopt;
    }
    QSqlQuery query(QSqlDatabase::database(connectionName_, false));
    // Set before the query runs: rows need not be cached, but callers can then only step forward
    // with next().
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        noteDriverError(query.lastError());
        return std::nullopt;
    }
    return query;
}

bool Database::execPrepared(QSqlQuery& query, const QVariantList& params) {
    for (qsizetype i = 0; i < params.size(); ++i) query.bindValue(static_cast<int>(i), params[i]);
    if (!query.exec()) {
        noteDriverError(query.lastError());
        return false;
    }
    lastErrorKind_ = ErrorKind::None;
    lastError_.clear();
    return true;
}

QVariant Database::scalar(const QString& sql, const QVariantList& params) {
    QSqlQuery query = run(sql, params);
    // An invalid QVariant stands for a failed query as well as for no row. lastErrorKind_ tells
    // them apart, as a successful execution resets it to None. tableExists turns both into false.
    if (query.isActive() && query.next()) return query.value(0);
    return QVariant();
}

bool Database::tableExists(const QString& table) {
    return scalar(QStringLiteral(
                      "SELECT count(*) FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE"),
                  {table})
               .toInt() > 0;
}

bool Database::beginTransaction() {
    if (!isOpen()) return fail(ErrorKind::NotOpen, QStringLiteral("the database is not open"));
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (!db.transaction()) {
        noteDriverError(db.lastError());
        return false;
    }
    return true;
}

bool Database::commit() {
    if (!isOpen()) return fail(ErrorKind::NotOpen, QStringLiteral("the database is not open"));
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (!db.commit()) {
        noteDriverError(db.lastError());
        return false;
    }
    return true;
}

bool Database::rollback() {
    if (!isOpen()) return fail(ErrorKind::NotOpen, QStringLiteral("the database is not open"));
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (!db.rollback()) {
        noteDriverError(db.lastError());
        return false;
    }
    return true;
}

// The copy lies beside the original and so normally on the same file system, which rename needs.
QString compactTempPath(const QString& path) { return path + QStringLiteral(".tmp"); }

CompactResult compactFile(const QString& path) {
    CompactResult result;
    const QString temp = compactTempPath(path);
    // VACUUM INTO refuses a target that already has content, so a copy left by an interrupted run
    // would block every later one.
    if (QFileInfo::exists(temp) && !QFile::remove(temp)) {
        result.kind = ErrorKind::CannotOpen;
        result.error = QStringLiteral("cannot remove the leftover file ") + temp;
        return result;
    }
    {
        // The block ends the connection before the rename, so this function no longer holds the
        // old file open when the copy takes its name.
        Database database;
        if (!database.open(path, OpenMode::OpenExisting)) {
            result.kind = database.lastErrorKind();
            result.error = database.lastError();
            return result;
        }
        if (!database.exec(QStringLiteral("VACUUM INTO ?"), {temp})) {
            result.kind = database.lastErrorKind();
            result.error = database.lastError();
            database.close();
            QFile::remove(temp);
            return result;
        }
    }
    // rename(2) replaces the target in one step: readers see the old file or the new one, never
    // a mixture or no file.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temp);
        result.kind = ErrorKind::CannotOpen;
        result.error = QStringLiteral("cannot replace ") + path + QStringLiteral(" with the compacted copy");
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace zentor::db
