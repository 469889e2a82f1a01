// The portfolio window in the running workstation against the local simulator: the View menu's
// "&TAVO - Portfolio Manager" and the General layout's pane, a portfolio entered in the entry
// dialog and started from the grid's menu, and its engine stepping it on the simulator's NIFTY
// options in paper trading until both legs hold the first stage.

#include "monitors/panes/windows/FrmIndexWatch.h"
#include "orders/OrderPipeline.h"
#include "platform/DateTime.h"
#include "platform/grid/FlexGrid.h"
#include "program/Program.h"
#include "settings_store/RobotSettings.h"
#include "shell/AccountServices.h"
#include "shell/MDIMain.h"
#include "shell/MainMenu.h"
#include "shell/RobotTrading.h"
#include "shell/TAVODesk.h"
#include "tavo/TAVOPortfolioGrid.h"
#include "tavo/TAVOState.h"
#include "tavo/windows/FrmTAVOPortfolioManager.h"
#include "tavo/windows/frmTAVOStrategy.h"
#include "tests/shell/LoginFixture.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

using namespace zentor;

namespace {

// The simulator's near NIFTY future, the underlying that "NIFTY" names.
std::int32_t niftyFuture(QuoteStore& quotes) {
    for (std::int32_t i = 1; i <= quotes.SymbolCount(); ++i) {
        const SymbolRecord& s = *quotes.SymbolAt(i);
        if (s.ScripName == QLatin1String("NIFTY") && s.InstrumentType == QLatin1String("FUTIDX")) return i;
    }
    return 0;
}

}  // namespace

