#include "strategies/variants/DynamicSysStrategy.h"

#include "strategies/variants/DynamicSysRun.h"

#include <utility>

namespace zentor {

namespace {

namespace Kind = StrategySignalKind;

// "DynamicTrend": yellow, rising green, falling red; "DynamicTrend2": white, rising red, falling
// green.
const VariantSeries kDynSysTrend{"DynamicTrend", 65535, 65280, 255};
const VariantSeries kDynSysTrend2{"DynamicTrend2", 16777215, 255, 65280};

VariantShape dynSysShape() {
    VariantShape shape;
    shape.logLabel = QStringLiteral("DynamicSysStrategy");
    // Evaluation index i reads records i - 1 and i - 2 only, so the newest record is evaluated as
    // it opens; a newest-bar run evaluates every index appended since the last one, so that no
    // closed bar is left out of the average true range, the day's zone or the trend.
    shape.records = VariantRecords::EachRecord;
    shape.newestCatchesUp = true;
    shape.loopSupport = VariantSupport::FullRunOnly;
    shape.afterSupport = VariantSupport::NewestOnly;
    shape.closing.linesOnlyInSystemPL = true;
    return shape;
}

}  // namespace

DynamicSysRun::DynamicSysRun(VariantFrame& frame, DynamicSysState& state, DynamicAtrParameters& parameters)
    : f(frame),
      s(state),
      p(parameters),
      trendRef_(QLatin1String(kDynSysTrend.name)),
      trend2Ref_(QLatin1String(kDynSysTrend2.name)) {}

void DynamicSysRun::run() {
    VariantSteps steps;
    steps.setUp = [this] {
        f.ensureSeries(kDynSysTrend);
        f.ensureSeries(kDynSysTrend2);
    };
    steps.reset = [this] { reset(); };
    steps.evaluate = [this](int, int i) { evaluate(i); };
    steps.lastProcessed = &s.sDynSys_LastRecord;
    f.run(steps);
}

void DynamicSysRun::reset() {
    p.sDyn_ATRPeriod = DynamicAtrParameters::kPeriod;
    p.sDyn_ATRMultiplier = DynamicAtrParameters::kMultiplier;
    static_cast<DynamicSysMembers&>(s) = DynamicSysMembers{};
    s.Trace.clear();
}

void DynamicSysRun::evaluate(int i) {
    tag_.clear();
    readBars(i);
    if (i > 2) dayChange(i);
    if (i > 1) candleColour();
    if (s.sDynSys_NewDay) gapClassification(i);
    secondBar(i);
    gapStateStep();
    zoneReturns();
    trueRange();
    averageTrueRange(i);
    rawBands();
    trendLevels(i);
    appendSeries(i);
    signalRules(i);
    markStep(i);
    if (s.TraceOn) {
        s.Trace.push_back(DynamicSysTraceRow{i, rawUpper_, rawLower_, tag_, static_cast<const DynamicSysMembers&>(s)});
    }
}

void DynamicSysRun::appendSeries(int i) {
    const bool untested = seriesValues();
    const double trend = s.sDynSys_TrendValue;
    const double trend2 = s.sDynSys_Trend2Value;
    f.goOn([&] {
        ChartOperations& chart = f.c.chart;
        const double date = chart.GetJDate(f.close, i);
        if (untested || trend > 0) chart.AppendValue(trendRef_, date, trend);
        if (untested || trend2 > 0) chart.AppendValue(trend2Ref_, date, trend2);
    });
}

void DynamicSysRun::markStep(int i) {
    if (s.sDynSys_SignalPending != 1 || s.sDynSys_SignalRecord != i) return;
    const QString side = s.sDynSys_Signal;
    const bool buy = side == Kind::Buy;
    if (!buy && side != Kind::Sell) return;
    if (f.signal.StockTrend == side && !f.signal.MultipleExOnSameTrend) return;
    s.sDynSys_SignalPending = 0;
    const double price = buy ? f.priceLow(i) : f.priceHigh(i);
    // A mark that cannot be drawn leaves the signal standing.
    f.goOn([&] {
        const QString text = f.markText(buy ? QStringLiteral("Buy ") : QStringLiteral("Sell "), price, i) +
                             QStringLiteral("\r\n") + tag_;
        f.markNumbered(QStringLiteral("USER"), price, i, buy ? MarkerPicture::BtBuy : MarkerPicture::BtSell, text);
    });
    f.setSignal(side, i);
}

DynamicSysState& DynamicSysStateOf(ChartStrategyState& state) {
    return state.Own<DynamicSysState>(VariantSlots::DynamicSys);
}

void DynamicSysStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
    VariantFrame f(c, lastRecordOnly, asSignalSource, dynSysShape());
    DynamicSysRun(f, DynamicSysStateOf(c.state), DynamicAtrParametersOf(c.state)).run();
}

}  // namespace zentor
