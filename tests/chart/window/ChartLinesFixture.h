#pragma once

// A chart window whose chart holds the price series of one scrip and bars placed directly, for
// the settings, price lines, day lines and price grid tests.

#include "tests/chart/window/ChartWindowFixture.h"

#include "chart/control/ZentorChartX.h"
#include "platform/DateTime.h"

#include <QString>

namespace zentor::test {

// An object key: a word followed by a number ("PRCGRID+" 3).
inline QString key(const char* word, int n) { return QLatin1String(word) + QString::number(n); }

class ChartLinesFixture : public ChartWindowFixture {
public:
    explicit ChartLinesFixture(bool volume = true, const QString& symbol = QStringLiteral("NIFTY-EQ")) {
        ChartWindow& w = *window;
        w.scrip.COMP = symbol;
        w.StockChart.Symbol = symbol;
        const int panel = w.StockChart.AddChartPanel();
        for (const char* suffix : {".open", ".high", ".low", ".close"}) {
            w.StockChart.AddSeries(symbol + QLatin1String(suffix), ChartSeriesType::Candle, panel);
        }
        if (volume) {
            const int volumePanel = w.StockChart.AddChartPanel();
            w.StockChart.AddSeries(symbol + QLatin1String(".volume"), ChartSeriesType::Volume, volumePanel);
        }
    }

    ZentorChartX& chart() { return window->StockChart; }
    ChartGridLines& grid() { return window->grid; }

    // One bar at the given day and time of day.
    void bar(int year, int month, int day, int hour, int minute, double open, double high, double low,
             double close) {
        const double date = *dt::fromParts(year, month, day, hour, minute, 0);
        const QString& s = window->scrip.COMP;
        chart().AppendValue(s + QLatin1String(".open"), date, open);
        chart().AppendValue(s + QLatin1String(".high"), date, high);
        chart().AppendValue(s + QLatin1String(".low"), date, low);
        chart().AppendValue(s + QLatin1String(".close"), date, close);
    }

    // Minute bars of one day from a time of day, each at the same price.
    void minuteBars(int year, int month, int day, int hour, int minute, int count, double price,
                    int stepMinutes = 1) {
        for (int k = 0; k < count; ++k) {
            const int m = minute + k * stepMinutes;
            bar(year, month, day, hour + m / 60, m % 60, price, price, price, price);
        }
    }

    const ChartObject* line(const QString& key) const {
        return window->StockChart.object(ChartObjectKind::Line, key);
    }
    const ChartObject* text(const QString& key) const {
        return window->StockChart.object(ChartObjectKind::StaticText, key);
    }
};

}  // namespace zentor::test
