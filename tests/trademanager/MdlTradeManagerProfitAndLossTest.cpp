#include "tests/trademanager/TradeManagerFixture.h"
#include "trademanager/MdlTradeManagerProfitAndLoss.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

using MdlTradeManager::GetFixedNetPLDetails;
using MdlTradeManager::GetLiveNetPLDetails;
using MdlTradeManager::RealisedRow;

class ProfitAndLossTest : public ::testing::Test {
protected:
    std::int32_t scripAt(double lastPrice, const QString& exchange = QStringLiteral("NFO")) {
        SymbolSetup setup{QStringLiteral("S") + QString::number(w.specs.size() + 1), exchange};
        setup.lastPrice = lastPrice;
        return w.addSymbol(setup);
    }
    TradeManagerWorld w;
};

struct LiveCase {
    const char* name;
    const char* side;
    double lastPrice;
    std::int16_t scheme;
    double brokerage;
    double tax;
    std::int32_t openOrders;
    std::int32_t mtom;
    std::int32_t charges;
};

const LiveCase kLiveCases[] = {
    {"buy no charges", "BUY", 252.35, TaxScheme::Nil, 0, 0, 1, 235, 0},
    {"sell no charges", "SELL", 247.50, TaxScheme::Nil, 0, 0, 1, 250, 0},
    {"turnover", "BUY", 252.35, TaxScheme::Turnover, 0.01, 0.025, 1, 235, 18},
    {"per lot", "BUY", 252.35, TaxScheme::Lot, 20, 0.025, 1, 235, 93},
    {"per order", "BUY", 252.35, TaxScheme::Order, 20, 0.025, 3, 235, 133},
    {"no price yet", "BUY", 0, TaxScheme::Turnover, 0.01, 0.025, 1, 0, 0},
    {"no side", "", 252.35, TaxScheme::Turnover, 0.01, 0.025, 1, 0, 0},
};

class LiveValuationTest : public ProfitAndLossTest, public ::testing::WithParamInterface<LiveCase> {};

TEST_P(LiveValuationTest, MarksTheOpenPosition) {
    const LiveCase& c = GetParam();
    w.taxTable[2].Scheme = c.scheme;
    w.taxTable[2].Brokerage = c.brokerage;
    w.taxTable[2].TaxPercent = c.tax;
    const std::int32_t id = w.addEntry(scripAt(c.lastPrice));
    w.openPosition(id, QString::fromLatin1(c.side), 100, 250.00);
    TradeManagerEntry& e = w.state.at(id);
    e.OpenOrderCount = c.openOrders;
    e.LTP = 249;

    for (bool netTax : {false, true}) {
        w.robot.NetTaxOn = netTax;
        GetLiveNetPLDetails(w.services, false, 0);
        EXPECT_EQ(e.MtoMQty, 100);
        EXPECT_DOUBLE_EQ(e.MtoMPrice, 250.00);
        EXPECT_DOUBLE_EQ(e.LTP, c.lastPrice > 0 ? c.lastPrice : 249);
        EXPECT_EQ(e.MtoM, c.mtom);
        EXPECT_EQ(e.MtoMCharges, c.charges);
        EXPECT_EQ(e.NetMtoM, c.mtom - c.charges);
        EXPECT_EQ(w.state.LiveNetPL, netTax ? c.mtom - c.charges : c.mtom) << "net tax " << netTax;
        EXPECT_EQ(w.state.ManagedPositionCount, 1);
        EXPECT_EQ(w.state.OpenPositionCounts.Nfo, 1);
    }
    EXPECT_TRUE(w.errorLogText().isEmpty()) << w.errorLogText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, LiveValuationTest, ::testing::ValuesIn(kLiveCases), CaseName{});

