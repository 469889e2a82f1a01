/*
 * Gives the indicator strategies their shared chart output, settings reading, rounding and run
 * base. IndicatorRun builds one step runner and passes it to the marker helper, while strategies
 * pass it to the series helper, so a chart call that raises a BasicError is logged and the walk
 * goes on. The signal members it changes belong to the chart and outlast the run.
 */
#include "strategies/trend/IndicatorSteps.h"

#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "settings_store/MdlINIReader.h"

namespace zentor::indicator {

// The runner holds the chart by reference and the prefix by copy, so it must not outlive the
// chart. Only BasicError is caught; other exceptions reach the caller.
StrategyStepRunner LoggingStepRunner(const StrategyChart& c, const QString& prefix) {
    return [&c, prefix](const std::function<void()>& run) {
        try {
            run();
        } catch (const BasicError& e) {
            c.logError(prefix, e.description(), e.number());
        }
    };
}

void AddLineSeries(StrategyChart& c, const QString& name, std::uint32_t colour, int weight,
                   bool upDownColours, const StrategyStepRunner& step) {
    // Once made, the series lives in the price panel (0); any other answer means it is missing.
    if (c.chart.GetPanelBySeriesName(name) == 0) return;
    // Each call is its own step, so when one fails the rest are still tried.
    step([&] { c.chart.AddSeries(name, kLineSeries, 0); });
    step([&] { c.chart.ObjectSelectable(kLineSeries, name, false); });
    step([&] { c.chart.SetSeriesColor(name, colour); });
    step([&] { c.chart.SetDisplaySwitches(name, true); });
    if (upDownColours) step([&] { c.chart.SeriesUpDownColors(name, kGreen, kRed); });
    step([&] { c.chart.SetSeriesWeight(name, weight); });
}

QString NextMarkerName(const StrategyChart& c) {
    return QStringLiteral("USER") + QString::number(c.chart.GetObjectCount(kMarker) + 1);
}

void PlaceSignalMarker(StrategyChart& c, int record, double price, const char* picture, const char* word,
                       const StrategyStepRunner& step) {
    // Taken once, before the marker is added: the count then rises, and asking again would give a
    // different name.
    const QString key = NextMarkerName(c);
    const QString text = QLatin1String(word) + c.scrip().COMP + QStringLiteral(" @ ") +
                         basic::numberToText(basic::roundHalfEven(price, 2)) + QStringLiteral("\r\nDate: ") +
                         ChartOperations::FromJulianDate(c.chart.GetJDate(c.series(".close"), record));
    step(
        [&] { c.chart.AddSymbolObject(0, price, record, c.programFile(QLatin1String(picture)), key, text); });
    step([&] { c.chart.ObjectSelectable(kMarker, key, false); });
}

double StrategySetting(const StrategyChart& c, const QString& section, const QString& key,
                       const QString& defaultText) {
    return basic::leadingNumber(MdlINIReader::ReadIniString(section, key, c.strategyIni(), defaultText));
}

// For example, 0.125 becomes 0.12 and 0.375 becomes 0.38.
double Round2(double x) { return basic::roundHalfEven(x, 2); }

double Divide(double a, double b) {
    // Plain double division would yield infinity or NaN; throwing inside a step skips the
    // assignment, so the caller's level keeps its former value.
    if (b == 0) throw a == 0 ? BasicError::overflow() : BasicError::divisionByZero();
    return a / b;
}

IndicatorRun::IndicatorRun(StrategyChart& c, bool lastRecordOnly, const QString& logPrefix, bool bySymbol)
    : c_(c),
      p_(c.indicators()),
      signal_(c.signal()),
      lastRecordOnly_(lastRecordOnly),
      step_(LoggingStepRunner(c, logPrefix)),
      high_(bySymbol ? c.symbolSeries(".high") : c.series(".high")),
      low_(bySymbol ? c.symbolSeries(".low") : c.series(".low")),
      close_(bySymbol ? c.symbolSeries(".close") : c.series(".close")) {}

void IndicatorRun::clearSignal() {
    signal_.StockTrend.clear();
    signal_.CurrentSignal.clear();
    signal_.CurrentSignalRecord = 0;
}

// The two records can differ: a newest-bar run of Supertrend + marks closed bar 99 and stamps the
// signal on record 100.
void IndicatorRun::enter(const QString& side, int record, int signalRecord) {
    const bool buy = side == StrategySignalKind::Buy;
    PlaceSignalMarker(c_, record, c_.chart.GetValue(c_.series(buy ? ".low" : ".high"), record),
                      buy ? "\\Image\\BtBuy.bmp" : "\\Image\\BtSell.bmp", buy ? "Buy " : "Sell ", step_);
    signal_.StockTrend = side;
    signal_.CurrentSignal = side;
    signal_.CurrentSignalRecord = signalRecord;
}

}  // namespace zentor::indicator
