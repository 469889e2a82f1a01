#pragma once

// The whole program against the local simulator, as a trader runs it: the simulator plays the
// vendor, the feed and the broker on a market that trends and turns within minutes, and runs its
// clock faster than real time; the program's injectable clock follows the simulator's clock, so
// the program sees minutes pass in seconds and nothing in it runs in a special mode.

#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "program/Program.h"
#include "shell/MDIMain.h"
#include "tests/support/MarketSim.h"
#include "tests/support/TempRoot.h"
#include "trademanager/TradeManagerEntry.h"

#include <QDateTime>
#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace zentor {
class ChartWindow;
class FrmTradeManager;
struct OrderRequest;
}  // namespace zentor

namespace zentor::e2e {

// Moves the program's clock to the simulator's: its start plus `rate` times the real time since
// the simulator started. Every wait of the program runs events and lets a little real time pass.
//
// Inside a wait of the program (pump) the clock moves at most the time that pass was meant to
// span and two milliseconds of real time for its events: a busy machine that holds the process
// for a few hundred milliseconds of real time would otherwise hand the wait many seconds of the
// simulator's time at once, and a broker's answer a moment late would read as lost. The time taken away is caught up between the program's waits,
// where the test runs it (run), so the program is never ahead of the simulator and is behind it
// only while one of its waits lasts.
class SimPacedPump final : public EventPump {
public:
    SimPacedPump(std::shared_ptr<ManualClock> clock, QDateTime simStart, int rate);
    void pump(int ms) override;
    // A pass of events from the test's own loop, the clock caught up with the simulator's.
    void run(int ms);
    // Catches the clock up with the simulator's without running events.
    void follow();
    // When set, looks at the program after every pass of events inside a wait of the program: what
    // shows only while a wait lasts is seen there, not in the test's own loop.
    std::function<void()> inWait;

private:
    std::shared_ptr<ManualClock> clock_;
    QDateTime simStart_;
    int rate_;
    std::chrono::steady_clock::time_point startedAt_;

    // The simulator's time now, as a date.
    QDateTime simNow() const;
    // The clock moved toward the simulator's, by at most `mostMs` (no limit when negative).
    void followAtMost(qint64 mostMs);
};

struct RoadOptions {
    QDateTime simStart{QDate(2026, 12, 14), QTime(10, 0)};  // a Monday within the NSE session
    int clockRate = 60;
    int trendMinutes = 3;
    QTime marketOpen{9, 15};
    QTime marketClose{10, 50};  // the robot squares off five minutes before it
    QTime mcxClose;             // MCX's own close (an evening session); none: marketClose
    QStringList extraSimArgs;
};

// The name of a broker as the trading settings show it.
QString BrokerDisplayName(std::int16_t id);
// A product as the program names it ("NRML") from the simulated broker's code ("M"), which the
// jData dialect's order list gives.
QString BrokerProductName(const QString& code);

class Road {
public:
    explicit Road(RoadOptions options = {});
    ~Road();

    // The simulator, the data root (servers, times, the one-minute period) and the program, with
    // the main window shown and logged in by itself; the feed connected and ticking.
    void start();
    // Quits the program as the trader does (File, Exit, "Quit"), then starts it again on the same
    // data root and simulator, logged in by itself with the feed ticking. Pointers into the old
    // program (chart, tradeManager) are cleared.
    void restart();
    // Quits as restart() does, then starts the simulator again with its clock at `simStart` (so it
    // serves the scrip master of that day) and the program on the same data root, logged in by
    // itself with the feed ticking: the trader's next day.
    void restartOn(const QDateTime& simStart);
    // The program ended by itself (its shutdown ran, applicationEnded came): it is started again on
    // the same data root and simulator, logged in by itself with the feed ticking.
    void startAgainAfterItEnded();
    // The demo's hand: a chart of the NIFTY near-month future, loaded and bound to its trade-manager
    // entry, and the robot started on every entry (the trade manager's "Star&t ALL").
    void openNiftyChartAndStartRobot();
    // Charts of `scrips`, each loaded and bound to its trade-manager entry (the first is `chart`
    // and `entryId`), and the robot started on every entry (the trade manager's "Star&t ALL").
    void openChartsAndStartRobot(const std::vector<std::int32_t>& scrips);
    // The charts alone, each loaded and bound to its trade-manager entry, the robot not started:
    // the trader trades the entries by hand.
    void openTradedCharts(const std::vector<std::int32_t>& scrips);
    // The quantity the trader last traded the scrip in: the quantity of its trade-manager entry
    // once a chart of it is opened.
    void setQuantity(std::int32_t scrip, std::int32_t quantity);
    // The robot-trade toolbar's account button with the simulator's Zebu account: live trading on
    // the simulator's broker.
    void connectBroker();
    // A click on the robot-trade toolbar's account button with the simulator's account at the road's
    // broker; a broker of a web login connects once its login page has sent the browser back.
    void connectByTheAccountButton();

