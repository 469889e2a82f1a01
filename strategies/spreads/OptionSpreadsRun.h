#pragma once

// One call of the option spreads strategy (strategies/spreads/OptionSpreads.h) and the state it
// keeps in the chart window between calls.
//
// The settings are the chart window's public `optionSpreads` block; the option chain and the leg
// table are ChartStrategyState's `OptionChain` and `SpreadLegs` (the trade support's strike shift
// test reads them too); the other working words are `OptionSpreadsState`, kept in the chart's live
// half. `OptionSpreadsRun` is one call: `run()` is the whole procedure and calls the steps in
// their order, one source file per group of steps:
//   OptionSpreads.cpp          entry, guard, settings, reset, error path
//   OptionChain.cpp            chart-entry preparation, chain build, underlying check
//   PairSignal.cpp             the paired base strategy as signal source
//   NewestBar.cpp              newest-bar values and the entry time
//   LegBinding.cpp             selection-or-binding decision, binding, release of unopened legs
//   StrikeSelection.cpp        strike selection
//   LegTable.cpp               leg table rebuild
//   BalanceAndEntry.cpp        premium balance, order-ready mark, the spread's entry signal
//   LegActivation.cpp          the leg loop, delta-neutral entry, activation, re-activation
//   ReversalBands.cpp          the lead leg's up/down band, its reversal and trailing
//   ButterflyPro.cpp           Butterfly Pro adjustment and booking
//   SignalMark.cpp             the spread's signal published on the chart
//   StrikeShifting.cpp         flat legs moved to the strike nearest their premium
//   LegOrders.cpp              leg hand-off and reconciliation, the redraw that ends the call
//
// Every step runs with failures trapped: a failing statement writes one error-log line
// ("Chart>>OptionSpreads.. : " + description + ",ErrNo: " + number, once per chart, error and
// minute) and the call goes on with the next statement (`step`). A test that cannot be evaluated
// is taken as failed (`test`), so a broken guard never lets an order, a position change or a flag
// through.

#include "strategies/framework/StrategyChart.h"
#include "trademanager/TradeManagerEntry.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace zentor {

struct OptionSpreadParams;

// The working words of the strategy in one chart window (all zero when the window opens; every
// full recompute resets them, SyntheticPrice excepted).
struct OptionSpreadsState final : StrategyMemory {
    std::int32_t LegsSelectedRecord = 0;  // record count at the last strike selection
    bool UnderlyingOk = false;            // the chart's underlying is a supported index
    bool EntryTimeReached = false;        // today's entry delay has passed
    bool ChainReady = false;              // the chain holds at least one row
    bool LegsReady = false;               // the legs have been built from the chain
    bool LegsBound = false;               // every active leg is bound to its own entry (else no order)
    bool LegsComplete = false;            // the table holds the full set of legs of the type
    bool ReconcileRequest = false;        // a leg disagrees with its trade-manager position
    bool SignalPending = false;           // a signal or band reversal was taken since the reset
    bool LegOrderPlaced = false;          // a leg order was handed to the order manager
    bool HeldLegsKept = false;            // the strikes are those of legs held before the reset
    std::int32_t AtmStrike = 0;           // strike whose call and put prices are closest
    double AtmMidPremium = 0;             // mean of the call and put prices there
    std::int32_t SyntheticPrice = 0;      // the underlying's price implied there; not reset
    std::int32_t AtmCEStrike = 0;         // inner legs; 0 none
    std::int32_t AtmPEStrike = 0;
    std::int32_t OtmCEStrike = 0;  // outer legs; 0 none
    std::int32_t OtmPEStrike = 0;
    QString SignalTrend;  // "BUY", "SELL", "DLTNTRL", ...
    QString SignalText;
    QString BaseTrendSeen;  // the base strategy's last trend and signal (Mirror/Invert)
    QString BaseSignalSeen;
    double SignalPrice = 0;  // butterflies: the signal bar's close; else the first entered leg's premium
    std::int32_t SignalRecord = 0;
    std::int32_t SignalState = 0;  // 1 from a signal until the leg hand-off acted on it
    std::int32_t LeadLegTradeManagerID = 0;  // the leg whose up/down band is tested
    double BandBasePrice = 0;
    double ReversalBandUp = 0;  // "SwR-UP"; 0 none
    double ReversalBandDown = 0;  // "SwR-DOWN"; 0 none
    double BandTrailOffset = 0;
    bool NewSignalFlag = false;  // a spread signal was taken since the reset
    bool OrderReady = false;     // the spread is ready to be entered; its mark is drawn
    std::int32_t OrderReadyRecord = 0;
    // The expiry the chain is built from: the section's "Expiry" text, empty for the nearest one.
    QString ChainExpiry;

