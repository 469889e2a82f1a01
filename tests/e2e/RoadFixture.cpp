/*
 * Runs the whole trading program inside one test process against a simulator started as a separate
 * server, and plays the trader's part through the real windows. A Road starts the simulator,
 * points the program's settings files at it, then builds the program and its main window and waits
 * for login and feed. Program time is a manual clock that the pacer drags after real time at the
 * simulator's rate, so the program moves on while a test waits through run or runUntil. The order
 * matters: simulator, pacer, settings, launch, then charts or broker, and the window pointers kept
 * here hold until the next quit. The remaining helpers click as the trader would, steer the
 * simulated broker by HTTP and compare its orders with the program's books.
 */
#include "tests/e2e/RoadFixture.h"

#include "chart/forms/ChartDesk.h"
#include "chart/forms/FrmChart.h"
#include "chart/forms/MdlChart.h"
#include "marketdata/QuoteStore.h"
#include "orders/BrokerTable.h"
#include "orders/OrderPipeline.h"
#include "orders/bridges/BrokerHttp.h"
#include "platform/IniFile.h"
#include "settings_store/RobotSettings.h"
#include "settings_store/SettingsStore.h"
#include "shell/AccountServices.h"
#include "shell/BrokerDesk.h"
#include "shell/FrmMessageEvents.h"
#include "shell/MainMenu.h"
#include "shell/MarketFeed.h"
#include "shell/MdlStatusbar.h"
#include "shell/RobotTrading.h"
#include "shell/ShellWindows.h"
#include "shell/app/Workstation.h"
#include "tests/shell/WorkspaceDialogHand.h"
#include "tests/support/AnswerBoxes.h"
#include "tools/demo/DemoHand.h"
#include "tools/runhome/DemoRoot.h"
#include "monitors/panes/IndexTicker.h"
#include "monitors/panes/windows/FrmIndexWatch.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/FlexGridModel.h"
#include "tradewindow/views/TradeCommands.h"
#include "tradewindow/windows/FrmToolbarRoboticTrade.h"
#include "tradewindow/windows/FrmTradeManager.h"
#include "tradewindow/windows/FrmNotes.h"
#include "tradewindow/windows/ManualOrderBar.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QToolButton>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <map>
#include <set>

namespace zentor::e2e {

// The real-time origin is taken at construction, so the pacer has to be made close to the moment
// the simulator starts, or the two clocks begin apart.
SimPacedPump::SimPacedPump(std::shared_ptr<ManualClock> clock, QDateTime simStart, int rate)
    : clock_(std::move(clock)),
      simStart_(std::move(simStart)),
      rate_(rate),
      startedAt_(std::chrono::steady_clock::now()) {}

namespace {
// The real time one pass of a wait of the program may take and still count whole. At the usual
// rate of 60 a pass of 10 ms handed the wait 600 ms of the program's clock: on a machine running
// every suite at once the program's 10-second broker wait ran out in under 20 such passes, while
// the simulator, as busy, had not answered yet.
constexpr qint64 kMostPassRealMs = 2;
}  // namespace

// Works from the whole real time since the start, not from pass to pass, so rounding does not add
// up. At a rate of 60, 250 ms of real time give simStart plus 15 seconds.
QDateTime SimPacedPump::simNow() const {
    const auto real =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - startedAt_);
    return simStart_.addMSecs(real.count() * rate_);
}

// A negative limit means no limit. The clock is only moved forward: when it is level with simNow()
// or ahead of it nothing happens, and what a limit cuts off stays as lag for a later call to make
// up.
void SimPacedPump::followAtMost(qint64 mostMs) {
    qint64 behind = clock_->now().msecsTo(simNow());
    if (mostMs >= 0) behind = std::min(behind, mostMs);
    if (behind > 0) clock_->advance(std::chrono::milliseconds(behind));
}

// Closes the whole gap at once, however long the machine was busy.
void SimPacedPump::follow() { followAtMost(-1); }

// The wait the program itself makes while it needs an answer. With ms = 10 at a rate of 60 the
// span is max(10, 60) + 2 * 60 = 180 ms of program time, for a sleep of 1 ms; with ms = 600 it is
// 720 ms for a sleep of 10 ms.
void SimPacedPump::pump(int ms) {
    // A pass spans its sleep, at least a millisecond of real time, and the events it ran, up to
    // kMostPassRealMs of real time: more is a machine busy elsewhere.
    const qint64 span = std::max<qint64>(ms, rate_) + kMostPassRealMs * rate_;
    // Read before the events run, because a handler may wait in a pump of its own and move the
    // clock; that share is taken off the span below.
    const QDateTime start = clock_->now();
    QCoreApplication::processEvents();
    QThread::msleep(static_cast<unsigned long>(std::max(1, ms / rate_)));
    // If nested waits used 100 ms of a span of 180, 80 are left. The floor of 0 is needed: a
    // negative remainder would reach followAtMost as "no limit" and hand over the whole lag.
    followAtMost(std::max<qint64>(0, span - start.msecsTo(clock_->now())));
    if (inWait) inWait();
}

// The test's own wait, with no limit on the catching up, unlike pump. The clock is brought level
// before the events, so handlers see the present time, and again after the sleep.
void SimPacedPump::run(int ms) {
    follow();
    QCoreApplication::processEvents();
    QThread::msleep(static_cast<unsigned long>(std::max(1, ms / rate_)));
    follow();
}

// Any id without a case of its own gets Zebu's name.
QString BrokerDisplayName(std::int16_t id) {
    switch (id) {
        case BrokerIds::Flattrade: return QStringLiteral("Flattrade");
        case BrokerIds::BNRathi: return QStringLiteral("B N Rathi");
        case BrokerIds::Nuvama: return QStringLiteral("Nuvama");
        default: return QStringLiteral("Zebu");
    }
}

// The prefix of the broker's test routes, shared by the order lists and the healing call, so those
// need no case for each broker.
QString Road::simBrokerPath() const {
    return brokerId == BrokerIds::Nuvama ? QStringLiteral("/sim/nuvama") : QStringLiteral("/sim/broker");
}

// The clock reads options.simStart and not o, which has been moved from by then.
Road::Road(RoadOptions o) : options(std::move(o)), clock(std::make_shared<ManualClock>(options.simStart)) {}

