#pragma once

// The trade-manager entry and the table of entries, with the program-wide values of automatic
// trading that go with them. Everything the system trades, it trades through an entry: a chart
// window, a leg of an option-spread portfolio or a leg of the option-spreads strategy owns one, and
// the order pipeline, the per-second profit-and-loss engine, the trade-manager window and the chart
// strategies read and write it.
//
// The table lives in `TradeManagerState`, which the program object owns and passes by reference;
// there is no global of it. Element 0 of the table always exists and means "no entry": lookups
// return 0 for "not found", and nothing ever writes element 0 as an entry. Entries are numbered
// from 1 and an entry's number (`TradeManagerID`) stays the same while the entry lives.

#include "platform/BasicError.h"
#include "settings_store/PerExchange.h"
#include "trademanager/DayHits.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <deque>
#include <vector>

namespace zentor {

// Why an entry stopped taking robot orders (`TradeManagerEntry::StopCode`).
namespace StopCodes {
inline constexpr std::int32_t None = 0;
inline constexpr std::int32_t TargetHitLimit = 1;
inline constexpr std::int32_t StopLossHitLimit = 2;
inline constexpr std::int32_t IncreaseStageLimit = 3;
inline constexpr std::int32_t TimeBreakout = 4;
inline constexpr std::int32_t OptionSpreads = 5;
inline constexpr std::int32_t SquaredOffAtStopTime = 7;
inline constexpr std::int32_t FailedRequests = 9;
inline constexpr std::int32_t Freed = 10;
}  // namespace StopCodes

// Why an entry outlived the chart that owned it (`TradeManagerEntry::ChartlessHold`).
namespace ChartlessHolds {
inline constexpr std::int32_t None = 0;
// Its chart closed while it held a position: it stays whole (scrip, targets, stop losses) so the
// square-off and the exits still find it, and is freed once the position is flat.
inline constexpr std::int32_t UntilFlat = 1;
// A workspace load closed its chart and opens the chart of its scrip again: that chart takes the
// entry back as it was.
inline constexpr std::int32_t UntilReopened = 2;
}  // namespace ChartlessHolds

// Kinds of a target or stop-loss value (`TargetType`, `StopLossType`): the kind list of the editor.
namespace PriceKinds {
inline constexpr std::int32_t Amount = 0;
inline constexpr std::int32_t Percent = 1;
inline constexpr std::int32_t Points = 2;
inline constexpr std::int32_t Price = 3;
}  // namespace PriceKinds

// Who holds target and stop loss (`TradeManagerEntry::PLMode`).
namespace EntryPLModes {
inline constexpr std::int32_t Nobody = 0;
inline constexpr std::int32_t ChartStrategy = 1;
inline constexpr std::int32_t TradeManager = 2;
}  // namespace EntryPLModes

// How the last exit came about (`TradeManagerEntry::ExitCause`).
namespace ExitCauses {
inline constexpr std::int32_t NoneYet = 1;
inline constexpr std::int32_t TargetHit = 2;
inline constexpr std::int32_t StopLossHit = 3;
inline constexpr std::int32_t Trader = 4;
// The square-off's exit of what is left at the day's end: no hit of the robot's target or stop loss.
inline constexpr std::int32_t SquareOff = 5;
}  // namespace ExitCauses

// `TradingType`, `TradingState`.
namespace TradingTypes {
inline constexpr std::int32_t Manual = 1;
inline constexpr std::int32_t SemiAutomatic = 2;
inline constexpr std::int32_t Automatic = 3;
}  // namespace TradingTypes
namespace TradingStates {
inline constexpr std::int32_t Paper = 1;
inline constexpr std::int32_t Live = 2;
inline constexpr std::int32_t Backtest = 3;
}  // namespace TradingStates

// One managed scrip. Fields in their record order. Flags are plain bools (true where the record
// format says -1). Prices and amounts are rupees; quantities are units as the exchange counts them.
// The comment after a field says what `AddScripToTradeManager` stores; "kept" marks a field that
// adding leaves as the slot's previous occupant had it.
struct TradeManagerEntry {
    std::int32_t ScripID = 0;  // symbol number (index into the symbol table); the join key
    QString TradingSymbol;
    QString SymbolApi;  // the trading symbol as the broker's API knows it
    QString ScripName;
    QString Exchange;     // "NSE", "NFO" or "MCX"; also the section of the history files
    QString InstName;     // instrument type; "EQ" for equity
    QString OptionType;   // "CE" / "PE"; "-" once freed
    QString StrikePrice;  // as the symbol master gives it; "0" once freed
    QString Expiry;       // as the symbol master gives it; "-" once freed
    QString TrendText;    // added: empty
    std::int32_t Quantity = 0;
    std::int32_t LotSize = 0;
    std::int32_t LotMultiplier = 0;  // an order's value is quantity x multiplier x price
    std::int32_t Token = 0;
    double FirstOrderPrice = 0;               // added: 0
    std::int32_t ChartPrvInterval = 0;        // added: 0; the owning chart's bar interval in minutes
    QString ChartStrategy;                    // added: empty
    bool InUse = false;                       // set true as the last step of adding
    bool TradingStopped = false;              // added: false
    std::int32_t StopCode = StopCodes::None;  // added: 0
    std::int32_t LastSignalBar = 0;           // added: 0
    QString LastSignalSide;                   // added: empty
    std::int32_t OrderCounter = 0;            // kept
    double NetPrice = 0;                      // added: 0
    std::int32_t NetQty = 0;                  // added: 0
    QString NetSide;                          // added: empty; "BUY", "SELL" or empty when flat
    QString LastOrderSymbol;                  // kept
    QString LastOrderStatus;                  // added: empty
    double LastBrokerOrderNo = 0;             // added: 0
    std::int32_t OpenOrderCount = 0;          // added: 0; orders that make up the open position
    QString LastOrderDate;                    // kept
    bool PositionOpen = false;                // added: false
    // The open position was filled at the broker (an order sent while the account was connected):
    // only live trading may order for it. Written with the position by each fill; added: false.
    bool PositionAtBroker = false;
    double StopLossBasePrice = 0;             // kept; stop-loss management measures from it
    double StopLossPrice = 0;                 // kept
    std::int32_t StopLossQty = 0;             // kept
    bool StopLossModified = false;            // kept
    std::int32_t StopLossColour = 0;          // added: IndividualSL colour when the scrip has its own SL
    std::int32_t StopLossType = PriceKinds::Amount;  // kept
    double StopLossValue = 0;                        // added: the stored stop loss when 1 or more, else 0
    double TargetBasePrice = 0;                      // kept
    double TargetPrice = 0;                          // kept
    std::int32_t LastOrderNo = 0;                    // kept; open quantity for which the target was computed
    bool TargetModified = false;                     // kept
    std::int32_t TargetColour = 0;                   // added: IndividualTGT colour when the scrip has its own
    std::int32_t TargetType = PriceKinds::Amount;    // kept
    double TargetValue = 0;                          // added: the stored target when 1 or more, else 0
    std::int32_t ChartStrategyID = 0;                // kept; 20 option-spreads legs, 31 portfolio legs
    std::int32_t TAVOLeg = 0;                        // added: 0
    std::int32_t PLMode = EntryPLModes::Nobody;      // added: 0
    std::int32_t PrevPLMode = EntryPLModes::Nobody;  // added: 0
    std::int32_t ExitCause = ExitCauses::NoneYet;    // added: 1
    std::int32_t MtoMQty = 0;                        // kept
    double MtoMPrice = 0;                            // kept
    std::int32_t MtoM = 0;                           // kept; whole rupees
    std::int32_t MtoMCharges = 0;                    // kept; whole rupees
    std::int32_t NetMtoM = 0;                        // kept; MtoM - MtoMCharges
    // The same two figures in paise, as the day's totals add them: the totals are rounded once.
    std::int64_t MtoMPaise = 0;
    std::int64_t NetMtoMPaise = 0;
    double LTP = 0;                                  // added: the scrip's last price
    double PrevLTP = 0;                              // kept
    std::int32_t OrderDirections = 0;                // 0 both, 1 "BUY" only, 2 "SELL" only
    bool IncrementOn = false;
    std::int32_t IncrementType = 0;  // 1 add, 2 multiply, 3 pattern
    std::int32_t IncrementPattern = 0;
    std::int32_t IncrementMultiply = 0;
    std::int32_t IncrementAdd = 0;
    std::int32_t SLIncreaseQtyPercent = 0;
    bool IncrementStartOn = false;
    std::int32_t IncrementStartNo = 0;
    bool IncrementLimitOn = false;
    std::int32_t IncrementMaxStage = 0;
    std::int32_t IncrementStage = 0;  // kept
    bool IncrementStopOn = false;
    std::int32_t IncrementStopStage = 0;
    bool OrderSLManagementOn = false;
    std::int32_t OrderSLPosition = 0;
    std::int32_t OrderTgtLvl1 = 0;  // percent
    std::int32_t OrderTgtLvl2 = 0;
    std::int32_t OrderTgtInfinite = 0;
    std::int32_t OrderSLLevel = 0;
    std::int32_t OrderSLLvl1 = 0;
    std::int32_t OrderSLLvl2 = 0;
    std::int32_t OrderSLInfinite = 0;
    bool PartialBookingOn = false;
    std::int32_t PartialBookingLvl = 0;  // percent
    bool PartialBooked = false;
    bool StockSLManagementOn = false;
    std::int32_t StockSLPosition = 0;
    std::int32_t StockTgtLvl1 = 0;  // rupees
    std::int32_t StockTgtLvl2 = 0;
    std::int32_t StockTgtInfinite = 0;
    std::int32_t StockSLLevel = 0;
    std::int32_t StockSLLvl1 = 0;
    std::int32_t StockSLLvl2 = 0;
    std::int32_t StockSLInfinite = 0;
    bool StockProfitOn = false;
    bool StockRiskOn = false;
    std::int32_t StockProfitAmount = 0;
    std::int32_t StockRiskAmount = 0;  // negative once stock SL management made it a profit floor
    std::int32_t SLHits = 0;
    std::int32_t TargetHits = 0;
    std::int32_t NeutralExits = 0;  // kept
    std::int32_t TargetStopCount = 0;
    std::int32_t StopLossStopCount = 0;
    std::int32_t BookedCharges = 0;       // kept; whole rupees
    std::int32_t BookedPL = 0;            // kept; whole rupees, before charges
    std::int32_t BookedNetPL = 0;         // kept; BookedPL - BookedCharges
    // Closes made on paper beside the broker's trades, booked apart from the broker's: the broker's
    // trips are the scrip's day at the broker, and a paper trip is none of it.
    std::int32_t PaperBookedCharges = 0;  // kept; whole rupees
    std::int32_t PaperBookedPL = 0;       // kept; whole rupees, before charges
    std::int32_t PaperBookedNetPL = 0;    // kept; PaperBookedPL - PaperBookedCharges
    std::int32_t FailedRequestCount = 0;  // kept (1 after freeing)
    std::int32_t ChartHwnd = 0;           // kept; handle of the owning chart window
    bool PairOn = false;
    std::int32_t PairMode = 0;
    QString PairNextSide;
    bool PairArmed = false;
    bool PairHold = false;
    std::int32_t PairActiveID = 0;
    std::int32_t PairTradeManagerID = 0;
    std::int32_t PairScripID = 0;
    bool RobotTradeOn = false;  // kept (false after freeing)

