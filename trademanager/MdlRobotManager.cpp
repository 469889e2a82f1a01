#include "trademanager/MdlRobotManager.h"

#include "base/EventLog.h"
#include "marketdata/MdlServerClock.h"
#include "marketdata/QuoteStore.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "settings_store/MdlSettings.h"
#include "settings_store/RobotSettings.h"
#include "trademanager/AutoSquareOff.h"
#include "trademanager/MdlTradeManagerLookups.h"
#include "trademanager/OpenPositionEntries.h"
#include "trademanager/TradeManagerEntry.h"
#include "trademanager/TradeManagerPorts.h"
#include "trademanager/TradeManagerServices.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zentor {

namespace {

constexpr std::uint32_t kGreen = 65280;
constexpr std::uint32_t kBlack = 0;
constexpr std::uint32_t kRed = 255;

// The quantity of a new entry: the scrip's stored quantity when it is a whole number of lots
// (counting the lot multiplier; on MCX always), else one lot. No stored quantity is one lot.
std::int32_t quantityOf(const SymbolRecord& symbol, std::int32_t stored) {
    const std::int32_t lot = symbol.LotSize;
    const double mult = symbol.LotMultiplier;
    const std::int32_t q = stored == 0 ? lot : stored;
    const double divisor = symbol.Exchange == QLatin1String("MCX") ? mult : static_cast<double>(lot);
    if (divisor == 0) throw BasicError::divisionByZero();
    const double lots = basic::roundHalfEven(mult * q / divisor, 2);
    const double fraction = basic::roundHalfEven(std::fabs(lots) - std::trunc(std::fabs(lots)), 2);
    return fraction == 0 ? q : lot;
}

std::int32_t wholeNumberOf(const QString& text) { return basic::toInt32(basic::leadingNumber(text)); }

// The scrip's identity from the symbol master: what a strike shift replaces.
void copyIdentity(TradeManagerEntry& e, std::int32_t scripId, const SymbolRecord& symbol) {
    e.ScripID = scripId;
    e.ScripName = symbol.ScripName;
    e.TradingSymbol = symbol.TradingSymbol;
    e.SymbolApi = symbol.TradingSymbolApi;
    e.Exchange = symbol.Exchange;
    e.InstName = symbol.InstrumentType;
    e.StrikePrice = symbol.StrikePrice;
    e.OptionType = symbol.OptionType;
    e.Expiry = symbol.Expiry;
    e.LotSize = symbol.LotSize;
}

}  // namespace

void TakeSettingsSnapshot(TradeManagerEntry& e, const RobotSettings& rs) {
    e.OrderDirections = rs.OrderDirections;
    e.IncrementOn = rs.OrderQtyIncreaseOn;
    e.IncrementType = rs.OrderQtyIncreaseMode;
    e.IncrementPattern = 0;
    e.IncrementMultiply = rs.OrderQtyMultiply;
    e.IncrementAdd = rs.OrderQtyAdd;
    e.SLIncreaseQtyPercent = 0;
    e.IncrementStartOn = rs.OrderQtyStartStageOn;
    e.IncrementStartNo = rs.OrderQtyStartStage;
    e.IncrementLimitOn = rs.OrderQtyStageLimitOn;
    e.IncrementMaxStage = rs.OrderQtyMaxStage;
    e.IncrementStopOn = false;
    e.IncrementStopStage = 0;
    e.OrderSLManagementOn = rs.OrderSLManagementOn;
    e.OrderSLPosition = 0;
    e.OrderTgtLvl1 = rs.OrderTgtLvl1;
    e.OrderTgtLvl2 = rs.OrderTgtLvl2;
    e.OrderTgtInfinite = rs.OrderTgtInfinite;
    e.OrderSLLevel = 0;
    e.OrderSLLvl1 = rs.OrderSLLvl1;
    e.OrderSLLvl2 = rs.OrderSLLvl2;
    e.OrderSLInfinite = rs.OrderSLInfinite;
    e.PartialBookingOn = rs.PartialBookingOn;
    e.PartialBookingLvl = rs.PartialBookingLevel;
    e.PartialBooked = false;
    e.StockSLManagementOn = rs.StockSLManagementOn;
    e.StockSLPosition = 0;
    e.StockTgtLvl1 = rs.StockTgtLvl1;
    e.StockTgtLvl2 = rs.StockTgtLvl2;
    e.StockTgtInfinite = rs.StockTgtInfinite;
    e.StockSLLevel = 0;
    e.StockSLLvl1 = rs.StockSLLvl1;
    e.StockSLLvl2 = rs.StockSLLvl2;
    e.StockSLInfinite = rs.StockSLInfinite;
    e.StockProfitOn = rs.StockProfitOn;
    e.StockRiskOn = rs.StockRiskOn;
    e.StockProfitAmount = rs.StockProfitAmount;
    e.StockRiskAmount = rs.StockRiskAmount;
    e.SLHits = 0;
    e.TargetHits = 0;
    e.TargetStopCount = rs.OrderNoOfTarget;
    e.StopLossStopCount = rs.OrderNoOfStoploss;
}

