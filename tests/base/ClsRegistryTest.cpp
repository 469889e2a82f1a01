/*
 * Tests the typed registry access on top of a RegistryStore that keeps its data in a JSON file in
 * a temporary folder. ClsRegistry turns program values into typed bytes and back, lists keys and
 * values, and deletes whole trees. The tests write through it and look at the raw bytes in the
 * store, or plant raw bytes in the store and read them through it, so both directions are checked
 * on their own.
 */
#include "base/ClsRegistry.h"

#include <gtest/gtest.h>
#include <QDate>
#include <QDir>
#include <QTemporaryDir>

using namespace zentor;

namespace {

const QString kRegistryLayouts = QStringLiteral("SOFTWARE\\Zentor\\Workspace Layouts");

class ClsRegistryTest : public ::testing::Test {
protected:
    // The order of these three members matters: the store needs the folder's path, and the
    // registry needs the store. They are destroyed in reverse.
    QTemporaryDir dir;
    RegistryStore store{dir.path() + "/registry.json"};
    ClsRegistry reg{store};

    QByteArray stored(const QString& key, const QString& name, RegType expectedType) {
        const auto v = store.value(HKEY_LOCAL_MACHINE, key, name);
        // A marker that equals none of the expected byte strings, so a missing value fails the
        // caller's comparison instead of passing as empty data.
        if (!v) return "<missing>";
        EXPECT_EQ(v->type, expectedType) << name.toStdString();
        return v->data;
    }
};

}  // namespace

TEST_F(ClsRegistryTest, WritesTypedValuesAndReadsThemBack) {
    const QString key = kRegistryLayouts + "\\Default";
    reg.WriteRegValue(HKEY_LOCAL_MACHINE, key, "Count", 5);
    reg.WriteRegValue(HKEY_LOCAL_MACHINE, key, "Small", QVariant::fromValue<qint16>(-2));
    reg.WriteRegValue(HKEY_LOCAL_MACHINE, key, "Caption", QString("abc"));
    reg.WriteRegValue(HKEY_LOCAL_MACHINE, key, "Shown", true);
    reg.WriteRegValue(HKEY_LOCAL_MACHINE, key, "Hidden", false);
    reg.WriteRegValue(HKEY_LOCAL_MACHINE, key, "Name", QString("Défaut"));

    // Numbers take four bytes, lowest first, so 5 is 05 00 00 00. The 16-bit -2 is sign-extended
    // before it is stored and gives FE FF FF FF, not FE FF 00 00.
    EXPECT_EQ(stored(key, "Count", RegType::Dword), QByteArray("\x05\0\0\0", 4));
    EXPECT_EQ(stored(key, "Small", RegType::Dword), QByteArray("\xFE\xFF\xFF\xFF", 4));
    // Text is stored with its closing NUL: three letters make four bytes.
    EXPECT_EQ(stored(key, "Caption", RegType::Sz), QByteArray("abc\0", 4));
    EXPECT_EQ(stored(key, "Shown", RegType::Binary), QByteArray("\xFF", 1));
    // The length has to be given; from the literal alone QByteArray would stop at the NUL and be
    // empty.
    EXPECT_EQ(stored(key, "Hidden", RegType::Binary), QByteArray("\0", 1));

    struct Read {
        const char* name;
        QVariant expected;
    };
    const Read reads[] = {
        {"Count", 5},
        {"COUNT", 5},
        {"small", -2},
        {"Caption", QString("abc")},
        {"Shown", true},
        {"hidden", false},
        {"Name", QString("Défaut")},
    };
    for (const Read& r : reads) {
        SCOPED_TRACE(r.name);
        const QVariant got = reg.GetRegValue(HKEY_LOCAL_MACHINE, key, r.name);
        // Checked apart from the value because QVariant converts between number types when it
        // compares. The 16-bit -2 comes back as an int, since the store knows only the four-byte
        // form.
        EXPECT_EQ(got.typeId(), r.expected.typeId());
        EXPECT_EQ(got, r.expected);
    }

    // Writing again replaces the value, in whatever type the new one has.
    reg.WriteRegValue(HKEY_LOCAL_MACHINE, key, "count", QString("five"));
    EXPECT_EQ(reg.GetRegValue(HKEY_LOCAL_MACHINE, key, "Count"), QVariant(QString("five")));
    // Six names were written in all. "count" took the place of "Count" although its case and type
    // differ, so no seventh appears.
    EXPECT_EQ(store.values(HKEY_LOCAL_MACHINE, key)->size(), 6);
}

