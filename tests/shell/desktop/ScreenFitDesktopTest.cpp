// The logged-in main window on a display with a window manager, at the screen sizes traders work on
// (the program is built twice, at 1366 x 768 and 1600 x 1000): every column of the trade manager
// shows in full, the chart's labels never run into each other and the chart fills its pane, and the
// docked browser's Go loads its page without moving anything else. What is checked is what the
// trader reads: widths, places and texts on screen.

#include "tests/shell/PaneRoomChecks.h"
#include "tests/shell/desktop/DesktopSteps.h"

#include "chart/forms/FrmChart.h"
#include "chart/forms/MdlChart.h"
#include "chart/view/ChartView.h"
#include "chart/window/SignalAlert.h"
#include "monitors/panes/windows/FrmIndexWatch.h"
#include "shell/RobotTrading.h"
#include "shell/app/Workstation.h"
#include "strategies/windows/FrmCustomStrategy.h"
#include "tests/shell/ChartTabsFixture.h"
#include "trademanager/TradeManagerEntry.h"
#include "trademanager/TradeManagerServices.h"
#include "tradewindow/windows/FrmTradeManager.h"

#ifdef ZENTOR_HAS_BROWSER
#include "monitors/windows/FrmBrowser.h"
#include "platform/WebEngineSandbox.h"
#endif

#include <gtest/gtest.h>
#include <cmath>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QMenuBar>
#include <QToolBar>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTest>
#include <algorithm>

using namespace zentor;

