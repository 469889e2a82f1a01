#include "tests/e2e/RandomRoad.h"

#include "marketdata/QuoteStore.h"
#include "orders/OrderPipeline.h"
#include "orders/RequestStatus.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/FlexGridModel.h"
#include "shell/FrmMessageEvents.h"
#include "shell/MainMenu.h"
#include "shell/RobotTrading.h"
#include "tests/e2e/RoadDraws.h"
#include "tests/e2e/RoadFixture.h"
#include "trademanager/MdlTradeManagerLookups.h"
#include "trademanager/OrderPort.h"
#include "tradewindow/views/TradeCommands.h"
#include "tradewindow/windows/FrmNotes.h"
#include "tradewindow/windows/FrmToolbarRoboticTrade.h"
#include "settings_store/RobotSettings.h"
#include "settings_store/windows/FrmSettingsRobotic.h"
#include "tradewindow/windows/FrmTradeManager.h"
#include "tradewindow/windows/ManualOrderBar.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <utility>

namespace zentor::e2e {

namespace {

constexpr std::uint32_t kRed = 0x0000FF;  // the event log's colours are 0x00BBGGRR

// The day: from 10:00 on the simulator's Monday; the robot takes no new position from 10:30 and
// squares off at 10:35, five minutes before the close. An overnight day is the Tuesday after, its
// first run started at 23:38 the evening before, in MCX's evening session (the other exchanges
// closed), which takes no new position from 23:45, squares off at 23:50 and closes at 23:55.
const QDate kDay(2026, 12, 14);
const QTime kEvening(23, 38);
const QTime kEveningClose(23, 55);
const QTime kMarketClose(10, 40);
const QTime kSquareOff(10, 35);
// The trader and the broker step until two minutes after the square-off; the day then runs until
// nothing works or its last minute.
const QTime kLastStep(10, 37);
const QTime kDayEnd(10, 44);

// The simulator clock's rate: ZENTOR_ROAD_CLOCK_RATE (1-100), else 60 as the other roads. The
// program's waits for the broker follow its clock: at 100 a login's ten seconds are a tenth of a
// real second, which a loaded machine misses.
int clockRate() {
    bool ok = false;
    const int rate = qEnvironmentVariableIntValue("ZENTOR_ROAD_CLOCK_RATE", &ok);
    return ok && rate >= 1 && rate <= 100 ? rate : 60;
}

QString kindName(std::int32_t kind) {
    switch (kind) {
        case OrderKinds::Entry: return QStringLiteral("ENTRY");
        case OrderKinds::Exit: return QStringLiteral("EXIT");
        case OrderKinds::PartialExit: return QStringLiteral("PARTIAL-EXIT");
        case OrderKinds::Average: return QStringLiteral("AVERAGE");
        case OrderKinds::Reverse: return QStringLiteral("REVERSE");
        case OrderKinds::FromPosition: return QStringLiteral("FROM-POSITION");
        default: return QStringLiteral("KIND-") + QString::number(kind);
    }
}

QString signedText(qint64 n) { return n > 0 ? QStringLiteral("+") + QString::number(n) : QString::number(n); }

// One order the simulated broker took.
struct BrokerOrder {
    QString number;
    QString tsym;
    QString side;  // "B" or "S"
    QString product;  // the broker's code: "I" (MIS), "M" (NRML), "C" (CNC)
    QString exchange;
    int qty = 0;
    QString status;
    int filled = 0;
    QString remarks;
    QDateTime placed;
    double price = 0;  // the average price of its fills

    qint64 signedFill() const { return side == QLatin1String("S") ? -qint64{filled} : qint64{filled}; }
};

// One request of the program, of this run or of one before a restart.
struct KnownRequest {
    int run = 0;
    std::int32_t recordNo = 0;
    QString brokerNo;  // empty until the broker's number is known
    QString remarks;   // the tag its placement carried
    QString tsym;
    QString side;  // "BUY" or "SELL"
    std::int32_t qty = 0;
    std::int32_t kind = 0;
    std::int32_t madeIn = 0;
    std::int32_t by = 0;
    std::int32_t attempts = 0;  // the pending execution's count of its send attempts
    QString status;
    std::int32_t filled = 0;
    std::int32_t booked = 0;
    bool ended = false;  // the broker's final answer: filled, cancelled or refused there
    bool squareOffExit = false;  // the square-off's own exit (a chart's or a hit's exit is not)

    bool live() const { return madeIn == TradingStates::Live; }
    qint64 signedBooked() const { return side == QLatin1String("SELL") ? -qint64{booked} : qint64{booked}; }
    QString text() const {
        return QStringLiteral("#%1/run%2 %3 %4 %5 %6 filled %7 booked %8 %9 by %10 broker %11 tag %12 attempts %13")
            .arg(recordNo)
            .arg(run)
            .arg(kindName(kind), side)
            .arg(qty)
            .arg(status.isEmpty() ? QStringLiteral("(no status)") : status)
            .arg(filled)
            .arg(booked)
            .arg(madeIn == TradingStates::Live ? QStringLiteral("live") : QStringLiteral("paper"),
                 by == OrderInitiators::Customer ? QStringLiteral("trader") : QStringLiteral("robot"),
                 brokerNo.isEmpty() ? QStringLiteral("-") : brokerNo, remarks.isEmpty() ? QStringLiteral("-") : remarks)
            .arg(attempts);
    }
};

class Day {
public:
    explicit Day(std::uint64_t seed)
        : road_(options(seed)),
          rng_(seed),
          draws_(RoadDraws::ForSeed(seed)),
          fatalBefore_(fatalFailures()),
          overnight_(overnight(seed)),
          lateRestart_(lateRestart(seed)),
          day_(overnight_ ? kDay.addDays(1) : kDay),
          failuresBefore_(failures(false)) {
        report_.seed = seed;
        if (overnight_) draws_.mcxFirst();
        road_.brokerId = draws_.brokerId;
    }

    RandomDayReport run();

private:
    // One day in eight from its seed (a draw of its own, so the other draws of the day stay as they were).
    static bool overnight(std::uint64_t seed) { return std::mt19937_64(seed ^ 0x9e3779b97f4a7c15ULL)() % 8 == 0; }
    // One day in eight, a draw of its own: the trader quits and starts again in the last minutes
    // before the square-off, which then falls on a run that has just read the broker's book.
    static bool lateRestart(std::uint64_t seed) { return std::mt19937_64(seed ^ 0x2545f4914f6cdd1dULL)() % 8 == 0; }

    static RoadOptions options(std::uint64_t seed) {
        RoadOptions o;
        o.simStart = QDateTime(kDay, QTime(10, 0));
        o.clockRate = clockRate();
        o.marketClose = kMarketClose;
        o.extraSimArgs = simArgs(seed);
        if (overnight(seed)) {
            // The evening: the simulator's exchanges trade from 23:00 to midnight, and the program
            // takes MCX's close as 23:55 (the other exchanges' hours are the morning's).
            o.simStart = QDateTime(kDay, kEvening);
            o.mcxClose = kEveningClose;
            o.extraSimArgs << QStringLiteral("--session") << QStringLiteral("23:00:00-24:00:00");
        }
        return o;
    }
    // Each seed its own market: the price walk's seed follows the day's.
    static QStringList simArgs(std::uint64_t seed) { return {QStringLiteral("--seed"), QString::number(seed % 1000003)}; }
    // The square-off and the close of the session the run trades in: the evening's MCX session or the day's.
    QDateTime squareOffAt() const { return evening_ ? QDateTime(kDay, kEveningClose).addSecs(-300) : QDateTime(day_, kSquareOff); }
    QDateTime closeAt() const { return evening_ ? QDateTime(kDay, kEveningClose) : QDateTime(day_, kMarketClose); }
    // The trader, the broker and the robot step until `lastStep`; false when the day cannot go on.
    bool walk(const QDateTime& lastStep);
    // From the close until nothing the program sent works or is of a fate it cannot see, or `end`.
    void waitAfterTheClose(const QDateTime& end);

    int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(rng_); }
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
    // One of `weights`' indices, each as likely as its weight.
    int weighted(const std::vector<int>& weights) {
        std::discrete_distribution<int> d(weights.begin(), weights.end());
        return d(rng_);
    }

    // A fatal failure of the fixture's hands since the day began (an earlier day's do not count),
    // and any failure at all: a read of the road's own that failed without ending the day.
    static int failures(bool fatalOnly) {
        const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
        int n = 0;
        for (int i = 0; i < result->total_part_count(); ++i) {
            const ::testing::TestPartResult& part = result->GetTestPartResult(i);
            n += (fatalOnly ? part.fatally_failed() : part.failed()) ? 1 : 0;
        }
        return n;
    }
    static int fatalFailures() { return failures(true); }
    bool fatal() const { return fatalFailures() > fatalBefore_; }
    void step(const QString& actor, const QString& what) {
        report_.steps << QStringLiteral("%1 %2: %3")
                             .arg(road_.clock->now().toString(QStringLiteral("hh:mm:ss")), actor, what);
    }
    // A control of the simulated broker; one the simulator refuses leaves the day undriven (its
    // step would not be what the report says).
    bool sim(const QString& pathAndQuery) {
        if (road_.simBroker(pathAndQuery)) return true;
        if (report_.harness.isEmpty())
            report_.harness = QStringLiteral("the simulator refused the control ") + pathAndQuery;
        return false;
    }
    // The day's contracts in the program's master, the first one's lot, and the first one's
    // symbol: the one the trader's hand works on.
    void drawContracts();
    std::int32_t scrip() const { return scrips_.empty() ? 0 : scrips_.front(); }
    int lot() const;

    // The day's start: the program, the account for a live day, the chart and the robot.
    bool open(bool reconnect);
    bool connected() const { return road_.program->tradeManager().BrokerConnected; }
    // A run started again has not read the broker's book until a connect read it: its book is held
    // against the broker's once the broker's orders of the day are taken in. A connect whose read
    // failed, then a disconnect before the book was read again, has not read it.
    bool seesTheBroker() const { return run_ == 0 || bookReadThisRun_; }
    // A run started again whose broker's book holds no MCX orders, as the program said in red: the
    // earlier runs' MCX orders and what they hold cannot be seen from it.
    bool blindTo(const QString& exchange) const {
        if (run_ == 0 || exchange != QLatin1String("MCX")) return false;
        for (const RedLine& line : redLines_)
            if (line.text.contains(QLatin1String("order book holds no MCX orders"))) return true;
        return false;
    }
    void noteBookRead() {
        if (connected() && !road_.program->tradeManager().BrokerBookUnread.any()) bookReadThisRun_ = true;
    }
    void connect();
    void disconnect();

    void robotStep();
    void traderStep();
    void brokerStep();
    QString marginShortOf();
    enum class HeldClick { None, Disconnect, Cancel, Exit };
    void clickWhileHeld(HeldClick click);

    // What the road watches after every pass of the program's events (RandomRoad.h, check 2), and
    // the broker turned healthy at the square-off on a healed day.
    void watch();
    void lookAtFills();
    void noteRedLines();
    struct EntryWatch;
    void watchEntry(std::int32_t scrip);
    void sizeRobotOrders(const TradeManagerEntry& e, EntryWatch& w);
    void afterRobotTimer();
    void afterRobotTimerOn(std::int32_t scrip);
    void startWatchingRun();

    // The trader's hands.
    TradeManagerEntry* dayEntry() { return entryOf(scrip()); }
    TradeManagerEntry* entryOf(std::int32_t scrip);
    int tradeManagerRow(const QString& mainTab, int column, std::int32_t number);
    int headerColumn(const QString& title);
    bool placeShownOrder();
    void setPriceInTradeManager(bool target);
    void exitFromNetPositions();
    void manualOrder(const QString& side);
    void cancelFromOrderBook();
    bool applyTradingSettings(const std::function<bool(FrmSettingsRobotic&)>& edit);
    static bool reveal(FrmSettingsRobotic& window, QWidget* control);
    static void choose(QComboBox* box, int index);
    static void type(QLineEdit* box, const QString& text);
    void changeProductSetting();
    void setHitLimits();
    void restart();
    // Keeps the tag of the run just started.
    void noteRunTag();
    void startAgain(const QString& what, const QDateTime& morning);

    // The checks.
    std::vector<BrokerOrder> brokerOrders();
    std::vector<KnownRequest> currentRequests() const;
    bool quiet() const;
    // Why a red line of the event log is true of a position the broker holds at the day's end
    // (`held`, signed, of `symbol` in the broker's product `product`); empty when no red line is.
    QString trueRedLine(const QString& symbol, const QString& product, qint64 held,
                        const std::vector<BrokerOrder>& orders, const QJsonArray& refusedPlacements,
                        bool bookUnread) const;
    // The broker's account can be reached: connected, and its session not expired since.
    // Connected, with a session the broker takes, since before the close: a connect after the close
    // finds the market shut, and the program can send nothing for what is left.
    bool reachable() const {
        return connected() && !expiredSinceConnect_ && connectedSince_.isValid() && connectedSince_ < closeAt();
    }
    void check(bool endOfDay);
    // The program's position of each chart's symbol against the broker's, per product, with its
    // average price and the P/L it booked (check a).
    void checkProductsAndPrices(const std::vector<KnownRequest>& current, const std::vector<BrokerOrder>& orders,
                                const std::set<QString>& unseen, const std::set<QString>& unknownBeside);
    void differ(const QString& kind, const QString& symbol, const QString& what);
    // Judges the engine's exits waiting for their fill price (EntryWatch::toJudge) and holds the
    // program's counts to them (check d).
    void judgeExits(const std::vector<BrokerOrder>& orders);
    QString detailText(const std::vector<KnownRequest>& requests, const std::vector<BrokerOrder>& orders) const;

    Road road_;
    std::mt19937_64 rng_;
    RoadDraws draws_;
    std::vector<std::int32_t> scrips_;  // the charts' symbols, as drawn
    int fatalBefore_ = 0;
    // An overnight day: the program started the evening before, its clock crossing midnight, then
    // quit and started again in the morning of `day_`.
    bool overnight_ = false;
    bool evening_ = false;    // the overnight day's first run, in MCX's evening session
    int eveningOrders_ = 0;   // the orders the evening's broker took (its simulator ends with it)
    bool lateRestart_ = false;
    QDate day_;
    RandomDayReport report_;
    bool liveDay_ = false;   // connected from the start, and again after every restart
    bool mixedDay_ = false;  // the trader connects and disconnects
    int run_ = 0;            // program starts since the first, one more with every restart
    std::vector<QDateTime> runEnds_;  // the clock at each quit
    std::vector<QString> runTags_;    // the tag each run's placements begin with
    std::vector<KnownRequest> earlierRuns_;
    std::set<QString> seen_;  // the differences found, by kind and symbol
    bool squaredOffAll_ = false;
    int restarts_ = 0;
    // The broker's book read since the program last started: until then a run after a restart knows
    // nothing of what the broker holds from an earlier run.
    bool bookReadThisRun_ = false;
    int failuresBefore_ = 0;
    bool detailWanted_ = false;  // a difference found since the last detail was written
    bool settingsApplied_ = false;  // the trader applied the trading settings window today
    // A healed day: the broker turns healthy at the square-off, so every position the program can
    // reach must be closed by the close.
    bool healDay_ = false;
    bool healed_ = false;
    bool expiredSinceConnect_ = false;  // the broker refuses the session the program holds
    QDateTime connectedSince_;  // when the account was last seen connecting
    bool lastConnected_ = false;
    HeldClick heldClick_ = HeldClick::None;  // a click waiting for a placement's answer to be held
    QPointer<QTimer> heldTimer_;             // runs in the program's waits (it goes with the main window)

