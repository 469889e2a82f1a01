/*
 * Exercises the chart through its public interface: filling series, folding live ticks into bars,
 * reading by name or handle, keeping drawings, computing studies, moving the view, and saving and
 * loading JSON. Most tests start from a fixture that builds the price and volume panels; helpers
 * then write whole bars and read them back for comparison with hand-worked values. Records count
 * from 1, and their dates are doubles in days, so a minute is 1/1440 and a second 1/86400. Tests
 * that need another symbol, interval or session open build a chart of their own, and those need a
 * panel before a series can be added to it.
 */
#include "chart/control/ZentorChartX.h"

#include <gtest/gtest.h>
#include <QJsonDocument>

namespace zentor {
namespace {

const QString kSym = QStringLiteral("SBIN-EQ");
// Series of the scrip are named symbol plus field, so S(".close") gives "SBIN-EQ.close".
QString S(const char* suffix) { return kSym + QLatin1String(suffix); }

// The default day, 5 January 2026, is a Monday. Minutes are handed on unchecked, and the
// round-trip test passes values up to 75.
double at(int hour, int minute, int second = 0, int day = 5) {
    return ZentorChartX::JDateFromParts(2026, 1, day, hour, minute, second);
}

// A chart as chart building leaves it: price panel with open/high/low/close, volume panel.
class ChartFixture : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture object for each test, so no records, drawings or view
    // settings carry over. The price panel gets index 0 and the volume panel index 1, and the
    // tests use these numbers literally.
    void SetUp() override {
        chart.Symbol = kSym;
        const int price = chart.AddChartPanel();
        for (const char* f : {".open", ".high", ".low", ".close"}) {
            chart.AddSeries(S(f), ChartSeriesType::Candle, price);
        }
        chart.AddSeries(S(".volume"), ChartSeriesType::Volume, chart.AddChartPanel());
    }

    // Five appends with one date have to end up as one record, even when the record before it
    // carries the same date.
    void bar(double date, double o, double h, double l, double c, double v) {
        chart.AppendValue(S(".open"), date, o);
        chart.AppendValue(S(".high"), date, h);
        chart.AppendValue(S(".low"), date, l);
        chart.AppendValue(S(".close"), date, c);
        chart.AppendValue(S(".volume"), date, v);
    }

    // Reads one record in the order that bar() writes it, so a whole bar can be compared with a
    // single vector. The record number starts at 1.
    std::vector<double> ohlcv(int record) const {
        std::vector<double> r;
        for (const char* f : {".open", ".high", ".low", ".close", ".volume"}) {
            r.push_back(chart.GetValue(S(f), record));
        }
        return r;
    }

