#pragma once

// The action watch ("Action Watch"): the signal log's rows in the grid `FlxActionWatch`, newest on
// top, filtered by the tab strip `tbsSignals`; a double click or Up, Down and Enter switch the
// active chart to a row's scrip; the context menu `mnuActivateWatch` saves the grid as a report
// through the main window's grid reports (every row and column, hidden ones too). The grid holds
// the newest rows (SignalLog::kScreenRows).
//
// Everything of the main window comes in through FrmActionWatchServices.

#include "monitors/SignalLog.h"

#include <QTime>
#include <QWidget>
#include <cstdint>
#include <functional>

class QMenu;
class QTabBar;

namespace zentor {

class QuoteStore;
namespace grid {
class FlexGrid;
class FlexGridModel;
}  // namespace grid

struct FrmActionWatchServices {
    const QuoteStore& quotes;
    std::function<QTime()> serverTime;
    // Sets the active chart control's symbol (the scrip name) and its tag (the code), which makes
    // the active chart window load that scrip; false when no chart window is active.
    std::function<bool(const QString& scripName, const QString& code)> setActiveChart;
    // A message box with the critical icon (text, title).
    std::function<void(const QString& text, const QString& title)> showError;
    // MdlReports.SaveGridReport(title, grid); empty: "&Save Report" is greyed.
    std::function<void(const QString& title, const grid::FlexGridModel& grid)> saveGridReport;
    // The check mark of the main window's "&Action Watch".
    std::function<void(bool checked)> setMenuCheck;
};

class FrmActionWatch : public QWidget {
    Q_OBJECT
public:
    static QString WindowName() { return QStringLiteral("FrmActionWatch"); }
    static inline const QString kReportTitle = QStringLiteral("Action Watch");

    explicit FrmActionWatch(FrmActionWatchServices services, QWidget* parent = nullptr);
    ~FrmActionWatch() override;

    // Adds one row on top for the symbol number and the alert text.
    void LogEvent(std::int32_t symbolNumber, const QString& description);

    const SignalLog& log() const { return log_; }
    grid::FlexGrid& grid() { return *grid_; }
    QTabBar& tabs() { return *tabs_; }

    // The docking pane's events.
    void FDPane1_OnShown();
    void FDPane1_OnHidden();

    // "&Save Report": the grid's rows are the newest only; the report holds every row logged.
    void mnuSaveReport_Click();
    // The grid with every row logged, newest first, filtered by the chosen tab as the grid is.
    void ReportGrid(grid::FlexGridModel& out) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Design_FlxActionWatch();
    static void designSignalGrid(grid::FlexGridModel& m);
    // One row's texts, look and filter in row `r` of `m`.
    void putSignalRow(grid::FlexGridModel& m, int r, const SignalRow& row) const;
    static void FormatSignalRow(grid::FlexGridModel& m, int r, const QString& text);
    void FilterSignalRows(const QString& letter);
    void chooseRow(int row);

    FrmActionWatchServices s_;
    SignalLog log_;
    QTabBar* tabs_ = nullptr;
    grid::FlexGrid* grid_ = nullptr;
    QMenu* menu_ = nullptr;
};

}  // namespace zentor
