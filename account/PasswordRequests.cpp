/*
 * Builds the addresses of the account requests and runs the two password dialogs' button logic
 * against a login session. A flow checks the typed text first and returns on the first failure
 * with a message box; only when the checks pass does it build an address, fetch it and turn the
 * answer text into a message. The text answer is mapped to an AccountAnswer in one place, so both
 * flows treat an unexpected reply alike. The session supplies the stored values to compare and
 * send, and a successful password change is written back to it.
 */
#include "account/PasswordRequests.h"

#include "account/AccountPrompts.h"
#include "base/BlockingFetch.h"
#include "base/MdlCommFunction.h"
#include "settings_store/MdlINIReader.h"

#include <QUrl>

namespace zentor {

namespace {

constexpr char kNoConnection[] = "This application was unable to connect to the server.";

// Both flows pass the product id through here, so the server gets it without its dashes.
QString productNumber(const ProductId& id) { return MdlCommFunction::RemoveDashes(id.value()); }

}  // namespace

// The text is compared whole, so "success" or "Success" followed by a line break ends in
// NoConnection. The callers' switches rely on getting one of the three values.
AccountAnswer ReadAccountAnswer(const QString& answer) {
    if (answer == QStringLiteral("Success")) return AccountAnswer::Success;
    if (answer == QStringLiteral("Not Success")) return AccountAnswer::NotSuccess;
    return AccountAnswer::NoConnection;
}

// The encoded bytes are plain ASCII, so reading them as Latin-1 loses nothing. "A&B 1" becomes
// "A%26B%201"; without this the "&" would start a new parameter in the address.
QString QueryValue(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

// Only the values are encoded. The base goes in as it stands and the path brings its own leading
// slash, so the base is expected without a trailing one.
QString ChangePasswordUrl(const QString& serverBaseUrl, const QString& productId, const QString& userName,
                          const QString& newPassword) {
    return serverBaseUrl + QStringLiteral("/api/at_ChangePassword.asp?ProductNo=") + QueryValue(productId) +
           QStringLiteral("&UserName=") + QueryValue(userName) + QStringLiteral("&Password=") +
           QueryValue(newPassword);
}

QString ForgotPasswordUrl(const QString& serverBaseUrl, const QString& productId, const QString& mobileNo,
                          const QString& email, const QString& dealerId) {
    return serverBaseUrl + QStringLiteral("/api/at_ForgotPassword.asp?ProductNo=") + QueryValue(productId) +
           QStringLiteral("&PhoneNo=") + QueryValue(mobileNo) + QStringLiteral("&EmailId=") +
           QueryValue(email) + QStringLiteral("&DelarId=") + QueryValue(dealerId);
}

// "ab&c" becomes "ABC". Blanks stay, so a text of blanks alone is still left for the flows' own
// empty checks.
QString PasswordBoxText(const QString& typed) { return typed.toUpper().remove(QLatin1Char('&')); }

// Any value other than 0 counts as yes, and so does a missing entry through the default of 1.
bool ReadKeepSignedIn(const QString& usersIniPath) {
    return MdlINIReader::ReadIniInt(QStringLiteral("LOGIN"), QStringLiteral("Remember"), usersIniPath, 1) !=
           0;
}

void WriteKeepSignedIn(const QString& usersIniPath, bool keep) {
    MdlINIReader::WriteIniValue(QStringLiteral("LOGIN"), QStringLiteral("Remember"),
                                std::int32_t{keep ? 1 : 0}, usersIniPath);
}

// The order of the checks decides which message appears when several things are wrong, since the
// first failure returns. Trimming serves the emptiness tests only: a password with blanks around
// it is compared and sent with them.
ChangePasswordFlow::Outcome ChangePasswordFlow::Change(const QString& current, const QString& newPassword,
                                                       const QString& confirmation) {
    AccountPrompts& prompts = context_.prompts;
    if (current.trimmed().isEmpty()) {
        prompts.MsgBox(QStringLiteral("Please Enter Password! "), MsgIcon::Exclamation, context_.appName);
        return Outcome::EmptyOld;
    }
    if (newPassword.trimmed().isEmpty()) {
        prompts.MsgBox(QStringLiteral("Please Enter New Password! "), MsgIcon::Exclamation, context_.appName);
        return Outcome::EmptyNew;
    }
    // This comparison is exact, letter case included: "Abc" and "ABC" are a mismatch here.
    if (confirmation != newPassword) {
        prompts.MsgBox(QStringLiteral("New password not equal to confirm password!"), MsgIcon::Exclamation,
                       context_.appName);
        return Outcome::Mismatch;
    }
    // The current password is checked against the session before the change request is built, so a
    // wrong one never leads to that request.
    if (!context_.session.PasswordMatches(current)) {
        prompts.MsgBox(QStringLiteral("Invalid Password, try again!"), MsgIcon::Critical,
                       QStringLiteral("Login"));
        return Outcome::WrongPassword;
    }
    SendChangePassword(newPassword);
    return Outcome::Sent;
}

// Fetches the change address and reports the answer. Nothing is returned, so Change gives Sent
// even when the server refuses.
void ChangePasswordFlow::SendChangePassword(const QString& newPassword) {
    LoginSession& session = context_.session;
    // The base address is asked for at the time of the request, not kept from construction, so a
    // changed server address takes effect on the next press.
    const QString url = ChangePasswordUrl(context_.serverBaseUrl(), productNumber(context_.productId),
                                          session.UserName, newPassword);
    switch (
        ReadAccountAnswer(context_.fetch.GetDownloadURL(url, QStringLiteral("Request ChangePassword...")))) {
        case AccountAnswer::Success:
            context_.prompts.MsgBox(QStringLiteral("Password Changed Successfully!"), MsgIcon::Information,
                                    {});
            // The session follows only after the server has accepted the change; on the other two
            // answers it keeps the old password, which still holds at the next check. It is stored
            // in upper case, the same letter form PasswordBoxText gives.
            session.Password = newPassword.toUpper();
            break;
        case AccountAnswer::NotSuccess:
            context_.prompts.MsgBox(QStringLiteral("Not SuccessFor support: ") + session.SupportText,
                                    MsgIcon::Critical, context_.appName);
            break;
        case AccountAnswer::NoConnection:
            context_.prompts.MsgBox(QString::fromLatin1(kNoConnection), MsgIcon::Critical, context_.appName);
            break;
    }
}

// The typed number is a check against the session and is not passed on. It is compared untrimmed,
// so a number with a leading blank gets past the first test but ends in WrongMobile.
ForgotPasswordFlow::Outcome ForgotPasswordFlow::Reset(const QString& typedMobile) {
    if (typedMobile.trimmed().isEmpty()) {
        context_.prompts.MsgBox(QStringLiteral("Please Enter Mobile No. "), MsgIcon::Exclamation,
                                context_.appName);
        return Outcome::EmptyMobile;
    }
    // When the session holds no mobile number, this test fails for whatever was typed, because
    // blank input has already been turned away above.
    if (typedMobile.toUpper() != context_.session.MobileNo.toUpper()) {
        context_.prompts.MsgBox(QStringLiteral("Invalid mobile number, try again!"), MsgIcon::Critical,
                                QStringLiteral("Forgot password"));
        return Outcome::WrongMobile;
    }
    SendForgotPassword();
    return Outcome::Sent;
}

// The address and the success message both take the number and the e-mail from the session, so the
// user reads the same destinations that were sent to the server.
void ForgotPasswordFlow::SendForgotPassword() {
    const LoginSession& s = context_.session;
    const QString url = ForgotPasswordUrl(context_.serverBaseUrl(), productNumber(context_.productId),
                                          s.MobileNo, s.Email, s.DealerId);
    switch (
        ReadAccountAnswer(context_.fetch.GetDownloadURL(url, QStringLiteral("Request ForgotPassword...")))) {
        case AccountAnswer::Success:
            context_.prompts.MsgBox(QStringLiteral(" The password will be sent to your SMS (") + s.MobileNo +
                                        QStringLiteral(") as well as Email (") + s.Email +
                                        QStringLiteral(") shortly."),
                                    MsgIcon::Information, {});
            break;
        case AccountAnswer::NotSuccess:
            context_.prompts.MsgBox(QStringLiteral("Not Success\nFor support: ") + s.SupportText,
                                    MsgIcon::Critical, context_.appName);
            break;
        case AccountAnswer::NoConnection:
            context_.prompts.MsgBox(QString::fromLatin1(kNoConnection), MsgIcon::Critical, context_.appName);
            break;
    }
}

}  // namespace zentor