    // Red lines of the event log, each with the program's state when it was written.
    std::vector<RedLine> redLines_;
    std::set<QString> endedRequests_;  // "run/record" of every request seen with the broker's final answer
    std::set<QString> endedOrders_;    // the broker's numbers of those requests
    // The orders working at the broker at the road's last look before the close, by
    // "SYMBOL|SIDE|PRODUCT" (the broker's symbol, the program's product name): their request numbers
    // in the run `workingAtCloseRun_`. A robot tick that straddles the close is one pass of the
    // road's events: an order it saw cancelled by the broker before the close worked no more.
    std::map<QString, std::vector<std::int32_t>> workingAtClose_;
    int workingAtCloseRun_ = 0;
    std::size_t noticesSeen_ = 0;
    QPointer<FrmMessageEvents> log_;
    QPointer<QTimer> robotTimer_;  // the program's robot timer, its passes watched

    // What the road watches of one chart's entry (every chart the robot trades).
    struct EntryWatch {
        // The target or stop loss crossed with nothing working: since when, over how many passes.
        QDateTime crossedSince;
        int crossedPasses = 0;
        // Hits counted on the entry, and whether an opening filled since the last.
        int lastHits = 0;
        bool openedSinceHit = true;
        // A count or day limit stopped the entry: the openings sent before it.
        bool stopped = false;
        std::set<std::int32_t> sentBeforeStop;
        // The robot's exits counted as a target, stop-loss or neutral exit when the run began, and
        // the positions the engine's exits at a target or stop loss closed since, by the road's look: an
        // exit's first fill counts a position when it is the run's first, or when the position read
        // flat (the road's fills and the program's entry both) and an opening filled after that.
        int countedAtStart = 0;
        int exitsToCount = 0;
        bool firstExit = true;
        bool sawFlat = false;
        bool openedAfterFlat = false;
        // The targets or stop losses counted reached the limit the trader set ("Stop trading, No of
        // ... will reached"): the robot's openings made before then.
        QString limitMet;
        std::set<std::int32_t> madeBeforeLimit;
        int lastCounted = 0;  // target, stop-loss and neutral exits counted by the last look
        // Which of those exits were targets, stop losses or neutral, judged by the road from the
        // position's average price (the program's, which check (a) holds to the broker's fills) and
        // the exit's fill (the broker's, or the paper fill): a gain of a rupee or more is a target,
        // a loss of a rupee or more a stop loss, under forty paise either way neutral (while the
        // trading settings apply no ratio and no net-of-tax judging, as the road leaves them; in
        // between, or an exit filled in parts, is not judged). The program's counts since the run
        // began must hold at least as many of each; the limits hold at every target and stop loss
        // the road judged, whatever made the exit: the program counts each of the robot's exits,
        // and its strategy opens nothing once a count has reached its limit.
        struct ToJudge {
            std::int32_t record = 0;
            bool buyHeld = false;
            double average = 0;
            double units = 0;
        };
        std::vector<ToJudge> toJudge;
        int judgedTargets = 0, judgedStopLosses = 0, judgedNeutral = 0;
        bool exitSinceOpening = false;  // one of the robot's exits filled since an opening last did
        int targetsAtStart = 0, stopLossesAtStart = 0, neutralAtStart = 0;
        // The position at the road's last look: its side, quantity and the program's average price.
        QString lastSide;
        qint64 lastQty = 0;
        double lastAverage = 0;
        // The openings and additions sent past the square-off time, told once each.
        std::set<std::int32_t> pastSquareOff;
        // The robot's requests whose quantity was held against the trader's and the position's.
        std::set<std::int32_t> sized;
    };
    std::map<std::int32_t, EntryWatch> watches_;       // by the chart's symbol
    std::map<std::int32_t, std::int32_t> quantities_;  // the trader's quantity of each chart's symbol
    std::map<std::int32_t, std::int32_t> bookedSeen_;  // request -> booked quantity
    std::map<QString, int> bookedInLook_;  // a broker order -> the road's look that first saw a fill of it booked
    // A broker order -> the most of it any run has booked, and the road's look that first saw that
    // much: its last fill. A run started again that takes in what an earlier run booked adds no fill.
    std::map<QString, std::pair<std::int32_t, int>> lastFillLook_;
    int look_ = 0;                         // the road's looks at the program, counted
};

RandomDayReport Day::run() {
    const int kind = pick(100);
    liveDay_ = kind < 50;
    mixedDay_ = kind >= 75;
    report_.kind = liveDay_ ? QStringLiteral("live") : mixedDay_ ? QStringLiteral("mixed") : QStringLiteral("paper");
    healDay_ = (liveDay_ || mixedDay_) && pick(2) == 0;
    if (healDay_) report_.kind += QStringLiteral("+healed");
    if (overnight_) report_.kind += QStringLiteral("+overnight");
    if (lateRestart_) report_.kind += QStringLiteral("+late-restart");
    const bool limits = pick(4) == 0;
    road_.watch = [this] { watch(); };
    road_.start();
    noteRunTag();
    if (fatal() || !open(liveDay_)) {
        if (report_.harness.isEmpty()) report_.harness = QStringLiteral("the program did not start its day");
        return report_;
    }
    if (overnight_) {
        // The evening before: the robot, the trader and the broker step in MCX's evening session to
        // its close, checked as a day's close is; the run goes on past midnight, is quit, and is
        // started again in the morning (a simulator of its own: the evening's orders and whatever
        // its broker held go with the old one).
        evening_ = true;
        step(QStringLiteral("trader"), QStringLiteral("started the run the evening before"));
        if (!walk(squareOffAt().addSecs(120))) return report_;
        waitAfterTheClose(closeAt().addSecs(240));
        step(QStringLiteral("evening"), QStringLiteral("MCX's evening session has closed"));
        check(true);
        if (!fatal()) eveningOrders_ = static_cast<int>(brokerOrders().size());
        evening_ = false;
        road_.runUntil([&] { return road_.clock->now() >= QDateTime(day_, QTime(0, 0, 40)); }, 30000);
        check(false);
        road_.options.mcxClose = {};
        road_.options.extraSimArgs = simArgs(report_.seed);
        startAgain(QStringLiteral("quits after midnight and starts again at 10:00"), QDateTime(day_, QTime(10, 0)));
        // The morning's broker is a new one: what the road knew of the evening's orders by their
        // numbers (which the new one gives again) is of no order of the morning.
        earlierRuns_.clear();
        endedOrders_.clear();
        bookedInLook_.clear();
        lastFillLook_.clear();
        if (!report_.harness.isEmpty()) return report_;
    }
    if (limits) setHitLimits();
    if (!walk(QDateTime(day_, kLastStep))) return report_;
    // The end of the day: the market's close, whatever the program's own entry reads (the broker may
    // hold what the program does not know), and then until nothing the program sent works or is of
    // a fate it cannot see (an UNKNOWN order may still fill), or the day's last minute comes.
    waitAfterTheClose(QDateTime(day_, kDayEnd));
    step(QStringLiteral("day"), QStringLiteral("ends"));
    check(true);
    // How many orders the day's broker took: a soak's summary shows which brokers were walked.
    if (!fatal()) report_.brokerOrders = eveningOrders_ + static_cast<int>(brokerOrders().size());
    return report_;
}

bool Day::walk(const QDateTime& lastStep) {
    const QDateTime lateRestartAt = squareOffAt().addSecs(-150);
    while (road_.clock->now() < lastStep && report_.harness.isEmpty()) {
        if (!evening_ && lateRestart_ && road_.clock->now() >= lateRestartAt) {
            lateRestart_ = false;
            startAgain(QStringLiteral("quits and starts again before the square-off"), {});
            if (!report_.harness.isEmpty()) return false;
            check(false);
            continue;
        }
        switch (weighted({3, 3, 4})) {
            case 0: robotStep(); break;
            case 1: traderStep(); break;
            // Once healed, the broker stays healthy to the close.
            default: healed_ ? robotStep() : brokerStep(); break;
        }
        if (fatal()) {
            report_.harness = QStringLiteral("a step of the trader's hand failed: ") + report_.steps.value(report_.steps.size() - 1);
            return false;
        }
        road_.run(between(150, 700));
        check(false);
    }
    return report_.harness.isEmpty();
}

// The program connected with the broker's book of the day unread reads it again every ten seconds:
// a position an earlier run left is taken in only then, maybe after the close, and named in red at
// the square-off's next round. The day waits for that read as for an order still working.
void Day::waitAfterTheClose(const QDateTime& end) {
    const QDateTime closed = closeAt().addSecs(30);
    const TradeManagerState& state = road_.program->tradeManager();
    const auto settled = [&] {
        return road_.nothingWorking() && !(state.BrokerBookUnread.any() && state.LiveTradingInForce());
    };
    do {
        road_.runUntil([&] { return (settled() && road_.clock->now() >= closed) || road_.clock->now() >= end; }, 60000);
        road_.run(500);
    } while (!settled() && road_.clock->now() < end);
}

bool Day::open(bool reconnect) {
    road_.useSimBrokerAccount();
    if (reconnect) {
        // A login whose answer came too late is tried again, as the trader would.
        for (int attempt = 0; attempt < 5 && !connected(); ++attempt) {
            connect();
            if (!connected()) road_.run(300);
        }
        if (!connected()) {
            report_.harness = QStringLiteral("the broker account did not connect: ") + road_.boxes.join(u' ') +
                              QStringLiteral(" | ") + road_.eventLines().mid(0, 5).join(QStringLiteral(" | "));
            return false;
        }
    }
    if (scrips_.empty()) drawContracts();
    if (!report_.harness.isEmpty()) return false;
    // The trader's settings of the day: the products drawn, each entry in its lots. Once the trader
    // has applied the settings window, its files hold the settings the program starts with.
    if (!settingsApplied_) draws_.applyTo(road_.program->robotSettings());
    for (std::size_t i = 0; i < scrips_.size(); ++i) {
        quantities_[scrips_[i]] = draws_.contracts[i].lots * road_.program->quotes().SymbolAt(scrips_[i])->LotSize;
        road_.setQuantity(scrips_[i], quantities_[scrips_[i]]);
    }
    road_.openChartsAndStartRobot(scrips_);
    if (fatal()) return false;
    startWatchingRun();
    return true;
}

void Day::drawContracts() {
    for (const ContractDraw& c : draws_.contracts) {
        const std::int32_t id = RoadDraws::ScripOf(road_.program->quotes(), c);
        if (id == 0) {
            report_.harness = QStringLiteral("the master holds no contract of the day's draw");
            return;
        }
        if (std::find(scrips_.begin(), scrips_.end(), id) == scrips_.end()) scrips_.push_back(id);
    }
    report_.draws = draws_.text(road_.program->quotes());
}

int Day::lot() const {
    const SymbolRecord* s = scrip() > 0 ? road_.program->quotes().SymbolAt(scrip()) : nullptr;
    return s != nullptr && s->LotSize > 0 ? s->LotSize : 1;
}

void Day::connect() {
    FrmToolbarRoboticTrade* toolbar = road_.main->RobotTradeToolbar();
    if (toolbar == nullptr || toolbar->buttonTag(1) != QLatin1String("connect")) return;
    // The account as the trader keeps it (an Apply of the trading settings writes what its window shows).
    road_.useSimBrokerAccount();
    toolbar->button(1)->click();
    // A broker of a web login connects once its login page has sent the browser back: the
    // web-view host catches the return and the connect goes on by itself.
    const BrokerSession& session = road_.main->robotTrading().orders().Broker().Session();
    if (!connected() && session.WebAuthState != 0)
        road_.runUntil([&] { return connected() || session.WebAuthState == 0; }, 20000);
    noteBookRead();
    if (connected()) expiredSinceConnect_ = false;
    if (connected() && !lastConnected_) {
        connectedSince_ = road_.clock->now();
        lastConnected_ = true;
    }
    step(QStringLiteral("trader"), connected() ? QStringLiteral("connects the broker account")
                                               : QStringLiteral("connects the broker account (refused)"));
}

void Day::disconnect() {
    FrmToolbarRoboticTrade* toolbar = road_.main->RobotTradeToolbar();
    if (toolbar == nullptr || toolbar->buttonTag(1) == QLatin1String("connect")) return;
    toolbar->button(1)->click();
    step(QStringLiteral("trader"), QStringLiteral("disconnects the broker account"));
}

// The robot trades by itself: its step is time for the strategy's signals.
void Day::robotStep() {
    step(QStringLiteral("robot"), QStringLiteral("trades on its signals"));
    road_.run(between(500, 2000));
}

void Day::traderStep() {
    const QDateTime now = road_.clock->now();
    const bool lateForRestart = now > squareOffAt().addSecs(-180);
    const std::vector<int> weights{
        8,                                                  // target
        8,                                                  // stop loss
        8,                                                  // EXIT
        squaredOffAll_ ? 0 : 2,                             // Square Off All
        5,                                                  // a manual BUY
        5,                                                  // a manual SELL
        mixedDay_ ? 8 : 0,                                  // connect or disconnect
        restarts_ < 2 && !lateForRestart ? 3 : 0,           // quit and start again
        4,                                                  // Scrip Master Update
        quiet() ? 0 : 4,                                    // cancel what works from the order book
        3,                                                  // the product of the trading settings
        liveDay_ && !connected() ? 12 : 0};                 // connect again (after the session expired)
    switch (weighted(weights)) {
        case 0: setPriceInTradeManager(true); break;
        case 1: setPriceInTradeManager(false); break;
        case 2: exitFromNetPositions(); break;
        case 3:
            squaredOffAll_ = true;
            road_.tradeManager->menuItem(QStringLiteral("mnuSquareOffAll"))->trigger();
            step(QStringLiteral("trader"), QStringLiteral("Square Off ALL"));
            break;
        case 4: manualOrder(QStringLiteral("BUY")); break;
        case 5: manualOrder(QStringLiteral("SELL")); break;
        case 6: connected() ? disconnect() : connect(); break;
        case 7: restart(); break;
        case 8:
            road_.main->menu().action(QStringLiteral("mnuUpdateScripMaster"))->trigger();
            step(QStringLiteral("trader"), QStringLiteral("Scrip Master Update"));
            break;
        case 9: cancelFromOrderBook(); break;
        case 10: changeProductSetting(); break;
        default: connect(); break;
    }
}

void Day::brokerStep() {
    const bool atBroker = liveDay_ || mixedDay_;
    const int sideChoice = pick(3);
    const QString side = sideChoice == 0 ? QString() : sideChoice == 1 ? QStringLiteral("&side=B") : QStringLiteral("&side=S");
    const QString ofSide = sideChoice == 0 ? QString() : sideChoice == 1 ? QStringLiteral(" BUY") : QStringLiteral(" SELL");
    const QString broker = QStringLiteral("broker");
    switch (weighted({3, 8, 8, 2, 6, 4, 3, 6, 6, 5, 3, atBroker ? 2 : 0, 3, 3})) {
        case 0:
            sim(QStringLiteral("/sim/broker/mode?working=&then=fill"));
            step(broker, QStringLiteral("fills working orders again"));
            break;
        case 1: {
            const int part = between(1, 3) * lot();  // the exchange fills whole lots
            sim(QStringLiteral("/sim/broker/mode?next=part&fill=%1").arg(part) + side);
            step(broker, QStringLiteral("fills %1 of the next%2 order and keeps the rest working").arg(part).arg(ofSide));
            break;
        }
        case 2: {
            const int seconds = between(20, 400);
            sim(QStringLiteral("/sim/broker/mode?next=work&seconds=%1").arg(seconds) + side);
            step(broker, QStringLiteral("keeps the next%1 order working %2 s").arg(ofSide).arg(seconds));
            break;
        }
        case 3:
            sim(QStringLiteral("/sim/broker/mode?working=OPEN&then=stay"));
            step(broker, QStringLiteral("keeps every order working until cancelled"));
            break;
        case 4: {
            // Half the refusals name amounts, which change from one refusal to the next.
            const QString reason = pick(2) == 0 ? QStringLiteral("RMS:Margin%20Exceeds") : marginShortOf();
            sim(QStringLiteral("/sim/broker/mode?next=reject&emsg=") + reason + side);
            step(broker, QStringLiteral("refuses the next%1 order (%2)").arg(ofSide, QUrl::fromPercentEncoding(reason.toUtf8())));
            break;
        }
        case 5: {
            const int part = pick(2) == 0 ? 0 : between(1, 3) * lot();
            sim(QStringLiteral("/sim/broker/mode?next=cancel&fill=%1").arg(part) + side);
            step(broker, QStringLiteral("cancels the next%1 order with %2 filled").arg(ofSide).arg(part));
            break;
        }
        case 6:
            sim(QStringLiteral("/sim/broker/mode?op=PlaceOrder&answer=cut&times=1"));
            step(broker, QStringLiteral("takes the next placement and cuts its answer"));
            break;
        case 7: {
            const QString answers[] = {QStringLiteral("booked-drop"), QStringLiteral("drop"),
                                       QStringLiteral("booked-hang"), QStringLiteral("hang")};
            const QString answer = answers[pick(4)];
            sim(QStringLiteral("/sim/broker/mode?op=PlaceOrder&times=1&answer=") + answer);
            step(broker, QStringLiteral("loses the next placement's answer (%1)").arg(answer));
            // While a held answer is awaited, the trader may click: the click runs in the wait.
            if (answer.endsWith(QLatin1String("hang")) && pick(2) == 0) clickWhileHeld(static_cast<HeldClick>(pick(3) + 1));
            break;
        }
        case 8: {
            const QString answer = pick(2) == 0 ? QStringLiteral("http") : QStringLiteral("booked-http");
            const int code = pick(2) == 0 ? 502 : 504;
            sim(QStringLiteral("/sim/broker/mode?op=PlaceOrder&times=1&answer=%1&code=%2").arg(answer).arg(code));
            step(broker, QStringLiteral("answers the next placement %1 (%2)").arg(code).arg(answer));
            break;
        }
        case 9: {
            const int reads = between(1, 8);
            sim(QStringLiteral("/sim/broker/mode?op=OrderBook&answer=http&code=503&body=%5B%5D&times=%1").arg(reads));
            step(broker, QStringLiteral("cannot show its order book for %1 reads (503 \"[]\")").arg(reads));
            break;
        }
        case 10: {
            const int reads = between(1, 5);
            sim(QStringLiteral("/sim/broker/mode?op=SingleOrdHist&answer=http&code=503&times=%1").arg(reads));
            step(broker, QStringLiteral("cannot show an order's history for %1 reads (503)").arg(reads));
            break;
        }
        case 11:
            sim(QStringLiteral("/sim/broker/expire"));
            expiredSinceConnect_ = true;
            step(broker, QStringLiteral("expires the session"));
            break;
        case 12: {
            // Placements refused for margin, each naming amounts, then the broker takes orders again.
            const int times = between(2, 6);
            sim(QStringLiteral("/sim/broker/mode?op=PlaceOrder&answer=not-ok&times=%1&emsg=").arg(times) + marginShortOf());
            step(broker, QStringLiteral("refuses the next %1 placements for margin, naming amounts").arg(times));
            break;
        }
        default: {
            // The next order fills a part and works on, and the broker refuses the next cancels: a
            // hit on the part held cannot end the rest.
            const int part = between(1, 2) * lot();
            const int times = between(1, 3);
            sim(QStringLiteral("/sim/broker/mode?next=part&fill=%1").arg(part) + side);
            sim(QStringLiteral("/sim/broker/mode?op=CancelOrder&answer=not-ok&times=%1&emsg=Rejected%20:%20ORA:Order%20is%20being%20modified")
                    .arg(times));
            step(broker, QStringLiteral("fills %1 of the next%2 order, keeps the rest working and refuses the next %3 cancels")
                             .arg(part)
                             .arg(ofSide)
                             .arg(times));
            break;
        }
    }
}

// A margin refusal's reason as brokers word it, with amounts of its own.
QString Day::marginShortOf() {
    return QStringLiteral("RMS:Margin%20Exceeds,Required:%1.00,%20Available:%2.50")
        .arg(between(20000, 900000))
        .arg(between(100, 19999));
}

// The trader's click while the next placement's answer is held: once a request of this run is
// being sent, a timer that runs in the program's wait disconnects, cancels from the order book or
// presses EXIT, as a trader's click runs while the program waits for the broker.
void Day::clickWhileHeld(HeldClick click) {
    heldClick_ = click;
    if (heldTimer_) return;
    heldTimer_ = new QTimer(road_.main.get());
    heldTimer_->setInterval(0);
    QObject::connect(heldTimer_, &QTimer::timeout, heldTimer_, [this] {
        if (heldClick_ == HeldClick::None || !road_.main) return;
        const auto& requests = road_.main->robotTrading().orders().Requests().OrderRequests;
        if (std::none_of(requests.begin(), requests.end(), [](const OrderRequest& r) { return r.Sending; })) return;
        const HeldClick held = heldClick_;
        heldClick_ = HeldClick::None;
        step(QStringLiteral("trader"), QStringLiteral("clicks while a placement's answer is held:"));
        switch (held) {
            case HeldClick::Disconnect: disconnect(); break;
            case HeldClick::Cancel: cancelFromOrderBook(); break;
            default: exitFromNetPositions(); break;
        }
    });
    heldTimer_->start();
}

void Day::watch() {
    if (!road_.main || !road_.program) return;
    lookAtFills();
    noteRedLines();
    const QDateTime now = road_.clock->now();
    // The program sees the expiry at its next call to the broker and disconnects; a connect clears it.
    if (lastConnected_ && !connected()) expiredSinceConnect_ = false;
    if (!lastConnected_ && connected()) connectedSince_ = now;
    lastConnected_ = connected();
    // Told shortly before, the broker turns healthy at the square-off second itself.
    if (healDay_ && !healed_ && now >= QDateTime(day_, kSquareOff).addSecs(-30)) {
        healed_ = true;
        if (!road_.healBrokerAt(QDateTime(day_, kSquareOff)) && report_.harness.isEmpty())
            report_.harness = QStringLiteral("the simulator refused to heal its broker");
        step(QStringLiteral("broker"), QStringLiteral("turns healthy at the square-off: answers, fills, shows its book"));
    }
    if (road_.entryId != 0)
        for (std::int32_t s : scrips_) watchEntry(s);
    if (now < closeAt()) {
        workingAtClose_.clear();
        workingAtCloseRun_ = run_;
        for (const OrderRequest& r : road_.main->robotTrading().orders().Requests().OrderRequests)
            if (r.Status == OrderStatuses::Process && r.BrokerOrderNo != 0 && r.MadeInState == TradingStates::Live)
                workingAtClose_[(r.TradingSymbolApi.isEmpty() ? r.TradingSymbol : r.TradingSymbolApi) + u'|' + r.BuySell +
                                u'|' + r.ProductType]
                    .push_back(r.RecordNo);
    }
}

// A look at what the program has booked of each broker order, in every look, whether or not a run's
// watch is on: a run started again books fills (its take-in's, and what filled while it was closed)
// before its robot starts, and the order of those fills against the earlier ones is what says
// whether the broker's order of fills is known (the average price's check).
void Day::lookAtFills() {
    ++look_;
    const auto& requests = road_.main->robotTrading().orders().Requests().OrderRequests;
    for (std::size_t i = 1; i < requests.size(); ++i) {
        const OrderRequest& r = requests[i];
        const std::int32_t booked = BookedQuantity(r);
        if (booked < 1 || r.BrokerOrderNo == 0) continue;
        const QString number = BrokerOrderNoText(r.BrokerOrderNo);
        bookedInLook_.emplace(number, look_);
        std::pair<std::int32_t, int>& last = lastFillLook_[number];
        if (booked > last.first) last = {booked, look_};
    }
}

// Each red line as it comes, with whether the account was connected then.
void Day::noteRedLines() {
    // The orders whose end the program has read, before the lines written now: a line calling one
    // of them of unknown fate is not true.
    const auto& requests = road_.main->robotTrading().orders().Requests().OrderRequests;
    for (std::size_t i = 1; i < requests.size(); ++i)
        if (requests[i].BrokerOrderNo != 0 && IsFinalStatus(RequestState{requests[i].Status, requests[i].Conclusion}))
            endedOrders_.insert(BrokerOrderNoText(requests[i].BrokerOrderNo));
    if (!log_) {
        log_ = road_.main->findChild<FrmMessageEvents*>();
        noticesSeen_ = 0;
        if (!log_) return;
    }
    const auto& notices = log_->book().all();
    for (; noticesSeen_ < notices.size(); ++noticesSeen_)
        if (notices[noticesSeen_].colour == kRed)
            redLines_.push_back({notices[noticesSeen_].description, connected(),
                                 QStringList(endedOrders_.begin(), endedOrders_.end()), notices[noticesSeen_].time});
}

// A run's watch starts with its robot: the hits it has counted so far and the position it holds.
void Day::startWatchingRun() {
    if (!robotTimer_) {
        robotTimer_ = road_.main->findChild<QTimer*>(QStringLiteral("Timer_RoboTrade"));
        // Connected after the program's own handler: it runs once the engine has had its pass.
        if (robotTimer_) QObject::connect(robotTimer_, &QTimer::timeout, road_.main.get(), [this] { afterRobotTimer(); });
    }
    watches_.clear();
    for (std::int32_t s : scrips_) {
        EntryWatch& w = watches_[s];
        const TradeManagerEntry* e = entryOf(s);
        w.lastHits = e ? e->TargetHits + e->SLHits : 0;
        w.countedAtStart = e ? e->TargetHits + e->SLHits + e->NeutralExits : 0;
        w.targetsAtStart = e ? e->TargetHits : 0;
        w.stopLossesAtStart = e ? e->SLHits : 0;
        w.neutralAtStart = e ? e->NeutralExits : 0;
        w.openedSinceHit = true;  // what this run took in may be closed by its first exit
    }
}

void Day::watchEntry(std::int32_t scrip) {
    const TradeManagerEntry* e = entryOf(scrip);
    const auto watched = watches_.find(scrip);
    if (e == nullptr || watched == watches_.end()) return;
    EntryWatch& w = watched->second;
    const TradeManagerState& state = road_.program->tradeManager();
    const auto& requests = road_.main->robotTrading().orders().Requests().OrderRequests;
    const QString symbol = e->TradingSymbol;
    sizeRobotOrders(*e, w);

    // One hit for one target or stop-loss exit, counted once an exit has filled: the hits grow only
    // when an exit's fill is booked, and by one between two openings (an exit done in several
    // orders is one). Fills are read from the requests' booked quantities, which only grow, so an
    // exit and the next opening filled between two looks are both seen; which belongs after which is
    // told by the order the requests were made in (a reversal makes its exit, then its entry).
    // A request taken in from the broker's book of the day (no kind of its own: an order of an earlier
    // run) opens where its fills took the position away from flat.
    // A fill that begins a position (from flat, or turning it round) ends the life of the one before:
    // an add to a position the robot's exit filled a part of is the same position.
    std::vector<bool> takenInOpens(requests.size(), false);
    std::vector<bool> beginsPosition(requests.size(), false);
    {
        qint64 held = 0;
        for (std::size_t i = 1; i < requests.size(); ++i) {
            const OrderRequest& r = requests[i];
            if (r.ScripID != e->ScripID) continue;
            const qint64 q = BookedQuantity(r);
            const qint64 signedQty = r.BuySell == QLatin1String("SELL") ? -q : q;
            takenInOpens[i] = r.InitiationType == InitiationTypes::None && q > 0 &&
                              (held == 0 || (signedQty > 0) == (held > 0) || std::abs(signedQty) > std::abs(held));
            beginsPosition[i] = q > 0 && (held == 0 || ((signedQty > 0) != (held > 0) && std::abs(signedQty) > std::abs(held)));
            held += signedQty;
        }
    }
    const auto opensOrAddsAt = [&](std::size_t i) {
        const std::int32_t kind = requests[i].InitiationType;
        return kind == OrderKinds::Entry || kind == OrderKinds::Average || kind == OrderKinds::Reverse ||
               kind == OrderKinds::FromPosition || takenInOpens[i];
    };
    std::size_t lastExitFilled = 0;
    std::size_t lastCountedExitFilled = 0;  // of the exits the program counts
    std::size_t lastOpeningFilled = 0;
    std::vector<std::size_t> hitExitsFirstFilled;
    // The openings' fills and the first fills of the robot's exits the program counts (all but the
    // square-off's), in the order the requests were made: a reversal makes its exit, then its entry.
    std::vector<std::pair<std::size_t, bool>> fillsInOrder;  // request, an exit
    for (std::size_t i = 1; i < requests.size(); ++i) {
        const OrderRequest& r = requests[i];
        if (r.ScripID != e->ScripID) continue;
        const std::int32_t booked = BookedQuantity(r);
        std::int32_t& seen = bookedSeen_[static_cast<std::int32_t>(i)];
        if (booked > seen) {
            const std::int32_t kind = r.InitiationType;
            if (kind == OrderKinds::Exit || kind == OrderKinds::PartialExit || kind == OrderKinds::Reverse) lastExitFilled = i;
            if (opensOrAddsAt(i)) lastOpeningFilled = i;
            // The engine's exit at a crossed target or stop loss; one filled without being sent
            // (a paper position closed on paper at a connect) is no exit of the engine.
            if (seen == 0 && kind == OrderKinds::Exit && r.InitiatedBy == OrderInitiators::System && r.Attempts > 0 &&
                (r.ExitCause == ExitCauses::TargetHit || r.ExitCause == ExitCauses::StopLossHit))
                hitExitsFirstFilled.push_back(i);
            if (seen == 0 && kind == OrderKinds::Exit && r.InitiatedBy == OrderInitiators::System && r.Attempts > 0 &&
                r.ExitCause != ExitCauses::SquareOff) {
                fillsInOrder.push_back({i, true});
                lastCountedExitFilled = i;
            }
            if (opensOrAddsAt(i)) fillsInOrder.push_back({i, false});
        }
        seen = booked;
    }
    const int hits = e->TargetHits + e->SLHits;
    // The hits this look's fills allow: one for each counted exit that follows an opening (the
    // first may follow one of an earlier look). A busy machine can space two looks a reversal and
    // its next exit apart: exit, entry, exit are two hits in one look.
    std::vector<bool> fills;
    for (const auto& fill : fillsInOrder) fills.push_back(fill.second);
    const int hitsAllowed = HitsAllowedByFills(w.openedSinceHit, fills);
    if (hits > w.lastHits) {
        if (lastExitFilled == 0)
            differ(QStringLiteral("hit counted before its exit filled"), symbol,
                   QStringLiteral("the entry of %1 counted a hit (target hits %2, stop-loss hits %3) with no exit's fill booked since the last look")
                       .arg(symbol).arg(e->TargetHits).arg(e->SLHits));
        // An opening filled in this look before the exit counts as one between them, as an earlier one does.
        if (hits - w.lastHits > std::max(hitsAllowed, 1) || (!w.openedSinceHit && hitsAllowed == 0))
            differ(QStringLiteral("one exit counted as more than one hit"), symbol,
                   QStringLiteral("the entry of %1 counted %2 hits (target %3, stop loss %4) with no opening filled between them")
                       .arg(symbol).arg(hits - w.lastHits + (w.openedSinceHit ? 0 : 1)).arg(e->TargetHits).arg(e->SLHits));
        // An opening made after the exit, filled now or already (a reversal's entry may fill before
        // its exit, whose answer came late), begins the next position; a reversal opens once it has
        // closed. The exit is the counted one: the trader's exit filled in the same look (a part of
        // the position the counted exit's reversal opened) is no hit, and openings made before it
        // still came after the hit.
        w.openedSinceHit = false;
        const std::size_t hitExit = lastCountedExitFilled != 0 ? lastCountedExitFilled : lastExitFilled;
        for (std::size_t i = hitExit; i < requests.size() && hitExit != 0; ++i) {
            const OrderRequest& r = requests[i];
            if (r.ScripID == e->ScripID && BookedQuantity(r) > 0 && opensOrAddsAt(i)) w.openedSinceHit = true;
        }
    } else if (lastOpeningFilled != 0) {
        w.openedSinceHit = true;
    }
    w.lastHits = hits;

    // Every position the engine's exits at a crossed target or stop loss closed is counted (as a
    // target, stop-loss or neutral exit, by the profit it made). An opening
    // seen filling after the position read flat begins a position the next exit closes; openings
    // are taken before exits seen in the same look (a position is opened before it is closed).
    if (w.sawFlat && lastOpeningFilled != 0) w.openedAfterFlat = true;
    // An entry set up afresh (its scrip added again to the trade manager) counts from nothing again.
    const int counted = e->TargetHits + e->SLHits + e->NeutralExits;
    if (counted < w.lastCounted) {
        w.countedAtStart = counted;
        w.exitsToCount = 0;
        w.firstExit = true;
        w.targetsAtStart = e->TargetHits;
        w.stopLossesAtStart = e->SLHits;
        w.neutralAtStart = e->NeutralExits;
        w.judgedTargets = w.judgedStopLosses = w.judgedNeutral = 0;
        w.toJudge.clear();
    }
    w.lastCounted = counted;
    for (std::size_t k = 0; k < hitExitsFirstFilled.size(); ++k) {
        if (w.firstExit || (w.sawFlat && w.openedAfterFlat)) ++w.exitsToCount;
        w.firstExit = false;
        w.sawFlat = w.openedAfterFlat = false;
    }
    // The robot's first exit of a position is judged where it filled whole at once and closed all
    // the road last saw held; a later one of the same position (the rest after a part, or an exit
    // after a part and an add) counts nothing, as the program counts one exit of a position once.
    for (const auto& [i, exit] : fillsInOrder) {
        if (!exit) {
            if (beginsPosition[i]) w.exitSinceOpening = false;
            continue;
        }
        const OrderRequest& r = requests[i];
        const bool buyHeld = w.lastSide == QLatin1String("BUY");
        // An order made after the exit and seen filled already (other than the reversal's own entry,
        // made with it) may have filled before it or after it at the broker: which position the exit
        // closed is not known from the reads, and the exit is not judged.
        bool laterOrderFilled = false;
        bool next = true;
        for (std::size_t k = i + 1; k < requests.size(); ++k) {
            const OrderRequest& later = requests[k];
            if (later.ScripID != e->ScripID) continue;
            const bool reversalsEntry =
                next && later.InitiatedBy == OrderInitiators::System && later.InitiationType == OrderKinds::Entry;
            next = false;
            if (BookedQuantity(later) > 0 && !reversalsEntry) laterOrderFilled = true;
        }
        if (!w.exitSinceOpening && !laterOrderFilled && BookedQuantity(r) == r.Quantity && w.lastQty == r.Quantity &&
            w.lastAverage > 0 &&
            (buyHeld ? r.BuySell == QLatin1String("SELL") : w.lastSide == QLatin1String("SELL") && r.BuySell == QLatin1String("BUY")))
            w.toJudge.push_back({static_cast<std::int32_t>(i), buyHeld, w.lastAverage,
                                 static_cast<double>(r.Quantity) * std::max(r.LotMultiplier, 1)});
        w.exitSinceOpening = true;
    }
    qint64 held = 0;
    for (std::size_t i = 1; i < requests.size(); ++i)
        if (requests[i].ScripID == e->ScripID)
            held += requests[i].BuySell == QLatin1String("SELL") ? -qint64{BookedQuantity(requests[i])} : qint64{BookedQuantity(requests[i])};
    if (held == 0 && e->NetQty == 0 && !e->PositionOpen) w.sawFlat = true;
    w.lastSide = e->NetQty > 0 ? e->BookSide : QString();
    w.lastQty = e->NetQty;
    w.lastAverage = e->NetPrice;

    // Past the square-off time of the session nothing opens or adds: only exits go, of the robot
    // and of the trader (an opening from flat, an addition on the side held, a reversal past it,
    // whatever kind of order it is).
    qint64 heldBefore = 0;
    for (std::size_t i = 1; i < requests.size(); ++i) {
        const OrderRequest& r = requests[i];
        if (r.ScripID != e->ScripID) continue;
        const qint64 signedQty = r.BuySell == QLatin1String("SELL") ? -qint64{r.Quantity} : qint64{r.Quantity};
        const bool opensOrAdds = heldBefore == 0 || (signedQty > 0) == (heldBefore > 0) || std::abs(signedQty) > std::abs(heldBefore);
        const QDateTime made = QDateTime::fromString(QString::number(static_cast<qint64>(r.OrderStamp)), QStringLiteral("yyyyMMddhhmmss"));
        if (r.InitiationType != InitiationTypes::None && r.InitiationType != OrderKinds::Exit &&
            r.InitiationType != OrderKinds::PartialExit && opensOrAdds && made.isValid() && made >= squareOffAt() &&
            made < closeAt() && WentOut(r) && w.pastSquareOff.insert(static_cast<std::int32_t>(i)).second)
            differ(QStringLiteral("opening past the square-off time"), symbol,
                   QStringLiteral("request #%1 (%2 %3 %4 by %5, made at %6 where %7 was held) went out past the square-off time %8")
                       .arg(i)
                       .arg(kindName(r.InitiationType), r.BuySell)
                       .arg(r.Quantity)
                       .arg(r.InitiatedBy == OrderInitiators::Customer ? QStringLiteral("the trader") : QStringLiteral("the robot"),
                            made.toString(QStringLiteral("hh:mm:ss")), signedText(heldBefore),
                            squareOffAt().toString(QStringLiteral("hh:mm:ss"))));
        heldBefore += r.BuySell == QLatin1String("SELL") ? -qint64{BookedQuantity(r)} : qint64{BookedQuantity(r)};
    }

    // After a count or day limit stopped the entry, no opening of the robot goes out on it.
    const auto sent = [](const OrderRequest& r) { return WentOut(r); };
    const auto opening = [](const OrderRequest& r) {
        return r.InitiatedBy == OrderInitiators::System &&
               (r.InitiationType == OrderKinds::Entry || r.InitiationType == OrderKinds::Average ||
                r.InitiationType == OrderKinds::Reverse);
    };
    const bool limitStop = (e->TradingStopped && (e->StopCode == StopCodes::TargetHitLimit ||
                                                  e->StopCode == StopCodes::StopLossHitLimit)) ||
                           state.TradingSystemStopped;
    if (limitStop && !w.stopped) {
        w.stopped = true;
        // A count limit stops the entry only once the targets or the stop losses counted (held to
        // the fills by the checks above) have reached the limit the trader set: a robot stopped a
        // hit early misses trades the trader asked for. The scrip's own amount limits, which stop
        // it under the same codes, are left off on the road.
        const RobotSettings& limits = road_.program->robotSettings();
        const bool countLimit = !state.TradingSystemStopped && !limits.StockProfitOn && !limits.StockRiskOn;
        const bool targetsReached = limits.OrderTargetRejected && e->TargetHits >= limits.OrderNoOfTarget;
        const bool stopLossesReached = limits.OrderStoplossRejected && e->SLHits >= limits.OrderNoOfStoploss;
        if (countLimit && !targetsReached && !stopLossesReached)
            differ(QStringLiteral("stopped before the hit limit"), symbol,
                   QStringLiteral("the entry of %1 stopped (stop code %2) at %3 targets and %4 stop losses, the limits %5 "
                                  "and %6")
                       .arg(symbol)
                       .arg(e->StopCode)
                       .arg(e->TargetHits)
                       .arg(e->SLHits)
                       .arg(limits.OrderTargetRejected ? QString::number(limits.OrderNoOfTarget) : QStringLiteral("off"))
                       .arg(limits.OrderStoplossRejected ? QString::number(limits.OrderNoOfStoploss) : QStringLiteral("off")));
        for (std::size_t i = 1; i < requests.size(); ++i)
            if (requests[i].ScripID == e->ScripID && opening(requests[i]) && sent(requests[i]))
                w.sentBeforeStop.insert(static_cast<std::int32_t>(i));
        step(QStringLiteral("program"), QStringLiteral("STOPPED TRADING in %1 (stop code %2%3)")
                                            .arg(symbol)
                                            .arg(e->StopCode)
                                            .arg(state.TradingSystemStopped ? QStringLiteral(", day limit") : QString()));
    }
    if (w.stopped)
        for (std::size_t i = 1; i < requests.size(); ++i) {
            const OrderRequest& r = requests[i];
            if (r.ScripID == e->ScripID && opening(r) && sent(r) && !w.sentBeforeStop.count(static_cast<std::int32_t>(i)))
                differ(QStringLiteral("opening after STOPPED TRADING"), symbol,
                       QStringLiteral("request #%1 (%2 %3 %4) went out after a limit stopped the entry of %5")
                           .arg(i).arg(kindName(r.InitiationType), r.BuySell).arg(r.Quantity).arg(symbol));
        }

    // Once the targets or stop losses counted reach the limit set, the robot stops ("STOPPED
    // TRADING"): no opening of it made from then on goes out, whichever part of the program stops it.
    const RobotSettings& rs = road_.program->robotSettings();
    if (w.limitMet.isEmpty()) {
        // The program's own count, or the road's judging of the exits it filled.
        const int targets = std::max(e->TargetHits, w.targetsAtStart + w.judgedTargets);
        const int stopLosses = std::max(e->SLHits, w.stopLossesAtStart + w.judgedStopLosses);
        if (rs.OrderTargetRejected && rs.OrderNoOfTarget > 0 && targets >= rs.OrderNoOfTarget)
            w.limitMet = QStringLiteral("%1 targets, the limit %2").arg(targets).arg(rs.OrderNoOfTarget);
        else if (rs.OrderStoplossRejected && rs.OrderNoOfStoploss > 0 && stopLosses >= rs.OrderNoOfStoploss)
            w.limitMet = QStringLiteral("%1 stop losses, the limit %2").arg(stopLosses).arg(rs.OrderNoOfStoploss);
        if (!w.limitMet.isEmpty())
            for (std::size_t i = 1; i < requests.size(); ++i)
                if (requests[i].ScripID == e->ScripID && opening(requests[i])) w.madeBeforeLimit.insert(static_cast<std::int32_t>(i));
    } else {
        for (std::size_t i = 1; i < requests.size(); ++i) {
            const OrderRequest& r = requests[i];
            if (r.ScripID == e->ScripID && opening(r) && sent(r) && !w.madeBeforeLimit.count(static_cast<std::int32_t>(i)))
                differ(QStringLiteral("opening after the hit limit"), symbol,
                       QStringLiteral("request #%1 (%2 %3 %4) went out after %5 had counted %6")
                           .arg(i).arg(kindName(r.InitiationType), r.BuySell).arg(r.Quantity).arg(symbol, w.limitMet));
        }
    }
}

// Each of the robot's orders is of the size the trader asked for: an opening from flat of the
// quantity the trader set for the scrip, an addition up to it, a reversal of it beyond what is
// held; an exit of no more than the position holds (the fills booked by the road's first look at
// it, of the requests made before it: a reversal's entry made after its exit may have filled on
// paper by then). The position is known to the road on the first run, or once the broker's
// book was taken in; a run started again from paper alone holds what the earlier run left.
void Day::sizeRobotOrders(const TradeManagerEntry& e, EntryWatch& w) {
    const auto& requests = road_.main->robotTrading().orders().Requests().OrderRequests;
    const std::int32_t asked = quantities_[e.ScripID];
    for (std::size_t i = 1; i < requests.size(); ++i) {
        const OrderRequest& r = requests[i];
        if (r.ScripID != e.ScripID || r.InitiatedBy != OrderInitiators::System ||
            !w.sized.insert(static_cast<std::int32_t>(i)).second)
            continue;
        qint64 held = 0;
        for (std::size_t j = 1; j < i; ++j)
            if (requests[j].ScripID == e.ScripID)
                held += requests[j].BuySell == QLatin1String("SELL") ? -qint64{BookedQuantity(requests[j])}
                                                                      : qint64{BookedQuantity(requests[j])};
        const qint64 closable = r.BuySell == QLatin1String("SELL") ? held : -held;
        QString wrong;
        switch (r.InitiationType) {
            case OrderKinds::Entry:
                if (r.Quantity != asked) wrong = QStringLiteral("an opening of %1 where the trader set %2").arg(r.Quantity).arg(asked);
                break;
            case OrderKinds::Average:
                if (r.Quantity > asked) wrong = QStringLiteral("an addition of %1 where the trader set %2").arg(r.Quantity).arg(asked);
                break;
            case OrderKinds::Reverse:
                if (r.Quantity > asked + std::max<qint64>(closable, 0))
                    wrong = QStringLiteral("a reversal of %1 where the trader set %2 and %3 was held").arg(r.Quantity).arg(asked).arg(closable);
                break;
            case OrderKinds::Exit:
            case OrderKinds::PartialExit:
                if (run_ == 0 && r.Quantity > closable)
                    wrong = QStringLiteral("%1 of %2 where the position held %3")
                                .arg(kindName(r.InitiationType))
                                .arg(r.Quantity)
                                .arg(signedText(held));
                break;
            default: break;
        }
        if (!wrong.isEmpty())
            differ(QStringLiteral("robot order not of the size asked"), e.TradingSymbol,
                   QStringLiteral("request #%1 (%2 %3 %4): %5").arg(i).arg(kindName(r.InitiationType), r.BuySell).arg(r.Quantity).arg(wrong));
    }
}

// Right after a pass of the robot's timer (the engine looks at the entries once a second of the
// program's clock at its due passes): the last price across an armed target or stop loss of a
// position, with nothing of the entry working or unknown, means the engine has just seen it too;
// the exit goes within two such passes. The road's clock runs 60 times the real one while the
// timer passes on real time, so two passes stand for the two seconds.
void Day::afterRobotTimer() {
    if (road_.entryId == 0) return;
    for (std::int32_t s : scrips_) afterRobotTimerOn(s);
}

void Day::afterRobotTimerOn(std::int32_t scrip) {
    const TradeManagerEntry* e = entryOf(scrip);
    const auto watched = watches_.find(scrip);
    if (e == nullptr || watched == watches_.end()) return;
    EntryWatch& w = watched->second;
    const QDateTime now = road_.clock->now();
    const TradeManagerState& state = road_.program->tradeManager();
    const auto& requests = road_.main->robotTrading().orders().Requests().OrderRequests;
    const QString symbol = e->TradingSymbol;
    const bool holding = (e->NetSide == QLatin1String("BUY") || e->NetSide == QLatin1String("SELL")) && e->PositionOpen &&
                         e->NetQty > 0 && e->RobotTradeOn;
    const bool free = e->WorkingOrders == 0 && e->UnknownOrders == 0 && e->UnfollowedOrders == 0 &&
                      !PositionLeftAtBroker(state, *e) && now < closeAt();
    const SymbolRecord* quote = road_.program->quotes().SymbolAt(e->ScripID);
    const double ltp = quote ? std::round(quote->LastPrice * 100) / 100 : 0;
    const bool buy = e->NetSide == QLatin1String("BUY");
    const bool target = e->TargetModified && e->TargetPrice > 0 && ltp > 0 && (buy ? ltp >= e->TargetPrice : ltp <= e->TargetPrice);
    const bool stopLoss =
        e->StopLossModified && e->StopLossPrice > 0 && ltp > 0 && (buy ? ltp <= e->StopLossPrice : ltp >= e->StopLossPrice);
    if (!(holding && free && (target || stopLoss))) {
        w.crossedSince = {};
        return;
    }
    if (!w.crossedSince.isValid()) {
        w.crossedSince = now;
        w.crossedPasses = 0;
    }
    if (++w.crossedPasses >= 2) {
        QStringList open;
        for (std::size_t i = 1; i < requests.size(); ++i)
            if (requests[i].ScripID == e->ScripID &&
                (requests[i].Status == OrderStatuses::Pending || requests[i].Status == OrderStatuses::Process ||
                 requests[i].Status == OrderStatuses::Unknown))
                open << QStringLiteral("#%1 %2 %3").arg(i).arg(kindName(requests[i].InitiationType), requests[i].Status);
        differ(QStringLiteral("no exit at the target or stop loss"), symbol,
               QStringLiteral("%1 %2 %3 held since %4 with the last price %5 across its %6 %7, and no exit sent (%8; "
                              "trading type %9, service %10, state %11, stopped %12/%13, requests not completed: %14)")
                   .arg(e->NetSide, symbol)
                   .arg(e->NetQty)
                   .arg(w.crossedSince.toString(QStringLiteral("hh:mm:ss")))
                   .arg(ltp)
                   .arg(target ? QStringLiteral("target") : QStringLiteral("stop loss"))
                   .arg(target ? e->TargetPrice : e->StopLossPrice)
                   .arg(e->InitiationRefusal.isEmpty() ? QStringLiteral("no refusal") : QStringLiteral("refused: ") + e->InitiationRefusal)
                   .arg(state.TradingType)
                   .arg(state.TradeServiceOn)
                   .arg(state.TradingState)
                   .arg(e->TradingStopped)
                   .arg(e->StopCode)
                   .arg(open.join(QStringLiteral(", "))));
    }
}

void Day::judgeExits(const std::vector<BrokerOrder>& orders) {
    if (!road_.main) return;
    const RobotSettings& rs = road_.program->robotSettings();
    const auto& requests = road_.main->robotTrading().orders().Requests().OrderRequests;
    for (auto& [scrip, w] : watches_) {
        const TradeManagerEntry* e = entryOf(scrip);
        if (e == nullptr) continue;
        for (const EntryWatch::ToJudge& j : std::exchange(w.toJudge, {})) {
            if (j.record < 1 || static_cast<std::size_t>(j.record) >= requests.size()) continue;
            const OrderRequest& r = requests[static_cast<std::size_t>(j.record)];
            double price = 0;
            if (r.MadeInState != TradingStates::Live) {
                price = r.OrderPrice;
            } else if (r.BrokerOrderNo != 0) {
                const QString number = BrokerOrderNoText(r.BrokerOrderNo);
                for (const BrokerOrder& b : orders)
                    if (b.number == number && b.filled == b.qty) price = b.price;
            }
            // The thresholds of a rupee either way hold while no ratio of a target, a stop loss or a
            // scrip's profit or risk applies and net-of-tax judging is off.
            const bool ratioApplies =
                rs.OrderTgtSLRatioOn && (rs.OrderProfitOn || rs.OrderRiskOn || rs.StockProfitOn || rs.StockRiskOn);
            if (price <= 0 || ratioApplies || rs.NetTaxOn) continue;
            const double gain = (price - j.average) * j.units * (j.buyHeld ? 1 : -1);
            if (gain >= 1.0) {
                ++w.judgedTargets;
            } else if (gain <= -1.0) {
                ++w.judgedStopLosses;
            } else if (std::abs(gain) < 0.4) {
                ++w.judgedNeutral;
            } else {
                continue;
            }
            step(QStringLiteral("road"), QStringLiteral("judges request #%1 (%2 %3 %4 at %5, the position's average %6): %7 %8")
                                             .arg(j.record)
                                             .arg(r.BuySell, e->TradingSymbol)
                                             .arg(r.Quantity)
                                             .arg(price)
                                             .arg(j.average)
                                             .arg(gain >= 1.0 ? QStringLiteral("a target") : gain <= -1.0 ? QStringLiteral("a stop loss") : QStringLiteral("neutral"))
                                             .arg(gain, 0, 'f', 2));
        }
        const int targets = e->TargetHits - w.targetsAtStart;
        const int stopLosses = e->SLHits - w.stopLossesAtStart;
        const int neutral = e->NeutralExits - w.neutralAtStart;
        if (targets < w.judgedTargets || stopLosses < w.judgedStopLosses || neutral < w.judgedNeutral)
            differ(QStringLiteral("hit counted as another kind"), e->TradingSymbol,
                   QStringLiteral("the robot's exits of %1 this run were, by their fills against the average price, %2 "
                                  "targets, %3 stop losses and %4 neutral; the entry counted %5, %6 and %7")
                       .arg(e->TradingSymbol)
                       .arg(w.judgedTargets)
                       .arg(w.judgedStopLosses)
                       .arg(w.judgedNeutral)
                       .arg(targets)
                       .arg(stopLosses)
                       .arg(neutral));
    }
}

TradeManagerEntry* Day::entryOf(std::int32_t scrip) {
    TradeManagerState& state = road_.program->tradeManager();
    for (std::int32_t i = 1; i <= state.upperBound(); ++i) {
        TradeManagerEntry& e = state.at(i);
        if (e.InUse && e.ScripID == scrip) return &e;
    }
    return nullptr;
}

// The trade manager on `mainTab` (the Stock Manager on its Basic sub-tab), and the row whose
// `column` holds `number`; 0 when none.
int Day::tradeManagerRow(const QString& mainTab, int column, std::int32_t number) {
    FrmTradeManager& window = *road_.tradeManager;
    window.selectMainTab(mainTab);
    if (mainTab == FrmTradeManager::KeyStockManager()) window.selectSubTab(FrmTradeManager::KeyBasic());
    window.timTimer_RoboTrade_Timer();
    const grid::FlexGridModel& model = window.gridModel();
    for (int row = 1; row < model.rows(); ++row)
        if (TradeCommands::CellNumber(model.text(row, column)) == number) return row;
    return 0;
}

int Day::headerColumn(const QString& title) {
    const grid::FlexGridModel& model = road_.tradeManager->gridModel();
    for (int col = 0; col < model.cols(); ++col)
        if (model.text(0, col).trimmed() == title) return col;
    return -1;
}

// The order bar the trader's click opened: its place button pressed.
bool Day::placeShownOrder() {
    FrmOrderEntry& bar = road_.main->OrderEntry();
    if (!bar.isVisible()) return false;
    bar.CmdPlaceOrder()->click();
    return true;
}

// The Stock Manager's target or stop-loss cell of the NIFTY entry: its editor, in points.
void Day::setPriceInTradeManager(bool target) {
    const QString what = target ? QStringLiteral("target") : QStringLiteral("stop loss");
    // On a day of two charts, on either: the engine watches every entry.
    const std::int32_t on = scrips_.size() > 1 ? scrips_[static_cast<std::size_t>(pick(2))] : scrip();
    const TradeManagerEntry* e = entryOf(on);
    const int row = e ? tradeManagerRow(FrmTradeManager::KeyStockManager(), TradeGridColumns::EntryNo,
                                        MdlTradeManager::GetTradeManagerIndex(road_.program->tradeManager(), on))
                      : 0;
    const int col = headerColumn(target ? QStringLiteral("Target") : QStringLiteral("StopLoss"));
    if (row < 1 || col < 0) {
        step(QStringLiteral("trader"), QStringLiteral("sets a %1 (no row)").arg(what));
        return;
    }
    Q_EMIT road_.tradeManager->FlxOrders().cellDoubleClicked(row, col);
    FrmNotes* editor = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* notes = qobject_cast<FrmNotes*>(w); notes && notes->isVisible()) editor = notes;
    if (editor == nullptr) {
        step(QStringLiteral("trader"), QStringLiteral("sets a %1 (no editor)").arg(what));
        return;
    }
    const int points = between(5, 60);
    editor->cboPriceType()->setCurrentIndex(2);  // points from the position's price
    editor->txtPrice()->setText(QString::number(points));
    editor->cmdPrice()->click();
    step(QStringLiteral("trader"), QStringLiteral("sets the %1 of %2 %3 points away (now %4)")
                                       .arg(what, e->TradingSymbol)
                                       .arg(points)
                                       .arg(target ? e->TargetPrice : e->StopLossPrice));
}

