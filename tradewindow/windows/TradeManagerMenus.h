#pragma once

// The trade-manager window's answers to the trader's mouse and keys and its context-menu commands:
// a left press on a button cell (BUY, SELL, AVG, EXIT, Start/Stop) runs an order or robot command,
// a right press pops up the selected tab's menu, a click on the strategy cell or a double click
// brings the row's chart forward, and the function keys switch tabs and run commands. The commands'
// rules are tradewindow/views/TradeCommands.h; this attaches them to FrmTradeManager.

#include "tradewindow/views/TradeCommands.h"

#include <QObject>
#include <QPoint>
#include <functional>
#include <memory>

class QKeyEvent;

namespace zentor {

class FrmTradeManager;
namespace grid {
class FlexGrid;
}

struct TradeManagerMenusServices {
    // A Yes/No message box; true on Yes. Empty: a standard message box.
    std::function<bool(const QString& text, const QString& title, TradeCommandHost::Icon icon,
                       bool defaultNo)>
        confirm;
    // A message box with the critical-error icon (text, title). Empty: a standard message box.
    std::function<void(const QString& text, const QString& title)> showError;
    // FrmOrderEntry.RequestOrder(scrip, side, "FrmTradeManager", mode, "", 0).
    std::function<void(std::int32_t scripId, const QString& side, std::int32_t mode)> requestOrder;
    // MdlTradeManager.ShowChartPane(handle).
    std::function<void(std::int32_t chartHwnd)> showChartPane;
    // When ActiveChartHwnd differs from ShownChartHwnd: Main.SetActiveChart(ShownChartHwnd).
    std::function<void()> activateShownChart;
    // MdlReports.SaveGridReport(title, grid). Empty: the writer is not built and the three
    // "&Save Report" items are greyed.
    std::function<void(const QString& title, grid::FlexGrid& grid)> saveGridReport;
};

class TradeManagerMenus final : public QObject, private TradeGridReader, private TradeCommandHost {
    Q_OBJECT
public:
    // Attaches to the window's grid signals, key hook and menu items; lives as long as the window.
    TradeManagerMenus(FrmTradeManager& window, TradeManagerMenusServices services);
    ~TradeManagerMenus() override;

    TradeCommands& commands() { return *commands_; }

    // The grid's events (the window's grid raises them; tests call them too).
    void FlxOrders_MouseDown(int mouseRow, int mouseCol, Qt::MouseButton button, const QPoint& globalPos);
    void FlxOrders_Click();
    void FlxOrders_DblClick();
    bool FlxOrders_KeyDown(int key, Qt::KeyboardModifiers modifiers);  // true when handled

    // The robot manager's trade-service switch enables "Star&t ALL".
    void EnableStartAll();

private:
    // TradeGridReader
    QString SelectedTab() const override;
    QString SelectedSubTab() const override;
    int Rows() const override;
    int CurrentRow() const override;
    QString Text(int row, int col) const override;
    // TradeCommandHost
    bool Confirm(const QString& text, const QString& title, Icon icon, bool defaultNo) override;
    void ShowCommandError(const QString& description, int number) override;
    void RequestOrder(std::int32_t scripId, const QString& side, std::int32_t mode) override;
    void ReloadCurrentView() override;

    void connectMenus();
    void syncRobotMenus();
    void leftPress(int row);
    void rightPress(const QPoint& globalPos);
    void chartOfRow(bool activateShown);
    void pressButton(int row, int col, const QPixmap& picture);
    void saveReport();
    void trappedKey(const std::function<void()>& step);

    FrmTradeManager& window_;
    TradeManagerMenusServices services_;
    std::unique_ptr<TradeCommands> commands_;
};

}  // namespace zentor
