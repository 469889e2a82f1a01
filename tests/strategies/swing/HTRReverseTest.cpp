// HTR Reverse: a day of candle pairs worked by hand (three rising pairs, the setup candle, the break
// above its high, the stop below its low), the same bars fed one by one through newest-bar runs and
// tick by tick through the chart's live path, each marking as the rebuilt chart; pairs counted in
// total and not below the day's first low, the day reset, one evaluation per completed bar, the
// signal-source run and a failing entry.

#include "strategies/swing/HTRReverse.h"
#include "tests/strategies/StrategyFixture.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

// 15 December from 09:15, after two flat bars of the day before (records 1 and 2). Rising candles
// 3 to 6 (three rising pairs above the first low of 99), setup candle 7 (falling: high 104, low
// 102.5), 8 stays inside, 9 closes above 104 (BUY at its low 103), 10 rises, 11 falls to 102,
// below the setup low (EXIT at 102, close 102.2).
const std::vector<FixtureBar> kHtrDay = {
    {100, 101, 99, 100.5},         {100.5, 102, 100, 101.5},  {101.5, 103, 101, 102.5},
    {102.5, 104, 102, 103.5},      {103.5, 104, 102.5, 103},  {103, 103.8, 102.8, 103.2},
    {103.2, 104.5, 103, 104.2},    {104.2, 104.6, 103.9, 104.4}, {104.4, 104.5, 102, 102.2},
};

// The bars and then the next one forming: it has just opened at the last close, so every bar given
// is complete and judged.
std::vector<FixtureBar> htrWithForming(std::vector<FixtureBar> bars) {
    const double p = bars.back().close;
    bars.push_back({p, p, p, p});
    return bars;
}

class HtrChart : public StrategyFixture {
public:
    // Two flat bars, then `today`; the day changes after `dayBreakAfter` bars (the two flat ones
    // unless told otherwise).
    void htrLoad(const std::vector<FixtureBar>& today, int dayBreakAfter = 2) {
        std::vector<FixtureBar> bars{{90, 91, 89, 90}, {90, 91, 89, 90}};
        bars.insert(bars.end(), today.begin(), today.end());
        loadBars(bars, QDateTime(QDate(2023, 12, 14), QTime(9, 15)), dayBreakAfter);
        bindEntry();
    }
    void htrRun(bool lastRecordOnly, bool asSignalSource = false) {
        StrategyChart c = chart();
        HTRTrendReverseStrategy(c, lastRecordOnly, asSignalSource);
    }
    // The first `loaded` bars of today with a full run, then each further bar opened and run once.
    void htrFeed(const std::vector<FixtureBar>& bars, std::size_t loaded) {
        htrLoad(std::vector<FixtureBar>(bars.begin(), bars.begin() + static_cast<long>(loaded)));
        htrRun(false);
        for (std::size_t i = loaded; i < bars.size(); ++i) {
            openBar(bars[i]);
            htrRun(true);
        }
    }
    std::vector<QString> htrMarks() {
        std::vector<QString> all;
        for (const ChartObject* o : stock().objects())
            if (o->kind == 505)
                all.push_back(QStringLiteral("%1 %2 %3 %4").arg(o->name).arg(o->record1).arg(o->value1).arg(o->text));
        return all;
    }
    void expectHtrMark(const char* key, int record, double price, const QString& text, const char* picture) {
        const ChartObject* o = stock().object(505, QLatin1String(key));
        ASSERT_NE(o, nullptr) << key;
        EXPECT_EQ(o->record1, record) << key;
        EXPECT_DOUBLE_EQ(o->value1, price) << key;
        EXPECT_EQ(o->text, text + QStringLiteral("\r\nDate: ") +
                               ChartOperations::FromJulianDate(stock().GetJDate(window->PriceSeriesName(".close"), record)))
            << key;
        EXPECT_EQ(o->picture, temp.path(QLatin1String(picture))) << key;
        EXPECT_FALSE(o->selectable) << key;
    }
    void expectHtrSignal(const char* trend, const char* current, int record) {
        EXPECT_EQ(window->signal.StockTrend, QLatin1String(trend));
        EXPECT_EQ(window->signal.CurrentSignal, QLatin1String(current));
        EXPECT_EQ(window->signal.CurrentSignalRecord, record);
    }
    int htrMarkCount() { return stock().GetObjectCount(505); }
};

