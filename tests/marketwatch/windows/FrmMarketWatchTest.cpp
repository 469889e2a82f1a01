// The market watch window over a real master database: group loads (replace, append, empty),
// the column layouts, the menu commands and the refresh painted from the quote store.

#include "WatchWindowFixture.h"

#include <QMenu>
#include <QTimer>

namespace zentor::test {
namespace {

namespace Col = MarketWatchColumns;

class MarketWatchWindow : public WatchWindowFixture {
protected:
    MarketWatchWindow() {
        addStock(1, QStringLiteral("ACC"));
        addStock(2, QStringLiteral("BEL"));
        addStock(3, QStringLiteral("CIPLA"));
        addScrip(4, QStringLiteral("NFO"), QStringLiteral("FUTURES"), QStringLiteral("DERIVATIVES"),
                 QStringLiteral("NIFTY"), QStringLiteral("29JAN2026"));
        addScrip(5, QStringLiteral("NSE"), QStringLiteral("STOCK"), QStringLiteral("EQUITY"),
                 QStringLiteral("OLDCO"), {}, {}, QStringLiteral("0"), QStringLiteral("D"));
        three = addGroup(QStringLiteral("THREE"));
        addMembers(three, {4, 2, 1, 5});  // 5 is inactive
        two = addGroup(QStringLiteral("TWO"));
        addMembers(two, {3, 2});
        makeWatch();
    }
    QAction* item(const char* name) { return watch->menuItem(QString::fromLatin1(name)); }
    void pressRow(int row, Qt::MouseButton button = Qt::RightButton) {
        Q_EMIT watch->FlxMarketWatch().cellMousePressed(row, Col::Symbol, button, QPoint());
    }

