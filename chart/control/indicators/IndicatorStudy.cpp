#include "chart/control/indicators/IndicatorStudy.h"

#include "platform/Basic.h"
#include "platform/BasicError.h"

#include <algorithm>
#include <cmath>

namespace zentor::chart {

namespace {

// What feeds a study: one series (a bare symbol meaning its close or its volume) or the bars of a
// symbol.
enum class Feed { Close, Volume, Bars };

// The companion series a study yields besides its main one.
enum class Companions { None, Bands, Directional, Signal, Stochastic };

struct StudyDescription {
    IndicatorType type;
    const char* name;
    Feed feed;
    Companions companions;
    int parameterCount;              // the text parameter 1 included
    std::array<double, 4> defaults;  // parameters 2 to 5
};

constexpr std::array<StudyDescription, 23> kStudies{{
    {IndicatorType::SimpleMovingAverage, "Simple Moving Average", Feed::Close, Companions::None, 2, {14}},
    {IndicatorType::ExponentialMovingAverage,
     "Exponential Moving Average",
     Feed::Close,
     Companions::None,
     2,
     {14}},
    {IndicatorType::TimeSeriesMovingAverage,
     "Time Series Moving Average",
     Feed::Close,
     Companions::None,
     2,
     {14}},
    {IndicatorType::WeightedMovingAverage, "Weighted Moving Average", Feed::Close, Companions::None, 2, {14}},
    {IndicatorType::ParabolicSar, "Parabolic SAR", Feed::Bars, Companions::None, 3, {0.02, 0.2}},
    {IndicatorType::DirectionalMovementSystem,
     "Directional Movement System",
     Feed::Bars,
     Companions::Directional,
     2,
     {14}},
    {IndicatorType::MacdHistogram, "MACD Histogram", Feed::Close, Companions::None, 4, {26, 12, 9}},
    {IndicatorType::BollingerBands, "Bollinger Bands", Feed::Close, Companions::Bands, 3, {20, 2}},
    {IndicatorType::CommodityChannelIndex, "Commodity Channel Index", Feed::Bars, Companions::None, 2, {20}},
    {IndicatorType::HighLowBands, "High/Low Bands", Feed::Close, Companions::Bands, 3, {14, 5}},
    {IndicatorType::Macd, "MACD", Feed::Close, Companions::Signal, 4, {26, 12, 9}},
    {IndicatorType::MomentumOscillator, "Momentum Oscillator", Feed::Close, Companions::None, 2, {14}},
    {IndicatorType::MoneyFlowIndex, "Money Flow Index", Feed::Bars, Companions::None, 2, {14}},
    {IndicatorType::OnBalanceVolume, "On Balance Volume", Feed::Bars, Companions::None, 1, {}},
    {IndicatorType::PriceRoc, "Price ROC", Feed::Close, Companions::None, 2, {12}},
    {IndicatorType::RainbowOscillator, "Rainbow Oscillator", Feed::Close, Companions::None, 3, {2, 10}},
    {IndicatorType::RelativeStrengthIndex, "Relative Strength Index", Feed::Close, Companions::None, 2, {14}},
    {IndicatorType::StochasticMomentumIndex,
     "Stochastic Momentum Index",
     Feed::Bars,
     Companions::Stochastic,
     5,
     {10, 3, 3, 10}},
    {IndicatorType::StochasticOscillator,
     "Stochastic Oscillator",
     Feed::Bars,
     Companions::Stochastic,
     4,
     {14, 3, 3}},
    {IndicatorType::UltimateOscillator, "Ultimate Oscillator", Feed::Bars, Companions::None, 4, {7, 14, 28}},
    {IndicatorType::VolumeOscillator, "Volume Oscillator", Feed::Volume, Companions::None, 3, {12, 26}},
    {IndicatorType::VolumeRoc, "Volume ROC", Feed::Volume, Companions::None, 2, {12}},
    {IndicatorType::WilliamsPercentR, "Williams %R", Feed::Bars, Companions::None, 2, {14}},
}};

const StudyDescription* findStudy(int number) {
    for (const StudyDescription& study : kStudies)
        if (static_cast<int>(study.type) == number) return &study;
    return nullptr;
}

const StudyDescription& describe(IndicatorType type) {
    const StudyDescription* study = findStudy(static_cast<int>(type));
    if (study == nullptr) throw BasicError::invalidProcedureCall();
    return *study;
}

const std::array<QString, 5> kFields{".open", ".high", ".low", ".close", ".volume"};

// "SBIN.close" stands for "SBIN" where the study wants a symbol.
QString symbolOf(const QString& text) {
    for (const QString& field : kFields)
        if (text.endsWith(field, Qt::CaseInsensitive)) return text.left(text.size() - field.size());
    return text;
}

std::vector<Series> linesOf(Bands bands) {
    return {std::move(bands.middle), std::move(bands.top), std::move(bands.bottom)};
}

void checkNumber(int number) {
    if (number < 1 || number > IndicatorParameters::kMaxNumber) throw BasicError::subscriptOutOfRange();
}

}  // namespace

std::optional<IndicatorType> indicatorTypeFromNumber(int number) {
    const StudyDescription* study = findStudy(number);
    if (study == nullptr) return std::nullopt;
    return study->type;
}

QString indicatorName(IndicatorType type) { return QString::fromLatin1(describe(type).name); }

int indicatorParameterCount(IndicatorType type) { return describe(type).parameterCount; }

std::vector<QString> indicatorOutputSuffixes(IndicatorType type) {
    switch (describe(type).companions) {
        case Companions::None:
            return {""};
        case Companions::Bands:
            return {"", " Top", " Bottom"};
        case Companions::Directional:
            return {"", " DI+", " DI-"};
        case Companions::Signal:
            return {"", " Signal"};
        case Companions::Stochastic:
            return {"", " %K", " %D"};
    }
    return {""};
}

const QString& IndicatorParameters::text(int number) const {
    checkNumber(number);
    return texts_[number - 1];
}

void IndicatorParameters::setText(int number, const QString& text) {
    checkNumber(number);
    texts_[number - 1] = text;
}

double IndicatorParameters::value(int number) const {
    checkNumber(number);
    return values_[number - 1];
}

void IndicatorParameters::setValue(int number, double value) {
    checkNumber(number);
    values_[number - 1] = value;
}

IndicatorParameters defaultIndicatorParameters(IndicatorType type, const QString& symbol) {
    const StudyDescription& study = describe(type);
    IndicatorParameters parameters;
    switch (study.feed) {
        case Feed::Close:
            parameters.setText(1, symbol + ".close");
            break;
        case Feed::Volume:
            parameters.setText(1, symbol + ".volume");
            break;
        case Feed::Bars:
            parameters.setText(1, symbol);
            break;
    }
    for (int number = 2; number <= study.parameterCount; ++number)
        parameters.setValue(number, study.defaults[number - 2]);
    return parameters;
}

std::vector<IndicatorOutput> computeIndicator(IndicatorType type, const IndicatorParameters& parameters,
                                              std::size_t recordCount, const SeriesLookup& lookup) {
    const StudyDescription& study = describe(type);
    std::vector<Series> results;

    auto find = [&](const QString& name) -> std::optional<SeriesView> {
        std::optional<SeriesView> found = lookup(name);
        if (found) found = found->first(std::min(found->size(), recordCount));
        return found;
    };
    const QString& text = parameters.text(1);
    std::optional<SeriesView> source;
    if (study.feed != Feed::Bars) {
        source = find(text);
        if (!source) source = find(text + (study.feed == Feed::Volume ? ".volume" : ".close"));
    }
    // The bars are fetched as a study needs them, so a chart without volume still shows the
    // studies of its prices.
    const QString symbol = symbolOf(text);
    std::optional<SeriesView> high, low, close, volume;
    auto has = [&](std::initializer_list<std::pair<std::optional<SeriesView>*, const char*>> fields) {
        bool all = true;
        for (auto [input, field] : fields) {
            *input = find(symbol + QLatin1String(field));
            all = all && input->has_value();
        }
        return all;
    };
    auto hlc = [&] { return has({{&high, ".high"}, {&low, ".low"}, {&close, ".close"}}); };
    // Periods are whole numbers; anything unusable leaves the study empty.
    auto periods = [&](int number) {
        const double v = parameters.value(number);
        if (!std::isfinite(v) || v < 0.5 || v > 1e7) return 0;
        return static_cast<int>(basic::roundHalfEven(v));
    };

    switch (type) {
        case IndicatorType::SimpleMovingAverage:
            if (source) results = {simpleMovingAverage(*source, periods(2))};
            break;
        case IndicatorType::ExponentialMovingAverage:
            if (source) results = {exponentialMovingAverage(*source, periods(2))};
            break;
        case IndicatorType::TimeSeriesMovingAverage:
            if (source) results = {timeSeriesMovingAverage(*source, periods(2))};
            break;
        case IndicatorType::WeightedMovingAverage:
            if (source) results = {weightedMovingAverage(*source, periods(2))};
            break;
        case IndicatorType::ParabolicSar:
            if (has({{&high, ".high"}, {&low, ".low"}}))
                results = {parabolicSar(*high, *low, parameters.value(2), parameters.value(3))};
            break;
        case IndicatorType::DirectionalMovementSystem:
            if (hlc()) {
                DirectionalMovement dms = directionalMovement(*high, *low, *close, periods(2));
                results = {std::move(dms.adx), std::move(dms.plusDi), std::move(dms.minusDi)};
            }
            break;
        case IndicatorType::MacdHistogram:
            if (source) results = {macd(*source, periods(2), periods(3), periods(4)).histogram};
            break;
        case IndicatorType::BollingerBands:
            if (source) results = linesOf(bollingerBands(*source, periods(2), parameters.value(3)));
            break;
        case IndicatorType::CommodityChannelIndex:
            if (hlc()) results = {commodityChannelIndex(*high, *low, *close, periods(2))};
            break;
        case IndicatorType::HighLowBands:
            if (source) results = linesOf(highLowBands(*source, periods(2), parameters.value(3)));
            break;
        case IndicatorType::Macd:
            if (source) {
                Macd lines = macd(*source, periods(2), periods(3), periods(4));
                results = {std::move(lines.macd), std::move(lines.signal)};
            }
            break;
        case IndicatorType::MomentumOscillator:
            if (source) results = {momentum(*source, periods(2))};
            break;
        case IndicatorType::MoneyFlowIndex:
            if (hlc() && has({{&volume, ".volume"}}))
                results = {moneyFlowIndex(*high, *low, *close, *volume, periods(2))};
            break;
        case IndicatorType::OnBalanceVolume:
            if (has({{&close, ".close"}, {&volume, ".volume"}})) results = {onBalanceVolume(*close, *volume)};
            break;
        case IndicatorType::PriceRoc:
        case IndicatorType::VolumeRoc:
            if (source) results = {rateOfChange(*source, periods(2))};
            break;
        case IndicatorType::RainbowOscillator:
            if (source) results = {rainbowOscillator(*source, periods(2), periods(3))};
            break;
        case IndicatorType::RelativeStrengthIndex:
            if (source) results = {relativeStrengthIndex(*source, periods(2))};
            break;
        case IndicatorType::StochasticMomentumIndex:
            if (hlc()) {
                Stochastic lines = stochasticMomentumIndex(*high, *low, *close, periods(2), periods(3),
                                                           periods(4), periods(5));
                results = {lines.k, std::move(lines.k), std::move(lines.d)};
            }
            break;
        case IndicatorType::StochasticOscillator:
            if (hlc()) {
                Stochastic lines =
                    stochasticOscillator(*high, *low, *close, periods(2), periods(3), periods(4));
                results = {lines.k, std::move(lines.k), std::move(lines.d)};
            }
            break;
        case IndicatorType::UltimateOscillator:
            if (hlc())
                results = {ultimateOscillator(*high, *low, *close, periods(2), periods(3), periods(4))};
            break;
        case IndicatorType::VolumeOscillator:
            if (source) results = {volumeOscillator(*source, periods(2), periods(3))};
            break;
        case IndicatorType::WilliamsPercentR:
            if (hlc()) results = {williamsPercentR(*high, *low, *close, periods(2))};
            break;
    }

    const std::vector<QString> suffixes = indicatorOutputSuffixes(type);
    results.resize(suffixes.size());
    std::vector<IndicatorOutput> outputs;
    outputs.reserve(suffixes.size());
    for (std::size_t i = 0; i < suffixes.size(); ++i) {
        results[i].resize(recordCount, kEmptyValue);
        outputs.push_back({suffixes[i], std::move(results[i])});
    }
    return outputs;
}

}  // namespace zentor::chart
