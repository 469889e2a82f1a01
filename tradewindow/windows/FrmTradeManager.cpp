#include "tradewindow/windows/FrmTradeManager.h"

#include "orders/OrderPipeline.h"
#include "platform/BasicError.h"
#include "platform/grid/FlexGrid.h"
#include "settings_store/RobotSettings.h"
#include "trademanager/TradeManagerEntry.h"
#include "trademanager/TradeManagerServices.h"
#include "tradewindow/views/GridLayouts.h"
#include "tradewindow/views/TradeViews.h"

#include <QAction>
#include <QApplication>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <vector>

namespace zentor {

namespace {

using grid::pixelsToTwips;
using grid::twipsToPixels;

// The least a button column keeps (32 pixels): room for its picture and a target to click.
constexpr std::int32_t kLeastButtonTwips = 480;

// Runs one step of the window with errors trapped: a failing step is skipped and the next runs.
template <typename Fn>
void trapped(Fn&& fn) {
    try {
        fn();
    } catch (const std::exception&) {
    }
}

struct MenuItemDesign {
    const char* name;
    const char* caption;  // null: a separator
    const char* shortcut;
    const char* imageKey;
};

constexpr MenuItemDesign kStockManagerMenu[] = {
    {"mnuBuyOrder", "&Buy Order", nullptr, "UP_GREEN1"},
    {"mnuSellOrder", "&Sell Order", nullptr, "DOWN_RED1"},
    {"mnuBuyBulkOrder", "Bulk &Buy Order", nullptr, "BULK_UP"},
    {"mnuSellBulkOrder", "Bulk &Sell Order", nullptr, "BULK_DOWN"},
    {"mnubar1", nullptr, nullptr, nullptr},
    {"mnuStartRobotrade", "Star&t", nullptr, "START"},
    {"mnuStopRobotrade", "Sto&p", nullptr, "STOP"},
    {"mnubar2", nullptr, nullptr, nullptr},
    {"mnuStartALL", "Star&t ALL", nullptr, "START"},
    {"mnuStopALL", "Sto&p ALL", nullptr, "STOP"},
    {"mnubar3", nullptr, nullptr, nullptr},
    {"mnuSaveReportOM", "&Save Report", nullptr, "LOGVIEW"},
    {"mnubar4", nullptr, nullptr, nullptr},
    {"mnuRefreshTM", "&Refresh", nullptr, "REFRESH"},
};
constexpr MenuItemDesign kOrderBookMenu[] = {
    {"mnuCancelALLOrder", "&Cancel Pending Order", "Ctrl+C", "EXIT_CHART"},
    {"mnuDeleteALL", "Delete &All Orders", "Ctrl+D", "DELETE"},
    {"mnubar5", nullptr, nullptr, nullptr},
    {"mnuSaveReportOB", "&Save Report", nullptr, "LOGVIEW"},
    {"mnubar6", nullptr, nullptr, nullptr},
    {"mnuRefreshBook", "&Refresh", nullptr, "REFRESH"},
};
constexpr MenuItemDesign kNetPositionMenu[] = {
    {"mnuPlaceOrders", "&Average Order", nullptr, "ARRAWO_UPDOWN"},
    {"mnubar7", nullptr, nullptr, nullptr},
    {"mnuBuyOrder1", "&Buy Order", nullptr, "UP_GREEN1"},
    {"mnuSellOrder1", "&Sell Order", nullptr, "DOWN_RED1"},
    {"mnubar8", nullptr, nullptr, nullptr},
    {"mnuSquareOff", "Square &Off", nullptr, "EVANT_TRACKER"},
    {"mnuSquareOffAll", "Square Off &ALL", "F12", "MARKET_STRATEGY"},
    {"mnubar9", nullptr, nullptr, nullptr},
    {"mnuRefreshNet", "Refresh", nullptr, "REFRESH"},
};
constexpr MenuItemDesign kPLReportsMenu[] = {
    {"mnuDailyReport", "Daily Report", nullptr, "LOGVIEW"},
    {"mnuWeeklyReport", "Weekly Report", nullptr, "task"},
    {"mnuMonthlyReport", "Monthly Report", nullptr, "task"},
    {"mnubar10", nullptr, nullptr, nullptr},
    {"mnuSaveReportPL", "&Save Report", nullptr, "LOGVIEW"},
    {"mnubar11", nullptr, nullptr, nullptr},
    {"mnuRefreshPL", "&Refresh", nullptr, "REFRESH"},
};

// The four context menus' item tables, in the order of the window's menus.
std::array<std::pair<const MenuItemDesign*, std::size_t>, 4> menuTables() {
    return {{{kStockManagerMenu, std::size(kStockManagerMenu)},
             {kOrderBookMenu, std::size(kOrderBookMenu)},
             {kNetPositionMenu, std::size(kNetPositionMenu)},
             {kPLReportsMenu, std::size(kPLReportsMenu)}}};
}

// The items of the one-click features, hidden until the load sets OneClickFeatures.
constexpr const char* kOneClickItems[] = {"mnuBuyOrder",      "mnuSellOrder",   "mnuBuyBulkOrder",
                                          "mnuSellBulkOrder", "mnuPlaceOrders", "mnuBuyOrder1",
                                          "mnuSellOrder1",    "mnubar2",        "mnubar3"};

struct MainTabDesign {
    const char* caption;
    const char* key;
};
constexpr MainTabDesign kMainTabs[] = {{"Stock Manager", "StockManager"},
                                       {"Order Book", "OrderBook"},
                                       {"Net Positions", "NetPositions"},
                                       {"P/L Reports", "PLReports"}};

// A button cell picture (1125 x 285 twips): a rounded bar in the button's colour.
QPixmap buttonPicture(const QColor& colour) {
    QPixmap pixmap(twipsToPixels(1125), twipsToPixels(285));
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour.darker(140));
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(pixmap.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    return pixmap;
}

// A robot start or stop picture (240 x 240 twips): a triangle or a square.
QPixmap robotPicture(bool start, bool pressed) {
    const int side = twipsToPixels(240);
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor colour = start ? QColor(0, 150, 0) : QColor(200, 0, 0);
    if (pressed) colour = colour.lighter(150);
    painter.setPen(colour.darker(150));
    painter.setBrush(colour);
    if (start) {
        const QPointF points[3] = {{2, 2}, {side - 2.0, side / 2.0}, {2, side - 2.0}};
        painter.drawPolygon(points, 3);
    } else {
        painter.drawRect(QRectF(3, 3, side - 6, side - 6));
    }
    return pixmap;
}

// The right and bottom grid lines of a cell in the grid colour.
void drawCellLines(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (const auto* model = qobject_cast<const grid::FlexGridModel*>(index.model()))
        painter->setPen(grid::toQColor(model->gridColor()));
    painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
}

// Button cells show their caption over the picture, centred both; the cells of a column whose edit
// button waits for a window not built yet show their text greyed; every other cell is drawn by the
// grid's own delegate.
class CaptionOverPictureDelegate final : public QStyledItemDelegate {
public:
    CaptionOverPictureDelegate(QAbstractItemDelegate* gridDelegate, std::function<bool(int col)> greyedColumn,
                               QObject* parent)
        : QStyledItemDelegate(parent), grid_(gridDelegate), greyedColumn_(std::move(greyedColumn)) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (index.row() >= 1 && greyedColumn_(index.column())) {
            QStyleOptionViewItem opt = option;
            initStyleOption(&opt, index);
            painter->save();
            painter->fillRect(option.rect, opt.backgroundBrush);
            painter->setFont(opt.font);
            painter->setPen(option.palette.color(QPalette::Disabled, QPalette::Text));
            painter->drawText(option.rect.adjusted(3, 0, -3, 0), opt.displayAlignment.toInt(), opt.text);
            drawCellLines(painter, option, index);
            painter->restore();
            return;
        }
        const QPixmap picture = index.data(Qt::DecorationRole).value<QPixmap>();
        if (picture.isNull() || index.data(Qt::DisplayRole).toString().isEmpty()) {
            grid_->paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        painter->save();
        painter->fillRect(option.rect, opt.backgroundBrush);
        QRect target(QPoint(0, 0), picture.deviceIndependentSize().toSize().boundedTo(option.rect.size()));
        target.moveCenter(option.rect.center());
        painter->drawPixmap(target, picture);
        painter->setFont(opt.font);
        painter->setPen(index.data(Qt::ForegroundRole).value<QBrush>().color());
        painter->drawText(option.rect, Qt::AlignCenter, opt.text);
        drawCellLines(painter, option, index);
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return grid_->sizeHint(option, index);
    }

private:
    QAbstractItemDelegate* grid_;
    std::function<bool(int col)> greyedColumn_;
};

}  // namespace

// The grid component seen through the views' face: pictures are recognised by the window's own
// pixmaps, colours pass as they are (0 is the grid's default, black text on white).
class FrmTradeManager::GridSurface final : public views::TradeViewGrid {
public:
    explicit GridSurface(FrmTradeManager& window) : w_(window) {}

