#include "tests/strategies/framework/TradeSupportFixture.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace zentor::test {
namespace {

struct LowHigh {
    double low, high;
};

// The BUY cases run again as SELL cases on the bars mirrored about 200 (a bar from l to h becomes
// one from 200 - h to 200 - l), where every stop is mirrored too.
struct Mirror {
    bool sell;
    const char* name() const { return sell ? "SELL" : "BUY"; }
    QString side() const { return sell ? QStringLiteral("SELL") : QStringLiteral("BUY"); }
    double p(double buyPrice) const { return sell ? 200 - buyPrice : buyPrice; }
    std::vector<FixtureBar> bars(const std::vector<LowHigh>& buyBars) const {
        std::vector<FixtureBar> out;
        for (const LowHigh& b : buyBars)
            out.push_back(sell ? lowHigh(p(b.high), p(b.low)) : lowHigh(b.low, b.high));
        return out;
    }
};
constexpr Mirror kSides[] = {{false}, {true}};

// A decline into a BUY on record 6: the stop starts at 95 (record 3).
const std::vector<LowHigh> kDecline = {{90, 99}, {96, 103}, {95, 98}, {97, 100}, {90, 101}, {99, 102}};

TEST(TrailingStopLossSidesTest, TheStartWalksBackOverTheSwingBeforeTheSignal) {
    struct Case {
        const char* name;
        std::vector<LowHigh> bars;  // the signal on the last bar
        double stop;
    };
    const std::vector<Case> cases = {
        // Record 5, just before the signal, is never examined; record 2 lies above the signal's
        // high and ends the walk before record 1.
        {"LowestLowOfTheDecline", kDecline, 95},
        {"AHighEqualToTheReferenceGoesOn",
         {{90, 99}, {96, 102}, {95, 98}, {97, 100}, {90, 101}, {99, 102}},
         90},
        {"AnEqualLowDoesNotMoveTheStop",
         {{80, 99}, {95, 103}, {95, 98}, {97, 100}, {90, 101}, {99, 102}},
         95},
        // Record 3 stands above the signal bar: the reference rises to it, so record 2 no longer
        // ends the walk.
        {"TheSecondBarBackRaisesTheReference",
         {{80, 99}, {98.5, 103}, {98, 103.5}, {90, 100}, {99, 102}},
         80},
        {"OnRecordOne", {{99, 102}}, 99},
        {"OnRecordTwo", {{90, 95}, {99, 102}}, 99},
        {"OnRecordThreeRecordOneOnly", {{90, 95}, {80, 95}, {99, 102}}, 90},
    };
    for (const Mirror& m : kSides) {
        for (const Case& t : cases) {
            SCOPED_TRACE(std::string(m.name()) + " " + t.name);
            TradeSupportChart f;
            f.loadBars(m.bars(t.bars));
            const int s = static_cast<int>(t.bars.size());
            f.signal(m.side(), s);
            f.dyn().TrailSL_Price = 55;
            StrategyChart c = f.chart();
            TrailingStopLoss(c, s, false);
            EXPECT_DOUBLE_EQ(f.dyn().TrailSL_Price, m.p(t.stop));
            EXPECT_DOUBLE_EQ(f.state().TrailSLAnchorPrice, m.p(t.stop));
        }
    }
}

// The start passes a long stretch below the reference a block of bars at a time. On a walk with
// long quiet stretches, a few spikes, prices off the 0.05 steps (so that the two-decimal reading
// rounds) and an empty record in one series, every start lands where the bar-by-bar walk lands.
TEST(TrailingStopLossSidesTest, TheStartPassesBlocksOfBarsAsTheBarByBarWalkDoes) {
    std::mt19937 random(77);
    std::normal_distribution<double> move(0.0, 0.4);
    std::uniform_real_distribution<double> wick(0.0, 0.8);
    std::vector<LowHigh> bars;
    double price = 100;
    for (int i = 0; i < 1500; ++i) {
        price += move(random) + (i % 400 == 399 ? 9 : 0) - (i % 530 == 529 ? 11 : 0);
        const double low = price - wick(random) + 0.005;
        bars.push_back({std::round(low * 1000) / 1000, std::round((price + wick(random)) * 1000) / 1000});
    }
    for (const Mirror& m : kSides) {
        SCOPED_TRACE(m.name());
        TradeSupportChart f;
        f.loadBars(m.bars(bars));
        // Prices off the 0.05 steps the build draws at, read back rounded to two decimals.
        for (int r = 5; r <= static_cast<int>(bars.size()); r += 13) {
            const double l = f.window->StockChart.GetValue(f.window->PriceSeriesName(".low"), r);
            f.setPrice(".low", r, l + 0.025);
        }
        // A record the low (high) series holds nothing for reads as the empty value.
        f.window->StockChart.SetValueAtRecord(f.window->PriceSeriesName(m.sell ? ".high" : ".low"), 700,
                                              std::nan(""));
        const QString low = f.window->PriceSeriesName(".low"), high = f.window->PriceSeriesName(".high");
        int longWalks = 0;
        for (int s = 3; s <= static_cast<int>(bars.size()); s += 7) {
            SCOPED_TRACE(s);
            // The walk one bar at a time, as the start was first written.
            StrategyChart c = f.chart();
            auto read = [&](int r) { return LowHigh{c.chart.ReadPrice(low, r), c.chart.ReadPrice(high, r)}; };
            const LowHigh signalBar = read(s);
            double extreme = m.sell ? signalBar.high : signalBar.low;
            double reference = m.sell ? signalBar.low : signalBar.high;
            double stop = extreme;
            int i = s - 1;
            for (; i >= 2; --i) {
                const LowHigh b = read(i - 1);
                if (!m.sell) {
                    if (i == s - 1 && b.high > signalBar.high && b.high > reference) reference = b.high;
                    if (b.low < extreme) {
                        stop = extreme = b.low;
                        continue;
                    }
                    if (b.high > reference) break;
                } else {
                    if (i == s - 1 && b.low < signalBar.low && b.low < reference) reference = b.low;
                    if (b.high > extreme) {
                        stop = extreme = b.high;
                        continue;
                    }
                    if (b.low < reference) break;
                }
            }
            if (s - i > 2 * ZentorChartX::kBlockRecords) ++longWalks;

            f.signal(m.side(), s);
            f.dyn().TrailSL_Price = 0;
            TrailingStopLoss(c, s, false);
            EXPECT_EQ(f.dyn().TrailSL_Price, stop);
            EXPECT_EQ(m.sell ? f.state().TrailSLSwingLowPrice : f.state().TrailSLSwingHighPrice, reference);
        }
        EXPECT_GT(longWalks, 20);  // the fixture does walk over whole blocks
    }
}

// The decline, the BUY on record 6 and the bars after it.
void loadTrade(TradeSupportChart& f, const Mirror& m) {
    std::vector<LowHigh> bars = kDecline;
    bars.insert(bars.end(),
                {{100, 104}, {101, 103}, {98.5, 102}, {99, 106}, {104, 107}, {94, 100}, {95, 96}});
    f.loadBars(m.bars(bars));
    f.signal(m.side(), 6);
}

// Judged on the completed bar: a new extreme moves the stop to the pullback's extreme (even when
// that lies beyond the stop), the bar in progress trading beyond the extreme does too, and a bar
// breaking the anchor sets the stop back to it.
TEST(TrailingStopLossSidesTest, TheTrailFollowsEachNewExtreme) {
    const std::vector<double> stops = {95, 99, 99, 99, 98.5, 98.5, 99, 95};  // records 6 to 13
    for (const Mirror& m : kSides) {
        SCOPED_TRACE(m.name());
        TradeSupportChart f;
        loadTrade(f, m);
        StrategyChart c = f.chart();
        for (int r = 6; r <= 13; ++r) {
            TrailingStopLoss(c, r, false);
            EXPECT_DOUBLE_EQ(f.dyn().TrailSL_Price, m.p(stops[static_cast<std::size_t>(r - 6)]))
                << "record " << r;
        }
    }
}

TEST(TrailingStopLossSidesTest, ACompletedBarWithANewExtremeAndThePullbacksExtremeTakesItsOwn) {
    for (const Mirror& m : kSides) {
        SCOPED_TRACE(m.name());
        TradeSupportChart f;
        f.loadBars(m.bars({{97, 103}, {100, 101}}));
        f.signal(m.side(), 1);
        ChartStrategyState& st = f.state();
        st.TrailSLAnchorPrice = m.p(90);
        (m.sell ? st.TrailSLSwingHighPrice : st.TrailSLSwingLowPrice) = m.p(99);
        (m.sell ? st.TrailSLSwingLowPrice : st.TrailSLSwingHighPrice) = m.p(102);
        f.dyn().TrailSL_Price = m.p(95);
        StrategyChart c = f.chart();
        TrailingStopLoss(c, 2, false);
        EXPECT_DOUBLE_EQ(f.dyn().TrailSL_Price, m.p(97));
    }
}

using TrailingStopLossTest = TradeSupportFixture;

TEST_F(TrailingStopLossTest, AnExitKeepsTrailingAndOtherTrendsLeaveTheStop) {
    loadTrade(*this, Mirror{false});
    StrategyChart c = chart();
    TrailingStopLoss(c, 6, false);
    signal(kBuy, StrategySignalKind::Exit, 6);
    TrailingStopLoss(c, 7, false);
    EXPECT_EQ(dyn().TrailSL_Price, 99);

    for (const QString& trend : {StrategySignalKind::Exit, StrategySignalKind::Neutral, QString()}) {
        signal(trend, StrategySignalKind::Exit, 6);
        dyn().TrailSL_Price = 55;
        TrailingStopLoss(c, 8, false);
        EXPECT_EQ(dyn().TrailSL_Price, 55) << trend.toStdString();
    }
}

TEST_F(TrailingStopLossTest, AReversalStartsTheNewSideOnItsSignalRecord) {
    loadTrade(*this, Mirror{false});
    StrategyChart c = chart();
    for (int r = 6; r <= 8; ++r) TrailingStopLoss(c, r, false);
    EXPECT_EQ(dyn().TrailSL_Price, 99);
    // Record 9 (98.5 to 102): the walk rises to record 7's high and ends at record 5's low.
    signal(kSell, 9);
    TrailingStopLoss(c, 9, false);
    EXPECT_EQ(dyn().TrailSL_Price, 104);
    EXPECT_EQ(state().TrailSLAnchorPrice, 104);
}

TEST_F(TrailingStopLossTest, AStopStillZeroAfterTheSignalStartsFromTheSignalRecord) {
    loadTrade(*this, Mirror{false});
    StrategyChart c = chart();
    TrailingStopLoss(c, 9, false);
    EXPECT_EQ(dyn().TrailSL_Price, 95);

    robot.TrailingStopLossOn = false;
    dyn().TrailSL_Price = 0;
    TrailingStopLoss(c, 9, false);
    EXPECT_EQ(dyn().TrailSL_Price, 0);
}

// ---- The earlier form: a buffer of about a third of the bar's range, every value in a series

TEST_F(TrailingStopLossTest, TheSeriesFormStartsWithABufferAndKeepsEveryValue) {
    loadBars({lowHigh(100, 102), lowHigh(99, 101), lowHigh(101, 104), lowHigh(102, 105), lowHigh(103, 107),
              lowHigh(104, 108), lowHigh(98, 100), lowHigh(101, 103)});
    StrategyChart c = chart();
    const QString series = QStringLiteral("TRAILING STOPLOSS");
    EXPECT_LT(c.chart.GetPanelBySeriesName(series), 0);
    signal(QString(), QString(), 0);
    for (int r = 1; r <= 3; ++r) TrailingStopLossSeries(c, r, false);  // no trend: the close
    EXPECT_EQ(c.chart.GetPanelBySeriesName(series), 0);
    EXPECT_EQ(c.chart.GetValue(series, 3), 104);

    // BUY on record 4, buffer 0.94: from record 3's low the walk takes 101 - 0.94 and 99 - 0.94,
    // and stops at record 1; records 2 to 4 hold the stop.
    signal(kBuy, 4);
    for (int r = 4; r <= 8; ++r) TrailingStopLossSeries(c, r, false);
    // Record 6 (buffer 1.25) sees record 5's high above 104 + 1.25; record 7 (buffer 0.63) record
    // 6's above 107.63; record 8 sees record 7's low trade through the stop held there.
    const std::vector<double> held = {102, 98.06, 98.06, 98.06, 98.06, 99.75, 102.37, 102.37};
    for (int r = 1; r <= 8; ++r) {
        EXPECT_NEAR(c.chart.GetValue(series, r), held[static_cast<std::size_t>(r - 1)], 1e-9)
            << "record " << r;
    }
    EXPECT_NEAR(dyn().TrailSL_Price, 102.37, 1e-9);
}

// A newest-bar run after a reload finds the series without the previous record's point: that is
// no stop to trade through. Only a stop above 0 is stored.
TEST_F(TrailingStopLossTest, TheSeriesFormOnTheNewestBarWithoutAPreviousPoint) {
    loadBars({lowHigh(100, 102), lowHigh(99, 103), lowHigh(98, 101)});
    StrategyChart c = chart();
    const QString series = QStringLiteral("TRAILING STOPLOSS");
    signal(kSell, 1);
    TrailingStopLossSeries(c, 3, true);
    EXPECT_EQ(dyn().TrailSL_Price, 0);
    EXPECT_LT(c.chart.GetValue(series, 3), 0);  // nothing stored

    // Buffer 0.94: record 2's low 99 lies below 100 - 0.94.
    state().TrailSLSwingLowPrice = 100;
    TrailingStopLossSeries(c, 3, true);
    EXPECT_NEAR(dyn().TrailSL_Price, 103.94, 1e-9);
    EXPECT_NEAR(c.chart.GetValue(series, 3), 103.94, 1e-9);
}

// ---- The stop-loss line, projected like the dynamic target from its own band

TEST_F(TrailingStopLossTest, TheStopLossLineProjectsWithoutTheTargetsFreeze) {
    loadBars({lowHigh(95, 96), lowHigh(95, 96), lowHigh(95, 96), lowHigh(98, 100), lowHigh(97, 99),
              lowHigh(99, 100.5)});
    StrategyChart c = chart();
    dyn().TrailSLBndLowPrice = 94;
    dyn().TrailSLBndLowRecord = 2;
    dyn().DynamicProjFreeze = true;
    dyn().TrailSL_Price = 55;
    signal(kBuy, 4);
    robot.TrailingStopLossOn = false;
    GetStopLossLine(c, 4, false);
    EXPECT_EQ(dyn().TrailSL_Price, 55);

    robot.TrailingStopLossOn = true;
    GetStopLossLine(c, 4, false);
    EXPECT_EQ(dyn().TrailSL_Price, 109);  // 100 + 3 * 6 / 2
    GetStopLossLine(c, 5, false);
    EXPECT_EQ(dyn().TrailSL_Price, 109);  // below the last projection
    GetStopLossLine(c, 6, false);
    EXPECT_NEAR(dyn().TrailSL_Price, 105.36, 1e-9);  // 6.5 / 4 = 1.625, to even 1.62
    EXPECT_EQ(state().TrailSLProjPrice, 100.5);
}

TEST_F(TrailingStopLossTest, TheStopLossLineTakesTheBandLowOnASell) {
    loadBars({lowHigh(115, 116), lowHigh(115, 120), lowHigh(115, 116), lowHigh(99, 101)});
    StrategyChart c = chart();
    dyn().TrailSLBndHighPrice = 120;
    dyn().TrailSLBndHighRecord = 2;
    dyn().TrailSLBndLowPrice = 100;
    signal(kSell, 4);
    GetStopLossLine(c, 4, false);
    EXPECT_EQ(dyn().TrailSL_Price, 100);
    EXPECT_TRUE(dyn().TrailSLProjFreeze);
    EXPECT_EQ(state().TrailSLProjPrice, 99);
}

}  // namespace
}  // namespace zentor::test
