#pragma once

#include "platform/DateTime.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace zentor {

class AccountPrompts;
class BlockingFetch;
struct LoginSession;

// The longest message the server sends, counted on the text that goes out (the trimmed message
// and its sending-time suffix).
inline constexpr int kSmsMaxLength = 160;

// The product key number of the SMS requests: "Others.ini" [SMS] "ProductKey", "5917" when unset.
QString SmsProductKey(const QString& othersIniPath);

// "DEMO", "PREMIAM", "CLIENT", "IIFL", "TEST", sent exactly so.
QStringList SmsAccountTypes();

// The message as the server receives it: trimmed, then " (SENT TIME <time>)".
QString SmsSentText(const QString& message, const QString& timeText);

QString SendSmsUrl(const QString& serverBaseUrl, const QString& productKey, const QString& accountType,
                   const QString& sentText);

// The Send button of the Send SMS window: the checks in order, then the request and its answer.
class SmsFlow {
public:
    enum class Outcome { Sent, EmptyMessage, EmptySender, NoAccount, TooLong };

    // `serverTime` gives the server clock's time of day.
    SmsFlow(const LoginSession& session, BlockingFetch& fetch, AccountPrompts& prompts,
            std::function<QString()> serverBaseUrl, QString productKey,
            std::function<dt::OleDate()> serverTime, QString appName);

    // `accountType` is the chosen list text, empty when none is chosen.
    Outcome Send(const QString& message, const QString& senderId, const QString& accountType);

private:
    void SendSms(const QString& accountType, const QString& sentText);

    const LoginSession& session_;
    BlockingFetch& fetch_;
    AccountPrompts& prompts_;
    std::function<QString()> serverBaseUrl_;
    QString productKey_;
    std::function<dt::OleDate()> serverTime_;
    QString appName_;
};

}  // namespace zentor
