/*
 * Fills a grid with a tree of scrips for the selected tab and search text, and turns clicks, keys
 * and menu commands on its rows into calls to the service callbacks. A change of tab or text leads
 * through Enter_tab to LoadScripList, which queries the database, and BuildScripTree, which writes
 * the rows. Column 0 holds the visible text and the hidden column 1 the symbol that the handlers
 * read back. COMP and COMPTAG remember the last chosen row, so a command that uses them needs the
 * row to be taken first. Keys reach the code through eventFilter, ahead of the widgets' own
 * handling.
 */
#include "monitors/windows/FrmStockPanel.h"

#include "platform/grid/FlexGrid.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTabBar>
#include <QTimer>
#include <QToolTip>
#include <algorithm>

namespace zentor {

namespace {

constexpr std::uint32_t kNodeBack = 0x00404040;  // txtActColor
constexpr std::uint32_t kNodeText = 0x00FFFFFF;  // txtActColortxt
constexpr int kNameColumnWidth = 3500;            // twips: the names column at its least

// One menu entry. A null name makes a separator, an empty shortcut sets none, and the icon is a
// key that SetMenuIcons hands to the menuPicture callback.
struct MenuRow {
    const char* name;
    const char* caption;
    const char* shortcut;
    bool enabled;
    const char* icon;
};
constexpr MenuRow kMenu[] = {
    {"mnuNewChart", "&New Chart", "Ctrl+N", true, "CHART_ADD"},
    {"mnuViewData", "View Data", "", false, "GROUPS"},
    {"mnuNews", "News", "", false, "NEWS"},
    {"mnuProperties", "Properties", "", false, "NEW_WINDOW"},
    {nullptr, "-", "", true, ""},
    {"mnuAddFavorites", "Add To Favorites", "Ctrl+F", true, "NAVAGATER"},
    {"mnuRemoveFavorites", "Remove From Favorites", "Ctrl+D", true, "DELETE"},
};

QPixmap folderPicture() {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.fillRect(1, 4, 14, 10, QColor(230, 190, 80));
    g.fillRect(1, 2, 6, 3, QColor(230, 190, 80));
    return p;
}

QPixmap itemPicture() {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setPen(QColor(60, 60, 60));
    g.setBrush(QColor(250, 250, 250));
    g.drawRect(3, 1, 10, 13);
    g.drawLine(5, 5, 11, 5);
    g.drawLine(5, 8, 11, 8);
    return p;
}

}  // namespace

FrmStockPanel::FrmStockPanel(FrmStockPanelServices services, QWidget* parent)
    : QWidget(parent), s_(std::move(services)) {
    setObjectName(WindowName());
    setWindowTitle(QStringLiteral("StockPanel"));
    setFont(QFont(QStringLiteral("Calibri"), 8));

    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("tbsCompanies"));
    for (const NavigatorTab& t : kNavigatorTabs) {
        const int i = tabs_->addTab(QString::fromLatin1(t.caption));
        tabs_->setTabData(i, QString::fromLatin1(t.key));
        tabs_->setTabToolTip(i, QString::fromLatin1(t.tooltip));
    }
    tabs_->installEventFilter(this);
    // Connected after the tabs are added: the first addTab makes a tab current, and the signal
    // would run Enter_tab while find_ and grid_ are still null.
    connect(tabs_, &QTabBar::currentChanged, this, [this] {
        Enter_tab();
        showFavouriteItems();
    });

