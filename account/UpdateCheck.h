#pragma once

#include "account/LoginSession.h"

#include <QString>
#include <functional>

namespace zentor {

class BlockingFetch;
class EventLog;

// The texts of the new-version window in one of its two states.
struct UpdateWindowTexts {
    bool offered = false;  // a newer version is offered; otherwise the re-install state
    QString title;         // lblTitileMessage
    QString details;       // lblDetailsMessage
    QString updateButton;  // CmdUpdate
    QString caption;       // the window's caption
};

UpdateWindowTexts FillUpdateTexts(const QString& appName, const QString& installed,
                                  const LoginSession& session);

// The update check's two requests: the update values (at_newupdates) into `session`, and the
// release notes (at_WhatIsNew).
class UpdateCheck {
public:
    UpdateCheck(LoginSession& session, BlockingFetch& fetch, EventLog& eventLog,
                std::function<QString()> serverBaseUrl, QString appName,
                QString installedVersion = InstalledVersionText(ProgramVersion::Installed()));

    // Asks the server; only an answer of more than 5 characters with exactly four fields changes
    // the values, and a field that does not convert leaves its own value as it was.
    void RequestUpdates();
    // MdlSupportAssistant.CheckForUpdates: asks for the update values, then shows the new-version
    // window (modal over the main window); true when a newer version is offered.
    bool CheckForUpdates(const std::function<void()>& showWindow);
    // The release notes into `notes` (unchanged when fewer than 6 characters came back).
    bool GetWhatIsNew(QString& notes);

    UpdateWindowTexts Texts() const { return FillUpdateTexts(appName_, installed_, session_); }
    // The event-log line of the Update button in the window's state.
    QString UpdateLogLine() const;

    static QString UpdatesUrl(const QString& serverBaseUrl);
    const LoginSession& session() const { return session_; }

private:
    LoginSession& session_;
    BlockingFetch& fetch_;
    EventLog& eventLog_;
    std::function<QString()> serverBaseUrl_;
    QString appName_;
    QString installed_;
};

}  // namespace zentor
