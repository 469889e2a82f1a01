// The road's own checks fail where a fault would hide behind them: a wait for "nothing working"
// while an order's fate is UNKNOWN (it may still be working at the broker), the comparisons
// with the simulated broker when its order list cannot be read (an empty answer is no proof that
// nothing reached the broker), and a red line that excuses a position left at the broker without
// being true of it.

#include "orders/OrderPipeline.h"
#include "tests/e2e/RandomRoad.h"
#include "shell/RobotTrading.h"
#include "tests/e2e/RoadFixture.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace zentor::e2e {
namespace {

// The steps build on each other: the started road first shows that it reads as idle, then a single
// UNKNOWN record is added and taken off again, and last the simulator is stopped under the two
// broker checks. Each step is shown to pass before the condition under test is brought in, so the
// result that follows can be laid to that condition alone.
TEST(RoadChecks, UnknownOrdersAndAnUnreadableBrokerAreNeverTakenForNothing) {
    // The road is a local of this test, so the record added by hand and the stopped simulator
    // below touch no other test's road.
    Road road;
    // ASSERT_NO_FATAL_FAILURE ends the test here when the start fails fatally; without it a fatal
    // failure inside start() would only return from start(), and the lines below would run on a
    // half-built road.
    ASSERT_NO_FATAL_FAILURE(road.start());
    // The baseline: with no order placed yet the road must read as idle. Otherwise the false
    // expected after the push could come from something else than the UNKNOWN record.
    EXPECT_TRUE(road.nothingWorking());

    // A placement whose answer was lost and that the broker's book could not show.
    std::deque<OrderRequest>& requests = road.main->robotTrading().orders().Requests().OrderRequests;
    // The record is made by hand and goes straight into the program's own list, so no order is
    // sent and the broker's book stays empty for the checks further down.
    OrderRequest lost;
    // Read before the push, the list's size is the index at which the record will land: with no
    // requests yet it is 0, and the record becomes element 0. Taken after the push it would be one
    // too high.
    lost.RecordNo = static_cast<std::int32_t>(requests.size());
    lost.BuySell = QStringLiteral("BUY");
    lost.Quantity = 50;
    // The status under test. The record carries no broker order number, as after a placement whose
    // answer did not arrive, so nothing but this status tells that it may be working.
    lost.Status = OrderStatuses::Unknown;
    requests.push_back(lost);
    // An order of unknown fate has to keep the wait going. Were it taken for finished, a scenario
    // waiting for quiet would go on to compare positions while a fill could still come.
    EXPECT_FALSE(road.nothingWorking());
    // `requests` refers to the program's live list and not to a copy, so the made-up record has to
    // come off again. Left there, it would stand in the program's book as an order of 50 while the
    // broker checks below compare the two sides.
    requests.pop_back();

    // The simulator gone: its order list cannot be read, and both checks of the broker fail.
    road.expectNothingAtTheBroker();
    // Both checks run once with the simulator still up and outside the interceptor, where any
    // failure of theirs fails this test. That shows they pass on a list that can be read and is
    // empty, so the failures caught later are due to the stop.
    road.expectPositionsAreTheBrokers();
    // Fatal on purpose: if the simulator still answered, the two checks below would read its empty
    // list and pass, and the count of caught failures would say nothing about an unreadable one.
    ASSERT_TRUE(road.sim.stop());
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter intercept(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        // While the interceptor lives, failures raised on this thread are collected in `failures`
        // and do not fail the test. Its scope closes right after the two checks, so that the
        // assertions about the collected failures report in the normal way again.
        road.expectNothingAtTheBroker();
        road.expectPositionsAreTheBrokers();
    }
    // One failure is expected from each of the two checks. A check that took the missing list for
    // an empty one would pass quietly and leave the count at 1. The assertion is fatal, so the
    // messages are looked at only when the count is right.
    ASSERT_EQ(failures.size(), 2);
    // The count alone would also be met by checks that failed on a wrong comparison, so each
    // message has to name the unreadable list as its reason.
    for (int i = 0; i < failures.size(); ++i)
        EXPECT_NE(std::string(failures.GetTestPartResult(i).message()).find("could not be read"), std::string::npos)
            << failures.GetTestPartResult(i).message();
}

// What the square-off and a run started again write when a position is left at the broker, against
// what the broker holds at the close: the last line said of the symbol excuses it only when it names
// it in the role it holds (the position left, with its side and quantity, never "0"; an order's side
// and quantity name no position), in no other product, with a reason that held when written and
// still holds at the close. Each line below names the symbol and what is held and is untrue of it
// at the close in one way; its neighbour, true, shows that one way is what makes it untrue.
TEST(RoadChecks, ARedLineExcusesAPositionLeftAtTheBrokerOnlyWhenItIsTrue) {
    // The texts here are joined into whole lines, as in left + "SELL NIFTY26DECFUT 50" + closed: a
    // role, then side, symbol and quantity, then a reason. TrueRedLine is given the finished text,
    // so a change of the wording it looks for has to be made here too.
    const QString left = QStringLiteral("Position left open at the broker after the square-off: ");
    // Items under this prefix come from an earlier run. Their working orders may have filled since
    // the quit, so the rows weigh what the broker holds against what the named positions and
    // orders could add up to, and not against a single equal quantity.
    const QString quit = QStringLiteral("At the last quit the broker still held what this system sent: ");
    // The second telling of the same items, at the square-off. Rows that use both prefixes show
    // that a repeat adds no order: one BUY 50 told at the login and again at the square-off is
    // still one order and can fill once.
    const QString atSquareOff = QStringLiteral(
        "May be left open at the broker after the square-off (held at the last quit; connect the broker account to manage it): ");
    // This reason needs an exit that still worked at the close. In the rows, a line with it
    // excuses nothing when no exit was sent, or when the last one had been cancelled before the
    // close.
    const QString closed = QStringLiteral(": the market closed before its exit filled; close it with the broker.");
    // This reason holds only if no exit reached the broker in either way: the rows reject it both
    // when an exit was sent and when the broker refused one at its placement.
    const QString unsent = QStringLiteral(": the market closed before its exit could be sent (an order of it still worked); close it with the broker.");
    // This reason needs a refusal by the broker. With no exit at all, or with one the broker
    // accepted, the same text excuses nothing.
    const QString refused = QStringLiteral(": the market closed after the broker refused its exit 3 times (RMS:Margin Exceeds); "
                                           "close it with the broker.");
    // This reason needs a cancelled exit and none still working. With exitCancelled and
    // exitWorking both true the line is untrue, because an exit was still at the broker when the
    // market closed.
    const QString cancelled = QStringLiteral(
        ": the market closed after its last exit worked unfilled at the broker and was cancelled; close it with the broker.");
    // This reason is judged by the connection at the close and not at the moment of writing: a
    // line that was true when written stops excusing once the account is connected again.
    const QString away = QStringLiteral(": the broker account is disconnected; connect it to square off, or close it with the broker.");
    // The one text here that names no symbol. It can stand for a position only while the book is
    // still unread, and only for what earlier runs opened: with 50 held and all 50 from this run's
    // own orders it excuses nothing.
    const QString unread = QStringLiteral(
        "Positions an earlier run today opened at the broker may be left open after the square-off: the broker's "
        "order book could not be read since the connect. Check the broker's positions.");
    // The older rows fill this struct by position and the later ones by designated names, so the
    // order of the members matters to both. A member put in the middle would shift the positional
    // rows: in "-50, true, false, true, true, 0, false, true" the last value is exitWorking,
    // eighth from `held` on. New members belong at the end, with a default.
    struct Case {
        const char* what;
        // In the order written, since a later line of the symbol can undo an earlier true one. A
        // fill report a second later does so, while one stamped in the same second, a paper fill
        // or a chart signal does not. A line's optional list names orders whose end had been read
        // before it was written: with the named order on that list, the line's claim of an unknown
        // fate is untrue.
        std::vector<RedLine> lines;
        // Signed, bought less sold, so SELL 50 is -50. Where orders may have filled it is checked
        // as a reachable sum: a quit's SELL 1 with working BUY 12 and BUY 50 can reach -1 + 50 =
        // 49, but with the BUY 12 alone no more than 11. A last read SELL 43 with an unknown BUY
        // 50 can reach 7, and cannot reach -50.
        qint64 held;
        // True when the broker took an exit. One it refused at placement is told by exitRefused
        // instead, with this left false.
        bool exitSent;
        // True while the broker's order book has not been read since the connect, which is what
        // the `unread` text claims.
        bool bookUnread;
        // The expected answer: true when some line given is a true account of what is held. It is
        // the last member without a default, so each positional row has to reach at least this
        // far.
        bool excused;
        // True unless a row says otherwise, so a row about a disconnected account has to set it to
        // false or the disconnect's reason counts as untrue.
        bool connectedAtClose = true;
        // How much of `held` this run's own orders made. An unread book can hide only what earlier
        // runs left, so this part is not covered by the `unread` text.
        qint64 heldFromThisRun = 0;
        // Kept apart from exitSent because the two support different reasons: a refusal makes the
        // `refused` text true and the `unsent` text untrue.
        bool exitRefused = false;
        bool exitWorking = false;  // the exit sent still worked at the broker when the market closed
        // Says that the last exit ended by a cancel. It supports the `cancelled` text only while
        // exitWorking is false, and it does not support the `closed` text.
        bool exitCancelled = false;
        // Once this run has read the book, the items of the last quit are out of date: a quit's
        // BUY 50 no longer excuses the 50 held, though side, quantity and product all match.
        bool bookReadThisRun = false;
        // An entry is the broker's order number, or side and quantity such as "BUY 15" for an
        // order that has no number yet. A line about a lost answer to BUY 15 holds while the entry
        // reads "BUY 15" and its fate is unknown; once the order is listed under a number it has
        // been found, and the line is untrue.
        QStringList openAtClose = {};  // the orders of the symbol whose end is not read at the close
        // Goes together with openAtClose: true when the fate of the orders listed there is still
        // unknown at the close. A line that blames an unknown order excuses nothing when there is
        // none any more.
        bool unknownAtClose = false;
        // Rows with exits come in pairs that differ in the product code alone, "M" or "I". An exit
        // of the other product closes nothing of this position, so it cannot bear out a line that
        // says the position's exit was unfilled or refused.
        std::vector<BrokerExit> exits = {};  // the broker's exits of it from the square-off on (NoteExitsAtClose)
    };
    // The start of the span in which an exit counts as one of the close; it is handed to
    // NoteExitsAtClose below.
    const QDateTime squareOff(QDate(2026, 12, 14), QTime(10, 35));
    // Twenty seconds into that span, so that the exits in the rows are not passed over for their
    // time and the product code decides.
    const QDateTime afterIt = squareOff.addSecs(20);
    // Opens the line written when an order thought not placed turns up at the broker. Such a line
    // tells of an order found and followed and not of a position left, so it excuses nothing even
    // when 15 is both ordered and held.
    const QString found = QStringLiteral("Found at the broker after all: the order BUY NIFTY26DECFUT 15 called not placed is order ");
    // Most rows stand beside a neighbour that differs in one respect and has the opposite answer.
    // When a rule is changed, both belong together: the excused one guards against a check too
    // strict for a true line, the other against one that lets an untrue line pass.
    const Case cases[] = {
        {"the side and quantity held, the exit sent and working at the close", {{left + "SELL NIFTY26DECFUT 50" + closed, true}},
         -50, true, false, true, true, 0, false, true},
        {"an exit said unfilled that was never sent", {{left + "SELL NIFTY26DECFUT 50" + closed, true}}, -50, false, false, false},
        {"the other side", {{left + "SELL NIFTY26DECFUT 50" + closed, true}}, 50, true, false, false},
        {"no exit sent, and none was", {{left + "SELL NIFTY26DECFUT 50" + unsent, true}}, -50, false, false, true},
        {"no exit sent, where one was", {{left + "SELL NIFTY26DECFUT 50" + unsent, true}}, -50, true, false, false},
        {"an exit refused, and the broker refused one", {{left + "SELL NIFTY26DECFUT 50" + refused, true}}, -50, false, false,
         true, true, 0, true},
        {"an exit refused, where none went", {{left + "SELL NIFTY26DECFUT 50" + refused, true}}, -50, false, false, false},
        {"an exit refused, where the broker took it", {{left + "SELL NIFTY26DECFUT 50" + refused, true}}, -50, true, false, false},
        {"no exit sent, where the broker refused one at its placement", {{left + "SELL NIFTY26DECFUT 50" + unsent, true}}, -50,
         false, false, false, true, 0, true},
        {"what the program held, not the broker", {{left + "SELL NIFTY26DECFUT 43" + away, false}}, 7, false, false, false, false},
        {"a quantity of 0", {{left + "NIFTY26DECFUT 0: an order of it is unknown at the broker.", true}}, 50, false, false, false},
        {"the symbol and \"open\" alone", {{"ORDER OPEN | FILLED 40 OF 50 NIFTY26DECFUT", true}}, 10, false, false, false},
        {"disconnected while connected", {{left + "BUY NIFTY26DECFUT 25" + away, true}}, 25, false, false, false, false},
        {"disconnected, and so it was", {{left + "BUY NIFTY26DECFUT 25" + away, false}}, 25, false, false, true, false},
        {"disconnected when written, connected again at the close", {{left + "BUY NIFTY26DECFUT 25" + away, false}}, 25, false, false, false, true},
        {"a quit's orders that may have filled",
         {{quit + "Order working: BUY NIFTY26DECFUT 12.", false},
          {quit + "Order working: BUY NIFTY26DECFUT 50.", false},
          {quit + "Position at the broker: SELL NIFTY26DECFUT 1.", false}},
         49, false, false, true},
        {"two orders alike working at the quit, said at the login and again at the square-off, that both filled",
         {{quit + "Order working: BUY NIFTY26DECFUT 50 (NRML). Connect the broker account to manage it.", false, {}, "10:22:20"},
          {quit + "Order working: BUY NIFTY26DECFUT 50 (NRML). Connect the broker account to manage it.", false, {}, "10:22:20"},
          {quit + "Position at the broker: SELL NIFTY26DECFUT 50 (NRML). Connect the broker account to manage it.", false, {},
           "10:22:20"},
          {atSquareOff + "Order working: BUY NIFTY26DECFUT 50 (NRML)", false, {}, "10:35:00"},
          {atSquareOff + "Order working: BUY NIFTY26DECFUT 50 (NRML)", false, {}, "10:35:00"},
          {atSquareOff + "Position at the broker: SELL NIFTY26DECFUT 50 (NRML)", false, {}, "10:35:00"}},
         50, false, false, true, false},
        {"one order working at the quit, said at the login and again at the square-off, can fill but once",
         {{quit + "Order working: BUY NIFTY26DECFUT 50 (NRML). Connect the broker account to manage it.", false, {}, "10:22:20"},
          {quit + "Position at the broker: SELL NIFTY26DECFUT 50 (NRML). Connect the broker account to manage it.", false, {},
           "10:22:20"},
          {atSquareOff + "Order working: BUY NIFTY26DECFUT 50 (NRML)", false, {}, "10:35:00"},
          {atSquareOff + "Position at the broker: SELL NIFTY26DECFUT 50 (NRML)", false, {}, "10:35:00"}},
         50, false, false, false, false},
        {"one order working at the quit, said at two logins, can fill but once",
         {{quit + "Order working: BUY NIFTY26DECFUT 50 (NRML). Connect the broker account to manage it.", false, {}, "10:22:20"},
          {quit + "Position at the broker: SELL NIFTY26DECFUT 50 (NRML). Connect the broker account to manage it.", false, {},
           "10:22:20"},
          {quit + "Order working: BUY NIFTY26DECFUT 50 (NRML). Connect the broker account to manage it.", false, {}, "10:27:40"},
          {quit + "Position at the broker: SELL NIFTY26DECFUT 50 (NRML). Connect the broker account to manage it.", false, {},
           "10:27:40"}},
         50, false, false, false, false},
        {"more than a quit's orders could have filled",
         {{quit + "Order working: BUY NIFTY26DECFUT 12.", false}, {quit + "Position at the broker: SELL NIFTY26DECFUT 1.", false}},
         49, false, false, false},
        {"a quit's item naming another product than the broker's",
         {{quit + "Position at the broker: BUY NIFTY26DECFUT 50 (MIS).", false}}, 50, false, false, false, false},
        {"a quit's item naming the broker's product",
         {{quit + "Position at the broker: BUY NIFTY26DECFUT 50 (NRML).", false}}, 50, false, false, true, false},
        {"a quit's item, then the paper position's fill at the square-off",
         {{quit + "Position at the broker: SELL NIFTY26DECFUT 15 (NRML).", false},
          {"Response in SELL NIFTY26DECFUT 278.85 @ 45 | Initiated By : System | Initiated Type : Exit | ORDER COMPLETED",
           false}},
         -15, false, false, true, false},
        {"an order of unknown fate, then the close's cancel of it that cannot be sent",
         {{left + "SELL NIFTY26DECFUT 100 as this system last read it; the fate of the order BUY NIFTY26DECFUT 100 at "
                  "the broker is unknown, and it may have changed that position: check it with the broker.", false},
          {"Cannot cancel BUY NIFTY26DECFUT 100: it was sent to the broker without an order number this system can "
           "follow. Check it with the broker.", false}},
         -100, false, false, true, false, 0, false, false, false, false, {QStringLiteral("BUY 100")}, true},
        {"the cancel that cannot be sent of an order no line called of unknown fate",
         {{left + "SELL NIFTY26DECFUT 100 as this system last read it; the fate of the order BUY NIFTY26DECFUT 100 at "
                  "the broker is unknown, and it may have changed that position: check it with the broker.", false},
          {"Cannot cancel BUY NIFTY26DECFUT 50: it was sent to the broker without an order number this system can "
           "follow. Check it with the broker.", false}},
         -100, false, false, false, false, 0, false, false, false, false, {QStringLiteral("BUY 100")}, true},
        {"a quit's item, then what the paper position's close at the square-off booked",
         {{quit + "Order working: SELL NIFTY26DECFUT 75 (NRML).", false},
          {"Square-off: NIFTY26DECFUT booked P/L -2812.50 (paper) | the day's booked P/L -2812.50", false}},
         -50, false, false, true, false},
        {"a quit's item, then the booked figure told again once fills read out of order were refolded",
         {{quit + "Order working: SELL NIFTY26DECFUT 75 (NRML).", false},
          {"NIFTY26DECFUT booked P/L -250.00 in all, its fills taken in the order the broker filled them | the day's "
           "booked P/L -250.00",
           false}},
         -50, false, false, true, false},
        {"a true line, then a paper fill beside the broker's after a connect",
         {{left + "SELL NIFTY26DECFUT 50" + closed, true},
          {"Response in BUY NIFTY26DECFUT 24012.5 @ 50 | Initiated By : System | Initiated Type : Exit | ORDER COMPLETED ON "
           "PAPER",
           true}},
         -50, true, false, true, true, 0, false, true},
        {"a true line, then the chart's sell signal, red for its side",
         {{left + "SELL NIFTY26DECFUT 50" + closed, true},
          {"NIFTY26DECFUT (Dynamic): SELL @ 24012.5 - Bearish momentum confirmed; ", true}},
         -50, true, false, true, true, 0, false, true},
        {"a position as last read and an order of unknown fate that filled",
         {{left + "SELL NIFTY26DECFUT 43 as this system last read it; the fate of order 26121400000003 (BUY "
                  "NIFTY26DECFUT 50) at the broker is unknown, and it may have changed that position: check it.", false}},
         7, false, false, true, true, 0, false, false, false, false, {QStringLiteral("26121400000003")}, true},
        {"more than an order of unknown fate could move",
         {{left + "SELL NIFTY26DECFUT 43 as this system last read it; the fate of order 26121400000003 (BUY "
                  "NIFTY26DECFUT 50) at the broker is unknown, and it may have changed that position: check it.", false}},
         -50, false, false, false, true, 0, false, false, false, false, {QStringLiteral("26121400000003")}, true},
        {"an order without a number, of unknown fate, that filled in part",
         {{"Fate unknown at the broker after the square-off: the order SELL NIFTY26DECFUT 90 may have filled there and "
           "opened a position of NIFTY26DECFUT: an order of it is unknown at the broker.", true}},
         -60, false, false, true, true, 0, false, false, false, false, {QStringLiteral("SELL 90")}, true},
        {"more than an order without a number could move",
         {{"Fate unknown at the broker after the square-off: the order SELL NIFTY26DECFUT 90 may have filled there and "
           "opened a position of NIFTY26DECFUT: an order of it is unknown at the broker.", true}},
         60, false, false, false, true, 0, false, false, false, false, {QStringLiteral("SELL 90")}, true},
        {"an order said of unknown fate at an expiry, its end read before",
         {{"Order 26121400000003 (SELL NIFTY26DECFUT 90) can no longer be followed: the broker's session has expired. "
           "Its fate at the broker is unknown until the broker account is connected again; check it with the broker.",
           false, {QStringLiteral("26121400000003")}}},
         -90, false, false, false, false, 0, false, false, false, false, {QStringLiteral("26121400000003")}, true},
        {"an order said of unknown fate at an expiry, still working when last read",
         {{"Order 26121400000003 (SELL NIFTY26DECFUT 90) can no longer be followed: the broker's session has expired. "
           "Its fate at the broker is unknown until the broker account is connected again; check it with the broker.",
           false, {QStringLiteral("26121400000002")}}},
         -90, false, false, true, false, 0, false, false, false, false, {QStringLiteral("26121400000003")}, true},
        {"a position as last read and an order of unknown fate whose end was read before",
         {{left + "SELL NIFTY26DECFUT 43 as this system last read it; the fate of order 26121400000003 (BUY "
                  "NIFTY26DECFUT 50) at the broker is unknown, and it may have changed that position: check it.", false,
           {QStringLiteral("26121400000003")}}},
         7, false, false, false, true, 0, false, false, false, false, {QStringLiteral("26121400000003")}, true},
        {"a true line, then a later one of the symbol that is not",
         {{left + "SELL NIFTY26DECFUT 50" + closed, true},
          {"Response in BUY NIFTY26DECFUT 24012.5 @ 50 | Initiated By : Customer | Initiated Type : Exit | ORDER REJECTED", true}},
         -50, true, false, false},
        {"a true line, then the report of the fill it names, written in the same second",
         {{"Filled at the broker after the account was disconnected: SELL NIFTY26DECFUT 100. Position left open at the "
           "broker: BUY NIFTY26DECFUT 100 @ 23585.575. No order is placed for it until the account is connected again; "
           "close it with the broker if needed.", false, {}, "10:37:48"},
          {"Response in SELL NIFTY26DECFUT 23513.25 @ 200 | Initiated By : System | Initiated Type : Exit | ORDER OPEN | "
           "FILLED 100 OF 200", false, {}, "10:37:48"}},
         100, true, false, true, false},
        {"a true line, then the report of a fill a second later",
         {{"Filled at the broker after the account was disconnected: SELL NIFTY26DECFUT 100. Position left open at the "
           "broker: BUY NIFTY26DECFUT 100 @ 23585.575. No order is placed for it until the account is connected again; "
           "close it with the broker if needed.", false, {}, "10:37:48"},
          {"Response in SELL NIFTY26DECFUT 23513.25 @ 200 | Initiated By : System | Initiated Type : Exit | ORDER OPEN | "
           "FILLED 100 OF 200", false, {}, "10:37:49"}},
         100, true, false, false, false},
        {"a true line, then one of another symbol whose name holds this one",
         {{left + "SELL NIFTY26DECFUT 50" + closed, true}, {left + "BUY BANKNIFTY26DECFUT 15" + closed, true}},
         -50, true, false, true, true, 0, false, true},
        {"a book never read, while unread", {{unread, false}}, 50, false, true, true},
        {"a book never read, once read", {{unread, false}}, 50, false, false, false},
        {"a book never read, of what this run's own orders hold", {{unread, false}}, 50, false, true, false, true, 50},
        // Lines that name the symbol and what is held, each untrue of it at the close: none excuses it.
        {.what = "a lost answer's line, its order found at the broker since",
         .lines = {{"The broker's answer to the order BUY NIFTY26DECFUT 15 was lost, and the broker's order book could not be "
                    "read to find it: whether the broker has it is unknown. Check it with the broker; nothing new is sent for "
                    "its entry, and it is looked up again.", true}},
         .held = 15, .exitSent = false, .bookUnread = false, .excused = false, .openAtClose = {QStringLiteral("26121400000009")}},
        {.what = "a lost answer's line, its order still of unknown fate",
         .lines = {{"The broker's answer to the order BUY NIFTY26DECFUT 15 was lost, and the broker's order book could not be "
                    "read to find it: whether the broker has it is unknown. Check it with the broker; nothing new is sent for "
                    "its entry, and it is looked up again.", true}},
         .held = 15, .exitSent = false, .bookUnread = false, .excused = true, .openAtClose = {QStringLiteral("BUY 15")},
         .unknownAtClose = true},
        {.what = "the order found and followed",
         .lines = {{found + "26121400000009; it is followed and its fills are booked.", true}},
         .held = 15, .exitSent = false, .bookUnread = false, .excused = false, .openAtClose = {QStringLiteral("26121400000009")}},
        {.what = "the order found refused with nothing filled",
         .lines = {{QStringLiteral("Found at the broker after all: the order BUY NIFTY26DECFUT 15 whose answer was lost is "
                                   "order 26121400000009, which the broker refused with nothing filled."), true}},
         .held = 15, .exitSent = false, .bookUnread = false, .excused = false},
        {.what = "a quit's item once the account was connected and the book read",
         .lines = {{quit + "Position at the broker: BUY NIFTY26DECFUT 50 (NRML). Connect the broker account to manage it.", false}},
         .held = 50, .exitSent = false, .bookUnread = false, .excused = false, .bookReadThisRun = true},
        {.what = "a position as last read and two orders of unknown fate, both ended since",
         .lines = {{left + "SELL NIFTY26DECFUT 50 as this system last read it; the fate of order 26121400000003 (BUY "
                           "NIFTY26DECFUT 50) and of order 26121400000004 (BUY NIFTY26DECFUT 50) at the broker is unknown, "
                           "and it may have changed that position: check it.",
                    false, {QStringLiteral("26121400000003"), QStringLiteral("26121400000004")}}},
         .held = -50, .exitSent = false, .bookUnread = false, .excused = false},
        {.what = "an order of it said unknown at the broker where none is",
         .lines = {{left + "BUY NIFTY26DECFUT 50: an order of it is unknown at the broker (its answer was lost and the "
                           "broker's order book could not say); check it with the broker.", true}},
         .held = 50, .exitSent = false, .bookUnread = false, .excused = false},
        {.what = "an order of it said unknown at the broker, and one is",
         .lines = {{left + "BUY NIFTY26DECFUT 50: an order of it is unknown at the broker (its answer was lost and the "
                           "broker's order book could not say); check it with the broker.", true}},
         .held = 50, .exitSent = false, .bookUnread = false, .excused = true, .openAtClose = {QStringLiteral("SELL 50")},
         .unknownAtClose = true},
        {.what = "before its exit filled, where that exit was of another product",
         .lines = {{left + "SELL NIFTY26DECFUT 50" + closed, true}},
         .held = -50, .exitSent = false, .bookUnread = false, .excused = false, .exitWorking = true,
         .exits = {{QStringLiteral("NIFTY26DECFUT"), QStringLiteral("B"), QStringLiteral("I"), QStringLiteral("CANCELED"), afterIt}}},
        {.what = "before its exit filled, that exit of its product",
         .lines = {{left + "SELL NIFTY26DECFUT 50" + closed, true}},
         .held = -50, .exitSent = false, .bookUnread = false, .excused = true, .exitWorking = true,
         .exits = {{QStringLiteral("NIFTY26DECFUT"), QStringLiteral("B"), QStringLiteral("M"), QStringLiteral("CANCELED"), afterIt}}},
        {.what = "before its exit filled, where no exit worked at the close",
         .lines = {{left + "SELL NIFTY26DECFUT 50" + closed, true}},
         .held = -50, .exitSent = true, .bookUnread = false, .excused = false, .exitCancelled = true},
        {.what = "refused its exit, where that exit was of another product",
         .lines = {{left + "SELL NIFTY26DECFUT 50" + refused, true}},
         .held = -50, .exitSent = false, .bookUnread = false, .excused = false,
         .exits = {{QStringLiteral("NIFTY26DECFUT"), QStringLiteral("B"), QStringLiteral("I"), QStringLiteral("REJECTED"), afterIt, false}}},
        {.what = "refused its exit, that exit of its product",
         .lines = {{left + "SELL NIFTY26DECFUT 50" + refused, true}},
         .held = -50, .exitSent = false, .bookUnread = false, .excused = true,
         .exits = {{QStringLiteral("NIFTY26DECFUT"), QStringLiteral("B"), QStringLiteral("M"), QStringLiteral("REJECTED"), afterIt, false}}},
        {.what = "a disconnect's line of a position, the account connected again to the close",
         .lines = {{"Position left open at the broker: BUY NIFTY26DECFUT 25 @ 24000.5. No order is placed for it until the "
                    "account is connected again; close it with the broker if needed.", false}},
         .held = 25, .exitSent = false, .bookUnread = false, .excused = false, .connectedAtClose = true},
        {.what = "a disconnect's line of a position, still disconnected at the close",
         .lines = {{"Position left open at the broker: BUY NIFTY26DECFUT 25 @ 24000.5. No order is placed for it until the "
                    "account is connected again; close it with the broker if needed.", false}},
         .held = 25, .exitSent = false, .bookUnread = false, .excused = true, .connectedAtClose = false},
        {.what = "its last exit cancelled, while it still worked at the close",
         .lines = {{left + "SELL NIFTY26DECFUT 50" + cancelled, true}},
         .held = -50, .exitSent = true, .bookUnread = false, .excused = false, .exitWorking = true, .exitCancelled = true},
        {.what = "its last exit cancelled, where none was sent",
         .lines = {{left + "SELL NIFTY26DECFUT 50" + cancelled, true}},
         .held = -50, .exitSent = false, .bookUnread = false, .excused = false},
        {.what = "its last exit cancelled, and so it was",
         .lines = {{left + "SELL NIFTY26DECFUT 50" + cancelled, true}},
         .held = -50, .exitSent = true, .bookUnread = false, .excused = true, .exitCancelled = true},
    };
    // Each row gets a HeldAtClose of its own, so no flag or order list is carried from one row
    // into the next.
    for (const Case& c : cases) {
        HeldAtClose close;
        close.held = c.held;
        // The same product for all rows. That is why a quit's item marked (NRML) can excuse the
        // position and one marked (MIS) cannot, though side and quantity are equal.
        close.product = QStringLiteral("NRML");
        close.exitSent = c.exitSent;
        close.bookUnread = c.bookUnread;
        close.connected = c.connectedAtClose;
        close.heldFromThisRun = c.heldFromThisRun;
        close.exitRefused = c.exitRefused;
        close.exitWorking = c.exitWorking;
        close.exitCancelled = c.exitCancelled;
        close.bookReadThisRun = c.bookReadThisRun;
        close.openAtClose = c.openAtClose;
        close.unknownAtClose = c.unknownAtClose;
        // Runs after the plain assignments because it works on the same `close`: done earlier, its
        // findings would be overwritten by the row's flags. It matters for the rows with exits: a
        // refused exit of product "M" has to make the `refused` text true though exitRefused is
        // false in the row, and an exit of product "I" has to leave the `closed` text untrue
        // though exitWorking is true there.
        if (!c.exits.empty()) NoteExitsAtClose(close, c.exits, QStringLiteral("NIFTY26DECFUT"), QStringLiteral("M"), squareOff);
        // An answer that is not empty means a line was found that excuses the position, so its
        // negated emptiness is compared with the expectation. EXPECT lets the remaining rows run,
        // and c.what tells which one failed.
        EXPECT_EQ(!TrueRedLine(c.lines, {QStringLiteral("NIFTY26DECFUT")}, close).isEmpty(), c.excused) << c.what;
    }
}

}  // namespace
// An order the program calls UNKNOWN explains a difference between its book and the broker's only
// as far as the broker's record could still be it. The fault it hides otherwise: a program that
// turns finished orders UNKNOWN (at an expiry) would have a refused order excuse a position of its
// size, and a filled one excuse what it never filled.
TEST(RoadChecks, AnUnknownOrderExplainsOnlyWhatTheBrokersRecordCouldStillBe) {
    // A row gives an order as the program knows it (quantity, booked, endedHere) and as the
    // broker's record shows it (recordEnded, recordFilled), and how much of a difference between
    // the two books that order may account for.
    struct Case {
        const char* what;
        qint64 quantity;
        // What the program has already counted of the order's fills. That part is in its position,
        // so it cannot explain a difference as well.
        qint64 booked;
        // True when the program had read the order's end before calling it unknown. Nothing is
        // then left open to doubt, and the order explains 0 whatever the record says.
        bool endedHere;
        // Decides which figure sets the bound: a record that has ended can no longer fill beyond
        // recordFilled, while one still working, or not found yet, may still fill everything not
        // booked here.
        bool recordEnded;
        qint64 recordFilled;
        // The most the order may account for, in units and without a side.
        qint64 explains;
    };
    // Traced: with the record working, 50 - 20 booked leaves 30. With the record ended, what it
    // filled less what is booked counts: 20 - 0 = 20 for a part fill, 50 - 50 = 0 for one already
    // booked, and 0 for a refusal. The last two rows have their end read here and give 0 with the
    // record open or ended.
    const Case cases[] = {
        {"its answer lost, no record found yet", 50, 0, false, false, 0, 50},
        {"no longer followed, its record still working with a part filled", 50, 20, false, false, 30, 30},
        {"its record refused", 50, 0, false, true, 0, 0},
        {"its record filled whole after the expiry", 50, 0, false, true, 50, 50},
        {"its record cancelled with a part filled", 50, 0, false, true, 20, 20},
        {"its record filled and already booked here", 50, 50, false, true, 50, 0},
        {"its fill read here before it was called unknown", 50, 0, true, false, 0, 0},
        {"its refusal read here before, its record refused", 50, 0, true, true, 0, 0},
    };
    for (const Case& c : cases) {
        UnknownAtTheBroker u;
        // Derived here so that the rows can state the order's whole quantity: 50 ordered with 20
        // booked leaves 30 open.
        u.open = c.quantity - c.booked;
        u.booked = c.booked;
        u.endedHere = c.endedHere;
        u.recordEnded = c.recordEnded;
        u.recordFilled = c.recordFilled;
        // The exact amount is compared and not merely whether it is zero, since an amount too
        // large would hide a real difference of that size between the books.
        EXPECT_EQ(UnknownMayExplain(u), c.explains) << c.what;
    }
}

