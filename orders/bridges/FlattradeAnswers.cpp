/*
 * Supplies the Flattrade wording that JDataBridge puts into its log lines, and picks the client
 * and token out of the token exchange's answer.
 */
#include "orders/bridges/FlattradeAnswers.h"

namespace zentor::FlattradeAnswers {

JDataProfile Profile() {
    return {QStringLiteral("FLATTRADE"), QString::fromLatin1(jdata::kVendorCodeOrKeyExpired),
            QStringLiteral("Session expired, You will need to re-login for API authentication on the broker "
                           "website"),
            QStringLiteral("FLT_OrderStatus"), QStringLiteral("FLT_SessionKey"),
            QStringLiteral("FLT_CancelOrder")};
}

TokenAnswer ReadToken(const QJsonObject& answer) {
    // Upper case matches FLT_LoginAuth, which compares with session.UserId.toUpper().
    return {jdata::MemberText(answer, QStringLiteral("client")).trimmed().toUpper(),
            jdata::MemberText(answer, QStringLiteral("token")).trimmed()};
}

}  // namespace zentor::FlattradeAnswers
