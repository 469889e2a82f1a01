// The main window's command interface without windows: each verb's effect, the letter case of
// verbs, the chart verbs with and without an active chart, and the trace of commands from outside.

#include "base/ClsErrorLogs.h"
#include "marketdata/BroadcastFeed.h"
#include "marketdata/LinkCommands.h"
#include "marketdata/MdlServerClock.h"
#include "marketdata/QuoteStore.h"
#include "platform/Clock.h"
#include "tests/marketdata/MasterDbFixture.h"
#include "tests/support/TempRoot.h"

#include <gtest/gtest.h>

namespace zentor {
namespace {

// Stands in for the network: it notes each connect as "host:port" and raises no events, so the
// feed never becomes connected through it.
class FakeSocket final : public FeedSocket {
public:
    explicit FakeSocket(QStringList& connects) : connects_(connects) {}
    void ConnectTo(const QString& host, std::uint16_t port) override {
        connects_ << host + u':' + QString::number(port);
    }
    void Close() override {}
    // Must be true, because the feed opens no new attempt on a socket that is still open; with
    // false, the second DATASERVER command would not reach ConnectTo.
    bool IsClosed() const override { return true; }
    bool Send(QByteArrayView) override { return true; }

private:
    // A reference, because the feed takes ownership of the socket and the test reads the list from
    // outside. The list must outlive the socket.
    QStringList& connects_;
};

// The windows: what each call did, in order.
class RecordingView final : public LinkCommandView {
public:
    void MaximiseMainWindow() override { calls << "maximise"; }
    void OpenCompanionLink() override { calls << "open companion link"; }
    void SetStatusText(const QString& text) override { calls << "status " + text; }
    bool HasActiveChart() const override { return hasChart; }
    QString ActiveChartSymbol() const override { return chartSymbol; }
    // Stores the symbol as well as the call, so ActiveChartSymbol answers with the new one from
    // then on and a test can check which symbol the chart ended up with.
    void SetActiveChartSymbol(const QString& symbol) override {
        chartSymbol = symbol;
        calls << "chart symbol " + symbol;
    }
    void RequestActiveChartReloading() override { calls << "chart reload"; }
    QString NavigatorScrip() const override { return navigator; }

    bool hasChart = false;
    QString chartSymbol;
    QString navigator;
    QStringList calls;
};

// The order of the members matters: feed and commands are built from the ones above them, and
// destruction runs in reverse, so the users go before the logs, clock and store they refer to.
struct LinkCommandsTest : ::testing::Test {
    // Reads the whole trace file; the tests take an empty result to mean that no command was
    // traced.
    QString messageLog() const {
        return QString::fromUtf8(test::TempRoot::readAll(logs.logsFolder() + "/Message.txt"));
    }

