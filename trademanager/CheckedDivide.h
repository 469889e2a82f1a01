#pragma once

// The division of the trade manager's charge figures: a zero divisor is the run-time error 11
// ("Division by zero") that the caller's error handling reports, never an infinity carried on.

#include "platform/BasicError.h"

namespace zentor::MdlTradeManager::detail {

inline double divide(double a, double b) {
    if (b == 0) throw BasicError::divisionByZero();
    return a / b;
}

}  // namespace zentor::MdlTradeManager::detail
