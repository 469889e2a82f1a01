#pragma once

// The event log window "Message Events": the program-wide way to tell the trader something without
// stopping work. Each notice goes on top of the grid FlxEvents with its time of day and colour.
// The main window docks this widget in a dock widget named "FrmMessageEvents" (the window's
// docking pane) and hands the window out as the program's EventLog.
//
// Every notice of the run is kept for the saved files; the grid shows only the newest
// EventLogRules::kShownNotices of them, so a long run does not make the window slow.

#include "base/EventLog.h"
#include "shell/rules/EventLogRules.h"

#include <QWidget>
#include <functional>

class QMenu;

namespace zentor {

class Clock;
class DataRoot;
class MouseWheelHook;

namespace grid {
class FlexGrid;
class FlexGridModel;
}  // namespace grid

class FrmMessageEvents : public QWidget, public EventLog {
    Q_OBJECT
public:
    // `clock` stamps the notices with the local time of day; `serverTime` (the server clock; the
    // computer's clock until the server has given a date) names the run's file.
    using ServerTime = std::function<dt::OleDate()>;
    FrmMessageEvents(const Clock& clock, ServerTime serverTime, const DataRoot& root, QWidget* parent = nullptr);
    // Unloads unless Unload already ran.
    ~FrmMessageEvents() override;

    // Puts one notice on top and appends it to the run's file, "\logs\MessageEvent\yyyyMMdd_HHmm.txt"
    // (the date and time of the run's first notice: the server's, or the computer's before the
    // login; EventLogFile). A call from another thread is carried out on the window's thread, in
    // the order the calls arrive.
    void LogEvent(const QString& description, std::uint32_t colour) override;

    // The unload at shutdown: the notices the run's file could not take when they came are
    // written to it now; every failure is ignored.
    void Unload();
    // "Save to File": the notices to "\logs\MessageEvents.txt"; a failure is shown to the trader.
    void SaveToFile();

    // "Save Report" hands the title "MessageEvents" and a grid of every notice of the run (ReportGrid)
    // to the report writer set here.
    using ReportSaver = std::function<void(const QString& title, const grid::FlexGridModel& grid)>;
    void setReportSaver(ReportSaver saver) { reportSaver_ = std::move(saver); }
    // A click on a notice row hooks the mouse wheel to this window's grid.
    void setWheelHook(MouseWheelHook* hook) { wheelHook_ = hook; }

    grid::FlexGrid& FlxEvents() { return *grid_; }
    const EventLogBook& book() const { return book_; }
    // The window's grid with every notice of the run, newest first, in their colours.
    void ReportGrid(grid::FlexGridModel& out) const;
    QMenu* popupMenu() const { return mnupopup_; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Design_FlxEvents();
    // The message column takes the rest of the grid's width (never less than its designed width),
    // so a message reads whole on screen.
    void FitMessageColumn();
    void addNotice(const QString& description, std::uint32_t colour);
    void writeNotices(const QString& path);

    const Clock& clock_;
    const DataRoot& root_;
    grid::FlexGrid* grid_;
    QMenu* mnupopup_;
    EventLogBook book_;
    EventLogFile runFile_;
    ReportSaver reportSaver_;
    MouseWheelHook* wheelHook_ = nullptr;
    bool unloaded_ = false;
};

}  // namespace zentor
