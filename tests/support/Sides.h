#pragma once

// The order sides as the order, strategy and trade tests write them: one definition for every test
// program (test sources of one program share a translation unit in the unity build).

#include <QString>

namespace zentor::test {

inline const QString kBuy = QStringLiteral("BUY");
inline const QString kSell = QStringLiteral("SELL");

}  // namespace zentor::test
