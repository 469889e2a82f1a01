#include "chart/control/indicators/Indicators.h"

#include <algorithm>
#include <cstddef>
#include <deque>

namespace zentor::chart {

namespace {

// Empty records inside a series (a record appended to some series only) empty the results of
// every window that holds them; the recursive averages skip them and carry on from their last
// value, so one gap does not wipe out the rest of the chart.

std::size_t firstValue(SeriesView values) {
    std::size_t i = 0;
    while (i < values.size() && isEmptyValue(values[i])) ++i;
    return i;
}

std::size_t commonLength(std::initializer_list<SeriesView> inputs) {
    std::size_t length = std::numeric_limits<std::size_t>::max();
    for (SeriesView input : inputs) length = std::min(length, input.size());
    return length;
}

Series emptySeries(std::size_t count) { return Series(count, kEmptyValue); }

// The sum of the last `periods` values at every record from the first full window on. The running
// sum is rebuilt from the window once every `periods` records, so rounding drift on a long chart
// stays that of one window at O(1) amortised cost.
Series rollingSum(SeriesView values, int periods) {
    Series out = emptySeries(values.size());
    if (periods < 1) return out;
    const auto p = static_cast<std::size_t>(periods);
    const std::size_t start = firstValue(values);
    if (values.size() - start < p) return out;

    double sum = 0;
    std::size_t gaps = 0;
    auto add = [&](double x, int sign) {
        if (isEmptyValue(x))
            gaps = sign > 0 ? gaps + 1 : gaps - 1;
        else
            sum += sign * x;
    };
    for (std::size_t i = start; i < start + p; ++i) add(values[i], 1);
    std::size_t sinceRebuild = 0;
    for (std::size_t i = start + p - 1; i < values.size(); ++i) {
        if (i >= start + p) {
            if (++sinceRebuild == p) {
                sinceRebuild = 0;
                sum = 0;
                gaps = 0;
                for (std::size_t j = i + 1 - p; j <= i; ++j) add(values[j], 1);
            } else {
                add(values[i], 1);
                add(values[i - p], -1);
            }
        }
        out[i] = gaps == 0 ? sum : kEmptyValue;
    }
    return out;
}

// The plain sum and the weighted sum (weights 1 to `periods`, the newest the heaviest) of the last
// `periods` values. Sliding the window by one lowers every weight by one, so the weighted sum
// loses the old plain sum and gains `periods` times the newest value. Rebuilt like rollingSum.
struct WeightedSums {
    Series plain;
    Series weighted;
};

WeightedSums rollingWeightedSums(SeriesView values, int periods) {
    WeightedSums out{emptySeries(values.size()), emptySeries(values.size())};
    if (periods < 1) return out;
    const auto p = static_cast<std::size_t>(periods);
    const std::size_t start = firstValue(values);
    if (values.size() - start < p) return out;

    auto valueAt = [&](std::size_t j) { return isEmptyValue(values[j]) ? 0.0 : values[j]; };
    double sum = 0;
    double weighted = 0;
    std::size_t gaps = 0;
    auto rebuild = [&](std::size_t last) {
        sum = 0;
        weighted = 0;
        gaps = 0;
        for (std::size_t k = 0; k < p; ++k) {
            const std::size_t j = last + 1 - p + k;
            if (isEmptyValue(values[j])) ++gaps;
            sum += valueAt(j);
            weighted += static_cast<double>(k + 1) * valueAt(j);
        }
    };
    rebuild(start + p - 1);
    std::size_t sinceRebuild = 0;
    for (std::size_t i = start + p - 1; i < values.size(); ++i) {
        if (i >= start + p) {
            if (++sinceRebuild == p) {
                sinceRebuild = 0;
                rebuild(i);
            } else {
                weighted += static_cast<double>(p) * valueAt(i) - sum;
                sum += valueAt(i) - valueAt(i - p);
                if (isEmptyValue(values[i])) ++gaps;
                if (isEmptyValue(values[i - p])) --gaps;
            }
        }
        if (gaps == 0) {
            out.plain[i] = sum;
            out.weighted[i] = weighted;
        }
    }
    return out;
}

// The highest (or lowest) of the last `periods` values, by a monotonic queue of record indexes.
template <typename KeepsBefore>
Series rollingExtreme(SeriesView values, int periods, KeepsBefore keepsBefore) {
    Series out = emptySeries(values.size());
    if (periods < 1) return out;
    const auto p = static_cast<std::size_t>(periods);
    const std::size_t start = firstValue(values);
    std::deque<std::size_t> window;
    std::size_t lastGap = start;  // no gap seen yet; only compared once i - start >= p - 1
    bool sawGap = false;
    for (std::size_t i = start; i < values.size(); ++i) {
        if (isEmptyValue(values[i])) {
            sawGap = true;
            lastGap = i;
        } else {
            while (!window.empty() && !keepsBefore(values[window.back()], values[i])) window.pop_back();
            window.push_back(i);
        }
        while (!window.empty() && window.front() + p <= i) window.pop_front();
        const bool full = i + 1 >= start + p;
        const bool gapInWindow = sawGap && lastGap + p > i;
        if (full && !gapInWindow && !window.empty()) out[i] = values[window.front()];
    }
    return out;
}

Series rollingMax(SeriesView values, int periods) {
    return rollingExtreme(values, periods, [](double kept, double next) { return kept > next; });
}

Series rollingMin(SeriesView values, int periods) {
    return rollingExtreme(values, periods, [](double kept, double next) { return kept < next; });
}

// An exponential-type average: seeded with the simple average of the first `periods` values, then
// moved by `factor` of the distance to each new value. Empty records stay empty and are skipped.
Series recursiveAverage(SeriesView values, int periods, double factor) {
    Series out = emptySeries(values.size());
    if (periods < 1) return out;
    int seen = 0;
    double average = 0;
    for (std::size_t i = firstValue(values); i < values.size(); ++i) {
        const double x = values[i];
        if (isEmptyValue(x)) continue;
        if (seen < periods) {
            average += x;
            if (++seen < periods) continue;
            average /= periods;
        } else {
            average += factor * (x - average);
        }
        out[i] = average;
    }
    return out;
}

// Wilder's smoothing: an exponential-type average with factor 1 / periods.
Series wilderAverage(SeriesView values, int periods) {
    return recursiveAverage(values, periods, periods < 1 ? 0.0 : 1.0 / periods);
}

// Applies `f` to the records of several series of one length.
template <typename F>
Series combine(std::size_t count, F f) {
    Series out(count);
    for (std::size_t i = 0; i < count; ++i) out[i] = f(i);
    return out;
}

// The value at the previous record, empty at record 0.
double previous(SeriesView values, std::size_t i) { return i == 0 ? kEmptyValue : values[i - 1]; }

// The ends of the true range: the prior close stretches the record's range when it lies outside.
double trueHigh(double high, double priorClose) {
    return isEmptyValue(priorClose) ? kEmptyValue : std::max(high, priorClose);
}
double trueLow(double low, double priorClose) {
    return isEmptyValue(priorClose) ? kEmptyValue : std::min(low, priorClose);
}

// The true range of every record from the second on.
Series trueRanges(SeriesView high, SeriesView low, SeriesView close, std::size_t count) {
    return combine(count, [&](std::size_t i) {
        return trueHigh(high[i], previous(close, i)) - trueLow(low[i], previous(close, i));
    });
}

double ratioOrNeutral(double numerator, double denominator, double neutral) {
    if (isEmptyValue(numerator) || isEmptyValue(denominator)) return kEmptyValue;
    return denominator == 0 ? neutral : numerator / denominator;
}

}  // namespace

Series simpleMovingAverage(SeriesView values, int periods) {
    Series sums = rollingSum(values, periods);
    for (double& v : sums) v /= periods;
    return sums;
}

Series exponentialMovingAverage(SeriesView values, int periods) {
    return recursiveAverage(values, periods, 2.0 / (periods + 1.0));
}

Series weightedMovingAverage(SeriesView values, int periods) {
    WeightedSums sums = rollingWeightedSums(values, periods);
    const double totalWeight = periods * (periods + 1.0) / 2.0;
    for (double& v : sums.weighted) v /= totalWeight;
    return std::move(sums.weighted);
}

Series timeSeriesMovingAverage(SeriesView values, int periods) {
    WeightedSums sums = rollingWeightedSums(values, periods);
    if (periods == 1) return std::move(sums.plain);
    // Least squares over x = 1..n: slope b = (n Sxy - Sx Sy) / (n Sxx - Sx^2), where the
    // denominator reduces to n^2 (n + 1)(n - 1) / 12; the line's value at x = n is
    // (Sy - b Sx) / n + b n.
    const double n = periods;
    const double sx = n * (n + 1) / 2;
    const double denominator = n * n * (n + 1) * (n - 1) / 12;
    return combine(values.size(), [&](std::size_t i) {
        const double sy = sums.plain[i];
        const double slope = (n * sums.weighted[i] - sx * sy) / denominator;
        return (sy - slope * sx) / n + slope * n;
    });
}

Bands bollingerBands(SeriesView values, int periods, double standardDeviations) {
    Bands out{simpleMovingAverage(values, periods), emptySeries(values.size()), emptySeries(values.size())};
    if (periods < 1) return out;
    // Sums of squares are taken about the first value, not about 0, so prices far from 0 lose no
    // digits to cancellation.
    const std::size_t start = firstValue(values);
    const double origin = start < values.size() ? values[start] : 0.0;
    Series shifted = combine(values.size(), [&](std::size_t i) { return values[i] - origin; });
    Series squares = combine(values.size(), [&](std::size_t i) { return shifted[i] * shifted[i]; });
    const Series sum = rollingSum(shifted, periods);
    const Series sumOfSquares = rollingSum(squares, periods);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (isEmptyValue(out.middle[i])) continue;
        const double mean = sum[i] / periods;
        const double deviation = std::sqrt(std::max(0.0, sumOfSquares[i] / periods - mean * mean));
        out.top[i] = out.middle[i] + standardDeviations * deviation;
        out.bottom[i] = out.middle[i] - standardDeviations * deviation;
    }
    return out;
}