    // An option spreads chart's leg: the chart's own entry the leg trades for, the leg's straddle
    // partner (the inner call and put legs name each other), and a butterfly leg, whose position
    // is brought to a changed quantity by a further order on the same side. Added: 0 / false.
    std::int32_t ParentTradeManagerID = 0;
    // The scrip of that chart: a leg held on after its chart closed goes back to a chart of this
    // scrip only, never to another chart of the same options. Added: 0.
    std::int32_t ParentScripID = 0;
    std::int32_t StraddleTradeManagerID = 0;
    bool OptionLegFlag = false;

    // Retry state of an entry the order pipeline stopped for failed requests: whether the trader
    // allowed a retry, and the whole second since midnight of the next retry (0 none).
    bool RetryAllowed = false;
    std::int32_t RetryTime = 0;

    // Held for its position or for a reopened chart after its chart closed (ChartlessHolds); the
    // next chart of the scrip takes it back. Added: None.
    std::int32_t ChartlessHold = ChartlessHolds::None;

    // The requests of its scrip the order pipeline is still working (queued, or at the broker
    // without a final status). The pipeline keeps the count after every initiation, pass and
    // cancel: an order that may still fill makes the entry hold a position. Added: 0.
    std::int32_t WorkingOrders = 0;
    // Of those, the ones made for the broker that reached it or are on their way there: while the
    // account is disconnected they may still fill there, so the entry takes no paper order (its
    // fills would be netted with the broker's). One queued and never sent is not counted.
    std::int32_t LiveWorkingOrders = 0;
    // Of those, the ones whose state at the broker is unknown: the entry waits for them, and the
    // trade manager says so.
    std::int32_t UnknownOrders = 0;
    // Of those, the ones whose placement is on its way to the broker, its answer awaited.
    std::int32_t OnItsWayOrders = 0;
    // Its orders sent to the broker that this system cannot follow (working, with no order number of
    // theirs: the broker's record did not match, or the placement gave no number).
    std::int32_t UnfollowedOrders = 0;
    // Of those, the ones whose cancel this system has asked the broker for and the broker has not
    // ended yet: the robot's next signal waits for them, and the trade manager says so.
    std::int32_t CancellingOrders = 0;
    // The request number of the newest of those queued here that no pass of the pipeline has taken
    // yet (not sent to the broker, not filled on paper); 0 for none. The chart's timer hands its
    // strategy no further trade of its run after one that queued an order, as the timer after every
    // trade would have given the pass its turn first.
    std::int32_t NewestQueuedRequest = 0;

