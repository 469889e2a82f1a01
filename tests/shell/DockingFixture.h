/*
 * Runs the shell's docking, layout and workspace classes over a temporary folder and registry
 * file, with only the windows' contents faked. Windows come from factories registered by name, and
 * a request to open a chart by symbol arrives at openChart through a hook. The chartEntries count
 * ties the parts together: openChart raises it, the entries remover sets it to zero, and the
 * layouts ask whether it is above zero. A test that expects a question box calls answerWith before
 * the step that opens the box.
 */
#pragma once

// A main window with its dock frame, the window collection and fake windows (plain QWidgets) for
// every dockable window the layouts name, plus fake chart windows that carry their symbol in Tag.

#include "base/ClsErrorLogs.h"
#include "base/ShellState.h"
#include "platform/Clock.h"
#include "platform/RegistryStore.h"
#include "shell/DockFrame.h"
#include "shell/ShellWindows.h"
#include "shell/WindowLayouts.h"
#include "shell/frmMsgBox.h"
#include "shell/rules/WorkspaceStore.h"
#include "tests/support/TempRoot.h"

#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <memory>

namespace zentor::test {

inline const QStringList& dockableWindowNames() {
    static const QStringList names{"FrmToolbarStandard", "FrmToolbarChart",  "FrmToolbarRoboticTrade",
                                   "FrmToolbarPeriod",   "FrmToolbarColors", "FrmToolbarStudies",
                                   "FrmStockPanel",      "FrmMessageEvents", "FrmActionWatch",
                                   "FrmTradeManager",    "FrmMarketWatch",   "FrmTAVOPortfolioManager",
                                   "FrmBrowser"};
    return names;
}

// Presses the button with this caption in the box's window as soon as it shows, keeping the
// question that was asked.
inline void answerWith(frmMsgBox& box, const QString& caption, QString* asked) {
    // The timer fires only when an event loop runs, so the press reaches a box that is waiting in
    // its own loop. It fires once: if the box has no window by then, nothing is pressed. The box
    // and the string behind asked must still exist at that moment.
    QTimer::singleShot(0, [&box, caption, asked] {
        FrmMsgBoxWindow* w = box.window();
        if (!w) return;
        if (asked) *asked = w->message()->text();
        for (QPushButton* b : w->buttons()) {
            if (b->text() == caption) b->click();
        }
    });
}

struct DockingFixture {
    explicit DockingFixture(const QStringList& built = dockableWindowNames(), bool charts = true) {
        shell.ProductName = QStringLiteral("Zentor");
        shell.AppName = shell.DefaultWorkspaceName = QStringLiteral("ZentorPlatform");
        main.resize(1200, 800);
        for (const QString& name : built) {
            // mid(3) drops the leading "Frm", so FrmStockPanel is registered with StockPanel as
            // its second argument.
            windows.RegisterFactory(name, name.mid(3), [name] {
                auto* w = new QWidget;
                w->setObjectName(name);
                return w;
            });
        }
        if (charts) {
            windows.RegisterFactory("FrmChart", "Chart", [] { return new QWidget; });
            windows.setSymbolCount([] { return 500; });
            windows.setOpenChartWindow([this](std::int32_t symbol, std::int32_t, std::int32_t) { openChart(symbol); });
            windows.setChartEntriesRemover([this] { chartEntries = 0; });
        }
    }

    // The chart module's OpenChartWindow: the first chart is the main chart window.
    ShellWindow* openChart(std::int32_t symbol) {
        // Each call counts, so reopening a three-chart layout after the entries remover has run
        // leaves chartEntries at 3.
        ShellWindow* chart = windows.LoadedCharts().empty() ? windows.MainChart() : windows.NewChart();
        chart->Tag = QString::number(symbol);
        chart->Show();
        ++chartEntries;
        return chart;
    }

    ShellWindow* win(const QString& name) { return windows.Find(name); }
    bool visible(const QString& name) {
        ShellWindow* w = win(name);
        return w && w->pane()->PaneVisible();
    }
    std::vector<ShellWindow*> charts() {
        std::vector<ShellWindow*> out;
        for (ShellWindow* w : windows.Loaded()) {
            if (w->Name() == "FrmChart") out.push_back(w);
        }
        return out;
    }
    QString errorLog() { return QString::fromUtf8(TempRoot::readAll(root.path("Logs/Error.txt"))); }

    // Members are built in this order and destroyed in reverse. The folder comes before the
    // registry file inside it, the main window and registry before the frame, and the frame before
    // the windows, so a new member belongs after everything it uses.
    TempRoot root;
    ManualClock clock;
    ClsErrorLogs errorLogs{root.root().root()};
    RegistryStore registry{root.path("registry.json")};
    ShellState shell;
    QMainWindow main;
    DockFrame frame{main, registry};
    ShellWindows windows{frame};
    int chartEntries = 0;
    WindowLayouts layouts{windows, frame, errorLogs, clock, [this] { return chartEntries > 0; }};
    WorkspaceStore store{registry, shell, windows};
};

}  // namespace zentor::test
