#include "base/ClsErrorLogs.h"
#include "marketdata/MdlServerClock.h"
#include "platform/Clock.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

namespace zentor {
namespace {

dt::OleDate at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return *dt::fromParts(y, mo, d, h, mi, s);
}

TEST(MdlServerClockTest, ParsesTheServerDateForms) {
    struct Case {
        const char* text;
        dt::OleDate expected;
    };
    const Case cases[] = {
        {"1/JAN/2000 01:50 AM", at(2000, 1, 1, 1, 50)},
        {"1-1-2000 01:50 AM", at(2000, 1, 1, 1, 50)},
        {"25/03/2024 13:05:07", at(2024, 3, 25, 13, 5, 7)},       // the server's own answer
        {" 25/03/2024 13:05:07\r\n", at(2024, 3, 25, 13, 5, 7)},  // untrimmed, as the fetch gives it
        {"25/mar/20249:15:00", at(2024, 3, 25, 9, 15)},           // no blank before the time
        {"05-Dec-2023 3:30 PM", at(2023, 12, 5, 15, 30)},
        {"1/XYZ/2000 10:00:00", dt::kZeroDate},       // no month: unreadable, never a month back
        {"1/0/2000 10:00:00", at(1999, 12, 1, 10)},   // month 0: December of the year before
        {"1/13/2000 10:00:00", at(2001, 1, 1, 10)},   // month 13: January of the next year
        {"31/02/2024 10:00:00", at(2024, 3, 2, 10)},  // days carry over
        {"1/JAN/2000", dt::kZeroDate},                // no time of day
        {"OK", dt::kZeroDate},
        {"", dt::kZeroDate},
        {"<html>error</html>", dt::kZeroDate},
        {"xx/01/2000 10:00", dt::kZeroDate},
        {"1/01/20a0 10:00", dt::kZeroDate},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(MdlServerClock::ParseServerDate(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(MdlServerClockTest, MonthNumbers) {
    EXPECT_EQ(MdlServerClock::MonthNumber(u"jan"), 1);
    EXPECT_EQ(MdlServerClock::MonthNumber(u"DEC"), 12);
    EXPECT_EQ(MdlServerClock::MonthNumber(u"07"), 7);
    EXPECT_EQ(MdlServerClock::MonthNumber(u"13"), 13);
    EXPECT_EQ(MdlServerClock::MonthNumber(u"JANUARY"), 0);
    EXPECT_EQ(MdlServerClock::MonthNumber(u""), 0);
}

struct ServerClockFixture : ::testing::Test {
    test::TempRoot root;
    ClsErrorLogs logs{root.root().root()};
    ManualClock pc{QDateTime(QDate(2026, 1, 5), QTime(23, 59, 58))};
    ServerSessionFlags flags;
    MdlServerClock clock{flags, &logs, &pc};

    QString errorLog() const {
        return QString::fromUtf8(test::TempRoot::readAll(logs.logsFolder() + "/Error.txt"));
    }
};

TEST_F(ServerClockFixture, AnUnreadableDateKeepsTheClockAndIsLogged) {
    EXPECT_EQ(clock.ServerClock(), dt::kZeroDate);
    EXPECT_TRUE(clock.SetServerClock(QStringLiteral("25/03/2024 13:05:07")));
    EXPECT_TRUE(flags.ClockSet);
    EXPECT_FALSE(flags.ServerReached);
    EXPECT_DOUBLE_EQ(clock.ServerClock(), at(2024, 3, 25, 13, 5, 7));
    EXPECT_TRUE(errorLog().isEmpty());

    for (const char* bad :
         {"garbage", "1/JAN/2000", "", "<html>\r\nInjected: line</html>", "1/XYZ/2023 10:00:00"}) {
        EXPECT_FALSE(clock.SetServerClock(QString::fromLatin1(bad))) << bad;
        EXPECT_TRUE(flags.ClockSet) << bad;  // the clock was set before and stays set
        EXPECT_DOUBLE_EQ(clock.ServerClock(), at(2024, 3, 25, 13, 5, 7)) << bad;
    }
    const QStringList lines = errorLog().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], QStringLiteral("05/01/2026 23:59:58: MdlServerClock>SetServerClock>> : Type mismatch "
                                       "(server date \"garbage\"),ErrNo: 13"));
    EXPECT_TRUE(lines[3].contains(QStringLiteral("\"<html>??Injected: line</html>\"")));
}

// An unreadable first server date neither sets the clock nor marks it set: the status tick then
// never works the feed on a date the server never gave.
TEST_F(ServerClockFixture, AnUnreadableFirstDateLeavesTheClockUnset) {
    for (const char* bad : {"1/XYZ/2023 10:00:00", "garbage"}) {
        EXPECT_FALSE(clock.SetServerClock(QString::fromLatin1(bad))) << bad;
        EXPECT_FALSE(flags.ClockSet) << bad;
        EXPECT_EQ(clock.ServerClock(), dt::kZeroDate) << bad;
    }
    EXPECT_TRUE(clock.SetServerClock(QStringLiteral("1-1-2023 10:00:00")));
    EXPECT_TRUE(flags.ClockSet);
}

TEST_F(ServerClockFixture, WithoutLogsAnUnreadableDateStillKeepsTheClock) {
    MdlServerClock bare(flags);
    bare.SetServerClock(QStringLiteral("1/JAN/2000 01:50 AM"));
    EXPECT_FALSE(bare.SetServerClock(QStringLiteral("nonsense")));
    EXPECT_DOUBLE_EQ(bare.ServerClock(), at(2000, 1, 1, 1, 50));
}

TEST_F(ServerClockFixture, TheTickKeepsTheServerDateAndTakesThePcTime) {
    clock.SetServerClock(QStringLiteral("25/03/2024 09:00:00"));
    clock.ClockTick(pc.now().time());
    EXPECT_DOUBLE_EQ(clock.ServerClock(), at(2024, 3, 25, 23, 59, 58));
    clock.ClockTick(QTime(10, 11, 12, 999));  // to the whole second
    EXPECT_DOUBLE_EQ(clock.ServerClock(), at(2024, 3, 25, 10, 11, 12));
    EXPECT_EQ(dt::formatTime(clock.ServerClock()), QStringLiteral("10:11:12"));

    // Past local midnight the time wraps and the date waits for the server.
    pc.advance(std::chrono::seconds(3));
    clock.ClockTick(pc.now().time());
    EXPECT_DOUBLE_EQ(clock.ServerClock(), at(2024, 3, 25, 0, 0, 1));
    clock.ClockTick(QTime());  // an invalid time changes nothing
    EXPECT_DOUBLE_EQ(clock.ServerClock(), at(2024, 3, 25, 0, 0, 1));
}

TEST_F(ServerClockFixture, DateTagHasNoLeadingZeros) {
    clock.SetServerClock(QStringLiteral("1/1/2000 01:50 AM"));
    EXPECT_EQ(clock.GetServerDateTag(), QStringLiteral("2000_1_1"));
    clock.SetServerClock(QStringLiteral("25/DEC/2024 23:59:59"));
    EXPECT_EQ(clock.GetServerDateTag(), QStringLiteral("2024_12_25"));
}

}  // namespace
}  // namespace zentor