namespace {

void settle() {
    QTest::qWait(300);
    QApplication::processEvents();
}

QString screenName() {
    const QSize size = QGuiApplication::primaryScreen()->geometry().size();
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// The fonts the program itself registers at its start (Tahoma 8 for every caption without a font of
// its own) for as long as it lives; the application's font is put back afterwards.
struct ProgramFonts {
    QFont kept = QApplication::font();
    int registered = RegisterDesktopFonts();
    ~ProgramFonts() { QApplication::setFont(kept); }
};

// ---- The trade manager

// A number as the trade manager writes it ("22276.45", "75 (1)", "-75"): digits, no letters.
bool numberText(const QString& text) {
    return text.contains(QRegularExpression(QStringLiteral("[0-9]"))) &&
           !text.contains(QRegularExpression(QStringLiteral("[A-Za-z]")));
}

// Every shown column of the trade manager's grid lies wholly inside the grid's view or is brought
// into it by the grid's scroll bar, and no header and no number of a shown row is wider than its
// cell leaves room for (the item view ends a text that does not fit in "...").
void expectEveryColumnInViewUncut(FrmTradeManager& window, const char* when) {
    SCOPED_TRACE(std::string(when) + " on " + screenName().toStdString() + ", " +
                 window.SelectedTradeManagerTab().toStdString());
    grid::FlexGrid& grid = window.FlxOrders();
    const grid::FlexGridModel& model = grid.gridModel();
    ASSERT_TRUE(grid.isVisible());
    const int viewWidth = grid.viewport()->width();
    const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    EXPECT_EQ(grid.horizontalScrollBar()->value(), 0);
    int shown = 0;
    for (int col = 0; col < model.cols(); ++col) {
        const QString header = model.text(0, col);
        if (grid.isColumnHidden(col)) {
            // Hidden only where the view's design hides the column.
            const bool designedHidden =
                header == QLatin1String("Code") || header.startsWith(QLatin1String("No.Of")) ||
                header == QLatin1String("Tax") || header.startsWith(QLatin1String("Net "));
            EXPECT_TRUE(designedHidden)
                << "column " << col << " \"" << header.toStdString() << "\" is hidden";
            continue;
        }
        ++shown;
        const int left = grid.columnViewportPosition(col);
        const int width = grid.columnWidth(col);
        EXPECT_GE(left, 0) << "column " << col << " \"" << header.toStdString() << "\"";
        EXPECT_LE(left + width, viewWidth + grid.horizontalScrollBar()->maximum())
            << "column " << col << " \"" << header.toStdString() << "\" ends past the grid's reach";
        for (int row = 0; row < model.rows(); ++row) {
            if (model.rowHidden(row)) continue;
            const QModelIndex index = grid.model()->index(row, col);
            const QString text = index.data(Qt::DisplayRole).toString();
            if (text.isEmpty() || (row > 0 && !numberText(text))) continue;
            // The item view lays the text out in fractions of a pixel and elides what runs past.
            const QFontMetricsF metrics(index.data(Qt::FontRole).value<QFont>());
            EXPECT_GE(width, std::ceil(metrics.horizontalAdvance(text)) + 2 * margin)
                << "\"" << text.toStdString() << "\" cut in column " << col << " (" << width << " px)";
        }
    }
    EXPECT_GT(shown, 10);
}

// Every caption of the trade manager's two tab rows shows whole: its box (the caption's length and
// the font's height, in the middle of its tab) lies inside the tab and the row, on the part of the
// row nothing covers, and on the screen.
void expectEveryTabCaptionInFull(FrmTradeManager& window, const char* when) {
    SCOPED_TRACE(std::string(when) + " on " + screenName().toStdString());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (QTabBar* bar : {&window.tbsTradeManager(), &window.tbsConfiguration()}) {
        ASSERT_TRUE(bar->isVisible()) << bar->objectName().toStdString();
        const bool sideways = bar->shape() == QTabBar::RoundedWest || bar->shape() == QTabBar::RoundedEast;
        const QRegion seen = bar->visibleRegion();
        for (int i = 0; i < bar->count(); ++i) {
            const QRect tab = bar->tabRect(i);
            const QSize text(bar->fontMetrics().horizontalAdvance(bar->tabText(i)),
                             bar->fontMetrics().height());
            QRect caption(QPoint(), sideways ? text.transposed() : text);
            caption.moveCenter(tab.center());
            const std::string name = bar->objectName().toStdString() + " \"" + bar->tabText(i).toStdString() +
                                     "\" (" + std::to_string(caption.height()) + " px high, " +
                                     std::to_string(caption.width()) + " px wide)";
            EXPECT_TRUE(tab.contains(caption)) << name << " is longer than its tab";
            // The tab itself ends inside its row, or the trader sees it cut off.
            const int end = sideways ? tab.bottom() : tab.right();
            const int rowEnd = sideways ? bar->rect().bottom() : bar->rect().right();
            EXPECT_LE(end, rowEnd) << name << ": its tab is cut by " << (end - rowEnd) << " px";
            const QRect shown = caption & bar->rect();
            EXPECT_EQ(shown, caption)
                << name << " is cut by the row's end: " << (caption.height() - shown.height()) << " px down, "
                << (caption.width() - shown.width()) << " px across";
            const QRegion covered = QRegion(caption) - seen;
            EXPECT_TRUE(covered.isEmpty()) << name << " is covered over " << covered.boundingRect().height()
                                           << " px down, " << covered.boundingRect().width() << " px across";
            EXPECT_TRUE(screen.contains(QRect(bar->mapToGlobal(caption.topLeft()), caption.size())))
                << name << " runs off the screen";
        }
    }
}

// The login of the first start, the window manager maximising the main window before it or after.
void logInMaximised(MDIMain& main, bool maximisedFirst) {
    if (maximisedFirst) test::maximise(main, settle);
    main.show();
    settle();
    main.GetLoginMenu();
    settle();
    if (!maximisedFirst) test::maximise(main, settle);
}

// At the first start, as the login lays the panes out and the window manager maximises the window
// (before the login or after it), the trade manager brought forward by its tab, and after the trader
// goes through its tabs, the trade manager shows every tab and column, its BUY, SELL and Start/Stop
// buttons included, with captions, headers and numbers in full.
TEST(ScreenFit, TheTradeManagerShowsEveryColumnAndTabInFull) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    for (const bool maximisedFirst : {true, false}) {
        SCOPED_TRACE(maximisedFirst ? "maximised before the login" : "maximised after the login");
        test::ProgramFixture f;
        MDIMain main{*f.program};
        logInMaximised(main, maximisedFirst);
        auto* window = main.findChild<FrmTradeManager*>();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->isVisible());
        // The pane shares its place with others: the trader brings it forward by its tab.
        if (const auto [bar, index] = test::ChartTabsFixture::tabOf(main, window); bar) {
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
            settle();
        }
        ASSERT_TRUE(test::ChartTabsFixture::inFront(window));
        expectEveryColumnInViewUncut(*window, "at the first start");
        expectEveryTabCaptionInFull(*window, "at the first start");
        test::holdTwoEntries(main);
        window->timTimer_RoboTrade_Timer();
        settle();
        ASSERT_FALSE(window->FlxOrders().isColumnHidden(17));
        EXPECT_EQ(window->gridModel().text(2, 11), QStringLiteral("24150.55"));
        expectEveryColumnInViewUncut(*window, "with two entries");

        for (const char* tab : {"OrderBook", "NetPositions", "PLReports", "StockManager"}) {
            window->selectMainTab(QLatin1String(tab));
            window->timTimer_RoboTrade_Timer();
            settle();
            expectEveryColumnInViewUncut(*window, "after switching tabs");
            expectEveryTabCaptionInFull(*window, "after switching tabs");
        }
    }
}