Road::~Road() {
    beforeAnswer = nullptr;  // it may reach a test's locals, gone by now
    // The main window was built on *program, so it has to go first.
    main.reset();
    program.reset();
}

// Needs a running simulator for its address and feed port, and has to be done before launch()
// builds the program on this home folder. The assertion inside returns only from this method, so
// the caller checks it with ASSERT_NO_FATAL_FAILURE.
void Road::writeSettings() {
    IniFile others(root.path(QStringLiteral("\\settings\\Others.ini")));
    // Candidate1 to Candidate5 carry the same address, so whichever one is chosen leads to the
    // simulator.
    for (int i = 1; i <= 5; ++i)
        others.write(QStringLiteral("SERVER"), QStringLiteral("Candidate%1").arg(i), sim.httpBase());
    others.write(QStringLiteral("IDENTITY"), QStringLiteral("ProductId"),
                 QStringLiteral("10000-20000-30000-40000-50"));
    // Both hosts name this machine; the port is the one the simulator gives for its feed.
    others.write(QStringLiteral("BROADCAST"), QStringLiteral("Host1"), QStringLiteral("127.0.0.1"));
    others.write(QStringLiteral("BROADCAST"), QStringLiteral("Host2"), QStringLiteral("localhost"));
    others.write(QStringLiteral("BROADCAST"), QStringLiteral("Port"), QString::number(sim.feedPort()));

    // The demo's market hours: the robot takes no new position from ten minutes before the close
    // and squares off five minutes before it, on one-minute candle charts.
    ASSERT_TRUE(DemoRoot::WriteMarketHours(root.root(), options.marketOpen, options.marketClose, options.mcxClose));

    // Every broker the simulator plays, at its address.
    IniFile brokers(root.path(QStringLiteral("\\settings\\Brokers.ini")));
    // The four sections share one address; the simulator tells the brokers apart by path.
    for (const char* section : {"ZEBU", "BNRATHI", "FLATTRADE", "NUVAMA"})
        brokers.write(QString::fromLatin1(section), QStringLiteral("API Host"), sim.httpBase());
    brokers.write(QStringLiteral("FLATTRADE"), QStringLiteral("Token Host"), sim.httpBase());
    brokers.write(QStringLiteral("FLATTRADE"), QStringLiteral("Login Host"), sim.httpBase());
    brokers.write(QStringLiteral("FLATTRADE"), QStringLiteral("Login Path"), QStringLiteral("/flattrade/auth"));
    brokers.write(QStringLiteral("NUVAMA"), QStringLiteral("Login Host"), sim.httpBase());
    brokers.write(QStringLiteral("NUVAMA"), QStringLiteral("AppIdKey"), QStringLiteral("SIMAPPIDKEY"));
}

// The simulator is given the same start time and rate as the pacer, which keeps the two clocks in
// step without any exchange between them. Each later step relies on the one before, so the first
// failure ends the method.
void Road::start() {
    QStringList args{
        QStringLiteral("--clock"),         options.simStart.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
        QStringLiteral("--clock-rate"),    QString::number(options.clockRate),
        QStringLiteral("--scenario"),      QStringLiteral("trend-turn"),
        QStringLiteral("--trend-minutes"), QString::number(options.trendMinutes)};
    args << options.extraSimArgs;
    ASSERT_TRUE(sim.start(args)) << sim.errorText().toStdString();
    // Made only once the simulator is up: the time its start took is not counted into the
    // program's clock.
    pacer = std::make_shared<SimPacedPump>(clock, options.simStart, options.clockRate);
    ASSERT_NO_FATAL_FAILURE(writeSettings());
    ASSERT_NO_FATAL_FAILURE(launch());
}

// Closes the program as the trader does. If Form_Unload refuses, the test fails here with the
// message boxes so far, and the program is left standing.
void Road::quit() {
    ASSERT_TRUE(main->Form_Unload(1)) << boxes.join(u'\n').toStdString();
    // Both point to windows that go with main, so they are cleared before it is destroyed;
    // launch() finds the trade manager anew, and a chart has to be opened again.
    chart = nullptr;
    tradeManager = nullptr;
    main.reset();
    program.reset();
    QApplication::processEvents();
}

// The same teardown as quit() without Form_Unload, for a program that has already ended by itself.
// Simulator, clock, pacer and home folder are kept, so the new program finds what the last one
// saved.
void Road::startAgainAfterItEnded() {
    chart = nullptr;
    tradeManager = nullptr;
    main.reset();
    program.reset();
    QApplication::processEvents();
    ASSERT_NO_FATAL_FAILURE(launch());
}

// The simulator runs on meanwhile, and the new program takes the same clock onward; the session's
// time does not start over.
void Road::restart() {
    ASSERT_NO_FATAL_FAILURE(quit());
    ASSERT_NO_FATAL_FAILURE(launch());
}

// Moves the whole run to another start time. The program has to quit while its simulator still
// answers, and only then is the simulator stopped.
void Road::restartOn(const QDateTime& simStart) {
    ASSERT_NO_FATAL_FAILURE(quit());
    sim.stop();
    options.simStart = simStart;
    // The pacer only ever advances a clock, so a start that lies earlier needs a new one. start()
    // then builds a new pacer on it and writes the settings again with the new simulator's
    // addresses.
    clock = std::make_shared<ManualClock>(simStart);
    ASSERT_NO_FATAL_FAILURE(start());
}

