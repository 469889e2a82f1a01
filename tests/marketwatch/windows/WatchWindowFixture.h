#pragma once

// A master database in a temporary data root with a few scrips and groups, a small quote store and
// the market watch and group manager built over them, every service of the main window recorded.

#include "base/BlockingFetch.h"
#include "base/EventLog.h"
#include "base/MasterSchema.h"
#include "marketdata/QuoteStore.h"
#include "marketwatch/OneMinuteAlert.h"
#include "marketwatch/StockRecommendations.h"
#include "marketwatch/WatchListStore.h"
#include "marketwatch/windows/FrmGroups.h"
#include "marketwatch/windows/FrmMarketWatch.h"
#include "platform/Clock.h"
#include "platform/db/Database.h"
#include "platform/grid/FlexGrid.h"
#include "settings_store/RobotSettings.h"
#include "tests/support/TempRoot.h"
#include "trademanager/TradeManagerEntry.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <memory>
#include <ostream>
#include <vector>

namespace zentor::test {

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

struct ColourLog final : EventLog {
    struct Line {
        QString text;
        std::uint32_t colour;
    };
    std::vector<Line> lines;
    void LogEvent(const QString& description, std::uint32_t colour) override {
        lines.push_back({description, colour});
    }
};

// Title and text are joined as "title: text", so one string comparison checks both. The panel
// number is dropped; only the order of the texts is kept.
struct RecordingHost final : WatchListHost {
    QStringList critical;
    QStringList panels;
    void ShowCriticalMessage(const QString& text, const QString& title) override {
        critical << title + ": " + text;
    }
    void SetPanelText(std::int32_t, const QString& text) override { panels << text; }
};

// Gives the same answer to every request and touches no network. Set the answer before the call
// under test; the second argument is not recorded.
struct TableFetch final : BlockingFetch {
    QString answer;
    QStringList urls;
    QString GetDownloadURL(const QString& url, const QString&) override {
        urls << url;
        return answer;
    }
};

struct RecordingActionWatch final : ActionWatchLog {
    std::vector<std::pair<std::int32_t, QString>> rows;
    void LogEvent(std::int32_t symbol, const QString& description) override {
        rows.emplace_back(symbol, description);
    }
};

struct Box {
    QString text;
    QString title;
    int icon;
};

struct OrderCall {
    std::int32_t symbol;
    QString side;
    QString caller;
    std::int32_t mode;
};

// Members are destroyed in reverse order of declaration, so the window goes before the group
// manager, that before the stores, and the database before the temporary root. Keep a new service
// above whatever refers to it.
class WatchWindowFixture : public ::testing::Test {
protected:
    // Uses EXPECT because the ASSERT macros return from the function and do not compile in a
    // constructor. A failed open is therefore reported, but construction goes on.
    WatchWindowFixture() {
        EXPECT_TRUE(
            db.open(temp.path(QStringLiteral("Data/VostanMaster.mdb")), db::OpenMode::CreateIfMissing));
        EXPECT_TRUE(MasterSchema::ensure(db));
        quotes.Recreate(40);
        // Four different non-zero colours, so a colour found in a result points to exactly one
        // setting.
        robot.OthersTextColor = 0x123456;
        robot.StartRobotColor = 0x00AA00;
        robot.StopRobotColor = 0x0000AA;
        robot.OpenRobotColor = 0xAA0000;
        store = std::make_unique<WatchListStore>(WatchListStore::Services{db, log, host, quotes, robot});
        recommendations = std::make_unique<StockRecommendations>(StockRecommendations::Services{
            *store, fetch, log, [] { return QStringLiteral("http://127.0.0.1:9"); },
            [] { return QStringLiteral("PID"); }});
        groups = std::make_unique<GroupManager>(
            FrmGroupsServices{*store,
                              messageBox(),
                              [this](std::int32_t id, const QString& name, bool append) {
                                  // The group manager is built before the window, so a group
                                  // raised before makeWatch is ignored here instead of going
                                  // through a null pointer.
                                  if (watch) watch->RaiseGroupMasters(id, name, append);
                              },
                              [this] { return clipboard; },
                              {},
                              {},
                              [] {}});
    }

    // Each caller gets its own closure, but all append to the same list, so boxes from the group
    // manager and the window appear in the order they were shown.
    MessageBoxFn messageBox() {
        return [this](const QString& text, const QString& title, int icon) {
            boxes.push_back({text, title, icon});
        };
    }