    // File > Workspace Layout: "&Save Workspace..." under `name`, and "Manage Workspace" > Load of
    // `name`, through the workspace dialog as the trader fills it in.
    void saveWorkspace(const QString& name);
    void loadWorkspace(const QString& name);
    // The chart windows open now, oldest first.
    std::vector<ChartWindow*> openCharts() const;

    // The trading settings of the simulator's account at the broker `brokerId` (Zebu unless set;
    // no disclaimer), for the robot-trade toolbar's account button to connect.
    void useSimBrokerAccount();
    // The simulator's test routes of that broker: "/sim/nuvama" for Nuvama, else "/sim/broker"
    // (the jData brokers').
    QString simBrokerPath() const;
    // The trader sets the product of NFO orders in the trading settings window (Settings, the robot
    // settings item) and applies it.
    void setNfoProduct(const QString& product);
    // The trader's BUY or SELL on the entry's row of the Stock Manager, placed from the order bar the
    // click opens; false when no row or no order bar showed.
    bool traderOrders(const QString& side);
    // EXIT on the scrip's row of the Net Positions, placed from the order bar; false likewise.
    bool traderExits(std::int32_t scrip);
    // The entry's target (else stop loss) set in the Stock Manager's cell editor, `points` from the
    // position's price; false when no row or editor showed.
    bool setPriceInStockManager(bool target, double points);

    // The event log's texts, newest first.
    QStringList eventLines() const;

    // Runs the program for real milliseconds, or until `done` holds (false when it never did).
    // `watch`, when set, looks at the program after every pass of its events.
    void run(int realMs);
    bool runUntil(const std::function<bool()>& done, int realMs);
    // Runs until the square-off at the stop time has closed the entry's position and nothing is
    // working (false when that never came).
    bool runUntilSquaredOff();
    // No request of the order pipeline is waiting, at the broker or on its way, or of a fate the
    // program cannot see (UNKNOWN: it may be working at the broker).
    bool nothingWorking() const;

    // Simulator test routes.
    bool simPost(const QString& pathAndQuery);
    // A route of the jData brokers' test routes ("/sim/broker/mode?next=part&fill=50",
    // "/sim/broker/expire") posted to the broker the account trades at, in its words; false when
    // the simulator refused it or that broker has no such control.
    bool simBroker(const QString& dialectPathAndQuery);
    // The broker healthy from `at` of the simulator's clock on: every request answered, every
    // working order filled, no fate or answer set before or after met (README of marketsim).
    bool healBrokerAt(const QDateTime& at);
    QJsonArray simJson(const QString& pathAndQuery);
    QString simText(const QString& pathAndQuery);
    // Every order the simulated broker took (`/sim/broker/orders`, Nuvama's `/sim/nuvama/orders`);
    // a route that does not answer
    // with a list fails the test (an empty answer is no proof that nothing reached the broker).
    QJsonArray brokerOrders();
    // What the simulated broker's fills leave held, bought less sold: of the contract named as the
    // broker names it (its "tsym"), or of every contract summed when none is named.
    qint64 heldAtTheBroker(const QString& tradingSymbolApi = {});
    // Every placement the simulated broker refused, so took no order of (`/sim/broker/refused`,
    // Nuvama's `/sim/nuvama/refused`), each named as the orders are; a route that does not answer
    // with a list fails the test.
    QJsonArray brokerRefusedPlacements();

    test::TempRoot root;
    test::MarketSim sim;
    RoadOptions options;
    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<SimPacedPump> pacer;
    std::unique_ptr<Program> program;
    std::unique_ptr<MDIMain> main;
    QStringList boxes;     // texts of the message boxes answered
    QStringList boxesCut;  // those of them whose message ran under the buttons
    std::function<void()> watch;
    // Called with the text of each message box before it is answered; false leaves it open for now
    // (it is asked again at the next look).
    std::function<bool(const QString& text)> beforeAnswer;