// Needs the pacer and the settings files, so it comes after start() has made them. It returns with
// the trader logged in, the feed connected and tradeManager set, or with a fatal failure recorded.
void Road::launch() {
    RegisterDesktopFonts();  // as the program does at start, so the screenshots show its fonts
    ProgramOptions o;
    o.home = root.root().root();
    o.clock = clock;
    o.pump = pacer;
    program = std::make_unique<Program>(o);
    // Stored ahead of the main window and of StartUpLogin below.
    program->settings().SaveLoginSettings({1, QStringLiteral("DEMO"), QStringLiteral("DEMO123")});
    main = std::make_unique<MDIMain>(*program);

    // Answers every message box with its first button, keeping its text; a platform message box
    // (the scrip master update's, the workspace dialog's) is closed with its OK.
    auto* answer = new QTimer(main.get());
    // A modal box runs an event loop of its own in which this timer still fires, so the box is
    // answered while the call that opened it is waiting. The timer belongs to main and stops with
    // it, which also ends the use of this.
    QObject::connect(answer, &QTimer::timeout, [this] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (test::AnswerPlatformBox(w, boxes)) continue;
            if (w->objectName() != QLatin1String("frmMsgBox") || !w->isVisible()) continue;
            QStringList texts;
            for (QLabel* l : w->findChildren<QLabel*>())
                if (!l->text().isEmpty()) texts << l->text();
            // A box that beforeAnswer holds back is not noted yet; the next tick, 20 ms later,
            // asks again. Its text goes into boxes when it is let through.
            if (beforeAnswer && !beforeAnswer(texts.join(u' '))) continue;  // left open for now
            boxes << texts.join(u' ');
            // A line of the message under the buttons is a line the trader cannot read.
            auto* label = w->findChild<QLabel*>(QStringLiteral("lblMsg"));
            auto* strip = w->findChild<QWidget*>(QStringLiteral("PicBox"));
            if (label && strip) {
                // A wrapped label needs the height its width calls for; an unwrapped one its size
                // hint. A label at y = 10 and 40 high has its bottom at 49: a strip at y = 50 is
                // clear of it, one at 49 counts as cut.
                const int needed =
                    label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
                if (label->height() < needed || label->geometry().bottom() >= strip->y()) boxesCut << boxes.last();
            }
            const auto buttons = w->findChildren<QPushButton*>(QStringLiteral("btnAction"));
            if (!buttons.isEmpty()) buttons.first()->click();
        }
    });
    answer->start(20);

    main->resize(1400, 900);
    main->show();
    main->account().StartUpLogin();
    // The limits are real milliseconds: at a rate of 60, 30000 stands for up to half an hour of
    // the program's time. On a timeout the boxes answered so far are printed.
    ASSERT_TRUE(runUntil([this] { return program->shell().IsLoggedIn; }, 30000))
        << boxes.join(u'\n').toStdString();
    ASSERT_TRUE(runUntil([this] { return main->marketFeed().feed().IsBroadcastConnected(); }, 20000));
    // Owned by the main window and looked up at each launch, since a restart replaces it.
    tradeManager = main->findChild<FrmTradeManager*>();
    ASSERT_NE(tradeManager, nullptr);
}

// Lets the demo's hand do the opening, one step for each pass of runUntil, until it says it is
// done or 60 real seconds are over. Only then are its chart and scrip read.
void Road::openNiftyChartAndStartRobot() {
    DemoHand hand(*program, *main);
    ASSERT_TRUE(runUntil(
        [&] {
            hand.step();
            return hand.done();
        },
        60000));
    niftyId = hand.niftyId();
    chart = hand.chart();
    // entry() looks up by this id, so it has to be set before the check below.
    entryId = chart->scrip.TradeManagerID;
    chartOpened = clock->now();
    ASSERT_TRUE(entry().RobotTradeOn);
}

// Starts the robot on the listed charts with a single menu command. The check at the end looks
// only at the first scrip's entry, the one entry() stands for.
void Road::openChartsAndStartRobot(const std::vector<std::int32_t>& scrips) {
    ASSERT_NO_FATAL_FAILURE(openTradedCharts(scrips));
    QAction* startAll = tradeManager->menuItem(QStringLiteral("mnuStartALL"));
    ASSERT_NE(startAll, nullptr);
    startAll->trigger();
    ASSERT_TRUE(entry().RobotTradeOn);
}

// The list must not be empty: its first scrip becomes the chart and the entry that the other
// methods work on.
void Road::openTradedCharts(const std::vector<std::int32_t>& scrips) {
    ASSERT_FALSE(scrips.empty());
    chartScrips = scrips;
    // Loaded means the scrip is set, the trade manager has an entry for it and there is at least
    // one record; a window that merely exists is not enough to trade on.
    const auto loaded = [this](std::int32_t scrip) -> ChartWindow* {
        for (FrmChart* form : main->chartDesk().Forms()) {
            ChartWindow& w = form->chartWindow();
            if (w.scrip.ScripID == scrip && w.scrip.TradeManagerID > 0 && w.StockChart.RecordCount() > 0) return &w;
        }
        return nullptr;
    };
    // A weaker test than loaded: it asks for no records and no entry, and the tag alone will do,
    // so a chart still loading is not opened a second time.
    const auto shown = [this](std::int32_t scrip) {
        for (FrmChart* form : main->chartDesk().Forms()) {
            const ChartWindow& w = form->chartWindow();
            if (w.scrip.ScripID == scrip || w.StockChart.Tag == QString::number(scrip)) return true;
        }
        return false;
    };
    // A chart the login brought back from the last session is the trader's own: none beside it.
    for (std::int32_t scrip : scrips)
        if (!shown(scrip)) main->windows().OpenChart(scrip);
    // The charts load side by side under one limit of 60 real seconds, and the wait ends when the
    // last of them is ready.
    ASSERT_TRUE(runUntil(
        [&] {
            for (std::int32_t scrip : scrips)
                if (loaded(scrip) == nullptr) return false;
            return true;
        },
        60000))
        << "the charts did not load";
    // Not null, since the wait has just found each scrip loaded and no event has run in between.
    chart = loaded(scrips.front());
    entryId = chart->scrip.TradeManagerID;
    chartOpened = clock->now();
}

// The quantity is filed under the symbol's exchange as well as its scrip, so the scrip must be one
// the quote store knows.
void Road::setQuantity(std::int32_t scrip, std::int32_t quantity) {
    const SymbolRecord* symbol = program->quotes().SymbolAt(scrip);
    ASSERT_NE(symbol, nullptr);
    program->settings().QtyHistoryValue(symbol->Exchange, scrip, 1, quantity);
}

// Calls the account's connection directly and checks the state at once: the connection has to be
// complete when the call returns. connectByTheAccountButton is the way that waits.
void Road::connectBroker() {
    useSimBrokerAccount();
    FrmToolbarRoboticTrade* toolbar = main->RobotTradeToolbar();
    ASSERT_NE(toolbar, nullptr);
    main->brokers().ApiTradingAccount(toolbar->buttonTag(1), 1);
    const TradeManagerState& state = program->tradeManager();
    ASSERT_TRUE(state.BrokerConnected) << boxes.join(u'\n').toStdString() << eventLines().join(u'\n').toStdString();
    ASSERT_EQ(state.TradingState, TradingStates::Live);
}

