#pragma once

// The steps of the desktop tests that wait on the window manager: it answers a show, a resize or a
// maximise with configure events of its own, and the main window's layout follows them. The keys
// the trader presses go where the focus is, and which of the panes stacked as tabs is in front.
// Beside them, the trade manager's entries the tests of what the screen shows fill it with.

#include "shell/MDIMain.h"
#include "shell/RobotTrading.h"
#include "tests/shell/ProgramFixture.h"
#include "trademanager/TradeManagerEntry.h"
#include "trademanager/TradeManagerServices.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDockWidget>
#include <QMainWindow>
#include <QScreen>
#include <QTabBar>
#include <QElapsedTimer>
#include <QTest>
#include <functional>

namespace zentor::test {

inline void settleOnDesktop() {
    QTest::qWait(300);
    QApplication::processEvents();
}

// Events run until `done` holds, or five seconds went by: a busy machine's window manager can take
// longer than one settling to answer a change of state.
inline bool settleUntil(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > ms) return false;
        QTest::qWait(50);
    }
    settleOnDesktop();
    return true;
}

// The key the trader presses goes where the keys go: to the widget with the keyboard focus, else
// to the active window.
inline void pressWhereTheKeysGo(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    if (!target) target = QApplication::activeWindow();
    ASSERT_NE(target, nullptr) << "no window takes the keys";
    QTest::keyClick(target, key, modifiers);
}

// The pane holding the window is the one shown of the panes stacked with it: its tab is the
// current one of its tab bar, and it lies in sight.
inline bool inFrontOfItsTabs(const QMainWindow& main, const QWidget* window) {
    const QDockWidget* dock = nullptr;
    for (const QWidget* w = window; w && !dock; w = w->parentWidget()) dock = qobject_cast<const QDockWidget*>(w);
    if (!dock || !dock->isVisible() || dock->visibleRegion().isEmpty()) return false;
    for (const QTabBar* bar : main.findChildren<QTabBar*>(QString(), Qt::FindDirectChildrenOnly))
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabData(i).value<quintptr>() == reinterpret_cast<quintptr>(dock)) return bar->currentIndex() == i;
    return true;
}

// The main window maximised on the screen's free area, as the window manager shows it.
inline void maximiseOnDesktop(MDIMain& main) {
    main.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    main.showMaximized();
    settleOnDesktop();
}

// The main window maximised by the window manager, then logged in.
struct LoggedInOnDesktop {
    ProgramFixture f;
    MDIMain main{*f.program};

    LoggedInOnDesktop() {
        maximiseOnDesktop(main);
        main.GetLoginMenu();
        settleOnDesktop();
    }
};

// Two entries as a trader holds them: an option with a long name and prices in five digits.
inline void holdTwoEntries(MDIMain& main) {
    auto& entries = main.robotTrading().services().state.TradeManagerEntries;
    const struct {
        const char* name;
        const char* expiry;
        double price;
    } held[] = {{"BANKNIFTY26DEC47800CE", "26-Dec-2026", 22276.45},
                {"NIFTY26DECFUT", "26-Dec-2026", 24150.55}};
    for (const auto& h : held) {
        TradeManagerEntry e;
        e.InUse = true;
        e.ScripID = static_cast<std::int32_t>(entries.size()) + 100;
        e.ScripName = e.TradingSymbol = QLatin1String(h.name);
        e.Exchange = QStringLiteral("NFO");
        e.InstName = QStringLiteral("OPTIDX");
        e.Expiry = QLatin1String(h.expiry);
        e.OptionType = QStringLiteral("CE");
        e.StrikePrice = QStringLiteral("47800");
        e.Quantity = 75;
        e.LotSize = 75;
        e.LotMultiplier = 1;
        e.NetQty = 75;
        e.NetSide = QStringLiteral("BUY");
        e.NetPrice = h.price;
        e.LTP = h.price + 4.95;
        e.TargetPrice = h.price + 120.35;
        e.StopLossPrice = h.price - 85.15;
        e.ChartStrategy = QStringLiteral("Supertrend +");
        e.ChartPrvInterval = 15;
        entries.push_back(e);
    }
}

}  // namespace zentor::test
