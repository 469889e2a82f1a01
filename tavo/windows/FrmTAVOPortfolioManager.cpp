/*
 * Shows portfolios in a grid and turns clicks and menu entries into portfolio commands. A timer
 * runs the tick, which writes to the grid through GridSink. The handlers go the other way: they
 * read the portfolio number from a row's ID cell and act on the shared TAVO state. Pictures, grid,
 * menu and sink have to exist before the timer starts. Questions and messages go through callbacks
 * that may be unset, and a command that must ask first does nothing without its callback.
 */
#include "tavo/windows/FrmTAVOPortfolioManager.h"

#include "base/ClsErrorLogs.h"
#include "platform/Basic.h"
#include "platform/BasicError.h"
#include "platform/grid/FlexGrid.h"
#include "tavo/TAVOIncrementTables.h"
#include "tavo/TAVOPortfolioCommands.h"
#include "tavo/TAVOPortfolioExchange.h"
#include "tavo/TAVOServices.h"
#include "tavo/TAVOState.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QScreen>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace zentor {

namespace {

namespace G = TAVOGrid;
using TAVOPortfolioCommands::TAVODeleteStep;

// The pop-up menu `mnuTAVO`, in order: name, caption, picture key (null: a separator).
struct ManagerMenuEntry {
    const char* name;
    const char* caption;
    const char* key;
};
// The names become the actions' object names, by which menuItem() finds them. Each name in
// buildMenu's command table must appear here, or the connection there would get a null action.
constexpr ManagerMenuEntry kManagerMenu[] = {
    {"mnuTAVOAdminOptionSpread", "&TAVO -  Option Spread", "TASK"},
    {"mnuTAVAdminIncremeitTableUpdate", "&TAVO -  Table Update", "DOWNLOAD"},
    {"mnuTAVOAdminSetDefault", "&TAVO -  Set a default", "SAVE"},
    {"mnuTAVOReport", "&TAVO -  Report", "LOGVIEW"},
    {"mnuTAVODelete", "&TAVO -  Delete", "DELETE"},
    {"mnubar4", "-", nullptr},
    {"mnuTAVOOptionSpread", "Option Spread", "TASK"},
    {"mnubar2", "-", nullptr},
    {"mnuStart", "&Start", "START"},
    {"mnuStop", "&Stop", "STOP"},
    {"mnubar5", "-", nullptr},
    {"mnuStartALL", "Star&t ALL", "START"},
    {"mnuStopALL", "Sto&p ALL", "STOP"},
    {"mnubar3", "-", nullptr},
    {"mnuRefresh", "Refresh", "REFRESH"},
};

constexpr std::uint32_t kManagerAlternateRow = 0x00F8F8F8;

const QString kManagerMouseDownPrefix = QStringLiteral("TAVTFrm>FlxPortfolioManager_MouseDown : ");
const QString kManagerResizePrefix = QStringLiteral("TAVTFrm>Resize_Design_FlxPortfolioManager>> : ");
const QString kManagerDesignPrefix = QStringLiteral("TAVTFrm>Design_FlxPortfolioManager>> : ");

// A 16-pixel round picture with a white tick (a running portfolio) or a white cross (a stopped
// one).
QPixmap managerRunPicture(const QColor& fill, bool tick) {
    QPixmap p(16, 16);
    // A new pixmap has undefined content, so without this the corners outside the circle could
    // show anything.
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(fill);
    g.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    g.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (tick) {
        QPainterPath mark;
        mark.moveTo(4.5, 8.5);
        mark.lineTo(7, 11);
        mark.lineTo(11.5, 5);
        // The brush is still set, so the open path is filled too, but in the circle's own colour,
        // where it does not show.
        g.drawPath(mark);
    } else {
        g.drawLine(QPointF(5, 5), QPointF(11, 11));
        g.drawLine(QPointF(11, 5), QPointF(5, 11));
    }
    return p;
}

// The switch has no default, so a compiler can warn about an alignment added later. The last
// return catches values outside the enumeration.
int managerAlignment(G::Align align) {
    switch (align) {
    case G::Align::Left: return grid::LeftCenter;
    case G::Align::Right: return grid::RightCenter;
    case G::Align::Centre: return grid::CenterCenter;
    }
    return grid::CenterCenter;
}

// A picture column has no text or number to type, so it gets the empty type, as does a value
// outside the enumeration.
int managerDataType(G::DataType type) {
    switch (type) {
    case G::DataType::Whole: return grid::TypeLong;
    case G::DataType::Real: return grid::TypeDouble;
    case G::DataType::Text: return grid::TypeString;
    case G::DataType::Picture: return grid::TypeEmpty;
    }
    return grid::TypeEmpty;
}

}  // namespace

