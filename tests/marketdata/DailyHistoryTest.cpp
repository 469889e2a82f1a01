// A year of daily bars for the price-history store: which scrips are asked for, the simulator's
// answers stored as the days before today, the 52-week ranges and the last price's distance from
// them.

#include "base/ClsErrorLogs.h"
#include "marketdata/DailyHistory.h"
#include "marketdata/PriceHistoryStore.h"
#include "marketdata/QuoteStore.h"
#include "platform/Clock.h"
#include "tests/marketdata/SimFetch.h"
#include "tests/support/MarketSim.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

#include <QUrlQuery>
#include <algorithm>
#include <map>

namespace zentor {
namespace {

constexpr std::int32_t kToday = 20240327;  // a Wednesday

struct DailyHistoryTest : ::testing::Test {
    DailyHistoryTest() {
        EXPECT_TRUE(history.Open(PriceHistoryStore::DefaultPath(root.root())));
        quotes.Recreate(4);
        symbol(1, "RELIANCE", "NSE", 1);
        symbol(2, "NIFTY 50", "NSE", 1);
        symbol(3, "NIFTY24MAR22000CE", "NFO", 3);  // an option: never asked for
        symbol(4, "SBIN", "NSE", 1);
    }
    void symbol(std::int32_t n, const char* name, const char* exchange, std::int32_t segment) {
        SymbolRecord& s = quotes.Symbols()[static_cast<std::size_t>(n)];
        s.ScripName = s.MySymbol = s.TradingSymbol = QString::fromLatin1(name);
        s.Exchange = QString::fromLatin1(exchange);
        s.SegmentCode = segment;
        s.SegmentEnabled = true;
    }
    // Answers every read from a table of answers by symbol; "" reads on, a missing symbol fails.
    DailyHistoryDownloads tableDownloads() {
        return {[this](const QString& url, const QString&) {
                    asked << QUrlQuery(QUrl(url)).queryItemValue(QStringLiteral("scripname"));
                    return true;
                },
                [this](const QString& url, const QString&) {
                    const QString name = QUrlQuery(QUrl(url)).queryItemValue(QStringLiteral("scripname"));
                    const auto found = answers.find(name);
                    return found == answers.end() ? QStringLiteral("-1") : found->second;
                }};
    }
    void runOut(DailyHistoryFeed& feed) {
        for (int i = 0; i < 100 && feed.Pending() > 0; ++i) feed.Step();
    }
    const SymbolHistoryInfo& range(std::int32_t n) const { return quotes.SymbolHistory()[static_cast<std::size_t>(n)]; }

