#include "platform/grid/FlexGrid.h"

#include <benchmark/benchmark.h>
#include <QApplication>

// The market watch rewrites every figure of its 500 rows once a second although only a few moved;
// the grid must make that cost proportional to the moved cells. Scanners and the event log build
// grids of thousands of rows.

namespace {

using zentor::grid::FlexGrid;
using zentor::grid::FlexGridModel;

constexpr int kRows = 500;
constexpr int kCols = 10;

// The figures of the market watch; each pass moves one in ten of them (a different tenth each
// time) and then writes every cell, as the refresh does.
struct Figures {
    std::vector<int> values = std::vector<int>(kRows * kCols, 0);
    int pass = 0;

    void refresh(FlexGridModel& grid) {
        ++pass;
        for (int r = 1; r <= kRows; ++r) {
            for (int c = 0; c < kCols; ++c) {
                int& v = values[static_cast<std::size_t>((r - 1) * kCols + c)];
                if ((r + c + pass) % 10 == 0) ++v;
                grid.setText(r, c, QString::number(r * 100 + c + v));
            }
        }
    }
};

void fill(FlexGridModel& grid, Figures& figures) {
    grid.setRows(kRows + 1);
    grid.setCols(kCols);
    grid.setFixedRows(1);
    figures.refresh(grid);
}

void BM_MarketWatchRefresh(benchmark::State& state) {
    FlexGridModel grid;
    Figures figures;
    fill(grid, figures);
    std::int64_t signals = 0;
    QObject::connect(&grid, &QAbstractItemModel::dataChanged, [&] { ++signals; });
    for (auto _ : state) figures.refresh(grid);
    state.counters["changed_cells_per_pass"] =
        benchmark::Counter(static_cast<double>(signals), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MarketWatchRefresh)->Unit(benchmark::kMicrosecond);

// The same pass with the grid on screen: each change asks the view to repaint one cell.
void BM_MarketWatchRefreshShown(benchmark::State& state) {
    FlexGrid view;
    Figures figures;
    fill(view.gridModel(), figures);
    view.resize(1000, 600);
    view.show();
    QApplication::processEvents();
    for (auto _ : state) {
        figures.refresh(view.gridModel());
        QApplication::processEvents();  // the repaint of the changed cells
    }
}
BENCHMARK(BM_MarketWatchRefreshShown)->Unit(benchmark::kMicrosecond);

void BM_Build10000Rows(benchmark::State& state) {
    for (auto _ : state) {
        FlexGridModel grid;
        grid.setRows(10001);
        grid.setCols(kCols);
        grid.setFixedRows(1);
        for (int r = 1; r <= 10000; ++r) {
            for (int c = 0; c < kCols; ++c) grid.setText(r, c, QString::number(r * 100 + c));
            grid.setForeColor(r, 1, 0x8000);
        }
        benchmark::DoNotOptimize(grid.rows());
    }
}
BENCHMARK(BM_Build10000Rows)->Unit(benchmark::kMillisecond);

// The event log puts every notice on top of the rows already there.
void BM_InsertOnTop(benchmark::State& state) {
    FlexGridModel grid;
    grid.setRows(1);
    grid.setCols(2);
    grid.setFixedRows(1);
    for (int i = 0; i < 5000; ++i) grid.insertRow(1);
    for (auto _ : state) {
        grid.insertRow(1);
        grid.setText(1, 1, QStringLiteral("Broadcast receiver Started."));
        grid.removeRow(grid.rows() - 1);
    }
}
BENCHMARK(BM_InsertOnTop)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
