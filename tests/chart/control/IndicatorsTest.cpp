#include "chart/control/indicators/IndicatorEngine.h"
#include "chart/control/indicators/IndicatorStudy.h"
#include "chart/control/indicators/Indicators.h"

#include "platform/BasicError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>

namespace zentor::chart {
namespace {

constexpr double E = kEmptyValue;

// Same length, empty exactly where expected, values within `tolerance` elsewhere.
void expectSeries(const Series& actual, const Series& expected, double tolerance, const std::string& label) {
    ASSERT_EQ(actual.size(), expected.size()) << label;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (isEmptyValue(expected[i])) {
            EXPECT_TRUE(isEmptyValue(actual[i])) << label << " record index " << i << " holds " << actual[i];
        } else {
            EXPECT_NEAR(actual[i], expected[i], tolerance) << label << " record index " << i;
        }
    }
}

std::size_t firstFilled(const Series& s) {
    return static_cast<std::size_t>(
        std::find_if(s.begin(), s.end(), [](double v) { return !isEmptyValue(v); }) - s.begin());
}

// ---------------------------------------------------------------- published tables

// StockCharts ChartSchool, "Relative Strength Index": 14-period RSI of these closes, first value on
// the 15th close, printed to two decimals.
TEST(IndicatorsTest, RsiMatchesPublishedTable) {
    const Series closes{44.3389, 44.0902, 44.1497, 43.6124, 44.3278, 44.8264, 45.0955, 45.4245, 45.8433,
                        46.0826, 45.8931, 46.0328, 45.6140, 46.2820, 46.2820, 46.0028, 46.0328, 46.4116,
                        46.2222, 45.6439, 46.2122, 46.2521, 45.7137, 46.4515, 45.7835, 45.3548, 44.0288,
                        44.1783, 44.2181, 44.5672, 43.4205, 42.6628, 43.1314};
    Series expected(14, E);
    for (double v : {70.53, 66.32, 66.55, 69.41, 66.36, 57.97, 62.93, 63.26, 56.06, 62.38, 54.71, 50.42,
                     39.99, 41.46, 41.87, 45.46, 37.30, 33.08, 37.77})
        expected.push_back(v);
    expectSeries(relativeStrengthIndex(closes, 14), expected, 0.005, "RSI 14");
}

// StockCharts ChartSchool, "Moving Averages": 10-day simple and exponential averages (the EMA
// seeded with the first SMA), printed to two decimals.
TEST(IndicatorsTest, MovingAveragesMatchPublishedTable) {
    const Series closes{22.2734, 22.1940, 22.0847, 22.1741, 22.1840, 22.1344, 22.2337, 22.4323,
                        22.2436, 22.2933, 22.1542, 22.3926, 22.3816, 22.6109, 23.3558, 24.0519,
                        23.7530, 23.8324, 23.9516, 23.6338, 23.8225, 23.8722, 23.6537, 23.1870,
                        23.0976, 23.3260, 22.6805, 23.0976, 22.4025, 22.1725};
    Series sma(9, E);
    Series ema(9, E);
    for (double v : {22.22, 22.21, 22.23, 22.26, 22.31, 22.42, 22.61, 22.77, 22.91, 23.08, 23.21,
                     23.38, 23.53, 23.65, 23.71, 23.69, 23.61, 23.51, 23.43, 23.28, 23.13})
        sma.push_back(v);
    for (double v : {22.22, 22.21, 22.24, 22.27, 22.33, 22.52, 22.80, 22.97, 23.13, 23.28, 23.34,
                     23.43, 23.51, 23.54, 23.47, 23.40, 23.39, 23.26, 23.23, 23.08, 22.92})
        ema.push_back(v);
    expectSeries(simpleMovingAverage(closes, 10), sma, 0.005, "SMA 10");
    expectSeries(exponentialMovingAverage(closes, 10), ema, 0.005, "EMA 10");
}

// ---------------------------------------------------------------- hand-worked cases

struct HandCase {
    const char* name;
    Series actual;
    Series expected;
};

TEST(IndicatorsTest, HandWorkedCases) {
    // Bars for the directional movement worked by hand with 2 periods: true ranges 3, 2, 2, 3;
    // +DM 2, 1, 0, 2; -DM 0, 0, 1, 0. Wilder averages from record index 2, DX 100, 20, 69.23;
    // ADX first the mean of two DX values, then ((prior + DX) / 2).
    const Series h{10, 12, 13, 12, 14};
    const Series l{8, 9, 11, 10, 11};
    const Series c{9, 11, 12, 11, 13};
    const DirectionalMovement dms = directionalMovement(h, l, c, 2);

    // A parabolic SAR worked with step 0.1 and maximum 0.2: long from the start at the first low,
    // the stop held under the two prior lows at index 2, the factor capped at 0.2, a reversal at
    // index 4 to the long trade's extreme 13, which the two prior highs then keep at 13.
    const Series sarHigh{10, 11, 12, 13, 12, 9};
    const Series sarLow{9, 10, 11, 12, 10, 8};
    // The mirror: a first move down starts short at the highest high.
    const Series downHigh{13, 12, 11, 10};
    const Series downLow{12, 10, 9, 8};

    const Series stoH{3, 4, 5, 4};
    const Series stoL{1, 2, 3, 2};
    const Series stoC{2, 4, 3, 2};
    const Series flat{5, 5, 5, 5};
    const Series prices{10, 11, 10.5, 12};
    const Series flows{1, 2, 3, 4};
    const Series ramp{1, 2, 3, 4, 5};

    const HandCase cases[] = {
        {"ADX", dms.adx, {E, E, E, 60, (60 + 100 * 1.125 / 1.625) / 2}},
        {"DI+", dms.plusDi, {E, E, 60, 100 * 0.75 / 2.25, 100 * 1.375 / 2.625}},
        {"DI-", dms.minusDi, {E, E, 0, 100 * 0.5 / 2.25, 100 * 0.25 / 2.625}},
        {"SAR long first", parabolicSar(sarHigh, sarLow, 0.1, 0.2), {E, 9, 9, 9.6, 13, 13}},
        // 13 + 0.1 x (10 - 13) = 12.7 is held at the prior high 13; then 13 + 0.2 x (9 - 13) = 12.2.
        {"SAR short first", parabolicSar(downHigh, downLow, 0.1, 0.2), {E, 13, 13, 12.2}},
        {"SMA 3", simpleMovingAverage(ramp, 3), {E, E, 2, 3, 4}},
        {"EMA 3", exponentialMovingAverage(ramp, 3), {E, E, 2, 3, 4}},
        {"WMA 3", weightedMovingAverage(Series{1, 2, 3, 1}, 3), {E, E, 14.0 / 6, 11.0 / 6}},
        // A straight line is its own least-squares line; 2, 3, 1 has slope -0.5 through its mean
        // 2, so its end value is 1.5.
        {"TSMA 3", timeSeriesMovingAverage(Series{1, 2, 3, 1}, 3), {E, E, 3, 1.5}},
        {"Stochastic %K", stochasticOscillator(stoH, stoL, stoC, 3, 1, 2).k, {E, E, 50, 0}},
        {"Stochastic %D", stochasticOscillator(stoH, stoL, stoC, 3, 1, 2).d, {E, E, E, 25}},
        {"Stochastic flat", stochasticOscillator(flat, flat, flat, 2, 1, 1).k, {E, 50, 50, 50}},
        {"Williams %R", williamsPercentR(stoH, stoL, stoC, 3), {E, E, -50, -100}},
        {"Williams flat", williamsPercentR(flat, flat, flat, 2), {E, -50, -50, -50}},
        {"OBV",
         onBalanceVolume(Series{10, 11, 11, 10, 12}, Series{100, 200, 300, 400, 500}),
         {0, 200, 200, -200, 300}},
        {"Momentum", momentum(Series{10, 11, 12, 9}, 2), {E, E, 2, -2}},
        {"Price ROC", rateOfChange(Series{10, 11, 12, 9}, 2), {E, E, 20, -100 * 2.0 / 11}},
        {"ROC of 0", rateOfChange(Series{0, 1, 2}, 1), {E, E, 100}},
        // Typical price = price; flows +22, -31.5, +48.
        {"MFI", moneyFlowIndex(prices, prices, prices, flows, 2), {E, E, 100 * 22 / 53.5, 100 * 48 / 79.5}},
        {"MFI without flow", moneyFlowIndex(flat, flat, flat, flows, 2), {E, E, 50, 50}},
        // Mean deviation 2/3 about the average 2: (3 - 2) / (0.015 x 2/3) = 100.
        {"CCI", commodityChannelIndex(ramp, ramp, ramp, 3), {E, E, 100, 100, 100}},
        {"CCI flat", commodityChannelIndex(flat, flat, flat, 2), {E, 0, 0, 0}},
        {"RSI rising", relativeStrengthIndex(ramp, 2), {E, E, 100, 100, 100}},
        {"RSI flat", relativeStrengthIndex(flat, 2), {E, E, 50, 50}},
        {"Volume oscillator", volumeOscillator(ramp, 1, 2), {E, 0.5, 0.5, 0.5, 0.5}},
        // Triangular average of 3: SMA 2 of SMA 2.
        {"High/Low middle", highLowBands(ramp, 3, 10).middle, {E, E, 2, 3, 4}},
        {"High/Low top", highLowBands(ramp, 3, 10).top, {E, E, 2.2, 3.3, 4.4}},
        {"High/Low bottom", highLowBands(ramp, 3, 10).bottom, {E, E, 1.8, 2.7, 3.6}},
        // Population deviation of 1, 2, 3 is sqrt(2/3).
        {"Bollinger top",
         bollingerBands(ramp, 3, 2).top,
         {E, E, 2 + 2 * std::sqrt(2.0 / 3), 3 + 2 * std::sqrt(2.0 / 3), 4 + 2 * std::sqrt(2.0 / 3)}},
        {"Period 0", simpleMovingAverage(ramp, 0), {E, E, E, E, E}},
        {"Too few records", relativeStrengthIndex(ramp, 5), {E, E, E, E, E}},
    };
    for (const HandCase& c : cases) expectSeries(c.actual, c.expected, 1e-9, c.name);
}

// ---------------------------------------------------------------- straightforward definitions

// Bars of a random walk from a fixed seed, with ranges that sometimes gap past the prior close.
struct Bars {
    Series open, high, low, close, volume;
};

Bars randomBars(std::size_t count, double start, std::uint32_t seed) {
    std::uint32_t state = seed;
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / static_cast<double>(1u << 24);
    };
    Bars bars;
    double price = start;
    for (std::size_t i = 0; i < count; ++i) {
        const double open = price + (next() - 0.5) * 2;
        const double close = open + (next() - 0.5) * 4;
        bars.open.push_back(open);
        bars.close.push_back(close);
        bars.high.push_back(std::max(open, close) + next() * 2);
        bars.low.push_back(std::min(open, close) - next() * 2);
        bars.volume.push_back(std::floor(1000 + next() * 9000));
        price = close;
    }
    return bars;
}

