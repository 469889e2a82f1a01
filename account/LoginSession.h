#pragma once

// The values of the vendor's login answer that the rest of the run reads (the account's user id,
// contact data, dealer id, support text and latest version), the installation identifier sent
// as "pkey", the parser of the answer and the version check.

#include "platform/DateTime.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace zentor {

class AccountPrompts;
class EventLog;

// Filled by every parsed login answer and by the update check; never cleared during the run.
struct LoginSession {
    QString AdminMessage;
    dt::OleDate LastLoginTime = dt::kZeroDate;
    QString UserName;
    // The account's password as the server sent it. It stays in memory only: it is compared with
    // PasswordMatches and never written to a log, a window or a file.
    QString Password;
    QString Email;
    QString MobileNo;
    QString UpdateNote;
    QString LatestVersion;
    std::int32_t UpdateFlag = 0;
    dt::OleDate UpdateDate = dt::kZeroDate;
    QString SupportText;  // identity string 105 until an answer replaces it
    QString DealerId;     // BrandCode until an answer replaces it
    QString UserKind;

    // The typed text against Password, both upper-cased, in a time that does not depend on where
    // the texts first differ.
    bool PasswordMatches(const QString& typed) const;
};

// The opaque installation identifier that requests to the vendor's server carry as "pkey". It
// starts from the setting "ProductId" of section "IDENTITY" in "Others.ini" ("0" when missing)
// and may be replaced by the login answer for this run.
class ProductId {
public:
    static constexpr char kUnset[] = "0";

    explicit ProductId(QString value = QString::fromLatin1(kUnset)) : value_(std::move(value)) {}
    // Reads the setting from the "Others.ini" file at that path.
    static ProductId FromSettings(const QString& othersIniPath);

    const QString& value() const { return value_; }
    void set(const QString& value) { value_ = value; }
    bool isUnset() const { return value_ == QLatin1String(kUnset); }

    // The form the event log shows: every letter and digit but the last four becomes "X";
    // the unset identifier shows as "XXXXX-XXXXX-XXXXX-XXXXX-XX".
    QString Masked() const;

private:
    QString value_;
};

// What ParseLoginAnswer needs besides the values it fills.
struct LoginAnswerContext {
    EventLog& eventLog;
    AccountPrompts& prompts;
    QString appName;                         // the title of its message boxes
    std::function<void()> showUpdateWindow;  // FrmAutoUpdate, modal over the main window
};

enum class LoginAnswerKind {
    Parsed,         // 31 fields: the values were taken
    Refused,        // "2FA" or "IP-2FA"
    TooManyFields,  // the new-version window was offered
    TooFewFields
};

// Reads one login answer into `session` and, when it is still unset or the account is of kind
// "USR", `productId`; logs and shows the messages of refusals and wrong field counts. Only a
// parsed answer changes any value.
LoginAnswerKind ParseLoginAnswer(const QString& answer, LoginSession& session, ProductId& productId,
                                 const LoginAnswerContext& context);

// The version numbers of the program file.
struct ProgramVersion {
    int major = 0;
    int minor = 0;
    int revision = 0;

    static ProgramVersion Installed();  // the build's version
};

// "4.00" for 4.0.0 (the minor with at least two digits when the revision is 0), else "4.0.1".
QString InstalledVersionText(const ProgramVersion& version);

// Whether `latest` is offered as an update to `installed`: the server flags it and its dotted
// numbers are greater, compared one by one with missing numbers as 0 ("4.0.0" equals "4.00",
// "4.10" is newer than "4.9"). A text that is not dotted whole numbers is never offered.
bool UpdateOffered(const QString& installed, const QString& latest, std::int32_t updateFlag);

// Whether the latest version of the answer is to be offered: the server flags an update and the
// dotted version is newer than the installed one, compared number by number (missing numbers are
// 0; a version that is not dotted numbers is never offered). Logs "Application versions " and the
// installed version text.
bool CheckVersion(const LoginSession& session, EventLog& eventLog,
                  const ProgramVersion& installed = ProgramVersion::Installed());

}  // namespace zentor
