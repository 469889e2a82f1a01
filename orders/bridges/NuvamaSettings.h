#pragma once

// Where the Nuvama bridge sends its requests, from "settings\Brokers.ini" section [NUVAMA]:
//   "Login Host"  the broker's login page host ("https://host", no trailing "/")
//   "API Host"    the broker's API host
//   "AppIdKey"    the program's application token the broker checks on every request
// All three default to empty: no broker address or token is built into the program, and a missing
// one makes every call fail with a clear error instead of going to a guessed address. Read afresh
// for each call, so a file edited by hand takes effect at once.

#include <QString>

namespace zentor {

class DataRoot;

struct NuvamaSettings {
    QString WebHost;
    QString ApiHost;
    QString AppIdKey;  // never logged

    static NuvamaSettings Load(const DataRoot& root);

    // Empty when the host can be called; else why not ("API Host" is not set, not https, ...).
    // Only https goes out; plain http is accepted for the loopback host alone (the simulator).
    static QString HostFault(const QString& host, const QString& keyName);
};

namespace nuvama {
inline constexpr char kBrokerName[] = "NUVAMA";
inline constexpr char kSection[] = "NUVAMA";
inline constexpr char kWebHostKey[] = "Login Host";
inline constexpr char kApiHostKey[] = "API Host";
inline constexpr char kAppIdKeyKey[] = "AppIdKey";
}  // namespace nuvama

}  // namespace zentor
