// The robot-trade toolbar offscreen: the trading type loaded from and stored to Robotic.ini, how it
// shows on the button and the status bar, the account menu and the buttons.

#include "settings_store/MdlINIReader.h"
#include "tests/trademanager/TradeManagerFixture.h"
#include "tradewindow/views/TradeCommandsRobotToolbar.h"
#include "trademanager/TradeManagerPorts.h"
#include "tradewindow/windows/FrmToolbarRoboticTrade.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QToolButton>

namespace zentor::test {
namespace {

// Checks the robot-trade toolbar against a prepared world: its state, status bar and INI file come
// from TradeManagerWorld, and its callbacks are lambdas that count or record. A test may store a
// trading type first, then load() builds a toolbar, which reads the INI file during construction,
// so store() has to come before load(). Menu entries and buttons are then triggered, and the
// effects are read from the shared state, the status bar maps and the recorded calls. Several
// toolbars can be built over one world, and each sees the state and INI file left by the one
// before.
class FrmToolbarRoboticTradeTest : public ::testing::Test {
protected:
    FrmToolbarRoboticTradeTest() { w.robot.ApiBrokerName = QStringLiteral("Zebu"); }

    QString ini() const { return w.temp.root().path(QStringLiteral("\\settings\\Robotic.ini")); }
    void store(const QString& value) {
        MdlINIReader::WriteIniValue(QStringLiteral("ROBOTIC PROPERTIES"), QStringLiteral("RoboticSys Type"),
                                    value, ini());
    }
    std::unique_ptr<FrmToolbarRoboticTrade> load() {
        return std::make_unique<FrmToolbarRoboticTrade>(FrmToolbarRoboticTradeServices{
            w.state, w.robot, ini(), w.statusBar,
            [this](const QString& tag, std::int32_t index) { accountCalls << tag + QString::number(index); },
            [this] { ++orderManager; }, [this] { ++settingsShown; }, [this](bool on) { menuChecked = on; },
            [this](const QString& text) { notices << text; }});
    }