Bands highLowBands(SeriesView values, int periods, double shiftPercent) {
    if (periods < 1)
        return {emptySeries(values.size()), emptySeries(values.size()), emptySeries(values.size())};
    // The triangular average is a simple average of a simple average, the two lengths adding up
    // to periods + 1.
    const int first = periods % 2 == 1 ? (periods + 1) / 2 : periods / 2;
    const int second = periods + 1 - first;
    Bands out;
    out.middle = simpleMovingAverage(simpleMovingAverage(values, first), second);
    out.top = combine(values.size(), [&](std::size_t i) { return out.middle[i] * (1 + shiftPercent / 100); });
    out.bottom =
        combine(values.size(), [&](std::size_t i) { return out.middle[i] * (1 - shiftPercent / 100); });
    return out;
}

DirectionalMovement directionalMovement(SeriesView high, SeriesView low, SeriesView close, int periods) {
    const std::size_t count = commonLength({high, low, close});
    // True range and directional movement exist from the second record on.
    const Series trueRange = trueRanges(high, low, close, count);
    Series plusDm(count, kEmptyValue);
    Series minusDm(count, kEmptyValue);
    for (std::size_t i = 1; i < count; ++i) {
        const double up = high[i] - high[i - 1];
        const double down = low[i - 1] - low[i];
        if (isEmptyValue(up) || isEmptyValue(down)) continue;
        plusDm[i] = up > down && up > 0 ? up : 0.0;
        minusDm[i] = down > up && down > 0 ? down : 0.0;
    }
    // The ratio of Wilder sums equals the ratio of Wilder averages.
    const Series range = wilderAverage(trueRange, periods);
    const Series plus = wilderAverage(plusDm, periods);
    const Series minus = wilderAverage(minusDm, periods);
    DirectionalMovement out;
    out.plusDi = combine(count, [&](std::size_t i) { return 100 * ratioOrNeutral(plus[i], range[i], 0); });
    out.minusDi = combine(count, [&](std::size_t i) { return 100 * ratioOrNeutral(minus[i], range[i], 0); });
    const Series dx = combine(count, [&](std::size_t i) {
        return 100 *
               ratioOrNeutral(std::abs(out.plusDi[i] - out.minusDi[i]), out.plusDi[i] + out.minusDi[i], 0);
    });
    out.adx = wilderAverage(dx, periods);
    return out;
}