// The tick's view of the window's grid and its "Option Spread" entry.
class FrmTAVOPortfolioManager::GridSink final : public TAVOGridSink {
public:
    // The window owns the sink, so the reference stays valid for the sink's whole life.
    explicit GridSink(FrmTAVOPortfolioManager& window) : w_(window) {}

    int rows() const override { return model().rows(); }
    void setRows(int count) override {
        // Only added rows are painted, and never the header: going from 2 to 5 rows paints 2, 3
        // and 4. When the grid shrinks the loop does not run.
        const int before = model().rows();
        model().setRows(count);
        for (int r = std::max(before, 1); r < count; ++r) w_.paintRowBase(r);
    }
    QString text(int row, int col) const override { return model().text(row, col); }
    void setText(int row, int col, const QString& text) override { model().setText(row, col, text); }
    std::uint32_t backColor(int row, int col) const override { return model().backColor(row, col); }
    void setBackColor(int row, int col, std::uint32_t colour) override { model().setBackColor(row, col, colour); }
    void setRowHeight(int row, int twips) override { model().setRowHeight(row, twips); }
    void setRowHidden(int row, bool hidden) override { model().setRowHidden(row, hidden); }
    void showRunPicture(int row, bool running) override {
        const QPixmap& picture = running ? w_.imgStart_ : w_.imgStop_;
        // Copies of a pixmap share its cache key, so an unchanged picture is not set again at
        // every tick. The pressed pictures have other keys and are therefore replaced here.
        if (model().picture(row, G::StartStop).cacheKey() == picture.cacheKey()) return;
        w_.showPicture(row, picture);
    }
    void setOptionSpreadEnabled(bool enabled) override {
        if (QAction* a = w_.menuItem(QStringLiteral("mnuTAVOOptionSpread"))) a->setEnabled(enabled);
    }

private:
    grid::FlexGridModel& model() const { return w_.grid_->gridModel(); }
    FrmTAVOPortfolioManager& w_;
};

