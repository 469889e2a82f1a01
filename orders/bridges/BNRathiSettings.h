#pragma once

// Where the B N Rathi bridge finds the broker: section [BNRATHI] of "settings\Brokers.ini", "API Host" (no
// default: every call fails with a clear error until it is set) and "API Path" ("/NorenWClientTP/").

#include <QString>

namespace zentor {

class DataRoot;

struct BNRathiSettings {
    QString ApiBase;  // host + path, ending with "/"; empty while the host is not set

    static BNRathiSettings Load(const DataRoot& root);
};

}  // namespace zentor
