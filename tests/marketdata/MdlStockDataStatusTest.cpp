// The data status of a symbol over its 1-, 5- and 15-minute windows, the minute keys and the
// report file.

#include "marketdata/MdlStockDataStatus.h"
#include "platform/BasicError.h"
#include "tests/support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace zentor;
using MdlStockDataStatus::DataStatusInput;

namespace {

// The result is dereferenced unchecked, so hour and minute must form a valid time.
dt::OleDate dataStatusAt(int hour, int minute) { return *dt::fromParts(2023, 12, 15, hour, minute, 0); }

// Initialises symbol 1 and leaves symbol 2 as Recreate made it, which the failure test relies on.
// Timeframe indexes 1, 2 and 3 stand for 1, 5 and 15 minutes.
class DataStatusTest : public ::testing::Test {
protected:
    DataStatusTest() {
        store.Recreate(2);
        MdlStockDataStatus::InitDataStatus(store, 1);
    }
    // The caller chooses index and time independently, so a test can repeat a minute, go back in
    // time or pass index 0.
    void bar(int index, int hour, int minute, double open, double high, double low, double close) {
        DataStatusInput in;
        in.Open = open;
        in.High = high;
        in.Low = low;
        in.Close = close;
        in.BarIndex = index;
        in.BarTime = dataStatusAt(hour, minute);
        MdlStockDataStatus::UpdateDataStatus(store, 1, in);
    }
    const TimeframeStatus& current(int t) { return store.DataStatusFor(1)->CurrentStatus[t]; }
    // In a finished status, Minutes holds how many windows have finished, not the window's length.
    // It starts at 0.
    const TimeframeStatus& finished(int t) { return store.DataStatusFor(1)->FinishedStatus[t]; }

    QuoteStore store;
};

}  // namespace

TEST(DataStatusKeys, TheMinuteKeysOfTheThreeModes) {
    struct Row {
        int minutes, hour, minute, mode;
        double key;
    };
    // Mode 0 gives the minute itself, mode 1 the first minute of its window and mode 2 the last.
    // For 10:17 and 5 minutes, 17 rounds down to 15, and 15 + 5 - 1 gives 19. For 9:59 and 15
    // minutes the window is 45 to 59, so the end key stays within the hour.
    const Row rows[] = {
        {5, 10, 17, 0, 20231215101700.0},  {5, 10, 17, 1, 20231215101500.0}, {5, 10, 17, 2, 20231215101900.0},
        {15, 10, 17, 1, 20231215101500.0}, {15, 10, 17, 2, 20231215102900.0}, {15, 9, 59, 2, 20231215095900.0},
        {1, 9, 5, 1, 20231215090500.0},    {1, 9, 5, 2, 20231215090500.0},
    };
    for (const Row& r : rows) {
        TimeframeStatus s;
        s.Minutes = r.minutes;
        EXPECT_EQ(MdlStockDataStatus::GetMinuteKey(dataStatusAt(r.hour, r.minute), r.mode, s), r.key)
            << r.minutes << " " << r.hour << ":" << r.minute << " mode " << r.mode;
    }
    TimeframeStatus five;
    five.Minutes = 5;
    EXPECT_EQ(MdlStockDataStatus::GetMinuteKey(1e9, 0, five), 0) << "not a date";
}

TEST_F(DataStatusTest, InitialisationPreparesTheThreeTimeframes) {
    const DataStatusRecord& r = *store.DataStatusFor(1);
    // Element 0 is a placeholder, so three timeframes need four elements.
    ASSERT_EQ(r.CurrentStatus.size(), 4u);
    ASSERT_EQ(r.FinishedStatus.size(), 4u);
    EXPECT_EQ(r.CurrentStatus[1].Minutes, 1);
    EXPECT_EQ(r.CurrentStatus[2].Minutes, 5);
    EXPECT_EQ(r.CurrentStatus[3].Minutes, 15);
    EXPECT_EQ(r.FinishedStatus[2].Minutes, 0);
    EXPECT_EQ(r.StatusPoints1.size(), 1u);
    EXPECT_EQ(r.StatusPoints15.size(), 1u);
}

