/*
 * Describes each supported study in one table and computes any of them from series found by name.
 * The table decides the parameter count, the defaults, the kind of input and the number of
 * outputs, so the query functions and the computation share one source of facts.
 * computeIndicatorInto finds the inputs through the caller's lookup, sizes the outputs, and lets a
 * switch hand both to the matching numeric routine. A missing input is not an error: the outputs
 * are filled with the empty value. computeIndicator is the same computation with outputs it
 * allocates itself.
 */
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

// One row of the study table. parameterCount can be at most 5, because defaults has room for
// parameters 2 to 5 only.
struct StudyDescription {
    IndicatorType type;
    const char* name;
    Feed feed;
    Companions companions;
    int parameterCount;              // the text parameter 1 included
    // A shorter initializer leaves the remaining entries at 0: {14} sets parameter 2, and
    // parameterCount keeps the zeros from being handed out as defaults.
    std::array<double, 4> defaults;  // parameters 2 to 5
};

// Rows are found by their type, not by position, so their order is free. A new study needs a row
// here and a case in the switch of computeIndicatorInto.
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

// Takes a plain number so that unchecked input can be tested without first casting it to the enum.
// Returns null when no row matches; the pointer otherwise refers to the static table and stays
// valid.
const StudyDescription* findStudy(int number) {
    for (const StudyDescription& study : kStudies)
        if (static_cast<int>(study.type) == number) return &study;
    return nullptr;
}

// For callers that already hold an IndicatorType: a value without a row raises an invalid
// procedure call instead of returning null. Numbers from outside go through
// indicatorTypeFromNumber first.
const StudyDescription& describe(IndicatorType type) {
    const StudyDescription* study = findStudy(static_cast<int>(type));
    if (study == nullptr) throw BasicError::invalidProcedureCall();
    return *study;
}

const std::array<QString, 5> kFields{".open", ".high", ".low", ".close", ".volume"};

// "SBIN.close" stands for "SBIN" where the study wants a symbol.
QString symbolOf(const QString& text) {
    // The match ignores case and removes one field at most: "SBIN.VOLUME" gives "SBIN", and
    // "A.close.open" gives "A.close". Text without a known field is returned unchanged.
    for (const QString& field : kFields)
        if (text.endsWith(field, Qt::CaseInsensitive)) return text.left(text.size() - field.size());
    return text;
}

// Parameters are numbered from 1, while the arrays behind them start at 0. Each accessor calls
// this before subtracting 1, so number 0 raises subscript out of range rather than reading before
// the array.
void checkNumber(int number) {
    if (number < 1 || number > IndicatorParameters::kMaxNumber) throw BasicError::subscriptOutOfRange();
}

}  // namespace

// The way to validate a study number: an unlisted one gives nullopt, where describe would throw.
std::optional<IndicatorType> indicatorTypeFromNumber(int number) {
    const StudyDescription* study = findStudy(number);
    if (study == nullptr) return std::nullopt;
    return study->type;
}

QString indicatorName(IndicatorType type) { return QString::fromLatin1(describe(type).name); }

int indicatorParameterCount(IndicatorType type) { return describe(type).parameterCount; }

namespace {
// Must agree with the length of the list indicatorOutputSuffixes returns for the same companions,
// since computeIndicatorInto uses this count to tell a study's own outputs from surplus ones.
std::size_t outputCount(Companions companions) {
    switch (companions) {
        case Companions::None:
            return 1;
        case Companions::Signal:
            return 2;
        case Companions::Bands:
        case Companions::Directional:
        case Companions::Stochastic:
            return 3;
    }
    return 1;
}
}  // namespace

// The position in this list is the output's index in computeIndicatorInto: for Bollinger bands, "
// Top" is out(1) and " Bottom" is out(2). Reordering the names alone would label the wrong series.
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

// Parameter 1 names the input according to the feed. For SBIN, a MACD gets "SBIN.close", a volume
// ROC gets "SBIN.volume", and a Parabolic SAR gets plain "SBIN" because it looks up several fields
// itself.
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
    // Parameter 2 is defaults[0], hence the shift by 2. The stochastic momentum index, with a
    // count of 5, sets 10, 3, 3 and 10; on balance volume, with a count of 1, skips the loop.
    for (int number = 2; number <= study.parameterCount; ++number)
        parameters.setValue(number, study.defaults[number - 2]);
    return parameters;
}

