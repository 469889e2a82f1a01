#pragma once

// Live Renko bricks: on a chart of type 4 a live tick is a price move, not a bar. The newest record
// is the provisional brick (still forming); ticks move its close until the price has travelled at
// least one box from the last completed brick (the record before it), then the completed bricks
// and a new provisional brick are written. Without live mode the bricks are evaluated once per
// time slot of `ChartInterval` minutes and the ticks in between only follow the provisional brick.
//
// The live-tick step calls AppendRenkoTick in place of its tick append for time bars, with one
// consistent copy of the scrip's quote, and goes on with its after-tick work using the record
// count it returns. Every statement is trapped: a failure writes the live-tick line
// "AppendTick>>Err.Decr: " description "Err.No: " number to the event log and the next statement
// runs.

#include "platform/BasicError.h"

#include <QString>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace zentor {

class ChartWindow;

// Writes AppendTickErrorLine to the window's event log.
void LogTickFailure(const ChartWindow& window, const QString& description, int number);

// The quote of the tick, read once from the quote store.
struct RenkoTickQuote {
    double LastPrice = 0;
    std::int32_t LastTradeQty = 0;
    double LastTradeTime = 0;  // yyyymmddhhmmss
    // The scrip whose quote store minutes hold every trade of the bar (0: the ticks as they come).
    std::int32_t Scrip = 0;
};

// What the live Renko step keeps of one chart window between ticks (its owner keeps one per
// window). A box of 0 or less cannot make a brick: the tick only follows the provisional brick and
// the fault is logged on the first such tick after each chart build, not on every tick.
struct LiveRenkoState {
    bool boxFaultLogged = false;
};

// The Renko step of the live tick for chart type 4. Returns the record count found at entry (rc0),
// which the after-tick work compares with the record count afterwards.
//
// Without live mode the bricks are those a rebuild draws: the newest record is the brick in
// progress of the bar on the chart's grid (the chart build leaves its newest bar so), which takes
// the bar's trades; a tick of a later bar closes it, and the closed bar makes its bricks by the rule
// of the chart build, dated at the bar, each with its share of the bar's volume. The tick then
// starts the next brick in progress, in the record the closed bar left when it made no brick.
// Bricks made from closed bars, with the bar's trades taken from the quote store's minutes, do not
// depend on which trades the chart's timer happened to hand over: whether it ran after every trade
// or after several, live bricks equal a rebuild's, and so do the strategy's judgements of them.
//
// `judgeNewest`, when given, runs the chart's strategy on the newest record: it is called after each
// brick a closed bar makes, while that brick is the newest record, so that a strategy that acts on
// the bar in progress judges every brick's final values, as it judges a time bar's before the next
// opens.
std::int32_t AppendRenkoTick(ChartWindow& window, const RenkoTickQuote& quote, LiveRenkoState& state,
                             const std::function<void()>& judgeNewest = {});

// Whether the chart's strategy judges completed bricks only: a Renko chart without live mode. Its
// newest record is mostly the brick in progress of a bar that has not closed: its close is the raw
// price, its high and low the bar's range, and its bricks come only from the bar's final close. A
// strategy judging it after every tick would mark and order on a brick no rebuild ever draws, and
// how often it judged it would depend on how many trades each timer run hands over. So the live
// ticks run the strategy once on each brick as the closing bar makes it, and a full run leaves the
// brick in progress out: live marks and orders then equal a rebuild's at any pace. Exits a strategy
// checks on its runs (a dynamic target, a trailing stop line, a trend turned against the position)
// are checked on such a chart when a brick completes.
bool JudgesCompletedBricksOnly(const ChartWindow& window);

// Whether the chart's newest record is the brick in progress of such a chart.
bool NewestIsBrickInProgress(const ChartWindow& window);

// The live-tick failure line of the event log.
QString AppendTickErrorLine(const QString& description, int number);

// Runs one statement of the live tick: a failure writes the live-tick line to the window's event
// log and the caller goes on with its next statement.
template <typename F>
void RunTickStep(const ChartWindow& window, F&& statement) {
    try {
        std::forward<F>(statement)();
    } catch (const BasicError& e) {
        LogTickFailure(window, e.description(), e.number());
    } catch (const std::exception& e) {
        LogTickFailure(window, QString::fromLocal8Bit(e.what()), 5);
    }
}

}  // namespace zentor
