/*
 * Builds a chart's context menu from rows of text and flags and keeps it findable by name. The
 * constructor feeds the rows in menu order to add(), which looks up the parent submenu, creates
 * the action and records it in items_ under its name and member index, and a submenu in menus_ as
 * well. Lookups and run-time changes then go through these two maps, while allActions() walks the
 * live menu tree. A submenu has to be added before its items, because a row whose parent is not
 * yet known is dropped.
 */
#include "chart/forms/ChartContextMenu.h"

#include "chart/forms/ChartStrategyMenu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QWidget>

namespace zentor {

namespace {

// Bits that can be combined: Submenu | Hidden | Greyed is 7, a submenu that is built in full but
// neither shown nor enabled.
enum Flags : unsigned { Plain = 0, Submenu = 1, Hidden = 2, Greyed = 4 };

struct Row {
    const char* parent;  // control name of the submenu; "" for mnuGetMenu itself
    const char* name;
    int index;  // -1: not a control array
    const char* caption;
    const char* keys;  // shortcut as QKeySequence text
    unsigned flags;
};

// mnuBarInterval members 1..23: caption, shortcut, minutes (0 for a separator).
struct IntervalItem {
    const char* caption;
    const char* keys;
    int minutes;
};
// Member n sits at position n - 1, so member 5 is "&5 Minute" and member 6 the first separator.
// The count of 23 is also written out in the constructor's loop and in BarIntervalMinutes(), so a
// row added or removed here must change both.
constexpr IntervalItem kIntervals[] = {
    {"&1 Minute", "", 1},
    {"&2 Minute", "", 2},
    {"&3 Minute", "", 3},
    {"&4 Minute", "", 4},
    {"&5 Minute", "Ctrl+I", 5},
    {"-", "", 0},
    {"&6 Minute", "", 6},
    {"&7  Minute", "", 7},
    {"&8 Minute", "", 8},
    {"&9 Minute", "", 9},
    {"1&0 Minute", "", 10},
    {"15 &Minute", "", 15},
    {"30 &Minute", "", 30},
    {"45 &Minute", "", 45},
    {"-", "", 0},
    {"1 Hour", "", 60},
    {"2 Hours", "", 120},
    {"3 Hours", "", 180},
    {"4 Hours", "", 240},
    {"-", "", 0},
    {"&Daily", "Ctrl+D", 1440},
    {"&Weekly", "Ctrl+W", 10080},
    {"&Monthly", "Ctrl+M", 43200},
};

}  // namespace

ChartContextMenu::ChartContextMenu(QWidget* owner) : owner_(owner), root_(new QMenu(owner)) {
    root_->setObjectName(QStringLiteral("mnuGetMenu"));
    // The root is registered before the first row; without it add() would find no parent for the
    // top-level items and drop them.
    menus_.insert(QStringLiteral("mnuGetMenu"), root_);

    const auto row = [this](const Row& r) {
        add(QString::fromLatin1(r.parent), QString::fromLatin1(r.name), r.index,
            QString::fromLatin1(r.caption), QString::fromLatin1(r.keys), r.flags);
    };
    const Row head[] = {
        {"", "mnuCloseChart", -1, "&Close Chart", "", Plain},
        {"", "mnuBar25", -1, "-", "", Plain},
        {"", "mnuBuyOrder", -1, "&Buy Order", "F1", Plain},
        {"", "mnuSellOrder", -1, "&Sell Order", "F2", Plain},
        {"", "mnuBar6", -1, "-", "", Plain},
        {"", "mnuNewChart", -1, "New Char&t", "", Plain},
        {"", "mnuAddFavorites", -1, "&Add To Favorites", "", Plain},
        {"", "mnuMarketDepth", -1, "&Market Depth", "", Plain},
        {"", "mnuBar7", -1, "-", "", Plain},
        {"", "mnuRefresh", -1, "&Refresh", "F5", Plain},
        {"", "mnuBar0", -1, "-", "", Plain},
        {"", "mnuFullScreen", -1, "&Full Screen", "Ctrl+F", Plain},
        {"", "mnuBar1", -1, "-", "", Plain},
        {"", "mnuStrategy", -1, "Buy && Sell Strategy", "", Submenu},
    };
    for (const Row& r : head) row(r);
    int position = 0;
    for (const StrategyMenuRow& s : StrategyMenuRows()) {
        // The check mark set next dereferences the new action at once, which relies on mnuStrategy
        // having been built by the head rows.
        row({"mnuStrategy", s.item, -1, s.caption, "", Plain});
        // The running strategy carries the check mark.
        action(QLatin1String(s.item))->setCheckable(true);
        // Counts strategies only, not separators, so the lines fall after the third and the ninth
        // strategy whatever has been inserted before.
        ++position;
        if (position == 3) row({"mnuStrategy", "menuline13", -1, "-", "", Plain});
        if (position == 9) row({"mnuStrategy", "menuline14", -1, "-", "", Plain});
    }
    row({"mnuStrategy", "mnuBarDefaultStrategy", -1, "-", "", Plain});
    row({"mnuStrategy", "mnuSetAsDefaultStrategy", -1, "Set as Default", "", Plain});

    row({"", "mnuChartTypes", -1, "Chart &Type", "", Submenu | Hidden});
    const char* types[] = {"&Volume", "&Line", "&Bar", "&Candle"};
    for (int i = 0; i < 4; ++i) row({"mnuChartTypes", "mnuChartType", i, types[i], "", Plain});
    row({"", "mnuPriceStyles", -1, "Price &Styles", "", Submenu | Hidden | Greyed});
    row({"mnuPriceStyles", "mnuPriceStyle", 0, "-", "", Plain});
    row({"", "mnuChartPeriod", -1, "Chart &Period", "", Submenu});
    // Members of this array count from 1, unlike those of mnuChartType, which start at 0.
    for (int i = 1; i <= 23; ++i) {
        const IntervalItem& it = kIntervals[i - 1];
        row({"mnuChartPeriod", "mnuBarInterval", i, it.caption, it.keys, Plain});
    }
    // Order matters here too: mnuTemplates precedes mnuRemoveTemplate, which in turn precedes its
    // own member mnuRemoveTemplates.
    const Row tail[] = {
        {"", "mnuChartsettings", -1, "Chart &Settings", "", Plain},
        {"", "mnuBar2", -1, "-", "", Plain},
        {"", "mnuAddIndicators", -1, "Add &Indicators", "", Plain},
        {"", "mnuBar9", -1, "-", "", Plain},
        {"", "mnuVolumPanel", -1, "&Volum Panel", "Ctrl+V", Plain},
        {"", "mnuGetbuySignals", -1, "&Get Signals", "", Plain},
        {"", "mnuClearSignals", -1, "&Clear Signals", "", Plain},
        {"", "mnuClearDrawings", -1, "&Clear Drawings", "", Plain},
        {"", "mnuClearIndicator", -1, "&Clear Indicator", "", Plain},
        {"", "mnuBar8", -1, "-", "", Plain},
        {"", "mnuDelete", -1, "&Delete", "Del", Plain},
        {"", "mnuBar10", -1, "-", "", Plain},
        {"", "mnuTemplates", -1, "&Templates", "", Submenu},
        {"mnuTemplates", "mnuSaveTemplate", -1, "&Save Template...", "", Plain},
        {"mnuTemplates", "mnuLoadTemplate", -1, "&Load Template...", "", Plain},
        {"mnuTemplates", "mnuRemoveTemplate", -1, "&Remove Template", "", Submenu},
        {"mnuRemoveTemplate", "mnuRemoveTemplates", 0, "-", "", Plain},
        {"mnuTemplates", "mnuTemplatesBar", -1, "-", "", Plain},
        {"mnuTemplates", "mnuTemplateList", 0, "-", "", Hidden},
        {"", "mnuImportExport", -1, "&Import / Exp", "", Submenu},
        {"mnuImportExport", "mnuImportExports", 0, "&Save Chart...", "", Plain},
        {"mnuImportExport", "mnuImportExports", 1, "&Load Chart...", "", Plain},
        {"mnuImportExport", "mnuImportExports", 2, "&Print...", "", Plain},
        {"mnuImportExport", "mnuImportExportsBar", -1, "-", "", Plain},
        {"mnuImportExport", "mnuExpTickData", -1, "&Export Data", "", Plain},
        {"", "menuline12", -1, "-", "", Plain},
        {"", "mnusendsms", -1, "&Send SMS", "", Hidden | Greyed},
    };
    for (const Row& r : tail) row(r);
}

void ChartContextMenu::add(const QString& parent, const QString& name, int index, const QString& caption,
                           const QString& keys, unsigned flags) {
    QMenu* into = menus_.value(parent.isEmpty() ? QStringLiteral("mnuGetMenu") : parent);
    if (!into) return;
    QAction* item = nullptr;
    if (flags & Submenu) {
        QMenu* sub = into->addMenu(caption);
        sub->setObjectName(name);
        menus_.insert(name, sub);
        // A submenu is represented by its menu action, so the name, index, visibility and enabled
        // state below are set in the same way for all three kinds of item.
        item = sub->menuAction();
    } else if (caption == QLatin1String("-")) {
        item = into->addSeparator();
    } else {
        item = into->addAction(caption);
    }
    item->setObjectName(name);
    // Only array members get the property; a single item is stored under index -1 and has no
    // "index" property.
    if (index >= 0) item->setProperty("index", index);
    if (flags & Hidden) item->setVisible(false);
    if (flags & Greyed) item->setEnabled(false);
    if (!keys.isEmpty()) {
        item->setShortcut(QKeySequence(keys));
        // The key acts only while the owner or a widget inside it has the focus, so several chart
        // windows can carry the same keys.
        item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        owner_->addAction(item);
    }
    // A second item with the same name and index would take over this slot while the first stayed
    // in the menu, which is why addMember() removes the old one beforehand.
    items_[name].insert(index, item);
}

QAction* ChartContextMenu::addMember(const QString& parent, const QString& name, int index,
                                     const QString& caption) {
    // The old member goes first, and the new one is appended at the end of the submenu rather than
    // put in the old place. If the parent is unknown nothing is added and the result is null,
    // though the old member is gone.
    removeMember(name, index);
    add(parent, name, index, caption, QString(), Plain);
    return action(name, index);
}

void ChartContextMenu::removeMember(const QString& name, int index) {
    const auto it = items_.find(name);
    if (it == items_.end()) return;
    // take() yields null for an index that is not there, and otherwise clears the slot at once, so
    // action() no longer finds the item even though its deletion comes later.
    QAction* item = it->take(index);
    if (!item) return;
    // The item's parent menu is not recorded, so the item is withdrawn from all of them; a menu
    // that does not hold it is left as it was.
    for (QMenu* m : std::as_const(menus_)) m->removeAction(item);
    owner_->removeAction(item);
    // Deletion waits for the event loop, so a member can be removed from within its own triggered
    // handler.
    item->deleteLater();
}

QList<int> ChartContextMenu::members(const QString& name) const {
    const auto it = items_.constFind(name);
    // The map is sorted by index, so the keys come out ascending. A name that is no array gives
    // the single key -1, and an array whose members were all removed gives an empty list.
    return it == items_.cend() ? QList<int>() : it->keys();
}

QAction* ChartContextMenu::action(const QString& name, int index) const {
    const auto it = items_.constFind(name);
    if (it == items_.cend()) return nullptr;
    return it->value(index, nullptr);
}

QMenu* ChartContextMenu::menu(const QString& name) const { return menus_.value(name, nullptr); }

QList<QAction*> ChartContextMenu::allActions() const {
    QList<QAction*> out;
    // Depth first: a submenu's own action comes just before its items. The walk reads the menus
    // themselves, so hidden items, separators and members added at run time are included.
    std::function<void(QMenu*)> walk = [&](QMenu* m) {
        for (QAction* a : m->actions()) {
            out << a;
            if (a->menu()) walk(a->menu());
        }
    };
    walk(root_);
    return out;
}

int ChartContextMenu::BarIntervalMinutes(int index) {
    // The bounds are checked before the shift to a zero-based position: index 21 reads
    // kIntervals[20] and gives 1440, while 0 and 24 give 0 without touching the table.
    if (index < 1 || index > 23) return 0;
    return kIntervals[index - 1].minutes;
}

std::span<const ChartContextMenu::IconBinding> ChartContextMenu::IconBindings() {
    // Static storage keeps the returned span valid after the call.
    static constexpr IconBinding kBindings[] = {
        {"mnuBuyOrder", -1, "UP_GREEN1"},
        {"mnuSellOrder", -1, "DOWN_RED1"},
        {"mnuCloseChart", -1, "EXIT_CHART"},
        {"mnuAddIndicators", -1, "INDICATOR3"},
        {"mnuNewChart", -1, "CHART_ADD"},
        {"mnuAddFavorites", -1, "FAVORITE"},
        {"mnuChartPeriod", -1, "PERIOD"},
        {"mnuRefresh", -1, "REFRESH"},
        {"mnuDelete", -1, "DELETE"},
        {"mnuFullScreen", -1, "RESIZE"},
        {"mnuTemplates", -1, "TEMPLET"},
        {"mnuChartsettings", -1, "CONFIGER"},
        {"mnuSaveTemplate", -1, "SAV_AS_PICHER"},
        {"mnuLoadTemplate", -1, "FILELOAD"},
        {"mnuRemoveTemplate", -1, "DELETE"},
        {"mnuImportExport", -1, "SAV_AS_PICHER"},
        {"mnuImportExports", 0, "SAV_AS_PICHER"},
        {"mnuImportExports", 1, "FILELOAD"},
        {"mnuImportExports", 2, "PRINT"},
    };
    return kBindings;
}

void ChartContextMenu::AttachMenuIcons(const std::function<QIcon(const QString& key)>& picture) {
    if (!picture) return;
    // The list is taken once, so an item added after this call has no picture until the method is
    // run again.
    const QList<QAction*> all = allActions();
    for (const IconBinding& b : IconBindings()) {
        const QAction* item = action(QString::fromLatin1(b.item), b.index);
        if (!item) continue;
        QIcon icon;
        try {
            icon = picture(QString::fromLatin1(b.key));
        } catch (...) {
            continue;
        }
        if (icon.isNull()) continue;
        // The picture goes with the caption: every item that carries it shows it.
        const QString caption = item->text();
        for (QAction* a : all) {
            if (a->text() == caption) a->setIcon(icon);
        }
    }
}

}  // namespace zentor
