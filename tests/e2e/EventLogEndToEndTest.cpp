// The event log as a newcomer reads it on the demo's road (the demo run prints these lines in its
// terminal): the program logged in to the simulator, the demo's hand adding the favourites,
// charting the NIFTY future and starting the robot on paper, the robot trading the chart's signals
// until its stop times and the market's close.

#include "marketdata/QuoteStore.h"
#include "shell/FrmMessageEvents.h"
#include "shell/rules/EventLogRules.h"
#include "tests/e2e/RoadFixture.h"

#include <gtest/gtest.h>
#include <QRegularExpression>
#include <map>
#include <vector>

namespace zentor::e2e {
namespace {

// The event log's lines, oldest first.
std::vector<QString> oldestFirst(const Road& road) {
    std::vector<QString> lines;
    if (auto* log = road.main->findChild<FrmMessageEvents*>())
        for (const EventLogBook::Notice& n : log->book().all()) lines.push_back(n.description);
    return lines;
}

std::string asText(const std::vector<QString>& lines) {
    std::string out;
    for (const QString& line : lines) out += "\n  " + line.toStdString();
    return out;
}

// The favourites the demo adds are one line; every fill says it is on paper, from the first order
// on, and comes before what it booked; a signal names the scrip and the strategy; and once the
// robot takes no more signals (its stop time for new orders, then its stop time) a line says so,
// naming the time, once however many signals still show after it.
TEST(RoadEventLog, ANewcomerReadsTheDemosRoad) {
    Road road;
    ASSERT_NO_FATAL_FAILURE(road.start());
    ASSERT_NO_FATAL_FAILURE(road.openNiftyChartAndStartRobot());
    const QString symbol = road.program->quotes().SymbolAt(road.niftyId)->TradingSymbol;
    ASSERT_FALSE(symbol.isEmpty());

    EXPECT_EQ(road.logLinesWith(QStringLiteral("favorites")), 1) << asText(oldestFirst(road));
    EXPECT_EQ(road.logLinesWith(QStringLiteral(" scrips add to your favorites successfully: ")), 1);
    EXPECT_EQ(road.logLinesWith(QStringLiteral(" ") + symbol + QStringLiteral(",")) +
                  road.logLinesWith(QStringLiteral(" ") + symbol + QStringLiteral(".")),
              1)
        << "the favourites' line names the NIFTY future";

    // To the close (the robot stops new orders ten minutes before it and squares off five before).
    ASSERT_TRUE(road.runUntil([&] { return road.clock->now().time() >= road.options.marketClose; }, 110000));
    road.run(500);
    const std::vector<QString> lines = oldestFirst(road);

    static const QRegularExpression fill(QStringLiteral("^Response in (BUY|SELL) (\\S+) "));
    static const QRegularExpression alert(
        QStringLiteral("(BUY|SELL|EXIT|TARGET HIT|STOPLOSS HIT) @ \\S+ - (Bullish momentum confirmed|Bearish momentum "
                       "confirmed|Trade closed|Book profits|Exit to limit loss); "));
    int fills = 0, booked = 0, signals = 0;
    int firstRefusal = -1, signalsAfterRefusal = 0;
    std::map<QString, int> refusals;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        const QString& line = lines[static_cast<std::size_t>(i)];
        if (fill.match(line).hasMatch()) {
            ++fills;
            EXPECT_TRUE(line.endsWith(QStringLiteral(" | ORDER COMPLETED ON PAPER"))) << line.toStdString();
        }
        if (line.contains(QStringLiteral(" booked P/L "))) {
            ++booked;
            ASSERT_GT(i, 0);
            const QString& before = lines[static_cast<std::size_t>(i - 1)];
            EXPECT_TRUE(fill.match(before).captured(2) == symbol &&
                        before.endsWith(QStringLiteral(" | ORDER COMPLETED ON PAPER")))
                << "before \"" << line.toStdString() << "\": \"" << before.toStdString() << "\"";
        }
        if (alert.match(line).hasMatch()) {
            ++signals;
            EXPECT_TRUE(line.startsWith(symbol + QStringLiteral(" (Dynamic): "))) << line.toStdString();
            if (firstRefusal >= 0) ++signalsAfterRefusal;
        }
        if (line.contains(QStringLiteral("no longer takes signals"))) {
            ++refusals[line];
            if (firstRefusal < 0) firstRefusal = i;
        }
    }
    EXPECT_GE(fills, 2) << asText(lines);
    EXPECT_GE(booked, 1) << asText(lines);
    EXPECT_GE(signals, 2) << asText(lines);

    const QString still = QStringLiteral(" Signals still show, and open no position.");
    const QString stopNew =
        QStringLiteral("The robot no longer takes signals on NFO: past its stop time for new orders 10:40:00.") + still;
    // The stop time names each exchange once: in one line, or, where a chart's signal on one of them
    // was refused in the second the stop time came, before the robot timer told the rest, in two.
    const QRegularExpression pastStop(QStringLiteral("^The robot no longer takes signals on (.+): past its stop "
                                                     "time 10:45:00\\.") +
                                             QRegularExpression::escape(still) + u'$');
    std::map<QString, int> stopTimeOf;  // exchange -> lines naming it
    for (const auto& [text, count] : refusals) {
        EXPECT_EQ(count, 1) << text.toStdString();
        const QRegularExpressionMatch m = pastStop.match(text);
        if (!m.hasMatch()) {
            EXPECT_EQ(text, stopNew);
            continue;
        }
        QString named = m.captured(1);
        named.replace(QStringLiteral(" and "), QStringLiteral(", "));
        for (const QString& exchange : named.split(QStringLiteral(", "))) stopTimeOf[exchange] += count;
    }
    EXPECT_EQ(stopTimeOf, (std::map<QString, int>{{QStringLiteral("MCX"), 1}, {QStringLiteral("NFO"), 1},
                                                  {QStringLiteral("NSE"), 1}}))
        << asText(lines);
    EXPECT_GT(signalsAfterRefusal, 0) << "signals still show after the robot stopped taking them" << asText(lines);
    road.expectNothingAtTheBroker();
}

}  // namespace
}  // namespace zentor::e2e
