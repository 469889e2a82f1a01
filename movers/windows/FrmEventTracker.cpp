/*
 * Wires a tab strip, two grids, a popup menu and a timer to one builder and one refresher. A tab
 * click runs BuildMovers, which rebuilds both grids in one bulk update and then has the builder
 * fill the rows on screen; scrolling, resizing, showing and timer ticks fill the rows that come
 * into sight and refresh them. Mouse and key handlers first have the picked row filled, then copy
 * its name and code into SelectedScripName and SelectedSymbolCode, which the chart hand-over and
 * the menu actions read. Events that run inside a yield can re-enter the window during a build, so
 * the paths that fill rows on screen ask Building() first.
 */
#include "movers/windows/FrmEventTracker.h"

#include "monitors/windows/MonitorPictures.h"
#include "movers/MoversLayout.h"
#include "platform/BasicError.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/FlexGridModel.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTabBar>
#include <QTimer>
#include <array>

namespace zentor {

namespace {

namespace L = MoversLayout;

int trackerPx(int twips) { return grid::twipsToPixels(twips); }

// The movers' rules on one of the window's grids: its model, and the three mark pictures.
class TrackerGridCells final : public MoversGrid {
public:
    // Keeps a reference to the model, so the grid must outlive this object. The pictures are
    // QPixmaps, which share their data, so a copy for each grid costs little.
    TrackerGridCells(grid::FlexGridModel& model, std::array<QPixmap, 3> marks)
        : model_(model), marks_(std::move(marks)) {}

    int rows() const override { return model_.rows(); }
    void setRows(int count) override { model_.setRows(count); }
    QString text(int row, int col) const override { return model_.text(row, col); }
    void setText(int row, int col, const QString& text) override { model_.setText(row, col, text); }
    void setBackColor(int row, int col, std::uint32_t colour) override { model_.setBackColor(row, col, colour); }
    void setForeColor(int row, int col, std::uint32_t colour) override { model_.setForeColor(row, col, colour); }
    // The mark's number is the index into marks_, with no range check. A new MoverMark value
    // therefore needs its picture at the same position in the array the constructor builds.
    void setMark(int row, int col, MoverMark mark) override {
        model_.setPicture(row, col, marks_[static_cast<std::size_t>(mark)]);
        model_.setPictureAlignment(row, col, grid::LeftCenter);
    }

private:
    grid::FlexGridModel& model_;
    std::array<QPixmap, 3> marks_;  // by MoverMark: rise, fall, no change
};

// The label is never shown; it holds the picture under an object name and belongs to the owner,
// which deletes it.
QLabel* trackerPictureHolder(QWidget* owner, const char* name, const QPixmap& picture) {
    auto* holder = new QLabel(owner);
    holder->setObjectName(QString::fromLatin1(name));
    holder->setPixmap(picture);
    holder->hide();
    return holder;
}

}  // namespace

// The quote store is held by reference and must outlive the pane. The yield, menu, favourites,
// chart-window, message-box and check-mark callbacks may be left empty, because they are tested
// before each call; history, today and isBroadcastConnected are handed on untested.
FrmEventTracker::FrmEventTracker(FrmEventTrackerServices services, QWidget* parent)
    : QWidget(parent), s_(std::move(services)) {
    setObjectName(WindowName());
    setWindowTitle(QStringLiteral("Event Tracker"));
    setFont(QFont(QStringLiteral("Calibri"), 9.75));
    // A widget that is not yet visible gets its resize event before it is first shown, not here,
    // so resizeEvent finds the builder and the refresher in place.
    resize(trackerPx(13260), trackerPx(4200));

    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("tbsEventTrack"));
    for (const L::Tab& tab : L::Tabs()) {
        const int i = tabs_->addTab(QString::fromLatin1(tab.caption));
        // The click handler and SelectedTabKey identify a tab by this key, not by its position or
        // caption.
        tabs_->setTabData(i, QString::fromLatin1(tab.key));
        tabs_->setTabToolTip(i, L::Shown(tab.toolTip));
    }

    grid1_ = new grid::FlexGrid(this);
    grid1_->setObjectName(QStringLiteral("FlxEventTrack1"));
    grid1_->setGeometry(trackerPx(480), trackerPx(600), trackerPx(5415), trackerPx(2655));
    grid2_ = new grid::FlexGrid(this);
    grid2_->setObjectName(QStringLiteral("FlxEventTrack2"));
    grid2_->setGeometry(trackerPx(6120), trackerPx(600), trackerPx(6135), trackerPx(2655));

