#include "strategies/framework/TradeSupport.h"

// The swing record follows the newest signal-list entry, one call per evaluated record: an up
// structure runs from a base (swing low) to an extreme (highest high), may pull back and move on
// again; a structure that completes or turns keeps its predecessor as the "previous" points.
//
// The record keeps its points in the chart's level fields, in the order the level lines join them:
//   C1 base, C2 extreme, C3 pullback, C4 next extreme ("L1C" C1-C2, "L2C" C2-C3, "L3C" C3-C4);
//   P1 previous base, P2 previous extreme, P3 previous pullback ("L1P" P1-P2, "L2P" P2-P3);
//   SignalRecord the signal record that last created, extended or turned the structure.

namespace zentor {

namespace {

// A price with the record where it stands; a price of 0 means the point is not set.
struct SwingPoint {
    double& price;
    std::int32_t& record;

    void set(double p, std::int32_t r) {
        price = p;
        record = r;
    }
    void set(const SwingPoint& other) { set(other.price, other.record); }
    void clear() { set(0, 0); }
};

struct SwingPoints {
    explicit SwingPoints(SwingListEntry& w)
        : base{w.CLevelPrice1, w.CLevelRecord1},
          extreme{w.CLevelPrice2, w.CLevelRecord2},
          pullback{w.CLevelPrice3, w.CLevelRecord3},
          nextExtreme{w.CLevelPrice4, w.CLevelRecord4},
          prevBase{w.PLevelPrice1, w.PLevelRecord1},
          prevExtreme{w.PLevelPrice2, w.PLevelRecord2},
          prevPullback{w.PLevelPrice3, w.PLevelRecord3} {}

    SwingPoint base, extreme, pullback, nextExtreme, prevBase, prevExtreme, prevPullback;
};

// The newest signal seen from one side of the structure: `far` is the extreme reached in the
// structure's own direction, `near` the one against it, and `beyond(a, b)` says whether a lies
// further in the structure's direction than b.
struct Side {
    QString trend;     // the signal trend that moves the structure on ("BUY" for an up structure)
    QString opposite;  // the signal trend that pulls it back
    double farPrice;
    std::int32_t farRecord;
    double nearPrice;
    std::int32_t nearRecord;
    bool up;

    bool beyond(double a, double b) const { return up ? a > b : a < b; }
};

void moveOn(SwingListEntry& w, const SignalListEntry& s, const Side& side) {
    SwingPoints p(w);
    const bool newSignal = w.SignalRecord != s.SignalRecord;

    // A new extreme in the structure's direction; with a pullback behind it the structure is
    // complete and the pullback becomes the base of the next one.
    if (side.beyond(side.farPrice, p.extreme.price)) {
        if (p.pullback.price != 0) {
            p.prevBase.set(p.base);
            p.prevExtreme.set(p.extreme);
            p.prevPullback.set(p.pullback);
            p.base.set(p.pullback);
        }
        p.extreme.set(side.farPrice, side.farRecord);
        p.pullback.clear();
        p.nextExtreme.clear();
        w.SignalRecord = s.SignalRecord;
        return;
    }

    // The base is broken: the structure turns. The signal that set the current extreme keeps the
    // previous structure as it is.
    if (side.beyond(p.base.price, side.nearPrice)) {
        if (newSignal) {
            p.prevBase.set(p.base);
            p.prevExtreme.set(p.extreme);
            p.prevPullback.clear();
        }
        w.Trend = side.opposite;
        p.base.set(p.extreme);
        p.extreme.set(side.nearPrice, side.nearRecord);
        p.pullback.clear();
        p.nextExtreme.clear();
        w.SignalRecord = s.SignalRecord;
        return;
    }

    // Base and extreme hold: the counter-move and the move back after it.
    if (s.Trend == side.opposite && p.pullback.price == 0 && newSignal) {
        p.pullback.set(side.nearPrice, side.nearRecord);
    } else if (p.pullback.price != 0 && side.beyond(p.pullback.price, side.nearPrice)) {
        p.pullback.set(side.nearPrice, side.nearRecord);
        p.nextExtreme.clear();
    } else if (s.Trend == side.trend && p.pullback.price != 0 && p.nextExtreme.price == 0 && newSignal) {
        if (side.farRecord > p.pullback.record) p.nextExtreme.set(side.farPrice, side.farRecord);
    } else if (p.nextExtreme.price != 0 && side.beyond(side.farPrice, p.nextExtreme.price)) {
        p.nextExtreme.set(side.farPrice, side.farRecord);
    }
}

}  // namespace

void GetSwingLevels(StrategyChart& c) {
    const std::vector<SignalListEntry>& signals = c.state.SignalList;
    if (signals.size() <= 1) return;
    const SignalListEntry& s = signals.back();

    std::vector<SwingListEntry>& swings = c.state.SwingList;
    if (swings.size() <= 1) {
        swings.assign(2, SwingListEntry{});
        SwingListEntry& w = swings.back();
        SwingPoints p(w);
        w.Trend = s.Trend;
        w.SignalRecord = s.SignalRecord;
        if (s.Trend == StrategySignalKind::Buy) {
            p.base.set(s.LowPrice, s.LowRecord);
            p.extreme.set(s.HighPrice, s.HighRecord);
        } else if (s.Trend == StrategySignalKind::Sell) {
            p.base.set(s.HighPrice, s.HighRecord);
            p.extreme.set(s.LowPrice, s.LowRecord);
        }
        return;
    }

    SwingListEntry& w = swings.back();
    if (w.Trend == StrategySignalKind::Buy) {
        moveOn(w, s,
               Side{StrategySignalKind::Buy, StrategySignalKind::Sell, s.HighPrice, s.HighRecord, s.LowPrice,
                    s.LowRecord, true});
    } else if (w.Trend == StrategySignalKind::Sell) {
        moveOn(w, s,
               Side{StrategySignalKind::Sell, StrategySignalKind::Buy, s.LowPrice, s.LowRecord, s.HighPrice,
                    s.HighRecord, false});
    }
}

}  // namespace zentor
