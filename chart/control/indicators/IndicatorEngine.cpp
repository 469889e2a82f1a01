/*
 * Adapts the indicator library to the chart's study model through four callbacks: defaults, a
 * fresh computation, output names and a computation into existing storage. A study carries its
 * type as a plain number, so each callback first turns that number into an IndicatorType and has
 * its own answer when the number is not listed. Both computing paths meet in computeInto, which
 * resolves source names against the chart and passes views of its series to computeIndicatorInto.
 */
#include "chart/control/indicators/IndicatorEngine.h"

#include "chart/control/indicators/IndicatorStudy.h"

#include <algorithm>
#include <deque>

namespace zentor::chart {

namespace {

// An unlisted type returns before the assign, leaving the parameters as they were. Otherwise the
// old list is replaced whole: a simple moving average on SBIN gets two entries, the text
// "SBIN.close" and the value 14.
void fillDefaults(ChartStudy& study, const QString& symbol) {
    const std::optional<IndicatorType> type = indicatorTypeFromNumber(study.type);
    if (!type) return;
    const IndicatorParameters defaults = defaultIndicatorParameters(*type, symbol);
    study.parameters.assign(static_cast<std::size_t>(indicatorParameterCount(*type)), {});
    for (std::size_t i = 0; i < study.parameters.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        study.parameters[i].text = defaults.text(number);
        study.parameters[i].value = defaults.value(number);
        study.parameters[i].isText = number == 1;
    }
}

IndicatorParameters parametersOf(const ChartStudy& study) {
    IndicatorParameters parameters;
    const std::size_t count = std::min<std::size_t>(study.parameters.size(), IndicatorParameters::kMaxNumber);
    for (std::size_t i = 0; i < count; ++i) {
        parameters.setText(static_cast<int>(i) + 1, study.parameters[i].text);
        parameters.setValue(static_cast<int>(i) + 1, study.parameters[i].value);
    }
    return parameters;
}

// The study reads the chart's series where they lie (the chart keeps empty records as NaN, the
// library's empty value). Only a source that is one of the study's own outputs is copied first,
// since the study is about to write over it.
void computeInto(const ChartStudy& study, const ZentorChartX& chart, std::span<std::vector<double>* const> outputs) {
    const std::optional<IndicatorType> type = indicatorTypeFromNumber(study.type);
    const auto records = static_cast<std::size_t>(chart.RecordCount());
    if (!type) {
        for (std::vector<double>* out : outputs) out->assign(records, kEmptyValue);
        return;
    }
    // Holds the copied sources until the computation returns. A deque growing at its end leaves
    // earlier elements in place, so views already handed out stay valid.
    std::deque<Series> copies;
    auto lookup = [&](const QString& name) -> std::optional<SeriesView> {
        const ZentorChartX::SeriesHandle handle = chart.FindSeries(name);
        if (!handle) return std::nullopt;
        SeriesView values = chart.SeriesData(handle);
        for (const std::vector<double>* out : outputs) {
            if (!values.empty() && values.data() == out->data())
                return SeriesView(copies.emplace_back(values.begin(), values.end()));
        }
        return values;
    };
    computeIndicatorInto(*type, parametersOf(study), records, lookup, outputs);
}

ChartStudyEngine::Outputs compute(const ChartStudy& study, const ZentorChartX& chart) {
    ChartStudyEngine::Outputs outputs;
    const std::optional<IndicatorType> type = indicatorTypeFromNumber(study.type);
    if (!type) return outputs;
    for (const QString& suffix : indicatorOutputSuffixes(*type)) outputs.emplace_back(suffix, Series());
    // The pointers are taken only once outputs has its final size, since adding another element
    // could move the series they point to.
    std::vector<std::vector<double>*> into;
    for (auto& output : outputs) into.push_back(&output.second);
    computeInto(study, chart, into);
    return outputs;
}

std::vector<QString> outputSuffixes(const ChartStudy& study) {
    const std::optional<IndicatorType> type = indicatorTypeFromNumber(study.type);
    // An unlisted type still reports one entry here, although compute returns no outputs for it.
    return type ? indicatorOutputSuffixes(*type) : std::vector<QString>{QString()};
}

}  // namespace

ChartStudyEngine indicatorStudyEngine() { return {fillDefaults, compute, outputSuffixes, computeInto}; }

}  // namespace zentor::chart
