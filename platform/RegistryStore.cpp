/*
 * Keeps a registry-like tree of keys and values in memory and mirrors it in a JSON file. Loading
 * builds a separate tree and takes it over only when the whole file proves well formed. Readers
 * lock the mutex, walk the path from a root and return copies. Writers hand a function to commit,
 * which runs it on a copy of the tree, saves that copy and then swaps it in, so a failure at any
 * step leaves the current tree as it was. Lookups rest on case-folded names, and subkeys must stay
 * sorted by them for the binary search.
 */
#include "platform/RegistryStore.h"

#include "platform/FileIo.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <algorithm>
#include <array>
#include <vector>

namespace zentor {

namespace {

struct Value {
    QString name;
    // Must be fold(name) at all times: lookups compare this field and never `name`, so setting one
    // without the other makes the entry unreachable under its own name.
    QString folded;
    RegType type = RegType::None;
    QByteArray data;
};

struct Key {
    QString name;
    QString folded;
    std::vector<Key> children;  // sorted by `folded`: the listing order
    std::vector<Value> values;  // creation order
};

constexpr int kFormat = 1;
constexpr std::size_t kRootCount = 2;

// The index order here, in rootIndex and in Tree::roots has to agree: 0 is the machine root and 1
// the user root. The texts are also the member names in the file, so changing one would make load
// pass over the saved root.
const char* rootName(std::size_t index) { return index == 0 ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER"; }

std::size_t rootIndex(RegRoot root) { return root == RegRoot::LocalMachine ? 0 : 1; }

QString fold(QStringView name) { return name.toString().toCaseFolded(); }

// The key names of a path; nothing when a name is empty (two "\" in a row, or one at either end).
std::optional<QList<QStringView>> splitPath(const QString& path) {
    QList<QStringView> parts;
    // The empty path names the root and gives an empty list. Without this return, split would
    // yield one empty part and the root would count as malformed. "A\\B" with two separators in a
    // row has an empty middle part and is refused.
    if (path.isEmpty()) return parts;
    for (QStringView part : QStringView(path).split(u'\\')) {
        if (part.isEmpty()) return std::nullopt;
        parts.append(part);
    }
    return parts;
}

// Gives the place of `folded` among the sorted keys, or the place where it has to be inserted. The
// result may be the end or a different key, so callers must compare `folded` before using it. It
// is a template so that const and changeable lists both work.
template <typename Keys>
auto lowerBound(Keys& keys, const QString& folded) {
    return std::lower_bound(keys.begin(), keys.end(), folded,
                            [](const Key& k, const QString& f) { return k.folded < f; });
}

template <typename K>
K* findChild(K& key, QStringView name) {
    const QString folded = fold(name);
    auto it = lowerBound(key.children, folded);
    return it != key.children.end() && it->folded == folded ? &*it : nullptr;
}

template <typename K>
K* findKey(K& root, const QString& path) {
    const auto parts = splitPath(path);
    if (!parts) return nullptr;
    K* key = &root;
    for (QStringView part : *parts) {
        key = findChild(*key, part);
        if (!key) return nullptr;
    }
    return key;
}

std::vector<Value>::const_iterator findValue(const Key& key, QStringView name) {
    const QString folded = fold(name);
    return std::find_if(key.values.begin(), key.values.end(),
                        [&](const Value& v) { return v.folded == folded; });
}

RegValue toRegValue(const Value& v) { return RegValue{v.name, v.type, v.data}; }

// ---- file form ----
// {"format": 1, "HKEY_LOCAL_MACHINE": <key>, "HKEY_CURRENT_USER": <key>}
// <key> = {"name": text, "values": [{"name", "type", "data" (Base64)}...], "keys": [<key>...]}

QJsonObject keyToJson(const Key& key) {
    QJsonArray values;
    for (const Value& v : key.values) {
        // The type goes through qint64 because a type number may reach 4294967295, beyond a 32-bit
        // int. The bytes are Base64 because JSON text cannot hold arbitrary bytes: the DWORD 1,
        // stored as 01 00 00 00, becomes "AQAAAA==".
        values.append(QJsonObject{{QStringLiteral("name"), v.name},
                                  {QStringLiteral("type"), static_cast<qint64>(v.type)},
                                  {QStringLiteral("data"), QString::fromLatin1(v.data.toBase64())}});
    }
    QJsonArray children;
    for (const Key& child : key.children) children.append(keyToJson(child));
    return QJsonObject{{QStringLiteral("name"), key.name},
                       {QStringLiteral("values"), values},
                       {QStringLiteral("keys"), children}};
}

// False when anything in the object is not as keyToJson writes it.
bool keyFromJson(const QJsonObject& object, bool isRoot, Key* key) {
    const QJsonValue name = object.value(QStringLiteral("name"));
    if (!name.isString()) return false;
    key->name = name.toString();
    key->folded = fold(key->name);
    // A "\" inside a name would make the key unreachable, since splitPath cuts paths there. The
    // roots are exempt because load puts the fixed names in place of theirs.
    if (!isRoot && (key->name.isEmpty() || key->name.contains(u'\\'))) return false;

    const QJsonValue values = object.value(QStringLiteral("values"));
    if (!values.isArray()) return false;
    for (const QJsonValue& item : values.toArray()) {
        if (!item.isObject()) return false;
        const QJsonObject v = item.toObject();
        const QJsonValue vName = v.value(QStringLiteral("name"));
        const QJsonValue vType = v.value(QStringLiteral("type"));
        const QJsonValue vData = v.value(QStringLiteral("data"));
        if (!vName.isString() || !vType.isDouble() || !vData.isString()) return false;
        const double type = vType.toDouble();
        // JSON numbers are doubles, so the range is tested before the cast and fractions are
        // refused: 4 passes, while 4.5 becomes 4 in the cast and no longer matches.
        if (type < 0 || type > 4294967295.0 || type != static_cast<double>(static_cast<qint64>(type)))
            return false;
        const auto decoded = QByteArray::fromBase64Encoding(vData.toString().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) return false;
        Value value{vName.toString(), fold(vName.toString()), static_cast<RegType>(static_cast<qint64>(type)),
                    *decoded};
        if (findValue(*key, value.name) != key->values.end()) return false;  // names must be unique
        key->values.push_back(std::move(value));
    }

    const QJsonValue children = object.value(QStringLiteral("keys"));
    if (!children.isArray()) return false;
    for (const QJsonValue& item : children.toArray()) {
        if (!item.isObject()) return false;
        Key child;
        if (!keyFromJson(item.toObject(), false, &child)) return false;
        // The file's order is not relied on: each child is inserted at its sorted place. Two names
        // that differ only in letter case fold to the same text and make the file invalid, as a
        // lookup could reach just one of them.
        auto it = lowerBound(key->children, child.folded);
        if (it != key->children.end() && it->folded == child.folded) return false;
        key->children.insert(it, std::move(child));
    }
    return true;
}

}  // namespace

struct RegistryStore::Tree {
    std::array<Key, kRootCount> roots;

