/*
 * Shows a group of scrips as rows of a grid, repaints them from live quotes once a second and
 * offers order, chart and favourites commands on the current row. A group's rows come from the
 * store through LoadMarketWatch; the timer then copies cell texts into snapshots, lets rules_ work
 * out the changes and paints what comes back. The symbol number in the Id cell ties these
 * together, since painting, orders and charts read it back from there. Menu items hold state too:
 * their check marks decide the layout, so the menu is built before the first layout runs.
 */
#include "marketwatch/windows/FrmMarketWatch.h"

#include "base/EventLog.h"
#include "base/MasterSchema.h"
#include "chart/view/ChartView.h"
#include "marketdata/QuoteStore.h"
#include "marketdata/SymbolRenumbering.h"
#include "marketwatch/OneMinuteAlert.h"
#include "marketwatch/StockRecommendations.h"
#include "marketwatch/WatchListStore.h"
#include "marketwatch/windows/FrmGroups.h"
#include "platform/Basic.h"
#include "platform/grid/FlexGrid.h"
#include "settings_store/RobotSettings.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPolygon>
#include <QTimer>
#include <algorithm>

namespace zentor {

namespace {

namespace Col = MarketWatchColumns;
using grid::Alignment;

constexpr int kWatchHeaderRowHeight = 375;
constexpr int kDataRowHeight = 355;
constexpr int kChartGapTwips = 50;
// Lower limit for the base width in Fit to Window. The largest deduction in that layout is 500, so
// a relative column is at least 1200 - 500 = 700 wide however narrow the window gets.
constexpr int kMinBaseWidth = 1200;

constexpr int L = Alignment::LeftCenter;
constexpr int C = Alignment::CenterCenter;
constexpr int R = Alignment::RightCenter;

// One column of a layout. In Fit to Window a relative width is the base width plus `width`.
struct ColumnDesign {
    const char* caption;
    int width;
    int align;
    // When false, width is the final column width and must not be negative; negative values make
    // sense only as an offset from the base.
    bool relative = false;
};

// Entries stand in Col order, because applyDesign uses the array index as the column number. Too
// many entries do not compile, but a missing one would silently become a column with no caption
// and zero width. Grp.ID has width 0 in all three layouts: its text is stored in the grid but
// takes no room.
constexpr ColumnDesign kDefaultLayout[Col::Count] = {
    {"ID", 600, C},         {"Grp.ID", 0, C},       {"Exchange", 800, C},
    {"Exp.Date", 1200, C},  {"Symbol", 1500, L},    {"Strike Prc", 1000, R},
    {"Opt.Type", 1000, C},  {"Price", 1200, R},     {"ATR", 1200, C},
    {"%", 1000, R},         {"Chg", 1000, R},       {"Open", 1200, R},
    {"Low", 1200, R},       {"Band.Pos", 1500, R},  {"High", 1200, R},
    {"Prv.Close", 1200, R}, {"Trade.Qty", 1500, R}, {"Trd.Value (cr.)", 1500, R},
    {"Time", 1500, C},      {"OI Percnt", 1200, C}, {"OI", 2000, C},
    {"OI Prev", 2000, C},
};

// Zero means two things here: Exp.Date is relative, so 0 gives it exactly the base width, while
// Grp.ID is not relative and gets no width at all. With a base of 1500, ID becomes 1000, Symbol
// 1700 and Stk.Prc 1250, while Open stays at 1200.
constexpr ColumnDesign kFitToWindowLayout[Col::Count] = {
    {"ID", -500, C, true},
    {"Grp.ID", 0, C},
    {"Exng", -500, C, true},
    {"Exp.Date", 0, C, true},
    {"Symbol", 200, L, true},
    {"Stk.Prc", -250, R, true},
    {"Opt.Type", -250, C, true},
    {"Price", 0, R, true},
    {"ATR", -250, C, true},
    {"%", 1000, R},
    {"Chg", 1000, R},
    {"Open", 1200, R},
    {"Low", 1200, R},
    {"Band.Pos", 1500, C},
    {"High", 1200, R},
    {"Prv.Close", 1200, R},
    {"Trade.Qty", 1500, R},
    {"Trd.Value (cr.)", 1500, R},
    {"Time", -250, C, true},
    {"OI Percnt", 1200, C},
    {"OI", -250, C, true},
    {"OI Prev", -250, C, true},
};

// "Time", "OI" and "OI Prev" keep the default layout's widths here.
constexpr ColumnDesign kFitToDataLayout[Col::Count] = {
    {"ID", 600, C},         {"Grp.ID", 0, C},       {"Exng", 800, C},
    {"Exp.Date", 1200, C},  {"Symbol", 1500, L},    {"Strike Prc", 1000, R},
    {"Opt.Type", 1000, C},  {"Price", 1200, R},     {"ATR", 1200, R},
    {"%", 1000, R},         {"Chg", 1000, R},       {"Open", 1200, R},
    {"Low", 1200, R},       {"Band.Pos", 1500, C},  {"High", 1200, R},
    {"Prv.Close", 1200, R}, {"Trade.Qty", 1500, R}, {"Trd.Value (cr.)", 1500, R},
    {"Time", 1500, C},      {"OI Percnt", 1200, R}, {"OI", 2000, R},
    {"OI Prev", 2000, R},
};

// Writes captions, widths and alignments but no data cells, so a layout can be switched while rows
// are loaded. The base matters for relative columns alone; layouts without them pass 0. The grid
// must already have Col::Count columns.
void applyDesign(grid::FlexGridModel& m, const ColumnDesign (&layout)[Col::Count], int base) {
    for (int c = 0; c < Col::Count; ++c) {
        const ColumnDesign& d = layout[c];
        m.setText(0, c, QString::fromLatin1(d.caption));
        m.setColWidth(c, d.relative ? base + d.width : d.width);
        m.setColAlignment(c, d.align);
        // Headings are centred whatever the alignment of the data below them.
        m.setFixedAlignment(c, C);
    }
}

// The menu in its order: object name, caption, shortcut, picture key; separators have no name.
struct MenuDesign {
    const char* name;
    const char* caption;
    QKeySequence shortcut;
    const char* pictureKey;
};

QPixmap changeArrow(bool up) {
    QPixmap p(12, 12);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(up ? QColor(0, 128, 0) : QColor(255, 0, 0));
    // Pixel y grows downwards, so the up arrow has its tip at y = 2 and its base at y = 10, and
    // the down arrow the reverse.
    const QPolygon triangle = up ? QPolygon({QPoint(6, 2), QPoint(11, 10), QPoint(1, 10)})
                                 : QPolygon({QPoint(1, 2), QPoint(11, 2), QPoint(6, 10)});
    painter.drawPolygon(triangle);
    return p;
}

// Has the size of the arrows but is fully transparent, so setting it on a cell replaces an arrow
// from an earlier pass without leaving a mark.
QPixmap emptyPicture() {
    QPixmap p(12, 12);
    p.fill(Qt::transparent);
    return p;
}

// Runs one step of a handler; a step that fails is passed over and the next one runs.
template <class Step>
void trapped(Step&& step) {
    // Nothing is reported, and whatever the step changed before it threw stays changed. Callers
    // that need a result therefore give it a starting value first, as with an empty record list or
    // stored = false, and go on with that value after a failure.
    try {
        step();
    } catch (...) {
    }
}

}  // namespace

// rules_ takes its services from s_ because the parameter has been moved from by then. Members are
// initialised in the order the class declares them, so s_ has to be declared before rules_.
FrmMarketWatch::FrmMarketWatch(FrmMarketWatchServices services, QWidget* parent)
    : QWidget(parent),
      s_(std::move(services)),
      rules_(MarketWatchRules::Services{s_.quotes, s_.tradeManager, s_.robotSettings, s_.clock}),
      imageHigh_(changeArrow(true)),
      imageLow_(changeArrow(false)),
      imageEmt_(emptyPicture()) {
    setObjectName(WindowName());
    setWindowTitle(QStringLiteral("Market Watch"));
    setFocusPolicy(Qt::StrongFocus);

    grid_ = new grid::FlexGrid(this);
    grid_->setObjectName(QStringLiteral("FlxMarketWatch"));
    // The filter sees the grid's keys before the grid does, which lets onGridKey take Delete and
    // note the selected symbol before the current row moves.
    grid_->installEventFilter(this);
    connect(grid_, &grid::FlexGrid::cellMousePressed, this,
            [this](int row, int col, Qt::MouseButton button, const QPoint&) {
                onMousePressed(row, col, button);
            });
    connect(grid_, &grid::FlexGrid::cellMouseReleased, this,
            [this](int, int, Qt::MouseButton button, const QPoint& globalPos) {
                onMouseReleased(button, globalPos);
            });
    connect(grid_, &grid::FlexGrid::cellClicked, this, [this](int, int) { onGridClicked(); });

    chartAdvView_ = new ChartView(chartAdv_, this);
    chartAdvView_->setObjectName(QStringLiteral("Chart_ADV"));
    chartAdvView_->hide();
    chartWeightageView_ = new ChartView(chartWeightage_, this);
    chartWeightageView_->setObjectName(QStringLiteral("Chart_Weightage"));
    chartWeightageView_->hide();
    for (ZentorChartX* chart : {&chartAdv_, &chartWeightage_}) {
        chart->appearance.backColor = 0;
        chart->appearance.textColor1 = 16777215;
        chart->appearance.textColor2 = 16777215;
    }

    // The window's load.
    const MarketWatchColours colours = rules_.Colours();
    bgcHigh = QString::number(colours.High);
    bgcLow = QString::number(colours.Low);
    bgcDayHigh = QString::number(colours.DayHigh);
    bgcDayLow = QString::number(colours.DayLow);
    // The order matters. buildMenu sets extendLastCol_, which the layout reads when it stretches
    // the last column, and MenuIconList looks up the actions that buildMenu created.
    buildMenu();
    Design_FlxMarketWatch();
    MenuIconList();

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("timTimer"));
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &FrmMarketWatch::timTimer_Timer);
    timer_->start();
}

