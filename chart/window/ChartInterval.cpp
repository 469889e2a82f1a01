/*
 * Checks a requested bar interval against a fixed list, records it on a chart window, and picks
 * the extremes of a value list. The request only sets state on the window and logs it; no
 * rebuilding happens here.
 */
#include "chart/window/ChartInterval.h"

#include "chart/window/ChartWindow.h"
#include "platform/BasicError.h"

#include <algorithm>
#include <array>

namespace zentor::MdlChart {

bool IsAllowedChartInterval(std::int32_t minutes) {
    static constexpr std::array<std::int32_t, 20> kAllowed = {
        1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 30, 45, 60, 120, 180, 240, 1440, 10080, 43200};
    return std::find(kAllowed.begin(), kAllowed.end(), minutes) != kAllowed.end();
}

void RequestChartInterval(ChartWindow* active, std::int32_t interval, const QString& name) {
    if (active == nullptr) return;
    try {
        ChartRequests& requests = active->requests;
        // An interval outside the list leaves the earlier request standing: with 15 pending and 5
        // as ChartPrvInterval, asking for 20 still flags a reload, for 15.
        if (IsAllowedChartInterval(interval)) requests.ChartReqInterval = interval;
        if (requests.ChartReqInterval == requests.ChartPrvInterval) return;
        requests.ReqChartReLoading = true;
        active->logEvent(QStringLiteral("Request to ") + active->StockChart.Symbol + QStringLiteral(" - ") +
                         name + QStringLiteral(" chart interval."));
    } catch (...) {
        // A request that cannot be made ends silently; the reload flag, set first, stays.
    }
}

namespace {

template <typename Better>
double pick(std::span<const double> values, Better better) {
    if (values.empty()) throw BasicError::subscriptOutOfRange();
    double chosen = values.front();
    for (const double v : values.subspan(1)) {
        // Strict comparison keeps the first of equal values. A NaN compares false, so it stays
        // chosen when first and is passed over later.
        if (better(v, chosen)) chosen = v;
    }
    return chosen;
}

}  // namespace

double GetMaxValue(std::span<const double> values) {
    return pick(values, [](double a, double b) { return a > b; });
}

double GetMinValue(std::span<const double> values) {
    return pick(values, [](double a, double b) { return a < b; });
}

}  // namespace zentor::MdlChart