// Reference versions written the plain way: every window summed afresh, Wilder's running sums in
// the form of his worksheets.
Series naiveSma(const Series& v, int p) {
    Series out(v.size(), E);
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (i + 1 < static_cast<std::size_t>(p)) continue;
        double sum = 0;
        bool gap = false;
        for (std::size_t j = i + 1 - p; j <= i; ++j) {
            gap = gap || isEmptyValue(v[j]);
            sum += v[j];
        }
        if (!gap) out[i] = sum / p;
    }
    return out;
}

Series naiveEma(const Series& v, int p) {
    Series out(v.size(), E);
    std::size_t s = firstFilled(v);
    if (s + p > v.size()) return out;
    double ema = 0;
    for (std::size_t j = s; j < s + p; ++j) ema += v[j] / p;
    out[s + p - 1] = ema;
    for (std::size_t i = s + p; i < v.size(); ++i)
        out[i] = ema = v[i] * 2 / (p + 1) + ema * (1 - 2.0 / (p + 1));
    return out;
}

Series naiveWindow(const Series& v, int p, double (*f)(const double* window, int p)) {
    Series out(v.size(), E);
    for (std::size_t i = static_cast<std::size_t>(p) - 1; i < v.size(); ++i) out[i] = f(&v[i + 1 - p], p);
    return out;
}

double windowWma(const double* w, int p) {
    double sum = 0;
    for (int k = 0; k < p; ++k) sum += (k + 1) * w[k];
    return sum / (p * (p + 1) / 2.0);
}

double windowTsma(const double* w, int p) {
    double mx = 0, my = 0;
    for (int k = 0; k < p; ++k) mx += k, my += w[k];
    mx /= p, my /= p;
    double sxy = 0, sxx = 0;
    for (int k = 0; k < p; ++k) sxy += (k - mx) * (w[k] - my), sxx += (k - mx) * (k - mx);
    return my + sxy / sxx * (p - 1 - mx);
}

double windowDeviation(const double* w, int p) {
    double mean = 0;
    for (int k = 0; k < p; ++k) mean += w[k] / p;
    double var = 0;
    for (int k = 0; k < p; ++k) var += (w[k] - mean) * (w[k] - mean) / p;
    return std::sqrt(var);
}

DirectionalMovement naiveDms(const Bars& b, int p) {
    const std::size_t n = b.close.size();
    DirectionalMovement out{Series(n, E), Series(n, E), Series(n, E)};
    double tr14 = 0, plus14 = 0, minus14 = 0, adx = 0;
    Series dx(n, E);
    for (std::size_t i = 1; i < n; ++i) {
        const double tr = std::max({b.high[i] - b.low[i], std::abs(b.high[i] - b.close[i - 1]),
                                    std::abs(b.low[i] - b.close[i - 1])});
        const double up = b.high[i] - b.high[i - 1];
        const double down = b.low[i - 1] - b.low[i];
        const double plus = up > down && up > 0 ? up : 0;
        const double minus = down > up && down > 0 ? down : 0;
        if (i <= static_cast<std::size_t>(p)) {
            tr14 += tr, plus14 += plus, minus14 += minus;
            if (i < static_cast<std::size_t>(p)) continue;
        } else {
            tr14 = tr14 - tr14 / p + tr;
            plus14 = plus14 - plus14 / p + plus;
            minus14 = minus14 - minus14 / p + minus;
        }
        out.plusDi[i] = 100 * plus14 / tr14;
        out.minusDi[i] = 100 * minus14 / tr14;
        dx[i] = 100 * std::abs(out.plusDi[i] - out.minusDi[i]) / (out.plusDi[i] + out.minusDi[i]);
        const std::size_t firstAdx = 2 * static_cast<std::size_t>(p) - 1;
        if (i == firstAdx) {
            for (std::size_t j = p; j <= i; ++j) adx += dx[j] / p;
            out.adx[i] = adx;
        } else if (i > firstAdx) {
            out.adx[i] = adx = (adx * (p - 1) + dx[i]) / p;
        }
    }
    return out;
}

double naiveHighest(const Series& v, std::size_t i, int p) {
    return *std::max_element(v.begin() + (i + 1 - p), v.begin() + i + 1);
}

double naiveLowest(const Series& v, std::size_t i, int p) {
    return *std::min_element(v.begin() + (i + 1 - p), v.begin() + i + 1);
}

