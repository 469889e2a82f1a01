/*
 * Builds the addresses, JSON bodies and request objects for the Nuvama calls and sends nothing
 * itself. The path functions percent-encode the values put into them, and those given an exchange
 * choose between the commodity and the equity route. ApiRequest then joins host, path, body and
 * headers, and records a missing setting as a Fault, which NuvamaHttp::Send hands back instead of
 * transmitting. Only the placement body translates the program's words; the cancel body expects
 * the broker's own codes.
 */
#include "orders/bridges/NuvamaRequests.h"

#include "orders/bridges/JDataDialect.h"
#include "orders/bridges/NuvamaAnswers.h"
#include "orders/bridges/NuvamaSettings.h"

#include <QUrl>

namespace zentor::nuvama {

namespace {

// With no exceptions given, separators are encoded too: "A/B&C" becomes "A%2FB%26C", so a value
// cannot start a new path part or query member. The result is plain ASCII, so the Latin-1
// conversion loses nothing.
QString segment(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

// The match is exact, and an exchange other than "MCX" takes the equity route.
bool isCommodity(const QString& exchange) { return exchange == QLatin1String("MCX"); }

}  // namespace

QString VendorSessionBody(const QString& apiSecret) {
    return jdata::JsonObjectText({{QStringLiteral("pwd"), apiSecret}});
}

QString LoginDataBody(const QString& requestId) {
    return jdata::JsonObjectText({{QStringLiteral("reqId"), requestId}});
}

// Numbers are written as text, and "sym" joins the token and the exchange: ScripId 1234 on NSE
// gives "1234_NSE", the form BookRecord takes apart again.
QString PlaceOrderBody(const BrokerOrder& order) {
    const QString priceType = PriceTypeCode(order.PriceType, 2);
    // The two flags overlap: SL-M is both, so it sends limit price "0" and a trigger price; SL
    // sends both prices; MARKET sends "0" and no trigger.
    const bool market = priceType == QLatin1String("SL-M") || priceType == QLatin1String("MARKET");
    const bool triggered = priceType == QLatin1String("SL") || priceType == QLatin1String("SL-M");
    jdata::Members members{
        {QStringLiteral("trdSym"), order.TradingSymbol},
        {QStringLiteral("sym"), QString::number(order.ScripId) + u'_' + order.Exchange},
        {QStringLiteral("exc"), order.Exchange},
        {QStringLiteral("action"), SideCode(order.Side, 2)},
        {QStringLiteral("dur"), QStringLiteral("DAY")},
        {QStringLiteral("ordTyp"), priceType},
        {QStringLiteral("qty"), QString::number(order.Quantity)},
        {QStringLiteral("lmPrc"), market ? QStringLiteral("0") : jdata::NumberText(order.Price)},
        {QStringLiteral("prdCode"), ProductCode(order.Product, 2)},
        {QStringLiteral("posSqr"), QStringLiteral("N")},
        {QStringLiteral("minQty"), QStringLiteral("0")},
        {QStringLiteral("flqty"), QStringLiteral("0")},
    };
    // Zero means no disclosed quantity, and the member is then left out rather than sent as "0".
    if (order.DisclosedQuantity != 0)
        members.append({QStringLiteral("dscQty"), jdata::NumberText(order.DisclosedQuantity)});
    // A trigger price set on an order of another type is ignored.
    if (triggered) members.append({QStringLiteral("trgPrc"), jdata::NumberText(order.TriggerPrice)});
    // Protection applies to MARKET and SL-M only; on other types a value in the order is not sent.
    if (market && order.MarketProtection != 0)
        members.append({QStringLiteral("mktPro"), jdata::NumberText(order.MarketProtection)});
    if (!order.Remarks.isEmpty()) members.append({QStringLiteral("rmk"), order.Remarks});
    members.append({QStringLiteral("ordSrc"), QStringLiteral("API")});
    members.append({QStringLiteral("algoid"), QString()});
    members.append({QStringLiteral("AlgoCategory"), QString()});
    return jdata::JsonObjectText(members);
}

QString LoginPagePath(const QString& apiKey) {
    return QStringLiteral("/api-connect/login?api_key=") + segment(apiKey);
}

QString VendorSessionPath(const QString& apiKey) {
    return QStringLiteral("/edelmw-login/login/accounts/loginvendor/") + segment(apiKey);
}

QString LoginDataPath() { return QStringLiteral("/edelmw-login/login/accounts/logindata"); }

// For user "U1", MCX gives "/edelmw-comm/comm/trade/placetrade/U1" and NSE gives
// "/edelmw-eq/eq/trade/placetrade/v1/U1": only the equity route carries the version.
QString PlaceOrderPath(const QString& exchange, const QString& userId) {
    return (isCommodity(exchange) ? QStringLiteral("/edelmw-comm/comm/trade/placetrade/")
                                  : QStringLiteral("/edelmw-eq/eq/trade/placetrade/v1/")) +
           segment(userId);
}

// The order number is trimmed before encoding, otherwise a stray space would be sent as "%20" and
// become part of the number.
QString OrderDetailsPath(const QString& exchange, const QString& userId, const QString& orderNo) {
    return (isCommodity(exchange) ? QStringLiteral("/edelmw-comm/comm/orderdetails/")
                                  : QStringLiteral("/edelmw-eq/eq/order/details/")) +
           segment(userId) + QStringLiteral("?nOID=") + segment(orderNo.trimmed());
}

// Unlike placement, both routes carry "v1" here.
QString CancelTradePath(const QString& exchange, const QString& userId) {
    return (isCommodity(exchange) ? QStringLiteral("/edelmw-comm/comm/trade/canceltrade/v1/")
                                  : QStringLiteral("/edelmw-eq/eq/trade/canceltrade/v1/")) +
           segment(userId);
}

// Product and order type are written unmapped, so pass OrderRecord's ProductSent and OrderType,
// not its Product, which holds the program's word.
QString CancelTradeBody(const QString& orderNo, const QString& exchange, const QString& productCode,
                        const QString& orderType) {
    return jdata::JsonObjectText({{QStringLiteral("nstOID"), orderNo.trimmed()},
                                  {QStringLiteral("exc"), exchange},
                                  {QStringLiteral("prdCode"), productCode},
                                  {QStringLiteral("ordTyp"), orderType}});
}

// The version follows the user id here, while the trade paths put it before.
QString OrderBookPath(const QString& userId) {
    return QStringLiteral("/edelmw-eq/eq/order/book/") + segment(userId) + QStringLiteral("/v1");
}

QString CommodityOrderBookPath(const QString& userId) {
    return QStringLiteral("/edelmw-comm/comm/orderbook/") + segment(userId) + QStringLiteral("?rTyp=COMFNO");
}

QString SessionCheckPath(const QString& userId) {
    return QStringLiteral("/edelmw-eq/eq/limits/rmssublimits/") + segment(userId);
}

NuvamaHttpRequest ApiRequest(const NuvamaSettings& settings, const QByteArray& method, const QString& path,
                             const QString& body, const SessionHeaders& headers) {
    NuvamaHttpRequest request;
    request.Fault = NuvamaSettings::HostFault(settings.ApiHost, QString::fromLatin1(kApiHostKey));
    // The host fault comes first and is not overwritten; the missing key is reported only once the
    // host is in order.
    if (request.Fault.isEmpty() && settings.AppIdKey.isEmpty())
        request.Fault = QStringLiteral("the \"AppIdKey\" is not set in settings\\Brokers.ini [NUVAMA]");
    // The fields are filled even when a Fault is set; Send tests the Fault before it looks at the
    // address.
    request.Method = method;
    request.Url = settings.ApiHost + path;
    request.Body = body;
    // Callers leave a header they do not have empty, and Send then omits it; the login steps rely
    // on this.
    request.Authorization = headers.Authorization;
    request.Source = headers.Source;
    request.SourceToken = headers.SourceToken;
    request.AppIdKey = settings.AppIdKey;
    return request;
}

}  // namespace zentor::nuvama
