// The increment-table reader on fixture texts, the synchronisation with its messages, the
// re-resolution of the portfolios' tables, and the tables the simulator publishes.

#include "tavo/TAVOIncrementTables.h"
#include "tests/marketdata/SimFetch.h"
#include "tests/support/MarketSim.h"
#include "tests/tavo/TAVOFixture.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

namespace tavo = MdlTAVOPortfolioManager;

// Ends each row with CR LF, the last one included, because the reader never takes a final row that
// lacks it. A test that wants such an unfinished row appends it to the result itself.
QString crlfRows(std::initializer_list<const char*> rows) {
    QString text;
    for (const char* row : rows) text += QString::fromLatin1(row) + QStringLiteral("\r\n");
    return text;
}

TEST(TAVOTableReader, ReadsTablesWithTheirStagesAndSides) {
    const TAVOIncrementTableText read = ParseTAVOIncrementTables(crlfRows({
        "PATTERN,TABLE,STAGE 0,STAGE 1",   // heading: not counted
        "QIPL,QIPL TYPE 1,0,1,2,3,4",      // five numeric headings: stages 0..4
        "QIPL,A,1,2,3,4,5,6,7",            // past the last stage: dropped
        "qipl,b,1,2",                      // the key upper-cased matches; fewer: the rest stay 0
        "QILL-X,Qill Type 2,0,stage,1",    // two numeric headings
        "QILL-X,A,2.5, ,3.5",              // halves to even; a blank keeps its stage, no shift
        "QILL-X,B,x,7,9",                  // third field not numeric: not read, not counted
    }));
    // Two tables give a size of 3: index 0 is an unused slot, so a table's TableID is also its
    // index in the vector.
    ASSERT_EQ(read.tables.size(), 3u);
    // Seven lines go in and five are counted. The heading and the B row whose third field is "x"
    // fall out; the row with too many quantities and the one with a blank still count.
    EXPECT_EQ(read.rowCount, 5);
    const TAVOIncrementTable& first = read.tables[1];
    EXPECT_EQ(first.TableID, 1);
    EXPECT_EQ(first.Pattern, QStringLiteral("QIPL"));
    EXPECT_EQ(first.TableName, QStringLiteral("QIPL TYPE 1"));
    EXPECT_EQ(first.LastStage, 4);
    // Stages 0 to 4 make five places, so the 6 and 7 of the A row have nowhere to go and are
    // dropped without a problem being noted.
    EXPECT_EQ(first.QtyA, (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(first.QtyB, (std::vector<std::int32_t>{1, 2, 0, 0, 0}));
    const TAVOIncrementTable& second = read.tables[2];
    EXPECT_EQ(second.TableID, 2);
    EXPECT_EQ(second.TableName, QStringLiteral("Qill Type 2"));
    EXPECT_EQ(second.LastStage, 1);
    // 2.5 rounds to the even 2. The blank leaves stage 1 at 0, and 3.5 belongs to the place after
    // it, which is past LastStage 1. Were blanks skipped instead, stage 1 would read 4.
    EXPECT_EQ(second.QtyA, (std::vector<std::int32_t>{2, 0}));
    EXPECT_EQ(second.QtyB, (std::vector<std::int32_t>{0, 0}));
    EXPECT_TRUE(read.problems.empty());
}

TEST(TAVOTableReader, RowsThatFillNothing) {
    const TAVOIncrementTableText read = ParseTAVOIncrementTables(crlfRows({
        "QIPL,A,9,9",                  // before any table: counted, fills nothing, a problem
        "qipl,QIPL TYPE 1,0,1",        // a lower-case key: its rows never match
        "QIPL,A,5,5",
        "CQIAB,CQIAB TYPE 1,0,1,2",
        "QIPL,B,4,4",                  // under another table's TYPE row
        "CQIAB,TYPE",                  // too short: counted, ends the table above
        "CQIAB,A,1,1,1",               // no table open any more: a problem
        "CQIAB,C,1,1,1",               // another kind: counted, nothing
    }) + QStringLiteral("CQIAB,B,8,8,8"));  // no final CR LF: never read
    // The unused slot plus the two full TYPE rows. The lower-case one still opens a table, while
    // the short "CQIAB,TYPE" row opens none.
    ASSERT_EQ(read.tables.size(), 3u);
    EXPECT_EQ(read.rowCount, 8);
    // The key comparison is one-sided: a quantity row's key is upper-cased, the table's key stays
    // as written. "QIPL" therefore never equals the stored "qipl", and the 5,5 row leaves this
    // table at zeros.
    EXPECT_EQ(read.tables[1].QtyA, (std::vector<std::int32_t>{0, 0}));
    EXPECT_EQ(read.tables[2].QtyA, (std::vector<std::int32_t>{0, 0, 0}));
    EXPECT_EQ(read.tables[2].QtyB, (std::vector<std::int32_t>{0, 0, 0}));
    EXPECT_EQ(read.problems.size(), 3u);
}

// 3000000000 is above 2147483647, the largest 32-bit signed value. The bad quantity costs its own
// stage alone: stage 0 stays 0 and is noted as a problem, while the 4 after it still lands in
// stage 1.
TEST(TAVOTableReader, AQuantityBeyondThirtyTwoBitsLeavesItsStage) {
    const TAVOIncrementTableText read =
        ParseTAVOIncrementTables(crlfRows({"QIPL,QIPL TYPE 1,0,1", "QIPL,A,3000000000,4"}));
    EXPECT_EQ(read.tables[1].QtyA, (std::vector<std::int32_t>{0, 4}));
    EXPECT_EQ(read.problems.size(), 1u);
}

class TAVOTableSyncTest : public ::testing::Test {
protected:
    // Runs the synchronisation on the canned answer. The callback stands in for the message box
    // and stores "title: text", so one string comparison covers both parts.
    bool synchronise(bool showMessage) {
        return tavo::TAVOSynchronizedIncmntTables(
            w.services, fetch, QStringLiteral("http://vendor.test"), showMessage,
            [this](const QString& text, const QString& title) { boxes << title + QStringLiteral(": ") + text; });
    }
    // Sets the pattern and the table's name, the pair by which a table is looked up. The table's
    // number is left to the resolution, which the tests run afterwards.
    std::int32_t portfolioOn(const QString& pattern, const QString& table, bool running) {
        TAVOPortfolio p = w.portfolio(QStringLiteral("NIFTY"), 50, TAVOMoneyness::ATM);
        p.Pattern = pattern;
        p.IncrementalTable = table;
        p.Running = running;
        return w.tavo.AppendPortfolio(p);
    }
    TavoWorld w;
    TavoCannedFetch fetch;
    QStringList boxes;
};

TEST_F(TAVOTableSyncTest, ASuccessfulAnswerReplacesTheTablesAndSaysHowManyRowsItRead) {
    w.addTable(QStringLiteral("OLD"), QStringLiteral("OLD TYPE"), {1}, {1});
    fetch.answer = crlfRows({"QIPL,QIPL TYPE 1,0,1", "QIPL,A,1,2", "QIPL,B,3,4"});
    EXPECT_TRUE(synchronise(true));
    EXPECT_EQ(fetch.urls, QStringList{QStringLiteral("http://vendor.test/api/tavo/tavo_quantity_table.csv")});
    EXPECT_EQ(fetch.captions, QStringList{QStringLiteral("Synchronizing TAVO quantity table, please wait...")});
    EXPECT_TRUE(w.tavo.TAVOIncrementTablesLoaded);
    // There was one table before as well, so the bound alone would not show a replacement. The B
    // quantities 3 and 4 do, since the old table held a 1.
    ASSERT_EQ(w.tavo.tablesUpperBound(), 1);
    EXPECT_EQ(w.tavo.tableAt(1)->QtyB, (std::vector<std::int32_t>{3, 4}));
    // The request is logged before the outcome, and the 3 counts the TYPE row together with its A
    // and B rows. The box repeats the outcome but not the request.
    EXPECT_EQ(w.eventTexts(),
              (std::vector<QString>{QStringLiteral("Request to download the quantity incremental table has been initiated.."),
                                    QStringLiteral("The TAVO increment table was updated successfully. (3)")}));
    EXPECT_EQ(boxes, QStringList{QStringLiteral("TAVO increment table: The TAVO increment table was updated successfully. (3)")});
}

TEST_F(TAVOTableSyncTest, AShortAnswerFailsAndKeepsTheTablesItHad) {
    w.addTable(QStringLiteral("QIPL"), QStringLiteral("QIPL TYPE 1"), {1, 2}, {1, 1});
    // Set beforehand so that the failed download is seen to clear it. The flag and the tables part
    // ways here: the flag drops to false while the old table stays in place.
    w.tavo.TAVOIncrementTablesLoaded = true;
    fetch.answer = QStringLiteral("12345");
    EXPECT_FALSE(synchronise(false));
    EXPECT_FALSE(w.tavo.TAVOIncrementTablesLoaded);
    EXPECT_EQ(w.tavo.tablesUpperBound(), 1);
    EXPECT_EQ(w.eventTexts().back(), QStringLiteral("Failed to download the TAVO increment table."));
    EXPECT_TRUE(boxes.isEmpty());

    fetch.answer = QStringLiteral("123456");  // six characters without a row: taken, no table
    EXPECT_TRUE(synchronise(true));
    // The answer counts as a success, so it replaces the tables like any other, and the old QIPL
    // table is gone with nothing in its place.
    EXPECT_EQ(w.tavo.tablesUpperBound(), 0);
    EXPECT_EQ(boxes.back(), QStringLiteral("TAVO increment table: The TAVO increment table was updated successfully. (0)"));
}

TEST_F(TAVOTableSyncTest, PortfoliosFollowTheirTableByPatternAndNameAndStopWhenItIsGone) {
    // TYPE rows alone are enough here, as the test looks at numbers and not at quantities. Numbers
    // follow the order in the text: QIPL TYPE 1 is 1, QILL TYPE 1 is 2, QIPL TYPE 2 is 3.
    fetch.answer = crlfRows({"QIPL,QIPL TYPE 1,0,1", "QILL,QILL TYPE 1,0,1", "QIPL,QIPL TYPE 2,0,1"});
    ASSERT_TRUE(synchronise(false));
    const std::int32_t second = portfolioOn(QStringLiteral("QIPL"), QStringLiteral("QIPL TYPE 2"), true);
    const std::int32_t qill = portfolioOn(QStringLiteral("QILL"), QStringLiteral("QILL TYPE 1"), true);
    const std::int32_t idle = portfolioOn(QStringLiteral("QILL"), QStringLiteral("QILL TYPE 1"), false);
    // The portfolios were added after the synchronisation, so the resolution has to be called by
    // hand. Further down, the second synchronisation does it itself.
    tavo::TAVOResolveIncrementTables(w.services);
    EXPECT_EQ(w.tavo.at(second).IncrementalTableID, 3);
    EXPECT_EQ(w.tavo.at(qill).IncrementalTableID, 2);

    // The next text orders the tables differently and drops the QILL table.
    w.tm.eventLog.lines.clear();
    fetch.answer = crlfRows({"QIPL,QIPL TYPE 2,0,1", "QIPL,QIPL TYPE 1,0,1"});
    ASSERT_TRUE(synchronise(false));
    // The same table moved from number 3 to 1. A portfolio that kept its old number would now
    // point past the two tables left.
    EXPECT_EQ(w.tavo.at(second).IncrementalTableID, 1);
    EXPECT_TRUE(w.tavo.at(second).Running);
    EXPECT_EQ(w.tavo.at(qill).IncrementalTableID, 0);
    EXPECT_FALSE(w.tavo.at(qill).Running);
    EXPECT_EQ(w.tavo.at(idle).IncrementalTableID, 0);
    const std::vector<QString> texts = w.eventTexts();
    // The request, one stop and the outcome. The idle portfolio lost its table too, but it was not
    // running, so no stop line is written for it.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1], QStringLiteral("Portfolio Stoped, the quantity increment table QILL TYPE 1 (QILL) is no "
                                       "longer published. ( PortfolioID: 2)"));
    EXPECT_EQ(w.tm.eventLog.lines[1].colour, 255u);
}

