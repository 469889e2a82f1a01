/*
 * Checks how downloaded recommendations become the member rows of a watch group. Most tests set
 * the answer text, call DownloadRecommend and then compare the group's rows, the requested URL or
 * the log lines. An answer is split into rows, each name is looked up in the symbol master for the
 * given segment, and the group is replaced when at least one row can be stored; otherwise the old
 * members have to remain. The last test runs the same path against a simulator over HTTP instead
 * of a prepared text.
 */
#include "marketwatch/StockRecommendations.h"

#include "base/BlockingFetch.h"
#include "tests/marketdata/SimFetch.h"
#include "tests/marketwatch/MarketWatchFixture.h"
#include "tests/support/MarketSim.h"

#include <QSqlQuery>

namespace zentor::test {
namespace {

// Gives the same answer to each call and keeps the arguments, so a test can also prove that no
// request was made.
class CannedFetch final : public BlockingFetch {
public:
    QString GetDownloadURL(const QString& xURL, const QString& mKey) override {
        urls << xURL;
        labels << mKey;
        return answer;
    }
    QString answer;
    QStringList urls;
    QStringList labels;
};

class StockRecommendationsTest : public MarketWatchFixture {
protected:
    void SetUp() override {
        MarketWatchFixture::SetUp();
        // Scrip 2 in the group shows whether it was replaced: a group left alone still reads {2}.
        // The same scrip in group 1 shows whether a rewrite touches other groups.
        addMember(1, kGroup, 2);  // the group's old member
        addMember(2, 1, 2);       // a favourite
    }
    std::vector<int> groupMembers() { return members(kGroup); }

