#pragma once

// The checks that every pane of the logged-in main window keeps its room: at the first start when
// the window is maximised after the login laid the panes out, and while the scanner opens and
// closes. Shared by the offscreen screen test and the desktop test on a display with a window
// manager; `settle` is what each platform waits for between steps (a few rounds of events
// offscreen, the window manager's answer on a display).

#include "chart/forms/FrmToolbarStandard.h"
#include "monitors/windows/FrmStockPanel.h"
#include "platform/grid/FlexGrid.h"
#include "shell/DockFrame.h"
#include "shell/FrmMessageEvents.h"
#include "shell/MDIMain.h"
#include "shell/MainMenu.h"
#include "shell/ShellWindows.h"
#include "tests/shell/ProgramFixture.h"
#include "tradewindow/windows/FrmTradeManager.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QHeaderView>
#include <QScreen>
#include <QToolBar>
#include <algorithm>
#include <functional>
#include <tuple>

namespace zentor::test {

// Whether every pane on the screen shows what it holds: the lists their rows, the toolbars their
// buttons, and no pane stands empty or squeezed to nothing.
inline void expectPanesReadable(MDIMain& main, const char* when) {
    SCOPED_TRACE(when);
    const auto rowsShown = [](grid::FlexGrid& grid) {
        return grid.viewport()->height() / std::max(1, grid.verticalHeader()->defaultSectionSize());
    };
    const std::tuple<const char*, grid::FlexGrid*, int> lists[] = {
        {"the stock panel", main.findChild<FrmStockPanel*>() ? &main.findChild<FrmStockPanel*>()->grid() : nullptr, 5},
        {"the event log", main.findChild<FrmMessageEvents*>() ? &main.findChild<FrmMessageEvents*>()->FlxEvents() : nullptr, 3},
        {"the trade manager", main.findChild<FrmTradeManager*>() ? &main.findChild<FrmTradeManager*>()->FlxOrders() : nullptr, 3},
    };
    for (const auto& [name, grid, rows] : lists) {
        if (!grid || !grid->isVisible()) continue;
        EXPECT_GE(rowsShown(*grid), rows) << name << ": " << grid->viewport()->height() << " px";
    }
    // The toolbars share one row: a toolbar shows its first buttons, the others behind its
    // overflow button, never a caption alone.
    if (auto* standard = main.findChild<FrmToolbarStandard*>(); standard && standard->isVisible()) {
        int shown = 0;
        for (QAction* action : standard->ToolbarStandard()->actions()) {
            if (!action->isVisible() || action->isSeparator()) continue;
            QWidget* button = standard->ToolbarStandard()->widgetForAction(action);
            if (button && button->isVisible()) ++shown;
        }
        EXPECT_GE(shown, 4) << "the standard toolbar in a band " << standard->width() << " px wide";
    }
    for (QDockWidget* dock : main.findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!dock->isVisible() || dock->isFloating()) continue;
        const bool toolbar = dock->objectName().startsWith(QLatin1String("FrmToolbar"));
        QWidget* content = dock->widget();
        ASSERT_NE(content, nullptr) << dock->objectName().toStdString();
        EXPECT_TRUE(content->isVisible()) << "an empty pane: " << dock->objectName().toStdString();
        EXPECT_GE(content->height(), toolbar ? 16 : 60)
            << dock->objectName().toStdString() << " " << content->width() << "x" << content->height();
        EXPECT_GE(content->width(), toolbar ? 16 : 120)
            << dock->objectName().toStdString() << " " << content->width() << "x" << content->height();
    }
}

// The main window maximised on the screen's free area.
inline void maximise(MDIMain& main, const std::function<void()>& settle) {
    main.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    main.showMaximized();
    settle();
}

// At the first start the window manager maximises the main window after the login has laid the
// panes out in the window's first size; every pane still opens with its rows readable.
inline void checkPanesReadableWhenMaximisedAfterTheLogin(const std::function<void()>& settle) {
    for (const bool maximisedFirst : {true, false}) {
        SCOPED_TRACE(maximisedFirst ? "maximised before the login" : "maximised after the login");
        ProgramFixture f;
        MDIMain main{*f.program};
        if (maximisedFirst) {
            maximise(main, settle);
        } else {
            main.show();
            settle();
        }
        main.GetLoginMenu();
        settle();
        maximise(main, settle);
        expectPanesReadable(main, "after the login");
    }
}

// Opening a window takes its room from the panes beside it without taking any to nothing, and
// closing it gives the room back. `main` is logged in and maximised.
inline void checkScannerLeavesEveryPaneItsRoom(MDIMain& main, const std::function<void()>& settle) {
    settle();
    expectPanesReadable(main, "after the login");
    QAction* scanner = main.menu().action(QStringLiteral("mnuMarketScan"));
    ASSERT_NE(scanner, nullptr);
    scanner->trigger();
    settle();
    ShellWindow* scan = main.windows().Find(QStringLiteral("FrmMarketScan"));
    ASSERT_NE(scan, nullptr);
    ASSERT_TRUE(scan->pane()->PaneVisible());
    expectPanesReadable(main, "with the scanner open");
    // The panes of the top band, brought to the front one by one.
    for (const char* name : {"FrmMarketWatch", "FrmTAVOPortfolioManager"}) {
        ShellWindow* w = main.windows().Find(QString::fromLatin1(name));
        if (!w || !w->pane()->PaneVisible()) continue;
        w->pane()->PaneVisible(true);
        settle();
        expectPanesReadable(main, name);
    }
    scan->pane()->dock()->close();
    settle();
    EXPECT_FALSE(scan->pane()->PaneVisible());
    expectPanesReadable(main, "after the scanner closed");
}

}  // namespace zentor::test
