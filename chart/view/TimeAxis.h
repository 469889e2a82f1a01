#pragma once

// Where the time axis under the chart's last panel puts its labels, and what they say. Plain
// functions over the model's dates and the view's record geometry, so that the choice of labels can
// be checked without a widget.

#include "chart/control/ZentorChartX.h"

#include <QString>

#include <cmath>
#include <vector>

namespace zentor {

// The records the view shows and where they stand, as the view paints them.
struct TimeAxisGeometry {
    int first = 1;  // the visible records that hold data
    int last = 0;
    int firstVisible = 1;  // the view's first record, which may lie before the data
    double recordWidth = 1;
    int plotRight = 1;
    int x(int record) const {
        return static_cast<int>(std::lround((record - firstVisible + 0.5) * recordWidth));
    }
};

struct TimeAxisMark {
    int x = 0;
    QString label;
};

// The labelled records: where the dates cross a step of time (minutes and hours from midnight, days,
// weeks from Monday, calendar months, quarters and years), with the finest step whose labels stand
// at least `minSpacing` pixels apart at the chart's bar period, and never two labels closer than
// that. Labels read "hh:mm" within a day, "dd MMM" where a new day begins and for steps of days,
// the month's name within a year and the year where a new one begins. One record per pixel
// column is looked at, so a zoomed-out chart costs no more than a near one.
std::vector<TimeAxisMark> timeAxisMarks(const ZentorChartX& chart, const TimeAxisGeometry& view,
                                        int minSpacing);

}  // namespace zentor
