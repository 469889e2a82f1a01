/*
 * Turns the design table into live menu actions and keeps the two changing parts of the Window
 * menu, the chart entries and the list of open windows. The constructor feeds each row to
 * `addItem`, which files the action in `items_` by name and member number, and a submenu in
 * `menus_` as well. A click goes through `run`, which looks the name up in `commands_` at that
 * moment, so handlers can be set or replaced after the menu is built. Chart entries live in
 * `items_` beside the design's own member 0, while the window list is thrown away and rebuilt
 * whenever the Window menu is about to open.
 */
#include "shell/MainMenu.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <array>

namespace zentor {

namespace {

// Bits that a row combines with |, each tested on its own in `addItem`. The Research menu, for
// example, has Sub | Hidden | Greyed = 8 + 1 + 2 = 11: a submenu that starts both invisible and
// disabled.
enum Flag : unsigned {
    Hidden = 1,   // not visible at design
    Greyed = 2,   // not enabled at design
    Checked = 4,  // check mark set at design
    Sub = 8,      // a submenu: the rows naming it as parent follow
};

// One item of the design. Row order matters twice: it is the order on screen, and a submenu's row
// must stand before the rows naming it as parent, because `addItem` finds the parent among the
// submenus already built. A parent name not found there puts the item on the menu bar itself.
struct Row {
    const char* parent;  // "" for the menu bar itself
    const char* name;
    int index;            // member of a control array, -1 otherwise
    const char* caption;  // "-" is a separator line
    unsigned flags;
};

// The design of the menu bar, top to bottom.
constexpr std::array kDesign{
    // File
    Row{"", "mnuFile", -1, "&File", Sub},
    Row{"mnuFile", "mnuLogin", -1, "&Login", 0},
    Row{"mnuFile", "mnuChangePassword", -1, "&Change Password", 0},
    Row{"mnuFile", "mnuForgotPassword", -1, "&Forgot Password", Hidden},
    Row{"mnuFile", "mnuFileBar0", -1, "-", 0},
    Row{"mnuFile", "mnuWorkspaceLayout", -1, "&Workspace Layout", Sub},
    Row{"mnuWorkspaceLayout", "mnuSetAsDefaultWorkspace", -1, "&Set as defult workspace...", Hidden},
    Row{"mnuWorkspaceLayout", "mnuSaveWorkspace", -1, "&Save Workspace...", 0},
    Row{"mnuWorkspaceLayout", "mnuManageWorkspace", -1, "&Manage Workspace...", 0},
    Row{"mnuWorkspaceLayout", "mnuFileBar25", -1, "-", 0},
    Row{"mnuWorkspaceLayout", "mnuWorkspaceDefault", -1, "Default Workspace", 0},
    Row{"mnuWorkspaceLayout", "mnuWorkspaceList", 0, "-", Hidden},
    Row{"mnuFile", "mnuFileBar20", -1, "-", 0},
    Row{"mnuFile", "mnuRTDataBackFill", -1, "&Data Backfill", Hidden},
    Row{"mnuFile", "mnuUpdateScripMaster", -1, "&Scrip Master Update", 0},
    Row{"mnuFile", "mnuFileBar21", -1, "-", 0},
    Row{"mnuFile", "mnuChangeServer", -1, "&Change Broadcast Server", Hidden},
    Row{"mnuFile", "mnuFileBar1", -1, "-", Hidden},
    Row{"mnuFile", "mnuPrint", -1, "&Print", Hidden},
    Row{"mnuFile", "mnuFileBar3", -1, "-", Hidden},
    Row{"mnuFile", "mnuExit", -1, "E&xit", 0},
    // View
    Row{"", "mnuView", -1, "&View", Sub},
    Row{"mnuView", "mnuMessageLogs", -1, "&Message", 0},
    Row{"mnuView", "mnuChart", -1, "&Chart", 0},
    Row{"mnuView", "mnuChartPro", -1, "&Chart Pro", 0},
    Row{"mnuView", "mnumultiplechart", -1, "&Multiple Chart", Hidden},
    Row{"mnuView", "mnuWeightageChart", -1, "&Weightage Chart", Hidden},
    Row{"mnuView", "mnuMarketWatch", -1, "&Market Watch", 0},
    Row{"mnuView", "mnuMarketSummery", -1, "&Market Summery", Hidden | Greyed},
    Row{"mnuView", "mnuMarketScan", -1, "&Market Scaning", Hidden},
    Row{"mnuView", "mnuMarketStrategy", -1, "&Market Strategy", Hidden},
    Row{"mnuView", "mnuTAVOPortfolioManager", -1, "&TAVO - Portfolio Manager", 0},
    Row{"mnuView", "mnuTradeManager", -1, "&Trade Manager", 0},
    Row{"mnuView", "mnuEventTracker", -1, "&Event Tracker", Hidden},
    Row{"mnuView", "mnuActionWatch", -1, "&Action Watch", 0},
    Row{"mnuView", "mnuStockPanel", -1, "&Stock Panel", 0},
    Row{"mnuView", "mnuBrowser", -1, "&Browser", 0},
    Row{"mnuView", "mnuIndexWatch", -1, "&Index Watch", 0},
    Row{"mnuView", "mnuFileBar4", -1, "-", 0},
    Row{"mnuView", "mnuStockFilters", -1, "&Stock Filters", Hidden | Greyed},
    Row{"mnuView", "mnuPortfolio", -1, "&Portfolio", Hidden | Greyed},
    Row{"mnuView", "mnuGroupManager", -1, "&Group Manager", 0},
    Row{"mnuView", "mnuSpanMargin", -1, "&Span analysis", 0},
    Row{"mnuView", "mnuFileBar5", -1, "-", 0},
    Row{"mnuView", "mnuToolbar", -1, "&Toolbar", Sub},
    Row{"mnuToolbar", "mnuToolbarStandard", -1, "&Standard", 0},
    Row{"mnuToolbar", "mnuToolbarStudies", -1, "&Studies", 0},
    Row{"mnuToolbar", "mnuToolbarColors", -1, "&Colors", Hidden | Greyed},
    Row{"mnuToolbar", "mnuToolbarChart", -1, "&Chart", 0},
    Row{"mnuToolbar", "mnuToolbarPeriod", -1, "Chart &Period", 0},
    Row{"mnuToolbar", "mnuToolbarRoboticTrade", -1, "&Robotic Trade", 0},
    Row{"mnuView", "mnuFileBar6", -1, "-", 0},
    Row{"mnuView", "mnuStatus_Bar", -1, "&Status Bar", Checked},
    // Insert
    Row{"", "mnuInsert", -1, "&Insert", Sub},
    Row{"mnuInsert", "mnuStudies", 0, "&Indicators", 0},
    Row{"mnuInsert", "mnuStudies", 1, "-", 0},
    Row{"mnuInsert", "mnuStudies", 2, "&Pen", 0},
    Row{"mnuInsert", "mnuStudies", 3, "&Vertical line", 0},
    Row{"mnuInsert", "mnuStudies", 4, "&Horizontal line", 0},
    Row{"mnuInsert", "mnuStudies", 5, "&Text", 0},
    Row{"mnuInsert", "mnuStudies", 6, "-", 0},
    Row{"mnuInsert", "mnuStudies", 7, "&Ellipse", 0},
    Row{"mnuInsert", "mnuStudies", 8, "&Rectangle", 0},
    Row{"mnuInsert", "mnuStudies", 9, "&Solid Rectangle", 0},
    Row{"mnuInsert", "mnuStudies", 10, "&Triangle", 0},
    Row{"mnuInsert", "mnuStudies", 11, "-", 0},
    Row{"mnuInsert", "mnuStudies", 12, "&Gann Fan", 0},
    Row{"mnuInsert", "mnuStudies", 13, "&Speed Lines", 0},
    Row{"mnuInsert", "mnuStudies", 14, "-", 0},
    Row{"mnuInsert", "mnuStudies", 15, "Fibonacci &Arcs", 0},
    Row{"mnuInsert", "mnuStudies", 16, "Fibonacci &Fan", 0},
    Row{"mnuInsert", "mnuStudies", 17, "Fibonacci &Retracements", 0},
    Row{"mnuInsert", "mnuStudies", 18, "Fibonacci &Time Zones", 0},
    Row{"mnuInsert", "mnuStudies", 19, "-", 0},
    Row{"mnuInsert", "mnuStudies", 20, "&Tirone Levels", 0},
    Row{"mnuInsert", "mnuStudies", 21, "&Pivot Strategy", 0},
    Row{"mnuInsert", "mnuStudies", 22, "&Raff Regression Channel", 0},
    Row{"mnuInsert", "mnuStudies", 23, "&Standard Error channel", 0},
    // Research
    Row{"", "mnuResearch", -1, "&Research", Sub | Hidden | Greyed},
    Row{"mnuResearch", "mnuResults", -1, "&Results", 0},
    Row{"mnuResearch", "mnuAnnouncements", -1, "&Announcements", 0},
    Row{"mnuResearch", "mnuBoardMeetings", -1, "&Board Meetings", 0},
    Row{"mnuResearch", "mnuFileBar15", -1, "-", 0},
    Row{"mnuResearch", "mnuCompActions", -1, "&Actions", 0},
    Row{"mnuResearch", "mnuCompAnnouncement", -1, "&Announcement", 0},
    Row{"mnuResearch", "mnuCompAddress", -1, "&Address && Information", 0},
    Row{"mnuResearch", "mnuCompBordMetting", -1, "&Board Meetings Information", 0},
    Row{"mnuResearch", "mnuCompResults", -1, "&Result", 0},
    Row{"mnuResearch", "mnuCompResultsComparison", -1, "&Results Comparison", 0},
    Row{"mnuResearch", "mnuCompShareholdingPattern", -1, "&Shareholding Pattern", 0},
    // Settings
    Row{"", "mnuOptions", -1, "&Settings", Sub},
    Row{"mnuOptions", "mnuSettings", 0, "&Charts", 0},
    Row{"mnuOptions", "mnuSettings", 1, "&Zentor", 0},
    // Add-Ins
    Row{"", "mnuAddIns", -1, "Add-Ins", Sub},
    Row{"mnuAddIns", "mnuReport", -1, "&Report", Sub},
    Row{"mnuReport", "mnuScanReport", -1, "&Scan Report", 0},
    Row{"mnuAddIns", "mnuTradingStrategy", -1, "&Trading strategy", Sub},
    Row{"mnuTradingStrategy", "mnuRobotStrategy", -1, "&Robot Strategy v.2.0", 0},
    Row{"mnuTradingStrategy", "mnuSwingStrategy", -1, "&Swing Strategy v1.0", 0},
    Row{"mnuTradingStrategy", "mnuTimeBreakoutStrategy", -1, "&Time Breakout Strategy", 0},
    Row{"mnuTradingStrategy", "mnuOpenFireStrategy", -1, "&OpenFire Strategy", 0},
    Row{"mnuAddIns", "mnuBacktesting", -1, "&Backtesting", 0},
    // Window
    Row{"", "mnuWindow", -1, "&Window", Sub},
    Row{"mnuWindow", "mnuVertical", -1, "Tile &Vertically", Greyed},
    Row{"mnuWindow", "mnuHorizontal", -1, "Tile &Horizontally", Greyed},
    Row{"mnuWindow", "mnuCascad", -1, "&Cascade", Greyed},
    Row{"mnuWindow", "mnuFileSep", -1, "-", 0},
    Row{"mnuWindow", "mnuCloseAllCharts", -1, "Close &All Charts", 0},
    Row{"mnuWindow", "mnuFileSep1", -1, "-", 0},
    Row{"mnuWindow", "mnuChartList", 0, "mnuChartList", Hidden},
    // Help
    Row{"", "mnuHelp", -1, "&Help", Sub},
    Row{"mnuHelp", "mnuhelpMe", -1, "&Help", Sub},
    Row{"mnuhelpMe", "mnuHelpChm", -1, "&Help Contents...", Greyed},
    Row{"mnuhelpMe", "mnuHelpPDF", -1, "Help &PDF...", Greyed},
    Row{"mnuhelpMe", "mnuHelpVideo", -1, "Help &Video...", Greyed},
    Row{"mnuHelp", "mnuOnlineSupports", -1, "Online &Support", Sub},
    Row{"mnuOnlineSupports", "mnuSupTeamviewer", -1, "&Team Viewer", 0},
    Row{"mnuOnlineSupports", "mnuSupUltraViewer", -1, "&Ultra Viewer", 0},
    Row{"mnuOnlineSupports", "mnuSupAnydisk", -1, "Any &Desk", 0},
    Row{"mnuOnlineSupports", "mnuSupShowMyPc", -1, "Show My PC", 0},
    Row{"mnuHelp", "mnuFileBar16", -1, "-", 0},
    Row{"mnuHelp", "mnuCheckForUpdates", -1, "Check for &Updates...", 0},
    Row{"mnuHelp", "mnuFileBar17", -1, "-", 0},
    Row{"mnuHelp", "mnuSysinfo", -1, "&System Information", 0},
    Row{"mnuHelp", "mnuFileBar19", -1, "-", 0},
    Row{"mnuHelp", "Mnuabout", -1, "&About", 0},
    // Developer
    Row{"", "mnuDeveloper", -1, "&Developer", Sub},
    Row{"mnuDeveloper", "mnuDevAppentTick", -1, "&Appent Tick", 0},
    Row{"mnuDeveloper", "mnuDevStockDataPoints", -1, "Stock &Data Points", Sub},
    Row{"mnuDevStockDataPoints", "mnuDevGetDataPoint", -1, "&Get Data Point", 0},
    Row{"mnuDevStockDataPoints", "mnuFileBar22", -1, "-", 0},
    Row{"mnuDevStockDataPoints", "mnuDevDrawBand", 0, "&Array Data to File", 0},
    Row{"mnuDevStockDataPoints", "mnuDevDrawBand", 1, "1M wave lines", 0},
    Row{"mnuDevStockDataPoints", "mnuDevDrawBand", 2, "5M wave lines", 0},
    Row{"mnuDevStockDataPoints", "mnuDevDrawBand", 3, "15M wave lines", 0},
    Row{"mnuDevStockDataPoints", "mnuDevDrawBand", 4, "5M wave compare", 0},
    Row{"mnuDevStockDataPoints", "mnuDevDrawBand", 5, "15M wave compare", 0},
    Row{"mnuDevStockDataPoints", "mnuDevDrawBand", 6, "Analysis&1", 0},
};

// What a user with all rights gets to see after login, in the order the login shows them.
constexpr std::array kFullWorkspaceItems{
    "mnuDeveloper",       "mnuResearch",       "mnuAddIns",         "mnuReport",
    "mnuTradingStrategy", "mnuBacktesting",    "mnuChart",          "mnuChartPro",
    "mnuRTDataBackFill",  "mnumultiplechart",  "mnuWeightageChart", "mnuMarketSummery",
    "mnuMarketScan",      "mnuMarketStrategy", "mnuEventTracker",   "mnuToolbarColors",
};

// Serves as the key in `items_`, the key of the command in `commands_` and the object name of each
// entry, so the chart entries share one handler and are told apart by member number.
const QString kChartList = QStringLiteral("mnuChartList");
const QString kTag = QStringLiteral("Tag");

}  // namespace

// Builds the whole tree first, since the Window menu must exist before its aboutToShow signal can
// be connected. Commands are not needed yet: an item without a handler simply does nothing when
// chosen.
MainMenu::MainMenu(QMenuBar* bar, QObject* parent) : QObject(parent), bar_(bar) {
    for (const Row& row : kDesign) {
        addItem(QString::fromLatin1(row.parent), QString::fromLatin1(row.name), row.index,
                QString::fromLatin1(row.caption), row.flags);
    }
    if (QMenu* window = menu(QStringLiteral("mnuWindow")))
        connect(window, &QMenu::aboutToShow, this, &MainMenu::refreshWindowList);
    // Panes whose contents take no keyboard focus are active all the same once brought forward,
    // so the list remembers the active window instead of asking for the focus when it opens.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Focus moving to nothing, or to a widget outside the panes such as an open menu, leaves
        // the remembered window as it was.
        if (QWidget* pane = paneOf(now)) activeChild_ = pane;
    });
}

