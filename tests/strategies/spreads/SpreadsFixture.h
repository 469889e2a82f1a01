#pragma once

// A NIFTY chart set to Option Spreads: symbol 1 the "NIFTY 50" index (chart and entry 1), symbol 2
// its near-month future, symbols 3 to 7 the calls and 8 to 12 the puts of the near expiry at
// 21900 ... 22100, symbols 13 and 14 a call and a put of the next expiry at 22000, symbol 15 a
// BANKNIFTY call and symbol 16 an inactive NIFTY call. One-minute bars from 09:15 of the server's
// day; the trade manager's entries are made by a stand-in of the robot manager that appends them.

#include "marketdata/QuoteStore.h"
#include "settings_store/MdlSettings.h"
#include "strategies/spreads/OptionSpreads.h"
#include "strategies/spreads/OptionSpreadsRun.h"
#include "tests/strategies/StrategyFixture.h"
#include "trademanager/TradeManagerEntry.h"

#include <map>
#include <vector>

namespace zentor::test {

class SpreadsFixture : public StrategyFixture {
public:
    static constexpr std::int32_t kStrikes[] = {21900, 21950, 22000, 22050, 22100};
    static constexpr std::int32_t kFirstCall = 3;
    static constexpr std::int32_t kFirstPut = 8;
    static constexpr std::int32_t kNextCall = 13;
    static constexpr std::int32_t kNextPut = 14;

    SpreadsFixture() {
        settings.LoadMarketTimes();
        strategies.addScripToTradeManager = [this](std::int32_t scripId, bool reuse) {
            addCalls.push_back(scripId);
            return refuseAdd ? 0 : appendEntryFor(scripId, reuse);
        };
    }

    // The index chart with `bars` one-minute bars from 09:15 (closes 22000, 22001, ...), its entry
    // 1 (robot trading on), the option master and the strategy chosen.
    void loadIndexChart(int bars = 30) {
        std::vector<FixtureBar> list;
        for (int i = 0; i < bars; ++i) {
            const double p = 22000 + i;
            list.push_back({p, p + 3, p - 3, p + 1});
        }
        quotes.Recreate(20);
        loadBars(list);
        SymbolRecord& index = *quotes.SymbolAt(1);
        index.ScripName = QStringLiteral("NIFTY 50");
        index.InstrumentType = QStringLiteral("INDEX");
        index.IsActive = true;
        index.PairID = 2;
        SymbolRecord& future = symbol(2, QStringLiteral("NIFTY23DECFUT"), QStringLiteral("NFO"), QStringLiteral("FUTIDX"));
        future.ScripName = QStringLiteral("NIFTY");
        future.IsActive = true;
        for (int k = 0; k < 5; ++k) {
            option(kFirstCall + k, "NIFTY", "CE", kStrikes[k], "21DEC2023");
            option(kFirstPut + k, "NIFTY", "PE", kStrikes[k], "21DEC2023");
        }
        option(kNextCall, "NIFTY", "CE", 22000, "28DEC2023");
        option(kNextPut, "NIFTY", "PE", 22000, "28DEC2023");
        option(15, "BANKNIFTY", "CE", 46000, "21DEC2023");
        option(16, "NIFTY", "CE", 22150, "21DEC2023").IsActive = false;

        TradeManagerEntry& e = bindEntry();
        e.InstName = QStringLiteral("INDEX");
        e.ScripName = QStringLiteral("NIFTY 50");
        e.Quantity = 50;
        e.LotSize = 50;
        e.ChartHwnd = 777;
        e.ChartStrategy = QStringLiteral("Sprd: Bttrfly+");
        window->signal.ChartStrategyID = StrategyIds::OptionSpreads;
    }

    SymbolRecord& option(std::int32_t n, const char* underlying, const char* type, std::int32_t strike,
                         const char* expiry) {
        const QString text = QString::fromLatin1(underlying) + QStringLiteral("23DEC") + QString::number(strike) +
                             QString::fromLatin1(type);
        SymbolRecord& s = symbol(n, text, QStringLiteral("NFO"), QStringLiteral("OPTIDX"));
        s.ScripName = QString::fromLatin1(underlying);
        s.OptionType = QString::fromLatin1(type);
        s.StrikePrice = QString::number(strike);
        s.Expiry = QString::fromLatin1(expiry);
        s.IsActive = true;
        return s;
    }

    // Last prices of the near calls and puts, by strike order.
    void prices(const std::vector<double>& calls, const std::vector<double>& puts) {
        for (std::size_t k = 0; k < calls.size(); ++k) quotes.SymbolAt(kFirstCall + std::int32_t(k))->LastPrice = calls[k];
        for (std::size_t k = 0; k < puts.size(); ++k) quotes.SymbolAt(kFirstPut + std::int32_t(k))->LastPrice = puts[k];
    }

    void writeSpreads(const QByteArray& keys) { writeStrategyIni("[Option Spreads:1]\r\n" + keys); }

    void fullRun() {
        StrategyChart c = chart();
        OptionSpreadsStrategy(c, false, false);
    }
    // A new bar with a newest-bar call.
    void nextBar(const FixtureBar& b) {
        openBar(b);
        newestRun();
    }
    void newestRun() {
        StrategyChart c = chart();
        OptionSpreadsStrategy(c, true, false);
    }

    OptionSpreadsState& state() { return StrategyStateOf(live).Own<OptionSpreadsState>(StrategyIds::OptionSpreads); }
    std::vector<SpreadLeg>& legs() { return StrategyStateOf(live).SpreadLegs; }
    std::vector<OptionChainRow>& chain() { return StrategyStateOf(live).OptionChain; }
    OptionSpreadParams& params() { return window->optionSpreads; }
    QString errorLog() {
        return QString::fromLatin1(TempRoot::readAll(temp.path(QStringLiteral("\\Logs\\Error.txt"))));
    }

    std::vector<std::int32_t> addCalls;
    bool refuseAdd = false;
};

}  // namespace zentor::test