    test::TempRoot root;
    PriceHistoryStore history;
    QuoteStore quotes;
    ClsErrorLogs logs{root.root().root()};
    ManualClock clock;
    QStringList asked;
    std::map<QString, QString> answers;
};

TEST_F(DailyHistoryTest, AsksForTheStocksAndIndicesWhoseYearIsShortOrOldAndStoresTheDaysBeforeToday) {
    // SBIN already holds its year up to the day before: it is not asked for again.
    std::vector<PriceBar> year;
    for (std::int32_t day = DayKeyBefore(kToday, 330); day < kToday; day = DayKeyBefore(day, -7))
        year.push_back(PriceBar{day * 1000000LL, 10, 12, 9, 11, 5});
    year.push_back(PriceBar{DayKeyBefore(kToday, 1) * 1000000LL, 11, 30, 2, 11, 5});
    ASSERT_GT(history.StoreBars(4, PriceHistoryStore::kDaily, year), 0);
    // RELIANCE's stored days end ten days ago: it is asked for.
    ASSERT_EQ(history.StoreBars(1, PriceHistoryStore::kDaily,
                                std::vector<PriceBar>{{DayKeyBefore(kToday, 400) * 1000000LL, 1, 500, 0.5, 1, 1},
                                                      {DayKeyBefore(kToday, 10) * 1000000LL, 50, 60, 40, 55, 1}}),
              2);

    answers[QStringLiteral("RELIANCE")] =
        QStringLiteral("20240325091500,100,110,95,105,1000|20240326091500,105,120,101,118,1200|"
                       "20240327091500,118,140,90,130,900|");  // today's candle stays with the minutes
    answers[QStringLiteral("NIFTY 50")] = QStringLiteral("<html>error</html>");
    DailyHistoryFeed feed(quotes, history, logs, clock, tableDownloads());
    feed.Start(QStringLiteral("http://sim"), kToday);
    // The ranges of the stored days before today are there at once (the day 400 days back is not).
    EXPECT_EQ(range(4).Week52High, 30);
    EXPECT_EQ(range(4).Week52Low, 2);
    EXPECT_EQ(range(1).Week52High, 60);
    EXPECT_EQ(feed.Pending(), 2);
    runOut(feed);
    EXPECT_EQ(asked, (QStringList{QStringLiteral("RELIANCE"), QStringLiteral("NIFTY 50")}));
    EXPECT_EQ(feed.Stored(), 1);

    const auto days = history.ReadBars(1, PriceHistoryStore::kDaily, DayKeyBefore(kToday, 3) * 1000000LL);
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[0], (PriceBar{20240325000000, 100, 110, 95, 105, 1000}));
    EXPECT_EQ(days[1].Time, 20240326000000);
    EXPECT_EQ(range(1).Week52High, 120);
    EXPECT_EQ(range(1).Week52Low, 40);
    // A page that is no history stores nothing; the option has no range.
    EXPECT_TRUE(history.ReadBars(2, PriceHistoryStore::kDaily).empty());
    EXPECT_EQ(range(2).Week52High, 0);
    EXPECT_EQ(range(3).Week52High, 0);
}

TEST_F(DailyHistoryTest, AScripRenumberedMeanwhileAndARefusedReadAreLeftAlone) {
    answers[QStringLiteral("RELIANCE")] = QStringLiteral("20240325091500,100,110,95,105,1000|20240326091500,1,2,1,2,1|");
    answers[QStringLiteral("SBIN")] = answers[QStringLiteral("RELIANCE")];
    DailyHistoryDownloads downloads = tableDownloads();
    const auto request = downloads.request;
    downloads.request = [request](const QString& url, const QString& caption) {
        return !url.contains(QStringLiteral("NIFTY")) && request(url, caption);
    };
    DailyHistoryFeed feed(quotes, history, logs, clock, downloads);
    feed.Start(QStringLiteral("http://sim"), kToday);
    feed.Step();  // RELIANCE and SBIN are read (NIFTY 50 was refused)
    EXPECT_EQ(feed.Pending(), 2);
    quotes.Symbols()[1].ScripName = QStringLiteral("ANOTHER");
    runOut(feed);
    EXPECT_EQ(feed.Stored(), 1);
    EXPECT_TRUE(history.ReadBars(1, PriceHistoryStore::kDaily).empty());
    EXPECT_EQ(history.ReadBars(4, PriceHistoryStore::kDaily).size(), 2u);

    // Without a server address only the ranges are set; a closed store asks for nothing.
    feed.Start(QString(), kToday);
    EXPECT_EQ(feed.Pending(), 0);
    EXPECT_EQ(range(4).Week52High, 110);
    history.Close();
    feed.Start(QStringLiteral("http://sim"), kToday);
    EXPECT_EQ(feed.Pending(), 0);
}

TEST_F(DailyHistoryTest, TheSimulatorGivesAYearOfTradingDays) {
    test::MarketSim sim;
    ASSERT_TRUE(sim.start({"--clock", "2024-03-27 10:00:30", "--seed", "11"})) << sim.errorText().toStdString();
    test::SimFetch fetch;
    DailyHistoryFeed feed(quotes, history, logs, clock,
                          {[](const QString&, const QString&) { return true; },
                           [&fetch](const QString& url, const QString& caption) {
                               const QString answer = fetch.GetDownloadURL(url, caption);
                               return answer.isEmpty() ? QStringLiteral("-1") : answer;
                           }});
    feed.Start(sim.httpBase(), kToday);
    runOut(feed);
    EXPECT_EQ(feed.Stored(), 3);
    for (std::int32_t n : {1, 2, 4}) {
        const auto days = history.ReadBars(n, PriceHistoryStore::kDaily);
        // The weekdays of the 365 days before today.
        ASSERT_GE(days.size(), 255u) << n;
        ASSERT_LE(days.size(), 262u) << n;
        EXPECT_LT(days.back().Time, kToday * 1000000LL) << n;
        EXPECT_EQ(days.back().Time % 1000000, 0) << n;
        double high = 0, low = days.front().Low;
        for (const PriceBar& d : days) {
            ASSERT_GE(d.High, std::max(d.Open, d.Close)) << n;
            ASSERT_LE(d.Low, std::min(d.Open, d.Close)) << n;
            high = std::max(high, d.High);
            low = std::min(low, d.Low);
        }
        EXPECT_EQ(range(n).Week52High, high) << n;
        EXPECT_EQ(range(n).Week52Low, low) << n;
        EXPECT_LT(low, high) << n;
    }
    EXPECT_TRUE(history.ReadBars(3, PriceHistoryStore::kDaily).empty());
    // Started again the next day, every scrip's year is still fresh: nothing is asked for.
    feed.Start(sim.httpBase(), DayKeyBefore(kToday, -1));
    EXPECT_EQ(feed.Pending(), 0);
}

TEST(Week52Changes, TheLastPriceAgainstTheYearsRange) {
    QuoteStore quotes;
    quotes.Recreate(4);
    struct Row {
        double price, high, low, fromHigh, fromLow;
    };
    const Row rows[] = {
        {105.123, 120, 100, -14.88, 5.12},  // within the range, to the hundredth
        {130, 120, 100, 10, 30},            // above the high
        {0, 120, 100, 0, 0},                // no price yet
        {50, 0, 0, 0, 0},                   // no range
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        quotes.Symbols()[i + 1].LastPrice = rows[i].price;
        quotes.SymbolHistory()[i + 1].Week52High = rows[i].high;
        quotes.SymbolHistory()[i + 1].Week52Low = rows[i].low;
        quotes.SymbolHistory()[i + 1].ChangeFromWeek52High = 99;
    }
    UpdateWeek52Changes(quotes);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_DOUBLE_EQ(quotes.SymbolHistory()[i + 1].ChangeFromWeek52High, rows[i].fromHigh) << i;
        EXPECT_DOUBLE_EQ(quotes.SymbolHistory()[i + 1].ChangeFromWeek52Low, rows[i].fromLow) << i;
    }
}

}  // namespace
}  // namespace zentor
