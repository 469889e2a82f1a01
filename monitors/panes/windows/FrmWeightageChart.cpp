/*
 * Plots the breadth of one group of scrips through the day on a chart with tabs and a context
 * menu. A right press on the chart rereads the group names and opens the menu; choosing a group
 * loads its scrips into the counter, sets the series prefix and rebuilds the charts under it.
 * While "&Start" is checked, the timer asks the counter for a point and appends it under the same
 * prefix, so prefix, counter and charts have to change together. Counting can yield to window
 * events, so a flag keeps one tick from running inside another.
 */
#include "monitors/panes/windows/FrmWeightageChart.h"

#include "chart/view/ChartView.h"
#include "monitors/panes/windows/PaneLayout.h"
#include "platform/Basic.h"
#include "platform/Clock.h"
#include "platform/db/Database.h"
#include "platform/grid/FlexGridModel.h"

#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <QTabBar>
#include <QTimer>

namespace zentor {

namespace {

using pane_layout::px;

}  // namespace

FrmWeightageChart::FrmWeightageChart(FrmWeightageChartServices services, QWidget* parent)
    : QWidget(parent), s_(std::move(services)) {
    setObjectName(QStringLiteral("FrmWeightageChart"));
    setWindowTitle(QStringLiteral("Weightage Chart"));
    setFont(QFont(QStringLiteral("Calibri"), 10));

    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("tbsWeightage"));
    tabs_->addTab(QStringLiteral("Weightage"));
    tabs_->setTabData(0, QStringLiteral("Weight"));
    tabs_->setTabToolTip(0, QStringLiteral("Weightage chart"));
    tabs_->addTab(QStringLiteral("Average Movement"));
    tabs_->setTabData(1, QStringLiteral("Average"));
    tabs_->setTabToolTip(1, QStringLiteral("Average weightage chart"));
    // Connected after the tabs are filled, so the change signal of the first added tab is not
    // heard before the views and boxes exist.
    connect(tabs_, &QTabBar::currentChanged, this, &FrmWeightageChart::tbsWeightage_Click);

    weightageView_ = new ChartView(weightage_, this);
    weightageView_->setObjectName(QStringLiteral("Chart_Weightage"));
    analysisView_ = new ChartView(analysis_, this);
    analysisView_->setObjectName(QStringLiteral("Chart_Anlaysis"));
    analysisView_->hide();
    // The first pass finds lblAdv_ null and stores its box there; the second finds it set and
    // fills lblWeightage_. This relies on the null initialisers in the class.
    for (const char* name : {"lbl_ADV", "lbl_Weightage"}) {
        auto* box = new QLabel(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setAutoFillBackground(true);
        QPalette pal = box->palette();
        pal.setColor(QPalette::Window, Qt::black);
        box->setPalette(pal);
        box->resize(px(2130), px(960));
        (lblAdv_ ? lblWeightage_ : lblAdv_) = box;
    }

    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("mnuGetMenu"));
    loadGroup_ = menu_->addMenu(QStringLiteral("&Load Group"));
    loadGroup_->menuAction()->setObjectName(QStringLiteral("mnuLoadGroup"));
    QAction* separator = loadGroup_->addSeparator();
    separator->setObjectName(QStringLiteral("mnuLoadGroupList"));
    // Index 0 marks the separator. Group items count from 1, so a test for an index above 0 picks
    // out the groups here and in BuildGroupList.
    separator->setProperty("index", 0);
    const auto add = [this](const char* name, const QString& caption) {
        QAction* a = menu_->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    QAction* start = add("mnuStartWeightage", QStringLiteral("&Start"));
    start->setCheckable(true);
    menu_->addSeparator()->setObjectName(QStringLiteral("mnubar1"));
    QAction* separators = add("mnuSeperators", QStringLiteral("&Panel Seperators"));
    QAction* titles = add("mnuTitles", QStringLiteral("&Display Titles"));
    QAction* borders = add("mnuSeperatorBorders", QStringLiteral("Panel &Borders"));
    menu_->addSeparator()->setObjectName(QStringLiteral("mnubar2"));
    QAction* crosshairs = add("mnuCrosshairs", QStringLiteral("&Crosshairs"));
    QAction* pen = add("mnuTrendLine", QStringLiteral("&Pen"));
    for (QAction* a : {separators, titles, borders}) a->setCheckable(true);

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("timTimer"));
    timer_->setInterval(5000);
    connect(timer_, &QTimer::timeout, this, &FrmWeightageChart::timTimer_Timer);
    // Ticks begin at once, but nothing is counted until "&Start" is checked, because
    // timTimer_Timer tests that item itself.
    timer_->start();

