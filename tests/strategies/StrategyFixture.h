#pragma once

// A chart window with its live half and the strategies' program services: a recording order
// pipeline, the trading windows as two switches, automatic trading, and a chart of symbol 1 "ACME"
// built from the bars a test gives, as the chart timer's load builds it.

#include "chart/window/LiveTicks.h"
#include "chart/window/StrategyDispatch.h"
#include "strategies/StrategyCatalog.h"
#include "strategies/framework/StrategyChart.h"
#include "tests/chart/window/ChartLiveFixture.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <chrono>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zentor::test {

class RecordingStrategyOrders final : public StrategyOrders {
public:
    struct Call {
        std::int32_t scripId;
        QString side;
        std::int32_t kind;
        std::int32_t initiatedBy;
        bool operator==(const Call&) const = default;
        friend void PrintTo(const Call& c, std::ostream* os) {
            *os << c.scripId << " " << c.side.toStdString() << " kind " << c.kind << " by " << c.initiatedBy;
        }
    };

    std::int32_t OrderInitiation(std::int32_t scripId, const QString& side, std::int32_t kind,
                                 std::int32_t initiatedBy) override {
        calls.push_back(Call{scripId, side, kind, initiatedBy});
        return refuse ? 0 : static_cast<std::int32_t>(calls.size());
    }
    bool GetPrvsOrdRqstIsPending(std::int32_t scripId, std::int32_t initiationType) override {
        return pending.count({scripId, initiationType}) > 0;
    }
    std::int16_t GetNextInitiationType(std::int32_t) override { return nextType; }
    bool OrderPipelineIdle() const override { return idle; }
    bool CancelWorkingOpenings(std::int32_t scripId) override {
        if (workingOpenings.count(scripId) == 0) return false;
        cancelsAsked.push_back(scripId);
        return true;
    }

    std::vector<Call> calls;
    bool refuse = false;                    // the pipeline queues nothing
    std::set<std::pair<int, int>> pending;  // (scrip, initiation type) waiting
    std::int16_t nextType = 1;
    bool idle = true;
    std::set<int> workingOpenings;  // scrips with an opening still working at the broker
    std::vector<int> cancelsAsked;  // the scrips whose working openings were asked to be cancelled
};

struct FixtureBar {
    double open, high, low, close;
};

// The bars, closed, and the first tick of the next: a full run judges the closed bars only, the
// newest record being still forming.
inline std::vector<FixtureBar> thenForming(std::vector<FixtureBar> bars) {
    const double last = bars.back().close;
    bars.push_back({last, last, last, last});
    return bars;
}

// Every strategy the chart's strategy menu reaches, by its row in the strategy table: the rows
// with a registered procedure.
inline std::vector<std::int32_t> MenuStrategyIds() {
    StrategyRegistry registry;
    StrategyServices services;
    RegisterStrategies(registry, services);
    std::vector<std::int32_t> ids;
    for (const StrategyRow& row : StrategyTable())
        if (registry.Find(row.id) != nullptr) ids.push_back(row.id);
    return ids;
}

class StrategyFixture : public ChartLiveFixture {
public:
    StrategyFixture() {
        strategies.orders = &orders;
        strategies.isStopNewOrderTime = [this](const QString&) { return stopNewOrders; };
        strategies.isTradingTime = [this](const QString&) { return tradingTime; };
        tradeManager.TradingType = 3;
        services.emptyStrategyLists = [](ChartLiveWindow& chart) { EmptyStrategyLists(chart); };
    }

    // Symbol 1 "ACME" with one bar per minute from `start` (bars of a later day start a new date
    // when `dayBreakAfter` bars of the first day are given), loaded into a one-minute chart.
    void loadBars(const std::vector<FixtureBar>& bars,
                  const QDateTime& start = QDateTime(QDate(2023, 12, 15), QTime(9, 15)),
                  int dayBreakAfter = 0) {
        symbol(1, QStringLiteral("ACME"));
        QDateTime t = start;
        for (std::size_t i = 0; i < bars.size(); ++i) {
            if (dayBreakAfter > 0 && i == static_cast<std::size_t>(dayBreakAfter)) {
                t = QDateTime(start.date().addDays(1), start.time());
            }
            const FixtureBar& b = bars[i];
            candle(1, barTime(t), b.open, b.high, b.low, b.close, 10);
            t = t.addSecs(60);
        }
        loadOneMinuteChart();
    }

    // Symbol 1's candles, as they stand, loaded into a one-minute chart.
    void loadOneMinuteChart() { loadChart(1); }

    // Symbol 1's candles, as they stand, loaded into a chart of `minutes` minutes.
    void loadChart(int minutes) { loadChartInto(*window, minutes); }

    // The same into another chart window (a second window of the scrip), of `chartType`.
    void loadChartInto(ChartWindow& w, int minutes, std::int32_t chartType = ChartTypes::Normal) {
        period.ChartInterval = minutes;
        period.ChartPeriod = 5;
        w.look.ChartType = chartType;
        w.requests.ChartReqInterval = minutes;
        w.requests.ChartPrvInterval = minutes;
        w.StockChart.Tag = QStringLiteral("1");
        w.LoadData(1);
        w.LoadChart(QStringLiteral("ACME"));
        w.Tag = QStringLiteral("1");
        w.scrip.CompCode = 1;
        w.scrip.ScripID = 1;
    }

