/*
 * Edits one chart's grid-line settings in a small modeless dialog. ShowFor closes a visible
 * instance before it builds the next; the constructor lays out the controls and then has Form_Load
 * fill them from ReadGridNotes. The way back is cmdOK_Click, which collects the controls into a
 * GridNoteValues for WriteGridNotes. Cancel, Escape and a loss of activation to an unrelated
 * window drop the edits. These paths end in close(), which also deletes the dialog.
 */
#include "chart/forms/FrmGridNotes.h"

#include "base/Trapped.h"
#include "chart/forms/ChartColourPicker.h"
#include "chart/forms/ChartFormsCommon.h"
#include "chart/forms/FrmChart.h"
#include "chart/window/ChartWindow.h"
#include "chart/window/GridNotes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace zentor {

namespace {

using chart_forms::kTwipsPerPixel;
// The cast keeps the fraction of the division, so qRound goes to the nearest pixel instead of
// truncating.
int px(int twips) { return qRound(twips / static_cast<double>(kTwipsPerPixel)); }

// Returns the widget in its own type, so creating, placing and storing it fit in one expression.
// Left and top are twips relative to the widget's parent.
template <class W>
W* place(W* widget, const char* name, int left, int top, int width, int height, const char* tip) {
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(px(left), px(top), px(width), px(height));
    widget->setToolTip(QString::fromLatin1(tip));
    return widget;
}

QComboBox* list(QWidget* parent, std::initializer_list<const char*> items) {
    auto* box = new QComboBox(parent);
    for (const char* item : items) box->addItem(QString::fromLatin1(item));
    // Qt selects the first item added to an empty box; this undoes it, so an option shows only
    // once Form_Load has chosen it.
    box->setCurrentIndex(-1);
    return box;
}

// A value outside the list leaves it without a selection.
void select(QComboBox* box, int index) { box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1); }

// Red is the low byte here: 65535 is 0x00FFFF, so red 255, green 255, blue 0.
constexpr std::int32_t kYellow = 65535;

}  // namespace

FrmGridNotes::FrmGridNotes(ChartWindow& chart, QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), chart_(chart) {
    setObjectName(QStringLiteral("FrmGridNotes"));
    setWindowTitle(QStringLiteral("Grid Properties"));
    // Every close() frees the dialog, so it must be created with new, and the pointer ShowFor
    // returns is good only until then.
    setAttribute(Qt::WA_DeleteOnClose);
    QFont font(QStringLiteral("Calibri"));
    font.setPointSizeF(9.75);
    setFont(font);
    setFixedSize(px(3420), px(2175));

    chkCustom_ = place(new QCheckBox(QStringLiteral("Custom"), this), "ChkCustom", 180, 1800, 975, 255,
                       "Custom settings for selected chart.");
    cmdCancel_ = place(new QPushButton(QStringLiteral("&Cancel"), this), "cmdCancel", 1335, 1770, 1095, 345,
                       "Click to cancel");
    cmdOK_ = place(new QPushButton(QStringLiteral("&OK"), this), "cmdOK", 2500, 1770, 855, 345,
                   "Click ok button to apply your setting.");
    // Buttons in a QDialog are auto-default unless told otherwise; with that off, Enter in the
    // value field presses neither Cancel nor OK.
    for (QPushButton* b : {cmdCancel_, cmdOK_}) b->setAutoDefault(false);

    // The controls below are children of this frame, so their positions count from its corner, not
    // the dialog's.
    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("frmGrid"));
    frame->setProperty("index", 0);
    frame->setGeometry(px(60), px(0), px(3315), px(1710));
    QFont frameFont(QStringLiteral("MS Sans Serif"));
    frameFont.setPointSizeF(8.25);
    frame->setFont(frameFont);

    chkPrcGridLine_ = place(new QCheckBox(QStringLiteral("(%) Grid:"), frame), "ChkPrcGridLine", 120, 135, 1095,
                            375, "Show % Grid line");
    cboPrcGridLineOpt_ = place(list(frame, {"(%)", "(Rs)"}), "cboPrcGridLineOpt", 1485, 180, 840, 345,
                               "Draw the grid linf for (% or Price)");
    txtPrcGridVal_ = place(new QLineEdit(QStringLiteral("0.5"), frame), "txtPrcGridVal", 2370, 180, 825, 300,
                           "enter the price or % value");
    txtPrcGridVal_->setAlignment(Qt::AlignCenter);
    chkHourlyLine_ = place(new QCheckBox(QStringLiteral("Hourly Grid:"), frame), "ChkHourlyLine", 120, 510, 1365,
                           375, "show hourly grid line");
    cboHourlyLineOpt_ = place(list(frame, {"1Hr", "2Hr", "3Hr", "4Hr", "5Hr", "6Hr", "7Hr", "8Hr", "9Hr"}),
                              "cboHourlyLineOpt", 1485, 555, 840, 345, "Draw the grid line 1h,2h etc.,");
    chkMintLine_ = place(new QCheckBox(QStringLiteral("Minute Grid:"), frame), "ChkmintLine", 120, 885, 1365, 375,
                         "Draw the minutes grid line");
    cboMintLineOpt_ = place(list(frame, {"30Min"}), "cboMintLineOpt", 1485, 930, 840, 345,
                            "Draw the minute grid line");
    // Both pickers get the same pointer, which is null when the owner is not a FrmChart.
    const auto palettes = FrmChart::colourPalettesOf(owner);
    cMintLineColor_ = place(new ChartColourPicker(QString(), kYellow, frame, palettes), "cMintLineColor", 2370, 945,
                            840, 315, "minutes grid color");
    chkEmbossOpenPulse_ = place(new QCheckBox(QStringLiteral("Open Line:"), frame), "ChkEmbossOpenPulse", 120,
                                1350, 1200, 255, "Draw open grid line");
    cEmbossOpenPulse_ = place(new ChartColourPicker(QString(), kYellow, frame, palettes), "cEmbossOpenPulse", 1485,
                              1290, 840, 315, "Open grid line color");

    connect(cmdOK_, &QPushButton::clicked, this, &FrmGridNotes::cmdOK_Click);
    connect(cmdCancel_, &QPushButton::clicked, this, &FrmGridNotes::cmdCancel_Click);
    // Comes last because it writes to the controls made above.
    Form_Load();
}

