// The order manager: which signals become orders (new, duplicate, flips, repeated trends), the
// reversal of an opposite position, the trading window, the gates and the day limits; and the
// dynamic exits it hands over to.

#include "strategies/framework/OrderManager.h"

#include "marketdata/QuoteStore.h"
#include "tests/strategies/StrategyFixture.h"
#include "trademanager/OrderPort.h"
#include "tests/support/Sides.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace zentor::test {
namespace {

// The quotes make an empty string print as a bare pair of quotes rather than as nothing.
[[maybe_unused]] void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

using ::zentor::test::kBuy;
using ::zentor::test::kSell;
const QString kExit = QStringLiteral("EXIT");

using Call = RecordingStrategyOrders::Call;

// The side in a Call is that of the order, not of the position. Closing a short position is
// therefore exitOrder(kBuy), and closing a long one is exitOrder(kSell). The leading 1 is the
// number of the bound entry.
Call entryOrder(const QString& side) { return Call{1, side, OrderKinds::Entry, OrderInitiators::System}; }
Call exitOrder(const QString& side) { return Call{1, side, OrderKinds::Exit, OrderInitiators::System}; }

// Base for the order manager tests. A test writes the strategy's signal into the window and the
// position into the entry, runs one pass, and compares the recorded calls, whose order in the list
// is part of the expectation.
class OrderManagerTest : public StrategyFixture, public ::testing::Test {
protected:
    OrderManagerTest() {
        // Three bars, so record 3 is the newest and its close, 103.45, is the price the dynamic
        // exits compare with and print.
        loadBars({{100, 102, 99, 101}, {101, 103, 100, 102}, {102, 104, 101, 103.45}});
        // Kept apart from the newest close on purpose of the checks: 103.455 rounds to 103.46
        // while the close stays 103.45, so an expected price shows which of the two sources was
        // used.
        quotes.SymbolAt(1)->LastPrice = 103.455;
        robot.StopLossTextColor = 0x0000FF;
        robot.OrderManagingLimit = 10;
        entry = &bindEntry();
    }

    // The strategy's signal on record `record`.
    void signalOn(const QString& trend, const QString& current, std::int32_t record) {
        // Trend and current signal are separate because an exit signal leaves the trend standing,
        // as in a BUY trend whose current signal is EXIT. MultipleExOnSameTrend is not touched
        // here, so a test that depends on it must set it itself.
        window->signal.StockTrend = trend;
        window->signal.CurrentSignal = current;
        window->signal.CurrentSignalRecord = record;
    }
    void holding(const QString& side, std::int32_t qty) {
        // The three fields describe one open position and have to change together. A test that
        // needs a flat entry again clears all three.
        entry->NetSide = side;
        entry->NetQty = qty;
        entry->PositionOpen = true;
    }
    // One pass outside leg mode. Each pass gets a new StrategyChart, so whatever carries over to
    // the next pass lives in the entry, the window or the fixture. The entry argument is 0 here,
    // yet the orders name entry 1, so in this mode that argument does not select the entry.
    void run() {
        StrategyChart c = chart();
        OrderManager(c, 0, false, 0);
    }

