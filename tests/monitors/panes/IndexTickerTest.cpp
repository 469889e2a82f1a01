/*
 * Checks the index ticker's cells from lookup to display. InitItems finds each index's number in
 * the quote store once, RefreshItems then copies the figures on each tick, and the colour, arrow
 * and text functions work from the item alone. Because a refresh moves the old value into
 * PrevValue first, the value's colour depends on how many refreshes have run. The last cell holds
 * the net profit or loss, which is passed to the refresh and not read from the store. Layout,
 * pointer position, the visible setting and rounding are checked as plain functions without a
 * store.
 */
#include "monitors/panes/IndexTicker.h"

#include "tests/monitors/panes/PanesFixture.h"

namespace zentor::test {
namespace {

using namespace IndexTicker;

// Fills the store with the indices in an order unlike that of the cells and with a share at number
// 1, so a cell that took its number from its position would show up.
class IndexTickerTest : public PanesFixture {
protected:
    void SetUp() override {
        PanesFixture::SetUp();
        symbol(1, QStringLiteral("RELIANCE"));
        symbol(2, QStringLiteral("NIFTY 50"), QStringLiteral("NSE"), QStringLiteral("INDEX"));
        // The type is in lower case with blanks around it, and the cell must still find this
        // symbol.
        symbol(3, QStringLiteral("SENSEX"), QStringLiteral("BSE"), QStringLiteral(" index "));
        symbol(4, QStringLiteral("NIFTY BANK"), QStringLiteral("NSE"), QStringLiteral("INDEX"));
        // India VIX is missing from this master.
    }
    // The figures live in two places: the last price in the symbol, the changes in the quote. Both
    // must be set before a refresh.
    void price(std::int32_t n, double last, double change, double pct) {
        quotes.SymbolAt(n)->LastPrice = last;
        quote(n).ChangeRs = change;
        quote(n).ChangePct = pct;
    }
};

TEST_F(IndexTickerTest, CellsLookTheirIndicesUpOnce) {
    const Items items = InitItems(quotes);
    EXPECT_EQ(items[0].SymbolIndex, 2);
    EXPECT_EQ(items[1].SymbolIndex, 4);
    EXPECT_EQ(items[2].SymbolIndex, 3);
    // Number 0 stands for "not found"; real symbols start at 1.
    EXPECT_EQ(items[3].SymbolIndex, 0);
    EXPECT_FALSE(items[4].IsIndex);
    EXPECT_EQ(items[4].Caption, QStringLiteral("Net P/L "));
}

TEST_F(IndexTickerTest, RefreshCopiesFiguresAndKeepsThePreviousValue) {
    Items items = InitItems(quotes);
    price(2, 980.25, 4.4, 0.45);
    RefreshItems(items, quotes, -125);
    EXPECT_EQ(items[0].PrevValue, 0);  // the first refresh compares with 0
    EXPECT_EQ(items[0].Value, 980.25);
    EXPECT_EQ(ValueColour(items[0], ThemeOf(true)), ThemeOf(true).rising);
    // The second refresh at the same price moves 980.25 into PrevValue too, so value and previous
    // value are equal and the colour turns from rising to unchanged.
    RefreshItems(items, quotes, -125);
    EXPECT_EQ(ValueColour(items[0], ThemeOf(true)), 0xFFFFFFu);  // unchanged: white on dark
    EXPECT_EQ(ValueColour(items[0], ThemeOf(false)), 0x000000u);
    EXPECT_EQ(items[4].Value, -125);
    EXPECT_EQ(items[3].Value, 0);  // not found: never refreshed

    const CellTexts index = TextsOf(items[0]);
    // The percentage comes first in brackets, then the change in rupees with two decimals. The
    // profit cell below has no change part and shows its value without decimals.
    EXPECT_EQ(index.name + index.separator + index.value + index.change, QStringLiteral("NIFTY  |  980.25  |  (0.45%) 4.40"));
    const CellTexts pl = TextsOf(items[4]);
    EXPECT_EQ(pl.name + pl.separator + pl.value + pl.change, QStringLiteral("Net P/L   |  -125"));
}

TEST_F(IndexTickerTest, ColoursAndArrowsFollowTheSigns) {
    struct Case {
        double value, prev, change;
        std::uint32_t valueColour, changeColour;
        int arrow;
    };
    const Theme& dark = ThemeOf(true);
    // The value's colour compares Value with PrevValue, while the change's colour and the arrow
    // follow the sign of Change.
    for (const Case& c : {Case{10, 9, 1, dark.rising, dark.rising, 1}, Case{9, 10, -1, dark.falling, dark.falling, -1},
                          Case{9, 9, 0, dark.unchanged, dark.unchanged, 0}}) {
        IndexWatchItem item;
        item.IsIndex = true;
        item.Value = c.value;
        item.PrevValue = c.prev;
        item.Change = c.change;
        EXPECT_EQ(ValueColour(item, dark), c.valueColour);
        EXPECT_EQ(ChangeColour(item, dark), c.changeColour);
        EXPECT_EQ(ArrowOf(item), c.arrow);
    }
    // IsIndex is not set here, so the item is coloured as the profit cell: by the sign of the
    // value itself, not against the previous one.
    IndexWatchItem pl;
    for (const auto& [value, colour] : {std::pair{1.0, 0x00C000u}, std::pair{0.0, 0xFF0000u}, std::pair{-5.0, 0xFF0000u}}) {
        pl.Value = value;
        EXPECT_EQ(ValueColour(pl, ThemeOf(false)), colour) << value;  // a profit of exactly 0 is red
    }
}

TEST_F(IndexTickerTest, AReloadedStoreIsNeverReadPastItsEnd) {
    Items items = InitItems(quotes);
    price(4, 46000, 10, 0.02);
    RefreshItems(items, quotes, 0);
    // A new master: the store ends before NIFTY BANK's old number, and NIFTY 50 moved to 1.
    quotes.Recreate(2);
    // The old number 2 is still within the new store but now belongs to TCS. A range check alone
    // would show the wrong price, so the refresh has to notice the change and look the name up
    // again.
    symbol(1, QStringLiteral("NIFTY 50"), QStringLiteral("NSE"), QStringLiteral("INDEX"));
    symbol(2, QStringLiteral("TCS"));
    price(1, 22100, 5, 0.02);
    RefreshItems(items, quotes, 0);
    EXPECT_EQ(items[0].SymbolIndex, 1);
    EXPECT_EQ(items[0].Value, 22100);
    // The lost index falls back to 0, so later refreshes leave its cell alone.
    EXPECT_EQ(items[1].SymbolIndex, 0);
    EXPECT_EQ(items[1].Value, 46000);  // its last figures stay
}

TEST_F(IndexTickerTest, AMasterBeyondSixteenBitsWorks) {
    // 40000 does not fit a signed 16-bit number, whose largest value is 32767; the cell has to
    // keep the number whole.
    symbol(40000, QStringLiteral("IndiaVIX"), QStringLiteral("NSE"), QStringLiteral("INDEX"));
    price(40000, 14.5, -0.25, -1.7);
    Items items = InitItems(quotes);
    EXPECT_EQ(items[3].SymbolIndex, 40000);
    RefreshItems(items, quotes, 0);
    EXPECT_EQ(items[3].Value, 14.5);
    EXPECT_EQ(ArrowOf(items[3]), -1);
}

TEST(IndexTickerRules, LayoutPressAndSetting) {
    // The room left over, 1000 - 470 = 530, is shared equally among the five cells: 106 each, so
    // 100 becomes 206. In the next case 200 - 230 is negative and the widths stay as they are.
    EXPECT_EQ(LaidOutWidths({100, 120, 90, 80, 60}, 1000, 470), (std::vector<int>{206, 226, 196, 186, 166}));
    EXPECT_EQ(LaidOutWidths({100, 120}, 200, 230), (std::vector<int>{100, 120}));
    EXPECT_EQ(HitCodeAt(30, 100), 10);   // exactly 30 %: the left edge
    EXPECT_EQ(HitCodeAt(50, 100), 2);
    EXPECT_EQ(HitCodeAt(70, 100), 11);   // exactly 70 %: the right edge
    // Only a text that clearly says no hides the ticker; an empty or unreadable one leaves it
    // visible.
    for (const auto& [text, visible] : {std::pair{"True", true}, std::pair{"false", false}, std::pair{"0", false},
                                        std::pair{"-1", true}, std::pair{"", true}, std::pair{"maybe", true}})
        EXPECT_EQ(ReadVisible(QString::fromLatin1(text)), visible) << text;
    // The result rounds to zero and must not keep the minus sign.
    EXPECT_EQ(Fixed2(-0.004), QStringLiteral("0.00"));
    // As a binary number 2.675 lies just below the half and would round down to 2.67, so the
    // rounding has to go by the decimal value. Exact halves go to the even digit: 2.675 to 2.68,
    // but 0.125 to 0.12.
    EXPECT_EQ(Fixed2(2.675), QStringLiteral("2.68"));
    EXPECT_EQ(Fixed2(0.125), QStringLiteral("0.12"));
}

}  // namespace
}  // namespace zentor::test