    int rows() const override { return m().rows(); }
    void setRows(int count) override { m().setRows(count); }
    int cols() const override { return m().cols(); }
    QString text(int row, int col) const override { return m().text(row, col); }
    void setText(int row, int col, const QString& text) override { m().setText(row, col, text); }
    views::OleColour backColor(int row, int col) const override { return m().backColor(row, col); }
    void setBackColor(int row, int col, views::OleColour colour) override {
        m().setBackColor(row, col, colour);
    }
    views::OleColour foreColor(int row, int col) const override { return m().foreColor(row, col); }
    void setForeColor(int row, int col, views::OleColour colour) override {
        m().setForeColor(row, col, colour);
    }
    bool bold(int row, int col) const override { return m().fontBold(row, col); }
    void setBold(int row, int col, bool on) override { m().setFontBold(row, col, on); }
    double fontSize(int row, int col) const override { return m().fontSize(row, col); }
    void setFontSize(int row, int col, double points) override { m().setFontSize(row, col, points); }
    void setCentred(int row, int col) override { m().setAlignment(row, col, grid::CenterCenter); }
    views::CellPicture picture(int row, int col) const override {
        const QPixmap shown = m().picture(row, col);
        if (shown.isNull()) return views::CellPicture::None;
        for (int i = 0; i < 8; ++i)
            if (w_.pictures_[i].cacheKey() == shown.cacheKey()) return static_cast<views::CellPicture>(i + 1);
        return views::CellPicture::None;
    }
    void setPicture(int row, int col, views::CellPicture picture) override {
        const int i = static_cast<int>(picture) - 1;
        m().setPictureAlignment(row, col, grid::CenterCenter);
        m().setPicture(row, col, i >= 0 && i < 8 ? w_.pictures_[i] : QPixmap());
    }
    int rowHeight(int row) const override { return m().rowHeight(row); }
    void setRowHeight(int row, int twips) override { m().setRowHeight(row, twips); }
    bool rowHidden(int row) const override { return m().rowHidden(row); }
    void setRowHidden(int row, bool hidden) override { m().setRowHidden(row, hidden); }
    int colWidth(int col) const override { return m().colWidth(col); }
    void setColWidth(int col, int twips) override {
        m().setColWidth(col, twips);
        m().setColHidden(col, twips == 0);
    }
    bool columnButton(int col) const override {
        if (col < 0 || col >= m().cols()) throw BasicError::subscriptOutOfRange();
        return col < static_cast<int>(buttons_.size()) && buttons_[static_cast<std::size_t>(col)];
    }
    void setColumnButton(int col, bool on) override {
        if (col < 0 || col >= m().cols()) throw BasicError::subscriptOutOfRange();
        if (col >= static_cast<int>(buttons_.size()))
            buttons_.resize(static_cast<std::size_t>(col) + 1, false);
        buttons_[static_cast<std::size_t>(col)] = on;
    }
    void clearColumnButtons() { buttons_.clear(); }
    void setEditable(bool on) override { m().setEditable(on); }
    void setStretchLastColumn(bool on) override { w_.grid_->horizontalHeader()->setStretchLastSection(on); }

private:
    grid::FlexGridModel& m() const { return w_.grid_->gridModel(); }
    FrmTradeManager& w_;
    std::vector<bool> buttons_;
};

namespace {

// The sub-tabs' captions and tool tips under each main tab.
struct SubTabs {
    const char* key;
    const char* caption1;
    const char* caption2;
    const char* tip1;
    const char* tip2;
};
// The Stock Manager's second tab reads "Advance" whole, as the window shows it at its load: the
// tab strip has the room, and "Advanc" read as a caption cut short.
constexpr SubTabs kSubTabs[] = {
    {"StockManager", "Basic", "Advance", "Basic Configuration", "Advance Configuration"},
    {"OrderBook", "Completed", "Rejected", "Order Completed", "Order Rejected"},
    {"NetPositions", "Intraday", "Holding", "Intraday Live Position", "Holding Position"},
    {"PLReports", "Intraday", "Holding", "Intraday P/L", "Holding P/L"},
};

}  // namespace

struct FrmTradeManager::Impl {
    QHash<QString, QAction*> items;
    std::unique_ptr<GridSurface> surface;
};

FrmTradeManager::FrmTradeManager(FrmTradeManagerServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), impl_(std::make_unique<Impl>()) {
    setObjectName(WindowName());
    setWindowTitle(QStringLiteral("Trade Manager"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(twipsToPixels(12405), twipsToPixels(5655));

    const QFont calibri(QStringLiteral("Calibri"), 10);
    mainTabs_ = new QTabBar(this);
    mainTabs_->setObjectName(QStringLiteral("tbsTradeManager"));
    mainTabs_->setFont(calibri);
    mainTabs_->setDrawBase(false);
    for (const MainTabDesign& tab : kMainTabs) {
        const int index = mainTabs_->addTab(QString::fromLatin1(tab.caption));
        mainTabs_->setTabData(index, QString::fromLatin1(tab.key));
        mainTabs_->setTabToolTip(index, QString::fromLatin1(tab.caption));
    }

    subTabs_ = new QTabBar(this);
    subTabs_->setObjectName(QStringLiteral("tbsConfiguration"));
    subTabs_->setFont(calibri);
    subTabs_->setShape(QTabBar::RoundedWest);
    subTabs_->setDrawBase(false);
    // Tabs as long as their captions and a few pixels: the styles' own padding makes the two
    // tabs need a pane taller than the bottom band the layouts give it. Drawn by the sheet, each
    // tab keeps a frame, and the chosen one stands out in the colour of the grid's ground.
    subTabs_->setStyleSheet(
        QStringLiteral("QTabBar::tab { padding: 3px 0px; border: 1px solid palette(mid);"
                       " background: palette(button); }"
                       " QTabBar::tab:selected { background: palette(base); }"));
    subTabs_->addTab(QStringLiteral("Basic"));
    subTabs_->addTab(QStringLiteral("Advance"));
    subTabs_->setTabData(0, KeyBasic());
    subTabs_->setTabData(1, KeyAdvance());
    subTabs_->setTabToolTip(0, QStringLiteral("Basic Configuration"));
    subTabs_->setTabToolTip(1, QStringLiteral("Advance Configuration"));
    subTabs_->setGeometry(0, 0, twipsToPixels(390), twipsToPixels(3360));

    grid_ = new grid::FlexGrid(this);
    grid_->setObjectName(QStringLiteral("FlxOrders"));
    grid_->gridModel().setGridFontName(QStringLiteral("Calibri"));
    grid_->gridModel().setGridFontSize(9.75);
    grid_->installEventFilter(this);
    // The editors are panels of their own: the grid never edits text in place.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(grid_, &grid::FlexGrid::cellDoubleClicked, this,
            [this](int row, int col) { editButtonClick(row, col); });
    impl_->surface = std::make_unique<GridSurface>(*this);
    grid_->setItemDelegate(new CaptionOverPictureDelegate(
        grid_->itemDelegate(),
        [this](int col) { return columnHasEditButton(col) && !columnButtonEnabled(col); }, grid_));

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("timTimer_RoboTrade"));
    timer_->setInterval(1000);

    buildPictures();

    // Form_Load, step by step with errors trapped.
    trapped([&] { Design_FlxStockManager(); });
    trapped([&] { buildMenus(); });
    trapped([&] { MenuIconList(); });
    services_.tm.state.resetEntries();
    OneClickFeatures = true;
    for (const char* name : kOneClickItems)
        if (QAction* item = menuItem(QString::fromLatin1(name))) item->setVisible(true);

    mainTabs_->setCurrentIndex(0);
    subTabs_->setCurrentIndex(0);
    // Picking a tab runs its click; selecting in code does too (selectMainTab, selectSubTab).
    connect(mainTabs_, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index < 0) return;
        mainTabs_->setCurrentIndex(index);
        tbsTradeManager_Click();
    });
    connect(subTabs_, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index < 0 || !subTabs_->isEnabled()) return;
        subTabs_->setCurrentIndex(index);
        tbsConfiguration_Click();
    });
    connect(timer_, &QTimer::timeout, this, [this] { timTimer_RoboTrade_Timer(); });
    timer_->start();
    measureSideTabs();
}

