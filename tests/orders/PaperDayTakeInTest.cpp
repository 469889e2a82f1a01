// The order pipeline's paper day: a run's paper fills kept as they are booked, and a pipeline
// started again the same day on the same file holding the positions, the P/L rows and the booked
// figures the first one left, to the paisa; another day's file, a deleted day and a contract the
// master no longer has.

#include "orders/OrderPipeline.h"
#include "tests/support/PrintQString.h"
#include "tests/support/Sides.h"
#include "tests/trademanager/TradeManagerFixture.h"
#include "trademanager/MdlTradeManagerLookups.h"
#include "trademanager/MdlTradeManagerProfitAndLoss.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <tuple>

namespace zentor::test {
namespace {

using ::zentor::test::kBuy;
using ::zentor::test::kSell;

// One run of the program: its own tables and entries, the paper day in `path`, two futures.
struct PaperRun {
    explicit PaperRun(const QString& path,
                      const QDateTime& now = QDateTime(QDate(2026, 1, 5), QTime(10, 0))) {
        w.clock.setNow(now);
        w.state.TradingState = TradingStates::Paper;
        w.robot.ApiFailedRequestCount = 1;
        w.serverClock.SetServerClock(now.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
        for (const char* symbol : {"NIFTY26JANFUT", "BANKNIFTY26JANFUT"}) {
            SymbolSetup setup;
            setup.tradingSymbol = QString::fromLatin1(symbol);
            setup.lotSize = 25;
            setup.lastPrice = 200;
            scrips.push_back(w.addSymbol(setup));
        }
        pipeline.Identity().UserName = QStringLiteral("DEMO");
        pipeline.KeepPaperDayIn(path);
    }
    // The trader's order of `qty` on the scrip's entry, filled on paper at `price`.
    void trade(std::int32_t scrip, const QString& side, std::int32_t qty, double price) {
        std::int32_t t = MdlTradeManager::GetTradeManagerIndex(w.state, scrip);
        if (t < 1) t = w.addEntry(scrip);
        w.state.at(t).Quantity = qty;
        w.quotes.SymbolAt(scrip)->LastPrice = price;
        ASSERT_GT(pipeline.OrderInitiation(scrip, side, OrderKinds::FromPosition, OrderInitiators::Customer),
                  0);
        pipeline.PendingOrderExecute(PendingModes::Paper);
        w.clock.advance(std::chrono::seconds(1));
    }
    // The start: the paper day taken back and each scrip given an entry, as the shell does.
    std::vector<std::int32_t> start() {
        const std::vector<std::int32_t> taken = pipeline.TakeInPaperDay();
        for (const std::int32_t scrip : taken)
            if (MdlTradeManager::GetTradeManagerIndex(w.state, scrip) < 1) w.addEntry(scrip);
        if (!taken.empty()) pipeline.TakenInEntriesAdded();
        return taken;
    }
    // The day's booked figure, as the robot timer books it.
    std::int64_t bookedPaise() {
        const auto rows = pipeline.RealisedRows();
        MdlTradeManager::GetFixedNetPLDetails(w.services, rows);
        return w.state.FixedNetPaise;
    }
    std::vector<QString> redLines() const {
        std::vector<QString> lines;
        for (const auto& line : w.eventLog.lines)
            if (line.colour == 0x0000FFu) lines.push_back(line.text);
        return lines;
    }

    TradeManagerWorld w;
    OrderPipeline pipeline{w.services};
    std::vector<std::int32_t> scrips;
};

// The book of one run as it reads: open positions, P/L rows (all of paper closes) and the orders,
// every price to the last bit.
struct PaperRunBook {
    std::vector<std::tuple<std::int32_t, QString, std::int32_t, double>> positions;
    std::vector<std::tuple<std::int32_t, std::int32_t, double, double, double, double, bool, bool>> rows;
    std::vector<
        std::tuple<QString, std::int32_t, double, QString, std::int32_t, std::int32_t, QString, std::int32_t>>
        orders;
};

PaperRunBook paperRunBookOf(const OrderPipeline& pipeline) {
    PaperRunBook b;
    for (std::size_t p = 1; p < pipeline.Book().NetPositions.size(); ++p) {
        const NetPosition& pos = pipeline.Book().NetPositions[p];
        if (pos.HasRequest) b.positions.emplace_back(pos.ScripID, pos.BuySell, pos.NetQty, pos.AvgPrice);
    }
    for (std::size_t r = 1; r < pipeline.Book().PLReports.size(); ++r) {
        const PLReport& row = pipeline.Book().PLReports[r];
        b.rows.emplace_back(row.ScripID, row.BuyQty, row.BuyValue, row.SellValue, row.BuyAvgPrice,
                            row.SellAvgPrice, row.HasRequest, row.Paper);
    }
    for (const OrderRequest& r : pipeline.Requests().OrderRequests)
        b.orders.emplace_back(r.BuySell, r.Quantity, r.OrderPrice, r.OrderDate, r.InitiationType,
                              r.InitiatedBy, r.Status, r.MadeInState);
    return b;
}

void expectSameBook(const OrderPipeline& was, const OrderPipeline& is) {
    const PaperRunBook before = paperRunBookOf(was);
    const PaperRunBook after = paperRunBookOf(is);
    EXPECT_EQ(after.positions, before.positions);
    EXPECT_EQ(after.rows, before.rows);
    EXPECT_EQ(after.orders, before.orders);
    for (const auto& row : after.rows) EXPECT_TRUE(std::get<7>(row)) << "a row of paper closes stays apart";
}

class PaperDayTakeIn : public ::testing::Test {
protected:
    QString path() const { return files.path(QStringLiteral("\\Data\\PaperDay.txt")); }
    TempRoot files;
};

// A day of paper trades on two scrips (an average of two prices that no paisa holds, part closes,
// a reversal), the program quit with positions open and started again the same day: the same
// positions at the same exact averages, the same P/L rows and the same booked paise; the entries
// hold the positions; the Order Book has every order again with its time, side, quantity and price.
TEST_F(PaperDayTakeIn, ARunStartedAgainTheSameDayHoldsWhatTheFirstLeftToThePaisa) {
    PaperRun first(path());
    const std::int32_t nifty = first.scrips[0];
    const std::int32_t bank = first.scrips[1];
    first.trade(nifty, kBuy, 50, 22339.75);
    first.trade(nifty, kBuy, 50, 22307.5);  // 100 at 22323.625
    first.trade(nifty, kSell, 75, 22295.45);
    first.trade(bank, kSell, 25, 48120.35);
    first.trade(bank, kBuy, 25, 48101.1);
    first.trade(bank, kBuy, 50, 48110.05);
    first.trade(bank, kSell, 75, 48133.3);  // closes 50 and reverses to 25 SELL
    const std::int64_t booked = first.bookedPaise();
    ASSERT_NE(booked, 0);
    EXPECT_EQ(
        first.pipeline.PaperAtQuit(),
        QStringLiteral("\r\n\r\nOn paper, taken back at the next start today: BUY NIFTY26JANFUT 25, SELL "
                       "BANKNIFTY26JANFUT 25"));

    PaperRun second(path(), first.w.clock.now());
    EXPECT_EQ(second.start(), (std::vector<std::int32_t>{nifty, bank}));
    expectSameBook(first.pipeline, second.pipeline);
    EXPECT_EQ(second.bookedPaise(), booked);
    for (const std::int32_t scrip : {nifty, bank}) {
        const TradeManagerEntry& was =
            first.w.state.at(MdlTradeManager::GetTradeManagerIndex(first.w.state, scrip));
        const TradeManagerEntry& is =
            second.w.state.at(MdlTradeManager::GetTradeManagerIndex(second.w.state, scrip));
        EXPECT_EQ(is.NetQty, was.NetQty);
        EXPECT_EQ(is.BookSide, was.BookSide);
        EXPECT_EQ(is.NetPrice, was.NetPrice);
        EXPECT_TRUE(is.PositionOpen);
        EXPECT_FALSE(is.PositionAtBroker);
        EXPECT_EQ(is.BookedPL, was.BookedPL);
    }
    for (const OrderRequest& r : second.pipeline.Requests().OrderRequests)
        if (r.RecordNo > 0) {
            EXPECT_EQ(r.MadeInState, TradingStates::Paper) << r.RecordNo;
        }
    EXPECT_TRUE(second.redLines().empty());
    ASSERT_FALSE(second.w.eventLog.lines.empty());
    EXPECT_EQ(
        second.w.eventLog.lines.back().text.toStdString(),
        "Paper day taken back from " + QDir::toNativeSeparators(path()).toStdString() +
            ": 7 fills of today; held on paper: BUY NIFTY26JANFUT 25, SELL BANKNIFTY26JANFUT 25; booked on "
            "paper " +
            QString::number(static_cast<double>(booked) / 100, 'f', 2).toStdString() + ".");

    // Once a run: the login of the same run again takes nothing in twice.
    EXPECT_TRUE(second.pipeline.TakeInPaperDay().empty());
    EXPECT_EQ(second.pipeline.Requests().requestUpperBound(), first.pipeline.Requests().requestUpperBound());

    // The second run trades on and closes; a third start of the day holds all of it.
    second.trade(nifty, kSell, 25, 22301.2);
    second.trade(bank, kBuy, 25, 48090.15);
    EXPECT_EQ(second.pipeline.PaperAtQuit(), QString());
    PaperRun third(path(), second.w.clock.now());
    third.start();
    expectSameBook(second.pipeline, third.pipeline);
    EXPECT_EQ(third.bookedPaise(), second.bookedPaise());
}

// The next day the file is of another day: nothing is taken in, and nothing is said.
TEST_F(PaperDayTakeIn, TheNextDayStartsFromNothing) {
    PaperRun first(path());
    first.trade(first.scrips[0], kSell, 50, 22339.75);
    PaperRun nextDay(path(), first.w.clock.now().addDays(1));
    EXPECT_TRUE(nextDay.start().empty());
    EXPECT_EQ(nextDay.pipeline.Requests().requestUpperBound(), 0);
    EXPECT_EQ(nextDay.bookedPaise(), 0);
    EXPECT_TRUE(nextDay.w.eventLog.lines.empty());
}

// Deleting all orders deletes the day's paper orders: a start again the same day takes none back.
TEST_F(PaperDayTakeIn, DeletingAllOrdersLeavesNothingToTakeBack) {
    PaperRun first(path());
    first.trade(first.scrips[0], kSell, 50, 22339.75);
    first.pipeline.Process().DeleteAllOrders();
    PaperRun second(path(), first.w.clock.now());
    EXPECT_TRUE(second.start().empty());
    EXPECT_EQ(second.pipeline.Requests().requestUpperBound(), 0);
}

// A fill of a contract the master loaded now does not have, and a line that cannot be read, are each
// named in red; the fills around them are taken back, and both lines stay in the file.
TEST_F(PaperDayTakeIn, WhatCannotBeTakenBackIsNamedInRedAndTheRestIsTaken) {
    PaperRun first(path());
    first.trade(first.scrips[0], kBuy, 50, 22339.75);
    first.trade(first.scrips[1], kSell, 25, 48120.35);
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("{\"exchange\":\"NFO\",\"tok\n");
    file.close();

    PaperRun second(path(), first.w.clock.now());
    second.w.quotes.SymbolAt(second.scrips[1])->Token = 99999;  // the master's contract is another now
    EXPECT_EQ(second.start(), std::vector<std::int32_t>{second.scrips[0]});
    const std::vector<QString> red = second.redLines();
    ASSERT_EQ(red.size(), 2u);
    EXPECT_EQ(red[0].toStdString(),
              "The paper day " + QDir::toNativeSeparators(path()).toStdString() +
                  " could not be read at line 4: {\"exchange\":\"NFO\",\"tok. That fill is "
                  "not taken back; the line stays in the file.");
    EXPECT_EQ(red[1].toStdString(),
              "A paper fill of today is not in the symbol master: SELL BANKNIFTY26JANFUT "
              "(NFO) 25. It is not taken back; the line stays in " +
                  QDir::toNativeSeparators(path()).toStdString() + ".");
    const TradeManagerEntry& e =
        second.w.state.at(MdlTradeManager::GetTradeManagerIndex(second.w.state, second.scrips[0]));
    EXPECT_EQ(e.NetQty, 50);

    second.trade(second.scrips[0], kSell, 50, 22350);
    const QString text = QString::fromUtf8(TempRoot::readAll(path()));
    EXPECT_TRUE(text.contains(QStringLiteral("BANKNIFTY26JANFUT"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("{\"exchange\":\"NFO\",\"tok\n"))) << text.toStdString();
}

// A file that cannot be written: the trader is told in red at once, and the Quit question says the
// position held on paper is lost rather than taken back.
TEST_F(PaperDayTakeIn, AFileThatCannotBeWrittenIsToldAndTheQuitSaysSo) {
    PaperRun run(files.path(QStringLiteral("\\Data\\no such folder\\PaperDay.txt")));
    run.trade(run.scrips[0], kSell, 50, 22339.75);
    const std::vector<QString> red = run.redLines();
    ASSERT_EQ(red.size(), 1u);
    EXPECT_TRUE(red[0].startsWith(QStringLiteral("The paper day could not be written to ")))
        << red[0].toStdString();
    EXPECT_EQ(run.pipeline.PaperAtQuit(),
              QStringLiteral("\r\n\r\nOn paper, lost at the quit (the paper day could not "
                             "be written): SELL NIFTY26JANFUT 50"));
    run.trade(run.scrips[0], kBuy, 25, 22339.75);
    EXPECT_EQ(run.redLines().size(), 1u) << "told once while the writes keep failing";
}

// A run left going over midnight: the new day's first fill starts the file with the position held,
// so a start that morning holds the rest of it, and books only the day's own close.
TEST_F(PaperDayTakeIn, ARunOverMidnightCarriesItsPositionIntoTheNewDay) {
    PaperRun first(path(), QDateTime(QDate(2026, 1, 5), QTime(23, 59, 0)));
    first.trade(first.scrips[0], kBuy, 50, 22339.75);
    first.w.clock.setNow(QDateTime(QDate(2026, 1, 6), QTime(9, 20, 0)));
    first.trade(first.scrips[0], kSell, 25, 22400.25);
    PaperRun morning(path(), first.w.clock.now());
    morning.start();
    expectSameBook(first.pipeline, morning.pipeline);
    EXPECT_EQ(morning.bookedPaise(), 25 * 6050);
}

}  // namespace
}  // namespace zentor::test