// The outermost docked or multiple-document window holding `widget`. Only the widget's own
// parents are read, so this is safe while the main window is being torn down.
QWidget* MainMenu::paneOf(QWidget* widget) {
    QWidget* pane = nullptr;
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        // The walk goes on to the top after a match, so a later, outer match replaces an inner
        // one: for a multiple-document window inside a docked window the result is the docked
        // window. Null when no such window is found, or when `widget` is null.
        if (qobject_cast<QDockWidget*>(w) || qobject_cast<QMdiSubWindow*>(w)) pane = w;
    }
    return pane;
}

// Creates one item from its row, applies the design flags and files it under its name and number.
// Items outside an array are filed under -1, the number their handler is later called with.
void MainMenu::addItem(const QString& parentName, const QString& name, int index, const QString& caption,
                       unsigned flags) {
    QAction* item = nullptr;
    QMenu* parentMenu = parentName.isEmpty() ? nullptr : menus_.value(parentName);
    if (flags & Sub) {
        QMenu* sub = parentMenu ? parentMenu->addMenu(caption) : bar_->addMenu(caption);
        sub->setObjectName(name);
        menus_.insert(name, sub);
        // The menu action stands for the submenu in its parent, so hiding or disabling it below
        // takes the whole submenu with it.
        item = sub->menuAction();
    } else {
        // The owning menu or bar is also the action's parent object; `removeMember` relies on that
        // to find where to remove an item from.
        QWidget* owner = parentMenu ? static_cast<QWidget*>(parentMenu) : bar_.data();
        item = new QAction(owner);
        if (caption == QLatin1String("-"))
            item->setSeparator(true);
        else
            item->setText(caption);
        owner->addAction(item);
        // The signal arrives after the flip, so `checked` is the new state and its opposite
        // restores the old one. Clicking the ticked status bar item gives false here, the mark is
        // set back to true, and the handler then sees the mark as it was before the click.
        connect(item, &QAction::triggered, this, [this, item, name, index](bool checked) {
            // Qt flips a checkable item's mark on a click; the design leaves that to the code.
            if (item->isCheckable()) item->setChecked(!checked);
            run(name, index);
        });
    }
    item->setObjectName(name);
    // Set for array members only; an item outside an array has no such property, although its key
    // in `items_` is -1.
    if (index >= 0) item->setProperty("index", index);
    if (flags & Hidden) item->setVisible(false);
    if (flags & Greyed) item->setEnabled(false);
    if (flags & Checked) setCheckMark(item, true);
    // Rows with the same name share one inner map: mnuStudies ends up with keys 0 to 23 under a
    // single name. A repeated name and number would replace the earlier action in the map but
    // leave it in the menu.
    items_[name].insert(index, item);
}

