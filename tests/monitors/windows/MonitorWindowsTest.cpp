// The monitors' windows offscreen: the action watch's rows, filter, bound and row choice; the
// scrip navigator on a master fixture; the market depth card; the scanner's groups and Start;
// the browser's address list. Screenshots of the action watch and the depth card are saved beside
// the test program.

#include "base/MasterSchema.h"
#include "chart/control/ZentorChartX.h"
#include "marketdata/PriceHistoryStore.h"
#include "marketdata/QuoteStore.h"
#include "monitors/windows/FrmActionWatch.h"
#include "monitors/windows/FrmMarketDepth.h"
#include "monitors/windows/FrmMarketScan.h"
#include "monitors/windows/FrmStockPanel.h"
#include "platform/db/Database.h"
#include "platform/grid/FlexGrid.h"
#include "tests/support/TempRoot.h"

#ifdef ZENTOR_HAS_BROWSER
#include "monitors/windows/FrmBrowser.h"
#endif

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

namespace zentor {
namespace {

// Saves beside the test program rather than in the working directory, so the pictures land in the
// same place however the tests are started. applicationDirPath needs a live application object, so
// call this only from a running test. The name is given without its extension, and a later run
// writes over the same path.
QString shotPath(const char* name) {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/") + QString::fromLatin1(name) +
           QStringLiteral(".png");
}

// Stands in for the main window: the callbacks handed to the window write what they receive into
// the members below, and the tests read those afterwards. Symbol numbers index the store directly,
// so Recreate(3) must leave an entry at index 3. Symbols 2 and 3 get names, and only 2 gets a
// price and a change, which feed the cells checked in the first test.
struct ActionWatchTest : ::testing::Test {
    ActionWatchTest() {
        quotes.Recreate(3);
        quotes.Symbols()[2].TradingSymbol = QStringLiteral("NIFTY25MARFUT");
        quotes.Symbols()[2].LastPrice = 22450.5;
        quotes.Quotes()[2].ChangePct = 0.52;
        quotes.Symbols()[3].TradingSymbol = QStringLiteral("SBIN-EQ");
    }
    // Builds a fresh set on each call, so a test can blank one callback without touching another
    // window's set. The callbacks hold this fixture's pointer; a window made inside a test body is
    // destroyed before the fixture, which keeps that pointer valid. The fixed clock is what makes
    // the time column predictable.
    FrmActionWatchServices services() {
        return FrmActionWatchServices{
            quotes,
            [] { return QTime(10, 5, 0); },
            [this](const QString& name, const QString& code) {
                // Refuses before recording anything, so a failed choice leaves the chosen list as
                // it was and the window has to report the error itself.
                if (!chartActive) return false;
                chosen << name + u'#' + code;
                return true;
            },
            [this](const QString& text, const QString& title) { errors << title + u':' + text; },
            [this](const QString& title, const grid::FlexGridModel& grid) {
                saved << title;
                savedRows = grid.rows();
            },
            [this](bool on) { checks.push_back(on); }};
    }
    test::TempRoot root;
    QuoteStore quotes;
    bool chartActive = true;
    QStringList chosen, errors, saved;
    int savedRows = 0;
    std::vector<bool> checks;
};

TEST_F(ActionWatchTest, RowsNewestFirstFiledByTabAndChosenToTheActiveChart) {
    FrmActionWatch w(services());
    w.resize(800, 300);
    w.show();
    const grid::FlexGridModel& m = w.grid().gridModel();
    w.LogEvent(2, QStringLiteral("BUY @ 22450.5"));
    // The tab changes between the first and second event to cover both ways a row gets hidden or
    // shown: by switching tabs with rows already present, and by the filter applied to a row as it
    // arrives.
    w.tabs().setCurrentIndex(2);  // "&Sell"
    w.LogEvent(3, QStringLiteral("Buy Signal Generate @ 99.1"));
    w.LogEvent(2, QStringLiteral("STOPLOSS HIT @ 22400"));
    // Row 0 is the header, so three events make four rows. Each new event goes in at row 1 and
    // pushes the older ones down, which is why the first event is read at row 3.
    ASSERT_EQ(m.rows(), 4);
    EXPECT_EQ(m.text(1, 4), QStringLiteral("STOPLOSS HIT @ 22400"));
    EXPECT_EQ(m.text(3, 4), QStringLiteral("BUY @ 22450.5"));  // the oldest at the bottom
    EXPECT_EQ(m.text(3, 0), QStringLiteral("10:05:00"));
    EXPECT_EQ(m.text(3, 2), QStringLiteral("22450.50"));
    EXPECT_EQ(m.text(3, 3), QStringLiteral("0.52%"));
    EXPECT_FALSE(m.rowHidden(1));  // a sell under "&Sell"
    EXPECT_TRUE(m.rowHidden(2));   // a new buy row is added hidden
    EXPECT_EQ(m.foreColor(1, 0), 0x21CFDu);
    EXPECT_EQ(m.foreColor(2, 4), 0x8000u);
    w.tabs().setCurrentIndex(1);  // "&Buy"
    EXPECT_FALSE(m.rowHidden(2));
    EXPECT_FALSE(m.rowHidden(3));
    EXPECT_TRUE(m.rowHidden(1));
    w.tabs().setCurrentIndex(0);
    for (int r = 1; r < m.rows(); ++r) EXPECT_FALSE(m.rowHidden(r));
    w.grab().save(shotPath("action_watch"));

    // A double click switches the active chart; without an active chart the error box shows.
    Q_EMIT w.grid().cellDoubleClicked(3, 1);
    // Row 3 is the oldest event, logged for symbol 2, so the callback gets that symbol's name and
    // its number as text, joined here with '#'.
    EXPECT_EQ(chosen, QStringList{"NIFTY25MARFUT#2"});
    chartActive = false;
    Q_EMIT w.grid().cellDoubleClicked(2, 1);
    // Row 2 belongs to symbol 3, but the callback now returns false. The recorder writes the title
    // before the text, so the check on the start of the entry is a check on the box's title.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.front().startsWith(QStringLiteral("91:")));

    // Up on the first data row, Down on the last change nothing.
    chartActive = true;
    chosen.clear();
    w.grid().setCurrentCell(1, 0);
    QTest::keyClick(&w.grid(), Qt::Key_Up);
    EXPECT_TRUE(chosen.isEmpty());
    w.grid().setCurrentCell(3, 0);
    QTest::keyClick(&w.grid(), Qt::Key_Down);
    EXPECT_TRUE(chosen.isEmpty());
    w.grid().setCurrentCell(2, 0);
    QTest::keyClick(&w.grid(), Qt::Key_Down);
    // Down moves from row 2 to row 3 and chooses that row's symbol. The exact comparison also
    // shows that setCurrentCell by itself chooses nothing: otherwise SBIN-EQ#3 from row 2 would
    // stand in the list first.
    EXPECT_EQ(chosen, QStringList{"NIFTY25MARFUT#2"});
}

TEST_F(ActionWatchTest, BoundedOnScreenAndTheReportHoldsEveryRowHiddenRowsToo) {
    FrmActionWatch w(services());
    // Two events more than the screen may hold. With a bound of N the log's screen list stays at N
    // and the grid at N + 1 with its header, while the report below gets N + 3 rows: all N + 2
    // events and a header. The report is therefore not a copy of the visible grid.
    for (int i = 0; i < SignalLog::kScreenRows + 2; ++i) w.LogEvent(2, QStringLiteral("SELL %1").arg(i));
    w.tabs().setCurrentIndex(1);  // every row hidden under "&Buy"
    EXPECT_EQ(w.grid().gridModel().rows(), SignalLog::kScreenRows + 1);
    EXPECT_EQ(w.log().Screen().size(), static_cast<std::size_t>(SignalLog::kScreenRows));
    QAction* save = w.findChild<QAction*>(QStringLiteral("mnuSaveReport"));
    ASSERT_NE(save, nullptr);
    EXPECT_TRUE(save->isEnabled());
    save->trigger();
    EXPECT_EQ(saved, QStringList{"Action Watch"});
    EXPECT_EQ(savedRows, SignalLog::kScreenRows + 3);
    w.FDPane1_OnShown();
    w.FDPane1_OnHidden();
    EXPECT_EQ(checks, (std::vector<bool>{true, false}));

    // Without the main window's writer the item is greyed.
    FrmActionWatchServices none = services();
    // The window decides from the presence of this callback whether the menu item can be used, so
    // it has to be emptied before the services are moved into the window.
    none.saveGridReport = {};
    FrmActionWatch alone(std::move(none));
    EXPECT_FALSE(alone.findChild<QAction*>(QStringLiteral("mnuSaveReport"))->isEnabled());
}

// Opens a real master database under a temporary root and fills it with three scrips and one
// favourite. The work is in SetUp and not in a constructor because the ASSERT macros return from
// the function they stand in, which a constructor does not allow.
struct StockPanelTest : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(db.open(root.path("Data/VostanMaster.mdb"), db::OpenMode::CreateIfMissing));
        ASSERT_TRUE(MasterSchema::ensure(db));
        const struct {
            int id;
            const char* type;
            const char* name;
            const char* industry;
            const char* trading;
        } rows[] = {{1, "EQUITY", "SBIN", "STOCK", "SBIN-EQ"},
                    {2, "EQUITY", "DR. REDDY'S", "STOCK", "DRREDDY'S-EQ"},
                    {3, "EQUITY", "NIFTY 50", "INDEX", "NIFTY 50"}};
        // The values are bound to placeholders, so the apostrophe in DR. REDDY'S needs no
        // escaping. Two industries under one scrip type give the six-row tree the tests count:
        // three headings and three scrips.
        for (const auto& r : rows)
            ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO Stock_Name (ID, ScripType, ScripName, IndustryName, "
                                               "TradingSymbol, Status, CompanyName) VALUES (?, ?, ?, ?, ?, 'A', ?)"),
                                {r.id, r.type, r.name, r.industry, r.trading, QStringLiteral("Company")}));
        // Finds the group by name because its number is given by the database. If no group had
        // that name the statement would still succeed and insert nothing, and the fault would
        // first show in the Favorites tab check.
        ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO Group_Symbol (GroupID, ScripID) SELECT GroupID, 2 FROM "
                                           "Group_Master WHERE GroupName = 'FAVORITES'")));
    }
    FrmStockPanelServices services() {
        return FrmStockPanelServices{db,
                                     [this](std::int32_t s) { opened.push_back(s); },
                                     [this](const QString& tag) {
                                         tags << tag;
                                         return true;
                                     },
                                     [] { return true; },
                                     [this](std::int32_t s) { added.push_back(s); },
                                     [this](std::int32_t s) { removed.push_back(s); },
                                     {},
                                     {},
                                     {},
                                     {},
                                     {},
                                     {}};
    }
    // Members are destroyed in reverse order, so the database declared after the root is gone
    // before the folder it was opened in. Keep this order.
    test::TempRoot root;
    db::Database db;
    std::vector<std::int32_t> opened, added, removed;
    QStringList tags;
};

