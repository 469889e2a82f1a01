/*
 * Drives the tray through its own methods and reads the results from its recorded shell calls, its
 * QSystemTrayIcon and its popup menu, so no notification area is needed. Message numbers are
 * decoded into mouse events, which Notify raises as signals; Qt's activation reasons are first
 * turned into the same numbers and then follow that path. Menu items are addressed by index, and
 * the indexes move when an item is removed. Item 0 exists from the start, so the first AddMenuItem
 * fills it instead of adding another.
 */
#include "shell/frmSysTray.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QMenu>
#include <QPixmap>

using namespace zentor;
using systray::Notification;
using systray::ShellCall;
using Event = Notification::Event;

namespace {

// A tray with the six items the main window puts in it.
struct SixItems : ::testing::Test {
    frmSysTray tray;
    void SetUp() override {
        // The caption "-" turns an item into a separator. Both separators have empty keys.
        const char* captions[] = {"&Open", "-", "Web", "&About...", "-", "&Exit"};
        const char* keys[] = {"open", "", "Website", "About", "", "Exit"};
        for (int i = 0; i < 6; ++i) {
            // AddMenuItem returns the item's index, which must match the loop count. Only the
            // first item is added as the default. A failed ASSERT in SetUp keeps the test body
            // from running.
            ASSERT_EQ(
                tray.AddMenuItem(QString::fromLatin1(captions[i]), QString::fromLatin1(keys[i]), i == 0), i);
        }
    }
    QStringList captions() const {
        QStringList list;
        for (int i = 0; i < tray.MenuItemCount(); ++i) list << tray.MenuItemCaption(i);
        return list;
    }
    QStringList keys() const {
        QStringList list;
        for (int i = 0; i < tray.MenuItemCount(); ++i) list << tray.MenuItemKey(i);
        return list;
    }
};

// Draws the icon in memory, so no image file is needed. Each call yields a separate icon with its
// own cache key.
QIcon plainIcon(Qt::GlobalColor colour) {
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

}  // namespace

// Numbers 513 to 515 belong to button 1 and 516 to 518 to button 2; a move carries button 0. The
// neighbours 511 and 519 check both ends of the range, and anything outside it decodes to the
// default Notification.
TEST(SysTrayNotifications, DecodeTable) {
    EXPECT_EQ(systray::Decode(512), (Notification{Event::MouseMove, 0}));
    EXPECT_EQ(systray::Decode(513), (Notification{Event::MouseDown, 1}));
    EXPECT_EQ(systray::Decode(514), (Notification{Event::MouseUp, 1}));
    EXPECT_EQ(systray::Decode(515), (Notification{Event::DoubleClick, 1}));
    EXPECT_EQ(systray::Decode(516), (Notification{Event::MouseDown, 2}));
    EXPECT_EQ(systray::Decode(517), (Notification{Event::MouseUp, 2}));
    EXPECT_EQ(systray::Decode(518), (Notification{Event::DoubleClick, 2}));
    for (int other : {0, 511, 519, 520, 521, 1024})
        EXPECT_EQ(systray::Decode(other), Notification{}) << other;
}

TEST(SysTrayNotifications, QtGesturesBecomeMouseMessages) {
    using R = QSystemTrayIcon::ActivationReason;
    // Qt reports a click once, so it is expanded into a press and a release. A context request
    // becomes the press of button 2 alone.
    EXPECT_EQ(systray::MessagesFor(R::Trigger), (std::vector<int>{513, 514}));
    EXPECT_EQ(systray::MessagesFor(R::DoubleClick), (std::vector<int>{515}));
    EXPECT_EQ(systray::MessagesFor(R::Context), (std::vector<int>{516}));
    // The middle button has no event of its own.
    for (int message : systray::MessagesFor(R::MiddleClick))
        EXPECT_EQ(systray::Decode(message), Notification{});
    EXPECT_TRUE(systray::MessagesFor(R::Unknown).empty());
}

TEST(SysTrayNotifications, EventsRaisedByNumberInOrder) {
    frmSysTray tray;
    QStringList seen;
    QObject::connect(&tray, &frmSysTray::SysTrayMouseDown,
                     [&](int b) { seen << QStringLiteral("down%1").arg(b); });
    QObject::connect(&tray, &frmSysTray::SysTrayMouseUp,
                     [&](int b) { seen << QStringLiteral("up%1").arg(b); });
    QObject::connect(&tray, &frmSysTray::SysTrayMouseMove, [&] { seen << QStringLiteral("move"); });
    QObject::connect(&tray, &frmSysTray::SysTrayDoubleClick,
                     [&](int b) { seen << QStringLiteral("dbl%1").arg(b); });
    // Nine numbers go in and seven events come out: 519 and 600 raise nothing.
    for (int message : {512, 513, 514, 515, 516, 517, 518, 519, 600}) tray.Notify(message);
    EXPECT_EQ(seen, (QStringList{"move", "down1", "up1", "dbl1", "down2", "up2", "dbl2"}));

    // What the platform's tray reports arrives the same way.
    seen.clear();
    // Emitting the icon's signal by hand takes the place of a real click. The slots run within the
    // emit, so the list can be read straight after.
    Q_EMIT tray.trayIcon()->activated(QSystemTrayIcon::Trigger);
    Q_EMIT tray.trayIcon()->activated(QSystemTrayIcon::Context);
    EXPECT_EQ(seen, (QStringList{"down1", "up1", "down2"}));
}

TEST(SysTray, LoadsWithFirstItemAndRemovesIconWhenUnloaded) {
    auto tray = std::make_unique<frmSysTray>();
    EXPECT_FALSE(tray->isLoaded());
    EXPECT_EQ(tray->MenuItemCount(), 1);  // member 0 is there from the start
    EXPECT_EQ(tray->AddMenuItem(QStringLiteral("First"), QStringLiteral("k"), false), 0);
    EXPECT_TRUE(tray->isLoaded());
    EXPECT_EQ(tray->AddMenuItem(QStringLiteral("Second"), QString(), false), 1);
    // The second item adds no shell call: the icon is added once, when the first item loads the
    // tray.
    EXPECT_EQ(tray->shellCalls(), (std::vector<ShellCall>{{ShellCall::Message::Add, 7}}));

    tray->close();
    EXPECT_FALSE(tray->isLoaded());
    // Closing must record the removal before the object is destroyed, since the records can't be
    // read afterwards.
    EXPECT_EQ(tray->shellCalls().back(), (ShellCall{ShellCall::Message::Delete, 0}));
    tray.reset();  // no second removal, no crash without a notification area
}

TEST(SysTray, ToolTipKeepsSixtyThreeCharacters) {
    frmSysTray tray;
    tray.setToolTip(QStringLiteral("Zentor!"));
    EXPECT_EQ(tray.ToolTip(), QStringLiteral("Zentor!"));
    EXPECT_EQ(tray.shellCalls().back(), (ShellCall{ShellCall::Message::Modify, 4}));

    const QString longTip(100, QLatin1Char('x'));
    tray.setToolTip(longTip);
    // 100 characters are cut to the first 63, both in the stored text and on the icon.
    EXPECT_EQ(tray.ToolTip(), longTip.left(63));
    EXPECT_EQ(tray.trayIcon()->toolTip(), longTip.left(63));

    // The text ends at its first null character, so "ab", null, "cd" leaves "ab".
    tray.setToolTip(QStringLiteral("ab") + QChar(0) + QStringLiteral("cd"));
    EXPECT_EQ(tray.ToolTip(), QStringLiteral("ab"));
    tray.setToolTip(QString());
    EXPECT_EQ(tray.ToolTip(), QString());
}

TEST(SysTray, SameIconHandleSendsNothing) {
    frmSysTray tray;
    const std::int32_t own = tray.IconHandle();
    const QIcon redIcon = plainIcon(Qt::red);
    const std::int32_t red = tray.RegisterIcon(redIcon);
    const QIcon blue = plainIcon(Qt::blue);
    const std::int32_t blueHandle = tray.RegisterIcon(blue);
    EXPECT_NE(red, own);
    EXPECT_NE(red, blueHandle);
    // Registering the same icon again gives back its existing handle.
    EXPECT_EQ(tray.RegisterIcon(blue), blueHandle);

    tray.setIconHandle(red);
    EXPECT_EQ(tray.IconHandle(), red);
    // The Modify is the only entry: changing the icon is recorded without an Add before it.
    ASSERT_EQ(tray.shellCalls().size(), 1u);
    EXPECT_EQ(tray.shellCalls().back(), (ShellCall{ShellCall::Message::Modify, 2}));
    // QIcon has no equality operator; copies of an icon share its cache key, so the keys are
    // compared.
    EXPECT_EQ(tray.trayIcon()->icon().cacheKey(), redIcon.cacheKey());

    tray.setIconHandle(red);
    EXPECT_EQ(tray.shellCalls().size(), 1u);
    tray.setIconHandle(blueHandle);
    EXPECT_EQ(tray.shellCalls().size(), 2u);
    EXPECT_EQ(tray.trayIcon()->icon().cacheKey(), blue.cacheKey());
    // The handle is stored even though no icon belongs to it.
    tray.setIconHandle(9999);  // never registered: shown without a picture
    EXPECT_EQ(tray.IconHandle(), 9999);
    EXPECT_TRUE(tray.trayIcon()->icon().isNull());
}

TEST_F(SixItems, ItemsKeepCaptionsKeysAndSeparators) {
    EXPECT_EQ(captions(), (QStringList{"&Open", "-", "Web", "&About...", "-", "&Exit"}));
    EXPECT_EQ(keys(), (QStringList{"open", "", "Website", "About", "", "Exit"}));
    EXPECT_TRUE(tray.menuAction(1)->isSeparator());
    EXPECT_FALSE(tray.menuAction(2)->isSeparator());
    EXPECT_EQ(tray.DefaultMenuIndex(), 0);
}

TEST_F(SixItems, RemovingAnItemShiftsTheLaterOnesDown) {
    // Items 3, 4 and 5 move to 2, 3 and 4, each taking its caption, key and separator state along.
    EXPECT_EQ(tray.RemoveMenuItem(2), 0);
    EXPECT_EQ(captions(), (QStringList{"&Open", "-", "&About...", "-", "&Exit"}));
    EXPECT_EQ(keys(), (QStringList{"open", "", "About", "", "Exit"}));
    // The member that took the separator's place is a separator; the one after it no longer is.
    EXPECT_FALSE(tray.menuAction(2)->isSeparator());
    EXPECT_TRUE(tray.menuAction(3)->isSeparator());
    EXPECT_EQ(tray.popupMenu()->actions().size(), 5);

    // Choosing a moved item reports its new index and key.
    std::vector<std::pair<int, QString>> clicks;
    QObject::connect(&tray, &frmSysTray::MenuClick,
                     [&](int index, const QString& key) { clicks.emplace_back(index, key); });
    // "Exit" was added as item 5, so the click must report its present index, 4, and not the one
    // it was created with.
    tray.menuAction(4)->trigger();
    EXPECT_EQ(clicks, (std::vector<std::pair<int, QString>>{{4, QStringLiteral("Exit")}}));
}

TEST_F(SixItems, RemovingItemZeroOnlyEmptiesItsCaption) {
    // Item 0 is never taken out: the count stays at 6, the key is kept and the later items don't
    // move.
    tray.RemoveMenuItem(0);
    EXPECT_EQ(captions(), (QStringList{"", "-", "Web", "&About...", "-", "&Exit"}));
    EXPECT_EQ(tray.MenuItemKey(0), QStringLiteral("open"));
}

TEST_F(SixItems, RemovingOutsideTheItemsChangesNothing) {
    // Valid indexes are 0 to 5, so 6 is the first one past the end and -1 the first below. The
    // result is 0, as for a real removal, so only the captions show that nothing changed.
    for (std::int16_t index : {std::int16_t{9}, std::int16_t{6}, std::int16_t{-1}}) {
        EXPECT_EQ(tray.RemoveMenuItem(index), 0);
    }
    EXPECT_EQ(captions(), (QStringList{"&Open", "-", "Web", "&About...", "-", "&Exit"}));
}

TEST_F(SixItems, EnableOnlyWithinTheItems) {
    tray.EnableMenuItem(3, false);
    EXPECT_FALSE(tray.MenuItemEnabled(3));
    // Enabled again before the calls with bad indexes, so that the loop below can expect all six
    // items to be enabled.
    tray.EnableMenuItem(3, true);
    EXPECT_TRUE(tray.MenuItemEnabled(3));
    tray.EnableMenuItem(6, false);
    tray.EnableMenuItem(-1, false);
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(tray.MenuItemEnabled(i)) << i;
}

TEST_F(SixItems, DefaultIndexOutsideTheItemsStoresZero) {
    tray.setDefaultMenuIndex(5);
    EXPECT_EQ(tray.DefaultMenuIndex(), 5);
    tray.setDefaultMenuIndex(6);
    EXPECT_EQ(tray.DefaultMenuIndex(), 0);
    // Moved to 3 first; otherwise the 0 expected after -1 could be left over from the previous
    // call.
    tray.setDefaultMenuIndex(3);
    tray.setDefaultMenuIndex(-1);
    EXPECT_EQ(tray.DefaultMenuIndex(), 0);
    // A later item added as default takes over.
    EXPECT_EQ(tray.AddMenuItem(QStringLiteral("Last"), QStringLiteral("last"), true), 6);
    EXPECT_EQ(tray.DefaultMenuIndex(), 6);
}

TEST_F(SixItems, ShowMenuDrawsTheDefaultItemBold) {
    tray.setDefaultMenuIndex(3);
    tray.ShowMenu();
    EXPECT_TRUE(tray.popupMenu()->isVisible());
    EXPECT_EQ(tray.popupMenu()->defaultAction(), tray.menuAction(3));
    // ShowMenu leaves the menu open, so the test hides it itself.
    tray.popupMenu()->hide();

    // The default left behind by a removed item draws none.
    tray.setDefaultMenuIndex(5);
    tray.RemoveMenuItem(5);
    tray.ShowMenu();
    EXPECT_EQ(tray.popupMenu()->defaultAction(), nullptr);
    tray.popupMenu()->hide();
}
