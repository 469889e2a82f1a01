/*
 * Passes one trade back and forth between two linked trade-manager entries by plain field writes,
 * from whichever leg's run is under way. A step either changes this leg's own rule state, mostly
 * through TakePairTrade, or leaves a request in the other entry. PairActiveID tells a leg that it
 * is its turn, PairArmed with PairNextSide is a trade waiting to be taken, and PairHold separates
 * a leg still to enter from one that has already held. A request lasts until the receiving leg's
 * own run takes it or ends its cycle.
 */
#include "strategies/swing/SwingReversalPairing.h"

#include "marketdata/QuoteStore.h"
#include "platform/Basic.h"
#include "trademanager/TradeManagerEntry.h"

#include <cmath>

namespace zentor::swing {

namespace {

namespace Kind = StrategySignalKind;

constexpr std::int32_t kPairLeg = 1;
constexpr std::int32_t kSwingPair = 1;
constexpr std::int32_t kStraddle = 2;

// 1 for a long net position, 2 for a short one, 0 when flat: the OrderDirections of the side.
std::int32_t directionOf(const QString& netSide) {
    if (netSide == Kind::Buy) return 1;
    if (netSide == Kind::Sell) return 2;
    return 0;
}

}  // namespace

bool SwingReversalLeg::paired() const { return own.PairMode == kPairLeg; }
bool SwingReversalLeg::active() const { return paired() && own.PairActiveID == ownId; }

void TakePairTrade(SwingReversalLeg& leg, const QString& side) {
    SwingReversalParams& p = leg.p;
    p.sSwR_InitiateEntryPrice = leg.close;
    p.sSwR_EntryPrice = leg.close;
    p.sSwR_EntryCandle = leg.n;
    p.sSwR_BrkProcess = -1;
    p.sSwR_SignalType = side;
    p.sSwR_SignalRecord = leg.n;
    p.sSwR_ChngOfTrend = 1;
    p.sSwR_MultipleExOnSameTrend = -1;
    // Consumes the hand-over; left set, the next run could take the same trade again.
    leg.own.PairArmed = false;
}

void PairBalanceStart(SwingReversalLeg& leg) {
    const SymbolRecord* other = leg.c.window.services().quotes.SymbolAt(leg.own.PairScripID);
    const double otherPrice = other != nullptr ? other->LastPrice : 0;
    // An unknown or unpriced partner counts as price 0 and stops the start here; a NaN price fails
    // the test as well.
    if (!(otherPrice > 0) || !leg.active()) return;
    SwingReversalParams& p = leg.p;
    // Type 1 reads the width as a percentage of the close: close 200 with value 5 gives 10.00. A
    // partner at 192 is 8.00 away and the pair starts; equality starts it too.
    const double threshold =
        p.sSwR_EntryType == 1 ? basic::roundHalfEven(leg.close / 100 * p.sSwR_EntryVal, 2) : p.sSwR_EntryVal;
    const double distance = basic::roundHalfEven(std::fabs(leg.close - otherPrice), 2);
    if (threshold < distance) return;
    p.sSwR_InitiateEntryPrice = leg.close;
    p.sSwR_EntryPrice = leg.close;
    p.sSwR_EntryCandle = leg.n;
    p.sSwR_BrkProcess = -1;
    ProcedureFrame& f = leg.frame;
    const double open = f.rawOpen(leg.n);
    f.markNumbered(QStringLiteral("USER"), open, leg.n, MarkerPicture::ExitSellTGT,
                   f.markText(QStringLiteral("Order Ready to Initiate "), open, leg.n));
}

void PairLegWithPosition(SwingReversalLeg& leg) {
    TradeManagerEntry& own = leg.own;
    if (!leg.paired() || own.OrderDirections != directionOf(own.NetSide)) return;
    own.PairActiveID = leg.ownId;
    // Both entries carry the active id, so the partner's copy is cleared together with setting
    // this one; otherwise both legs could count as active.
    leg.pair.PairActiveID = 0;
    if (leg.p.sSwR_StrategyType != kStraddle) return;
    own.PairHold = true;
    leg.c.signal().StockTrend = own.NetSide;
    leg.c.signal().CurrentSignal = own.NetSide;
    if (!leg.pair.PositionOpen) {
        own.PairNextSide = own.NetSide;
        own.TrendText = own.NetSide;
        leg.pair.PairArmed = true;
        leg.pair.PairNextSide = own.NetSide;
    }
}

void PairStraddleExit(SwingReversalLeg& leg) {
    const TradeManagerEntry& own = leg.own;
    const TradeManagerEntry& pair = leg.pair;
    if (leg.p.sSwR_StrategyType != kStraddle || !leg.paired()) return;
    // A partner that has not entered yet must not close this leg, so its being flat is not enough
    // by itself.
    const bool partnerDone = (own.PairHold && pair.PairHold) || own.PairArmed || pair.TradingStopped;
    if (partnerDone && own.PositionOpen && !pair.PositionOpen) TakePairTrade(leg, Kind::Exit);
}

void PairSwingTakeOver(SwingReversalLeg& leg) {
    if (leg.active() && leg.own.PairArmed) TakePairTrade(leg, leg.own.PairNextSide);
}

void PairStraddleFlat(SwingReversalLeg& leg) {
    TradeManagerEntry& own = leg.own;
    const TradeManagerEntry& pair = leg.pair;
    if (!leg.paired()) return;
    // PairHold bars a leg that has already held a position from entering again in the same cycle.
    if (own.PairArmed && !own.PairHold && pair.PositionOpen) {
        TakePairTrade(leg, own.PairNextSide);
        return;
    }
    // The leg that ends first may have dropped its PairHold already, so its TradingStopped has to
    // count as well.
    if (own.PairHold && (pair.PairHold || pair.TradingStopped)) {
        own.PairArmed = false;
        own.TradingStopped = true;
        own.StopCode = kStraddleEndedStopCode;
        // While the partner still holds, PairHold stays, and a later run with both legs flat
        // releases it.
        if (!pair.PositionOpen) own.PairHold = false;
    }
}

void PairInactiveLeg(SwingReversalLeg& leg) {
    if (leg.paired() && leg.own.PairActiveID != leg.ownId && !leg.own.PositionOpen) {
        leg.p.sSwR_HighPrice = 0;
        leg.p.sSwR_LowPrice = 0;
    }
}

void PairHandOver(SwingReversalLeg& leg, const QString& signal) {
    if (!leg.active()) return;
    TradeManagerEntry& own = leg.own;
    QString side;
    if (leg.p.sSwR_StrategyType == kSwingPair) {
        // A selling leg that gets BUY passes SELL on, so the partner trades in this leg's
        // direction; a signal in its own direction leaves the side empty and hands nothing over.
        if (signal == Kind::Buy && own.OrderDirections == 2) side = Kind::Sell;
        if (signal == Kind::Sell && own.OrderDirections == 1) side = Kind::Buy;
    } else if (leg.p.sSwR_StrategyType == kStraddle) {
        side = signal;
    }
    if (side.isEmpty()) return;
    own.PairActiveID = 0;
    own.PairArmed = false;
    // PairTradeManagerID is the partner's id, so the partner finds its own id here and active()
    // holds for it.
    leg.pair.PairActiveID = own.PairTradeManagerID;
    leg.pair.PairNextSide = side;
    leg.pair.PairArmed = true;
}

void PairExitMark(SwingReversalLeg& leg) {
    ChartSignalState& signal = leg.c.signal();
    const bool buy = signal.StockTrend == Kind::Buy;
    if (buy || signal.StockTrend == Kind::Sell) {
        ProcedureFrame& f = leg.frame;
        const double close = f.rawClose(leg.n);
        f.markNumbered(QStringLiteral("USER"), close, leg.n, buy ? MarkerPicture::ExitBuy : MarkerPicture::ExitSell,
                       f.markText(QStringLiteral("EXIT "), close, leg.n));
        signal.CurrentSignal = Kind::Exit;
        signal.CurrentSignalRecord = leg.n;
        signal.MultipleExOnSameTrend = false;
    }
    SwingReversalParams& p = leg.p;
    // Cleared even when no mark was drawn, so the forced EXIT does not stay pending.
    p.sSwR_SignalType.clear();
    p.sSwR_SignalRecord = 0;
    p.sSwR_ChngOfTrend = 0;
    p.sSwR_MultipleExOnSameTrend = 0;
}

}  // namespace zentor::swing
