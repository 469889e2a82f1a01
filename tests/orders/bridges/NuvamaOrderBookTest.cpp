// The Nuvama bridge over recorded answers: the order book of the day, the lookup of a placement
// whose answer was lost, the lost placement answers themselves, and the expired session on every
// order call.

#include "orders/bridges/ApiBridgeNuvama.h"
#include "tests/orders/bridges/DialectTestSupport.h"

#include <gtest/gtest.h>

#include "tests/support/PrintQString.h"

namespace zentor {
namespace {

using namespace bridgetest;

struct NoLoginWindow : nuvama::WebLoginOpener {
    void CloseLoginWindow() override {}
    void OpenLoginWindow(const nuvama::WebLoginPage&) override {}
};

const QString kApi = QStringLiteral("https://api.example.test");

// The bridge on a recorded-answer transport, its hosts and application token set, and a session.
struct NuvamaOnFixtures {
    BridgeLogs logs;
    FixtureTransport transport;
    NoLoginWindow window;
    std::unique_ptr<ApiBridgeNuvama> bridge;
    BrokerSession session;

    explicit NuvamaOnFixtures(bool hosts = true) {
        if (hosts)
            test::TempRoot::writeAll(
                logs.root.path("\\settings\\Brokers.ini"),
                ("[NUVAMA]\r\nLogin Host=" + kApi + "\r\nAPI Host=" + kApi + "\r\nAppIdKey=app.id.key\r\n")
                    .toUtf8());
        bridge = std::make_unique<ApiBridgeNuvama>(logs.root.root(), logs.clock, transport, logs.events,
                                                   logs.errors, window);
        session.SessionToken = "AU1";
        session.LoginApiKey = "KEY1";
        session.VendorToken = "VT1";
    }
    void answer(const QString& name, int status = 200) {
        transport.answer(fixture("nuvama/" + name), status, status == 200 ? "OK" : "Error");
    }
    BookRead read(std::vector<BrokerBookOrder>& orders) {
        return bridge->ReadOrderBook(session, "U1", session.SessionToken, orders);
    }
};

BrokerOrder placedBuy75(const QString& exchange = "NFO") {
    BrokerOrder order;
    order.UserId = "U1";
    order.ScripId = 1001;
    order.Exchange = exchange;
    order.TradingSymbol = "NIFTY24MAR22000CE";
    order.Side = "BUY";
    order.Quantity = 75;
    order.PriceType = "MARKET";
    order.Product = "NRML";
    order.Remarks = "12";
    order.SessionToken = "AU1";
    return order;
}

// The broker's order book of the day, its equity book and then its commodity book, read record by
// record as the broker gives them.
TEST(NuvamaOrderBook, EveryRecordOfTheDayIsReadAsTheBrokerGivesIt) {
    NuvamaOnFixtures f;
    f.answer("order_book.json");
    f.answer("order_book_comm.json");
    std::vector<BrokerBookOrder> orders(1);
    ASSERT_EQ(f.read(orders), BookRead::Read);
    EXPECT_EQ(f.transport.methods.value(0), "GET");
    EXPECT_EQ(f.transport.urls.value(0), kApi + "/edelmw-eq/eq/order/book/U1/v1");
    EXPECT_EQ(f.transport.methods.value(1), "GET");
    EXPECT_EQ(f.transport.urls.value(1), kApi + "/edelmw-comm/comm/orderbook/U1?rTyp=COMFNO");
    ASSERT_EQ(orders.size(), 5u);
    expectBookOrder(orders[4], {"340007", "COMPLETE", false, "MCX", "GOLDM24APRFUT", "BUY", "MIS", "14", "", 2,
                                2, 62150, QDateTime(QDate(2024, 3, 5), QTime(10, 2, 11))});

    expectBookOrder(orders[0], {"240021", "OPEN", false, "NFO", "NIFTY24MAR22000CE", "BUY", "NRML", "12", "",
                                75, 25, 101.5, QDateTime(QDate(2024, 3, 5), QTime(10, 1, 2))});
    expectBookOrder(
        orders[1], {"240020", "REJECTED", false, "NSE", "SBIN-EQ", "SELL", "MIS", "11", "RMS: margin exceeds",
                    10, 0, 0, QDateTime(QDate(2024, 3, 5), QTime(10, 0, 30))});

    EXPECT_EQ(orders[2].Status, "COMPLETE");
    EXPECT_EQ(orders[2].Product, "CO");
    EXPECT_EQ(orders[2].Remarks, "10");
    EXPECT_EQ(orders[2].Quantity, std::optional<std::int32_t>(75));
    EXPECT_EQ(orders[2].FilledQty, 75);
    EXPECT_DOUBLE_EQ(orders[2].AvgPrice, 99.25);

    EXPECT_EQ(orders[3].Status, "CANCELED");
    EXPECT_EQ(orders[3].Quantity, std::nullopt);  // "74.5"
    EXPECT_FALSE(orders[3].PlacedAt.isValid());
    EXPECT_FALSE(f.session.LastAnswerSessionExpired);
}

// Nothing but a whole accepted answer is a book, from the equity book and from the commodity book
// alike; the broker's "No data available" with status 200 is an empty one. An equity book that did
// not answer leaves the day's book unread. A commodity book that did not answer (an account without
// a commodity segment answers an error all day) leaves only MCX unread: the equity book's orders are
// given, the book partly read; but an expired session or the request limit refuses every read alike,
// and the whole book is unread.
TEST(NuvamaOrderBook, AnythingButAWholeAnswerIsUnreadable) {
    struct Case {
        const char* name;
        QString body;
        int status;
        BookRead equity;     // the outcome when the equity book answers so
        BookRead commodity;  // the outcome when the equity book is read and the commodity book answers so
        bool expired;
    };
    const QString book = fixture("nuvama/order_book.json");
    const QString empty = fixture("nuvama/order_book_empty.json");
    const BookRead U = BookRead::Unreadable;
    const BookRead P = BookRead::PartlyRead;
    const Case cases[] = {
        {"an error status with the book", book, 503, U, P, false},
        {"a gateway page", fixture("zebu/bad_gateway_502.html"), 502, U, P, false},
        {"a cut answer", book.left(book.size() / 2), 200, U, P, false},
        {"a refused envelope", fixture("nuvama/envelope_refused.json"), 200, U, P, false},
        {"an expired session", fixture("nuvama/session_expired.json"), 200, U, U, true},
        {"unauthorised", "<html>401 Unauthorized</html>", 401, U, U, true},
        {"the request limit", fixture("nuvama/rate_limited.json"), 429, U, U, false},
        {"no list of orders", R"({"srvTm":1709632801000,"msgID":"x","data":{"type":"OrderBookDao"}})", 200, U, P,
         false},
        {"a filled quantity that is no whole number",
         R"({"srvTm":1709632801000,"msgID":"x","data":{"ord":[{"ordID":"1","sts":"open","qtyTF":"5","flQty":"2.5"}]}})",
         200, U, P, false},
        {"no data with an error status", empty, 503, U, P, false},
        {"no data", empty, 200, BookRead::Read, BookRead::Read, false},
    };
    for (const bool commodity : {false, true}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.name) + (commodity ? " (commodity book)" : " (equity book)"));
            NuvamaOnFixtures f;
            if (commodity) f.answer("order_book.json");
            f.transport.answer(k.body, k.status, k.status == 200 ? "OK" : "Error");
            if (!commodity) f.answer("order_book_empty.json");
            std::vector<BrokerBookOrder> orders(2);
            const BookRead outcome = commodity ? k.commodity : k.equity;
            EXPECT_EQ(f.read(orders), outcome);
            // The equity book's four orders, wherever it was read and the whole book is not unread.
            EXPECT_EQ(orders.size(), outcome != U && commodity ? 4u : 0u);
            EXPECT_EQ(f.session.LastBookUnread, outcome == P ? QStringList{"MCX"} : QStringList{});
            EXPECT_EQ(f.session.LastAnswerSessionExpired, k.expired);
        }
        NuvamaOnFixtures lost;
        if (commodity) lost.answer("order_book.json");
        lost.transport.lose();
        std::vector<BrokerBookOrder> orders;
        EXPECT_EQ(lost.read(orders), commodity ? P : U);
        EXPECT_EQ(orders.size(), commodity ? 4u : 0u);
    }
}

