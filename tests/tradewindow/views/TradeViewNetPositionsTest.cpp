/*
 * Checks what the net-position view writes into its grid and into the shared trading state. The
 * tests seed tax settings, symbols, entries and positions through the base fixture, run a pass,
 * and read the cells back. load() builds the rows from the positions, while refresh() updates rows
 * that are already there, so a refresh needs a load before it. Both passes work on the same grid
 * and the same sources(), so a test can change a quote, an entry or even a cell between them and
 * see what the next pass makes of it. Row 0 is the header, which puts the first position on row 1.
 */
#include "tests/tradewindow/views/TradeViewFixture.h"

namespace zentor::test {
namespace {

using views::CellPicture;
using views::GridLayoutKind;

// gtest builds a new fixture object for each test, so laying out in the constructor gives each one
// its own grid. The column numbers used in the tests depend on this layout.
class NetPositionsView : public TradeViewTest {
protected:
    NetPositionsView() { layOut(GridLayoutKind::NetPositions); }
    void load() { views::LoadNetPositions(grid, sources()); }
    void refresh() { views::RefreshNetPositionRows(grid, sources()); }
    QString cell(int r, int c) const { return grid.text(r, c); }
};

// Tax, MtoM and Net MtoM of one position, by the load and by the live refresh alike.
struct ChargeCase {
    const char* name;
    const char* side;
    std::int16_t scheme;
    // Under Turnover the brokerage is a percentage added to taxPercent; under Lot and Order it is
    // an amount, charged per lot or per order.
    double taxPercent, brokerage;
    std::int32_t lotSize, multiplier, qty;
    double avg, last;
    const char *tax, *mtom, *net;
};

// gtest finds this overload by argument-dependent lookup and prints the case name in a failure,
// instead of dumping the bytes of the struct.
void PrintTo(const ChargeCase& c, std::ostream* os) { *os << c.name; }

// Charges cover both sides, the open one at avg and the other at last. Turnover: (1000 + 1050) x
// 0.13% = 2.665, shown as 3. Lot: 2050 x 0.1% = 2.05, plus 10 lots x 2 sides x 20, gives 402.05.
// Nil: 10050 x 0.025% = 2.51, shown as 3. With last at 0 only the open side counts, 1000 x 0.13% =
// 1.30, and MtoM stays 0 instead of showing the whole value as a loss.
const ChargeCase kChargeCases[] = {
    {"turnover buy", "BUY", TaxScheme::Turnover, 0.1, 0.03, 1, 1, 10, 100, 105, "3", "50", "47"},
    {"turnover sell", "SELL", TaxScheme::Turnover, 0.1, 0.03, 1, 1, 10, 100, 105, "3", "-50", "-53"},
    {"lot", "BUY", TaxScheme::Lot, 0.1, 20, 1, 1, 10, 100, 105, "402", "50", "-352"},
    {"nil", "BUY", TaxScheme::Nil, 0.025, 0, 1, 1, 50, 100, 101, "3", "50", "47"},
    {"no trade yet", "BUY", TaxScheme::Turnover, 0.1, 0.03, 1, 1, 10, 100, 0, "1", "0", "-1"},
    {"order", "BUY", TaxScheme::Order, 0, 20, 1, 1, 10, 100, 100, "120", "0", "-120"},
    // The multiplier counts once in the lots: 50 x 2 / 25 = 4 lots, x 2 sides x 20.
    {"lot with multiplier", "BUY", TaxScheme::Lot, 0, 20, 25, 2, 50, 100, 100, "160", "0", "-160"},
};

class NetPositionCharges : public NetPositionsView, public ::testing::WithParamInterface<ChargeCase> {};

TEST_P(NetPositionCharges, LoadAndRefreshAgree) {
    const ChargeCase& c = GetParam();
    setTax(2, c.scheme, c.taxPercent, c.brokerage);
    const std::int32_t s = addSymbol(c.last, 2, c.lotSize, c.multiplier);
    const std::int32_t id = world.addEntry(s);
    world.openPosition(id, QString::fromLatin1(c.side), c.qty, c.avg);
    // The entry and the position carry the same order count, so the load and the refresh must both
    // reach 20 x 3 x 2 = 120 under the Order scheme.
    world.state.at(id).OpenOrderCount = 3;
    addPosition(s, QString::fromLatin1(c.side), c.qty, c.avg, 3);
    load();
    EXPECT_EQ(cell(1, 14), QLatin1String(c.tax));
    EXPECT_EQ(cell(1, 15), QLatin1String(c.mtom));
    EXPECT_EQ(cell(1, 16), QLatin1String(c.net));
    // Blanked so that the second round of checks can pass only if the refresh writes these cells
    // itself, not on text left by the load.
    for (int col : {14, 15, 16}) grid.setText(1, col, QString());
    refresh();
    EXPECT_EQ(cell(1, 14), QLatin1String(c.tax));
    EXPECT_EQ(cell(1, 15), QLatin1String(c.mtom));
    EXPECT_EQ(cell(1, 16), QLatin1String(c.net));
}

// The case names contain spaces, which gtest does not accept in a test name, so CaseName has to
// supply a valid and unique name for each case.
INSTANTIATE_TEST_SUITE_P(Schemes, NetPositionCharges, ::testing::ValuesIn(kChargeCases), CaseName{});

TEST_F(NetPositionsView, RowTextsColoursAndButtons) {
    const std::int32_t s = addSymbol(105.256);
    const std::int32_t id = world.addEntry(s);
    world.state.at(id).RobotTradeOn = true;
    addPosition(s, QStringLiteral("BUY"), 10, 100.125);
    const std::int32_t other = addSymbol(50);
    addPosition(other, QStringLiteral("SELL"), 5, 52);
    load();
    EXPECT_EQ(cell(1, 0), QStringLiteral("1"));
    EXPECT_EQ(cell(1, 1), QString::number(s));
    EXPECT_EQ(cell(1, 8), QStringLiteral("BUY"));
    EXPECT_EQ(cell(1, 9), QStringLiteral("10"));
    // The average price keeps its third decimal, while the last price in the next check is cut to
    // two: 105.256 reads 105.26.
    EXPECT_EQ(cell(1, 10), QStringLiteral("100.125"));
    EXPECT_EQ(cell(1, 11), QStringLiteral("105.26"));
    EXPECT_EQ(cell(1, 13), QStringLiteral("10:15:30 AM"));
    EXPECT_EQ(grid.rowHeight(1), 360);
    for (int c = 1; c <= 13; ++c) EXPECT_EQ(grid.foreColor(1, c), Colours::Positive) << c;
    EXPECT_EQ(grid.backColor(1, 0), Colours::StartRobot);
    EXPECT_EQ(grid.foreColor(1, 0), views::kBlack);
    EXPECT_TRUE(grid.bold(1, 15));
    EXPECT_FALSE(grid.bold(1, 16));
    EXPECT_EQ(grid.foreColor(1, 15), Colours::Positive);
    // On a long, column 17 offers the opposite side, and AVG carries the buy picture because
    // averaging a long means buying more.
    EXPECT_EQ(cell(1, 17), QStringLiteral("SELL"));
    EXPECT_EQ(grid.picture(1, 17), CellPicture::ButtonSell);
    EXPECT_EQ(cell(1, 18), QStringLiteral("AVG"));
    EXPECT_EQ(grid.picture(1, 18), CellPicture::ButtonBuy);
    EXPECT_EQ(cell(1, 19), QStringLiteral("EXIT"));
    EXPECT_EQ(grid.picture(1, 19), CellPicture::ButtonActive);
    EXPECT_EQ(grid.colWidth(17), 1200);
    // The load writes the position into its entry.
    EXPECT_EQ(world.state.at(id).NetQty, 10);
    EXPECT_EQ(world.state.at(id).NetPrice, 100.125);

    // A SELL position of a scrip without an entry: negative side colour, inactive buttons.
    for (int c = 1; c <= 13; ++c) EXPECT_EQ(grid.foreColor(2, c), Colours::Negative) << c;
    for (int c : {17, 18, 19}) {
        EXPECT_EQ(cell(2, c), QStringLiteral("-"));
        EXPECT_EQ(grid.picture(2, c), CellPicture::ButtonInActive);
    }
    // Without an entry there is no robot state to colour the number cell with.
    EXPECT_EQ(grid.backColor(2, 0), 0u);
}

TEST_F(NetPositionsView, LiveResultAndStatusPanels) {
    world.robot.NetTaxOn = true;
    setTax(2, TaxScheme::Turnover, 0.1, 0.03);
    const std::int32_t s = addSymbol(105);
    addPosition(s, QStringLiteral("BUY"), 10, 100);
    addPosition(s, QStringLiteral("SELL"), 10, 100);
    world.state.FixedNetPaise = 8200;  // booked 82.00
    load();
    // 50 - 2.665 and -50 - 2.665 (charges 2.67 each, shown 3): -5.34 in all, where the rows show
    // 47 and -53; with the booked 82.00 the day is 76.66.
    EXPECT_EQ(cell(1, 16), QStringLiteral("47"));
    EXPECT_EQ(cell(2, 16), QStringLiteral("-53"));
    // Adding the rounded rows would give 47 - 53 = -6, so -5 shows that the sum is taken before
    // rounding.
    EXPECT_EQ(world.state.LiveNetPL, -5);
    EXPECT_EQ(world.statusBar.states[4].state, 11);
    EXPECT_EQ(world.statusBar.states[4].text, QStringLiteral("-5"));
    EXPECT_EQ(world.state.DayNetPL, 77);
    EXPECT_EQ(world.statusBar.states[6].state, 12);
    EXPECT_EQ(world.statusBar.states[6].text, QStringLiteral("77"));
    // The switch is read again by each load: the same two positions now count without their
    // charges.
    world.robot.NetTaxOn = false;
    load();
    EXPECT_EQ(world.state.LiveNetPL, 0);  // MtoM 50 and -50
}

// LiveNetPL is the exact sum of the rows' marks rounded once, as the day's figure is: three
// positions of 3 at 100.00 marked at 100.15 show 0 each (0.45), and 1.35 in all shows 1.
TEST_F(NetPositionsView, TheLiveResultIsTheExactSumRoundedOnce) {
    const std::int32_t s = addSymbol(100.15);
    for (int i = 0; i < 3; ++i) addPosition(s, QStringLiteral("BUY"), 3, 100);
    // A stale value that no correct result equals, so the load has to overwrite it.
    world.state.LiveNetPL = 99;
    load();
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(cell(r, 15), QStringLiteral("0"));
    EXPECT_EQ(world.state.LiveNetPL, 1);
    // The paise total keeps the 3 x 0.45 whole; only the rupee figure is rounded.
    EXPECT_EQ(world.state.LiveNetPaise, 135);
    EXPECT_EQ(world.statusBar.states[4].text, QStringLiteral("1"));
}

TEST_F(NetPositionsView, AClosedPositionDoesNotEndTheView) {
    setTax(2, TaxScheme::Lot, 0.1, 20);
    const std::int32_t s = addSymbol(105);
    addPosition(s, QStringLiteral("BUY"), 10, 100);
    // Placed between two open positions, so that a pass stopping at it would lose the SELL on row
    // 3. Its own row is hidden, not dropped, which keeps the later rows at their numbers.
    addClosedPosition();
    addPosition(s, QStringLiteral("SELL"), 4, 100);
    load();
    ASSERT_EQ(grid.rows(), 4);
    EXPECT_EQ(grid.shownRows(), (std::vector<int>{1, 3}));
    EXPECT_EQ(cell(3, 9), QStringLiteral("4"));
    EXPECT_EQ(cell(3, 15), QStringLiteral("-20"));
    EXPECT_EQ(world.state.LiveNetPL, 50 - 20);
}

TEST_F(NetPositionsView, NoPositionsGivesTheHeaderAndZero) {
    // Seeded so that an empty list must reset the result, not merely leave it alone.
    world.state.LiveNetPL = 99;
    load();
    EXPECT_EQ(grid.rows(), 1);
    EXPECT_EQ(world.state.LiveNetPL, 0);
    EXPECT_EQ(world.statusBar.states[4].text, QStringLiteral("0"));
}

TEST_F(NetPositionsView, RefreshFollowsThePriceAndColoursTheMove) {
    const std::int32_t s = addSymbol(100);
    const std::int32_t id = world.addEntry(s);
    addPosition(s, QStringLiteral("BUY"), 10, 100);
    load();
    TradeManagerEntry& e = world.state.at(id);
    // The price is moved both in the quote and in the entry. The cell rounds 101.004 to two
    // decimals and drops the trailing zeros, hence 101.
    world.quotes.SymbolAt(s)->LastPrice = 101.004;
    e.LTP = 101;
    refresh();
    EXPECT_EQ(cell(1, 11), QStringLiteral("101"));
    // The refresh leaves the price from before the move here, and the up or down colour follows
    // from the two.
    EXPECT_EQ(e.PrevLTP, 100);
    EXPECT_EQ(grid.backColor(1, 11), views::kPriceUp);
    EXPECT_EQ(grid.foreColor(1, 11), views::kBlack);
    EXPECT_EQ(cell(1, 15), QStringLiteral("10"));
    world.quotes.SymbolAt(s)->LastPrice = 99;
    e.LTP = 99;
    refresh();
    EXPECT_EQ(grid.backColor(1, 11), views::kPriceDown);
    EXPECT_EQ(grid.foreColor(1, 15), Colours::Negative);
    EXPECT_EQ(grid.foreColor(1, 14), views::kBlack);  // no charges
}

TEST_F(NetPositionsView, RefreshHidesClosedRowsUnlessTheEntryStillHoldsThem) {
    const std::int32_t s = addSymbol(100);
    const std::int32_t other = addSymbol(100);
    const std::int32_t id = world.addEntry(s);
    addPosition(s, QStringLiteral("BUY"), 10, 100);
    addPosition(other, QStringLiteral("BUY"), 10, 100);
    load();
    // The refresh takes the quantity from the grid's own text, so writing 0 into the cell is
    // enough to make a row look closed, though the position behind it still has 10.
    grid.setText(1, 9, QStringLiteral("0"));
    grid.setText(2, 9, QStringLiteral("0"));
    // Only row 1 has an entry, and that entry holding 10 is what keeps the row visible; row 2 has
    // nothing to vouch for it.
    world.openPosition(id, QStringLiteral("BUY"), 10, 100);
    refresh();
    EXPECT_FALSE(grid.rowHidden(1));
    EXPECT_TRUE(grid.rowHidden(2));
    // An empty side with quantity 0 makes the entry flat, which removes the last reason to show
    // row 1.
    world.openPosition(id, QString(), 0, 0);
    refresh();
    EXPECT_TRUE(grid.rowHidden(1));
}

TEST_F(NetPositionsView, ANonNumericQuantityEndsThePassThere) {
    const std::int32_t s = addSymbol(100);
    addPosition(s, QStringLiteral("BUY"), 10, 100);
    addPosition(s, QStringLiteral("BUY"), 10, 100);
    load();
    // Rows are refreshed from the top, so text that is no number on row 1 ends the pass before row
    // 2, which keeps its old price of 100.
    grid.setText(1, 9, QStringLiteral("ten"));
    world.quotes.SymbolAt(s)->LastPrice = 110;
    refresh();
    EXPECT_EQ(cell(2, 11), QStringLiteral("100"));
    // With a number back in the cell the next refresh gets through to row 2: the broken pass
    // leaves nothing behind that blocks later ones.
    grid.setText(1, 9, QStringLiteral("10"));
    refresh();
    EXPECT_EQ(cell(2, 11), QStringLiteral("110"));
}

TEST_F(NetPositionsView, RefreshAssignsPicturesOnlyWhenTheyChange) {
    const std::int32_t s = addSymbol(100);
    world.addEntry(s);
    addPosition(s, QStringLiteral("BUY"), 10, 100);
    load();
    // The count of assignments is compared, because reading a picture back cannot tell an
    // untouched cell from one given the same picture again.
    const int writes = grid.pictureWrites();
    refresh();
    refresh();
    EXPECT_EQ(grid.pictureWrites(), writes);
}

}  // namespace
}  // namespace zentor::test
