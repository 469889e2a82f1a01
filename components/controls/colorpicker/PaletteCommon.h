#pragma once

// The state the colour picker's palettes share, without widgets (QtCore and the standard library
// only), so that the program object can own it: see PaletteCells.h for the palette itself.

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace zentor {

struct PaletteSettings {
    std::uint32_t DefaultColor = 0xFFFFFF;
    QString DefaultCaption = QStringLiteral("Default");
    QString MoreColorsCaption = QStringLiteral("More Colors...");
    bool ShowDefault = true;
    bool ShowCustomColors = true;
    bool ShowMoreColors = true;
    bool ShowSysColorButton = true;
    bool ShowToolTips = true;
};

// What the palettes of one owner share: the settings written before each opening, the custom
// colours from the colour dialog, and the colour dialog itself (a hook, so tests answer it;
// nothing means the dialog was cancelled). The program object owns the one set every picker of
// the workstation's windows shares, so a colour added on one picker's palette is offered on all.
class PaletteCommon {
public:
    static constexpr int kCustomSlots = 8;

    PaletteSettings settings;
    std::function<std::optional<std::uint32_t>()> showColorDialog;

    // Fills the slots 1 to 8 in turn; the ninth colour replaces slot 1, and so on.
    void AddCustomColor(std::uint32_t colour) {
        if (customColorSlots_.size() < kCustomSlots &&
            customColorIndex_ >= static_cast<int>(customColorSlots_.size()))
            customColorSlots_.push_back(0xFFFFFF);
        customColorIndex_ = customColorIndex_ + 1 > kCustomSlots ? 1 : customColorIndex_ + 1;
        customColorSlots_[static_cast<std::size_t>(customColorIndex_ - 1)] = colour;
    }
    // Slot 1 to 8; nothing while the slot is still empty.
    std::optional<std::uint32_t> customColor(int slot) const {
        if (slot < 1 || slot > static_cast<int>(customColorSlots_.size())) return std::nullopt;
        return customColorSlots_[static_cast<std::size_t>(slot - 1)];
    }
    int CustomColorIndex() const { return customColorIndex_; }

private:
    std::vector<std::uint32_t> customColorSlots_;
    int customColorIndex_ = 0;
};

}  // namespace zentor
