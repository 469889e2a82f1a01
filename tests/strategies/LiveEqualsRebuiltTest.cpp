// Live equals rebuilt, over every strategy of the chart's strategy menu. A trader who reloads a chart
// expects the marks the robot traded on: the same market is fed to each strategy twice, once as the
// history up to a moment followed by the ticks through the chart's live half (bars built from ticks,
// not handed over finished), and once rebuilt from the whole history. The closed bars, the
// strategy's own series and its marks (with their bars' times) must agree, except for the
// differences listed in `allowedDifferences`, each with its reason; and every strategy must have
// marked something, so that its row can fail.
//
// The market is a two-day walk of one-minute bars made of three ticks each, like the simulator's:
// smooth noise of several lengths, prices on the 0.05 grid, with a few sharp moves a day; it is a
// future of an index whose options, listed in the master, are priced from it at every tick. Each
// strategy runs at 1, 5 and 15 minutes on a normal chart with its volume panel, a Heikin-Ashi chart
// without, and the chart type its menu item sets; loaded at a bar's start and in the middle of a
// bar, the afternoon before (live across the square-off, the day change and the session's open)
// and at the first day's open with a few bars only (a chart loaded short) and at the second day's
// open, in the day's first bar. The rebuilt chart of one interval and type is shared by all loads.

#include "chart/window/ChartInterval.h"
#include "chart/window/LiveTicks.h"
#include "chart/window/Renko.h"
#include "chart/window/StrategyDispatch.h"
#include "marketdata/TickHistory.h"
#include "marketdata/TickParser.h"
#include "strategies/StrategyCatalog.h"
#include "tests/strategies/StrategyFixture.h"
#include "trademanager/TradeManagerEntry.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace zentor::test::live_rebuilt {
namespace {

// ---- The market

struct WalkTick {
    QDateTime at;
    double price;
    std::int32_t qty;
};

// A deterministic value in [-1, 1] for a layer and a knot of it.
double noiseAt(std::uint64_t layer, std::int64_t knot) {
    std::uint64_t x = (layer + 1) * 0x9E3779B97F4A7C15ULL ^ static_cast<std::uint64_t>(knot) * 0xBF58476D1CE4E5B9ULL;
    x ^= x >> 31;
    x *= 0x94D049BB133111EBULL;
    x ^= x >> 29;
    return static_cast<double>(x % 2000001) / 1000000.0 - 1.0;
}

const QDate kDays[] = {QDate(2023, 12, 14), QDate(2023, 12, 15)};

// The sharp moves of the market: a shift of the price by the given points within half a minute, a
// few a day, so that the strategies on breaks of ten points or more (PHL Breakout, ORG Candle) find
// some.
struct Shock {
    QDateTime at;
    double points;
};
const std::vector<Shock>& shocks() {
    static const std::vector<Shock> all = {
        {QDateTime(kDays[0], QTime(10, 2, 10)), 16},  {QDateTime(kDays[0], QTime(11, 41, 30)), -17},
        {QDateTime(kDays[0], QTime(13, 23, 50)), 15}, {QDateTime(kDays[0], QTime(14, 18, 10)), -16},
        {QDateTime(kDays[1], QTime(10, 11, 40)), -18}, {QDateTime(kDays[1], QTime(11, 32, 20)), 17},
        {QDateTime(kDays[1], QTime(12, 21, 0)), -15},
    };
    return all;
}
double shockAt(std::int64_t second) {
    double sum = 0;
    for (const Shock& s : shocks()) {
        const double t = std::clamp(static_cast<double>(second - s.at.toSecsSinceEpoch()) / 30.0, 0.0, 1.0);
        sum += s.points * t * t * (3 - 2 * t);
    }
    return sum;
}

// Smooth noise layers of doubling length (16 s up to about 9 hours), each weighed by the square
// root of its length, so the price moves like a random walk on every scale around 4500; and the
// sharp moves.
double walkPrice(std::int64_t second) {
    double sum = shockAt(second);
    for (std::uint64_t layer = 0; layer < 12; ++layer) {
        const std::int64_t length = std::int64_t{16} << layer;
        const std::int64_t knot = second / length;
        const double t = static_cast<double>(second - knot * length) / static_cast<double>(length);
        const double s = t * t * (3 - 2 * t);
        const double v = noiseAt(layer, knot) * (1 - s) + noiseAt(layer, knot + 1) * s;
        sum += v * std::sqrt(static_cast<double>(length)) * 0.12;
    }
    return std::max(0.05, std::round((4500 + sum) * 20) / 20);
}

constexpr int kTicksPerMinute = 3;
constexpr int kTickSeconds[kTicksPerMinute] = {5, 25, 45};
const QTime kSessionOpen(9, 15);
const QTime kSessionEnd(15, 30);
// The second day is fed live from the load until the first tick of this minute, which opens the
// bar that stays forming at the end of both runs.
const QTime kLastMinute(13, 0);
// The exchange's trading windows: no new orders from 15:00, the square-off at 15:15.
const QTime kStopNewOrders(15, 0);
const QTime kSquareOff(15, 15);
// The close of the session before the first day: the first day opened far above it.
constexpr double kCloseBeforeTheFirstDay = 4400;

std::vector<WalkTick> marketTicks() {
    std::vector<WalkTick> ticks;
    for (const QDate day : kDays) {
        const QDateTime open(day, kSessionOpen);
        const QDateTime end = day == kDays[1] ? QDateTime(day, kLastMinute).addSecs(kTickSeconds[0] + 1)
                                              : QDateTime(day, kSessionEnd);
        for (QDateTime minute = open; minute < end; minute = minute.addSecs(60)) {
            for (const int s : kTickSeconds) {
                const QDateTime at = minute.addSecs(s);
                if (at >= end) break;
                const std::int64_t second = at.toSecsSinceEpoch();
                ticks.push_back({at, walkPrice(second), 1 + static_cast<std::int32_t>(second * 7919 % 500)});
            }
        }
    }
    return ticks;
}

const std::vector<WalkTick>& market() {
    static const std::vector<WalkTick> ticks = marketTicks();
    return ticks;
}

// The walk is the price of symbol 1, a future of the NIFTY index. The master lists the index's
// options of the nearest expiry after it, each with its token: the calls from 4000 to 5000 every
// 50 points, then the puts. Their premiums follow the future at every tick: what the option is
// worth at once and a time value that is largest at the money, on the 0.05 grid.
constexpr std::int32_t kFirstOption = 2;
constexpr std::int32_t kLowestStrike = 4000;
constexpr std::int32_t kStrikeStep = 50;
constexpr std::int32_t kStrikes = 21;
constexpr std::int32_t kFirstToken = 35001;

double premiumOf(bool call, std::int32_t strike, double future) {
    const double distance = future - strike;
    const double worth = std::max(call ? distance : -distance, 0.0);
    const double timeValue = 6000.0 / (100.0 + std::abs(distance));
    return std::round((worth + timeValue) * 20) / 20;
}

// Option Spreads as the trader sets it in its parameters: a Long Fly bought at the money, entered
// on a break of the previous bar, with a band of 10 points on the premium.
constexpr char kOptionSpreadsSettings[] =
    "[Option Spreads:1]\r\nStrategyType=2\r\nStrick Price Type=1\r\n"
    "Order Directions=0\r\nSL Reversal Type=0\r\nSL Reversal Point=10\r\n";

// The Renko charts' box, a few ticks' moves.
constexpr double kRenkoBox = 3;

// ---- What a run leaves on the chart

struct Bar {
    double time, open, high, low, close, volume;
    bool operator==(const Bar&) const = default;
    friend void PrintTo(const Bar& b, std::ostream* os) {
        *os << ZentorChartX::FromJulianDate(b.time).toStdString() << " " << b.open << "/" << b.high << "/" << b.low
            << "/" << b.close << " v" << b.volume;
    }
};
struct Mark {
    double time;  // of its bar
    int kind;
    QString name;
    double value;
    double time2;
    double value2;
    QString text;
    auto key() const { return std::tie(time, kind, text, name, value, time2, value2); }
    bool operator<(const Mark& o) const { return key() < o.key(); }
    bool operator==(const Mark& o) const { return key() == o.key(); }
};
// An order of the robot as the trader meets it: its side and kind, the moment it was asked for and
// the last price of that moment.
struct SentOrder {
    QString side;
    std::int32_t kind;
    QDateTime at;
    double price;
    bool operator==(const SentOrder&) const = default;
    friend void PrintTo(const SentOrder& o, std::ostream* os) {
        *os << o.side.toStdString() << " kind " << o.kind << " at "
            << o.at.toString(QStringLiteral("dd hh:mm:ss")).toStdString() << " @" << o.price;
    }
};

struct Picture {
    std::vector<Bar> bars;                                // closed bars
    std::map<QString, std::vector<double>> series;        // the strategy's own, at the closed bars
    std::vector<Mark> marks;                              // at closed bars, sorted
};

// A record's date to the second: a live bar is dated from its tick's seconds, a rebuilt one from
// its text, and the two may differ in the last bits.
double toSecond(double jdate) { return std::round(jdate * 86400) / 86400; }

std::string timeText(double jdate) { return ZentorChartX::FromJulianDate(jdate).toStdString(); }
std::string describe(const Mark& m) {
    std::ostringstream o;
    o << timeText(m.time) << " kind " << m.kind << " " << m.name.toStdString() << " @" << m.value;
    if (m.time2 != 0) o << " to " << timeText(m.time2) << " @" << m.value2;
    o << " \"" << m.text.simplified().toStdString() << "\"";
    return o.str();
}

// ---- The allowed differences

struct Allowance {
    // Marks that only the live run placed are not compared: the full run marks no past bar.
    bool liveMarksOnly = false;
    // Marks are compared only before the bar that was forming at the load (bars and series in
    // full): the live run marks by a rule of its own.
    bool marksBeforeLoadOnly = false;
    // A mark's price may differ: it is the price of the moment it was placed.
    bool markPriceOfItsMoment = false;
    // After the load, marks are compared up to the first bar where live and rebuilt differ: the
    // live run armed on a bar while it formed, at prices the closed bar no longer shows, and from
    // there the two runs go on from different states.
    bool marksAfterLoadToFirstDifference = false;
    // The same for a chart loaded short only: its first full walk, once the ticks have built
    // enough bars, judges the bars they built closed, not as it met them.
    bool loadedShortToFirstDifference = false;
};

Allowance allowedDifferences(std::int32_t id, std::int32_t chartType) {
    Allowance allow;
    const bool heikinAshi = chartType == ChartTypes::HeikinAshi || chartType == ChartTypes::HeikinAshiDay;
    switch (id) {
    // A full run of these strategies marks no past bar (the breakout family but HLR and PHL,
    // OHOL, CTR, ORG Candle, GANN Square +, Swing Reversal): what they marked live is not drawn
    // again by a rebuild.
    case 2: case 5: case 7: case 8: case 9: case 11: case 13: case 16: case 17: case 18: case 21:
    case 29: case 30:
        allow.liveMarksOnly = true;
        break;
    // Option Spreads marks only on a new bar, from the premiums of that moment: a full run builds
    // the option chain and marks no bar.
    case StrategyIds::OptionSpreads:
        allow.liveMarksOnly = true;
        break;
    // The indicator walk arms a signal on the forming bar with the prices it has at that moment,
    // and its mark stands at the bar's low or high of that moment.
    case 22: case 27:
        allow.markPriceOfItsMoment = true;
        break;
    // EMA marks a bar at its low or high as its first trade left them. It judges a Heikin-Ashi bar
    // on the average its first trade gave, which the raw bar it was drawn from keeps: a chart
    // loaded short judges the bars the ticks built, which no raw bar keeps, on their study values.
    case 28:
        allow.markPriceOfItsMoment = true;
        allow.loadedShortToFirstDifference = heikinAshi;
        break;
    // ADX + and Donchian Channels arm on a trade past their trigger, which a closed bar keeps in
    // its high or low; a Heikin-Ashi bar keeps its trades' reach nowhere (its forming bar shows
    // the raw ticks).
    case 24: case 26:
        allow.markPriceOfItsMoment = true;
        allow.marksAfterLoadToFirstDifference = heikinAshi;
        break;
    // Renko Pro marks a signal of a newest-bar run on the brick after the one that confirmed it,
    // at that brick's open, beside its entry mark; a full run marks the confirming brick.
    case StrategyIds::RenkoPro:
        allow.marksBeforeLoadOnly = true;
        break;
    // Swing places a mark at the price of its moment.
    case 3:
        allow.markPriceOfItsMoment = true;
        break;
    // So does HalfTrend +; and HLR's marks tell the price of the moment of the signal.
    case 23: case 15:
        allow.markPriceOfItsMoment = true;
        break;
    // PHL Breakout judges the newest bar's close at every tick; a Heikin-Ashi bar keeps its raw
    // close until the next bar opens, and a rebuild judges the averaged one.
    case 32:
        allow.marksAfterLoadToFirstDifference = heikinAshi;
        break;
    default:
        break;
    }
    return allow;
}

// ---- The runs

// The chart fed the program's own road for the ticks: the feed keeps each symbol's minute in
// progress in the quote store and stores it as a candle when a tick of the next minute comes; the
// chart's timer runs after every `pace` trades (a real feed brings several trades between two runs
// of the timer) and after the last; a pace of kRandomPace runs it after 1 to 5 trades at random,
// from the seed `seed`.
constexpr int kRandomPace = 0;

class MenuRun : public StrategyFixture {
public:
    MenuRun(std::int32_t strategyId, int interval, std::int32_t chartType, int pace = 1, std::uint32_t seed = 1)
        : interval_(interval), chartType_(chartType), pace_(pace), random_(seed) {
        RegisterStrategies(services.strategies, strategies);
        KeepDataPointsIn(strategies, quotes);
        // The chart build's Renko steps, as the program's chart desk installs them.
        InstallRenkoHooks(window->hooks, ChartTypeButton{});
        robot.OrderProfitOn = true;
        robot.OrderRiskOn = true;
        settings.LoadMarketTimes();
        listMarket();
        // The day quote the chart asks for comes back at once, as the feed's snapshot of that moment.
        strategies.requestDayQuote = [this](std::int32_t) {
            takeDayQuote(clock.now());
            return true;
        };
        strategies.addScripToTradeManager = [this](std::int32_t scripId, bool reuse) {
            return appendEntryFor(scripId, reuse);
        };
        TradeManagerEntry& entry = bindEntry();
        entry.InstName = QStringLiteral("FUTIDX");
        entry.ScripName = QStringLiteral("NIFTY");
        entry.LotSize = 50;
        if (strategyId == StrategyIds::OptionSpreads) writeStrategyIni(kOptionSpreadsSettings);
        // Renko Pro takes the chart's own brick settings, not the defaults of all charts.
        if (strategyId == StrategyIds::RenkoPro) writeStrategyIni("[Renko Pro]\r\nSet Default=False\r\n");
        window->signal.ChartStrategyID = strategyId;
        strategies.isStopNewOrderTime = [this](const QString&) { return clock.now().time() >= kStopNewOrders; };
        strategies.isTradingTime = [this](const QString&) {
            const QTime t = clock.now().time();
            return t >= kSessionOpen && t <= kSquareOff;
        };
        // Swing Reversal waits for the trader's base price: the first day's opening price.
        window->swingReversal.sSwR_InitiateEntryPrice = firstPriceOf(kDays[0]);
        quotes.SymbolAt(1)->SegmentEnabled = true;
        // The scrips were backfilled earlier in the run: a load takes what the store holds.
        for (const std::int32_t n : {1, kFirstOption}) services.backfill.of(quotes, n, 1).BackfillDone = true;
    }