MdlRobotManager::MdlRobotManager(const TradeManagerServices& services, Windows windows, QString appName)
    : services_(services), windows_(windows), appName_(std::move(appName)) {}

void MdlRobotManager::fillEntry(TradeManagerEntry& e, std::int32_t scripId, bool keepChartBinding) {
    const QuoteStore& quotes = services_.quotes;
    if (!quotes.IsSymbol(scripId)) throw BasicError::subscriptOutOfRange();
    const SymbolRecord& symbol = quotes.Symbols()[static_cast<std::size_t>(scripId)];
    const RobotSettings& rs = services_.settings;
    const MdlSettings& history = services_.history;

    copyIdentity(e, scripId, symbol);
    e.LotMultiplier = symbol.LotMultiplier;
    e.Token = symbol.Token;
    e.Quantity = quantityOf(symbol, history.QtyHistoryValue(symbol.Exchange, scripId, 0, 0));

    const std::int32_t target = history.TgtHistoryValue(symbol.Exchange, scripId, 0, 0);
    const std::int32_t risk = history.RiskHistoryValue(symbol.Exchange, scripId, 0, 0);
    e.TargetValue = target < 1 ? 0 : target;
    e.TargetColour = target < 1 ? 0 : rs.IndividualTGTColor;
    e.StopLossValue = risk < 1 ? 0 : risk;
    e.StopLossColour = risk < 1 ? 0 : rs.IndividualSLColor;
    e.LTP = symbol.LastPrice;

    e.TrendText.clear();
    e.FirstOrderPrice = 0;
    if (!keepChartBinding) {
        e.ChartPrvInterval = 0;
        e.ChartStrategy.clear();
    }
    e.TradingStopped = false;
    e.StopCode = StopCodes::None;
    e.LastSignalBar = 0;
    e.LastSignalSide.clear();
    e.NetPrice = 0;
    e.NetQty = 0;
    e.NetSide.clear();
    e.LastOrderStatus.clear();
    e.LastBrokerOrderNo = 0;
    e.OpenOrderCount = 0;
    e.PositionOpen = false;
    e.PositionAtBroker = false;
    e.BookSide.clear();
    e.InitiationRefusal.clear();
    e.SquareOffTold.clear();
    e.SquareOffHeldBack.clear();
    e.HitLeftRest = {};
    e.TAVOLeg = 0;
    e.PLMode = EntryPLModes::Nobody;
    e.PrevPLMode = EntryPLModes::Nobody;
    e.ExitCause = ExitCauses::NoneYet;

    TakeSettingsSnapshot(e, rs);
    services_.state.DayHitsOfContracts.TakeBack(services_.clock.now().date(), e);
    e.PairOn = false;
    e.PairMode = 0;
    e.PairNextSide.clear();
    e.PairArmed = false;
    e.PairHold = false;
    e.PairActiveID = 0;
    e.PairTradeManagerID = 0;
    e.PairScripID = 0;
    e.ParentTradeManagerID = 0;
    e.ParentScripID = 0;
    e.StraddleTradeManagerID = 0;
    e.OptionLegFlag = false;
    e.ChartlessHold = ChartlessHolds::None;
}

std::int32_t MdlRobotManager::AddScripToTradeManager(std::int32_t scripId, bool reuse) {
    TradeManagerState& state = services_.state;
    try {
        const bool inTable = MdlTradeManager::IsScripInTradeManager(state, scripId);
        std::int32_t slot = MdlTradeManager::GetFreeTradeManagerSlot(state);
        if (!reuse && inTable) return 0;
        // With no free slot a new one is appended, also for a reused scrip: the entry its owner
        // already trades through is never set up again under it.
        if (slot == 0) {
            state.TradeManagerEntries.emplace_back();
            slot = state.upperBound();
        }
        TradeManagerEntry& e = state.at(slot);
        fillEntry(e, scripId, false);
        e.InUse = true;
        // A second entry of a scrip (a reused one) is not its position's: that stays the first's.
        if (!inTable && bookPosition_) bookPosition_(slot);
        windows_.service.EnableStartAll();
        return slot;
    } catch (const BasicError& error) {
        services_.LogFailure(QStringLiteral("AddScripToTradeManager"), error.description(), error.number());
        return 0;
    }
}

