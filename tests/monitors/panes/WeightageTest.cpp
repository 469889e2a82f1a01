/*
 * Checks how the weightage chart gets its points: a group's stocks are loaded from the database, a
 * counter turns their current quotes into one point per tick, and the point is appended to the
 * chart's series. The weighted group scales each change by the stock's weight and the price of
 * NIFTY, while other groups add up plain per-cent changes. The counter keeps its last net value
 * and the earliest time of the next point, so the order of the ticks within a test matters. Times
 * are passed in, which makes the rounding and midnight cases repeatable.
 */
#include "monitors/panes/Weightage.h"

#include "chart/control/ZentorChartX.h"
#include "tests/monitors/panes/PanesFixture.h"

namespace zentor::test {
namespace {

using namespace Weightage;

// Gives each test a store of five symbols, three groups and a fixed server time.
class WeightageTest : public PanesFixture {
protected:
    void SetUp() override {
        PanesFixture::SetUp();
        const char* names[] = {"ACC", "INFY", "TCS", "NIFTY", "O'NEIL"};
        for (int i = 0; i < 5; ++i) {
            // The number in the store and the ID in Stock_Name are kept equal, because the counter
            // uses a stock's ScripId as its symbol number in the store.
            symbol(i + 1, QString::fromLatin1(names[i]));
            exec(QStringLiteral("INSERT INTO Stock_Name (ID, ScripType, ScripName) VALUES (?, 'EQUITY', ?)"),
                 {i + 1, QString::fromLatin1(names[i])});
        }
        // Symbol 4 is NIFTY, and its price is the base of the weighted sums: one per cent of it is
        // 200.
        quotes.SymbolAt(4)->LastPrice = 20000;
        for (const char* group : {"CNX NIFTY 50", "MOVERS", "IT'S"}) {
            exec(QStringLiteral("INSERT INTO Group_Master (GroupName) VALUES (?)"), {QString::fromLatin1(group)});
        }
        // O'NEIL is inserted before GONE, so that a load sorted by name can be told from one in
        // insert order. GONE is deliberately in neither the store nor Stock_Name. The weights of
        // IT'S and MOVERS are not written, since the condition below stores them for the weighted
        // group alone.
        for (const auto& [list, name, weight] : {std::tuple{"CNX NIFTY 50", "ACC", 10.0}, std::tuple{"CNX NIFTY 50", "INFY", 5.0},
                                                  std::tuple{"CNX NIFTY 50", "TCS", 20.0}, std::tuple{"IT'S", "O'NEIL", 1.0},
                                                  std::tuple{"IT'S", "GONE", 1.0}, std::tuple{"MOVERS", "TCS", 0.0}}) {
            exec(QStringLiteral("INSERT INTO FILTER_STOCKS (FilterType, ScripName) VALUES (?, ?)"),
                 {QString::fromLatin1(list), QString::fromLatin1(name)});
            if (QString::fromLatin1(list) == kWeightedGroup)
                exec(QStringLiteral("INSERT INTO Market_Capitalisation (ScripName, Weightage, Beta) VALUES (?, ?, 1)"),
                     {QString::fromLatin1(name), weight});
        }
    }
    // The two values are set apart because they do different work: the sign of ChangeRs decides
    // whether a stock advances or declines, and ChangePct supplies the amount.
    void move(std::int32_t n, double changeRs, double changePct) {
        quote(n).ChangeRs = changeRs;
        quote(n).ChangePct = changePct;
    }
    static QDateTime at(const char* text) { return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate); }
    dt::OleDate server = dt::fromQDateTime(at("2024-03-01T10:00:00"));
};

TEST_F(WeightageTest, GroupsLoadByBoundNamesAndTheWeightedPathFindsNifty) {
    // FAVORITES and Stock Recommendation are listed although the fixture inserts no such groups.
    EXPECT_EQ(GroupNames(database).value(), (QStringList{"CNX NIFTY 50", "FAVORITES", "IT'S", "MOVERS", "Stock Recommendation"}));

    // The name is given in lower case on purpose: it must still be recognised as the weighted
    // group, and the caption repeats it as typed.
    const LoadedGroup weighted = LoadGroup(database, quotes, QStringLiteral("cnx nifty 50"), 0, {});
    EXPECT_EQ(weighted.niftySymbol, 4);
    ASSERT_EQ(weighted.scrips.size(), 3u);
    EXPECT_EQ(weighted.caption, QStringLiteral("Weightage Chart(cnx nifty 50) - 3"));
    EXPECT_EQ(weighted.scrips[2].ScripName, QStringLiteral("TCS"));
    EXPECT_EQ(weighted.scrips[2].Weightage, 20);
    EXPECT_EQ(weighted.scrips[2].ScripId, 3);

    const LoadedGroup quoted = LoadGroup(database, quotes, QStringLiteral("IT'S"), 4, {});
    // A 4 is passed in, but a group without weights must come back with 0, since a number other
    // than 0 makes the counter use weights.
    EXPECT_EQ(quoted.niftySymbol, 0);
    ASSERT_EQ(quoted.scrips.size(), 2u);
    EXPECT_EQ(quoted.scrips[0].ScripId, 0);  // "GONE" is in no master
    EXPECT_EQ(quoted.scrips[1].ScripId, 5);
    EXPECT_EQ(quoted.scrips[1].Weightage, 0);

    // A group without stocks gets a caption of another form, with the count in the brackets and no
    // name.
    EXPECT_EQ(LoadGroup(database, quotes, QStringLiteral("FAVORITES"), 0, {}).caption, QStringLiteral("Weightage Chart(0)"));
}

TEST_F(WeightageTest, TickCountsAdvancesDeclinesAndWeightedSums) {
    Counter counter;
    const LoadedGroup group = LoadGroup(database, quotes, kWeightedGroup, 0, {});
    counter.SetGroup(group.scrips, group.niftySymbol);
    move(1, 5, 1.5);    // 10 % of 1.5 % of 20000 = 30
    move(2, -2, -2.0);  // 5 % of -2 % of 20000 = -20
    move(3, 0, 3.0);    // unchanged: counted nowhere
    const std::optional<Point> p = counter.Tick(quotes, at("2024-03-01T10:00:00.250"), server, {});
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->adv, 1);
    EXPECT_EQ(p->dec, 1);
    EXPECT_DOUBLE_EQ(p->pos, 30);
    EXPECT_DOUBLE_EQ(p->neg, -20);
    // The net value is the sum of both sides: 30 + (-20) = 10.
    EXPECT_EQ(p->avg, 10);
    EXPECT_EQ(p->date, server);
    // The same net value again appends nothing, even with other counts.
    move(2, 0, 0);
    // Symbol 1 now gives 10 % of 0.5 % of 20000 = 10 and symbol 2 nothing, so the net value is 10
    // as before. The tick comes ten seconds later, which rules out the waiting time as the reason
    // for the missing point.
    move(1, 5, 0.5);
    EXPECT_FALSE(counter.Tick(quotes, at("2024-03-01T10:00:10"), server, {}).has_value());
}

