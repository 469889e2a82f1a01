/*
 * Drives ManualClock by hand: advance moves the wall time and the monotonic time together, here
 * 1.5 s across midnight, while setNow changes the wall time alone.
 */
#include "platform/Clock.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(ManualClock, MovesOnlyWhenTold) {
    zentor::ManualClock clock(QDateTime(QDate(2026, 12, 13), QTime(23, 59, 59)));
    EXPECT_EQ(clock.monotonic(), 0ms);
    clock.advance(1500ms);
    EXPECT_EQ(clock.now(), QDateTime(QDate(2026, 12, 14), QTime(0, 0, 0, 500)));
    EXPECT_EQ(clock.monotonic(), 1500ms);
    clock.setNow(QDateTime(QDate(2026, 1, 1), QTime(9, 0)));  // a wall-clock jump leaves deadlines alone
    EXPECT_EQ(clock.monotonic(), 1500ms);
    EXPECT_DOUBLE_EQ(clock.nowOle(), *zentor::dt::fromParts(2026, 1, 1, 9, 0, 0));
}
