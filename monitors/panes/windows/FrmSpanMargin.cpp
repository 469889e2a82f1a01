/*
 * Runs a dialog that lists span margin records, filters them and updates them from a server. The
 * constructor fills the grid with the whole table; after that each filter change queries table_
 * again, and FillSpanGrid replaces the rows shown. CmdDownload_Click runs the update through
 * GetSpanMargin, during which updating_ is set. A close asked for in that time is only noted in
 * closeAfterUpdate_ and carried out at the end, because closing deletes the dialog.
 */
#include "monitors/panes/windows/FrmSpanMargin.h"

#include "monitors/panes/windows/PaneLayout.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/FlexGridModel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace zentor {

namespace {

using pane_layout::px;

// Takes a position and size in twips and converts each to pixels.
QRect place(int left, int top, int width, int height) { return {px(left), px(top), px(width), px(height)}; }

QLabel* label(QWidget* parent, const QString& text, const QRect& where, bool right) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(where);
    if (right) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QLineEdit* box(QWidget* parent, const char* name, const QString& text, const QString& tip, const QRect& where) {
    auto* b = new QLineEdit(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(tip);
    b->setGeometry(where);
    QFont f = b->font();
    f.setBold(true);
    b->setFont(f);
    return b;
}

}  // namespace

// table_ is built from s_, so s_ has to be declared before it in the class. The boxes get their
// starting texts before any signal is connected, so building the window runs no filter queries.
FrmSpanMargin::FrmSpanMargin(FrmSpanMarginServices services, QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      s_(std::move(services)),
      table_(s_.masterDb) {
    setObjectName(QStringLiteral("FrmSpanMargin"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(QStringLiteral("Span analysis"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setFixedSize(px(13260), px(6465));

    auto* frame = new QGroupBox(QStringLiteral("Finding Options"), this);
    frame->setGeometry(place(135, 0, 6480, 1620));
    frame->setFont(QFont(QStringLiteral("Calibri"), 10));
    label(frame, QStringLiteral("Scrip Name:"), place(120, 285, 975, 255), true);
    find_ = box(frame, "TxtFind", QString(), QStringLiteral("Find the scrip name"), place(1200, 195, 3120, 375));
    label(frame, QStringLiteral("Total Span:"), place(210, 750, 855, 255), true);
    price1_ = box(frame, "txtFindPrice1", QStringLiteral("0"), QStringLiteral("From span amount"), place(1185, 690, 1335, 345));
    label(frame, QStringLiteral("<="), place(2580, 750, 375, 375), false);
    price2_ = box(frame, "txtFindPrice2", QStringLiteral("100000"), QStringLiteral("To span amount"), place(2865, 690, 1455, 345));
    label(frame, QStringLiteral("Lot Qty:"), place(225, 1170, 855, 255), true);
    qty1_ = box(frame, "txtFindQty1", QStringLiteral("0"), QStringLiteral("Minmum lot qty"), place(1185, 1140, 1335, 345));
    label(frame, QStringLiteral("<="), place(2580, 1200, 375, 255), false);
    qty2_ = box(frame, "txtFindQty2", QStringLiteral("10000"), QStringLiteral("Maximum lot qty"), place(2865, 1140, 1455, 345));
    download_ = new QPushButton(QStringLiteral("&Update >>"), frame);
    download_->setObjectName(QStringLiteral("CmdDownload"));
    download_->setGeometry(place(4920, 240, 1485, 540));
    // In a dialog push buttons are auto-default, so Enter in a text box could press one; switching
    // that off keeps Enter from starting an update or closing the window.
    download_->setAutoDefault(false);
    auto* exit = new QPushButton(QStringLiteral("&Close"), frame);
    exit->setObjectName(QStringLiteral("CmdExit"));
    exit->setGeometry(place(4920, 960, 1470, 540));
    exit->setAutoDefault(false);

    grid_ = new grid::FlexGrid(this);
    grid_->setObjectName(QStringLiteral("Flx_SpanMargin"));
    grid_->setGeometry(place(120, 1680, 13035, 4695));

    setTabOrder(find_, price1_);
    setTabOrder(price1_, price2_);
    setTabOrder(price2_, qty1_);
    setTabOrder(qty1_, qty2_);
    find_->setFocus();

    // Only digits enter a range box (Backspace still works).
    for (QLineEdit* b : {price1_, price2_, qty1_, qty2_}) {
        // The pattern also accepts an empty box, so RangeChange can be called with no digits at
        // all.
        b->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), b));
        connect(b, &QLineEdit::textChanged, this, &FrmSpanMargin::RangeChange);
    }
    // Esc unloads the window whichever control has the focus.
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
    // Letters typed into the find box enter it in upper case.
    connect(find_, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString upper = text.toUpper();
        // Stopping here when nothing changes leaves the text and cursor alone. setText does not
        // emit textEdited, so the handler does not call itself, but it does emit textChanged,
        // which runs the search. It also moves the cursor to the end, hence the saved position for
        // typing in the middle of a name.
        if (upper == text) return;
        const int at = find_->cursorPosition();
        find_->setText(upper);
        find_->setCursorPosition(at);
    });
    connect(find_, &QLineEdit::textChanged, this, &FrmSpanMargin::TxtFind_Change);
    connect(download_, &QPushButton::clicked, this, &FrmSpanMargin::CmdDownload_Click);
    connect(exit, &QPushButton::clicked, this, &QDialog::close);

    // Opening: every row of the table, by symbol.
    SetGridHeader();
    FillSpanGrid(table_.All());
    setCaption();
}

void FrmSpanMargin::setCaption() {
    // The last update text is fetched again on every call, so GetSpanMargin calls this after
    // storing a new one.
    setWindowTitle(QStringLiteral("Span Margin! ::") + (s_.lastUpdate ? s_.lastUpdate() : QString()));
}

// Clears the grid, leaving one fixed header row. The widths come from the dialog's width, which is
// fixed, so they need no refitting later.
void FrmSpanMargin::SetGridHeader() {
    grid::FlexGridModel& m = grid_->gridModel();
    m.clear();
    m.setCols(SpanMargin::kColumns);
    m.setRows(1);
    m.setFixedRows(1);
    m.setRowHeight(0, SpanMargin::kHeaderHeight);
    const QStringList headers = SpanMargin::HeaderTexts();
    const std::vector<int> widths = SpanMargin::ColumnWidths(grid::pixelsToTwips(width()));
    const std::vector<int> alignments = SpanMargin::ColumnAlignments();
    for (int c = 0; c < SpanMargin::kColumns; ++c) {
        m.setText(0, c, headers[c]);
        m.setColWidth(c, widths[static_cast<std::size_t>(c)]);
        m.setColAlignment(c, alignments[static_cast<std::size_t>(c)]);
        m.setFixedAlignment(c, grid::CenterCenter);
    }
}

// Shows the given records in place of the old ones, one row below their index: three records make
// four rows, with the data in rows 1 to 3. Columns are set up again only when there is nothing to
// show; otherwise the header from the last SetGridHeader stays.
void FrmSpanMargin::FillSpanGrid(const std::optional<std::vector<SpanMarginRecord>>& rows) {
    grid::FlexGridModel& m = grid_->gridModel();
    // A refused query or no rows: the header row alone.
    if (!rows || rows->empty()) {
        SetGridHeader();
        return;
    }
    m.setRows(static_cast<int>(rows->size()) + 1);
    for (std::size_t i = 0; i < rows->size(); ++i) {
        const int r = static_cast<int>(i) + 1;
        const QStringList cells = SpanMargin::RowCells((*rows)[i], r);
        for (int c = 0; c < SpanMargin::kColumns; ++c) m.setText(r, c, cells[c]);
    }
}

// The name search and the ranges do not combine: each fills the grid from its own query, so the
// box changed last decides what is shown.
void FrmSpanMargin::TxtFind_Change() { FillSpanGrid(table_.Find(find_->text())); }

// A change in any of the four boxes reads them all, so the query uses both the amount and the lot
// limits.
void FrmSpanMargin::RangeChange() {
    FillSpanGrid(table_.InRange(SpanMargin::ReadNumber(price1_->text()), SpanMargin::ReadNumber(price2_->text()),
                                SpanMargin::ReadNumber(qty1_->text()), SpanMargin::ReadNumber(qty2_->text())));
}

void FrmSpanMargin::CmdDownload_Click() {
    // One update at a time: the fetch lets window events run while it waits.
    if (updating_) return;
    // Asked before anything is changed, so a refusal leaves the rows as they were. Without an ask
    // callback the update starts at once.
    if (s_.ask && !s_.ask(QStringLiteral("Do you want to update span margin?"), QStringLiteral("Update SpanMargin!"))) return;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // Takes the old rows off while the update runs.
    grid_->gridModel().setRows(1);
    GetSpanMargin();
    // Fills the grid again by the find text whether or not the update succeeded, since the rows
    // were removed above.
    TxtFind_Change();
    QApplication::restoreOverrideCursor();
    // Has to come last: the grid and cursor work is done by now, and updating_ is false again, so
    // closeEvent lets the window go.
    if (closeAfterUpdate_) close();
}

void FrmSpanMargin::GetSpanMargin() {
    // Set before the fetch and cleared after it; in between, a second click returns early and a
    // close is put off.
    updating_ = true;
    download_->setEnabled(false);
    const SpanMargin::UpdateOutcome outcome = SpanMargin::GetSpanMargin(s_.fetch, s_.serverBaseUrl(), table_);
    // The time is stored only for an update that took effect and only with both callbacks present;
    // the message below is given for either outcome.
    if (outcome.updated && s_.setLastUpdate && s_.nowText) {
        s_.setLastUpdate(s_.nowText());
        setCaption();
    }
    updating_ = false;
    download_->setEnabled(true);
    if (s_.inform) s_.inform(outcome.message, SpanMargin::kUpdateTitle);
}

void FrmSpanMargin::closeEvent(QCloseEvent* event) {
    // The window goes once the running update has finished with it.
    if (updating_) {
        closeAfterUpdate_ = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Esc arrives here through eventFilter, so the same wait as in closeEvent is needed on this path.
void FrmSpanMargin::reject() {
    if (updating_) {
        closeAfterUpdate_ = true;
        return;
    }
    QDialog::reject();
}

bool FrmSpanMargin::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        // Queued so that the selection is made after the event that brought the focus; a mouse
        // press handled later would otherwise clear it.
        if (auto* b = qobject_cast<QLineEdit*>(watched)) QMetaObject::invokeMethod(b, &QLineEdit::selectAll, Qt::QueuedConnection);
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        reject();
        // Ends the event here, so neither the focused control nor the dialog handles the same Esc
        // again.
        return true;
    }
    if (watched == find_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        grid::FlexGridModel& m = grid_->gridModel();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            // Up and Down in the find box step the grid's current row by one and move the focus
            // there. From row 1, Up gives 0, the header, so the row stays but the focus still
            // moves. A column of -1, meaning none, becomes 0.
            const int row = grid_->row() + (key == Qt::Key_Up ? -1 : 1);
            if (row >= 1 && row < m.rows()) grid_->setCurrentCell(row, std::max(grid_->col(), 0));
            grid_->setFocus();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Without a data row there is no row 1 to go to.
            if (m.rows() > 1) grid_->setCurrentCell(1, 0);
            grid_->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace zentor