// LiveNetPL is the exact sum of the entries' marks in paise, rounded once (halves to even), never
// the sum of the rows' whole rupees: three positions that each show less than a rupee add up to
// what their fills make.
struct LiveTotalCase {
    const char* name;
    const char* side;
    std::int32_t qty;
    double lastPrice;
    double taxPercent;  // turnover scheme, no brokerage
    std::int32_t rowMtoM;
    std::int32_t rowCharges;
    std::int32_t total;     // of the three marks
    std::int32_t netTotal;  // of the three marks less their charges
};

const LiveTotalCase kLiveTotalCases[] = {
    // 3 x 0.15 = 0.45 a row, 1.35 in all.
    {"gains under half a rupee", "BUY", 3, 100.15, 0, 0, 0, 1, 1},
    {"losses under half a rupee", "SELL", 3, 100.15, 0, 0, 0, -1, -1},
    // 0.5 a row goes to the even 0; the sum 1.50 to the even 2.
    {"half a rupee goes to the even rupee below", "BUY", 1, 100.50, 0, 0, 0, 2, 2},
    // 1.5 a row goes to the even 2; the sum 4.50 to the even 4.
    {"half a rupee goes to the even rupee above", "BUY", 1, 101.50, 0, 2, 0, 4, 4},
    // 7 x 14.35 = 100.45 a row, 301.35 in all.
    {"whole rupees and a fraction", "BUY", 7, 114.35, 0, 100, 0, 301, 301},
    // Charges of (10 x 100 + 10 x 100) x 0.02 % = 0.40 a row, 1.20 in all.
    {"charges under half a rupee", "BUY", 10, 100.00, 0.02, 0, 0, 0, -1},
    // Charges of (20 x 100 + 20 x 100.3) x 0.03 % = 1.2018 (1.20) a row, gains of 6.00 a row:
    // 18.00 less 3.60.
    {"gains and charges", "BUY", 20, 100.30, 0.03, 6, 1, 18, 14},
};

class LiveTotalTest : public ProfitAndLossTest, public ::testing::WithParamInterface<LiveTotalCase> {};

TEST_P(LiveTotalTest, TheTotalIsTheExactSumRoundedOnce) {
    const LiveTotalCase& c = GetParam();
    w.taxTable[2].Scheme = TaxScheme::Turnover;
    w.taxTable[2].TaxPercent = c.taxPercent;
    std::vector<std::int32_t> ids;
    for (int i = 0; i < 3; ++i) {
        ids.push_back(w.addEntry(scripAt(c.lastPrice)));
        w.openPosition(ids.back(), QString::fromLatin1(c.side), c.qty, 100.00);
    }
    for (bool netTax : {false, true}) {
        w.robot.NetTaxOn = netTax;
        GetLiveNetPLDetails(w.services, false, 0);
        for (std::int32_t id : ids) {
            const TradeManagerEntry& e = w.state.at(id);
            const std::int32_t sign = c.side[0] == 'S' ? -1 : 1;
            EXPECT_EQ(e.MtoM, sign * c.rowMtoM);
            EXPECT_EQ(e.MtoMCharges, c.rowCharges);
        }
        EXPECT_EQ(w.state.LiveNetPL, netTax ? c.netTotal : c.total) << "net tax " << netTax;
        w.state.SetDayNetPL();
        EXPECT_EQ(w.state.DayNetPL, w.state.LiveNetPL) << "nothing booked";
    }
    EXPECT_TRUE(w.errorLogText().isEmpty()) << w.errorLogText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, LiveTotalTest, ::testing::ValuesIn(kLiveTotalCases), CaseName{});

