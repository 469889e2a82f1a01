#pragma once

// The period toolbar "Chart Period": the program's one current bar interval and look-back period.
// Picking an interval asks the active chart window to rebuild in it (MdlChart.RequestChartInterval);
// picking a period raises the active chart window's refresh request. The interval, the period and
// the period's name live in the program's `ChartPeriodSelection`, which every chart window reads;
// they and the period's picture are kept in "Charts.ini" [TOOLBAR PERIOD] from one run to the next
// (read when the window loads, written when it unloads).
//
// Buttons are told apart by their Key; the two drop-down buttons are addressed by position: 10 the
// interval list, 12 the period list. A list item is classed by its Tag ("Interval" or "Period")
// first, because keys repeat between the lists ("6M" is six minutes in one and six months in the
// other).

#include "platform/DataRoot.h"

#include <QIcon>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;

namespace zentor {

class ChartWindow;
class EventLog;
struct ChartPeriodSelection;

struct PeriodToolbarServices {
    DataRoot root;
    EventLog& eventLog;
    ChartPeriodSelection& period;               // ChartInterval, ChartPeriod, ChartPeriodName
    std::function<ChartWindow*()> activeChart;  // ActiveChartForm; null when there is none
    // The check mark of the main window's "Chart &Period" item (mnuToolbarPeriod).
    std::function<void(bool checked)> setMenuChecked;
};

class FrmToolbarPeriod final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kImageCount = 36;
    static constexpr int kIntervalButton = 10;
    static constexpr int kPeriodButton = 12;

    // Form load runs at the end of the construction.
    explicit FrmToolbarPeriod(PeriodToolbarServices services, QWidget* parent = nullptr);
    // Saves the settings when nothing unloaded the window before.
    ~FrmToolbarPeriod() override;
    FrmToolbarPeriod(const FrmToolbarPeriod&) = delete;
    FrmToolbarPeriod& operator=(const FrmToolbarPeriod&) = delete;

    // One toolbar button as the trader's clicks leave it. Position 11 is the separator.
    struct Button {
        QString Key;
        QString Tag;
        QString ToolTipText;
        int Image = 0;            // index into ImageList1; 0 for none
        bool Value = false;       // pressed
        bool MixedState = false;  // the chosen button's highlight
        QToolButton* control = nullptr;
        QMenu* menu = nullptr;  // the drop-down list of buttons 10 and 12
    };

    // Members other windows read and write. The first three are the program's selection.
    std::int32_t& ChartInterval();
    std::int32_t& ChartPeriod();
    QString& ChartPeriodName();
    std::int32_t ChartPeriodImg = 0;

    // Controls.
    QToolBar* Toolbar1() const { return toolbar_; }
    // ImageList1: pictures 1 to 36; a null icon for any other index.
    QIcon ImageList1(int index) const;
    int ButtonCount() const { return static_cast<int>(buttons_.size()) - 1; }
    // Button 1 to ButtonCount().
    const Button& button(int position) const;
    // The item of a drop-down list (button 10 or 12) with this key; null when there is none.
    QAction* buttonMenuItem(int position, const QString& key) const;

    // Events.
    void Form_Load();
    void Form_QueryUnload();
    void Toolbar1_ButtonClick(int position);
    void Toolbar1_ButtonMenuClick(const QAction* item);
    void FDPane1_OnHidden();
    void FDPane1_OnShown();

    // Clears the pressed and the mixed state of every button (also called by a chart window that
    // was deactivated after it was rebuilt in another interval).
    void Change_MixedState();
    // The chart made active holds bars of this many minutes: the toolbar's interval becomes it and
    // its button is the one lit (an interval of the list lights the list's button with its
    // picture). Nothing is requested of the chart. An interval no button or item offers changes
    // nothing.
    void ShowChartInterval(std::int32_t minutes);

    // The four members from [TOOLBAR PERIOD] and back.
    void LoadPeriodToolbarSettings();
    void SavePeriodToolbarSettings();

private:
    void buildControls();
    void showButton(int position);
    void requestInterval(const QString& key);
    void requestPeriod(const QString& key);
    Button& at(int position);

    // What the buttons show and the selection they hold, kept across a choice that the active
    // chart refuses (the robot trades it): the members and pictures come back, and the one button
    // lit is the chart's interval.
    struct Faces {
        std::vector<Button> buttons;
        std::int32_t interval = 0;
        std::int32_t period = 0;
        QString periodName;
        std::int32_t periodImg = 0;
    };
    Faces faces();
    void restore(const Faces& kept);
    bool activeChartRefuses() const;
    void clickButton(int position);
    void chooseMenuItem(const QAction* item);

    PeriodToolbarServices services_;
    QToolBar* toolbar_ = nullptr;
    std::vector<QIcon> images_;
    std::vector<Button> buttons_;  // element 0 unused
    bool unloaded_ = false;
};

}  // namespace zentor
