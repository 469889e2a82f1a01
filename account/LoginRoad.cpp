/*
 * Carries one login attempt from the pressed button to the loaded program. Run guards against a
 * second start, runSteps goes through the stages in a fixed order, and finish shows the server's
 * admin message and releases the window. The stages are database, server discovery and clock,
 * login request, version check, credential check and program start; each can end the road early
 * with its own LoginEnding. The parsed answer lands in the shared session, which the later stages
 * read, so nothing may consult the session for this login before the parse has succeeded.
 */
#include "account/LoginRoad.h"

#include "account/AccountPrompts.h"
#include "base/BlockingFetch.h"
#include "base/EventLog.h"
#include "platform/BasicError.h"
#include "settings_store/MdlINIReader.h"

#include <QUrl>
#include <exception>

namespace zentor {

namespace {

// Keeps a character such as "&" inside a value from splitting the query: "a&b" becomes "a%26b".
// The encoded text is plain ASCII, so reading it as Latin-1 loses nothing.
QString encoded(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

// The longest answer that is taken for a failed connection rather than read.
constexpr qsizetype kShortAnswer = 5;
// A newer version released more than this many days before the server date must be installed.
constexpr double kUpdateGraceDays = 7;

}  // namespace

// The window is held by reference and must outlive this object.
LoginRoad::LoginRoad(LoginRoadServices services, LoginWindowFace& window)
    : s_(std::move(services)), window_(window) {}

void LoginRoad::log(const QString& text) { s_.eventLog.LogEvent(text, 0); }

// Both flags fall together when the road ends before a usable answer, so a failed attempt leaves
// neither raised from before.
void LoginRoad::lowerSessionFlags() {
    s_.flags.ClockSet = false;
    s_.flags.ServerReached = false;
}

QString LoginRoad::LoginRequestUrl(const QString& userId) const {
    return s_.serverBaseUrl() + QStringLiteral("/api/at_login_v2.asp?pkey=") + encoded(s_.productId.value()) +
           QStringLiteral("&userid=") + encoded(userId) + QStringLiteral("&pname=") + encoded(s_.productName);
}

// The request waits while events are handled, so a second press of the button can arrive in the
// middle; it is turned away here.
LoginEnding LoginRoad::Run() {
    if (running_) return LoginEnding::AlreadyRunning;
    running_ = true;
    try {
        // The admin message box in finish is still covered by running_, so no new login starts
        // while it is open.
        const LoginEnding ending = finish(runSteps());
        running_ = false;
        return ending;
    } catch (const BasicError& e) {
        // Lowered before the box opens, so the object is ready for another attempt. finish is not
        // run on this path, which is why the busy state stays.
        running_ = false;
        s_.prompts.MsgBox(e.description(), MsgIcon::Critical, QString::number(e.number()));
    } catch (const std::exception& e) {
        running_ = false;
        s_.prompts.MsgBox(QString::fromLocal8Bit(e.what()), MsgIcon::Critical, QString());
    }
    // As after any unexpected failure, the window stays busy until it is closed and opened again.
    return LoginEnding::Failed;
}

LoginEnding LoginRoad::runSteps() {
    window_.SetBusy(true);
    log(QStringLiteral("Request for login verification"));

    // Lowered before server discovery, so the test after it sees only a clock set by this attempt.
    s_.flags.ClockSet = false;
    // Saved before the first step that can fail, so the window's choices are kept even when the
    // login does not succeed.
    s_.settings.SaveLoginSettings(window_.Memory());
    if (!s_.openMasterDatabase()) {
        // Nothing of the login works without the symbol master, so the road stops here.
        lowerSessionFlags();
        s_.showLoginWindow();
        const QString text = QStringLiteral("Application was unable to open its master database.");
        log(text);
        s_.prompts.MsgBox(text, MsgIcon::Critical, s_.appName);
        return LoginEnding::NoDatabase;
    }
    const bool found = s_.discoverServer();
    // Finding the server is not enough: the clock panel and the update deadline below need the
    // server's time.
    if (!found || !s_.flags.ClockSet) {
        lowerSessionFlags();
        s_.showLoginWindow();
        log(QStringLiteral("Application was unable to connect with server...!"));
        s_.prompts.MsgBox(QStringLiteral("Application was unable to connect with server..."),
                          MsgIcon::Information, s_.appName);
        return LoginEnding::NoServer;
    }

    s_.setClockPanelText(dt::formatTime(s_.serverClock()));
    s_.startClockTimer();
    s_.flags.ServerReached = true;

    const QString answer = s_.fetch.GetDownloadURL(LoginRequestUrl(window_.UserIdText()),
                                                   QStringLiteral("Login Verification..."));
    // The trader may have closed the window while the request waited: that abandons the login.
    if (!window_.IsOpen()) return LoginEnding::Abandoned;

    // An answer that was not read never lets the road compare against the values of an earlier one.
    if (answer != QLatin1String("2FA") && answer.size() <= kShortAnswer) {
        // A failed fetch gives the empty text and ends here, as do other answers of up to five
        // characters. "2FA" has only three but is let through to the parser.
        lowerSessionFlags();
        s_.showLoginWindow();
        log(QStringLiteral("Application was unable to connect with server."));
        return LoginEnding::ShortAnswer;
    }
    const LoginAnswerContext context{s_.eventLog, s_.prompts, s_.appName, s_.showUpdateWindow};
    // Fills the session and the product ID from the answer. For other kinds of answer the road
    // just stops, as the parser was given the log, the prompts and the update window to deal with
    // them itself.
    if (ParseLoginAnswer(answer, s_.session, s_.productId, context) != LoginAnswerKind::Parsed)
        return LoginEnding::AnswerRejected;

    log(QStringLiteral("Product ID: ") + s_.productId.Masked());

    if (CheckVersion(s_.session, s_.eventLog)) {
        log(QStringLiteral("New update available  ") + s_.session.LatestVersion);
        s_.hideSplashAndLoginWindow();
        s_.showUpdateWindow();
        // Whole days are compared, without the time of day. With an update dated 1 March the limit
        // is 8 March: on the 8th the login goes on after the update window, on the 9th it ends
        // here.
        if (dt::datePart(s_.session.UpdateDate) + kUpdateGraceDays < dt::datePart(s_.serverClock())) {
            s_.showLoginWindowUnowned();
            return LoginEnding::UpdateOverdue;
        }
    }

    // Ends only when both values are empty; if just one is missing, the checks below still run.
    if (s_.session.UserName.isEmpty() && s_.session.Password.isEmpty()) return LoginEnding::NoCredentials;

    // Read from the boxes again because they may have been edited while the request waited.
    const QString userId = window_.UserIdText();
    const QString password = window_.PasswordText();
    // Trimming serves only the test for an empty box; the comparison below uses the text as typed,
    // spaces included.
    if (userId.trimmed().isEmpty()) {
        s_.showLoginWindow();
        s_.prompts.MsgBox(QStringLiteral("Please enter username! "), MsgIcon::Exclamation, s_.appName);
        window_.FocusBox(LoginWindowFace::Box::UserId, false);
        return LoginEnding::EmptyUserId;
    }
    if (password.trimmed().isEmpty()) {
        s_.showLoginWindow();
        s_.prompts.MsgBox(QStringLiteral("Please enter password! "), MsgIcon::Exclamation, s_.appName);
        window_.FocusBox(LoginWindowFace::Box::Password, false);
        return LoginEnding::EmptyPassword;
    }

    // Both checks always run, so the time taken does not tell which one failed.
    const bool passwordMatches = s_.session.PasswordMatches(password);
    // Letter case does not matter in the user name.
    const bool userMatches = userId.toUpper() == s_.session.UserName.toUpper();
    if (!passwordMatches || !userMatches) {
        const QString text = QStringLiteral("Invalid username/password, use 'Forgot password'");
        log(QStringLiteral("Login Failed"));
        log(text);
        s_.showLoginWindow();
        s_.prompts.MsgBox(text, MsgIcon::Critical, s_.appName);
        window_.FocusBox(LoginWindowFace::Box::Password, true);
        // Starting from a count of 0, the first and second wrong entries raise it to 1 and 2 and
        // leave the window open. The third closes the window and sets the count back to 0.
        if (failureCount_ < 2) {
            ++failureCount_;
        } else {
            window_.CloseWindow();
            failureCount_ = 0;
        }
        return LoginEnding::WrongCredentials;
    }

    log(QStringLiteral("Login Successful"));
    // The server tells no last login for the account's first one (the zero date).
    log(QStringLiteral("Last Login Time: ") + (s_.session.LastLoginTime == dt::kZeroDate
                                                   ? QStringLiteral("none")
                                                   : dt::formatDateTime(s_.session.LastLoginTime)));
    log(QStringLiteral("Login Date/Time: ") + dt::formatDateTime(s_.serverClock()));
    s_.setLoginMenuCaption(QStringLiteral("&Logout"));
    // Written only after the credentials matched, so the stored status reflects a completed check.
    MdlINIReader::WriteIniValue(QStringLiteral("LOGIN"), QStringLiteral("Status"), QStringLiteral("OK"),
                                s_.settings.settingsFile(QStringLiteral("Users.ini")));
    window_.CloseWindow();
    // The download comes before the load, so that loading finds the new symbol data; it is skipped
    // when the check returns false.
    if (s_.verifyScripMaster()) s_.downloadScripMaster();
    s_.loadSymbolMaster();
    s_.getLoginMenu();
    s_.enterTab();
    s_.hideSplash();
    s_.showEventLogPane();
    s_.runLinkCommand(QStringLiteral("DATASERVER#CHANGE SERVER"));
    return LoginEnding::LoggedIn;
}

// Runs after each ending that runSteps returns, refusals included, so the admin message also
// reaches a trader who was not let in.
LoginEnding LoginRoad::finish(LoginEnding ending) {
    const QString message = s_.session.AdminMessage.trimmed();
    if (!message.isEmpty()) {
        log(QStringLiteral("Admin Message: ") + message);
        s_.prompts.MsgBox(message, MsgIcon::Information, QString());
    }
    // After a successful login or a third wrong entry the window has been told to close, and a
    // closed one is left alone.
    if (window_.IsOpen()) window_.SetBusy(false);
    return ending;
}

}  // namespace zentor
