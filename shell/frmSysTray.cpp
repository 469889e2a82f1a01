/*
 * Keeps a notification-area icon with a popup menu, in terms of numeric mouse messages and icon
 * handles, on top of QSystemTrayIcon. An activation is turned into messages by `MessagesFor`, and
 * `Notify` decodes each and emits the matching signal. Menu entries live in `items_`, whose
 * positions are the indexes callers use. Adding an entry loads the icon if needed, and unloading
 * hides it but keeps the entries. Changes to the icon are also recorded in `shellCalls_`.
 */
#include "shell/frmSysTray.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QMenu>
#include <QPixmap>

namespace zentor {

namespace systray {

// The middle-button messages have no case of their own and end in the default with unknown
// numbers.
Notification Decode(int message) {
    using E = Notification::Event;
    switch (message) {
        case kMouseMove:
            return {E::MouseMove, 0};
        case kLeftButtonDown:
            return {E::MouseDown, kLeftButton};
        case kLeftButtonUp:
            return {E::MouseUp, kLeftButton};
        case kLeftDoubleClick:
            return {E::DoubleClick, kLeftButton};
        case kRightButtonDown:
            return {E::MouseDown, kRightButton};
        case kRightButtonUp:
            return {E::MouseUp, kRightButton};
        case kRightDoubleClick:
            return {E::DoubleClick, kRightButton};
        default:
            return {};
    }
}

// Qt reports a finished click rather than its halves, so one `Trigger` yields both down and up, in
// that order. A double click yields just its own message, and `Context` a right-button press
// without a release.
std::vector<int> MessagesFor(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
        case QSystemTrayIcon::Trigger:
            return {kLeftButtonDown, kLeftButtonUp};
        case QSystemTrayIcon::DoubleClick:
            return {kLeftDoubleClick};
        case QSystemTrayIcon::Context:
            return {kRightButtonDown};
        case QSystemTrayIcon::MiddleClick:
            return {kMiddleButtonDown, kMiddleButtonUp};
        case QSystemTrayIcon::Unknown:
            break;
    }
    return {};
}

}  // namespace systray

namespace {

// Bits that say which fields a recorded call carries: the Add in `load` has all three, 1 + 2 + 4 =
// 7, and a changed tip has 4 alone.
constexpr int kFlagMessage = 1;
constexpr int kFlagIcon = 2;
constexpr int kFlagTip = 4;

// The tray window's own icon: the program's icon, or an empty picture where it has none.
QIcon ownIcon() {
    QIcon icon = QApplication::windowIcon();
    if (!icon.isNull()) return icon;
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    return QIcon(blank);
}

}  // namespace

frmSysTray::frmSysTray(QWidget* parent)
    : QWidget(parent, Qt::Window), trayIcon_(new QSystemTrayIcon(this)), popup_(new QMenu(this)) {
    setObjectName(QStringLiteral("frmSysTray"));
    setWindowTitle(QStringLiteral("Sys Tray Interface"));
    popup_->setObjectName(QStringLiteral("mnuPopup"));
    popup_->setTitle(QStringLiteral("&Popup"));
    // A hidden first member exists from the start, so `items_.front()` is valid before anything is
    // added; the first `AddMenuItem` takes it over.
    items_.push_back({newMember(), QString(), QString()});
    items_.front().action->setVisible(false);

    // The first icon registered, so its handle is 1.
    ownIconHandle_ = RegisterIcon(ownIcon());
    iconHandle_ = ownIconHandle_;

    connect(trayIcon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        for (int message : systray::MessagesFor(reason)) Notify(message);
    });
}

// `Unload` still needs the tray icon and the menu; as child objects they are destroyed later, by
// the base class.
frmSysTray::~frmSysTray() { Unload(); }

// The action is appended to the menu just as its entry is appended to `items_`, which keeps both
// in the same order. The menu owns the action.
QAction* frmSysTray::newMember() {
    auto* action = new QAction(popup_);
    action->setObjectName(QStringLiteral("mnuSysTray"));
    popup_->addAction(action);
    // The index is looked up at the choice: members keep their places while captions move down.
    connect(action, &QAction::triggered, this, [this, action] {
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (items_[i].action == action) {
                Q_EMIT MenuClick(static_cast<int>(i), items_[i].tag);
                // Leaves at once, since a handler of the signal may have changed `items_`.
                return;
            }
        }
    });
    return action;
}

void frmSysTray::setCaption(Item& item, const QString& caption) {
    item.caption = caption;
    item.action->setText(caption);
    // Set on each caption change, so a member that held "-" becomes an ordinary entry again when
    // another caption moves into it.
    item.action->setSeparator(caption == QStringLiteral("-"));
}

// Only records the call; the visible icon is changed through `trayIcon_`.
void frmSysTray::send(systray::ShellCall::Message message, int flags) {
    shellCalls_.push_back({message, flags});
}

// Does nothing while loaded. A load after an `Unload` puts back the default tip and icon, whereas
// the menu entries are still there.
void frmSysTray::load() {
    if (loaded_) return;
    loaded_ = true;
    // Until the owner sets its own tip and icon: the program's name and the window's own icon.
    tipField_ = QCoreApplication::applicationName().left(systray::kTipField - 1);
    iconHandle_ = ownIconHandle_;
    // Handles count from 1: handle 1 is `icons_[0]`.
    trayIcon_->setIcon(icons_[static_cast<std::size_t>(ownIconHandle_ - 1)]);
    trayIcon_->setToolTip(ToolTip());
    send(systray::ShellCall::Message::Add, kFlagMessage | kFlagIcon | kFlagTip);
    // Without a notification area the program goes on without the icon.
    if (QSystemTrayIcon::isSystemTrayAvailable()) trayIcon_->show();
}

