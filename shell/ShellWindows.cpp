/*
 * Keeps the loaded windows and their panes, from the factory that makes a widget to the
 * destruction of its pane. A reference first searches the loaded windows and only then loads one,
 * so a named window is made once, while further charts are loaded afresh under a free dock name. A
 * closed chart may have to wait in a second list, hidden, until its tick has returned. The chart
 * and workspace calls at the end go through plugged-in functions and fall back to a neutral answer
 * when one is not set.
 */
#include "shell/ShellWindows.h"

#include "shell/DockFrame.h"

#include <QDockWidget>
#include <QSet>
#include <algorithm>

namespace zentor {

void ShellWindow::Show() {
    if (pane_) pane_->PaneVisible(true);
}

void ShellWindow::Hide() {
    if (pane_) pane_->PaneVisible(false);
}

ShellWindows::ShellWindows(DockFrame& frame) : frame_(frame) {}

ShellWindows::~ShellWindows() = default;

void ShellWindows::RegisterFactory(const QString& name, const QString& caption, Factory factory,
                                   PaneHook onPane) {
    // Registering a name again replaces its earlier factory; windows already loaded from that one
    // stay.
    std::erase_if(factories_, [&](const Registration& r) { return r.name == name; });
    factories_.push_back({name, caption, std::move(factory), std::move(onPane)});
}

const ShellWindows::Registration* ShellWindows::registration(const QString& name) const {
    for (const Registration& r : factories_) {
        // A registration with an empty factory counts as none, so the window is reported as not
        // built.
        if (r.name == name && r.factory) return &r;
    }
    return nullptr;
}

bool ShellWindows::IsBuilt(const QString& name) const { return registration(name) != nullptr; }

ShellWindow* ShellWindows::Find(const QString& name) const {
    for (const auto& w : windows_) {
        // All charts share one name, so for that name only the default instance matches; a further
        // chart is reached by its handle.
        if (w->name_ == name && (name != ChartName() || w->defaultInstance_)) return w.get();
    }
    return nullptr;
}

// Returns null and leaves the collection unchanged when the factory gives no widget. Handles start
// at 1 and are never reused, so an old handle cannot come to mean a newer window.
ShellWindow* ShellWindows::load(const Registration& reg, const QString& dockName, bool defaultInstance) {
    QWidget* widget = reg.factory();
    if (!widget) return nullptr;
    auto window = std::make_unique<ShellWindow>();
    window->name_ = reg.name;
    window->caption_ = reg.caption;
    window->widget_ = widget;
    window->handle_ = nextHandle_++;
    window->defaultInstance_ = defaultInstance;
    window->pane_ = frame_.CreatePane(widget, dockName, reg.caption);
    // The hook runs before the window joins the collection, so Find does not give this window yet.
    if (reg.onPane && window->pane_) reg.onPane(widget, *window->pane_);
    windows_.push_back(std::move(window));
    return windows_.back().get();
}

ShellWindow* ShellWindows::Reference(const QString& name) {
    if (ShellWindow* w = Find(name)) return w;
    const Registration* reg = registration(name);
    return reg ? load(*reg, name, true) : nullptr;
}

ShellWindow* ShellWindows::NewChart() {
    const Registration* reg = registration(ChartName());
    if (!reg) return nullptr;
    QSet<QString> taken;
    // Charts waiting in closing_ still own their docks, so their names count as taken too. With
    // FrmChart_1 and FrmChart_3 in use, n stops at 2 and the new dock is FrmChart_2.
    for (const auto* list : {&windows_, &closing_})
        for (const auto& w : *list)
            if (w->pane_ && w->pane_->dock()) taken.insert(w->pane_->dock()->objectName());
    int n = 1;
    while (taken.contains(ChartName() + u'_' + QString::number(n))) ++n;
    return load(*reg, ChartName() + u'_' + QString::number(n), false);
}

std::vector<ShellWindow*> ShellWindows::Loaded() const {
    std::vector<ShellWindow*> out;
    out.reserve(windows_.size());
    for (const auto& w : windows_) out.push_back(w.get());
    return out;
}

ShellWindow* ShellWindows::FindByHandle(std::uint64_t handle) const {
    for (const auto& w : windows_) {
        if (w->handle_ == handle) return w.get();
    }
    return nullptr;
}

// A null or unknown pointer does nothing. The window leaves the collection before its pane is
// destroyed, so lookups made meanwhile no longer find it. Unless the chart has to wait, the
// ShellWindow is freed on return and the caller's pointer is dead.
void ShellWindows::Close(ShellWindow* window) {
    const auto it =
        std::find_if(windows_.begin(), windows_.end(), [window](const auto& w) { return w.get() == window; });
    if (it == windows_.end()) return;
    std::unique_ptr<ShellWindow> gone = std::move(*it);
    windows_.erase(it);
    if (gone->name_ == ChartName() && chartCloseWait_ && chartCloseWait_(gone->widget_)) {
        if (gone->pane_) gone->pane_->PaneVisible(false);
        closing_.push_back(std::move(gone));
        return;
    }
    frame_.DestroyPane(gone->pane_);
}

void ShellWindows::DestroyClosedCharts() {
    std::vector<std::unique_ptr<ShellWindow>> waiting;
    std::vector<std::unique_ptr<ShellWindow>> done;
    for (auto& w : closing_) (chartCloseWait_ && chartCloseWait_(w->widget_) ? waiting : done).push_back(std::move(w));
    // closing_ is replaced before any pane is destroyed, so a chart that joins it during the
    // destruction is kept for the next call.
    closing_ = std::move(waiting);
    for (const auto& w : done) frame_.DestroyPane(w->pane_);
}

std::vector<ChartWindowSet::Chart> ShellWindows::LoadedCharts() const {
    std::vector<Chart> charts;
    for (const auto& w : windows_) {
        if (w->name_ != ChartName()) continue;
        Chart chart = chartReader_ ? chartReader_(w->handle_) : Chart{0, w->Tag};
        // The window's own handle overrides whatever the reader filled in, so CloseChart can find
        // the window by it.
        chart.handle = w->handle_;
        charts.push_back(chart);
    }
    return charts;
}

// The handle is looked up again after the closer has run, since the closer may have unloaded the
// window and left the first pointer dangling; Close then gets null and does nothing.
void ShellWindows::CloseChart(std::uint64_t handle) {
    ShellWindow* window = FindByHandle(handle);
    if (window && chartCloser_ && window->name_ == ChartName()) chartCloser_(handle);
    // Whatever the chart's own close left, the window goes.
    Close(FindByHandle(handle));
}

void ShellWindows::OpenChart(std::int32_t symbol, std::int32_t interval, std::int32_t strategyId) {
    if (openChart_) openChart_(symbol, interval, strategyId);
}

std::int32_t ShellWindows::SymbolCount() const { return symbolCount_ ? symbolCount_() : 0; }

void ShellWindows::RemoveChartEntries() {
    if (removeChartEntries_) removeChartEntries_();
}

HeldContract ShellWindows::ContractOf(std::int32_t symbol) const {
    return contractOf_ ? contractOf_(symbol) : HeldContract{};
}

std::int32_t ShellWindows::FindContract(const HeldContract& contract) const {
    return findContract_ ? findContract_(contract) : 0;
}

void ShellWindows::LogNotice(const QString& text) {
    if (logNotice_) logNotice_(text);
}

void ShellWindows::BeginChartReopen() {
    if (beginReopen_) beginReopen_();
}

void ShellWindows::EndChartReopen(const std::vector<std::int32_t>& reopened) {
    if (endReopen_) endReopen_(reopened);
}

}  // namespace zentor