    // The future and its options, as the master lists them.
    void listMarket() {
        quotes.Recreate(kFirstOption + 2 * kStrikes);
        SymbolRecord& future =
            symbol(1, QStringLiteral("ACME"), QStringLiteral("NFO"), QStringLiteral("FUTIDX"));
        future.ScripName = QStringLiteral("NIFTY");
        future.IsActive = true;
        for (std::int32_t k = 0; k < 2 * kStrikes; ++k) {
            const bool call = k < kStrikes;
            const QString type = call ? QStringLiteral("CE") : QStringLiteral("PE");
            const QString strike = QString::number(kLowestStrike + kStrikeStep * (k % kStrikes));
            SymbolRecord& option = symbol(kFirstOption + k, QStringLiteral("NIFTY23DEC") + strike + type,
                                          QStringLiteral("NFO"), QStringLiteral("OPTIDX"));
            option.ScripName = QStringLiteral("NIFTY");
            option.OptionType = type;
            option.StrikePrice = strike;
            option.Expiry = QStringLiteral("21DEC2023");
            option.LotSize = 50;
            option.Token = kFirstToken + k;
            option.IsActive = true;
        }
    }

    // The options' last prices at a price of the future.
    void priceOptions(double future) {
        for (std::int32_t k = 0; k < 2 * kStrikes; ++k)
            quotes.SymbolAt(kFirstOption + k)->LastPrice =
                premiumOf(k < kStrikes, kLowestStrike + kStrikeStep * (k % kStrikes), future);
    }

    // The history of every tick before `until` as the feed leaves it in the store (one-minute
    // candles, and the minute of the last tick forming in the quote record), loaded and run in full
    // with the clock at `until`.
    void load(const QDateTime& until) {
        build(until);
        dispatchFullRun();
        stampOrders();
    }

    // The chart built from the history before `until`, its strategy not run yet.
    void build(const QDateTime& until) {
        auto& bars = quotes.BarsAt(1)->Bars;
        bars.clear();
        const WalkTick* open = nullptr;
        double high = 0, low = 0, close = 0;
        std::int32_t volume = 0;
        QDateTime minute;
        const auto flush = [&] {
            if (open != nullptr) candle(1, barTime(minute), open->price, high, low, close, volume);
        };
        QuoteRecord& day = *quotes.QuoteAt(1);
        for (const WalkTick& t : market()) {
            if (t.at >= until) break;
            if (!traded(t)) continue;
            const QDateTime m(t.at.date(), QTime(t.at.time().hour(), t.at.time().minute()));
            if (open == nullptr || m != minute) {
                flush();
                open = &t;
                minute = m;
                high = low = t.price;
                volume = 0;
            }
            high = std::max(high, t.price);
            low = std::min(low, t.price);
            close = t.price;
            volume += t.qty;
        }
        if (open != nullptr) {
            day.BarOpen = open->price;
            day.BarHigh = high;
            day.BarLow = low;
            day.BarClose = close;
            day.BarVolume = volume;
            day.BarMinuteKey = barTime(minute);
        }
        priceOptions(close);
        takeDayQuote(until);
        setNow(until);
        // The volume panel is a display option: the Heikin-Ashi charts go without it.
        window->look.VolumePanel = chartType_ == ChartTypes::Normal;
        // Bricks of the trader's own size: a box worked out from the bars before the load would
        // differ between a chart loaded on the first day and its rebuild on the second.
        if (chartType_ == ChartTypes::Renko) {
            window->renko.RenkoBrkInATR = !ownRenkoBox;
            window->renko.RenkoBoxSize = ownRenkoBox ? kRenkoBox : 0;
        }
        loadChartInto(*window, interval_, chartType_);
    }

    // The records of the chart that are complete: all but a Renko chart's brick in progress.
    int completeRecords() const {
        return window->StockChart.RecordCount() - (NewestIsBrickInProgress(*window) ? 1 : 0);
    }

    // Every tick from `from` on.
    void feedFrom(const QDateTime& from) { feed(from, QDateTime(kDays[1], kSessionEnd)); }

    // Every tick from `from` up to `until` through the feed, and the chart's timer at its pace, at
    // the time of the trade it runs after. At the square-off the robot closes the entry's position,
    // as the trade manager's square-off does.
    void feed(const QDateTime& from, const QDateTime& until) {
        int waiting = 0;
        int pace = nextPace();
        for (const WalkTick& t : market()) {
            if (t.at < from) continue;
            if (t.at >= until) break;
            if (!traded(t)) continue;
            if (clock.now().time() <= kSquareOff && t.at.time() > kSquareOff) {
                if (waiting > 0) timerTick();
                waiting = 0;
                squareOff();
            }
            setNow(t.at);
            applyTrade(t);
            if (++waiting < pace) continue;
            timerTick();
            waiting = 0;
            pace = nextPace();
        }
        if (waiting > 0) timerTick();
    }

