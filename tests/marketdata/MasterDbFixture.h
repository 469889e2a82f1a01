/*
 * Gives the symbol master tests two ways to supply rows and two ways to read back the result.
 * masterRecord builds comma-separated input text, while addRow inserts straight into Stock_Name.
 * SetUp opens the database and creates the schema before the test body runs, and both addRow and
 * storedNames depend on that. What reached eventLog and what storedNames returns can then be
 * compared with the expected lists.
 */
#pragma once

// A master database in a temporary folder with every table created, and an event log that keeps
// its lines, for the tests of the symbol master.

#include "base/EventLog.h"
#include "base/MasterSchema.h"
#include "platform/db/Database.h"

#include <gtest/gtest.h>
#include <QStringList>
#include <QTemporaryDir>
#include <utility>
#include <vector>

namespace zentor::test {

class RecordingMasterLog final : public EventLog {
public:
    void LogEvent(const QString& description, std::uint32_t colour) override {
        lines.emplace_back(description, colour);
    }
    QStringList texts() const {
        QStringList result;
        for (const auto& line : lines) result.append(line.first);
        return result;
    }
    std::vector<std::pair<QString, std::uint32_t>> lines;
};

// One scrip master record of 20 fields, without the closing "|".
inline QString masterRecord(const QString& id, const QString& scripType, const QString& scripName,
                            const QString& industry, const QString& exchange = QStringLiteral("NSE"),
                            const QString& lotSize = QStringLiteral("1"),
                            const QString& status = QStringLiteral("A")) {
    // The ID field keeps its blanks while the token trims them: an id of " 7 " is written
    // unchanged but gives the token 10007.
    const QStringList fields = {id,
                                scripType,
                                scripName,
                                scripName + QStringLiteral("_SYM"),
                                QStringLiteral("Company"),
                                industry,
                                exchange,
                                QStringLiteral("EQ"),
                                QString(),
                                QString(),
                                scripName + QStringLiteral("-EQ"),
                                scripName + QStringLiteral("-API"),
                                QStringLiteral("ext"),
                                QStringLiteral("27MAR2025"),
                                QStringLiteral("2025-03-27"),
                                lotSize,
                                QStringLiteral("1"),
                                QStringLiteral("1000") + id.trimmed(),
                                QStringLiteral("0"),
                                status};
    // The two null strings join as empty fields, so 20 fields give 19 commas. Nothing is quoted,
    // so a comma inside an argument would shift the fields after it.
    return fields.join(QLatin1Char(','));
}

struct MasterDbFixture : ::testing::Test {
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so tests can use the
        // database without checking it again.
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(
            database.open(dir.filePath(QStringLiteral("VostanMaster.mdb")), db::OpenMode::CreateIfMissing))
            << database.lastError().toStdString();
        ASSERT_TRUE(MasterSchema::ensure(database)) << database.lastError().toStdString();
    }

    // Adds one Stock_Name row with the fields the load reads.
    void addRow(int id, const QString& scripType, const QString& scripName, const QString& industry,
                const QString& exchange = QStringLiteral("NSE"),
                const QString& status = QStringLiteral("A")) {
        // The twelve bound values must stay in the order of the question marks. An id of 3 gives
        // LotSize 75, Token 5003 and PairID 21. A failed insert ends addRow alone; the calling
        // test carries on without the row.
        ASSERT_TRUE(database.exec(
            QStringLiteral(
                "INSERT INTO Stock_Name (ID, ScripType, ScripName, MySymbol, CompanyName, IndustryName, "
                "Exchange, InstrumentType, OptionType, StrikePrice, TradingSymbol, TradingSymbolApi, "
                "ScripExte, Expiry, ExpiryDate, LotSize, LotMultiplier, Token, PairID, Status) "
                "VALUES (?, ?, ?, ?, 'Company', ?, ?, 'OPTIDX', 'CE', '22500', ?, ?, 'ext', "
                "'27MAR2025', '2025-03-27', ?, 2, ?, ?, ?)"),
            {id, scripType, scripName, QString(scripName + u"_SYM"), industry, exchange,
             QString(scripName + u"-EQ"), QString(scripName + u"-API"), 25 * id, 5000 + id, 7 * id, status}))
            << database.lastError().toStdString();
    }

    QStringList storedNames() {
        QStringList names;
        // Sorting by ID makes the expected list independent of the order of insertion.
        QSqlQuery query = database.run(QStringLiteral("SELECT ScripName FROM Stock_Name ORDER BY ID"));
        while (query.next()) names.append(query.value(0).toString());
        return names;
    }

    // Declared before the database because members are destroyed in reverse order: the database
    // goes first, then the folder that holds its file.
    QTemporaryDir dir;
    db::Database database;
    RecordingMasterLog eventLog;
};

}  // namespace zentor::test
