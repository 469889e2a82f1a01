/*
 * Shows logged signals in a grid, newest first, and lets the user filter them, open a row's scrip
 * in the active chart or save a report. LogEvent turns an alert into a row, writes it under the
 * header and hands it to the log, whose answer decides whether the oldest grid row is dropped. The
 * report is built from the log into a separate model, through the same design and row methods as
 * the grid, so both look alike. Tabs hide rows without removing them, and the hidden code column
 * carries what the chart needs.
 */
#include "monitors/windows/FrmActionWatch.h"

#include "monitors/windows/MonitorPictures.h"
#include "platform/grid/FlexGrid.h"

#include <QKeyEvent>
#include <QMenu>
#include <QTabBar>

namespace zentor {

namespace {

// The key is stored as the tab's data and turned into a filter letter by SignalFilterLetter; the
// caption is for display and may change freely.
struct Tab {
    const char* caption;
    const char* key;
    const char* tooltip;
};
constexpr Tab kTabs[] = {{"&All", "All", "All"},
                         {"&Buy", "Buy", "Sort buy signal"},
                         {"&Sell", "Sell", "Sort sell signal"},
                         {"&Volatile", "Volatile", "Sort volatile signal"},
                         {"&Scan Alerts", "ScanAlerts", "Scan Alerts"}};

// The header, width and alignment arrays and the cells of a SignalRow are all read up to this
// count, so they have to grow with it.
constexpr int kCols = 6;
constexpr int kCommentsCol = 4;
constexpr int kNameCol = 1;
constexpr int kCodeCol = 5;

// What the failure of a row choice without an active chart shows: the run-time error of an
// object reference that names nothing.
const QString kNoChartText = QStringLiteral("Object variable or With block variable not set");
const QString kNoChartTitle = QStringLiteral("91");

}  // namespace

FrmActionWatch::FrmActionWatch(FrmActionWatchServices services, QWidget* parent)
    : QWidget(parent), s_(std::move(services)) {
    setObjectName(WindowName());
    setWindowTitle(QStringLiteral("Action Watch"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(11535 / grid::kTwipsPerPixel, 4230 / grid::kTwipsPerPixel);

    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("tbsSignals"));
    for (const Tab& t : kTabs) {
        const int i = tabs_->addTab(QString::fromLatin1(t.caption));
        tabs_->setTabData(i, QString::fromLatin1(t.key));
        tabs_->setTabToolTip(i, QString::fromLatin1(t.tooltip));
    }
    // Connected after the tabs are filled: adding the first one emits this signal, and the grid it
    // would filter is made further down.
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
        const QString letter = SignalFilterLetter(tabs_->tabData(index).toString());
        // A key without a letter leaves the rows as they are.
        if (!letter.isEmpty()) FilterSignalRows(letter);
    });

    grid_ = new grid::FlexGrid(this);
    grid_->setObjectName(QStringLiteral("FlxActionWatch"));
    grid_->setFont(QFont(QStringLiteral("Calibri"), 10));
    // The filter sees key presses before the grid does, which lets eventFilter work from the row
    // before the move.
    grid_->installEventFilter(this);

    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("mnuActivateWatch"));
    QAction* save = menu_->addAction(QStringLiteral("&Save Report"));
    save->setObjectName(QStringLiteral("mnuSaveReport"));
    connect(save, &QAction::triggered, this, &FrmActionWatch::mnuSaveReport_Click);
    save->setEnabled(static_cast<bool>(s_.saveGridReport));

    connect(grid_, &grid::FlexGrid::cellDoubleClicked, this, [this](int row, int col) {
        if (row < 0 || col < 0) return;
        chooseRow(row);
    });
    connect(grid_, &grid::FlexGrid::cellMousePressed, this,
            [this](int, int, Qt::MouseButton button, const QPoint& globalPos) {
                if (button == Qt::RightButton) menu_->popup(globalPos);
            });
    Design_FlxActionWatch();
}

FrmActionWatch::~FrmActionWatch() = default;

void FrmActionWatch::Design_FlxActionWatch() { designSignalGrid(grid_->gridModel()); }

// Serves both the grid on screen and the report's model. It empties the model first and leaves one
// fixed header row, so data rows start at 1.
void FrmActionWatch::designSignalGrid(grid::FlexGridModel& m) {
    m.clear();
    m.setCols(kCols);
    m.setRows(1);
    m.setFixedRows(1);
    m.setFixedCols(0);
    m.setRowHeight(0, 300);
    const int aligns[kCols] = {grid::LeftCenter, grid::LeftCenter, grid::RightCenter,
                               grid::RightCenter, grid::LeftCenter, grid::RightCenter};
    for (int c = 0; c < kCols; ++c) {
        m.setText(0, c, QString::fromLatin1(kSignalHeaders[c]));
        m.setColWidth(c, kSignalWidths[c]);
        m.setColAlignment(c, aligns[c]);
        m.setFixedAlignment(c, grid::CenterCenter);
        m.setFontBold(0, c, false);
        m.setFontSize(0, c, 10);
    }
    // Hidden, not left out: chooseRow reads the scrip code from this column.
    m.setColHidden(kCodeCol, true);
}

