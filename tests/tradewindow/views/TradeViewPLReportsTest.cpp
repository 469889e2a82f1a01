#include "tests/tradewindow/views/TradeViewFixture.h"

namespace zentor::test {
namespace {

using views::GridLayoutKind;

class PLReportsView : public TradeViewTest {
protected:
    PLReportsView() { layOut(GridLayoutKind::PLReports); }
    void load() { views::LoadPLReports(grid, sources()); }
    QString cell(int r, int c) const { return grid.text(r, c); }
};

TEST_F(PLReportsView, AClosedTradeUnderEachScheme) {
    struct Case {
        const char* name;
        std::int16_t scheme;
        double taxPercent, brokerage;
        const char *tax, *pl, *net;
    };
    const Case cases[] = {
        {"turnover", TaxScheme::Turnover, 0.1, 0.03, "3", "50", "47"},
        {"lot", TaxScheme::Lot, 0.1, 20, "402", "50", "-352"},
        {"order", TaxScheme::Order, 0, 20, "40", "50", "10"},
        {"nil", TaxScheme::Nil, 0, 0, "0", "50", "50"},
    };
    const std::int32_t s = addSymbol(105);
    addRealised(s, 10, 100, 10, 105);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setTax(2, c.scheme, c.taxPercent, c.brokerage);
        load();
        EXPECT_EQ(cell(1, 8), QStringLiteral("100.00"));
        EXPECT_EQ(cell(1, 10), QStringLiteral("1000.00"));
        EXPECT_EQ(cell(1, 14), QStringLiteral("1050.00"));
        EXPECT_EQ(cell(1, 16), QLatin1String(c.tax));
        EXPECT_EQ(cell(1, 17), QLatin1String(c.pl));
        EXPECT_EQ(cell(1, 18), QLatin1String(c.net));
        // The total row.
        EXPECT_EQ(cell(2, 14), QStringLiteral("TOTAL (Rs.)"));
        EXPECT_EQ(cell(2, 16), QString::number(-std::abs(QString::fromLatin1(c.tax).toInt())));
        EXPECT_EQ(cell(2, 17), QLatin1String(c.pl));
        EXPECT_EQ(cell(2, 18), QLatin1String(c.net));
    }
}

TEST_F(PLReportsView, ColoursFontsAndTheTotalRow) {
    const std::int32_t s = addSymbol(105);
    addRealised(s, 10, 100, 5, 105);
    load();
    EXPECT_EQ(cell(1, 17), QStringLiteral("-475"));
    for (int c : {8, 9, 10}) EXPECT_EQ(grid.foreColor(1, c), Colours::Positive);
    for (int c : {12, 13, 14}) EXPECT_EQ(grid.foreColor(1, c), Colours::Negative);
    EXPECT_EQ(grid.foreColor(1, 17), Colours::Negative);
    EXPECT_TRUE(grid.bold(1, 18));
    EXPECT_EQ(grid.rowHeight(1), 360);
    EXPECT_EQ(grid.rowHeight(2), 500);
    EXPECT_EQ(grid.fontSize(2, 14), 12);
    EXPECT_TRUE(grid.bold(2, 14));
    EXPECT_TRUE(grid.centred(2, 14));
    EXPECT_EQ(grid.fontSize(2, 18), 14);
    EXPECT_TRUE(grid.bold(2, 18));
    EXPECT_FALSE(grid.bold(2, 17));
    EXPECT_TRUE(grid.stretchLastColumn());
}

// The total row and FixedNetPL are the rows' exact sums rounded once, as GetFixedNetPLDetails books
// the day and the broker states it: three rows of 0.40 profit and 0.40 charges each show 0, the
// total 1 (1.20); two losses of 977.50 show -978 each (to the even rupee) and -1955 in all.
TEST_F(PLReportsView, TheTotalIsTheExactSumRoundedOnce) {
    const struct {
        const char* name;
        int rows;
        std::int32_t qty;
        double buy, sell, taxPercent;
        const char *rowTax, *rowPL, *rowNet, *tax, *pl, *net;
    } cases[] = {
        {"fractions", 3, 10, 100, 100.04, 0.02, "0", "0", "0", "-1", "1", "0"},
        {"halves", 2, 50, 100, 80.45, 0, "0", "-978", "-978", "0", "-1955", "-1955"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        book.PLReports.resize(1);
        setTax(2, TaxScheme::Turnover, c.taxPercent, 0);
        const std::int32_t s = addSymbol(105);
        for (int i = 0; i < c.rows; ++i) addRealised(s, c.qty, c.buy, c.qty, c.sell);
        for (bool netTax : {false, true}) {
            world.robot.NetTaxOn = netTax;
            world.state.FixedNetPL = 99;
            load();
            for (int r = 1; r <= c.rows; ++r) {
                EXPECT_EQ(cell(r, 16), QLatin1String(c.rowTax));
                EXPECT_EQ(cell(r, 17), QLatin1String(c.rowPL));
                EXPECT_EQ(cell(r, 18), QLatin1String(c.rowNet));
            }
            const int t = c.rows + 1;
            EXPECT_EQ(cell(t, 14), QStringLiteral("TOTAL (Rs.)"));
            EXPECT_EQ(cell(t, 16), QLatin1String(c.tax));
            EXPECT_EQ(cell(t, 17), QLatin1String(c.pl));
            EXPECT_EQ(cell(t, 18), QLatin1String(c.net));
            EXPECT_EQ(world.state.FixedNetPL, QString::fromLatin1(netTax ? c.net : c.pl).toInt());
        }
    }
}

// Beside the broker's trades a scrip's closes on paper are a row of their own, marked, and summed
// apart from the total, which is the broker's alone and is the day's booked figure; on paper alone
// every row is the day's.
TEST_F(PLReportsView, PaperRowsBesideTheBrokersAreMarkedAndSummedApart) {
    const std::int32_t s = addSymbol(105);
    addRealised(s, 10, 100, 10, 105);                                 // +50.00
    const std::int32_t paper = addRealised(s, 10, 100, 10, 90.05);  // -99.50
    book.PLReports[static_cast<std::size_t>(paper)].Paper = true;
    const struct {
        const char* name;
        std::int32_t tradingState;
        const char *total, *paperTotal;
        std::int32_t fixed;
    } cases[] = {
        {"on paper alone", TradingStates::Paper, "-50", nullptr, -50},  // -49.50 to the even -50
        {"beside the broker's", TradingStates::Live, "50", "-100", 50},  // -99.50 to the even -100
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world.state.TradingState = c.tradingState;
        load();
        EXPECT_EQ(cell(3, 14), QStringLiteral("TOTAL (Rs.)"));
        EXPECT_EQ(cell(3, 17), QLatin1String(c.total));
        EXPECT_EQ(world.state.FixedNetPL, c.fixed);
        EXPECT_EQ(cell(2, 2).endsWith(QStringLiteral("(PAPER)")), c.paperTotal != nullptr) << cell(2, 2).toStdString();
        EXPECT_FALSE(cell(1, 2).endsWith(QStringLiteral("(PAPER)")));
        if (c.paperTotal) {
            ASSERT_EQ(grid.rows(), 5);
            EXPECT_EQ(cell(4, 14), QStringLiteral("PAPER (Rs.)"));
            EXPECT_EQ(cell(4, 17), QLatin1String(c.paperTotal));
        } else {
            EXPECT_EQ(grid.rows(), 4);
        }
    }
}

TEST_F(PLReportsView, NoRowsGivesATotalOfZeros) {
    world.state.FixedNetPL = 99;
    load();
    ASSERT_EQ(grid.rows(), 2);
    EXPECT_EQ(cell(1, 14), QStringLiteral("TOTAL (Rs.)"));
    EXPECT_EQ(cell(1, 17), QStringLiteral("0"));
    EXPECT_EQ(grid.foreColor(1, 17), Colours::Negative);
    EXPECT_EQ(world.state.FixedNetPL, 0);
}

// The prices show to the paisa; the values and the P/L are of the exact average prices.
TEST_F(PLReportsView, ValuesAndProfitAreOfTheExactPrices) {
    const std::int32_t s = addSymbol(105);
    addRealised(s, 100, 100.004, 100, 100.016);
    load();
    EXPECT_EQ(cell(1, 8), QStringLiteral("100.00"));
    EXPECT_EQ(cell(1, 12), QStringLiteral("100.02"));
    EXPECT_EQ(cell(1, 10), QStringLiteral("10000.40"));
    EXPECT_EQ(cell(1, 14), QStringLiteral("10001.60"));
    EXPECT_EQ(cell(1, 17), QStringLiteral("1"));  // 1.20, where the shown prices give 2
}

// The prices read with both their decimals, as the chart, the ticker and the market watch show
// them: a column of them reads alike row by row ("22298" and "22291.7" read beside "22321.65").
TEST_F(PLReportsView, PricesShowTwoDecimals) {
    const struct {
        double bought, sold;
        const char *buyText, *sellText;
    } cases[] = {{22298, 22321.65, "22298.00", "22321.65"},
                 {22291.7, 22298.004, "22291.70", "22298.00"},
                 {99.996, 0.5, "100.00", "0.50"}};
    const std::int32_t s = addSymbol(105);
    for (const auto& c : cases) addRealised(s, 25, c.bought, 25, c.sold);
    load();
    for (int row = 1; row <= 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(cell(row, 8), QLatin1String(cases[row - 1].buyText));
        EXPECT_EQ(cell(row, 12), QLatin1String(cases[row - 1].sellText));
    }
}

TEST_F(PLReportsView, EntriesFixedResultAndHiddenRows) {
    setTax(2, TaxScheme::Lot, 0.1, 20);
    const std::int32_t s = addSymbol(105);
    const std::int32_t id = world.addEntry(s);
    addRealised(s, 10, 100, 10, 104);
    // A row without a closing request under the "Lot" scheme: hidden, and the load goes on.
    PLReport blank;
    blank.RecordNo = 2;
    book.PLReports.push_back(blank);
    addRealised(s, 10, 100, 10, 105);
    world.robot.NetTaxOn = true;
    // The entry's booked figures as the P/L sums left them: both rows. The view shows the rows and
    // leaves the entry's figures alone (it wrote each row's over them, so they read the last row's
    // or both rows' by whichever ran last).
    TradeManagerEntry& e = world.state.at(id);
    e.BookedCharges = 804;
    e.BookedPL = 90;
    e.BookedNetPL = 90 - 804;
    load();
    EXPECT_EQ(grid.shownRows(), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(e.BookedCharges, 804);
    EXPECT_EQ(e.BookedPL, 90);
    EXPECT_EQ(e.BookedNetPL, 90 - 804);
    EXPECT_EQ(cell(4, 17), QStringLiteral("90"));
    EXPECT_EQ(world.state.FixedNetPL, (40 - 402) + (50 - 402));
    world.robot.NetTaxOn = false;
    load();
    EXPECT_EQ(world.state.FixedNetPL, 90);
}

TEST_F(PLReportsView, RowsWithoutAScripAreMarkedWhileTradingLive) {
    const std::int32_t s = addSymbol(105);
    addRealised(s, 1, 100, 1, 100);
    book.PLReports[1].ScripID = 0;
    world.state.TradingState = TradingStates::Paper;
    load();
    EXPECT_NE(grid.backColor(1, 5), Colours::Rejected);
    world.state.TradingState = TradingStates::Live;
    load();
    for (int c = 0; c < 19; ++c) EXPECT_EQ(grid.backColor(1, c), Colours::Rejected) << c;
}

}  // namespace
}  // namespace zentor::test