// Goes through the toolbar's button and gives a login that finishes later up to 20 real seconds.
void Road::connectByTheAccountButton() {
    useSimBrokerAccount();
    FrmToolbarRoboticTrade* toolbar = main->RobotTradeToolbar();
    ASSERT_NE(toolbar, nullptr);
    toolbar->button(1)->click();
    const TradeManagerState& state = program->tradeManager();
    const BrokerSession& session = main->robotTrading().orders().Broker().Session();
    // The result is not used, as the assertion below decides. WebAuthState at 0 ends the wait too,
    // so a session with no connection to come fails straight away with the log instead of after
    // the full time.
    runUntil([&] { return state.BrokerConnected || session.WebAuthState == 0; }, 20000);
    ASSERT_TRUE(state.BrokerConnected) << boxes.join(u'\n').toStdString() << logTail();
}

// Valid once a chart has been opened through one of the methods that set entryId. It hands out the
// live entry, so a test sees later changes through it.
TradeManagerEntry& Road::entry() { return program->tradeManager().at(entryId); }

// Symbols are counted from 1, which leaves 0 free to mean that no symbol has this name. The first
// match is returned.
std::int32_t Road::scripNamed(const QString& tradingSymbol) const {
    QuoteStore& quotes = program->quotes();
    for (std::int32_t i = 1; i <= quotes.SymbolCount(); ++i)
        if (quotes.SymbolAt(i)->TradingSymbol == tradingSymbol) return i;
    return 0;
}

void Road::saveWorkspace(const QString& name) { ASSERT_TRUE(test::saveWorkspace(*main, name)); }

void Road::loadWorkspace(const QString& name) { ASSERT_TRUE(test::loadWorkspace(*main, name)); }

// A handle that has no form at the chart desk is left out. The pointers lead into the forms and
// hold only while those charts stay open.
std::vector<ChartWindow*> Road::openCharts() const {
    std::vector<ChartWindow*> charts;
    for (const ChartWindowSet::Chart& c : main->windows().LoadedCharts())
        if (FrmChart* form = main->chartDesk().FormByHandle(c.handle)) charts.push_back(&form->chartWindow());
    return charts;
}

// Sets the account straight into the program's settings, with id and name both taken from
// brokerId. It has to run before connecting, and again after anything that writes another account
// over it.
void Road::useSimBrokerAccount() {
    RobotSettings& settings = program->robotSettings();
    settings.ApiBrokerId = brokerId;
    settings.ApiBrokerName = BrokerDisplayName(brokerId);
    settings.ApiUserId = QStringLiteral("SIMUSER1");
    settings.ApiPassword = QStringLiteral("sim-pass-1");
    settings.ApiKey = QStringLiteral("SIMAPIKEY1");
    settings.ApiSecretKey = QStringLiteral("SIMSECRET1");
    program->shell().DisclaimerEnabled = false;
}

// Chooses the product through the settings window, as the trader would. The product must match the
// list's text; findText gives -1 otherwise and the test stops there.
void Road::setNfoProduct(const QString& product) {
    QAction* item = main->menu().members(QStringLiteral("mnuSettings")).value(1);
    ASSERT_NE(item, nullptr);
    item->trigger();
    auto* window = main->findChild<QDialog*>(QStringLiteral("FrmSettingsRobotic"));
    ASSERT_NE(window, nullptr);
    auto* list = window->findChild<QComboBox*>(QStringLiteral("ComNFOProductType"));
    ASSERT_NE(list, nullptr);
    const int index = list->findText(product);
    ASSERT_GE(index, 0) << product.toStdString();
    list->setCurrentIndex(index);
    // Qt emits activated only when a user picks an item, not for setCurrentIndex, so the window's
    // handler has to be told by hand.
    Q_EMIT list->activated(index);
    auto* apply = window->findChild<QPushButton*>(QStringLiteral("CmdRoboticApply"));
    ASSERT_NE(apply, nullptr);
    apply->click();
    window->hide();
    run(1000);  // as the trader reads the window's answer before the next step
    ASSERT_EQ(program->robotSettings().NfoProductType, product);
    // The simulator's broker account was set into the settings, not through the window, whose Apply
    // has just written the window's own account over it: the session connected stays as it was.
    useSimBrokerAccount();
}

namespace {

// The row of the trade manager's current view whose `column` holds `number`; 0 when none.
int roadRowHolding(const FrmTradeManager& window, int column, double number) {
    // gridModel() is not const, hence the cast; the model is only read here.
    const grid::FlexGridModel& model = const_cast<FrmTradeManager&>(window).gridModel();
    // Row 0 holds the captions, so the search starts at 1 and 0 can mean "none". Empty cells are
    // skipped before they are read as a number, so a search for 0 does not stop at a blank row.
    for (int row = 1; row < model.rows(); ++row)
        if (!model.text(row, column).isEmpty() && TradeCommands::CellNumber(model.text(row, column)) == number)
            return row;
    return 0;
}

// A click on the `button` cell of `tab`'s row whose `keyColumn` holds `key`, and the order bar it
// opened placed.
bool clickRowAndPlaceOrder(MDIMain& main, FrmTradeManager& window, const QString& tab, int keyColumn, double key,
                           int button) {
    // The tab comes first, as the rows and columns searched below are those of the view now shown.
    window.selectMainTab(tab);
    if (tab == FrmTradeManager::KeyStockManager()) window.selectSubTab(FrmTradeManager::KeyBasic());
    // Calls the timer's handler at once instead of waiting for its next tick, so the view is
    // brought up to date before the row is looked for.
    window.timTimer_RoboTrade_Timer();
    const int row = roadRowHolding(window, keyColumn, key);
    if (row < 1) return false;
    // Emits what the grid sends for a real press of the left button. The bar is checked right
    // after it, so the click has to open it within this call.
    Q_EMIT window.FlxOrders().cellMousePressed(row, button, Qt::LeftButton, QPoint(10, 10));
    FrmOrderEntry& bar = main.OrderEntry();
    if (!bar.isVisible()) return false;
    bar.CmdPlaceOrder()->click();
    // True says that the order button was pressed, not that the order was accepted; that has to be
    // read from the requests or from the broker.
    return true;
}

}  // namespace

