/*
 * Shows a fixed colour palette beside a box with the selected colour, and passes picks to rules_.
 * The two small widget classes only paint and forward mouse events to the owner, which asks the
 * rules and then calls showSelected to refresh the box and the hidden text field. The selected
 * colour is held in rules_, and the widgets merely mirror it.
 */
#include "chart/forms/FrmToolbarColors.h"

#include "chart/forms/ChartFormsCommon.h"
#include "platform/grid/GridColor.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace zentor {

namespace {

using chart_forms::kTwipsPerPixel;

// The palette: 2 rows of 11 squares, each c - 1 pixels with a one-pixel gap.
class PaletteBox final : public QWidget {
public:
    PaletteBox(FrmToolbarColors& owner, QWidget* parent) : QWidget(parent), owner_(owner) {
        setObjectName(QStringLiteral("picStandard"));
        // The fixed size keeps width() constant, so painting and hit testing work out the same
        // cell size.
        setFixedSize(2100 / kTwipsPerPixel, 555 / kTwipsPerPixel);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const int c = ColourPalette::CellSize(width());
        for (int index = 1; index <= ColourPalette::kColours; ++index) {
            // The index starts at 1 and runs row by row: with 11 columns, index 13 gives column 1
            // and row 1, counted from 0, so its square starts at (c, c).
            const int x = ((index - 1) % ColourPalette::kColumns) * c;
            const int y = ((index - 1) / ColourPalette::kColumns) * c;
            const QRect square(x, y, c - 1, c - 1);
            p.fillRect(square, grid::toQColor(ColourPalette::GetPaletteColor(index)));
            p.setPen(grid::toQColor(grid::kSysButtonShadow));
            // A one-pixel pen draws a rectangle one pixel wider and higher than its size.
            // Shrinking it keeps the border inside the filled square and the gap free.
            p.drawRect(square.adjusted(0, 0, -1, -1));
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        // The position is relative to this widget, the same origin the squares are painted from,
        // so it needs no conversion.
        owner_.picStandard_MouseDown(event->position().toPoint().x(), event->position().toPoint().y());
    }

private:
    FrmToolbarColors& owner_;
};

class SelectedBox final : public QWidget {
public:
    SelectedBox(FrmToolbarColors& owner, QWidget* parent) : QWidget(parent), owner_(owner) {
        setObjectName(QStringLiteral("picStandardSelectCol"));
        setFixedSize(300 / kTwipsPerPixel, 315 / kTwipsPerPixel);
        // Without this the Window colour that showSelected puts into the palette would not be
        // painted.
        setAutoFillBackground(true);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Qt sends the release to the widget that was pressed, even if the pointer has left it, so
        // dragging off the box cancels the click.
        if (rect().contains(event->position().toPoint())) owner_.picStandardSelectCol_Click();
    }

private:
    FrmToolbarColors& owner_;
};

}  // namespace

FrmToolbarColors::FrmToolbarColors(ColorsToolbarServices services, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      services_(std::move(services)),
      rules_(services_.rules) {
    setObjectName(QStringLiteral("FrmToolbarColors"));
    setWindowTitle(QStringLiteral("Colors"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    palette_ = new PaletteBox(*this, this);
    selected_ = new SelectedBox(*this, this);
    // The field is hidden and not in the layout; it only carries the colour as text, and Form_Load
    // replaces this initial value.
    txtColour_ = new QLineEdit(QStringLiteral("&H000000"), this);
    txtColour_->setObjectName(QStringLiteral("txtColour"));
    txtColour_->hide();
    layout->addWidget(palette_);
    layout->addWidget(selected_, 0, Qt::AlignTop);
    layout->addStretch();
    // Comes last because showSelected uses both selected_ and txtColour_.
    Form_Load();
}

int FrmToolbarColors::cellSize() const { return ColourPalette::CellSize(palette_->width()); }

void FrmToolbarColors::Form_Load() {
    rules_.Load();
    showSelected();
}

void FrmToolbarColors::showSelected() {
    QPalette pal = selected_->palette();
    pal.setColor(QPalette::Window, grid::toQColor(rules_.selectedColour));
    selected_->setPalette(pal);
    txtColour_->setText(rules_.txtColour);
}

void FrmToolbarColors::picStandard_MouseDown(int x, int y) {
    // The box is refreshed only when the rules return true for the pick.
    if (rules_.PalettePick(x, y, cellSize())) showSelected();
}

void FrmToolbarColors::picStandardSelectCol_Click() {
    if (!services_.chooseColour) return;
    // The dialog opens on the current colour. A cancelled dialog yields an empty optional, which
    // goes to the rules as it is.
    if (rules_.DialogPick(services_.chooseColour(rules_.selectedColour))) showSelected();
}

void FrmToolbarColors::SetSelectedColour(std::uint32_t colour) {
    rules_.SetSelectedColour(colour);
    showSelected();
}

void FrmToolbarColors::FDPane1_OnHidden() {
    if (services_.setMenuChecked) services_.setMenuChecked(false);
}

void FrmToolbarColors::FDPane1_OnShown() {
    if (services_.setMenuChecked) services_.setMenuChecked(true);
}

}  // namespace zentor