TEST(IndicatorsTest, AgreesWithStraightforwardDefinitions) {
    const Bars b = randomBars(400, 500, 7);
    const std::size_t n = b.close.size();

    const DirectionalMovement dms = directionalMovement(b.high, b.low, b.close, 14);
    const DirectionalMovement refDms = naiveDms(b, 14);

    Series refUpper(n, E), refLower(n, E);
    const Series middle = naiveSma(b.close, 20);
    const Series deviation = naiveWindow(b.close, 20, windowDeviation);
    for (std::size_t i = 0; i < n; ++i) {
        refUpper[i] = middle[i] + 2.5 * deviation[i];
        refLower[i] = middle[i] - 2.5 * deviation[i];
    }

    Series refMacd(n), refHist(n);
    const Series fast = naiveEma(b.close, 12), slow = naiveEma(b.close, 26);
    for (std::size_t i = 0; i < n; ++i) refMacd[i] = fast[i] - slow[i];
    const Series refSignal = naiveEma(refMacd, 9);
    for (std::size_t i = 0; i < n; ++i) refHist[i] = refMacd[i] - refSignal[i];

    // Stochastic 14, slowed 3, %D 3; Williams %R 14.
    Series raw(n, E), refR(n, E);
    for (std::size_t i = 13; i < n; ++i) {
        const double hh = naiveHighest(b.high, i, 14);
        const double ll = naiveLowest(b.low, i, 14);
        raw[i] = 100 * (b.close[i] - ll) / (hh - ll);
        refR[i] = -100 * (hh - b.close[i]) / (hh - ll);
    }
    const Series refK = naiveSma(raw, 3);
    const Series refD = naiveSma(refK, 3);

    // Stochastic momentum index 10 / 3 / 3, %D 10.
    Series dist(n, E), range(n, E);
    for (std::size_t i = 9; i < n; ++i) {
        const double hh = naiveHighest(b.high, i, 10);
        const double ll = naiveLowest(b.low, i, 10);
        dist[i] = b.close[i] - (hh + ll) / 2;
        range[i] = hh - ll;
    }
    const Series sd = naiveEma(naiveEma(dist, 3), 3), sr = naiveEma(naiveEma(range, 3), 3);
    Series refSmi(n, E);
    for (std::size_t i = 0; i < n; ++i) refSmi[i] = 200 * sd[i] / sr[i];

    // Commodity channel index 20.
    Series tp(n), refCci(n, E);
    for (std::size_t i = 0; i < n; ++i) tp[i] = (b.high[i] + b.low[i] + b.close[i]) / 3;
    const Series tpAverage = naiveSma(tp, 20);
    for (std::size_t i = 19; i < n; ++i) {
        double md = 0;
        for (std::size_t j = i - 19; j <= i; ++j) md += std::abs(tp[j] - tpAverage[i]) / 20;
        refCci[i] = (tp[i] - tpAverage[i]) / (0.015 * md);
    }

    // Money flow index 14.
    Series refMfi(n, E);
    for (std::size_t i = 14; i < n; ++i) {
        double pos = 0, neg = 0;
        for (std::size_t j = i - 13; j <= i; ++j) {
            if (tp[j] > tp[j - 1]) pos += tp[j] * b.volume[j];
            if (tp[j] < tp[j - 1]) neg += tp[j] * b.volume[j];
        }
        refMfi[i] = 100 - 100 / (1 + pos / neg);
    }

    // Ultimate oscillator 7 / 14 / 28.
    Series refUo(n, E);
    for (std::size_t i = 28; i < n; ++i) {
        double a[3];
        const int cycles[3] = {7, 14, 28};
        for (int k = 0; k < 3; ++k) {
            double bp = 0, tr = 0;
            for (std::size_t j = i + 1 - cycles[k]; j <= i; ++j) {
                const double trueLow = std::min(b.low[j], b.close[j - 1]);
                bp += b.close[j] - trueLow;
                tr += std::max(b.high[j], b.close[j - 1]) - trueLow;
            }
            a[k] = bp / tr;
        }
        refUo[i] = 100 * (4 * a[0] + 2 * a[1] + a[2]) / 7;
    }

    // Rainbow oscillator: 10 recursive SMA 2, range of 10 closes.
    Series level = b.close, sumLevels(n, 0.0), refRainbow(n, E);
    for (int k = 0; k < 10; ++k) {
        level = naiveSma(level, 2);
        for (std::size_t i = 0; i < n; ++i) sumLevels[i] += level[i];
    }
    for (std::size_t i = 9; i < n; ++i) {
        const double hh = naiveHighest(b.close, i, 10);
        const double ll = naiveLowest(b.close, i, 10);
        refRainbow[i] = 100 * (b.close[i] - sumLevels[i] / 10) / (hh - ll);
    }

    // High/Low bands 14: triangular average SMA 7 of SMA 8, shifted 5 %.
    const Series tma = naiveSma(naiveSma(b.close, 7), 8);
    Series refTop(n);
    for (std::size_t i = 0; i < n; ++i) refTop[i] = tma[i] * 1.05;

    Series refVo(n), refMomentum(n, E);
    const Series vFast = naiveSma(b.volume, 12), vSlow = naiveSma(b.volume, 26);
    for (std::size_t i = 0; i < n; ++i) refVo[i] = vFast[i] - vSlow[i];
    for (std::size_t i = 10; i < n; ++i) refMomentum[i] = b.close[i] - b.close[i - 10];

    const Macd lines = macd(b.close, 26, 12, 9);
    const Stochastic sto = stochasticOscillator(b.high, b.low, b.close, 14, 3, 3);
    const Stochastic smi = stochasticMomentumIndex(b.high, b.low, b.close, 10, 3, 3, 10);
    const Bands bollinger = bollingerBands(b.close, 20, 2.5);
    const HandCase cases[] = {
        {"ADX", dms.adx, refDms.adx},
        {"DI+", dms.plusDi, refDms.plusDi},
        {"DI-", dms.minusDi, refDms.minusDi},
        {"WMA", weightedMovingAverage(b.close, 14), naiveWindow(b.close, 14, windowWma)},
        {"TSMA", timeSeriesMovingAverage(b.close, 14), naiveWindow(b.close, 14, windowTsma)},
        {"EMA", exponentialMovingAverage(b.close, 14), naiveEma(b.close, 14)},
        {"Bollinger middle", bollinger.middle, middle},
        {"Bollinger top", bollinger.top, refUpper},
        {"Bollinger bottom", bollinger.bottom, refLower},
        {"MACD", lines.macd, refMacd},
        {"MACD signal", lines.signal, refSignal},
        {"MACD histogram", lines.histogram, refHist},
        {"Stochastic %K", sto.k, refK},
        {"Stochastic %D", sto.d, refD},
        {"Williams %R", williamsPercentR(b.high, b.low, b.close, 14), refR},
        {"SMI %K", smi.k, refSmi},
        {"SMI %D", smi.d, naiveEma(refSmi, 10)},
        {"CCI", commodityChannelIndex(b.high, b.low, b.close, 20), refCci},
        {"MFI", moneyFlowIndex(b.high, b.low, b.close, b.volume, 14), refMfi},
        {"Ultimate", ultimateOscillator(b.high, b.low, b.close, 7, 14, 28), refUo},
        {"Rainbow", rainbowOscillator(b.close, 2, 10), refRainbow},
        {"High/Low top", highLowBands(b.close, 14, 5).top, refTop},
        {"Volume oscillator", volumeOscillator(b.volume, 12, 26), refVo},
        {"Momentum", momentum(b.close, 10), refMomentum},
    };
    for (const HandCase& c : cases) expectSeries(c.actual, c.expected, 1e-8, c.name);
}

