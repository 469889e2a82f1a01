/*
 * Turns clicks in a chart window's context menu into work on the chart, its files and the
 * program's shell. connectItems ties the fixed items to their handlers and greys those whose shell
 * hook is empty, while FillTemplateMenus creates the template items at run time. A handler finds
 * its target in one of two ways, form_ for the window whose menu was used or activeChart(desk_)
 * for the desk's active chart, and the two can differ. Refresh, template and volume panel commands
 * leave the redrawing to others by setting a flag in the window's requests. A BasicError from a
 * file call ends as a log line or as a report through MdlChart.
 */
#include "chart/forms/ChartMenuCommands.h"

#include "base/EventLog.h"
#include "base/Trapped.h"
#include "chart/control/ChartFiles.h"
#include "chart/forms/ChartContextMenu.h"
#include "chart/forms/ChartDesk.h"
#include "chart/forms/FrmChart.h"
#include "chart/forms/MdlChart.h"
#include "chart/forms/MdlChartFiles.h"
#include "chart/forms/OrderLines.h"
#include "chart/window/ChartFileRules.h"
#include "chart/window/ChartInterval.h"
#include "chart/window/ChartTimer.h"
#include "chart/window/ChartWindow.h"
#include "marketdata/QuoteStore.h"
#include "platform/BasicError.h"
#include "trademanager/OpenPositionEntries.h"
#include "trademanager/TradeManagerEntry.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTimer>

