/*
 * Checks a store that keeps registry-like keys and typed values in one JSON file. Keys form a tree
 * under separate roots, and names match ignoring case. Changes are saved as they are made, so
 * tests open a second store on the same path to see what reached the disk. The later tests cover
 * failure: a damaged file is moved aside, a store that cannot do so refuses changes, and a change
 * that cannot be saved is taken back in memory.
 */
#include "platform/RegistryStore.h"

#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <thread>
#include <vector>

using namespace zentor;

namespace {

using zentor::test::TempRoot;

QByteArray readAll(const QString& path) { return TempRoot::readAll(path); }
void writeAll(const QString& path, const QByteArray& content) { TempRoot::writeAll(path, content); }

// The file does not exist when a test starts. dir has to stay declared before file, whose initial
// value uses its path.
class RegistryStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file = dir.path() + "/registry.json";
};

const QString kLayouts = QStringLiteral("SOFTWARE\\Zentor\\Workspace Layouts");

}  // namespace

TEST_F(RegistryStoreTest, KeysAreATreeWithNamesMatchedIgnoringCase) {
    RegistryStore store(file);
    // An absent file is a normal first start, not a load problem.
    EXPECT_TRUE(store.loadProblem().isEmpty());
    EXPECT_TRUE(store.keyExists(HKEY_LOCAL_MACHINE, ""));  // the root itself
    EXPECT_FALSE(store.keyExists(HKEY_LOCAL_MACHINE, "SOFTWARE"));

    // Creating a deep key creates the missing keys above it too, as the next check shows for
    // SOFTWARE.
    ASSERT_TRUE(store.createKey(HKEY_LOCAL_MACHINE, kLayouts + "\\Default"));
    EXPECT_TRUE(store.keyExists(HKEY_LOCAL_MACHINE, "SOFTWARE"));
    EXPECT_TRUE(store.keyExists(HKEY_LOCAL_MACHINE, "software\\ZENTOR\\workspace layouts\\default"));
    EXPECT_FALSE(store.keyExists(HKEY_CURRENT_USER, "SOFTWARE"));  // roots are separate trees

    // Opening an existing key in another case neither duplicates it nor renames it.
    ASSERT_TRUE(store.createKey(HKEY_LOCAL_MACHINE, "software\\zentor\\WORKSPACE LAYOUTS\\b"));
    ASSERT_TRUE(store.createKey(HKEY_LOCAL_MACHINE, kLayouts + "\\alpha"));
    ASSERT_TRUE(store.createKey(HKEY_LOCAL_MACHINE, kLayouts + "\\Charlie"));
    EXPECT_EQ(store.subKeys(HKEY_LOCAL_MACHINE, "SOFTWARE"), QStringList{"Zentor"});
    // Subkeys come sorted ignoring case, not in the order of creation (Default, b, alpha,
    // Charlie). A plain comparison of character codes would put Charlie and Default before alpha.
    EXPECT_EQ(store.subKeys(HKEY_LOCAL_MACHINE, kLayouts), (QStringList{"alpha", "b", "Charlie", "Default"}));
    EXPECT_EQ(store.subKeys(HKEY_LOCAL_MACHINE, kLayouts + "\\Default"), QStringList{});
    // A key without subkeys gives an empty list, a key that does not exist gives no list; callers
    // can tell the two apart.
    EXPECT_EQ(store.subKeys(HKEY_LOCAL_MACHINE, "SOFTWARE\\Other"), std::nullopt);

    // A name between two "\" may not be empty.
    for (const char* bad : {"\\SOFTWARE", "SOFTWARE\\", "SOFTWARE\\\\Zentor"}) {
        // The three paths have an empty name at the start, at the end and in the middle.
        SCOPED_TRACE(bad);
        EXPECT_FALSE(store.createKey(HKEY_LOCAL_MACHINE, bad));
        EXPECT_FALSE(store.keyExists(HKEY_LOCAL_MACHINE, bad));
        EXPECT_EQ(store.subKeys(HKEY_LOCAL_MACHINE, bad), std::nullopt);
    }
    // SOFTWARE is still the sole key under the root, so the refused paths left nothing behind.
    EXPECT_EQ(store.subKeys(HKEY_LOCAL_MACHINE, ""), QStringList{"SOFTWARE"});
}

