// Option Spreads up to the leg table: the guard, the settings and the reset of a full recompute,
// the option chain (one expiry, calls and puts paired within it), the underlying check, the paired
// base strategy as signal source, the newest-bar values and the entry time, the strike selection,
// the leg table and the binding of the legs to their own trade-manager entries, over several bars.

#include "tests/strategies/spreads/SpreadsFixture.h"

#include "chart/window/ChartWindow.h"
#include "strategies/StrategyCatalog.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

namespace Kind = StrategySignalKind;

// Steps of one call taken singly, and the setups the cases share.
class SpreadSteps : public SpreadsFixture {
public:
    // A run object over the chart for stepping single steps.
    struct Stepper {
        StrategyChart chart;
        OptionSpreadsRun run;
        Stepper(SpreadsFixture& f, bool lastRecordOnly) : chart(f.chart()), run(chart, lastRecordOnly) {}
    };

    // Near calls and puts priced so that 22000 is the closest pair (call 120.10, put `put`), with
    // the neighbouring symbols giving distances of 30 (above) and 50 (below) from the call.
    void atmPrices(double put) { prices({220, 170.10, 120.10, 90.10, 60}, {20, 60, put, 140, 190}); }

    // A full recompute with these settings, then the strike selection on its own.
    std::int32_t select(std::int32_t type, std::int32_t strikeType, std::int32_t direction = 0) {
        writeSpreads("StrategyType=" + QByteArray::number(type) + "\r\nStrick Price Type=" +
                     QByteArray::number(strikeType) + "\r\nOrder Directions=" + QByteArray::number(direction) +
                     "\r\n");
        fullRun();
        Stepper step(*this, true);
        step.run.SelectStrikes();
        selected = {step.run.PremiumImbalance, step.run.RebalanceStep, step.run.BalanceTolerance, step.run.AtmSide};
        return state().AtmStrike;
    }
    struct Selected {
        double imbalance = 0;
        std::int32_t step = 0, tolerance = 0, side = 0;
    } selected;

    // An at-the-money spread (22000 call and put; for the butterflies also 22100 call and 21900
    // put) built from the chain.
    void buildLegs(std::int32_t type = 4) {
        loadIndexChart();
        writeSpreads("StrategyType=" + QByteArray::number(type) + "\r\n");
        fullRun();
        state().AtmCEStrike = 22000;
        state().AtmPEStrike = 22000;
        if (type <= 1) {
            state().OtmCEStrike = 22100;
            state().OtmPEStrike = 21900;
            params().aOptionOtmIsBand = 1;
        }
        params().aOptionAtmIsBand = 1;
        Stepper step(*this, true);
        step.run.RebuildSpreadLegs();
    }
    void bind() {
        Stepper step(*this, true);
        step.run.BindSpreadLegs();
    }
    TradeManagerEntry& entryOf(const SpreadLeg& leg) { return tradeManager.at(leg.TradeManagerID); }
    void expectEntryZeroBlank() {
        const TradeManagerEntry& zero = tradeManager.TradeManagerEntries[0];
        EXPECT_FALSE(zero.InUse);
        EXPECT_FALSE(zero.PairOn);
        EXPECT_FALSE(zero.RobotTradeOn);
        EXPECT_EQ(zero.ScripID, 0);
        EXPECT_EQ(zero.Quantity, 0);
        EXPECT_EQ(zero.StopCode, 0);
        EXPECT_EQ(zero.OrderDirections, 0);
        EXPECT_EQ(zero.ParentTradeManagerID, 0);
        EXPECT_EQ(zero.StraddleTradeManagerID, 0);
    }
};

class OptionSpreadsTest : public SpreadSteps, public ::testing::Test {};

// ---------------------------------------------------------------- guard, settings, reset

TEST_F(OptionSpreadsTest, AChartSetToOptionSpreadsRunsItThroughTheDispatch) {
    loadIndexChart();
    RegisterStrategies(services.strategies, strategies);
    writeSpreads("StrategyType=5\r\nPair Strategy=4\r\n");
    std::int16_t full = 0;
    live.GetIndicator_crossover(full);
    EXPECT_EQ(window->signal.ChartStrategyID, StrategyIds::OptionSpreads);
    EXPECT_TRUE(menu.checked.contains(QStringLiteral("mnuOptionSpreads")));
    EXPECT_EQ(chain().size(), 11u);
    EXPECT_TRUE(state().UnderlyingOk);
    // The dispatch names the spread by the type it held before the call; the next call shows the
    // paired base strategy.
    EXPECT_EQ(window->signal.ChartStrategy, QStringLiteral("Sprd: Bttrfly+"));
    live.GetIndicator_crossover(full);
    EXPECT_EQ(window->signal.ChartStrategy, QStringLiteral("Pair: TimeBrkout"));
    EXPECT_EQ(tradeManager.at(1).ChartStrategy, QStringLiteral("Pair: TimeBrkout"));
}

TEST_F(OptionSpreadsTest, AChartOfOneBarIsLeftUntouched) {
    loadIndexChart(1);
    window->signal.StockTrend = Kind::Buy;
    params().aOptionSpreadsType = 3;
    fullRun();
    EXPECT_EQ(window->signal.StockTrend, Kind::Buy);
    EXPECT_EQ(params().aOptionSpreadsType, 3);
    EXPECT_EQ(chain().size(), 1u);
}

