#pragma once

// Where the Flattrade bridge finds the broker, section [FLATTRADE] of "settings\Brokers.ini": the
// web-login page's host ("Login Host"), the token service ("Token Host" + "Token Path",
// "/trade/apitoken") and the trading API ("API Host" + "API Path", "/PiConnectAPI/"). No host has a
// default: a call to a host that is not set fails with a clear error.

#include <QString>

namespace zentor {

class DataRoot;

struct FlattradeSettings {
    QString LoginBase;     // the web-login page's base address
    QString TokenAddress;  // the token exchange
    QString ApiBase;       // the trading API, ending with "/"

    static FlattradeSettings Load(const DataRoot& root);
};

}  // namespace zentor