    ZentorChartX chart;
};

// ------------------------------------------------------------------ append, edit, set

TEST_F(ChartFixture, AppendAddsOneRecordPerBarWhateverTheDate) {
    bar(at(9, 15), 100, 101, 99, 100.5, 10);
    bar(at(9, 20), 100.5, 102, 100, 101, 20);
    bar(at(9, 20), 101, 103, 101, 102, 5);  // a second brick of the same bar date
    bar(at(9, 10), 102, 102, 101, 101, 1);  // an earlier date still goes to the end
    ASSERT_EQ(chart.RecordCount(), 4);
    // Record 3 holds the second 09:20 bar by itself. Merged into record 2 it would show an open of
    // 100.5, and the count above would be 3.
    EXPECT_EQ(ohlcv(3), (std::vector<double>{101, 103, 101, 102, 5}));
    EXPECT_EQ(chart.GetJDate(S(".close"), 3), at(9, 20));
    EXPECT_EQ(chart.GetJDate(S(".close"), 4), at(9, 10));

    chart.AppendValue(QStringLiteral("NoSuchSeries"), at(9, 25), 1);  // no error, no record
    EXPECT_EQ(chart.RecordCount(), 4);
}

TEST_F(ChartFixture, OwnSeriesPointsLandOnTheRecordsOfTheirDates) {
    // Six bars, five minutes apart, give records 1 to 6 dated 09:15 to 09:40.
    for (int i = 0; i < 6; ++i) bar(at(9, 15 + 5 * i), 100, 101, 99, 100, 1);
    // Unlike the price series, a series of this kind is placed by date: its values go to existing
    // records and do not lengthen the chart.
    ASSERT_TRUE(chart.AddSeries(QStringLiteral("DynamicTrend"), ChartSeriesType::Line, 0));
    // A strategy writes only some records, each at the date of its record.
    chart.AppendValue(QStringLiteral("DynamicTrend"), chart.GetJDate(S(".close"), 2), 98);
    chart.AppendValue(QStringLiteral("DynamicTrend"), chart.GetJDate(S(".close"), 5), 97);
    EXPECT_EQ(chart.RecordCount(), 6);
    EXPECT_EQ(chart.GetValue(QStringLiteral("DynamicTrend"), 2), 98);
    EXPECT_EQ(chart.GetValue(QStringLiteral("DynamicTrend"), 5), 97);
    // An empty record reads as a negative number, so a sign test is enough to tell "no value" from
    // a price.
    EXPECT_LT(chart.GetValue(QStringLiteral("DynamicTrend"), 3), 0);  // nothing there
    EXPECT_LT(chart.GetValue(QStringLiteral("DynamicTrend"), 6), 0);

    // Run again on the newest bar, the strategy writes the same date twice: no record is added.
    chart.AppendValue(QStringLiteral("DynamicTrend"), chart.GetJDate(S(".close"), 6), 96);
    chart.AppendValue(QStringLiteral("DynamicTrend"), chart.GetJDate(S(".close"), 6), 95);
    EXPECT_EQ(chart.RecordCount(), 6);
    // The later of two writes to the same record stays: 95, not 96.
    EXPECT_EQ(chart.GetValue(QStringLiteral("DynamicTrend"), 6), 95);
}

TEST_F(ChartFixture, EditByDateAndSetAtRecord) {
    bar(at(9, 15), 100, 101, 99, 100, 1);
    bar(at(9, 20), 100, 101, 99, 100, 1);
    bar(at(9, 25), 100, 101, 99, 100, 1);

    EXPECT_TRUE(chart.EditValue(S(".close"), at(9, 20), 111));      // the record with the date
    // 09:27:30 matches no record exactly. The newest record starting at or before it is the one of
    // 09:25, so record 3 gets the 122.
    EXPECT_TRUE(chart.EditValue(S(".close"), at(9, 27, 30), 122));  // the record covering it
    EXPECT_FALSE(chart.EditValue(S(".close"), at(9, 0), 1));        // before the first record
    EXPECT_FALSE(chart.EditValue(QStringLiteral("missing"), at(9, 20), 1));
    EXPECT_EQ(chart.GetValue(S(".close"), 2), 111);
    EXPECT_EQ(chart.GetValue(S(".close"), 3), 122);
    EXPECT_EQ(chart.GetValue(S(".close"), 1), 100);

    EXPECT_TRUE(chart.SetValueAtRecord(S(".high"), 1, 130));
    // With three records the valid numbers are 1 to 3. The calls with 0 and 4 test the first
    // number outside on either side.
    EXPECT_FALSE(chart.SetValueAtRecord(S(".high"), 0, 1));
    EXPECT_FALSE(chart.SetValueAtRecord(S(".high"), 4, 1));
    EXPECT_EQ(chart.GetValue(S(".high"), 1), 130);
    EXPECT_EQ(chart.RecordCount(), 3);  // neither edit nor set adds records
}

TEST_F(ChartFixture, TickFoldsIntoTheBarOrStartsExactlyOneRecord) {
    // The history's last bar was opened by a 09:17 candle: it still covers 09:15 to 09:20.
    bar(at(9, 15), 100, 101, 99, 100, 10);
    bar(at(9, 17), 100, 102, 98, 101, 20);

    // The fixture sets no bar interval, so the chart's default applies here, which the times in
    // this test show to be five minutes.
    chart.TickAppend(S(".close"), at(9, 19, 59), 104);
    chart.TickAppend(S(".volume"), at(9, 19, 59), 3);
    chart.TickAppend(S(".close"), at(9, 19, 59), 97);
    ASSERT_EQ(chart.RecordCount(), 2);
    // The open stays 100. The tick at 104 lifts the high from 102, the tick at 97 lowers the low
    // from 98 and is the last price, so it is the close. Volume adds up: 20 + 3 = 23.
    EXPECT_EQ(ohlcv(2), (std::vector<double>{100, 104, 97, 97, 23}));

    chart.TickAppend(S(".close"), at(9, 20, 7), 97.5);
    chart.TickAppend(S(".volume"), at(9, 20, 7), 4);
    ASSERT_EQ(chart.RecordCount(), 3);
    // The first price of a new bar fills open, high, low and close alike. Volume starts again at 4
    // and does not go on from the 23 of the bar before.
    EXPECT_EQ(ohlcv(3), (std::vector<double>{97.5, 97.5, 97.5, 97.5, 4}));
    EXPECT_EQ(chart.GetJDate(S(".close"), 3), at(9, 20));  // dated at its minute, as history is

    // A gap of several bars still starts one record only.
    chart.TickAppend(S(".close"), at(10, 3, 1), 99);
    EXPECT_EQ(chart.RecordCount(), 4);
    EXPECT_EQ(chart.GetValue(S(".open"), 4), 99);
}

TEST_F(ChartFixture, TickBucketsFollowTheExchangeOpenOfTheFirstDay) {
    // A case puts a newest record on a chart, sends one tick and tells whether that tick must open
    // a record. openSeconds counts from midnight, so 09:15 is 33300.
    struct Case {
        const char* what;
        int interval;
        int openSeconds;
        double newest;
        double tick;
        bool newRecord;
    };
    // Bars are counted from the session open. For 45 minutes from 09:15, a tick at 10:30 is 75
    // minutes in and belongs to the second bar, 10:00 to 10:45. A daily bar likewise runs from
    // open to open: 09:10 on the 6th is 23 hours 55 minutes after 09:15 on the 5th and still folds
    // into it.
    const Case cases[] = {
        // 45-minute bars from 09:15: 09:15, 10:00, 10:45. A midnight grid would cut at 10:30.
        {"45m same bar", 45, 9 * 3600 + 15 * 60, at(10, 0), at(10, 30), false},
        {"45m next bar", 45, 9 * 3600 + 15 * 60, at(10, 0), at(10, 45), true},
        {"MCX open 09:00", 15, 9 * 3600, at(9, 0), at(9, 14, 59), false},
        {"MCX next", 15, 9 * 3600, at(9, 0), at(9, 15), true},
        {"daily pre-open print", 1440, 9 * 3600 + 15 * 60, at(9, 15), at(9, 10, 0, 6), false},
        {"daily next day", 1440, 9 * 3600 + 15 * 60, at(9, 15), at(9, 15, 0, 6), true},
        {"interval 0 is 5", 0, 9 * 3600 + 15 * 60, at(9, 15), at(9, 20), true},
    };
    for (const Case& c : cases) {
        // Each case gets a new chart, with interval and session open set before the first record
        // is written.
        ZentorChartX x;
        x.AddChartPanel();
        x.AddSeries(QStringLiteral("A.close"), ChartSeriesType::Line, 0);
        x.setBarInterval(c.interval);
        x.setSessionOpenSeconds(c.openSeconds);
        // Record 1 is dated 09:15 when the newest record is later than that, and otherwise it is
        // the newest record itself. The 45-minute cases therefore start with two records, while
        // the 09:00 cases start with one.
        x.AppendValue(QStringLiteral("A.close"), at(9, 15) < c.newest ? at(9, 15) : c.newest, 1);
        // Skipped when record 1 already is the newest record, as a second append of the same date
        // could change the starting state.
        if (c.newest != x.GetJDate(QString(), 1)) x.AppendValue(QStringLiteral("A.close"), c.newest, 1);
        // The starting count differs from case to case, so the check below compares with this
        // number and not with a fixed one.
        const int before = x.RecordCount();
        // The name is written in another case on purpose of the lookup rule: ticks find their
        // series whatever the capitals.
        x.TickAppend(QStringLiteral("a.CLOSE"), c.tick, 2);
        EXPECT_EQ(x.RecordCount(), before + (c.newRecord ? 1 : 0)) << c.what;
    }
}

// Weekly and monthly bars are calendar weeks (Monday to Sunday) and calendar months, as the
// vendor's history gives them, whatever day the newest bar began on.
TEST(ZentorChartX, WeeklyAndMonthlyTicksFollowTheCalendar) {
    const auto day = [](int month, int d, int hour, int minute) {
        return ZentorChartX::JDateFromParts(2026, month, d, hour, minute, 0);
    };
    struct Case {
        const char* what;
        int interval;
        double newest;
        double tick;
        bool newRecord;
    };
    // Plain day counts would fail here. Seven days from Tuesday 6 January reach to the 13th and
    // would swallow the tick of Monday the 12th. Thirty days from 1 January 09:15 end on the 31st
    // at 09:15, so the tick at 10:00 that day would open a bar too early, and thirty days from 2
    // February would run past 2 March.
    const Case cases[] = {
        {"week begun on a Tuesday, its Friday", 10080, day(1, 6, 9, 15), day(1, 9, 15, 0), false},
        {"week begun on a Tuesday, next Monday", 10080, day(1, 6, 9, 15), day(1, 12, 9, 20), true},
        {"week, its Sunday", 10080, day(1, 5, 9, 15), day(1, 11, 10, 0), false},
        {"January, its 31st", 43200, day(1, 1, 9, 15), day(1, 31, 10, 0), false},
        {"January, 2 February", 43200, day(1, 1, 9, 15), day(2, 2, 9, 20), true},
        {"February, its 28th", 43200, day(2, 2, 9, 15), day(2, 28, 9, 20), false},
        {"February, 2 March", 43200, day(2, 2, 9, 15), day(3, 2, 9, 20), true},
    };
    for (const Case& c : cases) {
        ZentorChartX x;
        x.AddChartPanel();
        x.AddSeries(QStringLiteral("A.close"), ChartSeriesType::Line, 0);
        x.setBarInterval(c.interval);
        x.setSessionOpenSeconds(9 * 3600 + 15 * 60);
        // A much older record 1, from a Tuesday in March 2025, makes buckets counted from the
        // first record differ from calendar ones. With the newest record the chart holds two, so
        // the result is 2 or 3.
        x.AppendValue(QStringLiteral("A.close"), ZentorChartX::JDateFromParts(2025, 3, 4, 9, 15, 0), 1);
        x.AppendValue(QStringLiteral("A.close"), c.newest, 1);
        x.TickAppend(QStringLiteral("A.close"), c.tick, 2);
        EXPECT_EQ(x.RecordCount(), c.newRecord ? 3 : 2) << c.what;
    }
}

TEST(ZentorChartX, TickOnAnEmptyChartStartsRecordOne) {
    ZentorChartX x;
    x.AddChartPanel();
    x.AddSeries(QStringLiteral("A.close"), ChartSeriesType::Line, 0);
    // There is no newest bar to compare the tick with, so it has to create the record before its
    // price can be stored.
    x.TickAppend(QStringLiteral("A.close"), at(11, 2, 30), 5);
    ASSERT_EQ(x.RecordCount(), 1);
    EXPECT_EQ(x.GetValue(QStringLiteral("A.close"), 1), 5);
}

TEST_F(ChartFixture, TrailingStopSeriesAppendsOnNewBarAndEditsOnLaterTicks) {
    bar(at(9, 15), 100, 101, 99, 100, 1);
    chart.AddSeries(QStringLiteral("TRAILING STOPLOSS"), ChartSeriesType::Line, 0);
    // Added in capitals and used in small letters from here on, so every access below also depends
    // on lookups ignoring case.
    const QString tsl = QStringLiteral("trailing stoploss");

    chart.TickAppend(S(".close"), at(9, 20, 4), 101);  // a new bar
    // The sign of the stop at the newest record decides what a caller does next. Negative means
    // the bar is new and has no stop yet, so the value is appended; zero or more means there is
    // one, so it is edited.
    ASSERT_LT(chart.GetValue(tsl, chart.RecordCount()), 0);
    // The tick's own time, 09:20:04, is passed and not the record's 09:20. The value must still
    // land on record 2 and not start a third record.
    chart.AppendValue(tsl, at(9, 20, 4), 95.5);
    chart.TickAppend(S(".close"), at(9, 21, 9), 102);
    ASSERT_GE(chart.GetValue(tsl, chart.RecordCount()), 0);
    chart.EditValue(tsl, at(9, 21, 9), 96);
    // One bar from history and one from the ticks: neither the append nor the edit of the stop
    // added a record.
    EXPECT_EQ(chart.RecordCount(), 2);
    EXPECT_EQ(chart.GetValue(tsl, 2), 96);
    EXPECT_LT(chart.GetValue(tsl, 1), 0);
}

// ------------------------------------------------------------------ reading rules and names

TEST_F(ChartFixture, ReadingRulesAndCaseInsensitiveNames) {
    bar(at(9, 15), 100, 101, 99, 100, 10);
    EXPECT_EQ(chart.GetValue(QStringLiteral("sbin-eq.CLOSE"), 1), 100);
    // A known series read outside the records gives 0, while an unknown series gives a negative
    // number. Callers that test the sign must therefore keep the record number in range.
    EXPECT_EQ(chart.GetValue(S(".close"), 0), 0);
    EXPECT_EQ(chart.GetValue(S(".close"), 2), 0);
    EXPECT_EQ(chart.GetJDate(S(".close"), 2), 0);
    EXPECT_LT(chart.GetValue(QStringLiteral("nothing"), 1), 0);
    EXPECT_EQ(chart.GetPanelBySeriesName(QStringLiteral("SBIN-EQ.Volume")), 1);
    EXPECT_EQ(chart.GetPanelBySeriesName(QStringLiteral("nothing")), -1);
    // Names that differ only in capitals count as the same series, so this is refused as a
    // duplicate.
    EXPECT_FALSE(chart.AddSeries(QStringLiteral("sbin-eq.close"), ChartSeriesType::Line, 0));
    EXPECT_FALSE(chart.AddSeries(QStringLiteral("x"), ChartSeriesType::Line, 7));  // no such panel
    EXPECT_TRUE(chart.RemoveSeries(QStringLiteral("SBIN-EQ.VOLUME")));
    EXPECT_EQ(chart.GetPanelBySeriesName(S(".volume")), -1);
}

// A name looked up again and again (a live tick's) keeps finding its series, and finds the new one
// once the series it named has gone and another of that name has come.
TEST_F(ChartFixture, NamesLookedUpAgainFollowSeriesThatGoAndCome) {
    bar(at(9, 15), 100, 101, 99, 100, 10);
    const QString own = QStringLiteral("Own");
    ASSERT_TRUE(chart.AddSeries(own, ChartSeriesType::Line, 0));
    // All three appends carry the date of record 1 and overwrite each other with 5, 6 and 7, which
    // leaves 7.
    for (int i = 0; i < 3; ++i) chart.AppendValue(own, at(9, 15), 5 + i);
    EXPECT_EQ(chart.GetValue(own, 1), 7);
    for (const char* f : {".open", ".high", ".low", ".close", ".volume"}) chart.GetValue(S(f), 1);  // more names

    ASSERT_TRUE(chart.RemoveSeries(QStringLiteral("OWN")));
    // A lookup that remembered the removed series would still give 7 here.
    EXPECT_LT(chart.GetValue(own, 1), 0) << "the removed series is gone";
    ASSERT_TRUE(chart.AddSeries(QStringLiteral("own"), ChartSeriesType::Line, 0));
    EXPECT_LT(chart.GetValue(own, 1), 0) << "the new series of that name holds nothing yet";
    chart.AppendValue(own, at(9, 15), 42);
    // Both spellings have to reach the new series, also the one that named the removed series
    // before.
    EXPECT_EQ(chart.GetValue(QStringLiteral("own"), 1), 42);
    EXPECT_EQ(chart.GetValue(own, 1), 42);

    chart.ClearAll();
    EXPECT_EQ(chart.GetPanelBySeriesName(own), -1);
}

// ------------------------------------------------------------------ objects

TEST_F(ChartFixture, ObjectsAreKeyedByKindAndName) {
    // LineColor acts as a pen: an object takes the colour that is set when it is added, and a
    // later change leaves it alone. The line keeps 255 although the pen turns to 65280 next.
    chart.LineColor = 255;
    chart.AddLineObject(0, 101, 0, 101, 300, QStringLiteral("TARGET"));
    chart.LineColor = 65280;
    // Shares the name "TARGET" with the line above. Both stay, because the kind is part of the
    // key.
    chart.AddSymbolObject(0, 99, 1, QStringLiteral("BtBuy.bmp"), QStringLiteral("TARGET"),
                          QStringLiteral("tip"));
    chart.AddBuiltInSymbol(0, 99, 1, ChartObjectKind::BuySymbol, QStringLiteral("1BUY"), QString());
    chart.AddStaticText(0, QStringLiteral("12.5%"), QStringLiteral("T1"), 16711680, false, 40, 50);

    EXPECT_EQ(chart.GetObjectCount(ChartObjectKind::Line), 1);
    EXPECT_EQ(chart.GetObjectCount(ChartObjectKind::PictureMarker), 1);
    EXPECT_EQ(chart.GetObjectCount(ChartObjectKind::BuySymbol), 1);
    EXPECT_EQ(chart.GetObjectCount(ChartObjectKind::StaticText), 1);
    EXPECT_EQ(chart.object(ChartObjectKind::Line, QStringLiteral("TARGET"))->color, 255u);
    EXPECT_EQ(chart.object(ChartObjectKind::PictureMarker, QStringLiteral("TARGET"))->picture,
              QStringLiteral("BtBuy.bmp"));
    // A static text takes its colour from its own argument and not from the pen, which is 65280 at
    // this point.
    EXPECT_EQ(chart.object(ChartObjectKind::StaticText, QStringLiteral("T1"))->color, 16711680u);
    EXPECT_EQ(chart.object(ChartObjectKind::Line, QStringLiteral("target")), nullptr);  // keys are exact

    // The same key again replaces the object; per-object settings and the two points.
    chart.AddLineObject(0, 105, 0, 105, 300, QStringLiteral("TARGET"));
    EXPECT_EQ(chart.GetObjectCount(ChartObjectKind::Line), 1);
    chart.ObjectSelectable(ChartObjectKind::Line, QStringLiteral("TARGET"), false);
    chart.ObjectLineStyle(ChartObjectKind::Line, QStringLiteral("TARGET"), 3);
    chart.ObjectAttributeA(ChartObjectKind::Line, QStringLiteral("TARGET"), -1);
    // Each point is given here as record, then value. AddLineStudy takes the value first, so
    // arguments cannot be copied from one call to the other.
    ASSERT_TRUE(chart.SetObjectPosition(ChartObjectKind::Line, QStringLiteral("TARGET"), 2, 106, 9, 107));
    // Looked up after the changes, and read only before the line is removed further down.
    const ChartObject* t = chart.object(ChartObjectKind::Line, QStringLiteral("TARGET"));
    EXPECT_FALSE(t->selectable);
    EXPECT_EQ(t->lineStyle, 3);
    EXPECT_EQ(t->attributeA, -1);
    EXPECT_EQ(t->color, 65280u);  // the pen colour when it was added again
    EXPECT_EQ(std::make_tuple(t->record1, t->value1, t->record2, t->value2),
              std::make_tuple(2, 106.0, 9, 107.0));

    EXPECT_FALSE(chart.RemoveObject(ChartObjectKind::Line, QStringLiteral("nothing")));
    EXPECT_FALSE(chart.SetObjectPosition(ChartObjectKind::Line, QStringLiteral("nothing"), 1, 1, 1, 1));
    EXPECT_TRUE(chart.RemoveObject(ChartObjectKind::Line, QStringLiteral("TARGET")));
    EXPECT_EQ(chart.GetObjectCount(ChartObjectKind::Line), 0);
    // Removing the line must leave the picture marker with the same name in place.
    EXPECT_NE(chart.object(ChartObjectKind::PictureMarker, QStringLiteral("TARGET")), nullptr);

    chart.ClearDrawings();
    // ClearDrawings also takes away markers, not just objects of the Drawing kind.
    EXPECT_EQ(chart.GetObjectCount(ChartObjectKind::PictureMarker), 0);
}

// A line study placed with the mouse is a drawing that keeps its study type through the drawings
// file, and placing it again under the same key replaces it.
TEST_F(ChartFixture, PlacedLineStudyCarriesItsStudyType) {
    chart.LineColor = 255;
    // The arguments are study type, panel, first value, first record, second value, second record
    // and key. The tuple compared below shows which field each one reaches.
    chart.AddLineStudy(7, 0, 101.5, 3, 108.25, 12, QStringLiteral("Fib"));
    chart.AddLineStudy(1, 0, 100, 2, 104, 6, QStringLiteral("Test z-Order Back"));
    chart.AddUserDefinedText(0, 99, 4, QStringLiteral("note"), QStringLiteral("T"));
    // The user text is of the Drawing kind too, so two studies and one text make three.
    EXPECT_EQ(chart.GetObjectCount(ChartObjectKind::Drawing), 3);
    const ChartObject* fib = chart.object(ChartObjectKind::Drawing, QStringLiteral("Fib"));
    ASSERT_NE(fib, nullptr);
    EXPECT_EQ(fib->studyType, 7);
    EXPECT_EQ(std::make_tuple(fib->panel, fib->record1, fib->value1, fib->record2, fib->value2, fib->color),
              std::make_tuple(0, 3, 101.5, 12, 108.25, 255u));
    EXPECT_EQ(chart.object(ChartObjectKind::Drawing, QStringLiteral("T"))->studyType, -1);  // a text

    ZentorChartX other;
    // Saved and loaded with the Objects part alone, into a chart that has no panels, series or
    // records.
    ASSERT_TRUE(other.fromJson(chart.toJson(ZentorChartX::Objects), ZentorChartX::Objects));
    EXPECT_EQ(other.object(ChartObjectKind::Drawing, QStringLiteral("Fib"))->studyType, 7);
    EXPECT_EQ(other.object(ChartObjectKind::Drawing, QStringLiteral("Test z-Order Back"))->studyType, 1);

    // Type 0 is a real study type, distinct from the -1 of a text. The count stays 3 because the
    // key "Fib" is already taken.
    chart.AddLineStudy(0, 0, 100, 1, 102, 2, QStringLiteral("Fib"));
    EXPECT_EQ(chart.GetObjectCount(ChartObjectKind::Drawing), 3);
    EXPECT_EQ(chart.object(ChartObjectKind::Drawing, QStringLiteral("Fib"))->studyType, 0);
}

TEST_F(ChartFixture, EnumerationReportsEachObjectOnceInAFixedOrder) {
    chart.AddSeries(QStringLiteral("DynamicTrend"), ChartSeriesType::Line, 0);
    chart.AddIndicatorSeries(0, QStringLiteral("Simple Moving Average"), 0, true);
    for (int i = 1; i <= 200; ++i) chart.AddLineObject(0, i, i, i, i + 1, QStringLiteral("L%1").arg(i));
    // Removes the lines whose number is not a multiple of 3. L3, L6 and so on to L198 remain,
    // which is 66 lines, with gaps throughout the original order.
    for (int i = 1; i <= 200; ++i) {
        if (i % 3 != 0) chart.RemoveObject(ChartObjectKind::Line, QStringLiteral("L%1").arg(i));
    }
    chart.AddStaticText(0, QStringLiteral("x"), QStringLiteral("Text"), 0, true, 1, 1);
    chart.AddLineObject(0, 1, 1, 1, 1, QStringLiteral("L3"));  // replaced in place

    std::vector<std::tuple<QString, int, int>> seen;
    // The handler must be set before EnumerateObjects runs. It collects into a local vector, so
    // order and repeats can be checked afterwards.
    chart.events().ObjectEnumerated = [&](const QString& name, int number, int kind) {
        seen.emplace_back(name, number, kind);
    };
    chart.EnumerateObjects();

    // Two series, 66 lines and one text. The fixture's own price and volume series are not
    // reported.
    ASSERT_EQ(seen.size(), 2u + 66u + 1u);
    EXPECT_EQ(seen[0], std::make_tuple(QStringLiteral("DynamicTrend"), 0, ChartObjectKind::LineSeries));
    EXPECT_EQ(seen[1],
              std::make_tuple(QStringLiteral("Simple Moving Average"), 0, ChartObjectKind::IndicatorSeries));
    // The lines come in the order they were added: k = 0 is L3 and k = 65 is L198. L3 was added
    // again last, so finding it first shows that a replacement keeps its place.
    for (int k = 0; k < 66; ++k) {
        EXPECT_EQ(std::get<0>(seen[2 + static_cast<std::size_t>(k)]), QStringLiteral("L%1").arg(3 * (k + 1)));
    }
    EXPECT_EQ(std::get<0>(seen.back()), QStringLiteral("Text"));
    // Series can be counted by kind like other objects, and the candle series do not count as line
    // series.
    EXPECT_EQ(chart.GetObjectCount(ChartObjectKind::IndicatorSeries), 1);
    EXPECT_EQ(chart.GetObjectCount(ChartObjectKind::LineSeries), 1);
}

// ------------------------------------------------------------------ studies

TEST_F(ChartFixture, StudiesComputeThroughTheEngineAndFollowTheData) {
    int computations = 0;
    ChartStudyEngine engine;
    // Gives a new study its starting parameters. They are stored from index 0, but the chart's
    // parameter calls count from 1, so "parameter 2" is parameters[1].
    engine.fillDefaults = [](ChartStudy& s, const QString& symbol) {
        s.parameters = {{symbol + ".close", 0, true}, {QString(), 2, false}};
    };
    // A "study" that is the close plus parameter 2, with a companion at minus.
    engine.compute = [&](const ChartStudy& s, const ZentorChartX& c) {
        ++computations;
        std::vector<double> up, down;
        // The engine reads the chart through the same 1-based calls as any caller and returns one
        // value per record.
        for (int r = 1; r <= c.RecordCount(); ++r) {
            up.push_back(c.GetValue(s.parameters[0].text, r) + s.parameters[1].value);
            down.push_back(c.GetValue(s.parameters[0].text, r) - s.parameters[1].value);
        }
        // An output is named by a suffix to the study's name. The empty suffix is the study's own
        // series, and " Bottom" becomes "Band Bottom".
        return ChartStudyEngine::Outputs{{QString(), up}, {QStringLiteral(" Bottom"), down}};
    };
    chart.setStudyEngine(engine);
    bar(at(9, 15), 100, 101, 99, 100, 1);

    ASSERT_TRUE(chart.AddIndicatorSeries(103, QStringLiteral("Band"), 0, false));
    EXPECT_FALSE(chart.AddIndicatorSeries(103, QStringLiteral("band"), 0, false));
    EXPECT_EQ(chart.GetIndicatorCountByType(103), 1);
    // With a close of 100 and the default parameter of 2, the band is at 102 and its companion at
    // 98.
    EXPECT_EQ(chart.GetValue(QStringLiteral("Band"), 1), 102);
    EXPECT_EQ(chart.GetValue(QStringLiteral("BAND BOTTOM"), 1), 98);
    EXPECT_EQ(chart.IndicatorParamCount(QStringLiteral("Band")), 2);

    // A changed parameter and a new bar both make the earlier result out of date, so the next read
    // must compute again.
    chart.IndicatorParamValue(QStringLiteral("Band"), 2, 5);
    bar(at(9, 20), 110, 111, 109, 110, 1);
    // The view reads whole series at once: they come computed too.
    const auto bottom = chart.SeriesData(QStringLiteral("band bottom"));
    // The closes 100 and 110 less the new parameter 5 give 95 and 105, so the older record was
    // computed again as well.
    EXPECT_EQ(std::vector<double>(bottom.begin(), bottom.end()), (std::vector<double>{95, 105}));
    EXPECT_TRUE(chart.SeriesData(QStringLiteral("nothing")).empty());
    // Taken after the read above has brought the study up to date, so any increase from here on
    // would be a needless computation.
    const int before = computations;
    EXPECT_EQ(chart.GetValue(QStringLiteral("Band"), 2), 115);
    EXPECT_EQ(chart.GetValue(QStringLiteral("Band Bottom"), 1), 95);
    EXPECT_EQ(computations, before);  // one computation serves all reads

    chart.AddSeries(QStringLiteral("Own"), ChartSeriesType::Line, 0);
    chart.AppendValue(QStringLiteral("Own"), at(9, 20), 1);  // a strategy series does not touch studies
    chart.GetValue(QStringLiteral("Band"), 2);
    EXPECT_EQ(computations, before);

    // Removing a study takes its companion series with it and lowers the count for its type.
    EXPECT_TRUE(chart.RemoveSeries(QStringLiteral("band")));
    EXPECT_EQ(chart.GetPanelBySeriesName(QStringLiteral("Band Bottom")), -1);
    EXPECT_EQ(chart.GetIndicatorCountByType(103), 0);
}

// An engine that writes into the chart's own series: the study's series exist as soon as it is
// added, setting its parameters right after costs nothing, and it is computed once, when read.
// Handles reach the same series as names, and retire when a series goes.
TEST_F(ChartFixture, StudiesWrittenInPlaceAreComputedOnceWhenRead) {
    int computations = 0;
    ChartStudyEngine engine;
    engine.fillDefaults = [](ChartStudy& s, const QString& symbol) {
        s.parameters = {{symbol + ".close", 0, true}, {QString(), 14, false}};
    };
    // Names the output series without computing anything, which lets the chart create them when
    // the study is added.
    engine.outputSuffixes = [](const ChartStudy&) { return std::vector<QString>{QString(), QStringLiteral(" Low")}; };
    // out points to the chart's own vectors, in the order of the suffixes above: out[0] is the
    // study itself and out[1] its " Low" series.
    engine.computeInto = [&](const ChartStudy& s, const ZentorChartX& c, std::span<std::vector<double>* const> out) {
        ++computations;
        const auto close = c.SeriesData(c.FindSeries(s.parameters[0].text));
        // assign replaces the old content and gives the vector one value per close, so results of
        // an earlier run with fewer records do not remain.
        out[0]->assign(close.begin(), close.end());
        out[1]->assign(close.begin(), close.end());
        for (double& v : *out[0]) v += s.parameters[1].value;
        for (double& v : *out[1]) v -= s.parameters[1].value;
    };
    chart.setStudyEngine(engine);
    bar(at(9, 15), 100, 101, 99, 100, 1);
    bar(at(9, 20), 110, 111, 109, 110, 1);

    ASSERT_TRUE(chart.AddIndicatorSeries(0, QStringLiteral("SMA 20"), 0, false));
    EXPECT_TRUE(chart.HasSeries(QStringLiteral("sma 20 low")));
    chart.IndicatorParamValue(QStringLiteral("SMA 20"), 2, 20);
    // Adding the study, asking whether its companion exists and setting a parameter must not start
    // a computation.
    EXPECT_EQ(computations, 0);
    // The close of 110 plus 20 gives 130. The default parameter of 14 would give 124, so this also
    // shows that the new value was used.
    EXPECT_EQ(chart.GetValue(QStringLiteral("SMA 20"), 2), 130);
    EXPECT_EQ(chart.GetValue(QStringLiteral("SMA 20 Low"), 1), 80);
    // The first read filled both outputs, so reading the companion costs no second run.
    EXPECT_EQ(computations, 1);

    const ZentorChartX::SeriesHandle close = chart.FindSeries(S(".CLOSE"));
    ASSERT_TRUE(close);
    EXPECT_EQ(chart.GetValue(close, 2), 110);
    EXPECT_EQ(chart.GetValue(close, 3), 0);  // outside the records
    chart.AppendValue(close, at(9, 25), 120);  // a close alone opens a record
    EXPECT_EQ(chart.RecordCount(), 3);
    // Only the close was written to record 3, so its open stays empty and reads as NoValue.
    EXPECT_EQ(chart.GetValue(S(".open"), 3), ZentorChartX::NoValue);
    // The new close of 120 plus the parameter 20.
    EXPECT_EQ(chart.GetValue(QStringLiteral("SMA 20"), 3), 140);  // the new record recomputes it
    EXPECT_EQ(computations, 2);

    EXPECT_TRUE(chart.RemoveSeries(QStringLiteral("SMA 20")));
    // The close series itself is still there. Handles retire on any such removal, also those to
    // other series, so a caller has to look them up again after series change.
    EXPECT_FALSE(chart.HasSeries(close));  // retired with the change of series
    // A retired handle reads as NoValue for a record that does exist, unlike the 0 that a valid
    // handle gives outside the records.
    EXPECT_EQ(chart.GetValue(close, 2), ZentorChartX::NoValue);
    chart.AppendValue(close, at(9, 30), 1);  // a retired handle writes nothing
    EXPECT_EQ(chart.RecordCount(), 3);
    // A new lookup by name reaches the untouched series again.
    EXPECT_EQ(chart.GetValue(chart.FindSeries(S(".close")), 2), 110);
}

// The block extremes of a price series follow every kind of write: appends, a value written over
// an extreme (up and down), an empty value, a record skipped by one series, a live tick.
TEST_F(ChartFixture, BlockExtremesFollowTheWrites) {
    constexpr int kBlock = ZentorChartX::kBlockRecords;
    // Three full blocks and five records more, so the last block is only partly filled. Highs run
    // from 100 to 116 and lows from 78 to 90, in cycles of 17 and 13 records.
    for (int i = 0; i < 3 * kBlock + 5; ++i) bar(at(9, 15) + i / 1440.0, 100, 100 + i % 17, 90 - i % 13, 95, 1);
    chart.SetValueAtRecord(S(".high"), 16, 500);
    // Raising a block's highest value is a simple comparison, but taking it back down is not: the
    // 500 must disappear from the block and the next highest value be found among its other
    // records.
    chart.SetValueAtRecord(S(".high"), 16, 101);  // the block's highest value written down again
    chart.SetValueAtRecord(S(".low"), kBlock + 3, std::nan(""));
    // Below the 78 that the bars reach at the lowest, so it has to become its block's low.
    chart.SetValueAtRecord(S(".low"), 2 * kBlock + 7, 10);
    chart.AppendValue(S(".close"), at(9, 15) + (3 * kBlock + 5) / 1440.0, 95);  // the others skip it
    chart.AppendValue(S(".high"), at(9, 15) + (3 * kBlock + 6) / 1440.0, 300);
    // With one-minute bars the tick one second later falls into the record just opened by the high
    // of 300, and its price lifts that high to 320.
    chart.setBarInterval(1);
    chart.TickAppend(S(".close"), at(9, 15) + (3 * kBlock + 6) / 1440.0 + 1 / 86400.0, 320);

    for (const char* field : {".high", ".low"}) {
        SCOPED_TRACE(field);
        const auto handle = chart.FindSeries(S(field));
        // Both extremes are checked for both series. The names highs and lows refer to the blocks,
        // not to the field.
        const auto highs = chart.SeriesBlockMax(handle), lows = chart.SeriesBlockMin(handle);
        const auto values = chart.SeriesData(handle);
        // Rounded up, so that a partly filled last block counts as one.
        ASSERT_EQ(highs.size(), (values.size() + kBlock - 1) / kBlock);
        ASSERT_EQ(lows.size(), highs.size());
        for (std::size_t k = 0; k < highs.size(); ++k) {
            // Starting values far outside the prices, so the first value read replaces them.
            double high = -1e300, low = 1e300;
            // r is an index from 0, hence the record r + 1 below. The upper bound stops at the
            // last value when the block is not full.
            for (std::size_t r = k * kBlock; r < std::min(values.size(), (k + 1) * kBlock); ++r) {
                // The expected extremes come from the values as GetValue reports them. A record
                // that the series skipped reads as NoValue, which is negative, and so counts
                // towards the block's low.
                const double v = chart.GetValue(handle, static_cast<int>(r) + 1);
                high = std::max(high, v);
                low = std::min(low, v);
            }
            EXPECT_EQ(highs[k], high) << "block " << k;
            EXPECT_EQ(lows[k], low) << "block " << k;
        }
    }
    EXPECT_TRUE(chart.SeriesBlockMax(chart.FindSeries(QStringLiteral("nothing"))).empty());
}

// ------------------------------------------------------------------ view

TEST_F(ChartFixture, ViewRangeZoomAndScroll) {
    for (int i = 0; i < 80; ++i) bar(at(9, 15) + i / 1440.0, 100, 101, 99, 100, 1);
    EXPECT_EQ(chart.FirstVisibleRecord(), 1);  // until set, everything shows
    EXPECT_EQ(chart.LastVisibleRecord(), 80);

    // The first visible record may lie before record 1, which leaves empty room on the left. From
    // -20 to 80 is 101 positions, counting both ends.
    chart.setFirstVisibleRecord(80 - 100);
    chart.setLastVisibleRecord(80);
    EXPECT_EQ(chart.FirstVisibleRecord(), -20);
    EXPECT_EQ(chart.DisplayedRecordCount(), 101);
    chart.ScrollLeft(30);  // nothing older than record 1 to scroll to
    EXPECT_EQ(chart.FirstVisibleRecord(), -20);

    chart.ResetZoom();
    // Zooming moves the left edge and keeps the right one: 1 + 30 = 31, with record 80 still last.
    chart.ZoomIn(30);
    EXPECT_EQ(chart.FirstVisibleRecord(), 31);
    chart.ZoomIn(1000);  // at least five records stay
    // Records 76 to 80 are the five that remain. Zooming out by 30 then gives 76 - 30 = 46.
    EXPECT_EQ(chart.FirstVisibleRecord(), 76);
    chart.ZoomOut(30);
    EXPECT_EQ(chart.FirstVisibleRecord(), 46);
    chart.ScrollLeft(30);
    // Scrolling moves both edges by 30, from 46 and 80 to 16 and 50, so the width of 35 records
    // stays.
    EXPECT_EQ(std::make_pair(chart.FirstVisibleRecord(), chart.LastVisibleRecord()), std::make_pair(16, 50));
    chart.ScrollRight(100);
    // A scroll of 100 stops when the last record is reached, and the width of 35 is kept.
    EXPECT_EQ(std::make_pair(chart.FirstVisibleRecord(), chart.LastVisibleRecord()), std::make_pair(46, 80));
    chart.setDisplayedRecordCount(10);
    // The right edge stays at 80, so ten records start at 80 - 10 + 1 = 71.
    EXPECT_EQ(chart.FirstVisibleRecord(), 71);
}

TEST_F(ChartFixture, VisibleExtremesScaleMarksAndPixels) {
    for (int i = 1; i <= 10; ++i) bar(at(9, 15) + i / 1440.0, 100 + i, 101 + i, 99 + i, 100 + i, 1);
    chart.setFirstVisibleRecord(4);
    chart.setLastVisibleRecord(6);
    // Bar i has a high of 101 + i and a low of 99 + i. For records 4 to 6 this gives 107 and 103;
    // over the whole chart the high is 111.
    EXPECT_EQ(chart.GetVisibleMaxValue(S(".high")), 107);
    EXPECT_EQ(chart.GetVisibleMinValue(S(".low")), 103);
    EXPECT_EQ(chart.GetMaxValue(S(".high")), 111);
    // An unknown series gives 0 here, not the negative number that GetValue returns.
    EXPECT_EQ(chart.GetVisibleMaxValue(QStringLiteral("none")), 0);

    chart.AddValueScaleMark(S(".close"), 105.5);
    EXPECT_EQ(chart.valueScaleMarks(0).size(), 1u);
    chart.ClearValueScaleMarks(0);
    EXPECT_TRUE(chart.valueScaleMarks(0).empty());

    // The top of panel 1 is also the bottom of the price panel, which now covers the pixels from 0
    // to 400.
    chart.setPanelTop(1, 400);
    EXPECT_EQ(chart.GetYPixel(107), 0);    // the top of the price panel shows the visible high
    EXPECT_EQ(chart.GetYPixel(103), 400);  // its bottom the visible low
    // Halfway down the panel lies the middle of the visible range, (107 + 103) / 2 = 105.
    EXPECT_NEAR(chart.GetValueByPixel(200), 105, 1e-9);
    chart.FixValueScale(0, 120, 100);
    // The fixed scale takes the upper value first. Between 120 and 100, the value 110 is in the
    // middle, at pixel 200, whatever the visible bars hold.
    EXPECT_EQ(chart.GetYPixel(110), 200);
    chart.ResetValueScale(0);
    EXPECT_FALSE(chart.valueScaleFixed(0));
    EXPECT_LT(chart.GetXPixel(4), chart.GetXPixel(5));

    // A resize keeps a panel placed by pixel at its share of the plot.
    const double share = static_cast<double>(chart.PanelTop(1)) / chart.PlotBottom();
    chart.Resize(chart.Width, chart.Height / 2);
    // Pixel positions are rounded, so the share is compared with a tolerance of one hundredth.
    EXPECT_NEAR(static_cast<double>(chart.PanelTop(1)) / chart.PlotBottom(), share, 0.01);

    // A view not laid out yet (a chart opened behind another tab) reports a child widget's default
    // size: the chart keeps its size, so the panels neither collapse nor fly off the plot once the
    // view gets its real size.
    const int height = chart.Height;
    chart.Resize(100, 30);
    EXPECT_EQ(chart.Height, height);
    chart.Resize(900, 700);
    EXPECT_NEAR(static_cast<double>(chart.PanelTop(1)) / chart.PlotBottom(), share, 0.01);
}

// ------------------------------------------------------------------ templates

TEST_F(ChartFixture, ChartFileRoundTripKeepsEverything) {
    chart.setBarInterval(15);
    chart.appearance.backColor = 1234;
    chart.LineColor = 4321;
    chart.PriceStyle = 2;
    chart.setSeriesColor(S(".close"), 777);
    for (int i = 0; i < 5; ++i) bar(at(9, 15 + 15 * i), 100 + i, 102 + i, 99 + i, 101 + i, 10 * i);
    chart.AddSeries(QStringLiteral("DynamicTrend"), ChartSeriesType::Line, 0);
    chart.AppendValue(QStringLiteral("DynamicTrend"), at(9, 45), 98.25);
    // The third panel, index 2, below price and volume.
    const int lower = chart.AddChartPanel();
    // No study engine is set on this chart. The study and the parameters written next are kept and
    // saved all the same.
    chart.AddIndicatorSeries(21, QStringLiteral("DMA"), lower, false);
    chart.IndicatorParamText(QStringLiteral("DMA"), 1, kSym);
    chart.IndicatorParamValue(QStringLiteral("DMA"), 2, 14);
    chart.AddLineObject(0, 101, 0, 101, 305, QStringLiteral("Horizontal Line 3"));
    chart.ObjectLineStyle(ChartObjectKind::Line, QStringLiteral("Horizontal Line 3"), 2);
    chart.AddStaticText(0, QStringLiteral("note"), QStringLiteral("N"), 255, false, 10, 20);
    chart.FixValueScale(0, 110, 90);
    chart.setFirstVisibleRecord(-3);

    const QJsonObject saved = chart.toJson(ZentorChartX::Everything);
    // Goes through text and back, as a file would, so a value that JSON text cannot hold exactly
    // would show up below.
    const QByteArray text = QJsonDocument(saved).toJson();
    ZentorChartX loaded;
    ASSERT_TRUE(loaded.fromJson(QJsonDocument::fromJson(text).object(), ZentorChartX::Everything));
    // Saving the loaded chart again has to give the same JSON. A setting that toJson left out
    // would not be noticed here, so the checks below also read values directly.
    EXPECT_EQ(loaded.toJson(ZentorChartX::Everything), saved);

    EXPECT_EQ(loaded.Symbol, kSym);
    EXPECT_EQ(loaded.RecordCount(), 5);
    // Record 5 was written with i = 4, so its high is 102 + 4 = 106.
    EXPECT_EQ(loaded.GetValue(S(".high"), 5), 106);
    // The bars are 15 minutes apart, which makes 09:45 the third record. Record 4 has no value in
    // this series and must still be empty after loading.
    EXPECT_EQ(loaded.GetValue(QStringLiteral("DynamicTrend"), 3), 98.25);
    EXPECT_LT(loaded.GetValue(QStringLiteral("DynamicTrend"), 4), 0);
    EXPECT_EQ(loaded.GetPanelBySeriesName(QStringLiteral("DMA")), lower);
    EXPECT_EQ(loaded.study(QStringLiteral("DMA"))->parameters[1].value, 14);
    EXPECT_EQ(loaded.object(ChartObjectKind::Line, QStringLiteral("Horizontal Line 3"))->lineStyle, 2);
    EXPECT_EQ(loaded.FirstVisibleRecord(), -3);
    EXPECT_EQ(loaded.SeriesColor(S(".close")), 777u);
    EXPECT_EQ(loaded.BarInterval(), 15);
}

TEST_F(ChartFixture, GeneralTemplateAppliesToAnotherScrip) {
    chart.setSeriesColor(S(".close"), 777);
    const int lower = chart.AddChartPanel();
    chart.AddIndicatorSeries(0, QStringLiteral("SMA"), 0, false);
    // Names the source series with its symbol. Applying the layout to another scrip has to
    // exchange that symbol, or the study would look for SBIN data on a NIFTY chart.
    chart.IndicatorParamText(QStringLiteral("SMA"), 1, S(".close"));
    chart.AddIndicatorSeries(62, QStringLiteral("MACDH"), lower, false);
    chart.AddLineObject(0, 1, 1, 1, 2, QStringLiteral("kept out of layouts"));
    const QJsonObject layout = chart.toJson(ZentorChartX::Layout);

    // A NIFTY chart without a volume series, with an old study and a drawing of its own.
    ZentorChartX other;
    other.Symbol = QStringLiteral("NIFTY-EQ");
    other.AddChartPanel();
    other.AddSeries(QStringLiteral("NIFTY-EQ.close"), ChartSeriesType::Line, 0);
    other.AddIndicatorSeries(7, QStringLiteral("WMA"), 0, false);
    other.AddLineObject(0, 5, 1, 5, 2, QStringLiteral("mine"));
    ASSERT_TRUE(other.fromJson(layout, ZentorChartX::Layout));

    // The colour set on the SBIN close goes to the series with the same field of the chart's own
    // symbol.
    EXPECT_EQ(other.SeriesColor(QStringLiteral("nifty-eq.close")), 777u);
    EXPECT_EQ(other.GetPanelBySeriesName(QStringLiteral("NIFTY-EQ.volume")), -1);  // not made up
    // The studies of a layout replace those on the chart, so the earlier one is gone.
    EXPECT_EQ(other.GetPanelBySeriesName(QStringLiteral("WMA")), -1);
    EXPECT_EQ(other.study(QStringLiteral("SMA"))->parameters[0].text, QStringLiteral("NIFTY-EQ.close"));
    EXPECT_EQ(other.GetPanelBySeriesName(QStringLiteral("MACDH")), lower);
    // The panels follow the layout even though this chart has no volume series to show in panel 1.
    // That keeps the lower study at the same index.
    EXPECT_EQ(other.PanelCount(), 3);
    // A layout neither removes the chart's own drawings nor brings in those of the chart it was
    // saved from.
    EXPECT_NE(other.object(ChartObjectKind::Line, QStringLiteral("mine")), nullptr);
    EXPECT_EQ(other.object(ChartObjectKind::Line, QStringLiteral("kept out of layouts")), nullptr);

    // The object template carries the drawings only.
    ZentorChartX drawings;
    ASSERT_TRUE(drawings.fromJson(chart.toJson(ZentorChartX::Objects), ZentorChartX::Objects));
    EXPECT_EQ(drawings.GetObjectCount(ChartObjectKind::Line), 1);
    EXPECT_EQ(drawings.RecordCount(), 0);

    EXPECT_FALSE(drawings.fromJson(QJsonObject{{"format", "something else"}}, ZentorChartX::Everything));
    // JSON with another format mark is refused before anything is changed, so the line loaded
    // earlier is still there.
    EXPECT_EQ(drawings.GetObjectCount(ChartObjectKind::Line), 1);
}

}  // namespace
}  // namespace zentor