// Members are destroyed before the QWidget base deletes its children, so views left to the parent
// would outlive the chart models. Deleting a child widget also takes it off the parent's list, so
// it is not deleted twice.
FrmMarketWatch::~FrmMarketWatch() {
    // The views follow the chart models' events; they go before the models do.
    delete chartAdvView_;
    delete chartWeightageView_;
}

grid::FlexGridModel& FrmMarketWatch::gridModel() { return grid_->gridModel(); }
QWidget* FrmMarketWatch::chartAdvView() const { return chartAdvView_; }
QWidget* FrmMarketWatch::chartWeightageView() const { return chartWeightageView_; }

// Searches the whole object tree below the window, submenus included. A negative index takes the
// first action of that name; otherwise the "index" property must match, which tells the two
// mnuSegment items apart. Most callers use the result without a null test, so renaming an action
// in buildMenu means changing its name everywhere it is looked up.
QAction* FrmMarketWatch::menuItem(const QString& name, int index) const {
    for (QAction* a : findChildren<QAction*>(name))
        if (index < 0 || a->property("index").toInt() == index) return a;
    return nullptr;
}

// The reference points to a member pixmap and is valid as long as the window lives.
const QPixmap& FrmMarketWatch::changePicture(ChangePicture which) const {
    switch (which) {
        case ChangePicture::High:
            return imageHigh_;
        case ChangePicture::Low:
            return imageLow_;
        case ChangePicture::Empty:
            break;
    }
    return imageEmt_;
}

