/*
 * Asks the server for the latest version and for the release notes, and words the new-version
 * window from the result. RequestUpdates writes the parsed values into the shared session, and
 * FillUpdateTexts compares them with the installed version to choose between the update and the
 * re-install state. That state is not stored: it is worked out from the session whenever it is
 * needed, so the window texts, the return value and the log line depend on the session at that
 * moment.
 */
#include "account/UpdateCheck.h"

#include "base/BlockingFetch.h"
#include "base/EventLog.h"
#include "platform/Basic.h"

#include <QStringList>
#include <QUrl>
#include <algorithm>
#include <optional>
#include <vector>

namespace zentor {

namespace {

constexpr char kProductName[] = "Zentor Platform";

}  // namespace

// UpdateOffered alone decides the state, from both versions and the server's flag; the four texts
// are then set together, so they cannot mix the two states.
UpdateWindowTexts FillUpdateTexts(const QString& appName, const QString& installed,
                                  const LoginSession& session) {
    UpdateWindowTexts t;
    t.offered = UpdateOffered(installed, session.LatestVersion, session.UpdateFlag);
    if (t.offered) {
        t.title = QStringLiteral("New version of ") + appName + QStringLiteral(" update is avilable!");
        t.details = appName + QStringLiteral(" v") + session.LatestVersion +
                    QStringLiteral(" is now available (You have installed v") + installed +
                    QStringLiteral(").");
        t.updateButton = QStringLiteral("Install &Update");
        t.caption = QStringLiteral(" Upgrade to a newer version");
    } else {
        t.title = QStringLiteral("New version of ") + appName + QStringLiteral(" update is not avilable!");
        t.details =
            QStringLiteral("You have ") + appName + QStringLiteral(" updated v") + session.LatestVersion;
        t.updateButton = QStringLiteral("&Re-Install");
        t.caption = QStringLiteral(" Re-Installation or Upgrade");
    }
    return t;
}

UpdateCheck::UpdateCheck(LoginSession& session, BlockingFetch& fetch, EventLog& eventLog,
                         std::function<QString()> serverBaseUrl, QString appName, QString installedVersion)
    : session_(session),
      fetch_(fetch),
      eventLog_(eventLog),
      serverBaseUrl_(std::move(serverBaseUrl)),
      appName_(std::move(appName)),
      installed_(std::move(installedVersion)) {}

// The product name holds a blank, so it goes out as "Zentor%20Platform".
QString UpdateCheck::UpdatesUrl(const QString& serverBaseUrl) {
    return serverBaseUrl + QStringLiteral("/api/at_newupdates.asp?pid=") +
           QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(kProductName)));
}

void UpdateCheck::RequestUpdates() {
    const QString answer =
        fetch_.GetDownloadURL(UpdatesUrl(serverBaseUrl_()), QStringLiteral("Update Request..."));
    // An empty or very short reply stops here and the session keeps its earlier values.
    if (answer.size() <= 5) return;
    const QStringList fields = answer.split(QLatin1Char('|'));
    // Split keeps empty parts, so "note|2.1||" has four fields and is accepted. A "|" inside the
    // note makes five, and the whole answer is ignored.
    if (fields.size() != 4) return;
    // These two are stored without a test, so an empty field clears the earlier value. The flag
    // and the date below are replaced only when they parse.
    session_.UpdateNote = fields[0].trimmed();
    session_.LatestVersion = fields[1].trimmed();
    if (const auto flag = basic::strictWholeNumber(fields[2].trimmed())) session_.UpdateFlag = *flag;
    if (const auto date = dt::parseDateTime(fields[3].trimmed())) session_.UpdateDate = *date;
}

// When the request brings nothing usable, the offer is judged on the values the session already
// had.
bool UpdateCheck::CheckForUpdates(const std::function<void()>& showWindow) {
    RequestUpdates();
    // Taken before the window opens, so the result does not change with what happens while it is
    // shown. The callback may be empty; the check then runs without a window.
    const bool offered = Texts().offered;
    if (showWindow) showWindow();
    return offered;
}

bool UpdateCheck::GetWhatIsNew(QString& notes) {
    eventLog_.LogEvent(QStringLiteral("Request to download what is new update..."), 0);
    const QString text = fetch_.GetDownloadURL(serverBaseUrl_() + QStringLiteral("/api/at_WhatIsNew.txt"),
                                               QStringLiteral("WhatIs New..."));
    // Five characters are refused and six accepted, the same limit as in RequestUpdates. The
    // caller's text is assigned only past this point.
    if (text.size() < 6) {
        eventLog_.LogEvent(QStringLiteral("New update details is not download."), 0);
        return false;
    }
    notes = text;
    eventLog_.LogEvent(QStringLiteral("New update details is download successfully."), 0);
    return true;
}

// The state is worked out again at the call, so a session changed since the window was filled can
// give the other line.
QString UpdateCheck::UpdateLogLine() const {
    return Texts().offered ? QStringLiteral("The application is request to install important updates.")
                           : QStringLiteral("You are request to application reinstall.");
}

}  // namespace zentor