// EXIT on the NIFTY row of the Net Positions, its order placed from the order bar.
void Day::exitFromNetPositions() {
    const int row = tradeManagerRow(FrmTradeManager::KeyNetPositions(), TradeGridColumns::Code, scrip());
    const grid::FlexGridModel& model = road_.tradeManager->gridModel();
    if (row < 1 || model.text(row, TradeGridColumns::Button3) != QLatin1String("EXIT")) {
        step(QStringLiteral("trader"), QStringLiteral("EXIT (no open row)"));
        return;
    }
    Q_EMIT road_.tradeManager->FlxOrders().cellMousePressed(row, TradeGridColumns::Button3, Qt::LeftButton,
                                                            QPoint(10, 10));
    const bool placed = placeShownOrder();
    step(QStringLiteral("trader"), placed ? QStringLiteral("EXIT") : QStringLiteral("EXIT (no order bar)"));
}

// BUY or SELL on the NIFTY row of the Stock Manager, placed from the order bar.
void Day::manualOrder(const QString& side) {
    const int row = tradeManagerRow(FrmTradeManager::KeyStockManager(), TradeGridColumns::EntryNo, road_.entryId);
    if (row < 1) {
        step(QStringLiteral("trader"), QStringLiteral("manual %1 (no row)").arg(side));
        return;
    }
    const int col = side == QLatin1String("BUY") ? TradeGridColumns::Button1 : TradeGridColumns::Button2;
    Q_EMIT road_.tradeManager->FlxOrders().cellMousePressed(row, col, Qt::LeftButton, QPoint(10, 10));
    const bool placed = placeShownOrder();
    step(QStringLiteral("trader"), QStringLiteral("manual %1%2").arg(side, placed ? QString() : QStringLiteral(" (no order bar)")));
}