    // The side of the position the order book last folded into the entry. Only the fold writes it:
    // others clear `NetSide` while an exit works, and the fold must still tell that a position
    // ended, to end the target and stop loss set for it.
    QString BookSide;
    // The reason the order initiation last refused this entry, so a refusal the robot repeats every
    // second reaches the event log once. Cleared by the next request made.
    QString InitiationRefusal;
    // Why the square-off last could not close its position, once told in the event log.
    QString SquareOffTold;
    // What last held the square-off's exit back (an order that worked or whose fate was unknown,
    // the account not connected, an exit queued that had not reached the broker): named when the
    // market closes before any exit went. Added: empty.
    QString SquareOffHeldBack;
    // The square-off's exits the broker refused (at the placement or after it) one after another
    // for the same kind of reason (its words, amounts and numbers aside: a margin refusal names new
    // amounts each time): a reason that lasts (the margin, a blocked contract) refuses every exit sent
    // again, so after `kSquareOffRefusalLimit` of them the square-off says once why the position is
    // left and sends its exit again only once a minute, or at once when the broker accepts an order
    // of the account again, until the market closes.
    struct SquareOffRefusals {
        std::int32_t RequestNo = 0;  // the square-off's exit not yet ended (0 none)
        QString Reason;              // the last refusal's words
        QString Kind;                // their kind (MdlTradeManager::RefusalKind)
        std::int32_t Count = 0;      // refusals of that kind one after another
        std::int32_t Total = 0;      // every refusal of the square-off's exits
        bool Told = false;           // the red line of the refusals was written
        // When the last exit was made, then when it reached the broker (seconds of the program
        // clock's day, -1 none), and how many orders of the account the broker had accepted when it
        // was made (TradeManagerState::BrokerAcceptances).
        std::int32_t SentAt = -1;
        std::int64_t AcceptancesAtSend = 0;
        // When the broker's order book could not be read before an exit went again (seconds of the
        // server clock's day, -1 none): the exit waits a minute, told once.
        std::int32_t BookUnreadAt = -1;
        bool BookUnreadTold = false;
    };
    SquareOffRefusals SquareOffRefused;

