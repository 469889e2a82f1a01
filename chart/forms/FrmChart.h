#pragma once

// The chart window: one chart per window, sitting in a pane of the main window's dock frame. It
// holds the headless chart window (`chartWindow()`: the chart control model `StockChart`, the
// public members by family, the bar array and the chart build) and the view that paints the model
// (the control named "StockChart" inside the frame "FraChart"), the price box, the "Please wait"
// banner, the 500 ms timer `timTimer` and the context menu `mnuGetMenu`.
//
// The window's events are its public Form_* and FDPane1_* procedures; Qt's events call them:
// Activate and Deactivate when the keyboard focus enters or leaves the window, the pane's events
// when the main window's pane says so (the pane is found at the window's first show), Unload when
// the window is deleted (or earlier, through Form_Unload).

#include "chart/forms/ChartContextMenu.h"
#include "chart/forms/ChartMenuCommands.h"

#include <QFont>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>

class QFrame;
class QLineEdit;
class QMenu;
class QTimer;

namespace zentor {

class ChartDesk;
class ChartPane;
class ChartView;
class ChartWindow;
class PaletteCommon;
struct ChartWindowServices;

// The robot mark of the price box, shown while the robot trades the chart's entry: a gear, which
// the fonts of Linux desktops carry (DejaVu Sans, Noto Sans Symbols, FreeSans), in the desktop's
// own sans-serif font at 18 points, so that no symbol font of another system is needed.
inline constexpr char32_t kRobotMarkGlyph = U'\u2699';
QFont RobotMarkFont();

class FrmChart final : public QWidget {
    Q_OBJECT
public:
    // The window's design size (7740 x 6900 twips) and the banner's and price box's, in pixels.
    static constexpr int kTwipsPerPixel = 15;
    static constexpr int kDesignWidth = 7740 / kTwipsPerPixel;
    static constexpr int kDesignHeight = 6900 / kTwipsPerPixel;

    // Made by ChartDesk::CreateForm; Form load runs at the end of the construction.
    FrmChart(ChartDesk& desk, const ChartWindowServices& services, QWidget* parent = nullptr);
    // Unloads first when nothing unloaded the window before.
    ~FrmChart() override;
    FrmChart(const FrmChart&) = delete;
    FrmChart& operator=(const FrmChart&) = delete;

    ChartWindow& chartWindow() { return *chart_; }
    const ChartWindow& chartWindow() const { return *chart_; }
    // The custom colours the program's colour pickers share, for a dialog owned by `window` when it
    // is a chart window; empty otherwise (the dialog's pickers then keep their own).
    static std::shared_ptr<PaletteCommon> colourPalettesOf(QWidget* window);

    // Controls.
    QFrame* FraChart() const { return fraChart_; }
    ChartView* StockChart() const { return view_; }
    QWidget* picPriceBox() const { return priceBox_; }
    QWidget* picLoadingProcess() const { return loadingBanner_; }
    QTimer* timTimer() const { return timer_; }
    QLineEdit* txApidata() const { return txApidata_; }
    QLineEdit* txtText() const { return txtText_; }
    ChartContextMenu& menu() { return menu_; }
    QMenu* mnuGetMenu() const { return menu_.mnuGetMenu(); }

    // The window's handle in the main window's collection; 0 before it sits in a pane.
    std::uint64_t hWnd() const;
    // Its docking pane; null before it sits in one.
    ChartPane* FDPane1();

    // ---- Window events
    void Form_Resize();
    // Releases the chart's Window-menu entry and trade-manager entry when it showed a scrip; runs
    // once (later calls do nothing).
    void Form_Unload();
    bool unloaded() const { return unloaded_; }
    void Form_Activate();
    void Form_Deactivate();
    void FDPane1_OnHidden();
    void FDPane1_OnShown();

    // ---- Menu commands built here
    void mnuFullScreen_Click();
    // The chart fills the screen ("&Full Screen" chosen, "&Normal Screen" offered).
    bool InFullScreen() const;
    // The other commands of the context menu (ChartMenuCommands), and the three that other events
    // of the window call: the template lists as the menu opens, the scrip's drawings after a
    // drawing changed, and the Delete key.
    ChartMenuCommands& commands() { return *commands_; }
    void FillTemplateMenus();
    bool SaveScripDrawings();
    void mnuDelete_Click();
    // "&Close Chart", also the pane's close box: asks, then closes through CloseChartWindow.
    void mnuCloseChart_Click();

    // The Developer menu's trend-line tool on this chart (chart/window/TrendLineTool.h): the
    // analysis run's input box and Dynamic Trading run come from the desk's shell.
    void DrawTrendLines(std::int32_t pScripID, std::int16_t IndxTyp);

    // The main chart window once a second chart window opened: its chart control and frame lose
    // 460 and 320 twips of the window's height.
    void ShrinkForSecondChart();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class ChartDesk;
    void Form_Load();
    void AttachMenuIcons();
    void attachPane();
    void focusMoved(QWidget* old, QWidget* now);
    void refreshCaption();
    void applyBackColour();
    void setFullScreenChecked(bool checked);
    // The chart's window active and the keys in the chart, after full screen moved it.
    void keepTheKeys();

    QPointer<ChartDesk> desk_;
    std::unique_ptr<ChartWindow> chart_;
    QFrame* fraChart_ = nullptr;
    ChartView* view_ = nullptr;
    QWidget* priceBox_ = nullptr;
    QWidget* loadingBanner_ = nullptr;
    QTimer* timer_ = nullptr;
    QLineEdit* txApidata_ = nullptr;
    QLineEdit* txtText_ = nullptr;
    ChartContextMenu menu_;
    std::unique_ptr<ChartMenuCommands> commands_;
    QPointer<ChartPane> pane_;
    bool unloaded_ = false;
    // Known once the window sits in its pane; kept for the unload, when the main window's
    // collection may already have let the window go.
    mutable std::uint64_t handle_ = 0;
};

}  // namespace zentor