// The parabolic SAR reverses on a bar that touches the stop, and the new trade's stop lies beyond
// the reversal bar and the bar before it. Formerly a touching bar ran on with the stop at its own
// low, and a wide bar that made a new high while falling through the stop got the old high as its
// new stop, inside its own range.
TEST(IndicatorsTest, ParabolicSarNeverLeavesTheStopInsideABar) {
    // Long from 9 with extreme 11; at index 2 the stop 9.2 is held at the prior low 9.
    const HandCase cases[] = {
        {"a touch reverses", parabolicSar(Series{10, 11, 10.5}, Series{9, 10, 9}, 0.1, 0.2), {E, 9, 11}},
        {"above the reversal bar", parabolicSar(Series{10, 11, 12}, Series{9, 10, 8}, 0.1, 0.2), {E, 9, 12}},
        {"a short trade's touch", parabolicSar(Series{13, 12, 13}, Series{12, 10, 11}, 0.1, 0.2), {E, 13, 10}},
        {"below the reversal bar", parabolicSar(Series{13, 12, 14}, Series{12, 10, 9}, 0.1, 0.2), {E, 13, 9}},
    };
    for (const HandCase& c : cases) expectSeries(c.actual, c.expected, 1e-12, c.name);

    // On a long random walk no stop lies inside the bar it stands on or the bar before.
    const Bars b = randomBars(20000, 500, 17);
    const Series sar = parabolicSar(b.high, b.low, 0.02, 0.2);
    for (std::size_t i = 2; i < sar.size(); ++i) {
        const bool below = sar[i] <= std::min(b.low[i], b.low[i - 1]);
        const bool above = sar[i] >= std::max(b.high[i], b.high[i - 1]);
        EXPECT_TRUE(below || above) << "record index " << i << ": " << sar[i] << " in " << b.low[i] << ".."
                                    << b.high[i] << " or " << b.low[i - 1] << ".." << b.high[i - 1];
    }
}