    // What the engine's last exit disarmed when its target or stop loss was hit, so that an exit
    // ending without a fill arms them again on the position it gives back. `RequestNo` is the
    // exit's request (0 none).
    struct ExitDisarm {
        std::int32_t RequestNo = 0;
        bool TargetModified = false;
        bool StopLossModified = false;
        std::int32_t PLMode = EntryPLModes::Nobody;
        std::int32_t ExitCause = ExitCauses::NoneYet;
    };
    ExitDisarm DisarmedByExit;
    // A target or stop-loss hit whose exit went while an opening of the position still worked (the
    // rest of an order filled in part, its cancel not ended): the broker may come to hold more of
    // that position after the exit, through a refused cancel or a fill that crossed it. Until the
    // broker holds nothing of it, what it holds on `Side` is guarded again by the prices the hit
    // found armed, so the engine exits it while the price stays through them, with the robot on or
    // off. A new opening made for the entry ends it. `Side` empty: none.
    struct HitRest {
        QString Side;
        double TargetPrice = 0;
        bool TargetModified = false;
        double StopLossPrice = 0;
        bool StopLossModified = false;
    };
    HitRest HitLeftRest;
    // The position whose exit has been counted as a target, stop-loss or neutral exit, by the request
    // that opened it (0 none): the rest of that position, closed by more orders (the remainder of
    // an exit the broker filled in part and cancelled), counts no more.
    std::int32_t ExitCountedFor = 0;
};

// The table of entries and the program-wide values of automatic trading. One instance, owned by
// the program object; everything runs on the user-interface thread, so nothing locks it.
class TradeManagerState {
public:
    TradeManagerState() : TradeManagerEntries(1) {}

