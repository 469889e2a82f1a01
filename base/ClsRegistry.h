#pragma once

// Typed access to the program's registry (RegistryStore): write a value (making its key), read a
// value by name, test a key, list a key's subkeys and values, delete a value or a key with
// everything under it. No failure is raised or reported: failed writes and deletes leave the
// registry as it was, reads give an empty QVariant, listings give no names.
//
// Values map to registry types so:
//   16- or 32-bit signed integer -> REG_DWORD, 4 bytes little-endian; read back as a 32-bit int
//   QString -> REG_SZ, the text's UTF-8 bytes and one NUL; read back without the NUL
//   bool    -> REG_BINARY, 1 byte 0xFF / 0x00; read back from the first byte (0 is false)
//   any other type is not written; values of other registry types are not read.

#include "platform/RegistryStore.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace zentor {

class ClsRegistry {
public:
    explicit ClsRegistry(RegistryStore& store) : store_(store) {}

    // Creates the key path with every missing key above it and writes the value; an empty value
    // name writes the key's default value.
    void WriteRegValue(RegRoot root, const QString& keyPath, const QString& valueName, const QVariant& value);

    // Empty (an invalid QVariant) when the key is missing, the name is empty, no value of that name
    // (in any letter case) exists, or its type is not one of the three read.
    QVariant GetRegValue(RegRoot root, const QString& keyPath, const QString& valueName) const;

    // False for an empty path.
    bool KeyExists(RegRoot root, const QString& keyPath) const;

    // The listings: nothing for an empty path; for a key that opens, its names followed by one
    // trailing empty element that is not a name (n names give n + 1 elements); for a key that
    // does not open, no elements. Subkeys in alphabetical order ignoring case, values in the order
    // they were first written.
    std::optional<QStringList> EnumKeys(RegRoot root, const QString& keyPath) const;
    std::optional<QStringList> EnumValues(RegRoot root, const QString& keyPath) const;

    // Deletes the key and everything under it, deepest keys first; its parent stays.
    void DeleteKey(RegRoot root, const QString& keyPath);

    // A missing key or value changes nothing.
    void DeleteValue(RegRoot root, const QString& keyPath, const QString& valueName);

private:
    RegistryStore& store_;
};

}  // namespace zentor
