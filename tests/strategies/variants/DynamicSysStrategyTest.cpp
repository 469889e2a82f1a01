// Dynamic system strategy: the true range and its average seeded by hand, a short chart, the day's
// gap classification, the series-value table, the three signal rules with their tenths and repeat
// tests, the signal-source run, a guard that cannot be evaluated, and a full run against the same
// chart fed bar by bar.
//
// The table cases set the strategy's members after a full run and let one newest-bar run evaluate
// the next index: bar 1 is then the last loaded record, the mark and the series value go on the
// record opened for the run.

#include "strategies/variants/DynamicAtrParameters.h"
#include "strategies/variants/DynamicSysStrategy.h"
#include "tests/strategies/StrategyFixture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zentor::test {
namespace {

namespace SysGap = DynamicSysGap;
namespace SysRule = DynamicSysRule;

constexpr FixtureBar kDynSysFlat{100, 101, 99, 100};

class DynamicSysStrategyTest : public StrategyFixture, public ::testing::Test {
protected:
    void run(bool lastRecordOnly, bool asSignalSource = false) {
        StrategyChart c = chart();
        DynamicSysStrategy(c, lastRecordOnly, asSignalSource);
    }
    DynamicSysState& own() { return DynamicSysStateOf(StrategyStateOf(live)); }
    const DynamicSysTraceRow& row(int index) {
        for (const DynamicSysTraceRow& r : own().Trace)
            if (r.Index == index) return r;
        ADD_FAILURE() << "no evaluation of index " << index;
        static const DynamicSysTraceRow none;
        return none;
    }
    double seriesAt(const char* name, int r) { return stock().GetValue(QLatin1String(name), r); }
    std::vector<const ChartObject*> marks() {
        std::vector<const ChartObject*> all;
        for (const ChartObject* o : stock().objects())
            if (o->kind == 505) all.push_back(o);
        return all;
    }
    QString errorLog() { return QString::fromLatin1(TempRoot::readAll(temp.path(QStringLiteral("\\Logs\\Error.txt")))); }