TEST_F(WeightageTest, NextPointRules) {
    Counter counter;
    counter.SetGroup(LoadGroup(database, quotes, QStringLiteral("MOVERS"), 0, {}).scrips, 0);
    // A net value of 0 equals the one a new counter starts with, so it counts as no change.
    EXPECT_FALSE(counter.Tick(quotes, at("2024-03-01T10:00:00"), server, {})) << "an unmoved group appends nothing";
    move(3, 1, 0.5);
    ASSERT_TRUE(counter.Tick(quotes, at("2024-03-01T10:00:00.600"), server, {}));  // 1.6 s rounds up
    EXPECT_EQ(counter.NextPoint(), at("2024-03-01T10:00:02")) << "a second later, rounded to the whole second";
    // The value has to change before each try, or the repeated net value would hold back the point
    // and hide the rule being tested.
    move(3, 1, 0.75);
    EXPECT_FALSE(counter.Tick(quotes, at("2024-03-01T10:00:01.900"), server, {})) << "too early";
    // This tick must leave no trace. If it stored the new value or moved the next time on, the
    // same tick with a valid date just below would fail.
    EXPECT_FALSE(counter.Tick(quotes, at("2024-03-01T10:00:02"), dt::kZeroDate, {})) << "no date: nothing";
    ASSERT_TRUE(counter.Tick(quotes, at("2024-03-01T10:00:02"), server, {})) << "the next tick tries again";
    move(3, 1, 0.5);
    ASSERT_TRUE(counter.Tick(quotes, at("2024-03-01T23:59:59.500"), server, {}));
    EXPECT_EQ(counter.NextPoint(), at("2024-03-02T00:00:00"));  // 86400.5 s rounds to the even 86400
    move(3, -1, -0.5);
    // The next point is kept as a date with its time. A bare time of day would leave the counter
    // waiting for a moment that has already passed.
    EXPECT_TRUE(counter.Tick(quotes, at("2024-03-02T00:00:05"), server, {})) << "points resume after midnight";
}

