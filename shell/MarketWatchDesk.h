#pragma once

// The market watch and the symbol groups as the main window runs them: the watch-list store on the
// master database, the recommendation download, the program's one group manager and the factory of
// the market watch window. What they need of the main window comes in as `Links`.

#include "marketwatch/OneMinuteAlert.h"
#include "marketwatch/StockRecommendations.h"
#include "marketwatch/WatchListStore.h"
#include "marketwatch/windows/FrmGroups.h"
#include "marketwatch/windows/FrmMarketWatch.h"

#include <QIcon>
#include <functional>
#include <memory>

class QTableView;
class QWidget;

namespace zentor {

class BlockingFetch;
class Program;
class SymbolRenumbering;
namespace db {
class Database;
}

class MarketWatchDesk final : private WatchListHost, private ActionWatchLog {
public:
    struct Links {
        db::Database& masterDb;
        BlockingFetch& fetch;
        std::function<QString()> productId;
        MessageBoxFn messageBox;  // the program's message box: text, title, icon (3 = critical)
        std::function<void(std::int32_t panel, const QString& text)> setPanelText;
        std::function<bool()> broadcastConnected;
        std::function<void()> requestDayQuotes;
        std::function<void(std::int32_t symbol)> openChartWindow;
        // FrmOrderEntry.RequestOrder(symbol, side, calling window, mode, edit name, edit price).
        std::function<void(std::int32_t symbol, const QString& side, const QString& caller, std::int32_t mode,
                           const QString& editName, double editPrice)>
            requestOrder;
        std::function<void(QWidget* window, QTableView* grid)> wheelHook;
        std::function<void()> wheelUnHook;
        std::function<QIcon(const QString& key)> menuPicture;
        // The market watch window while it is loaded; null otherwise.
        std::function<FrmMarketWatch*()> marketWatch;
    };

    MarketWatchDesk(Program& program, Links links);
    ~MarketWatchDesk() override;
    MarketWatchDesk(const MarketWatchDesk&) = delete;
    MarketWatchDesk& operator=(const MarketWatchDesk&) = delete;

    WatchListStore& store() { return store_; }
    StockRecommendations& recommendations() { return recommendations_; }
    GroupManager& groups() { return groups_; }

    // After a symbol master load: the watch lists and the market watch's rows follow their contracts.
    void RebindToMaster(const SymbolRenumbering& renumbering);

    // The "FrmMarketWatch" factory: a new market watch window.
    QWidget* CreateMarketWatch();

    // Where the one-minute alert goes: the action watch (FrmActionWatch.LogEvent).
    void setActionWatch(std::function<void(std::int32_t symbol, const QString& text)> log) {
        actionWatch_ = std::move(log);
    }

private:
    // WatchListHost
    void ShowCriticalMessage(const QString& text, const QString& title) override;
    void SetPanelText(std::int32_t panel, const QString& text) override;
    // ActionWatchLog: the one-minute alert goes to the action watch (to the event log only while no
    // action watch is set).
    void LogEvent(std::int32_t symbolNumber, const QString& description) override;

    Program& program_;
    Links links_;
    WatchListStore store_;
    StockRecommendations recommendations_;
    GroupManager groups_;
    std::function<void(std::int32_t, const QString&)> actionWatch_;
};

}  // namespace zentor