    // --- The table ---
    // Element 0 always exists and stays blank; entry n is at index n. A deque: an entry stays where
    // it is as entries are added (a chart may get one while a broker call waits for its answer and
    // the order pass holds another).
    std::deque<TradeManagerEntry> TradeManagerEntries;

    // The upper bound of the table (0 when it holds element 0 alone).
    std::int32_t upperBound() const { return static_cast<std::int32_t>(TradeManagerEntries.size()) - 1; }
    // Back to element 0 alone: the main window's and the trade-manager window's loads, the broker
    // connect and the closing of all charts do this. Numbers start from 1 again afterwards.
    void resetEntries() { TradeManagerEntries.assign(1, TradeManagerEntry{}); }
    // Entry `id` for a caller that indexes the table directly: any id from 0 to the upper bound;
    // an id outside fails the caller's step with "Subscript out of range".
    TradeManagerEntry& at(std::int32_t id) {
        if (id < 0 || id > upperBound()) throw BasicError::subscriptOutOfRange();
        return TradeManagerEntries[static_cast<std::size_t>(id)];
    }
    const TradeManagerEntry& at(std::int32_t id) const {
        return const_cast<TradeManagerState*>(this)->at(id);
    }
    // True for an id of an existing entry slot (1 to the upper bound).
    bool isEntryId(std::int32_t id) const { return id >= 1 && id <= upperBound(); }

    // --- How the system trades ---
    std::int32_t TradingType = 0;            // TradingTypes; kept in [ROBOTIC PROPERTIES] "RoboticSys Type"
    std::int32_t TradingState = 0;           // TradingStates
    bool TradeServiceOn = false;             // live orders run only while true, paper orders only while false
    bool BrokerConnected = false;            // a broker API session is established
    std::int32_t BrokerAccountActive = 0;    // 1 from a successful broker connect until disconnect
    // Connected, and the broker's order book of the day not yet read since the connect, per
    // exchange (a broker keeping a book per segment may answer for some only): what the broker holds
    // there from an earlier run today is not known, so nothing new opens at the broker there.
    PerExchange<bool> BrokerBookUnread;
    // Whether the broker's book is unread for `exchange`; an exchange outside the three counts as
    // unread while any part of the book is.
    bool BrokerBookUnreadOn(const QString& exchange) const {
        const bool* unread = BrokerBookUnread.find(exchange);
        return unread ? *unread : BrokerBookUnread.any();
    }
    bool SquareOffToldBookUnread = false;  // the square-off said so once
    // Orders of the account the broker has accepted (read working or filled, not refused), counted
    // once each: the square-off refused for a reason that lasted tries again at once after one.
    std::int64_t BrokerAcceptances = 0;
    // What the broker still held from this system at the last quit today (the Quit question's
    // lines), until a connect reads the broker's book; the square-off names it once.
    QStringList HeldAtBrokerAtQuit;
    bool SquareOffToldHeldAtQuit = false;
    std::int32_t TradeManagerSlotCount = 0;  // the upper bound as last attached; status panel 7
    bool ScripSwapDone = false;              // the last SwapScripIdFromTradeManager replaced the scrip

