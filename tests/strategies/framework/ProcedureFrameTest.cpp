// The procedure frame of the trend and swing strategies: the matrix of trading type, the two
// trade-support switches and the signal-source mode over one small procedure run through the frame,
// the empty chart, numbered mark keys and the trap.

#include "strategies/framework/ProcedureFrame.h"

#include "chart/control/ZentorChartX.h"
#include "platform/BasicError.h"
#include "tests/strategies/StrategyFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace zentor::test {
namespace {

// A procedure of the frame's shape: a BUY at `signalRecord` (none when 0), trade support on every
// visited record, the closing steps with a hand-off condition that counts its consultations.
struct FrameProbe {
    int signalRecord = 0;
    // Raised by the callback given to tradeSupport, so its count shows on how many visited records
    // the frame got as far as that callback.
    int afterSignalListCalls = 0;
    int handOffConsults = 0;
    bool allowHandOff = false;
    bool failInLoop = false;

    // The whole procedure runs inside trapped, so a thrown BasicError leaves the lambda before
    // finish: no alert is raised and the hand-off condition isn't asked. The early return on an
    // empty chart skips finish in the same way.
    void run(StrategyChart& c, bool lastRecordOnly, bool asSignalSource) {
        ProcedureFrame f(c, lastRecordOnly, asSignalSource, QStringLiteral("FrameProbe"));
        f.trapped([&] {
            if (f.empty()) return;
            f.begin();
            for (int r = f.loopStart(1); r <= f.count(); ++r) {
                // Thrown ahead of the signal check, so a failing run stops at its first visited
                // record and sets no mark or signal, even when signalRecord is given.
                if (failInLoop) throw BasicError::divisionByZero();
                if (r == signalRecord) {
                    // The record's low serves twice: as the height of the mark and as the price in
                    // its text.
                    const double low = f.priceLow(r);
                    f.markFixed(QStringLiteral("BUY"), low, r, MarkerPicture::BtBuy,
                                f.markText(QStringLiteral("Buy "), low, r));
                    f.setSignal(StrategySignalKind::Buy, r);
                }
                // Comes after setSignal, so on the signal's own record trade support runs with the
                // new signal already in place.
                f.tradeSupport(r, [&] { ++afterSignalListCalls; });
            }
            ClosingOptions options;
            options.handOffAllowed = [&](const TradeManagerEntry&) {
                // Counted before the answer is given, so a refused hand-off counts as a
                // consultation too.
                ++handOffConsults;
                return allowHandOff;
            };
            f.finish(options);
        });
    }
};

class ProcedureFrameTest : public StrategyFixture, public ::testing::Test {
protected:
    // Three bars, so record 3 is the newest. Its low, 100.75, is the price the matrix test expects
    // in the mark, and the last traded price equals its close of 103.
    ProcedureFrameTest() {
        loadBars({{100, 102, 99, 101}, {101, 103, 100.125, 102}, {102, 104, 100.75, 103}});
        quotes.SymbolAt(1)->LastPrice = 103;
        bindEntry();
    }
    // The StrategyChart is made anew for a run, but the probe and its counters stay: after two
    // runs in one test the counts are sums.
    void runProbe(bool lastRecordOnly = false, bool asSignalSource = false) {
        StrategyChart c = chart();
        probe.run(c, lastRecordOnly, asSignalSource);
    }
    // Gives null when no object of that type has the key, which the tests use to check that a line
    // is absent. Type 604 is used for the lines and 505 for the marks.
    const ChartObject* object(int type, const char* key) const {
        return window->StockChart.object(type, QLatin1String(key));
    }
    QString errorLog() {
        return QString::fromLatin1(TempRoot::readAll(temp.path(QStringLiteral("\\Logs\\Error.txt"))));
    }

