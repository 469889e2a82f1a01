// The Nuvama bridge without a server: request bodies and paths, the value maps, the error
// and status texts, the answer envelope and the order-details record, the log lines and the settings.

#include "base/ClsErrorLogs.h"
#include "orders/bridges/NuvamaAnswers.h"
#include "orders/bridges/NuvamaRequests.h"
#include "orders/bridges/NuvamaSettings.h"
#include "platform/Clock.h"
#include "tests/orders/ScriptedBridge.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>
#include <QFile>

#include "tests/support/PrintQString.h"

namespace zentor {
namespace {

using namespace nuvama;

// Compares exact text going out and coming in, with no broker behind it. The request tests put a
// filled order or plain ids through the body and path builders. The answer tests put literal or
// stored JSON through ParseAnswer and hand the result, or its "ord" array, on to RateLimited and
// TakeOrderRecord. The line tests read back what one ErrorLines wrote to the event recorder and
// the error log, and the settings test ends by joining a loaded host to a path. No test depends on
// another having run.
QString fixture(const char* name) {
    QFile file(QStringLiteral(ZENTOR_BRIDGE_FIXTURES "/nuvama/") + QLatin1String(name));
    // An ASSERT cannot stand in a function that returns a value. A missing file is therefore
    // reported by name and the caller goes on with an empty text, so its own checks fail as well.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(file.readAll());
}

// Price is set for every price type, so a market body showing "lmPrc":"0" proves that the price
// was dropped and was not merely absent. Trigger, protection and disclosed quantity keep their
// defaults until a test sets them.
BrokerOrder order(const QString& priceType, const QString& product = "NRML") {
    BrokerOrder o;
    o.UserId = "U1";
    o.ScripId = 43001;
    o.Exchange = "NFO";
    o.TradingSymbol = "NIFTY24JAN21000CE";
    o.Side = "BUY";
    o.Quantity = 75;
    o.Price = 101.25;
    o.PriceType = priceType;
    o.Product = product;
    o.Remarks = "12";
    return o;
}

// Whole bodies are compared, so a moved, added or missing member fails. The order is not
// alphabetical, and a QJsonObject, which sorts its keys, could not produce it.
TEST(NuvamaRequests, OrderBodiesKeepTheBrokersMemberOrder) {
    // "sym" is the scrip id and the exchange joined: 43001 and NFO give "43001_NFO".
    const QString head =
        R"({"trdSym":"NIFTY24JAN21000CE","sym":"43001_NFO","exc":"NFO","action":"BUY","dur":"DAY",)";
    const QString tail = R"("ordSrc":"API","algoid":"","AlgoCategory":""})";
    struct Case {
        const char* name;
        BrokerOrder order;
        QString middle;
    };
    // With nothing optional set, "trgPrc", "mktPro" and "dscQty" are left out altogether, while
    // "minQty" and "flqty" still go out as "0".
    BrokerOrder market = order("MARKET");
    // The stop-loss market order carries both a trigger and a protection, yet its limit price
    // still goes out as "0", not 101.25.
    BrokerOrder slMarket = order("SL-MKT");
    slMarket.TriggerPrice = 99.5;
    slMarket.MarketProtection = 2;
    // A whole trigger price is written without decimals: 100 gives "100", where 99.5 above gives
    // "99.5".
    BrokerOrder stop = order("SL", "BO");
    stop.TriggerPrice = 100;
    stop.MarketProtection = 3;  // a limit price needs no protection: never sent
    // An empty remark drops the "rmk" member instead of sending it empty; a disclosed quantity of
    // 10 adds "dscQty" right after "flqty".
    BrokerOrder limit = order("LIMIT", "CO");
    limit.DisclosedQuantity = 10;
    limit.Remarks.clear();
    // Three values no map knows; "buy" fails on its letters alone, because the side is matched by
    // case.
    BrokerOrder odd = order("STOP", "XYZ");
    odd.Side = "buy";
    const Case cases[] = {
        {"market", market,
         R"("ordTyp":"MARKET","qty":"75","lmPrc":"0","prdCode":"NRML","posSqr":"N","minQty":"0","flqty":"0","rmk":"12",)"},
        {"sl-market", slMarket,
         R"("ordTyp":"SL-M","qty":"75","lmPrc":"0","prdCode":"NRML","posSqr":"N","minQty":"0","flqty":"0","trgPrc":"99.5","mktPro":"2","rmk":"12",)"},
        {"stop-limit", stop,
         R"("ordTyp":"SL","qty":"75","lmPrc":"101.25","prdCode":"B","posSqr":"N","minQty":"0","flqty":"0","trgPrc":"100","rmk":"12",)"},
        {"limit", limit,
         R"("ordTyp":"LIMIT","qty":"75","lmPrc":"101.25","prdCode":"H","posSqr":"N","minQty":"0","flqty":"0","dscQty":"10",)"},
    };
    for (const Case& c : cases) EXPECT_EQ(PlaceOrderBody(c.order), head + c.middle + tail) << c.name;
    // Words outside the maps go out as empty values.
    EXPECT_TRUE(PlaceOrderBody(odd).contains(R"("action":"","dur":"DAY","ordTyp":"",)"));
    EXPECT_TRUE(PlaceOrderBody(odd).contains(R"("prdCode":"",)"));
}

TEST(NuvamaRequests, ValuesAreJsonEscaped) {
    EXPECT_EQ(VendorSessionBody("p\"w\\d\n\x01"), R"({"pwd":"p\"w\\d\n\u0001"})");
    // An ampersand needs no escape in JSON, though the same character in a path must become %26.
    EXPECT_EQ(LoginDataBody("RQ&1"), R"({"reqId":"RQ&1"})");
    BrokerOrder o = order("LIMIT");
    o.Remarks = "a\"b";
    EXPECT_TRUE(PlaceOrderBody(o).contains(R"("rmk":"a\"b")"));
}

// NSE and NFO share the equity service and MCX has its own. The two differ in more than the
// prefix: commodity placement has no "v1" and its details path is "orderdetails", so one cannot be
// made from the other by swapping the prefix.
TEST(NuvamaRequests, PathsByExchange) {
    EXPECT_EQ(PlaceOrderPath("NFO", "U1"), "/edelmw-eq/eq/trade/placetrade/v1/U1");
    EXPECT_EQ(PlaceOrderPath("NSE", "U1"), "/edelmw-eq/eq/trade/placetrade/v1/U1");
    EXPECT_EQ(PlaceOrderPath("MCX", "U1"), "/edelmw-comm/comm/trade/placetrade/U1");
    // The order number is trimmed before it is encoded; otherwise its spaces would be sent as part
    // of the number.
    EXPECT_EQ(OrderDetailsPath("NFO", "U1", " 240012 "), "/edelmw-eq/eq/order/details/U1?nOID=240012");
    EXPECT_EQ(OrderDetailsPath("MCX", "U1", "240012"), "/edelmw-comm/comm/orderdetails/U1?nOID=240012");
    EXPECT_EQ(SessionCheckPath("U1"), "/edelmw-eq/eq/limits/rmssublimits/U1");
    EXPECT_EQ(VendorSessionPath("KEY1"), "/edelmw-login/login/accounts/loginvendor/KEY1");
    EXPECT_EQ(LoginDataPath(), "/edelmw-login/login/accounts/logindata");
    EXPECT_EQ(LoginPagePath("KEY1"), "/api-connect/login?api_key=KEY1");
    // Outside text cannot climb the path or add query members.
    EXPECT_EQ(PlaceOrderPath("NSE", "../x?a=1"), "/edelmw-eq/eq/trade/placetrade/v1/..%2Fx%3Fa%3D1");
    EXPECT_EQ(OrderDetailsPath("NSE", "U1", "1&nOID=2"), "/edelmw-eq/eq/order/details/U1?nOID=1%26nOID%3D2");
}

TEST(NuvamaAnswers, ValueMaps) {
    struct Case {
        // All three maps share this signature. The number is the direction: 2 turns the
        // workstation's word into the broker's code, 1 turns it back.
        QString (*map)(const QString&, int);
        const char* word;
        const char* code;
    };
    const Case pairs[] = {
        {nuvama::SideCode, "BUY", "BUY"},    {nuvama::SideCode, "SELL", "SELL"},        {nuvama::ProductCode, "NRML", "NRML"},
        {nuvama::ProductCode, "MIS", "MIS"}, {nuvama::ProductCode, "CNC", "CNC"},       {nuvama::ProductCode, "BO", "B"},
        {nuvama::ProductCode, "CO", "H"},    {nuvama::PriceTypeCode, "LIMIT", "LIMIT"}, {nuvama::PriceTypeCode, "MARKET", "MARKET"},
        {nuvama::PriceTypeCode, "SL", "SL"}, {nuvama::PriceTypeCode, "SL-MKT", "SL-M"}};
    // Each pair is tried both ways. Only BO/B, CO/H and SL-MKT/SL-M are spelled differently on the
    // two sides, so only they would show a swapped direction.
    for (const Case& c : pairs) {
        EXPECT_EQ(c.map(c.word, 2), c.code);
        EXPECT_EQ(c.map(c.code, 1), c.word);
        // A direction that is neither 1 nor 2 gives an empty text, not the word unchanged.
        EXPECT_EQ(c.map(c.word, 3), "");
    }
    EXPECT_EQ(nuvama::ProductCode("BO", 1), "");  // "BO" is no broker code
    EXPECT_EQ(nuvama::SideCode("buy", 2), "");
    EXPECT_EQ(nuvama::PriceTypeCode("SL-M", 2), "");
}

TEST(NuvamaAnswers, ErrorAndStatusTexts) {
    // A known code's own text wins over the message that came with it.
    EXPECT_EQ(ErrorCodeText("EGN0019", "x"), "You are not authorized to access this service");
    EXPECT_EQ(ErrorCodeText("ETRD00036", "x"), "Invalid Source Token. Session Expired");
    EXPECT_EQ(ErrorCodeText("NU_ERR_0", ""), "Too Many Requests");
    // Codes are matched by case, so this one is unknown and the broker's message is used; with no
    // message either, the result is empty.
    EXPECT_EQ(ErrorCodeText("egn0019", "broker says"), "broker says");
    EXPECT_EQ(ErrorCodeText("X1", ""), "");

    // The reason is used for 200, for unlisted statuses and for 0, which means that no readable
    // HTTP answer came. 204, 401 and 408 have fixed texts. An empty reason leaves no trailing
    // space, as 502 shows.
    EXPECT_EQ(HttpStatusText(200, "OK"), "Success: OK");
    EXPECT_EQ(HttpStatusText(204, ""), "No Content: No data available.");
    EXPECT_EQ(HttpStatusText(401, "Unauthorized"), "Unauthorized: Session expired or invalid credentials.");
    EXPECT_EQ(HttpStatusText(408, ""), "Request Timeout: The server timed out waiting for the request.");
    EXPECT_EQ(HttpStatusText(503, "Service Unavailable"), "Unhandled Status Code: 503 Service Unavailable");
    EXPECT_EQ(HttpStatusText(502, ""), "Unhandled Status Code: 502");
    EXPECT_EQ(HttpStatusText(0, "no answer within 10 seconds"),
              "No Readable Answer: no answer within 10 seconds");

    // A cut answer with status 200 never reads as a success.
    NuvamaHttpAnswer cut{200, "OK", R"({"srvTm":1,"ms)", {}};
    // Status 200 is turned into 0 because the body broke off; passed on as 200, it would be worded
    // "Success". The 503 below keeps its status, which cannot be mistaken for one.
    EXPECT_EQ(UnreadableStatus(cut).first, 0);
    NuvamaHttpAnswer none{0, {}, {}, "no answer within 10 seconds"};
    EXPECT_EQ(UnreadableStatus(none), std::make_pair(0, QString("no answer within 10 seconds")));
    NuvamaHttpAnswer html{503, "Service Unavailable", "<html></html>", {}};
    EXPECT_EQ(UnreadableStatus(html), std::make_pair(503, QString("Service Unavailable")));
}

TEST(NuvamaAnswers, Envelope) {
    struct Case {
        const char* text;
        bool readable;
        bool accepted;
    };
    const Case cases[] = {
        {R"({"srvTm":1709632801000,"msgID":"m"})", true, true},
        {R"({"srvTm":"1709632801000","msgID":"m"})", true, true},
        {R"({"srvTm":0,"msgID":"m"})", true, false},
        {R"({"srvTm":"soon","msgID":"m"})", true, false},
        {R"({"srvTm":5})", true, false},
        {R"([{"srvTm":5,"msgID":"m"}])", false, false},
        {R"({"srvTm":5,"msgID":)", false, false},
        {"<html>503</html>", false, false},
    };
    // Readable means that the text is a whole JSON object, so an array fails. Accepted further
    // needs a "msgID" and a "srvTm" that is a number other than zero, given as a number or as
    // digits in a text: 0 and "soon" both fail.
    for (const Case& c : cases) {
        const nuvama::Answer a = ParseAnswer(c.text);
        EXPECT_EQ(a.Readable, c.readable) << c.text;
        EXPECT_EQ(a.Readable && a.EnvelopeAccepted(), c.accepted) << c.text;
    }
    const nuvama::Answer refused = ParseAnswer(fixture("envelope_refused.json"));
    EXPECT_FALSE(refused.EnvelopeAccepted());
    const nuvama::Answer expired = ParseAnswer(fixture("session_expired.json"));
    // An accepted envelope does not mean that the request succeeded: an expired session passes it
    // and shows only in the error part, so HasError must be asked as well.
    EXPECT_TRUE(expired.EnvelopeAccepted());
    EXPECT_FALSE(expired.HasData());
    EXPECT_TRUE(expired.HasError());
    EXPECT_EQ(nuvama::MemberText(expired.Error(), "errCd"), "ETRD00036");
}

// The first record naming an order state is taken, in any letters; an after-market request the
// broker holds is an order still working, read as such and never passed over for an older record.
TEST(NuvamaAnswers, OrderRecordIsTheFirstWithAnOrderState) {
    const nuvama::Answer a = ParseAnswer(fixture("order_details_mixed.json"));
    const QJsonArray records = a.Data().value("ord").toArray();
    const auto working = TakeOrderRecord(records);
    // Stops the test here, since reading through an empty optional is undefined.
    ASSERT_TRUE(working.has_value());
    EXPECT_EQ(working->OrderNo, "240011");
    EXPECT_EQ(working->Status, "AMO REQ RECEIVED");
    // Without the after-market record at the front, the search goes on to the completed order.
    const auto record = TakeOrderRecord(QJsonArray{records[1], records[2]});
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->OrderNo, "240012");
    EXPECT_EQ(record->Status, "COMPLETE");  // " complete " read as the state it is
    EXPECT_EQ(record->Exchange, "NFO");
    // The record speaks the workstation's words; the broker's own code for this product is "H".
    EXPECT_EQ(record->Product, "CO");
    EXPECT_EQ(record->Side, "SELL");
    EXPECT_EQ(record->AvgPrice, "101.5");
    EXPECT_EQ(record->Quantity, "75");

