/*
 * Paints the monitors' small marks in code with QPainter; each call builds a new pixmap, so
 * nothing is cached or shared. Every picture starts from blank(), and the two arrowheads share
 * arrow(). As with any QPixmap, a QGuiApplication must exist first.
 */
#include "monitors/windows/MonitorPictures.h"

#include <QPainter>
#include <QPainterPath>

namespace zentor::MonitorPictures {

namespace {

// A new QPixmap holds undefined pixels, so the fill has to come before any painting.
QPixmap blank(int w, int h) {
    QPixmap p(w, h);
    p.fill(Qt::transparent);
    return p;
}

QPixmap arrow(bool up, const QColor& colour) {
    QPixmap p = blank(16, 16);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    if (up) {
        path.moveTo(8, 2);
        path.lineTo(14, 13);
        path.lineTo(2, 13);
    } else {
        path.moveTo(2, 3);
        path.lineTo(14, 3);
        path.lineTo(8, 14);
    }
    path.closeSubpath();
    g.fillPath(path, colour);
    return p;
}

}  // namespace

QPixmap High() { return arrow(true, QColor(0, 160, 0)); }
QPixmap Low() { return arrow(false, QColor(210, 20, 20)); }

QPixmap Alert() {
    QPixmap p = blank(16, 16);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(120, 90, 0), 1));
    g.setBrush(QColor(240, 190, 40));
    QPainterPath bell;
    bell.moveTo(3, 12);
    bell.cubicTo(5, 10, 4, 3, 8, 3);
    bell.cubicTo(12, 3, 11, 10, 13, 12);
    bell.closeSubpath();
    g.drawPath(bell);
    g.drawEllipse(QPointF(8, 13.5), 1.5, 1.5);
    return p;
}

QPixmap Equal() {
    QPixmap p = blank(12, 11);
    QPainter g(&p);
    // The bars cover pixel rows 3 to 4 and 7 to 8, with two clear rows between.
    g.fillRect(1, 3, 10, 2, QColor(230, 200, 0));
    g.fillRect(1, 7, 10, 2, QColor(230, 200, 0));
    return p;
}

}  // namespace zentor::MonitorPictures