// A new master refills a navigator on screen at once, and one out of sight when it is shown.
TEST_F(StockPanelTest, ANewMasterFillsTheNavigatorWhenItIsShown) {
    FrmStockPanel w(services());
    w.resize(300, 500);
    // The window is not on screen yet, so this call only leaves the reload pending; the grid keeps
    // its opening rows until show() fills it.
    w.ReloadWhenShown();
    EXPECT_EQ(w.grid().gridModel().rows(), 15);  // the empty grid it opens with
    w.show();
    EXPECT_EQ(w.grid().gridModel().rows(), 6);
    // Taking NIFTY 50 out of use also removes its INDEX heading, since that group has no other
    // scrip: six rows become four.
    ASSERT_TRUE(db.exec(QStringLiteral("UPDATE Stock_Name SET Status = 'D' WHERE ID = 3")));
    w.ReloadWhenShown();
    EXPECT_EQ(w.grid().gridModel().rows(), 6);  // on screen, after the events of the moment
    // On a visible window the reload waits for the event loop. Without this call the grid would
    // still hold the old six rows.
    QCoreApplication::processEvents();
    EXPECT_EQ(w.grid().gridModel().rows(), 4);  // EQUITY: / STOCK: / DRREDDY'S-EQ / SBIN-EQ
}

