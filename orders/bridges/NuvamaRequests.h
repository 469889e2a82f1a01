#pragma once

// The requests of the Nuvama bridge: the paths (exactly as the broker expects them), the JSON bodies
// written member by member in the broker's order (the pairs are written as the jData dialect writes
// them, every value JSON-escaped, so a quote or a backslash in a password or a remark cannot break
// the body; unlike the dialect, the object is sent bare), and the assembly of a request from the
// settings. Text put into a path or a query is percent-encoded.

#include "orders/BrokerBridge.h"
#include "orders/bridges/NuvamaHttp.h"

#include <QString>

namespace zentor {

struct NuvamaSettings;

namespace nuvama {

QString VendorSessionBody(const QString& apiSecret);
QString LoginDataBody(const QString& requestId);
// The order object; side, price type and product are the program's words (mapped here).
QString PlaceOrderBody(const BrokerOrder& order);

QString LoginPagePath(const QString& apiKey);
QString VendorSessionPath(const QString& apiKey);
QString LoginDataPath();
QString PlaceOrderPath(const QString& exchange, const QString& userId);
QString OrderDetailsPath(const QString& exchange, const QString& userId, const QString& orderNo);
QString SessionCheckPath(const QString& userId);
// The order books of the day (GETs), one per segment: the equity segments' and the commodity
// segment's (its MCX orders, asked for with the request type "COMFNO").
QString OrderBookPath(const QString& userId);
QString CommodityOrderBookPath(const QString& userId);
// The cancel request (a PUT): the order number and the exchange, product and order type the broker
// holds the order under, in its own codes.
QString CancelTradePath(const QString& exchange, const QString& userId);
QString CancelTradeBody(const QString& orderNo, const QString& exchange, const QString& productCode,
                        const QString& orderType);

// The session headers of the order and read requests.
struct SessionHeaders {
    QString Authorization;  // the session token
    QString Source;         // the login API key
    QString SourceToken;    // the vendor token
};

// A request to the API host; it carries a Fault (and is never sent) when the host or the
// application token is missing from the settings.
NuvamaHttpRequest ApiRequest(const NuvamaSettings& settings, const QByteArray& method, const QString& path,
                             const QString& body, const SessionHeaders& headers);

}  // namespace nuvama
}  // namespace zentor