// The number has to match how the item was filed. Asking for mnuSettings without one looks for -1
// and yields null, because that array holds only 0 and 1.
QAction* MainMenu::action(const QString& name, int index) const {
    const auto it = items_.constFind(name);
    if (it == items_.constEnd()) return nullptr;
    return it->value(index, nullptr);
}

QMenu* MainMenu::menu(const QString& name) const { return menus_.value(name, nullptr); }

// Returns the map by value, so callers can walk the result while entries are added to or removed
// from `items_`. An unknown name gives an empty map.
QMap<int, QAction*> MainMenu::members(const QString& name) const { return items_.value(name); }

void MainMenu::setCommand(const QString& name, Command command) {
    commands_.insert(name, std::move(command));
}

// Common end of design items and chart entries. A name without a handler, or with an empty one, is
// ignored without a message.
void MainMenu::run(const QString& name, int index) {
    const auto it = commands_.constFind(name);
    if (it == commands_.constEnd() || !*it) return;
    const Command command = *it;  // a handler may replace itself while it runs
    try {
        command(index);
    } catch (...) {
        // Commands trap their own errors; whatever still escapes ends the command here.
    }
}

// Makes an unticked item non-checkable rather than just unchecked, so that no empty check box is
// drawn. Null is ignored, which lets callers pass the result of a failed lookup.
void MainMenu::setCheckMark(QAction* item, bool checked) {
    if (!item) return;
    if (checked) {
        item->setCheckable(true);
        item->setChecked(true);
    } else {
        // The mark is cleared before the item stops being checkable, so no old tick is left to
        // come back when it is made checkable again.
        item->setChecked(false);
        item->setCheckable(false);
    }
}

