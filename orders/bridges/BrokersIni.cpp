/*
 * Joins a host and a path, read as separate keys of one settings file under the data root, into
 * the address a broker bridge posts to or opens.
 */
#include "orders/bridges/BrokersIni.h"

#include "platform/DataRoot.h"
#include "settings_store/MdlINIReader.h"

namespace zentor::BrokersIni {

QString FilePath(const DataRoot& root) { return root.path(QStringLiteral("\\settings\\Brokers.ini")); }

QString Read(const DataRoot& root, const QString& section, const QString& key, const QString& defaultText) {
    return MdlINIReader::ReadIniString(section, key, FilePath(root), defaultText);
}

QString Address(const DataRoot& root, const QString& section, const QString& hostKey, const QString& pathKey,
                const QString& defaultPath) {
    QString host = Read(root, section, hostKey, QString()).trimmed();
    while (host.endsWith(QLatin1Char('/'))) host.chop(1);
    // Tested before the path is read, so a default path can't become an address by itself: an
    // empty host with "/trade/apitoken" gives an empty text.
    if (host.isEmpty()) return {};
    return host + Read(root, section, pathKey, defaultPath).trimmed();
}

}  // namespace zentor::BrokersIni
