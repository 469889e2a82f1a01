// The market depth card: load values and marks, the refresh's move colours and live rows, the
// idle cases, and the 52-week and average figures from the price-history store.

#include "marketdata/PriceHistoryStore.h"
#include "marketdata/QuoteStore.h"
#include "monitors/MarketDepthCard.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

namespace zentor {
namespace {

struct MarketDepthCardTest : ::testing::Test {
    MarketDepthCardTest() {
        // Symbol 39999 is the one used below, and it would not fit a signed 16-bit number.
        quotes.Recreate(40000);  // symbol numbers beyond 16 bits
        SymbolRecord& s = quotes.Symbols()[39999];
        s.TradingSymbol = QStringLiteral("RELIANCE-EQ");
        s.LastPrice = 99.95;
        s.LastTradeQty = 25;
        // Date and time packed as digits: 20240325091507 is shown as 09:15:07 in row 6.
        s.LastTradeTime = 20240325091507;
        QuoteRecord& q = quotes.Quotes()[39999];
        q.ChangeRs = -1.05;
        // Relative to the previous close: -1.05 / 101 gives -1.04 %. A connected refresh divides
        // by the last price instead, so the two figures differ and show which path filled row 5.
        q.ChangePct = -1.04;
        q.Open = 101;
        q.DayHigh = 101.5;
        q.DayLow = 99.5;
        q.Close = 99.95;
        q.PrevClose = 101;
        q.TradeDate = 20240325;
        q.Volume = 1200;
    }
    QString text(int row) const { return card.value(row).text; }
    QuoteStore quotes;
    MarketDepthCard card;
};

TEST_F(MarketDepthCardTest, CaptionsAndSections) {
    EXPECT_EQ(MarketDepthCard::Caption(0), QStringLiteral("Scrip Information"));
    EXPECT_EQ(MarketDepthCard::Caption(5), QStringLiteral("ChangeIn(%)"));
    EXPECT_EQ(MarketDepthCard::Caption(17), QStringLiteral("historical Information"));
    EXPECT_EQ(MarketDepthCard::Caption(27), QStringLiteral("Frm.200-Days.M.Avg"));
    EXPECT_TRUE(MarketDepthCard::IsSection(8) && MarketDepthCard::IsSection(17) && MarketDepthCard::IsSection(23));
    EXPECT_FALSE(MarketDepthCard::IsSection(9));
}

// Without a connection Load runs no refresh, so row 5 shows the stored percentage. Marks follow
// the sign of each change: -3 gives Low, 2 gives High and an unset 0 gives Equal with no text
// colour.
TEST_F(MarketDepthCardTest, LoadWithoutFeedKeepsTheFeedFiguresAndMarksBySign) {
    DepthHistory h;
    h.ChangeFrom52WHigh = -3;
    h.ChangeFrom52WLow = 2;
    card.Load(quotes, 39999, h, /*connected*/ false);
    EXPECT_EQ(text(1), QStringLiteral("RELIANCE-EQ"));
    EXPECT_EQ(text(2), QStringLiteral("99.95"));
    EXPECT_EQ(text(4), QStringLiteral("-1.05"));
    EXPECT_EQ(text(5), QStringLiteral("-1.04"));  // no "%" at load
    EXPECT_EQ(text(6), QStringLiteral("09:15:07"));
    EXPECT_EQ(text(7), QStringLiteral("20240325"));
    EXPECT_EQ(text(13), QStringLiteral("1200"));
    EXPECT_EQ(text(18), QString());
    EXPECT_EQ(text(19), QStringLiteral("0"));
    EXPECT_EQ(card.value(4).mark, DepthMark::Low);
    EXPECT_EQ(card.value(4).textColour, MarketDepthCard::kNegativeText);
    EXPECT_EQ(card.value(21).mark, DepthMark::Low);
    EXPECT_EQ(card.value(22).mark, DepthMark::High);
    EXPECT_EQ(card.value(22).textColour, MarketDepthCard::kPositiveText);
    EXPECT_EQ(card.value(26).mark, DepthMark::Equal);
    EXPECT_EQ(card.value(26).textColour, 0u);
    // Load alone sets no background here; colours come from a refresh comparing new values with
    // those shown.
    EXPECT_FALSE(card.value(2).background);
}

TEST_F(MarketDepthCardTest, RefreshColoursByTheMoveAgainstTheShownValues) {
    card.Load(quotes, 39999, DepthHistory{}, true);
    // A connected Load also refreshes: -1.05 / 99.95 is -1.0505 %, shown as -1.05%, where the
    // stored figure would read -1.04.
    EXPECT_EQ(text(5), QStringLiteral("-1.05%"));  // refreshed: relative to the last price
    EXPECT_FALSE(card.value(2).background);        // 99.95 shown, 99.95 now: unchanged

    SymbolRecord& s = quotes.Symbols()[39999];
    QuoteRecord& q = quotes.Quotes()[39999];
    s.LastPrice = 100.05;  // 99.95 -> 100.05 is a rise
    q.DayHigh = 101.75;
    q.DayLow = 99.25;
    card.Refresh(quotes, true);
    EXPECT_EQ(card.value(2).background, MarketDepthCard::kRiseColour);
    // Row 12 takes the rise colour although Close was not touched; only the last price, the high
    // and the low changed.
    EXPECT_EQ(card.value(12).background, MarketDepthCard::kRiseColour);
    // The high went from 101.5 to 101.75 and the low from 99.5 to 99.25, so each passed its shown
    // value, and each has a colour of its own.
    EXPECT_EQ(card.value(10).background, MarketDepthCard::kHighRiseColour);
    EXPECT_EQ(card.value(11).background, MarketDepthCard::kLowRiseColour);
    EXPECT_EQ(text(2), QStringLiteral("100.05"));
    EXPECT_EQ(text(12), QStringLiteral("99.95"));  // the close keeps its load text
    EXPECT_EQ(card.value(4).mark, DepthMark::Low);  // the mark keeps the sign it had at load

    // An equal value neither clears nor changes the background, so a colour lasts until the next
    // move.
    s.LastPrice = 100.05;  // unchanged: the colours stay
    card.Refresh(quotes, true);
    EXPECT_EQ(card.value(2).background, MarketDepthCard::kRiseColour);
    s.LastPrice = 99.95;  // back down: the fall colour
    card.Refresh(quotes, true);
    EXPECT_EQ(card.value(2).background, MarketDepthCard::kFallColour);

    // The percentage is divided by the last price, so 0 cannot be used as the divisor. Row 5 keeps
    // its text while row 2 does show the 0.
    s.LastPrice = 0;  // a last price of 0 keeps the percentage row
    const QString pct = text(5);
    card.Refresh(quotes, true);
    EXPECT_EQ(text(5), pct);
    EXPECT_EQ(text(2), QStringLiteral("0"));

    // Not connected: nothing changes.
    s.LastPrice = 120;
    card.Refresh(quotes, false);
    EXPECT_EQ(text(2), QStringLiteral("0"));
}

// Symbol 0 is inside the store and loads as an empty record, while 50000 lies past its 40000 and
// must leave the earlier symbol's rows in place.
TEST_F(MarketDepthCardTest, SymbolZeroFillsFromTheEmptyRecordAndStaysIdleOutsideKeepsRows) {
    card.Load(quotes, 0, DepthHistory{}, true);
    EXPECT_EQ(text(1), QString());
    EXPECT_EQ(text(2), QStringLiteral("0"));
    EXPECT_EQ(card.value(4).mark, DepthMark::Equal);
    card.Load(quotes, 39999, DepthHistory{}, true);
    card.Load(quotes, 50000, DepthHistory{}, true);  // outside the store: the rows stay
    EXPECT_EQ(text(1), QStringLiteral("RELIANCE-EQ"));
    card.Refresh(quotes, true);  // and the refresh reads nothing past the store
    EXPECT_EQ(text(1), QStringLiteral("RELIANCE-EQ"));
}

TEST(DepthHistoryTest, FiftyTwoWeekAndAveragesFromDailyBars) {
    test::TempRoot root;
    PriceHistoryStore history;
    ASSERT_TRUE(history.Open(PriceHistoryStore::DefaultPath(root.root())));
    std::vector<PriceBar> days;
    QDate d(2023, 1, 2);
    // 250 consecutive calendar days with closes 100 to 349. After the loop the date is one day
    // past the last bar, which is what the test uses as today.
    for (int i = 0; i < 250; ++i, d = d.addDays(1)) {
        const double close = 100 + i;
        // The key is the date followed by six zero digits for the time, such as 20230102000000.
        // The LL keeps the product in 64 bits. The high is one above the close and the low one
        // below.
        days.push_back({(d.year() * 10000LL + d.month() * 100 + d.day()) * 1000000, close, close + 1, close - 1, close, 10});
    }
    ASSERT_EQ(history.StoreBars(7, PriceHistoryStore::kDaily, days), 250);
    const std::int32_t today = d.year() * 10000 + d.month() * 100 + d.day();
    // With 340 as the last price, the high is 349 + 1 = 350 and the change from it -10.
    const DepthHistory h = DepthHistoryOf(history, 7, today, 340);
    EXPECT_EQ(h.High52W, 350);
    EXPECT_EQ(h.Low52W, 99);  // the first bar lies within the year
    EXPECT_EQ(h.Range52W, QStringLiteral("99 - 350"));
    EXPECT_EQ(h.ChangeFrom52WHigh, -10);
    EXPECT_EQ(h.Avg50Day, 324.5);  // closes 300..349
    // The mean of closes 150 to 349. This and the other averages are whole or half numbers, which
    // a double holds exactly, so plain equality works.
    EXPECT_EQ(h.Avg200Day, 249.5);
    EXPECT_EQ(h.ChangeFrom50DayAvg, 15.5);
    // Symbol 8 has no bars: the figures stay 0 and the range empty, even though a last price is
    // passed.
    const DepthHistory none = DepthHistoryOf(history, 8, today, 340);
    EXPECT_EQ(none.High52W, 0);
    EXPECT_EQ(none.Avg50Day, 0);
    EXPECT_TRUE(none.Range52W.isEmpty());
}

}  // namespace
}  // namespace zentor