// Works on the row of entryId in the stock manager. Only the exact text "BUY" takes the first
// button; any other text takes the second.
bool Road::traderOrders(const QString& side) {
    return clickRowAndPlaceOrder(*main, *tradeManager, FrmTradeManager::KeyStockManager(), TradeGridColumns::EntryNo,
                                 entryId,
                                 side == QLatin1String("BUY") ? TradeGridColumns::Button1 : TradeGridColumns::Button2);
}

// The row is found by scrip code, not by entry, and only while the net positions view has a row
// for it; otherwise the result is false.
bool Road::traderExits(std::int32_t scrip) {
    return clickRowAndPlaceOrder(*main, *tradeManager, FrmTradeManager::KeyNetPositions(), TradeGridColumns::Code,
                                 scrip, TradeGridColumns::Button3);
}

// Sets the target, or the stop loss when target is false, through the cell's editor. False comes
// back when the row, the column or the editor is not there, and no price has been entered then.
bool Road::setPriceInStockManager(bool target, double points) {
    FrmTradeManager& window = *tradeManager;
    window.selectMainTab(FrmTradeManager::KeyStockManager());
    window.selectSubTab(FrmTradeManager::KeyBasic());
    window.timTimer_RoboTrade_Timer();
    const int row = roadRowHolding(window, TradeGridColumns::EntryNo, entryId);
    const grid::FlexGridModel& model = window.gridModel();
    int col = -1;
    // The column is found by its caption in row 0, so it may move within the grid; the loop stops
    // at the first match.
    for (int c = 0; c < model.cols() && col < 0; ++c)
        if (model.text(0, c).trimmed() == (target ? QLatin1String("Target") : QLatin1String("StopLoss"))) col = c;
    if (row < 1 || col < 0) return false;
    Q_EMIT window.FlxOrders().cellDoubleClicked(row, col);
    FrmNotes* editor = nullptr;
    // The editor is a window of its own and not reached through the trade manager, so it is looked
    // for among the visible top-level windows.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* notes = qobject_cast<FrmNotes*>(w); notes && notes->isVisible()) editor = notes;
    if (editor == nullptr) return false;
    editor->cboPriceType()->setCurrentIndex(2);  // points from the position's price
    editor->txtPrice()->setText(QString::number(points));
    editor->cmdPrice()->click();
    return true;
}

// An empty list may mean that there are no events or that the events window does not exist.
QStringList Road::eventLines() const {
    QStringList lines;
    auto* log = main->findChild<FrmMessageEvents*>();
    if (log == nullptr) return lines;
    const QAbstractItemModel& book = log->book();
    for (int row = 1; row < book.rowCount(); ++row) lines << book.index(row, 1).data().toString();
    return lines;
}

// The length is real time: run(1000) at a rate of 60 is about a minute for the program. Each pass
// asks the pacer for 5 * 60 = 300 ms of program time, which it sleeps off in 5 ms.
void Road::run(int realMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
    while (std::chrono::steady_clock::now() < end) {
        pacer->run(5 * options.clockRate);
        if (watch) watch();
    }
}

// The condition is tested before the limit, so one that already holds returns without running any
// events, and one met in the last pass still counts. watch runs after each pass, ahead of the next
// test.
bool Road::runUntil(const std::function<bool()>& done, int realMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        pacer->run(5 * options.clockRate);
        if (watch) watch();
    }
    return true;
}

// The flag alone is not enough: the position must also be flat and no request may still be
// working, or a late fill could open it again. The limit of 150 real seconds is two and a half
// hours of program time at a rate of 60.
bool Road::runUntilSquaredOff() {
    const TradeManagerState& state = program->tradeManager();
    return runUntil(
        [&] {
            return state.SquaredOffFlags.Nfo && entry().NetQty == 0 && nothingWorking();
        },
        150000);
}

bool Road::nothingWorking() const {
    // A request in Unknown counts as working, so the square-off is not taken as finished while one
    // is in that state.
    return requestsIn(OrderStatuses::Pending) + requestsIn(OrderStatuses::Process) +
               requestsIn(OrderStatuses::Unknown) ==
           0;
}

// Uses the system's clock and a pump of its own, not the fixture's manual clock and pacer, so the
// call's waiting is measured in real time. True needs both an answer and status 200.
bool Road::simPost(const QString& pathAndQuery) {
    SystemClock real;
    QtEventPump pump;
    BrokerHttp http(real, pump);
    const BrokerReply reply = http.Post(sim.httpBase() + pathAndQuery, "text/plain", QByteArray("{}"));
    return reply.outcome == BrokerReply::Outcome::Answered && reply.status == 200;
}

