#pragma once

// The market watch ("Market Watch"): the symbols of one watch list in the grid `FlxMarketWatch`,
// their live values repainted every second by `timTimer`, the context menu `mnuGetMenu` with its
// commands and the two hidden breadth charts `Chart_ADV` and `Chart_Weightage`.
//
// The window holds widgets and calls the logic: the group store loads the rows, MarketWatchRules
// works out each second's paint from a snapshot of the rows, StockRecommendations fills the
// recommendation group. Everything of the main window (order bar, charts, status bar, day-quote
// request, wheel hook, menu pictures, message boxes) comes in through FrmMarketWatchServices, so
// the shell links this window and not the other way round.

#include "chart/control/ZentorChartX.h"
#include "marketwatch/MarketWatchRules.h"
#include "platform/DateTime.h"

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QTableView;
class QTimer;

namespace zentor {

class ActionWatchLog;
class ChartView;
class Clock;
class EventLog;
class GroupManager;
class SymbolRenumbering;
class QuoteStore;
class StockRecommendations;
class TradeManagerState;
class WatchListStore;
struct RobotSettings;
namespace grid {
class FlexGrid;
class FlexGridModel;
}  // namespace grid

// Message box icons, as the main window's message box numbers them.
namespace MsgIcons {
inline constexpr int None = 0;
inline constexpr int Warning = 1;
inline constexpr int Information = 2;
inline constexpr int Error = 3;
}  // namespace MsgIcons

// Gives the last column of a grid the room the other columns leave in its view (the grid component
// draws every column at its own width, so a stretched last column is a wider last column).
void stretchLastColumn(grid::FlexGrid& grid);

// A message box with one OK button; an empty title shows the program's title.
using MessageBoxFn = std::function<void(const QString& text, const QString& title, int icon)>;

struct FrmMarketWatchServices {
    QuoteStore& quotes;
    WatchListStore& store;
    StockRecommendations& recommendations;
    const TradeManagerState& tradeManager;
    const RobotSettings& robotSettings;
    const Clock& clock;  // the local clock of the breadth points
    EventLog& eventLog;
    ActionWatchLog& actionWatch;  // FrmActionWatch.LogEvent of the one-minute alert
    std::function<bool()> appHalted;
    std::function<bool()> broadcastConnected;  // IsBroadcastConnected
    std::function<dt::OleDate()> serverClock;  // ServerClock
    // After a group load: a fresh day-quote snapshot within about a second (DayQuoteReqTime one
    // second ahead, DayQuotesReceived false).
    std::function<void()> requestDayQuotes;
    // Status-bar panel 1.
    std::function<void(const QString&)> statusText;
    MessageBoxFn messageBox;
    // FrmOrderEntry.RequestOrder(symbol, side, calling window, mode, edit name, edit price).
    std::function<void(std::int32_t symbol, const QString& side, const QString& caller, std::int32_t mode,
                       const QString& editName, double editPrice)>
        requestOrder;
    // MdlChart.OpenChartWindow(form name, symbol, hidden).
    std::function<void(const QString& formName, std::int32_t symbol, bool hidden)> openChartWindow;
    // The program's one group manager; null: "&Groups" does nothing.
    GroupManager* groupManager = nullptr;
    // MdlWheelHook.WheelHook / WheelUnHook; empty: no wheel routing.
    std::function<void(QWidget* window, QTableView* grid)> wheelHook;
    std::function<void()> wheelUnHook;
    // The picture of a key of MDIMain.ImageListMenu; empty or a null icon: no picture.
    std::function<QIcon(const QString& key)> menuPicture;
    // Lets pending window events run (between the charts of "Load all Charts").
    std::function<void()> doEvents;
};

class FrmMarketWatch final : public QWidget {
    Q_OBJECT
public:
    static QString WindowName() { return QStringLiteral("FrmMarketWatch"); }

    // The window's load: colours, the default layout, the menu and its pictures, the hidden charts;
    // the refresh timer runs from now on.
    explicit FrmMarketWatch(FrmMarketWatchServices services, QWidget* parent = nullptr);
    ~FrmMarketWatch() override;

    // ---- Public members and operations of the window
    std::int32_t impGroupID = 0;
    QString impGroupName;
    bool impGroupAppend = false;
    QString bgcHigh, bgcLow, bgcDayHigh, bgcDayLow;
    // After a symbol master load: every row takes its symbol's new number (minus the old one when the
    // master no longer has it, so the row is no longer painted), as the watch list's members do.
    void RebindToMaster(const SymbolRenumbering& renumbering);