TEST_F(DataStatusTest, AFiveMinuteWindowGathersItsBarsAndFinishesInItsLastMinute) {
    bar(1, 10, 16, 100, 102, 99, 101);
    bar(2, 10, 17, 101, 104, 100, 103);
    // A live reference: the checks after bar 3 see the same status once it has finished.
    const TimeframeStatus& five = current(2);
    EXPECT_TRUE(five.Active);
    EXPECT_EQ(five.WindowStartKey, 20231215101500.0);
    EXPECT_EQ(five.WindowEndKey, 20231215101900.0);
    // 10:19 is the last minute of the window 10:15 to 10:19, so this bar is gathered first and
    // then finishes the window at once, without waiting for a later bar.
    bar(3, 10, 19, 103, 103.5, 98, 99);

    EXPECT_FALSE(five.Active);
    // BarCount is 1 although three bars were gathered; it goes up when another window opens, not
    // with each bar.
    EXPECT_EQ(five.BarCount, 1);
    EXPECT_EQ(five.Open, 100);
    EXPECT_EQ(five.High, 104);
    EXPECT_EQ(five.Low, 98);
    EXPECT_EQ(five.Close, 99);
    EXPECT_EQ(five.FirstIndex, 1);
    EXPECT_EQ(five.HighIndex, 2);
    EXPECT_EQ(five.LowIndex, 3);
    EXPECT_EQ(five.LastIndex, 3);
    EXPECT_EQ(finished(2).Minutes, 1) << "FinishedCount";
    EXPECT_EQ(finished(2).WindowStartKey, 20231215101500.0);
    EXPECT_EQ(finished(2).High, 104);
    // Every bar finishes its own minute; the 15-minute window is still forming.
    EXPECT_EQ(finished(1).Minutes, 3);
    EXPECT_EQ(finished(1).Close, 99);
    EXPECT_TRUE(current(3).Active);
    EXPECT_EQ(finished(3).Minutes, 0);
}

TEST_F(DataStatusTest, ABarPastAnUnfinishedWindowFinishesItAndOpensTheNextAtItsClose) {
    bar(1, 10, 16, 100, 102, 99, 101);
    bar(2, 10, 17, 101, 104, 100, 103);
    // No bar came at 10:19, so the window is still active when 10:21 arrives. It is finished with
    // the close of bar 2, 103, before the window 10:20 to 10:24 opens. The new window opens at
    // that 103 and not at the bar's own 110.
    bar(3, 10, 21, 110, 111, 109, 110.5);
    EXPECT_EQ(finished(2).Minutes, 1);
    EXPECT_EQ(finished(2).Close, 103);
    EXPECT_FALSE(finished(2).Active);
    const TimeframeStatus& five = current(2);
    EXPECT_TRUE(five.Active);
    EXPECT_EQ(five.WindowStartKey, 20231215102000.0);
    EXPECT_EQ(five.WindowEndKey, 20231215102400.0);
    EXPECT_EQ(five.BarCount, 2);
    EXPECT_EQ(five.Open, 103) << "the finished window's close";
    EXPECT_EQ(five.High, 111);
    EXPECT_EQ(five.FirstIndex, 3);
}

TEST_F(DataStatusTest, ABarBeforeTheCurrentWindowChangesNothing) {
    bar(1, 10, 16, 100, 102, 99, 101);
    // Copied by value, since the store's record is changed in place.
    const DataStatusRecord before = *store.DataStatusFor(1);
    // 10:10 lies before the current window of all three timeframes. The far-off high of 200 and
    // low of 50 would show up if the bar were gathered.
    bar(2, 10, 10, 90, 200, 50, 95);
    const DataStatusRecord& after = *store.DataStatusFor(1);
    for (int t = 1; t <= 3; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(after.CurrentStatus[t].High, before.CurrentStatus[t].High);
        EXPECT_EQ(after.CurrentStatus[t].Low, before.CurrentStatus[t].Low);
        EXPECT_EQ(after.CurrentStatus[t].LastIndex, before.CurrentStatus[t].LastIndex);
        EXPECT_EQ(after.CurrentStatus[t].BarCount, before.CurrentStatus[t].BarCount);
        EXPECT_EQ(after.FinishedStatus[t].Minutes, before.FinishedStatus[t].Minutes);
    }
}

