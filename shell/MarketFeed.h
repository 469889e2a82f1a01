#pragma once

// The live market data as the main window runs it: the broadcast feed with its receiver, the
// day-quote requests, the feed's share of the status tick, the deferred re-layout check and the
// command interface of the local command channel. The main window's three timers call in here;
// the feed's notices come back through FeedView and the commands' through LinkCommandView.

#include "marketdata/BroadcastFeed.h"
#include "marketdata/DayQuotes.h"
#include "marketdata/LinkCommands.h"
#include "marketdata/StatusTick.h"

#include <functional>
#include <memory>

namespace zentor {

class ChartWindow;
class ClassPopup;
class DataRoot;
class MdlStatusbar;
class Program;
class frmMsgBox;

// The two broadcast hosts and their port: "Others.ini" [BROADCAST] "Host1", "Host2", "Port";
// a missing key keeps the program's own value.
BroadcastHosts BroadcastHostsFromSettings(const DataRoot& root);

class MarketFeed final : public FeedView, public LinkCommandView {
public:
    struct Links {
        MdlStatusbar& statusbar;
        frmMsgBox& msgBox;
        std::function<ClassPopup&()> popups;
        std::function<QString()> productId;
        std::function<void()> maximiseMainWindow;
        // The active chart window (ActiveChartForm) for the chart commands; null when there is none.
        std::function<ChartWindow*()> activeChart;
        // FrmStockPanel.COMP; empty while the program has no scrip navigator.
        std::function<QString()> navigatorScrip;
    };

    MarketFeed(Program& program, Links links);
    ~MarketFeed() override;
    MarketFeed(const MarketFeed&) = delete;
    MarketFeed& operator=(const MarketFeed&) = delete;

    BroadcastFeed& feed() { return *feed_; }
    DayQuotes& dayQuotes() { return dayQuotes_; }
    StatusTick& statusTick() { return *statusTick_; }
    LayoutCheck& layoutCheck() { return layoutCheck_; }
    LinkCommands& linkCommands() { return *linkCommands_; }

    // ClockTimer's second: the server clock takes the PC's time of day and panel 12 shows it.
    void ClockTick();

    // FeedView
    void SetBroadcastPanelState(std::int32_t state) override;
    void SetStatusText(const QString& text) override;
    void ShowAdminMessage(const QString& text) override;

    // LinkCommandView
    void MaximiseMainWindow() override;
    bool HasActiveChart() const override;
    QString ActiveChartSymbol() const override;
    void SetActiveChartSymbol(const QString& symbol) override;
    void RequestActiveChartReloading() override;
    QString NavigatorScrip() const override;

private:
    Program& program_;
    Links links_;
    DayQuotes dayQuotes_;
    LayoutCheck layoutCheck_;
    std::unique_ptr<BroadcastFeed> feed_;
    std::unique_ptr<StatusTick> statusTick_;
    std::unique_ptr<LinkCommands> linkCommands_;
};

}  // namespace zentor
