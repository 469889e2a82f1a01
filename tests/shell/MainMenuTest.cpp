/*
 * Builds the main menu on a real QMainWindow and checks its design tree, its run-time changes and
 * the commands hung on it. The tests find items by object name, plus a member number for control
 * arrays, so those names act as the contract between menu and callers. The first tests read the
 * tree as built; later ones trigger actions and look at what reached the registered callbacks. The
 * command tests swap the program's real work for hooks that log into string lists, so the order of
 * steps can be compared as plain text.
 */
#include "settings_store/MdlINIReader.h"
#include "shell/MainMenu.h"
#include "shell/MenuCommands.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <stdexcept>

using namespace zentor;

namespace {

// The menu is built on the window's menu bar, so main has to stay declared before menu: members
// are initialised in declaration order.
struct MenuFixture {
    QMainWindow main;
    MainMenu menu{main.menuBar()};

    // An index of -1 asks for a plain item; a control array member is found only with its own
    // number.
    QAction* item(const char* name, int index = -1) const {
        return menu.action(QString::fromLatin1(name), index);
    }
    // Lists the direct entries in menu order, with separators and hidden items included, because
    // QWidget::actions() does not filter. The name must belong to a submenu, as the result of
    // menu() is used without a null check.
    QStringList namesIn(const char* menuName) const {
        QStringList names;
        for (QAction* a : menu.menu(QString::fromLatin1(menuName))->actions()) names << a->objectName();
        return names;
    }
};

// Qt reports a hidden action as not enabled and restores its own enabled flag when it is shown
// again; the design's flag is read that way.
bool enabledFlag(QAction* a) {
    // A visible action can be read directly. A hidden one is shown for a moment, read and hidden
    // again, so the caller finds the visibility unchanged. mnuForgotPassword, for example, is
    // hidden yet has to read as enabled.
    if (a->isVisible()) return a->isEnabled();
    a->setVisible(true);
    const bool enabled = a->isEnabled();
    a->setVisible(false);
    return enabled;
}

// One expected row of the design: which item, where it hangs and the state it starts in.
struct Design {
    const char* name;
    // -1 for an item outside a control array, otherwise its member number.
    int index;
    const char* parent;   // "" for the menu bar
    const char* caption;  // nullptr for a separator
    // These are the action's own flags, not the effect of its parents: mnuCompAddress is expected
    // visible and enabled although mnuResearch above it is neither.
    bool visible, enabled, checked;
};

}  // namespace