    // The clock at `at`, and the server's date with it: the program takes the server's date from
    // its server, which moves on at the day change.
    void setNow(const QDateTime& at) {
        clock.setNow(at);
        serverClock.SetServerClock(at.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
    }

    int nextPace() { return pace_ == kRandomPace ? 1 + static_cast<int>(random_() % 5) : pace_; }

    // The feed's record of a trade, applied to the quote store.
    void applyTrade(const WalkTick& t) {
        ParsedTick tick;
        tick.Symbol = 1;
        tick.Present = ParsedTick::kQty;
        tick.Qty = t.qty;
        tick.LastPrice = t.price;
        tick.TradeTime = barTime(t.at);
        tick.MinuteKey = std::floor(tick.TradeTime / 100) * 100;
        TickParser::ApplyTick(quotes, tick);
        priceOptions(t.price);
    }

    // One run of the chart's timer, the robot's trading off for it when `robotOff` (the chart
    // turns requests away while the robot trades its entry, as the trader who reloads it knows).
    void timerTick(bool robotOff = false) {
        TradeManagerEntry& entry = tradeManager.at(1);
        const bool robot = entry.RobotTradeOn;
        if (robotOff) entry.RobotTradeOn = false;
        const ZentorChartX& c = window->StockChart;
        const QString close = window->PriceSeriesName(".close");
        const int recordsBefore = c.RecordCount();
        const double newestBefore = c.GetJDate(close, recordsBefore);
        const std::size_t ordersBefore = orders.calls.size();
        live.timTimer_Timer();
        entry.RobotTradeOn = robot;
        const double price = quotes.SymbolAt(1)->LastPrice;
        for (std::size_t k = ordersBefore; k < orders.calls.size(); ++k) {
            const RecordingStrategyOrders::Call& call = orders.calls[k];
            if (call.scripId == 1 || isOption(call.scripId))
                sent.push_back({call.side, call.kind, clock.now(), price});
        }
        runs.push_back({clock.now(), price,
                        c.RecordCount() != recordsBefore || c.GetJDate(close, c.RecordCount()) != newestBefore,
                        completeRecords()});
        stampOrders();
    }

    // The orders sent since the last stamp, stamped with the clock's time.
    void stampOrders() {
        while (orderTimes.size() < orders.calls.size()) orderTimes.push_back(clock.now());
    }

    void squareOff() {
        TradeManagerEntry& e = tradeManager.at(1);
        e.NetQty = 0;
        e.NetSide.clear();
        e.PositionOpen = false;
    }

    // The day quote of the future as the feed's snapshot at `at` gives it: the open, the date and
    // the change from the session before's close of the newest session traded up to that moment
    // (the day before's, before a session's first trade).
    void takeDayQuote(const QDateTime& at) {
        const WalkTick* last = nullptr;
        double closeBefore = kCloseBeforeTheFirstDay;
        for (const WalkTick& t : market()) {
            if (t.at > at) break;
            if (!traded(t)) continue;
            if (last != nullptr && last->at.date() != t.at.date()) closeBefore = last->price;
            last = &t;
        }
        if (last == nullptr) return;
        QuoteRecord& day = *quotes.QuoteAt(1);
        day.Open = firstPriceOf(last->at.date());
        day.TradeDate = last->at.date().toString(QStringLiteral("yyyyMMdd")).toDouble();
        if (snapshotChange) day.ChangeRs = std::round((last->price - closeBefore) * 100) / 100;
    }

    static double firstPriceOf(const QDate& day) {
        for (const WalkTick& t : market())
            if (t.at.date() == day) return t.price;
        return 0;
    }

    // What the chart shows on its closed bars (the newest record, still forming, left out).
    Picture picture() const {
        Picture p;
        const ZentorChartX& c = window->StockChart;
        const QString prefix = window->PriceSeriesName("");
        const int closed = c.RecordCount() - 1;
        const QString close = window->PriceSeriesName(".close");
        for (int r = 1; r <= closed; ++r) {
            p.bars.push_back({toSecond(c.GetJDate(close, r)), c.GetValue(window->PriceSeriesName(".open"), r),
                              c.GetValue(window->PriceSeriesName(".high"), r),
                              c.GetValue(window->PriceSeriesName(".low"), r), c.GetValue(close, r),
                              c.GetValue(window->PriceSeriesName(".volume"), r)});
        }
        for (const QString& name : c.SeriesNames()) {
            if (name.startsWith(prefix)) continue;
            std::vector<double>& values = p.series[name];
            for (int r = 1; r <= closed; ++r) values.push_back(c.GetValue(name, r));
        }
        for (const ChartObject* o : c.objects()) {
            if (o->record1 > closed || o->record1 < 1) continue;
            p.marks.push_back({toSecond(c.GetJDate(close, o->record1)), o->kind, o->name, o->value1,
                               o->record2 >= 1 ? toSecond(c.GetJDate(close, o->record2)) : 0.0, o->value2,
                               o->text});
        }
        std::sort(p.marks.begin(), p.marks.end());
        return p;
    }

    // Each run of the chart's timer: its moment, the last price it saw and whether the chart's
    // newest record changed (a bar closed: its bricks drawn, or the brick in progress moved on).
    struct TimerRun {
        QDateTime at;
        double price;
        bool barClosed;
        int completeRecords;  // after the run
    };
    std::vector<TimerRun> runs;
    // The robot's orders of the chart's scrip and of the index's options (Option Spreads' legs), at
    // the scrip's price of the run that sent them.
    std::vector<SentOrder> sent;
    static bool isOption(std::int32_t scrip) {
        return scrip >= kFirstOption && scrip < kFirstOption + 2 * kStrikes;
    }

    // Whether the day quote tells the change from the session before's close (the feed's snapshot
    // does; left out, the strategies that read it are tried without it).
    bool snapshotChange = false;

    // The trades of the market this contract has: every one, or those `traded` keeps.
    bool traded(const WalkTick& t) const { return !keepTrade || keepTrade(t); }
    std::function<bool(const WalkTick&)> keepTrade;

    // The time of the timer's run each order of `orders` was sent in.
    std::vector<QDateTime> orderTimes;

    int interval_;
    std::int32_t chartType_;
    int pace_;
    std::mt19937 random_;
    // A Renko chart's box is the trader's own (kRenkoBox), or else worked out from the finished
    // days' bars (the same on the second day for a chart and its rebuild).
    bool ownRenkoBox = true;
};

// ---- The comparison

bool samePrice(double a, double b) { return std::abs(a - b) < 1e-6 || (std::isnan(a) && std::isnan(b)); }

// The differences between the live and the rebuilt picture that the allowance does not cover, one
// line each; `loadBar` is the time of the bar the live chart was loaded in, `formingBar` that of
// the bar forming at the load.
std::vector<std::string> differences(const Picture& live, const Picture& rebuilt, double loadBar,
                                     double formingBar, const Allowance& allow) {
    std::vector<std::string> out;
    const std::size_t n = std::min(live.bars.size(), rebuilt.bars.size());
    if (live.bars.size() != rebuilt.bars.size())
        out.push_back("closed bars: live " + std::to_string(live.bars.size()) + ", rebuilt " +
                      std::to_string(rebuilt.bars.size()));
    for (std::size_t i = 0; i < n && out.size() < 4; ++i) {
        const Bar& a = live.bars[i];
        const Bar& b = rebuilt.bars[i];
        if (a.time != b.time || !samePrice(a.open, b.open) || !samePrice(a.high, b.high) ||
            !samePrice(a.low, b.low) || !samePrice(a.close, b.close) || a.volume != b.volume) {
            std::ostringstream o;
            o.precision(10);
            o << "bar " << i + 1 << " live " << timeText(a.time) << " " << a.open << "/" << a.high << "/" << a.low
              << "/" << a.close << " v" << a.volume << ", rebuilt " << timeText(b.time) << " " << b.open << "/"
              << b.high << "/" << b.low << "/" << b.close << " v" << b.volume;
            out.push_back(o.str());
        }
    }
    std::set<QString> names;
    for (const auto& [name, values] : live.series) names.insert(name);
    for (const auto& [name, values] : rebuilt.series) names.insert(name);
    for (const QString& name : names) {
        const auto a = live.series.find(name);
        const auto b = rebuilt.series.find(name);
        if (a == live.series.end() || b == rebuilt.series.end()) {
            out.push_back("series " + name.toStdString() + (a == live.series.end() ? " only rebuilt" : " only live"));
            continue;
        }
        for (std::size_t i = 0; i < std::min({a->second.size(), b->second.size(), n}); ++i) {
            if (!samePrice(a->second[i], b->second[i])) {
                std::ostringstream o;
                o.precision(10);
                o << "series " << name.toStdString() << " at " << timeText(rebuilt.bars[i].time) << ": live "
                  << a->second[i] << ", rebuilt " << b->second[i];
                out.push_back(o.str());
                break;
            }
        }
    }
    const auto kept = [&](const std::vector<Mark>& marks) {
        std::vector<Mark> k;
        for (Mark m : marks) {
            if (allow.marksBeforeLoadOnly && m.time >= formingBar) continue;
            if (allow.markPriceOfItsMoment) {
                m.value = m.value2 = 0;
                m.text.replace(QRegularExpression(QStringLiteral("@ [0-9.]+")), QStringLiteral("@ price"));
            }
            k.push_back(m);
        }
        std::sort(k.begin(), k.end());
        return k;
    };
    std::vector<Mark> a = kept(live.marks);
    std::vector<Mark> b = kept(rebuilt.marks);
    if (allow.marksAfterLoadToFirstDifference) {
        std::set<double> times;
        for (const Mark& m : a) times.insert(m.time);
        for (const Mark& m : b) times.insert(m.time);
        const auto at = [](const std::vector<Mark>& marks, double time) {
            std::vector<Mark> on;
            for (const Mark& m : marks)
                if (m.time == time) on.push_back(m);
            return on;
        };
        for (const double time : times) {
            if (time < loadBar || at(a, time) == at(b, time)) continue;
            const auto later = [time](const Mark& m) { return m.time >= time; };
            a.erase(std::remove_if(a.begin(), a.end(), later), a.end());
            b.erase(std::remove_if(b.begin(), b.end(), later), b.end());
            break;
        }
    }
    std::vector<Mark> onlyLive, onlyRebuilt;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(onlyLive));
    std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(onlyRebuilt));
    if (allow.liveMarksOnly) onlyLive.clear();
    for (std::size_t i = 0; i < onlyLive.size() && i < 3; ++i) out.push_back("mark only live: " + describe(onlyLive[i]));
    for (std::size_t i = 0; i < onlyRebuilt.size() && i < 3; ++i)
        out.push_back("mark only rebuilt: " + describe(onlyRebuilt[i]));
    if (onlyLive.size() + onlyRebuilt.size() > 6)
        out.push_back(std::to_string(onlyLive.size()) + " marks only live, " + std::to_string(onlyRebuilt.size()) +
                      " only rebuilt");
    return out;
}

