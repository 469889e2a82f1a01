#include "shell/FrmMessageEvents.h"
#include "shell/WindowHelpers.h"

#include "base/MdlCommFunction.h"
#include "platform/BasicError.h"
#include "platform/Clock.h"
#include "platform/DataRoot.h"
#include "platform/grid/FlexGrid.h"
#include "shell/MouseWheelHook.h"

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>

namespace zentor {

namespace {
constexpr int kHeadingHeight = 400;  // twips
constexpr int kNoticeHeight = 350;
constexpr double kFontSize = 10;
constexpr int kMessageColumnTwips = 3000;  // the message column's designed width

// The heading row and the two columns, on the window's grid and on the report's.
void designNoticeGrid(grid::FlexGridModel& g) {
    g.clear();
    g.setRows(1);
    g.setCols(2);
    g.setFixedRows(1);
    g.setFixedCols(0);
    g.setDefaultRowHeight(kNoticeHeight);
    g.setRowHeight(0, kHeadingHeight);
    g.setText(0, 0, QStringLiteral("Time"));
    g.setColWidth(0, 1500);
    g.setText(0, 1, QStringLiteral("Event Message"));
    g.setColWidth(1, kMessageColumnTwips);
    for (int c = 0; c < 2; ++c) {
        g.setColAlignment(c, grid::LeftCenter);
        g.setFixedAlignment(c, grid::LeftCenter);
        g.setAlignment(0, c, grid::LeftCenter);
        g.setFontBold(0, c, false);
        g.setFontSize(0, c, kFontSize);
    }
}

// One notice in an existing row.
void putNotice(grid::FlexGridModel& g, int row, const EventLogBook::Notice& notice) {
    g.setText(row, 0, notice.time);
    g.setText(row, 1, notice.description);
    for (int c = 0; c < 2; ++c) {
        g.setFontSize(row, c, kFontSize);
        g.setForeColor(row, c, notice.colour);
    }
    g.setRowHeight(row, kNoticeHeight);
}

}  // namespace

FrmMessageEvents::FrmMessageEvents(const Clock& clock, ServerTime serverTime, const DataRoot& root,
                                   QWidget* parent)
    : QWidget(parent),
      clock_(clock),
      root_(root),
      grid_(new grid::FlexGrid(this)),
      mnupopup_(new QMenu(QStringLiteral("Popup"), this)),
      runFile_(root, clock, std::move(serverTime)) {
    setObjectName(QStringLiteral("FrmMessageEvents"));
    setWindowTitle(QStringLiteral("Message Events"));
    QFont font(QStringLiteral("Calibri"));
    font.setPointSizeF(9.75);
    setFont(font);

    grid_->setObjectName(QStringLiteral("FlxEvents"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid_);

    mnupopup_->setObjectName(QStringLiteral("mnupopup"));
    QAction* save = mnupopup_->addAction(QStringLiteral("Save to File"));
    save->setObjectName(QStringLiteral("mnuSava"));
    QAction* report = mnupopup_->addAction(QStringLiteral("Save Report"));
    report->setObjectName(QStringLiteral("mnuSaveReport"));
    connect(save, &QAction::triggered, this, &FrmMessageEvents::SaveToFile);
    connect(report, &QAction::triggered, this, [this] {
        if (!reportSaver_) return;
        // The window shows the newest notices only; the report holds every notice of the run.
        grid::FlexGridModel all;
        ReportGrid(all);
        reportSaver_(QStringLiteral("MessageEvents"), all);
    });

    connect(grid_, &grid::FlexGrid::cellMousePressed, this,
            [this](int, int, Qt::MouseButton button, const QPoint& globalPos) {
                if (button == Qt::RightButton) mnupopup_->popup(globalPos);
            });
    // A click on a notice row (the heading row is row 0) makes the wheel scroll this grid.
    connect(grid_, &grid::FlexGrid::cellClicked, this, [this](int row, int) {
        if (wheelHook_ != nullptr && row >= 1) {
            wheelHook_->WheelUnHook();
            wheelHook_->WheelHook(this, grid_);
        }
    });

    Design_FlxEvents();
    grid_->viewport()->installEventFilter(this);
}

FrmMessageEvents::~FrmMessageEvents() {
    if (!unloaded_) Unload();
}

void FrmMessageEvents::Design_FlxEvents() {
    designNoticeGrid(grid_->gridModel());
    FitMessageColumn();
}

void FrmMessageEvents::ReportGrid(grid::FlexGridModel& out) const {
    designNoticeGrid(out);
    const grid::FlexGridModel& shown = grid_->gridModel();
    for (int c = 0; c < 2; ++c) out.setColWidth(c, shown.colWidth(c));
    const std::vector<EventLogBook::Notice>& notices = book_.all();
    out.setRows(static_cast<int>(notices.size()) + 1);
    int row = static_cast<int>(notices.size());  // the oldest at the bottom
    for (const EventLogBook::Notice& n : notices) putNotice(out, row--, n);
}

void FrmMessageEvents::FitMessageColumn() {
    grid::FlexGridModel& g = grid_->gridModel();
    const int rest = grid::pixelsToTwips(grid_->viewport()->width()) - g.colWidth(0);
    const int width = std::max(kMessageColumnTwips, rest);
    if (g.colWidth(1) != width) g.setColWidth(1, width);
}

bool FrmMessageEvents::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_->viewport() && event->type() == QEvent::Resize) FitMessageColumn();
    // A notice longer than its column (a red line that tells the trader what to close) reads whole
    // under the mouse, wrapped to the screen.
    if (watched == grid_->viewport() && event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex at = grid_->indexAt(help->pos());
        const QString text = at.isValid() && at.row() > 0 ? at.data(Qt::DisplayRole).toString() : QString();
        const QFontMetrics metrics(at.data(Qt::FontRole).value<QFont>());
        if (!text.isEmpty() && metrics.horizontalAdvance(text) + 8 > grid_->visualRect(at).width()) {
            QToolTip::showText(help->globalPos(),
                               QStringLiteral("<p style='white-space:pre-wrap'>") + text.toHtmlEscaped() +
                                   QStringLiteral("</p>"),
                               grid_->viewport(), grid_->visualRect(at));
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FrmMessageEvents::LogEvent(const QString& description, std::uint32_t colour) {
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, description, colour] { addNotice(description, colour); }, Qt::QueuedConnection);
        return;
    }
    addNotice(description, colour);
}