// The Order Book's "Cancel Pending Order", answered Yes: every order still working is cancelled.
void Day::cancelFromOrderBook() {
    road_.tradeManager->selectMainTab(FrmTradeManager::KeyOrderBook());
    road_.tradeManager->timTimer_RoboTrade_Timer();
    road_.tradeManager->menuItem(QStringLiteral("mnuCancelALLOrder"))->trigger();
    step(QStringLiteral("trader"), QStringLiteral("Cancel Pending Order from the order book"));
}

// The trading settings window, opened, changed by `edit` and applied, as the trader does it; the
// window shows the account the trader keeps, which the Apply writes too. False when a control
// `edit` needs is not there.
bool Day::applyTradingSettings(const std::function<bool(FrmSettingsRobotic&)>& edit) {
    FrmSettingsRobotic& window = road_.main->SettingsRobotic();
    window.ShowSettings();
    auto* apply = window.findChild<QPushButton*>(QStringLiteral("CmdRoboticApply"));
    // The window shows what is in force: the day's account, and the products and order types the
    // day's draws set.
    if (auto* broker = window.findChild<QComboBox*>(QStringLiteral("ComAPIBrokerName"))) {
        const int index = broker->findText(BrokerDisplayName(road_.brokerId));
        if (index >= 0 && reveal(window, broker)) choose(broker, index);
    }
    const RobotSettings& rs = road_.program->robotSettings();
    for (const auto& [name, value] : {std::pair{"ComNSEProductType", rs.NseProductType}, std::pair{"ComNFOProductType", rs.NfoProductType},
                                      std::pair{"ComOPTProductType", rs.OptProductType}, std::pair{"ComMCXProductType", rs.McxProductType}})
        if (auto* list = window.findChild<QComboBox*>(QLatin1String(name)); list && list->findText(value) >= 0 && reveal(window, list))
            choose(list, list->findText(value));
    const struct {
        const char* name;
        QString text;
    } account[] = {{"txtAPIUserID", QStringLiteral("SIMUSER1")},
                   {"txtAPIPassword", QStringLiteral("sim-pass-1")},
                   {"txtAPIKey", QStringLiteral("SIMAPIKEY1")},
                   {"txtAPISecretKey", QStringLiteral("SIMSECRET1")}};
    for (const auto& a : account)
        if (auto* box = window.findChild<QLineEdit*>(QLatin1String(a.name)); box && reveal(window, box)) type(box, a.text);
    const bool edited = apply != nullptr && edit(window);
    if (edited) {
        apply->click();
        settingsApplied_ = true;
    }
    window.CmdOk_Click();
    return edited;
}