    // Ten flat bars, then bar 2 and bar 1 of the evaluation a case sets up; a full run over them, the
    // members of `preset` over a fixed base, a new record opened and evaluated.
    void evaluateCase(const FixtureBar& bar2, const FixtureBar& bar1, const std::function<void(DynamicSysState&)>& preset,
                      bool asSignalSource = false) {
        std::vector<FixtureBar> bars(10, kDynSysFlat);
        bars.push_back(bar2);
        bars.push_back(bar1);
        loadBars(bars);
        run(false);
        DynamicSysState& s = own();
        s.TraceOn = true;
        // A wide up trend inside a swing range of 90 to 110, an extreme of 105, a failed gap.
        s.sDynSys_ATR = 10;
        s.sDynSys_UpperBand = 120;
        s.sDynSys_LowerBand = 80;
        s.sDynSys_TrendDir = 1;
        s.sDynSys_ExtremeRecord = 5;
        s.sDynSys_ExtremePrice = 105;
        s.sDynSys_SwingHighRecord = s.sDynSys_RangeHighRecord = 3;
        s.sDynSys_SwingHighPrice = s.sDynSys_RangeHighPrice = 110;
        s.sDynSys_SwingLowRecord = s.sDynSys_RangeLowRecord = 4;
        s.sDynSys_SwingLowPrice = s.sDynSys_RangeLowPrice = 90;
        s.sDynSys_DayStartRecord = 1;
        s.sDynSys_SecondBarRecord = 2;
        s.sDynSys_NewDay = false;
        s.sDynSys_GapState = SysGap::Failed;
        s.sDynSys_GapType = SysGap::None;
        s.sDynSys_GapHigh = s.sDynSys_GapLow = 0;
        s.sDynSys_Inside = false;
        s.sDynSys_InsideCount = 0;
        s.sDynSys_CandleDir = 1;
        preset(s);
        openBar(kDynSysFlat);
        run(true, asSignalSource);
        ASSERT_EQ(s.sDynSys_LastRecord, 13);
    }
};

TEST_F(DynamicSysStrategyTest, TrueRangeAndSeedingOfTheAverageWorkedByHand) {
    // Record k: open = close = 100, high 100 + k / 10, low 100 - k / 10. The true range of index i
    // is the range of record i - 1 (index 2 has no close before it, index 1 reads nothing); the sum
    // of indices 1 to 21 is 42, so the first average at index 21 (P = 21) is 2.
    std::vector<FixtureBar> bars;
    for (int k = 1; k <= 24; ++k) bars.push_back({100, 100 + k / 10.0, 100 - k / 10.0, 100});
    loadBars(bars);
    own().TraceOn = true;
    run(false);
    const struct {
        int i;
        double tr, sum, atr, rawUpper, rawLower, upper, lower;
    } table[] = {
        {1, 0, 0, 0, 0, 0, 0, 0},
        {2, 0.2, 0.2, 0, 0, 0, 0, 0},
        {3, 0.4, 0.6, 0, 0, 0, 0, 0},
        {20, 3.8, 38, 0, 0, 0, 0, 0},
        {21, 4.0, 42, 2, 103, 97, 103, 97},
        // Then (20 x ATR + TR) / 21; the bands took their first raw values and stay there while no
        // close breaks out.
        {22, 4.2, 42, 2.1, 103.15, 96.85, 103, 97},
        {23, 4.4, 42, 2.21, 0, 0, 103, 97},
        {24, 4.6, 42, 2.32, 103.48, 96.52, 103, 97},
    };
    for (const auto& t : table) {
        const DynamicSysTraceRow& r = row(t.i);
        SCOPED_TRACE(t.i);
        EXPECT_DOUBLE_EQ(r.Members.sDynSys_TrueRange, t.tr);
        EXPECT_DOUBLE_EQ(r.Members.sDynSys_TRSum, t.sum);
        EXPECT_DOUBLE_EQ(r.Members.sDynSys_ATR, t.atr);
        if (t.i != 23) {
            EXPECT_DOUBLE_EQ(r.RawUpperBand, t.rawUpper);
            EXPECT_DOUBLE_EQ(r.RawLowerBand, t.rawLower);
        }
        EXPECT_DOUBLE_EQ(r.Members.sDynSys_UpperBand, t.upper);
        EXPECT_DOUBLE_EQ(r.Members.sDynSys_LowerBand, t.lower);
    }
    EXPECT_EQ(DynamicAtrParametersOf(StrategyStateOf(live)).sDyn_ATRPeriod, 21);
}

TEST_F(DynamicSysStrategyTest, AShortChartRepeatsThePreviousCloseAndSignalsNothing) {
    // True ranges: a gap above the close before (4), a gap below it (9.5), the bar's own range (3.5).
    loadBars({{100, 101, 99, 100}, {103, 104, 102.5, 103.5}, {95, 96, 94, 95}, {95, 98, 94.5, 96}, kDynSysFlat});
    own().TraceOn = true;
    run(false);
    const double trueRanges[] = {0, 2, 4, 9.5, 3.5};
    const double series[] = {0, 100, 103.5, 95, 96};
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(row(i).Members.sDynSys_TrueRange, trueRanges[i - 1]);
        EXPECT_DOUBLE_EQ(seriesAt("DynamicTrend", i), series[i - 1]);
        EXPECT_DOUBLE_EQ(seriesAt("DynamicTrend2", i), series[i - 1]);
    }
    EXPECT_EQ(own().sDynSys_ATR, 0);
    EXPECT_EQ(own().sDynSys_UpperBand, 0);
    EXPECT_TRUE(marks().empty());
    EXPECT_EQ(stock().GetPanelBySeriesName(QStringLiteral("DynamicTrend")), 0);
    // A second newest-bar call for the same record evaluates nothing.
    const std::size_t rows = own().Trace.size();
    run(true);
    EXPECT_EQ(own().Trace.size(), rows);
}

// Day 1: three bars closing at 100; day 2 opens with the case's bar (record 4), evaluated at index 5
// with the trend the case gives.
struct DynSysGapCase {
    const char* name;
    FixtureBar first;
    int trend;
    double high, low;
    int state, type;
};
const DynSysGapCase kDynSysGapCases[] = {
    {"gap down, no trend", {98, 99, 97, 98.5}, 0, 100, 97, SysGap::Undecided, SysGap::DownWithTrend},
    {"gap down against an up trend", {98, 99, 97, 98.5}, 1, 100, 97, SysGap::Undecided, SysGap::DownAgainstTrend},
    {"gap down with a down trend", {98, 99, 97, 98.5}, 2, 100, 97, SysGap::Undecided, SysGap::DownWithTrend},
    {"gap up, no trend", {102, 103, 101, 102.5}, 0, 103, 100, SysGap::Undecided, SysGap::UpWithTrend},
    {"gap up with an up trend", {102, 103, 101, 102.5}, 1, 103, 100, SysGap::Undecided, SysGap::UpWithTrend},
    {"gap up against a down trend", {102, 103, 101, 102.5}, 2, 103, 100, SysGap::Undecided, SysGap::UpAgainstTrend},
    {"no gap", {100, 101, 99.5, 100.5}, 2, 101, 99.5, SysGap::Continued, SysGap::None},
};

