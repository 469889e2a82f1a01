/*
 * Turns command text into a verb with its argument, flag text into a boolean and typed addresses
 * into addresses with a scheme; the functions share no state.
 */
#include "webview/HostCommands.h"

#include "platform/Basic.h"

namespace zentor::webview {

HostCommand ParseHostCommand(const QString& command) {
    HostCommand result;
    const qsizetype hash = command.indexOf(QLatin1Char('#'));
    if (hash < 0) return result;
    const QStringView verb = QStringView(command).left(hash);
    // For "Open#a#b" the verb is "Open" and the argument "a#b"; an unknown verb keeps its argument
    // but stays None.
    result.argument = command.mid(hash + 1);
    if (verb == QLatin1String("Open")) {
        result.verb = HostVerb::Open;
    } else if (verb == QLatin1String("openURL")) {
        result.verb = HostVerb::OpenUrl;
    } else if (verb == QLatin1String("Workstation")) {
        result.verb = HostVerb::Workstation;
    }
    return result;
}

std::optional<bool> ReadBooleanText(const QString& text) {
    const QString word = text.trimmed();
    if (word.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
    if (word.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
    if (const std::optional<double> number = basic::strictNumber(word)) return *number != 0.0;
    return std::nullopt;
}

QString NavigationAddress(const QString& address) {
    if (address.left(4).toLower() == QLatin1String("http")) return address;
    return QStringLiteral("http://") + address;
}

}  // namespace zentor::webview