// The caption of every BUY and SELL cell, and the Start/Stop picture, whole in its column; where a
// name or a code is cut short, no button column holds room beyond what its caption needs.
void expectButtonsWholeAndNamesFirst(FrmTradeManager& window, const char* when) {
    SCOPED_TRACE(std::string(when) + " on " + screenName().toStdString());
    grid::FlexGrid& grid = window.FlxOrders();
    const grid::FlexGridModel& model = grid.gridModel();
    const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    const auto need = [&](int row, int col) {
        const QModelIndex index = grid.model()->index(row, col);
        const QFontMetricsF metrics(index.data(Qt::FontRole).value<QFont>());
        return static_cast<int>(std::ceil(metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()))) +
               2 * margin;
    };
    int spare = 0;  // what the button columns hold beyond their captions
    int buttons = 0;
    for (int col = 0; col < model.cols(); ++col) {
        if (grid.isColumnHidden(col)) continue;
        for (int row = 1; row < model.rows(); ++row) {
            const QString text = grid.model()->index(row, col).data(Qt::DisplayRole).toString();
            if (text != QLatin1String("BUY") && text != QLatin1String("SELL")) continue;
            ++buttons;
            EXPECT_GE(grid.columnWidth(col), need(row, col))
                << "\"" << text.toStdString() << "\" cut in column " << col << " (" << grid.columnWidth(col) << " px)";
            spare = std::max(spare, grid.columnWidth(col) - need(row, col));
        }
    }
    EXPECT_GE(buttons, 4) << "a BUY and a SELL cell in each row";
    for (int col = 0; col < model.cols(); ++col) {
        const QString header = model.text(0, col);
        if (header != QLatin1String("Code") && header != QLatin1String("Scrip Name")) continue;
        for (int row = 1; row < model.rows(); ++row) {
            const int width = grid.isColumnHidden(col) ? 0 : grid.columnWidth(col);
            if (width >= need(row, col)) continue;
            EXPECT_LE(spare, 4) << "\"" << model.text(row, col).toStdString() << "\" cut short to " << width
                                << " px while a BUY or SELL column keeps " << spare << " px to spare";
        }
    }
}

// Between the charts' band and the panes at the bottom nothing stands empty: the bottom band starts
// where the charts' ends.
void expectNoEmptyBandAboveTheTradeManager(MDIMain& main, FrmTradeManager& window, const char* when) {
    SCOPED_TRACE(std::string(when) + " on " + screenName().toStdString());
    int chartsBottom = -1;
    for (QDockWidget* dock : main.findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!dock->isVisible() || dock->isFloating() || main.dockWidgetArea(dock) != Qt::TopDockWidgetArea) continue;
        chartsBottom = std::max(chartsBottom, dock->geometry().bottom());
    }
    const QDockWidget* bottom = test::ChartTabsFixture::dockOf(&window);
    ASSERT_NE(bottom, nullptr);
    // The tabs of the panes stacked at the top stand under them.
    for (QTabBar* tabs : main.findChildren<QTabBar*>(QString(), Qt::FindDirectChildrenOnly))
        if (tabs->isVisible() && tabs->geometry().bottom() < bottom->geometry().top())
            chartsBottom = std::max(chartsBottom, tabs->geometry().bottom());
    const int separator = main.style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, &main);
    // The empty client area between them is no higher than nothing: the separators on each side
    // of it, the handles the trader drags, are all that stands there.
    EXPECT_LE(bottom->geometry().top() - chartsBottom - 1, 2 * separator + 2)
        << "an empty band from " << chartsBottom << " to " << bottom->geometry().top();
}

