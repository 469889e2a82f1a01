/*
 * Turns the net position of a trade-manager entry into a target price and a stop-loss price.
 * NetPositionChanged runs after a fill: it drops the prices of a position that ended, hands the
 * price mode back, and then calls GetNetOrderTargetAndSL when a per-order setting is on. That
 * function works out units, charges and a pair's booked result, gets a distance per unit for each
 * side from distanceOf, and adds it to or subtracts it from the average price. Results are written
 * straight into the shared entry, and PLMode decides whether they may be replaced.
 */
#include "trademanager/MdlTradeManagerTargets.h"

#include "base/MdlCommFunction.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "settings_store/MdlSettings.h"
#include "settings_store/RobotSettings.h"
#include "settings_store/TaxTable.h"
#include "trademanager/CheckedDivide.h"
#include "trademanager/MdlTradeManagerLookups.h"
#include "trademanager/TradeManagerEntry.h"
#include "trademanager/TradeManagerServices.h"

#include <cmath>
#include <optional>

namespace zentor::MdlTradeManager {

namespace {

using detail::divide;

// Tick class 1 (0.05), rounded down.
double toTick(double price) { return MdlCommFunction::RoundToTickSize(price, 1, 1); }

// Estimated tax and brokerage of the position's round trip, in whole rupees (halves to the even
// rupee), the same whole-rupee figure the trader sees for the position's charges.
double roundTripCharges(const TradeManagerServices& services, const TradeManagerEntry& e, double n,
                        double price) {
    const TaxTableEntry& t = TaxOf(services, e.ScripID);
    // Under the Turnover scheme the brokerage is itself a percentage, so it joins the tax rate;
    // the other schemes add it below as a fee.
    const double rate = t.Scheme == TaxScheme::Turnover ? t.TaxPercent + t.Brokerage : t.TaxPercent;
    // Both legs are taken at the entry price, as the exit price is not known yet: 100 units at 200
    // with a rate of 0.05 give 10 a leg, 20 in all.
    const double percentPart = n * price * rate / 100 * 2;
    double fee = 0;
    if (t.Scheme == TaxScheme::Lot) {
        // Charged per lot on entry and exit: 150 units with a lot size of 50 are 3 lots, so a
        // brokerage of 20 gives 120.
        fee = basic::roundHalfEven(divide(n, e.LotSize)) * 2 * t.Brokerage;
    } else if (t.Scheme == TaxScheme::Order) {
        // The orders that opened the position plus one order to close it: 2 opening orders at 20
        // give 60.
        fee = (static_cast<double>(e.OpenOrderCount) + 1) * t.Brokerage;
    }
    return basic::roundHalfEven(fee + percentPart);
}

// The distance per unit for one side (target or stop loss): the stored amount of this scrip
// when there is one, else the per-order setting. Nothing for a kind other than rupees or percent.
struct Distance {
    double perUnit = 0;
    bool individual = false;
};
// Kind 0 spreads a rupee amount over the units; kind 1 takes the setting as a percentage of the
// price (1.5 at 200 is 3 per unit). A stored amount is in rupees under both kinds and is always
// divided, and a stored value of 0 or less falls back to the setting.
std::optional<Distance> distanceOf(std::int32_t kind, std::int32_t stored, double settingAmount,
                                   bool increaseBase, double n, double q, double price) {
    if (kind == 0) {
        // With the increase base, the amount is spread over the entry's own Quantity, so the
        // distance does not shrink as the position grows: 1000 rupees over 50 units stays 20,
        // where 100 open units would make it 10.
        const double base = increaseBase ? q : n;
        if (stored > 0) return Distance{divide(stored, base), true};
        return Distance{divide(settingAmount, base), false};
    }
    if (kind == 1) {
        if (stored > 0) return Distance{divide(stored, q), true};
        return Distance{price / 100 * settingAmount, false};
    }
    return std::nullopt;
}

// The colour is left alone here; it is set again with the next computed target.
void clearTarget(TradeManagerEntry& e) {
    e.TargetModified = false;
    e.LastOrderNo = 0;
    e.TargetPrice = 0;
    e.TargetBasePrice = 0;
}

void clearStopLoss(TradeManagerEntry& e) {
    e.StopLossModified = false;
    e.StopLossQty = 0;
    e.StopLossPrice = 0;
    e.StopLossBasePrice = 0;
    e.OrderSLLevel = 0;
}

// An empty previous side means there was no position, so a first fill does not count as an end.
bool isSide(const QString& side) { return side == QLatin1String("BUY") || side == QLatin1String("SELL"); }

}  // namespace

void NetPositionChanged(const TradeManagerServices& services, std::int32_t index, const QString& previousSide) {
    if (index < 1) return;
    try {
        TradeManagerEntry& e = services.state.at(index);
        // BUY to SELL or BUY to flat ends the position; BUY 2 to BUY 3 does not.
        const bool ended = isSide(previousSide) && (e.NetQty == 0 || e.NetSide != previousSide);
        if (ended && e.PLMode != EntryPLModes::ChartStrategy) {
            clearTarget(e);
            clearStopLoss(e);
        }
        // This must come before the recalculation, which prices an open position only in mode
        // Nobody.
        if (ended && e.PLMode == EntryPLModes::TradeManager) e.PLMode = e.PrevPLMode;
        const RobotSettings& rs = services.settings;
        if (rs.OrderProfitOn || rs.OrderRiskOn) GetNetOrderTargetAndSL(services, index);
        TradeManagerEntry& after = services.state.at(index);
        // Catches a flat entry whose previous side was neither BUY nor SELL, which the check above
        // passes over.
        if (after.NetQty == 0 && after.PLMode == EntryPLModes::TradeManager) after.PLMode = after.PrevPLMode;
    } catch (const BasicError& error) {
        services.LogFailure(QStringLiteral("NetPositionChanged"), error.description(), error.number());
    }
}

void GetNetOrderTargetAndSL(const TradeManagerServices& services, std::int32_t index) {
    if (index < 1) return;
    try {
        TradeManagerState& state = services.state;
        const RobotSettings& rs = services.settings;
        TradeManagerEntry& e = state.at(index);

        const double m = e.LotMultiplier;
        // n is the units now open, q the units of the entry's configured quantity.
        const double n = static_cast<double>(e.NetQty) * m;
        const double q = static_cast<double>(e.Quantity) * m;
        const double p = e.NetPrice;
        const bool increaseBase = rs.OrderQtyIncreaseOn && e.IncrementOn;

        double charges = 0;
        if (rs.NetTaxOn) charges = roundTripCharges(services, e, n, p);

        double pairLoss = 0;
        if (e.PairOn && e.PairMode == 1) {
            const TradeManagerEntry& partner = state.at(e.PairTradeManagerID);
            pairLoss = rs.NetTaxOn ? static_cast<double>(partner.BookedNetPL) + e.BookedNetPL
                                   : static_cast<double>(partner.BookedPL) + e.BookedPL;
        }

        // Target.
        if (rs.OrderProfitOn && e.NetQty > 0 && e.PLMode == EntryPLModes::Nobody) {
            e.TargetModified = true;
            // LastOrderNo receives the net quantity, as StopLossQty does on the stop-loss side.
            e.LastOrderNo = e.NetQty;
            const std::int32_t stored = services.history.TgtHistoryValue(e.Exchange, e.ScripID, 0, 0);
            const auto d0 =
                distanceOf(rs.OrderProfitType, stored, rs.OrderProfitAmount, increaseBase, n, q, p);
            if (d0) {
                e.TargetColour = d0->individual ? rs.IndividualTGTColor : 0;
                double d = d0->perUnit;
                // Charges push the target out so that the profit is net: 1000 rupees on 100 units
                // bought at 200 is 10 per unit, charges of 200 add 2, and the target is 212.
                if (rs.NetTaxOn) d += divide(charges, n);
                // A pair's booked loss: in rupees the target moves out so that the next exit
                // recovers the loss; in percent it moves in by the loss per unit, so that the pair
                // is closed sooner.
                if (pairLoss < 0) {
                    // A booked loss of 500 over 100 units is 5 per unit: a rupee distance of 10
                    // becomes 15, a percent distance of 3 becomes -2 and is then held at 0.
                    const double perUnit = std::fabs(divide(pairLoss, n));
                    d = rs.OrderProfitType == 0 ? d + perUnit : d - perUnit;
                }
                // A target on the losing side of the entry price would book a loss as a "target":
                // at worst it sits at the entry price.
                if (d < 0) d = 0;
                if (e.NetSide == QLatin1String("BUY")) {
                    e.TargetPrice = toTick(p + d);
                    e.TargetBasePrice = e.TargetPrice;
                } else if (e.NetSide == QLatin1String("SELL")) {
                    e.TargetPrice = toTick(p - d);
                    e.TargetBasePrice = e.TargetPrice;
                }
            }
        } else if (e.PLMode == EntryPLModes::Nobody || e.NetQty == 0) {
            // Reached when the setting is off or the position is flat. An open position in another
            // mode skips both branches and keeps its prices.
            clearTarget(e);
        }

        // Stop loss.
        if (rs.OrderRiskOn && e.NetQty > 0 && e.PLMode == EntryPLModes::Nobody) {
            e.StopLossModified = true;
            e.StopLossQty = e.NetQty;
            const std::int32_t stored = services.history.RiskHistoryValue(e.Exchange, e.ScripID, 0, 0);
            const auto s0 = distanceOf(rs.OrderRiskType, stored, rs.OrderRiskAmount, increaseBase, n, q, p);
            if (!s0) return;
            e.StopLossColour = s0->individual ? rs.IndividualSLColor : 0;
            double s = s0->perUnit;
            // Charges pull the stop in, because they are part of the loss: a risk of 1000 on 100
            // units bought at 200 is 10 per unit, charges of 200 take off 2, and the stop is 192,
            // where 800 of price loss and 200 of charges make 1000.
            if (rs.NetTaxOn) s -= divide(charges, n);
            if (e.NetSide == QLatin1String("BUY")) {
                e.StopLossPrice = toTick(p - s);
            } else if (e.NetSide == QLatin1String("SELL")) {
                e.StopLossPrice = toTick(p + s);
            } else {
                return;
            }
            e.StopLossBasePrice = e.StopLossPrice;
        } else if (e.PLMode == EntryPLModes::Nobody || e.NetQty == 0) {
            clearStopLoss(e);
        }
    } catch (const BasicError& error) {
        services.LogFailure(QStringLiteral("GetNetOrderTargetAndSL"), error.description(), error.number());
    }
}

}  // namespace zentor::MdlTradeManager