    // "&Start" switches the counting; the timer runs exactly while it is checked.
    connect(start, &QAction::triggered, this, [this](bool on) {
        if (on)
            timer_->start();
        else
            timer_->stop();
    });
    // Qt has already flipped the check mark when triggered arrives, so the mark is set again from
    // the chart's own state: with separators on, a click ends unchecked and off even if the mark
    // was out of step. setChecked does not emit triggered, so the handler does not call itself.
    connect(separators, &QAction::triggered, this, [this, separators] {
        separators->setChecked(!weightage_.appearance.panelSeparators);
        weightage_.appearance.panelSeparators = separators->isChecked();
        weightage_.Update();
    });
    connect(titles, &QAction::triggered, this, [this, titles] {
        titles->setChecked(!weightage_.appearance.titles);
        weightage_.appearance.titles = titles->isChecked();
        weightage_.Update();
    });
    connect(borders, &QAction::triggered, this, [this, borders] {
        borders->setChecked(!weightage_.appearance.panelBorders);
        weightage_.appearance.panelBorders = borders->isChecked();
        weightage_.Update();
    });
    connect(crosshairs, &QAction::triggered, this, [this] {
        weightage_.CrossHairs = true;
        weightage_.Update();
    });
    connect(pen, &QAction::triggered, this, [this] { weightage_.AddUserTrendLine(QStringLiteral("My Trend Line")); });
    connect(loadGroup_, &QMenu::triggered, this, [this](QAction* a) {
        if (a->property("index").toInt() > 0) mnuLoadGroupList_Click(a->property("index").toInt());
    });

    // The chart control's right button opens the menu (the second chart opens none).
    weightage_.events().RightButtonDown = [this] {
        BuildGroupList();
        menu_->popup(QCursor::pos());
    };

    buildCharts();
}

// The handler captures this and uses the menu, so it is dropped before the members are destroyed.
FrmWeightageChart::~FrmWeightageChart() { weightage_.events().RightButtonDown = nullptr; }

// The child search is recursive and returns the first match, which matters for "mnuLoadGroupList",
// a name shared by the separator and the group items. An unknown name gives null; timTimer_Timer
// uses the result unchecked, so the name of "&Start" must stay the same in both places.
QAction* FrmWeightageChart::item(const QString& name) const {
    for (QAction* a : menu_->findChildren<QAction*>(name)) return a;
    for (QAction* a : menu_->actions())
        if (a->objectName() == name) return a;
    for (QAction* a : loadGroup_->actions())
        if (a->objectName() == name) return a;
    return loadGroup_->menuAction()->objectName() == name ? loadGroup_->menuAction() : nullptr;
}

void FrmWeightageChart::buildCharts() {
    // The seed points carry the moment of the build, so the time axis starts with the group.
    const dt::OleDate seed = s_.serverClock ? s_.serverClock() : dt::kZeroDate;
    Weightage::LoadADVChart(weightage_, prefix_, seed);
    // The second panel's top is 30 percent of the view's height at the time of the build, for
    // example 120 for a height of 400. A later resize does not compute it again.
    const int top = static_cast<int>(basic::roundHalfEven(weightageView_->height() * 0.3));
    Weightage::LoadWeightageChart(weightage_, prefix_, top, seed);
}

