// The program's message box at the screen sizes traders work on, as the window manager frames it:
// the Quit question that names what stays at the broker and the broker's "service started" notice
// show every line of their message above the buttons, and the whole box on the screen.

#include "tests/shell/desktop/DesktopSteps.h"

#include "shell/RobotTrading.h"
#include "shell/frmMsgBox.h"
#include "trademanager/TradeManagerEntry.h"
#include "trademanager/TradeManagerServices.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

using namespace zentor;

namespace {

// Every line of the open box's message is drawn above its button strip, and the box lies on the
// screen; then the box is answered with its button `press` (0-based).
void expectWholeAndPress(MDIMain& main, int press, const char* what) {
    FrmMsgBoxWindow* box = main.msgBox().window();
    ASSERT_NE(box, nullptr) << what;
    test::settleOnDesktop();
    auto* label = box->message();
    const int needed = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
    EXPECT_GE(label->height(), needed) << what;
    EXPECT_LE(label->geometry().bottom(), box->strip()->y()) << what << ": the message runs under the buttons";
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(box->frameGeometry())) << what;
    ASSERT_GT(static_cast<int>(box->buttons().size()), press);
    box->buttons()[static_cast<std::size_t>(press)]->click();
}

}  // namespace

TEST(MessageBoxOnDesktop, TheQuitQuestionAndTheServiceNoticeShowEveryLine) {
    test::LoggedInOnDesktop desk;
    MDIMain& main = desk.main;
    // What the broker holds: two positions the Quit question names.
    auto& entries = main.robotTrading().services().state.TradeManagerEntries;
    for (const char* name : {"NIFTY26DECFUT", "BANKNIFTY26DEC47800CE"}) {
        TradeManagerEntry e;
        e.InUse = true;
        e.ScripID = static_cast<std::int32_t>(entries.size()) + 100;
        e.ScripName = e.TradingSymbol = QLatin1String(name);
        e.Exchange = QStringLiteral("NFO");
        e.NetQty = 50;
        e.NetSide = e.BookSide = QStringLiteral("BUY");
        e.PositionOpen = true;
        e.PositionAtBroker = true;
        entries.push_back(e);
    }

    QTimer::singleShot(400, [&] { expectWholeAndPress(main, 1, "the Quit question"); });  // "Cancel"
    EXPECT_FALSE(main.Form_Unload(1));

    main.msgBox().MsgOk(QStringLiteral(" Zentor Trading service has been started successfully. \r\n"
                                       " Now ready to start automatic tradinf system and \r\n"
                                       " You can manually submit a new order by yourself."),
                        QStringLiteral("Zentor"), 2, 1);
    expectWholeAndPress(main, 0, "the service notice");
}
