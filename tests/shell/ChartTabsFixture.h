#pragma once

// The main window (1200 x 800, shown) with two chart windows stacked as tabs, each loaded by its
// own timer from the quote store's minutes as a chart reopened from a workspace is: NIFTY (scrip 1)
// at one minute, then BANKNIFTY (scrip 2) at 15 minutes, the period toolbar at one minute. SBIN
// (scrip 3) has its minutes too and no chart yet. The clock at 10:45 after minutes from 09:15 up
// to 10:44. For the tests of which chart the toolbars act on and what each chart is built in.

#include "base/ClsRegistry.h"
#include "chart/control/ChartFiles.h"
#include "chart/forms/ChartCycle.h"
#include "chart/forms/ChartDesk.h"
#include "chart/forms/FrmChart.h"
#include "chart/forms/FrmIndicators.h"
#include "chart/forms/FrmToolbarPeriod.h"
#include "chart/window/ChartTimer.h"
#include "chart/window/ChartWindow.h"
#include "marketdata/MdlServerClock.h"
#include "marketdata/QuoteStore.h"
#include "platform/IniFile.h"
#include "platform/grid/FlexGrid.h"
#include "program/Program.h"
#include "shell/AccountServices.h"
#include "shell/FrmMessageEvents.h"
#include "shell/MDIMain.h"
#include "shell/MainMenu.h"
#include "shell/ShellWindows.h"
#include "tests/shell/ProgramFixture.h"
#include "tests/shell/WorkspaceDialogHand.h"
#include "trademanager/TradeManagerEntry.h"

#include <QApplication>
#include <QAction>
#include <QDockWidget>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <chrono>
#include <cmath>
#include <memory>

namespace zentor::test {

struct ChartTabsFixture : ProgramFixture {
    static constexpr std::int32_t kScrips = 3;
    std::unique_ptr<MDIMain> main;
    QStringList boxes;  // the message boxes answered: "title|text"

