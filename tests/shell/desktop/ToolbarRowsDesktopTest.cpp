// The toolbars of the logged-in main window on a display with a window manager, at the size of the
// display the program runs on: they share the rows at the top so that every button shows where the
// screen has room for it, wrap to a further row before a button is hidden, share the rows' width out
// evenly so that no toolbar stands alone beside an empty band, and a toolbar squeezed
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

// The rows are as few as the band's width allows, each toolbar taking the length of its buttons, and
// they share the width out evenly: passing a toolbar across the edge between two rows, where both
// still fit, never makes the longer of the two shorter. A row holding the colour palette alone
// beside an empty band, while the row above could pass it a toolbar, fails here.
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
    // Each row's toolbars by their lengths, left to right.
    std::vector<std::vector<int>> lengths;
    std::vector<std::vector<std::string>> names;
    for (const auto& [top, docks] : rows) {
        lengths.emplace_back();
        names.emplace_back();
        for (const QDockWidget* dock : docks) {
            lengths.back().push_back(dock->sizeHint().width());
            names.back().push_back(dock->objectName().toStdString());
            EXPECT_GE(dock->width(), dock->sizeHint().width()) << dock->objectName().toStdString();
        }
    }
    const auto rowLength = [gap](const std::vector<int>& row) {
        int length = -gap;
        for (const int l : row) length += gap + l;
        return length;
    };
    // As few rows as filling each row in turn would take.
    std::size_t fewest = 0;
    int used = 0;
    for (const std::vector<int>& row : lengths)
        for (const int l : row) {
            if (fewest > 0 && used + gap + l <= room) {
                used += gap + l;
            } else {
                ++fewest;
                used = l;
            }
        }
    EXPECT_EQ(lengths.size(), fewest) << "rows in a band " << room << " px wide";
    for (std::size_t r = 0; r + 1 < lengths.size(); ++r) {
        const std::vector<int>& upper = lengths[r];
        const std::vector<int>& lower = lengths[r + 1];
        const int longer = std::max(rowLength(upper), rowLength(lower));
        // The upper row's last toolbar passed down, then the lower row's first passed up.
        for (const bool down : {true, false}) {
            std::vector<int> a = upper;
            std::vector<int> b = lower;
            if (down) {
                if (a.size() < 2) continue;
                b.insert(b.begin(), a.back());
                a.pop_back();
            } else {
                if (b.size() < 2) continue;
                a.push_back(b.front());
                b.erase(b.begin());
            }
            if (rowLength(a) > room || rowLength(b) > room) continue;
            EXPECT_GE(std::max(rowLength(a), rowLength(b)), longer)
                << (down ? names[r].back() : names[r + 1].front()) << " passed " << (down ? "down" : "up")
                << " would share rows " << r + 1 << " and " << r + 2 << " more evenly (" << rowLength(upper)
                << " and " << rowLength(lower) << " px of " << room << ")";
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
