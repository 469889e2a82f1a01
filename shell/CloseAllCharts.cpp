/*
 * Asks the trader, closes the loaded charts one by one, then clears what hung on them: the chart
 * entries, the stored scrip ids and the idle trade-manager entries. The closing count then goes to
 * the panel, the event log and the popup. Apart from fetching the chart list, the work runs in
 * separate trapped steps, and a service left unset skips its own part.
 */
#include "shell/CloseAllCharts.h"
#include "base/Trapped.h"

#include "base/EventLog.h"
#include "components/controls/popup/ClassPopup.h"
#include "shell/frmMsgBox.h"
#include "shell/rules/WorkspaceStore.h"

namespace zentor {

std::int32_t CloseAllCharts(const CloseAllChartsServices& s) {
    const auto step = [](const std::function<void()>& f) { RunTrapped(f); };

    // The trade manager's entries go with the charts: the trader agrees first.
    if (s.msgBox) {
        std::int32_t alignment = 1;
        std::int32_t defaultButton = 2;
        // Stays 0 unless the box hands back an answer, so a box that fails inside its step counts
        // as a refusal.
        std::int32_t answer = 0;
        step([&] {
            answer = s.msgBox->MsgCstm(
                QStringLiteral(
                    "Close all chart windows?\nTrade manager entries without an open position or a "
                    "working order are removed as well; entries with an open position or a working order "
                    "are kept, their positions open, with no strategy to manage them."),
                QStringLiteral("Close All Charts"), 4, alignment, defaultButton, false, 0,
                {QStringLiteral("Close Charts"), QStringLiteral("Cancel")});
        });
        // 1 is the first caption, "Close Charts"; any other answer leaves before a chart or entry
        // is touched. Without a message box the command goes ahead unasked.
        if (answer != 1) return -1;
    }

    std::int32_t closed = 0;
    if (s.charts) {
        // Each chart closes as the trader would close it, naming its entry; what is left of the
        // entries goes after them.
        for (const ChartWindowSet::Chart& chart : s.charts->LoadedCharts()) {
            ++closed;
            step([&] { s.charts->CloseChart(chart.handle); });
        }
        step([&] { s.charts->RemoveChartEntries(); });
    }
    step([&] {
        if (s.store) s.store->ClearClosedChartScripIds();
    });
    step([&] {
        if (s.dropEntriesWithoutOpenPositions) s.dropEntriesWithoutOpenPositions();
    });

    // One text serves the panel and the log: three charts give "3 Charts closed successfully.",
    // and no charts give 0 in the same words.
    const QString count = QString::number(closed);
    const QString done = count + QStringLiteral(" Charts closed successfully.");
    step([&] {
        if (s.setPanel1Text) s.setPanel1Text(done);
    });
    step([&] {
        if (s.eventLog) s.eventLog->LogEvent(done, s.othersTextColour ? s.othersTextColour() : 0);
    });
    step([&] {
        // Leaves this step only; the count is still returned.
        if (!s.popupMessages) return;
        ClassPopup& popup = s.popupMessages();
        popup.setBackColor(0xFFFFFF);
        popup.setTextColor(2);
        popup.setHideIntravel(2000);
        popup.setTransparency(200);
        popup.setMessageTitle(QStringLiteral("Charts!"));
        popup.setMessage(count + QStringLiteral(" Charts closed."));
        popup.setUserTheams(true);
        popup.SetPopupMessage();
    });
    return closed;
}

}  // namespace zentor
