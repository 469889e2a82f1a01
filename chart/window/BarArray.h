#pragma once

// The bar array of a chart window: the scrip's one-minute candles grouped into bars of the chart's
// interval over the chart's period, with the average true range of the finished days' bars that
// gives the automatic Renko box sizes.

#include "platform/DateTime.h"

#include <cstdint>
#include <vector>

namespace zentor {

class MdlSettings;

// One bar. BarTime is the 14-digit number yyyymmddhhmmss of the first candle that fell into it.
struct ChartBar {
    double BarTime = 0;
    double Open = 0;
    double High = 0;
    double Low = 0;
    double Close = 0;
    std::int32_t Volume = 0;
};

// Element 0 always exists and stays empty; bars occupy 1 to the upper bound, oldest first.
using ChartBarArray = std::vector<ChartBar>;

// The market open of the exchange (MCX, else NSE) as a time of day, from the market times; the
// exchange's usual open ("09:00:00 AM", "09:15:00 AM") while the times are not loaded.
dt::OleDate ExchangeOpenTime(const MdlSettings& settings, bool mcx);

// The average-true-range period of the Renko measure, in bars.
inline constexpr int kRenkoAtrPeriod = 21;

}  // namespace zentor