TEST_F(OptionSpreadsTest, SettingsAreReadWithTheirDefaultsAndConversions) {
    struct Case {
        const char* name;
        QByteArray keys;
        std::int32_t type, strikeType, premium, direction, reversalType;
        double reversalPoint;
        std::int32_t adjustment, proSpreadType;
        double adjustmentPrc;
    };
    const Case cases[] = {
        // A missing section: every default; Butterfly + does not read the Butterfly Pro prices.
        {"MissingSection", "", 0, 1, 300, 0, 0, 10, 0, 1, 7},
        {"NumbersRoundHalfToEven", "StrategyType=2.5\r\nStrick Price Premium=250.5\r\nOrder Directions=1x\r\n", 2, 1,
         250, 1, 0, 10, 0, 1, 7},
        // Butterfly Pro reads its prices; an adjustment of 0 becomes 25.
        {"ButterflyProAdjustmentZero", "StrategyType=1\r\nButterfly Adjestment %=0\r\nButterfly ShortPrc=61.5\r\n", 1,
         1, 300, 0, 0, 10, 0, 1, 25},
        // A Candle + band keeps a width of 0; a Point band of 0 becomes 10.
        {"CandleBandKeepsZero", "StrategyType=2\r\nSL Reversal Type=2\r\nSL Reversal Point=0\r\n", 2, 1, 300, 0, 2, 0,
         0, 1, 7},
        {"PointBandZeroBecomesTen", "StrategyType=2\r\nSL Reversal Point=0\r\n", 2, 1, 300, 0, 0, 10, 0, 1, 7},
        // The strict keys: a text that is no number keeps the member (the reset's 1, the previous 0).
        {"StrictKeysRefuseText", "ButterflyAdjestment=yes\r\nButterflyProSpreadType=two\r\n", 0, 1, 300, 0, 0, 10, 0,
         1, 7},
        {"StrictKeysRead", "ButterflyAdjestment=1\r\nButterflyProSpreadType=0\r\n", 0, 1, 300, 0, 0, 10, 1, 0, 7},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        SpreadsFixture f;
        f.loadIndexChart();
        f.writeSpreads(t.keys);
        f.params().aOptionButterflyAdjestmentPrc = 7;
        f.fullRun();
        const OptionSpreadParams& p = f.params();
        EXPECT_EQ(p.aOptionSpreadsType, t.type);
        EXPECT_EQ(p.aOptionStrickPrcType, t.strikeType);
        EXPECT_EQ(p.aOptionStrickPrcPremium, t.premium);
        EXPECT_EQ(p.aOptionOrderDirection, t.direction);
        EXPECT_EQ(p.aOptionSLReversalType, t.reversalType);
        EXPECT_DOUBLE_EQ(p.aOptionSLReversalPoint, t.reversalPoint);
        EXPECT_EQ(p.aOptionButterflyAdjestment, t.adjustment);
        EXPECT_EQ(p.aOptionButterflyProSpreadType, t.proSpreadType);
        EXPECT_DOUBLE_EQ(p.aOptionButterflyAdjestmentPrc, t.adjustmentPrc);
        EXPECT_DOUBLE_EQ(p.aOptionEntryTime, 9.0 / 24 + 16.0 / 1440);
        const bool strictFailed = t.keys.contains("yes");
        EXPECT_EQ(f.errorLog().contains(QStringLiteral("Chart>>OptionSpreads.. : ")), strictFailed);
    }
}

TEST_F(OptionSpreadsTest, AFullRecomputeResetsTheWorkingStateButKeepsTheImpliedPrice) {
    loadIndexChart();
    writeSpreads("StrategyType=4\r\n");
    window->signal.StockTrend = Kind::Sell;
    window->signal.CurrentSignalRecord = 7;
    OptionSpreadsState& s = state();
    s.SyntheticPrice = 22020;
    s.LegsBound = true;
    s.SignalState = 1;
    s.SignalTrend = Kind::Buy;
    s.AtmCEStrike = 22000;
    legs().push_back(SpreadLeg{});
    params().aOptionButterflyBookingPoint = 3;
    params().aOptionOpenCandle = 12;
    fullRun();
    EXPECT_TRUE(window->signal.StockTrend.isEmpty());
    EXPECT_EQ(window->signal.CurrentSignalRecord, 0);
    EXPECT_EQ(s.SyntheticPrice, 22020);
    EXPECT_FALSE(s.LegsBound);
    EXPECT_EQ(s.SignalState, 0);
    EXPECT_TRUE(s.SignalTrend.isEmpty());
    EXPECT_EQ(s.AtmCEStrike, 0);
    EXPECT_EQ(legs().size(), 1u);
    EXPECT_DOUBLE_EQ(params().aOptionButterflyBookingPoint, 40);
    EXPECT_DOUBLE_EQ(params().aOptionButterflyThresholdPrc, 10);
    EXPECT_EQ(params().aOptionOpenCandle, 0);
    // The chain was built again and the underlying is supported.
    EXPECT_TRUE(s.ChainReady);
    EXPECT_TRUE(s.UnderlyingOk);
}

// ---------------------------------------------------------------- option chain and underlying

TEST_F(OptionSpreadsTest, TheChainHoldsTheNearestExpiryWithCallsAndPutsPairedWithinIt) {
    loadIndexChart();
    fullRun();
    const std::vector<OptionChainRow>& rows = chain();
    // Ten options of the near expiry, in symbol order; not the next expiry, not BANKNIFTY, not
    // the inactive call.
    ASSERT_EQ(rows.size(), 11u);
    for (int k = 0; k < 5; ++k) {
        const OptionChainRow& ce = rows[std::size_t(1 + k)];
        const OptionChainRow& pe = rows[std::size_t(6 + k)];
        EXPECT_EQ(ce.ScripId, kFirstCall + k);
        EXPECT_EQ(ce.Strike, kStrikes[k]);
        EXPECT_EQ(ce.OptionType, QStringLiteral("CE"));
        EXPECT_EQ(ce.PairScripId, kFirstPut + k);
        EXPECT_EQ(pe.PairScripId, kFirstCall + k);
        EXPECT_TRUE(ce.IsValid);
    }
    EXPECT_EQ(params().aOptionStartCE, 21900);
    EXPECT_EQ(params().aOptionEndCE, 22100);
    EXPECT_EQ(params().aOptionStartPE, 21900);
    EXPECT_EQ(params().aOptionEndPE, 22100);
}

TEST_F(OptionSpreadsTest, TheSettingsMayNameTheExpiryOfTheChain) {
    loadIndexChart();
    writeSpreads("Expiry=28DEC2023\r\n");
    fullRun();
    ASSERT_EQ(chain().size(), 3u);
    EXPECT_EQ(chain()[1].ScripId, kNextCall);
    EXPECT_EQ(chain()[1].PairScripId, kNextPut);
    EXPECT_EQ(chain()[2].PairScripId, kNextCall);
}

