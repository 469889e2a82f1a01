#pragma once

// The two sides of a trade as the trade views, the manual order and the trade commands write and
// compare them.

#include <QString>

namespace zentor::trade_sides {

inline const QString kBuy = QStringLiteral("BUY");
inline const QString kSell = QStringLiteral("SELL");

}  // namespace zentor::trade_sides
