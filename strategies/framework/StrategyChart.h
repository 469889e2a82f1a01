#pragma once

// One strategy run's view of a chart window: the window's public members, its chart control (as
// `ChartOperations`), the strategies' private members of the window (`ChartStrategyState`, kept in
// the chart's live half between runs) and what the strategies need of the program
// (`StrategyServices`: the order pipeline and the trading windows of the day).
//
// Every strategy procedure and every trade-support procedure takes a `StrategyChart&`; the
// registration (strategies/StrategyCatalog.h) makes one per call from the chart's live half.

#include "chart/window/ChartTimer.h"
#include "chart/window/ChartWindow.h"
#include "platform/DateTime.h"
#include "strategies/framework/ChartOperations.h"

#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace zentor {

struct RobotSettings;
struct TradeManagerEntry;
class TradeManagerState;

// Signal texts shared by StockTrend, CurrentSignal and the alert.
namespace StrategySignalKind {
inline const QString Buy = QStringLiteral("BUY");
inline const QString Sell = QStringLiteral("SELL");
inline const QString Exit = QStringLiteral("EXIT");
inline const QString Neutral = QStringLiteral("DLTNTRL");
}  // namespace StrategySignalKind

// One recorded BUY or SELL signal of a chart (the signal list, strategies/framework/SignalList.h).
struct SignalListEntry {
    QString Trend;  // StockTrend when recorded; empty in the blank entry 0
    QString Signal;
    double SignalClose = 0;  // as the chart returns it, not rounded
    std::int32_t SignalRecord = 0;
    dt::OleDate SignalDate = 0;
    double HighPrice = 0;  // two decimals
    std::int32_t HighRecord = 0;
    double LowPrice = 0;  // two decimals
    std::int32_t LowRecord = 0;
    double Range = 0;  // |HighPrice - LowPrice|
};

// One entry of a chart's signal history: a signal of the study variant with the high and low the
// bars reached after it. The chart's master scan reads entries 1 onward, in bar order; entry 0 stays
// blank.
struct SignalHistoryEntry {
    QString Trend;   // StockTrend when written ("BUY" or "SELL")
    QString Signal;  // CurrentSignal when written ("BUY", "SELL" or "EXIT")
    double SignalClose = 0;
    std::int32_t SignalRecord = 0;
    dt::OleDate SignalDate = 0;
    double TrailStopLoss = 0;  // TrailSL_Price when written
    double HighPrice = 0;      // highest high after the signal bar; 0 until one is seen
    double LowPrice = 0;       // lowest low after the signal bar; 0 until one is seen
    double TrendExtreme = 0;   // the last HighPrice of a BUY, the last LowPrice of a SELL
};

// The chart's swing record (strategies/framework/SwingLevels.cpp): the points of the current
// structure (base, extreme, pullback, next extreme) and of the one before it. A price of 0 means
// the point is not set (its record is 0 too).
struct SwingListEntry {
    QString Trend;  // "BUY" up structure, "SELL" down structure
    double PrevBasePrice = 0;
    double PrevExtremePrice = 0;
    double PrevPullbackPrice = 0;
    double BasePrice = 0;
    double ExtremePrice = 0;
    double PullbackPrice = 0;
    double NextExtremePrice = 0;
    std::int32_t PrevBaseRecord = 0;
    std::int32_t PrevExtremeRecord = 0;
    std::int32_t PrevPullbackRecord = 0;
    std::int32_t BaseRecord = 0;
    std::int32_t ExtremeRecord = 0;
    std::int32_t PullbackRecord = 0;
    std::int32_t NextExtremeRecord = 0;
    // The signal record of the entry that last created the record, set a new extreme or turned it.
    std::int32_t LastSignalRecord = 0;
};

