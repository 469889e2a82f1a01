/*
 * Shows the day's strategy rows in a grid and hands the chosen row's scrip to the active chart.
 * The constructor leaves only the header row; LoadStrategyTracker fills the rest, here when the
 * Tracker tab is clicked. Double clicks and the Up, Down and Enter keys take separate routes to a
 * row number and meet in handToChart, which reports failures through criticalBox. The ratio boxes
 * are filled separately by GetStrategySettings, from the strategy named in the combo box.
 */
#include "monitors/panes/windows/FrmMarketStrategy.h"

#include "monitors/panes/MarketStrategyTracker.h"
#include "monitors/panes/windows/PaneLayout.h"
#include "platform/BasicError.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/FlexGridModel.h"

#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>

namespace zentor {

namespace {

using pane_layout::px;

}  // namespace

// A hidden widget gets its resize event when it is first shown, so resizeEvent finds the tabs,
// grid and frame already made.
FrmMarketStrategy::FrmMarketStrategy(FrmMarketStrategyServices services, QWidget* parent)
    : QWidget(parent), s_(std::move(services)) {
    setObjectName(QStringLiteral("FrmMarketStrategy"));
    setWindowTitle(QStringLiteral("Market Strategies[+]"));
    setFont(QFont(QStringLiteral("Calibri"), 10));
    resize(px(10275), px(4830));

    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("tbsStrategy"));
    tabs_->addTab(QStringLiteral("Strategy Tracker"));
    // tbsStrategy_Click recognises the tab by this data, not by its caption, so a caption can be
    // reworded freely but the data string has to match the one compared there.
    tabs_->setTabData(0, QStringLiteral("Tracker"));
    tabs_->setTabToolTip(0, QStringLiteral("Strategies Tracker"));
    tabs_->addTab(QStringLiteral("Strategy"));
    tabs_->setTabData(1, QStringLiteral("Strategy"));
    tabs_->setTabToolTip(1, QStringLiteral("User Strategy"));
    connect(tabs_, &QTabBar::tabBarClicked, this, &FrmMarketStrategy::tbsStrategy_Click);

    grid_ = new grid::FlexGrid(this);
    grid_->setObjectName(QStringLiteral("FlxStrategy"));
    // Lets eventFilter see the grid's key presses before the grid handles them.
    grid_->installEventFilter(this);
    connect(grid_, &grid::FlexGrid::cellDoubleClicked, this, &FrmMarketStrategy::FlxStrategy_DblClick);

    // The strategy settings frame: hidden, filled from Strategy.ini, with no action of its own.
    frame_ = new QFrame(this);
    frame_->setObjectName(QStringLiteral("Frame_Strategy"));
    frame_->resize(px(7455), px(1995));
    frame_->hide();
    new QLabel(QStringLiteral("Strategies Name: "), frame_);
    strategies_ = new QComboBox(frame_);
    strategies_->setObjectName(QStringLiteral("cboStrategy"));
    strategies_->addItems({QStringLiteral("OpenFire Strategy"), QStringLiteral("Advanced Strategy")});
    // No strategy is chosen at first, so currentText is empty until the combo box is used.
    strategies_->setCurrentIndex(-1);
    connect(strategies_, &QComboBox::activated, this, [this] { GetStrategySettings(strategies_->currentText()); });
    // The order counts: GetStrategySettings fills ratios_ by position, so the boxes have to follow
    // the order of the texts StrategySettings returns.
    const std::pair<const char*, const char*> boxes[] = {{"txtStrategyRatio", "0.23"}, {"txtEntryRatio", "0.25"},
                                                         {"txtStopRatio", "0..25"},    {"txtTgt1", "0.5"},
                                                         {"txtTgt2", "1"},             {"txtTgt3", "1.5"}};
    for (const auto& [name, text] : boxes) {
        auto* b = new QLineEdit(QString::fromLatin1(text), frame_);
        b->setObjectName(QString::fromLatin1(name));
        b->setAlignment(Qt::AlignCenter);
        ratios_.push_back(b);
    }
    auto* status = new QLabel(QStringLiteral("Status: "), frame_);
    status->setObjectName(QStringLiteral("lbl_Status"));
    auto* count = new QLabel(QStringLiteral("0%"), frame_);
    count->setObjectName(QStringLiteral("lbl_StatusCount"));
    (new QPushButton(QStringLiteral("&Run"), frame_))->setObjectName(QStringLiteral("CmdRun"));
    (new QPushButton(QStringLiteral("&Save && Track"), frame_))->setObjectName(QStringLiteral("CmdSave"));

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("timTimer"));
    timer_->setInterval(1000);
    // Sets the title again every second, so the one given in the constructor, or any set from
    // outside, lasts about a second.
    connect(timer_, &QTimer::timeout, this, [this] { setWindowTitle(QStringLiteral("Market Strategy[+]")); });
    timer_->start();

    InitStrategyGrid();
}

