/*
 * Raises stop losses and risk limits in stages as profit grows, on three scales that share one
 * stage calculation. Each management function checks its switches, asks NextStage whether the
 * profit moves the stored stage, and on a move writes the new stage with its new prices or risk
 * and announces it. The stored stage is the memory between calls: since NextStage answers 0 for a
 * stage already reached, a profit that falls back leaves the raised limits in place. BasicErrors,
 * such as a zero step, are logged by the function that was called and do not reach its caller.
 */
#include "trademanager/StopLossStages.h"

#include "marketdata/QuoteStore.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "settings_store/RobotSettings.h"
#include "trademanager/EngineNotice.h"
#include "trademanager/MdlTradeManagerLookups.h"
#include "trademanager/TradeManagerEntry.h"
#include "trademanager/TradeManagerServices.h"

#include <cmath>
#include <cstdlib>

namespace zentor::MdlTradeManager {

namespace {

using basic::numberToText;
using basic::roundHalfEven;

bool hasSide(const TradeManagerEntry& e) {
    return e.NetSide == QLatin1String("BUY") || e.NetSide == QLatin1String("SELL");
}

// The risk a stage sets on the stock and day scales: -|S1|, -|S2|, or -|S2 + (n - 2) x SInf|.
std::int32_t stageRisk(std::int32_t stage, std::int32_t s1, std::int32_t s2, std::int32_t sInf) {
    // Held in 64 bits so that taking the absolute value cannot overflow; the checked addition at
    // the end brings it back to 32. With S2 = 1000 and SInf = 500, stage 4 gives -(1000 + 2 x 500)
    // = -2000, a floor of 2000 rupees profit, whatever the signs of the levels were.
    std::int64_t risk = s1;
    if (stage >= 3) {
        risk = basic::checkedAdd32(s2, basic::checkedMul32(stage - 2, sInf));
    } else if (stage == 2) {
        risk = s2;
    }
    return basic::checkedAdd32(0, -std::llabs(risk));
}

// The amount a stock or day notice quotes for a move from stage `from` to stage `to`.
std::int32_t shownAmount(std::int32_t from, std::int32_t to, std::int32_t l1, std::int32_t l2,
                         std::int32_t inf) {
    if (to >= 3) {
        if (from <= 2) return basic::checkedAdd32(l2, inf);
        // This is the profit at which stage `to` begins: from 3 to 5 with l2 = 2000 and inf = 1000
        // it is 3 x 1000 + 2000 = 5000.
        return basic::checkedAdd32(basic::checkedMul32(to - 2, inf), l2);
    }
    return to == 2 ? l2 : l1;
}

}  // namespace

std::int32_t NextStage(double profit, double l1, double l2, double inf, std::int32_t stage) {
    if (profit >= l2 + inf) {
        // Tested before the division because a floating-point division by zero would give infinity
        // and raise no error.
        if (inf == 0) throw BasicError::divisionByZero();
        // Stage 3 begins one full step above l2, hence the 2 added. With l2 = 2000 and inf = 1000
        // a profit of 4500 gives floor(2.5) + 2 = 4, reached at once even from stage 0.
        const std::int32_t n = basic::checkedAdd32(basic::toInt32(std::floor((profit - l2) / inf)), 2);
        if (stage <= 2) return n;
        if (profit >= l2 + (stage - 2) * inf && n > stage) return n;
        return 0;
    }
    // Here the profit is below l2 + inf. The higher level is tried first, so a profit beyond both
    // levels goes straight to stage 2, and a stage of 2 or more yields 0.
    if (profit >= l2 && stage < 2) return 2;
    if (profit >= l1 && stage < 1) return 1;
    return 0;
}

void SL_Management_in_Order(const TradeManagerServices& services, RobotSettings& robot, std::int32_t index) {
    try {
        TradeManagerEntry& e = services.state.at(index);
        if (!hasSide(e) || !e.PositionOpen) return;
        const double ltp = roundHalfEven(SymbolOf(services.quotes, e.ScripID).LastPrice, 2);
        if (!robot.OrderSLManagementOn || !(e.OrderSLLvl1 < e.OrderSLLvl2)) return;
        if (robot.OrderSLLvl1 < 1) robot.OrderSLLvl1 = 1;
        if (e.NetPrice <= 0 || !e.StopLossModified || e.StopLossPrice <= 0 || ltp <= 0) {
            // With no stop loss set the stages start again from 0. When only a price is missing
            // the level is kept, so a moment without a quote does not lose the progress.
            if (!e.StopLossModified) e.OrderSLLevel = 0;
            return;
        }

        const bool buy = e.NetSide == QLatin1String("BUY");
        const double entry = e.NetPrice;
        // The base prices are used because the current target and stop loss are moved below;
        // measuring from those would change the size of a percent with every stage.
        const double base = e.TargetModified ? e.TargetBasePrice : e.StopLossBasePrice;
        const double gain = roundHalfEven(buy ? ltp - entry : entry - ltp, 2);
        // One percent of the distance in price: entry 200 and base 220 give 0.2, so a level of 50
        // percent lies 10.00 from the entry.
        const double unit = roundHalfEven(std::abs(base - entry) / 100, 4);
        const auto level = [unit](std::int32_t percent) { return roundHalfEven(percent * unit, 2); };
        const double t1 = level(e.OrderTgtLvl1);
        const double t2 = level(e.OrderTgtLvl2);
        const double ti = level(e.OrderTgtInfinite);
        const double s1 = level(e.OrderSLLvl1);
        const double s2 = level(e.OrderSLLvl2);
        const double si = level(e.OrderSLInfinite);

        const std::int32_t k = e.OrderSLLevel;
        // A position without gain cannot move a stage, even when its levels are 0.
        const std::int32_t n = gain > 0 ? NextStage(gain, t1, t2, ti, k) : 0;
        if (n == 0) {
            if (k == 0) e.OrderSLPosition = 0;
            return;
        }

        double slShift = s1;
        double targetShift = t2;
        std::int64_t percent = e.OrderTgtLvl1;
        // The target is put where the next stage begins, so the price has room to reach it. With
        // t2 = 16, ti = 4, s2 = 10, si = 2 and stage 3, a BUY at 200 gets its stop loss at 212 and
        // its target at 224, and stage 4 begins at a gain of 24.
        if (n >= 3) {
            slShift = s2 + (n - 2) * si;
            targetShift = t2 + (n - 1) * ti;
            percent = static_cast<std::int64_t>(n - 1) * e.OrderTgtInfinite + e.OrderTgtLvl2;
        } else if (n == 2) {
            // The second stage moves the target out by the stop-loss step, not the target step.
            slShift = s2;
            targetShift = t2 + si;
            percent = e.OrderTgtLvl2;
        }
        // Both prices move to the winning side of the entry: a shift of 10 on a SELL at 200 puts
        // the stop loss at 190.
        const double sign = buy ? 1.0 : -1.0;
        e.StopLossPrice = roundHalfEven(entry + sign * slShift, 2);
        e.TargetPrice = roundHalfEven(entry + sign * targetShift, 2);
        e.OrderSLLevel = n;
        e.OrderSLPosition = n;
        // The former holder is saved only at the first takeover; later stages would otherwise
        // overwrite it with TradeManager.
        if (e.PLMode != EntryPLModes::TradeManager) {
            e.PrevPLMode = e.PLMode;
            e.PLMode = EntryPLModes::TradeManager;
        }
        EngineNotice(services, numberToText(percent) +
                                   (buy ? QStringLiteral("% Target Reached | BUY Order in ")
                                        : QStringLiteral("% Target Reached | SELL Order in ")) +
                                   e.TradingSymbol + QStringLiteral(" @ ") + numberToText(e.NetPrice) +
                                   QStringLiteral(" | Shifted=> Stop loss: ") +
                                   numberToText(e.StopLossPrice) + QStringLiteral(" & Target: ") +
                                   numberToText(e.TargetPrice));
    } catch (const BasicError& error) {
        services.LogFailure(QStringLiteral("SL_Management_in_Order"), error.description(), error.number());
    }
}

void SL_Management_in_Stock(const TradeManagerServices& services, std::int32_t index) {
    try {
        TradeManagerEntry& e = services.state.at(index);
        const RobotSettings& rs = services.settings;
        if (!rs.StockSLManagementOn || !hasSide(e) || !e.PositionOpen) return;
        // Either switch is enough, the entry's own or the general one.
        if (!e.StockRiskOn && !rs.StockRiskOn) return;
        // Whole rupees, with charges deducted when NetTaxOn is set, so the same price can reach a
        // stage later.
        const double profit = rs.NetTaxOn ? e.NetMtoM : e.MtoM;
        const std::int32_t k = e.StockSLLevel;
        const std::int32_t n = NextStage(profit, e.StockTgtLvl1, e.StockTgtLvl2, e.StockTgtInfinite, k);
        if (n == 0) return;
        // Both amounts are worked out before the entry is written, so an overflow leaves the old
        // stage and risk in force together. With levels of 1000 and 2000, a step of 1000 and S1 =
        // 500, a profit of 1200 moves stage 0 to 1 and the risk to -500.
        const std::int32_t risk = stageRisk(n, e.StockSLLvl1, e.StockSLLvl2, e.StockSLInfinite);
        const std::int32_t amount = shownAmount(k, n, e.StockTgtLvl1, e.StockTgtLvl2, e.StockTgtInfinite);
        e.StockSLLevel = n;
        e.StockSLPosition = n;
        e.StockRiskAmount = risk;
        EngineNotice(services, QString::number(amount) + QStringLiteral(" - STOCK TARGET-") +
                                   QString::number(n) + QStringLiteral(" REACHED in ") + e.TradingSymbol +
                                   QStringLiteral(", STOCK RISK MODIFIED @ ") + QString::number(risk));
    } catch (const BasicError& error) {
        services.LogFailure(QStringLiteral("SL_Management_in_Stock"), error.description(), error.number());
    }
}

void SL_Management_in_Day(const TradeManagerServices& services, RobotSettings& robot) {
    try {
        // Day stages need the net risk switch as well, as they only move the limit it governs.
        if (!robot.DaySLManagementOn || !robot.NetRiskOn) return;
        // The day's stage lives in the settings object, not in an entry, so it applies across all
        // scrips. Nothing here lowers it.
        const std::int32_t k = robot.DayTrailLevel;
        const std::int32_t n =
            NextStage(services.state.DayNetPL, robot.DayTgtLvl1, robot.DayTgtLvl2, robot.DayTgtInfinite, k);
        if (n == 0) return;
        const std::int32_t risk = stageRisk(n, robot.DaySLLvl1, robot.DaySLLvl2, robot.DaySLInfinite);
        const std::int32_t amount =
            shownAmount(k, n, robot.DayTgtLvl1, robot.DayTgtLvl2, robot.DayTgtInfinite);
        // Stage and risk are written together, before the notice, so a notice that fails does not
        // undo the move or repeat it at the next call.
        robot.DayTrailLevel = n;
        robot.DayTrailRiskAmount = risk;
        EngineNotice(services, QString::number(amount) + QStringLiteral(" - DAY TARGET LVL-") +
                                   QString::number(n) + QStringLiteral(" REACHED, DAY RISK MODIFIED @ ") +
                                   QString::number(risk));
    } catch (const BasicError& error) {
        services.LogFailure(QStringLiteral("SL_Management_in_Day"), error.description(), error.number());
    }
}

}  // namespace zentor::MdlTradeManager