std::int32_t MdlRobotManager::ChangeScripToTradeManager(std::int32_t newScripId, std::int32_t tradeManagerId,
                                                        bool reuse) {
    TradeManagerState& state = services_.state;
    try {
        const std::int32_t current = MdlTradeManager::GetTradeManagerScripId(state, tradeManagerId);
        const bool inTable = MdlTradeManager::IsScripInTradeManager(state, newScripId);
        if ((!reuse && inTable) || current < 1) return 0;
        TradeManagerEntry& e = state.at(tradeManagerId);
        fillEntry(e, newScripId, true);
        e.InUse = true;
        if (!inTable && bookPosition_) bookPosition_(tradeManagerId);
        return 1;
    } catch (const BasicError& error) {
        services_.LogFailure(QStringLiteral("ChangeScripToTradeManager"), error.description(),
                             error.number());
        return 0;
    }
}

void MdlRobotManager::SwapScripIdFromTradeManager(std::int32_t newScripId, std::int32_t tradeManagerId,
                                                  bool reuse) {
    TradeManagerState& state = services_.state;
    state.ScripSwapDone = false;
    try {
        if (!reuse && MdlTradeManager::IsScripInTradeManager(state, newScripId)) return;
        // Element 0 is no entry: an id of 0 fails like one outside the table.
        if (!state.isEntryId(tradeManagerId)) throw BasicError::subscriptOutOfRange();
        // Even where the caller allows a scrip the table holds, a swap never puts a second entry
        // on an option another entry in use trades: orders find their entry by the scrip, so the
        // other owner's orders would land on this entry's position.
        for (std::int32_t i = 1; i <= state.upperBound(); ++i) {
            const TradeManagerEntry& other = state.at(i);
            if (i != tradeManagerId && other.InUse && other.ScripID == newScripId) return;
        }
        if (!services_.quotes.IsSymbol(newScripId)) throw BasicError::subscriptOutOfRange();
        const SymbolRecord& symbol = services_.quotes.Symbols()[static_cast<std::size_t>(newScripId)];
        TradeManagerEntry& e = state.at(tradeManagerId);
        copyIdentity(e, newScripId, symbol);
        state.ScripSwapDone = true;
    } catch (const BasicError& error) {
        services_.LogFailure(QStringLiteral("SwapScripIdFromTradeManager"), error.description(),
                             error.number());
    }
}

std::int32_t MdlRobotManager::DeleteScripIdFromTradeManager(std::int32_t scripId,
                                                            std::int32_t tradeManagerId) {
    TradeManagerState& state = services_.state;
    try {
        if (!state.isEntryId(tradeManagerId)) return 0;
        TradeManagerEntry& e = state.at(tradeManagerId);
        if (e.ScripID != scripId) return 0;
        // A workspace load opens the chart of this scrip again: the entry waits for it as it is,
        // robot, position and pairing alike. The legs of an option-spreads chart are its own and
        // go as on any close.
        if (reopening_ && e.ChartStrategyID != 20) {
            e.ChartlessHold = ChartlessHolds::UntilReopened;
            return 0;
        }
        return releaseEntry(tradeManagerId) ? 1 : 0;
    } catch (const BasicError& error) {
        services_.LogFailure(QStringLiteral("DeleteScripIdFromTradeManager"), error.description(),
                             error.number());
        return 0;
    }
}

namespace {

// An entry whose chart is gone but whose position is open stays whole: the square-off and the
// exits find it by scrip and exchange, and its targets and stop losses go on working. No strategy
// gives it a signal any more, and its row says so rather than name the closed chart's strategy.
// Freed once flat; a chart of its scrip opened again takes it back with that chart's strategy.
void holdForPosition(TradeManagerEntry& e) {
    e.ChartlessHold = ChartlessHolds::UntilFlat;
    e.ChartHwnd = 0;
    e.ChartStrategy = QLatin1String(kHeldWithoutStrategy);
}

}  // namespace

