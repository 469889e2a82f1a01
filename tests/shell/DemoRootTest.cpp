#include "tests/support/TempRoot.h"
#include "tools/runhome/DemoRoot.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTime>

namespace zentor {
namespace {

// The demo root's robot settings are the same file the program keeps the trader's broker keys in:
// written owner-only, as the program itself writes it, also where the demo writes it first (an
// existing file readable by all is made owner-only too).
TEST(DemoRootFiles, TheRobotSettingsAreReadableByTheirOwnerOnly) {
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "over a file readable by all" : "a new file");
        test::TempRoot root;
        const QString robotic = root.path(QStringLiteral("settings/Robotic.ini"));
        if (existing) {
            test::TempRoot::writeAll(robotic, "[INTEGRATION]\r\nAPI Key=secret\r\n");
            ASSERT_TRUE(QFile::setPermissions(robotic, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                           QFile::ReadOther));
        }
        ASSERT_TRUE(DemoRoot::WriteMarketHours(root.root(), QTime(9, 15), QTime(15, 30)));
        ASSERT_TRUE(QFile::exists(robotic));
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        EXPECT_EQ(QFile::permissions(robotic) & others, QFile::Permissions{});
        EXPECT_TRUE(QFile::permissions(robotic) & QFile::ReadOwner);
    }
}

}  // namespace
}  // namespace zentor
