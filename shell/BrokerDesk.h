#pragma once

// The broker side of the main window: the bridges of the brokers this program trades through,
// plugged into the order pipeline's dispatch, the broker web login window they open, and the
// broker account connection behind the robot-trade toolbar's account button, the trading-server
// panel of the status bar and the web login's return.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

namespace zentor {

class Program;
class RobotTrading;
class frmMsgBox;

class BrokerDesk {
public:
    struct Links {
        QWidget& owner;  // the main window: owner of the login window and the disclaimer
        frmMsgBox& msgBox;
        // The trading settings window on its "Broker API" tab.
        std::function<void()> showBrokerApiSettings;
        std::function<void()> enableRobotTimer;
        // The open chart windows stored under the default workspace layout.
        std::function<void()> saveDefaultWorkspace;
        // The tag of a robot-trade toolbar button by index; empty while the toolbar is not loaded.
        std::function<QString(std::int32_t index)> toolbarButtonTag;
    };

    BrokerDesk(Program& program, RobotTrading& trading, Links links);
    ~BrokerDesk();
    BrokerDesk(const BrokerDesk&) = delete;
    BrokerDesk& operator=(const BrokerDesk&) = delete;

    // FrmToolbarRoboticTrade.ApiTradingAccount: "connect" or "disconnect" when toolbar button `key`
    // carries that tag.
    void ApiTradingAccount(const QString& command, std::int32_t key);

private:
    void takeInOrdersOfTheDay();
    void sessionEnded();
    void sessionBegun();
    struct Parts;
    Program& program_;
    RobotTrading& trading_;
    Links links_;
    std::unique_ptr<Parts> parts_;
};

}  // namespace zentor