Macd macd(SeriesView values, int longPeriods, int shortPeriods, int signalPeriods) {
    const Series slow = exponentialMovingAverage(values, longPeriods);
    const Series fast = exponentialMovingAverage(values, shortPeriods);
    Macd out;
    out.macd = combine(values.size(), [&](std::size_t i) { return fast[i] - slow[i]; });
    out.signal = exponentialMovingAverage(out.macd, signalPeriods);
    out.histogram = combine(values.size(), [&](std::size_t i) { return out.macd[i] - out.signal[i]; });
    return out;
}

Stochastic stochasticOscillator(SeriesView high, SeriesView low, SeriesView close, int kPeriods, int kSlowing,
                                int dPeriods) {
    const std::size_t count = commonLength({high, low, close});
    const Series highest = rollingMax(high.first(count), kPeriods);
    const Series lowest = rollingMin(low.first(count), kPeriods);
    const Series raw = combine(count, [&](std::size_t i) {
        return 100 * ratioOrNeutral(close[i] - lowest[i], highest[i] - lowest[i], 0.5);
    });
    Stochastic out;
    out.k = simpleMovingAverage(raw, kSlowing);
    out.d = simpleMovingAverage(out.k, dPeriods);
    return out;
}

Stochastic stochasticMomentumIndex(SeriesView high, SeriesView low, SeriesView close, int kPeriods,
                                   int kSmoothing, int kDoubleSmoothing, int dPeriods) {
    const std::size_t count = commonLength({high, low, close});
    const Series highest = rollingMax(high.first(count), kPeriods);
    const Series lowest = rollingMin(low.first(count), kPeriods);
    const Series distance =
        combine(count, [&](std::size_t i) { return close[i] - (highest[i] + lowest[i]) / 2; });
    const Series range = combine(count, [&](std::size_t i) { return highest[i] - lowest[i]; });
    auto doubleSmoothed = [&](const Series& s) {
        return exponentialMovingAverage(exponentialMovingAverage(s, kSmoothing), kDoubleSmoothing);
    };
    const Series smoothDistance = doubleSmoothed(distance);
    const Series smoothRange = doubleSmoothed(range);
    Stochastic out;
    out.k = combine(
        count, [&](std::size_t i) { return 100 * ratioOrNeutral(smoothDistance[i], smoothRange[i] / 2, 0); });
    out.d = exponentialMovingAverage(out.k, dPeriods);
    return out;
}