// After a workspace load and after a restart, with two entries in the grid and in the program's own
// fonts, the trade manager still shows its tabs' captions, its BUY and SELL captions and every number whole, and no empty
// band takes the height the charts and the trade manager need.
TEST(ScreenFit, TheTradeManagerStaysWholeAfterAWorkspaceLoadAndARestart) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const ProgramFonts fonts;
    ASSERT_EQ(fonts.registered, 2) << "fonts-wine is not installed (scripts/setup installs it)";
    test::ProgramFixture f;
    QStringList boxes;
    auto main = std::make_unique<MDIMain>(*f.program);
    const auto start = [&] {
        test::answerMessageBoxes(*main, boxes);
        test::maximise(*main, settle);
        main->GetLoginMenu();
        settle();
        if (main->robotTrading().services().state.TradeManagerEntries.size() < 2) test::holdTwoEntries(*main);
    };
    const auto check = [&](const char* when) {
        auto* window = main->findChild<FrmTradeManager*>();
        ASSERT_NE(window, nullptr);
        if (const auto [bar, index] = test::ChartTabsFixture::tabOf(*main, window); bar) {
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
            settle();
        }
        window->selectMainTab(QStringLiteral("StockManager"));
        window->timTimer_RoboTrade_Timer();
        settle();
        expectEveryTabCaptionInFull(*window, when);
        expectEveryColumnInViewUncut(*window, when);
        expectButtonsWholeAndNamesFirst(*window, when);
        expectNoEmptyBandAboveTheTradeManager(*main, *window, when);
    };
    start();
    check("after the login");
    ASSERT_TRUE(test::saveWorkspace(*main, QStringLiteral("ws1")));
    ASSERT_TRUE(test::loadWorkspace(*main, QStringLiteral("ws1")));
    settle();
    check("after a workspace load");
    main.reset();
    main = std::make_unique<MDIMain>(*f.program);
    start();
    check("after a restart");
}

// ---- The alert toast

// A chart's signal alert shows its toast while the trader may act on it: the toast lies on the
// screen and covers none of the trade manager's grid (its BUY, SELL and Start/Stop buttons), no
// button, tab or toolbar of the main window, for as long as it shows.
TEST(ScreenFit, TheAlertToastCoversNoControlTheTraderMayNeed) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    test::ProgramFixture f;
    MDIMain main{*f.program};
    test::maximise(main, settle);
    main.GetLoginMenu();
    settle();
    test::holdTwoEntries(main);
    auto* trades = main.findChild<FrmTradeManager*>();
    ASSERT_NE(trades, nullptr);
    if (const auto [bar, index] = test::ChartTabsFixture::tabOf(main, trades); bar) {
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
        settle();
    }
    trades->timTimer_RoboTrade_Timer();
    settle();

    SignalPopup signal;
    signal.BackColor = 0x008000;
    signal.TextColor = 0xFFFFFF;
    signal.MessageTitle = QStringLiteral("NIFTY26DECFUT");
    signal.Message = QStringLiteral("BUY signal at 24150.55");
    main.chartLive().popup(signal);
    settle();
    QWidget* toast = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("zentor::FrmPopupMessage") && w->isVisible()) toast = w;
    ASSERT_NE(toast, nullptr) << "the toast shows";
    const QRect shown = toast->frameGeometry();
    SCOPED_TRACE("the toast at " + std::to_string(shown.x()) + "," + std::to_string(shown.y()) + " on " +
                 screenName().toStdString());
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(shown));
    const auto global = [](const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
    EXPECT_FALSE(global(&trades->FlxOrders()).intersects(shown)) << "over the trade manager's grid";
    for (QWidget* w : main.findChildren<QWidget*>()) {
        if (!w->isVisible() || w->visibleRegion().isEmpty()) continue;
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QTabBar*>(w) ||
                             qobject_cast<QToolBar*>(w) || qobject_cast<QAbstractItemView*>(w);
        if (!control) continue;
        EXPECT_FALSE(global(w).intersects(shown))
            << "over " << w->metaObject()->className() << " " << w->objectName().toStdString();
    }
}

// ---- The index ticker

// The index ticker stands at the top, above every window, and leaves the main window's title bar
// (its caption and its close button) and its menu bar free, whether the window manager maximises
// the window before the login or after it.
TEST(ScreenFit, TheIndexTickerLeavesTheTitleBarAndTheMenusFree) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    for (const bool maximisedFirst : {true, false}) {
        SCOPED_TRACE(std::string(maximisedFirst ? "maximised before the login" : "maximised after the login") +
                     " on " + screenName().toStdString());
        test::ProgramFixture f;
        MDIMain main{*f.program};
        logInMaximised(main, maximisedFirst);
        FrmIndexWatch* strip = main.IndexWatchWindow();
        ASSERT_NE(strip, nullptr);
        ASSERT_TRUE(strip->isVisible());
        const QRect ticker = strip->frameGeometry();
        const QRect frame = main.frameGeometry();
        const QRect titleBar(frame.topLeft(), QPoint(frame.right(), main.geometry().top() - 1));
        ASSERT_GT(titleBar.height(), 0) << "the window manager frames the window";
        EXPECT_FALSE(ticker.intersects(titleBar))
            << "the ticker (" << ticker.top() << " to " << ticker.bottom() << ") over the title bar ("
            << titleBar.top() << " to " << titleBar.bottom() << ")";
        QMenuBar* menus = main.menuBar();
        const QRect menuBar(menus->mapToGlobal(QPoint(0, 0)), menus->size());
        EXPECT_FALSE(ticker.intersects(menuBar)) << "the ticker over the menu bar";
        EXPECT_TRUE(QGuiApplication::primaryScreen()->geometry().contains(ticker));
        EXPECT_GE(strip->width(), strip->ContentWidth()) << "every cell shows";
    }
}

