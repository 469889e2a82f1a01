#include "marketdata/LinkCommands.h"

#include "base/ClsErrorLogs.h"
#include "base/EventLog.h"
#include "marketdata/BroadcastFeed.h"
#include "marketdata/LogText.h"
#include "marketdata/MdlServerClock.h"
#include "platform/Clock.h"
#include "platform/LocalCommandChannel.h"

#include <chrono>

namespace zentor {

namespace {

// Message.txt: the log kind that carries notices rather than failures.
constexpr int kMessageLog = 1;

}  // namespace

void LinkCommands::LinkExecute(const QString& command, LinkOrigin origin) {
    try {
        c_.eventLog.LogEvent(QStringLiteral("Application link successfully"), 0);
    } catch (...) {
        // A step that fails is passed over; the command itself still runs.
    }
    const LinkCommand parsed = parseLinkCommand(command);
    if (!parsed.hasVerb) return;
    const QString& verb = parsed.verb;
    try {
        if (verb == QLatin1String("OPENED")) {
            if (c_.view) c_.view->OpenCompanionLink();
        } else if (verb == QLatin1String("SHOW_ZENTOR_PLATFORM")) {
            if (c_.view) c_.view->MaximiseMainWindow();
        } else if (verb == QLatin1String("CHART")) {
            chart();
        } else if (verb == QLatin1String("EODCHART")) {
            eodChart();
        } else if (verb == QLatin1String("QUOTES")) {
            c_.eventLog.LogEvent(QStringLiteral("Qoutes append Successfuly"), 0);
        } else if (verb == QLatin1String("DATASERVER")) {
            if (origin == LinkOrigin::Outside) logOutside(verb, parsed.argument);
            if (c_.feed) c_.feed->ChangeNewServer();
        } else if (verb == QLatin1String("DATETIME")) {
            if (origin == LinkOrigin::Outside) logOutside(verb, parsed.argument);
            c_.serverClock.SetServerClock(parsed.argument);
        }
        // "CLOSED" and every other verb: nothing beyond the first line.
    } catch (...) {
        // The command is accepted whatever its steps did.
    }
}

void LinkCommands::logOutside(const QString& verb, const QString& argument) {
    try {
        c_.errorLogs.AppendDetails(
            dt::formatDateTime(c_.clock.nowOle()),
            QStringLiteral("Link command from another program: ") + verb + u'#' + logSafeText(argument),
            kMessageLog);
    } catch (...) {
        // A log that cannot be written does not stop the command.
    }
}

void LinkCommands::chart() {
    if (!c_.view || !c_.view->HasActiveChart()) return;
    const QString scrip = c_.view->NavigatorScrip();
    // No scrip chosen in the navigator: the finished download is the active chart's own, so it
    // reloads; its symbol is never set to nothing.
    if (scrip.isEmpty() || scrip == c_.view->ActiveChartSymbol())
        c_.view->RequestActiveChartReloading();
    else
        c_.view->SetActiveChartSymbol(scrip);
    c_.view->SetStatusText(c_.view->ActiveChartSymbol() + QStringLiteral(" download completed."));
}

void LinkCommands::eodChart() {
    if (!c_.view) return;
    c_.view->SetStatusText(QStringLiteral("Historical data Download."));
    const QString scrip = c_.view->NavigatorScrip();
    if (c_.view->HasActiveChart() && !scrip.isEmpty()) c_.view->SetActiveChartSymbol(scrip);
}

bool SendUrlToWebView(const QString& scope, const QString& command) {
    const QString server = localCommandServerName(QStringLiteral("ZentorWebView"), scope);
    return sendLocalCommand(server, command, std::chrono::seconds(5)) == LocalSendResult::Sent;
}

}  // namespace zentor