    std::int32_t three = 0;
    std::int32_t two = 0;
};

TEST_F(MarketWatchWindow, LoadsGroupsByNameReplacingAndAppending) {
    EXPECT_EQ(watch->windowTitle(), "Market Watch");
    EXPECT_EQ(watchGrid().rows(), 1);
    EXPECT_FALSE(item("mnuAddFavorites")->isEnabled());

    // The number does not choose the group: the name does. Rows come by exchange, then number.
    watch->RaiseGroupMasters(777, QStringLiteral("three"), false);
    EXPECT_EQ(watch->windowTitle(), "Market Watch(3)");
    EXPECT_EQ(column(watchGrid(), Col::Id), QStringList({"4", "1", "2"}));
    EXPECT_EQ(column(watchGrid(), Col::Exchange), QStringList({"NFO", "NSE", "NSE"}));
    EXPECT_EQ(column(watchGrid(), Col::ExpDate), QStringList({"29JAN2026", "", ""}));
    EXPECT_EQ(watchGrid().text(1, Col::GroupId), QString::number(three));
    EXPECT_EQ(watchGrid().text(1, Col::Symbol), "NIFTY");
    EXPECT_EQ(watchGrid().text(1, Col::TradeValue), "0");
    EXPECT_EQ(watchGrid().text(1, Col::Time), "");
    EXPECT_EQ(watchGrid().rowHeight(1), 355);
    EXPECT_EQ(watchGrid().rowHeight(0), 375);
    EXPECT_TRUE(item("mnuAddFavorites")->isEnabled());
    EXPECT_EQ(dayQuoteRequests, 1);

    // Appending puts the new rows after the old ones, symbols already shown included.
    watch->RaiseGroupMasters(two, QStringLiteral("TWO"), true);
    EXPECT_EQ(watch->windowTitle(), "Market Watch(5)");
    EXPECT_EQ(column(watchGrid(), Col::Id), QStringList({"4", "1", "2", "2", "3"}));

    // The Favorites command keeps the append flag: the empty favourites group empties the grid.
    watch->mnufavorites_Click();
    EXPECT_TRUE(watch->impGroupAppend);
    EXPECT_EQ(watch->impGroupName, "FAVORITES");
    EXPECT_EQ(watch->windowTitle(), "Market Watch(0)");
    EXPECT_EQ(watchGrid().rows(), 1);
    EXPECT_EQ(dayQuoteRequests, 3);

    // A name holding a quote is just a name.
    const std::int32_t quoted = addGroup(QStringLiteral("O'NEIL'S"));
    addMembers(quoted, {3});
    watch->RaiseGroupMasters(quoted, QStringLiteral("O'NEIL'S"), false);
    EXPECT_EQ(watch->windowTitle(), "Market Watch(1)");
    EXPECT_EQ(column(watchGrid(), Col::Symbol), QStringList({"CIPLA"}));
}

TEST_F(MarketWatchWindow, ColumnLayoutsFollowTheWindowAndTheCharts) {
    struct Case {
        int widthPx;
        int symbol, exchange, id, fixedPct;
    };
    // 1333 px = 19,995 twips: 999 is raised to 1200; 2667 px = 40,005 twips gives 2000.
    for (const Case c : {Case{1333, 1400, 700, 700, 1000}, Case{2667, 2200, 1500, 1500, 1000}}) {
        watch->resize(c.widthPx, 400);
        watch->ResizeLayout();
        EXPECT_EQ(watchGrid().colWidth(Col::Symbol), c.symbol) << c.widthPx;
        EXPECT_EQ(watchGrid().colWidth(Col::Exchange), c.exchange) << c.widthPx;
        EXPECT_EQ(watchGrid().colWidth(Col::Id), c.id) << c.widthPx;
        EXPECT_EQ(watchGrid().colWidth(Col::ChangePct), c.fixedPct) << c.widthPx;
        EXPECT_EQ(watchGrid().text(0, Col::Exchange), "Exng");
        EXPECT_EQ(watchGrid().colWidth(Col::GroupId), 0);
    }
    EXPECT_TRUE(watch->ExtendLastCol());

    watch->mnuFittoData_Click();
    EXPECT_TRUE(item("mnuFittoData")->isChecked());
    EXPECT_FALSE(item("mnuFittoWindow")->isChecked());
    EXPECT_FALSE(watch->ExtendLastCol());
    EXPECT_EQ(watchGrid().text(0, Col::StrikePrice), "Strike Prc");
    EXPECT_EQ(watchGrid().colWidth(Col::Symbol), 1500);
    EXPECT_EQ(watchGrid().colWidth(Col::OIPrev), 2000);
    EXPECT_EQ(watchGrid().colAlignment(Col::OI), grid::Alignment::RightCenter);
    // A load brings the default layout back and keeps it while Fit to Data stays checked.
    watch->RaiseGroupMasters(three, QStringLiteral("THREE"), false);
    EXPECT_EQ(watchGrid().text(0, Col::Exchange), "Exchange");
    EXPECT_EQ(watchGrid().colAlignment(Col::Atr), grid::Alignment::CenterCenter);

    // ADV / DEC: the grid keeps two thirds and the charts share the right third, one above the other.
    watch->mnuFittoWindow_Click();
    watch->mnuAdvDec_Click();
    watch->ResizeLayout();
    EXPECT_TRUE(item("mnuAdvDec")->isChecked());
    EXPECT_FALSE(watch->chartAdvView()->isHidden());
    EXPECT_EQ(watch->FlxMarketWatch().width(), 2667 - 889);
    EXPECT_EQ(watch->chartAdvView()->geometry(), QRect(1778, 0, 889, 200));
    EXPECT_EQ(watch->chartWeightageView()->geometry(), QRect(1778, 203, 889, 200));
    // Base width (40,005 - 13,335) / 11 = 2424.5... rounds to 2425.
    EXPECT_EQ(watchGrid().colWidth(Col::Symbol), 2625);
    // The charts start afresh: each series one point 0.
    for (const char* series : {"ADV.close", "DEC.close"}) {
        EXPECT_EQ(watch->Chart_ADV().SeriesColor(QString::fromLatin1(series)),
                  series[0] == 'A' ? 65280u : 255u);
        EXPECT_EQ(watch->Chart_ADV().GetValue(QString::fromLatin1(series), 1), 0);
    }
    EXPECT_EQ(watch->Chart_Weightage().SeriesColor(QStringLiteral("AVG.close")), 16777215u);
    EXPECT_EQ(watch->Chart_ADV().RecordCount(), 1);

    watch->mnuAdvDec_Click();
    EXPECT_TRUE(watch->chartAdvView()->isHidden());
    EXPECT_EQ(watch->FlxMarketWatch().width(), 2667);
}

TEST_F(MarketWatchWindow, RowPicksOrdersAndCharts) {
    watch->RaiseGroupMasters(three, QStringLiteral("THREE"), false);
    grid::FlexGrid& grid = watch->FlxMarketWatch();
    EXPECT_EQ(grid.row(), 1);  // a loaded list starts on its first row
    grid.setCurrentCell(-1, -1);

    // Nothing picked yet: New Chart opens symbol 0; a press while no row is current moves nothing.
    watch->mnuNewChart_Click();
    pressRow(2);
    EXPECT_EQ(grid.row(), -1);
    EXPECT_EQ(item("mnuNewChart")->text(), "&New Chart");

    grid.setCurrentCell(1, Col::Symbol);
    pressRow(2);
    EXPECT_EQ(grid.row(), 2);
    EXPECT_EQ(watch->SelectedScripID, 1);
    EXPECT_EQ(item("mnuNewChart")->text(), "Load ACC Chart");
    watch->mnuNewChart_Click();
    key(grid, Qt::Key_Down);  // the row current as the key goes down
    EXPECT_EQ(watch->SelectedScripID, 1);
    EXPECT_EQ(charts, std::vector<std::int32_t>({0, 1}));

    // Buy without a trade-manager entry: no order, the notice in the event log and on the status bar.
    grid.setCurrentCell(2, 0);
    watch->mnuBuyOrder_Click();
    watch->mnuSellOrder_Click();
    EXPECT_TRUE(orders.empty());
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0].text, "ACC BUY Request is not initialized.");
    EXPECT_EQ(log.lines[0].colour, 0x123456u);
    EXPECT_EQ(statusTexts.back(), "Request to SELL ACC SELL Request is not initialized.");

