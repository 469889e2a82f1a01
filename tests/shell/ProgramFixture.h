#pragma once

// The program object on a fresh temporary data root, its clock a manual one at 09:00 on a Monday and
// its waits moving that clock: what the main-window tests build their MDIMain on.

#include "platform/Clock.h"
#include "program/Program.h"
#include "tests/support/ClockPump.h"
#include "tests/support/TempRoot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QMessageBox>
#include <QStringList>
#include <QTime>
#include <QTimer>
#include <memory>

namespace zentor::test {

struct ProgramFixture {
    TempRoot root;
    std::shared_ptr<ManualClock> clock =
        std::make_shared<ManualClock>(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
    std::unique_ptr<Program> program;

    ProgramFixture() {
        ProgramOptions o;
        o.home = root.root().root();
        o.clock = clock;
        o.pump = std::make_shared<ClockPump>(clock);
        program = std::make_unique<Program>(o);
    }
};

// Answers every message box as soon as it shows, for as long as `owner` lives, noting
// "title|text" of each in `boxes`.
inline void answerMessageBoxes(QObject& owner, QStringList& boxes) {
    auto* answer = new QTimer(&owner);
    QObject::connect(answer, &QTimer::timeout, [&boxes] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        boxes << box->windowTitle() + u'|' + box->text();
        box->accept();
    });
    answer->start(5);
}

// Presses the button with this caption in the custom message box as soon as it shows.
inline void pressInCustomBox(const QString& caption) {
    QTimer::singleShot(0, [caption] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() != QLatin1String("frmMsgBox") || !w->isVisible()) continue;
            for (QAbstractButton* b : w->findChildren<QAbstractButton*>(QStringLiteral("btnAction"))) {
                if (b->text() == caption) {
                    b->click();
                    return;
                }
            }
        }
    });
}

}  // namespace zentor::test