void FrmTradeManager::measureSideTabs() {
    // The strip's length for each pair of captions it shows, the longest kept: the pane is then
    // never lower than its tabs need, whichever main tab the trader picks, and switching main tabs
    // moves nothing. The captions are put back before anything is drawn.
    const QString shown[2] = {subTabs_->tabText(0), subTabs_->tabText(1)};
    int longest = subTabs_->sizeHint().height();
    for (const SubTabs& s : kSubTabs) {
        subTabs_->setTabText(0, QString::fromLatin1(s.caption1));
        subTabs_->setTabText(1, QString::fromLatin1(s.caption2));
        longest = std::max(longest, subTabs_->sizeHint().height());
    }
    subTabs_->setTabText(0, shown[0]);
    subTabs_->setTabText(1, shown[1]);
    if (longest == sideTabsLength_) return;
    sideTabsLength_ = longest;
    updateGeometry();
}

QSize FrmTradeManager::minimumSizeHint() const {
    // The side strip starts under the main tabs and runs to the bottom edge (Form_Resize).
    return QSize(0, twipsToPixels(400) + sideTabsLength_);
}

FrmTradeManager::~FrmTradeManager() = default;

grid::FlexGridModel& FrmTradeManager::gridModel() { return grid_->gridModel(); }

QAction* FrmTradeManager::menuItem(const QString& name) const { return impl_->items.value(name, nullptr); }