    imageHigh_ = trackerPictureHolder(this, "Image_High", MonitorPictures::High());
    imageLow_ = trackerPictureHolder(this, "Image_Low", MonitorPictures::Low());
    imageEqual_ = trackerPictureHolder(this, "Image_Equal", MonitorPictures::Equal());
    // The order is the index order TrackerGridCells::setMark uses: rise, fall, no change.
    const std::array<QPixmap, 3> marks{imageHigh_->pixmap(), imageLow_->pixmap(), imageEqual_->pixmap()};
    cells1_ = std::make_unique<TrackerGridCells>(grid1_->gridModel(), marks);
    cells2_ = std::make_unique<TrackerGridCells>(grid2_->gridModel(), marks);

    for (const int number : {1, 2}) {
        grid::FlexGrid& g = gridOf(number);
        // The filter sees a key press before the grid does, which FlxEventTrack_KeyDown relies on.
        g.installEventFilter(this);
        connect(&g, &grid::FlexGrid::cellMousePressed, this,
                [this, number](int row, int col, Qt::MouseButton button, const QPoint& globalPos) {
                    FlxEventTrack_MouseDown(number, button, row, col, globalPos);
                });
        connect(&g, &grid::FlexGrid::cellDoubleClicked, this, [this, number] { FlxEventTrack_DblClick(number); });
    }

    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("mnuGetMenu"));
    newChart_ = menu_->addAction(QStringLiteral("&New Chart"));
    newChart_->setObjectName(QStringLiteral("mnuNewChart"));
    addFavorites_ = menu_->addAction(QStringLiteral("&Add To Favorites"));
    addFavorites_->setObjectName(QStringLiteral("mnuAddFavorites"));
    connect(newChart_, &QAction::triggered, this, [this] { mnuNewChart_Click(); });
    connect(addFavorites_, &QAction::triggered, this, [this] { mnuAddFavorites_Click(); });

    // The cell adapters must exist by now, since the builder gets them by reference. Through the
    // callbacks it lays out a grid, scrolls it to the top and lets events run without knowing the
    // window.
    builder_ = std::make_unique<MoversBuilder>(MoversBuildServices{
        s_.quotes, s_.history, s_.today, *cells1_, *cells2_, colours_,
        [this](const QString& key, int number) { Layout(key, number); },
        [this](int number) { gridOf(number).scrollToTop(); }, [this] { pump(); }});
    // The tab key and the rows on screen are passed as functions, so the refresher can ask for
    // their present state instead of keeping a copy from load time.
    refresh_ = std::make_unique<MoversRefresh>(MoversRefreshServices{
        s_.quotes, s_.isBroadcastConnected, [this] { return SelectedTabKey(); }, *cells1_, *cells2_, colours_,
        [this] { pump(); }, [this](int number) { return shownRows(gridOf(number)); }});
    // Rows that scroll into sight are brought up to date at once, not at the next tick.
    for (const int number : {1, 2})
        connect(gridOf(number).verticalScrollBar(), &QScrollBar::valueChanged, this, [this, number] { showRows(number); });

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("timTimer"));
    timer_->setInterval(1500);
    connect(timer_, &QTimer::timeout, this, [this] { timTimer_Timer(); });
    timer_->start();

    // Load: both grids show the "Changes" headers; nothing is listed until a tab is clicked.
    LayoutChangesGrid1();
    LayoutChangesGrid2();
    SetMenuIcons();
    colours_ = MoversColours{};

    // A click on a tab, the selected one too, and a tab chosen by its access key build the view.
    connect(tabs_, &QTabBar::currentChanged, this, [this](int tab) { tbsEventTrack_Click(tab); });
    // A press on another tab arrives here while the old one is still current, fails the comparison
    // and is left to currentChanged, so one click gives one build. A press beside the tabs gives
    // -1.
    connect(tabs_, &QTabBar::tabBarClicked, this, [this](int tab) {
        if (tab >= 0 && tab == tabs_->currentIndex()) tbsEventTrack_Click(tab);
    });
}

// Members are destroyed in reverse order: the refresher and the builder go before the cell
// adapters they use. The grids are child widgets and go after all members, so no adapter outlives
// its model.
FrmEventTracker::~FrmEventTracker() = default;

// Whatever runs here may call back into this window, a timer tick or another tab click included,
// so callers must not count on state they read before the call.
void FrmEventTracker::pump() {
    if (s_.yield) s_.yield();
}

QString FrmEventTracker::SelectedTabKey() const { return tabs_->tabData(tabs_->currentIndex()).toString(); }

