/*
 * Checks the trade manager's lookups against a small in-memory world: finding table entries,
 * reading a chart's trend and fetching a lot size from the master database. The table tests fill
 * w.state through addSymbol and addEntry, then free or edit entries to see which one a search
 * settles on. The chart test swaps in a fake that records calls, and the lot size tests build a
 * two-row SQLite table before each case. Zero or an empty string is the "nothing found" answer
 * throughout, so the lot size tests also read the event and error logs to tell the causes apart.
 */
#include "tests/trademanager/TradeManagerFixture.h"
#include "trademanager/MdlTradeManagerLookups.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

using namespace MdlTradeManager;

class LookupsTest : public ::testing::Test {
protected:
    TradeManagerWorld w;
};

TEST_F(LookupsTest, EmptyTableFindsNothing) {
    // 0 can stand for "none" because element 0 of the table is no entry.
    EXPECT_EQ(GetFreeTradeManagerSlot(w.state), 0);
    EXPECT_FALSE(IsScripInTradeManager(w.state, 0));
    EXPECT_EQ(GetTradeManagerIndex(w.state, 0), 0);
    EXPECT_EQ(FindTradeManagerEntry(w.state, 0, {}, {}, {}), 0);
    EXPECT_EQ(GetTradeManagerScripId(w.state, 0), 0);
    EXPECT_EQ(GetTradeManagerScripId(w.state, 1), 0);
}

TEST_F(LookupsTest, LowestEntryInUseWinsAndFreedSlotsAreNeverFound) {
    const std::int32_t a = w.addSymbol({QStringLiteral("NIFTY")});
    const std::int32_t b = w.addSymbol({QStringLiteral("BANKNIFTY")});
    const std::int32_t e1 = w.addEntry(a);
    const std::int32_t e2 = w.addEntry(b);
    const std::int32_t e3 = w.addEntry(b);
    const std::int32_t e4 = w.addEntry(a);
    w.state.at(e1).InUse = false;  // freed, still holding the scrip id

    EXPECT_EQ(GetTradeManagerIndex(w.state, b), e2);
    // The freed e1 is the lower slot holding a, yet the search passes over it and gives e4.
    EXPECT_EQ(GetTradeManagerIndex(w.state, a), e4);
    EXPECT_TRUE(IsScripInTradeManager(w.state, a));
    EXPECT_EQ(GetFreeTradeManagerSlot(w.state), e1);
    EXPECT_EQ(GetTradeManagerScripId(w.state, e1), a);  // in use or not
    // An index past the last entry or below zero gives 0 instead of reading outside the table.
    EXPECT_EQ(GetTradeManagerScripId(w.state, e4 + 1), 0);
    EXPECT_EQ(GetTradeManagerScripId(w.state, -1), 0);

    // e2 and e3 share scrip b, so e2 would win as the lower one; with its expiry moved, only e3
    // fits. The lower-case arguments show that case is ignored.
    w.state.at(e2).Expiry = QStringLiteral("24APR2025");
    EXPECT_EQ(FindTradeManagerEntry(w.state, b, QStringLiteral("nfo"), QStringLiteral("futidx"),
                                    QStringLiteral("27mar2025")),
              e3);
    // One differing field, here the exchange, is enough to rule an entry out.
    EXPECT_EQ(FindTradeManagerEntry(w.state, b, QStringLiteral("NSE"), QStringLiteral("FUTIDX"),
                                    QStringLiteral("27MAR2025")),
              0);
}

// A window counts as existing when its handle is a key in trends; shown keeps the requested
// handles in order, found or not.
class FakeCharts final : public ChartWindows {
public:
    std::vector<ChartWindowInfo> OpenCharts() override { return {}; }
    void SetChartTag(std::int32_t, const QString&) override {}
    void SetTradeManagerID(std::int32_t, std::int32_t) override {}
    void PreparePriceBox(std::int32_t) override {}
    bool ShowChartPane(std::int32_t hwnd) override {
        shown.push_back(hwnd);
        return trends.count(hwnd) != 0;
    }
    // The count comes first because operator[] would insert a missing handle, and ShowChartPane
    // would then report that window as present.
    QString StockTrend(std::int32_t hwnd) override { return trends.count(hwnd) ? trends[hwnd] : QString(); }
    void ProcessEvents() override {}
    std::map<std::int32_t, QString> trends;
    std::vector<std::int32_t> shown;
};