    // The event-log lines of the strike shift and the reconciliation are written once per change
    // of state, not on every bar that finds the same state: the candidate scrip a leg's refused
    // swap last reported (by leg row), and whether the current disagreement was reported.
    std::map<std::int32_t, std::int32_t> ShiftRefusedScrip;
    bool ReconcileReported = false;
    // The options of legs that could not be bound, each told once (the binding is tried again on
    // every bar until every leg has its entry), and the leg rows whose order waits because the
    // pipeline would not reach the leg's own entry, told once while it waits.
    std::set<std::int32_t> UnboundLegsReported;
    std::set<std::int32_t> HeldBackLegsReported;
    // The long leg that last held the whole spread back (its words as told), so that the trader is
    // told once while it holds it back; empty while nothing holds the spread back.
    QString SpreadHeldBackReported;
    // The signal record Butterfly Pro last adjusted for: one adjustment, and one alert, per signal.
    std::int32_t ButterflyAdjustedRecord = 0;

    // A blank entry for a chart without one, so that element 0 of the table is never written.
    TradeManagerEntry scratchEntry;
};

// One call of the procedure.
class OptionSpreadsRun {
public:
    OptionSpreadsRun(StrategyChart& chart, bool lastRecordOnly);

    // The whole procedure, in the order of its steps.
    void run();

    // ---- Entry, settings, state (OptionSpreads.cpp)
    void SetTradingSwitches();
    void ResetSpreadState();
    void ReadSpreadSettings();

    // ---- Option chain and chart entry (OptionChain.cpp)
    void PrepareChartEntry();
    void BuildOptionChain();
    // False when the underlying is not a supported index (the call ends).
    bool CheckUnderlying();

    // ---- Pair strategy signal (PairSignal.cpp)
    // Runs the paired base strategy of `aOptionSpreadsSubStgy` as signal source; false when the
    // value names none.
    bool RunBaseStrategy();
    // Full recompute: the base strategy's historical signal primes the comparison.
    void PrimePairSignal();
    // Newest bar, types 1 and 5: the base strategy's newest bar, the chart entry's stop, a new signal.
    void TakePairSignal();
    // The hand-off's restore of the chart's outputs to the base strategy's view.
    void RestoreBaseSignal();

    // ---- Newest-bar values and entry time (NewestBar.cpp)
    void ReadNewestBarValues();

    // ---- Leg binding (LegBinding.cpp)
    // The selection-or-binding decision of a newest-bar call.
    void SelectOrBindLegs();
    void BindSpreadLegs();
    void ReleaseUnopenedLegs();
    // Whether entry `id` is a leg of this chart holding a position (or an order that may still
    // fill): bound to this chart, or held on since a chart of this scrip closed.
    bool heldForThisChart(std::int32_t id);
    // The entries of this chart's legs that hold a position (or an order that may still fill),
    // read from the trade manager: after a full recompute the spread is theirs, not a new one. A
    // leg held on since its chart closed, of an option of this chart's chain, is taken back.
    std::vector<std::int32_t> HeldLegEntries();
    // The strikes just chosen give way to those of the held legs (and of their pair legs).
    void KeepHeldLegStrikes(const std::vector<std::int32_t>& held);
    // Once the legs are bound: a spread whose legs hold positions goes on as the one entered, its
    // signal taken and handed off, its trend and lead leg those of the held legs.
    void TakeBackHeldSpread();

    // ---- Strike selection (StrikeSelection.cpp)
    void SelectStrikes();
    // Whether the inner and the outer pair of strikes lie inside the chain's strike range.
    void MarkStrikesInRange();

    // ---- Leg table rebuild (LegTable.cpp)
    void RebuildSpreadLegs();

    // ---- Premium balance and order-ready mark
    void CheckPremiumBalance();
    // ---- Spread entry signal
    void TakeEntrySignal();
    // ---- Leg activation: the leg loop and its per-leg steps (`leg` is the row number)
    void ActivateSpreadLegs();
    void EnterDeltaNeutralLeg(std::int32_t leg);
    void ActivateSignalLeg(std::int32_t leg);
    void ReactivateSpreadLegs(std::int32_t reversedLeg);
    // A leg enters for the signal as the lead leg: its trend, premium and record, the action its
    // order takes, and the signal's price.
    void enterAsLeadLeg(SpreadLeg& leg, const QString& action);
    // ---- Stop-loss reversal bands, per leg
    void UpdateReversalBands(std::int32_t leg);
    void DrawReversalBands();
    void TestReversalBands(std::int32_t leg);
    // ---- Butterfly Pro, per leg
    void AdjustButterflyLegs(std::int32_t leg);
    void CheckButterflyBooking(std::int32_t leg);
    // ---- Spread signal mark
    void MarkSpreadSignal();
    // ---- Leg strike shifting
    void ShiftLegStrikes();
    // ---- Leg order hand-off and reconciliation (ends the call with the chart's redraw)
    void PlaceLegOrders();
    // Whether the table holds the full set of legs of the spread type (`LegsComplete`).
    void MarkLegsComplete();
    // The chart's own entry stopped (stop code 5) while its legs trade.
    void StopChartEntry();
    void ReconcileLegs();
    // What one pass of the hand-off did.
    enum class LegPass { Done, ShiftRestart, GateClosed };
    LegPass HandOffLegs();
    // The strike re-selection when the premiums drifted apart (the hand-off's gate closed).
    void ReselectDriftedStrikes();