TEST_F(ProfitAndLossTest, WholeTablePassCountsAndShowsPanels) {
    const std::int32_t a = w.addEntry(scripAt(101, QStringLiteral("NSE")));
    const std::int32_t b = w.addEntry(scripAt(202, QStringLiteral("MCX")));
    const std::int32_t c = w.addEntry(scripAt(303));
    const std::int32_t d = w.addEntry(scripAt(404, QStringLiteral("BSE")));
    const std::int32_t flat = w.addEntry(scripAt(55.555));
    w.openPosition(a, QStringLiteral("BUY"), 1, 100);
    w.openPosition(b, QStringLiteral("SELL"), 1, 200);
    w.openPosition(c, QStringLiteral("BUY"), 1, 300);
    w.openPosition(d, QStringLiteral("BUY"), 1, 400);
    w.state.at(a).RobotTradeOn = true;
    w.state.at(flat).RobotTradeOn = true;
    w.state.at(flat).MtoM = 77;

    GetLiveNetPLDetails(w.services, false, 0);

    EXPECT_EQ(w.state.LiveNetPL, 1 - 2 + 3 + 4);
    EXPECT_EQ(w.state.OpenPositionCounts.Nse, 1);
    EXPECT_EQ(w.state.OpenPositionCounts.Mcx, 1);
    EXPECT_EQ(w.state.OpenPositionCounts.Nfo, 1);
    EXPECT_EQ(w.state.ManagedPositionCount, 4);  // BSE is managed but counted under no exchange
    EXPECT_DOUBLE_EQ(w.state.at(flat).LTP, 55.56);
    EXPECT_EQ(w.state.at(flat).MtoM, 77);  // a flat entry keeps its last figures
    EXPECT_EQ(w.statusBar.texts[8], QStringLiteral(" 4"));
    EXPECT_EQ(w.statusBar.texts[7], QStringLiteral("2 : 5"));
}

TEST_F(ProfitAndLossTest, SingleEntryTouchesNothingElse) {
    const std::int32_t a = w.addEntry(scripAt(110));
    w.openPosition(a, QStringLiteral("BUY"), 10, 100);
    w.state.LiveNetPL = -5;
    w.state.ManagedPositionCount = 9;
    GetLiveNetPLDetails(w.services, true, a);
    EXPECT_EQ(w.state.at(a).MtoM, 100);
    EXPECT_EQ(w.state.LiveNetPL, -5);
    EXPECT_EQ(w.state.ManagedPositionCount, 9);
    EXPECT_TRUE(w.statusBar.texts.empty());

    GetLiveNetPLDetails(w.services, true, 0);  // element 0 is no entry and is never written
    EXPECT_EQ(w.state.at(0).MtoM, 0);
    GetLiveNetPLDetails(w.services, true, 9);
    EXPECT_TRUE(w.errorLogText().contains(QStringLiteral("GetLiveNetPLDetails>> : ")));
}

TEST_F(ProfitAndLossTest, ManagingLimitNoticeOncePerCrossing) {
    w.robot.OrderManagingLimitOn = true;
    w.robot.OrderManagingLimit = 3;
    std::vector<std::int32_t> ids;
    for (int i = 0; i < 3; ++i) {
        ids.push_back(w.addEntry(scripAt(100)));
        w.openPosition(ids.back(), QStringLiteral("BUY"), 1, 100);
    }
    const QString notice = QStringLiteral("3 - ORDER MANAGING LIMIT REACHED, New orders not allowed.");
    GetLiveNetPLDetails(w.services, false, 0);
    GetLiveNetPLDetails(w.services, false, 0);
    ASSERT_EQ(w.eventLog.lines.size(), 1u);
    EXPECT_EQ(w.eventLog.lines[0].text, notice);
    EXPECT_EQ(w.statusBar.texts[1], notice);

    w.openPosition(ids[2], QString(), 0, 0);
    GetLiveNetPLDetails(w.services, false, 0);
    w.openPosition(ids[2], QStringLiteral("BUY"), 1, 100);
    GetLiveNetPLDetails(w.services, false, 0);
    EXPECT_EQ(w.eventLog.lines.size(), 2u);
}

