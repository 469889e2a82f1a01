// Tick history: the request address, the answer parser and "&Data Backfill" without windows.

#include "base/ClsErrorLogs.h"
#include "marketdata/QuoteStore.h"
#include "marketdata/TickHistory.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "tests/marketdata/MasterDbFixture.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <QUrlQuery>
#include <cmath>

namespace zentor {
namespace {

using MdlStockQuote::BuildTickDataUrl;

TEST(TickHistoryUrlTest, QueryValuesInOrderAlwaysAtOneMinute) {
    // The 14 days come out as "15d", while i stays 60 whatever the period.
    const QString url =
        BuildTickDataUrl(QStringLiteral("http://vendor"), QStringLiteral("NIFTY"), QStringLiteral("NSE"), 14);
    EXPECT_EQ(url, QStringLiteral("http://vendor/api/tickdata.asp?scripname=NIFTY&x=NSE&i=60&p=15d"));

    // Symbols that hold query characters arrive whole.
    const QUrl odd(
        BuildTickDataUrl(QStringLiteral("http://vendor"), QStringLiteral("M&M"), QStringLiteral("N SE#"), 7));
    // Decoding the query again shows that "&" and "#" inside a value did not end it: four pairs
    // come back, in the order they were written.
    const QUrlQuery query(odd);
    EXPECT_EQ(
        query.queryItems(QUrl::FullyDecoded),
        (QList<QPair<QString, QString>>{{"scripname", "M&M"}, {"x", "N SE#"}, {"i", "60"}, {"p", "7d"}}));
    EXPECT_TRUE(odd.toString(QUrl::FullyEncoded).contains(QStringLiteral("scripname=M%26M&x=N%20SE%23&")));
}

TEST(TickHistoryUrlTest, PeriodCodes) {
    // Days are matched exactly, not by range: 14 gives "15d", but 15 itself is no known period and
    // falls to "5d", as do zero and negative numbers.
    const std::pair<int, const char*> cases[] = {
        {1, "1d"},     {7, "7d"},   {14, "15d"}, {21, "21d"}, {30, "1M"},   {60, "2M"},
        {90, "3M"},    {180, "6M"}, {365, "1Y"}, {730, "2Y"}, {1095, "3Y"}, {1825, "5Y"},
        {5000, "10Y"}, {0, "5d"},   {3, "5d"},   {-7, "5d"},  {15, "5d"},
    };
    for (const auto& [days, code] : cases)
        EXPECT_EQ(MdlStockQuote::PeriodCode(days), QLatin1String(code)) << days;
}

// Gives symbol 2 a list with known candles, so that a test can tell a replaced list from one left
// alone. The parser needs no window or network, just the store, a log folder and a clock.
struct TickHistoryParseTest : ::testing::Test {
    TickHistoryParseTest() {
        // Makes symbols 1 to 3 valid; the tests use 0 and 4 as the numbers just outside.
        store.Recreate(3);
        // What the symbol held before: two history bars and a live minute.
        store.SymbolBars()[2].Bars = {TickBar{}, bar(1, 20240325091500, 10), bar(2, 20240325091600, 11),
                                      bar(3, 20240325091700, 12)};
    }
    static TickBar bar(std::int32_t seq, double time, double close) {
        return TickBar{seq, time, close, close, close, close, 100};
    }
    // Returns the parser's own verdict: true when the answer replaced the list of symbol n, false
    // when it was turned down.
    bool update(std::int32_t n, const char* answer) {
        return MdlStockQuote::UpdateTickToinMemery(store, logs, clock, n, QString::fromLatin1(answer));
    }
    // Refers to the live list of symbol 2, whatever number was given to update; a test that needs
    // the earlier state has to copy it first.
    const std::vector<TickBar>& bars() const { return store.SymbolBars()[2].Bars; }
    QString errorLog() const {
        return QString::fromUtf8(test::TempRoot::readAll(logs.logsFolder() + "/Error.txt"));
    }