// The warm-up of each study: how many leading records are empty.
TEST(IndicatorsTest, WarmupRecordsAreEmpty) {
    const Bars b = randomBars(120, 100, 3);
    const struct {
        const char* name;
        Series values;
        std::size_t firstValue;
    } cases[] = {
        {"SMA 14", simpleMovingAverage(b.close, 14), 13},
        {"RSI 14", relativeStrengthIndex(b.close, 14), 14},
        {"DI+ 14", directionalMovement(b.high, b.low, b.close, 14).plusDi, 14},
        {"ADX 14", directionalMovement(b.high, b.low, b.close, 14).adx, 27},
        {"SAR", parabolicSar(b.high, b.low, 0.02, 0.2), 1},
        {"MACD signal 26/12/9", macd(b.close, 26, 12, 9).signal, 33},
        {"Stochastic %D 14/3/3", stochasticOscillator(b.high, b.low, b.close, 14, 3, 3).d, 17},
        {"MFI 14", moneyFlowIndex(b.high, b.low, b.close, b.volume, 14), 14},
        {"Ultimate 7/14/28", ultimateOscillator(b.high, b.low, b.close, 7, 14, 28), 28},
        {"OBV", onBalanceVolume(b.close, b.volume), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(firstFilled(c.values), c.firstValue) << c.name;
}

// A study fed by another study's output starts where that output does, and an empty record in
// the middle empties only what depends on it.
TEST(IndicatorsTest, EmptyRecordsInTheInput) {
    const Series withLead{E, E, 1, 2, 3, 4, 5};
    expectSeries(simpleMovingAverage(withLead, 2), {E, E, E, 1.5, 2.5, 3.5, 4.5}, 1e-12, "SMA after lead");
    expectSeries(exponentialMovingAverage(withLead, 3), {E, E, E, E, 2, 3, 4}, 1e-12, "EMA after lead");
    expectSeries(weightedMovingAverage(withLead, 2), {E, E, E, 5.0 / 3, 8.0 / 3, 11.0 / 3, 14.0 / 3}, 1e-12,
                 "WMA after lead");

    const Series withGap{1, 2, 3, E, 5, 6, 7, 8};
    expectSeries(simpleMovingAverage(withGap, 2), {E, 1.5, 2.5, E, E, 5.5, 6.5, 7.5}, 1e-12, "SMA gap");
    expectSeries(williamsPercentR(withGap, withGap, withGap, 2), {E, 0, 0, E, E, 0, 0, 0}, 1e-12, "%R gap");
    // The average carries on from its value before the gap.
    Series ema{E, 1.5, 2.5, E, 0, 0, 0, 0};
    double last = 2.5;
    for (std::size_t i = 4; i < 8; ++i) ema[i] = last = last + 2.0 / 3 * (withGap[i] - last);
    expectSeries(exponentialMovingAverage(withGap, 2), ema, 1e-12, "EMA gap");
}

// The averages find out on the way whether their input has a gap; one far into a long series, met
// after thousands of records were worked out the gap-free way, still empties only the windows that
// hold it, and the records around it keep their values.
TEST(IndicatorsTest, EmptyRecordFarIntoALongInput) {
    const Bars b = randomBars(5000, 500, 23);
    for (std::size_t gap : {std::size_t{21}, std::size_t{2500}, std::size_t{4001}, std::size_t{4999}}) {
        Series v = b.close;
        v[gap] = E;
        const std::string at = " gap at " + std::to_string(gap);
        expectSeries(simpleMovingAverage(v, 20), naiveSma(v, 20), 1e-9, "SMA 20" + at);
        expectSeries(simpleMovingAverage(v, 1), v, 0, "SMA 1" + at);
        expectSeries(weightedMovingAverage(v, 20), naiveWindow(v, 20, windowWma), 1e-9, "WMA 20" + at);
        const Series deviation = naiveWindow(v, 20, windowDeviation);
        Series top = naiveSma(v, 20);
        for (std::size_t i = 0; i < top.size(); ++i) top[i] += 2 * deviation[i];
        expectSeries(bollingerBands(v, 20, 2).top, top, 1e-6, "Bollinger 20 top" + at);
        expectSeries(highLowBands(v, 20, 0).middle, naiveSma(naiveSma(v, 10), 11), 1e-9, "High-low bands 20" + at);
    }
}

// The running sums are rebuilt as they slide, so 100,000 records of prices near 10,000 end with
// the same values as windows summed afresh.
TEST(IndicatorsTest, LongSeriesDoNotDrift) {
    const Bars b = randomBars(100000, 10000, 11);
    const auto tail = [](const Series& s) { return Series(s.end() - 50, s.end()); };
    const Series middle = naiveSma(b.close, 20);
    const Series deviation = naiveWindow(b.close, 20, windowDeviation);
    Series top(b.close.size());
    for (std::size_t i = 0; i < top.size(); ++i) top[i] = middle[i] + 2 * deviation[i];
    expectSeries(tail(simpleMovingAverage(b.close, 20)), tail(middle), 1e-9, "SMA");
    expectSeries(tail(weightedMovingAverage(b.close, 20)), tail(naiveWindow(b.close, 20, windowWma)), 1e-9,
                 "WMA");
    expectSeries(tail(timeSeriesMovingAverage(b.close, 20)), tail(naiveWindow(b.close, 20, windowTsma)), 1e-8,
                 "TSMA");
    expectSeries(tail(bollingerBands(b.close, 20, 2).top), tail(top), 1e-6, "Bollinger top");
}

// Inputs without gaps take a shorter way through some studies; it must give the very same values
// as the general way, which an empty record at the very end forces (it empties only the records
// whose window holds it). Compared bit for bit over a long chart, rebuilds of the sums included.
// A scrip that moves and then stops trading (an illiquid option, a penny scrip): its bars go flat
// at the last price, with or without volume. The running sums then hold only what rounding left of
// the window's movement, which is no movement at all: every study stays in its range and gives its
// neutral value once its window is flat, by either way (without gaps, and with an empty first
// record).
TEST(IndicatorsTest, StudiesStayInRangeWhenTheMarketGoesFlat) {
    struct Study {
        const char* name;
        double low, high;  // the range of the study's values
        double flat;       // the value once the window is flat; NaN: the study keeps its last value
        std::size_t settle;  // flat records after which the study's windows hold flat records only
        Series (*of)(const Bars&);
    };
    const Study studies[] = {
        {"MFI 14", 0, 100, 50, 15, [](const Bars& b) { return moneyFlowIndex(b.high, b.low, b.close, b.volume, 14); }},
        {"Ultimate 7/14/28", 0, 100, 50, 29,
         [](const Bars& b) { return ultimateOscillator(b.high, b.low, b.close, 7, 14, 28); }},
        {"CCI 20", -1e9, 1e9, 0, 20, [](const Bars& b) { return commodityChannelIndex(b.high, b.low, b.close, 20); }},
        {"Williams %R 14", -100, 0, -50, 14, [](const Bars& b) { return williamsPercentR(b.high, b.low, b.close, 14); }},
        {"Stochastic %K 14/3", 0, 100, 50, 16,
         [](const Bars& b) { return stochasticOscillator(b.high, b.low, b.close, 14, 3, 3).k; }},
        {"Stochastic %D 14/3/3", 0, 100, 50, 18,
         [](const Bars& b) { return stochasticOscillator(b.high, b.low, b.close, 14, 3, 3).d; }},
        {"RSI 14", 0, 100, E, 0, [](const Bars& b) { return relativeStrengthIndex(b.close, 14); }},
        {"+DI 14", 0, 100, E, 0, [](const Bars& b) { return directionalMovement(b.high, b.low, b.close, 14).plusDi; }},
        {"-DI 14", 0, 100, E, 0, [](const Bars& b) { return directionalMovement(b.high, b.low, b.close, 14).minusDi; }},
        {"ADX 14", 0, 100, E, 0, [](const Bars& b) { return directionalMovement(b.high, b.low, b.close, 14).adx; }},
    };
    const struct {
        double start;
        std::uint32_t seed;
        double flatVolume;
    } markets[] = {{0.35, 3, 0}, {101.37, 7, 0}, {101.37, 7, 500}, {24012.85, 11, 0}, {24012.85, 13, 1},
                   {1837.4, 19, 0}, {57.05, 23, 250}};
    constexpr std::size_t kMoving = 60;
    constexpr std::size_t kFlat = 90;
    for (const auto& m : markets) {
        Bars b = randomBars(kMoving, m.start, m.seed);
        for (Series* s : {&b.open, &b.high, &b.low, &b.close}) {
            for (double& v : *s) v = std::max(0.05, std::round(v * 100) / 100);
        }
        const double last = b.close.back();
        for (std::size_t i = 0; i < kFlat; ++i) {
            for (Series* s : {&b.open, &b.high, &b.low, &b.close}) s->push_back(last);
            b.volume.push_back(m.flatVolume);
        }
        Bars g = b;  // the general way: an empty first record
        for (Series* s : {&g.open, &g.high, &g.low, &g.close, &g.volume}) s->insert(s->begin(), E);
        for (const Study& study : studies) {
            for (const auto& [way, bars, offset] : {std::tuple{"without gaps", &b, 0}, std::tuple{"general", &g, 1}}) {
                const Series out = study.of(*bars);
                const std::string label = std::string(study.name) + " " + way + " from " + std::to_string(m.start) +
                                          " seed " + std::to_string(m.seed) + " volume " +
                                          std::to_string(m.flatVolume);
                for (std::size_t i = 0; i < out.size(); ++i) {
                    if (isEmptyValue(out[i])) continue;
                    EXPECT_GE(out[i], study.low - 1e-9) << label << " record index " << i;
                    EXPECT_LE(out[i], study.high + 1e-9) << label << " record index " << i;
                }
                if (isEmptyValue(study.flat)) continue;
                for (std::size_t i = offset + kMoving + study.settle; i < out.size(); ++i) {
                    EXPECT_NEAR(out[i], study.flat, 1e-9) << label << " record index " << i;
                }
            }
        }
    }
}

// Prices are decimal and doubles are not: bars whose high + low + close are equal to the paisa
// add up a few units in the last place apart, as do a high's rise and a low's fall of the same
// paise. Such a difference is no move, as on the exchange's prices.
TEST(IndicatorsTest, MovesEqualToThePaisaAreNoMoves) {
    // Typical prices falling, falling, falling, then the same to the paisa (59024.00 both):
    // the last window has no up flow.
    const Series fallH{19690, 19685, 19680, 19675.30, 19675.15};
    const Series fallL{19689, 19684, 19679, 19674.35, 19673.80};
    const Series fallC{19689.5, 19684.5, 19679.5, 19674.35, 19675.05};
    const Series fallV(5, 1000);
    // Six bars alternating 2.10/2.10/2.10 and 2.15/2.05/2.10: the same typical price throughout, a
    // window without a flow.
    Series altH, altL, altC;
    for (int i = 0; i < 6; ++i) {
        altH.push_back(i % 2 == 0 ? 2.10 : 2.15);
        altL.push_back(i % 2 == 0 ? 2.10 : 2.05);
        altC.push_back(2.10);
    }
    const Series altV(6, 500);
    // The second bar's high rose 0.10 and its low fell 0.10: no move further down than up, so the
    // SAR starts long, its stop at the lower low.
    const Series sarH{100.15, 100.25};
    const Series sarL{99.65, 99.55};
    const HandCase cases[] = {
        {"MFI 3, typical price the same to the paisa", moneyFlowIndex(fallH, fallL, fallC, fallV, 3),
         {E, E, E, 0, 0}},
        {"MFI 5, a flat window", moneyFlowIndex(altH, altL, altC, altV, 5), {E, E, E, E, E, 50}},
        {"SAR, the first bar as far up as down", parabolicSar(sarH, sarL, 0.02, 0.2), {E, 99.55}},
    };
    for (const HandCase& c : cases) {
        ASSERT_EQ(c.actual.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            if (isEmptyValue(c.expected[i])) {
                EXPECT_TRUE(isEmptyValue(c.actual[i])) << c.name << " record index " << i;
            } else {
                EXPECT_EQ(c.actual[i], c.expected[i]) << c.name << " record index " << i;
            }
        }
    }
}

// A walk like NIFTY's on the 0.05 tick: its studies are those of the same bars counted in whole
// ticks, where every sum and difference of prices is exact and a move is a move. MFI and the
// directional movement do not change with the scale of the prices.
TEST(IndicatorsTest, StudiesOnTheTickGridAreThoseOfTheBarsInWholeTicks) {
    std::uint32_t state = 41;
    const auto next = [&state](int spread) {
        state = state * 1664525u + 1013904223u;
        return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(2 * spread + 1)) - spread;
    };
    Bars ticks;  // in whole ticks
    long long close = 19700 * 20;
    for (int i = 0; i < 20000; ++i) {
        const long long open = close + next(2);
        close = open + next(6);
        ticks.high.push_back(static_cast<double>(std::max(open, close) + (next(3) + 3)));
        ticks.low.push_back(static_cast<double>(std::min(open, close) - (next(3) + 3)));
        ticks.close.push_back(static_cast<double>(close));
        ticks.volume.push_back(static_cast<double>(50 * (1 + (state >> 20) % 40)));
    }
    Bars prices = ticks;
    for (Series* s : {&prices.high, &prices.low, &prices.close}) {
        for (double& v : *s) v = std::round(v * 5) / 100;  // the tick's price to the paisa
    }
    const Bars& p = prices;
    const Bars& t = ticks;
    const struct {
        const char* name;
        Series actual;
        Series expected;
    } cases[] = {
        {"MFI 5", moneyFlowIndex(p.high, p.low, p.close, p.volume, 5),
         moneyFlowIndex(t.high, t.low, t.close, t.volume, 5)},
        {"MFI 14", moneyFlowIndex(p.high, p.low, p.close, p.volume, 14),
         moneyFlowIndex(t.high, t.low, t.close, t.volume, 14)},
        {"+DI 14", directionalMovement(p.high, p.low, p.close, 14).plusDi,
         directionalMovement(t.high, t.low, t.close, 14).plusDi},
        {"-DI 14", directionalMovement(p.high, p.low, p.close, 14).minusDi,
         directionalMovement(t.high, t.low, t.close, 14).minusDi},
        {"ADX 14", directionalMovement(p.high, p.low, p.close, 14).adx,
         directionalMovement(t.high, t.low, t.close, 14).adx},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.actual.size(), c.expected.size());
        int off = 0;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            const bool same = isEmptyValue(c.expected[i]) ? isEmptyValue(c.actual[i])
                                                          : std::abs(c.actual[i] - c.expected[i]) <= 1e-6;
            if (!same && off++ < 3)
                ADD_FAILURE() << "record index " << i << ": " << c.actual[i] << ", in whole ticks " << c.expected[i];
        }
        EXPECT_EQ(off, 0) << "records off";
    }
}

