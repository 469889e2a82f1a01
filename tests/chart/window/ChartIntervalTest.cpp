/*
 * Checks RequestChartInterval, which notes a wanted interval on the chart window and raises a
 * reload flag, along with small helpers for extreme values and short strategy names. The request
 * works with two fields: ChartPrvInterval, the interval shown, and ChartReqInterval, the one asked
 * for. When they differ after the call, the reload flag is set and a line goes to the event log.
 */
#include "chart/window/ChartInterval.h"
#include "chart/window/StrategyNames.h"

#include "platform/BasicError.h"
#include "tests/chart/window/ChartWindowFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace zentor {
namespace {

class IntervalRequest : public ::testing::Test {
protected:
    // The window starts with 1 as both the interval shown and the one asked for, so nothing is
    // pending.
    IntervalRequest() {
        w.StockChart.Symbol = QStringLiteral("ACME-EQ");
        w.requests.ChartPrvInterval = 1;
        w.requests.ChartReqInterval = 1;
    }

    test::ChartWindowFixture f;
    ChartWindow& w = *f.window;
};

TEST_F(IntervalRequest, ANewIntervalAsksForAReloadAndSaysSo) {
    MdlChart::RequestChartInterval(&w, 5, QStringLiteral("5 Minutes"));
    EXPECT_EQ(w.requests.ChartReqInterval, 5);
    EXPECT_TRUE(w.requests.ReqChartReLoading);
    EXPECT_EQ(f.eventLog.lines, QStringList({"Request to ACME-EQ - 5 Minutes chart interval."}));
    EXPECT_EQ(f.eventLog.colours.front(), 0U);
}

TEST_F(IntervalRequest, TheIntervalShownOrNotAllowedChangesNothing) {
    // 1 is already shown, and 20 and 300 aren't allowed intervals. Through the three calls both
    // fields stay at 1, so there is no reload.
    MdlChart::RequestChartInterval(&w, 1, QStringLiteral("1 Minutes"));
    MdlChart::RequestChartInterval(&w, 20, QStringLiteral("20"));
    MdlChart::RequestChartInterval(&w, 300, QStringLiteral("300"));
    EXPECT_EQ(w.requests.ChartReqInterval, 1);
    EXPECT_FALSE(w.requests.ReqChartReLoading);
    EXPECT_TRUE(f.eventLog.lines.isEmpty());
}

TEST_F(IntervalRequest, ANotAllowedIntervalRepeatsARequestStillPending) {
    MdlChart::RequestChartInterval(&w, 15, QStringLiteral("15 Minutes"));
    // Clears the flag by hand while 15 is still wanted and 1 still shown. The refused 20 then
    // leaves 15 in place, but 15 and 1 differ, so the flag is raised again, and the log line
    // carries the caller's text Twenty.
    w.requests.ReqChartReLoading = false;
    MdlChart::RequestChartInterval(&w, 20, QStringLiteral("Twenty"));
    EXPECT_EQ(w.requests.ChartReqInterval, 15);
    EXPECT_TRUE(w.requests.ReqChartReLoading);
    EXPECT_EQ(f.eventLog.lines.back(), QStringLiteral("Request to ACME-EQ - Twenty chart interval."));
}

TEST_F(IntervalRequest, DailyWeeklyAndMonthlyAreAllowedAndNoActiveChartIsHarmless) {
    for (const std::int32_t minutes : {1440, 10080, 43200}) {
        MdlChart::RequestChartInterval(&w, minutes, QStringLiteral("D"));
        EXPECT_EQ(w.requests.ChartReqInterval, minutes);
    }
    MdlChart::RequestChartInterval(nullptr, 5, QStringLiteral("5 Minutes"));
    EXPECT_FALSE(MdlChart::IsAllowedChartInterval(0));
    EXPECT_TRUE(MdlChart::IsAllowedChartInterval(45));
}

TEST(ValueHelpers, LargestAndSmallestElement) {
    const std::vector<double> values{101.5, 99.0, 101.5};
    EXPECT_DOUBLE_EQ(MdlChart::GetMaxValue(values), 101.5);
    EXPECT_DOUBLE_EQ(MdlChart::GetMinValue(values), 99.0);
    const std::vector<double> one{7.25};
    EXPECT_DOUBLE_EQ(MdlChart::GetMaxValue(one), 7.25);
    EXPECT_DOUBLE_EQ(MdlChart::GetMinValue(one), 7.25);
    // An empty list has no largest element, so it raises an error instead of returning a number.
    EXPECT_THROW(MdlChart::GetMaxValue({}), BasicError);
}

TEST(StrategyShortNames, PairAndSpreadTexts) {
    EXPECT_EQ(MdlChart::GetStrategyShortName(0), QStringLiteral("Dynmc"));
    EXPECT_EQ(MdlChart::GetStrategyShortName(11), QStringLiteral("HTR+"));
    EXPECT_EQ(MdlChart::GetStrategyShortName(13), QStringLiteral("PHL"));
    EXPECT_EQ(MdlChart::GetSpreadShortName(2), QStringLiteral("LS.Fly"));
    EXPECT_EQ(MdlChart::GetSpreadShortName(5), QStringLiteral("Pair"));
    // Number 12 is a gap between the valid 11 and 13; it gives an empty text, as do -1 and 14 at
    // the ends.
    for (const std::int32_t missing : {12, -1, 14})
        EXPECT_TRUE(MdlChart::GetStrategyShortName(missing).isEmpty());
    for (const std::int32_t missing : {-1, 6}) EXPECT_TRUE(MdlChart::GetSpreadShortName(missing).isEmpty());
}

}  // namespace
}  // namespace zentor
