// One repaint of the chart view: it reads only the visible records, so a chart of 100,000 records
// should repaint as fast as one of 1,000 showing the same number of bars; zoomed out to show every
// record, it draws one bar per pixel column, so it should cost about what the 1,000-record chart
// costs shown whole.

#include "bench/chart/ChartBenchData.h"
#include "chart/view/ChartView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

namespace {

using zentor::ZentorChartX;

constexpr int kVisible = 200;

void buildChart(ZentorChartX& chart, int records) {
    zentor::bench::addPriceSeries(chart);
    zentor::bench::appendBars(chart, records);
    chart.LineColor = 0xFF0000;
    chart.AddLineObject(0, 100, records - kVisible, 150, records, QStringLiteral("trend"));
    chart.ZoomToRange(records - kVisible + 1, records);
}

void repaint(benchmark::State& state, ZentorChartX& chart) {
    zentor::ChartView view(chart);
    view.resize(1200, 700);
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view.render(&image);
        benchmark::ClobberMemory();
    }
}

// state.range(0): records in the chart; the view shows the newest 200 of them.
void BM_Repaint(benchmark::State& state) {
    ZentorChartX chart;
    buildChart(chart, static_cast<int>(state.range(0)));
    repaint(state, chart);
}
BENCHMARK(BM_Repaint)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// state.range(0): records in the chart, all of them in view.
void BM_RepaintZoomedOut(benchmark::State& state) {
    ZentorChartX chart;
    buildChart(chart, static_cast<int>(state.range(0)));
    chart.ResetZoom();
    repaint(state, chart);
}
BENCHMARK(BM_RepaintZoomedOut)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
