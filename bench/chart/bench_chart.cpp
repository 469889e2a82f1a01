// Building a large chart and following live ticks: the costs the chart window pays on a full load
// and on every tick.

#include "bench/chart/ChartBenchData.h"
#include "chart/control/ZentorChartX.h"
#include "chart/control/indicators/IndicatorEngine.h"

#include <benchmark/benchmark.h>

namespace {

using zentor::ZentorChartX;
using zentor::bench::addPriceSeries;
using zentor::bench::appendBars;
using zentor::bench::kSymbol;

constexpr int kRecords = 100000;

// Five appends per bar, as chart building feeds the bar array (series looked up once).
void BM_BuildChart(benchmark::State& state) {
    for (auto _ : state) {
        ZentorChartX chart;
        addPriceSeries(chart);
        appendBars(chart, kRecords);
        benchmark::DoNotOptimize(chart.RecordCount());
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_BuildChart)->Unit(benchmark::kMillisecond);

// The same with every append naming its series.
void BM_BuildChartByName(benchmark::State& state) {
    for (auto _ : state) {
        ZentorChartX chart;
        addPriceSeries(chart);
        zentor::bench::appendBarsByName(chart, kRecords);
        benchmark::DoNotOptimize(chart.RecordCount());
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_BuildChartByName)->Unit(benchmark::kMillisecond);

// Close and volume ticks, one second apart, on one-minute bars: a new bar every 60 ticks.
// Argument 0: each tick names its series, as the live chart does; 1: by handles.
void BM_TickAppend(benchmark::State& state) {
    const double start = ZentorChartX::JDateFromParts(2024, 1, 1, 9, 15, 0);
    const bool byHandle = state.range(0) != 0;
    const QString closeName = kSymbol + ".close", volumeName = kSymbol + ".volume";
    for (auto _ : state) {
        state.PauseTiming();
        ZentorChartX chart;
        addPriceSeries(chart);
        chart.setBarInterval(1);
        const auto close = chart.FindSeries(closeName), volume = chart.FindSeries(volumeName);
        state.ResumeTiming();
        for (int i = 0; i < kRecords; ++i) {
            const double date = start + i / 86400.0;
            if (byHandle) {
                chart.TickAppend(close, date, 100.0 + (i % 37) * 0.05);
                chart.TickAppend(volume, date, 10);
            } else {
                chart.TickAppend(closeName, date, 100.0 + (i % 37) * 0.05);
                chart.TickAppend(volumeName, date, 10);
            }
        }
        benchmark::DoNotOptimize(chart.RecordCount());
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_TickAppend)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A full load with three studies (SMA 20, RSI 14, MACD) on the price panel and below it: each
// study is computed once, when its first value is read.
void BM_BuildChartWithThreeIndicators(benchmark::State& state) {
    for (auto _ : state) {
        ZentorChartX chart;
        chart.setStudyEngine(zentor::chart::indicatorStudyEngine());
        addPriceSeries(chart);
        appendBars(chart, kRecords);
        chart.AddIndicatorSeries(0, QStringLiteral("SMA 20"), 0, false);
        chart.IndicatorParamValue(QStringLiteral("SMA 20"), 2, 20);
        chart.AddIndicatorSeries(110, QStringLiteral("RSI 14"), chart.AddChartPanel(), false);
        chart.AddIndicatorSeries(104, QStringLiteral("MACD"), chart.AddChartPanel(), false);
        double sum = 0;
        for (const char* key : {"SMA 20", "RSI 14", "MACD"})
            sum += chart.GetValue(QString::fromLatin1(key), kRecords);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_BuildChartWithThreeIndicators)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