// A broker order belongs to the run whose tag it carries, whatever time the broker's clock gave
// it: the simulator's clock runs a few seconds ahead of the program's, so an order the first run
// placed (and the broker refused) just before the quit reads later than the quit. Only an order
// without a tag of one of the day's runs is placed by its time.
TEST(RoadChecks, ABrokerOrderBelongsToTheRunItsTagNames) {
    // A fixed day, shared by the run's end and the rows' order times, so that these compare by
    // time of day alone.
    const QDate day(2026, 12, 14);
    // One prefix for each run, in the order of the runs. An order's remark is its run's prefix
    // with a suffix of its own, such as "14" or "3M", so it is matched by its beginning and not as
    // a whole.
    const std::vector<QString> runTags{QStringLiteral("Z261214100002123-"), QStringLiteral("Z261214100934456-")};
    // One entry fewer than there are tags: only the first run has ended, at 10:09:30, and the
    // second is still open. An order placed by its time therefore falls to run 0 before that
    // moment and to run 1 after it.
    const std::vector<QDateTime> runEnds{QDateTime(day, QTime(10, 9, 30))};
    struct Case {
        const char* what;
        const char* remarks;
        QTime placed;
        // The index into runTags, counted from 0.
        int run;
    };
    // The first row is the one where tag and time disagree: stamped 10:09:36, six seconds after
    // the quit, it would go to run 1 by its time, but its tag makes it run 0. The last two carry
    // no tag of the day's runs, so the time decides: 10:12 gives run 1 and 10:01 gives run 0.
    const Case cases[] = {
        {"the first run's order stamped after its quit", "Z261214100002123-14", QTime(10, 9, 36), 0},
        {"the first run's order before its quit", "Z261214100002123-3M", QTime(10, 5, 0), 0},
        {"the second run's order", "Z261214100934456-1", QTime(10, 12, 0), 1},
        {"an order of no run's tag, after the quit", "someone else", QTime(10, 12, 0), 1},
        {"an order of no tag, before the quit", "", QTime(10, 1, 0), 0},
    };
    // The runs' tags and ends are the same for all rows, so the answers differ only by the remark
    // and the time placed.
    for (const Case& c : cases)
        EXPECT_EQ(RunOfBrokerOrder(QString::fromUtf8(c.remarks), QDateTime(day, c.placed), runTags, runEnds), c.run)
            << c.what;
}

