/*
 * Checks how the system information tool is located from two registry entries and how a single
 * text value is read. Each test keeps its registry in a JSON file below its own temporary root, so
 * entries written by one test do not reach another.
 */
#include "base/ClsRegistry.h"
#include "base/MdlSystemInfo.h"
#include "platform/RegistryStore.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

using namespace zentor;

TEST(MdlSystemInfo, FindsTheToolByItsPathThenByItsFolder) {
    test::TempRoot root;
    RegistryStore store(root.path("registry.json"));
    ClsRegistry reg(store);
    EXPECT_FALSE(MdlSystemInfo::FindSystemInformationTool(reg));

    // The folder entry counts only when the tool is really there.
    reg.WriteRegValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Shared Tools Location", "MSINFO",
                      root.path("Data"));
    EXPECT_FALSE(MdlSystemInfo::FindSystemInformationTool(reg));
    // The folder value names only the place; the search adds MSINFO32.EXE and needs that file to
    // exist.
    test::TempRoot::writeAll(root.path("Data/MSINFO32.EXE"), "x");
    EXPECT_EQ(MdlSystemInfo::FindSystemInformationTool(reg), root.path("Data/MSINFO32.EXE"));

    // Both entries are usable now, so this shows that PATH comes first. The test does not create
    // that file: the value is returned as it stands.
    reg.WriteRegValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH",
                      QString("/usr/bin/sysinfo"));
    EXPECT_EQ(MdlSystemInfo::FindSystemInformationTool(reg), QStringLiteral("/usr/bin/sysinfo"));
}

TEST(MdlSystemInfo, GetRegStringReadsOnlyTexts) {
    test::TempRoot root;
    RegistryStore store(root.path("registry.json"));
    ClsRegistry reg(store);
    reg.WriteRegValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\X", "n", 5);
    reg.WriteRegValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\X", "t", QString("abc"));
    QString out = "stale";
    // A number is not turned into text: the call fails and also empties out, so the old value
    // cannot be taken for an answer.
    EXPECT_FALSE(MdlSystemInfo::GetRegString(reg, HKEY_LOCAL_MACHINE, "SOFTWARE\\X", "n", out));
    EXPECT_EQ(out, QString());
    EXPECT_TRUE(MdlSystemInfo::GetRegString(reg, HKEY_LOCAL_MACHINE, "SOFTWARE\\X", "T", out));
    EXPECT_EQ(out, QStringLiteral("abc"));
    EXPECT_FALSE(MdlSystemInfo::GetRegString(reg, HKEY_LOCAL_MACHINE, "SOFTWARE\\None", "t", out));
}