// The tick is built from s_, not from the parameter, which has been moved from by then. s_ must
// therefore be declared before tick_ in the class.
FrmTAVOPortfolioManager::FrmTAVOPortfolioManager(FrmTAVOPortfolioManagerServices services, QWidget* parent)
    : QWidget(parent), s_(std::move(services)), tick_(s_.tavo, s_.engine, s_.appHalted) {
    setObjectName(WindowName());
    setWindowTitle(QStringLiteral("TAVO - Portfolio Manager"));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(8.25);
    setFont(tahoma);
    resize(grid::twipsToPixels(11325), grid::twipsToPixels(4605));

    imgStop_ = managerRunPicture(QColor(200, 30, 30), false);
    imgStart_ = managerRunPicture(QColor(0, 110, 40), true);
    imgStopAct_ = managerRunPicture(QColor(240, 130, 130), false);
    imgStartAct_ = managerRunPicture(QColor(40, 220, 70), true);
    // The labels stay hidden; they make the four pictures available as named children of the
    // window.
    const std::pair<const char*, const QPixmap*> pictures[] = {
        {"imgStop", &imgStop_}, {"imgStart", &imgStart_}, {"imgStopAct", &imgStopAct_}, {"imgStartAct", &imgStartAct_}};
    for (const auto& [name, picture] : pictures) {
        auto* label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(name));
        label->setPixmap(*picture);
        label->setVisible(false);
    }

    grid_ = new grid::FlexGrid(this);
    grid_->setObjectName(QStringLiteral("FlxPortfolioManager"));
    grid_->setGeometry(grid::twipsToPixels(120), grid::twipsToPixels(120), grid::twipsToPixels(11130),
                       grid::twipsToPixels(3375));
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QPalette palette = grid_->palette();
    palette.setColor(QPalette::Active, QPalette::Highlight, grid::toQColor(0x00404040));
    // The selection shows only while the grid has the focus.
    palette.setColor(QPalette::Inactive, QPalette::Highlight, Qt::transparent);
    // With a transparent highlight the selected row needs the normal text colour, or its text
    // could be unreadable without the focus.
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, palette.color(QPalette::Active, QPalette::Text));
    grid_->setPalette(palette);
    // The press is handled once the grid has moved its own selection.
    connect(grid_, &grid::FlexGrid::cellMousePressed, this,
            [this](int row, int col, Qt::MouseButton button, const QPoint& globalPos) {
                // The signal gives row, column and button, while the handler takes the button
                // first.
                FlxPortfolioManager_MouseDown(button, row, col, globalPos);
            },
            Qt::QueuedConnection);

    // The order matters: MenuIconList walks the actions made here, and the loop below needs menu_
    // as well.
    buildMenu();
    MenuIconList();
    Design_FlxPortfolioManager();
    for (QAction* a : menu_->actions()) a->setVisible(true);
    // The timer handler dereferences the sink without a test, so it is created before the timer
    // starts.
    sink_ = std::make_unique<GridSink>(*this);

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("timTimer"));
    timer_->setInterval(500);
    connect(timer_, &QTimer::timeout, this, &FrmTAVOPortfolioManager::timTimer_Timer);
    timer_->start();
}

// Defined here because GridSink is a complete type only in this file, and the owning pointer needs
// that to delete it.
FrmTAVOPortfolioManager::~FrmTAVOPortfolioManager() = default;

void FrmTAVOPortfolioManager::buildMenu() {
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("mnuTAVO"));
    for (const ManagerMenuEntry& e : kManagerMenu) {
        // The null key decides on a separator; the "-" caption is not looked at.
        QAction* a = e.key ? menu_->addAction(QString::fromLatin1(e.caption)) : menu_->addSeparator();
        a->setObjectName(QString::fromLatin1(e.name));
    }
    menuItem(QStringLiteral("mnuTAVOReport"))->setEnabled(false);
    const std::pair<const char*, void (FrmTAVOPortfolioManager::*)()> commands[] = {
        {"mnuTAVOAdminOptionSpread", &FrmTAVOPortfolioManager::mnuTAVOAdminOptionSpread_Click},
        {"mnuTAVAdminIncremeitTableUpdate", &FrmTAVOPortfolioManager::mnuTAVAdminIncremeitTableUpdate_Click},
        {"mnuTAVOAdminSetDefault", &FrmTAVOPortfolioManager::mnuTAVOAdminSetDefault_Click},
        {"mnuTAVODelete", &FrmTAVOPortfolioManager::mnuTAVODelete_Click},
        {"mnuTAVOOptionSpread", &FrmTAVOPortfolioManager::mnuTAVOOptionSpread_Click},
        {"mnuStart", &FrmTAVOPortfolioManager::mnuStart_Click},
        {"mnuStop", &FrmTAVOPortfolioManager::mnuStop_Click},
        {"mnuStartALL", &FrmTAVOPortfolioManager::mnuStartALL_Click},
        {"mnuStopALL", &FrmTAVOPortfolioManager::mnuStopALL_Click},
        {"mnuRefresh", &FrmTAVOPortfolioManager::mnuRefresh_Click},
    };
    // The menu actions stay the same for the window's life, so each command is connected once.
    // Enabling and disabling them later leaves the connections alone.
    for (const auto& [name, command] : commands)
        connect(menuItem(QString::fromLatin1(name)), &QAction::triggered, this, command);
}