TEST(MainMenu, TreeCaptionsAndDesignStates) {
    MenuFixture f;
    // A sample rather than the whole tree, picked to cover hidden, greyed, checked, separator and
    // array entries. Captions are compared letter for letter, so the unusual spellings are part of
    // what is checked.
    const Design rows[] = {
        {"mnuFile", -1, "", "&File", true, true, false},
        {"mnuLogin", -1, "mnuFile", "&Login", true, true, false},
        {"mnuForgotPassword", -1, "mnuFile", "&Forgot Password", false, true, false},
        {"mnuWorkspaceLayout", -1, "mnuFile", "&Workspace Layout", true, true, false},
        {"mnuSetAsDefaultWorkspace", -1, "mnuWorkspaceLayout", "&Set as defult workspace...", false, true,
         false},
        {"mnuWorkspaceDefault", -1, "mnuWorkspaceLayout", "Default Workspace", true, true, false},
        {"mnuWorkspaceList", 0, "mnuWorkspaceLayout", nullptr, false, true, false},
        {"mnuFileBar20", -1, "mnuFile", nullptr, true, true, false},
        {"mnuRTDataBackFill", -1, "mnuFile", "&Data Backfill", false, true, false},
        {"mnuFileBar1", -1, "mnuFile", nullptr, false, true, false},
        {"mnuExit", -1, "mnuFile", "E&xit", true, true, false},
        {"mnuMarketSummery", -1, "mnuView", "&Market Summery", false, false, false},
        {"mnuMarketScan", -1, "mnuView", "&Market Scaning", false, true, false},
        {"mnuTAVOPortfolioManager", -1, "mnuView", "&TAVO - Portfolio Manager", true, true, false},
        {"mnuIndexWatch", -1, "mnuView", "&Index Watch", true, true, false},
        {"mnuToolbarColors", -1, "mnuToolbar", "&Colors", false, false, false},
        {"mnuToolbarChart", -1, "mnuToolbar", "&Chart", true, true, false},
        {"mnuStatus_Bar", -1, "mnuView", "&Status Bar", true, true, true},
        {"mnuResearch", -1, "", "&Research", false, false, false},
        {"mnuCompAddress", -1, "mnuResearch", "&Address && Information", true, true, false},
        {"mnuSettings", 1, "mnuOptions", "&Zentor", true, true, false},
        {"mnuAddIns", -1, "", "Add-Ins", true, true, false},
        {"mnuRobotStrategy", -1, "mnuTradingStrategy", "&Robot Strategy v.2.0", true, true, false},
        {"mnuCascad", -1, "mnuWindow", "&Cascade", true, false, false},
        {"mnuChartList", 0, "mnuWindow", "mnuChartList", false, true, false},
        {"mnuHelpVideo", -1, "mnuhelpMe", "Help &Video...", true, false, false},
        {"mnuSupShowMyPc", -1, "mnuOnlineSupports", "Show My PC", true, true, false},
        {"Mnuabout", -1, "mnuHelp", "&About", true, true, false},
        {"mnuDevDrawBand", 6, "mnuDevStockDataPoints", "Analysis&1", true, true, false},
    };
    for (const Design& d : rows) {
        // Names the row in a failure message, for example mnuSettings(1), since the checks below
        // run in a loop and would otherwise look alike.
        SCOPED_TRACE(QStringLiteral("%1(%2)").arg(QLatin1String(d.name)).arg(d.index).toStdString());
        QAction* a = f.item(d.name, d.index);
        // Stops the test here, because the lines below dereference the action.
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->objectName(), QLatin1String(d.name));
        // A separator has no caption worth comparing, so a null caption switches to the separator
        // check.
        if (d.caption)
            EXPECT_EQ(a->text(), QString::fromLatin1(d.caption));
        else
            EXPECT_TRUE(a->isSeparator());
        // Visibility is read before enabledFlag, which toggles it for hidden actions.
        EXPECT_EQ(a->isVisible(), d.visible);
        EXPECT_EQ(enabledFlag(a), d.enabled);
        EXPECT_EQ(MainMenu::checkMark(a), d.checked);
        // An empty parent string starts with the terminating zero, which selects the menu bar. The
        // casts give both branches one common pointer type, which the conditional operator needs.
        const QWidget* holder = *d.parent ? static_cast<QWidget*>(f.menu.menu(QString::fromLatin1(d.parent)))
                                          : static_cast<QWidget*>(f.main.menuBar());
        ASSERT_NE(holder, nullptr);
        // Looks at direct entries only, so an item that slipped into a deeper submenu fails here.
        EXPECT_TRUE(holder->actions().contains(a));
    }

    // The whole order of the bar, including the hidden mnuResearch, which actions() still returns.
    QStringList bar;
    for (QAction* a : f.main.menuBar()->actions()) bar << a->objectName();
    EXPECT_EQ(bar, QStringList({"mnuFile", "mnuView", "mnuInsert", "mnuResearch", "mnuOptions", "mnuAddIns",
                                "mnuWindow", "mnuHelp", "mnuDeveloper"}));
    // The row table above proves membership but not position, so these lists pin the order inside
    // three of the menus.
    EXPECT_EQ(f.namesIn("mnuFile"),
              QStringList({"mnuLogin", "mnuChangePassword", "mnuForgotPassword", "mnuFileBar0",
                           "mnuWorkspaceLayout", "mnuFileBar20", "mnuRTDataBackFill", "mnuUpdateScripMaster",
                           "mnuFileBar21", "mnuChangeServer", "mnuFileBar1", "mnuPrint", "mnuFileBar3",
                           "mnuExit"}));
    EXPECT_EQ(f.namesIn("mnuWindow"), QStringList({"mnuVertical", "mnuHorizontal", "mnuCascad", "mnuFileSep",
                                                   "mnuCloseAllCharts", "mnuFileSep1", "mnuChartList"}));
    EXPECT_EQ(f.namesIn("mnuHelp"),
              QStringList({"mnuhelpMe", "mnuOnlineSupports", "mnuFileBar16", "mnuCheckForUpdates",
                           "mnuFileBar17", "mnuSysinfo", "mnuFileBar19", "Mnuabout"}));
    // The submenu itself carries the control name as well, so both can be found by it.
    EXPECT_EQ(f.menu.menu("mnuToolbar")->objectName(), QStringLiteral("mnuToolbar"));
    // mnuExit exists but opens no submenu, so asking for it as a menu gives null, just as an
    // unknown item name does on the next line.
    EXPECT_EQ(f.menu.menu("mnuExit"), nullptr);
    EXPECT_EQ(f.item("mnuNoSuchItem"), nullptr);
}

