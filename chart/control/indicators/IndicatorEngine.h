#pragma once

// The study library plugged into the chart model: new studies get the library's parameters for the
// chart's symbol, and the model computes them through computeIndicator over its own series.

#include "chart/control/ZentorChartX.h"

namespace zentor::chart {

ChartStudyEngine indicatorStudyEngine();

}  // namespace zentor::chart
