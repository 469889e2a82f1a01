#pragma once

// The chart window without widgets: one chart control model (`StockChart`), the window's public
// members grouped by family (chart/window/ChartWindowState.h), its bar array and the operations
// that build the chart from the quote store's candles. The form (chart/forms) holds one of these
// and a view painting `StockChart`; strategies and tests use this object alone.
//
// What the window needs of the program comes in `ChartWindowServices` (references to objects the
// program owns). The steps of the chart build that other modules supply (colours and settings,
// indicator colours, day lines, price lines, Renko, the strategy lists) are hooks the owner fills;
// an empty hook is skipped.

#include "chart/control/ZentorChartX.h"
#include "chart/window/BarArray.h"
#include "chart/window/ChartWindowState.h"
#include "platform/DataRoot.h"
#include "platform/DateTime.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace zentor {

class Clock;
class ClsErrorLogs;
class EventLog;
class EventPump;
class MdlRobotManager;
class MdlServerClock;
class MdlSettings;
class QuoteStore;
class TradeManagerState;

struct ChartWindowServices {
    DataRoot root;
    const Clock& clock;
    const MdlServerClock& serverClock;  // ServerClock: the server's date and time
    QuoteStore& quotes;
    TradeManagerState& tradeManager;
    const MdlSettings& settings;  // market open times, the default strategy
    EventLog& eventLog;
    ClsErrorLogs& errorLogs;
    const ChartPeriodSelection& period;       // the period toolbar's interval, period and its name
    EventPump* pump = nullptr;                // lets window messages run during long passes
    MdlRobotManager* robotManager = nullptr;  // frees the chart's trade-manager entry at unload
};

// The Renko bricks' running values: written by the chart build and carried on by the live ticks,
// which go on with the bricks as a rebuild draws them. The newest bar is the brick in progress: it
// makes its bricks when its bar has closed (`pending`, dated `pendingDate` on the chart; a date of
// 0 when the chart holds no brick in progress).
struct RenkoBrickState {
    double box = 0;
    double lastBrickClose = 0;
    double lastBrickOpen = 0;
    bool newestBar = false;  // set by the bar feed for the bar that stays in progress
    ChartBar pending;
    double pendingDate = 0;
};

// What a Heikin-Ashi chart needs to complete its newest bar when the next one opens, as a rebuild
// would draw it: the bar's own prices (its drawn open, high and low are already Heikin-Ashi) and
// the unrounded Heikin-Ashi open and close of the bar before it. Written by the chart build and
// carried on by the live ticks; `record` 0 when it describes no record.
//
// A chart over the whole history draws not its first bar: that bar seeds the running values. While
// it is still forming (a chart opened in it, or before the scrip's first tick) its date is
// `undrawnSeed` and its prices are the ones here: ticks inside it grow them, not the chart, and the
// bar after it, the chart's first, opens from them.
struct HeikinAshiCarry {
    int record = 0;
    double previousOpen = 0;
    double previousClose = 0;
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
    double undrawnSeed = 0;
};

class ChartWindow;
struct LongHistory;

struct ChartWindowHooks {
    // Steps 24 of the chart build, in this order.
    std::function<void(ChartWindow&)> GetChartSettings;
    std::function<void(ChartWindow&)> GetIndicatorSettings;
    std::function<void(ChartWindow&)> DrawPriceLines;
    std::function<void(ChartWindow&)> UpdatePriceLines_Status;
    // Renko Pro: the settings step (strategy 4) and the brick step of one bar (chart type 4):
    // the bar, its Julian date, the day numbers of the element before it and of the bar.
    std::function<void(ChartWindow&)> RenkoSettingsStep;
    std::function<void(ChartWindow&, const ChartBar&, double jdate, std::int32_t dayBefore,
                       std::int32_t dayOfBar, RenkoBrickState&)>
        RenkoBrickStep;
    // Empties the per-bar scan list and the signal list of the strategies.
    std::function<void(ChartWindow&)> EmptyStrategyLists;
    // The daily, weekly or monthly history of a scrip at that interval as this run fetched it; null
    // when there is none (the live half fills it from the program's backfill book).
    std::function<const LongHistory*(std::int32_t scripId, std::int32_t interval)> LongHistoryOf;
    // The form repaints what changed.
    std::function<void()> CaptionChanged;
    std::function<void()> PriceBoxChanged;
    std::function<void()> LoadingBannerChanged;
};

class ChartWindow {
public:
    explicit ChartWindow(ChartWindowServices services);
    ChartWindow(const ChartWindow&) = delete;
    ChartWindow& operator=(const ChartWindow&) = delete;

    const ChartWindowServices& services() const { return services_; }
    ChartWindowHooks hooks;