template <class Case>
std::string dynSysCaseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
    return name;
}

class DynamicSysGapTest : public DynamicSysStrategyTest, public ::testing::WithParamInterface<DynSysGapCase> {};

TEST_P(DynamicSysGapTest, TheDaysGapIsClassifiedAgainstTheTrend) {
    const DynSysGapCase& t = GetParam();
    loadBars({kDynSysFlat, kDynSysFlat, kDynSysFlat, t.first}, QDateTime(QDate(2023, 12, 14), QTime(9, 15)), 3);
    run(false);
    own().sDynSys_TrendDir = t.trend;
    openBar(kDynSysFlat);
    run(true);
    const DynamicSysState& s = own();
    EXPECT_TRUE(s.sDynSys_NewDay);
    EXPECT_EQ(s.sDynSys_DayStartRecord, 4);
    EXPECT_DOUBLE_EQ(s.sDynSys_GapHigh, t.high);
    EXPECT_DOUBLE_EQ(s.sDynSys_GapLow, t.low);
    EXPECT_EQ(s.sDynSys_GapState, t.state);
    EXPECT_EQ(s.sDynSys_GapType, t.type);
}

INSTANTIATE_TEST_SUITE_P(Days, DynamicSysGapTest, ::testing::ValuesIn(kDynSysGapCases), dynSysCaseName<DynSysGapCase>);

// Bar 1 (100, 101, 99, 100) after a close of 100: the average goes from 10 to 9.62 and the raw bands
// to 114.43 and 85.57, which the trailing bands take in both trends.
struct DynSysSeriesCase {
    const char* name;
    std::function<void(DynamicSysState&)> preset;
    double trend, trend2;
};
const DynSysSeriesCase kDynSysSeriesCases[] = {
    {"zone rule, gap up undecided",
     [](DynamicSysState& s) {
         s.sDynSys_GapType = SysGap::UpWithTrend;
         s.sDynSys_GapState = SysGap::Undecided;
         s.sDynSys_GapHigh = 102;
         s.sDynSys_GapLow = 98;
     },
     98, 102},
    {"zone rule, gap down continued, first return",
     [](DynamicSysState& s) {
         s.sDynSys_GapType = SysGap::DownAgainstTrend;
         s.sDynSys_GapState = SysGap::Continued;
         s.sDynSys_Inside = true;
         s.sDynSys_InsideCount = 1;
         s.sDynSys_GapHigh = 102;
         s.sDynSys_GapLow = 98;
     },
     102, 98},
    {"second return: the bands of the up trend",
     [](DynamicSysState& s) {
         s.sDynSys_GapType = SysGap::DownWithTrend;
         s.sDynSys_GapState = SysGap::Continued;
         s.sDynSys_Inside = true;
         s.sDynSys_InsideCount = 2;
         s.sDynSys_GapHigh = 102;
         s.sDynSys_GapLow = 98;
     },
     85.57, 114.43},
    {"down trend",
     [](DynamicSysState& s) {
         s.sDynSys_TrendDir = 2;
         s.sDynSys_ExtremePrice = 95;
     },
     114.43, 85.57},
    {"band, low set after high",
     [](DynamicSysState& s) {
         s.sDynSys_BandCount = 1;
         s.sDynSys_BandHighRecord = 6;
         s.sDynSys_BandHighPrice = 110;
         s.sDynSys_BandLowRecord = 8;
         s.sDynSys_BandLowPrice = 90;
     },
     90, 110},
    {"band, high set after low",
     [](DynamicSysState& s) {
         s.sDynSys_BandCount = 2;
         s.sDynSys_BandHighRecord = 8;
         s.sDynSys_BandHighPrice = 110;
         s.sDynSys_BandLowRecord = 6;
         s.sDynSys_BandLowPrice = 90;
     },
     110, 90},
    {"band left by the extreme",
     [](DynamicSysState& s) {
         s.sDynSys_BandCount = 1;
         s.sDynSys_BandHighRecord = 6;
         s.sDynSys_BandHighPrice = 104;
         s.sDynSys_BandLowRecord = 8;
         s.sDynSys_BandLowPrice = 90;
     },
     85.57, 114.43},
    {"band records equal: values stand",
     [](DynamicSysState& s) {
         s.sDynSys_BandCount = 1;
         s.sDynSys_BandHighRecord = s.sDynSys_BandLowRecord = 7;
         s.sDynSys_BandHighPrice = 110;
         s.sDynSys_BandLowPrice = 90;
         s.sDynSys_TrendValue = 1.5;
         s.sDynSys_Trend2Value = 2.5;
     },
     1.5, 2.5},
};

