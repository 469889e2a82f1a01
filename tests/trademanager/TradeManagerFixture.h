#pragma once

// The trade manager's world in miniature for tests: a temporary data root with its settings
// folder, a symbol table, a tax table, a master database, a manual clock and recording stand-ins
// for the event log and the status bar. Tests add symbols and entries and call the procedures
// with `services`.

#include "base/ClsErrorLogs.h"
#include "base/EventLog.h"
#include "marketdata/MdlServerClock.h"
#include "marketdata/QuoteStore.h"
#include "platform/Clock.h"
#include "platform/db/Database.h"
#include "settings_store/RobotSettings.h"
#include "settings_store/SettingsStore.h"
#include "settings_store/TaxTable.h"
#include "tests/support/TempRoot.h"
#include "trademanager/TradeManagerEntry.h"
#include "trademanager/TradeManagerPorts.h"
#include "trademanager/TradeManagerServices.h"

#include <QFile>
#include <QTime>
#include <cctype>
#include <map>
#include <string>
#include <vector>

namespace zentor::test {

// Names parameterised cases by their `name` member, with every character that gtest does not
// accept in a name turned into "_".
struct CaseName {
    template <typename Info>
    std::string operator()(const Info& info) const {
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    }
};

class RecordingEventLog final : public EventLog {
public:
    struct Line {
        QString text;
        std::uint32_t colour;
    };
    void LogEvent(const QString& description, std::uint32_t colour) override {
        lines.push_back({description, colour});
    }
    std::vector<Line> lines;
};

class RecordingStatusBar final : public TradeManagerStatusBar {
public:
    struct State {
        std::int32_t state;
        QString text;
    };
    void SetPanelText(std::int32_t panel, const QString& text) override { texts[panel] = text; }
    void SetPanelState(std::int32_t state, std::int32_t panel, const QString& text) override {
        states[panel] = {state, text};
    }
    void SetPanelToolTip(std::int32_t panel, const QString& tip) override { tips[panel] = tip; }
    std::map<std::int32_t, QString> texts;
    std::map<std::int32_t, QString> tips;
    std::map<std::int32_t, State> states;
};

struct SymbolSetup {
    QString tradingSymbol;
    QString exchange = QStringLiteral("NFO");
    QString instrument = QStringLiteral("FUTIDX");
    std::int32_t lotSize = 50;
    std::int32_t lotMultiplier = 1;
    double lastPrice = 0;
    std::int32_t segment = 2;
};

class TradeManagerWorld {
public:
    TradeManagerWorld()
        : errorLogs(temp.root().root()),
          settingsStore(temp.root(), clock, errorLogs),
          serverClock(sessionFlags),
          services{state,    robot,    quotes,    taxTable, settingsStore, serverClock,
                   masterDb, eventLog, errorLogs, clock,    statusBar} {
        quotes.Recreate(0);
    }

    // Appends a symbol and gives its number.
    std::int32_t addSymbol(const SymbolSetup& setup) {
        specs.push_back(setup);
        const std::int32_t n = static_cast<std::int32_t>(specs.size());
        quotes.Recreate(n);
        for (std::int32_t i = 1; i <= n; ++i) {
            const SymbolSetup& s = specs[static_cast<std::size_t>(i - 1)];
            SymbolRecord& r = *quotes.SymbolAt(i);
            r.TradingSymbol = s.tradingSymbol;
            r.TradingSymbolApi = s.tradingSymbol + QStringLiteral("-API");
            r.ScripName = s.tradingSymbol;
            r.Exchange = s.exchange;
            r.InstrumentType = s.instrument;
            r.Expiry = QStringLiteral("27MAR2025");
            r.OptionType = QStringLiteral("XX");
            r.StrikePrice = QStringLiteral("0");
            r.LotSize = s.lotSize;
            r.LotMultiplier = s.lotMultiplier;
            r.Token = 1000 + i;
            r.LastPrice = s.lastPrice;
            r.SegmentCode = s.segment;
        }
        return n;
    }

    // Appends an entry in use for the scrip and gives its number (without the robot manager).
    std::int32_t addEntry(std::int32_t scripId) {
        const SymbolRecord& s = *quotes.SymbolAt(scripId);
        TradeManagerEntry e;
        e.ScripID = scripId;
        e.TradingSymbol = s.TradingSymbol;
        e.SymbolApi = s.TradingSymbolApi;
        e.ScripName = s.ScripName;
        e.Exchange = s.Exchange;
        e.InstName = s.InstrumentType;
        e.Expiry = s.Expiry;
        e.LotSize = s.LotSize;
        e.LotMultiplier = s.LotMultiplier;
        e.Quantity = s.LotSize;
        e.InUse = true;
        state.TradeManagerEntries.push_back(e);
        return state.upperBound();
    }

    // Gives the entry an open net position.
    void openPosition(std::int32_t id, const QString& side, std::int32_t qty, double price) {
        TradeManagerEntry& e = state.at(id);
        e.NetSide = side;
        e.BookSide = qty > 0 ? side : QString();
        e.NetQty = qty;
        e.NetPrice = price;
        e.PositionOpen = qty > 0;
    }

    // The program's clock moves to the time of day (a clock already within that second stays) and
    // the clock timer's tick copies it, as in a run.
    void setServerTime(int h, int m, int s) {
        const QTime second(h, m, s);
        if (clock.now().time().msecsSinceStartOfDay() / 1000 != second.msecsSinceStartOfDay() / 1000)
            clock.setNow(QDateTime(clock.now().date(), second));
        serverClock.ClockTick(clock.now().time());
    }

    QString errorLogText() const {
        QFile f(errorLogs.logsFolder() + QStringLiteral("/Error.txt"));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromLatin1(f.readAll());
    }

    TempRoot temp;
    ManualClock clock;
    ClsErrorLogs errorLogs;
    SettingsStore settingsStore;
    ServerSessionFlags sessionFlags;
    MdlServerClock serverClock;
    TradeManagerState state;
    RobotSettings robot;
    QuoteStore quotes;
    TaxTable taxTable;
    db::Database masterDb;
    RecordingEventLog eventLog;
    RecordingStatusBar statusBar;
    TradeManagerServices services;
    std::vector<SymbolSetup> specs;
};

}  // namespace zentor::test