// ---------------------------------------------------------------------------------------------
// Menu

void FrmMarketWatch::buildMenu() {
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("mnuGetMenu"));

    const auto item = [this](QMenu* into, const char* name, const char* caption, const QKeySequence& key,
                             void (FrmMarketWatch::*handler)()) {
        auto* a = new QAction(QString::fromLatin1(caption), this);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) {
            // The shortcut keys work while the window has the focus, also with the menu closed.
            a->setShortcut(key);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            // The action is added to the window as well as to the menu, because a shortcut with
            // this context works through the widget that holds the action.
            addAction(a);
        }
        into->addAction(a);
        // Qt flips a checkable action before it emits triggered, and this flips it back. Clicking
        // an unchecked mnuAdvDec goes checked, then unchecked here, then checked by
        // mnuAdvDec_Click, so the handler has the same effect whether it is clicked or called from
        // code.
        connect(a, &QAction::triggered, this, [this, a, handler] {
            // A checkable item's check is the command's own business, not the click's.
            if (a->isCheckable()) a->setChecked(!a->isChecked());
            (this->*handler)();
        });
        return a;
    };

    item(menu_, "mnuBuyOrder", "&Buy Order", QKeySequence(Qt::Key_F1), &FrmMarketWatch::mnuBuyOrder_Click);
    item(menu_, "mnuSellOrder", "&Sell Order", QKeySequence(Qt::Key_F2), &FrmMarketWatch::mnuSellOrder_Click);
    menu_->addSeparator()->setObjectName(QStringLiteral("mnuBarRecommend"));
    item(menu_, "mnuLoadGroups", "&Groups", {}, &FrmMarketWatch::mnuLoadGroups_Click);
    recommendMenu_ = menu_->addMenu(QStringLiteral("Stock &Recommendations"));
    recommendMenu_->setObjectName(QStringLiteral("mnuStockRecommend"));
    // The submenu's entry in the parent menu is an action of its own. It needs the name so that
    // menuItem, which looks for actions and not menus, can find it for its icon.
    recommendMenu_->menuAction()->setObjectName(QStringLiteral("mnuStockRecommend"));
    const char* segments[] = {"&EQUITYS", "&DERIVATIVES"};
    for (int i = 0; i < 2; ++i) {
        auto* a = new QAction(QString::fromLatin1(segments[i]), this);
        a->setObjectName(QStringLiteral("mnuSegment"));
        a->setProperty("index", i);
        recommendMenu_->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] { mnuSegment_Click(i); });
    }
    menu_->addSeparator();
    item(menu_, "mnuNewChart", "&New Chart", QKeySequence(Qt::CTRL | Qt::Key_N),
         &FrmMarketWatch::mnuNewChart_Click);
    item(menu_, "mnuLoadAllChart", "&Load all Charts...", QKeySequence(Qt::CTRL | Qt::Key_A),
         &FrmMarketWatch::mnuLoadAllChart_Click);
    menu_->addSeparator();
    item(menu_, "mnufavorites", "&Favorites", {}, &FrmMarketWatch::mnufavorites_Click);
    item(menu_, "mnuAddFavorites", "&Add to Favorites", QKeySequence(Qt::CTRL | Qt::Key_F),
         &FrmMarketWatch::mnuAddFavorites_Click)
        ->setEnabled(false);
    menu_->addSeparator();
    QAction* fitData = item(menu_, "mnuFittoData", "Fit to Data", {}, &FrmMarketWatch::mnuFittoData_Click);
    fitData->setCheckable(true);
    QAction* fitWindow =
        item(menu_, "mnuFittoWindow", "Fit to Window", {}, &FrmMarketWatch::mnuFittoWindow_Click);
    fitWindow->setCheckable(true);
    fitWindow->setChecked(true);
    // Matches the check mark set just above; the two Fit commands keep the flag and the marks in
    // step from here on.
    extendLastCol_ = true;
    menu_->addSeparator();
    item(menu_, "mnuDelete", "&Delete from Mkt.Watch", QKeySequence(Qt::Key_Delete),
         &FrmMarketWatch::mnuDelete_Click)
        ->setEnabled(false);
    item(menu_, "mnuRemoveFromFavorites", "&Remove from Favorites", QKeySequence(Qt::CTRL | Qt::Key_D),
         &FrmMarketWatch::mnuRemoveFromFavorites_Click)
        ->setEnabled(false);
    menu_->addSeparator();
    item(menu_, "mnuAdvDec", "&Show ADV / DEC", {}, &FrmMarketWatch::mnuAdvDec_Click)->setCheckable(true);
}