bool MdlRobotManager::releaseEntry(std::int32_t tradeManagerId) {
    TradeManagerState& state = services_.state;
    TradeManagerEntry& e = state.at(tradeManagerId);
    const bool freed = !HoldsOpenPosition(e);
    const std::int32_t chartHwnd = e.ChartHwnd;
    if (freed) {
        FreeEntry(e);
    } else {
        holdForPosition(e);
    }

    if (e.ChartStrategyID != 20) {
        if (!e.PairOn) return freed;
        // The partner is unpaired only when it is an entry; element 0 is never written.
        if (state.isEntryId(e.PairTradeManagerID)) {
            TradeManagerEntry& partner = state.at(e.PairTradeManagerID);
            partner.PairOn = false;
            partner.PairScripID = 0;
            partner.PairTradeManagerID = 0;
        }
        e.PairOn = false;
        e.PairScripID = 0;
        e.PairTradeManagerID = 0;
        return freed;
    }

    // The legs of one option-spreads chart live and die together; a leg holding a position is kept
    // for it.
    for (std::int32_t i = 1; i <= state.upperBound(); ++i) {
        if (i == tradeManagerId) continue;
        TradeManagerEntry& leg = state.at(i);
        if (leg.ChartHwnd != chartHwnd || leg.ChartStrategyID != 20) continue;
        if (HoldsOpenPosition(leg)) {
            holdForPosition(leg);
            continue;
        }
        FreeSlot(leg);
        leg.ScripName = QStringLiteral("-");
        leg.Exchange = QStringLiteral("-");
        leg.InstName = QStringLiteral("-");
    }
    return freed;
}

void MdlRobotManager::BeginChartReopen() { reopening_ = true; }

void MdlRobotManager::EndChartReopen(const std::vector<std::int32_t>& reopened) {
    reopening_ = false;
    TradeManagerState& state = services_.state;
    for (std::int32_t i = 1; i <= state.upperBound(); ++i) {
        TradeManagerEntry& e = state.at(i);
        if (e.ChartlessHold != ChartlessHolds::UntilReopened) continue;
        if (std::find(reopened.begin(), reopened.end(), e.ScripID) != reopened.end()) continue;
        // No chart of its scrip comes back: it goes as with its chart's close.
        e.ChartlessHold = ChartlessHolds::None;
        try {
            releaseEntry(i);
        } catch (const BasicError& error) {
            services_.LogFailure(QStringLiteral("EndChartReopen"), error.description(), error.number());
        }
    }
    state.TradeViewRefreshRequest = true;
}

std::int32_t MdlRobotManager::TakeBackChartlessEntry(std::int32_t scripId) {
    TradeManagerState& state = services_.state;
    for (std::int32_t i = 1; i <= state.upperBound(); ++i) {
        TradeManagerEntry& e = state.at(i);
        if (!e.InUse || e.ScripID != scripId || e.ChartlessHold == ChartlessHolds::None) continue;
        e.ChartlessHold = ChartlessHolds::None;
        return i;
    }
    return 0;
}

void MdlRobotManager::AttachChartsToTradeManager() {
    TradeManagerState& state = services_.state;
    ChartWindows& charts = windows_.charts;
    for (const ChartWindowInfo& chart : charts.OpenCharts()) {
        // A step that fails for one window is passed over; the next window still gets its entry.
        try {
            QString tag = chart.Tag;
            if (tag.isEmpty()) {
                tag = QStringLiteral("0");
                charts.SetChartTag(chart.Hwnd, tag);
            }
            const std::int32_t id = wholeNumberOf(tag);
            const bool skip = MdlTradeManager::IsScripInTradeManager(state, id) || id < 1 ||
                              !(basic::leadingNumber(chart.StockChartTag) > 0);
            if (!skip) {
                const std::int32_t tm = AddScripToTradeManager(id, false);
                charts.SetTradeManagerID(chart.Hwnd, tm);
                if (tm != 0) {
                    TradeManagerEntry& e = state.at(tm);
                    e.ChartHwnd = chart.Hwnd;
                    e.ChartStrategy = chart.ChartStrategy;
                    e.ChartStrategyID = wholeNumberOf(chart.ChartStrategyID);
                    e.ChartPrvInterval = chart.ChartPrvInterval;
                    if (e.PLMode != EntryPLModes::TradeManager) {
                        e.PLMode = chart.ChartStrategyPLMode;
                        e.PrevPLMode = chart.ChartStrategyPLMode;
                    }
                    charts.PreparePriceBox(chart.Hwnd);
                }
            }
        } catch (const BasicError&) {
            // Reported nowhere, as every attach step.
        }
        charts.ProcessEvents();
    }
    state.TradeManagerSlotCount = state.upperBound();
    services_.statusBar.SetPanelText(7, QString::number(state.TradeManagerSlotCount));
}