    // ---- The chart control and the window's own texts
    ZentorChartX StockChart;  // its Tag: the scrip id the chart is asked to show
    QString Tag;              // scrip id of the data shown; written by the chart timer after a load
    QString Caption = QStringLiteral("Chart");

    // ---- Public members by family
    ChartEditingState editing;
    ChartScripBinding scrip;
    ChartRequests requests;
    ChartLook look;
    ChartSignalState signal;
    ChartDynamicState dynamic;
    OptionSpreadParams optionSpreads;
    DhlReverseParams dhlReverse;
    OhOlParams ohol;
    SwingReversalParams swingReversal;
    OpenFireParams openFire;
    IndicatorParams indicators;
    RenkoParams renko;
    ScalpingParams scalping;

    // ---- Private state of the window that its other modules share
    ChartGridLines grid;
    ChartObjectListState objectList;
    PriceBoxContent priceBox;
    bool LoadingBannerVisible = false;
    dt::OleDate AdaptiveAverageDay = 0;
    HeikinAshiCarry heikinAshi;
    RenkoBrickState renkoBricks;
    // The number, in the quote store's trade journal of the scrip, of the first trade the chart has
    // not taken: LoadData sets it past every trade its bars hold, the live ticks move it on.
    std::uint64_t NextJournalTrade = 0;

    // ---- Life
    // Form load, the steps without widgets: the volume panel from "Charts.ini", the default
    // strategy from "Strategy.ini", no reload pending, nothing under the mouse.
    void FormLoad();
    // True when the window showed a scrip (its Tag is a number above 0): only then does unloading
    // remove the Window-menu entry and free the trade-manager entry.
    bool ShowedScrip() const;
    // Unload: frees the chart's trade-manager entry when it showed a scrip, and forgets the scrip.
    void Unload();
    // Deactivate: ends user editing; true when the period toolbar's button states are to be cleared
    // (the interval changed since), which also resets ChartPeriodYes.
    bool Deactivate();

    // ---- Bar array and chart building
    // The interval the next load builds in: the requested one, else the period toolbar's, else 5.
    std::int32_t NextBuildInterval() const;
    // The interval a load builds the bars in, and so the one the chart holds once built: the one it
    // was last built in or is being built in now (ChartPrvInterval), else the period toolbar's,
    // else 5. The caption names this one, not the period toolbar's, which another chart's click
    // or another run may have changed.
    std::int32_t BuildInterval() const;
    // Groups the scrip's candles into ChartBars; a daily, weekly or monthly chart takes the bars of
    // its own history (LongHistoryOf) and extends them with the minutes finished after it was
    // taken. False when the scrip has no candle or the build was abandoned.
    // The feed's minute in progress goes into the bars too, with every tick it has had, as the
    // candle its close stores: a chart loaded in the middle of a bar draws that bar whole.
    bool LoadData(std::int32_t scripId);
    // The scrip's last trade as the last LoadData found it in the feed's minute in progress, and so
    // in the bars; none when the feed had no minute in progress. The live ticks go on after it.
    struct TradeInBars {
        double LastPrice = 0;
        std::int32_t LastTradeQty = 0;
        double LastTradeTime = 0;  // yyyymmddhhmmss
    };
    const std::optional<TradeInBars>& LastTradeInBars() const { return lastTradeInBars_; }
    const ChartBarArray& ChartBars() const { return chartBars_; }
    ChartBarArray& ChartBarsForTest() { return chartBars_; }
    // Rebuilds StockChart from ChartBars.
    void LoadChart(const QString& ScripName);
    // The names of the price series: COMP followed by ".open", ".high", ".low", ".close", ".volume".
    QString PriceSeriesName(const char* suffix) const;

    // ---- Small helpers
    void SetChartCaption(const QString& scripText);
    void ShowLoadingBanner(bool show);
    void PaintPriceBox(const QString& text1, std::uint32_t colour1, const QString& text2,
                       std::uint32_t colour2, std::int32_t entry);
    void ArrangePanelHeights();
    // The chart control's Julian date of a date-time number text (yyyymmddhhmmss, or a 5-digit
    // time part) or a date text; 0 on failure.
    double GetJDate(const QString& text) const;

    // The adaptive averages of the close into `seriesName` and `seriesName` + "sc".
    void BuildAdaptiveAverageSeries(const QString& seriesName, std::int32_t n, double slow,
                                    std::int16_t mode);

    // The program folder's "\settings\Charts.ini".
    QString chartsIni() const;
    // One event-log line in black.
    void logEvent(const QString& text) const;

private:
    ChartWindowServices services_;
    ChartBarArray chartBars_ = ChartBarArray(1);
    std::optional<TradeInBars> lastTradeInBars_;
};

}  // namespace zentor
