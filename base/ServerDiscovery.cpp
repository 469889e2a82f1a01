/*
 * Builds the list of candidate servers from defaults and settings, then asks them in order until
 * one answers with a date. The search shares its VendorServer by reference, so the address it
 * settles on is seen by whoever else holds that object.
 */
#include "base/ServerDiscovery.h"

#include "platform/DataRoot.h"
#include "platform/DateTime.h"
#include "platform/IniFile.h"

#include <exception>

namespace zentor {

VendorServer::Candidates VendorServer::defaultCandidates() {
    // Deployment values of our own: a documentation address and a reserved domain that never
    // resolve, so an unconfigured installation reaches no one.
    return {QStringLiteral("http://203.0.113.10"), QStringLiteral("https://zentor-vendor.invalid"),
            QStringLiteral("https://www.zentor-vendor.invalid"),
            QStringLiteral("http://www.zentor-vendor.invalid"),
            QStringLiteral("http://zentor-vendor.invalid")};
}

VendorServer VendorServer::fromSettings(const DataRoot& root) {
    const IniFile others(root.path(QStringLiteral("settings/Others.ini")));
    Candidates candidates = defaultCandidates();
    for (int i = 0; i < kCandidateCount; ++i) {
        const QString key = QStringLiteral("Candidate") + QString::number(i + 1);
        // Trailing slashes are cut because kDatePath begins with one; "host/" would otherwise give
        // "host//api/GetDate.asp".
        QString value = others.readString("SERVER", key, candidates[i]).trimmed();
        while (value.endsWith(u'/')) value.chop(1);
        // A value that is blank or only slashes leaves the default in place.
        if (!value.isEmpty()) candidates[i] = value;
    }
    return VendorServer(candidates);
}

bool ServerDiscovery::IsServerDate(const QString& answer) { return dt::parseServerDate(answer).has_value(); }

bool ServerDiscovery::DiscoverServer() {
    if (appHalted_) return false;
    try {
        for (const QString& candidate : server_.candidates()) {
            // Set before the request and not put back, so an exception leaves the candidate being
            // tried here.
            server_.ServerBaseUrl = candidate;
            const QString answer =
                fetch_.GetDownloadURL(candidate + QLatin1String(kDatePath), QString::fromLatin1(kFetchKey));
            if (IsServerDate(answer)) {
                // This runs inside the try, so a callback that throws also makes the search return
                // false.
                setServerClock_(answer);
                return true;
            }
        }
    } catch (const std::exception&) {
        // An error anywhere in the search ends it without a server.
        return false;
    }
    return false;
}

}  // namespace zentor