TEST_F(OptionSpreadsTest, APassedExpiryIsNotTheNearest) {
    loadIndexChart();
    for (int k = 0; k < 5; ++k) {
        quotes.SymbolAt(kFirstCall + k)->Expiry = QStringLiteral("14DEC2023");
        quotes.SymbolAt(kFirstPut + k)->Expiry = QStringLiteral("14DEC2023");
    }
    fullRun();
    ASSERT_EQ(chain().size(), 3u);
    EXPECT_EQ(chain()[1].ScripId, kNextCall);
}

TEST_F(OptionSpreadsTest, AnUnsupportedUnderlyingEndsTheCallAndStopsARobotEntry) {
    struct Case {
        const char* name;
        const char* instName;
        const char* scripName;
        bool robot;
        bool supported;
    };
    const Case cases[] = {
        {"NiftyIndex", "INDEX", "NIFTY 50", true, true},
        {"BankNiftyFuture", "FUTIDX", "BANKNIFTY", true, true},
        {"Stock", "EQ", "ACME", true, false},
        {"StockWithoutRobot", "EQ", "ACME", false, false},
        {"NiftyOption", "OPTIDX", "NIFTY", true, false},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        SpreadsFixture f;
        f.loadIndexChart();
        TradeManagerEntry& e = f.tradeManager.at(1);
        e.InstName = QLatin1String(t.instName);
        e.ScripName = QLatin1String(t.scripName);
        e.RobotTradeOn = t.robot;
        f.fullRun();
        EXPECT_EQ(f.state().UnderlyingOk, t.supported);
        EXPECT_EQ(e.TradingStopped, !t.supported && t.robot);
        EXPECT_EQ(e.StopCode, !t.supported && t.robot ? StopCodes::OptionSpreads : StopCodes::None);
    }
}

TEST_F(OptionSpreadsTest, AChartWithoutAnEntryNeverWritesEntryZero) {
    loadIndexChart();
    window->scrip.TradeManagerID = 0;
    fullRun();
    nextBar({22030, 22033, 22027, 22031});
    EXPECT_FALSE(state().UnderlyingOk);
    EXPECT_EQ(tradeManager.TradeManagerEntries[0].StopCode, 0);
    EXPECT_EQ(tradeManager.TradeManagerEntries[0].OrderDirections, 0);
    EXPECT_TRUE(addCalls.empty());
}

TEST_F(OptionSpreadsTest, TheChartEntryGetsTheSpreadsDirectionAndForPairsNoPlMode) {
    loadIndexChart();
    writeSpreads("StrategyType=5\r\nOrder Directions=1\r\nPair Strategy=99\r\n");
    tradeManager.at(1).PLMode = 2;
    tradeManager.at(1).PrevPLMode = 2;
    window->signal.ChartStrategyPLMode = 2;
    fullRun();
    EXPECT_EQ(tradeManager.at(1).OrderDirections, 2);
    EXPECT_EQ(tradeManager.at(1).PLMode, 0);
    EXPECT_EQ(tradeManager.at(1).PrevPLMode, 0);
    EXPECT_EQ(window->signal.ChartStrategyPLMode, 0);
}

// ---------------------------------------------------------------- pair strategy signal

TEST_F(OptionSpreadsTest, APairSignalIsTakenOnceUntilItsHandOffAndMirrorInvertsIt) {
    struct Case {
        const char* name;
        std::int32_t mirror;
        const char* baseTrend;
        const char* baseSignal;
        const char* trend;
        const char* text;
    };
    const Case cases[] = {
        {"Straight", 0, "BUY", "BUY", "BUY", "BUY"},
        {"MirrorBuy", 1, "BUY", "BUY", "SELL", "SELL"},
        {"MirrorSellExitText", 1, "SELL", "EXIT", "BUY", "EXIT"},
        // An exit trend inverts to nothing: the spread keeps its signal, but one is taken.
        {"MirrorExitTrend", 1, "EXIT", "EXIT", "SELL", "SELL"},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        SpreadsFixture f;
        f.loadIndexChart();
        // A base strategy number that runs nothing: the chart's outputs are the base signal.
        f.writeSpreads("StrategyType=5\r\nPair Strategy=99\r\n");
        f.fullRun();
        OptionSpreadsState& s = f.state();
        f.params().aOptionMirrorInvert = t.mirror;
        s.OrderReady = true;
        s.LegsBound = true;
        s.SignalTrend = Kind::Sell;
        s.SignalText = Kind::Sell;
        f.openBar({22030, 22033, 22027, 22031});
        const int n = f.stock().RecordCount();
        f.window->signal.StockTrend = QLatin1String(t.baseTrend);
        f.window->signal.CurrentSignal = QLatin1String(t.baseSignal);
        f.window->signal.CurrentSignalRecord = n;
        {
            Stepper step(f, true);
            step.run.RecordCount = n;
            step.run.TakePairSignal();
        }
        EXPECT_EQ(s.SignalTrend, QLatin1String(t.trend));
        EXPECT_EQ(s.SignalText, QLatin1String(t.text));
        EXPECT_EQ(s.SignalState, 1);
        EXPECT_EQ(s.SignalRecord, n);
        EXPECT_TRUE(s.NewSignalFlag);
        EXPECT_TRUE(s.SignalPending);
        EXPECT_EQ(f.params().aOption_MultipleExOnSameTrend, 1);
        // The chart's own entry stops: the legs alone trade.
        EXPECT_TRUE(f.tradeManager.at(1).TradingStopped);
        EXPECT_EQ(f.tradeManager.at(1).StopCode, StopCodes::OptionSpreads);

        // Before the hand-off no further signal is taken.
        f.window->signal.StockTrend = Kind::Sell;
        f.window->signal.CurrentSignal = Kind::Sell;
        {
            Stepper step(f, true);
            step.run.RecordCount = n;
            step.run.TakePairSignal();
        }
        EXPECT_EQ(s.SignalTrend, QLatin1String(t.trend));
        // The hand-off puts the base strategy's view back into the chart's outputs.
        {
            Stepper step(f, true);
            step.run.RestoreBaseSignal();
        }
        EXPECT_EQ(s.SignalState, 0);
        EXPECT_EQ(f.window->signal.StockTrend, QLatin1String(t.mirror == 1 ? t.baseTrend : t.trend));
        EXPECT_EQ(f.window->signal.CurrentSignalRecord, n);
    }
}