QString FrmTradeManager::SelectedTradeManagerTab() {
    const int index = mainTabs_->currentIndex();
    return index < 0 ? QString() : mainTabs_->tabData(index).toString();
}

QString FrmTradeManager::SelectedConfigurationTab() const {
    const int index = subTabs_->currentIndex();
    return index < 0 ? QString() : subTabs_->tabData(index).toString();
}

void FrmTradeManager::selectMainTab(const QString& key) {
    for (int i = 0; i < mainTabs_->count(); ++i) {
        if (mainTabs_->tabData(i).toString() != key) continue;
        mainTabs_->setCurrentIndex(i);
        tbsTradeManager_Click();
        return;
    }
}

void FrmTradeManager::selectSubTab(const QString& key) {
    for (int i = 0; i < subTabs_->count(); ++i) {
        if (subTabs_->tabData(i).toString() != key) continue;
        subTabs_->setCurrentIndex(i);
        tbsConfiguration_Click();
        return;
    }
}

void FrmTradeManager::tbsTradeManager_Click() {
    trapped([&] {
        const QString key = SelectedTradeManagerTab();
        for (const SubTabs& s : kSubTabs) {
            if (key != QLatin1String(s.key)) continue;
            subTabs_->setTabText(0, QString::fromLatin1(s.caption1));
            subTabs_->setTabText(1, QString::fromLatin1(s.caption2));
            subTabs_->setTabToolTip(0, QString::fromLatin1(s.tip1));
            subTabs_->setTabToolTip(1, QString::fromLatin1(s.tip2));
            if (key == KeyStockManager()) {
                subTabs_->setVisible(true);
                subTabs_->setEnabled(true);
                subTabs_->setCurrentIndex(0);
            } else if (key == KeyOrderBook()) {
                subTabs_->setCurrentIndex(0);
                subTabs_->setVisible(true);
                subTabs_->setEnabled(true);
            } else {
                subTabs_->setCurrentIndex(0);
                subTabs_->setEnabled(false);
            }
            tbsConfiguration_Click();
            return;
        }
    });
}

