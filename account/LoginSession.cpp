/*
 * Turns the server's login answer into session values and decides from them whether a newer
 * version is offered. ParseLoginAnswer sorts an answer by its field count and copies fields into
 * the caller's LoginSession and ProductId only when the count is right. PasswordMatches and
 * CheckVersion then read what it stored, so they mean something only after a parsed answer. The
 * objects belong to the caller, and a value that could not be read keeps its earlier content.
 */
#include "account/LoginSession.h"

#include "account/AccountPrompts.h"
#include "base/EventLog.h"
#include "marketdata/MdlServerClock.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "settings_store/MdlINIReader.h"
#include "zentor/Version.h"

#include <QStringList>
#include <algorithm>
#include <optional>
#include <vector>

namespace zentor {

namespace {

// The fields are numbered from 0, so a full answer has 30 separators and its last field is number
// 30.
constexpr int kAnswerFields = 31;

// Upper-cased texts compared without an early exit, so the time taken tells nothing about how
// much of a guess was right.
bool equalInConstantTime(const QString& a, const QString& b) {
    const QString x = a.toUpper();
    const QString y = b.toUpper();
    const qsizetype n = std::max(x.size(), y.size());
    // Unequal lengths already count as a difference, because the padding with 0 below could not
    // tell a missing character from a real U+0000.
    unsigned difference = x.size() == y.size() ? 0U : 1U;
    // The loop runs to the longer length and gathers differing bits with OR, so one mismatch stays
    // recorded whatever follows. For "AB" against "ABC" the third round compares 0 with "C".
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned cx = i < x.size() ? x.at(i).unicode() : 0U;
        const unsigned cy = i < y.size() ? y.at(i).unicode() : 0U;
        difference |= cx ^ cy;
    }
    return difference == 0;
}

// A 32-bit whole number read from the text as the answer's number fields are: the whole text a
// number, rounded half to even; a failure carries the run-time error it raises.
std::int32_t wholeNumberField(const QString& text) {
    if (const auto value = basic::strictWholeNumber(text)) return *value;
    // Text that reads as a number but gave no value above is reported as an overflow, other text
    // as a type mismatch. ParseLoginAnswer shows that error's description and number.
    if (basic::strictNumber(text)) throw BasicError::overflow();
    throw BasicError::typeMismatch();
}

}  // namespace

// Letter case is ignored, so "abc" matches "ABC". Password was trimmed when it was taken from the
// answer, while the typed text is compared as it stands, spaces included.
bool LoginSession::PasswordMatches(const QString& typed) const {
    return equalInConstantTime(typed, Password);
}

ProductId ProductId::FromSettings(const QString& othersIniPath) {
    const QString stored =
        MdlINIReader::ReadIniString(QStringLiteral("IDENTITY"), QStringLiteral("ProductId"), othersIniPath,
                                    QString::fromLatin1(kUnset))
            .trimmed();
    // A setting that is present but blank is treated like a missing one, so isUnset() holds for
    // both and the next parsed answer may supply the identifier.
    return ProductId(stored.isEmpty() ? QString::fromLatin1(kUnset) : stored);
}

QString ProductId::Masked() const {
    if (isUnset()) return QStringLiteral("XXXXX-XXXXX-XXXXX-XXXXX-XX");
    QString masked = value_;
    int shown = 0;
    // Walking from the end lets the first four letters or digits met stay readable. Separators are
    // skipped without being counted, so "AB12-CD34-EF56" becomes "XXXX-XXXX-EF56".
    for (qsizetype i = masked.size() - 1; i >= 0; --i) {
        if (!masked.at(i).isLetterOrNumber()) continue;
        if (shown < 4) {
            ++shown;
        } else {
            masked[i] = QLatin1Char('X');
        }
    }
    return masked;
}