Series commodityChannelIndex(SeriesView high, SeriesView low, SeriesView close, int periods) {
    const std::size_t count = commonLength({high, low, close});
    const Series typical = combine(count, [&](std::size_t i) { return (high[i] + low[i] + close[i]) / 3; });
    const Series average = simpleMovingAverage(typical, periods);
    Series out = emptySeries(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (isEmptyValue(average[i])) continue;
        // The mean deviation is about this record's average, so it cannot be slid along.
        double deviation = 0;
        for (std::size_t j = i + 1 - static_cast<std::size_t>(periods); j <= i; ++j)
            deviation += std::abs(typical[j] - average[i]);
        deviation /= periods;
        out[i] = ratioOrNeutral(typical[i] - average[i], 0.015 * deviation, 0);
    }
    return out;
}

Series momentum(SeriesView values, int periods) {
    const auto p = static_cast<std::size_t>(std::max(periods, 0));
    return combine(values.size(), [&](std::size_t i) {
        return periods < 1 || i < p ? kEmptyValue : values[i] - values[i - p];
    });
}

Series rateOfChange(SeriesView values, int periods) {
    const auto p = static_cast<std::size_t>(std::max(periods, 0));
    return combine(values.size(), [&](std::size_t i) {
        if (periods < 1 || i < p || values[i - p] == 0) return kEmptyValue;
        return 100 * (values[i] - values[i - p]) / values[i - p];
    });
}

