// A scrip's own risk limit at the broker beside the day's paper trades of it, end to end at Zebu on
// the simulator with the real main window: the trader's paper round trip of the NIFTY future in the
// morning (twenty lots), then, connected, a position of one lot at the broker that the robot
// manages on the chart's "Robotic" strategy (no strategy orders) with the scrip's risk limit on.
// The limit reads the broker's trips and the position's mark: a paper loss never stops the live
// scrip, a paper profit never holds back its limit.

#include "chart/forms/ChartDesk.h"
#include "chart/forms/FrmChart.h"
#include "chart/window/ChartWindow.h"
#include "marketdata/QuoteStore.h"
#include "settings_store/RobotSettings.h"
#include "tests/e2e/RoadFixture.h"
#include "tools/demo/DemoHand.h"
#include "tradewindow/windows/FrmTradeManager.h"

#include <gtest/gtest.h>
#include <QAction>
#include <cmath>

namespace zentor::e2e {
namespace stocklimits {

constexpr std::int32_t kPaperQty = 1000;  // twenty lots on paper
constexpr std::int32_t kLiveQty = 50;      // one lot at the broker

// Markets open to 14:00, and each leg of the market's run lasts twenty minutes: the price keeps its
// way long enough to read it and trade it.
RoadOptions slowLegs() {
    RoadOptions options = WithoutSquareOffInTheMorning();
    options.trendMinutes = 20;
    return options;
}

const SymbolRecord& quoteOf(Road& road, std::int32_t scrip) { return *road.program->quotes().SymbolAt(scrip); }

// The way the market runs now, read from a move of five points (more than its noise): true rising.
bool rising(Road& road, std::int32_t scrip) {
    const SymbolRecord& quote = quoteOf(road, scrip);
    const double from = quote.LastPrice;
    EXPECT_TRUE(road.runUntil([&] { return std::abs(quote.LastPrice - from) >= 5; }, 30000)) << "the price stood still";
    return quote.LastPrice > from;
}

// The trader's order of the entry's quantity on the Stock Manager, filled and nothing working after.
void traderFills(Road& road, const QString& side, std::int32_t netQty) {
    ASSERT_TRUE(road.traderOrders(side));
    ASSERT_TRUE(road.runUntil([&] { return road.entry().NetQty == netQty && road.nothingWorking(); }, 30000))
        << road.requestsText() << road.logTail();
}

// The trader's paper round trip of the entry's quantity: opened with the market's run for a profit
// (against it for a loss), closed once the price has gone `points` that way from the fill.
void paperTrip(Road& road, bool forProfit, double points) {
    const TradeManagerEntry& e = road.entry();
    const bool buy = rising(road, e.ScripID) == forProfit;
    ASSERT_NO_FATAL_FAILURE(traderFills(road, buy ? QStringLiteral("BUY") : QStringLiteral("SELL"), e.Quantity));
    const double price = e.NetPrice;
    const SymbolRecord& quote = quoteOf(road, e.ScripID);
    ASSERT_TRUE(road.runUntil(
        [&] {
            const double gain = buy ? quote.LastPrice - price : price - quote.LastPrice;
            return forProfit ? gain >= points : gain <= -points;
        },
        60000))
        << "the price never went " << points << " points that way";
    ASSERT_NO_FATAL_FAILURE(traderFills(road, buy ? QStringLiteral("SELL") : QStringLiteral("BUY"), 0));
}

// Paper in the morning: the NIFTY future charted with twenty lots, the robot not started, and the
// trader's paper round trip; then the account connected by its button, the chart put on the
// "Robotic" strategy (the robot manages positions, the chart sends no orders), and one lot the
// trader's quantity at the broker. Gives the paper day's P/L in whole rupees.
void paperMorningThenConnected(Road& road, bool paperProfit, double points, std::int64_t& paperPL) {
    ASSERT_NO_FATAL_FAILURE(road.start());
    const std::int32_t nifty = DemoHand::FindNiftyFuture(*road.program);
    road.setQuantity(nifty, kPaperQty);
    ASSERT_NO_FATAL_FAILURE(road.openTradedCharts({nifty}));
    ASSERT_NO_FATAL_FAILURE(paperTrip(road, paperProfit, points));
    road.expectNothingAtTheBroker();
    paperPL = std::llround(road.bookedPL(nifty));

    ASSERT_NO_FATAL_FAILURE(road.connectByTheAccountButton());
    FrmChart* form = road.main->chartDesk().ActiveChartForm();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(&form->chartWindow(), road.chart);
    QAction* robotic = form->menu().action(QStringLiteral("mnuRobotStrategy"));
    ASSERT_NE(robotic, nullptr);
    robotic->trigger();
    ASSERT_EQ(road.chart->signal.ChartStrategyID, 1);
    road.entry().Quantity = kLiveQty;  // the trader's quantity at the broker
}

// The scrip's risk limit on, at `amount` rupees, in the trading settings and on the entry.
void scripRiskLimit(Road& road, std::int32_t amount) {
    RobotSettings& settings = road.program->robotSettings();
    settings.StockRiskOn = true;
    settings.StockRiskAmount = amount;
    road.entry().StockRiskOn = true;
    road.entry().StockRiskAmount = amount;
}

void startRobot(Road& road) {
    QAction* startAll = road.tradeManager->menuItem(QStringLiteral("mnuStartALL"));
    ASSERT_NE(startAll, nullptr);
    startAll->trigger();
    ASSERT_TRUE(road.entry().RobotTradeOn);
}

// A paper loss of about 5000 in the morning; at the broker one lot held the way the market runs,
// with the scrip's risk at half the paper loss: the live position's mark stays far inside it. The
// robot manages the position and leaves it: no risk line, the scrip not stopped, the lot held at the
// broker; the paper loss stands apart from the broker's trips. (The limit read the paper loss with
// the mark, past the risk at the first second: "NET RISK/STOCK amount reached", STOPPED TRADING, and
// the robot sold the live lot.)
TEST(RoadStockLimits, APaperLossNeverStopsTheLiveScrip) {
    Road road(slowLegs());
    std::int64_t paperPL = 0;
    ASSERT_NO_FATAL_FAILURE(paperMorningThenConnected(road, false, 5, paperPL));
    ASSERT_LE(paperPL, -3000) << "the paper morning's P/L";
    const std::int32_t risk = static_cast<std::int32_t>(-paperPL / 2);
    ASSERT_NO_FATAL_FAILURE(scripRiskLimit(road, risk));

    const bool up = rising(road, road.entry().ScripID);
    ASSERT_NO_FATAL_FAILURE(traderFills(road, up ? QStringLiteral("BUY") : QStringLiteral("SELL"), kLiveQty));
    TradeManagerEntry& e = road.entry();
    ASSERT_TRUE(e.PositionAtBroker);
    ASSERT_NO_FATAL_FAILURE(startRobot(road));
    // Four minutes of the market, each second a pass of the robot.
    road.run(4000);
    EXPECT_EQ(road.logLinesWith(QStringLiteral("NET RISK/STOCK amount reached")), 0)
        << "paper " << paperPL << ", risk " << risk << ", mark " << e.MtoM << "\n"
        << road.eventLines().join(u'\n').toStdString();
    EXPECT_FALSE(e.TradingStopped);
    EXPECT_EQ(e.NetQty, kLiveQty) << road.requestsText();
    EXPECT_GT(e.MtoM, -risk) << "the live mark itself reached the risk: the market turned";
    EXPECT_EQ(e.BookedPL, 0) << "no trip at the broker yet";
    EXPECT_EQ(e.PaperBookedPL, paperPL) << "the paper trip, apart";
    road.expectPositionsAreTheBrokers();
}

// A paper profit of about 8000 in the morning; at the broker one lot held against the market's run,
// with the scrip's risk at 500 (ten points of the lot). Once the lot's own loss passes 500 the robot
// exits it: "NET RISK/STOCK amount reached ... @ 500", the scrip stopped, the broker flat with a
// loss, and the paper profit still apart. (The limit read the paper profit with the mark: the lot
// would have had to lose the whole paper profit and 500 more, and was held while the broker's P/L
// ran on into the loss.)
TEST(RoadStockLimits, APaperProfitNeverHoldsBackTheLiveLimit) {
    Road road(slowLegs());
    std::int64_t paperPL = 0;
    ASSERT_NO_FATAL_FAILURE(paperMorningThenConnected(road, true, 8, paperPL));
    ASSERT_GE(paperPL, 6000) << "the paper morning's P/L";
    ASSERT_NO_FATAL_FAILURE(scripRiskLimit(road, 500));
    const QString symbol = road.entry().TradingSymbol;

    const bool up = rising(road, road.entry().ScripID);
    ASSERT_NO_FATAL_FAILURE(traderFills(road, up ? QStringLiteral("SELL") : QStringLiteral("BUY"), kLiveQty));
    TradeManagerEntry& e = road.entry();
    ASSERT_TRUE(e.PositionAtBroker);
    ASSERT_NO_FATAL_FAILURE(startRobot(road));
    const QString line = QStringLiteral("NET RISK/STOCK amount reached in ") + symbol + QStringLiteral(" @ 500");
    ASSERT_TRUE(road.runUntil(
        [&] { return road.logLinesWith(line) == 1 && e.NetQty == 0 && road.nothingWorking(); }, 60000))
        << "paper " << paperPL << ", held " << e.NetQty << ", mark " << e.MtoM << "\n"
        << road.eventLines().join(u'\n').toStdString();
    EXPECT_TRUE(e.TradingStopped);
    EXPECT_EQ(e.StopCode, StopCodes::StopLossHitLimit);
    EXPECT_LT(BrokerBookedPaise(road, symbol), 0) << "the broker's trip of the lot is a loss";
    road.run(1500);
    EXPECT_EQ(e.PaperBookedPL, paperPL) << "the paper trip, apart";
    EXPECT_EQ(e.BookedPL, WholeRupeesOfPaise(BrokerBookedPaise(road, symbol))) << "the broker's trip";
    road.expectPositionsAreTheBrokers();
}

}  // namespace stocklimits
}  // namespace zentor::e2e