TEST(IndicatorsTest, InputsWithoutGapsGiveTheGeneralWaysValues) {
    const auto withEmptyEnd = [](Series s) {
        s.push_back(E);
        return s;
    };
    const auto withEmptyEnds = [&](const Bars& bars) {
        return Bars{withEmptyEnd(bars.open), withEmptyEnd(bars.high), withEmptyEnd(bars.low),
                    withEmptyEnd(bars.close), withEmptyEnd(bars.volume)};
    };
    const Bars b = randomBars(5000, 10000, 17);
    const Bars g = withEmptyEnds(b);
    // Highs and lows that are mostly zeros of either sign: the extremes tie nearly everywhere, and
    // which of the tied records gives the extreme shows in the sign of the results' zeros.
    Bars t;
    std::uint32_t state = 29;
    const auto pick = [&state](std::initializer_list<double> values) {
        state = state * 1664525u + 1013904223u;
        return values.begin()[(state >> 16) % values.size()];
    };
    for (int i = 0; i < 5000; ++i) {
        t.high.push_back(pick({0.0, -0.0, -1.0}));
        t.low.push_back(pick({-1.0, 0.0, -0.0}));
        t.close.push_back(pick({0.0, -0.0, -1.0, 1.0}));
        t.open.push_back(t.close.back());
        t.volume.push_back(1000);
    }
    const Bars tg = withEmptyEnds(t);
    // A low price on a 0.05 tick with wide bars: unlike the random bars' binary fractions, and
    // unlike the ranges of a high price, their sums round, so an addition made in another order
    // than the general way's shows in the last bits.
    Bars q = randomBars(5000, 12, 23);
    for (Series* s : {&q.open, &q.high, &q.low, &q.close}) {
        for (double& v : *s) v = std::round(v * 20) / 20;
    }
    const Bars qg = withEmptyEnds(q);
    const auto withEmptyStart = [](Series s) {
        s.insert(s.begin(), 3, E);
        return s;
    };
    const struct {
        const char* name;
        Series plain;
        Series general;
    } cases[] = {
        {"SMA 20", simpleMovingAverage(b.close, 20), simpleMovingAverage(g.close, 20)},
        {"SMA 7", simpleMovingAverage(b.close, 7), simpleMovingAverage(g.close, 7)},
        {"SMA 1", simpleMovingAverage(b.close, 1), simpleMovingAverage(g.close, 1)},
        {"Bollinger 20 middle", bollingerBands(b.close, 20, 2).middle, bollingerBands(g.close, 20, 2).middle},
        {"Bollinger 20 top", bollingerBands(b.close, 20, 2).top, bollingerBands(g.close, 20, 2).top},
        {"Bollinger 7 bottom", bollingerBands(b.close, 7, 2.5).bottom, bollingerBands(g.close, 7, 2.5).bottom},
        {"High-low bands 20 middle", highLowBands(b.close, 20, 5).middle, highLowBands(g.close, 20, 5).middle},
        {"High-low bands 7 top", highLowBands(b.close, 7, 3).top, highLowBands(g.close, 7, 3).top},
        {"High-low bands 2 bottom", highLowBands(b.close, 2, 3).bottom, highLowBands(g.close, 2, 3).bottom},
        {"MFI 14", moneyFlowIndex(b.high, b.low, b.close, b.volume, 14),
         moneyFlowIndex(g.high, g.low, g.close, g.volume, 14)},
        {"MFI 3", moneyFlowIndex(b.high, b.low, b.close, b.volume, 3),
         moneyFlowIndex(g.high, g.low, g.close, g.volume, 3)},
        {"Williams %R 14", williamsPercentR(b.high, b.low, b.close, 14), williamsPercentR(g.high, g.low, g.close, 14)},
        {"Williams %R 1", williamsPercentR(b.high, b.low, b.close, 1), williamsPercentR(g.high, g.low, g.close, 1)},
        {"Williams %R 2", williamsPercentR(b.high, b.low, b.close, 2), williamsPercentR(g.high, g.low, g.close, 2)},
        {"Williams %R 100", williamsPercentR(b.high, b.low, b.close, 100),
         williamsPercentR(g.high, g.low, g.close, 100)},
        {"Williams %R 14, ties", williamsPercentR(t.high, t.low, t.close, 14),
         williamsPercentR(tg.high, tg.low, tg.close, 14)},
        {"Williams %R 5000", williamsPercentR(b.high, b.low, b.close, 5000),
         williamsPercentR(g.high, g.low, g.close, 5000)},
        {"Stochastic 14/3/3 %K, ties", stochasticOscillator(t.high, t.low, t.close, 14, 3, 3).k,
         stochasticOscillator(tg.high, tg.low, tg.close, 14, 3, 3).k},
        {"Stochastic 14/3/3 %D", stochasticOscillator(b.high, b.low, b.close, 14, 3, 3).d,
         stochasticOscillator(g.high, g.low, g.close, 14, 3, 3).d},
        {"Stochastic 3/100/2 %K", stochasticOscillator(b.high, b.low, b.close, 3, 100, 2).k,
         stochasticOscillator(g.high, g.low, g.close, 3, 100, 2).k},
        {"Stochastic 1/1/1 %D", stochasticOscillator(b.high, b.low, b.close, 1, 1, 1).d,
         stochasticOscillator(g.high, g.low, g.close, 1, 1, 1).d},
        {"Stochastic 2000/2000/1001 %D", stochasticOscillator(b.high, b.low, b.close, 2000, 2000, 1001).d,
         stochasticOscillator(g.high, g.low, g.close, 2000, 2000, 1001).d},
        {"Stochastic 14/3/3 %D, ties", stochasticOscillator(t.high, t.low, t.close, 14, 3, 3).d,
         stochasticOscillator(tg.high, tg.low, tg.close, 14, 3, 3).d},
        {"Stochastic 70/3/3 %D", stochasticOscillator(b.high, b.low, b.close, 70, 3, 3).d,
         stochasticOscillator(g.high, g.low, g.close, 70, 3, 3).d},
        {"Stochastic 14/3/3 %K", stochasticOscillator(b.high, b.low, b.close, 14, 3, 3).k,
         stochasticOscillator(g.high, g.low, g.close, 14, 3, 3).k},
        {"Stochastic 5/1/4 %D", stochasticOscillator(b.high, b.low, b.close, 5, 1, 4).d,
         stochasticOscillator(g.high, g.low, g.close, 5, 1, 4).d},
        {"Stochastic 9/64/64 %D", stochasticOscillator(b.high, b.low, b.close, 9, 64, 64).d,
         stochasticOscillator(g.high, g.low, g.close, 9, 64, 64).d},
        {"RSI 14", relativeStrengthIndex(b.close, 14), relativeStrengthIndex(g.close, 14)},
        {"RSI 1", relativeStrengthIndex(b.close, 1), relativeStrengthIndex(g.close, 1)},
        {"RSI 4999", relativeStrengthIndex(b.close, 4999), relativeStrengthIndex(g.close, 4999)},
        {"RSI 5000", relativeStrengthIndex(b.close, 5000), relativeStrengthIndex(g.close, 5000)},
        {"RSI 14, ties", relativeStrengthIndex(t.close, 14), relativeStrengthIndex(tg.close, 14)},
        {"RSI 14, empty start", relativeStrengthIndex(withEmptyStart(b.close), 14),
         relativeStrengthIndex(withEmptyStart(g.close), 14)},
        {"RSI 3, flat", relativeStrengthIndex(t.volume, 3), relativeStrengthIndex(tg.volume, 3)},
        {"WMA 20", weightedMovingAverage(b.close, 20), weightedMovingAverage(g.close, 20)},
        {"WMA 1", weightedMovingAverage(b.close, 1), weightedMovingAverage(g.close, 1)},
        {"Ultimate 7/14/28", ultimateOscillator(b.high, b.low, b.close, 7, 14, 28),
         ultimateOscillator(g.high, g.low, g.close, 7, 14, 28)},
        {"Ultimate 64/1/30", ultimateOscillator(b.high, b.low, b.close, 64, 1, 30),
         ultimateOscillator(g.high, g.low, g.close, 64, 1, 30)},
        {"Ultimate 1/100/3", ultimateOscillator(b.high, b.low, b.close, 1, 100, 3),
         ultimateOscillator(g.high, g.low, g.close, 1, 100, 3)},
        {"Ultimate 300/2/2", ultimateOscillator(b.high, b.low, b.close, 300, 2, 2),
         ultimateOscillator(g.high, g.low, g.close, 300, 2, 2)},
        {"Ultimate 7/14/4999", ultimateOscillator(b.high, b.low, b.close, 7, 14, 4999),
         ultimateOscillator(g.high, g.low, g.close, 7, 14, 4999)},
        {"Ultimate 5000/14/28", ultimateOscillator(b.high, b.low, b.close, 5000, 14, 28),
         ultimateOscillator(g.high, g.low, g.close, 5000, 14, 28)},
        {"Ultimate 7/14/28, ties", ultimateOscillator(t.high, t.low, t.close, 7, 14, 28),
         ultimateOscillator(tg.high, tg.low, tg.close, 7, 14, 28)},
        {"Ultimate 7/14/28, ticks", ultimateOscillator(q.high, q.low, q.close, 7, 14, 28),
         ultimateOscillator(qg.high, qg.low, qg.close, 7, 14, 28)},
        {"Ultimate 1/100/3, ticks", ultimateOscillator(q.high, q.low, q.close, 1, 100, 3),
         ultimateOscillator(qg.high, qg.low, qg.close, 1, 100, 3)},
        {"MFI 14, ticks", moneyFlowIndex(q.high, q.low, q.close, q.volume, 14),
         moneyFlowIndex(qg.high, qg.low, qg.close, qg.volume, 14)},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(c.plain.size() + 1, c.general.size()) << c.name;
        EXPECT_TRUE(std::isnan(c.general.back())) << c.name;
        for (std::size_t i = 0; i < c.plain.size(); ++i) {
            if (std::isnan(c.plain[i])) {
                EXPECT_TRUE(std::isnan(c.general[i])) << c.name << " record " << i;
            } else {
                EXPECT_EQ(c.plain[i], c.general[i]) << c.name << " record " << i;
                EXPECT_EQ(std::signbit(c.plain[i]), std::signbit(c.general[i])) << c.name << " record " << i;
            }
        }
    }
}

