/*
 * Holds the master database's tables, later columns and first rows as constant data and brings an
 * open database up to them. One transaction creates each missing table and seeds it at once, then
 * adds the columns that older files lack. Existing tables keep their rows and are not seeded
 * again. A change to the constants therefore reaches new and existing databases differently.
 */
#include "base/MasterSchema.h"

#include <QSqlQuery>
#include <QVariant>
#include <QVariantList>

#include <array>

namespace zentor::MasterSchema {

namespace {

// One table to create. The columns text is what stands between the parentheses of CREATE TABLE, so
// it may also carry table constraints, such as the UNIQUE pair of Group_Symbol.
struct TableDefinition {
    // Joined into the SQL text as it stands, because SQLite cannot bind a table name as a
    // parameter. It must stay a plain identifier.
    const char* name;
    const char* columns;
};

// Text columns are NOCASE; number columns REAL unless the callers read whole numbers.
constexpr std::array<TableDefinition, 10> kTables{{
    {"Stock_Name",
     "ID INTEGER PRIMARY KEY, ScripType TEXT COLLATE NOCASE, ScripName TEXT COLLATE NOCASE, "
     "MySymbol TEXT COLLATE NOCASE, CompanyName TEXT COLLATE NOCASE, IndustryName TEXT COLLATE NOCASE, "
     "Exchange TEXT COLLATE NOCASE, InstrumentType TEXT COLLATE NOCASE, OptionType TEXT COLLATE NOCASE, "
     "StrikePrice TEXT COLLATE NOCASE, TradingSymbol TEXT COLLATE NOCASE, "
     "TradingSymbolApi TEXT COLLATE NOCASE, ScripExte TEXT COLLATE NOCASE, Expiry TEXT COLLATE NOCASE, "
     "ExpiryDate TEXT COLLATE NOCASE, LotSize INTEGER, LotMultiplier INTEGER, Token INTEGER, "
     "PairID INTEGER, Status TEXT COLLATE NOCASE"},
    // GroupID is the row id: a row added with its name only (a saved scrip list) still gets the
    // next free number.
    {"Group_Master",
     "GroupID INTEGER PRIMARY KEY, GroupName TEXT COLLATE NOCASE NOT NULL UNIQUE, "
     "IsLocked INTEGER NOT NULL DEFAULT 0, GroupEdit INTEGER NOT NULL DEFAULT 0"},
    // A member keeps its contract (exchange, token, trading symbol) beside its symbol number, by
    // which the member is found again in the next symbol master.
    {"Group_Symbol",
     "ID INTEGER PRIMARY KEY, GroupID INTEGER NOT NULL, ScripID INTEGER NOT NULL, "
     "Exchange TEXT COLLATE NOCASE, Token INTEGER, TradingSymbol TEXT COLLATE NOCASE, "
     "UNIQUE (GroupID, ScripID)"},
    {"FILTER_STOCKS",
     "FilterType TEXT COLLATE NOCASE, ScripName TEXT COLLATE NOCASE, Exchange TEXT COLLATE NOCASE, "
     "LastPrice REAL"},
    {"TMP_STOCKS",
     "ScripName TEXT COLLATE NOCASE, ChangePrc REAL, ChangeRs REAL, Close_Price REAL, Open_Price REAL, "
     "High_Price REAL, Low_Price REAL, Prve_Close REAL"},
    {"Stock_Code", "ScripName TEXT COLLATE NOCASE, DBScripName TEXT COLLATE NOCASE"},
    {"Market_Capitalisation", "ScripName TEXT COLLATE NOCASE, Weightage REAL, Beta REAL"},
    {"MarketStrategy",
     "ScripName TEXT COLLATE NOCASE, Action TEXT COLLATE NOCASE, Price REAL, StopLoss REAL, "
     "Target1 REAL, Target2 REAL, Target3 REAL, EntryDate TEXT, EntryTime TEXT, PL REAL, "
     "Comments TEXT COLLATE NOCASE, ScripCode TEXT"},
    {"SPAN_MARGIN",
     "Symbol TEXT COLLATE NOCASE, Margin_Lot REAL, SP_Margin_Prc REAL, EXP_Margin_Prc REAL, "
     "TOT_Margin_Prc REAL, SP_Margin_PerShare REAL, EXP_Margin_PerShare REAL, TOT_Margin_PerShare REAL, "
     "SP_Margin_PerLot REAL, EXP_Margin_PerLot REAL, TOT_Margin_PerLot REAL"},
    {"Indicator",
     "IndicatorID INTEGER NOT NULL, Indicator TEXT COLLATE NOCASE NOT NULL, "
     "IndicatorType TEXT COLLATE NOCASE NOT NULL, Description TEXT"},
}};

// Columns a database made before them lacks: added empty when it is opened.
struct AddedColumn {
    // Must be a table of kTables: the columns are added after those are created, and ALTER TABLE
    // fails on a table that does not exist.
    const char* table;
    const char* name;
    // Existing rows get NULL here, so the definition cannot be NOT NULL without a default; SQLite
    // refuses such a column.
    const char* definition;
};

// These columns also stand in the Group_Symbol definition, so a new database already has them and
// skips this step. A column written only in kTables would never reach a file whose table exists.
// The array size must match the number of rows: a larger one compiles and leaves an entry with
// null names.
constexpr std::array<AddedColumn, 3> kAddedColumns{{
    {"Group_Symbol", "Exchange", "TEXT COLLATE NOCASE"},
    {"Group_Symbol", "Token", "INTEGER"},
    {"Group_Symbol", "TradingSymbol", "TEXT COLLATE NOCASE"},
}};

// One row of the Indicator table. The texts are read as Latin-1, so characters outside it would be
// stored wrongly.
struct ShippedStudy {
    int typeNumber;  // the chart control's study type number; these never change
    const char* name;
    const char* panel;  // "Upper": drawn over the prices; "Lower": a panel of its own
    const char* description;
};

// Written only when the Indicator table is created; a study added here later does not appear in a
// database that already has the table. The type numbers have gaps and are stored as given, so a
// row's position means nothing.
constexpr std::array<ShippedStudy, 23> kStudies{{
    {0, "Simple Moving Average", "Upper", "The plain average of the last n closes."},
    {1, "Exponential Moving Average", "Upper", "An average that weighs recent closes more."},
    {2, "Time Series Moving Average", "Upper", "The end points of a moving linear regression."},
    {7, "Weighted Moving Average", "Upper", "An average weighted linearly towards recent closes."},
    {17, "Parabolic SAR", "Upper", "Stop-and-reverse points that trail the trend."},
    {21, "Directional Movement System", "Lower", "ADX with the DI+ and DI- lines: trend strength."},
    {62, "MACD Histogram", "Lower", "The distance between MACD and its signal line."},
    {101, "Bollinger Bands", "Upper", "A moving average with bands at standard deviations."},
    {102, "Commodity Channel Index", "Lower", "How far the typical price lies from its average."},
    {103, "High/Low Bands", "Upper", "Bands around a smoothed average of the prices."},
    {104, "MACD", "Lower", "The difference of two exponential averages with a signal line."},
    {105, "Momentum Oscillator", "Lower", "The close against the close n bars ago."},
    {106, "Money Flow Index", "Lower", "A volume-weighted strength index of the typical price."},
    {107, "On Balance Volume", "Lower", "Volume added on up bars and taken away on down bars."},
    {108, "Price ROC", "Lower", "The rate of change of the close in per cent."},
    {109, "Rainbow Oscillator", "Lower", "The spread of repeated moving averages."},
    {110, "Relative Strength Index", "Lower", "Average gains against average losses, 0 to 100."},
    {111, "Stochastic Momentum Index", "Lower", "The close against the middle of the recent range."},
    {112, "Stochastic Oscillator", "Lower", "The close within the recent high-low range."},
    {113, "Ultimate Oscillator", "Lower", "Buying pressure over three periods."},
    {114, "Volume Oscillator", "Lower", "The difference of two volume averages."},
    {115, "Volume ROC", "Lower", "The rate of change of the volume in per cent."},
    {116, "Williams %R", "Lower", "The close within the recent range, 0 to -100."},
}};

// Gives a table its first rows, and must run only on one just created. GroupName is UNIQUE, so a
// second run on Group_Master would fail and take the whole transaction with it; Indicator has no
// such constraint, and a second run would double the studies.
bool seed(db::Database& database, const QString& table) {
    if (table == QLatin1String("Group_Master")) {
        // In the empty table SQLite hands out row ids from 1, so the favourites group gets GroupID
        // 1 and the recommendation group 2. Changing the order changes these numbers in new
        // databases.
        for (const QString& group : {kFavoritesGroup, kRecommendationGroup})
            if (!database.exec(QStringLiteral("INSERT INTO Group_Master (GroupName, IsLocked) VALUES (?, 1)"),
                               {group}))
                return false;
    } else if (table == QLatin1String("Indicator")) {
        for (const ShippedStudy& study : kStudies)
            if (!database.exec(QStringLiteral("INSERT INTO Indicator (IndicatorID, Indicator, IndicatorType, "
                                              "Description) VALUES (?, ?, ?, ?)"),
                               {study.typeNumber, QString::fromLatin1(study.name),
                                QString::fromLatin1(study.panel), QString::fromLatin1(study.description)}))
                return false;
    }
    // A table without first rows counts as seeded.
    return true;
}

}  // namespace

// Reads the constants alone, so it needs no open database and says nothing about which tables a
// file really has.
QStringList tableNames() {
    QStringList names;
    for (const TableDefinition& table : kTables) names << QString::fromLatin1(table.name);
    return names;
}

static bool hasColumn(db::Database& database, const QString& table, const QString& column) {
    // Table names are our own constants, never outside text.
    QSqlQuery info = database.run(QStringLiteral("PRAGMA table_info(") + table + QLatin1Char(')'));
    while (info.next())
        if (info.value(1).toString().compare(column, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Each early return leaves the transaction without a commit, and that is how a failed step ends
// with nothing changed. On a database that is already up to date both loops only look and skip.
bool ensure(db::Database& database) {
    db::Transaction transaction(database);
    if (!transaction.started()) return false;
    for (const TableDefinition& table : kTables) {
        const QString name = QString::fromLatin1(table.name);
        if (database.tableExists(name)) continue;
        // A "no" from tableExists can also mean that the query itself failed. The error kind tells
        // the two apart; without this test a failed look-up would lead to creating a table that
        // may already be there.
        if (database.lastErrorKind() != db::ErrorKind::None) return false;
        // Table names are our own constants, never outside text.
        if (!database.exec(QStringLiteral("CREATE TABLE ") + name + QStringLiteral(" (") +
                           QString::fromLatin1(table.columns) + QStringLiteral(")")))
            return false;
        // Seeding shares the transaction with the creation. If the table were kept without its
        // rows, the next start would find it present and never fill it.
        if (!seed(database, name)) return false;
    }
    // Runs after the creation loop, so that each table named here exists. A Group_Symbol with only
    // ID, GroupID and ScripID gains the three contract columns, and its members hold NULL in them
    // until something fills them.
    for (const AddedColumn& added : kAddedColumns) {
        const QString table = QString::fromLatin1(added.table);
        const QString column = QString::fromLatin1(added.name);
        if (hasColumn(database, table, column)) continue;
        if (!database.exec(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD COLUMN ") + column +
                           u' ' + QString::fromLatin1(added.definition)))
            return false;
    }
    // The changes count only from here, so a commit that fails is reported like a failed
    // statement.
    return transaction.commit();
}

}  // namespace zentor::MasterSchema
