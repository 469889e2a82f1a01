/*
 * Checks how the data folder is chosen, how written paths map into it and how file names are
 * cleaned. The command line wins over the environment value, and an empty environment value leads
 * to the per-user default.
 */
#include "platform/DataRoot.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>

using zentor::DataRoot;

TEST(DataRoot, ResolveOrder) {
    EXPECT_EQ(DataRoot::resolve({"prog", "--home", "/tmp/a"}, "/tmp/env"), QStringLiteral("/tmp/a"));
    EXPECT_EQ(DataRoot::resolve({"prog", "--home=/tmp/b"}, "/tmp/env"), QStringLiteral("/tmp/b"));
    EXPECT_EQ(DataRoot::resolve({"prog"}, "/tmp/env"), QStringLiteral("/tmp/env"));
    EXPECT_EQ(DataRoot::resolve({"prog"}, ""), DataRoot::perUserDefault());
}

// Folder names are matched ignoring case and take one fixed spelling, which matters where the file
// system tells cases apart. Parent steps are dropped, so a path cannot climb out of the root.
TEST(DataRoot, DesignPathsMapToOneFolder) {
    const DataRoot root("/tmp/zr");
    EXPECT_EQ(root.path("\\settings\\Robotic.ini"), QStringLiteral("/tmp/zr/settings/Robotic.ini"));
    EXPECT_EQ(root.path("\\Settings\\taxcfg.dat"), QStringLiteral("/tmp/zr/settings/taxcfg.dat"));
    EXPECT_EQ(root.path("logs/MessageEvent/x.txt"), QStringLiteral("/tmp/zr/Logs/MessageEvent/x.txt"));
    EXPECT_EQ(root.path("..\\..\\etc\\passwd"), QStringLiteral("/tmp/zr/etc/passwd"));
    EXPECT_EQ(root.path(""), QStringLiteral("/tmp/zr"));
}

TEST(DataRoot, EnsureFoldersAndSafeNames) {
    QTemporaryDir tmp;
    // The home folder does not exist yet, so ensureFolders has to create the root as well.
    const DataRoot root(tmp.path() + "/home");
    ASSERT_TRUE(root.ensureFolders());
    for (const char* f : {"settings", "Logs", "Data", "Template", "Reports", "Image"})
        EXPECT_TRUE(QDir(root.root() + "/" + f).exists()) << f;

    EXPECT_EQ(DataRoot::safeFileName("NIFTY 24DEC 24000 CE"), QStringLiteral("NIFTY 24DEC 24000 CE"));
    EXPECT_EQ(DataRoot::safeFileName("M&M"), QStringLiteral("M&M"));
    // Separators become underscores; a name that is empty or just ".." is replaced whole.
    EXPECT_EQ(DataRoot::safeFileName("../x/y"), QStringLiteral(".._x_y"));
    EXPECT_EQ(DataRoot::safeFileName(".."), QStringLiteral("_"));
    EXPECT_EQ(DataRoot::safeFileName(""), QStringLiteral("_"));
}
