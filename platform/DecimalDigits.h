#pragma once

// What the decimal roundings (platform/Basic.h, the chart's price rounding) share.

namespace zentor::basic {

// The value as its text with 15 significant digits reads back ("%.15g", then read as a double):
// what the roundings decide a near-half on. Without the text's allocation or the C library's
// formatting, which cost far more than the rounding around them.
double fifteenDigits(double value);

// 10 to the power 0..15, exactly; other exponents through std::pow.
double powerOfTen(int exponent);

}  // namespace zentor::basic