    static constexpr std::int32_t kGroup = 2;  // "Stock Recommendation"
    CannedFetch fetch;
    // The key contains a space and an ampersand, so the URL check can see them encoded.
    StockRecommendations recommendations{{store, fetch, log,
                                          [] { return QStringLiteral("http://vendor.test"); },
                                          [] { return QStringLiteral("10000-20000 &x"); }}};
};

TEST_F(StockRecommendationsTest, ParseAnswerKeepsRowsOfNineFieldsWithANumericSixth) {
    struct Case {
        const char* answer;
        QStringList names;
    };
    // A row counts when "|" ends it, it has nine comma-separated fields and the sixth is a number;
    // spaces around the name and the number are accepted. Bad rows are dropped one by one, as the
    // empty one between A and B shows.
    const std::vector<Case> cases = {
        {"1,2,3,4, RELIANCE ,612.5,7,8,9|", {QStringLiteral("RELIANCE")}},
        {"1,2,3,4, RELIANCE ,612.5,7,8,9", {}},                            // no "|": the last text is no row
        {"1,2,3,4,A,1,7,8,9|1,2,3,4,B,2,7,8,9", {QStringLiteral("A")}},    // only the text after the last "|"
        {"1,2,3,4,A,5,7,8|1,2,3,4,B,5,7,8,9,10|1,2,3,4,C,x5,7,8,9|", {}},  // 8 and 10 fields, non-numeric
        {"1,2,3,4,A,5,7,8,9||1,2,3,4,B, 6 ,7,8,9|", {QStringLiteral("A"), QStringLiteral("B")}},
    };
    for (const Case& c : cases) {
        QStringList names;
        for (const auto& row : StockRecommendations::ParseAnswer(QString::fromLatin1(c.answer)))
            names << row.ScripName;
        EXPECT_EQ(names, c.names) << c.answer;
    }
    EXPECT_DOUBLE_EQ(StockRecommendations::ParseAnswer(QStringLiteral("1,2,3,4,A,612.5,7,8,9|"))[0].Price,
                     612.5);
}

TEST_F(StockRecommendationsTest, UsableAnswerReplacesTheGroupAndCountsStoredRows) {
    // Four rows, two stored: RELIANCE (ID 1) comes twice but is stored once, NOSUCH is not in the
    // master, and O'NEIL (ID 3) needs its apostrophe handled in the lookup. The log therefore
    // counts 2.
    fetch.answer = QStringLiteral(
        "1,2,3,4, RELIANCE ,612.5,7,8,9|1,2,3,4,NOSUCH,1,7,8,9|1,2,3,4,O'NEIL,5,7,8,9|"
        "1,2,3,4,RELIANCE,612.5,7,8,9|");
    EXPECT_TRUE(recommendations.DownloadRecommend(QStringLiteral("STOCK RECOMMENDATION"), kGroup,
                                                  QStringLiteral("EQUITY")));
    EXPECT_EQ(groupMembers(), (std::vector<int>{1, 3}));
    EXPECT_EQ(members(1), std::vector<int>{2});
    EXPECT_EQ(fetch.urls,
              QStringList{QStringLiteral(
                  "http://vendor.test/api/at_StockRecommend.asp?Exch=EQUITY&pkey=10000-20000%20%26x")});
    EXPECT_EQ(fetch.labels, QStringList{QStringLiteral("Request StockRecommend...")});
    EXPECT_EQ(log.texts(),
              (QStringList{QStringLiteral("Request to download recommendations... (EQUITY)"),
                           QStringLiteral("2  recommendations stock download successfully...(EQUITY)")}));
}

TEST_F(StockRecommendationsTest, DerivativesLookUpNfoFutures) {
    // NIFTY exists as a future (4) and an option (5), and the future is chosen; RELIANCE is equity
    // and finds no match in this segment.
    fetch.answer = QStringLiteral("1,2,3,4,NIFTY,100,7,8,9|1,2,3,4,RELIANCE,100,7,8,9|");
    EXPECT_TRUE(recommendations.DownloadRecommend(QString(), kGroup, QStringLiteral("DERIVATIVES")));
    EXPECT_EQ(groupMembers(), std::vector<int>{4});
}

TEST_F(StockRecommendationsTest, UnusableAnswersLeaveTheGroupAsItWas) {
    struct Case {
        const char* answer;
        const char* segment;
        const char* lastLine;
    };
    // The log line tells the stages apart: the first two answers count as a failed download, the
    // other three arrive but yield nothing to store. The CURRENCY case has a well-formed row whose
    // segment matches no scrip.
    const std::vector<Case> cases = {
        {"Failed", "EQUITY", "Stock recommendations is not download...(EQUITY)"},
        {"", "EQUITY", "Stock recommendations is not download...(EQUITY)"},
        {"1,2,3,4, RELIANCE ,612.5,7,8,9", "EQUITY", "Stock recommendation is not updated...(EQUITY)"},
        {"1,2,3,4,NOSUCH,612.5,7,8,9|", "EQUITY", "Stock recommendation is not updated...(EQUITY)"},
        {"1,2,3,4,RELIANCE,612.5,7,8,9|", "CURRENCY", "Stock recommendation is not updated...(CURRENCY)"},
    };
    for (const Case& c : cases) {
        log.lines.clear();
        fetch.answer = QString::fromLatin1(c.answer);
        EXPECT_FALSE(recommendations.DownloadRecommend(QString(), kGroup, QString::fromLatin1(c.segment)))
            << c.answer;
        EXPECT_EQ(groupMembers(), std::vector<int>{2}) << c.answer;
        ASSERT_FALSE(log.lines.empty());
        EXPECT_EQ(log.lines.back().first, QString::fromLatin1(c.lastLine)) << c.answer;
    }
}

TEST_F(StockRecommendationsTest, GroupZeroIsNeverRewritten) {
    addMember(3, 0, 7);  // favourites saved while the group "FAVORITES" was missing
    fetch.answer = QStringLiteral("1,2,3,4,RELIANCE,612.5,7,8,9|");
    EXPECT_FALSE(recommendations.DownloadRecommend(QString(), 0, QStringLiteral("EQUITY")));
    EXPECT_EQ(members(0), std::vector<int>{7});
    // The refusal comes before the request, not after it.
    EXPECT_TRUE(fetch.urls.isEmpty());
}

TEST_F(StockRecommendationsTest, ScripLookups) {
    const QVariantList name{QStringLiteral("O'NEIL")};
    ASSERT_TRUE(database.exec(
        QStringLiteral("INSERT INTO FILTER_STOCKS (FilterType, ScripName, Exchange, LastPrice) "
                       "VALUES ('STOCK RECOMMENDATION', ?, 'NSE', 612.5), ('MOVERS', 'TCS', 'NSE', 1)"),
        name));
    EXPECT_DOUBLE_EQ(recommendations.GetRecommendationPrice(QStringLiteral("NSE"), QStringLiteral("O'NEIL")),
                     612.5);
    // TCS has a row with price 1, but under another filter type, so it has no recommendation
    // price.
    EXPECT_DOUBLE_EQ(recommendations.GetRecommendationPrice(QStringLiteral("NSE"), QStringLiteral("TCS")), 0);
    EXPECT_EQ(recommendations.GetScripIdByName(QStringLiteral("O'NEIL")), 3);
    EXPECT_EQ(recommendations.GetScripIdByName(QStringLiteral("NOSUCH")), 0);
    EXPECT_EQ(recommendations.GetScripNameById(4), QStringLiteral("NIFTY"));
    EXPECT_EQ(recommendations.GetScripNameById(99), QString());

    // With the table gone the query fails; the price falls back to 0 and the error goes to the
    // log.
    ASSERT_TRUE(database.exec(QStringLiteral("DROP TABLE FILTER_STOCKS")));
    EXPECT_DOUBLE_EQ(recommendations.GetRecommendationPrice(QStringLiteral("NSE"), QStringLiteral("O'NEIL")),
                     0);
    ASSERT_FALSE(log.lines.empty());
    EXPECT_TRUE(log.lines.back().first.endsWith(QStringLiteral(", ErrNo: 3000")));
}

// The simulator's recommendations name scrips of its own master: load the master into Stock_Name
// and download both segments.
TEST_F(StockRecommendationsTest, DownloadsFromTheSimulator) {
    MarketSim sim;
    ASSERT_TRUE(sim.start({QStringLiteral("--seed"), QStringLiteral("7")}));
    SimFetch simFetch;
    const QString master =
        simFetch.GetDownloadURL(sim.httpBase() + QStringLiteral("/api/at_ScripMaster_v1.asp"), {});
    ASSERT_FALSE(master.isEmpty());
    // The simulator brings its own IDs and names, so the fixture's rows must not answer the
    // lookups.
    ASSERT_TRUE(database.exec(QStringLiteral("DELETE FROM Stock_Name")));
    const QStringList records = master.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    for (const QString& record : records) {
        // Empty fields are kept here, as the fields are picked by position; the size check guards
        // f[19].
        const QStringList f = record.split(QLatin1Char(','));
        ASSERT_EQ(f.size(), 20);
        const QVariantList values{f[0].toInt(), f[1], f[2], f[5], f[6], f[19]};
        ASSERT_TRUE(
            database.exec(QStringLiteral("INSERT INTO Stock_Name (ID, ScripType, ScripName, IndustryName, "
                                         "Exchange, Status) VALUES (?, ?, ?, ?, ?, ?)"),
                          values));
    }

    // The lambda holds a reference to sim, so sim has to outlive this object.
    StockRecommendations live{{store, simFetch, log, [&sim] { return sim.httpBase(); },
                               [] { return QStringLiteral("10000-20000-30000-40000-50"); }}};
    // Both segments write to the same group, the second replacing the first, so each is checked
    // before the next download.
    for (const auto& [segment, exchange, industry] :
         {std::tuple{"EQUITY", "NSE", "STOCK"}, std::tuple{"DERIVATIVES", "NFO", "FUTURES"}}) {
        EXPECT_TRUE(live.DownloadRecommend(QString(), kGroup, QString::fromLatin1(segment))) << segment;
        const std::vector<int> ids = groupMembers();
        ASSERT_FALSE(ids.empty()) << segment;
        for (const int id : ids) {
            QSqlQuery q = database.run(
                QStringLiteral("SELECT Exchange, IndustryName FROM Stock_Name WHERE ID = ?"), {id});
            ASSERT_TRUE(q.next());
            EXPECT_EQ(q.value(0).toString(), QString::fromLatin1(exchange));
            EXPECT_EQ(q.value(1).toString(), QString::fromLatin1(industry));
        }
        // The count depends on the simulator, so only the end of the line is compared.
        EXPECT_TRUE(log.lines.back().first.endsWith(
            QStringLiteral("  recommendations stock download successfully...(") +
            QString::fromLatin1(segment) + QLatin1Char(')')));
    }
    EXPECT_TRUE(sim.stop());
}

}  // namespace
}  // namespace zentor::test