TEST_F(WeightageTest, TickWorksOnItsSnapshotAndChecksSymbolNumbers) {
    Counter counter;
    std::vector<WeightageScrip> scrips(3);
    scrips[0].ScripId = 3;
    // A number beyond the store must be skipped without reading a quote for it; the stocks before
    // and after it still count.
    scrips[1].ScripId = 70000;  // past the store
    scrips[2].ScripId = 1;
    counter.SetGroup(scrips, 0);
    move(1, 1, 1);
    move(3, 1, 2);
    int yields = 0;
    // A group load that runs inside the tick's first yield replaces the group; the tick still
    // counts the three scrips it started with.
    const std::optional<Point> p = counter.Tick(quotes, at("2024-03-01T10:00:00"), server, [&] {
        if (yields++ == 0) counter.SetGroup({}, 0);
    });
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(yields, 6);
    EXPECT_EQ(p->adv, 2);
    // Without a NIFTY symbol the per-cent changes are added as they are: 2 + 1 = 3.
    EXPECT_EQ(p->avg, 3);
    EXPECT_EQ(counter.GroupSize(), 0u);
    // A weighted group whose NIFTY symbol fell out of a reloaded store counts no scrip.
    counter.SetGroup(scrips, 9);
    // The store has five symbols, so 9 has no price to weigh with. A point still comes, because
    // the net value falls from 3 to 0 and that counts as a change.
    const std::optional<Point> none = counter.Tick(quotes, at("2024-03-01T11:00:00"), server, {});
    ASSERT_TRUE(none.has_value());
    EXPECT_EQ(none->adv + none->dec, 0);
}

TEST(WeightageChart, BuildsTwoPanelsOfNamedSeriesAndAppendsTogether) {
    ZentorChartX chart;
    const dt::OleDate seed = dt::fromParts(2024, 3, 1, 9, 15).value();
    // This call clears the chart, so it has to come before LoadWeightageChart, whose series would
    // otherwise be lost.
    LoadADVChart(chart, QStringLiteral("MOVERS"), seed);
    LoadWeightageChart(chart, QStringLiteral("MOVERS"), 120, seed);
    EXPECT_EQ(chart.PanelCount(), 2);
    EXPECT_EQ(chart.GetPanelBySeriesName(QStringLiteral("MOVERS.DEC")), 0);
    EXPECT_EQ(chart.GetPanelBySeriesName(QStringLiteral("MOVERS.AVG")), 1);
    EXPECT_EQ(chart.SeriesColor(QStringLiteral("MOVERS.AVG")), 0xFFFFu);
    // Both loads use the same seed date and so share one record instead of adding one each.
    EXPECT_EQ(chart.RecordCount(), 1);
    EXPECT_EQ(chart.GetJDate(QStringLiteral("MOVERS.ADV"), 1), seed);
    // A date counts in days, so 1.0 / 1440 puts the point one minute after the seed. The figures
    // are sample values that differ from each other and need not add up.
    AppendPoint(chart, QStringLiteral("MOVERS"), Point{seed + 1.0 / 1440, 3, 2, 1.5, 0.25, -1.25});
    EXPECT_EQ(chart.RecordCount(), 2);
    EXPECT_EQ(chart.GetValue(QStringLiteral("MOVERS.NegWeight"), 2), -1.25);
    EXPECT_EQ(chart.GetValue(QStringLiteral("MOVERS.ADV"), 2), 3);
    // A new group clears the old series.
    LoadADVChart(chart, QStringLiteral("IT'S"), seed);
    EXPECT_FALSE(chart.HasSeries(QStringLiteral("MOVERS.ADV")));
    EXPECT_TRUE(chart.HasSeries(QStringLiteral("IT'S.DEC")));
}

}  // namespace
}  // namespace zentor::test