// ---- The chart

// The NIFTY and BANKNIFTY charts of the chart-tabs fixture in a maximised window, NIFTY's last
// bar closing at its high and its trade-manager entry holding a target and a stop loss a few paise
// from the last price: marks that fall on one another.
struct LabelledCharts : test::ChartTabsFixture {
    LabelledCharts() {
        test::maximise(*main, settle);
        settle();
    }
    ChartView* viewOf(std::int32_t scrip) { return formOf(scrip)->StockChart(); }
    // The trader's click on the chart's tab.
    void bringToFront(std::int32_t scrip) {
        const auto [bar, index] = tabOf(formOf(scrip));
        ASSERT_NE(bar, nullptr) << "the charts are stacked as tabs";
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
        settle();
    }
    // The view repainted now, as the trader sees it.
    ChartView* painted(std::int32_t scrip) {
        ChartView* view = viewOf(scrip);
        view->repaint();
        return view;
    }
};

// The value-scale texts of a view (right of its plot) and the other texts of its plot.
std::vector<ChartView::PaintedText> scaleTexts(const ChartView& view) {
    std::vector<ChartView::PaintedText> out;
    for (const auto& t : view.paintedTexts())
        if (t.rect.left() >= view.width() - ZentorChartX::kValueScaleWidth) out.push_back(t);
    return out;
}

void expectNoTwoOverlap(const std::vector<ChartView::PaintedText>& texts, const char* where) {
    for (std::size_t i = 0; i < texts.size(); ++i)
        for (std::size_t j = i + 1; j < texts.size(); ++j)
            EXPECT_FALSE(texts[i].rect.intersects(texts[j].rect))
                << where << ": \"" << texts[i].text.toStdString() << "\" and \""
                << texts[j].text.toStdString() << "\" (rows " << texts[i].rect.top() << "-"
                << texts[i].rect.bottom() << ", " << texts[j].rect.top() << "-" << texts[j].rect.bottom()
                << ") run into each other on " << screenName().toStdString();
}

TEST(ScreenFit, ValueScaleLabelsNeverRunIntoEachOther) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    LabelledCharts f;
    ASSERT_TRUE(f.loaded(1));
    FrmChart* nifty = f.formOf(1);
    ZentorChartX& chart = nifty->chartWindow().StockChart;
    const int last = chart.RecordCount();
    const QString close = nifty->chartWindow().PriceSeriesName(".close");
    const QString high = nifty->chartWindow().PriceSeriesName(".high");
    const double top = chart.GetVisibleMaxValue(high);
    chart.SetValueAtRecord(close, last, top);  // the last price at the visible high: one level, two marks
    // The chart's trade-manager entry, with a target and a stop loss a few paise off the high.
    auto& table = f.main->robotTrading().services().state;
    TradeManagerEntry entry;
    entry.InUse = true;
    entry.ScripID = 1;
    entry.TargetPrice = top + 0.05;
    entry.StopLossPrice = top - 0.05;
    if (table.TradeManagerEntries.empty()) table.TradeManagerEntries.resize(1);
    table.TradeManagerEntries.push_back(entry);
    nifty->chartWindow().scrip.TradeManagerID =
        static_cast<std::int32_t>(table.TradeManagerEntries.size()) - 1;
    f.bringToFront(1);
    const auto texts = scaleTexts(*f.painted(1));
    expectNoTwoOverlap(texts, "the price scale");
    const QString level = QString::number(top, 'f', ChartView::ScaleDecimals(chart, 0));
    int boxed = 0;
    for (const auto& t : texts) boxed += t.fill.isValid() && t.text == level;
    EXPECT_EQ(boxed, 1) << "the last price's level, boxed once";
}