void FrmTradeManager::tbsConfiguration_Click() {
    trapped([&] {
        const QString main = SelectedTradeManagerTab();
        const QString sub = SelectedConfigurationTab();
        const bool basic = sub == KeyBasic();
        const bool advance = sub == KeyAdvance();
        if (!basic && !advance) return;
        if (main == KeyStockManager()) {
            if (basic) {
                Design_FlxStockManager();
                Load_StockManager();
            } else {
                Design_FlxTradeConfiguration();
                Load_OrderConfiguration();
            }
        } else if (main == KeyOrderBook()) {
            Design_FlxOrderBook();
            Load_OrderBooks(basic ? 1 : 2);
        } else if (main == KeyNetPositions()) {
            Design_FlxNetPositions();
            Load_NetPositions(basic ? 1 : 2);
        } else if (main == KeyPLReports()) {
            Design_FlxPLRepoet();
            Load_PLReports();
        } else {
            return;
        }
        Q_EMIT viewApplied(main, sub);
    });
}

void FrmTradeManager::timTimer_RoboTrade_Timer() {
    trapped([&] {
        if (services_.appHalted && services_.appHalted()) return;
        const QString main = SelectedTradeManagerTab();
        grid::FlexGridModel& model = gridModel();
        auto header = [&](int col) {
            return col < model.cols() && model.rows() > 0 ? model.text(0, col) : QString();
        };
        if (main == KeyStockManager()) {
            const QString sub = SelectedConfigurationTab();
            if (sub == KeyBasic()) {
                if (!views::IsStockManagerLayout(model.cols(), header(10))) Design_FlxStockManager();
                Load_StockManager();
            } else if (sub == KeyAdvance()) {
                Load_OrderConfiguration();
            }
        } else if (main == KeyNetPositions()) {
            if (!views::IsNetPositionsLayout(model.cols(), header(15))) Design_FlxNetPositions();
            RefreshNetPositionRows();
        }
    });
}

// ---- Layouts and views

void FrmTradeManager::applyLayout(int kind) {
    const auto layoutKind = static_cast<views::GridLayoutKind>(kind);
    QString procedure;
    try {
        const views::GridLayoutSwitches sw{pixelsToTwips(width()), OneClickFeatures,
                                           services_.tm.settings.NetTaxOn};
        const views::GridLayout layout = views::DesignLayout(layoutKind, sw);
        procedure = layout.procedure;
        grid::FlexGridModel& model = gridModel();
        model.clear();
        model.setCols(static_cast<int>(layout.columns.size()));
        model.setRows(1);
        model.setFixedRows(1);
        model.setRowHeight(0, views::kHeaderRowHeight);
        for (int col = 0; col < model.cols(); ++col) {
            const views::GridColumn& c = layout.columns[static_cast<std::size_t>(col)];
            model.setText(0, col, c.header);
            model.setColWidth(col, c.width);
            model.setColHidden(col, c.width == 0);
            model.setColAlignment(col, c.align);
            model.setFixedAlignment(col, views::kAlignCentre);
            if (c.dataType != views::kNoType) model.setColDataType(col, c.dataType);
            if (c.clearButtonList) impl_->surface->setColumnButton(col, false);
        }
        if (layout.yieldAfterColumns && services_.doEvents) services_.doEvents();
        for (int col = 0; col < model.cols(); ++col) {
            if (layout.centreHeaderCells) model.setAlignment(0, col, views::kAlignCentre);
            model.setFontBold(0, col, false);
            model.setFontSize(0, col, 10);
        }
    } catch (const BasicError& e) {
        if (procedure.isEmpty()) procedure = views::DesignLayout(layoutKind, {}).procedure;
        services_.tm.LogFailure(procedure, e.description(), e.number());
    }
}

