// Zivazera Zaz: the break test and the up and down band rules as tables (one completed bar against
// a band set up beforehand), two days of bars with their day flags and signals, every bar evaluated
// once as a completed bar, the data status, the swing-level lines and the option-spreads entry.

#include "strategies/swing/ZivazeraZaz.h"

#include "chart/control/ZentorChartX.h"
#include "tests/strategies/StrategyFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace zentor::test {
namespace {

FixtureBar scalpBar(double open, double close) {
    return {open, std::max(open, close) + 0.5, std::min(open, close) - 0.5, close};
}

class ZivazeraZazTest : public StrategyFixture, public ::testing::Test {
protected:
    ZivazeraZazTest() {
        strategies.initDataStatus = [this](std::int32_t symbol) {
            statusInits.push_back(symbol);
            statusRecords.clear();
        };
        strategies.updateDataStatus = [this](std::int32_t, const DataStatusBar& bar) {
            statusRecords.push_back(bar.Record);
            statusTimes.push_back(bar.BarTime);
        };
    }
    void run(bool lastRecordOnly = false, bool asSignalSource = false) {
        StrategyChart c = chart();
        ZivazeraZazStrategy(c, lastRecordOnly, asSignalSource);
    }
    ZivazeraZazState& state() { return StrategyStateOf(live).Own<ZivazeraZazState>(14); }
    std::string marks() const {
        std::string out;
        for (const ChartObject* o : window->StockChart.objects()) {
            if (o->kind != 505) continue;
            if (!out.empty()) out += ' ';
            out += o->name.toStdString() + "@" + std::to_string(o->record1) + ":" +
                   QString::number(o->value1).toStdString();
        }
        return out;
    }
    const ChartObject* mark(const char* key) const { return window->StockChart.object(505, QLatin1String(key)); }