    // Call it after setting the state the window should see when it is constructed. A second call
    // replaces the window, which leaves references from the first call dangling.
    FrmMarketWatch& makeWatch() {
        watch = std::make_unique<FrmMarketWatch>(FrmMarketWatchServices{
            quotes,
            *store,
            *recommendations,
            tradeManager,
            robot,
            clock,
            log,
            actions,
            [] { return false; },
            [this] { return connected; },
            [this] { return serverClock; },
            [this] { ++dayQuoteRequests; },
            [this](const QString& t) { statusTexts << t; },
            messageBox(),
            [this](std::int32_t symbol, const QString& side, const QString& caller, std::int32_t mode,
                   const QString&, double) {
                // The last two arguments of the order callback are not recorded, so a test cannot
                // check them through this list.
                orders.push_back({symbol, side, caller, mode});
            },
            [this](const QString&, std::int32_t symbol, bool) { charts.push_back(symbol); },
            groups.get(),
            {},
            {},
            {},
            [] {}});
        watch->resize(1333, 400);
        return *watch;
    }

    // A row of the symbol master; the quote store learns its trading symbol.
    void addScrip(int id, const QString& exchange, const QString& industry, const QString& scripType,
                  const QString& name, const QString& expiry = QStringLiteral(""),
                  const QString& optionType = QStringLiteral(""), const QString& strike = QStringLiteral("0"),
                  const QString& status = QStringLiteral("A")) {
        // The name is stored both as ScripName and as TradingSymbol. A failed ASSERT leaves only
        // this helper, so the test itself carries on without the quote store entry.
        ASSERT_TRUE(db.exec(
            QStringLiteral("INSERT INTO Stock_Name (ID, ScripType, ScripName, IndustryName, Exchange, "
                           "OptionType, StrikePrice, TradingSymbol, Expiry, Status) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {id, scripType, name, industry, exchange, optionType, strike, name, expiry, status}))
            << db.lastError().toStdString();
        // An id the quote store has no record for still gets its database row; only the quote side
        // is skipped.
        if (SymbolRecord* s = quotes.SymbolAt(id)) {
            s->TradingSymbol = name;
            s->SegmentEnabled = true;
        }
    }
    void addStock(int id, const QString& name) {
        addScrip(id, QStringLiteral("NSE"), QStringLiteral("STOCK"), QStringLiteral("EQUITY"), name);
    }
    // Returns 0 if the group could not be created. The lock is written straight to the table,
    // after creation, so the store's own methods play no part in it.
    std::int32_t addGroup(const QString& name, bool locked = false) {
        std::int32_t id = 0;
        EXPECT_EQ(store->CreateGroup(name, &id), GroupChange::Done);
        if (locked) {
            EXPECT_TRUE(
                db.exec(QStringLiteral("UPDATE Group_Master SET IsLocked = 1 WHERE GroupID = ?"), {id}));
        }
        return id;
    }
    void addMembers(std::int32_t group, std::initializer_list<int> scrips) {
        for (int s : scrips) {
            EXPECT_EQ(store->AddScripToGroup(group, s), GroupChange::Done);
        }
    }
    // GroupScrips takes a name, so the id is first resolved through groupName. The ids come back
    // in the order of ByExchangeIdName, not in the order they were added.
    std::vector<int> groupMembers(std::int32_t group) {
        std::vector<int> out;
        for (const GroupScripRow& r : store->GroupScrips(groupName(group), GroupRowOrder::ByExchangeIdName))
            out.push_back(r.Id);
        return out;
    }
    QString groupName(std::int32_t group) {
        return db.scalar(QStringLiteral("SELECT GroupName FROM Group_Master WHERE GroupID = ?"), {group})
            .toString();
    }

    // Needs a prior makeWatch; the pointer is null until then.
    grid::FlexGridModel& watchGrid() { return watch->gridModel(); }
    // Column `col` of every data row of a grid.
    static QStringList column(const grid::FlexGridModel& m, int col) {
        QStringList out;
        for (int r = 1; r < m.rows(); ++r) out << m.text(r, col);
        return out;
    }
    // Sends a press without a release. sendEvent delivers directly instead of queueing, so the
    // effects can be checked as soon as this returns.
    static void key(QWidget& target, int code) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
        QCoreApplication::sendEvent(&target, &press);
    }

    TempRoot temp;
    db::Database db;
    QuoteStore quotes;
    TradeManagerState tradeManager;
    RobotSettings robot;
    ManualClock clock{QDateTime(QDate(2026, 1, 5), QTime(10, 0, 0))};
    ColourLog log;
    RecordingHost host;
    TableFetch fetch;
    RecordingActionWatch actions;
    std::unique_ptr<WatchListStore> store;
    std::unique_ptr<StockRecommendations> recommendations;
    std::unique_ptr<GroupManager> groups;
    std::unique_ptr<FrmMarketWatch> watch;

    bool connected = true;
    // The same moment as the manual clock above, 10:00 on 5 January 2026. The two are separate, so
    // moving one does not move the other.
    dt::OleDate serverClock = dt::fromParts(2026, 1, 5, 10, 0, 0).value_or(0);
    QString clipboard;
    std::vector<Box> boxes;
    QStringList statusTexts;
    std::vector<OrderCall> orders;
    std::vector<std::int32_t> charts;
    int dayQuoteRequests = 0;
};

}  // namespace zentor::test
