#pragma once

// The owner of the program's chart windows: it makes them (the "FrmChart" factory of the main
// window's window collection), keeps them in load order, holds the active chart (ActiveChartForm,
// ActiveChartControl, ActiveChartHwnd, ShownChartHwnd) and answers the trade manager's questions
// about the open charts (its ChartWindows port). The main window owns one desk and plugs in what
// the chart windows need of it through `ChartShell`; a hook left empty makes its step a no-op.
//
// Window handles are the main window's (its window collection numbers the loaded windows); the
// trade manager's port carries them as 32-bit numbers.

#include "chart/forms/ChartFileDialog.h"
#include "chart/window/ChartWindow.h"
#include "chart/window/PriceLines.h"
#include "trademanager/TradeManagerPorts.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QPrinter;
class QWidget;

namespace zentor {

class ChartLiveWindow;
class ChartPane;
class FrmChart;
class PaletteCommon;
class SymbolRenumbering;
struct ChartObjectSelection;
class ZentorChartX;

// What the chart windows and their commands need of the main window.
struct ChartShell {
    // The main chart window (the default "FrmChart" instance, loaded through the factory when it
    // is not loaded) and a further chart window (loaded through the factory); null on failure.
    std::function<QWidget*()> mainChart;
    std::function<QWidget*()> newChart;
    // The pane and the window handle of a loaded window; null or 0 when it has none (yet).
    std::function<ChartPane*(QWidget* window)> paneOf;
    std::function<std::uint64_t(QWidget* window)> handleOf;
    // Unloads the loaded window with that handle: its pane and the window are deleted.
    std::function<void(std::uint64_t handle)> closeWindow;

    // The Window menu's chart list (mnuChartList): the entries from 1 on as (Tag, caption); a new
    // entry after the highest one, returning its index; Main.UpdateChartListMenu (mode 0 sets the
    // caption, 1 removes the entry and hides mnuFileSep when none is left); mnuFileSep's visibility.
    std::function<std::vector<std::pair<QString, QString>>()> chartEntries;
    std::function<int(const QString& handleText, const QString& caption, bool enabled)> addChartEntry;
    std::function<void(const QString& handleText, const QString& caption, std::int32_t mode)>
        updateChartListMenu;
    std::function<void(bool visible)> setFileSepVisible;
    // The check mark of the main window's View item "&Chart" (mnuChart).
    std::function<void(bool checked)> setChartMenuChecked;

    std::function<bool()> layoutApplied;                                        // LayoutApplied
    std::function<bool()> appHalted;                                            // AppHalted
    std::function<std::int32_t()> mainWindowWidth;                              // pixels
    std::function<void(std::int32_t panel, const QString& text)> setPanelText;  // MdlStatusbar
    std::function<std::uint32_t()> othersTextColour;  // [ALERT COLORS] "Others Text"
    // MdlRobotManager.AttachChartsToTradeManager.
    std::function<void()> attachChartsToTradeManager;
    // FrmToolbarPeriod.Change_MixedState.
    std::function<void()> changeMixedState;
    // FrmToolbarPeriod.ShowChartInterval: the period toolbar shows the interval of the chart made
    // active. Empty while the program has no period toolbar.
    std::function<void(std::int32_t minutes)> showChartInterval;
    // The chart toolbar's chart-type button: its Tag as a number, and SetChartTypeButton. Empty
    // while the program has no chart toolbar.
    std::function<std::int32_t()> chartTypeButtonTag;
    std::function<void(std::int32_t chartType)> setChartTypeButton;
    // The picture of a key of MDIMain.ImageListMenu; throws (or gives a null icon) for a key the
    // list does not hold.
    std::function<QIcon(const QString& key)> menuPicture;
    // The last-price colour of the chart options (the "Please wait" banner's text colour).
    std::function<std::uint32_t()> lastPriceColour;
    // The custom colours the program's colour pickers share (the grid-line dialog's pickers).
    std::shared_ptr<PaletteCommon> colourPalettes;
    // The look of the trade manager's lines on a chart from the trading settings; whether the
    // last-price line shows is the desk's own (ChartDesk::ChartOptionsApplied). Without it the chart
    // build draws none of the lines.
    std::function<TradeLineLook()> tradeLineLook;
    // A message box with the critical icon.
    std::function<void(const QString& text, const QString& title)> criticalMessage;
    // A message box with the information icon.
    std::function<void(const QString& text, const QString& title)> informationMessage;
    // FrmCustomStrategy.Form_Types: a page of the strategy parameters dialog; empty while the
    // program has no such dialog.
    std::function<void(const QString& page, std::int32_t mode)> openStrategyParameters;

    // ---- The context menu's commands and the chart files (an empty hook greys the items that
    // need it: their windows are not part of the program yet)
    // A question with Yes and No (text, title, icon: 2 information, 4 question); true for Yes.
    std::function<bool(const QString& text, const QString& title, std::int32_t icon)> askYesNo;
    // The main window's common file dialog; nothing when the trader cancelled.
    std::function<std::optional<FileDialogAnswer>(const FileDialogRequest& request)> fileDialog;
    // Sets up the printer for a chart print-out (the print dialog); false when cancelled.
    std::function<bool(QPrinter& printer)> choosePrinter;
    // The product name the printed notice carries.
    std::function<QString()> productName;
    // FrmOrderEntry.RequestOrder(symbol, side, "FrmChart", 0, "", 0): the manual order bar.
    std::function<void(std::int32_t symbol, const QString& side)> requestOrder;
    // MdlGroup.AddScripToFavorites.
    std::function<void(std::int32_t symbol)> addScripToFavorites;
    // FrmMarketDepth.LoadMarketDepth.
    std::function<void(double symbol)> loadMarketDepth;
    // FrmSettingsChart: shows the chart options dialog on its "&Charts" tab (not blocking the main
    // window, owned by it). The grid-line dialog needs no hook: FrmGridNotes::ShowFor.
    std::function<void()> showChartOptions;
    // Shows the indicator picker FrmIndicators (modeless, owned by the main window).
    std::function<void()> showFrmIndicators;
    // FrmToolbarPeriod.ChartInterval := minutes (the interval the period toolbar holds).
    std::function<void(std::int32_t minutes)> setPeriodChartInterval;

