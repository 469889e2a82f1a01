#pragma once

// A colour picker of the chart dialogs: the program's colour picker control (ZentorColorPicker) with
// the dialogs' own face: a name, a default colour that is also its first colour, colours as signed
// 32-bit Windows RGB numbers (red in the low byte), the menu colour around the swatch and a palette
// without the row of custom colours and without the "Normal" and "System" buttons. `Click` comes
// after the palette has closed, so a handler sees the colour just chosen. The pickers of the
// dialogs share the program's custom colours (`palettes`; without it a picker keeps its own).

#include "components/controls/colorpicker/ColorPicker.h"

#include <QColor>
#include <cstdint>
#include <memory>

namespace zentor {

class ChartColourPicker final : public ColorPicker {
    Q_OBJECT
public:
    ChartColourPicker(const QString& name, std::int32_t defaultColour, QWidget* parent = nullptr,
                      std::shared_ptr<PaletteCommon> palettes = nullptr);

    std::int32_t Color() const { return static_cast<std::int32_t>(ColorPicker::Color()); }
    void setColor(std::int32_t colour) { ColorPicker::setColor(static_cast<std::uint32_t>(colour)); }
    std::int32_t DefaultColor() const { return static_cast<std::int32_t>(ColorPicker::DefaultColor()); }

    static QColor toQColor(std::int32_t colour);
    static std::int32_t fromQColor(const QColor& colour);
};

}  // namespace zentor