Series moneyFlowIndex(SeriesView high, SeriesView low, SeriesView close, SeriesView volume, int periods) {
    const std::size_t count = commonLength({high, low, close, volume});
    const Series typical = combine(count, [&](std::size_t i) { return (high[i] + low[i] + close[i]) / 3; });
    // Money flow is signed by the move of the typical price, so it starts at the second record.
    auto flow = [&](int sign) {
        return combine(count, [&](std::size_t i) {
            const double move = typical[i] - previous(typical, i);
            const double money = typical[i] * volume[i];
            if (isEmptyValue(move) || isEmptyValue(money)) return kEmptyValue;
            return sign * move > 0 ? money : 0.0;
        });
    };
    const Series positive = rollingSum(flow(1), periods);
    const Series negative = rollingSum(flow(-1), periods);
    return combine(count, [&](std::size_t i) {
        return 100 * ratioOrNeutral(positive[i], positive[i] + negative[i], 0.5);
    });
}

Series onBalanceVolume(SeriesView close, SeriesView volume) {
    const std::size_t count = commonLength({close, volume});
    Series out = emptySeries(count);
    double balance = 0;
    double lastClose = kEmptyValue;
    for (std::size_t i = 0; i < count; ++i) {
        if (isEmptyValue(close[i]) || isEmptyValue(volume[i])) continue;
        if (close[i] > lastClose)
            balance += volume[i];
        else if (close[i] < lastClose)
            balance -= volume[i];
        lastClose = close[i];
        out[i] = balance;
    }
    return out;
}

Series parabolicSar(SeriesView high, SeriesView low, double step, double maximum) {
    const std::size_t count = commonLength({high, low});
    Series out = emptySeries(count);
    if (!(step > 0) || !std::isfinite(step)) return out;
    if (!(maximum >= step)) maximum = step;

    // Records with a high and a low, in order; empty records are passed over.
    std::size_t first = 0;
    while (first < count && (isEmptyValue(high[first]) || isEmptyValue(low[first]))) ++first;
    std::size_t second = first + 1;
    while (second < count && (isEmptyValue(high[second]) || isEmptyValue(low[second]))) ++second;
    if (second >= count) return out;

    // The first trade: long unless the second record moved further down than up. Its stop is the
    // extreme of both records on the other side, its extreme the best of both on its own side.
    const double upMove = high[second] - high[first];
    const double downMove = low[first] - low[second];
    bool isLong = !(downMove > upMove && downMove > 0);
    double sar = isLong ? std::min(low[first], low[second]) : std::max(high[first], high[second]);
    double extreme = isLong ? std::max(high[first], high[second]) : std::min(low[first], low[second]);
    double factor = step;
    out[second] = sar;
    // The stop may not enter the range of the two records before the current one.
    double priorHigh1 = high[second], priorHigh2 = high[first];
    double priorLow1 = low[second], priorLow2 = low[first];

    for (std::size_t i = second + 1; i < count; ++i) {
        if (isEmptyValue(high[i]) || isEmptyValue(low[i])) continue;
        sar += factor * (extreme - sar);
        if (isLong) {
            sar = std::min({sar, priorLow1, priorLow2});
            if (low[i] < sar) {
                // Stopped out: the new short trade's stop is the long trade's extreme.
                isLong = false;
                sar = extreme;
                extreme = low[i];
                factor = step;
            } else if (high[i] > extreme) {
                extreme = high[i];
                factor = std::min(factor + step, maximum);
            }
        } else {
            sar = std::max({sar, priorHigh1, priorHigh2});
            if (high[i] > sar) {
                isLong = true;
                sar = extreme;
                extreme = high[i];
                factor = step;
            } else if (low[i] < extreme) {
                extreme = low[i];
                factor = std::min(factor + step, maximum);
            }
        }
        out[i] = sar;
        priorHigh2 = priorHigh1;
        priorHigh1 = high[i];
        priorLow2 = priorLow1;
        priorLow1 = low[i];
    }
    return out;
}