    std::vector<std::int32_t> statusInits;
    std::vector<std::int32_t> statusRecords;
    std::vector<double> statusTimes;
};

// ---- The break test and the band rules: record 3 of four bars of one day, evaluated by a
// newest-bar run against the band given.
struct ScalpRule {
    const char* name;
    double a, b;
    std::int16_t direction;
    const char* signalText;  // before the bar
    double open, close;
    const char* code;  // the rule applied ("PREV": none)
    double newA, newB;
    std::int16_t newDirection;
    const char* raised;  // the signal raised by the bar, "" none
};

class ZivazeraZazRuleTable : public ZivazeraZazTest, public ::testing::WithParamInterface<ScalpRule> {};

TEST_P(ZivazeraZazRuleTable, MovesTheBand) {
    const ScalpRule& row = GetParam();
    loadBars({scalpBar(100, 101), scalpBar(101, 102), scalpBar(row.open, row.close), scalpBar(102, 102)});
    ZivazeraZazState& s = state();
    s.sScalp_LastIndex = 3;
    s.sScalp_LevelA = row.a;
    s.sScalp_LevelB = row.b;
    s.sScalp_Direction = row.direction;
    s.sScalp_SignalText = QLatin1String(row.signalText);
    s.sScalp_State = QStringLiteral("PREV");
    run(true);
    EXPECT_EQ(s.sScalp_State, QLatin1String(row.code)) << row.name;
    EXPECT_EQ(s.sScalp_LevelA, row.newA) << row.name;
    EXPECT_EQ(s.sScalp_LevelB, row.newB) << row.name;
    EXPECT_EQ(s.sScalp_Direction, row.newDirection) << row.name;
    const bool raised = *row.raised != '\0';
    EXPECT_EQ(s.sScalp_SignalRecord == 3, raised) << row.name;
    if (raised) {
        EXPECT_EQ(s.sScalp_SignalText, QLatin1String(row.raised)) << row.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Breaks, ZivazeraZazRuleTable,
    ::testing::Values(
        // A reverse break always signals, and the down rules follow on the exchanged levels.
        ScalpRule{"below the lower level", 100, 110, 0, "BUY", 105, 95, "DECO", 105, 95, -1, "SELL"},
        ScalpRule{"above the lower A", 110, 100, 0, "SELL", 105, 115, "UECO", 105, 115, 1, "BUY"},
        // A break in the band's direction signals only as the day's first signal.
        ScalpRule{"up, first of the day", 100, 110, 0, "EXIT", 105, 115, "UECO", 105, 115, 1, "BUY"},
        ScalpRule{"up, not first", 100, 110, 0, "SELL", 105, 115, "UECO", 105, 115, 1, ""},
        ScalpRule{"down, not first", 110, 100, 0, "BUY", 105, 95, "DECO", 105, 95, -1, ""},
        ScalpRule{"down, first of the day", 110, 100, 0, "EXIT", 105, 95, "DECO", 105, 95, -1, "SELL"},
        ScalpRule{"inside", 100, 110, 0, "BUY", 105, 108, "PREV", 100, 110, 0, ""},
        ScalpRule{"a close on a level is no break", 100, 110, 0, "EXIT", 105, 110, "PREV", 100, 110, 0, ""},
        ScalpRule{"levels equal", 100, 100, 0, "EXIT", 99, 101, "PREV", 100, 100, 0, ""},
        ScalpRule{"no band yet", 100, 110, -2, "EXIT", 105, 120, "PREV", 100, 110, -2, ""}),
    [](const ::testing::TestParamInfo<ScalpRule>& info) { return "Break" + std::to_string(info.index); });

INSTANTIATE_TEST_SUITE_P(
    UpRules, ZivazeraZazRuleTable,
    ::testing::Values(ScalpRule{"UIS", 100, 110, 1, "BUY", 100, 110, "UIS", 100, 110, 1, ""},
                      ScalpRule{"UEBB", 100, 110, 1, "BUY", 95, 115, "UEBB", 95, 115, 1, ""},
                      ScalpRule{"UEOS", 100, 110, 1, "BUY", 112, 115, "UEOS", 110, 115, 1, ""},
                      ScalpRule{"UECO", 100, 110, 1, "BUY", 105, 115, "UECO", 105, 115, 1, ""},
                      ScalpRule{"UEOO", 100, 110, 1, "BUY", 95, 105, "UEOO", 95, 110, 1, ""},
                      ScalpRule{"UROO", 100, 110, 1, "BUY", 112, 105, "UROO", 100, 112, 0, ""},
                      ScalpRule{"URBB", 100, 110, 1, "BUY", 112, 95, "URBB", 95, 112, 0, ""},
                      ScalpRule{"URCO", 100, 110, 1, "BUY", 105, 95, "URCO", 95, 110, 0, ""},
                      ScalpRule{"UNP", 100, 110, 1, "BUY", 95, 95, "UNP", 100, 110, 1, ""}),
    [](const ::testing::TestParamInfo<ScalpRule>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    DownRules, ZivazeraZazRuleTable,
    ::testing::Values(ScalpRule{"DIS", 110, 100, -1, "SELL", 105, 100, "DIS", 110, 100, -1, ""},
                      ScalpRule{"DEBB", 110, 100, -1, "SELL", 115, 95, "DEBB", 115, 95, -1, ""},
                      ScalpRule{"DEOS", 110, 100, -1, "SELL", 98, 95, "DEOS", 100, 95, -1, ""},
                      ScalpRule{"DECO", 110, 100, -1, "SELL", 105, 95, "DECO", 105, 95, -1, ""},
                      ScalpRule{"DEOO", 110, 100, -1, "SELL", 115, 105, "DEOO", 115, 100, -1, ""},
                      ScalpRule{"DROO", 110, 100, -1, "SELL", 98, 105, "DROO", 110, 98, 0, ""},
                      ScalpRule{"DRBB", 110, 100, -1, "SELL", 98, 115, "DRBB", 115, 98, 0, ""},
                      ScalpRule{"DRCO", 110, 100, -1, "SELL", 105, 115, "DRCO", 115, 100, 0, ""},
                      ScalpRule{"DNP", 110, 100, -1, "SELL", 115, 115, "DNP", 110, 100, -1, ""}),
    [](const ::testing::TestParamInfo<ScalpRule>& info) { return std::string(info.param.name); });

// ---- Two days: day 1 records 1-5, day 2 records 6-10 (10 still forming on the full run).
class ZivazeraZazDaysTest : public ZivazeraZazTest {
protected:
    ZivazeraZazDaysTest() {
        loadBars({scalpBar(100, 102), scalpBar(102, 104), scalpBar(104, 99), scalpBar(99, 98), scalpBar(98, 98.5),
                  scalpBar(98.5, 98.5), scalpBar(98.5, 100), scalpBar(100, 101), scalpBar(101, 100.5),
                  scalpBar(100.5, 99)},
                 QDateTime(QDate(2023, 12, 14), QTime(9, 15)), 5);
        bindEntry();
    }
};

TEST_F(ZivazeraZazDaysTest, BandsSignalsAndDayFlagsOverTwoDays) {
    run();
    // Day 1: the band from record 1 (100, 102); record 2 breaks up without a signal (no day's
    // first signal is due after the reset); record 3 turns it (URCO); record 4 breaks down: SELL.
    // Day 2: its first bar has no body (direction -2), the second starts the band (98.5, 100),
    // record 8 breaks up as the day's first signal: BUY.
    EXPECT_EQ(marks(), "USER1@4:99.5 USER2@8:99.5");
    EXPECT_EQ(mark("USER1")->text, QStringLiteral("Sell ACME @ 99.5\r\nDate: 14/12/2023 09:18:00"));
    EXPECT_EQ(mark("USER2")->text, QStringLiteral("Buy ACME @ 99.5\r\nDate: 15/12/2023 09:17:00"));
    EXPECT_TRUE(mark("USER2")->picture == temp.path(QStringLiteral("\\Image\\BtBuy.bmp")));
    const ZivazeraZazState& s = state();
    EXPECT_EQ(s.sScalp_State, QStringLiteral("UIS"));
    EXPECT_EQ(s.sScalp_LevelA, 100);
    EXPECT_EQ(s.sScalp_LevelB, 101);
    EXPECT_FALSE(s.sScalp_NewDay);
    EXPECT_FALSE(s.sScalp_DayOpening) << "the day's third bar closes the day opening";
    EXPECT_EQ(window->signal.StockTrend, QStringLiteral("BUY"));
    EXPECT_EQ(window->signal.CurrentSignalRecord, 8);
    EXPECT_TRUE(popups.empty());

    // The band series carry both levels.
    EXPECT_EQ(stock().GetValue(QStringLiteral("Scalping-Up"), 9), 100);
    EXPECT_EQ(stock().GetValue(QStringLiteral("Scalping-Down"), 9), 101);
    EXPECT_EQ(stock().GetValue(QStringLiteral("Scalping-Up"), 6), 99) << "the doji day start keeps the levels";
}

TEST_F(ZivazeraZazDaysTest, EveryBarIsEvaluatedOnceAsACompletedBar) {
    run();
    EXPECT_EQ(statusInits, std::vector<std::int32_t>{1});
    EXPECT_EQ(statusRecords, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}))
        << "the forming record 10 is not evaluated by the full run";
    // The next ticks of record 10 evaluate nothing; the first tick of record 11 evaluates record
    // 10, now complete, once.
    run(true);
    EXPECT_EQ(statusRecords.size(), 9u);
    openBar({99, 99.5, 97, 97.5});
    run(true);
    run(true);
    EXPECT_EQ(statusRecords.size(), 10u);
    EXPECT_EQ(statusRecords.back(), 10);
    EXPECT_EQ(state().sScalp_State, QStringLiteral("URCO"));
    EXPECT_EQ(state().sScalp_LevelA, 99);
    EXPECT_EQ(state().sScalp_LevelB, 101);
    EXPECT_EQ(stock().GetValue(QStringLiteral("Scalping-Up"), 10), 99);

    // Record 11 closes under the band: SELL marked on it, counted as the newest record's signal.
    openBar({97.5, 98, 97, 97.75});
    run(true);
    EXPECT_EQ(marks(), "USER1@4:99.5 USER2@8:99.5 USER3@11:99.5");
    EXPECT_EQ(window->signal.CurrentSignal, QStringLiteral("SELL"));
    EXPECT_EQ(window->signal.CurrentSignalRecord, 12);
    EXPECT_EQ(popups.size(), 1u);
    EXPECT_FALSE(orders.calls.empty());
    // To the minute.
    EXPECT_EQ(ChartOperations::FromJulianDate(statusTimes.back()), QStringLiteral("15/12/2023 09:20:00"));
}

TEST_F(ZivazeraZazDaysTest, AnOptionSpreadsEntryGetsMarksAndAlertsButNoOrder) {
    run();
    tradeManager.at(1).ChartStrategyID = 20;
    openBar({99, 99.5, 97, 97.5});
    run(true);
    openBar({97.5, 98, 97, 97.75});
    run(true);
    EXPECT_EQ(popups.size(), 1u);
    EXPECT_TRUE(orders.calls.empty());
}

TEST_F(ZivazeraZazDaysTest, TheSwingLevelLinesAreDrawnOnceAtTheChosenRecord) {
    robot.DynamicTargetOn = true;
    StrategyStateOf(live).SwingLevelRecord = 9;
    run();
    ASSERT_GT(StrategyStateOf(live).SwingList.size(), 1u);
    const ChartObject* line = stock().object(604, QStringLiteral("L1C"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->color, 0xFFFF00u);
    EXPECT_EQ(StrategyStateOf(live).SwingLevelRecord, 0);
    EXPECT_EQ(stock().LineColor, 0xFF00FFu);
}

TEST_F(ZivazeraZazDaysTest, TheBandSeriesAreMadeOnceInThePricePanel) {
    run();
    run();
    EXPECT_EQ(stock().GetPanelBySeriesName(QStringLiteral("Scalping-Up")), 0);
    EXPECT_EQ(stock().SeriesColor(QStringLiteral("Scalping-Up")), 65535u);
    EXPECT_EQ(stock().SeriesColor(QStringLiteral("Scalping-Down")), 16777215u);
}

}  // namespace
}  // namespace zentor::test
