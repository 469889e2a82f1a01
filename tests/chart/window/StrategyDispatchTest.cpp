// The strategy dispatch: the table's texts and menu items, the fallback to Dynamic, the option
// spreads' entry text and the failure line.

#include "chart/window/LiveTicks.h"
#include "tests/chart/window/ChartLiveFixture.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

class StrategyDispatch : public ChartLiveFixture, public ::testing::Test {
protected:
    StrategyDispatch() {
        // Every listed strategy and the fallback record their runs.
        for (const StrategyRow& row : StrategyTable()) {
            if (row.id == StrategyIds::Robotic) continue;
            services.strategies.Register(row.id,
                                         [this, id = row.id](ChartLiveWindow&, std::int16_t& c, bool flag) {
                                             runs.push_back({id, c, flag});
                                         });
        }
    }
    void dispatch(std::int16_t c) { GetIndicator_crossover(live, c); }

    struct Run {
        std::int32_t id;
        std::int16_t cLastRecrod;
        bool signalsOnly;
    };
    std::vector<Run> runs;
};

TEST_F(StrategyDispatch, TableRowsSetTheirTextRunTheirProcedureAndTickTheirItem) {
    struct Case {
        std::int32_t id;
        double box;
        const char* text;
        const char* item;
    };
    const Case cases[] = {
        {2, 0, "TimeBrkout", "mnuTimeBreakoutStrategy"}, {4, 12.5, "RenkoPro(12.5)", "mnuRenkoStrategy"},
        {4, 10, "RenkoPro(10)", "mnuRenkoStrategy"},     {4, 0, "RenkoPro(0)", "mnuRenkoStrategy"},
        {10, 0, "BandNFib", "mnuBandNFibBaseStratergy"}, {32, 0, "PHL Breakout", "mnuPHLBreakoutStrategy"},
    };
    for (const Case& c : cases) {
        runs.clear();
        menu.checked.clear();
        window->signal.ChartStrategyID = c.id;
        window->renko.RenkoBoxSize = c.box;
        dispatch(-1);
        EXPECT_EQ(window->signal.ChartStrategy, QLatin1String(c.text)) << c.id;
        ASSERT_EQ(runs.size(), 1u) << c.id;
        EXPECT_EQ(runs[0].id, c.id);
        EXPECT_EQ(runs[0].cLastRecrod, -1);
        EXPECT_FALSE(runs[0].signalsOnly);
        EXPECT_TRUE(menu.checked.contains(QLatin1String(c.item))) << c.id;
        EXPECT_EQ(window->signal.ChartStrategyID, c.id);
    }
}

TEST_F(StrategyDispatch, RoboticRunsNothingOnEveryCall) {
    window->signal.ChartStrategyID = StrategyIds::Robotic;
    dispatch(0);
    dispatch(-1);
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(window->signal.ChartStrategy, QStringLiteral("Robotic"));
    EXPECT_TRUE(menu.checked.contains(QStringLiteral("mnuRobotStrategy")));
}

TEST_F(StrategyDispatch, UnlistedIdsFallBackToDynamic) {
    for (const std::int32_t id : {0, 31, 33, -4}) {
        runs.clear();
        window->signal.ChartStrategyID = id;
        dispatch(0);
        EXPECT_EQ(window->signal.ChartStrategyID, StrategyIds::Dynamic) << id;
        EXPECT_EQ(window->signal.ChartStrategy, QStringLiteral("Dynamic")) << id;
        ASSERT_EQ(runs.size(), 1u) << id;
        EXPECT_EQ(runs[0].id, StrategyIds::Dynamic);
        EXPECT_TRUE(menu.checked.contains(QStringLiteral("mnuDynamicStrategy")));
    }
}