// A placement whose answer was lost is looked up in the book: found as itself, not there in a book
// that was read, unknown when the book could not be read. A commodity order is looked up in the
// commodity book.
TEST(NuvamaOrderBook, ALostPlacementIsLookedUpInTheBook) {
    struct Case {
        const char* name;
        QString body;
        int status;
        BrokerOrder order;
        PlacementLookup outcome;
        const char* orderNo;
    };
    BrokerOrder otherQuantity = placedBuy75();
    otherQuantity.Quantity = 50;
    BrokerOrder otherProduct = placedBuy75();
    otherProduct.Product = "MIS";
    const QString book = fixture("nuvama/order_book.json");
    const Case cases[] = {
        {"found", book, 200, placedBuy75(), PlacementLookup::Found, "240021"},
        {"another quantity", book, 200, otherQuantity, PlacementLookup::NotFound, ""},
        {"another product", book, 200, otherProduct, PlacementLookup::NotFound, ""},
        {"an empty book", fixture("nuvama/order_book_empty.json"), 200, placedBuy75(),
         PlacementLookup::NotFound, ""},
        {"an error status", book, 503, placedBuy75(), PlacementLookup::Unknown, ""},
        {"an expired session", fixture("nuvama/session_expired.json"), 200, placedBuy75(),
         PlacementLookup::Unknown, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        NuvamaOnFixtures f;
        f.transport.answer(k.body, k.status, "OK");
        f.answer("order_book_empty.json");
        EXPECT_EQ(LookUpInBook(*f.bridge, f.session, k.order), k.outcome);
        EXPECT_EQ(f.session.LastOrderNo, k.orderNo);
    }
    BrokerOrder gold = placedBuy75("MCX");
    gold.ScripId = 2204;
    gold.TradingSymbol = "GOLDM24APRFUT";
    gold.Quantity = 2;
    gold.Product = "MIS";
    gold.Remarks = "14";
    NuvamaOnFixtures f;
    f.answer("order_book.json");
    f.answer("order_book_comm.json");
    EXPECT_EQ(LookUpInBook(*f.bridge, f.session, gold), PlacementLookup::Found);
    EXPECT_EQ(f.session.LastOrderNo, "340007");
    NuvamaOnFixtures unread;
    unread.answer("order_book.json");
    unread.transport.answer(fixture("nuvama/order_book_comm.json"), 503, "Error");
    EXPECT_EQ(LookUpInBook(*unread.bridge, unread.session, gold), PlacementLookup::Unknown);
}

// An order read in the book can be cancelled although this run never placed it: the book names
// its exchange, product and order type.
TEST(NuvamaOrderBook, AnOrderReadInTheBookCanBeCancelled) {
    NuvamaOnFixtures f;
    f.answer("order_book.json");
    f.answer("order_book_comm.json");
    std::vector<BrokerBookOrder> orders;
    ASSERT_EQ(f.read(orders), BookRead::Read);
    f.answer("cancel_ok.json");
    EXPECT_EQ(f.bridge->CancelOrder(f.session, "U1", "AU1", "240021"), CancelOutcome::Cancelled);
    EXPECT_EQ(f.transport.methods.value(2), "PUT");
    EXPECT_EQ(f.transport.urls.value(2), kApi + "/edelmw-eq/eq/trade/canceltrade/v1/U1");
    EXPECT_TRUE(f.transport.bodies.value(2).contains(R"("exc":"NFO")"));
    EXPECT_TRUE(f.transport.bodies.value(2).contains(R"("prdCode":"NRML")"));
    EXPECT_TRUE(f.transport.bodies.value(2).contains(R"("ordTyp":"MARKET")"));
    f.answer("cancel_ok.json");
    EXPECT_EQ(f.bridge->CancelOrder(f.session, "U1", "AU1", "340007"), CancelOutcome::Cancelled);
    EXPECT_EQ(f.transport.urls.value(3), kApi + "/edelmw-comm/comm/trade/canceltrade/v1/U1");
    EXPECT_TRUE(f.transport.bodies.value(3).contains(R"("exc":"MCX")"));
    EXPECT_TRUE(f.transport.bodies.value(3).contains(R"("prdCode":"MIS")"));
}

// A placement that left the program and got no whole answer back (nothing, a cut answer, a
// gateway's 502 or 504) may be at the broker: it is a lost answer, to be looked up, never a refusal
// to send again. A refusal, an error of the broker's own, or a request never sent is not lost.
TEST(NuvamaPlacement, AnswersThatNeverCameAreLost) {
    struct Case {
        const char* name;
        std::optional<QString> body;  // nullopt: nothing came back
        int status;
        bool lost;
    };
    const QString placed = fixture("nuvama/place_ok.json");
    const Case cases[] = {
        {"no answer", std::nullopt, 0, true},
        {"a cut answer", placed.left(placed.size() / 2), 200, true},
        {"502", fixture("zebu/bad_gateway_502.html"), 502, true},
        {"504", fixture("zebu/gateway_timeout_504.html"), 504, true},
        {"503", "<html>503</html>", 503, false},
        {"a refusal", fixture("nuvama/envelope_refused.json"), 200, false},
        {"an error", R"({"srvTm":1709632801000,"msgID":"x","error":{"errCd":"EGN0019","errMsg":"x"}})", 200,
         false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        NuvamaOnFixtures f;
        if (k.body)
            f.transport.answer(*k.body, k.status, "Error");
        else
            f.transport.lose();
        EXPECT_FALSE(f.bridge->PlaceOrder(f.session, placedBuy75()));
        EXPECT_EQ(f.session.LastAnswerLost, k.lost);
        EXPECT_EQ(f.transport.urls.size(), 1);
    }
    NuvamaOnFixtures accepted;
    accepted.answer("place_ok.json");
    EXPECT_TRUE(accepted.bridge->PlaceOrder(accepted.session, placedBuy75()));
    EXPECT_FALSE(accepted.session.LastAnswerLost);
    EXPECT_EQ(accepted.session.LastOrderNo, "240022");

    NuvamaOnFixtures unsent(false);
    EXPECT_FALSE(unsent.bridge->PlaceOrder(unsent.session, placedBuy75()));
    EXPECT_FALSE(unsent.session.LastAnswerLost);
    EXPECT_TRUE(unsent.transport.urls.isEmpty());
}

// "Invalid Source Token. Session Expired" (ETRD00036) or HTTP 401 on any order call marks the
// session; any other refusal does not.
TEST(NuvamaSession, AnExpiredSessionIsMarkedOnEveryOrderCall) {
    struct Call {
        const char* name;
        std::function<void(ApiBridgeNuvama&, BrokerSession&)> run;
    };
    const Call calls[] = {
        {"placement", [](ApiBridgeNuvama& b, BrokerSession& s) { b.PlaceOrder(s, placedBuy75()); }},
        {"status",
         [](ApiBridgeNuvama& b, BrokerSession& s) {
             b.OrderStatus(s, "U1", "AU1", "240021",
                           MakeInstrumentDetails(7, "NIFTY", "NIFTY24MAR22000CE", "NFO", "OPTIDX", "CE",
                                                 "22000", "28MAR2024"));
         }},
        {"cancel",
         [](ApiBridgeNuvama& b, BrokerSession& s) {
             // The bridge names the order by what it placed.
             b.CancelOrder(s, "U1", "AU1", s.LastOrderNo.isEmpty() ? "240022" : s.LastOrderNo);
         }},
        {"order book",
         [](ApiBridgeNuvama& b, BrokerSession& s) {
             std::vector<BrokerBookOrder> orders;
             b.ReadOrderBook(s, "U1", "AU1", orders);
         }},
    };
    const std::pair<QString, int> expired[] = {{fixture("nuvama/session_expired.json"), 200},
                                               {"<html>401 Unauthorized</html>", 401}};
    for (const Call& call : calls) {
        SCOPED_TRACE(call.name);
        for (const auto& [body, status] : expired) {
            NuvamaOnFixtures f;
            f.answer("place_ok.json");  // the cancel needs an order placed in this run
            ASSERT_TRUE(f.bridge->PlaceOrder(f.session, placedBuy75()));
            f.transport.answer(body, status, status == 200 ? "OK" : "Unauthorized");
            call.run(*f.bridge, f.session);
            EXPECT_TRUE(f.session.LastAnswerSessionExpired) << status;
        }
        NuvamaOnFixtures f;
        f.answer("place_ok.json");
        ASSERT_TRUE(f.bridge->PlaceOrder(f.session, placedBuy75()));
        f.answer("envelope_refused.json");
        call.run(*f.bridge, f.session);
        EXPECT_FALSE(f.session.LastAnswerSessionExpired);
    }
}

}  // namespace
}  // namespace zentor