TEST(TAVOPortfolioMain, APortfolioEnteredInTheDialogRunsOnTheSimulatorsOptionsInPaperTrading) {
    test::LoginFixture f;
    ASSERT_NO_FATAL_FAILURE(f.start({1, QStringLiteral("DEMO"), QStringLiteral("DEMO123")}));
    MDIMain main(*f.program);
    f.answerBoxes(&main);
    // Maximised on the desktop, as the trader keeps it: the portfolio pane in the top band.
    main.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    main.showMaximized();
    main.account().ShowLogin();
    ASSERT_TRUE(f.waitFor([&] { return f.program->shell().IsLoggedIn; })) << f.boxes.join(u'\n').toStdString();

    // The General layout shows the window's pane; the View menu's item follows it.
    auto* pane = main.findChild<QDockWidget*>(FrmTAVOPortfolioManager::WindowName());
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->isVisible());
    QAction* item = main.menu().action(QStringLiteral("mnuTAVOPortfolioManager"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_TRUE(item->isChecked());
    item->trigger();
    EXPECT_FALSE(pane->isVisible());
    EXPECT_FALSE(item->isChecked());
    item->trigger();
    EXPECT_TRUE(pane->isVisible());
    EXPECT_TRUE(item->isChecked());
    FrmTAVOPortfolioManager* window = main.tavo().window();
    ASSERT_NE(window, nullptr);
    pane->raise();

    // Paper trading, the NFO session open from the start of the day.
    RobotSettings& settings = f.program->robotSettings();
    settings.StartTimeOn = 1;
    settings.NseStartTime = 1.0 / 86400;
    settings.StopTimeOn = 0;
    settings.StopNewOrderOn = 0;
    TradeManagerState& state = f.program->tradeManager();
    state.TradingType = TradingTypes::Automatic;
    state.TradingState = TradingStates::Paper;

    // The entry dialog from the grid's menu: NIFTY at the money, SWAP, QIPL on "QIPL TYPE 1".
    window->menuItem(QStringLiteral("mnuTAVOAdminOptionSpread"))->trigger();
    frmTAVOStrategy* dialog = window->entryDialog();
    ASSERT_NE(dialog, nullptr);
    // Its title bar (above its own rectangle) lies below the menu bar, clear of the index ticker
    // on the screen's first row, so the trader can drag it.
    {
        constexpr int kTitleBar = 30;
        const QRect title(dialog->geometry().left(), dialog->geometry().top() - kTitleBar, dialog->width(), kTitleBar);
        EXPECT_GE(title.top(), main.menuBar()->mapToGlobal(QPoint(0, main.menuBar()->height())).y());
        if (FrmIndexWatch* ticker = main.IndexWatchWindow(); ticker && ticker->isVisible()) {
            EXPECT_FALSE(title.intersects(ticker->frameGeometry()));
        }
    }
    ASSERT_TRUE(f.program->tavo().TAVOIncrementTablesLoaded);
    const auto pick = [&](const char* combo, const char* text) {
        QComboBox* c = dialog->combo(QString::fromLatin1(combo));
        const int index = c->findText(QString::fromLatin1(text));
        ASSERT_GE(index, 0) << combo << " " << text;
        c->setCurrentIndex(index);
        Q_EMIT c->activated(index);
    };
    pick("cboUnderlying", "NIFTY");
    pick("cboMoneyness", "ATM");
    pick("cboStrikeProcessType", "SWAP");
    pick("cboPattern", "QIPL");
    pick("cboIncrementalTable", "QIPL TYPE 1");
    pick("cboStagePause", "NO");
    f.boxes.clear();
    dialog->findChild<QPushButton*>(QStringLiteral("cmdTAVOAdd"))->click();
    ASSERT_EQ(f.program->tavo().upperBound(), 1) << f.boxes.join(u'\n').toStdString();
    EXPECT_TRUE(f.boxes.join(u'\n').contains(QStringLiteral("The option spread has been created successfully")))
        << f.boxes.join(u'\n').toStdString();
    dialog->findChild<QPushButton*>(QStringLiteral("cmdTAVOCancel"))->click();
    const std::int32_t underlying = niftyFuture(f.program->quotes());
    ASSERT_GT(underlying, 0);
    EXPECT_EQ(f.program->tavo().at(1).UnderlyingScripId, underlying);

    // Started from the grid's menu on its row.
    window->timTimer_Timer();
    grid::FlexGrid& grid = window->FlxPortfolioManager();
    ASSERT_EQ(grid.gridModel().text(1, TAVOGrid::ID), QStringLiteral("1"));
    grid.setCurrentCell(1, TAVOGrid::Underlying);
    window->menuItem(QStringLiteral("mnuStart"))->trigger();
    ASSERT_TRUE(f.program->tavo().at(1).Running);

    const auto errorLog = [&] {
        QFile file(f.program->errorLogs().logsFolder() + QStringLiteral("/Error.txt"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    // The feed's prices reach the future; then the window's timer steps the engine and the robot
    // timer fills the legs' orders on paper.
    ASSERT_TRUE(f.waitFor([&] { return f.program->quotes().SymbolAt(underlying)->LastPrice > 0; }));
    const auto legsFilled = [&] {
        const TAVOPortfolio& p = f.program->tavo().at(1);
        if (!p.InitLegsDone || !state.isEntryId(p.CallTradeManagerID) || !state.isEntryId(p.PutTradeManagerID))
            return false;
        return state.at(p.CallTradeManagerID).NetQty > 0 && state.at(p.PutTradeManagerID).NetQty > 0;
    };
    ASSERT_TRUE(f.waitFor([&] {
        window->timTimer_Timer();
        QMetaObject::invokeMethod(main.Timer_RoboTrade(), "timeout", Qt::DirectConnection);
        return legsFilled();
    })) << errorLog().toStdString();

    const TAVOPortfolio& p = f.program->tavo().at(1);
    EXPECT_TRUE(f.program->tavo().TAVONfoSessionOpen);
    EXPECT_TRUE(p.QtyUpdated);
    EXPECT_GE(p.TransCount, 1);
    const SymbolRecord& call = *f.program->quotes().SymbolAt(p.CallScripId);
    const SymbolRecord& put = *f.program->quotes().SymbolAt(p.PutScripId);
    EXPECT_EQ(call.ScripName, QStringLiteral("NIFTY"));
    EXPECT_EQ(call.OptionType, QStringLiteral("CE"));
    EXPECT_EQ(put.OptionType, QStringLiteral("PE"));
    EXPECT_EQ(call.StrikePrice.toInt(), p.CallStrike);
    // ATM: both legs within a strike step of the underlying's first price.
    EXPECT_LE(std::abs(p.CallStrike - p.LastUnderlyingPrice), 50);
    const TradeManagerEntry& callLeg = state.at(p.CallTradeManagerID);
    EXPECT_EQ(callLeg.ScripID, p.CallScripId);
    EXPECT_EQ(callLeg.NetSide, QStringLiteral("BUY"));
    EXPECT_TRUE(callLeg.RobotTradeOn);
    EXPECT_EQ(callLeg.ChartStrategyID, kTAVOLegStrategyID);

    // The grid shows the running portfolio with its strikes, and "Option Spread" is greyed.
    window->timTimer_Timer();
    const grid::FlexGridModel& m = grid.gridModel();
    EXPECT_EQ(m.text(1, TAVOGrid::CallStrike), QString::number(p.CallStrike));
    EXPECT_EQ(m.text(1, TAVOGrid::PutStrike), QString::number(p.PutStrike));
    EXPECT_EQ(m.backColor(1, TAVOGrid::CallStrike), TAVOGrid::kCyan);
    EXPECT_FALSE(window->menuItem(QStringLiteral("mnuTAVOOptionSpread"))->isEnabled());

    // A look at the window, kept beside the test (not committed).
    window->grab().save(QStringLiteral("tavo_portfolio_manager.png"));
}