// Measures the pane with its window frame, while resizeEvent passes the inner width to Placement
// as well.
int FrmEventTracker::unit() const { return L::ColumnUnit(grid::pixelsToTwips(frameGeometry().width())); }

// Resets a grid to empty rows under the headers of the given view. Headers doubles as the test of
// the key: an empty list means there is nothing to lay out, and the grid is left untouched. The
// size is set before the cells, because the header texts need their columns to exist.
void FrmEventTracker::Layout(const QString& key, int gridNumber) {
    const QStringList headers = L::Headers(key, gridNumber);
    if (headers.isEmpty()) return;
    grid::FlexGrid& g = gridOf(gridNumber);
    grid::FlexGridModel& m = g.gridModel();
    try {
        m.clear();
        m.setCols(L::kColumns);
        m.setRows(L::RowCount(key));
        m.setFixedRows(1);
        m.setRowHeight(0, L::kHeaderHeight);
        const std::array<int, L::kColumns> widths = L::ColumnWidths(unit());
        const std::array<int, L::kColumns> alignments = L::ColumnAlignments();
        for (int c = 0; c < L::kColumns; ++c) {
            m.setText(0, c, headers[c]);
            // A width that comes out negative is raised to 0.
            m.setColWidth(c, std::max(widths[static_cast<std::size_t>(c)], 0));
            m.setColAlignment(c, alignments[static_cast<std::size_t>(c)]);
            m.setFixedAlignment(c, grid::CenterCenter);
        }
        // The code column is hidden but still filled: the mouse, double-click and key handlers
        // read the scrip code from it.
        m.setColHidden(L::kScripCode, true);
        for (int c = 0; c < L::kColumns; ++c) {
            // Walks the current cell along the header and leaves it in row 0, which the
            // double-click handler does not accept as a pick.
            g.setCurrentCell(0, c);
            m.setAlignment(0, c, grid::CenterCenter);
            m.setFontBold(0, c, false);
            m.setFontSize(0, c, L::kHeaderFontSize);
        }
    } catch (const BasicError&) {
        // The first failing step ends the layout; the grid keeps what was done.
    }
}

void FrmEventTracker::LayoutChangesGrid1() { Layout(QStringLiteral("Changes"), 1); }
void FrmEventTracker::LayoutChangesGrid2() { Layout(QStringLiteral("Changes"), 2); }
void FrmEventTracker::LayoutTopGLGrid1() { Layout(QStringLiteral("TopGL"), 1); }
void FrmEventTracker::LayoutTopGLGrid2() { Layout(QStringLiteral("TopGL"), 2); }
void FrmEventTracker::Layout5dTopGLGrid1() { Layout(QStringLiteral("5dTopGL"), 1); }
void FrmEventTracker::Layout5dTopGLGrid2() { Layout(QStringLiteral("5dTopGL"), 2); }
void FrmEventTracker::Layout52wTopGLGrid1() { Layout(QStringLiteral("52wTopGL"), 1); }
void FrmEventTracker::Layout52wTopGLGrid2() { Layout(QStringLiteral("52wTopGL"), 2); }

// Adjusts widths and header height alone, so texts and rows survive a resize. When FitWidths gives
// no widths, the columns stay as they are.
void FrmEventTracker::fitColumns(grid::FlexGrid& g) {
    const auto widths = L::FitWidths(grid::pixelsToTwips(frameGeometry().width()));
    if (!widths) return;
    grid::FlexGridModel& m = g.gridModel();
    m.setRowHeight(0, L::kHeaderHeight);
    for (std::size_t c = 0; c < widths->size(); ++c) m.setColWidth(static_cast<int>(c), (*widths)[c]);
}

void FrmEventTracker::FitColumnsGrid1() { fitColumns(*grid1_); }
void FrmEventTracker::FitColumnsGrid2() { fitColumns(*grid2_); }

// Sets the favourites icon once at load; the chart icon waits for the first press on a row that
// has a scrip code.
void FrmEventTracker::SetMenuIcons() {
    if (s_.menuPicture) addFavorites_->setIcon(s_.menuPicture(QStringLiteral("FAVORITE")));
}

void FrmEventTracker::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    tabs_->setGeometry(0, 0, width(), tabs_->sizeHint().height());
    // Placement and FitWidths work in twips, so pixel sizes are converted on the way in and the
    // resulting rectangles on the way out. Without a placement the grids keep their old geometry
    // and no rows are filled.
    const auto places = L::Placement(grid::pixelsToTwips(width()), grid::pixelsToTwips(height()),
                                     grid::pixelsToTwips(frameGeometry().width()));
    if (!places) return;
    const auto place = [](grid::FlexGrid& g, const QRect& twips) {
        g.setGeometry(trackerPx(twips.x()), trackerPx(twips.y()), trackerPx(twips.width()), trackerPx(twips.height()));
    };
    place(*grid1_, places->grid1);
    place(*grid2_, places->grid2);
    FitColumnsGrid1();
    FitColumnsGrid2();
    // A taller grid shows rows that may not have been written yet, so this has to follow the new
    // geometry.
    showRows(1);
    showRows(2);
}

