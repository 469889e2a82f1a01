// A new symbol master while positions are held, in the real main window: the program's own loader
// reads a Stock_Name table in which a held symbol moved to another number, another symbol took its
// number, and a held symbol is gone. The positions keep their instruments (the robot timer values
// them and a paper exit fills at the held symbol's own price); the gone one keeps its last price,
// is named in the event log and the trade manager, and the day's figures go on being written.

#include "base/MasterDatabase.h"
#include "chart/forms/ChartCycle.h"
#include "chart/forms/ChartDesk.h"
#include "chart/forms/FrmChart.h"
#include "chart/forms/MdlChart.h"
#include "chart/window/ChartTimer.h"
#include "chart/window/ChartWindow.h"
#include "marketdata/MdlServerClock.h"
#include "marketdata/TickParser.h"
#include "platform/IniFile.h"
#include "settings_store/RobotSettings.h"
#include "shell/TAVODesk.h"
#include "tavo/PortfolioEngine.h"
#include "tavo/TAVOPortfolioCommands.h"
#include "tavo/TAVOState.h"
#include "marketdata/QuoteStore.h"
#include "orders/OrderPipeline.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/FlexGridModel.h"
#include "shell/AccountServices.h"
#include "shell/FrmMessageEvents.h"
#include "shell/MDIMain.h"
#include "shell/MainMenu.h"
#include "shell/RobotTrading.h"
#include "tests/shell/MasterTable.h"
#include "tests/shell/ProgramFixture.h"
#include "trademanager/OrderPort.h"
#include "trademanager/TradeManagerEntry.h"
#include "tradewindow/windows/FrmTradeManager.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMetaObject>
#include <QTimer>
#include <QVariant>

namespace zentor {
namespace {

struct MasterRow {
    const char* symbol;
    std::int32_t token;
};

// One row of Stock_Name.
struct StockNameRow {
    QString scripType = QStringLiteral("EQUITY");
    QString name;
    QString tradingSymbol;
    QString exchange = QStringLiteral("NSE");
    QString instrument = QStringLiteral("EQ");
    QString industry = QStringLiteral("STOCK");
    QString optionType;
    QString strike;
    QString expiry;
    std::int32_t token = 0;
    std::int32_t lotSize = 1;
};

void insertRow(db::Database& master, int id, const StockNameRow& row) {
    ASSERT_TRUE(master.exec(
        QStringLiteral("INSERT INTO Stock_Name (ID, ScripType, ScripName, TradingSymbol, TradingSymbolApi, "
                       "Exchange, InstrumentType, IndustryName, OptionType, StrikePrice, Expiry, Token, LotSize, "
                       "LotMultiplier, PairID, Status) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 0, 'A')"),
        QVariantList{QVariant(id), QVariant(row.scripType), QVariant(row.name), QVariant(row.tradingSymbol),
                     QVariant(row.tradingSymbol), QVariant(row.exchange), QVariant(row.instrument),
                     QVariant(row.industry), QVariant(row.optionType), QVariant(row.strike), QVariant(row.expiry),
                     QVariant(row.token), QVariant(row.lotSize)}));
}

// Stock_Name rewritten as a scrip master update leaves it: NSE equities numbered 1..N in order,
// then the rows of `more`.
void writeMaster(db::Database& master, std::initializer_list<MasterRow> rows, const std::vector<StockNameRow>& more = {}) {
    ASSERT_TRUE(master.exec(QStringLiteral("DELETE FROM Stock_Name")));
    int id = 0;
    for (const MasterRow& row : rows) {
        StockNameRow equity;
        equity.name = QString::fromLatin1(row.symbol);
        equity.tradingSymbol = equity.name + QStringLiteral("-EQ");
        equity.token = row.token;
        ASSERT_NO_FATAL_FAILURE(insertRow(master, ++id, equity));
    }
    for (const StockNameRow& row : more) ASSERT_NO_FATAL_FAILURE(insertRow(master, ++id, row));
}

// The NIFTY future of December 2026 and its options of the month from 22300 to 22800, every 50
// points, calls and puts (lot 25).
std::vector<StockNameRow> niftyRows() {
    std::vector<StockNameRow> rows;
    StockNameRow future;
    future.scripType = QStringLiteral("DERIVATIVES");
    future.name = QStringLiteral("NIFTY");
    future.tradingSymbol = QStringLiteral("NIFTY26DECFUT");
    future.exchange = QStringLiteral("NFO");
    future.instrument = QStringLiteral("FUTIDX");
    future.industry = QStringLiteral("FUTURES");
    future.expiry = QStringLiteral("31DEC2026");
    future.token = 35001;
    future.lotSize = 25;
    rows.push_back(future);
    std::int32_t token = 36000;
    for (std::int32_t strike = 22300; strike <= 22800; strike += 50) {
        for (const char* type : {"CE", "PE"}) {
            StockNameRow option = future;
            option.instrument = QStringLiteral("OPTIDX");
            option.industry = QStringLiteral("OPTIONS");
            option.optionType = QString::fromLatin1(type);
            option.strike = QString::number(strike);
            option.tradingSymbol = QStringLiteral("NIFTY26DEC") + option.strike + option.optionType;
            option.token = ++token;
            rows.push_back(option);
        }
    }
    return rows;
}

class MasterUpdate : public ::testing::Test {
public:
    MasterUpdate() : main(*f.program) {}