TEST_F(TAVOTableSyncTest, TheSimulatorPublishesTablesForEveryPattern) {
    MarketSim sim;
    ASSERT_TRUE(sim.start()) << sim.errorText().toStdString();
    SimFetch simFetch;
    // Added while no table exists yet, so the number 5 expected at the end can come only from the
    // resolution inside the synchronisation.
    const std::int32_t portfolio = portfolioOn(QStringLiteral("CQIBA"), QStringLiteral("CQIBA TYPE 1"), true);
    ASSERT_TRUE(tavo::TAVOSynchronizedIncmntTables(w.services, simFetch, sim.httpBase(), false, {}));
    EXPECT_EQ(w.eventTexts().back(), QStringLiteral("The TAVO increment table was updated successfully. (15)"));
    ASSERT_EQ(w.tavo.tablesUpperBound(), 5);
    for (const QString& pattern : {QStringLiteral("QIPL"), QStringLiteral("QILL"), QStringLiteral("CQIAB"),
                                  QStringLiteral("CQIBA")}) {
        const std::int32_t id = w.tavo.FindTable(pattern, pattern + QStringLiteral(" TYPE 1"));
        // An ASSERT, because 0 means the table was not found and the lines below dereference the
        // entry for this number.
        ASSERT_NE(id, 0) << pattern.toStdString();
        const TAVOIncrementTable& t = *w.tavo.tableAt(id);
        EXPECT_GE(t.LastStage, 3);
        for (std::int32_t stage = 0; stage <= t.LastStage; ++stage) {
            EXPECT_GT(t.QtyA[static_cast<std::size_t>(stage)], 0) << pattern.toStdString() << " A " << stage;
            EXPECT_GT(t.QtyB[static_cast<std::size_t>(stage)], 0) << pattern.toStdString() << " B " << stage;
        }
    }
    EXPECT_EQ(w.tavo.tableAt(1)->QtyA, (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
    // QIPL has a second table, which is why four patterns make five tables and CQIBA TYPE 1 ends
    // up as number 5.
    EXPECT_EQ(w.tavo.tableAt(2)->TableName, QStringLiteral("QIPL TYPE 2"));
    EXPECT_EQ(w.tavo.at(portfolio).IncrementalTableID, 5);
    EXPECT_TRUE(w.tavo.at(portfolio).Running);
    EXPECT_TRUE(w.errorLogText().isEmpty());
}

}  // namespace
}  // namespace zentor::test
