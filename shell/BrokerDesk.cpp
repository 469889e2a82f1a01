#include "shell/BrokerDesk.h"

#include "trademanager/MdlRobotManager.h"

#include "base/MdlCommFunction.h"
#include "components/services/messagelog/MessageLog.h"
#include "orders/BrokerTable.h"
#include "orders/OrderPipeline.h"
#include "orders/bridges/ApiBridgeBNRathi.h"
#include "orders/bridges/ApiBridgeNuvama.h"
#include "orders/bridges/ApiBridgeZebu.h"
#include "orders/bridges/ApiBridgeflattrade.h"
#include "orders/bridges/BrokerHttp.h"
#include "orders/bridges/FlattradeLogin.h"
#include "orders/bridges/NuvamaLogin.h"
#include "orders/windows/FrmApiBrowser2.h"
#include "orders/windows/frmDisclaimer.h"
#include "platform/DateTime.h"
#include "program/Program.h"
#include "settings_store/SettingsStore.h"
#include "shell/RobotTrading.h"
#include "shell/frmMsgBox.h"
#include "tradewindow/windows/BrokerAccountConnection.h"

#include <QPointer>
#include <QUrl>

namespace zentor {

namespace {

// The event log's red (its colours are 0x00BBGGRR).
constexpr std::uint32_t kWebLoginFailureColour = 0x0000FF;

// The one broker web login window, as both web-login brokers drive it. A window that has done its
// work goes later, not at once: its own timer's call is what asks for the next step.
class LoginWindows final : public ApiBrowserPort, public nuvama::WebLoginOpener {
public:
    LoginWindows(QWidget& owner, std::function<FrmApiBrowser2::Services()> services)
        : owner_(owner), services_(std::move(services)) {}
    ~LoginWindows() override { Unload(); }

    // ApiBrowserPort
    bool IsLoaded() const override { return !window_.isNull(); }
    void Unload() override {
        if (!window_) return;
        window_->Form_Unload();
        window_->deleteLater();
        window_ = nullptr;
    }
    void Open(const QString& urlAddress, std::int16_t brokerId, const QString& brokerName,
              const QString& caption) override {
        Unload();
        auto* window = new FrmApiBrowser2(services_(), &owner_);
        window->setWindowFlag(Qt::Window);
        window->setWindowTitle(caption);
        window->UrlAddress = urlAddress;
        window->Auth_BrokerID = brokerId;
        window->Auth_BrokerName = brokerName;
        QObject::connect(window, &FrmApiBrowser2::unloaded, window, &QObject::deleteLater);
        window_ = window;
        window->Form_Load();
    }

    // nuvama::WebLoginOpener
    void CloseLoginWindow() override { Unload(); }
    void OpenLoginWindow(const nuvama::WebLoginPage& page) override {
        Open(page.UrlAddress, page.BrokerId, page.BrokerName, page.Caption);
    }

private:
    QWidget& owner_;
    std::function<FrmApiBrowser2::Services()> services_;
    QPointer<FrmApiBrowser2> window_;
};

// host[:port] of an address; the vendor's return page of a web login is on the vendor's server.
QString HostAndPort(const QString& address) {
    const QUrl url(address);
    if (url.host().isEmpty()) return {};
    return url.port() > 0 ? url.host() + u':' + QString::number(url.port()) : url.host();
}

}  // namespace

struct BrokerDesk::Parts {
    Parts(Program& program, RobotTrading& trading, Links& links, BrokerDesk& desk)
        : http(program.clock(), program.pump()),
          bridgeServices{program.eventLog(), program.errorLogs(), program.clock(), http},
          messages(program.root().path(QString())),
          loginWindows(links.owner,
                       [&program, &trading, &desk, this, &links] {
                           ApiBridgeCommon& broker = trading.orders().Broker();
                           return FrmApiBrowser2::Services{
                               broker.Session(),
                               broker.Table(),
                               program.root().path(QString()),
                               FrmApiBrowser2::DefaultHostProgram(),
                               HostAndPort(program.server().ServerBaseUrl),
                               program.clock(),
                               program.pump(),
                               messages,
                               [&program] { return dt::formatDateTime(program.serverClock().ServerClock()); },
                               [&desk](const QString& command, std::int16_t key) {
                                   desk.ApiTradingAccount(command, key);
                               },
                               // A web login that cannot go on: in red in the event log as well
                               // as in the box, so it stands beside the waiting line it ends.
                               [&links, &program](const QString& text) {
                                   program.eventLog().LogEvent(text, kWebLoginFailureColour);
                                   links.msgBox.MsgOk(text, QString(), 1);
                               }};
                       }),
          zebu(bridgeServices, program.root()),
          bnrathi(bridgeServices, program.root()),
          flattrade(bridgeServices, program.root(), &loginWindows),
          nuvama(program.root(), program.clock(), program.pump(), program.eventLog(), program.errorLogs(),
                 loginWindows),
          connection(BrokerAccountConnectionServices{
              program.tradeManager(), program.robotSettings(), trading.orders().Broker(),
              trading.robotManager(), trading, program.settings(), program.serverClock(), program.eventLog(),
              program.shell().DisclaimerEnabled, program.shell().AppName,
              [&links](const QString& text, const QString& title, std::int32_t icon,
                       const QStringList& captions) {
                  std::int32_t alignment = 1;
                  std::int32_t defaultButton = 1;
                  links.msgBox.MsgCstm(text, title, icon, alignment, defaultButton, false, 0, captions);
                  return links.msgBox.g_lBtnClicked() == 1;
              },
              [&program, &links, this] {
                  bool accepted = false;
                  frmDisclaimer::ShowModal(
                      frmDisclaimer::Services{program.shell().DisclaimerEnabled,
                                              program.server().ServerBaseUrl, program.shell().BrandCode,
                                              program.clock(), program.pump(),
                                              std::chrono::milliseconds(30000),
                                              [&links](const QString& title, const QString& text) {
                                                  links.msgBox.MsgOk(text, title, 1);
                                              }},
                      accepted, &links.owner);
                  disclaimerAccepted = accepted;
                  return accepted;
              },
              links.showBrokerApiSettings, links.enableRobotTimer, links.saveDefaultWorkspace,
              [&trading](std::int32_t id, const QString& exchange) {
                  trading.orders().CancelQueuedHere(id, exchange);
              },
              [&program](std::int32_t ms) { MdlCommFunction::WaitMs(ms, program.clock(), program.pump()); },
              [&links](const QString& text, const QString& title) { links.msgBox.MsgOk(text, title, 2); },
              [&links](std::int32_t index) {
                  return links.toolbarButtonTag ? links.toolbarButtonTag(index) : QString();
              },
              [&trading] { return StillAtTheBroker(trading.orders().AtTheBrokerNow()); },
              [&desk] { desk.sessionEnded(); }, [&desk] { desk.sessionBegun(); }}) {
        ApiBridgeCommon& broker = trading.orders().Broker();
        broker.SetBridge(BrokerIds::Flattrade, &flattrade);
        broker.SetBridge(BrokerIds::Zebu, &zebu);
        broker.SetBridge(BrokerIds::BNRathi, &bnrathi);
        broker.SetBridge(BrokerIds::Nuvama, &nuvama);
    }

