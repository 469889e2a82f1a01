#pragma once

// One icon in the desktop's notification area with a pop-up menu that its owner fills at run time.
// The tray window is never shown; it adds the icon when it loads (with the owner's first
// AddMenuItem) and removes it when it unloads or is destroyed, and it turns the desktop's mouse
// notifications over the icon into the SysTray* signals. Where the desktop has no notification area
// (the offscreen platform, some window managers) everything works the same without a visible icon.

#include <QIcon>
#include <QSystemTrayIcon>
#include <QWidget>
#include <cstdint>
#include <map>
#include <vector>

class QAction;
class QMenu;

namespace zentor {

namespace systray {

// The mouse messages that the desktop reports for the icon, by their numbers.
constexpr int kMouseMove = 512;
constexpr int kLeftButtonDown = 513;
constexpr int kLeftButtonUp = 514;
constexpr int kLeftDoubleClick = 515;
constexpr int kRightButtonDown = 516;
constexpr int kRightButtonUp = 517;
constexpr int kRightDoubleClick = 518;
constexpr int kMiddleButtonDown = 519;
constexpr int kMiddleButtonUp = 520;

// Buttons as the events pass them.
constexpr int kLeftButton = 1;
constexpr int kRightButton = 2;

struct Notification {
    enum class Event { None, MouseDown, MouseUp, MouseMove, DoubleClick };
    Event event = Event::None;
    int button = 0;  // 1 left, 2 right; 0 for a move and for none

    bool operator==(const Notification&) const = default;
};

// The event of a mouse message number (512 to 518); any other number raises none.
Notification Decode(int message);

// Qt reports whole gestures; these are the mouse messages they stand for, in order. A click
// (Trigger) is a left press and release, the context request a right press.
std::vector<int> MessagesFor(QSystemTrayIcon::ActivationReason reason);

// The tip field holds 64 characters including the closing NUL.
constexpr int kTipField = 64;

// What the tray sent to the desktop: adding the icon (flags 7: message, icon and tip), changing
// it (flags 4 for the tip, 2 for the icon) or deleting it.
struct ShellCall {
    enum class Message { Add, Modify, Delete };
    Message message;
    int flags;

    bool operator==(const ShellCall&) const = default;
};

}  // namespace systray

class frmSysTray : public QWidget {
    Q_OBJECT
public:
    explicit frmSysTray(QWidget* parent = nullptr);
    ~frmSysTray() override;

    // The tip up to its first NUL.
    QString ToolTip() const;
    // Keeps at most 63 characters (the field's last place is the NUL) and updates the icon's tip.
    void setToolTip(const QString& text);

    // The icon shown now, as a handle of RegisterIcon; the tray window's own icon until the owner
    // sets one.
    std::int32_t IconHandle() const { return iconHandle_; }
    // Shows the icon of that handle; the handle already shown sends nothing. A handle that
    // RegisterIcon never gave shows no picture.
    void setIconHandle(std::int32_t handle);
    // The handle of a picture (the same picture always gets the same handle).
    std::int32_t RegisterIcon(const QIcon& icon);

    // Appends an item and returns its index: member 0 on the first call, then 1, 2, ... The key
    // goes into the item's Tag; the caption "-" makes a separator. With `isDefault` the item
    // becomes the default item. The first call loads the tray window, which adds the icon.
    std::int32_t AddMenuItem(const QString& caption, const QString& key, bool isDefault);
    // Enables or greys an item; indices outside the items do nothing.
    void EnableMenuItem(std::int32_t index, bool state);
    // Outside the items: nothing. Item 0 (which always exists) loses its caption. Any other: the
    // captions and Tags of the later items move one place down and the last member goes. Always 0.
    std::int32_t RemoveMenuItem(std::int16_t index);

    // The index of the item drawn bold in the menu; negative for none. An index outside the items
    // stores 0.
    std::int32_t DefaultMenuIndex() const { return defaultIndex_; }
    void setDefaultMenuIndex(std::int32_t index);

    // Pops the menu up at the mouse pointer (it does not wait for the choice), the default item
    // drawn bold.
    void ShowMenu();

    // A mouse message over the icon (the desktop's callback): raises the event of its number.
    void Notify(int message);

    // Unloading removes the icon; a later AddMenuItem loads the window again.
    void Unload();
    bool isLoaded() const { return loaded_; }

    // For the owner's checks and the tests: the items and what went to the desktop.
    int MenuItemCount() const { return static_cast<int>(items_.size()); }
    QString MenuItemCaption(int index) const;
    QString MenuItemKey(int index) const;
    bool MenuItemEnabled(int index) const;
    QMenu* popupMenu() const { return popup_; }
    QAction* menuAction(int index) const;
    const std::vector<systray::ShellCall>& shellCalls() const { return shellCalls_; }
    QSystemTrayIcon* trayIcon() const { return trayIcon_; }

Q_SIGNALS:
    void SysTrayMouseDown(int button);
    void SysTrayMouseUp(int button);
    void SysTrayMouseMove();
    void SysTrayDoubleClick(int button);
    // An item of the pop-up menu was chosen: its index and its Tag.
    void MenuClick(int index, const QString& key);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Item {
        QAction* action;
        QString caption;
        QString tag;
    };

    void load();
    void send(systray::ShellCall::Message message, int flags);
    void setCaption(Item& item, const QString& caption);
    QAction* newMember();
    bool inItems(std::int64_t index) const { return index >= 0 && index < MenuItemCount(); }

    QSystemTrayIcon* trayIcon_;
    QMenu* popup_;
    std::vector<Item> items_;
    bool firstItemTaken_ = false;
    bool loaded_ = false;
    std::int32_t defaultIndex_ = 0;
    QString tipField_;
    std::int32_t iconHandle_ = 0;
    std::int32_t ownIconHandle_ = 0;
    std::map<qint64, std::int32_t> handleByKey_;
    std::vector<QIcon> icons_;  // handle n is icons_[n - 1]
    std::vector<systray::ShellCall> shellCalls_;
};

}  // namespace zentor