TEST_F(StockPanelTest, TreeFindTextWithAQuoteAndMenuCommands) {
    FrmStockPanel w(services());
    w.resize(300, 500);
    w.show();
    w.Enter_tab();
    const grid::FlexGridModel& m = w.grid().gridModel();
    ASSERT_EQ(m.rows(), 6);  // EQUITY: / INDEX: / NIFTY 50 / STOCK: / DRREDDY'S-EQ / SBIN-EQ
    EXPECT_EQ(m.text(0, 0), QStringLiteral("EQUITY:"));
    EXPECT_TRUE(m.isSubtotal(1));
    EXPECT_TRUE(m.isCollapsed(1));  // Scrip tab, empty find box
    // Column 1 of a scrip row carries the scrip's ID as text; the menu commands and the Enter key
    // below all end in this 2.
    EXPECT_EQ(m.text(4, 1), QStringLiteral("2"));

    // Typing narrows letter by letter, upper-cased; a quote is a character like any other.
    QTest::keyClicks(&w.findBox(), QStringLiteral("y's"));
    EXPECT_EQ(w.findBox().text(), QStringLiteral("Y'S"));
    // Two headings and the one match remain. With text in the find box the groups open, so the
    // match is visible without expanding anything.
    ASSERT_EQ(m.rows(), 3);
    EXPECT_EQ(m.text(2, 0), QStringLiteral("DRREDDY'S-EQ"));
    EXPECT_FALSE(m.isCollapsed(1));

    w.grid().setCurrentCell(2, 0);
    // The menu's texts and states are worked out from the current row at this moment, so it has to
    // be called again after each change of row, as is done below for the heading in row 1.
    w.PrepareMenu();
    EXPECT_EQ(w.menuItem(QStringLiteral("mnuNewChart"))->text(), QStringLiteral("Load DRREDDY'S-EQ Chart"));
    EXPECT_TRUE(w.menuItem(QStringLiteral("mnuAddFavorites"))->isVisible());
    w.mnuNewChart_Click();
    w.mnuAddFavorites_Click();
    EXPECT_EQ(opened, std::vector<std::int32_t>{2});
    EXPECT_EQ(added, std::vector<std::int32_t>{2});
    w.grid().setCurrentCell(1, 0);
    w.PrepareMenu();
    EXPECT_EQ(w.menuItem(QStringLiteral("mnuNewChart"))->text(), QStringLiteral("New Chart"));
    EXPECT_FALSE(w.menuItem(QStringLiteral("mnuViewData"))->isEnabled());

    // Enter on a scrip row switches the active chart.
    w.grid().setCurrentCell(2, 0);
    QTest::keyClick(&w.grid(), Qt::Key_Return);
    EXPECT_EQ(tags, QStringList{"2"});
    EXPECT_EQ(w.COMP, QStringLiteral("DRREDDY'S-EQ"));

    // The Favorites tab shows "Remove From Favorites" only.
    w.tabs().setCurrentIndex(2);
    ASSERT_EQ(m.rows(), 3);
    EXPECT_EQ(m.text(0, 0), QStringLiteral("FAVORITES:"));
    w.PrepareMenu();
    EXPECT_FALSE(w.menuItem(QStringLiteral("mnuAddFavorites"))->isVisible());
    EXPECT_TRUE(w.menuItem(QStringLiteral("mnuRemoveFavorites"))->isVisible());
}