// The option chain of a chart's underlying and the legs of its current spread, as the option
// spreads strategy keeps them in the chart window (both 1-based; element 0 holds no row). The strike
// shift test of the trade support reads them too.
struct OptionChainRow {
    std::int32_t ScripId = 0;  // symbol number of the option
    QString TradingSymbol;
    QString ScripName;
    QString OptionType;            // "CE" or "PE"
    std::int32_t Strike = 0;       // the strike text's value, whole rupees (halves to even)
    std::int32_t PairScripId = 0;  // the option of the other type at the same strike; 0 none
    bool IsValid = false;          // every built row; legs are taken from valid rows only
};

struct SpreadLeg {
    std::int32_t LegNo = 0;     // the leg's own row number
    std::int32_t ChainRow = 0;  // its option's row in the chain
    std::int32_t TradeManagerID = 0;  // the leg's own trade-manager entry; 0 not bound
    std::int32_t ScripId = 0;
    QString TradingSymbol;
    QString OptionType;  // "CE" or "PE"
    std::int32_t Strike = 0;
    std::int32_t ChartHwnd = 0;  // the chart's handle, from the chart's own entry
    QString Side;                // "BUY" or "SELL": the side the leg is opened with
    std::int32_t LotFactor = 0;  // the leg's quantity is the chart entry's quantity times this
    bool OptionLegFlag = false;  // a leg of the butterflies
    std::int32_t OrderDirection = 0;  // 1 BUY, 2 SELL
    std::int32_t StrategyID = 0;      // the chart's strategy when the leg was built
    bool BalanceLeg = false;          // the leg's premium enters the premium balance
    std::int32_t PairLegNo = 0;       // legs are paired 1-2, 3-4, ... 9-10
    std::int32_t PairTradeManagerID = 0;
    std::int32_t StraddleLegNo = 0;  // the inner CE and the inner PE leg name each other
    std::int32_t StraddleTradeManagerID = 0;
    bool Enabled = false;       // part of the current position
    bool EntryEnabled = false;  // enabled state for a delta-neutral entry
    double RefPremium = 0;      // the premium the leg's strike was chosen for
    double LegPrice = 0;        // premium at the last activation
    QString LegTrend;           // trend the leg's next order is placed with
    QString LegAction;          // its side, "EXIT", "SELL" or "BUY"
    std::int32_t LegRecord = 0;
    QString LegSignalTrend;
    std::int32_t LegRole = 0;  // 0, 1 or 2: ordered alone or with its pair leg's state
    bool ExitForShift = false;  // the open position goes so that the strike can move
    bool StrikeReview = false;  // the strike shift reviews the leg
    bool IsActive = false;      // the leg has a role in the spread type
};

// The strategies' private members of one chart window, kept between runs for the life of the
// window.
class ChartStrategyState final : public StrategyMemory {
public:
    // The option chain's rows and the spread's legs keep their options by symbol number, and are
    // built again only by a full recompute: after a new symbol master each takes its option's new
    // number, so a leg never reads another option's premium. A row whose option the master no
    // longer has is no longer offered for a leg.
    void RebindToMaster(const SymbolRenumbering& renumbering) override;
    // The entries of the spread's legs.
    std::vector<std::int32_t> SignalEntriesBesideTheChartsOwn() const override;

    // ---- The signal list and the members the trade support keeps with it
    std::vector<SignalListEntry> SignalList = std::vector<SignalListEntry>(1);
    // The study variant's signals; emptied to its blank entry 0 with every load of the chart.
    std::vector<SignalHistoryEntry> SignalHistory = std::vector<SignalHistoryEntry>(1);
    double DynamicProjPrice = 0;  // bar extreme of the dynamic target's last projection
    double TrailSLAnchorPrice = 0;
    double TrailSLSwingHighPrice = 0;
    double TrailSLSwingLowPrice = 0;
    double TrailSLProjPrice = 0;  // the stop-loss line's projection reference

    // ---- The swing record (Dynamic Trading and the swing strategies)
    std::vector<SwingListEntry> SwingList = std::vector<SwingListEntry>(1);
    std::int32_t SwingLevelRecord = 0;  // the developer command's record for the swing lines
    bool DynamicTrendDebugRun = false;