// Gives the host a turn through its yield callback; without one it does nothing.
void FrmMarketStrategy::pump() {
    if (s_.yield) s_.yield();
}

// Empties the grid down to one fixed header row and sets every column afresh. Column widths are
// worked out in twips from the outer frame's width.
void FrmMarketStrategy::InitStrategyGrid() {
    grid::FlexGridModel& m = grid_->gridModel();
    m.clear();
    m.setCols(MarketStrategyTracker::kColumns);
    m.setRows(1);
    m.setFixedRows(1);
    m.setRowHeight(0, MarketStrategyTracker::kHeaderHeight);
    const QStringList headers = MarketStrategyTracker::HeaderTexts();
    const std::vector<int> widths = MarketStrategyTracker::LayoutWidths(grid::pixelsToTwips(frameGeometry().width()));
    const std::vector<int> alignments = MarketStrategyTracker::ColumnAlignments();
    for (int c = 0; c < MarketStrategyTracker::kColumns; ++c) {
        m.setText(0, c, headers[c]);
        // A negative width from the layout becomes 0, which leaves the column without width.
        m.setColWidth(c, std::max(widths[static_cast<std::size_t>(c)], 0));
        m.setColAlignment(c, alignments[static_cast<std::size_t>(c)]);
        m.setFixedAlignment(c, grid::CenterCenter);
        m.setFontBold(0, c, false);
        m.setFontSize(0, c, 8);
    }
    // Out of sight, but its text is still stored, and handToChart reads the code from it.
    m.setColHidden(MarketStrategyTracker::kScripCodeColumn, true);
}

// Refits the columns without touching the rows. When ResizeWidths returns nothing, the present
// widths stay.
void FrmMarketStrategy::ResizeStrategyColumns() {
    const std::optional<std::vector<int>> widths =
        MarketStrategyTracker::ResizeWidths(grid::pixelsToTwips(frameGeometry().width()));
    if (!widths) return;
    grid::FlexGridModel& m = grid_->gridModel();
    m.setRowHeight(0, MarketStrategyTracker::kHeaderHeight);
    for (std::size_t c = 0; c < widths->size(); ++c) m.setColWidth(static_cast<int>(c), (*widths)[c]);
}

// Rebuilds the grid from the header up, so rows of an earlier load cannot remain. Record r goes to
// grid row r + 1, as row 0 is the header: three records make four rows. Without a clock the day
// asked for is kZeroDate.
void FrmMarketStrategy::LoadStrategyTracker() {
    InitStrategyGrid();
    const MarketStrategyTracker::LoadResult loaded =
        MarketStrategyTracker::LoadDay(s_.masterDb, s_.serverClock ? s_.serverClock() : dt::kZeroDate);
    grid::FlexGridModel& m = grid_->gridModel();
    m.setRows(static_cast<int>(loaded.rows.size()) + 1);
    for (std::size_t r = 0; r < loaded.rows.size(); ++r)
        for (int c = 0; c < MarketStrategyTracker::kColumns; ++c) m.setText(static_cast<int>(r) + 1, c, loaded.rows[r][c]);
    // Reported last, so whatever rows came with the error are already in the grid when the box
    // appears.
    if (loaded.errorNumber != 0 && s_.criticalBox) s_.criticalBox(loaded.errorText, QString::number(loaded.errorNumber));
}