// The views returned by lookup must not share storage with outputs, because outputs are resized
// and written while the inputs are still being read. outputs may hold fewer or more series than
// the study yields.
void computeIndicatorInto(IndicatorType type, const IndicatorParameters& parameters, std::size_t recordCount,
                          const SeriesLookup& lookup, std::span<Series* const> outputs) {
    const StudyDescription& study = describe(type);
    auto find = [&](const QString& name) -> std::optional<SeriesView> {
        std::optional<SeriesView> found = lookup(name);
        // Cuts a series longer than recordCount down to its first records. A shorter one keeps its
        // own length, and a series that was not found stays nullopt.
        if (found) found = found->first(std::min(found->size(), recordCount));
        return found;
    };
    const QString& text = parameters.text(1);
    std::optional<SeriesView> source;
    if (study.feed != Feed::Bars) {
        // The exact name is tried first, so parameter 1 can name any series, including another
        // study's output. Only if that fails is the text taken as a bare symbol: "SBIN" then
        // becomes "SBIN.close", or "SBIN.volume" for a volume study.
        source = find(text);
        if (!source) source = find(text + (study.feed == Feed::Volume ? ".volume" : ".close"));
    }
    // The bars are fetched as a study needs them, so a chart without volume still shows the
    // studies of its prices.
    const QString symbol = symbolOf(text);
    std::optional<SeriesView> high, low, close, volume;
    // Fills the given views from the symbol's fields and reports whether all were found. The
    // pointers refer to the locals above, which the switch dereferences only after a true result.
    auto has = [&](std::initializer_list<std::pair<std::optional<SeriesView>*, const char*>> fields) {
        bool all = true;
        for (auto [input, field] : fields) {
            *input = find(symbol + QLatin1String(field));
            // The lookup has already run by this point, so a missing field does not stop the later
            // ones from being looked up.
            all = all && input->has_value();
        }
        return all;
    };
    auto hlc = [&] { return has({{&high, ".high"}, {&low, ".low"}, {&close, ".close"}}); };
    // Periods are whole numbers; anything unusable leaves the study empty.
    auto periods = [&](int number) {
        // Returns 0 for NaN, infinities, values under 0.5 and values over 1e7; the upper limit
        // also keeps the cast within int. Halves go to the even neighbour, so 14.5 gives 14 and
        // 15.5 gives 16.
        const double v = parameters.value(number);
        if (!std::isfinite(v) || v < 0.5 || v > 1e7) return 0;
        return static_cast<int>(basic::roundHalfEven(v));
    };

    // Every output holds one value per record, reusing the storage it had; the study writes each
    // of them whole (what it leaves out stays empty).
    // An output is sized when the study is about to write it, after its inputs were found: finding
    // an input may compute another study first. A caller that wants fewer series than the study
    // yields gets the others computed aside.
    const std::size_t suffixCount = outputCount(study.companions);
    // Three places are enough because no study yields more than three series. With a single
    // output, Bollinger bands write their top and bottom here and the results are dropped on
    // return.
    std::array<Series, 3> aside;
    // Can be called again for the same index: resizing to the size it already has keeps the values
    // and the storage, so earlier spans stay valid.
    auto out = [&](std::size_t i) -> SeriesOut {
        Series& o = i < outputs.size() ? *outputs[i] : aside[i];
        o.resize(recordCount);
        return SeriesOut(o);
    };
    // Each case sets this to whether its inputs were found. A type without a case would leave it
    // true and its outputs unwritten.
    bool computed = true;

    switch (type) {
        case IndicatorType::SimpleMovingAverage:
            if ((computed = source.has_value())) simpleMovingAverage(*source, periods(2), out(0));
            break;
        case IndicatorType::ExponentialMovingAverage:
            if ((computed = source.has_value())) exponentialMovingAverage(*source, periods(2), out(0));
            break;
        case IndicatorType::TimeSeriesMovingAverage:
            if ((computed = source.has_value())) timeSeriesMovingAverage(*source, periods(2), out(0));
            break;
        case IndicatorType::WeightedMovingAverage:
            if ((computed = source.has_value())) weightedMovingAverage(*source, periods(2), out(0));
            break;
        case IndicatorType::ParabolicSar:
            // The two values are passed as they are, not through periods, which would turn the
            // default 0.02 into 0. The second parameter of the Bollinger and high/low bands is
            // passed the same way.
            if ((computed = has({{&high, ".high"}, {&low, ".low"}})))
                parabolicSar(*high, *low, parameters.value(2), parameters.value(3), out(0));
            break;
        case IndicatorType::DirectionalMovementSystem:
            if ((computed = hlc())) directionalMovement(*high, *low, *close, periods(2), out(0), out(1), out(2));
            break;
        case IndicatorType::MacdHistogram:
            // The histogram is the third result of macd but this study's main output, so it goes
            // to out(0), with empty spans in place of the other two. The Macd case does the
            // reverse.
            if ((computed = source.has_value()))
                macd(*source, periods(2), periods(3), periods(4), SeriesOut(), SeriesOut(), out(0));
            break;
        case IndicatorType::BollingerBands:
            if ((computed = source.has_value()))
                bollingerBands(*source, periods(2), parameters.value(3), out(0), out(1), out(2));
            break;
        case IndicatorType::CommodityChannelIndex:
            if ((computed = hlc())) commodityChannelIndex(*high, *low, *close, periods(2), out(0));
            break;
        case IndicatorType::HighLowBands:
            if ((computed = source.has_value()))
                highLowBands(*source, periods(2), parameters.value(3), out(0), out(1), out(2));
            break;
        case IndicatorType::Macd:
            if ((computed = source.has_value()))
                macd(*source, periods(2), periods(3), periods(4), out(0), out(1), SeriesOut());
            break;
        case IndicatorType::MomentumOscillator:
            if ((computed = source.has_value())) momentum(*source, periods(2), out(0));
            break;
        case IndicatorType::MoneyFlowIndex:
            // Volume is looked up only when high, low and close were all found.
            if ((computed = hlc() && has({{&volume, ".volume"}})))
                moneyFlowIndex(*high, *low, *close, *volume, periods(2), out(0));
            break;
        case IndicatorType::OnBalanceVolume:
            // Asks for close and volume alone, so the study works on a symbol that has no high or
            // low.
            if ((computed = has({{&close, ".close"}, {&volume, ".volume"}}))) onBalanceVolume(*close, *volume, out(0));
            break;
        case IndicatorType::PriceRoc:
        case IndicatorType::VolumeRoc:
            if ((computed = source.has_value())) rateOfChange(*source, periods(2), out(0));
            break;
        case IndicatorType::RainbowOscillator:
            if ((computed = source.has_value())) rainbowOscillator(*source, periods(2), periods(3), out(0));
            break;
        case IndicatorType::RelativeStrengthIndex:
            if ((computed = source.has_value())) relativeStrengthIndex(*source, periods(2), out(0));
            break;
        case IndicatorType::StochasticMomentumIndex:
            // Writes only %K and %D, as out(1) and out(2); the main series is filled after the
            // switch. The same holds for the stochastic oscillator.
            if ((computed = hlc()))
                stochasticMomentumIndex(*high, *low, *close, periods(2), periods(3), periods(4), periods(5), out(1),
                                        out(2));
            break;
        case IndicatorType::StochasticOscillator:
            if ((computed = hlc()))
                stochasticOscillator(*high, *low, *close, periods(2), periods(3), periods(4), out(1), out(2));
            break;
        case IndicatorType::UltimateOscillator:
            if ((computed = hlc()))
                ultimateOscillator(*high, *low, *close, periods(2), periods(3), periods(4), out(0));
            break;
        case IndicatorType::VolumeOscillator:
            if ((computed = source.has_value())) volumeOscillator(*source, periods(2), periods(3), out(0));
            break;
        case IndicatorType::WilliamsPercentR:
            if ((computed = hlc())) williamsPercentR(*high, *low, *close, periods(2), out(0));
            break;
    }
    if (!computed) {
        // Covers the whole of outputs, surplus ones included, so nothing from an earlier
        // computation remains when an input is missing.
        for (Series* o : outputs) o->assign(recordCount, kEmptyValue);
        return;
    }
    // Both stochastic studies repeat %K as their main series.
    if (type == IndicatorType::StochasticMomentumIndex || type == IndicatorType::StochasticOscillator) {
        // out(1) was written in the switch and is fetched again unchanged, from aside if the
        // caller wanted only the main series. Both spans have recordCount values, so the copy
        // fits.
        const SeriesOut main = out(0), k = out(1);
        std::copy(k.begin(), k.end(), main.begin());
    }
    // Outputs beyond the study's own are empty.
    for (std::size_t i = suffixCount; i < outputs.size(); ++i) outputs[i]->assign(recordCount, kEmptyValue);
}

std::vector<IndicatorOutput> computeIndicator(IndicatorType type, const IndicatorParameters& parameters,
                                              std::size_t recordCount, const SeriesLookup& lookup) {
    const std::vector<QString> suffixes = indicatorOutputSuffixes(type);
    std::vector<IndicatorOutput> outputs;
    outputs.reserve(suffixes.size());
    for (const QString& suffix : suffixes) outputs.push_back({suffix, Series()});
    // Collected after outputs is complete, so the pointers stay valid. There is one per suffix, in
    // suffix order, which puts each computed series beside its own name.
    std::vector<Series*> into;
    for (IndicatorOutput& output : outputs) into.push_back(&output.values);
    computeIndicatorInto(type, parameters, recordCount, lookup, into);
    return outputs;
}

}  // namespace zentor::chart
