/*
 * Gives indicator tests access to the chart's signal and parameter state, and checks what a run
 * left there against values worked by hand. A test class inherits it beside ::testing::Test, sets
 * bars and parameters, runs its strategy, then calls the expect helpers.
 */
#pragma once

// The strategy fixture with what the indicator strategies' tests read back: their series, their
// markers, the error log, and a settings file of strategy parameters.

#include "tests/strategies/StrategyFixture.h"

#include <gtest/gtest.h>

#include <QString>

namespace zentor::test {

class IndicatorFixture : public StrategyFixture {
protected:
    ChartSignalState& signal() { return window->signal; }
    IndicatorParams& params() { return window->indicators; }

    double point(const char* series, int record) { return stock().GetValue(QLatin1String(series), record); }
    // Numbers run over every picture marker: with four already placed, a strategy's first is
    // USER5.
    const ChartObject* marker(int n) { return stock().object(505, QStringLiteral("USER%1").arg(n)); }
    int markerCount() { return stock().GetObjectCount(505); }
    QString dateText(int record) {
        return ChartOperations::FromJulianDate(stock().GetJDate(window->PriceSeriesName(".close"), record));
    }

    // A missing marker ends only this helper, before the pointer is used; the calling test goes
    // on.
    void expectMarker(int n, const char* picture, int record, double price, const QString& text) {
        const ChartObject* m = marker(n);
        ASSERT_NE(m, nullptr) << "USER" << n;
        EXPECT_EQ(m->picture, temp.path(QLatin1String(picture)));
        EXPECT_EQ(m->record1, record);
        EXPECT_DOUBLE_EQ(m->value1, price);
        EXPECT_EQ(m->text, text + QStringLiteral("\r\nDate: ") + dateText(record));
        EXPECT_FALSE(m->selectable);
    }

    // This record can differ from the marker's: a newest-bar SuperTrend run marks 4 but signals on
    // 5.
    void expectSignal(const char* trend, const char* current, int record) {
        EXPECT_EQ(signal().StockTrend, QLatin1String(trend));
        EXPECT_EQ(signal().CurrentSignal, QLatin1String(current));
        EXPECT_EQ(signal().CurrentSignalRecord, record);
    }

    void writeStrategyIni(const QByteArray& content) {
        TempRoot::writeAll(temp.path(QStringLiteral("\\settings\\Strategy.ini")), content);
    }
    QString errorLog() {
        return QString::fromLatin1(TempRoot::readAll(temp.path(QStringLiteral("\\Logs\\Error.txt"))));
    }
};

}  // namespace zentor::test
