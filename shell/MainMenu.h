#pragma once

// The main window's menu bar, built from one table of the design: every item is a QAction (a QMenu
// for a submenu) whose object name is the control name; members of a control array share the name
// and carry their member number in the property "index". Separators are separator actions with
// their control names. Commands reach their handlers through `setCommand`: one handler per control
// name, called with the member number (-1 for an item that is not in an array).

#include <QHash>
#include <QList>
#include <QMap>
#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QAction;
class QMainWindow;
class QMenu;
class QWidget;

namespace zentor {

class MainMenu : public QObject {
    Q_OBJECT
public:
    using Command = std::function<void(int index)>;
    // The open child windows the Window menu lists below its own items, in order.
    using ChildWindows = std::function<QList<QWidget*>()>;

    // Builds the design's menu tree into `bar` (normally the main window's menu bar).
    explicit MainMenu(QMenuBar* bar, QObject* parent = nullptr);

    QMenuBar* bar() const { return bar_; }
    // The item with this control name (for a submenu its menu action); `index` picks a member of
    // a control array. Null when there is no such item or member.
    QAction* action(const QString& name, int index = -1) const;
    // The submenu with this control name; null when the name is no submenu.
    QMenu* menu(const QString& name) const;
    // The members of a control array, by member number.
    QMap<int, QAction*> members(const QString& name) const;

    // The handler of the command of an item or control array; replaces an earlier one. A handler
    // that throws is stopped there: nothing escapes into the event loop.
    void setCommand(const QString& name, Command command);

    // A check mark as the design has it: an unchecked item shows no check box at all, and choosing
    // an item never moves its mark by itself; only the code does (setCheckMark).
    static void setCheckMark(QAction* item, bool checked);
    static bool checkMark(const QAction* item);

    // The items a user with all rights gets after login that the design hides (their enabled
    // state is left as it is).
    void ShowFullWorkspaceItems();

    // Window-menu chart entries (members of mnuChartList from 1 on): Tag = the chart window's
    // handle as decimal text, caption = the chart's caption.
    QAction* AddChartEntry(const QString& handleText, const QString& caption);
    // Mode 0 gives every entry with this Tag the caption, mode 1 removes it, other modes do
    // nothing; when no entry is left the separator mnuFileSep is hidden.
    void UpdateChartListMenu(const QString& handleText, const QString& caption, int mode);
    void RemoveAllChartEntries();
    bool HoldsChartEntry(const QString& handleText) const;
    static QString tagOf(const QAction* item);

    // The source of the Window menu's list of open child windows and what choosing one does.
    // Without a source the menu lists nothing below its own items.
    void setChildWindows(ChildWindows source, std::function<void(QWidget*)> activate);
    // The main window's open child windows: its shown docked windows, then its shown
    // multiple-document windows; and bringing one of them forward.
    static QList<QWidget*> openChildWindows(const QMainWindow* main);
    static void activateChildWindow(QWidget* child);

private:
    void addItem(const QString& parentName, const QString& name, int index, const QString& caption,
                 unsigned flags);
    void run(const QString& name, int index);
    void removeMember(const QString& name, int index);
    void refreshWindowList();
    static QWidget* paneOf(QWidget* widget);

    QPointer<QMenuBar> bar_;
    QHash<QString, QMap<int, QAction*>> items_;
    QHash<QString, QMenu*> menus_;
    QHash<QString, Command> commands_;
    ChildWindows childWindows_;
    std::function<void(QWidget*)> activateChild_;
    QList<QAction*> windowListEntries_;
    // The child window last brought forward from the list or last holding the keyboard focus.
    QPointer<QWidget> activeChild_;
};

}  // namespace zentor
