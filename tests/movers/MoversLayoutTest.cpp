// The movers window's layout rules: the tabs, the eight layouts' headers, the column unit and
// widths with the fitting on resize, the grids' places, and the rules of picking a row.

#include "movers/MoversLayout.h"

#include <gtest/gtest.h>

namespace zentor {
namespace {

namespace L = MoversLayout;

// Checks the pure functions behind the movers window with literal inputs and results, so no widget
// is needed. A tab key and a grid number select the headers, a window width leads to a column unit
// and from there to widths, and a key press with the current row leads to a row to read. The tests
// share no state and can run in any order.
TEST(MoversLayout, TabsInOrderWithTheirKeysCaptionsAndToolTips) {
    ASSERT_EQ(L::Tabs().size(), 4u);
    EXPECT_STREQ(L::Tabs()[0].key, "Changes");
    EXPECT_STREQ(L::Tabs()[3].key, "52wTopGL");
    // The tab bar carries this caption as "Day && Week Top &Change", with a doubled ampersand for
    // a literal one and a single one before the shortcut letter; the comparison here is with the
    // text as read.
    EXPECT_EQ(L::Shown(L::Tabs()[0].caption), QStringLiteral("Day & Week Top Change"));
    EXPECT_EQ(L::Shown(L::Tabs()[2].toolTip),
              QStringLiteral("5 Days Top Gainer & Top Losers- (Rule: The Different between 5Days-Previous close & "
                             "Close price)"));
    for (const char* key : {"Changes", "TopGL", "5dTopGL", "52wTopGL"}) EXPECT_TRUE(L::IsTabKey(key)) << key;
    // Keys match exactly: a lower-case initial or a trailing space is enough to be refused.
    for (const char* key : {"changes", "Summary", "", "TopGL "}) EXPECT_FALSE(L::IsTabKey(key)) << key;
}

TEST(MoversLayout, EachLayoutHasItsHeaders) {
    struct Case {
        const char* key;
        int grid;
        QStringList middle;  // columns 2 to 6
    };
    // Captions are compared character for character, so "Day.Cng(Rs.)" in TopGL's grid 1 and
    // "DayCng(Rs.)" in its grid 2 are not interchangeable.
    const Case cases[] = {
        {"Changes", 1, {"Day Low", "Day High", "DayCng(Rs.)", "DayCng(%)", "Volume"}},
        {"Changes", 2, {"Week Low", "Week High", "Wk.Cng(Rs.)", "Wk.Cng(%)", "Avg.Volume"}},
        {"TopGL", 1, {"Day Low", "Day High", "Day.Cng(Rs.)", "Day.Cng(%)", "Volume"}},
        {"TopGL", 2, {"Day Low", "Day High", "DayCng(Rs.)", "DayCng(%)", "Volume"}},
        {"5dTopGL", 1, {"WeekLow", "WeekHigh", "Wk.Cng(Rs.)", "Wk.Cng(%)", "Avg.Volume"}},
        {"5dTopGL", 2, {"WeekLow", "WeekHigh", "Wk.Cng(Rs.)", "Wk.Cng(%)", "Avg.Volume"}},
        {"52wTopGL", 1, {"52w.Low", "52w.High", "52Wk.Cng(Rs.)", "52Wk.Cng(%)", "Trd.Range"}},
        {"52wTopGL", 2, {"52w.Low", "52w.High", "52Wk.Cng(Rs.)", "52Wk.Cng(%)", "Trd.Range"}},
    };
    for (const Case& c : cases) {
        const QStringList headers = L::Headers(c.key, c.grid);
        // Stops the test on a wrong size, because the checks below index up to column 7.
        ASSERT_EQ(headers.size(), 8) << c.key << c.grid;
        EXPECT_EQ(headers.mid(2, 5), c.middle) << c.key << c.grid;
        EXPECT_EQ(headers[0], "Scrip Name");
        EXPECT_EQ(headers[1], "Price");
        EXPECT_EQ(headers[7], "ScripCode");
    }
    // An unknown key or grid number yields an empty list, not an error.
    EXPECT_TRUE(L::Headers("Summary", 1).isEmpty());
    EXPECT_TRUE(L::Headers("Changes", 3).isEmpty());
    EXPECT_EQ(L::RowCount("Changes"), 1);
    EXPECT_EQ(L::RowCount("52wTopGL"), 25);
}

TEST(MoversLayout, ColumnsFollowTheWindowWidthAndRefitOnlyAboveAThousand) {
    EXPECT_EQ(L::ColumnUnit(13260), 947);
    // From the unit 947: 947 + 400 = 1347, 947 - 200 = 747, 947 - 250 = 697, and 0 hides the
    // ScripCode column.
    EXPECT_EQ(L::ColumnWidths(947), (std::array<int, 8>{1347, 747, 747, 747, 947, 947, 697, 0}));
    EXPECT_EQ(L::ColumnUnit(7), 0);   // 0.5 goes to the even 0
    EXPECT_EQ(L::ColumnUnit(21), 2);  // 1.5 goes to 2
    EXPECT_FALSE(L::FitWidths(13260));
    // 14007 / 14 = 1000.5 goes to the even 1000, which is not above the limit; 14008 gives 1001
    // and refits.
    EXPECT_FALSE(L::FitWidths(14007));  // u = 1000
    const auto fitted = L::FitWidths(14008);
    ASSERT_TRUE(fitted);
    EXPECT_EQ((*fitted)[0], 1401);
    EXPECT_EQ((*fitted)[6], 751);
    EXPECT_EQ(L::ColumnAlignments()[0], L::kLeftCenter);
    EXPECT_EQ(L::ColumnAlignments()[4], L::kCenterCenter);
}

TEST(MoversLayout, GridsStandSideBySideUnlessTheWindowIsTooSmall) {
    const auto places = L::Placement(13000, 3800, 13260);
    ASSERT_TRUE(places);
    // Top 375 plus height 3425 makes 3800, the height passed in; grid 1 ends at 6630, leaving 30
    // before grid 2.
    EXPECT_EQ(places->grid1, QRect(20, 375, 6610, 3425));
    EXPECT_EQ(places->grid2, QRect(6660, 375, 6605, 3425));
    EXPECT_FALSE(L::Placement(13000, 1200, 13260));
    EXPECT_FALSE(L::Placement(500, 3800, 13260));
}

TEST(MoversLayout, PickingARow) {
    EXPECT_EQ(L::NewChartCaption("SBIN", ""), "New Chart");
    EXPECT_EQ(L::NewChartCaption("SBIN", "17"), "Load SBIN Chart");
    EXPECT_EQ(L::SymbolNumber("17"), 17);
    EXPECT_EQ(L::SymbolNumber(""), 0);
    // This is the header's own text in column 7, so reading the header row as data gives symbol 0.
    EXPECT_EQ(L::SymbolNumber("ScripCode"), 0);
    EXPECT_EQ(L::SymbolNumber("2.5"), 2);
    // A number too large for the result type gives 0.
    EXPECT_EQ(L::SymbolNumber("9e99"), 0);

    struct Case {
        int key, current, rows;
        L::KeyPick pick;
    };
    // The row count includes the header, so with 5 rows the last index is 4.
    const Case cases[] = {
        {L::kKeyUp, 3, 5, {2, true}},    {L::kKeyUp, 1, 5, {0, true}},     // Up on row 1 reads the header
        {L::kKeyUp, 0, 5, {0, false}},   {L::kKeyDown, 3, 5, {4, true}},
        {L::kKeyDown, 4, 5, {0, false}}, {L::kKeyEnter, 2, 5, {2, true}},  // Down on the last row: none
        {L::kKeyEnter, -1, 5, {0, false}}, {65, 2, 5, {0, false}},
    };
    for (const Case& c : cases) {
        const L::KeyPick pick = L::PickForKey(c.key, c.current, c.rows);
        EXPECT_EQ(pick.row, c.pick.row) << c.key << " " << c.current;
        EXPECT_EQ(pick.read, c.pick.read) << c.key << " " << c.current;
    }
}

}  // namespace
}  // namespace zentor
