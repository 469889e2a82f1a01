// Whether an option leg should move to another strike of its type whose live price lies nearer the
// premium the leg's strike was chosen for.

#include "marketdata/QuoteStore.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "strategies/framework/TradeSupport.h"
#include "trademanager/TradeManagerEntry.h"

#include <cmath>

namespace zentor {

namespace {

// The last price of symbol n; a number outside the symbol store fails the test.
double lastPrice(const QuoteStore& quotes, std::int32_t n) {
    const auto symbols = quotes.Symbols();
    if (n < 0 || static_cast<std::size_t>(n) >= symbols.size()) throw BasicError::subscriptOutOfRange();
    return symbols[static_cast<std::size_t>(n)].LastPrice;
}

bool strikeShiftRequired(StrategyChart& c, std::int32_t legRow) {
    if (!c.entry(c.window.scrip.TradeManagerID).RobotTradeOn) return false;
    const std::vector<SpreadLeg>& legs = c.state.SpreadLegs;
    const std::vector<OptionChainRow>& chain = c.state.OptionChain;
    // Both tables are 1-based; element 0 holds no row.
    if (legRow < 1 || static_cast<std::size_t>(legRow) >= legs.size()) return false;
    if (chain.size() < 2) return false;

    const QuoteStore& quotes = c.window.services().quotes;
    const SpreadLeg& leg = legs[static_cast<std::size_t>(legRow)];
    const double premium = basic::roundHalfEven(leg.RefPremium, 0);
    const double ownDistance = std::fabs(premium - lastPrice(quotes, leg.ScripId));
    double bestDistance = ownDistance;
    std::int32_t best = leg.ScripId;
    for (std::size_t i = 1; i < chain.size(); ++i) {
        if (chain[i].OptionType != leg.OptionType) continue;
        const double price = lastPrice(quotes, chain[i].ScripId);
        if (price <= 0) continue;
        const double distance = std::fabs(premium - price);
        // Strictly nearer only: on a tie the earlier choice, the leg's own strike first, stays.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = chain[i].ScripId;
        }
    }
    return best != leg.ScripId && ownDistance > 0 && (ownDistance - bestDistance) / ownDistance > 0;
}

}  // namespace

bool IsStrikeShiftRequired(StrategyChart& c, std::int32_t legRow) {
    try {
        return strikeShiftRequired(c, legRow);
    } catch (const BasicError&) {
        return false;
    }
}

}  // namespace zentor