// A stock's chart with its volume panel: the last volume's box leaves the volume axis' values
// readable.
TEST(ScreenFit, TheLastVolumeBoxLeavesTheVolumeAxisReadable) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    LabelledCharts f;
    ASSERT_TRUE(f.loaded(2));
    FrmChart* bank = f.formOf(2);
    ZentorChartX& chart = bank->chartWindow().StockChart;
    const QString volume = bank->chartWindow().PriceSeriesName(".volume");
    if (!chart.HasSeries(volume) || chart.GetPanelBySeriesName(volume) <= 0) {
        // The fixture's scrips are indices; the volume panel is made here as a stock's chart has it.
        const int panel = chart.AddChartPanel();
        chart.AddSeries(volume, ChartSeriesType::Volume, panel);
        const QString close = bank->chartWindow().PriceSeriesName(".close");
        for (int r = 1; r <= chart.RecordCount(); ++r) chart.AppendValue(volume, chart.GetJDate(close, r), 0);
    }
    const int panel = chart.GetPanelBySeriesName(volume);
    ASSERT_GT(panel, 0);
    for (int r = 1; r <= chart.RecordCount(); ++r) chart.SetValueAtRecord(volume, r, 1000 + 37 * (r % 11));
    chart.SetValueAtRecord(volume, chart.RecordCount(), 1400);  // the last bar's volume at the panel's top
    chart.Update();
    f.bringToFront(2);
    const ChartView* view = f.painted(2);
    std::vector<ChartView::PaintedText> volumeTexts;
    const int panelTop = chart.PanelTop(panel);
    for (const auto& t : scaleTexts(*view))
        if (t.rect.top() >= panelTop) volumeTexts.push_back(t);
    ASSERT_GE(volumeTexts.size(), 2u);
    expectNoTwoOverlap(volumeTexts, "the volume scale");
}

// The price grid's zero label ("+0") stands at its line, right of the last bar, in the chart's first
// load and again when the program starts anew and the chart is opened again.
TEST(ScreenFit, ThePriceGridsZeroLabelStandsAtItsLine) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    LabelledCharts f;
    for (const char* when : {"at the first load", "after a restart"}) {
        SCOPED_TRACE(std::string(when) + " on " + screenName().toStdString());
        if (std::string(when) == "after a restart") {
            f.main.reset();
            f.main = std::make_unique<MDIMain>(*f.program);
            f.main->show();
            test::maximise(*f.main, settle);
            f.main->chartLive().backfill.of(f.program->quotes(), 1).BackfillDone = true;
            f.main->windows().OpenChart(1, 1, 0);
            for (int i = 0; i < 10 && !f.loaded(1); ++i) f.cycle();
            settle();
        }
        ASSERT_TRUE(f.loaded(1));
        FrmChart* nifty = f.formOf(1);
        if (f.tabOf(nifty).first) f.bringToFront(1);
        ChartView* view = f.painted(1);
        const ZentorChartX& chart = nifty->chartWindow().StockChart;
        const ChartObject* line = chart.object(ChartObjectKind::Line, QStringLiteral("PRCGRID+0"));
        ASSERT_NE(line, nullptr) << "the price grid is drawn";
        const int lineY = chart.GetYPixel(0, line->value1);
        const int lastX = chart.GetXPixel(chart.RecordCount());
        int zeros = 0;
        for (const auto& t : view->paintedTexts()) {
            if (t.text != QLatin1String("+0")) continue;
            ++zeros;
            EXPECT_LE(std::abs(t.rect.top() - lineY), 2)
                << "the label's top " << t.rect.top() << ", its line " << lineY;
            EXPECT_GT(t.rect.left(), lastX) << "right of the last bar";
            EXPECT_LT(t.rect.left(), view->width() - ZentorChartX::kValueScaleWidth) << "inside the plot";
        }
        EXPECT_EQ(zeros, 1);
    }
}

// Switching the chart tabs: each chart, brought to the front, fills its pane down to the tab row.
TEST(ScreenFit, AChartBroughtToTheFrontFillsItsPane) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    LabelledCharts f;
    // In the maximised window the trader closes the second chart and opens it again: it docks
    // against the first as a tab, and the first gives it room.
    MdlChart::CloseChartWindow(f.main->chartDesk(), f.formOf(2)->hWnd());
    settle();
    ASSERT_EQ(f.formOf(2), nullptr);
    f.main->chartLive().backfill.of(f.program->quotes(), 2).BackfillDone = true;
    f.main->windows().OpenChart(2, 15, 0);
    for (int i = 0; i < 10 && !f.loaded(2); ++i) f.cycle();
    settle();
    ASSERT_TRUE(f.loaded(2));
    for (const std::int32_t scrip : {2, 1, 2, 1}) {
        FrmChart* form = f.formOf(scrip);
        const auto [bar, index] = f.tabOf(form);
        ASSERT_NE(bar, nullptr);
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return test::ChartTabsFixture::inFront(form); }));
        settle();
        const QRect chart = form->StockChart()->geometry();
        EXPECT_LE(form->height() - chart.bottom() - 1, 6)
            << form->chartWindow().Caption.toStdString() << ": a blank strip under the chart ("
            << form->height() << " px high, the chart ends at " << chart.bottom() << ") on "
            << screenName().toStdString();
    }
}