TEST_F(ClsRegistryTest, OtherProgramTypesAreNotWritten) {
    const QVariant others[] = {QVariant(1.5),
                               QVariant(QDate(2024, 1, 2)),
                               QVariant(QStringList{"a"}),
                               QVariant::fromValue<qint64>(7),
                               QVariant(QByteArray("x")),
                               QVariant()};
    for (const QVariant& v : others) reg.WriteRegValue(HKEY_LOCAL_MACHINE, "K", "v", v);
    const auto values = store.values(HKEY_LOCAL_MACHINE, "K");
    // Either outcome is accepted: the key was never made, or it was made and holds nothing.
    EXPECT_TRUE(!values || values->isEmpty());
}

TEST_F(ClsRegistryTest, ReadsGiveEmptyForWhatTheyCannotRead) {
    ASSERT_TRUE(store.createKey(HKEY_LOCAL_MACHINE, "K"));
    const QByteArray qword("\x01\0\0\0\0\0\0\0", 8);
    store.setValue(HKEY_LOCAL_MACHINE, "K", "Expand", RegType::ExpandSz, QByteArray("%HOME%\0", 7));
    store.setValue(HKEY_LOCAL_MACHINE, "K", "Multi", RegType::MultiSz, QByteArray("a\0\0", 3));
    store.setValue(HKEY_LOCAL_MACHINE, "K", "Big", RegType::Qword, qword);
    store.setValue(HKEY_LOCAL_MACHINE, "K", "Nothing", RegType::None, "");
    reg.WriteRegValue(HKEY_LOCAL_MACHINE, "K", "", QString("default"));
    EXPECT_EQ(stored("K", "", RegType::Sz), QByteArray("default\0", 8));  // written, but never read

    // The first four have types that GetRegValue does not convert, the empty name is refused
    // although a value is stored under it, and the last was never written. An invalid QVariant is
    // the answer to them all.
    for (const char* name : {"Expand", "Multi", "Big", "Nothing", "", "Missing"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(reg.GetRegValue(HKEY_LOCAL_MACHINE, "K", name).isValid());
    }
    EXPECT_FALSE(reg.GetRegValue(HKEY_LOCAL_MACHINE, "Missing", "Expand").isValid());
    EXPECT_FALSE(reg.GetRegValue(HKEY_CURRENT_USER, "K", "Expand").isValid());

    // Text stored without its NUL loses no character; an empty binary value reads as false.
    store.setValue(HKEY_LOCAL_MACHINE, "K", "Bare", RegType::Sz, "xyz");
    store.setValue(HKEY_LOCAL_MACHINE, "K", "NoBytes", RegType::Binary, "");
    EXPECT_EQ(reg.GetRegValue(HKEY_LOCAL_MACHINE, "K", "Bare"), QVariant(QString("xyz")));
    EXPECT_EQ(reg.GetRegValue(HKEY_LOCAL_MACHINE, "K", "NoBytes"), QVariant(false));
}

// Lists carry one empty string at the end, so a caller has to leave out the last element. That
// makes three answers distinct: {""} for an existing key with nothing in it, an empty list for a
// missing key, and nullopt for an empty path.
TEST_F(ClsRegistryTest, ListingsEndWithOneTrailingElement) {
    reg.WriteRegValue(HKEY_LOCAL_MACHINE, kRegistryLayouts + "\\B", "Second", 2);
    reg.WriteRegValue(HKEY_LOCAL_MACHINE, kRegistryLayouts + "\\B", "First", 1);
    reg.WriteRegValue(HKEY_LOCAL_MACHINE, kRegistryLayouts + "\\a", "x", 1);

    // Keys are sorted without regard to case: "a" comes before "B" although it was written later
    // and sorts after it by character code.
    EXPECT_EQ(reg.EnumKeys(HKEY_LOCAL_MACHINE, kRegistryLayouts), (QStringList{"a", "B", ""}));
    EXPECT_EQ(reg.EnumKeys(HKEY_LOCAL_MACHINE, kRegistryLayouts + "\\B"), QStringList{""});
    EXPECT_EQ(reg.EnumKeys(HKEY_LOCAL_MACHINE, kRegistryLayouts + "\\Missing"), QStringList{});
    EXPECT_EQ(reg.EnumKeys(HKEY_LOCAL_MACHINE, ""), std::nullopt);

    // Values are not sorted but keep the order in which they were written.
    EXPECT_EQ(reg.EnumValues(HKEY_LOCAL_MACHINE, kRegistryLayouts + "\\b"), (QStringList{"Second", "First", ""}));
    EXPECT_EQ(reg.EnumValues(HKEY_LOCAL_MACHINE, kRegistryLayouts), QStringList{""});
    EXPECT_EQ(reg.EnumValues(HKEY_LOCAL_MACHINE, kRegistryLayouts + "\\Missing"), QStringList{});
    EXPECT_EQ(reg.EnumValues(HKEY_LOCAL_MACHINE, ""), std::nullopt);

    EXPECT_TRUE(reg.KeyExists(HKEY_LOCAL_MACHINE, kRegistryLayouts + "\\A"));
    EXPECT_FALSE(reg.KeyExists(HKEY_LOCAL_MACHINE, kRegistryLayouts + "\\C"));
    EXPECT_FALSE(reg.KeyExists(HKEY_LOCAL_MACHINE, ""));
}

TEST_F(ClsRegistryTest, DeleteKeyRemovesTheWholeTreeAndLeavesTheParent) {
    const QString top = kRegistryLayouts + "\\Default";
    for (const char* sub : {"\\P1\\C1", "\\P1\\C2", "\\P2", "\\P2\\C3\\D1"})
        reg.WriteRegValue(HKEY_LOCAL_MACHINE, top + sub, "v", 1);
    reg.WriteRegValue(HKEY_LOCAL_MACHINE, top, "v", 1);
    reg.WriteRegValue(HKEY_LOCAL_MACHINE, kRegistryLayouts + "\\Default2\\Keep", "v", 1);  // shares the prefix

    reg.DeleteKey(HKEY_LOCAL_MACHINE, top);
    EXPECT_FALSE(reg.KeyExists(HKEY_LOCAL_MACHINE, top));
    // "Default" is also how "Default2" begins, so the deletion may take only the key itself and
    // paths that go on with a backslash.
    EXPECT_EQ(reg.EnumKeys(HKEY_LOCAL_MACHINE, kRegistryLayouts), (QStringList{"Default2", ""}));
    EXPECT_TRUE(reg.KeyExists(HKEY_LOCAL_MACHINE, kRegistryLayouts + "\\Default2\\Keep"));

    // A missing key, an empty path: nothing changes.
    reg.DeleteKey(HKEY_LOCAL_MACHINE, kRegistryLayouts + "\\Missing");
    // An empty path must not be taken for the root of the hive, or everything under it would go.
    reg.DeleteKey(HKEY_LOCAL_MACHINE, "");
    reg.DeleteKey(HKEY_CURRENT_USER, kRegistryLayouts);
    EXPECT_TRUE(reg.KeyExists(HKEY_LOCAL_MACHINE, kRegistryLayouts + "\\Default2\\Keep"));

    // A key without any "\" in its path goes too.
    reg.WriteRegValue(HKEY_CURRENT_USER, "Solo\\Child", "v", 1);
    reg.DeleteKey(HKEY_CURRENT_USER, "Solo");
    // The store lists the top of the hive for an empty path and adds no trailing element, so an
    // empty list means that Solo and its child are both gone.
    EXPECT_EQ(store.subKeys(HKEY_CURRENT_USER, ""), QStringList{});
}

TEST_F(ClsRegistryTest, DeleteKeyEndsWhenAKeyCannotBeDeleted) {
    QTemporaryDir tmp;
    // A folder inside the temporary one, so that it can be removed in mid-test while QTemporaryDir
    // keeps its own folder to clean up.
    const QString folder = tmp.path() + "/gone";
    ASSERT_TRUE(QDir().mkpath(folder));
    RegistryStore failing(folder + "/registry.json");
    ClsRegistry r(failing);
    // Must come before the folder is removed, while saving still works. Later a failed save leaves
    // the keys in place, so a loop that deletes until no subkey is left would never end.
    r.WriteRegValue(HKEY_LOCAL_MACHINE, "Top\\Mid\\Leaf", "v", 1);
    ASSERT_TRUE(QDir(folder).removeRecursively());  // from now on nothing can be saved

    r.DeleteKey(HKEY_LOCAL_MACHINE, "Top");  // must return, not walk down to Leaf forever
    EXPECT_TRUE(r.KeyExists(HKEY_LOCAL_MACHINE, "Top\\Mid\\Leaf"));
}

TEST_F(ClsRegistryTest, DeleteValueRemovesOneValue) {
    reg.WriteRegValue(HKEY_LOCAL_MACHINE, "K", "a", 1);
    reg.WriteRegValue(HKEY_LOCAL_MACHINE, "K", "b", 2);
    // "A" removes "a", since value names ignore case. The two calls after it name a missing value
    // and a missing key; they change nothing, and "b" stays in K.
    reg.DeleteValue(HKEY_LOCAL_MACHINE, "K", "A");
    reg.DeleteValue(HKEY_LOCAL_MACHINE, "K", "missing");
    reg.DeleteValue(HKEY_LOCAL_MACHINE, "Missing", "b");
    EXPECT_EQ(reg.EnumValues(HKEY_LOCAL_MACHINE, "K"), (QStringList{"b", ""}));
}
