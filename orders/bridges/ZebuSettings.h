#pragma once

// Where the Zebu bridge finds the broker: section [ZEBU] of "settings\Brokers.ini", "API Host" (no
// default: every call fails with a clear error until it is set) and "API Path" ("/NorenWClientTP/").

#include <QString>

namespace zentor {

class DataRoot;

struct ZebuSettings {
    QString ApiBase;  // host + path, ending with "/"; empty while the host is not set

    static ZebuSettings Load(const DataRoot& root);
};

}  // namespace zentor
