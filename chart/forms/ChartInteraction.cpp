#include "chart/forms/ChartInteraction.h"

#include "base/Trapped.h"
#include "chart/forms/FrmChart.h"
#include "chart/forms/FrmGridNotes.h"
#include "chart/view/ChartView.h"
#include "chart/window/ChartWindow.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

namespace zentor {

ChartInteraction::ChartInteraction(FrmChart& form, ChartObjectSelection& selection,
                                   const RobotSettings* robotSettings, std::chrono::milliseconds* tickPause,
                                   ChartInteractionHooks hooks)
    : QObject(nullptr),
      drawing(form.chartWindow(), selection, robotSettings, tickPause),
      pointer(form.chartWindow(), selection, drawing, *this),
      form_(&form),
      hooks_(std::move(hooks)) {
    drawing.appHalted = hooks_.appHalted;
}

ChartInteraction::~ChartInteraction() {
    if (qApp) qApp->removeEventFilter(this);
}

void ChartInteraction::bind() {
    drawing.bind();
    pointer.bind();
    qApp->installEventFilter(this);
}

bool ChartInteraction::eventFilter(QObject* watched, QEvent* event) {
    if (!form_) return false;
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonRelease) {
        // Whatever widget hears the release, the button is up: the chart's own release (which
        // comes to the view after this filter) still finishes a pen line.
        // While the context menu is open the ticks wait for it: its own clicks end nothing here.
        if (watched != form_->StockChart() && !QApplication::activePopupWidget() &&
            form_->chartWindow().editing.MouseButtonDown)
            pointer.ButtonsReleased();
    } else if (type == QEvent::KeyPress && event->spontaneous()) {
        // The trader's Esc anywhere in the chart's full-screen window gives the screen back, as
        // "&Normal Screen" does; the chart still hears it (it ends a drawing in progress). The Esc
        // the window's activation sends itself is not the trader's and leaves full screen alone.
        const auto* key = static_cast<const QKeyEvent*>(event);
        const auto* target = qobject_cast<const QWidget*>(watched);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && target &&
            target->window() == form_->window() && form_->InFullScreen())
            form_->mnuFullScreen_Click();
    } else if (type == QEvent::MouseMove && watched == form_->StockChart()) {
        // Back over the chart with no button held: a release outside the program went unseen.
        const auto* move = static_cast<QMouseEvent*>(event);
        if (move->buttons() == Qt::NoButton && form_->chartWindow().editing.MouseButtonDown)
            pointer.ButtonsReleased();
    }
    return false;
}

void ChartInteraction::FillTemplateMenus() {
    if (form_ && hooks_.fillTemplateMenus) hooks_.fillTemplateMenus(*form_);
}

void ChartInteraction::SetOptionSpreadsAvailable(bool available) {
    if (!form_) return;
    QAction* item = form_->menu().action(QStringLiteral("mnuOptionSpreads"));
    if (!item) return;
    if (!available) item->setChecked(false);
    item->setEnabled(available);
}

void ChartInteraction::EnableDelete() {
    if (!form_) return;
    if (QAction* item = form_->menu().action(QStringLiteral("mnuDelete"))) item->setEnabled(true);
}

void ChartInteraction::ShowContextMenu() {
    if (!form_) return;
    form_->mnuGetMenu()->exec(QCursor::pos());
}

void ChartInteraction::ShowGridNotes() {
    if (!form_) return;
    FrmGridNotes::ShowFor(form_->chartWindow(), form_, QCursor::pos());
}

void ChartInteraction::RunDeleteCommand() {
    if (!form_) return;
    QAction* item = form_->menu().action(QStringLiteral("mnuDelete"));
    if (!item) return;
    item->setEnabled(true);
    item->trigger();
}

void ChartInteraction::SetStatusText(const QString& text) {
    if (hooks_.setPanelText) hooks_.setPanelText(1, text);
}

bool ChartInteraction::AppHalted() const { return hooks_.appHalted && hooks_.appHalted(); }

}  // namespace zentor