// Without a picture source the menu keeps its captions and has no icons. Separators are skipped
// because they have no key.
void FrmTAVOPortfolioManager::MenuIconList() {
    if (!s_.menuPicture) return;
    for (const ManagerMenuEntry& e : kManagerMenu) {
        if (!e.key) continue;
        if (QAction* a = menuItem(QString::fromLatin1(e.name))) a->setIcon(s_.menuPicture(QString::fromLatin1(e.key)));
    }
}

// Names are unique in kManagerMenu, so the first match is the only one. An unknown name gives
// null.
QAction* FrmTAVOPortfolioManager::menuItem(const QString& name) const {
    for (QAction* a : menu_->actions())
        if (a->objectName() == name) return a;
    return nullptr;
}

void FrmTAVOPortfolioManager::logFailure(const QString& prefix, const QString& description, int number) {
    s_.tavo.errorLogs.LogFailure(s_.tavo.clock, prefix, description, number);
}

// The address is asked for at each command, so a change of server takes effect without reopening
// the window.
QString FrmTAVOPortfolioManager::baseUrl() const { return s_.serverBaseUrl ? s_.serverBaseUrl() : QString(); }

// ---- The grid ----------------------------------------------------------------------------------

void FrmTAVOPortfolioManager::Design_FlxPortfolioManager() {
    grid::FlexGridModel& m = grid_->gridModel();
    // Each statement runs on its own, so a column that fails is logged and the rest of the grid is
    // still set up.
    const auto step = [this](const std::function<void()>& statement) {
        try {
            statement();
        } catch (const BasicError& error) {
            logFailure(kManagerDesignPrefix, error.description(), error.number());
        }
    };
    // All columns share this unit, taken from the outer frame's width, and each adds its own
    // designExtra. Resizing uses a different unit and extra.
    const int unit = G::DesignUnit(grid::pixelsToTwips(frameGeometry().width()));
    // Clearing comes first, because it would wipe the headers and formats set below.
    step([&] { m.clear(); });
    step([&] {
        m.setCols(G::kCols);
        m.setRows(G::kEmptyRows);
        m.setFixedRows(1);
        m.setFixedCols(0);
        m.setRowHeight(0, G::kHeaderHeight);
    });
    for (int c = 0; c < G::kCols; ++c) {
        const G::Column& column = G::ColumnAt(c);
        step([&] { m.setText(0, c, QString::fromLatin1(column.header)); });
        // Widths must fit into 16 bits. If the conversion fails, the column's width is left alone
        // and the failure is logged.
        step([&] { m.setColWidth(c, basic::toInt16(unit + column.designExtra)); });
        step([&] {
            m.setColAlignment(c, managerAlignment(column.align));
            m.setFixedAlignment(c, grid::CenterCenter);
            m.setColDataType(c, managerDataType(column.type));
        });
    }
    for (int c = 0; c < G::kCols; ++c) {
        step([&] {
            m.setFontSize(0, c, 10);
            m.setFontBold(0, c, false);
        });
    }
    // The row count was set on the model directly, past GridSink::setRows, so the rows have to be
    // painted here.
    step([&] {
        for (int r = 1; r < m.rows(); ++r) paintRowBase(r);
    });
    // The header becomes the current row, so Start, Stop, Delete and the two ALL commands do
    // nothing until a row is picked.
    step([&] { grid_->setCurrentCell(0, G::kCols - 1); });
}

void FrmTAVOPortfolioManager::paintRowBase(int row) {
    // Every other row has the grid's alternate colour; the tick's plain colour is what a row's
    // Start/Stop cell shows, so it follows.
    grid::FlexGridModel& m = grid_->gridModel();
    // Rows 2, 4 and 6 get the alternate colour, rows 1, 3 and 5 get 0. Both callers start at row
    // 1, which leaves the header alone.
    const std::uint32_t colour = row % 2 == 0 ? kManagerAlternateRow : 0;
    for (int c = 0; c < G::kCols; ++c) m.setBackColor(row, c, colour);
}