// Does nothing without a picture source. A picture that fails to load leaves its own item without
// an icon and the remaining items still get theirs.
void FrmMarketWatch::MenuIconList() {
    if (!s_.menuPicture) return;
    struct Icon {
        const char* name;
        int index;
        const char* key;
    };
    const Icon icons[] = {
        {"mnuBuyOrder", -1, "UP_GREEN1"},
        {"mnuSellOrder", -1, "DOWN_RED1"},
        {"mnuStockRecommend", -1, "TASK"},
        {"mnuSegment", 0, "TASK"},
        {"mnuSegment", 1, "TASK"},
        {"mnuNewChart", -1, "CHART_ADD"},
        {"mnuLoadAllChart", -1, "CASCADE_WINDOW"},
        {"mnufavorites", -1, "NAVAGATER"},
        {"mnuAddFavorites", -1, "FAVORITE"},
        {"mnuRemoveFromFavorites", -1, "DELETE"},
        {"mnuLoadGroups", -1, "FILELOAD"},
        {"mnuFittoData", -1, "RESIZE"},
        {"mnuFittoWindow", -1, "VERTICAL_WINDOW"},
        {"mnuDelete", -1, "EXIT_CHART"},
        {"mnuAdvDec", -1, "MULTI_CHART"},
    };
    for (const Icon& icon : icons) {
        trapped([&] {
            if (QAction* a = menuItem(QString::fromLatin1(icon.name), icon.index))
                a->setIcon(s_.menuPicture(QString::fromLatin1(icon.key)));
        });
    }
}

// ---------------------------------------------------------------------------------------------
// Layouts

void FrmMarketWatch::Design_FlxMarketWatch() {
    grid::FlexGridModel& m = gridModel();
    m.clear();
    m.setCols(Col::Count);
    m.setRows(1);
    m.setFixedRows(1);
    m.setFixedCols(0);
    m.setRowHeight(0, kWatchHeaderRowHeight);
    applyDesign(m, kDefaultLayout, 0);
    for (int c = 0; c < Col::Count; ++c) {
        m.setAlignment(0, c, C);
        m.setFontSize(0, c, 10);
        m.setFontBold(0, c, false);
    }
    applyLastColumnStretch();
}

void FrmMarketWatch::Design_FitToWindow() {
    const int windowTwips = grid::pixelsToTwips(width());
    const bool advDec = menuItem(QStringLiteral("mnuAdvDec"))->isChecked();
    const double raw =
        advDec ? (windowTwips - grid::pixelsToTwips(chartAdvView_->width())) / 11.0 : windowTwips / 20.0;
    int base = static_cast<int>(basic::roundHalfEven(raw));
    if (base <= kMinBaseWidth) base = kMinBaseWidth;
    applyDesign(gridModel(), kFitToWindowLayout, base);
    applyLastColumnStretch();
}

void FrmMarketWatch::Design_FitToData() {
    applyDesign(gridModel(), kFitToDataLayout, 0);
    applyLastColumnStretch();
}

void stretchLastColumn(grid::FlexGrid& grid) {
    grid::FlexGridModel& m = grid.gridModel();
    const int last = m.cols() - 1;
    if (last < 0) return;
    int used = 0;
    for (int c = 0; c < last; ++c)
        if (!m.colHidden(c)) used += m.colWidth(c);
    // The last column may grow into free space but is not made narrower. With a viewport of 24000
    // twips and 20000 used by the visible columns before it, a last column of 2000 becomes 4000;
    // with 22500 used the room is 1500 and it stays at 2000.
    const int room = grid::pixelsToTwips(grid.viewport()->width()) - used;
    if (room > m.colWidth(last)) m.setColWidth(last, room);
}

void FrmMarketWatch::applyLastColumnStretch() {
    if (extendLastCol_) stretchLastColumn(*grid_);
}

// Decides between two arrangements by the mnuAdvDec check mark: the grid over the whole window, or
// the grid on the left with the two charts stacked on the right. It reads menu items, so it must
// not run before buildMenu.
void FrmMarketWatch::ResizeLayout() {
    const int w = width();
    const int h = height();
    grid_->setGeometry(0, 0, w, h);
    if (menuItem(QStringLiteral("mnuFittoWindow"))->isChecked()) trapped([&] { Design_FitToWindow(); });
    if (menuItem(QStringLiteral("mnuAdvDec"))->isChecked()) {
        // Integer division gives its remainder to the grid: at a width of 1000 the charts get 333
        // and start at x = 667, which is also the grid's width, so no gap opens between them.
        const int third = w / 3;
        grid_->setGeometry(0, 0, w - third, h);
        chartAdvView_->setGeometry(w - third, 0, third, h / 2);
        chartWeightageView_->setGeometry(w - third, h / 2 + grid::twipsToPixels(kChartGapTwips), third,
                                         h / 2);
    }
}

void FrmMarketWatch::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ResizeLayout();
}

// ---------------------------------------------------------------------------------------------
// Loading a group

void FrmMarketWatch::RaiseGroupMasters(std::int32_t groupNumber, const QString& groupName, bool append) {
    impGroupID = groupNumber;
    impGroupName = groupName;
    impGroupAppend = append;
    LoadMarketWatch(groupNumber, groupName);
}

