#pragma once

// The engine on a scripted underlying: a NIFTY index with its options every 50 points, one
// portfolio over an increment table, and the portfolio window's tick driven by hand. Orders go to
// an order desk that records them and fills them when the test says so (`EngineOrderDesk`), or to
// the real order pipeline in paper trading (the pipeline tests).

#include "tavo/PortfolioEngine.h"
#include "tests/tavo/TAVOFixture.h"
#include "trademanager/MdlTradeManagerLookups.h"
#include "trademanager/OrderPort.h"

#include <QStringList>
#include <algorithm>
#include <vector>

namespace zentor::test {

// Records the orders the engine initiates and fills them on `fill`, as the pipeline's paper pass
// would: entries open the entry's quantity, exits close the position, kind 4 brings the position
// to the entry's quantity.
class EngineOrderDesk final : public OrderPort {
public:
    struct Sent {
        std::int32_t scrip;
        QString side;
        std::int32_t kind;
        std::int32_t type;  // the initiation type the pipeline would store
        std::int32_t request;
    };
    explicit EngineOrderDesk(TradeManagerState& state) : state_(state) {}

    std::int32_t OrderInitiation(std::int32_t scripId, const QString& side, std::int32_t kind,
                                 std::int32_t) override {
        const TradeManagerEntry& e = entryOf(scripId);
        std::int32_t type = kind;
        if (kind == OrderKinds::Average)
            type = e.NetQty > e.Quantity ? OrderKinds::PartialExit : OrderKinds::Average;
        sent.push_back({scripId, side, kind, type, ++lastRequest});
        waiting.push_back(sent.back());
        return lastRequest;
    }
    bool GetPrvsOrdRqstIsPending(std::int32_t scripId, std::int32_t type) override {
        return std::any_of(waiting.begin(), waiting.end(),
                           [&](const Sent& s) { return s.scrip == scripId && s.type == type; });
    }
    // Fills every waiting order at the scrip's entry.
    void fill() {
        for (const Sent& s : waiting) {
            TradeManagerEntry& e = entryOf(s.scrip);
            if (s.kind == OrderKinds::Exit) {
                e.NetQty = 0;
                e.NetSide.clear();
                e.PositionOpen = false;
            } else {
                if (!e.PositionOpen) e.NetPrice = fillPrice;
                e.NetQty = e.Quantity;
                e.NetSide = s.side;
                e.PositionOpen = e.NetQty > 0;
            }
        }
        waiting.clear();
    }

    void PendingOrderExecute(std::int32_t) override {}
    void GetCancelAllPendingOrder(std::int32_t, const QString&) override {}
    void CancelPendingBeforeSquareOff(const QString&) override {}
    bool SyncOrderTransitions() override { return false; }
    std::vector<MdlTradeManager::RealisedRow> RealisedRows() override { return {}; }
    QString GetApiLimitStatus(std::int32_t) override { return {}; }

    std::vector<Sent> sent;
    std::vector<Sent> waiting;
    std::int32_t lastRequest = 0;
    double fillPrice = 100;

private:
    TradeManagerEntry& entryOf(std::int32_t scripId) {
        return state_.at(MdlTradeManager::GetTradeManagerIndex(state_, scripId));
    }
    TradeManagerState& state_;
};

// The NIFTY market of the scenarios: symbol 1 is the index, then a CE and a PE for every strike
// from 22300 to 22800 in steps of 50 (lot 25).
class EngineMarket {
public:
    static constexpr std::int32_t kEngineFirstStrike = 22300;
    static constexpr std::int32_t kEngineLastStrike = 22800;

    explicit EngineMarket(TavoWorld& world) : w(world) {
        std::vector<TavoSymbol> symbols{tavoIndex(QStringLiteral("NIFTY"))};
        for (std::int32_t k = kEngineFirstStrike; k <= kEngineLastStrike; k += 50) {
            symbols.push_back(tavoOption(QStringLiteral("NIFTY"), QStringLiteral("CE"), k));
            symbols.push_back(tavoOption(QStringLiteral("NIFTY"), QStringLiteral("PE"), k));
        }
        w.setSymbols(symbols);
        for (std::int32_t n = 2; n <= w.tm.quotes.SymbolCount(); ++n)
            w.tm.quotes.SymbolAt(n)->LastPrice = 100;
    }