TEST_F(OptionSpreadsTest, APairSignalNeedsTheNewestBarBoundLegsAndAReadySpread) {
    struct Case {
        const char* name;
        bool ready, bound, newest, multiple;
        bool taken;
    };
    const Case cases[] = {
        {"AllHold", true, true, true, false, true},
        {"NotReady", false, true, true, false, false},
        {"NotBound", true, false, true, false, false},
        {"OlderSignal", true, true, false, false, false},
        // The same signal again: only with another order on the same trend allowed.
        {"SameSignal", true, true, true, false, false},
        {"SameSignalMultiple", true, true, true, true, true},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        SpreadsFixture f;
        f.loadIndexChart();
        f.writeSpreads("StrategyType=5\r\nPair Strategy=99\r\n");
        f.fullRun();
        OptionSpreadsState& s = f.state();
        s.OrderReady = t.ready;
        s.LegsBound = t.bound;
        const bool same = QByteArray(t.name).startsWith("SameSignal");
        s.SignalTrend = same ? Kind::Buy : Kind::Sell;
        s.SignalText = same ? Kind::Buy : Kind::Sell;
        const int n = f.stock().RecordCount();
        f.window->signal.StockTrend = Kind::Buy;
        f.window->signal.CurrentSignal = Kind::Buy;
        f.window->signal.CurrentSignalRecord = t.newest ? n : n - 1;
        f.window->signal.MultipleExOnSameTrend = t.multiple;
        Stepper step(f, true);
        step.run.RecordCount = n;
        step.run.TakePairSignal();
        EXPECT_EQ(s.SignalState, t.taken ? 1 : 0);
        EXPECT_EQ(s.NewSignalFlag, t.taken);
        // The chart's own entry stops once the legs are bound, signal or not.
        EXPECT_EQ(f.tradeManager.at(1).TradingStopped, t.bound);
    }
}

TEST_F(OptionSpreadsTest, TimeBreakoutRunsAsTheSignalSourceOfAPairSpread) {
    loadIndexChart(40);
    // Time Breakout's band from the first bars; the chart breaks upward later on.
    writeStrategyIni("[Option Spreads:1]\r\nStrategyType=5\r\nPair Strategy=4\r\n");
    fullRun();
    const OptionSpreadsState& s = state();
    // The base strategy left its historical view, which primes the spread's comparison only.
    EXPECT_EQ(s.SignalTrend, window->signal.StockTrend);
    EXPECT_EQ(s.SignalText, window->signal.CurrentSignal);
    EXPECT_EQ(s.SignalRecord, window->signal.CurrentSignalRecord);
    EXPECT_EQ(s.SignalState, 0);
    EXPECT_FALSE(s.NewSignalFlag);
    // A signal source asks for no order.
    EXPECT_TRUE(orders.calls.empty());
    nextBar({22100, 22200, 22090, 22190});
    EXPECT_TRUE(orders.calls.empty());
}

// ---------------------------------------------------------------- newest bar and entry time

TEST_F(OptionSpreadsTest, TheEntryDelayFollowsTheSpreadType) {
    struct Case {
        std::int32_t type;
        int bars;  // newest bar at 09:15 + bars - 1 minutes
        bool reached;
    };
    const Case cases[] = {
        {3, 2, false}, {3, 3, true},   // 09:16 is not later than 09:16; 09:17 is
        {0, 6, false}, {0, 7, true},   // 09:20, 09:21
        {5, 2, true},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(testing::Message() << "type " << t.type << " bars " << t.bars);
        SpreadsFixture f;
        f.loadIndexChart(t.bars);
        f.writeSpreads("StrategyType=" + QByteArray::number(t.type) + "\r\n");
        f.fullRun();
        f.newestRun();
        EXPECT_EQ(f.state().EntryTimeReached, t.reached);
    }
}

TEST_F(OptionSpreadsTest, ACandleBandFindsTheBarOfTheEntryTimeOncePassed) {
    loadIndexChart(16);  // 09:15 ... 09:30
    writeSpreads("StrategyType=2\r\nSL Reversal Type=2\r\nEntryTime=9:30:00 AM\r\n");
    fullRun();
    newestRun();
    // The previous bar (09:29) lies before the entry time: not yet.
    EXPECT_EQ(params().aOptionOpenCandle, 0);
    nextBar({22040, 22043, 22037, 22041});  // 09:31; the previous bar is 09:30
    EXPECT_EQ(params().aOptionOpenCandle, 16);
    {
        Stepper step(*this, true);
        step.run.ReadNewestBarValues();
        EXPECT_EQ(step.run.RecordCount, 17);
        EXPECT_DOUBLE_EQ(step.run.NewestClose, 22041);
        EXPECT_DOUBLE_EQ(step.run.PrevOpen, 22015);
        EXPECT_DOUBLE_EQ(step.run.PrevHigh, 22018);
    }
}

// ---------------------------------------------------------------- strike selection

TEST_F(OptionSpreadsTest, TheAtTheMoneyStrikeAndTheImpliedPrice) {
    loadIndexChart();
    atmPrices(100);
    select(4, 1);
    const OptionSpreadsState& s = state();
    EXPECT_EQ(s.AtmStrike, 22000);
    EXPECT_DOUBLE_EQ(s.AtmMidPremium, 110.05);
    EXPECT_NEAR(selected.imbalance, 20.1, 1e-9);
    EXPECT_EQ(selected.step, 30);
    EXPECT_EQ(selected.tolerance, 4);
    EXPECT_EQ(selected.side, 1);
    EXPECT_EQ(s.SyntheticPrice, 22020);
    EXPECT_EQ(s.AtmCEStrike, 22000);
    EXPECT_EQ(s.AtmPEStrike, 22000);
    EXPECT_EQ(s.OtmCEStrike, 0);
    EXPECT_EQ(params().aOptionAtmIsBand, 1);
    EXPECT_EQ(params().aOptionOtmIsBand, 0);
}