// ---- Titles

// The box that says a strategy's parameters were applied ("Custom Strategy...") shows its title
// whole, in the program's own fonts: its title bar holds the caption in the title bar's bold face,
// the window's icon and the window manager's buttons, each about as wide as the bar is high.
TEST(ScreenFit, TheCustomStrategyBoxShowsItsTitleWhole) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const ProgramFonts fonts;
    ASSERT_EQ(fonts.registered, 2) << "fonts-wine is not installed (scripts/setup installs it)";
    {
        LabelledCharts f;
        ASSERT_TRUE(f.loaded(1));
        FrmChart* nifty = f.formOf(1);
        f.bringToFront(1);
        // This test answers the box itself, once the window manager has framed it.
        for (QTimer* timer : f.main->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly))
            if (timer->interval() == 5) timer->stop();
        QString title;
        int width = 0;
        int need = 0;
        QTimer hand;
        // The hand's turns since the box showed: a box whose frame the program never learns of (the
        // window manager slow under load) is answered too, measured against a bar as high as the
        // title's face needs, rather than left open for ever.
        int waited = 0;
        QObject::connect(&hand, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                if (!box->isVisible()) return;
                const bool framed = box->frameGeometry().height() > box->geometry().height();
                if (!framed && ++waited < 250) return;
                title = box->windowTitle();
                width = box->frameGeometry().width();
                QFont face = QFontDatabase::systemFont(QFontDatabase::TitleFont);
                face.setBold(true);
                const int bar = framed ? box->geometry().top() - box->frameGeometry().top()
                                       : std::max(box->style()->pixelMetric(QStyle::PM_TitleBarHeight),
                                                  QFontMetrics(face).height() + 10);
                need = QFontMetrics(face).horizontalAdvance(title) + 4 * bar;
                box->accept();
                return;
            }
            auto* page = qobject_cast<FrmCustomStrategy*>(QApplication::activeModalWidget());
            if (!page || !page->isVisible() || page->property("filled").toBool()) return;
            page->setProperty("filled", true);
            auto* kind = page->findChild<QComboBox*>(QStringLiteral("ComOpenTypeAct"));
            kind->setCurrentIndex(4);
            Q_EMIT kind->activated(4);
            for (const auto& [name, text] : {std::pair{"txtOpenPrice", "101.5"}, std::pair{"txtEntryPrice", "0.5"},
                                             std::pair{"txtTgtPrice", "5"}, std::pair{"txtSLPrice", "5"}}) {
                auto* edit = page->findChild<QLineEdit*>(QLatin1String(name));
                edit->selectAll();
                edit->insert(QLatin1String(text));
                Q_EMIT edit->textEdited(edit->text());
            }
            QMetaObject::invokeMethod(page->findChild<QPushButton*>(QStringLiteral("CmdApplyOpenFire")), "click",
                                      Qt::QueuedConnection);
        });
        hand.start(20);
        nifty->menu().action(QStringLiteral("mnuOpeFireStrategy"))->trigger();
        hand.stop();
        EXPECT_EQ(title, QStringLiteral("Custom Strategy...")) << "the box showed";
        EXPECT_GE(width, need) << "the box is " << width << " px wide on " << screenName().toStdString();
    }
}

// ---- The docked browser

#ifdef ZENTOR_HAS_BROWSER
// The pane that is in front among the panes sharing its place: it lies on the window.
bool paneInFront(MDIMain& main, const char* name) {
    auto* dock = main.findChild<QDockWidget*>(QLatin1String(name));
    return dock && dock->isVisible() && !dock->visibleRegion().isEmpty();
}

