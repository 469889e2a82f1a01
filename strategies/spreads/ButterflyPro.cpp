// Butterfly Pro's two per-leg steps of the leg loop: on the bar of a BUY or SELL signal the
// butterfly is adjusted towards it (one leg of the signal's side enters, its neighbour's quantity
// doubles, the opposite side's leg leaves and its quantity is restored); on every other bar each leg
// holding a position is tested for its booking level, and the booked legs are told in one alert.
// Neither sends an order: the hand-off and the strike shift act on the state left here.

#include "platform/Basic.h"
#include "strategies/framework/TradeSupport.h"
#include "strategies/spreads/OptionSpreadsRun.h"

#include <cmath>

namespace zentor {

namespace {

const QString kButterflyCall = QStringLiteral("CE");
const QString kButterflyPut = QStringLiteral("PE");
const QString kButterflyExit = QStringLiteral("EXIT");
const QString kButterflyAdjustmentKind = QStringLiteral("ADJUSTMENT");
constexpr std::int16_t kButterflyTrue = -1;

}  // namespace

void OptionSpreadsRun::AdjustButterflyLegs(std::int32_t row) {
    if (p.aOptionButterflyAdjestment == 0) return;
    // One adjustment per signal: a signal whose hand-off waits for a later bar is not adjusted,
    // nor told, again.
    if (s.ButterflyAdjustedRecord == s.SignalRecord) return;
    SpreadLeg& x = legAt(row);
    const bool inner = (x.OptionType == kButterflyCall && x.Strike == s.AtmCEStrike) ||
                       (x.OptionType == kButterflyPut && x.Strike == s.AtmPEStrike);
    if (!inner) return;
    // The legs it works with: its pair (same type, other strike), its straddle partner and that
    // partner's pair. A link that names no leg adjusts nothing.
    const auto linked = [&](std::int32_t number) { return number >= 1 && number <= legCount(); };
    if (!linked(x.PairLegNo) || !linked(x.StraddleLegNo)) return;
    SpreadLeg& pair = legAt(x.PairLegNo);
    SpreadLeg& straddle = legAt(x.StraddleLegNo);
    if (!linked(straddle.PairLegNo)) return;
    SpreadLeg& straddlePair = legAt(straddle.PairLegNo);
    const std::int32_t spread = p.aOptionButterflyProSpreadType;
    if (spread != 0 && spread != 1) return;

    // The side branch, by the option type of x and the price of the leg that would enter.
    QString branch;
    const bool priced = test([&] {
        const double price = spread == 0 ? lastPrice(x.ScripId) : lastPrice(pair.ScripId);
        return price != 0;
    });
    if (priced && x.OptionType == kButterflyCall) branch = kButterflyCall;
    if (priced && x.OptionType == kButterflyPut) branch = kButterflyPut;
    if (branch.isEmpty()) return;

    // The leg that is in the trade on its own side: the inner one (0) or the wing (1).
    const bool booking = p.aOptionButterflyBookingStatus != 0;
    const bool inTrade = spread == 0 ? x.Side == x.LegTrend && pair.Side != x.Side && x.Enabled && !booking
                                     : pair.Side == pair.LegTrend && x.Side != pair.Side && pair.Enabled && !booking;
    if (!inTrade || p.aOptionButterflyProAdjType != 0) return;

    const bool call = branch == kButterflyCall;
    const bool triggered =
        pair.Strike == (call ? s.OtmCEStrike : s.OtmPEStrike) && pair.OrderDirection == 1 &&
        s.SignalTrend == (call ? StrategySignalKind::Buy : StrategySignalKind::Sell);
    if (!triggered) return;

    SpreadLeg& entering = spread == 0 ? pair : x;
    SpreadLeg& doubled = spread == 0 ? x : pair;
    SpreadLeg& leaving = spread == 0 ? straddlePair : straddle;
    SpreadLeg& restored = spread == 0 ? straddle : straddlePair;
    SpreadLeg& restoredFrom = spread == 0 ? straddlePair : straddle;
    const std::int32_t afterEntry = doubled.LegNo;
    const std::int32_t afterExit = restored.LegNo;

    p.aOptionButterflyStrikeReset = kButterflyTrue;
    entering.LegTrend = entering.Side;
    step([&] { entering.LegPrice = lastPrice(entering.ScripId); });
    entering.LegRecord = RecordCount;
    entering.Enabled = true;
    entering.LegAction = entering.Side;
    entering.StrikeReview = true;
    step([&] {
        TradeManagerEntry* e = legEntryOf(entering);
        if (e) e->OrderDirections = entering.OrderDirection;
        TradeManagerEntry* d = legEntryOf(doubled);
        if (e && d) d->Quantity = basic::checkedMul32(2, e->Quantity);
    });
    if (IsStrikeShiftRequired(c, afterEntry)) {
        SpreadLeg& tested = legAt(afterEntry);
        tested.StrikeReview = true;
        tested.ExitForShift = true;
    }
    leaving.LegAction = kButterflyExit;
    leaving.Enabled = false;
    leaving.StrikeReview = true;
    step([&] {
        TradeManagerEntry* r = legEntryOf(restored);
        TradeManagerEntry* from = legEntryOf(restoredFrom);
        if (r && from) r->Quantity = from->Quantity;
    });
    if (IsStrikeShiftRequired(c, afterExit)) {
        SpreadLeg& tested = legAt(afterExit);
        tested.StrikeReview = true;
        tested.ExitForShift = true;
    }
    s.ButterflyAdjustedRecord = s.SignalRecord;
    step([&] {
        QString kind = c.signal().CurrentSignal;
        c.live.RaiseSignalAlert(kind,
                                call ? QStringLiteral("Butterfly Pro! BUY signal.")
                                     : QStringLiteral("Butterfly Pro! SELL signal."),
                                true);
    });
}

void OptionSpreadsRun::CheckButterflyBooking(std::int32_t row) {
    SpreadLeg& x = legAt(row);
    // A leg already marked for its exit waits for it and is not booked again.
    if (x.Enabled && !x.ExitForShift && p.aOptionButterflyAdjestmentPrc > 0) {
        double base = 0;
        double ltp = 0;
        double amount = 0;
        const bool hit = test([&] {
            TradeManagerEntry* e = legEntryOf(x);
            if (e == nullptr || !e->PositionOpen) return false;
            // The price the leg's last robot order was asked for.
            base = e->FirstOrderPrice;
            ltp = lastPrice(x.ScripId);
            if (base != 0) amount = base / 100 * p.aOptionButterflyAdjestmentPrc;
            if (base <= 0 || ltp <= 0 || amount <= 0) return false;
            if (x.Side == StrategySignalKind::Buy) return base + amount <= ltp;
            if (x.Side == StrategySignalKind::Sell) return base - amount >= ltp;
            return false;
        });
        if (hit) {
            x.ExitForShift = true;
            x.StrikeReview = true;
            p.aOptionButterflyBookingStatus = kButterflyTrue;
            BookingText += x.TradingSymbol + QStringLiteral(" @ ") + basic::numberToText(ltp) +
                           QStringLiteral(" Target :") + basic::numberToText(basic::roundHalfEven(amount, 2)) +
                           QStringLiteral("(") + basic::numberToText(p.aOptionButterflyAdjestmentPrc) +
                           QStringLiteral("%) ;");
        }
    }
    // After the last leg, the legs booked in this pass are told at once.
    if (row == legCount() && p.aOptionButterflyBookingStatus != 0) {
        p.aOptionButterflyStrikeReset = kButterflyTrue;
        p.aOptionButterflyBookingStatus = 0;
        c.signal().CurrentSignalRecord = 0;
        step([&] {
            QString kind = kButterflyAdjustmentKind;
            c.live.RaiseSignalAlert(kind, QStringLiteral("Butterfly Pro! Booking signal in ") + BookingText, true);
        });
        BookingText.clear();
    }
}

}  // namespace zentor