    TradeManagerEntry* entry = nullptr;
};

TEST_F(OrderManagerTest, ANewSignalOnAFlatEntryAsksForOneEntryAndIsRemembered) {
    signalOn(kBuy, kBuy, 3);
    // Taking a signal uses this permission up, as the last check of this block shows. Were it
    // still on, the second run could take record 3 again, because a repeat on the same record and
    // side is allowed while it is set.
    window->signal.MultipleExOnSameTrend = true;
    run();
    EXPECT_EQ(orders.calls, (std::vector<Call>{entryOrder(kBuy)}));
    EXPECT_EQ(entry->LastSignalBar, 3);
    EXPECT_EQ(entry->LastSignalSide, kBuy);
    EXPECT_EQ(entry->TrendText, kBuy);
    // This comes from the quote, 103.455 rounded to two decimals with the half going up. The
    // newest close would have given 103.45.
    EXPECT_DOUBLE_EQ(entry->FirstOrderPrice, 103.46);
    EXPECT_FALSE(window->signal.MultipleExOnSameTrend);

    // The same signal again places nothing.
    run();
    EXPECT_EQ(orders.calls.size(), 1u);
}

// Which signals count as new, from the entry's memory of the last one taken.
TEST_F(OrderManagerTest, NewSignalRulesFromTheEntrysMemory) {
    // Every row offers trend BUY on record 3 and varies the memory. A later record needs another
    // trend or the multiple flag; the same record needs another side or the flag. With lastBar 2
    // and trendText BUY the signal is refused, and with lastBar 3 and lastSide SELL it is taken as
    // a flip. With lastBar 4 it is refused even though the flag is on, and a current signal that
    // differs from the trend opens nothing.
    const struct {
        const char* what;
        const char* trendText;
        std::int32_t lastBar;
        const char* lastSide;
        bool multiple;
        const char* signal;
        bool taken;
    } cases[] = {
        {"later record, other trend", "SELL", 2, "SELL", false, "BUY", true},
        {"later record, same trend", "BUY", 2, "BUY", false, "BUY", false},
        {"later record, same trend, multiple allowed", "BUY", 2, "BUY", true, "BUY", true},
        {"flip inside the bar", "SELL", 3, "SELL", false, "BUY", true},
        {"same record, same side", "", 3, "BUY", false, "BUY", false},
        {"same record, same side, multiple allowed", "", 3, "BUY", true, "BUY", true},
        {"earlier record", "", 4, "SELL", true, "BUY", false},
        {"signal text differs from the trend", "", 0, "", false, "EXIT", false},
    };
    for (const auto& k : cases) {
        // A taken signal rewrites the entry's memory and uses up the multiple flag, so each row
        // sets all of it again. Otherwise the outcome of one row would decide the next.
        orders.calls.clear();
        entry->TrendText = QLatin1String(k.trendText);
        entry->LastSignalBar = k.lastBar;
        entry->LastSignalSide = QLatin1String(k.lastSide);
        entry->NetSide.clear();
        entry->NetQty = 0;
        entry->PositionOpen = false;
        window->signal.MultipleExOnSameTrend = k.multiple;
        signalOn(kBuy, QLatin1String(k.signal), 3);
        run();
        EXPECT_EQ(!orders.calls.empty(), k.taken) << k.what;
    }
}

TEST_F(OrderManagerTest, AnOppositePositionIsExitedThenEnteredOnlyInAutomaticTrading) {
    holding(kSell, 10);
    signalOn(kBuy, kBuy, 3);
    run();
    // Both orders are buys: the first closes the short, the second opens the long. The exit has to
    // come first, since an entry is held back while the opposite position is still booked.
    EXPECT_EQ(orders.calls, (std::vector<Call>{exitOrder(kBuy), entryOrder(kBuy)}));
    // The accepted exit clears the booked position at once. The entry order that follows does not
    // book a new one in this pass, so the entry ends up flat.
    EXPECT_TRUE(entry->NetSide.isEmpty());
    EXPECT_FALSE(entry->PositionOpen);

    orders.calls.clear();
    holding(kBuy, 10);
    entry->LastSignalBar = 0;
    // Trading type 2 is semi-automatic. The same kind of reversal still closes the long position
    // but stops there, without an entry on the sell side.
    tradeManager.TradingType = 2;
    signalOn(kSell, kSell, 3);
    run();
    EXPECT_EQ(orders.calls, (std::vector<Call>{exitOrder(kSell)}));
}

// An exit the pipeline does not queue leaves the position booked as open, and no entry follows on
// the other side while it is.
TEST_F(OrderManagerTest, ARefusedExitKeepsThePositionAndPlacesNoEntry) {
    holding(kSell, 10);
    // A refused request is still recorded, so the list shows that the exit was asked for even
    // though nothing was queued.
    orders.refuse = true;
    signalOn(kBuy, kBuy, 3);
    run();
    EXPECT_EQ(orders.calls, (std::vector<Call>{exitOrder(kBuy)}));
    EXPECT_EQ(entry->NetSide, kSell);
    EXPECT_TRUE(entry->PositionOpen);

    // A waiting exit is not asked for twice either.
    orders.calls.clear();
    orders.refuse = false;
    orders.pending.insert({1, OrderKinds::Exit});
    // With the memory wiped and refusal switched off, the signal counts as new again. That leaves
    // only the waiting exit and the still booked short to explain why no order follows.
    entry->LastSignalBar = 0;
    entry->TrendText.clear();
    run();
    EXPECT_TRUE(orders.calls.empty());
    EXPECT_EQ(entry->NetSide, kSell);
}

TEST_F(OrderManagerTest, OutsideTheTradingWindowTheSignalStaysUntakenAfterTheExit) {
    holding(kSell, 10);
    tradingTime = false;
    signalOn(kBuy, kBuy, 3);
    run();
    EXPECT_EQ(orders.calls, (std::vector<Call>{exitOrder(kBuy)}));
    // The record is remembered as one before the signal's, 3 - 1 = 2, and the trend text stays
    // empty. On the next pass record 3 is then later than 2 and its trend is a different one, so
    // the same signal is taken once trading is allowed.
    EXPECT_EQ(entry->LastSignalBar, 2);
    EXPECT_TRUE(entry->TrendText.isEmpty());

    orders.calls.clear();
    tradingTime = true;
    stopNewOrders = false;
    run();
    // Only the entry is left to send, because the short was already closed in the pass outside the
    // window.
    EXPECT_EQ(orders.calls, (std::vector<Call>{entryOrder(kBuy)}));
}

// Past the robot's stop time a signal places no order, is refused again at every run and every
// later signal with it: the event log says why once, in the words the trading times give, and
// again only for another reason or once a signal was taken on the exchange.
TEST_F(OrderManagerTest, ASignalPastTheStopTimeIsToldOnceWhyItPlacesNoOrder) {
    robot.OthersTextColor = 0x00AA00;
    QString why = QStringLiteral("The robot no longer takes signals on NSE: past its stop time 15:15:00.");
    QStringList asked;
    // The lambda reads why by reference, so assigning new words to it further down changes the
    // answer without installing the callback again.
    strategies.signalsRefusedWhy = [&](const QString& exchange) {
        asked << exchange;
        return why;
    };
    tradingTime = false;
    signalOn(kBuy, kBuy, 3);
    run();
    run();
    signalOn(kSell, kSell, 3);
    run();
    EXPECT_TRUE(orders.calls.empty());
    // Three refused passes, two for BUY and one for SELL, give a single line. What counts as a
    // repeat is the reason, not the side of the signal.
    EXPECT_EQ(eventLog.lines, QStringList{why});
    EXPECT_EQ(eventLog.colours, std::vector<std::uint32_t>{0x00AA00u});
    // The emptiness test is part of the same expression because EXPECT_TRUE does not end the test,
    // and first() must not be called on an empty list.
    EXPECT_TRUE(!asked.isEmpty() && asked.first() == QStringLiteral("NSE")) << asked.join(u',').toStdString();

    // Another reason is told once more.
    why = QStringLiteral("The robot takes no signals on NSE yet: before its start time 09:15:00.");
    run();
    run();
    ASSERT_EQ(eventLog.lines.size(), 2);
    EXPECT_EQ(eventLog.lines.last(), why);

    // A signal taken: the next refusal, for the same reason, is told again.
    tradingTime = true;
    run();
    EXPECT_EQ(orders.calls, (std::vector<Call>{entryOrder(kSell)}));
    entry->LastSignalBar = 0;
    entry->TrendText.clear();
    tradingTime = false;
    signalOn(kBuy, kBuy, 3);
    run();
    ASSERT_EQ(eventLog.lines.size(), 3);
    EXPECT_EQ(eventLog.lines.last(), why);

    // Without the trading times' words the line still says why, without a time.
    strategies.signalsRefusedWhy = nullptr;
    run();
    // The general wording differs from the reason told last, so it counts as another reason and is
    // logged, although the refused BUY signal is the same.
    ASSERT_EQ(eventLog.lines.size(), 4);
    EXPECT_EQ(eventLog.lines.last(), QStringLiteral("The robot takes no signals on NSE now: outside its trading times. "
                                                    "Signals still show, and open no position."));
}

// Directions 0 allows both sides, 1 only buys and 2 only sells; trading type 3 is automatic. The
// managing limit is 10 from the constructor. A fresh entry passes at 9 managed positions and is
// refused at 10, while a reversal still passes at 10 and is refused at 11.
TEST_F(OrderManagerTest, GatesRefuseTheEntryButKeepTheAcceptedSignal) {
    const struct {
        const char* what;
        std::int32_t directions;
        std::int32_t tradingType;
        bool limitOn;
        std::int32_t managed;
        bool reversing;
        bool entered;
    } cases[] = {
        {"sell only refuses a buy", 2, 3, false, 0, false, false},
        {"buy only allows a buy", 1, 3, false, 0, false, true},
        {"semi-automatic places no entry", 0, 2, false, 0, false, false},
        {"at the managing limit", 0, 3, true, 10, false, false},
        {"below the managing limit", 0, 3, true, 9, false, true},
        {"a reversal at the managing limit", 0, 3, true, 10, true, true},
        {"a reversal past the managing limit", 0, 3, true, 11, true, false},
        {"limit off", 0, 3, false, 50, false, true},
    };
    for (const auto& k : cases) {
        orders.calls.clear();
        entry->LastSignalBar = 0;
        entry->TrendText.clear();
        entry->NetSide.clear();
        entry->NetQty = 0;
        entry->PositionOpen = false;
        if (k.reversing) holding(kSell, 10);
        entry->OrderDirections = k.directions;
        tradeManager.TradingType = k.tradingType;
        robot.OrderManagingLimitOn = k.limitOn;
        tradeManager.ManagedPositionCount = k.managed;
        signalOn(kBuy, kBuy, 3);
        run();
        // These gates act after the signal has been taken, so the trend is remembered in the
        // refused rows too. Unlike a refusal by the trading window, the same signal is therefore
        // not offered again when the gate opens, unless multiple entries are allowed.
        EXPECT_EQ(entry->TrendText, kBuy) << k.what;
        // A reversal puts its exit in front, so the last call is the one to look at. An empty
        // list, or one that ends with an exit, means the entry was refused.
        const bool entered = !orders.calls.empty() && orders.calls.back().kind == OrderKinds::Entry;
        EXPECT_EQ(entered, k.entered) << k.what;
    }
}

// The direction setting restricts entries only. The sell order that closes the long position goes
// out although a sell entry is not allowed, and the signal still counts as taken.
TEST_F(OrderManagerTest, ASellOnABuyOnlyEntryExitsTheBuyButEntersNothing) {
    holding(kBuy, 10);
    entry->OrderDirections = 1;
    signalOn(kSell, kSell, 3);
    run();
    EXPECT_EQ(orders.calls, (std::vector<Call>{exitOrder(kSell)}));
    EXPECT_EQ(entry->TrendText, kSell);
}

TEST_F(OrderManagerTest, DayLimitsStopTheEntryWithTheirLines) {
    robot.OrderTargetRejected = true;
    robot.OrderNoOfTarget = 2;
    robot.OrderStoplossRejected = true;
    robot.OrderNoOfStoploss = 1;
    robot.OrderQtyIncreaseOn = true;
    // Each count equals its limit: 2 targets of 2, 1 stop loss of 1 and stage 3 of 3. Reaching a
    // limit is enough, it need not be exceeded. All of them are checked in one pass, so each
    // writes its own pair of lines instead of the first one ending the check.
    entry->TargetHits = 2;
    entry->SLHits = 1;
    entry->IncrementLimitOn = true;
    entry->IncrementStage = 3;
    entry->IncrementMaxStage = 3;
    signalOn(kBuy, kBuy, 3);
    run();
    EXPECT_TRUE(orders.calls.empty());
    EXPECT_TRUE(entry->TradingStopped);
    EXPECT_EQ(entry->StopCode, 3);
    const QString stopped = QStringLiteral("STOPPED TRADING in ACME - Stopped successfully.");
    EXPECT_EQ(eventLog.lines, (QStringList{QStringLiteral("TARGET LIMIT REACHED in ACME - 2"), stopped,
                                           QStringLiteral("STOPLOSS LIMIT REACHED in ACME - 1"), stopped,
                                           QStringLiteral("INCREMENT LIMIT REACHED in ACME - 3"), stopped}));
    // The target line too is written in the stop loss colour set in the constructor.
    EXPECT_EQ(eventLog.colours.front(), 0x0000FFu);

    // The stage at its last stage refuses nothing by itself.
    orders.calls.clear();
    entry->TradingStopped = false;
    entry->LastSignalBar = 0;
    entry->TrendText.clear();
    // With these two limits off, the increment settings stay on at stage 3 of 3, so the entry
    // placed here shows that the stage alone did not hold it back before.
    robot.OrderTargetRejected = false;
    robot.OrderStoplossRejected = false;
    run();
    EXPECT_EQ(orders.calls, (std::vector<Call>{entryOrder(kBuy)}));
    EXPECT_FALSE(entry->TradingStopped);
}

TEST_F(OrderManagerTest, NothingHappensWithoutATradeableTrendOrForAnotherScrip) {
    holding(kSell, 10);
    window->dynamic.DynamicTGT_Price = 1;  // a hit target were the exits consulted
    window->dynamic.DynamicTGT_Status = true;
    robot.DynamicTargetOn = true;
    for (const char* trend : {"EXIT", "DLTNTRL", ""}) {
        signalOn(QLatin1String(trend), kExit, 3);
        run();
    }
    // This signal would reverse the short position if the window belonged to the entry, so the
    // changed tag alone is what keeps the order list empty.
    signalOn(kBuy, kBuy, 3);
    window->Tag = QStringLiteral("2");
    run();
    EXPECT_TRUE(orders.calls.empty());
    EXPECT_TRUE(eventLog.lines.isEmpty());
    EXPECT_EQ(entry->NetSide, kSell);
}

// Leg mode names the entry directly and sends the order kind it is given. With a long leg open,
// next type 4 adds to it with a buy, and next type 3 reduces it with a sell, although the signal
// is BUY in both passes.
TEST_F(OrderManagerTest, LegModeTopsUpOrTrimsAnOpenLeg) {
    holding(kBuy, 10);
    entry->TrendText = kSell;
    signalOn(kBuy, kBuy, 3);
    orders.nextType = 4;
    StrategyChart c = chart();
    OrderManager(c, 1, true, OrderKinds::Average);
    EXPECT_EQ(orders.calls, (std::vector<Call>{{1, kBuy, OrderKinds::Average, OrderInitiators::System}}));

    orders.calls.clear();
    // The first call took the signal, so the record and the trend are put back. Otherwise the
    // second call would see a repeat and never reach the choice of side.
    entry->LastSignalBar = 0;
    entry->TrendText = kSell;
    orders.nextType = 3;
    OrderManager(c, 1, true, OrderKinds::Average);
    EXPECT_EQ(orders.calls, (std::vector<Call>{{1, kSell, OrderKinds::Average, OrderInitiators::System}}));
}

TEST_F(OrderManagerTest, AnEntryOutsideTheTableIsLoggedAsAFailure) {
    signalOn(kBuy, kBuy, 3);
    StrategyChart c = chart();
    // Entry 7 does not exist in the table. The failure does not reach the caller: it ends as one
    // event log line, of which only the prefix is compared because the rest is the error's own
    // text.
    OrderManager(c, 7, true, 0);
    EXPECT_TRUE(orders.calls.empty());
    ASSERT_EQ(eventLog.lines.size(), 1);
    EXPECT_TRUE(eventLog.lines.front().startsWith(QStringLiteral("Chart>>OrderManager: ")))
        << eventLog.lines.front().toStdString();
}

// ---- The dynamic exits

class DynamicExitsTest : public OrderManagerTest {
protected:
    // The base constructor has run by now, so entry already points at the bound entry. The order
    // number is there to be found in the exit texts.
    DynamicExitsTest() {
        robot.DynamicExitOn = true;
        entry->LastBrokerOrderNo = 5001;
    }
    // Calls the exit check directly, without the order manager in front. No new signal is judged
    // here, so the tests see exits but no entries.
    void check() {
        StrategyChart c = chart();
        CheckHitDynamicTGTandSL(c);
    }
};

TEST_F(DynamicExitsTest, ATrendAgainstThePositionExitsIt) {
    holding(kBuy, 10);
    signalOn(kSell, kSell, 2);
    check();
    const QString text = QStringLiteral(
        "AUTO TRADE NOT ALLOWED IN WRONG DIRECTION | Exit Buy in ACME @ 103.45, Qty 10, Order No 5001; Exit "
        "successfully.");
    // The event log gets the text with a leading space, while the panel gets it without one.
    EXPECT_EQ(eventLog.lines, QStringList{QLatin1Char(' ') + text});
    EXPECT_EQ(panel1, QStringList{text});
    EXPECT_EQ(orders.calls, (std::vector<Call>{exitOrder(kSell)}));
    EXPECT_TRUE(entry->NetSide.isEmpty());
    EXPECT_FALSE(entry->PositionOpen);

    // With the strategy's EXIT the wording is the exit signal's.
    holding(kSell, 10);
    // The trend is against the short position here as well, so this also fixes the precedence:
    // when both reasons hold, the text of the exit signal is used.
    signalOn(kBuy, kExit, 2);
    check();
    EXPECT_EQ(panel1.back(),
              QStringLiteral("EXIT SIGNAL in ACME @ 103.45, Qty 10, Order No 5001; Exit successfully."));

    // A busy pipeline: no dynamic exit in that call.
    orders.calls.clear();
    holding(kSell, 10);
    // Position and signal are the same as in the step before, which did exit, so the busy pipeline
    // is the only difference.
    orders.idle = false;
    check();
    EXPECT_TRUE(orders.calls.empty());
    EXPECT_EQ(entry->NetSide, kSell);
}

TEST_F(DynamicExitsTest, TargetAndStopHitsAtTheirPricesAskForOneExit) {
    // Switching off the exits by trend and signal leaves only the two price hits to produce an
    // order.
    robot.DynamicExitOn = false;
    robot.DynamicTargetOn = true;
    robot.TrailingStopLossOn = true;
    window->dynamic.DynamicTGT_Status = true;
    window->dynamic.TrailSL_Status = true;
    holding(kBuy, 10);
    signalOn(kBuy, kBuy, 1);
    window->dynamic.DynamicTGT_Price = 103.45;  // the newest close
    window->dynamic.TrailSL_Price = 103.45;
    check();
    EXPECT_EQ(
        eventLog.lines,
        (QStringList{
            QStringLiteral(
                "HIT BUY DYNAMIC TARGET in ACME price 103.45 @ 10, Order No 5001 Target hit successfully."),
            QStringLiteral("HIT BUY TRIALING STOPLOSS in ACME price 103.45 @ 10, Order No 5001 Stoploss hit "
                           "successfully.")}));
    // Both hits are logged in the same pass, but the position is closed once. A second exit order
    // would sell another 10 and open a short.
    EXPECT_EQ(orders.calls, (std::vector<Call>{exitOrder(kSell)}));

    // A sell position: its target below the close is no hit; at or above the close it is.
    orders.calls.clear();
    holding(kSell, 10);
    signalOn(kSell, kSell, 1);
    window->dynamic.DynamicTGT_Price = 103;
    window->dynamic.TrailSL_Price = 110;
    check();
    EXPECT_TRUE(orders.calls.empty());
    window->dynamic.DynamicTGT_Price = 103.45;
    // Only the target has moved, to exactly the close. The stop at 110 is still not hit for a
    // short with the close at 103.45, so this exit comes from the target alone.
    check();
    EXPECT_EQ(
        panel1.back(),
        QStringLiteral(
            "HIT SELL DUNAMIC TARGET in ACME price 103.45 @ 10, Order No 5001 Target hit successfully."));
    EXPECT_EQ(orders.calls, (std::vector<Call>{exitOrder(kBuy)}));
}

// The rest of a part-filled opening still works at the broker when an exit is due: the rest is
// cancelled first. A trend against the position or the strategy's exit signal announce and send
// nothing until nothing of it works, then exit what the broker holds; the dynamic target and the
// trailing stop loss, price hits, send their exit at once after asking the cancel.
TEST_F(DynamicExitsTest, AnOpeningStillWorkingIsCancelledBeforeTheExit) {
    // One way an exit can fall due. arm sets the switches, prices and signal that trigger it, and
    // exitSignal selects which of the two exit functions the row goes through.
    struct Case {
        const char* name;
        std::function<void()> arm;
        bool exitSignal;
        bool waits;  // for the cancel's confirmation
    };
    const std::vector<Case> cases = {
        {"trend against", [&] { signalOn(kSell, kSell, 2); }, false, true},
        {"dynamic target",
         [&] {
             robot.DynamicExitOn = false;
             robot.DynamicTargetOn = true;
             window->dynamic.DynamicTGT_Status = true;
             window->dynamic.DynamicTGT_Price = 103.45;
             signalOn(kBuy, kBuy, 1);
         },
         false, false},
        {"trailing stop loss",
         [&] {
             robot.DynamicExitOn = false;
             robot.TrailingStopLossOn = true;
             window->dynamic.TrailSL_Status = true;
             window->dynamic.TrailSL_Price = 103.45;
             signalOn(kBuy, kBuy, 1);
         },
         false, false},
        {"exit signal", [&] { signalOn(kBuy, kExit, 3); }, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // All switches go back to one starting state before arm runs, because the price rows turn
        // the trend exit off and leave their own switch on, which would otherwise leak into the
        // next row.
        robot.DynamicExitOn = true;
        robot.DynamicTargetOn = false;
        robot.TrailingStopLossOn = false;
        window->dynamic = {};
        orders.calls.clear();
        orders.cancelsAsked.clear();
        eventLog.lines.clear();
        holding(kBuy, 10);
        k.arm();
        orders.workingOpenings.insert(1);
        const auto pass = [&] {
            StrategyChart c = chart();
            if (k.exitSignal) {
                CheckDynamicExit(c, 0, false);
            } else {
                CheckHitDynamicTGTandSL(c);
            }
        };
        pass();
        EXPECT_EQ(orders.cancelsAsked, std::vector<int>{1});
        if (!k.waits) {
            // The exit is recorded in the very pass that asked for the cancel, while the opening
            // is still listed as working.
            EXPECT_EQ(orders.calls, (std::vector<Call>{exitOrder(kSell)}));
            continue;
        }
        EXPECT_TRUE(orders.calls.empty());
        EXPECT_TRUE(eventLog.lines.empty()) << eventLog.lines.join(u'\n').toStdString();
        EXPECT_EQ(entry->NetSide, kBuy);

        // Emptying the set plays the part of the confirmed cancel. The next pass then finds
        // nothing working and both sends and announces the exit it had held back.
        orders.workingOpenings.clear();
        pass();
        EXPECT_EQ(orders.calls, (std::vector<Call>{exitOrder(kSell)}));
        EXPECT_FALSE(eventLog.lines.empty());
    }
}

TEST_F(DynamicExitsTest, TheExitSignalExitsInSemiAutomaticTradingButNotWithTheRobotOff) {
    tradeManager.TradingType = 2;
    holding(kBuy, 10);
    // A third price, different from the close and the quote. The text below shows 99.5, so this
    // exit path reports the entry's own last price and not the newest close.
    entry->LTP = 99.5;
    signalOn(kBuy, kExit, 3);
    check();  // not in semi-automatic trading
    EXPECT_TRUE(orders.calls.empty());

    entry->RobotTradeOn = false;
    StrategyChart c = chart();
    CheckDynamicExit(c, 0, false);
    EXPECT_TRUE(orders.calls.empty());

    entry->RobotTradeOn = true;
    CheckDynamicExit(c, 0, false);
    EXPECT_EQ(panel1.back(), QStringLiteral("EXIT SIGNAL in ACME price 99.5 @ 10, Order No 5001"));
    EXPECT_EQ(orders.calls, (std::vector<Call>{exitOrder(kSell)}));
    EXPECT_TRUE(entry->NetSide.isEmpty());

    // The order manager hands an old signal over to the exits.
    orders.calls.clear();
    holding(kBuy, 10);
    // The memory says that BUY on record 3 was already taken, so the pass finds no new signal and
    // goes on to the exits. Trading is still semi-automatic, where the other exit check sent
    // nothing, so the order shows that the exit signal's own check was reached.
    entry->LastSignalBar = 3;
    entry->LastSignalSide = kBuy;
    entry->TrendText = kBuy;
    run();
    EXPECT_EQ(orders.calls, (std::vector<Call>{exitOrder(kSell)}));
}

}  // namespace
}  // namespace zentor::test
