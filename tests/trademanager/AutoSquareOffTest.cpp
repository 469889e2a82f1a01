// The automatic square-off of one exchange.

#include "tests/trademanager/EngineFakes.h"
#include "trademanager/AutoSquareOff.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

class AutoSquareOffTest : public ::testing::Test {
protected:
    AutoSquareOffTest() {
        w.robot.OthersTextColor = 0x00FF00;
        nseBuy = addRobotEntry(
            w, w.addSymbol({QStringLiteral("SBIN"), QStringLiteral("NSE"), QStringLiteral("EQ"), 1}));
        nseSell = addRobotEntry(
            w, w.addSymbol({QStringLiteral("INFY"), QStringLiteral("NSE"), QStringLiteral("EQ"), 1}));
        nseFlat = addRobotEntry(
            w, w.addSymbol({QStringLiteral("TCS"), QStringLiteral("NSE"), QStringLiteral("EQ"), 1}));
        nfoBuy = addRobotEntry(w, w.addSymbol({QStringLiteral("NIFTY25MARFUT")}));
        w.openPosition(nseBuy, QStringLiteral("BUY"), 10, 700);
        w.openPosition(nseSell, QStringLiteral("SELL"), 5, 1500);
        w.openPosition(nfoBuy, QStringLiteral("BUY"), 50, 22000);
        stopTime = *dt::fromParts(2020, 6, 1, 15, 15, 0);
    }

    TradeManagerWorld w;
    SimOrderPort orders{w};
    std::int32_t nseBuy = 0, nseSell = 0, nseFlat = 0, nfoBuy = 0;
    dt::OleDate stopTime = 0;
};

TEST_F(AutoSquareOffTest, WaitsForTheCloseTimeOfDay) {
    w.setServerTime(15, 14, 59);
    MdlTradeManager::AutoSquareOff(w.services, orders, stopTime, QStringLiteral("NSE"));
    EXPECT_FALSE(w.state.SquaredOffFlags.Nse);
    EXPECT_TRUE(orders.requests.empty());
    EXPECT_TRUE(w.eventLog.lines.empty());
    EXPECT_FALSE(w.state.at(nseBuy).TradingStopped);

    // Only the time of day of the stop time counts.
    w.setServerTime(15, 15, 0);
    MdlTradeManager::AutoSquareOff(w.services, orders, stopTime, QStringLiteral("NSE"));
    EXPECT_TRUE(w.state.SquaredOffFlags.Nse);
    EXPECT_FALSE(w.state.SquaredOffFlags.Nfo);
    const QString announcement = QStringLiteral(
        "Request to any remaining open positions will automatically close at the current robot trade in NSE. "
        "- 15:15:00");
    ASSERT_EQ(w.eventLog.lines.size(), 1u);
    EXPECT_EQ(w.eventLog.lines[0].text, announcement);
    EXPECT_EQ(w.eventLog.lines[0].colour, 0x00FF00u);
    EXPECT_EQ(w.statusBar.texts[1], announcement);
}

TEST_F(AutoSquareOffTest, ExitsEveryPositionOfTheExchangeAndStopsItsEntries) {
    w.state.at(nseSell).StopCode = StopCodes::StopLossHitLimit;
    const std::int32_t lowerCase = addRobotEntry(
        w, w.addSymbol({QStringLiteral("ITC"), QStringLiteral("nse"), QStringLiteral("EQ"), 1}));
    w.openPosition(lowerCase, QStringLiteral("BUY"), 3, 400);
    w.setServerTime(15, 20, 0);

    MdlTradeManager::AutoSquareOff(w.services, orders, stopTime, QStringLiteral("NSE"));

    ASSERT_EQ(orders.requests.size(), 2u);
    EXPECT_EQ(orders.requests[0].ScripID, w.state.at(nseBuy).ScripID);
    EXPECT_EQ(orders.requests[0].Side, "SELL");
    EXPECT_EQ(orders.requests[1].Side, "BUY");
    for (const auto& r : orders.requests) {
        EXPECT_EQ(r.Kind, OrderKinds::Exit);
        EXPECT_EQ(r.InitiatedBy, OrderInitiators::System);
    }
    EXPECT_EQ(w.state.at(nseBuy).StopCode, StopCodes::SquaredOffAtStopTime);
    EXPECT_EQ(w.state.at(nseSell).StopCode, StopCodes::StopLossHitLimit);  // an earlier code stays
    EXPECT_TRUE(w.state.at(nseFlat).TradingStopped);                       // no position, still stopped
    EXPECT_EQ(w.state.at(nseFlat).StopCode, StopCodes::SquaredOffAtStopTime);
    EXPECT_FALSE(w.state.at(lowerCase).TradingStopped);  // "nse" is not "NSE"
    EXPECT_FALSE(w.state.at(nfoBuy).TradingStopped);
}

