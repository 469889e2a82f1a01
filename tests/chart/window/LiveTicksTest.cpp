// Live ticks into bars: a tick extends the newest bar or opens the next one, a Heikin-Ashi chart
// completes the bar that closed, the strategy runs on the newest record once the chart held more
// than one, and the hourly and market-open lines follow their schedule.

#include "chart/window/ChartCaption.h"
#include "marketdata/TickParser.h"
#include "tests/support/PrintQString.h"
#include "tests/chart/window/ChartLiveFixture.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace zentor::test {
namespace {

class LiveTicks : public ChartLiveFixture, public ::testing::Test {
protected:
    LiveTicks() {
        window->signal.ChartStrategyID = StrategyIds::Dynamic;
        services.strategies.Register(StrategyIds::Dynamic, [this](ChartLiveWindow&, std::int16_t& c, bool) {
            dispatches.push_back(c);
        });
    }
    void tick(double price, double tradeTime, std::int32_t qty = 1) {
        quote(price, tradeTime, qty);
        AppendTickValue(live, 1);
        window->editing.m_EditingMode = false;  // the timer's end of cycle
    }
    int records() const { return window->StockChart.RecordCount(); }
    std::vector<std::int16_t> dispatches;
};

TEST_F(LiveTicks, TicksGrowTheNewestBarAndTheNextMinuteStartsABar) {
    buildChart(2);
    ASSERT_EQ(records(), 2);
    tick(104, 20231215100130.0, 5);  // inside the 10:01 bar
    EXPECT_EQ(records(), 2);
    EXPECT_DOUBLE_EQ(value(".high", 2), 104);
    EXPECT_DOUBLE_EQ(value(".close", 2), 104);
    EXPECT_DOUBLE_EQ(value(".volume", 2), 15);
    tick(98, 20231215100140.0, 1);
    EXPECT_DOUBLE_EQ(value(".low", 2), 98);
    tick(99.5, 20231215100205.0, 3);  // the minute turned
    ASSERT_EQ(records(), 3);
    EXPECT_DOUBLE_EQ(value(".open", 3), 99.5);
    EXPECT_DOUBLE_EQ(value(".volume", 3), 3);
    EXPECT_EQ(ZentorChartX::FromJulianDate(window->StockChart.GetJDate(window->PriceSeriesName(".close"), 3)),
              QStringLiteral("15/12/2023 10:02:00"));
    EXPECT_EQ(live.ticks.LastAppliedPrice, 99.5);
    EXPECT_EQ(live.ticks.LastAppliedTradeTime, 20231215100205.0);
    EXPECT_EQ(live.ticks.LastAppliedQty, 3);
    // The strategy runs on the newest record after every tick, new bar or not.
    EXPECT_EQ(dispatches, (std::vector<std::int16_t>{-1, -1, -1}));
    EXPECT_EQ(window->StockChart.LastVisibleRecord(), 3);
}

TEST_F(LiveTicks, AChartOfOneRecordRunsNoStrategy) {
    buildChart(1);
    tick(101, 20231215100030.0);
    EXPECT_TRUE(dispatches.empty());
    tick(101, 20231215100130.0);  // the chart held one record before this tick too
    EXPECT_TRUE(dispatches.empty());
    tick(102, 20231215100140.0);
    EXPECT_EQ(dispatches.size(), 1u);
}

TEST_F(LiveTicks, HeikinAshiCompletesTheClosedBarAndOpensTheNewOne) {
    buildChart(3, ChartTypes::HeikinAshi);
    ZentorChartX& chart = window->StockChart;
    const int c = records();
    ASSERT_GE(c, 2);
    const auto set = [&](const char* suffix, int record, double v) {
        chart.SetValueAtRecord(window->PriceSeriesName(suffix), record, v);
    };
    // The previous Heikin-Ashi bar, and the raw bar that is about to close.
    set(".open", c - 1, 98);
    set(".close", c - 1, 102);
    set(".open", c, 100);
    set(".high", c, 110);
    set(".low", c, 95);
    set(".close", c, 105);
    // What the build carried for the bar: its own prices and the previous bar's running values.
    window->heikinAshi = HeikinAshiCarry{c, 98, 102, 100, 110, 95, 105};
    tick(101, 20231215100305.0);
    ASSERT_EQ(records(), c + 1);
    EXPECT_DOUBLE_EQ(value(".open", c), 100);
    EXPECT_DOUBLE_EQ(value(".high", c), 110);
    EXPECT_DOUBLE_EQ(value(".low", c), 95);
    EXPECT_DOUBLE_EQ(value(".close", c), 102.5);
    EXPECT_DOUBLE_EQ(value(".open", c + 1), 101.25);
    EXPECT_DOUBLE_EQ(value(".high", c + 1), 101.25);  // raised to the open
    EXPECT_DOUBLE_EQ(value(".low", c + 1), 101);
    EXPECT_DOUBLE_EQ(value(".close", c + 1), 101);
}

TEST_F(LiveTicks, HeikinAshiBarNewestAtTheLoadIsConvertedOnceAsARebuildDrawsIt) {
    // 10:00 seeds the running values (100, 101) and is not drawn; 10:01 (101/103/99/102) is drawn
    // with open 100.5 and close 101.25; 10:02 (102/104/100/103) is still forming at the load.
    buildChart(3, ChartTypes::HeikinAshi);
    ASSERT_EQ(records(), 2);
    tick(104.75, 20231215100230.0);
    tick(104.75, 20231215100305.0);  // opens 10:03
    ASSERT_EQ(records(), 3);
    // 10:02 closed at 102/104.75/100/104.75: open (100.5 + 101.25) / 2 = 100.875, close 102.875,
    // both drawn down to 0.05; converting the drawn bar again gave a close of 102.45.
    EXPECT_DOUBLE_EQ(value(".open", 2), 100.85);
    EXPECT_DOUBLE_EQ(value(".high", 2), 104.75);
    EXPECT_DOUBLE_EQ(value(".low", 2), 100);
    EXPECT_DOUBLE_EQ(value(".close", 2), 102.85);
    EXPECT_DOUBLE_EQ(value(".open", 3), 101.85);  // (100.875 + 102.875) / 2 to the 0.05 below
    // So does the next bar, opened live.
    tick(106, 20231215100330.0);
    tick(107, 20231215100405.0);
    ASSERT_EQ(records(), 4);
    EXPECT_DOUBLE_EQ(value(".open", 3), 101.85);
    EXPECT_DOUBLE_EQ(value(".close", 3), 105.35);  // (104.75 + 106 + 104.75 + 106) / 4 = 105.375
    EXPECT_DOUBLE_EQ(value(".high", 3), 106);
    EXPECT_DOUBLE_EQ(value(".low", 3), 101.85);
}

TEST_F(LiveTicks, DayBasedHeikinAshiLeavesTheFirstBarOfADayRaw) {
    // Yesterday's last minute and today's first one.
    symbol(1, QStringLiteral("ACME"));
    candle(1, 20231214152900.0, 90, 91, 89, 90, 10);
    candle(1, 20231215091500.0, 100, 110, 95, 105, 10);
    period.ChartInterval = 1;
    period.ChartPeriod = 5;
    window->look.ChartType = ChartTypes::HeikinAshiDay;
    window->requests.ChartReqInterval = window->requests.ChartPrvInterval = 1;
    window->StockChart.Tag = QStringLiteral("1");
    window->LoadData(1);
    window->LoadChart(QStringLiteral("ACME"));
    window->Tag = QStringLiteral("1");
    ASSERT_EQ(records(), 2);
    const double open2 = value(".open", 2);
    const double close2 = value(".close", 2);
    tick(106, 20231215091605.0);
    ASSERT_EQ(records(), 3);
    EXPECT_DOUBLE_EQ(value(".open", 2), open2);
    EXPECT_DOUBLE_EQ(value(".close", 2), close2);
    EXPECT_DOUBLE_EQ(value(".open", 3), 106);
}

// A chart opened in the first bar of its history, or before the first trade, fed the trades from
// then on: once the ticks have come in it holds the bars a chart built from the same minutes holds.
// A Heikin-Ashi chart over the whole history draws its first bar not (it seeds the running values):
// while that bar forms, its ticks go into the seed and the chart stays empty; the bar after it opens
// from the whole first bar, the trades before the opening included. A day-based one draws the day's
// first bar with its own prices.
TEST_F(LiveTicks, AChartOpenedInItsFirstBarEndsWithTheBarsOfARebuild) {
    struct Case {
        const char* name;
        std::int32_t chartType;
        int interval;
        QDateTime first;   // the first trade of the market
        QDateTime opened;  // the chart is loaded with the trades before this
        QDateTime end;     // and fed the rest, to this
    };
    const QDate day(2023, 12, 15);
    const QDate dayBefore(2023, 12, 14);
    const Case cases[] = {
        {"Heikin-Ashi, 5 min, opened in the first bar", ChartTypes::HeikinAshi, 5, QDateTime(day, QTime(9, 15)),
         QDateTime(day, QTime(9, 17, 30)), QDateTime(day, QTime(9, 36, 10))},
        {"Heikin-Ashi, 5 min, opened before the first trade", ChartTypes::HeikinAshi, 5,
         QDateTime(day, QTime(9, 15)), QDateTime(day, QTime(9, 15)), QDateTime(day, QTime(9, 36, 10))},
        {"Heikin-Ashi, 1 min, opened in the first minute", ChartTypes::HeikinAshi, 1, QDateTime(day, QTime(9, 15)),
         QDateTime(day, QTime(9, 15, 30)), QDateTime(day, QTime(9, 22, 10))},
        {"Heikin-Ashi by day, 15 min, opened in the day's first bar", ChartTypes::HeikinAshiDay, 15,
         QDateTime(dayBefore, QTime(14, 0)), QDateTime(day, QTime(9, 20)), QDateTime(day, QTime(10, 16, 10))},
        {"normal, 5 min, opened in the first bar", ChartTypes::Normal, 5, QDateTime(day, QTime(9, 15)),
         QDateTime(day, QTime(9, 17, 30)), QDateTime(day, QTime(9, 36, 10))},
    };
    struct Trade {
        QDateTime at;
        double price;
        std::int32_t qty;
    };
    const auto digits = [](const QDateTime& t) { return t.toString(QStringLiteral("yyyyMMddhhmmss")).toDouble(); };
    // Every bar of the chart as "time open/high/low/close volume".
    const auto bars = [this] {
        std::vector<std::string> out;
        for (int r = 1; r <= records(); ++r)
            out.push_back(QString(ZentorChartX::FromJulianDate(window->StockChart.GetJDate(window->PriceSeriesName(".close"), r)) +
                                  QStringLiteral(" %1/%2/%3/%4 %5")
                               .arg(value(".open", r))
                               .arg(value(".high", r))
                               .arg(value(".low", r))
                               .arg(value(".close", r))
                               .arg(value(".volume", r)))
                              .toStdString());
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Three trades a minute in the session, the price wandering on the 0.05 grid.
        std::vector<Trade> trades;
        int n = 0;
        for (QDateTime minute = c.first; minute < c.end; minute = minute.addSecs(60)) {
            if (minute.time() >= QTime(15, 30)) {
                minute = QDateTime(minute.date().addDays(1), QTime(9, 15)).addSecs(-60);
                continue;
            }
            for (const int second : {5, 25, 45}) {
                const QDateTime at = minute.addSecs(second);
                if (at >= c.end) break;
                ++n;
                trades.push_back({at, 100 + 0.05 * ((n * 37) % 61) + 0.5 * ((n / 9) % 7), 1 + (n * 13) % 20});
            }
        }
        // The minutes of the trades before `until`, as the feed keeps them (the forming one as it
        // stands), into the quote store.
        const auto minutes = [&](const QDateTime& until) {
            auto& list = quotes.BarsAt(1)->Bars;
            list.clear();
            for (const Trade& t : trades) {
                if (t.at >= until) break;
                const double minute = std::floor(digits(t.at) / 100) * 100;
                if (list.size() < 2 || list.back().BarTime != minute) {
                    candle(1, minute, t.price, t.price, t.price, t.price, t.qty);
                    continue;
                }
                TickBar& b = list.back();
                b.High = std::max(b.High, t.price);
                b.Low = std::min(b.Low, t.price);
                b.Close = t.price;
                b.Volume += t.qty;
            }
        };
        const auto load = [&] {
            window->LoadData(1);
            window->LoadChart(QStringLiteral("ACME"));
        };
        symbol(1, QStringLiteral("ACME"));
        period.ChartInterval = c.interval;
        period.ChartPeriod = 5;
        window->look.ChartType = c.chartType;
        window->look.VolumePanel = true;
        window->requests.ChartReqInterval = window->requests.ChartPrvInterval = c.interval;
        window->StockChart.Tag = QStringLiteral("1");
        live.ticks = LiveTickState{};
        minutes(c.opened);
        load();
        window->Tag = QStringLiteral("1");
        for (const Trade& t : trades)
            if (t.at >= c.opened) tick(t.price, digits(t.at), t.qty);

        // The newest bar of both is still forming.
        std::vector<std::string> liveBars = bars();
        ASSERT_GE(liveBars.size(), 3u);
        liveBars.pop_back();
        minutes(c.end);
        load();
        std::vector<std::string> rebuilt = bars();
        ASSERT_FALSE(rebuilt.empty());
        rebuilt.pop_back();
        EXPECT_EQ(liveBars, rebuilt);
    }
}

TEST_F(LiveTicks, TrailingStopLossFollowsTheBars) {
    buildChart(2);
    robot.TrailingStopLossOn = true;
    window->StockChart.AddSeries(QLatin1String(kTrailingStopLossSeries), ChartSeriesType::Line, 0);
    window->dynamic.TrailSL_Price = 123.47;
    tick(101, 20231215100130.0);
    const QString series = QLatin1String(kTrailingStopLossSeries);
    EXPECT_DOUBLE_EQ(window->StockChart.GetValue(series, 2), 123.45);
    window->dynamic.TrailSL_Price = 124.12;
    tick(102, 20231215100140.0);
    EXPECT_DOUBLE_EQ(window->StockChart.GetValue(series, 2), 124.10);
    tick(103, 20231215100210.0);
    EXPECT_DOUBLE_EQ(window->StockChart.GetValue(series, 3), 124.10);
}

TEST_F(LiveTicks, TicksThatMustNotTouchTheChart) {
    buildChart(3);
    window->StockChart.setLastVisibleRecord(2);
    // A change of scrip is pending: only the scroll runs, the busy flag stays for the timer.
    window->StockChart.Tag = QStringLiteral("2");
    quote(150, 20231215100300.0);
    AppendTickValue(live, 1);
    EXPECT_EQ(records(), 3);
    EXPECT_TRUE(window->editing.m_EditingMode);
    EXPECT_EQ(window->StockChart.LastVisibleRecord(), 3);
    EXPECT_EQ(live.ticks.LastAppliedPrice, 0);
    window->editing.m_EditingMode = false;
    window->StockChart.Tag = QStringLiteral("1");

    // The trader edits or the control is busy: nothing at all, not even the scroll.
    window->StockChart.setLastVisibleRecord(2);
    for (bool* flag : {&window->editing.UserEditing, &live.ticks.ChartBusy}) {
        *flag = true;
        AppendTickValue(live, 1);
        *flag = false;
        EXPECT_EQ(records(), 3);
        EXPECT_FALSE(window->editing.m_EditingMode);
        EXPECT_EQ(window->StockChart.LastVisibleRecord(), 2);
    }
    // A price of 0 applies nothing.
    quote(0, 20231215100300.0);
    AppendTickValue(live, 1);
    EXPECT_EQ(records(), 3);
    EXPECT_TRUE(dispatches.empty());
}

// A tick before its day's market open goes into no bar, as the bar array leaves such candles out:
// the live chart and a rebuild from the same minutes hold the same bars.
TEST_F(LiveTicks, ATickBeforeTheOpenLeavesTheBarsAsARebuildWould) {
    buildChart(2);
    tick(105, 20231216090500.0, 4);  // the next day, ten minutes before the 09:15 open
    EXPECT_EQ(records(), 2);
    EXPECT_DOUBLE_EQ(value(".close", 2), 102);
    EXPECT_TRUE(dispatches.empty());  // no bar, no strategy run
    EXPECT_EQ(live.ticks.LastAppliedPrice, 105);  // the quote is taken: it is not offered again
    tick(106, 20231216091530.0, 2);
    ASSERT_EQ(records(), 3);
    EXPECT_DOUBLE_EQ(value(".open", 3), 106);

    std::vector<std::pair<QString, double>> liveBars;
    for (int r = 1; r <= records(); ++r)
        liveBars.emplace_back(
            ZentorChartX::FromJulianDate(window->StockChart.GetJDate(window->PriceSeriesName(".close"), r)),
            value(".close", r));
    // The feed's finished minutes of the same ticks, and the chart built again from them.
    candle(1, 20231216090500.0, 105, 105, 105, 105, 4);
    candle(1, 20231216091500.0, 106, 106, 106, 106, 2);
    window->LoadData(1);
    window->LoadChart(QStringLiteral("ACME"));
    std::vector<std::pair<QString, double>> rebuilt;
    for (int r = 1; r <= records(); ++r)
        rebuilt.emplace_back(
            ZentorChartX::FromJulianDate(window->StockChart.GetJDate(window->PriceSeriesName(".close"), r)),
            value(".close", r));
    EXPECT_EQ(rebuilt, liveBars);
}

// A five-minute chart fed a tick stream across minute edges, with minutes that had no trade at a
// step's start: every bar starts on the interval's grid, and a chart built again from the minutes
// the same ticks made holds the same bars.
TEST_F(LiveTicks, TicksAcrossMinuteEdgesMakeBarsOnTheIntervalsGridAsARebuildDoes) {
    buildChart(8, ChartTypes::Normal, 5);  // minutes 10:00 .. 10:07
    ASSERT_EQ(records(), 2);
    SymbolRecord& s = *quotes.SymbolAt(1);
    s.SegmentEnabled = true;
    struct Tick {
        double time;
        double price;
        std::int32_t qty;
    };
    // No trade from 10:10:00 to 10:11:19, nor from 10:17 to 10:21.
    const std::vector<Tick> stream{{20231215100810.0, 108, 3}, {20231215100950.0, 110, 2}, {20231215101120.0, 107, 4},
                                   {20231215101200.0, 111, 1}, {20231215101459.0, 109, 5}, {20231215101500.0, 112, 2},
                                   {20231215101630.0, 106, 7}, {20231215102205.0, 113, 1}, {20231215103005.0, 114, 1}};
    for (const Tick& t : stream) {
        ParsedTick parsed;
        parsed.Symbol = 1;
        parsed.LastPrice = t.price;
        parsed.Qty = t.qty;
        parsed.Present = ParsedTick::kQty;
        parsed.TradeTime = t.time;
        parsed.MinuteKey = std::floor(t.time / 100.0) * 100.0;
        ASSERT_TRUE(TickParser::ApplyTick(quotes, parsed));
        AppendTickValue(live, 1);
        window->editing.m_EditingMode = false;
    }

    struct Bar {
        QString time;
        double open, high, low, close, volume;
        bool operator==(const Bar&) const = default;
    };
    const auto bars = [this] {
        std::vector<Bar> out;
        for (int r = 1; r <= records(); ++r)
            out.push_back({ZentorChartX::FromJulianDate(window->StockChart.GetJDate(window->PriceSeriesName(".close"), r)),
                           value(".open", r), value(".high", r), value(".low", r), value(".close", r), value(".volume", r)});
        return out;
    };
    std::vector<Bar> liveBars = bars();
    QStringList times;
    for (const Bar& b : liveBars) times << b.time.right(8);
    EXPECT_EQ(times, (QStringList{"10:00:00", "10:05:00", "10:10:00", "10:15:00", "10:20:00", "10:30:00"}));
    ASSERT_EQ(liveBars.size(), 6u);
    EXPECT_EQ(liveBars[2], (Bar{liveBars[2].time, 107, 111, 107, 109, 10}));

    // The rebuild holds the forming minute (10:30) too, with its ticks so far.
    window->LoadData(1);
    window->LoadChart(QStringLiteral("ACME"));
    EXPECT_EQ(bars(), liveBars);
}

// The chart takes the quote at each run of its timer (every 500 ms); the feed may bring several
// trades between two runs. The bar still holds every trade of its minutes, as the quote store keeps
// them and a rebuild draws them: on a normal chart and on a Heikin-Ashi one (whose forming bar
// shows the raw prices and closes from them), of one minute and of five.
TEST_F(LiveTicks, TradesBetweenTwoRunsOfTheTimerAreInTheBar) {
    const struct {
        const char* name;
        std::int32_t chartType;
        int interval;
    } charts[] = {{"normal, 1 minute", ChartTypes::Normal, 1},
                  {"normal, 5 minutes", ChartTypes::Normal, 5},
                  {"Heikin-Ashi by day, 1 minute", ChartTypes::HeikinAshiDay, 1}};
    for (const auto& c : charts) {
        SCOPED_TRACE(c.name);
        quotes.BarsAt(1)->Bars.clear();
        *quotes.QuoteAt(1) = QuoteRecord{};
        live.ticks = LiveTickState{};
        window->heikinAshi = HeikinAshiCarry{};
        buildChart(10, c.chartType, c.interval);  // minutes 10:00 .. 10:09
        quotes.SymbolAt(1)->SegmentEnabled = true;
        const int built = records();
        const auto trade = [this](double time, double price, std::int32_t qty) {
            ParsedTick t;
            t.Symbol = 1;
            t.LastPrice = price;
            t.Qty = qty;
            t.Present = ParsedTick::kQty;
            t.TradeTime = time;
            t.MinuteKey = std::floor(time / 100.0) * 100.0;
            ASSERT_TRUE(TickParser::ApplyTick(quotes, t));
        };
        const auto timer = [this] {
            live.timTimer_Timer();
        };
        // 10:10: three trades, the timer after the last; two more, the timer after them.
        trade(20231215101005.0, 120, 4);
        trade(20231215101006.0, 90, 6);
        trade(20231215101007.0, 110, 1);
        timer();
        trade(20231215101030.0, 130, 2);
        trade(20231215101031.0, 115, 3);
        timer();
        ASSERT_EQ(records(), built + 1);
        const int r = records();
        EXPECT_EQ(value(".high", r), 130);
        EXPECT_EQ(value(".low", r), 90);
        EXPECT_EQ(value(".close", r), 115);
        EXPECT_EQ(value(".volume", r), 16);
        if (c.chartType == ChartTypes::Normal) {
            EXPECT_EQ(value(".open", r), 120);
        }
        // The next minute closes it; the bar is the one a rebuild draws.
        trade(20231215101105.0, 100, 1);
        trade(20231215101106.0, 101, 1);
        timer();
        const int closed = c.interval == 1 ? records() - 1 : records();
        std::vector<double> live;
        for (const char* f : {".open", ".high", ".low", ".close", ".volume"}) live.push_back(value(f, closed));
        window->LoadData(1);
        window->LoadChart(QStringLiteral("ACME"));
        std::vector<double> rebuilt;
        for (const char* f : {".open", ".high", ".low", ".close", ".volume"}) rebuilt.push_back(value(f, closed));
        EXPECT_EQ(live, rebuilt);
    }
}

TEST_F(LiveTicks, ThePriceBoxShowsTheQuote) {
    buildChart(2);
    window->look.PriceFigure = true;
    window->StockChart.appearance.upColor = 11;
    window->StockChart.appearance.downColor = 22;
    quotes.QuoteAt(1)->ChangeRs = 12.5;
    quotes.QuoteAt(1)->ChangePct = 0.45;
    tick(2780.3, 20231215100130.0);
    EXPECT_EQ(window->priceBox.text1, QStringLiteral("2780.30"));
    EXPECT_EQ(window->priceBox.text2, QStringLiteral("12.50 (0.45%)"));
    EXPECT_EQ(window->priceBox.colour2, 11u);
    quotes.QuoteAt(1)->ChangeRs = 0;
    tick(2780.35, 20231215100131.0);
    EXPECT_EQ(window->priceBox.colour2, 22u);
}

TEST_F(LiveTicks, HourlyScheduleAndMarketOpenLines) {
    buildChart(2);
    ChartGridLines& g = window->grid;
    g.HourlyLine = true;
    g.HourlyLineOpt = 2;
    g.EuropeOpen = true;
    g.EuropeOpenTime = *dt::parseTime(QStringLiteral("14:00"));
    g.UsOpen = true;
    g.UsOpenTime = *dt::parseTime(QStringLiteral("14:00"));
    const auto line = [&](const QString& key) {
        return window->StockChart.object(ChartObjectKind::Line, key);
    };
    const auto minutes = [](dt::OleDate t) { return qRound(t * 1440); };

    tick(101, 20231215091500.0);
    EXPECT_EQ(minutes(live.hourly.NextHourlyLineTime), 12 * 60);
    tick(102, 20231215115959.0);
    EXPECT_EQ(line(QStringLiteral("HOURLYLINE3")), nullptr);
    tick(103, 20231215120010.0);
    const int n = records();
    const ChartObject* hourly = line(QStringLiteral("HOURLYLINE") + QString::number(n));
    ASSERT_NE(hourly, nullptr);
    EXPECT_EQ(hourly->record1, n);
    EXPECT_EQ(hourly->record2, n);
    EXPECT_FALSE(hourly->selectable);
    EXPECT_EQ(minutes(live.hourly.NextHourlyLineTime), 15 * 60);

    // Europe and US open in the same minute: Europe first, US at the next tick of that minute.
    tick(104, 20231215140001.0);
    EXPECT_TRUE(live.hourly.EuropeZoneDrawn);
    EXPECT_FALSE(live.hourly.UsZoneDrawn);
    EXPECT_NE(line(QStringLiteral("TRADEZONE") + QString::number(records())), nullptr);
    tick(105, 20231215140002.0);
    EXPECT_TRUE(live.hourly.UsZoneDrawn);
}

TEST_F(LiveTicks, HourlyLinesOffStillSeedTheScheduleAndALateTickWaits) {
    buildChart(2);
    window->grid.HourlyLineOpt = 0;
    tick(101, 20231215223000.0);
    EXPECT_EQ(qRound(live.hourly.NextHourlyLineTime * 1440), 23 * 60);
    window->grid.HourlyLine = true;
    tick(102, 20231215230000.0);
    // Past midnight the schedule carries a day and never meets a tick minute again.
    EXPECT_EQ(qRound(live.hourly.NextHourlyLineTime * 1440), 24 * 60);
    tick(103, 20231216000000.0);
    EXPECT_EQ(qRound(live.hourly.NextHourlyLineTime * 1440), 24 * 60);
}

}  // namespace
}  // namespace zentor::test