namespace {

// A query of the jData brokers' test route ("/sim/broker/mode?...", "/sim/broker/expire") in the
// words of Nuvama's ("/sim/nuvama/..."): the same fates, the steps and answers named as it names
// them. Empty for one it has no word for.
QString nuvamaRoute(const QString& dialect) {
    // The query is split at the first question mark only, so a later one stays part of it.
    const QString path = dialect.section(u'?', 0, 0);
    QString query = dialect.section(u'?', 1);
    // "/sim/broker" is 11 characters long, so "/sim/broker/expire" keeps "/expire" and becomes
    // "/sim/nuvama/expire", with its query unchanged.
    if (path != QLatin1String("/sim/broker/mode"))
        return QStringLiteral("/sim/nuvama") + path.mid(11) + (query.isEmpty() ? QString() : u'?' + query);
    if (query.startsWith(QLatin1String("next="))) return QStringLiteral("/sim/nuvama/mode?") + query;
    if (query == QLatin1String("working=&then=fill")) return QStringLiteral("/sim/nuvama/mode?step=status&answer=ok");
    if (query == QLatin1String("working=OPEN&then=stay"))
        return QStringLiteral("/sim/nuvama/mode?step=status&answer=stay");
    static const std::pair<const char*, const char*> kSteps[] = {
        {"op=PlaceOrder", "step=place"}, {"op=OrderBook", "step=book"}, {"op=SingleOrdHist", "step=status"},
        {"op=CancelOrder", "step=cancel"}, {"op=QuickAuth", "step=login"}};
    bool named = false;
    // For example "op=PlaceOrder&answer=not-ok&emsg=No" becomes "step=place&answer=error&msg=No"
    // by the end of the function. The loop does not stop at the first hit, so a query naming
    // several operations has each one in the table translated.
    for (const auto& [op, step] : kSteps)
        if (query.contains(QLatin1String(op))) {
            query.replace(QLatin1String(op), QLatin1String(step));
            named = true;
        }
    // Without a known step the query would mean nothing to Nuvama's route; simBroker takes the
    // empty result as a failure and posts nothing.
    if (!named) return {};
    // A refusal: the jData brokers' "Not_Ok" with its text is Nuvama's error with its message.
    query.replace(QLatin1String("answer=not-ok"), QLatin1String("answer=error"));
    query.replace(QLatin1String("emsg="), QLatin1String("msg="));
    query.replace(QLatin1String("answer=hang"), QLatin1String("answer=none"));
    query.replace(QLatin1String("answer=booked-hang"), QLatin1String("answer=booked-none"));
    return QStringLiteral("/sim/nuvama/mode?") + query;
}

}  // namespace

// Tests write their routes in one dialect, the jData brokers', and this turns them into Nuvama's
// when that broker is played. False also covers a route that has no translation.
bool Road::simBroker(const QString& dialectPathAndQuery) {
    if (brokerId != BrokerIds::Nuvama) return simPost(dialectPathAndQuery);
    const QString route = nuvamaRoute(dialectPathAndQuery);
    return !route.isEmpty() && simPost(route);
}

bool Road::healBrokerAt(const QDateTime& at) {
    // The time is the simulator's, not real time. The space between date and time is already
    // written as %20, since the text goes into the address as it stands.
    return simPost(simBrokerPath() + QStringLiteral("/heal?at=") +
                   at.toString(QStringLiteral("yyyy-MM-dd%20hh:mm:ss")));
}

// Gives back the body whatever the outcome or status was; brokerList is the one that checks them.
QString Road::simText(const QString& pathAndQuery) {
    SystemClock real;
    QtEventPump pump;
    BrokerHttp http(real, pump);
    return http.Send("GET", sim.httpBase() + pathAndQuery, {}, {}, {}).body;
}

// A body that is not a JSON array gives an empty array.
QJsonArray Road::simJson(const QString& pathAndQuery) {
    return QJsonDocument::fromJson(simText(pathAndQuery).toUtf8()).array();
}

// The signed sum of the fills: 75 bought and 50 sold give 25, and a short position is negative.
// Orders without a fill add nothing. An empty symbol adds up the whole account.
qint64 Road::heldAtTheBroker(const QString& tradingSymbolApi) {
    qint64 held = 0;
    for (const QJsonValue& v : brokerOrders()) {
        const QJsonObject o = v.toObject();
        if (!tradingSymbolApi.isEmpty() && o.value(QStringLiteral("tsym")).toString() != tradingSymbolApi) continue;
        const qint64 filled = o.value(QStringLiteral("fillshares")).toInteger();
        held += o.value(QStringLiteral("trantype")).toString() == QLatin1String("S") ? -filled : filled;
    }
    return held;
}

QJsonArray Road::brokerOrders() { return brokerList(QStringLiteral("/orders"), "order list"); }

QJsonArray Road::brokerRefusedPlacements() {
    return brokerList(QStringLiteral("/refused"), "list of refused placements");
}

// An unreadable list is recorded as a failure besides coming back empty; otherwise
// expectNothingAtTheBroker would take the empty array for a broker without orders. The failure is
// not fatal, so the caller goes on.
QJsonArray Road::brokerList(const QString& route, const char* what) {
    SystemClock real;
    QtEventPump pump;
    BrokerHttp http(real, pump);
    const BrokerReply reply = http.Send("GET", sim.httpBase() + simBrokerPath() + route, {}, {}, {});
    const QJsonDocument list = QJsonDocument::fromJson(reply.body.toUtf8());
    if (reply.outcome != BrokerReply::Outcome::Answered || reply.status != 200 || !list.isArray()) {
        ADD_FAILURE() << "the simulated broker's " << what << " could not be read (status " << reply.status
                      << "): " << reply.body.left(200).toStdString();
        return {};
    }
    // Nuvama knows a contract by its exchange token and takes the trading symbol the bridge spells
    // in its own way (an index option of a weekly expiry under its month): an order is named here
    // by the master's symbol of its token, as the program names it, and keeps the spelling sent.
    QJsonArray orders = list.array();
    for (QJsonValueRef v : orders) {
        QJsonObject o = v.toObject();
        const QString token = o.value(QStringLiteral("token")).toString();
        // An order that carries no token keeps the symbol the broker gave it.
        if (token.isEmpty()) continue;
        QuoteStore& quotes = program->quotes();
        for (std::int32_t i = 1; i <= quotes.SymbolCount(); ++i) {
            const SymbolRecord& s = *quotes.SymbolAt(i);
            // Token and exchange must both match, since a token number identifies a contract only
            // within its exchange.
            if (QString::number(s.Token) != token || s.Exchange != o.value(QStringLiteral("exch")).toString()) continue;
            o.insert(QStringLiteral("brokerTsym"), o.value(QStringLiteral("tsym")));
            o.insert(QStringLiteral("tsym"), s.TradingSymbolApi);
            break;
        }
        // toObject() made a copy, so the changed order has to be written back into the array.
        v = o;
    }
    return orders;
}

int Road::requestsIn(const QString& status) const {
    const auto& requests = main->robotTrading().orders().Requests().OrderRequests;
    int n = 0;
    // Requests are numbered from 1, so slot 0 is left out of the count.
    for (std::size_t i = 1; i < requests.size(); ++i) n += requests[i].Status == status ? 1 : 0;
    return n;
}

