#pragma once

// The studies as the chart control adds them by type number (`AddIndicatorSeries`): their type
// numbers, names, parameters by number and the series each one yields.
//
// Parameter 1 is the study's text parameter: for the studies of one series the name of that
// series ("SBIN.close"; a bare symbol means its close, or its volume for the volume studies), for
// the studies of the bars the symbol whose ".high", ".low", ".close" and ".volume" series feed it
// (a series name such as "SBIN.close" stands for its symbol). Parameters 2 and on are numbers;
// periods are rounded half to even to whole numbers.
//
// A study yields its main series under its key and its companion series under the key followed by
// a suffix: " Top" and " Bottom" (bands), " DI+" and " DI-" (directional movement), " Signal"
// (MACD), " %K" and " %D" (both stochastic studies, whose main series repeats %K).

#include "chart/control/indicators/Indicators.h"

#include <QString>
#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace zentor::chart {

// The type numbers are stored in the shipped `Indicator` table, so they never change.
enum class IndicatorType : int {
    SimpleMovingAverage = 0,
    ExponentialMovingAverage = 1,
    TimeSeriesMovingAverage = 2,
    WeightedMovingAverage = 7,
    ParabolicSar = 17,
    DirectionalMovementSystem = 21,
    MacdHistogram = 62,
    BollingerBands = 101,
    CommodityChannelIndex = 102,
    HighLowBands = 103,
    Macd = 104,
    MomentumOscillator = 105,
    MoneyFlowIndex = 106,
    OnBalanceVolume = 107,
    PriceRoc = 108,
    RainbowOscillator = 109,
    RelativeStrengthIndex = 110,
    StochasticMomentumIndex = 111,
    StochasticOscillator = 112,
    UltimateOscillator = 113,
    VolumeOscillator = 114,
    VolumeRoc = 115,
    WilliamsPercentR = 116,
};

// The type of a type number; nothing for a number that names no study.
std::optional<IndicatorType> indicatorTypeFromNumber(int number);

// The study's name as the indicator lists and the colour file spell it ("Simple Moving Average",
// "Directional Movement System", "Williams %R", ...).
QString indicatorName(IndicatorType type);

// How many parameters the study takes, the text parameter 1 included.
int indicatorParameterCount(IndicatorType type);

// The suffixes of the series the study yields, the main series ("") first.
std::vector<QString> indicatorOutputSuffixes(IndicatorType type);

// A study's parameters by number, 1 to kMaxNumber; each number holds a text and a value.
class IndicatorParameters {
public:
    static constexpr int kMaxNumber = 8;

    // Numbers outside 1..kMaxNumber raise the subscript-out-of-range error.
    const QString& text(int number) const;
    void setText(int number, const QString& text);
    double value(int number) const;
    void setValue(int number, double value);

private:
    std::array<QString, kMaxNumber> texts_;
    std::array<double, kMaxNumber> values_{};
};

// The parameters a study starts with on a chart of `symbol`: parameter 1 names the close (the
// volume for the volume studies) or the symbol, the numbers are the usual ones (14 periods for the
// averages, 20 and 2 for Bollinger Bands, 26, 12 and 9 for MACD, 0.02 and 0.2 for the SAR, ...).
IndicatorParameters defaultIndicatorParameters(IndicatorType type, const QString& symbol);

struct IndicatorOutput {
    QString suffix;  // appended to the study's key
    Series values;   // one value per record, kEmptyValue where the study has none
};

// Finds a chart series by name (the chart matches names without regard to case); nothing when
// the chart has no such series.
using SeriesLookup = std::function<std::optional<SeriesView>(const QString& name)>;

// Computes the study over `recordCount` records and returns its series in the order of
// indicatorOutputSuffixes. Source series shorter than `recordCount` leave the later records empty;
// a missing source or an unusable parameter (a period below 1) leaves every record empty.
std::vector<IndicatorOutput> computeIndicator(IndicatorType type, const IndicatorParameters& parameters,
                                              std::size_t recordCount, const SeriesLookup& lookup);

// The same into the caller's series, one per suffix in that order (a chart's study series, kept
// between computations): each is resized to `recordCount` and written whole, so storage already
// sized is reused and nothing is allocated. Further outputs are left empty.
void computeIndicatorInto(IndicatorType type, const IndicatorParameters& parameters, std::size_t recordCount,
                          const SeriesLookup& lookup, std::span<Series* const> outputs);

}  // namespace zentor::chart
