// The signal alert: its texts and colours per kind, the price and time it shows, the three
// receivers, and the once-per-signal rule with its force flag.

#include "tests/chart/window/ChartLiveFixture.h"

#include <gtest/gtest.h>

namespace zentor::test {
namespace {

// Calls SignalAlertFor without a chart, so time, price and note are plain strings that can be
// found again in the results. The mixed case of the kinds in the table shows that a kind is
// matched without regard to case.
TEST(SignalAlertTexts, EachKindHasItsMessagesAndColours) {
    RobotSettings colours;
    colours.PositiveTextColor = 111;
    colours.NegativeTextColor = 222;
    colours.TargetLineColor = 333;
    colours.StopLossLineColor = 444;
    struct Case {
        const char* kind;
        const char* popup;
        const char* log;
        std::uint32_t colour;
        std::uint32_t text;
    };
    // The popup text starts with the time, while the log text leaves it out and ends with the note
    // after a semicolon. ADJUSTMENT has no wording of its own: the note is the whole log text.
    // BUY, SELL, TARGET and STOPLOSS take their colours from the settings, here 111 to 444; the
    // other kinds have fixed ones.
    const Case cases[] = {
        {"DLTNTRL",
         "10:01:02: Market is currently neutral for ACME, with no strong bullish or bearish momentum "
         "detected.",
         "Neutral Signal - No trade setup; note", 65535, kGreyTextColour},
        {"buy",
         "10:01:02: Bullish breakout detected on ACME at price 12.5. Consider entering a long position.",
         "BUY @ 12.5 - Bullish momentum confirmed; note", 111, 16777215},
        {"SELL",
         "10:01:02: Bearish breakdown detected on ACME at price 12.5. Consider entering a short position.",
         "SELL @ 12.5 - Bearish momentum confirmed; note", 222, 16777215},
        {"LongVolatility",
         "10:01:02: High volatility observed in ACME. Price movement is unstable; trade with caution.",
         "Volatility Alert - High risk market; note", 65535, kGreyTextColour},
        {"SHORTVOLATILITY",
         "10:01:02: High volatility observed in ACME. Price movement is unstable; trade with caution.",
         "Volatility Alert - High risk market; note", 65535, kGreyTextColour},
        {"TARGET", "10:01:02: Target achieved for ACME at price 12.5. Profit booking opportunity.",
         "TARGET HIT @ 12.5 - Book profits; note", 333, kGreyTextColour},
        {"STOPLOSS", "10:01:02: Stoploss triggered for ACME at price 12.5. Risk management executed.",
         "STOPLOSS HIT @ 12.5 - Exit to limit loss; note", 444, 16777215},
        {"EXIT", "10:01:02: Exit signal generated for ACME at price 12.5. Position closed.",
         "EXIT @ 12.5 - Trade closed; note", 33023, 16777215},
        {"ADJUSTMENT", "10:01:02: note", "note", 32938, 16777215},
    };
    for (const Case& c : cases) {
        const auto alert =
            SignalAlertFor(QLatin1String(c.kind), QStringLiteral("ACME"), QStringLiteral("10:01:02"),
                           QStringLiteral("12.5"), QStringLiteral("note"), &colours);
        ASSERT_TRUE(alert.has_value()) << c.kind;
        EXPECT_EQ(alert->popupMessage, QLatin1String(c.popup)) << c.kind;
        EXPECT_EQ(alert->logMessage, QLatin1String(c.log)) << c.kind;
        EXPECT_EQ(alert->colour, c.colour) << c.kind;
        EXPECT_EQ(alert->textColour, c.text) << c.kind;
    }
    // A kind without an alert yields an empty optional, which is how a caller learns that there is
    // nothing to send.
    EXPECT_FALSE(SignalAlertFor(QStringLiteral("NOTRADE"), QStringLiteral("ACME"), {}, {}, {}, &colours));
}

// Raises alerts through the live chart and reads what arrived at the three receivers: the signal
// log (actionWatch), the event log and the popups. A test first sets the chart's current signal
// and its record, then raises the alert, because the once-per-signal rule depends on that state.
// The clock is set to 10:04:05, the time each popup text must start with.
class SignalAlert : public ChartLiveFixture, public ::testing::Test {
protected:
    SignalAlert() {
        robot.PositiveTextColor = 4259584;
        serverClock.SetServerClock(QStringLiteral("15/12/2023 10:04:05"));
        window->signal.ChartStrategy = QStringLiteral("Dynamic");
    }
    // The event log's line of an alert: the alert's text after the chart's scrip and strategy.
    static QString logged(const QString& alert) { return QStringLiteral("ACME (Dynamic): ") + alert; }
    // Writes to the newest record, since records count from 1 and the record count is therefore
    // the last one's number. The chart must have been built first.
    void setClose(double close) {
        window->StockChart.SetValueAtRecord(window->PriceSeriesName(".close"),
                                            window->StockChart.RecordCount(), close);
    }
    // Sets only the chart's state and sends nothing. The kind is given again to raise, and the two
    // may differ, as with ADJ and ADJUSTMENT below.
    void signal(const char* kind, std::int32_t record) {
        window->signal.CurrentSignal = QLatin1String(kind);
        window->signal.CurrentSignalRecord = record;
    }
    void raise(const char* kind, const QString& text = {}, bool force = false) {
        QString k = QLatin1String(kind);
        live.RaiseSignalAlert(k, text, force);
    }
};

TEST_F(SignalAlert, ABuySignalReachesTheThreeReceiversWithTheRoundedClose) {
    buildChart(3);
    setClose(123.456);
    // Record 3 is the last of the three built, so the alert quotes its close: 123.456 becomes
    // 123.46. No text is passed, which is why the log message ends right after the semicolon and
    // space.
    signal("BUY", 3);
    raise("BUY");
    ASSERT_EQ(actionWatch.size(), 1u);
    EXPECT_EQ(actionWatch[0].first, 1);
    EXPECT_EQ(actionWatch[0].second, QStringLiteral("BUY @ 123.46 - Bullish momentum confirmed; "));
    ASSERT_EQ(eventLog.lines.size(), 1);
    // The event log gets the same text as the signal log, with the scrip and strategy put in
    // front.
    EXPECT_EQ(eventLog.lines[0], logged(actionWatch[0].second));
    EXPECT_EQ(eventLog.colours[0], 4259584u);
    ASSERT_EQ(popups.size(), 1u);
    const SignalPopup& p = popups[0];
    EXPECT_EQ(p.Message,
              QStringLiteral("10:04:05: Bullish breakout detected on ACME at price 123.46. Consider "
                             "entering a long position."));
    EXPECT_EQ(p.MessageTitle, QStringLiteral("ACME"));
    EXPECT_EQ(p.BackColor, 4259584u);
    EXPECT_EQ(p.TextColor, 16777215u);
    EXPECT_EQ(p.HideIntravel, 5000);
    EXPECT_EQ(p.Transparency, 250);
    EXPECT_TRUE(p.UserTheams);

    // A close of 100 shows without decimals; a new bar sends again.
    setClose(100);
    // No bar is added here; the chart still has three records. Moving the signal's record from 3
    // to 4 is enough to make the same kind count as a new signal.
    signal("BUY", 4);
    raise("buy");
    ASSERT_EQ(eventLog.lines.size(), 2);
    EXPECT_EQ(eventLog.lines[1], logged(QStringLiteral("BUY @ 100 - Bullish momentum confirmed; ")));
}

// In the event log, among the lines of every chart and of the orders, a signal names the scrip and
// the strategy that gave it; the signal log (a row of the scrip) and the popup (titled with it)
// keep the alert's own text.
TEST_F(SignalAlert, TheEventLogLineNamesTheScripAndTheStrategy) {
    buildChart(3);
    setClose(22321.65);
    const struct {
        const char* strategy;
        const char* kind;
        const char* line;
    } cases[] = {
        {"Dynamic", "BUY", "ACME (Dynamic): BUY @ 22321.65 - Bullish momentum confirmed; "},
        {"SuperTrend", "SELL", "ACME (SuperTrend): SELL @ 22321.65 - Bearish momentum confirmed; "},
        {"Sprd: BCS", "EXIT", "ACME (Sprd: BCS): EXIT @ 22321.65 - Trade closed; "},
        {"", "TARGET", "ACME: TARGET HIT @ 22321.65 - Book profits; "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        window->signal.ChartStrategy = QLatin1String(c.strategy);
        signal(c.kind, 3);
        // The force flag keeps the rows independent of the once-per-signal rule, as they all use
        // record 3.
        raise(c.kind, {}, true);
        ASSERT_FALSE(eventLog.lines.isEmpty());
        EXPECT_EQ(eventLog.lines.last(), QLatin1String(c.line));
        EXPECT_FALSE(actionWatch.back().second.startsWith(QStringLiteral("ACME")));
        // The signal log's text must be the tail of the event log line, after the colon that
        // closes the prefix. With an empty strategy the prefix is the scrip alone, without
        // brackets, and a strategy that itself holds a colon is passed through unchanged.
        EXPECT_TRUE(QString::fromLatin1(c.line).endsWith(QStringLiteral(": ") + actionWatch.back().second));
        EXPECT_EQ(popups.back().MessageTitle, QStringLiteral("ACME"));
    }
}

TEST_F(SignalAlert, ARecordWithoutACloseQuotesTheNewestClose) {
    buildChart(3);
    setClose(250.25);
    // A new bar whose open is in and whose close is not yet.
    ZentorChartX& chart = window->StockChart;
    // Dates are in days, so adding 1/1440 puts the new bar one minute after the last. Appending to
    // the open series alone creates record 4 and leaves its close missing.
    const double last = chart.GetJDate(window->PriceSeriesName(".close"), chart.RecordCount());
    chart.AppendValue(window->PriceSeriesName(".open"), last + 1.0 / 1440, 251);
    ASSERT_EQ(chart.RecordCount(), 4);
    signal("BUY", 4);
    raise("BUY");
    ASSERT_EQ(eventLog.lines.size(), 1);
    // The signal sits on record 4, but the price is the 250.25 of record 3, the newest close there
    // is.
    EXPECT_EQ(eventLog.lines[0], logged(QStringLiteral("BUY @ 250.25 - Bullish momentum confirmed; ")));
    EXPECT_EQ(popups.back().Message,
              QStringLiteral("10:04:05: Bullish breakout detected on ACME at price 250.25. Consider entering a "
                             "long position."));
}

// The signal and its record together decide whether an alert is a repeat. The second SELL on
// record 3 is dropped, the forced one goes out, and EXIT on the same record is sent because the
// signal differs. That makes three lines, and the memory then holds EXIT at record 3.
TEST_F(SignalAlert, EachSignalOfABarIsSentOnceUnlessForced) {
    buildChart(3);
    signal("SELL", 3);
    raise("SELL");
    raise("SELL");
    EXPECT_EQ(eventLog.lines.size(), 1);
    raise("SELL", {}, true);
    EXPECT_EQ(eventLog.lines.size(), 2);
    signal("EXIT", 3);
    raise("EXIT");
    EXPECT_EQ(eventLog.lines.size(), 3);
    EXPECT_EQ(window->signal.LastAlertSignal, QStringLiteral("EXIT"));
    EXPECT_EQ(window->signal.LastAlertRecord, 3);
}

TEST_F(SignalAlert, AKindWithoutAlertSendsNothingAndKeepsTheMemory) {
    buildChart(3);
    signal("BUY", 3);
    raise("BUY");
    // Both the kind and the record change here, so an update of the memory would show. If NOTRADE
    // replaced BUY at record 3, a return to that signal would look new and be sent a second time.
    signal("NOTRADE", 4);
    raise("NOTRADE");
    EXPECT_EQ(eventLog.lines.size(), 1);
    EXPECT_EQ(window->signal.LastAlertSignal, QStringLiteral("BUY"));
    EXPECT_EQ(window->signal.LastAlertRecord, 3);
}

// The chart is not built, so it has neither records nor a scrip, and the alerts must cope with
// both.
TEST_F(SignalAlert, AdjustmentAndAnEmptyChart) {
    // No records: the price is 0 and the alert still goes out.
    signal("BUY", 1);
    raise("BUY");
    ASSERT_EQ(eventLog.lines.size(), 1);
    // A chart without a scrip names the strategy alone.
    EXPECT_EQ(eventLog.lines[0], QStringLiteral("(Dynamic): BUY @ 0 - Bullish momentum confirmed; "));
    // The text passed in becomes the whole message. It follows the strategy prefix in the event
    // log and the time in the popup.
    signal("ADJ", 2);
    raise("ADJUSTMENT", QStringLiteral("Roll the wings"), true);
    EXPECT_EQ(eventLog.lines.last(), QStringLiteral("(Dynamic): Roll the wings"));
    EXPECT_EQ(popups.back().Message, QStringLiteral("10:04:05: Roll the wings"));
    // An empty text still gives a popup message, so it is sent.
    raise("ADJUSTMENT", {}, true);
    // BUY, the roll and the empty adjustment make three popups.
    EXPECT_EQ(popups.size(), 3u);
    EXPECT_EQ(popups.back().Message, QStringLiteral("10:04:05: "));
}

}  // namespace
}  // namespace zentor::test
