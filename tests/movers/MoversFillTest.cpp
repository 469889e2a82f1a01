// The movers grid fillers: each tab's cells and formats, the backgrounds, the rise, fall and
// no-change marks, and the cut at the first record off the grid's side of zero.

#include "marketdata/QuoteStore.h"
#include "movers/MoversFill.h"
#include "movers/TrackerRecords.h"
#include "tests/movers/MoversTable.h"

#include <gtest/gtest.h>

namespace zentor {
namespace {

using test::MoversTable;

constexpr std::uint32_t kDayLow = 4873209;
constexpr std::uint32_t kDayHigh = 4255804;

struct MoversFillTest : ::testing::Test {
    MoversFillTest() {
        quotes.Recreate(4);
        //     n  name        exte   last    low     high   prev    chgRs  chg%    vol  avgVol
        quote(1, "SBIN", "-EQ", 812.5, 810, 812.5, 800, 12.5, 1.5625, 4000, 350);
        quote(2, "TCS", "", 100.004, 95, 110, 100, -0.25, -0.25, 10, 20);
        quote(3, "INFY", "", 50, 49, 0, 51, -1, -2, 7, 8);
        quote(4, "ITC", "", 0, 0, 0, 0, 0, 0, 0, 0);
        quotes.SymbolHistory()[1].Week52Low = 600;
        quotes.SymbolHistory()[1].Week52High = 900.456;
    }
    void quote(std::int32_t n, const char* name, const char* exte, double last, double low, double high, double prev,
               double changeRs, double changePct, std::int32_t volume, std::int32_t avgVolume) {
        SymbolRecord& s = quotes.Symbols()[static_cast<std::size_t>(n)];
        s.ScripName = QString::fromLatin1(name);
        s.ScripExte = QString::fromLatin1(exte);
        s.LastPrice = last;
        QuoteRecord& q = quotes.Quotes()[static_cast<std::size_t>(n)];
        q.DayLow = low;
        q.DayHigh = high;
        q.PrevClose = prev;
        q.ChangeRs = changeRs;
        q.ChangePct = changePct;
        q.Volume = volume;
        q.AvgVolume = avgVolume;
    }
    void add(std::int32_t n, double value, double minLow = 0, double maxHigh = 0, double firstOpen = 0) {
        TrackerRecord& r = records.Append();
        r = TrackerRecord{n, value, minLow, maxHigh, firstOpen};
    }
    MoversFillContext context() { return MoversFillContext{grid1, grid2, records, quotes, colours}; }