class DynamicSysSeriesTest : public DynamicSysStrategyTest, public ::testing::WithParamInterface<DynSysSeriesCase> {};

TEST_P(DynamicSysSeriesTest, SeriesValueTable) {
    const DynSysSeriesCase& t = GetParam();
    evaluateCase(kDynSysFlat, kDynSysFlat, t.preset);
    const DynamicSysState& s = own();
    EXPECT_DOUBLE_EQ(s.sDynSys_ATR, 9.62);
    EXPECT_DOUBLE_EQ(s.sDynSys_UpperBand, 114.43);
    EXPECT_DOUBLE_EQ(s.sDynSys_LowerBand, 85.57);
    EXPECT_DOUBLE_EQ(s.sDynSys_TrendValue, t.trend);
    EXPECT_DOUBLE_EQ(s.sDynSys_Trend2Value, t.trend2);
    EXPECT_DOUBLE_EQ(seriesAt("DynamicTrend", 13), t.trend);
    EXPECT_DOUBLE_EQ(seriesAt("DynamicTrend2", 13), t.trend2);
}

INSTANTIATE_TEST_SUITE_P(Cases, DynamicSysSeriesTest, ::testing::ValuesIn(kDynSysSeriesCases), dynSysCaseName<DynSysSeriesCase>);

struct DynSysSignalCase {
    const char* name;
    FixtureBar bar1;
    std::function<void(DynamicSysState&)> preset;
    const char* side;  // "" none
    int kind;
    int position;
    const char* tag;
};

void dynSysGapUpZone(DynamicSysState& s) {
    s.sDynSys_GapType = SysGap::UpWithTrend;
    s.sDynSys_GapState = SysGap::Undecided;
    s.sDynSys_GapHigh = 102;
    s.sDynSys_GapLow = 98;
    s.sDynSys_SecondBarLow = 100;
}
void dynSysTradingBand(DynamicSysState& s) {
    s.sDynSys_BandCount = 1;
    s.sDynSys_BandHighRecord = 8;
    s.sDynSys_BandHighPrice = 110;
    s.sDynSys_BandLowRecord = 6;
    s.sDynSys_BandLowPrice = 90;
}

const FixtureBar kDynSysGapUpFade{100, 101, 99.5, 99.8};     // L1 in tenth 4 of 98..102
const FixtureBar kDynSysBandTopDown{107, 107.5, 105.2, 105.5};  // L1 in tenth 8 of 90..110
const FixtureBar kDynSysBandBottomUp{92, 93, 91.8, 92.8};     // H1 in tenth 2 of 90..110

// A down trend whose low of 89 lies below the swing low: the close of 101 above the band of 100.5
// flips it up.
void dynSysUpFlipToNewLow(DynamicSysState& s) {
    s.sDynSys_TrendDir = 2;
    s.sDynSys_UpperBand = 100.5;
    s.sDynSys_ExtremeRecord = 9;
    s.sDynSys_ExtremePrice = 89;
    s.sDynSys_RangeLowRecord = 9;
    s.sDynSys_RangeLowPrice = 89;
    s.sDynSys_PrevHighRecord = 3;
    s.sDynSys_PrevHighPrice = 110;
}
const FixtureBar kDynSysUpFlipBar{100, 101.5, 99.5, 101};

