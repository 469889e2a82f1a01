// "&Get Signals" asked from a chart's menu right after each order its robot sends, in the bar the
// order went in, through the real main window and order manager: the chart is rebuilt and judged
// again in full while the signal the robot has just acted on still stands on its newest bar. The
// robot must not act on that signal a second time; its orders of the day are those of a chart of the
// same market left alone.

#include "tests/shell/SameMarketDesk.h"
#include "tests/support/PrintQString.h"

#include <gtest/gtest.h>

namespace zentor::test::signals_after_an_order {
namespace {

const QDate kMonday(2026, 12, 14);
constexpr std::int32_t kLeftAlone = 1;
constexpr std::int32_t kAsked = 2;

struct AskedCase {
    std::int32_t strategy;
    const char* name;
    friend void PrintTo(const AskedCase& c, std::ostream* os) { *os << c.name; }
};

class RobotSignalsAskedAfterAnOrder : public ::testing::TestWithParam<AskedCase> {};

TEST_P(RobotSignalsAskedAfterAnOrder, OrderNothingTwice) {
    const AskedCase c = GetParam();
    SCOPED_TRACE(c.name);
    SameMarketDesk desk(2);
    ASSERT_NE(desk.trades, nullptr);
    for (const std::int32_t scrip : {kLeftAlone, kAsked}) ASSERT_TRUE(desk.openChart(scrip, 1, c.strategy)) << scrip;
    desk.startAll();

    // Trade by trade (three a minute) to the stop of new orders.
    const QDateTime end(kMonday, QTime(15, 0));
    std::size_t seen = 0;
    int asked = 0;
    while (desk.lastTrade < end) {
        desk.tradeUntil(desk.lastTrade.addSecs(20));
        const std::size_t sent = desk.ordersOf(kAsked).size();
        if (sent == seen) continue;
        seen = sent;
        FrmChart* form = desk.formOf(kAsked);
        ASSERT_NE(form, nullptr);
        form->menu().action(QStringLiteral("mnuGetbuySignals"))->trigger();
        QCoreApplication::processEvents();
        ++asked;
    }

    const auto alone = desk.ordersOf(kLeftAlone, 1, true);
    ASSERT_GE(asked, 2) << "the robot ordered too little:" << SameMarketDesk::describe(alone);
    const auto sidesTimesPrices = [](std::vector<SameMarketDesk::Order> orders) {
        for (auto& o : orders) o.kind = 0;
        return orders;
    };
    const auto sent = desk.ordersOf(kAsked, 1, true);
    EXPECT_EQ(sidesTimesPrices(sent), sidesTimesPrices(alone))
        << "asked:     " << SameMarketDesk::describe(sent) << "\nleft alone:" << SameMarketDesk::describe(alone);
    EXPECT_EQ(desk.entryOf(kAsked).NetSide, desk.entryOf(kLeftAlone).NetSide);
    EXPECT_EQ(desk.entryOf(kAsked).NetQty, desk.entryOf(kLeftAlone).NetQty);
}

// ZigZag hands each entry over with leave to order again on the same trend, and judges a bar once
// it has closed: a chart rebuilt inside a bar must judge the bars as the chart left alone did.
const AskedCase kCases[] = {{25, "ZigZag"}};

INSTANTIATE_TEST_SUITE_P(Strategies, RobotSignalsAskedAfterAnOrder, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<AskedCase>& info) {
                             return "Id" + std::to_string(info.param.strategy);
                         });

}  // namespace
}  // namespace zentor::test::signals_after_an_order
