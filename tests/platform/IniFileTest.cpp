/*
 * Checks reading and writing of INI files against real files in a temporary folder. Tests lay down
 * exact bytes, go through IniFile, and compare either the value read back or the bytes of the
 * whole file, so that spacing, line ends and untouched lines count too. An IniFile object is bound
 * to a path, and what it writes is seen by its own later reads. A missing or unreadable file reads
 * as if it held nothing, while a write to an unreadable one must fail.
 */
#include "platform/IniFile.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using zentor::IniFile;

namespace {

// gtest builds a new fixture for each test, so each gets its own empty folder and file names can
// be reused between tests.
class IniFileTest : public ::testing::Test {
protected:
    QString file(const QString& name) const { return tmp_.path() + u'/' + name; }

    // Opened without text mode, so line ends reach the disk as given. The file closes when f goes
    // out of scope, before the test reads it. A failed ASSERT here leaves just this helper, not
    // the calling test.
    static void put(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // A file that cannot be opened gives empty bytes, so a comparison with expected content fails
    // instead of stopping the test.
    static QByteArray get(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir tmp_;
};

// A hand-edited file with the shapes the settings files take.
const QByteArray kSample =
    "; written by hand\r\n"
    "[TIME SETTING]\r\n"
    "Nse Open=09:15:00 AM\r\n"
    "  Mcx Close   =   11:55:00 PM   \r\n"
    "Empty=\r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Single='x'\r\n"
    "Half=\"open\r\n"
    "Inner=a\"b\"\r\n"
    "\r\n"
    "[ P/L SETTINGS: Day ]\r\n"
    "Day-SL Management=1\r\n"
    "[time setting]\r\n"
    "Nse Open=later section ignored\r\n";

// Names match ignoring case and outer blanks. One pair of like quotes around the whole value is
// removed and the blanks inside it stay; a quote without its partner at the other end is part of
// the value. Keys are looked up in their own section alone.
TEST_F(IniFileTest, ReadsByWin32ProfileRules) {
    put(file("a.ini"), kSample);
    const IniFile ini(file("a.ini"));
    struct Case {
        const char* section;
        const char* key;
        const char* expected;  // nullptr: nothing stored, the default is used
    } cases[] = {
        {"TIME SETTING", "Nse Open", "09:15:00 AM"},
        {"time setting", "NSE OPEN", "09:15:00 AM"},
        {"  Time Setting ", " nse open ", "09:15:00 AM"},
        {"TIME SETTING", "Mcx Close", "11:55:00 PM"},
        {"TIME SETTING", "Empty", ""},
        {"TIME SETTING", "Quoted", "  spaced  "},
        {"TIME SETTING", "Single", "x"},
        {"TIME SETTING", "Half", "\"open"},
        {"TIME SETTING", "Inner", "a\"b\""},
        {"P/L SETTINGS: Day", "day-sl management", "1"},
        {"TIME SETTING", "Day-SL Management", nullptr},
        {"TIME SETTING", "Missing", nullptr},
        {"NO SECTION", "Nse Open", nullptr},
        {"", "; written by hand", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " / " + c.key);
        const QString got = ini.readString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), "dflt");
        // The marker default tells a stored empty value from a missing key: "Empty=" must give "",
        // not "dflt".
        EXPECT_EQ(got, c.expected ? QString::fromUtf8(c.expected) : QStringLiteral("dflt"));
    }
    EXPECT_EQ(IniFile(file("none.ini")).readString("TIME SETTING", "Nse Open", "d"), "d");
    // value() returns an optional, so a caller can see that nothing is stored without choosing a
    // default.
    EXPECT_FALSE(IniFile(file("none.ini")).value("TIME SETTING", "Nse Open").has_value());
}

TEST_F(IniFileTest, ReadsAreCutAt1023CharactersDefaultsToo) {
    const QString longValue(1500, u'x');
    IniFile ini(file("long.ini"));
    ASSERT_TRUE(ini.write("S", "K", longValue));
    EXPECT_EQ(ini.readString("S", "K", ""), longValue.left(1023));
    EXPECT_EQ(ini.readString("S", "Missing", longValue), longValue.left(1023));
    EXPECT_EQ(ini.readString("S", "Missing", "short"), "short");

    // A character outside the basic plane is never split in half at the limit.
    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80");  // two UTF-16 units
    // 1022 characters and a pair make 1024 units. A cut at 1023 would keep the first half of the
    // pair, so the whole pair goes and 1022 units remain.
    const QString nearLimit = QString(1022, u'y') + pair;
    ASSERT_TRUE(ini.write("S", "P", nearLimit));
    EXPECT_EQ(ini.readString("S", "P", ""), QString(1022, u'y'));
}

TEST_F(IniFileTest, WritesReplaceInPlaceAndAddKeysAtTheEndOfTheirSection) {
    put(file("w.ini"),
        "[A]\r\n"
        "One = 1\r\n"
        "Two=2\r\n"
        "\r\n"
        "[B]\r\n"
        "x=y\r\n");
    const IniFile ini(file("w.ini"));
    ASSERT_TRUE(ini.write("a", "ONE", "10"));  // other case: the file keeps its own spelling
    ASSERT_TRUE(ini.write("A", "Three", "3"));
    ASSERT_TRUE(ini.write("C D/E:F", "k", "v"));
    ASSERT_TRUE(ini.write("B", "x", ""));
    // The blanks around "=" in "One = 1" survive the new value. Three goes after the last key of
    // its section but before the blank line, which keeps separating it from [B]. An unknown
    // section is added at the end of the file.
    EXPECT_EQ(get(file("w.ini")), QByteArray("[A]\r\n"
                                             "One = 10\r\n"
                                             "Two=2\r\n"
                                             "Three=3\r\n"
                                             "\r\n"
                                             "[B]\r\n"
                                             "x=\r\n"
                                             "[C D/E:F]\r\n"
                                             "k=v\r\n"));
    EXPECT_EQ(ini.readString("c d/e:f", "K", "d"), "v");
    EXPECT_EQ(ini.readString("B", "x", "d"), "");

    // A section with no keys yet gets its first key right under its header; a file without a final
    // line break is completed rather than glued onto its last line.
    put(file("h.ini"), "[Empty]\n[Next]\nk=1");
    // This file ends its lines with a bare LF, and the added lines must follow it instead of
    // bringing in CR LF.
    const IniFile h(file("h.ini"));
    ASSERT_TRUE(h.write("Empty", "a", "1"));
    ASSERT_TRUE(h.write("Next", "b", "2"));
    ASSERT_TRUE(h.write("New", "c", "3"));
    EXPECT_EQ(get(file("h.ini")), QByteArray("[Empty]\na=1\n[Next]\nk=1\nb=2\n[New]\nc=3\n"));
}

TEST_F(IniFileTest, OnlyTheFirstOccurrenceOfASectionCounts) {
    put(file("d.ini"), kSample);
    const IniFile ini(file("d.ini"));
    ASSERT_TRUE(ini.write("Time Setting", "Nse Open", "10:00:00 AM"));
    ASSERT_TRUE(ini.write("Time Setting", "New Key", "n"));
    const QByteArray after = get(file("d.ini"));
    EXPECT_TRUE(after.contains("Nse Open=10:00:00 AM\r\n"));
    // The new key lands behind Inner, the last key of the first [TIME SETTING], although a section
    // of the same name comes later.
    EXPECT_TRUE(after.contains("Inner=a\"b\"\r\nNew Key=n\r\n\r\n[ P/L"));
    EXPECT_TRUE(after.endsWith("[time setting]\r\nNse Open=later section ignored\r\n"));
}

TEST_F(IniFileTest, CreatesFilesButNeverFolders) {
    const IniFile fresh(file("new.ini"));
    ASSERT_TRUE(fresh.write("TIME SETTING", "Nse Open", "09:15:00 AM"));
    EXPECT_EQ(get(file("new.ini")), QByteArray("[TIME SETTING]\r\nNse Open=09:15:00 AM\r\n"));

    // The folder of this path does not exist: the write fails without creating it, and reading
    // falls back to the default.
    const IniFile lost(file("missing/x.ini"));
    EXPECT_FALSE(lost.write("S", "K", "V"));
    EXPECT_FALSE(QDir(file("missing")).exists());
    EXPECT_EQ(lost.readString("S", "K", "d"), "d");
}

TEST_F(IniFileTest, NamesAndValuesCannotAddLinesOfTheirOwn) {
    const IniFile ini(file("i.ini"));
    // The value is cut at its first line break; written whole it would add a second section and a
    // Remember key.
    ASSERT_TRUE(ini.write("S", "Token", "abc\r\n[S]\r\nRemember=1"));
    EXPECT_EQ(ini.readString("S", "Token", "d"), "abc");
    EXPECT_EQ(ini.readString("S", "Remember", "d"), "d");
    // Names are refused rather than cut: "=" would end the key early, "]" would end the section
    // header, and a blank name could not be found again. The file comparison at the end shows that
    // these calls changed nothing.
    EXPECT_FALSE(ini.write("S", "a=b", "1"));
    EXPECT_FALSE(ini.write("S", "a\nb", "1"));
    EXPECT_FALSE(ini.write("S]x", "k", "1"));
    EXPECT_FALSE(ini.write("S", "  ", "1"));
    EXPECT_EQ(get(file("i.ini")), QByteArray("[S]\r\nToken=abc\r\n"));
}

// A lone carriage return before a value is a blank around it: the value reads without it, and a
// write replaces the value whole, so what is read is what is written back.
TEST_F(IniFileTest, ALoneCarriageReturnBeforeTheValue) {
    for (const QByteArray& eol : {QByteArray("\r\n"), QByteArray("\n")}) {
        SCOPED_TRACE(eol.size());
        put(file("cr.ini"), "[S]" + eol + "Key=\rABC" + eol + "Quoted= \r\"q\"" + eol + "Next=1" + eol);
        const IniFile ini(file("cr.ini"));
        EXPECT_EQ(ini.readString("S", "Key", "d"), "ABC");
        EXPECT_EQ(ini.readString("S", "Quoted", "d"), "q");
        ASSERT_TRUE(ini.write("S", "Key", ini.readString("S", "Key", "d")));
        EXPECT_EQ(ini.readString("S", "Key", "d"), "ABC");
        ASSERT_TRUE(ini.write("S", "Quoted", "XYZ"));
        // The blank before the old quoted value stays, while the lone carriage return and both
        // quotes are gone.
        EXPECT_EQ(get(file("cr.ini")), "[S]" + eol + "Key=ABC" + eol + "Quoted= XYZ" + eol + "Next=1" + eol);
    }
}

TEST_F(IniFileTest, Latin1FilesAreReadAndRewrittenAsUtf8) {
    // E9 would have to start a longer UTF-8 sequence, but a line end follows, so the bytes are
    // taken as Latin-1, where E9 is é.
    put(file("l.ini"), "[S]\r\nName=Caf\xE9\r\n");  // not valid UTF-8
    const IniFile ini(file("l.ini"));
    EXPECT_EQ(ini.readString("S", "Name", ""), QString::fromUtf8("Caf\xC3\xA9"));
    // This character has no Latin-1 form. The whole file turns to UTF-8, so é in the untouched
    // Name line grows from one byte to two.
    ASSERT_TRUE(ini.write("S", "Other", QString::fromUtf8("\xE2\x82\xB9")));
    EXPECT_EQ(get(file("l.ini")), QByteArray("[S]\r\nName=Caf\xC3\xA9\r\nOther=\xE2\x82\xB9\r\n"));
    EXPECT_EQ(ini.readString("S", "Name", ""), QString::fromUtf8("Caf\xC3\xA9"));

    // A byte-order mark written by an editor does not hide the first section, and stays.
    put(file("bom.ini"), "\xEF\xBB\xBF[S]\r\nk=1\r\n");
    const IniFile bom(file("bom.ini"));
    EXPECT_EQ(bom.readString("S", "k", ""), "1");
    ASSERT_TRUE(bom.write("S", "k", "2"));
    EXPECT_EQ(get(file("bom.ini")), QByteArray("\xEF\xBB\xBF[S]\r\nk=2\r\n"));
}

TEST_F(IniFileTest, ReadOnlyFilesAndFoldersAreLeftAloneAndOwnerOnlyWritesArePrivate) {
    const IniFile secret(file("Users.ini"));
    ASSERT_TRUE(secret.write("LOGIN", "Password", "00", zentor::fileio::Access::OwnerOnly));
    // Qt also reports the rights of the current user as separate flags; they are masked out so
    // that just owner, group and other are compared.
    EXPECT_EQ(QFile::permissions(file("Users.ini")) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    ASSERT_TRUE(QDir().mkdir(file("folder.ini")));
    EXPECT_FALSE(IniFile(file("folder.ini")).write("S", "K", "V"));

    put(file("ro.ini"), "[S]\r\nK=old\r\n");
    QFile::setPermissions(file("ro.ini"), QFileDevice::ReadOwner);
    // On POSIX systems replacing a file by renaming needs rights on the folder, not on the file,
    // so the read-only flag of the file has to be respected separately.
    EXPECT_FALSE(IniFile(file("ro.ini")).write("S", "K", "new"));
    EXPECT_EQ(IniFile(file("ro.ini")).readString("S", "K", ""), "old");
}

TEST_F(IniFileTest, UnreadableFilesAreNeverReplaced) {
    if (::geteuid() == 0) GTEST_SKIP() << "read permission does not bind the superuser";
    put(file("wo.ini"), "[S]\r\nK=old\r\nOther=keep\r\n");
    QFile::setPermissions(file("wo.ini"), QFileDevice::WriteOwner);
    EXPECT_EQ(IniFile(file("wo.ini")).readString("S", "K", "d"), "d");
    // Taking the unreadable file for an empty one would write K alone and lose the Other line.
    EXPECT_FALSE(IniFile(file("wo.ini")).write("S", "K", "new"));
    // Read permission has to come back first, or get() would return empty bytes.
    QFile::setPermissions(file("wo.ini"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(get(file("wo.ini")), QByteArray("[S]\r\nK=old\r\nOther=keep\r\n"));
}

}  // namespace
