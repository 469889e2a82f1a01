/*
 * Checks a typed SMS, adds the sending time, and asks the server to send it. Send turns away
 * missing input first, then builds the final text once, measures it and hands that same text to
 * SendSms, which fetches the address and shows a message for the answer. The flow keeps references
 * to the session, the fetcher and the prompts, so these must outlive it. The base address and the
 * server time are callbacks, asked afresh at each use.
 */
#include "account/SmsRequest.h"

#include "account/AccountPrompts.h"
#include "account/LoginSession.h"
#include "account/PasswordRequests.h"
#include "base/BlockingFetch.h"
#include "settings_store/MdlINIReader.h"

namespace zentor {

QString SmsProductKey(const QString& othersIniPath) {
    return MdlINIReader::ReadIniString(QStringLiteral("SMS"), QStringLiteral("ProductKey"), othersIniPath,
                                       QStringLiteral("5917"));
}

QStringList SmsAccountTypes() {
    return {QStringLiteral("DEMO"), QStringLiteral("PREMIAM"), QStringLiteral("CLIENT"),
            QStringLiteral("IIFL"), QStringLiteral("TEST")};
}

// " Hi " with the time "10:15" gives "Hi (SENT TIME 10:15)". The suffix takes 13 characters plus
// the time text, so an 11-character time leaves 136 of the 160 for the message.
QString SmsSentText(const QString& message, const QString& timeText) {
    return message.trimmed() + QStringLiteral(" (SENT TIME ") + timeText + QStringLiteral(")");
}

// Encoding happens here, after the length check, so the longer percent-encoded form does not count
// towards the limit.
QString SendSmsUrl(const QString& serverBaseUrl, const QString& productKey, const QString& accountType,
                   const QString& sentText) {
    return serverBaseUrl + QStringLiteral("/api/at_SendSms.asp?Pkey=") + QueryValue(productKey) +
           QStringLiteral("&Acctype=") + QueryValue(accountType) + QStringLiteral("&Message=") +
           QueryValue(sentText);
}

SmsFlow::SmsFlow(const LoginSession& session, BlockingFetch& fetch, AccountPrompts& prompts,
                 std::function<QString()> serverBaseUrl, QString productKey,
                 std::function<dt::OleDate()> serverTime, QString appName)
    : session_(session),
      fetch_(fetch),
      prompts_(prompts),
      serverBaseUrl_(std::move(serverBaseUrl)),
      productKey_(std::move(productKey)),
      serverTime_(std::move(serverTime)),
      appName_(std::move(appName)) {}

// The checks run before the clock is asked and before anything is fetched. The returned Outcome
// names the first one that failed.
SmsFlow::Outcome SmsFlow::Send(const QString& message, const QString& senderId, const QString& accountType) {
    if (message.trimmed().isEmpty()) {
        prompts_.MsgBox(QStringLiteral("Please Enter Message. "), MsgIcon::Exclamation, appName_);
        return Outcome::EmptyMessage;
    }
    if (senderId.trimmed().isEmpty()) {
        prompts_.MsgBox(QStringLiteral("Please Enter Sender ID. "), MsgIcon::Exclamation, appName_);
        return Outcome::EmptySender;
    }
    // Tested without trimming, since this is a chosen list entry and not typed text.
    if (accountType.isEmpty()) {
        prompts_.MsgBox(QStringLiteral("Please select account. "), MsgIcon::Exclamation, appName_);
        return Outcome::NoAccount;
    }
    // The limit holds for what the server receives, sending-time suffix included.
    const QString sentText = SmsSentText(message, dt::formatTime12(serverTime_()));
    // A text of exactly 160 passes and 161 is refused. QString counts UTF-16 units, so a character
    // outside the basic plane, such as most emoji, counts as two.
    if (sentText.size() > kSmsMaxLength) {
        prompts_.MsgBox(QStringLiteral("Sorry!! Maximum length of a message is 160 characters only"),
                        MsgIcon::None, {});
        return Outcome::TooLong;
    }
    // The measured text is passed on instead of being rebuilt; a second reading of the clock could
    // give another time and another length.
    SendSms(accountType, sentText);
    return Outcome::Sent;
}

// Compares the answer itself and does not use ReadAccountAnswer, because "NO" is a further answer
// here that function would report as no connection. Matching is exact, and whatever is left, the
// empty text included, ends in the connection message.
void SmsFlow::SendSms(const QString& accountType, const QString& sentText) {
    const QString answer = fetch_.GetDownloadURL(
        SendSmsUrl(serverBaseUrl_(), productKey_, accountType, sentText), QStringLiteral("Send SMS..."));
    const QString support = QStringLiteral("\nFor support: ") + session_.SupportText;
    if (answer == QStringLiteral("Success"))
        prompts_.MsgBox(QStringLiteral(" The SMS send successfully."), MsgIcon::Information, {});
    else if (answer == QStringLiteral("Not Success"))
        prompts_.MsgBox(QStringLiteral("Not Success") + support, MsgIcon::Critical, appName_);
    else if (answer == QStringLiteral("NO"))
        prompts_.MsgBox(QStringLiteral("Not Success, Group is empty.") + support, MsgIcon::Critical,
                        appName_);
    else
        prompts_.MsgBox(QStringLiteral("This application was unable to connect to the server."),
                        MsgIcon::Critical, appName_);
}

}  // namespace zentor
