#pragma once

// A NIFTY index chart running Option Spreads with its legs already built and bound: a small option
// chain (calls and puts at 21900, 22000 and 22100), one trade-manager entry per leg and the
// chart's own entry, and an order pipeline that queues requests and fills them on paper between
// bars (`fillAll`). Each newest-bar call of a test is a `SpreadCall`: the values the call reads of
// the newest bars are taken from the chart, then the test runs the steps it looks at.

#include "marketdata/QuoteStore.h"
#include "strategies/spreads/OptionSpreadsRun.h"
#include "tests/strategies/StrategyFixture.h"
#include "trademanager/MdlTradeManagerLookups.h"
#include "trademanager/OrderPort.h"

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace zentor::test {

// The order pipeline as the legs meet it: a request waits from its initiation until `fillAll`, and
// the pipeline finds the entry of a request by its scrip.
class PaperLegOrders final : public StrategyOrders {
public:
    struct Request {
        std::int32_t scripId;
        QString side;
        std::int32_t kind;
        bool operator==(const Request&) const = default;
        friend void PrintTo(const Request& r, std::ostream* os) {
            *os << r.scripId << " " << r.side.toStdString() << " kind " << r.kind;
        }
    };

    explicit PaperLegOrders(TradeManagerState& tm) : tm_(tm) {}

    std::int32_t OrderInitiation(std::int32_t scripId, const QString& side, std::int32_t kind,
                                 std::int32_t) override {
        requests.push_back(Request{scripId, side, kind});
        waiting.push_back(Request{scripId, side, kind});
        return static_cast<std::int32_t>(requests.size());
    }
    bool GetPrvsOrdRqstIsPending(std::int32_t scripId, std::int32_t kind) override {
        for (const Request& r : waiting)
            if (r.scripId == scripId && r.kind == kind) return true;
        return false;
    }
    std::int16_t GetNextInitiationType(std::int32_t id) override {
        const TradeManagerEntry& e = tm_.at(id);
        if (e.NetQty > 0 && e.PositionOpen) return e.NetQty <= e.Quantity ? OrderKinds::Average : OrderKinds::PartialExit;
        return OrderKinds::Entry;
    }
    bool OrderPipelineIdle() const override { return waiting.empty(); }

    // Every waiting request fills at the scrip's last price, folded into the entry that holds the scrip.
    void fillAll(const QuoteStore& quotes) {
        for (const Request& r : waiting) {
            const std::int32_t id = MdlTradeManager::GetTradeManagerIndex(tm_, r.scripId);
            if (id == 0) continue;
            TradeManagerEntry& e = tm_.at(id);
            const double price = quotes.Symbols()[static_cast<std::size_t>(r.scripId)].LastPrice;
            if (r.kind == OrderKinds::Exit) {
                e.NetQty = 0;
                e.NetSide.clear();
                e.NetPrice = 0;
                e.PositionOpen = false;
            } else if (r.kind == OrderKinds::Entry) {
                e.NetQty = e.Quantity;
                e.NetSide = r.side;
                e.NetPrice = price;
                e.PositionOpen = true;
            } else if (r.kind == OrderKinds::Average) {
                e.NetQty = e.Quantity;
            }
        }
        waiting.clear();
    }

    std::vector<Request> requests;  // every request, in order
    std::vector<Request> waiting;   // not filled yet

private:
    TradeManagerState& tm_;
};

// One newest-bar call of the strategy.
struct SpreadCall {
    SpreadCall(ChartLiveWindow& live, StrategyServices& services) : chart(live, services), run(chart, true) {}
    StrategyChart chart;
    OptionSpreadsRun run;
};

class SpreadLegsFixture : public StrategyFixture, public ::testing::Test {
public:
    // Symbol numbers: 1 the chart's index, then calls and puts by rising strike.
    static constexpr std::int32_t kCe21900 = 2, kCe22000 = 3, kCe22100 = 4;
    static constexpr std::int32_t kPe21900 = 5, kPe22000 = 6, kPe22100 = 7;
    static constexpr std::int32_t kChartEntry = 1;

    SpreadLegsFixture() {
        quotes.Recreate(8);
        strategies.orders = &paper;
        settings.LoadMarketTimes();
        strategies.swapScripIdFromTradeManager = [this](std::int32_t scrip, std::int32_t id, bool) {
            tradeManager.ScripSwapDone = false;
            if (refuseSwap) return;
            TradeManagerEntry& e = tradeManager.at(id);
            e.ScripID = scrip;
            e.TradingSymbol = quotes.SymbolAt(scrip)->TradingSymbol;
            tradeManager.ScripSwapDone = true;
        };
        const std::pair<std::int32_t, const char*> options[] = {
            {kCe21900, "NIFTY23DEC21900CE"}, {kCe22000, "NIFTY23DEC22000CE"}, {kCe22100, "NIFTY23DEC22100CE"},
            {kPe21900, "NIFTY23DEC21900PE"}, {kPe22000, "NIFTY23DEC22000PE"}, {kPe22100, "NIFTY23DEC22100PE"},
        };
        c_.assign(1, OptionChainRow{});
        for (const auto& [n, name] : options) {
            SymbolRecord& s = symbol(n, QString::fromLatin1(name), QStringLiteral("NFO"), QStringLiteral("OPTIDX"));
            s.OptionType = QString::fromLatin1(name).right(2);
            s.StrikePrice = QString::fromLatin1(name).mid(10, 5);
            OptionChainRow row;
            row.ScripId = n;
            row.TradingSymbol = s.TradingSymbol;
            row.OptionType = s.OptionType;
            row.Strike = s.StrikePrice.toInt();
            row.IsValid = true;
            c_.push_back(row);
        }
    }

    // The index chart: one-minute bars of today from 09:15, symbol 1 "NIFTY 50", its own entry 1
    // with robot trading on and stopped while the legs trade.
    void loadIndexChart(const std::vector<FixtureBar>& bars) {
        loadBars(bars);
        window->scrip.COMP = QStringLiteral("ACME");
        TradeManagerEntry& own = bindEntry();
        own.InstName = QStringLiteral("INDEX");
        own.ScripName = QStringLiteral("NIFTY 50");
        own.Quantity = 50;
        window->signal.ChartStrategyID = 20;
        StrategyStateOf(live).OptionChain = c_;
    }

    // A leg on option `scrip` with its own entry (numbered in order from 2).
    struct LegPlan {
        std::int32_t scrip;
        const char* side;
        std::int32_t role = 2;
        bool balance = true;
        bool entryEnabled = true;
        bool optionLeg = false;
        double refPremium = 0;
    };
    void bindLegs(const std::vector<LegPlan>& specs) {
        std::vector<SpreadLeg>& legs = StrategyStateOf(live).SpreadLegs;
        legs.assign(1, SpreadLeg{});
        for (const LegPlan& plan : specs) {
            SpreadLeg leg;
            leg.LegNo = static_cast<std::int32_t>(legs.size());
            leg.ScripId = plan.scrip;
            for (std::size_t r = 1; r < c_.size(); ++r)
                if (c_[r].ScripId == plan.scrip) leg.ChainRow = static_cast<std::int32_t>(r);
            const SymbolRecord& s = *quotes.SymbolAt(plan.scrip);
            leg.TradingSymbol = s.TradingSymbol;
            leg.OptionType = s.OptionType;
            leg.Strike = s.StrikePrice.toInt();
            leg.Side = QLatin1String(plan.side);
            leg.OrderDirection = leg.Side == QLatin1String("BUY") ? 1 : 2;
            leg.LotFactor = 1;
            leg.StrategyID = 20;
            leg.BalanceLeg = plan.balance;
            leg.EntryEnabled = plan.entryEnabled;
            leg.OptionLegFlag = plan.optionLeg;
            leg.LegRole = plan.role;
            leg.RefPremium = plan.refPremium;
            leg.IsActive = true;
            // Its own entry.
            const std::int32_t id = tradeManager.upperBound() + 1;
            tradeManager.TradeManagerEntries.resize(static_cast<std::size_t>(id) + 1);
            TradeManagerEntry& e = tradeManager.at(id);
            e.ScripID = plan.scrip;
            e.TradingSymbol = s.TradingSymbol;
            e.Exchange = QStringLiteral("NFO");
            e.InUse = true;
            e.RobotTradeOn = true;
            e.Quantity = 50;
            e.LotSize = 50;
            e.OrderDirections = leg.OrderDirection;
            e.ExitCause = ExitCauses::NoneYet;
            e.OptionLegFlag = plan.optionLeg;
            leg.TradeManagerID = id;
            legs.push_back(leg);
        }
        // Pairs 1-2, 3-4; the inner call and put legs are each other's straddle partners.
        for (std::size_t i = 2; i < legs.size(); i += 2) {
            legs[i - 1].PairLegNo = legs[i].LegNo;
            legs[i - 1].PairTradeManagerID = legs[i].TradeManagerID;
            legs[i].PairLegNo = legs[i - 1].LegNo;
            legs[i].PairTradeManagerID = legs[i - 1].TradeManagerID;
        }
        OptionSpreadsState& s = state();
        s.LegsReady = true;
        s.LegsBound = true;
        s.ChainReady = true;
        s.UnderlyingOk = true;
        s.EntryTimeReached = true;
        window->optionSpreads.aOptionAtmIsBand = -1;
    }
    // A butterfly's four legs in chain order (ATM call, OTM call, OTM put, ATM put) bound on the
    // strikes 22000, 22100 and 21900, the ATM legs each other's straddle partners; ready to enter.
    void bindReadyButterfly(const std::vector<LegPlan>& specs) {
        bindLegs(specs);
        linkStraddle(1, 4);
        OptionSpreadsState& s = state();
        s.AtmCEStrike = 22000;
        s.AtmPEStrike = 22000;
        s.OtmCEStrike = 22100;
        s.OtmPEStrike = 21900;
        s.OrderReady = true;
    }
    void linkStraddle(std::int32_t a, std::int32_t b) {
        SpreadLeg& x = leg(a);
        SpreadLeg& y = leg(b);
        x.StraddleLegNo = b;
        x.StraddleTradeManagerID = y.TradeManagerID;
        y.StraddleLegNo = a;
        y.StraddleTradeManagerID = x.TradeManagerID;
    }

    void price(std::int32_t scrip, double last) { quotes.SymbolAt(scrip)->LastPrice = last; }

    // A newest-bar call on the chart as it stands, with the values of the newest two bars read.
    std::unique_ptr<SpreadCall> call() {
        auto k = std::make_unique<SpreadCall>(live, strategies);
        OptionSpreadsRun& r = k->run;
        const int n = stock().RecordCount();
        r.RecordCount = n;
        r.NewestBarTime = stock().GetJDate(QString(), n);
        const auto at = [&](const char* suffix, int record) {
            return ChartOperations::PriceOf(stock().GetValue(window->PriceSeriesName(suffix), record));
        };
        r.NewestOpen = at(".open", n);
        r.NewestHigh = at(".high", n);
        r.NewestLow = at(".low", n);
        r.NewestClose = at(".close", n);
        r.PrevOpen = at(".open", n - 1);
        r.PrevHigh = at(".high", n - 1);
        r.PrevLow = at(".low", n - 1);
        r.PrevClose = at(".close", n - 1);
        return k;
    }
    // The steps of a newest-bar call from the premium balance on, in the procedure's order.
    void walk(OptionSpreadsRun& r) {
        r.CheckPremiumBalance();
        const OptionSpreadsState& s = r.s;
        if (s.OrderReady && !s.NewSignalFlag && s.LegsBound && r.p.aOptionSpreadsType != 5) r.TakeEntrySignal();
        r.ActivateSpreadLegs();
        r.MarkSpreadSignal();
        r.ShiftLegStrikes();
        r.PlaceLegOrders();
    }
    // A new bar and its call.
    void bar(const FixtureBar& b) {
        openBar(b);
        auto k = call();
        walk(k->run);
    }

    OptionSpreadsState& state() {
        SpreadCall k(live, strategies);
        return k.run.s;
    }
    OptionSpreadParams& params() { return window->optionSpreads; }
    SpreadLeg& leg(std::int32_t row) { return StrategyStateOf(live).SpreadLegs[static_cast<std::size_t>(row)]; }
    TradeManagerEntry& legEntry(std::int32_t row) { return tradeManager.at(leg(row).TradeManagerID); }
    void fillAll() { paper.fillAll(quotes); }

    PaperLegOrders paper{tradeManager};
    bool refuseSwap = false;

private:
    std::vector<OptionChainRow> c_;
};

}  // namespace zentor::test