    FrameProbe probe;
};

// One cell of the matrix.
struct FrameCell {
    std::int32_t tradingType;
    bool dynamicTarget;
    bool trailingStop;
    bool asSignalSource;
};

// GoogleTest needs a unique name for each parameter, so all four fields go into it: {3, true,
// false, false} becomes Type3_Target_NoTrail_Normal.
std::string frameCellName(const ::testing::TestParamInfo<FrameCell>& info) {
    const FrameCell& c = info.param;
    return "Type" + std::to_string(c.tradingType) + (c.dynamicTarget ? "_Target" : "_NoTarget") +
           (c.trailingStop ? "_Trail" : "_NoTrail") + (c.asSignalSource ? "_Source" : "_Normal");
}

// WithParamInterface rather than TestWithParam, because the base fixture already derives from
// ::testing::Test and a second copy of that base would be ambiguous.
class ProcedureFrameMatrix : public ProcedureFrameTest, public ::testing::WithParamInterface<FrameCell> {};

TEST_P(ProcedureFrameMatrix, SwitchesTradeSupportLinesAlertAndHandOff) {
    const FrameCell cell = GetParam();
    tradeManager.TradingType = cell.tradingType;
    robot.DynamicTargetOn = cell.dynamicTarget;
    robot.TrailingStopLossOn = cell.trailingStop;
    // Recognisable start values: outside automatic trading both must still be there after the run.
    window->dynamic.DynamicTGT_Price = 110.5;
    window->dynamic.TrailSL_Price = 98.25;
    // Stale lines of an earlier run: removed unless drawn afresh.
    window->StockChart.AddLineObject(0, 1, 0, 1, 5, QStringLiteral("DYNAMIC TARGET"));
    window->StockChart.AddLineObject(0, 1, 0, 1, 5, QStringLiteral("TRAILING STOPLOSS"));
    // The newest record, so that a normal run has a signal to alert on.
    probe.signalRecord = 3;
    runProbe(false, cell.asSignalSource);

    const bool automatic = cell.tradingType == 3;
    EXPECT_EQ(window->dynamic.DynamicTGT_Status, automatic && cell.dynamicTarget);
    EXPECT_EQ(window->dynamic.TrailSL_Status, automatic && cell.trailingStop);
    // The signal list (and what follows it) is kept for every record in automatic trading when
    // either switch is on.
    EXPECT_EQ(probe.afterSignalListCalls, automatic && (cell.dynamicTarget || cell.trailingStop) ? 3 : 0);

    const ChartObject* target = object(604, "DYNAMIC TARGET");
    const ChartObject* trail = object(604, "TRAILING STOPLOSS");
    // The price is read after the run, since trade support may have changed it. A line is expected
    // only for a price above zero, and its value must then equal that price.
    const bool targetDrawn = automatic && cell.dynamicTarget && window->dynamic.DynamicTGT_Price > 0;
    const bool trailDrawn = automatic && cell.trailingStop && window->dynamic.TrailSL_Price > 0;
    EXPECT_EQ(target != nullptr, targetDrawn);
    EXPECT_EQ(trail != nullptr, trailDrawn);
    if (target) {
        EXPECT_EQ(target->value1, window->dynamic.DynamicTGT_Price);
    }
    if (trail) {
        EXPECT_EQ(trail->value1, window->dynamic.TrailSL_Price);
    }
    if (!automatic) {
        EXPECT_EQ(window->dynamic.DynamicTGT_Price, 110.5) << "no trade support outside automatic trading";
        EXPECT_EQ(window->dynamic.TrailSL_Price, 98.25);
    }

    // The mark and the signal members are the same in every cell.
    const ChartObject* mark = object(505, "BUY");
    // ASSERT rather than EXPECT, because the checks below dereference the mark.
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->record1, 3);
    EXPECT_EQ(mark->value1, 100.75);
    EXPECT_EQ(mark->text, QStringLiteral("Buy ACME @ 100.75\r\nDate: 15/12/2023 09:17:00"));
    EXPECT_FALSE(mark->selectable);
    EXPECT_EQ(window->signal.StockTrend, QStringLiteral("BUY"));
    EXPECT_EQ(window->signal.CurrentSignalRecord, 3);

    // A run as signal source neither alerts nor consults the hand-off condition. A normal run does
    // both once, whatever the trading type.
    EXPECT_EQ(popups.size(), cell.asSignalSource ? 0u : 1u);
    EXPECT_EQ(probe.handOffConsults, cell.asSignalSource ? 0 : 1);
}

// The full product of the four fields: 3 * 2 * 2 * 2 = 24 cells.
std::vector<FrameCell> frameCells() {
    std::vector<FrameCell> cells;
    for (std::int32_t type : {1, 2, 3})
        for (bool target : {false, true})
            for (bool trail : {false, true})
                for (bool source : {false, true}) cells.push_back({type, target, trail, source});
    return cells;
}

INSTANTIATE_TEST_SUITE_P(Matrix, ProcedureFrameMatrix, ::testing::ValuesIn(frameCells()), frameCellName);

// The newest-bar run has to come first: the full run clears the planted SELL, and nothing would be
// left to show that the other keeps it.
TEST_F(ProcedureFrameTest, AFullRunResetsTheSignalAndANewestBarRunKeepsIt) {
    window->signal.StockTrend = QStringLiteral("SELL");
    window->signal.CurrentSignal = QStringLiteral("SELL");
    window->signal.CurrentSignalRecord = 2;
    runProbe(true);
    EXPECT_EQ(window->signal.StockTrend, QStringLiteral("SELL"));
    EXPECT_EQ(window->signal.CurrentSignalRecord, 2);
    EXPECT_TRUE(popups.empty()) << "no signal on the newest record";
    EXPECT_EQ(probe.handOffConsults, 1) << "the order manager is consulted without a signal too";

    runProbe(false);
    EXPECT_TRUE(window->signal.StockTrend.isEmpty());
    EXPECT_TRUE(window->signal.CurrentSignal.isEmpty());
    EXPECT_EQ(window->signal.CurrentSignalRecord, 0);
}

TEST_F(ProcedureFrameTest, AHandOffThatIsAllowedReachesTheOrderManager) {
    probe.signalRecord = 3;
    probe.allowHandOff = true;
    runProbe();
    EXPECT_FALSE(orders.calls.empty());
}

