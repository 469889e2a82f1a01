#pragma once

// Menu icons: the keyed picture list `ImageListMenu`, the icon-menu object that gives the menu
// items of a window their pictures by caption, and `MenuIconList`, the main window's icon table.

#include <QHash>
#include <QIcon>
#include <QList>
#include <QMenuBar>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QWidget;

namespace zentor {

class ClsErrorLogs;
class Clock;
class MainMenu;

// A list of 16 by 16 pictures, each with a text key; a picture's position (from 1) is its index.
// The pictures are drawn here: a coloured tile with the first letter of the key.
class ImageListMenu {
public:
    // The main window's list: the 110 standard keys in their order.
    ImageListMenu();
    // A list of these keys, in this order.
    explicit ImageListMenu(const QStringList& keys);

    static const QStringList& standardKeys();

    int Count() const { return static_cast<int>(pictures_.size()); }
    // The index (from 1) of the key, compared exactly. A key the list does not hold raises
    // BasicError 35601.
    int Index(const QString& key) const;
    // The picture at an index from 1. Outside 1..Count raises BasicError 35600.
    const QIcon& Picture(int index) const;
    const QString& Key(int index) const;

private:
    QStringList keys_;
    QHash<QString, int> indexOf_;
    std::vector<QIcon> pictures_;
};

// Gives the items of a window's menus their pictures by caption: once a caption has a picture,
// every item of the window's drop-down menus carrying that caption shows it, also items that get
// the caption later (the pictures are laid on again each time a menu opens). An item carrying its
// check mark shows the tick in the picture's place while it is checked. The items of the menu bar
// itself keep their text alone.
class IconMenu {
public:
    IconMenu() = default;
    ~IconMenu();
    IconMenu(const IconMenu&) = delete;
    IconMenu& operator=(const IconMenu&) = delete;

    // Attaches to the window's menu bar; attaching again (to the same or another window) replaces
    // the earlier attachment.
    void Attach(QWidget* window);
    // Whether the pictures are drawn at all (off until switched on).
    void SetShowIcons(bool on);
    bool ShowIcons() const { return showIcons_; }
    void SetImageList(const ImageListMenu* images);
    // The picture (index from 0 in the image list) of every item with this caption, "&" included.
    // An index outside the list raises BasicError 35600; without an image list, BasicError 91.
    void ItemIcon(const QString& caption, int index0);

    QWidget* window() const { return window_; }

private:
    void refresh(QMenu* menu);
    void refreshItem(QAction* item);
    void refreshAll();
    QList<QMenu*> menus() const;

    QPointer<QWidget> window_;
    QPointer<QMenuBar> bar_;
    const ImageListMenu* images_ = nullptr;
    bool showIcons_ = false;
    QHash<QString, int> captions_;
    std::vector<QMetaObject::Connection> connections_;
};

// The main window's menu icons: creates the icon-menu object on the first call (reused after),
// attaches it to the window, switches the pictures on, gives it the image list and sets the icon
// table. Every step is trapped: a failure writes one line to the error log and the next step runs.
void MenuIconList(std::unique_ptr<IconMenu>& cIconMenu, QWidget* mainWindow, const MainMenu& menu,
                  const ImageListMenu& imageList, ClsErrorLogs& errorLogs, const Clock& clock);

}  // namespace zentor
