/*
 * Prepares the database and quote data that the market-watch tests start from. SetUp opens a new
 * database file, lays down the schema, inserts the kMaster rows and then sizes the quote store, so
 * a row's ID also serves as its symbol number. The store under test works on the same database,
 * quotes and settings that the test body reaches, and reports to recorders the body can read. A
 * derived fixture that overrides SetUp has to call this one before it touches any table.
 */
#pragma once

// A master database in a temporary data root with a small symbol master, the quote store sized to
// it, and hosts that record what the market-watch logic shows and logs (the event log is the
// symbol master tests' recording log).

#include "base/EventLog.h"
#include "base/MasterSchema.h"
#include "marketdata/QuoteStore.h"
#include "marketwatch/WatchListStore.h"
#include "platform/db/Database.h"
#include "settings_store/RobotSettings.h"
#include "tests/marketdata/MasterDbFixture.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <map>
#include <utility>
#include <vector>

namespace zentor::test {

class RecordingHost final : public WatchListHost {
public:
    void ShowCriticalMessage(const QString& text, const QString& title) override {
        messages.emplace_back(title, text);
    }
    // Keeps the last text per panel, while messages keeps each call in order.
    void SetPanelText(std::int32_t panel, const QString& text) override { panels[panel] = text; }
    std::vector<std::pair<QString, QString>> messages;  // title, text
    std::map<std::int32_t, QString> panels;
};

// One Stock_Name row of the fixture.
struct MasterRow {
    int id;
    const char* scripType;
    const char* scripName;
    const char* industry;
    const char* exchange;
    const char* expiry;
    const char* optionType;
    const char* strike;
    const char* status;
};

// IDs run from 1 without gaps, because SetUp uses the row count as the store size and the ID as
// the index. The rows differ in what a lookup has to tell apart: NIFTY is both a future (4) and an
// option (5), OLDCO has another status, and O'NEIL would break SQL pasted together without
// quoting.
inline const std::vector<MasterRow> kMaster = {
    {1, "EQUITY", "RELIANCE", "STOCK", "NSE", "", "", "0", "A"},
    {2, "EQUITY", "TCS", "STOCK", "NSE", "", "", "0", "A"},
    {3, "EQUITY", "O'NEIL", "STOCK", "NSE", "", "", "0", "A"},
    {4, "DERIVATIVES", "NIFTY", "FUTURES", "NFO", "27MAR2025", "", "0", "A"},
    {5, "DERIVATIVES", "NIFTY", "OPTIONS", "NFO", "27MAR2025", "CE", "24500", "A"},
    {6, "EQUITY", "OLDCO", "STOCK", "NSE", "", "", "0", "I"},
    {7, "COMMODITIES", "CRUDEOIL", "COMMODITY", "MCX", "18MAR2025", "", "0", "A"},
    {8, "EQUITY", "GOLDBEES", "ETF", "NSE", "", "", "0", "A"},  // outside the segment filter
};

class MarketWatchFixture : public ::testing::Test {
protected:
    static QString latin(const char* text) { return QString::fromLatin1(text); }

    void SetUp() override {
        ASSERT_TRUE(database.open(temp.path("Data/VostanMaster.mdb"), db::OpenMode::CreateIfMissing));
        ASSERT_TRUE(MasterSchema::ensure(database));
        for (const MasterRow& r : kMaster) {
            const QVariantList values{r.id,
                                      latin(r.scripType),
                                      latin(r.scripName),
                                      latin(r.industry),
                                      latin(r.exchange),
                                      latin(r.expiry),
                                      latin(r.optionType),
                                      latin(r.strike),
                                      latin(r.status),
                                      QString(latin(r.scripName) + QStringLiteral("-T"))};
            ASSERT_TRUE(database.exec(
                QStringLiteral(
                    "INSERT INTO Stock_Name (ID, ScripType, ScripName, IndustryName, Exchange, Expiry, "
                    "OptionType, StrikePrice, Status, TradingSymbol) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                values))
                << database.lastError().toStdString();
        }
        quotes.Recreate(static_cast<std::int32_t>(kMaster.size()));
        // The same "-T" text goes into the table and the store; both NIFTY rows get "NIFTY-T", so
        // it does not identify a row.
        for (const MasterRow& r : kMaster)
            quotes.SymbolAt(r.id)->TradingSymbol = QString::fromLatin1(r.scripName) + QStringLiteral("-T");
        settings.OthersTextColor = 12345;
    }

    std::int32_t groupId(const QString& name) {
        const QVariant id =
            database.scalar(QStringLiteral("SELECT GroupID FROM Group_Master WHERE GroupName = ?"), {name});
        // -1 means that no group has this name.
        return id.isValid() ? id.toInt() : -1;
    }
    // The scrip ids of a group's member rows, ascending.
    std::vector<int> members(std::int32_t group) {
        std::vector<int> ids;
        // Duplicate rows are kept, so a scrip stored twice in a group shows up twice.
        QSqlQuery q = database.run(
            QStringLiteral("SELECT ScripID FROM Group_Symbol WHERE GroupID = ? ORDER BY ScripID"), {group});
        while (q.next()) ids.push_back(q.value(0).toInt());
        return ids;
    }
    void addMember(int id, int group, int scrip) {
        const QVariantList values{id, group, scrip};
        ASSERT_TRUE(database.exec(
            QStringLiteral("INSERT INTO Group_Symbol (ID, GroupID, ScripID) VALUES (?, ?, ?)"), values))
            << database.lastError().toStdString();
    }

    TempRoot temp;
    db::Database database;
    QuoteStore quotes;
    RobotSettings settings;
    RecordingMasterLog log;
    RecordingHost host;
    // Declared last: it is built from the members above, and reverse destruction ends it before
    // them.
    WatchListStore store{{database, log, host, quotes, settings}};
};

}  // namespace zentor::test
