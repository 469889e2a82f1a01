// A paper day across a restart of the program the same day, end to end with the real main window on
// the simulator: the trader's paper trades by hand, a position left open, the Quit question naming
// it as what the restart brings back; started again on the same data root, the Order Book, the net
// position at its own average price, the P/L rows and the day's booked P/L to the paisa stand where
// they were, the trader closes the position taken back, and the day's loss and profit limits go on
// from the day's figure, not from 0.

#include "orders/OrderPipeline.h"
#include "platform/grid/FlexGridModel.h"
#include "shell/MdlStatusbar.h"
#include "shell/RobotTrading.h"
#include "shell/StatusPanelHandler.h"
#include "tests/e2e/RoadFixture.h"
#include "tests/support/PrintQString.h"
#include "tools/demo/DemoHand.h"
#include "trademanager/MdlTradeManagerProfitAndLoss.h"
#include "tradewindow/windows/FrmTradeManager.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <tuple>

namespace zentor::e2e {
namespace paperday {

OrderPipeline& paperPipeline(Road& road) { return road.main->robotTrading().orders(); }

// The road with no square-off while the trader trades by hand on paper.
RoadOptions papersMorning() {
    RoadOptions options;
    options.marketClose = QTime(14, 0);
    return options;
}

// What the order book holds: open positions, P/L rows and orders, each price to the last bit.
struct PaperBook {
    std::vector<std::tuple<std::int32_t, QString, std::int32_t, double>> positions;
    std::vector<std::tuple<std::int32_t, std::int32_t, double, double, bool>> rows;
    std::vector<std::tuple<QString, std::int32_t, double, QString, QString>> orders;
    std::int64_t bookedPaise = 0;

