// The breakout family's skeleton: the trade-limit guard, the opening-candle search, the entry
// template with its restore and no-further-trading states, the once-per-bar steps, numbered keys,
// the trap and the reset of the shared block on a change of strategy.

#include "strategies/breakout/BreakoutFamily.h"
#include "strategies/breakout/DHLBreakout.h"
#include "strategies/breakout/DHLReverse.h"
#include "strategies/breakout/GRBreakout.h"
#include "strategies/breakout/HLBreakout.h"
#include "strategies/breakout/OpenFire.h"
#include "tests/strategies/StrategyFixture.h"
#include "tests/strategies/breakout/BreakoutTestFixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <stdexcept>

namespace zentor::test {
namespace {

using breakout::BreakoutRun;

// Yesterday's three bars at 100, then today's from 09:15.
std::vector<FixtureBar> twoDays(int todayBars) {
    std::vector<FixtureBar> bars(3, FixtureBar{100, 101, 99, 100});
    for (int i = 0; i < todayBars; ++i) bars.push_back(FixtureBar{200 + double(i), 202 + double(i), 198, 201});
    return bars;
}

class BreakoutFamilyTest : public StrategyFixture, public ::testing::Test {
protected:
    void loadTwoDays(int todayBars) {
        loadBars(twoDays(todayBars), QDateTime(QDate(2023, 12, 14), QTime(9, 15)), 3);
    }
};

TEST_F(BreakoutFamilyTest, TradeLimitGuardBlocksByStopHitsAndDirections) {
    loadTwoDays(2);
    TradeManagerEntry& e = bindEntry();
    robot.OrderNoOfStoploss = 1;
    robot.OrderNoOfTarget = 2;
    struct Case {
        bool stopped;
        bool slRejected;
        int slHits;
        bool tgtRejected;
        int tgtHits;
        int directions;
        bool buyBlocked, sellBlocked;
    };
    const Case cases[] = {
        {false, false, 5, false, 5, 0, false, false},  // counts alone block nothing
        {true, false, 0, false, 0, 0, true, true},
        {false, true, 1, false, 0, 0, true, true},
        {false, true, 0, false, 0, 0, false, false},
        {false, false, 0, true, 2, 0, true, true},
        {false, false, 0, true, 1, 0, false, false},
        {false, false, 0, false, 0, 1, false, true},
        {false, false, 0, false, 0, 2, true, false},
    };
    for (const Case& k : cases) {
        e.TradingStopped = k.stopped;
        robot.OrderStoplossRejected = k.slRejected;
        e.SLHits = k.slHits;
        robot.OrderTargetRejected = k.tgtRejected;
        e.TargetHits = k.tgtHits;
        e.OrderDirections = k.directions;
        StrategyChart c = chart();
        BreakoutRun run(c, true, breakout::Ids::OpenFire, QStringLiteral("T: "));
        EXPECT_EQ(run.sideBlocked(StrategySignalKind::Buy), k.buyBlocked) << k.directions << k.slHits;
        EXPECT_EQ(run.sideBlocked(StrategySignalKind::Sell), k.sellBlocked) << k.directions << k.slHits;
        EXPECT_FALSE(run.sideBlocked(StrategySignalKind::Buy, false) && !k.stopped && !k.slRejected &&
                     !k.tgtRejected);
    }
}

TEST_F(BreakoutFamilyTest, OpeningCandleIsTheFirstBarOfTheServerDay) {
    loadTwoDays(4);
    StrategyChart c = chart();
    BreakoutRun run(c, true, breakout::Ids::OpenFire, QStringLiteral("T: "));
    std::vector<int> visited;
    EXPECT_EQ(run.findOpeningCandle([&](int r) { visited.push_back(r); }), 4);
    EXPECT_EQ(visited, (std::vector<int>{7, 6, 5, 4}));

    // The first call finds the candle and its times; the levels follow once a bar a minute later
    // is there.
    EXPECT_FALSE(run.openingCandleLevels(false));
    EXPECT_EQ(window->openFire.sOpenFire_OpenCandle, 4);
    EXPECT_EQ(dt::formatDateTime(window->openFire.sOpenFire_NxtCandleTime), QStringLiteral("15/12/2023 09:16:00"));
    EXPECT_TRUE(run.openingCandleLevels(false));
    EXPECT_EQ(window->openFire.sOpenFire_OpenPrice, 200);
    EXPECT_EQ(window->openFire.sOpenFire_HighPrice, 202);
    EXPECT_EQ(window->openFire.sOpenFire_LowPrice, 198);
}

// A chart whose bars are all today's does not show where the day began: record 1 is the opening
// candle only when it is the chart's one record.
TEST_F(BreakoutFamilyTest, ChartOfTodayOnlyFindsRecordOneOnlyAsItsOneRecordAndAChartOfYesterdayNothing) {
    const struct {
        int bars;
        const char* server;
        int found;
    } cases[] = {
        {1, "15/12/2023 10:00:00", 1},
        {2, "15/12/2023 10:00:00", 0},
        {3, "15/12/2023 10:00:00", 0},
        {3, "16/12/2023 10:00:00", 0},
    };
    for (const auto& k : cases) {
        if (auto* list = quotes.BarsAt(1)) list->Bars.clear();
        loadBars(std::vector<FixtureBar>(k.bars, FixtureBar{10, 12, 9, 11}));
        serverClock.SetServerClock(QLatin1String(k.server));
        StrategyChart c = chart();
        BreakoutRun run(c, true, breakout::Ids::OpenFire, QStringLiteral("T: "));
        std::vector<int> visited;
        EXPECT_EQ(run.findOpeningCandle([&](int r) { visited.push_back(r); }), k.found) << k.bars << " " << k.server;
        if (k.found == 0 && QLatin1String(k.server).startsWith(QLatin1String("15"))) {
            EXPECT_EQ(int(visited.size()), k.bars) << "every bar of today is passed";
        }
    }
}

class TodayOnlyChartTest : public BreakoutTestFixture {};

// The strategies that share the opening-candle search, on a chart loaded with today's bars only:
// the first of them is not known to be the day's opening candle, so no band is laid on it and a
// close far above it trades nothing.
TEST_F(TodayOnlyChartTest, TheSharedSearchLaysNoBandOnTheFirstOfSeveralBars) {
    const struct {
        const char* name;
        Strategy procedure;
        std::int32_t id;
    } cases[] = {
        {"H/L Breakout", HLBreakoutStrategy, breakout::Ids::HLBreakout},
        {"Open Fire", OpenFireStrategy, breakout::Ids::OpenFire},
        {"DHL Breakout", DHLBreakoutStrategy, breakout::Ids::DHLBreakout},
        {"G/R Breakout", GRBreakoutStrategy, breakout::Ids::GRBreakout},
        {"DHL Reverse", DHLReverseStrategy, breakout::Ids::DHLReverse},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        if (auto* list = quotes.BarsAt(1)) list->Bars.clear();
        window->openFire = OpenFireParams{};
        signal().StockTrend.clear();
        signal().CurrentSignal.clear();
        loadBars({{100, 102, 99, 101}, {101, 103, 100, 102}, {102, 104, 101, 103}, {103, 104, 102, 103}});
        full(k.procedure, k.id);
        newest(k.procedure);
        bar(k.procedure, {130, 131, 129, 130});
        bar(k.procedure, {130, 132, 130, 131});
        EXPECT_EQ(p().sOpenFire_OpenCandle, 0);
        EXPECT_EQ(p().sOpenFire_OpenPrice, 0);
        EXPECT_TRUE(signal().CurrentSignal.isEmpty()) << signal().CurrentSignal.toStdString();
    }
}

// The entry template over a band 200/210 with target distance 5 and stop distance 5.
class EntryTemplateTest : public BreakoutFamilyTest {
protected:
    BreakoutRun::EntryRules rules() const {
        BreakoutRun::EntryRules r;
        r.upTarget = 215;
        r.upStop = 195;
        r.downTarget = 195;
        r.downStop = 215;
        r.targetStop = [](const QString& side) {
            return side == StrategySignalKind::Buy ? std::pair{215.0, 205.0} : std::pair{195.0, 205.0};
        };
        return r;
    }
    QString step(double close) {
        StrategyChart c = chart();
        BreakoutRun run(c, true, breakout::Ids::OpenFire, QStringLiteral("T: "));
        OpenFireParams& p = window->openFire;
        p.sOpenFire_OpenPrice = 205;
        p.sOpenFire_HighPrice = 210;
        p.sOpenFire_LowPrice = 200;
        const QString taken = run.entryTemplate(close, rules());
        run.sideUpdate(close, BreakoutRun::SideRules{rules().targetStop});
        return taken;
    }
    const ChartObject* exitMarker() const { return window->StockChart.object(breakout::kPictureMarker, "EXIT"); }
};

TEST_F(EntryTemplateTest, BreakInsideTheLevelsEntersAndWritesTheEntrysPrices) {
    loadTwoDays(3);
    TradeManagerEntry& e = bindEntry();
    robot.OrderProfitOn = true;
    robot.OrderRiskOn = false;
    EXPECT_EQ(step(212), QStringLiteral("BUY"));
    const ChartSignalState& s = window->signal;
    EXPECT_EQ(s.StockTrend, QStringLiteral("BUY"));
    EXPECT_EQ(s.CurrentSignalRecord, 6);
    const ChartObject* buy = window->StockChart.object(breakout::kBuySymbol, "BUY");
    ASSERT_NE(buy, nullptr);
    EXPECT_TRUE(buy->text.startsWith(QStringLiteral("Buy ACME @ 198\r\nDate: 15/12/2023 09:17:00"))) << buy->text.toStdString();
    EXPECT_TRUE(e.TargetModified);
    EXPECT_EQ(e.TargetPrice, 215);
    EXPECT_FALSE(e.StopLossModified);  // the program's per-order risk is off
    EXPECT_EQ(window->openFire.sOpenFire_BuySL, 0);  // no position of the side yet: no stop kept
    EXPECT_EQ(e.LastSignalBar, 0);                   // flat entry: the next signal counts as new

    // The position opens: the side update keeps its stop and the entry's trend.
    e.PositionOpen = true;
    e.NetSide = QStringLiteral("BUY");
    e.TargetPrice = 0;
    EXPECT_EQ(step(211), QString());  // the same side is not taken twice
    EXPECT_EQ(window->openFire.sOpenFire_BuySL, 205);
    EXPECT_EQ(e.TargetPrice, 215);
    EXPECT_EQ(e.TrendText, QStringLiteral("BUY"));
    // A downward break while the position is open takes no entry.
    EXPECT_EQ(step(199), QString());
    // Flat again, an opposite break inside the levels is taken.
    e.PositionOpen = false;
    e.NetSide.clear();
    EXPECT_EQ(step(199), QStringLiteral("SELL"));
    EXPECT_EQ(window->openFire.sOpenFire_BuySL, 0);
}

TEST_F(EntryTemplateTest, BreakBeyondTheTargetEndsTradingWithOneMarker) {
    loadTwoDays(3);
    bindEntry();
    EXPECT_EQ(step(215), QStringLiteral("EXIT"));  // at the target level: beyond the window
    const ChartSignalState& s = window->signal;
    EXPECT_EQ(s.StockTrend, QStringLiteral("BUY"));
    EXPECT_EQ(s.CurrentSignal, QStringLiteral("EXIT"));
    ASSERT_NE(exitMarker(), nullptr);
    EXPECT_TRUE(exitMarker()->text.startsWith(QStringLiteral("NO FURTHER TRADING ON : ACME @ 215")));
    // No BUY while stopped; a SELL inside the levels still is taken and ends the state.
    EXPECT_EQ(step(212), QString());
    EXPECT_EQ(s.CurrentSignal, QStringLiteral("EXIT"));
    EXPECT_EQ(window->StockChart.GetObjectCount(breakout::kPictureMarker), 1);
    EXPECT_EQ(step(198), QStringLiteral("SELL"));
    EXPECT_EQ(s.CurrentSignal, QStringLiteral("SELL"));
    EXPECT_EQ(exitMarker(), nullptr);
}

TEST_F(EntryTemplateTest, ReloadAdoptsTheOpenPositionWithoutANewSignal) {
    loadTwoDays(3);
    TradeManagerEntry& e = bindEntry();
    e.PositionOpen = true;
    e.NetSide = QStringLiteral("BUY");
    EXPECT_EQ(step(212), QString());
    EXPECT_EQ(window->signal.StockTrend, QStringLiteral("BUY"));
    EXPECT_EQ(window->signal.CurrentSignalRecord, 5);  // one below the newest: no alert, no order

    // A position of the other side is adopted only when the close is beyond its band.
    window->signal = ChartSignalState{};
    e.NetSide = QStringLiteral("SELL");
    EXPECT_EQ(step(212), QString());
    EXPECT_EQ(window->signal.StockTrend, QString());
}

TEST_F(EntryTemplateTest, ChartWithoutEntryNeverWritesElementZero) {
    loadTwoDays(3);
    tradeManager.TradeManagerEntries.resize(1);
    robot.OrderProfitOn = true;
    robot.OrderRiskOn = true;
    EXPECT_EQ(step(212), QStringLiteral("BUY"));
    const TradeManagerEntry& zero = tradeManager.TradeManagerEntries[0];
    EXPECT_FALSE(zero.TargetModified);
    EXPECT_EQ(zero.TargetPrice, 0);
    EXPECT_EQ(zero.StopLossPrice, 0);
    EXPECT_TRUE(zero.NetSide.isEmpty());
}

TEST_F(BreakoutFamilyTest, OncePerBarStepsAndNumberedKeys) {
    loadTwoDays(2);
    StrategyChart c = chart();
    BreakoutRun run(c, true, breakout::Ids::SRBreakout, QStringLiteral("T: "));
    EXPECT_TRUE(run.firstCallOnBar(QStringLiteral("delay")));
    EXPECT_FALSE(run.firstCallOnBar(QStringLiteral("delay")));
    EXPECT_TRUE(run.firstCallOnBar(QStringLiteral("other")));
    openBar({201, 203, 200, 202});
    EXPECT_TRUE(run.firstCallOnBar(QStringLiteral("delay")));

    // A SELL mark already placed never makes a BUY key collide, nor does a mark drawn before.
    stock().AddBuiltInSymbol(0, 100, 1, breakout::kBuySymbol, QStringLiteral("BUY1"), QString());
    stock().AddBuiltInSymbol(0, 100, 1, breakout::kSellSymbol, QStringLiteral("SELL1"), QString());
    EXPECT_EQ(run.nextMarkKey(breakout::kBuySymbol, QStringLiteral("BUY")), QStringLiteral("BUY2"));
    stock().AddBuiltInSymbol(0, 100, 1, breakout::kBuySymbol, QStringLiteral("BUY2"), QString());
    stock().RemoveObject(breakout::kBuySymbol, QStringLiteral("BUY1"));
    EXPECT_EQ(run.nextMarkKey(breakout::kBuySymbol, QStringLiteral("BUY")), QStringLiteral("BUY3"));
}

TEST_F(BreakoutFamilyTest, FailureIsLoggedOncePerMinuteAndKeepsTheLayoutTemplate) {
    loadTwoDays(2);
    const QString templateFile = temp.path(QStringLiteral("\\Template\\Template.zvt"));
    TempRoot::writeAll(templateFile, "layout");
    StrategyChart c = chart();
    BreakoutRun run(c, true, breakout::Ids::OpenFire, QStringLiteral("Chart>>OpenFire: "));
    bool after = false;
    for (int i = 0; i < 3; ++i) {
        run.trapped([&] {
            throw BasicError(1355, QStringLiteral("broken"));
            after = true;
        });
    }
    EXPECT_FALSE(after);
    EXPECT_TRUE(QFile::exists(templateFile));
    const auto countLines = [&] {
        return int(QString::fromLatin1(TempRoot::readAll(temp.path(QStringLiteral("\\Logs\\Error.txt"))))
                       .count(QStringLiteral("broken")));
    };
    EXPECT_EQ(countLines(), 1);
    clock.advance(std::chrono::minutes(1));
    run.trapped([] { throw BasicError(1355, QStringLiteral("broken")); });
    EXPECT_EQ(countLines(), 2);
}

// The family state starts afresh at the first run of another strategy; the shared block does not:
// the strategy menu started it at the switch, and what the parameters page wrote since is the new
// strategy's.
TEST_F(BreakoutFamilyTest, ChangeOfStrategyResetsTheFamilyStateAndKeepsTheBlock) {
    loadTwoDays(2);
    StrategyChart c = chart();
    breakout::NoteStrategyRun(c, breakout::Ids::OpenFire);
    breakout::FamilyStateOf(c.state).markNumbers[QStringLiteral("BUY")] = 3;
    window->openFire.sOpenFire_TgtVal = 50;
    breakout::NoteStrategyRun(c, breakout::Ids::OpenFire);
    EXPECT_EQ(breakout::FamilyStateOf(c.state).markNumbers[QStringLiteral("BUY")], 3);
    breakout::NoteStrategyRun(c, breakout::Ids::GRBreakout);
    EXPECT_TRUE(breakout::FamilyStateOf(c.state).markNumbers.empty());
    EXPECT_EQ(breakout::FamilyStateOf(c.state).strategyId, breakout::Ids::GRBreakout);
    EXPECT_EQ(window->openFire.sOpenFire_TgtVal, 50);
}

}  // namespace
}  // namespace zentor::test
