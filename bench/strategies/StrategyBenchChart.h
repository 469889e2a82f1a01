#pragma once

// One chart window with its live half and the program around it, its chart filled directly with a
// seeded random walk of 100,000 one-minute bars, 375 to a day: what the strategy benchmarks run on.

#include "base/ClsErrorLogs.h"
#include "base/EventLog.h"
#include "chart/window/ChartTimer.h"
#include "chart/window/ChartWindow.h"
#include "marketdata/MdlServerClock.h"
#include "marketdata/QuoteStore.h"
#include "marketdata/ServerSession.h"
#include "platform/Clock.h"
#include "settings_store/MdlSettings.h"
#include "settings_store/RobotSettings.h"
#include "strategies/framework/StrategyChart.h"
#include "trademanager/TradeManagerEntry.h"

#include <benchmark/benchmark.h>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>

namespace zentor::bench {

constexpr int kRecords = 100000;
constexpr int kBarsPerDay = 375;  // 9:15 to 15:30
inline const QString kScrip = QStringLiteral("NIFTY");

class SilentEventLog final : public EventLog {
public:
    void LogEvent(const QString&, std::uint32_t) override {}
};

class StrategyBenchChart {
public:
    explicit StrategyBenchChart(bool tradeSupport = false)
        : root_(dir_.path()),
          errorLogs_(dir_.path()),
          serverClock_(flags_),
          settings_(root_, clock_, errorLogs_) {
        window_ = std::make_unique<ChartWindow>(ChartWindowServices{
            root_, clock_, serverClock_, quotes_, tradeManager_, settings_, eventLog_, errorLogs_, period_});
        services_.robotSettings = &robot_;
        live_ = std::make_unique<ChartLiveWindow>(*window_, services_);
        tradeManager_.TradingType = 3;
        robot_.DynamicTargetOn = tradeSupport;
        robot_.TrailingStopLossOn = tradeSupport;
        fillChart();
    }

    template <class Strategy>
    void run(Strategy strategy, bool lastRecordOnly) {
        StrategyChart c(*live_, strategies_);
        strategy(c, lastRecordOnly, false);
    }

    // The chart as a fresh load leaves it: no markers, no series of the strategy, no lists.
    void clearStrategyOutputs(const QString& series) {
        window_->StockChart.ClearDrawings();
        window_->StockChart.RemoveSeries(series);
        EmptyStrategyLists(*live_);
    }
    ChartWindow& window() { return *window_; }
    QuoteStore& quotes() { return quotes_; }
    MdlServerClock& serverClock() { return serverClock_; }

    // One more bar of the walk, as a tick opening a new bar leaves the chart.
    void appendBar() { addBar(window_->StockChart.RecordCount()); }

    int markers() const { return window_->StockChart.GetObjectCount(505); }

private:
    void fillChart() {
        ZentorChartX& chart = window_->StockChart;
        chart.Symbol = kScrip;
        window_->scrip.COMP = kScrip;
        const int pricePanel = chart.AddChartPanel();
        for (const char* suffix : {".open", ".high", ".low", ".close"}) {
            chart.AddSeries(kScrip + QLatin1String(suffix), ChartSeriesType::Candle, pricePanel);
        }
        chart.AddSeries(kScrip + QStringLiteral(".volume"), ChartSeriesType::Volume, chart.AddChartPanel());
        for (int i = 0; i < kRecords; ++i) addBar(i);
    }

    // Bar i (from 0) of a random walk on a 0.05 tick.
    void addBar(int i) {
        auto tick = [](double p) { return std::round(p * 20) / 20; };
        const double date = firstDay_ + i / kBarsPerDay + (i % kBarsPerDay) / 1440.0;
        const double open = close_;
        close_ = tick(open + move_(random_));
        const double high = tick(std::max(open, close_) + std::fabs(wick_(random_)));
        const double low = tick(std::min(open, close_) - std::fabs(wick_(random_)));
        ZentorChartX& chart = window_->StockChart;
        chart.AppendValue(names_[0], date, open);
        chart.AppendValue(names_[1], date, high);
        chart.AppendValue(names_[2], date, low);
        chart.AppendValue(names_[3], date, close_);
        chart.AppendValue(names_[4], date, 100);
    }

    const QString names_[5] = {kScrip + QStringLiteral(".open"), kScrip + QStringLiteral(".high"),
                               kScrip + QStringLiteral(".low"), kScrip + QStringLiteral(".close"),
                               kScrip + QStringLiteral(".volume")};
    const double firstDay_ = ZentorChartX::JDateFromParts(2024, 1, 1, 9, 15, 0);
    std::mt19937 random_{20261213};
    std::normal_distribution<double> move_{0.0, 1.2};
    std::normal_distribution<double> wick_{0.0, 0.6};
    double close_ = 20000;

    QTemporaryDir dir_;
    DataRoot root_;
    ManualClock clock_;
    ClsErrorLogs errorLogs_;
    ServerSessionFlags flags_;
    MdlServerClock serverClock_;
    QuoteStore quotes_;
    TradeManagerState tradeManager_;
    MdlSettings settings_;
    SilentEventLog eventLog_;
    ChartPeriodSelection period_;
    RobotSettings robot_;
    ChartLiveServices services_;
    StrategyServices strategies_;
    std::unique_ptr<ChartWindow> window_;
    std::unique_ptr<ChartLiveWindow> live_;
};


// The two timings of a strategy over the chart (`Bench` derives from StrategyBenchChart and has
// run(lastRecordOnly) and clearStrategyOutputs()).
//
// The full recompute the chart runs after every load, from a chart as a fresh load leaves it.
template <class Bench>
void TimeFullRecompute(benchmark::State& state, Bench& bench) {
    for (auto _ : state) {
        state.PauseTiming();
        bench.clearStrategyOutputs();
        state.ResumeTiming();
        bench.run(false);
    }
    state.counters["markers"] = bench.markers();
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// The run a new bar starts: the chart grows by one bar per iteration, appended outside the timing.
// The run alone is timed by the steady clock: pausing the benchmark's own timer reads the thread's
// CPU clock, which costs microseconds of its own on a virtual machine and would swamp the run.
template <class Bench>
void TimeNewestBars(benchmark::State& state, Bench& bench) {
    bench.run(false);
    for (auto _ : state) {
        bench.appendBar();
        const auto start = std::chrono::steady_clock::now();
        bench.run(true);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["markers"] = bench.markers();
}

}  // namespace zentor::bench
