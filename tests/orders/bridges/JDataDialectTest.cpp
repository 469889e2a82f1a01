/*
 * Pins down the broker dialect from both sides: what is sent, and what is made of the answers. The
 * first tests call free functions that turn words into codes, an order into JSON members, and
 * those into an encoded form body. Next come the readers of error texts, answer kinds, history
 * records and order states, whose results land in a BrokerSession. The last two tests join both
 * halves: a JDataBridge on a canned transport answers a cancel or an order book lookup, and the
 * outcome, the session fields and the request sent are compared. Those two build a new bridge,
 * transport and session for each case.
 */
#include "orders/bridges/BrokerStatus.h"
#include "orders/bridges/JDataDialect.h"

#include "platform/BasicError.h"
#include "tests/orders/bridges/DialectTestSupport.h"

#include <gtest/gtest.h>

#include "tests/support/PrintQString.h"

namespace zentor {
namespace {

using namespace jdata;

TEST(JDataValueMaps, BothWaysExactAndEmptyOutsideTheMap) {
    // The maps share one signature, with the direction as the second argument, so one table can
    // hold rows of all of them.
    struct Case {
        QString (*map)(const QString&, std::int32_t);
        const char* word;
        const char* code;
    };
    const Case cases[] = {
        {jdata::SideCode, "BUY", "B"},
        {jdata::SideCode, "SELL", "S"},
        {jdata::ProductCode, "NRML", "M"},
        {jdata::ProductCode, "MIS", "I"},
        {jdata::ProductCode, "CNC", "C"},
        {jdata::ProductCode, "BO", "B"},
        {jdata::ProductCode, "CO", "H"},
        {jdata::PriceTypeCode, "LIMIT", "LMT"},
        {jdata::PriceTypeCode, "MARKET", "MKT"},
        {jdata::PriceTypeCode, "SL", "SL"},
        {jdata::PriceTypeCode, "SL-MKT", "SL-MKT"},
    };
    // Each row is checked in both directions, so within one map a word and its code must be one to
    // one. Across maps a code may repeat: "B" is BUY as a side but BO as a product.
    for (const Case& k : cases) {
        EXPECT_EQ(k.map(k.word, ToBroker), k.code) << k.word;
        EXPECT_EQ(k.map(k.code, ToProgram), k.word) << k.code;
    }
    // Matching is exact: another letter case or a leading space gives empty text, not the nearest
    // entry.
    EXPECT_EQ(jdata::SideCode("buy", ToBroker), "");
    EXPECT_EQ(jdata::SideCode(" B", ToProgram), "");
    EXPECT_EQ(jdata::ProductCode("B", ToBroker), "");  // a code is not a word
    EXPECT_EQ(jdata::PriceTypeCode("LMT", ToBroker), "");
    // "MIS" is a valid word, yet with 3 as the direction the result is empty: an unknown direction
    // must not fall back to ToBroker.
    EXPECT_EQ(jdata::ProductCode("MIS", 3), "");
}

// Fills only what the placement tests share. Remarks, trigger price, disclosed quantity and market
// protection keep their defaults, so a test that sets none of them also shows that those members
// are left out.
BrokerOrder order(const char* side, const char* type, double price, const char* product) {
    BrokerOrder o;
    o.UserId = "AB123";
    o.Exchange = "NSE";
    o.TradingSymbol = "SBIN-EQ";
    o.Side = side;
    o.Quantity = 10;
    o.Price = price;
    o.PriceType = type;
    o.Product = product;
    o.SessionToken = "tok";
    return o;
}

// The members in the broker's order, with the optional ones only when their rule holds.
TEST(JDataRequests, PlaceOrderMembersInOrder) {
    // The price of 250.25 must not reach the broker: a market order goes out with "prc" as "0".
    // The remarks, once set, come just before "ordersource".
    BrokerOrder marketBuy = order("BUY", "MARKET", 250.25, "MIS");
    marketBuy.Remarks = "17";
    EXPECT_EQ(JsonObjectText(PlaceOrderMembers(marketBuy)),
              R"({"uid":"AB123","actid":"AB123","exch":"NSE","tsym":"SBIN-EQ","trantype":"B","qty":"10",)"
              R"("prc":"0","prctyp":"MKT","prd":"I","ret":"DAY","remarks":"17","ordersource":"API"})");

    EXPECT_EQ(JsonObjectText(PlaceOrderMembers(order("SELL", "LIMIT", 245.5, "CNC"))),
              R"({"uid":"AB123","actid":"AB123","exch":"NSE","tsym":"SBIN-EQ","trantype":"S","qty":"10",)"
              R"("prc":"245.5","prctyp":"LMT","prd":"C","ret":"DAY","ordersource":"API"})");

    // A limit-priced stop keeps both prices: 101 goes out as "prc" and 100.05 as "trgprc". The
    // disclosed quantity adds "dscqty" ahead of the trigger.
    BrokerOrder stop = order("BUY", "SL", 101, "NRML");
    stop.TriggerPrice = 100.05;
    stop.DisclosedQuantity = 5;
    stop.MarketProtection = 2;  // a limit-priced stop carries no market protection
    EXPECT_EQ(
        JsonObjectText(PlaceOrderMembers(stop)),
        R"({"uid":"AB123","actid":"AB123","exch":"NSE","tsym":"SBIN-EQ","trantype":"B","qty":"10",)"
        R"("prc":"101","prctyp":"SL","prd":"M","ret":"DAY","dscqty":"5","trgprc":"100.05","ordersource":"API"})");

    // The counterpart at market: the price of 99 becomes "0", as for a plain market order, while
    // the trigger stays and the protection of 2.5 is now sent.
    BrokerOrder stopMarket = order("SELL", "SL-MKT", 99, "BO");
    stopMarket.TriggerPrice = 98.5;
    stopMarket.MarketProtection = 2.5;
    EXPECT_EQ(JsonObjectText(PlaceOrderMembers(stopMarket)),
              R"({"uid":"AB123","actid":"AB123","exch":"NSE","tsym":"SBIN-EQ","trantype":"S","qty":"10",)"
              R"("prc":"0","prctyp":"SL-MKT","prd":"B","ret":"DAY","trgprc":"98.5","mkt_protection":"2.5",)"
              R"("ordersource":"API"})");

    // Words outside the maps do not stop the building of the members. They go out as empty values
    // in their usual places, so the positions 4 and 8 still hold the side and the product.
    const Members unmapped = PlaceOrderMembers(order("HOLD", "LIMIT", 1, "MTF"));
    EXPECT_EQ(unmapped[4], (QPair<QString, QString>("trantype", "")));
    EXPECT_EQ(unmapped[8], (QPair<QString, QString>("prd", "")));
}

// Outside text can neither break the JSON nor add form values: values are JSON-escaped and the
// form values URL-encoded, the member order kept.
TEST(JDataRequests, ValuesAreEscapedAndFormValuesEncoded) {
    BrokerOrder o = order("BUY", "LIMIT", 10, "MIS");
    o.TradingSymbol = "M&M-EQ";
    // One value with each kind of trouble: quotes and a backslash for the JSON, a line break, and
    // "&jKey=x", which would read as a second form value if it were not encoded.
    o.Remarks = "say \"hi\"\\&jKey=x\n";
    const QString object = JsonObjectText(PlaceOrderMembers(o));
    EXPECT_TRUE(object.contains(R"("tsym":"M&M-EQ")"));
    EXPECT_TRUE(object.contains(R"("remarks":"say \"hi\"\\&jKey=x\n")"));
    const QString body = FormBody(object, "t&k=1");
    // The symbol, the remarks and the session key all contain "&", but only the separator between
    // jData and jKey may remain as a plain character.
    EXPECT_EQ(body.count('&'), 1);
    EXPECT_EQ(bridgetest::formValue(body, "jData"), object);
    EXPECT_EQ(bridgetest::formValue(body, "jKey"), "t&k=1");
    // A space is encoded as %20, not as a plus sign.
    EXPECT_EQ(FormBody(R"({"a":"b c"})", "k"), "jData=%7B%22a%22%3A%22b%20c%22%7D&jKey=k");
    // Without a key the jKey part is left out altogether, not sent empty.
    EXPECT_EQ(FormBody("{}"), "jData=%7B%7D");
    EXPECT_EQ(JsonString(QString(QChar(1))), "\"\\u0001\"");
}

TEST(JDataRequests, CredentialLoginDigests) {
    // The digests are over the upper-cased user id as the dispatch passes it.
    const Members m = CredentialLoginMembers("KEY1", "PAN123", "AB123", "secret", "1.0.8");
    // The order of the members is part of the check, and the size is asserted first so that the
    // loop cannot index past this list.
    const QStringList keys = {"uid", "pwd", "factor2", "apkversion", "imei", "vc", "appkey", "source"};
    ASSERT_EQ(m.size(), keys.size());
    for (qsizetype i = 0; i < m.size(); ++i) EXPECT_EQ(m[i].first, keys[i]);
    // A fixed digest, so this check does not depend on Sha256Hex; the "appkey" check below takes
    // its expected value from that helper.
    EXPECT_EQ(m[1].second, "2bb1b87d13acad6621975845e70f331de99e587ba9d7a8235e210fccde5a0411");  // "secret"
    EXPECT_EQ(m[6].second, Sha256Hex("AB123|KEY1"));
    EXPECT_EQ(m[6].second.size(), 64);
    // The second factor goes out as given, unlike the password, which is hashed.
    EXPECT_EQ(m[2].second, "PAN123");
    EXPECT_EQ(m[4].second, "mac");
    EXPECT_EQ(m[5].second, "AB123");
}

TEST(JDataRequests, Numbers) {
    EXPECT_EQ(NumberText(50), "50");
    EXPECT_EQ(NumberText(245.5), "245.5");
    EXPECT_EQ(NumberText(0), "0");
    // The sum is 0.30000000000000004 as a double, so the text must be rounded to hide the binary
    // remainder. Whole numbers carry no decimal point.
    EXPECT_EQ(NumberText(0.1 + 0.2), "0.3");
    EXPECT_EQ(NumberText(-12.75), "-12.75");
}

TEST(JDataErrorText, TailsCodesAndWholeTexts) {
    const QString vendor = QString::fromLatin1(kVendorCodeOrKeyExpired);
    struct Case {
        const char* text;
        int code;
        const char* expected;
    };
    // A known tail after the colon is replaced by its own wording; a tail that is not known leaves
    // the whole text. "RED:Margin Shortfall" shows the latter: with the character after the colon
    // skipped, the tail is "argin Shortfall". Where the text is empty or a bare "ok", the status
    // code picks the words, and with code 0 an empty text stays empty.
    const Case cases[] = {
        {"Session Expired :  Invalid Session Key", 0, "Invalid Session Key"},
        {"Invalid Input : Invalid Vendor code", 0, "Invalid Vendor code or ApiKey Expired"},
        {"Invalid Input : Invalid App Key", 0, "Invalid Api Key"},
        {"Invalid Input : Wrong PAN/DOB/SecreKey", 0, "Wrong PAN/DOB"},
        {"Invalid Input : Wrong Password", 0, "Wrong Password"},
        // The character after the colon is skipped, so this tail is "rong Password": the whole text.
        {"Invalid Input :Wrong Password", 0, "Invalid Input :Wrong Password"},
        {"Invalid Vendor code", 0, "Invalid Vendor code"},  // no colon, no tail: the whole text
        {"ok", 200, "No Data"},
        {"OK", 500, "Internal Server Error"},
        {"", 400, "Bad Request"},
        {"Not Found", 404, "Not Found"},
        {"", 408, "Request Timeout"},
        {"Service Unavailable", 503,
         "The server is temporarily unable to service your request due to maintenance downtime"},
        {"Error Occurred : 5 \"no data\"", 0, "No Data"},
        {"Bad Gateway", 502, "Bad Gateway"},
        {"", 0, ""},
        {"RED:Margin Shortfall", 0, "RED:Margin Shortfall"},
    };
    for (const Case& k : cases) EXPECT_EQ(ErrorText(k.text, k.code, vendor), k.expected) << k.text;
    // The wording for a bad vendor code is the caller's third argument, so the same tail gives
    // another result here than in the table.
    EXPECT_EQ(ErrorText("x : Invalid Vendor code", 0, "Invalid Vendor code"), "Invalid Vendor code");
    // Nothing follows the colon, not even the character to skip, and this throws instead of giving
    // empty text. A caller has to be ready for that.
    EXPECT_THROW(ErrorText("Error:", 0, vendor), BasicError);
}

TEST(JDataAnswers, MembersAndKinds) {
    const QJsonObject o =
        QJsonDocument::fromJson(R"({"a":"x","n":12,"f":1.5,"b":true,"z":null,"o":{}})").object();
    EXPECT_EQ(jdata::MemberText(o, "a"), "x");
    EXPECT_EQ(jdata::MemberText(o, "n"), "12");
    EXPECT_EQ(jdata::MemberText(o, "f"), "1.5");
    // A JSON true becomes "True" with a capital letter, so a comparison with "true" would miss it.
    EXPECT_EQ(jdata::MemberText(o, "b"), "True");
    // Null and a missing member both read as empty text and cannot be told apart; a nested object
    // throws.
    EXPECT_EQ(jdata::MemberText(o, "z"), "");
    EXPECT_EQ(jdata::MemberText(o, "missing"), "");
    EXPECT_THROW(jdata::MemberText(o, "o"), BasicError);
    // The "stat" value is compared without letter case, and an answer that has no "stat" is not a
    // success.
    EXPECT_TRUE(IsOk(QJsonDocument::fromJson(R"({"stat":"ok"})").object()));
    EXPECT_FALSE(IsOk(QJsonDocument::fromJson(R"({"stat":"Not_Ok"})").object()));
    EXPECT_FALSE(IsOk(QJsonObject()));
    EXPECT_FALSE(ReadAnswer("").readable());
    EXPECT_FALSE(ReadAnswer(R"({"stat":"Ok","norenordno")").readable());
    EXPECT_FALSE(ReadAnswer("<html>503</html>").readable());
    // An empty list or object still counts as an answer, unlike the empty, cut and HTML texts
    // above.
    EXPECT_TRUE(ReadAnswer("[]").list.has_value());
    EXPECT_TRUE(ReadAnswer("{}").object.has_value());
}

// A recorded history: every record naming an order state is taken, in any letter case; a record
// of an order still working at the broker ("TRIGGER_PENDING") too.
TEST(JDataAnswers, HistoryRecordsFromFixtures) {
    const QJsonArray history =
        ReadAnswer(bridgetest::fixture("zebu/order_history_complete.json")).list.value();
    BrokerSession s;
    ASSERT_TRUE(TakeHistoryRecord(history[0], s));  // "Complete"
    EXPECT_EQ(s.LastOrderStatus, "COMPLETE");
    ASSERT_TRUE(TakeHistoryRecord(history[1], s));
    EXPECT_EQ(s.LastOrderStatus, "TRIGGER_PENDING");
    // Starts from a blank session, so values left by the two records before cannot satisfy the
    // checks below.
    s = BrokerSession();
    ASSERT_TRUE(TakeHistoryRecord(history[2], s));
    EXPECT_EQ(s.LastOrderNo, "24010500000123");
    EXPECT_EQ(s.LastOrderStatus, "COMPLETE");
    EXPECT_EQ(s.LastOrderUserId, "AB123");
    EXPECT_EQ(s.LastOrderExchange, "NFO");
    EXPECT_EQ(s.LastOrderSymbol, "NIFTY25JAN24C21000");
    EXPECT_EQ(s.LastOrderSide, "SELL");
    EXPECT_EQ(s.LastOrderProduct, "NRML");
    EXPECT_EQ(s.LastOrderQuantity, "50");
    EXPECT_EQ(s.LastOrderFilledQty, "50");
    EXPECT_EQ(s.LastOrderAvgPrice, "101.35");
    EXPECT_EQ(s.LastOrderRejectReason, "");
    // A record that is no object throws instead of returning false, so bad data is not mistaken
    // for a record without an order state.
    EXPECT_THROW(TakeHistoryRecord(QJsonValue(3), s), BasicError);
}

// Order states as the brokers send them: final ones in the pipeline's spelling, working ones
// upper-cased as sent, anything else (a report type, an invalid state) no state at all.
TEST(BrokerStatuses, ReadInAnyLettersAndSpelling) {
    // Outer spaces go and inner runs shrink to one, so "Validation  Pending" reads as "VALIDATION
    // PENDING". An underscore is kept, so "TRIGGER_PENDING" and "TRIGGER PENDING" remain two
    // different results.
    const std::pair<const char*, const char*> cases[] = {
        {"COMPLETE", "COMPLETE"},
        {" complete ", "COMPLETE"},
        {"Complete", "COMPLETE"},
        {"CANCELED", "CANCELED"},
        {"Cancelled", "CANCELED"},
        {"REJECT", "REJECTED"},
        {"rejected", "REJECTED"},
        {"Open", "OPEN"},
        {"pending", "PENDING"},
        {"TRIGGER_PENDING", "TRIGGER_PENDING"},
        {"trigger pending", "TRIGGER PENDING"},
        {"Validation  Pending", "VALIDATION PENDING"},
        {"put order req received", "PUT ORDER REQ RECEIVED"},
        {"AMO REQ RECEIVED", "AMO REQ RECEIVED"},
    };
    for (const auto& [sent, read] : cases) {
        SCOPED_TRACE(sent);
        // Must be an ASSERT: the next line dereferences the optional, which is undefined when it
        // is empty.
        ASSERT_TRUE(brokerstatus::Read(sent).has_value());
        EXPECT_EQ(*brokerstatus::Read(sent), read);
    }
    for (const char* none : {"", "INVALID_STATUS_TYPE", "NewAck", "Fill", "COMPLETED?"})
        EXPECT_FALSE(brokerstatus::Read(none).has_value()) << none;
    EXPECT_TRUE(brokerstatus::IsFinal("CANCELED"));
    EXPECT_FALSE(brokerstatus::IsFinal("TRIGGER_PENDING"));
}

TEST(BrokerStatuses, RequestLimitRefusals) {
    // Either sign is enough: status 429 with no text at all, or the broker's words under any other
    // status, as in the 200 and 0 cases below.
    EXPECT_TRUE(brokerstatus::IsRateLimitRefusal(429, QString()));
    EXPECT_TRUE(
        brokerstatus::IsRateLimitRefusal(200, "Rate_Limited: too many requests, retry after backoff"));
    EXPECT_TRUE(brokerstatus::IsRateLimitRefusal(0, "Too Many Requests"));
    EXPECT_TRUE(brokerstatus::IsRateLimitRefusal(0, "rate limit exceeded"));
    EXPECT_FALSE(brokerstatus::IsRateLimitRefusal(200, "Session Expired :  Invalid Session Key"));
    EXPECT_FALSE(brokerstatus::IsRateLimitRefusal(503, "Invalid Input : Invalid qty"));
}

// Recorded cancel answers of the dialect: confirmed; refused with the broker's words; refused for
// the request limit; an expired session. Only the first confirms.
TEST(JDataAnswers, CancelAnswersFromFixtures) {
    struct Case {
        const char* fixture;
        int status;
        CancelOutcome outcome;
        const char* reason;
        bool rateLimited;
    };
    const Case cases[] = {
        {"zebu/cancel_ok.json", 200, CancelOutcome::Cancelled, "", false},
        {"zebu/cancel_refused.json", 200, CancelOutcome::Failed, "Rejected : ORA:Order not found to Cancel",
         false},
        {"zebu/rate_limited.json", 429, CancelOutcome::Failed,
         "Rate_Limited: too many requests, retry after backoff", true},
        {"zebu/session_expired.json", 200, CancelOutcome::Failed, "Session Expired :  Invalid Session Key",
         false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.fixture);
        bridgetest::BridgeLogs logs;
        bridgetest::FixtureTransport transport;
        transport.answer(bridgetest::fixture(k.fixture), k.status,
                         k.status == 429 ? "Too Many Requests" : "OK");
        JDataBridge bridge({"ZEBU", "x", "x", "ZB_OrderStatus", "ZB_SessionKey", "ZB_CancelOrder"},
                           logs.services(transport), "http://broker.test/NorenWClientTP/");
        BrokerSession s;
        // Set to the opposite of what is expected, so the call has to write the flag both ways; a
        // stale value from an earlier answer would fail.
        s.LastAnswerRateLimited = !k.rateLimited;
        // Here the order number comes before the token. Both are texts, so a swap would still
        // compile; the "norenordno" check below would catch it.
        EXPECT_EQ(bridge.CancelOrder(s, "AB123", "24010500000123", "tok"), k.outcome);
        EXPECT_EQ(s.LastOrderRejectReason, k.reason);
        EXPECT_EQ(s.LastAnswerRateLimited, k.rateLimited);
        // The call's name is appended straight to the base address, which therefore ends in a
        // slash. With value(0), a request that was never sent gives an empty text and a failed
        // check, not an index out of range.
        EXPECT_EQ(transport.urls.value(0), "http://broker.test/NorenWClientTP/CancelOrder");
        EXPECT_EQ(bridgetest::formValue(transport.bodies.value(0), "jData"),
                  R"({"uid":"AB123","norenordno":"24010500000123"})");
    }
}

// A placement whose answer was lost, looked up in recorded order books of the dialect: found by its
// remarks, exchange, symbol, side and quantity (the newest such order); an order with the same
// remarks of another quantity or side is not it; an empty book ("no data") does not hold it; a
// refused or unreadable read leaves it unknown.
TEST(JDataAnswers, OrderBookLookupFromFixtures) {
    struct Case {
        const char* name;
        QString answer;
        QString side;
        std::int32_t quantity;
        PlacementLookup outcome;
        const char* orderNo;
    };
    const QString book = bridgetest::fixture("zebu/order_book.json");
    // NotFound needs a book that was really read. The answer cut in half must give Unknown, since
    // the order may stand in the missing part.
    const Case cases[] = {
        {"found", book, "SELL", 50, PlacementLookup::Found, "24010500000129"},
        {"another quantity", book, "SELL", 75, PlacementLookup::NotFound, ""},
        {"another side", book, "BUY", 50, PlacementLookup::NotFound, ""},
        {"an empty book", bridgetest::fixture("zebu/order_book_empty.json"), "SELL", 50,
         PlacementLookup::NotFound, ""},
        {"a refused read", bridgetest::fixture("zebu/session_expired.json"), "SELL", 50,
         PlacementLookup::Unknown, ""},
        {"a cut answer", book.left(book.size() / 2), "SELL", 50, PlacementLookup::Unknown, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        bridgetest::BridgeLogs logs;
        bridgetest::FixtureTransport transport;
        // Status 200 for every case, so the refused read has to be recognised from its body alone.
        transport.answer(k.answer, 200, "OK");
        JDataBridge bridge({"ZEBU", "x", "x", "ZB_OrderStatus", "ZB_SessionKey", "ZB_CancelOrder"},
                           logs.services(transport), "http://broker.test/NorenWClientTP/");
        BrokerSession s;
        BrokerOrder order;
        order.UserId = "AB123";
        order.Exchange = "NFO";
        order.TradingSymbol = "NIFTY25JAN24F";
        order.Side = k.side;
        order.Quantity = k.quantity;
        order.Product = "NRML";
        order.Remarks = "17";
        order.SessionToken = "tok";
        EXPECT_EQ(bridgetest::LookUpInBook(bridge, s, order), k.outcome);
        // The order number is filled in only when the order was found; otherwise it stays empty.
        EXPECT_EQ(s.LastOrderNo, k.orderNo);
        EXPECT_EQ(transport.urls.value(0), "http://broker.test/NorenWClientTP/OrderBook");
        // The request names only the user, so the matching by remarks, symbol, side and quantity
        // is done on the returned book.
        EXPECT_EQ(bridgetest::formValue(transport.bodies.value(0), "jData"), R"({"uid":"AB123"})");
    }
}

}  // namespace
}  // namespace zentor
