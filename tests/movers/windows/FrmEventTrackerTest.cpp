// The movers window offscreen: its tabs and first layout, a tab click building the lists, the
// refresh timer, the column sizes on resize, and picking a row (double click, arrow keys, the
// popup menu's captions and commands, the critical box without an active chart).

#include "marketdata/QuoteStore.h"
#include "movers/windows/FrmEventTracker.h"
#include "platform/BasicError.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/FlexGridModel.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QSet>

namespace zentor {
namespace {

class FrmEventTrackerTest : public ::testing::Test {
protected:
    FrmEventTrackerTest() {
        quotes.Recreate(3);
        const char* names[] = {"", "SBIN", "TCS", "INFY"};
        const double changes[] = {0, 2.4, -3.1, 0.7};
        for (std::size_t n = 1; n <= 3; ++n) {
            SymbolRecord& s = quotes.Symbols()[n];
            s.ScripName = QString::fromLatin1(names[n]);
            s.SegmentEnabled = true;
            s.LastPrice = 100 + static_cast<double>(n);
            QuoteRecord& q = quotes.Quotes()[n];
            q.DayLow = 95;
            q.DayHigh = 110 + static_cast<double>(n);
            q.ChangePct = changes[n];
            q.PrevClose = 100;
        }
        window = std::make_unique<FrmEventTracker>(FrmEventTrackerServices{
            quotes, [] { return nullptr; }, [] { return 20240327; }, [this] { return connected; },
            [this](const QString& symbol, const QString& tag) {
                if (!chartActive) throw BasicError(91, QStringLiteral("Object variable or With block variable not set"));
                charted << symbol + u'#' + tag;
            },
            [this](std::int32_t symbol) { opened << symbol; }, [this](std::int32_t symbol) { favourites << symbol; },
            [](const QString& key) {
                QPixmap p(16, 16);
                p.fill(key == QLatin1String("FAVORITE") ? Qt::yellow : Qt::blue);
                return QIcon(p);
            },
            [this](const QString& text, const QString& title) { boxes << title + u':' + text; },
            [] { QCoreApplication::processEvents(); }, [this](bool on) { checks << on; }});
        window->show();
    }
    grid::FlexGridModel& grid1() { return window->FlxEventTrack1().gridModel(); }
    grid::FlexGridModel& grid2() { return window->FlxEventTrack2().gridModel(); }
    void clickTab(int tab) {
        QTabBar& tabs = window->tbsEventTrack();
        QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(tab).center());
    }

