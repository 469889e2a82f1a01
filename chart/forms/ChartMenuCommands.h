#pragma once

// The commands of a chart window's context menu `mnuGetMenu`: every item but the strategy items
// (ChartStrategyMenu) and "&Full Screen" (the window's own). Each command is the click handler of
// its item and acts on its own window, except the interval, "&Import / Exp" and template commands,
// which act on the active chart. An item whose window the program does not have yet (its
// ChartShell hook is empty) is greyed.
//
// Live ticks: loading a template ends the chart's editing state, so the live ticks go on at once
// (the rebuild that follows draws the template's look on the live chart).

#include <QPointer>
#include <QString>
#include <cstdint>

namespace zentor {

class ChartDesk;
class FrmChart;

class ChartMenuCommands {
public:
    ChartMenuCommands(FrmChart& form, ChartDesk* desk);
    // Joins the items to their commands and greys those without their window.
    void connectItems();

    // ---- The two template lists and the scrip's drawings
    // Rebuilds mnuTemplateList and mnuRemoveTemplates from the "Template" folder's "*.zvp" files.
    void FillTemplateMenus();
    // Writes this window's drawings to the scrip's drawing file; a failure is reported. False when
    // nothing was written.
    bool SaveScripDrawings();
    // "Template.zvt" and the active chart's drawing file, from the active chart; a failure is
    // reported.
    bool PersistChartTemplates();

    // ---- Commands
    void mnuCloseChart_Click();
    void mnuBuyOrder_Click();
    void mnuSellOrder_Click();
    void mnuNewChart_Click();
    void mnuAddFavorites_Click();
    void mnuMarketDepth_Click();
    void mnuRefresh_Click();
    void mnuBarInterval_Click(int index);
    void mnuChartsettings_Click();
    void mnuAddIndicators_Click();
    void mnuVolumPanel_Click();
    void mnuGetbuySignals_Click();
    void mnuClearSignals_Click();
    void mnuClearDrawings_Click();
    void mnuClearIndicator_Click();
    void mnuDelete_Click();
    void mnuSaveTemplate_Click();
    void mnuLoadTemplate_Click();
    void mnuTemplateList_Click(int index);
    void mnuRemoveTemplates_Click(int index);
    void mnuImportExports_Click(int index);
    void mnuExpTickData_Click();

private:
    void order(const QString& side);
    void logOthers(const QString& text);

    FrmChart& form_;
    QPointer<ChartDesk> desk_;
};

}  // namespace zentor
