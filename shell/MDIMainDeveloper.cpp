// The main window's "&Developer" menu: the chart commands on the active chart (a hand-made tick,
// the dips report, the trend-line tool and its analysis run) and the chart desk's hooks the
// trend-line tool needs. The tick and the analysis are refused while robots or live trading could
// act on them.

#include "chart/forms/ChartDesk.h"
#include "chart/forms/FrmChart.h"
#include "chart/window/ChartTimer.h"
#include "chart/window/ChartWindow.h"
#include "chart/window/StrategyDispatch.h"
#include "marketdata/MdlStockDips.h"
#include "marketdata/QuoteStore.h"
#include "platform/Basic.h"
#include "program/Program.h"
#include "shell/DeveloperCommands.h"
#include "shell/MDIMain.h"
#include "shell/MainMenu.h"
#include "shell/frmMsgBox.h"
#include "strategies/framework/StrategyChart.h"

#include <QInputDialog>

namespace zentor {

std::optional<QString> MDIMain::InputBox(const QString& prompt, const QString& title, const QString& proposed) {
    QInputDialog box(this);
    box.setObjectName(QStringLiteral("InputBox"));
    box.setWindowTitle(title.isEmpty() ? program_.shell().AppName : title);
    box.setLabelText(prompt);
    box.setTextValue(proposed);
    if (box.exec() != QDialog::Accepted) return std::nullopt;
    return box.textValue();
}

void MDIMain::BuildDeveloperCommands() {
    ChartShell& shell = chartDesk_->shell();
    // A developer command refused while robots or live trading could act on it: the reason goes to
    // the event log and the trader. True when refused.
    const auto refused = [this](const QString& refusal) {
        if (refusal.isEmpty()) return false;
        program_.eventLog().LogEvent(refusal, 0);
        msgBox_->MsgOk(refusal, program_.shell().AppName, 1, 1);
        return true;
    };
    shell.inputBox = [this](const QString& prompt, const QString& title, const QString& proposed) {
        return InputBox(prompt, title, proposed);
    };
    // The analysis run: Dynamic Trading over every record with its analysis mode on (it then
    // writes no series points and draws the swing levels when it reaches the record).
    shell.runDynamicAnalysis = [this, refused](FrmChart& form, std::int32_t record) {
        // A robot may have started while the record box was open.
        if (refused(DeveloperCommands::AnalysisRefusal(program_.tradeManager()))) return;
        ChartLiveWindow* live = chartDesk_->liveWindowOf ? chartDesk_->liveWindowOf(form) : nullptr;
        const StrategyProcedure* dynamic = chartLive_->strategies.Find(StrategyIds::Dynamic);
        if (!live || !dynamic) return;
        ChartStrategyState& state = StrategyStateOf(*live);
        struct AnalysisRun {
            ChartStrategyState& state;
            ~AnalysisRun() { state.DynamicTrendDebugRun = false; }
        } run{state};
        state.DynamicTrendDebugRun = true;  // AnalysisRunOn
        state.SwingLevelRecord = record;    // AnalysisRecord
        std::int16_t everyRecord = 0;
        (*dynamic)(*live, everyRecord, false);
    };

    const auto activeScrip = [this]() -> std::int32_t {
        const ZentorChartX* chart = chartDesk_->ActiveChartControl();
        return chart ? DeveloperCommands::ScripNumberOfTag(chart->Tag) : 0;
    };

    // "&Appent Tick": the typed price as the scrip's tick, refused while robots or live trading
    // could act on it.
    mainMenu_->setCommand(QStringLiteral("mnuDevAppentTick"), [this, activeScrip, refused](int) {
        const ZentorChartX* chart = chartDesk_->ActiveChartControl();
        if (!chart) return;
        const auto tickRefused = [this, refused] {
            return refused(DeveloperCommands::AppendTickRefusal(program_.tradeManager()));
        };
        if (tickRefused()) return;
        const std::int32_t symbol = activeScrip();
        const QString symbolText = chart->Symbol;
        const SymbolRecord* record = program_.quotes().SymbolAt(symbol);
        const std::optional<QString> answer = InputBox(QStringLiteral("LTP Price: "), symbolText,
                                                       basic::numberToText(record ? record->LastPrice : 0.0));
        if (!answer || symbol == 0) return;
        // A robot may have started while the box was open.
        if (tickRefused()) return;
        DeveloperCommands::AppendTick(program_.quotes(), symbol, *answer, program_.clock().now());
    });

    // "&Get Data Point": the dips report of the active chart's scrip.
    mainMenu_->setCommand(QStringLiteral("mnuDevGetDataPoint"), [this, activeScrip](int) {
        const ZentorChartX* chart = chartDesk_->ActiveChartControl();
        const std::int32_t symbol = activeScrip();
        if (!chart || symbol <= 0) return;
        if (!MdlStockDips::WriteDipsReport(program_.root(), symbol, chart->Symbol)) {
            program_.eventLog().LogEvent(QStringLiteral("The dips report could not be written: ") +
                                             MdlStockDips::DipsReportPath(program_.root(), chart->Symbol),
                                         0);
        }
    });

    // "Stock &Data Points" items 0 to 6: the trend-line tool of the active chart; item 6
    // ("Analysis&1") is the analysis run, refused while robots or live trading could act on it.
    mainMenu_->setCommand(QStringLiteral("mnuDevDrawBand"), [this, activeScrip, refused](int index) {
        FrmChart* form = chartDesk_->ActiveChartForm();
        const std::int32_t symbol = activeScrip();
        if (!form || symbol <= 0 || index < 0 || index > 6) return;
        if (index == 6 && refused(DeveloperCommands::AnalysisRefusal(program_.tradeManager()))) return;
        form->DrawTrendLines(symbol, static_cast<std::int16_t>(index));
    });
}

}  // namespace zentor
