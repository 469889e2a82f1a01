/*
 * Ties the monitor windows to the main window, the quote store and the price history. The
 * constructor opens the history and registers a factory per window; the windows get callbacks that
 * lead back through this desk to the charts, menu, market watch and feed. A symbol master load
 * queues one pass that matches the history's names to the quotes and then starts the daily
 * history. From then on finished downloads and the clock timer both drive that feed through its
 * Step. The clock timer also moves changed candle lists into the history, and the history's
 * failures go to the error log without stopping the desk.
 */
#include "shell/MonitorsDesk.h"
#include "shell/WindowHelpers.h"

#include "account/DownloadQueue.h"
#include "chart/control/ZentorChartX.h"
#include "chart/forms/ChartDesk.h"
#include "chart/forms/FrmChart.h"
#include "components/controls/popup/ClassPopup.h"
#include "marketdata/MdlServerClock.h"
#include "marketdata/QuoteStore.h"
#include "monitors/panes/windows/FrmMultiplechart.h"
#include "monitors/windows/FrmActionWatch.h"
#include "monitors/windows/FrmMarketDepth.h"
#include "monitors/windows/FrmMarketScan.h"
#include "monitors/windows/FrmMarketsummary.h"
#include "monitors/windows/FrmStockPanel.h"
#include "movers/windows/FrmEventTracker.h"
#include "platform/BasicError.h"
#include "platform/DateTime.h"
#include "platform/FreedMemory.h"
#include "program/Program.h"
#include "shell/AccountServices.h"
#include "shell/DockFrame.h"
#include "shell/MDIMain.h"
#include "shell/MainMenu.h"
#include "shell/MarketFeed.h"
#include "shell/MarketWatchDesk.h"
#include "shell/MdlStatusbar.h"
#include "shell/MouseWheelHook.h"
#include "shell/ShellWindows.h"
#include "shell/frmMsgBox.h"

#ifdef ZENTOR_HAS_BROWSER
#include "monitors/windows/FrmBrowser.h"
#endif

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>

