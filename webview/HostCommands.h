#pragma once

// How the web-view host reads an execute command: the verb is everything before the first "#",
// compared exactly (letter case counts, nothing trimmed), the argument everything after it, further
// "#" included. A command without "#" names no verb and does nothing.

#include <QString>
#include <optional>

namespace zentor::webview {

enum class HostVerb { None, Open, OpenUrl, Workstation };

struct HostCommand {
    HostVerb verb = HostVerb::None;
    QString argument;
};

HostCommand ParseHostCommand(const QString& command);

// "True" or "False" in any letter case, or a number (zero false, any other true); nothing for any
// other text, which leaves the flag it would set unchanged.
std::optional<bool> ReadBooleanText(const QString& text);

// The scheme rule of a navigation: an address whose first four characters are not "http" in any
// letter case gets "http://" in front (an empty one too).
QString NavigationAddress(const QString& address);

}  // namespace zentor::webview