    Tree() {
        for (std::size_t i = 0; i < kRootCount; ++i) {
            roots[i].name = QString::fromLatin1(rootName(i));
            roots[i].folded = fold(roots[i].name);
        }
    }
    Key& root(RegRoot r) { return roots[rootIndex(r)]; }
    const Key& root(RegRoot r) const { return roots[rootIndex(r)]; }
};

RegistryStore::RegistryStore(QString filePath)
    : filePath_(std::move(filePath)), tree_(std::make_unique<Tree>()) {
    load();
}

RegistryStore::~RegistryStore() = default;

QString RegistryStore::loadProblem() const {
    std::lock_guard lock(mutex_);
    return loadProblem_;
}

void RegistryStore::load() {
    const QFileInfo info(filePath_);
    // exists() follows links, so a link whose target is gone counts as missing there. The second
    // test sends it on to the failure path, where it is moved aside instead of being taken for an
    // empty store.
    if (!info.exists() && !info.isSymLink()) return;

    QString problem;
    QFile file(filePath_);
    if (!file.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("cannot be read");
    } else {
        const QByteArray content = file.readAll();
        const bool readOk = file.error() == QFileDevice::NoError;
        file.close();
        QJsonParseError parseError{};
        const QJsonDocument doc = QJsonDocument::fromJson(content, &parseError);
        // Filled apart from tree_, so a file that turns out bad halfway leaves nothing of itself
        // in the store.
        Tree tree;
        bool ok = readOk && parseError.error == QJsonParseError::NoError && doc.isObject();
        const QJsonObject top = ok ? doc.object() : QJsonObject();
        ok = ok && top.value(QStringLiteral("format")).toInt(-1) == kFormat;
        for (std::size_t i = 0; ok && i < kRootCount; ++i) {
            const QJsonValue r = top.value(QString::fromLatin1(rootName(i)));
            // A root absent from the file stays empty and is no error; a root that is present but
            // malformed rejects the whole file.
            if (r.isUndefined()) continue;
            Key root;
            ok = r.isObject() && keyFromJson(r.toObject(), true, &root);
            if (ok) {
                root.name = tree.roots[i].name;
                root.folded = tree.roots[i].folded;
                tree.roots[i] = std::move(root);
            }
        }
        if (ok) {
            *tree_ = std::move(tree);
            return;
        }
        problem = readOk ? QStringLiteral("is not a registry store") : QStringLiteral("cannot be read");
    }

    // Keep the damaged file for whoever can mend it; never write over it.
    for (int n = 0; n < 10; ++n) {
        const QString aside =
            filePath_ + QStringLiteral(".bad") + (n == 0 ? QString() : u'.' + QString::number(n));
        if (QFileInfo::exists(aside) || QFileInfo(aside).isSymLink()) continue;
        // Only a taken name leads to the next number. A rename that fails ends the loop, and the
        // store then becomes read-only.
        if (QFile::rename(filePath_, aside)) {
            loadProblem_ = filePath_ + QStringLiteral(" ") + problem + QStringLiteral("; it was moved to ") +
                           aside + QStringLiteral(" and the registry starts empty");
            return;
        }
        break;
    }
    readOnly_ = true;
    loadProblem_ =
        filePath_ + QStringLiteral(" ") + problem +
        QStringLiteral(" and could not be moved aside; registry changes are refused until it is mended");
}

bool RegistryStore::save(const Tree& tree) const {
    QJsonObject top{{QStringLiteral("format"), kFormat}};
    for (std::size_t i = 0; i < kRootCount; ++i)
        top.insert(QString::fromLatin1(rootName(i)), keyToJson(tree.roots[i]));
    return fileio::writeAtomically(filePath_, QJsonDocument(top).toJson(QJsonDocument::Indented),
                                   fileio::Access::OwnerOnly);
}

template <typename Change>
bool RegistryStore::commit(Change&& change) {
    // The lock is held through the copy, the change and the file write. Two writers therefore
    // cannot start from the same tree and lose one another's change, and readers wait until the
    // write is over. The mutex is not recursive, so `change` must work on the tree it is given and
    // not call the store's locking methods.
    std::lock_guard lock(mutex_);
    if (readOnly_) return false;
    Tree next = *tree_;  // values' bytes are shared, not copied
    if (!change(next)) return false;
    if (!save(next)) return false;
    *tree_ = std::move(next);
    return true;
}

bool RegistryStore::keyExists(RegRoot root, const QString& path) const {
    std::lock_guard lock(mutex_);
    return findKey(tree_->root(root), path) != nullptr;
}

bool RegistryStore::createKey(RegRoot root, const QString& path) {
    const auto parts = splitPath(path);
    if (!parts) return false;
    {
        // An existing key is answered without a file write, and so succeeds even when the store is
        // read-only. The lock has to be released before commit takes it again. Another thread may
        // create the key in between, which is harmless because the walk below inserts only the
        // names it does not find.
        std::lock_guard lock(mutex_);
        if (findKey(tree_->root(root), path)) return true;  // opened, nothing to save
    }
    return commit([&](Tree& tree) {
        Key* key = &tree.root(root);
        for (QStringView part : *parts) {
            const QString folded = fold(part);
            auto it = lowerBound(key->children, folded);
            if (it == key->children.end() || it->folded != folded) {
                Key child;
                child.name = part.toString();
                child.folded = folded;
                // insert may move the whole vector, so the iterator is taken anew from its result.
                // `key` stays valid while going down, because each later insertion changes only
                // the children of the key it points to.
                it = key->children.insert(it, std::move(child));
            }
            key = &*it;
        }
        return true;
    });
}

bool RegistryStore::deleteKey(RegRoot root, const QString& path) {
    const auto parts = splitPath(path);
    if (!parts || parts->isEmpty()) return false;
    // For "A\B" the parent is "A". For "A" lastIndexOf gives -1, and the floor of 0 turns that
    // into the empty path, the root. left(-1) would return the whole path and make the key its own
    // parent.
    const QString parentPath = path.left(std::max<qsizetype>(0, path.lastIndexOf(u'\\')));
    return commit([&](Tree& tree) {
        Key* parent = findKey(tree.root(root), parentPath);
        if (!parent) return false;
        const QString folded = fold(parts->last());
        auto it = lowerBound(parent->children, folded);
        if (it == parent->children.end() || it->folded != folded) return false;
        if (!it->children.empty()) return false;  // as the registry: only a key without subkeys goes
        parent->children.erase(it);
        return true;
    });
}

std::optional<QStringList> RegistryStore::subKeys(RegRoot root, const QString& path) const {
    std::lock_guard lock(mutex_);
    const Key* key = findKey(tree_->root(root), path);
    if (!key) return std::nullopt;
    QStringList names;
    names.reserve(static_cast<qsizetype>(key->children.size()));
    for (const Key& child : key->children) names.append(child.name);
    return names;
}

std::optional<QList<RegValue>> RegistryStore::values(RegRoot root, const QString& path) const {
    std::lock_guard lock(mutex_);
    const Key* key = findKey(tree_->root(root), path);
    if (!key) return std::nullopt;
    QList<RegValue> list;
    list.reserve(static_cast<qsizetype>(key->values.size()));
    // The list holds copies, so the caller can use it after the lock is released and later changes
    // to the store do not show in it.
    for (const Value& v : key->values) list.append(toRegValue(v));
    return list;
}

std::optional<RegValue> RegistryStore::value(RegRoot root, const QString& path, const QString& name) const {
    std::lock_guard lock(mutex_);
    const Key* key = findKey(tree_->root(root), path);
    if (!key) return std::nullopt;
    const auto it = findValue(*key, name);
    if (it == key->values.end()) return std::nullopt;
    return toRegValue(*it);
}

bool RegistryStore::setValue(RegRoot root, const QString& path, const QString& name, RegType type,
                             const QByteArray& data) {
    return commit([&](Tree& tree) {
        Key* key = findKey(tree.root(root), path);
        if (!key) return false;
        const QString folded = fold(name);
        // The search of findValue is repeated here because that one returns a const iterator,
        // through which the found value could not be changed.
        auto it = std::find_if(key->values.begin(), key->values.end(),
                               [&](const Value& v) { return v.folded == folded; });
        if (it == key->values.end()) {
            key->values.push_back(Value{name, folded, type, data});
        } else {
            it->type = type;
            it->data = data;
        }
        return true;
    });
}

bool RegistryStore::deleteValue(RegRoot root, const QString& path, const QString& name) {
    return commit([&](Tree& tree) {
        Key* key = findKey(tree.root(root), path);
        if (!key) return false;
        const auto it = findValue(*key, name);
        if (it == key->values.end()) return false;
        key->values.erase(it);
        return true;
    });
}

}  // namespace zentor
