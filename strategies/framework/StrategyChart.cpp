/*
 * Gives a strategy run its working view of one chart window and looks after the state that
 * outlives the run. Constructing the view fetches the window's strategy state, creating it on
 * first use, so short-lived views of the same window share signal lists, band values and series
 * references. The remaining accessors mostly forward to the window's services. Two functions clear
 * parts of that state, one for the signal lists and one for the band, while rebinding carries
 * stored symbol numbers over to a new master.
 */
#include "strategies/framework/StrategyChart.h"

#include "base/ClsErrorLogs.h"
#include "base/EventLog.h"
#include "marketdata/SymbolRenumbering.h"
#include "platform/BasicError.h"
#include "platform/Clock.h"
#include "settings_store/RobotSettings.h"
#include "trademanager/TradeManagerEntry.h"

#include <cstring>

namespace zentor {

namespace {

const RobotSettings& blankSettings() {
    // Static because settings() hands out a reference, which must outlive the call.
    static const RobotSettings blank{};
    return blank;
}

}  // namespace

// The cast is unchecked, so strategyMemory must hold nothing but a ChartStrategyState.
ChartStrategyState& StrategyStateOf(ChartLiveWindow& live) {
    if (!live.strategyMemory) live.strategyMemory = std::make_unique<ChartStrategyState>();
    return static_cast<ChartStrategyState&>(*live.strategyMemory);
}

// One blank entry stays in each list because the signal tracking reads back() and throws on an
// empty list. Its empty Trend tells the first real signal that there is no earlier leg to take a
// high or low from.
void EmptyStrategyLists(ChartLiveWindow& live) {
    ChartStrategyState& state = StrategyStateOf(live);
    state.SignalList.assign(1, SignalListEntry{});
    state.SignalHistory.assign(1, SignalHistoryEntry{});
}

void ResetBandOnNewScripOrInterval(StrategyChart& c) {
    ChartStrategyState& s = c.state;
    const std::int32_t scripId = c.window.scrip.ScripID;
    const std::int32_t interval = c.window.requests.ChartInterval;
    if (s.BandScripID == scripId && s.BandInterval == interval) return;
    // Both zero means no pair was recorded yet; that call stores the pair and clears nothing.
    // Later, the same scrip going from interval 5 to 15 does clear.
    const bool firstBuild = s.BandScripID == 0 && s.BandInterval == 0;
    s.BandScripID = scripId;
    s.BandInterval = interval;
    if (firstBuild) return;

    ChartDynamicState& d = c.window.dynamic;
    d.DynamicTGT_Price = 0;
    d.DynamicBndHighPrice = 0;
    d.DynamicBndHighRecord = 0;
    d.DynamicBndLowPrice = 0;
    d.DynamicBndLowRecord = 0;
    d.DynamicProjFreeze = false;
    d.TrailSL_Price = 0;
    d.TrailSLBndHighPrice = 0;
    d.TrailSLBndHighRecord = 0;
    d.TrailSLBndLowPrice = 0;
    d.TrailSLBndLowRecord = 0;
    d.TrailSLProjFreeze = false;
    s.DynamicProjPrice = 0;
    s.TrailSLAnchorPrice = 0;
    s.TrailSLSwingHighPrice = 0;
    s.TrailSLSwingLowPrice = 0;
    s.TrailSLProjPrice = 0;
}

StrategyChart::StrategyChart(ChartLiveWindow& liveWindow, StrategyServices& strategyServices)
    : live(liveWindow),
      window(liveWindow.window()),
      chart(liveWindow.window().StockChart),
      state(StrategyStateOf(liveWindow)),
      services(strategyServices) {}

const RobotSettings& StrategyChart::settings() const {
    const RobotSettings* s = live.services().robotSettings;
    return s ? *s : blankSettings();
}

TradeManagerState& StrategyChart::tradeManager() const { return window.services().tradeManager; }

std::int32_t StrategyChart::TradingType() const { return tradeManager().TradingType; }

TradeManagerEntry& StrategyChart::entry(std::int32_t tradeManagerId) const {
    return tradeManager().at(tradeManagerId);
}

QString StrategyChart::series(const char* suffix) const { return window.scrip.COMP + QLatin1String(suffix); }

QString StrategyChart::symbolSeries(const char* suffix) const {
    return chart.Symbol() + QLatin1String(suffix);
}

namespace {

// Finds the entry by suffix text and naming source, so COMP and Symbol names keep separate entries
// and do not displace each other.
const ChartOperations::SeriesRef& priceSeriesRef(ChartStrategyState& state, bool bySymbol, const char* suffix,
                                                 const QString& prefix) {
    for (ChartStrategyState::PriceSeriesRef& r : state.PriceSeriesRefs) {
        if (r.bySymbol != bySymbol || std::strcmp(r.suffix, suffix) != 0) continue;
        // A changed prefix replaces the reference in place, so a reference obtained earlier then
        // names the new scrip's series too.
        if (r.prefix != prefix) {
            r.prefix = prefix;
            r.ref = ChartOperations::SeriesRef(prefix + QLatin1String(suffix));
        }
        return r.ref;
    }
    state.PriceSeriesRefs.push_back(ChartStrategyState::PriceSeriesRef{
        bySymbol, suffix, prefix, ChartOperations::SeriesRef(prefix + QLatin1String(suffix))});
    return state.PriceSeriesRefs.back().ref;
}

}  // namespace

const ChartOperations::SeriesRef& StrategyChart::seriesRef(const char* suffix) const {
    return priceSeriesRef(state, false, suffix, window.scrip.COMP);
}

const ChartOperations::SeriesRef& StrategyChart::symbolSeriesRef(const char* suffix) const {
    return priceSeriesRef(state, true, suffix, chart.Symbol());
}

QString StrategyChart::programFile(const QString& relative) const {
    return window.services().root.path(relative);
}

QString StrategyChart::strategyIni() const {
    return window.services().root.path(QStringLiteral("\\settings\\Strategy.ini"));
}

void StrategyChart::logError(const QString& prefix, const QString& description, int number) const {
    window.services().errorLogs.LogFailure(window.services().clock, prefix, description, number);
}

void StrategyChart::logEvent(const QString& text, std::uint32_t colour) const {
    window.services().eventLog.LogEvent(text, colour);
}

void StrategyChart::setPanelText(std::int32_t panel, const QString& text) const {
    if (live.services().setPanelText) live.services().setPanelText(panel, text);
}

void ChartStrategyState::RebindToMaster(const SymbolRenumbering& renumbering) {
    // Element 0 of each table is blank: its numbers are 0, which stay 0.
    for (OptionChainRow& row : OptionChain) {
        row.ScripId = renumbering.Rebound(row.ScripId);
        row.PairScripId = renumbering.Rebound(row.PairScripId);
        // The row is flagged, not erased, so the legs' ChainRow positions still fit.
        if (row.ScripId < 0) row.IsValid = false;
    }
    for (SpreadLeg& leg : SpreadLegs) leg.ScripId = renumbering.Rebound(leg.ScripId);
    // If scrip 120 becomes 135, the band's number follows, so renumbering alone does not look like
    // a change of scrip once the window also holds 135.
    BandScripID = renumbering.Rebound(BandScripID);
}

std::vector<std::int32_t> ChartStrategyState::SignalEntriesBesideTheChartsOwn() const {
    std::vector<std::int32_t> legs;
    // The test above zero skips blank element 0 and unbound legs; repeated numbers are kept.
    for (const SpreadLeg& leg : SpreadLegs)
        if (leg.TradeManagerID > 0) legs.push_back(leg.TradeManagerID);
    return legs;
}

}  // namespace zentor