// Changes column widths only, so texts, colours and the current row survive a resize, unlike a new
// design. A failing column is logged and the next one is still set.
void FrmTAVOPortfolioManager::Resize_Design_FlxPortfolioManager() {
    grid::FlexGridModel& m = grid_->gridModel();
    const int unit = G::ResizeUnit(grid::pixelsToTwips(frameGeometry().width()));
    for (int c = 0; c < G::kCols; ++c) {
        try {
            m.setColWidth(c, basic::toInt16(unit + G::ColumnAt(c).resizeExtra));
        } catch (const BasicError& error) {
            logFailure(kManagerResizePrefix, error.description(), error.number());
        }
    }
}

void FrmTAVOPortfolioManager::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int h = grid::pixelsToTwips(height());
    const int w = grid::pixelsToTwips(width());
    // A very small window keeps the grid's last place and widths, which avoids dividing up a width
    // that leaves no room for columns.
    if (h <= 1200 || w <= 500) return;
    // Qt holds back the resize event of a widget that is not visible yet, so the resize() in the
    // constructor does not get here before the grid exists.
    grid_->setGeometry(grid::twipsToPixels(50), grid::twipsToPixels(50), width(),
                       height() - grid::twipsToPixels(100));
    Resize_Design_FlxPortfolioManager();
}

void FrmTAVOPortfolioManager::timTimer_Timer() { tick_.Tick(*sink_); }

int FrmTAVOPortfolioManager::currentRow() const { return grid_->row(); }

QString FrmTAVOPortfolioManager::cellText(int row, int col) const { return grid_->gridModel().text(row, col); }

// The ID cell ties a row to its portfolio, so the row number itself must not be used as a
// portfolio number.
std::int32_t FrmTAVOPortfolioManager::rowPortfolio(int row) const {
    return G::PortfolioOfCell(cellText(row, G::ID));
}

void FrmTAVOPortfolioManager::showPicture(int row, const QPixmap& picture) {
    grid::FlexGridModel& m = grid_->gridModel();
    m.setPicture(row, G::StartStop, picture);
    m.setPictureAlignment(row, G::StartStop, grid::CenterCenter);
}

// A left press in the Start/Stop column asks and then switches the portfolio. A right press
// adjusts the menu to the current row and opens it.
void FrmTAVOPortfolioManager::FlxPortfolioManager_MouseDown(Qt::MouseButton button, int mouseRow, int mouseCol,
                                                            const QPoint& globalPos) {
    if (button != Qt::LeftButton && button != Qt::RightButton) return;
    // The call is queued, so the row may be gone by now and is checked against the present grid. A
    // press outside the cells leaves the current cell, which is then used.
    if (mouseRow >= 1 && mouseCol >= 0 && mouseRow < grid_->gridModel().rows() && mouseCol < G::kCols)
        grid_->setCurrentCell(mouseRow, mouseCol);
    const int r = currentRow();
    try {
        if (button == Qt::LeftButton) {
            if (r < 1) return;
            const std::int32_t p = rowPortfolio(r);
            const std::int32_t code = G::PortfolioOfCell(cellText(r, G::Code));
            // A row without a positive code, or a press in another column, asks nothing.
            if (code <= 0 || grid_->col() != G::StartStop) return;
            if (!s_.tavo.tavo.isPortfolioId(p)) throw BasicError::subscriptOutOfRange();
            const QString underlying = cellText(r, G::Underlying);
            // Read once, before the question. The wording, the pictures and the command all follow
            // this value, so confirming STOP stops the portfolio even if its state changed while
            // the question was open.
            const bool running = s_.tavo.tavo.at(p).Running;
            // The lighter picture shows the action being asked about, not the present state: a
            // running portfolio gets the stop picture.
            showPicture(r, running ? imgStopAct_ : imgStartAct_);
            // Without a question callback the answer is no, and the picture goes back to the
            // present state.
            const bool yes =
                s_.askYesNo &&
                (running ? s_.askYesNo(QStringLiteral("Please confirm: Do you want to STOP Zentor trading in ") +
                                           underlying + QStringLiteral("?"),
                                       QStringLiteral("STOP Zentor!"))
                         : s_.askYesNo(QStringLiteral("Please confirm: Do you want to START Zentor trading in ") +
                                           underlying + QStringLiteral("?"),
                                       QStringLiteral("START Zentor!!")));
            // A confirmed click does what Start or Stop does, legs included; the next tick repaints.
            if (yes) TAVOPortfolioCommands::SetRunning(s_.tavo, p, !running, kManagerMouseDownPrefix);
            else showPicture(r, running ? imgStart_ : imgStop_);
            return;
        }
        // With nothing but the header there is no portfolio to act on, so no menu opens.
        if (grid_->gridModel().rows() < 2) return;
        if (r >= 1) {
            const std::int32_t p = rowPortfolio(r);
            const bool running = s_.tavo.tavo.at(p).Running;
            // A stopped portfolio can be started or deleted, a running one can only be stopped.
            // With the header current these entries keep their last setting.
            menuItem(QStringLiteral("mnuStart"))->setEnabled(!running);
            menuItem(QStringLiteral("mnuStop"))->setEnabled(running);
            menuItem(QStringLiteral("mnuTAVODelete"))->setEnabled(!running);
        }
        // popup() returns at once and the chosen command runs later, which is why each command
        // reads the current row itself.
        menu_->popup(globalPos);
    } catch (const BasicError& error) {
        logFailure(kManagerMouseDownPrefix, error.description(), error.number());
    }
}

