#include "chart/window/ChartTimer.h"

#include "base/MdlCommFunction.h"
#include "base/Trapped.h"
#include "chart/window/ChartWindow.h"
#include "marketdata/QuoteStore.h"
#include "marketdata/SymbolRenumbering.h"
#include "platform/Basic.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "trademanager/MdlRobotManager.h"
#include "trademanager/OpenPositionEntries.h"
#include "trademanager/TradeManagerEntry.h"

#include <algorithm>
#include <cmath>

namespace zentor {

std::int32_t ScripNumberOfText(const QString& text) {
    const double value = basic::leadingNumber(text);
    return std::fabs(value) < 2147483648.0 ? static_cast<std::int32_t>(std::trunc(value)) : 0;
}

template <typename F>
void ChartLiveWindow::statement(F&& f) {
    if (!closing_) RunTrapped(std::forward<F>(f));
}

void StartSignalMemoryFromBuild(TradeManagerEntry& entry, const ChartSignalState& signal) {
    const bool side =
        (signal.CurrentSignal == QLatin1String("BUY") || signal.CurrentSignal == QLatin1String("SELL")) &&
        signal.StockTrend == signal.CurrentSignal && signal.CurrentSignalRecord > 0;
    entry.LastSignalBar = side ? signal.CurrentSignalRecord : 0;
    entry.LastSignalSide = side ? signal.CurrentSignal : QString();
    entry.TrendText = side ? signal.CurrentSignal : QString();
}

void StartLegSignalMemoryFromBuild(TradeManagerEntry& entry, const ChartSignalState& signal) {
    const QString trend = entry.TrendText;
    StartSignalMemoryFromBuild(entry, signal);
    entry.TrendText = trend;
}

const SymbolRecord& SymbolOf(const QuoteStore& store, std::int32_t n) {
    if (!store.IsSymbol(n)) throw BasicError::subscriptOutOfRange();
    return store.Symbols()[static_cast<std::size_t>(n)];
}

void ChartLiveWindow::waitMs(std::int32_t ms) {
    // The waits are there to let window messages run; without a pump nothing could run in them.
    EventPump* pump = window_.services().pump;
    if (pump != nullptr) MdlCommFunction::WaitMs(ms, window_.services().clock, *pump);
}

bool RobotHoldsChart(const ChartWindow& window) {
    const TradeManagerState& table = window.services().tradeManager;
    const std::int32_t id = window.scrip.TradeManagerID;
    return id >= 1 && id <= table.upperBound() && table.at(id).RobotTradeOn;
}

void ChartLiveWindow::mnuClearSignals_Click() {
    ZentorChartX& chart = window_.StockChart;
    const std::pair<int, const char*> marks[] = {{ChartObjectKind::PictureMarker, "USER"},
                                                 {ChartObjectKind::BuySymbol, "BUY"},
                                                 {ChartObjectKind::SellSymbol, "SELL"},
                                                 {ChartObjectKind::ExitSymbol, "EXIT"}};
    for (const auto& [kind, word] : marks) {
        const int count = chart.GetObjectCount(kind);
        for (int n = 1; n <= count; ++n) chart.RemoveObject(kind, QLatin1String(word) + QString::number(n));
    }
}

ChartLiveWindow::ChartLiveWindow(ChartWindow& window, ChartLiveServices& services)
    : window_(window), services_(services) {
    // A load of the bars empties the strategies' lists through the program's strategies.
    window_.hooks.EmptyStrategyLists = [this](ChartWindow&) {
        if (services_.emptyStrategyLists) services_.emptyStrategyLists(*this);
    };
    // A daily, weekly or monthly chart builds from the history the backfill kept for it.
    window_.hooks.LongHistoryOf = [this](std::int32_t scripId, std::int32_t interval) {
        return services_.backfill.longHistory(scripId, interval);
    };
}

void ChartLiveWindow::timTimer_Timer() {
    // A tick inside a wait of the running cycle only lets that cycle finish.
    if (inCycle_ || closing_) return;
    inCycle_ = true;
    {
        const BusyScope busy(busyDepth_);
        RunTrapped([this] { cycle(); });
    }
    inCycle_ = false;
    closedRunReturned();
}

void ChartLiveWindow::closedRunReturned() {
    if (closing_ && !Busy() && hooks.closedTickReturned) RunTrapped([this] { hooks.closedTickReturned(); });
}

void ChartLiveWindow::RebindToMaster(const SymbolRenumbering& renumbering) {
    if (backfill.BackfillScripId != 0) {
        backfill.BackfillScripId = renumbering.Rebound(backfill.BackfillScripId);
        if (backfill.BackfillScripId < 0) {
            backfill.BackfillRequested = false;
            backfill.BackfillReceived = false;
        }
    }
    if (strategyMemory) strategyMemory->RebindToMaster(renumbering);
}

void ChartLiveWindow::cycle() {
    ChartWindow& w = window_;
    QuoteStore& store = w.services().quotes;
    ChartRequests& req = w.requests;
    ChartEditingState& editing = w.editing;

    // 1.
    bool halted = false;
    statement([&] { halted = services_.appHalted && services_.appHalted(); });
    if (halted) return;

    // 2.
    const std::int32_t loaded = ScripNumberOfText(w.Tag);
    std::int32_t requested = ScripNumberOfText(w.StockChart.Tag);
    const auto tradingSymbol = [&](std::int32_t n) {
        QString text;
        statement([&] { text = SymbolOf(store, n).TradingSymbol; });
        return text;
    };

    // 3. Robot guard: no request is served while the robot trades the chart's entry.
    bool robotOn = false;
    statement([&] { robotOn = RobotHoldsChart(w); });
    if (robotOn) {
        const auto report = [&](const QString& logText, const QString& panelText) {
            statement([&] { w.logEvent(logText); });
            statement([&] {
                if (services_.setPanelText) services_.setPanelText(1, panelText);
            });
        };
        const bool refused = req.ReqChartRefresh || req.ReqChartReLoading || requested != loaded;
        if (req.ReqChartRefresh || req.ReqChartReLoading) {
            const QString text =
                tradingSymbol(loaded) +
                QLatin1String(req.ReqChartReLoading ? kReloadBlockedText : kRefreshBlockedText);
            report(text, text);
            w.StockChart.Tag = QString::number(loaded);
            requested = loaded;
            req.ReqChartRefresh = false;
            req.ReqChartReLoading = false;
            req.ChartReqInterval = req.ChartPrvInterval;
        } else if (requested != loaded) {
            report(tradingSymbol(loaded) + QStringLiteral(" To ") + tradingSymbol(requested) +
                       QLatin1String(kOverlapBlockedText),
                   tradingSymbol(requested) + QLatin1String(kOverlapBlockedText));
            w.StockChart.Tag = QString::number(loaded);
            requested = loaded;
            req.ChartReqInterval = req.ChartPrvInterval;
        }
        // A choice the chart refused may still be lit on the period toolbar (the robot started
        // after it was made): the toolbar goes back to what the chart holds.
        statement([&] {
            if (refused && hooks.showOwnInterval) hooks.showOwnInterval();
        });
    }

    // 4.
    const QString symbol = requested > 0 ? tradingSymbol(requested) : QString();

    // 5. Does this tick need a backfill? The history asked for is the one of the interval the next
    // load builds in: one minute for an intraday chart, its own for a daily, weekly or monthly one.
    const std::int32_t historyInterval = HistoryIntervalOf(w.NextBuildInterval());
    const auto progressOf = [&](std::int32_t n) -> BackfillProgress& {
        return services_.backfill.of(store, n, historyInterval);
    };
    statement([&] {
        if (requested != loaded && !progressOf(requested).BackfillDone) {
            backfill.BackfillPending = true;
        } else if (req.ReqChartRefresh) {
            backfill.BackfillPending = true;
            // A refresh re-arms a backfill that failed once.
            BackfillProgress& progress = progressOf(requested);
            if (progress.BackfillStep == 1) progress.BackfillStep = 0;
        } else if (req.ReqChartReLoading && requested == loaded && !progressOf(requested).BackfillDone &&
                   progressOf(requested).BackfillStep < 1 && hooks.isActiveChart && hooks.isActiveChart()) {
            // A change of interval to one whose history is not here yet (minutes to days or back):
            // the history first, then the load builds in the new interval.
            backfill.BackfillPending = true;
        } else {
            backfill.BackfillPending = false;
        }
    });

    // 6. A request for another scrip, or for another interval's history, abandons the outstanding one.
    statement([&] {
        if (requested > 0 && backfill.BackfillPending && progressOf(requested).BackfillStep < 1 &&
            (symbol != backfill.BackfillSymbol ||
             (backfill.BackfillRequested && historyInterval != backfill.BackfillInterval))) {
            backfill.BackfillRequested = false;
            w.ShowLoadingBanner(true);
            waitMs(10);
        }
    });

    // 7-8.
    if ((requested != loaded || req.ReqChartRefresh || backfill.BackfillPending) && !editing.m_EditingMode) {
        loadRoad(loaded, requested, symbol);
    } else if (!symbol.isEmpty() && req.ReqChartReLoading) {
        reloadRoad(loaded, requested, symbol);
    }
    liveRoad(loaded);

    // 9.
    editing.m_EditingMode = false;
}

void ChartLiveWindow::loadRoad(std::int32_t loaded, std::int32_t requested, const QString& symbol) {
    ChartWindow& w = window_;
    QuoteStore& store = w.services().quotes;
    ChartRequests& req = w.requests;
    ChartEditingState& editing = w.editing;
    const auto setVisible = [&](bool visible) {
        statement([&] {
            if (hooks.setChartVisible) hooks.setChartVisible(visible);
        });
    };
    const auto finish = [&] {
        statement([&] { w.ShowLoadingBanner(false); });
        req.ReqChartRefresh = false;
        setVisible(true);
        editing.UserEditing = false;
    };

    if (symbol.isEmpty()) {
        finish();
        return;
    }
    if (requested != loaded) {
        w.openFire.sOpenFire_OpenPrice = 0;
        w.renko.RenkoBoxSize = 0;
    }
    if (req.ReqChartRefresh || backfill.BackfillPending) {
        statement([&] { w.ShowLoadingBanner(true); });
        setVisible(false);
    }

    // Backfill first; until it answers the chart waits, shown as it was.
    bool wait = false;
    statement([&] {
        BackfillProgress& progress =
            services_.backfill.of(store, requested, HistoryIntervalOf(w.NextBuildInterval()));
        if (!(backfill.BackfillPending || backfill.BackfillRequested) || progress.BackfillStep >= 1) return;
        if (LoadBackFill(*this, requested)) return;
        if (progress.BackfillStep >= 1) w.ShowLoadingBanner(false);
        setVisible(true);
        wait = true;
    });
    if (wait) return;

    // Option Spreads stays only on an index scrip.
    statement([&] {
        if (w.signal.ChartStrategyID != StrategyIds::OptionSpreads) return;
        if (SymbolOf(store, requested).IndustryName == QLatin1String("INDEX")) return;
        w.signal.ChartStrategyID = StrategyIds::Dynamic;
        w.signal.ChartStrategy = QStringLiteral("Dynamic");
        const QString item = QLatin1String(FindStrategyRow(StrategyIds::OptionSpreads)->menuItem);
        if (hooks.menu != nullptr && hooks.menu->IsChecked(item)) hooks.menu->SetChecked(item, false);
    });

    editing.UserEditing = true;
    editing.m_EditingMode = true;
    if (req.ChartPrvInterval != req.ChartReqInterval) req.ChartPeriodYes = true;
    req.ChartPrvInterval = req.ChartReqInterval;

    statement([&] { w.SetChartCaption(symbol); });
    statement([&] {
        if (hooks.updateChartListMenu) hooks.updateChartListMenu();
    });
    statement([&] { w.logEvent(QStringLiteral("Chart data request for ") + symbol.toUpper()); });

    loadData(requested);
    statement([&] { w.LoadChart(symbol); });
    renko = LiveRenkoState{};
    // The load built in the requested interval: a reload asked for with it is served.
    req.ReqChartReLoading = false;
    w.Tag = QString::number(requested);
    w.scrip.CompCode = requested;
    w.scrip.ScripID = requested;
    statement([&] { mnuClearSignals_Click(); });
    statement([&] {
        std::int16_t all = 0;
        GetIndicator_crossover(all);
    });
    editing.m_EditingMode = false;
    bindTradeManager(requested, requested != loaded);
    showBuiltInterval();

    finish();
}

void ChartLiveWindow::showBuiltInterval() {
    // The period toolbar shows the interval of the chart it acts on: one made active before it was
    // built, or rebuilt (another scrip, interval or strategy), shows the interval it now holds.
    statement([&] {
        if (hooks.showOwnInterval) hooks.showOwnInterval();
    });
}

void ChartLiveWindow::reloadRoad(std::int32_t /*loaded*/, std::int32_t requested, const QString& symbol) {
    ChartWindow& w = window_;
    ChartRequests& req = w.requests;
    ChartEditingState& editing = w.editing;
    editing.m_EditingMode = true;
    editing.UserEditing = true;
    statement([&] { waitMs(5); });

    // Only the active chart reloads; another keeps its request until it becomes active.
    bool active = false;
    statement([&] { active = hooks.isActiveChart && hooks.isActiveChart(); });
    if (active) {
        if (req.ChartPrvInterval != req.ChartReqInterval) req.ChartPeriodYes = true;
        req.ChartPrvInterval = req.ChartReqInterval;
        statement([&] {
            if (hooks.setChartVisible) hooks.setChartVisible(false);
        });
        loadData(requested);
        statement([&] { w.LoadChart(symbol); });
        renko = LiveRenkoState{};
        req.ReqChartReLoading = false;
        statement([&] { mnuClearSignals_Click(); });
        statement([&] {
            std::int16_t all = 0;
            GetIndicator_crossover(all);
        });
        statement([&] { w.SetChartCaption(symbol); });
        statement([&] {
            if (hooks.updateChartListMenu) hooks.updateChartListMenu();
        });
        editing.m_EditingMode = false;
        bindTradeManager(requested, false);
        showBuiltInterval();
    }

    statement([&] { w.ShowLoadingBanner(false); });
    statement([&] {
        if (hooks.setChartVisible) hooks.setChartVisible(true);
    });
    editing.UserEditing = false;
}

void ChartLiveWindow::loadData(std::int32_t requested) {
    statement([&] { window_.LoadData(requested); });
    // The bars hold the scrip's minute in progress up to its last trade: the live road goes on
    // from the trade after it, and that last one does not come into the bar a second time.
    if (const auto& trade = window_.LastTradeInBars()) {
        ticks.LastAppliedPrice = trade->LastPrice;
        ticks.LastAppliedQty = trade->LastTradeQty;
        ticks.LastAppliedTradeTime = trade->LastTradeTime;
    }
}

void ChartLiveWindow::bindTradeManager(std::int32_t requested, bool scripChanged) {
    ChartWindow& w = window_;
    TradeManagerState& table = w.services().tradeManager;
    MdlRobotManager* robots = w.services().robotManager;
    ChartScripBinding& scrip = w.scrip;
    const ChartSignalState& signal = w.signal;

    // An entry that holds a position (or an order still working) on the scrip the chart showed stays
    // with it, held as on the chart's close, so that its exits and the square-off still find it; the
    // chart takes an entry of its new scrip. Set up afresh for the new scrip, it would leave the
    // position with no entry.
    bool setUpAfresh = false;
    if (scrip.TradeManagerID >= 1 && scripChanged) {
        statement([&] {
            if (robots == nullptr || !table.isEntryId(scrip.TradeManagerID)) return;
            const TradeManagerEntry& held = table.at(scrip.TradeManagerID);
            if (held.ScripID == requested || !HoldsOpenPosition(held)) return;
            robots->DeleteScripIdFromTradeManager(held.ScripID, scrip.TradeManagerID);
            scrip.TradeManagerID = 0;
        });
    }
    if (scrip.TradeManagerID == 0) {
        statement([&] {
            if (robots == nullptr) return;
            // The entry its scrip kept after a chart of it closed (for its position, or across a
            // workspace load) comes back to this chart as it is; otherwise the scrip gets a new one.
            scrip.TradeManagerID = robots->TakeBackChartlessEntry(requested);
            if (scrip.TradeManagerID < 1) {
                scrip.TradeManagerID = robots->AddScripToTradeManager(requested, false);
                setUpAfresh = true;
            }
            if (scrip.TradeManagerID < 1) return;
            TradeManagerEntry& entry = table.at(scrip.TradeManagerID);
            if (hooks.hWnd) entry.ChartHwnd = hooks.hWnd();
            // A mode the trader set on the entry stays.
            if (entry.PLMode != 2) entry.PLMode = signal.ChartStrategyPLMode;
            entry.ChartStrategyID = signal.ChartStrategyID;
        });
    } else if (scrip.TradeManagerID >= 1 && scripChanged) {
        statement([&] {
            if (robots != nullptr)
                setUpAfresh = robots->ChangeScripToTradeManager(requested, scrip.TradeManagerID, false) == 1;
            TradeManagerEntry& entry = table.at(scrip.TradeManagerID);
            entry.PLMode = signal.ChartStrategyPLMode;
            entry.ChartStrategyID = signal.ChartStrategyID;
        });
    }
    statement([&] {
        if (scrip.TradeManagerID < 1 || table.upperBound() < 1) return;
        TradeManagerEntry& entry = table.at(scrip.TradeManagerID);
        entry.ChartPrvInterval = w.requests.ChartPrvInterval;
        entry.ChartStrategy = signal.ChartStrategy;
        entry.ChartStrategyID = signal.ChartStrategyID;
        // An entry this chart had before the build, or took back from a chart of its scrip closed
        // before, remembers signals by the records of the chart it was bound to then: another
        // interval, or bars numbered otherwise. It starts again from what the build shows.
        if (!setUpAfresh) StartSignalMemoryFromBuild(entry, signal);
        // The legs of its spread were handed this chart's signals by the records of the chart before.
        if (!strategyMemory) return;
        for (const std::int32_t leg : strategyMemory->SignalEntriesBesideTheChartsOwn())
            if (leg != scrip.TradeManagerID && table.isEntryId(leg))
                StartLegSignalMemoryFromBuild(table.at(leg), signal);
    });
    statement([&] {
        if (scrip.TradeManagerID < 1) return;
        TradeManagerEntry& entry = table.at(scrip.TradeManagerID);
        const int records = w.StockChart.RecordCount();
        if (entry.LTP == 0 && records >= 1)
            entry.LTP = basic::roundHalfEven(w.StockChart.GetValue(w.PriceSeriesName(".close"), records), 2);
    });
}

std::int32_t ChartLiveWindow::newestQueuedOrderOfEntry() const {
    const TradeManagerState& table = window_.services().tradeManager;
    const std::int32_t id = window_.scrip.TradeManagerID;
    return table.isEntryId(id) ? table.at(id).NewestQueuedRequest : 0;
}

void ChartLiveWindow::liveRoad(std::int32_t loaded) {
    statement([&] {
        if (loaded <= 0 || window_.editing.m_EditingMode) return;
        QuoteStore& store = window_.services().quotes;
        {
            const SymbolRecord& s = SymbolOf(store, loaded);
            if (!(s.LastPrice > 0) || !(s.LastTradeTime > 0)) return;
        }
        if (window_.services().clock.monotonic() < ticks.TickPauseUntil) return;
        // The feed may have brought any number of trades since the last run: the chart takes each
        // in turn, and its strategy runs after each, so that it acts at every trade as it would had
        // the timer run after each one. The store is looked up again after every trade: the run's
        // waits let the feed go on.
        // An order the strategy queued at one of them waits for the order pipeline's pass, and the
        // trades after it are left to the next run: judged before the pass, a trade would find the
        // position as it was before the order (an exit refused while its opening is queued, an
        // opening cancelled and sent again), where the timer after every trade gives the pass its
        // turn between the two. The run stops only after a trade that queued an order, so every
        // trade is handed on, and the pipeline held up otherwise never holds the chart back.
        std::uint64_t& next = window_.NextJournalTrade;
        const TradeJournal* journal = store.FindTradeJournal(loaded);
        if (journal != nullptr && next >= journal->First() && next <= journal->Next) {
            while (journal != nullptr && next >= journal->First() && next < journal->Next) {
                const std::uint64_t number = next;
                const HeldTrade trade = journal->At(number);
                const std::int32_t queuedBefore = newestQueuedOrderOfEntry();
                if (!AppendTickValue(*this, loaded, &trade, number + 1 == journal->Next)) return;
                if (closing_) return;
                // A load inside the run set it past the trades its bars hold.
                next = std::max(next, number + 1);
                journal = store.FindTradeJournal(loaded);
                const bool more = journal != nullptr && next >= journal->First() && next < journal->Next;
                if (more && newestQueuedOrderOfEntry() > queuedBefore) return;
            }
        } else {
            // A chart without a journal of its scrip (the store's master loaded anew since), or one
            // that fell behind by more trades than it keeps: the newest quote, and the journal from
            // it on.
            if (journal == nullptr) journal = store.BeginTradeJournal(loaded);
            if (journal != nullptr) next = journal->Next;
        }
        // A quote that came otherwise than as a trade of the feed's minutes (a snapshot, a typed
        // tick), or a trade the joined history holds already: the newest quote as it stands.
        const SymbolRecord& s = SymbolOf(store, loaded);
        if (!(s.LastPrice > 0) || !(s.LastTradeTime > 0)) return;
        if (s.LastPrice == ticks.LastAppliedPrice && s.LastTradeTime == ticks.LastAppliedTradeTime) return;
        AppendTickValue(*this, loaded);
    });
}

}  // namespace zentor