    QuoteStore& quotes() { return f.program->quotes(); }
    TradeManagerState& state() { return f.program->tradeManager(); }
    OrderPipeline& orders() { return main.robotTrading().orders(); }
    void price(const char* symbol, double last) {
        for (std::int32_t n = 1; n <= quotes().SymbolCount(); ++n) {
            SymbolRecord& s = *quotes().SymbolAt(n);
            if (s.ScripName == QLatin1String(symbol)) s.LastPrice = last;
        }
    }
    std::int32_t number(const char* symbol) {
        for (std::int32_t n = 1; n <= quotes().SymbolCount(); ++n)
            if (quotes().SymbolAt(n)->ScripName == QLatin1String(symbol)) return n;
        return 0;
    }
    // An entry for the symbol, its position bought on paper through the order pipeline.
    std::int32_t buy(const char* symbol, std::int32_t quantity) {
        const SymbolRecord& s = *quotes().SymbolAt(number(symbol));
        TradeManagerEntry entry;
        entry.ScripID = number(symbol);
        entry.ScripName = s.ScripName;
        entry.TradingSymbol = s.TradingSymbol;
        entry.SymbolApi = s.TradingSymbolApi;
        entry.Exchange = s.Exchange;
        entry.InstName = s.InstrumentType;
        entry.Token = s.Token;
        entry.LotSize = entry.LotMultiplier = 1;
        entry.Quantity = quantity;
        entry.InUse = true;
        state().TradeManagerEntries.push_back(entry);
        EXPECT_GT(orders().OrderInitiation(entry.ScripID, QStringLiteral("BUY"), OrderKinds::Entry,
                                           OrderInitiators::Customer),
                  0);
        return state().upperBound();
    }
    void robotSecond() {
        f.clock->advance(std::chrono::seconds(1));
        QMetaObject::invokeMethod(main.Timer_RoboTrade(), "timeout", Qt::DirectConnection);
    }
    QStringList notices() {
        QStringList texts;
        const EventLogBook& book = main.messageEvents().book();
        for (int r = 1; r <= book.notices(); ++r) texts << book.data(book.index(r, 1)).toString();
        return texts;
    }