    std::int16_t brokerId = 9;     // the broker the account trades at (BrokerIds; Zebu)
    std::vector<std::int32_t> chartScrips;  // the symbols openTradedCharts charted
    std::int32_t niftyId = 0;      // the symbol number of the NIFTY near-month future
    std::int32_t entryId = 0;      // its trade-manager entry
    QDateTime chartOpened;         // the program's clock once the chart was loaded
    ChartWindow* chart = nullptr;  // its chart
    FrmTradeManager* tradeManager = nullptr;

    TradeManagerEntry& entry();
    // The scrip of the master's `tradingSymbol` ("RELIANCE-EQ"); 0 when the master has none.
    std::int32_t scripNamed(const QString& tradingSymbol) const;
    // The requests of the order pipeline in a status, and all of them.
    int requestsIn(const QString& status) const;
    // Booked P/L in rupees of the scrip from the order book's P/L rows (sell value - buy value,
    // times the lot multiplier).
    double bookedPL(std::int32_t scripId) const;
    // The program's net position of every symbol (the order book's, signed: bought minus sold, in
    // the product of its opening order) is the simulated broker's (its filled quantities signed by
    // side, per trading symbol and product); any difference fails the test. For every road run that
    // trades at the simulated broker.
    void expectPositionsAreTheBrokers();
    // A run on paper: the simulated broker took no order, so no position of the program's is there.
    void expectNothingAtTheBroker();
    // The order pipeline's requests, one line each (side, quantity, kind, status, filled), for a
    // failure's message.
    std::string requestsText() const;
    // The lines of the event-log window that hold `text`.
    int logLinesWith(const QString& text) const;
    // The last lines of the program's log files, for a failure's message.
    std::string logTail(int lines = 40) const;
    // The whole text of one of the program's log files ("Error.txt", "Event.txt"); empty when none.
    QString logText(const QString& fileName) const;
    // Saves a picture of the main window beside the test binary (not kept in the repository).
    void screenshot(const QString& name);

private:
    // A list of the simulated broker's test routes (`route` under its path), its orders named by the
    // master's symbols; `what` names it in the failure when it cannot be read.
    QJsonArray brokerList(const QString& route, const char* what);
    // File, Exit, "Quit"; the program and its windows are gone afterwards.
    void quit();
    void writeSettings();
    // The program and its main window on the data root, shown and logged in.
    void launch();
};

// The trader's BUY or SELL on the entry's row of the Stock Manager, placed from the order bar the
// click opens; false when no order bar showed.
bool TraderClicksOnTheRow(Road& road, std::int32_t entryId, const QString& side);
// The trader's first order of the day that initiation did not decline; null while there is none.
const OrderRequest* TradersFirstOrder(Road& road);
// A road whose markets close at 14:00: no square-off while the trader trades in the morning.
RoadOptions WithoutSquareOffInTheMorning();
// The trader's morning by hand: the program started and connected by the account button at the road's
// broker, the NIFTY near-month future (`nifty`) charted with the trader's quantity `quantity`, its
// robot not started.
void StartTradingNiftyByHand(Road& road, std::int32_t quantity, std::int32_t& nifty);

// A placement of the order pipeline is on its way to the broker, its answer awaited.
bool PlacementOnItsWay(const Road& road);
// The robot-trade toolbar's account button while connected, its question answered "Disconnect".
void TraderDisconnects(Road& road);

// A click on a button of the scrip's row of the Net Positions (TradeGridColumns::Button1, the side
// that closes; Button2, AVG; Button3, EXIT), placed from the order bar the click opens; false when no
// row or no order bar showed.
bool TraderClicksOnTheNetPosition(Road& road, std::int32_t scrip, int button);

// What the simulated broker's fills of the contract (its trading symbol as the broker's list names
// it) gave, summed by hand in paise: sold less bought.
qint64 BrokerBookedPaise(Road& road, const QString& tradingSymbol);

// An amount in paise in whole rupees as the broker states it: halves to the even rupee.
qint64 WholeRupeesOfPaise(qint64 paise);

// The day's figure where the trader reads it is `expected`: the status bar's Net P/L, the index
// ticker's, and the P/L report's "TOTAL (Rs.)" row (its tab is chosen and left chosen).
void ExpectTheDaysFigureShown(Road& road, const QString& expected, const std::string& why);

}  // namespace zentor::e2e