const DynSysSignalCase kDynSysSignalCases[] = {
    {"gap up faded", kDynSysGapUpFade, dynSysGapUpZone, "SELL", SysRule::Gap, 4, "Gap| 102|98"},
    {"one gap signal a day",
     kDynSysGapUpFade,
     [](DynamicSysState& s) {
         dynSysGapUpZone(s);
         s.sDynSys_Signal = QStringLiteral("BUY");
         s.sDynSys_SignalKind = SysRule::Gap;
     },
     "", 0, 4, ""},
    {"gap up, low too deep in the zone", {100, 101, 98.5, 99.8}, dynSysGapUpZone, "", 0, 2, ""},
    {"gap down bought in a rounding gap of the tenths (position 0)",
     {98.05, 98.1, 98, 98.05},
     [](DynamicSysState& s) {
         // Steps of 0.1 over a zone of 1.04: 98.08 to 98.12 lies in no tenth.
         s.sDynSys_GapType = SysGap::DownAgainstTrend;
         s.sDynSys_GapState = SysGap::Undecided;
         s.sDynSys_GapHigh = 99.02;
         s.sDynSys_GapLow = 97.98;
         s.sDynSys_SecondBarHigh = 98;
     },
     "BUY", SysRule::Gap, 0, "Gap| 99.02|97.98"},
    {"band top, new down candle", kDynSysBandTopDown, dynSysTradingBand, "SELL", SysRule::Band, 8, "Band| 110|90|0"},
    {"band repeat after a new flip",
     kDynSysBandTopDown,
     [](DynamicSysState& s) {
         dynSysTradingBand(s);
         s.sDynSys_Signal = QStringLiteral("SELL");
         s.sDynSys_SignalKind = SysRule::Band;
         s.sDynSys_SignalFlipCount = 1;
         s.sDynSys_FlipCount = 2;
     },
     "SELL", SysRule::Band, 8, "Band| 110|90|2"},
    {"band repeat without a new flip",
     kDynSysBandTopDown,
     [](DynamicSysState& s) {
         dynSysTradingBand(s);
         s.sDynSys_Signal = QStringLiteral("SELL");
         s.sDynSys_SignalKind = SysRule::Band;
         s.sDynSys_SignalFlipCount = s.sDynSys_FlipCount = 2;
     },
     "", 0, 8, ""},
    {"band repeat over another rule's signal",
     kDynSysBandTopDown,
     [](DynamicSysState& s) {
         dynSysTradingBand(s);
         s.sDynSys_Signal = QStringLiteral("SELL");
         s.sDynSys_SignalKind = SysRule::ST;
         s.sDynSys_SignalFlipCount = 1;
         s.sDynSys_FlipCount = 2;
     },
     "", 0, 8, ""},
    {"band bottom, new up candle",
     kDynSysBandBottomUp,
     [](DynamicSysState& s) {
         dynSysTradingBand(s);
         s.sDynSys_CandleDir = 2;
     },
     "BUY", SysRule::Band, 2, "Band| 110|90|0"},
    {"no change of candle colour",
     kDynSysBandBottomUp,
     [](DynamicSysState& s) {
         dynSysTradingBand(s);
         s.sDynSys_CandleDir = 1;
     },
     "", 0, 0, ""},
    {"up flip to a new swing low",
     kDynSysUpFlipBar,
     dynSysUpFlipToNewLow,
     "BUY", SysRule::ST, 6, "ST| 110|89"},
    {"down flip at the bottom of the range",
     {100, 100.2, 90.5, 99.5},
     [](DynamicSysState& s) {
         s.sDynSys_LowerBand = 99.9;
         s.sDynSys_ExtremeRecord = 9;
         s.sDynSys_ExtremePrice = 111;
         s.sDynSys_RangeHighRecord = 9;
         s.sDynSys_RangeHighPrice = 111;
         s.sDynSys_PrevLowRecord = 4;
         s.sDynSys_PrevLowPrice = 90;
     },
     "", 0, 1, ""},
};

class DynamicSysSignalTest : public DynamicSysStrategyTest, public ::testing::WithParamInterface<DynSysSignalCase> {};

