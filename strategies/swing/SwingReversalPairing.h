#pragma once

// The option pairing of Swing Reversal: two chart windows, each on one option of the same
// underlying, trade as one pair of legs. The charts never call each other; the link is the pair of
// their trade-manager entries (PairMode 1, PairTradeManagerID, PairScripID), and one leg's run
// writes the hand-over (PairActiveID, PairArmed, PairNextSide) into the other leg's entry, which
// the other chart reads on its own next newest-bar run. PairHold marks a "Straddle & Strangle" leg
// that has held its position in the current cycle.
//
// Two kinds of pair (sSwR_StrategyType): 1 "Swing (Pair)", one active leg at a time, each leg
// trading one direction and handing over on a signal against it; 2 "Straddle & Strangle", handing
// over on every signal, closing a leg whose partner went flat and stopping a flat leg once both
// took part.
//
// The steps run inside SwingReversalStrategy's newest-bar runs, at the points it names.

#include "chart/window/ChartWindowState.h"
#include "strategies/framework/ProcedureFrame.h"

#include <QString>
#include <cstdint>

namespace zentor::swing {

// The stop code of a "Straddle & Strangle" leg that ended its cycle flat.
inline constexpr std::int32_t kStraddleEndedStopCode = 10;

// One newest-bar run of a Swing Reversal chart as the pair steps see it. `own` is the chart's
// entry, `pair` the other leg's; either is a blank scratch entry when the chart or the link names
// no entry, so that entry 0 is never written.
struct SwingReversalLeg {
    ProcedureFrame& frame;
    StrategyChart& c;
    SwingReversalParams& p;
    TradeManagerEntry& own;
    TradeManagerEntry& pair;
    std::int32_t ownId;  // the chart's TradeManagerID
    int n;               // the newest record
    double close;        // its close, to two decimals

    bool paired() const;  // the entry is a Swing Reversal pair leg
    bool active() const;  // ... and the active one
};

// Takes the trade with `side` ("BUY", "SELL" or "EXIT"): the newest close becomes the base price
// and the side a forced signal for the newest record.
void TakePairTrade(SwingReversalLeg& leg, const QString& side);

// A paired leg with no base price, no position and no hand-over: starts when the two legs' prices
// come within the balancing width of each other, with an "Order Ready to Initiate " mark.
void PairBalanceStart(SwingReversalLeg& leg);
// A leg holding a position: the leg trading in its own direction becomes the active one; a
// straddle leg notes that it entered and asks a flat partner to open the same side.
void PairLegWithPosition(SwingReversalLeg& leg);
// A straddle leg holding a position while its partner is flat (after both took part, a pending
// hand-over or a stopped partner): a forced EXIT.
void PairStraddleExit(SwingReversalLeg& leg);
// A flat "Swing (Pair)" leg that was handed the trade takes it.
void PairSwingTakeOver(SwingReversalLeg& leg);
// A flat "Straddle & Strangle" leg: takes a hand-over while its partner holds a position, or stops
// once both legs took part (or the partner stopped).
void PairStraddleFlat(SwingReversalLeg& leg);
// An inactive flat leg shows no bands and gives no signal from prices.
void PairInactiveLeg(SwingReversalLeg& leg);
// After a BUY or SELL of the active leg: hands the trade over to the other leg where the pair's
// kind asks for it.
void PairHandOver(SwingReversalLeg& leg, const QString& signal);
// A forced EXIT for the newest record while the leg holds a position: the exit mark, CurrentSignal
// "EXIT" with StockTrend kept; the forced signal is cleared in any case.
void PairExitMark(SwingReversalLeg& leg);

}  // namespace zentor::swing