class BookedTest : public ProfitAndLossTest {
protected:
    RealisedRow row(std::int32_t scrip, std::int32_t buyQty, double buy, std::int32_t sellQty, double sell) {
        RealisedRow r;
        r.HasRequest = true;
        r.ScripID = scrip;
        r.BuyQty = buyQty;
        r.BuyAvgPrice = buy;
        r.SellQty = sellQty;
        r.SellAvgPrice = sell;
        r.RequestCount = 2;
        r.Exchange = QStringLiteral("nfo");
        r.InstName = QStringLiteral("FUTIDX");
        r.ExpiryDate = QStringLiteral("27MAR2025");
        r.LotSize = 50;
        r.LotMultiplier = 1;
        return r;
    }
};

TEST_F(BookedTest, RowsAreBookedToTheirEntries) {
    const std::int32_t s1 = scripAt(0);
    const std::int32_t s2 = scripAt(0);
    const std::int32_t e1 = w.addEntry(s1);
    const std::int32_t e2 = w.addEntry(s2);
    const std::int32_t untouched = w.addEntry(scripAt(0));
    w.state.at(untouched).BookedPL = 42;
    RealisedRow orphan = row(s1, 10, 100, 10, 200);
    orphan.HasRequest = false;
    const std::vector<RealisedRow> rows = {row(s1, 50, 100, 50, 110), row(s1, 20, 100, 20, 90),
                                           row(s2, 10, 100, 10, 110), orphan};
    GetFixedNetPLDetails(w.services, rows);
    EXPECT_EQ(w.state.at(e1).BookedPL, 300);
    EXPECT_EQ(w.state.at(e2).BookedPL, 100);
    EXPECT_EQ(w.state.at(untouched).BookedPL, 42);
    EXPECT_EQ(w.state.FixedNetPL, 400);

    GetFixedNetPLDetails(w.services, {});
    EXPECT_EQ(w.state.FixedNetPL, 0);
}

// An entry's booked figures and FixedNetPL are the exact sums of their rows, to the paisa, rounded
// once to whole rupees (halves to even), as the broker states the day: adding rows rounded one by
// one drifts a rupee for every two rows that end in a half (-977.50 twice booked -1956 where the
// broker shows -1955.00). Two rows of the entry and one of no entry, each of the case's trade.
struct BookedTotalCase {
    const char* name;
    std::int32_t qty;
    double buy;
    double sell;
    double taxPercent;  // turnover scheme, no brokerage
    std::int32_t entryPL, entryCharges, entryNet;  // two rows
    std::int32_t totalPL, totalNet;                // three rows
};

const BookedTotalCase kBookedTotalCases[] = {
    // Turnover 1000 + 1000 at 0.02 % is 0.40 a row: 0.80 and 1.20.
    {"charges under half a rupee", 10, 100, 100, 0.02, 0, 1, -1, 0, -1},
    // 3 x 0.15 = 0.45 a row: 0.90 and 1.35.
    {"profit under half a rupee", 3, 100, 100.15, 0, 1, 0, 1, 1, 1},
    {"loss under half a rupee", 3, 100.15, 100, 0, -1, 0, -1, -1, -1},
    // 0.50 a row: 1.00 and 1.50 (to the even 2); 1.50 a row: 3.00 and 4.50 (to the even 4).
    {"half a rupee a row", 1, 100, 100.50, 0, 1, 0, 1, 2, 2},
    {"a rupee and a half a row", 1, 100, 101.50, 0, 3, 0, 3, 4, 4},
    // -977.50 a row: -1955.00, the broker's figure, and -2932.50 (to the even -2932).
    {"a loss ending in a half", 50, 100, 80.45, 0, -1955, 0, -1955, -2932, -2932},
    // 7 x 14.35 = 100.45 and charges (700 + 800.45) x 0.03 % = 0.45 a row.
    {"whole rupees and a fraction", 7, 100, 114.35, 0.03, 201, 1, 200, 301, 300},
};

class BookedTotalTest : public BookedTest, public ::testing::WithParamInterface<BookedTotalCase> {};

