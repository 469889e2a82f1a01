/*
 * Two timer-driven helpers that wait for the workstation to become ready instead of being called
 * by it. DemoHand::step is a small state machine: niftyId_ is 0 until the future is found, chart_
 * is null until its chart is ready, and done_ ends the work. A tick that finds something not ready
 * returns, and the next one looks again from the state kept so far. EventLogEcho polls only until
 * the log window exists, then follows the model's signals.
 */
#include "tools/demo/DemoHand.h"

#include "chart/forms/ChartDesk.h"
#include "chart/forms/FrmChart.h"
#include "marketwatch/windows/FrmMarketWatch.h"
#include "platform/grid/FlexGrid.h"
#include "program/Program.h"
#include "shell/FrmMessageEvents.h"
#include "shell/MDIMain.h"
#include "shell/MarketFeed.h"
#include "shell/MarketWatchDesk.h"
#include "shell/ShellWindows.h"
#include "tradewindow/windows/FrmTradeManager.h"

#include <QAction>
#include <QGuiApplication>
#include <QTextStream>
#include <vector>

namespace zentor {

DemoHand::DemoHand(Program& program, MDIMain& main, QObject* parent)
    : QObject(parent), program_(program), main_(main) {
    connect(&timer_, &QTimer::timeout, this, &DemoHand::step);
}

void DemoHand::start() { timer_.start(500); }

std::int32_t DemoHand::FindNiftyFuture(Program& program) {
    QuoteStore& quotes = program.quotes();
    // Symbol numbers start at 1, which leaves 0 free for "none". The first match wins, so the near
    // month depends on the master's order. BANKNIFTY futures drop out because the name must begin
    // with NIFTY.
    for (std::int32_t i = 1; i <= quotes.SymbolCount(); ++i) {
        const SymbolRecord& s = *quotes.SymbolAt(i);
        if (s.Exchange == QLatin1String("NFO") && s.TradingSymbol.startsWith(QLatin1String("NIFTY")) &&
            s.TradingSymbol.endsWith(QLatin1String("FUT")))
            return i;
    }
    return 0;
}

void DemoHand::fillFavorites() {
    auto* watch = main_.findChild<FrmMarketWatch*>();
    if (watch == nullptr) return;
    watch->mnufavorites_Click();
    // The click above has put the favourites in the grid, so its rows can be counted; a single row
    // counts as an empty list.
    if (watch->FlxMarketWatch().model()->rowCount() > 1) return;  // the trader's favourites stand
    // The lot is reported in one line of the event log.
    QuoteStore& quotes = program_.quotes();
    std::vector<std::int32_t> scrips;
    for (std::int32_t i = 1; i <= quotes.SymbolCount(); ++i)
        if (quotes.SymbolAt(i)->IndustryName != QLatin1String("OPTIONS")) scrips.push_back(i);
    main_.marketWatch().store().AddScripsToFavorites(scrips);
    // The scrips went straight into the store, so the favourites are shown again to bring them
    // into the grid.
    watch->mnufavorites_Click();
}

bool DemoHand::niftyChartOpen() const {
    for (FrmChart* form : main_.chartDesk().Forms()) {
        const ChartWindow& w = form->chartWindow();
        // Either mark is enough: testing the scrip alone could miss a chart still loading, and a
        // second one would be opened beside it.
        if (w.scrip.ScripID == niftyId_ || w.StockChart.Tag == QString::number(niftyId_)) return true;
    }
    return false;
}

void DemoHand::step() {
    // step is public, so done_ also guards against calls made after the timer has stopped.
    if (done_ || !program_.shell().IsLoggedIn || !main_.marketFeed().feed().IsBroadcastConnected()) return;
    if (niftyId_ == 0) {
        niftyId_ = FindNiftyFuture(program_);
        if (niftyId_ == 0) return;
        fillFavorites();
        // A chart of it that the login brought back from the last session is the trader's own:
        // the hand opens none beside it.
        if (niftyChartOpen()) return;
        main_.windows().OpenChart(niftyId_);
        return;
    }
    if (chart_ == nullptr) {
        for (FrmChart* form : main_.chartDesk().Forms()) {
            ChartWindow& w = form->chartWindow();
            // chart_ points into the form's own window and owns nothing. With several matching
            // charts the last one is kept.
            if (w.scrip.ScripID == niftyId_ && w.scrip.TradeManagerID > 0 && w.StockChart.RecordCount() > 0)
                chart_ = &w;
        }
        if (chart_ == nullptr) return;
    }
    auto* tradeManager = main_.findChild<FrmTradeManager*>();
    if (tradeManager == nullptr) return;
    if (QAction* startAll = tradeManager->menuItem(QStringLiteral("mnuStartALL"))) startAll->trigger();
    done_ = true;
    timer_.stop();
}

EventLogEcho::EventLogEcho(MDIMain& main, QObject* parent) : QObject(parent), main_(main) {
    connect(&timer_, &QTimer::timeout, this, &EventLogEcho::attach);
}

bool EventLogEcho::Headless() {
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

void EventLogEcho::start() { timer_.start(500); }

void EventLogEcho::attach() {
    auto* window = main_.findChild<FrmMessageEvents*>();
    if (window == nullptr) return;
    // Stopped before the rows are printed, so a later tick cannot print them again or connect a
    // second time.
    timer_.stop();
    const QAbstractItemModel& book = window->book();
    // Row 0 holds the captions; the newest notice is row 1, the oldest the last row.
    for (int row = book.rowCount() - 1; row >= 1; --row) print(book, row);
    // Prints just the first row of each insertion, so it counts on notices being inserted one at a
    // time. The connection ends with the model or with this object.
    connect(&book, &QAbstractItemModel::rowsInserted, this,
            [this, &book](const QModelIndex&, int first, int) { print(book, first); });
}

void EventLogEcho::print(const QAbstractItemModel& book, int row) {
    QTextStream(stdout) << book.index(row, 0).data().toString() << "  " << book.index(row, 1).data().toString()
                        << Qt::endl;
}

}  // namespace zentor
