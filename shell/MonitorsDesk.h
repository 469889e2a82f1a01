#pragma once

// The market monitors as the main window runs them: the price-history store (opened in the data
// root, fed each minute from the quote store's candle lists, bound to the symbol master after each
// load, and given a year of daily bars of the stocks and indices from the vendor's tick history
// after each load), the factories of the scrip navigator, the action watch, the intraday scanner,
// the browser, the market summary pane and the movers window (FrmEventTracker), the one market
// depth card, and the action watch's entry point for the charts, the market watch and the scanner.
// The View menu's items follow their panes' check marks.

#include "marketdata/DailyHistory.h"
#include "marketdata/PriceHistoryStore.h"

#include <QDateTime>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>

namespace zentor {

class FrmActionWatch;
class FrmMarketDepth;
class FrmStockPanel;
class MDIMain;
class Program;

class MonitorsDesk {
public:
    MonitorsDesk(Program& program, MDIMain& main, std::function<QIcon(const QString& key)> menuPicture);
    ~MonitorsDesk();
    MonitorsDesk(const MonitorsDesk&) = delete;
    MonitorsDesk& operator=(const MonitorsDesk&) = delete;

    PriceHistoryStore& history() { return history_; }
    DailyHistoryFeed& dailyHistory() { return daily_; }

    // FrmActionWatch.LogEvent: a call on a window not loaded loads it (without showing it).
    void ActionWatch(std::int32_t symbol, const QString& description);
    FrmActionWatch* actionWatchWindow();

    // FrmMarketDepth.LoadMarketDepth: loads and shows the card (centred on the main window at its
    // first showing).
    void LoadMarketDepth(double symbol);
    FrmMarketDepth* marketDepthWindow() const;

    // The scrip navigator's refill after a symbol master load (Enter_tab), the binding of the
    // history's scrip ids to the new master and the start of its daily history; the binding and
    // the start once the events of the moment have run (BindHistoryToMaster).
    void AfterSymbolMaster();
    void BindHistoryToMaster();
    bool HistoryBindPending() const { return historyBindPending_; }
    // FrmStockPanel.COMP: the text of the navigator's row last chosen; empty without a navigator.
    QString NavigatorScrip() const;
    FrmStockPanel* stockPanel() const;

    // The clock timer's second: the daily history's step, and once a minute the changed candle
    // lists go into the history.
    void ClockTick();
    // Writes the changed candle lists now (also at shutdown).
    void StoreCandleLists();

private:
    void registerWindows();
    bool setActiveChart(const QString& scripName, const QString& tag);
    void checkMenu(const char* item, bool checked);
    // The server's date as yyyymmdd.
    std::int32_t serverDate() const;

    Program& program_;
    MDIMain& main_;
    std::function<QIcon(const QString&)> menuPicture_;
    PriceHistoryStore history_;
    DailyHistoryFeed daily_;
    bool historyBindPending_ = false;
    // The context of the connections that call into this desk: they end with it.
    QObject context_;
    QPointer<FrmMarketDepth> depth_;
    bool depthShownOnce_ = false;
    qint64 lastStoredMinute_ = -1;
};

}  // namespace zentor