void FrmMarketStrategy::GetStrategySettings(const QString& strategyName) {
    const QStringList texts = MarketStrategyTracker::StrategySettings(s_.strategyIni, strategyName);
    // Stops at the shorter of the two lists; boxes without a text keep what they held.
    for (std::size_t i = 0; i < ratios_.size() && static_cast<qsizetype>(i) < texts.size(); ++i)
        ratios_[i]->setText(texts[static_cast<qsizetype>(i)]);
}

// Only the Tracker tab reloads the grid, while a click on either tab refreshes the ratio boxes.
void FrmMarketStrategy::tbsStrategy_Click(int tab) {
    if (tabs_->tabData(tab).toString() == QLatin1String("Tracker")) {
        frame_->hide();
        LoadStrategyTracker();
    }
    GetStrategySettings(strategies_->currentText());
}

void FrmMarketStrategy::handToChart(int row) {
    const grid::FlexGridModel& m = grid_->gridModel();
    // The row is remembered even when its code is empty and nothing reaches the chart.
    lastRow_ = row;
    lastName_ = m.text(row, MarketStrategyTracker::kScripNameColumn);
    lastCode_ = m.text(row, MarketStrategyTracker::kScripCodeColumn);
    if (lastCode_.isEmpty()) return;
    try {
        // A missing callback is raised as a BasicError so that it ends in the same box as a
        // failure thrown by the callback itself. Other kinds of exception pass through to the
        // caller.
        if (!s_.setActiveChart) throw BasicError(91, QStringLiteral("Object variable or With block variable not set"));
        s_.setActiveChart(lastName_, lastCode_);
    } catch (const BasicError& e) {
        if (s_.criticalBox) s_.criticalBox(e.description(), QString::number(e.number()));
    }
}

void FrmMarketStrategy::FlxStrategy_DblClick() {
    pump();
    // A negative row or column means there is no current cell to take.
    if (grid_->row() < 0 || grid_->col() < 0) return;
    handToChart(grid_->row());
}

// Called from the event filter, before the grid has acted on the key, so grid_->row() is still the
// old row and RowForKey has to work out the one meant. A target of 0 or below is not handed on.
void FrmMarketStrategy::FlxStrategy_KeyDown(int keyCode) {
    pump();
    const int rows = grid_->gridModel().rows();
    const int target = MarketStrategyTracker::RowForKey(keyCode, grid_->row(), rows);
    pump();
    if (grid_->col() < 0 || rows < 1 || target <= 0) return;
    handToChart(target);
}

bool FrmMarketStrategy::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Translates Qt's keys to the Windows virtual key codes for Up (38), Down (40) and Enter
        // (13). The event is then passed on, so the grid still moves its own current cell.
        const int code = key == Qt::Key_Up ? 38 : key == Qt::Key_Down ? 40 : (key == Qt::Key_Return || key == Qt::Key_Enter) ? 13 : 0;
        if (code != 0) FlxStrategy_KeyDown(code);
    }
    return QWidget::eventFilter(watched, event);
}

void FrmMarketStrategy::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int sw = width();
    const int sh = height();
    tabs_->setGeometry(0, 0, sw, tabs_->sizeHint().height());
    // A pane this small keeps its old grid layout; at 15 twips to the pixel the limits are 80
    // pixels high and 33 wide. The tab bar is stretched before this test, so it follows every
    // size.
    if (grid::pixelsToTwips(sh) <= 1200 || grid::pixelsToTwips(sw) <= 500) return;
    grid_->setGeometry(px(50), px(350), sw - px(100), sh - px(350));
    frame_->move((sw - frame_->width()) / 2, (sh - frame_->height()) / 2);
    ResizeStrategyColumns();
}

}  // namespace zentor