    QuoteStore quotes;
    bool connected = true;
    bool chartActive = true;
    QStringList charted;
    QList<std::int32_t> opened;
    QList<std::int32_t> favourites;
    QStringList boxes;
    QList<bool> checks;
    std::unique_ptr<FrmEventTracker> window;
};

TEST_F(FrmEventTrackerTest, OpensWithFourTabsAndTheChangesHeadersWithoutRows) {
    EXPECT_EQ(window->windowTitle(), "Event Tracker");
    QTabBar& tabs = window->tbsEventTrack();
    ASSERT_EQ(tabs.count(), 4);
    EXPECT_EQ(tabs.tabText(0), "Day && Week Top &Change");
    EXPECT_EQ(tabs.tabData(3).toString(), "52wTopGL");
    EXPECT_EQ(tabs.tabToolTip(1), "Top gainer & Top losers - (Rule: The Different between Previous close & Close price)");
    EXPECT_EQ(grid1().rows(), 1);
    EXPECT_EQ(grid2().rows(), 1);
    EXPECT_EQ(grid1().text(0, 2), "Day Low");
    EXPECT_EQ(grid2().text(0, 2), "Week Low");
    EXPECT_EQ(grid1().text(0, 7), "ScripCode");
    EXPECT_EQ(grid1().colWidth(7), 0);
    EXPECT_EQ(window->FlxEventTrack1().row(), 0);
    EXPECT_EQ(window->FlxEventTrack1().col(), 7);
    EXPECT_EQ(window->timTimer().interval(), 1500);
    EXPECT_EQ(window->colours().bgcDayNewLow, "137170");
    for (const char* picture : {"Image_High", "Image_Low", "Image_Equal"})
        EXPECT_NE(window->findChild<QLabel*>(picture), nullptr) << picture;
    EXPECT_FALSE(window->mnuAddFavorites().icon().isNull());
    EXPECT_EQ(window->mnuNewChart().text(), "&New Chart");
}

TEST_F(FrmEventTrackerTest, ATabClickBuildsBothGridsAndTheTimerRefreshesThem) {
    clickTab(1);
    EXPECT_EQ(window->SelectedTabKey(), "TopGL");
    ASSERT_EQ(grid1().rows(), 3);  // SBIN (2) and INFY (1): the gainers
    EXPECT_EQ(grid1().text(1, 0), "SBIN");
    EXPECT_EQ(grid1().text(2, 0), "INFY");
    EXPECT_EQ(grid1().text(0, 4), "Day.Cng(Rs.)");
    ASSERT_EQ(grid2().rows(), 2);
    EXPECT_EQ(grid2().text(1, 0), "TCS");
    EXPECT_FALSE(grid2().picture(1, 4).isNull());
    EXPECT_EQ(grid2().foreColor(1, 5), 0xC0u);

    // The refresh: the price moves up and its cell turns the rise colour.
    quotes.Symbols()[1].LastPrice = 105.5;
    window->timTimer_Timer();
    EXPECT_EQ(grid1().text(1, 1), "105.50");
    EXPECT_EQ(grid1().backColor(1, 1), 4255804u);
    // Disconnected, nothing changes.
    connected = false;
    quotes.Symbols()[1].LastPrice = 90;
    window->timTimer_Timer();
    EXPECT_EQ(grid1().text(1, 1), "105.50");

    // Clicking the selected tab again rebuilds; another tab lays out its own headers.
    grid1().setText(1, 0, "edited");
    clickTab(1);
    EXPECT_EQ(grid1().text(1, 0), "SBIN");
    clickTab(0);
    EXPECT_EQ(grid1().rows(), 4);  // every symbol by its day range
    EXPECT_EQ(grid2().text(0, 3), "Week High");
}

// A pane out of sight keeps no rows current (a full master's list would cost the workstation its
// timer); shown again, its rows are brought up to date at once.
TEST_F(FrmEventTrackerTest, AHiddenPaneRefreshesNothingAndCatchesUpWhenShown) {
    clickTab(0);
    ASSERT_EQ(grid1().rows(), 4);
    const int row = grid1().text(1, 7) == "1" ? 1 : grid1().text(2, 7) == "1" ? 2 : 3;
    ASSERT_EQ(grid1().text(row, 7), "1");
    window->hide();
    quotes.Symbols()[1].LastPrice = 107.25;
    window->timTimer_Timer();
    EXPECT_EQ(grid1().text(row, 1), "101.00");
    window->show();
    EXPECT_EQ(grid1().text(row, 1), "107.25");
    EXPECT_EQ(grid1().backColor(row, 1), 4255804u);  // the rise since the row was last shown
}

// A full master's list: the rows past the first ones a build writes are written as they scroll
// into sight.
TEST(FrmEventTrackerLongList, RowsScrolledIntoSightAreWritten) {
    QuoteStore market;
    const std::int32_t n = MoversBuilder::kFilledAtOnce + 500;
    market.Recreate(n);
    for (std::int32_t i = 1; i <= n; ++i) {
        SymbolRecord& s = market.Symbols()[static_cast<std::size_t>(i)];
        s.ScripName = QStringLiteral("M%1").arg(i);
        s.SegmentEnabled = true;
        s.LastPrice = 50 + i * 0.05;
        market.Quotes()[static_cast<std::size_t>(i)].DayHigh = s.LastPrice + (i % 7);
        market.Quotes()[static_cast<std::size_t>(i)].DayLow = s.LastPrice;
    }
    FrmEventTracker w(FrmEventTrackerServices{market, [] { return nullptr; }, [] { return 20240327; },
                                              [] { return true; }, {}, {}, {}, {}, {},
                                              [] { QCoreApplication::processEvents(); }, {}});
    w.resize(900, 400);
    w.show();
    w.BuildMovers(QStringLiteral("Changes"));
    grid::FlexGridModel& m = w.FlxEventTrack1().gridModel();
    ASSERT_EQ(m.rows(), n + 1);
    const int last = m.rows() - 1;
    EXPECT_TRUE(m.text(last, 7).isEmpty());
    w.FlxEventTrack1().scrollToBottom();
    QCoreApplication::processEvents();
    EXPECT_FALSE(m.text(last, 7).isEmpty());
    EXPECT_FALSE(m.text(last, 1).isEmpty());
    // Every row of the list is one symbol, once.
    QSet<QString> codes;
    w.FlxEventTrack1().scrollToTop();
    for (int r = 1; r <= last; r += 40) {
        w.FlxEventTrack1().scrollTo(m.index(r, 0));
        QCoreApplication::processEvents();
    }
    for (int r = 1; r <= last; ++r) {
        if (!m.text(r, 7).isEmpty()) codes.insert(m.text(r, 7));
    }
    EXPECT_GT(codes.size(), MoversBuilder::kFilledAtOnce);
}

TEST_F(FrmEventTrackerTest, ColumnsFollowTheWindowWidthAboveTheThreshold) {
    EXPECT_EQ(grid1().colWidth(0), 1347);
    EXPECT_EQ(grid1().colWidth(6), 697);
    window->resize(grid::twipsToPixels(18000), grid::twipsToPixels(5000));
    QCoreApplication::processEvents();
    const int unit = grid::pixelsToTwips(window->frameGeometry().width()) / 14;
    EXPECT_NEAR(grid1().colWidth(4), unit, 1);
    EXPECT_NEAR(grid2().colWidth(0), unit + 400, 1);
    EXPECT_EQ(grid1().colWidth(7), 0);
    EXPECT_LT(window->FlxEventTrack1().geometry().right(), window->FlxEventTrack2().geometry().left());
}

TEST_F(FrmEventTrackerTest, PickingARowHandsItToTheChartAndToTheMenu) {
    clickTab(1);
    // After the build the current cell is the header: a double click does nothing.
    window->FlxEventTrack_DblClick(1);
    EXPECT_TRUE(charted.isEmpty());
    window->FlxEventTrack1().setCurrentCell(2, 0);
    window->FlxEventTrack_DblClick(1);
    EXPECT_EQ(charted, (QStringList{"INFY#3"}));
    EXPECT_EQ(window->SelectedRow, 2);

    // Up moves to the row above and switches the chart; Up on row 1 switches nothing.
    QTest::keyClick(&window->FlxEventTrack1(), Qt::Key_Up);
    EXPECT_EQ(charted.last(), "SBIN#1");
    window->FlxEventTrack1().setCurrentCell(1, 0);
    const int before = static_cast<int>(charted.size());
    window->FlxEventTrack_KeyDown(1, 38);
    EXPECT_EQ(charted.size(), before);
    window->FlxEventTrack1().setCurrentCell(1, 0);
    window->FlxEventTrack_KeyDown(1, 13);
    EXPECT_EQ(charted.last(), "SBIN#1");

    // Without an active chart the critical box tells why.
    chartActive = false;
    window->FlxEventTrack_DblClick(1);
    EXPECT_EQ(boxes, (QStringList{"91:Object variable or With block variable not set"}));

    // A mouse press on a data row names it in the popup menu; its items act on it.
    window->FlxEventTrack2().setCurrentCell(1, 0);
    window->FlxEventTrack_MouseDown(2, Qt::LeftButton, 1, 0, QPoint());
    EXPECT_EQ(window->mnuNewChart().text(), "Load TCS Chart");
    EXPECT_FALSE(window->mnuNewChart().icon().isNull());
    window->mnuNewChart().trigger();
    window->mnuAddFavorites().trigger();
    EXPECT_EQ(opened, (QList<std::int32_t>{2}));
    EXPECT_EQ(favourites, (QList<std::int32_t>{2}));
    // The right button opens the popup.
    window->FlxEventTrack_MouseDown(2, Qt::RightButton, 1, 0, window->mapToGlobal(QPoint(10, 10)));
    EXPECT_TRUE(window->mnuGetMenu().isVisible());
    window->mnuGetMenu().hide();

    // A row without a symbol number: "New Chart" opens a chart of symbol 0; no favourite.
    grid2().setText(1, 7, "");
    window->FlxEventTrack_MouseDown(2, Qt::LeftButton, 1, 0, QPoint());
    EXPECT_EQ(window->mnuNewChart().text(), "New Chart");
    window->mnuNewChart().trigger();
    window->mnuAddFavorites().trigger();
    EXPECT_EQ(opened, (QList<std::int32_t>{2, 0}));
    EXPECT_EQ(favourites.size(), 1);

    // The pane's events set and clear the View menu's check mark.
    window->FDPane1_OnShown();
    window->FDPane1_OnHidden();
    EXPECT_EQ(checks, (QList<bool>{true, false}));
    window->grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/movers_window.png"));
}

}  // namespace
}  // namespace zentor