    bool operator==(const PaperBook&) const = default;
};

PaperBook paperBookOf(Road& road) {
    PaperBook b;
    const OrderPipeline& pipeline = paperPipeline(road);
    for (std::size_t p = 1; p < pipeline.Book().NetPositions.size(); ++p) {
        const NetPosition& pos = pipeline.Book().NetPositions[p];
        if (pos.HasRequest) b.positions.emplace_back(pos.ScripID, pos.BuySell, pos.NetQty, pos.AvgPrice);
    }
    for (std::size_t r = 1; r < pipeline.Book().PLReports.size(); ++r) {
        const PLReport& row = pipeline.Book().PLReports[r];
        b.rows.emplace_back(row.ScripID, row.BuyQty, row.BuyValue, row.SellValue, row.HasRequest);
        if (row.HasRequest)
            b.bookedPaise += MdlTradeManager::PaiseOf(row.SellValue) - MdlTradeManager::PaiseOf(row.BuyValue);
    }
    const OrderRequestState& requests = pipeline.Requests();
    for (std::int32_t n = 1; n <= requests.requestUpperBound(); ++n) {
        const OrderRequest& r = requests.request(n);
        b.orders.emplace_back(r.BuySell, r.Quantity, r.OrderPrice, r.Status, r.OrderDate);
    }
    return b;
}

std::string paperBookText(const PaperBook& b) {
    std::string out = "booked paise " + std::to_string(b.bookedPaise);
    for (const auto& [scrip, side, qty, avg] : b.positions)
        out += "\nposition " + std::to_string(scrip) + " " + side.toStdString() + " " + std::to_string(qty) +
               " @ " + QString::number(avg, 'g', 17).toStdString();
    for (const auto& [side, qty, price, status, date] : b.orders)
        out += "\norder " + side.toStdString() + " " + std::to_string(qty) + " @ " +
               QString::number(price, 'g', 17).toStdString() + " " + status.toStdString() + " " +
               date.toStdString();
    return out;
}

// The trader buys and sells the entry's quantity by hand on the Stock Manager until the day has
// booked at least `rupees` whole rupees either way, and is flat.
void bookRoundTrips(Road& road, std::int64_t rupees) {
    const TradeManagerEntry& e = road.entry();
    const std::int32_t scrip = e.ScripID;
    for (int trips = 0; std::llabs(paperBookOf(road).bookedPaise) < rupees * 100; ++trips) {
        ASSERT_LT(trips, 10) << "not enough booked after 10 round trips";
        ASSERT_TRUE(TraderClicksOnTheRow(road, road.entryId, QStringLiteral("BUY")));
        ASSERT_TRUE(road.runUntil([&] { return e.NetQty == e.Quantity && road.nothingWorking(); }, 30000))
            << road.logTail();
        const SymbolRecord& quote = *road.program->quotes().SymbolAt(scrip);
        const double bought = quote.LastPrice;
        ASSERT_TRUE(road.runUntil([&] { return quote.LastPrice != bought; }, 30000))
            << "the price stood still";
        ASSERT_TRUE(TraderClicksOnTheRow(road, road.entryId, QStringLiteral("SELL")));
        ASSERT_TRUE(road.runUntil([&] { return e.NetQty == 0 && road.nothingWorking(); }, 30000))
            << road.logTail();
    }
}

// The Quit questions the trader answered.
QStringList quitQuestions(const Road& road) {
    QStringList questions;
    for (const QString& box : road.boxes)
        if (box.contains(QStringLiteral("Are you sure to Quit?"))) questions << box;
    return questions;
}

// The P/L report's "TOTAL (Rs.)" row, its P/L column.
QString plReportTotal(Road& road) {
    FrmTradeManager& window = *road.tradeManager;
    window.selectMainTab(FrmTradeManager::KeyPLReports());
    road.run(1500);
    const grid::FlexGridModel& report = window.gridModel();
    for (int r = 1; r < report.rows(); ++r)
        if (report.text(r, 14) == QLatin1String("TOTAL (Rs.)")) return report.text(r, 17);
    return QStringLiteral("<no total row>");
}

// The trader's paper day on the NIFTY future: round trips booked, then a short of 50 left open at
// the quit. The Quit question names it as what the restart brings back; started again the same day,
// everything of the day is as it was (the order book to the last bit of every price, the booked
// paise, the P/L report's total), the entry holds the short at its price, and the trader closes it
// with EXIT on the Net Positions. A second restart holds the day closed, and asks about nothing on
// paper at the quit. (The restart started the day from nothing: the Order Book, the P/L report,
// the positions and the booked P/L all empty.)
TEST(RoadPaperDay, TheDayIsTakenBackAfterARestartWithItsOpenPositionAndBookedPL) {
    Road road(papersMorning());
    ASSERT_NO_FATAL_FAILURE(road.start());
    const std::int32_t nifty = DemoHand::FindNiftyFuture(*road.program);
    const QString symbol = road.program->quotes().SymbolAt(nifty)->TradingSymbol;
    road.setQuantity(nifty, 50);
    ASSERT_NO_FATAL_FAILURE(road.openTradedCharts({nifty}));
    ASSERT_NO_FATAL_FAILURE(bookRoundTrips(road, 1));
    ASSERT_TRUE(TraderClicksOnTheRow(road, road.entryId, QStringLiteral("SELL")));
    ASSERT_TRUE(road.runUntil([&] { return road.entry().NetQty == 50 && road.nothingWorking(); }, 30000))
        << road.logTail();
    ASSERT_EQ(road.entry().BookSide, QStringLiteral("SELL"));
    const double shortPrice = road.entry().NetPrice;
    const PaperBook before = paperBookOf(road);
    ASSERT_NE(before.bookedPaise, 0);
    const QString total = plReportTotal(road);
    const std::int64_t fixedPaise = road.program->tradeManager().FixedNetPaise;
    road.expectNothingAtTheBroker();

    ASSERT_NO_FATAL_FAILURE(road.restart());
    ASSERT_EQ(quitQuestions(road).size(), 1);
    EXPECT_TRUE(quitQuestions(road).front().contains(
        QStringLiteral("On paper, taken back at the next start today: SELL ") + symbol +
        QStringLiteral(" 50")))
        << quitQuestions(road).front().toStdString();
    EXPECT_TRUE(road.boxesCut.isEmpty()) << "a line of the question under its buttons: "
                                         << road.boxesCut.join(u'\n').toStdString();

    ASSERT_NO_FATAL_FAILURE(road.openTradedCharts({nifty}));
    const TradeManagerEntry& e = road.entry();
    EXPECT_EQ(e.NetQty, 50) << paperBookText(paperBookOf(road));
    EXPECT_EQ(e.BookSide, QStringLiteral("SELL"));
    EXPECT_EQ(e.NetPrice, shortPrice);
    EXPECT_TRUE(e.PositionOpen);
    EXPECT_FALSE(e.PositionAtBroker);
    const PaperBook after = paperBookOf(road);
    EXPECT_EQ(after, before) << "before:\n" << paperBookText(before) << "\nafter:\n" << paperBookText(after);
    EXPECT_EQ(plReportTotal(road), total);
    EXPECT_EQ(road.program->tradeManager().FixedNetPaise, fixedPaise) << "the day's booked figure, in paise";
    EXPECT_EQ(road.logLinesWith(QStringLiteral("Paper day taken back from ")), 1) << road.logTail();
    EXPECT_EQ(road.logLinesWith(
                  QStringLiteral("held on paper: SELL ") + symbol + QStringLiteral(" 50; booked on paper ") +
                  QString::number(static_cast<double>(before.bookedPaise) / 100, 'f', 2) + QLatin1Char('.')),
              1)
        << road.logTail();

    // The position taken back is the trader's to close.
    ASSERT_TRUE(road.traderExits(nifty));
    ASSERT_TRUE(road.runUntil([&] { return e.NetQty == 0 && road.nothingWorking(); }, 30000))
        << road.logTail();
    const PaperBook closed = paperBookOf(road);
    EXPECT_NE(closed.bookedPaise, before.bookedPaise) << paperBookText(closed);
    EXPECT_EQ(closed.orders.size(), before.orders.size() + 1);
    road.expectNothingAtTheBroker();

    ASSERT_NO_FATAL_FAILURE(road.restart());
    ASSERT_EQ(quitQuestions(road).size(), 2);
    EXPECT_FALSE(quitQuestions(road).back().contains(QStringLiteral("On paper")))
        << quitQuestions(road).back().toStdString();
    ASSERT_NO_FATAL_FAILURE(road.openTradedCharts({nifty}));
    EXPECT_EQ(paperBookOf(road), closed) << paperBookText(paperBookOf(road));
    EXPECT_EQ(road.entry().NetQty, 0);
}

// The day's limits go on from the day's figure. The trader's paper round trips book a few rupees;
// the trader then sets the day's profit and loss limits at one rupee in the day's P/L settings
// (double-click on the status bar's day figure), and the robot stops at once. Started again the same
// day, the day's figure is the one it left, on the status bar, the ticker and the P/L report, and
// the robot stops again at once. (It started from 0 and traded on past the limits.)
TEST(RoadPaperDay, TheDaysLimitsHitBeforeTheQuitHoldAfterTheRestart) {
    Road road(papersMorning());
    ASSERT_NO_FATAL_FAILURE(road.start());
    const std::int32_t nifty = DemoHand::FindNiftyFuture(*road.program);
    road.setQuantity(nifty, 50);
    ASSERT_NO_FATAL_FAILURE(road.openTradedCharts({nifty}));
    ASSERT_NO_FATAL_FAILURE(bookRoundTrips(road, 2));
    TradeManagerState* state = &road.program->tradeManager();
    ASSERT_TRUE(road.runUntil(
        [&] {
            return MdlTradeManager::RupeesOfPaise(state->FixedNetPaise) == state->DayNetPL &&
                   std::abs(state->DayNetPL) >= 2;
        },
        10000))
        << state->DayNetPL;
    const std::int32_t day = state->DayNetPL;

    road.main->panelHandler().PanelDblClick(6);
    auto* settings = road.main->findChild<QDialog*>(QStringLiteral("FrmSettingDayPL"));
    ASSERT_NE(settings, nullptr);
    for (const char* check : {"chkNetProfit", "chkNetRisk"}) {
        auto* box = settings->findChild<QCheckBox*>(QString::fromLatin1(check));
        ASSERT_NE(box, nullptr) << check;
        if (!box->isChecked()) box->click();
    }
    for (const char* amount : {"txtNetProfitAmount", "txtNetRiskAmount"}) {
        auto* box = settings->findChild<QLineEdit*>(QString::fromLatin1(amount));
        ASSERT_NE(box, nullptr) << amount;
        box->setText(QStringLiteral("1"));
        Q_EMIT box->textEdited(box->text());
    }
    settings->findChild<QPushButton*>(QStringLiteral("CmdApply"))->click();
    settings->close();
    ASSERT_TRUE(road.runUntil([&] { return state->TradingSystemStopped; }, 10000)) << road.logTail();
    const QString hit =
        day > 0 ? QStringLiteral("HIT DAY TARGET AMOUNT @ 1") : QStringLiteral("HIT DAY RISK AMOUNT @ -1");
    EXPECT_EQ(road.logLinesWith(hit), 1) << road.logTail();

    ASSERT_NO_FATAL_FAILURE(road.restart());
    state = &road.program->tradeManager();
    ASSERT_TRUE(road.runUntil([&] { return state->TradingSystemStopped; }, 10000))
        << "the day's figure after the restart: " << state->DayNetPL << road.logTail();
    EXPECT_EQ(road.logLinesWith(hit), 1) << road.logTail();
    EXPECT_EQ(state->DayNetPL, day);
    ASSERT_NO_FATAL_FAILURE(
        ExpectTheDaysFigureShown(road, QString::number(day), "the day's figure the first run left"));
}

}  // namespace paperday
}  // namespace zentor::e2e
