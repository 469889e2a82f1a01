#pragma once

// The chart timer's cycle (timTimer.Timer) and the chart window's live half. `ChartLiveWindow`
// stands beside one `ChartWindow` and holds what the live path keeps of it (backfill state, last
// applied tick, hourly-line schedule, live Renko state); its owner makes one per chart window and
// calls `timTimer_Timer` every 500 ms. What the live path needs of the program comes in
// `ChartLiveServices` (one for the program), what it needs of the window's widgets in
// `ChartLiveHooks`; an empty function skips its step.
//
// Nothing but the timer starts a load: menus, toolbars and other windows only set the chart's
// request members (the chart control's Tag, ReqChartRefresh, ReqChartReLoading, ChartReqInterval)
// and the next tick serves them. While robot trading runs on the chart's trade-manager entry, a
// request is refused and withdrawn.

#include "chart/window/ChartBackfill.h"
#include "chart/window/HourlyLines.h"
#include "chart/window/LiveRenko.h"
#include "chart/window/LiveTicks.h"
#include "chart/window/SignalAlert.h"
#include "chart/window/StrategyDispatch.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zentor {

class ChartWindow;
class QuoteStore;
class SymbolRenumbering;
struct ChartSignalState;
struct RobotSettings;
struct SymbolRecord;
struct TradeManagerEntry;

// What the strategies keep of one chart window between their runs (their private members). The
// strategies define it; the chart's live half only owns it, so it lives and dies with the window.
class StrategyMemory {
public:
    virtual ~StrategyMemory() = default;
    // After a symbol master load: the symbol numbers the strategies keep of this chart take their
    // contracts' new numbers.
    virtual void RebindToMaster(const SymbolRenumbering& renumbering) { (void)renumbering; }
    // The trade-manager entries the strategies of this chart order on besides the chart's own (the
    // legs of an option spread), each handed the chart's signals with the chart's record numbers.
    virtual std::vector<std::int32_t> SignalEntriesBesideTheChartsOwn() const { return {}; }
};

// The live path's program-wide objects and its ports to the program's windows.
struct ChartLiveServices {
    StrategyRegistry strategies;
    BackfillBook backfill;
    const RobotSettings* robotSettings = nullptr;  // alert colours, "Trial Stoploss"
    std::function<bool()> appHalted;               // AppHalted
    std::function<QString()> serverBaseUrl;        // ServerBaseUrl
    // FrmDownloadManager.ReqToDownload and GetFromDownload (account/DownloadQueue.h).
    std::function<bool(const QString& url, const QString& caption)> reqToDownload;
    std::function<QString(const QString& url, const QString& caption)> getFromDownload;
    // DownloadQueue.AnswerDate: the HTTP "Date" of the answer waiting for a URL (empty: none).
    std::function<QString(const QString& url)> answerDate;
    // FrmActionWatch.LogEvent: the signal log.
    std::function<void(std::int32_t scripId, const QString& comment)> actionWatch;
    // The main window's popup object: sets the values and calls SetPopupMessage.
    std::function<void(const SignalPopup& popup)> popup;
    // MdlStatusbar.SetPanelText.
    std::function<void(std::int32_t panel, const QString& text)> setPanelText;
    // Empties the strategies' lists of a chart at every load and reload of its bars.
    std::function<void(ChartLiveWindow& chart)> emptyStrategyLists;
};

// What the live path needs of the chart window's widgets.
struct ChartLiveHooks {
    std::function<bool()> isActiveChart;                // this window is ActiveChartForm
    std::function<void(bool visible)> setChartVisible;  // StockChart.Visible
    std::function<std::int32_t()> hWnd;                 // the window handle
    // Main.UpdateChartListMenu with the window handle, the caption and mode 0.
    std::function<void()> updateChartListMenu;
    // After a refused request and after a build: the period toolbar shows the interval this chart
    // holds, when it is the active chart.
    std::function<void()> showOwnInterval;
    // A tick during which the chart was closed has returned: its window may go now.
    std::function<void()> closedTickReturned;
    StrategyMenuItems* menu = nullptr;  // null: every item available, nothing ticked
};

// Robot-guard texts.
inline constexpr const char* kReloadBlockedText =
    " - Reloading chart request has been blocked, Since robotic system is ON.";
inline constexpr const char* kRefreshBlockedText =
    " - Refresh chart request has been blocked, Since robotic system is ON.";
inline constexpr const char* kOverlapBlockedText =
    " - Overlapping scrip request has been blocked, Since robotic system is ON.";

// The scrip number a Tag text holds: its leading number truncated to 32 bits; 0 for an empty text,
// a text that is no number or a number beyond 32 bits.
std::int32_t ScripNumberOfText(const QString& text);
// Symbol n of the store; a number outside it fails with "Subscript out of range".
const SymbolRecord& SymbolOf(const QuoteStore& store, std::int32_t n);

