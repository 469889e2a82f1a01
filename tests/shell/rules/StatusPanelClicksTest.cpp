/*
 * Checks the traffic text built from two byte counts, and the placing of a window by its
 * bottom-right corner.
 */
#include "shell/rules/StatusPanelClicks.h"

#include <gtest/gtest.h>

using namespace zentor::statuspanel;

TEST(StatusPanelClicks, TrafficTextInKilobytesRoundedHalfToEven) {
    struct Case {
        std::int64_t broadcast;
        std::int64_t download;
        const char* text;
    };
    // 1000 / 1024 = 0.977 shows as 0.98, while 1 / 1024 rounds to a plain 0. Five billion doesn't
    // fit in 32 bits.
    const Case cases[] = {
        {0, 0, "Broadcast : 0 KB | BackUp : 0 KB"},
        {1536, 2560, "Broadcast : 1.5 KB | BackUp : 2.5 KB"},
        {1000, 0, "Broadcast : 0.98 KB | BackUp : 0 KB"},
        {128, 384, "Broadcast : 0.12 KB | BackUp : 0.38 KB"},  // 0.125 and 0.375: to the even digit
        {1024, 10 * 1024 * 1024, "Broadcast : 1 KB | BackUp : 10240 KB"},
        {5000000000, 1, "Broadcast : 4882812.5 KB | BackUp : 0 KB"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TrafficText(c.broadcast, c.download), QString::fromLatin1(c.text)) << c.broadcast;
    }
}

TEST(StatusPanelClicks, WindowBottomRightAtPointerWithoutClamping) {
    // The window's size is subtracted from the pointer: 800 - 300 = 500 and 600 - 200 = 400.
    EXPECT_EQ(PlaceAtPointer({800, 600}, {300, 200}), QPoint(500, 400));
    // Near the top-left corner of the screen the window lies partly off it.
    EXPECT_EQ(PlaceAtPointer({10, 5}, {300, 200}), QPoint(-290, -195));
}