TEST_P(BookedTotalTest, TheTotalIsTheExactSumRoundedOnce) {
    const BookedTotalCase& c = GetParam();
    w.taxTable[2].Scheme = TaxScheme::Turnover;
    w.taxTable[2].TaxPercent = c.taxPercent;
    const std::int32_t s = scripAt(0);
    const std::int32_t e = w.addEntry(s);
    RealisedRow noEntry = row(s, c.qty, c.buy, c.qty, c.sell);
    noEntry.Exchange = QStringLiteral("NSE");  // owned by no entry: in the total only
    const std::vector<RealisedRow> rows = {row(s, c.qty, c.buy, c.qty, c.sell),
                                           row(s, c.qty, c.buy, c.qty, c.sell), noEntry};
    for (bool netTax : {false, true}) {
        w.robot.NetTaxOn = netTax;
        GetFixedNetPLDetails(w.services, rows);
        const TradeManagerEntry& entry = w.state.at(e);
        EXPECT_EQ(entry.BookedPL, c.entryPL);
        EXPECT_EQ(entry.BookedCharges, c.entryCharges);
        EXPECT_EQ(entry.BookedNetPL, c.entryNet);
        EXPECT_EQ(w.state.FixedNetPL, netTax ? c.totalNet : c.totalPL) << "net tax " << netTax;
    }
    EXPECT_TRUE(w.errorLogText().isEmpty()) << w.errorLogText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, BookedTotalTest, ::testing::ValuesIn(kBookedTotalCases), CaseName{});

// Beside the broker's trades, what was done on paper (a paper row, a paper position) is booked and
// valued on its entry, and left out of the day's figures, which are the broker's alone.
TEST_F(BookedTest, PaperBesideTheBrokersIsLeftOutOfTheDaysFigures) {
    const std::int32_t broker = w.addEntry(scripAt(105));
    const std::int32_t paper = w.addEntry(scripAt(105));
    RealisedRow paperRow = row(w.state.at(paper).ScripID, 10, 100, 10, 90);  // -100
    paperRow.Paper = true;
    GetFixedNetPLDetails(w.services, std::vector<RealisedRow>{row(w.state.at(broker).ScripID, 10, 100, 10, 104), paperRow});
    EXPECT_EQ(w.state.at(broker).BookedPL, 40);
    EXPECT_EQ(w.state.at(paper).PaperBookedPL, -100);
    EXPECT_EQ(w.state.FixedNetPL, 40);

    w.openPosition(broker, QStringLiteral("BUY"), 10, 100);  // +50 at 105
    w.state.at(broker).PositionAtBroker = true;
    w.openPosition(paper, QStringLiteral("SELL"), 10, 100);  // -50 at 105, on paper
    for (const std::int32_t state : {TradingStates::Paper, TradingStates::Live}) {
        w.state.TradingState = state;
        GetLiveNetPLDetails(w.services, false, 0);
        EXPECT_EQ(w.state.at(paper).MtoM, -50);
        EXPECT_EQ(w.state.LiveNetPL, state == TradingStates::Live ? 50 : 0) << state;
    }
    // Disconnected after an order of the day was made for the broker: still apart.
    w.state.TradingState = TradingStates::Paper;
    w.state.LiveOrdersMade = true;
    GetLiveNetPLDetails(w.services, false, 0);
    EXPECT_EQ(w.state.LiveNetPL, 50);
}

