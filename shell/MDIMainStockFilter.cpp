// The main window's stock filter and scan reports: the standard toolbar's stock filter window and
// the "&Scan Report" command.

#include "base/MasterDatabase.h"
#include "chart/forms/ChartDesk.h"
#include "chart/forms/ChartFileDialog.h"
#include "chart/forms/FrmChart.h"
#include "chart/window/ChartWindow.h"
#include "program/Program.h"
#include "shell/AccountServices.h"
#include "shell/MDIMain.h"
#include "shell/MdlFlexGridHTML.h"
#include "shell/MonitorsDesk.h"
#include "stockfilter/ScanReports.h"
#include "stockfilter/windows/FrmStockFilter.h"

#include <QMessageBox>

namespace zentor {

// Collects what the filter window needs as references and callbacks, then runs it modally. The
// message callbacks capture the local `window` by reference because they must exist before the
// dialog does; `window` is declared first, so it outlives the dialog that calls them.
void MDIMain::ShowStockFilter() {
    FrmStockFilter* window = nullptr;
    FrmStockFilterServices services{
        account_->master().MasterDB(),
        [this]() -> PriceHistoryStore* {
            // Looked up again on each call, so the filter gets null while the price history is not
            // open and the store itself once it is.
            PriceHistoryStore& history = monitors_->history();
            return history.IsOpen() ? &history : nullptr;
        },
        [this] { return program_.serverClock().ServerClock(); },
        program_.root().root(),
        [&window](StockFilterIcon icon, const QString& text, const QString& title) {
            const QMessageBox::Icon shown = icon == StockFilterIcon::Critical      ? QMessageBox::Critical
                                            : icon == StockFilterIcon::Exclamation ? QMessageBox::Warning
                                                                                   : QMessageBox::Information;
            QMessageBox box(shown, title, text, QMessageBox::Ok, window);
            box.exec();
        },
        [&window](const QString& text, const QString& title) {
            QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Yes | QMessageBox::No, window);
            return box.exec() == QMessageBox::Yes;
        },
        [&window](const QString& initDir, const QString& filter) -> QString {
            const std::optional<FileDialogAnswer> answer = RunFileDialog(window, FileDialogRequest{true, {}, {}, initDir, filter});
            // A cancelled dialog comes back as an empty path, the only sign of it the filter
            // window receives.
            return answer ? answer->fileName : QString();
        },
        [](const grid::FlexGridModel& grid, const QString& path) {
            return MdlFlexGridHTML::SaveGridAsHTML(grid, path);
        }};
    FrmStockFilter dialog(std::move(services), this);
    // Must come before exec(): from here on the boxes raised by the callbacks have the filter
    // window as their parent instead of none.
    window = &dialog;
    dialog.exec();
}

// Writes one trade activity report per open chart that has a scrip, then a single volume trend
// report over the master scans, even when no chart is open. A failure does not stop the run;
// failures are gathered and decide the icon and text of the one closing message.
void MDIMain::ScanReport() {
    const QString reports = program_.root().reportsDir();
    const MasterScanStore& scans = program_.quotes().MasterScans();
    QStringList failures;
    for (FrmChart* form : chartDesk_->Forms()) {
        if (form == nullptr) continue;
        const ChartWindow& chart = form->chartWindow();
        if (chart.scrip.COMP.isEmpty()) continue;
        failures << MdlMasterScan::WriteScanTradeActivity(reports, scans, chart.scrip.CompCode, chart.scrip.COMP);
    }
    failures << MdlMasterScan::WriteScanVolumeTrend(reports, scans);
    QMessageBox box(failures.isEmpty() ? QMessageBox::Information : QMessageBox::Critical, program_.shell().AppName,
                    MdlMasterScan::ScanReportMessage(failures), QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("ScanReportMessage"));
    box.exec();
}

}  // namespace zentor