bool MainMenu::checkMark(const QAction* item) { return item && item->isCheckable() && item->isChecked(); }

void MainMenu::ShowFullWorkspaceItems() {
    for (const char* name : kFullWorkspaceItems) {
        // Only visibility changes: mnuResearch, mnuMarketSummery and mnuToolbarColors, greyed in
        // the design, appear but cannot be chosen until something else enables them. Names in the
        // list that are already visible are unaffected.
        if (QAction* item = action(QString::fromLatin1(name))) item->setVisible(true);
    }
}

// Adds a numbered entry without looking for an existing one with the same handle, so a caller that
// wants one entry per chart has to ask `HoldsChartEntry` first. Returns null only when there is no
// Window menu.
QAction* MainMenu::AddChartEntry(const QString& handleText, const QString& caption) {
    QMenu* window = menu(QStringLiteral("mnuWindow"));
    if (!window) return nullptr;
    QMap<int, QAction*>& list = items_[kChartList];
    // One past the highest number in use, gaps not being filled: with members 0, 1 and 3 the new
    // entry is 4. With only the design's member 0 left it is 1 again.
    const int index = list.isEmpty() ? 1 : list.lastKey() + 1;
    auto* entry = new QAction(caption, window);
    entry->setObjectName(kChartList);
    entry->setProperty("index", index);
    entry->setProperty("Tag", handleText);
    // Entries follow the last one, ahead of the list of open child windows.
    QAction* after = list.isEmpty() ? nullptr : list.last();
    const QList<QAction*> all = window->actions();
    const qsizetype at = after ? all.indexOf(after) : -1;
    // The action now following the last entry, normally the separator of the open window list.
    // When nothing follows it stays null, and insertAction then appends at the end. The hidden
    // member 0 is still among the menu's actions, so it marks the place for the first chart.
    QAction* before = at >= 0 && at + 1 < all.size() ? all.at(at + 1) : nullptr;
    window->insertAction(before, entry);
    list.insert(index, entry);
    // The number is fixed when the entry is made, and removing other entries does not renumber it,
    // so the handler can use it to look the entry up and read its Tag.
    connect(entry, &QAction::triggered, this, [this, index] { run(kChartList, index); });
    if (QAction* sep = action(QStringLiteral("mnuFileSep"))) sep->setVisible(true);
    return entry;
}

