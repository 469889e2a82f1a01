#pragma once

// The portfolio engine's world in miniature for tests: the trade manager's test world with a real
// robot manager (its windows recorded), a symbol store of index options, the portfolio records and
// the services the procedures take. Tests set the symbols, add portfolios and tables, and call the
// procedures with `services`.

#include "base/BlockingFetch.h"
#include "tavo/TAVOServices.h"
#include "tavo/TAVOState.h"
#include "tests/trademanager/TradeManagerFixture.h"
#include "trademanager/MdlRobotManager.h"
#include "trademanager/TradeManagerPorts.h"

#include <QStringList>
#include <functional>
#include <vector>

namespace zentor::test {

class TavoCharts final : public ChartWindows {
public:
    std::vector<ChartWindowInfo> OpenCharts() override { return {}; }
    void SetChartTag(std::int32_t, const QString&) override {}
    void SetTradeManagerID(std::int32_t, std::int32_t) override {}
    void PreparePriceBox(std::int32_t) override {}
    bool ShowChartPane(std::int32_t) override { return false; }
    QString StockTrend(std::int32_t) override { return {}; }
    void ProcessEvents() override {}
};

class TavoServiceWindows final : public TradeServiceWindows {
public:
    void EnableRobotTimer() override {}
    void RefreshTradeManagerTab() override {}
    void EnableStartAll() override {}
    void SetBrokerButton(const QString&, std::int32_t, const QString&, bool) override {}
    void ShowErrorMessage(const QString&, const QString&) override {}
};

class TavoBroker final : public BrokerSessionView {
public:
    QString BrokerName() const override { return QStringLiteral("PAPER"); }
    void ClearWebAuthDone() override {}
};

// One symbol of the test store.
struct TavoSymbol {
    QString name;                               // ScripName
    QString instrument = QStringLiteral("OPTIDX");
    QString optionType;                         // "CE", "PE" or empty
    QString strike = QStringLiteral("0");       // the strike as the master writes it
    QString expiry = QStringLiteral("27MAR2025");
    std::int32_t lotSize = 25;
    std::int32_t lotMultiplier = 1;
    std::int32_t pairId = 0;
};

inline TavoSymbol tavoOption(const QString& name, const QString& type, std::int32_t strike,
                             const QString& expiry = QStringLiteral("27MAR2025"), std::int32_t lot = 25) {
    TavoSymbol s;
    s.name = name;
    s.optionType = type;
    s.strike = QString::number(strike);
    s.expiry = expiry;
    s.lotSize = lot;
    return s;
}

inline TavoSymbol tavoIndex(const QString& name, const QString& instrument = QStringLiteral("INDEX")) {
    TavoSymbol s;
    s.name = name;
    s.instrument = instrument;
    s.lotSize = instrument == QLatin1String("INDEX") ? 0 : 25;
    return s;
}

// Answers every fetch with the text it holds.
class TavoCannedFetch final : public BlockingFetch {
public:
    QString GetDownloadURL(const QString& url, const QString& caption) override {
        urls << url;
        captions << caption;
        if (onFetch) onFetch();
        return answer;
    }
    QString answer;
    QStringList urls;
    QStringList captions;
    std::function<void()> onFetch;  // runs while the fetch "waits", as window events would
};

class TavoWorld {
public:
    TavoWorld() { tm.robot.StopLossTextColor = kTavoNoticeColour; }

    static constexpr std::uint32_t kTavoNoticeColour = 0x0000C0;

    // Re-creates the store with these symbols (numbers 1..n in order) and indexes it, as a symbol
    // master load does.
    void setSymbols(const std::vector<TavoSymbol>& symbols) {
        const auto n = static_cast<std::int32_t>(symbols.size());
        tm.quotes.Recreate(n);
        for (std::int32_t i = 1; i <= n; ++i) {
            const TavoSymbol& s = symbols[static_cast<std::size_t>(i - 1)];
            SymbolRecord& r = *tm.quotes.SymbolAt(i);
            r.ScripName = s.name;
            r.TradingSymbol = s.name + s.expiry + s.strike + s.optionType;
            r.TradingSymbolApi = r.TradingSymbol;
            r.Exchange = QStringLiteral("NFO");
            r.InstrumentType = s.instrument;
            r.Expiry = s.expiry;
            r.OptionType = s.optionType;
            r.StrikePrice = s.strike;
            r.LotSize = s.lotSize;
            r.LotMultiplier = s.lotMultiplier;
            r.PairID = s.pairId;
            r.SegmentCode = s.optionType.isEmpty() ? 2 : 3;
            r.Token = 5000 + i;
        }
        tavo.OnSymbolMasterLoaded();
    }

    // A started BUY/SELL portfolio on the underlying with the settings most tests share.
    TAVOPortfolio portfolio(const QString& underlying, std::int32_t step, std::int32_t moneynessId,
                            std::int32_t strike = 0) const {
        TAVOPortfolio p;
        p.Underlying = underlying;
        p.StrikeDifference = step;
        p.MoneynessID = moneynessId;
        p.Moneyness = moneynessId == 1 ? QStringLiteral("ITM") : moneynessId == 2 ? QStringLiteral("ATM")
                                                                                : QStringLiteral("OTM");
        p.Strike = strike;
        p.StrikeProcessType = QStringLiteral("SWAP");
        p.StrikeTypeID = TAVOStrikeTypes::Swap;
        p.Pattern = QStringLiteral("QIPL");
        p.PatternID = TAVOPatterns::QIPL;
        p.OrderType = QStringLiteral("BUY");
        p.OrderTypeID = TAVOOrderTypes::Buy;
        p.Running = true;
        return p;
    }

    // Appends a table with these side-A and side-B quantities per stage; gives its number.
    std::int32_t addTable(const QString& pattern, const QString& name, std::vector<std::int32_t> a,
                          std::vector<std::int32_t> b) {
        TAVOIncrementTable t;
        t.TableID = tavo.tablesUpperBound() + 1;
        t.Pattern = pattern;
        t.TableName = name;
        t.LastStage = static_cast<std::int32_t>(a.size()) - 1;
        b.resize(a.size());
        t.QtyA = std::move(a);
        t.QtyB = std::move(b);
        tavo.TAVOIncrementTables.push_back(t);
        return t.TableID;
    }

    std::vector<QString> eventTexts() const {
        std::vector<QString> texts;
        for (const auto& line : tm.eventLog.lines) texts.push_back(line.text);
        return texts;
    }
    QString errorLogText() const { return tm.errorLogText(); }

    TradeManagerWorld tm;
    TavoCharts charts;
    TavoServiceWindows service;
    TavoBroker broker;
    MdlRobotManager robotManager{tm.services, {charts, service, broker}, QStringLiteral("Zentor")};
    TAVOState tavo;
    TAVOServices services{tavo,         tm.state,     tm.quotes,   tm.robot, robotManager,
                          tm.eventLog,  tm.errorLogs, tm.clock,    tm.statusBar};
};

}  // namespace zentor::test
