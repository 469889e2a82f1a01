#include "orders/bridges/FlattradeLogin.h"

#include "base/ClsErrorLogs.h"
#include "base/EventLog.h"
#include "base/MdlCommFunction.h"
#include "orders/bridges/FlattradeAnswers.h"
#include "orders/bridges/FlattradeRequests.h"
#include "platform/BasicError.h"

#include <exception>
#include <utility>

namespace zentor {

namespace {

constexpr QLatin1String kWord("FLATTRADE");

// A code this short is no code the broker hands out.
constexpr qsizetype kShortestCode = 11;

}  // namespace

FlattradeLogin::FlattradeLogin(JDataBridge& dialect, const BridgeServices& services, QString loginBase,
                               QString tokenAddress, ApiBrowserPort* window)
    : dialect_(dialect),
      services_(services),
      loginBase_(std::move(loginBase)),
      tokenAddress_(std::move(tokenAddress)),
      window_(window) {}

void FlattradeLogin::FLT_WebAuthKey(BrokerSession& session, std::int16_t brokerId, const QString& apiKey) {
    const auto fail = [&](const QString& description, int number) {
        services_.events.LogEvent(kWord + QStringLiteral(" FLT_WebAuthKey>>: ") + description, 0);
        services_.errors.LogFailure(services_.clock, kWord + QStringLiteral(" FLT_GetAuthKey>> : "),
                                    description, number);
    };
    try {
        // A code still held while no return page is pending was spent by an earlier login (the
        // broker hands each code out once, and a refused kept session leaves it behind): a new web
        // login drops it and opens the page on this call, instead of stumbling on the spent code.
        if (!session.WebAuthDone && !session.WebAuthRedirected && session.WebAuthAddress.isEmpty())
            session.WebAuthCode.clear();
        if (session.WebAuthCode.isEmpty() && (session.WebAuthState == 0 || !session.WebAuthRedirected)) {
            openPage(session, brokerId, apiKey);
        } else if (!session.WebAuthAddress.isEmpty() && session.WebAuthState == 3 &&
                   session.WebAuthRedirected && !session.WebAuthDone) {
            takeCode(session);
        } else {
            session.WebAuthState = 0;
            session.WebAuthCode.clear();
        }
    } catch (const BasicError& e) {
        fail(e.description(), e.number());
    } catch (const std::exception& e) {
        fail(QString::fromLocal8Bit(e.what()), 5);
    }
}

void FlattradeLogin::openPage(BrokerSession& session, std::int16_t brokerId, const QString& apiKey) {
    const QString address = FlattradeRequests::WebLoginAddress(loginBase_, apiKey);
    if (address.isEmpty() || !window_) {
        // Nothing to show the trader: the connect stays where it was, with the reason in the log.
        session.WebAuthState = 0;
        if (address.isEmpty()) {
            dialect_.ErrMsg(
                QStringLiteral("The FLATTRADE web login address is not set in settings\\Brokers.ini "
                               "[FLATTRADE]"),
                0);
        } else {
            services_.events.LogEvent(QStringLiteral("The broker web login window is not available"), 0);
        }
        return;
    }
    if (window_->IsLoaded()) window_->Unload();
    session.WebAuthRedirected = false;
    window_->Open(address, brokerId, kWord, QStringLiteral("Api Authentication | ") + kWord);
    if (!session.WebAuthRedirected) {
        session.WebAuthState = 2;
        services_.events.LogEvent(QStringLiteral("Waiting for the ") + kWord +
                                      QStringLiteral(" Web API authentication process to complete"),
                                  0);
        return;
    }
    // The window saw the return page while it was being opened: the code can be taken at once.
    services_.events.LogEvent(kWord + QStringLiteral(" Web API authentication process is completed"), 0);
    if (!session.WebAuthAddress.isEmpty() && session.WebAuthState == 3 && !session.WebAuthDone)
        takeCode(session);
}

void FlattradeLogin::takeCode(BrokerSession& session) {
    session.WebAuthCode =
        MdlCommFunction::URLStringToPostValue(session.WebAuthAddress, QStringLiteral("code"));
    if (session.WebAuthCode.size() >= kShortestCode) {
        session.WebAuthDone = true;
        session.WebAuthState = 0;
        return;
    }
    // A return address without a usable code ends this web login; the next connect opens the page anew.
    session.WebAuthCode.clear();
    session.WebAuthAddress.clear();
    session.WebAuthRedirected = false;
    session.WebAuthState = 0;
    services_.events.LogEvent(
        kWord + QStringLiteral(" web login returned no usable code; please connect again"), 0);
}

void FlattradeLogin::FLT_LoginAuth(BrokerSession& session, const QString& apiKey, const QString& secretKey,
                                   const QString& requestCode) {
    session.SessionToken.clear();
    session.LoggedIn = false;
    try {
        const std::optional<QJsonObject> answer = dialect_.PostForObject(
            tokenAddress_, FlattradeRequests::TokenBody(apiKey, requestCode, secretKey));
        if (!answer) return;
        if (!jdata::IsOk(*answer)) {
            services_.events.LogEvent(kWord + QStringLiteral(" account login failed."), 0);
            dialect_.ErrMsg(jdata::MemberText(*answer, QStringLiteral("emsg")).trimmed(), 0);
            return;
        }
        const FlattradeAnswers::TokenAnswer token = FlattradeAnswers::ReadToken(*answer);
        session.SessionToken = token.Token;
        if (token.Client == session.UserId.toUpper()) {
            session.LoggedIn = true;
            services_.events.LogEvent(kWord + QStringLiteral(" Trading account login successful."), 0);
        } else {
            services_.events.LogEvent(kWord + QStringLiteral(" Invalid login id, API key mismatch."), 0);
        }
    } catch (const BasicError& e) {
        dialect_.LogFailure(QStringLiteral("LoginAuth"), e.description(), e.number());
    }
}

}  // namespace zentor