    const nuvama::Answer none = ParseAnswer(fixture("order_details_none_known.json"));
    // Records without a known state give no record at all, not the first one as a fallback.
    EXPECT_FALSE(TakeOrderRecord(none.Data().value("ord").toArray()).has_value());
    const nuvama::Answer trigger = ParseAnswer(fixture("order_details_trigger_cancelled.json"));
    const QJsonArray history = trigger.Data().value("ord").toArray();
    // The second record alone reads CANCELED, yet the whole history reads TRIGGER PENDING: the
    // place in the array decides, not which state is final.
    EXPECT_EQ(TakeOrderRecord(history)->Status, "TRIGGER PENDING");
    EXPECT_EQ(TakeOrderRecord(QJsonArray{history[1]})->Status, "CANCELED");
    EXPECT_EQ(TakeOrderRecord(QJsonArray{history[1]})->OrderType, "SL");
    EXPECT_EQ(TakeOrderRecord(QJsonArray{history[1]})->ProductSent, "MIS");
    EXPECT_FALSE(TakeOrderRecord(QJsonArray()).has_value());
}

// The broker's refusal over its request limit: HTTP 429, or its code in any answer; a session
// refusal is none.
TEST(NuvamaAnswers, RequestLimitRefusal) {
    // The body is still empty here, so the status alone must be enough; the next check has status
    // 200 and rests on the body alone.
    NuvamaHttpAnswer http;
    http.Status = 429;
    EXPECT_TRUE(RateLimited(http, ParseAnswer(http.Body)));
    http.Status = 200;
    http.Body = fixture("rate_limited.json");
    EXPECT_TRUE(RateLimited(http, ParseAnswer(http.Body)));
    http.Body = fixture("session_expired.json");
    EXPECT_FALSE(RateLimited(http, ParseAnswer(http.Body)));
}

TEST(NuvamaRequests, CancelTrade) {
    EXPECT_EQ(CancelTradePath("NFO", "U 1"), "/edelmw-eq/eq/trade/canceltrade/v1/U%201");
    // Unlike placement, cancelling on the commodity service does have "v1" in its path.
    EXPECT_EQ(CancelTradePath("MCX", "U1"), "/edelmw-comm/comm/trade/canceltrade/v1/U1");
    EXPECT_EQ(CancelTradeBody(" 240011 ", "NSE", "MIS", "LIMIT"),
              R"({"nstOID":"240011","exc":"NSE","prdCode":"MIS","ordTyp":"LIMIT"})");
}

// Members are built in the order they are declared: the error log needs the folder, and the line
// writer needs the recorder, the log and the clock. Moving one above what it uses would hand over
// an unbuilt object. Each test gets a fresh set, so line counts start at zero.
class NuvamaLines : public ::testing::Test {
protected:
    test::TempRoot root;
    ManualClock clock;
    orderstest::RecordingEventLog events;
    ClsErrorLogs errors{root.path(QString())};
    ErrorLines lines{events, errors, clock};