// After "STOPPED TRADING" no opening of the robot may go out. A reversal's entry queued behind the
// exit that reached the limit is cancelled by the pipeline before it is sent, having spent an
// attempt; only what reached the broker or filled on paper went out.
TEST(RoadChecks, OnlyWhatReachedTheBrokerOrFilledWentOut) {
    // The fields are those of a request that could show whether it left the program. The rows keep
    // apart the ones that prove it (a broker number, a tag, a filled quantity) and those that do
    // not (attempts, and a status of being cancelled or queued).
    struct Case {
        const char* what;
        // No proof by itself: the first row has spent 2 attempts and still did not go out.
        std::int32_t attempts;
        // 0 stands for no number. That does not rule out that the order went out, as the row with
        // the lost answer shows.
        std::int64_t brokerOrderNo;
        // Becomes PlacedRemarks. For an order whose answer was lost it is the one sign left that
        // it was sent, since the number is 0 and nothing is filled.
        const char* tag;
        // A paper fill has neither a broker number nor a tag, so the filled quantity has to count
        // on its own.
        std::int32_t filled;
        const char* status;
        bool wentOut;
    };
    // The first row is the case the rule is for: a reversal's entry cancelled while queued. Judged
    // by its attempts it would look like an opening sent after the stop and would fail a run that
    // behaved correctly.
    const Case cases[] = {
        {"cancelled here after an attempt", 2, 0, "", 0, "CANCELED", false},
        {"queued, never tried", 0, 0, "", 0, "PENDING", false},
        {"at the broker", 1, 26121400000003, "Z261214100000000-17", 0, "PROCESS", true},
        {"its answer lost, tagged", 1, 0, "Z261214100000000-18", 0, "UNKNOWN", true},
        {"filled on paper", 1, 0, "", 50, "COMPLETE", true},
    };
    for (const Case& c : cases) {
        OrderRequest r;
        r.Attempts = c.attempts;
        r.BrokerOrderNo = c.brokerOrderNo;
        r.PlacedRemarks = QString::fromUtf8(c.tag);
        // The same in all rows, so the paper row's 50 filled is the whole order, in keeping with
        // its COMPLETE status.
        r.Quantity = 50;
        r.FilledQty = c.filled;
        r.Status = QString::fromUtf8(c.status);
        EXPECT_EQ(WentOut(r), c.wentOut) << c.what;
    }
}