// The tab that holds `control` selected, as the trader clicks it: only the selected tab's controls
// take input. False when the control still cannot take it.
bool Day::reveal(FrmSettingsRobotic& window, QWidget* control) {
    int tab = -1;  // the outermost stack's page: a tab of the window holds pages of its own
    for (QWidget* w = control; w != nullptr && w != &window; w = w->parentWidget())
        if (auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget()); stack && stack->indexOf(w) >= 0)
            tab = stack->indexOf(w);
    if (tab >= 0) window.SelectTab(tab);
    return control->isEnabled();
}

void Day::choose(QComboBox* box, int index) {
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}

void Day::type(QLineEdit* box, const QString& text) {
    box->setText(text);
    Q_EMIT box->textEdited(text);
}

// The product of the trading settings for the day's first contract (NRML or MIS, MIS or CNC for an
// NSE stock), changed during the day.
void Day::changeProductSetting() {
    QString before, after;
    const QString segment = draws_.contracts.empty() ? QStringLiteral("NFO") : [&] {
        switch (draws_.contracts.front().kind) {
            case ContractKind::NfoOption: return QStringLiteral("OPT");
            case ContractKind::NseEquity: return QStringLiteral("NSE");
            case ContractKind::McxFuture: return QStringLiteral("MCX");
            default: return QStringLiteral("NFO");
        }
    }();
    const bool done = applyTradingSettings([&](FrmSettingsRobotic& window) {
        auto* product = window.findChild<QComboBox*>(QStringLiteral("Com%1ProductType").arg(segment));
        if (product == nullptr || product->count() < 2 || !reveal(window, product)) return false;
        before = product->currentText();
        choose(product, (product->currentIndex() + 1) % product->count());
        after = product->currentText();
        return true;
    });
    step(QStringLiteral("trader"), done ? QStringLiteral("sets the %1 product %2 -> %3 and applies").arg(segment, before, after)
                                        : QStringLiteral("changes the %1 product (no setting)").arg(segment));
}

// The robot stops after so many targets and so many stop losses (the Orders tab's limits).
void Day::setHitLimits() {
    const int targets = between(1, 3);
    const int stopLosses = between(1, 3);
    const bool done = applyTradingSettings([&](FrmSettingsRobotic& window) {
        auto* targetOn = window.findChild<QCheckBox*>(QStringLiteral("ChkOrderTargetRejected"));
        auto* stopOn = window.findChild<QCheckBox*>(QStringLiteral("ChkOrderStoplossRejected"));
        auto* targetCount = window.findChild<QLineEdit*>(QStringLiteral("txtOrderNoOfTargetCNT"));
        auto* stopCount = window.findChild<QLineEdit*>(QStringLiteral("txtOrderNoOfStoplossCNT"));
        if (!targetOn || !stopOn || !targetCount || !stopCount || !reveal(window, targetOn)) return false;
        if (!targetOn->isChecked()) targetOn->click();
        if (!stopOn->isChecked()) stopOn->click();
        type(targetCount, QString::number(targets));
        type(stopCount, QString::number(stopLosses));
        return true;
    });
    const RobotSettings& rs = road_.program->robotSettings();
    step(QStringLiteral("trader"), done ? QStringLiteral("stops the robot after %1 targets and %2 stop losses (in force: %3 %4, %5 %6)")
                                              .arg(targets)
                                              .arg(stopLosses)
                                              .arg(rs.OrderTargetRejected)
                                              .arg(rs.OrderNoOfTarget)
                                              .arg(rs.OrderStoplossRejected)
                                              .arg(rs.OrderNoOfStoploss)
                                        : QStringLiteral("sets the hit limits (no setting)"));
}