// Row r must already exist in the model, and the row must supply at least kCols cells.
void FrmActionWatch::putSignalRow(grid::FlexGridModel& m, int r, const SignalRow& row) const {
    const QStringList cells = row.cells();
    for (int c = 0; c < kCols; ++c) m.setText(r, c, cells.at(c));
    m.setRowHeight(r, 350);
    for (int c = 0; c < kCols; ++c) m.setFontSize(r, c, 10);
    // FilterSignalRows runs when the tab changes, so a row written later has to be filtered here.
    // A tab without a letter counts as "ALL".
    const QString letter = SignalFilterLetter(tabs_->tabData(tabs_->currentIndex()).toString());
    m.setRowHidden(r, !SignalRowVisible(letter.isEmpty() ? QStringLiteral("ALL") : letter, row.Comments));
    FormatSignalRow(m, r, row.Comments);
}

void FrmActionWatch::LogEvent(std::int32_t symbolNumber, const QString& description) {
    const QTime time = s_.serverTime ? s_.serverTime() : QTime();
    SignalRow row = MakeSignalRow(s_.quotes, symbolNumber, description, time);
    grid::FlexGridModel& m = grid_->gridModel();
    m.insertRow(1);
    // Written before the row is moved into the log, since its texts are gone from here afterwards.
    putSignalRow(m, 1, row);
    // The grid shows the newest rows; the log keeps every row for the report.
    if (log_.Add(std::move(row)) && m.rows() > 1) m.removeRow(m.rows() - 1);
}

void FrmActionWatch::ReportGrid(grid::FlexGridModel& out) const {
    designSignalGrid(out);
    const std::vector<SignalRow>& rows = log_.All();
    // With three logged rows the model gets four: the first logged goes to row 3, the next to 2,
    // the newest to 1, under the header in row 0. An empty log gives the header alone.
    out.setRows(static_cast<int>(rows.size()) + 1);
    int r = static_cast<int>(rows.size());  // the oldest at the bottom
    for (const SignalRow& row : rows) putSignalRow(out, r--, row);
}

void FrmActionWatch::FormatSignalRow(grid::FlexGridModel& m, int r, const QString& text) {
    const SignalLook look = SignalLookOf(text);
    // Runs through the comments column and leaves the hidden code column uncoloured.
    for (int c = 0; c <= kCommentsCol; ++c) m.setForeColor(r, c, look.Colour);
    m.setPictureAlignment(r, kCommentsCol, grid::LeftCenter);
    switch (look.Picture) {
    case SignalPicture::High: m.setPicture(r, kCommentsCol, MonitorPictures::High()); break;
    case SignalPicture::Low: m.setPicture(r, kCommentsCol, MonitorPictures::Low()); break;
    case SignalPicture::Alert: m.setPicture(r, kCommentsCol, MonitorPictures::Alert()); break;
    }
}

void FrmActionWatch::FilterSignalRows(const QString& letter) {
    grid::FlexGridModel& m = grid_->gridModel();
    // Starts below the header and decides from the comments text in the grid, so going back to a
    // wider tab shows the hidden rows again without the log.
    for (int r = 1; r < m.rows(); ++r) m.setRowHidden(r, !SignalRowVisible(letter, m.text(r, kCommentsCol)));
}

void FrmActionWatch::chooseRow(int row) {
    grid::FlexGridModel& m = grid_->gridModel();
    // Row 0 is the header and cannot be chosen.
    if (row <= 0 || row >= m.rows()) return;
    const QString code = m.text(row, kCodeCol);
    if (code.isEmpty()) return;
    // A missing callback is treated like a missing chart window, and both end in the error box.
    if (!s_.setActiveChart || !s_.setActiveChart(m.text(row, kNameCol), code)) {
        if (s_.showError) s_.showError(kNoChartText, kNoChartTitle);
    }
}

bool FrmActionWatch::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int current = grid_->row();
        const int last = grid_->gridModel().rows() - 1;
        int chosen = -1;
        switch (key->key()) {
        // The grid has not moved yet, so the target is worked out here: from row 3, Up chooses 2.
        // From row 1 it gives 0, the header, which the test below rejects; Down on the last row
        // gives -1.
        case Qt::Key_Up: chosen = current > 0 ? current - 1 : -1; break;
        case Qt::Key_Down: chosen = current < last ? current + 1 : -1; break;
        case Qt::Key_Return:
        case Qt::Key_Enter: chosen = current; break;
        default: break;
        }
        if (chosen > 0 && grid_->col() >= 0 && last > 0) chooseRow(chosen);
    }
    // The key is passed on, so the grid still moves its own selection.
    return QWidget::eventFilter(watched, event);
}

void FrmActionWatch::mnuSaveReport_Click() {
    // The menu item is greyed without the callback, but this method is public and can be called
    // directly.
    if (!s_.saveGridReport) return;
    // The grid shows the newest rows only; the report holds every row.
    grid::FlexGridModel all;
    ReportGrid(all);
    s_.saveGridReport(kReportTitle, all);
}

void FrmActionWatch::FDPane1_OnShown() {
    if (s_.setMenuCheck) s_.setMenuCheck(true);
}

void FrmActionWatch::FDPane1_OnHidden() {
    if (s_.setMenuCheck) s_.setMenuCheck(false);
}

void FrmActionWatch::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    tabs_->setGeometry(0, 0, width(), tabs_->sizeHint().height());
    const int w = grid::pixelsToTwips(width());
    const int h = grid::pixelsToTwips(height());
    // In a smaller pane the grid keeps its last geometry, while the tabs still follow the width.
    if (h > 1200 && w > 500) {
        // The grid starts below the tabs, or at 350 twips if the tabs are lower than that.
        const int top = std::max(tabs_->sizeHint().height(), grid::twipsToPixels(350));
        grid_->setGeometry(grid::twipsToPixels(50), top, width() - grid::twipsToPixels(100), height() - top);
    }
}

}  // namespace zentor