namespace zentor {

namespace {

// Filling, loading and removing look the items up under these two names, so a template's item is
// found again by list name and index.
const QString kTemplateList = QStringLiteral("mnuTemplateList");
const QString kRemoveTemplates = QStringLiteral("mnuRemoveTemplates");

// Null without a desk or without an active chart form, so callers test the result. The pointer is
// into the form and owns nothing.
ChartWindow* activeChart(ChartDesk* desk) {
    FrmChart* form = desk ? desk->ActiveChartForm() : nullptr;
    return form ? &form->chartWindow() : nullptr;
}

}  // namespace

// The form is held by reference and must outlive this object. The desk is a QPointer that may be
// null from the start or become null later, which is why the commands test it at each click.
ChartMenuCommands::ChartMenuCommands(FrmChart& form, ChartDesk* desk) : form_(form), desk_(desk) {}

// The form is the context object of the connections, so they end with it. Call this once per form:
// a second call would connect the items again and run their commands twice for one click. The
// hooks are read as they stand now, and one filled in later does not enable its item by itself.
void ChartMenuCommands::connectItems() {
    ChartContextMenu& menu = form_.menu();
    // Joins one item to a member function without arguments; an item the menu does not have is
    // passed over.
    const auto on = [&](const char* name, int index, auto handler) {
        if (QAction* item = menu.action(QLatin1String(name), index))
            QObject::connect(item, &QAction::triggered, &form_, [this, handler] { (this->*handler)(); });
    };
    on("mnuCloseChart", -1, &ChartMenuCommands::mnuCloseChart_Click);
    on("mnuBuyOrder", -1, &ChartMenuCommands::mnuBuyOrder_Click);
    on("mnuSellOrder", -1, &ChartMenuCommands::mnuSellOrder_Click);
    on("mnuNewChart", -1, &ChartMenuCommands::mnuNewChart_Click);
    on("mnuAddFavorites", -1, &ChartMenuCommands::mnuAddFavorites_Click);
    on("mnuMarketDepth", -1, &ChartMenuCommands::mnuMarketDepth_Click);
    on("mnuRefresh", -1, &ChartMenuCommands::mnuRefresh_Click);
    on("mnuChartsettings", -1, &ChartMenuCommands::mnuChartsettings_Click);
    on("mnuAddIndicators", -1, &ChartMenuCommands::mnuAddIndicators_Click);
    on("mnuVolumPanel", -1, &ChartMenuCommands::mnuVolumPanel_Click);
    on("mnuGetbuySignals", -1, &ChartMenuCommands::mnuGetbuySignals_Click);
    on("mnuClearSignals", -1, &ChartMenuCommands::mnuClearSignals_Click);
    on("mnuClearDrawings", -1, &ChartMenuCommands::mnuClearDrawings_Click);
    on("mnuClearIndicator", -1, &ChartMenuCommands::mnuClearIndicator_Click);
    on("mnuDelete", -1, &ChartMenuCommands::mnuDelete_Click);
    on("mnuSaveTemplate", -1, &ChartMenuCommands::mnuSaveTemplate_Click);
    on("mnuLoadTemplate", -1, &ChartMenuCommands::mnuLoadTemplate_Click);
    on("mnuExpTickData", -1, &ChartMenuCommands::mnuExpTickData_Click);
    // An index without a positive number of minutes is no interval and gets no handler. The lambda
    // copies i, so each item passes its own index and not the loop's last one.
    for (int i = 1; i <= 23; ++i) {
        if (ChartContextMenu::BarIntervalMinutes(i) <= 0) continue;
        if (QAction* item = menu.action(QStringLiteral("mnuBarInterval"), i))
            QObject::connect(item, &QAction::triggered, &form_, [this, i] { mnuBarInterval_Click(i); });
    }
    for (int i = 0; i <= 2; ++i) {
        if (QAction* item = menu.action(QStringLiteral("mnuImportExports"), i))
            QObject::connect(item, &QAction::triggered, &form_, [this, i] { mnuImportExports_Click(i); });
    }

    // The volume panel's check mark follows the chart's own wish.
    if (QAction* item = menu.action(QStringLiteral("mnuVolumPanel"))) {
        // An action shows a check mark only once it is checkable, so this comes before setChecked.
        item->setCheckable(true);
        const ChartLook& look = form_.chartWindow().look;
        // Either flag is enough to tick the item. mnuVolumPanel_Click therefore writes both; with
        // one left true, an unticked panel would be shown ticked the next time a menu is joined to
        // this window.
        item->setChecked(look.VolumePanel || look.mnuVolumPanelChecked);
    }

    // Items whose window the program does not have are greyed, never inert.
    const ChartShell* shell = desk_ ? &desk_->shell() : nullptr;
    // Sets the state both ways: a hook that is there enables the item, a missing one greys it.
    const auto grey = [&](const char* name, bool available) {
        if (QAction* item = menu.action(QLatin1String(name))) item->setEnabled(available);
    };
    grey("mnuBuyOrder", shell && bool(shell->requestOrder));
    grey("mnuSellOrder", shell && bool(shell->requestOrder));
    grey("mnuAddFavorites", shell && bool(shell->addScripToFavorites));
    grey("mnuMarketDepth", shell && bool(shell->loadMarketDepth));
    grey("mnuChartsettings", shell && bool(shell->showChartOptions));
    grey("mnuAddIndicators", shell && bool(shell->showFrmIndicators));
    if (QAction* print = menu.action(QStringLiteral("mnuImportExports"), 2))
        print->setEnabled(shell && bool(shell->choosePrinter));
    // One hook serves five items: import/export 0 and 1, the tick data export, and saving and
    // loading a template. Import/export 2 prints and depends on choosePrinter instead.
    const bool dialogs = shell && bool(shell->fileDialog);
    for (int i : {0, 1})
        if (QAction* item = menu.action(QStringLiteral("mnuImportExports"), i)) item->setEnabled(dialogs);
    grey("mnuExpTickData", dialogs);
    grey("mnuSaveTemplate", dialogs);
    grey("mnuLoadTemplate", dialogs);
}

// The text colour comes from the shell, and is 0 when there is no desk or no colour hook.
void ChartMenuCommands::logOthers(const QString& text) {
    RunTrapped([&] {
        const std::uint32_t colour =
            desk_ && desk_->shell().othersTextColour ? desk_->shell().othersTextColour() : 0;
        form_.chartWindow().services().eventLog.LogEvent(text, colour);
    });
}

// ---- Templates and drawings

void ChartMenuCommands::FillTemplateMenus() {
    // Both lists are emptied and then filled from a single reading of the folder, so a given index
    // means the same template in each.
    ChartContextMenu& menu = form_.menu();
    for (const QString& list : {kTemplateList, kRemoveTemplates}) {
        // Only members above 0 go. The templates are numbered from 1 below, so this removes the
        // earlier ones and keeps a member 0 in place.
        for (int index : menu.members(list))
            if (index > 0) menu.removeMember(list, index);
    }
    // Declared outside the lambda so that it is still a valid, empty list if TemplateList throws
    // before the assignment.
    std::vector<ChartFileRules::TemplateItem> items;
    RunTrapped([&] { items = ChartFileRules::TemplateList(form_.chartWindow().services().root); });
    int index = 0;
    for (const ChartFileRules::TemplateItem& t : items) {
        ++index;
        const auto place = [&](const QString& parent, const QString& list, void (ChartMenuCommands::*handler)(int)) {
            QAction* item = menu.addMember(parent, list, index, t.caption);
            if (!item) return;
            // The click handlers build the file's path from this tag, not from the caption the
            // trader sees. An item without it would give TemplatePath an empty name.
            item->setProperty("Tag", t.tag);
            // The index is captured by value because the outer counter goes on. For the third
            // template both items keep 3 and look themselves up with it when clicked.
            QObject::connect(item, &QAction::triggered, &form_, [this, handler, index] { (this->*handler)(index); });
        };
        place(QStringLiteral("mnuTemplates"), kTemplateList, &ChartMenuCommands::mnuTemplateList_Click);
        place(QStringLiteral("mnuRemoveTemplate"), kRemoveTemplates, &ChartMenuCommands::mnuRemoveTemplates_Click);
    }
}

// A window without a COMP has no scrip to file drawings under: it returns false and logs nothing.
// Only a BasicError is turned into a log line and false; another exception passes through to the
// caller.
bool ChartMenuCommands::SaveScripDrawings() {
    const ChartWindow& w = form_.chartWindow();
    if (w.scrip.COMP.isEmpty()) return false;
    try {
        ChartFileRules::SaveScripDrawings(w.services().root, w.StockChart, w.scrip.COMP);
        return true;
    } catch (const BasicError& e) {
        logOthers(w.scrip.COMP + QStringLiteral(" drawings were not saved: ") + e.description());
        return false;
    }
}

namespace {

// "Template.zvt" and the scrip's drawings from one chart window; the failure's text, empty when
// both were written.
QString persist(const ChartWindow& w) {
    try {
        ChartFileRules::PersistChartTemplates(w.services().root, w.StockChart, w.scrip.COMP);
    } catch (const BasicError& e) {
        return QStringLiteral("The chart template was not saved: ") + e.description() + u'.';
    }
    return {};
}

}  // namespace

// Without an active chart this returns false and reports nothing. A failed write is reported
// through MdlChart, unlike in mnuDelete_Click, which writes its own window with the same persist
// and only logs.
bool ChartMenuCommands::PersistChartTemplates() {
    const ChartWindow* active = activeChart(desk_);
    if (!active) return false;
    const QString failure = persist(*active);
    if (!failure.isEmpty() && desk_) MdlChart::ReportChartFileFailure(*desk_, QStringLiteral("Template!"), failure);
    return failure.isEmpty();
}

// The lists are rebuilt whatever SaveTemplate's outcome was, so a newly saved template appears in
// both without reopening the window.
void ChartMenuCommands::mnuSaveTemplate_Click() {
    if (!desk_) return;
    MdlChart::SaveTemplate(*desk_, QStringLiteral("Template_Name_"));
    FillTemplateMenus();
}

void ChartMenuCommands::mnuLoadTemplate_Click() {
    if (!desk_) return;
    ChartWindow* active = activeChart(desk_);
    if (!active) return;
    // Ended before the dialog, so the chart does not stay in editing state when the trader
    // cancels.
    active->editing.UserEditing = false;
    if (MdlChart::OpenTemplate(*desk_) != MdlChart::FileOutcome::Done) return;
    // Runs only after a completed load, so that what is written is the chart with the new template
    // on it.
    PersistChartTemplates();
    // The template's look goes onto the chart's own bars at the next tick; live ticks go on.
    active->requests.ReqChartReLoading = true;
}

// The item belongs to this window's menu, but the template is loaded into the active chart. The
// item supplies the tag for the path and the text for the failure message.
void ChartMenuCommands::mnuTemplateList_Click(int index) {
    if (!desk_) return;
    QAction* item = form_.menu().action(kTemplateList, index);
    ChartWindow* active = activeChart(desk_);
    if (!item || !active) return;
    active->editing.UserEditing = false;
    const QString path =
        ChartFileRules::TemplatePath(active->services().root, item->property("Tag").toString());
    // The invalid file error gets words of its own; other errors speak through their description.
    // For an item "T1" with an invalid file the report starts "The template 'T1' was not loaded:
    // it is not a chart template of this program, or it is damaged."
    try {
        ChartFiles::LoadTemplate(active->StockChart, path);
    } catch (const BasicError& e) {
        const QString why = e.number() == ChartFiles::kInvalidChartFileError
                                ? QStringLiteral("it is not a chart template of this program, or it is damaged")
                                : e.description();
        MdlChart::ReportChartFileFailure(*desk_, QStringLiteral("Load Template"),
                                         QStringLiteral("The template '") + item->text() +
                                             QStringLiteral("' was not loaded: ") + why +
                                             QStringLiteral(". The chart was not changed."));
        // Leaves before the write and the reload request, so a failed load does not replace the
        // stored template.
        return;
    }
    PersistChartTemplates();
    active->requests.ReqChartReLoading = true;
}

// Without a way to ask, nothing is deleted. The path uses this window's root, so no active chart
// is needed.
void ChartMenuCommands::mnuRemoveTemplates_Click(int index) {
    QAction* item = form_.menu().action(kRemoveTemplates, index);
    if (!item || !desk_ || !desk_->shell().askYesNo) return;
    if (!desk_->shell().askYesNo(ChartFileRules::RemoveTemplateQuestion(item->text()),
                                 QStringLiteral("Confirmation..."), 2))
        return;
    const QString path =
        ChartFileRules::TemplatePath(form_.chartWindow().services().root, item->property("Tag").toString());
    // An empty path counts as a failure and never reaches QFile::remove. The removal is final, as
    // the file does not go to a recycle bin. On failure the lists stay as they were.
    if (path.isEmpty() || !QFile::remove(path)) {
        MdlChart::ReportChartFileFailure(
            *desk_, QStringLiteral("Confirmation..."),
            QStringLiteral("The template '") + item->text() + QStringLiteral("' could not be removed."));
        return;
    }
    FillTemplateMenus();
}

// ---- Chart commands

void ChartMenuCommands::mnuCloseChart_Click() {
    // The question is a condition for closing: without the askYesNo hook this command does
    // nothing.
    if (!desk_ || !desk_->shell().askYesNo) return;
    const ChartWindow& w = form_.chartWindow();
    // The trader closes knowing what becomes of the chart's position: it stays open, and no
    // strategy gives it a signal any more.
    QString left;
    // The id is checked before at() is called with it. The entry must also be in use and carry the
    // window's own positive ScripID, otherwise the trader would be told of a position that is not
    // this chart's. If any test fails, `left` stays empty and the question is asked without the
    // addition. The settings may be null when the window has no live window.
    const TradeManagerState& state = w.services().tradeManager;
    if (state.isEntryId(w.scrip.TradeManagerID)) {
        const TradeManagerEntry& e = state.at(w.scrip.TradeManagerID);
        ChartLiveWindow* live = desk_->liveWindowOf ? desk_->liveWindowOf(form_) : nullptr;
        const RobotSettings* settings = live ? live->services().robotSettings : nullptr;
        if (e.InUse && e.ScripID > 0 && e.ScripID == w.scrip.ScripID) left = LeftWithoutStrategy(e, settings);
    }
    if (!desk_->shell().askYesNo(ChartFileRules::CloseChartQuestion(w.Caption) + left,
                                 QStringLiteral("Confirmation!"), 4))
        return;
    // The window goes once the menu that asked has let go of it.
    const std::uint64_t handle = form_.hWnd();
    // The lambda keeps the handle and a guarded desk pointer rather than `this`, as the form may
    // be gone when the timer fires. With the desk as context, the call is dropped if the desk is
    // destroyed first.
    QPointer<ChartDesk> desk = desk_;
    QTimer::singleShot(0, desk, [desk, handle] {
        if (desk) MdlChart::CloseChartWindow(*desk, handle);
    });
}

// An order needs both a positive CompCode and a positive TradeManagerID; with either missing, it
// is refused in the log and on panel 1. For the symbol ABC, a refused sale shows "ABC SELL Request
// is not initialized." in both places, while a refused purchase is logged as "ABC BUY Request is
// not initialized." and shown on the panel with "Request to BUY " in front. An unknown symbol
// leaves the name empty.
void ChartMenuCommands::order(const QString& side) {
    ChartWindow& w = form_.chartWindow();
    if (w.scrip.CompCode <= 0 || w.scrip.TradeManagerID <= 0) {
        QString symbol;
        if (const SymbolRecord* s = w.services().quotes.SymbolAt(w.scrip.CompCode)) symbol = s->TradingSymbol;
        const QString refused = symbol + u' ' + side + QStringLiteral(" Request is not initialized.");
        logOthers(refused);
        const QString panel = side == QLatin1String("BUY") ? QStringLiteral("Request to BUY ") + refused : refused;
        RunTrapped([&] {
            if (desk_ && desk_->shell().setPanelText) desk_->shell().setPanelText(1, panel);
        });
        return;
    }
    // Only the code and the side are handed over; quantity and price are no part of this call.
    if (desk_ && desk_->shell().requestOrder) desk_->shell().requestOrder(w.scrip.CompCode, side);
}

void ChartMenuCommands::mnuBuyOrder_Click() { order(QStringLiteral("BUY")); }
void ChartMenuCommands::mnuSellOrder_Click() { order(QStringLiteral("SELL")); }

void ChartMenuCommands::mnuNewChart_Click() {
    if (desk_) MdlChart::OpenChartWindow(*desk_, ChartDesk::FormName(), 0, false);
}

void ChartMenuCommands::mnuAddFavorites_Click() {
    if (!desk_ || !desk_->shell().addScripToFavorites) return;
    // The number is read from the window's own Tag, whereas mnuMarketDepth_Click reads the Tag of
    // the chart control. They are separate fields, so a change to one does not reach the other
    // command.
    desk_->shell().addScripToFavorites(ScripNumberOfText(form_.chartWindow().Tag));
}

void ChartMenuCommands::mnuMarketDepth_Click() {
    if (!desk_ || !desk_->shell().loadMarketDepth) return;
    desk_->shell().loadMarketDepth(static_cast<double>(ScripNumberOfText(form_.chartWindow().StockChart.Tag)));
}

// Nothing is redrawn here: the click only logs and raises the request flag. A window without a
// scrip raises no flag.
void ChartMenuCommands::mnuRefresh_Click() {
    ChartWindow& w = form_.chartWindow();
    if (w.scrip.COMP.isEmpty()) {
        w.logEvent(QStringLiteral("Unable to chart refreshed. Is Blocked."));
        return;
    }
    w.logEvent(QStringLiteral("Request to refreshing '") + w.Caption + QStringLiteral("' chart."));
    w.requests.ReqChartRefresh = true;
}

// The minutes come from the same table that connectItems used to choose the items, so the index
// must be the menu's own. The shell learns the interval first, then the active chart is asked for
// it; that pointer is null when no chart is active.
void ChartMenuCommands::mnuBarInterval_Click(int index) {
    const int minutes = ChartContextMenu::BarIntervalMinutes(index);
    QAction* item = form_.menu().action(QStringLiteral("mnuBarInterval"), index);
    if (minutes <= 0 || !item || !desk_) return;
    RunTrapped([&] {
        if (desk_->shell().setPeriodChartInterval) desk_->shell().setPeriodChartInterval(minutes);
    });
    QString caption = item->text();
    // The ampersand marks the menu's shortcut letter and is no part of the name: "&Daily" would be
    // passed on as "Daily".
    caption.remove(u'&');
    RunTrapped([&] { MdlChart::RequestChartInterval(activeChart(desk_), minutes, caption); });
}

void ChartMenuCommands::mnuChartsettings_Click() {
    if (desk_ && desk_->shell().showChartOptions) RunTrapped([&] { desk_->shell().showChartOptions(); });
}

void ChartMenuCommands::mnuAddIndicators_Click() {
    // Tested before the chart is touched: without a picker to show, UserEditing must not be set,
    // or the ticks would wait for nothing. Nothing in this method clears the flag again.
    if (!desk_ || !desk_->shell().showFrmIndicators) return;
    // The picker adds to the active chart: the chart whose menu asked is made so at once, not a
    // second later by the status timer.
    desk_->SetActiveChart(form_.hWnd());
    ChartWindow& w = form_.chartWindow();
    w.StockChart.MousePointer = 0;
    // Live ticks wait while the trader picks indicators.
    w.editing.UserEditing = true;
    desk_->shell().showFrmIndicators();
}

void ChartMenuCommands::mnuVolumPanel_Click() {
    QAction* item = form_.menu().action(QStringLiteral("mnuVolumPanel"));
    if (!item) return;
    ChartWindow& w = form_.chartWindow();
    // Qt switches a checkable action before it emits triggered, so isChecked() already gives the
    // state the trader has just chosen.
    w.look.VolumePanel = item->isChecked();
    w.look.mnuVolumPanelChecked = item->isChecked();
    w.requests.ReqChartReLoading = true;
}

// The stored trend, the current signal and the stop-loss series are cleared even when the window
// has no live window; the recalculation and the redraw then do not take place.
void ChartMenuCommands::mnuGetbuySignals_Click() {
    ChartWindow& w = form_.chartWindow();
    w.signal.StockTrend.clear();
    w.signal.CurrentSignal.clear();
    w.StockChart.RemoveSeries(QStringLiteral("TRAILING STOPLOSS"));
    ChartLiveWindow* live = desk_ && desk_->liveWindowOf ? desk_->liveWindowOf(form_) : nullptr;
    if (!live) return;
    // The signals are drawn afresh, as a build of the chart draws them: the marks of the last run
    // go first, or the new ones would lie unseen on top of them (and a cleared chart would stay
    // bare until its next build).
    RunTrapped([&] { live->mnuClearSignals_Click(); });
    std::int16_t all = 0;
    live->GetIndicator_crossover(all);
    RunTrapped([&] { w.StockChart.Update(); });
}

void ChartMenuCommands::mnuClearSignals_Click() {
    ChartLiveWindow* live = desk_ && desk_->liveWindowOf ? desk_->liveWindowOf(form_) : nullptr;
    if (!live) return;
    // Here the clearing is the command itself, so its error is shown to the trader. In
    // mnuGetbuySignals_Click the same call is only a preparation and runs inside RunTrapped.
    try {
        live->mnuClearSignals_Click();
    } catch (const BasicError& e) {
        if (desk_->shell().criticalMessage) desk_->shell().criticalMessage(e.description(), QString::number(e.number()));
    }
}

void ChartMenuCommands::mnuClearDrawings_Click() {
    // The clearing must come before the save, or the file would still hold the old drawings and
    // bring them back. Without a COMP nothing is saved and only the screen is cleared.
    form_.chartWindow().StockChart.ClearDrawings();
    // The cleared drawings stay away at the next build.
    SaveScripDrawings();
    mnuGetbuySignals_Click();
}

void ChartMenuCommands::mnuClearIndicator_Click() {
    ChartWindow& w = form_.chartWindow();
    ChartObjectListState& list = w.objectList;
    // Entry 0 is a blank placeholder, so real objects count from 1. After three reports the list
    // holds four entries and ChartObjectCount is 3.
    const auto reset = [&list] {
        list.ChartObjectFilter = 0;
        list.ChartObjectCount = 0;
        list.ChartObjectList.assign(1, ChartObjectEntry{});
    };
    reset();
    ZentorChartX::Events& events = w.StockChart.events();
    // The handler in place is set aside while this one collects, and put back afterwards. The code
    // counts on EnumerateObjects reporting its objects before it returns.
    auto previous = events.ObjectEnumerated;
    events.ObjectEnumerated = [&list](const QString& name, int number, int kind) {
        list.ChartObjectList.push_back(ChartObjectEntry{name, number, kind});
        list.ChartObjectCount = static_cast<std::int32_t>(list.ChartObjectList.size()) - 1;
    };
    w.StockChart.EnumerateObjects();
    events.ObjectEnumerated = std::move(previous);
    // Skips the placeholder, which reset guarantees is there. The copy keeps the loop independent
    // of the shared list while series are being removed.
    const std::vector<ChartObjectEntry> found(list.ChartObjectList.begin() + 1, list.ChartObjectList.end());
    for (const ChartObjectEntry& e : found) {
        if (e.ObjectType == ChartObjectKind::IndicatorSeries || e.ObjectType == ChartObjectKind::LineSeries)
            w.StockChart.RemoveSeries(e.Name);
    }
    // The list would otherwise still name series that no longer exist.
    reset();
    w.StockChart.Update();
}

void ChartMenuCommands::mnuDelete_Click() {
    ChartWindow& w = form_.chartWindow();
    ChartObjectSelection* selection = desk_ && desk_->selectionOf ? desk_->selectionOf(form_) : nullptr;
    QAction* item = form_.menu().action(QStringLiteral("mnuDelete"));
    if (selection) {
        const int kind = selection->SelectedObjectKind.toInt();
        // This is a reference into the selection, not a copy, so the selection may be cleared only
        // after the removal has used the name.
        const QString& name = selection->SelectedObjectName;
        // Series are removed by name alone, lines and drawings by kind and name. For another kind
        // nothing is removed and the item keeps its state, but the selection is still cleared.
        if (kind == ChartObjectKind::IndicatorSeries || kind == ChartObjectKind::LineSeries) {
            w.StockChart.RemoveSeries(name);
            w.StockChart.Update();
            if (item) item->setEnabled(false);
        } else if (kind == ChartObjectKind::Line || kind == ChartObjectKind::Drawing) {
            w.StockChart.RemoveObject(kind, name);
            w.StockChart.Update();
            if (item) item->setEnabled(false);
        }
        selection->SelectedObjectName.clear();
        selection->SelectedObjectKind.clear();
    }
    // Runs even when nothing was selected or removed. It writes this window and not the active
    // one, which is why PersistChartTemplates is not used.
    const QString failure = persist(w);
    if (!failure.isEmpty()) logOthers(failure);
}

// connectItems joins exactly the indexes 0 to 2: save, open and print. Saving passes this window's
// symbol, the other two only the desk.
void ChartMenuCommands::mnuImportExports_Click(int index) {
    if (!desk_) return;
    switch (index) {
        case 0:
            MdlChart::SaveChart(*desk_, form_.chartWindow().StockChart.Symbol);
            break;
        case 1:
            MdlChart::OpenChart(*desk_);
            break;
        case 2:
            MdlChart::PrintActiveChart(*desk_);
            break;
        default:
            break;
    }
}

// Passes the desk and this window's caption on; without a desk the click has no effect.
void ChartMenuCommands::mnuExpTickData_Click() {
    if (desk_) MdlChart::ExporeVaduvData(*desk_, form_.chartWindow().Caption);
}

}  // namespace zentor
