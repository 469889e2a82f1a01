#pragma once

// The trade manager as the main window runs it: the services the engine works with, the robot
// manager, the order pipeline and the robot timer's tick, and the faces of the windows they talk
// to. The trade-manager window plugs in through TradeViewPort; until it is there the idle view
// below answers (no view is open).

#include "orders/OrderPipeline.h"
#include "trademanager/MdlRobotManager.h"
#include "trademanager/OrderPort.h"
#include "trademanager/RobotTimer.h"
#include "trademanager/TradeManagerPorts.h"
#include "trademanager/TradeManagerServices.h"
#include "trademanager/TradeViewPort.h"

#include <functional>
#include <memory>

namespace zentor {

class MdlStatusbar;
class Program;
class frmMsgBox;
namespace db {
class Database;
}

// No trade-manager window open.
class IdleTradeView final : public TradeViewPort {
public:
    QString SelectedTradeManagerTab() override { return {}; }
    void Load_OrderBooks(std::int32_t) override {}
    void Load_NetPositions(std::int32_t) override {}
    void Load_PLReports() override {}
    void RefreshOnTimer() override {}
};

class RobotTrading final : public TradeManagerStatusBar,
                           public ChartWindows,
                           public TradeServiceWindows,
                           public BrokerSessionView {
public:
    struct Links {
        MdlStatusbar& statusbar;
        frmMsgBox& msgBox;
        db::Database& masterDb;
        std::function<void()> enableRobotTimer;
    };

    RobotTrading(Program& program, Links links);
    ~RobotTrading() override;
    RobotTrading(const RobotTrading&) = delete;
    RobotTrading& operator=(const RobotTrading&) = delete;

    const TradeManagerServices& services() const { return services_; }
    MdlRobotManager& robotManager() { return *robotManager_; }
    // The order pipeline: requests, the order book, the rate limiter and the broker dispatch.
    OrderPipeline& orders() { return *orders_; }
    // Timer_RoboTrade's tick.
    RobotTimer& robotTimer() { return *robotTimer_; }

    // TradeManagerStatusBar
    void SetPanelText(std::int32_t panel, const QString& text) override;
    void SetPanelState(std::int32_t state, std::int32_t panel, const QString& text) override;

    // The chart windows' owner answers the trade manager's chart questions once it is plugged in;
    // before that no chart is open.
    void setCharts(ChartWindows* charts) { charts_ = charts; }

    // ChartWindows
    std::vector<ChartWindowInfo> OpenCharts() override {
        return charts_ ? charts_->OpenCharts() : std::vector<ChartWindowInfo>{};
    }
    void SetChartTag(std::int32_t hwnd, const QString& tag) override {
        if (charts_) charts_->SetChartTag(hwnd, tag);
    }
    void SetTradeManagerID(std::int32_t hwnd, std::int32_t id) override {
        if (charts_) charts_->SetTradeManagerID(hwnd, id);
    }
    void PreparePriceBox(std::int32_t hwnd) override {
        if (charts_) charts_->PreparePriceBox(hwnd);
    }
    bool ShowChartPane(std::int32_t hwnd) override { return charts_ && charts_->ShowChartPane(hwnd); }
    QString StockTrend(std::int32_t hwnd) override { return charts_ ? charts_->StockTrend(hwnd) : QString(); }
    void ProcessEvents() override;

    // TradeServiceWindows: the trade-manager window and the robot-trade toolbar are not there yet,
    // so only the timer and the message box answer.
    void EnableRobotTimer() override;
    void RefreshTradeManagerTab() override {}
    void EnableStartAll() override {}
    void SetBrokerButton(const QString&, std::int32_t, const QString&, bool) override {}
    void ShowErrorMessage(const QString& text, const QString& title) override;

    // BrokerSessionView: no broker session yet.
    QString BrokerName() const override { return {}; }
    void ClearWebAuthDone() override {}

private:
    Program& program_;
    Links links_;
    TradeManagerServices services_;
    IdleTradeView idleView_;
    ChartWindows* charts_ = nullptr;
    std::unique_ptr<MdlRobotManager> robotManager_;
    std::unique_ptr<OrderPipeline> orders_;
    std::unique_ptr<RobotTimer> robotTimer_;
};

}  // namespace zentor