    frame_ = new QGroupBox(QStringLiteral("Find &Company"), this);
    frame_->setObjectName(QStringLiteral("FraFindCompany"));
    frame_->setFont(QFont(QStringLiteral("Calibri"), 10));
    find_ = new QLineEdit(frame_);
    find_->setObjectName(QStringLiteral("TxtFind"));
    QFont bold(QStringLiteral("Calibri"), 10);
    bold.setBold(true);
    find_->setFont(bold);
    find_->installEventFilter(this);
    // The textEdited signal is not sent for setText, so the rewrite below does not call this
    // handler again. setText moves the cursor to the end, hence the restore: typing x between A
    // and B gives AxB with the cursor at 2, and it is put back there instead of staying at 3.
    connect(find_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Every typed character enters in upper case.
        const QString upper = text.toUpper();
        if (upper != text) {
            const int cursor = find_->cursorPosition();
            find_->setText(upper);
            find_->setCursorPosition(cursor);
        }
    });
    connect(find_, &QLineEdit::textChanged, this, [this] { Enter_tab(); });

    grid_ = new grid::FlexGrid(this);
    grid_->setObjectName(QStringLiteral("FlxCompanies"));
    grid_->setFont(QFont(QStringLiteral("Calibri"), 10));
    grid_->setToolTip(QStringLiteral("Gainer Scrip"));
    grid_->installEventFilter(this);
    grid_->viewport()->installEventFilter(this);
    grid_->viewport()->setMouseTracking(true);
    connect(grid_, &grid::FlexGrid::cellDoubleClicked, this, [this](int row, int) {
        // Without an active chart a double click does nothing at all, not even open or close a
        // node.
        if (!s_.hasActiveChart || !s_.hasActiveChart() || row < 0) return;
        grid::FlexGridModel& m = grid_->gridModel();
        if (isNodeRow(row)) {
            m.setIsCollapsed(row, !m.isCollapsed(row));
            return;
        }
        chooseScripRow(row, true);
    });
    // The pressed row has to become current before PrepareMenu, which reads the current row to
    // word the menu. A press is followed only while the current row is above 0, and a press
    // outside the columns (col below 0) counts as column 0.
    connect(grid_, &grid::FlexGrid::cellMousePressed, this,
            [this](int row, int col, Qt::MouseButton button, const QPoint& globalPos) {
                if ((button == Qt::LeftButton || button == Qt::RightButton) && grid_->row() > 0 && row >= 0)
                    grid_->setCurrentCell(row, std::max(col, 0));
                if (button == Qt::RightButton) {
                    PrepareMenu();
                    menu_->popup(globalPos);
                }
            });
    connect(grid_, &grid::FlexGrid::cellClicked, this, [this] {
        // The former hook is released before a new one is set, so repeated clicks do not pile
        // hooks up.
        if (grid_->row() != 0 && s_.wheelHook) {
            if (s_.wheelUnHook) s_.wheelUnHook();
            s_.wheelHook(this, grid_);
        }
    });

    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("mnuGetMenu"));
    for (const MenuRow& r : kMenu) {
        if (!r.name) {
            menu_->addSeparator();
            continue;
        }
        QAction* a = menu_->addAction(QString::fromLatin1(r.caption));
        a->setObjectName(QString::fromLatin1(r.name));
        a->setEnabled(r.enabled);
        if (*r.shortcut) a->setShortcut(QKeySequence(QString::fromLatin1(r.shortcut)));
        // The key is kept on the action because SetMenuIcons runs later and finds its pictures by
        // it; separators have no such property and are passed over there.
        a->setProperty("iconKey", QString::fromLatin1(r.icon));
    }
    menuItem(QStringLiteral("mnuRemoveFavorites"))->setVisible(false);
    // The shortcut keys work while the navigator has the focus, also with the menu closed; a key
    // acts on the current row as the menu would, so the row is taken first.
    const auto command = [this](const char* name, void (FrmStockPanel::*handler)()) {
        QAction* a = menuItem(QString::fromLatin1(name));
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        connect(a, &QAction::triggered, this, [this, handler] {
            PrepareMenu();
            (this->*handler)();
        });
    };
    command("mnuNewChart", &FrmStockPanel::mnuNewChart_Click);
    command("mnuAddFavorites", &FrmStockPanel::mnuAddFavorites_Click);
    command("mnuRemoveFavorites", &FrmStockPanel::mnuRemoveFavorites_Click);

    InitGrid();
    SetMenuIcons();
    resize(300, 600);
}

FrmStockPanel::~FrmStockPanel() = default;

void FrmStockPanel::closeEvent(QCloseEvent* event) {
    if (s_.wheelUnHook) s_.wheelUnHook();
    QWidget::closeEvent(event);
}

// Finds the action by its object name, which is the name in kMenu. The callers use the result
// without a test, so renaming an entry there means renaming it in every call.
QAction* FrmStockPanel::menuItem(const QString& name) const { return menu_->findChild<QAction*>(name); }

QString FrmStockPanel::selectedTabKey() const { return tabs_->tabData(tabs_->currentIndex()).toString(); }

void FrmStockPanel::InitGrid() {
    grid::FlexGridModel& m = grid_->gridModel();
    m.clear();
    m.setFixedRows(0);
    m.setFixedCols(0);
    m.setCols(2);
    m.setRows(15);
    m.setColWidth(0, kNameColumnWidth);
    m.setColAlignment(0, grid::LeftCenter);
    // Column 1 carries the symbol of each row. It is hidden, not left out, because choosing a row,
    // the tooltips and the favourites commands read it.
    m.setColWidth(1, 0);
    m.setColHidden(1, true);
    for (int c = 0; c < 2; ++c) {
        m.setAlignment(0, c, grid::CenterCenter);
        m.setFontBold(0, c, false);
        m.setFontSize(0, c, 10);
    }
    fitNameColumn();
}

