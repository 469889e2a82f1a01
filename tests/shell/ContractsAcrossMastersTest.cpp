// What the trader keeps by symbol number across a new symbol master, in the real main window: a
// workspace, a chart file, the quantity last set for a scrip, a watch list, an option spread's legs
// and a chart's backfill on its way. The new master gives SBIN's number to AXISBANK and no longer has
// INFY: each keeps its own contract, and what the master no longer has opens nothing and says so.

#include "base/MasterDatabase.h"
#include "chart/control/ChartFiles.h"
#include "chart/forms/ChartCycle.h"
#include "chart/forms/ChartDesk.h"
#include "chart/forms/FrmChart.h"
#include "chart/forms/MdlChart.h"
#include "chart/forms/MdlChartFiles.h"
#include "chart/window/ChartBackfill.h"
#include "chart/window/ChartTimer.h"
#include "chart/window/ChartWindow.h"
#include "marketdata/MdlServerClock.h"
#include "marketdata/QuoteStore.h"
#include "marketwatch/MarketWatchRules.h"
#include "marketwatch/WatchListStore.h"
#include "marketwatch/windows/FrmMarketWatch.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/FlexGridModel.h"
#include "platform/IniFile.h"
#include "settings_store/SettingsStore.h"
#include "shell/AccountServices.h"
#include "shell/FrmMessageEvents.h"
#include "shell/MDIMain.h"
#include "shell/MainMenu.h"
#include "shell/MarketWatchDesk.h"
#include "strategies/framework/StrategyChart.h"
#include "tests/shell/MasterTable.h"
#include "tests/shell/ProgramFixture.h"
#include "tests/shell/WorkspaceDialogHand.h"
#include "tests/support/PrintQString.h"
#include "trademanager/TradeManagerEntry.h"

#include <gtest/gtest.h>

#include <QAction>

namespace zentor {
namespace {

using test::writeMaster;

class ContractsAcrossMasters : public ::testing::Test {
public:
    ContractsAcrossMasters() : main(*f.program) {
        test::chartMorning(f, main);
        test::answerMessageBoxes(main, answered);  // the workspace dialog's confirmation
        EXPECT_TRUE(main.account().master().OpenMasterDatabase());
        // A chart file that cannot be loaded is told in a message box as well as the event log.
        main.chartDesk().shell().criticalMessage = [this](const QString& text, const QString&) { boxes << text; };
    }

    QuoteStore& quotes() { return f.program->quotes(); }
    db::Database& master() { return main.account().master().MasterDB(); }
    std::int32_t number(const char* tradingSymbol) {
        for (std::int32_t n = 1; n <= quotes().SymbolCount(); ++n)
            if (quotes().SymbolAt(n)->TradingSymbol == QLatin1String(tradingSymbol)) return n;
        return 0;
    }
    QString tradingSymbol(std::int32_t n) {
        const SymbolRecord* s = quotes().SymbolAt(n);
        return s ? s->TradingSymbol : QString();
    }
    // The master of the morning: SBIN is 2, INFY 3.
    void morningMaster() {
        writeMaster(master(), {{"ACC", 22}, {"SBIN", 3045}, {"INFY", 1594}, {"TCS", 11536}});
        load();
    }
    // The update: AXISBANK takes number 2, SBIN moves to 3, INFY is gone, TCS keeps 4.
    void updatedMaster() {
        writeMaster(master(), {{"ACC", 22}, {"AXISBANK", 5900}, {"SBIN", 3045}, {"TCS", 11536}});
        load();
    }
    // The program's own load, then the morning's minutes of every symbol, its history already here.
    void load() {
        main.account().LoadSymbolMaster();
        for (std::int32_t n = 1; n <= quotes().SymbolCount(); ++n) {
            quotes().SymbolAt(n)->SegmentEnabled = true;
            auto& bars = quotes().BarsAt(n)->Bars;
            bars.assign(1, TickBar{});
            const double base = 100.0 * n;
            for (int m = 15; m < 105; ++m)
                bars.push_back(TickBar{m - 14, 20261214090000.0 + (m / 60) * 10000 + (m % 60) * 100, base, base + 1,
                                       base - 1, base, 10});
            main.chartLive().backfill.of(quotes(), n).BackfillDone = true;
        }
    }
    FrmChart* openChart(const char* tradingSymbol) {
        MdlChart::OpenChartWindow(main.chartDesk(), ChartDesk::FormName(), number(tradingSymbol), false);
        const std::vector<FrmChart*> forms = main.chartDesk().Forms();
        return forms.empty() ? nullptr : forms.back();
    }
    void cycleCharts(int times = 10) {
        for (int i = 0; i < times; ++i)
            for (FrmChart* form : main.chartDesk().Forms()) main.chartCycle().liveOf(form)->timTimer_Timer();
    }
    // The trading symbols the open chart windows show, oldest first.
    QStringList chartSymbols() {
        QStringList symbols;
        for (FrmChart* form : main.chartDesk().Forms())
            symbols << tradingSymbol(ScripNumberOfText(form->chartWindow().Tag));
        return symbols;
    }
    std::int32_t chartQuantity(FrmChart* form) {
        const std::int32_t id = form->chartWindow().scrip.TradeManagerID;
        const TradeManagerState& table = f.program->tradeManager();
        return id >= 1 && id <= table.upperBound() ? table.at(id).Quantity : -1;
    }
    // The quantity the trader last set for the scrip (the trade manager's editor and the market watch
    // store it so).
    void setQuantity(const char* tradingSymbol, std::int32_t quantity) {
        f.program->settings().QtyHistoryValue(QStringLiteral("NSE"), number(tradingSymbol), 1, quantity);
    }
    std::int32_t storedQuantity(std::int32_t n) {
        return f.program->settings().QtyHistoryValue(QStringLiteral("NSE"), n, 0, 0);
    }
    QStringList notices() {
        QStringList texts;
        const EventLogBook& book = main.messageEvents().book();
        for (int r = 1; r <= book.notices(); ++r) texts << book.data(book.index(r, 1)).toString();
        return texts;
    }
    std::string told() { return notices().join(u'\n').toStdString(); }

