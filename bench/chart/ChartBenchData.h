#pragma once

// The price chart both chart benchmarks build: candles in one panel, volume in another, one-minute
// bars from a Monday morning.

#include "chart/control/ZentorChartX.h"

#include <QString>

namespace zentor::bench {

inline const QString kSymbol = QStringLiteral("NIFTY-EQ");

inline void addPriceSeries(ZentorChartX& chart) {
    chart.Symbol = kSymbol;
    const int panel = chart.AddChartPanel();
    for (const char* suffix : {".open", ".high", ".low", ".close"}) {
        chart.AddSeries(kSymbol + QLatin1String(suffix), ChartSeriesType::Candle, panel);
    }
    chart.AddSeries(kSymbol + QStringLiteral(".volume"), ChartSeriesType::Volume, chart.AddChartPanel());
}

// Five appends per bar, as chart building feeds the bar array: the series are looked up once.
inline void appendBars(ZentorChartX& chart, int records) {
    const double start = ZentorChartX::JDateFromParts(2024, 1, 1, 9, 15, 0);
    ZentorChartX::SeriesHandle series[5];
    int f = 0;
    for (const char* suffix : {".open", ".high", ".low", ".close", ".volume"})
        series[f++] = chart.FindSeries(kSymbol + QLatin1String(suffix));
    chart.ReserveRecords(chart.RecordCount() + records);
    for (int i = 0; i < records; ++i) {
        const double date = start + i / 1440.0;
        const double price = 100.0 + (i % 50);
        chart.AppendValue(series[0], date, price);
        chart.AppendValue(series[1], date, price + 1);
        chart.AppendValue(series[2], date, price - 1);
        chart.AppendValue(series[3], date, price + (i % 2 ? 0.5 : -0.5));
        chart.AppendValue(series[4], date, 1000 + i % 300);
    }
}

// The same by name on every append, as callers that hold no handle do.
inline void appendBarsByName(ZentorChartX& chart, int records) {
    const double start = ZentorChartX::JDateFromParts(2024, 1, 1, 9, 15, 0);
    for (int i = 0; i < records; ++i) {
        const double date = start + i / 1440.0;
        const double price = 100.0 + (i % 50);
        chart.AppendValue(kSymbol + ".open", date, price);
        chart.AppendValue(kSymbol + ".high", date, price + 1);
        chart.AppendValue(kSymbol + ".low", date, price - 1);
        chart.AppendValue(kSymbol + ".close", date, price + (i % 2 ? 0.5 : -0.5));
        chart.AppendValue(kSymbol + ".volume", date, 1000 + i % 300);
    }
}

}  // namespace zentor::bench
