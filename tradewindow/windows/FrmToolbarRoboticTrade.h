#pragma once

// The robot-trade toolbar ("Robot Trade"): a small dockable window with one toolbar from which the
// trader chooses the account mode, connects or disconnects the broker account, chooses the trading
// type (stored at once), brings the trade-manager window forward and opens the trading settings.
// It owns `TradingType` (kept in TradeManagerState) and writes `TradingState` at load and from the
// account menu. Its rules are tradewindow/views/TradeCommandsRobotToolbar.h.

#include <QIcon>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;

namespace zentor {

class TradeManagerState;
class TradeManagerStatusBar;
struct RobotSettings;

struct FrmToolbarRoboticTradeServices {
    TradeManagerState& state;
    const RobotSettings& settings;  // the broker's name
    QString roboticIni;             // the program folder's "\settings\Robotic.ini"
    TradeManagerStatusBar& statusBar;  // the panels' states, texts and tool tips
    // FrmToolbarRoboticTrade.ApiTradingAccount(button tag, button index): the broker connection.
    std::function<void(const QString& tag, std::int32_t index)> apiTradingAccount;
    // Shows the trade-manager window's pane; opens the trading settings window.
    std::function<void()> showOrderManager;
    std::function<void()> showSettings;
    // The check mark of MDIMain.mnuToolbarRoboticTrade ("&Robotic Trade").
    std::function<void(bool checked)> setMenuChecked;
    // A message box with an OK button and no icon. Empty: a standard message box.
    std::function<void(const QString& text)> notice;
};

class FrmToolbarRoboticTrade final : public QWidget {
    Q_OBJECT
public:
    // Creates the window and runs its load: the trading type from Robotic.ini, TradingState 1.
    explicit FrmToolbarRoboticTrade(FrmToolbarRoboticTradeServices services, QWidget* parent = nullptr);

    // ButtonClick by the button's key ("AccountType", "TradingType", "OrderManager", "Settings").
    void ButtonClick(const QString& key);
    // ButtonMenuClick by the entry's tag (its button's key) and key.
    void ButtonMenuClick(const QString& tag, const QString& key);

    // Button 1 as the trade-service switch and the broker connection leave it: tag, icon number,
    // tool tip and whether it keeps its menu.
    void SetBrokerButton(const QString& tag, std::int32_t icon, const QString& toolTip, bool dropDown);

    // The docking pane's events.
    void FDPane1_OnShown();
    void FDPane1_OnHidden();

    // ---- Controls, for the main window and tests
    QToolBar* ToolbarRobotTrade() const { return toolbar_; }
    // Buttons by index 1, 2, 4, 5 (3 is the separator).
    QToolButton* button(int index) const;
    QString buttonTag(int index) const;
    int buttonIcon(int index) const;
    QAction* menuEntry(const QString& buttonKey, int entry) const;  // entries from 1
    const QIcon& ImageList1(int index) const { return images_.at(static_cast<std::size_t>(index - 1)); }

private:
    struct Button {
        QToolButton* widget = nullptr;
        QString key;
        QString tag;
        int icon = 0;
    };
    void Form_Load();
    void setIcon(Button& b, int icon);
    void showTradingType(std::int32_t type);
    void chooseTradingType(const QString& key);
    void chooseAccount(bool backtest);
    void showPaperAccount();
    // The broker account is connected (or the trade service runs on it).
    bool accountConnected() const;
    void setTradingTypeTipFromMenu();
    Button* find(const QString& key);
    void panelTip(std::int32_t panel, const QString& tip);

    FrmToolbarRoboticTradeServices services_;
    QToolBar* toolbar_ = nullptr;
    std::array<Button, 4> buttons_;  // AccountType, TradingType, OrderManager, Settings
    QMenu* accountMenu_ = nullptr;
    QMenu* typeMenu_ = nullptr;
    std::array<QIcon, 5> images_;
};

}  // namespace zentor
