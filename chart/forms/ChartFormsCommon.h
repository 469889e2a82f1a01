#pragma once

// What several chart forms share: the twips their layouts are written in (fifteen to the pixel, as
// the forms were designed), and the names of the drawing tools that the pointer and the drawing
// events both test for.

#include <QString>

namespace zentor::chart_forms {

inline constexpr int kTwipsPerPixel = 15;

inline const QString kCrosshairs = QStringLiteral("Crosshairs");
inline const QString kPen = QStringLiteral("Pen");

}  // namespace zentor::chart_forms