// An exit whose answer came after the road's last look before the close, read cancelled at the end:
// it worked at the close only where nothing the program read ended it before the close. The fault
// it lets through otherwise: a program that says "the market closed before its exit filled" of an
// exit it had read cancelled while the market was open.
TEST(RoadChecks, AnExitEndedOnlyAtTheCloseWhereNothingReadEndedItBefore) {
    // The nominal close. The cancel times in the rows are offsets from it, while the boundary they
    // are judged by comes from ProgramsCloseMs.
    const QDateTime close(QDate(2026, 12, 14), QTime(10, 40));
    struct Case {
        const char* what;
        // A double holds whole numbers of this size exactly, as they lie far below 2 to the power
        // 53. 0 means that the broker never took the order, and such an exit cannot have worked at
        // the close.
        double brokerOrderNo;
        const char* status;
        // Together with cancelConfirmed this marks a cancel of the program's own. With both false,
        // a CANCELED status is the broker's doing, and cancelledWhileOpen has to tell when it was
        // read.
        bool cancelAsked;
        bool cancelConfirmed;
        // Negative is before the close: -5000 is 10:39:55, still in the open market, and 2000 is
        // 10:40:02. -300 is 10:39:59.7, which already counts as the close by the program's rounded
        // clock.
        qint64 cancelReachedFromCloseMs;  // from the close's nominal moment
        // True when the program read the broker's own cancel before the close. The exit's end was
        // then known while the market was open, so it was not working at the close.
        bool cancelledWhileOpen;
        bool endedOnlyAtTheClose;
    };
    // An exit whose record still says PROCESS counts as ended at the close once its cancel is
    // confirmed, since the record may be read later than the confirmation. A COMPLETE exit does
    // not count: it was filled and not cut off by the close.
    const Case cases[] = {
        {"the close's own cancel", 26121400000005, "CANCELED", true, true, 2000, false, true},
        {"its cancel confirmed, its record not read yet", 26121400000005, "PROCESS", true, true, 2000, false, true},
        {"cancelled here while the market was open", 26121400000005, "CANCELED", true, true, -5000, false, false},
        {"the close's own cancel, in the half second the program's clock rounds up to the close", 26121400000005, "CANCELED",
         true, true, -300, false, true},
        {"the broker's own cancel, read only after the close", 26121400000005, "CANCELED", false, false, 0, false, true},
        {"the broker's own cancel, read while the market was open", 26121400000005, "CANCELED", false, false, 0, true, false},
        {"never taken by the broker", 0, "CANCELED", false, false, 0, false, false},
        {"filled", 26121400000005, "COMPLETE", false, false, 0, false, false},
    };
    for (const Case& c : cases) {
        OrderRequest r;
        r.BrokerOrderNo = c.brokerOrderNo;
        r.Status = QString::fromUtf8(c.status);
        r.CancelAsked = c.cancelAsked;
        r.CancelConfirmed = c.cancelConfirmed;
        // The offset is applied only where a cancel was asked. Otherwise the field stays 0,
        // because the close plus an offset of 0 would give an exit that had no cancel a cancel
        // time exactly at the close.
        r.CancelReachedBrokerAtMs = c.cancelAsked ? close.toMSecsSinceEpoch() + c.cancelReachedFromCloseMs : 0;
        r.CancelledWhileOpen = c.cancelledWhileOpen;
        // The boundary is passed in as the program's own reckoning of the close, so that the
        // cancel at -300 ms falls on the closed side and the one at -5000 ms on the open side.
        EXPECT_EQ(EndedOnlyAtTheClose(r, ProgramsCloseMs(close)), c.endedOnlyAtTheClose) << c.what;
    }
}