bool FrmEventTracker::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // Activated, the pane gives the keyboard to its tab strip; a docked pane leaves the keyboard
    // where it is when another window of the frame holds it.
    if (event->type() == QEvent::WindowActivate) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus || isAncestorOf(focus)) tabs_->setFocus();
    }
    return handled;
}

void FrmEventTracker::BuildMovers(const QString& key) {
    // Every row of both grids is written: the views hear of it once, at the end.
    grid::FlexGridModel& m1 = grid1_->gridModel();
    grid::FlexGridModel& m2 = grid2_->gridModel();
    m1.beginBulkUpdate();
    m2.beginBulkUpdate();
    // Runs inside the bulk update of both models. Rows that are not on screen may stay unwritten
    // afterwards; they are filled when they scroll into sight or are picked.
    builder_->BuildMovers(key);
    m2.endBulkUpdate();
    m1.endBulkUpdate();
    // Filled after the bulk update has ended, since the range comes from the views and they learn
    // of the new rows only then.
    fillShown(1);
    fillShown(2);
}

void FrmEventTracker::fillShown(int gridNumber) {
    const std::pair<int, int> shown = shownRows(gridOf(gridNumber));
    builder_->FillRows(gridNumber, shown.first, shown.second);
}

// Both ends are inclusive, and {1, 0} stands for no rows because a loop from 1 to 0 does not run.
std::pair<int, int> FrmEventTracker::shownRows(const grid::FlexGrid& g) const {
    // A hidden pane shows nothing, so its ticks rewrite nothing.
    if (!g.isVisible()) return {1, 0};
    const int rows = g.gridModel().rows();
    const int first = g.rowAt(0);
    if (first < 0) return {1, 0};
    // No row at the bottom pixel means the list ends above it, so the last row of the grid is
    // taken: with 26 rows that is row 25.
    const int last = g.rowAt(g.viewport()->height() - 1);
    return {first, last < 0 ? rows - 1 : last};
}

// Does nothing during a build, which fills the rows on screen itself when it ends. Otherwise
// unwritten rows are filled first, so that the refresh works on rows that have content.
void FrmEventTracker::showRows(int gridNumber) {
    if (builder_->Building()) return;
    fillShown(gridNumber);
    refresh_->ShowRows(gridNumber);
}

// While the pane was hidden its ticks had no rows to work on, so the rows are caught up here. The
// grids already count as visible, because Qt shows the children before it sends this event.
void FrmEventTracker::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    showRows(1);
    showRows(2);
}

// Pending events run before the build starts. The key is taken from the clicked tab passed in, not
// from the tab selected after the yield.
void FrmEventTracker::tbsEventTrack_Click(int tab) {
    pump();
    const QString key = tabs_->tabData(tab).toString();
    if (L::IsTabKey(key)) BuildMovers(key);
}

// A tick can arrive in the middle of a build through the yield. The fill is then skipped, while
// the refresher is called either way.
void FrmEventTracker::timTimer_Timer() {
    if (!builder_->Building()) {
        fillShown(1);
        fillShown(2);
    }
    refresh_->Tick();
}

void FrmEventTracker::FlxEventTrack_MouseDown(int gridNumber, Qt::MouseButton button, int mouseRow, int mouseCol,
                                              const QPoint& globalPos) {
    grid::FlexGrid& g = gridOf(gridNumber);
    const grid::FlexGridModel& m = g.gridModel();
    // Moves the current cell under the pointer for the right button too, so that the popup speaks
    // of the row that was pressed. A negative row or column means the press hit no cell.
    if ((button == Qt::LeftButton || button == Qt::RightButton) && g.row() > 0 && mouseRow >= 0 && mouseCol >= 0)
        g.setCurrentCell(mouseRow, mouseCol);
    const int row = g.row();
    // The row may not have been written since the last build; its texts are read just below, so it
    // is filled first.
    builder_->FillRows(gridNumber, row, row);
    // The header row is no pick. SelectedRow is left alone here; the double click and the keys set
    // it.
    if (row > 0 && row < m.rows()) {
        SelectedScripName = m.text(row, L::kScripName);
        SelectedSymbolCode = m.text(row, L::kScripCode);
        const QString caption = L::NewChartCaption(SelectedScripName, SelectedSymbolCode);
        newChart_->setText(caption);
        if (!SelectedSymbolCode.isEmpty() && s_.menuPicture)
            newChart_->setIcon(s_.menuPicture(QStringLiteral("CHART_ADD")));
    }
    // popup returns at once. The menu actions run later and read SelectedSymbolCode then, which is
    // why the pick is stored before the menu opens.
    if (button == Qt::RightButton) menu_->popup(globalPos);
}

