/*
 * Opens both stores under one TempRoot and gives tests short calls to fill them and to read back
 * what the code under test wrote. The constructor creates the schema, so the add helpers can
 * insert at once; bars are stored under the same id that addScrip pairs with a name. A failed
 * setup step is recorded as a test failure but does not stop the test.
 */
#pragma once

// A master database and a price-history store in a fresh data root, with helpers that add scrips,
// saved lists and bars: what the stock filter's tests scan.

#include "base/MasterSchema.h"
#include "marketdata/PriceHistoryStore.h"
#include "platform/db/Database.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <initializer_list>
#include <vector>

namespace zentor::test {

struct StockFilterFixture {
    // Members are destroyed in reverse order, so history and master go before the root that holds
    // their files; keep root first.
    TempRoot root;
    db::Database master;
    PriceHistoryStore history;

    StockFilterFixture() {
        // The ASSERT macros return from the function and cannot be used in a constructor, hence
        // EXPECT. The schema step needs the open database, so it comes second.
        EXPECT_TRUE(master.open(root.path(QStringLiteral("Data/VostanMaster.mdb")), db::OpenMode::CreateIfMissing));
        EXPECT_TRUE(MasterSchema::ensure(master));
        EXPECT_TRUE(history.Open(PriceHistoryStore::DefaultPath(root.root()))) << history.lastError().toStdString();
    }

    void addScrip(int id, const QString& name) {
        EXPECT_TRUE(master.exec(QStringLiteral("INSERT INTO Stock_Name (ID, ScripType, ScripName, Exchange, "
                                               "IndustryName, Status) VALUES (?, 'EQUITY', ?, 'NSE', 'STOCK', 'A')"),
                                {id, name}))
            << master.lastError().toStdString();
    }

    void addList(const QString& listName, std::initializer_list<const char*> scrips) {
        // OR IGNORE lets a list that already has its group row gain more scrips.
        EXPECT_TRUE(master.exec(QStringLiteral("INSERT OR IGNORE INTO Group_Master (GroupName) VALUES (?)"), {listName}));
        for (const char* scrip : scrips)
            EXPECT_TRUE(master.exec(QStringLiteral("INSERT INTO FILTER_STOCKS (FilterType, ScripName) VALUES (?, ?)"),
                                    {listName, QString::fromUtf8(scrip)}));
    }

    // Daily bars of consecutive dates from `firstDate` (yyyymmdd), one close each (open, high and low
    // around it).
    void addDailyCloses(int id, std::int64_t firstDate, std::initializer_list<double> closes) {
        std::vector<PriceBar> bars;
        const QDate first = QDate::fromString(QString::number(firstDate), QStringLiteral("yyyyMMdd"));
        int day = 0;
        for (double close : closes) {
            // QDate carries the month end, so 20240229 is followed by 20240301; the factor 1000000
            // then appends a zero time, giving 20240301000000.
            const std::int64_t date = first.addDays(day++).toString(QStringLiteral("yyyyMMdd")).toLongLong();
            // High and low lie one either side of the close, so every day spans exactly 2, which
            // range scans can rely on.
            bars.push_back(PriceBar{date * 1000000, close, close + 1, close - 1, close, 1000});
        }
        EXPECT_EQ(history.StoreBars(id, PriceHistoryStore::kDaily, bars), static_cast<int>(bars.size()));
    }

    void addBars(int id, std::int32_t interval, const std::vector<PriceBar>& bars) {
        EXPECT_EQ(history.StoreBars(id, interval, bars), static_cast<int>(bars.size()));
    }

    // ScripName and ChangeRs of every TMP_STOCKS row, largest change first.
    std::vector<std::pair<QString, double>> tmpStocks() {
        std::vector<std::pair<QString, double>> rows;
        // rowid puts equal changes in the order they were inserted.
        QSqlQuery q = master.run(QStringLiteral("SELECT ScripName, ChangeRs FROM TMP_STOCKS ORDER BY ChangeRs DESC, rowid"));
        while (q.next()) rows.emplace_back(q.value(0).toString(), q.value(1).toDouble());
        return rows;
    }

    QStringList listRows(const QString& listName) {
        QStringList rows;
        QSqlQuery q = master.run(QStringLiteral("SELECT ScripName FROM FILTER_STOCKS WHERE FilterType = ? ORDER BY rowid"),
                                 {listName});
        while (q.next()) rows << q.value(0).toString();
        return rows;
    }
};

}  // namespace zentor::test