    // --- The per-second engine and the robot timer ---
    PerExchange<bool> SquaredOffFlags;  // the automatic square-off ran for the exchange
    // The day and close time of the square-off last announced for the exchange: it repeats every
    // second while positions remain, and is announced once.
    PerExchange<QString> SquareOffAnnounced;
    // The reconciliation's notice was given and positions remain: it restarts the square-off or the
    // day stop every few seconds, and says so once until nothing is left.
    bool ReconcileTold = false;
    std::int32_t LiveNetPL = 0;         // rupees, open positions net of charges
    std::int32_t FixedNetPL = 0;        // rupees, closed trades net of charges
    std::int32_t DayNetPL = 0;          // LiveNetPaise + FixedNetPaise, rounded once
    // The exact sums behind the three figures, in paise: each figure rounds its own sum once, so
    // the day's figure is never a rupee off the fills for two halves rounded apart.
    std::int64_t LiveNetPaise = 0;
    std::int64_t FixedNetPaise = 0;
    // An order of the day was made for the broker or taken in from its book (until the order
    // tables are emptied): paper positions and trades are kept out of the day's figures from then.
    bool LiveOrdersMade = false;
    // Trades are made beside the broker's now: connected, or an order of the day was made for it.
    bool BesideLive() const { return TradingState == TradingStates::Live || LiveOrdersMade; }
    // Sets DayNetPL from the two exact sums.
    void SetDayNetPL();
    std::int32_t ManagedPositionCount = 0;
    PerExchange<std::int32_t> OpenPositionCounts;
    bool OrderManagingLimitShown = false;  // the managing-limit notice shows once per crossing
    // The line last written of why the robot takes no signals on the exchange (its stop time
    // passed, ...): a refused signal is refused again at every tick and every later signal with it,
    // so the line is written once, and again only for another reason or after a signal was taken
    // there.
    PerExchange<QString> SignalsRefusedTold;
    bool TradingSystemStopped = false;     // a day limit stopped trading
    // The robot's hits of the day per contract: an entry set up again today takes them back.
    DayHits DayHitsOfContracts;
    // Earliest whole second since midnight for the next stopped-trading reconciliation (the
    // engine's day-limit stop and the robot timer both write it).
    std::int32_t ReconcileCheckTime = 0;
    bool ReconcileRejectionRequest = false;  // asks the robot tick to move retry times

    // --- Requests between the order pipeline and the robot timer ---
    bool OrderProcessRequest = false;      // run the order step on the next tick, due or not
    bool OrderProcessBusy = false;         // the order step is running: never enter it twice
    bool TradeViewRefreshRequest = false;  // refresh the trade-manager view and booked P/L

    // The number of choices the quantity editor's lot list offers; nothing assigns it.
    std::int32_t LotChoiceCount = 0;

    // Orders go to the broker: the account is connected and the trade service runs.
    bool LiveTradingInForce() const { return TradeServiceOn && TradingState == TradingStates::Live; }
};

// The entry's position is open at the broker, or an order made for the broker still works, while
// live trading is not in force (the account was disconnected): no order of either kind may be
// placed for it. A paper order would close on paper
// what the broker still holds, and the program's book would part from the broker's; the position
// waits, shown and valued, until the account is connected again.
inline bool PositionLeftAtBroker(const TradeManagerState& state, const TradeManagerEntry& e) {
    return ((e.PositionAtBroker && e.NetQty > 0) || e.LiveWorkingOrders > 0) && !state.LiveTradingInForce();
}

}  // namespace zentor
