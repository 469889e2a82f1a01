/*
 * Checks the static helpers of Main: joining text, converting between dates and 14-digit stamps,
 * and looking up files. Dates are built with at, and file tests work in a temporary folder filled
 * through touch. Bad input mostly comes back as an ordinary value, such as 0, the zero date or a
 * list holding one empty name; only the last test expects exceptions.
 */
#include "base/Main.h"

#include "platform/BasicError.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace zentor;

namespace {

// The parts must form a real date, because the result is unwrapped here without a check of its
// own.
dt::OleDate at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return dt::fromParts(y, mo, d, h, mi, s).value();
}

// A fatal assertion needs a void function and leaves only this helper; the calling test carries
// on.
void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

}  // namespace

TEST(Main, JoinWithColon) {
    EXPECT_EQ(Main::JoinWithColon("X", "Y"), "X:Y");
    EXPECT_EQ(Main::JoinWithColon("", "Y"), "Y");
    EXPECT_EQ(Main::JoinWithColon("X", ""), "");
}

TEST(Main, TimeToTextIsSixDigits) {
    EXPECT_EQ(Main::TimeToText(at(2024, 1, 2, 9, 5, 7)), "090507");
    EXPECT_EQ(Main::TimeToText(at(2024, 1, 2, 23, 59, 59)), "235959");
    EXPECT_EQ(Main::TimeToText(at(2024, 1, 2)), "000000");
}

TEST(Main, StampsAndDatesConvertBothWays) {
    const dt::OleDate date = at(2024, 1, 2, 9, 5, 7);
    // A stamp is the digits of year, month, day, hour, minute and second held in a double.
    // Fourteen digits lie well below 2^53, so the exact comparison is sound.
    EXPECT_EQ(Main::DateToStamp(date), 20240102090507.0);
    EXPECT_EQ(Main::StampToDate("20240102090507"), date);
    EXPECT_EQ(Main::StampToDate(" 20240102090507 "), date);
    EXPECT_EQ(Main::DateToStamp(std::nan("")), 0.0);
    // A billion days is some 2.7 million years, far outside the calendar, and gives 0 just as NaN
    // does.
    EXPECT_EQ(Main::DateToStamp(1e9), 0.0);

    struct Case {
        const char* text;
        dt::OleDate expected;
    };
    // Traced: 20241302250000 has month 13 of 2024, which is January 2025, and hour 25 of the 2nd,
    // which is 01:00 on the 3rd. In the 13-digit text only one 0 is left for the second.
    const Case cases[] = {
        {"2024A102090507", dt::kZeroDate},  // letters
        {"", dt::kZeroDate},
        {"20241302250000", at(2025, 1, 3, 1)},    // month 13, hour 25 roll over
        {"20240102096000", at(2024, 1, 2, 10)},   // minute 60 is the next hour
        {"2024010209050", at(2024, 1, 2, 9, 5)},  // the second is what is left
        {"20240102", at(2024, 1, 2)},             // no time: midnight
        {"99999999999999", dt::kZeroDate},        // beyond the year 9999
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Main::StampToDate(c.text), c.expected);
    }
}

TEST(Main, AddMinutesToStampCrossesDaysAndYears) {
    EXPECT_EQ(Main::AddMinutesToStamp(90, 20231231233000.0), 20240101010000.0);
    // Half an hour before 1 March 2024 is 29 February, so the leap day is covered as well.
    EXPECT_EQ(Main::AddMinutesToStamp(-30, 20240301000000.0), 20240229233000.0);
    EXPECT_EQ(Main::AddMinutesToStamp(0, 20240102090507.0), 20240102090507.0);
    EXPECT_EQ(Main::AddMinutesToStamp(5, std::nan("")), 0.0);
    // A stamp that cannot be read counts as the zero date and the minutes are still added to it,
    // whereas NaN above gives a plain 0.
    EXPECT_EQ(Main::AddMinutesToStamp(5, 99999999999999.0),
              Main::DateToStamp(dt::addMinutes(dt::kZeroDate, 5)));
}

TEST(Main, FileAndFolderTests) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/a.txt";
    touch(file);
    EXPECT_TRUE(Main::FileExists(file));
    EXPECT_FALSE(Main::FolderExists(file));
    EXPECT_TRUE(Main::FolderExists(dir.path()));
    EXPECT_FALSE(Main::FileExists(dir.path()));
    EXPECT_FALSE(Main::FileExists(dir.path() + "/none"));
    EXPECT_FALSE(Main::FileExists(""));
    EXPECT_FALSE(Main::FolderExists(""));
}

TEST(Main, ListFilesNamesNormalFilesInNameOrder) {
    QTemporaryDir dir;
    const QString d = dir.path();
    // The names cover an upper-case extension, no extension, a hidden file and an extension that
    // merely begins with cht. The folder made below matches *.cht too, but must not be listed.
    for (const char* name : {"b.cht", "a.cht", "C.CHT", "notes.txt", "README", ".hidden.cht", "a.chtx"})
        touch(d + "/" + name);
    ASSERT_TRUE(QDir(d).mkdir("folder.cht"));

    struct Case {
        QString pattern;
        QStringList expected;
    };
    // Matching ignores case, yet the order goes by character code, so C.CHT and README come before
    // the lower-case names. The pattern *.* also finds README, which has no dot. No match gives
    // one empty name rather than an empty list.
    const Case cases[] = {
        {d + "/*.cht", {"C.CHT", "a.cht", "b.cht"}},
        {d + "/?.cht", {"C.CHT", "a.cht", "b.cht"}},
        {d + "/a.*", {"a.cht", "a.chtx"}},
        {d + "/*.*", {"C.CHT", "README", "a.cht", "a.chtx", "b.cht", "notes.txt"}},
        {d + "/README.*", {"README"}},
        {d + "/", {"C.CHT", "README", "a.cht", "a.chtx", "b.cht", "notes.txt"}},
        {d + "/notes.txt", {"notes.txt"}},
        {d + "/*.xyz", {""}},
        {d + "/folder.cht", {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern.toStdString());
        EXPECT_EQ(Main::ListFiles(c.pattern), c.expected);
    }

    // A missing folder is told apart from a folder without matches: it throws number 76. The try
    // block is there because EXPECT_THROW alone would not check the number.
    try {
        Main::ListFiles(d + "/missing/*.cht");
        ADD_FAILURE() << "a missing folder must fail to the caller";
    } catch (const BasicError& e) {
        EXPECT_EQ(e.number(), 76);
    }
    EXPECT_THROW(Main::ListFiles(""), BasicError);
}
