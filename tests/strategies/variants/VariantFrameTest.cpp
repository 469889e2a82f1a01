// The variant frame: which records a pass evaluates (each record, completed bars only, each once
// under a last-processed member, catching up after several new bars), the minimum of records, the
// full run's reset, the trade-support modes, the signal marks, and the one rule for failures that
// stands for the variants' four handler forms (the run ends without alert and order, is logged
// once per chart, variant, error and minute, the layout template is kept; drawing steps go on).

#include "strategies/variants/VariantFrame.h"

#include "platform/BasicError.h"
#include "tests/strategies/StrategyFixture.h"

#include <gtest/gtest.h>

#include <QFile>

#include <chrono>
#include <utility>
#include <vector>

namespace zentor::test {
namespace {

// Five rising bars give records 1 to 5. Each runFrame call builds its own chart and frame, so what
// carries over from one run to the next within a test is the fixture's state: the window's signal,
// the reset count, the clock and the log file.
class VariantFrameTest : public StrategyFixture, public ::testing::Test {
protected:
    VariantFrameTest() {
        loadBars({{100, 102, 99, 101}, {101, 103, 100, 102}, {102, 104, 101, 103}, {103, 105, 102, 104},
                  {104, 106, 103, 105}});
        bindEntry();
    }
    // Runs the frame with `shape` and the steps given, and returns the (r, i) pairs evaluated.
    std::vector<std::pair<int, int>> runFrame(const VariantShape& shape, bool lastRecordOnly,
                                              std::int32_t* lastProcessed = nullptr,
                                              const std::function<void(VariantFrame&, int)>& atRecord = {}) {
        std::vector<std::pair<int, int>> visited;
        StrategyChart c = chart();
        VariantFrame f(c, lastRecordOnly, false, shape);
        VariantSteps steps;
        steps.reset = [&] { ++resets; };
        steps.evaluate = [&](int r, int i) {
            visited.emplace_back(r, i);
            // The visit is noted before the callback runs, so a callback that throws still leaves
            // its record in the list.
            if (atRecord) atRecord(f, r);
        };
        steps.lastProcessed = lastProcessed;
        f.run(steps);
        return visited;
    }
    // Reads the whole file anew on each call, so counts taken from it add up over all the runs of
    // a test.
    QString errorLog() {
        return QString::fromLatin1(TempRoot::readAll(temp.path(QStringLiteral("\\Logs\\Error.txt"))));
    }
    // Counts calls of the frame's reset step, over all runs of one test.
    int resets = 0;
};

using Visits = std::vector<std::pair<int, int>>;

struct LoopCase {
    const char* name;
    VariantRecords records;
    bool lastRecordOnly;
    bool catchUp;
    int extraBars;            // bars opened after the five loaded ones
    // With -1 the test hands the frame a null pointer, and lastAfter is then not looked at.
    std::int32_t lastBefore;  // -1: no last-processed member
    // Pairs of (r, i). Under EachRecord both are the same record; under CompletedBars r is the
    // closed bar and i the one after it, as in {5, 6}.
    Visits visits;
    // The newest record of the run, not the last one evaluated: a full run over five records
    // evaluates up to 4 and leaves 5 here.
    std::int32_t lastAfter;
};

class VariantFrameLoop : public VariantFrameTest, public ::testing::WithParamInterface<LoopCase> {};

// For "completed bars, newest", one extra bar makes six records and the member starts at 5. The
// run evaluates record 5, which closed when record 6 opened, and moves the member to 6, so the
// next row, starting at 6, finds nothing to do.
TEST_P(VariantFrameLoop, EvaluatesTheRecordsOfItsShape) {
    const LoopCase& row = GetParam();
    for (int k = 0; k < row.extraBars; ++k) openBar({105, 107, 104, 106});
    VariantShape shape;
    shape.records = row.records;
    shape.newestCatchesUp = row.catchUp;
    std::int32_t last = row.lastBefore;
    EXPECT_EQ(runFrame(shape, row.lastRecordOnly, row.lastBefore < 0 ? nullptr : &last), row.visits) << row.name;
    if (row.lastBefore >= 0) {
        EXPECT_EQ(last, row.lastAfter) << row.name;
    }
}

// The last two rows differ only in catchUp. With seven records and the member at 5, a plain newest
// run evaluates (6, 7) alone and passes record 5 over for good, since the member still moves to 7;
// catching up evaluates (5, 6) first.
INSTANTIATE_TEST_SUITE_P(
    Cases, VariantFrameLoop,
    ::testing::Values(
        LoopCase{"each record, full", VariantRecords::EachRecord, false, false, 0, -1,
                 {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}, 0},
        LoopCase{"each record, newest", VariantRecords::EachRecord, true, false, 0, -1, {{5, 5}}, 0},
        LoopCase{"completed bars, full: the forming bar waits", VariantRecords::CompletedBars, false, false, 0, 0,
                 {{1, 1}, {2, 2}, {3, 3}, {4, 4}}, 5},
        LoopCase{"completed bars, newest: the bar just closed", VariantRecords::CompletedBars, true, false, 1, 5,
                 {{5, 6}}, 6},
        LoopCase{"the same records again: nothing", VariantRecords::CompletedBars, true, false, 1, 6, {}, 6},
        LoopCase{"two new bars, one pass", VariantRecords::CompletedBars, true, false, 2, 5, {{6, 7}}, 7},
        LoopCase{"two new bars, caught up", VariantRecords::CompletedBars, true, true, 2, 5, {{5, 6}, {6, 7}}, 7}),
    [](const ::testing::TestParamInfo<LoopCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(VariantFrameTest, FewerRecordsThanTheMinimumDoNothingAtAll) {
    window->signal.StockTrend = QStringLiteral("BUY");
    window->signal.CurrentSignalRecord = 5;
    VariantShape shape;
    // One more than the five records loaded, so the frame must stop before its first step.
    shape.minimumRecords = 6;
    int updates = 0;
    stock().events().Updated = [&updates] { ++updates; };
    // A full run is used because it is the mode that would otherwise clear the signal and call the
    // reset step; either effect would show below.
    EXPECT_TRUE(runFrame(shape, false).empty());
    EXPECT_EQ(resets, 0);
    expectSignal("BUY", "", 5);
    EXPECT_EQ(updates, 0);
    EXPECT_TRUE(popups.empty());
}

TEST_F(VariantFrameTest, FullRunResetsTheSignalUnlessTheShapeKeepsIt) {
    window->signal.StockTrend = QStringLiteral("BUY");
    window->signal.CurrentSignal = QStringLiteral("BUY");
    window->signal.CurrentSignalRecord = 3;
    VariantShape keep;
    // Keeps only the window's signal: the reset step of the variant still runs, which is why the
    // count is 1 afterwards.
    keep.resetsSignal = false;
    runFrame(keep, false);
    expectSignal("BUY", "BUY", 3);
    EXPECT_EQ(resets, 1);
    // A newest-bar run never calls the reset step, whatever the shape, so the count stays at 1.
    runFrame(VariantShape{}, true);
    EXPECT_EQ(resets, 1);
    runFrame(VariantShape{}, false);
    expectSignal("", "", 0);
}

TEST_F(VariantFrameTest, TradeSupportSwitchesFollowTheShape) {
    robot.TrailingStopLossOn = true;
    robot.DynamicTargetOn = true;
    VariantShape off;
    off.tradeSupportSwitches = false;
    // The run without switches comes first because the run after it sets both flags on the same
    // window.
    runFrame(off, false);
    EXPECT_FALSE(window->dynamic.TrailSL_Status);
    EXPECT_FALSE(window->dynamic.DynamicTGT_Status);
    runFrame(VariantShape{}, false);
    EXPECT_TRUE(window->dynamic.TrailSL_Status);
    EXPECT_TRUE(window->dynamic.DynamicTGT_Status);
}

// Neither frame is run. supportRuns answers from the lastRecordOnly value given at construction;
// in the table the first flag is for the full run and the second for the newest-bar run.
TEST_F(VariantFrameTest, TradeSupportModes) {
    StrategyChart c = chart();
    const VariantFrame full(c, false, false, VariantShape{});
    const VariantFrame newest(c, true, false, VariantShape{});
    const std::pair<VariantSupport, std::pair<bool, bool>> modes[] = {
        {VariantSupport::Never, {false, false}},
        {VariantSupport::FullRunOnly, {true, false}},
        {VariantSupport::NewestOnly, {false, true}},
        {VariantSupport::BothModes, {true, true}},
    };
    for (const auto& [mode, runs] : modes) {
        EXPECT_EQ(full.supportRuns(mode), runs.first);
        EXPECT_EQ(newest.supportRuns(mode), runs.second);
    }
}

TEST_F(VariantFrameTest, SignalMarksTakeTheNextUserKey) {
    // A newest-bar run evaluates record 5 alone, so both marks land on one record and the
    // differing keys are what keeps them apart.
    runFrame(VariantShape{}, true, nullptr, [](VariantFrame& f, int r) {
        f.markSignal(StrategySignalKind::Buy, 102, r);
        f.markSignal(StrategySignalKind::Sell, 106.125, r);
    });
    EXPECT_EQ(pictureMarks(), "USER1@5:102 USER2@5:106.125");
    const ChartObject* sell = stock().object(505, QStringLiteral("USER2"));
    ASSERT_NE(sell, nullptr);
    // The object keeps the full price 106.125, while its text shows two decimals with the half
    // going to the even digit: 106.12, not 106.13.
    EXPECT_EQ(sell->text, QStringLiteral("Sell ACME @ 106.12\r\nDate: ") +
                              ChartOperations::FromJulianDate(stock().GetJDate(window->PriceSeriesName(".close"), 5)));
    EXPECT_TRUE(sell->picture.endsWith(QStringLiteral("BtSell.bmp")));
}

// Whatever form a variant's handler once took (template and redraw, template and resume, template
// and log, log), a failure on the way to an order ends the run the same way.
TEST_F(VariantFrameTest, AFailureEndsTheRunWithoutAlertOrOrderLoggedOnceAMinuteTemplateKept) {
    const QString templateFile = temp.path(QStringLiteral("\\Template\\Template.zvt"));
    // The file has to exist beforehand, or the check that it was kept would mean nothing.
    TempRoot::writeAll(templateFile, "layout");
    VariantShape shape;
    shape.logLabel = QStringLiteral("ProbeVariant");
    const auto failAfterSignal = [](VariantFrame& f, int r) {
        // The signal is set before the throw, so there is a Buy that could lead to an alert and an
        // order if the failure did not end the run.
        f.setSignal(StrategySignalKind::Buy, r);
        throw BasicError(1355, QStringLiteral("Template failure"));
    };
    runFrame(shape, true, nullptr, failAfterSignal);
    // The clock has not moved since the first failure, so this one falls in the same minute and
    // adds no log entry.
    runFrame(shape, true, nullptr, failAfterSignal);
    EXPECT_TRUE(popups.empty());
    EXPECT_TRUE(orders.calls.empty());
    EXPECT_EQ(errorLog().count(QStringLiteral("Chart>>ProbeVariant... : Template failure,ErrNo: 1355")), 1);
    EXPECT_TRUE(QFile::exists(templateFile));
    // Moving on one minute makes the same failure loggable again, which brings the file to two
    // entries.
    clock.advance(std::chrono::minutes(1));
    runFrame(shape, true, nullptr, failAfterSignal);
    EXPECT_EQ(errorLog().count(QStringLiteral("ProbeVariant")), 2);
}

TEST_F(VariantFrameTest, ADrawingStepMayFailAndTheRunGoesOnToAlertAndOrder) {
    runFrame(VariantShape{}, true, nullptr, [](VariantFrame& f, int r) {
        // The error is thrown inside goOn, which absorbs it, so the next line still runs. The same
        // kind of error thrown straight from the evaluate step ends the run, as the test before
        // shows.
        f.goOn([] { throw BasicError::invalidProcedureCall(); });
        f.setSignal(StrategySignalKind::Buy, r);
    });
    expectSignal("BUY", "BUY", 5);
    EXPECT_EQ(popups.size(), 1u);
    // Stops here when there is no order, since the next line reads the first element.
    ASSERT_EQ(orders.calls.size(), 1u);
    EXPECT_EQ(orders.calls[0].side, QStringLiteral("BUY"));
}

}  // namespace
}  // namespace zentor::test