// A null item and an item without a Tag both give empty text, so the result alone does not tell
// them apart.
QString MainMenu::tagOf(const QAction* item) { return item ? item->property("Tag").toString() : QString(); }

void MainMenu::removeMember(const QString& name, int index) {
    // Member 0 belongs to the design and stays.
    if (index <= 0) return;
    // Taken out of the map first, so lookups stop finding the item at once; an unknown number
    // gives null and ends here.
    QAction* item = items_[name].take(index);
    if (!item) return;
    if (QWidget* owner = qobject_cast<QWidget*>(item->parent())) owner->removeAction(item);
    // Removal may be asked for from within the item's own triggered signal, for instance by a
    // command that closes its chart, so destruction waits for the event loop.
    item->deleteLater();
}

void MainMenu::UpdateChartListMenu(const QString& handleText, const QString& caption, int mode) {
    // A copy, because `removeMember` changes the map in `items_` during the loop; the iterators
    // here stay valid.
    const QMap<int, QAction*> list = members(kChartList);
    for (auto it = list.cbegin(); it != list.cend(); ++it) {
        if (tagOf(it.value()) != handleText) continue;
        if (mode == 0)
            it.value()->setText(caption);
        else if (mode == 1)
            removeMember(kChartList, it.key());
    }
    const QMap<int, QAction*> left = members(kChartList);
    // Keys are sorted, so a last key of 0 means only the design's member is left. With entries 1
    // and 2, removing 2 leaves 1 and the separator stays; removing 1 leaves 0 and it is hidden.
    // The check runs in every mode.
    if (left.isEmpty() || left.lastKey() == 0) {
        if (QAction* sep = action(QStringLiteral("mnuFileSep"))) sep->setVisible(false);
    }
}