void MdlRobotManager::SetTradeServiceState(std::int32_t mode) {
    TradeManagerState& state = services_.state;
    TradeServiceWindows& windows = windows_.service;
    const QString broker = windows_.broker.BrokerName();
    if (mode == 1) {
        state.TradeServiceOn = true;
        state.TradingState = TradingStates::Live;
        windows.EnableRobotTimer();
        state.SquaredOffFlags.clear();
        windows.RefreshTradeManagerTab();
        const QString connected = broker + QStringLiteral(" Account Connected");
        windows.SetBrokerButton(QStringLiteral("disconnect"), 5, connected, false);
        services_.statusBar.SetPanelState(TradingServerPanel::ConnectedState, TradingServerPanel::Number, connected);
        services_.statusBar.SetPanelToolTip(TradingServerPanel::Number, connected);
        services_.statusBar.SetPanelText(1, QStringLiteral("Zentor trade service was started successfully."));
        services_.eventLog.LogEvent(QStringLiteral("Zentor trading service was started successfully."),
                                    kGreen);
        services_.eventLog.LogEvent(
            QStringLiteral("The trading service has been successfully initiated and is now fully "
                           "prepared for automated algorithmic trading"),
            kBlack);
    } else if (mode == 2) {
        windows_.broker.ClearWebAuthDone();
        state.BrokerConnected = false;
        state.TradeServiceOn = false;
        state.TradingState = TradingStates::Paper;
        services_.statusBar.SetPanelText(7, QString::number(state.TradeManagerSlotCount));
        windows.RefreshTradeManagerTab();
        const QString disconnected = broker + QStringLiteral(" Account Disconnected");
        // Paper trading again: the account button says so as the trading-server panel does.
        windows.SetBrokerButton(QStringLiteral("connect"), TradingServerPanel::PaperIcon,
                                TradingServerPanel::PaperTip(broker), true);
        // Back to paper trading: orders fill again without the broker.
        services_.statusBar.SetPanelState(TradingServerPanel::PaperState, TradingServerPanel::Number, disconnected);
        services_.statusBar.SetPanelToolTip(TradingServerPanel::Number, TradingServerPanel::PaperTip(broker));
        services_.statusBar.SetPanelText(1, broker + QStringLiteral(" Account Disconnected..."));
        services_.eventLog.LogEvent(broker + QStringLiteral(" account service has been stopped."), kRed);
        services_.eventLog.LogEvent(
            QStringLiteral("Zentor trade service has been stopped. No further orders will be executed."),
            kRed);
        logPositionsLeftAtBroker();
        windows.ShowErrorMessage(QStringLiteral("Zentor trade service has been stopped. \r\n"
                                                "No further orders will be executed."),
                                 appName_);
    }
}

// The positions the broker still holds: no order of either kind is placed for them until the
// account is connected again, so the trader learns which ones to watch or close with the broker.
void MdlRobotManager::logPositionsLeftAtBroker() {
    const TradeManagerState& state = services_.state;
    for (std::int32_t i = 1; i <= state.upperBound(); ++i) {
        const TradeManagerEntry& e = state.at(i);
        if (!PositionLeftAtBroker(state, e)) continue;
        // Only an order of it works there (the pipeline names it), or the position is on paper.
        if (e.NetQty < 1 || !e.PositionAtBroker) continue;
        // The side the book holds: `NetSide` is empty while an exit of it works. An order of it still
        // at the broker may change it (an exit that fills there leaves nothing to close): the trader is
        // told to check before closing it.
        const QString advice =
            e.OnItsWayOrders > 0
                ? QStringLiteral(", and an order of it is on its way to the broker, its answer awaited, and may change "
                                 "it. No order is placed for it until the account is connected again; check it with "
                                 "the broker before closing it.")
            : e.UnknownOrders > 0
                ? QStringLiteral(" as this system last read it; an order of it whose fate at the broker is unknown "
                                 "may have changed it. No order is placed for it until the account is connected "
                                 "again; check it with the broker before closing it.")
            : e.LiveWorkingOrders > 0
                ? QStringLiteral(", and an order of it still works there and may change it. No order is placed for it "
                                 "until the account is connected again; check it with the broker before closing it.")
                : QStringLiteral(". No order is placed for it until the account is connected again; close it with "
                                 "the broker if needed.");
        services_.eventLog.LogEvent(QStringLiteral("Position left open at the broker: ") + e.BookSide +
                                        QLatin1Char(' ') + e.TradingSymbol + QLatin1Char(' ') +
                                        QString::number(e.NetQty) + QStringLiteral(" @ ") +
                                        basic::numberToText(e.NetPrice) + advice,
                                    kRed);
    }
}