TEST_F(RegistryStoreTest, ValuesKeepTypeBytesOrderAndFirstSpelling) {
    RegistryStore store(file);
    // setValue does not create the key it writes to; createKey has to come first.
    EXPECT_FALSE(store.setValue(HKEY_CURRENT_USER, "Missing", "x", RegType::Sz, "a\0"));
    ASSERT_TRUE(store.createKey(HKEY_CURRENT_USER, "K"));

    // Lengths are given with these literals because the data holds zero bytes, which would
    // otherwise cut it short.
    const QByteArray qword("\x01\0\0\0\0\0\0\0", 8);
    ASSERT_TRUE(store.setValue(HKEY_CURRENT_USER, "K", "Width", RegType::Dword, QByteArray("\x05\0\0\0", 4)));
    ASSERT_TRUE(store.setValue(HKEY_CURRENT_USER, "K", "Caption", RegType::Sz, QByteArray("abc\0", 4)));
    // The empty string is a valid value name and is stored like any other.
    ASSERT_TRUE(store.setValue(HKEY_CURRENT_USER, "K", "", RegType::Binary, QByteArray("\xFF", 1)));
    ASSERT_TRUE(store.setValue(HKEY_CURRENT_USER, "K", "Big", RegType::Qword, qword));
    // A type number outside the named ones has to be kept as it is, not refused or changed.
    ASSERT_TRUE(store.setValue(HKEY_CURRENT_USER, "K", "Odd", static_cast<RegType>(0x12345678), "z"));
    // Replacing in another case keeps the value's place and its first spelling.
    ASSERT_TRUE(store.setValue(HKEY_CURRENT_USER, "k", "WIDTH", RegType::Sz, QByteArray("7\0", 2)));

    const auto values = store.values(HKEY_CURRENT_USER, "K");
    ASSERT_TRUE(values.has_value());
    ASSERT_EQ(values->size(), 5);
    // Five names were stored in six calls. The last call matched "Width" through "WIDTH", so entry
    // 0 has the new type and data but the old name. Unlike subkeys, values stay in the order they
    // were added.
    EXPECT_EQ((*values)[0].name, "Width");
    EXPECT_EQ((*values)[0].type, RegType::Sz);
    EXPECT_EQ((*values)[0].data, QByteArray("7\0", 2));
    EXPECT_EQ((*values)[1].name, "Caption");
    EXPECT_EQ((*values)[2].name, "");
    EXPECT_EQ((*values)[3].data, qword);
    EXPECT_EQ((*values)[4].type, static_cast<RegType>(0x12345678));

    const auto caption = store.value(HKEY_CURRENT_USER, "K", "CAPTION");
    ASSERT_TRUE(caption.has_value());
    // The closing zero belongs to the data: "abc" takes 4 bytes, and the store neither strips nor
    // adds one.
    EXPECT_EQ(caption->data.size(), 4);
    EXPECT_EQ(store.value(HKEY_CURRENT_USER, "K", "Nope"), std::nullopt);
    EXPECT_EQ(store.value(HKEY_CURRENT_USER, "Missing", "Caption"), std::nullopt);

    EXPECT_TRUE(store.deleteValue(HKEY_CURRENT_USER, "K", "caption"));
    // The value went with the first call, so deleting it again reports failure.
    EXPECT_FALSE(store.deleteValue(HKEY_CURRENT_USER, "K", "caption"));
    EXPECT_FALSE(store.deleteValue(HKEY_CURRENT_USER, "Missing", "x"));
    EXPECT_EQ(store.values(HKEY_CURRENT_USER, "K")->size(), 4);
    EXPECT_EQ(store.values(HKEY_CURRENT_USER, "Missing"), std::nullopt);
}

TEST_F(RegistryStoreTest, OnlyAKeyWithoutSubkeysCanBeDeleted) {
    RegistryStore store(file);
    ASSERT_TRUE(store.createKey(HKEY_LOCAL_MACHINE, "A\\B\\C"));
    ASSERT_TRUE(store.setValue(HKEY_LOCAL_MACHINE, "A\\B\\C", "v", RegType::Binary, "\x01"));

    EXPECT_FALSE(store.deleteKey(HKEY_LOCAL_MACHINE, "A\\B"));  // has a subkey
    EXPECT_FALSE(store.deleteKey(HKEY_LOCAL_MACHINE, ""));      // a root never goes
    EXPECT_FALSE(store.deleteKey(HKEY_LOCAL_MACHINE, "A\\X"));
    EXPECT_FALSE(store.deleteKey(HKEY_CURRENT_USER, "A"));
    EXPECT_TRUE(store.keyExists(HKEY_LOCAL_MACHINE, "A\\B\\C"));

    // A tree has to be taken down from its leaves: B can go once C is gone. A itself stays and
    // then has an empty list of subkeys.
    EXPECT_TRUE(store.deleteKey(HKEY_LOCAL_MACHINE, "a\\b\\c"));  // values go with it
    EXPECT_FALSE(store.keyExists(HKEY_LOCAL_MACHINE, "A\\B\\C"));
    EXPECT_TRUE(store.deleteKey(HKEY_LOCAL_MACHINE, "A\\B"));
    EXPECT_EQ(store.subKeys(HKEY_LOCAL_MACHINE, "A"), QStringList{});
}