// Live against rebuilt, for a chart of `interval` minutes loaded in the bar dated `loadBar`.
void expectSameAsRebuilt(const Picture& live, const Picture& rebuilt, double loadBar, int interval,
                         const Allowance& allow) {
    const std::vector<std::string> found =
        differences(live, rebuilt, loadBar, toSecond(loadBar - 60.0 * interval / 86400), allow);
    std::string all;
    for (const std::string& line : found) all += "\n  " + line;
    EXPECT_TRUE(found.empty()) << "live differs from rebuilt:" << all;
}

struct Opening {
    const char* name;
    QDate day;
    QTime at;
    bool loadedShort = false;  // with fewer bars than most strategies need
};
const Opening kOpenings[] = {
    // At a bar's start for every interval, and in the middle of a bar of every interval (the
    // 15-minute bar from 11:00, the 5-minute bar from 11:05, the minute 11:07).
    {"at a bar's start", kDays[1], QTime(11, 0)},
    {"mid-bar", kDays[1], QTime(11, 7, 30)},
    // Live through the last trading hour, the stop of new orders, the square-off, the close, the
    // day change and the next session's open.
    {"the afternoon before", kDays[0], QTime(14, 50, 30)},
    // Four minutes into the first day: a chart loaded with fewer bars than most strategies need.
    {"short, at the first session's open", kDays[0], QTime(9, 19), true},
    // Four minutes into the second day: the day's first bar forming at the load (a day-based
    // Heikin-Ashi chart draws it with its own prices).
    {"at the second session's open", kDays[1], QTime(9, 19)},
};

// The chart types a strategy runs on: a normal chart, a Heikin-Ashi chart and the type its menu
// item sets (Heikin-Ashi by day for Dynamic Trading, Renko for Renko Pro, whose build makes every
// chart of it Renko); and Renko for the strategies traders run on bricks, Dynamic Trading and SMA +.
std::vector<std::int32_t> chartTypesOf(std::int32_t id) {
    if (id == StrategyIds::RenkoPro) return {ChartTypes::Renko};
    std::vector<std::int32_t> types{ChartTypes::Normal, ChartTypes::HeikinAshi};
    if (id == StrategyIds::Dynamic) types.push_back(ChartTypes::HeikinAshiDay);
    if (id == StrategyIds::Dynamic || id == 22) types.push_back(ChartTypes::Renko);
    return types;
}

std::string chartTypeName(std::int32_t type) {
    switch (type) {
    case ChartTypes::Normal: return "normal";
    case ChartTypes::HeikinAshi: return "Heikin-Ashi";
    case ChartTypes::HeikinAshiDay: return "Heikin-Ashi by day";
    case ChartTypes::Renko: return "Renko";
    default: return "type " + std::to_string(type);
    }
}

// The live runs of a strategy, the timer after `pace` trades, against the rebuilt charts, on every
// chart type, interval and opening; `settings`, when given, are the trader's.
void expectLiveEqualsRebuilt(std::int32_t id, int pace, const QByteArray& settings = {}) {
    const QDateTime end = QDateTime(kDays[1], kLastMinute).addSecs(60);
    std::size_t liveMarks = 0;
    std::size_t rebuiltMarks = 0;
    bool liveMarksOnly = false;
    for (const std::int32_t chartType : chartTypesOf(id)) {
        const Allowance allow = allowedDifferences(id, chartType);
        liveMarksOnly = allow.liveMarksOnly;
        for (const int interval : {1, 5, 15}) {
            MenuRun rebuiltRun(id, interval, chartType);
            if (!settings.isEmpty()) rebuiltRun.writeStrategyIni(settings);
            rebuiltRun.load(end);
            const Picture rebuilt = rebuiltRun.picture();
            rebuiltMarks += rebuilt.marks.size();
            for (const Opening& opening : kOpenings) {
                SCOPED_TRACE(chartTypeName(chartType) + " chart of " + std::to_string(interval) + " min opened " +
                             opening.name);
                const QDateTime at(opening.day, opening.at);
                MenuRun liveRun(id, interval, chartType, pace);
                if (!settings.isEmpty()) liveRun.writeStrategyIni(settings);
                liveRun.load(at);
                // The bar the chart was loaded in, on the interval's grid from the session open.
                const int since = kSessionOpen.secsTo(opening.at) / 60 / interval * interval;
                const QTime barStart = kSessionOpen.addSecs(60 * since);
                const double loadBar = toSecond(ZentorChartX::JDateFromParts(
                    opening.day.year(), opening.day.month(), opening.day.day(), barStart.hour(), barStart.minute(), 0));
                liveRun.feedFrom(at);
                const Picture live = liveRun.picture();
                liveMarks += live.marks.size();
                Allowance loadAllows = allow;
                if (opening.loadedShort && allow.loadedShortToFirstDifference)
                    loadAllows.marksAfterLoadToFirstDifference = true;
                expectSameAsRebuilt(live, rebuilt, loadBar, interval, loadAllows);
            }
        }
    }
    // A row whose strategy marked nothing in this market could not fail.
    EXPECT_GT(liveMarks, 0u) << "no mark in the live runs";
    if (!liveMarksOnly) {
        EXPECT_GT(rebuiltMarks, 0u) << "no mark in the rebuilt charts";
    }
}

// A strategy of the menu, and the trades the feed brings between two runs of the chart's timer.
class LiveEqualsRebuilt : public ::testing::TestWithParam<std::tuple<std::int32_t, int>> {};

TEST_P(LiveEqualsRebuilt, OnEveryIntervalChartTypeAndOpening) {
    const auto [id, pace] = GetParam();
    expectLiveEqualsRebuilt(id, pace);
}

std::string paceStrategyName(const ::testing::TestParamInfo<std::tuple<std::int32_t, int>>& info) {
    const std::string name = FindStrategyRow(std::get<0>(info.param))->menuItem;
    return name.substr(3);
}

// The strategies of the menu in two halves, each suite of a half a test of about a minute (under
// the sanitizers, in parts of it): the whole menu in one suite took two minutes and more.
std::vector<std::int32_t> menuHalf(const std::vector<std::int32_t>& ids, bool first) {
    const auto middle = ids.begin() + static_cast<std::ptrdiff_t>(ids.size() / 2);
    return first ? std::vector<std::int32_t>(ids.begin(), middle) : std::vector<std::int32_t>(middle, ids.end());
}

// The rows of a half of the menu with the trades the feed brings between two runs of the timer.
auto paceRows(bool firstHalf, int pace) {
    return ::testing::Combine(::testing::ValuesIn(menuHalf(MenuStrategyIds(), firstHalf)), ::testing::Values(pace));
}

// The timer after every trade, and after every second and every third: when one run of it both
// closes a bar and opens the next, the strategy must still have judged the closed bar's last prices.
INSTANTIATE_TEST_SUITE_P(EveryTradeMenuFirstHalf, LiveEqualsRebuilt, paceRows(true, 1), paceStrategyName);
INSTANTIATE_TEST_SUITE_P(EveryTradeMenuSecondHalf, LiveEqualsRebuilt, paceRows(false, 1), paceStrategyName);
INSTANTIATE_TEST_SUITE_P(EverySecondTradeMenuFirstHalf, LiveEqualsRebuilt, paceRows(true, 2), paceStrategyName);
INSTANTIATE_TEST_SUITE_P(EverySecondTradeMenuSecondHalf, LiveEqualsRebuilt, paceRows(false, 2), paceStrategyName);
INSTANTIATE_TEST_SUITE_P(EveryThirdTradeMenuFirstHalf, LiveEqualsRebuilt, paceRows(true, 3), paceStrategyName);
INSTANTIATE_TEST_SUITE_P(EveryThirdTradeMenuSecondHalf, LiveEqualsRebuilt, paceRows(false, 3), paceStrategyName);

// Strategies with settings of the trader's that the menu's defaults leave untried.
struct SetStrategy {
    const char* name;
    std::int32_t id;
    const char* settings;
};
std::ostream& operator<<(std::ostream& os, const SetStrategy& s) { return os << s.name; }

// Live equals rebuilt on such settings, the timer after every trade and after every second.
const SetStrategy kSetLiveStrategies[] = {
    // EMA on a short average, which the first trade of a bar moves well away from where the bar's
    // close leaves it.
    {"EMAPeriods3", 28, "[EMA]\r\nPeriods=3\r\n"},
    {"EMAPeriods5", 28, "[EMA]\r\nPeriods=5\r\n"},
    // ADX + on a short period, whose directional lines turn often: each turn sets a trigger that
    // a trade passes and the bar's close may fall back behind.
    {"ADXPeriod5", 26, "[ADX +]\r\nADX Period=5\r\n"},
    // Donchian Channels on a short channel, which bars break often.
    {"DonchianPeriods5", 24, "[Donchian Channels]\r\nChannel Periods=5\r\n"},
};

class SetLiveEqualsRebuilt : public ::testing::TestWithParam<std::tuple<SetStrategy, int>> {};

TEST_P(SetLiveEqualsRebuilt, OnEveryIntervalChartTypeAndOpening) {
    const auto [row, pace] = GetParam();
    expectLiveEqualsRebuilt(row.id, pace, row.settings);
}

INSTANTIATE_TEST_SUITE_P(Settings, SetLiveEqualsRebuilt,
                         ::testing::Combine(::testing::ValuesIn(kSetLiveStrategies), ::testing::Values(1, 2)),
                         [](const ::testing::TestParamInfo<std::tuple<SetStrategy, int>>& info) {
                             return std::string(std::get<0>(info.param).name) + "Every" +
                                    std::to_string(std::get<1>(info.param)) + "Trades";
                         });

// ---- Renko bricks

// A Renko chart without live mode, of every strategy of the menu: a strategy judges each brick once,
// complete, as the bar that makes it closes, live as in a rebuild; never the brick in progress, whose
// close is the raw price of the moment. Bricks of the trader's box (3) and of the box worked out
// from the finished day (the same for a chart and its rebuild); loaded at a bar's start and in the
// middle of a bar; the timer after every trade, every second and every third. Live equals rebuilt in
// bricks, series and marks; and the robot's orders are the same at every pace, each sent at the
// first timer run that saw the trade that closed its bar, at that run's last price, and only at a
// run that closed a bar; for the chart loaded at a bar's start, they are the orders of the robot on
// the rebuilt chart, brick by brick (rebuiltOrders), where that chart orders.
class RenkoLiveEqualsRebuilt : public ::testing::TestWithParam<std::int32_t> {};

