#include "tradewindow/windows/BrokerAccountConnection.h"

#include "base/EventLog.h"
#include "marketdata/MdlServerClock.h"
#include "orders/BrokerTable.h"
#include "platform/Basic.h"
#include "platform/DateTime.h"
#include "settings_store/MdlSettings.h"
#include "settings_store/RobotSettings.h"
#include "trademanager/MdlRobotManager.h"
#include "trademanager/OpenPositionEntries.h"
#include "trademanager/TradeManagerEntry.h"
#include "trademanager/TradeManagerPorts.h"

#include <exception>
#include <utility>

namespace zentor {

namespace {

constexpr std::uint32_t kBlack = 0;
constexpr std::uint32_t kGreen = 65280;
constexpr std::uint32_t kRed = 255;

// Question icons.
constexpr std::int32_t kWarning = 1;
constexpr std::int32_t kInformation = 2;
constexpr std::int32_t kQuestion = 4;

constexpr QLatin1String kConnect("connect");
constexpr QLatin1String kDisconnect("disconnect");

const QString kAuthenticationFailed =
    QStringLiteral("Authentication failed. Api-Key | SecretKey |User credentials are incorrect");

// Runs one step of the connect; a failing step is passed over and the connect goes on, as every
// statement of it does. False when the step failed.
template <typename Step>
bool step(Step&& run) {
    try {
        run();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

BrokerAccountConnection::BrokerAccountConnection(BrokerAccountConnectionServices services)
    : services_(std::move(services)) {}

QString BrokerAccountConnection::SessionKeyText(double serverClock, std::int16_t brokerId,
                                                const QString& sessionToken, const QString& vendorToken) {
    QString key = dt::formatDate(dt::datePart(serverClock)) + QLatin1Char('|') +
                  QStringLiteral("%1").arg(brokerId, 2, 10, QLatin1Char('0')) + QLatin1Char('|') +
                  sessionToken;
    if (!vendorToken.isEmpty()) key += QLatin1Char(';') + vendorToken;
    return key;
}

void BrokerAccountConnection::ApiTradingAccount(const QString& iTerminal, std::int32_t bKey) {
    if (iTerminal == kConnect) {
        connect(bKey);
    } else if (iTerminal == kDisconnect) {
        disconnect(bKey);
    }
}

bool BrokerAccountConnection::tagIs(std::int32_t bKey, const QString& word) const {
    QString tag;
    if (!services_.buttonTag || !step([&] { tag = services_.buttonTag(bKey); })) return false;
    return tag == word;
}

// A question that cannot be asked is a question not answered with its first button.
bool BrokerAccountConnection::askTrader(const QString& text, const QString& title, std::int32_t icon,
                                        const QStringList& captions) const {
    bool yes = false;
    if (services_.ask) step([&] { yes = services_.ask(text, title, icon, captions); });
    return yes;
}

void BrokerAccountConnection::disconnect(std::int32_t bKey) {
    if (!tagIs(bKey, kDisconnect)) return;
    const QString brokerName = services_.settings.ApiBrokerName;
    // The trader disconnects knowing what stays at the broker, unmanaged until the next connect.
    QString held;
    if (services_.stillAtTheBroker) step([&] { held = services_.stillAtTheBroker(); });
    if (!askTrader(QStringLiteral("Are you sure to disconnect in ") + brokerName +
                       QStringLiteral(" trading account?") + held,
                   QStringLiteral("Disconnect!"), kQuestion,
                   {QStringLiteral("Disconnect"), QStringLiteral("Cancel")}))
        return;
    dropSession();
}

void BrokerAccountConnection::SessionExpired() {
    if (services_.state.BrokerAccountActive != 1) return;
    // The trader hears why before hearing that the trade service stopped: the account is off live
    // trading at once (nothing is sent while the notice waits), and stopped after it.
    endSession();
    if (services_.showInformation) {
        step([&] {
            services_.showInformation(QStringLiteral("The broker's session has expired. \r\n"
                                                     "Connect the trading account again to manage its orders and "
                                                     "positions."),
                                      services_.appName);
        });
    }
    step([&] { services_.robotManager.SetTradeServiceState(2); });
}

void BrokerAccountConnection::dropSession() {
    endSession();
    step([&] { services_.robotManager.SetTradeServiceState(2); });
}

void BrokerAccountConnection::endSession() {
    BrokerSession& session = services_.broker.Session();
    session.WebAuthDone = false;
    session.LoggedIn = false;
    TradeManagerState& state = services_.state;
    state.BrokerConnected = false;
    state.TradeServiceOn = false;
    state.TradingState = TradingStates::Paper;
    state.BrokerAccountActive = 0;
    state.TradeManagerSlotCount = state.upperBound();
    if (services_.sessionEnded) step([&] { services_.sessionEnded(); });
}

void BrokerAccountConnection::connect(std::int32_t bKey) {
    if (!tagIs(bKey, kConnect)) return;
    const RobotSettings& rs = services_.settings;
    ApiBridgeCommon& broker = services_.broker;
    BrokerSession& session = broker.Session();

    // The web-login window's completion call and a repeated click while the login page is open
    // were confirmed by the click that started the login.
    if (!rs.ApiBrokerName.isEmpty() && session.WebAuthState == 0) {
        if (!askTrader(QStringLiteral("Are you sure to connect in ") + rs.ApiBrokerName +
                           QStringLiteral(" trading account? "),
                       rs.ApiBrokerName + QLatin1Char('!'), kInformation,
                       {QStringLiteral("Connect"), QStringLiteral("Cancel")}))
            return;
    }

    step([&] { broker.LoadBrokerTable(); });
    const std::int16_t brokerId = session.BrokerId;
    const bool inTable = brokerId >= 0 && static_cast<std::size_t>(brokerId) < BrokerTable::Slots;
    const std::int32_t loginKind = inTable ? broker.Table().LoginKind[static_cast<std::size_t>(brokerId)] : 0;

    if (loginKind == LoginKinds::Web && session.WebAuthState == 0) reuseStoredSession(session);

    // The trader sees the disclaimer on every connect started by hand, also when a stored session
    // will be reused; the web-login window's completion call never shows it.
    if (services_.disclaimerEnabled && session.WebAuthState != 3) {
        DisclaimerAccepted = false;
        if (services_.showDisclaimer) step([&] { DisclaimerAccepted = services_.showDisclaimer(); });
        if (!DisclaimerAccepted) return;
    } else {
        DisclaimerAccepted = true;
    }

    if (loginKind == LoginKinds::Web) {
        if (!session.WebAuthDone && !webLogin(session)) return;
    } else if (loginKind == LoginKinds::Credentials) {
        session.WebAuthDone = true;
    } else {
        notConfigured();
    }

    if (!session.WebAuthDone) return;
    if (!session.LoggedIn) {
        step([&] { broker.LoginAuth(brokerId, rs.ApiKey, rs.ApiSecretKey, rs.ApiUserId, rs.ApiPassword); });
        // A failed login leaves no session to reuse: the next connect logs in afresh.
        const QString stored = session.LoggedIn
                                   ? SessionKeyText(services_.serverClock.ServerClock(), brokerId,
                                                    session.SessionToken, session.VendorToken)
                                   : QString();
        step([&] { services_.userSettings.SessionKeySetting(1, stored); });
    }
    if (!session.LoggedIn) {
        // The bridge has already told the trader why.
        session.WebAuthDone = false;
        return;
    }
    connected();
}

// Only a session stored today for this broker is offered to the broker, and only the broker's
// acceptance makes it the session.
void BrokerAccountConnection::reuseStoredSession(BrokerSession& session) {
    session.LoggedIn = false;
    session.WebAuthDone = false;
    QString stored;
    step([&] { stored = services_.userSettings.SessionKeySetting(0, QString()); });
    if (stored.isEmpty()) return;
    const QStringList parts = stored.split(QLatin1Char('|'));
    if (parts.size() < 3) return;
    if (basic::leadingNumber(parts[1]) != session.BrokerId) return;
    const std::optional<dt::OleDate> day = dt::parseDate(parts[0]);
    if (!day || *day != dt::datePart(services_.serverClock.ServerClock())) return;
    const RobotSettings& rs = services_.settings;
    bool accepted = false;
    step(
        [&] { accepted = services_.broker.SessionKey(session.BrokerId, rs.ApiUserId, parts[2], rs.ApiKey); });
    if (accepted) {
        session.LoggedIn = true;
        session.WebAuthDone = true;
    }
}

// The first step of a web login. False when the broker's login page is now open: the web-login
// window calls again once the broker sends the browser back.
bool BrokerAccountConnection::webLogin(BrokerSession& session) {
    ApiBridgeCommon& broker = services_.broker;
    const RobotSettings& rs = services_.settings;
    const QString tableName = broker.Table().Name[static_cast<std::size_t>(session.BrokerId)];
    bool login = true;
    if (session.WebAuthState == 0) {
        services_.eventLog.LogEvent(QStringLiteral("The security systems use a two-step verification process "
                                                   "for API login. Are you sure you want to proceed?"),
                                    kBlack);
        login = askTrader(QStringLiteral("The security systems use a two-step verification process for API "
                                         "login.    \r\nAre you sure you want to proceed?"),
                          QStringLiteral(" Login authentication!"), kQuestion,
                          {QStringLiteral("Login"), QStringLiteral("Cancel")});
    }
    if (login) {
        if (session.WebAuthState == 0) {
            services_.eventLog.LogEvent(QStringLiteral("Sign in to ") + tableName +
                                            QStringLiteral(" API login for The security systems use a "
                                                           "two-step verification process..."),
                                        kBlack);
        }
        step([&] { broker.GetAuthKey(session.BrokerId, rs.ApiKey, rs.ApiPassword); });
        if (session.WebAuthState == 2 && !session.WebAuthRedirected) return false;
    }
    if (session.WebAuthDone) {
        services_.eventLog.LogEvent(QStringLiteral("You have successfully authenticated on the ") +
                                        tableName + QStringLiteral(" website"),
                                    kGreen);
    } else {
        services_.eventLog.LogEvent(kAuthenticationFailed, kRed);
    }
    return true;
}

void BrokerAccountConnection::notConfigured() {
    const QString text = QStringLiteral("Broker API has not been configured correctly!");
    services_.eventLog.LogEvent(text, kBlack);
    if (askTrader(text, QStringLiteral("Api Failed!"), kWarning,
                  {QStringLiteral("Configure"), QStringLiteral("Cancel")}) &&
        services_.showBrokerApiSettings)
        step([&] { services_.showBrokerApiSettings(); });
}

// The session holds: live trading starts from a clean queue and a table rebuilt from the open charts.
// Between the flags and the trade-service start the robot tick sees live trading with the service
// off, under which it neither sends nor manages anything while the table is rebuilt.
void BrokerAccountConnection::connected() {
    TradeManagerState& state = services_.state;
    state.BrokerConnected = true;
    state.TradeServiceOn = false;
    state.TradingState = TradingStates::Live;
    state.BrokerAccountActive = 1;
    if (services_.enableRobotTimer) step([&] { services_.enableRobotTimer(); });
    if (services_.saveDefaultWorkspace) step([&] { services_.saveDefaultWorkspace(); });
    if (services_.cancelAllPendingOrders) step([&] { services_.cancelAllPendingOrders(0, QString()); });
    step([&] { DropEntriesWithoutOpenPositions(state); });
    if (services_.waitMs) step([&] { services_.waitMs(10); });
    step([&] { services_.robotManager.AttachChartsToTradeManager(); });
    step([&] { repointPassedOverCharts(); });
    step([&] { services_.robotManager.SetTradeServiceState(1); });
    if (services_.takeInBrokerBook) step([&] { services_.takeInBrokerBook(); });
    if (services_.showInformation) {
        step([&] {
            services_.showInformation(
                QStringLiteral(" Zentor Trading service has been started successfully. \r\n"
                               " Now ready to start automatic tradinf system and \r\n"
                               " You can manually submit a new order by yourself."),
                services_.appName);
        });
    }
}

// After the rebuild every open chart names the entry that was made for it (or kept for it), else
// none: a chart the re-attachment passed over (no scrip, not loaded, a second chart of a scrip)
// would otherwise keep a number that now names a free slot or another scrip's entry. With none it
// binds itself again as a chart does when it loads.
void BrokerAccountConnection::repointPassedOverCharts() {
    const TradeManagerState& state = services_.state;
    ChartWindows& charts = services_.charts;
    for (const ChartWindowInfo& chart : charts.OpenCharts()) {
        step([&] {
            const std::int32_t scrip = basic::toInt32(basic::leadingNumber(chart.Tag));
            std::int32_t id = 0;
            for (std::int32_t i = 1; i <= state.upperBound() && id == 0 && chart.Hwnd != 0; ++i) {
                const TradeManagerEntry& e = state.at(i);
                if (e.InUse && e.ChartHwnd == chart.Hwnd && e.ScripID == scrip) id = i;
            }
            charts.SetTradeManagerID(chart.Hwnd, id);
        });
    }
}

}  // namespace zentor