void FrmWeightageChart::BuildGroupList() {
    // No value means the read failed and is reported; an empty list is a successful read without
    // groups.
    const std::optional<QStringList> names = Weightage::GroupNames(s_.masterDb);
    if (!names) {
        if (s_.messageBox) s_.messageBox(s_.masterDb.lastError(), QStringLiteral("3078"));
        return;
    }
    // With no group the submenu keeps what it had.
    if (names->isEmpty()) return;
    // actions() returns a copy of the list, so removing items inside the loop does not disturb it.
    // The separator with index 0 stays.
    for (QAction* a : loadGroup_->actions())
        if (a->property("index").toInt() > 0) {
            loadGroup_->removeAction(a);
            a->deleteLater();
        }
    int index = 1;
    for (const QString& name : *names) {
        QAction* a = loadGroup_->addAction(name);
        a->setObjectName(QStringLiteral("mnuLoadGroupList"));
        a->setProperty("index", index++);
        a->setData(name);  // the item's tag
    }
}

void FrmWeightageChart::mnuLoadGroupList_Click(int index) {
    QString name;
    for (QAction* a : loadGroup_->actions())
        if (a->property("index").toInt() == index) name = a->data().toString();
    if (index < 1) return;
    // The counter's present nifty symbol goes in, and the symbol of the loaded group is stored
    // back with its scrips.
    const Weightage::LoadedGroup group =
        Weightage::LoadGroup(s_.masterDb, s_.quotes, name, counter_.NiftySymbol(), s_.yield);
    setWindowTitle(group.caption);
    counter_.SetGroup(group.scrips, group.niftySymbol);
    // Set before the rebuild, because the series are built under this prefix and AppendPoint later
    // addresses them by it.
    prefix_ = name;
    buildCharts();
    // A null event runs the layout alone, without the base class handler.
    resizeEvent(nullptr);
}

void FrmWeightageChart::timTimer_Timer() {
    // A tick that the yields of a running one would start waits for the next interval.
    if (ticking_) return;
    // A missing appHalted counts as running, while a missing isBroadcastConnected counts as
    // disconnected and stops the counting.
    if ((s_.appHalted && s_.appHalted()) || !item(QStringLiteral("mnuStartWeightage"))->isChecked() ||
        !(s_.isBroadcastConnected && s_.isBroadcastConnected()))
        return;
    // Held during Tick, which is given the yield callback and may let this timer fire again.
    ticking_ = true;
    const std::optional<Weightage::Point> point =
        counter_.Tick(s_.quotes, s_.clock.now(), s_.serverClock ? s_.serverClock() : dt::kZeroDate, s_.yield);
    if (point) Weightage::AppendPoint(weightage_, prefix_, *point);
    ticking_ = false;
}

void FrmWeightageChart::tbsWeightage_Click(int tab) {
    // The choice goes by the tab's key, not its position. An index without a tab gives an empty
    // key and changes nothing.
    const QString key = tabs_->tabData(tab).toString();
    if (key != QLatin1String("Weight") && key != QLatin1String("Average")) return;
    const bool weight = key == QLatin1String("Weight");
    weightageView_->setVisible(weight);
    analysisView_->setVisible(!weight);
    lblAdv_->setVisible(weight);
    lblWeightage_->setVisible(weight);
}

void FrmWeightageChart::resizeEvent(QResizeEvent* event) {
    if (event) QWidget::resizeEvent(event);
    const int w = width();
    const int h = height();
    tabs_->setGeometry(0, 0, w, tabs_->sizeHint().height());
    // The offsets leave margins of 50 twips on the right (75 less the 25 on the left) and 25 below
    // (375 less 350). The clamp keeps a very small pane from giving negative sizes.
    const QRect chartArea(px(25), px(350), std::max(w - px(75), 0), std::max(h - px(375), 0));
    weightageView_->setGeometry(chartArea);
    analysisView_->setGeometry(chartArea);
    lblAdv_->move(px(100), px(450));
    // Starts at half the pane's height and takes the size given to lblAdv_ in the constructor.
    lblWeightage_->setGeometry(px(100), h / 2, lblAdv_->width(), lblAdv_->height());
}

}  // namespace zentor
