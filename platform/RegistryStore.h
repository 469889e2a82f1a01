#pragma once

// Our own stand-in for the registry: a tree of keys under a few roots, each key holding typed raw
// values (a type number and bytes, as the registry keeps them). Key and value names are compared
// without regard to letter case and keep the case they were created with. Key paths are written
// with "\" between the key names ("SOFTWARE\Zentor\Workspace Layouts"); the empty path names the
// root itself.
//
// The store belongs to one user: it is kept in one JSON file (values' bytes in Base64), loaded when
// the store is made and written whole, atomically and readable by the owner only, after every
// change. A change that cannot be written to the file is undone, so memory and file never differ.
// One mutex guards the tree: any thread may read or write.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace zentor {

enum class RegRoot { LocalMachine, CurrentUser };

inline constexpr RegRoot HKEY_LOCAL_MACHINE = RegRoot::LocalMachine;
inline constexpr RegRoot HKEY_CURRENT_USER = RegRoot::CurrentUser;

// The registry's type numbers. Any other number may be stored too; the store keeps it as it is.
enum class RegType : std::uint32_t {
    None = 0,      // REG_NONE
    Sz = 1,        // REG_SZ: text and its terminating NUL
    ExpandSz = 2,  // REG_EXPAND_SZ
    Binary = 3,    // REG_BINARY
    Dword = 4,     // REG_DWORD, 4 bytes little-endian
    MultiSz = 7,   // REG_MULTI_SZ
    Qword = 11,    // REG_QWORD, 8 bytes little-endian
};

struct RegValue {
    QString name;  // as created; empty for the key's default value
    RegType type = RegType::None;
    QByteArray data;
};

class RegistryStore {
public:
    // Loads the file at `filePath` (the program passes <data root>/registry.json). A missing file
    // gives an empty store. A file that cannot be read or is not a store is never overwritten: it
    // is renamed aside ("registry.json.bad", or ".bad.1" to ".bad.9" when that name is taken) and
    // the store starts empty; when it cannot be renamed, the store keeps it and refuses every
    // change. loadProblem() then says what happened, for the program's error log.
    explicit RegistryStore(QString filePath);

    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    const QString& filePath() const { return filePath_; }
    // Empty when the file loaded or was missing.
    QString loadProblem() const;

    // True when the key exists (it can be opened). The empty path is the root, which always exists.
    bool keyExists(RegRoot root, const QString& path) const;

    // Creates the key and every missing key above it, or opens it when it exists. False when the
    // path is malformed (an empty name between "\"s) or the change cannot be saved.
    bool createKey(RegRoot root, const QString& path);

    // Deletes one key that has no subkeys. False when it is missing, has subkeys, is a root or the
    // change cannot be saved; the store is then unchanged.
    bool deleteKey(RegRoot root, const QString& path);

    // The names of the key's subkeys, in alphabetical order ignoring letter case; nothing when the
    // key does not exist.
    std::optional<QStringList> subKeys(RegRoot root, const QString& path) const;

    // The key's values in the order they were first written; nothing when the key does not exist.
    std::optional<QList<RegValue>> values(RegRoot root, const QString& path) const;

    // One value by name; nothing when the key or the value is missing.
    std::optional<RegValue> value(RegRoot root, const QString& path, const QString& name) const;

    // Writes a value into an existing key. A value of the same name is replaced in its place and
    // keeps its name's case. False when the key is missing or the change cannot be saved.
    bool setValue(RegRoot root, const QString& path, const QString& name, RegType type,
                  const QByteArray& data);

    // False when the key or the value is missing or the change cannot be saved.
    bool deleteValue(RegRoot root, const QString& path, const QString& name);

private:
    struct Tree;

    // Applies `change` to a copy of the tree, saves the copy and only then makes it the store's.
    template <typename Change>
    bool commit(Change&& change);

    void load();
    bool save(const Tree& tree) const;

    QString filePath_;
    mutable std::mutex mutex_;
    std::unique_ptr<Tree> tree_;
    QString loadProblem_;
    bool readOnly_ = false;
};

}  // namespace zentor