TEST_F(OptionSpreadsTest, InnerStrikesByTypeStrikeTypeAndDrift) {
    struct Case {
        const char* name;
        std::int32_t type, strikeType, direction;
        double put;  // G = 120.10 - put (K = 30)
        std::int32_t ce, pe;
    };
    const Case cases[] = {
        {"AtmNoDrift", 4, 1, 0, 100, 22000, 22000},
        {"AtmDrift", 4, 1, 0, 85.10, 22050, 22000},
        {"ItmNoDrift", 5, 0, 0, 100, 21950, 22050},
        {"ItmDrift", 5, 0, 0, 85.10, 22000, 22050},
        // OTM shifts already when the drift equals the step.
        {"OtmDriftEqual", 4, 2, 0, 90.10, 22050, 21900},
        {"OtmNoDrift", 4, 2, 0, 100, 22100, 21900},
        {"LongFlyBuy", 2, 0, 0, 100, 22000, 22000},
        {"LongFlySell", 2, 0, 1, 85.10, 22000, 22050},
        {"SmartAi", 3, 2, 0, 100, 21950, 22050},
        {"UnknownStrikeType", 4, 7, 0, 100, 0, 0},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        SpreadSteps f;
        f.loadIndexChart();
        f.atmPrices(t.put);
        f.select(t.type, t.strikeType, t.direction);
        EXPECT_EQ(f.state().AtmCEStrike, t.ce);
        EXPECT_EQ(f.state().AtmPEStrike, t.pe);
        EXPECT_EQ(f.state().OtmCEStrike, 0);
    }
}

TEST_F(OptionSpreadsTest, BankNiftyStepsAHundredAndShiftsThePutOnAnEqualDriftBelow) {
    loadIndexChart();
    tradeManager.at(1).ScripName = QStringLiteral("NIFTY BANK");
    // Put dearer than call by exactly the step: G = K = 30 with AtmSide -1.
    prices({220, 150, 100, 70, 60}, {20, 60, 130, 140, 190});
    select(4, 2);
    EXPECT_EQ(selected.side, -1);
    EXPECT_EQ(selected.step, 30);
    EXPECT_EQ(state().AtmCEStrike, 22000 + 200);
    EXPECT_EQ(state().AtmPEStrike, 22000 - 100);
    EXPECT_EQ(state().SyntheticPrice, 22000 - 30);
    // The chain's range ends at 22100: the inner pair lies outside it.
    EXPECT_EQ(params().aOptionAtmIsBand, 0);
}

TEST_F(OptionSpreadsTest, CustomPremiumTakesTheNearestPriceAndTheLaterRowOnATie) {
    loadIndexChart();
    writeSpreads("StrategyType=4\r\nStrick Price Type=3\r\nStrick Price Premium=100\r\n");
    fullRun();
    prices({220, 130, 110, 90, 60}, {20, 70, 100, 130, 190});
    Stepper step(*this, true);
    step.run.SelectStrikes();
    // Calls 110 and 90 lie 10 from 100: the later row wins.
    EXPECT_EQ(state().AtmCEStrike, 22050);
    EXPECT_EQ(state().AtmPEStrike, 22000);
}

TEST_F(OptionSpreadsTest, ButterflyPlusAimsItsShortAndLongLegsAtTheMidPremium) {
    loadIndexChart();
    // Closest pair 22000 at 160 / 140 (mid 150): short price 150, long price 33.33.
    prices({250, 200, 160, 35, 10}, {10, 30, 140, 200, 250});
    select(0, 1);
    EXPECT_DOUBLE_EQ(params().aOptionButterflyShortPrice, 150);
    EXPECT_DOUBLE_EQ(params().aOptionButterflyLongPrice, 33.33);
    EXPECT_EQ(params().aOptionStrickPrcPremium, 150);
    EXPECT_EQ(state().AtmCEStrike, 22000);
    EXPECT_EQ(state().AtmPEStrike, 22000);
    EXPECT_EQ(state().OtmCEStrike, 22050);
    EXPECT_EQ(state().OtmPEStrike, 21950);
    EXPECT_EQ(params().aOptionOtmIsBand, 1);
}

TEST_F(OptionSpreadsTest, EqualGapsKeepTheEarlierRowAndUnpricedNeighboursGiveFortyAsStep) {
    loadIndexChart();
    // 21950 and 22050 both have a gap of 10; the neighbour of 21950's call above is unpriced.
    prices({0, 105, 0, 95, 0}, {0, 95, 0, 105, 0});
    select(4, 1);
    EXPECT_EQ(state().AtmStrike, 21950);
    EXPECT_EQ(selected.step, 40);
}

TEST_F(OptionSpreadsTest, NoPricedPairLeavesTheStrikesAlone) {
    loadIndexChart();
    select(4, 1);
    EXPECT_EQ(state().AtmStrike, 0);
    EXPECT_EQ(state().AtmCEStrike, 0);
    EXPECT_EQ(params().aOptionAtmIsBand, 0);
}

// ---------------------------------------------------------------- leg table