Series rainbowOscillator(SeriesView values, int periods, int levels) {
    if (periods < 1 || levels < 1) return emptySeries(values.size());
    Series averages(values.size(), 0.0);
    Series level(values.begin(), values.end());
    for (int l = 0; l < levels; ++l) {
        level = simpleMovingAverage(level, periods);
        for (std::size_t i = 0; i < values.size(); ++i) averages[i] += level[i];
    }
    const Series highest = rollingMax(values, levels);
    const Series lowest = rollingMin(values, levels);
    return combine(values.size(), [&](std::size_t i) {
        return 100 * ratioOrNeutral(values[i] - averages[i] / levels, highest[i] - lowest[i], 0);
    });
}

Series relativeStrengthIndex(SeriesView values, int periods) {
    auto change = [&](int sign) {
        return combine(values.size(), [&](std::size_t i) {
            const double move = sign * (values[i] - previous(values, i));
            return isEmptyValue(move) ? kEmptyValue : std::max(move, 0.0);
        });
    };
    const Series gain = wilderAverage(change(1), periods);
    const Series loss = wilderAverage(change(-1), periods);
    return combine(values.size(),
                   [&](std::size_t i) { return 100 * ratioOrNeutral(gain[i], gain[i] + loss[i], 0.5); });
}

Series ultimateOscillator(SeriesView high, SeriesView low, SeriesView close, int cycle1, int cycle2,
                          int cycle3) {
    const std::size_t count = commonLength({high, low, close});
    // Buying pressure and true range measure from the true low, which needs the prior close.
    const Series pressure =
        combine(count, [&](std::size_t i) { return close[i] - trueLow(low[i], previous(close, i)); });
    const Series trueRange = trueRanges(high, low, close, count);
    auto average = [&](int cycle) {
        const Series p = rollingSum(pressure, cycle);
        const Series r = rollingSum(trueRange, cycle);
        return combine(count, [&](std::size_t i) { return ratioOrNeutral(p[i], r[i], 0.5); });
    };
    const Series a1 = average(cycle1);
    const Series a2 = average(cycle2);
    const Series a3 = average(cycle3);
    return combine(count, [&](std::size_t i) { return 100 * (4 * a1[i] + 2 * a2[i] + a3[i]) / 7; });
}

Series volumeOscillator(SeriesView volume, int shortPeriods, int longPeriods) {
    const Series fast = simpleMovingAverage(volume, shortPeriods);
    const Series slow = simpleMovingAverage(volume, longPeriods);
    return combine(volume.size(), [&](std::size_t i) { return fast[i] - slow[i]; });
}

Series williamsPercentR(SeriesView high, SeriesView low, SeriesView close, int periods) {
    const std::size_t count = commonLength({high, low, close});
    const Series highest = rollingMax(high.first(count), periods);
    const Series lowest = rollingMin(low.first(count), periods);
    return combine(count, [&](std::size_t i) {
        return -100 * ratioOrNeutral(highest[i] - close[i], highest[i] - lowest[i], 0.5);
    });
}

}  // namespace zentor::chart