    // ---- The Developer menu's trend-line tool
    // An input box (prompt, title, proposed answer); nothing when cancelled.
    std::function<std::optional<QString>(const QString& prompt, const QString& title, const QString& proposed)>
        inputBox;
    // Dynamic Trading over the whole chart of the window in its analysis mode at the record.
    std::function<void(FrmChart& form, std::int32_t record)> runDynamicAnalysis;
};

class ChartDesk final : public QObject, public ChartWindows {
    Q_OBJECT
public:
    static QString FormName() { return QStringLiteral("FrmChart"); }

    // `services` is handed to every chart window made here.
    ChartDesk(const ChartWindowServices& services, ChartShell shell, QObject* parent = nullptr);
    ~ChartDesk() override;
    ChartDesk(const ChartDesk&) = delete;
    ChartDesk& operator=(const ChartDesk&) = delete;

    ChartShell& shell() { return shell_; }
    const ChartWindowServices& services() const { return services_; }
    // The robot manager is made with the desk as its chart port, so it joins after the desk; chart
    // windows made from then on free their trade-manager entries through it.
    void setRobotManager(MdlRobotManager* manager) { services_.robotManager = manager; }

    // Steps of the chart build that other modules supply; copied into each new chart window
    // (the form itself fills the three repaint hooks). The desk starts them with the chart
    // settings, the indicator colours, the day lines and (with `tradeLineLook`) the trade lines.
    ChartWindowHooks windowHooks;
    // One tick of a chart window's 500 ms timer (timTimer); nothing runs while it is empty.
    std::function<void(FrmChart&)> chartTimerCycle;
    // The live half of a chart window (its strategy runs) and the window's current selection, which
    // the chart cycle keeps; null while there is none.
    std::function<ChartLiveWindow*(FrmChart&)> liveWindowOf;
    std::function<ChartObjectSelection*(FrmChart&)> selectionOf;

    // The "FrmChart" factory: a new chart window, loaded (Form load has run: it is the active
    // chart). Null when it cannot be made.
    QWidget* CreateForm();

    // The loaded chart windows in load order, and the one with a handle (null when none).
    std::vector<FrmChart*> Forms() const;
    FrmChart* FormByHandle(std::uint64_t handle) const;

    // The chart options ("Charts.ini") were applied: reads the last-price line's switch ("LTP
    // Line") once, for every chart's trade lines from now on. The desk reads it when it is made;
    // the trade lines, redrawn on every tick, never read the file.
    void ChartOptionsApplied();

    // A new symbol master numbered the symbols afresh: every chart is bound again to its own
    // instrument (the scrip it shows, the one asked for, and their copies). A chart whose symbol the
    // master dropped keeps what it shows, takes no ticks until the master has the symbol again, and
    // is named in the event log.
    void RebindToMaster(const SymbolRenumbering& renumbering);
    bool LTPLineOn() const { return ltpLineOn_; }

    // ---- The active chart
    FrmChart* ActiveChartForm() const { return activeForm_; }
    // The chart control of the active chart window.
    ZentorChartX* ActiveChartControl() const;
    std::uint64_t ActiveChartHwnd() const { return activeChartHwnd_; }
    // The chart window the trader last activated or whose pane was last shown.
    std::uint64_t ShownChartHwnd = 0;

    // Main.SetActiveChart: makes the chart window with that handle the active chart.
    void SetActiveChart(std::uint64_t hWnd);
    // ActiveChartForm and ActiveChartControl := the window (Form load, OpenChartWindow); the
    // handle stays for SetActiveChart to follow.
    void MakeActive(FrmChart* form);
    // The chart step of the main window's 1 s status timer: SetActiveChart with ShownChartHwnd
    // when it is not the active chart (nothing while AppHalted).
    void AppStatusStep();

    // ---- ChartWindows (the trade manager's view of the open charts)
    std::vector<ChartWindowInfo> OpenCharts() override;
    void SetChartTag(std::int32_t hwnd, const QString& tag) override;
    void SetTradeManagerID(std::int32_t hwnd, std::int32_t tradeManagerId) override;
    void PreparePriceBox(std::int32_t hwnd) override;
    bool ShowChartPane(std::int32_t hwnd) override;
    QString StockTrend(std::int32_t hwnd) override;
    void ProcessEvents() override;

private:
    friend class FrmChart;
    void formGone(FrmChart* form);
    bool appHalted() const;
    bool activeIs(std::uint64_t hWnd) const;

    ChartWindowServices services_;
    ChartShell shell_;
    std::vector<QPointer<FrmChart>> forms_;
    QPointer<FrmChart> activeForm_;
    std::uint64_t activeChartHwnd_ = 0;
    bool ltpLineOn_ = true;
};

namespace Main {
// Every blank of the text replaced by "+".
QString SpaceToPlus(const QString& text);
}  // namespace Main

}  // namespace zentor
