/*
 * Supplies the broker's wording as six strings matched by position, so swapping two would compile
 * and put texts in the wrong places.
 */
#include "orders/bridges/BNRathiAnswers.h"

namespace zentor::BNRathiAnswers {

JDataProfile Profile() {
    return {QStringLiteral("BNRATHI"), QString::fromLatin1("Invalid Vendor code"),
            QStringLiteral("Session expired, You will need to login for API authentication"),
            QStringLiteral("BNR_OrderStatus"), QStringLiteral("BNR_SessionKey"),
            QStringLiteral("BNR_CancelOrder")};
}

}  // namespace zentor::BNRathiAnswers