    test::ProgramFixture f;
    MDIMain main;
    QStringList boxes;
    QStringList answered;
};

TEST_F(ContractsAcrossMasters, AWorkspaceReopensItsContractsWithTheirQuantities) {
    morningMaster();
    setQuantity("SBIN-EQ", 75);
    setQuantity("INFY-EQ", 40);
    openChart("SBIN-EQ");
    openChart("INFY-EQ");
    cycleCharts();
    ASSERT_EQ(chartSymbols(), QStringList({"SBIN-EQ", "INFY-EQ"}));
    ASSERT_EQ(chartQuantity(main.chartDesk().Forms()[0]), 75);
    ASSERT_TRUE(test::saveWorkspace(main, QStringLiteral("DESK")));

    updatedMaster();
    ASSERT_EQ(number("SBIN-EQ"), 3);
    ASSERT_TRUE(test::loadWorkspace(main, QStringLiteral("DESK")));
    cycleCharts();

    // SBIN under its new number with its own quantity; nothing of AXISBANK, which holds SBIN's old
    // number; INFY not at all, and the event log says why.
    EXPECT_EQ(chartSymbols(), QStringList({"SBIN-EQ"})) << told();
    ASSERT_EQ(main.chartDesk().Forms().size(), 1u);
    EXPECT_EQ(chartQuantity(main.chartDesk().Forms()[0]), 75);
    EXPECT_EQ(storedQuantity(number("AXISBANK-EQ")), 0);
    EXPECT_EQ(notices()
                  .filter(QStringLiteral("Workspace DESK: INFY-EQ (NSE) is no longer in the scrip master; its "
                                         "chart is not opened."))
                  .size(),
              1)
        << told();
}

// A layout and a quantity file written before contracts were kept hold numbers only: they load by
// the number, as they always did. A quantity stored for the contract afterwards is never read for
// another contract that takes the number later.
TEST_F(ContractsAcrossMasters, NumberOnlyLayoutsAndQuantitiesLoadAsBefore) {
    morningMaster();
    RegistryStore& registry = f.program->registry();
    const QString key = QStringLiteral("SOFTWARE\\") + f.program->shell().ProductName +
                        QStringLiteral("\\Workspace Layouts\\OLD");
    for (const auto& [name, value] : {std::pair{"_CHART", "2"}, std::pair{"1", "3"}, std::pair{"2", "4"}}) {
        QByteArray data = QByteArray(value);
        data.append('\0');
        ASSERT_TRUE(registry.createKey(HKEY_CURRENT_USER, key));
        ASSERT_TRUE(registry.setValue(HKEY_CURRENT_USER, key, QString::fromLatin1(name), RegType::Sz, data));
    }
    IniFile quantities(f.root.path(QStringLiteral("\\settings\\QtyHistory.ini")));
    quantities.write(QStringLiteral("NSE"), QStringLiteral("2"), QStringLiteral("60"));
    quantities.write(QStringLiteral("NSE"), QStringLiteral("3"), QStringLiteral("25"));

    EXPECT_EQ(storedQuantity(2), 60);
    ASSERT_TRUE(test::loadWorkspace(main, QStringLiteral("OLD")));
    cycleCharts();
    EXPECT_EQ(chartSymbols(), QStringList({"INFY-EQ", "TCS-EQ"})) << told();
    ASSERT_EQ(main.chartDesk().Forms().size(), 2u);
    EXPECT_EQ(chartQuantity(main.chartDesk().Forms()[0]), 25);

    // SBIN's quantity set again now goes with SBIN, and number 2 keeps nothing for AXISBANK.
    setQuantity("SBIN-EQ", 90);
    updatedMaster();
    EXPECT_EQ(storedQuantity(number("SBIN-EQ")), 90);
    EXPECT_EQ(storedQuantity(number("AXISBANK-EQ")), 0);
}

TEST_F(ContractsAcrossMasters, AChartFileOpensItsContract) {
    morningMaster();
    const QString folder = f.root.root().root() + QStringLiteral("/Chart");
    QString answer;
    main.chartDesk().shell().fileDialog = [&answer](const FileDialogRequest&) -> std::optional<FileDialogAnswer> {
        return FileDialogAnswer{answer, 2};
    };
    const auto save = [&](const char* symbol, const QString& file) {
        FrmChart* form = openChart(symbol);
        cycleCharts();
        main.chartDesk().SetActiveChart(form->hWnd());
        answer = folder + u'/' + file;
        return MdlChart::SaveChart(main.chartDesk(), QString::fromLatin1(symbol));
    };
    ASSERT_EQ(save("SBIN-EQ", QStringLiteral("sbin.zvc")), MdlChart::FileOutcome::Done);
    ASSERT_EQ(save("INFY-EQ", QStringLiteral("infy.zvc")), MdlChart::FileOutcome::Done);

    updatedMaster();
    FrmChart* acc = openChart("ACC-EQ");
    cycleCharts();
    main.chartDesk().SetActiveChart(acc->hWnd());
    answer = folder + QStringLiteral("/sbin.zvc");
    ASSERT_EQ(MdlChart::OpenChart(main.chartDesk()), MdlChart::FileOutcome::Done);
    cycleCharts();
    EXPECT_EQ(tradingSymbol(ScripNumberOfText(acc->chartWindow().Tag)), QStringLiteral("SBIN-EQ")) << told();

    // INFY's file opens nothing: the chart stays on SBIN, and the trader is told why.
    answer = folder + QStringLiteral("/infy.zvc");
    EXPECT_EQ(MdlChart::OpenChart(main.chartDesk()), MdlChart::FileOutcome::Failed);
    cycleCharts();
    EXPECT_EQ(tradingSymbol(ScripNumberOfText(acc->chartWindow().Tag)), QStringLiteral("SBIN-EQ"));
    EXPECT_EQ(notices().filter(QStringLiteral("INFY-EQ (NSE) is no longer in the scrip master")).size(), 1)
        << told();
    EXPECT_EQ(boxes.filter(QStringLiteral("INFY-EQ (NSE) is no longer in the scrip master")).size(), 1);

    // A file saved before contracts were kept holds the number alone, and opens it as it always did.
    ChartFiles::SaveFile(acc->chartWindow().StockChart, folder + QStringLiteral("/old.zvc"));
    FrmChart* other = openChart("TCS-EQ");
    cycleCharts();
    main.chartDesk().SetActiveChart(other->hWnd());
    answer = folder + QStringLiteral("/old.zvc");
    ASSERT_EQ(MdlChart::OpenChart(main.chartDesk()), MdlChart::FileOutcome::Done);
    cycleCharts();
    EXPECT_EQ(other->chartWindow().Tag, QString::number(number("SBIN-EQ")));
}

TEST_F(ContractsAcrossMasters, WatchListsKeepTheirContracts) {
    morningMaster();
    WatchListStore& store = main.marketWatch().store();
    std::int32_t mine = 0;
    ASSERT_EQ(store.CreateGroup(QStringLiteral("MINE"), &mine), GroupChange::Done);
    ASSERT_EQ(store.AddScripToGroup(mine, number("SBIN-EQ")), GroupChange::Done);
    ASSERT_EQ(store.AddScripToGroup(mine, number("INFY-EQ")), GroupChange::Done);
    // A list stored before contracts were kept: its member is its number alone.
    std::int32_t old = 0;
    ASSERT_EQ(store.CreateGroup(QStringLiteral("OLD"), &old), GroupChange::Done);
    ASSERT_TRUE(master().exec(QStringLiteral("INSERT INTO Group_Symbol (ID, GroupID, ScripID) VALUES (?, ?, ?)"),
                              {store.GetNextGroupSymbolId(), old, number("SBIN-EQ")}));
    const auto members = [&](const char* group) {
        QStringList names;
        for (const GroupScripRow& row : store.GroupScrips(QString::fromLatin1(group), GroupRowOrder::AsStored))
            names << row.ScripName + u'#' + QString::number(row.Id);
        names.sort();
        return names;
    };
    ASSERT_EQ(members("MINE"), QStringList({"INFY#3", "SBIN#2"}));
    // The list in the market watch, whose rows hold the symbol numbers they paint.
    main.menu().action(QStringLiteral("mnuMarketWatch"))->trigger();
    auto* watch = main.findChild<FrmMarketWatch*>();
    ASSERT_NE(watch, nullptr);
    watch->RaiseGroupMasters(mine, QStringLiteral("MINE"), false);
    const grid::FlexGridModel& rows = watch->FlxMarketWatch().gridModel();
    ASSERT_EQ(rows.rows(), 3);
    ASSERT_EQ(rows.text(1, MarketWatchColumns::Id), QStringLiteral("2"));

    updatedMaster();
    EXPECT_EQ(members("MINE"), QStringList({"SBIN#3"})) << told();
    // SBIN's row paints SBIN; INFY's row paints no symbol (AXISBANK has SBIN's old number, SBIN
    // INFY's).
    EXPECT_EQ(rows.text(1, MarketWatchColumns::Id), QStringLiteral("3"));
    EXPECT_LT(rows.text(2, MarketWatchColumns::Id).toInt(), 0);
    EXPECT_EQ(members("OLD"), QStringList({"SBIN#3"}));
    EXPECT_EQ(notices()
                  .filter(QStringLiteral("Watch list MINE: INFY-EQ (NSE) is no longer in the scrip master"))
                  .size(),
              1)
        << told();

    // A later master that has INFY again brings it back to its list.
    writeMaster(master(), {{"ACC", 22}, {"AXISBANK", 5900}, {"INFY", 1594}, {"SBIN", 3045}});
    load();
    EXPECT_EQ(members("MINE"), QStringList({"INFY#3", "SBIN#4"}));
    EXPECT_EQ(members("OLD"), QStringList({"SBIN#4"}));
    EXPECT_EQ(notices().filter(QStringLiteral("Watch list MINE: INFY-EQ (NSE) is in the scrip master again")).size(),
              1);
}

// An option spread's chain and legs are built on a full recompute only: across a new master each leg
// keeps its option, so its premium is its own; an option the master no longer has is offered to no
// leg.
TEST_F(ContractsAcrossMasters, SpreadLegsKeepTheirOptions) {
    writeMaster(master(), {{"NIFTY", 26000},
                           {"NIFTY17DEC2620300CE", 3000101},
                           {"NIFTY17DEC2620300PE", 3000201},
                           {"NIFTY24DEC2620300CE", 3000301},
                           {"NIFTY24DEC2620300PE", 3000401}});
    load();
    FrmChart* form = openChart("NIFTY-EQ");
    cycleCharts();
    ChartStrategyState& state = StrategyStateOf(*main.chartCycle().liveOf(form));
    state.OptionChain.resize(1);
    state.SpreadLegs.resize(1);
    for (const char* option : {"NIFTY17DEC2620300CE", "NIFTY24DEC2620300CE", "NIFTY24DEC2620300PE"}) {
        OptionChainRow row;
        row.ScripId = number(option);
        row.TradingSymbol = QString::fromLatin1(option);
        row.IsValid = true;
        state.OptionChain.push_back(row);
    }
    SpreadLeg call;
    call.LegNo = 1;
    call.ScripId = number("NIFTY24DEC2620300CE");
    call.TradingSymbol = QStringLiteral("NIFTY24DEC2620300CE");
    SpreadLeg put = call;
    put.LegNo = 2;
    put.ScripId = number("NIFTY24DEC2620300PE");
    put.TradingSymbol = QStringLiteral("NIFTY24DEC2620300PE");
    state.SpreadLegs.push_back(call);
    state.SpreadLegs.push_back(put);

    // The week after: the 17 December options have expired, the 24th's move up, the 31st's follow.
    writeMaster(master(), {{"NIFTY", 26000},
                           {"NIFTY24DEC2620300CE", 3000301},
                           {"NIFTY24DEC2620300PE", 3000401},
                           {"NIFTY31DEC2620300CE", 3000501},
                           {"NIFTY31DEC2620300PE", 3000601}});
    load();
    quotes().SymbolAt(number("NIFTY24DEC2620300CE"))->LastPrice = 112.5;
    quotes().SymbolAt(number("NIFTY31DEC2620300CE"))->LastPrice = 171.25;
    quotes().SymbolAt(number("NIFTY24DEC2620300PE"))->LastPrice = 96;

    for (std::size_t leg = 1; leg < state.SpreadLegs.size(); ++leg) {
        const SpreadLeg& l = state.SpreadLegs[leg];
        EXPECT_EQ(tradingSymbol(l.ScripId), l.TradingSymbol) << leg;
    }
    const SymbolRecord* call24 = quotes().SymbolAt(state.SpreadLegs[1].ScripId);
    ASSERT_NE(call24, nullptr);
    EXPECT_DOUBLE_EQ(call24->LastPrice, 112.5);
    EXPECT_LT(state.OptionChain[1].ScripId, 0);
    EXPECT_FALSE(state.OptionChain[1].IsValid);
    for (std::size_t row = 2; row < state.OptionChain.size(); ++row) {
        EXPECT_EQ(tradingSymbol(state.OptionChain[row].ScripId), state.OptionChain[row].TradingSymbol) << row;
        EXPECT_TRUE(state.OptionChain[row].IsValid);
    }
}

// A chart's backfill asked for before the update and answered after it fills its own contract's
// candles, not those of the contract that took its number.
TEST_F(ContractsAcrossMasters, ABackfillOnItsWayFillsItsOwnContract) {
    morningMaster();
    ChartLiveServices& live = main.chartLive();
    QStringList asked;
    QString answer = QStringLiteral("00");  // not come yet
    live.reqToDownload = [&asked](const QString& url, const QString&) {
        asked << url;
        return true;
    };
    live.getFromDownload = [&answer](const QString&, const QString&) { return answer; };
    live.backfill.of(quotes(), number("SBIN-EQ")).BackfillDone = false;
    FrmChart* form = openChart("SBIN-EQ");
    cycleCharts(3);
    ASSERT_EQ(asked.size(), 1);

    updatedMaster();
    live.backfill.of(quotes(), number("SBIN-EQ")).BackfillDone = false;
    quotes().BarsAt(number("AXISBANK-EQ"))->Bars.assign(1, TickBar{});
    quotes().BarsAt(number("SBIN-EQ"))->Bars.assign(1, TickBar{});
    answer = QStringLiteral("20261214091500,810,812,809,811,500|20261214091600,811,813,810,812,400|");
    cycleCharts(3);

    EXPECT_EQ(asked.size(), 1);  // the answer on its way was taken, not asked again
    EXPECT_EQ(quotes().BarsAt(number("AXISBANK-EQ"))->Bars.size(), 1u) << told();
    EXPECT_EQ(quotes().BarsAt(number("SBIN-EQ"))->Bars.size(), 3u);
    EXPECT_EQ(tradingSymbol(ScripNumberOfText(form->chartWindow().Tag)), QStringLiteral("SBIN-EQ"));
}

}  // namespace
}  // namespace zentor
