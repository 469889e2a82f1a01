#include "platform/DateTime.h"
#include "platform/IniFile.h"
#include "tests/support/PrintQString.h"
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

// The session of a demo run started at any time of day is open at that time, opens and closes on
// quarter hours within the day and lasts at least the 20 minutes zentor_runhome asks for; late in
// the day it closes at the day's last second, which the market-times file writes and the
// workstation reads back as the close.
TEST(DemoRootFiles, TheSessionOfARunIsOpenWhateverTheHourItStarts) {
    struct Case {
        QTime now;
        QTime open;
        QTime close;
    };
    const Case cases[] = {
        {QTime(0, 0), QTime(0, 0), QTime(4, 0)},
        {QTime(1, 30), QTime(0, 0), QTime(5, 30)},
        {QTime(12, 0), QTime(10, 0), QTime(16, 0)},
        {QTime(12, 7, 30), QTime(10, 0), QTime(16, 0)},
        {QTime(19, 50), QTime(17, 45), QTime(23, 45)},
        {QTime(20, 10), QTime(18, 0), QTime(23, 59, 59)},
        {QTime(23, 30), QTime(21, 30), QTime(23, 59, 59)},
        {QTime(23, 40), QTime(21, 30), QTime(23, 59, 59)},
        {QTime(23, 50), QTime(21, 45), QTime(23, 59, 59)},
        {QTime(23, 59), QTime(21, 45), QTime(23, 59, 59)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now.toString(QStringLiteral("HH:mm:ss")).toStdString());
        const DemoRoot::Session session = DemoRoot::SessionAround(c.now);
        EXPECT_EQ(session.open, c.open) << session.open.toString(QStringLiteral("HH:mm:ss")).toStdString();
        EXPECT_EQ(session.close, c.close) << session.close.toString(QStringLiteral("HH:mm:ss")).toStdString();
        EXPECT_LE(session.open, c.now);
        EXPECT_LT(c.now, session.close);
        EXPECT_GE(session.open.secsTo(session.close), 20 * 60);
    }

    test::TempRoot root;
    ASSERT_TRUE(DemoRoot::WriteMarketHours(root.root(), QTime(21, 45), QTime(23, 59, 59)));
    const IniFile market(root.path(QStringLiteral("settings/MktTimes.ini")));
    const QString close = market.readString(u"TIME SETTING", u"Nse Close", QString());
    EXPECT_EQ(close, QStringLiteral("11:59:59 PM"));
    const std::optional<dt::OleDate> read = dt::parseTime(close);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(dt::secondsOfDay(*read), 24 * 3600 - 1);
}

}  // namespace
}  // namespace zentor
