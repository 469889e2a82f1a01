/*
 * Checks how far the wheel moves a grid's top row, and that InIDE answers false and clears its
 * argument.
 */
#include "shell/rules/MdlWheelHook.h"

#include <gtest/gtest.h>

using namespace zentor;

TEST(MdlWheelHook, ThreeRowsPerNotchWithinTheGrid) {
    struct Case {
        std::int32_t top, rotation, rows, expected;
    };
    // Only the sign of the rotation counts: 120 and 360 both take 10 to 7. Downwards, 10 + 3 stops
    // at 11 in 12 rows.
    const Case cases[] = {
        {2, 120, 20, 1},    {10, 120, 20, 7}, {1, 120, 20, 1}, {10, 360, 20, 7},  // away from the user
        {10, -120, 12, 11}, {5, -120, 20, 8}, {5, -1, 20, 8},  {5, 0, 20, 8},     // toward the user
        {11, -120, 12, 11},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MdlWheelHook::ScrolledTopRow(c.top, c.rotation, c.rows), c.expected)
            << c.top << " " << c.rotation << " " << c.rows;
    }
}

TEST(MdlWheelHook, NeverInTheDevelopmentEnvironment) {
    bool runningInIDE = true;
    EXPECT_FALSE(MdlWheelHook::InIDE(runningInIDE));
    EXPECT_FALSE(runningInIDE);
    EXPECT_FALSE(MdlWheelHook::InIDE(runningInIDE));
}