// The group is found by its name alone; the number is not used.
void FrmMarketWatch::LoadMarketWatch(std::int32_t /*groupNumber*/, const QString& groupName) {
    std::vector<GroupScripRow> records;
    // If the store fails, the list stays empty and the window shows the same as for a group
    // without scrips: a title count of 0 and a grid with headings only.
    trapped([&] { records = s_.store.GroupScrips(groupName, GroupRowOrder::ByExchangeIdName); });
    grid::FlexGridModel& m = gridModel();
    const int n = static_cast<int>(records.size());
    if (n == 0) {
        setWindowTitle(QStringLiteral("Market Watch(0)"));
        Design_FlxMarketWatch();
    } else {
        int first = 1;
        if (impGroupAppend) {
            // Row 0 is the heading, so the row count is also the first free row. With 3 scrips
            // shown there are 4 rows; appending 2 starts at row 4, makes 6 rows and puts 4 - 1 + 2
            // = 5 in the title.
            first = m.rows();
            m.setRows(first + n);
            setWindowTitle(QStringLiteral("Market Watch(%1)").arg(first - 1 + n));
        } else {
            Design_FlxMarketWatch();
            m.setRows(n + 1);
            setWindowTitle(QStringLiteral("Market Watch(%1)").arg(n));
        }
        menuItem(QStringLiteral("mnuAddFavorites"))->setEnabled(true);
        int r = first;
        for (const GroupScripRow& rec : records) {
            m.setRowHeight(r, kDataRowHeight);
            m.setText(r, Col::Id, QString::number(rec.Id));
            m.setText(r, Col::GroupId, QString::number(rec.GroupID));
            m.setText(r, Col::Exchange, rec.Exchange);
            m.setText(r, Col::ExpDate, rec.Expiry);
            m.setText(r, Col::Symbol, rec.ScripName);
            m.setText(r, Col::StrikePrice, rec.StrikePrice);
            m.setText(r, Col::OptionType, rec.OptionType);
            // Price to TradeValue start as "0", so the first snapshot reads a number there before
            // a quote has arrived. The columns after TradeValue get no starting text.
            for (int c = Col::Price; c <= Col::TradeValue; ++c) m.setText(r, c, QStringLiteral("0"));
            ++r;
        }
        // The list always has a current row, the first one until the trader picks another: the
        // refresh paints the rows only while one is current.
        if (grid_->row() < 1) grid_->setCurrentCell(1, Col::Symbol);
    }
    // Both charts start again with each load, so their lines do not mix figures from two different
    // lists.
    trapped([&] { LoadADVChart(); });
    trapped([&] { LoadWeightageChart(); });
    ResizeLayout();
    if (s_.requestDayQuotes) trapped([&] { s_.requestDayQuotes(); });
}

// Moves the shown rows to new symbol numbers after a renumbering, without reloading the group. The
// Id cell is the one place where a row keeps its number, so changing that text is enough for
// painting, orders and charts to follow. SelectedScripID is a separate copy and has to be moved as
// well. Row 0 holds captions and is skipped.
void FrmMarketWatch::RebindToMaster(const SymbolRenumbering& renumbering) {
    grid::FlexGridModel& m = gridModel();
    for (int r = 1; r < m.rows(); ++r) {
        const QString text = m.text(r, Col::Id);
        if (text.isEmpty()) continue;
        const std::int32_t old = static_cast<std::int32_t>(MarketWatchRules::CellNumber(text));
        const std::int32_t now = renumbering.Rebound(old);
        if (now != old) m.setText(r, Col::Id, QString::number(now));
    }
    SelectedScripID = renumbering.Rebound(SelectedScripID);
}

// ---------------------------------------------------------------------------------------------
// Trend charts

double FrmMarketWatch::GetJDate(dt::OleDate dateTime) const {
    if (!dt::isValid(dateTime)) return 0;
    const dt::DateParts p = dt::toParts(dateTime);
    const double stamp = ZentorChartX::JDateFromParts(p.year, p.month, p.day, p.hour, p.minute, p.second);
    return basic::strictNumber(basic::numberToText(stamp)).value_or(0);
}

// Empties a chart and gives each named series a first point of value 0 at the server's time. The
// series names are the link to appendBreadth, which adds points under the same strings, so a name
// changed here must be changed there too.
void FrmMarketWatch::resetChart(ZentorChartX& chart,
                                std::initializer_list<std::pair<const char*, std::uint32_t>> series) {
    chart.ClearAll();
    const double stamp = GetJDate(s_.serverClock ? s_.serverClock() : 0);
    bool first = true;
    for (const auto& [name, colour] : series) {
        const QString seriesName = QString::fromLatin1(name);
        // The cut of 6 characters relies on the ".close" ending: "ADV.close" has 9 characters and
        // leaves "ADV".
        chart.Symbol = seriesName.left(seriesName.size() - 6);  // without ".close"
        // The panel is added once, before the first series, and the lines of a chart share it.
        if (first) chart.AddChartPanel();
        first = false;
        chart.AddSeries(seriesName, ChartSeriesType::Line, 0);
        chart.setSeriesWeight(seriesName, 2);
        chart.setSeriesColor(seriesName, colour);
        chart.AppendValue(seriesName, stamp, 0);
        chart.Update();
    }
}

void FrmMarketWatch::LoadADVChart() { resetChart(chartAdv_, {{"ADV.close", 65280}, {"DEC.close", 255}}); }

void FrmMarketWatch::LoadWeightageChart() {
    resetChart(chartWeightage_,
               {{"PosWeight.close", 65280}, {"NegWeight.close", 255}, {"AVG.close", 16777215}});
}

// ---------------------------------------------------------------------------------------------
// Refresh

std::int32_t FrmMarketWatch::GetTradeManagerID(std::int32_t symbolNumber) const {
    return rules_.GetTradeManagerID(symbolNumber);
}

void FrmMarketWatch::CheckPercentbreakOut(std::int32_t symbolNumber) {
    trapped([&] { OneMinuteAlert::CheckPercentbreakOut(s_.quotes, s_.actionWatch, symbolNumber); });
}