void MainMenu::RemoveAllChartEntries() {
    // The numbers are collected before the first removal. Member 0 is among them, but
    // `removeMember` leaves it alone.
    const QList<int> indexes = members(kChartList).keys();
    for (int index : indexes) removeMember(kChartList, index);
    if (QAction* sep = action(QStringLiteral("mnuFileSep"))) sep->setVisible(false);
}

bool MainMenu::HoldsChartEntry(const QString& handleText) const {
    const QMap<int, QAction*> list = members(kChartList);
    for (auto it = list.cbegin(); it != list.cend(); ++it) {
        // The design's member 0 has no Tag and reads as empty text; the key test keeps an empty
        // handle from matching it.
        if (it.key() > 0 && tagOf(it.value()) == handleText) return true;
    }
    return false;
}

// Only stores the two functions: the source is asked anew each time the Window menu opens.
// `activate` may be empty, in which case choosing a window just marks it as the active one.
void MainMenu::setChildWindows(ChildWindows source, std::function<void(QWidget*)> activate) {
    childWindows_ = std::move(source);
    activateChild_ = std::move(activate);
}

void MainMenu::refreshWindowList() {
    QMenu* window = menu(QStringLiteral("mnuWindow"));
    if (!window) return;
    // The previous list is cleared before the early returns below, so entries of closed windows do
    // not linger when there is no source or no window is open.
    for (QAction* entry : std::as_const(windowListEntries_)) {
        window->removeAction(entry);
        entry->deleteLater();
    }
    windowListEntries_.clear();
    if (!childWindows_) return;
    const QList<QWidget*> children = childWindows_();
    if (children.isEmpty()) return;
    // Until a window is brought forward, the one holding the focus is the active one.
    if (!activeChild_ || !children.contains(activeChild_.data()))
        activeChild_ = paneOf(QApplication::focusWidget());
    QAction* sep = window->addSeparator();
    // The separator is kept with the entries so that the next refresh removes it too; otherwise
    // one more would pile up at every opening.
    windowListEntries_.append(sep);
    int number = 0;
    for (QWidget* child : children) {
        // Numbers start at 1 and follow the order of the source. The title is filled in by the
        // last arg() call, so a percent sign followed by a digit in a caption is left as it is.
        ++number;
        // "&1 Caption" as the platform's window lists number them; the active window is ticked.
        auto* entry = new QAction(QStringLiteral("&%1 %2").arg(number).arg(child->windowTitle()), window);
        entry->setObjectName(QStringLiteral("WindowListEntry"));
        if (child == activeChild_) setCheckMark(entry, true);
        // The window may be destroyed between the opening of the menu and the click; the guarded
        // pointer is then null and the choice does nothing.
        QPointer<QWidget> target(child);
        connect(entry, &QAction::triggered, this, [this, target] {
            if (!target) return;
            // Recorded here rather than left to the focus handler, since a pane that takes no
            // keyboard focus would never be reported by it.
            activeChild_ = target;
            if (activateChild_) activateChild_(target);
        });
        window->addAction(entry);
        windowListEntries_.append(entry);
    }
}

