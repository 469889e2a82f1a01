// The toolbars of the logged-in main window on a display with a window manager, at the size of the
// display the program runs on: they share the rows at the top so that every button shows where the
// screen has room for it, wrap to a further row before a button is hidden, and a toolbar squeezed
// below its buttons' length names the hidden ones in its overflow menu as their tool tips do.

#include "chart/forms/FrmToolbarChart.h"
#include "chart/forms/FrmToolbarStandard.h"
#include "shell/MDIMain.h"
#include "shell/MainMenu.h"
#include "tests/shell/ProgramFixture.h"
#include "tests/shell/desktop/DesktopSteps.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QMenu>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <map>
#include <vector>

using namespace zentor;

namespace {

using test::maximiseOnDesktop;
using test::settleOnDesktop;

// The toolbar panes docked in the band at the top, shown.
std::vector<QDockWidget*> topToolbars(MDIMain& main) {
    std::vector<QDockWidget*> docks;
    for (QDockWidget* dock : main.findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!dock->objectName().startsWith(QLatin1String("FrmToolbar")) || !dock->isVisible() ||
            dock->isFloating())
            continue;
        if (main.dockWidgetArea(dock) == Qt::TopDockWidgetArea) docks.push_back(dock);
    }
    return docks;
}

// The toolbars' rows, top to bottom: the panes of one row share their top edge, left to right.
std::map<int, std::vector<QDockWidget*>> rowsOf(MDIMain& main) {
    std::map<int, std::vector<QDockWidget*>> rows;
    for (QDockWidget* dock : topToolbars(main)) rows[dock->geometry().top()].push_back(dock);
    for (auto& [top, docks] : rows)
        std::sort(docks.begin(), docks.end(),
                  [](const QDockWidget* a, const QDockWidget* b) { return a->x() < b->x(); });
    return rows;
}

QRect inMain(const QWidget& w, MDIMain& main) { return QRect(w.mapTo(&main, QPoint(0, 0)), w.size()); }

// Every button of every toolbar shown lies whole inside its toolbar, its pane and the main window,
// and no toolbar needs its overflow button; the toolbars of the top band do not overlap.
void expectEveryToolbarButtonShows(MDIMain& main, const char* when) {
    SCOPED_TRACE(when);
    int toolbars = 0;
    for (QDockWidget* dock : main.findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!dock->objectName().startsWith(QLatin1String("FrmToolbar")) || !dock->isVisible()) continue;
        auto* bar = dock->widget() ? dock->widget()->findChild<QToolBar*>() : nullptr;
        if (!bar) continue;
        ++toolbars;
        const std::string name = dock->objectName().toStdString();
        const QRect room = inMain(*bar, main) & inMain(*dock, main) & main.rect();
        for (QAction* action : bar->actions()) {
            if (action->isSeparator() || !action->isVisible()) continue;
            QWidget* button = bar->widgetForAction(action);
            ASSERT_NE(button, nullptr) << name;
            const QString label =
                action->property("Key").toString() + button->objectName() + action->toolTip();
            EXPECT_TRUE(button->isVisible())
                << name << ": " << label.toStdString() << " hidden in a pane " << dock->width() << " px wide";
            if (button->isVisible()) {
                const QRect at = inMain(*button, main);
                EXPECT_TRUE(room.contains(at))
                    << name << ": " << label.toStdString() << " at " << at.x() << "+" << at.width()
                    << ", room " << room.x() << "+" << room.width();
            }
        }
        auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
        EXPECT_TRUE(!more || !more->isVisible()) << name << " shows its overflow button";
    }
    EXPECT_GE(toolbars, 4);
    const std::vector<QDockWidget*> top = topToolbars(main);
    for (std::size_t i = 0; i < top.size(); ++i)
        for (std::size_t j = i + 1; j < top.size(); ++j)
            EXPECT_FALSE(top[i]->geometry().intersects(top[j]->geometry()))
                << top[i]->objectName().toStdString() << " and " << top[j]->objectName().toStdString();
}

// No row could take the first toolbar of the row below it: the rows are as few as the band's width
// allows, each toolbar taking the length of its buttons.
void expectRowsAsFewAsTheWidthAllows(MDIMain& main) {
    const auto rows = rowsOf(main);
    ASSERT_FALSE(rows.empty());
    // A row's panes share the band's whole width.
    int left = main.width();
    int right = 0;
    for (QDockWidget* dock : topToolbars(main)) {
        left = std::min(left, dock->geometry().left());
        right = std::max(right, dock->geometry().right());
    }
    const int room = right - left + 1;
    const int gap = main.style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, &main);
    int previousNeed = -1;
    for (const auto& [top, docks] : rows) {
        if (previousNeed >= 0) {
            const int need = docks.front()->sizeHint().width();
            EXPECT_GT(previousNeed + gap + need, room)
                << docks.front()->objectName().toStdString() << " (" << need
                << " px) would fit in the row above, " << previousNeed << " of " << room << " px";
        }
        previousNeed = -gap;
        for (const QDockWidget* dock : docks) {
            previousNeed += gap + dock->sizeHint().width();
            EXPECT_GE(dock->width(), dock->sizeHint().width()) << dock->objectName().toStdString();
        }
    }
}