TEST_P(DynamicSysSignalTest, RuleTenthsAndMark) {
    const DynSysSignalCase& t = GetParam();
    evaluateCase(kDynSysFlat, t.bar1, t.preset);
    const DynamicSysTraceRow& r = own().Trace.back();
    EXPECT_EQ(r.Members.sDynSys_StepPosition, t.position);
    EXPECT_EQ(r.Tag, QLatin1String(t.tag));
    const std::vector<const ChartObject*> all = marks();
    if (*t.side == '\0') {
        EXPECT_NE(r.Members.sDynSys_SignalRecord, 13);
        EXPECT_TRUE(all.empty());
        return;
    }
    EXPECT_EQ(r.Members.sDynSys_Signal, QLatin1String(t.side));
    EXPECT_EQ(r.Members.sDynSys_SignalKind, t.kind);
    EXPECT_EQ(r.Members.sDynSys_SignalRecord, 13);
    EXPECT_EQ(r.Members.sDynSys_SignalPending, 0);
    expectSignal(t.side, t.side, 13);
    ASSERT_EQ(all.size(), 1u);
    const bool buy = QLatin1String(t.side) == QLatin1String("BUY");
    EXPECT_EQ(all[0]->name, QStringLiteral("USER1"));
    EXPECT_EQ(all[0]->record1, 13);
    EXPECT_DOUBLE_EQ(all[0]->value1, buy ? 99 : 101);
    EXPECT_TRUE(all[0]->picture.endsWith(buy ? QStringLiteral("BtBuy.bmp") : QStringLiteral("BtSell.bmp")));
    const QString head = buy ? QStringLiteral("Buy ACME @ 99\r\nDate: ") : QStringLiteral("Sell ACME @ 101\r\nDate: ");
    EXPECT_TRUE(all[0]->text.startsWith(head)) << all[0]->text.toStdString();
    EXPECT_TRUE(all[0]->text.endsWith(QStringLiteral("\r\n") + QLatin1String(t.tag))) << all[0]->text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rules, DynamicSysSignalTest, ::testing::ValuesIn(kDynSysSignalCases), dynSysCaseName<DynSysSignalCase>);

TEST_F(DynamicSysStrategyTest, AFlipToANewSwingExtremeMovesTheSwingRangeAndBands) {
    evaluateCase(kDynSysFlat, kDynSysUpFlipBar, dynSysUpFlipToNewLow);
    const DynamicSysState& s = own();
    EXPECT_EQ(s.sDynSys_TrendDir, 1);
    EXPECT_TRUE(s.sDynSys_Flip);
    EXPECT_EQ(s.sDynSys_FlipCount, 1);
    EXPECT_EQ(s.sDynSys_BandCount, 0);
    EXPECT_EQ(s.sDynSys_PrevLowRecord, 9);
    EXPECT_EQ(s.sDynSys_SwingLowRecord, 9);
    EXPECT_DOUBLE_EQ(s.sDynSys_SwingLowPrice, 89);
    EXPECT_EQ(s.sDynSys_SwingHighRecord, 3);
    EXPECT_EQ(s.sDynSys_ExtremeRecord, 13);
    EXPECT_DOUBLE_EQ(s.sDynSys_ExtremePrice, 101.5);
    EXPECT_EQ(s.sDynSys_SignalFlipCount, 1);
    // The bands took the raw values of the flip: mid 100.5, average (200 + 2) / 21 = 9.62.
    EXPECT_DOUBLE_EQ(s.sDynSys_UpperBand, 114.93);
    EXPECT_DOUBLE_EQ(s.sDynSys_LowerBand, 86.07);
}

TEST_F(DynamicSysStrategyTest, AFlipThatMakesNoNewExtremeOpensTheTradingBand) {
    // The up trend ends at 108, below the swing high of 110: the band takes the previous high (the
    // up trend's extreme) and the previous low.
    evaluateCase(kDynSysFlat, {100, 100.2, 98, 98.5}, [](DynamicSysState& s) {
        s.sDynSys_LowerBand = 99;
        s.sDynSys_ExtremeRecord = 7;
        s.sDynSys_ExtremePrice = 108;
        s.sDynSys_PrevLowRecord = 4;
        s.sDynSys_PrevLowPrice = 90;
    });
    const DynamicSysState& s = own();
    EXPECT_EQ(s.sDynSys_TrendDir, 2);
    EXPECT_EQ(s.sDynSys_BandCount, 1);
    EXPECT_EQ(s.sDynSys_PrevHighRecord, 7);
    EXPECT_EQ(s.sDynSys_BandHighRecord, 7);
    EXPECT_DOUBLE_EQ(s.sDynSys_BandHighPrice, 108);
    EXPECT_EQ(s.sDynSys_BandLowRecord, 4);
    EXPECT_DOUBLE_EQ(s.sDynSys_BandLowPrice, 90);
    EXPECT_DOUBLE_EQ(s.sDynSys_SwingHighPrice, 110);
    // Band low set before band high: "DynamicTrend" on the band high.
    EXPECT_DOUBLE_EQ(s.sDynSys_TrendValue, 108);
    EXPECT_DOUBLE_EQ(s.sDynSys_Trend2Value, 90);
}

