// The signal log's rules: look and filing of a row by its alert text, the row of a symbol, the
// bound on screen.

#include "marketdata/QuoteStore.h"
#include "monitors/SignalLog.h"

#include <gtest/gtest.h>

#include <QTime>

namespace zentor {
namespace {

TEST(SignalLogRulesTest, LookAndFilingByAlertText) {
    // One alert text with the look it must get and the filter it is filed under. Look and filing
    // are checked apart, since they can differ: a Volatile row has the plain Alert look but a
    // filter of its own.
    struct Case {
        const char* text;
        std::uint32_t colour;
        SignalPicture picture;
        const char* shownUnder;  // the filter letters that show it besides "ALL"
    };
    // The texts come in near pairs that pin the comparison: "BUY" and "Buy" are both accepted but
    // "buy" is not, and "New High" loses its look once a "!" follows.
    const Case cases[] = {
        {"BUY @ 101.5", 0x8000, SignalPicture::High, "B"},
        {"Buy Signal Generate @ 99.1", 0x8000, SignalPicture::High, "B"},
        {"SELL @ 99", 0x21CFD, SignalPicture::Low, "S"},
        {"STOPLOSS HIT @ 98", 0x21CFD, SignalPicture::Low, "S"},
        {"New High", 0x8000, SignalPicture::High, ""},  // "N": filed under All only
        {"New Low", 0x21CFD, SignalPicture::Low, ""},
        {"New High!", 0, SignalPicture::Alert, ""},  // not exactly "New High"
        {"TARGET HIT @ 105", 0, SignalPicture::Alert, ""},
        {"Volatile Signal Generate", 0, SignalPicture::Alert, "V"},
        {"Alerts - Price changes cross UP (+ 0.52) by very short interval: one-minute", 0, SignalPicture::Alert, "A"},
        {"buy lower case", 0, SignalPicture::Alert, ""},  // lower-case "b" is no Buy row
        {"", 0, SignalPicture::Alert, ""},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        const SignalLook look = SignalLookOf(text);
        EXPECT_EQ(look.Colour, c.colour) << c.text;
        EXPECT_EQ(look.Picture, c.picture) << c.text;
        for (const char* key : {"All", "Buy", "Sell", "Volatile", "ScanAlerts"}) {
            const QString letter = SignalFilterLetter(QString::fromLatin1(key));
            // "ALL" must show each text, even the empty one. Otherwise the letters have to be
            // equal: "SELL @ 99" is filed under "S", so it shows for Sell and stays hidden for
            // Buy. An empty shownUnder equals none of the letters.
            const bool expected = letter == QLatin1String("ALL") || QString::fromLatin1(c.shownUnder) == letter;
            EXPECT_EQ(SignalRowVisible(letter, text), expected) << c.text << " under " << key;
        }
    }
    EXPECT_TRUE(SignalFilterLetter(QStringLiteral("Other")).isEmpty());
    // An empty letter means no known filter and hides the row; it must not be taken for "ALL".
    EXPECT_FALSE(SignalRowVisible(QString(), QStringLiteral("BUY")));
}

TEST(SignalLogRulesTest, RowOfASymbolAndOfANumberOutsideTheStore) {
    QuoteStore quotes;
    // Numbers run from 1, so a store made for 2 symbols has 2 as its last one.
    quotes.Recreate(2);
    quotes.Symbols()[2].TradingSymbol = QStringLiteral("NIFTY25MARFUT");
    quotes.Symbols()[2].LastPrice = 22450.5;
    quotes.Quotes()[2].ChangePct = -0.75;
    const SignalRow row = MakeSignalRow(quotes, 2, QStringLiteral("BUY @ 22450.5"), QTime(9, 15, 7));
    // The price is padded to two decimals, 22450.5 to "22450.50", and the symbol's number goes
    // into the last cell as text.
    EXPECT_EQ(row.cells(), (QStringList{"09:15:07", "NIFTY25MARFUT", "22450.50", "-0.75%", "BUY @ 22450.5", "2"}));
    // The number lies past the end of the store and above 65535. The row is still made: the cells
    // from the store stay blank, and time, text and full number are kept.
    const SignalRow outside = MakeSignalRow(quotes, 70000, QStringLiteral("SELL"), QTime(9, 15, 7));
    EXPECT_EQ(outside.cells(), (QStringList{"09:15:07", "", "", "", "SELL", "70000"}));
}

TEST(SignalLogTest, NewestFirstBoundedOnScreen) {
    SignalLog log;
    // Three rows more than the screen holds, so the bound is passed whatever the constant's value.
    const int total = SignalLog::kScreenRows + 3;
    int pushedOff = 0;
    for (int i = 1; i <= total; ++i) {
        SignalRow r;
        r.Comments = QStringLiteral("BUY %1").arg(i);
        r.ScripCode = QString::number(i);
        // Add returns true when the new row pushes an old one off the screen. That happens for the
        // last three rows, which drop rows 1 to 3 and leave "BUY 4" as the oldest.
        pushedOff += log.Add(r) ? 1 : 0;
    }
    EXPECT_EQ(pushedOff, 3);
    ASSERT_EQ(log.Screen().size(), static_cast<std::size_t>(SignalLog::kScreenRows));
    EXPECT_EQ(log.Screen().front().Comments, QStringLiteral("BUY %1").arg(total));
    EXPECT_EQ(log.Screen().back().Comments, QStringLiteral("BUY 4"));
}

}  // namespace
}  // namespace zentor
