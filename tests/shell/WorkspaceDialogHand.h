#pragma once

// The trader's hand on the workspace dialog of the main window: File > Workspace Layout's
// "&Save Workspace..." under a name, and "Manage Workspace" > Load of a name, the dialog filled in
// as it shows.

#include "shell/FrmManageWorkspace.h"
#include "shell/MDIMain.h"
#include "shell/MainMenu.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace zentor::test {

// Triggers the main menu's item and lets `fill` work the workspace dialog it opens; false when no
// dialog showed.
inline bool workWorkspaceDialog(MDIMain& main, const QString& item,
                                const std::function<void(FrmManageWorkspace&)>& fill) {
    QTimer hand;
    bool filled = false;
    QObject::connect(&hand, &QTimer::timeout, [&] {
        if (filled) return;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<FrmManageWorkspace*>(w);
            if (!dialog || !dialog->isVisible()) continue;
            filled = true;
            fill(*dialog);
            return;
        }
    });
    hand.start(5);
    main.menu().action(item)->trigger();
    return filled;
}

inline bool saveWorkspace(MDIMain& main, const QString& name) {
    return workWorkspaceDialog(main, QStringLiteral("mnuSaveWorkspace"), [&](FrmManageWorkspace& dialog) {
        dialog.txtName()->setText(name);
        dialog.CmdOkName()->click();
    });
}

inline bool loadWorkspace(MDIMain& main, const QString& name) {
    return workWorkspaceDialog(main, QStringLiteral("mnuManageWorkspace"), [&](FrmManageWorkspace& dialog) {
        QListWidgetItem* item = dialog.lstWorkspace()->findItems(name, Qt::MatchExactly).value(0);
        if (!item) {
            dialog.reject();
            return;
        }
        item->setSelected(true);
        dialog.lstWorkspace_Click();
        dialog.CmdOk()->click();
    });
}

}  // namespace zentor::test