TEST_F(AutoSquareOffTest, AMidnightCloseTimeSquaresOffWithoutAnnouncement) {
    w.setServerTime(10, 0, 0);
    MdlTradeManager::AutoSquareOff(w.services, orders, 0.0, QStringLiteral("NFO"));
    EXPECT_TRUE(w.state.SquaredOffFlags.Nfo);
    EXPECT_TRUE(w.eventLog.lines.empty());
    EXPECT_EQ(w.statusBar.texts.count(1), 0u);
    EXPECT_EQ(orders.live(w.state.at(nfoBuy).ScripID, OrderKinds::Exit), 1);

    // Any other exchange text sets no flag.
    MdlTradeManager::AutoSquareOff(w.services, orders, 0.0, QStringLiteral("BSE"));
    EXPECT_FALSE(w.state.SquaredOffFlags.Nse);
    EXPECT_FALSE(w.state.SquaredOffFlags.Mcx);
}

// Repeated every second while positions remain: an exit already waiting, queued or at the
// broker, is neither cancelled nor doubled; an order that would open a position is cancelled.
TEST_F(AutoSquareOffTest, ARepeatedSquareOffNeverDoublesOrCancelsAWaitingExit) {
    w.setServerTime(15, 15, 0);
    const std::int32_t scrip = w.state.at(nfoBuy).ScripID;
    MdlTradeManager::SquareOffExchange(w.services, orders, stopTime, QStringLiteral("NFO"));
    // A square-off that sent nothing fails here, never reads past the end of the requests.
    ASSERT_EQ(orders.requests.size(), 1u);
    orders.PendingOrderExecute(PendingModes::Live);  // the exit is at the broker now
    ASSERT_EQ(orders.requests[0].Status, "PROCESS");

    const std::int32_t other = addRobotEntry(w, w.addSymbol({QStringLiteral("BANKNIFTY25MARFUT")}));
    orders.OrderInitiation(w.state.at(other).ScripID, QStringLiteral("BUY"), OrderKinds::Entry,
                           OrderInitiators::System);

    for (int second = 1; second <= 3; ++second) {
        w.setServerTime(15, 15, second);
        MdlTradeManager::SquareOffExchange(w.services, orders, stopTime, QStringLiteral("NFO"));
    }
    EXPECT_EQ(orders.live(scrip, OrderKinds::Exit), 1);
    ASSERT_EQ(orders.requests.size(), 2u);
    EXPECT_EQ(orders.requests[0].Status, "PROCESS");
    EXPECT_EQ(orders.requests[1].Status, "CANCELED");

    // Once the broker fills it the position is flat and nothing more is sent.
    orders.brokerFills();
    EXPECT_EQ(w.state.at(nfoBuy).NetQty, 0);
    MdlTradeManager::SquareOffExchange(w.services, orders, stopTime, QStringLiteral("NFO"));
    EXPECT_EQ(orders.requests.size(), 2u);
}