// One pass of the refresh: gather inputs, copy the rows, let the rules decide, then paint. The
// rules work on copies of the cell texts and do not touch the grid, so painting stays in
// applyRefresh.
void FrmMarketWatch::timTimer_Timer() {
    const grid::FlexGridModel& m = gridModel();
    RefreshInputs inputs;
    inputs.AppHalted = s_.appHalted && s_.appHalted();
    inputs.IsBroadcastConnected = s_.broadcastConnected && s_.broadcastConnected();
    inputs.CurrentRow = grid_->row();
    inputs.ShowAdvDec = menuItem(QStringLiteral("mnuAdvDec"))->isChecked();
    inputs.ServerClock = s_.serverClock ? s_.serverClock() : 0;
    std::vector<WatchRowSnapshot> rows;
    // Row texts are copied only when the application is not halted, the broadcast is connected and
    // a data row is current. Otherwise the rules still run, but with an empty row list.
    if (!inputs.AppHalted && inputs.IsBroadcastConnected && inputs.CurrentRow >= 1) {
        const int count = m.rows();
        rows.reserve(static_cast<std::size_t>(std::max(count - 1, 0)));
        for (int r = 1; r < count; ++r) {
            WatchRowSnapshot snap;
            snap.IdText = m.text(r, Col::Id);
            snap.PriceText = m.text(r, Col::Price);
            snap.AtrText = m.text(r, Col::Atr);
            snap.LowText = m.text(r, Col::Low);
            snap.HighText = m.text(r, Col::High);
            snap.TradeQtyText = m.text(r, Col::TradeQty);
            snap.TimeText = m.text(r, Col::Time);
            // The percent cell's text colour is what applyRow last painted there, so the rules get
            // the row's present look along with its numbers.
            snap.ChangePctFore = static_cast<std::int32_t>(m.foreColor(r, Col::ChangePct));
            rows.push_back(std::move(snap));
        }
    }
    // Stays at its default value if the pass throws, and that default is what gets applied.
    RefreshPassResult result;
    trapped([&] { result = rules_.RefreshPass(inputs, rows); });
    applyRefresh(result);
}

void FrmMarketWatch::applyRefresh(const RefreshPassResult& result) {
    if (result.DisableRowMenus) {
        for (const char* name : {"mnuAddFavorites", "mnuRemoveFromFavorites", "mnuDelete"})
            menuItem(QString::fromLatin1(name))->setEnabled(false);
    }
    // Each row is trapped on its own, so a row that fails to paint does not hold up the rows after
    // it or the breadth charts.
    for (const WatchRowUpdate& update : result.Rows) trapped([&] { applyRow(update); });
    if (result.Breadth) trapped([&] { appendBreadth(*result.Breadth); });
}

void FrmMarketWatch::applyRow(const WatchRowUpdate& u) {
    grid::FlexGridModel& m = gridModel();
    // A row removed since the snapshot, or now holding another symbol, is not painted.
    if (u.Row < 1 || u.Row >= m.rows() || rowSymbol(u.Row) != u.SymbolNumber) return;
    // Turns a colour instruction into a colour, or into nothing for Keep, in which case the cell
    // is left as it is. The grid's own background is looked up at painting time, so a reset cell
    // gets whatever colour the grid has then.
    const auto colour = [&](const CellColour& c) -> std::optional<grid::Colour> {
        switch (c.change) {
            case ColourChange::Keep:
                return std::nullopt;
            case ColourChange::Set:
                return static_cast<grid::Colour>(c.value);
            case ColourChange::GridBackColour:
                return m.gridBackColor();
            case ColourChange::SystemGrayText:
                return grid::kSysGrayText;
        }
        return std::nullopt;
    };
    const auto back = [&](int col, const CellColour& c) {
        if (auto v = colour(c)) m.setBackColor(u.Row, col, *v);
    };
    back(Col::Price, u.PriceBack);
    back(Col::Atr, u.AtrBack);
    back(Col::Low, u.LowBack);
    back(Col::High, u.HighBack);
    // Columns without a new text keep the old one; an absent entry is different from an empty
    // string, which would blank the cell.
    for (int c = Col::Price; c < Col::Count; ++c)
        if (u.Texts[static_cast<std::size_t>(c)]) m.setText(u.Row, c, *u.Texts[static_cast<std::size_t>(c)]);
    back(Col::BandPos, u.BandPosBack);
    if (u.Picture) {
        // The percent and rupee change cells share one arrow and one text colour, so they cannot
        // show different directions.
        for (int c : {Col::ChangePct, Col::ChangeRs}) {
            m.setPicture(u.Row, c, changePicture(*u.Picture));
            m.setForeColor(u.Row, c, static_cast<grid::Colour>(u.PictureFore));
            m.setPictureAlignment(u.Row, c, kPictureAlignRightCentre);
        }
    }
    back(Col::Id, u.IdBack);
    if (auto v = colour(u.IdFore)) m.setForeColor(u.Row, Col::Id, *v);
}

void FrmMarketWatch::appendBreadth(const BreadthPoint& p) {
    // One stamp serves both charts, so the points of a pass line up in time.
    const double stamp = GetJDate(p.ServerClock);
    chartAdv_.AppendValue(QStringLiteral("ADV.close"), stamp, p.Advances);
    chartAdv_.AppendValue(QStringLiteral("DEC.close"), stamp, p.Declines);
    chartAdv_.Update();
    chartWeightage_.AppendValue(QStringLiteral("PosWeight.close"), stamp, p.PositiveWeight);
    chartWeightage_.AppendValue(QStringLiteral("NegWeight.close"), stamp, p.NegativeWeight);
    chartWeightage_.AppendValue(QStringLiteral("AVG.close"), stamp, p.Total);
    chartWeightage_.Update();
}

// ---------------------------------------------------------------------------------------------
// Grid events

bool FrmMarketWatch::dataRowCurrent() const {
    return grid_->row() >= 1 && grid_->row() < grid_->gridModel().rows();
}