// Sales less purchases over the scrip's reports: bought for 7500 and sold for 7650 gives 150, and
// a loss is negative. A scrip without a report gives 0.
double Road::bookedPL(std::int32_t scripId) const {
    const OrderBookState& book = main->robotTrading().orders().Book();
    double pl = 0;
    for (std::size_t i = 1; i < book.PLReports.size(); ++i) {
        const PLReport& r = book.PLReports[i];
        if (r.ScripID == scripId) pl += r.SellValue - r.BuyValue;
    }
    return pl;
}

// Turns the broker's one-letter codes into the names the program's requests use, so that both
// sides can be compared under one key. A code not in the table is returned as it is.
QString BrokerProductName(const QString& code) {
    static const std::pair<const char*, const char*> kNames[] = {
        {"M", "NRML"}, {"I", "MIS"}, {"C", "CNC"}, {"B", "BO"}, {"H", "CO"}};
    for (const auto& [c, name] : kNames)
        if (code == QLatin1String(c)) return QString::fromLatin1(name);
    return code;
}

void Road::expectPositionsAreTheBrokers() {
    // A position is held in one product: the broker's, per trading symbol and product, is the
    // program's in the product its opening order went with, and nothing in any other product (MIS
    // +50 and NRML -50 at the broker is no flat position, whatever their sum).
    using Key = std::pair<QString, QString>;  // the broker's trading symbol, the product
    std::map<Key, qint64> booked;
    const OrderPipeline& pipeline = main->robotTrading().orders();
    const OrderBookState& book = pipeline.Book();
    for (std::size_t i = 1; i < book.NetPositions.size(); ++i) {
        const NetPosition& p = book.NetPositions[i];
        // Flat positions are left out here; a pair the broker has traded back to 0 still agrees,
        // because a missing key is read as 0 below.
        if (!p.HasRequest || p.ScripID == 0 || p.NetQty == 0) continue;
        const SymbolRecord* symbol = program->quotes().SymbolAt(p.ScripID);
        // A scrip without a symbol gets a name such as "#123", so its position shows up as a
        // difference instead of being dropped.
        const QString name =
            symbol ? symbol->TradingSymbolApi : QStringLiteral("#") + QString::number(p.ScripID);
        // Links count from 1, so the first real one, the opening order's, is at index 1 and the
        // size must exceed 1. Without it the product stays empty.
        const QString product = p.RequestLinks.size() > 1
                                    ? pipeline.Requests().request(p.RequestLinks[1].RequestNo).ProductType
                                    : QString();
        // The quantity is taken as a size and the side gives the sign; it is widened before it is
        // negated and added.
        booked[{name, product}] += p.BuySell == QLatin1String("SELL") ? -qint64{p.NetQty} : qint64{p.NetQty};
    }
    std::map<Key, qint64> broker;
    const QJsonArray orders = brokerOrders();
    for (const QJsonValue& v : orders) {
        const QJsonObject o = v.toObject();
        const qint64 filled = o.value(QStringLiteral("fillshares")).toInteger();
        broker[{o.value(QStringLiteral("tsym")).toString(), BrokerProductName(o.value(QStringLiteral("prd")).toString())}] +=
            o.value(QStringLiteral("trantype")).toString() == QLatin1String("S") ? -filled : filled;
    }
    // The keys of both sides are joined, so a position that only one side knows is compared with 0
    // instead of being passed over. EXPECT_EQ lets the loop go on and report each difference.
    std::set<Key> keys;
    for (const auto& [key, qty] : booked) keys.insert(key);
    for (const auto& [key, qty] : broker) keys.insert(key);
    for (const Key& key : keys) {
        const qint64 ours = booked.count(key) ? booked.at(key) : 0;
        const qint64 theirs = broker.count(key) ? broker.at(key) : 0;
        EXPECT_EQ(ours, theirs) << "net position of " << key.first.toStdString() << " in "
                                << key.second.toStdString()
                                << ": the program's order book against the simulated broker's fills\n"
                                << QJsonDocument(orders).toJson(QJsonDocument::Compact).toStdString();
    }
}

// Asks for no order of any kind: one that was sent but never filled fails this too.
void Road::expectNothingAtTheBroker() {
    const QJsonArray orders = brokerOrders();
    EXPECT_TRUE(orders.isEmpty()) << "a paper run's order reached the simulated broker:\n"
                                  << QJsonDocument(orders).toJson(QJsonDocument::Compact).toStdString();
}

std::string Road::requestsText() const {
    std::string out;
    const OrderRequestState& r = main->robotTrading().orders().Requests();
    for (std::int32_t n = 1; n <= r.requestUpperBound(); ++n) {
        const OrderRequest& q = r.request(n);
        out += "\n#" + std::to_string(n) + " " + q.BuySell.toStdString() + " " + std::to_string(q.Quantity) +
               " kind " + std::to_string(q.InitiationType) + " " + q.Status.toStdString() + " filled " +
               std::to_string(q.FilledQty) + " " + q.RejectReason.toStdString();
    }
    return out;
}

// Counts notices, not occurrences: a text found twice in one description counts once. The match is
// case-sensitive, and without an events window the count is 0.
int Road::logLinesWith(const QString& text) const {
    int lines = 0;
    if (auto* log = main->findChild<FrmMessageEvents*>())
        for (const EventLogBook::Notice& n : log->book().all()) lines += n.description.contains(text) ? 1 : 0;
    return lines;
}

std::string Road::logTail(int lines) const {
    std::string out;
    const QDir logs(root.path(QStringLiteral("\\Logs")));
    for (const QString& name : logs.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        QFile file(logs.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) continue;
        // Blank lines are dropped before the lines are counted, so they use up none of the tail.
        const QStringList all = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        out += "\n== " + name.toStdString();
        // The tail is taken from each file: with lines = 10 a file of 200 lines starts at 190, and
        // one of 4 starts at 0 thanks to the floor.
        for (qsizetype i = std::max<qsizetype>(0, all.size() - lines); i < all.size(); ++i)
            out += "\n" + all[i].toStdString();
    }
    return out;
}