// ---------------------------------------------------------------- studies by type number

// A chart's series by name, matched without regard to case as the chart does.
struct FakeChart {
    std::map<QString, Series> series;
    SeriesLookup lookup() const {
        return [this](const QString& name) -> std::optional<SeriesView> {
            const auto it = series.find(name.toLower());
            if (it == series.end()) return std::nullopt;
            return SeriesView(it->second);
        };
    }
};

FakeChart chartOf(const Bars& b, const QString& symbol) {
    FakeChart chart;
    const QString s = symbol.toLower();
    chart.series = {{s + ".open", b.open},
                    {s + ".high", b.high},
                    {s + ".low", b.low},
                    {s + ".close", b.close},
                    {s + ".volume", b.volume}};
    return chart;
}

IndicatorParameters parametersOf(const QString& text, std::initializer_list<double> values) {
    IndicatorParameters p;
    p.setText(1, text);
    int number = 2;
    for (double v : values) p.setValue(number++, v);
    return p;
}

TEST(IndicatorStudyTest, TypeNumbersNamesAndSeries) {
    const struct {
        int number;
        const char* name;
        int parameters;
        std::vector<QString> suffixes;
    } cases[] = {
        {0, "Simple Moving Average", 2, {""}},
        {1, "Exponential Moving Average", 2, {""}},
        {2, "Time Series Moving Average", 2, {""}},
        {7, "Weighted Moving Average", 2, {""}},
        {17, "Parabolic SAR", 3, {""}},
        {21, "Directional Movement System", 2, {"", " DI+", " DI-"}},
        {62, "MACD Histogram", 4, {""}},
        {static_cast<int>(IndicatorType::Macd), "MACD", 4, {"", " Signal"}},
        {static_cast<int>(IndicatorType::BollingerBands), "Bollinger Bands", 3, {"", " Top", " Bottom"}},
        {static_cast<int>(IndicatorType::HighLowBands), "High/Low Bands", 3, {"", " Top", " Bottom"}},
        {static_cast<int>(IndicatorType::StochasticOscillator),
         "Stochastic Oscillator",
         4,
         {"", " %K", " %D"}},
        {static_cast<int>(IndicatorType::StochasticMomentumIndex),
         "Stochastic Momentum Index",
         5,
         {"", " %K", " %D"}},
        {static_cast<int>(IndicatorType::WilliamsPercentR), "Williams %R", 2, {""}},
    };
    for (const auto& c : cases) {
        const std::optional<IndicatorType> type = indicatorTypeFromNumber(c.number);
        ASSERT_TRUE(type.has_value()) << c.number;
        EXPECT_EQ(indicatorName(*type), QString::fromUtf8(c.name)) << c.number;
        EXPECT_EQ(indicatorParameterCount(*type), c.parameters) << c.number;
        EXPECT_EQ(indicatorOutputSuffixes(*type), c.suffixes) << c.number;
    }
    EXPECT_FALSE(indicatorTypeFromNumber(3).has_value());
    EXPECT_FALSE(indicatorTypeFromNumber(-1).has_value());

    IndicatorParameters p;
    EXPECT_THROW(p.setValue(0, 1), BasicError);
    EXPECT_THROW((void)p.text(IndicatorParameters::kMaxNumber + 1), BasicError);
}

