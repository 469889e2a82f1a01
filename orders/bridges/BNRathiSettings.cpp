/*
 * Builds the broker's base address from its settings section at each Load, without caching, and
 * supplies a default only for the path.
 */
#include "orders/bridges/BNRathiSettings.h"

#include "orders/bridges/BrokersIni.h"

namespace zentor {

BNRathiSettings BNRathiSettings::Load(const DataRoot& root) {
    BNRathiSettings settings;
    settings.ApiBase = BrokersIni::Address(root, QStringLiteral("BNRATHI"), QStringLiteral("API Host"),
                                           QStringLiteral("API Path"), QStringLiteral("/NorenWClientTP/"));
    return settings;
}

}  // namespace zentor