// Widens the name column to fill the viewport but not below kNameColumnWidth: a viewport of 3000
// twips gives 3500, one of 4200 gives 4200. The model is written only when the width differs.
void FrmStockPanel::fitNameColumn() {
    const int width = std::max(kNameColumnWidth, grid::pixelsToTwips(grid_->viewport()->width()));
    if (grid_->gridModel().colWidth(0) != width) grid_->gridModel().setColWidth(0, width);
}

void FrmStockPanel::SetMenuIcons() {
    if (!s_.menuPicture) return;
    for (QAction* a : menu_->actions()) {
        const QString key = a->property("iconKey").toString();
        if (!key.isEmpty()) a->setIcon(s_.menuPicture(key));
    }
}

// Clearing the flag first also settles any refill still queued by ReloadWhenShown, since this call
// does its work.
void FrmStockPanel::Enter_tab() {
    reloadPending_ = false;
    LoadScripList(selectedTabKey());
}

// The flag makes several requests one refill: after three calls on a visible panel three timers
// fire, the first runs Enter_tab, which clears the flag, and the other two find it false. On a
// hidden panel the flag just stays set until showEvent sees it.
void FrmStockPanel::ReloadWhenShown() {
    reloadPending_ = true;
    // On screen, the refill waits for the events of the moment (the rest of the login road, up to
    // the feed's connection) and runs once however often it was asked for.
    if (isVisible()) QTimer::singleShot(0, this, [this] {
            if (reloadPending_ && isVisible()) Enter_tab();
        });
}

void FrmStockPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (reloadPending_) Enter_tab();
}

void FrmStockPanel::LoadScripList(const QString& tabKey) {
    // The rows go first, so that a refused query or a search without matches does not leave the
    // former tab's scrips on show.
    grid_->gridModel().setRows(0);
    std::vector<NavigatorStagingRow> staging;
    // A statement the database refuses leaves the navigator empty, without a message.
    if (!NavigatorFill(s_.masterDb, tabKey, find_->text(), staging)) return;
    if (!staging.empty()) BuildScripTree(std::move(staging), tabKey);
}

void FrmStockPanel::BuildScripTree(std::vector<NavigatorStagingRow> staging, const QString& tabKey) {
    const std::vector<NavigatorRow> tree = BuildNavigatorTree(std::move(staging), tabKey, find_->text());
    grid::FlexGridModel& m = grid_->gridModel();
    m.setOutlineBar(true);
    m.setOutlineCol(0);
    m.setRows(static_cast<int>(tree.size()));
    // Drawn on the first call and then shared by all rows. They are local statics, not globals,
    // because a QPixmap needs the application object to exist.
    static const QPixmap folder = folderPicture();
    static const QPixmap item = itemPicture();
    for (int r = 0; r < static_cast<int>(tree.size()); ++r) {
        const NavigatorRow& row = tree[static_cast<std::size_t>(r)];
        m.setText(r, 0, row.text);
        m.setText(r, 1, row.symbol);
        m.setRowHeight(r, 350);
        if (row.kind == NavigatorRowKind::Scrip) {
            m.setForeColor(r, 0, 0);
            m.setPicture(r, 0, item);
            // Scrip rows skip the subtotal call below, and that mark is what isNodeRow uses to
            // tell nodes from scrips.
            continue;
        }
        m.setFontBold(r, 0, true);
        m.setPicture(r, 0, folder);
        if (row.kind == NavigatorRowKind::Level0) {
            m.setBackColor(r, 0, kNodeBack);
            m.setForeColor(r, 0, kNodeText);
        }
        m.setIsSubtotal(r, true);
        m.setRowOutlineLevel(r, row.kind == NavigatorRowKind::Level0 ? 0 : 1);
        m.setIsCollapsed(r, !row.expanded);
    }
    // Row 1 is made current because row 0 counts as no choice in PrepareMenu and the favourites
    // commands. A tree of a single row leaves the current cell alone.
    if (m.rows() > 1) grid_->setCurrentCell(1, 0);
}

// A row outside the grid is simply not a node, so callers need not check the range first.
bool FrmStockPanel::isNodeRow(int row) const {
    const grid::FlexGridModel& m = grid_->gridModel();
    return row >= 0 && row < m.rows() && m.isSubtotal(row);
}

