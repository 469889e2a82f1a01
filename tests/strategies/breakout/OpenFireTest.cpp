// Open Fire: the band bases, the band, breaks inside and beyond the levels, the order directions,
// the stop-loss band of type 2 and the day quote of type 0.

#include "strategies/breakout/OpenFire.h"
#include "tests/strategies/breakout/BreakoutTestFixture.h"

namespace zentor::test {
namespace {

const auto kOpenFireRun = &OpenFireStrategy;

class OpenFireTest : public BreakoutTestFixture {
protected:
    // Settings of every chart: base type, entry, target and stop in points.
    void settings(int openType, const char* entry = "10", const char* target = "50", const char* stop = "25",
                  const char* entryType = "0") {
        writeStrategyIni(QByteArray("[Open Fire Strategy]\nApplyAllCharts=1\nOpenType=") + QByteArray::number(openType) +
                         "\nEntryType=" + entryType + "\nEntry=" + entry + "\nTarget=" + target +
                         "\nStopLoss=" + stop + "\n");
    }
};

TEST_F(OpenFireTest, CustomPriceInPercentLaysTheBandRoundThePrice) {
    loadDay({{199, 201, 198, 200}});
    settings(4, "0.25", "50", "25", "1");
    full(kOpenFireRun, breakout::Ids::OpenFire);
    p().sOpenFire_OpenPrice = 200;  // the dialog's custom price
    bar(kOpenFireRun, {200, 200.2, 199.8, 200.1});
    EXPECT_EQ(p().sOpenFire_EntryPrice, 0.5);
    EXPECT_EQ(p().sOpenFire_HighPrice, 200.5);
    EXPECT_EQ(p().sOpenFire_LowPrice, 199.5);
    ASSERT_NE(object(breakout::kLine, "OPENFIRE-UP"), nullptr);
    EXPECT_EQ(object(breakout::kLine, "OPENFIRE-UP")->value1, 200.5);
    EXPECT_EQ(object(breakout::kLine, "OPENFIRE-UP")->color, 65280u);
    EXPECT_EQ(object(breakout::kStaticText, "BAND-DOWN")->text, QStringLiteral("199.5"));
    ASSERT_NE(object(breakout::kLine, "OPENFIRE"), nullptr);
    EXPECT_TRUE(object(breakout::kPictureMarker, "Entry")->text.startsWith(QStringLiteral("Open Price : ACME @ 200")));
}

TEST_F(OpenFireTest, FirstCandleBandAppearsOnceTheCandleIsComplete) {
    loadDay({{100, 104, 98, 101}});
    settings(1);
    full(kOpenFireRun, breakout::Ids::OpenFire);
    newest(kOpenFireRun);  // the first bar is still forming
    EXPECT_EQ(p().sOpenFire_OpenPrice, 0);
    EXPECT_EQ(object(breakout::kLine, "OPENFIRE-UP"), nullptr);
    bar(kOpenFireRun, {101, 102, 100, 101});
    EXPECT_EQ(p().sOpenFire_OpenPrice, 100);
    EXPECT_EQ(p().sOpenFire_HighPrice, 104);  // the candle's high and low, no entry distance
    EXPECT_EQ(p().sOpenFire_LowPrice, 98);
    EXPECT_EQ(object(breakout::kLine, "OPENFIRE"), nullptr);  // no open-price line for this base
    EXPECT_EQ(signal().CurrentSignal, QString());
}

TEST_F(OpenFireTest, BreaksInsideAndBeyondTheLevels) {
    // First-candle band 98..104, target 50 and stop 25 points.
    struct Case {
        double close;
        const char* trend;
        const char* signal;
        const char* marker;  // text of the "EXIT" marker, or empty
    };
    const Case cases[] = {
        {104, "", "", ""},                 // exactly at the band: no break
        {120, "BUY", "BUY", ""},           // inside the levels
        {154, "BUY", "EXIT", "NO FURTHER TRADING ON : ACME @ 154"},  // at high + target: beyond
        {97, "SELL", "SELL", ""},
        {47, "BUY", "EXIT", "NO FURTHER TRADING ON : ACME @ 47"},    // low - target: ends trading
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.close);
        window->signal = ChartSignalState{};
        window->StockChart.ClearDrawings();
        quotes.BarsAt(1)->Bars.clear();
        loadDay({{100, 104, 98, 101}, {101, 102, 100, 101}});
        settings(1);
        full(kOpenFireRun, breakout::Ids::OpenFire);
        newest(kOpenFireRun);
        bar(kOpenFireRun, {101, 101, 101, 101});
        tick(kOpenFireRun, k.close);
        EXPECT_EQ(signal().StockTrend, QLatin1String(k.trend));
        EXPECT_EQ(signal().CurrentSignal, QLatin1String(k.signal));
        const ChartObject* exit = object(breakout::kPictureMarker, "EXIT");
        if (*k.marker) {
            ASSERT_NE(exit, nullptr);
            EXPECT_TRUE(exit->text.startsWith(QLatin1String(k.marker))) << exit->text.toStdString();
        } else {
            EXPECT_EQ(exit, nullptr);
        }
    }
}

TEST_F(OpenFireTest, AfterTheStopStateOnlyASellBreakIsTakenAndOrdersFollowTheSignal) {
    loadDay({{100, 104, 98, 101}, {101, 102, 100, 101}});
    TradeManagerEntry& e = bindEntry();
    settings(1);
    full(kOpenFireRun, breakout::Ids::OpenFire);
    newest(kOpenFireRun);
    bar(kOpenFireRun, {101, 101, 101, 101});
    tick(kOpenFireRun, 160);  // beyond the target: no further trading
    EXPECT_EQ(signal().CurrentSignal, QStringLiteral("EXIT"));
    EXPECT_TRUE(orders.calls.empty());
    bar(kOpenFireRun, {120, 121, 119, 120});  // an upward break is not traded now
    EXPECT_EQ(signal().CurrentSignal, QStringLiteral("EXIT"));
    EXPECT_EQ(window->StockChart.GetObjectCount(breakout::kPictureMarker), 1);
    bar(kOpenFireRun, {97, 97, 96, 96});  // a SELL break inside the levels ends the state
    EXPECT_EQ(signal().CurrentSignal, QStringLiteral("SELL"));
    EXPECT_EQ(signal().CurrentSignalRecord, stock().RecordCount());
    ASSERT_EQ(orders.calls.size(), 1u);
    EXPECT_EQ(orders.calls[0].side, QStringLiteral("SELL"));
    EXPECT_FALSE(e.TargetModified);  // the program's per-order profit is off
}

TEST_F(OpenFireTest, SellOnlyDirectionsRefuseTheUpwardBreak) {
    loadDay({{100, 104, 98, 101}, {101, 102, 100, 101}});
    TradeManagerEntry& e = bindEntry();
    e.OrderDirections = 2;
    settings(1);
    full(kOpenFireRun, breakout::Ids::OpenFire);
    newest(kOpenFireRun);
    bar(kOpenFireRun, {110, 111, 109, 110});
    EXPECT_EQ(signal().CurrentSignal, QString());
    bar(kOpenFireRun, {95, 96, 94, 95});
    EXPECT_EQ(signal().CurrentSignal, QStringLiteral("SELL"));
}

TEST_F(OpenFireTest, FileValuesReplaceTheChartsOnlyWithApplyAllCharts) {
    loadDay({{100, 104, 98, 101}});
    writeStrategyIni("[Open Fire Strategy]\nApplyAllCharts=0\nOpenType=3\nEntry=7\nTarget=8\nStopLoss=9\n");
    full(kOpenFireRun, breakout::Ids::OpenFire);
    // A chart of its own values keeps them.
    p().sOpenFire_EntryVal = 1;
    p().sOpenFire_TgtVal = 2;
    p().sOpenFire_SLVal = 3;
    full(kOpenFireRun, breakout::Ids::OpenFire);
    EXPECT_EQ(p().sOpenFire_OpenType, 3);
    EXPECT_EQ(p().sOpenFire_EntryVal, 1);
    EXPECT_EQ(p().sOpenFire_TgtVal, 2);
    // A chart without values of its own (just switched to the strategy: the strategy menu starts
    // the block afresh at the switch) takes the file's.
    p() = OpenFireParams{};
    full(kOpenFireRun, breakout::Ids::OpenFire);
    EXPECT_EQ(p().sOpenFire_EntryVal, 7);
    EXPECT_EQ(p().sOpenFire_SLVal, 9);
    EXPECT_EQ(p().sOpenFire_BandUpColor, 65280);
}

TEST_F(OpenFireTest, FirstCandleAndStopBandCollapsesToTheStopAfterAStopLoss) {
    loadDay({{100, 104, 98, 101}, {101, 102, 100, 101}});
    TradeManagerEntry& e = bindEntry();
    settings(2);
    full(kOpenFireRun, breakout::Ids::OpenFire);
    newest(kOpenFireRun);
    bar(kOpenFireRun, {105, 106, 104.5, 106});
    ASSERT_EQ(signal().CurrentSignal, QStringLiteral("BUY"));
    e.PositionOpen = true;
    e.NetSide = QStringLiteral("BUY");
    tick(kOpenFireRun, 106.5);
    EXPECT_EQ(p().sOpenFire_BuySL, 79);  // high band 104 - 25
    // The stop is hit: the position closes with one stop-loss hit.
    e.PositionOpen = false;
    e.NetSide.clear();
    e.SLHits = 1;
    bar(kOpenFireRun, {80, 80, 78, 78.5});
    EXPECT_EQ(p().sOpenFire_HighPrice, 79);
    EXPECT_EQ(p().sOpenFire_LowPrice, 79);
    EXPECT_EQ(signal().CurrentSignal, QStringLiteral("SELL"));  // below the stop: the other side
}

TEST_F(OpenFireTest, OfficialOpenComesFromTheDayQuoteWithoutTouchingTheStore) {
    loadDay({{100, 104, 98, 101}});
    settings(0);
    full(kOpenFireRun, breakout::Ids::OpenFire);
    newest(kOpenFireRun);
    EXPECT_EQ(dayQuoteRequests, std::vector<std::int32_t>{1});
    EXPECT_EQ(p().sOpenFire_HighPrice, 0);
    tick(kOpenFireRun, 101.5);  // the same bar, at once: not asked again
    clock.advance(std::chrono::seconds(6));
    tick(kOpenFireRun, 101.6);  // the same bar after 5 s: still once per bar
    EXPECT_EQ(dayQuoteRequests.size(), 1u);
    bar(kOpenFireRun, {101, 102, 100, 101});
    EXPECT_EQ(dayQuoteRequests.size(), 2u);
    bar(kOpenFireRun, {101, 102, 100, 101});  // a new bar within 5 s of the last request
    EXPECT_EQ(dayQuoteRequests.size(), 2u);

    quotes.QuoteAt(1)->Open = 99.5;  // the answer
    clock.advance(std::chrono::seconds(6));
    bar(kOpenFireRun, {101, 102, 100, 101});
    EXPECT_EQ(dayQuoteRequests.size(), 2u);
    EXPECT_EQ(p().sOpenFire_OpenPrice, 99.5);
    EXPECT_EQ(p().sOpenFire_HighPrice, 109.5);
    EXPECT_EQ(p().sOpenFire_LowPrice, 89.5);
    EXPECT_EQ(quotes.QuoteAt(1)->Open, 99.5);
    bar(kOpenFireRun, {110, 111, 109, 110});
    EXPECT_EQ(signal().CurrentSignal, QStringLiteral("BUY"));
}

}  // namespace
}  // namespace zentor::test