// The orders at a pace, as the chart run after every trade sent them: each at the first run of
// that pace at or after its moment, with that run's last price.
std::vector<SentOrder> ordersAtPace(const std::vector<SentOrder>& everyTrade, const MenuRun& paced) {
    std::vector<SentOrder> due;
    for (const SentOrder& o : everyTrade) {
        const auto run = std::find_if(paced.runs.begin(), paced.runs.end(),
                                      [&](const MenuRun::TimerRun& r) { return r.at >= o.at; });
        if (run == paced.runs.end()) continue;
        due.push_back({o.side, o.kind, run->at, run->price});
    }
    return due;
}

std::string listOf(const std::vector<SentOrder>& orders) {
    std::string out;
    for (const SentOrder& o : orders) {
        std::ostringstream line;
        PrintTo(o, &line);
        out += "\n  " + line.str();
    }
    return out.empty() ? "\n  (none)" : out;
}

// The orders of the robot on the rebuilt chart, brick by brick: at each run of the live chart
// `live` that completed bricks, the chart rebuilt from the market up to that run's trade and cut
// after each of those bricks in turn, its full run judging the bricks up to it; the robot's entry is
// the one the live chart had at its load (`entry`, `completeAtLoad` bricks complete), then goes on
// as these full runs leave it. Each order is dated at the run, with its last price.
std::vector<SentOrder> rebuiltOrders(std::int32_t id, int interval, bool ownBox, const MenuRun& live,
                                     TradeManagerEntry entry, int completeAtLoad) {
    std::vector<SentOrder> out;
    int complete = completeAtLoad;
    for (const MenuRun::TimerRun& run : live.runs) {
        for (int brick = complete + 1; brick <= run.completeRecords; ++brick) {
            MenuRun rebuilt(id, interval, ChartTypes::Renko);
            rebuilt.ownRenkoBox = ownBox;
            rebuilt.tradeManager.at(1) = entry;
            // The trades are a second or more apart: the build takes the run's trade and none after.
            rebuilt.build(run.at.addSecs(1));
            ZentorChartX& c = rebuilt.window->StockChart;
            while (c.RecordCount() > brick) c.DropNewestRecord();
            rebuilt.dispatchFullRun();
            for (const RecordingStrategyOrders::Call& call : rebuilt.orders.calls)
                if (call.scripId == 1) out.push_back({call.side, call.kind, run.at, run.price});
            entry = rebuilt.tradeManager.at(1);
        }
        complete = std::max(complete, run.completeRecords);
    }
    return out;
}

// The strategies whose rebuilt chart orders nothing on these bricks, live as they order: a full
// run orders only on a signal of the newest record. Time Breakout, Open Fire, S/R Breakout, Swing
// Reversal and CTR judge their breaks in the newest-bar runs only (a full run marks no past bar);
// Dynamic, Supertrend + and Scalping order at a newest-bar run on a signal that a full run leaves
// on an earlier brick (Dynamic: the brick before the one whose run confirmed it). Option Spreads
// orders its legs at the newest brick's run from the premiums of that moment; a full run builds its
// option chain. Their orders are compared across paces.
const std::set<std::int32_t> kRebuildOrdersNothing{2, 5, 6, 12, 13, 14, 20, 21, 29};

TEST_P(RenkoLiveEqualsRebuilt, BricksMarksAndOrdersAtEveryPace) {
    const std::int32_t id = GetParam();
    const Allowance allow = allowedDifferences(id, ChartTypes::Renko);
    const QDateTime end = QDateTime(kDays[1], kLastMinute).addSecs(60);
    std::size_t liveMarks = 0;
    std::size_t sentOrders = 0;
    for (const bool ownBox : {true, false}) {
        for (const int interval : {1, 5, 15}) {
            MenuRun rebuiltRun(id, interval, ChartTypes::Renko);
            rebuiltRun.ownRenkoBox = ownBox;
            rebuiltRun.load(end);
            const Picture rebuilt = rebuiltRun.picture();
            ASSERT_GT(rebuilt.bars.size(), 10u) << "the rebuilt chart draws bricks";
            for (const Opening& opening : {kOpenings[0], kOpenings[1]}) {
                const QDateTime at(opening.day, opening.at);
                const int since = kSessionOpen.secsTo(opening.at) / 60 / interval * interval;
                const QTime barStart = kSessionOpen.addSecs(60 * since);
                const double loadBar = toSecond(ZentorChartX::JDateFromParts(
                    opening.day.year(), opening.day.month(), opening.day.day(), barStart.hour(), barStart.minute(), 0));
                std::vector<SentOrder> everyTrade;
                for (const int pace : {1, 2, 3}) {
                    SCOPED_TRACE(std::string(ownBox ? "box 3" : "worked-out box") + ", " + std::to_string(interval) +
                                 " min opened " + opening.name + ", the timer after " + std::to_string(pace) +
                                 " trade(s)");
                    MenuRun liveRun(id, interval, ChartTypes::Renko, pace);
                    liveRun.ownRenkoBox = ownBox;
                    liveRun.load(at);
                    const TradeManagerEntry entryAtLoad = liveRun.tradeManager.at(1);
                    const int completeAtLoad = liveRun.completeRecords();
                    liveRun.feed(at, end);
                    const Picture live = liveRun.picture();
                    liveMarks += live.marks.size();
                    expectSameAsRebuilt(live, rebuilt, loadBar, interval, allow);
                    // Against the rebuilt chart's orders, for the chart loaded at a bar's start.
                    if (pace == 1 && opening.at == kOpenings[0].at) {
                        const std::vector<SentOrder> rebuild =
                            rebuiltOrders(id, interval, ownBox, liveRun, entryAtLoad, completeAtLoad);
                        if (kRebuildOrdersNothing.count(id) > 0) {
                            EXPECT_TRUE(rebuild.empty()) << "the rebuilt chart orders:" << listOf(rebuild);
                        } else {
                            EXPECT_EQ(liveRun.sent, rebuild) << "live:" << listOf(liveRun.sent)
                                                             << "\nrebuilt, brick by brick:" << listOf(rebuild);
                        }
                    }
                    for (const SentOrder& o : liveRun.sent) {
                        const auto run = std::find_if(liveRun.runs.begin(), liveRun.runs.end(),
                                                      [&](const MenuRun::TimerRun& r) { return r.at == o.at; });
                        EXPECT_TRUE(run != liveRun.runs.end() && run->barClosed)
                            << "an order at a run that closed no bar, from the brick in progress:" << listOf({o});
                    }
                    if (pace == 1) {
                        everyTrade = liveRun.sent;
                        sentOrders += everyTrade.size();
                    } else {
                        const std::vector<SentOrder> due = ordersAtPace(everyTrade, liveRun);
                        EXPECT_EQ(liveRun.sent, due) << "sent:" << listOf(liveRun.sent) << "\ndue:" << listOf(due);
                    }
                }
            }
        }
    }
    // A row whose strategy marked and ordered nothing on the bricks could fail only on its bricks.
    // H/L, OHOL, G/R, ORG Candle and PHL Breakout mark nothing on these bricks in this market, live
    // or rebuilt.
    const std::set<std::int32_t> nothingOnBricks{7, 8, 9, 18, 32};
    if (nothingOnBricks.count(id) == 0) {
        EXPECT_GT(liveMarks + sentOrders, 0u) << "no mark and no order in the live runs";
    }
}

// The strategies of the menu in parts, each a suite of its own (the whole menu in one suite would run
// several minutes).
std::vector<std::int32_t> menuPart(int part, int parts) {
    std::vector<std::int32_t> ids = MenuStrategyIds();
    const std::size_t from = ids.size() * static_cast<std::size_t>(part) / static_cast<std::size_t>(parts);
    const std::size_t to = ids.size() * static_cast<std::size_t>(part + 1) / static_cast<std::size_t>(parts);
    return std::vector<std::int32_t>(ids.begin() + static_cast<std::ptrdiff_t>(from),
                                     ids.begin() + static_cast<std::ptrdiff_t>(to));
}
std::string strategyName(const ::testing::TestParamInfo<std::int32_t>& info) {
    const std::string name = FindStrategyRow(info.param)->menuItem;
    return name.substr(3);
}
INSTANTIATE_TEST_SUITE_P(MenuPart1, RenkoLiveEqualsRebuilt, ::testing::ValuesIn(menuPart(0, 4)), strategyName);
INSTANTIATE_TEST_SUITE_P(MenuPart2, RenkoLiveEqualsRebuilt, ::testing::ValuesIn(menuPart(1, 4)), strategyName);
INSTANTIATE_TEST_SUITE_P(MenuPart3, RenkoLiveEqualsRebuilt, ::testing::ValuesIn(menuPart(2, 4)), strategyName);
INSTANTIATE_TEST_SUITE_P(MenuPart4, RenkoLiveEqualsRebuilt, ::testing::ValuesIn(menuPart(3, 4)), strategyName);

// ---- A reload in the middle of a bar

// The server's history answer at `cut`: a one-minute candle of every minute of the market up to
// it, the last one cut there (it holds the trade of that very second).
QString historyAnswerAt(const QDateTime& cut) {
    std::map<QDateTime, Bar> minutes;
    for (const WalkTick& t : market()) {
        if (t.at > cut) break;
        const auto [at, first] =
            minutes.try_emplace(t.at.addSecs(-t.at.time().second()), Bar{0, t.price, t.price, t.price, t.price, 0});
        Bar& b = at->second;
        b.high = std::max(b.high, t.price);
        b.low = std::min(b.low, t.price);
        b.close = t.price;
        b.volume += t.qty;
    }
    QString answer;
    for (const auto& [minute, b] : minutes) {
        answer += QStringLiteral("%1,%2,%3,%4,%5,%6|")
                      .arg(minute.toString(QStringLiteral("yyyyMMddhhmmss")))
                      .arg(b.open, 0, 'f', 2)
                      .arg(b.high, 0, 'f', 2)
                      .arg(b.low, 0, 'f', 2)
                      .arg(b.close, 0, 'f', 2)
                      .arg(b.volume, 0, 'f', 0);
    }
    return answer;
}