void FrmMessageEvents::addNotice(const QString& description, std::uint32_t colour) {
    const QString time = EventLogRules::TimeOfDayText(clock_.nowOle());
    grid::FlexGridModel& g = grid_->gridModel();
    g.insertRow(1);
    putNotice(g, 1, {time, description, colour});
    book_.add(time, description, colour);
    runFile_.Write(book_);
    const int excess = g.rows() - 1 - EventLogRules::kShownNotices;
    if (excess > 0) g.removeRows(g.rows() - excess, excess);
}

void FrmMessageEvents::writeNotices(const QString& path) { MdlCommFunction::SaveGridAsText(path, book_); }

void FrmMessageEvents::Unload() {
    unloaded_ = true;
    runFile_.Write(book_);
}

void FrmMessageEvents::SaveToFile() {
    try {
        writeNotices(EventLogRules::SaveFilePath(root_));
    } catch (const BasicError& e) {
        MdlMessageBox::Show(this, QMessageBox::Warning, windowTitle(), e.description());
    }
}

bool FrmMessageEvents::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        // Becoming active sends one Escape to the active window, which closes whatever menu or edit
        // was left open there.
        if (QWidget* active = QApplication::activeWindow()) {
            QApplication::postEvent(active, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            QApplication::postEvent(active,
                                    new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
        }
    }
    return QWidget::event(event);
}

}  // namespace zentor
