#pragma once

// What the bridges share in reading a broker's order book of the day: a quantity taken only when
// the broker gives an exact whole number.

#include "orders/BrokerBridge.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <vector>

namespace zentor::brokerbook {

// The text as a whole number when it is exactly one (blanks around it allowed, "50" and "50.0"
// alike) and fits in 32 bits; nullopt otherwise. Never rounded: "49.5" and "50.4" are not 50.
std::optional<std::int32_t> ExactQuantity(QStringView text);

// A record's filled quantity and average price, which the brokers leave out while nothing has
// traded: 0 for empty text; otherwise the text must be a whole number of at least 0 (the quantity)
// or a number (the price), else the record cannot be read: BasicError 13.
std::int32_t FilledQuantity(QStringView text);
double AveragePrice(QStringView text);

}  // namespace zentor::brokerbook