    test::ProgramFixture f;
    MDIMain main;
};

TEST_F(MasterUpdate, HeldSymbolsKeepTheirInstrumentsAndADroppedOneKeepsItsLastPrice) {
    main.show();
    main.menu().action(QStringLiteral("mnuTradeManager"))->trigger();
    auto* window = main.findChild<FrmTradeManager*>();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(main.account().master().OpenMasterDatabase());
    db::Database& master = main.account().master().MasterDB();
    writeMaster(master, {{"ACC", 22}, {"SBIN", 3045}, {"INFY", 1594}, {"RELIANCE", 2885}, {"TCS", 11536}});
    main.account().LoadSymbolMaster();
    ASSERT_EQ(quotes().SymbolCount(), 5) << notices().join(u'\n').toStdString();
    ASSERT_EQ(number("SBIN"), 2);

    state().TradingState = TradingStates::Paper;
    price("TCS", 3500);
    price("SBIN", 800);
    price("INFY", 1500);
    const std::int32_t tcs = buy("TCS", 10);
    const std::int32_t sbin = buy("SBIN", 100);
    const std::int32_t infy = buy("INFY", 20);
    robotSecond();
    ASSERT_EQ(state().at(sbin).NetQty, 100);
    ASSERT_DOUBLE_EQ(state().at(sbin).NetPrice, 800);
    ASSERT_TRUE(state().at(tcs).PositionOpen);
    price("TCS", 3510);  // the last price TCS is seen at
    robotSecond();
    ASSERT_DOUBLE_EQ(state().at(tcs).LTP, 3510);

    // The update: AXISBANK takes number 2, SBIN moves to 3, INFY to 4; RELIANCE and TCS are gone.
    writeMaster(master, {{"ACC", 22}, {"AXISBANK", 5900}, {"SBIN", 3045}, {"INFY", 1594}});
    main.account().LoadSymbolMaster();
    ASSERT_EQ(quotes().SymbolCount(), 4);
    price("AXISBANK", 500);
    price("SBIN", 810);
    price("INFY", 1490);
    state().DayNetPL = 12345;  // written again by the robot timer's valuation
    robotSecond();

    EXPECT_EQ(state().at(sbin).ScripID, 3);
    EXPECT_DOUBLE_EQ(state().at(sbin).LTP, 810);
    EXPECT_EQ(state().at(sbin).MtoM, 1000);  // 100 x (810 - 800), not AXISBANK's 500
    EXPECT_EQ(state().at(infy).ScripID, 4);
    EXPECT_EQ(state().at(infy).MtoM, -200);
    // TCS keeps its last price and is valued at it; the day's net P/L is written.
    EXPECT_DOUBLE_EQ(state().at(tcs).LTP, 3510);
    EXPECT_EQ(state().at(tcs).MtoM, 100);
    EXPECT_EQ(state().LiveNetPL, 1000 - 200 + 100);
    EXPECT_EQ(state().DayNetPL, 900);
    EXPECT_EQ(state().ManagedPositionCount, 3);
    const QStringList told = notices().filter(QStringLiteral("TCS-EQ (NSE) is no longer in the master"));
    ASSERT_EQ(told.size(), 1) << notices().join(u'\n').toStdString();
    EXPECT_TRUE(told[0].contains(QStringLiteral("holding BUY 10"))) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(QStringLiteral("3510"))) << told[0].toStdString();
    EXPECT_TRUE(notices().filter(QStringLiteral("SBIN-EQ (NSE) is no longer")).isEmpty());

    // The trade manager names it.
    window->selectMainTab(FrmTradeManager::KeyStockManager());
    window->selectSubTab(FrmTradeManager::KeyBasic());
    window->RefreshOnTimer();  // the window's own timer tick
    const grid::FlexGridModel& grid = window->FlxOrders().gridModel();
    ASSERT_GT(grid.rows(), infy);
    EXPECT_EQ(grid.text(tcs, 8), QStringLiteral("NOT IN MASTER"));
    EXPECT_NE(grid.text(sbin, 8), QStringLiteral("NOT IN MASTER"));
    EXPECT_EQ(grid.text(sbin, 2), QStringLiteral("SBIN"));

