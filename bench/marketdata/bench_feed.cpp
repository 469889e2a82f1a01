// The feed's hot path over a burst: one million tick records spread across 50,000 symbols, sent as
// "~RT~" frames of 1,000 records and received in 64 KiB arrivals cut anywhere. Each arrival is cut
// into frames, the tick payloads queued, taken, read and written into the quote store: on one
// thread, as the user-interface thread does when it parses inline (BM_FeedBurst), and as the
// program runs while its feed is connected, the receiver's worker reading and the user-interface
// thread cutting and writing (BM_FeedBurstThreaded). Figures in records per second.

#include "base/EventLog.h"
#include "bench/support/BenchMain.h"
#include "marketdata/FeedReceiver.h"
#include "marketdata/MdlServerClock.h"
#include "marketdata/QuoteStore.h"
#include "marketdata/ServerSession.h"
#include "marketdata/TickParser.h"
#include "platform/Clock.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kSymbols = 50000;
constexpr int kRecords = 1000000;
constexpr int kRecordsPerFrame = 1000;
constexpr std::size_t kArrival = 64 * 1024;

// The burst as the server sends it: prices walking by a few paise, five minutes of trade times.
std::string makeStream() {
    std::mt19937_64 rng(42);
    std::vector<double> prices(kSymbols + 1);
    for (int n = 1; n <= kSymbols; ++n) prices[n] = 50.0 + static_cast<double>(rng() % 500000) / 100.0;
    std::string stream;
    stream.reserve(static_cast<std::size_t>(kRecords) * 72);
    char record[160];
    for (int i = 0; i < kRecords; ++i) {
        if (i % kRecordsPerFrame == 0) stream += "~RT~";
        const int n = 1 + static_cast<int>(rng() % kSymbols);
        prices[n] += (static_cast<int>(rng() % 11) - 5) * 0.05;
        if (prices[n] < 1) prices[n] = 1;
        const int second = i * 300 / kRecords;  // 0..299 seconds after 10:15:00
        const int length =
            std::snprintf(record, sizeof record, "%d,%.2f,%.2f,%.2f,%d,20260105%02d%02d%02d,%.2f,%.2f,%d,%d|",
                          n, prices[n], -1.25, -0.61, 1 + static_cast<int>(rng() % 500), 10, 15 + second / 60,
                          second % 60, prices[n] - 0.4, 1.5, 120000, 118000);
        stream.append(record, static_cast<std::size_t>(length));
        if (i % kRecordsPerFrame == kRecordsPerFrame - 1) stream += "~E~";
    }
    return stream;
}

const std::string& stream() {
    static const std::string text = makeStream();  // built once, read only
    return text;
}

// The floor: a plain scan of the same bytes for the record ends, the least any reader of the
// stream must do. Returns the number of records found so the scan cannot be left out.
std::size_t scanRecordEnds(std::string_view text) {
    std::size_t ends = 0;
    for (const char* p = text.data(), *end = p + text.size();; ++p, ++ends) {
        p = static_cast<const char*>(std::memchr(p, '|', static_cast<std::size_t>(end - p)));
        if (p == nullptr) break;
    }
    return ends;
}

// The CPU time of the calling thread: on a machine shared with other builds the wall time of a
// memory-bound path stretches far more than the scan's, so the two are also compared by CPU time.
double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void resetStore(zentor::QuoteStore& store) {
    store.Recreate(kSymbols);
    for (int n = 1; n <= kSymbols; ++n) store.SymbolAt(n)->SegmentEnabled = true;
}

// The store and the server clock a burst is written into.
struct FeedTarget {
    zentor::QuoteStore store;
    zentor::ServerSessionFlags flags;
    zentor::MdlServerClock serverClock{flags};
};

// Cuts one arrival into frames and queues the tick payloads, as the feed does on each arrival.
void queueArrival(zentor::FrameCutter& cutter, zentor::TickBuffer& buffer, std::string_view arrival) {
    cutter.Cut(arrival, [&](std::string_view frame) {
        if (frame.size() >= 4 && frame.substr(0, 4) == "~RT~") buffer.Append(frame.substr(4));
    });
}