// Remembers the row's text and symbol for later commands and, when asked, hands the symbol to the
// active chart. A row without a symbol is still remembered but does not touch the chart.
void FrmStockPanel::chooseScripRow(int row, bool switchChart) {
    grid::FlexGridModel& m = grid_->gridModel();
    if (row < 0 || row >= m.rows()) return;
    COMP = m.text(row, 0);
    COMPTAG = m.text(row, 1);
    if (switchChart && !COMPTAG.isEmpty() && s_.setActiveChartTag) s_.setActiveChartTag(COMPTAG);
}

// Acts on the row the key is about to reach, because the event filter calls this before the grid
// has moved. With row 4 current, Up chooses row 3; with the last of 10 rows current, Down would
// give 10, so chosen stays -1 and nothing happens. Keys other than the arrows up and down, Enter
// and Menu refer to the current row, which lets Left and Right close and open a node.
void FrmStockPanel::gridKey(int key) {
    grid::FlexGridModel& m = grid_->gridModel();
    const int current = grid_->row();
    int chosen = -1;
    switch (key) {
    case Qt::Key_Up: chosen = current > 0 ? current - 1 : -1; break;
    case Qt::Key_Down: chosen = current + 1 < m.rows() ? current + 1 : -1; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: chosen = current; break;
    case Qt::Key_Menu:
        menu_->popup(grid_->mapToGlobal(QPoint(0, 0)));
        return;
    default: chosen = current; break;
    }
    const bool choosing = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Return || key == Qt::Key_Enter;
    if (chosen < 0 || m.rows() == 0 || grid_->col() < 0) return;
    if (choosing) {
        COMP = m.text(chosen, 0);
        COMPTAG = m.text(chosen, 1);
    }
    if (isNodeRow(chosen)) {
        if (key == Qt::Key_Left && !m.isCollapsed(chosen)) m.setIsCollapsed(chosen, true);
        if (key == Qt::Key_Right && m.isCollapsed(chosen)) m.setIsCollapsed(chosen, false);
        // Moving onto a node updates COMP and COMPTAG but leaves the chart as it is.
        return;
    }
    if (choosing) {
        COMPTAG = m.text(chosen, 1);
        if (s_.hasActiveChart && s_.hasActiveChart() && s_.setActiveChartTag) s_.setActiveChartTag(COMPTAG);
    }
}

// Takes the current row into COMP and COMPTAG and words the chart command to match: a row with a
// symbol and the text ABC gives "Load ABC Chart", one without a symbol gives "New Chart". With row
// 0 or no row current, both values and the menu stay as they were.
void FrmStockPanel::PrepareMenu() {
    const int current = grid_->row();
    if (current >= 1) {
        chooseScripRow(current, false);
        QAction* chart = menuItem(QStringLiteral("mnuNewChart"));
        if (COMPTAG.isEmpty()) {
            chart->setText(QStringLiteral("New Chart"));
        } else {
            chart->setText(QStringLiteral("Load ") + COMP + QStringLiteral(" Chart"));
            if (s_.menuPicture) chart->setIcon(s_.menuPicture(QStringLiteral("CHART_ADD")));
        }
        showFavouriteItems();
    }
}

void FrmStockPanel::showFavouriteItems() {
    if (!menu_) return;  // the tabs are made before the menu
    const bool favourites = selectedTabKey() == QLatin1String("Favorites");
    menuItem(QStringLiteral("mnuAddFavorites"))->setVisible(!favourites);
    menuItem(QStringLiteral("mnuRemoveFavorites"))->setVisible(favourites);
}

// Works from COMPTAG and not from the grid, so it opens whatever row was chosen last; the menu and
// the shortcut both run PrepareMenu beforehand.
void FrmStockPanel::mnuNewChart_Click() {
    if (s_.openChart) s_.openChart(NavigatorSymbolOf(COMPTAG));
}

void FrmStockPanel::mnuAddFavorites_Click() {
    const int current = grid_->row();
    // Row 0 is refused as well as a row past the end, which can be left over when the list has
    // shrunk.
    if (current <= 0 || current >= grid_->gridModel().rows()) return;
    if (s_.addFavorite) s_.addFavorite(NavigatorSymbolOf(grid_->gridModel().text(current, 1)));
}

void FrmStockPanel::mnuRemoveFavorites_Click() {
    const int current = grid_->row();
    if (current <= 0 || current >= grid_->gridModel().rows()) return;
    if (s_.removeFavorite) s_.removeFavorite(NavigatorSymbolOf(grid_->gridModel().text(current, 1)));
    // The list is read again straight away, so the callback must have finished the removal when it
    // returns for the row to disappear.
    Enter_tab();
}

