/*
 * Drives ApiBridgeOrderControl through its request limits with a hand-moved clock, so each window
 * edge is hit to the millisecond. The fixture's limiter, clock and config belong together: a test
 * changes the config or moves the clock between calls, and the next call already answers by the
 * new values. ApiRequestAllowed both decides and counts, while the status queries are checked to
 * count nothing. An allowed request answers SUCCESS, a refused one an error text, and one made
 * while a block is in force an empty string. The last tests check how saved settings become a
 * config.
 */
#include "orders/ApiBridgeOrderControl.h"

#include "settings_store/RobotSettings.h"

#include <gtest/gtest.h>

// Readable failure messages for texts.
#include "tests/support/PrintQString.h"

namespace zentor {
namespace {

using namespace std::chrono_literals;

class RateLimiter : public ::testing::Test {
protected:
    // 09:15:00.000 on a Monday; the fixture's switches are the settings window's defaults.
    ManualClock clock;
    ApiLimitConfig config;
    // Members are built in the order they are declared, so clock and config must stay above the
    // limiter that is built from them. The limiter sees later edits of config, which is how tests
    // switch limits after construction.
    ApiBridgeOrderControl limiter{clock, config};

    QString order() { return limiter.ApiRequestAllowed(1, QStringLiteral("ORDER")); }
    // OrderStatus counts as a request but not as an order, so this helper moves the daily and
    // five-minute counters without touching the order windows.
    QString request() { return limiter.ApiRequestAllowed(1, QStringLiteral("OrderStatus")); }
    const ApiLimitCounters& c() const { return limiter.Counters(1); }
};

TEST_F(RateLimiter, PerSecondWindowRefusesTheEleventhAndRestartsNextSecond) {
    for (int i = 0; i < 10; ++i) ASSERT_EQ(order(), "SUCCESS") << i;
    clock.advance(900ms);
    EXPECT_EQ(limiter.GetApiLimitStatus(1), "WATING");
    EXPECT_TRUE(limiter.GetOrderRateStatus(1).startsWith(
        "ERROR: API order limits exceeded (10). Requests are not allowed during this second - "));
    EXPECT_EQ(order(),
              "ERROR: Order rate limit per second has been exceeded. No further orders are allowed "
              "this second - 09:15:00");
    // The refused eleventh is still counted in the second's window, but not as an order of the
    // day.
    EXPECT_EQ(c().SecondCount, 11);
    EXPECT_EQ(c().DailyOrderCount, 10);
    clock.advance(100ms);
    // 900 ms + 100 ms is exactly one second after the window opened: the end belongs to the next
    // window, and the query already shows 0 although no order has restarted the count yet.
    EXPECT_EQ(limiter.GetApiLimitStatus(1), "0 of 10");
    EXPECT_EQ(order(), "SUCCESS");
    EXPECT_EQ(c().SecondCount, 1);
}

TEST_F(RateLimiter, FullMinuteWindowBlocksUntilItsEnd) {
    // Raised so that the per-second limit cannot refuse first and only the minute limit is under
    // test.
    config.PerSecondLimit = 1000;
    for (int i = 0; i < 60; ++i) {
        ASSERT_EQ(order(), "SUCCESS") << i;
        clock.advance(500ms);
    }
    // 30 seconds into the window: the look-ahead refuses the 61st and blocks to the window's end.
    EXPECT_EQ(limiter.GetOrderRateStatus(1),
              "ERROR: API order limits exceeded (60). Requests blocked until 09:16:00");
    // It was the GetOrderRateStatus call above that set this block. Asking for the status can
    // therefore change what later requests get, though it counts nothing.
    EXPECT_EQ(limiter.GetApiLimitStatus(1), "BLOCKED");
    EXPECT_EQ(request(), "");
    EXPECT_EQ(order(), "");
    EXPECT_EQ(c().DailyApiCount, 60);  // nothing counted while blocked
    clock.advance(29s);
    EXPECT_EQ(limiter.GetApiLimitStatus(1), "BLOCKED");
    // 30 s of orders + 29 s + 1 s reaches 09:16:00, the moment the block names, and the block is
    // already over at it.
    clock.advance(1s);
    EXPECT_EQ(limiter.GetApiLimitStatus(1), "0 of 1000");
    EXPECT_EQ(order(), "SUCCESS");
    EXPECT_EQ(c().MinuteCount, 1);
}

// The same limit as in the test above, but reached without asking GetOrderRateStatus first.
// ApiRequestAllowed refuses the 61st order by itself and sets no block, so the text shows 00:00:00
// for the missing time.
TEST_F(RateLimiter, MinuteLimitInsideProcessOrderSetsNoBlock) {
    config.PerSecondLimit = 1000;
    for (int i = 0; i < 60; ++i) ASSERT_EQ(order(), "SUCCESS");
    EXPECT_EQ(order(), "ERROR: API order limits exceeded (60). Requests blocked until 00:00:00");
    EXPECT_FALSE(c().BlockUntil.has_value());
}

TEST_F(RateLimiter, DailyApiCapBlocksUntilTheNextDay) {
    config.DailyApiOn = true;
    // The clock stands still in the loop, so every request falls into one five-minute window; that
    // limit is off to let only the daily cap refuse.
    config.FiveMinuteOn = false;
    for (int i = 0; i < ApiLimitConfig::DailyApiLimit; ++i) {
        ASSERT_EQ(request(), "SUCCESS");
    }
    EXPECT_EQ(request(),
              "ERROR: The daily API limit has been exceeded. Further requests are not allowed today.");
    EXPECT_EQ(limiter.GetApiLimitStatus(1), "BLOCKED");
    clock.advance(14h);  // 23:15
    // An empty answer, not the error text: the block is checked before the daily cap.
    EXPECT_EQ(request(), "");
    clock.advance(1h);  // 00:15 next day: the first request runs the new-day reset
    EXPECT_EQ(request(), "SUCCESS");
    EXPECT_EQ(c().DailyApiCount, 1);
}

TEST_F(RateLimiter, FiveMinuteWindowBlocksAMinuteAndRefusesAgainUntilItEnds) {
    config.FiveMinuteOn = true;
    clock.advance(30s);  // window opens at 09:15:30, so it ends at 09:20:00
    for (int i = 0; i < ApiLimitConfig::FiveMinuteApiLimit; ++i) ASSERT_EQ(request(), "SUCCESS");
    const QString refusal =
        "ERROR: The API 5-minute limit has been exceeded. Requests are temporarily blocked";
    EXPECT_EQ(request(), refusal);
    // The refused request is counted in the five-minute window but not in the day's total.
    EXPECT_EQ(c().FiveMinuteCount, 3001);
    EXPECT_EQ(c().DailyApiCount, 3000);
    clock.advance(59s);
    EXPECT_EQ(request(), "");
    clock.advance(1s);  // 09:16:30: block over, window still the old one
    // Each refusal starts a new one-minute block. This one runs to 09:17:30, and the one at
    // 09:19:59 runs to 09:20:59, so a block can outlast the window that caused it.
    EXPECT_EQ(request(), refusal);
    clock.advance(3min + 29s);  // 09:19:59: the block is over, the window is not
    EXPECT_EQ(request(), refusal);
    clock.advance(60s);  // 09:20:59: the new block is over and the window has ended
    EXPECT_EQ(request(), "SUCCESS");
    EXPECT_EQ(c().FiveMinuteCount, 1);
}

TEST_F(RateLimiter, DailyOrderCapRefusesWithoutBlockOrCount) {
    config.DailyOrderOn = true;
    config.PerSecondOn = false;
    config.PerMinuteOn = false;
    for (int i = 0; i < ApiLimitConfig::DailyOrderLimit; ++i) ASSERT_EQ(order(), "SUCCESS");
    EXPECT_EQ(order(), "ERROR: The daily order limit has been exceeded. No further orders are allowed today");
    EXPECT_EQ(c().DailyOrderCount, 2000);
    // The refused order counts as a request of the day (2001) but not as an order (2000). As no
    // block is set, requests that are not orders still pass.
    EXPECT_EQ(c().DailyApiCount, 2001);
    EXPECT_FALSE(c().BlockUntil.has_value());
    EXPECT_EQ(request(), "SUCCESS");
}

TEST_F(RateLimiter, OrderToTradeRatio) {
    config.PerSecondOn = false;
    config.PerMinuteOn = false;
    for (int i = 0; i < 120; ++i) ASSERT_EQ(order(), "SUCCESS");  // no trade: the ratio never refuses
    limiter.RecordApiTrade(1);
    // Only the date has to change here; the per-second and per-minute limits are off, so their
    // windows play no part.
    clock.setNow(clock.now().addDays(1));
    ASSERT_EQ(order(), "SUCCESS");  // the first order of the new day resets orders and trades
    EXPECT_EQ(c().TradeCount, 0);
    EXPECT_EQ(c().DailyOrderCount, 1);
    limiter.RecordApiTrade(1);
    limiter.RecordApiTrade(1);
    config.OrderTradeRatioOn = true;
    // Starts at 2 because the reset order above was the day's first, so i equals the day's order
    // count after each call.
    for (int i = 2; i <= 99; ++i) ASSERT_EQ(order(), "SUCCESS") << i;  // 99 / 2 = 49
    EXPECT_TRUE(limiter.GetOrderTradeRatioOk(1));
    EXPECT_EQ(order(), "ERROR: The OTR limit has been breached. Further requests are not allowed");
    // Unlike an order over the daily cap, the refused one is counted: it is counted first and then
    // judged, 100 / 2 = 50, where 99 / 2 = 49 in whole numbers still passed.
    EXPECT_EQ(c().DailyOrderCount, 100);
    EXPECT_FALSE(limiter.GetOrderTradeRatioOk(1));
}

TEST_F(RateLimiter, SwitchedOffLimitStillCountsAndIsEnforcedWhenTurnedOn) {
    config.PerSecondOn = false;
    for (int i = 0; i < 12; ++i) ASSERT_EQ(order(), "SUCCESS");
    EXPECT_EQ(c().SecondCount, 12);
    config.PerSecondOn = true;
    EXPECT_EQ(limiter.GetApiLimitStatus(1), "WATING");
    EXPECT_TRUE(order().startsWith("ERROR: Order rate limit per second"));
}

TEST_F(RateLimiter, ZeroLimitsRefuseEveryOrderBeforeCounting) {
    config.PerSecondLimit = 0;
    EXPECT_TRUE(
        limiter.GetOrderRateStatus(1).startsWith("ERROR: API order limits exceeded (0). Requests are not"));
    config.PerSecondLimit = 10;
    config.PerMinuteLimit = 0;
    EXPECT_EQ(limiter.GetOrderRateStatus(1),
              "ERROR: API order limits exceeded (0). Requests blocked until 00:00:00");
    // An error text and not an empty string, so the status query above set no block for a limit of
    // zero.
    EXPECT_TRUE(order().startsWith("ERROR: API order limits exceeded (0)"));
    EXPECT_EQ(c().DailyOrderCount, 0);
    // The minute limit is checked before the second's window counts, so this refusal leaves 0
    // where the eleventh order in the first test left 11.
    EXPECT_EQ(c().SecondCount, 0);
}

// The kind is compared whole and by case: "order" and "OrderStatus" are plain requests. All eight
// calls count for the day, three of them as orders too.
TEST_F(RateLimiter, OnlyExactOrderKindsTouchTheOrderWindows) {
    struct Case {
        const char* kind;
        bool isOrder;
    };
    const Case cases[] = {{"ORDER", true},    {"CANCEL", true},       {"MODIFY", true},
                          {"order", false},   {"OrderStatus", false}, {"LoginAuth", false},
                          {"AuthKey", false}, {"SessionKey", false}};
    std::int32_t orders = 0;
    for (const Case& k : cases) {
        ASSERT_EQ(limiter.ApiRequestAllowed(1, QString::fromLatin1(k.kind)), "SUCCESS") << k.kind;
        orders += k.isOrder ? 1 : 0;
        EXPECT_EQ(c().DailyOrderCount, orders) << k.kind;
    }
    EXPECT_EQ(c().DailyApiCount, 8);
}

TEST_F(RateLimiter, StatusQueriesCountNothing) {
    ASSERT_EQ(order(), "SUCCESS");
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(limiter.GetApiLimitStatus(1), "1 of 10");
        EXPECT_EQ(limiter.GetOrderRateStatus(1), "SUCCESS");
    }
    EXPECT_EQ(c().DailyApiCount, 1);
    EXPECT_EQ(c().FiveMinuteCount, 1);
    EXPECT_EQ(c().MinuteCount, 1);
}

TEST_F(RateLimiter, WallClockJumpDoesNotStretchAWindow) {
    for (int i = 0; i < 10; ++i) ASSERT_EQ(order(), "SUCCESS");
    // setNow moves only the wall clock, while advance also moves the time the windows are measured
    // by. Measured on the wall clock, the full window would seem to end an hour ahead and the next
    // order would be refused.
    clock.setNow(clock.now().addSecs(-3600));  // the wall clock is set back an hour
    clock.advance(1s);
    EXPECT_EQ(order(), "SUCCESS");
    EXPECT_EQ(c().SecondCount, 1);
}

TEST(RateLimiterConfig, FromSettings) {
    RobotSettings settings;
    // With ApiLimitsSaved not set, the defaults apply; otherwise a trader who never saved limits
    // would trade with none switched on.
    ApiLimitConfig unsaved = ApiLimitConfig::FromSettings(settings);
    EXPECT_EQ(unsaved.PerSecondLimit, 10);
    EXPECT_EQ(unsaved.PerMinuteLimit, 60);
    EXPECT_TRUE(unsaved.PerSecondOn && unsaved.PerMinuteOn);
    settings.ApiLimitsSaved = true;
    settings.ApiLimitPerSecond = 5;
    settings.ApiLimitPerMinute = 30;
    settings.ApiLimitPerSecondOn = true;
    settings.ApiLimitOTROn = true;
    settings.ApiLimitPer5MinutesOn = true;
    ApiLimitConfig saved = ApiLimitConfig::FromSettings(settings);
    EXPECT_EQ(saved.PerSecondLimit, 5);
    EXPECT_EQ(saved.PerMinuteLimit, 30);
    EXPECT_TRUE(saved.PerSecondOn && saved.OrderTradeRatioOn && saved.FiveMinuteOn);
    // A saved number does not switch its limit on: the minute limit is 30 but stays off because
    // its own switch was not set.
    EXPECT_FALSE(saved.PerMinuteOn || saved.DailyOrderOn || saved.DailyApiOn);
}

// The daily order cap and the daily request cap each follow their own switch.
TEST(RateLimiterConfig, EachDailyCapHasItsOwnSwitch) {
    RobotSettings settings;
    settings.ApiLimitsSaved = true;
    // The two mixed pairs would expose switches that are swapped or shared; the last shows that
    // both can be on together.
    for (const auto& [orders, requests] :
         {std::pair{true, false}, std::pair{false, true}, std::pair{true, true}}) {
        settings.ApiLimitOrdersPerDayOn = orders;
        settings.ApiLimitPerDayOn = requests;
        const ApiLimitConfig config = ApiLimitConfig::FromSettings(settings);
        EXPECT_EQ(config.DailyOrderOn, orders);
        EXPECT_EQ(config.DailyApiOn, requests);
    }
}

}  // namespace
}  // namespace zentor
