#pragma once

// The program's loaded dockable windows, in the order they were loaded (the design's Forms
// collection). A window is made on its first reference through the factory registered under its
// name and put into a pane of the dock frame; a name without a factory is a window this program
// does not have yet, and every reference to it gives null.
//
// Chart windows all carry the name "FrmChart". The main chart window is the default instance,
// made on first reference like any window; its dock is named "FrmChart". Further chart windows
// get the docks "FrmChart_1", "FrmChart_2", ..., the lowest number free, so charts reopened in the
// same order get the same dock names and their saved places.

#include "shell/rules/WorkspaceStore.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace zentor {

class DockFrame;
class DockPane;

class ShellWindow {
public:
    const QString& Name() const { return name_; }
    const QString& caption() const { return caption_; }
    QWidget* widget() const { return widget_; }
    DockPane* pane() const { return pane_; }
    std::uint64_t handle() const { return handle_; }
    bool isDefaultInstance() const { return defaultInstance_; }

    // A chart window's symbol number, as decimal text, once its data has loaded.
    QString Tag;

    void Show();  // shown modeless (in its pane)
    void Hide();

private:
    friend class ShellWindows;
    QString name_;
    QString caption_;
    QPointer<QWidget> widget_;
    DockPane* pane_ = nullptr;
    std::uint64_t handle_ = 0;
    bool defaultInstance_ = false;
};

class ShellWindows final : public ChartWindowSet {
public:
    using Factory = std::function<QWidget*()>;
    // Runs once the window's pane exists: windows that follow their pane's shown and hidden
    // events connect to it here.
    using PaneHook = std::function<void(QWidget* widget, DockPane& pane)>;

    static QString ChartName() { return QStringLiteral("FrmChart"); }

    explicit ShellWindows(DockFrame& frame);
    ~ShellWindows() override;
    ShellWindows(const ShellWindows&) = delete;
    ShellWindows& operator=(const ShellWindows&) = delete;

    // Later windows register themselves here; the caption is the pane's title.
    void RegisterFactory(const QString& name, const QString& caption, Factory factory, PaneHook onPane = {});
    bool IsBuilt(const QString& name) const;

    // The loaded window of that name (the default instance of the chart windows), null when none.
    ShellWindow* Find(const QString& name) const;
    // The same, loading it through its factory when needed; null for a window not built.
    ShellWindow* Reference(const QString& name);
    // The main chart window (the default FrmChart instance), made on first reference.
    ShellWindow* MainChart() { return Reference(ChartName()); }
    // A further chart window, not the default instance; null when charts are not built.
    ShellWindow* NewChart();

    std::vector<ShellWindow*> Loaded() const;
    ShellWindow* FindByHandle(std::uint64_t handle) const;
    // Unloads the window: its pane and widget are deleted and it leaves the collection.
    void Close(ShellWindow* window);

    // What the chart module and the menu plug in.
    void setOpenChartWindow(std::function<void(std::int32_t symbol, std::int32_t interval, std::int32_t strategyId)> open) {
        openChart_ = std::move(open);
    }
    void setSymbolCount(std::function<std::int32_t()> count) { symbolCount_ = std::move(count); }
    void setChartEntriesRemover(std::function<void()> remove) { removeChartEntries_ = std::move(remove); }
    // The symbol a loaded chart window shows, as its window's Tag, with its interval and strategy;
    // without a reader the ShellWindow's own Tag answers.
    void setChartReader(std::function<Chart(std::uint64_t handle)> read) { chartReader_ = std::move(read); }
    // How a chart window is closed (CloseChart): the chart module's own close, which stops the
    // chart and frees its trade-manager entry before the window goes. Without it the window is
    // simply unloaded.
    void setChartCloser(std::function<void(std::uint64_t handle)> close) { chartCloser_ = std::move(close); }
    // Whether a chart's window, closed now, must stay (hidden, out of the collection) until what runs
    // on it has returned: its timer's tick may be inside a wait that let the close run.
    void setChartCloseWait(std::function<bool(QWidget* chart)> mustWait) { chartCloseWait_ = std::move(mustWait); }
    // Destroys the windows of the charts closed during a tick whose tick has returned.
    void DestroyClosedCharts();
    // The contracts of the master loaded now, and the event log, for the workspace store.
    void setContracts(std::function<HeldContract(std::int32_t symbol)> contractOf,
                      std::function<std::int32_t(const HeldContract&)> find,
                      std::function<void(const QString&)> logNotice) {
        contractOf_ = std::move(contractOf);
        findContract_ = std::move(find);
        logNotice_ = std::move(logNotice);
    }
    // What a workspace load's close and reopen of the charts tells the trade manager.
    void setChartReopenHooks(std::function<void()> begin,
                             std::function<void(const std::vector<std::int32_t>&)> end) {
        beginReopen_ = std::move(begin);
        endReopen_ = std::move(end);
    }

    // ChartWindowSet
    std::vector<Chart> LoadedCharts() const override;
    void CloseChart(std::uint64_t handle) override;
    using ChartWindowSet::OpenChart;
    void OpenChart(std::int32_t symbol, std::int32_t interval, std::int32_t strategyId) override;
    std::int32_t SymbolCount() const override;
    void RemoveChartEntries() override;
    HeldContract ContractOf(std::int32_t symbol) const override;
    std::int32_t FindContract(const HeldContract& contract) const override;
    void LogNotice(const QString& text) override;
    void BeginChartReopen() override;
    void EndChartReopen(const std::vector<std::int32_t>& reopened) override;

private:
    struct Registration {
        QString name;
        QString caption;
        Factory factory;
        PaneHook onPane;
    };
    const Registration* registration(const QString& name) const;
    ShellWindow* load(const Registration& reg, const QString& dockName, bool defaultInstance);

    DockFrame& frame_;
    std::vector<Registration> factories_;
    std::vector<std::unique_ptr<ShellWindow>> windows_;
    // Charts closed while their tick ran, destroyed when it has returned.
    std::vector<std::unique_ptr<ShellWindow>> closing_;
    std::function<bool(QWidget*)> chartCloseWait_;
    std::uint64_t nextHandle_ = 1;
    std::function<void(std::int32_t, std::int32_t, std::int32_t)> openChart_;
    std::function<std::int32_t()> symbolCount_;
    std::function<void()> removeChartEntries_;
    std::function<Chart(std::uint64_t)> chartReader_;
    std::function<void(std::uint64_t)> chartCloser_;
    std::function<HeldContract(std::int32_t)> contractOf_;
    std::function<std::int32_t(const HeldContract&)> findContract_;
    std::function<void(const QString&)> logNotice_;
    std::function<void()> beginReopen_;
    std::function<void(const std::vector<std::int32_t>&)> endReopen_;
};

}  // namespace zentor