    // ---- Shared by several strategies
    bool ChartPositionOpen = false;  // the entry's PositionOpen after the last order-manager call
    // The chart's strategy turns the order manager's dynamic exit on for this chart alone (ORG
    // Candle, GANN Square +), beside the program's "Dynamic Exit" setting; every run starts it off.
    bool ChartDynamicExitOn = false;
    // The option spreads strategy's chain and legs (see OptionChainRow, SpreadLeg).
    std::vector<OptionChainRow> OptionChain = std::vector<OptionChainRow>(1);
    std::vector<SpreadLeg> SpreadLegs = std::vector<SpreadLeg>(1);

    // ---- The scrip and interval the band, projection and trailing members were built for
    std::int32_t BandScripID = 0;
    std::int32_t BandInterval = 0;

    // ---- The price series the trade support reads on every record, each found by name once
    // (StrategyChart::seriesRef); a deque, so that references to them stay good as it grows.
    struct PriceSeriesRef {
        bool bySymbol;
        const char* suffix;  // a literal
        QString prefix;
        ChartOperations::SeriesRef ref;
    };
    std::deque<PriceSeriesRef> PriceSeriesRefs;

    // Each strategy's own state, made on first use. `T` must derive from StrategyMemory.
    template <class T>
    T& Own(std::int32_t strategyId) {
        std::unique_ptr<StrategyMemory>& slot = own_[strategyId];
        if (!slot) slot = std::make_unique<T>();
        return static_cast<T&>(*slot);
    }

private:
    std::map<std::int32_t, std::unique_ptr<StrategyMemory>> own_;
};

// What the order manager and the dynamic exits ask of the order pipeline.
class StrategyOrders {
public:
    virtual ~StrategyOrders() = default;
    // Queues a request; the number of the queued request, 0 when nothing was queued.
    virtual std::int32_t OrderInitiation(std::int32_t scripId, const QString& side, std::int32_t kind,
                                         std::int32_t initiatedBy) = 0;
    virtual bool GetPrvsOrdRqstIsPending(std::int32_t scripId, std::int32_t initiationType) = 0;
    // 1 when the entry is flat, 4 when its open quantity is at most its quantity, else 3.
    virtual std::int16_t GetNextInitiationType(std::int32_t tradeManagerId) = 0;
    // No run requested, nothing queued, nothing executing, no order-book refresh pending.
    virtual bool OrderPipelineIdle() const = 0;
    // Cancels the orders of the scrip still working that open or add to its position, their fills
    // booked; true while one of them still works.
    virtual bool CancelWorkingOpenings(std::int32_t scripId) {
        (void)scripId;
        return false;
    }
};

// One chart bar handed to the scrip's data status in the quote store.
struct DataStatusBar {
    double Open = 0;
    double Close = 0;
    double High = 0;
    double Low = 0;
    std::int32_t Record = 0;  // the bar's record on the chart
    dt::OleDate BarTime = 0;  // the bar's date and time, to the minute
};

// One minute bar fed into the scrip's data points (marketdata/MdlStockDataPoints.h).
struct DataPointsBar {
    double Open = 0;
    double High = 0;
    double Low = 0;
    double Close = 0;
    std::int32_t BarNo = 0;       // the bar's position in the scrip's minute-bar list
    std::int32_t FirstBarNo = 0;  // the position of the first bar fed since the reset
    double BarTime = 0;           // yyyymmddhhmmss
};

