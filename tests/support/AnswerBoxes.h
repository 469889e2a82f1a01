#pragma once

// A platform message box answered as the trader answers it: a question with its "&Yes", any other
// box with its OK; its text is kept in `texts`. False for a widget that is no such box showing.

#include <QAbstractButton>
#include <QMessageBox>
#include <QStringList>
#include <QWidget>

namespace zentor::test {

inline bool AnswerPlatformBox(QWidget* widget, QStringList& texts) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    if (box == nullptr || !box->isVisible()) return false;
    texts << box->text();
    // A question's first button is its "&Yes"; accepting the box would answer neither.
    if (QAbstractButton* yes = box->button(QMessageBox::Yes)) {
        yes->click();
    } else {
        box->accept();
    }
    return true;
}

}  // namespace zentor::test
