#pragma once

// A chart for the trade-support procedures: the Dynamic Target and Trial Stoploss settings on, and
// the signal members set as a strategy leaves them. The chart build draws prices at steps of 0.05.
// `TradeSupportChart` serves a table whose cases each need a chart of their own; `TradeSupportFixture` is the
// same as a test fixture.

#include "strategies/framework/TradeSupport.h"
#include "tests/strategies/StrategyFixture.h"

#include <gtest/gtest.h>

namespace zentor::test {

// A bar that opens at its low and closes at its high.
inline FixtureBar lowHigh(double low, double high) { return FixtureBar{low, high, low, high}; }

class TradeSupportChart : public StrategyFixture {
public:
    TradeSupportChart() {
        robot.DynamicTargetOn = true;
        robot.TrailingStopLossOn = true;
    }

    // The signal members as the strategy leaves them for the record it evaluates.
    void signal(const QString& trend, const QString& current, std::int32_t record) {
        window->signal.StockTrend = trend;
        window->signal.CurrentSignal = current;
        window->signal.CurrentSignalRecord = record;
    }
    void signal(const QString& side, std::int32_t record) { signal(side, side, record); }

    // A price the chart holds as given, off the 0.05 steps the chart build draws bars at.
    void setPrice(const char* suffix, std::int32_t record, double value) {
        window->StockChart.SetValueAtRecord(window->PriceSeriesName(suffix), record, value);
    }

    ChartDynamicState& dyn() { return window->dynamic; }
    ChartStrategyState& state() { return StrategyStateOf(live); }

    QString errorLog() const {
        return QString::fromLatin1(TempRoot::readAll(temp.path(QStringLiteral("\\Logs\\Error.txt"))));
    }

    const QString kBuy = QStringLiteral("BUY");
    const QString kSell = QStringLiteral("SELL");
};

class TradeSupportFixture : public TradeSupportChart, public ::testing::Test {};

}  // namespace zentor::test