    TradeManagerWorld w;
    // A reference into w, so it must stay declared after w: members are initialised in the order
    // of declaration.
    std::map<std::int32_t, QString>& tips = w.statusBar.tips;
    QStringList accountCalls, notices;
    int orderManager = 0, settingsShown = 0;
    bool menuChecked = false;
};

TEST_F(FrmToolbarRoboticTradeTest, LoadShowsTheStoredTradingType) {
    struct Case {
        const char* stored;
        std::int32_t type;
        int icon;
        const char* tip;
    };
    // The missing-key case has to run first, because the cases share one INI file and nothing
    // removes a stored value again. A missing value and a stored 0 both end as type 3.
    const Case cases[] = {{nullptr, 3, RobotToolbar::Icons::Green, "Automatic..."},
                          {"0", 3, RobotToolbar::Icons::Green, "Automatic..."},
                          {"1", 1, RobotToolbar::Icons::Red, "Manual Trading"},
                          {"2", 2, RobotToolbar::Icons::Yellow, "Semi Automatic"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "missing");
        if (c.stored) store(QString::fromLatin1(c.stored));
        // Cleared before each load, so that the Paper state checked below is not left over from
        // the previous case.
        w.state.TradingState = 0;
        const auto bar = load();
        EXPECT_EQ(w.state.TradingType, c.type);
        EXPECT_EQ(w.state.TradingState, TradingStates::Paper);
        EXPECT_EQ(bar->buttonIcon(2), c.icon);
        EXPECT_EQ(bar->button(2)->toolTip(), QString::fromLatin1(c.tip));
        // The result is used below without a test for an empty one, so a new case needs a type
        // that has a look.
        const auto look = RobotToolbar::LookOf(c.type);
        EXPECT_EQ(w.statusBar.texts[1], look->panelText);
        EXPECT_EQ(w.statusBar.states[14].state, look->panelState);
        EXPECT_EQ(tips[14], look->panelText);
        EXPECT_EQ(w.statusBar.states[13].state, 14);  // paper trading
    }
}

// A type outside 1 to 3 is not replaced by type 3 as a stored 0 is: 7 stays in the state, while
// the button keeps its neutral tip and no status bar text is written.
TEST_F(FrmToolbarRoboticTradeTest, AnUnknownStoredTypeIsKeptAndShowsNothing) {
    store(QStringLiteral("7"));
    const auto bar = load();
    EXPECT_EQ(w.state.TradingType, 7);
    EXPECT_EQ(bar->buttonIcon(2), RobotToolbar::Icons::Yellow);  // as designed
    EXPECT_EQ(bar->button(2)->toolTip(), QStringLiteral("Trading Type"));
    EXPECT_TRUE(w.statusBar.texts.empty());
}

TEST_F(FrmToolbarRoboticTradeTest, ChoosingATradingTypeStoresItAtOnce) {
    const auto bar = load();
    bar->menuEntry(QStringLiteral("TradingType"), 2)->trigger();
    // The fallback is 0, so a key that was not written would give 0 and fail the comparison with
    // 2.
    EXPECT_EQ(MdlINIReader::ReadIniInt(QStringLiteral("ROBOTIC PROPERTIES"),
                                       QStringLiteral("RoboticSys Type"), ini(), 0),
              2);
    EXPECT_EQ(w.state.TradingType, 2);
    EXPECT_EQ(bar->buttonIcon(2), RobotToolbar::Icons::Yellow);
    EXPECT_EQ(w.statusBar.texts[1], QStringLiteral("Semi Automatic..."));
    // A second toolbar over the same INI file stands for the restart. Its tip has no trailing
    // dots, unlike the panel text above.
    EXPECT_EQ(load()->button(2)->toolTip(), QStringLiteral("Semi Automatic"));  // the next start loads 2
}

TEST_F(FrmToolbarRoboticTradeTest, AccountMenuAndButtons) {
    const auto bar = load();
    EXPECT_FALSE(bar->menuEntry(QStringLiteral("AccountType"), 2)->isEnabled());  // "Backtests"
    bar->menuEntry(QStringLiteral("AccountType"), 1)->trigger();
    // Choosing the account also rewrites the trading-type button: the load leaves "Automatic..."
    // there, and the dots go with this choice.
    EXPECT_EQ(bar->button(2)->toolTip(), QStringLiteral("Automatic"));
    EXPECT_EQ(bar->buttonTag(1), QStringLiteral("connect"));
    // The broker part of the text comes from the ApiBrokerName set in the fixture's constructor.
    EXPECT_EQ(w.statusBar.texts[1], QStringLiteral("Zebu Disconnected..."));
    // Paper trading: the trading-server panel says the orders fill without the broker.
    EXPECT_EQ(tips[13], QStringLiteral("Zebu Account Disconnected: paper trading, orders fill without a broker"));
    EXPECT_EQ(w.statusBar.states[13].state, 14);

    bar->button(1)->click();
    // The callback gets the button's current tag and its index, joined here to "connect1". The
    // list holds this one call, so choosing the account from the menu while disconnected had
    // called nothing.
    EXPECT_EQ(accountCalls, QStringList{QStringLiteral("connect1")});
    bar->button(2)->click();  // the trading-type button itself does nothing
    bar->button(4)->click();
    bar->button(5)->click();
    EXPECT_EQ(orderManager, 1);
    EXPECT_EQ(settingsShown, 1);

    // The backtest mode, reached only by its handler: the account button then refuses.
    bar->ButtonMenuClick(QStringLiteral("AccountType"), QStringLiteral("Backtests"));
    EXPECT_EQ(w.state.TradingState, TradingStates::Backtest);
    // Type 3, the automatic one, is taken out of the menu in backtest mode, and the button's tip
    // shrinks to plain dots.
    EXPECT_FALSE(bar->menuEntry(QStringLiteral("TradingType"), 3)->isVisible());
    EXPECT_EQ(bar->button(2)->toolTip(), QStringLiteral("..."));
    bar->button(1)->click();
    EXPECT_EQ(notices, QStringList{QStringLiteral("Backtest is not supported.")});
    // Still the one call from before: the refusal gives its notice and does not reach the account
    // callback.
    EXPECT_EQ(accountCalls.size(), 1);

    bar->SetBrokerButton(QStringLiteral("disconnect"), RobotToolbar::Icons::Green,
                         QStringLiteral("Zebu Account Connected"), false);
    // With false as the last argument the button ends without a drop-down menu. The entries
    // themselves can still be reached through menuEntry, which the next test relies on.
    EXPECT_EQ(bar->button(1)->menu(), nullptr);
    bar->FDPane1_OnShown();
    EXPECT_TRUE(menuChecked);
    bar->FDPane1_OnHidden();
    EXPECT_FALSE(menuChecked);
}

// Paper trading, on load and from "Trading account": the account button agrees with the
// trading-server panel (orders fill without a broker), not a red "Trading Server Disconnected...".
// While the account is connected, "Trading account" is the disconnect with its question; refused,
// nothing changes.
TEST_F(FrmToolbarRoboticTradeTest, PaperTradingLookAndTheAccountMenuWhileConnected) {
    const QString paperTip =
        QStringLiteral("Zebu Account Disconnected: paper trading, orders fill without a broker");
    const auto bar = load();
    EXPECT_EQ(bar->buttonIcon(1), TradingServerPanel::PaperIcon);
    EXPECT_EQ(bar->button(1)->toolTip(), paperTip);

    // Connected (as the trade service's start leaves it).
    const auto connect = [&](FrmToolbarRoboticTrade& toolbar) {
        // The fixture's account callback records and connects nothing, so the state of a live
        // connection is written by hand, together with the matching button.
        w.state.BrokerConnected = true;
        w.state.TradeServiceOn = true;
        w.state.BrokerAccountActive = 1;
        w.state.TradingState = TradingStates::Live;
        toolbar.SetBrokerButton(QStringLiteral("disconnect"), RobotToolbar::Icons::Green,
                                QStringLiteral("Zebu Account Connected"), false);
    };
    connect(*bar);
    // The recording callback leaves the state as it was, which is just how a refused question
    // looks to the toolbar. The toolbar therefore must not assume that the disconnect took place.
    bar->menuEntry(QStringLiteral("AccountType"), 1)->trigger();  // the disconnect refused
    EXPECT_EQ(accountCalls, QStringList{QStringLiteral("disconnect1")});
    EXPECT_EQ(w.state.TradingState, TradingStates::Live);
    EXPECT_TRUE(w.state.TradeServiceOn);
    EXPECT_EQ(bar->buttonTag(1), QStringLiteral("disconnect"));
    EXPECT_EQ(bar->buttonIcon(1), RobotToolbar::Icons::Green);

    // Emptied so that the comparison further down sees the second toolbar's call alone.
    accountCalls.clear();
    // Builds services whose account callback changes the state as an accepted disconnect does. The
    // last four callbacks are empty, so this toolbar is to be driven along the account path and
    // not through its other buttons.
    const auto disconnecting = [&] {
        return FrmToolbarRoboticTradeServices{
            w.state, w.robot, ini(), w.statusBar,
            [&](const QString& tag, std::int32_t index) {
                accountCalls << tag + QString::number(index);
                // The disconnect answered "Disconnect": its steps, then the stopped look.
                w.state.BrokerConnected = false;
                w.state.TradeServiceOn = false;
                w.state.BrokerAccountActive = 0;
                w.state.TradingState = TradingStates::Paper;
            },
            {}, {}, {}, {}};
    };
    const auto bar2 = std::make_unique<FrmToolbarRoboticTrade>(disconnecting());
    // Has to follow the construction, because a load writes TradingState itself, as the first test
    // shows with 0 becoming Paper.
    connect(*bar2);
    bar2->menuEntry(QStringLiteral("AccountType"), 1)->trigger();
    EXPECT_EQ(accountCalls, QStringList{QStringLiteral("disconnect1")});
    EXPECT_EQ(w.state.TradingState, TradingStates::Paper);
    // The callback touched the state but not the button, so the new tag, icon and tip come from
    // the toolbar looking at the state again after the callback returned.
    EXPECT_EQ(bar2->buttonTag(1), QStringLiteral("connect"));
    EXPECT_EQ(bar2->buttonIcon(1), TradingServerPanel::PaperIcon);
    EXPECT_EQ(bar2->button(1)->toolTip(), paperTip);
}

}  // namespace
}  // namespace zentor::test
