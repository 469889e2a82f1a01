// The dialect bridges over recorded answers: the order book of the day as it is read, the lookup of a
// placement whose answer was lost, the gateway errors that lose a placement's answer, and the
// expired session on every order call. Each bridge as the dispatch sees it (BrokerBridge).

#include "orders/bridges/ApiBridgeBNRathi.h"
#include "orders/bridges/ApiBridgeZebu.h"
#include "orders/bridges/ApiBridgeflattrade.h"
#include "tests/orders/bridges/DialectTestSupport.h"

#include <gtest/gtest.h>

#include "tests/support/PrintQString.h"

namespace zentor {
namespace {

using namespace bridgetest;

// The three dialect bridges on one recorded-answer transport, their hosts set.
struct DialectOnFixtures {
    BridgeLogs logs;
    FixtureTransport transport;
    BridgeServices services = logs.services(transport);
    std::unique_ptr<ApiBridgeZebu> zebu;
    std::unique_ptr<ApiBridgeBNRathi> bnrathi;
    std::unique_ptr<ApiBridgeflattrade> flattrade;

    DialectOnFixtures() {
        const QString ini = logs.root.path("\\settings\\Brokers.ini");
        for (const char* section : {"ZEBU", "BNRATHI", "FLATTRADE"})
            MdlINIReader::WriteIniValue(section, "API Host", "https://api.example.test", ini);
        zebu = std::make_unique<ApiBridgeZebu>(services, logs.root.root());
        bnrathi = std::make_unique<ApiBridgeBNRathi>(services, logs.root.root());
        flattrade = std::make_unique<ApiBridgeflattrade>(services, logs.root.root(), nullptr);
    }
    std::vector<std::pair<const char*, BrokerBridge*>> bridges() {
        return {{"ZEBU", zebu.get()}, {"BNRATHI", bnrathi.get()}, {"FLATTRADE", flattrade.get()}};
    }
};

BrokerOrder placedSell50() {
    BrokerOrder order;
    order.UserId = "AB123";
    order.Exchange = "NFO";
    order.TradingSymbol = "NIFTY25JAN24F";
    order.Side = "SELL";
    order.Quantity = 50;
    order.Price = 0;
    order.PriceType = "MARKET";
    order.Product = "NRML";
    order.Remarks = "17";
    order.SessionToken = "tok";
    return order;
}

// A recorded book of the day: every record with its own values, read as the broker gives them;
// a quantity that is not a whole number stays unknown instead of being rounded; a record the
// broker refused (its own "stat" Not_Ok) is kept as refused; a REJECTED order is a real order.
TEST(JDataOrderBook, EveryRecordOfTheDayIsReadAsTheBrokerGivesIt) {
    DialectOnFixtures f;
    f.transport.answerFixture("zebu/order_book_day.json");
    BrokerSession session;
    std::vector<BrokerBookOrder> orders(1);
    ASSERT_EQ(f.zebu->ReadOrderBook(session, "AB123", "tok", orders), BookRead::Read);
    EXPECT_EQ(f.transport.urls.value(0), "https://api.example.test/NorenWClientTP/OrderBook");
    EXPECT_EQ(formValue(f.transport.bodies.value(0), "jData"), R"({"uid":"AB123"})");
    EXPECT_EQ(formValue(f.transport.bodies.value(0), "jKey"), "tok");
    ASSERT_EQ(orders.size(), 6u);

    expectBookOrder(orders[0], {"24010500000140", "OPEN", false, "NFO", "NIFTY25JAN24F", "BUY", "NRML", "31",
                                "", 50, 25, 21705.5, QDateTime(QDate(2024, 1, 5), QTime(10, 20, 5))});
    // The exchange's time of its last change (here its part fill), by which a take-in folds it.
    EXPECT_EQ(orders[0].FilledAt, QDateTime(QDate(2024, 1, 5), QTime(10, 20, 31)));
    EXPECT_FALSE(orders[1].FilledAt.isValid());
    expectBookOrder(orders[1], {"24010500000139", "REJECTED", false, "NFO", "NIFTY25JAN24F", "SELL", "NRML",
                                "30", "RED:Margin Shortfall:INR 12,345.00 Available:INR 100.00", 50, 0, 0,
                                QDateTime(QDate(2024, 1, 5), QTime(10, 19, 44))});

    expectBookOrder(orders[2], {"", "", true, "NFO", "NIFTY25JAN24F", "SELL", "NRML", "29",
                                "Rejected : RED:Margin Shortfall", 50, 0, 0, QDateTime()});

    EXPECT_EQ(orders[3].Status, "CANCELED");  // "Cancelled"
    EXPECT_EQ(orders[3].Exchange, "NSE");
    EXPECT_EQ(orders[3].Product, "MIS");
    EXPECT_EQ(orders[3].Quantity, std::optional<std::int32_t>(10));

    EXPECT_EQ(orders[4].Quantity, std::nullopt);  // "49.5"
    EXPECT_EQ(orders[4].FilledQty, 50);

    EXPECT_FALSE(orders[5].Refused);                                 // no "stat" of its own
    EXPECT_EQ(orders[5].Quantity, std::optional<std::int32_t>(50));  // numbers as JSON numbers
    EXPECT_EQ(orders[5].FilledQty, 50);
    EXPECT_FALSE(orders[5].PlacedAt.isValid());
    EXPECT_FALSE(session.LastAnswerSessionExpired);
}

// Nothing but a whole answer of the broker is a book: an error status with a body, a cut or lost
// answer, a refusal, a record that cannot be read; each leaves the list empty. Only the brokers'
// "no data" refusal with status 200 is an empty book.
TEST(JDataOrderBook, AnythingButAWholeAnswerIsUnreadable) {
    struct Case {
        const char* name;
        QString body;
        int status;
        BookRead outcome;
        bool expired;
        bool rateLimited;
    };
    const QString day = fixture("zebu/order_book_day.json");
    const QString empty = fixture("zebu/order_book_empty.json");
    const Case cases[] = {
        {"an error status with an empty list", "[]", 503, BookRead::Unreadable, false, false},
        {"an error status with a whole book", day, 500, BookRead::Unreadable, false, false},
        {"a gateway page", fixture("zebu/bad_gateway_502.html"), 502, BookRead::Unreadable, false, false},
        {"a cut answer", day.left(day.size() / 2), 200, BookRead::Unreadable, false, false},
        {"an empty answer", "", 200, BookRead::Unreadable, false, false},
        {"an expired session", fixture("zebu/session_expired.json"), 200, BookRead::Unreadable, true, false},
        {"the request limit", fixture("zebu/rate_limited.json"), 429, BookRead::Unreadable, false, true},
        {"another refusal", fixture("zebu/cancel_refused.json"), 200, BookRead::Unreadable, false, false},
        {"no data with an error status", empty, 503, BookRead::Unreadable, false, false},
        {"a filled quantity that is no whole number",
         R"([{"stat":"Ok","norenordno":"1","qty":"50","fillshares":"25.5","status":"OPEN"}])", 200,
         BookRead::Unreadable, false, false},
        {"an average price that is no number",
         R"([{"stat":"Ok","norenordno":"1","qty":"50","fillshares":"50","avgprc":"n/a","status":"COMPLETE"}])",
         200, BookRead::Unreadable, false, false},
        {"a record that is no object", R"(["COMPLETE"])", 200, BookRead::Unreadable, false, false},
        {"an object where the list belongs", R"({"stat":"Ok"})", 200, BookRead::Unreadable, false, false},
        {"no data", empty, 200, BookRead::Read, false, false},
        {"an empty list", "[]", 200, BookRead::Read, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        DialectOnFixtures f;
        f.transport.answer(k.body, k.status, k.status == 200 ? "OK" : "Error");
        BrokerSession session;
        std::vector<BrokerBookOrder> orders(2);
        EXPECT_EQ(f.zebu->ReadOrderBook(session, "AB123", "tok", orders), k.outcome);
        EXPECT_TRUE(orders.empty());
        EXPECT_EQ(session.LastAnswerSessionExpired, k.expired);
        EXPECT_EQ(session.LastAnswerRateLimited, k.rateLimited);
    }
    // No answer at all.
    DialectOnFixtures f;
    BrokerSession session;
    std::vector<BrokerBookOrder> orders;
    EXPECT_EQ(f.zebu->ReadOrderBook(session, "AB123", "tok", orders), BookRead::Unreadable);
}

// The lookup of a placement whose answer was lost finds only the order itself: the same tag,
// exchange, symbol, side, product and exact quantity, in a book that was read. Anything that keeps
// the book from being read leaves the order unknown, never "not placed"; a record with the tag
// whose quantity cannot be read exactly is no answer either.
TEST(JDataOrderBook, ALostPlacementIsFoundOnlyAsItselfInABookThatWasRead) {
    struct Case {
        const char* name;
        QString body;
        int status;
        PlacementLookup outcome;
        const char* orderNo;
    };
    const QString book = fixture("zebu/order_book.json");
    const Case cases[] = {
        {"found", book, 200, PlacementLookup::Found, "24010500000129"},
        {"a real order the broker rejected", fixture("zebu/order_book_rejected.json"), 200,
         PlacementLookup::Found, "24010500000153"},
        {"an error status with an empty list", "[]", 503, PlacementLookup::Unknown, ""},
        {"an error status with the book", book, 503, PlacementLookup::Unknown, ""},
        {"no data with an error status", fixture("zebu/order_book_empty.json"), 503, PlacementLookup::Unknown,
         ""},
        {"no data", fixture("zebu/order_book_empty.json"), 200, PlacementLookup::NotFound, ""},
        {"quantities that only round to it", fixture("zebu/order_book_odd_quantities.json"), 200,
         PlacementLookup::Unknown, ""},
        {"a refused record and another product", fixture("zebu/order_book_refused_and_other_product.json"),
         200, PlacementLookup::NotFound, ""},
        {"an expired session", fixture("zebu/session_expired.json"), 200, PlacementLookup::Unknown, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        DialectOnFixtures f;
        f.transport.answer(k.body, k.status, k.status == 200 ? "OK" : "Service Unavailable");
        BrokerSession session;
        EXPECT_EQ(LookUpInBook(*f.zebu, session, placedSell50()), k.outcome);
        EXPECT_EQ(session.LastOrderNo, k.orderNo);
        EXPECT_EQ(f.transport.urls.value(0), "https://api.example.test/NorenWClientTP/OrderBook");
    }
}

// A placement answered by a gateway error (502, 504) may have reached the broker: its answer is
// lost, so the order is looked up, never sent again as "not taken". Other error statuses are the
// broker's own refusal.
TEST(JDataPlacement, GatewayErrorsLoseThePlacementsAnswer) {
    struct Case {
        const char* name;
        QString body;
        int status;
        bool lost;
    };
    const Case cases[] = {
        {"502", fixture("zebu/bad_gateway_502.html"), 502, true},
        {"504", fixture("zebu/gateway_timeout_504.html"), 504, true},
        {"502 with a refusal body", fixture("zebu/cancel_refused.json"), 502, true},
        {"a cut answer", R"({"stat":"Ok","norenordno":"2401)", 200, true},
        {"503", "<html>503 Service Temporarily Unavailable</html>", 503, false},
        {"500", "<html>500</html>", 500, false},
        {"a refusal with 400", R"({"stat":"Not_Ok","emsg":"Invalid Input : Invalid qty"})", 400, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        DialectOnFixtures f;
        for (const auto& [word, bridge] : f.bridges()) {
            SCOPED_TRACE(word);
            f.transport.answer(k.body, k.status, "Gateway");
            BrokerSession session;
            EXPECT_FALSE(bridge->PlaceOrder(session, placedSell50()));
            EXPECT_EQ(session.LastAnswerLost, k.lost);
            EXPECT_TRUE(session.LastOrderNo.isEmpty());
        }
    }
}

// The broker's "Session Expired :  Invalid Session Key" on any order call marks the session, so the
// dispatch stops sending and asks for a new connect; any other refusal does not.
TEST(JDataSession, AnExpiredSessionIsMarkedOnEveryOrderCall) {
    const QString expired = fixture("zebu/session_expired.json");
    const QString expiredWords = R"({"stat":"Not_Ok","emsg":"Invalid Session Key"})";
    const QString refused = fixture("zebu/cancel_refused.json");
    struct Call {
        const char* name;
        std::function<void(BrokerBridge&, BrokerSession&)> run;
    };
    const Call calls[] = {
        {"placement", [](BrokerBridge& b, BrokerSession& s) { b.PlaceOrder(s, placedSell50()); }},
        {"status",
         [](BrokerBridge& b, BrokerSession& s) { b.OrderStatus(s, "AB123", "tok", "24010500000123", {}); }},
        {"cancel",
         [](BrokerBridge& b, BrokerSession& s) { b.CancelOrder(s, "AB123", "tok", "24010500000123"); }},
        {"order book",
         [](BrokerBridge& b, BrokerSession& s) {
             std::vector<BrokerBookOrder> orders;
             b.ReadOrderBook(s, "AB123", "tok", orders);
         }},
    };
    for (const Call& call : calls) {
        SCOPED_TRACE(call.name);
        DialectOnFixtures f;
        for (const auto& [word, bridge] : f.bridges()) {
            SCOPED_TRACE(word);
            for (const QString& body : {expired, expiredWords}) {
                f.transport.answer(body);
                BrokerSession session;
                call.run(*bridge, session);
                EXPECT_TRUE(session.LastAnswerSessionExpired) << body.toStdString();
            }
            f.transport.answer(refused);
            BrokerSession session;
            call.run(*bridge, session);
            EXPECT_FALSE(session.LastAnswerSessionExpired);
        }
        EXPECT_TRUE(f.logs.events.lines.contains("Err-Api: Invalid Session Key"));
    }
}

}  // namespace
}  // namespace zentor
