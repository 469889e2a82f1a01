// The premium balance of the spread and its order-ready mark, then the spread's own entry signal:
// delta neutral for the butterflies, a break of the entry-time candle or of the previous bar for
// the directional types.

#include "marketdata/QuoteStore.h"
#include "platform/Basic.h"
#include "strategies/framework/ProcedureFrame.h"
#include "strategies/spreads/OptionSpreadsRun.h"

#include <cmath>

namespace zentor {

namespace {

const QString kBalanceReadyMarkPrefix = QStringLiteral("USER");

// Both butterflies need a balanced straddle; the other types are ready once the entry time passed.
bool balanceIsDirectional(std::int32_t spreadType) { return spreadType >= 2 && spreadType <= 5; }

}  // namespace

// ---- Shared by the marks and the measures

std::int32_t OptionSpreadsRun::rebalanceStepOf(std::int32_t symbol, double price) const {
    // The distance to a neighbouring symbol's price: none for a neighbour without a price, and the
    // option's own price for a neighbour the store does not hold, as the strike selection reads them.
    const auto symbols = c.window.services().quotes.Symbols();
    const auto distance = [&](std::int32_t neighbour) {
        if (neighbour < 0 || static_cast<std::size_t>(neighbour) >= symbols.size()) return price;
        const double last = symbols[static_cast<std::size_t>(neighbour)].LastPrice;
        return last > 0 ? std::fabs(price - last) : 0.0;
    };
    const double up = distance(symbol + 1);
    const double down = distance(symbol - 1);
    if (!(up > 0) || !(down > 0)) return 40;
    return basic::toInt32(std::fabs(up + down) / 100 * 75 / 2);
}

QString OptionSpreadsRun::placeNumberedMark(const QString& prefix, int countType, double price,
                                            std::int32_t record, const QString& picture, const QString& text) {
    // Numbered from the count of marks, skipping numbers an earlier mark holds, so that no mark is
    // ever replaced by a later one.
    std::int32_t number = c.chart.GetObjectCount(countType) + 1;
    QString key = prefix + QString::number(number);
    while (c.chart.HasObject(FrameObjects::kPictureMarker, key)) key = prefix + QString::number(++number);
    c.chart.AddSymbolObject(0, price, record, picture, key, text);
    c.chart.ObjectSelectable(FrameObjects::kPictureMarker, key, false);
    return key;
}

// ---- Premium balance and order-ready mark

void OptionSpreadsRun::CheckPremiumBalance() {
    // The balance measures, from the first priced pair of balance legs.
    step([&] {
        if (!(NewestClose > 0) || legCount() < 1) return;
        double callPremium = 0;
        double putPremium = 0;
        for (std::int32_t i = 1; i <= legCount(); ++i) {
            const SpreadLeg& leg = legAt(i);
            if (!leg.BalanceLeg) continue;
            if (leg.OptionType == QLatin1String("CE")) callPremium = lastPrice(leg.ScripId);
            if (leg.OptionType == QLatin1String("PE")) putPremium = lastPrice(leg.ScripId);
            if (callPremium > 0 && putPremium > 0) {
                PremiumImbalance = std::fabs(callPremium - putPremium);
                BalanceTolerance = basic::toInt32(std::fabs(callPremium + putPremium) / 100 * 2);
                RebalanceStep = rebalanceStepOf(leg.ScripId, lastPrice(leg.ScripId));
                break;
            }
        }
    });

    // The order-ready test: once between two resets.
    const bool ready = test([&] {
        return !s.OrderReady && s.EntryTimeReached &&
               (BalanceTolerance > PremiumImbalance || balanceIsDirectional(p.aOptionSpreadsType));
    });
    if (!ready) return;
    std::int32_t record = RecordCount;
    // Scalping with a Candle + band marks the entry-time bar, once that bar is known.
    if (p.aOptionSpreadsType == 4 && p.aOptionSLReversalType == 2) {
        record = p.aOptionOpenCandle;
        if (record <= 0) return;
    }
    s.OrderReady = true;
    s.OrderReadyRecord = record;

    // The mark only draws: a failure leaves the chart without it, the spread ready all the same.
    step([&] {
        const double price = c.chart.GetValue(c.series(".open"), record);
        const QString date = ChartOperations::FromJulianDate(recordTime(record));
        const QString text = QStringLiteral("Order Ready to Initiate ") + c.scrip().COMP + QStringLiteral(" @ ") +
                             basic::numberToText(basic::roundHalfEven(price, 2)) + QStringLiteral("\r\nDate: ") +
                             date;
        placeNumberedMark(kBalanceReadyMarkPrefix, FrameObjects::kPictureMarker, price, record, ReadyMarkPicture,
                          text);
    });
}

// ---- Spread entry signal

void OptionSpreadsRun::TakeEntrySignal() {
    if (!s.OrderReady || s.NewSignalFlag || !s.LegsBound || p.aOptionSpreadsType == 5) return;
    const std::int32_t type = p.aOptionSpreadsType;

    // The butterflies enter delta neutral on the bar that made them ready.
    if (type == 0 || type == 1) {
        s.NewSignalFlag = true;
        s.SignalTrend = StrategySignalKind::Neutral;
        s.SignalText = StrategySignalKind::Neutral;
        s.SignalPrice = NewestClose;
        s.SignalRecord = RecordCount;
        s.SignalState = 1;
        DeltaNeutralTaken = true;
        s.SignalPending = true;
        return;
    }
    if (type < 2 || type > 4) return;

    std::int32_t direction = 0;
    const double close = NewestClose;
    const auto take = [&](const QString& text) {
        s.NewSignalFlag = true;
        s.SignalTrend = text;
        s.SignalText = text;
        s.SignalPrice = 0;
        s.SignalRecord = RecordCount;
        s.SignalState = 1;
    };

    if (p.aOptionSLReversalType == 2) {
        // Candle +: the break of the entry-time candle, from the bar after the order-ready bar on.
        if (s.OrderReadyRecord >= RecordCount) return;
        bool bandRead = false;
        step([&] {
            const double up = barPrice(".high", p.aOptionOpenCandle);
            const double down = barPrice(".low", p.aOptionOpenCandle);
            s.ReversalBandUp = up;
            s.ReversalBandDown = down;
            bandRead = true;
        });
        // A band that could not be read gives no signal.
        if (!bandRead) return;
        if (!s.SignalTrend.isEmpty() || s.SignalPrice != 0 || s.SignalState != 0 || !(close > 0) ||
            s.BandBasePrice != 0) {
            return;
        }
        if (s.ReversalBandUp != 0 && close > s.ReversalBandUp) {
            direction = 1;
            take(StrategySignalKind::Buy);
            s.BandBasePrice = close;
        } else if (s.ReversalBandDown != 0 && close < s.ReversalBandDown) {
            direction = -1;
            take(StrategySignalKind::Sell);
            s.BandBasePrice = close;
        }
    } else if (p.aOptionSLReversalType == 0 || p.aOptionSLReversalType == 1) {
        // Point or %: a close beyond the previous bar's extreme in the direction of its body.
        if (PrevOpen < PrevClose) direction = 1;
        if (PrevOpen > PrevClose) direction = -1;
        if (PrevHigh < close && direction == 1) {
            take(StrategySignalKind::Buy);
        } else if (PrevLow > close && direction == -1) {
            take(StrategySignalKind::Sell);
        }
    }
    if (direction != 0 && s.NewSignalFlag && s.SignalState == 1) s.SignalPending = true;
}

}  // namespace zentor