// A busy machine spaces the road's looks: a reversal and the next exit can both fill between two.
// Each exit that follows an opening may count a hit; the parts of one exit, or an exit with no
// opening since the last hit, count none more.
TEST(RoadChecks, OneLookAllowsAHitForEachExitThatFollowsAnOpening) {
    // A row is one look of the road: what was left over from earlier looks, the fills that came
    // since in their order, and the largest rise in the hit counts that these fills can justify.
    struct Case {
        const char* what;
        // True when an opening seen in an earlier look has had no hit counted for it yet, so that
        // the first exit of this look may count one.
        bool openedBefore;
        // The order matters: the same two fills allow one hit as opening then exit, but none as
        // exit then opening when nothing was open before.
        std::vector<bool> fills;  // true: an exit
        int allowed;
    };
    // Traced: {exit, entry, exit} after an earlier opening allows 1 for the first exit, the entry
    // makes room again, and the second exit brings it to 2. Two exits in a row stop at 1, because
    // the first used up the opening. In the row of five fills with no opening before, the first
    // exit counts nothing and the two that follow an entry give 2.
    const Case cases[] = {
        {"an exit after an opening of an earlier look", true, {true}, 1},
        {"an exit with no opening since the last hit", false, {true}, 0},
        {"exit, reversal's entry, exit", true, {true, false, true}, 2},
        {"two parts of one exit", true, {true, true}, 1},
        {"an opening, then its exit", false, {false, true}, 1},
        {"exit, entry, exit, entry, exit", false, {true, false, true, false, true}, 2},
        {"openings only", true, {false, false}, 0},
    };
    // The result is an upper bound for one look: too low, it would fail a correct run on a slow
    // machine, and too high, it would let a hit counted twice for one exit pass.
    for (const Case& c : cases) EXPECT_EQ(HitsAllowedByFills(c.openedBefore, c.fills), c.allowed) << c.what;
}

}  // namespace zentor::e2e
