// The road's own checks fail where a fault would hide behind them: a wait for "nothing working"
// while an order's fate is UNKNOWN (it may still be working at the broker), and the comparisons
// with the simulated broker when its order list cannot be read (an empty answer is no proof that
// nothing reached the broker).

#include "orders/OrderPipeline.h"
#include "shell/RobotTrading.h"
#include "tests/e2e/RoadFixture.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace zentor::e2e {
namespace {

TEST(RoadChecks, UnknownOrdersAndAnUnreadableBrokerAreNeverTakenForNothing) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(road.start());
    EXPECT_TRUE(road.nothingWorking());

    // A placement whose answer was lost and that the broker's book could not show.
    std::deque<OrderRequest>& requests = road.main->robotTrading().orders().Requests().OrderRequests;
    OrderRequest lost;
    lost.RecordNo = static_cast<std::int32_t>(requests.size());
    lost.BuySell = QStringLiteral("BUY");
    lost.Quantity = 50;
    lost.Status = OrderStatuses::Unknown;
    requests.push_back(lost);
    EXPECT_FALSE(road.nothingWorking());
    requests.pop_back();

    // The simulator gone: its order list cannot be read, and both checks of the broker fail.
    road.expectNothingAtTheBroker();
    road.expectPositionsAreTheBrokers();
    ASSERT_TRUE(road.sim.stop());
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter intercept(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        road.expectNothingAtTheBroker();
        road.expectPositionsAreTheBrokers();
    }
    ASSERT_EQ(failures.size(), 2);
    for (int i = 0; i < failures.size(); ++i)
        EXPECT_NE(std::string(failures.GetTestPartResult(i).message()).find("could not be read"), std::string::npos)
            << failures.GetTestPartResult(i).message();
}

}  // namespace
}  // namespace zentor::e2e