    // The time number of a candle (yyyymmddhhmmss).
    static double barTime(const QDateTime& t) {
        return t.toString(QStringLiteral("yyyyMMddhhmmss")).toDouble();
    }

    // An entry of the trade manager for symbol 1, bound to the chart, robot trading on.
    TradeManagerEntry& bindEntry() {
        tradeManager.TradeManagerEntries.resize(2);
        TradeManagerEntry& e = tradeManager.at(1);
        e.ScripID = 1;
        e.TradingSymbol = QStringLiteral("ACME");
        e.Exchange = QStringLiteral("NSE");
        e.InUse = true;
        e.RobotTradeOn = true;
        e.Quantity = 10;
        window->scrip.TradeManagerID = 1;
        return e;
    }

    // A trade-manager entry appended for a symbol, as the robot manager adds a scrip for an option
    // leg of a chart; 0 when the symbol's entry is in use and `reuse` is off.
    std::int32_t appendEntryFor(std::int32_t scripId, bool reuse) {
        for (std::int32_t i = 1; i <= tradeManager.upperBound(); ++i) {
            const TradeManagerEntry& e = tradeManager.at(i);
            if (e.InUse && e.ScripID == scripId && !reuse) return 0;
        }
        TradeManagerEntry e;
        const SymbolRecord& s = *quotes.SymbolAt(scripId);
        e.ScripID = scripId;
        e.TradingSymbol = s.TradingSymbol;
        e.ScripName = s.ScripName;
        e.Exchange = s.Exchange;
        e.InstName = s.InstrumentType;
        e.OptionType = s.OptionType;
        e.StrikePrice = s.StrikePrice;
        e.InUse = true;
        tradeManager.TradeManagerEntries.push_back(e);
        return tradeManager.upperBound();
    }

    StrategyChart chart() { return StrategyChart(live, strategies); }

    // The chart's picture marks as "key@record:price", in the order they were placed.
    std::string pictureMarks() const {
        std::string out;
        for (const ChartObject* o : window->StockChart.objects()) {
            if (o->kind != 505) continue;
            if (!out.empty()) out += ' ';
            out += o->name.toStdString() + "@" + std::to_string(o->record1) + ":" +
                   QString::number(o->value1).toStdString();
        }
        return out;
    }
    // The chart's picture marks as "key record price picture text", in the order they were placed.
    std::vector<QString> markDetails() const {
        std::vector<QString> all;
        for (const ChartObject* o : window->StockChart.objects()) {
            if (o->kind != 505) continue;
            all.push_back(QStringLiteral("%1 %2 %3 %4 %5")
                              .arg(o->name)
                              .arg(o->record1)
                              .arg(o->value1)
                              .arg(o->picture.mid(o->picture.lastIndexOf(QLatin1Char('/')) + 1))
                              .arg(o->text));
        }
        return all;
    }
    void expectSignal(const char* trend, const char* current, int record) {
        EXPECT_EQ(window->signal.StockTrend, QLatin1String(trend));
        EXPECT_EQ(window->signal.CurrentSignal, QLatin1String(current));
        EXPECT_EQ(window->signal.CurrentSignalRecord, record);
    }
    void writeStrategyIni(const QByteArray& content) {
        TempRoot::writeAll(temp.path(QStringLiteral("\\settings\\Strategy.ini")), content);
    }
    ZentorChartX& stock() { return window->StockChart; }

    // A new bar opens a minute after the newest one, as a live tick would open it.
    void openBar(const FixtureBar& b) {
        const double date = stock().GetJDate(QString(), stock().RecordCount()) + 1.0 / 1440;
        const std::pair<const char*, double> fields[] = {
            {".open", b.open}, {".high", b.high}, {".low", b.low}, {".close", b.close}, {".volume", 1}};
        for (const auto& [suffix, value] : fields)
            stock().AppendValue(window->PriceSeriesName(suffix), date, value);
    }

    // The live path of a chart window: the chart's strategy `id` from the catalog, run by the
    // dispatch after the load (`dispatchFullRun`) and after every quote the chart applies.
    void dispatchStrategy(std::int32_t id) {
        RegisterStrategies(services.strategies, strategies);
        window->signal.ChartStrategyID = id;
    }
    void dispatchFullRun() {
        std::int16_t all = 0;
        live.GetIndicator_crossover(all);
    }
    // One quote of symbol 1 traded at `at`: the chart takes it into its newest bar or opens the
    // next one, then runs its strategy on the newest record.
    void liveTick(double price, const QDateTime& at) {
        clock.advance(std::chrono::seconds(15));
        quote(price, barTime(at));
        AppendTickValue(live, 1);
        window->editing.m_EditingMode = false;
    }
    // A bar from `start` in four quotes: its open, the extreme against its colour, the other
    // extreme, its close.
    void liveBar(const FixtureBar& b, const QDateTime& start) {
        const bool rising = b.close >= b.open;
        const double prices[] = {b.open, rising ? b.low : b.high, rising ? b.high : b.low, b.close};
        for (int k = 0; k < 4; ++k) liveTick(prices[k], start.addSecs(5 + 10 * k));
    }

    StrategyServices strategies;
    RecordingStrategyOrders orders;
    bool stopNewOrders = false;
    bool tradingTime = true;
};

}  // namespace zentor::test
