/*
 * Assembles the trade manager's working parts around one shared set of services and lends them
 * this object as their view of the windows. The constructor builds the robot manager, the order
 * pipeline and the timer in that order. Status bar and message box calls pass straight to the
 * linked windows, while broker questions go to the pipeline's session. Scrips the order book has
 * taken in get their entries here.
 */
#include "shell/RobotTrading.h"

#include "program/Program.h"
#include "settings_store/SettingsStore.h"
#include "shell/MdlStatusbar.h"
#include "shell/frmMsgBox.h"
#include "trademanager/MdlTradeManagerLookups.h"
#include "trademanager/TradeManagerEntry.h"

#include <QCoreApplication>

namespace zentor {

// services_ reads links_.masterDb, so links_ must stay declared ahead of services_: members are
// initialised in declaration order, whatever order is written here.
RobotTrading::RobotTrading(Program& program, Links links)
    : program_(program),
      links_(std::move(links)),
      services_{program.tradeManager(),
                program.robotSettings(),
                program.quotes(),
                program.settings().taxTable(),
                program.settings(),
                program.serverClock(),
                links_.masterDb,
                program.eventLog(),
                program.errorLogs(),
                program.clock(),
                *this} {
    robotManager_ = std::make_unique<MdlRobotManager>(
        services_, MdlRobotManager::Windows{*this, *this, *this}, program.shell().AppName);
    orders_ = std::make_unique<OrderPipeline>(services_);
    orders_->KeepPaperDayIn(program.root().path(QStringLiteral("\\Data\\PaperDay.txt")));
    program.tradeManager().DayHitsOfContracts.KeepIn(program.root().path(QStringLiteral("\\Data\\DayHits.txt")));
    // The source looks up orders_ on each call, so it follows the pipeline's current book.
    robotManager_->SetBookPositionSource(
        [this](std::int32_t t) { orders_->BookTransitions().SetNetOpenToTradeManager(t); });
    // Built last because it takes a reference to the pipeline; as the last member declared it is
    // also destroyed first, before the pipeline and the robot manager.
    robotTimer_ = std::make_unique<RobotTimer>(services_, program.robotSettings(), *orders_, *this,
                                               program.shell().AppHalted, program.shell().RobotTimingTrace);
}

RobotTrading::~RobotTrading() = default;

void RobotTrading::AddEntriesForTakenIn(const std::vector<std::int32_t>& scrips) {
    TradeManagerState& state = program_.tradeManager();
    for (const std::int32_t scrip : scrips) {
        // An index above 0 means the scrip already has an entry, whose hold is left as it is.
        if (MdlTradeManager::GetTradeManagerIndex(state, scrip) > 0) continue;
        const std::int32_t slot = robotManager_->AddScripToTradeManager(scrip, false);
        // No slot was given: this scrip goes without an entry and the rest still get theirs.
        if (slot < 1) continue;
        // No chart owns it yet: it is held for its position as a closed chart's entry is, so that a
        // chart of its scrip (one the login brings back, still loading) takes it back and its robot
        // manages the position, and it is freed once flat if none does.
        state.at(slot).ChartlessHold = ChartlessHolds::UntilFlat;
    }
    // Told once, after the loop, so that all new entries exist by then; it is told even when every
    // scrip already had one.
    if (!scrips.empty()) orders_->TakenInEntriesAdded();
    state.TradeViewRefreshRequest = true;
}

void RobotTrading::TakeBackPaperDay() { AddEntriesForTakenIn(orders_->TakeInPaperDay()); }

void RobotTrading::SetPanelText(std::int32_t panel, const QString& text) {
    links_.statusbar.SetPanelText(panel, text);
}

void RobotTrading::SetPanelState(std::int32_t state, std::int32_t panel, const QString& text) {
    links_.statusbar.SetPanelState(state, panel, text);
}

void RobotTrading::SetPanelToolTip(std::int32_t panel, const QString& tip) {
    links_.statusbar.SetPanelToolTip(panel, tip);
}

QString RobotTrading::BrokerName() const { return orders_->Broker().Session().BrokerName; }

void RobotTrading::ClearWebAuthDone() { orders_->Broker().Session().WebAuthDone = false; }

// Pending events run inside this call, so a caller must expect clicks and timers to have changed
// state when it returns.
void RobotTrading::ProcessEvents() { QCoreApplication::processEvents(); }

void RobotTrading::EnableRobotTimer() {
    if (links_.enableRobotTimer) links_.enableRobotTimer();
}

void RobotTrading::ShowErrorMessage(const QString& text, const QString& title) {
    links_.msgBox.MsgOk(text, title, 3);
}

}  // namespace zentor