// The switch and a target price are set beforehand, so the absent line and the false status come
// from the early return and not from missing settings.
TEST_F(ProcedureFrameTest, AnEmptyChartEndsTheRunAtOnce) {
    window->StockChart.ClearAll();
    robot.DynamicTargetOn = true;
    window->dynamic.DynamicTGT_Price = 110.5;
    runProbe();
    EXPECT_EQ(window->StockChart.GetObjectCount(604), 0);
    EXPECT_EQ(window->StockChart.GetObjectCount(505), 0);
    EXPECT_TRUE(popups.empty());
    EXPECT_EQ(probe.handOffConsults, 0);
    EXPECT_FALSE(window->dynamic.DynamicTGT_Status);
}

// BUY and SELL share one numbering, which follows the count of marks: SELL1, then BUY2. With SELL1
// removed one mark is left, so the next number would be 2; BUY2 exists, and the key moves on to
// BUY3.
TEST_F(ProcedureFrameTest, NumberedMarksAccumulateAndNeverReplaceAnEarlierMark) {
    StrategyChart c = chart();
    ProcedureFrame f(c, false, false, QStringLiteral("FrameProbe"));
    const QString text = f.markText(QStringLiteral("Sell "), 102.125, 2, MarkDate::Open, false);
    // 102.125 is an exact half cent and goes to the even cent, 102.12; rounding away from zero
    // would give 102.13. The last argument, false, leaves out the date line.
    EXPECT_EQ(text, QStringLiteral("Sell ACME @ 102.12"));
    EXPECT_EQ(f.markNumbered(QStringLiteral("SELL"), 103, 2, MarkerPicture::BtSell, text), QStringLiteral("SELL1"));
    EXPECT_EQ(f.markNumbered(QStringLiteral("BUY"), 100, 3, MarkerPicture::BtBuy, text), QStringLiteral("BUY2"));
    // Another source's mark removed: the count would give "BUY2" again, which is taken.
    window->StockChart.RemoveObject(505, QStringLiteral("SELL1"));
    EXPECT_EQ(f.markNumbered(QStringLiteral("BUY"), 101, 3, MarkerPicture::BtBuy, text), QStringLiteral("BUY3"));
    EXPECT_EQ(window->StockChart.GetObjectCount(505), 2);
    EXPECT_TRUE(object(505, "BUY3")->picture.endsWith(QStringLiteral("BtBuy.bmp")));
    EXPECT_EQ(f.dateText(2, MarkDate::Open), QStringLiteral("15/12/2023 09:16:00"));
}

TEST_F(ProcedureFrameTest, AFailureEndsTheRunWithoutAlertOrOrderAndIsLoggedOncePerMinute) {
    // Planted so that the test can tell whether the trap leaves an existing layout file alone.
    const QString templateFile = temp.path(QStringLiteral("\\Template\\Template.zvt"));
    TempRoot::writeAll(templateFile, "layout");
    probe.signalRecord = 3;
    probe.failInLoop = true;
    runProbe();
    // A second failure within the same minute of the test clock adds no line to the log; after the
    // clock moves on a minute, the third one does.
    runProbe();
    EXPECT_TRUE(popups.empty());
    EXPECT_EQ(probe.handOffConsults, 0);
    EXPECT_EQ(errorLog().count(QStringLiteral("Chart>>FrameProbe... : Division by zero,ErrNo: 11")), 1);
    EXPECT_EQ(TempRoot::readAll(templateFile), QByteArray("layout")) << "the layout template is kept";
    clock.advance(std::chrono::minutes(1));
    runProbe();
    EXPECT_EQ(errorLog().count(QStringLiteral("ErrNo: 11")), 2);
}

// An error inside goOn is logged under the procedure's name and ends only that step, so the
// statement after it still runs. Thrown directly in trapped, it would end the whole run.
TEST_F(ProcedureFrameTest, AStepThatOnlyDrawsMayFailAndTheRunGoesOn) {
    StrategyChart c = chart();
    ProcedureFrame f(c, false, false, QStringLiteral("FrameProbe"));
    bool after = false;
    f.trapped([&] {
        f.goOn([] { throw BasicError::overflow(); });
        after = true;
    });
    EXPECT_TRUE(after);
    EXPECT_EQ(errorLog().count(QStringLiteral("Chart>>FrameProbe... : Overflow,ErrNo: 6")), 1);
    // The && keeps entry() from being called without a bound entry; the check fails only if the
    // bound entry is element 0.
    EXPECT_FALSE(f.hasEntry() && &f.entry() == &tradeManager.TradeManagerEntries[0]);
    // With the ID at 0, entry() must still give something that can be written to, but the 5 must
    // not arrive in element 0.
    window->scrip.TradeManagerID = 0;
    f.entry().TargetPrice = 5;
    EXPECT_EQ(tradeManager.TradeManagerEntries[0].TargetPrice, 0) << "entry 0 is never written";
}

}  // namespace
}  // namespace zentor::test