std::int32_t MdlRobotManager::nowSeconds() const {
    // The program's clock, as the square-off reads it: an entry is never taken past the stop time
    // that the square-off has already passed.
    return services_.SecondOfDay();
}

namespace {

struct TradingTimes {
    dt::OleDate start;
    dt::OleDate stopNewOrder;
    dt::OleDate start2;
    dt::OleDate stop;
};

// The times of the exchange's group: NSE and NFO share one, MCX has its own.
std::optional<TradingTimes> timesOf(const RobotSettings& rs, const QString& exchange) {
    if (exchange == QLatin1String("NSE") || exchange == QLatin1String("NFO"))
        return TradingTimes{rs.NseStartTime, rs.NseStopNewOrderTime, rs.NseStart2Time, rs.NseStopTime};
    if (exchange == QLatin1String("MCX"))
        return TradingTimes{rs.McxStartTime, rs.McxStopNewOrderTime, rs.McxStart2Time, rs.McxStopTime};
    return std::nullopt;
}

}  // namespace

bool MdlRobotManager::IsTradingTime(const QString& exchange) const {
    const RobotSettings& rs = services_.settings;
    const auto times = timesOf(rs, exchange);
    if (!times) return false;
    dt::OleDate start = 0;
    if (rs.StartTimeOn == 1) {
        start = times->start;
    } else if (rs.Start2TimeOn == 1) {
        start = times->start2;
    } else {
        return false;
    }
    const std::int32_t now = nowSeconds();
    if (now < dt::secondsOfDay(start)) return false;
    if (rs.StopTimeOn == 1) return now <= dt::secondsOfDay(times->stop);
    return true;
}

bool MdlRobotManager::IsStopNewOrderTime(const QString& exchange) const {
    const RobotSettings& rs = services_.settings;
    const auto times = timesOf(rs, exchange);
    if (!times || rs.StopNewOrderOn != 1) return false;
    const std::int32_t now = nowSeconds();
    if (rs.Start2TimeOn == 1)
        return now >= dt::secondsOfDay(times->stopNewOrder) && now <= dt::secondsOfDay(times->start2);
    return now >= dt::secondsOfDay(times->stopNewOrder);
}

QString MdlRobotManager::SignalsRefusedWhy(const QString& exchange) const {
    if (IsTradingTime(exchange) && !IsStopNewOrderTime(exchange)) return {};
    const RobotSettings& rs = services_.settings;
    const QString still = QStringLiteral(" Signals still show, and open no position.");
    const auto times = timesOf(rs, exchange);
    if (!times)
        return QStringLiteral("The robot takes no signals on ") + exchange +
               QStringLiteral(": it has trading times for NSE, NFO and MCX only.") + still;
    const std::int32_t now = nowSeconds();
    if (rs.StopTimeOn == 1 && now > dt::secondsOfDay(times->stop))
        return MdlTradeManager::PastStopTimeLine(exchange, times->stop);
    if (IsStopNewOrderTime(exchange)) {
        const QString past = QStringLiteral(": past its stop time for new orders ") + dt::formatTime(times->stopNewOrder);
        if (rs.Start2TimeOn == 1)
            return QStringLiteral("The robot takes no signals on ") + exchange + past +
                   QStringLiteral(", until its second start at ") + dt::formatTime(times->start2) + QLatin1Char('.') +
                   still;
        return QStringLiteral("The robot no longer takes signals on ") + exchange + past + QLatin1Char('.') + still;
    }
    if (rs.StartTimeOn != 1 && rs.Start2TimeOn != 1)
        return QStringLiteral("The robot takes no signals on ") + exchange +
               QStringLiteral(": no start time is ticked in the trading settings.") + still;
    const dt::OleDate start = rs.StartTimeOn == 1 ? times->start : times->start2;
    return QStringLiteral("The robot takes no signals on ") + exchange + QStringLiteral(" yet: before its start time ") +
           dt::formatTime(start) + QLatin1Char('.') + still;
}

}  // namespace zentor
