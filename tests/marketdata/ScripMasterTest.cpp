/*
 * Checks how a scrip master answer is parsed and how a parsed answer replaces the rows of
 * Stock_Name. The parser tests feed text or bytes to ParseScripMasterAnswer and look at the rows
 * and the newer-format flag. The download tests start from a table with two old rows, put an
 * answer into a fake fetch, run the download and compare the stored names, the event log and the
 * window count. The last two also give the download's hand-over to LoadSymbolMaster and compare
 * that store with one loaded from the table. Table, log and fetch last for one test, so a second
 * download in it sees what the first left.
 */
#include "marketdata/ScripMaster.h"

#include "base/BlockingFetch.h"
#include "marketdata/QuoteStore.h"
#include "tests/marketdata/MasterDbFixture.h"

#include <gtest/gtest.h>

#include <QSqlQuery>

namespace zentor {
namespace {

using test::masterRecord;

// Each of the twenty values is different, so two swapped fields would show, and each has a blank
// on both sides, so a field left untrimmed would show too.
TEST(ScripMasterAnswerTest, MapsTheTwentyFieldsInOrderAndTrimsThem) {
    const QString record = QStringLiteral(
        " 7 , DERIVATIVES , NIFTY , NIFTY_25MAR , Nifty Index , OPTIONS , NFO , OPTIDX , CE , 22500 , "
        "NIFTY25MAR22500CE , NIFTY27MAR2522500CE , x , 27MAR2025 , 2025-03-27 , 75 , 2 , 43125 , 9 , A ");
    // The closing bar finishes the record. Without it the parser would return no row at all.
    const ScripMasterAnswer parsed = ParseScripMasterAnswer(record + u'|');
    ASSERT_EQ(parsed.rows.size(), 1u);
    const ScripMasterRow& r = parsed.rows[0];
    EXPECT_EQ(r.ID, 7);
    EXPECT_EQ(r.ScripType, u"DERIVATIVES");
    EXPECT_EQ(r.ScripName, u"NIFTY");
    EXPECT_EQ(r.MySymbol, u"NIFTY_25MAR");
    EXPECT_EQ(r.CompanyName, u"Nifty Index");
    EXPECT_EQ(r.IndustryName, u"OPTIONS");
    EXPECT_EQ(r.Exchange, u"NFO");
    EXPECT_EQ(r.InstrumentType, u"OPTIDX");
    EXPECT_EQ(r.OptionType, u"CE");
    // The strike price stays text, unlike the lot size, multiplier, token and pair ID below, which
    // become numbers.
    EXPECT_EQ(r.StrikePrice, u"22500");
    EXPECT_EQ(r.TradingSymbol, u"NIFTY25MAR22500CE");
    EXPECT_EQ(r.TradingSymbolApi, u"NIFTY27MAR2522500CE");
    EXPECT_EQ(r.ScripExte, u"x");
    EXPECT_EQ(r.Expiry, u"27MAR2025");
    EXPECT_EQ(r.ExpiryDate, u"2025-03-27");
    EXPECT_EQ(r.LotSize, 75);
    EXPECT_EQ(r.LotMultiplier, 2);
    EXPECT_EQ(r.Token, 43125);
    EXPECT_EQ(r.PairID, 9);
    EXPECT_EQ(r.Status, u"A");
    EXPECT_FALSE(parsed.newerFormatSeen);
}

// A record counts only if a bar closes it, it has exactly twenty fields and its ID is a number.
// One bad record does not spoil its neighbours: it is passed over and the rest are still read.
TEST(ScripMasterAnswerTest, KeepsOnlyFinishedRecordsOfTwentyFieldsWithANumericId) {
    const QString good1 = masterRecord(QStringLiteral("1"), QStringLiteral("EQUITY"), QStringLiteral("ACC"),
                                       QStringLiteral("STOCK"));
    const QString good2 = masterRecord(QStringLiteral("2"), QStringLiteral("EQUITY"), QStringLiteral("SBIN"),
                                       QStringLiteral("STOCK"));
    // This has the full twenty fields, so it is the text "ID" in the place of the number that gets
    // it passed over.
    const QString header = masterRecord(QStringLiteral("ID"), QStringLiteral("ScripType"),
                                        QStringLiteral("ScripName"), QStringLiteral("IndustryName"));
    const QString shortRecord = QStringLiteral("3,EQUITY,TCS");
    // The extra text makes a twenty-first field. Such a record gives no row but sets
    // newerFormatSeen, while a record with too few fields leaves the flag clear.
    const QString wide = good2 + QStringLiteral(",extra");
    // The last argument reaches LotSize, as the rounding test below shows. 99999999999 is above
    // 2147483647, so the whole record is dropped instead of being kept with a cut number.
    const QString hugeToken =
        masterRecord(QStringLiteral("4"), QStringLiteral("EQUITY"), QStringLiteral("BIG"),
                     QStringLiteral("STOCK"), QStringLiteral("NSE"), QStringLiteral("99999999999"));

    struct Case {
        const char* name;
        QString answer;
        QStringList names;
        bool newer;
    };
    // In the second case the piece after the last bar is only a line end. It is unfinished like
    // any last piece, so it gives neither a row nor a flag.
    const Case cases[] = {
        {"one finished record", good1 + u'|', {QStringLiteral("ACC")}, false},
        {"last part never read", good1, {}, false},
        {"two records, trailing text ignored",
         good1 + u'|' + good2 + QStringLiteral("|\r\n"),
         {QStringLiteral("ACC"), QStringLiteral("SBIN")},
         false},
        {"header line passed over", header + u'|' + good1 + u'|', {QStringLiteral("ACC")}, false},
        {"short record passed over", shortRecord + u'|' + good1 + u'|', {QStringLiteral("ACC")}, false},
        {"wide record flagged, neighbours kept",
         good1 + u'|' + wide + u'|' + good2 + u'|',
         {QStringLiteral("ACC"), QStringLiteral("SBIN")},
         true},
        {"whole number beyond 32 bits passed over",
         hugeToken + u'|' + good1 + u'|',
         {QStringLiteral("ACC")},
         false},
        {"empty answer", QString(), {}, false},
    };
    for (const Case& c : cases) {
        const ScripMasterAnswer parsed = ParseScripMasterAnswer(c.answer);
        QStringList names;
        for (const auto& row : parsed.rows) names.append(row.ScripName);
        // Comparing the whole list also checks the order and that no row comes twice. In the wide
        // case SBIN must appear once, from the good record and not from the wide one as well.
        EXPECT_EQ(names, c.names) << c.name;
        EXPECT_EQ(parsed.newerFormatSeen, c.newer) << c.name;
    }
}

// Byte A0 is the no-break space in Latin-1 and must be trimmed like any blank, or the ID " 5"
// would not read as a number. The first literal is split after it because a hex escape takes in
// every hex digit that follows, here the 5.
TEST(ScripMasterAnswerTest, ReadsTheAnswersBytesAsLatin1AndTrimsItsBlanks) {
    // A company name with an accented letter, fields edged with a no-break space and a tab.
    const QByteArray record = QByteArray("\xA0" "5\t,EQUITY,ACC,ACC,Soci\xE9t\xE9 G\xE9n\xE9rale\xA0,STOCK,NSE,EQ,,0,"
                                         "ACC,ACC,,,,1,1,22,0,A|");
    const ScripMasterAnswer parsed = ParseScripMasterAnswer(QByteArrayView(record));
    ASSERT_EQ(parsed.rows.size(), 1u);
    EXPECT_EQ(parsed.rows[0].ID, 5);
    EXPECT_EQ(parsed.rows[0].CompanyName, QString::fromLatin1("Soci\xE9t\xE9 G\xE9n\xE9rale"));
    // The text of the blocking fetch (the same bytes one character each) reads alike.
    const ScripMasterAnswer fromText = ParseScripMasterAnswer(QString::fromLatin1(record));
    ASSERT_EQ(fromText.rows.size(), 1u);
    EXPECT_EQ(fromText.rows[0].CompanyName, parsed.rows[0].CompanyName);
    // Token is the eighteenth field. Getting 22 here shows that the empty fields before it still
    // hold their places.
    EXPECT_EQ(fromText.rows[0].Token, 22);
}

// A half goes to the even neighbour, so 1.5 and 2.5 both give 2 while 3.5 gives 4. Text after the
// digits is ignored, and text without a number gives 0 with the record kept, unlike an ID that is
// no number or a value beyond 32 bits.
TEST(ScripMasterAnswerTest, RoundsWholeNumberFieldsHalfToEven) {
    const std::pair<const char*, int> cases[] = {{" 42 ", 42}, {"1.5", 2},    {"2.5", 2},
                                                 {"3.5", 4},   {"12abc", 12}, {"abc", 0}};
    for (const auto& [text, expected] : cases) {
        const QString record =
            masterRecord(QStringLiteral("1"), QStringLiteral("EQUITY"), QStringLiteral("ACC"),
                         QStringLiteral("STOCK"), QStringLiteral("NSE"), QLatin1String(text));
        const ScripMasterAnswer parsed = ParseScripMasterAnswer(record + u'|');
        ASSERT_EQ(parsed.rows.size(), 1u) << text;
        EXPECT_EQ(parsed.rows[0].LotSize, expected) << text;
    }
}

// The blank becomes %20, the ampersand %26 and the equals sign %3D. A bare ampersand would end
// pkey after "AB 12" and start a second parameter named x.
TEST(ScripMasterAnswerTest, RequestCarriesTheProductIdPercentEncoded) {
    EXPECT_EQ(ScripMasterUrl(QStringLiteral("http://127.0.0.1:8080"), QStringLiteral("AB 12&x=1")),
              u"http://127.0.0.1:8080/api/at_ScripMaster_v1.asp?Exchange=ALL&pkey=AB%2012%26x%3D1");
}

// Answers every fetch with one text and remembers what was asked.
class FixedFetch final : public BlockingFetch {
public:
    // The answer is not used up, so two downloads in a row get the same text. The tests for a
    // repeated answer rely on this.
    QString GetDownloadURL(const QString& xURL, const QString& mKey) override {
        urls.append(xURL);
        keys.append(mKey);
        return answer;
    }
    // Null until a test sets it, which the download reports as a failed fetch.
    QString answer;
    QStringList urls;
    QStringList keys;
};

// Every test begins with a master already in the table, so a refused answer shows by the old names
// still being there.
struct ScripMasterDownloadTest : test::MasterDbFixture {
    void SetUp() override {
        // The test framework calls only this override, so the fixture's own set-up has to be
        // called here, before rows are added.
        MasterDbFixture::SetUp();
        addRow(1, QStringLiteral("EQUITY"), QStringLiteral("OLD1"), QStringLiteral("STOCK"));
        addRow(2, QStringLiteral("EQUITY"), QStringLiteral("OLD2"), QStringLiteral("STOCK"));
    }