// ---- Commands ----------------------------------------------------------------------------------

void FrmTAVOPortfolioManager::mnuTAVOAdminOptionSpread_Click() {
    // The dialog is created and placed at the first use and kept afterwards, so a later call shows
    // it where the user left it.
    if (!dialog_) {
        frmTAVOStrategyServices services{s_.tavo, s_.fetch, s_.serverBaseUrl, s_.msgCstm, s_.focusMainWindow};
        dialog_ = new frmTAVOStrategy(std::move(services), this);
        placeEntryDialog();
    }
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
}

void FrmTAVOPortfolioManager::placeEntryDialog() {
    // Centred on the portfolio window, with its title bar below the main window's menu bar: the
    // index ticker holds the screen's first row above every window, and a title bar under it
    // cannot be dragged.
    const QRect owner(mapToGlobal(QPoint(0, 0)), size());
    // Without a screen the window's own rectangle serves as the limit.
    QRect room = screen() ? screen()->availableGeometry() : owner;
    if (const auto* main = qobject_cast<const QMainWindow*>(window())) {
        // The top limit can only move down: the lower of the screen's edge and the menu bar's
        // bottom wins.
        if (const QWidget* menu = main->menuWidget(); menu && menu->isVisible())
            room.setTop(std::max(room.top(), menu->mapToGlobal(QPoint(0, menu->height())).y()));
    }
    // The title bar and the frame lie around the dialog's own rectangle.
    const int titleBar = std::max(kTitleBarAllowance, dialog_->geometry().top() - dialog_->frameGeometry().top());
    QRect at(QPoint(0, 0), dialog_->size());
    at.moveCenter(owner.center());
    // Bottom is corrected before top, and right before left, so a dialog too large for the room
    // keeps its upper left corner in view. In a room of rows 0 to 799, a 900-row dialog first
    // moves to -100 and then to 30 with a title bar of 30.
    if (at.bottom() > room.bottom()) at.moveBottom(room.bottom());
    if (at.top() - titleBar < room.top()) at.moveTop(room.top() + titleBar);
    if (at.right() > room.right()) at.moveRight(room.right());
    if (at.left() < room.left()) at.moveLeft(room.left());
    dialog_->move(at.topLeft());
}

// An update asked for by the user passes true and a message callback, while the load before an
// option spread passes false and no callback.
void FrmTAVOPortfolioManager::mnuTAVAdminIncremeitTableUpdate_Click() {
    MdlTAVOPortfolioManager::TAVOSynchronizedIncmntTables(
        s_.tavo, s_.fetch, baseUrl(), true, [this](const QString& text, const QString& title) {
            if (s_.messageBox) s_.messageBox(text, title, 2);
        });
}