TEST_F(LookupsTest, ChartTrendIsOnlyBuyOrSell) {
    FakeCharts charts;
    charts.trends = {{11, QStringLiteral("BUY")}, {12, QStringLiteral("SELL")}, {13, QStringLiteral("EXIT")}};
    EXPECT_EQ(GetChartStockTrend(charts, 11), QStringLiteral("BUY"));
    EXPECT_EQ(GetChartStockTrend(charts, 12), QStringLiteral("SELL"));
    // An EXIT trend reads the same as the unknown window 99: empty.
    EXPECT_EQ(GetChartStockTrend(charts, 13), QString());
    EXPECT_EQ(GetChartStockTrend(charts, 99), QString());
    ShowChartPane(charts, 12);
    // A single entry also proves that the four trend reads above brought no pane forward.
    EXPECT_EQ(charts.shown, std::vector<std::int32_t>{12});
}

class LotSizeTest : public LookupsTest {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no case runs on a
        // half-built table.
        ASSERT_TRUE(
            w.masterDb.open(w.temp.path(QStringLiteral("Data/master.db")), db::OpenMode::CreateIfMissing));
        // LotSize is stored as text, so the lookup has to turn '75' into 75.
        ASSERT_TRUE(w.masterDb.exec(
            QStringLiteral("CREATE TABLE Stock_Name (ID INTEGER PRIMARY KEY, ScripName TEXT, Exchange TEXT, "
                           "TradingSymbol TEXT, LotSize TEXT)")));
        ASSERT_TRUE(w.masterDb.exec(
            QStringLiteral("INSERT INTO Stock_Name VALUES (7, 'NIFTY', 'NFO', "
                           "'NIFTY25MARFUT', '75'), (8, 'GOLD', 'MCX', 'GOLD25APRFUT', '1')")));
    }
};

TEST_F(LotSizeTest, ReadsBySymbolOrByIdNameAndExchange) {
    EXPECT_EQ(GetLotSize(w.services, QStringLiteral("nifty25marfut"), 0, {}, {}), 75);
    EXPECT_EQ(GetLotSize(w.services, {}, 8, QStringLiteral("gold"), QStringLiteral("mcx")), 1);
    EXPECT_TRUE(w.eventLog.lines.empty());
}

TEST_F(LotSizeTest, NoSymbolAndNoIdAsksNothing) {
    // With the database closed, a query would leave an error line, so the empty log below proves
    // that none was attempted.
    w.masterDb.close();
    EXPECT_EQ(GetLotSize(w.services, {}, 0, QStringLiteral("NIFTY"), QStringLiteral("NFO")), 0);
    EXPECT_TRUE(w.eventLog.lines.empty());
    EXPECT_TRUE(w.errorLogText().isEmpty());
}

TEST_F(LotSizeTest, SymbolTextIsDataNeverSql) {
    // Pasted into the statement this text would match every row and return the first lot size.
    EXPECT_EQ(GetLotSize(w.services, QStringLiteral("X' OR '1'='1"), 0, QStringLiteral("X"), {}), 0);
    ASSERT_EQ(w.eventLog.lines.size(), 1u);
    EXPECT_EQ(w.eventLog.lines[0].text,
              QStringLiteral("X:  Trade LotSize not found, Update Master details."));
    // Pasted in, the quote and dashes would cut off the rest of the condition and row 7 could
    // match; compared as plain text, the name equals no row.
    EXPECT_EQ(GetLotSize(w.services, {}, 7, QStringLiteral("NIFTY' --"), QStringLiteral("NFO")), 0);
}

TEST_F(LotSizeTest, MissingScripIsToldEvenWithoutName) {
    EXPECT_EQ(GetLotSize(w.services, QStringLiteral("NOPE"), 0, {}, {}), 0);
    ASSERT_EQ(w.eventLog.lines.size(), 1u);
    // The notice starts with the name passed in, not the symbol, so an empty name leaves the bare
    // colon.
    EXPECT_EQ(w.eventLog.lines[0].text, QStringLiteral(":  Trade LotSize not found, Update Master details."));
    EXPECT_EQ(w.eventLog.lines[0].colour, 0u);
}

TEST_F(LotSizeTest, DatabaseFailureIsLoggedAndGivesZero) {
    w.masterDb.close();
    // The return value matches that of a missing scrip; only the error log shows that the query
    // failed.
    EXPECT_EQ(GetLotSize(w.services, QStringLiteral("NIFTY25MARFUT"), 0, {}, {}), 0);
    EXPECT_TRUE(w.errorLogText().contains(QStringLiteral("GetLotSize>> : ")));
    EXPECT_TRUE(w.errorLogText().contains(QStringLiteral(",ErrNo: ")));
}

}  // namespace
}  // namespace zentor::test
