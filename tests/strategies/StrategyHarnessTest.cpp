// The harness every registered strategy runs through, one case per strategy of the catalog: a full
// run over a chart of three days of one-minute bars, then the same chart fed tick by tick through
// the live path. Nothing may escape, entry 0 of the trade manager stays blank, two identical runs
// leave the same marks, and once a state holds further ticks add no mark and no log line.

#include "chart/window/LiveTicks.h"
#include "chart/window/StrategyDispatch.h"
#include "strategies/StrategyCatalog.h"
#include "tests/strategies/StrategyFixture.h"
#include "trademanager/TradeManagerEntry.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <cmath>
#include <memory>
#include <tuple>
#include <vector>

namespace zentor::test {
namespace {

// A few hundred one-minute bars: a wave with a trend, so that bands break both ways.
double priceAt(int minute) { return 1000 + 30 * std::sin(minute / 9.0) + minute * 0.05; }

constexpr int kDayBars = 60;
constexpr int kTodayLoaded = 20;
constexpr int kTodayTicked = 30;
constexpr int kTicksPerMinute = 3;

using Mark = std::tuple<int, QString, int, double, QString>;

class HarnessRun : public StrategyFixture {
public:
    explicit HarnessRun(std::int32_t strategyId) {
        RegisterStrategies(services.strategies, strategies);
        KeepDataPointsIn(strategies, quotes);
        robot.OrderProfitOn = true;
        robot.OrderRiskOn = true;
        symbol(1, QStringLiteral("ACME"));
        int minute = 0;
        for (const QDate day : {QDate(2023, 12, 13), QDate(2023, 12, 14), QDate(2023, 12, 15)}) {
            const int bars = day == QDate(2023, 12, 15) ? kTodayLoaded : kDayBars;
            for (int i = 0; i < bars; ++i, ++minute) {
                const double p = priceAt(minute);
                candle(1, barTime(QDateTime(day, QTime(9, 15).addSecs(60 * i))), p, p + 2, p - 2, p + 0.5, 10);
            }
        }
        minute_ = minute;
        loadOneMinuteChart();
        quotes.QuoteAt(1)->Open = priceAt(2 * kDayBars);
        strategies.requestDayQuote = [](std::int32_t) { return true; };
        bindEntry();
        tradeManager.at(1).InstName = QStringLiteral("FUTIDX");
        window->signal.ChartStrategyID = strategyId;
    }

    void fullRun() {
        std::int16_t flag = 0;
        live.GetIndicator_crossover(flag);
    }

    // The rest of today's minutes, each a few ticks through the live path.
    void feedTicks(int minutes) {
        for (int m = 0; m < minutes; ++m, ++minute_) {
            const QDateTime start(QDate(2023, 12, 15), QTime(9, 15).addSecs(60 * (kTodayLoaded + m)));
            for (int k = 0; k < kTicksPerMinute; ++k) {
                const double p = priceAt(minute_) + (k - 1) * 1.5;
                tickAt(p, start.addSecs(10 + 15 * k));
            }
        }
    }

    void tickAt(double price, const QDateTime& at) { liveTick(price, at); }

    std::vector<Mark> marks() const {
        std::vector<Mark> out;
        for (const ChartObject* o : window->StockChart.objects())
            out.emplace_back(o->kind, o->name, o->record1, o->value1, o->text);
        return out;
    }
    int logSize() { return int(eventLog.lines.size() + errorLogText().size()); }
    QString errorLogText() {
        return QString::fromLatin1(TempRoot::readAll(temp.path(QStringLiteral("\\Logs\\Error.txt"))));
    }

    int minute_ = 0;
};

// A variant on the live path: no dispatch id reaches a variant, so the harness's own registry runs
// it in the place of the chart's default strategy.
class VariantHarnessRun : public HarnessRun {
public:
    explicit VariantHarnessRun(const StrategyVariant& variant) : HarnessRun(StrategyIds::Dynamic) {
        services.strategies.Register(StrategyIds::Dynamic, StrategyCatalog::procedure(variant, strategies));
    }
};

void expectBlank(const TradeManagerEntry& e) {
    const TradeManagerEntry blank{};
    EXPECT_EQ(e.TargetPrice, blank.TargetPrice);
    EXPECT_EQ(e.TargetModified, blank.TargetModified);
    EXPECT_EQ(e.StopLossPrice, blank.StopLossPrice);
    EXPECT_EQ(e.StopLossModified, blank.StopLossModified);
    EXPECT_EQ(e.NetSide, blank.NetSide);
    EXPECT_EQ(e.TrendText, blank.TrendText);
    EXPECT_EQ(e.LastSignalBar, blank.LastSignalBar);
    EXPECT_EQ(e.LastSignalSide, blank.LastSignalSide);
    EXPECT_EQ(e.PLMode, blank.PLMode);
    EXPECT_EQ(e.OrderDirections, blank.OrderDirections);
    EXPECT_EQ(e.TradingStopped, blank.TradingStopped);
    EXPECT_EQ(e.ScripID, blank.ScripID);
}

// The harness over one run made by `make`.
template <class Make>
void runHarness(const Make& make) {
    std::vector<Mark> first;
    for (int pass = 0; pass < 2; ++pass) {
        auto made = make();
        HarnessRun& run = *made;
        EXPECT_NO_THROW(run.fullRun());
        EXPECT_NO_THROW(run.feedTicks(kTodayTicked));
        expectBlank(run.tradeManager.TradeManagerEntries[0]);
        if (pass == 0) {
            first = run.marks();
            // A state that holds: more ticks at one price inside one minute.
            const std::size_t marks = run.marks().size();
            const int logs = run.logSize();
            const QDateTime at(QDate(2023, 12, 15), QTime(9, 15).addSecs(60 * (kTodayLoaded + kTodayTicked)));
            const double price = priceAt(run.minute_);
            run.tickAt(price, at);
            const std::size_t settledMarks = run.marks().size();
            const int settledLogs = run.logSize();
            for (int k = 1; k <= 10; ++k) run.tickAt(price, at.addSecs(k));
            EXPECT_EQ(run.marks().size(), settledMarks);
            EXPECT_EQ(run.logSize(), settledLogs) << run.errorLogText().toStdString();
            EXPECT_GE(settledMarks, marks);
            (void)logs;
        } else {
            EXPECT_EQ(run.marks(), first);
        }
    }
}

class StrategyHarness : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(StrategyHarness, FullRunThenLiveTicksAreSafeRepeatableAndBounded) {
    const std::int32_t id = GetParam();
    runHarness([id] { return std::make_unique<HarnessRun>(id); });
}

class VariantHarness : public ::testing::TestWithParam<std::size_t> {};

TEST_P(VariantHarness, FullRunThenLiveTicksAreSafeRepeatableAndBounded) {
    const StrategyVariant& variant = StrategyCatalog::variants()[GetParam()];
    runHarness([&variant] { return std::make_unique<VariantHarnessRun>(variant); });
}

INSTANTIATE_TEST_SUITE_P(Catalog, VariantHarness, ::testing::Range<std::size_t>(0, StrategyCatalog::variants().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             return std::string(StrategyCatalog::variants()[info.param].name);
                         });

INSTANTIATE_TEST_SUITE_P(Catalog, StrategyHarness, ::testing::ValuesIn(MenuStrategyIds()),
                         [](const ::testing::TestParamInfo<std::int32_t>& info) {
                             return "Strategy" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace zentor::test
