#pragma once

// One run of the Dynamic system strategy (DynamicSysStrategy.h), its steps in their order. The
// steps are grouped by source: DynamicSysStrategy.cpp (the run over the variant frame, the series,
// the marks), DynamicSysLevels.cpp (day and gap zone, true range and its average, the bands, the
// trend levels) and DynamicSysSignals.cpp (series values and the three signal rules).

#include "strategies/variants/DynamicAtrParameters.h"
#include "strategies/variants/DynamicSysStrategy.h"
#include "strategies/variants/VariantFrame.h"

#include <QString>
#include <cstdint>

namespace zentor {

class DynamicSysRun {
public:
    DynamicSysRun(VariantFrame& frame, DynamicSysState& state, DynamicAtrParameters& parameters);

    void run();

private:
    // ---- DynamicSysStrategy.cpp
    void reset();
    void evaluate(int i);
    void appendSeries(int i);
    void markStep(int i);

    // ---- DynamicSysLevels.cpp
    void readBars(int i);
    void dayChange(int i);
    void candleColour();
    void gapClassification(int i);
    void secondBar(int i);
    void gapStateStep();
    void zoneReturns();
    void trueRange();
    void averageTrueRange(int i);
    void rawBands();
    void trendLevels(int i);
    void firstBreakout(int i);
    void rangeTracking(int i);
    void flips(int i);
    void trendUpkeep(int i);
    void tradingBand();

    // ---- DynamicSysSignals.cpp
    // Case a (no swing range yet) appends without a test; otherwise only values above 0.
    bool seriesValues();
    bool zoneRule() const;
    void signalRules(int i);
    void gapRule(int i);
    void bandRule(int i);
    void stRule(int i);
    bool repeatAllowed(const QString& side, std::int32_t kind) const;
    void raise(const QString& side, std::int32_t kind, int i);

    VariantFrame& f;
    DynamicSysState& s;
    DynamicAtrParameters& p;

    // Bar 1 (record i - 1) and bar 2 (record i - 2), two decimals; the calendar dates of the two.
    double O1 = 0, H1 = 0, L1 = 0, C1 = 0;
    double O2 = 0, H2 = 0, L2 = 0, C2 = 0;
    double D1 = 0, D2 = 0;
    // The raw bands: those of the previous evaluation stand while the ATR is 0.
    double rawUpper_ = 0;
    double rawLower_ = 0;
    // The tag of the signal raised at this evaluation.
    QString tag_;
    // "DynamicTrend" and "DynamicTrend2", looked up once per run.
    ChartOperations::SeriesRef trendRef_;
    ChartOperations::SeriesRef trend2Ref_;
};

}  // namespace zentor
