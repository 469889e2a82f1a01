/*
 * Supplies the shared JData bridge with Zebu's own texts as one positional profile, whose strings
 * must keep JDataProfile's member order.
 */
#include "orders/bridges/ZebuAnswers.h"

namespace zentor::ZebuAnswers {

JDataProfile Profile() {
    return {QStringLiteral("ZEBU"), QString::fromLatin1(jdata::kVendorCodeOrKeyExpired),
            QStringLiteral("Session expired, You will need to login for API authentication"),
            QStringLiteral("ZB_OrderStatus"), QStringLiteral("ZB_SessionKey"),
            QStringLiteral("ZB_CancelOrder")};
}

}  // namespace zentor::ZebuAnswers