    std::int32_t SelectedScripID = 0;

    // The group manager's Export (append false) and Append (true).
    void RaiseGroupMasters(std::int32_t groupNumber, const QString& groupName, bool append);
    // Reset the two trend charts: their series afresh with one point 0 at the server clock.
    void LoadADVChart();
    void LoadWeightageChart();
    // The chart stamp of a date-time; 0 when it cannot be computed.
    double GetJDate(dt::OleDate dateTime) const;
    std::int32_t GetTradeManagerID(std::int32_t symbolNumber) const;
    // The one-minute percent break-out alert of a symbol (not called by the refresh).
    void CheckPercentbreakOut(std::int32_t symbolNumber);
    // One refresh pass (the timer's tick).
    void timTimer_Timer();

    // ---- Commands of the context menu (also reached by their shortcut keys)
    void mnuBuyOrder_Click() { placeOrder(QStringLiteral("BUY")); }
    void mnuSellOrder_Click() { placeOrder(QStringLiteral("SELL")); }
    void mnuLoadGroups_Click();
    void mnuSegment_Click(int index);  // 0 "EQUITY", 1 "DERIVATIVES"
    void mnuNewChart_Click();
    void mnuLoadAllChart_Click();
    void mnufavorites_Click();
    void mnuAddFavorites_Click();
    void mnuRemoveFromFavorites_Click();
    void mnuDelete_Click();
    void mnuFittoData_Click();
    void mnuFittoWindow_Click();
    void mnuAdvDec_Click();

    // ---- Controls, for the main window and tests
    grid::FlexGrid& FlxMarketWatch() { return *grid_; }
    grid::FlexGridModel& gridModel();
    ZentorChartX& Chart_ADV() { return chartAdv_; }
    ZentorChartX& Chart_Weightage() { return chartWeightage_; }
    QWidget* chartAdvView() const;
    QWidget* chartWeightageView() const;
    QMenu* mnuGetMenu() const { return menu_; }
    // A menu item by object name; `index` picks a member of the control array "mnuSegment".
    QAction* menuItem(const QString& name, int index = -1) const;
    QTimer* timTimer() const { return timer_; }
    // Whether the last column stretches to the grid's right edge (on under "Fit to Window").
    bool ExtendLastCol() const { return extendLastCol_; }
    const MarketWatchRules& rules() const { return rules_; }

    // The pictures of the "%" and "Chg" cells (Image_High, Image_Low, Image_Emt).
    const QPixmap& changePicture(ChangePicture which) const;

    // The resize layout: grid, Fit to Window and the charts by the window's size.
    void ResizeLayout();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenu();
    void MenuIconList();
    void Design_FlxMarketWatch();
    void Design_FitToWindow();
    void Design_FitToData();
    void applyLastColumnStretch();
    void LoadMarketWatch(std::int32_t groupNumber, const QString& groupName);
    void UpdateRecommendations(const QString& segment);
    void placeOrder(const QString& side);
    void onMousePressed(int row, int col, Qt::MouseButton button);
    void onMouseReleased(Qt::MouseButton button, const QPoint& globalPos);
    void onGridClicked();
    bool onGridKey(int key);
    bool dataRowCurrent() const;
    std::int32_t rowSymbol(int row) const;
    void setDeleteByCurrentRow();
    void resetChart(ZentorChartX& chart, std::initializer_list<std::pair<const char*, std::uint32_t>> series);
    void applyRefresh(const RefreshPassResult& result);
    void applyRow(const WatchRowUpdate& update);
    void appendBreadth(const BreadthPoint& point);

    FrmMarketWatchServices s_;
    MarketWatchRules rules_;
    grid::FlexGrid* grid_ = nullptr;
    ZentorChartX chartAdv_;
    ZentorChartX chartWeightage_;
    ChartView* chartAdvView_ = nullptr;
    ChartView* chartWeightageView_ = nullptr;
    QMenu* menu_ = nullptr;
    QMenu* recommendMenu_ = nullptr;
    QTimer* timer_ = nullptr;
    bool extendLastCol_ = false;
    QPixmap imageHigh_, imageLow_, imageEmt_;
};

}  // namespace zentor