void FrmTAVOPortfolioManager::mnuTAVOAdminSetDefault_Click() {
    if (!s_.msgCstm) return;
    const int answer = s_.msgCstm(
        QStringLiteral("Are you sure you want to set this as the default in the Option Spread strategy?"),
        QStringLiteral("Default strategy!"), 4, {QStringLiteral("Set Default"), QStringLiteral("Cancel")});
    // The answer is the button's position counted from 1, so 1 is "Set Default" and any other
    // value leaves the server untouched.
    if (answer == 1) TAVOSetDefaultDataToServer();
}

void FrmTAVOPortfolioManager::TAVOSetDefaultDataToServer() {
    const QString product = s_.productKey ? s_.productKey() : QString();
    // The namespace is needed: the bare name would find this method and call it again. The
    // returned text is shown whatever it says.
    const QString text = MdlTAVOPortfolioManager::TAVOSetDefaultDataToServer(s_.tavo, s_.upload, baseUrl(), product);
    if (s_.messageBox) s_.messageBox(text, QString(), 0);
}

void FrmTAVOPortfolioManager::mnuTAVOOptionSpread_Click() {
    if (!s_.msgCstm) return;
    const int answer = s_.msgCstm(QStringLiteral("Are you sure you want to initiate the Option Spread strategy?"),
                                  QStringLiteral("Option Spread!"), 4,
                                  {QStringLiteral("Initiate"), QStringLiteral("Cancel")});
    if (answer != 1) return;
    // Refused before anything is fetched while a portfolio runs or a leg holds a position.
    if (const std::optional<QString> refusal = TAVODownloadRefusal(s_.tavo)) {
        s_.msgCstm(*refusal, QStringLiteral("Option Spread!"), 1, {QStringLiteral("Ok")});
        return;
    }
    // The increment tables are fetched first when they are not loaded yet, so the portfolios that
    // follow can refer to them.
    if (!s_.tavo.tavo.TAVOIncrementTablesLoaded)
        MdlTAVOPortfolioManager::TAVOSynchronizedIncmntTables(s_.tavo, s_.fetch, baseUrl(), false, {});
    TAVOOptionSpreadDataFromServer();
}

void FrmTAVOPortfolioManager::TAVOOptionSpreadDataFromServer() {
    const TAVODownloadOutcome outcome =
        MdlTAVOPortfolioManager::TAVOOptionSpreadDataFromServer(s_.tavo, s_.fetch, baseUrl());
    // A refusal can still come after the check in the click handler, because fetching the tables
    // lies between the two.
    if (!outcome.refusal.isEmpty() && s_.msgCstm)
        s_.msgCstm(outcome.refusal, QStringLiteral("Option Spread!"), 1, {QStringLiteral("Ok")});
}

// Deleting goes through up to two questions and a final check. Any answer but yes leaves the
// portfolio as it is.
void FrmTAVOPortfolioManager::mnuTAVODelete_Click() {
    const int r = currentRow();
    if (r < 1) return;
    const std::int32_t p = rowPortfolio(r);
    // The step is judged before any question, so the user is not asked about a portfolio that
    // can't be deleted yet.
    switch (TAVOPortfolioCommands::DeleteStepOf(s_.tavo, p)) {
    case TAVODeleteStep::Nothing:
        return;
    case TAVODeleteStep::SquareOffFirst:
        if (s_.msgCstm)
            s_.msgCstm(TAVOPortfolioCommands::SquareOffFirstText(s_.tavo.tavo.at(p)),
                       TAVOPortfolioCommands::SquareOffFirstTitle(), 1, {QStringLiteral("Ok")});
        return;
    case TAVODeleteStep::Ask:
        break;
    }
    if (!s_.askYesNo) return;
    const QString details = QStringList{cellText(r, G::Moneyness), cellText(r, G::Strike), cellText(r, G::Pattern),
                                        cellText(r, G::IncmtTable)}
                                .join(QStringLiteral(" | "));
    if (!s_.askYesNo(QStringLiteral("Are you sure you want to delete in ") + cellText(r, G::Underlying) +
                         QStringLiteral("?\r\n") + details,
                     QStringLiteral("Delete Portfolio!")))
        return;
    // Counted after the first answer, so transactions added while that question was open are
    // included. With a count of 0 the second question is left out.
    const std::int32_t transactions = s_.tavo.tavo.at(p).TransCount;
    if (transactions > 0 &&
        !s_.askYesNo(QString::number(transactions) +
                         QStringLiteral(" - Portfolio transactions found\r\nAre you sure you want to delete them?"),
                     QStringLiteral("Warning!")))
        return;
    // The questions let the timer run: the portfolio is judged again as it stands now.
    if (!TAVOPortfolioCommands::Delete(s_.tavo, p) &&
        TAVOPortfolioCommands::DeleteStepOf(s_.tavo, p) == TAVODeleteStep::SquareOffFirst && s_.msgCstm)
        s_.msgCstm(TAVOPortfolioCommands::SquareOffFirstText(s_.tavo.tavo.at(p)),
                   TAVOPortfolioCommands::SquareOffFirstTitle(), 1, {QStringLiteral("Ok")});
}