    ChartTabsFixture() {
        clock->advance(std::chrono::minutes(105));
        program->serverClock().SetServerClock(QStringLiteral("14/12/2026 10:45:00"));
        QuoteStore& quotes = program->quotes();
        quotes.Recreate(kScrips);
        const char* names[] = {"NIFTY", "BANKNIFTY", "SBIN"};
        for (std::int32_t id = 1; id <= kScrips; ++id) {
            SymbolRecord& s = *quotes.SymbolAt(id);
            s.ScripName = s.TradingSymbol = QLatin1String(names[id - 1]);
            s.Exchange = QStringLiteral("NSE");
            s.SegmentEnabled = true;
            s.SegmentCode = 1;
            s.LotSize = 1;
            s.LotMultiplier = 1;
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
        for (std::int32_t id = 1; id <= kScrips; ++id) main->chartLive().backfill.of(quotes, id).BackfillDone = true;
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
    // The tab bar of the main window that holds the pane's tab, and the tab's index there.
    static std::pair<QTabBar*, int> tabOf(const QWidget& mainWindow, QWidget* window) {
        QDockWidget* dock = dockOf(window);
        for (QTabBar* bar : mainWindow.findChildren<QTabBar*>(QString(), Qt::FindDirectChildrenOnly)) {
            for (int i = 0; i < bar->count(); ++i)
                if (bar->tabData(i).value<quintptr>() == reinterpret_cast<quintptr>(dock)) return {bar, i};
        }
        return {nullptr, -1};
    }
    std::pair<QTabBar*, int> tabOf(FrmChart* form) const { return tabOf(*main, form); }
    // The event log's texts, newest first.
    QStringList eventTexts() const {
        QStringList texts;
        const QAbstractItemModel& book = main->messageEvents().book();
        for (int row = 1; row < book.rowCount(); ++row) texts << book.index(row, 1).data().toString();
        return texts;
    }

    // A trade of the scrip at `hhmmss` of the fixture's day, and a tick of every chart's timer.
    void trade(std::int32_t scrip, double price, const char* hhmmss) {
        SymbolRecord& s = *program->quotes().SymbolAt(scrip);
        s.LastPrice = price;
        s.LastTradeQty += 1;
        s.LastTradeTime = QString(QStringLiteral("20261214") + QLatin1String(hhmmss)).toDouble();
        cycle();
    }
    // The minute of the day the chart's newest bar starts at.
    int newestBarMinute(std::int32_t scrip) const {
        const ChartWindow& w = *chartOf(scrip);
        const double date = w.StockChart.GetJDate(w.PriceSeriesName(".close"), w.StockChart.RecordCount());
        return static_cast<int>(std::lround((date - std::floor(date)) * 1440));
    }

    // The trader brings the chart's tab to the front and the status timer's second follows.
    void bringToFront(FrmChart* form) {
        const auto [bar, index] = tabOf(form);
        if (bar == nullptr) return;
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
        QCoreApplication::processEvents();
        statusSecond();
    }
    QToolButton* periodButton(const QString& key) const {
        return main->findChild<QToolButton*>(QStringLiteral("Toolbar1_") + key);
    }
    // The keys of the period toolbar's buttons that are lit.
    QStringList litPeriodButtons() const {
        QStringList lit;
        for (QToolButton* b : main->findChildren<QToolButton*>())
            if (b->objectName().startsWith(QLatin1String("Toolbar1_")) && b->isChecked())
                lit << b->objectName().mid(9);
        return lit;
    }
    // An item of a drop-down list of the period toolbar (button 10's intervals, 12's periods).
    void choosePeriodListItem(int position, const char* key) {
        auto* toolbar = main->findChild<FrmToolbarPeriod*>();
        QAction* item = toolbar ? toolbar->buttonMenuItem(position, QLatin1String(key)) : nullptr;
        if (item) item->trigger();
    }

    // "Add &Indicators" of the chart's own menu, a "Simple Moving Average" added and the picker
    // closed with OK, which writes the layout template from that chart.
    bool addMovingAverage(FrmChart* form) {
        if (!main->account().master().isOpen() && !main->account().master().OpenMasterDatabase()) return false;
        form->menu().action(QStringLiteral("mnuAddIndicators"))->trigger();
        auto* picker = main->findChild<FrmIndicators*>();
        if (!picker) return false;
        grid::FlexGrid* grid = picker->FlxIndicator(0);
        for (int r = 0; r < grid->gridModel().rowCount(); ++r)
            if (grid->gridModel().text(r, 1) == QLatin1String("Simple Moving Average")) grid->setCurrentCell(r, 1);
        picker->CmdAddIndicator(0)->click();
        picker->findChild<QPushButton*>(QStringLiteral("CmdOk"))->click();
        // The refresh the close asks for.
        for (int i = 0; i < 10 && form->chartWindow().requests.ReqChartRefresh; ++i) cycle();
        return form->chartWindow().StockChart.HasSeries(QStringLiteral("Simple Moving Average"));
    }
    // The bar interval the layout template on disk was saved with.
    int templateBarInterval() const {
        QFile file(ChartFiles::generalTemplatePath(program->root()));
        if (!file.open(QIODevice::ReadOnly)) return 0;
        const QJsonObject layout = QJsonDocument::fromJson(file.readAll()).object()[QLatin1String("layout")].toObject();
        return layout[QLatin1String("barInterval")].toInt();
    }

    // The interval a workspace stored for the chart of the scrip; 0 when it holds no such chart.
    int storedInterval(const QString& workspace, std::int32_t scrip) const {
        ClsRegistry registry(program->registry());
        const QString key = main->workspaces().LayoutsKey() + QLatin1Char('\\') + workspace;
        const int charts = registry.GetRegValue(HKEY_CURRENT_USER, key, QStringLiteral("_CHART")).toInt();
        for (int n = 1; n <= charts; ++n)
            if (registry.GetRegValue(HKEY_CURRENT_USER, key, QString::number(n)).toInt() == scrip)
                return registry.GetRegValue(HKEY_CURRENT_USER, key, QStringLiteral("%1_INTERVAL").arg(n)).toInt();
        return 0;
    }

    // The chart's trade-manager entry; null before the chart's first load bound one.
    TradeManagerEntry* entryOf(std::int32_t scrip) const {
        const ChartWindow* w = chartOf(scrip);
        TradeManagerState& table = program->tradeManager();
        if (!w || w->scrip.TradeManagerID < 1 || w->scrip.TradeManagerID > table.upperBound()) return nullptr;
        return &table.at(w->scrip.TradeManagerID);
    }

    // The chart's tab is the one in front: its dock lies on the window, not moved off it.
    static bool inFront(QWidget* window) {
        QDockWidget* dock = dockOf(window);
        return dock && dock->isVisible() && dock->geometry().right() >= 0 && dock->geometry().bottom() >= 0;
    }
};

}  // namespace zentor::test
