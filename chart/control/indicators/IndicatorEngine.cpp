#include "chart/control/indicators/IndicatorEngine.h"

#include "chart/control/indicators/IndicatorStudy.h"

#include <algorithm>
#include <deque>

namespace zentor::chart {

namespace {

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

ChartStudyEngine::Outputs compute(const ChartStudy& study, const ZentorChartX& chart) {
    const std::optional<IndicatorType> type = indicatorTypeFromNumber(study.type);
    if (!type) return {};
    IndicatorParameters parameters;
    const std::size_t count = std::min<std::size_t>(study.parameters.size(), IndicatorParameters::kMaxNumber);
    for (std::size_t i = 0; i < count; ++i) {
        parameters.setText(static_cast<int>(i) + 1, study.parameters[i].text);
        parameters.setValue(static_cast<int>(i) + 1, study.parameters[i].value);
    }
    const int records = chart.RecordCount();
    std::deque<Series> fetched;  // keeps the views valid while the study runs
    auto lookup = [&](const QString& name) -> std::optional<SeriesView> {
        if (!chart.HasSeries(name)) return std::nullopt;
        Series& values = fetched.emplace_back(static_cast<std::size_t>(records));
        for (int record = 1; record <= records; ++record) {
            const double v = chart.GetValue(name, record);
            values[static_cast<std::size_t>(record - 1)] = v == ZentorChartX::NoValue ? kEmptyValue : v;
        }
        return SeriesView(values);
    };
    ChartStudyEngine::Outputs outputs;
    for (IndicatorOutput& output :
         computeIndicator(*type, parameters, static_cast<std::size_t>(records), lookup))
        outputs.emplace_back(output.suffix, std::move(output.values));
    return outputs;
}

}  // namespace

ChartStudyEngine indicatorStudyEngine() { return {fillDefaults, compute}; }

}  // namespace zentor::chart