TEST(MainMenu, EveryControlIsThere) {
    MenuFixture f;
    // Items outside control arrays only, since each is looked up without a member number; the
    // arrays follow further down.
    const char* names[] = {"mnuFile",
                           "mnuLogin",
                           "mnuChangePassword",
                           "mnuForgotPassword",
                           "mnuFileBar0",
                           "mnuWorkspaceLayout",
                           "mnuSetAsDefaultWorkspace",
                           "mnuSaveWorkspace",
                           "mnuManageWorkspace",
                           "mnuFileBar25",
                           "mnuWorkspaceDefault",
                           "mnuFileBar20",
                           "mnuRTDataBackFill",
                           "mnuUpdateScripMaster",
                           "mnuFileBar21",
                           "mnuChangeServer",
                           "mnuFileBar1",
                           "mnuPrint",
                           "mnuFileBar3",
                           "mnuExit",
                           "mnuView",
                           "mnuMessageLogs",
                           "mnuChart",
                           "mnuChartPro",
                           "mnumultiplechart",
                           "mnuWeightageChart",
                           "mnuMarketWatch",
                           "mnuMarketSummery",
                           "mnuMarketScan",
                           "mnuMarketStrategy",
                           "mnuTAVOPortfolioManager",
                           "mnuTradeManager",
                           "mnuEventTracker",
                           "mnuActionWatch",
                           "mnuStockPanel",
                           "mnuBrowser",
                           "mnuIndexWatch",
                           "mnuFileBar4",
                           "mnuStockFilters",
                           "mnuPortfolio",
                           "mnuGroupManager",
                           "mnuSpanMargin",
                           "mnuFileBar5",
                           "mnuToolbar",
                           "mnuToolbarStandard",
                           "mnuToolbarStudies",
                           "mnuToolbarColors",
                           "mnuToolbarChart",
                           "mnuToolbarPeriod",
                           "mnuToolbarRoboticTrade",
                           "mnuFileBar6",
                           "mnuStatus_Bar",
                           "mnuInsert",
                           "mnuResearch",
                           "mnuResults",
                           "mnuAnnouncements",
                           "mnuBoardMeetings",
                           "mnuFileBar15",
                           "mnuCompActions",
                           "mnuCompAnnouncement",
                           "mnuCompAddress",
                           "mnuCompBordMetting",
                           "mnuCompResults",
                           "mnuCompResultsComparison",
                           "mnuCompShareholdingPattern",
                           "mnuOptions",
                           "mnuAddIns",
                           "mnuReport",
                           "mnuScanReport",
                           "mnuTradingStrategy",
                           "mnuRobotStrategy",
                           "mnuSwingStrategy",
                           "mnuTimeBreakoutStrategy",
                           "mnuOpenFireStrategy",
                           "mnuBacktesting",
                           "mnuWindow",
                           "mnuVertical",
                           "mnuHorizontal",
                           "mnuCascad",
                           "mnuFileSep",
                           "mnuCloseAllCharts",
                           "mnuFileSep1",
                           "mnuHelp",
                           "mnuhelpMe",
                           "mnuHelpChm",
                           "mnuHelpPDF",
                           "mnuHelpVideo",
                           "mnuOnlineSupports",
                           "mnuSupTeamviewer",
                           "mnuSupUltraViewer",
                           "mnuSupAnydisk",
                           "mnuSupShowMyPc",
                           "mnuFileBar16",
                           "mnuCheckForUpdates",
                           "mnuFileBar17",
                           "mnuSysinfo",
                           "mnuFileBar19",
                           "Mnuabout",
                           "mnuDeveloper",
                           "mnuDevAppentTick",
                           "mnuDevStockDataPoints",
                           "mnuDevGetDataPoint",
                           "mnuFileBar22"};
    // EXPECT rather than ASSERT, so one run reports all missing names.
    for (const char* name : names) EXPECT_NE(f.item(name), nullptr) << name;

    // Control arrays: one action per member, all with the array's name and their member number.
    const struct {
        const char* name;
        int count;
    } arrays[] = {{"mnuSettings", 2},
                  {"mnuStudies", 24},
                  {"mnuDevDrawBand", 7},
                  {"mnuChartList", 1},
                  {"mnuWorkspaceList", 1}};
    for (const auto& arr : arrays) {
        const QMap<int, QAction*> members = f.menu.members(QString::fromLatin1(arr.name));
        // Has to stop the test on a wrong size, because lastKey() below must not be called on an
        // empty map.
        ASSERT_EQ(members.size(), arr.count) << arr.name;
        for (auto it = members.cbegin(); it != members.cend(); ++it) {
            EXPECT_EQ(it.value()->objectName(), QLatin1String(arr.name));
            // The action carries its number in the "index" property as well, and it has to agree
            // with the key it is filed under.
            EXPECT_EQ(it.value()->property("index").toInt(), it.key());
        }
        // Together with the size this catches gaps: 24 distinct numbers from 0 upwards whose last
        // is 23 can only be 0 to 23.
        EXPECT_EQ(members.lastKey(), arr.count - 1);
    }
    for (int i = 0; i < 24; ++i) {
        // The separators sit inside the mnuStudies array and use up member numbers, so the numbers
        // of the real entries are not consecutive.
        const bool separator = i == 1 || i == 6 || i == 11 || i == 14 || i == 19;
        EXPECT_EQ(f.item("mnuStudies", i)->isSeparator(), separator) << i;
    }
    EXPECT_EQ(f.item("mnuStudies", 17)->text(), QStringLiteral("Fibonacci &Retracements"));
    // 24 is one past the last member and must give null, not the nearest entry.
    EXPECT_EQ(f.item("mnuStudies", 24), nullptr);
    EXPECT_EQ(f.item("mnuStudies"), nullptr);  // an array member needs its number
}