// Reads the symbol number back from the Id cell, rounding halves to the even number: 12.5 gives 12
// and 13.5 gives 14. The caller makes sure that the row exists.
std::int32_t FrmMarketWatch::rowSymbol(int row) const {
    const double n = MarketWatchRules::CellNumber(grid_->gridModel().text(row, Col::Id));
    return static_cast<std::int32_t>(basic::roundHalfEven(n));
}

void FrmMarketWatch::setDeleteByCurrentRow() {
    menuItem(QStringLiteral("mnuDelete"))->setEnabled(dataRowCurrent());
}

// Runs before the release that opens the context menu, so by then the pressed row is current,
// SelectedScripID is set and the chart item carries that symbol's name.
void FrmMarketWatch::onMousePressed(int row, int col, Qt::MouseButton button) {
    if ((button == Qt::LeftButton || button == Qt::RightButton) && dataRowCurrent() && row >= 1) {
        // A negative column means no cell column was hit, and the current column is kept.
        grid_->setCurrentCell(row, col >= 0 ? col : grid_->col());
    }
    QAction* newChart = menuItem(QStringLiteral("mnuNewChart"));
    if (dataRowCurrent()) {
        SelectedScripID = rowSymbol(grid_->row());
        const SymbolRecord* s = s_.quotes.SymbolAt(SelectedScripID);
        newChart->setText(QStringLiteral("Load ") + (s ? s->TradingSymbol : QString()) +
                          QStringLiteral(" Chart"));
    } else {
        SelectedScripID = 0;
        newChart->setText(QStringLiteral("&New Chart"));
    }
}

void FrmMarketWatch::onMouseReleased(Qt::MouseButton button, const QPoint& globalPos) {
    if (button == Qt::RightButton) menu_->popup(globalPos);
}

void FrmMarketWatch::onGridClicked() {
    if (!dataRowCurrent()) return;
    // The earlier hook is given up before a new one is taken, so repeated clicks do not pile up
    // hooks.
    if (s_.wheelUnHook) s_.wheelUnHook();
    if (s_.wheelHook) s_.wheelHook(this, grid_);
}

// True means the key is used up and the grid does not see it; false lets the grid move as usual.
// Delete takes the row off the grid and leaves the stored group alone.
bool FrmMarketWatch::onGridKey(int key) {
    switch (key) {
        case Qt::Key_Delete:
            if (dataRowCurrent()) {
                gridModel().removeRow(grid_->row());
            } else {
                for (const char* name : {"mnuAddFavorites", "mnuRemoveFromFavorites", "mnuDelete"})
                    menuItem(QString::fromLatin1(name))->setEnabled(false);
            }
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The row current as the key goes down, before the grid moves.
            if (dataRowCurrent()) SelectedScripID = rowSymbol(grid_->row());
            return false;
        default:
            return false;
    }
}

// Qt sends ShortcutOverride before it tries shortcuts. Accepting it for a plain Delete makes the
// key arrive as an ordinary KeyPress, which the second branch passes to onGridKey, instead of
// firing the mnuDelete shortcut.
bool FrmMarketWatch::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_) {
        if (event->type() == QEvent::ShortcutOverride) {
            // The grid takes Delete itself (the row goes even while the menu item is disabled).
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
                event->accept();
                return true;
            }
        } else if (event->type() == QEvent::KeyPress) {
            if (onGridKey(static_cast<QKeyEvent*>(event)->key())) return true;
        } else if (event->type() == QEvent::FocusIn) {
            // Nothing to do: the grid has the focus already.
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FrmMarketWatch::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Passes the focus on to the grid so that the arrow keys work at once; with no data row the
    // window keeps it.
    if (dataRowCurrent()) grid_->setFocus();
}

