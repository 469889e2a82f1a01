/*
 * Sets up the chart dialogs' colour picker and converts its signed colour numbers to and from
 * QColor by way of the grid's unsigned helpers.
 */
#include "chart/forms/ChartColourPicker.h"

#include "platform/grid/GridColor.h"

namespace zentor {

ChartColourPicker::ChartColourPicker(const QString& name, std::int32_t defaultColour, QWidget* parent,
                                     std::shared_ptr<PaletteCommon> palettes)
    : ColorPicker(parent, std::move(palettes)) {
    setObjectName(name);
    setMinimumSize(48, kMinimumHeight);
    placeAsSettingsPicker();
    setDefaultColor(static_cast<std::uint32_t>(defaultColour));
    setColor(defaultColour);
}

// The cast changes only the type: the 32 bits stay the same both ways.
QColor ChartColourPicker::toQColor(std::int32_t colour) { return grid::toQColor(static_cast<std::uint32_t>(colour)); }

std::int32_t ChartColourPicker::fromQColor(const QColor& colour) {
    return static_cast<std::int32_t>(grid::fromQColor(colour));
}

}  // namespace zentor