TEST(MainMenu, FullWorkspaceItemsShowAfterLogin) {
    MenuFixture f;
    // Called directly, without a login, so only the effect of this one method on the design states
    // is seen.
    f.menu.ShowFullWorkspaceItems();
    for (const char* name :
         {"mnuRTDataBackFill", "mnumultiplechart", "mnuWeightageChart", "mnuMarketSummery", "mnuMarketScan",
          "mnuMarketStrategy", "mnuEventTracker", "mnuToolbarColors", "mnuResearch", "mnuDeveloper"})
        EXPECT_TRUE(f.item(name)->isVisible()) << name;
    // Enabled states are left alone: greyed items stay greyed (the login enables Research itself).
    for (const char* name :
         {"mnuMarketSummery", "mnuToolbarColors", "mnuResearch"})
        EXPECT_FALSE(f.item(name)->isEnabled()) << name;
    // This item was hidden but enabled in the design, so showing it is enough to make it usable.
    EXPECT_TRUE(f.item("mnuRTDataBackFill")->isEnabled());
    // Everything else the design hides stays hidden for the whole run.
    for (const char* name : {"mnuForgotPassword", "mnuSetAsDefaultWorkspace", "mnuChangeServer", "mnuPrint",
                             "mnuFileBar1", "mnuFileBar3", "mnuStockFilters", "mnuPortfolio"})
        EXPECT_FALSE(f.item(name)->isVisible()) << name;
    // Array members need their number, so these two cannot join the name loop above.
    EXPECT_FALSE(f.item("mnuChartList", 0)->isVisible());
    EXPECT_FALSE(f.item("mnuWorkspaceList", 0)->isVisible());
}