// A missing callback is raised as a BasicError too, so it ends in the same message box as a chart
// that cannot be set: the description as text, the number as title. Other exceptions pass through.
void FrmEventTracker::handToChart() {
    try {
        if (!s_.setActiveChart) throw BasicError(91, QStringLiteral("Object variable or With block variable not set"));
        s_.setActiveChart(SelectedScripName, SelectedSymbolCode);
    } catch (const BasicError& e) {
        if (s_.criticalBox) s_.criticalBox(e.description(), QString::number(e.number()));
    }
}

// Uses the grid's current cell, as the signal's arguments are dropped. A row without a scrip code
// is still remembered as the pick but not handed to the chart.
void FrmEventTracker::FlxEventTrack_DblClick(int gridNumber) {
    grid::FlexGrid& g = gridOf(gridNumber);
    const grid::FlexGridModel& m = g.gridModel();
    const int row = g.row();
    if (g.col() < 0 || row < 1 || row >= m.rows()) return;
    builder_->FillRows(gridNumber, row, row);
    SelectedRow = row;
    SelectedScripName = m.text(row, L::kScripName);
    SelectedSymbolCode = m.text(row, L::kScripCode);
    if (!SelectedSymbolCode.isEmpty()) handToChart();
}

void FrmEventTracker::FlxEventTrack_KeyDown(int gridNumber, int keyCode) {
    grid::FlexGrid& g = gridOf(gridNumber);
    const grid::FlexGridModel& m = g.gridModel();
    // Cleared first so that a key without a pick stops at the SelectedRow test below, even though
    // SelectedSymbolCode may still hold an earlier pick.
    SelectedRow = 0;
    // The grid has not handled the key yet, so g.row() is the row before the move. The row to read
    // comes from PickForKey instead.
    const L::KeyPick pick = L::PickForKey(keyCode, g.row(), m.rows());
    if (pick.read) builder_->FillRows(gridNumber, pick.row, pick.row);
    if (pick.read) {
        SelectedRow = pick.row;
        SelectedScripName = m.text(pick.row, L::kScripName);
        SelectedSymbolCode = m.text(pick.row, L::kScripCode);
    }
    const bool actionKey = keyCode == L::kKeyUp || keyCode == L::kKeyDown || keyCode == L::kKeyEnter;
    if (g.col() < 0 || m.rows() <= 0 || SelectedSymbolCode.isEmpty() || SelectedRow <= 0 || !actionKey) return;
    SelectedSymbolCode = m.text(SelectedRow, L::kScripCode);
    handToChart();
}

// Passes a symbol number of 0 on as well, which opens a chart window without a scrip. Favourites,
// in contrast, take positive numbers only.
void FrmEventTracker::mnuNewChart_Click() {
    if (s_.openChartWindow) s_.openChartWindow(L::SymbolNumber(SelectedSymbolCode));
}

void FrmEventTracker::mnuAddFavorites_Click() {
    const std::int32_t symbol = L::SymbolNumber(SelectedSymbolCode);
    if (symbol > 0 && s_.addScripToFavorites) s_.addScripToFavorites(symbol);
}

void FrmEventTracker::FDPane1_OnShown() {
    if (s_.setMenuCheck) s_.setMenuCheck(true);
}

void FrmEventTracker::FDPane1_OnHidden() {
    if (s_.setMenuCheck) s_.setMenuCheck(false);
}

// Return and the keypad's Enter count as the same key, and 0 marks a key of no interest. The event
// is not consumed, so the grid still moves its own cursor afterwards. A key held down repeats its
// press event, and each repeat picks again.
bool FrmEventTracker::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == grid1_ || watched == grid2_) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const int code = key == Qt::Key_Up                                   ? L::kKeyUp
                         : key == Qt::Key_Down                               ? L::kKeyDown
                         : (key == Qt::Key_Return || key == Qt::Key_Enter) ? L::kKeyEnter
                                                                             : 0;
        if (code != 0) FlxEventTrack_KeyDown(watched == grid1_ ? 1 : 2, code);
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace zentor
