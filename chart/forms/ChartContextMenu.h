#pragma once

// The chart window's context menu `mnuGetMenu`, built from one table: every item is a QAction (a
// QMenu for a submenu) whose object name is the control name; members of a control array share
// the name and carry their member number in the property "index" (as the main menu does).
// Separators are separator actions carrying their control names. The menu's own caption is empty.
//
// The menu is only built here; what each command does is wired by its owner (FrmChart).

#include <QHash>
#include <QIcon>
#include <QMap>
#include <QString>
#include <functional>
#include <span>

class QAction;
class QMenu;
class QWidget;

namespace zentor {

class ChartContextMenu {
public:
    // Builds the tree into a new menu owned by `owner`; items with a shortcut are also added to
    // `owner`, so the keys work while the window has the focus.
    explicit ChartContextMenu(QWidget* owner);

    QMenu* mnuGetMenu() const { return root_; }
    // The item with this control name (for a submenu its menu action); `index` picks a member of
    // a control array. Null when there is no such item or member.
    QAction* action(const QString& name, int index = -1) const;
    // The submenu with this control name; null when the name is no submenu.
    QMenu* menu(const QString& name) const;
    // Every item of the tree, submenus included, in menu order.
    QList<QAction*> allActions() const;

    // Control-array members added and removed at run time (the template lists): a plain item with
    // that caption under the submenu `parent`, which replaces a member of the same index. Removing
    // a member that is not there does nothing.
    QAction* addMember(const QString& parent, const QString& name, int index, const QString& caption);
    void removeMember(const QString& name, int index);
    // The member indices of a control array, in order.
    QList<int> members(const QString& name) const;

    // The interval in minutes of a member of mnuBarInterval; 0 for a separator or another index.
    static int BarIntervalMinutes(int index);

    // The items that carry a picture, with the picture's key in the main window's image list.
    struct IconBinding {
        const char* item;
        int index;  // -1: not a control array
        const char* key;
    };
    static std::span<const IconBinding> IconBindings();

    // Gives every item whose caption is that of the binding's item the picture of its key, binding
    // by binding; a binding whose picture cannot be had (`picture` throws or is empty) is skipped
    // and the others still run.
    void AttachMenuIcons(const std::function<QIcon(const QString& key)>& picture);

private:
    void add(const QString& parent, const QString& name, int index, const QString& caption,
             const QString& keys, unsigned flags);

    QWidget* owner_;
    QMenu* root_;
    QHash<QString, QMap<int, QAction*>> items_;
    QHash<QString, QMenu*> menus_;
};

}  // namespace zentor