    std::int32_t option(const QString& type, std::int32_t strike) const {
        const std::int32_t k = (strike - kEngineFirstStrike) / 50;
        return 2 + 2 * k + (type == QLatin1String("PE") ? 1 : 0);
    }
    void underlying(double price) { w.tm.quotes.SymbolAt(1)->LastPrice = price; }
    void optionPrice(const QString& type, std::int32_t strike, double price) {
        w.tm.quotes.SymbolAt(option(type, strike))->LastPrice = price;
    }

    TavoWorld& w;
};

// A portfolio on NIFTY with strike step 50 and a band of 100 points over a table of the pattern.
struct EnginePortfolioSetup {
    std::int32_t strikeType = TAVOStrikeTypes::Swap;
    std::int32_t pattern = TAVOPatterns::QIPL;
    std::int32_t orderType = TAVOOrderTypes::Buy;
    std::int32_t plCalc = TAVOStagePLCalcs::Quantity;
    bool pause = false;
    std::int32_t pauseType = TAVOStagePauseTypes::PSP;
    std::vector<std::int32_t> sideA{2, 3, 4};
    std::vector<std::int32_t> sideB{1, 1, 2};
};

inline QString enginePatternName(std::int32_t pattern) {
    static const char* const names[] = {"", "QIPL", "QILL", "CQIAB", "CQIBA"};
    return QLatin1String(names[pattern]);
}

inline std::int32_t engineAddPortfolio(TavoWorld& w, const EnginePortfolioSetup& setup) {
    TAVOPortfolio p = w.portfolio(QStringLiteral("NIFTY"), 50, TAVOMoneyness::ATM);
    p.UnderlyingScripId = 1;
    p.StrikeTypeID = setup.strikeType;
    p.StrikeProcessType =
        setup.strikeType == TAVOStrikeTypes::Swap ? QStringLiteral("SWAP") : QStringLiteral("ADJUST");
    p.PatternID = setup.pattern;
    p.Pattern = enginePatternName(setup.pattern);
    p.OrderTypeID = setup.orderType;
    p.OrderType = setup.orderType == TAVOOrderTypes::Buy ? QStringLiteral("BUY") : QStringLiteral("SELL");
    p.StagePLCalcID = setup.plCalc;
    p.StagePLCalc =
        QStringList{QString(), QStringLiteral("Amnt"), QStringLiteral("Qty"), QStringLiteral("Extnd")}.value(
            setup.plCalc);
    p.StagePause = setup.pause;
    p.StagePauseTypeID = setup.pauseType;
    p.StagePauseType = QStringList{QString(), QStringLiteral("PSP"), QStringLiteral("LSP"),
                                   QStringLiteral("PSP-DESC"), QStringLiteral("LSP-ASC")}
                           .value(setup.pauseType);
    p.StageAdjustment = 100;
    p.LotSize = 25;
    p.LotMultiplier = 1;
    const QString table = p.Pattern + QStringLiteral(" TYPE 1");
    p.IncrementalTableID = w.addTable(p.Pattern, table, setup.sideA, setup.sideB);
    p.IncrementalTable = table;
    return w.tavo.AppendPortfolio(p);
}

// The engine over the recording desk, with the NFO session found open.
struct EngineRig {
    EngineRig() { w.tavo.TAVONfoSessionOpen = true; }

    TAVOPortfolio& portfolio() { return w.tavo.at(1); }
    TradeManagerEntry& callLeg() { return w.tm.state.at(portfolio().CallTradeManagerID); }
    TradeManagerEntry& putLeg() { return w.tm.state.at(portfolio().PutTradeManagerID); }
    TAVOPortfolioTrans& trans(std::int32_t k) {
        return w.tavo.at(1).Transactions.at(static_cast<std::size_t>(k));
    }
    // The event-log texts from line `from` on.
    QStringList linesFrom(std::size_t from) const {
        QStringList texts;
        for (std::size_t i = from; i < w.tm.eventLog.lines.size(); ++i) texts << w.tm.eventLog.lines[i].text;
        return texts;
    }
    std::size_t lineCount() const { return w.tm.eventLog.lines.size(); }
    // Moves the underlying and runs one tick.
    void tickAt(double price) {
        market.underlying(price);
        engine.Tick();
    }

    TavoWorld w;
    EngineMarket market{w};
    EngineOrderDesk desk{w.tm.state};
    bool stopNewOrders = false;
    PortfolioEngine engine{{w.services, w.tm.services, desk, [this](const QString&) { return stopNewOrders; },
                            [](const QString&) { return true; }, [] { return false; }}};
};

}  // namespace zentor::test