LoginAnswerKind ParseLoginAnswer(const QString& answer, LoginSession& session, ProductId& productId,
                                 const LoginAnswerContext& context) {
    const QStringList fields = answer.split(QLatin1Char('|'));
    // Built before any field is read, so the messages below carry the support text known before
    // this answer.
    const QString support = QStringLiteral("For support: ") + session.SupportText;

    // These answers are a single field and would otherwise be reported as having too few, so they
    // are tested before the counts.
    if (fields.size() == 1 && (answer == QLatin1String("2FA") || answer == QLatin1String("IP-2FA"))) {
        context.eventLog.LogEvent(QStringLiteral("Login Failed"), 0);
        context.eventLog.LogEvent(
            QStringLiteral("Access denied. Get approval to login to the VPS/cloud server"), 0);
        context.prompts.MsgBox(
            QStringLiteral("Access denied.\nGet approval to login to the VPS/cloud server.\n") + support,
            MsgIcon::Critical, context.appName);
        return LoginAnswerKind::Refused;
    }
    if (fields.size() > kAnswerFields) {
        context.eventLog.LogEvent(
            QStringLiteral("Error and failure resolution (EFR) or New update available..."), 0);
        if (context.showUpdateWindow) context.showUpdateWindow();
        return LoginAnswerKind::TooManyFields;
    }
    // An empty answer ends here too, since splitting an empty text gives one empty field.
    if (fields.size() < kAnswerFields) {
        const QString line = QStringLiteral("Application could not read the answer of the server.");
        context.eventLog.LogEvent(line, 0);
        context.prompts.MsgBox(line + QLatin1Char('\n') + support, MsgIcon::Critical, context.appName);
        return LoginAnswerKind::TooFewFields;
    }

    // Indexing needs no check of its own from here on, because both wrong counts have returned and
    // numbers 0 to 30 exist.
    const auto field = [&fields](int number) { return fields.at(number).trimmed(); };
    const auto date = [&field](int number) { return MdlServerClock::ParseServerDate(field(number)); };
    // Each value is taken on its own: one that fails shows its error and keeps what it held, and
    // the rest of the answer is still read.
    const auto step = [&context](const auto& take) {
        // Only BasicError is caught; another exception leaves the function with the earlier fields
        // already stored. If field 15 is "abc", its error is shown, UpdateFlag keeps its old value
        // and field 16 is still read.
        try {
            take();
        } catch (const BasicError& e) {
            context.prompts.MsgBox(e.description(), MsgIcon::Critical, QString::number(e.number()));
        }
    };
    step([&] { session.AdminMessage = field(5); });
    step([&] { session.LastLoginTime = date(6); });
    step([&] { session.UserName = field(7); });
    step([&] { session.Password = field(8); });
    step([&] { session.Email = field(10); });
    step([&] { session.MobileNo = field(12); });
    step([&] { session.UpdateNote = field(13); });
    step([&] { session.LatestVersion = field(14); });
    step([&] { session.UpdateFlag = wholeNumberField(field(15)); });
    step([&] { session.UpdateDate = date(16); });
    step([&] { session.SupportText = field(17); });
    step([&] { session.DealerId = field(22); });
    step([&] { session.UserKind = field(30); });
    // Has to follow the step that stores UserKind, or the kind from an earlier answer would
    // decide. Once an identifier is set, later answers replace it only for "USR".
    if (productId.isUnset() || session.UserKind == QLatin1String("USR")) productId.set(field(23));
    return LoginAnswerKind::Parsed;
}

ProgramVersion ProgramVersion::Installed() {
    return ProgramVersion{version::kMajor, version::kMinor, version::kPatch};
}

QString InstalledVersionText(const ProgramVersion& version) {
    if (version.revision == 0) {
        // Padding applies only without a revision: 4.5.0 gives "4.05", but 4.5.1 gives "4.5.1".
        return QString::number(version.major) + QLatin1Char('.') +
               QStringLiteral("%1").arg(version.minor, 2, 10, QLatin1Char('0'));
    }
    return QStringLiteral("%1.%2.%3").arg(version.major).arg(version.minor).arg(version.revision);
}

namespace {

// Gives no value unless each part between the dots is a whole number. An empty part fails the
// conversion, so "", "4." and "4..1" are all refused, as are negative parts and a leading plus
// sign.
std::optional<std::vector<qint64>> dottedNumbers(const QString& text) {
    std::vector<qint64> numbers;
    for (const QString& part : text.trimmed().split(QLatin1Char('.'))) {
        bool ok = false;
        const qint64 n = part.toLongLong(&ok);
        if (!ok || n < 0 || part.startsWith(QLatin1Char('+'))) return std::nullopt;
        numbers.push_back(n);
    }
    return numbers;
}

}  // namespace

bool UpdateOffered(const QString& installed, const QString& latest, std::int32_t updateFlag) {
    if (updateFlag == 0) return false;
    auto mine = dottedNumbers(installed);
    auto theirs = dottedNumbers(latest);
    if (!mine || !theirs) return false;
    // Vectors compare element by element and a longer one wins a tie, so without padding {4,0,0}
    // would count as newer than {4,0}. Padded to the same length, they are equal.
    const size_t n = std::max(mine->size(), theirs->size());
    mine->resize(n, 0);
    theirs->resize(n, 0);
    return *theirs > *mine;
}

bool CheckVersion(const LoginSession& session, EventLog& eventLog, const ProgramVersion& installed) {
    // The comparison gets all three plain numbers, not the display text, which is used only for
    // the log line. That line is written whether or not an update is offered.
    const bool offered = UpdateOffered(
        QStringLiteral("%1.%2.%3").arg(installed.major).arg(installed.minor).arg(installed.revision),
        session.LatestVersion, session.UpdateFlag);
    eventLog.LogEvent(QStringLiteral("Application versions ") + InstalledVersionText(installed), 0);
    return offered;
}

}  // namespace zentor
