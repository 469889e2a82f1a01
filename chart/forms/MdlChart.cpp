/*
 * Opens and closes chart windows through the callbacks of the desk's ChartShell; a callback that
 * is empty is passed over. Opening first picks the window and sets up its dock pane, then hands
 * the symbol to the chart control, lists the window and attaches the charts to the trade manager.
 * Closing looks up the caption, removes the menu entry, unloads the form and then reports. Most
 * steps run in a RunTrapped of their own, so a failure in one leaves the following ones to run.
 */
#include "chart/forms/MdlChart.h"

#include "base/EventLog.h"
#include "base/Trapped.h"
#include "chart/forms/ChartDesk.h"
#include "chart/forms/ChartPane.h"
#include "chart/forms/FrmChart.h"
#include "platform/Basic.h"

#include <limits>

namespace zentor::MdlChart {

namespace {

FrmChart* asChart(QWidget* widget) { return qobject_cast<FrmChart*>(widget); }

// The main window's width in twips goes into the pane's dock size as a 16-bit number: a wider
// window fails the assignment and the pane keeps its dock size.
void setDockWidth(ChartDesk& desk, ChartPane& pane) {
    const ChartShell& shell = desk.shell();
    if (!shell.mainWindowWidth) return;
    const std::int32_t px = shell.mainWindowWidth();
    const std::int64_t twips = std::int64_t{px} * FrmChart::kTwipsPerPixel;
    // The check stands before InitDockHW, so an overflow leaves the pane untouched; the caller's
    // RunTrapped ends the error there. The twips serve for the range check, while the pane itself
    // is given pixels.
    if (twips > std::numeric_limits<std::int16_t>::max() || twips < std::numeric_limits<std::int16_t>::min())
        throw BasicError(6, QStringLiteral("Overflow"));
    pane.InitDockHW(px);
}

}  // namespace

void OpenChartWindow(ChartDesk& desk, const QString& /*formName*/, std::int32_t symbol, bool hidden) {
    const ChartShell& shell = desk.shell();
    // Stays 0 when the callback is empty or fails, which leads to the main chart window below.
    std::size_t listed = 0;
    RunTrapped([&] {
        if (shell.chartEntries) listed = shell.chartEntries().size();
    });

    FrmChart* form = nullptr;
    bool further = false;
    if (listed == 0) {
        // The main chart window receives the chart.
        RunTrapped([&] {
            if (shell.mainChart) form = asChart(shell.mainChart());
        });
        ChartPane* pane = form ? form->FDPane1() : nullptr;
        if (pane) {
            RunTrapped([&] { pane->InitDockStyle(ChartPane::DockToTop); });
            RunTrapped(
                [&] { pane->SetLayoutReference(hidden ? QString() : QStringLiteral("FrmMarketWatch")); });
            RunTrapped([&] { setDockWidth(desk, *pane); });
            RunTrapped([&] { pane->PinState(ChartPane::Pinned); });
        }
        RunTrapped([&] {
            // Without a layoutApplied callback, or while it answers false, the form is not shown
            // here; the pane's visibility is still set.
            if (form && shell.layoutApplied && shell.layoutApplied()) form->show();
        });
        if (pane) RunTrapped([&] { pane->PaneVisible(!hidden); });
    } else {
        further = true;
        RunTrapped([&] {
            if (shell.newChart) form = asChart(shell.newChart());
        });
        if (form) desk.MakeActive(form);
        ChartPane* pane = form ? form->FDPane1() : nullptr;
        if (pane) {
            RunTrapped([&] { pane->InitDockStyle(ChartPane::DockToNone); });
            RunTrapped([&] { pane->PinState(ChartPane::Pinned); });
            RunTrapped([&] { pane->SetLayoutReference(ChartDesk::FormName()); });
            RunTrapped([&] { pane->PaneVisible(!hidden); });
        }
        if (form) form->show();
        // The form is shown even for a hidden chart, so the pane's visibility is set once more
        // after show().
        if (pane) RunTrapped([&] { pane->PaneVisible(!hidden); });
    }
    if (!form) return;

    // Common steps.
    ChartWindow& chart = form->chartWindow();
    chart.StockChart.Tag = QString::number(symbol);
    chart.openFire.sOpenFire_TmLoaded = 0;
    // Stays 0 when the entry could not be added, and the main chart is then not shrunk at the end.
    int entry = 0;
    RunTrapped([&] {
        if (shell.addChartEntry)
            entry = shell.addChartEntry(QString::number(form->hWnd()),
                                        QString::fromLatin1(kNewChartEntryCaption), !hidden);
    });
    RunTrapped([&] {
        if (shell.setFileSepVisible) shell.setFileSepVisible(!hidden);
    });
    RunTrapped([&] {
        if (shell.attachChartsToTradeManager) shell.attachChartsToTradeManager();
    });
    // Shrinks the main chart when a new window was made and its menu entry came back as 2; a
    // result of 3, for example, leaves the main chart's size alone.
    if (further && entry == 2) {
        RunTrapped([&] {
            if (FrmChart* main = shell.mainChart ? asChart(shell.mainChart()) : nullptr)
                main->ShrinkForSecondChart();
        });
    }
}

void CloseChartWindow(ChartDesk& desk, std::uint64_t hWnd) {
    FrmChart* form = desk.FormByHandle(hWnd);
    if (!form) return;
    const ChartShell& shell = desk.shell();
    const QString handleText = QString::number(hWnd);
    QString caption;
    RunTrapped([&] {
        if (!shell.chartEntries) return;
        for (const auto& [tag, text] : shell.chartEntries()) {
            const std::optional<double> number = basic::strictNumber(tag);
            // No early exit: with two entries for the same handle the later one gives the caption.
            if (number && *number == static_cast<double>(hWnd)) caption = text;
        }
    });
    // A workspace load empties the Window menu's chart list before it closes the charts: the
    // notice then names the chart by its own caption, as its entry did.
    if (caption.isEmpty()) caption = form->chartWindow().Caption;
    // The entry goes first, through the menu's own removal, which also hides the separator when
    // it was the last one.
    RunTrapped([&] {
        if (shell.updateChartListMenu) shell.updateChartListMenu(handleText, caption, 1);
    });
    // From here on the form is not touched: the caption is already copied and the remaining steps
    // use the handle alone.
    RunTrapped([&] { form->Form_Unload(); });
    RunTrapped([&] {
        if (shell.closeWindow) shell.closeWindow(hWnd);
    });
    const QString text = caption + QStringLiteral(" closed successfully.");
    RunTrapped([&] {
        if (shell.setPanelText) shell.setPanelText(1, text);
    });
    RunTrapped([&] {
        std::uint32_t colour = 0;
        if (shell.othersTextColour) colour = shell.othersTextColour();
        desk.services().eventLog.LogEvent(text, colour);
    });
}

}  // namespace zentor::MdlChart
