// The spread's strikes from the live premiums of the option chain: the at-the-money strike where
// the call and put prices meet, the underlying's implied price, and the inner and outer call and
// put strikes of the spread type.

#include "strategies/spreads/OptionSpreadsRun.h"

#include "chart/window/ChartWindow.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"

#include <cmath>

namespace zentor {

namespace {

// One search of the target pass: the row whose price lies nearest a premium; a later row at the
// same distance replaces the earlier one.
struct StrikeSearch {
    // Distance of the held strike from the premium; it means something only once strike is
    // non-zero.
    double best = 0;
    std::int32_t strike = 0;

    // Keeps a running nearest row, with strike 0 standing for an empty search. For premium 100,
    // prices 90 and then 110 are both 10 away, so the second row ends up held.
    void offer(double premium, double price, std::int32_t rowStrike) {
        // An option without a price must not compete: read as 0, it could win against a small
        // premium.
        if (price <= 0) return;
        const double distance = std::fabs(premium - price);
        if (strike != 0 && distance > best) return;
        best = distance;
        strike = rowStrike;
    }
};

}  // namespace

// Each row is read in its own step, so a failure on one row leaves the search running over the
// others. The order matters: the first pass yields the mid premium that sets the butterfly targets
// of the second, and the strikes are built from both.
void OptionSpreadsRun::SelectStrikes() {
    const std::vector<OptionChainRow>& chain = c.state.OptionChain;
    const QLatin1String call("CE");
    const std::int32_t storeEnd = static_cast<std::int32_t>(c.window.services().quotes.Symbols().size());

    // 1. The at-the-money pass.
    std::int32_t candidateStrike = 0;
    double candidateMid = 0;
    double bestGap = 0;
    // Row 0 is no candidate; ShiftLegStrikes also starts at 1 and uses row 0 as "none found".
    for (std::size_t i = 1; i < chain.size(); ++i) {
        const OptionChainRow& row = chain[i];
        // A call row carries its put in PairScripId, so visiting calls alone sees each pair once.
        if (row.OptionType != call) continue;
        step([&] {
            const double C = lastPrice(row.ScripId);
            const double P = lastPrice(row.PairScripId);
            // The gap between call and put needs both prices; a pair with one side unpriced is
            // passed over.
            if (C <= 0 || P <= 0) return;
            const double d = std::fabs(C - P);
            if (!(bestGap == 0 || d < bestGap)) return;
            bestGap = d;
            AtmCallPrice = basic::toInt32(C);
            AtmPutPrice = basic::toInt32(P);
            PremiumImbalance = d;
            candidateStrike = row.Strike;
            candidateMid = (C + P) / 2;
            // Two percent of the combined premium: 150 and 100 give 5.
            BalanceTolerance = basic::toInt32(std::fabs(C + P) / 100 * 2);
            // The distances to the neighbouring symbols' prices; a neighbour without a price gives
            // none, and beyond the store the call's own price stands in for the upper distance, the
            // put's for the lower one.
            const auto distance = [&](std::int32_t neighbour, double beyond) {
                if (neighbour < 0 || neighbour >= storeEnd) return beyond;
                const double price = lastPrice(neighbour);
                return price > 0 ? std::fabs(C - price) : 0.0;
            };
            const double up = distance(row.ScripId + 1, C);
            const double down = distance(row.ScripId - 1, P);
            // Three quarters of the mean of the two distances: 120 and 80 give 75. If either
            // distance is 0 the mean would mislead, so 40 is used.
            RebalanceStep = (up > 0 && down > 0) ? basic::toInt32(std::fabs(up + down) / 100 * 75 / 2) : 40;
        });
    }

    // 2. The target pass.
    const std::int32_t type = p.aOptionSpreadsType;
    // Only this combination reads the customCE and customPE results in the strike switch below.
    const bool custom = (type == 4 || type == 5) && p.aOptionStrickPrcType == 3;
    const bool butterfly = type == 0 || type == 1;
    StrikeSearch customCE, customPE, shortCE, shortPE, longCE, longPE;
    if (butterfly) {
        step([&] {
            // Type 0 derives its targets from the market: a mid premium of 90 gives a short target
            // of 90 and a long one of 20. Type 1 keeps the targets already set. This has to run
            // before the rows are offered against them.
            if (type == 0 && candidateMid > 0 && p.aOptionButterflyShortPrice != candidateMid) {
                p.aOptionButterflyShortPrice = candidateMid;
                p.aOptionButterflyLongPrice = basic::roundHalfEven(candidateMid / 4.5, 2);
            }
            p.aOptionStrickPrcPremium = basic::toInt32(candidateMid);
        });
    }
    if (custom || butterfly) {
        for (std::size_t i = 1; i < chain.size(); ++i) {
            const OptionChainRow& row = chain[i];
            if (row.OptionType != call) continue;
            step([&] {
                const double C = lastPrice(row.ScripId);
                const double P = lastPrice(row.PairScripId);
                // One priced side is enough here, unlike in the first pass, because offer() drops
                // the unpriced one.
                if (C <= 0 && P <= 0) return;
                if (custom) {
                    // Call and put are searched separately, so the two may settle on different
                    // strikes.
                    customCE.offer(p.aOptionStrickPrcPremium, C, row.Strike);
                    customPE.offer(p.aOptionStrickPrcPremium, P, row.Strike);
                } else {
                    shortCE.offer(p.aOptionButterflyShortPrice, C, row.Strike);
                    shortPE.offer(p.aOptionButterflyShortPrice, P, row.Strike);
                    longCE.offer(p.aOptionButterflyLongPrice, C, row.Strike);
                    longPE.offer(p.aOptionButterflyLongPrice, P, row.Strike);
                }
            });
        }
    }

    // 3. Publish.
    s.AtmStrike = candidateStrike;
    s.AtmMidPremium = candidateMid;
    // Compares the whole-number prices: 120.2 against 120.4 counts as balanced, side 0, although
    // PremiumImbalance keeps the fraction.
    AtmSide = AtmPutPrice < AtmCallPrice ? 1 : (AtmCallPrice < AtmPutPrice ? -1 : 0);
    step([&] {
        const double a = s.AtmStrike;
        // Strike plus call minus put: at strike 22000 with a call of 120 and a put of 100, the
        // implied price is 22020.
        s.SyntheticPrice = basic::toInt32(AtmSide == 1    ? a + PremiumImbalance
                                          : AtmSide == -1 ? a - PremiumImbalance
                                                          : a);
    });

    // 4. The strikes of the spread type, by the underlying's strike interval.
    if (s.AtmStrike > 0) {
        // Stays 0 for any other underlying or when the entry cannot be read; the switch is then
        // skipped and the earlier strikes stand.
        std::int32_t S = 0;
        step([&] {
            const TradeManagerEntry& entry = chartEntry();
            const bool index =
                entry.InstName == QLatin1String("INDEX") || entry.InstName == QLatin1String("FUTIDX");
            if (!index) return;
            if (entry.ScripName == QLatin1String("BANKNIFTY") || entry.ScripName == QLatin1String("NIFTY BANK")) {
                S = 100;
            } else if (entry.ScripName == QLatin1String("NIFTY") || entry.ScripName == QLatin1String("NIFTY 50")) {
                S = 50;
            }
        });
        if (S != 0) {
            const std::int32_t A = s.AtmStrike;
            const double G = PremiumImbalance;
            const double K = RebalanceStep;
            // Inner strikes and the shift towards the cheaper side when the premiums drift apart.
            const auto inner = [&](std::int32_t ce, std::int32_t pe, bool shiftOnEqual, std::int32_t ceShift,
                                   std::int32_t peShift) {
                s.AtmCEStrike = ce;
                s.AtmPEStrike = pe;
                s.OtmCEStrike = 0;
                s.OtmPEStrike = 0;
                // With a gap of 40 and a step of 40, only a caller passing shiftOnEqual shifts.
                const bool drifted = shiftOnEqual ? G >= K : G > K;
                // Only the dearer leg is moved, and AtmSide 0 moves neither.
                if (AtmSide == 1 && drifted) s.AtmCEStrike = ceShift;
                if (AtmSide == -1 && drifted) s.AtmPEStrike = peShift;
            };
            // With A 22000 and S 50: call 21950, put 22050, and the drifted leg moves to 22000.
            const auto inTheMoney = [&] { inner(A - S, A + S, false, A, A); };
            // Both legs start at 22000; drift moves the call to 22050 or the put to 21950.
            const auto atTheMoney = [&] { inner(A, A, false, A + S, A - S); };
            switch (type) {
                case 2:
                    if (p.aOptionOrderDirection != 0) inTheMoney();
                    else atTheMoney();
                    break;
                case 3:
                    inTheMoney();
                    break;
                case 4:
                case 5:
                    switch (p.aOptionStrickPrcType) {
                        case 0: inTheMoney(); break;
                        case 1: atTheMoney(); break;
                        // Starts two intervals out, call 22100 and put 21900; here drift brings
                        // the dearer leg one interval inwards, to 22050 or 21950.
                        case 2: inner(A + 2 * S, A - 2 * S, true, A + S, A - S); break;
                        case 3:
                            // A side for which no row had a price gives strike 0.
                            s.AtmCEStrike = customCE.strike;
                            s.AtmPEStrike = customPE.strike;
                            s.OtmCEStrike = 0;
                            s.OtmPEStrike = 0;
                            break;
                        default: break;
                    }
                    break;
                case 0:
                case 1:
                    // The short target supplies the inner pair and the long target the outer pair.
                    s.AtmCEStrike = shortCE.strike;
                    s.AtmPEStrike = shortPE.strike;
                    s.OtmCEStrike = longCE.strike;
                    s.OtmPEStrike = longPE.strike;
                    break;
                default:
                    s.AtmCEStrike = s.AtmPEStrike = s.OtmCEStrike = s.OtmPEStrike = 0;
                    break;
            }
        }
    }

    // 5. Whether the inner and the outer pair lie inside the chain's strike range.
    MarkStrikesInRange();
}

// Both limits are inclusive, and a pair counts only if its call and its put each lie within their
// own range. An outer pair cleared to 0 fails whenever a start limit is above 0.
void OptionSpreadsRun::MarkStrikesInRange() {
    const auto inRange = [&](std::int32_t ce, std::int32_t pe) {
        return p.aOptionStartCE <= ce && ce <= p.aOptionEndCE && p.aOptionStartPE <= pe && pe <= p.aOptionEndPE;
    };
    p.aOptionAtmIsBand = inRange(s.AtmCEStrike, s.AtmPEStrike) ? 1 : 0;
    p.aOptionOtmIsBand = inRange(s.OtmCEStrike, s.OtmPEStrike) ? 1 : 0;
}

}  // namespace zentor