// The full run after a load judges the bars the chart holds. A chart opened before the scrip's first
// trade holds none, so its strategy judged nothing: the first run on the bars the ticks build is a
// full one, as on a chart loaded then; the runs after it judge the newest bar.
TEST_F(StrategyDispatch, AFullRunOverAChartWithoutBarsIsMadeUpByTheFirstRunOnBars) {
    struct Case {
        const char* name;
        int candles;  // the chart's bars at the load
        std::vector<std::int16_t> runs;
    };
    const Case cases[] = {
        {"opened before the first trade", 0, {0, 0, -1}},
        {"opened with bars", 2, {0, -1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runs.clear();
        live.ticks = LiveTickState{};
        quotes.BarsAt(1)->Bars.clear();
        window->signal.ChartStrategyID = 22;
        buildChart(c.candles);
        dispatch(0);
        // The trades of 10:05 and 10:06: the first opens the chart's first bar (or, after two
        // minutes of history, its third), the second its next.
        for (const double time : {20231215100505.0, 20231215100605.0, 20231215100625.0, 20231215100645.0}) {
            quote(101, time);
            AppendTickValue(live, 1);
            window->editing.m_EditingMode = false;
        }
        std::vector<std::int16_t> passes;
        for (const Run& r : runs) passes.push_back(r.cLastRecrod);
        EXPECT_EQ(passes, c.runs);
    }
}

TEST_F(StrategyDispatch, AStrategyNotYetRegisteredOnlyShowsItsChoice) {
    ChartLiveServices bare;
    ChartLiveWindow chart(*window, bare);
    chart.hooks.menu = &menu;
    window->signal.ChartStrategyID = 31;
    std::int16_t c = 0;
    GetIndicator_crossover(chart, c);
    EXPECT_EQ(window->signal.ChartStrategyID, StrategyIds::Dynamic);
    window->signal.ChartStrategyID = 12;
    GetIndicator_crossover(chart, c);
    EXPECT_EQ(window->signal.ChartStrategy, QStringLiteral("SuperTrend"));
    EXPECT_TRUE(menu.checked.contains(QStringLiteral("mnuSupertrendStrategy")));
    EXPECT_TRUE(eventLog.lines.isEmpty());
}

TEST_F(StrategyDispatch, AnItemUntickedElsewhereIsTickedAgain) {
    window->signal.ChartStrategyID = 25;
    dispatch(0);
    menu.SetChecked(QStringLiteral("mnuZigZagStrategy"), false);
    dispatch(-1);
    EXPECT_TRUE(menu.checked.contains(QStringLiteral("mnuZigZagStrategy")));
}

TEST_F(StrategyDispatch, OptionSpreadsTextAndItsTradeManagerEntry) {
    tradeManager.TradeManagerEntries.resize(3);
    window->scrip.TradeManagerID = 2;
    window->signal.ChartStrategyID = StrategyIds::OptionSpreads;
    window->optionSpreads.aOptionSpreadsType = 0;
    dispatch(0);
    EXPECT_EQ(window->signal.ChartStrategy, QStringLiteral("Sprd: Bttrfly+"));
    EXPECT_EQ(tradeManager.at(2).ChartStrategy, QStringLiteral("Sprd: Bttrfly+"));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].id, StrategyIds::OptionSpreads);

    window->optionSpreads.aOptionSpreadsType = 5;
    window->optionSpreads.aOptionSpreadsSubStgy = 5;
    dispatch(-1);
    EXPECT_EQ(window->signal.ChartStrategy, QStringLiteral("Pair: SuprTrnd"));
    EXPECT_EQ(tradeManager.at(2).ChartStrategy, QStringLiteral("Pair: SuprTrnd"));

    // A chart bound to no entry leaves the table's blank entry 0 alone.
    window->scrip.TradeManagerID = 0;
    dispatch(-1);
    EXPECT_TRUE(tradeManager.at(0).ChartStrategy.isEmpty());
}

TEST_F(StrategyDispatch, DisabledOptionSpreadsRunsDynamic) {
    menu.disabled.insert(QStringLiteral("mnuOptionSpreads"));
    window->signal.ChartStrategyID = StrategyIds::OptionSpreads;
    dispatch(0);
    EXPECT_EQ(window->signal.ChartStrategyID, StrategyIds::Dynamic);
    EXPECT_EQ(window->signal.ChartStrategy, QStringLiteral("Dynamic"));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].id, StrategyIds::Dynamic);
}

TEST_F(StrategyDispatch, AnEntryBeyondTheTableStopsTheDispatchWithOneLine) {
    window->scrip.TradeManagerID = 9;
    window->signal.ChartStrategyID = StrategyIds::OptionSpreads;
    dispatch(-1);
    EXPECT_TRUE(runs.empty());
    EXPECT_FALSE(menu.checked.contains(QStringLiteral("mnuOptionSpreads")));
    ASSERT_EQ(eventLog.lines.size(), 1);
    EXPECT_TRUE(eventLog.lines[0].startsWith(QStringLiteral("StrategyCrossover>>Err.Decr: ")));
    EXPECT_TRUE(eventLog.lines[0].endsWith(QStringLiteral("Err.No: 9")));
    // The text was set before the failing step.
    EXPECT_EQ(window->signal.ChartStrategy, QStringLiteral("Sprd: Bttrfly+"));
}

}  // namespace
}  // namespace zentor::test
