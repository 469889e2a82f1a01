/*
 * Owns the watch-list store, the recommendation download and the group manager, and wires them to
 * each other and to the main window. The store comes first because the other two work on it, and
 * each new market watch window is given all three. Requests that need the main window go out
 * through the callbacks in Links, while the window itself is looked up through links_.marketWatch
 * whenever it is needed, since it may not be loaded.
 */
#include "shell/MarketWatchDesk.h"

#include "base/EventLog.h"
#include "program/Program.h"

#include <QCoreApplication>

namespace zentor {

// Members are built in the order the header declares them, so program_ and links_ must stay ahead
// of store_, and store_ ahead of the two that take it. The callbacks are read from links_ because
// the parameter has been moved from. The server address is fetched through a lambda, so a base URL
// that changes later is picked up.
MarketWatchDesk::MarketWatchDesk(Program& program, Links links)
    : program_(program),
      links_(std::move(links)),
      store_(WatchListStore::Services{links_.masterDb, program.eventLog(), *this, program.quotes(),
                                      program.robotSettings()}),
      recommendations_(StockRecommendations::Services{store_, links_.fetch, program.eventLog(),
                                                      [&program] { return program.server().ServerBaseUrl; },
                                                      links_.productId}),
      groups_(FrmGroupsServices{store_,
                                links_.messageBox,
                                [this](std::int32_t id, const QString& name, bool append) {
                                    // A group raised while no market watch is loaded is dropped
                                    // here.
                                    if (FrmMarketWatch* watch =
                                            links_.marketWatch ? links_.marketWatch() : nullptr)
                                        watch->RaiseGroupMasters(id, name, append);
                                },
                                {},
                                links_.wheelHook,
                                links_.wheelUnHook,
                                {}}) {}

MarketWatchDesk::~MarketWatchDesk() = default;

QWidget* MarketWatchDesk::CreateMarketWatch() {
    // The entries are matched by position, so a new service has to be added at the same place as
    // in FrmMarketWatchServices. Several lambdas capture this desk, which must therefore outlive
    // the window.
    FrmMarketWatchServices services{program_.quotes(),
                                    store_,
                                    recommendations_,
                                    program_.tradeManager(),
                                    program_.robotSettings(),
                                    program_.clock(),
                                    program_.eventLog(),
                                    *this,
                                    [this] { return program_.shell().AppHalted; },
                                    links_.broadcastConnected,
                                    [this] { return program_.serverClock().ServerClock(); },
                                    links_.requestDayQuotes,
                                    [this](const QString& text) { SetPanelText(1, text); },
                                    links_.messageBox,
                                    links_.requestOrder,
                                    [this](const QString&, std::int32_t symbol, bool) {
                                        if (links_.openChartWindow) links_.openChartWindow(symbol);
                                    },
                                    &groups_,
                                    links_.wheelHook,
                                    links_.wheelUnHook,
                                    links_.menuPicture,
                                    [] { QCoreApplication::processEvents(); }};
    // The window is created without a parent here and the desk keeps no pointer to it; its
    // lifetime is the caller's matter.
    return new FrmMarketWatch(services);
}

// Without a message box callback the text is dropped silently.
void MarketWatchDesk::ShowCriticalMessage(const QString& text, const QString& title) {
    if (links_.messageBox) links_.messageBox(text, title, 3);
}

void MarketWatchDesk::SetPanelText(std::int32_t panel, const QString& text) {
    if (links_.setPanelText) links_.setPanelText(panel, text);
}

void MarketWatchDesk::LogEvent(std::int32_t symbolNumber, const QString& description) {
    // With an action watch set the alert goes there alone, together with its symbol number. The
    // event log gets the description without the number.
    if (actionWatch_) {
        actionWatch_(symbolNumber, description);
        return;
    }
    program_.eventLog().LogEvent(description, 0);
}

void MarketWatchDesk::RebindToMaster(const SymbolRenumbering& renumbering) {
    // The store is renumbered before the window, so that the window's rows are rebound when the
    // lists already carry the new numbers.
    store_.RebindToMaster(renumbering);
    if (FrmMarketWatch* watch = links_.marketWatch ? links_.marketWatch() : nullptr) watch->RebindToMaster(renumbering);
}

}  // namespace zentor