TEST_F(DataStatusTest, AFirstBarOfIndexZeroLeavesTheWindowsLookingNeverOpened) {
    // A HighIndex of 0 is how a window looks before its first bar, and a bar with index 0 leaves
    // it so. The next bar therefore opens the window afresh: Open becomes 101 instead of staying
    // 100, and BarCount is 1 again. Bar indexes have to start at 1 to avoid this.
    bar(0, 10, 16, 100, 102, 99, 101);
    EXPECT_EQ(current(2).HighIndex, 0);
    EXPECT_EQ(current(2).BarCount, 1);
    bar(1, 10, 17, 101, 104, 100, 103);
    EXPECT_EQ(current(2).BarCount, 1) << "opened again";
    EXPECT_EQ(current(2).Open, 101);
    EXPECT_EQ(current(2).HighIndex, 1);
}

TEST_F(DataStatusTest, ASecondBarInAFinishedMinuteReopensIt) {
    bar(1, 10, 16, 100, 102, 99, 101);
    // The first bar already finished the minute 10:16. The second reopens it from the finished
    // close, 101, and finishes it again, so both BarCount and the finished count reach 2.
    bar(2, 10, 16, 101, 103, 100, 102.5);
    EXPECT_EQ(current(1).BarCount, 2);
    EXPECT_EQ(current(1).Open, 101) << "the finished copy's close";
    EXPECT_EQ(current(1).High, 103);
    EXPECT_EQ(finished(1).Minutes, 2);
}

TEST_F(DataStatusTest, ASymbolNeverInitialisedOrOutsideTheStoreFails) {
    // Symbol 2 is inside the store but was not initialised; symbol 3 is outside it. Both must
    // raise the error.
    EXPECT_THROW(MdlStockDataStatus::UpdateDataStatus(store, 2, DataStatusInput{}), BasicError);
    EXPECT_THROW(MdlStockDataStatus::UpdateDataStatus(store, 3, DataStatusInput{}), BasicError);
    EXPECT_THROW(MdlStockDataStatus::InitDataStatus(store, 0), BasicError);
}

TEST(DataStatusReport, AnEmptyFileNamedAfterTheSymbolReplacedAtEachCall) {
    test::TempRoot temp;
    QuoteStore store;
    store.Recreate(2);
    MdlStockDataStatus::InitDataStatus(store, 1);
    // With the folder gone, the first report can succeed only if the writer creates the folder
    // itself.
    QDir(temp.root().reportsDir()).removeRecursively();

    const QString file = temp.root().reportsDir() + QStringLiteral("/NIFTY-EQ_StkDps.csv");
    ASSERT_TRUE(MdlStockDataStatus::WriteDataStatusReport(temp.root(), store, 1, QStringLiteral("NIFTY-EQ")));
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(test::TempRoot::readAll(file), QByteArray());
    // Old content shows that a second call replaces the file instead of keeping or extending it.
    test::TempRoot::writeAll(file, "old");
    ASSERT_TRUE(MdlStockDataStatus::WriteDataStatusReport(temp.root(), store, 1, QStringLiteral("NIFTY-EQ")));
    EXPECT_EQ(test::TempRoot::readAll(file), QByteArray());
    // A symbol never initialised, or none at all, gives the empty file too.
    EXPECT_TRUE(MdlStockDataStatus::WriteDataStatusReport(temp.root(), store, 2, QStringLiteral("SBIN")));
    EXPECT_TRUE(QFile::exists(temp.root().reportsDir() + QStringLiteral("/SBIN_StkDps.csv")));
}

TEST(DataStatusReport, AScripNameNeverMakesAPath) {
    test::TempRoot temp;
    QuoteStore store;
    store.Recreate(1);
    // The name holds separators and parent steps. Taken literally, it would lead out of the
    // reports folder.
    const QString name = QStringLiteral("../../settings/Users.ini");
    ASSERT_TRUE(MdlStockDataStatus::WriteDataStatusReport(temp.root(), store, 1, name));
    // The file is looked for where DataStatusReportPath says, so this also checks that the writer
    // and the path function turn the name into the same file.
    const QString path = MdlStockDataStatus::DataStatusReportPath(temp.root(), name);
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(temp.root().reportsDir()).absolutePath());
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(temp.path(QStringLiteral("settings/Users.ini_StkDps.csv"))));
}