TEST(MainMenu, CommandsGetTheMemberAndNeverLeakErrors) {
    MenuFixture f;
    QList<int> studies;
    int logins = 0;
    // One command serves the whole array and gets the chosen member's number, which is how a
    // single handler tells 24 entries apart.
    f.menu.setCommand("mnuStudies", [&](int index) { studies << index; });
    f.menu.setCommand("mnuLogin", [&](int index) {
        // An item outside an array reports -1, the same value that item() uses to look it up.
        EXPECT_EQ(index, -1);
        ++logins;
    });
    // Stands for a command that fails while it runs. The exception must be stopped inside the
    // menu, because Qt does not support exceptions thrown through signal and slot delivery.
    f.menu.setCommand("mnuExit", [](int) { throw std::runtime_error("window missing"); });
    f.item("mnuStudies", 7)->trigger();
    f.item("mnuStudies", 23)->trigger();
    f.item("mnuLogin")->trigger();
    EXPECT_NO_THROW(f.item("mnuExit")->trigger());
    f.item("mnuChartPro")->trigger();  // no command: nothing happens
    // Both picks arrive once each and in the order they were made.
    EXPECT_EQ(studies, QList<int>({7, 23}));
    EXPECT_EQ(logins, 1);

    // Choosing a checked item leaves its mark to the code.
    f.item("mnuStatus_Bar")->trigger();
    // The design starts this item checked and no command is attached here, so a mark still present
    // after the trigger shows that choosing the item did not toggle it.
    EXPECT_TRUE(MainMenu::checkMark(f.item("mnuStatus_Bar")));
    MainMenu::setCheckMark(f.item("mnuChart"), true);
    EXPECT_TRUE(MainMenu::checkMark(f.item("mnuChart")));
    MainMenu::setCheckMark(f.item("mnuChart"), false);
    // Taking the mark away also makes the action non-checkable, so Qt has no check state to toggle
    // when the item is chosen.
    EXPECT_FALSE(f.item("mnuChart")->isCheckable());
}

