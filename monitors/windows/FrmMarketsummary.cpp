/*
 * Shows a disabled, empty frame and passes the pane's shown and hidden events on to a menu check
 * mark.
 */
#include "monitors/windows/FrmMarketsummary.h"

#include <QGroupBox>
#include <QVBoxLayout>

namespace zentor {

FrmMarketsummary::FrmMarketsummary(QWidget* parent) : QWidget(parent) {
    setObjectName(WindowName());
    setWindowTitle(QStringLiteral("Market summary"));
    // The option-spread settings frame: its controls are inert.
    auto* frame = new QGroupBox(QStringLiteral("Option Spreads"), this);
    frame->setEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
}

void FrmMarketsummary::FDPane1_OnShown() {
    // The callback may be unset, and calling an empty std::function throws.
    if (setMenuCheck) setMenuCheck(true);
}

void FrmMarketsummary::FDPane1_OnHidden() {
    if (setMenuCheck) setMenuCheck(false);
}

}  // namespace zentor