TEST_F(OptionSpreadsTest, TheLegTableGivesEachTypeItsRoles) {
    struct Role {
        std::int32_t strike;
        const char* type;
        const char* side;
        bool optionLeg, balance, entryEnabled;
        double premium;
        std::int32_t role;
        bool active;
    };
    struct Case {
        const char* name;
        std::int32_t type, proSpread, direction;
        std::int32_t atmCE, atmPE, otmCE, otmPE;
        bool atmBand, otmBand;
        std::vector<Role> legs;
    };
    const std::vector<Case> cases = {
        {"ButterflyPlus", 0, 1, 0, 22000, 22000, 22100, 21900, true, true,
         {{21900, "PE", "BUY", true, false, true, 33, 0, true},
          {22000, "CE", "SELL", true, true, true, 150, 1, true},
          {22000, "PE", "SELL", true, true, true, 150, 1, true},
          {22100, "CE", "BUY", true, false, true, 33, 0, true}}},
        {"ButterflyProShortStrangle", 1, 0, 0, 22000, 22000, 22100, 21900, true, true,
         {{21900, "PE", "BUY", true, false, false, 33, 1, true},
          {22000, "CE", "SELL", true, true, true, 150, 0, true},
          {22000, "PE", "SELL", true, true, true, 150, 0, true},
          {22100, "CE", "BUY", true, false, false, 33, 1, true}}},
        {"ButterflyProLongStrangle", 1, 1, 0, 22000, 22000, 22100, 21900, true, true,
         {{21900, "PE", "BUY", true, true, true, 33, 0, true},
          {22000, "CE", "SELL", true, false, false, 150, 1, true},
          {22000, "PE", "SELL", true, false, false, 150, 1, true},
          {22100, "CE", "BUY", true, true, true, 33, 0, true}}},
        // Only the outer pair inside the range.
        {"OuterOnly", 0, 1, 0, 22000, 22000, 22100, 21900, false, true,
         {{21900, "PE", "BUY", true, false, true, 33, 0, true}, {22100, "CE", "BUY", true, false, true, 33, 0, true}}},
        // A strike both inner and outer gives one leg with the inner role.
        {"InnerWinsOverOuter", 0, 1, 0, 22000, 22050, 22000, 21900, true, true,
         {{21900, "PE", "BUY", true, false, true, 33, 0, true},
          {22000, "CE", "SELL", true, true, true, 150, 1, true},
          {22050, "PE", "SELL", true, true, true, 150, 1, true}}},
        {"LongFlySell", 2, 1, 1, 22000, 22050, 0, 0, true, false,
         {{22000, "CE", "SELL", false, true, true, 300, 2, true}, {22050, "PE", "SELL", false, true, true, 300, 2, true}}},
        {"LongFlyOddDirectionSells", 2, 1, 2, 22000, 22000, 0, 0, true, false,
         {{22000, "CE", "SELL", false, true, true, 300, 2, true}, {22000, "PE", "SELL", false, true, true, 300, 2, true}}},
        {"SmartAiBuys", 3, 1, 1, 22000, 22000, 0, 0, true, false,
         {{22000, "CE", "BUY", false, true, true, 300, 2, true}, {22000, "PE", "BUY", false, true, true, 300, 2, true}}},
        {"ScalpingOddDirectionBuys", 4, 1, 2, 22000, 22000, 0, 0, true, false,
         {{22000, "CE", "BUY", false, true, true, 300, 2, true}, {22000, "PE", "BUY", false, true, true, 300, 2, true}}},
        // An outer row of a directional type has no role.
        {"DirectionalOuterRowInactive", 5, 1, 1, 22000, 22000, 22100, 0, true, true,
         {{22000, "CE", "SELL", false, true, true, 300, 2, true},
          {22000, "PE", "SELL", false, true, true, 300, 2, true},
          {22100, "CE", "", false, false, false, 0, 0, false}}},
        {"UnknownType", 9, 1, 0, 22000, 22000, 0, 0, true, false,
         {{22000, "CE", "", false, false, false, 0, 0, false}, {22000, "PE", "", false, false, false, 0, 0, false}}},
        {"NothingInRange", 4, 1, 0, 22000, 22000, 0, 0, false, false, {}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        SpreadsFixture f;
        f.loadIndexChart();
        f.fullRun();
        // The put rows come after the calls in the chain; the table follows chain order, so sort
        // the expectations the same way.
        OptionSpreadsState& s = f.state();
        OptionSpreadParams& p = f.params();
        p.aOptionSpreadsType = t.type;
        p.aOptionButterflyProSpreadType = t.proSpread;
        p.aOptionOrderDirection = t.direction;
        p.aOptionButterflyShortPrice = 150;
        p.aOptionButterflyLongPrice = 33;
        p.aOptionStrickPrcPremium = 300;
        p.aOptionAtmIsBand = t.atmBand;
        p.aOptionOtmIsBand = t.otmBand;
        s.AtmCEStrike = t.atmCE;
        s.AtmPEStrike = t.atmPE;
        s.OtmCEStrike = t.otmCE;
        s.OtmPEStrike = t.otmPE;
        {
            Stepper step(f, true);
            step.run.RebuildSpreadLegs();
        }
        std::vector<Role> expected = t.legs;
        std::stable_sort(expected.begin(), expected.end(), [](const Role& a, const Role& b) {
            return QByteArray(a.type) < QByteArray(b.type);  // calls first, as in the chain
        });
        const std::vector<SpreadLeg>& legs = f.legs();
        ASSERT_EQ(legs.size(), expected.size() + 1);
        EXPECT_EQ(s.LegsReady, !expected.empty());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i + 1);
            const Role& r = expected[i];
            const SpreadLeg& leg = legs[i + 1];
            EXPECT_EQ(leg.LegNo, std::int32_t(i + 1));
            EXPECT_EQ(leg.Strike, r.strike);
            EXPECT_EQ(leg.OptionType, QLatin1String(r.type));
            EXPECT_EQ(leg.Side, QLatin1String(r.side));
            EXPECT_EQ(leg.OrderDirection, QByteArray(r.side).isEmpty() ? 0 : (QByteArray(r.side) == "BUY" ? 1 : 2));
            EXPECT_EQ(leg.OptionLegFlag, r.optionLeg);
            EXPECT_EQ(leg.BalanceLeg, r.balance);
            EXPECT_EQ(leg.EntryEnabled, r.entryEnabled);
            EXPECT_DOUBLE_EQ(leg.RefPremium, r.premium);
            EXPECT_EQ(leg.LegRole, r.role);
            EXPECT_EQ(leg.IsActive, r.active);
            EXPECT_EQ(leg.StrategyID, StrategyIds::OptionSpreads);
            EXPECT_EQ(leg.ChartHwnd, 777);
            EXPECT_EQ(f.chain()[std::size_t(leg.ChainRow)].ScripId, leg.ScripId);
        }
    }
}

TEST_F(OptionSpreadsTest, AnInvalidChainRowNeverBecomesALeg) {
    loadIndexChart();
    fullRun();
    chain()[3].IsValid = false;  // the 22000 call
    state().AtmCEStrike = 22000;
    state().AtmPEStrike = 22000;
    params().aOptionSpreadsType = 4;
    params().aOptionAtmIsBand = 1;
    Stepper step(*this, true);
    step.run.RebuildSpreadLegs();
    ASSERT_EQ(legs().size(), 2u);
    EXPECT_EQ(legs()[1].OptionType, QStringLiteral("PE"));
}

// ---------------------------------------------------------------- binding