// Sees events of the tabs, the search box, the grid and its viewport before they do. Returning
// true ends the event here; the other branches fall through to the base class, which lets it go
// on. That is how an arrow key in the grid both chooses a row through gridKey and still moves the
// grid's own cursor.
bool FrmStockPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_->viewport() && event->type() == QEvent::Resize) fitNameColumn();
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        gridKey(static_cast<QKeyEvent*>(event)->key());
    } else if (watched == grid_->viewport() && event->type() == QEvent::MouseMove) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The mouse position is relative to the viewport, while cellAt is given a point relative
        // to the grid, hence the mapping.
        const auto [row, col] = grid_->cellAt(grid_->viewport()->mapTo(grid_, mouse->position().toPoint()));
        Q_UNUSED(col);
        if (row < 0) {
            grid_->setToolTip(QString());
        } else if (!grid_->gridModel().text(row, 1).isEmpty()) {
            // The name is looked up in the database on each mouse move over a row with a symbol.
            // When none is found, the former tooltip and panel text stay.
            const QString company = NavigatorCompanyName(s_.masterDb, grid_->gridModel().text(row, 1));
            if (!company.isEmpty()) {
                grid_->setToolTip(company);
                if (s_.setPanelText) s_.setPanelText(1, company);
            }
        }
    } else if (watched == find_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            grid_->setFocus();
            gridKey(key);
            // The grid does not receive this key, so its current row is moved by hand after
            // gridKey has chosen the same row: from row 1, Down chooses row 2 and then makes it
            // current.
            const int next = key == Qt::Key_Up ? grid_->row() - 1 : grid_->row() + 1;
            if (next >= 0 && next < grid_->gridModel().rows()) grid_->setCurrentCell(next, 0);
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter moves to row 1 and gives the grid the focus; the scrip is not chosen until a
            // further key is pressed there.
            if (grid_->gridModel().rows() > 1) grid_->setCurrentCell(1, 0);
            grid_->setFocus();
            return true;
        }
    } else if (watched == find_ && event->type() == QEvent::FocusIn) {
        // Selecting is queued until the focus event and the click that caused it have been
        // handled; done at once, that click would clear the selection again.
        QMetaObject::invokeMethod(find_, &QLineEdit::selectAll, Qt::QueuedConnection);
    } else if (watched == tabs_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Other modifier bits, such as the keypad's, are masked out so that they do not spoil the
        // comparisons below.
        const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
        const int count = tabs_->count();
        if (key->key() == Qt::Key_Tab && mods == Qt::ControlModifier) {
            tabs_->setCurrentIndex((tabs_->currentIndex() + 1) % count);
            return true;
        }
        if (key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && mods == Qt::ShiftModifier)) {
            // Adding count before subtracting 1 keeps the left side from going negative, as %
            // keeps the sign in C++. With 4 tabs, index 0 gives (0 + 4 - 1) % 4 = 3, the last tab.
            // Qt usually reports Shift+Tab as Key_Backtab, and both forms are accepted.
            tabs_->setCurrentIndex((tabs_->currentIndex() + count - 1) % count);
            return true;
        }
        if (key->key() == Qt::Key_Tab && mods == Qt::NoModifier) {
            grid_->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FrmStockPanel::FDPane1_OnShown() {
    if (s_.setMenuCheck) s_.setMenuCheck(true);
}

void FrmStockPanel::FDPane1_OnHidden() {
    if (s_.setMenuCheck) s_.setMenuCheck(false);
}

void FrmStockPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    tabs_->setGeometry(0, 0, width(), tabs_->sizeHint().height());
    const int w = grid::pixelsToTwips(width());
    const int h = grid::pixelsToTwips(height());
    // In twips the search frame spans 350 to 1050 and the grid starts near 1100 with 70 left below
    // it, so a height just over 1200 still leaves the grid about 30. In a smaller pane only the
    // tabs are laid out.
    if (h > 1200 && w > 500) {
        const auto px = [](int twips) { return grid::twipsToPixels(twips); };
        // A tab bar taller than 350 twips pushes the frame down, and the grid follows because its
        // top is taken from the frame's bottom.
        frame_->setGeometry(px(50), std::max(px(350), tabs_->sizeHint().height()), width() - px(100), px(700));
        find_->setGeometry(px(100), px(250), frame_->width() - px(200), px(375));
        const int top = frame_->geometry().bottom() + px(50);
        grid_->setGeometry(px(50), top, width() - px(100), height() - top - px(70));
    }
}

}  // namespace zentor
