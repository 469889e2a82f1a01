#include "base/ClsRegistry.h"

#include <QtEndian>
#include <algorithm>

namespace zentor {

namespace {

// The listing form the callers count on: the names, then one trailing element.
QStringList withTrailingElement(QStringList names) {
    names.append(QString());
    return names;
}

}  // namespace

void ClsRegistry::WriteRegValue(RegRoot root, const QString& keyPath, const QString& valueName,
                                const QVariant& value) {
    RegType type = RegType::None;
    QByteArray data;
    switch (value.typeId()) {
        case QMetaType::Short:
        case QMetaType::Int: {
            type = RegType::Dword;
            data.resize(4);
            qToLittleEndian<qint32>(value.toInt(), data.data());
            break;
        }
        case QMetaType::QString:
            type = RegType::Sz;
            data = value.toString().toUtf8();
            data.append('\0');
            break;
        case QMetaType::Bool:
            type = RegType::Binary;
            data = QByteArray(1, value.toBool() ? '\xFF' : '\0');
            break;
        default:
            return;  // floating point, dates, lists, ...: not written
    }
    if (!store_.createKey(root, keyPath)) return;
    store_.setValue(root, keyPath, valueName, type, data);
}

QVariant ClsRegistry::GetRegValue(RegRoot root, const QString& keyPath, const QString& valueName) const {
    if (valueName.isEmpty()) return {};
    const auto values = store_.values(root, keyPath);
    if (!values) return {};
    for (const RegValue& v : *values) {
        if (v.name.compare(valueName, Qt::CaseInsensitive) != 0) continue;
        switch (v.type) {
            case RegType::Sz: {
                // The terminating NUL is dropped; data written without one loses nothing.
                QByteArray text = v.data;
                if (text.endsWith('\0')) text.chop(1);
                return QString::fromUtf8(text);
            }
            case RegType::Dword: {
                char bytes[4] = {0, 0, 0, 0};
                std::copy_n(v.data.constData(), std::min<qsizetype>(4, v.data.size()), bytes);
                return QVariant::fromValue<qint32>(qFromLittleEndian<qint32>(bytes));
            }
            case RegType::Binary:
                return QVariant(!v.data.isEmpty() && v.data.at(0) != '\0');
            default:
                break;  // another type does not match; the search goes on
        }
    }
    return {};
}

bool ClsRegistry::KeyExists(RegRoot root, const QString& keyPath) const {
    return !keyPath.isEmpty() && store_.keyExists(root, keyPath);
}

std::optional<QStringList> ClsRegistry::EnumKeys(RegRoot root, const QString& keyPath) const {
    if (keyPath.isEmpty()) return std::nullopt;
    const auto names = store_.subKeys(root, keyPath);
    return names ? withTrailingElement(*names) : QStringList();
}

std::optional<QStringList> ClsRegistry::EnumValues(RegRoot root, const QString& keyPath) const {
    if (keyPath.isEmpty()) return std::nullopt;
    const auto values = store_.values(root, keyPath);
    if (!values) return QStringList();
    QStringList names;
    for (const RegValue& v : *values) names.append(v.name);
    return withTrailingElement(names);
}

void ClsRegistry::DeleteKey(RegRoot root, const QString& keyPath) {
    // Down the first subkey until a key without subkeys, delete it, back up to its parent; the
    // walk ends once the start key itself is gone. A key that cannot be deleted ends the walk too,
    // or the walk would go down to it again and again.
    QString current = keyPath;
    for (;;) {
        const auto subKeys = EnumKeys(root, current);
        if (!subKeys) return;
        if (subKeys->size() > 1) {
            current += u'\\' + subKeys->first();
            continue;
        }
        if (!store_.deleteKey(root, current)) return;
        current.truncate(std::max<qsizetype>(0, current.lastIndexOf(u'\\')));
        if (current.size() < keyPath.size()) return;
    }
}

void ClsRegistry::DeleteValue(RegRoot root, const QString& keyPath, const QString& valueName) {
    store_.deleteValue(root, keyPath, valueName);
}

}  // namespace zentor
