#pragma once

// The pixels of a line study: the paths, filled box and labels that a study placed by the trader
// draws from its two stored points (chart/control/LineStudies.h gives the levels, rays and
// channels in records and values). The view paints figures and picks them with the same paths, so
// what the trader sees is what the pointer takes.

#include "chart/control/ZentorChartX.h"

#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

namespace zentor {

struct StudyFigure {
    std::vector<QPolygonF> paths;  // open polylines; a closed outline repeats its first point
    std::vector<std::pair<QPointF, QString>> labels;  // text baselines' left ends
    QRectF fill;                                      // painted solid when not empty
};

// How records and values of the study's panel map to pixels, and the panel's plot.
struct StudyMapping {
    std::function<double(int record)> x;
    std::function<double(double value)> y;
    double left = 0;
    double right = 0;
    double top = 0;
    double bottom = 0;
};

// The figure of a drawing that carries a study type (ChartObject::studyType >= 0).
StudyFigure StudyFigureOf(const ChartObject& object, const ZentorChartX& chart, const StudyMapping& map);

}  // namespace zentor
