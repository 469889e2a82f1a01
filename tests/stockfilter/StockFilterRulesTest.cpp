// The stock filter window's rules: the period rule, the checks of Search, the unit labels and
// tooltips of the fifth tab, and the result grid's cells and row marks.

#include "stockfilter/StockFilterRules.h"

#include <gtest/gtest.h>

namespace zentor::stockfilter {
namespace {

// The parts must form a real date and time, because the result of fromParts is dereferenced
// without a check.
dt::OleDate periodAt(int year, int month, int day, int hour, int minute, int second = 0) {
    return *dt::fromParts(year, month, day, hour, minute, second);
}

// March 2024: the 9th is a Saturday, the 10th a Sunday, the 11th a Monday.
TEST(StockFilterPeriod, TheEndFallsBackToTheLastTradingEveningAndTheStartFollowsThePeriod) {
    struct Case {
        dt::OleDate server;
        const char* period;
        dt::OleDate to;
        dt::OleDate from;
    };
    // The end is settled first and the period is counted back from it. Saturday 10:00 moves to
    // Friday 23:55, and "1 Day" then starts on Thursday 23:55. Before 9:00 the previous trading
    // evening is used, while 9:00 itself stays; 23:59 is cut to 23:55 of the same day. "1 Hour"
    // goes back 59 minutes (14:37:12 to 13:38:12), "OneYear" 364 days and "ThreeYear" 1090 days.
    const Case cases[] = {
        {periodAt(2024, 3, 9, 10, 0), "1 Day", periodAt(2024, 3, 8, 23, 55), periodAt(2024, 3, 7, 23, 55)},         // Saturday
        {periodAt(2024, 3, 10, 15, 0), "OneWeek", periodAt(2024, 3, 8, 23, 55), periodAt(2024, 3, 1, 23, 55)},      // Sunday
        {periodAt(2024, 3, 11, 8, 30), "5 Min", periodAt(2024, 3, 8, 23, 55), periodAt(2024, 3, 8, 23, 50)},        // Monday early
        {periodAt(2024, 3, 12, 8, 59, 59), "10 Min", periodAt(2024, 3, 11, 23, 55), periodAt(2024, 3, 11, 23, 45)}, // Tuesday early
        {periodAt(2024, 3, 13, 14, 37, 12), "1 Hour", periodAt(2024, 3, 13, 14, 37, 12), periodAt(2024, 3, 13, 13, 38, 12)},
        {periodAt(2024, 3, 13, 23, 55), "2 Hour", periodAt(2024, 3, 13, 23, 55), periodAt(2024, 3, 13, 21, 55)},
        {periodAt(2024, 3, 13, 23, 59), "45 Min", periodAt(2024, 3, 13, 23, 55), periodAt(2024, 3, 13, 23, 10)},
        {periodAt(2024, 3, 13, 9, 0), "OneYear", periodAt(2024, 3, 13, 9, 0), periodAt(2023, 3, 15, 9, 0)},
        {periodAt(2024, 3, 13, 9, 0), "ThreeYear", periodAt(2024, 3, 13, 9, 0), periodAt(2021, 3, 19, 9, 0)},
    };
    for (const Case& c : cases) {
        // The third argument is false for the tabs other than open-high-low; the last is the start
        // already chosen, which each of these periods replaces.
        const PeriodRange r = ApplyPeriod(c.server, QString::fromLatin1(c.period), false, 0);
        // Compared as formatted text, because an OLE date holds the time as a fraction of a day
        // and subtracting minutes can leave a tiny difference.
        EXPECT_EQ(dt::formatDateTime(r.To), dt::formatDateTime(c.to)) << c.period;
        EXPECT_EQ(dt::formatDateTime(r.From), dt::formatDateTime(c.from)) << c.period;
        EXPECT_TRUE(r.FromSet);
        // The flag stays false even for "2 Hour" and "OneYear": it is raised only with the
        // open-high-low argument set.
        EXPECT_FALSE(r.AboveOneHour);
    }
    // A text that is no period changes only the end.
    const PeriodRange none = ApplyPeriod(periodAt(2024, 3, 13, 10, 0), QStringLiteral("7 Min"), true, periodAt(2020, 1, 1, 0, 0));
    // FromSet tells the caller whether the start was worked out; here the start passed in comes
    // back unchanged.
    EXPECT_FALSE(none.FromSet);
    EXPECT_EQ(none.From, periodAt(2020, 1, 1, 0, 0));
    EXPECT_EQ(none.To, periodAt(2024, 3, 13, 10, 0));
}

TEST(StockFilterPeriod, TheOpenHighLowTabTakesTheOpeningHourOfTheServerDate) {
    // The server's 14:00 gives only the date: the range starts at 9:00 and ends five minutes
    // later.
    const PeriodRange five = ApplyPeriod(periodAt(2024, 3, 13, 14, 0), QStringLiteral("5 Min"), true, 0);
    EXPECT_EQ(five.From, periodAt(2024, 3, 13, 9, 0));
    EXPECT_EQ(five.To, periodAt(2024, 3, 13, 9, 5));
    // There is no weekend fallback here, so Saturday the 9th is kept, and "1 Hour" is a full 60
    // minutes, unlike the 59 on the other tabs.
    const PeriodRange hour = ApplyPeriod(periodAt(2024, 3, 9, 10, 0), QStringLiteral("1 Hour"), true, 0);  // a Saturday
    EXPECT_EQ(hour.From, periodAt(2024, 3, 9, 9, 0));
    EXPECT_EQ(hour.To, periodAt(2024, 3, 9, 10, 0));
    // Exactly one hour is still within the limit; "3 Hour" and "1 Day" are beyond it.
    EXPECT_FALSE(hour.AboveOneHour);
    EXPECT_TRUE(ApplyPeriod(periodAt(2024, 3, 13, 14, 0), QStringLiteral("3 Hour"), true, 0).AboveOneHour);
    EXPECT_TRUE(ApplyPeriod(periodAt(2024, 3, 13, 14, 0), QStringLiteral("1 Day"), true, 0).AboveOneHour);
}

TEST(StockFilterSearch, EachTabChecksItsBoxesAndRoundsTheValuesItStores) {
    // The position in values is the box number. Tabs 0 to 3 each read the box of their own number,
    // tab 2 also reads price2, and tab 4 reads boxes 4 and 5.
    struct Case {
        int tab;
        std::array<const char*, 6> values;
        const char* price2;
        bool ok;
        const char* message;
        int failingBox;
        double scanValue, scanValueOL, priceTo;
    };
    // Halves go to the even digit: 2.5 is stored as 2, 3.5 as 4, 10.125 as 10.12 and 2.345 as
    // 2.34. Zero is accepted on tab 0 and as the lower price of tab 2, but refused as the upper
    // price and as a rate on tabs 3 and 4. Text that is no number gets the same message as an
    // empty box, and either bad price points to kPrice2Box.
    const Case cases[] = {
        {0, {"2.5"}, "", true, "", -1, 2, 0, 0},  // 2.5 tolerates 2 misses
        {0, {" 0 "}, "", true, "", -1, 0, 0, 0},
        {0, {""}, "", false, "Decrease Rate should not be empty!", 0, 0, 0, 0},
        {1, {"", "abc"}, "", false, "Increase Rate should not be empty!", 1, 0, 0, 0},
        {1, {"", "3.5"}, "", true, "", -1, 4, 0, 0},
        {2, {"", "", "0"}, "100", true, "", -1, 0, 0, 100},
        {2, {"", "", "10.125"}, "99.995", true, "", -1, 10.12, 0, 100},
        {2, {"", "", "0"}, "0", false, "Price Range should not be empty! or Zero", kPrice2Box, 0, 0, 0},
        {2, {"", "", "x"}, "100", false, "Price Range should not be empty! or Zero", kPrice2Box, 0, 0, 0},
        {3, {"", "", "", ""}, "", false, "Enter Rate(%) should not be empty! or Zero", 3, 0, 0, 0},
        {3, {"", "", "", "0"}, "", false, "Enter Rate(%) should not be empty! or Zero", 3, 0, 0, 0},
        {3, {"", "", "", "2.345"}, "", true, "", -1, 2.34, 0, 0},
        {4, {"", "", "", "", "", "1"}, "", false, "Enter Rate OH (Rs) should not be empty! or Zero", 4, 0, 0, 0},
        {4, {"", "", "", "", "1", "0"}, "", false, "Enter Rate OL (%) should not be empty! or Zero", 5, 0, 0, 0},
        {4, {"", "", "", "", "1.5", "2"}, "", true, "", -1, 1.5, 2, 0},
    };
    for (const Case& c : cases) {
        SearchTexts texts;
        // Boxes that a case leaves out are null pointers in the array and are read as empty text.
        for (std::size_t i = 0; i < 6; ++i) texts.value[i] = QString::fromLatin1(c.values[i] ? c.values[i] : "");
        texts.price2 = QString::fromLatin1(c.price2);
        // These units are the ones named in the expected messages of tabs 3 and 4, so changing
        // them here means changing those texts too.
        texts.changeUnit = QStringLiteral("%");
        texts.ohUnit = QStringLiteral("Rs");
        texts.olUnit = QStringLiteral("%");
        const SearchCheck check = CheckSearch(c.tab, texts);
        EXPECT_EQ(check.ok, c.ok) << c.tab << " " << c.message;
        EXPECT_EQ(check.message, QString::fromLatin1(c.message));
        // A passing case has no failing box, so its -1 is only a filler and is not compared.
        if (!c.ok) {
            EXPECT_EQ(check.failingBox, c.failingBox) << c.message;
        }
        // The values are checked after a refusal too: they must stay 0, even when one box was
        // good, as with the 100 beside the price "x".
        EXPECT_DOUBLE_EQ(check.scanValue, c.scanValue) << c.tab;
        EXPECT_DOUBLE_EQ(check.scanValueOL, c.scanValueOL) << c.tab;
        EXPECT_DOUBLE_EQ(check.priceTo, c.priceTo) << c.tab;
    }
}

TEST(StockFilterTexts, UnitLabelsAndTheFifthTabsTooltips) {
    EXPECT_EQ(RateLabelFor(UnitBox::PriceChange, QStringLiteral("Rs")), QStringLiteral("Enter Rate (Rs.)"));
    EXPECT_EQ(RateLabelFor(UnitBox::OpenHigh, QStringLiteral("Rs")), QStringLiteral("Enter Rate HO (Rs.)"));
    EXPECT_EQ(RateLabelFor(UnitBox::OpenHigh, QStringLiteral("%")), QStringLiteral("Enter Rate HO (%)"));
    EXPECT_EQ(RateLabelFor(UnitBox::OpenLow, QStringLiteral("%")), QStringLiteral("Enter Rate OL (%)"));
    // A unit other than the known ones gives no label rather than a default one.
    EXPECT_FALSE(RateLabelFor(UnitBox::OpenLow, QStringLiteral("pts")));

    // The rupee sign text goes before the number and the percent sign after it; the open-low
    // margin also gets a minus.
    EXPECT_EQ(ErrorTooltip(UnitBox::OpenHigh, QStringLiteral("Rs"), QStringLiteral("0.5")),
              QStringLiteral("OH Error value in (Rs.0.5)"));
    EXPECT_EQ(ErrorTooltip(UnitBox::OpenHigh, QStringLiteral("%"), QStringLiteral("1")), QStringLiteral("OH Error value in (1%)"));
    EXPECT_EQ(ErrorTooltip(UnitBox::OpenLow, QStringLiteral("Rs"), QStringLiteral("2")), QStringLiteral("OL Error value in (Rs.-2)"));
    EXPECT_EQ(ErrorTooltip(UnitBox::OpenLow, QStringLiteral("%"), QStringLiteral("1")), QStringLiteral("OL Error value in (-1%)"));
    // The unit must match exactly: "Rs." with its dot is not "Rs", so there is no tooltip.
    EXPECT_FALSE(ErrorTooltip(UnitBox::OpenHigh, QStringLiteral("Rs."), QStringLiteral("1")));
    // RateTooltip takes the rate before the unit, the reverse of ErrorTooltip. Both are strings,
    // so swapped arguments would still compile.
    EXPECT_EQ(RateTooltip(UnitBox::OpenHigh, QStringLiteral("2"), QStringLiteral("%")),
              QStringLiteral("Enter Rate OH (Open = [High - Err.Price] And Prv.Close < 2%)"));
    EXPECT_EQ(RateTooltip(UnitBox::OpenLow, QStringLiteral("3"), QStringLiteral("Rs")),
              QStringLiteral("Enter Rate OL (Open = [Low + Err.Price] And Prv.Close > -3Rs)"));
}

TEST(StockFilterResults, CellsFormatsAndRowMarks) {
    struct Case {
        double changeRs, changePrc;
        const char* rs;
        const char* prc;
        RowMark mark;
    };
    // The mark follows the raw figures, not the text shown: -0.001 prints as 0.00 yet is marked
    // Low. Equal needs both changes to be zero, so 0 with 0.4 gets no mark. 1.005 is held in
    // binary slightly below the half, but must still print as 1.01.
    const Case cases[] = {
        {12.25, 3.1, "12.25", "3.10%", RowMark::High}, {5.5, 1.005, "5.50", "1.01%", RowMark::High},
        {-2, -0.5, "-2.00", "-0.50%", RowMark::Low},   {0, 0, "0.00", "0.00%", RowMark::Equal},
        {0, 0.4, "0.00", "0.40%", RowMark::None},      {-0.001, 0, "0.00", "0.00%", RowMark::Low},
    };
    for (const Case& c : cases) {
        ScanRow row;
        row.ScripName = QStringLiteral("ACC");
        row.ChangeRs = c.changeRs;
        row.ChangePrc = c.changePrc;
        row.Close_Price = 2210.5;
        const ResultLine line = ResultCells(kIncrease, 3, row);
        // Prices the scan did not set become empty cells, so the row keeps its nine columns.
        EXPECT_EQ(line.cells, (QStringList{"3", "ACC", c.rs, c.prc, "", "2210.50", "", "", ""})) << c.changeRs;
        EXPECT_EQ(line.mark, c.mark) << c.changeRs;
    }

    ScanRow oh;
    oh.ScripName = QStringLiteral("SBIN");
    oh.ChangeRs = 3;
    oh.ChangePrc = 3;
    oh.Close_Price = 103;
    oh.Open_Price = 102;
    oh.High_Price = 104.125;
    oh.Low_Price = 101;
    oh.Prve_Close = 100;
    ResultLine line = ResultCells(kOpenHighLow, 1, oh);
    // The fifth cell is worked out from the open and the previous close: (102 - 100) / 100 gives
    // 2.00%. The change figures are shown as stored in the row.
    EXPECT_EQ(line.cells, (QStringList{"1", "SBIN", "3.00", "3.00%", "2.00%", "100.00", "103.00", "102.00", "104.13", "101.00"}));
    EXPECT_FALSE(line.openChangeUndefined);
    // With a previous close of 0 the open change cannot be divided out: its cell stays empty and
    // the flag is set, while the close itself still prints as 0.00.
    oh.Prve_Close = 0;
    line = ResultCells(kOpenHighLow, 1, oh);
    EXPECT_TRUE(line.openChangeUndefined);
    EXPECT_EQ(line.cells.at(4), QString());
    EXPECT_EQ(line.cells.at(5), QStringLiteral("0.00"));

    EXPECT_EQ(GridHeaders(kPriceBase).size(), 9);
    EXPECT_EQ(GridHeaders(kOpenHighLow).at(4), QStringLiteral("Change(P.O)"));
    // This layout has ten columns, one more than the others checked here, so it needs ten widths.
    EXPECT_EQ(GridWidths(kOpenHighLow), (std::vector<int>{700, 1700, 1200, 1200, 1300, 1200, 1200, 1200, 1200, 1200}));
}

TEST(StockFilterResults, FixedTwoRoundsHalvesAwayFromZeroAndPercentTextHalvesToEven) {
    // The sign is dropped when the value rounds to zero, so -0.001 gives 0.00 and not -0.00.
    const std::pair<double, const char*> fixed[] = {{2.345, "2.35"}, {-2.345, "-2.35"}, {0.005, "0.01"},
                                                    {1234567.891, "1234567.89"}, {0, "0.00"}, {-0.001, "0.00"}};
    for (const auto& [value, text] : fixed) EXPECT_EQ(FixedTwo(value), QString::fromLatin1(text)) << value;
    EXPECT_EQ(PercentText(0, 5), QStringLiteral("0%"));
    EXPECT_EQ(PercentText(3, 5), QStringLiteral("60%"));
    // 1 of 8 is 12.5 and goes down to 12, while 3 of 8 is 37.5 and goes up to 38: both halves end
    // on the even number.
    EXPECT_EQ(PercentText(1, 8), QStringLiteral("12%"));
    EXPECT_EQ(PercentText(3, 8), QStringLiteral("38%"));
    EXPECT_EQ(PercentText(250, 250), QStringLiteral("100%"));

    EXPECT_EQ(EmptyResultNotice(QStringLiteral("HIGH")).title, QStringLiteral("Increse Stock"));
    EXPECT_EQ(EmptyResultNotice(QStringLiteral("HIGH")).text,
              QStringLiteral("No Stocks Found... Please Select Deferent Date Or Enter No.Decress value"));
    EXPECT_EQ(EmptyResultNotice(QStringLiteral("LOW")).text,
              QStringLiteral("No Stocks Found... Please Select Deferent Date Or Enter No.Incress value"));
    // These three scan types share one text and differ only in their titles, whereas HIGH and LOW
    // each have their own.
    for (const char* type : {"PRICE", "CHANGE", "OHOL"})
        EXPECT_EQ(EmptyResultNotice(QString::fromLatin1(type)).text,
                  QStringLiteral("No Stocks Found... Please Select Deferent Date Or Change Price Range(Rs.)"));
    EXPECT_EQ(EmptyResultNotice(QStringLiteral("CHANGE")).title, QStringLiteral("Price Changes Stock"));
    EXPECT_EQ(EmptyResultNotice(QStringLiteral("OHOL")).title, QStringLiteral("OH-OL Stock"));
}

}  // namespace
}  // namespace zentor::stockfilter
