/*
 * Checks how clicks and double-clicks on numbered status bar panels turn into actions: a refreshed
 * traffic tip, a press of the broker button, or a window opened at the pointer. The handler gets
 * everything it acts on through a set of callbacks, which the fixture fills with counters, plain
 * widgets and a settable pointer position. Most tests call the handler directly with a panel
 * number. One sends mouse events to the panel widgets instead, so that the path from widget
 * through the bar's signals to the handler is covered as well. The last test leaves callbacks out
 * or makes them fail.
 */
#include "shell/StatusPanelHandler.h"

#include "shell/MdlStatusbar.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QMouseEvent>
#include <stdexcept>

using namespace zentor;

namespace {

// The bar after start-up, a handler with fake windows and counters, and a record of the actions.
// A mouse event in the middle of the panel, as the window system delivers it.
void mouse(QWidget* panel, QEvent::Type type, Qt::MouseButton button) {
    const QPointF at = QRectF(panel->rect()).center();
    // A release reports no button as still held, while a press or double-click reports its own
    // button as down.
    QMouseEvent event(type, at, panel->mapToGlobal(at), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button),
                      Qt::NoModifier);
    // Delivery is synchronous, so a test can check the effect on its next line without running the
    // event loop.
    QApplication::sendEvent(panel, &event);
}

void click(QWidget* panel, Qt::MouseButton button) {
    mouse(panel, QEvent::MouseButtonPress, button);
    mouse(panel, QEvent::MouseButtonRelease, button);
}

// The order the window system reports a double-click in.
void doubleClick(QWidget* panel) {
    click(panel, Qt::LeftButton);
    mouse(panel, QEvent::MouseButtonDblClick, Qt::LeftButton);
    mouse(panel, QEvent::MouseButtonRelease, Qt::LeftButton);
}

// Declaration order matters here. The bar is a child of the owner, which deletes it, and the
// handler gives the download window that same parent. Members are destroyed in reverse order, so
// the handler and both windows go first and detach themselves; an owner destroyed earlier would
// try to delete widgets that are not on the heap.
struct PanelShortcuts : ::testing::Test {
    QWidget owner;
    StatusBar* bar = new StatusBar(&owner);
    MdlStatusbar status{*bar, {}};
    std::int64_t broadcast = 0;
    std::int64_t download = 0;
    int brokerClicks = 0;
    QWidget downloadManager;
    QWidget daySettings;
    QPoint pointer{900, 700};
    std::unique_ptr<StatusPanelHandler> handler;

    void SetUp() override {
        status.CreateStatusPanels();
        status.LoadPanelPictures();
        downloadManager.resize(400, 300);
        daySettings.resize(250, 120);
        // The callbacks capture the fixture and read its fields when called, so a test can change
        // a counter or the pointer after set-up.
        StatusPanelHandler::Sources sources;
        sources.brokerButton = [this] { ++brokerClicks; };
        sources.broadcastByteCount = [this] { return broadcast; };
        sources.totalDownloadBytes = [this] { return download; };
        sources.downloadManager = [this] { return &downloadManager; };
        sources.daySettings = [this] { return &daySettings; };
        sources.cursorPos = [this] { return pointer; };
        handler = std::make_unique<StatusPanelHandler>(*bar, &owner, sources);
    }
    QString tip(int panel) { return bar->panel(panel)->toolTip(); }
};

}  // namespace

TEST_F(PanelShortcuts, ClickOnTheNetworkPanelSetsTheTrafficTip) {
    handler->PanelClick(15);
    EXPECT_EQ(tip(15), QStringLiteral("Broadcast : 0 KB | BackUp : 0 KB"));
    // Bytes are shown in units of 1024: 1536 gives 1.5 KB and 2560 gives 2.5 KB.
    broadcast = 1536;
    download = 2560;
    EXPECT_EQ(tip(15), QStringLiteral("Broadcast : 0 KB | BackUp : 0 KB"));  // not refreshed by itself
    handler->PanelClick(15);
    EXPECT_EQ(tip(15), QStringLiteral("Broadcast : 1.5 KB | BackUp : 2.5 KB"));
}

TEST_F(PanelShortcuts, ClickOnTheTradingServerPanelWorksTheBrokerButton) {
    handler->PanelClick(13);
    EXPECT_EQ(brokerClicks, 1);
}

