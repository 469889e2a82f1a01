#include "marketdata/MdlServerClock.h"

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
        {"1/XYZ/2000 10:00:00", at(1999, 12, 1, 10)},  // no month: December of the year before
        {"31/02/2024 10:00:00", at(2024, 3, 2, 10)},   // days carry over
        {"1/JAN/2000", dt::kZeroDate},                 // no time of day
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

TEST(MdlServerClockTest, SettingMarksTheClockSetEvenForAnUnreadableText) {
    ServerSessionFlags flags;
    MdlServerClock clock(flags);
    EXPECT_EQ(clock.ServerClock(), dt::kZeroDate);
    clock.SetServerClock(QStringLiteral("25/03/2024 13:05:07"));
    EXPECT_TRUE(flags.ClockSet);
    EXPECT_FALSE(flags.ServerReached);
    EXPECT_DOUBLE_EQ(clock.ServerClock(), at(2024, 3, 25, 13, 5, 7));

    flags.ClockSet = false;
    clock.SetServerClock(QStringLiteral("garbage"));
    EXPECT_TRUE(flags.ClockSet);
    EXPECT_EQ(clock.ServerClock(), dt::kZeroDate);
}

}  // namespace
}  // namespace zentor
