/*
 * Creates and keeps, per chart form, an Entry holding the live window, order lines and interaction
 * handlers. The desk reaches them through three callbacks set in the constructor, each of which
 * goes through liveOf(), so whichever is called first for a form builds its Entry and later calls
 * find it in entries_. The Entry is erased when the form is destroyed, and the callbacks are
 * withdrawn when the cycle is. Hooks hold the form through a QPointer, because they may be called
 * when it is already gone.
 */
#include "chart/forms/ChartCycle.h"

#include "chart/forms/ChartContextMenu.h"
#include "chart/forms/ChartDesk.h"
#include "chart/forms/ChartInteraction.h"
#include "chart/forms/FrmChart.h"
#include "chart/forms/OrderLines.h"
#include "chart/view/ChartView.h"
#include "chart/window/ChartTimer.h"
#include "chart/window/ChartWindow.h"

#include <QAction>

namespace zentor {

namespace {

// The strategy items of a chart's context menu.
class ContextMenuItems final : public StrategyMenuItems {
public:
    explicit ContextMenuItems(ChartContextMenu& menu) : menu_(menu) {}
    // An item that is missing, hidden or greyed counts as unavailable.
    bool IsAvailable(const QString& item) const override {
        const QAction* a = menu_.action(item);
        return a != nullptr && a->isVisible() && a->isEnabled();
    }
    bool IsChecked(const QString& item) const override {
        const QAction* a = menu_.action(item);
        return a != nullptr && a->isChecked();
    }
    void SetChecked(const QString& item, bool checked) override {
        QAction* a = menu_.action(item);
        if (a == nullptr) return;
        // An action shows a check mark only when it is checkable, so that is set before the state.
        a->setCheckable(true);
        a->setChecked(checked);
    }

private:
    ChartContextMenu& menu_;
};

// The order lines' questions, asked through the cycle's confirmLineModify.
class CycleLineHost final : public OrderLineHost {
public:
    CycleLineHost(ChartCycle& cycle, FrmChart& form) : cycle_(cycle), form_(&form) {}
    bool ConfirmLineModify(std::int32_t scripId, const QString& side, const QString& lineName,
                           double price) override {
        // The callback is looked up at each question, so it may be set after the charts were made;
        // while it is unset the answer is no.
        return cycle_.confirmLineModify && cycle_.confirmLineModify(scripId, side, lineName, price);
    }
    void SaveScripDrawings() override {
        if (form_) form_->SaveScripDrawings();
    }

private:
    ChartCycle& cycle_;
    QPointer<FrmChart> form_;
};

}  // namespace

// The order of the members is part of the design: lines takes host, and interaction takes the
// selection inside lines and the address of the tick pause inside live. Members are built in this
// order and destroyed in reverse, so interaction goes before what it points to.
struct ChartCycle::Entry {
    Entry(FrmChart& form, ChartLiveServices& services, ChartCycle& cycle, const RobotSettings& settings,
          ChartInteractionHooks hooks)
        : menu(form.menu()),
          live(form.chartWindow(), services),
          host(cycle, form),
          lines(form.chartWindow(), settings, host),
          interaction(form, lines.selection, &settings, &live.ticks.TickPauseUntil, hooks) {}
    ContextMenuItems menu;
    ChartLiveWindow live;
    CycleLineHost host;
    OrderLines lines;
    ChartInteraction interaction;
};

ChartCycle::ChartCycle(ChartDesk& desk, ChartLiveServices& services, QObject* parent)
    : QObject(parent), desk_(&desk), services_(services) {
    desk.chartTimerCycle = [this](FrmChart& form) {
        if (ChartLiveWindow* live = liveOf(&form)) live->timTimer_Timer();
    };
    desk.liveWindowOf = [this](FrmChart& form) { return liveOf(&form); };
    desk.selectionOf = [this](FrmChart& form) -> ChartObjectSelection* {
        // Once liveOf() has answered non-null the form has an entry, so at() cannot throw.
        if (!liveOf(&form)) return nullptr;
        return &entries_.at(&form)->lines.selection;
    };
}

ChartCycle::~ChartCycle() {
    // The desk may be destroyed first. If it is still there, its callbacks must be cleared, as
    // they capture this object.
    if (desk_) {
        desk_->chartTimerCycle = nullptr;
        desk_->liveWindowOf = nullptr;
        desk_->selectionOf = nullptr;
    }
}

void ChartCycle::RebindToMaster(const SymbolRenumbering& renumbering) {
    for (auto& [form, entry] : entries_) entry->live.RebindToMaster(renumbering);
}

bool ChartCycle::KeepWindowForRunningTick(FrmChart& form) {
    // Looked up directly and not through liveOf(), which would build a live half for a chart that
    // is closing.
    const auto found = entries_.find(&form);
    if (found == entries_.end()) return false;
    ChartLiveWindow& live = found->second->live;
    // The stop is requested first; Busy() then tells whether a tick is still under way.
    live.StopForClose();
    return live.Busy();
}

ChartLiveWindow* ChartCycle::liveOf(FrmChart* form) {
    if (form == nullptr) return nullptr;
    const auto found = entries_.find(form);
    if (found != entries_.end()) return &found->second->live;

    // Nothing is stored in this case, so a later call tries again.
    if (services_.robotSettings == nullptr) return nullptr;
    ChartInteractionHooks interactionHooks{services_.appHalted, services_.setPanelText,
                                           [](FrmChart& f) { f.FillTemplateMenus(); }};
    auto entry = std::make_unique<Entry>(*form, services_, *this, *services_.robotSettings, interactionHooks);
    // A dropped line holds back the live ticks until the pause it set is over.
    entry->lines.bind();
    // Pointer, keys, drawings and selections.
    entry->interaction.bind();
    ZentorChartX::Events& events = form->chartWindow().StockChart.events();
    // Wraps the handler in place after both bind() calls, so it has to come after them and needs
    // one to be set. That handler runs first, and the pause copied afterwards is thus the one this
    // drop has just set. The raw pointer stays good because the Entry is on the heap and does not
    // move with its unique_ptr.
    events.ObjectReleased = [released = events.ObjectReleased, e = entry.get()](int kind, const QString& name,
                                                                                double record, double value) {
        released(kind, name, record, value);
        e->live.ticks.TickPauseUntil = e->lines.selection.LiveUpdatePauseUntil;
    };
    ChartLiveHooks& hooks = entry->live.hooks;
    hooks.menu = &entry->menu;
    QPointer<FrmChart> guarded(form);
    hooks.isActiveChart = [this, guarded] { return desk_ && guarded && desk_->ActiveChartForm() == guarded; };
    hooks.setChartVisible = [guarded](bool visible) {
        if (guarded && guarded->StockChart()) guarded->StockChart()->setVisible(visible);
    };
    hooks.hWnd = [guarded] { return guarded ? static_cast<std::int32_t>(guarded->hWnd()) : 0; };
    hooks.updateChartListMenu = [this, guarded] {
        if (!desk_ || !guarded || !desk_->shell().updateChartListMenu) return;
        desk_->shell().updateChartListMenu(QString::number(guarded->hWnd()), guarded->chartWindow().Caption,
                                           0);
    };
    // Forwards at call time, so the owner can set or change closedTickReturned after the chart has
    // its live half.
    hooks.closedTickReturned = [this] {
        if (closedTickReturned) closedTickReturned();
    };
    hooks.showOwnInterval = [this, guarded] {
        // Only the active chart may change the interval shown; an interval of 0 or less leaves the
        // display alone.
        if (!desk_ || !guarded || desk_->ActiveChartForm() != guarded || !desk_->shell().showChartInterval) return;
        const std::int32_t interval = guarded->chartWindow().requests.ChartPrvInterval;
        if (interval > 0) desk_->shell().showChartInterval(interval);
    };
    // The live half goes with its window.
    connect(form, &QObject::destroyed, this, [this, form] { entries_.erase(form); });
    // Taken before the move below, which leaves entry null. The result is valid until the form is
    // destroyed.
    ChartLiveWindow* live = &entry->live;
    entries_.emplace(form, std::move(entry));
    return live;
}

}  // namespace zentor