TEST(MainMenu, ChartEntriesAreAddedRenamedAndRemoved) {
    MenuFixture f;
    QAction* sep = f.item("mnuFileSep");
    // Hidden by hand first, so that the check after the next line can only pass if adding an entry
    // shows it.
    sep->setVisible(false);
    QAction* a = f.menu.AddChartEntry("1001", "NIFTY (5 Min)");
    EXPECT_TRUE(sep->isVisible());
    QAction* b = f.menu.AddChartEntry("1002", "SBIN (Daily)");
    // Numbering starts at 1 because member 0 is the hidden design entry that serves as template.
    EXPECT_EQ(a->property("index").toInt(), 1);
    EXPECT_EQ(b->property("index").toInt(), 2);
    EXPECT_EQ(f.item("mnuChartList", 2), b);
    // The first argument of AddChartEntry is kept as the action's tag, and later updates and
    // removals find the entry by it.
    EXPECT_EQ(MainMenu::tagOf(a), QStringLiteral("1001"));
    EXPECT_TRUE(a->isVisible());
    // Six design items come before mnuChartList in this menu, so position 6 is the template and
    // the new entries follow it in the order they were added.
    EXPECT_EQ(f.menu.menu("mnuWindow")->actions().mid(6), QList<QAction*>({f.item("mnuChartList", 0), a, b}));
    EXPECT_TRUE(f.menu.HoldsChartEntry("1002"));
    EXPECT_FALSE(f.menu.HoldsChartEntry(""));  // the template holds no chart

    // The last argument picks the operation: 0 renames the entry with this tag and 1 removes it.
    // The 7 tried next is neither, and leaves the caption alone.
    f.menu.UpdateChartListMenu("1001", "NIFTY (15 Min)", 0);
    EXPECT_EQ(a->text(), QStringLiteral("NIFTY (15 Min)"));
    f.menu.UpdateChartListMenu("1001", "ignored", 7);
    EXPECT_EQ(a->text(), QStringLiteral("NIFTY (15 Min)"));

    // Removing one of two leaves the separator; removing the last hides it.
    f.menu.UpdateChartListMenu("1001", "", 1);
    // From here on the entries are looked up again by tag or number, and the pointer to the
    // removed action is not used.
    EXPECT_FALSE(f.menu.HoldsChartEntry("1001"));
    EXPECT_EQ(f.item("mnuChartList", 1), nullptr);
    EXPECT_TRUE(sep->isVisible());
    // A new entry never reuses a number still in use.
    QAction* c = f.menu.AddChartEntry("1003", "TCS");
    // Numbers 0 and 2 are taken and 1 has just been freed, yet the entry gets 3, so a freed number
    // below the highest one is not filled in.
    EXPECT_EQ(c->property("index").toInt(), 3);
    f.menu.UpdateChartListMenu("1002", "", 1);
    f.menu.UpdateChartListMenu("1003", "", 1);
    EXPECT_FALSE(sep->isVisible());
    // The template must outlive the charts, since later entries are added again in this test.
    EXPECT_EQ(f.menu.members("mnuChartList").keys(), QList<int>({0}));
    // Seven is the design count of the menu, so the removed entries are gone from the menu itself
    // and not just from the member map.
    EXPECT_EQ(f.menu.menu("mnuWindow")->actions().size(), 7);

    // The design member cannot go, whatever Tag is asked for.
    f.menu.UpdateChartListMenu("", "", 1);
    EXPECT_NE(f.item("mnuChartList", 0), nullptr);

    f.menu.AddChartEntry("7", "A");
    f.menu.AddChartEntry("8", "B");
    // Clears both entries in one call and has to end in the same state as removing them one by
    // one, separator included.
    f.menu.RemoveAllChartEntries();
    EXPECT_EQ(f.menu.members("mnuChartList").keys(), QList<int>({0}));
    EXPECT_FALSE(sep->isVisible());
}

TEST(MainMenu, WindowMenuListsOpenChildWindows) {
    MenuFixture f;
    QWidget market, trade;
    market.setWindowTitle("Market Watch");
    trade.setWindowTitle("Trade Manager");
    // The first callback captures this list by reference, so changing it below changes what the
    // menu sees at its next opening.
    QList<QWidget*> open{&market, &trade};
    QWidget* activated = nullptr;
    // The first callback supplies the windows to list, the second receives the one the user picks.
    f.menu.setChildWindows([&] { return open; }, [&](QWidget* w) { activated = w; });
    QMenu* window = f.menu.menu("mnuWindow");
    // Picks out the window entries by their shared object name, because the same menu also holds
    // the design items and chart entries.
    const auto listed = [&] {
        QStringList texts;
        for (QAction* a : window->actions())
            if (a->objectName() == QLatin1String("WindowListEntry")) texts << a->text();
        return texts;
    };
    // Emitted by hand, so the list is refreshed without opening a popup on screen.
    Q_EMIT window->aboutToShow();
    // The position becomes the mnemonic, counting from 1, so the first window is reached with the
    // key 1.
    EXPECT_EQ(listed(), QStringList({"&1 Market Watch", "&2 Trade Manager"}));
    // The window entries stand at the end of the menu, so the last action belongs to the second
    // window.
    window->actions().last()->trigger();
    EXPECT_EQ(activated, &trade);
    open.removeFirst();
    Q_EMIT window->aboutToShow();
    // The list is rebuilt, not extended: the closed window is gone and Trade Manager moves up from
    // 2 to 1.
    EXPECT_EQ(listed(), QStringList({"&1 Trade Manager"}));
    // A chart entry added later still comes ahead of the list.
    QAction* entry = f.menu.AddChartEntry("5", "INFY");
    // The seven design items fill positions 0 to 6, so 7 is directly behind the template and in
    // front of the window entries.
    EXPECT_EQ(window->actions().indexOf(entry), 7);
}

