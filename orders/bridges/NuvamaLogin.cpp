/*
 * Moves a BrokerSession through the login, each step leaving in the session what a later one
 * needs. GetAuthKey is meant to be called more than once: first to open the broker's page, then,
 * when the return address has been recorded, to cut the request id out of it. The vendor step and
 * the login step each post one request, and set their token and success flag together only at the
 * very end. Refusals are reported through the shared ErrorLines, and RunGuarded turns exceptions
 * into log lines, so callers learn the result from the session flags.
 */
#include "orders/bridges/NuvamaLogin.h"

#include "base/MdlCommFunction.h"
#include "orders/bridges/NuvamaAnswers.h"
#include "orders/bridges/NuvamaHttp.h"
#include "orders/bridges/NuvamaRequests.h"
#include "orders/bridges/NuvamaSettings.h"

namespace zentor::nuvama {

namespace {

QString loginBrokerName() { return QString::fromLatin1(kBrokerName); }

}  // namespace

// Only references are kept, so all four objects must outlive this one.
NuvamaLogin::NuvamaLogin(const DataRoot& root, NuvamaHttp& http, ErrorLines& lines, WebLoginOpener& opener)
    : root_(root), http_(http), lines_(lines), opener_(opener) {}

void NuvamaLogin::GetAuthKey(BrokerSession& session, std::int16_t brokerId, const QString& apiKey) {
    RunGuarded(
        [&] {
            // While no address has come back, another call opens the page again: in state 2 with
            // WebAuthRedirected still false this condition holds.
            if (session.WebAuthAddress.isEmpty() &&
                (session.WebAuthState == 0 || !session.WebAuthRedirected)) {
                openLoginPage(session, brokerId, apiKey);
            } else if (!session.WebAuthAddress.isEmpty() && session.WebAuthState == 3 &&
                       session.WebAuthRedirected && !session.WebAuthDone) {
                takeRequestId(session);
            } else {
                // A call after a finished login lands here, since WebAuthDone is set: the address
                // and the request id stay, and only the state is reset.
                session.WebAuthState = 0;
            }
        },
        [&](const QString& description, int number) {
            // The name starts with a space because Failure puts "NUVAMA" directly in front of it,
            // giving "NUVAMA NU_GetAuthKey>>: ...".
            lines_.Failure(QStringLiteral(" NU_GetAuthKey"), description, number);
        });
}

void NuvamaLogin::openLoginPage(BrokerSession& session, std::int16_t brokerId, const QString& apiKey) {
    // Runs before the settings are checked, so an earlier login window is closed even when no new
    // one can be opened.
    opener_.CloseLoginWindow();
    const NuvamaSettings settings = NuvamaSettings::Load(root_);
    const QString fault = NuvamaSettings::HostFault(settings.WebHost, QString::fromLatin1(kWebHostKey));
    if (!fault.isEmpty()) {
        // Without a login page the trader could only wait for a return that never comes.
        session.WebAuthState = 0;
        session.WebAuthRedirected = false;
        lines_.ErrMsg(QString(), QStringLiteral("The login page cannot be opened: ") + fault);
        return;
    }
    // State 1 lasts only while the window is being opened. If that throws, the state stays 1 with
    // WebAuthRedirected false, so with the address still empty the next GetAuthKey call tries
    // again.
    session.WebAuthState = 1;
    session.WebAuthRedirected = false;
    WebLoginPage page;
    page.UrlAddress = settings.WebHost + LoginPagePath(apiKey);
    page.BrokerId = brokerId;
    page.BrokerName = loginBrokerName();
    page.Caption = QStringLiteral("Api Authentication | ") + loginBrokerName();
    opener_.OpenLoginWindow(page);
    session.WebAuthState = 2;
    lines_.Event(QStringLiteral("Waiting for the ") + loginBrokerName() +
                 QStringLiteral(" Web API authentication process to complete"));
}

void NuvamaLogin::takeRequestId(BrokerSession& session) {
    session.WebAuthCode =
        MdlCommFunction::URLStringToPostValue(session.WebAuthAddress, QStringLiteral("request_id"));
    if (!session.WebAuthCode.isEmpty()) {
        // The address is kept on success; WebAuthDone is what stops GetAuthKey from taking this
        // phase again.
        session.WebAuthDone = true;
        session.WebAuthState = 0;
        return;
    }
    // A return address without a request id can never complete this login; left as it is, every
    // later connect would land here again. The web login starts afresh on the next connect.
    session.WebAuthAddress.clear();
    // An empty address with state 0 is what the first branch of GetAuthKey asks for.
    session.WebAuthRedirected = false;
    session.WebAuthDone = false;
    session.WebAuthState = 0;
    lines_.ErrMsg(QString(), QStringLiteral("The broker's return page carried no request id; please connect "
                                            "again to repeat the web login."));
}

void NuvamaLogin::LoginVendorSessionKey(BrokerSession& session, const QString& apiKey,
                                        const QString& apiSecret) {
    RunGuarded(
        [&] {
            // Cleared before anything can fail, so a refused or broken attempt leaves no earlier
            // session token behind. VendorToken is not cleared, so VendorSessionOk tells whether
            // this attempt succeeded, not the presence of a token.
            session.SessionToken.clear();
            session.VendorSessionOk = false;
            const NuvamaSettings settings = NuvamaSettings::Load(root_);
            // The API key travels twice, in the path and as the Source header; the other two
            // session headers stay empty.
            const NuvamaHttpAnswer http =
                http_.Send(ApiRequest(settings, "POST", VendorSessionPath(apiKey),
                                      VendorSessionBody(apiSecret), {QString(), apiKey, QString()}));
            const std::optional<Answer> answer = lines_.Read(http);
            // Read has already reported the unreadable answer, so nothing is logged here.
            if (!answer) return;
            // The token is the root member "msg" and not part of "data", so this answer does not
            // go through Accepts. A missing, null or blank "msg" counts as a refusal, and the
            // error members are read from the root as well.
            const QString token = MemberText(answer->Root, QStringLiteral("msg")).trimmed();
            if (token.isEmpty()) {
                lines_.ErrMsg(MemberText(answer->Root, QStringLiteral("errCd")),
                              MemberText(answer->Root, QStringLiteral("errMsg")));
                return;
            }
            session.VendorToken = token;
            session.VendorSessionOk = true;
            lines_.Event(loginBrokerName() +
                         QStringLiteral(" - The vendor session has been successfully generated."));
        },
        [&](const QString& description, int number) {
            lines_.Failure(QStringLiteral(" NU_LoginVendorSessionKey"), description, number);
        });
}

void NuvamaLogin::LoginAuth(BrokerSession& session, const QString& vendorToken, const QString& requestId) {
    RunGuarded(
        [&] {
            // Both values are reset first, so every early return below leaves the session logged
            // out.
            session.SessionToken.clear();
            session.LoggedIn = false;
            const NuvamaSettings settings = NuvamaSettings::Load(root_);
            // The braces fill SessionHeaders by position (Authorization, Source, SourceToken); the
            // vendor token must stay third to reach the right header.
            const NuvamaHttpAnswer http =
                http_.Send(ApiRequest(settings, "POST", LoginDataPath(), LoginDataBody(requestId),
                                      {QString(), QString(), vendorToken}));
            const std::optional<Answer> answer = lines_.Read(http);
            if (!answer) return;
            // A "data" object without members ends the call without a message.
            if (!lines_.Accepts(*answer, answer->HasData()) || answer->Data().isEmpty()) return;
            const QString token = MemberText(answer->Data(), QStringLiteral("auth")).trimmed();
            if (token.isEmpty()) {
                // Logged in without a token, every later request would go out unauthorised.
                lines_.ErrMsg(QString(), QStringLiteral("The login answer carried no session token."));
                return;
            }
            session.SessionToken = token;
            session.LoggedIn = true;
            lines_.Event(loginBrokerName() + QStringLiteral(" - Trading account login successful."));
        },
        [&](const QString& description, int number) {
            lines_.Failure(QStringLiteral(" NU_LoginAuth"), description, number);
        });
}

}  // namespace zentor::nuvama