    // With an entry in use the order bar opens for it.
    TradeManagerEntry entry;
    entry.ScripID = 1;
    entry.InUse = true;
    tradeManager.TradeManagerEntries.push_back(entry);
    watch->mnuSellOrder_Click();
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].symbol, 1);
    EXPECT_EQ(orders[0].side, "SELL");
    EXPECT_EQ(orders[0].caller, "FrmMarketWatch");
    EXPECT_EQ(orders[0].mode, 0);

    // Load all Charts: every row in order, a hidden one too.
    watchGrid().setRowHidden(3, true);
    charts.clear();
    watch->mnuLoadAllChart_Click();
    EXPECT_EQ(charts, std::vector<std::int32_t>({4, 1, 2}));
}

TEST_F(MarketWatchWindow, DeleteAndFavouritesTakeRowsAway) {
    const std::int32_t favourites = store->GetGroupIdByName(QStringLiteral("FAVORITES"));
    addMembers(favourites, {1, 2, 3});
    watch->mnufavorites_Click();
    EXPECT_EQ(watch->impGroupID, favourites);
    EXPECT_EQ(column(watchGrid(), Col::Id), QStringList({"1", "2", "3"}));
    EXPECT_FALSE(item("mnuAddFavorites")->isEnabled());
    EXPECT_TRUE(item("mnuRemoveFromFavorites")->isEnabled());
    EXPECT_TRUE(item("mnuDelete")->isEnabled());  // the first row is current

    grid::FlexGrid& grid = watch->FlxMarketWatch();
    // Remove from Favorites: gone from the group for good, the row only hidden.
    grid.setCurrentCell(2, 0);
    watch->mnuRemoveFromFavorites_Click();
    EXPECT_TRUE(watchGrid().rowHidden(2));
    EXPECT_EQ(watch->windowTitle(), "Market Watch(3)");
    EXPECT_EQ(groupMembers(favourites), std::vector<int>({1, 3}));
    EXPECT_EQ(host.panels.back(), "BEL deleted in your favorites.");

    // Delete (the key, also while the item is disabled): the row goes, the group keeps the symbol.
    grid.setCurrentCell(1, 0);
    key(grid, Qt::Key_Delete);
    EXPECT_EQ(column(watchGrid(), Col::Id), QStringList({"2", "3"}));
    watch->mnufavorites_Click();
    EXPECT_EQ(column(watchGrid(), Col::Id), QStringList({"1", "3"}));

    // Delete with no row current disables the three row items.
    item("mnuAddFavorites")->setEnabled(true);
    grid.setCurrentCell(-1, -1);
    key(grid, Qt::Key_Delete);
    EXPECT_EQ(watchGrid().rows(), 3);
    for (const char* name : {"mnuAddFavorites", "mnuRemoveFromFavorites", "mnuDelete"})
        EXPECT_FALSE(item(name)->isEnabled()) << name;
}

