/*
 * Gathers the three Flattrade addresses from the settings file in one pass, each joined from its
 * own host and path keys by BrokersIni::Address.
 */
#include "orders/bridges/FlattradeSettings.h"

#include "orders/bridges/BrokersIni.h"

namespace zentor {

FlattradeSettings FlattradeSettings::Load(const DataRoot& root) {
    const QString section = QStringLiteral("FLATTRADE");
    FlattradeSettings settings;
    settings.LoginBase = BrokersIni::Address(root, section, QStringLiteral("Login Host"),
                                             QStringLiteral("Login Path"), QString());
    // With the host set and no path key, the default path is appended; without a host the address
    // is empty, which JDataBridge::post answers with NoAddress.
    settings.TokenAddress =
        BrokersIni::Address(root, section, QStringLiteral("Token Host"), QStringLiteral("Token Path"),
                            QStringLiteral("/trade/apitoken"));
    settings.ApiBase = BrokersIni::Address(root, section, QStringLiteral("API Host"),
                                           QStringLiteral("API Path"), QStringLiteral("/PiConnectAPI/"));
    return settings;
}

}  // namespace zentor