// The floor of one iteration, on the same bytes, by wall time.
double floorWallSeconds(const std::string& text) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(scanRecordEnds(text));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Cutting, queueing, reading and writing: the whole path of an inline pass.
void BM_FeedBurst(benchmark::State& state) {
    const std::string& text = stream();
    FeedTarget target;
    zentor::QuoteStore& store = target.store;
    zentor::TickBuffer buffer;
    zentor::TickBatch batch;
    std::string taken;
    double floorSeconds = 0;
    double floorCpuSeconds = 0;
    double pathCpuSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetStore(store);
        zentor::FrameCutter cutter;
        // The floor of this iteration, on the same bytes, right before the path runs.
        const double floorCpuStart = threadCpuSeconds();
        floorSeconds += floorWallSeconds(text);
        const double pathCpuStart = threadCpuSeconds();
        floorCpuSeconds += pathCpuStart - floorCpuStart;
        state.ResumeTiming();
        for (std::size_t at = 0; at < text.size(); at += kArrival) {
            queueArrival(cutter, buffer, std::string_view(text).substr(at, kArrival));
            buffer.Take(taken);
            batch.Clear();
            zentor::TickParser::ParseTicks(taken, batch);
            zentor::TickParser::ApplyBatch(store, target.serverClock, batch);
        }
        benchmark::DoNotOptimize(store.QuoteAt(1)->BarClose);
        pathCpuSeconds += threadCpuSeconds() - pathCpuStart;
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
    // The floor's time per iteration, and the whole path's time as a multiple of it: the goal is
    // a path within ten times the floor.
    const double floorPerIteration = floorSeconds / static_cast<double>(state.iterations());
    state.counters["floor_ms"] = floorPerIteration * 1e3;
    // (elapsed / iterations) / floor: the rate of the floor's seconds per iteration, inverted.
    state.counters["x_floor"] = benchmark::Counter(
        floorPerIteration, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // The same by the thread's CPU time (the path's includes the timer's own pause and resume).
    state.counters["floor_cpu_ms"] = floorCpuSeconds / static_cast<double>(state.iterations()) * 1e3;
    state.counters["x_floor_cpu"] = floorCpuSeconds > 0 ? pathCpuSeconds / floorCpuSeconds : 0.0;
}
BENCHMARK(BM_FeedBurst)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

struct SilentLog final : zentor::EventLog {
    void LogEvent(const QString&, std::uint32_t) override {}
};

// The last record of every threaded burst: symbol 1 at a trade time no record of the burst has.
// The burst is through once the store shows it.
constexpr std::string_view kLastRecord = "1,1.00,0,0,1,20991231235959|";
constexpr double kLastRecordTime = 20991231235959.0;

// The whole path as the program runs it while its feed is connected: the receiver's worker takes
// and reads what was queued and posts each batch to the user-interface thread (this one), which
// cuts the arrivals, queues their ticks and writes the batches into the store between arrivals.
// The time is the wall time from the first arrival until the burst's last tick is in the store:
// how long a trader waits for a burst. The two threads' CPU adds up to more than that.
void BM_FeedBurstThreaded(benchmark::State& state) {
    const std::string& text = stream();
    FeedTarget target;
    zentor::QuoteStore& store = target.store;
    zentor::SystemClock clock;
    SilentLog log;
    zentor::FeedReceiver receiver(clock, store, target.serverClock, log);
    receiver.SetBroadcastConnected(true);
    receiver.StartReceiverThread();
    QElapsedTimer started;
    started.start();
    while (!receiver.ReceiverBusy()) {
        QCoreApplication::processEvents();
        if (started.elapsed() > 10000) {
            state.SkipWithError("the receiver's worker did not start");
            return;
        }
    }
    zentor::TickBuffer& buffer = receiver.Buffer();
    double floorSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetStore(store);
        zentor::FrameCutter cutter;
        floorSeconds += floorWallSeconds(text);
        state.ResumeTiming();
        for (std::size_t at = 0; at < text.size(); at += kArrival) {
            queueArrival(cutter, buffer, std::string_view(text).substr(at, kArrival));
            QCoreApplication::processEvents();
        }
        buffer.Append(kLastRecord);
        while (store.SymbolAt(1)->LastTradeTime != kLastRecordTime) QCoreApplication::processEvents();
    }
    receiver.StopWorker();
    state.SetItemsProcessed(state.iterations() * kRecords);
    const double floorPerIteration = floorSeconds / static_cast<double>(state.iterations());
    state.counters["floor_ms"] = floorPerIteration * 1e3;
    state.counters["x_floor"] = benchmark::Counter(
        floorPerIteration, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FeedBurstThreaded)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// Reading alone, a take of one arrival's records at a time: what the receiver's worker does.
void BM_TickReading(benchmark::State& state) {
    const std::string& text = stream();
    std::vector<std::string> takes;
    std::string payloads;
    zentor::FrameCutter cutter;
    cutter.Cut(text, [&](std::string_view frame) {
        payloads.append(frame.substr(4));
        if (payloads.size() >= kArrival) {
            takes.push_back(payloads);
            payloads.clear();
        }
    });
    takes.push_back(payloads);
    zentor::TickBatch batch;
    for (auto _ : state) {
        for (const std::string& take : takes) {
            batch.Clear();
            zentor::TickParser::ParseTicks(take, batch);
            benchmark::DoNotOptimize(batch.Ticks.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_TickReading)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The floor alone: the record ends of the whole burst found with memchr.
void BM_RecordEndScan(benchmark::State& state) {
    const std::string& text = stream();
    for (auto _ : state) benchmark::DoNotOptimize(scanRecordEnds(text));
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_RecordEndScan)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace

// The master's benchmark fetches over QtNetwork, which needs the application object.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return zentor::bench::runBenchmarks(argc, argv);
}