class HTRReverseTest : public HtrChart, public ::testing::Test {};

TEST_F(HTRReverseTest, ADayWorkedByHand) {
    htrLoad(htrWithForming(kHtrDay));
    htrRun(false);
    EXPECT_EQ(htrMarkCount(), 2);
    expectHtrMark("USER1", 9, 103, QStringLiteral("Buy ACME @ 103"), "\\Image\\BtBuy.bmp");
    expectHtrMark("USER2", 11, 102, QStringLiteral("HTR BUY STOPLOSS HIT : ACME @ 102.2"), "\\Image\\ExitBuy.bmp");
    // The exit keeps the trend; it lies on a completed bar, not the newest record, so a rebuilt
    // chart does not alert it again.
    expectHtrSignal("BUY", "EXIT", 11);
    EXPECT_TRUE(popups.empty());

    // The same bars arriving one by one give the same marks; each signal is the newest record's
    // when its bar has just closed, and is alerted.
    HtrChart fed;
    fed.htrFeed(htrWithForming(kHtrDay), 3);
    EXPECT_EQ(fed.htrMarks(), htrMarks());
    fed.expectHtrSignal("BUY", "EXIT", 12);
    EXPECT_EQ(fed.popups.size(), 2u);

    // The forming bar is not judged: the day without its next bar has no EXIT yet.
    HtrChart forming;
    forming.htrLoad(kHtrDay);
    forming.htrRun(false);
    EXPECT_EQ(forming.htrMarkCount(), 1);
    forming.expectHtrSignal("BUY", "BUY", 9);
}

// The chart of the day built from its quotes through the live path, as a trader's chart is.
class HtrLiveChart : public HtrChart {
public:
    HtrLiveChart() { dispatchStrategy(StrategyIds::HTRReverse); }
    // The two bars of the day before and today's first bar loaded, and the full run of the load.
    void htrLiveStart(const FixtureBar& first) {
        htrLoad({first});
        dispatchFullRun();
    }
    // Today's bar of 09:15 + `minute`, quote by quote.
    void htrTickBar(const FixtureBar& b, int minute) {
        liveBar(b, QDateTime(QDate(2023, 12, 15), QTime(9, 15).addSecs(60 * minute)));
    }
    // Today's bars as the chart holds them.
    std::vector<FixtureBar> htrToday() {
        std::vector<FixtureBar> bars;
        for (int r = 3; r <= stock().RecordCount(); ++r)
            bars.push_back({value(".open", r), value(".high", r), value(".low", r), value(".close", r)});
        return bars;
    }
};

TEST_F(HTRReverseTest, ADayFedTickByTickMarksAsTheRebuiltChartAndTrades) {
    HtrLiveChart fed;
    fed.htrLiveStart(kHtrDay[0]);
    for (std::size_t i = 1; i < kHtrDay.size(); ++i) fed.htrTickBar(kHtrDay[i], static_cast<int>(i));
    // The first quote of the next minute closes the day's last bar.
    fed.liveTick(102.2, QDateTime(QDate(2023, 12, 15), QTime(9, 24, 3)));
    ASSERT_EQ(fed.stock().RecordCount(), 12);
    const std::vector<FixtureBar> today = fed.htrToday();
    for (std::size_t i = 0; i < kHtrDay.size(); ++i) {
        EXPECT_EQ(today[i].high, kHtrDay[i].high) << i;
        EXPECT_EQ(today[i].low, kHtrDay[i].low) << i;
        EXPECT_EQ(today[i].close, kHtrDay[i].close) << i;
    }

    HtrChart rebuilt;
    rebuilt.htrLoad(today);
    rebuilt.htrRun(false);
    ASSERT_EQ(rebuilt.htrMarkCount(), 2);
    EXPECT_EQ(fed.htrMarks(), rebuilt.htrMarks());
    // Each signal was the newest record's when its bar closed: alerted once and handed to the
    // order manager, which bought.
    fed.expectHtrSignal("BUY", "EXIT", 12);
    EXPECT_EQ(fed.popups.size(), 2u);
    ASSERT_FALSE(fed.orders.calls.empty());
    EXPECT_EQ(fed.orders.calls[0].side, QLatin1String("BUY"));
}

