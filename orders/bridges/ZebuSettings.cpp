/*
 * Leaves the joining of host and path to BrokersIni::Address, passing it a default for the path
 * but none for the host.
 */
#include "orders/bridges/ZebuSettings.h"

#include "orders/bridges/BrokersIni.h"

namespace zentor {

ZebuSettings ZebuSettings::Load(const DataRoot& root) {
    ZebuSettings settings;
    settings.ApiBase = BrokersIni::Address(root, QStringLiteral("ZEBU"), QStringLiteral("API Host"),
                                           QStringLiteral("API Path"), QStringLiteral("/NorenWClientTP/"));
    return settings;
}

}  // namespace zentor
