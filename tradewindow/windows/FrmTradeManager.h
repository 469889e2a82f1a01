#pragma once

// The trade manager window ("Trade Manager"): one grid, `FlxOrders`, shared by five views (Stock
// Manager, order configuration, Order Book, Net Positions, P/L Reports), the main tab strip
// `tbsTradeManager` across the top, the narrow sub-tab strip `tbsConfiguration` at the left edge,
// the refresh timer `timTimer_RoboTrade` (1000 ms) and four context menus.
//
// The window holds widgets and the frame of the views: which view a tab shows, the layout check of
// the refresh step, the resize and the column widths. What each view writes into the grid lives in
// tradewindow/views (TradeView*.h, GridLayouts.h), headless. Everything of the main window (wheel
// hook, menu pictures, the menu check of its pane, the halt flag) comes in through
// FrmTradeManagerServices, so the shell links this window and not the other way round.
//
// Other parts of the window attach to it after construction:
//   - the order configuration view's loader (hooks().loadOrderConfiguration), which the "Advance"
//     sub-tab of the Stock Manager runs and the refresh step reloads every second;
//   - the grid's mouse actions and the context menus' commands: the grid's own signals
//     (FlxOrders()), the menu items by name (menuItem()), gridKeyDown() for the F-keys and menu
//     shortcuts, and cellButtonClicked() for the "..." button columns;
//   - the in-cell editor: hooks().cellButtonClicked runs for the edit button ("...") of a cell whose
//     column carries it (columnHasEditButton); the grid shows no button of its own, so a double
//     click or F2 on such a cell is the button's click, after FlxOrders().beforeEdit has had its say
//     (a cancel refuses it). The grid never edits text in place. cellGlobalRect() places a panel.
//     A button whose window is not built yet (hooks().cellButtonWaiting) is greyed instead.
//   - a view's rows written through viewGrid() (the same face the window's own views write to).

#include "trademanager/TradeViewPort.h"
#include "tradewindow/views/TradeViewGrid.h"

#include <QPixmap>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QIcon;
class QKeyEvent;
class QMenu;
class QTabBar;
class QTableView;
class QTimer;

namespace zentor {

class OrderPipeline;
struct TradeManagerServices;
namespace grid {
class FlexGrid;
class FlexGridModel;
}  // namespace grid

struct FrmTradeManagerServices {
    const TradeManagerServices& tm;   // the entries, settings, quotes, tax table, error log
    OrderPipeline& orders;            // OrderRequests, NetPositions, PLReports
    std::function<bool()> appHalted;  // AppHalted: no refresh while the windows unload
    // MdlWheelHook.WheelHook / WheelUnHook; empty: no wheel routing.
    std::function<void(QWidget* window, QTableView* grid)> wheelHook;
    std::function<void()> wheelUnHook;
    // The picture of a key of MDIMain.ImageListMenu; empty or a null icon: no picture.
    std::function<QIcon(const QString& key)> menuPicture;
    // The check mark of MDIMain.mnuTradeManager (the pane shown or hidden).
    std::function<void(bool checked)> setMenuChecked;
    // Lets pending window events run (the end of the column-width step); empty: nothing.
    std::function<void()> doEvents;
};

// What other parts of the window plug in. Every member may stay empty.
struct FrmTradeManagerHooks {
    // FrmTradeManager.Load_OrderConfiguration: fills the grid (in the configuration layout).
    std::function<void()> loadOrderConfiguration;
    // Key down on the grid; true when the key was handled (the grid then ignores it).
    std::function<bool(QKeyEvent& event)> gridKeyDown;
    // The edit button of a cell was clicked (FrmTradeManager.OpenCellEditor).
    std::function<void(int row, int col)> cellButtonClicked;
    // True when the edit button of the column's cells opens a window that is not built yet: the
    // button is greyed (the cells' text is drawn greyed) and a click on it does nothing.
    std::function<bool(int col)> cellButtonWaiting;
};

class FrmTradeManager final : public QWidget, public TradeViewPort {
    Q_OBJECT
public:
    static QString WindowName() { return QStringLiteral("FrmTradeManager"); }

    // Main tab keys and sub-tab keys.
    static QString KeyStockManager() { return QStringLiteral("StockManager"); }
    static QString KeyOrderBook() { return QStringLiteral("OrderBook"); }
    static QString KeyNetPositions() { return QStringLiteral("NetPositions"); }
    static QString KeyPLReports() { return QStringLiteral("PLReports"); }
    static QString KeyBasic() { return QStringLiteral("Basic"); }
    static QString KeyAdvance() { return QStringLiteral("Advance"); }

    // The window's load (Form_Initialize + Form_Load): the Stock Manager layout, the menus and
    // their icons, the trade manager's table emptied, the one-click features on, the timer running.
    // Create it before any chart attaches an entry: the load empties TradeManagerEntries.
    explicit FrmTradeManager(FrmTradeManagerServices services, QWidget* parent = nullptr);
    ~FrmTradeManager() override;

    // True once the window has loaded: the one-click columns and menu items are present.
    bool OneClickFeatures = false;

