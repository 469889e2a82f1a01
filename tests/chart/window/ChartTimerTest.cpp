// The chart timer's cycle: the robot guard, the backfill before the first load, the load and
// reload roads and the live road's conditions.

#include "marketdata/TickParser.h"
#include "tests/chart/window/ChartLiveFixture.h"

#include <gtest/gtest.h>
#include <QHash>
#include <cmath>
#include <set>
#include <vector>

namespace zentor::test {
namespace {

// The download queue as the backfill sees it: answers are handed out when the test says so.
struct FakeDownloads {
    QStringList requested;
    QHash<QString, QString> answers;  // by URL; "" still running
    int polls = 0;
};

QString historyAnswer() {
    QString text;
    for (int m = 0; m < 5; ++m) text += QStringLiteral("20231215%1,100,102,99,101,10|").arg(100000 + m * 100);
    return text;
}

class ChartTimer : public ChartLiveFixture, public ::testing::Test {
protected:
    ChartTimer() {
        services.serverBaseUrl = [] { return QStringLiteral("http://vendor"); };
        services.reqToDownload = [this](const QString& url, const QString&) {
            downloads.requested << url;
            if (!downloads.answers.contains(url)) downloads.answers.insert(url, QString());
            return true;
        };
        services.getFromDownload = [this](const QString& url, const QString&) {
            ++downloads.polls;
            return downloads.answers.value(url, QStringLiteral("-1"));
        };
        symbol(1, QStringLiteral("acme")).MySymbol = QStringLiteral("ACME");
        symbol(2, QStringLiteral("BOLT")).MySymbol = QStringLiteral("BOLT");
        period.ChartInterval = 1;
        period.ChartPeriod = 1;
        window->requests.ChartReqInterval = 1;
    }
    void cycle() { live.timTimer_Timer(); }
    QString onlyUrl() const { return downloads.requested.value(0); }
    FakeDownloads downloads;
};

TEST_F(ChartTimer, ANewWindowBackfillsThenBuildsTheChart) {
    window->StockChart.Tag = QStringLiteral("1");
    cycle();
    ASSERT_EQ(downloads.requested.size(), 1);
    EXPECT_TRUE(onlyUrl().startsWith(QStringLiteral("http://vendor/api/tickdata.asp?scripname=ACME")));
    EXPECT_EQ(eventLog.lines, QStringList{QStringLiteral("Request to automatic backfill for ACME")});
    EXPECT_TRUE(window->Tag.isEmpty());
    EXPECT_TRUE(window->LoadingBannerVisible);

    cycle();  // still downloading: one poll, no new line
    EXPECT_EQ(downloads.polls, 1);
    EXPECT_EQ(eventLog.lines.size(), 1);

    downloads.answers[onlyUrl()] = historyAnswer();
    cycle();
    EXPECT_EQ(eventLog.lines.mid(1),
              (QStringList{QStringLiteral("Automatic backfill for analyses is completed - ACME"),
                           QStringLiteral("Chart data request for ACME")}));
    EXPECT_EQ(window->Tag, QStringLiteral("1"));
    EXPECT_EQ(window->scrip.CompCode, 1);
    EXPECT_EQ(window->StockChart.RecordCount(), 5);
    EXPECT_FALSE(window->LoadingBannerVisible);
    EXPECT_FALSE(window->editing.m_EditingMode);
    EXPECT_FALSE(window->editing.UserEditing);
    EXPECT_TRUE(services.backfill.of(quotes, 1).BackfillDone);
    // The strategy ran over the whole chart: the chart starting without one runs Dynamic.
    EXPECT_EQ(window->signal.ChartStrategy, QStringLiteral("Dynamic"));

    // Another scrip that was never backfilled asks for its own history first.
    window->StockChart.Tag = QStringLiteral("2");
    cycle();
    EXPECT_EQ(downloads.requested.size(), 2);
    EXPECT_EQ(window->Tag, QStringLiteral("1"));
}

// The history answers while the feed is forming a minute (the server cut its candle of that minute
// when it answered): that minute is the feed's, counted once, in the chart built from the history as
// in the bar the feed stores at the minute's close.
TEST_F(ChartTimer, TheMinuteTheFeedIsFormingAtTheBackfillIsCountedOnce) {
    quotes.SymbolAt(1)->SegmentEnabled = true;
    const auto trade = [this](double time, double price, std::int32_t qty) {
        ParsedTick t;
        t.Symbol = 1;
        t.Present = ParsedTick::kQty;
        t.Qty = qty;
        t.LastPrice = price;
        t.TradeTime = time;
        t.MinuteKey = std::floor(time / 100) * 100;
        TickParser::ApplyTick(quotes, t);
        cycle();
    };
    window->StockChart.Tag = QStringLiteral("1");
    cycle();
    trade(20231215100410.0, 105, 7);
    trade(20231215100420.0, 98, 3);
    // The server's minutes 10:00 to 10:04, the last one up to its answer.
    downloads.answers[onlyUrl()] = historyAnswer();
    cycle();
    ASSERT_EQ(window->Tag, QStringLiteral("1"));
    const auto newest = [this](int back = 0) {
        const int r = window->StockChart.RecordCount() - back;
        return std::vector<double>{value(".open", r), value(".high", r), value(".low", r), value(".close", r),
                                   value(".volume", r)};
    };
    EXPECT_EQ(window->StockChart.RecordCount(), 5);
    EXPECT_EQ(newest(), (std::vector<double>{105, 105, 98, 98, 10}));
    trade(20231215100440.0, 103, 5);
    EXPECT_EQ(newest(), (std::vector<double>{105, 105, 98, 103, 15}));
    trade(20231215100505.0, 104, 1);
    const std::vector<TickBar>& stored = quotes.BarsAt(1)->Bars;
    ASSERT_EQ(stored.size(), 6u);  // element 0 and the minutes 10:00 to 10:04, each once
    EXPECT_EQ(stored.back().BarTime, 20231215100400.0);
    EXPECT_EQ(stored.back().Volume, 15);
    EXPECT_EQ(newest(1), (std::vector<double>{105, 105, 98, 103, 15}));
    // A rebuild draws the same.
    window->LoadData(1);
    window->LoadChart(QStringLiteral("acme"));
    EXPECT_EQ(newest(1), (std::vector<double>{105, 105, 98, 103, 15}));
}

TEST_F(ChartTimer, AFailedDownloadEndsTheRefreshAndTheChartLoadsWhatIsInMemory) {
    candle(1, 20231215100000.0, 100, 101, 99, 100, 5);
    window->StockChart.Tag = QStringLiteral("1");
    cycle();
    downloads.answers[onlyUrl()] = QStringLiteral("-1");
    window->requests.ReqChartRefresh = true;
    cycle();
    EXPECT_TRUE(eventLog.lines.contains(QStringLiteral("Automatic backfill download failed - acme")));
    EXPECT_FALSE(window->requests.ReqChartRefresh);
    EXPECT_EQ(services.backfill.of(quotes, 1).BackfillStep, 1);
    EXPECT_TRUE(window->Tag.isEmpty());
    // A step of 1 skips the backfill: the next tick builds from the candle store.
    cycle();
    EXPECT_EQ(window->Tag, QStringLiteral("1"));
    EXPECT_EQ(window->StockChart.RecordCount(), 1);
    EXPECT_EQ(downloads.requested.size(), 1);

    // A refresh re-arms it.
    window->requests.ReqChartRefresh = true;
    cycle();
    EXPECT_EQ(services.backfill.of(quotes, 1).BackfillStep, 0);
    EXPECT_EQ(downloads.requested.size(), 2);
}

TEST_F(ChartTimer, AnAnswerOfOneRecordIsAnUpdateFailure) {
    window->StockChart.Tag = QStringLiteral("1");
    cycle();
    downloads.answers[onlyUrl()] = QStringLiteral("20231215100000,100,102,99,101,10|");
    cycle();
    EXPECT_TRUE(
        eventLog.lines.contains(QStringLiteral("Automatic backfill update failed - acme (Database error)")));
    EXPECT_EQ(services.backfill.of(quotes, 1).BackfillStep, 1);
    EXPECT_TRUE(live.backfill.BackfillReceived);
}

// Daily history as the vendor gives it: one record per day, stamped at the session's open.
QString dailyAnswer(std::initializer_list<const char*> days) {
    QString text;
    double close = 200;
    for (const char* d : days) {
        text += QLatin1String(d) + QStringLiteral("091500,%1,%2,%3,%4,1000|")
                                       .arg(close - 1)
                                       .arg(close + 5)
                                       .arg(close - 5)
                                       .arg(close);
        close += 10;
    }
    return text;
}

// A daily chart asks for its history at its own interval and builds one bar per record of it; the
// scrip's one-minute candles are neither replaced nor mixed into the daily bars. Minutes the feed
// finishes after the history was taken extend the day's bar on a rebuild, and a new day opens a bar.
TEST_F(ChartTimer, ADailyChartAsksForDailyHistoryAndKeepsTheMinutesApart) {
    period.ChartInterval = 1440;
    period.ChartPeriod = 5000;
    window->requests.ChartReqInterval = 0;  // a new window builds in the toolbar's interval
    window->look.ChartType = ChartTypes::Normal;
    window->look.VolumePanel = true;
    candle(1, 20231215091500.0, 100, 101, 99, 100, 5);  // this morning's minutes, before the history
    candle(1, 20231215091600.0, 100, 102, 99, 101, 5);
    const std::vector<TickBar> minutes = quotes.BarsAt(1)->Bars;

    window->StockChart.Tag = QStringLiteral("1");
    cycle();
    ASSERT_EQ(downloads.requested.size(), 1);
    EXPECT_TRUE(onlyUrl().endsWith(QStringLiteral("&x=NSE&i=86400&p=10Y"))) << onlyUrl().toStdString();
    downloads.answers[onlyUrl()] = dailyAnswer({"20231213", "20231214", "20231215"});
    cycle();
    ASSERT_EQ(window->Tag, QStringLiteral("1"));
    ASSERT_EQ(window->StockChart.RecordCount(), 3);
    EXPECT_DOUBLE_EQ(value(".close", 3), 220);
    EXPECT_DOUBLE_EQ(value(".volume", 3), 1000);
    ASSERT_EQ(quotes.BarsAt(1)->Bars.size(), minutes.size());
    for (std::size_t i = 1; i < minutes.size(); ++i)
        EXPECT_EQ(quotes.BarsAt(1)->Bars[i].BarTime, minutes[i].BarTime);

    // The feed finishes two minutes after the history was taken (10:00), one of them the next day.
    candle(1, 20231215100500.0, 221, 240, 221, 230, 7);
    candle(1, 20231218091500.0, 231, 233, 229, 232, 3);
    window->requests.ReqChartReLoading = true;
    cycle();
    ASSERT_EQ(window->StockChart.RecordCount(), 4);
    EXPECT_DOUBLE_EQ(value(".high", 3), 240);
    EXPECT_DOUBLE_EQ(value(".close", 3), 230);
    EXPECT_DOUBLE_EQ(value(".volume", 3), 1007);
    EXPECT_DOUBLE_EQ(value(".open", 4), 231);
    EXPECT_EQ(downloads.requested.size(), 1);  // the daily history is there: no new request
}

class ChartTimerLoaded : public ChartTimer {
protected:
    ChartTimerLoaded() {
        services.backfill.of(quotes, 1).BackfillDone = true;
        services.backfill.of(quotes, 2).BackfillDone = true;
        for (int m = 0; m < 3; ++m) {
            candle(1, 20231215100000.0 + m * 100, 100, 102, 99, 101, 10);
            candle(2, 20231215100000.0 + m * 100, 50, 52, 49, 51, 10);
        }
        window->StockChart.Tag = QStringLiteral("1");
        cycle();
        eventLog.lines.clear();
        tradeManager.TradeManagerEntries.resize(2);
        window->scrip.TradeManagerID = 1;
    }
};

// A minute chart switched to daily fetches the daily history first, and back to minutes it builds
// from the minute candles again without a download.
TEST_F(ChartTimerLoaded, SwitchingToDailyFetchesDailyHistoryAndBackToMinutesDoesNot) {
    window->look.ChartType = ChartTypes::Normal;
    ASSERT_EQ(window->StockChart.RecordCount(), 3);
    period.ChartPeriod = 7;
    window->requests.ChartReqInterval = 1440;
    window->requests.ReqChartReLoading = true;
    cycle();
    ASSERT_EQ(downloads.requested.size(), 1);
    EXPECT_TRUE(onlyUrl().contains(QStringLiteral("&i=86400&"))) << onlyUrl().toStdString();
    downloads.answers[onlyUrl()] = dailyAnswer({"20231211", "20231212", "20231213", "20231214"});
    for (int i = 0; i < 3; ++i) cycle();
    EXPECT_EQ(window->StockChart.BarInterval(), 1440);
    // Four days of history and today's bar from the minutes after it was taken.
    ASSERT_EQ(window->StockChart.RecordCount(), 5);
    EXPECT_DOUBLE_EQ(value(".close", 4), 230);
    EXPECT_EQ(quotes.BarsAt(1)->Bars.size(), 4u);  // the three minute candles, untouched

    window->requests.ChartReqInterval = 1;
    window->requests.ReqChartReLoading = true;
    cycle();
    EXPECT_EQ(downloads.requested.size(), 1);
    EXPECT_EQ(window->StockChart.BarInterval(), 1);
    EXPECT_EQ(window->StockChart.RecordCount(), 3);
}

TEST_F(ChartTimerLoaded, AScripBackfilledInThisRunLoadsAtOnce) {
    int banners = 0;
    window->hooks.LoadingBannerChanged = [&] { banners += window->LoadingBannerVisible ? 1 : 0; };
    window->StockChart.Tag = QStringLiteral("2");
    cycle();
    EXPECT_EQ(window->Tag, QStringLiteral("2"));
    EXPECT_EQ(window->scrip.COMP, QStringLiteral("BOLT"));
    EXPECT_EQ(banners, 0);
    EXPECT_TRUE(downloads.requested.isEmpty());
    EXPECT_EQ(eventLog.lines, QStringList{QStringLiteral("Chart data request for BOLT")});
}

TEST_F(ChartTimerLoaded, TheRobotGuardRefusesAScripChange) {
    tradeManager.at(1).RobotTradeOn = true;
    window->requests.ChartPrvInterval = 1;
    window->requests.ChartReqInterval = 15;
    window->StockChart.Tag = QStringLiteral("2");
    cycle();
    EXPECT_EQ(window->StockChart.Tag, QStringLiteral("1"));
    EXPECT_EQ(window->Tag, QStringLiteral("1"));
    EXPECT_EQ(window->requests.ChartReqInterval, 1);
    EXPECT_EQ(eventLog.lines, QStringList{QStringLiteral("acme To BOLT - Overlapping scrip request has been "
                                                         "blocked, Since robotic system is ON.")});
    EXPECT_EQ(panel1, QStringList{QStringLiteral("BOLT - Overlapping scrip request has been blocked, Since "
                                                 "robotic system is ON.")});
}

TEST_F(ChartTimerLoaded, TheRobotGuardWithdrawsReloadAndRefresh) {
    tradeManager.at(1).RobotTradeOn = true;
    window->requests.ReqChartRefresh = true;
    window->requests.ReqChartReLoading = true;
    cycle();
    EXPECT_EQ(eventLog.lines,
              QStringList{QStringLiteral("acme - Reloading chart request has been blocked, Since "
                                         "robotic system is ON.")});
    EXPECT_FALSE(window->requests.ReqChartRefresh);
    EXPECT_FALSE(window->requests.ReqChartReLoading);
    // Without the robot the same scrip change goes through.
    tradeManager.at(1).RobotTradeOn = false;
    window->StockChart.Tag = QStringLiteral("2");
    cycle();
    EXPECT_EQ(window->Tag, QStringLiteral("2"));
}

TEST_F(ChartTimerLoaded, AReloadWaitsForTheWindowToBeActive) {
    active = false;
    window->requests.ReqChartReLoading = true;
    candle(1, 20231215100300.0, 100, 102, 99, 101, 10);
    cycle();
    EXPECT_TRUE(window->requests.ReqChartReLoading);
    EXPECT_EQ(window->StockChart.RecordCount(), 3);
    active = true;
    cycle();
    EXPECT_FALSE(window->requests.ReqChartReLoading);
    EXPECT_EQ(window->StockChart.RecordCount(), 4);
    EXPECT_EQ(tradeManager.at(1).ChartStrategy, QStringLiteral("Dynamic"));
}

TEST_F(ChartTimerLoaded, OptionSpreadsStaysOnlyOnAnIndex) {
    window->signal.ChartStrategyID = StrategyIds::OptionSpreads;
    menu.checked.insert(QStringLiteral("mnuOptionSpreads"));
    window->StockChart.Tag = QStringLiteral("2");  // BOLT is an equity
    cycle();
    EXPECT_EQ(window->signal.ChartStrategyID, StrategyIds::Dynamic);
    EXPECT_EQ(window->signal.ChartStrategy, QStringLiteral("Dynamic"));
    EXPECT_FALSE(menu.checked.contains(QStringLiteral("mnuOptionSpreads")));

    quotes.SymbolAt(1)->IndustryName = QStringLiteral("INDEX");
    window->signal.ChartStrategyID = StrategyIds::OptionSpreads;
    window->StockChart.Tag = QStringLiteral("1");
    cycle();
    EXPECT_EQ(window->signal.ChartStrategyID, StrategyIds::OptionSpreads);
}

TEST_F(ChartTimerLoaded, TheLiveRoadAppliesOnlyNewQuotesOutsideThePause) {
    const int before = window->StockChart.RecordCount();
    quote(0, 20231215100400.0);
    cycle();
    EXPECT_EQ(window->StockChart.RecordCount(), before);
    quote(105, 20231215100400.0);
    live.ticks.TickPauseUntil = clock.monotonic() + std::chrono::seconds(5);
    cycle();
    EXPECT_EQ(window->StockChart.RecordCount(), before);
    clock.advance(std::chrono::seconds(5));
    cycle();
    EXPECT_EQ(window->StockChart.RecordCount(), before + 1);
    EXPECT_EQ(live.ticks.LastAppliedPrice, 105);
    // The same quote again changes nothing.
    window->StockChart.SetValueAtRecord(window->PriceSeriesName(".close"), before + 1, 1);
    cycle();
    EXPECT_DOUBLE_EQ(value(".close", before + 1), 1);
}

// A run of the timer hands the strategy the trades since the last run in turn. A trade at which
// the strategy queued an order ends the run: the trades after it go to the next run, after the
// order pipeline's pass has taken the order, each judged once and in turn (judged before the pass,
// they would find the position as it was before the order). An order the pipeline does not take
// holds back no trade beyond its own run.
TEST_F(ChartTimerLoaded, ATradeWhoseOrderWaitsForThePipelineLeavesTheRestToTheNextRun) {
    quotes.SymbolAt(1)->SegmentEnabled = true;
    std::vector<double> judged;
    std::set<double> orderingPrices;
    std::int32_t requests = 0;
    services.strategies.Register(StrategyIds::Dynamic, [&](ChartLiveWindow& chart, std::int16_t& last, bool) {
        if (last == 0) return;
        const double price = chart.ticks.LastAppliedPrice;
        judged.push_back(price);
        if (orderingPrices.count(price) > 0) tradeManager.at(1).NewestQueuedRequest = ++requests;
    });
    double time = 20231215100300.0;
    const auto trades = [&](std::initializer_list<double> prices) {
        for (const double price : prices) {
            ParsedTick t;
            t.Symbol = 1;
            t.Present = ParsedTick::kQty;
            t.Qty = 1;
            t.LastPrice = price;
            t.TradeTime = (time += 5);
            t.MinuteKey = std::floor(t.TradeTime / 100) * 100;
            TickParser::ApplyTick(quotes, t);
        }
    };
    const auto run = [&] {
        judged.clear();
        cycle();
        return judged;
    };
    using Prices = std::vector<double>;

    orderingPrices = {106};
    trades({105, 106, 107, 108});
    EXPECT_EQ(run(), (Prices{105, 106}));
    tradeManager.at(1).NewestQueuedRequest = 0;  // the pipeline's pass takes it
    EXPECT_EQ(run(), (Prices{107, 108}));
    EXPECT_EQ(run(), Prices{});

    // Orders at two trades of one run, and one at the newest trade: nothing is left behind.
    orderingPrices = {109, 111, 113};
    trades({109, 110, 111, 112, 113});
    EXPECT_EQ(run(), (Prices{109}));
    tradeManager.at(1).NewestQueuedRequest = 0;
    EXPECT_EQ(run(), (Prices{110, 111}));
    tradeManager.at(1).NewestQueuedRequest = 0;
    EXPECT_EQ(run(), (Prices{112, 113}));
    tradeManager.at(1).NewestQueuedRequest = 0;

    // The pipeline takes no order (its pass held up): the next run hands every trade all the same.
    orderingPrices = {114};
    trades({114, 115, 116});
    EXPECT_EQ(run(), (Prices{114}));
    EXPECT_EQ(run(), (Prices{115, 116}));
    EXPECT_DOUBLE_EQ(value(".close", window->StockChart.RecordCount()), 116);
}

TEST_F(ChartTimerLoaded, ACycleInsideTheWaitOfAnotherDoesNothing) {
    // The strategy lets events run; a timer tick of the same window fires inside it.
    int nested = 0;
    services.strategies.Register(StrategyIds::Dynamic, [&](ChartLiveWindow& chart, std::int16_t&, bool) {
        EXPECT_TRUE(chart.cycleRunning());
        const QString tagBefore = window->Tag;
        chart.timTimer_Timer();
        ++nested;
        EXPECT_EQ(window->Tag, tagBefore);
    });
    window->requests.ReqChartReLoading = true;
    cycle();
    EXPECT_EQ(nested, 1);
    EXPECT_FALSE(live.cycleRunning());
}

TEST_F(ChartTimerLoaded, ABindingTakesTheChartsStrategyAndLastPrice) {
    EXPECT_EQ(tradeManager.at(1).LTP, 0);
    window->requests.ReqChartReLoading = true;
    cycle();
    EXPECT_EQ(tradeManager.at(1).LTP, 101);
    EXPECT_EQ(tradeManager.at(1).ChartStrategy, QStringLiteral("Dynamic"));
    EXPECT_EQ(tradeManager.at(1).ChartStrategyID, StrategyIds::Dynamic);
    EXPECT_EQ(tradeManager.at(1).ChartPrvInterval, 1);
}

// A spread's strategy orders on the entries of its legs with the chart's signals, by the chart's
// record numbers. A reload starts their memory from the built chart as it starts the chart's own
// entry's: a leg still holding record 487 of the chart before (another interval, another day's
// bars) would take no signal of the rebuilt chart before its record 487.
TEST_F(ChartTimerLoaded, AReloadDropsTheRecordsItsSpreadLegsRemember) {
    struct Legs final : StrategyMemory {
        std::vector<std::int32_t> SignalEntriesBesideTheChartsOwn() const override { return {2, 3}; }
    };
    services.strategies.Register(StrategyIds::Dynamic, [&](ChartLiveWindow& chart, std::int16_t& last, bool) {
        if (!chart.strategyMemory) chart.strategyMemory = std::make_unique<Legs>();
        if (last != 0) return;
        window->signal.StockTrend = window->signal.CurrentSignal = QStringLiteral("BUY");
        window->signal.CurrentSignalRecord = window->StockChart.RecordCount();
    });
    tradeManager.TradeManagerEntries.resize(4);
    for (const std::int32_t id : {1, 2, 3}) {
        tradeManager.at(id).LastSignalBar = 487;
        tradeManager.at(id).LastSignalSide = QStringLiteral("SELL");
    }
    tradeManager.at(2).TrendText = QStringLiteral("SELL");
    tradeManager.at(3).TrendText = QStringLiteral("BUY");
    live.strategyMemory = std::make_unique<Legs>();
    window->requests.ReqChartReLoading = true;
    cycle();
    const std::int32_t built = window->signal.CurrentSignalRecord;
    ASSERT_GT(built, 0);
    ASSERT_LT(built, 487);
    for (const std::int32_t id : {1, 2, 3}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(tradeManager.at(id).LastSignalBar, built);
        EXPECT_EQ(tradeManager.at(id).LastSignalSide, QStringLiteral("BUY"));
    }
    // A leg's trend is the side of its own last order, not the chart's.
    EXPECT_EQ(tradeManager.at(2).TrendText, QStringLiteral("SELL"));
    EXPECT_EQ(tradeManager.at(3).TrendText, QStringLiteral("BUY"));
}

}  // namespace
}  // namespace zentor::test
