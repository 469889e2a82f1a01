/*
 * Checks when a one-minute candle raises a price alert and what the alert says. check() writes a
 * candle into symbol 2's quote and runs the rule once; the rule reports to the recording watch and
 * notes the alerted minute in the same quote. That noted minute carries over between calls and is
 * what holds back a second alert, so the tests reset or preset it to choose the starting state.
 */
#include "marketwatch/OneMinuteAlert.h"

#include "marketdata/QuoteStore.h"

#include <gtest/gtest.h>

#include <vector>

namespace zentor::test {
namespace {

struct RecordingActionWatch final : ActionWatchLog {
    void LogEvent(std::int32_t symbolNumber, const QString& description) override {
        rows.emplace_back(symbolNumber, description);
    }
    std::vector<std::pair<std::int32_t, QString>> rows;
};

class OneMinuteAlertTest : public ::testing::Test {
protected:
    void SetUp() override { quotes.Recreate(3); }
    QuoteRecord& quote() { return *quotes.QuoteAt(2); }
    bool check(double barMinuteKey, double changePct) {
        quote().BarMinuteKey = barMinuteKey;
        // A candle from 100 - changePct to 100 has changed by changePct per cent of its close.
        quote().BarOpen = 100.0 - changePct;
        quote().BarClose = 100.0;
        return OneMinuteAlert::CheckPercentbreakOut(quotes, watch, 2);
    }

    QuoteStore quotes;
    RecordingActionWatch watch;
};

constexpr double kMinute = 20250310091500;

TEST_F(OneMinuteAlertTest, ThresholdsAndTexts) {
    struct Case {
        double change;
        const char* text;  // nullptr: no alert
    };
    // Both limits are inclusive: an open of 99.5 gives exactly +0.5 and alerts. For 0.52 the
    // subtraction from 100 is not exact, so the text has to show a rounded number.
    const std::vector<Case> cases = {
        {0.5, "Alerts - Price changes cross UP (+ 0.5) by very short interval: one-minute"},
        {0.52, "Alerts - Price changes cross UP (+ 0.52) by very short interval: one-minute"},
        {0.49, nullptr},
        {0, nullptr},
        {-0.49, nullptr},
        {-0.5, "Alerts - Price changes cross DOWN (-0.5) by very short interval: one-minute"},
        {-0.75, "Alerts - Price changes cross DOWN (-0.75) by very short interval: one-minute"},
    };
    for (const Case& c : cases) {
        watch.rows.clear();
        // The cases share one minute, so without this reset the first alert would silence the
        // later ones.
        quote().LastAlertMinuteKey = 0;
        EXPECT_EQ(check(kMinute, c.change), c.text != nullptr) << c.change;
        if (c.text) {
            ASSERT_EQ(watch.rows.size(), 1u);
            EXPECT_EQ(watch.rows[0].first, 2);
            EXPECT_EQ(watch.rows[0].second, QString::fromLatin1(c.text));
            EXPECT_EQ(quote().LastAlertMinuteKey, kMinute);
        } else {
            EXPECT_TRUE(watch.rows.empty());
            EXPECT_EQ(quote().LastAlertMinuteKey, 0);
        }
    }
}

TEST_F(OneMinuteAlertTest, OneAlertPerMinuteBar) {
    EXPECT_FALSE(check(kMinute, 0.2));  // below the threshold: the minute may still alert
    EXPECT_TRUE(check(kMinute, 0.8));
    EXPECT_FALSE(check(kMinute, 0.8));
    EXPECT_FALSE(check(kMinute, -0.9));
    // The key ends in HHmmss, so adding 100 moves 09:15:00 to 09:16:00.
    EXPECT_TRUE(check(kMinute + 100, 0.6));  // the next minute bar
    EXPECT_EQ(watch.rows.size(), 2u);

    // An alert minute newer than the bar (the bar data was reset): quiet until a later bar.
    quote().LastAlertMinuteKey = kMinute + 500;
    // The noted minute is 09:20; a bar of 09:17 stays quiet and one of 09:21 alerts.
    EXPECT_FALSE(check(kMinute + 200, 1.0));
    EXPECT_TRUE(check(kMinute + 600, 1.0));
}

TEST_F(OneMinuteAlertTest, SymbolOutsideTheStoreDoesNothing) {
    // The store holds symbols 1 to 3, so 4 is the first number past the end.
    for (const std::int32_t n : {0, 4, -1})
        EXPECT_FALSE(OneMinuteAlert::CheckPercentbreakOut(quotes, watch, n));
    EXPECT_TRUE(watch.rows.empty());
}

}  // namespace
}  // namespace zentor::test
