#include "chart/window/BarFeed.h"

#include "base/MdlCommFunction.h"
#include "chart/window/ChartBuilding.h"
#include "chart/window/ChartWindow.h"

#include <algorithm>

namespace zentor {

std::int32_t DayNumberOfBarTime(double barTime) { return QString::number(barTime, 'f', 0).left(8).toInt(); }

namespace {

struct FeedBar {
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
    double volume = 0;
};

// Prices are drawn rounded down to steps of 0.05, whatever the scrip's own tick.
double drawnPrice(double price) { return MdlCommFunction::RoundToTickSize(price, 1, 1); }

// The price series of the chart, looked up once per build rather than once per value.
struct PriceSeries {
    explicit PriceSeries(ChartWindow& window)
        : open(find(window, ".open")),
          high(find(window, ".high")),
          low(find(window, ".low")),
          close(find(window, ".close")),
          volume(find(window, ".volume")) {}
    static ZentorChartX::SeriesHandle find(ChartWindow& window, const char* suffix) {
        return window.StockChart.FindSeries(window.PriceSeriesName(suffix));
    }
    ZentorChartX::SeriesHandle open, high, low, close, volume;
};

void appendBar(ChartWindow& window, const PriceSeries& series, ChartBuildGuard& guard, double jdate,
               const FeedBar& bar) {
    ZentorChartX& chart = window.StockChart;
    guard([&] { chart.AppendValue(series.open, jdate, drawnPrice(bar.open)); });
    guard([&] { chart.AppendValue(series.high, jdate, drawnPrice(bar.high)); });
    guard([&] { chart.AppendValue(series.low, jdate, drawnPrice(bar.low)); });
    guard([&] { chart.AppendValue(series.close, jdate, drawnPrice(bar.close)); });
    guard([&] { chart.AppendValue(series.volume, jdate, bar.volume); });
}

FeedBar rawBar(const ChartBar& bar) {
    return FeedBar{bar.Open, bar.High, bar.Low, bar.Close, static_cast<double>(bar.Volume)};
}

}  // namespace

void FeedChartBars(ChartWindow& window, ChartBuildGuard& guard) {
    const ChartBarArray& bars = window.ChartBars();
    const std::int32_t chartType = window.look.ChartType;
    const bool heikinAshi = chartType == ChartTypes::HeikinAshi || chartType == ChartTypes::HeikinAshiDay;
    const bool dayNumbers = chartType == ChartTypes::HeikinAshiDay || chartType == ChartTypes::Renko;
    double prevHaOpen = 0;
    double prevHaClose = 0;
    RenkoBrickState renkoState;
    const PriceSeries series(window);
    HeikinAshiCarry& carry = window.heikinAshi;
    carry = HeikinAshiCarry{};
    // The newest bar drawn is the one the live ticks go on with: its own prices and the running
    // values from before it.
    const auto carryOn = [&](const ChartBar& bar, double previousOpen, double previousClose) {
        carry = HeikinAshiCarry{window.StockChart.RecordCount(), previousOpen, previousClose,
                                bar.Open, bar.High, bar.Low, bar.Close};
    };
    window.StockChart.ReserveRecords(window.StockChart.RecordCount() + static_cast<int>(bars.size()));
    const auto skipped = [](const ChartBar& bar) { return bar.Close <= 0 && bar.Volume <= 0; };
    // The newest bar the feed draws: on a Renko chart it stays the brick in progress, as the live
    // ticks keep it, and makes its bricks once it has closed.
    std::size_t newest = bars.size() - 1;
    while (newest >= 1 && skipped(bars[newest])) --newest;
    window.renkoBricks = RenkoBrickState{};

    for (std::size_t i = 1; i < bars.size() && !guard.ended(); ++i) {
        const ChartBar& bar = bars[i];
        if (skipped(bar)) continue;
        const double jdate = window.GetJDate(QString::number(bar.BarTime, 'f', 0));
        std::int32_t dayBefore = 0;
        std::int32_t dayOfBar = 0;
        if (dayNumbers) {
            dayBefore = DayNumberOfBarTime(bars[i - 1].BarTime);
            dayOfBar = DayNumberOfBarTime(bar.BarTime);
        }
        if (heikinAshi) {
            if (prevHaOpen <= 0 || prevHaClose <= 0 || dayBefore != dayOfBar) {
                // The first bar of the history (and, restarted each day, of every day) seeds the
                // running values; only the day-based kind draws it.
                if (chartType == ChartTypes::HeikinAshiDay) {
                    appendBar(window, series, guard, jdate, rawBar(bar));
                    carryOn(bar, 0, 0);
                } else {
                    carry = HeikinAshiCarry{0, 0, 0, bar.Open, bar.High, bar.Low, bar.Close, jdate};
                }
                prevHaOpen = bar.Open;
                prevHaClose = bar.Close;
            } else {
                const double haClose = (bar.Open + bar.High + bar.Low + bar.Close) / 4.0;
                const double haOpen = (prevHaOpen + prevHaClose) / 2.0;
                const double haHigh = std::max({bar.High, haOpen, haClose});
                const double haLow = std::min({bar.Low, haOpen, haClose});
                appendBar(window, series, guard, jdate,
                          FeedBar{haOpen, haHigh, haLow, haClose, static_cast<double>(bar.Volume)});
                carryOn(bar, prevHaOpen, prevHaClose);
                prevHaOpen = haOpen;
                prevHaClose = haClose;
            }
        } else if (chartType == ChartTypes::Renko) {
            if (window.hooks.RenkoBrickStep) {
                renkoState.newestBar = i == newest;
                guard([&] {
                    window.hooks.RenkoBrickStep(window, bar, jdate, dayBefore, dayOfBar, renkoState);
                });
                window.renkoBricks = renkoState;
            }
        } else {
            appendBar(window, series, guard, jdate, rawBar(bar));
        }
    }
}

}  // namespace zentor
