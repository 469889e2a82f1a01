/*
 * Checks the path of span margin data from the vendor's text answer through parsed records and the
 * SPAN_MARGIN table to the texts of a grid row. The first tests call the parsing and formatting
 * functions directly, without a database. The table tests start from five rows chosen to sit on
 * the edges of the searches, and then run the whole update with canned answers and with the market
 * simulator. An update may replace the table's rows only when the answer yields a usable record
 * and every write succeeds, so the failure tests look at the rows left behind as well as the
 * outcome.
 */
#include "monitors/panes/SpanMargin.h"

#include "base/BlockingFetch.h"
#include "tests/marketdata/SimFetch.h"
#include "tests/monitors/panes/PanesFixture.h"
#include "tests/support/MarketSim.h"

namespace zentor::test {
namespace {

using SpanMargin::ParseAnswer;

// A record of twelve fields with the lot and symbol given.
QString record(const QString& symbol, const QString& lot) {
    // The ten fields after the lot are fixed, so the per-lot figures do not follow the lot passed
    // in. With a lot of 250 the record still says 6250, and the parser is expected to accept it,
    // as it does not compare the figures with each other.
    return symbol + u',' + lot + QStringLiteral(",12.5,3.5,3.5,16,12.5,100,6250,1750,8000,01/03/2024");
}

// Keeps the order of the rows, so comparing the result with a list checks sorting as well as
// content.
QStringList symbols(const std::vector<SpanMarginRecord>& rows) {
    QStringList names;
    for (const SpanMarginRecord& r : rows) names << r.Symbol;
    return names;
}

// The accepted symbols alone are compared here; the next test checks which field lands in which
// member.
TEST(SpanMarginAnswer, AcceptsOnlyTwelveFieldsWithAPositiveLot) {
    struct Case {
        const char* why;
        QString answer;
        QStringList accepted;
    };
    const QString good = record(QStringLiteral("ACC"), QStringLiteral("250"));
    // Each bad record is dropped by itself and the good ones around it are kept. The HTML case is
    // the subtle one: the text before its '|' has twelve comma-separated fields and a 1 where the
    // lot belongs, so counting fields and reading the lot would not be enough to turn it away.
    const std::vector<Case> cases = {
        {"one good record", good + u'|', {QStringLiteral("ACC")}},
        {"no '|': nothing is a record", good, {}},
        {"the text after the last '|' is never read", good + u'|' + record(QStringLiteral("B"), QStringLiteral("5")),
         {QStringLiteral("ACC")}},
        {"11 and 13 fields", QStringLiteral("A,1,2,3,4,5,6,7,8,9,10|A,1,2,3,4,5,6,7,8,9,10,11,12|"), {}},
        {"an empty record", QStringLiteral("|") + good + u'|', {QStringLiteral("ACC")}},
        {"a lot of 0 or a letter", record(QStringLiteral("Z"), QStringLiteral("0")) + u'|' +
                                       record(QStringLiteral("L"), QStringLiteral("x5")) + u'|', {}},
        {"blanks around fields", QStringLiteral(" RELIANCE , 505 ,1,2,3,4,5,6,7,8,9,10|"), {QStringLiteral("RELIANCE")}},
        {"a blank symbol is kept", record(QStringLiteral("  "), QStringLiteral("10")) + u'|', {QString()}},
        {"a number beyond a double", QStringLiteral("BIG,1e400,1,2,3,4,5,6,7,8,9,10|") + good + u'|',
         {QStringLiteral("ACC")}},
        {"an HTML error page", QStringLiteral("<html><body>500 - a,1,2,3,4,5,6,7,8,9,10,11|</body></html>"), {}},
    };
    // EXPECT lets the remaining cases run after a failure, and the text in why tells which one
    // failed.
    for (const Case& c : cases) EXPECT_EQ(symbols(ParseAnswer(c.answer)), c.accepted) << c.why;
}

TEST(SpanMarginAnswer, FieldsGoToTheirColumns) {
    // Nearly every field has a value of its own, so a swapped column shows up. The last field is
    // no date here, and the record must be accepted all the same.
    const std::vector<SpanMarginRecord> rows = ParseAnswer(QStringLiteral("ACC,250,12.5,3.25,3.5,16,12.75,99,6250,1750,8000,x|"));
    ASSERT_EQ(rows.size(), 1u);
    const SpanMarginRecord& r = rows[0];
    EXPECT_EQ(r.Margin_Lot, 250);
    EXPECT_EQ(r.SP_Margin_Prc, 12.5);
    EXPECT_EQ(r.EXP_Margin_PerShare, 3.25);
    EXPECT_EQ(r.EXP_Margin_Prc, 3.5);
    EXPECT_EQ(r.TOT_Margin_Prc, 16);  // as sent, not the sum of fields 2 and 4
    EXPECT_EQ(r.SP_Margin_PerShare, 12.75);
    // Fields count from 0: 12.75 + 3.25 = 16. The 99 in field 7 must not turn up as the total per
    // share.
    EXPECT_EQ(r.TOT_Margin_PerShare, 16);  // field 6 plus field 3
    EXPECT_EQ(r.SP_Margin_PerLot, 6250);
    EXPECT_EQ(r.EXP_Margin_PerLot, 1750);
    EXPECT_EQ(r.TOT_Margin_PerLot, 8000);
}

TEST(SpanMarginGrid, CellsAndWidths) {
    SpanMarginRecord r;
    r.Symbol = QStringLiteral("ACC");
    r.Margin_Lot = 250;
    r.TOT_Margin_Prc = 20;
    r.TOT_Margin_PerShare = 25;
    r.SP_Margin_PerLot = 4500.125;
    r.EXP_Margin_PerLot = -1.005;
    r.TOT_Margin_PerLot = 1234567.5;
    // The price is worked back from the total margin: 25 per share at 20 % gives 25 * 100 / 20 =
    // 125.00. The value 4500.125 lies exactly between two cents and goes to the even 4500.12,
    // while -1.005 is stored as a double slightly nearer to zero and so gives -1.00. Large amounts
    // get no thousands separator.
    EXPECT_EQ(SpanMargin::RowCells(r, 3),
              (QStringList{"3", "ACC", "125.00", "250", "20.00%", "25.00", "4500.12", "-1.00", "1234567.50"}));
    r.TOT_Margin_Prc = 0;
    EXPECT_EQ(SpanMargin::RowCells(r, 1)[2], QString());  // no price without a per-cent figure
    EXPECT_EQ(SpanMargin::ColumnWidths(13260), (std::vector<int>{600, 1973, 1273, 1273, 1273, 1473, 1473, 1473, 1473}));
    EXPECT_EQ(SpanMargin::HeaderTexts()[2], QStringLiteral("Price\n(Rs.)"));
    // Backspace has to pass the key filter too, or the user could not correct a number. The point
    // and the minus sign are refused below, which keeps the boxes to whole numbers from 0 up.
    for (QChar c : QStringLiteral("0129\b")) EXPECT_TRUE(SpanMargin::IsRangeBoxKey(c));
    for (QChar c : QStringLiteral("a-. ")) EXPECT_FALSE(SpanMargin::IsRangeBoxKey(c));
    // Leading blanks are skipped and reading stops at the first character that is no digit. Empty
    // text gives 0 and not an error, which the range search relies on when a box is cleared.
    EXPECT_EQ(SpanMargin::ReadNumber(QStringLiteral(" 100000abc")), 100000);
    EXPECT_EQ(SpanMargin::ReadNumber(QString()), 0);
}

class SpanMarginTable : public PanesFixture {
protected:
    void SetUp() override {
        PanesFixture::SetUp();
        std::vector<SpanMarginRecord> rows;
        // The rows sit on the limits used below: RELIANCE has a total of exactly 100000 and O'NEIL
        // is half a rupee over it, REC has a lot one above 10000, and RE%X has a total of 0. The
        // quote and the per-cent sign in two of the names would upset a search that pasted its
        // text into the SQL or left wildcards active.
        for (const auto& [name, lot, perLot] : {std::tuple{"RELIANCE", 250.0, 100000.0}, std::tuple{"ACC", 500.0, 80000.0},
                                                 std::tuple{"REC", 10001.0, 5000.0}, std::tuple{"O'NEIL", 100.0, 100000.5},
                                                 std::tuple{"RE%X", 20.0, 0.0}}) {
            SpanMarginRecord r;
            r.Symbol = QString::fromLatin1(name);
            r.Margin_Lot = lot;
            r.TOT_Margin_PerLot = perLot;
            rows.push_back(r);
        }
        ASSERT_EQ(table.Replace(rows), 5);
    }
    // A failed query comes back without a value. It is recorded as a test failure here, so it
    // cannot pass for a search that found nothing.
    QStringList names(const std::optional<std::vector<SpanMarginRecord>>& rows) {
        EXPECT_TRUE(rows.has_value());
        return rows ? symbols(*rows) : QStringList();
    }
    // The database belongs to the base class, so it is constructed before this member and
    // destroyed after it. It is still closed at that moment; SetUp opens it before the first call
    // on the table.
    SpanMargin::Table table{database};
};

TEST_F(SpanMarginTable, FindMatchesTheStartOfTheNameLiterally) {
    EXPECT_EQ(names(table.Find(QStringLiteral("RE"))), (QStringList{"RE%X", "REC", "RELIANCE"}));
    // As a wildcard the '%' would bring back all three names that start with RE. The lower-case
    // text also shows that case does not matter.
    EXPECT_EQ(names(table.Find(QStringLiteral("re%"))), QStringList{"RE%X"});
    EXPECT_EQ(names(table.Find(QStringLiteral("O'N"))), QStringList{"O'NEIL"});
    // As a wildcard '_' would stand for one character and match all five names.
    EXPECT_EQ(names(table.Find(QStringLiteral("_"))), QStringList());
    EXPECT_EQ(names(table.Find(QString())).size(), 5);
    EXPECT_EQ(names(table.All()), (QStringList{"ACC", "O'NEIL", "RE%X", "REC", "RELIANCE"}));
}

TEST_F(SpanMarginTable, RangesAreInclusiveAndOrderedByTotalPerLot) {
    // The first pair limits the total per lot and the second the lot. O'NEIL fails on 100000.5 and
    // REC on its lot of 10001, while RELIANCE is exactly on the limit and stays. The result runs
    // 0, 80000, 100000, which is not the order of the names.
    EXPECT_EQ(names(table.InRange(0, 100000, 0, 10000)), (QStringList{"RE%X", "ACC", "RELIANCE"}));
    EXPECT_EQ(names(table.InRange(0, 0, 0, 10000)), QStringList{"RE%X"});  // an emptied upper bound reads 0
    // RE%X has a total of 0 but a lot of 20, so an upper lot limit of 0 shuts it out as well.
    EXPECT_EQ(names(table.InRange(0, 0, 0, 0)), QStringList());
}

TEST_F(SpanMarginTable, UpdateKeepsTheOldRowsUnlessTheAnswerHoldsAnAcceptableRecord) {
    CannedFetch fetch;
    // The three answers fail in different ways: no text, text without a '|', and a record of the
    // right shape whose lot is 0. None may get as far as emptying the table.
    for (const QString& bad : {QString(), QStringLiteral("<html>Server Error</html>"), QStringLiteral("A,0,1,2,3,4,5,6,7,8,9,10|")}) {
        fetch.answer = bad;
        const SpanMargin::UpdateOutcome outcome = SpanMargin::GetSpanMargin(fetch, QStringLiteral("http://vendor.test"), table);
        EXPECT_FALSE(outcome.updated) << bad.toStdString();
        EXPECT_EQ(outcome.message, QStringLiteral("Span margin is updated not successful."));
        EXPECT_EQ(names(table.All()).size(), 5) << bad.toStdString();
    }
    EXPECT_EQ(fetch.urls.front(), QStringLiteral("http://vendor.test/api/spanMargin.asp"));
    EXPECT_EQ(fetch.captions.front(), QStringLiteral("span margin..."));

    // The bad record stands between two good ones, so the count of 2 proves that it was skipped
    // without ending the parse.
    fetch.answer = record(QStringLiteral("ZEEL"), QStringLiteral("300")) + u'|' + record(QStringLiteral("BAD"), QStringLiteral("0")) +
                   u'|' + record(QStringLiteral("ABB"), QStringLiteral("125")) + u'|';
    const SpanMargin::UpdateOutcome outcome = SpanMargin::GetSpanMargin(fetch, QStringLiteral("http://vendor.test"), table);
    EXPECT_TRUE(outcome.updated);
    EXPECT_EQ(outcome.stored, 2);
    EXPECT_EQ(outcome.message, QStringLiteral("2 - Scrip span margin is updated successfully!"));
    // The five old rows are gone, so an update replaces the table and does not merge into it. ZEEL
    // was sent first, but the rows are read back by name.
    EXPECT_EQ(names(table.All()), (QStringList{"ABB", "ZEEL"}));
}

TEST_F(SpanMarginTable, ARefusedWriteLeavesTheTableWhole) {
    // A trigger stands in for a database that refuses the third insert.
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON SPAN_MARGIN WHEN NEW.Symbol = 'C' "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    CannedFetch fetch;
    fetch.answer = record(QStringLiteral("A"), QStringLiteral("1")) + u'|' + record(QStringLiteral("B"), QStringLiteral("1")) + u'|' +
                   record(QStringLiteral("C"), QStringLiteral("1")) + u'|';
    const SpanMargin::UpdateOutcome outcome = SpanMargin::GetSpanMargin(fetch, QStringLiteral("http://x"), table);
    EXPECT_FALSE(outcome.updated);
    // In SQLite, ABORT undoes just the statement that failed and leaves the earlier ones of the
    // transaction in place. For the old rows to be here, the removal of those rows and the inserts
    // of A and B must be rolled back together with the refused insert of C.
    EXPECT_EQ(names(table.All()), (QStringList{"ACC", "O'NEIL", "RE%X", "REC", "RELIANCE"}));
}

TEST_F(SpanMarginTable, UpdatesFromTheSimulator) {
    struct Case {
        const char* mode;
        bool updated;
    };
    // The good answer must come first: it puts in the twenty rows that the two failing passes then
    // have to leave alone.
    for (const Case& c : {Case{"good", true}, Case{"empty", false}, Case{"html", false}}) {
        MarketSim sim;
        ASSERT_TRUE(sim.start({QStringLiteral("--span-margin"), QString::fromLatin1(c.mode)})) << sim.errorText().toStdString();
        SimFetch fetch;
        const SpanMargin::UpdateOutcome outcome = SpanMargin::GetSpanMargin(fetch, sim.httpBase(), table);
        EXPECT_EQ(outcome.updated, c.updated) << c.mode;
        const std::vector<SpanMarginRecord> rows = table.All().value_or(std::vector<SpanMarginRecord>{});
        if (c.updated) {
            // The twenty NSE stocks of the simulator's master, each with figures that agree.
            EXPECT_EQ(outcome.stored, 20);
            EXPECT_EQ(outcome.message, QStringLiteral("20 - Scrip span margin is updated successfully!"));
            ASSERT_EQ(rows.size(), 20u);
            for (const SpanMarginRecord& r : rows) {
                EXPECT_GT(r.Margin_Lot, 0);
                EXPECT_NEAR(r.TOT_Margin_PerLot, r.SP_Margin_PerLot + r.EXP_Margin_PerLot, 0.02) << r.Symbol.toStdString();
                // The total per share is the sum of two fields, and a small rounding in them is
                // multiplied by the lot. The tolerance therefore grows with it: 0.01 per share is
                // 2.50 for a lot of 250.
                EXPECT_NEAR(r.TOT_Margin_PerShare * r.Margin_Lot, r.TOT_Margin_PerLot, r.Margin_Lot * 0.01);
            }
        } else {
            EXPECT_EQ(outcome.message, QStringLiteral("Span margin is updated not successful.")) << c.mode;
            EXPECT_EQ(rows.size(), 20u) << "the good answer's rows stay";
        }
    }
}

}  // namespace
}  // namespace zentor::test
