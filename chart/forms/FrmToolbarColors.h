#pragma once

// The colour palette toolbar "Colors": 22 fixed colours (`picStandard`) and the selected-colour box
// (`picStandardSelectCol`), which opens the colour dialog. A pick becomes the active chart's drawing
// colour, "TrendLine" of "Charts.ini" and the drawing-tools toolbar's pen colour. The rules are
// chart/window/ChartToolbars.h (`ColourPaletteRules`).

#include "chart/window/ChartToolbars.h"

#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

class QLineEdit;

namespace zentor {

struct ColorsToolbarServices {
    ColourPaletteServices rules;
    // The colour dialog, opened on a colour; nothing when cancelled.
    std::function<std::optional<std::uint32_t>(std::uint32_t initial)> chooseColour;
    // The check mark of the main window's "&Colors" item (mnuToolbarColors).
    std::function<void(bool checked)> setMenuChecked;
};

class FrmToolbarColors final : public QWidget {
    Q_OBJECT
public:
    explicit FrmToolbarColors(ColorsToolbarServices services, QWidget* parent = nullptr);

    QWidget* picStandard() const { return palette_; }
    QWidget* picStandardSelectCol() const { return selected_; }
    QLineEdit* txtColour() const { return txtColour_; }
    std::uint32_t SelectedColour() const { return rules_.selectedColour; }
    // The cell size the palette was last drawn with.
    int cellSize() const;
    ColourPaletteRules& rules() { return rules_; }

    void Form_Load();
    void picStandard_MouseDown(int x, int y);
    void picStandardSelectCol_Click();
    // The drawing-tools toolbar's pen colour, shown as the selected colour.
    void SetSelectedColour(std::uint32_t colour);
    void FDPane1_OnHidden();
    void FDPane1_OnShown();

private:
    void showSelected();

    ColorsToolbarServices services_;
    ColourPaletteRules rules_;
    QWidget* palette_ = nullptr;
    QWidget* selected_ = nullptr;
    QLineEdit* txtColour_ = nullptr;
};

}  // namespace zentor