TEST_F(PanelShortcuts, DoubleClicksOpenTheWindowsAtThePointer) {
    handler->PanelDblClick(15);
    EXPECT_TRUE(downloadManager.isVisible());
    EXPECT_EQ(downloadManager.parentWidget(), &owner);
    // It has a parent yet stays a separate window rather than being embedded in the owner.
    EXPECT_TRUE(downloadManager.isWindow());
    // QRect's bottom right is one pixel inside the true corner, hence the added (1, 1).
    EXPECT_EQ(downloadManager.frameGeometry().bottomRight() + QPoint(1, 1), pointer);

    for (int panel : {5, 6}) {
        // Hidden again each round, so that visibility proves this panel's own double-click opened
        // it.
        daySettings.hide();
        pointer = {10, 20};  // near the top-left corner: partly off the screen
        handler->PanelDblClick(panel);
        EXPECT_TRUE(daySettings.isVisible()) << panel;
        EXPECT_EQ(daySettings.frameGeometry().bottomRight() + QPoint(1, 1), pointer) << panel;
        // The window is 250 by 120, so with its corner at (10, 20) it starts at about (-240,
        // -100): it is not pushed back onto the screen.
        EXPECT_LT(daySettings.frameGeometry().top(), -90) << panel;
        EXPECT_LT(daySettings.frameGeometry().left(), -230) << panel;
    }
}

TEST_F(PanelShortcuts, OtherPanelsDoNothing) {
    const QString before = tip(4);
    // 0 and 16 lie on either side of the panel numbers 1 to 15 used in these tests, and must be
    // ignored too.
    for (int panel : {1, 4, 11, 14, 0, 16}) {
        handler->PanelClick(panel);
        handler->PanelDblClick(panel);
    }
    EXPECT_EQ(brokerClicks, 0);
    EXPECT_FALSE(downloadManager.isVisible());
    EXPECT_FALSE(daySettings.isVisible());
    EXPECT_EQ(tip(4), before);
    EXPECT_EQ(tip(13), QStringLiteral("Trading Server Disconnected..."));
}

TEST_F(PanelShortcuts, MouseOnThePanelsReachesTheHandler) {
    std::vector<int> clicks;
    std::vector<int> doubleClicks;
    QObject::connect(bar, &StatusBar::panelClicked, [&](int n) { clicks.push_back(n); });
    QObject::connect(bar, &StatusBar::panelDoubleClicked, [&](int n) { doubleClicks.push_back(n); });

    click(bar->panel(13), Qt::LeftButton);
    EXPECT_EQ(brokerClicks, 1);
    click(bar->panel(13), Qt::RightButton);  // not a panel click
    EXPECT_EQ(brokerClicks, 1);
    doubleClick(bar->panel(6));
    EXPECT_TRUE(daySettings.isVisible());
    doubleClick(bar->panel(4));
    EXPECT_FALSE(downloadManager.isVisible());
    // A double-click is one click and one double-click.
    EXPECT_EQ(clicks, (std::vector<int>{13, 6, 4}));
    EXPECT_EQ(doubleClicks, (std::vector<int>{6, 4}));

    // A press on one panel released outside it is no click.
    mouse(bar->panel(13), QEvent::MouseButtonPress, Qt::LeftButton);
    // The release goes to the pressed panel, as Qt keeps sending it mouse events until the button
    // is up, but its position is outside the panel.
    QMouseEvent away(QEvent::MouseButtonRelease, QPointF(-5, -5), QPointF(-5, -5), Qt::LeftButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(bar->panel(13), &away);
    EXPECT_EQ(brokerClicks, 1);
}

TEST(PanelShortcutsMissing, MissingOrFailingSourcesDoNothing) {
    QWidget owner;
    auto* bar = new StatusBar(&owner);
    MdlStatusbar status{*bar, {}};
    status.CreateStatusPanels();
    StatusPanelHandler bare(*bar, &owner, {});
    EXPECT_NO_THROW(bare.PanelClick(13));
    EXPECT_NO_THROW(bare.PanelDblClick(15));
    EXPECT_NO_THROW(bare.PanelDblClick(6));
    bare.PanelClick(15);  // counters not there yet read 0
    EXPECT_EQ(bar->panel(15)->toolTip(), QStringLiteral("Broadcast : 0 KB | BackUp : 0 KB"));

    StatusPanelHandler::Sources failing;
    // The exception must stop inside the handler and not reach the caller.
    failing.brokerButton = [] { throw std::runtime_error("no account"); };
    failing.daySettings = []() -> QWidget* { return nullptr; };
    StatusPanelHandler trapped(*bar, &owner, failing);
    EXPECT_NO_THROW(trapped.PanelClick(13));
    EXPECT_NO_THROW(trapped.PanelDblClick(5));
}