namespace {

// Adds the command layer on top of the menu, with every outside step replaced by a recorder. The
// base class is built first, so menu and main are ready when commands is initialised.
struct CommandFixture : MenuFixture {
    test::TempRoot root;
    QStringList calls;
    QStringList messages;
    bool downloadResult = true;
    // Has to follow root, whose path it takes at construction. The hooks capture this fixture by
    // pointer, so the fixture must stay at one address while they can still be called.
    MenuCommands commands{menu, root.root(), main.statusBar(), hooks()};

    // Connects the commands to the menu items; without it the triggers in the tests below would
    // reach no command.
    CommandFixture() { commands.attach(); }

    MenuCommands::Hooks hooks() {
        MenuCommands::Hooks h;
        h.downloadScripMaster = [this] {
            // Records the item's state at the moment of the call. A plain "download" in the log
            // therefore proves that the item was greyed while the download ran.
            calls << (item("mnuUpdateScripMaster")->isEnabled() ? "download (enabled)" : "download");
            return downloadResult;
        };
        h.loadSymbolMaster = [this] { calls << "load"; };
        h.refillScripNavigator = [this] { calls << "refill"; };
        h.messageBox = [this](const QString& prompt, const QString& title, MenuCommands::MessageIcon icon) {
            // Flattens prompt, title and icon into one string, so a test compares a whole message
            // box in a single line.
            messages << QStringLiteral("%1|%2|%3")
                            .arg(prompt, title,
                                 icon == MenuCommands::MessageIcon::Information ? QStringLiteral("info")
                                                                                : QStringLiteral("error"));
        };
        // Logs the INI value as it stands when the window is asked for, which makes the order of
        // writing and showing visible.
        h.showIndexWatch = [this] { calls << "show " + othersVisible(); };
        h.unloadIndexWatch = [this] { calls << "unload " + othersVisible(); };
        return h;
    }
    QString othersVisible() const {
        // Reads the file itself rather than program state; "(none)" comes back when the key is
        // absent, which keeps that case apart from "False".
        return MdlINIReader::ReadIniString("IndexWatch", "Visible", root.path("\\settings\\Others.ini"),
                                           "(none)");
    }
};

}  // namespace

TEST(MenuCommands, ScripMasterUpdateBothOutcomes) {
    CommandFixture f;
    f.item("mnuUpdateScripMaster")->trigger();
    // The symbols are loaded and the navigator refilled only after the download has succeeded, in
    // this order.
    EXPECT_EQ(f.calls, QStringList({"download", "load", "refill"}));
    EXPECT_EQ(f.messages, QStringList({"Scrip master update successfully...|Update scrip master...|info"}));
    EXPECT_TRUE(f.item("mnuUpdateScripMaster")->isEnabled());

    // The same fixture is used again, so the logs are emptied first to keep the second outcome
    // from mixing with the first.
    f.calls.clear();
    f.messages.clear();
    f.downloadResult = false;
    f.item("mnuUpdateScripMaster")->trigger();
    // With a failed download neither the load nor the refill may run.
    EXPECT_EQ(f.calls, QStringList({"download"}));
    EXPECT_EQ(f.messages, QStringList({"Scrip master not updated...|Update scrip master...|error"}));
    EXPECT_TRUE(f.item("mnuUpdateScripMaster")->isEnabled());

    // A failing step is skipped: the message still shows and the item comes back.
    f.calls.clear();
    f.messages.clear();
    f.downloadResult = true;
    // This hooks() belongs to MenuCommands and hands out the live set, so the replacement takes
    // effect at the next trigger without attaching again.
    f.commands.hooks().loadSymbolMaster = [] { throw std::runtime_error("store locked"); };
    // An empty hook has to be passed over in the same way as one that throws.
    f.commands.hooks().refillScripNavigator = nullptr;
    f.item("mnuUpdateScripMaster")->trigger();
    EXPECT_EQ(f.messages.size(), 1);
    EXPECT_TRUE(f.messages.first().startsWith("Scrip master update successfully..."));
    EXPECT_TRUE(f.item("mnuUpdateScripMaster")->isEnabled());

    // A download that throws counts as not updated.
    f.messages.clear();
    // The return type is spelled out because a lambda that only throws would be deduced as void
    // and would not fit a hook that returns bool.
    f.commands.hooks().downloadScripMaster = []() -> bool { throw std::runtime_error("offline"); };
    f.item("mnuUpdateScripMaster")->trigger();
    EXPECT_EQ(f.messages, QStringList({"Scrip master not updated...|Update scrip master...|error"}));
    EXPECT_TRUE(f.item("mnuUpdateScripMaster")->isEnabled());
}

