#pragma once

// Pixel geometry of picking things on the chart: which object or series lies under the pointer and
// which part of a line was grabbed. Plain functions over pixel shapes, so that the rules can be
// checked without a widget; the view turns the model's objects into shapes.

#include <QPointF>
#include <QPolygonF>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zentor::hit {

// How near the pointer must come to a line to take it, and to an end point to grab that end only.
inline constexpr double kLineTolerance = 4.0;
inline constexpr double kEndTolerance = 6.0;

// The part of a shape under the pointer. A line grabbed at an end point moves that end only.
enum class Part { None, Body, End1, End2 };

inline double distance(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

inline double distanceToSegment(QPointF p, QPointF a, QPointF b) {
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double lengthSquared = dx * dx + dy * dy;
    if (lengthSquared == 0) return distance(p, a);
    const double t = std::clamp(((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / lengthSquared, 0.0, 1.0);
    return distance(p, QPointF(a.x() + t * dx, a.y() + t * dy));
}

// The ends win over the body, the nearer end over the other, so that a short line can still be
// stretched from either end.
inline Part hitLine(QPointF p, QPointF a, QPointF b) {
    const double toA = distance(p, a), toB = distance(p, b);
    if (std::min(toA, toB) <= kEndTolerance) return toA <= toB ? Part::End1 : Part::End2;
    return distanceToSegment(p, a, b) <= kLineTolerance ? Part::Body : Part::None;
}

inline bool hitBox(QPointF p, const QRectF& box) {
    return box.adjusted(-kLineTolerance / 2, -kLineTolerance / 2, kLineTolerance / 2, kLineTolerance / 2)
        .contains(p);
}

// A series drawn as a line: consecutive points are joined; an empty record breaks the line, which
// the caller gives as separate runs.
inline bool hitPolyline(QPointF p, const std::vector<QPointF>& run) {
    if (run.size() == 1) return distance(p, run.front()) <= kLineTolerance;
    for (std::size_t i = 1; i < run.size(); ++i) {
        if (distanceToSegment(p, run[i - 1], run[i]) <= kLineTolerance) return true;
    }
    return false;
}

inline bool hitPath(QPointF p, const QPolygonF& path) {
    if (path.size() == 1) return distance(p, path.front()) <= kLineTolerance;
    for (qsizetype i = 1; i < path.size(); ++i) {
        if (distanceToSegment(p, path[i - 1], path[i]) <= kLineTolerance) return true;
    }
    return false;
}

// One pickable thing on screen: a line between two points, a box (texts, markers), or a figure
// (a line study): the paths it draws, a filled area, and its two points, which are grabbed first.
struct Shape {
    bool isLine = false;
    QPointF a;
    QPointF b;
    QRectF box;
    bool selectable = true;
    std::vector<QPolygonF> paths;
    QRectF area;  // a filled figure is taken anywhere inside
};

// A figure: either point grabs that point, the nearer first; any of its paths or its filled
// area takes the whole.
inline Part hitFigure(QPointF p, const Shape& s) {
    const double toA = distance(p, s.a), toB = distance(p, s.b);
    if (std::min(toA, toB) <= kEndTolerance) return toA <= toB ? Part::End1 : Part::End2;
    for (const QPolygonF& path : s.paths) {
        if (hitPath(p, path)) return Part::Body;
    }
    return !s.area.isEmpty() && s.area.contains(p) ? Part::Body : Part::None;
}

struct Pick {
    int index = -1;  // into the shapes; -1 when nothing was hit
    Part part = Part::None;
};

// The topmost selectable shape under p: shapes are painted in order, so the last one hit is on top.
// Shapes that may not be selected are looked through.
inline Pick pick(const std::vector<Shape>& shapes, QPointF p) {
    for (int i = static_cast<int>(shapes.size()) - 1; i >= 0; --i) {
        const Shape& s = shapes[static_cast<std::size_t>(i)];
        if (!s.selectable) continue;
        const Part part = !s.paths.empty() ? hitFigure(p, s)
                          : s.isLine       ? hitLine(p, s.a, s.b)
                                           : (hitBox(p, s.box) ? Part::Body : Part::None);
        if (part != Part::None) return Pick{i, part};
    }
    return {};
}

}  // namespace zentor::hit
