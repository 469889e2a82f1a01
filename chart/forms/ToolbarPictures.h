#pragma once

// The toolbars' 16-pixel pictures: a short label drawn by the program (the toolbars' image lists).

#include <QColor>
#include <QIcon>
#include <QString>

namespace zentor {

QIcon ToolbarLabelPicture(const QString& label, const QColor& colour = QColor(0, 0, 128));

}  // namespace zentor