// What the order manager remembers of the chart's signals (the entry's LastSignalBar, LastSignalSide
// and TrendText), started afresh from a build of the chart: the signal the built chart ends on, when
// it is a BUY or SELL of its trend, counts as taken (the robot of a chart that showed it all along
// acted on it when it came); nothing else of the chart the memory came from is kept. A signal on a
// later record of this chart is new.
void StartSignalMemoryFromBuild(TradeManagerEntry& entry, const ChartSignalState& signal);
// The same for an entry the chart's strategy orders on beside its own (an option spread's leg): its
// signal record and side start from the build as the chart's own entry's do; its trend is the leg's
// own side, given at each of its orders, and stays.
void StartLegSignalMemoryFromBuild(TradeManagerEntry& entry, const ChartSignalState& signal);

// The chart's trade-manager entry is traded by the robot: the chart serves no reload or refresh
// request, and the toolbars keep showing what the chart shows.
bool RobotHoldsChart(const ChartWindow& window);

class ChartLiveWindow {
public:
    ChartLiveWindow(ChartWindow& window, ChartLiveServices& services);
    ChartLiveWindow(const ChartLiveWindow&) = delete;
    ChartLiveWindow& operator=(const ChartLiveWindow&) = delete;

    ChartWindow& window() { return window_; }
    const ChartWindow& window() const { return window_; }
    ChartLiveServices& services() { return services_; }

    ChartLiveHooks hooks;
    ChartBackfillState backfill;
    LiveTickState ticks;
    HourlyLineState hourly;
    LiveRenkoState renko;
    // The strategies' private members of this chart; made by the strategies on their first run.
    std::unique_ptr<StrategyMemory> strategyMemory;

    // One tick of the window's 500 ms timer. A tick that comes while an earlier one of the same
    // window still runs (its waits let events run) does nothing.
    void timTimer_Timer();
    bool cycleRunning() const { return inCycle_; }
    // A tick or a strategy run of this chart is under way; its waits let other events run, among
    // them a close of the chart, whose window must then outlive it.
    bool Busy() const { return busyDepth_ > 0; }
    // The chart's window is closing while a tick of it runs: the tick stops at its next step, no
    // strategy of the chart runs again, and no later tick starts.
    void StopForClose() { closing_ = true; }
    bool Closing() const { return closing_; }

    // After a symbol master load: what the live half holds by symbol number (a backfill on its way,
    // the strategies' members) follows its contract; a backfill of a contract the new master no
    // longer has is given up, so its answer lands on no other contract.
    void RebindToMaster(const SymbolRenumbering& renumbering);

    // The chart's operations that the strategies and the menus also call.
    void GetIndicator_crossover(std::int16_t& cLastRecrod) {
        if (closing_) return;
        {
            const BusyScope busy(busyDepth_);
            zentor::GetIndicator_crossover(*this, cLastRecrod);
        }
        closedRunReturned();
    }
    void RaiseSignalAlert(QString& kind, const QString& text, bool force) {
        zentor::RaiseSignalAlert(*this, kind, text, force);
    }
    // "&Clear Signals": removes the signal marks "USER<n>", "BUY<n>", "SELL<n>" and "EXIT<n>"
    // for n from 1 to the number of marks of that kind the chart holds.
    void mnuClearSignals_Click();

private:
    void cycle();
    void loadRoad(std::int32_t loaded, std::int32_t requested, const QString& symbol);
    void reloadRoad(std::int32_t loaded, std::int32_t requested, const QString& symbol);
    void showBuiltInterval();
    void bindTradeManager(std::int32_t requested, bool scripChanged);
    void liveRoad(std::int32_t loaded);
    // The request number of the newest order of the chart's trade-manager entry queued and not yet
    // taken by the pipeline's pass; 0 for none.
    std::int32_t newestQueuedOrderOfEntry() const;
    // Builds the bars of a load; the ticks the bars hold count as applied.
    void loadData(std::int32_t requested);
    void waitMs(std::int32_t ms);
    // One statement of the cycle, under resume-on-error (a failing one is skipped silently); none
    // runs once the chart is closing.
    template <typename F>
    void statement(F&& f);
    // Tells the owner that the last run of a chart closed during it has returned.
    void closedRunReturned();
    struct BusyScope {
        explicit BusyScope(int& depth) : depth_(depth) { ++depth_; }
        ~BusyScope() { --depth_; }
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;
        int& depth_;
    };

    ChartWindow& window_;
    ChartLiveServices& services_;
    bool inCycle_ = false;
    int busyDepth_ = 0;
    bool closing_ = false;
};

}  // namespace zentor