void FrmTradeManager::Design_FlxStockManager() {
    applyLayout(static_cast<int>(views::GridLayoutKind::StockManager));
}
void FrmTradeManager::Design_FlxTradeConfiguration() {
    applyLayout(static_cast<int>(views::GridLayoutKind::TradeConfiguration));
}
void FrmTradeManager::Design_FlxOrderBook() {
    applyLayout(static_cast<int>(views::GridLayoutKind::OrderBook));
}
void FrmTradeManager::Design_FlxNetPositions() {
    applyLayout(static_cast<int>(views::GridLayoutKind::NetPositions));
}
void FrmTradeManager::Design_FlxPLRepoet() {
    applyLayout(static_cast<int>(views::GridLayoutKind::PLReports));
}

namespace {

views::TradeViewSources sourcesOf(const FrmTradeManagerServices& s, bool oneClick) {
    return {s.tm, s.orders.Requests(), s.orders.Book(), oneClick};
}

}  // namespace

views::TradeViewGrid& FrmTradeManager::viewGrid() { return *impl_->surface; }

bool FrmTradeManager::columnHasEditButton(int col) const {
    return col >= 0 && col < grid_->gridModel().cols() && impl_->surface->columnButton(col);
}

void FrmTradeManager::Load_StockManager() {
    views::LoadStockManager(viewGrid(), sourcesOf(services_, OneClickFeatures));
    trapped([&] { FitColumns(); });
}

void FrmTradeManager::Load_OrderConfiguration() {
    if (hooks_.loadOrderConfiguration) hooks_.loadOrderConfiguration();
    trapped([&] { FitColumns(); });
}

void FrmTradeManager::Load_OrderBooks(std::int32_t iOrderStatus) {
    // A refresh names no sub-tab: it brings the shown one up to date.
    if (iOrderStatus == 0) iOrderStatus = SelectedConfigurationTab() == KeyAdvance() ? 2 : 1;
    views::LoadOrderBooks(viewGrid(), sourcesOf(services_, OneClickFeatures), iOrderStatus);
    trapped([&] { FitColumns(); });
}

void FrmTradeManager::Load_NetPositions(std::int32_t) {
    views::LoadNetPositions(viewGrid(), sourcesOf(services_, OneClickFeatures));
    trapped([&] { FitColumns(); });
}

void FrmTradeManager::Load_PLReports() {
    views::LoadPLReports(viewGrid(), sourcesOf(services_, OneClickFeatures));
    trapped([&] { FitColumns(); });
}

void FrmTradeManager::RefreshNetPositionRows() {
    views::RefreshNetPositionRows(viewGrid(), sourcesOf(services_, OneClickFeatures));
    trapped([&] { FitColumns(); });
}

bool FrmTradeManager::columnButtonEnabled(int col) const {
    return columnHasEditButton(col) && !(hooks_.cellButtonWaiting && hooks_.cellButtonWaiting(col));
}

void FrmTradeManager::editButtonClick(int row, int col) {
    if (row < 1 || !columnButtonEnabled(col) || !gridModel().editable() || !hooks_.cellButtonClicked) return;
    bool cancel = false;
    Q_EMIT grid_->beforeEdit(row, col, cancel);
    if (!cancel) hooks_.cellButtonClicked(row, col);
}

// ---- Resize and column widths

void FrmTradeManager::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Form_Resize();
}

void FrmTradeManager::Form_Resize() {
    trapped([&] {
        const int scaleWidth = pixelsToTwips(width());
        const int scaleHeight = pixelsToTwips(height());
        const int subWidth = pixelsToTwips(subTabs_->width());
        mainTabs_->setGeometry(twipsToPixels(subWidth), 0, twipsToPixels(scaleWidth - subWidth),
                               mainTabs_->sizeHint().height());
        // The strip ends at the window's bottom edge, so its tabs share the height the trader sees.
        subTabs_->setGeometry(0, twipsToPixels(400), subTabs_->width(),
                              std::max(0, height() - twipsToPixels(400)));
        if (scaleHeight <= 1200 || scaleWidth <= 500) return;
        grid_->setGeometry(twipsToPixels(subWidth), twipsToPixels(360),
                           twipsToPixels(scaleWidth - subWidth - 100), twipsToPixels(scaleHeight - 350));
        ArrangeGrid();
    });
}