// Lists docked windows first, then multiple-document windows, and only the docked ones when the
// central widget is no QMdiArea. Docked windows nested deeper than direct children of `main` are
// left out. A null `main` gives an empty list.
QList<QWidget*> MainMenu::openChildWindows(const QMainWindow* main) {
    QList<QWidget*> open;
    if (!main) return open;
    for (QDockWidget* dock : main->findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // isHidden() reads the window's own state, so a pane still counts as open while the main
        // window itself is not visible.
        if (!dock->isHidden()) open.append(dock);
    }
    if (auto* area = qobject_cast<QMdiArea*>(main->centralWidget())) {
        for (QMdiSubWindow* sub : area->subWindowList()) {
            if (!sub->isHidden()) open.append(sub);
        }
    }
    return open;
}

void MainMenu::activateChildWindow(QWidget* child) {
    if (!child) return;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(child)) {
        // A multiple-document window has to be made active through its area; one that belongs to
        // no area skips this and is only shown, raised and focused like a docked window.
        if (QMdiArea* area = sub->mdiArea()) area->setActiveSubWindow(sub);
    }
    // Shown first, because a window hidden since the list was built could be neither seen in front
    // nor given the focus.
    child->show();
    child->raise();
    child->setFocus();
}

}  // namespace zentor
