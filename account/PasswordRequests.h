#pragma once

#include "account/LoginSession.h"

#include <QString>
#include <functional>

namespace zentor {

class AccountPrompts;
class BlockingFetch;

// The whole answer "Success" or "Not Success" of the account requests; anything else, the empty
// text included, counts as no connection. Exact and case-sensitive.
enum class AccountAnswer { Success, NotSuccess, NoConnection };
AccountAnswer ReadAccountAnswer(const QString& answer);

// A request value as it goes into an address: every character outside the unreserved set is
// percent-encoded from its UTF-8 bytes, so blanks, "#", "+", "%", "&" and line breaks arrive as typed.
QString QueryValue(const QString& value);

QString ChangePasswordUrl(const QString& serverBaseUrl, const QString& productId, const QString& userName,
                          const QString& newPassword);
QString ForgotPasswordUrl(const QString& serverBaseUrl, const QString& productId, const QString& mobileNo,
                          const QString& email, const QString& dealerId);

// A password box's text: letters in upper case and every "&" dropped.
QString PasswordBoxText(const QString& typed);

// "Keep me signed in": `Users.ini` [LOGIN] "Remember" (1 when missing).
bool ReadKeepSignedIn(const QString& usersIniPath);
void WriteKeepSignedIn(const QString& usersIniPath, bool keep);

// What both password windows need.
struct AccountContext {
    LoginSession& session;
    const ProductId& productId;
    BlockingFetch& fetch;
    AccountPrompts& prompts;
    std::function<QString()> serverBaseUrl;
    QString appName;
};

// The Change button of the change-password window: the checks in order, then the request.
class ChangePasswordFlow {
public:
    enum class Outcome {
        Sent,           // the request went out (whatever the answer); the window closes
        EmptyOld,       // focus to the current password
        EmptyNew,       // focus to the new password
        Mismatch,       // both new boxes emptied, focus to the new password
        WrongPassword,  // all boxes emptied, focus to the current password
    };
    explicit ChangePasswordFlow(AccountContext context) : context_(std::move(context)) {}
    Outcome Change(const QString& current, const QString& newPassword, const QString& confirmation);

private:
    void SendChangePassword(const QString& newPassword);
    AccountContext context_;
};

// The Reset Password button of the forgotten-password window.
class ForgotPasswordFlow {
public:
    enum class Outcome { Sent, EmptyMobile, WrongMobile };
    explicit ForgotPasswordFlow(AccountContext context) : context_(std::move(context)) {}
    Outcome Reset(const QString& typedMobile);

private:
    void SendForgotPassword();
    AccountContext context_;
};

}  // namespace zentor