void Day::noteRunTag() {
    if (road_.main) runTags_.push_back(road_.main->robotTrading().orders().Execution().RunTag);
}

void Day::restart() {
    ++restarts_;
    startAgain(QStringLiteral("quits and starts again"), {});
}

// The trader quits, and starts the program again: at once, or on the simulator's clock set to
// `morning` (a simulator of its own, the evening's orders gone with the old one).
void Day::startAgain(const QString& what, const QDateTime& morning) {
    for (const KnownRequest& r : currentRequests()) earlierRuns_.push_back(r);
    runEnds_.push_back(road_.clock->now());
    // The run's watch ends with it: its requests are numbered by that run's list, which the next
    // start lays out afresh (the paper day's fills taken back first), so the looks made while the
    // program starts again watch no entry until the new run's watch begins with its robot.
    watches_.clear();
    step(QStringLiteral("trader"), what);
    if (morning.isValid())
        road_.restartOn(morning);
    else
        road_.restart();
    ++run_;
    noteRunTag();
    bookReadThisRun_ = false;
    redLines_.clear();
    bookedSeen_.clear();
    if (fatal() || !open(liveDay_)) {
        if (report_.harness.isEmpty()) report_.harness = QStringLiteral("the program did not start again: ") + what;
    }
}

std::vector<BrokerOrder> Day::brokerOrders() {
    std::vector<BrokerOrder> out;
    for (const QJsonValue& v : road_.brokerOrders()) {
        const QJsonObject o = v.toObject();
        BrokerOrder b;
        b.number = o.value(QStringLiteral("norenordno")).toString();
        b.tsym = o.value(QStringLiteral("tsym")).toString();
        b.side = o.value(QStringLiteral("trantype")).toString();
        b.product = o.value(QStringLiteral("prd")).toString();
        b.exchange = o.value(QStringLiteral("exch")).toString();
        b.qty = o.value(QStringLiteral("qty")).toInt();
        b.status = o.value(QStringLiteral("status")).toString();
        b.filled = o.value(QStringLiteral("fillshares")).toInt();
        b.remarks = o.value(QStringLiteral("remarks")).toString();
        b.price = o.value(QStringLiteral("avgprc")).toString().toDouble();
        b.placed = QDateTime::fromString(o.value(QStringLiteral("time")).toString(), QStringLiteral("dd-MM-yyyy hh:mm:ss"));
        out.push_back(b);
    }
    return out;
}

std::vector<KnownRequest> Day::currentRequests() const {
    std::vector<KnownRequest> out;
    const auto& requests = road_.main->robotTrading().orders().Requests().OrderRequests;
    for (std::size_t i = 1; i < requests.size(); ++i) {
        const OrderRequest& r = requests[i];
        KnownRequest k;
        k.run = run_;
        k.recordNo = static_cast<std::int32_t>(i);
        k.brokerNo = r.BrokerOrderNo != 0 ? BrokerOrderNoText(r.BrokerOrderNo) : QString();
        k.remarks = r.PlacedRemarks;
        k.tsym = r.TradingSymbolApi.isEmpty() ? r.TradingSymbol : r.TradingSymbolApi;
        k.side = r.BuySell;
        k.qty = r.Quantity;
        k.kind = r.InitiationType;
        k.madeIn = r.MadeInState;
        k.by = r.InitiatedBy;
        k.attempts = r.Attempts;
        k.squareOffExit = r.InitiationType == OrderKinds::Exit && r.ExitCause == ExitCauses::SquareOff;
        k.status = r.Status;
        k.filled = r.FilledQty;
        k.booked = BookedQuantity(r);
        k.ended = IsFinalStatus(RequestState{r.Status, r.Conclusion});
        out.push_back(k);
    }
    return out;
}

// Every request of this run has ended or is shown as UNKNOWN.
bool Day::quiet() const {
    return road_.requestsIn(OrderStatuses::Pending) + road_.requestsIn(OrderStatuses::Process) == 0;
}

void Day::differ(const QString& kind, const QString& symbol, const QString& what) {
    if (!seen_.insert(kind + u'|' + symbol).second) return;
    detailWanted_ = true;
    report_.differences << QStringLiteral("[%1] after step %2 (%3): %4")
                               .arg(kind)
                               .arg(report_.steps.size())
                               .arg(road_.clock->now().toString(QStringLiteral("hh:mm:ss")), what);
}

void Day::checkProductsAndPrices(const std::vector<KnownRequest>& current, const std::vector<BrokerOrder>& orders,
                                 const std::set<QString>& unseen, const std::set<QString>& unknownBeside) {
    if (!seesTheBroker()) return;
    const OrderPipeline& pipeline = road_.main->robotTrading().orders();
    const OrderBookState& book = pipeline.Book();
    for (std::int32_t scripId : scrips_) {
        const SymbolRecord* symbol = road_.program->quotes().SymbolAt(scripId);
        const TradeManagerEntry* e = entryOf(scripId);
        if (symbol == nullptr || e == nullptr) continue;
        const QString s = symbol->TradingSymbolApi;
        // Paper beside live in one book, an order of unknown fate, or what an earlier run left
        // where the program cannot see it: the road compares the sums alone (above).
        bool apart = unseen.count(s) > 0 || unknownBeside.count(s) > 0;
        for (const KnownRequest& r : current)
            if (r.tsym == s && !r.live() && r.booked > 0) apart = true;
        if (apart) continue;

        // The program's position: one, in the product of the order that opened it.
        qint64 ours = 0;
        double ourAverage = 0;
        QString ourProduct;
        for (std::size_t i = 1; i < book.NetPositions.size(); ++i) {
            const NetPosition& p = book.NetPositions[i];
            if (!p.HasRequest || p.ScripID != scripId || p.NetQty == 0) continue;
            ours = p.BuySell == QLatin1String("SELL") ? -qint64{p.NetQty} : qint64{p.NetQty};
            ourAverage = p.AvgPrice;
            if (p.RequestLinks.size() > 1) ourProduct = pipeline.Requests().request(p.RequestLinks[1].RequestNo).ProductType;
        }
        // The broker's, per product, each folded in the order the orders were placed at the average
        // price of what is held (a fill on the held side moves it, one against it books P/L).
        struct Held {
            qint64 qty = 0;
            double average = 0;
            double booked = 0;  // rupees per unit of the multiplier
            QDateTime flatSince;  // placed time of the first order after the last flat
            bool oneSide = true;  // since then, fills of one side only
            const BrokerOrder* flatAfter = nullptr;  // the first order after the last flat
            int fills = 0;            // orders filled since then
        };
        std::map<QString, Held> theirs;
        double cash = 0;  // sold minus bought, rupees per unit of the multiplier
        double units = 0;  // units traded
        for (const BrokerOrder& b : orders) {
            if (b.tsym != s || b.filled == 0) continue;
            Held& h = theirs[BrokerProductName(b.product)];
            const qint64 fill = b.signedFill();
            cash -= static_cast<double>(fill) * b.price;
            units += static_cast<double>(std::abs(fill));
            if (h.qty == 0) {
                h.average = b.price;
                h.flatSince = b.placed;
                h.oneSide = true;
                h.fills = 0;
                h.flatAfter = &b;
            } else if ((h.qty > 0) == (fill > 0)) {
                h.average = (h.average * static_cast<double>(std::abs(h.qty)) + b.price * static_cast<double>(std::abs(fill))) /
                            static_cast<double>(std::abs(h.qty) + std::abs(fill));
            } else {
                h.oneSide = false;
                if (std::abs(fill) > std::abs(h.qty)) h.average = b.price;
            }
            h.qty += fill;
            ++h.fills;
            if (h.qty == 0) h.average = 0;
        }
        const QString held = [&] {
            QStringList parts;
            for (const auto& [product, h] : theirs)
                if (h.qty != 0) parts << QStringLiteral("%1 %2 at %3").arg(product, signedText(h.qty)).arg(h.average, 0, 'f', 2);
            return parts.isEmpty() ? QStringLiteral("nothing") : parts.join(QStringLiteral(", "));
        }();
        bool productsAgree = true;
        for (const auto& [product, h] : theirs)
            if (h.qty != (product == ourProduct ? ours : 0)) productsAgree = false;
        if (ours != 0 && !theirs.count(ourProduct)) productsAgree = false;
        if (!productsAgree) {
            differ(QStringLiteral("book against the broker per product"), s,
                   QStringLiteral("the program holds %1 %2%3, the broker %4")
                       .arg(s, signedText(ours), ours != 0 ? QStringLiteral(" in ") + ourProduct : QString(), held));
            continue;
        }
        if (ours != 0) {
            // The average of what is held, where the broker's fold cannot depend on the order the fills
            // came in: since the position was last flat, fills of its side alone.
            const Held& h = theirs[ourProduct];
            // The program rounds its average to the paisa at each fill it folds.
            // The program folds fills in the order it learns of them: an order placed before the last
            // flat whose last fill it booked in a later look than the first fill of one placed after
            // may have filled after it (two orders filling in parts side by side), and the broker's
            // order of the fills is then not known (fills booked in one look, as a take-in's, are
            // folded in the order they were placed).
            bool knownOrder = h.flatAfter != nullptr;
            for (std::size_t i = 0; knownOrder && i < orders.size() && &orders[i] != h.flatAfter; ++i) {
                const BrokerOrder& before = orders[i];
                if (before.tsym != s || before.product != h.flatAfter->product || before.filled == 0) continue;
                for (std::size_t j = i + 1; j < orders.size(); ++j) {
                    const BrokerOrder& after = orders[j];
                    if (&after < h.flatAfter || after.tsym != s || after.product != before.product || after.filled == 0) continue;
                    const auto b1 = lastFillLook_.find(before.number);
                    const auto a1 = bookedInLook_.find(after.number);
                    if (b1 == lastFillLook_.end() || a1 == bookedInLook_.end() || b1->second.second > a1->second)
                        knownOrder = false;
                }
            }
            if (h.oneSide && knownOrder && std::abs(h.average - ourAverage) > 0.006 * h.fills)
                differ(QStringLiteral("average price against the broker"), s,
                       QStringLiteral("the program holds %1 %2 at %3, the broker's fills give %4")
                           .arg(s, signedText(ours))
                           .arg(ourAverage, 0, 'f', 4)
                           .arg(h.average, 0, 'f', 4));
        } else if (run_ == 0) {
            // Flat: the P/L booked is what was sold less what was bought, whatever the order of the
            // fills (a run started again books what its take-in found, the earlier runs' as well).
            // The order book rounds a position's average to the paisa at each fill it folds, and books
            // a close at that average: half a paisa a unit traded, at the most.
            const double multiplier = e->LotMultiplier > 0 ? e->LotMultiplier : 1;
            const double brokers = cash * multiplier;
            const double programs = road_.bookedPL(scripId);
            if (std::abs(brokers - programs) > 0.005 * multiplier * (units + 1))
                differ(QStringLiteral("booked P/L against the broker"), s,
                       QStringLiteral("%1 is flat; the program booked %2, the broker's fills give %3")
                           .arg(s)
                           .arg(programs, 0, 'f', 2)
                           .arg(brokers, 0, 'f', 2));
        }
    }
}

QString Day::detailText(const std::vector<KnownRequest>& requests, const std::vector<BrokerOrder>& orders) const {
    QString text = QStringLiteral("the program's requests:");
    for (const KnownRequest& r : requests) text += QStringLiteral("\n  ") + r.text();
    text += QStringLiteral("\nthe broker's orders:");
    for (const BrokerOrder& b : orders)
        text += QStringLiteral("\n  %1 %2 %3 %4 %5 %6 filled %7 tag %8 at %9")
                    .arg(b.number, b.side, QString::number(b.qty), b.tsym, b.product, b.status, QString::number(b.filled),
                         b.remarks.isEmpty() ? QStringLiteral("-") : b.remarks, b.placed.toString(QStringLiteral("hh:mm:ss")));
    // The event log's last lines, oldest first: what the program told the trader up to here.
    if (auto* log = road_.main->findChild<FrmMessageEvents*>()) {
        const auto& notices = log->book().all();  // oldest first
        const std::size_t shown =
            std::min<std::size_t>(notices.size(), qEnvironmentVariableIsSet("ZENTOR_ROAD_VERBOSE") ? 80 : 30);
        text += QStringLiteral("\nthe event log's last %1 lines:").arg(shown);
        for (std::size_t i = notices.size() - shown; i < notices.size(); ++i)
            text += QStringLiteral("\n  ") + notices[i].description;
    }
    return text;
}

QString Day::trueRedLine(const QString& symbol, const QString& product, qint64 held,
                         const std::vector<BrokerOrder>& orders, const QJsonArray& refusedPlacements,
                         bool bookUnread) const {
    HeldAtClose close;
    close.held = held;
    close.product = BrokerProductName(product);
    close.bookUnread = bookUnread;
    close.connected = connected();
    close.bookReadThisRun = bookReadThisRun_;
    const QString closing = held > 0 ? QStringLiteral("S") : QStringLiteral("B");
    std::vector<BrokerExit> exits;
    for (const QJsonValue& v : refusedPlacements) {
        const QJsonObject o = v.toObject();
        exits.push_back({o.value(QStringLiteral("tsym")).toString(), o.value(QStringLiteral("trantype")).toString(),
                         o.value(QStringLiteral("prd")).toString(), QStringLiteral("REJECTED"),
                         QDateTime::fromString(o.value(QStringLiteral("time")).toString(), QStringLiteral("dd-MM-yyyy hh:mm:ss")),
                         false});
    }
    for (const BrokerOrder& b : orders) {
        exits.push_back({b.tsym, b.side, b.product, b.status, b.placed});
        if (b.tsym == symbol && b.product == product && RunOfBrokerOrder(b.remarks, b.placed, runTags_, runEnds_) == run_)
            close.heldFromThisRun += b.signedFill();
    }
    NoteExitsAtClose(close, exits, symbol, product, squareOffAt());
    const auto working = workingAtClose_.find(symbol + u'|' +
                                              (closing == QLatin1String("S") ? QStringLiteral("SELL") : QStringLiteral("BUY")) +
                                              u'|' + close.product);
    if (working != workingAtClose_.end()) {
        const OrderRequestState& requests = road_.main->robotTrading().orders().Requests();
        const qint64 closeMs = ProgramsCloseMs(closeAt());
        for (std::int32_t n : working->second) {
            const bool sameRun = workingAtCloseRun_ == run_ && n >= 1 && n <= requests.requestUpperBound();
            const OrderRequest* r = sameRun ? &requests.request(n) : nullptr;
            const bool cancelledBefore = r != nullptr && r->CancelConfirmed && r->Status != OrderStatuses::Process &&
                                         r->CancelReachedBrokerAtMs > 0 && r->CancelReachedBrokerAtMs < closeMs;
            close.exitWorking = close.exitWorking || !cancelledBefore;
        }
    }
    // An exit whose answer came after the road's last look before the close (a busy machine spaces
    // the looks, and the simulator's clock runs ahead of the program's) may have worked at the close.
    if (workingAtCloseRun_ == run_) {
        const qint64 closeMs = ProgramsCloseMs(closeAt());
        for (const OrderRequest& r : road_.main->robotTrading().orders().Requests().OrderRequests)
            if (r.MadeInState == TradingStates::Live && EndedOnlyAtTheClose(r, closeMs) &&
                (r.TradingSymbolApi.isEmpty() ? r.TradingSymbol : r.TradingSymbolApi) == symbol &&
                r.BuySell == (closing == QLatin1String("S") ? QLatin1String("SELL") : QLatin1String("BUY")) &&
                r.ProductType == close.product)
                close.exitWorking = true;
    }
    // The orders of the symbol whose end the program has not read: this run's, and an earlier
    // run's as it left them while this run has not read the broker's book.
    std::vector<KnownRequest> requests = currentRequests();
    if (!bookReadThisRun_) requests.insert(requests.end(), earlierRuns_.begin(), earlierRuns_.end());
    for (const KnownRequest& r : requests) {
        if (r.tsym != symbol || !r.live() || (r.status != OrderStatuses::Process && r.status != OrderStatuses::Unknown)) continue;
        close.openAtClose << (r.brokerNo.isEmpty() ? r.side + u' ' + QString::number(r.qty) : r.brokerNo);
        close.unknownAtClose = close.unknownAtClose || r.status == OrderStatuses::Unknown;
    }
    // The event log names a contract as the program does, which may not be the broker's spelling.
    QStringList names{symbol};
    QuoteStore& quotes = road_.program->quotes();
    for (std::int32_t i = 1; i <= quotes.SymbolCount(); ++i) {
        const SymbolRecord& s = *quotes.SymbolAt(i);
        if (s.TradingSymbolApi == symbol && s.TradingSymbol != symbol && !names.contains(s.TradingSymbol)) names << s.TradingSymbol;
    }
    return TrueRedLine(redLines_, names, close);
}