FrmGridNotes* FrmGridNotes::ShowFor(ChartWindow& chart, QWidget* owner, QPoint corner) {
    // The search covers the whole application, so a dialog opened for another chart is closed too.
    // One that is already closed but not yet deleted is not visible and is passed over.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* open = qobject_cast<FrmGridNotes*>(w); open && open->isVisible()) open->close();
    }
    auto* dialog = new FrmGridNotes(chart, owner);
    // The corner is where the dialog's bottom right goes: a 200 by 100 dialog with corner (900,
    // 600) moves to (700, 500). The fixed size set in the constructor makes width and height final
    // before the first show.
    dialog->move(corner - QPoint(dialog->width(), dialog->height()));
    dialog->show();
    dialog->activateWindow();
    return dialog;
}

void FrmGridNotes::Form_Load() {
    const GridNoteValues v = ReadGridNotes(chart_.look);
    // Each RunTrapped holds a separate step, so a value that fails to apply does not keep the
    // later ones from being loaded. The check boxes share one step.
    RunTrapped([&] {
        chkCustom_->setChecked(v.custom);
        chkPrcGridLine_->setChecked(v.priceGrid);
        chkHourlyLine_->setChecked(v.hourlyGrid);
        chkMintLine_->setChecked(v.minuteGrid);
        chkEmbossOpenPulse_->setChecked(v.openLine);
    });
    RunTrapped([&] { select(cboPrcGridLineOpt_, v.priceGridOption); });
    RunTrapped([&] { select(cboHourlyLineOpt_, v.hourlyOption); });
    RunTrapped([&] { select(cboMintLineOpt_, v.minuteOption); });
    RunTrapped([&] { cEmbossOpenPulse_->setColor(v.openLineColour); });
    RunTrapped([&] { txtPrcGridVal_->setText(v.priceGridValue); });
    RunTrapped([&] { cMintLineColor_->setColor(v.minuteColour); });
}

void FrmGridNotes::cmdOK_Click() {
    GridNoteValues v;
    v.custom = chkCustom_->isChecked();
    v.priceGrid = chkPrcGridLine_->isChecked();
    v.hourlyGrid = chkHourlyLine_->isChecked();
    v.minuteGrid = chkMintLine_->isChecked();
    v.openLine = chkEmbossOpenPulse_->isChecked();
    // A box without a selection gives -1, and that is what is passed on.
    v.priceGridOption = cboPrcGridLineOpt_->currentIndex();
    v.hourlyOption = cboHourlyLineOpt_->currentIndex();
    v.minuteOption = cboMintLineOpt_->currentIndex();
    v.openLineColour = cEmbossOpenPulse_->Color();
    v.priceGridValue = txtPrcGridVal_->text();
    v.minuteColour = cMintLineColor_->Color();
    // The values go to the chart before close() starts the dialog's end.
    WriteGridNotes(chart_, v);
    close();
}

void FrmGridNotes::cmdCancel_Click() { close(); }

void FrmGridNotes::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool FrmGridNotes::event(QEvent* event) {
    // Modeless, but it lasts only while it is the active window: a click on the chart ends it
    // without writing anything. A window that holds the whole program until it closes (a picker's
    // palette, the parentless colour dialog its "More Colors..." opens, any modal box) is no such
    // click: closing here would delete the picker while its palette is still running.
    if (event->type() == QEvent::WindowDeactivate && isVisible()) {
        // Null when no window of this program is active, as after a switch to another application;
        // without a modal or popup window that counts as leaving.
        QWidget* now = QApplication::activeWindow();
        QWidget* ownerOfNow = now ? now->parentWidget() : nullptr;
        // A click on the chart activates a main window without a parent, so this is false and the
        // dialog goes. An open popup palette makes it true through the last test, and a window
        // parented to this dialog through the owner test.
        const bool ours = now == this || (ownerOfNow && (ownerOfNow == this || isAncestorOf(ownerOfNow))) ||
                          QApplication::activeModalWidget() != nullptr ||
                          QApplication::activePopupWidget() != nullptr;
        if (!ours) {
            // Queued, so the deactivation is fully handled before the dialog closes. Qt drops the
            // call if the dialog is deleted first.
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        }
    }
    return QDialog::event(event);
}

}  // namespace zentor