// Starts without a question, unlike a click on the row's picture. The header row is refused.
void FrmTAVOPortfolioManager::mnuStart_Click() {
    const int r = currentRow();
    if (r < 1) return;
    TAVOPortfolioCommands::SetRunning(s_.tavo, rowPortfolio(r), true,
                                      QString::fromLatin1(TAVOPortfolioCommands::kStartPrefix));
}

// Takes the same path as Start with the flag reversed and its own log prefix.
void FrmTAVOPortfolioManager::mnuStop_Click() {
    const int r = currentRow();
    if (r < 1) return;
    TAVOPortfolioCommands::SetRunning(s_.tavo, rowPortfolio(r), false,
                                      QString::fromLatin1(TAVOPortfolioCommands::kStopPrefix));
}

namespace {

// The portfolios of the grid's rows 1 to the list's upper bound, read from their "ID" cells; a
// row the grid does not have (yet) names none.
std::vector<std::int32_t> managerRowPortfolios(const grid::FlexGridModel& m, std::int32_t upperBound) {
    std::vector<std::int32_t> ids;
    // The list's length follows the upper bound, not the grid. With an upper bound of 3 and a grid
    // of the header and two rows, the third entry is 0.
    for (int r = 1; r <= upperBound; ++r)
        ids.push_back(r < m.rows() ? G::PortfolioOfCell(m.text(r, G::ID)) : 0);
    return ids;
}

}  // namespace

// The command covers all listed portfolios, yet it needs a current row below the header, so after
// a refresh a row must be picked first.
void FrmTAVOPortfolioManager::mnuStartALL_Click() {
    if (currentRow() < 1) return;
    TAVOPortfolioCommands::SetAllRunning(s_.tavo, managerRowPortfolios(grid_->gridModel(), s_.tavo.tavo.upperBound()),
                                         true);
}

// The portfolios are read from the grid at the moment of the click, so the command acts on the
// rows as last written by the tick.
void FrmTAVOPortfolioManager::mnuStopALL_Click() {
    if (currentRow() < 1) return;
    TAVOPortfolioCommands::SetAllRunning(s_.tavo, managerRowPortfolios(grid_->gridModel(), s_.tavo.tavo.upperBound()),
                                         false);
}

// Rebuilds the grid from nothing, which also drops the current row. The timer keeps running, and
// its ticks write to the new design through the same sink.
void FrmTAVOPortfolioManager::mnuRefresh_Click() { Design_FlxPortfolioManager(); }

// Showing and hiding the pane both report to the optional callback, which keeps the menu's check
// mark in step however the pane was closed.
void FrmTAVOPortfolioManager::FDPane1_OnShown() {
    if (s_.setMenuCheck) s_.setMenuCheck(true);
}

void FrmTAVOPortfolioManager::FDPane1_OnHidden() {
    if (s_.setMenuCheck) s_.setMenuCheck(false);
}

}  // namespace zentor