TEST(ToolbarRowsOnDesktop, EveryToolbarButtonShowsAtTheFirstStart) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    for (const bool maximisedFirst : {true, false}) {
        SCOPED_TRACE(maximisedFirst ? "maximised before the login" : "maximised after the login");
        test::ProgramFixture f;
        MDIMain main{*f.program};
        if (maximisedFirst) {
            maximiseOnDesktop(main);
        } else {
            main.show();
            settleOnDesktop();
        }
        main.GetLoginMenu();
        settleOnDesktop();
        maximiseOnDesktop(main);
        expectEveryToolbarButtonShows(main, "after the login");
        expectRowsAsFewAsTheWidthAllows(main);
    }
}

TEST(ToolbarRowsOnDesktop, ANarrowerWindowWrapsTheToolbarsToAnotherRowAndTheFullWidthJoinsThemAgain) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    test::LoggedInOnDesktop d;
    MDIMain& main = d.main;
    const std::size_t fullRows = rowsOf(main).size();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();

    main.showNormal();
    settleOnDesktop();
    // As narrow as the panes let the window be.
    const int narrow = std::max(main.minimumSizeHint().width(), 900);
    main.setGeometry(QRect(screen.topLeft() + QPoint(40, 40), QSize(narrow, screen.height() - 120)));
    settleOnDesktop();
    ASSERT_LT(main.width(), 1000);
    expectEveryToolbarButtonShows(main, "in a narrow window");
    EXPECT_GE(rowsOf(main).size(), std::max<std::size_t>(fullRows, 2));
    expectRowsAsFewAsTheWidthAllows(main);

    maximiseOnDesktop(main);
    expectEveryToolbarButtonShows(main, "maximised again");
    EXPECT_EQ(rowsOf(main).size(), fullRows);
    expectRowsAsFewAsTheWidthAllows(main);

    // A toolbar the trader closes gives its room to the others; opened again it takes a place
    // where all its buttons show.
    QDockWidget* chart = main.findChild<QDockWidget*>(QStringLiteral("FrmToolbarChart"));
    ASSERT_NE(chart, nullptr);
    chart->close();
    settleOnDesktop();
    expectRowsAsFewAsTheWidthAllows(main);
    main.menu().action(QStringLiteral("mnuToolbarChart"))->trigger();
    settleOnDesktop();
    ASSERT_TRUE(chart->isVisible());
    expectEveryToolbarButtonShows(main, "the chart toolbar opened again");
}

// Squeezed by the trader below the length of its buttons, a toolbar shows its overflow button; its
// menu names each hidden button as the button's tool tip does.
TEST(ToolbarRowsOnDesktop, TheOverflowMenuNamesTheHiddenButtonsByTheirToolTips) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    test::LoggedInOnDesktop d;
    MDIMain& main = d.main;
    for (const char* name : {"FrmToolbarStandard", "FrmToolbarChart"}) {
        SCOPED_TRACE(name);
        auto* dock = main.findChild<QDockWidget*>(QString::fromLatin1(name));
        ASSERT_NE(dock, nullptr);
        ASSERT_TRUE(dock->isVisible());
        // The trader drags the pane's edge: the others in its row take the room.
        std::vector<QDockWidget*> row;
        for (QDockWidget* other : topToolbars(main))
            if (other->geometry().top() == dock->geometry().top()) row.push_back(other);
        ASSERT_GE(row.size(), 2u) << "the toolbar shares its row";
        QList<QDockWidget*> docks;
        QList<int> widths;
        for (QDockWidget* other : row) {
            docks << other;
            widths << (other == dock ? 120 : other->width() + (dock->width() - 120) / int(row.size() - 1));
        }
        main.resizeDocks(docks, widths, Qt::Horizontal);
        settleOnDesktop();
        auto* bar = dock->widget()->findChild<QToolBar*>();
        auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
        ASSERT_TRUE(more && more->isVisible()) << dock->width() << " px";
        ASSERT_NE(more->menu(), nullptr);
        const QList<QAction*> listed = more->menu()->actions();
        int named = 0;
        for (QAction* item : listed) {
            if (item->isSeparator()) continue;
            ++named;
            EXPECT_EQ(item->text(), item->toolTip());
            EXPECT_FALSE(item->text().contains(u'_')) << item->text().toStdString();
        }
        EXPECT_GE(named, 3);
        maximiseOnDesktop(main);
    }
}

}  // namespace