// What the strategies need of the program besides the chart window; the program owns one.
struct StrategyServices {
    StrategyOrders* orders = nullptr;  // null: no order can be asked for (a failure of the caller)
    std::function<bool(const QString& exchange)> isStopNewOrderTime;
    std::function<bool(const QString& exchange)> isTradingTime;
    // Why the robot takes no signals on the exchange now, as the event log tells it, naming the
    // time that refuses them; empty while it takes them. Empty: the log names no time.
    std::function<QString(const QString& exchange)> signalsRefusedWhy;
    // Asks the broadcast feed for the day quote of one symbol (its answer fills the quote store);
    // false when it could not be sent. Empty: no feed to ask.
    std::function<bool(std::int32_t symbol)> requestDayQuote;
    // The scrip's data status in the quote store (its 1-, 5- and 15-minute windows of a chart's
    // bars): started afresh, and fed one bar. Failures reach the strategy. Empty: none is kept.
    std::function<void(std::int32_t symbol)> initDataStatus;
    std::function<void(std::int32_t symbol, const DataStatusBar& bar)> updateDataStatus;
    // The scrip's data points in the quote store (the waves of its minute bars on three
    // timeframes): emptied, and fed one minute bar. Failures reach the strategy. Empty: none are
    // kept, and a reader finds the waves as they stand.
    std::function<void(std::int32_t symbol)> resetDataPoints;
    std::function<void(std::int32_t symbol, const DataPointsBar& bar)> updateDataPoints;
    // The robot manager's entry keeping for the option spreads' legs (trademanager/
    // MdlRobotManager.h): a new entry for a scrip (0 when the scrip has one and `reuse` is false)
    // and a strike swap (its outcome in the trade manager's ScripSwapDone). Empty: no entry can be
    // made or swapped.
    std::function<std::int32_t(std::int32_t scripId, bool reuse)> addScripToTradeManager;
    std::function<void(std::int32_t scripId, std::int32_t tradeManagerId, bool reuse)> swapScripIdFromTradeManager;
};

class StrategyChart {
public:
    StrategyChart(ChartLiveWindow& live, StrategyServices& services);

    ChartLiveWindow& live;
    ChartWindow& window;
    ChartOperations chart;
    ChartStrategyState& state;
    StrategyServices& services;

    // ---- Members by family
    ChartSignalState& signal() { return window.signal; }
    ChartDynamicState& dynamic() { return window.dynamic; }
    ChartScripBinding& scrip() { return window.scrip; }
    IndicatorParams& indicators() { return window.indicators; }

    // ---- Program values
    const RobotSettings& settings() const;  // a blank set when the program gave none
    TradeManagerState& tradeManager() const;
    std::int32_t TradingType() const;
    bool automatic() const { return TradingType() == 3; }
    // The entry TradeManagerEntries(id); throws "Subscript out of range" outside the table.
    TradeManagerEntry& entry(std::int32_t tradeManagerId) const;

    // ---- Names
    // The price series named after the scrip: COMP followed by ".high", ".low", ...
    QString series(const char* suffix) const;
    // The price series named after the chart control's Symbol.
    QString symbolSeries(const char* suffix) const;
    // The same two as series a run reads record after record, found by name once for the chart
    // window and again only when the scrip or symbol changed (`suffix` must be a literal). The
    // reference stays good while the window's strategy state lives.
    const ChartOperations::SeriesRef& seriesRef(const char* suffix) const;
    const ChartOperations::SeriesRef& symbolSeriesRef(const char* suffix) const;
    // A picture under the program folder's Image folder ("\Image\BtBuy.bmp" and the like).
    QString programFile(const QString& relative) const;
    // The program folder's "\settings\Strategy.ini".
    QString strategyIni() const;

    // ---- Logs
    // An error-log line prefix + description + ",ErrNo: " + number, stamped now; never throws.
    void logError(const QString& prefix, const QString& description, int number) const;
    void logEvent(const QString& text, std::uint32_t colour) const;
    void setPanelText(std::int32_t panel, const QString& text) const;
};

// The strategies' private members of a chart's live half, made on first use.
ChartStrategyState& StrategyStateOf(ChartLiveWindow& live);

// At every load and reload of the chart's bars: the signal list starts again with its blank entry.
void EmptyStrategyLists(ChartLiveWindow& live);

// At the start of every full recompute: when the chart now shows another scrip or interval than
// the band was built for, the band, projection and trailing members (with the target and the stop
// themselves) start afresh, so that no target or stop of another scrip's prices reaches this one.
void ResetBandOnNewScripOrInterval(StrategyChart& c);

}  // namespace zentor