TEST(IndicatorStudyTest, DefaultParametersNameTheChartsSeries) {
    const struct {
        IndicatorType type;
        const char* text;
        std::vector<double> values;
    } cases[] = {
        {IndicatorType::SimpleMovingAverage, "SBIN.close", {14}},
        {IndicatorType::VolumeRoc, "SBIN.volume", {12}},
        {IndicatorType::DirectionalMovementSystem, "SBIN", {14}},
        {IndicatorType::MacdHistogram, "SBIN.close", {26, 12, 9}},
        {IndicatorType::ParabolicSar, "SBIN", {0.02, 0.2}},
        {IndicatorType::BollingerBands, "SBIN.close", {20, 2}},
    };
    for (const auto& c : cases) {
        const IndicatorParameters p = defaultIndicatorParameters(c.type, "SBIN");
        EXPECT_EQ(p.text(1), QString::fromUtf8(c.text)) << indicatorName(c.type).toStdString();
        for (std::size_t i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(p.value(static_cast<int>(i) + 2), c.values[i]) << indicatorName(c.type).toStdString();
    }
}

// The callers' own parameter sets give the library's results under the study's suffixes.
TEST(IndicatorStudyTest, ComputesByTypeWithTheCallersParameters) {
    const Bars b = randomBars(200, 300, 5);
    const FakeChart chart = chartOf(b, "ACC");
    const DirectionalMovement dms = directionalMovement(b.high, b.low, b.close, 14);
    const struct {
        const char* label;
        IndicatorType type;
        IndicatorParameters parameters;
        std::vector<Series> expected;
    } cases[] = {
        {"SMA of the close",
         IndicatorType::SimpleMovingAverage,
         parametersOf("ACC.close", {14}),
         {simpleMovingAverage(b.close, 14)}},
        {"a bare symbol means the close",
         IndicatorType::ExponentialMovingAverage,
         parametersOf("acc", {50}),
         {exponentialMovingAverage(b.close, 50)}},
        {"a period rounds half to even",
         IndicatorType::WeightedMovingAverage,
         parametersOf("ACC.close", {13.5}),
         {weightedMovingAverage(b.close, 14)}},
        {"DMA from the symbol's bars",
         IndicatorType::DirectionalMovementSystem,
         parametersOf("ACC", {14}),
         {dms.adx, dms.plusDi, dms.minusDi}},
        {"a series name stands for its symbol",
         IndicatorType::DirectionalMovementSystem,
         parametersOf("ACC.Close", {14}),
         {dms.adx, dms.plusDi, dms.minusDi}},
        {"MACDH 26, 13, 9",
         IndicatorType::MacdHistogram,
         parametersOf("ACC", {26, 13, 9}),
         {macd(b.close, 26, 13, 9).histogram}},
        {"Parabolic 0.1, 0.9",
         IndicatorType::ParabolicSar,
         parametersOf("ACC", {0.1, 0.9}),
         {parabolicSar(b.high, b.low, 0.1, 0.9)}},
        {"Volume ROC", IndicatorType::VolumeRoc, parametersOf("ACC", {12}), {rateOfChange(b.volume, 12)}},
        {"stochastic repeats %K",
         IndicatorType::StochasticOscillator,
         parametersOf("ACC", {14, 3, 3}),
         {stochasticOscillator(b.high, b.low, b.close, 14, 3, 3).k,
          stochasticOscillator(b.high, b.low, b.close, 14, 3, 3).k,
          stochasticOscillator(b.high, b.low, b.close, 14, 3, 3).d}},
    };
    for (const auto& c : cases) {
        const std::vector<IndicatorOutput> outputs =
            computeIndicator(c.type, c.parameters, b.close.size(), chart.lookup());
        const std::vector<QString> suffixes = indicatorOutputSuffixes(c.type);
        ASSERT_EQ(outputs.size(), c.expected.size()) << c.label;
        for (std::size_t i = 0; i < outputs.size(); ++i) {
            EXPECT_EQ(outputs[i].suffix, suffixes[i]) << c.label;
            expectSeries(outputs[i].values, c.expected[i], 0, c.label);
        }
    }
}

// What the study cannot compute stays empty over every record, never shorter than the chart.
TEST(IndicatorStudyTest, MissingSourcesAndBadParametersLeaveEmptySeries) {
    const Bars b = randomBars(30, 100, 9);
    FakeChart chart = chartOf(b, "ACC");
    chart.series.erase("acc.volume");
    const struct {
        const char* label;
        IndicatorType type;
        IndicatorParameters parameters;
    } cases[] = {
        {"unknown series", IndicatorType::SimpleMovingAverage, parametersOf("XYZ.close", {14})},
        {"unknown symbol", IndicatorType::DirectionalMovementSystem, parametersOf("XYZ", {14})},
        {"no volume", IndicatorType::MoneyFlowIndex, parametersOf("ACC", {14})},
        {"period 0", IndicatorType::RelativeStrengthIndex, parametersOf("ACC.close", {0})},
        {"negative period", IndicatorType::Macd, parametersOf("ACC", {-26, 12, 9})},
        {"no acceleration", IndicatorType::ParabolicSar, parametersOf("ACC", {0, 0.2})},
    };
    for (const auto& c : cases) {
        for (const IndicatorOutput& output : computeIndicator(c.type, c.parameters, 40, chart.lookup())) {
            ASSERT_EQ(output.values.size(), 40u) << c.label;
            EXPECT_TRUE(std::all_of(output.values.begin(), output.values.end(), isEmptyValue)) << c.label;
        }
    }
    // A chart without volume still shows the studies of its prices.
    const auto adx = computeIndicator(IndicatorType::DirectionalMovementSystem, parametersOf("ACC", {5}), 30,
                                      chart.lookup());
    EXPECT_FALSE(isEmptyValue(adx[0].values.back()));
}

// ---------------------------------------------------------------- the chart computes studies

TEST(IndicatorEngineTest, ChartComputesAStudyByTypeNumber) {
    const Bars b = randomBars(60, 200, 13);
    ZentorChartX chart;
    chart.setStudyEngine(indicatorStudyEngine());
    chart.Symbol = "NIFTY";
    const int price = chart.AddChartPanel();
    for (const char* field : {".open", ".high", ".low", ".close", ".volume"})
        ASSERT_TRUE(chart.AddSeries(chart.Symbol + field, ChartSeriesType::Line, price));
    for (std::size_t i = 0; i < b.close.size(); ++i) {
        const double date = 45000 + static_cast<double>(i);
        chart.AppendValue("NIFTY.open", date, b.open[i]);
        chart.AppendValue("NIFTY.high", date, b.high[i]);
        chart.AppendValue("NIFTY.low", date, b.low[i]);
        chart.AppendValue("NIFTY.close", date, b.close[i]);
        chart.AppendValue("NIFTY.volume", date, b.volume[i]);
    }
    ASSERT_EQ(chart.RecordCount(), 60);

    // As the directional-movement strategy sets it up.
    const int panel = chart.AddChartPanel();
    ASSERT_TRUE(chart.AddIndicatorSeries(21, "DMA", panel, false));
    chart.IndicatorParamText("DMA", 1, chart.Symbol);
    chart.IndicatorParamValue("DMA", 2, 10);
    const DirectionalMovement dms = directionalMovement(b.high, b.low, b.close, 10);
    const struct {
        const char* name;
        const Series& expected;
    } outputs[] = {{"DMA", dms.adx}, {"dma di+", dms.plusDi}, {"DMA DI-", dms.minusDi}};
    for (const auto& o : outputs) {
        for (int record = 1; record <= 60; ++record) {
            const double expected = o.expected[static_cast<std::size_t>(record - 1)];
            const double value = chart.GetValue(o.name, record);
            if (isEmptyValue(expected))
                EXPECT_EQ(value, ZentorChartX::NoValue) << o.name << " record " << record;
            else
                EXPECT_NEAR(value, expected, 1e-12) << o.name << " record " << record;
        }
    }

    // A study added with the library's defaults: EMA 14 of the close.
    ASSERT_TRUE(chart.AddIndicatorSeries(1, "EMA", price, true));
    EXPECT_EQ(chart.IndicatorParamCount("EMA"), 2);
    EXPECT_NEAR(chart.GetValue("EMA", 60), exponentialMovingAverage(b.close, 14).back(), 1e-12);
}

}  // namespace
}  // namespace zentor::chart