void FrmMarketWatch::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange) return;
    if (isActiveWindow()) {
        // Activation ends whatever the focused control of this window was in the middle of.
        QWidget* focused = QApplication::focusWidget();
        if (focused && isAncestorOf(focused)) {
            // The keys are posted, so they arrive from the event loop after the activation has
            // been handled. The event queue takes ownership of posted events, which is why they
            // are created with new and not deleted here.
            QApplication::postEvent(focused, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            QApplication::postEvent(focused,
                                    new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
        }
    } else if (s_.wheelUnHook) {
        s_.wheelUnHook();
    }
}

void FrmMarketWatch::closeEvent(QCloseEvent* event) {
    if (s_.wheelUnHook) s_.wheelUnHook();
    QWidget::closeEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Commands

void FrmMarketWatch::placeOrder(const QString& side) {
    if (!dataRowCurrent()) return;
    const std::int32_t symbol = rowSymbol(grid_->row());
    if (symbol <= 0) return;
    if (GetTradeManagerID(symbol) < 1) {
        const SymbolRecord* s = s_.quotes.SymbolAt(symbol);
        const QString tradingSymbol = s ? s->TradingSymbol : QString();
        const QString notice = QStringLiteral(" ") + side + QStringLiteral(" Request is not initialized.");
        s_.eventLog.LogEvent(tradingSymbol + notice,
                             static_cast<std::uint32_t>(s_.robotSettings.OthersTextColor));
        if (s_.statusText)
            s_.statusText(QStringLiteral("Request to ") + side + QStringLiteral(" ") + tradingSymbol +
                          notice);
        return;
    }
    if (s_.requestOrder) s_.requestOrder(symbol, side, WindowName(), 0, QString(), 0);
}

void FrmMarketWatch::mnuLoadGroups_Click() {
    if (s_.groupManager) s_.groupManager->Show(this, WindowName());
}

void FrmMarketWatch::mnuSegment_Click(int index) {
    UpdateRecommendations(index == 0 ? QStringLiteral("EQUITY") : QStringLiteral("DERIVATIVES"));
}

void FrmMarketWatch::UpdateRecommendations(const QString& segment) {
    // The upper-case name goes to both the download and the load that follows. They must agree,
    // because LoadMarketWatch finds the group by name and ignores the number.
    const QString loadName = MasterSchema::kRecommendationGroup.toUpper();
    impGroupName = MasterSchema::kRecommendationGroup;
    impGroupID = s_.store.GetGroupIdByName(MasterSchema::kRecommendationGroup);
    QAction* recommend = recommendMenu_->menuAction();
    // The submenu is disabled during the download and the message, so a second update cannot be
    // started from it in the meantime.
    recommend->setEnabled(false);
    bool stored = false;
    trapped([&] { stored = s_.recommendations.DownloadRecommend(loadName, impGroupID, segment); });
    const QString title = QStringLiteral("Stock recommendations...");
    // A download that throws counts as not stored: the list on screen stays as it was and the
    // error message is shown.
    if (stored) {
        LoadMarketWatch(impGroupID, loadName);
        s_.messageBox(
            QStringLiteral("Stock recommendations update successfully...(") + segment + QStringLiteral(")"),
            title, MsgIcons::Information);
    } else {
        s_.messageBox(QStringLiteral("Stock recommendations not update...(") + segment + QStringLiteral(")"),
                      title, MsgIcons::Error);
    }
    recommend->setEnabled(true);
    menuItem(QStringLiteral("mnuAddFavorites"))->setEnabled(true);
    menuItem(QStringLiteral("mnuRemoveFromFavorites"))->setEnabled(false);
    setDeleteByCurrentRow();
}

// Opens the chart for SelectedScripID, the symbol noted at the last mouse press or key, which is
// also the one named in the menu caption after a press.
void FrmMarketWatch::mnuNewChart_Click() {
    if (s_.openChartWindow)
        trapped([&] { s_.openChartWindow(QStringLiteral("FrmChart"), SelectedScripID, false); });
}

void FrmMarketWatch::mnuLoadAllChart_Click() {
    // The count is taken once, so rows added while the charts open are not visited. doEvents lets
    // pending events run between charts, and one of them may remove a row, hence the second test
    // against the live row count.
    const int count = gridModel().rows();
    for (int r = 1; r < count; ++r) {
        trapped([&] {
            if (r >= gridModel().rows()) return;  // removed meanwhile
            const std::int32_t symbol = rowSymbol(r);
            if (s_.openChartWindow) s_.openChartWindow(QStringLiteral("FrmChart"), symbol, false);
        });
        if (s_.doEvents) s_.doEvents();
    }
}

void FrmMarketWatch::mnufavorites_Click() {
    impGroupName = MasterSchema::kFavoritesGroup;
    impGroupID = s_.store.GetGroupIdByName(MasterSchema::kFavoritesGroup);
    LoadMarketWatch(impGroupID, MasterSchema::kFavoritesGroup);
    // These must follow the load, because LoadMarketWatch enables mnuAddFavorites when the group
    // has rows. In the favourites list adding makes no sense and removing does, so the two swap.
    menuItem(QStringLiteral("mnuAddFavorites"))->setEnabled(false);
    menuItem(QStringLiteral("mnuRemoveFromFavorites"))->setEnabled(true);
    setDeleteByCurrentRow();
}

void FrmMarketWatch::mnuAddFavorites_Click() {
    if (dataRowCurrent()) s_.store.AddScripToFavorites(rowSymbol(grid_->row()));
}

void FrmMarketWatch::mnuRemoveFromFavorites_Click() {
    if (!dataRowCurrent()) return;
    const int row = grid_->row();
    s_.store.RemoveScripFromFavorites(rowSymbol(row));
    // The row is hidden rather than removed, so the rows below keep their numbers. It still counts
    // as a row, and the refresh goes on reading and painting it.
    gridModel().setRowHidden(row, true);
}

void FrmMarketWatch::mnuDelete_Click() {
    // The row goes from the grid alone; the stored group still has the scrip, and loading the
    // group again brings it back.
    if (dataRowCurrent()) gridModel().removeRow(grid_->row());
}

// The two Fit items act as a pair with one checked. The marks are set, not toggled, so choosing
// the checked one again leaves it checked.
void FrmMarketWatch::mnuFittoData_Click() {
    menuItem(QStringLiteral("mnuFittoData"))->setChecked(true);
    menuItem(QStringLiteral("mnuFittoWindow"))->setChecked(false);
    // Has to come before the layout call, which reads the flag to decide whether the last column
    // is stretched. Fit to Data keeps the table's widths.
    extendLastCol_ = false;
    Design_FitToData();
}

void FrmMarketWatch::mnuFittoWindow_Click() {
    menuItem(QStringLiteral("mnuFittoData"))->setChecked(false);
    menuItem(QStringLiteral("mnuFittoWindow"))->setChecked(true);
    extendLastCol_ = true;
    Design_FitToWindow();
}

void FrmMarketWatch::mnuAdvDec_Click() {
    QAction* advDec = menuItem(QStringLiteral("mnuAdvDec"));
    advDec->setChecked(!advDec->isChecked());
    const bool shown = advDec->isChecked();
    chartAdvView_->setVisible(shown);
    chartWeightageView_->setVisible(shown);
    // Showing the charts clears them, so the lines begin at the moment they appear.
    if (shown) {
        LoadADVChart();
        LoadWeightageChart();
    }
    // Has to follow the change of the check mark, which ResizeLayout reads to either make room for
    // the charts or give the grid the full width again.
    ResizeLayout();
}

}  // namespace zentor
