#pragma once

// The bar array of a chart window: the scrip's one-minute candles grouped into bars of the chart's
// interval over the chart's period (a daily, weekly or monthly chart: the bars of its own history,
// extended by the minutes finished since), with the average true range of the finished days' bars
// that gives the automatic Renko box sizes.

#include "platform/DateTime.h"

#include <cstdint>
#include <vector>

namespace zentor {

class MdlSettings;

// One bar. BarTime is the 14-digit number yyyymmddhhmmss of its start: on an intraday chart the
// start of its interval's step, counted from the day's market open; on a daily, weekly or monthly
// chart its history bar's time or its first candle's.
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

// The exchange's open as the hhmmss digits of a stamp (91500 for 09:15:00).
double OpenTimeDigits(const MdlSettings& settings, bool mcx);

// A stamp yyyymmddhhmmss before its day's market open (`openDigits` as OpenTimeDigits gives it): a
// pre-open print, which neither the bar array nor the live ticks put into any bar.
inline bool IsBeforeMarketOpen(double stamp, double openDigits) {
    return stamp < static_cast<double>(static_cast<long long>(stamp / 1000000.0)) * 1000000.0 + openDigits;
}

// Daily (1440), weekly (10080) and monthly (43200) charts get their history at their own interval,
// kept apart from the one-minute candles; every shorter interval is grouped from the minutes.
inline bool IsLongInterval(std::int32_t minutes) { return minutes >= 1440; }
// The interval a chart's history is asked for at, in minutes.
inline std::int32_t HistoryIntervalOf(std::int32_t chartInterval) {
    return IsLongInterval(chartInterval) ? chartInterval : 1;
}

// The average-true-range period of the Renko measure, in bars.
inline constexpr int kRenkoAtrPeriod = 21;

}  // namespace zentor
