// The workstation's main road, end to end and single-threaded as the user-interface thread runs it:
// "~RT~" frames of the broadcast feed for a small master of 114 symbols go through the feed and its
// receiver (parsing inline) into the quote store; after each frame the NIFTY future's one-minute
// chart runs its timer's cycle, whose live road takes the newest tick into the forming bar; a bar
// that closes runs Dynamic Trading on the newest record, whose signals go through the order manager
// into the order pipeline; every 500 ms of feed time the robot timer ticks, and its order step fills
// the waiting requests on paper, once a second it values the positions.
//
// BM_Road: ticks per second through that road, one trading hour a run.
// BM_RobotTimerPass: one due pass of the robot timer with 1 and with 50 entries holding positions.
// BM_RoadDayMemory: the resident set after a whole trading day through the road (runs first).

#include "base/ClsErrorLogs.h"
#include "base/EventLog.h"
#include "bench/support/BenchMain.h"
#include "bench/support/Resident.h"
#include "chart/window/ChartTimer.h"
#include "chart/window/ChartWindow.h"
#include "marketdata/BroadcastFeed.h"
#include "marketdata/DayQuotes.h"
#include "marketdata/MdlServerClock.h"
#include "marketdata/QuoteStore.h"
#include "marketdata/ServerSession.h"
#include "orders/OrderPipeline.h"
#include "platform/Clock.h"
#include "platform/DataRoot.h"
#include "platform/db/Database.h"
#include "settings_store/RobotSettings.h"
#include "settings_store/SettingsStore.h"
#include "settings_store/TaxTable.h"
#include "strategies/StrategyCatalog.h"
#include "trademanager/MdlRobotManager.h"
#include "trademanager/RobotTimer.h"
#include "trademanager/TradeManagerEntry.h"
#include "trademanager/TradeManagerPorts.h"
#include "trademanager/TradeManagerServices.h"
#include "trademanager/TradeViewPort.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace zentor;

constexpr int kSymbols = 114;
constexpr int kNifty = 40;  // the NIFTY future's number in the master
constexpr int kFramesPerSecond = 4;
constexpr int kRecordsPerFrame = 5;  // 20 records a second, the NIFTY future in every frame
constexpr int kRecordsPerSecond = kFramesPerSecond * kRecordsPerFrame;
constexpr int kHistoryBars = 375;  // the day before, 09:15 to 15:29
constexpr int kHourSeconds = 3600;
constexpr int kDaySeconds = 6 * 3600;
constexpr int kTimerEntries = 50;
const QDate kToday(2023, 12, 15);
const QTime kOpen(9, 15);

class SilentEventLog final : public EventLog {
public:
    void LogEvent(const QString&, std::uint32_t) override {}
};

class SilentStatusBar final : public TradeManagerStatusBar {
public:
    void SetPanelText(std::int32_t, const QString&) override {}
    void SetPanelState(std::int32_t, std::int32_t, const QString&) override {}
    void SetPanelToolTip(std::int32_t, const QString&) override {}
};

// The trade-manager window is not open.
class ClosedTradeView final : public TradeViewPort {
public:
    QString SelectedTradeManagerTab() override { return QStringLiteral("StockManager"); }
    void Load_OrderBooks(std::int32_t) override {}
    void Load_NetPositions(std::int32_t) override {}
    void Load_PLReports() override {}
    void RefreshOnTimer() override {}
};

// The feed's socket, connected and silent: the frames come through OnDataArrival.
class QuietSocket final : public FeedSocket {
public:
    void ConnectTo(const QString&, std::uint16_t) override {}
    void Close() override {}
    bool IsClosed() const override { return false; }
    bool Send(QByteArrayView) override { return true; }
};

QString tradingSymbol(int n) {
    return n == kNifty ? QStringLiteral("NIFTY23DECFUT") : QStringLiteral("STOCK%1-EQ").arg(n);
}

// The NIFTY future's price at a second of the session: swings of about 160 points every 40 minutes
// with a shorter ripple on top, so that trends form and turn all day.
double niftyPrice(int second, double noise) {
    const double t = static_cast<double>(second);
    const double swing = 80.0 * std::sin(2 * std::numbers::pi * t / 2400.0);
    const double ripple = 12.0 * std::sin(2 * std::numbers::pi * t / 420.0);
    return std::round((21500.0 + swing + ripple + noise) * 20.0) / 20.0;  // 5 paise steps
}