std::int32_t FrmTradeManager::shownTwips() const {
    // The width the grid shows its columns in: a vertical scroll bar's room is kept free once the
    // rows come near needing one, so the columns never run under it. Every load fits the columns
    // again, so the room comes back to the columns while the rows fit with a row to spare.
    const QSize viewport = grid_->maximumViewportSize();
    const int extent = grid_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid_);
    const int rowsHeight = grid_->verticalHeader()->length() + grid_->verticalHeader()->defaultSectionSize();
    if (rowsHeight > viewport.height()) return pixelsToTwips(std::max(0, viewport.width() - extent));
    // The view's own width where it is narrower (its frame drawn inside), less a bar it shows.
    const int shownBar = grid_->verticalScrollBar()->isVisible() ? extent : 0;
    return pixelsToTwips(std::max(0, std::min(viewport.width(), grid_->viewport()->width() + shownBar) - shownBar));
}

std::int32_t FrmTradeManager::leastColumnTwips(int col) const {
    // The item view keeps this margin each side of a text and elides a text that does not fit.
    const int margin = grid_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid_) + 1;
    const QAbstractItemModel& model = *grid_->model();
    const grid::FlexGridModel& flex = grid_->gridModel();
    std::int32_t least = 0;
    for (int row = 0; row < flex.rows(); ++row) {
        if (flex.rowHidden(row)) continue;
        const QModelIndex index = model.index(row, col);
        const QString text = index.data(Qt::DisplayRole).toString();
        if (text.isEmpty()) continue;
        const QVariant font = index.data(Qt::FontRole);
        // The item view lays a text out in fractions of a pixel and elides it when the fraction
        // runs past the room: the whole pixels it needs are rounded up.
        const QFontMetricsF metrics(font.isValid() ? font.value<QFont>() : grid_->font());
        const int pixels = static_cast<int>(std::ceil(metrics.horizontalAdvance(text))) + 2 * margin;
        least = std::max(least, pixelsToTwips(pixels));
    }
    return least;
}

void FrmTradeManager::FitColumns() {
    if (pixelsToTwips(height()) <= 1200 || pixelsToTwips(width()) <= 500) return;
    grid::FlexGridModel& model = gridModel();
    const int n = model.cols();
    const QString key = SelectedTradeManagerTab();
    const bool netTax = services_.tm.settings.NetTaxOn;
    const std::int32_t shown = shownTwips();
    // The view's widths as its design gives them on a screen wide enough for them (the order
    // configuration keeps its own layout's widths; the Stock Manager's are not made for it).
    views::ArrangedWidths arranged;
    if (!(key == KeyStockManager() && n != 20)) {
        const std::int32_t designed =
            std::max(shown, views::LeastArrangeWidth(key, n, OneClickFeatures, netTax));
        arranged = views::ArrangeGridWidths(key, designed, n, OneClickFeatures, netTax);
    }
    // Every column keeps room for its header and every text of its shown rows, whole: the trader
    // reads them as they stand, not by pointing at them. A button (BUY, SELL, Start/Stop, EXIT)
    // keeps room for its picture as well. Where the columns then need more than the grid is wide,
    // they give up only the room they hold beyond their texts (the buttons' last) and the grid
    // scrolls sideways to the rest.
    const std::vector<bool> firm = views::ActionColumns(key, n);
    std::vector<std::int32_t> widths(static_cast<std::size_t>(n));
    std::vector<std::int32_t> need(static_cast<std::size_t>(n), 0);
    for (int col = 0; col < n; ++col) {
        const auto c = static_cast<std::size_t>(col);
        widths[c] = c < arranged.widths.size() ? arranged.widths[c]
                                               : (model.colHidden(col) ? 0 : model.colWidth(col));
        if (widths[c] <= 0) continue;
        need[c] = leastColumnTwips(col);
        if (c < firm.size() && firm[c]) need[c] = std::max(need[c], kLeastButtonTwips);
    }
    const std::vector<std::int32_t> fitted = views::FitColumnWidths(widths, need, firm, shown);
    // In whole pixels, as the view lays them out: rounded down where the columns fit the grid, so
    // that twenty of them never end a few pixels past its edge; never below a text's room, which
    // is whole pixels already.
    const std::int32_t pixel = pixelsToTwips(1);
    for (int col = 0; col < n; ++col) {
        const auto c = static_cast<std::size_t>(col);
        std::int32_t w = fitted[c];
        w = std::max(w - w % pixel, need[c]);
        model.setColWidth(col, w);
        model.setColHidden(col, w == 0);
    }
}