TEST(MarketDepthWindowTest, LoadShowsTheCardAndTheTimerRefreshes) {
    QuoteStore quotes;
    quotes.Recreate(2);
    quotes.Symbols()[2].TradingSymbol = QStringLiteral("RELIANCE-EQ");
    quotes.Symbols()[2].LastPrice = 2500;
    quotes.Quotes()[2].PrevClose = 2450;
    quotes.Quotes()[2].ChangeRs = 50;
    bool connected = true;
    FrmMarketDepth w(FrmMarketDepthServices{quotes, [&] { return connected; }, {}, [] { return 20240325; }});
    // The window, declared last, is destroyed before the store and the flag its callbacks refer
    // to.
    w.LoadMarketDepth(2.4);  // rounded to 2
    EXPECT_TRUE(w.isVisible());
    const grid::FlexGridModel& m = w.grid().gridModel();
    EXPECT_EQ(m.text(0, 0), QStringLiteral("Scrip Information"));
    EXPECT_EQ(m.text(8, 1), QStringLiteral("Today Information"));
    EXPECT_EQ(m.text(1, 1), QStringLiteral("RELIANCE-EQ"));
    EXPECT_EQ(m.text(5, 1), QStringLiteral("2%"));
    EXPECT_EQ(m.foreColor(4, 1), 0x8000u);
    // The store is changed behind the window's back; the card shows 2510 only once the timer
    // handler has run, and the step up from 2500 gives the rise colour.
    quotes.Symbols()[2].LastPrice = 2510;
    w.timTimer_Timer();
    EXPECT_EQ(m.text(2, 1), QStringLiteral("2510"));
    EXPECT_EQ(m.backColor(2, 1), MarketDepthCard::kRiseColour);
    w.LoadMarketDepth(1e12);  // beyond 32 bits: nothing changes
    EXPECT_EQ(w.card().Symbol(), 2);
    w.grab().save(shotPath("market_depth"));
}

