#pragma once

// A chart window with everything it needs from the program: a fresh data root, a manual clock,
// the server clock, a quote store, the trade-manager table, the settings module and an event log
// that keeps its lines.

#include "base/ClsErrorLogs.h"
#include "base/EventLog.h"
#include "chart/window/ChartWindow.h"
#include "marketdata/MdlServerClock.h"
#include "marketdata/QuoteStore.h"
#include "marketdata/ServerSession.h"
#include "platform/Clock.h"
#include "settings_store/MdlSettings.h"
#include "tests/support/TempRoot.h"
#include "trademanager/TradeManagerEntry.h"

#include <QStringList>
#include <cstdint>
#include <memory>

namespace zentor::test {

class ChartTestEventLog final : public EventLog {
public:
    void LogEvent(const QString& description, std::uint32_t colour) override {
        lines.push_back(description);
        colours.push_back(colour);
    }
    QStringList lines;
    std::vector<std::uint32_t> colours;
};

class ChartWindowFixture {
public:
    // The server date is 15 December 2023 unless told otherwise.
    explicit ChartWindowFixture(const QString& serverDate = QStringLiteral("15/12/2023 10:00:00"))
        : errorLogs(temp.root().root()), serverClock(flags), settings(temp.root(), clock, errorLogs) {
        serverClock.SetServerClock(serverDate);
        quotes.Recreate(3);
        window = std::make_unique<ChartWindow>(ChartWindowServices{
            temp.root(), clock, serverClock, quotes, tradeManager, settings, eventLog, errorLogs, period});
    }

    // Symbol n with its exchange and instrument type.
    SymbolRecord& symbol(std::int32_t n, const QString& tradingSymbol,
                         const QString& exchange = QStringLiteral("NSE"),
                         const QString& instrument = QStringLiteral("EQ")) {
        SymbolRecord& s = *quotes.SymbolAt(n);
        s.TradingSymbol = tradingSymbol;
        s.Exchange = exchange;
        s.InstrumentType = instrument;
        return s;
    }

    // Appends a candle to symbol n's list (element 0 is made when missing).
    void candle(std::int32_t n, double barTime, double open, double high, double low, double close,
                std::int32_t volume) {
        auto& bars = quotes.BarsAt(n)->Bars;
        if (bars.empty()) bars.emplace_back();
        TickBar bar;
        bar.Seq = static_cast<std::int32_t>(bars.size());
        bar.BarTime = barTime;
        bar.Open = open;
        bar.High = high;
        bar.Low = low;
        bar.Close = close;
        bar.Volume = volume;
        bars.push_back(bar);
    }

    void writeChartsIni(const QByteArray& content) {
        TempRoot::writeAll(temp.path(QStringLiteral("\\settings\\Charts.ini")), content);
    }

    TempRoot temp;
    ManualClock clock{QDateTime(QDate(2023, 12, 15), QTime(10, 0, 0))};
    ClsErrorLogs errorLogs;
    ServerSessionFlags flags;
    MdlServerClock serverClock;
    QuoteStore quotes;
    TradeManagerState tradeManager;
    MdlSettings settings;
    ChartTestEventLog eventLog;
    ChartPeriodSelection period;
    std::unique_ptr<ChartWindow> window;
};

}  // namespace zentor::test
