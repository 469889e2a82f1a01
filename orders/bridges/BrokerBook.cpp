/*
 * Turns order book text into numbers strictly, so that a doubtful record is refused rather than
 * guessed at. An empty text counts as zero only in the filled quantity and the average price.
 */
#include "orders/bridges/BrokerBook.h"

#include "platform/Basic.h"
#include "platform/BasicError.h"

#include <cmath>
#include <limits>

namespace zentor::brokerbook {

std::optional<std::int32_t> ExactQuantity(QStringView text) {
    const std::optional<double> value = basic::strictNumber(text);
    if (!value || *value != std::trunc(*value)) return std::nullopt;
    // The range is checked before the cast because converting an out-of-range double is undefined.
    // Infinity passes the whole-number test and is stopped here.
    if (*value < std::numeric_limits<std::int32_t>::min() ||
        *value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

std::int32_t FilledQuantity(QStringView text) {
    if (text.trimmed().isEmpty()) return 0;
    const std::optional<std::int32_t> quantity = ExactQuantity(text);
    if (!quantity || *quantity < 0) throw BasicError::typeMismatch();
    return *quantity;
}

double AveragePrice(QStringView text) {
    if (text.trimmed().isEmpty()) return 0;
    const std::optional<double> price = basic::strictNumber(text);
    if (!price) throw BasicError::typeMismatch();
    return *price;
}

}  // namespace zentor::brokerbook
