// A chart loaded again in the middle of a minute, through the real main window: the bar in progress
// holds every tick the feed brought in that minute, before the reload as after it, and the minute
// the feed stores at its close is the bar the chart shows.

#include "chart/forms/ChartDesk.h"
#include "chart/forms/FrmChart.h"
#include "marketdata/TickParser.h"
#include "tests/shell/ChartTabsFixture.h"
#include "tests/support/PrintQString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace zentor::test::reload_inside_a_bar {
namespace {

constexpr std::int32_t kNifty = 1;

struct Trade {
    const char* at;  // hhmmss of the fixture's day
    double price;
    std::int32_t qty;
};

// A trade of NIFTY through the feed (the quote store keeps the minute in progress and stores it
// when the next minute's first trade comes), then a tick of every chart's timer.
void feed(test::ChartTabsFixture& f, const Trade& t) {
    ParsedTick tick;
    tick.Symbol = kNifty;
    tick.Present = ParsedTick::kQty;
    tick.Qty = t.qty;
    tick.LastPrice = t.price;
    tick.TradeTime = QString(QStringLiteral("20261214") + QLatin1String(t.at)).toDouble();
    tick.MinuteKey = std::floor(tick.TradeTime / 100) * 100;
    TickParser::ApplyTick(f.program->quotes(), tick);
    f.cycle();
}

struct Bar {
    double open, high, low, close, volume;
    bool operator==(const Bar&) const = default;
    friend void PrintTo(const Bar& b, std::ostream* os) {
        *os << b.open << "/" << b.high << "/" << b.low << "/" << b.close << " v" << b.volume;
    }
};

Bar newestBar(const ChartWindow& w) {
    const int r = w.StockChart.RecordCount();
    const auto v = [&](const char* suffix) { return w.StockChart.GetValue(w.PriceSeriesName(suffix), r); };
    return {v(".open"), v(".high"), v(".low"), v(".close"), v(".volume")};
}

TEST(ChartReloadInsideABar, TheBarInProgressHoldsEveryTickOfItsMinute) {
    const struct {
        const char* name;
        std::function<void(test::ChartTabsFixture&)> reload;
    } reloads[] = {
        {"a workspace load",
         [](test::ChartTabsFixture& f) {
             ASSERT_TRUE(test::loadWorkspace(*f.main, QStringLiteral("ws")));
         }},
        {"another scrip into the chart (as the monitors write it), then NIFTY again",
         [](test::ChartTabsFixture& f) {
             f.bringToFront(f.formOf(kNifty));
             ZentorChartX* chart = f.main->chartDesk().ActiveChartControl();
             ASSERT_NE(chart, nullptr);
             chart->Tag = QStringLiteral("3");
             f.cycle();
             ASSERT_EQ(f.formOf(3), f.main->chartDesk().ActiveChartForm());
             f.main->chartDesk().ActiveChartControl()->Tag = QString::number(kNifty);
         }},
        {"another strategy from the chart's menu",
         [](test::ChartTabsFixture& f) {
             f.bringToFront(f.formOf(kNifty));
             f.formOf(kNifty)->menu().action(QStringLiteral("mnuVwapStrategy"))->trigger();
             ASSERT_TRUE(f.chartOf(kNifty)->requests.ReqChartReLoading);
         }},
        {"another interval on the period toolbar, then one minute again",
         [](test::ChartTabsFixture& f) {
             f.bringToFront(f.formOf(kNifty));
             f.periodButton(QStringLiteral("5M"))->click();
             f.cycle();
             ASSERT_EQ(f.chartOf(kNifty)->requests.ChartPrvInterval, 5);
             f.periodButton(QStringLiteral("1M"))->click();
         }},
    };
    for (const auto& kind : reloads) {
        SCOPED_TRACE(kind.name);
        test::ChartTabsFixture f;
        ASSERT_TRUE(f.loaded(kNifty));
        ASSERT_TRUE(test::saveWorkspace(*f.main, QStringLiteral("ws")));

        // The minute 10:45: three trades, then the reload at about :30.
        for (const Trade& t : {Trade{"104505", 110, 100}, Trade{"104515", 95, 200}, Trade{"104525", 102, 30}})
            feed(f, t);
        ASSERT_EQ(f.newestBarMinute(kNifty), 10 * 60 + 45);
        kind.reload(f);
        for (int i = 0; i < 10 && !(f.loaded(kNifty) && f.chartOf(kNifty)->requests.ChartPrvInterval == 1 &&
                                    !f.chartOf(kNifty)->requests.ReqChartReLoading);
             ++i)
            f.cycle();
        ASSERT_TRUE(f.loaded(kNifty));
        // The timer runs on before the next trade: the trade the load drew is not drawn again.
        f.cycle();
        f.cycle();
        const ChartWindow& w = *f.chartOf(kNifty);
        ASSERT_EQ(w.requests.ChartPrvInterval, 1);
        EXPECT_EQ(f.newestBarMinute(kNifty), 10 * 60 + 45);
        EXPECT_EQ(newestBar(w), (Bar{110, 110, 95, 102, 330})) << "right after the reload";

        // Two more trades of the minute, then the next minute's first.
        feed(f, Trade{"104540", 105, 50});
        feed(f, Trade{"104550", 104, 20});
        EXPECT_EQ(newestBar(w), (Bar{110, 110, 95, 104, 400})) << "the minute's last trade";
        feed(f, Trade{"104605", 103, 10});
        const int records = w.StockChart.RecordCount();
        ASSERT_GE(records, 2);
        const auto v = [&](const char* suffix) { return w.StockChart.GetValue(w.PriceSeriesName(suffix), records - 1); };
        const Bar closed{v(".open"), v(".high"), v(".low"), v(".close"), v(".volume")};
        const TickBar& stored = f.program->quotes().BarsAt(kNifty)->Bars.back();
        ASSERT_EQ(stored.BarTime, 20261214104500.0);
        EXPECT_EQ(closed, (Bar{stored.Open, stored.High, stored.Low, stored.Close, static_cast<double>(stored.Volume)}))
            << "the closed bar against the minute the feed stored";
        EXPECT_EQ(closed, (Bar{110, 110, 95, 104, 400}));
    }
}

}  // namespace
}  // namespace zentor::test::reload_inside_a_bar
