#pragma once

// The trade manager as the main window runs it: the services the engine works with, the robot
// manager, the order pipeline and the robot timer's tick, and the faces of the windows they talk
// to. The trade-manager window and the chart windows plug in once they are loaded; until then the
// faces answer as if none were open.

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

class RobotTrading final : public TradeManagerStatusBar,
                           public TradeViewPort,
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

    // Gives each scrip the order book has just taken in (from the broker's book of the day, or the
    // paper day) a trade-manager entry where it has none, held for its position until a chart of the
    // scrip takes it, and lets every entry take its position from the book.
    void AddEntriesForTakenIn(const std::vector<std::int32_t>& scrips);
    // At the login, the symbol master and the trading settings read: today's paper fills kept in the
    // data folder are taken back, their positions with entries (once a run).
    void TakeBackPaperDay();

    // TradeManagerStatusBar
    void SetPanelText(std::int32_t panel, const QString& text) override;
    void SetPanelState(std::int32_t state, std::int32_t panel, const QString& text) override;
    void SetPanelToolTip(std::int32_t panel, const QString& tip) override;

    // The chart windows' owner answers the trade manager's chart questions once it is plugged in;
    // before that no chart is open.
    void setCharts(ChartWindows* charts) { charts_ = charts; }
    // The trade-manager window once it is loaded (null: none); until then no view answers.
    void setTradeView(TradeViewPort* view) { view_ = view; }
    // What the trade-manager window's commands need beside the view: refreshing its tab and
    // enabling "Start ALL".
    std::function<void()> refreshTradeManagerTab;
    std::function<void()> enableStartAll;
    // The robot-trade toolbar's broker button, once the toolbar is loaded.
    std::function<void(const QString& tag, std::int32_t icon, const QString& toolTip, bool dropDown)>
        setBrokerButton;

    // TradeViewPort
    QString SelectedTradeManagerTab() override {
        return view_ ? view_->SelectedTradeManagerTab() : QString();
    }
    void Load_OrderBooks(std::int32_t mode) override {
        if (view_) view_->Load_OrderBooks(mode);
    }
    void Load_NetPositions(std::int32_t mode) override {
        if (view_) view_->Load_NetPositions(mode);
    }
    void Load_PLReports() override {
        if (view_) view_->Load_PLReports();
    }
    void RefreshOnTimer() override {
        if (view_) view_->RefreshOnTimer();
    }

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

    // TradeServiceWindows: the trade-manager window and the robot-trade toolbar answer once loaded.
    void EnableRobotTimer() override;
    void RefreshTradeManagerTab() override {
        if (view_ && refreshTradeManagerTab) refreshTradeManagerTab();
    }
    void EnableStartAll() override {
        if (view_ && enableStartAll) enableStartAll();
    }
    void SetBrokerButton(const QString& tag, std::int32_t icon, const QString& toolTip,
                         bool dropDown) override {
        if (setBrokerButton) setBrokerButton(tag, icon, toolTip, dropDown);
    }
    void ShowErrorMessage(const QString& text, const QString& title) override;

    // BrokerSessionView: the order pipeline's broker session.
    QString BrokerName() const override;
    void ClearWebAuthDone() override;

private:
    Program& program_;
    Links links_;
    TradeManagerServices services_;
    ChartWindows* charts_ = nullptr;
    TradeViewPort* view_ = nullptr;
    std::unique_ptr<MdlRobotManager> robotManager_;
    std::unique_ptr<OrderPipeline> orders_;
    std::unique_ptr<RobotTimer> robotTimer_;
};

}  // namespace zentor
