#pragma once

// The index weightage chart: a dockable pane whose chart control follows the breadth of one group
// of scrips during the day (advances and declines in the first panel, the sums of the advancing
// and declining changes and their net in the second). A right press on the chart opens its menu:
// "&Load Group" with the groups of the master database, "&Start" to count every 5 seconds, and
// the display switches.

#include "chart/control/ZentorChartX.h"
#include "monitors/panes/Weightage.h"

#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QTabBar;
class QTimer;

namespace zentor {

class ChartView;
class Clock;
class QuoteStore;
namespace db {
class Database;
}

struct FrmWeightageChartServices {
    db::Database& masterDb;
    const QuoteStore& quotes;
    const Clock& clock;                         // the wall clock of the next-point rule
    std::function<dt::OleDate()> serverClock;   // dates the points
    std::function<bool()> isBroadcastConnected;
    std::function<bool()> appHalted;
    // The failure box of the group list: text, title.
    std::function<void(const QString&, const QString&)> messageBox;
    // Lets pending window events run inside the long loops.
    std::function<void()> yield;
};

class FrmWeightageChart : public QWidget {
    Q_OBJECT
public:
    explicit FrmWeightageChart(FrmWeightageChartServices services, QWidget* parent = nullptr);
    ~FrmWeightageChart() override;

    void BuildGroupList();
    // Loads the group of the "&Load Group" item at that index (1 and up; 0 is the separator).
    void mnuLoadGroupList_Click(int index);
    void timTimer_Timer();
    void tbsWeightage_Click(int tab);

    QMenu* mnuGetMenu() const { return menu_; }
    QAction* item(const QString& name) const;
    ZentorChartX& weightageChart() { return weightage_; }
    const QString& SeriesPrefix() const { return prefix_; }
    const Weightage::Counter& counter() const { return counter_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildCharts();

    FrmWeightageChartServices s_;
    ZentorChartX weightage_;
    ZentorChartX analysis_;
    QTabBar* tabs_ = nullptr;
    ChartView* weightageView_ = nullptr;
    ChartView* analysisView_ = nullptr;
    QLabel* lblAdv_ = nullptr;
    QLabel* lblWeightage_ = nullptr;
    QTimer* timer_ = nullptr;
    QMenu* menu_ = nullptr;
    QMenu* loadGroup_ = nullptr;
    QString prefix_ = Weightage::kFirstPrefix;
    Weightage::Counter counter_;
    bool ticking_ = false;
};

}  // namespace zentor
