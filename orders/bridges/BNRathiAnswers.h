#pragma once

// How the B N Rathi bridge words what its broker answers: the broker word "BNRATHI" of its lines, the
// error tail "Invalid Vendor code" read as "Invalid Vendor code" unchanged, and its session-expired line.

#include "orders/bridges/JDataBridge.h"

namespace zentor::BNRathiAnswers {

JDataProfile Profile();

}  // namespace zentor::BNRathiAnswers