// The close is read on the program's clock, not on the server clock's time of day, which the clock
// timer copies from it only once a tick (later while the event loop is busy): with the server clock
// last ticked at 15:29:53 and the program's clock at 15:30:05, the market has closed, and the
// square-off sends no exit that could only be cancelled, but names the position left at the broker.
TEST_F(AutoSquareOffTest, TheCloseIsReadOnTheProgramsClockNotOnTheLastTick) {
    w.settingsStore.LoadMarketTimes();  // the NSE's and NFO's close at 15:30
    w.state.BrokerAccountActive = 1;
    w.state.TradingState = TradingStates::Live;
    w.state.TradeServiceOn = true;
    w.state.at(nfoBuy).PositionAtBroker = true;
    struct Case {
        const char* name;
        QTime clockAt;
        bool closed;
    };
    const Case cases[] = {
        {"the clock before the close", QTime(15, 29, 58), false},
        {"the clock past the close, the last tick before it", QTime(15, 30, 5), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orders.requests.clear();
        w.eventLog.lines.clear();
        w.setServerTime(15, 29, 53);
        w.clock.setNow(QDateTime(w.clock.now().date(), c.clockAt));  // no tick since

        EXPECT_EQ(MdlTradeManager::MarketClosed(w.services, QStringLiteral("NFO")), c.closed);
        MdlTradeManager::SquareOffExchange(w.services, orders, stopTime, QStringLiteral("NFO"));

        EXPECT_EQ(orders.requests.size(), c.closed ? 0u : 1u);
        bool toldLeftOpen = false;
        for (const auto& line : w.eventLog.lines)
            toldLeftOpen = toldLeftOpen || line.text.contains(QStringLiteral("the market closed before its exit"));
        EXPECT_EQ(toldLeftOpen, c.closed);
    }
}

// The square-off's exit of the long NIFTY future after the broker refused its earlier ones.
class SquareOffRetry : public AutoSquareOffTest {
protected:
    // The square-off runs at 15:15 + `second` seconds; the broker refuses what it holds first when
    // `refuse`.
    void squareOffAt(int second, bool refuse = true) {
        if (refuse) orders.brokerRefuses(QStringLiteral("RMS:Margin Exceeds, Required:1000.00, Available:10.00"));
        w.setServerTime(15, 15 + second / 60, second % 60);
        MdlTradeManager::SquareOffExchange(w.services, orders, stopTime, QStringLiteral("NFO"));
        orders.PendingOrderExecute(PendingModes::Live);
    }
    int linesWith(const QString& text) const {
        int n = 0;
        for (const auto& line : w.eventLog.lines) n += line.text.contains(text) ? 1 : 0;
        return n;
    }
};

// The trader closes the position at the broker after the square-off's first exit was refused: the
// book read before the next exit shows it (the pipeline takes the trader's order in), and no exit
// goes where nothing is held. The first exit reads nothing: no exit went before it.
TEST_F(SquareOffRetry, EveryResendReadsTheBrokersBookFirstAndNoneGoesWhereTheTraderClosed) {
    squareOffAt(0, false);
    ASSERT_EQ(orders.requests.size(), 1u);
    EXPECT_EQ(orders.bookReads, 0);
    squareOffAt(1);
    EXPECT_EQ(orders.bookReads, 1);
    ASSERT_EQ(orders.requests.size(), 2u) << "the exit goes again once the book was read";
    orders.onBookRead = [&](std::int32_t scrip) {
        orders.OrderInitiation(scrip, QStringLiteral("SELL"), OrderKinds::Exit, OrderInitiators::Customer);
        orders.PendingOrderExecute(PendingModes::Live);
        orders.brokerFills();
    };
    squareOffAt(2);
    EXPECT_EQ(orders.bookReads, 2);
    EXPECT_EQ(w.state.at(nfoBuy).NetQty, 0);
    // Only the trader's own close follows the two refused exits.
    ASSERT_EQ(orders.requests.size(), 3u);
    EXPECT_EQ(orders.requests.back().InitiatedBy, OrderInitiators::Customer);
    orders.onBookRead = nullptr;
    squareOffAt(3, false);
    EXPECT_EQ(orders.requests.size(), 3u);
}

// The book cannot be read before the exit goes again: the exit waits a minute (what the trader did
// at the broker is not known), the trader is told once, and the book is read again after the minute.
TEST_F(SquareOffRetry, AnUnreadableBookHoldsTheResendAMinuteAndIsToldOnce) {
    squareOffAt(0, false);
    orders.bookReadable = false;
    squareOffAt(1);
    for (int second = 2; second < 61; ++second) squareOffAt(second, false);
    EXPECT_EQ(orders.requests.size(), 1u);
    EXPECT_EQ(orders.bookReads, 1);
    EXPECT_EQ(linesWith(QStringLiteral("The square-off's next exit of NIFTY25MARFUT waits a minute: the broker's order "
                                       "book could not be read")),
              1);
    orders.bookReadable = true;
    squareOffAt(61, false);
    EXPECT_EQ(orders.bookReads, 2);
    EXPECT_EQ(orders.requests.size(), 2u);
}

// After three refusals the red line says the exit goes again at a slower pace; it does not ask the
// trader to close the position with the broker, which the program goes on doing.
TEST_F(SquareOffRetry, TheLineAfterThreeRefusalsDoesNotAskTheTraderToClose) {
    squareOffAt(0, false);
    for (int second = 1; second <= 3; ++second) squareOffAt(second);
    ASSERT_EQ(w.state.at(nfoBuy).SquareOffRefused.Count, 3);
    const QString line = QStringLiteral("the broker refused its exit 3 times (RMS:Margin Exceeds, Required:1000.00, "
                                        "Available:10.00); it is sent again once a minute until the market closes");
    ASSERT_EQ(linesWith(line), 1);
    EXPECT_EQ(linesWith(QStringLiteral("close it with the broker")), 0);
    EXPECT_EQ(orders.requests.size(), 3u) << "no exit before the minute";
    squareOffAt(63, false);
    EXPECT_EQ(orders.requests.size(), 4u);
}

// After three refusals the minute between exits is counted on the program's clock, not on the server
// clock's copy of it, which the clock timer makes only once a tick and later while the event loop is
// busy: the fourth exit goes at 15:16:30 while the server clock still reads 15:16:05, and no exit goes
// at 15:17:10, forty seconds later (counted on the copy, it went then).
TEST_F(SquareOffRetry, TheMinuteBetweenExitsIsCountedOnTheProgramsClock) {
    squareOffAt(0, false);
    for (int second = 1; second <= 3; ++second) squareOffAt(second);
    ASSERT_EQ(w.state.at(nfoBuy).SquareOffRefused.Count, 3);
    ASSERT_EQ(orders.requests.size(), 3u);
    orders.brokerRefuses(QStringLiteral("RMS:Margin Exceeds, Required:1000.00, Available:10.00"));
    w.setServerTime(15, 16, 5);
    w.clock.setNow(QDateTime(w.clock.now().date(), QTime(15, 16, 30)));  // no tick since
    MdlTradeManager::SquareOffExchange(w.services, orders, stopTime, QStringLiteral("NFO"));
    orders.PendingOrderExecute(PendingModes::Live);
    ASSERT_EQ(orders.requests.size(), 4u);

    squareOffAt(130);
    EXPECT_EQ(orders.requests.size(), 4u) << "an exit forty seconds after the one before";
    squareOffAt(150);
    EXPECT_EQ(orders.requests.size(), 5u);
}

// The broker's book is read before each exit after the refusals, and the read takes the broker's
// time: the minute runs from when the exit was made, after the read, so the requests' stamps show a
// minute or more between two exits (counted from before the read, an exit went 55 s after the one
// before it whose read took five seconds).
TEST_F(SquareOffRetry, TheMinuteRunsFromWhenTheExitWasMadeAfterTheBooksRead) {
    squareOffAt(0, false);
    for (int second = 1; second <= 3; ++second) squareOffAt(second);
    ASSERT_EQ(w.state.at(nfoBuy).SquareOffRefused.Count, 3);
    orders.onBookRead = [&](std::int32_t) { w.clock.advance(std::chrono::seconds(5)); };
    squareOffAt(63);
    ASSERT_EQ(orders.requests.size(), 4u);
    orders.onBookRead = nullptr;
    for (int second = 69; second <= 130; ++second) squareOffAt(second);  // from after the read
    ASSERT_GE(orders.requests.size(), 5u);
    const auto madeAt = [&](std::size_t i) {
        return QDateTime::fromString(QString::number(static_cast<qint64>(orders.requests[i].Stamp)),
                                     QStringLiteral("yyyyMMddhhmmss"));
    };
    EXPECT_GE(madeAt(3).secsTo(madeAt(4)), 60);
}

// The requests' stamps are whole seconds, rounded: the minute between two exits is counted in the
// same seconds, so an exit made at 15:16:03.6 (stamped 15:16:04) is followed by none at 15:17:03.2
// (stamped 15:17:03, 59 s later), but by one at 15:17:04.
TEST_F(SquareOffRetry, TheMinuteIsCountedInTheSecondsTheStampsShow) {
    squareOffAt(0, false);
    for (int second = 1; second <= 3; ++second) squareOffAt(second);
    ASSERT_EQ(w.state.at(nfoBuy).SquareOffRefused.Count, 3);
    const auto at = [&](int m, int s, int ms) {
        orders.brokerRefuses(QStringLiteral("RMS:Margin Exceeds, Required:1000.00, Available:10.00"));
        w.clock.setNow(QDateTime(w.clock.now().date(), QTime(15, m, s, ms)));
        w.serverClock.ClockTick(w.clock.now().time());
        MdlTradeManager::SquareOffExchange(w.services, orders, stopTime, QStringLiteral("NFO"));
        orders.PendingOrderExecute(PendingModes::Live);
    };
    at(16, 3, 600);
    ASSERT_EQ(orders.requests.size(), 4u);
    at(17, 3, 200);
    EXPECT_EQ(orders.requests.size(), 4u) << "an exit 59 s after the one before, as their stamps read";
    at(17, 4, 0);
    EXPECT_EQ(orders.requests.size(), 5u);
}

// A broker's refusals are of one kind when their words are, amounts and numbers aside: a margin
// refusal names new amounts every time and is still the same refusal; other words are another.
TEST(RefusalKindTest, AmountsAndNumbersAsideTheWordsMakeTheKind) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"RMS:Margin Exceeds, Required:19379.37, Available:1211.53",
         "RMS:Margin Exceeds, Required:20758.74, Available:1422.06", true},
        {"RMS:Margin Exceeds,Required:1,23,456.50, Available:1000 for entity account-SIMUSER1",
         "RMS:Margin Exceeds,Required:9876.00, Available:-250.75 for entity account-SIMUSER1", true},
        {"RMS:Margin Exceeds, Required:1000, Available:5", "rms:margin  exceeds, required:2000, available:7 ", true},
        {"Order quantity 500 exceeds freeze limit 1800", "Order quantity 50 exceeds freeze limit 1800", true},
        {"RMS:Margin Exceeds, Required:1000", "RMS:Blocked for trading in this scrip", false},
        {"RMS:Margin Exceeds", "RMS:Margin Exceeds, Required:1000", false},
        {"Rejected : ORA:Order not found", "Rejected : ORA:Order not found to Cancel", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MdlTradeManager::RefusalKind(QString::fromLatin1(c.a)) ==
                      MdlTradeManager::RefusalKind(QString::fromLatin1(c.b)),
                  c.same)
            << c.a << " / " << c.b;
    }
}