// A scrip traded both at the broker and on paper beside it books the two apart: its booked figures
// are the broker's trips alone, as the broker states the scrip's day, and its paper closes go to the
// paper figures. Each row is charged 40 (two requests at 20).
TEST_F(BookedTest, AScripsPaperClosesAreBookedApartFromTheBrokers) {
    w.taxTable[2].Scheme = TaxScheme::Order;
    w.taxTable[2].Brokerage = 20;
    const std::int32_t both = w.addEntry(scripAt(105));
    const std::int32_t paperOnly = w.addEntry(scripAt(105));
    const std::int32_t s = w.state.at(both).ScripID;
    const auto paperRow = [&](std::int32_t scrip, double sell) {
        RealisedRow r = row(scrip, 10, 100, 10, sell);
        r.Paper = true;
        return r;
    };
    const std::vector<RealisedRow> rows = {row(s, 10, 100, 10, 104),          // +40 at the broker
                                           paperRow(s, 10),                    // -900 on paper
                                           row(s, 10, 100, 10, 98.5),          // -15 at the broker
                                           paperRow(s, 130),                   // +300 on paper
                                           paperRow(w.state.at(paperOnly).ScripID, 90)};  // -100
    w.state.at(paperOnly).BookedPL = 42;  // of a broker trip the day no longer holds
    for (const bool netTax : {false, true}) {
        SCOPED_TRACE(netTax ? "net of charges" : "gross");
        w.robot.NetTaxOn = netTax;
        GetFixedNetPLDetails(w.services, rows);
        const TradeManagerEntry& e = w.state.at(both);
        EXPECT_EQ(e.BookedPL, 25);
        EXPECT_EQ(e.BookedCharges, 80);
        EXPECT_EQ(e.BookedNetPL, 25 - 80);
        EXPECT_EQ(e.PaperBookedPL, -600);
        EXPECT_EQ(e.PaperBookedCharges, 80);
        EXPECT_EQ(e.PaperBookedNetPL, -600 - 80);
        const TradeManagerEntry& p = w.state.at(paperOnly);
        EXPECT_EQ(p.BookedPL, 0);
        EXPECT_EQ(p.BookedNetPL, 0);
        EXPECT_EQ(p.PaperBookedPL, -100);
        EXPECT_EQ(p.PaperBookedNetPL, -140);
        EXPECT_EQ(w.state.FixedNetPL, netTax ? 25 - 80 : 25) << "the broker's day alone";
    }
    EXPECT_TRUE(w.errorLogText().isEmpty()) << w.errorLogText().toStdString();
}

TEST_F(BookedTest, LotAndOrderFeesAndRowsWithoutEntry) {
    w.taxTable[2].Scheme = TaxScheme::Lot;
    w.taxTable[2].Brokerage = 20;
    const std::int32_t s = scripAt(0);
    const std::int32_t e = w.addEntry(s);
    w.robot.NetTaxOn = true;
    RealisedRow noEntry = row(s, 50, 100, 50, 100);
    noEntry.Exchange = QStringLiteral("NSE");  // no entry matches: counted in the total only
    GetFixedNetPLDetails(w.services, std::vector<RealisedRow>{row(s, 50, 100, 50, 104), noEntry});
    EXPECT_EQ(w.state.at(e).BookedCharges, 40);  // (50 + 50) / 50 lots x 20
    EXPECT_EQ(w.state.at(e).BookedNetPL, 200 - 40);
    EXPECT_EQ(w.state.FixedNetPL, 200 - 80);
    EXPECT_EQ(w.state.at(0).BookedPL, 0);

    w.taxTable[2].Scheme = TaxScheme::Order;
    GetFixedNetPLDetails(w.services, std::vector<RealisedRow>{row(s, 50, 100, 50, 104)});
    EXPECT_EQ(w.state.at(e).BookedCharges, 40);  // 2 requests x 20

    RealisedRow zeroLot = row(s, 50, 100, 50, 104);
    zeroLot.LotSize = 0;
    w.taxTable[2].Scheme = TaxScheme::Lot;
    GetFixedNetPLDetails(w.services, std::vector<RealisedRow>{zeroLot});
    EXPECT_EQ(w.state.FixedNetPL, 200 - 40);  // kept
    EXPECT_TRUE(w.errorLogText().contains(QStringLiteral("GetFixedNetPLDetails>> : ")));
}

}  // namespace
}  // namespace zentor::test
