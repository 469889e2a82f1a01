#pragma once

// The main window (1200 x 800, shown) with two chart windows stacked as tabs, each loaded by its
// own timer from the quote store's minutes as a chart reopened from a workspace is: NIFTY (scrip 1)
// at one minute, then BANKNIFTY (scrip 2) at 15 minutes, the period toolbar at one minute. The
// clock at 10:45 after minutes from 09:15. For the tests of which chart the toolbars act on.

#include "chart/forms/ChartCycle.h"
#include "chart/forms/ChartDesk.h"
#include "chart/forms/FrmChart.h"
#include "chart/window/ChartTimer.h"
#include "chart/window/ChartWindow.h"
#include "marketdata/MdlServerClock.h"
#include "marketdata/QuoteStore.h"
#include "platform/IniFile.h"
#include "program/Program.h"
#include "shell/FrmMessageEvents.h"
#include "shell/MDIMain.h"
#include "shell/MainMenu.h"
#include "shell/ShellWindows.h"
#include "tests/shell/ProgramFixture.h"
#include "tests/shell/WorkspaceDialogHand.h"

#include <QApplication>
#include <QAction>
#include <QDockWidget>
#include <QMessageBox>
#include <QTabBar>
#include <QTimer>
#include <chrono>
#include <memory>

namespace zentor::test {

struct ChartTabsFixture : ProgramFixture {
    std::unique_ptr<MDIMain> main;
    QStringList boxes;  // the message boxes answered: "title|text"

    ChartTabsFixture() {
        clock->advance(std::chrono::minutes(105));
        program->serverClock().SetServerClock(QStringLiteral("14/12/2026 10:45:00"));
        QuoteStore& quotes = program->quotes();
        quotes.Recreate(2);
        const char* names[] = {"NIFTY", "BANKNIFTY"};
        for (std::int32_t id = 1; id <= 2; ++id) {
            SymbolRecord& s = *quotes.SymbolAt(id);
            s.ScripName = s.TradingSymbol = QLatin1String(names[id - 1]);
            s.Exchange = QStringLiteral("NSE");
            s.SegmentEnabled = true;
            s.SegmentCode = 1;
            auto& bars = quotes.BarsAt(id)->Bars;
            bars.assign(1, TickBar{});
            for (int m = 15; m < 105; ++m) {
                const double c = 100 * id + (m % 7);
                bars.push_back(TickBar{m - 14, 20261214090000.0 + (m / 60) * 10000 + (m % 60) * 100, c, c + 2,
                                       c - 2, c + 1, 10});
            }
        }
        IniFile charts(root.path(QStringLiteral("\\settings\\Charts.ini")));
        charts.write(QStringLiteral("CHART PROPERTIES"), QStringLiteral("ChartType"), QStringLiteral("1"));
        charts.write(QStringLiteral("TOOLBAR PERIOD"), QStringLiteral("ToolBarChartIntravel"), QStringLiteral("1"));

        main = std::make_unique<MDIMain>(*program);
        main->resize(1200, 800);
        main->show();
        for (std::int32_t id = 1; id <= 2; ++id) main->chartLive().backfill.of(quotes, id).BackfillDone = true;
        answerMessageBoxes(*main, boxes);
        // The toolbars the login shows.
        for (const char* toolbar : {"FrmToolbarChart", "FrmToolbarPeriod"})
            if (ShellWindow* w = main->windows().Reference(QLatin1String(toolbar))) w->Show();
        main->windows().OpenChart(1, 1, 0);
        main->windows().OpenChart(2, 15, 0);
        for (int i = 0; i < 10 && !(loaded(1) && loaded(2)); ++i) cycle();
    }

    FrmChart* formOf(std::int32_t scrip) const {
        for (FrmChart* form : main->chartDesk().Forms())
            if (form->chartWindow().scrip.ScripID == scrip) return form;
        return nullptr;
    }
    ChartWindow* chartOf(std::int32_t scrip) const {
        FrmChart* form = formOf(scrip);
        return form ? &form->chartWindow() : nullptr;
    }
    bool loaded(std::int32_t scrip) const {
        const ChartWindow* w = chartOf(scrip);
        return w && w->StockChart.RecordCount() > 2;
    }
    // One tick of every chart's timer.
    void cycle() {
        for (FrmChart* form : main->chartDesk().Forms()) main->chartCycle().liveOf(form)->timTimer_Timer();
        QCoreApplication::processEvents();
    }
    // A second of the main window's status timer.
    void statusSecond() {
        clock->advance(std::chrono::seconds(1));
        main->Timer_AppStatus_Timer();
    }

    static QDockWidget* dockOf(QWidget* window) {
        for (QWidget* w = window; w != nullptr; w = w->parentWidget())
            if (auto* dock = qobject_cast<QDockWidget*>(w)) return dock;
        return nullptr;
    }
    // The tab bar of the main window that holds the chart's tab, and the tab's index there.
    std::pair<QTabBar*, int> tabOf(FrmChart* form) const {
        QDockWidget* dock = dockOf(form);
        for (QTabBar* bar : main->findChildren<QTabBar*>(QString(), Qt::FindDirectChildrenOnly)) {
            for (int i = 0; i < bar->count(); ++i)
                if (bar->tabData(i).value<quintptr>() == reinterpret_cast<quintptr>(dock)) return {bar, i};
        }
        return {nullptr, -1};
    }
    // The event log's texts, newest first.
    QStringList eventTexts() const {
        QStringList texts;
        const QAbstractItemModel& book = main->messageEvents().book();
        for (int row = 1; row < book.rowCount(); ++row) texts << book.index(row, 1).data().toString();
        return texts;
    }

    // The chart's tab is the one in front: its dock lies on the window, not moved off it.
    static bool inFront(QWidget* window) {
        QDockWidget* dock = dockOf(window);
        return dock && dock->isVisible() && dock->geometry().right() >= 0 && dock->geometry().bottom() >= 0;
    }
};

}  // namespace zentor::test
