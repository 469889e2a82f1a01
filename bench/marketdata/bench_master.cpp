// The symbol master of the exchanges' size at login: marketsim serves a master of 120,000
// contracts (stocks, futures, options of three expiries, commodities); the download fetches it,
// reads it, rewrites the master database's Stock_Name table and checks it, and the symbol master
// load fills the quote store from the table. Timed together, as the login runs them, with the time
// of each step and the resident set after the load as counters. Two cases: a master the table
// does not hold yet (the first login of a day: the table is rewritten), and the master the table
// was last written from (every later login: the rewrite is skipped).

#include "base/EventLog.h"
#include "base/MasterSchema.h"
#include "bench/support/Resident.h"
#include "marketdata/MdlStockQuote.h"
#include "marketdata/QuoteStore.h"
#include "marketdata/ScripMaster.h"
#include "platform/db/Database.h"
#include "tests/marketdata/SimFetch.h"
#include "tests/support/MarketSim.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <chrono>

namespace {

using namespace zentor;

class QuietEventLog final : public EventLog {
public:
    void LogEvent(const QString&, std::uint32_t) override {}
};

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ScripMasterDownloadAndLoad(benchmark::State& state) {
    const auto size = static_cast<int>(state.range(0));
    const bool newMaster = state.range(1) != 0;
    test::MarketSim sim;
    if (!sim.start({QStringLiteral("--scrip-master-size"), QString::number(size)})) {
        state.SkipWithError(sim.errorText().toStdString().c_str());
        return;
    }
    QTemporaryDir dir;
    db::Database database;
    if (!database.open(dir.filePath(QStringLiteral("VostanMaster.mdb")), db::OpenMode::CreateIfMissing) ||
        !MasterSchema::ensure(database)) {
        state.SkipWithError("the master database could not be made");
        return;
    }
    QuietEventLog eventLog;
    test::SimFetch fetch;
    QuoteStore store;
    MdlStockQuote::LoadableMaster handOver;
    if (!newMaster) {
        // The table holds the master before the first timed run.
        ScripMasterLinks links{fetch, database, eventLog, {}, &handOver};
        Main::DownloadScripMaster(links, sim.httpBase(), QStringLiteral("PID"));
        handOver = {};
    }
    double fetchSeconds = 0;
    double downloadSeconds = 0;
    double loadSeconds = 0;
    for (auto _ : state) {
        // The fetch alone, outside the timing, to tell the network's share from the rest.
        state.PauseTiming();
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(fetch.GetDownloadBytes(ScripMasterUrl(sim.httpBase(), QStringLiteral("PID")), {}));
        fetchSeconds += secondsSince(start);
        // A change of the table drops the digest of the answer it was written from.
        if (newMaster) database.exec(QStringLiteral("UPDATE Stock_Name SET Status = Status WHERE ID = 1"));
        state.ResumeTiming();

        start = std::chrono::steady_clock::now();
        ScripMasterLinks links{fetch, database, eventLog, {}, &handOver};
        const bool downloaded = Main::DownloadScripMaster(links, sim.httpBase(), QStringLiteral("PID"));
        downloadSeconds += secondsSince(start);
        start = std::chrono::steady_clock::now();
        const bool loaded = MdlStockQuote::LoadSymbolMaster(store, database, eventLog, &handOver);
        loadSeconds += secondsSince(start);
        if (!downloaded || !loaded || store.SymbolCount() != size) {
            state.SkipWithError("the master was not downloaded and loaded whole");
            return;
        }
    }
    const auto perRun = [&](double seconds) { return seconds * 1e3 / static_cast<double>(state.iterations()); };
    state.counters["fetch_ms"] = perRun(fetchSeconds);
    state.counters["download_ms"] = perRun(downloadSeconds);  // the fetch, reading, check and rewrite
    state.counters["load_ms"] = perRun(loadSeconds);
    state.counters["rss_MiB"] = bench::residentKiB() / 1024.0;
    state.SetItemsProcessed(state.iterations() * size);
}
BENCHMARK(BM_ScripMasterDownloadAndLoad)
    ->ArgNames({"contracts", "new_master"})
    ->Args({120000, 1})
    ->Args({120000, 0})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