void Day::check(bool endOfDay) {
    // The broker's list is fetched while the program runs on (the fetch pumps its events): the
    // program may send or hear of an order after the list was made. The two are compared only when
    // the program's requests were the same before and after the fetch.
    std::vector<KnownRequest> current = currentRequests();
    std::vector<BrokerOrder> orders;
    for (int attempt = 0;; ++attempt) {
        const int failedBefore = failures(false);
        orders = brokerOrders();
        if (fatal()) return;
        // A read of the road's own that failed is no proof of anything: the day fails.
        if (failures(false) > failedBefore) {
            differ(QStringLiteral("the road's own read failed"), QString(),
                   QStringLiteral("the simulated broker's order list could not be read"));
            return;
        }
        std::vector<KnownRequest> after = currentRequests();
        const bool unchanged = std::equal(current.begin(), current.end(), after.begin(), after.end(),
                                          [](const KnownRequest& a, const KnownRequest& b) { return a.text() == b.text(); });
        current = std::move(after);
        if (unchanged || attempt == 9) break;
    }
    std::vector<KnownRequest> all = earlierRuns_;
    all.insert(all.end(), current.begin(), current.end());
    judgeExits(orders);
    // (b) Every order at the broker is one request's, once; an exit closes no more than was held
    // in its product, and the square-off's own exit is of all that was held (a chart's or a hit's
    // exit made after the square-off time may close a part: the square-off closes the rest).
    std::map<QString, int> ordersOfRequest;  // "run/record" -> broker orders
    std::map<QString, const BrokerOrder*> recordOf;  // "run/record" -> the broker's record of it
    for (std::size_t i = 0; i < orders.size(); ++i) {
        const BrokerOrder& b = orders[i];
        const int run = RunOfBrokerOrder(b.remarks, b.placed, runTags_, runEnds_);
        const KnownRequest* match = nullptr;
        for (const KnownRequest& r : all)
            if (!r.brokerNo.isEmpty() && r.brokerNo == b.number) match = &r;
        for (const KnownRequest& r : all) {
            if (match) break;
            if (r.run == run && r.brokerNo.isEmpty() && !r.remarks.isEmpty() && r.remarks == b.remarks &&
                r.side.left(1) == b.side && r.qty == b.qty)
                match = &r;
        }
        const QString order = QStringLiteral("order %1 (%2 %3 %4 %5, tag %6, %7, filled %8)")
                                  .arg(b.number, b.side, QString::number(b.qty), b.tsym, b.product,
                                       b.remarks.isEmpty() ? QStringLiteral("-") : b.remarks, b.status,
                                       QString::number(b.filled));
        if (!match) {
            // The requests of its run it could be a second placement of: same symbol, side and
            // quantity, holding another broker order or a tag of their own.
            QStringList alike;
            for (const KnownRequest& r : all)
                if (r.run == run && r.tsym == b.tsym && r.side.left(1) == b.side && r.qty == b.qty)
                    alike << QStringLiteral("#%1").arg(r.recordNo);
            differ(QStringLiteral("unexplained order"), b.number,
                   QStringLiteral("the broker took %1 that no request of the program explains%2")
                       .arg(order, alike.isEmpty() ? QString()
                                                   : QStringLiteral(" (requests of that side and quantity: %1)")
                                                         .arg(alike.join(QStringLiteral(", ")))));
            continue;
        }
        if (!match->live())
            differ(QStringLiteral("paper request at the broker"), b.tsym,
                   QStringLiteral("%1 came from a paper request %2").arg(order, match->text()));
        const QString key = QString::number(match->run) + u'/' + QString::number(match->recordNo);
        recordOf[key] = &b;
        if (++ordersOfRequest[key] == 2)
            differ(QStringLiteral("second order for one intent"), b.tsym,
                   QStringLiteral("request %1 reached the broker again as %2").arg(match->text(), order));
        if (match->kind == OrderKinds::Exit || match->kind == OrderKinds::PartialExit) {
            qint64 held = 0;
            for (std::size_t j = 0; j < i; ++j)
                if (orders[j].tsym == b.tsym && orders[j].product == b.product) held += orders[j].signedFill();
            const qint64 closable = b.side == QLatin1String("S") ? held : -held;
            if (closable < b.qty)
                differ(QStringLiteral("exit of a position the broker does not hold"), b.tsym,
                       QStringLiteral("%1 %2 went out while the broker held %3 in that product from earlier orders")
                           .arg(kindName(match->kind), order, signedText(held)));
            else if (match->kind == OrderKinds::Exit && match->by == OrderInitiators::System && match->squareOffExit &&
                     b.placed >= squareOffAt() && closable != b.qty)
                differ(QStringLiteral("square-off exit not of what the broker holds"), b.tsym,
                       QStringLiteral("%1 went out from the square-off on while the broker held %2 in that product")
                           .arg(order, signedText(held)));
        }
    }

    // (a) The program's net positions are the broker's once nothing it sent is on its way. While
    // the broker's book of the day could not be read since the connect, the program says in red
    // that what the broker holds from an earlier run is not known, and opens nothing there. An
    // UNKNOWN order may explain a difference on its own side, up to its quantity.
    std::map<QString, qint64> brokerNet, live, paper, unknownBuy, unknownSell;
    std::set<QString> apart;  // symbols beside an UNKNOWN order the broker's record could still be
    std::map<std::pair<QString, QString>, qint64> brokerHeld;  // by symbol and product
    std::set<QString> unseen;  // symbols whose earlier runs' orders the program cannot see
    for (const BrokerOrder& b : orders) {
        if (blindTo(b.exchange)) unseen.insert(b.tsym);
        brokerNet[b.tsym] += b.signedFill();
        brokerHeld[{b.tsym, b.product}] += b.signedFill();
    }
    const bool bookUnread = road_.program->tradeManager().BrokerBookUnread.any();
    noteBookRead();
    for (const KnownRequest& r : current) {
        (r.live() ? live : paper)[r.tsym] += r.signedBooked();
        const QString key = QString::number(r.run) + u'/' + QString::number(r.recordNo);
        // Only the broker's final answers are final: once the program has read one, nothing of its
        // own may take it back.
        if (r.ended) {
            endedRequests_.insert(key);
        } else if (endedRequests_.count(key)) {
            differ(QStringLiteral("a final answer taken back"), r.tsym,
                   QStringLiteral("request %1 had the broker's final answer and now reads %2").arg(r.text(), r.status));
        }
        if (!r.live() || r.status != OrderStatuses::Unknown) continue;
        UnknownAtTheBroker u;
        u.open = r.qty - r.booked;
        u.booked = r.booked;
        u.endedHere = endedRequests_.count(key) > 0;
        if (const auto record = recordOf.find(key); record != recordOf.end()) {
            u.recordEnded = record->second->status == OrderStatuses::Complete ||
                            record->second->status == OrderStatuses::Rejected ||
                            record->second->status == OrderStatuses::Canceled;
            u.recordFilled = record->second->filled;
        }
        if (const qint64 may = UnknownMayExplain(u); may > 0) {
            (r.side == QLatin1String("SELL") ? unknownSell : unknownBuy)[r.tsym] += may;
            apart.insert(r.tsym);
        }
    }
    if (quiet() && !bookUnread) {
        // What the program holds now is compared: what it has booked since the road's last look
        // (a check right after a start again comes before any look of the new run) is a look of its own.
        lookAtFills();
        checkProductsAndPrices(current, orders, unseen, apart);
        std::set<QString> symbols;
        for (const auto& [s, q] : brokerNet) symbols.insert(s);
        for (const auto& [s, q] : live) symbols.insert(s);
        for (const QString& s : symbols) {
            const qint64 diff = brokerNet[s] - live[s];
            if (seesTheBroker() && !unseen.count(s) && (diff > unknownBuy[s] || -diff > unknownSell[s]))
                differ(QStringLiteral("book against the broker"), s,
                       QStringLiteral("net position of %1: the program's order book (live) %2, the broker's fills %3%4")
                           .arg(s, signedText(live[s]), signedText(brokerNet[s]),
                                unknownBuy[s] + unknownSell[s]
                                    ? QStringLiteral(" (UNKNOWN orders: BUY %1, SELL %2)").arg(unknownBuy[s]).arg(unknownSell[s])
                                    : QString()));
        }
        for (std::int32_t scripId : scrips_) {
            const TradeManagerEntry* e = entryOf(scripId);
            if (e == nullptr) continue;
            const QString s = road_.program->quotes().SymbolAt(scripId)->TradingSymbolApi;
            const qint64 entry = e->BookSide == QLatin1String("SELL") ? -qint64{e->NetQty} : qint64{e->NetQty};
            const qint64 book = live[s] + paper[s];
            if (entry != book)
                differ(QStringLiteral("entry against the book"), s,
                       QStringLiteral("the trade manager's entry of %1 holds %2 (%3), its requests booked %4 (live %5, paper %6)")
                           .arg(s, signedText(entry), e->PositionAtBroker ? QStringLiteral("at the broker") : QStringLiteral("paper"),
                                signedText(book), signedText(live[s]), signedText(paper[s])));
            qint64 netPosition = 0;
            const OrderBookState& bookState = road_.main->robotTrading().orders().Book();
            for (std::size_t i = 1; i < bookState.NetPositions.size(); ++i) {
                const NetPosition& p = bookState.NetPositions[i];
                if (p.ScripID == scripId && p.HasRequest)
                    netPosition += p.BuySell == QLatin1String("SELL") ? -qint64{p.NetQty} : qint64{p.NetQty};
            }
            if (netPosition != book)
                differ(QStringLiteral("net position against the requests"), s,
                       QStringLiteral("the order book's net position of %1 is %2, its requests booked %3")
                           .arg(s, signedText(netPosition), signedText(book)));
            // Every position the engine's target and stop-loss exits closed is counted once
            // everything has settled.
            const EntryWatch& w = watches_[scripId];
            const int counted = e->TargetHits + e->SLHits + e->NeutralExits - w.countedAtStart;
            if (counted < w.exitsToCount)
                differ(QStringLiteral("hit not counted"), s,
                       QStringLiteral("the engine's exits at a target or stop loss closed %1 positions of %2 this run and "
                                      "the entry counted %3 exits (target %4, stop loss %5, neutral %6)")
                           .arg(w.exitsToCount).arg(s).arg(counted).arg(e->TargetHits).arg(e->SLHits).arg(e->NeutralExits));
        }
    }

    // (c) After the close: what is held on paper is closed; at the broker, a position the program
    // can reach on a day the broker was healed at the square-off is closed, and any other left
    // there is named by a red line true of it.
    if (endOfDay) {
        // A verbose replay shows the close's requests, broker orders and event log, clean or not.
        if (qEnvironmentVariableIsSet("ZENTOR_ROAD_VERBOSE")) detailWanted_ = true;
        for (const auto& [s, qty] : paper)
            if (qty != 0)
                differ(QStringLiteral("paper position open after the close"), s,
                       QStringLiteral("the program's paper book holds %1 %2 after the square-off").arg(s, signedText(qty)));
        // A placement the broker refused took no order: only its list of refusals shows it.
        QJsonArray refusedPlacements;
        if (std::any_of(brokerHeld.begin(), brokerHeld.end(), [](const auto& held) { return held.second != 0; }))
            refusedPlacements = road_.brokerRefusedPlacements();
        for (const auto& [where, qty] : brokerHeld) {
            if (qty == 0) continue;
            const QString& s = where.first;
            const QString held = QStringLiteral("%1 %2 (product %3)").arg(s, signedText(qty), where.second);
            report_.leftAtBroker << QStringLiteral("%1%2%3:%4").arg(s, signedText(qty), where.second,
                                                                     reachable() ? QStringLiteral("reachable") : QStringLiteral("unreachable"));
            // A position one an earlier run left where the program cannot see it may be left only
            // with a red line true of it. An order of unknown fate is no excuse here: the day has
            // waited for it, and at a healed broker the program reaches, a lookup resolves it.
            if (healed_ && reachable() && seesTheBroker() && !unseen.count(s)) {
                differ(QStringLiteral("open at a healed broker the program reaches"), s,
                       QStringLiteral("the broker, healthy from the square-off and connected with a valid session, holds %1 after the close")
                           .arg(held));
                continue;
            }
            const bool toldUnseen = unseen.count(s) > 0;  // the program said in red it cannot see them
            const QString excuse = trueRedLine(s, where.second, qty, orders, refusedPlacements, bookUnread);
            // A verbose replay shows what excused a position left at the broker, and the close's state.
            if (qEnvironmentVariableIsSet("ZENTOR_ROAD_VERBOSE"))
                report_.leftExcuses << QStringLiteral("%1: %2").arg(held, toldUnseen ? QStringLiteral("(the program cannot see it)") : excuse);
            if (!toldUnseen && excuse.isEmpty())
                differ(QStringLiteral("open at the broker after the close"), s,
                       QStringLiteral("the broker holds %1 after the square-off and no red line of the event log names its side "
                                      "and quantity with a reason true when written (%2)")
                           .arg(held, reachable() ? QStringLiteral("reachable") : QStringLiteral("not reachable")));
        }
        // An order the broker may still hold after the account was disconnected (the trader did not
        // connect again, or the broker's session expired) can be followed only after the next
        // connect: the program must have named it in red as of a fate it cannot follow.
        if (!quiet()) {
            QStringList unexplained;
            for (const KnownRequest& r : current) {
                if (r.status != OrderStatuses::Pending && r.status != OrderStatuses::Process) continue;
                bool told = false;
                for (const RedLine& line : redLines_)
                    told = told || (!connected() && r.live() && line.text.contains(r.tsym) &&
                                    (line.text.contains(QLatin1String("unknown")) ||
                                     line.text.contains(QLatin1String("cannot be followed")) ||
                                     line.text.contains(QLatin1String("disconnected"))));
                if (!told && !unexplained.contains(r.tsym)) unexplained << r.tsym;
            }
            if (!unexplained.isEmpty())
                differ(QStringLiteral("working after the close"), QString(),
                       QStringLiteral("requests still working at the day's end (%1)").arg(unexplained.join(u' ')));
        }
    }
    if (detailWanted_ && (report_.detail.isEmpty() || qEnvironmentVariableIsSet("ZENTOR_ROAD_VERBOSE")))
        report_.detail += (report_.detail.isEmpty() ? QString() : QStringLiteral("\nat a later difference, ")) +
                          detailText(all, orders);
    detailWanted_ = false;
}

}  // namespace

int RunOfBrokerOrder(const QString& remarks, const QDateTime& placed, const std::vector<QString>& runTags,
                     const std::vector<QDateTime>& runEnds) {
    if (!remarks.isEmpty())
        for (std::size_t r = 0; r < runTags.size(); ++r)
            if (!runTags[r].isEmpty() && remarks.startsWith(runTags[r])) return static_cast<int>(r);
    int run = 0;
    while (run < static_cast<int>(runEnds.size()) && placed > runEnds[static_cast<std::size_t>(run)]) ++run;
    return run;
}

