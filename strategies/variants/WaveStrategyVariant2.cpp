/*
 * Looks through a full run's replay for minute bars where the 1-bar wave turns against the 5-bar
 * wave or outruns it, and marks them with a picture and a text of targets and stops. The shared
 * run feeds a minute bar and then calls back here: the newest waves are copied into the state, the
 * case step reads that copy, and a signal becomes a picture. Both the copy and the case carry over
 * from bar to bar, so the result depends on the bars coming in ascending order.
 */
#include "strategies/variants/WaveStrategyVariant2.h"

#include "marketdata/QuoteStore.h"
#include "platform/Basic.h"
#include "strategies/variants/WaveVariantRun.h"

#include <cmath>

namespace zentor {

namespace {

constexpr std::int32_t kWaveUp = 1;
constexpr std::int32_t kWaveDown = 2;

struct WaveSnapshotSlots {
    std::int32_t* dir;  // null for 15 bars
    double* start;
    double* extreme;
    double* trail;
    double* prevStart;
    double* prev2Start;
};

// The newest three waves of a timeframe, once it has two.
void takeWaveSnapshot(StrategyChart& c, int timeframe, const WaveSnapshotSlots& slots) {
    // With fewer than two waves the slots keep what they held, which is zero after a reset, so the
    // three timeframes can start to fill at different bars.
    if (WaveCount(c, timeframe) < 2) return;
    const WavePoint* newest = NewestWave(c, timeframe);
    const WavePoint* before = NewestWave(c, timeframe, 1);
    // With exactly two waves this is null, and the oldest start is stored as 0.
    const WavePoint* twoBefore = NewestWave(c, timeframe, 2);
    if (slots.dir != nullptr) *slots.dir = newest->Dir;
    *slots.start = newest->StartPrice;
    *slots.extreme = newest->ExtPrice;
    *slots.trail = newest->StopPrice;
    *slots.prevStart = before->StartPrice;
    *slots.prev2Start = twoBefore != nullptr ? twoBefore->StartPrice : 0.0;
}

// The distance of two wave starts, to one decimal (halves to even).
double waveDistance(double a, double b) { return basic::roundHalfEven(std::fabs(a - b), 1); }

QString waveValue(const char* label, double value) {
    return QLatin1String(label) + basic::numberToText(value);
}

}  // namespace

QString WaveSignalText(const WaveVariantState& s, int waveCase, WaveSignal signal) {
    const bool reverse = signal == WaveSignal::ReverseBuy || signal == WaveSignal::ReverseSell;
    const bool buy = signal == WaveSignal::ReverseBuy || signal == WaveSignal::ExtendBuy;
    QString heading = waveCase == 1 ? QStringLiteral("1m5m15m Same | ") : QStringLiteral("1m5m Same 15m Diff | ");
    heading += reverse ? QStringLiteral("Reverse | ") : QStringLiteral("Extend | ");
    heading += buy ? QStringLiteral("Buy") : QStringLiteral("Sell");

    // Turns a distance into a target above the 1-bar extreme for a buy and below it for a sell:
    // with an extreme of 105 and earlier starts at 100 and 96.5, the distance 3.5 gives 108.5 or
    // 101.5.
    const double sign = buy ? 1.0 : -1.0;
    const double x1 = s.sWave_Extreme1M;
    double tgt1, tgt5, tgt15, sl1, sl5, sl15;
    // A reversal takes its prices straight from the waves, while an extension projects every
    // target from the 1-bar extreme and uses the trail prices as stops.
    if (reverse) {
        tgt1 = s.sWave_PrevStart1M;
        tgt5 = s.sWave_Start5M;
        tgt15 = s.sWave_Start15M;
        sl1 = s.sWave_Start1M;
        sl5 = s.sWave_Extreme5M;
        sl15 = s.sWave_Extreme15M;
    } else {
        tgt1 = x1 + sign * waveDistance(s.sWave_PrevStart1M, s.sWave_Prev2Start1M);
        tgt5 = x1 + sign * waveDistance(s.sWave_PrevStart5M, s.sWave_Prev2Start5M);
        tgt15 = x1 + sign * waveDistance(s.sWave_PrevStart15M, s.sWave_Prev2Start15M);
        sl1 = s.sWave_Trail1M;
        sl5 = s.sWave_Trail5M;
        sl15 = s.sWave_Trail15M;
    }
    const QString crlf = QStringLiteral("\r\n");
    QString text = heading + crlf + waveValue("Tgt 1m: ", tgt1) + crlf + waveValue("Tgt 5m: ", tgt5) + crlf;
    // In case 2 the 15-bar extreme stands apart from the others, so its target, and below its
    // stop, are written as a plain 0.
    text += waveCase == 1 ? waveValue("Tgt 15m: ", tgt15) : QStringLiteral("Tgt 15m: 0");
    text += crlf + waveValue("SL 1m: ", sl1) + crlf + waveValue("SL 5m: ", sl5) + crlf;
    text += waveCase == 1 ? waveValue("SL 15m: ", sl15) : QStringLiteral("SL 15m: 0");
    return text;
}

// Case 1 or 2 stays set from bar to bar until the directions differ or a signal comes, and is not
// classified again while it waits.
WaveSignal WaveCaseStep(WaveVariantState& s, int& signalCase) {
    const double x1 = s.sWave_Extreme1M;
    const double x5 = s.sWave_Extreme5M;
    const double x15 = s.sWave_Extreme15M;
    const std::int32_t d1 = s.sWave_Dir1M;
    const std::int32_t d5 = s.sWave_Dir5M;
    if (s.sWave_Case == 0) {
        // This test must come before the next one, because three equal extremes also satisfy the
        // test for two.
        if (x15 == x1 && x5 == x1) {
            s.sWave_Case = 1;
        } else if (x5 == x1) {
            s.sWave_Case = 2;
        } else {
            s.sWave_Case = d1 == d5 ? 3 : 4;
        }
    }
    signalCase = s.sWave_Case;
    // Without a common 1-bar and 5-bar extreme there is nothing to wait for; going back to 0 lets
    // the next bar be classified afresh.
    if (signalCase == 3 || signalCase == 4) {
        s.sWave_Case = 0;
        return WaveSignal::None;
    }
    WaveSignal signal = WaveSignal::None;
    if (d1 == d5) {
        // Example: extremes of 105, 105 and 110 set case 2 and give no extension on that bar; if a
        // later bar reads 106 against 105 with both waves up, the result is ExtendBuy.
        if (d1 == kWaveUp && x1 > x5) signal = WaveSignal::ExtendBuy;
        if (d1 == kWaveDown && x1 < x5) signal = WaveSignal::ExtendSell;
    } else {
        s.sWave_Case = 0;
        if (d1 == kWaveUp) signal = WaveSignal::ReverseBuy;
        if (d1 == kWaveDown) signal = WaveSignal::ReverseSell;
    }
    if (signal != WaveSignal::None) s.sWave_Case = 0;
    return signal;
}

namespace {

// Replayed bar k: the snapshot of the newest waves, the wave-case step and its picture.
void waveCaseOfReplayedBar(VariantFrame& f, WaveVariantState& s, int k) {
    StrategyChart& c = f.c;
    // All three snapshots come before the step, which compares them with each other; the 15-bar
    // direction has no slot because the step does not use it.
    takeWaveSnapshot(c, 15, {nullptr, &s.sWave_Start15M, &s.sWave_Extreme15M, &s.sWave_Trail15M,
                             &s.sWave_PrevStart15M, &s.sWave_Prev2Start15M});
    takeWaveSnapshot(c, 5, {&s.sWave_Dir5M, &s.sWave_Start5M, &s.sWave_Extreme5M, &s.sWave_Trail5M,
                            &s.sWave_PrevStart5M, &s.sWave_Prev2Start5M});
    takeWaveSnapshot(c, 1, {&s.sWave_Dir1M, &s.sWave_Start1M, &s.sWave_Extreme1M, &s.sWave_Trail1M,
                            &s.sWave_PrevStart1M, &s.sWave_Prev2Start1M});
    int signalCase = 0;
    const WaveSignal signal = WaveCaseStep(s, signalCase);
    if (signal == WaveSignal::None) return;
    const bool buy = signal == WaveSignal::ReverseBuy || signal == WaveSignal::ExtendBuy;
    const double price = buy ? f.rawLow(k) : f.rawHigh(k);
    const QString text = WaveSignalText(s, signalCase, signal);
    f.goOn([&] {
        f.markNumbered(QStringLiteral("USER"), price, k, buy ? MarkerPicture::StBuy : MarkerPicture::StSell, text);
    });
}

}  // namespace

void WaveStrategyVariant2(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
    // The series must stand in the order 15M, 5M, 1M, since the shared run pairs them with its
    // timeframes by position.
    WaveVariantParts parts{QStringLiteral("WaveStrategyVariant2"),
                           {{"15M", 16776960, 16776960, 16776960},
                            {"5M", 65535, 65535, 65535},
                            {"1M", 16777215, 16777215, 16777215}},
                           VariantSupport::NewestOnly,
                           &waveCaseOfReplayedBar};
    RunWaveVariant(c, lastRecordOnly, asSignalSource, parts);
}

}  // namespace zentor