// The broadcast feed of the session, frame after frame: in every frame a record of the NIFTY future
// and four of symbols drawn at random, each walking by a few paise.
class FeedScript {
public:
    FeedScript() : prices_(kSymbols + 1) {
        for (int n = 1; n <= kSymbols; ++n) prices_[n] = 100.0 + static_cast<double>(rng_() % 300000) / 100.0;
    }

    // The "~DQ~" frame that answers the program's day-quote request at the open.
    std::string snapshot() const {
        std::string frame = "~DQ~";
        char text[200];
        for (int n = 1; n <= kSymbols; ++n) {
            const double last = n == kNifty ? niftyPrice(0, 0) : prices_[n];
            const QByteArray name = tradingSymbol(n).toLatin1();
            const int length = std::snprintf(
                text, sizeof text, "%d,%s,%.2f,20231215091500,0,0,%.2f,%.2f,%.2f,%.2f,0,%.2f,%.2f,0,0,0|", n,
                name.constData(), last, last, last, last, last, last, last);
            frame.append(text, static_cast<std::size_t>(length));
        }
        frame.append("~E~");
        return frame;
    }

    // Frame `index` (frames must be asked for in order) into `frame`.
    void next(int index, std::string& frame) {
        const int second = index / kFramesPerSecond;
        const QDateTime at(kToday, kOpen.addSecs(second));
        const QByteArray stamp = at.toString(QStringLiteral("yyyyMMddhhmmss")).toLatin1();
        frame.assign("~RT~");
        noise_ += (static_cast<int>(rng_() % 7) - 3) * 0.05;
        noise_ *= 0.98;
        record(frame, kNifty, niftyPrice(second, noise_), stamp);
        for (int r = 1; r < kRecordsPerFrame; ++r) {
            int n = 1 + static_cast<int>(rng_() % kSymbols);
            if (n == kNifty) n = kNifty + 1;
            prices_[n] = std::max(1.0, prices_[n] + (static_cast<int>(rng_() % 11) - 5) * 0.05);
            record(frame, n, prices_[n], stamp);
        }
        frame.append("~E~");
    }

private:
    void record(std::string& frame, int n, double price, const QByteArray& stamp) {
        char text[160];
        const int length =
            std::snprintf(text, sizeof text, "%d,%.2f,%.2f,%.2f,%d,%s,%.2f,0,0,0|", n, price, -1.25, -0.61,
                          1 + static_cast<int>(rng_() % 500), stamp.constData(), price - 0.4);
        frame.append(text, static_cast<std::size_t>(length));
    }

    std::mt19937_64 rng_{42};
    std::vector<double> prices_;
    double noise_ = 0;
};

// The data root in a fresh temporary folder, its standard folders made.
DataRoot madeRoot(const QString& folder) {
    DataRoot root(folder);
    root.ensureFolders();
    return root;
}

// The program around the road: the quote store of the master, the feed, the NIFTY chart bound to
// its trade-manager entry with Dynamic Trading and robot trading on, the order pipeline in paper
// trading, the registered strategies and the robot timer, wired as the main window wires them.
class Road {
public:
    // `dayQuotes`: the feed's answer to the day-quote request, received before the chart opens.
    explicit Road(const std::string& dayQuotes)
        : root_(madeRoot(dir_.path())),
          errorLogs_(root_.root()),
          settings_(root_, clock_, errorLogs_),
          serverClock_(flags_),
          services_{state_,    robot_, quotes_,    taxTable_, settings_, serverClock_,
                    masterDb_, log_,   errorLogs_, clock_,    statusBar_} {
        clock_.setNow(QDateTime(kToday, kOpen));
        serverClock_.SetServerClock(QStringLiteral("15/12/2023 09:15:00"));
        state_.TradingType = TradingTypes::Automatic;
        state_.TradingState = TradingStates::Paper;
        robot_.ApiFailedRequestCount = 1;
        pipeline_.Identity().UserName = QStringLiteral("DEMO");
        loadMaster();
        niftyEntry_ = addEntry(kNifty, 50);
        loadHistory();
        openFeed();
        feed_->OnDataArrival(QByteArrayView(dayQuotes.data(), static_cast<qsizetype>(dayQuotes.size())));
        openChart();
    }

