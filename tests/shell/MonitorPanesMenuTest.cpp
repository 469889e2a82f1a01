// The View menu's monitor items in the real main window: the panes they toggle, the check marks
// that follow the panes, the span margin window and the index ticker.

#include "monitors/panes/windows/FrmIndexWatch.h"
#include "monitors/panes/windows/FrmSpanMargin.h"
#include "settings_store/MdlINIReader.h"
#include "shell/DockFrame.h"
#include "shell/MDIMain.h"
#include "shell/MainMenu.h"
#include "shell/ShellWindows.h"
#include "tests/shell/ProgramFixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QPointer>

namespace zentor {
namespace {

using Fixture = test::ProgramFixture;

// Each item goes through show, hide, show again and close by the pane's own box, with the mark
// checked after every step.
TEST(MonitorPanesMenu, EachPaneItemTogglesItsPaneAndTheCheckMarkFollows) {
    Fixture f;
    // Declared after the fixture, so the window is destroyed while the program it refers to still
    // exists.
    MDIMain main(*f.program);
    main.menu().ShowFullWorkspaceItems();
    main.show();
    // Each pair holds the menu item's name and the name its window is found under.
    for (const auto& [item, window] : {std::pair{"mnumultiplechart", "FrmMultiplechart"},
                                       std::pair{"mnuWeightageChart", "FrmWeightageChart"},
                                       std::pair{"mnuMarketStrategy", "FrmMarketStrategy"}}) {
        QAction* action = main.menu().action(QString::fromLatin1(item));
        ASSERT_NE(action, nullptr) << item;
        // trigger() does nothing on a disabled action, so this must hold for the steps below to
        // mean anything.
        EXPECT_TRUE(action->isEnabled()) << item;
        EXPECT_FALSE(MainMenu::checkMark(action)) << item;
        EXPECT_EQ(main.windows().Find(QString::fromLatin1(window)), nullptr) << "made on first use: " << item;

        action->trigger();
        ShellWindow* pane = main.windows().Find(QString::fromLatin1(window));
        ASSERT_NE(pane, nullptr) << item;
        // Kept to prove later that hiding does not destroy the window: the third trigger must
        // bring back this same widget.
        QWidget* first = pane->widget();
        EXPECT_TRUE(pane->pane()->PaneVisible()) << item;
        EXPECT_TRUE(MainMenu::checkMark(action)) << item;

        action->trigger();
        EXPECT_FALSE(pane->pane()->PaneVisible()) << item;
        EXPECT_FALSE(MainMenu::checkMark(action)) << item;

        action->trigger();
        EXPECT_EQ(main.windows().Find(QString::fromLatin1(window))->widget(), first) << "the same window: " << item;
        EXPECT_TRUE(MainMenu::checkMark(action)) << item;

        // The pane's own close box hides it and clears the mark as well.
        pane->pane()->dock()->close();
        // The mark is cleared through events that follow the close, so they have to run before it
        // is read.
        QCoreApplication::processEvents();
        EXPECT_FALSE(MainMenu::checkMark(action)) << item;
    }
    // The loop left this pane closed, so a single toggle shows it and sets the mark, just as the
    // menu item would.
    main.ToggleWeightageChart();
    EXPECT_TRUE(MainMenu::checkMark(main.menu().action(QStringLiteral("mnuWeightageChart"))));
}

TEST(MonitorPanesMenu, SpanAnalysisShowsOneWindowOwnedByTheMainWindow) {
    Fixture f;
    MDIMain main(*f.program);
    main.menu().ShowFullWorkspaceItems();
    main.show();
    QAction* item = main.menu().action(QStringLiteral("mnuSpanMargin"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    // A QPointer turns null when its window is deleted, which the check after the close relies on.
    QPointer<FrmSpanMargin> window = main.SpanMarginWindow();
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->parentWidget(), &main);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Span Margin! ::"));
    item->trigger();
    EXPECT_EQ(main.SpanMarginWindow(), window.data()) << "an open window comes to the front";
    window->close();
    // The closed window is removed by a deferred delete. No event loop is running here, so the
    // test delivers that event itself; otherwise the pointer would still be set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    item->trigger();
    EXPECT_NE(main.SpanMarginWindow(), nullptr) << "the next show loads it afresh";
}

TEST(MonitorPanesMenu, IndexWatchItemWritesItsSettingAndOpensOrClosesTheTicker) {
    Fixture f;
    MDIMain main(*f.program);
    main.menu().ShowFullWorkspaceItems();
    main.show();
    // The file lies under the fixture's temporary root, so the setting starts out unset for each
    // run.
    const QString ini = f.root.path(QStringLiteral("settings/Others.ini"));
    QAction* item = main.menu().action(QStringLiteral("mnuIndexWatch"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_FALSE(MainMenu::checkMark(item));

    // One trigger does three things: it sets the mark, writes the setting and opens the ticker.
    item->trigger();
    EXPECT_TRUE(MainMenu::checkMark(item));
    // The setting is stored as the word "True" or "False"; the empty default keeps a missing entry
    // distinct from both.
    EXPECT_EQ(MdlINIReader::ReadIniString(QStringLiteral("IndexWatch"), QStringLiteral("Visible"), ini, {}),
              QStringLiteral("True"));
    QPointer<FrmIndexWatch> strip = main.IndexWatchWindow();
    ASSERT_FALSE(strip.isNull());
    EXPECT_TRUE(strip->isVisible());

    item->trigger();
    // Needed before strip is checked, because the ticker too is deleted through a deferred delete.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(MainMenu::checkMark(item));
    EXPECT_TRUE(strip.isNull());
    EXPECT_EQ(MdlINIReader::ReadIniString(QStringLiteral("IndexWatch"), QStringLiteral("Visible"), ini, {}),
              QStringLiteral("False"));

    // With the setting off, showing it (as the login does) leaves it closed and unchecked.
    main.ShowIndexWatch();
    EXPECT_EQ(main.IndexWatchWindow(), nullptr);
    EXPECT_FALSE(MainMenu::checkMark(item));
}

}  // namespace
}  // namespace zentor
