/*
 * Builds the market data objects over the program's shared clock, quotes and logs, and serves as
 * the view through which they reach the main window. Timer calls enter through ClockTick and the
 * accessors; notices come back as status bar panels, popups and message boxes. Chart commands look
 * up the active chart anew on each call, so no chart pointer is kept between them. Callbacks in
 * Links that are tested before use may be left empty.
 */
#include "shell/MarketFeed.h"

#include "base/Trapped.h"
#include "chart/window/ChartWindow.h"
#include "components/controls/popup/ClassPopup.h"
#include "platform/DataRoot.h"
#include "platform/DateTime.h"
#include "platform/IniFile.h"
#include "program/Program.h"
#include "shell/MdlStatusbar.h"
#include "shell/frmMsgBox.h"

namespace zentor {

namespace {
constexpr int kStatusTextPanel = 1;
constexpr int kServerClockPanel = 12;
constexpr int kBroadcastPanel = 15;
}  // namespace

// Each value starts as the built-in one and is replaced only by a usable setting, so a key that is
// present but blank also keeps the default.
BroadcastHosts BroadcastHostsFromSettings(const DataRoot& root) {
    BroadcastHosts hosts;
    const IniFile others(root.path(QStringLiteral("settings/Others.ini")));
    const QString first = others.readString("BROADCAST", "Host1", hosts.First).trimmed();
    const QString second = others.readString("BROADCAST", "Host2", hosts.Second).trimmed();
    if (!first.isEmpty()) hosts.First = first;
    if (!second.isEmpty()) hosts.Second = second;
    bool ok = false;
    const int port = others.readString("BROADCAST", "Port", QString::number(hosts.Port)).trimmed().toInt(&ok);
    // Port 0, "70000" and "80a" all leave the default: the first two fail the range test, the last
    // fails toInt.
    if (ok && port > 0 && port <= 65535) hosts.Port = port;
    return hosts;
}

MarketFeed::MarketFeed(Program& program, Links links)
    : program_(program),
      links_(std::move(links)),
      dayQuotes_(program.clock(), program.quotes()),
      layoutCheck_(program.clock()) {
    // The feed's halt test below holds this reference and reads AppHalted at each call, so a halt
    // set later is seen.
    ShellState& shell = program.shell();
    // The feed must exist before the status tick and the link commands, which are handed it below.
    // The members are declared in the same order, so on destruction those two go first and the
    // feed after them; dayQuotes_, declared earlier still, outlives the feed that points to it.
    feed_ = std::make_unique<BroadcastFeed>(
        BroadcastFeedContext{program.clock(), program.quotes(), program.serverClock(), program.eventLog(),
                             program.errorLogs(), [&shell] { return shell.AppHalted; }, links_.productId,
                             this},
        BroadcastHostsFromSettings(program.root()));
    feed_->SetDayQuotes(&dayQuotes_);
    statusTick_ = std::make_unique<StatusTick>(program.sessionFlags(), program.serverClock(),
                                               program.quotes(), *feed_, dayQuotes_, this);
    linkCommands_ = std::make_unique<LinkCommands>(LinkCommandsContext{
        program.eventLog(), program.errorLogs(), program.clock(), program.serverClock(), feed_.get(), this});
}

MarketFeed::~MarketFeed() = default;

void MarketFeed::ClockTick() {
    // A failing step leaves the clock as it was for this second; the panel still shows it.
    RunTrapped([this] { program_.serverClock().ClockTick(program_.clock().now().time()); });
    // Trapped separately from the step above, so the panel is written even when that step fails.
    RunTrapped([this] {
        links_.statusbar.SetPanelText(kServerClockPanel,
                                      dt::formatTime(program_.serverClock().ServerClock()));
    });
}

void MarketFeed::SetBroadcastPanelState(std::int32_t state) {
    RunTrapped([&] { links_.statusbar.SetPanelState(state, kBroadcastPanel, QString()); });
}

void MarketFeed::SetStatusText(const QString& text) {
    RunTrapped([&] { links_.statusbar.SetPanelText(kStatusTextPanel, text); });
}

void MarketFeed::ShowAdminMessage(const QString& text) {
    RunTrapped([&] {
        // Leaves the lambda, not the method: without a popup source the message box below still
        // appears.
        if (!links_.popups) return;
        ClassPopup& popup = links_.popups();
        popup.setBackColor(0xFFFFFF);
        popup.setTextColor(2);
        popup.setHideIntravel(3000);
        popup.setTransparency(200);
        popup.setMessageTitle(QStringLiteral("Admin Message!"));
        popup.setMessage(text);
        popup.setUserTheams(true);
        // Comes after the setters, so that the popup is shown with this message's text and look.
        popup.SetPopupMessage();
    });
    // Non-modal: the trader reads it while the feed goes on.
    RunTrapped([&] { links_.msgBox.MsgOk(text, program_.shell().AppName, 2, 1); });
}

void MarketFeed::MaximiseMainWindow() {
    if (links_.maximiseMainWindow) links_.maximiseMainWindow();
}

namespace {
// Folds two cases into null: no callback was given, or the callback reports no active chart.
// Callers need a single test.
ChartWindow* activeChartOf(const MarketFeed::Links& links) {
    return links.activeChart ? links.activeChart() : nullptr;
}
}  // namespace

bool MarketFeed::HasActiveChart() const { return activeChartOf(links_) != nullptr; }

QString MarketFeed::ActiveChartSymbol() const {
    const ChartWindow* chart = activeChartOf(links_);
    // An empty result can mean no chart or a chart without a symbol; HasActiveChart tells them
    // apart.
    return chart ? chart->StockChart.Symbol : QString();
}

void MarketFeed::SetActiveChartSymbol(const QString& symbol) {
    if (ChartWindow* chart = activeChartOf(links_)) chart->StockChart.Symbol = symbol;
}

void MarketFeed::RequestActiveChartReloading() {
    // Sets a request flag on the chart; the reload itself does not happen in this call.
    if (ChartWindow* chart = activeChartOf(links_)) chart->requests.ReqChartReLoading = true;
}

QString MarketFeed::NavigatorScrip() const {
    return links_.navigatorScrip ? links_.navigatorScrip() : QString();
}

}  // namespace zentor
