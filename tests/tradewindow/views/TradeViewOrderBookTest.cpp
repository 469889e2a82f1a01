/*
 * Checks how the order book lists requests: which sub-tab shows them, in what order, and with what
 * texts and colours. A test adds requests to the fixture's request state, may edit them there, and
 * then calls load() with a sub-tab number: 1 for completed, 2 for the rest, 0 for all. The load
 * makes a row for each request and hides those outside the sub-tab, so row numbers stay the same
 * whichever one is chosen. The newest request comes first, so with two requests, request 1 is on
 * row 2.
 */
#include "tests/tradewindow/views/TradeViewFixture.h"

namespace zentor::test {
namespace {

using views::GridLayoutKind;

// The one symbol added in the constructor serves the requests of all the tests, so they differ
// only in what a test sets on them.
class OrderBookView : public TradeViewTest {
protected:
    OrderBookView() {
        layOut(GridLayoutKind::OrderBook);
        symbol = addSymbol(100);
    }
    void load(std::int32_t status) { views::LoadOrderBooks(grid, sources(), status); }
    std::int32_t symbol = 0;
};

TEST_F(OrderBookView, SubTabsSplitByStatusNewestFirst) {
    addRequest(symbol, QStringLiteral("BUY"), 10, 100, QStringLiteral("COMPLETE"));
    addRequest(symbol, QStringLiteral("SELL"), 10, 101, QStringLiteral("REJECTED"));
    addRequest(symbol, QStringLiteral("BUY"), 10, 102, QStringLiteral("PENDING"));
    load(1);
    // The header and all three requests, though only one is shown: filtering hides rows and does
    // not remove them.
    ASSERT_EQ(grid.rows(), 4);
    EXPECT_EQ(grid.shownRows(), (std::vector<int>{3}));
    // Column 0 holds the request's number, not the row's: with three requests, request n is on row
    // 4 - n.
    EXPECT_EQ(grid.text(3, 0), QStringLiteral("1"));
    EXPECT_EQ(grid.rowHeight(3), 300);
    EXPECT_FALSE(grid.editable());
    EXPECT_TRUE(grid.stretchLastColumn());
    load(2);
    EXPECT_EQ(grid.shownRows(), (std::vector<int>{1, 2}));
    EXPECT_EQ(grid.text(1, 0), QStringLiteral("3"));
    EXPECT_EQ(grid.text(2, 0), QStringLiteral("2"));
    load(0);  // a refresh that names no sub-tab lists every request
    EXPECT_EQ(grid.shownRows(), (std::vector<int>{1, 2, 3}));
}

TEST_F(OrderBookView, StatusesFallUnderTheirSubTab) {
    struct Case {
        const char* status;
        bool completed;
    };
    // Matching ignores case, as the lower-case entry shows. No fill is set on these requests; a
    // part fill would move PROCESS or CANCELED to the completed sub-tab.
    const Case cases[] = {{"COMPLETE", true}, {"complete", true}, {"CANCELED", false},
                          {"FAILURE", false}, {"OPEN", false},    {"PROCESS", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // Starting from an empty state puts the case's single request on row 1 each time round.
        requests = OrderRequestState{};
        addRequest(symbol, QStringLiteral("BUY"), 1, 1, QString::fromLatin1(c.status));
        load(1);
        EXPECT_EQ(grid.rowHidden(1), !c.completed);
        // Loading the other sub-tab as well proves that a status appears under exactly one of the
        // two.
        load(2);
        EXPECT_EQ(grid.rowHidden(1), c.completed);
    }
}

TEST_F(OrderBookView, RowTextsAndColours) {
    const std::int32_t n = addRequest(symbol, QStringLiteral("BUY"), 25, 101.125);
    OrderRequest& o = requests.request(n);
    o.Points = -2.5;
    // Codes outside the known ranges, 6 here and 7 below, must read as a dash in columns 15 and
    // 16.
    o.InitiationType = 6;
    o.InitiatedBy = 7;
    const std::int32_t m = addRequest(symbol, QStringLiteral("SELL"), 25, 99);
    // Zero points take the negative colour like a loss but are not set in bold, unlike the -2.5 of
    // the first request.
    requests.request(m).Points = 0;
    // A date that cannot be parsed shows as a dash in the time column and does not stop the load.
    requests.request(m).OrderDate = QStringLiteral("not a date");
    requests.request(m).InitiationType = 2;
    requests.request(m).InitiatedBy = 2;
    load(1);
    // Row 2 is request 1 (BUY).
    EXPECT_EQ(grid.text(2, 9), QStringLiteral("25"));
    EXPECT_EQ(grid.text(2, 10), QStringLiteral("101.125"));
    EXPECT_EQ(grid.text(2, 11), QStringLiteral("-2.5"));
    EXPECT_EQ(grid.text(2, 12), QStringLiteral("10:15:30 AM"));
    EXPECT_EQ(grid.text(2, 13), QStringLiteral("0"));
    EXPECT_EQ(grid.text(2, 15), QStringLiteral("-"));
    EXPECT_EQ(grid.text(2, 16), QStringLiteral("-"));
    // Columns 0 to 10 follow the side of the order, while the points in column 11 follow their own
    // sign, so a BUY can show both colours.
    for (int c = 0; c <= 10; ++c) EXPECT_EQ(grid.foreColor(2, c), Colours::Positive) << c;
    EXPECT_EQ(grid.foreColor(2, 11), Colours::Negative);
    EXPECT_TRUE(grid.bold(2, 11));
    // Row 1 is request 2 (SELL).
    EXPECT_EQ(grid.text(1, 12), QStringLiteral("-"));
    EXPECT_EQ(grid.text(1, 15), QStringLiteral("Exit"));
    EXPECT_EQ(grid.text(1, 16), QStringLiteral("Customer"));
    EXPECT_EQ(grid.foreColor(1, 11), Colours::Negative);
    EXPECT_FALSE(grid.bold(1, 11));
}

TEST_F(OrderBookView, InitiationTexts) {
    // The index is the code. 0 and 6 lie just outside the named range of 1 to 5 and give a dash.
    const char* types[] = {"-", "Entry", "Exit", "PartialExit", "Average", "Reverse", "-"};
    for (int t = 0; t <= 6; ++t) EXPECT_EQ(views::InitiationTypeText(t), QLatin1String(types[t]));
    EXPECT_EQ(views::InitiatedByText(1), QStringLiteral("System"));
    EXPECT_EQ(views::InitiatedByText(0), QStringLiteral("-"));
}

TEST_F(OrderBookView, NoRequestsShowsTheHeaderAlone) {
    load(1);
    EXPECT_EQ(grid.rows(), 1);
}

// The quantity column says what filled of an order still working or ended with a part filled, and
// the status stays the status: the trader reads the working order and its fills in the book.
TEST_F(OrderBookView, QuantityShowsWhatFilledOfAWorkingOrPartFilledOrder) {
    // A working order shows its fill even at 0, as 0/50. An ended one shows a fraction only if
    // part of it filled, and a COMPLETE order shows the plain 50 whatever its filled count says. A
    // fill of 25 also brings PROCESS and CANCELED under the completed sub-tab.
    const struct {
        const char* status;
        std::int32_t filled;
        const char* qty;
        bool completed;  // listed under "Completed"
    } cases[] = {{"COMPLETE", 0, "50", true},   {"PROCESS", 25, "25/50", true}, {"CANCELED", 25, "25/50", true},
                 {"PROCESS", 0, "0/50", false}, {"UNKNOWN", 0, "0/50", false},  {"CANCELED", 0, "50", false},
                 {"REJECTED", 0, "50", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.status) + " filled " + std::to_string(c.filled));
        requests = OrderRequestState{};
        const std::int32_t n = addRequest(symbol, QStringLiteral("BUY"), 50, 100, QString::fromLatin1(c.status));
        requests.request(n).FilledQty = c.filled;
        load(c.completed ? 1 : 2);
        // Asserted first, since the texts of a row hidden in its expected sub-tab would prove
        // little.
        ASSERT_FALSE(grid.rowHidden(1));
        EXPECT_EQ(grid.text(1, 9), QLatin1String(c.qty));
        EXPECT_EQ(grid.text(1, 14), QLatin1String(c.status));
    }
}

}  // namespace
}  // namespace zentor::test