TEST_F(RegistryStoreTest, EveryChangeIsSavedPrivatelyAndLoadsBack) {
    // A zero at the start and end and a byte above 7F would show data being cut or treated as text
    // on its way through the file.
    const QByteArray binary("\x00\xFF\x10\x00", 4);
    {
        // The inner block ends this store before the file is examined and loaded again.
        RegistryStore store(file);
        ASSERT_TRUE(store.createKey(HKEY_LOCAL_MACHINE, kLayouts + "\\Default"));
        ASSERT_TRUE(store.createKey(HKEY_CURRENT_USER, "Settings"));
        ASSERT_TRUE(
            store.setValue(HKEY_LOCAL_MACHINE, kLayouts + "\\Default", "State", RegType::Binary, binary));
        // é takes two bytes in UTF-8, so the six letters make 7 bytes and the closing zero the
        // eighth.
        ASSERT_TRUE(store.setValue(HKEY_LOCAL_MACHINE, kLayouts + "\\Default", "Name", RegType::Sz,
                                   QByteArray("Défaut\0", 8)));
        ASSERT_TRUE(
            store.setValue(HKEY_CURRENT_USER, "Settings", "", RegType::MultiSz, QByteArray("a\0b\0\0", 5)));
    }
    EXPECT_EQ(QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                          QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions{});
    EXPECT_FALSE(QJsonDocument::fromJson(readAll(file)).isNull());

    // This store has nothing but the file to go by, so what it returns was really saved.
    RegistryStore again(file);
    EXPECT_TRUE(again.loadProblem().isEmpty());
    EXPECT_EQ(again.subKeys(HKEY_LOCAL_MACHINE, kLayouts), QStringList{"Default"});
    const auto values = again.values(HKEY_LOCAL_MACHINE, kLayouts + "\\default");
    ASSERT_TRUE(values.has_value());
    ASSERT_EQ(values->size(), 2);
    EXPECT_EQ((*values)[0].name, "State");
    EXPECT_EQ((*values)[0].data, binary);
    EXPECT_EQ((*values)[1].type, RegType::Sz);
    EXPECT_EQ((*values)[1].data, QByteArray("Défaut\0", 8));
    const auto multi = again.value(HKEY_CURRENT_USER, "Settings", "");
    ASSERT_TRUE(multi.has_value());
    EXPECT_EQ(multi->type, RegType::MultiSz);
    EXPECT_EQ(multi->data, QByteArray("a\0b\0\0", 5));
}

TEST_F(RegistryStoreTest, ADamagedFileIsMovedAsideNeverOverwritten) {
    struct Case {
        const char* name;
        QByteArray content;
    };
    // The rows fail at different stages: some are not JSON at all, one has another format number,
    // and others are valid JSON with content the store refuses. "A" and "a" clash because names
    // match ignoring case, and a backslash in a name would read as two levels of a path.
    const Case cases[] = {
        {"not json", "{\"format\": 1, \"HKEY_LOCAL"},
        {"empty", ""},
        {"other format", R"({"format": 2})"},
        {"bad base64",
         R"({"format":1,"HKEY_CURRENT_USER":{"name":"","keys":[],"values":[{"name":"a","type":1,"data":"!!"}]}})"},
        {"names twice", R"({"format":1,"HKEY_CURRENT_USER":{"name":"","values":[],"keys":[
                            {"name":"A","values":[],"keys":[]},{"name":"a","values":[],"keys":[]}]}})"},
        {"key name with backslash", R"({"format":1,"HKEY_CURRENT_USER":{"name":"","values":[],"keys":[
                            {"name":"A\\B","values":[],"keys":[]}]}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir tmp;
        const QString path = tmp.path() + "/registry.json";
        writeAll(path, c.content);
        {
            RegistryStore store(path);
            EXPECT_FALSE(store.loadProblem().isEmpty());
            // Nothing of a damaged file is taken over, not even its readable parts; the store
            // starts empty.
            EXPECT_EQ(store.subKeys(HKEY_CURRENT_USER, ""), QStringList{});
            // With the old file out of the way, changes are accepted and a new file is written at
            // the same path.
            EXPECT_TRUE(store.createKey(HKEY_CURRENT_USER, "New"));
        }
        EXPECT_EQ(readAll(path + ".bad"), c.content);
        EXPECT_TRUE(RegistryStore(path).keyExists(HKEY_CURRENT_USER, "New"));
    }

    // A second damaged file does not replace the first one set aside.
    writeAll(file + ".bad", "first");
    writeAll(file, "second");
    RegistryStore store(file);
    EXPECT_EQ(readAll(file + ".bad"), "first");
    // With ".bad" taken, the next free name gets a number, so both damaged files remain for
    // inspection.
    EXPECT_EQ(readAll(file + ".bad.1"), "second");
}