    // A paper exit of SBIN fills at SBIN's price and closes SBIN's own position.
    ASSERT_GT(orders().OrderInitiation(state().at(sbin).ScripID, QStringLiteral("SELL"), OrderKinds::Exit,
                                       OrderInitiators::Customer),
              0);
    robotSecond();
    const OrderRequestState& requests = orders().Requests();
    const OrderRequest& exit = requests.request(requests.requestUpperBound());
    EXPECT_EQ(exit.Status, QStringLiteral("COMPLETE"));
    EXPECT_DOUBLE_EQ(exit.OrderPrice, 810);
    EXPECT_EQ(state().at(sbin).NetQty, 0);
    EXPECT_FALSE(state().at(sbin).PositionOpen);
    std::int32_t openPositions = 0;
    for (const NetPosition& p : orders().Book().NetPositions) {
        if (!p.HasRequest) continue;
        ++openPositions;
        EXPECT_NE(p.ScripID, 3) << "SBIN still open in the book";
    }
    EXPECT_EQ(openPositions, 2);  // INFY and TCS
    state().TradeViewRefreshRequest = true;
    robotSecond();
    EXPECT_EQ(state().at(sbin).BookedPL, 1000);

    // A later master has TCS again: its entry and its open position take its new number.
    writeMaster(master, {{"ACC", 22}, {"AXISBANK", 5900}, {"SBIN", 3045}, {"INFY", 1594}, {"TCS", 11536}});
    main.account().LoadSymbolMaster();
    EXPECT_EQ(state().at(tcs).ScripID, 5);
    EXPECT_EQ(notices().filter(QStringLiteral("TCS-EQ (NSE) is in the master again")).size(), 1);
    std::int32_t tcsPositions = 0;
    for (const NetPosition& p : orders().Book().NetPositions) tcsPositions += p.HasRequest && p.ScripID == 5;
    EXPECT_EQ(tcsPositions, 1);
}

// Open charts and a TAVO portfolio across the same update: SBIN's chart and the portfolio on SBIN
// follow SBIN to its new number; INFY's chart, whose symbol is gone and whose number SBIN now has,
// keeps its bars and takes no other symbol's ticks.
TEST_F(MasterUpdate, ChartsAndPortfoliosFollowTheirSymbolAndADroppedChartTakesNoOtherTicks) {
    test::chartMorning(f, main);
    ASSERT_TRUE(main.account().master().OpenMasterDatabase());
    db::Database& master = main.account().master().MasterDB();
    writeMaster(master, {{"ACC", 22}, {"SBIN", 3045}, {"INFY", 1594}});
    main.account().LoadSymbolMaster();
    ASSERT_EQ(number("SBIN"), 2);
    ASSERT_EQ(number("INFY"), 3);

    // The morning's minutes of both, and a chart of each built from them.
    double tradeTime = 20261214104500.0;
    for (const auto& [symbol, base] : {std::pair{"SBIN", 800.0}, std::pair{"INFY", 1500.0}}) {
        const std::int32_t n = number(symbol);
        quotes().SymbolAt(n)->SegmentEnabled = true;
        auto& bars = quotes().BarsAt(n)->Bars;
        bars.assign(1, TickBar{});
        for (int m = 15; m < 105; ++m)
            bars.push_back(TickBar{m - 14, 20261214090000.0 + (m / 60) * 10000 + (m % 60) * 100, base, base + 1,
                                   base - 1, base, 10});
        main.chartLive().backfill.of(quotes(), n).BackfillDone = true;
        MdlChart::OpenChartWindow(main.chartDesk(), ChartDesk::FormName(), n, false);
    }
    const std::vector<FrmChart*> forms = main.chartDesk().Forms();
    ASSERT_EQ(forms.size(), 2u);
    const auto cycle = [&] {
        for (FrmChart* form : forms) main.chartCycle().liveOf(form)->timTimer_Timer();
    };
    for (int i = 0; i < 10; ++i) cycle();
    ChartWindow& sbinChart = forms[0]->chartWindow();
    ChartWindow& infyChart = forms[1]->chartWindow();
    ASSERT_EQ(sbinChart.Tag, QStringLiteral("2"));
    ASSERT_EQ(infyChart.Tag, QStringLiteral("3"));
    const auto lastClose = [](ChartWindow& w) {
        return w.StockChart.GetValue(w.PriceSeriesName(".close"), w.StockChart.RecordCount());
    };
    ASSERT_DOUBLE_EQ(lastClose(sbinChart), 800);
    ASSERT_DOUBLE_EQ(lastClose(infyChart), 1500);

    TAVOPortfolio portfolio;
    portfolio.UnderlyingScripId = number("SBIN");
    portfolio.Underlying = QStringLiteral("SBIN");
    const std::int32_t sbinPortfolio = f.program->tavo().AppendPortfolio(portfolio);
    portfolio.UnderlyingScripId = number("INFY");
    portfolio.Underlying = QStringLiteral("INFY");
    const std::int32_t infyPortfolio = f.program->tavo().AppendPortfolio(portfolio);

    // The update: AXISBANK takes number 2, SBIN moves to 3, INFY is gone.
    writeMaster(master, {{"ACC", 22}, {"AXISBANK", 5900}, {"SBIN", 3045}});
    main.account().LoadSymbolMaster();
    ASSERT_EQ(number("SBIN"), 3);
    ASSERT_EQ(number("AXISBANK"), 2);

    // A tick of SBIN and one of AXISBANK through the quote store, the charts' timers after each.
    const auto tick = [&](const char* symbol, double price) {
        const std::int32_t n = number(symbol);
        quotes().SymbolAt(n)->SegmentEnabled = true;
        tradeTime += 20;
        f.clock->advance(std::chrono::seconds(20));
        ParsedTick t;
        t.Symbol = n;
        t.LastPrice = price;
        t.Qty = 5;
        t.Present = ParsedTick::kQty;
        t.TradeTime = tradeTime;
        t.MinuteKey = std::floor(tradeTime / 100) * 100;
        ASSERT_TRUE(TickParser::ApplyTick(quotes(), t));
        cycle();
    };
    tick("SBIN", 810);
    tick("AXISBANK", 500);
    cycle();

    EXPECT_EQ(sbinChart.Tag, QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(lastClose(sbinChart), 810);
    EXPECT_DOUBLE_EQ(lastClose(infyChart), 1500);  // neither SBIN's 810 nor AXISBANK's 500
    EXPECT_LE(ScripNumberOfText(infyChart.Tag), 0);
    EXPECT_EQ(notices().filter(QStringLiteral("INFY-EQ (NSE) is no longer in the master; its chart")).size(), 1)
        << notices().join(u'\n').toStdString();

    // A running portfolio on the dropped underlying is not stepped on a price of 0.
    f.program->tavo().at(infyPortfolio).Running = true;
    f.program->tavo().TAVONfoSessionOpen = true;
    EXPECT_EQ(main.tavo().engine().Tick({}), 0);
    EXPECT_EQ(f.program->tavo().at(sbinPortfolio).UnderlyingScripId, 3);
    EXPECT_DOUBLE_EQ(f.program->tavo().at(sbinPortfolio).UnderlyingLtp, 810);
    EXPECT_LT(f.program->tavo().at(infyPortfolio).UnderlyingScripId, 0);
    EXPECT_DOUBLE_EQ(f.program->tavo().at(infyPortfolio).UnderlyingLtp, 0);
    EXPECT_EQ(notices().filter(QStringLiteral("INFY is no longer in the master; TAVO portfolio")).size(), 1)
        << notices().join(u'\n').toStdString();
}

// A running TAVO portfolio selling a NIFTY spread across a master update that moves the future and
// its options to new numbers (two scrips now stand before them): the portfolio's underlying and
// legs keep their prices over the load, so the window's next tick sees no break (no "BreakDown ...
// LTP: 0", no stage closed or band re-based at 0), the legs are valued at their options' prices,
// and a rise through the band afterwards breaks the stage and closes the short legs.
TEST_F(MasterUpdate, ARunningPortfolioKeepsItsPricesWhenTheMasterMovesItsUnderlying) {
    f.clock->advance(std::chrono::minutes(60));
    f.program->serverClock().SetServerClock(QStringLiteral("14/12/2026 10:00:00"));
    main.show();
    ASSERT_TRUE(main.account().master().OpenMasterDatabase());
    db::Database& master = main.account().master().MasterDB();
    writeMaster(master, {}, niftyRows());
    main.account().LoadSymbolMaster();
    const auto numberOf = [&](const char* tradingSymbol) {
        for (std::int32_t n = 1; n <= quotes().SymbolCount(); ++n)
            if (quotes().SymbolAt(n)->TradingSymbol == QLatin1String(tradingSymbol)) return n;
        return 0;
    };
    ASSERT_EQ(numberOf("NIFTY26DECFUT"), 1) << notices().join(u'\n').toStdString();
    const auto setPrice = [&](const char* tradingSymbol, double last) {
        SymbolRecord& s = *quotes().SymbolAt(numberOf(tradingSymbol));
        s.LastPrice = last;
        s.LastTradeTime = 20261214100000.0;
    };
    for (std::int32_t n = 2; n <= quotes().SymbolCount(); ++n) quotes().SymbolAt(n)->LastPrice = 100;
    setPrice("NIFTY26DECFUT", 22510);

    // Paper trading; the NFO session open; a SELL QIPL SWAP portfolio at the money, band 100.
    RobotSettings& settings = f.program->robotSettings();
    settings.StartTimeOn = 0;
    settings.StopNewOrderOn = 0;
    settings.StopTimeOn = 0;
    state().TradingType = TradingTypes::Automatic;
    state().TradingState = TradingStates::Paper;
    TAVOState& tavo = f.program->tavo();
    TAVOIncrementTable table;
    table.TableID = 1;
    table.Pattern = QStringLiteral("QIPL");
    table.TableName = QStringLiteral("QIPL TYPE 1");
    table.LastStage = 2;
    table.QtyA = {2, 3, 4};
    table.QtyB = {1, 1, 2};
    tavo.TAVOIncrementTables.assign(1, TAVOIncrementTable{});
    tavo.TAVOIncrementTables.push_back(table);
    tavo.TAVOIncrementTablesLoaded = true;
    TAVOPortfolio spread;
    spread.Underlying = QStringLiteral("NIFTY");
    spread.UnderlyingScripId = numberOf("NIFTY26DECFUT");
    spread.StrikeDifference = 50;
    spread.Moneyness = QStringLiteral("ATM");
    spread.MoneynessID = TAVOMoneyness::ATM;
    spread.StrikeProcessType = QStringLiteral("SWAP");
    spread.StrikeTypeID = TAVOStrikeTypes::Swap;
    spread.Pattern = QStringLiteral("QIPL");
    spread.PatternID = TAVOPatterns::QIPL;
    spread.IncrementalTable = table.TableName;
    spread.IncrementalTableID = 1;
    spread.StagePLCalc = QStringLiteral("Qty");
    spread.StagePLCalcID = TAVOStagePLCalcs::Quantity;
    spread.StageAdjustment = 100;
    spread.OrderType = QStringLiteral("SELL");
    spread.OrderTypeID = TAVOOrderTypes::Sell;
    spread.LotSize = 25;
    spread.LotMultiplier = 1;
    const std::int32_t id = tavo.AppendPortfolio(spread);
    tavo.TAVONfoSessionOpen = true;
    TAVOPortfolioCommands::SetRunning(main.tavo().services(), id, true,
                                      QString::fromLatin1(TAVOPortfolioCommands::kStartPrefix));
    ASSERT_TRUE(tavo.at(id).Running);

    // The portfolio window's timer steps the engine; the robot timer fills the legs on paper.
    const auto portfolioTick = [&] { main.tavo().engine().Tick({}); };
    const auto legs = [&]() -> std::pair<TradeManagerEntry*, TradeManagerEntry*> {
        const TAVOPortfolio& p = tavo.at(id);
        if (!state().isEntryId(p.CallTradeManagerID) || !state().isEntryId(p.PutTradeManagerID)) return {};
        return {&state().at(p.CallTradeManagerID), &state().at(p.PutTradeManagerID)};
    };
    const auto bothShort = [&] {
        const auto [call, put] = legs();
        return call && put && call->NetQty > 0 && put->NetQty > 0 && call->NetSide == QLatin1String("SELL") &&
               put->NetSide == QLatin1String("SELL");
    };
    for (int i = 0; i < 10 && !bothShort(); ++i) {
        portfolioTick();
        robotSecond();
    }
    ASSERT_TRUE(bothShort()) << notices().join(u'\n').toStdString();
    ASSERT_EQ(tavo.at(id).BasePrice, 22510);
    ASSERT_EQ(tavo.at(id).CallStrike, 22500);
    // The call rose against the short: the leg shows a loss.
    setPrice("NIFTY26DEC22500CE", 120);
    robotSecond();
    const std::int32_t callLoss = legs().first->MtoM;
    ASSERT_EQ(callLoss, -20 * legs().first->NetQty);  // sold at 100, now 120

    // The update: ACC and AXISBANK come first, the future and its options move up by two.
    const qsizetype before = notices().size();
    writeMaster(master, {{"ACC", 22}, {"AXISBANK", 5900}}, niftyRows());
    main.account().LoadSymbolMaster();
    ASSERT_EQ(numberOf("NIFTY26DECFUT"), 3);
    const TAVOPortfolio& p = tavo.at(id);
    EXPECT_EQ(p.UnderlyingScripId, 3);
    EXPECT_EQ(p.CallScripId, numberOf("NIFTY26DEC22500CE"));

    // The window's next tick, before any new tick of the feed: the prices are the ones held.
    portfolioTick();
    robotSecond();
    EXPECT_DOUBLE_EQ(p.UnderlyingLtp, 22510);
    EXPECT_DOUBLE_EQ(p.CallLtp, 120);
    EXPECT_FALSE(p.PLReportDone);
    EXPECT_EQ(p.BasePrice, 22510);
    EXPECT_EQ(p.UpperBreakPrice, 22610);
    EXPECT_EQ(p.LowerBreakPrice, 22410);
    const QStringList afterLoad = notices().mid(0, notices().size() - before);
    EXPECT_TRUE(afterLoad.filter(QStringLiteral("LTP: 0")).isEmpty()) << afterLoad.join(u'\n').toStdString();
    EXPECT_TRUE(afterLoad.filter(QStringLiteral("BreakDown")).isEmpty()) << afterLoad.join(u'\n').toStdString();
    EXPECT_TRUE(bothShort());
    EXPECT_EQ(legs().first->MtoM, callLoss);
    EXPECT_DOUBLE_EQ(legs().first->LTP, 120);

    // A rise through the band: the stage breaks upwards and both short legs are bought back.
    const std::int32_t oldCall = p.CallScripId;
    const std::int32_t oldPut = p.PutScripId;
    setPrice("NIFTY26DECFUT", 22650);
    portfolioTick();
    EXPECT_TRUE(notices().contains(QStringLiteral("BreakUp of the underlying price (22610) - LTP: 22650")))
        << notices().join(u'\n').toStdString();
    EXPECT_EQ(p.BasePrice, 22650);
    robotSecond();
    std::int32_t boughtBack = 0;
    for (const OrderRequest& r : orders().Requests().OrderRequests)
        boughtBack += (r.ScripID == oldCall || r.ScripID == oldPut) && r.BuySell == QLatin1String("BUY") &&
                      r.Status == OrderStatuses::Complete;
    EXPECT_EQ(boughtBack, 2);
}

}  // namespace
}  // namespace zentor
