#pragma once

// The broker bridges' own settings file, "settings\Brokers.ini": one section per broker ("ZEBU",
// "FLATTRADE", "BNRATHI", ...) with its hosts, paths and application values. A missing file or key
// reads as the default, and a host without a default stays empty, so every call of that broker fails
// with a clear error until the host is set.

#include <QString>

namespace zentor {
class DataRoot;
}

namespace zentor::BrokersIni {

QString FilePath(const DataRoot& root);

QString Read(const DataRoot& root, const QString& section, const QString& key, const QString& defaultText);

// The host (trimmed, without a trailing "/") followed by the path; empty while the host is empty.
QString Address(const DataRoot& root, const QString& section, const QString& hostKey, const QString& pathKey,
                const QString& defaultPath);

}  // namespace zentor::BrokersIni