TEST_F(OptionSpreadsTest, EachLegGetsAnEntryOfItsOwnWithTheChartsSettingsAndItsLinks) {
    buildLegs();
    {
        TradeManagerEntry& chartEntry = tradeManager.at(1);
        chartEntry.TradingStopped = true;
        chartEntry.StopCode = StopCodes::OptionSpreads;
        chartEntry.PLMode = 2;
        chartEntry.ChartPrvInterval = 1;
    }
    bind();  // adds entries: no reference into the table is kept across it
    ASSERT_EQ(legs().size(), 3u);
    const SpreadLeg& ce = legs()[1];
    const SpreadLeg& pe = legs()[2];
    EXPECT_EQ(ce.TradeManagerID, 2);
    EXPECT_EQ(pe.TradeManagerID, 3);
    for (const SpreadLeg* leg : {&ce, &pe}) {
        const TradeManagerEntry& e = entryOf(*leg);
        const SpreadLeg& other = leg == &ce ? pe : ce;
        EXPECT_TRUE(e.InUse);
        EXPECT_TRUE(e.RobotTradeOn);
        EXPECT_EQ(e.ScripID, leg->ScripId);
        EXPECT_EQ(e.Quantity, 50);
        EXPECT_EQ(e.LotSize, 50);
        EXPECT_EQ(e.PLMode, 2);
        EXPECT_EQ(e.OrderDirections, 1);
        EXPECT_EQ(e.ChartStrategyID, 20);
        EXPECT_EQ(e.ChartHwnd, 777);
        EXPECT_EQ(e.ChartStrategy, QStringLiteral("Sprd: Bttrfly+"));
        EXPECT_EQ(e.ParentTradeManagerID, 1);
        EXPECT_TRUE(e.PairOn);
        EXPECT_EQ(e.PairMode, 2);
        EXPECT_EQ(e.PairTradeManagerID, other.TradeManagerID);
        EXPECT_EQ(e.PairScripID, other.ScripId);
        EXPECT_EQ(leg->PairLegNo, other.LegNo);
        EXPECT_EQ(leg->PairTradeManagerID, other.TradeManagerID);
        EXPECT_FALSE(leg->Enabled);
    }
    // One strike for both inner legs: the first leg is its own straddle partner.
    EXPECT_EQ(ce.StraddleLegNo, 1);
    EXPECT_EQ(ce.StraddleTradeManagerID, 2);
    EXPECT_EQ(pe.StraddleTradeManagerID, 0);
    EXPECT_EQ(entryOf(ce).StraddleTradeManagerID, 2);
    EXPECT_TRUE(state().LegsBound);
    EXPECT_FALSE(tradeManager.at(1).TradingStopped);
    EXPECT_EQ(tradeManager.at(1).StopCode, StopCodes::None);
}

TEST_F(OptionSpreadsTest, AButterflyPairsItsLegsInOrderAndLinksTheShortStrikes) {
    buildLegs(0);
    state().AtmPEStrike = 22000;
    bind();
    // Chain order: call 22000, call 22100, put 21900, put 22000.
    ASSERT_EQ(legs().size(), 5u);
    EXPECT_EQ(legs()[1].PairLegNo, 2);
    EXPECT_EQ(legs()[2].PairLegNo, 1);
    EXPECT_EQ(legs()[3].PairLegNo, 4);
    EXPECT_EQ(legs()[4].PairLegNo, 3);
    // The first leg on 22000 is the call, remembered for both inner strikes.
    EXPECT_EQ(legs()[1].StraddleLegNo, 1);
}

TEST_F(OptionSpreadsTest, OnlyThisChartsOwnLegIsReusedAndKeepsItsPosition) {
    buildLegs();
    // The 22000 call is already held: by this chart's own leg with an open position.
    TradeManagerEntry held;
    held.ScripID = kFirstCall + 2;
    held.InUse = true;
    held.ParentTradeManagerID = 1;
    held.ChartStrategyID = 20;
    held.ChartHwnd = 777;
    held.PositionOpen = true;
    held.NetQty = 50;
    held.NetSide = Kind::Sell;
    held.NetPrice = 118.5;
    held.LastSignalBar = 12;
    held.Quantity = 100;
    tradeManager.TradeManagerEntries.push_back(held);
    const std::int32_t heldId = tradeManager.upperBound();
    bind();
    const TradeManagerEntry& e = tradeManager.at(heldId);
    EXPECT_EQ(legs()[1].TradeManagerID, heldId);
    // The settings are applied again, but for the quantity: the leg goes on trading the one it
    // held its position for (a butterfly's adjustment may have doubled it), not the chart's 50. The
    // position is the entry's own.
    EXPECT_EQ(e.Quantity, 100);
    EXPECT_TRUE(e.RobotTradeOn);
    EXPECT_TRUE(e.PositionOpen);
    EXPECT_EQ(e.NetQty, 50);
    EXPECT_EQ(e.NetSide, Kind::Sell);
    EXPECT_DOUBLE_EQ(e.NetPrice, 118.5);
    EXPECT_EQ(e.LastSignalBar, 12);
}

TEST_F(OptionSpreadsTest, AnotherOwnersEntryIsNeverTakenAndTheLegIsSkippedAndLogged) {
    struct Case {
        const char* name;
        std::int32_t parent, strategy, hwnd;
    };
    const Case cases[] = {
        {"AnotherChartsLeg", 9, 20, 555},
        {"APortfolioLeg", 0, 31, 0},
        {"TheTradersOwn", 0, 0, 0},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        SpreadSteps f;
        f.buildLegs();
        TradeManagerEntry other;
        other.ScripID = kFirstCall + 2;
        other.InUse = true;
        other.ParentTradeManagerID = t.parent;
        other.ChartStrategyID = t.strategy;
        other.ChartHwnd = t.hwnd;
        other.Quantity = 75;
        other.RobotTradeOn = false;
        f.tradeManager.TradeManagerEntries.push_back(other);
        const std::int32_t otherId = f.tradeManager.upperBound();
        f.bind();
        const TradeManagerEntry& e = f.tradeManager.at(otherId);
        EXPECT_EQ(f.legs()[1].TradeManagerID, 0);
        EXPECT_EQ(e.Quantity, 75);
        EXPECT_FALSE(e.RobotTradeOn);
        EXPECT_EQ(e.ParentTradeManagerID, t.parent);
        EXPECT_FALSE(e.PairOn);
        // The put is bound; its pair names no entry.
        EXPECT_GT(f.legs()[2].TradeManagerID, otherId);
        EXPECT_EQ(f.entryOf(f.legs()[2]).PairTradeManagerID, 0);
        EXPECT_TRUE(f.eventLog.lines.join('\n').contains(QStringLiteral("NIFTY23DEC22000CE is held by another entry")));
        // A spread with a leg that has no entry is not bound, so it places no order.
        EXPECT_FALSE(f.state().LegsBound);
        f.expectEntryZeroBlank();
    }
}

