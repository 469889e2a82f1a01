#pragma once

// The one road of a bar-interval choice to a chart window, and two small value helpers. The period
// toolbar and the chart's context menu call RequestChartInterval with the active chart window; the
// window rebuilds in the requested interval on a later tick of its timer.

#include <QString>
#include <cstdint>
#include <span>

namespace zentor {

class ChartWindow;

namespace MdlChart {

// The bar intervals a chart can be built in, in minutes: 1-10, 15, 30, 45, 60, 120, 180, 240,
// 1440 (daily), 10080 (weekly) and 43200 (monthly).
bool IsAllowedChartInterval(std::int32_t minutes);

// Asks `active` (the active chart window; nothing happens without one) for another interval: an
// allowed interval becomes its ChartReqInterval; then, when ChartReqInterval differs from
// ChartPrvInterval (also a change requested earlier and not yet carried out), ReqChartReLoading is
// set and the event log gets "Request to <symbol> - <name> chart interval.". Fails silently.
void RequestChartInterval(ChartWindow* active, std::int32_t interval, const QString& name);

// The largest and the smallest element; among equals the first. An empty list raises
// "Subscript out of range".
double GetMaxValue(std::span<const double> values);
double GetMinValue(std::span<const double> values);

}  // namespace MdlChart
}  // namespace zentor