    // ---- Shared by the steps
    // Runs one statement or group; a failure is logged and the call goes on.
    void step(const std::function<void()>& statement);
    // A test: its value, or false when it cannot be evaluated (logged).
    bool test(const std::function<bool()>& condition);
    // The chart's own entry; the scratch entry when the chart has none.
    TradeManagerEntry& chartEntry();
    bool hasChartEntry() const;
    // Entry `id` of a leg; throws for 0 and for an id outside the table (element 0 is never written).
    TradeManagerEntry& legEntry(std::int32_t id);
    // The last price of symbol `symbol`; throws for a number outside the symbol store (row 0 reads 0).
    double lastPrice(std::int32_t symbol) const;
    // A price of a chart series at a record, formatted with "###.00" and read back.
    double barPrice(const char* suffix, std::int32_t record);
    // The date and time of a record of the close series.
    double recordTime(std::int32_t record);
    // Today's date (the server clock's) at a time of day given as hours and minutes.
    double todayAt(int hour, int minute) const;
    // Spread legs, 1-based; throws for a row outside the table.
    SpreadLeg& legAt(std::int32_t row);
    std::int32_t legCount() const;
    // The entry of a leg; null for a leg bound to none (0); throws for an id outside the table.
    TradeManagerEntry* legEntryOf(const SpreadLeg& leg);
    // A request for the leg's entry waits in the order pipeline (of any initiation type).
    bool legRequestPending(const SpreadLeg& leg);
    // Why a long leg of a spread that sells options could not be ordered now (its robot off, its
    // trading stopped, its option held by another entry, no entry); empty when it can, or when it
    // already holds its position or has a request on its way.
    QString longLegHoldBack(const SpreadLeg& leg);
    // The pipeline, which finds an entry by its scrip, would not reach the leg's own entry.
    bool legHeldByAnother(const SpreadLeg& leg, const TradeManagerEntry& e);
    // The rebalance step of option `symbol` at `price`: from the distances to its neighbouring
    // symbols' prices, 40 when either is 0.
    std::int32_t rebalanceStepOf(std::int32_t symbol, double price) const;
    // Whether a leg of `optionType` opens a trend of `trend` for the spread's order direction (BUY
    // spreads open calls on BUY and puts on SELL, SELL spreads the other way round); a
    // delta-neutral trend opens every leg where `neutralOpensAll`.
    bool legOpensTrend(const QString& optionType, const QString& trend, bool neutralOpensAll) const;
    // Today's date (the server clock's) at the NSE open time (hours and minutes) plus `minutes`;
    // throws when the open time is not a time.
    double nseOpenPlus(int minutes) const;
    // A picture mark under `prefix` + n, n the chart's count of objects of `countType` plus one,
    // or the next number no mark holds; returns the key.
    QString placeNumberedMark(const QString& prefix, int countType, double price, std::int32_t record,
                              const QString& picture, const QString& text);

    StrategyChart& c;
    OptionSpreadParams& p;
    OptionSpreadsState& s;
    const bool lastRecordOnly;

    // ---- Values of this call
    std::int32_t RecordCount = 0;
    double NewestBarTime = 0;
    double NewestOpen = 0, NewestHigh = 0, NewestLow = 0, NewestClose = 0;
    double PrevOpen = 0, PrevHigh = 0, PrevLow = 0, PrevClose = 0;
    double PremiumImbalance = 0;
    std::int32_t BalanceTolerance = 0;
    std::int32_t RebalanceStep = 0;
    std::int32_t AtmCallPrice = 0;
    std::int32_t AtmPutPrice = 0;
    std::int32_t AtmSide = 0;
    bool DeltaNeutralTaken = false;
    QString BookingText;
    double BandWidth = 0;         // w of the last band step of the call
    double BandDisplayPrice = 0;  // d of the last band line drawn in the call
    double BandPrice = 0;         // the price of the last band step of the call
    std::int32_t BandDirection = 0;  // 1 SELL, 0 BUY: aOptionOrderDirection as the band reads it
    std::set<std::int32_t> HandedOffLegs;  // leg rows handed to the order manager in this call
    QString BuyMarkPicture, SellMarkPicture, ReadyMarkPicture;
};

}  // namespace zentor