class DynamicSysSourceTest : public DynamicSysStrategyTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DynamicSysSourceTest, ASignalSourceRunNeitherAlertsNorHandsOff) {
    const bool source = GetParam();
    bindEntry();
    evaluateCase(kDynSysFlat, kDynSysGapUpFade, dynSysGapUpZone, source);
    expectSignal("SELL", "SELL", 13);
    EXPECT_EQ(marks().size(), 1u);
    EXPECT_EQ(popups.empty(), source);
    EXPECT_EQ(orders.calls.empty(), source);
}

INSTANTIATE_TEST_SUITE_P(Modes, DynamicSysSourceTest, ::testing::Bool());

TEST_F(DynamicSysStrategyTest, AGuardThatCannotBeEvaluatedLetsNoOrderThrough) {
    // An average over a period of 0 cannot be taken: the run ends there, logged, with no alert and
    // no order, even though the members stand ready for a gap signal.
    bindEntry();
    evaluateCase(kDynSysFlat, kDynSysGapUpFade, [this](DynamicSysState& s) {
        dynSysGapUpZone(s);
        DynamicAtrParametersOf(StrategyStateOf(live)).sDyn_ATRPeriod = 0;
    });
    EXPECT_TRUE(marks().empty());
    EXPECT_NE(window->signal.CurrentSignalRecord, 13);
    EXPECT_TRUE(popups.empty());
    EXPECT_TRUE(orders.calls.empty());
    EXPECT_TRUE(errorLog().contains(QStringLiteral("Chart>>DynamicSysStrategy... : "))) << errorLog().toStdString();
}

TEST_F(DynamicSysStrategyTest, TheNewestBarFeedTracesAsTheFullRun) {
    // Two days of waves with a gap between them: the chart loaded up to the second day's 20th bar
    // and fed bar by bar from there, then a full run over the same chart.
    std::vector<FixtureBar> bars;
    for (int m = 0; m < 160; ++m) {
        const double p = 1000 + 12 * std::sin(m / 7.0) + (m >= 90 ? 25 : 0) + m * 0.03;
        bars.push_back({std::round(p * 20) / 20, std::round((p + 1.5) * 20) / 20, std::round((p - 1.5) * 20) / 20,
                        std::round((p + 0.6 * std::cos(m / 3.0)) * 20) / 20});
    }
    const QDateTime start(QDate(2023, 12, 14), QTime(9, 15));
    loadBars(std::vector<FixtureBar>(bars.begin(), bars.begin() + 110), start, 90);
    own().TraceOn = true;
    run(false);
    for (std::size_t k = 110; k < bars.size(); ++k) {
        openBar(bars[k]);
        run(true);
        run(true);
    }
    const std::vector<DynamicSysTraceRow> fed = own().Trace;
    std::vector<std::pair<QString, int>> fedMarks;
    for (const ChartObject* o : marks()) fedMarks.emplace_back(o->text, o->record1);
    ASSERT_FALSE(fedMarks.empty());

    run(false);
    const std::vector<DynamicSysTraceRow>& full = own().Trace;
    ASSERT_EQ(fed.size(), full.size());
    for (std::size_t k = 0; k < full.size(); ++k) {
        ASSERT_EQ(fed[k].Index, full[k].Index);
        EXPECT_TRUE(fed[k].Members == full[k].Members) << "index " << full[k].Index;
        EXPECT_EQ(fed[k].Tag, full[k].Tag);
    }
    // The full run marks again, under keys of its own, after the fed marks.
    std::vector<std::pair<QString, int>> fullMarks;
    const std::vector<const ChartObject*> all = marks();
    for (std::size_t k = fedMarks.size(); k < all.size(); ++k) fullMarks.emplace_back(all[k]->text, all[k]->record1);
    EXPECT_EQ(fedMarks, fullMarks);
}

}  // namespace
}  // namespace zentor::test