TEST(MarketScanWindowTest, GroupChoiceStartAndAScanOfTheStore) {
    test::TempRoot root;
    db::Database db;
    ASSERT_TRUE(db.open(root.path("Data/VostanMaster.mdb"), db::OpenMode::CreateIfMissing));
    ASSERT_TRUE(MasterSchema::ensure(db));
    ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO Stock_Name (ID, ScripName, ScripType) VALUES (1, 'SBIN', 'EQUITY')")));
    // Clears the groups the schema put in, so that the two inserted next are the whole list and
    // the combo indexes 0 and 1 are known. The doubled quote in the next statement is SQL's way to
    // write one quote, giving A'S LIST.
    ASSERT_TRUE(db.exec(QStringLiteral("DELETE FROM Group_Master")));
    ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO Group_Master (GroupName) VALUES ('A''S LIST'), ('BANKS')")));
    // A saved list is tied to its group by name, with FilterType holding the group's name. Only
    // BANKS has an entry, hence the counts of 1 and 0 in the frame's title.
    ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO Filter_Stocks (FilterType, ScripName) VALUES ('BANKS', 'SBIN')")));
    PriceHistoryStore history;
    ASSERT_TRUE(history.Open(PriceHistoryStore::DefaultPath(root.root())));
    std::vector<PriceBar> bars;
    for (int i = 0; i < 80; ++i) {
        // Keeps the first 51 closes flat around 100, give or take 0.01, then lets them climb ever
        // faster. At i = 79, r is 29 and the close is 100 + 0.02 * 841 + 0.01 = 116.83. This late
        // climb is what the scan has to report as "UP".
        const int r = std::max(0, i - 50);
        const double c = 100 + 0.02 * r * r + ((i % 2) ? 0.01 : -0.01);
        const std::int64_t t = 20240325091500 + (i / 60) * 10000 + (i % 60) * 100;
        bars.push_back({t, c, c + 0.05, c - 0.05, c, 1000});
    }
    ASSERT_EQ(history.StoreBars(1, PriceHistoryStore::kIntraday, bars), 80);
    QuoteStore quotes;
    quotes.Recreate(1);
    int reconnects = 0;
    QStringList logged;
    FrmMarketScan w(FrmMarketScanServices{db, quotes, [&] { return &history; }, [&] { ++reconnects; },
                                          [&](std::int32_t s, const QString& t) { logged << QString::number(s) + u' ' + t; },
                                          {}, [] { return QTime(10, 0, 0); }, {}, {}});
    EXPECT_EQ(w.groups().count(), 2);
    EXPECT_EQ(w.groupFrame().title(), QStringLiteral("Select Groups! (0)"));  // "A'S LIST" has no saved list
    w.groups().setCurrentIndex(1);
    // In Qt, setting the index from code does not emit activated, which stands for a choice by the
    // user, so the test emits it to make the window load the group.
    Q_EMIT w.groups().activated(1);
    EXPECT_EQ(w.groupFrame().title(), QStringLiteral("Select Groups! (1)"));
    // The scan list counts from 1: one scrip makes two entries, and entry 0 is not a scrip.
    ASSERT_EQ(quotes.ScanList().size(), 2u);
    EXPECT_EQ(quotes.ScanList()[1].ScripName, QStringLiteral("SBIN"));

    // Starting scans at once, so the chart and the state can be read without waiting for a timer.
    // The same button stops the scan, and the count of reconnects shows that stopping asks for
    // none.
    w.CmdStart_Click();
    EXPECT_EQ(w.startButton().text(), QStringLiteral("Stop"));
    EXPECT_EQ(reconnects, 1);
    EXPECT_EQ(w.chart().RecordCount(), 80);
    EXPECT_EQ(w.scanner().ScanState, QStringLiteral("UP"));
    w.CmdStart_Click();
    EXPECT_EQ(w.startButton().text(), QStringLiteral("Start"));
    EXPECT_EQ(reconnects, 1);

    // Choosing the group without a saved list while scanning: its "(0)" scrips are scanned, none.
    w.CmdStart_Click();
    w.groups().setCurrentIndex(0);
    Q_EMIT w.groups().activated(0);
    EXPECT_EQ(w.groupFrame().title(), QStringLiteral("Select Groups! (0)"));
    // The chart still holds bars from the scan before; without clearing it, a count of 0 could not
    // show that the empty group loaded nothing.
    w.chart().ClearAll();
    w.ScanGroupOnce();
    EXPECT_EQ(w.chart().RecordCount(), 0);
    w.CmdStart_Click();
}

#ifdef ZENTOR_HAS_BROWSER
// Drives the address list by calling the completion handler directly, so no page is loaded and no
// browser is ever created. Visiting the first address again moves it back to the top instead of
// adding a third entry.
TEST(BrowserWindowTest, OpensBlankAndKeepsEachVisitedAddressOnceNewestFirst) {
    FrmBrowser w;
    EXPECT_EQ(w.addressList().count(), 0);
    EXPECT_FALSE(w.hasBrowser());
    w.NavigationComplete(QStringLiteral("http://a.example/"));
    w.NavigationComplete(QStringLiteral("http://b.example/"));
    w.NavigationComplete(QStringLiteral("http://a.example/"));
    ASSERT_EQ(w.addressList().count(), 2);
    EXPECT_EQ(w.addressList().itemText(0), QStringLiteral("http://a.example/"));
    EXPECT_EQ(w.addressList().itemText(1), QStringLiteral("http://b.example/"));
    EXPECT_FALSE(w.hasBrowser());  // the list's own rewrite started no navigation
    w.ToolbarButton(QStringLiteral("Stop"));
    EXPECT_FALSE(w.timer().isActive());
}
#endif

}  // namespace
}  // namespace zentor