    // The address is never contacted, because the fake fetch answers. The links carry no
    // hand-over, and windowsShown adds up over all downloads of one test.
    bool download() {
        ScripMasterLinks links{fetch, database, eventLog, [this] { ++windowsShown; }};
        return Main::DownloadScripMaster(links, QStringLiteral("http://127.0.0.1:1"),
                                         QStringLiteral("PID-1"));
    }

    // Leaves out the closing bar, so callers add it themselves and can also build an unfinished
    // record or append more fields.
    static QString record(int id, const char* name) {
        return masterRecord(QString::number(id), QStringLiteral("EQUITY"), QLatin1String(name),
                            QStringLiteral("STOCK"));
    }

    // Must name the same rows that SetUp adds, in the same order.
    const QStringList oldNames = {QStringLiteral("OLD1"), QStringLiteral("OLD2")};
    FixedFetch fetch;
    int windowsShown = 0;
};

TEST_F(ScripMasterDownloadTest, VerifyAlwaysAsksForTheDownload) {
    EXPECT_TRUE(Main::VerifyScripMaster(eventLog));
    EXPECT_EQ(eventLog.texts(), QStringList{QStringLiteral("Request to verify scrip master.")});
}

// The new records use the same IDs as the old rows, 1 and 2, so the old rows must be gone before
// the inserts or the table would refuse them as repeated.
TEST_F(ScripMasterDownloadTest, ValidRecordsReplaceTheTable) {
    fetch.answer = record(1, "ACC") + u'|' + record(2, "SBIN") + u'|';
    EXPECT_TRUE(download());
    EXPECT_EQ(storedNames(), (QStringList{QStringLiteral("ACC"), QStringLiteral("SBIN")}));
    EXPECT_EQ(
        fetch.urls,
        QStringList{QStringLiteral("http://127.0.0.1:1/api/at_ScripMaster_v1.asp?Exchange=ALL&pkey=PID-1")});
    EXPECT_EQ(fetch.keys, QStringList{QStringLiteral("Synchronize stock master...")});
    EXPECT_EQ(eventLog.texts(), (QStringList{QStringLiteral("Request to download scrip master."),
                                             QStringLiteral("Scrip master updated successfully. (2)")}));
    EXPECT_EQ(windowsShown, 0);
}

// An empty or very short answer is reported as a failed download and is not judged by its records.
// The longer ones are parsed, and both give no row since no bar closes a record.
TEST_F(ScripMasterDownloadTest, ShortOrRecordlessAnswerKeepsTheTable) {
    const std::pair<QString, const char*> cases[] = {
        {QString(), "Failed to download Scrip master."},
        {QStringLiteral("12345"), "Failed to download Scrip master."},
        {QStringLiteral("<html>Service unavailable</html>"),
         "Scrip master not updated: the answer held no valid record."},
        {record(1, "ACC"), "Scrip master not updated: the answer held no valid record."},  // no closing "|"
    };
    for (const auto& [answer, line] : cases) {
        // The check below reads the second log line by its index, so lines of the case before must
        // not stay.
        eventLog.lines.clear();
        fetch.answer = answer;
        EXPECT_FALSE(download()) << answer.toStdString();
        EXPECT_EQ(storedNames(), oldNames) << answer.toStdString();
        EXPECT_EQ(eventLog.texts().value(1), QLatin1String(line)) << answer.toStdString();
    }
}

// Three records are parsed but two are stored. The first with ID 1 wins, so ACC stays and ACC2 is
// lost, and the IDs still run 1 to 2.
TEST_F(ScripMasterDownloadTest, CountsOnlyTheRowsStored) {
    // The repeated ID is refused by the table and must not be counted.
    fetch.answer = record(1, "ACC") + u'|' + record(1, "ACC2") + u'|' + record(2, "SBIN") + u'|';
    EXPECT_TRUE(download());
    EXPECT_EQ(storedNames(), (QStringList{QStringLiteral("ACC"), QStringLiteral("SBIN")}));
    EXPECT_EQ(eventLog.texts().last(), u"Scrip master updated successfully. (2)");
}

// The table as the answer would leave it is what the load must take: a row without a scrip type is
// stored but never loaded, and when it holds ID 1 the typed row 1 is refused by the table, so the
// loaded rows would start at 2. Such an answer keeps the master the program has.
TEST_F(ScripMasterDownloadTest, AnAnswerTheLoadWouldRefuseKeepsTheTable) {
    const QString untyped =
        masterRecord(QStringLiteral("1"), QString(), QStringLiteral("UNTYPED"), QStringLiteral("STOCK"));
    // In the second case the typed IDs are 1 and 3, so 2 is missing. In the third no ID repeats
    // and every row could be stored, yet the typed rows begin at 2.
    const std::pair<const char*, QString> cases[] = {
        {"untyped first row with ID 1", untyped + u'|' + record(1, "ACC") + u'|' + record(2, "SBIN") + u'|'},
        {"gap in the typed IDs", record(1, "ACC") + u'|' + record(3, "SBIN") + u'|'},
        {"typed IDs from 2", untyped + u'|' + record(2, "SBIN") + u'|'},
    };
    for (const auto& [name, answer] : cases) {
        SCOPED_TRACE(name);
        eventLog.lines.clear();
        fetch.answer = answer;
        EXPECT_FALSE(download());
        // The untouched old rows are also what the next case starts from.
        EXPECT_EQ(storedNames(), oldNames);
        EXPECT_TRUE(eventLog.texts().last().startsWith(
            u"Scrip master not updated: the IDs of Stock_Name must run 1 to N in Id order"))
            << eventLog.texts().last().toStdString();
    }
    // Untyped rows that take no ID a typed row needs are stored, as before.
    fetch.answer =
        record(1, "ACC") + u'|' + record(2, "SBIN") + u'|' +
        masterRecord(QStringLiteral("3"), QString(), QStringLiteral("UNTYPED"), QStringLiteral("STOCK")) +
        u'|';
    EXPECT_TRUE(download());
    EXPECT_EQ(storedNames(),
              (QStringList{QStringLiteral("ACC"), QStringLiteral("SBIN"), QStringLiteral("UNTYPED")}));
}

// The trigger's ABORT undoes only the failing insert, not the delete that ran before it. The old
// names come back only if the download rolls the whole rewrite back; otherwise the table would be
// left empty.
TEST_F(ScripMasterDownloadTest, ARewriteThatStoresNothingRollsBackTheDelete) {
    ASSERT_TRUE(database.exec(QStringLiteral(
        "CREATE TRIGGER refuse_all BEFORE INSERT ON Stock_Name BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    fetch.answer = record(1, "ACC") + u'|';
    EXPECT_FALSE(download());
    EXPECT_EQ(storedNames(), oldNames);
    EXPECT_TRUE(eventLog.texts().last().startsWith(u"Scrip master not updated: "));
}

// The wide records carry ID 3, after the last good one, so dropping them leaves 1 and 2 without a
// gap and the download still succeeds. Two of them must open one window and write one log line,
// not two.
TEST_F(ScripMasterDownloadTest, NewerFormatOpensTheNewVersionWindowOnce) {
    const QString wide = record(3, "WIDE") + QStringLiteral(",more");
    fetch.answer = record(1, "ACC") + u'|' + wide + u'|' + wide + u'|' + record(2, "SBIN") + u'|';
    EXPECT_TRUE(download());
    EXPECT_EQ(windowsShown, 1);
    EXPECT_EQ(storedNames(), (QStringList{QStringLiteral("ACC"), QStringLiteral("SBIN")}));
    EXPECT_EQ(eventLog.texts().count(
                  QStringLiteral("Error and failure resolution (EFR) or New update available...")),
              1);
}

// The login fetches the master every time while it changes about once a day: the answer the table
// was written from is not written again, and whatever else changes the table makes the next
// download write it afresh.
TEST_F(ScripMasterDownloadTest, TheAnswerTheTableHoldsIsNotWrittenAgain) {
    fetch.answer = record(1, "ACC") + u'|' + record(2, "SBIN") + u'|';
    ASSERT_TRUE(download());
    // A table that refuses every insert shows whether the next download writes at all.
    ASSERT_TRUE(database.exec(QStringLiteral(
        "CREATE TRIGGER refuse_all BEFORE INSERT ON Stock_Name BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    eventLog.lines.clear();
    // Any write would now be refused and return false, so true means the table was left alone. The
    // log still reports success with the count of 2, as if the rows had been stored.
    EXPECT_TRUE(download());
    EXPECT_EQ(storedNames(), (QStringList{QStringLiteral("ACC"), QStringLiteral("SBIN")}));
    EXPECT_EQ(eventLog.texts(), (QStringList{QStringLiteral("Request to download scrip master."),
                                             QStringLiteral("Scrip master updated successfully. (2)")}));

    // Another answer, or the same answer over a table changed since, is written (and refused here).
    const std::pair<const char*, QString> changes[] = {
        {"other answer", "UPDATE Stock_Name SET ScripName = ScripName WHERE ID = 0"},
        {"row changed", "UPDATE Stock_Name SET ScripName = 'EDITED' WHERE ID = 2"},
        {"row added", "INSERT INTO Stock_Name (ID, ScripType) VALUES (9, '')"},
        {"row removed", "DELETE FROM Stock_Name WHERE ID = 2"},
    };
    // Each round writes the plain answer, changes one thing and blocks inserts. A download that
    // then returns false has tried to write, while one that skipped the write would return true.
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        // The trigger is still there from the step before, and the download below must be able to
        // restore the table that the last round changed.
        ASSERT_TRUE(database.exec(QStringLiteral("DROP TRIGGER refuse_all")));
        fetch.answer = record(1, "ACC") + u'|' + record(2, "SBIN") + u'|';
        ASSERT_TRUE(download());
        ASSERT_TRUE(database.exec(change));
        // Comes after the change, because the "row added" case inserts a row itself and the
        // trigger would refuse it.
        ASSERT_TRUE(database.exec(QStringLiteral(
            "CREATE TRIGGER refuse_all BEFORE INSERT ON Stock_Name BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        // The SQL of this case matches no row, so only the longer answer can cause the write. Its
        // new record has ID 3, which keeps the IDs running 1 to 3, so the trigger is what refuses
        // it and not the ID check.
        if (QLatin1String(name) == QLatin1String("other answer")) fetch.answer += record(3, "TCS") + u'|';
        EXPECT_FALSE(download());
        EXPECT_TRUE(eventLog.texts().last().startsWith(u"Scrip master not updated: "));
    }
}

// The rewrite binds the answer's own bytes: a Latin-1 letter must reach the table as that letter
// (not as a byte of UTF-8 that is none), blanks trimmed, and an empty field as the empty text.
TEST_F(ScripMasterDownloadTest, TheTableHoldsTheAnswersTextsAsRead) {
    const QString latin1 = QString::fromLatin1(
        " 1 ,EQUITY, SOCI\xC9T\xC9 ,SOCGEN,Soci\xE9t\xE9 G\xE9n\xE9rale\xA0,STOCK,NSE,EQ,,0,SOCGEN,SOCGEN,,,,1,1,22,0,A");
    fetch.answer = latin1 + u'|' + record(2, "SBIN") + u'|';
    MdlStockQuote::LoadableMaster handOver;
    // The empty braces leave the window callback unset, and the last member points to the
    // hand-over that the download fills for the load.
    ScripMasterLinks links{fetch, database, eventLog, {}, &handOver};
    ASSERT_TRUE(Main::DownloadScripMaster(links, QStringLiteral("http://127.0.0.1:1"), QStringLiteral("P")));

    // toString() gives an empty text for NULL as well, so typeof is asked to prove that the empty
    // option type was stored as text.
    QSqlQuery query = database.run(QStringLiteral(
        "SELECT ScripName, CompanyName, OptionType, typeof(OptionType), Token FROM Stock_Name WHERE ID = 1"));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toString(), QString::fromLatin1("SOCI\xC9T\xC9"));
    EXPECT_EQ(query.value(1).toString(), QString::fromLatin1("Soci\xE9t\xE9 G\xE9n\xE9rale"));
    EXPECT_EQ(query.value(2).toString(), QString());
    EXPECT_EQ(query.value(3).toString(), u"text");
    EXPECT_EQ(query.value(4).toInt(), 22);

    // One store is filled from the hand-over and the other from the table. A letter or blank
    // treated differently on the two ways would make them differ.
    QuoteStore fromMemory;
    QuoteStore fromTable;
    ASSERT_TRUE(MdlStockQuote::LoadSymbolMaster(fromMemory, database, eventLog, &handOver));
    ASSERT_TRUE(MdlStockQuote::LoadSymbolMaster(fromTable, database, eventLog));
    ASSERT_EQ(fromMemory.SymbolCount(), 2);
    EXPECT_EQ(fromMemory.Symbols()[1].ScripName, QString::fromLatin1("SOCI\xC9T\xC9"));
    EXPECT_EQ(fromMemory.Symbols()[1].ScripName, fromTable.Symbols()[1].ScripName);
    EXPECT_EQ(fromMemory.Quotes()[1].ScripName, fromTable.Quotes()[1].ScripName);
    EXPECT_EQ(fromMemory.Symbols()[2].TradingSymbol, fromTable.Symbols()[2].TradingSymbol);
}

// The symbols the download hands to the load are those the load would read back from the table:
// typed rows in ID order, a repeated ID's first record, every field the store keeps.
TEST_F(ScripMasterDownloadTest, TheHandOverHoldsWhatTheTableWouldLoad) {
    const QString untyped =
        masterRecord(QStringLiteral("4"), QString(), QStringLiteral("UNTYPED"), QStringLiteral("STOCK"));
    // An inactive option with every field filled, so that no field can match merely by being empty
    // in both stores.
    const QString option = QStringLiteral(
        "3,DERIVATIVES,NIFTY,NIFTY_25MAR,Nifty Index,OPTIONS,NFO,OPTIDX,CE,22500,NIFTY25MAR22500CE,"
        "NIFTY25MAR22500CE,x,27MAR2025,2025-03-27,75,2,43125,9,I");
    // The IDs come as 2, 3, 1, 4, 2. The load must put the typed ones in order as 1, 2, 3, leave
    // out the untyped 4 and keep SBIN, not SBIN2, for 2.
    const QString answer = record(2, "SBIN") + u'|' + option + u'|' + record(1, "ACC") + u'|' + untyped + u'|' +
                           record(2, "SBIN2") + u'|';
    // With the store's arrays made ahead on a worker (the login's first load) or made by the load.
    for (const bool ahead : {false, true}) {
        // The first round writes the table again, so the arrays are made while it is written.
        if (ahead) {
            // Otherwise the table written in the first pass would count as already holding this
            // answer, and round 0 would write nothing.
            ASSERT_TRUE(database.exec(QStringLiteral("DELETE FROM Scrip_Master_Answer")));
        }
        for (int round = 0; round < 2; ++round) {  // written, then found already written
            SCOPED_TRACE(QStringLiteral("ahead %1, round %2").arg(ahead).arg(round).toStdString());
            fetch.answer = answer;
            // A new hand-over for each round, since the load uses it up and clears ready. It must
            // be filled even in round 1, when the table itself is not written.
            MdlStockQuote::LoadableMaster handOver;
            ScripMasterLinks links{fetch, database, eventLog, {}, &handOver};
            links.makeStoreArraysAhead = ahead;
            ASSERT_TRUE(Main::DownloadScripMaster(links, QStringLiteral("http://127.0.0.1:1"), QStringLiteral("P")));
            ASSERT_TRUE(handOver.ready);
            // takeArrays is set only when the arrays were asked for ahead. Without it the load
            // makes them itself, and the results below must be the same.
            EXPECT_EQ(static_cast<bool>(handOver.takeArrays), ahead);
            QuoteStore fromMemory;
            QuoteStore fromTable;
            ASSERT_TRUE(MdlStockQuote::LoadSymbolMaster(fromMemory, database, eventLog, &handOver));
            EXPECT_FALSE(handOver.ready);
            ASSERT_TRUE(MdlStockQuote::LoadSymbolMaster(fromTable, database, eventLog));
            // Three symbols give arrays of four elements, because symbols are numbered from 1 and
            // element 0 belongs to none.
            ASSERT_EQ(fromMemory.SymbolCount(), 3);
            ASSERT_EQ(fromTable.SymbolCount(), 3);
            // Every array has its element per symbol, named as the load names it.
            for (const std::size_t size : {fromMemory.Quotes().size(), fromMemory.SymbolHistory().size(),
                                           fromMemory.ScanList().size(), fromMemory.BackfillStates().size(),
                                           fromMemory.SymbolDips().size(), fromMemory.SymbolBars().size()})
                EXPECT_EQ(size, 4u);
            for (std::int32_t n = 1; n <= 3; ++n) {
                const QString name = fromTable.Symbols()[n].ScripName;
                EXPECT_EQ(std::tuple(fromMemory.Quotes()[n].ScripName, fromMemory.SymbolHistory()[n].ScripName,
                                     fromMemory.ScanList()[n].ScripName, fromMemory.BackfillStates()[n].ScripName,
                                     fromMemory.SymbolBars()[n].ScripName),
                          std::tuple(name, name, name, name, name))
                    << n;
            }
            for (std::int32_t n = 1; n <= 3; ++n) {
                const SymbolRecord& a = fromMemory.Symbols()[n];
                const SymbolRecord& b = fromTable.Symbols()[n];
                // This list and the next must name the same fields in the same order. A failure
                // prints the symbol number and the position, so "3 2" means the trading symbol of
                // symbol 3.
                const QString textsA[] = {a.ScripName, a.MySymbol, a.TradingSymbol, a.TradingSymbolApi, a.Exchange,
                                          a.InstrumentType, a.ExpiryDate, a.Expiry, a.OptionType, a.StrikePrice,
                                          a.ScripExte, a.IndustryName};
                const QString textsB[] = {b.ScripName, b.MySymbol, b.TradingSymbol, b.TradingSymbolApi, b.Exchange,
                                          b.InstrumentType, b.ExpiryDate, b.Expiry, b.OptionType, b.StrikePrice,
                                          b.ScripExte, b.IndustryName};
                for (std::size_t f = 0; f < std::size(textsA); ++f) EXPECT_EQ(textsA[f], textsB[f]) << n << " " << f;
                EXPECT_EQ(std::tuple(a.LotSize, a.LotMultiplier, a.Token, a.PairID, a.IsActive, a.SegmentCode,
                                     a.SegmentEnabled),
                          std::tuple(b.LotSize, b.LotMultiplier, b.Token, b.PairID, b.IsActive, b.SegmentCode,
                                     b.SegmentEnabled))
                    << n;
                EXPECT_EQ(fromMemory.DataPointsFor(n)->Id, fromTable.DataPointsFor(n)->Id);
            }
            // Checked against fixed values, because comparing the two stores would not notice a
            // mistake that both of them share.
            EXPECT_EQ(fromMemory.Symbols()[2].ScripName, u"SBIN");
            EXPECT_EQ(fromMemory.Symbols()[3].SegmentCode, 3);
            EXPECT_FALSE(fromMemory.Symbols()[3].IsActive);
        }
    }
}

}  // namespace
}  // namespace zentor