    // Must stand before logs, whose initializer takes its folder from here; members are built in
    // the order of their declaration.
    test::TempRoot root;
    ClsErrorLogs logs{root.root().root()};
    ManualClock clock;
    QuoteStore store;
};

TEST_F(TickHistoryParseTest, GoodAnswersReplaceTheList) {
    struct Case {
        const char* answer;
        std::vector<double> times;  // BarTime of elements 1..
    };
    const Case cases[] = {
        {"20240325091500,1,2,0.5,1.5,10|20240325091600,1.5,3,1,2,20|", {20240325091500, 20240325091600}},
        // A record of 7 fields and one of 5 are passed over; the list ends with the last good one.
        {"20240325091500,1,2,0.5,1.5,10|20240325091600,1,2,3,4,5,6|20240325091700,1,2,3,4|"
         "20240325091800,1,2,0.5,1.5,10|",
         {20240325091500, 20240325091800}},
        // The text after the last "|" is never read; blanks around numbers are trimmed.
        {" 20240325091500 , 1, 2,0.5,1.5, 10|\n20240325091600,1,2,0.5,1.5,7|20240325091700,1,2,3,4,5",
         {20240325091500, 20240325091600}},
        // Neither sorted nor de-duplicated.
        {"20240325091600,1,1,1,1,1|20240325091500,1,1,1,1,1|20240325091500,1,1,1,1,1|",
         {20240325091600, 20240325091500, 20240325091500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        ASSERT_TRUE(update(2, c.answer));
        // One more than the good records, because element 0 is a blank bar and candles count from
        // 1. Sequence numbers follow the position among the records kept, so the one after two
        // skipped records still gets 2.
        ASSERT_EQ(bars().size(), c.times.size() + 1);
        EXPECT_EQ(bars()[0].Seq, 0);
        EXPECT_EQ(bars()[0].BarTime, 0);
        for (std::size_t i = 0; i < c.times.size(); ++i) {
            EXPECT_EQ(bars()[i + 1].Seq, static_cast<std::int32_t>(i + 1));
            EXPECT_EQ(bars()[i + 1].BarTime, c.times[i]);
        }
    }
    // Prices are read leniently, from the number a field begins with: "1e2" is 100, "4abc" is 4
    // and "x" is 0, and none of these writes an error line. Volumes are rounded to whole numbers,
    // a half going to the even neighbour: 12.5 becomes 12 and 13.5 becomes 14.
    ASSERT_TRUE(
        update(2, "20240325091500,101.5,102.25,100.05,101.95,12.5|20240325091600,1e2,x,-3,4abc,13.5|"));
    const TickBar& first = bars()[1];
    EXPECT_EQ(first.Open, 101.5);
    EXPECT_EQ(first.High, 102.25);
    EXPECT_EQ(first.Low, 100.05);
    EXPECT_EQ(first.Close, 101.95);
    EXPECT_EQ(first.Volume, 12);  // halves to even
    const TickBar& second = bars()[2];
    EXPECT_EQ(second.Open, 100);
    EXPECT_EQ(second.High, 0);  // no leading number
    EXPECT_EQ(second.Low, -3);
    EXPECT_EQ(second.Close, 4);
    EXPECT_EQ(second.Volume, 14);
    EXPECT_TRUE(errorLog().isEmpty());
}

TEST_F(TickHistoryParseTest, BadAnswersKeepTheCandlesTheSymbolHolds) {
    // A copy, since bars() refers to the list the parser would replace; comparing through the
    // reference would compare the list with itself.
    const std::vector<TickBar> before = bars();
    // An answer needs at least two good records to be taken. With fewer the old candles stay, and
    // the refusal shows in the return value alone, not in the error log.
    for (const char* answer : {
             "",
             "ok",                                                 // under 3 characters
             "Invalid symbol",                                     // no "|"
             "20240325091500,1,2,0.5,1.5,10|",                     // one record only
             "20240325091500,1,2,0.5,1.5,10|20240325091600,1,2|",  // one good record
             "<html><body>Server Error</body></html>|",            // no record at all
             "20240325091500,1,2,0.5,1.5,10",                      // a record without its "|"
         }) {
        EXPECT_FALSE(update(2, answer)) << answer;
        ASSERT_EQ(bars().size(), before.size()) << answer;
        for (std::size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(bars()[i].BarTime, before[i].BarTime) << answer;
    }
    EXPECT_TRUE(errorLog().isEmpty());
}

TEST_F(TickHistoryParseTest, FailuresAreLogged) {
    // A volume beyond 32 bits leaves that bar's volume 0; the rest of the answer is taken.
    ASSERT_TRUE(update(2, "20240325091500,1,1,1,1,3000000000|20240325091600,1,1,1,1,5|"));
    // The record still counts as good despite its refused volume; otherwise a single record would
    // remain and the whole answer would be turned down.
    EXPECT_EQ(bars()[1].Volume, 0);
    EXPECT_EQ(bars()[2].Volume, 5);
    // A symbol number outside the store changes nothing.
    EXPECT_FALSE(update(0, "20240325091500,1,1,1,1,1|20240325091600,1,1,1,1,1|"));
    EXPECT_FALSE(update(4, "20240325091500,1,1,1,1,1|20240325091600,1,1,1,1,1|"));
    EXPECT_EQ(store.SymbolBars()[0].Bars.size(), 0u);

    const QStringList lines = errorLog().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // One line for the volume and one for each of the two symbol numbers. The clock is never moved
    // here, so the first line can be compared whole, time stamp included.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("05/01/2026 09:15:00:  UpdateTickToinMemery...>: Overflow)"));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" UpdateTickToinMemery...>: Subscript out of range)")));
}

// A number beyond a double ("1e400") is refused like the volume beyond 32 bits: the field stays 0
// with one error line, never an infinity; the record's other fields are read.
// The moment a history answer was cut, from its HTTP date (GMT, as HTTP writes it) to the exchange's
// time: five and a half hours on, across a day's and a year's end; nothing from a date that is none.
TEST(TickHistoryCutTest, TheAnswersDateInTheExchangesTime) {
    struct Case {
        const char* date;
        double cut;
    };
    // The cut is a number in the form yyyymmddhhmmss: 16:10:09 plus 5:30 is 21:40:09 on the same
    // day, while 20:00:00 on 31 December becomes 01:30:00 on 1 January. "+0000" is taken like
    // "GMT", and blanks around the date do no harm. A date without a time of day gives 0, like
    // text that is no date.
    const Case cases[] = {
        {"Wed, 16 Dec 2026 16:10:09 GMT", 20261216214009.0},
        {"Sun, 31 Dec 2023 20:00:00 GMT", 20240101013000.0},
        {" Fri, 15 Dec 2023 05:37:22 +0000 ", 20231215110722.0},
        {"", 0},
        {"yesterday", 0},
        {"Fri, 15 Dec 2023 GMT", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(MdlStockQuote::CutOfAnswerDate(QString::fromLatin1(c.date)), c.cut) << c.date;
}

TEST_F(TickHistoryParseTest, NumbersBeyondADoubleAreRefused) {
    // Four fields are out of range: open, low and volume of the first record and the time of the
    // second. Each costs its own field and one error line, hence the four lines expected below.
    ASSERT_TRUE(update(2, "20240325091500,1e400,2,-1e400,1.5,1e400|1e400,1,2,0.5,1.5,10|"));
    const TickBar& first = bars()[1];
    EXPECT_EQ(first.BarTime, 20240325091500.0);
    EXPECT_EQ(first.Open, 0.0);
    EXPECT_EQ(first.High, 2.0);
    EXPECT_EQ(first.Low, 0.0);
    EXPECT_EQ(first.Close, 1.5);
    EXPECT_EQ(first.Volume, 0);
    // A refused time does not drop the record: the bar stays in the list with time 0 and its other
    // fields filled.
    EXPECT_EQ(bars()[2].BarTime, 0.0);
    EXPECT_EQ(bars()[2].Volume, 10);
    for (const TickBar& b : bars()) {
        for (double v : {b.BarTime, b.Open, b.High, b.Low, b.Close}) EXPECT_TRUE(std::isfinite(v));
    }
    const QStringList lines = errorLog().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    for (const QString& line : lines) EXPECT_TRUE(line.endsWith(QStringLiteral("...>: Overflow)")));
}

// Stands in for the menu, the question, the status line and the download queue with lambdas that
// record what they are given, so the whole command runs without windows. A test sets answerYes
// before the call and reads the recordings after it.
struct DataBackfillTest : ::testing::Test {
    DataBackfillTest() {
        store.Recreate(4);
        const char* names[] = {"", "NIFTY50", "M&M", "OLDBOND", "SBIN"};
        for (std::int32_t n = 1; n <= 4; ++n) {
            SymbolRecord& s = store.Symbols()[n];
            s.MySymbol = QLatin1String(names[n]);
            s.TradingSymbol = s.MySymbol + QStringLiteral("-EQ");
            s.Exchange = QStringLiteral("NSE");
            // Symbol 3, "OLDBOND", is switched off and has to be missing from the queue, the
            // status texts and the event log.
            s.SegmentEnabled = n != 3;
        }
    }
    MdlStockQuote::DataBackfillContext context() {
        // The members are filled by position, so the order of these entries has to follow the
        // declaration of the context. The lambdas capture this fixture and must not outlive it.
        return {store,
                eventLog,
                pump,
                [] { return QStringLiteral("http://vendor"); },
                [] { return 7; },
                [this] {
                    asked = true;
                    return answerYes;
                },
                [this](bool on) { menu.push_back(on); },
                [this](const QString& text) { status << text; },
                [this](const QString& url, const QString& caption) {
                    queued.emplace_back(url, caption);
                    // Reports each download as accepted.
                    return true;
                }};
    }

    QuoteStore store;
    test::RecordingMasterLog eventLog;
    NullEventPump pump;
    bool answerYes = true;
    bool asked = false;
    std::vector<bool> menu;
    QStringList status;
    std::vector<std::pair<QString, QString>> queued;
};

TEST_F(DataBackfillTest, YesQueuesEveryEnabledSymbolInOrder) {
    MdlStockQuote::GetBackFill(context());
    EXPECT_TRUE(asked);
    // The menu item is disabled first and enabled again at the end, one call each.
    EXPECT_EQ(menu, (std::vector<bool>{false, true}));
    ASSERT_EQ(queued.size(), 3u);
    // The address is built from MySymbol, while the caption and the messages show TradingSymbol
    // with its "-EQ". "M&M" therefore appears escaped in the address and plain in the text.
    EXPECT_EQ(
        queued[0],
        std::make_pair(QStringLiteral("http://vendor/api/tickdata.asp?scripname=NIFTY50&x=NSE&i=60&p=7d"),
                       QStringLiteral("NIFTY50-EQ")));
    EXPECT_EQ(queued[1].first,
              QStringLiteral("http://vendor/api/tickdata.asp?scripname=M%26M&x=NSE&i=60&p=7d"));
    EXPECT_EQ(queued[2].second, QStringLiteral("SBIN-EQ"));
    const QStringList expected = {"Request to backfill - NIFTY50-EQ.", "Request to backfill - M&M-EQ.",
                                  "Request to backfill - SBIN-EQ."};
    EXPECT_EQ(status, expected);
    EXPECT_EQ(eventLog.texts(), expected);
}

TEST_F(DataBackfillTest, NoQueuesNothingAndEnablesTheItemAgain) {
    answerYes = false;
    MdlStockQuote::GetBackFill(context());
    EXPECT_TRUE(asked);
    EXPECT_TRUE(queued.empty());
    EXPECT_TRUE(status.isEmpty());
    // Saying no still goes through the enabling step; without it the item would stay disabled
    // after a refusal.
    EXPECT_EQ(menu, (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace zentor
