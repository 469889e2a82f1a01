#include "strategies/framework/TradeSupport.h"

// The swing record follows the newest signal-list entry, one call per evaluated record: an up
// structure runs from a base (swing low) to an extreme (highest high), may pull back and move on
// again; a structure that completes or turns keeps its predecessor as the "previous" points.
//
// The level lines join the points: "L1C" base to extreme, "L2C" extreme to pullback, "L3C"
// pullback to next extreme; "L1P" and "L2P" the same of the structure before.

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
        : base{w.BasePrice, w.BaseRecord},
          extreme{w.ExtremePrice, w.ExtremeRecord},
          pullback{w.PullbackPrice, w.PullbackRecord},
          nextExtreme{w.NextExtremePrice, w.NextExtremeRecord},
          prevBase{w.PrevBasePrice, w.PrevBaseRecord},
          prevExtreme{w.PrevExtremePrice, w.PrevExtremeRecord},
          prevPullback{w.PrevPullbackPrice, w.PrevPullbackRecord} {}

    SwingPoint base, extreme, pullback, nextExtreme, prevBase, prevExtreme, prevPullback;
};

// The newest signal seen from one side of the structure: `far` is the extreme reached in the
// structure's own direction, `near` the one against it, and `beyond(a, b)` says whether a lies
// further in the structure's direction than b.
struct SwingSide {
    QString trend;     // the signal trend that moves the structure on ("BUY" for an up structure)
    QString opposite;  // the signal trend that pulls it back
    double farPrice;
    std::int32_t farRecord;
    double nearPrice;
    std::int32_t nearRecord;
    bool up;

    bool beyond(double a, double b) const { return up ? a > b : a < b; }
};

void moveOn(SwingListEntry& w, const SignalListEntry& s, const SwingSide& side) {
    SwingPoints p(w);
    const bool newSignal = w.LastSignalRecord != s.SignalRecord;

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
        w.LastSignalRecord = s.SignalRecord;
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
        w.LastSignalRecord = s.SignalRecord;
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

constexpr std::uint32_t kSwingCurrentColour = 0xFFFF00;   // cyan
constexpr std::uint32_t kSwingPreviousColour = 0xFF00FF;  // magenta

}  // namespace

void DrawSwingLevels(StrategyChart& c) {
    const std::vector<SwingListEntry>& swings = c.state.SwingList;
    if (swings.size() <= 1) return;
    const SwingListEntry& w = swings.back();
    ChartOperations& chart = c.chart;
    chart.SetLineColor(kSwingCurrentColour);
    chart.DrawLineObject(0, w.BasePrice, w.BaseRecord, w.ExtremePrice, w.ExtremeRecord, QStringLiteral("L1C"));
    if (w.PullbackPrice != 0) {
        chart.DrawLineObject(0, w.ExtremePrice, w.ExtremeRecord, w.PullbackPrice, w.PullbackRecord,
                             QStringLiteral("L2C"));
    }
    if (w.NextExtremePrice != 0) {
        chart.DrawLineObject(0, w.PullbackPrice, w.PullbackRecord, w.NextExtremePrice, w.NextExtremeRecord,
                             QStringLiteral("L3C"));
    }
    chart.SetLineColor(kSwingPreviousColour);
    if (w.PrevExtremePrice != 0) {
        chart.DrawLineObject(0, w.PrevBasePrice, w.PrevBaseRecord, w.PrevExtremePrice, w.PrevExtremeRecord,
                             QStringLiteral("L1P"));
    }
    if (w.PrevPullbackPrice != 0) {
        chart.DrawLineObject(0, w.PrevExtremePrice, w.PrevExtremeRecord, w.PrevPullbackPrice, w.PrevPullbackRecord,
                             QStringLiteral("L2P"));
    }
}

void DrawSwingLevelsAt(StrategyChart& c, std::int32_t record) {
    std::int32_t& at = c.state.SwingLevelRecord;
    if (at == 0 || at != record) return;
    at = 0;
    DrawSwingLevels(c);
}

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
        w.LastSignalRecord = s.SignalRecord;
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
               SwingSide{StrategySignalKind::Buy, StrategySignalKind::Sell, s.HighPrice, s.HighRecord,
                         s.LowPrice, s.LowRecord, true});
    } else if (w.Trend == StrategySignalKind::Sell) {
        moveOn(w, s,
               SwingSide{StrategySignalKind::Sell, StrategySignalKind::Buy, s.LowPrice, s.LowRecord,
                         s.HighPrice, s.HighRecord, false});
    }
}

}  // namespace zentor