void FrmTradeManager::ArrangeGrid() {
    grid::FlexGridModel& model = gridModel();
    if (model.rows() > 0) model.setRowHeight(0, views::kHeaderRowHeight);
    FitColumns();
    // No yield to the waiting events here: the resize that runs this comes in the middle of Qt
    // showing and laying out the panes, and events run from inside it delete widgets Qt is still
    // walking. The resize returns to the event loop at once, which runs what waits.
}

// ---- Menus and pictures

void FrmTradeManager::buildMenus() {
    constexpr const char* kMenuNames[] = {"mnuTradeManager", "mnuOrderBook", "mnuNetPostion", "mnuPLReports"};
    const auto tables = menuTables();
    for (std::size_t m = 0; m < tables.size(); ++m) {
        auto* menu = new QMenu(this);
        menu->setObjectName(QString::fromLatin1(kMenuNames[m]));
        menus_[m] = menu;
        const auto [items, count] = tables[m];
        for (std::size_t i = 0; i < count; ++i) {
            const MenuItemDesign& d = items[i];
            QAction* action =
                d.caption ? menu->addAction(QString::fromLatin1(d.caption)) : menu->addSeparator();
            action->setObjectName(QString::fromLatin1(d.name));
            if (d.shortcut) {
                // Shown in the menu; the grid's key handling runs the command.
                action->setShortcut(QKeySequence(QString::fromLatin1(d.shortcut)));
                action->setShortcutContext(Qt::WidgetShortcut);
            }
            impl_->items.insert(action->objectName(), action);
        }
    }
    for (const char* name : kOneClickItems) menuItem(QString::fromLatin1(name))->setVisible(false);
    QAction* daily = menuItem(QStringLiteral("mnuDailyReport"));
    daily->setCheckable(true);
    daily->setChecked(true);
    menuItem(QStringLiteral("mnuWeeklyReport"))->setEnabled(false);
    menuItem(QStringLiteral("mnuMonthlyReport"))->setEnabled(false);
}

void FrmTradeManager::MenuIconList() {
    if (!services_.menuPicture) return;
    for (const auto& [items, count] : menuTables())
        for (std::size_t i = 0; i < count; ++i) {
            if (!items[i].imageKey) continue;
            QAction* action = menuItem(QString::fromLatin1(items[i].name));
            trapped([&] { action->setIcon(services_.menuPicture(QString::fromLatin1(items[i].imageKey))); });
        }
}

void FrmTradeManager::buildPictures() {
    pictures_[0] = buttonPicture(QColor(0, 128, 0));
    pictures_[1] = buttonPicture(QColor(192, 0, 0));
    pictures_[2] = buttonPicture(QColor(230, 140, 0));
    pictures_[3] = buttonPicture(QColor(150, 150, 150));
    pictures_[4] = robotPicture(true, false);
    pictures_[5] = robotPicture(false, false);
    pictures_[6] = robotPicture(true, true);
    pictures_[7] = robotPicture(false, true);
}

QRect FrmTradeManager::cellGlobalRect(int row, int col) const {
    const QModelIndex index = grid_->model()->index(row, col);
    const QRect rect = grid_->visualRect(index);
    if (!index.isValid() || rect.isEmpty()) return {};
    return QRect(grid_->viewport()->mapToGlobal(rect.topLeft()), rect.size());
}

// ---- Window events

void FrmTradeManager::FDPane1_OnShown() {
    if (services_.setMenuChecked) services_.setMenuChecked(true);
}

void FrmTradeManager::FDPane1_OnHidden() {
    if (services_.setMenuChecked) services_.setMenuChecked(false);
}

void FrmTradeManager::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Form_Resize();
}

void FrmTradeManager::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Another style sizes the tabs anew (the event comes once the tabs are made).
    if (event->type() == QEvent::StyleChange && subTabs_) measureSideTabs();
    if (event->type() != QEvent::ActivationChange) return;
    if (isActiveWindow()) {
        // Form_Activate: one Escape to the focused control, without waiting for it.
        if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused)) {
            QApplication::postEvent(focused, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            QApplication::postEvent(focused,
                                    new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
        }
    } else if (services_.wheelUnHook) {
        services_.wheelUnHook();  // Form_Deactivate
    }
}

bool FrmTradeManager::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (hooks_.gridKeyDown && hooks_.gridKeyDown(*key)) return true;
            if (key->key() == Qt::Key_F2 && columnHasEditButton(grid_->col())) {
                editButtonClick(grid_->row(), grid_->col());
                return true;
            }
        } else if (event->type() == QEvent::FocusIn && grid_->row() > 0) {
            grid_->setFocus();  // FlxOrders.GotFocus
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace zentor