TEST(MenuCommands, IndexWatchWritesTheKeyBeforeTheWindow) {
    CommandFixture f;
    QAction* item = f.item("mnuIndexWatch");
    item->trigger();
    EXPECT_TRUE(MainMenu::checkMark(item));
    item->trigger();
    EXPECT_FALSE(MainMenu::checkMark(item));
    // The logged values are those in the file at the time of each call: True was already there
    // when the window was shown, and False when it was unloaded.
    EXPECT_EQ(f.calls, QStringList({"show True", "unload False"}));
    EXPECT_EQ(f.othersVisible(), QStringLiteral("False"));

    // Without a window to show the key and the mark are still set.
    f.commands.hooks().showIndexWatch = nullptr;
    // The item is unmarked after the two triggers above, so this one switches it on again.
    item->trigger();
    EXPECT_TRUE(MainMenu::checkMark(item));
    EXPECT_EQ(f.othersVisible(), QStringLiteral("True"));
}

TEST(MenuCommands, StatusBarSwitch) {
    CommandFixture f;
    // A child widget counts as visible only while its window is shown, so the checks on the status
    // bar need this.
    f.main.show();
    QAction* item = f.item("mnuStatus_Bar");
    ASSERT_TRUE(f.main.statusBar()->isVisible());
    // The design starts the item checked, so the first choice switches the bar off and the second
    // brings it back.
    item->trigger();
    EXPECT_TRUE(f.main.statusBar()->isHidden());
    EXPECT_FALSE(MainMenu::checkMark(item));
    item->trigger();
    EXPECT_TRUE(f.main.statusBar()->isVisible());
    EXPECT_TRUE(MainMenu::checkMark(item));
}

TEST(MenuCommands, ChartEntryShowsThePaneOfItsWindow) {
    CommandFixture f;
    QWidget chart;
    QList<std::int64_t> asked;
    QList<QWidget*> shown;
    // Knows a single window, handle 4711, and notes each handle it is asked for, so the test can
    // tell a failed lookup from one that was never made.
    f.commands.hooks().windowForHandle = [&](std::int64_t handle) -> QWidget* {
        asked << handle;
        return handle == 4711 ? &chart : nullptr;
    };
    f.commands.hooks().showPane = [&](QWidget* w) { shown << w; };

    // The tag of the entry is the window handle as text; the command turns it into a number, looks
    // up the window and shows its pane.
    f.menu.AddChartEntry("4711", "NIFTY")->trigger();
    EXPECT_EQ(shown, QList<QWidget*>({&chart}));
    f.menu.AddChartEntry("4712", "gone")->trigger();  // its window closed meanwhile
    f.menu.AddChartEntry("abc", "odd")->trigger();    // no number: no window looked for
    f.menu.AddChartEntry("", "empty")->trigger();
    // Only the two numeric tags got as far as the lookup; "abc" and the empty tag were dropped
    // before it.
    EXPECT_EQ(asked, QList<std::int64_t>({4711, 4712}));
    // Still one pane: 4712 was looked up but gave null, and a null window must not be passed on to
    // showPane.
    EXPECT_EQ(shown.size(), 1);
}