// The square-off's own exits refused for one kind of reason count one after another, whatever
// amounts each names; a refusal of another kind starts the count again; a refusal of an order that is
// not the square-off's exit is not counted. Every refusal counts in the total the close names.
TEST(RefusalKindTest, TheSquareOffCountsItsExitsRefusalsByKind) {
    TradeManagerEntry e;
    const auto refuse = [&](std::int32_t request, const char* reason) {
        e.SquareOffRefused.RequestNo = request;
        MdlTradeManager::CountSquareOffRefusal(e, request, QString::fromLatin1(reason));
    };
    refuse(7, "RMS:Margin Exceeds, Required:19379.37, Available:1211.53");
    refuse(8, "RMS:Margin Exceeds, Required:20758.74, Available:1422.06");
    EXPECT_EQ(e.SquareOffRefused.Count, 2);
    e.SquareOffRefused.RequestNo = 9;
    MdlTradeManager::CountSquareOffRefusal(e, 12, QStringLiteral("RMS:Margin Exceeds, Required:1.00"));
    EXPECT_EQ(e.SquareOffRefused.Count, 2) << "another order's refusal";
    refuse(9, "RMS:Margin Exceeds, Required:22138.11, Available:1633.59");
    EXPECT_EQ(e.SquareOffRefused.Count, 3);
    EXPECT_EQ(e.SquareOffRefused.Reason, QStringLiteral("RMS:Margin Exceeds, Required:22138.11, Available:1633.59"));
    refuse(10, "RMS:Blocked for trading");
    EXPECT_EQ(e.SquareOffRefused.Count, 1);
    EXPECT_EQ(e.SquareOffRefused.Total, 4);
}

}  // namespace
}  // namespace zentor::test
