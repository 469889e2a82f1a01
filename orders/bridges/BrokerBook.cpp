#include "orders/bridges/BrokerBook.h"

#include "platform/Basic.h"
#include "platform/BasicError.h"

#include <cmath>
#include <limits>

namespace zentor::brokerbook {

std::optional<std::int32_t> ExactQuantity(QStringView text) {
    const std::optional<double> value = basic::strictNumber(text);
    if (!value || *value != std::trunc(*value)) return std::nullopt;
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

PlacementLookup FindPlacement(BookRead read, const std::vector<BrokerBookOrder>& book,
                              const BrokerOrder& order, BrokerSession& session) {
    // A book that was not read holds nothing to go by; without its tag an order cannot be told
    // from another of the same kind.
    if (read != BookRead::Read || order.Remarks.isEmpty()) return PlacementLookup::Unknown;
    bool undecided = false;
    for (const BrokerBookOrder& record : book) {
        if (record.Refused || record.Remarks != order.Remarks || record.Exchange != order.Exchange ||
            record.TradingSymbol != order.TradingSymbol || record.Side != order.Side ||
            record.Product != order.Product)
            continue;
        if (!record.Quantity) {
            undecided = true;
            continue;
        }
        if (*record.Quantity != order.Quantity) continue;
        session.LastOrderNo = record.OrderNo;
        return PlacementLookup::Found;
    }
    return undecided ? PlacementLookup::Unknown : PlacementLookup::NotFound;
}

}  // namespace zentor::brokerbook
