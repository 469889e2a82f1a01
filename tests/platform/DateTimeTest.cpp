/*
 * Checks dates held as OLE values: a double counting days from 30 December 1899, with the time of
 * day as its fraction. fromParts builds the values that the formatting, arithmetic and parsing
 * tests compare against, so a fault in it shows up in many of them. It returns an optional, empty
 * for year 10000, and the parsers do the same for text they refuse.
 */
#include "platform/DateTime.h"

#include <gtest/gtest.h>

using namespace zentor::dt;

TEST(OleDate, KnownValues) {
    EXPECT_DOUBLE_EQ(*fromParts(1899, 12, 30), 0.0);
    EXPECT_DOUBLE_EQ(*fromParts(1900, 1, 1), 2.0);
    EXPECT_DOUBLE_EQ(*fromParts(2024, 1, 25, 12, 0, 0), 45316.5);
    // The whole part is the day and the fraction counts forward from midnight even below zero: day
    // -1 with 0.25 is written -1.25, not -0.75.
    EXPECT_DOUBLE_EQ(*fromParts(1899, 12, 29, 6, 0, 0), -1.25);  // negative dates keep a positive time
    const DateParts p = toParts(-1.25);
    EXPECT_EQ(p.day, 29);
    EXPECT_EQ(p.hour, 6);
}

// Parts outside their range carry into the next larger one: month 13 is January of the next year,
// day 0 the last day of the month before.
TEST(OleDate, PartsRollOver) {
    EXPECT_EQ(formatDateTime(*fromParts(2024, 13, 1)), QStringLiteral("01/01/2025 00:00:00"));
    EXPECT_EQ(formatDateTime(*fromParts(2024, 3, 0)), QStringLiteral("29/02/2024 00:00:00"));
    EXPECT_EQ(formatDateTime(*fromParts(2024, 12, 31, 23, 60, 0)), QStringLiteral("01/01/2025 00:00:00"));
    EXPECT_EQ(formatDateTime(*fromParts(2024, 1, 1, 0, -30, 0)), QStringLiteral("31/12/2023 23:30:00"));
    EXPECT_FALSE(fromParts(10000, 1, 1));
}

TEST(OleDate, ArithmeticAcrossMidnightAndYearEnd) {
    const OleDate v = *fromParts(2024, 12, 31, 23, 30, 0);
    EXPECT_EQ(formatStamp(addMinutes(v, 90)), QStringLiteral("20250101010000"));
    EXPECT_EQ(formatStamp(addMinutes(*fromParts(2024, 6, 1), -30)), QStringLiteral("20240531233000"));
    EXPECT_EQ(secondsOfDay(v), 23 * 3600 + 30 * 60);
    EXPECT_DOUBLE_EQ(datePart(v), *fromParts(2024, 12, 31));
}

// The fraction for 09:15:07 has no exact binary form, yet the time must come back to the
// millisecond.
TEST(OleDate, QDateTimeRoundTrip) {
    const QDateTime t(QDate(2026, 12, 13), QTime(9, 15, 7));
    EXPECT_EQ(toQDateTime(fromQDateTime(t)), t);
}

TEST(Formats, FixedForms) {
    const OleDate v = *fromParts(2026, 1, 2, 9, 5, 7);
    EXPECT_EQ(formatDate(v), QStringLiteral("02/01/2026"));
    EXPECT_EQ(formatTime(v), QStringLiteral("09:05:07"));
    EXPECT_EQ(formatTime12(v), QStringLiteral("9:05:07 AM"));
    EXPECT_EQ(formatTime12(*fromParts(2026, 1, 2, 0, 0, 1)), QStringLiteral("12:00:01 AM"));
    EXPECT_EQ(formatTime12(*fromParts(2026, 1, 2, 15, 30, 0)), QStringLiteral("3:30:00 PM"));
    EXPECT_EQ(formatStamp(v), QStringLiteral("20260102090507"));
}

TEST(Parsing, DatesTimesAndStamps) {
    EXPECT_EQ(parseDate(u"25/01/2024"), fromParts(2024, 1, 25));
    EXPECT_EQ(parseDate(u"25/JAN/2024"), fromParts(2024, 1, 25));
    EXPECT_EQ(parseDate(u"5/jan/2024"), fromParts(2024, 1, 5));
    EXPECT_EQ(parseDate(u"1/March/2024"), fromParts(2024, 3, 1));
    // parseDate refuses a day the month lacks instead of rolling it over as fromParts does.
    // parseStamp below does roll over: month 13 of 2024 reads as January 2025.
    EXPECT_FALSE(parseDate(u"31/02/2024"));
    EXPECT_FALSE(parseDate(u"25/XYZ/2024"));
    EXPECT_FALSE(parseDate(u"2024-01-25"));

    EXPECT_DOUBLE_EQ(*parseTime(u"9:15:00 AM"), (9 * 3600 + 15 * 60) / 86400.0);
    EXPECT_DOUBLE_EQ(*parseTime(u"03:30:00 PM"), (15 * 3600 + 30 * 60) / 86400.0);
    EXPECT_DOUBLE_EQ(*parseTime(u"12:00:00 AM"), 0.0);
    EXPECT_DOUBLE_EQ(*parseTime(u"23:59"), (23 * 3600 + 59 * 60) / 86400.0);
    EXPECT_DOUBLE_EQ(*parseTime(u"11:55:00pm"), (23 * 3600 + 55 * 60) / 86400.0);
    EXPECT_FALSE(parseTime(u"13:00:00 PM"));
    EXPECT_FALSE(parseTime(u"24:00:00"));
    EXPECT_FALSE(parseTime(u"abc"));

    EXPECT_EQ(parseDateTime(u"02/01/2026 09:05:07"), fromParts(2026, 1, 2, 9, 5, 7));
    EXPECT_EQ(parseStamp(u"20260102090507"), fromParts(2026, 1, 2, 9, 5, 7));
    EXPECT_EQ(parseStamp(u"20241301000000"), fromParts(2025, 1, 1));
    EXPECT_FALSE(parseStamp(u"2026010209x507"));
}
