#pragma once

// The workspace layouts kept in the per-user registry: under
// "SOFTWARE\<ProductName>\Workspace Layouts\<name>" each layout holds "_CHART" (the number n of
// stored chart windows) and "1" .. "n" (their symbol numbers, as decimal text), with each chart's
// bar interval and strategy number beside its symbol ("1_INTERVAL", "1_STRATEGY", ...; a chart
// stored without them reopens in the program's default interval and strategy), and the contract the
// number named when it was stored ("1_EXCHANGE", "1_TOKEN", "1_SYMBOL": exchange, token, trading
// symbol), beside the dock states that the dock frame writes into the same key. Deleting the key
// removes both.
//
// A symbol number names a contract only in the master it was taken from; the next master may give it
// to another contract. A chart stored with its contract reopens that contract under its number in
// the master loaded now, and not at all (said in the event log) when that master no longer has it. A
// chart stored with its number alone (a layout written before contracts were kept) reopens by it.
//
// The store sees the open chart windows only through ChartWindowSet, so it runs without widgets.
// Its procedures never fail to the caller: a statement that fails is skipped.

#include "base/HeldContract.h"
#include "platform/RegistryStore.h"

#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <vector>

namespace zentor {

class ClsRegistry;
struct ShellState;

// What the workspace store needs of the loaded chart windows.
class ChartWindowSet {
public:
    struct Chart {
        std::uint64_t handle = 0;  // identifies the window while it is loaded
        QString Tag;               // the symbol number as decimal text once its data has loaded
        std::int32_t Interval = 0;    // its bar interval in minutes (0: not known)
        std::int32_t StrategyId = 0;  // its strategy number (0: not known)
    };
    virtual ~ChartWindowSet() = default;
    // The loaded chart windows in the order they were loaded.
    virtual std::vector<Chart> LoadedCharts() const = 0;
    virtual void CloseChart(std::uint64_t handle) = 0;
    // Opens a chart window for the symbol (the chart module's OpenChartWindow, not hidden), to be
    // built in `interval` minutes and run strategy `strategyId` where those are above 0, else in the
    // program's defaults.
    virtual void OpenChart(std::int32_t symbol, std::int32_t interval, std::int32_t strategyId) = 0;
    void OpenChart(std::int32_t symbol) { OpenChart(symbol, 0, 0); }
    // The number of symbols in the symbol master; valid symbol numbers are 1 .. SymbolCount.
    virtual std::int32_t SymbolCount() const = 0;
    // Removes every chart entry of the Window menu's chart list (its template item stays).
    virtual void RemoveChartEntries() = 0;
    // The contract symbol number n names in the master loaded now (blank when none), and the number
    // of a contract there (0 when that master does not have it).
    virtual HeldContract ContractOf(std::int32_t symbol) const { (void)symbol; return {}; }
    virtual std::int32_t FindContract(const HeldContract& contract) const { (void)contract; return 0; }
    // A line in the program's event log.
    virtual void LogNotice(const QString& text) { (void)text; }
    // Around the close and reopen of a layout's charts: what the closed charts traded through
    // waits for the reopened charts of the same symbols (`reopened`) instead of going with them.
    virtual void BeginChartReopen() {}
    virtual void EndChartReopen(const std::vector<std::int32_t>& reopened) { (void)reopened; }
};

class WorkspaceStore {
public:
    // Modes of SaveRestoreWorkspaceLayout.
    static constexpr std::int32_t kReopen = 0;
    static constexpr std::int32_t kStore = 1;
    static constexpr std::int32_t kReopenAfterCloseAll = 2;

    // What loading a named layout needs of the main window.
    struct LayoutHooks {
        std::function<void()> ClearLayout;
        std::function<bool(const QString& statesName)> LoadStates;
        std::function<void()> GeneralLayout;  // with the main window's LayoutApplied
    };

    WorkspaceStore(RegistryStore& registry, const ShellState& shell, ChartWindowSet& charts);

    // "SOFTWARE\<ProductName>\Workspace Layouts" and that key + "\" + name.
    QString LayoutsKey() const;
    QString KeyPath(const QString& name) const;
    // The name the dock frame keeps a layout's dock states under: "<ProductName>\Workspace
    // Layouts\<name>" (the frame prefixes "Software\"), i.e. the layout's own key.
    QString StatesName(const QString& name) const;

    // Mode 0 reopens the stored charts, 1 stores the open chart windows, 2 reopens the stored
    // charts after closing every chart window (also when none is stored); any other mode does
    // nothing. Reopening skips a stored symbol outside 1 .. SymbolCount.
    void SaveRestoreWorkspaceLayout(const QString& name, std::int32_t mode);

    // Mode 1 with its result: false when a value could not be written.
    bool StoreCharts(const QString& name);

    // The shutdown's store of the default workspace: writes the new chart list first, then
    // removes what is not part of it (the dock states and surplus numbered values), so an
    // interruption at any point leaves a usable default layout. False when a write failed.
    bool ReplaceDefaultWorkspace();

    // Deletes the layout's key with everything under it; true when the key is gone afterwards.
    bool DeleteWorkspace(const QString& name);

    // Closes every chart window, recording the symbols of those that have one.
    void UnloadAllCharts();

    // The four steps of loading a named layout: clear, dock states, General layout, charts.
    void LoadWorkspace(const QString& name, const LayoutHooks& hooks);

    // Symbols of the chart windows closed by the last close-all; element 0 is a placeholder that
    // is always present and never read.
    const std::vector<std::int32_t>& ClosedChartScripIds() const { return closedChartScripIds_; }
    void ClearClosedChartScripIds() { closedChartScripIds_.assign(1, 0); }

    // A stored number: trimmed, its leading decimal number (0 when there is none), rounded half to
    // even to a whole 32-bit number; 0 when it does not fit.
    static std::int32_t ReadNumber(const QVariant& value);
    // The symbol of a chart window: its Tag read as a number, when that is greater than 0.
    static std::int32_t ChartSymbol(const QString& tag);

private:
    std::int32_t readValue(const QString& name, const QString& valueName) const;
    QString readText(const QString& name, const QString& valueName) const;
    // The symbol stored as chart k, found again by its contract where one was stored with it; 0
    // when there is nothing to open.
    std::int32_t storedSymbol(const QString& name, std::int32_t k);
    void reopen(const QString& name, bool closeAlways);
    bool writeString(const QString& keyPath, const QString& valueName, const QString& text);

    RegistryStore& registry_;
    const ShellState& shell_;
    ChartWindowSet& charts_;
    std::vector<std::int32_t> closedChartScripIds_{0};
};

}  // namespace zentor