    BrokerHttp http;
    BridgeServices bridgeServices;
    MessageLog messages;
    LoginWindows loginWindows;
    ApiBridgeZebu zebu;
    ApiBridgeBNRathi bnrathi;
    ApiBridgeflattrade flattrade;
    ApiBridgeNuvama nuvama;
    bool disclaimerAccepted = false;
    BrokerAccountConnection connection;
};

BrokerDesk::BrokerDesk(Program& program, RobotTrading& trading, Links links)
    : program_(program), trading_(trading), links_(std::move(links)) {
    parts_ = std::make_unique<Parts>(program_, trading_, links_, *this);
    // An expired session disconnects the account as the account button does, positions listed.
    trading_.orders().SetSessionExpiredHandler([this] {
        parts_->connection.SessionExpired();
        trading_.orders().Identity().BrokerUserId.clear();
    });
    trading_.orders().SetBookOfTheDayHandler([this] { takeInOrdersOfTheDay(); });
}

// A disconnect leaves the broker's requests to the pipeline: those never taken go, and those the
// broker holds (or may hold: a placement on its way) are followed on the paper passes until they are
// final. Said the moment the session ends, so the advice on the positions left there that follows
// reads what may still change them.
void BrokerDesk::sessionEnded() { trading_.orders().BrokerAccountDisconnected(); }

// Orders made while the account is connected carry its user id as their client id, which the
// broker's order records must match; the broker's book of the day is then taken in, before the
// connect's box waits for the trader.
void BrokerDesk::sessionBegun() {
    trading_.orders().Identity().BrokerUserId = trading_.orders().Broker().Session().UserId;
    trading_.orders().BrokerAccountConnected();
    takeInOrdersOfTheDay();
}

// What the broker holds from this system's orders of an earlier run today is taken into the book, and
// each position it makes gets a trade-manager entry, so that the trader (and the square-off) can
// close it from here.
void BrokerDesk::takeInOrdersOfTheDay() {
    trading_.AddEntriesForTakenIn(trading_.orders().TakeInBrokerOrdersOfTheDay());
}

BrokerDesk::~BrokerDesk() {
    trading_.orders().SetSessionExpiredHandler({});
    trading_.orders().SetBookOfTheDayHandler({});
    ApiBridgeCommon& broker = trading_.orders().Broker();
    for (std::int16_t id : {BrokerIds::Flattrade, BrokerIds::Zebu, BrokerIds::BNRathi, BrokerIds::Nuvama})
        broker.SetBridge(id, nullptr);
}

void BrokerDesk::ApiTradingAccount(const QString& command, std::int32_t key) {
    // The broker of the trading settings in force, unless a web login of the broker chosen before
    // is under way or the account is connected.
    BrokerSession& session = trading_.orders().Broker().Session();
    if (session.WebAuthState == 0 && !program_.tradeManager().BrokerConnected) {
        LoadAccountValues(session, program_.robotSettings());
    }
    parts_->connection.ApiTradingAccount(command, key);
    // Orders made while the account is connected carry its user id as their client id, which the
    // broker's order records must match.
    trading_.orders().Identity().BrokerUserId =
        program_.tradeManager().BrokerAccountActive == 1 ? session.UserId : QString();
}

}  // namespace zentor