// An empty result stands both for a file that cannot be opened and for one with nothing in it.
QString Road::logText(const QString& fileName) const {
    QFile file(QDir(root.path(QStringLiteral("\\Logs"))).filePath(fileName));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

// The same click as Road::traderOrders, but on the entry the caller names, so rows other than that
// of the road's first chart can be reached.
bool TraderClicksOnTheRow(Road& road, std::int32_t entryId, const QString& side) {
    return clickRowAndPlaceOrder(*road.main, *road.tradeManager, FrmTradeManager::KeyStockManager(),
                                 TradeGridColumns::EntryNo, entryId,
                                 side == QLatin1String("BUY") ? TradeGridColumns::Button1 : TradeGridColumns::Button2);
}

// With the close at 14:00 the robot takes new positions until 13:50 and squares off at 13:55,
// which leaves a morning's trading undisturbed.
RoadOptions WithoutSquareOffInTheMorning() {
    RoadOptions options;
    options.marketClose = QTime(14, 0);
    return options;
}

// Requests whose status is still empty are skipped. The pointer leads into the program's own
// request list and is no copy; it is null when the trader has no order yet.
const OrderRequest* TradersFirstOrder(Road& road) {
    const OrderRequestState& all = road.main->robotTrading().orders().Requests();
    for (std::int32_t n = 1; n <= all.requestUpperBound(); ++n)
        if (all.request(n).InitiatedBy == OrderInitiators::Customer && !all.request(n).Status.isEmpty())
            return &all.request(n);
    return nullptr;
}

// The scrip comes back through a reference because gtest's fatal assertions need a function that
// returns void. The quantity is set before the charts are opened, so it is in place when their
// entries are made.
void StartTradingNiftyByHand(Road& road, std::int32_t quantity, std::int32_t& nifty) {
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.connectByTheAccountButton());
    nifty = DemoHand::FindNiftyFuture(*road.program);
    road.setQuantity(nifty, quantity);
    ASSERT_NO_FATAL_FAILURE(road.openTradedCharts({nifty}));
}

bool PlacementOnItsWay(const Road& road) {
    const OrderRequestState& r = road.main->robotTrading().orders().Requests();
    for (std::int32_t n = 1; n <= r.requestUpperBound(); ++n)
        if (r.request(n).Sending) return true;
    return false;
}

// The same call that connectBroker makes: on a connected account it asks whether to disconnect,
// and the timer set up in launch() presses the box's first button.
void TraderDisconnects(Road& road) {
    FrmToolbarRoboticTrade* toolbar = road.main->RobotTradeToolbar();
    road.main->brokers().ApiTradingAccount(toolbar->buttonTag(1), 1);  // answered "Disconnect"
}

// Here the caller picks the button's column; Road::traderExits always takes the third.
bool TraderClicksOnTheNetPosition(Road& road, std::int32_t scrip, int button) {
    return clickRowAndPlaceOrder(*road.main, *road.tradeManager, FrmTradeManager::KeyNetPositions(),
                                 TradeGridColumns::Code, scrip, button);
}

// Sales count up and purchases down: 50 bought at 100.25 and 50 sold at 101.10 give -501250 +
// 505500 = 4250 paise. The sum is a booked result only when the position is flat; otherwise it
// still holds the open quantity's price.
qint64 BrokerBookedPaise(Road& road, const QString& tradingSymbol) {
    qint64 paise = 0;
    for (const QJsonValue& v : road.brokerOrders()) {
        const QJsonObject o = v.toObject();
        if (o.value(QStringLiteral("tsym")).toString() != tradingSymbol) continue;
        const qint64 filled = o.value(QStringLiteral("fillshares")).toInteger();
        // Each price is rounded to whole paise before it is multiplied, so the sum stays in
        // integers and gathers no floating-point error.
        const qint64 price = qRound64(o.value(QStringLiteral("avgprc")).toVariant().toDouble() * 100);
        paise += (o.value(QStringLiteral("trantype")).toString() == QLatin1String("S") ? 1 : -1) * filled * price;
    }
    return paise;
}

// Rounds halves to the even rupee: 4250 paise give 42, 4350 give 44.
qint64 WholeRupeesOfPaise(qint64 paise) {
    qint64 rupees = paise / 100;
    qint64 rest = paise % 100;
    // C++ division cuts toward zero, so a negative sum leaves a negative rest. -250 gives -2 and
    // -50, turned here into -3 and 50; the odd -3 then goes up to -2, the even neighbour.
    if (rest < 0) {
        rest += 100;
        --rupees;
    }
    // Compared with != 0 and not == 1, because an odd negative number leaves -1.
    if (rest > 50 || (rest == 50 && rupees % 2 != 0)) ++rupees;
    return rupees;
}

// Checks that the same text stands in the report's total row, in the status bar and in the index
// watch. It leaves the trade manager on the report's tab; the click helpers choose their own tab,
// so they can follow it.
void ExpectTheDaysFigureShown(Road& road, const QString& expected, const std::string& why) {
    FrmTradeManager& window = *road.tradeManager;
    window.selectMainTab(FrmTradeManager::KeyPLReports());
    // Gives the windows a second and a half of real time to work out and draw the figures before
    // they are read.
    road.run(1500);
    const grid::FlexGridModel& report = window.gridModel();
    constexpr int kCaptionColumn = 14;
    constexpr int kPLColumn = 17;
    int total = 0;
    // Row 0 is the captions, so total stays 0 when no row matches, and the first match ends the
    // loop.
    for (int r = 1; r < report.rows() && total == 0; ++r)
        if (report.text(r, kCaptionColumn) == QLatin1String("TOTAL (Rs.)")) total = r;
    ASSERT_GT(total, 0) << "no total row";
    EXPECT_EQ(report.text(total, kPLColumn), expected) << why;
    auto* bar = qobject_cast<StatusBar*>(road.main->findChild<QStatusBar*>(QStringLiteral("StatusBar")));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->panel(6)->drawnText(), expected) << why;
    road.main->ShowIndexWatch();
    road.run(500);
    FrmIndexWatch* ticker = road.main->IndexWatchWindow();
    ASSERT_NE(ticker, nullptr);
    EXPECT_EQ(IndexTicker::TextsOf(ticker->items()[IndexTicker::kProfitCell]).value, expected) << why;
}

// Pending events run first, so the picture shows the latest state. Only the main window and what
// lies inside it are drawn, and a name without a folder is saved in the working directory.
void Road::screenshot(const QString& name) {
    QApplication::processEvents();
    main->grab().save(name + QStringLiteral(".png"));
}

}  // namespace zentor::e2e