    // One frame through the road; every other frame is also a tick of the robot timer.
    void frame(int index, const std::string& text) {
        clock_.advance(std::chrono::milliseconds(1000 / kFramesPerSecond));
        feed_->OnDataArrival(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
        chart_->timTimer_Timer();
        if (index % 2 == 1) robotTimer_.Timer();
    }

    // An entry of the trade manager for the scrip, robot trading on, as the robot manager adds it.
    std::int32_t addEntry(std::int32_t scrip, std::int32_t quantity) {
        const SymbolRecord& s = *quotes_.SymbolAt(scrip);
        TradeManagerEntry e;
        e.ScripID = scrip;
        e.TradingSymbol = s.TradingSymbol;
        e.SymbolApi = s.TradingSymbolApi;
        e.ScripName = s.ScripName;
        e.Exchange = s.Exchange;
        e.InstName = s.InstrumentType;
        e.Expiry = s.Expiry;
        e.LotSize = s.LotSize;
        e.LotMultiplier = s.LotMultiplier;
        TakeSettingsSnapshot(e, robot_);
        e.Quantity = quantity;
        e.InUse = true;
        e.RobotTradeOn = true;
        state_.TradeManagerEntries.push_back(e);
        return state_.upperBound();
    }

    // Opens a BUY position on each of `count` further symbols through the pipeline's paper passes,
    // a pass a second as the rate limiter lets the orders through.
    void openPositions(int count) {
        for (int n = 1, opened = 0; n <= kSymbols && opened < count; ++n) {
            if (n == kNifty) continue;
            addEntry(n, 10);
            pipeline_.OrderInitiation(n, QStringLiteral("BUY"), OrderKinds::Entry, OrderInitiators::System);
            ++opened;
        }
        for (int pass = 0; pass < 60 && openPositionCount() < count + 1; ++pass) {
            clock_.advance(std::chrono::seconds(1));
            pipeline_.PendingOrderExecute(PendingModes::Paper);
        }
    }

    int openPositionCount() const {
        int open = 0;
        for (std::int32_t id = 1; id <= state_.upperBound(); ++id) open += state_.at(id).PositionOpen ? 1 : 0;
        return open;
    }

    int fills() const {
        int filled = 0;
        for (const OrderRequest& r : pipeline_.Requests().OrderRequests)
            filled += r.Status == OrderStatuses::Complete ? 1 : 0;
        return filled;
    }
    int bookedRows() const { return pipeline_.Book().reportUpperBound(); }
    bool niftyPositionOpen() const { return state_.at(niftyEntry_).PositionOpen; }
    int chartRecords() { return window_->StockChart.RecordCount(); }

    RobotTimer& robotTimer() { return robotTimer_; }
    ManualClock& clock() { return clock_; }
    QuoteStore& quotes() { return quotes_; }

private:
    // 114 symbols as the master load leaves them: the NIFTY future among equities of the NSE.
    void loadMaster() {
        quotes_.Recreate(kSymbols);
        for (int n = 1; n <= kSymbols; ++n) {
            SymbolRecord& s = *quotes_.SymbolAt(n);
            const bool future = n == kNifty;
            s.TradingSymbol = tradingSymbol(n);
            s.TradingSymbolApi = s.TradingSymbol;
            s.ScripName = future ? QStringLiteral("NIFTY") : QStringLiteral("STOCK%1").arg(n);
            s.MySymbol = s.ScripName;
            s.Exchange = future ? QStringLiteral("NFO") : QStringLiteral("NSE");
            s.InstrumentType = future ? QStringLiteral("FUTIDX") : QStringLiteral("EQ");
            s.Expiry = future ? QStringLiteral("28DEC2023") : QString();
            s.OptionType = QStringLiteral("XX");
            s.StrikePrice = QStringLiteral("0");
            s.LotSize = future ? 50 : 1;
            s.LotMultiplier = 1;
            s.Token = 1000 + n;
            s.SegmentCode = future ? 2 : 1;
            s.SegmentEnabled = true;
            s.IsActive = true;
        }
    }

    // The NIFTY future's one-minute candles of the day before, as the backfill leaves them.
    void loadHistory() {
        auto& bars = quotes_.BarsAt(kNifty)->Bars;
        bars.emplace_back();
        const QDateTime start(kToday.addDays(-1), kOpen);
        for (int i = 0; i < kHistoryBars; ++i) {
            TickBar bar;
            bar.Seq = static_cast<std::int32_t>(bars.size());
            bar.BarTime = start.addSecs(60 * i).toString(QStringLiteral("yyyyMMddhhmmss")).toDouble();
            const double open = niftyPrice(60 * i, 0);
            const double close = niftyPrice(60 * i + 59, 0);
            bar.Open = open;
            bar.Close = close;
            bar.High = std::max(open, close) + 3;
            bar.Low = std::min(open, close) - 3;
            bar.Volume = 100;
            bars.push_back(bar);
        }
    }

    // The chart as the chart timer's load leaves it, bound to the entry, running Dynamic Trading.
    void openChart() {
        window_ = std::make_unique<ChartWindow>(ChartWindowServices{
            root_, clock_, serverClock_, quotes_, state_, settings_, log_, errorLogs_, period_});
        strategies_.orders = &strategyOrders_;
        strategies_.isStopNewOrderTime = [](const QString&) { return false; };
        strategies_.isTradingTime = [](const QString&) { return true; };
        RegisterStrategies(live_.strategies, strategies_);
        live_.robotSettings = &robot_;
        live_.emptyStrategyLists = [](ChartLiveWindow& chart) { EmptyStrategyLists(chart); };
        chart_ = std::make_unique<ChartLiveWindow>(*window_, live_);

        ChartWindow& w = *window_;
        const QString tag = QString::number(kNifty);
        w.look.ChartType = ChartTypes::Normal;
        w.requests.ChartReqInterval = 1;
        w.requests.ChartPrvInterval = 1;
        w.StockChart.Tag = tag;
        w.LoadData(kNifty);
        w.LoadChart(QStringLiteral("NIFTY23DECFUT"));
        w.Tag = tag;
        w.scrip.CompCode = kNifty;
        w.scrip.ScripID = kNifty;
        w.scrip.TradeManagerID = niftyEntry_;
        w.signal.ChartStrategyID = 6;
        std::int16_t all = 0;
        chart_->GetIndicator_crossover(all);
    }

    // Connected, parsing inline on this thread (the receiver's mode once its worker is given up).
    void openFeed() {
        feed_ = std::make_unique<BroadcastFeed>(
            BroadcastFeedContext{clock_, quotes_, serverClock_, log_, errorLogs_, {}, {}, nullptr},
            BroadcastHosts{}, std::make_unique<QuietSocket>());
        feed_->Receiver().SetReceiverThreaded(false);
        feed_->SetDayQuotes(&dayQuotes_);
        feed_->OnConnected();
    }

    QTemporaryDir dir_;
    DataRoot root_;
    ManualClock clock_;
    ClsErrorLogs errorLogs_;
    SettingsStore settings_;
    ServerSessionFlags flags_;
    MdlServerClock serverClock_;
    TradeManagerState state_;
    RobotSettings robot_;
    QuoteStore quotes_;
    TaxTable taxTable_;
    db::Database masterDb_;
    SilentEventLog log_;
    SilentStatusBar statusBar_;
    TradeManagerServices services_;
    OrderPipeline pipeline_{services_};
    PipelineStrategyOrders strategyOrders_{pipeline_, state_};
    StrategyServices strategies_;
    ChartPeriodSelection period_{1, 5, QStringLiteral("1Week")};
    std::unique_ptr<ChartWindow> window_;
    ChartLiveServices live_;
    std::unique_ptr<ChartLiveWindow> chart_;
    ClosedTradeView view_;
    bool halted_ = false;
    bool timingProbe_ = false;
    RobotTimer robotTimer_{services_, robot_, pipeline_, view_, halted_, timingProbe_};
    DayQuotes dayQuotes_{clock_, quotes_};
    std::unique_ptr<BroadcastFeed> feed_;
    std::int32_t niftyEntry_ = 0;
};

// The day-quote answer and the frames of the first `seconds` of the session.
struct Session {
    std::string dayQuotes;
    std::vector<std::string> frames;
};
Session session(int seconds) {
    FeedScript script;
    Session made{script.snapshot(),
                 std::vector<std::string>(static_cast<std::size_t>(seconds * kFramesPerSecond))};
    for (std::size_t i = 0; i < made.frames.size(); ++i) script.next(static_cast<int>(i), made.frames[i]);
    return made;
}

// Fails the benchmark when the road traded nothing: then the strategy and the pipeline were idle and
// the figure would not be the road's.
bool checkTraded(benchmark::State& state, const Road& road) {
    if (road.fills() > 0 && road.bookedRows() > 0) return true;
    state.SkipWithError("the road made no paper fill or booked no trade");
    return false;
}

using bench::residentKiB;

// A whole trading day (6 hours at 20 records a second) through one road, frames made as they go,
// then the resident set. Registered first, so that its first run starts in a process where nothing
// else has run yet.
void BM_RoadDayMemory(benchmark::State& state) {
    const double before = residentKiB();
    std::unique_ptr<Road> road;
    for (auto _ : state) {
        FeedScript script;
        road = std::make_unique<Road>(script.snapshot());
        std::string frame;
        for (int i = 0; i < kDaySeconds * kFramesPerSecond; ++i) {
            script.next(i, frame);
            road->frame(i, frame);
        }
    }
    if (!checkTraded(state, *road)) return;
    const double after = residentKiB();
    state.counters["rss_KiB"] = after;
    state.counters["rss_growth_KiB"] = after - before;
    state.counters["fills"] = road->fills();
    state.counters["bars"] = road->chartRecords();
}
BENCHMARK(BM_RoadDayMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_Road(benchmark::State& state) {
    const Session hour = session(kHourSeconds);
    const std::vector<std::string>& frames = hour.frames;
    std::unique_ptr<Road> road;
    for (auto _ : state) {
        state.PauseTiming();
        road.reset();
        road = std::make_unique<Road>(hour.dayQuotes);
        state.ResumeTiming();
        for (std::size_t i = 0; i < frames.size(); ++i) road->frame(static_cast<int>(i), frames[i]);
    }
    if (!checkTraded(state, *road)) return;
    state.SetItemsProcessed(state.iterations() * kHourSeconds * kRecordsPerSecond);
    state.counters["fills"] = road->fills();
    state.counters["booked"] = road->bookedRows();
    state.counters["bars"] = road->chartRecords();
}
BENCHMARK(BM_Road)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The robot timer's due pass: the clock a second on, every price a little moved, one Timer().
void BM_RobotTimerPass(benchmark::State& state) {
    const int extraEntries = static_cast<int>(state.range(0)) - 1;
    FeedScript script;
    Road road(script.snapshot());
    std::string frame;
    // The road until the chart's entry holds a position.
    for (int i = 0; i < kHourSeconds * kFramesPerSecond && !road.niftyPositionOpen(); ++i) {
        script.next(i, frame);
        road.frame(i, frame);
    }
    if (!road.niftyPositionOpen()) {
        state.SkipWithError("the chart's entry never held a position");
        return;
    }
    road.openPositions(extraEntries);
    std::vector<double> base(kSymbols + 1);
    for (int n = 1; n <= kSymbols; ++n) base[n] = road.quotes().SymbolAt(n)->LastPrice;
    if (road.openPositionCount() != static_cast<int>(state.range(0))) {
        state.SkipWithError("not every entry held a position before the passes");
        return;
    }
    long pass = 0;
    for (auto _ : state) {
        ++pass;
        road.clock().advance(std::chrono::seconds(1));
        for (int n = 1; n <= kSymbols; ++n) {
            if (base[n] > 0)
                road.quotes().SymbolAt(n)->LastPrice =
                    std::round(base[n] * (1 + 0.001 * std::sin(0.1 * static_cast<double>(pass) + n)) * 20) /
                    20;
        }
        road.robotTimer().Timer();
    }
    state.counters["open_positions"] = road.openPositionCount();
}
BENCHMARK(BM_RobotTimerPass)->Arg(1)->Arg(kTimerEntries)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return zentor::bench::runBenchmarks(argc, argv);
}
