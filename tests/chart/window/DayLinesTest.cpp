/*
 * Checks the day, hour, trade-zone, opening-price and price-grid lines that DrawPriceLines puts on
 * a chart. The fixture switches everything off and gives the options distinct colours and styles;
 * a test then adds bars, switches on what it needs, draws once and looks the objects up by name.
 * Many names end in a record number, so the expected names follow from how many bars were added
 * before. Table tests build a new chart per case to keep the bars and objects of one case out of
 * the next.
 */
#include "chart/window/DayLines.h"

#include "tests/chart/window/ChartLinesFixture.h"

#include <gtest/gtest.h>

namespace zentor {
namespace {

using test::ChartLinesFixture;
using test::key;

class DayChart : public ChartLinesFixture {
public:
    DayChart() {
        ChartGridLines& g = grid();
        // Everything off; each test switches on what it looks at.
        g.OpenGridLine = g.CloseGridLine = g.HourlyLine = g.EmbossOpenLine = false;
        g.EuropeOpen = g.UsOpen = g.PrcGridLine = false;
        // The numbered colours are filled from index 1 to 5, open ones as 11 to 15 and close ones
        // as 21 to 25. With 10 and 20 for older days, a colour in a failed check tells which slot
        // was used.
        for (std::size_t i = 1; i <= 5; ++i) {
            g.OpenGridColors[i] = static_cast<std::int32_t>(10 + i);
            g.CloseGridColors[i] = static_cast<std::int32_t>(20 + i);
        }
        g.OpenGridColor = 10;
        g.CloseGridColor = 20;
        g.OpenGridLineType = 1;
        g.CloseGridLineType = 3;
        g.HourlyLineColor = 30;
        g.HourlyLineType = 2;
        g.EuropeOpenTime = *dt::parseTime(u"14:00");
        g.UsOpenTime = *dt::parseTime(u"18:00");
        g.EuropeOpenColor = 40;
        g.UsOpenColor = 50;
        g.EmbossOpenColor = 60;
        g.EmbossOpenType = 4;
        // An arbitrary value that tests compare after drawing, since DrawPriceLines must leave the
        // user's line colour as it found it.
        chart().LineColor = 4242;
    }
    // `days` trading days from 1 December 2023, two bars each (09:15 and 09:16); day k opens at
    // 100 + 10k and closes at 105 + 10k.
    void twoBarDays(int days) {
        // Day k takes records 2k - 1 and 2k. Day 2, for example, is records 3 and 4, opens at 120
        // and closes at 125. The day of the month is k itself, so `days` must not exceed 31.
        for (int k = 1; k <= days; ++k) {
            const double open = 100 + 10 * k;
            bar(2023, 12, k, 9, 15, open, open + 6, open - 1, open + 2);
            bar(2023, 12, k, 9, 16, open + 2, open + 6, open - 1, open + 5);
        }
    }
    int count(int kind, const char* prefix) const {
        int found = 0;
        for (const ChartObject* o : window->StockChart.objects()) {
            // The kind is needed beside the prefix: "CLOSELINE" is also the start of
            // "CLOSELINEPRICE", and the price texts would otherwise be counted as lines.
            if (o->kind == kind && o->name.startsWith(QLatin1String(prefix))) ++found;
        }
        return found;
    }
    int lines(const char* prefix) const { return count(ChartObjectKind::Line, prefix); }
};

// Joins the chart to GoogleTest for TEST_F. DayChart itself stays a plain class, so the table
// tests can create one inside a loop.
class DayLines : public ::testing::Test, public DayChart {};

TEST(DayLineColours, NewestFirstThenTheOlderDaysColour) {
    DayChart f;
    const std::int32_t close[] = {25, 24, 23, 22, 21, 20, 20};
    const std::int32_t open[] = {15, 14, 13, 12, 11, 10, 10};
    // c counts days back from the newest. The slots are used from 5 down to 1, so c = 0 gives 25
    // and c = 4 gives 21; from c = 5 on the colour for older days takes over.
    for (int c = 0; c < 7; ++c) {
        EXPECT_EQ(DayLineColour(f.grid(), true, c), close[c]) << c;
        EXPECT_EQ(DayLineColour(f.grid(), false, c), open[c]) << c;
    }
}

TEST_F(DayLines, NothingUnlessOneOfTheFourFamiliesIsOn) {
    twoBarDays(3);
    // These three draw nothing by themselves. One of the open, close, hourly or opening-mark
    // switches has to be on before DrawPriceLines does anything.
    grid().PrcGridLine = grid().EuropeOpen = grid().UsOpen = true;
    grid().PrcGridVal = 1;
    DrawPriceLines(*window);
    EXPECT_TRUE(chart().objects().empty());
    EXPECT_EQ(grid().PrcGridTextCount, 0);
}

TEST_F(DayLines, OneCloseLineForThePreviousDay) {
    twoBarDays(3);
    grid().CloseGridLine = true;
    // The option is one less than the number of lines, so 0 asks for one.
    grid().CloseGridLineCount = 0;
    DrawPriceLines(*window);
    EXPECT_EQ(lines("CLOSELINE"), 1);
    const ChartObject* close = line(QStringLiteral("CLOSELINE4"));  // the last bar of day 2
    ASSERT_NE(close, nullptr);
    EXPECT_DOUBLE_EQ(close->value1, 125);
    // The line runs 300 records past the last of the six bars, into the empty space on the right.
    EXPECT_EQ(close->record2, 6 + 300);
    EXPECT_EQ(close->color, 25u);
    EXPECT_EQ(close->lineStyle, 3);
    EXPECT_EQ(close->attributeA, -1);
    EXPECT_FALSE(close->selectable);
    const ChartObject* price = text(QStringLiteral("CLOSELINEPRICE4"));
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->text, QStringLiteral("125"));
    // The price text sits 15 records before the last bar. With six bars that is -9, and the value
    // is not raised to a valid record.
    EXPECT_EQ(price->record1, 6 - 15);
    EXPECT_EQ(price->color, 25u);
    EXPECT_EQ(chart().LineColor, 4242u);
}

TEST_F(DayLines, TenCloseLinesOnTwelveDaysAndAnOpenLineAtEveryBoundary) {
    // Twelve days make 24 records and 11 boundaries, one more than the ten close lines asked for,
    // so the limit is really tested.
    twoBarDays(12);
    grid().CloseGridLine = true;
    grid().OpenGridLine = true;
    grid().CloseGridLineCount = 9;  // "10."
    DrawPriceLines(*window);
    // Boundaries lie after records 22, 20, ..., 2; record 1 runs the day step too.
    const std::uint32_t closeColours[] = {25, 24, 23, 22, 21, 20, 20, 20, 20, 20};
    for (int c = 0; c < 10; ++c) {
        const ChartObject* close = line(key("CLOSELINE", 22 - 2 * c));
        ASSERT_NE(close, nullptr) << c;
        EXPECT_EQ(close->color, closeColours[c]) << c;
        // Line c belongs to day 11 - c: the newest, at record 22, has day 11's close of 215, and
        // the tenth, at record 4, has day 2's close of 125.
        EXPECT_DOUBLE_EQ(close->value1, 105 + 10 * (11 - c)) << c;
    }
    EXPECT_EQ(lines("CLOSELINE"), 10);
    EXPECT_EQ(count(ChartObjectKind::StaticText, "CLOSELINEPRICE"), 10);

    // The close line limit does not apply to open lines. They are named after the first bar of the
    // new day, one past the boundary, so record 22 gives OPENLINE23.
    EXPECT_EQ(lines("OPENLINE"), 12);  // 11 boundaries and record 2
    const ChartObject* newest = line(QStringLiteral("OPENLINE23"));
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(newest->color, 15u);
    EXPECT_EQ(newest->record1, 23);
    EXPECT_EQ(newest->record2, 23);
    EXPECT_DOUBLE_EQ(newest->value1, 0);
    const double high = chart().GetVisibleMaxValue(QStringLiteral("NIFTY-EQ.high"));
    // The vertical line goes from 0 to a third above the highest visible price; a high of 226
    // would put its top near 301.3.
    EXPECT_DOUBLE_EQ(newest->value2, high + high / 3);
    // Record 15 is four days back from 23 and uses the last numbered colour; record 13 is five
    // back and gets the older days' colour.
    EXPECT_EQ(line(QStringLiteral("OPENLINE15"))->color, 11u);
    EXPECT_EQ(line(QStringLiteral("OPENLINE13"))->color, 10u);
}

TEST_F(DayLines, AllBarsInOneDayDrawOnlyTheStepAtRecordOne) {
    minuteBars(2023, 12, 15, 9, 15, 5, 100);
    grid().CloseGridLine = true;
    grid().OpenGridLine = true;
    // Allows four close lines, yet a single day yields just one, so the limit is not filled up
    // with other records.
    grid().CloseGridLineCount = 3;
    DrawPriceLines(*window);
    EXPECT_EQ(lines("CLOSELINE"), 1);
    EXPECT_NE(line(QStringLiteral("CLOSELINE1")), nullptr);
    EXPECT_EQ(lines("OPENLINE"), 1);
    EXPECT_NE(line(QStringLiteral("OPENLINE2")), nullptr);
}

TEST_F(DayLines, HourlyLines) {
    struct Case {
        const char* what;
        int option;
        bool skipEleven;
        std::vector<int> hours;
    };
    // The option is again one less than the step: 2 means every third hour, which after the 9
    // o'clock start gives 12 and 15. When the 11 o'clock bars are missing, the 10:00 line is the
    // last one expected, although bars for 12:00 and later exist.
    const Case cases[] = {
        {"every hour", 0, false, {10, 11, 12, 13, 14, 15}},
        {"every third hour", 2, false, {12, 15}},
        {"no bar in the eleven o'clock hour", 0, true, {10}},
    };
    for (const Case& c : cases) {
        DayChart f;
        f.minuteBars(2023, 12, 14, 15, 28, 2, 100);  // the day before: no hour step in it
        // Runs from 09:15 to 15:30, one bar a minute. At m = 45 the minute count is 60, which
        // gives hour 10 and minute 0.
        for (int m = 0; m <= 375; ++m) {
            const int minute = 15 + m;
            const int hour = 9 + minute / 60;
            if (c.skipEleven && hour == 11) continue;
            f.bar(2023, 12, 15, hour, minute % 60, 100, 100, 100, 100);
        }
        f.grid().HourlyLine = true;
        f.grid().HourlyLineOpt = c.option;
        DrawPriceLines(*f.window);
        std::vector<int> hours;
        for (const ChartObject* o : f.chart().objects()) {
            if (!o->name.startsWith(QLatin1String("HOURLYLINE"))) continue;
            const dt::DateParts p =
                dt::toParts(f.chart().GetJDate(QStringLiteral("NIFTY-EQ.close"), o->record1));
            // A line has to stand on the first bar of its hour, which in this data is the bar at
            // minute 0.
            EXPECT_EQ(p.minute, 0) << c.what;
            EXPECT_EQ(o->name, key("HOURLYLINE", o->record1));
            EXPECT_EQ(o->color, 30u);
            hours.push_back(p.hour);
        }
        EXPECT_EQ(hours, c.hours) << c.what;
    }
}

TEST_F(DayLines, TradeZones) {
    struct Case {
        const char* what;
        std::vector<const char*> times;  // the later day's bars
        std::vector<const char*> lines;  // the times of the bars that get a line
        std::vector<std::uint32_t> colours;
    };
    // A zone line goes on the first bar at or after the opening time. With no 14:00 bar it lands
    // on 14:10, and a day that ends at 15:30 gets no US line. Seconds are dropped before
    // comparing, so 13:59:30 is still too early and 14:00:30 counts as 14:00.
    const Case cases[] = {
        {"day ends before the US opens",
         {"13:55:00", "14:00:00", "14:05:00", "15:30:00"},
         {"14:00:00"},
         {40}},
        {"13:59:30 is 13:59", {"13:58:30", "13:59:30", "14:00:30"}, {"14:00:30"}, {40}},
        {"both",
         {"13:00:00", "14:10:00", "17:55:00", "18:00:00", "18:05:00"},
         {"14:10:00", "18:00:00"},
         {40, 50}},
    };
    for (const Case& c : cases) {
        DayChart f;
        f.bar(2023, 12, 14, 9, 15, 100, 100, 100, 100);
        for (const char* t : c.times) {
            // The dates carry seconds, so the values are appended to the four price series
            // directly instead of through bar(), which is called with hours and minutes.
            const double date = *dt::parseDateTime(QString(QStringLiteral("15/12/2023 ") + QLatin1String(t)));
            for (const char* s : {".open", ".high", ".low", ".close"}) {
                f.chart().AppendValue(QStringLiteral("NIFTY-EQ") + QLatin1String(s), date, 100);
            }
        }
        f.grid().HourlyLine = true;  // one of the four families must be on
        // Any hourly lines that result do not disturb the check, because the loop below skips
        // names without the TRADEZONE prefix.
        f.grid().HourlyLineOpt = 8;
        f.grid().EuropeOpen = true;
        f.grid().UsOpen = true;
        DrawPriceLines(*f.window);
        std::vector<QString> times;
        std::vector<std::uint32_t> colours;
        for (const ChartObject* o : f.chart().objects()) {
            if (!o->name.startsWith(QLatin1String("TRADEZONE"))) continue;
            times.push_back(dt::formatTime(f.chart().GetJDate(QStringLiteral("NIFTY-EQ.close"), o->record1)));
            colours.push_back(o->color);
            EXPECT_EQ(o->lineStyle, 0) << c.what;
        }
        std::vector<QString> expected;
        for (const char* t : c.lines) expected.push_back(QString::fromLatin1(t));
        EXPECT_EQ(times, expected) << c.what;
        EXPECT_EQ(colours, c.colours) << c.what;
    }
}

TEST_F(DayLines, OpenPulseMarks) {
    twoBarDays(3);  // days open at 110, 120, 130 on records 1, 3, 5
    grid().EmbossOpenLine = true;
    DrawPriceLines(*window);
    // The newest day's open runs 300 records beyond the last bar.
    const ChartObject* newest = line(QStringLiteral("OPENPULS-H4"));
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(newest->record1, 5);
    // Six bars plus 300 records; the name takes the 4 from the last bar of the day before, not
    // from the line's first record.
    EXPECT_EQ(newest->record2, 306);
    EXPECT_DOUBLE_EQ(newest->value1, 130);
    EXPECT_EQ(newest->color, 60u);
    EXPECT_EQ(newest->lineStyle, 4);
    EXPECT_EQ(newest->attributeA, 1);
    // No later day follows the newest one, so there is no step to draw at its end.
    EXPECT_EQ(line(QStringLiteral("OPENPULS-V4")), nullptr);
    // Day 2's open is carried to day 3's first bar, where a step climbs to day 3's open.
    const ChartObject* carried = line(QStringLiteral("OPENPULS-H2"));
    const ChartObject* step = line(QStringLiteral("OPENPULS-V2"));
    ASSERT_NE(carried, nullptr);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(carried->record1, 3);
    EXPECT_EQ(carried->record2, 5);
    EXPECT_DOUBLE_EQ(carried->value1, 120);
    EXPECT_EQ(step->record1, 5);
    EXPECT_EQ(step->record2, 5);
    EXPECT_DOUBLE_EQ(step->value1, 130);
    // The step spans the two opens, from 120 to 130, at the record where the carried line ends.
    EXPECT_DOUBLE_EQ(step->value2, 120);
    const ChartObject* label = text(QStringLiteral("OPENPULSTEXT4"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, QStringLiteral("130"));
    EXPECT_EQ(label->record1, 5);
    EXPECT_EQ(chart().LineColor, 4242u);
}

TEST_F(DayLines, PriceGridAroundTheNewestDaysOpenToTwoDecimals) {
    bar(2023, 12, 14, 9, 15, 240, 260, 230, 250);
    bar(2023, 12, 15, 9, 15, 250.345, 260, 240, 250);  // "###.00" takes the half away from zero
    bar(2023, 12, 15, 9, 16, 250, 260, 240, 250);
    // Needed because the price grid is not drawn on its own.
    grid().OpenGridLine = true;
    grid().PrcGridLine = true;
    grid().PrcGridLineOpt = 1;
    grid().PrcGridVal = 10;
    DrawPriceLines(*window);
    // The base is the open of the day's first bar, 250.345 rounded to 250.35, and not the 250 of
    // the bar after it.
    EXPECT_DOUBLE_EQ(grid().PrcGridBasePrice, 250.35);
    ASSERT_NE(line(QStringLiteral("PRCGRID+1")), nullptr);
    // The first level above the base is 250.35 + 10 = 260.35, compared with a tolerance because
    // the sum is not exact in binary.
    EXPECT_NEAR(line(QStringLiteral("PRCGRID+1"))->value1, 260.35, 1e-9);
    EXPECT_GT(grid().PrcGridTextCount, 1);
}

}  // namespace
}  // namespace zentor
