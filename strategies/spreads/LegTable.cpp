// The spread leg table, rebuilt from the chosen strikes: one leg per valid chain row on a chosen
// strike whose pair lies inside the chain's strike range, with the side, direction, reference
// premium and role flags of its place in the spread type.

#include "strategies/spreads/OptionSpreadsRun.h"

#include "chart/window/ChartWindow.h"

namespace zentor {

namespace {

namespace Kind = StrategySignalKind;

// A leg's place in its spread type.
struct LegTableRole {
    // Held by reference, so the string must outlive the record; the records below are temporaries
    // that last only for the call to legTableApply.
    const QString& side;
    bool optionLeg;
    bool balanceLeg;
    bool entryEnabled;
    double premium;
    // HandOffLegs reads this as an entry condition on the pair: 1 waits until the pair's position
    // is open, 2 enters only while it is not, 0 enters regardless.
    std::int32_t role;
};

void legTableApply(SpreadLeg& leg, const LegTableRole& r) {
    leg.Side = r.side;
    // Derived from the side so the two cannot disagree: HandOffLegs enters a leg only when its
    // trend and this number name the same side.
    leg.OrderDirection = r.side == Kind::Buy ? 1 : 2;
    leg.LotFactor = 1;
    leg.OptionLegFlag = r.optionLeg;
    leg.BalanceLeg = r.balanceLeg;
    leg.EntryEnabled = r.entryEnabled;
    leg.RefPremium = r.premium;
    leg.LegRole = r.role;
}

}  // namespace

// Whatever the old rows carried is dropped, and leg numbers follow chain order. TradeManagerID and
// PairTradeManagerID, which the hand-off needs, are not filled in here.
void OptionSpreadsRun::RebuildSpreadLegs() {
    std::vector<SpreadLeg>& legs = c.state.SpreadLegs;
    // Row 0 is a placeholder, so legs count from 1 and the table size before an append is the new
    // leg's number.
    legs.assign(1, SpreadLeg{});
    s.HeldBackLegsReported.clear();  // rows of the old table
    // Stays 0 when the chart's entry cannot be read; the legs are still built.
    std::int32_t chartHwnd = 0;
    step([&] { chartHwnd = chartEntry().ChartHwnd; });
    const bool atmBand = p.aOptionAtmIsBand != 0;
    const bool otmBand = p.aOptionOtmIsBand != 0;
    const std::vector<OptionChainRow>& chain = c.state.OptionChain;
    for (std::size_t i = 1; i < chain.size(); ++i) {
        const OptionChainRow& row = chain[i];
        if (!row.IsValid) continue;
        const bool ce = row.OptionType == QLatin1String("CE");
        const bool pe = row.OptionType == QLatin1String("PE");
        // Calls and puts have separate strikes: with AtmCEStrike 22000 and AtmPEStrike 21900, a
        // call at 21900 is not an inner leg.
        const bool atm = (ce && row.Strike == s.AtmCEStrike) || (pe && row.Strike == s.AtmPEStrike);
        const bool otm = (ce && row.Strike == s.OtmCEStrike) || (pe && row.Strike == s.OtmPEStrike);
        if (!((atm && atmBand) || (otm && otmBand))) continue;

        SpreadLeg leg;
        leg.LegNo = static_cast<std::int32_t>(legs.size());
        leg.ChainRow = static_cast<std::int32_t>(i);
        leg.ScripId = row.ScripId;
        leg.TradingSymbol = row.TradingSymbol;
        leg.OptionType = row.OptionType;
        leg.Strike = row.Strike;
        leg.StrategyID = c.signal().ChartStrategyID;
        leg.ChartHwnd = chartHwnd;
        leg.IsActive = true;
        // Set before the role is known, so a row that ends up inactive sets it too.
        s.LegsReady = true;

        // The role: the inner strikes first, then (butterflies only) the outer ones.
        const double shortPrice = p.aOptionButterflyShortPrice;
        const double longPrice = p.aOptionButterflyLongPrice;
        const double premium = p.aOptionStrickPrcPremium;
        switch (p.aOptionSpreadsType) {
            case 0:
                // The short leg has role 1 and so waits for its long wing, which has role 0.
                if (atm) legTableApply(leg, {Kind::Sell, true, true, true, shortPrice, 1});
                else legTableApply(leg, {Kind::Buy, true, false, true, longPrice, 0});
                break;
            case 1:
                if (p.aOptionButterflyProSpreadType == 0) {
                    // Here the short leg leads and the wing follows; the next branch swaps the
                    // two.
                    if (atm) legTableApply(leg, {Kind::Sell, true, true, true, shortPrice, 0});
                    else legTableApply(leg, {Kind::Buy, true, false, false, longPrice, 1});
                } else if (p.aOptionButterflyProSpreadType == 1) {
                    if (atm) legTableApply(leg, {Kind::Sell, true, false, false, shortPrice, 1});
                    else legTableApply(leg, {Kind::Buy, true, true, true, longPrice, 0});
                }
                break;
            case 2:
            case 3:
            case 4:
            case 5: {
                if (!atm) {
                    leg.IsActive = false;
                    // Leaves only the switch: the inactive leg is still appended and keeps its row
                    // number.
                    break;
                }
                const std::int32_t type = p.aOptionSpreadsType;
                const std::int32_t direction = p.aOptionOrderDirection;
                // With direction 2, type 2 sells while types 4 and 5 buy; type 3 buys whatever the
                // direction.
                const bool buy = type == 3 || (type == 2 && direction == 0) || ((type == 4 || type == 5) && direction != 1);
                legTableApply(leg, {buy ? Kind::Buy : Kind::Sell, false, true, true, premium, 2});
                break;
            }
            default:
                leg.IsActive = false;
                break;
        }
        legs.push_back(leg);
    }
}

}  // namespace zentor
