/*
 * Checks the functions that read and write single ini keys: values of several types go in as text
 * and come back as text or as a whole number, with a default for what is absent. A write returns
 * nonzero on success and 0 on failure. The tests work in the settings folder of a temporary root,
 * and the whole-file comparison fixes the exact format, with CRLF line ends and keys in the order
 * written.
 */
#include "settings_store/MdlINIReader.h"

#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <limits>

using namespace zentor;
using namespace zentor::MdlINIReader;

namespace {

class MdlINIReaderTest : public ::testing::Test {
protected:
    QString settings(const QString& name) const { return tmp_.path("\\settings\\" + name); }
    test::TempRoot tmp_;
};

TEST_F(MdlINIReaderTest, EveryValueKindIsStoredInItsTextForm) {
    const QString ini = settings("Charts.ini");
    // A typed variable is needed here because a plain literal would be an int and would not try
    // the 16-bit case.
    const std::int16_t shortValue = -12;
    EXPECT_NE(WriteIniValue("K", "Text", QStringLiteral("a b"), ini), 0);
    EXPECT_NE(WriteIniValue("K", "Literal", "True story", ini), 0);  // a literal is text, never a truth
    EXPECT_NE(WriteIniValue("K", "Empty", QString(), ini), 0);
    EXPECT_NE(WriteIniValue("K", "Whole", 250, ini), 0);
    EXPECT_NE(WriteIniValue("K", "Negative", -7, ini), 0);
    EXPECT_NE(WriteIniValue("K", "Short", shortValue, ini), 0);
    EXPECT_NE(WriteIniValue("K", "Half", 2.5, ini), 0);
    EXPECT_NE(WriteIniValue("K", "Round", 250.0, ini), 0);
    EXPECT_NE(WriteIniValue("K", "Small", 0.01, ini), 0);
    EXPECT_NE(WriteIniValue("K", "Yes", true, ini), 0);
    EXPECT_NE(WriteIniValue("K", "No", false, ini), 0);
    EXPECT_NE(WriteIniValue("K", "Ticked", Qt::Checked, ini), 0);
    EXPECT_NE(WriteIniValue("K", "Greyed", Qt::PartiallyChecked, ini), 0);
    EXPECT_NE(WriteIniValue("K", "Clear", Qt::Unchecked, ini), 0);
    EXPECT_EQ(test::TempRoot::readAll(ini),
              QByteArray("[K]\r\nText=a b\r\nLiteral=True story\r\nEmpty=\r\nWhole=250\r\nNegative=-7\r\n"
                         "Short=-12\r\nHalf=2.5\r\nRound=250\r\nSmall=0.01\r\nYes=True\r\nNo=False\r\n"
                         "Ticked=1\r\nGreyed=2\r\nClear=0\r\n"));

    // A truth reads back as its text, and as 0 when read as a number.
    EXPECT_EQ(ReadIniString("K", "Yes", ini, ""), "True");
    // The default of 5 is not used: the key exists and has text, but that text does not start with
    // a number.
    EXPECT_EQ(ReadIniInt("K", "Yes", ini, 5), 0);
}

TEST_F(MdlINIReaderTest, ReadIniIntTakesTheLeadingWholeNumber) {
    const QString ini = settings("Robotic.ini");
    // Outer blanks and a pair of quotes are ignored, a minus counts but a plus does not, and
    // reading stops at the first character that does not fit, so "12abc" gives 12. Values beyond
    // 32 bits stop at the nearest limit: 99999999999 becomes 2147483647. Empty text gives the
    // default, just like a missing key.
    const struct {
        const char* stored;  // nullptr: no key
        std::int32_t expected;
    } cases[] = {
        {"2.5", 2},
        {"0.5", 0},
        {"True", 0},
        {"-7", -7},
        {"12abc", 12},
        {"  42  ", 42},
        {"\"15\"", 15},
        {"+5", 0},
        {"-", 0},
        {"99999999999", std::numeric_limits<std::int32_t>::max()},
        {"-99999999999", std::numeric_limits<std::int32_t>::min()},
        {"", 77},
        {nullptr, 77},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case has a key of its own, so the last one, never written, is truly missing.
        const QString key = QString::number(++n);
        if (c.stored) {
            ASSERT_NE(WriteIniValue("R", key, QString::fromLatin1(c.stored), ini), 0);
        }
        EXPECT_EQ(ReadIniInt("R", key, ini, 77), c.expected) << (c.stored ? c.stored : "(missing)");
    }
    // Key "1" exists in Robotic.ini, so the 3 shows that the lookup stays with the file named.
    EXPECT_EQ(ReadIniInt("R", "1", settings("none.ini"), 3), 3);
}

TEST_F(MdlINIReaderTest, SecretFilesAreWrittenForTheirOwnerOnly) {
    const auto others =
        QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    const auto shared =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    for (const char* name : {"Users.ini", "robotic.INI", "Charts.ini"}) {
        const QString ini = settings(QString::fromLatin1(name));
        test::TempRoot::writeAll(ini, "[S]\r\nK=1\r\n");
        // The file starts out readable by everyone, so narrower permissions afterwards must come
        // from the write.
        ASSERT_TRUE(QFile::setPermissions(ini, shared));
        ASSERT_NE(WriteIniValue("S", "K", 2, ini), 0);
        // The answer depends on the file name without regard to case, as "robotic.INI" shows.
        const bool secret = HoldsSecrets(ini);
        EXPECT_EQ(secret, QByteArray(name) != "Charts.ini");
        // Works in both directions: the two secret files must lose all these permissions, and
        // Charts.ini must keep some of them.
        EXPECT_EQ((QFile::permissions(ini) & others) == QFileDevice::Permissions{}, secret) << name;
    }
}

TEST_F(MdlINIReaderTest, NoSettingsFolderMeansDefaultsAndFailedWrites) {
    ASSERT_TRUE(QDir(tmp_.root().settingsDir()).removeRecursively());
    const QString ini = settings("MktTimes.ini");
    EXPECT_EQ(WriteIniValue("TIME SETTING", "Nse Open", QStringLiteral("09:15:00 AM"), ini), 0);
    // The failed write must not bring the folder back.
    EXPECT_FALSE(QDir(tmp_.root().settingsDir()).exists());
    EXPECT_EQ(ReadIniString("TIME SETTING", "Nse Open", ini, "d"), "d");
}

}  // namespace
