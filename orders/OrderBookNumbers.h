#pragma once

// The number rule of the order book: a money value is normalised by writing it with at most 15
// significant digits and reading it back, which drops the binary noise below the fifteenth digit.

#include <QString>

namespace zentor::orderbook {

inline double normalise(double value) { return QString::number(value, 'g', 15).toDouble(); }

}  // namespace zentor::orderbook