namespace {

// Whether `lines` (the last said of a symbol) are true of what the broker holds, the symbol spelled
// `symbol`: the line that says so, empty when none is.
QString trueOfHeld(const std::vector<const RedLine*>& lines, const QString& symbol, const HeldAtClose& close) {
    const qint64 held = close.held;
    const QString sym = QRegularExpression::escape(symbol);
    // An order is named "order N (BUY X 50)" with the broker's number, "the order BUY X 50" without.
    const QRegularExpression order(QStringLiteral("(?:[Oo]rder (\\d+) \\(|\\(|the order )(BUY|SELL) %1 (\\d+)(?![0-9.])").arg(sym));
    // An order a line calls of unknown fate is so when the line was written (its end not read then)
    // and at the close (its end still not read; one without a number still has none: one found at
    // the broker since is followed, and the position read includes it).
    const auto stillUnseen = [&](const RedLine* line, const QRegularExpressionMatch& o) {
        if (o.captured(1).isEmpty()) return close.openAtClose.contains(o.captured(2) + u' ' + o.captured(3));
        return !line->endedOrders.contains(o.captured(1)) && close.openAtClose.contains(o.captured(1));
    };
    // The position named as the position left at the broker: side, symbol and quantity together
    // after the words that name a position, never an order's side and quantity.
    const QRegularExpression named(QStringLiteral("Position left open at the broker(?: after the square-off)?: %1 %2 %3(?![0-9.])")
                                          .arg(held > 0 ? QStringLiteral("BUY") : QStringLiteral("SELL"), sym)
                                          .arg(std::abs(held)));
    const QRegularExpression zero(sym + QStringLiteral(" 0([^0-9.]|$)"));
    for (const RedLine* line : lines) {
        const QString& t = line->text;
        if (!t.contains(named) || t.contains(zero)) continue;
        if (t.contains(QLatin1String("exit filled")) && !(close.exitSent && close.exitWorking)) continue;
        if (t.contains(QLatin1String("exit could be sent")) && (close.exitSent || close.exitRefused)) continue;
        if (t.contains(QLatin1String("refused its exit")) && !close.exitRefused) continue;
        if (t.contains(QLatin1String("was cancelled")) && !(close.exitCancelled && !close.exitWorking)) continue;
        if ((t.contains(QLatin1String("disconnected")) || t.contains(QLatin1String("connected again"))) &&
            (line->connected || close.connected))
            continue;
        if (t.contains(QLatin1String("unknown"))) {
            bool unseen = close.unknownAtClose;
            // Every match is taken, whatever the ones before it gave: the iterator moves only on next().
            for (auto it = order.globalMatch(t); it.hasNext();) {
                const QRegularExpressionMatch o = it.next();
                unseen = unseen && stillUnseen(line, o);
            }
            if (!unseen) continue;
        }
        return t;
    }
    // Each item is said at the login and again at the square-off, in lines of their own words: an
    // item counts as often as one of its lines is said in one second, the same words written
    // together being two orders alike.
    std::map<QString, std::map<QString, int>> quitItems;  // item, then each line and second that say it, how often
    qint64 position = 0, low = 0, high = 0;
    const QRegularExpression item(QStringLiteral("(Order working|Position at the broker): (BUY|SELL) %1 (\\d+)")
                                      .arg(QRegularExpression::escape(symbol)));
    for (const RedLine* line : lines) {
        if (!line->text.contains(QLatin1String("at the last quit"), Qt::CaseInsensitive)) continue;
        const QRegularExpressionMatch m = item.match(line->text);
        if (m.hasMatch()) ++quitItems[m.captured(0)][line->time + u'|' + line->text];
    }
    for (const auto& [said, saying] : quitItems) {
        const QRegularExpressionMatch m = item.match(said);
        int times = 0;
        for (const auto& each : saying) times = std::max(times, each.second);
        const qint64 q = m.captured(3).toLongLong() * (m.captured(2) == QLatin1String("SELL") ? -1 : 1) * times;
        if (m.captured(1) == QLatin1String("Order working"))
            (q > 0 ? high : low) += q;
        else
            position += q;
    }
    // What the broker held at the last quit is the word of a run that cannot see the broker: once it
    // has read the book, it knows (and manages) what is held, and the items are of no help.
    if (!quitItems.empty() && !close.bookReadThisRun && held >= position + low && held <= position + high) {
        QStringList said;
        for (const auto& each : quitItems) said << each.first;
        return QStringLiteral("held at the last quit: ") + said.join(QStringLiteral(", "));
    }
    // The square-off's line of a position whose orders' fate it cannot see, or that still work: the
    // position as last read, each order ("(BUY X 50)") able to move it on its own side.
    const QRegularExpression last(QStringLiteral("after the square-off: (?:(BUY|SELL) )?%1 (\\d+)").arg(sym));
    for (const RedLine* line : lines) {
        const QString& t = line->text;
        if (!t.contains(QLatin1String("unknown")) && !t.contains(QLatin1String("may change it")) &&
            !t.contains(QLatin1String("may have filled")))
            continue;
        const QRegularExpressionMatch m = last.match(t);
        qint64 from = m.hasMatch() ? m.captured(2).toLongLong() * (m.captured(1) == QLatin1String("SELL") ? -1 : 1) : 0;
        qint64 down = 0, up = 0;
        bool orders = false;
        for (auto it = order.globalMatch(t); it.hasNext();) {
            const QRegularExpressionMatch o = it.next();
            if (!stillUnseen(line, o)) continue;
            (o.captured(2) == QLatin1String("SELL") ? down : up) += o.captured(3).toLongLong();
            orders = true;
        }
        if (orders && held >= from - down && held <= from + up) return t;
    }
    return {};
}

}  // namespace

// A red line is true of what the broker holds when it is the last said of the symbol, names the
// side and the quantity held (never "0") and no other product than the broker's, and its reason held
// when it was written and still holds at the close: an exit said not to have filled was sent, one
// said not to have been sent was not, one said refused was refused by the broker (at its placement or
// after), an account said to be disconnected was, and still is. A line
// written earlier is no excuse once a later one speaks of the symbol: the trader reads the last, and
// those written in the same second with it (a paper order's fill, or what a close booked, is no word
// on what the broker holds).
// What the broker held at the last quit, named item by item by a run that has not read its book
// (the position then, and the orders then working, whose fills the program cannot know), is true
// when the broker's holding lies between the position and the position with every such order
// filled, each on its own side. A book the program could not read is the one line without a
// symbol: it is true of what earlier runs left while the book is unread, not of what this run's
// own orders hold.
QString TrueRedLine(const std::vector<RedLine>& lines, const QStringList& symbols, const HeldAtClose& close) {
    if (close.bookUnread && close.heldFromThisRun == 0)
        for (const RedLine& line : lines)
            if (line.text.contains(QLatin1String("order book could not be read"))) return line.text;
    // A line is about the symbol when it names it whole (NIFTY26DECFUT is not BANKNIFTY26DECFUT).
    QStringList escaped;
    for (const QString& s : symbols) escaped << QRegularExpression::escape(s);
    const QRegularExpression naming(QStringLiteral("(?<![A-Za-z0-9&-])(?:%1)(?![A-Za-z0-9&-])").arg(escaped.join(u'|')));
    // A paper order's fill ("| ORDER COMPLETED ON PAPER", a broker's fill reads "| ORDER COMPLETE") is red
    // for its side alone and speaks of the paper position, not of what the broker holds: the
    // square-off closes a paper position after it has named what the broker held at the last quit.
    static const QRegularExpression paperFill(QStringLiteral("\\| ORDER COMPLETED( ON PAPER)?$"));
    // What a close booked ("NIFTY26DECFUT booked P/L -2812.50 | the day's booked P/L ...", red for a
    // loss) is a sum of money, no word on what the broker holds.
    static const QRegularExpression bookedLine(QStringLiteral(
        " booked P/L -?[0-9.]+( \\(paper\\))?( in all, its fills taken in the order the broker filled them)? \\| the "
        "day's booked P/L "));
    // A chart's signal ("NIFTY26DECFUT (Dynamic): SELL @ 22321.65 - Bearish momentum confirmed; ", red for a
    // sell or a stop loss) is the strategy's word on the market, none on what the broker holds.
    static const QRegularExpression signalLine(QStringLiteral(
        "^\\S+(?: \\([^)]*\\))?: (?:(?:BUY|SELL|EXIT|TARGET HIT|STOPLOSS HIT) @ \\S+ - |Volatility Alert - |Neutral Signal - )"));
    // The close's cancel of an order without a number ("Cannot cancel BUY X 100: it was sent to the
    // broker without an order number...") adds nothing to an earlier line that named that order's
    // fate unknown ("the order BUY X 100"): the trader has read what it may have done to the position.
    static const QRegularExpression unnumberedCancel(
        QStringLiteral("^Cannot cancel ((?:BUY|SELL) \\S+ \\d+): it was sent to the broker without an order number"));
    std::vector<const RedLine*> about;
    for (const RedLine& line : lines) {
        if (!line.text.contains(naming) || line.text.contains(paperFill) || line.text.contains(bookedLine) ||
            line.text.contains(signalLine))
            continue;
        const QRegularExpressionMatch cancel = unnumberedCancel.match(line.text);
        const auto namedUnknown = [&](const RedLine* earlier) {
            return earlier->text.contains(QStringLiteral("the order ") + cancel.captured(1) + QLatin1Char(' ')) &&
                   (earlier->text.contains(QLatin1String("unknown")) || earlier->text.contains(QLatin1String("may have filled")));
        };
        if (cancel.hasMatch() && std::any_of(about.begin(), about.end(), namedUnknown)) continue;
        about.push_back(&line);
    }
    if (about.empty()) return {};
    const auto ofQuit = [](const RedLine* l) { return l->text.contains(QLatin1String("at the last quit"), Qt::CaseInsensitive); };
    std::vector<const RedLine*> last{about.back()};
    if (ofQuit(about.back())) {
        // The last quit's items, one line each, written together.
        last.clear();
        for (auto it = about.rbegin(); it != about.rend() && ofQuit(*it); ++it) last.insert(last.begin(), *it);
    } else if (!about.back()->time.isEmpty()) {
        // Lines written in the same second are read together: a fill's report comes with the line of
        // the position that fill left ("Filled at the broker after the account was disconnected").
        for (auto it = std::next(about.rbegin()); it != about.rend() && (*it)->time == about.back()->time; ++it)
            last.insert(last.begin(), *it);
    }
    static const QRegularExpression productWord(QStringLiteral("\\b(MIS|NRML|CNC)\\b"));
    for (const RedLine* line : last)
        for (auto it = productWord.globalMatch(line->text); it.hasNext();)
            if (it.next().captured(1) != close.product) return {};
    for (const QString& symbol : symbols)
        if (QString why = trueOfHeld(last, symbol, close); !why.isEmpty()) return why;
    return {};
}

std::string RandomDayReport::text() const {
    QString out = QStringLiteral("random road day, seed %1 (%2; %3): %4\nreplay: %5\n")
                      .arg(seed)
                      .arg(kind, draws, passed() ? QStringLiteral("clean") : QStringLiteral("FAILED"), ReplayCommand(seed));
    if (!harness.isEmpty()) out += QStringLiteral("could not be driven: ") + harness + u'\n';
    for (const QString& d : differences) out += QStringLiteral("  difference ") + d + u'\n';
    out += QStringLiteral("steps:\n");
    for (int i = 0; i < steps.size(); ++i) out += QStringLiteral("  %1. %2\n").arg(i + 1).arg(steps[i]);
    for (const QString& e : leftExcuses) out += QStringLiteral("  left at the broker, excused by: ") + e + u'\n';
    if (!detail.isEmpty())
        out += (differences.isEmpty() ? QStringLiteral("at the close, ") : QStringLiteral("at the first difference, ")) +
               detail + u'\n';
    return out.toStdString();
}

std::string RandomDayReport::summaryLine() const {
    QStringList kinds;
    for (const QString& d : differences) kinds << d.section(u']', 0, 0).mid(1);
    if (!harness.isEmpty()) kinds << QStringLiteral("harness");
    kinds.removeDuplicates();
    return QStringLiteral("ROAD DAY seed=%1 kind=%2 draws=%3 orders=%4 left=%5 %6%7")
        .arg(seed)
        .arg(kind, draws.isEmpty() ? QStringLiteral("-") : draws,
             brokerOrders < 0 ? QStringLiteral("-") : QString::number(brokerOrders),
             leftAtBroker.isEmpty() ? QStringLiteral("none") : leftAtBroker.join(u','),
             passed() ? QStringLiteral("PASS") : QStringLiteral("FAIL"),
             kinds.isEmpty() ? QString() : QStringLiteral(" [") + kinds.join(QStringLiteral("; ")) + u']')
        .toStdString();
}

void NoteExitsAtClose(HeldAtClose& close, const std::vector<BrokerExit>& orders, const QString& symbol,
                      const QString& product, const QDateTime& squareOff) {
    const QString closing = close.held > 0 ? QStringLiteral("S") : QStringLiteral("B");
    for (const BrokerExit& b : orders) {
        if (b.tsym != symbol || b.side != closing || b.product != product || b.placed < squareOff) continue;
        close.exitSent = close.exitSent || b.taken;
        close.exitRefused = close.exitRefused || b.status.compare(QLatin1String("REJECTED"), Qt::CaseInsensitive) == 0;
        close.exitCancelled = close.exitCancelled || b.status.startsWith(QLatin1String("CANCEL"), Qt::CaseInsensitive);
    }
}

qint64 UnknownMayExplain(const UnknownAtTheBroker& order) {
    if (order.endedHere) return 0;
    if (order.recordEnded) return std::clamp<qint64>(order.recordFilled - order.booked, 0, order.open);
    return std::max<qint64>(order.open, 0);
}

int HitsAllowedByFills(bool openedBefore, const std::vector<bool>& fills) {
    int allowed = 0;
    bool opened = openedBefore;
    for (const bool exit : fills) {
        if (!exit) {
            opened = true;
        } else if (opened) {
            ++allowed;
            opened = false;
        }
    }
    return allowed;
}

qint64 ProgramsCloseMs(const QDateTime& close) { return close.toMSecsSinceEpoch() - 500; }

bool EndedOnlyAtTheClose(const OrderRequest& r, qint64 closeMs) {
    if (r.BrokerOrderNo == 0) return false;
    if (r.CancelAsked) return r.CancelConfirmed && r.CancelReachedBrokerAtMs >= closeMs;
    return r.Status == OrderStatuses::Canceled && !r.CancelledWhileOpen;
}

bool WentOut(const OrderRequest& r) {
    return r.BrokerOrderNo != 0 || !r.PlacedRemarks.isEmpty() || BookedQuantity(r) > 0;
}

QString ReplayCommand(std::uint64_t seed) {
    return QStringLiteral("ZENTOR_ROAD_SEEDS=%1 build/tests/e2e/test_e2e --gtest_filter='RoadRandomReplay.*'").arg(seed);
}

std::vector<std::uint64_t> SeedsFromText(const QString& text) {
    std::vector<std::uint64_t> seeds;
    for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
        const QStringList ends = part.trimmed().split(u'-');
        bool okFirst = false, okLast = true;
        const std::uint64_t first = ends.value(0).toULongLong(&okFirst);
        const std::uint64_t last = ends.size() == 2 ? ends[1].toULongLong(&okLast) : first;
        if (!okFirst || !okLast || ends.size() > 2 || last < first || last - first > 1000000) return {};
        for (std::uint64_t s = first; s <= last; ++s) seeds.push_back(s);
    }
    return seeds;
}

RandomDayReport RunRandomDay(std::uint64_t seed) {
    Day day(seed);
    return day.run();
}

}  // namespace zentor::e2e