    FrmTradeManagerHooks& hooks() { return hooks_; }

    // ---- TradeViewPort (the robot timer and the robot manager)
    QString SelectedTradeManagerTab() override;
    void Load_OrderBooks(std::int32_t iOrderStatus) override;  // 1 completed, 2 rejected, 0 as last
    void Load_NetPositions(std::int32_t iOrderNetPositionType) override;  // 1 intraday, 2 holding
    void Load_PLReports() override;
    void RefreshOnTimer() override { timTimer_RoboTrade_Timer(); }

    // ---- Public operations
    void timTimer_RoboTrade_Timer();  // one refresh step of the visible view
    void tbsTradeManager_Click();     // applies the selected main tab: sub-tab 1, layout and load
    void Load_StockManager();
    void Load_OrderConfiguration();  // runs hooks().loadOrderConfiguration
    void RefreshNetPositionRows();   // the per-second update of the Net Positions rows

    // The layout procedures of the five views (clear the grid, header row only).
    void Design_FlxStockManager();
    void Design_FlxTradeConfiguration();
    void Design_FlxOrderBook();
    void Design_FlxNetPositions();
    void Design_FlxPLRepoet();

    // The key of the selected sub-tab ("Basic" or "Advance").
    QString SelectedConfigurationTab() const;
    // Selecting a tab in code switches the view as a click does (an unknown key changes nothing).
    void selectMainTab(const QString& key);
    void selectSubTab(const QString& key);

    // The docking pane's events (the main window's pane calls them).
    void FDPane1_OnShown();
    void FDPane1_OnHidden();

    // ---- Controls, for the other parts of the window, the main window and tests
    grid::FlexGrid& FlxOrders() { return *grid_; }
    grid::FlexGridModel& gridModel();
    QTabBar& tbsTradeManager() { return *mainTabs_; }
    QTabBar& tbsConfiguration() { return *subTabs_; }
    QTimer& timTimer_RoboTrade() { return *timer_; }
    // The context menus of the Stock Manager, Order Book, Net Positions and P/L Reports views.
    QMenu* mnuTradeManager() const { return menus_[0]; }
    QMenu* mnuOrderBook() const { return menus_[1]; }
    QMenu* mnuNetPostion() const { return menus_[2]; }
    QMenu* mnuPLReports() const { return menus_[3]; }
    // A menu item by its name ("mnuBuyOrder", "mnuSquareOffAll", "mnubar2", ...); null if none.
    QAction* menuItem(const QString& name) const;
    // The hidden cell pictures.
    const QPixmap& imgButtonBuy() const { return pictures_[0]; }
    const QPixmap& imgButtonSell() const { return pictures_[1]; }
    const QPixmap& imgButtonActive() const { return pictures_[2]; }
    const QPixmap& imgButtonInActive() const { return pictures_[3]; }
    const QPixmap& imgStart() const { return pictures_[4]; }
    const QPixmap& imgStop() const { return pictures_[5]; }
    const QPixmap& imgStartAct() const { return pictures_[6]; }
    const QPixmap& imgStopAct() const { return pictures_[7]; }
    // The grid as the views write it, whether a column's cells carry the edit button, and whether
    // that button works (false when it is greyed, see hooks().cellButtonWaiting).
    views::TradeViewGrid& viewGrid();
    bool columnHasEditButton(int col) const;
    bool columnButtonEnabled(int col) const;
    // A cell's rectangle in global coordinates (for a panel shown under the cell); empty when the
    // cell is out of sight.
    QRect cellGlobalRect(int row, int col) const;

    const FrmTradeManagerServices& services() const { return services_; }

    // In its pane, never lower than the side tabs need to show whole under every main tab; a
    // window resized in code may still go lower.
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // A view was laid out and loaded by a tab or sub-tab click.
    void viewApplied(const QString& mainKey, const QString& subKey);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Impl;
    class GridSurface;

    void tbsConfiguration_Click();
    void measureSideTabs();
    void Form_Resize();
    void ArrangeGrid();
    // The selected view's widths fitted to the grid on screen, every header and text whole (the
    // grid scrolls sideways where they need more room than it has); run by the resize and after
    // every load of a view, whose texts may have grown.
    void FitColumns();
    std::int32_t shownTwips() const;
    // The width (twips) a column needs to show its header and the texts of its shown rows whole.
    std::int32_t leastColumnTwips(int col) const;
    void MenuIconList();
    void buildMenus();
    void buildPictures();
    void applyLayout(int kind);
    void editButtonClick(int row, int col);

    FrmTradeManagerServices services_;
    FrmTradeManagerHooks hooks_;
    std::unique_ptr<Impl> impl_;
    grid::FlexGrid* grid_ = nullptr;
    QTabBar* mainTabs_ = nullptr;
    QTabBar* subTabs_ = nullptr;
    int sideTabsLength_ = 0;  // pixels: the side strip's length for its longest pair of captions
    QTimer* timer_ = nullptr;
    QMenu* menus_[4] = {};
    QPixmap pictures_[8];
};

}  // namespace zentor