namespace zentor {

namespace {

const QString kPrefix = QStringLiteral("MonitorsDesk>");

// Connects a window's own pane handlers to its pane's shown and hidden events.
template <class Window>
ShellWindows::PaneHook followPane() {
    // The cast is unchecked, so the hook must be registered with a factory that makes this same
    // Window type. The window is the context object of both connections, so they end when the
    // window or the pane is destroyed, whichever goes first.
    return [](QWidget* widget, DockPane& pane) {
        auto* window = static_cast<Window*>(widget);
        QObject::connect(&pane, &DockPane::OnShown, window, [window] { window->FDPane1_OnShown(); });
        QObject::connect(&pane, &DockPane::OnHidden, window, [window] { window->FDPane1_OnHidden(); });
        // Activating a monitor pane sends Escape, so a menu or an edit left open elsewhere ends.
        SendEscapeOnActivate(*window);
    };
}

}  // namespace

// The daily feed is built from history_, so history_ has to stay declared before daily_ in the
// class. The two download callbacks reach main_.account() when a download is asked for, not during
// construction. context_ is declared after daily_ and so destroyed before it, which cuts the
// download signal before the feed it steps is gone.
MonitorsDesk::MonitorsDesk(Program& program, MDIMain& main, std::function<QIcon(const QString& key)> menuPicture)
    : program_(program),
      main_(main),
      menuPicture_(std::move(menuPicture)),
      daily_(program.quotes(), history_, program.errorLogs(), program.clock(),
             DailyHistoryDownloads{
                 [this](const QString& url, const QString& caption) {
                     return main_.account().downloads().ReqToDownload(url, caption);
                 },
                 [this](const QString& url, const QString& caption) {
                     return main_.account().downloads().GetFromDownload(url, caption);
                 }}) {
    // A finished read of the daily history starts the next one at once; the clock timer's step
    // picks up the reads that failed.
    QObject::connect(&main_.account().downloads(), &DownloadQueue::readCompletedWithData, &context_, [this] {
        // The zero timer lets the download queue's signal handling return before the next step
        // runs, so Step does not ask for a new download from inside the queue's own signal. With
        // context_ as the receiver, a step still waiting is dropped if the desk is destroyed.
        QTimer::singleShot(0, &context_, [this] { daily_.Step(); });
    });
    // A history that does not open is logged and the desk carries on without it: the windows are
    // handed a null store, and binding names and storing candles are skipped.
    if (!history_.Open(PriceHistoryStore::DefaultPath(program_.root())))
        program_.errorLogs().LogFailure(program_.clock(), kPrefix + QStringLiteral("OpenPriceHistory>> : "),
                                        history_.lastError(), 3049);
    registerWindows();
}

MonitorsDesk::~MonitorsDesk() {
    // The card's callbacks use this desk and its history, so it is deleted here while the members
    // still exist. The QPointer is null if the card was already destroyed by closing or by its
    // parent, so it is not deleted twice.
    if (depth_) delete depth_.data();
}

void MonitorsDesk::checkMenu(const char* item, bool checked) {
    MainMenu::setCheckMark(main_.menu().action(QString::fromLatin1(item)), checked);
}

// Returns false without an active chart, and the caller decides what that means. A null name
// leaves the chart's symbol as it is and sets the tag alone; an empty but non-null name is still
// assigned.
bool MonitorsDesk::setActiveChart(const QString& scripName, const QString& tag) {
    ZentorChartX* chart = main_.chartDesk().ActiveChartControl();
    if (!chart) return false;
    if (!scripName.isNull()) chart->Symbol = scripName;
    chart->Tag = tag;
    return true;
}

// The factories and the callbacks they hand out capture this desk, so it must outlive their use.
// The services are filled by position: an entry added or moved in a services type has to be
// matched here, and neighbours of the same signature would swap without a compile error.
void MonitorsDesk::registerWindows() {
    ShellWindows& windows = main_.windows();
    QuoteStore& quotes = program_.quotes();

    // quotes is a local reference, but capturing it by reference binds to the store itself, so the
    // factory can still use it after this function has returned.
    windows.RegisterFactory(
        FrmActionWatch::WindowName(), QStringLiteral("Action Watch"),
        [this, &quotes]() -> QWidget* {
            FrmActionWatchServices s{
                quotes,
                [this] { return dt::toQDateTime(program_.serverClock().ServerClock()).time(); },
                [this](const QString& name, const QString& code) { return setActiveChart(name, code); },
                [this](const QString& text, const QString& title) {
                    // The window passes text then title, while the message box takes title then
                    // text; the swap is intended and recurs in the other factories.
                    MdlMessageBox::Show(&main_, QMessageBox::Critical, title, text);
                },
                [this](const QString& title, const grid::FlexGridModel& grid) {
                    main_.SaveGridReport(title, grid);
                },
                [this](bool on) { checkMenu("mnuActionWatch", on); }};
            return new FrmActionWatch(std::move(s));
        },
        followPane<FrmActionWatch>());

    windows.RegisterFactory(
        FrmStockPanel::WindowName(), QStringLiteral("StockPanel"),
        [this]() -> QWidget* {
            // The navigator's chart callback passes a null QString as the name, so setActiveChart
            // changes the tag and leaves the symbol alone.
            FrmStockPanelServices s{
                main_.account().master().MasterDB(),
                [this](std::int32_t symbol) { main_.windows().OpenChart(symbol); },
                [this](const QString& tag) { return setActiveChart(QString(), tag); },
                [this] { return main_.chartDesk().ActiveChartControl() != nullptr; },
                [this](std::int32_t symbol) { main_.marketWatch().store().AddScripToFavorites(symbol); },
                [this](std::int32_t symbol) { main_.marketWatch().store().RemoveScripFromFavorites(symbol); },
                [this](std::int32_t panel, const QString& text) {
                    main_.statusbar().SetPanelText(panel, text);
                },
                menuPicture_,
                [this](QWidget* w, QTableView* grid) { main_.wheelHook().WheelHook(w, grid); },
                [this] { main_.wheelHook().WheelUnHook(); },
                [this](const QString& text, const QString& title) {
                    MdlMessageBox::Show(&main_, QMessageBox::Critical, title, text);
                },
                [this](bool on) { checkMenu("mnuStockPanel", on); }};
            return new FrmStockPanel(std::move(s));
        },
        followPane<FrmStockPanel>());

    windows.RegisterFactory(
        FrmMarketScan::WindowName(), QStringLiteral("Market Scan"),
        [this, &quotes]() -> QWidget* {
            // The history is handed over as a function that tests IsOpen at each call, so the
            // window must accept a null store.
            FrmMarketScanServices s{
                main_.account().master().MasterDB(),
                quotes,
                [this]() -> PriceHistoryStore* { return history_.IsOpen() ? &history_ : nullptr; },
                [this] {
                    // Triggering the menu item runs the same handlers as choosing it from the
                    // menu; if the menu has no such item, nothing happens.
                    if (QAction* item = main_.menu().action(QStringLiteral("mnuChangeServer")))
                        item->trigger();
                },
                [this](std::int32_t symbol, const QString& text) { ActionWatch(symbol, text); },
                [this](std::uint32_t colour, const QString& title, const QString& message) {
                    // The setters come first because SetPopupMessage, called last, acts on the
                    // values they leave in the popup.
                    ClassPopup& popup = main_.PopupMessages();
                    popup.setBackColor(colour);
                    popup.setTextColor(0xFFFFFF);
                    popup.setHideIntravel(3000);
                    popup.setTransparency(200);
                    popup.setMessageTitle(title);
                    popup.setMessage(message);
                    popup.setUserTheams(true);
                    popup.SetPopupMessage();
                },
                [this] { return dt::toQDateTime(program_.serverClock().ServerClock()).time(); },
                [this](const QString& text, const QString& title) {
                    MdlMessageBox::Show(&main_, QMessageBox::Critical, title, text);
                },
                [this](bool on) { checkMenu("mnuMarketScan", on); }};
            return new FrmMarketScan(std::move(s));
        },
        followPane<FrmMarketScan>());

#ifdef ZENTOR_HAS_BROWSER
    windows.RegisterFactory(
        FrmBrowser::WindowName(), QStringLiteral("Browser"),
        [this]() -> QWidget* {
            auto* browser = new FrmBrowser();
            browser->setMenuCheck = [this](bool on) { checkMenu("mnuBrowser", on); };
            return browser;
        },
        followPane<FrmBrowser>());
#endif

    windows.RegisterFactory(
        FrmEventTracker::WindowName(), QStringLiteral("Event Tracker"),
        [this, &quotes]() -> QWidget* {
            FrmEventTrackerServices s{
                quotes,
                [this]() -> PriceHistoryStore* { return history_.IsOpen() ? &history_ : nullptr; },
                [this] { return serverDate(); },
                [this] { return main_.marketFeed().feed().IsBroadcastConnected(); },
                [this](const QString& name, const QString& code) {
                    // Unlike the action watch and the navigator, which receive false, the event
                    // tracker gets BasicError 91 when no chart is active, so its calling code has
                    // to be ready for the exception.
                    if (!setActiveChart(name, code))
                        throw BasicError(91, QStringLiteral("Object variable or With block variable not set"));
                },
                [this](std::int32_t symbol) { main_.windows().OpenChart(symbol); },
                [this](std::int32_t symbol) { main_.marketWatch().store().AddScripToFavorites(symbol); },
                menuPicture_,
                [this](const QString& text, const QString& title) {
                    MdlMessageBox::Show(&main_, QMessageBox::Critical, title, text);
                },
                [] { QCoreApplication::processEvents(); },
                [this](bool on) { checkMenu("mnuEventTracker", on); }};
            return new FrmEventTracker(std::move(s));
        },
        [](QWidget* widget, DockPane& pane) {
            // The shared hook runs first, so this pane keeps the shown, hidden and Escape handling
            // and differs just in its dock side.
            followPane<FrmEventTracker>()(widget, pane);
            // Two grids side by side make a wide pane: it docks below the charts.
            pane.InitDockStyle(DockStyle::DockToBottom);
        });

    windows.RegisterFactory(
        FrmMarketsummary::WindowName(), QStringLiteral("Market summary"),
        [this]() -> QWidget* {
            auto* summary = new FrmMarketsummary();
            summary->setMenuCheck = [this](bool on) { checkMenu("mnuMarketSummery", on); };
            return summary;
        },
        followPane<FrmMarketsummary>());
}

// Uses Reference, which loads the window if needed, where stockPanel uses Find and leaves an
// absent window absent. The result is null if there is no such window or its widget is of another
// type, so callers test it.
FrmActionWatch* MonitorsDesk::actionWatchWindow() {
    ShellWindow* w = main_.windows().Reference(FrmActionWatch::WindowName());
    return w ? qobject_cast<FrmActionWatch*>(w->widget()) : nullptr;
}

void MonitorsDesk::ActionWatch(std::int32_t symbol, const QString& description) {
    if (FrmActionWatch* watch = actionWatchWindow()) watch->LogEvent(symbol, description);
}

void MonitorsDesk::LoadMarketDepth(double symbol) {
    // Closing the card deletes it and clears the QPointer, so the next call builds a new one. The
    // flag is reset with it, so the new card is centred again.
    if (!depth_) {
        FrmMarketDepthServices s{
            program_.quotes(), [this] { return main_.marketFeed().feed().IsBroadcastConnected(); },
            [this]() -> PriceHistoryStore* { return history_.IsOpen() ? &history_ : nullptr; },
            [this] { return serverDate(); }};
        depth_ = new FrmMarketDepth(std::move(s), &main_);
        depth_->setAttribute(Qt::WA_DeleteOnClose);
        depthShownOnce_ = false;
    }
    depth_->LoadMarketDepth(symbol);
    if (!depthShownOnce_) {
        depthShownOnce_ = true;
        // Centring waits until the card has loaded, so that it uses the size the card has then.
        // With the owner's centre at (960, 540) and a card of 400 by 300, the top left corner goes
        // to (760, 390). Later calls for the same card skip this and leave it where the user put
        // it.
        const QRect owner = main_.geometry();
        depth_->move(owner.center() - QPoint(depth_->width() / 2, depth_->height() / 2));
    }
}

FrmMarketDepth* MonitorsDesk::marketDepthWindow() const { return depth_.data(); }

FrmStockPanel* MonitorsDesk::stockPanel() const {
    ShellWindow* w = main_.windows().Find(FrmStockPanel::WindowName());
    return w ? qobject_cast<FrmStockPanel*>(w->widget()) : nullptr;
}

QString MonitorsDesk::NavigatorScrip() const {
    const FrmStockPanel* panel = stockPanel();
    return panel ? panel->COMP : QString();
}

std::int32_t MonitorsDesk::serverDate() const {
    const QDate d = dt::toQDateTime(program_.serverClock().ServerClock()).date();
    // Packs the date into one number that sorts by day: 7 March 2024 gives 20240000 + 300 + 7 =
    // 20240307. An invalid date gives 0, since its year, month and day are all 0.
    return static_cast<std::int32_t>(d.year() * 10000 + d.month() * 100 + d.day());
}

void MonitorsDesk::AfterSymbolMaster() {
    // The history's scrip ids and its daily history follow once the events of the moment have run:
    // at login that is the rest of the road, up to the feed's connection, which a full-size master
    // (a row per contract to compare or write) would otherwise hold up. Asked twice, they run once.
    if (ShellWindow* w = main_.windows().Reference(FrmStockPanel::WindowName()))
        if (auto* panel = qobject_cast<FrmStockPanel*>(w->widget())) panel->ReloadWhenShown();
    if (!historyBindPending_) {
        historyBindPending_ = true;
        QTimer::singleShot(0, &context_, [this] { BindHistoryToMaster(); });
    }
}

void MonitorsDesk::BindHistoryToMaster() {
    // Cleared before the work starts, so a master load reported during it queues another pass
    // instead of being lost.
    historyBindPending_ = false;
    // The names are matched before the daily history starts, so the feed begins with the new
    // master's ids in the store. A negative result means failure; it is logged, and the daily feed
    // is started all the same, as it also is when the store is closed.
    if (history_.IsOpen() && history_.SyncScripNames(program_.quotes()) < 0)
        program_.errorLogs().LogFailure(program_.clock(), kPrefix + QStringLiteral("SyncScripNames>> : "),
                                        history_.lastError(), 3049);
    daily_.Start(program_.server().ServerBaseUrl, serverDate());
    // The last of a new master's one-off work (the navigator on screen refills before this): the
    // heap gives back the pages that work freed.
    ReleaseFreedMemory();
}

void MonitorsDesk::StoreCandleLists() {
    if (!history_.IsOpen()) return;
    if (history_.StoreCandleLists(program_.quotes()) < 0)
        program_.errorLogs().LogFailure(program_.clock(), kPrefix + QStringLiteral("StoreCandleLists>> : "),
                                        history_.lastError(), 3049);
}

void MonitorsDesk::ClockTick() {
    daily_.Step();
    // The monotonic clock keeps the count of minutes steady when the system time is changed. The
    // division cuts to whole minutes: ticks at 60500 and 119500 both give 1, and one at 120500
    // gives 2 and triggers a store.
    const qint64 minute = program_.clock().monotonic().count() / 60000;
    if (minute == lastStoredMinute_) return;
    // The first tick just records its minute, because lastStoredMinute_ starts at -1. The minute
    // is recorded before storing, so a failed store is not repeated on the next second but waits
    // for the next minute.
    const bool first = lastStoredMinute_ < 0;
    lastStoredMinute_ = minute;
    if (!first) StoreCandleLists();
}

}  // namespace zentor
