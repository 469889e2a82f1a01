/*
 * Carries out the chart commands for files and printing on the desk's active chart. The file
 * commands share one path: find the chart, make the folder, ask for a file name, then read or
 * write, and the first step that does not succeed decides the FileOutcome. Loading goes through
 * openInto, which takes the actual reading as a function. A BasicError from reading, writing or
 * printing becomes a report to the user and the outcome Failed, so it does not reach the caller.
 */
#include "chart/forms/MdlChartFiles.h"

#include "base/EventLog.h"
#include "base/Trapped.h"
#include "chart/control/ChartFiles.h"
#include "chart/forms/ChartDesk.h"
#include "chart/forms/FrmChart.h"
#include "chart/view/ChartExport.h"
#include "chart/window/ChartFileRules.h"
#include "marketdata/ContractLookup.h"
#include "marketdata/MdlServerClock.h"
#include "platform/BasicError.h"
#include "platform/DateTime.h"

#include <QDir>
#include <QJsonObject>
#include <functional>
#include <QPrinter>

namespace zentor::MdlChart {

namespace {

using namespace ChartFileRules;

QString folderOf(const ChartDesk& desk, const char* name) {
    return desk.services().root.root() + u'/' + QLatin1String(name);
}

// Makes the folder; false (reported) when it cannot be made.
bool makeFolder(ChartDesk& desk, const QString& folder, const QString& title) {
    // mkpath also gives true for a folder that exists already, so this can run before every
    // dialog.
    if (QDir().mkpath(folder)) return true;
    ReportChartFileFailure(desk, title, QStringLiteral("The folder '") + QDir::toNativeSeparators(folder) +
                                            QStringLiteral("' cannot be made."));
    return false;
}

// Asks for a file name. A missing dialog callback, a cancelled dialog and an empty name all give
// no value, so the commands treat the three alike as Cancelled and can rely on a non-empty name
// afterwards.
std::optional<FileDialogAnswer> ask(ChartDesk& desk, bool save, const QString& title, const QString& fileName,
                                    const QString& initDir, const QString& filter) {
    if (!desk.shell().fileDialog) return std::nullopt;
    std::optional<FileDialogAnswer> answer =
        desk.shell().fileDialog(FileDialogRequest{save, title, fileName, initDir, filter});
    if (answer && answer->fileName.isEmpty()) return std::nullopt;
    return answer;
}

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

// Reports the failure and gives back Failed, so that a catch block can return the call directly.
FileOutcome writeFailed(ChartDesk& desk, const QString& title, const QString& path, const QString& why) {
    ReportChartFileFailure(desk, title,
                           QStringLiteral("'") + shown(path) + QStringLiteral("' could not be written (") + why +
                               QStringLiteral("); nothing was saved."));
    return FileOutcome::Failed;
}

FileOutcome loadFailed(ChartDesk& desk, const QString& title, const QString& path, const BasicError& e) {
    // A file of the wrong format gets a fixed explanation; for other errors the error's own
    // description is shown.
    const QString why = e.number() == ChartFiles::kInvalidChartFileError
                            ? QStringLiteral("it is not a chart file of this program, or it is damaged")
                            : e.description();
    ReportChartFileFailure(desk, title,
                           QStringLiteral("'") + shown(path) + QStringLiteral("' was not loaded: ") + why +
                               QStringLiteral(". The chart was not changed."));
    return FileOutcome::Failed;
}

// The contract a chart file keeps beside its symbol number.
QJsonObject contractJson(const HeldContract& contract) {
    // An unknown contract gives an empty object, so no half-filled contract gets into the file.
    if (!contract.Known()) return {};
    return {{QStringLiteral("exchange"), contract.Exchange},
            {QStringLiteral("token"), contract.Token},
            {QStringLiteral("tradingSymbol"), contract.TradingSymbol}};
}

// The reverse of contractJson. Keys that are absent come back as empty text and token 0, so a file
// without a contract causes no error here.
HeldContract contractOf(const QJsonObject& json) {
    return {json[QLatin1String("exchange")].toString(), json[QLatin1String("token")].toInt(),
            json[QLatin1String("tradingSymbol")].toString()};
}

// The notice keyed "Copyright" goes with the print-out only.
void removeNotice(ZentorChartX& chart) {
    chart.RemoveObject(ChartObjectKind::StaticText, QLatin1String(kNoticeKey));
}

// `load` gives false when it refused the file, having said why.
FileOutcome openInto(ChartDesk& desk, const char* folder, const QString& title, const QString& filter,
                     const std::function<bool(ZentorChartX&, const QString&)>& load) {
    // The chart is checked first, so without one neither a folder is made nor a dialog shown.
    ZentorChartX* chart = desk.ActiveChartControl();
    if (!chart) return FileOutcome::NoChart;
    const QString dir = folderOf(desk, folder);
    if (!makeFolder(desk, dir, title)) return FileOutcome::Failed;
    const auto answer = ask(desk, false, title, QString(), dir, filter);
    if (!answer) return FileOutcome::Cancelled;
    try {
        // A false from load has been reported already, so it is turned into Failed without a
        // second message; an exception is reported in the catch below.
        if (!load(*chart, answer->fileName)) return FileOutcome::Failed;
    } catch (const BasicError& e) {
        return loadFailed(desk, title, answer->fileName, e);
    }
    return FileOutcome::Done;
}

}  // namespace

// Logging and the message box are trapped separately, so a failing event log does not keep the
// message from the user. Without a colour callback the log entry uses colour 0.
void ReportChartFileFailure(ChartDesk& desk, const QString& title, const QString& text) {
    RunTrapped([&] {
        const std::uint32_t colour = desk.shell().othersTextColour ? desk.shell().othersTextColour() : 0;
        desk.services().eventLog.LogEvent(text, colour);
    });
    RunTrapped([&] {
        if (desk.shell().criticalMessage) desk.shell().criticalMessage(text, title);
    });
}

bool ConvereVaduvImage(const QString& source, const QString& target) {
    // Failure leaves as an exception from this call; the function has no path that returns false.
    ConvertPictureToGif(source, target);
    return true;
}

FileOutcome SaveChart(ChartDesk& desk, const QString& proposedName) {
    ZentorChartX* chart = desk.ActiveChartControl();
    if (!chart) return FileOutcome::NoChart;
    const QString title = QStringLiteral("Save Chart!");
    const QString dir = folderOf(desk, "Chart");
    if (!makeFolder(desk, dir, title)) return FileOutcome::Failed;
    const auto answer = ask(desk, true, title, proposedName, dir, QLatin1String(kSaveChartFilter));
    if (!answer) return FileOutcome::Cancelled;
    const QString& path = answer->fileName;
    // The kind depends on both the chosen filter and the name typed, so it can be settled only
    // after the dialog.
    const SaveChartKind kind = SaveChartKindOf(answer->filterIndex, path);
    try {
        if (kind == SaveChartKind::ChartFile) {
            // The chart's Tag is turned into a symbol number and that into its contract, which is
            // stored with the chart. OpenChart uses it to find the symbol again when the numbers
            // have changed.
            ChartFiles::SaveFile(*chart, path, contractJson(ContractOfSymbol(desk.services().quotes,
                                                                             ScripNumberOfText(chart->Tag))));
        } else {
            removeNotice(*chart);
            // A chart with no width or height yet still gives a bitmap of at least one pixel each
            // way: 0 by 400 becomes 1 by 400.
            const QSize size(std::max(chart->Width, 1), std::max(chart->Height, 1));
            SaveChartBitmap(*chart, size, path,
                            kind == SaveChartKind::Gif ? ChartBitmapFormat::Gif : ChartBitmapFormat::Png);
        }
    } catch (const BasicError& e) {
        return writeFailed(desk, title, path, e.description());
    }
    return FileOutcome::Done;
}

FileOutcome OpenChart(ChartDesk& desk) {
    const QString title = QStringLiteral("Open Chart!");
    return openInto(desk, "Chart", title, QStringLiteral("Zentor Chart (*.zvc)|*.zvc"),
                    [&desk, &title](ZentorChartX& chart, const QString& path) {
                        // The file's symbol number is found again by its contract in the master
                        // loaded now; a file saved without one keeps its number.
                        const HeldContract contract = contractOf(ChartFiles::FileContract(path));
                        // The lookup comes before LoadFile so that a refused file leaves the chart
                        // unchanged. Its result counts only when the file holds a known contract.
                        const std::int32_t symbol = FindContract(desk.services().quotes, contract);
                        if (contract.Known() && symbol == 0) {
                            ReportChartFileFailure(
                                desk, title,
                                QStringLiteral("'") + shown(path) + QStringLiteral("' was not loaded: ") +
                                    contract.Name() +
                                    QStringLiteral(" is no longer in the scrip master. The chart was not changed."));
                            return false;
                        }
                        ChartFiles::LoadFile(chart, path);
                        // Must follow LoadFile, so that the number found in the current master is
                        // the one that stays in the Tag.
                        if (contract.Known()) chart.Tag = QString::number(symbol);
                        return true;
                    });
}

FileOutcome OpenTemplate(ChartDesk& desk) {
    return openInto(desk, "Template", QStringLiteral("Open Template!"),
                    QStringLiteral("Chart Template (*.zvp)|*.zvp"), [](ZentorChartX& chart, const QString& path) {
                        // No contract lookup is needed here, as a template does not choose the
                        // scrip; errors go to the catch in openInto.
                        ChartFiles::LoadTemplate(chart, path);
                        return true;
                    });
}

FileOutcome SaveTemplate(ChartDesk& desk, const QString& proposedName) {
    ZentorChartX* chart = desk.ActiveChartControl();
    if (!chart) return FileOutcome::NoChart;
    const QString title = QStringLiteral("Save Template!");
    const QString dir = folderOf(desk, "Template");
    if (!makeFolder(desk, dir, title)) return FileOutcome::Failed;
    const auto answer =
        ask(desk, true, title, proposedName, dir, QStringLiteral("Chart Template (*.zvp)|*.zvp"));
    if (!answer) return FileOutcome::Cancelled;
    try {
        // Unlike SaveChart, this passes no contract.
        ChartFiles::SaveFile(*chart, answer->fileName);
    } catch (const BasicError& e) {
        return writeFailed(desk, title, answer->fileName, e.description());
    }
    return FileOutcome::Done;
}

FileOutcome ExporeVaduvData(ChartDesk& desk, const QString& caption) {
    ZentorChartX* chart = desk.ActiveChartControl();
    if (!chart) return FileOutcome::NoChart;
    const ExportNames names = ExportNamesOf(caption);
    const QString dir = folderOf(desk, "ExportData");
    if (!makeFolder(desk, dir, names.title)) return FileOutcome::Failed;
    const auto answer = ask(desk, true, names.title, names.proposed, dir,
                            QStringLiteral("Microsoft Excel CSV(*.csv)|*.csv|Text (*.txt)|*.txt"));
    if (!answer) return FileOutcome::Cancelled;
    try {
        // Only the path is handed on; the filter chosen in the dialog is not.
        WriteExportFile(*chart, answer->fileName);
    } catch (const BasicError& e) {
        return writeFailed(desk, names.title, answer->fileName, e.description());
    }
    return FileOutcome::Done;
}

FileOutcome PrintActiveChart(ChartDesk& desk) {
    FrmChart* form = desk.ActiveChartForm();
    if (!form || !form->StockChart()) return FileOutcome::NoChart;
    ZentorChartX& chart = form->chartWindow().StockChart;
    // A chart without a symbol counts as no chart, so the printer dialog does not appear for it.
    if (chart.Symbol.isEmpty()) return FileOutcome::NoChart;
    // With no way to choose a printer the command ends as if cancelled, before anything is added
    // to the chart.
    if (!desk.shell().choosePrinter) return FileOutcome::Cancelled;
    QPrinter printer(QPrinter::HighResolution);
    if (!desk.shell().choosePrinter(printer)) return FileOutcome::Cancelled;

    // The notice is placed from the bottom right corner: a chart 1000 wide and 600 high puts it at
    // x 720, y 550.
    const int x = chart.Width - 280;
    const int y = chart.Height - 50;
    // For the symbol "ABC" this looks for the series "ABC.volume"; a negative result means there
    // is none, and the notice goes to panel 0.
    int panel = chart.GetPanelBySeriesName(chart.Symbol + QStringLiteral(".volume"));
    if (panel < 0) panel = 0;
    QString product;
    RunTrapped([&] {
        if (desk.shell().productName) product = desk.shell().productName();
    });
    // The year in the notice comes from the server clock, not from the computer's own.
    const int year = dt::toParts(desk.services().serverClock.ServerClock()).year;
    chart.AddStaticText(panel, PrintNotice(product, year), QLatin1String(kNoticeKey), chart.appearance.upColor,
                        true, x, y);
    // The result is kept in a variable instead of being returned from the catch, so that the
    // clean-up below runs after a failed print too.
    FileOutcome outcome = FileOutcome::Done;
    try {
        PrintChart(*form->StockChart(), printer);
    } catch (const BasicError& e) {
        ReportChartFileFailure(desk, QStringLiteral("Print Chart!"),
                               QStringLiteral("The chart was not printed: ") + e.description() + u'.');
        outcome = FileOutcome::Failed;
    }
    // The notice was added to the live chart, so it is removed and the chart updated whether or
    // not the print succeeded.
    removeNotice(chart);
    chart.Update();
    return outcome;
}

}  // namespace zentor::MdlChart