TEST_F(OptionSpreadsTest, AButterflyMissingAWingStaysUnboundAndSaysWhyOnce) {
    buildLegs(0);
    {
        TradeManagerEntry& chartEntry = tradeManager.at(1);
        chartEntry.TradingStopped = true;
        chartEntry.StopCode = StopCodes::OptionSpreads;
    }
    // The trader trades the 21900 put, the wing of the put side.
    TradeManagerEntry trader;
    trader.ScripID = kFirstPut;
    trader.InUse = true;
    tradeManager.TradeManagerEntries.push_back(trader);
    const std::int32_t traderId = tradeManager.upperBound();
    ASSERT_EQ(legs().size(), 5u);
    ASSERT_EQ(legs()[3].ScripId, kFirstPut);

    const QString why = QStringLiteral(
        "Option spreads: NIFTY23DEC21900PE is held by another entry of the trade manager; the spread places no "
        "order until each of its legs has an entry of its own.");
    for (int attempt = 0; attempt < 3; ++attempt) {
        bind();  // tried again on every bar
        EXPECT_FALSE(state().LegsBound);
        EXPECT_EQ(legs()[3].TradeManagerID, 0);
        EXPECT_GT(legs()[1].TradeManagerID, 0);
    }
    EXPECT_EQ(eventLog.lines.count(why), 1);
    // The underlying stays stopped while the spread is not bound.
    EXPECT_TRUE(tradeManager.at(1).TradingStopped);
    EXPECT_EQ(tradeManager.at(1).StopCode, StopCodes::OptionSpreads);

    // Once the trader's entry is gone the wing is bound and the spread with it.
    tradeManager.at(traderId).InUse = false;
    bind();
    EXPECT_TRUE(state().LegsBound);
    EXPECT_GT(legs()[3].TradeManagerID, traderId);
    EXPECT_FALSE(tradeManager.at(1).TradingStopped);
    EXPECT_EQ(eventLog.lines.count(why), 1);
}

TEST_F(OptionSpreadsTest, ALegWithoutAnEntryIsSkippedAndEntryZeroStaysBlank) {
    buildLegs();
    refuseAdd = true;
    bind();
    EXPECT_EQ(legs()[1].TradeManagerID, 0);
    EXPECT_EQ(legs()[2].TradeManagerID, 0);
    EXPECT_EQ(tradeManager.upperBound(), 1);
    const TradeManagerEntry& zero = tradeManager.TradeManagerEntries[0];
    EXPECT_FALSE(zero.InUse);
    EXPECT_FALSE(zero.PairOn);
    EXPECT_EQ(zero.Quantity, 0);
    EXPECT_EQ(zero.StraddleTradeManagerID, 0);
    EXPECT_EQ(eventLog.lines.filter(QStringLiteral("no trade-manager entry could be made")).size(), 2);
}

TEST_F(OptionSpreadsTest, ReleaseFreesOnlyThisChartsUnopenedLegs) {
    buildLegs();
    bind();
    TradeManagerEntry& ce = entryOf(legs()[1]);
    TradeManagerEntry& pe = entryOf(legs()[2]);
    ce.PositionOpen = true;
    Stepper step(*this, true);
    step.run.ReleaseUnopenedLegs();
    EXPECT_TRUE(ce.InUse);
    EXPECT_EQ(ce.ScripID, kFirstCall + 2);
    EXPECT_FALSE(pe.InUse);
    EXPECT_EQ(pe.ScripID, 0);
    EXPECT_EQ(pe.StopCode, StopCodes::Freed);
    EXPECT_TRUE(pe.TradingStopped);
    EXPECT_FALSE(pe.RobotTradeOn);
    EXPECT_EQ(pe.OptionType, QStringLiteral("-"));
    EXPECT_EQ(pe.StrikePrice, QStringLiteral("0"));

    // An entry that meanwhile holds another owner's scrip is not freed.
    pe.InUse = true;
    pe.ScripID = 15;
    pe.ParentTradeManagerID = 0;
    step.run.ReleaseUnopenedLegs();
    EXPECT_TRUE(pe.InUse);
    EXPECT_EQ(pe.ScripID, 15);
}

// ---------------------------------------------------------------- over several bars

TEST_F(OptionSpreadsTest, StrikesAreSelectedOnOneBarAndTheLegsBoundOnTheNext) {
    loadIndexChart(10);  // newest bar 09:24
    writeSpreads("StrategyType=4\r\nStrick Price Type=1\r\n");
    prices({220, 170.10, 120.10, 90.10, 60}, {20, 60, 100, 140, 190});
    fullRun();
    const OptionSpreadsState& s = state();
    EXPECT_TRUE(s.ChainReady);
    EXPECT_TRUE(legs().size() == 1);

    // Robot trading off: nothing is selected.
    tradeManager.at(1).RobotTradeOn = false;
    nextBar({22010, 22013, 22007, 22011});
    EXPECT_EQ(s.LegsSelectedRecord, 0);
    EXPECT_FALSE(s.LegsReady);

    tradeManager.at(1).RobotTradeOn = true;
    nextBar({22011, 22014, 22008, 22012});
    EXPECT_EQ(s.LegsSelectedRecord, 12);
    EXPECT_TRUE(s.LegsReady);
    EXPECT_FALSE(s.LegsBound);
    ASSERT_EQ(legs().size(), 3u);
    EXPECT_EQ(legs()[1].ScripId, kFirstCall + 2);
    EXPECT_EQ(legs()[2].ScripId, kFirstPut + 2);
    EXPECT_TRUE(addCalls.empty());

    nextBar({22012, 22015, 22009, 22013});
    EXPECT_TRUE(s.LegsBound);
    EXPECT_EQ(legs()[1].TradeManagerID, 2);
    EXPECT_EQ(legs()[2].TradeManagerID, 3);
    // Binding happens once per build.
    nextBar({22013, 22016, 22010, 22014});
    EXPECT_EQ(addCalls.size(), 2u);
    expectEntryZeroBlank();
}

}  // namespace
}  // namespace zentor::test
