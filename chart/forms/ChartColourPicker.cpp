#include "chart/forms/ChartColourPicker.h"

#include <QColorDialog>
#include <QPalette>

namespace zentor {

ChartColourPicker::ChartColourPicker(const QString& name, std::int32_t defaultColour, QWidget* parent)
    : QToolButton(parent), colour_(defaultColour), default_(defaultColour) {
    setObjectName(name);
    setAutoRaise(false);
    setMinimumSize(48, 18);
    setColor(defaultColour);
    connect(this, &QToolButton::clicked, this, &ChartColourPicker::choose);
}

QColor ChartColourPicker::toQColor(std::int32_t colour) {
    const auto c = static_cast<std::uint32_t>(colour);
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

std::int32_t ChartColourPicker::fromQColor(const QColor& colour) {
    return colour.red() + 256 * colour.green() + 65536 * colour.blue();
}

void ChartColourPicker::setColor(std::int32_t colour) {
    colour_ = colour;
    setStyleSheet(QStringLiteral("QToolButton { background-color: %1; border: 1px solid #808080; }")
                      .arg(toQColor(colour).name()));
}

void ChartColourPicker::choose() {
    const QColor chosen = QColorDialog::getColor(toQColor(colour_), this);
    if (!chosen.isValid()) return;
    setColor(fromQColor(chosen));
    Q_EMIT Click();
}

}  // namespace zentor