// A login (or a restart) inside the bar at 11:07:30: the program knows nothing of the market until
// its feed connects at 11:07:20, after the bar's first trade (11:07:05); the new chart asks the
// server for its history at once, and the server answers with its candles cut at `cut` (its HTTP
// date, in GMT), while the feed's trade of 11:07:25 comes before the chart takes the answer in, or
// after it.
void loginInsideTheBar(MenuRun& r, const QTime& cut, bool tradeAfterAnswer) {
    const QDate day = kDays[1];
    r.clock.setNow(QDateTime(day, QTime(11, 7, 20)));
    r.quotes.BarsAt(1)->Bars.clear();
    QuoteRecord& quote = *r.quotes.QuoteAt(1);
    const double dayOpen = quote.Open;
    quote = QuoteRecord{};
    quote.Open = dayOpen;
    SymbolRecord& symbol = *r.quotes.SymbolAt(1);
    symbol.LastPrice = 0;
    symbol.LastTradeTime = 0;
    symbol.LastTradeQty = 0;
    r.services.backfill.of(r.quotes, 1, 1) = BackfillProgress{};
    r.window->Tag.clear();
    r.live.ticks = LiveTickState{};

    auto answered = std::make_shared<bool>(false);
    const QDateTime cutAt(day, cut);
    r.services.reqToDownload = [](const QString&, const QString&) { return true; };
    r.services.getFromDownload = [answered, cutAt](const QString&, const QString&) {
        return *answered ? historyAnswerAt(cutAt) : QString();
    };
    r.services.answerDate = [answered, cutAt](const QString&) {
        QDateTime gmt(cutAt.date(), cutAt.time(), Qt::UTC);
        return *answered ? gmt.addSecs(-MdlStockQuote::kIndiaAheadOfGmtSeconds)
                               .toString(QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
                         : QString();
    };
    // The chart's timer runs as the program starts: the robot is not trading the new chart yet.
    r.timerTick(true);  // the chart asks for the history
    const QDateTime tradeAt(day, QTime(11, 7, 25));
    const WalkTick& trade =
        *std::find_if(market().begin(), market().end(), [&](const WalkTick& t) { return t.at == tradeAt; });
    if (!tradeAfterAnswer) {
        r.clock.setNow(tradeAt);
        r.applyTrade(trade);
        r.timerTick(true);  // still waiting for the answer
    }
    *answered = true;
    r.clock.setNow(QDateTime(day, QTime(11, 7, 28)));
    r.timerTick(true);  // the answer taken in, the chart loaded
    if (tradeAfterAnswer) {
        // Late on the wire: the clock has moved on.
        r.clock.setNow(QDateTime(day, QTime(11, 7, 29)));
        r.applyTrade(trade);
        r.timerTick();
    }
}

// A way the chart is loaded again inside a bar: what the chart showed before (where the reload
// changes it) and the reload itself, each as the program makes it.
struct ReloadKind {
    const char* name;
    std::function<void(MenuRun&, std::int32_t strategyId, int interval)> before;
    std::function<void(MenuRun&, std::int32_t strategyId, int interval)> reload;
};

const ReloadKind kReloads[] = {
    // A workspace load opens a new chart window of the scrip: its first timer run loads it.
    {"a new window of the scrip, as a workspace load opens it", nullptr,
     [](MenuRun& r, std::int32_t, int) {
         r.window->Tag.clear();
         r.live.ticks = LiveTickState{};
         r.timerTick(true);
     }},
    // Another scrip loaded into the chart, then this one again.
    {"another scrip, then this one", nullptr,
     [](MenuRun& r, std::int32_t, int) {
         r.window->StockChart.Tag = QString::number(kFirstOption);
         r.timerTick(true);
         r.window->StockChart.Tag = QStringLiteral("1");
         r.timerTick(true);
     }},
    // The chart showed another interval; the period toolbar asks for this one.
    {"another interval",
     [](MenuRun& r, std::int32_t, int interval) {
         r.loadChartInto(*r.window, interval == 1 ? 5 : 1, r.window->look.ChartType);
         r.period.ChartInterval = interval;
     },
     [](MenuRun& r, std::int32_t, int interval) {
         MdlChart::RequestChartInterval(r.window.get(), interval, QStringLiteral("test"));
         r.timerTick(true);
     }},
    // The chart ran another strategy; the strategy menu chooses this one (which reloads it).
    {"another strategy",
     [](MenuRun& r, std::int32_t id, int) {
         r.window->signal.ChartStrategyID = id == StrategyIds::Dynamic ? 22 : StrategyIds::Dynamic;
     },
     [](MenuRun& r, std::int32_t id, int) {
         r.window->signal.ChartStrategyID = id;
         r.window->requests.ReqChartReLoading = true;
         r.timerTick(true);
     }},
    // A login inside the bar: the server's candle of the minute in progress holds its trades up to
    // the cut, the feed's trades after the cut are added, none twice: one after the cut, held while
    // the answer was awaited; one before it, held so; the same one arriving after the answer.
    {"a login inside the bar, the feed's trade after the cut",
     nullptr, [](MenuRun& r, std::int32_t, int) { loginInsideTheBar(r, QTime(11, 7, 22), false); }},
    {"a login inside the bar, the feed's trade before the cut",
     nullptr, [](MenuRun& r, std::int32_t, int) { loginInsideTheBar(r, QTime(11, 7, 26), false); }},
    {"a login inside the bar, the feed's trade before the cut arriving after the answer",
     nullptr, [](MenuRun& r, std::int32_t, int) { loginInsideTheBar(r, QTime(11, 7, 26), true); }},
};

// The chart's newest bar as the market's ticks from its start up to `until` make it.
Bar barOfTicks(const QDateTime& start, const QDateTime& until) {
    Bar b{toSecond(ZentorChartX::JDateFromParts(start.date().year(), start.date().month(), start.date().day(),
                                                start.time().hour(), start.time().minute(), 0)),
          0, 0, 0, 0, 0};
    for (const WalkTick& t : market()) {
        if (t.at < start || t.at >= until) continue;
        if (b.volume == 0) b.open = b.high = b.low = t.price;
        b.high = std::max(b.high, t.price);
        b.low = std::min(b.low, t.price);
        b.close = t.price;
        b.volume += t.qty;
    }
    return b;
}

class ReloadInsideABar : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(ReloadInsideABar, HoldsTheWholeBarAsARebuildDoes) {
    const std::int32_t id = GetParam();
    const QDateTime start(kDays[1], QTime(10, 40));
    // Inside the minute 11:07 (after its ticks of :05 and :25) and the 5-minute bar from 11:05.
    const QDateTime reloadAt(kDays[1], QTime(11, 7, 30));
    const QDateTime end = QDateTime(kDays[1], kLastMinute).addSecs(60);
    for (const std::int32_t chartType : chartTypesOf(id)) {
        const Allowance allow = allowedDifferences(id, chartType);
        for (const int interval : {1, 5}) {
            MenuRun rebuiltRun(id, interval, chartType);
            rebuiltRun.ownRenkoBox = false;
            rebuiltRun.load(end);
            const Picture rebuilt = rebuiltRun.picture();
            const int since = kSessionOpen.secsTo(reloadAt.time()) / 60 / interval * interval;
            const QDateTime barStart(kDays[1], kSessionOpen.addSecs(60 * since));
            const double loadBar = toSecond(ZentorChartX::JDateFromParts(kDays[1].year(), kDays[1].month(),
                                                                         kDays[1].day(), barStart.time().hour(),
                                                                         barStart.time().minute(), 0));
            for (const ReloadKind& kind : kReloads) {
                SCOPED_TRACE(chartTypeName(chartType) + " chart of " + std::to_string(interval) + " min, " +
                             kind.name);
                // A chart loaded anew forgets the box the trader set on the chart it replaces.
                MenuRun run(id, interval, chartType);
                run.ownRenkoBox = false;
                run.load(start);
                if (kind.before) {
                    kind.before(run, id, interval);
                    run.dispatchFullRun();
                }
                run.feed(start, reloadAt);
                kind.reload(run, id, interval);
                // The timer runs on before the next tick: the tick the load drew is not drawn again.
                run.timerTick();
                ASSERT_EQ(run.window->Tag, QStringLiteral("1"));
                ASSERT_EQ(run.window->requests.ChartPrvInterval, interval);
                ASSERT_EQ(run.window->signal.ChartStrategyID, id);
                if (chartType == ChartTypes::Normal) {
                    // The bar in progress right after the reload: every tick of it so far.
                    const ZentorChartX& c = run.window->StockChart;
                    const int r = c.RecordCount();
                    const Bar drawn{toSecond(c.GetJDate(run.window->PriceSeriesName(".close"), r)),
                                    c.GetValue(run.window->PriceSeriesName(".open"), r),
                                    c.GetValue(run.window->PriceSeriesName(".high"), r),
                                    c.GetValue(run.window->PriceSeriesName(".low"), r),
                                    c.GetValue(run.window->PriceSeriesName(".close"), r),
                                    c.GetValue(run.window->PriceSeriesName(".volume"), r)};
                    const Bar whole = barOfTicks(barStart, reloadAt);
                    EXPECT_EQ(drawn, whole) << "the bar in progress after the reload, against its ticks so far";
                }
                run.feed(reloadAt, end);
                const std::vector<std::string> found = differences(
                    run.picture(), rebuilt, loadBar, toSecond(loadBar - 60.0 * interval / 86400), allow);
                std::string all;
                for (const std::string& line : found) all += "\n  " + line;
                EXPECT_TRUE(found.empty()) << "live differs from rebuilt:" << all;
            }
        }
    }
}

// Every strategy of the menu: after any reload a strategy goes on from the state its rebuild has.
// Option Spreads stays through a load only on an index, and this chart is of the index's future.
std::vector<std::int32_t> reloadedStrategyIds() {
    std::vector<std::int32_t> ids = MenuStrategyIds();
    std::erase(ids, StrategyIds::OptionSpreads);
    return ids;
}
std::string reloadedStrategyName(const ::testing::TestParamInfo<std::int32_t>& info) {
    const std::string name = FindStrategyRow(info.param)->menuItem;
    return name.substr(3);
}
INSTANTIATE_TEST_SUITE_P(MenuFirstHalf, ReloadInsideABar, ::testing::ValuesIn(menuHalf(reloadedStrategyIds(), true)),
                         reloadedStrategyName);
INSTANTIATE_TEST_SUITE_P(MenuSecondHalf, ReloadInsideABar,
                         ::testing::ValuesIn(menuHalf(reloadedStrategyIds(), false)), reloadedStrategyName);

// ---- Orders whatever the pace

// The robot's orders of a run: each order with the time of the timer's run it was sent in.
struct TimedOrder {
    RecordingStrategyOrders::Call call;
    QDateTime at;
    bool operator==(const TimedOrder&) const = default;
    friend void PrintTo(const TimedOrder& o, std::ostream* os) {
        PrintTo(o.call, os);
        *os << " at " << o.at.toString(QStringLiteral("dd hh:mm:ss")).toStdString();
    }
};
std::vector<TimedOrder> timedOrders(const MenuRun& run) {
    std::vector<TimedOrder> out;
    for (std::size_t i = 0; i < run.orders.calls.size(); ++i) out.push_back({run.orders.calls[i], run.orderTimes[i]});
    return out;
}

// The orders of the run after every trade as a run at another pace sends them: each at the first of
// that run's timer runs that has seen its trade (those of the load's run at the load).
std::vector<TimedOrder> atFirstRunThatSawIt(std::vector<TimedOrder> orders, const std::vector<MenuRun::TimerRun>& runs,
                                            const QDateTime& loaded) {
    for (TimedOrder& o : orders) {
        if (o.at <= loaded) continue;
        const auto run = std::lower_bound(runs.begin(), runs.end(), o.at,
                                          [](const MenuRun::TimerRun& r, const QDateTime& at) { return r.at < at; });
        if (run != runs.end()) o.at = run->at;
    }
    return orders;
}

std::string describe(const std::vector<TimedOrder>& orders) {
    std::ostringstream o;
    for (const TimedOrder& t : orders) {
        o << "\n  ";
        PrintTo(t, &o);
    }
    return orders.empty() ? std::string(" (none)") : o.str();
}

// The paces of the timer against its run after every trade: every second trade, every third, and
// 1 to 5 trades at random (two seeds).
struct Pace {
    int trades;
    std::uint32_t seed;
    std::string name() const {
        return trades == kRandomPace ? "1 to 5 trades at random, seed " + std::to_string(seed)
                                     : "every " + std::to_string(trades) + " trades";
    }
};
const Pace kPaces[] = {{2, 1}, {3, 1}, {kRandomPace, 7}, {kRandomPace, 91}};

// The feed brings any number of trades between two runs of the chart's timer; what the robot sends
// is what it sends with the timer after every trade, each order at the first run that has seen its
// trade: a strategy that judged only the newest trade of a run would send late, or never. The
// strategy runs with the trader's `settings` when given.
void expectOrdersWhateverThePace(std::int32_t id, const QByteArray& settings = {}) {
    // The second session from its open (the first one's bars loaded), up to the bar left forming.
    const QDateTime opened(kDays[1], QTime(9, 19));
    const QDateTime end = QDateTime(kDays[1], kLastMinute).addSecs(60);
    std::size_t ordered = 0;
    for (const std::int32_t chartType : {ChartTypes::Normal, ChartTypes::HeikinAshi}) {
        for (const int interval : {1, 5, 15}) {
            MenuRun everyTrade(id, interval, chartType);
            if (!settings.isEmpty()) everyTrade.writeStrategyIni(settings);
            everyTrade.load(opened);
            everyTrade.feed(opened, end);
            const std::vector<TimedOrder> due = timedOrders(everyTrade);
            ordered += due.size();
            for (const Pace& pace : kPaces) {
                SCOPED_TRACE(chartTypeName(chartType) + " chart of " + std::to_string(interval) + " min, " +
                             pace.name());
                MenuRun paced(id, interval, chartType, pace.trades, pace.seed);
                if (!settings.isEmpty()) paced.writeStrategyIni(settings);
                paced.load(opened);
                paced.feed(opened, end);
                const std::vector<TimedOrder> expected = atFirstRunThatSawIt(due, paced.runs, opened);
                const std::vector<TimedOrder> sent = timedOrders(paced);
                EXPECT_EQ(sent, expected) << "sent:" << describe(sent) << "\ndue:" << describe(expected);
            }
        }
    }
    // A row whose strategy orders nothing in this market could not fail.
    EXPECT_GT(ordered, 0u) << "no order with the timer after every trade";
}

class OrdersWhateverThePace : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(OrdersWhateverThePace, EqualThoseOfTheTimerAfterEveryTradeEachAtTheFirstRunThatSawItsTrade) {
    expectOrdersWhateverThePace(GetParam());
}

// Time Breakout's Candle-H/L ORB waits a confirmation delay from the first trade of the bar that
// broke to the first trade of a later bar; delays longer than a bar of 1 and of 5 minutes, so
// that the delay decides on which bar it confirms.
const SetStrategy kSetStrategies[] = {
    {"TimeBreakoutCandleOrbDelayOverAMinute", 2,
     "[Time Breakout]\r\nSet Default=True\r\nBreakOutType=10\r\nDelayTime=00:01:10\r\n"},
    {"TimeBreakoutCandleOrbDelayOverFiveMinutes", 2,
     "[Time Breakout]\r\nSet Default=True\r\nBreakOutType=10\r\nDelayTime=00:05:10\r\n"},
};

class SetOrdersWhateverThePace : public ::testing::TestWithParam<SetStrategy> {};

TEST_P(SetOrdersWhateverThePace, EqualThoseOfTheTimerAfterEveryTradeEachAtTheFirstRunThatSawItsTrade) {
    expectOrdersWhateverThePace(GetParam().id, GetParam().settings);
}

INSTANTIATE_TEST_SUITE_P(Settings, SetOrdersWhateverThePace, ::testing::ValuesIn(kSetStrategies),
                         [](const ::testing::TestParamInfo<SetStrategy>& info) { return std::string(info.param.name); });

// Every strategy of the menu but those kept off, each with its cause.
std::vector<std::int32_t> pacedStrategyIds() {
    std::vector<std::int32_t> ids = MenuStrategyIds();
    // Band & Fib, DHL Reverse and OLY Breakout send no order in this market.
    for (const std::int32_t off : {10, 16, 17}) std::erase(ids, off);
    // Option Spreads judges the premiums of its option chain as they stand at the run (the newest
    // quotes of the options, which have no journal of this chart), and its legs' orders, never
    // filled here, go again at every run: what it sends depends on the runs by its design.
    std::erase(ids, StrategyIds::OptionSpreads);
    return ids;
}
INSTANTIATE_TEST_SUITE_P(MenuFirstHalf, OrdersWhateverThePace, ::testing::ValuesIn(menuHalf(pacedStrategyIds(), true)),
                         reloadedStrategyName);
INSTANTIATE_TEST_SUITE_P(MenuSecondHalf, OrdersWhateverThePace,
                         ::testing::ValuesIn(menuHalf(pacedStrategyIds(), false)), reloadedStrategyName);

// ---- Across the day change

// The moment the trader starts the robot again on the second day, a few trades after the open.
const QTime kRobotStart(9, 15, 30);

// A chart kept open from the afternoon before, live through the square-off, the close, the day change
// and the next session, trades that session as a chart opened that morning: at its open, before its
// first trade and the day's first quote snapshot, and four minutes into it, its open taken. The robot's orders from
// the opening on are the same, each at the same moment. The strategies that build their band or
// levels from the day's open, its opening candle or the day before's bars (DHL Reverse and OLY
// Breakout send no order in this market).
// `settings`, when given, are the trader's. A strategy whose base is the first trade a chart meets
// (`openOnly`) compares with the chart opened at the open only: a chart opened four minutes in takes
// another base.
void expectSameOrdersAcrossTheDayChange(std::int32_t id, const QByteArray& settings = {}, bool snapshotChange = false,
                                        bool openOnly = false, bool robotStoppedOvernight = false) {
    const QDateTime afternoonBefore(kDays[0], QTime(14, 50, 30));
    const QDateTime end = QDateTime(kDays[1], kLastMinute).addSecs(60);
    const auto from = [](const MenuRun& run, const QDateTime& opening) {
        std::vector<TimedOrder> out;
        for (const TimedOrder& o : timedOrders(run))
            if (o.at >= opening) out.push_back(o);
        return out;
    };
    const auto prepared = [&](MenuRun& run) {
        if (!settings.isEmpty()) run.writeStrategyIni(settings);
        run.snapshotChange = snapshotChange;
    };
    // The trader stops the robot at the last order time, the chart left open, and starts it again
    // just after the next day's open, its first trades in: the chart has judged them with the
    // robot off, and the robot takes up the signal of the bar in progress.
    const auto fed = [&](MenuRun& run, const QDateTime& start) {
        if (!robotStoppedOvernight) {
            run.feed(start, end);
            return;
        }
        const QDateTime stopped(kDays[0], kStopNewOrders);
        const QDateTime started(kDays[1], kRobotStart);
        TradeManagerEntry& e = run.tradeManager.at(1);
        if (start < stopped) run.feed(start, stopped);
        e.RobotTradeOn = false;
        run.feed(std::max(start, stopped), started);
        e.RobotTradeOn = true;
        run.feed(std::max(start, started), end);
    };
    std::size_t ordered = 0;
    for (const int interval : {1, 5}) {
        MenuRun kept(id, interval, ChartTypes::Normal);
        prepared(kept);
        kept.load(afternoonBefore);
        fed(kept, afternoonBefore);
        for (const QTime at : {kSessionOpen, QTime(9, 19)}) {
            // Four minutes in is a bar's start on the one-minute chart only: a chart opened inside
            // a bar meets that bar's trades by a replay of it, not one by one.
            if (at != kSessionOpen && (interval != 1 || openOnly)) continue;
            // A chart opened after the kept chart's first order of the day would meet the entry's
            // position of that order, which a chart of its own has not: only the opening compares.
            const QDateTime opening(kDays[1], at);
            if (at != kSessionOpen && !from(kept, QDateTime(kDays[1], kSessionOpen)).empty() &&
                from(kept, QDateTime(kDays[1], kSessionOpen)).front().at < opening) {
                continue;
            }
            SCOPED_TRACE(std::to_string(interval) + " min, opened at " + at.toString().toStdString());
            MenuRun opened(id, interval, ChartTypes::Normal);
            prepared(opened);
            if (robotStoppedOvernight) opened.tradeManager.at(1).RobotTradeOn = opening.time() >= kRobotStart;
            opened.load(opening);
            fed(opened, opening);
            const std::vector<TimedOrder> expected = from(opened, opening);
            const std::vector<TimedOrder> sent = from(kept, opening);
            ordered += expected.size();
            EXPECT_EQ(sent, expected) << "kept open across the day change:" << describe(sent)
                                      << "\nopened that morning:" << describe(expected);
        }
    }
    // A row whose strategy orders nothing on the second day could not fail.
    EXPECT_GT(ordered, 0u) << "no order on the second day";
}

class AcrossTheDayChange : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(AcrossTheDayChange, OrdersOfTheNextSessionAreThoseOfAChartOpenedThatMorning) {
    expectSameOrdersAcrossTheDayChange(GetParam());
}

// PHL Breakout starts its levels again at the day's first bar; ORG Candle and CTR follow a candle
// trend of the day.
INSTANTIATE_TEST_SUITE_P(DayBased, AcrossTheDayChange, ::testing::Values(2, 5, 7, 8, 11, 13, 30, 32, 18, 29),
                         reloadedStrategyName);
// Strategies whose state is not a day's (Supertrend +, EMA): a chart opened that morning builds its
// signal from the bars before, as the chart kept open holds it.
INSTANTIATE_TEST_SUITE_P(NotDayBased, AcrossTheDayChange, ::testing::Values(12, 28), reloadedStrategyName);

// Strategies whose day state the menu's defaults or the walk leave untried across the day change.
struct DayChangeRow {
    const char* name;
    std::int32_t id;
    const char* settings;
    bool snapshotChange;  // the day quote tells the change from the session before's close
    bool openOnly = false;  // its base is the first trade a chart meets
    bool robotStoppedOvernight = false;  // stopped at the last order time, started just after the open
};
std::ostream& operator<<(std::ostream& os, const DayChangeRow& r) { return os << r.name; }

const DayChangeRow kDayChangeRows[] = {
    // G/R Breakout on its defaults: the first day ends on a SELL, and the second day's first order
    // is a SELL.
    {"GRBreakout", 9, "", false},
    // Time Breakout's Candle-H/L ORB: the first day ends on a SELL, and the second day's first
    // order is a SELL three minutes in.
    {"TimeBreakoutCandleOrb", 2, "[Time Breakout]\r\nSet Default=True\r\nBreakOutType=10\r\nEntry=50\r\n", false},
    // The same trading only on a day whose change from the day before's close (the day quote's) is
    // within 50 points: the first day's is far beyond, the second day's is not.
    {"TimeBreakoutCandleOrbDayGap", 2, "[Time Breakout]\r\nSet Default=True\r\nBreakOutType=10\r\nEntry=50\r\n", true},
    // Open Fire on the price of the next trade: the band of a chart kept open stood around the
    // first trade it met, of the day before, and it sent nothing on the second day.
    {"OpenFireNextTick", 5,
     "[Open Fire Strategy]\r\nApplyAllCharts=1\r\nOpenType=3\r\nEntry=5\r\nTarget=300\r\nStopLoss=300\r\n", false,
     true},
    // ORG Candle out of a trend only on a later candle that closes the entry distance the other
    // way: the first day's last candle finds a SELL after the last order time, and no candle
    // undoes it before the close; the second day's first order is a SELL at 09:43.
    {"ORGCandleExitOnACounterCandle", 18,
     "[ORG Candle]\r\nSet Default=True\r\nEntry Point=3.5\r\nEntry Threshold Point=20\r\nExit Type=1\r\n", false},
    // CTR with the robot stopped overnight: no order hand-off clears its candle trend while flat,
    // and the first day ends on a SELL breakout; the second day's first bar breaks down at
    // 09:15:25, before the robot starts, and its SELL goes when it does.
    {"CTRRobotStoppedOvernight", 29, "", false, false, true},
    // Supertrend + with its moving-average filter, where after an exit the next entry can only be
    // the other side: the first day's SELL was exited, and the Supertrend turns SELL again with the
    // average in the day's last minute. A chart opened that morning holds that SELL from the bars
    // before and sends nothing at the open; so does the chart kept open over the day change.
    {"SupertrendMAFilter", 12, "[Supertrend +]\r\nMA=1\r\n", false},
    // EMA on short periods, whose signals a bar's first trade decides. The kept chart judged the
    // first day's last bars live, the chart opened that morning rebuilt them: both must end the
    // day in the same state, or the kept chart buys at the next day's first bar where the other
    // does not (5 minutes, 3 and 5 periods). At 3 periods the first day's last minute signals,
    // after the last order time: a chart opened at the next day's open, before its first trade,
    // shows that signal on its newest bar and sends no order on it, as the chart kept open sent
    // none.
    {"EMAPeriods3", 28, "[EMA]\r\nPeriods=3\r\n", false},
    {"EMAPeriods5", 28, "[EMA]\r\nPeriods=5\r\n", false},
    {"EMAPeriods10", 28, "[EMA]\r\nPeriods=10\r\n", false},
};

class SetAcrossTheDayChange : public ::testing::TestWithParam<DayChangeRow> {};

TEST_P(SetAcrossTheDayChange, OrdersOfTheNextSessionAreThoseOfAChartOpenedThatMorning) {
    const DayChangeRow& row = GetParam();
    expectSameOrdersAcrossTheDayChange(row.id, row.settings, row.snapshotChange, row.openOnly,
                                       row.robotStoppedOvernight);
}

INSTANTIATE_TEST_SUITE_P(Settings, SetAcrossTheDayChange, ::testing::ValuesIn(kDayChangeRows),
                         [](const ::testing::TestParamInfo<DayChangeRow>& info) { return std::string(info.param.name); });

// ---- A rarely traded contract

// A contract that trades about once in four of the market's trades, minutes going by without one;
// the timer's runs after 1 to 5 trades at random leave whole minutes that no run fell in. The live
// one-minute chart holds every minute its rebuild holds, each with its prices and volume.
class RareTradesChart : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(RareTradesChart, HoldsEveryMinuteItsRebuildHolds) {
    const std::uint32_t seed = GetParam();
    const auto rare = [seed](const WalkTick& t) {
        return noiseAt(100 + seed, t.at.toSecsSinceEpoch()) > 0.5;
    };
    const QDateTime opened(kDays[1], QTime(11, 0));
    const QDateTime end = QDateTime(kDays[1], kLastMinute).addSecs(60);
    MenuRun rebuiltRun(StrategyIds::Dynamic, 1, ChartTypes::Normal);
    rebuiltRun.keepTrade = rare;
    rebuiltRun.load(end);
    MenuRun liveRun(StrategyIds::Dynamic, 1, ChartTypes::Normal, kRandomPace, seed);
    liveRun.keepTrade = rare;
    liveRun.load(opened);
    liveRun.feed(opened, end);
    const std::vector<Bar> rebuilt = rebuiltRun.picture().bars;
    const std::vector<Bar> live = liveRun.picture().bars;
    // Minutes with no trade and runs that took several minutes' trades, or the row proves nothing.
    const auto sinceOpen = std::count_if(rebuilt.begin(), rebuilt.end(), [&](const Bar& b) {
        return b.time >= toSecond(ZentorChartX::JDateFromParts(kDays[1].year(), kDays[1].month(), kDays[1].day(), 11, 0, 0));
    });
    ASSERT_LT(sinceOpen, 110) << "every minute traded";
    ASSERT_LT(liveRun.runs.size(), static_cast<std::size_t>(sinceOpen)) << "a run in every minute";
    std::vector<Bar> onlyRebuilt;
    std::set_difference(rebuilt.begin(), rebuilt.end(), live.begin(), live.end(), std::back_inserter(onlyRebuilt),
                        [](const Bar& a, const Bar& b) { return a.time < b.time; });
    EXPECT_TRUE(onlyRebuilt.empty()) << onlyRebuilt.size() << " minutes missing, the first at "
                                     << timeText(onlyRebuilt.front().time);
    EXPECT_EQ(live, rebuilt);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RareTradesChart, ::testing::Values(3u, 17u, 2024u));

// The indicator walk on a chart loaded short (a newly listed scrip, a chart opened at 09:19): once
// the ticks have built the bars the walk needs, the strategy runs as on a chart loaded at that
// moment, and from then on the two charts agree in everything: bars, series, marks and orders.
class IndicatorWalkOnAShortChart : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(IndicatorWalkOnAShortChart, RunsOnceTheTicksHaveBuiltEnoughBarsAsOnAChartLoadedThen) {
    const std::int32_t id = GetParam();
    constexpr int kWalkRecords = 14;
    for (const int interval : {1, 5}) {
        SCOPED_TRACE(std::to_string(interval) + " min");
        const QDateTime opened(kDays[0], QTime(9, 19));
        MenuRun shortRun(id, interval, ChartTypes::Normal);
        shortRun.load(opened);
        ASSERT_LT(shortRun.window->StockChart.RecordCount(), kWalkRecords);
        shortRun.feedFrom(opened);

        // Just after the first tick of the walk's fourteenth bar.
        const QDateTime enough =
            QDateTime(kDays[0], kSessionOpen.addSecs(60 * interval * (kWalkRecords - 1) + kTickSeconds[0] + 1));
        MenuRun longRun(id, interval, ChartTypes::Normal);
        longRun.load(enough);
        ASSERT_EQ(longRun.window->StockChart.RecordCount(), kWalkRecords);
        longRun.feedFrom(enough);

        const Picture fromShort = shortRun.picture();
        const std::vector<std::string> found = differences(fromShort, longRun.picture(), 0, 0, Allowance{});
        std::string all;
        for (const std::string& line : found) all += "\n  " + line;
        EXPECT_TRUE(found.empty()) << "the chart loaded short differs:" << all;
        EXPECT_EQ(shortRun.orders.calls, longRun.orders.calls);
        if (interval == 1) {
            EXPECT_FALSE(fromShort.marks.empty()) << "no mark on the chart loaded short";
            EXPECT_FALSE(shortRun.orders.calls.empty()) << "no order from the chart loaded short";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Walk, IndicatorWalkOnAShortChart, ::testing::Values(22, 26, 27, 28),
                         [](const ::testing::TestParamInfo<std::int32_t>& info) {
                             std::string name = FindStrategyRow(info.param)->menuItem;
                             return name.substr(3);
                         });

}  // namespace
}  // namespace zentor::test::live_rebuilt