    test::TempRoot root;
    ClsErrorLogs logs{root.root().root()};
    ManualClock clock;
    test::RecordingMasterLog eventLog;
    ServerSessionFlags flags;
    MdlServerClock serverClock{flags, &logs, &clock};
    QuoteStore store;
    QStringList connects;
    // The two callbacks are left empty and there is no feed view. DATASERVER still connects, so a
    // host switch works without them.
    BroadcastFeed feed{BroadcastFeedContext{clock, store, serverClock, eventLog, logs, {}, {}, nullptr},
                       BroadcastHosts{QStringLiteral("10.0.0.1"), QStringLiteral("feed.example"), 14300},
                       std::make_unique<FakeSocket>(connects)};
    RecordingView view;
    LinkCommands commands{LinkCommandsContext{eventLog, logs, clock, serverClock, &feed, &view}};
};

// The verb is the text before the first "#", compared without regard to case; what follows does
// not change the result of the verbs listed here. Every command logs the acceptance line first,
// even an unknown or empty one, so that line alone does not show that a verb was found.
TEST_F(LinkCommandsTest, VerbsInAnyCase) {
    struct Case {
        const char* command;
        QStringList calls;
        QStringList events;  // after "Application link successfully"
    };
    const Case cases[] = {
        {"SHOW_ZENTOR_PLATFORM#", {"maximise"}, {}},
        {"show_zentor_platform#anything", {"maximise"}, {}},
        {"OPENED#", {"open companion link"}, {}},
        {"CLOSED#", {}, {}},
        {"QUOTES#", {}, {"Qoutes append Successfuly"}},
        {"Quotes#x#y", {}, {"Qoutes append Successfuly"}},
        {"EODCHART#", {"status Historical data Download."}, {}},  // no active chart: the status only
        {"CHART#", {}, {}},                                       // no active chart: nothing
        {"SHOW_ZENTOR_PLATFORM", {}, {}},                         // no "#": no verb
        {"#SHOW_ZENTOR_PLATFORM", {}, {}},
        {"UNKNOWN#1", {}, {}},
        {"", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // The view and the log are shared by all rows, so both are emptied to keep one row's calls
        // out of the next comparison.
        view.calls.clear();
        eventLog.lines.clear();
        commands.LinkExecute(QString::fromLatin1(c.command), LinkOrigin::Outside);
        EXPECT_EQ(view.calls, c.calls);
        EXPECT_EQ(eventLog.texts(), QStringList{"Application link successfully"} + c.events);
    }
    EXPECT_TRUE(connects.isEmpty());
    EXPECT_TRUE(messageLog().isEmpty());  // none of these is traced
}

// CHART compares the navigator's scrip with the chart's symbol. When they are equal it asks for a
// reload; when they differ it sets the new symbol and makes no reload call. Either way the status
// comes last and names the resulting symbol. EODCHART works the other way round: status first,
// then the symbol, with no completion text.
TEST_F(LinkCommandsTest, ChartVerbsFollowTheNavigator) {
    view.hasChart = true;
    view.chartSymbol = QStringLiteral("NIFTY-EQ");
    view.navigator = QStringLiteral("NIFTY-EQ");
    commands.LinkExecute(QStringLiteral("CHART#"), LinkOrigin::Outside);
    EXPECT_EQ(view.calls, (QStringList{"chart reload", "status NIFTY-EQ download completed."}));

    view.calls.clear();
    view.navigator = QStringLiteral("SBIN-EQ");
    commands.LinkExecute(QStringLiteral("chart#"), LinkOrigin::Outside);
    EXPECT_EQ(view.calls, (QStringList{"chart symbol SBIN-EQ", "status SBIN-EQ download completed."}));

    view.calls.clear();
    view.navigator = QStringLiteral("TCS-EQ");
    commands.LinkExecute(QStringLiteral("EODCHART#"), LinkOrigin::Outside);
    EXPECT_EQ(view.calls, (QStringList{"status Historical data Download.", "chart symbol TCS-EQ"}));
}

// No scrip chosen in the navigator (or no navigator at all): "CHART" reloads the active chart
// and "EODCHART" leaves its symbol; neither ever sets the symbol to nothing.
TEST_F(LinkCommandsTest, ChartVerbsWithoutANavigatorScripKeepTheSymbol) {
    view.hasChart = true;
    view.chartSymbol = QStringLiteral("NIFTY-EQ");
    view.navigator.clear();
    commands.LinkExecute(QStringLiteral("CHART#"), LinkOrigin::Outside);
    EXPECT_EQ(view.calls, (QStringList{"chart reload", "status NIFTY-EQ download completed."}));
    view.calls.clear();
    commands.LinkExecute(QStringLiteral("EODCHART#"), LinkOrigin::Outside);
    EXPECT_EQ(view.calls, QStringList{"status Historical data Download."});
    // The view overwrites chartSymbol on every set, so an empty scrip passed on by either verb
    // would show here.
    EXPECT_EQ(view.chartSymbol, QStringLiteral("NIFTY-EQ"));
}

// The context leaves out the feed and the view, so both pointers are null. Each verb must check
// for its own before using it; the five log lines are one acceptance line per command and nothing
// more.
TEST_F(LinkCommandsTest, WithoutViewOrFeedCommandsAreStillAccepted) {
    LinkCommands bare{LinkCommandsContext{eventLog, logs, clock, serverClock}};
    for (const char* command : {"CHART#", "EODCHART#", "OPENED#", "SHOW_ZENTOR_PLATFORM#", "DATASERVER#"})
        bare.LinkExecute(QString::fromLatin1(command), LinkOrigin::InProcess);
    EXPECT_EQ(eventLog.texts().size(), 5);
}

// The text after "#" does not choose the host: "CHANGE SERVER" and an empty argument both just
// move on to the next one, starting with the first.
TEST_F(LinkCommandsTest, DataServerConnectsTheOtherHost) {
    commands.RunLinkCommand(QStringLiteral("DATASERVER#CHANGE SERVER"));
    EXPECT_EQ(connects, QStringList{"10.0.0.1:14300"});
    EXPECT_EQ(feed.CurrentHost(), QStringLiteral("10.0.0.1"));
    commands.RunLinkCommand(QStringLiteral("dataserver#"));
    EXPECT_EQ(connects, (QStringList{"10.0.0.1:14300", "feed.example:14300"}));

    commands.RunLinkCommand(QStringLiteral("DATASERVER"));  // no "#": only the first line
    EXPECT_EQ(connects.size(), 2);
    EXPECT_EQ(eventLog.texts().count(QStringLiteral("Application link successfully")), 3);
    EXPECT_TRUE(messageLog().isEmpty());  // in-process commands are not traced
}

// Covers a month given by name and a 12-hour time: 01:50 PM becomes 13:50. Text that does not
// parse leaves the clock as it was instead of resetting it.
TEST_F(LinkCommandsTest, DateTimeSetsTheServerClock) {
    commands.RunLinkCommand(QStringLiteral("datetime#25/MAR/2024 01:50 PM"));
    EXPECT_TRUE(flags.ClockSet);
    EXPECT_DOUBLE_EQ(serverClock.ServerClock(), *dt::fromParts(2024, 3, 25, 13, 50, 0));
    commands.RunLinkCommand(QStringLiteral("DATETIME#not a date"));  // the clock keeps its date
    EXPECT_DOUBLE_EQ(serverClock.ServerClock(), *dt::fromParts(2024, 3, 25, 13, 50, 0));
}

// Only verbs that touch the clock or the feed are traced, and only when they come from outside, so
// QUOTES leaves no line.
TEST_F(LinkCommandsTest, ClockAndFeedCommandsFromOutsideAreTraced) {
    commands.LinkExecute(QStringLiteral("DATETIME#26/03/2024 09:15:00"), LinkOrigin::Outside);
    commands.LinkExecute(QStringLiteral("DataServer#now\r\n01/01/2026 00:00:00: forged"),
                         LinkOrigin::Outside);
    commands.LinkExecute(QStringLiteral("QUOTES#"), LinkOrigin::Outside);

    // They still act.
    EXPECT_DOUBLE_EQ(serverClock.ServerClock(), *dt::fromParts(2024, 3, 26, 9, 15, 0));
    EXPECT_EQ(connects, QStringList{"10.0.0.1:14300"});
    // The trace writes the verb in capitals and keeps the argument's letters, but turns the
    // carriage return and the line feed into one "?" each, so a command always takes exactly one
    // line. The time in front comes from the program's clock, not from the server clock that the
    // first command has just set to 26/03/2024.
    EXPECT_EQ(messageLog(),
              QStringLiteral(
                  "05/01/2026 09:15:00: Link command from another program: DATETIME#26/03/2024 09:15:00\r\n"
                  "05/01/2026 09:15:00: Link command from another program: DATASERVER#now??01/01/2026 "
                  "00:00:00: forged\r\n"));
}

}  // namespace
}  // namespace zentor