// The trader's Go to "about:blank" in the docked browser, and the wait for the page to load (at
// most 20 s).
void goToBlankPage(FrmBrowser& browser) {
    browser.addressList().setEditText(QStringLiteral("about:blank"));
    browser.findChild<QPushButton*>(QStringLiteral("Cmdgo"))->click();
    QElapsedTimer waited;
    waited.start();
    while (browser.addressList().findText(QStringLiteral("about:blank")) < 0 && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// Go in the docked browser loads the page in its pane, and nothing else moves: the main window is
// the same window, the Browser stays in front, Market Watch stays behind it, and the trade manager's
// side tabs keep their captions in full.
TEST(ScreenFit, TheBrowsersGoLoadsThePageAndNothingElseMoves) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    WebEngineSandbox::PrepareForRootRun();  // as the program does at its start
    ASSERT_EQ(WebEngineSandbox::StartRefusal(), QString());
    test::ProgramFixture f;
    MDIMain main{*f.program};
    test::maximise(main, settle);
    main.GetLoginMenu();
    settle();
    main.menu().action(QStringLiteral("mnuBrowser"))->trigger();
    settle();
    auto* browser = main.findChild<FrmBrowser*>();
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(paneInFront(main, "FrmBrowser"));
    const bool watchInFront = paneInFront(main, "FrmMarketWatch");
    auto* trades = main.findChild<FrmTradeManager*>();
    ASSERT_NE(trades, nullptr);
    const WId id = main.winId();
    QTabBar& side = trades->tbsConfiguration();
    std::vector<QRect> sideTabs;
    for (int i = 0; i < side.count(); ++i) sideTabs.push_back(side.tabRect(i));
    const QRect sideStrip = side.geometry();
    const QSize tradesSize = trades->size();

    goToBlankPage(*browser);
    settle();
    ASSERT_TRUE(browser->hasBrowser());
    EXPECT_GE(browser->addressList().findText(QStringLiteral("about:blank")), 0) << "the page loaded";

    EXPECT_EQ(main.winId(), id) << "the main window was made again";
    EXPECT_TRUE(paneInFront(main, "FrmBrowser"));
    EXPECT_TRUE(main.menu().action(QStringLiteral("mnuBrowser"))->isChecked());
    EXPECT_EQ(paneInFront(main, "FrmMarketWatch"), watchInFront);
    // The trade manager keeps its size, and its side tabs their places and captions.
    EXPECT_TRUE(trades->isVisible());
    EXPECT_EQ(trades->size(), tradesSize);
    EXPECT_EQ(side.geometry(), sideStrip);
    for (int i = 0; i < side.count(); ++i) {
        EXPECT_EQ(side.tabRect(i), sideTabs[static_cast<std::size_t>(i)]) << side.tabText(i).toStdString();
        EXPECT_GE(side.tabRect(i).height(), side.fontMetrics().horizontalAdvance(side.tabText(i)))
            << "the side tab \"" << side.tabText(i).toStdString() << "\" is cut";
    }
}

// The trader's page stays in the Browser through a workspace load: a layout saved with the browser
// open loads with it open, the same page in it and its View item ticked; a layout saved with it
// closed closes it, and the next load of the first opens it again on the page.
TEST(ScreenFit, AWorkspaceLoadKeepsTheBrowserAsTheLayoutHoldsIt) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    WebEngineSandbox::PrepareForRootRun();
    ASSERT_EQ(WebEngineSandbox::StartRefusal(), QString());
    test::ProgramFixture f;
    MDIMain main{*f.program};
    QStringList boxes;
    test::answerMessageBoxes(main, boxes);
    test::maximise(main, settle);
    main.GetLoginMenu();
    settle();
    // The login leaves the browser's tab behind the chart's; the trader closes it.
    auto* dock = main.findChild<QDockWidget*>(QStringLiteral("FrmBrowser"));
    ASSERT_NE(dock, nullptr);
    ASSERT_TRUE(dock->isVisible());
    dock->close();
    settle();
    ASSERT_FALSE(main.menu().action(QStringLiteral("mnuBrowser"))->isChecked());
    ASSERT_TRUE(test::saveWorkspace(main, QStringLiteral("without")));
    main.menu().action(QStringLiteral("mnuBrowser"))->trigger();
    settle();
    ASSERT_TRUE(paneInFront(main, "FrmBrowser"));
    auto* browser = main.findChild<FrmBrowser*>();
    ASSERT_NE(browser, nullptr);
    goToBlankPage(*browser);
    ASSERT_TRUE(browser->hasBrowser());
    ASSERT_TRUE(test::saveWorkspace(main, QStringLiteral("with")));

    const struct {
        const char* layout;
        bool open;
    } loads[] = {{"with", true}, {"without", false}, {"with", true}};
    for (const auto& load : loads) {
        SCOPED_TRACE(std::string("after loading \"") + load.layout + "\" on " + screenName().toStdString());
        ASSERT_TRUE(test::loadWorkspace(main, QLatin1String(load.layout)));
        settle();
        EXPECT_EQ(dock->isVisible(), load.open);
        EXPECT_EQ(main.menu().action(QStringLiteral("mnuBrowser"))->isChecked(), load.open);
        EXPECT_EQ(main.findChild<FrmBrowser*>(), browser) << "the browser was made again";
        EXPECT_TRUE(browser->hasBrowser());
        EXPECT_GE(browser->addressList().findText(QStringLiteral("about:blank")), 0) << "the page is kept";
    }
    EXPECT_EQ(boxes.count(QStringLiteral("Save Worksapce...|Worksapce save successfully.")), 2);
}
#endif

}  // namespace
