/*
 * Paints a short label, bold and centred, onto a transparent 16-pixel square and returns it as an
 * icon.
 */
#include "chart/forms/ToolbarPictures.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace zentor {

QIcon ToolbarLabelPicture(const QString& label, const QColor& colour) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QFont font = painter.font();
    // Labels of three or more characters drop to 7 pixels.
    font.setPixelSize(label.size() > 2 ? 7 : 9);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, label);
    return QIcon(pixmap);
}

}  // namespace zentor