    QuoteStore quotes;
    TrackerRecords records;
    MoversColours colours;
    MoversTable grid1{25};
    MoversTable grid2{25};
};

TEST_F(MoversFillTest, ChangesShowsTheDayRangeInGridOneAndTheWeekRangeInGridTwo) {
    add(1, 2.5, 700, 820, 790);
    add(2, 15, 95, 110, 100);
    add(3, 1, 0, 0, 60);
    add(9, 0);  // a number the store does not hold
    MdlSortArray::FillTrackerGrid(1, context());
    ASSERT_EQ(grid1.rows(), 5);
    EXPECT_EQ(grid1.back(0, 4), kHeaderShade);
    EXPECT_EQ(grid1.rowTexts(1), (QStringList{"SBIN-EQ", "812.50", "810.00", "812.50", "2.50", "0.31%", "4000", "1"}));
    EXPECT_EQ(grid1.rowTexts(2), (QStringList{"TCS", "100.00", "95.00", "110.00", "15.00", "13.64%", "10", "2"}));
    // A day high of 0: no per cent; the difference still shows.
    EXPECT_EQ(grid1.rowTexts(3), (QStringList{"INFY", "50.00", "49.00", "0.00", "-49.00", "", "7", "3"}));
    EXPECT_EQ(grid1.rowTexts(4), (QStringList{"", "", "", "", "", "", "", "9"}));
    for (int r = 1; r <= 4; ++r) {
        EXPECT_EQ(grid1.back(r, 2), kDayLow) << r;
        EXPECT_EQ(grid1.back(r, 3), kDayHigh) << r;
    }
    // The mark: the price against the previous close, to the hundredth (TCS is 0.004 up: no change).
    for (int col : {4, 5}) {
        EXPECT_EQ(grid1.mark(1, col), MoverMark::Rise);
        EXPECT_EQ(grid1.fore(1, col), kMarkRiseText);
        EXPECT_EQ(grid1.mark(2, col), MoverMark::NoChange);
        EXPECT_EQ(grid1.fore(2, col), kMarkEqualText);
        EXPECT_EQ(grid1.mark(3, col), MoverMark::Fall);
        EXPECT_EQ(grid1.fore(3, col), kMarkFallText);
        EXPECT_FALSE(grid1.mark(4, col));
    }

    MdlSortArray::FillTrackerGrid(0, context());
    EXPECT_EQ(grid2.rowTexts(1), (QStringList{"SBIN-EQ", "812.50", "700.00", "820.00", "120.00", "14.63%", "350", "1"}));
    EXPECT_EQ(grid2.rowTexts(3), (QStringList{"INFY", "50.00", "0.00", "0.00", "0.00", "", "8", "3"}));
    // Against the week's first open, not rounded: TCS's 0.004 is a rise here.
    EXPECT_EQ(grid2.mark(2, 4), MoverMark::Rise);
    EXPECT_EQ(grid2.mark(3, 5), MoverMark::Fall);
}

TEST_F(MoversFillTest, GainersFillTheirGridUpToTheFirstRecordOffTheirSide) {
    add(1, 2);
    add(3, 1);
    add(4, 0);
    add(2, -1);
    MdlSortArray::FillTrackerTopGL(1, context());
    ASSERT_EQ(grid1.rows(), 3);  // the header and the two gainers; the record of 0 is cut
    EXPECT_EQ(grid1.rowTexts(1), (QStringList{"SBIN-EQ", "812.50", "810.00", "812.5", "12.50", "1.5625", "4000", "1"}));
    EXPECT_EQ(grid1.back(0, 5), kHeaderShade);
    EXPECT_EQ(grid1.mark(2, 4), MoverMark::Rise);
    EXPECT_EQ(grid1.fore(2, 5), kMarkRiseText);

    // Grid 2 takes the list from the smallest up: the losers, largest move first.
    MdlSortArray::SortTrackerRecords(records, 0);
    MdlSortArray::FillTrackerTopGL(0, context());
    ASSERT_EQ(grid2.rows(), 2);
    EXPECT_EQ(grid2.rowTexts(1), (QStringList{"TCS", "100.00", "95.00", "110", "-0.25", "-0.25", "10", "2"}));
    EXPECT_EQ(grid2.mark(1, 5), MoverMark::Fall);
    EXPECT_EQ(grid2.fore(1, 4), kMarkFallText);
}

TEST_F(MoversFillTest, FiveDaysAndFiftyTwoWeeksShowTheRecordsFigures) {
    add(1, 3.25, 700, 830, 790);
    MdlSortArray::FillTracker5dTopGL(1, context());
    EXPECT_EQ(grid1.rowTexts(1), (QStringList{"SBIN-EQ", "812.50", "700.00", "830.00", "22.50", "3.25%", "350", "1"}));
    EXPECT_EQ(grid1.rows(), 2);

    records.Empty();
    add(1, 26.13, 600, 1);
    add(2, -4.5, 0, 2);
    add(3, -2, 0, 7);  // no side: "Trd.Range" stays empty
    MdlSortArray::FillTrackerAboveBelow(1, context());
    EXPECT_EQ(grid1.rowTexts(1), (QStringList{"SBIN-EQ", "812.50", "600.00", "900.46", "212.50", "26.13%", "ABOVE", "1"}));
    EXPECT_EQ(grid1.rows(), 2);
    MdlSortArray::SortTrackerRecords(records, 0);
    MdlSortArray::FillTrackerAboveBelow(0, context());
    ASSERT_EQ(grid2.rows(), 3);
    EXPECT_EQ(grid2.text(1, 6), "BELOW");
    EXPECT_EQ(grid2.text(1, 5), "-4.50%");
    EXPECT_EQ(grid2.text(2, 6), "");
    EXPECT_EQ(grid2.mark(2, 4), MoverMark::Fall);
}

TEST_F(MoversFillTest, EmptyListsAndSidesWithNobodyLeaveTheHeaderAlone) {
    // No records: every filler leaves the header row alone; only "Changes" shades its header.
    MdlSortArray::FillTrackerGrid(1, context());
    EXPECT_EQ(grid1.rows(), 1);
    EXPECT_EQ(grid1.back(0, 4), kHeaderShade);
    for (auto filler : {&MdlSortArray::FillTrackerTopGL, &MdlSortArray::FillTracker5dTopGL,
                        &MdlSortArray::FillTrackerAboveBelow}) {
        MoversTable g1{25}, g2{25};
        filler(1, MoversFillContext{g1, g2, records, quotes, colours});
        EXPECT_EQ(g1.rows(), 1);
        EXPECT_EQ(g1.back(0, 5), 0u);
    }
    // Records, none above 0: grid 1 ends with the header alone, shaded.
    add(1, 0);
    add(2, -3);
    MdlSortArray::FillTracker5dTopGL(1, context());
    EXPECT_EQ(grid1.rows(), 1);
    EXPECT_EQ(grid1.back(0, 5), kHeaderShade);
    // A selector of 2 changes nothing in either grid.
    MoversTable g1{25}, g2{25};
    MdlSortArray::FillTrackerGrid(2, MoversFillContext{g1, g2, records, quotes, colours});
    MdlSortArray::FillTrackerTopGL(2, MoversFillContext{g1, g2, records, quotes, colours});
    EXPECT_EQ(g1.rows(), 25);
    EXPECT_EQ(g2.rows(), 25);
    EXPECT_EQ(g1.writes + g2.writes, 0);
}

}  // namespace
}  // namespace zentor
