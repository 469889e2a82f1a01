#pragma once

// How the Zebu bridge words what its broker answers: the broker word "ZEBU" of its lines, the
// error tail "Invalid Vendor code" read as "Invalid Vendor code or ApiKey Expired", and its session-expired
// line.

#include "orders/bridges/JDataBridge.h"

namespace zentor::ZebuAnswers {

JDataProfile Profile();

}  // namespace zentor::ZebuAnswers
