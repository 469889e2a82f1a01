/*
 * Turns a filled exit into a hit count and the hit counts into the size of the next entry.
 * CountExitFill revalues the closed position at the fill price, lets CountSystemExit compare the
 * result with money thresholds, then applies the hit limits and hands the counts to the day's
 * record. The stage that CountSystemExit leaves on the entry is what NextEntryQuantity later
 * reads, so the two halves meet only through the entry's fields. Valuation must come before
 * counting, and counting before the limit checks.
 */
#include "orders/ExitCounting.h"

#include "base/EventLog.h"
#include "platform/Clock.h"
#include "trademanager/EngineNotice.h"
#include "trademanager/MdlTradeManagerProfitAndLoss.h"
#include "platform/Basic.h"
#include "settings_store/RobotSettings.h"
#include "trademanager/TradeManagerEntry.h"
#include "trademanager/TradeManagerPorts.h"
#include "trademanager/TradeManagerServices.h"

#include <algorithm>
#include <cmath>

namespace zentor {

namespace {

// The chart strategy "DHL - Reverse", which grows an NSE equity's quantity by a percentage.
constexpr std::int32_t kDhlReverseStrategy = 16;

// A product of money values as the system keeps it: written with 15 significant digits and read
// back, so binary noise never crosses a whole number.
double exitNormalised(double value) { return basic::numberToText(value).toDouble(); }

// Rupee limits for the whole position. The defaults apply when no ratio rule matches: a gain of 1
// or more is a target hit, a loss of 1 or more a stop-loss hit, and 0 is neutral.
struct Thresholds {
    std::int32_t profit = 1;  // G
    std::int32_t loss = -1;   // L, never above 0
};

// The first matching rule wins: target price, stop-loss price, profit amount, then risk amount. A
// side whose setting is off mirrors the other side's distance. With average 100, target 110,
// stop-loss 95, ratio 80 and 50 units, both sides on, the target share is 8.00 a unit, so profit
// is 400, and the stop-loss share is 4.00, so loss is -200.
Thresholds thresholdsFor(const RobotSettings& settings, const TradeManagerEntry& e) {
    const double ratio = settings.OrderTgtSLRatio;
    const bool ratioOn = settings.OrderTgtSLRatioOn;
    // The share of the way from the average price to X that counts as a hit, per unit.
    auto unit = [&](double x) { return basic::roundHalfEven(std::fabs(e.MtoMPrice - x) / 100.0 * ratio, 2); };
    auto sized = [&](double perUnit) { return basic::toInt32(exitNormalised(e.MtoMQty * perUnit)); };
    auto share = [&](std::int32_t amount) {
        return basic::toInt32(std::fabs(static_cast<double>(amount)) / 100.0 * ratio);
    };
    Thresholds t;
    if (e.TargetPrice != 0 && settings.OrderProfitOn && ratioOn) {
        t.profit = sized(unit(e.TargetPrice));
        t.loss = -std::abs(sized(settings.OrderRiskOn ? unit(e.StopLossPrice) : unit(e.TargetPrice)));
    } else if (e.StopLossPrice != 0 && settings.OrderRiskOn && ratioOn) {
        t.loss = -std::abs(sized(unit(e.StopLossPrice)));
        t.profit = sized(settings.OrderProfitOn ? unit(e.TargetPrice) : unit(e.StopLossPrice));
    } else if (e.StockProfitAmount != 0 && settings.StockProfitOn && ratioOn) {
        // Amounts are already for the whole position, so only the ratio is applied: 1000 at ratio
        // 80 gives 800, with no quantity in it.
        t.profit = share(e.StockProfitAmount);
        t.loss = settings.StockRiskOn ? -share(e.StockRiskAmount) : -t.profit;
    } else if (e.StockRiskAmount != 0 && settings.StockRiskOn && ratioOn) {
        t.loss = -share(e.StockRiskAmount);
        t.profit = settings.StockProfitOn ? share(e.StockProfitAmount) : -t.loss;
    }
    return t;
}

// Expects SLHits to include the present hit already. With a start number of 3 the first two hits
// leave the stage alone and the third raises it; that start number is looked at only while the
// stage limit is on.
void raiseStageAfterStopLossHit(const RobotSettings& settings, TradeManagerEntry& e) {
    if (!settings.OrderQtyIncreaseOn || !e.IncrementOn) {
        e.IncrementStage = 0;
        return;
    }
    if (!e.IncrementLimitOn) {
        e.IncrementStage = basic::checkedAdd32(e.IncrementStage, 1);
    } else if (e.IncrementStage >= e.IncrementMaxStage) {
        // Also pulls a stage back down when the maximum was lowered below it.
        e.IncrementStage = e.IncrementMaxStage;
    } else if (!(e.IncrementStartOn && e.SLHits < e.IncrementStartNo)) {
        e.IncrementStage = basic::checkedAdd32(e.IncrementStage, 1);
    }
}

void reportMaximumStage(const TradeManagerServices& services, const TradeManagerEntry& e) {
    services.eventLog.LogEvent(QStringLiteral("Stopped increments in ") + e.TradingSymbol +
                                   QStringLiteral(", The maximum number of increment stage is reached."),
                               static_cast<std::uint32_t>(services.settings.OthersTextColor));
    services.statusBar.SetPanelText(
        1, QStringLiteral("Stopped increment in ") + e.TradingSymbol +
               QStringLiteral(", The maximum number of increment stage is reached."));
}

// An exponent of 0 gives 1, so a stage capped to 0 leaves the quantity unchanged.
std::int32_t power(std::int32_t base, std::int32_t exponent) {
    std::int32_t m = 1;
    for (std::int32_t k = 0; k < exponent; ++k) m = basic::checkedMul32(m, base);
    return m;
}

// The pattern's multiplier for c counted stages; writes the entry's add count (or multiply factor)
// step by step for all s stages, counted or not.
std::int32_t patternMultiplier(TradeManagerEntry& e, std::int32_t s, std::int32_t c) {
    // A pattern outside 1 to 6 returns before the entry is touched.
    const std::int32_t pattern = e.IncrementPattern;
    if (pattern < 1 || pattern > 6) return 1;
    std::int32_t m = 0;
    for (std::int32_t k = 1; k <= s; ++k) {
        switch (pattern) {
            case 1:
            case 3:
                e.IncrementAdd = 1;
                break;
            case 2:
            case 4:
                e.IncrementAdd = 2;
                break;
            case 5:
                e.IncrementAdd = 0;
                break;
            default:
                e.IncrementMultiply = 2;
                break;
        }
        // Steps above the capped stage still reset the add count or factor but no longer move the
        // multiplier.
        if (k > c) continue;
        switch (pattern) {
            case 1:
            case 3:
                m = k;
                break;
            case 2:
                m = basic::checkedMul32(2, k);
                break;
            case 4:
                m = basic::checkedAdd32(basic::checkedMul32(2, k), -1);
                break;
            case 5:
                // Running sum of the steps: 1, 3, 6, 10.
                m = basic::checkedAdd32(m, k);
                break;
            default:
                // Each step subtracts the previous multiplier from a power of two: 1, then 4 - 1 =
                // 3, 8 - 3 = 5, 16 - 5 = 11.
                m = k == 1 ? 1 : basic::checkedAdd32(power(2, k), -static_cast<std::int64_t>(m));
                break;
        }
        // The raised add count lasts for this step only, as the next pass sets it back. Pattern 3
        // ends with 2 at steps 4, 7 and 10, pattern 4 with 3 at steps 3, 5 and 7. It does not feed
        // the multiplier returned here.
        if ((pattern == 3 && k >= 4 && (k - 1) % 3 == 0) || (pattern == 4 && k >= 3 && k % 2 == 1)) {
            e.IncrementAdd = basic::checkedAdd32(e.IncrementAdd, 1);
        }
    }
    return m;
}

}  // namespace

void CountSystemExit(const TradeManagerServices& services, std::int32_t index) {
    const RobotSettings& settings = services.settings;
    TradeManagerEntry& e = services.state.at(index);
    const Thresholds t = thresholdsFor(settings, e);
    // Charges count only in the target test; the loss test below reads the gross figure. A gross
    // gain of 20 with charges of 30 is therefore neutral under the default limits.
    const std::int32_t judged = settings.NetTaxOn ? e.NetMtoM : e.MtoM;
    if (judged >= t.profit) {
        e.TargetHits = basic::checkedAdd32(e.TargetHits, 1);
        e.IncrementStage = 0;
    } else if (t.loss != 0 && e.MtoM <= t.loss) {
        e.SLHits = basic::checkedAdd32(e.SLHits, 1);
        raiseStageAfterStopLossHit(settings, e);
    } else {
        e.NeutralExits = basic::checkedAdd32(e.NeutralExits, 1);
    }
    // The pair takes over the stage itself, not a raise of its own, so both entries grow alike
    // whichever one exited.
    if (e.IncrementOn && e.PairOn && e.PairTradeManagerID > 0) {
        const std::int32_t stage = e.IncrementStage;
        services.state.at(e.PairTradeManagerID).IncrementStage = stage;
    }
}

void CountExitFill(const TradeManagerServices& services, std::int32_t index, double fillPrice,
                   std::int32_t exitCause, const HeldPosition* closed) {
    TradeManagerEntry& e = services.state.at(index);
    const std::int32_t cause = exitCause != 0 ? exitCause : e.ExitCause;
    // The position the exit closes, valued at the fill: the one it was made to close, else the
    // book's (the exit's queuing cleared the entry's own side); the charges stay as last valued.
    const HeldPosition held = closed != nullptr && closed->Qty > 0
                                  ? *closed
                                  : HeldPosition{e.BookSide, e.NetQty, e.NetPrice, 0};
    const bool buy = held.Side == QLatin1String("BUY");
    const bool sell = held.Side == QLatin1String("SELL");
    // Without a known side, a quantity and both prices, the exit is still counted, on the figures
    // the entry already has.
    if ((buy || sell) && held.Qty > 0 && held.AvgPrice > 0 && fillPrice > 0) {
        const double units = static_cast<double>(held.Qty) * e.LotMultiplier;
        // The threshold rules read this quantity and the average price below, so both must
        // describe the closed position before the count.
        e.MtoMQty = basic::checkedMul32(held.Qty, e.LotMultiplier);
        e.MtoMPrice = held.AvgPrice;
        e.MtoMPaise = MdlTradeManager::MarkPaise(buy, units, held.AvgPrice, fillPrice);
        e.MtoM = MdlTradeManager::RupeesOfPaise(e.MtoMPaise);
        // Charges are whole rupees and are scaled to paise: 45 takes off 4500. The 64-bit cast
        // keeps the product from overflowing.
        e.NetMtoMPaise = e.MtoMPaise - static_cast<std::int64_t>(e.MtoMCharges) * 100;
        e.NetMtoM = basic::checkedAdd32(e.MtoM, -static_cast<std::int64_t>(e.MtoMCharges));
    }
    CountSystemExit(services, index);
    const RobotSettings& rs = services.settings;
    const auto stop = [&](std::int32_t code, const QString& notice) {
        e.TradingStopped = true;
        e.StopCode = code;
        MdlTradeManager::EngineNotice(services, notice);
        MdlTradeManager::EngineLog(services, QStringLiteral("STOPPED TRADING in ") + e.TradingSymbol +
                                                 QStringLiteral(" - Stopped successfully."));
    };
    // Both the cause and the count must agree: an exit made for another reason may raise
    // TargetHits to the limit without stopping the entry here.
    if (cause == ExitCauses::TargetHit && rs.OrderTargetRejected && e.TargetHits >= rs.OrderNoOfTarget) {
        stop(StopCodes::TargetHitLimit, QStringLiteral("TARGET LIMIT REACHED in ") + e.TradingSymbol +
                                            QStringLiteral(" - ") + QString::number(e.TargetHits));
    }
    if (cause == ExitCauses::StopLossHit && rs.OrderStoplossRejected && e.SLHits >= rs.OrderNoOfStoploss) {
        stop(StopCodes::StopLossHitLimit, QStringLiteral("STOPLOSS LIMIT REACHED in ") + e.TradingSymbol +
                                              QStringLiteral(" - ") + QString::number(e.SLHits));
    }
    // Runs after the counts and any stop are set; a failed write only raises a notice and undoes
    // nothing.
    if (!services.state.DayHitsOfContracts.Remember(services.clock.now().date(), e))
        MdlTradeManager::EngineNotice(services, QStringLiteral("The day's target and stop-loss hits could not be "
                                                               "written: a start again today would count them "
                                                               "from 0."));
}

std::int32_t NextEntryQuantity(const TradeManagerServices& services, std::int32_t index) {
    TradeManagerEntry& e = services.state.at(index);
    if (!services.settings.OrderQtyIncreaseOn || !e.IncrementOn || e.IncrementStage < 1) return e.Quantity;
    const std::int32_t s = e.IncrementStage;
    // The capped stage sizes the order, while the raw stage is kept for the maximum-stage notice.
    const std::int32_t c = e.IncrementLimitOn ? std::min(s, e.IncrementMaxStage) : s;
    const bool atMaximum = e.IncrementLimitOn && s == e.IncrementMaxStage;

    switch (e.IncrementType) {
        case 1: {
            // An add count of 1 gives stage plus one, other values multiply: at stage 3, add 1
            // gives 4 times the quantity and add 2 gives 6 times.
            std::int32_t t =
                e.IncrementAdd == 1 ? basic::checkedAdd32(c, 1) : basic::checkedMul32(c, e.IncrementAdd);
            if (t == 0) t = 1;
            if (e.IncrementLimitOn && s == basic::checkedAdd32(e.IncrementMaxStage, 1))
                reportMaximumStage(services, e);
            if (e.Exchange == QLatin1String("NSE") && e.InstName == QLatin1String("EQ") &&
                e.ChartStrategyID == kDhlReverseStrategy) {
                // The percentage is cut to two decimals as a fraction, so 12.5 becomes 0.12.
                const double p = basic::roundHalfEven(e.SLIncreaseQtyPercent / 100.0, 2);
                std::int32_t q = e.Quantity;
                for (std::int32_t k = 0; k < s; ++k) {
                    // Growth compounds on whole units: 100 at 25 percent becomes 125, then 125 +
                    // 31 = 156. Normalising before the floor matters: 100 * 0.29 is slightly under
                    // 29 in binary and would otherwise add 28.
                    q = basic::checkedAdd32(basic::toInt32(std::floor(exitNormalised(q * p))), q);
                }
                return q;
            }
            return basic::checkedMul32(e.Quantity, t);
        }
        case 2: {
            // A factor of 2 at stage 3 gives 8 times the quantity. A factor of 0 would give an
            // empty order, so it falls back to 1.
            std::int32_t m = power(e.IncrementMultiply, c);
            if (m == 0) m = 1;
            if (atMaximum) reportMaximumStage(services, e);
            return basic::checkedMul32(e.Quantity, m);
        }
        case 3: {
            if (e.IncrementPattern == 0) return e.Quantity;
            // This call may overwrite IncrementAdd or IncrementMultiply, the same fields that
            // types 1 and 2 take as input.
            std::int32_t m = patternMultiplier(e, s, c);
            // With no counted stage (a maximum stage of 0) no pattern step applies: the entry's
            // own quantity, never an order of 0.
            if (m < 1) m = 1;
            if (atMaximum) reportMaximumStage(services, e);
            return basic::checkedMul32(e.Quantity, m);
        }
        default:
            return e.Quantity;
    }
}

}  // namespace zentor
