#include "bench/support/BenchMain.h"
#include "marketdata/QuoteStore.h"
#include "movers/windows/FrmEventTracker.h"
#include "platform/grid/FlexGrid.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QCoreApplication>
#include <QTabBar>
#include <QTimer>

#include <memory>

// The movers window over a full-size exchange master: a tab build lists every enabled contract in
// both grids, and the 1500 ms refresh keeps the rows current. Both run on the user-interface
// thread, so a tick that takes longer than its timer stalls the whole workstation.

namespace {

using namespace zentor;

// A market of n enabled contracts, a tenth of which move between two refreshes.
struct MoversMarket {
    explicit MoversMarket(std::int32_t n) {
        quotes.Recreate(n);
        for (std::int32_t i = 1; i <= n; ++i) {
            SymbolRecord& s = quotes.Symbols()[static_cast<std::size_t>(i)];
            s.ScripName = QStringLiteral("SCRIP%1").arg(i);
            s.Exchange = QStringLiteral("NFO");
            s.SegmentEnabled = true;
            s.LastPrice = 100 + (i % 997) * 0.05;
            QuoteRecord& q = quotes.Quotes()[static_cast<std::size_t>(i)];
            q.DayLow = s.LastPrice - 1 - (i % 13) * 0.1;
            q.DayHigh = s.LastPrice + 1 + (i % 17) * 0.1;
            q.ChangePct = ((i * 37) % 1001 - 500) / 100.0;
            q.ChangeRs = q.ChangePct;
            q.PrevClose = s.LastPrice;
            q.Volume = i * 10;
        }
    }
    void move() {
        ++pass;
        const std::int32_t n = quotes.SymbolCount();
        for (std::int32_t i = 1 + pass % 10; i <= n; i += 10) {
            SymbolRecord& s = quotes.Symbols()[static_cast<std::size_t>(i)];
            s.LastPrice += (pass % 2 ? 0.05 : -0.05);
            QuoteRecord& q = quotes.Quotes()[static_cast<std::size_t>(i)];
            q.DayLow = std::min(q.DayLow, s.LastPrice);
            q.DayHigh = std::max(q.DayHigh, s.LastPrice);
            q.Volume += 25;
        }
    }
    QuoteStore quotes;
    int pass = 0;
};

std::unique_ptr<FrmEventTracker> moversWindow(MoversMarket& market) {
    auto window = std::make_unique<FrmEventTracker>(FrmEventTrackerServices{
        market.quotes, [] { return nullptr; }, [] { return 20241216; }, [] { return true; },
        [](const QString&, const QString&) {}, [](std::int32_t) {}, [](std::int32_t) {}, [](const QString&) { return QIcon(); },
        [](const QString&, const QString&) {}, [] { QCoreApplication::processEvents(); }, [](bool) {}});
    window->timTimer().stop();
    window->resize(1200, 600);
    window->show();
    return window;
}

// A click on the "Changes" tab: both grids laid out, the day and week lists built, sorted, filled.
void BM_MoversBuildChanges(benchmark::State& state) {
    MoversMarket market(static_cast<std::int32_t>(state.range(0)));
    auto window = moversWindow(market);
    for (auto _ : state) window->BuildMovers(QStringLiteral("Changes"));
    state.counters["rows"] = window->FlxEventTrack1().gridModel().rows();
}
BENCHMARK(BM_MoversBuildChanges)->Arg(20000)->Arg(120000)->Unit(benchmark::kMillisecond)->Iterations(3);

// One refresh tick on the "Changes" tab after a tenth of the market moved.
void BM_MoversRefreshTick(benchmark::State& state) {
    MoversMarket market(static_cast<std::int32_t>(state.range(0)));
    auto window = moversWindow(market);
    window->BuildMovers(QStringLiteral("Changes"));
    for (auto _ : state) {
        state.PauseTiming();
        market.move();
        state.ResumeTiming();
        window->timTimer_Timer();
    }
}
BENCHMARK(BM_MoversRefreshTick)->Arg(20000)->Arg(120000)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same tick while the pane is hidden: nothing on screen to keep current.
void BM_MoversRefreshTickHidden(benchmark::State& state) {
    MoversMarket market(static_cast<std::int32_t>(state.range(0)));
    auto window = moversWindow(market);
    window->BuildMovers(QStringLiteral("Changes"));
    window->hide();
    for (auto _ : state) {
        state.PauseTiming();
        market.move();
        state.ResumeTiming();
        window->timTimer_Timer();
    }
}
BENCHMARK(BM_MoversRefreshTickHidden)->Arg(120000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return zentor::bench::runBenchmarks(argc, argv);
}