TEST_F(MarketWatchWindow, RecommendationsFillTheirGroupOrLeaveTheGridAlone) {
    watch->RaiseGroupMasters(two, QStringLiteral("TWO"), false);
    watch->FlxMarketWatch().setCurrentCell(1, 0);

    fetch.answer = QStringLiteral("1,a,b,c,ACC ,101.5,x,y,z|2,a,b,c,CIPLA,99,x,y,z|");
    watch->mnuSegment_Click(0);
    ASSERT_EQ(fetch.urls.size(), 1);
    EXPECT_TRUE(fetch.urls[0].contains("/api/at_StockRecommend.asp?Exch=EQUITY&pkey=PID"));
    EXPECT_EQ(watch->impGroupName, "Stock Recommendation");
    EXPECT_EQ(watch->impGroupID, store->GetGroupIdByName(QStringLiteral("Stock Recommendation")));
    EXPECT_EQ(column(watchGrid(), Col::Symbol), QStringList({"ACC", "CIPLA"}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Stock recommendations update successfully...(EQUITY)");
    EXPECT_EQ(boxes[0].title, "Stock recommendations...");
    EXPECT_EQ(boxes[0].icon, MsgIcons::Information);
    EXPECT_TRUE(item("mnuStockRecommend")->isEnabled());
    EXPECT_TRUE(item("mnuAddFavorites")->isEnabled());
    EXPECT_FALSE(item("mnuRemoveFromFavorites")->isEnabled());

    // A failed download: the error box, and the rows shown stay.
    fetch.answer.clear();
    watch->mnuSegment_Click(1);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "Stock recommendations not update...(DERIVATIVES)");
    EXPECT_EQ(boxes[1].icon, MsgIcons::Error);
    EXPECT_EQ(column(watchGrid(), Col::Symbol), QStringList({"ACC", "CIPLA"}));
}

TEST_F(MarketWatchWindow, MenuCarriesItsItemsAndPictures) {
    QStringList keys;
    FrmMarketWatchServices services{quotes, *store, *recommendations, tradeManager, robot,
                                    clock,  log,    actions};
    services.menuPicture = [&](const QString& key) {
        keys << key;
        QPixmap p(4, 4);
        p.fill(Qt::red);
        return QIcon(p);
    };
    FrmMarketWatch w(services);
    EXPECT_EQ(keys.size(), 15);
    EXPECT_FALSE(w.menuItem(QStringLiteral("mnuSegment"), 1)->icon().isNull());
    EXPECT_EQ(w.menuItem(QStringLiteral("mnuSegment"), 1)->text(), "&DERIVATIVES");
    EXPECT_EQ(w.menuItem(QStringLiteral("mnuDelete"))->shortcut(), QKeySequence(Qt::Key_Delete));
    EXPECT_EQ(w.menuItem(QStringLiteral("mnuNewChart"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    EXPECT_EQ(w.timTimer()->interval(), 1000);
    EXPECT_TRUE(w.timTimer()->isActive());
    QStringList captions;
    for (QAction* a : w.mnuGetMenu()->actions())
        if (!a->isSeparator()) captions << a->text();
    EXPECT_EQ(captions, QStringList({"&Buy Order", "&Sell Order", "&Groups", "Stock &Recommendations",
                                     "&New Chart", "&Load all Charts...", "&Favorites", "&Add to Favorites",
                                     "Fit to Data", "Fit to Window", "&Delete from Mkt.Watch",
                                     "&Remove from Favorites", "&Show ADV / DEC"}));
}

// The refresh as the grid shows it: flashes, day extremes, band colours, change pictures, the
// trade-manager mark of the ID cell and the breadth points every 2 s.
TEST_F(MarketWatchWindow, RefreshPaintsTheGridFromTheQuoteStore) {
    // A loaded list has a current row, the first, so the refresh paints from the start.
    watch->RaiseGroupMasters(two, QStringLiteral("TWO"), false);  // rows: 2 BEL, 3 CIPLA
    EXPECT_EQ(watch->FlxMarketWatch().row(), 1);
    // Nothing current: the row items go grey and nothing is painted.
    watch->FlxMarketWatch().setCurrentCell(-1, -1);
    watch->timTimer_Timer();
    EXPECT_FALSE(item("mnuAddFavorites")->isEnabled());
    EXPECT_EQ(watchGrid().text(1, Col::Time), "");

    watch->FlxMarketWatch().setCurrentCell(1, 0);
    const auto tick = [&](int n, double price, double low, double high, double changeRs, double time) {
        quotes.SymbolAt(n)->LastPrice = price;
        quotes.SymbolAt(n)->LastTradeTime = time;
        QuoteRecord& q = *quotes.QuoteAt(n);
        q.DayLow = low;
        q.DayHigh = high;
        q.ChangeRs = changeRs;
        q.ChangePct = changeRs;
        q.Volume = 5000000;
        q.AvgTradePrice = 250;
    };
    tick(2, 100, 90, 110, 1.5, 20260105100001);
    tick(3, 50, 50, 60, -2, 20260105100001);
    watch->timTimer_Timer();
    grid::FlexGridModel& m = watchGrid();
    EXPECT_EQ(m.text(1, Col::Price), "100.00");
    EXPECT_EQ(m.text(1, Col::TradeValue), "125.00");
    EXPECT_EQ(m.text(1, Col::Time), "10:00:01");
    EXPECT_EQ(m.text(1, Col::BandPos), "50.00");
    EXPECT_EQ(m.backColor(1, Col::Price), 32768u);  // from "0" up to 100
    EXPECT_EQ(m.backColor(1, Col::BandPos), 9015294u);
    EXPECT_EQ(m.backColor(2, Col::BandPos), 255u);  // at the day low
    EXPECT_EQ(quotes.QuoteAt(2)->BandColor, 9015294);
    EXPECT_EQ(m.picture(1, Col::ChangePct).toImage(), watch->changePicture(ChangePicture::High).toImage());
    EXPECT_EQ(m.picture(2, Col::ChangeRs).toImage(), watch->changePicture(ChangePicture::Low).toImage());
    EXPECT_EQ(m.foreColor(2, Col::ChangePct), 255u);
    EXPECT_EQ(m.pictureAlignment(2, Col::ChangePct), grid::Alignment::RightCenter);
    EXPECT_EQ(m.foreColor(1, Col::Id), 16777215u);  // no trade-manager entry: white on the default

    // A new day low and a fall; the other row unchanged ends its flash.
    TradeManagerEntry entry;
    entry.ScripID = 3;
    entry.InUse = true;
    entry.RobotTradeOn = true;
    tradeManager.TradeManagerEntries.push_back(entry);
    tick(3, 45, 45, 60, -7, 20260105100002);
    watch->timTimer_Timer();
    EXPECT_EQ(m.backColor(1, Col::Price), 0u);
    EXPECT_EQ(m.backColor(2, Col::Price), 33023u);
    EXPECT_EQ(m.backColor(2, Col::Low), 255u);
    EXPECT_EQ(m.backColor(2, Col::High), m.gridBackColor());
    EXPECT_EQ(m.backColor(2, Col::Id), 0x00AA00u);  // robot on: "StartRobot"
    EXPECT_EQ(m.foreColor(2, Col::Id), grid::kSysGrayText);

    // Breadth: the first pass with ADV / DEC shown adds a point at once, the next one 2 s later.
    watch->mnuAdvDec_Click();
    const int start = watch->Chart_ADV().RecordCount();
    serverClock += 1.0 / 86400;
    watch->timTimer_Timer();
    EXPECT_EQ(watch->Chart_ADV().RecordCount(), start + 1);
    watch->timTimer_Timer();
    EXPECT_EQ(watch->Chart_ADV().RecordCount(), start + 1);
    clock.advance(std::chrono::seconds(2));
    serverClock += 2.0 / 86400;
    watch->timTimer_Timer();
    ASSERT_EQ(watch->Chart_ADV().RecordCount(), start + 2);
    EXPECT_EQ(watch->Chart_ADV().GetValue(QStringLiteral("ADV.close"), start + 2), 1);
    EXPECT_EQ(watch->Chart_ADV().GetValue(QStringLiteral("DEC.close"), start + 2), 1);
    EXPECT_DOUBLE_EQ(watch->Chart_Weightage().GetValue(QStringLiteral("AVG.close"), start + 2), 1.5 - 7);

    // The feed gone: nothing is painted.
    connected = false;
    tick(2, 120, 90, 120, 21.5, 20260105100005);
    watch->timTimer_Timer();
    EXPECT_EQ(m.text(1, Col::Price), "100.00");
}

}  // namespace
}  // namespace zentor::test