TEST_F(HTRReverseTest, PairsCountInTotalAndOnlyAboveTheDaysFirstLow) {
    struct Case {
        const char* name;
        std::vector<FixtureBar> bars;
        int buyRecord;  // 0: no BUY
    };
    const Case cases[] = {
        // Up, up, down, down, up, up, up: three rising pairs with others between, then the setup
        // candle 10 (high 104) and a break at 11.
        {"pairs anywhere in the day",
         {{100, 101, 99, 100.5}, {100.5, 102, 100, 101.5}, {101.5, 101.8, 100.8, 101}, {101, 101.2, 100.2, 100.5},
          {100.5, 102, 100.4, 101.8}, {101.8, 103, 101.5, 102.8}, {102.8, 103.9, 102.5, 103.6},
          {103.6, 104, 102.8, 103}, {103, 104.4, 102.9, 104.3}},
         11},
        // The fourth candle of the day rises but closes at its first low: the third pair is missing.
        {"a candle closing at the day's first low",
         {kHtrDay[0], kHtrDay[1], kHtrDay[2], {98.5, 99.5, 98, 99}, kHtrDay[4], kHtrDay[5], kHtrDay[6], kHtrDay[7]},
         0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        HtrChart t;
        t.htrLoad(htrWithForming(k.bars));
        t.htrRun(false);
        if (k.buyRecord == 0) {
            EXPECT_EQ(t.htrMarkCount(), 0);
            t.expectHtrSignal("", "", 0);
        } else {
            EXPECT_EQ(t.htrMarkCount(), 1);
            t.expectHtrSignal("BUY", "BUY", k.buyRecord);
        }
    }
}

TEST_F(HTRReverseTest, ANewDayForgetsThePositionWithoutAnExit) {
    // The day up to the BUY (the flat bars on the same day), then the next day opens and falls
    // below the old setup low.
    std::vector<FixtureBar> bars(kHtrDay.begin(), kHtrDay.begin() + 7);
    bars.push_back({104, 105, 103.5, 104.5});
    bars.push_back({104.5, 104.6, 101, 101.5});
    htrLoad(htrWithForming(bars), 9);
    htrRun(false);
    EXPECT_EQ(htrMarkCount(), 1);
    expectHtrSignal("BUY", "BUY", 9);
    // Pairs of one day do not carry over: rising pairs before the change and after it make no setup.
    HtrChart t;
    t.htrLoad(htrWithForming(std::vector<FixtureBar>(kHtrDay.begin(), kHtrDay.begin() + 8)), 5);
    t.htrRun(false);
    EXPECT_EQ(t.htrMarkCount(), 0);
}

TEST_F(HTRReverseTest, EachRecordIsEvaluatedOnceAndSignalSourceRunsNeitherAlertNorOrder) {
    // Loaded up to the break bar (record 9, still forming); the next bar closes it.
    htrFeed(std::vector<FixtureBar>(kHtrDay.begin(), kHtrDay.begin() + 7), 7);
    EXPECT_EQ(htrMarkCount(), 0);
    openBar(kHtrDay[7]);
    htrRun(true, true);  // the option-spread strategy asks: the BUY is marked, nothing else
    EXPECT_EQ(htrMarkCount(), 1);
    expectHtrMark("USER1", 9, 103, QStringLiteral("Buy ACME @ 103"), "\\Image\\BtBuy.bmp");
    expectHtrSignal("BUY", "BUY", 10);
    EXPECT_TRUE(popups.empty());
    EXPECT_TRUE(orders.calls.empty());
    // Further runs on the same newest record evaluate nothing again.
    htrRun(true);
    htrRun(true);
    EXPECT_EQ(htrMarkCount(), 1);
    EXPECT_EQ(popups.size(), 1u);
}

TEST_F(HTRReverseTest, AnEntryTheTableDoesNotHoldEndsTheRunLoggedOncePerMinute) {
    htrLoad(kHtrDay);
    window->scrip.TradeManagerID = 5;
    htrRun(false);
    htrRun(false);
    EXPECT_EQ(htrMarkCount(), 0);
    EXPECT_TRUE(popups.empty());
    const QString log = QString::fromLatin1(TempRoot::readAll(temp.path(QStringLiteral("\\Logs\\Error.txt"))));
    EXPECT_EQ(log.count(QStringLiteral("Chart>>HTRTrendReverseStrategy... : ")), 1) << log.toStdString();
    EXPECT_TRUE(tradeManager.TradeManagerEntries[0].TrendText.isEmpty());
}

}  // namespace
}  // namespace zentor::test