TEST_F(RegistryStoreTest, AnUnreadableFileIsMovedAside) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("registry.json"));  // a folder where the file should be
    RegistryStore store(file);
    EXPECT_TRUE(store.loadProblem().contains("cannot be read"));
    // The folder itself is moved, which frees the path so that the change below can be saved.
    EXPECT_TRUE(QFileInfo(file + ".bad").isDir());
    EXPECT_TRUE(store.createKey(HKEY_LOCAL_MACHINE, "A"));
}

TEST_F(RegistryStoreTest, ADamagedFileThatCannotBeMovedAsideMakesTheStoreRefuseChanges) {
    writeAll(file, "garbage");
    writeAll(file + ".bad", "");
    // Together with ".bad" this takes ten names, ".bad.1" to ".bad.9" included, and leaves the
    // store none to move the file to.
    for (int n = 1; n < 10; ++n) writeAll(file + ".bad." + QString::number(n), "");
    RegistryStore store(file);
    EXPECT_TRUE(store.loadProblem().contains("refused"));
    EXPECT_FALSE(store.createKey(HKEY_LOCAL_MACHINE, "A"));
    // The refused change must not show in memory either, and the damaged file keeps its content.
    EXPECT_FALSE(store.keyExists(HKEY_LOCAL_MACHINE, "A"));
    EXPECT_EQ(readAll(file), "garbage");
}

TEST_F(RegistryStoreTest, AChangeThatCannotBeSavedIsUndone) {
    QTemporaryDir tmp;
    const QString sub = tmp.path() + "/gone";
    ASSERT_TRUE(QDir().mkpath(sub));
    RegistryStore store(sub + "/registry.json");
    ASSERT_TRUE(store.createKey(HKEY_LOCAL_MACHINE, "A"));
    ASSERT_TRUE(store.setValue(HKEY_LOCAL_MACHINE, "A", "v", RegType::Binary, "\x01"));
    // With its folder gone the store can no longer write its file, though it still holds the key
    // and value in memory.
    ASSERT_TRUE(QDir(sub).removeRecursively());

    EXPECT_FALSE(store.createKey(HKEY_LOCAL_MACHINE, "A\\B"));
    EXPECT_FALSE(store.keyExists(HKEY_LOCAL_MACHINE, "A\\B"));
    EXPECT_FALSE(store.setValue(HKEY_LOCAL_MACHINE, "A", "v", RegType::Binary, "\x02"));
    // The old byte is back: a failed save must not leave the store showing data that a restart
    // would lose.
    EXPECT_EQ(store.value(HKEY_LOCAL_MACHINE, "A", "v")->data, "\x01");
    EXPECT_FALSE(store.deleteValue(HKEY_LOCAL_MACHINE, "A", "v"));
    EXPECT_FALSE(store.deleteKey(HKEY_LOCAL_MACHINE, "A"));
    EXPECT_TRUE(store.value(HKEY_LOCAL_MACHINE, "A", "v").has_value());
    // The key exists under the spelling "A", so there is nothing to save and the missing folder
    // does not matter.
    EXPECT_TRUE(store.createKey(HKEY_LOCAL_MACHINE, "a"));  // opening changes nothing, saves nothing
}

TEST_F(RegistryStoreTest, WritersAndReadersOnSeveralThreads) {
    RegistryStore store(file);
    ASSERT_TRUE(store.createKey(HKEY_CURRENT_USER, "Layouts"));
    constexpr int kThreads = 4;
    constexpr int kWrites = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value, since the loop changes it while the threads run. Each thread
        // writes to a key of its own but shares the store, its file and the parent key with the
        // others.
        threads.emplace_back([&store, t] {
            const QString key = "Layouts\\L" + QString::number(t);
            for (int i = 0; i < kWrites; ++i) {
                store.createKey(HKEY_CURRENT_USER, key);
                store.setValue(HKEY_CURRENT_USER, key, "N" + QString::number(i), RegType::Dword,
                               QByteArray(4, static_cast<char>(i)));
                (void)store.subKeys(HKEY_CURRENT_USER, "Layouts");
                (void)store.values(HKEY_CURRENT_USER, key);
            }
        });
    }
    // All writers have to finish before the file is loaded again, or the counts below could be
    // taken too early.
    for (auto& th : threads) th.join();

    RegistryStore reloaded(file);
    const auto keys = reloaded.subKeys(HKEY_CURRENT_USER, "Layouts");
    ASSERT_TRUE(keys.has_value());
    EXPECT_EQ(keys->size(), kThreads);
    for (const QString& key : *keys)
        EXPECT_EQ(reloaded.values(HKEY_CURRENT_USER, "Layouts\\" + key)->size(), kWrites);
}
