#pragma once

// DHL Breakout (strategy 11, "DHL Breakout"): today's opening candle and the candle after it
// (the confirmation candle) set the day's direction: a higher high without a lower low "BUY", a
// lower low without a higher high "SELL", both "NOTRADE"; an inside bar moves the confirmation on
// one bar. On a BUY day the first bar whose high the next bar stays below (on a SELL day, whose
// low the next bar stays above) becomes the band candle. A close beyond the band on the day's side
// enters; the stop is the opposite extreme reached since the band candle and the target lies the
// same distance beyond the band. No settings, no alert; a full recompute clears the state and
// meets the day's bars again one by one (`BreakoutRun::replayDay`), so that the band, the day's
// direction and the trend are those the live runs reached.
//
// `breakout::DHLRun` is the run itself; the DHL breakout variant (strategies/variants/) is the
// same run with the departures its hooks allow.

#include "strategies/breakout/BreakoutFamily.h"
#include "strategies/framework/StrategyChart.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <utility>

namespace zentor {

void DHLBreakoutStrategy(StrategyChart& c, bool lastRecordOnly, bool asSignalSource);

namespace breakout {

class DHLRun : public BreakoutRun {
public:
    DHLRun(StrategyChart& chart, bool lastRecordOnly, std::int32_t strategyId, QString logPrefix);
    virtual ~DHLRun() = default;

    void run(bool asSignalSource);

protected:
    // Whether the band search and the band drawing act on this call: by default once per bar (the
    // search reads complete bars only).
    virtual bool bandSearchDue();
    // The search found the day's first bar, or the bar before the position's last order, at
    // `record`.
    virtual void candleFound(int record) { (void)record; }
    // The band's target and stop of `side` go to the entry (where the per-order switches say):
    // at an entry, and again while the position holds.
    virtual void bandLevelsFor(const QString& side, double target, double stop) {
        (void)side, (void)target, (void)stop;
    }
    // Without a trend pair of one side the entry's target and stop prices are cleared; empty
    // runs that clearing.
    virtual std::function<void()> withoutSide() { return {}; }
    // Whether a full run meets the day's bars again after clearing the state; false: it only clears
    // it, and the band is searched afresh from the bars as they stand.
    virtual bool replaysTheDay() const { return true; }

private:
    void reset();
    void setBand(int record);
    void extend(int r);
    void bandSearch();
    void reanchor();
    void direction();
    void pullback();
    std::pair<double, double> bandLevels(const QString& side);
    void newestBar();
};

}  // namespace breakout

}  // namespace zentor
