/*
 * Turns a line study, stored as two points in records and values, into pixel paths, labels and an
 * optional filled box. StudyFigureOf maps both points to pixels and branches on the study type:
 * outlines, rays and arcs are worked out in pixels, while levels, zones and channels are computed
 * in values or records and mapped afterwards. Nothing is painted or kept between calls, so a
 * changed view range or scale needs a new figure.
 */
#include "chart/view/StudyFigures.h"

#include "chart/control/LineStudies.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zentor {

namespace {

// Segments in a full turn; the half circles take half as many, so the number must stay even.
constexpr int kCurveSteps = 64;

QPolygonF segment(QPointF a, QPointF b) { return QPolygonF({a, b}); }

// From `from` in the direction (dx, dy) to the plot's right edge, or its left edge when the
// direction points left; a vertical direction ends at `from` + (dx, dy).
QPointF toEdge(QPointF from, double dx, double dy, const StudyMapping& map) {
    if (dx == 0) return QPointF(from.x(), from.y() + dy);
    const double edge = dx > 0 ? map.right : map.left;
    // The factor that stretches the direction to the edge: from x 100 with dx 50 and the edge at
    // 500, t is 8, so y moves by 8 times dy.
    const double t = (edge - from.x()) / dx;
    return QPointF(edge, from.y() + t * dy);
}

QString price(double value) { return QString::number(value, 'f', 2); }

void horizontal(StudyFigure& f, double x1, double x2, double y, const QString& label) {
    f.paths.push_back(segment(QPointF(x1, y), QPointF(x2, y)));
    f.labels.emplace_back(QPointF(std::min(x1, x2) + 2, y - 2), label);
}

}  // namespace

StudyFigure StudyFigureOf(const ChartObject& o, const ZentorChartX& chart, const StudyMapping& map) {
    namespace ls = LineStudy;
    StudyFigure f;
    const QPointF p1(map.x(o.record1), map.y(o.value1));
    const QPointF p2(map.x(o.record2), map.y(o.value2));
    const double dx = p2.x() - p1.x(), dy = p2.y() - p1.y();
    const double left = std::min(p1.x(), p2.x()), right = std::max(p1.x(), p2.x());

    switch (o.studyType) {
        case ls::Ellipse: {
            const QPointF c = (p1 + p2) / 2;
            const double rx = std::abs(dx) / 2, ry = std::abs(dy) / 2;
            QPolygonF outline;
            // The last step comes back to the starting angle, so 65 points close the outline.
            for (int i = 0; i <= kCurveSteps; ++i) {
                const double t = 2 * std::numbers::pi * i / kCurveSteps;
                outline << QPointF(c.x() + rx * std::cos(t), c.y() + ry * std::sin(t));
            }
            f.paths.push_back(outline);
            break;
        }
        case ls::Rectangle: {
            // Point 2 may lie left of or above point 1; without normalizing, the box would have a
            // negative size and count as empty, so it would not be filled.
            const QRectF box = QRectF(p1, p2).normalized();
            f.paths.push_back(QPolygonF({box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft(),
                                         box.topLeft()}));
            // The solid rectangle: its second further setting asks for the fill.
            if (o.attributeB == 1) f.fill = box;
            break;
        }
        case ls::SpeedLines:
        case ls::GannFan:
        case ls::FibonacciFan:
            for (const ls::Ray& ray : ls::Rays(o.studyType)) {
                // Scaling dy alone tilts the ray: with dx 100, dy -40 and ratio 0.5 it stands 20
                // pixels above point 1 at point 2's column, where its label goes, and runs on to
                // the edge.
                const QPointF end = toEdge(p1, dx, dy * ray.ratio, map);
                f.paths.push_back(segment(p1, end));
                f.labels.emplace_back(QPointF(p1.x() + dx, p1.y() + dy * ray.ratio - 2), ray.label);
            }
            break;
        case ls::FibonacciArcs: {
            // Half circles round point 2 on point 1's side, with the line between the points.
            f.paths.push_back(segment(p1, p2));
            // Measured in pixels, so the arcs stay round on screen while the records they cross
            // change with the zoom.
            const double distance = std::hypot(dx, dy);
            const double side = p1.y() <= p2.y() ? -1 : 1;  // up the screen when point 1 is higher
            for (const ls::Level& share : ls::ArcShares()) {
                const double r = distance * share.value;
                QPolygonF arc;
                for (int i = 0; i <= kCurveSteps / 2; ++i) {
                    const double t = std::numbers::pi * i / (kCurveSteps / 2);
                    arc << QPointF(p2.x() + r * std::cos(t), p2.y() + side * r * std::sin(t));
                }
                f.paths.push_back(arc);
                f.labels.emplace_back(QPointF(p2.x() + 2, p2.y() + side * r - 2), share.label);
            }
            break;
        }
        case ls::FibonacciRetracements:
            for (const ls::Level& level : ls::Retracements(o.value1, o.value2))
                horizontal(f, left, map.right, map.y(level.value), level.label + QLatin1Char(' ') + price(level.value));
            f.paths.push_back(segment(p1, p2));
            break;
        case ls::FibonacciTimeZones: {
            // The view may reach past the last record; taking the larger of the two lets zones
            // fall in that empty space as well.
            const int last = std::max(chart.LastVisibleRecord(), chart.RecordCount());
            for (int record : ls::TimeZones(o.record1, o.record2, last)) {
                const double x = map.x(record);
                f.paths.push_back(segment(QPointF(x, map.top), QPointF(x, map.bottom)));
            }
            break;
        }
        case ls::TironeLevels:
            for (const ls::Level& level : ls::Tirone(chart, o.record1, o.value1, o.record2, o.value2))
                horizontal(f, left, right, map.y(level.value), level.label + QLatin1Char(' ') + price(level.value));
            break;
        case ls::PivotStrategy:
            for (const ls::Level& level : ls::Pivots(chart, o.record1, o.value1, o.record2, o.value2))
                horizontal(f, left, map.right, map.y(level.value), level.label + QLatin1Char(' ') + price(level.value));
            break;
        case ls::RegressionChannel:
        case ls::StandardErrorChannel: {
            const ls::Channel ch =
                ls::Regression(chart, o.record1, o.record2, o.studyType == ls::StandardErrorChannel);
            // Without a usable regression the plain line between the points is drawn, so the
            // figure still has a path to paint and to grab.
            if (!ch.valid) {
                f.paths.push_back(segment(p1, p2));
                break;
            }
            // The points may come in either order and lie outside the data: records 120 and 90 in
            // a chart of 100 records give a channel from 90 to 100.
            const int from = std::max(std::min(o.record1, o.record2), 1);
            const int to = std::min(std::max(o.record1, o.record2), chart.RecordCount());
            for (double offset : {ch.above, 0.0, -ch.below}) {
                f.paths.push_back(segment(QPointF(map.x(from), map.y(ch.at(from) + offset)),
                                          QPointF(map.x(to), map.y(ch.at(to) + offset))));
            }
            break;
        }
        default:
            f.paths.push_back(segment(p1, p2));
            break;
    }
    return f;
}

}  // namespace zentor
