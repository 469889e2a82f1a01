#pragma once

// What the trade manager needs of the windows: the status bar, the chart windows and the robot-trade
// toolbar. The main window implements these faces; tests record the calls. The trade manager itself
// stays plain logic without widgets.

#include <QString>
#include <cstdint>
#include <vector>

namespace zentor {

// The main window's status bar (MdlStatusbar): panel texts and states (written only when they
// change) and panel tool tips.
class TradeManagerStatusBar {
public:
    virtual ~TradeManagerStatusBar() = default;
    virtual void SetPanelText(std::int32_t panel, const QString& text) = 0;
    virtual void SetPanelState(std::int32_t state, std::int32_t panel, const QString& text) = 0;
    virtual void SetPanelToolTip(std::int32_t panel, const QString& tip) = 0;
};

// The status bar's trading-server panel as the toolbar and the trade service write it: the broker
// account connected, or paper trading, where the account is not connected yet orders fill on paper,
// so the panel must not read as a dead connection while they complete.
namespace TradingServerPanel {
inline constexpr std::int32_t Number = 13;
inline constexpr std::int32_t ConnectedState = 1;
inline constexpr std::int32_t PaperState = 14;
// The robot-trade toolbar's account button while paper trading: the yellow dot, the colour of the
// panel's semi-connected picture (red would read as a dead connection).
inline constexpr std::int32_t PaperIcon = 4;
// The panel's tool tip while paper trading; with a broker named, it says its account is not connected.
inline QString PaperTip(const QString& broker) {
    const QString paper = QStringLiteral("orders fill without a broker");
    if (broker.isEmpty()) return QStringLiteral("Paper trading: ") + paper;
    return broker + QStringLiteral(" Account Disconnected: paper trading, ") + paper;
}
}  // namespace TradingServerPanel

// One open chart window as the trade manager sees it.
struct ChartWindowInfo {
    std::int32_t Hwnd = 0;    // the window's handle
    QString Tag;              // the scrip number the chart asked for, as text
    QString StockChartTag;    // the scrip number the chart shows, as text
    QString ChartStrategy;    // strategy name
    QString ChartStrategyID;  // strategy number, as text
    std::int32_t ChartPrvInterval = 0;
    std::int32_t ChartStrategyPLMode = 0;
};

// The open chart windows, in the order of the program's window collection.
class ChartWindows {
public:
    virtual ~ChartWindows() = default;
    virtual std::vector<ChartWindowInfo> OpenCharts() = 0;
    // Writes the chart's `Tag` (a chart without a scrip gets "0").
    virtual void SetChartTag(std::int32_t hwnd, const QString& tag) = 0;
    // Binds the chart to its trade-manager entry (the chart's public `TradeManagerID`).
    virtual void SetTradeManagerID(std::int32_t hwnd, std::int32_t tradeManagerId) = 0;
    // Prepares the chart's price box for the robot's marks.
    virtual void PreparePriceBox(std::int32_t hwnd) = 0;
    // Makes the chart's docking pane visible; false when no loaded window has that handle.
    virtual bool ShowChartPane(std::int32_t hwnd) = 0;
    // The chart's `StockTrend` text; empty when no loaded window has that handle.
    virtual QString StockTrend(std::int32_t hwnd) = 0;
    // Lets pending window messages run (between two windows of a scan).
    virtual void ProcessEvents() = 0;
};

// The windows that show the trade service's state.
class TradeServiceWindows {
public:
    virtual ~TradeServiceWindows() = default;
    // Enables the main window's robot timer.
    virtual void EnableRobotTimer() = 0;
    // The trade-manager window reloads the tab it shows (tbsTradeManager.Click).
    virtual void RefreshTradeManagerTab() = 0;
    // The trade-manager window's "Star&t ALL" menu item becomes enabled.
    virtual void EnableStartAll() = 0;
    // Button 1 of the robot-trade toolbar: its tag ("connect"/"disconnect"), image number, tool
    // tip and style (drop-down when true, plain button otherwise).
    virtual void SetBrokerButton(const QString& tag, std::int32_t image, const QString& toolTip,
                                 bool dropDown) = 0;
    // A modal message box with the error icon; returns when the trader closes it.
    virtual void ShowErrorMessage(const QString& text, const QString& title) = 0;
};

// The broker session as far as the trade service switch uses it.
class BrokerSessionView {
public:
    virtual ~BrokerSessionView() = default;
    virtual QString BrokerName() const = 0;
    virtual void ClearWebAuthDone() = 0;
};

}  // namespace zentor
