#pragma once

// The indicator strategies' tests: a chart of the bars a test gives, the strategy run by the
// walk's two modes, and what the walk leaves on the chart (series points, markers, lines).

#include "tests/strategies/trend/IndicatorFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace zentor::test {

using WalkStrategy = void (*)(StrategyChart&, bool lastRecordOnly, bool asSignalSource);

class WalkFixture : public IndicatorFixture, public ::testing::Test {
protected:
    void runWalk(WalkStrategy strategy, bool lastRecordOnly, bool asSignalSource = false) {
        StrategyChart c = chart();
        strategy(c, lastRecordOnly, asSignalSource);
    }
    // The number of records of a series that hold a value.
    int pointCount(const char* series) {
        int n = 0;
        for (double v : stock().SeriesData(QLatin1String(series)))
            if (!std::isnan(v)) ++n;
        return n;
    }
    const ChartObject* line(const char* name) { return stock().object(604, QLatin1String(name)); }
    void setVolume(int record, double volume) {
        stock().SetValueAtRecord(window->PriceSeriesName(".volume"), record, volume);
    }
};

}  // namespace zentor::test
