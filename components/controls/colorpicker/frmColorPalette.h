#pragma once

// The colour picker's drop-down palette: a borderless popup of PaletteCells. It is shown modally
// (exec) and, as a popup, receives every press and release while open: a press outside closes it
// cancelled. Cells raise under the pointer and sink when pressed with the left button; a release
// on the pressed cell chooses it. Escape closes it cancelled. A tip names the cell under the
// pointer after 1 s of hovering and goes after 4 s.

#include "components/controls/colorpicker/PaletteCells.h"

#include <QDialog>
#include <QTimer>
#include <cstdint>

class QLabel;

namespace zentor {

class frmColorPalette final : public QDialog {
    Q_OBJECT
public:
    explicit frmColorPalette(PaletteCommon& common, QWidget* parent = nullptr);
    ~frmColorPalette() override;

    std::uint32_t SelectedColor = 0;
    bool IsCanceled = true;

    const PaletteCells& cells() const { return cells_; }
    int HoverCell() const { return hoverCell_; }
    int PressedCell() const { return pressedCell_; }
    bool TipVisible() const;
    QString TipShown() const;

    // The pointer, in window pixels (also what the mouse events call).
    void PointerMove(int x, int y);
    void PointerPress(Qt::MouseButton button);
    void PointerRelease(Qt::MouseButton button, int x, int y);
    // The two timers of the tips: 1 the delay, 2 the lifetime.
    void TipTimer(int idEvent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowTip(bool show);
    void closeWith(std::optional<std::uint32_t> colour);

    PaletteCommon& common_;
    PaletteCells cells_;
    int hoverCell_ = -1;
    int pressedCell_ = -1;
    QTimer tipDelay_;
    QTimer tipLife_;
    QLabel* frmTip_ = nullptr;
};

}  // namespace zentor