    QString errorLog() { return QString::fromUtf8(test::TempRoot::readAll(root.path("\\Logs\\Error.txt"))); }
};

TEST_F(NuvamaLines, ErrMsgAndHttpErrMsg) {
    lines.ErrMsg("EGN0019", "ignored");
    lines.ErrMsg("X77", "Margin short");
    lines.ErrMsg("X78", "");  // nothing to say: no line
    EXPECT_EQ(events.lines, QStringList({"NUVAMAError-Api: You are not authorized to access this service",
                                         "NUVAMAError-Api: Margin short"}));
    // The status text is both returned to the caller and written as a line.
    EXPECT_EQ(lines.HTTPErrMsg(401, "Unauthorized"), "Unauthorized: Session expired or invalid credentials.");
    EXPECT_EQ(events.lines.last(),
              "NUVAMA>>HTTPErrMsg>>: Unauthorized: Session expired or invalid credentials.");
    // The label brings its own leading space. The error number goes only to the error log, not to
    // the event line.
    lines.Failure(" PlaceOrder", "Type mismatch", 13);
    EXPECT_EQ(events.lines.last(), "NUVAMA PlaceOrder>>: Type mismatch");

    const QString log = errorLog();
    EXPECT_TRUE(log.contains(": NUVAMAError-Api: You are not authorized to access this service\r\n"));
    EXPECT_TRUE(log.contains(": NUVAMAError-Api: Margin short\r\n"));
    EXPECT_TRUE(log.contains(": HTTPErrMsg: Unauthorized: Session expired or invalid credentials.\r\n"));
    EXPECT_TRUE(log.contains(": NUVAMA PlaceOrder>> : Type mismatch,ErrNo: 13\r\n"));
    // Two lines from ErrMsg, one from HTTPErrMsg and one from Failure; the call with an empty
    // message added none.
    EXPECT_EQ(log.count("\r\n"), 4);
}

TEST_F(NuvamaLines, AnErrorLogThatCannotBeWrittenEndsInTheFailureLine) {
    // The error log is a folder: the line cannot be appended.
    QDir(root.path("\\Logs")).mkpath("Error.txt");
    lines.ErrMsg("EGN0019", "");
    // Both lines are indexed next, so a shorter list must stop the test. The broker's message
    // comes first and the log's failure after it, so a broken log does not swallow the message.
    ASSERT_EQ(events.lines.size(), 2);
    EXPECT_EQ(events.lines[0], "NUVAMAError-Api: You are not authorized to access this service");
    EXPECT_TRUE(events.lines[1].startsWith("NUVAMA>>ErrMsg>>: ")) << events.lines[1].toStdString();
}

TEST(NuvamaSettings, HostsAndToken) {
    struct Case {
        const char* host;
        bool usable;
    };
    const Case cases[] = {{"https://api.broker.example", true},
                          {"http://127.0.0.1:8080", true},
                          {"http://localhost:9", true},
                          {"http://api.broker.example", false},
                          {"", false},
                          {"https://api.broker.example/path", false},
                          {"api.broker.example", false}};
    for (const Case& c : cases)
        EXPECT_EQ(NuvamaSettings::HostFault(c.host, "API Host").isEmpty(), c.usable) << c.host;
    EXPECT_EQ(NuvamaSettings::HostFault("", "API Host"),
              "the \"API Host\" is not set in settings\\Brokers.ini [NUVAMA]");

    test::TempRoot root;
    // The other broker's section comes first with the same "API Host" key, so reading the wrong
    // section would show. The Nuvama values carry a trailing slash and outer spaces, which Load
    // must remove because paths beginning with a slash are appended to the host.
    test::TempRoot::writeAll(
        root.path("\\settings\\Brokers.ini"),
        "[ZEBU]\r\nAPI Host=https://zebu.example\r\n[NUVAMA]\r\nLogin Host=https://web.example/\r\n"
        "API Host= https://api.example \r\nAppIdKey=eyJ.app.key\r\n");
    const NuvamaSettings s = NuvamaSettings::Load(root.root());
    EXPECT_EQ(s.WebHost, "https://web.example");
    EXPECT_EQ(s.ApiHost, "https://api.example");
    EXPECT_EQ(s.AppIdKey, "eyJ.app.key");

    // The temporary folder lives until the end of this statement, long enough for Load. It holds
    // no settings file, which gives empty settings and not a failure.
    const NuvamaSettings none = NuvamaSettings::Load(test::TempRoot().root());
    EXPECT_TRUE(none.WebHost.isEmpty() && none.ApiHost.isEmpty() && none.AppIdKey.isEmpty());
    const NuvamaHttpRequest request = ApiRequest(s, "GET", SessionCheckPath("U1"), {}, {"tok", "KEY1", "vt"});
    EXPECT_TRUE(request.Fault.isEmpty());
    EXPECT_EQ(request.Url, "https://api.example/edelmw-eq/eq/limits/rmssublimits/U1");
    // A copy with only the token removed, so the host cannot be the cause of the fault. The fault
    // comes back inside the request, where the caller must look before sending.
    NuvamaSettings noToken = s;
    noToken.AppIdKey.clear();
    EXPECT_EQ(ApiRequest(noToken, "GET", "/", {}, {}).Fault,
              "the \"AppIdKey\" is not set in settings\\Brokers.ini [NUVAMA]");
}

}  // namespace
}  // namespace zentor