// The flag makes a second call harmless: closing the window and then destroying it records one
// Delete, not two.
void frmSysTray::Unload() {
    if (!loaded_) return;
    loaded_ = false;
    send(systray::ShellCall::Message::Delete, 0);
    trayIcon_->hide();
    popup_->hide();
}

void frmSysTray::closeEvent(QCloseEvent* event) {
    Unload();
    QWidget::closeEvent(event);
}

// The tip ends at its first NUL, as a C string would: "AB", NUL, "CD" shows as "AB".
QString frmSysTray::ToolTip() const {
    const qsizetype end = tipField_.indexOf(QChar(0));
    return end < 0 ? tipField_ : tipField_.left(end);
}

void frmSysTray::setToolTip(const QString& text) {
    // The field keeps its last place for the closing NUL, so a long tip loses its end rather than
    // its terminator.
    tipField_ = text.left(systray::kTipField - 1);
    trayIcon_->setToolTip(ToolTip());
    send(systray::ShellCall::Message::Modify, kFlagTip);
}

// Copies of a QIcon share their cache key, so registering the same icon again returns the handle
// it already has. A new icon's handle is the list's size after the append, which gives 1, 2, 3 and
// leaves 0 unused. Icons must keep their places, because a handle is a position.
std::int32_t frmSysTray::RegisterIcon(const QIcon& icon) {
    const auto found = handleByKey_.find(icon.cacheKey());
    if (found != handleByKey_.end()) return found->second;
    icons_.push_back(icon);
    const auto handle = static_cast<std::int32_t>(icons_.size());
    handleByKey_.emplace(icon.cacheKey(), handle);
    return handle;
}

// An unchanged handle records no call. An unknown one, such as 0, is still remembered but shows an
// empty icon.
void frmSysTray::setIconHandle(std::int32_t handle) {
    if (handle == iconHandle_) return;
    iconHandle_ = handle;
    const bool known = handle >= 1 && handle <= static_cast<std::int32_t>(icons_.size());
    trayIcon_->setIcon(known ? icons_[static_cast<std::size_t>(handle - 1)] : QIcon());
    send(systray::ShellCall::Message::Modify, kFlagIcon);
}

// Returns the new entry's index. The first call fills the hidden member at index 0; the second
// appends and returns 1. If several entries are added as default, the last one counts.
std::int32_t frmSysTray::AddMenuItem(const QString& caption, const QString& key, bool isDefault) {
    load();
    std::size_t index = 0;
    if (firstItemTaken_) {
        items_.push_back({newMember(), QString(), QString()});
        index = items_.size() - 1;
    } else {
        firstItemTaken_ = true;
    }
    Item& item = items_[index];
    item.action->setVisible(true);
    item.tag = key;
    setCaption(item, caption);
    const auto result = static_cast<std::int32_t>(index);
    if (isDefault) defaultIndex_ = result;
    return result;
}

void frmSysTray::EnableMenuItem(std::int32_t index, bool state) {
    if (!inItems(index)) return;
    items_[static_cast<std::size_t>(index)].action->setEnabled(state);
}

// Closes the gap by moving captions and keys up one place and deleting the last member: removing
// index 1 from A, B, C, D leaves A, C, D. Index 0 is never deleted, only its caption is emptied,
// so the list keeps at least one member. The result is 0 in every case.
std::int32_t frmSysTray::RemoveMenuItem(std::int16_t index) {
    if (!inItems(index)) return 0;
    if (index == 0) {
        setCaption(items_.front(), QString());
        return 0;
    }
    for (std::size_t i = static_cast<std::size_t>(index); i + 1 < items_.size(); ++i) {
        setCaption(items_[i], items_[i + 1].caption);
        items_[i].tag = items_[i + 1].tag;
    }
    delete items_.back().action;
    items_.pop_back();
    return 0;
}

// An index outside the list falls back to the first entry.
void frmSysTray::setDefaultMenuIndex(std::int32_t index) { defaultIndex_ = inItems(index) ? index : 0; }

void frmSysTray::ShowMenu() {
    // A default index left behind by a removed item draws no default, as the desktop's menu would.
    popup_->setDefaultAction(inItems(defaultIndex_) ? items_[static_cast<std::size_t>(defaultIndex_)].action
                                                    : nullptr);
    popup_->popup(QCursor::pos());
}

// `MessagesFor` produces no move message, so `SysTrayMouseMove` is emitted only when a caller
// passes that message in directly.
void frmSysTray::Notify(int message) {
    using E = systray::Notification::Event;
    const systray::Notification n = systray::Decode(message);
    switch (n.event) {
        case E::MouseDown:
            Q_EMIT SysTrayMouseDown(n.button);
            break;
        case E::MouseUp:
            Q_EMIT SysTrayMouseUp(n.button);
            break;
        case E::MouseMove:
            Q_EMIT SysTrayMouseMove();
            break;
        case E::DoubleClick:
            Q_EMIT SysTrayDoubleClick(n.button);
            break;
        case E::None:
            break;
    }
}

QString frmSysTray::MenuItemCaption(int index) const {
    return inItems(index) ? items_[static_cast<std::size_t>(index)].caption : QString();
}

QString frmSysTray::MenuItemKey(int index) const {
    return inItems(index) ? items_[static_cast<std::size_t>(index)].tag : QString();
}

// An index outside the list reads as disabled.
bool frmSysTray::MenuItemEnabled(int index) const {
    return inItems(index) && items_[static_cast<std::size_t>(index)].action->isEnabled();
}

QAction* frmSysTray::menuAction(int index) const {
    return inItems(index) ? items_[static_cast<std::size_t>(index)].action : nullptr;
}

}  // namespace zentor
